// The grand totals of the turnover-balance sheet and the journal of other operations against hledger: a seeded book of entries is
// posted into the bookkeeping totals, the sheet's report table is written from those totals as its
// form does (one row per top-level account), and the sheet's opening balances, turnovers and closing
// balances equal hledger's sums over the same entries written as a journal, to the kopeck, for
// several periods and with "." and "," as the user's decimal separator.

#include "tLedgerSheets.h"

#include "accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/references/uRefValues.h"
#include "totals/uTotalsBook.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

#include <map>

using namespace tReports;

namespace {

template <typename B>
class LedgerAgainstHledger : public TLedgerSuite<B::value>
{
};
TYPED_TEST_SUITE(LedgerAgainstHledger, LedgerStorages);

qint64 Cents(double v)
{
    return qRound64(v * 100);
}

QString Money(qint64 cents)
{
    return QString::number(double(cents) / 100, 'f', 2);
}

QString AccountName(const QString& code)
{
    return QStringLiteral("A") + QString(code).replace(QLatin1Char('.'), QLatin1Char(':'));
}

// hledger's sums per top-level account of the postings dated begin <= d < end (no begin: all
// before end), of one side when asked.
std::map<QString, qint64> HledgerSums(const QString& journal, const QDate& begin, const QDate& end, const QString& side)
{
    QStringList args = {QStringLiteral("-f"), journal, QStringLiteral("register"), QStringLiteral("-O"), QStringLiteral("csv"),
                        QStringLiteral("-e"), end.toString(Qt::ISODate)};
    if (begin.isValid())
        args << QStringLiteral("-b") << begin.toString(Qt::ISODate);
    if (!side.isEmpty())
        args << QStringLiteral("tag:side=") + side;
    QProcess p;
    p.start(QStringLiteral("hledger"), args);
    p.waitForFinished(60000);
    std::map<QString, qint64> sums;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = SplitCsvLine(lines[i]);
        if (cells.size() < 6)
            continue;
        QString account = cells[4];
        account.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        const QString amount = QString(cells[5]).remove(QStringLiteral("RUB")).remove(QLatin1Char(',')).trimmed();
        sums[account.section(QLatin1Char(':'), 0, 0)] += Cents(amount.toDouble());
    }
    return sums;
}

}  // namespace

TYPED_TEST(LedgerAgainstHledger, TheTurnoverSheetsGrandTotalsEqualHledgers)
{
    using B = TypeParam;
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    // A seeded book: entries between the balance accounts (a sub-account of 20, 10111, 51) and
    // one-sided entries of the off-balance account 01, from November 2023 to December 2024.
    TTotalsBook book;
    ASSERT_TRUE(book.ReadChart(this->Db->Dir.path() + QStringLiteral("/chart.csv"))) << book.Error.toStdString();
    QRandomGenerator random(20240101);
    const QStringList balance = {QStringLiteral("20.01.01"), QStringLiteral("10111"), QStringLiteral("51")};
    QString journal;
    QTextStream out(&journal);
    for (int i = 0; i < 400; ++i) {
        TBookEntry e;
        e.Date = QDate(2023, 11, 1).addDays(random.bounded(426));
        const qint64 cents = 1 + random.bounded(5000000);
        e.Amount = MoneyOf(double(cents) / 100);
        out << e.Date.toString(Qt::ISODate) << " e" << i << '\n';
        if (random.bounded(10) == 0) {
            e.Debit = QStringLiteral("01");
            out << "    (" << AccountName(e.Debit) << ")  " << Money(cents) << " RUB ; side:dt\n";
        } else {
            const int d = random.bounded(3);
            e.Debit = balance[d];
            e.Credit = balance[(d + 1 + random.bounded(2)) % 3];
            out << "    " << AccountName(e.Debit) << "  " << Money(cents) << " RUB ; side:dt\n"
                << "    " << AccountName(e.Credit) << "  " << Money(-cents) << " RUB ; side:ct\n";
        }
        out << '\n';
        book.Entries.push_back(e);
    }
    out.flush();
    const QString journalFile = this->Forms.path() + QStringLiteral("/book.journal");
    {
        QFile f(journalFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal.toUtf8());
    }
    TDnStorage* storage = DnDataContext()->Storage();
    for (const char* table : {"ЖУРНАЛ.ПРОВОДКИ", "РЕГИСТР.БУХИТОГИ"}) {
        TDnDataSet set(nullptr, QString::fromUtf8(table), -1);
        storage->ExecSQL(QStringLiteral("DELETE FROM ") + set.TableName + QStringLiteral(" WHERE ID_ > 0 OR ID_ <= 0"));
    }
    if (storage->InTransaction())
        storage->Commit();
    TBookkeepingTotals totals;
    totals.Quiet = true;
    // The dBASE folder posts through working sets, Firebird through statements.
    const QString road = B() ? QStringLiteral("standalone") : QStringLiteral("statements");
    ASSERT_TRUE(book.StoreAndPost(totals, road)) << book.Error.toStdString();

    // The top-level account of every account of the chart.
    std::map<QString, QString> top;
    for (const TBookAccount& a : book.Accounts) {
        QString code = a.Code;
        for (;;) {
            const auto it = std::find_if(book.Accounts.begin(), book.Accounts.end(),
                                         [&](const TBookAccount& b) { return b.Code == code; });
            if (it == book.Accounts.end() || it->Parent.isEmpty())
                break;
            code = it->Parent;
        }
        top[a.Code] = code;
    }
    const std::map<QString, int> ids = {{QStringLiteral("20"), Acc20}, {QStringLiteral("10111"), Acc10111},
                                        {QStringLiteral("51"), Acc51}, {QStringLiteral("01"), Acc01}};
    const struct
    {
        QDate Begin, End;
        QChar Separator;
    } periods[] = {
        {QDate(2024, 2, 1), QDate(2024, 4, 30), u'.'},
        {QDate(2024, 2, 10), QDate(2024, 11, 20), u','},
        {QDate(2024, 7, 5), QDate(2024, 7, 25), u'.'},
    };
    for (const auto& period : periods) {
        SCOPED_TRACE((period.Begin.toString(Qt::ISODate) + QLatin1Char(' ') + period.Separator).toStdString());
        // The totals of the period per top-level account, as the sheet's form writes them.
        totals.ClearParams();
        totals.LegalEntityId = 0;
        totals.PeriodStart = period.Begin;
        totals.PeriodEnd = period.End;
        totals.TotalsType = QStringLiteral("С");
        totals.CalculateTotals(false, false);
        std::map<QString, std::array<qint64, 6>> sheet;
        cds::ClientDataSet* rows = totals.MainDataSet->ctClientDataSet1;
        TRegisterFields f;
        ASSERT_TRUE(rows->Active() && f.Bind(rows));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (f.Type->AsValue().toString().trimmed() != QStringLiteral("С"))
                continue;
            const TTotalsChartAccount* a = totals.Chart().Find(RefIdOf(f.IdAcc->AsValue()));
            ASSERT_NE(a, nullptr);
            const cds::Field* cols[6] = {f.RSaldoBDt, f.RSaldoBCt, f.ROborotDt, f.ROborotCt, f.RSaldoEDt, f.RSaldoECt};
            auto& s = sheet[top[a->Code]];
            for (int i = 0; i < 6; ++i)
                s[size_t(i)] += Cents(cols[i]->AsValue().toDouble());
        }
        this->Db->Clear();
        TDnF1BookEnvironment e = TDnF1BookEnvironment::Current();
        e.DecimalSeparator = [sep = period.Separator] { return sep; };
        TDnF1BookEnvironmentScope separator(e);
        auto report = this->Report(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(period.Begin));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(period.End));
        report->DataSet2->Post();
        for (const auto& [code, s] : sheet) {
            const char* keys[6] = {"_BSALDODT_", "_BSALDOCT_", "_OBOROTDT_", "_OBOROTCT_", "_ESALDODT_", "_ESALDOCT_"};
            TFields row = {{QStringLiteral("_CODEACC_"), cds::Value(code)},
                           {QStringLiteral("_IDACC_"), cds::Value(ids.at(code))},
                           {QStringLiteral("_LVL_"), cds::Value(1)},
                           {QStringLiteral("_IDCUR_"), cds::Value(0)},
                           {QStringLiteral("_ISCUR_"), cds::Value(QStringLiteral("0"))}};
            for (int i = 0; i < 6; ++i)
                row.push_back({QString::fromLatin1(keys[i]), cds::Value(double(s[size_t(i)]) / 100)});
            AddRows(*report, {row});
        }
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);

        // hledger on the same entries: the balance accounts' net before the period and at its
        // end, and the period's postings by side.
        const QDate stop = period.End.addDays(1);
        const auto opening = HledgerSums(journalFile, QDate(), period.Begin, QString());
        const auto closing = HledgerSums(journalFile, QDate(), stop, QString());
        const auto debit = HledgerSums(journalFile, period.Begin, stop, QStringLiteral("dt"));
        const auto credit = HledgerSums(journalFile, period.Begin, stop, QStringLiteral("ct"));
        ASSERT_FALSE(closing.empty()) << "hledger gave nothing";
        // Every balance account is active: its balance stands on the debit side.
        std::array<qint64, 6> want{};
        for (const char* name : {"A20", "A10111", "A51"}) {
            const QString n = QString::fromLatin1(name);
            want[0] += opening.count(n) ? opening.at(n) : 0;
            want[2] += debit.count(n) ? debit.at(n) : 0;
            want[3] -= credit.count(n) ? credit.at(n) : 0;
            want[4] += closing.count(n) ? closing.at(n) : 0;
        }
        EXPECT_NE(want[2], 0);   // the period has entries
        const char* names[6] = {"СальдоНачалоДебет", "СальдоНачалоКредит", "ОборотДебет", "ОборотКредит", "СальдоКонецДебет",
                                "СальдоКонецКредит"};
        QStringList total = {QStringLiteral("Итого")};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(Cents(report->Book->GetValue(QString::fromUtf8(names[i])).toDouble()), want[size_t(i)]) << names[i];
            total << Money(want[size_t(i)]);
        }
        // The total row as the user sees it, also through the .xls.
        const QStringList shown = BookRows(*report->Book);
        ASSERT_FALSE(shown.isEmpty());
        QString expected = total.join(QLatin1Char('|'));
        EXPECT_EQ(shown.last(), QString(expected).replace(QLatin1Char('.'), period.Separator));
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path()).last(), expected);

        // The journal of other operations over the period's balance entries: its grand total is
        // hledger's debit turnover of the balance accounts.
        auto journalReport = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"), QStringLiteral("ЖУРНАЛ_ПРОЧИЕ"));
        for (const TBookEntry& e : book.Entries) {
            if (e.Date < period.Begin || e.Date > period.End || e.Credit.isEmpty())
                continue;
            AddRows(*journalReport, {{{QStringLiteral("_DOCDATE_"), cds::Value(e.Date)},
                                      {QStringLiteral("_CODEACCDT_"), cds::Value(e.Debit)},
                                      {QStringLiteral("_CODEACCCT_"), cds::Value(e.Credit)},
                                      {QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(e.Amount))},
                                      {QStringLiteral("_FORJE_"), cds::Value(QStringLiteral("1"))}}});
        }
        ASSERT_TRUE(journalReport->BuildReport(false));
        const QStringList journalRows = BookRows(*journalReport->Book, 9);
        const QString journalTotal = QStringLiteral("Итого по журналу||||||||") + Money(want[2]);
        EXPECT_TRUE(journalRows.contains(QString(journalTotal).replace(QLatin1Char('.'), period.Separator)))
            << journalTotal.toStdString();
        EXPECT_TRUE(XlrdRows(*journalReport->Book, this->Forms.path(), 9).contains(journalTotal));
    }
}
