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
        const QStringList others = AddCorrespondents(chart, QStringLiteral("3"), QStringLiteral(".01"), kCorrespondents);
        PostAccountYear(chart, QStringLiteral("201.34"), others, kDocuments, 20240105, 5000000);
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
