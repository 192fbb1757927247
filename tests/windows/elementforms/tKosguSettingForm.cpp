// The КОСГУ setting of an account opened from its book's window in budget mode: the codes checked
// in the list are what the console's КОСГУ check then admits; the list goes over two columns whole
// or is refused; "Отменить" brings the stored checks back; the element is named by its account.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "windows/elementforms/uR1014RefForm.h"
#include "platform/cds/uClientDataSet.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

// Edits the code list of a setting through the form's own buttons and follows it from the check
// boxes to the two list columns of the record, then to the table and to the console's answer.
// OpenSetting gives the form on a stored row or a new one, Check and Checked set and read the list
// by code, and Close shuts the form before its list. One button both opens the list for editing
// and stores it, so the order of the clicks matters. Rows inserted in SetUp are shared by the
// tests.
class KosguSettingForm : public TBudgetReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
        static bool rows = false;
        if (!rows) {
            // Codes 301 to 325 beside 000, 211 and 212.
            QStringList inserts;
            // Both places of %2 take the second argument: for i = 25 the row has id 9725, code 325
            // and the name "Код 325".
            for (int i = 1; i <= 25; ++i)
                inserts << QStringLiteral("INSERT INTO SET1009 (ID_, CODE_, DESCR_, ELEMENT_) VALUES (%1, '%2', 'Код %2', '1')").arg(9700 + i).arg(300 + i);
            Config->Exec(inserts);
            rows = true;
        }
    }

    // A nonzero id opens the stored row with that id; zero skips the search and asks the list for
    // a new element (mode 4 instead of 1). Null means that the book did not open or the form is of
    // another class.
    TR1014RefForm* OpenSetting(TReferenceForm*& list, int id)
    {
        list = OpenBook(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"));
        if (!list)
            return nullptr;
        if (id) {
            EXPECT_TRUE(list->Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
            list->ctListDataSourceDataChange();
        }
        return qobject_cast<TR1014RefForm*>(list->OpenElement(id ? 1 : 4));
    }

    // Checks exactly the codes given.
    static void Check(TR1014RefForm* form, const QStringList& codes)
    {
        for (int i = 0; i < form->ctCheckListBoxKOSGUList->count(); ++i) {
            // An item's text begins with its three-character code, so the first three characters
            // are enough to match it whatever name follows.
            QListWidgetItem* item = form->ctCheckListBoxKOSGUList->item(i);
            item->setCheckState(codes.contains(item->text().left(3)) ? Qt::Checked : Qt::Unchecked);
        }
    }

    // The codes come in the order of the list and not in the order they were checked, and the
    // expected lists have to follow that.
    static QStringList Checked(TR1014RefForm* form)
    {
        QStringList codes;
        for (int i = 0; i < form->ctCheckListBoxKOSGUList->count(); ++i)
            if (form->ctCheckListBoxKOSGUList->item(i)->checkState() == Qt::Checked)
                codes << form->ctCheckListBoxKOSGUList->item(i)->text().left(3);
        return codes;
    }

    void Close(TR1014RefForm* form, TReferenceForm* list)
    {
        {
            // Answers "no" if the form asks to save on closing; when it does not ask, the unused
            // answer is discarded before the list is closed.
            TScriptedMessageBoxes boxes{IDNO};
            form->close();
            RunCloseQueue();
            boxes.DiscardPending();
        }
        list->close();
        Flush();
    }
};

TEST_F(KosguSettingForm, TheCheckedCodesAreWhatTheConsoleAdmits)
{
    int defaultKosgu = 0;
    // 60.01 lies in the group 60, whose setting admits [211] on the debit side.
    EXPECT_FALSE(Config->Console->IsKOSGUAllowedForAccount(21, true, 401, defaultKosgu));
    TReferenceForm* list = nullptr;
    TR1014RefForm* form = OpenSetting(list, 451);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Checked(form), QStringList({QStringLiteral("211")}));
    EXPECT_FALSE(form->ctCheckListBoxKOSGUList->isEnabled());
    // The first click turns editing on and the button becomes "Сохранить"; the next one puts the
    // checks into the record and turns editing off.
    form->ctBitBtnKOSGUList->click();
    EXPECT_TRUE(form->ctCheckListBoxKOSGUList->isEnabled());
    EXPECT_EQ(form->ctBitBtnKOSGUList->text(), QStringLiteral("Сохранить"));
    EXPECT_TRUE(form->ctLabelKOSGUList->font().bold());
    // "Отменить" brings the stored checks back.
    Check(form, {QStringLiteral("000")});
    form->ctBitBtnKOSGUListExit->click();
    EXPECT_EQ(Checked(form), QStringList({QStringLiteral("211")}));
    EXPECT_EQ(form->ctBitBtnKOSGUList->text(), QStringLiteral("Список"));
    // Twelve codes (60 characters) go over both columns; a code is never split.
    QStringList twelve = {QStringLiteral("211"), QStringLiteral("212")};
    // Together with 211 and 212 this makes 12 codes of 5 characters each, brackets included. The
    // first column takes ten of them (50 characters) and the remaining 309 and 310 go into the
    // second.
    for (int i = 1; i <= 10; ++i)
        twelve << QString::number(300 + i);
    form->ctBitBtnKOSGUList->click();
    Check(form, twelve);
    form->ctBitBtnKOSGUList->click();
    EXPECT_FALSE(form->ctCheckListBoxKOSGUList->isEnabled());
    TDnDataSet* set = form->FReference->MainDataSet;
    // The record already holds the new list while the table does not: the button stores into the
    // dataset, and the form's write saves it.
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_KOSGULIST_")).toString(), QStringLiteral("[211][212][301][302][303][304][305][306][307][308]"));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_KOSGULST2_")).toString(), QStringLiteral("[309][310]"));
    // Every code (28, 140 characters) does not fit: refused, the list stays in editing as checked.
    form->ctBitBtnKOSGUList->click();
    // Taken from the list itself, so that every item is checked, whatever codes the book holds.
    QStringList all;
    for (int i = 0; i < form->ctCheckListBoxKOSGUList->count(); ++i)
        all << form->ctCheckListBoxKOSGUList->item(i)->text().left(3);
    Check(form, all);
    {
        TScriptedMessageBoxes boxes{IDOK};
        form->ctBitBtnKOSGUList->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // One message and no change to the record: the second column still reads "[309][310]"
        // below, so a list that is too long is not stored in part.
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
    }
    EXPECT_TRUE(form->ctCheckListBoxKOSGUList->isEnabled());
    EXPECT_EQ(Checked(form).size(), all.size());
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_KOSGULST2_")).toString(), QStringLiteral("[309][310]"));
    // Leaving the editing drops the refused checks, so the write that follows saves the twelve
    // codes stored before.
    form->ctBitBtnKOSGUListExit->click();
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"), 451, QStringLiteral("KOSGULST2_,CODE_")), QStringLiteral("[309][310]|60"));
    // The same question as at the start of the test, answered "no" then; the account 21 gets its
    // answer from the setting of its group 60, now saved with more codes.
    EXPECT_TRUE(Config->Console->IsKOSGUAllowedForAccount(21, true, 401, defaultKosgu));
}

TEST_F(KosguSettingForm, WithoutKindsBySourceOneGroupOfKinds)
{
    TReferenceForm* list = nullptr;
    TR1014RefForm* form = OpenSetting(list, 450);
    ASSERT_NE(form, nullptr);
    auto* bt = form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxKBKBT"));
    ASSERT_NE(bt, nullptr);
    // The setting is read from the console and not assumed, so the test holds in both modes: one
    // group titled "Виды КБК", or "БТ" with the further group beside it.
    const bool bySource = Config->Console->KosguBySource;
    EXPECT_EQ(bt->title(), bySource ? QStringLiteral(" БТ ") : QStringLiteral(" Виды КБК "));
    // The form is not shown here, so isHidden is asked: it reports the group's own state and not
    // that of its parents.
    EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxKBKPD"))->isHidden(), !bySource);
    EXPECT_FALSE(form->ctDBEditCode->isEnabled());
    Close(form, list);
}
