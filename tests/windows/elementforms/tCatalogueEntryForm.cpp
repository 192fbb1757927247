// The catalogue entry form opened from the catalogue's window: the uniqueness it stores is the one
// the books then test codes by, keys are unique regardless of letter case, a chart's numbering is
// fixed, the code length follows the table's column, and what describes a book is changed only by
// users with full rights.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uR0001RefForm.h"
#include "platform/cds/uClientDataSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

// Opens entries of the catalogue through its list, changes them in the form and checks the stored
// row, the refusal message or the state of the controls. OpenEntry hands back the form and its
// list, and Close takes both, so that the form goes before the list and pending work is flushed
// before the row is read. Refusals are met by scripted message boxes, created before the call that
// asks. One test goes further and opens the described book afterwards, to see that the stored
// setting governs it.
class CatalogueEntryForm : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
    }

    // The list comes back through the reference because the caller has to close it as well. An id
    // of 0 leaves the list where it stands, which suits mode 4 for a new entry; the default mode 1
    // opens the entry found.
    TR0001RefForm* OpenEntry(TReferenceForm*& list, int id, int mode = 1, bool enumerations = false)
    {
        list = OpenBook(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
        if (!list)
            return nullptr;
        if (id) {
            EXPECT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
            // After the record is located from code, the list's handler for a changed record is
            // called, so the list follows before the element is opened.
            list->ctListDataSourceDataChange();
        }
        // Set before the element is opened, because the form has to know from the start that it
        // belongs to the enumerations.
        list->Book->IsEnumeration = enumerations;
        return qobject_cast<TR0001RefForm*>(list->OpenElement(mode));
    }

    // Buttons are found by their stored value and not by their caption. A real click lets the
    // form's own handling run and mark it as changed; a value no button has leaves the choice as
    // it was.
    static void Choose(TR0001RefForm* form, const char* group, const QString& value)
    {
        auto* box = form->findChild<QGroupBox*>(QString::fromLatin1(group));
        ASSERT_NE(box, nullptr) << group;
        for (auto* b : box->findChildren<QRadioButton*>())
            if (b->property("Value").toString() == value)
                b->click();
    }

    void Close(TR0001RefForm* form, TReferenceForm* list)
    {
        // Whatever the test left unwritten is dropped, so closing asks nothing about changes of a
        // stored entry.
        form->FIsModified = false;
        {
            // A refused new entry is left unsaved.
            TScriptedMessageBoxes boxes{IDNO};
            form->close();
            RunCloseQueue();
            // An entry that closed without a question has not used the answer.
            boxes.DiscardPending();
        }
        list->close();
        Flush();
    }
};

TEST_F(CatalogueEntryForm, TheBookTestsCodesByTheStoredUniqueness)
{
    // Unique is the setting to store, Code the code to try and Unique_ the answer the book must
    // give for it.
    struct TCase
    {
        QString Unique;
        QString Code;
        bool Unique_;
    };
    // Element 103 lies in group 100, beside group 101 ("02"); "007" lies in group 101.
    const QList<TCase> cases = {{"0", "02", true}, {"1", "02", false}, {"1", "007", true}, {"2", "007", false}};
    // Setting 0 accepts 02 although 101 has it. Setting 1 looks within the group: 02 is taken by
    // the neighbour, while 007 in another group is free. Setting 2 looks through the whole book,
    // so 007 is refused too.
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.Unique + QLatin1Char(' ') + c.Code).toStdString());
        TReferenceForm* list = nullptr;
        TR0001RefForm* form = OpenEntry(list, BookTest);
        ASSERT_NE(form, nullptr);
        Choose(form, "DBRadioGroup2", c.Unique);
        // Setting 1 is chosen in two passes running; a click counts as a change even when the
        // button is already checked.
        EXPECT_TRUE(form->FIsModified);
        ASSERT_TRUE(form->cmdWriteExecute());
        Close(form, list);
        EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), BookTest, QStringLiteral("UNICODE_")), c.Unique);

        // The book is made after the write, so it reads the setting just stored and not an earlier
        // one.
        TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("UniqueCheck"));
        ASSERT_TRUE(book.IsReady());
        // Narrows the book to element 103, because with setting 1 the answer depends on the group
        // of the current element.
        book.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(103)), QStringLiteral("="), QStringLiteral("and"), true);
        ASSERT_EQ(book.MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt(), 103);
        EXPECT_EQ(book.UniqueCodes, c.Unique);
        EXPECT_EQ(book.IsCodeUnique(c.Code), c.Unique_);
    }
}

TEST_F(CatalogueEntryForm, AKeyOfAnotherEntryInAnyLetterCaseIsRefused)
{
    TReferenceForm* list = nullptr;
    TR0001RefForm* form = OpenEntry(list, BookFlat);
    ASSERT_NE(form, nullptr);
    auto* kind = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditKind"));
    ASSERT_NE(kind, nullptr);
    // The first spelling differs from the stored key in letter case only, the second not at all;
    // both must be refused.
    for (const QString& key : {QStringLiteral("справочник.тест"), QStringLiteral("СПРАВОЧНИК.ТЕСТ")}) {
        SCOPED_TRACE(key.toStdString());
        kind->setText(key);
        form->MarkModified();
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недопустимое значение реквизита \n[Описатель =") + key + QStringLiteral("] !"));
        // The refused text stays in the control for the user to correct, while the stored key is
        // untouched.
        EXPECT_EQ(kind->text(), key);
        EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), BookFlat, QStringLiteral("KIND_")), QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"));
    }
    // Its own key, unchanged, is no twin.
    kind->setText(QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"));
    // The description is changed too, so the write has something new to store beside the unchanged
    // key.
    form->ctDBEditDescr->setText(QStringLiteral("Плоский справочник"));
    form->MarkModified();
    EXPECT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), BookFlat, QStringLiteral("KIND_,DESCR_")),
              QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ|Плоский справочник"));
}

TEST_F(CatalogueEntryForm, AChartIsNumberedByItsCodesWhateverWasShown)
{
    TReferenceForm* list = nullptr;
    TR0001RefForm* form = OpenEntry(list, BookTest);
    ASSERT_NE(form, nullptr);
    // An ordinary book hides this panel and lets its numbering be chosen; a chart, opened next,
    // does the reverse.
    EXPECT_TRUE(form->findChild<QGroupBox*>(QStringLiteral("ctPanel4"))->isHidden());
    EXPECT_TRUE(form->findChild<QGroupBox*>(QStringLiteral("DBRadioGroup1"))->isEnabled());
    Close(form, list);

    form = OpenEntry(list, BookChart);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->findChild<QGroupBox*>(QStringLiteral("ctPanel4"))->isHidden());
    for (const char* name : {"DBRadioGroup1", "DBRadioGroup2", "DBRadioGroup3", "DBRadioGroup4"})
        EXPECT_FALSE(form->findChild<QGroupBox*>(QString::fromLatin1(name))->isEnabled()) << name;
    TDnDataSet* set = form->FReference->MainDataSet;
    // The groups are disabled for a chart, so the values go straight into the record. All four
    // differ from the ones a chart must have: 2, 1, 0, 2 are set and 0, 2, 1, 0 are expected after
    // the write.
    set->Edit();
    set->SetFieldValue(QStringLiteral("_AUTONUM_"), cds::Value(QStringLiteral("2")), true);
    set->SetFieldValue(QStringLiteral("_UNICODE_"), cds::Value(QStringLiteral("1")), true);
    set->SetFieldValue(QStringLiteral("_TYPECODE_"), cds::Value(QStringLiteral("0")), true);
    set->SetFieldValue(QStringLiteral("_PRESENT_"), cds::Value(QStringLiteral("2")), true);
    set->Post();
    // Shows the wrong values in the controls as well, so the write has to correct them whichever
    // of the two it reads.
    form->LoadControls();
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), BookChart, QStringLiteral("AUTONUM_,UNICODE_,TYPECODE_,PRESENT_,ACCTMASK_")),
              QStringLiteral("0|2|1|0|##.##"));
}

TEST_F(CatalogueEntryForm, TheCodeLengthFollowsTheTablesCodeColumn)
{
    TReferenceForm* list = nullptr;
    TR0001RefForm* form = OpenEntry(list, BookTest);
    ASSERT_NE(form, nullptr);
    // The key is given in lower case, so the column must be found regardless of letter case.
    EXPECT_EQ(TR0001RefForm::CodeColumnLength(QStringLiteral("справочник.тест")), 20);
    auto* length = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditLenCode"));
    ASSERT_NE(length, nullptr);
    {
        // A length equal to the column's 20 is the largest accepted and raises no message.
        length->setText(QStringLiteral("20"));
        TScriptedMessageBoxes boxes;
        form->ctDBEditLenCodeExit();
        EXPECT_TRUE(boxes.Asked().empty());
    }
    {
        // 25 is more than the column holds: it is reported, and the control goes back to 20.
        length->setText(QStringLiteral("25"));
        TScriptedMessageBoxes boxes{IDOK};
        form->ctDBEditLenCodeExit();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недопустимое значение реквизита \n[Длина кода =25] !"));
        EXPECT_EQ(length->text(), QStringLiteral("20"));
    }
    // A book cannot share its own table.
    auto* skind = form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxSkind"));
    ASSERT_NE(skind, nullptr);
    // The blank first item stands for a book with its own table, so a real key can be found only
    // from index 1 on.
    EXPECT_EQ(skind->itemText(0), QString());
    EXPECT_GE(skind->findText(QStringLiteral("СПРАВОЧНИК.ТЕСТ")), 1);
    EXPECT_LT(skind->findText(QStringLiteral("СПРАВОЧНИК.ТЕСТ_ОБЩИЙ")), 0);  // it shares one itself
    skind->setCurrentIndex(skind->findText(QStringLiteral("СПРАВОЧНИК.ТЕСТ")));
    {
        TScriptedMessageBoxes boxes{IDOK};
        // The choice is refused when the field is left, and the control returns to the blank item.
        form->ctDBComboBoxSkindExit();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недопустимое значение реквизита \n[Шаблон описателя =СПРАВОЧНИК.ТЕСТ] !"));
        EXPECT_EQ(skind->currentText(), QString());
    }
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    // Neither the refused length nor the refused template has reached the stored row.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), BookTest, QStringLiteral("LENCODE_,SKIND_")), QStringLiteral("20|"));
}

TEST_F(CatalogueEntryForm, WithoutFullRightsOnlyTheNumberingSettingsChange)
{
    // Replaced before the form is opened, because the controls are enabled or disabled by these
    // rights. It is removed again after the form is closed.
    Config->Console->FullRightsHook = [] { return false; };
    TReferenceForm* list = nullptr;
    TR0001RefForm* form = OpenEntry(list, BookFlat);
    ASSERT_NE(form, nullptr);
    for (const char* name : {"ctDBEditKind", "ctDBComboBoxSkind", "ctDBEditLenCode", "ctDBEditLevel", "ctDBEditMask"})
        EXPECT_FALSE(form->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(form->ctDBEditCode->isEnabled());
    // How a book numbers its elements is not part of its description, so this group stays open to
    // such users.
    EXPECT_TRUE(form->findChild<QGroupBox*>(QStringLiteral("DBRadioGroup1"))->isEnabled());
    // A key changed behind the disabled control is refused where the record is written.
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditKind"))->setText(QStringLiteral("СПРАВОЧНИК.ДРУГОЙ"));
    form->MarkModified();
    {
        // Disabling does not stop a change made from code, so the write has to check the rights
        // itself.
        TScriptedMessageBoxes boxes{IDOK};
        EXPECT_FALSE(form->cmdWriteExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недостаточно прав для изменения описания справочника!"));
    }
    // The stored key is put back first; otherwise the next write would be refused for the key
    // again and the numbering could not be tested.
    form->findChild<QLineEdit*>(QStringLiteral("ctDBEditKind"))->setText(QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"));
    Choose(form, "DBRadioGroup1", QStringLiteral("1"));
    EXPECT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    // The console is shared with other tests, which must not run with reduced rights.
    Config->Console->FullRightsHook = nullptr;
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), BookFlat, QStringLiteral("KIND_,AUTONUM_")), QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ|1"));
}

TEST_F(CatalogueEntryForm, AnEntryOfTheEnumerationsSharesTheirTableAtOnce)
{
    TReferenceForm* list = nullptr;
    // No entry is located; mode 4 with the enumeration flag makes a new one.
    TR0001RefForm* form = OpenEntry(list, 0, 4, true);
    ASSERT_NE(form, nullptr);
    // The template is already in the record before anything is entered, and the control below
    // shows it but does not let it be changed.
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_SKIND_")).toString().trimmed(),
              QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
    auto* skind = form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxSkind"));
    EXPECT_FALSE(skind->isEnabled());
    EXPECT_EQ(skind->currentText(), QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
    // The new entry was never written, so it is closed with the answer No and leaves no row.
    Close(form, list);
}
