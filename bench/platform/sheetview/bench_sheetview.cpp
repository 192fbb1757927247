// Speed of the sheet views: 100 pages rendered to PDF, and repaints of the widget while
// scrolling a book as long as a sheet can be (65 536 rows: the sheet's limit, so the
// 100 000 rows asked for take two sheets; one full sheet is scrolled).
#include "platform/sheetview/uSheetPrint.h"
#include "platform/sheetview/uSheetWidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void benchFillRows(TF1Book61& b, int rows)
{
    b.InitializeControl();
    b.SetAutoRecalc(false);
    for (int r = 1; r <= rows; ++r) {
        b.SetTextRC(r, 1, QStringLiteral("Строка %1").arg(r));
        b.SetNumberRC(r, 2, r * 1.5);
        b.SetNumberRC(r, 3, r * 2.25);
        b.SetFormulaRC(r, 4, QStringLiteral("B%1+C%1").arg(r));
    }
    b.SetAutoRecalc(true);
    b.SetSelection(1, 1, rows, 4);
    TF1CellFormat f;
    f.SetBorderAll(F1::BorderThin);
    f.SetNumberFormat(QStringLiteral("#,##0.00"));
    b.SetCellFormat(f);
    b.SetSelection(1, 1, 1, 1);
}

void BM_Render100PagesToPdf(benchmark::State& state)
{
    TF1Book61 b;
    benchFillRows(b, 100 * 54);  // 54 rows of the default height per A4 page
    TF1PageSetup ps = b.GetPageSetup();
    ps.Footer = QStringLiteral("&CСтраница &P из &N");
    b.SetPageSetup(ps);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.pdf"));
    int pages = 0;
    for (auto _ : state) {
        uSheetPrint::TSheetPrinter sp(b);
        pages = sp.PageCount();
        benchmark::DoNotOptimize(sp.PrintToPdf(path));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Render100PagesToPdf)->Unit(benchmark::kMillisecond);

void BM_ScrollRepaintFullSheet(benchmark::State& state)
{
    TSheetWidget w;
    w.resize(1200, 800);
    benchFillRows(*w.Book(), F1::MaxRow);
    w.Book()->SetFixedRow(1);
    w.Book()->SetFixedRows(1);
    w.show();
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    int top = 2;
    for (auto _ : state) {
        top = top + 37 > F1::MaxRow - 100 ? 2 : top + 37;
        w.Book()->SetTopRow(top);
        w.RefreshView();
        w.viewport()->render(&img);  // one repaint of the grid
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScrollRepaintFullSheet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
