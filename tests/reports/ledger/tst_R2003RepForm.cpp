// The summary of entries' parameter form on both storages, opened by its menu command: every entry of
// the period is added to the row of its pair of accounts (top-level accounts, or every account of both
// chains by sub-accounts), netted against the reverse pair and turned round when the reverse is larger,
// so that every row shows a positive amount; the sheet is ordered by debit or credit accounts; currency
// rows and the chosen currency's name; the built book read back from .xls by xlrd; a period that ends
// before it begins is refused; a seeded book's pairs equal hledger's balance of each account by the
// correspondent tag of its postings.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/ledger/uR2003RepForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

#include <map>

using namespace tReports;

namespace {

template <typename B>
class R2003RepForm : public TLedgerFormSuite<B>
{
protected:
    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"), QStringLiteral("СВОДНЫЕ_ПРОВОДКИ")); }

    // The form opened by the menu command "Сводные проводки".
    TR2003RepForm* Open()
    {
        RunReportByNumber(nullptr, 1203, 0, false);
        return qobject_cast<TR2003RepForm*>(OpenReportForm());
    }

    // One run of "Отчет" over the period, by sub-accounts or not, ordered by credit accounts or not,
    // in a currency (0: none chosen).
    TR2003RepForm* Run(const QDate& begin, const QDate& end, bool bySubAccounts, bool byCredit = false, int currency = 0)
    {
        TR2003RepForm* form = Open();
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBCheckBoxSubSh->setChecked(bySubAccounts);
        (byCredit ? form->ctRadioByCredit : form->ctRadioByDebit)->setChecked(true);
        if (currency != 0)
            form->ctRefChoiceFrameCur->TakeFoundElement(currency);
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2003RepForm, LedgerStorages);

// The rows of the report table in its order: debit and credit code, currency, amount, amount in currency.
QStringList PairRows(TDnDataSet& t)
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        rows << QStringList{t.GetFieldValue(QStringLiteral("_CODEACCDT_")).toString().trimmed(),
                            t.GetFieldValue(QStringLiteral("_CODEACCCT_")).toString().trimmed(),
                            QString::number(t.GetFieldValue(QStringLiteral("_IDCUR_")).toInt()),
                            QString::number(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 'f', 2),
                            QString::number(t.GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble(), 'f', 2)}
                    .join(QLatin1Char('|'));
    return rows;
}

// The lines of the built sheet below its head, as shown.
QStringList SheetLines(TDNReportCustom& report)
{
    auto* editor = qobject_cast<TTableEditorForm*>(report.LastEditor.data());
    return editor ? BookRows(editor->Book()) : QStringList{QStringLiteral("no sheet window")};
}

}  // namespace

TYPED_TEST(R2003RepForm, PairsAreNettedAgainstTheirReverseAndOrderedAsAsked)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    const int k2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"));
    TTotalsBook book;
    // January and April lie outside the period. In it: payments to suppliers, one of them partly
    // returned; goods against an advance; 10 taken from the capital and 50 put back.
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("51"), QStringLiteral("80"), 1000),
                    Entry(QDate(2024, 1, 15), QStringLiteral("41"), QStringLiteral("60.01"), 300, 0, k1),
                    Entry(QDate(2024, 2, 5), QStringLiteral("60.01"), QStringLiteral("51"), 300, k1, 0),
                    Entry(QDate(2024, 2, 10), QStringLiteral("60.02"), QStringLiteral("51"), 120, k2, 0),
                    Entry(QDate(2024, 2, 20), QStringLiteral("80"), QStringLiteral("51"), 10),
                    Entry(QDate(2024, 3, 1), QStringLiteral("41"), QStringLiteral("60.02"), 50, 0, k2),
                    Entry(QDate(2024, 3, 5), QStringLiteral("51"), QStringLiteral("60.01"), 20, 0, k1),
                    Entry(QDate(2024, 3, 10), QStringLiteral("51"), QStringLiteral("80"), 50),
                    Entry(QDate(2024, 4, 2), QStringLiteral("51"), QStringLiteral("80"), 5)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const struct
    {
        bool BySubAccounts, ByCredit;
        QStringList Rows;
    } cases[] = {
        // 300 + 120 - 20 paid to suppliers; 80 against 51 turned round: 50 - 10
        {false, false, {"41|60|0|50.00|0.00", "51|80|0|40.00|0.00", "60|51|0|400.00|0.00"}},
        {false, true, {"60|51|0|400.00|0.00", "41|60|0|50.00|0.00", "51|80|0|40.00|0.00"}},
        {true,
         false,
         {"41|60|0|50.00|0.00", "41|60.02|0|50.00|0.00", "51|80|0|40.00|0.00", "60|51|0|400.00|0.00",
          "60.01|51|0|280.00|0.00", "60.02|51|0|120.00|0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("by sub-accounts %1, by credit %2").arg(c.BySubAccounts).arg(c.ByCredit).toStdString());
        TR2003RepForm* form = this->Run(QDate(2024, 2, 1), QDate(2024, 3, 31), c.BySubAccounts, c.ByCredit);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"));
        EXPECT_EQ(PairRows(*form->ReportTable), c.Rows);
        // The sheet: one line per pair in the table's order.
        const QStringList lines = SheetLines(*form->Report);
        for (const QString& row : c.Rows) {
            const QStringList cells = row.split(QLatin1Char('|'));
            EXPECT_TRUE(lines.contains(cells[0] + QLatin1Char('|') + cells[1] + QLatin1Char('|') + cells[3]))
                << row.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
        }
        ExpectXlsReadBack(*form->Report, this->Forms.path());
        CloseReportWindows();
    }
    // The settings are kept in the parameter record between runs.
    TR2003RepForm* again = this->Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ctDBCheckBoxSubSh->isChecked());
    EXPECT_TRUE(again->ctRadioByDebit->isChecked());
}

TYPED_TEST(R2003RepForm, CurrencyPairsAndTheChosenCurrency)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    this->Shell.General[QStringLiteral("_IDCUR_")] = QStringLiteral("1");
    // The dollar beside the accounting currency (id 1).
    const int dollar = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"),
                                        {{QStringLiteral("_ID_"), cds::Value(2)},
                                         {QStringLiteral("_CODE_"), cds::Value(QStringLiteral("840"))},
                                         {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Доллар США"))},
                                         {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                         {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))}});
    // 100 dollars bought for 9,000 roubles, 500 roubles moved on the same currency account, 20 dollars
    // sold back for 1,900.
    TTotalsBook book;
    TBookEntry bought = Entry(QDate(2024, 2, 10), QStringLiteral("52"), QStringLiteral("51"), 9000);
    bought.Currency = dollar;
    bought.AmountCur = MoneyOf(100.0);
    TBookEntry sold = Entry(QDate(2024, 2, 20), QStringLiteral("51"), QStringLiteral("52"), 1900);
    sold.Currency = dollar;
    sold.AmountCur = MoneyOf(20.0);
    book.Entries = {Entry(QDate(2024, 1, 10), QStringLiteral("51"), QStringLiteral("80"), 20000), bought,
                    Entry(QDate(2024, 2, 11), QStringLiteral("52"), QStringLiteral("51"), 500), sold};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString d = QString::number(dollar);
    // No currency chosen: the pair over all currencies with its dollars, and the pair of the dollars.
    TR2003RepForm* form = this->Run(QDate(2024, 2, 1), QDate(2024, 2, 29), false);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(PairRows(*form->ReportTable), (QStringList{"52|51|0|7600.00|80.00", "52|51|" + d + "|7100.00|80.00"}));
    EXPECT_TRUE(form->Report->ReportText2.isEmpty());
    CloseReportWindows();
    // The dollars chosen: only their entries, the currency's name on the sheet.
    form = this->Run(QDate(2024, 2, 1), QDate(2024, 2, 29), false, false, dollar);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(PairRows(*form->ReportTable), QStringList{"52|51|0|7100.00|80.00"});
    EXPECT_TRUE(form->Report->ReportText2.contains(QStringLiteral("Доллар США"))) << form->Report->ReportText2.toStdString();
    ExpectXlsReadBack(*form->Report, this->Forms.path());
    this->Shell.General.erase(QStringLiteral("_IDCUR_"));
}

TYPED_TEST(R2003RepForm, APeriodEndingBeforeItBeginsIsRefusedAndAnEmptyOneGivesNoRows)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    book.Entries = {Entry(QDate(2024, 2, 10), QStringLiteral("51"), QStringLiteral("80"), 1000)};
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    TR2003RepForm* form = this->Run(QDate(2024, 3, 31), QDate(2024, 2, 1), false);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    CloseReportWindows();
    form = this->Run(QDate(2024, 5, 1), QDate(2024, 5, 31), true);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    EXPECT_NE(form->Report->LastEditor.data(), nullptr);
}

TYPED_TEST(R2003RepForm, PairsOfASeededBookEqualHledgerByCorrespondentTag)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    // A seeded year of entries between the balance accounts, posted and exported as the totals tool
    // exports them.
    TTotalsBook book;
    QRandomGenerator random(20241217);
    const QStringList accounts = {QStringLiteral("41"), QStringLiteral("51"), QStringLiteral("60.01"), QStringLiteral("60.02"),
                                  QStringLiteral("76"), QStringLiteral("80")};
    for (int i = 0; i < 300; ++i) {
        const int d = random.bounded(accounts.size());
        const int c = (d + 1 + random.bounded(accounts.size() - 1)) % accounts.size();
        const qint64 cents = 1 + random.bounded(2000000);
        book.Entries.push_back(Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), accounts[d], accounts[c], double(cents) / 100));
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/book.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    ASSERT_EQ(exporter.Written, int(book.Entries.size()));
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    TR2003RepForm* form = this->Run(begin, end, false);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // A pair's amount: the postings of the debit account tagged with the credit account, in cents.
    std::map<QString, qint64> sheet;
    TDnDataSet& t = *form->ReportTable;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const qint64 cents = qRound64(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() * 100);
        EXPECT_GT(cents, 0);
        sheet[t.GetFieldValue(QStringLiteral("_CODEACCDT_")).toString().trimmed() + QLatin1Char('/')
              + t.GetFieldValue(QStringLiteral("_CODEACCCT_")).toString().trimmed()] = cents;
    }
    ASSERT_FALSE(sheet.empty());
    int pairs = 0;
    const QString engine = QStringLiteral("hledger");
    QString error;
    tJournalBalances::TQuery period;
    period.Begin = begin;
    period.End = end.addDays(1);
    for (const auto& [pair, amount] : tJournalBalances::TopLevelPairs(engine, file, period, &error)) {
        const QString debit = pair.section(QLatin1Char('_'), 0, 0), credit = pair.section(QLatin1Char('_'), 1, 1);
        if (debit == credit)
            continue;
        SCOPED_TRACE((debit + QLatin1Char('/') + credit).toStdString());
        // Each pair once, on the side of its positive amount.
        if (amount > 0) {
            ++pairs;
            EXPECT_EQ(sheet[debit + QLatin1Char('/') + credit], amount);
        } else {
            EXPECT_EQ(sheet.count(debit + QLatin1Char('/') + credit), 0u);
        }
    }
    // An entry between sub-accounts of one account pairs the account with itself: its debit postings.
    period.Side = 1;
    const auto debits = tJournalBalances::TopLevelPairs(engine, file, period, &error);
    for (const auto& [pair, cents] : sheet) {
        const QString debit = pair.section(QLatin1Char('/'), 0, 0);
        if (debit != pair.section(QLatin1Char('/'), 1, 1))
            continue;
        ++pairs;
        SCOPED_TRACE(pair.toStdString());
        const auto it = debits.find(debit + QLatin1Char('_') + debit);
        EXPECT_EQ(cents, it == debits.end() ? 0 : it->second);
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(pairs, int(sheet.size()));
}
