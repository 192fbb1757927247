// A reference book of 20,000 and 100,000 elements from the making of its window to the first painted
// screen of its list (the window opens on its first elements), against the grid painting the same
// rows from memory and isql-fb reading the first 100 rows of the window's selection in its order.
// The console's small accounting configuration of the tests is the database (embedded Firebird);
// the book has the indexes the data dictionary gives a reference book of the program.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchWindow.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/references/uReferenceForm.h"
#include "shell/console_services/tServicesFixture.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <benchmark/benchmark.h>

#include <memory>

namespace bRefFirstScreen {

const QString kFlat = QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ");

// The CREATE INDEX statements of the flat book SPR0015 for the indexes the data dictionary gives the
// counterparties' book, a composite one with its columns separated by commas, as the restructuring
// creates them; the identifier's (the primary key of a book the restructuring makes) is a unique
// index here.
QStringList ReferenceBookIndexes()
{
    QFile file(QStringLiteral(DN_SOURCE_DIR "/data/dictionary/src/indexes.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList statements;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() < 3 || cells.at(0) != QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))
            continue;
        statements << QStringLiteral("CREATE%1 INDEX DN_SPR0015_%2 ON SPR0015(%3)")
                          .arg(cells.at(2) == QLatin1String("ID_") ? QStringLiteral(" UNIQUE") : QString(), cells.at(1),
                               QString(cells.at(2)).replace(QLatin1Char(';'), QLatin1Char(',')));
    }
    return statements;
}

// The configuration with a flat book of `rows` elements, made anew for another size or after
// isql-fb had the database.
struct TContext
{
    std::unique_ptr<tServicesFixture::TConfiguration> Config;
    std::unique_ptr<QMainWindow> Main;
    QString DbName;
    QString Condition;     // the window's selection
    int Rows = 0;
    bool Ready = false;
};

TContext& Context(int rows)
{
    static TContext ctx;
    if (ctx.Config && ctx.Rows == rows && ctx.Config->Console)
        return ctx;
    static const bool released = (ReleaseBeforeTheApplicationEnds([] {
                                      ctx.Main.reset();
                                      ctx.Config.reset();
                                  }),
                                  true);
    Q_UNUSED(released);
    TScriptedMessageBoxes quiet;
    ctx.Main.reset();
    ctx.Config.reset();
    ctx.Ready = false;
    ctx.Rows = rows;
    ctx.Config = std::make_unique<tServicesFixture::TConfiguration>();
    if (!ctx.Config->Failure.isEmpty())
        return ctx;
    ctx.Config->FillFlatBook(rows);
    ctx.Config->Exec(ReferenceBookIndexes());
    ctx.DbName = ctx.Config->Console->FIBDatabase.Params().DatabaseName;
    ctx.Ready = ctx.Config->Start();
    ctx.Main = std::make_unique<QMainWindow>();
    ctx.Main->setObjectName(QStringLiteral("AppConsoleForm"));
    ctx.Main->setCentralWidget(new QMdiArea(ctx.Main.get()));
    ctx.Main->resize(1200, 800);
    ctx.Main->show();
    TReferenceForm::Register();
    return ctx;
}

// The book's window made as the menu's command makes it, from its making to its first painted rows.
void BM_BookWindowFirstScreen(benchmark::State& state)
{
    TContext& ctx = Context(int(state.range(0)));
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    SetMessagesSuppressed(true);
    int read = 0;
    for (auto _ : state) {
        TReferenceForm* form = nullptr;
        // the list's grid, not the group tree beside it
        state.SetIterationTime(uBenchWindow::SecondsToListPaint<TDnDBGrid>([&] {
            auto* book = new TReference(nullptr, kFlat);
            book->OpenGroupTree();
            form = new TReferenceForm(book, book->Title);
            qobject_cast<QMdiArea*>(ctx.Main->centralWidget())->addSubWindow(form)->show();
        }));
        read = form->Book->MainDataSet->ctClientDataSet1->VisibleCount();
        ctx.Condition = form->Book->MainDataSet->Condition.trimmed();
        uBenchWindow::CloseAllAndWait(qobject_cast<QMdiArea*>(ctx.Main->centralWidget()));
    }
    SetMessagesSuppressed(false);
    state.counters["rows"] = double(ctx.Rows);
    state.counters["rows_read"] = double(read);
}

// The book's window from the main window's command (the object runner makes the book and opens
// its window as a menu command does) to its first painted rows.
void BM_BookFirstScreenFromMenu(benchmark::State& state)
{
    TContext& ctx = Context(int(state.range(0)));
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    SetMessagesSuppressed(true);
    TReferenceForm::Register();
    auto* area = qobject_cast<QMdiArea*>(ctx.Main->centralWidget());
    const int catalogueId = ctx.Config->Console->ReferenceIdByKind(kFlat);
    int read = 0;
    for (auto _ : state) {
        state.SetIterationTime(uBenchWindow::SecondsToListPaint<TDnDBGrid>(
            [&] { OpenReferenceBookWindow(nullptr, kFlat, catalogueId, QStringLiteral("REF"), 0, false); }));
        const QList<QMdiSubWindow*> open = area->subWindowList();
        auto* form = open.size() == 1 ? qobject_cast<TReferenceForm*>(open.first()->widget()) : nullptr;
        if (!form) {
            state.SkipWithError("the window did not open");
            break;
        }
        read = form->Book->MainDataSet->ctClientDataSet1->VisibleCount();
        uBenchWindow::CloseAllAndWait(area);
    }
    SetMessagesSuppressed(false);
    state.counters["rows"] = double(ctx.Rows);
    state.counters["rows_read"] = double(read);
}

// The grid of a list window painting the same elements from memory.
void BM_BookGridFromMemory(benchmark::State& state)
{
    TContext& ctx = Context(int(state.range(0)));
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    TReference book(nullptr, kFlat);
    book.SetIndexFields(QStringLiteral("_element_; lvl_; code_"));
    book.AddCondition(QStringLiteral("(parent_= 0)"));
    book.Open();
    cds::ClientDataSet* rows = book.MainDataSet->ctClientDataSet1;
    rows->FetchAll();
    for (auto _ : state)
        state.SetIterationTime(uBenchWindow::SecondsToPaintFromMemory(rows, book.Title, 1200));
    state.counters["rows"] = double(rows->RecordCount());
}

// The host of isql-fb's runs: the console lets the database go for good (the next size makes its
// configuration anew).
struct TReleasedHost
{
    TContext* Ctx;
    void CloseDatabase()
    {
        Ctx->Main.reset();
        Ctx->Config->Console.reset();
    }
    void OpenDatabase() {}
};

// isql-fb reading the first 100 rows of the window's selection in the window's order.
void BM_BookIsqlFirst100(benchmark::State& state)
{
    TContext& ctx = Context(int(state.range(0)));
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    TReleasedHost host{&ctx};
    RunIsqlFirstRows(state, host, ctx.DbName, QStringLiteral("SPR0015"), ctx.Condition,
                     QStringLiteral("ELEMENT_, LVL_, CODE_"));
}

BENCHMARK(BM_BookFirstScreenFromMenu)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookWindowFirstScreen)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookGridFromMemory)->Arg(20000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookIsqlFirst100)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookFirstScreenFromMenu)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookWindowFirstScreen)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookGridFromMemory)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookIsqlFirst100)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace bRefFirstScreen

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintFirstScreenRatios("BM_BookFirstScreenFromMenu", "BM_BookGridFromMemory", "BM_BookIsqlFirst100");
        reporter.PrintFirstScreenRatios("BM_BookWindowFirstScreen", "BM_BookGridFromMemory", "BM_BookIsqlFirst100");
    });
}
