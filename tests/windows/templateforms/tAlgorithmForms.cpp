// The algorithm form of a reporting form takes the variables and algorithms picked in their books'
// windows while it is the target; the control-ratio form keeps a long formula over its two columns
// and shows it whole, refuses what does not fit, and renumbers the column references.

#include "windows/templateforms/tTemplateFormsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAlgorithmTarget.h"
#include "windows/templateforms/uR0021RefForm.h"
#include "windows/templateforms/uR0031RefForm.h"
#include "windows/templateforms/uTemplateForms.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tTemplateFormsFixture;

// The first column takes up to 250 characters and the second up to 253, 503 together. So 260
// splits into 250 and 10, 503 just fits, and 504 is refused as a whole.
TEST(RatioFormula, SplitOverTwoColumns)
{
    struct Case
    {
        int Length;
        bool Fits;
        int First, Second;
    } cases[] = {{0, true, 0, 0}, {10, true, 10, 0}, {250, true, 250, 0}, {260, true, 250, 10}, {503, true, 250, 253},
                 {504, false, 0, 0}, {900, false, 0, 0}};
    for (const Case& c : cases) {
        QString text;
        // Cycles through 32 Cyrillic letters, so neighbouring characters differ and a lost or
        // swapped one shows when the parts are joined. Each takes two bytes in UTF-8, so the
        // lengths hold only if characters are counted.
        for (int i = 0; i < c.Length; ++i)
            text += QChar(u'А' + i % 32);
        QString first = QStringLiteral("x"), second = QStringLiteral("y");
        EXPECT_EQ(TR0031RefForm::SplitFormula(text, first, second), c.Fits) << c.Length;
        if (!c.Fits) {
            // On refusal the output arguments keep what they had, so a caller never gets half a
            // formula.
            EXPECT_EQ(first, QStringLiteral("x"));
            continue;
        }
        EXPECT_EQ(first.size(), c.First);
        EXPECT_EQ(second.size(), c.Second);
        EXPECT_EQ(first + second, text);
    }
}

TEST(RatioFormula, RenumberColumns)
{
    // The two characters before each "]" decide: if both are digits, the number grows by one,
    // whether or not a "[" stands right before them. In "[r1c99]" only 99 changes. In "[01]][02]"
    // the second "]" follows "1]" and is left alone.
    struct Case
    {
        const char* Before;
        const char* After;
    } cases[] = {
        {"[01]+[09]-[12]", "[02]+[10]-[13]"},
        {"[99]", "[100]"},
        {"[r1c99]*[r2c05]", "[r1c100]*[r2c06]"},
        {"без ссылок", "без ссылок"},
        {"", ""},
        {"1]23]", "1]24]"},      // a "]" at the second position is not a reference
        {"]]", "]]"},
        {"[ab]+[07]", "[ab]+[08]"},  // not two digits: left, the rest renumbered
        {"[7]+[x7]+[07]", "[7]+[x7]+[08]"},
        {"[01]][02]", "[02]][03]"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.Before);
        // True means the result fits, not that something changed: a text with no references
        // returns true as well.
        EXPECT_TRUE(TR0031RefForm::RenumberColumns(text)) << c.Before;
        EXPECT_EQ(text, QString::fromUtf8(c.After)) << c.Before;
    }
    // A result longer than the two columns is refused and the text left.
    QString full = QString(499, u'1') + QStringLiteral("[99]");
    // The text is exactly at the limit, 499 + 4 = 503. Turning 99 into 100 would add one character
    // and make 504.
    ASSERT_EQ(full.size(), 503);
    const QString before = full;
    EXPECT_FALSE(TR0031RefForm::RenumberColumns(full));
    EXPECT_EQ(full, before);
}

TEST(AlgorithmText, JoinedWithPlus)
{
    // The plus sign is put only between two parts, so the first insertion into an empty algorithm
    // stands alone.
    EXPECT_EQ(TR0021RefForm::JoinedAlgorithm(QString(), QStringLiteral("[P010]")), QStringLiteral("[P010]"));
    EXPECT_EQ(TR0021RefForm::JoinedAlgorithm(QStringLiteral("[P010]"), QStringLiteral("<A1>")), QStringLiteral("[P010] + <A1>"));
    // The book's key chooses the brackets: square for variables, angle for algorithms. A book that
    // is neither gives an empty text.
    EXPECT_EQ(AlgorithmTarget::ReferenceText(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"), QStringLiteral("P010")),
              QStringLiteral("[P010]"));
    EXPECT_EQ(AlgorithmTarget::ReferenceText(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), QStringLiteral("A1")),
              QStringLiteral("<A1>"));
    EXPECT_TRUE(AlgorithmTarget::ReferenceText(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("1")).isEmpty());
}

class AlgorithmForms : public TTemplateFormsSuite
{
protected:
    // The variable and both algorithms belong to owner 2101, the one the helpers below filter by.
    // A2 starts with an empty algorithm, ready for insertions, and K1 with its whole formula in
    // the first column.
    void SetUp() override
    {
        static bool rows = false;
        SetUpRows({
            QStringLiteral("INSERT INTO SET0022 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_) VALUES (3201, 2101, 'P010', 'Основные средства', '1')"),
            QStringLiteral("INSERT INTO SET0021 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ALGORITM_) VALUES (3211, 2101, 'A1', 'Итог', '1', '[P010]')"),
            QStringLiteral("INSERT INTO SET0021 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, ALGORITM_) VALUES (3212, 2101, 'A2', 'Разница', '1', '')"),
            QStringLiteral("INSERT INTO SET0149 (ID_, CODE_, DESCR_, ELEMENT_, FORMULA1_, DFORMULA1_) VALUES (3221, 'K1', 'Баланс', '1', '[01]+[09]', '')"),
        }, rows);
    }

    static void Close(QWidget* form) { CloseBoth(form, nullptr); }

    // Double click in the first column of the row of that id in a book's window.
    static void Pick(TReferenceForm* list, int id)
    {
        // Positions the book's data set first, then has the window bring its grid to that record,
        // so the double click lands on the right row. A failed assertion here leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        list->ctListDataSourceDataChange();
        const QModelIndex index = list->ctDBGrid->currentIndex();
        emit list->ctDBGrid->doubleClicked(list->ctDBGrid->model()->index(index.isValid() ? index.row() : 0, 0));
    }

    static void OwnedBy2101(TReference* book) { book->SetOwnerFilter(2101); }

    static TReferenceForm* OpenOwned(const QString& key) { return OpenBook(key, OwnedBy2101); }

    // The book's window comes back through the reference argument, because the caller has to close
    // it too. Pending events are run before returning, and the callers then expect the form to be
    // the insertion target.
    TR0021RefForm* OpenAlgorithm(TReferenceForm*& list, int id)
    {
        auto* form = OpenElementOf<TR0021RefForm>(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), list, id, OwnedBy2101);
        QCoreApplication::processEvents();
        return form;
    }
};

TEST_F(AlgorithmForms, PickedVariablesAndAlgorithmsAreInserted)
{
    TReferenceForm* algorithms = nullptr;
    TR0021RefForm* form = OpenAlgorithm(algorithms, 3212);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(AlgorithmTarget::Window(), form);
    TReferenceForm* variables = OpenOwned(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"));
    ASSERT_NE(variables, nullptr);
    auto* edit = form->Control<QLineEdit>("ctDBEditAlgoritm");
    ASSERT_NE(edit, nullptr);

    Pick(variables, 3201);
    // A pick reaches the form as a posted event, so the edit shows it only after the events have
    // run.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("[P010]"));
    Pick(algorithms, 3211);
    QCoreApplication::processEvents();
    // The second pick is joined to the first: "[P010]", then " + ", then "<A1>".
    EXPECT_EQ(edit->text(), QStringLiteral("[P010] + <A1>"));
    // The pending text must be empty once the form has taken it, or a later event could insert it
    // again.
    EXPECT_TRUE(AlgorithmTarget::InsertText().isEmpty());
    SavePicture(form, QStringLiteral("tmplforms-algorithm_inserted"));
    // Inserted into the record, saved with "Записать".
    EXPECT_TRUE(form->WriteNeeded());
    EXPECT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), 3212, QStringLiteral("ALGORITM_")),
              QStringLiteral("[P010] + <A1>"));

    // "Закрыть" ends the insertions: a pick then opens the row as ever and inserts nothing.
    QPointer<TR0021RefForm> gone = form;
    form->cmdExit->trigger();
    RunCloseQueue();
    EXPECT_TRUE(AlgorithmTarget::Window().isNull());
    // With no target Pick() returns false and leaves no text waiting.
    EXPECT_FALSE(AlgorithmTarget::Pick(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"), QStringLiteral("P010")));
    EXPECT_TRUE(AlgorithmTarget::InsertText().isEmpty());
    variables->close();
    algorithms->close();
    RunCloseQueue();
    Flush();
}

TEST_F(AlgorithmForms, TheLastOpenedFormIsTheTargetAndAClosedOneGetsNothing)
{
    TReferenceForm* list1 = nullptr;
    TR0021RefForm* first = OpenAlgorithm(list1, 3212);
    ASSERT_NE(first, nullptr);
    // Read from the form and not assumed empty, because another test saves an algorithm into this
    // same row.
    const QString firstText = first->Control<QLineEdit>("ctDBEditAlgoritm")->text();
    TReferenceForm* variables = OpenOwned(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"));
    ASSERT_NE(variables, nullptr);
    // A second algorithm form takes the insertions.
    auto* second = qobject_cast<TR0021RefForm*>(list1->OpenElement(4));
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(AlgorithmTarget::Window(), second);
    Pick(variables, 3201);
    QCoreApplication::processEvents();
    EXPECT_EQ(second->Control<QLineEdit>("ctDBEditAlgoritm")->text(), QStringLiteral("[P010]"));
    // The second pick target must not share its insertions: the form opened earlier keeps its text
    // though it is still open.
    EXPECT_EQ(first->Control<QLineEdit>("ctDBEditAlgoritm")->text(), firstText);

    // A pick posted to a form that is closed before it arrives is dropped.
    Pick(variables, 3201);
    // Closing comes before the events are run, so the posted pick is still waiting when its form
    // goes away.
    Close(second);
    QCoreApplication::processEvents();
    // The target is not handed back to the first form, although that one is still open.
    EXPECT_TRUE(AlgorithmTarget::Window().isNull());
    EXPECT_EQ(first->Control<QLineEdit>("ctDBEditAlgoritm")->text(), firstText);
    Close(first);
    variables->close();
    list1->close();
    RunCloseQueue();
    Flush();
}

TEST_F(AlgorithmForms, AnalysisShowsTheSectionNumber)
{
    TReferenceForm* list = nullptr;
    TR0021RefForm* form = OpenAlgorithm(list, 3211);
    ASSERT_NE(form, nullptr);
    auto* analysis = form->Control<QCheckBox>("ctDBCheckBoxIsAnaliz");
    ASSERT_NE(analysis, nullptr);
    // The panel's visibility is brought up to date in the idle handler, called here by hand after
    // each change. isVisibleTo() asks about the panel relative to the form, so it works even if
    // the form is not on screen.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->Control<QWidget>("ctPanelNumSectForAnaliz")->isVisibleTo(form));
    analysis->setChecked(true);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->Control<QWidget>("ctPanelNumSectForAnaliz")->isVisibleTo(form));
    CloseBoth(form, list);
}

TEST_F(AlgorithmForms, RatioFormulaKeptOverTwoColumnsAndRenumbered)
{
    const QString key = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН");
    TReferenceForm* list = nullptr;
    auto* form = OpenElementOf<TR0031RefForm>(key, list, 3221);
    ASSERT_NE(form, nullptr);
    // The edits count from 0, while ctEditFormulaChange() takes the formula's number from 1, so
    // edit 0 goes with the argument 1 below.
    QLineEdit* edit = form->ctEditFormula[0];
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("[01]+[09]"));

    // 260 characters: 250 and 10.
    QString formula = QStringLiteral("[01]+[09]");
    while (formula.size() < 260)
        formula += QStringLiteral("+[12]");
    // The loop stops at 9 + 51 * 5 = 264 characters. Cutting to 255 and adding 5 gives exactly 260
    // and leaves a whole reference at the end.
    formula = formula.left(255) + QStringLiteral("+[12]");
    ASSERT_EQ(formula.size(), 260);
    edit->setText(formula);
    form->ctEditFormulaChange(1);
    // Renumbering the focused formula.
    form->cmdIncColumnsExecute(edit);
    QString renumbered = formula;
    // The expected text comes from the same function the form is checked against, so the fixed
    // beginning "[02]+[10]" is compared as well. No reference here is 99, so the length stays 260.
    ASSERT_TRUE(TR0031RefForm::RenumberColumns(renumbered));
    EXPECT_TRUE(renumbered.startsWith(QStringLiteral("[02]+[10]")));
    EXPECT_EQ(edit->text(), renumbered);
    EXPECT_EQ(edit->cursorPosition(), renumbered.size());
    // Not a formula edit: nothing.
    form->cmdIncColumnsExecute(form->ctDBEditCode);
    EXPECT_EQ(edit->text(), renumbered);
    ASSERT_TRUE(form->cmdWriteExecute());
    // The stored parts are compared separately, 250 characters and the remaining 10, since the
    // joined text alone would not show where it was cut.
    EXPECT_EQ(Stored(key, 3221, QStringLiteral("FORMULA1_")), renumbered.left(250));
    EXPECT_EQ(Stored(key, 3221, QStringLiteral("DFORMULA1_")), renumbered.mid(250));

    // Too long: refused with a message, the stored formula shown again.
    {
        TMessages messages;
        // 260 + 300 = 560 characters, beyond the limit of 503.
        edit->setText(renumbered + QString(300, u'1'));
        form->ctEditFormulaChange(1);
        ASSERT_EQ(messages.Shown.size(), 1);
        EXPECT_TRUE(messages.Shown.first().startsWith(QStringLiteral("Контроль данных|Формула длиннее 503 символов")))
            << messages.Shown.first().toStdString();
    }
    EXPECT_EQ(edit->text(), renumbered);
    Close(form);

    // Opened again: the formula whole.
    form = qobject_cast<TR0031RefForm*>(list->OpenElement(1));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctEditFormula[0]->text(), renumbered);
    EXPECT_EQ(form->ctEditFormula[1]->text(), QString());
    CloseBoth(form, list);
}

TEST_F(AlgorithmForms, FinancingControlOnlyInBudgetMode)
{
    TReferenceForm* list = nullptr;
    auto* form = OpenElementOf<TR0031RefForm>(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН"), list, 0);
    ASSERT_NE(form, nullptr);
    // Null means the control does not exist at all outside budget mode, not that it is hidden. The
    // last check finds another control by name, so the nulls are not just a failing lookup.
    EXPECT_EQ(form->Control<QWidget>("ctDBCheckBoxIsIfin1"), nullptr);
    EXPECT_EQ(form->Control<QWidget>("ctDBCheckBoxIsIfin2"), nullptr);
    EXPECT_NE(form->Control<QWidget>("ctRefChoiceFrameForm3"), nullptr);
    CloseBoth(form, list);
}
