// The sheet by account, the summary of entries, the sheet by budget account number, the account
// analysis, the analysis by dates, the analysis by analytics and the account card run unattended
// (the report's batch run, as a drill-down runs them) on both storages: each builds from the parameters
// stored by the user's last run, plus what the caller gives, the same sheet the window built, shows no
// parameter form and leaves the stored parameters as they were; the sheet by account without an
// account builds nothing and says nothing.

#include "tLedgerForms.h"

#include "reports/ledger/uR2002RepForm.h"
#include "reports/ledger/uR2003RepForm.h"
#include "reports/ledger/uR2004RepForm.h"
#include "reports/ledger/uR2014RepForm.h"
#include "reports/ledger/uR2015RepForm.h"
#include "reports/ledger/uR2017RepForm.h"
#include "reports/ledger/uR2021RepForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <functional>

using namespace tReports;

namespace {

template <typename B>
class BatchRuns : public TLedgerFormSuite<B>
{
protected:
    void TearDown() override
    {
        this->Shell.Budget = false;
        TLedgerFormSuite<B>::TearDown();
    }
};
TYPED_TEST_SUITE(BatchRuns, LedgerStorages);

// The lines of the sheets of the editor windows open, and the parameter forms left.
struct TWindows
{
    QList<QStringList> Sheets;
    int Forms = 0;
};

TWindows OpenWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TWindows windows;
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* editor = qobject_cast<TTableEditorForm*>(w))
            windows.Sheets << BookRows(editor->Book());
        windows.Forms += w->inherits("TCustomReportForm");
    }
    return windows;
}

}  // namespace

TYPED_TEST(BatchRuns, EachFormBuildsFromTheStoredParametersWithoutItsWindow)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    const QString budgetKbk = QStringLiteral("000 11302 99404 130");
    const struct
    {
        const char* Key;
        const char* Template;
        int Command;
        bool Budget;
        // The user's settings typed into the form before "Отчет".
        std::function<void(TCustomReportForm*)> Settings;
        // What the caller of the batch run gives besides the stored parameters.
        std::function<void(TDnDataSet&)> Given;
    } cases[] = {
        {"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ", "ОСВ_СЧЕТ", 204, false,
         [](TCustomReportForm* f) {
             auto* form = qobject_cast<TR2002RepForm*>(f);
             form->ctAnalitFrame->TypeAccountCode(QStringLiteral("60"));
             form->ApplicationEvents1Idle();
             form->ctDBCheckBoxIsSS->setChecked(true);
             form->ctDBCheckBoxIsGr[0]->setChecked(true);
         },
         // the caller names the account; its switches are the ones stored with it
         [](TDnDataSet& p) { p.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(AccountIdByCode(QStringLiteral("60")))); }},
        {"ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ", "СВОДНЫЕ_ПРОВОДКИ", 1203, false,
         [](TCustomReportForm* f) {
             auto* form = qobject_cast<TR2003RepForm*>(f);
             form->ctDBCheckBoxSubSh->setChecked(true);
             form->ctRadioByCredit->setChecked(true);
         },
         {}},
        {"ОТЧЕТ.ОСВ_ПО_ЕПС", "ОСВ_ЕПС", 904, true,
         [](TCustomReportForm* f) { qobject_cast<TR2021RepForm*>(f)->ctDBCheckBoxNoIfin->setChecked(true); }, {}},
        {"ОТЧЕТ.АНАЛИЗ_СЧЕТА", "АНАЛИЗ_СЧЕТА", 201, false,
         [](TCustomReportForm* f) {
             auto* form = qobject_cast<TR2004RepForm*>(f);
             form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral("60")));
             form->ApplicationEvents1Idle();
             form->ctDBCheckBoxIsSubSh->setChecked(true);
             form->ctDBCheckBoxIsKSubSh->setChecked(true);
         },
         {}},
        {"ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ", "АНАЛИЗ_ПО_ДАТАМ", 202, false,
         [](TCustomReportForm* f) {
             auto* form = qobject_cast<TR2014RepForm*>(f);
             form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral("60")));
             form->ApplicationEvents1Idle();
             form->ctDBCheckBoxIsSubSh->setChecked(true);
         },
         {}},
        {"ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ", "АНАЛИЗ_СЧЕТА_АН", 203, false,
         [](TCustomReportForm* f) {
             auto* form = qobject_cast<TR2015RepForm*>(f);
             form->ctAnalitFrame->TypeAccountCode(QStringLiteral("60"));
             form->ApplicationEvents1Idle();
             form->ctDBCheckBoxIsWithGr[0]->setChecked(true);
             form->ctDBCheckBoxISSS->setChecked(true);
         },
         // the caller names the account; its switches are the ones stored with it
         [](TDnDataSet& p) { p.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(AccountIdByCode(QStringLiteral("60")))); }},
        {"ОТЧЕТ.КАРТОЧКА_СЧЕТА", "КАРТОЧКА_СЧЕТА", 205, false,
         [](TCustomReportForm* f) {
             auto* form = qobject_cast<TR2017RepForm*>(f);
             form->ctAnalitFrame->TypeAccountCode(QStringLiteral("60.01"));
             form->ApplicationEvents1Idle();
             form->ctRadioButtonDaily->click();
         },
         // the caller names the account; its turnover kind is the one stored with it
         [](TDnDataSet& p) { p.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(AccountIdByCode(QStringLiteral("60.01")))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        this->Shell.Budget = c.Budget;
        const QString key = QString::fromUtf8(c.Key);
        this->Reset(key, QString::fromUtf8(c.Template));
        const int suppliers = this->Counterparty(QStringLiteral("100"), QStringLiteral("Поставщики"), 0, true);
        const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"), suppliers);
        const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
        const int kbk = this->AddElement(QStringLiteral("СПРАВОЧНИК.КБК"), budgetKbk, QStringLiteral("Платные услуги"));
        const int kosgu = this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("130"), QStringLiteral("Доходы"));
        TTotalsBook book;
        TBookEntry earned = Entry(QDate(2024, 2, 5), QStringLiteral("201.11"), QStringLiteral("401.10"), 500, kbk, kbk);
        earned.DtAnl[1] = earned.CtAnl[1] = kosgu;
        book.Entries = {Entry(QDate(2024, 1, 15), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
                        Entry(QDate(2024, 2, 5), QStringLiteral("60.01"), QStringLiteral("51"), 200, k1, 0),
                        Entry(QDate(2024, 2, 10), QStringLiteral("60.02"), QStringLiteral("51"), 120, k2, 0), earned};
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
        // The user's run through the window stores the parameters.
        RunReportByNumber(nullptr, c.Command, 0, false);
        TCustomReportForm* form = OpenReportForm();
        ASSERT_NE(form, nullptr);
        form->ctDBEditBDate->setText(QStringLiteral("01.02.2024"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2024"));
        c.Settings(form);
        form->ApplicationEvents1Idle();
        form->cmdGetReport->trigger();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const TWindows shown = OpenWindows();
        ASSERT_EQ(shown.Sheets.size(), 1);
        EXPECT_GT(shown.Sheets[0].size(), 3);
        CloseReportWindows();
        const int stored = this->Db->RowCount(key);
        // Unattended: the same sheet, no form left, nothing stored.
        EXPECT_TRUE(TDNReport::RunBatch(key, QStringLiteral("Отчет"), 0, c.Given));
        EXPECT_EQ(this->TakeMessages(), QStringList());
        const TWindows batch = OpenWindows();
        EXPECT_EQ(batch.Forms, 0);
        ASSERT_EQ(batch.Sheets.size(), 1);
        EXPECT_EQ(batch.Sheets[0], shown.Sheets[0]);
        EXPECT_EQ(this->Db->RowCount(key), stored);
        CloseReportWindows();
    }
}

TYPED_TEST(BatchRuns, TheSheetByAccountWithoutAnAccountBuildsNothing)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("ОСВ_СЧЕТ"));
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 2, 10), QStringLiteral("41"), QStringLiteral("60.01"), 300)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TDNReport::RunBatch(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("Отчет"), 0,
                        [](TDnDataSet& p) { p.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 1, 1))); });
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const TWindows windows = OpenWindows();
    EXPECT_EQ(windows.Forms, 0);
    EXPECT_TRUE(windows.Sheets.isEmpty());
}

// A link into the sheet by account gives an analytic value besides the account: the sheet shows that
// value only, with the switches stored for the account.
TYPED_TEST(BatchRuns, TheSheetByAccountKeepsTheValueTheCallerGives)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("ОСВ_СЧЕТ"));
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 2, 10), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
                    Entry(QDate(2024, 2, 11), QStringLiteral("41"), QStringLiteral("60.01"), 70, 0, k2)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    EXPECT_TRUE(TDNReport::RunBatch(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("Отчет"), 0,
                                    [k2](TDnDataSet& p) {
                                        p.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(AccountIdByCode(QStringLiteral("60.01"))));
                                        p.SetFieldValue(QStringLiteral("_IDANL1_"), cds::Value(k2));
                                        p.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 2, 1)));
                                        p.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 2, 29)));
                                    }));
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const TWindows windows = OpenWindows();
    ASSERT_EQ(windows.Sheets.size(), 1);
    const QString sheet = windows.Sheets[0].join(QLatin1Char('\n'));
    EXPECT_TRUE(sheet.contains(QStringLiteral("АО Техника"))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("ООО Бумага"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("Итого|0.00|0.00|0.00|70.00|0.00|70.00"))) << sheet.toStdString();
}
