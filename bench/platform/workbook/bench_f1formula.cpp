// Formulas of the books at sizes ten times apart: a formula of many text literals is compiled in
// step with its literals (each was once compared with every literal before it).
#include "bench/uBenchRatios.h"
#include "fuzz/hostile/HostileText.h"
#include "platform/workbook/uF1Book.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_FormulaOfLiterals(benchmark::State& state)
{
    const QString formula = hostile::FormulaOfLiterals(int(state.range(0)));
    for (auto _ : state) {
        TF1Book61 book;
        book.SetAutoRecalc(false);
        book.SetFormulaRC(1, 1, formula);
        benchmark::DoNotOptimize(book.FormulaRC(1, 1).size());
    }
}
BENCHMARK(BM_FormulaOfLiterals)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintCpuRatio("BM_FormulaOfLiterals/100000", "BM_FormulaOfLiterals/10000",
                           "its time at 10,000 literals (10 for linear)");
    benchmark::Shutdown();
    return 0;
}
