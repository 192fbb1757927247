// A list window over a client data set of 100,000 rows: the window opens, paints its first rows
// and scrolls to the last row. The grid reads rows on demand, so neither step makes a widget or a
// copy per row. Counters: rows, the data set's bytes and the growth of the resident memory caused
// by the window (kilobytes).
#include "platform/cds/uClientDataSet.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include "bench/uBenchWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace bench_mdi {

using uBenchWindow::ResidentKb;
using uBenchWindow::TPaintWatch;

// A table filled once in memory serves every iteration, while the window over it is made, painted,
// scrolled and deleted anew each time. Two stretches are timed by hand, up to the first paint and
// from there to the paint at the last row, and reported as averages. The table must outlive each
// window, which holds a plain pointer to it, and its cursor must be back on the first row before
// the next window opens.
std::unique_ptr<cds::ClientDataSet> MakeTable(int rows)
{
    auto set = std::make_unique<cds::ClientDataSet>();
    set->SetFieldDefs({{QStringLiteral("ID_"), cds::FieldType::Integer},
                       {QStringLiteral("DOCDATE_"), cds::FieldType::Date},
                       {QStringLiteral("NUMBER_"), cds::FieldType::String, 20},
                       {QStringLiteral("DESCR_"), cds::FieldType::String, 100},
                       {QStringLiteral("DOCSUM_"), cds::FieldType::Float, 0, 2}});
    set->CreateDataSet();
    // Switched off before the first Append, so the fill and table_kb are measured without a change
    // log.
    set->SetLogChanges(false);
    const QDate start(2024, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        set->Append();
        set->Fields(0)->SetValue(i);
        // Dates repeat every 365 rows: row 1 gets 2 January 2024, row 364 gets 30 December and row
        // 365 is back at 1 January.
        set->Fields(1)->SetValue(start.addDays(i % 365));
        set->Fields(2)->SetValue(QString::number(i));
        set->Fields(3)->SetValue(QStringLiteral("Платежное поручение № %1").arg(i));
        set->Fields(4)->SetValue(i * 1.25);
        set->Post();
    }
    set->First();
    return set;
}


void ListWindowOpenPaintScroll(benchmark::State& state)
{
    const int rows = int(state.range(0));
    auto set = MakeTable(rows);
    long windowKb = 0;
    double paintMs = 0, scrollMs = 0;
    for (auto _ : state) {
        const long before = ResidentKb();
        QElapsedTimer t;
        // Started before the constructor, so first_paint_ms includes building the window.
        t.start();
        auto* form = new TCustomMDIGridForm(nullptr, QStringLiteral("Журнал"), 0, QStringLiteral("BENCH_1_"), QString(), QString(), 0);
        form->ctDBGrid->SetDataSet(set.get());
        TPaintWatch watch;
        form->ctDBGrid->viewport()->installEventFilter(&watch);
        form->resize(900, 600);
        form->show();
        while (!watch.Painted)
            QApplication::processEvents();
        paintMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        form->ctDBGrid->scrollToBottom();
        form->ctDBGrid->setCurrentIndex(form->ctDBGrid->model()->index(rows - 1, 0));
        // Cleared only after the scroll, so an earlier paint cannot end the wait below; update()
        // then asks for a paint, without which the loop might never end.
        watch.Painted = false;
        form->ctDBGrid->viewport()->update();
        while (!watch.Painted)
            QApplication::processEvents();
        scrollMs += double(t.nsecsElapsed()) / 1e6;
        // RecNo counts from 1 and the grid's index from 0: index 99,999 must put the data set on
        // record 100,000.
        if (set->RecNo() != rows)
            state.SkipWithError("the data set did not follow the grid to the last row");
        // Read while the window still exists. A later window may reuse memory freed by an earlier
        // one and show no growth, so the largest value is kept.
        windowKb = std::max(windowKb, ResidentKb() - before);
        // Leaves the delete below as the only deletion of the form.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        delete form;
        // Without this the next iteration would start on the last row, and its RecNo check could
        // pass without any scrolling.
        set->First();
    }
    state.counters["rows"] = rows;
    // The sum is divided by the iterations: 600 ms over 5 windows is shown as 120.
    state.counters["first_paint_ms"] = benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
    state.counters["scroll_to_end_ms"] = benchmark::Counter(scrollMs, benchmark::Counter::kAvgIterations);
    state.counters["table_kb"] = double(set->MemoryBytes()) / 1024.0;
    state.counters["window_rss_kb"] = double(windowKb);
}
BENCHMARK(ListWindowOpenPaintScroll)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace bench_mdi

int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform when constructed; a value already
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
