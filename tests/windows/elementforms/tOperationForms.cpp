// The business operation and entry template forms opened from their books' windows: entry
// templates copied from another operation, the settings command of balance operations, the lists
// of admissible accounts (never cut), the budget mark, and the algorithm composed from named values.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uR0009RefForm.h"
#include "windows/elementforms/uR0010RefForm.h"
#include "core/references/uAccount.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

namespace {

// Opens the book, moves its list to the row with this id and opens the element form in the given
// mode. With id 0 the list stays where it is, which suits mode 4, a new record. The list comes
// back through the reference because Close needs it after the form. The result is null when the
// book does not open or the form is of another class, so callers check it first.
template <class Form, class Suite>
Form* OpenRow(Suite& suite, TReferenceForm*& list, const QString& key, int id, int mode = 1)
{
    list = suite.OpenBookOf(key);
    if (!list)
        return nullptr;
    // An EXPECT and not an ASSERT: a fatal assertion returns void, which a function returning a
    // pointer does not allow.
    if (id) {
        EXPECT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        // Called by hand after the move, so that the list has taken note of its new row before
        // OpenElement.
        list->ctListDataSourceDataChange();
    }
    return qobject_cast<Form*>(list->OpenElement(mode));
}

}  // namespace

// The same fixture for the normal and the budget mode; the flag goes straight to the base suite.
// The base depends on the template parameter, so its members must be reached through this-> or
// Suite::, otherwise the names are not found.
template <bool Budget>
class OperationFormsOf : public TReferencesSuiteOf<Budget>
{
public:
    // A public way in for OpenRow, which is a free function outside the class.
    TReferenceForm* OpenBookOf(const QString& key) { return this->OpenBook(key); }

protected:
    using Suite = TReferencesSuiteOf<Budget>;
    void SetUp() override
    {
        if (!Suite::Config || !Suite::Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // A static local of a template's member exists once for each instantiation, so the normal
        // and the budget suite each insert their own rows, once for all their tests.
        static bool rows = false;
        if (!rows) {
            // Operation 9001 starts without templates, while 9002 owns the two that are copied,
            // 9101 and 9102. The rows are not inserted afresh for each test, so a test meets what
            // earlier ones stored. The copying test compares the algorithm of 9101 and therefore
            // stands before the test that rewrites it.
            Suite::Config->Exec({
                QStringLiteral("INSERT INTO SET0009 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDFROMOP_) VALUES (9001, 0, 'П1', 'Поступление', '1', 0)"),
                QStringLiteral("INSERT INTO SET0009 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, IDFROMOP_) VALUES (9002, 0, 'Ш1', 'Образец', '1', 0)"),
                QStringLiteral("INSERT INTO SET0010 (ID_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, ALGORITM_, IDACCDT_, IDACCCT_) "
                               "VALUES (9101, 9002, 0, '1', 'Товар', '1', 'ДОК.СУМБНДС.', 40, 21)"),
                QStringLiteral("INSERT INTO SET0010 (ID_, OWNER_, PARENT_, CODE_, DESCR_, ELEMENT_, ALGORITM_, IDACCDT_, IDACCCT_) "
                               "VALUES (9102, 9002, 0, '2', 'НДС', '1', 'ДОК.НДС.', 22, 21)"),
            });
            rows = true;
        }
    }

    // Closes the form before the list it was opened from. A question about unsaved changes is
    // answered No, so a test that wants its changes stored has to write them before calling this.
    void Close(QWidget* form, TReferenceForm* list)
    {
        {
            TScriptedMessageBoxes boxes{IDNO};
            form->close();
            RunCloseQueue();
            // A form without changes may ask nothing; the unused answer is dropped here and does
            // not count against the test.
            boxes.DiscardPending();
        }
        list->close();
        // Tests read the stored columns right after Close, so the flush belongs at its end.
        Suite::Flush();
    }

    // The templates owned by an operation: "code|name|algorithm|debit|credit", in id order.
    static QStringList Templates(int operation)
    {
        // Reads through a data set of its own, so the result shows what is stored and not what an
        // open form holds. If the set does not open, the list is empty, just as for an operation
        // without templates.
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), 0);
        set.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(operation)));
        // Id order puts later copies behind earlier ones, which lets the copying test expect the
        // source list repeated.
        set.SetOrderBy(QStringLiteral("_ID_"));
        QStringList rows;
        if (set.Open())
            for (set.First(); !set.ctClientDataSet1->Eof(); set.Next()) {
                QStringList v;
                for (const char* c : {"_CODE_", "_DESCR_", "_ALGORITM_", "_IDACCDT_", "_IDACCCT_"})
                    v << set.GetFieldValue(QString::fromLatin1(c)).toString().trimmed();
                rows << v.join(QLatin1Char('|'));
            }
        return rows;
    }
};

using OperationForms = OperationFormsOf<false>;
using OperationFormsBudget = OperationFormsOf<true>;

// Copying takes its source from _IDFROMOP_ of the open operation. The command is off without a
// source, adds nothing when the question is refused, and appends a full set each time it is
// confirmed, without looking for templates already there.
TEST_F(OperationForms, TheTemplatesOfAnotherOperationAreAddedEachTimeTheyAreCopied)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0009RefForm>(*this, list, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9001);
    ASSERT_NE(form, nullptr);
    // The idle handler sets the state of the commands. It is called directly, so the test does not
    // wait for the event loop.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdFillEntries->isEnabled());  // no operation chosen
    TDnDataSet* set = form->FReference->MainDataSet;
    // The source operation is set in the form's own record, in place of a choice made by the user.
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDFROMOP_"), cds::Value(qint64(9002)), true);
    set->Post();
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdFillEntries->isEnabled());
    const QStringList source = {QStringLiteral("1|Товар|ДОК.СУМБНДС.|40|21"), QStringLiteral("2|НДС|ДОК.НДС.|22|21")};
    {
        TScriptedMessageBoxes boxes{IDNO};
        // A refused question gives 0, the number of templates added.
        EXPECT_EQ(form->cmdFillEntriesExecute(), 0);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Добавить в текущую операцию проводки из шаблона?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Операция"));
        EXPECT_TRUE(Templates(9001).isEmpty());
    }
    // The first round leaves templates 1, 2 and the second 1, 2, 1, 2, while each call returns 2,
    // the number added by that call and not the total.
    for (int round = 1; round <= 2; ++round) {
        TScriptedMessageBoxes boxes{IDYES};
        EXPECT_EQ(form->cmdFillEntriesExecute(), 2);
        QStringList expected;
        for (int i = 0; i < round; ++i)
            expected += source;
        // The operation has not been written yet, but the copied templates are already stored.
        // Closing the form without a write would not be what adds or drops them.
        EXPECT_EQ(Templates(9001), expected) << round;
    }
    EXPECT_EQ(Templates(9002), source);  // the source stays as it was
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    // Outside budget mode the write leaves the budget mark at 0.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9001, QStringLiteral("IDFROMOP_,ISBUDJET_")), QStringLiteral("9002|0"));
}

TEST_F(OperationForms, SettingsOnlyForBalanceAndReversalOperations)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0009RefForm>(*this, list, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9002);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->ctDnButtonOpenRefVar, nullptr);
    auto* type = form->Control<QLineEdit>("ctDBEditTypeOper");
    ASSERT_NE(type, nullptr);
    // Two types that show the command, one that does not, and an empty type, which hides it too.
    // The shown and hidden cases follow each other on one form, so the state has to change back as
    // well.
    for (const auto& [text, shown] : {std::pair{QStringLiteral("САЛЬДО_ВД"), true}, std::pair{QStringLiteral("СТОРНО_ВД"), true},
                                      std::pair{QStringLiteral("ПРОЧЕЕ"), false}, std::pair{QString(), false}}) {
        SCOPED_TRACE(text.toStdString());
        type->setText(text);
        // Moves the typed text into the record before the idle handler decides.
        ASSERT_TRUE(form->StoreControls());
        form->ApplicationEvents1Idle();
        // isVisibleTo asks whether the button would show if the form did. Plain isVisible is false
        // for every child of a form that is not on the screen.
        EXPECT_EQ(form->ctDnButtonOpenRefVar->isVisibleTo(form), shown);
        EXPECT_EQ(form->cmdOpenRefVar->isVisible(), shown);
    }
    // The budget mark is the write's.
    EXPECT_FALSE(form->Control<QCheckBox>("ctDBCheckBoxIsBudjet")->isEnabled());
    Close(form, list);
}

TEST_F(OperationForms, AListOfAccountsLongerThanItsColumnIsRefusedNotCut)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0009RefForm>(*this, list, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9002);
    ASSERT_NE(form, nullptr);
    auto check = [](bool all) {
        return [all](QDialog& dialog) {
            // The cast is not checked at run time, so this runner may be set only around a click
            // that opens the check list.
            auto& checks = static_cast<TChoiceCheckListBoxForm&>(dialog);
            for (int i = 0; i < checks.ctCheckListBox->count(); ++i) {
                QListWidgetItem* item = checks.ctCheckListBox->item(i);
                const QString code = item->text().section(QLatin1Char(' '), 0, 0);
                // Every item is set either way, so ticks the dialog already had from the stored
                // list do not add to the result. The code is the item's text up to the first
                // blank.
                item->setCheckState(all || code == QStringLiteral("60.01") ? Qt::Checked : Qt::Unchecked);
            }
            // 1 is QDialog::Accepted, as if the user had pressed OK.
            return 1;
        };
    };
    TModalRunner previous = SetModalRunner(check(false));
    form->findChild<QPushButton*>(QStringLiteral("ctButtonAccount"))->click();
    // The previous runner goes back at once, so that no other dialog is handed to the cast above.
    SetModalRunner(previous);
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditDOAccount")->text(), QStringLiteral("60.01;"));
    {
        // Every account of the chart does not go into 50 characters.
        TScriptedMessageBoxes boxes{IDOK};
        // A code such as "60.01;" takes six characters with its semicolon, so nine of them already
        // need 54.
        previous = SetModalRunner(check(true));
        form->findChild<QPushButton*>(QStringLiteral("ctButtonAccount"))->click();
        SetModalRunner(previous);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Недопустимое значение реквизита \n"))) << boxes.Asked()[0].Text.toStdString();
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    }
    // The refusal leaves the earlier choice whole, and the write that follows stores exactly that.
    EXPECT_EQ(form->Control<QLineEdit>("ctDBEditDOAccount")->text(), QStringLiteral("60.01;"));
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9002, QStringLiteral("ACCDOBS_")), QStringLiteral("60.01;"));
}

TEST_F(OperationForms, TheAdditionalVatAndTaxSidesAreBoundAndWritten)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0009RefForm>(*this, list, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9001);
    ASSERT_NE(form, nullptr);
    // Each side's account typed by its code, and an analytic of the tax side.
    const std::vector<std::tuple<const char*, const char*, QString>> sides = {
        {"ctAnalitFrameDS", "IDACCDS_", QStringLiteral("60.02")},
        {"ctAnalitFrameXS", "IDACCXS_", QStringLiteral("60.01")},
        {"ctAnalitFrameNS", "IDACCNS_", QStringLiteral("60.03")},
    };
    for (const auto& [name, column, code] : sides) {
        auto* frame = form->Control<TAnalitFrame>(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_TRUE(frame->property("Initialised").toBool()) << name;
        EXPECT_TRUE(frame->isEnabled()) << name;
        frame->TypeAccountCode(code);
    }
    // The analytic with index 1 ends up in IDANL1NS_, checked at the end. It is set after the
    // account has been typed into the same frame.
    form->Control<TAnalitFrame>("ctAnalitFrameNS")->SetAnalitValue(1, 9);
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    // The user types a code, but the column holds the account's id, so the code is looked up for
    // the comparison.
    for (const auto& [name, column, code] : sides)
        EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9001, QString::fromLatin1(column)).toInt(), AccountIdByCode(code)) << column;
    // An empty column also reads as 0 through toInt. This makes sure that the match for 60.03 is
    // not merely two zeros.
    EXPECT_NE(AccountIdByCode(QStringLiteral("60.03")), 0);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 9001, QStringLiteral("IDANL1NS_")), QStringLiteral("9"));
}

TEST_F(OperationFormsBudget, EverySaveInBudgetModeMarksTheOperationBudget)
{
    // A new operation (stored unmarked by default) is marked by its write and so stays in the
    // budget list.
    TReferenceForm* list = nullptr;
    // Id 0 with mode 4 opens a new operation instead of a stored one.
    auto* form = OpenRow<TR0009RefForm>(*this, list, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), 0, 4);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Control<QCheckBox>("ctDBCheckBoxIsBudjet")->isChecked());
    form->ctDBEditCode->setText(QStringLiteral("Б1"));
    form->ctDBEditDescr->setText(QStringLiteral("Поступление (бюджет)"));
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    // The id is asked for after the write, when the new record has been stored.
    const int id = form->FReference->GetCurrentItem(false);
    EXPECT_TRUE(form->Control<QCheckBox>("ctDBCheckBoxIsBudjet")->isChecked());
    // The list stands on the new operation, so the row passes the budget list's own selection.
    EXPECT_EQ(list->Book->GetCurrentItem(false), id);
    Close(form, list);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), id, QStringLiteral("DESCR_,ISBUDJET_")), QStringLiteral("Поступление (бюджет)|1"));
}

// InsertNamedValue is static and works on plain text, so no form or configuration is needed. It
// replaces the selected characters at the position with the named value and reports where the
// caret goes.
TEST(EntryTemplate, ANamedValueGoesInAtTheCaretAndKeepsTheWholeTail)
{
    // Selected is the number of characters replaced from Position on; Caret is the expected place
    // in the result.
    struct TCase
    {
        QString Algorithm;
        int Position;
        int Selected;
        QString Identifier;
        QString Result;
        int Caret;
    };
    // 151 characters, far beyond the 60 of the edit field: the function itself does not cut; the
    // length is checked by its caller.
    const QString tail = QStringLiteral("+") + QString(150, QLatin1Char('7'));
    // ЕСЛИ brings its brackets and puts the caret just inside them: 3 + 4 + 1 = 8. Other values
    // put it behind the inserted text: in the third case 9 + 12 = 21, with the eight selected
    // characters gone.
    const QList<TCase> cases = {
        {"ДОК.СУМ.", 3, 0, "ЕСЛИ", "ДОКЕСЛИ( , , ).СУМ.", 8},
        {"", 0, 0, "ДОК.НДС.", "ДОК.НДС.", 8},
        {"ДОК.СУМ.-ДОК.НДС.", 9, 8, "ДОК.СУМБНДС.", "ДОК.СУМ.-ДОК.СУМБНДС.", 21},
        {"ДОК.СУМ." + tail, 8, 0, "*2", "ДОК.СУМ.*2" + tail, 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Result.toStdString());
        // Starts at a value no case expects, so a caret that is not set shows up.
        int caret = -1;
        EXPECT_EQ(TR0010RefForm::InsertNamedValue(c.Algorithm, c.Position, c.Selected, c.Identifier, &caret), c.Result);
        EXPECT_EQ(caret, c.Caret);
    }
}

TEST_F(OperationForms, AnEntryTemplateComposesItsAlgorithmFromTheList)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenRow<TR0010RefForm>(*this, list, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), 9101);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->ctValueListEditorAlgoritm, nullptr);
    EXPECT_EQ(form->ctValueListEditorAlgoritm->rowCount(), int(TR0010RefForm::NamedValues().size()));
    auto* debit = form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxDebet"));
    auto* credit = form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxCredit"));
    ASSERT_NE(debit, nullptr);
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(debit->font().bold());
    auto* edit = form->Control<QLineEdit>("ctDBEditAlgoritm");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("ДОК.СУМБНДС."));
    EXPECT_EQ(edit->maxLength(), 60);
    edit->setText(QStringLiteral("ДОК.СУМ."));
    // Must follow setText, which moves the cursor to the end.
    edit->setCursorPosition(3);
    // The row is found by its text, so the test does not depend on the order of the named values.
    int row = -1;
    for (int i = 0; i < form->ctValueListEditorAlgoritm->rowCount(); ++i)
        if (form->ctValueListEditorAlgoritm->item(i, 0)->text() == QStringLiteral("ЕСЛИ"))
            row = i;
    ASSERT_GE(row, 0);
    form->ctValueListEditorAlgoritm->setCurrentCell(row, 0);
    form->ctValueListEditorAlgoritmDblClick();
    EXPECT_EQ(edit->text(), QStringLiteral("ДОКЕСЛИ( , , ).СУМ."));
    EXPECT_EQ(edit->cursorPosition(), 8);
    // The double click puts the new text into the record at once, without StoreControls or a
    // write.
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_ALGORITM_")).toString(), QStringLiteral("ДОКЕСЛИ( , , ).СУМ."));
    // A result longer than the column (60) is refused; the algorithm stays as it was.
    edit->setText(QStringLiteral("ДОК.СУМ.") + QString(50, QLatin1Char('1')));
    // The text has 58 characters and still fits. ЕСЛИ with its brackets adds 11, which makes 69. A
    // plain setText would cut that to the field's maxLength, so the refusal has to come before the
    // text is set.
    edit->setCursorPosition(8);
    ASSERT_TRUE(form->StoreControls());
    {
        TScriptedMessageBoxes boxes{IDOK};
        form->ctValueListEditorAlgoritmDblClick();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    }
    EXPECT_EQ(edit->text(), QStringLiteral("ДОК.СУМ.") + QString(50, QLatin1Char('1')));
    edit->setText(QStringLiteral("ДОК.СУМ.*2"));
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    // The owner is read too: a write of the template must leave it with its operation.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), 9101, QStringLiteral("ALGORITM_,OWNER_")), QStringLiteral("ДОК.СУМ.*2|9002"));
}
