// Excel files at sizes ten times apart: a sheet of merged areas each overlapping one before it
// is read in step with its areas (the index of merged areas was once built again after each).
#include "bench/uBenchRatios.h"
#include "fuzz/hostile/HostileXls.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_XlsOverlappingMerges(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merges.xls"));
    uXlsFile::WriteXlsFile(hostile::OverlappingMerges(int(state.range(0))), path, true);
    for (auto _ : state) {
        TF1Book61 book;
        int type = 0;
        book.ReadEx(path, type);
        benchmark::DoNotOptimize(book.SheetData(1).Merges.size());
    }
}
BENCHMARK(BM_XlsOverlappingMerges)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uXlsBinding::RegisterFileFormats();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintCpuRatio("BM_XlsOverlappingMerges/30000", "BM_XlsOverlappingMerges/3000",
                           "its time at 3,000 pairs (10 for linear)");
    benchmark::Shutdown();
    return 0;
}
