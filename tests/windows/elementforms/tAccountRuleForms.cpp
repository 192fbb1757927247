// The forms of the setting books shown by accounting mode: a correct-entry pair written from the
// book's window keeps the account codes beside their ids and the mode's mark, read back by the
// independent readers (isql-fb for Firebird, python3-dbfread for dBASE), and stays in the list.

#include "windows/references/tReferencesFixture.h"
#include "windows/elementforms/tIndependentReaders.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uAccountRuleRefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

using namespace tReferencesFixture;


// Runs the forms of the setting books against a started configuration, with accounting mode and
// storage kind as template arguments. One shared routine opens the book, fills a new pair, writes
// it through the form, closes both windows and only then compares the stored rows, which a reader
// outside the program supplies. Three aliases choose the combinations and differ in the code
// entered and the row expected. Two further tests make their forms directly through the element
// factory over a book of their own, to check which controls a form has and which of them the
// application kind hides.
template <bool Budget, bool Dbf>
class AccountRuleFormsOf : public TReferencesSuiteOf<Budget, Dbf>
{
protected:
    using Suite = TReferencesSuiteOf<Budget, Dbf>;
    using Suite::Config;
    using Suite::Flush;
    using Suite::OpenBook;

    // GTEST_SKIP returns from SetUp and the test body is not run, so the tests may use Config
    // without testing it again. The null test stands first because Failure is read through the
    // same pointer.
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        // The table is prepared for the outside reader before a test writes to it.
        if (Dbf)
            MakeReadableByDbfread(*Config->Console, QStringLiteral("SET0014"));
    }

    // The stored rows of the correct-entry book: code, debit code, credit code, mode mark.
    QStringList StoredPairs()
    {
        // Dbf is known at compile time, but with a plain if both branches are compiled in each
        // instantiation, so both have to stay valid for either storage.
        if (Dbf)
            return DbfRows(Config->Dir.path() + QStringLiteral("/dbf"), QStringLiteral("SET0014"),
                           {QStringLiteral("CODE_"), QStringLiteral("DEBST_"), QStringLiteral("CREDST_"), QStringLiteral("ISBUDJET_")});
        // In SQL a null operand makes the whole concatenation null, so a row lacking one of the
        // four values gives no text to compare. The expected strings begin at the code, without
        // the R| put before each row here.
        return IsqlRows(*Config->Console,
                        QStringLiteral("SELECT 'R|' || TRIM(CODE_) || '|' || TRIM(DEBST_) || '|' || TRIM(CREDST_) || '|' || "
                                       "TRIM(ISBUDJET_) FROM SET0014 ORDER BY ID_"));
    }

    // A new pair 60.01 / 205.11 written from the book's window; the list must stand on it.
    void WritesANewPair(const QString& code, const QString& expected)
    {
        // The ASSERT macros return from this routine only, which is enough as long as the calling
        // tests do nothing after it.
        TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ"));
        ASSERT_NE(list, nullptr);
        // Mode 4 asks for a new element; the tests that open a stored record pass 1.
        auto* form = qobject_cast<TCustomElementRefForm*>(list->OpenElement(4));
        ASSERT_NE(form, nullptr);
        // The cast proves only the common base class; this name tells which of the forms was made.
        EXPECT_EQ(form->FormClass, QStringLiteral("TR0014RefForm"));
        EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameDebetAccount")), nullptr);
        EXPECT_NE(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameCreditAccount")), nullptr);
        form->ctDBEditCode->setText(code);
        form->ctDBEditDescr->setText(QStringLiteral("Оплата поставщику"));
        // The accounts as the choice frames put them into the record.
        TDnDataSet* set = form->FReference->MainDataSet;
        // Only the ids are set here. The expected rows show 60.01 for 21 and 205.11 for 41, so the
        // codes beside them must come from the program and not from the test.
        set->Edit();
        set->SetFieldValue(QStringLiteral("_IDDEBET_"), cds::Value(qint64(21)), true);
        set->SetFieldValue(QStringLiteral("_IDCREDIT_"), cds::Value(qint64(41)), true);
        set->Post();
        // The accounts went into the record from code, past the controls, so the form is told of
        // the change before it is asked to write.
        form->MarkModified();
        ASSERT_TRUE(form->cmdWriteExecute());
        const int id = form->FReference->GetCurrentItem(false);
        EXPECT_GT(id, 0);
        // Seen in the mode it was written in: the list stands on it.
        EXPECT_EQ(list->Book->GetCurrentItem(false), id);
        EXPECT_EQ(list->Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed(), code);
        form->close();
        list->close();
        Flush();
        // The list's contains compares whole rows, so one wrong part fails the test while other
        // rows of the book do not matter. A failure prints all the rows read.
        EXPECT_TRUE(StoredPairs().contains(expected)) << StoredPairs().join(QLatin1Char(' ')).toStdString();
    }
};

using AccountRuleForms = AccountRuleFormsOf<false, false>;
using AccountRuleFormsBudget = AccountRuleFormsOf<true, false>;
using AccountRuleFormsDbf = AccountRuleFormsOf<false, true>;

TEST_F(AccountRuleForms, APairWrittenOutsideBudgetModeIsMarkedCommercialWithItsAccountCodes)
{
    // The mark reads the other way round from its column name: 1 outside budget mode, 0 in the
    // budget suite below.
    WritesANewPair(QStringLiteral("К1"), QStringLiteral("К1|60.01|205.11|1"));
}

TEST_F(AccountRuleFormsDbf, APairWrittenOutsideBudgetModeIsMarkedCommercialWithItsAccountCodes)
{
    // The same mark as the 1 of the Firebird test; the dBASE reader gives a logical value as the
    // word True.
    WritesANewPair(QStringLiteral("К1"), QStringLiteral("К1|60.01|205.11|True"));
}

TEST_F(AccountRuleFormsBudget, APairWrittenInBudgetModeKeepsItsStoredMark)
{
    WritesANewPair(QStringLiteral("Б1"), QStringLiteral("Б1|60.01|205.11|0"));
}

TEST_F(AccountRuleForms, TheOtherFiveFormsShowTheirControls)
{
    // Kind is the key given to the factory and FormClass the name the made form must report.
    // Controls are object names, and an empty Group means that no group box title is checked.
    struct TCase
    {
        QString Kind;
        QString FormClass;
        QStringList Controls;
        QString Group;
    };
    // Titles are compared exactly, so the blanks around them count, including the two after the
    // last one.
    const QList<TCase> cases = {
        {"etR0017RefForm", "TR0017RefForm", {"ctRefChoiceFrameDebetAccount", "ctRefChoiceFrameCreditAccount", "ctDBCheckBoxIsBuyer"}, ""},
        {"etR0018RefForm", "TR0018RefForm", {"ctRefChoiceFrameDebetAccount"}, ""},
        {"etR0007RefForm", "TR0007RefForm", {"ctDBEditPrioritet", "ctRefChoiceFrameAcc"}, ""},
        {"etR0016RefForm", "TR0016RefForm", {"ctRefChoiceFrameDocSr", "ctRefChoiceFrameOperSr", "ctRefChoiceFrameDocDst", "ctRefChoiceFrameOperDst"}, " Приемник "},
        {"etR0019RefForm", "TR0019RefForm", {"ctRefChoiceFrameDoc", "ctRefChoiceFrameHOper"}, " Настройка  "},
    };
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind.toStdString());
        // Each case has its own book under its own name; the list window opened above takes no
        // part in making the form.
        auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("Rule") + c.Kind);
        ASSERT_TRUE(book->IsReady());
        book->ElementFormMode = 1;
        book->Fetch(true);
        auto* form = qobject_cast<TCustomElementRefForm*>(TRefElementFactory::CreateRefElement(c.Kind, book, QStringLiteral("Тест"), 0, nullptr));
        ASSERT_NE(form, nullptr);
        // The five kinds share one C++ class and differ in the FormClass they report.
        EXPECT_NE(qobject_cast<TAccountRuleRefForm*>(form), nullptr);
        EXPECT_EQ(form->FormClass, c.FormClass);
        for (const QString& name : c.Controls)
            EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name.toStdString();
        if (!c.Group.isEmpty()) {
            QStringList groups;
            for (auto* g : form->findChildren<QGroupBox*>())
                groups << g->title();
            EXPECT_TRUE(groups.contains(c.Group)) << groups.join(QLatin1Char(',')).toStdString();
        }
        // The form was made over this book, so it goes first.
        delete form;
        delete book;
    }
    list->close();
    Flush();
}

TEST_F(AccountRuleForms, ThePayrollEditionHasNoOperationsOfBasisDocuments)
{
    TReferenceForm* list = OpenBook(QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_NE(list, nullptr);
    // Kept because the loop overwrites the kind on the shared console; it is put back after the
    // last pass.
    const QString kind = Config->Console->ApplicationKind;
    for (const QString& edition : {QStringLiteral("БУХГАЛТЕРИЯ"), QStringLiteral("ЛОРТ")}) {
        SCOPED_TRACE(edition.toStdString());
        Config->Console->ApplicationKind = edition;
        auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("RuleEdition"));
        ASSERT_TRUE(book->IsReady());
        book->ElementFormMode = 1;
        book->Fetch(true);
        // The form is made anew in each pass, after the kind is set, so its controls are laid out
        // for that edition.
        auto* form = qobject_cast<TCustomElementRefForm*>(
            TRefElementFactory::CreateRefElement(QStringLiteral("etR0016RefForm"), book, QStringLiteral("Тест"), 0, nullptr));
        ASSERT_NE(form, nullptr);
        for (const char* name : {"ctRefChoiceFrameOperSr", "ctRefChoiceFrameOperDst"}) {
            auto* frame = form->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(frame, nullptr) << name;
            // isHidden tells whether the frame itself was hidden. isVisible would also be false
            // merely because the form around it is not shown.
            EXPECT_EQ(frame->isHidden(), edition == QStringLiteral("ЛОРТ")) << name;
        }
        // The document frame stays in both editions; only the operation frames depend on the kind.
        EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("ctRefChoiceFrameDocSr"))->isHidden());
        delete form;
        delete book;
    }
    Config->Console->ApplicationKind = kind;
    list->close();
    Flush();
}
