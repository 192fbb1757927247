// Workbook engine: filling 100,000 rows x 10 columns by block copies of a 3-row section
// with formulas and formats, recalculation, saving and loading; memory per cell. A sheet
// holds at most 65,536 rows, so the rows go onto two sheets of 50,000.
// When LibreOffice ("soffice") is installed, the same cells are also filled through its
// headless converter from an equivalent CSV file, for comparison.

#include "bench/BenchLibreOffice.h"
#include "platform/workbook/uF1Book.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;
constexpr int kRowsPerSheet = 50000;

void MakeSection(TF1Book61& tpl)
{
    // Row 1: texts and numbers; row 2: formulas on row 1; row 3: totals with an absolute part.
    for (int c = 1; c <= kCols; ++c) {
        tpl.SetTextRC(1, c, QStringLiteral("Статья %1").arg(c));
        tpl.SetNumberRC(2, c, c * 1.25);
        tpl.SetFormulaRC(3, c, c == 1 ? QStringLiteral("B2*2+$A$2") : QStringLiteral("ROUND(%1*1.2,2)").arg(QChar(u'A' + c - 1) + QStringLiteral("2")));
    }
    tpl.SetSelection(2, 1, 3, kCols);
    tpl.SetNumberFormat(QStringLiteral("#,##0.00;-[Red]#,##0.00"));
    TF1CellFormat f;
    f.SetBorderAll(F1::BorderThin);
    f.SetFontBold(true);
    tpl.SetCellFormat(f);
    tpl.SetRowHeight(1, 3, 300);
    // A merged caption in every copy: the output gets one merged area per section.
    tpl.SetSelection(1, 1, 1, 2);
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    tpl.SetCellFormat(merge);
}

void Fill(TF1Book61& out, const TF1Book61& tpl)
{
    out.SetNumSheets(2);
    int done = 0;
    for (int sheet = 1; sheet <= 2; ++sheet) {
        out.SetSheet(sheet);
        for (int row = 1; row + 2 <= kRowsPerSheet + 1 && done < kRows; row += 3, done += 3)
            out.CopyRange(row, 1, row + 2, F1::MaxCol, tpl.SS(), 1, 1, 3, F1::MaxCol);
    }
}

size_t HeapInUse()
{
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void BM_FillByBlockCopies(benchmark::State& state)
{
    TF1Book61 tpl;
    MakeSection(tpl);
    for (auto _ : state) {
        TF1Book61 out;
        out.SetAutoRecalc(false);
        Fill(out, tpl);
        benchmark::DoNotOptimize(out.LastRow());
    }
    state.counters["cells"] = double(kRows) * kCols;
}
BENCHMARK(BM_FillByBlockCopies)->Unit(benchmark::kMillisecond);

// Selecting every cell of the filled book (the fill of a row selects each cell to find its
// merged block): must not grow with the number of merged areas.
void BM_SelectEveryCell(benchmark::State& state)
{
    TF1Book61 tpl;
    MakeSection(tpl);
    TF1Book61 out;
    out.SetAutoRecalc(false);
    Fill(out, tpl);
    out.SetSheet(1);
    for (auto _ : state) {
        int wide = 0;
        for (int r = 1; r <= kRowsPerSheet; ++r)
            for (int c = 1; c <= kCols; ++c) {
                out.SetActiveCell(r, c);
                wide += out.SelEndCol() > out.SelStartCol();
            }
        benchmark::DoNotOptimize(wide);
    }
    state.counters["merges"] = double(out.SheetData(1).Merges.size());
}
BENCHMARK(BM_SelectEveryCell)->Unit(benchmark::kMillisecond);

// The way a report is filled: one section copied below the last, then every cell of the
// new row read, selected (to find its merged block), entered as typed, measured when it
// wraps, and the row made bold. Run for two sizes: the time per row must stay flat.
void BM_OutputSectionsLikeReports(benchmark::State& state)
{
    const int sections = int(state.range(0));
    TF1Book61 tpl;
    for (int c = 1; c <= kCols; ++c)
        tpl.SetTextRC(1, c, c == 1 ? QStringLiteral("&Наименование&") : QStringLiteral("<_SUM%1_>").arg(c));
    tpl.SetSelection(1, 1, 1, 2);
    TF1CellFormat f;
    f.SetMergeCells(true);
    f.SetWordWrap(true);
    tpl.SetCellFormat(f);
    tpl.SetSelection(1, 3, 1, kCols);
    tpl.SetNumberFormat(QStringLiteral("#,##0.00"));
    for (auto _ : state) {
        TF1Book61 out;
        out.SetSeparators(TF1Separators::Russian());
        int current = 0;
        for (int i = 0; i < sections; ++i) {
            out.CopyRange(current + 1, 1, current + 1, F1::MaxCol, tpl.SS(), 1, 1, 1, F1::MaxCol);
            ++current;
            for (int c = 1; c <= kCols; ++c) {
                const QString formula = out.FormulaRC(current, c);
                const QString entry = out.EntryRC(current, c);
                if (entry.isEmpty() && formula.isEmpty())
                    continue;
                out.SetActiveCell(current, c);
                const bool wrap = out.WordWrap();
                const QString text = c == 1 ? QStringLiteral("Статья расходов номер %1 с длинным названием").arg(i)
                                            : QStringLiteral("%1,50").arg(i * c);
                out.SetEntryRC(current, c, text);
                if (wrap && out.SelStartRow() == out.SelEndRow())
                    benchmark::DoNotOptimize(out.MeasureRowHeight(current));
                benchmark::DoNotOptimize(out.NumberFormat().contains(u'0') && out.HAlign() != F1::HAlignCenterAcross);
            }
            out.SetSelection(current, 1, current, kCols);
            out.SetFontBold(i % 10 == 0);
        }
        benchmark::DoNotOptimize(out.LastRow());
    }
    state.counters["us_per_row"] = benchmark::Counter(double(sections), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutputSectionsLikeReports)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_MemoryPerCell(benchmark::State& state)
{
    TF1Book61 tpl;
    MakeSection(tpl);
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = HeapInUse();
        auto out = std::make_unique<TF1Book61>();
        out->SetAutoRecalc(false);
        Fill(*out, tpl);
        const size_t after = HeapInUse();
        state.counters["bytes_per_cell"] = double(after - before) / (double(kRows) * kCols);
    }
}
BENCHMARK(BM_MemoryPerCell)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Recalc(benchmark::State& state)
{
    TF1Book61 tpl;
    MakeSection(tpl);
    TF1Book61 out;
    out.SetAutoRecalc(false);
    Fill(out, tpl);
    for (auto _ : state)
        out.Recalc();
    state.counters["formulas"] = double(kRows) / 3 * kCols;
}
BENCHMARK(BM_Recalc)->Unit(benchmark::kMillisecond);

void BM_SaveVts(benchmark::State& state)
{
    TF1Book61 tpl;
    MakeSection(tpl);
    TF1Book61 out;
    Fill(out, tpl);
    out.Recalc();
    QByteArray data;
    for (auto _ : state) {
        data = out.SaveToVts();
        benchmark::DoNotOptimize(data.size());
    }
    state.counters["bytes"] = double(data.size());
}
BENCHMARK(BM_SaveVts)->Unit(benchmark::kMillisecond);

void BM_LoadVts(benchmark::State& state)
{
    TF1Book61 tpl;
    MakeSection(tpl);
    TF1Book61 out;
    Fill(out, tpl);
    const QByteArray data = out.SaveToVts();
    for (auto _ : state) {
        TF1Book61 in;
        in.LoadFromVts(data);
        benchmark::DoNotOptimize(in.NumSheets());
    }
}
BENCHMARK(BM_LoadVts)->Unit(benchmark::kMillisecond);

// The same 1,000,000 cells through LibreOffice: CSV in, its own format out.
void BM_LibreOfficeCsvFill(benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("fill.csv"));
    const bool written = BenchLibreOffice::WriteCsv(csv, kRows, [](int r, QByteArray& chunk) {
        for (int c = 1; c <= kCols; ++c) {
            const int kind = r % 3;
            if (kind == 0)
                chunk += QStringLiteral("Статья %1").arg(c).toUtf8();
            else if (kind == 1)
                chunk += QByteArray::number(c * 1.25);
            else
                chunk += "=ROUND(" + QByteArray(1, char('A' + c - 1)) + QByteArray::number(r) + "*1.2;2)";
            chunk += c < kCols ? "," : "\n";
        }
    });
    if (!written) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, csv, dir.path())) {
            state.SkipWithError("soffice failed");
            return;
        }
}
BENCHMARK(BM_LibreOfficeCsvFill)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
