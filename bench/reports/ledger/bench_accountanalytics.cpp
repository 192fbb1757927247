// The analysis by analytics of a settlements account kept by three analytic levels (counterparty,
// classification code, КОСГУ) over a year of 100,000 posted entries, every one of them touching it
// (embedded Firebird): the form's whole "Отчет" run for the year (the totals of the period with
// their entries, the rows at every depth of the three levels with the turnovers against each
// correspondent, the analysis built from the program's template and shown), against hledger's
// balance --tree of the same account over the journal the totals tool exports with the analytics as
// sub-account levels, in one run.

#include "bench/reports/ledger/bAnalyticsBenchWorld.h"
#include "bench/uBenchMain.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2015RepForm.h"
#include "reports/fill/tReportFixture.h"
#include "reports/fill/uReportsRegistration.h"
#include "programs/pDnTotals/uTotalsBook.h"

#include <benchmark/benchmark.h>

namespace {

using bAnalyticsBenchWorld::TAnalyticsWorld;

TAnalyticsWorld& World()
{
    static TAnalyticsWorld world(QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"), QStringLiteral("АНАЛИЗ_СЧЕТА_АН"), QStringLiteral("Анализ по аналитике"));
    return world;
}

void BM_AnalysisByAnalyticsForm(benchmark::State& state)
{
    RunFormBenchmark<TR2015RepForm>(state, World(), 203, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"),
                                    TypedAccount<TR2015RepForm>(QStringLiteral("76")));
}
BENCHMARK(BM_AnalysisByAnalyticsForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerBalanceTree(benchmark::State& state)
{
    TAnalyticsWorld& world = World();
    RunHledgerBenchmark(state, {QStringLiteral("-f"), world.Forms.filePath(QStringLiteral("analytics.journal")), QStringLiteral("balance"), QStringLiteral("--tree"),
                               QStringLiteral("^76(:|$)"), QStringLiteral("-b"), QStringLiteral("2024-01-01"), QStringLiteral("-e"), QStringLiteral("2025-01-01")});
}
BENCHMARK(BM_HledgerBalanceTree)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_AnalysisByAnalyticsForm", "BM_HledgerBalanceTree",
                            "hledger balance --tree of the same account with its analytics as levels");
    });
}
