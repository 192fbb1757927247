// Excel files: a sheet of merged areas each overlapping one before it, at sizes ten times apart,
// is read in step with its areas (the index of merged areas was once built again after each);
// the editor's book of a full sheet is read as fast as before.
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

// The editor's book (a full sheet of 65,536 rows x 10 columns of texts and numbers) read from
// its .xls file: the speed of the reader on an ordinary file.
void BM_XlsReadEditorBook(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    {
        TF1Book61 book;
        for (int r = 1; r <= 65536; ++r)
            for (int c = 1; c <= 10; ++c)
                book.SetEntryRC(r, c, c % 3 == 0 ? QString::number(r * 7 + c) : QStringLiteral("Статья %1 колонка %2").arg(r).arg(c));
        book.WriteEx(path, 11);
    }
    for (auto _ : state) {
        TF1Book61 book;
        int type = 0;
        book.ReadEx(path, type);
        benchmark::DoNotOptimize(book.LastRow());
    }
}
BENCHMARK(BM_XlsReadEditorBook)->Unit(benchmark::kMillisecond);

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
