// The card of funds and settlements' parameter form on both storages, opened by its menu command in
// budget mode: a small book worked out by hand gives the opening balance, one line per entry side
// (an entry between sub-accounts on both sides), the turnover and the closing balance; a currency
// entry puts its national amount on the national line and its currency amount on the currency's,
// the balances likewise; a currency chosen keeps that currency's entries alone; the analytic filter
// keeps the sides of its value; a wrong period and a break give no book; the built card read back from
// .xls by xlrd; over a seeded year the running balance of each currency line equals hledger's register
// of that commodity at the end of every day.

#include "tLedgerForms.h"

#include "tCardValueSums.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2016RepForm.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

template <typename B>
class R2016RepForm : public TBudgetLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("УЧЕТ_СРЕДСТВ")); }

    // The form opened by the menu command "Карточка учета средств и расчетов".
    TR2016RepForm* Open()
    {
        RunReportByNumber(nullptr, 804, 0, false);
        return qobject_cast<TR2016RepForm*>(OpenReportForm());
    }

    void Choose(TR2016RepForm* form, const QString& account, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctAnalitFrame->TypeAccountCode(account);
        form->ApplicationEvents1Idle();
    }
};
TYPED_TEST_SUITE(R2016RepForm, LedgerStorages);

// The lines in the card's order: kind, currency line (0 national, "$" the dollar's), date, side, the
// side's code and first analytic text, the correspondent's code, debit and credit.
QStringList Lines(TDnDataSet& t, int dollar)
{
    t.ctClientDataSet1->SetIndexFieldNames(QStringLiteral("TYPE_;DOCDATE_;ISKR_;DOCNUM_;CONNECT_;IDCUR_"));
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int currency = t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt();
        const QString type = t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed();
        const bool entry = type == QStringLiteral("1");
        QStringList cells = {type, currency == 0 ? QStringLiteral("0") : currency == dollar ? QStringLiteral("$") : QString::number(currency),
                             entry ? t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM")) : QString(),
                             entry ? t.GetFieldValue(QStringLiteral("_ISKR_")).toString().trimmed() : QString()};
        for (const char* key : {"_CODEACC_", "_CODEANL1_", "_CODEACCK_"})
            cells << t.GetFieldValue(QString::fromLatin1(key)).toString().trimmed();
        for (const char* key : {"_SUMDT_", "_SUMCT_"})
            cells << QString::number(t.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', 2);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

TYPED_TEST(R2016RepForm, SidesBalancesAndTheAnalyticFilterWorkedOutByHand)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    const int k3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
    TTotalsBook book;
    book.Entries = SuppliersEntries(k1, k2, k3);
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2016RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // The advance moved between the sub-accounts on 10.02 is a line on each side.
    EXPECT_EQ(Lines(*form->ReportTable, 0),
              (QStringList{"0|0||||||0.00|300.00",
                           "1|0|05.02|0|60.01|001 ООО Бумага|51|300.00|0.00", "1|0|10.02|0|60.02|002 АО Техника|51|120.00|0.00",
                           "1|0|10.02|0|60.01|003 ИП Сидоров|60.02|20.00|0.00", "1|0|10.02|1|60.02|002 АО Техника|60.01|0.00|20.00",
                           "1|0|01.03|1|60.02|002 АО Техника|41|0.00|50.00", "1|0|03.03|1|60.01|003 ИП Сидоров|41|0.00|70.00",
                           "2|0||||||440.00|140.00", "3|0||||||50.00|50.00"}));
    ASSERT_NO_FATAL_FAILURE(ExpectXlsReadBack(*form->Report, this->Forms.path(), 8));
    // The value of the first level as a filter: the sides of that counterparty alone.
    form->ctAnalitFrame->SetAnalitValue(1, k2);
    form->ApplicationEvents1Idle();
    form->ctDBCheckBoxIsFiltr[0]->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(Lines(*form->ReportTable, 0),
              (QStringList{"0|0||||||0.00|0.00", "1|0|10.02|0|60.02|002 АО Техника|51|120.00|0.00", "1|0|10.02|1|60.02|002 АО Техника|60.01|0.00|20.00",
                           "1|0|01.03|1|60.02|002 АО Техника|41|0.00|50.00", "2|0||||||120.00|70.00", "3|0||||||50.00|0.00"}));
    CloseReportWindows();
    form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    form = this->ExpectNoBookForAWrongPeriodOrABreakAndThePeriodKept(form, [this] { return this->Open(); });
    CloseReportWindows();
}

// A currency entry: its national amount on the national line, its currency amount on the currency's;
// the balances alike. A currency chosen keeps its own entries and balances alone.
TYPED_TEST(R2016RepForm, CurrencyLinesKeepNationalAndCurrencyAmountsApart)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int dollar = this->RoubleAndDollar();
    this->Shell.General[QStringLiteral("_ISCUR_")] = QStringLiteral("1");
    TTotalsBook book;
    book.Entries = CashEntries(dollar);
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2016RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelCur->isHidden());
    this->Choose(form, QStringLiteral("201.34"), QDate(2024, 4, 1), QDate(2024, 6, 30));
    EXPECT_TRUE(form->RefChoiceFrame1->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(Lines(*form->ReportTable, dollar),
              (QStringList{"0|0||||||4400.00|0.00", "0|$||||||50.00|0.00",
                           "1|0|05.04|0|201.34||201.11|9000.00|0.00", "1|$|05.04|0||||100.00|0.00",
                           "1|0|05.04|0|201.34||401.10|500.00|0.00",
                           "1|0|08.04|1|201.34||76|0.00|4600.00", "1|$|08.04|1||||0.00|50.00",
                           "2|0||||||9500.00|4600.00", "2|$||||||100.00|50.00",
                           "3|0||||||9300.00|0.00", "3|$||||||100.00|0.00"}));
    ASSERT_NO_FATAL_FAILURE(ExpectXlsReadBack(*form->Report, this->Forms.path(), 8));
    form->RefChoiceFrame1->TakeFoundElement(dollar);
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(Lines(*form->ReportTable, dollar),
              (QStringList{"0|0||||||4400.00|0.00", "0|$||||||50.00|0.00",
                           "1|0|05.04|0|201.34||201.11|9000.00|0.00", "1|$|05.04|0||||100.00|0.00",
                           "1|0|08.04|1|201.34||76|0.00|4600.00", "1|$|08.04|1||||0.00|50.00",
                           "2|0||||||9000.00|4600.00", "2|$||||||100.00|50.00",
                           "3|0||||||8800.00|0.00", "3|$||||||100.00|0.00"}));
    CloseReportWindows();
}

// A seeded year of the cash account in roubles and dollars, posted and exported as the totals tool
// exports them: the running balance of the national line and of the dollar's line at the end of each
// day equals hledger's register of that commodity.
TYPED_TEST(R2016RepForm, RunningBalancesOfASeededYearEqualHledgerPerCommodity)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const int dollar = this->RoubleAndDollar();
    TTotalsBook book;
    QRandomGenerator random(20240607);
    const QStringList others = {QStringLiteral("201.11"), QStringLiteral("401.10"), QStringLiteral("76"), QStringLiteral("80")};
    for (int i = 0; i < 300; ++i) {
        const QString other = others[random.bounded(others.size())];
        const qint64 cents = 1 + random.bounded(1000000);
        const QDate date = QDate(2024, 1, 1).addDays(random.bounded(366));
        TBookEntry e = random.bounded(2) == 0 ? Entry(date, QStringLiteral("201.34"), other, double(cents) / 100)
                                              : Entry(date, other, QStringLiteral("201.34"), double(cents) / 100);
        if (random.bounded(3) == 0) {
            e.Currency = dollar;
            e.AmountCur = MoneyOf(double(cents / 90) / 100);
        }
        book.Entries.push_back(e);
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/funds.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    // The dollar's commodity as the journal names it.
    const QString commodity = tJournalBalances::CurrencyCommodity(file, QStringLiteral("201.34"));
    ASSERT_FALSE(commodity.isEmpty());
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    TR2016RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("201.34"), begin, end);
    form->cmdGetReport->trigger();
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // The running balance of each line as the card keeps it, at the end of each day.
    TFundsCardBalances card = FundsCardBalances(*form->ReportTable);
    EXPECT_EQ(card.Closing, card.Running);
    QString error;
    const QString cash = QStringLiteral("^201\\.34$");
    EXPECT_EQ(card.Days[0], tJournalBalances::RegisterByDay(file, cash, QStringLiteral("RUB"), begin, end, &error));
    EXPECT_EQ(card.Days[dollar], tJournalBalances::RegisterByDay(file, cash, commodity, begin, end, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(card.Days[0].size(), 50u);
    EXPECT_GT(card.Days[dollar].size(), 20u);
    EXPECT_EQ(card.Days.size(), 2u);
    CloseReportWindows();
}
