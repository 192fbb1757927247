// The account form opened from the chart's window: what it writes is what TAccount then reads for
// posting and reports; the code goes through the chart's mask; only an active-passive account keeps
// an expanded balance.

#include "windows/references/tReferencesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "windows/elementforms/uR0002RefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace tReferencesFixture;
using namespace tServicesFixture;

// Opens the account form in one of two ways and tears it down to match. Through the list window
// the list owns the element's lifecycle and FBook stays null; over the live chart the fixture
// holds the book in FBook and list stays null. Close tells the two apart by list.
class AccountForm : public TReferencesSuite
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, so the tests may use Config without checking
        // it again.
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
    }

    // The form of a chart's account (mode 1, from the factory over the chart as the window's
    // "Изменить" makes it) or of a new element (mode 4, from the chart's window).
    TR0002RefForm* OpenAccount(TReferenceForm*& list, int id, int mode)
    {
        // Reset first, because the path over FBook leaves it null and Close relies on that.
        list = nullptr;
        if (id == 0) {
            list = OpenBook(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
            return list ? qobject_cast<TR0002RefForm*>(list->OpenElement(mode)) : nullptr;
        }
        FBook = LiveChart(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        if (!FBook->IsReady())
            return nullptr;
        FBook->ElementFormMode = mode;
        // The form works on the book's current record, so the book is narrowed to this id and the
        // cursor placed on it before the factory is called. A failed search is reported with the
        // id but does not stop here.
        FBook->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true);
        EXPECT_TRUE(FBook->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true)) << id;
        // The cast gives null for a form of another class, which callers catch with ASSERT_NE.
        return qobject_cast<TR0002RefForm*>(TRefElementFactory::CreateRefElement(QStringLiteral("etR0002RefForm"), FBook, QStringLiteral("План счетов"), 0, nullptr));
    }

    // Must run before OpenAccount is called again in the same test, since that call overwrites
    // FBook.
    void Close(TR0002RefForm* form, TReferenceForm* list)
    {
        if (list) {
            // Clearing the modified flag and having No ready as the answer both serve to leave
            // without saving. DiscardPending drops the answer if no question came up.
            TScriptedMessageBoxes boxes{IDNO};
            form->FIsModified = false;
            form->close();
            RunCloseQueue();
            boxes.DiscardPending();
            list->close();
        } else {
            delete form;
        }
        Flush();
        // The form was built over this book, so the book goes after it. On the list path FBook is
        // null and the delete does nothing.
        delete FBook;
        FBook = nullptr;
    }

    TReference* FBook = nullptr;

public:
    // The chart's book over the live table, as the window makes it for its element forms.
    static TReference* LiveChart(const QString& key)
    {
        // ChartSnapshot is shared through the console, so it is off only while the book is
        // constructed and then gets its earlier value back.
        const bool snapshot = Config->Console->ChartSnapshot;
        Config->Console->ChartSnapshot = false;
        auto* book = new TReference(nullptr, key, QStringLiteral("AccountEdit"));
        Config->Console->ChartSnapshot = snapshot;
        return book;
    }

    static QCheckBox* Box(TR0002RefForm* form, const QString& name) { return form->findChild<QCheckBox*>(name); }
};

// Sets values both through the record and through the controls, writes them once, then reads them
// back by two routes: TAccount and the stored fields.
TEST_F(AccountForm, WhatTheFormWritesIsWhatTheAccountReads)
{
    TReferenceForm* list = nullptr;
    TR0002RefForm* form = OpenAccount(list, 22, 1);  // 60.02, active-passive, kinds 3 and 6
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FormClass, QStringLiteral("TR0002RefForm"));
    EXPECT_EQ(form->ctComboBoxActivity->currentText(), QStringLiteral("3.Активно-пассивный"));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NE(form->findChild<TRefChoiceFrame*>(QStringLiteral("RefChoiceFrame%1").arg(i)), nullptr) << i;
        EXPECT_NE(Box(form, QStringLiteral("DBCheckBoxO%1").arg(i)), nullptr) << i;
    }
    EXPECT_TRUE(Box(form, QStringLiteral("DBCheckBoxS2"))->isChecked());
    // The analytics kinds as the choice frames put them into the record, the flags as ticked.
    TDnDataSet* set = form->FReference->MainDataSet;
    // The kind goes straight into the data set, so LoadControls has to bring the controls in line
    // with the record before the boxes are ticked.
    set->Edit();
    set->SetFieldValue(QStringLiteral("_IDSC3_"), cds::Value(qint64(BookKag)), true);
    set->Post();
    form->LoadControls();
    Box(form, QStringLiteral("DBCheckBoxS3"))->setChecked(true);
    Box(form, QStringLiteral("DBCheckBoxO1"))->setChecked(true);
    Box(form, QStringLiteral("DBCheckBoxValuta"))->setChecked(true);
    Box(form, QStringLiteral("DBCheckBoxQuantity"))->setChecked(true);
    Box(form, QStringLiteral("DBCheckBoxNoBalance"))->setChecked(true);
    Box(form, QStringLiteral("ctDBCheckBoxTech"))->setChecked(true);
    Box(form, QStringLiteral("ctDBCheckBoxNU"))->setChecked(false);
    form->ctDBEditDescr->setText(QStringLiteral("Авансы выданные"));
    // Text and check marks set from code emit neither textEdited nor clicked, so the test marks
    // the form as modified itself.
    form->MarkModified();
    SavePicture(form, QStringLiteral("elemforms3-account_form"));
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);

    TAccount account;
    account.SetAccountId(22);
    EXPECT_EQ(account.Description, QStringLiteral("Авансы выданные"));
    // Control names count from 1 and the arrays from 0: DBCheckBoxS3 comes back as
    // ExpandedBalanceBySubconto[2], DBCheckBoxO1 as TurnoversOnlyBySubconto[0]. S2 was ticked
    // before the edit and has to survive it.
    EXPECT_EQ(account.SubcontoKinds[0], 3);
    EXPECT_EQ(account.SubcontoKinds[1], 6);
    EXPECT_EQ(account.SubcontoKinds[2], BookKag);
    EXPECT_EQ(account.Activity, 3);
    EXPECT_FALSE(account.ExpandedBalanceBySubconto[0]);
    EXPECT_TRUE(account.ExpandedBalanceBySubconto[1]);
    EXPECT_TRUE(account.ExpandedBalanceBySubconto[2]);
    EXPECT_TRUE(account.TurnoversOnlyBySubconto[0]);
    EXPECT_FALSE(account.TurnoversOnlyBySubconto[1]);
    EXPECT_TRUE(account.IsCurrency);
    EXPECT_TRUE(account.IsQuantity);
    EXPECT_TRUE(account.IsOffBalance);
    EXPECT_TRUE(account.IsTechnical);
    EXPECT_FALSE(account.IsTaxAccounting);
    // Stored joins the fields with bars in the order asked; the closing 0 is NBNU_, from the tax
    // box that was unticked.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), 22, QStringLiteral("IDSC3_,SC3S_,SC1O_,VALUTA_,NBNU_")),
              QStringLiteral("%1|1|1|1|0").arg(BookKag));
}

TEST_F(AccountForm, OnlyAnActivePassiveAccountKeepsAnExpandedBalance)
{
    TReferenceForm* list = nullptr;
    TR0002RefForm* form = OpenAccount(list, 22, 1);
    ASSERT_NE(form, nullptr);
    // The idle handler is called directly, so the enabled states do not depend on the event loop
    // running.
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(Box(form, QStringLiteral("DBCheckBoxS2"))->isEnabled());
    // An element never gets the expanded balance by subaccounts.
    EXPECT_FALSE(Box(form, QStringLiteral("ctDBCheckBoxRazvSaldo"))->isEnabled());
    // Passive: the ticked balance flag is cleared at the next idle pass and the boxes disabled.
    form->ctComboBoxActivityChange(1);
    // The handler takes the index in the list and the record holds the activity's number: index 1
    // is stored as 2.
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_ACTIVITY_")).toString().trimmed(), QStringLiteral("2"));
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(Box(form, QStringLiteral("DBCheckBoxS%1").arg(i))->isEnabled()) << i;
    EXPECT_FALSE(Box(form, QStringLiteral("DBCheckBoxS2"))->isChecked());
    // The flag has to be cleared in the record as well as in the box, because the record is what
    // gets written.
    EXPECT_EQ(form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_SC2S_")).toString().trimmed(), QStringLiteral("0"));
    ASSERT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    TAccount account;
    account.SetAccountId(22);
    EXPECT_EQ(account.Activity, 2);
    EXPECT_FALSE(account.ExpandedBalanceBySubconto[1]);

    // An active-passive group may expand its balance by subaccounts.
    form = OpenAccount(list, 20, 1);  // the group 60
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(Box(form, QStringLiteral("ctDBCheckBoxRazvSaldo"))->isEnabled());
    form->ctComboBoxActivityChange(0);
    // Index 0 is no longer active-passive, so the box goes off again. This form is closed without
    // writing, so the change to the group is not saved.
    EXPECT_FALSE(Box(form, QStringLiteral("ctDBCheckBoxRazvSaldo"))->isEnabled());
    Close(form, list);
}

TEST_F(AccountForm, TheCodeGoesThroughTheChartsMask)
{
    struct TCase
    {
        QString Typed;
        QString Stored;  // empty: refused
    };
    // The mask ##.## allows two groups of up to two characters, and a letter passes as well as a
    // digit. Spaces and a trailing dot are dropped first: "6 4 .1 . " becomes "64.1." and then
    // "64.1". Refused are a group that is too long (601.1, 65.011), a third group (66.01.1), an
    // empty group (67..1) and a code with nothing left in it.
    const QList<TCase> cases = {
        {QStringLiteral("62.01"), QStringLiteral("62.01")},
        {QStringLiteral("63."), QStringLiteral("63")},
        {QStringLiteral("6 4 .1 . "), QStringLiteral("64.1")},
        {QStringLiteral("Н1"), QStringLiteral("Н1")},
        {QStringLiteral("601.1"), QString()},
        {QStringLiteral("65.011"), QString()},
        {QStringLiteral("66.01.1"), QString()},
        {QStringLiteral("67..1"), QString()},
        {QStringLiteral(" . "), QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        TReferenceForm* list = nullptr;
        TR0002RefForm* form = OpenAccount(list, 0, 4);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->AccountMask, QStringLiteral("##.##"));
        form->ctDBEditCode->setText(c.Typed);
        form->ctDBEditDescr->setText(QStringLiteral("Новый счет"));
        form->MarkModified();
        {
            // Answers the message a refusal brings up. The block ends before Close, which sets up
            // its own scripted answers.
            TScriptedMessageBoxes boxes{IDOK};
            const bool written = form->cmdWriteExecute();
            EXPECT_EQ(written, !c.Stored.isEmpty());
            if (written) {
                boxes.DiscardPending();
                EXPECT_TRUE(boxes.Asked().empty());
                const int id = form->FReference->GetCurrentItem(false);
                EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), id, QStringLiteral("CODE_")), c.Stored);
                // The lookup uses the cleaned code, not the typed one: the account entered as
                // "63." is found as "63".
                EXPECT_EQ(AccountIdByCode(c.Stored), id);
            } else {
                ASSERT_EQ(boxes.Asked().size(), 1u);
                EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Недопустимое значение реквизита \n[Код =") + c.Typed + QStringLiteral("] !"));
                EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
                // A refusal leaves the typed text in the field as it was, spaces and dots
                // included, and puts no code in the table for the new id.
                EXPECT_EQ(form->ctDBEditCode->text(), c.Typed);
                EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), form->FReference->MainDataSet->GetFieldValue(QStringLiteral("_ID_")).toInt(),
                                 QStringLiteral("CODE_")),
                          QString());
            }
        }
        // A refused new account is left unsaved.
        Close(form, list);
    }
    // A stored code that the mask would not take is kept when only the name changes.
    TReferenceForm* list = nullptr;
    // 101.11.1 breaks the mask twice, by a three-character first group and by a third group, so
    // this write passes only if an untouched code is not checked again.
    TR0002RefForm* form = OpenAccount(list, 11, 1);  // 101.11.1
    ASSERT_NE(form, nullptr);
    form->ctDBEditDescr->setText(QStringLiteral("ОС бюджет (изм.)"));
    form->MarkModified();
    EXPECT_TRUE(form->cmdWriteExecute());
    Close(form, list);
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), 11, QStringLiteral("CODE_,DESCR_")), QStringLiteral("101.11.1|ОС бюджет (изм.)"));
}

// A null from findChild means the controls are not created at all in this mode, rather than hidden
// or disabled.
TEST_F(AccountForm, SourcesOfFinancingAndBudgetOptionsOnlyInBudgetMode)
{
    TReferenceForm* list = nullptr;
    TR0002RefForm* form = OpenAccount(list, 21, 1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxIFin")), nullptr);
    EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxBTOption")), nullptr);
    EXPECT_EQ(form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxZDn")), nullptr);
    Close(form, list);
}

// Runs over the budget suite instead, without the helpers of AccountForm, so its test builds and
// deletes the book and the form itself.
class AccountFormBudget : public TBudgetReferencesSuite
{
protected:
    void SetUp() override
    {
        if (!Config || !Config->Failure.isEmpty())
            GTEST_SKIP() << "no configuration";
        RegisterElementForms();
    }
};

TEST_F(AccountFormBudget, TheSourceOfFinancingAndTheExclusionsAreWritten)
{
    const bool snapshot = Config->Console->ChartSnapshot;
    // As in LiveChart, the snapshot is off only while the book is constructed.
    Config->Console->ChartSnapshot = false;
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), QStringLiteral("BudgetAccountEdit"));
    Config->Console->ChartSnapshot = snapshot;
    ASSERT_TRUE(book->IsReady());
    book->ElementFormMode = 1;
    book->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(12)), QStringLiteral("="), QStringLiteral("and"), true);
    ASSERT_TRUE(book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(12)), true));
    auto* form = qobject_cast<TR0002RefForm*>(
        TRefElementFactory::CreateRefElement(QStringLiteral("etR0002RefForm"), book, QStringLiteral("План счетов"), 0, nullptr));
    ASSERT_NE(form, nullptr);
    // The budget chart brings its own mask, with three groups of three, two and one characters.
    EXPECT_EQ(form->AccountMask, QStringLiteral("###.##.#"));
    auto* ifin = form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxIFin"));
    ASSERT_NE(ifin, nullptr);
    EXPECT_EQ(ifin->itemText(0), QString());
    EXPECT_EQ(ifin->currentText(), QStringLiteral("ВР"));
    // Item 0 is the blank choice and findText returns -1 for a missing entry, so only an index
    // above 0 proves that the source is offered.
    ASSERT_GT(ifin->findText(QStringLiteral("БТ")), 0);
    ifin->setCurrentIndex(ifin->findText(QStringLiteral("БТ")));
    ASSERT_NE(form->findChild<QGroupBox*>(QStringLiteral("ctGroupBoxBTOption")), nullptr);
    form->findChild<QCheckBox*>(QStringLiteral("ctDBCheckBoxIsNoBU"))->setChecked(true);
    form->MarkModified();
    ASSERT_TRUE(form->cmdWriteExecute());
    // The form goes first because it was built over the book; the stored fields are read only
    // after both are gone.
    delete form;
    delete book;
    Flush();
    // Only the ticked exclusion turns to 1; ISNOBT_ was not touched and has to read 0.
    EXPECT_EQ(Stored(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), 12, QStringLiteral("IFIN_,ISNOBU_,ISNOBT_")), QStringLiteral("БТ|1|0"));
}
