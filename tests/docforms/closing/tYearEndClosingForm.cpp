// The year-end closing of a budget institution through the month-close window offscreen, on
// embedded Firebird and on a dBASE folder: the radio group of the six kinds and the header account
// panel that follows it; the results of the year, group 500 and the off-balance accounts filled
// and posted for one institution and "Закрытие всех счетов" for another; then `hledger balance`
// over the journal the totals tool exports shows the closed accounts without a balance at the end
// of the year, and the targets holding what was worked out by hand.

#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/closing/uD1701DocForm.h"
#include "engine/closing/uYearEndClosing.h"

#include "engine/accounting/tJournalBalances.h"
#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tYearEndWorld.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/documents/uDocument.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tYearEndClosingForm {

using namespace tMonthCloseFixture;
using namespace tYearEndWorld;
using tDocumentFixture::TDocumentsSuite;
using tJournalBalances::TBalances;

template <typename T>
class YearEndClosingForm : public TYearEndSuite<T>
{
protected:
    void SetUp() override
    {
        TYearEndSuite<T>::SetUp();
        RegisterDocumentForms();
        RegisterClosingForms();
        this->Host().ReadRightHook = nullptr;
        this->Host().WriteRightHook = nullptr;
    }
    void TearDown() override
    {
        tFormsFixture::CloseForms();
        TYearEndSuite<T>::TearDown();
    }

    // A new closing document of the entity in its window, dated 31.12.2024, with the closing
    // operation.
    QPointer<TD1701DocForm> NewForm(TMonth& m)
    {
        auto* document = new TDocument(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0, true, false);
        const QWidgetList before = QApplication::topLevelWidgets();
        EXPECT_TRUE(OpenDocumentForm(document, domNew));
        QPointer<TD1701DocForm> form = tFormsFixture::LastOf<TD1701DocForm>(before);
        if (!form)
            return form;
        tDocumentFixture::SetValue(form->Document->JournalRecord, "_IDURL_", cds::Value(m.LegalEntity));
        tFormsFixture::Type(form, "ctDBEditDocNum", QStringLiteral("ЗГ-%1-%2").arg(m.LegalEntity).arg(++FNumber));
        tFormsFixture::Type(form, "ctDBEditDocDate", QStringLiteral("31.12.2024"));
        tDocumentFixture::SetValue(form->Document->JournalRecord, "_IDHOPER_", cds::Value(this->W().Operation));
        form->HOperChanged(false);
        form->ApplicationEvents1Idle();
        return form;
    }
    // The kind chosen as a user clicks it.
    static void Choose(TD1701DocForm* form, int kind)
    {
        QAbstractButton* button = form->findChild<QAbstractButton*>(QStringLiteral("ctDBRadioGroupVid%1").arg(kind));
        ASSERT_TRUE(button);
        button->click();
    }
    // "Заполнить" answered Yes; the monitor lines it left.
    QStringList Fill(TD1701DocForm* form)
    {
        TMessages messages(this->Host());
        TScriptedMessageBoxes boxes{IDYES, IDYES};
        EXPECT_TRUE(tFormsFixture::Press(form, "ctBitBtnCountAm"));
        EXPECT_GE(boxes.Asked().size(), 1u);
        if (!boxes.Asked().empty())
            EXPECT_EQ(boxes.Asked().front().Text.toStdString(), "Сформировать табличную часть документа?");
        boxes.DiscardPending();
        return messages.Lines;
    }
    int FNumber = 0;
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(YearEndClosingForm, Suites);

}  // namespace tYearEndClosingForm

using namespace tYearEndClosingForm;

TYPED_TEST(YearEndClosingForm, TheKindsFilledAndPostedLeaveTheClosedAccountsWithoutABalancePerHledger)
{
    TYearEnd& w = this->W();

    // The window in budget mode: the six kinds, no steps of a month close; the header account
    // panel only for the two kinds that close against it.
    QPointer<TD1701DocForm> form = this->NewForm(*w.Results);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->ctDBRadioGroupVid->isVisibleTo(form));
    EXPECT_EQ(form->ctDBRadioGroupVid->title().toStdString(), " Вид документа ");
    QStringList captions;
    for (QAbstractButton* b : form->VidButtons->buttons())
        captions << b->text();
    EXPECT_EQ(captions, TYearEndClosing::KindCaptions());
    EXPECT_FALSE(form->ctCheckListBoxActions->isVisibleTo(form));
    EXPECT_TRUE(form->ctBitBtnCountAm->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelAccount1->isVisibleTo(form));
    for (int kind = 0; kind <= 5; ++kind) {
        this->Choose(form, kind);
        EXPECT_EQ(form->ctPanelAccount1->isVisibleTo(form), kind >= 4) << kind;
        EXPECT_EQ(form->Document->HeaderValue(QStringLiteral("_VID_")).toString().trimmed(), QString::number(kind));
    }
    // "Закрытие всех счетов" without the header account: told so, nothing asked.
    {
        TScriptedMessageBoxes boxes{IDOK};
        ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnCountAm"));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked().front().Text.toStdString(), "Заполните счет списания в заголовочной части документа");
        EXPECT_EQ(boxes.Asked().front().Caption.toStdString(), "Обработка");
    }
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);

    // The results of the year, group 500 and the off-balance accounts, each filled and posted in a
    // window of its own.
    for (int kind : {TYearEndClosing::YearResults, TYearEndClosing::Stages, TYearEndClosing::OffBalance}) {
        if (kind != TYearEndClosing::YearResults)
            form = this->NewForm(*w.Results);
        ASSERT_TRUE(form);
        this->Choose(form, kind);
        const QStringList notes = this->Fill(form);
        EXPECT_EQ(TYearEnd::Sorted(w.Results->Rows(*form->Document)).join('\n').toStdString(),
                  TYearEnd::Expected(kind).join('\n').toStdString())
            << kind;
        EXPECT_EQ(notes.size(), TYearEnd::ExpectedNotes(kind).size()) << notes.join('\n').toStdString();
        ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
        if (form)
            delete form.data();
    }
    // Everything of the other institution against "999" (КОСГУ 226) chosen in the header.
    form = this->NewForm(*w.All);
    ASSERT_TRUE(form);
    this->Choose(form, TYearEndClosing::AllAccounts);
    tDocumentFixture::SetValue(form->Document->Header, "_IDACCBS_", cds::Value(w.Header));
    tDocumentFixture::SetValue(form->Document->Header, "_IDANL2BS_", cds::Value(w.HeaderKosgu));
    this->Fill(form);
    EXPECT_EQ(TYearEnd::Sorted(w.All->Rows(*form->Document)).join('\n').toStdString(),
              TYearEnd::Expected(TYearEndClosing::AllAccounts).join('\n').toStdString());
    ASSERT_TRUE(tFormsFixture::Press(form, "ctBitBtnPost"));
    if (form)
        delete form.data();

    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("entries.journal"));
    const QString exported = tDocumentFixture::ExportJournal(this->Host(), journal);
    ASSERT_TRUE(exported.isEmpty()) << exported.toStdString();
    auto balances = [&](int entity) {
        tJournalBalances::TQuery q;
        q.Tag = QStringLiteral("entity");
        q.Value = QString::number(entity);
        q.End = QDate(2025, 1, 1);
        QString failure;
        TBalances b = tJournalBalances::WithoutZeros(tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &failure));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return tJournalBalances::Text(b).toStdString();
    };
    // What stays at the end of the year, in kopecks: the targets of the closing (401.30.2 took
    // 1000 + 300 to the debit and 5000 - 250.50 + 80 to the credit; " 00" took 460 - 400 from group
    // 500 and 900 + 120 from " 17" and " 18"), the accounts whose balances the closing does not
    // touch, and the two balances it could not close.
    const TBalances results{{QStringLiteral("401.30.1"), -70000}, {QStringLiteral("401.30.2"), -352950}, {QStringLiteral("00"), 108000},
                            {QStringLiteral("502.10.2"), -6000},  {QStringLiteral("304.04.3"), -4000},  {QStringLiteral("304.04.9"), -1500},
                            {QStringLiteral("201.11.2"), -116500}, {QStringLiteral("105.36.2"), -25050}, {QStringLiteral("205.31.2"), 570000},
                            {QStringLiteral("СМТ"), 200000},       {QStringLiteral("РОФ"), -50000}};
    EXPECT_EQ(balances(w.Results->LegalEntity), tJournalBalances::Text(results).toStdString());
    // Everything but the fixed asset closed into "999".
    const TBalances all{{QStringLiteral("999"), -500000}, {QStringLiteral("101.34.2"), 500000}};
    EXPECT_EQ(balances(w.All->LegalEntity), tJournalBalances::Text(all).toStdString());
}
