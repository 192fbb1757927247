// The journal of operations on the cash account over a year of 10,000 cash documents against 100
// correspondent accounts (embedded Firebird): the form's whole "Отчет" run (the totals of the year with
// its entries, the column lists, the journal's table in memory with a debit and a credit column per
// correspondent and a line per day, the journal built from the program's template and shown), against
// hledger's daily balance of the cash account by correspondent tag of the same entries written as a
// journal, in one run.

#include "bench/reports/ledger/bReportBenchWorld.h"
#include "bench/uBenchMain.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uAccount.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2005RepForm.h"
#include "reports/fill/uReportsRegistration.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QRandomGenerator>
#include <QTextStream>

namespace {

constexpr int kDocuments = 10000;
constexpr int kCorrespondents = 100;

struct TCashWorld : TReportBenchWorld
{
    TCashWorld()
    {
        if (!Failure.isEmpty())
            return;
        Shell.Budget = true;
        Db.AddCatalogueBook(405, QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("Валюты"));
        AddTemplate(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"), QStringLiteral("ЖУРНАЛ_КАССА"), QStringLiteral("Журнал"));
        QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
                                       "201.34,Касса,,0,1,0,0,0,0,0,0,0,0,\n");
        QStringList others;
        for (int a = 0; a < kCorrespondents; ++a) {
            others << QStringLiteral("3%1.01").arg(a, 2, 10, QLatin1Char('0'));
            chart += QStringLiteral("%1,Счет %1,,0,3,0,0,0,0,0,0,0,0,\n").arg(others.last());
        }
        TTotalsBook book;
        if (!UseChart(chart, book))
            return;
        // The journal tags the cash account's postings alone with their correspondent.
        QString journal;
        QTextStream out(&journal);
        QRandomGenerator random(20240105);
        for (int i = 0; i < kDocuments; ++i) {
            TBookEntry e;
            e.Date = QDate(2024, 1, 1).addDays(random.bounded(366));
            const QString other = others[random.bounded(others.size())];
            const bool in = random.bounded(2) == 0;
            e.Debit = in ? QStringLiteral("201.34") : other;
            e.Credit = in ? other : QStringLiteral("201.34");
            const qint64 cents = 1 + random.bounded(5000000);
            e.Amount = MoneyOf(double(cents) / 100);
            const QString money = QString::number(double(cents) / 100, 'f', 2);
            out << e.Date.toString(Qt::ISODate) << " d" << i << "\n    201.34  " << (in ? "" : "-") << money << " RUB\n        ; corr: "
                << other << "\n    " << other << "  " << (in ? "-" : "") << money << " RUB\n\n";
            book.Entries.push_back(e);
        }
        out.flush();
        WriteJournalAndPost(journal, book);
    }
};

TCashWorld& World()
{
    static TCashWorld world;
    return world;
}

void BM_CashJournalForm(benchmark::State& state)
{
    RunFormBenchmark<TR2005RepForm>(state, World(), 901, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"), [](TR2005RepForm& form) {
        form.ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral("201.34")));
        form.ApplicationEvents1Idle();
    });
}
BENCHMARK(BM_CashJournalForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerDailyByCorrespondent(benchmark::State& state)
{
    TCashWorld& world = World();
    RunHledgerBenchmark(state, {QStringLiteral("-f"), world.Forms.filePath(QStringLiteral("book.journal")), QStringLiteral("balance"),
                               QStringLiteral("tag:corr"), QStringLiteral("--pivot"), QStringLiteral("corr"), QStringLiteral("--daily"),
                               QStringLiteral("-O"), QStringLiteral("csv")});
}
BENCHMARK(BM_HledgerDailyByCorrespondent)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_CashJournalForm", "BM_HledgerDailyByCorrespondent",
                            "hledger daily balance of the cash account by correspondent tag");
    });
}
