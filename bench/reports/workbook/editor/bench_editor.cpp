// The spreadsheet editor over a full sheet of 65,536 rows (the most a sheet of the engine, and of
// an .xls file, holds) x 10 columns: the window opening the .vts file (reading and the first
// paint) beside LibreOffice's headless converter turning the same book's .xls into CSV; finding
// an absent text in every cell beside grep over the book's CSV export, the raw limit of a scan.
#include "bench/BenchLibreOffice.h"

#include "core/util/uMessageBox.h"
#include "platform/xls/uXlsBinding.h"
#include "platform/workbook/uF1Book.h"
#include "reports/workbook/uBookSearch.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QApplication>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Sheet rows count from 1, so the last row is 65,536, the value that BM_EditorOpenBook expects
// from LastRow(). With kCols it gives 655,360 cells, the divisor of both per-cell counters.
constexpr int kRows = 65536;
constexpr int kCols = 10;

// Columns 3, 6 and 9 hold the number r * 7 + c (row 2, column 3 gives 17), the other seven a
// Cyrillic text. The book and the CSV both take their cells from here, which keeps the compared
// contents equal.
QString CellText(int r, int c)
{
    return c % 3 == 0 ? QString::number(r * 7 + c) : QStringLiteral("Статья %1 колонка %2").arg(r).arg(c);
}

struct TWorld {
    QTemporaryDir Dir;
    QString Vts, Xls, Csv;
    TWorld()
    {
        TF1Book61 book;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c)
                book.SetEntryRC(r, c, CellText(r, c));
        Vts = Dir.filePath(QStringLiteral("book.vts"));
        book.WriteEx(Vts, 12);
        Xls = Dir.filePath(QStringLiteral("book.xls"));
        book.WriteEx(Xls, 11);
        Csv = Dir.filePath(QStringLiteral("book.csv"));
        // The callback counts rows from 0 while the book counts from 1, hence r + 1 below. Fields
        // are quoted without any escaping, which holds as long as CellText yields no quote
        // character.
        BenchLibreOffice::WriteCsv(Csv, kRows, [](int r, QByteArray& chunk) {
            for (int c = 1; c <= kCols; ++c) {
                chunk += '"' + CellText(r + 1, c).toUtf8() + '"';
                chunk += c < kCols ? "," : "\n";
            }
        });
    }
};

// The files are built on the first call, which the benchmarks make before their timed loop, so the
// setup stays out of the measured time.
TWorld& World()
{
    static TWorld w;
    return w;
}

void BM_EditorOpenBook(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) {
        TMDIFormParams params;
        params.Caption = QStringLiteral("Книга");
        params.WindowName = QStringLiteral("B1");
        params.FileName = w.Vts;
        TTableEditorForm window(params);
        // The window lives on the stack; deletion on close would free an object that the scope
        // destroys anyway.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1000, 700);
        // Grabbing renders the window into a pixmap without showing it, which brings layout and
        // the first paint into the measured time.
        const QPixmap shot = window.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        if (window.Book().LastRow() != kRows)
            state.SkipWithError("the book was not read");
    }
}
BENCHMARK(BM_EditorOpenBook)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LibreOfficeXlsToCsv(benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    TWorld& w = World();
    // A separate directory keeps the converter's output apart from the book.csv in w.Dir that
    // BM_GrepCsv scans.
    QTemporaryDir out;
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, w.Xls, out.path(), QStringLiteral("csv"))) {
            state.SkipWithError("soffice failed");
            return;
        }
}
BENCHMARK(BM_LibreOfficeXlsToCsv)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FindAbsentText(benchmark::State& state)
{
    TWorld& w = World();
    TF1Book61 book;
    book.Read(w.Vts);
    TMessagesSuppressor quiet;
    for (auto _ : state) {
        // The start cell is reset and the search object is new in each pass, so the passes all
        // scan from the same place.
        book.SetActiveCell(1, 1);
        TBookSearch search;
        const bool found = search.FindNext(book, [](TFindStructure& r) {
            r.FindText = QStringLiteral("Нет такого текста");
            r.Action = 0;
        });
        benchmark::DoNotOptimize(found);
    }
    // The rate is cells times iterations over time, and kInvert turns it into seconds per cell: a
    // pass of 0.65536 s reports one microsecond.
    state.counters["s_per_cell"] = benchmark::Counter(double(kRows) * kCols,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindAbsentText)->Unit(benchmark::kMillisecond);

void BM_GrepCsv(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) {
        QProcess grep;
        // The text is matched as a fixed string, ignoring case, and -c reduces the output to a
        // count. The start of the process is part of the time.
        grep.start(QStringLiteral("grep"), {QStringLiteral("-i"), QStringLiteral("-F"), QStringLiteral("-c"),
                                            QStringLiteral("Нет такого текста"), w.Csv});
        grep.waitForFinished(60000);
        benchmark::DoNotOptimize(grep.readAllStandardOutput());
    }
    state.counters["s_per_cell"] = benchmark::Counter(double(kRows) * kCols,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GrepCsv)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen there;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes before the benchmarks run, so the formats are registered by the time TWorld writes
    // book.xls.
    uXlsBinding::RegisterFileFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
