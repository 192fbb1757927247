// The values of a form read for its export: a 20-sheet workbook of 50,000 cells (5,000 tagged)
// walked by the export's collection, against a plain loop over the same cells in memory.

#include "bench/uBenchRatios.h"
#include "bench/uBenchMain.h"

#include "platform/workbook/uF1Book.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/bTagLoop.h"

#include <benchmark/benchmark.h>

namespace bVNOExport {

// The tag sits in the fixed column 5, so kCols must stay at least 5, or the tagged cells fall
// outside the copy kept in Cells.
constexpr int kSheets = 20, kRows = 250, kCols = 10;

struct TExportBook
{
    TF1Book61 Book;
    std::vector<std::pair<QString, QString>> Cells;

    TExportBook()
    {
        Book.InitializeControl();
        Book.SetSeparators(TF1Separators::Russian());
        Book.SetNumSheets(kSheets);
        for (int s = 1; s <= kSheets; ++s) {
            Book.SetSheet(s);
            for (int r = 1; r <= kRows; ++r) {
                for (int c = 1; c <= kCols; ++c)
                    Book.SetTextRC(r, c, QStringLiteral("т%1").arg(c));
                // One tagged number per row.
                Book.SetNumberRC(r, 5, r * 1.5);
                // The number format and the tag go to the current selection, so the cell is
                // selected first.
                Book.SetSelection(r, 5, r, 5);
                Book.SetNumberFormat(QStringLiteral("0.00"));
                // The tags [П1] to [П250] recur on every sheet, so a name alone does not tell the
                // cells apart.
                Book.SetValidation(QString(), QStringLiteral("[П%1]").arg(r));
            }
        }
        // Copied only after the whole book is filled, so column 5 gives its formatted number and
        // not the text written there first.
        for (int s = 1; s <= kSheets; ++s)
            for (int r = 1; r <= kRows; ++r)
                for (int c = 1; c <= kCols; ++c)
                    Cells.emplace_back(Book.CellFormat(s, r, c).ValidationText, Book.DisplayText(s, r, c));
    }
};

TExportBook& ExportBook()
{
    // Built on the first call. Both benchmarks call this ahead of their timed loop, so the filling
    // is not measured.
    static TExportBook book;
    return book;
}

void BM_VNO_CollectForExport(benchmark::State& state)
{
    TExportBook& b = ExportBook();
    TVNOTagReadOptions options;
    options.CutWholeCents = true;
    options.QualifyBySheet = true;
    int values = 0;
    for (auto _ : state) {
        values = int(ReadTaggedCellValues(b.Book, u',', options).size());
        // Keeps the compiler from dropping the count as unused.
        benchmark::DoNotOptimize(values);
    }
    state.counters["values"] = values;
}

void BM_PlainLoopOverExportCells(benchmark::State& state)
{
    TExportBook& b = ExportBook();
    int values = 0;
    for (auto _ : state)
        values = PlainLoopOverTaggedCells(b.Cells);
    state.counters["values"] = values;
}

BENCHMARK(BM_VNO_CollectForExport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoopOverExportCells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bVNOExport

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // Both names are plain strings and must match the registered functions letter for letter.
        r.PrintRatio("BM_VNO_CollectForExport", "BM_PlainLoopOverExportCells", "a plain loop over the same cells in memory");
    });
}
