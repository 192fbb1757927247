// The reference-book window over the chart of accounts and over a book of 100,000 elements, in
// group mode and in list mode: the time from creating the window to its first painted rows and
// the resident memory the window adds; the incremental find of the choice frame over that book.
// The window's list commands at size: moving a folder with 10,000 descendant folders into another
// folder (every level of the subtree rewritten, one transaction), the export of 100,000 supported
// counterparties and the quick find over the book of 100,000 elements.
// Side by side in the same run: isql-fb selecting the same rows in the same order (output thrown
// away), running the move's UPDATE statements in one transaction and writing the exported rows to
// a file, and sqlite3 running the Part's LIKE over the same codes and names.
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "windows/references/uRefDataCommands.h"
#include "windows/references/uRefTreeMove.h"
#include "windows/references/uReferenceForm.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/console_services/tServicesFixture.h"

#include "bench/uBenchWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace bench_references {

constexpr int kRows = 100000;
constexpr int kTop = 900000;        // the moved folder
constexpr int kTarget = 899999;     // the folder it moves into and out of
constexpr int kSubtree = 10000;     // its descendant folders: 100 of level 2, 9,900 of level 3

using uBenchWindow::ResidentKb;
using uBenchWindow::TPaintWatch;

struct TContext
{
    std::unique_ptr<tServicesFixture::TConfiguration> Config;
    QString DbName;
    bool Ready = false;
};

TContext& Context()
{
    static TContext ctx;
    if (ctx.Config)
        return ctx;
    TScriptedMessageBoxes quiet;
    ctx.Config = std::make_unique<tServicesFixture::TConfiguration>();
    if (!ctx.Config->Failure.isEmpty())
        return ctx;
    // The flat book: 100,000 elements at the top.
    ctx.Config->FillFlatBook(kRows);
    ctx.Config->Exec({
        // The identifiers indexed as the restructured database has them (a primary key), so that a
        // row's UPDATE finds it by its id, for the program and for isql-fb alike.
        QStringLiteral("CREATE UNIQUE INDEX SPR0003_ID ON SPR0003 (ID_)"),
        QStringLiteral("CREATE UNIQUE INDEX SET0066_ID ON SET0066 (ID_)"),
        // The test book takes four levels: the moved subtree goes one level down and back.
        QStringLiteral("UPDATE SET0001 SET LEVEL_ = 4 WHERE KIND_ = 'СПРАВОЧНИК.ТЕСТ'"),
        QStringLiteral("INSERT INTO SPR0003 (ID_, CONNECT_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (%1, 0, 0, 'Ц', 'Цель', '0', 1)").arg(kTarget),
        QStringLiteral("INSERT INTO SPR0003 (ID_, CONNECT_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) VALUES (%1, 0, 0, 'П', 'Перемещаемая', '0', 1)").arg(kTop),
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN WHILE (I <= 100) DO BEGIN "
                       "INSERT INTO SPR0003 (ID_, CONNECT_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) "
                       "VALUES (%1 + :I * 100, 0, %1, 'П' || :I, 'Папка ' || :I, '0', 2); J = 1; "
                       "WHILE (J <= 99) DO BEGIN "
                       "INSERT INTO SPR0003 (ID_, CONNECT_, PARENT_, CODE_, DESCR_, ELEMENT_, LVL_) "
                       "VALUES (%1 + :I * 100 + :J, 0, %1 + :I * 100, 'П' || :I || '.' || :J, 'Папка ' || :I || '.' || :J, '0', 3); "
                       "J = J + 1; END I = I + 1; END END")
            .arg(kTop),
        // 100,000 counterparties, every one supported.
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO SET0066 (ID_, CONNECT_, PARENT_, CODE_, DESCR_, ELEMENT_, INN_, DATEESOPR_) "
                       "VALUES (:I + 100000, 0, 0, LPAD(:I, 6, '0'), 'Контрагент номер ' || :I, '1', LPAD(:I, 10, '7'), '31.12.2027'); "
                       "I = I + 1; END END")
            .arg(kRows)});
    ctx.DbName = ctx.Config->Console->FIBDatabase.Params().DatabaseName;
    ctx.Ready = ctx.Config->Start();
    return ctx;
}

void OpenWindow(benchmark::State& state, const QString& key, bool listMode)
{
    TContext& ctx = Context();
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    double paintMs = 0;
    long windowKb = 0;
    int rows = 0;
    for (auto _ : state) {
        auto* book = new TReference(nullptr, key);
        book->ListMode = listMode;
        book->OpenGroupTree();
        const long before = ResidentKb();
        QElapsedTimer t;
        t.start();
        auto* form = new TReferenceForm(book, book->Title);
        TPaintWatch watch;
        form->ctDBGrid->viewport()->installEventFilter(&watch);
        form->resize(900, 600);
        form->show();
        while (!watch.Painted)
            QApplication::processEvents();
        paintMs += double(t.nsecsElapsed()) / 1e6;
        windowKb = std::max(windowKb, ResidentKb() - before);
        rows = book->MainDataSet->ctClientDataSet1->RecordCount();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        delete form;   // frees the book it owns
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = rows;
    state.counters["first_paint_ms"] = benchmark::Counter(paintMs, benchmark::Counter::kAvgIterations);
    state.counters["window_rss_kb"] = double(windowKb);
}

void BM_Window_Chart_GroupMode(benchmark::State& s) { OpenWindow(s, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), false); }
void BM_Window_Chart_ListMode(benchmark::State& s) { OpenWindow(s, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), true); }
void BM_Window_Book100k_GroupMode(benchmark::State& s) { OpenWindow(s, QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"), false); }
void BM_Window_Book100k_ListMode(benchmark::State& s) { OpenWindow(s, QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"), true); }
BENCHMARK(BM_Window_Chart_GroupMode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Window_Chart_ListMode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Window_Book100k_GroupMode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Window_Book100k_ListMode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IncrementalFind_Book100k(benchmark::State& state)
{
    TContext& ctx = Context();
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    QWidget owner;
    owner.setObjectName(QStringLiteral("BenchOwner"));
    auto* layout = new QVBoxLayout(&owner);
    TDnDataSet record(nullptr, QStringLiteral("ТАБЛИЦА.ПРОВОДКИ_ТЕСТ"), -1);
    record.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(3)), QStringLiteral("="), QStringLiteral("and"), true);
    auto* frame = new TRefChoiceFrame(&owner);
    layout->addWidget(frame);
    frame->RefTableKey = QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ");
    frame->SetDataSource(&record, QStringLiteral("IDANL3DT_"));
    owner.show();
    frame->Init();
    frame->ShowFindBox();
    frame->FindTextChanged(QStringLiteral("0"));   // the find book is read once
    int offered = 0;
    for (auto _ : state) {
        frame->FindTextChanged(QStringLiteral("номер 7777"));
        offered = frame->ctComboBoxFind->count();
    }
    state.counters["offered"] = offered;
    frame->Done();
}
BENCHMARK(BM_IncrementalFind_Book100k)->Unit(benchmark::kMillisecond)->Iterations(10);

bool Ready(benchmark::State& state)
{
    if (Context().Ready && Context().Config->Console)
        return true;
    state.SkipWithError("the configuration did not start");
    return false;
}

void BM_MoveFolder_10000Descendants(benchmark::State& state)
{
    if (!Ready(state))
        return;
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    book->LogEdits = false;
    bool inside = false;
    int failures = 0;
    for (auto _ : state) {
        // Into the target (levels 2..4) and back to the top (levels 1..3): every row rewritten.
        const TRefMoveResult r = RefTreeMove::MoveFolder(book, kTop, inside ? 0 : kTarget);
        if (r.Kind != TRefMoveResult::Moved)
            ++failures;
        inside = !inside;
    }
    state.counters["rows_rewritten"] = kSubtree + 1;
    state.counters["failures"] = failures;
    delete book;
}
BENCHMARK(BM_MoveFolder_10000Descendants)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_CounterpartyExport_100k(benchmark::State& state)
{
    if (!Ready(state))
        return;
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    set.Open();
    QTemporaryDir dir;
    int lines = 0;
    for (auto _ : state)
        lines = RefDataCommands::WriteCounterpartyExport(&set, dir.filePath(QStringLiteral("kag.txt")));
    state.counters["lines"] = lines;
}
BENCHMARK(BM_CounterpartyExport_100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuickFind_Book100k(benchmark::State& state)
{
    if (!Ready(state))
        return;
    auto* book = new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛОСКИЙ"));
    book->ListMode = true;
    auto* form = new TReferenceForm(book, book->Title);
    form->resize(900, 600);
    form->show();
    int found = 0;
    for (auto _ : state) {
        // The code of a row near the end, typed one character at a time.
        form->ShowQuickFind();
        for (const QChar c : QStringLiteral("099997"))
            if (form->QuickFindStep(QString(c)))
                form->ctEditQFind->insert(QString(c));
        found = book->GetCurrentItem(false);
        form->HideQuickFind();
    }
    state.counters["found_id"] = found;
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_QuickFind_Book100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- side by side: isql-fb and sqlite3 ----

void RunTool(benchmark::State& state, const QString& program, const QStringList& args)
{
    for (auto _ : state) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError(("tool failed: " + (p.readAllStandardError() + p.readAllStandardOutput()).left(300)).constData());
            return;
        }
    }
}

void Isql(benchmark::State& state, const QString& select)
{
    TContext& ctx = Context();
    if (!ctx.Ready) {
        state.SkipWithError("the configuration did not start");
        return;
    }
    // The embedded engine opens the file for one process at a time: the console goes first.
    if (ctx.Config->Console) {
        ctx.Config->Console.reset();
        ctx.Ready = true;
    }
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("select.sql")));
    script.open(QIODevice::WriteOnly);
    script.write("SET NAMES UTF8;\nSET SQL DIALECT 1;\nCONNECT '" + ctx.DbName.toUtf8() + "' USER 'DNUSER01';\nOUTPUT /dev/null;\n"
                 + select.toUtf8() + ";\nOUTPUT;\nQUIT;\n");
    script.close();
    RunTool(state, QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script.fileName()});
}

void BM_Isql_Chart_SameOrder(benchmark::State& s)
{
    Isql(s, QStringLiteral("SELECT * FROM SET0002 WHERE PARENT_ = 0 ORDER BY NOBALANCE_, CODE_"));
}
void BM_Isql_Book100k_GroupOrder(benchmark::State& s)
{
    Isql(s, QStringLiteral("SELECT * FROM SPR0015 WHERE CONNECT_ = 0 AND PARENT_ = 0 ORDER BY ELEMENT_, LVL_, CODE_"));
}
void BM_Isql_Book100k_ListOrder(benchmark::State& s)
{
    Isql(s, QStringLiteral("SELECT * FROM SPR0015 WHERE CONNECT_ = 0 ORDER BY CODE_"));
}
BENCHMARK(BM_Isql_Chart_SameOrder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Isql_Book100k_GroupOrder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_Book100k_ListOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Isql_MoveFolder_10000Descendants(benchmark::State& s)
{
    // The same two moves as one transaction each: the parent, then the levels of the subtree.
    Isql(s, QStringLiteral("UPDATE SPR0003 SET PARENT_ = %1, LVL_ = 2 WHERE ID_ = %2;\n"
                           "UPDATE SPR0003 SET LVL_ = LVL_ + 1 WHERE ID_ > %2 AND ID_ < %2 + 10100;\nCOMMIT;\n"
                           "UPDATE SPR0003 SET PARENT_ = 0, LVL_ = 1 WHERE ID_ = %2;\n"
                           "UPDATE SPR0003 SET LVL_ = LVL_ - 1 WHERE ID_ > %2 AND ID_ < %2 + 10100;\nCOMMIT")
                .arg(kTarget)
                .arg(kTop));
}
BENCHMARK(BM_Isql_MoveFolder_10000Descendants)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Isql_CounterpartyExport_100k(benchmark::State& s)
{
    QTemporaryDir dir;
    Isql(s, QStringLiteral("OUTPUT %1;\nSELECT DATEESOPR_, TRIM(INN_), TRIM(DESCR_) FROM SET0066 WHERE ELEMENT_ = '1' "
                           "AND DATEESOPR_ IS NOT NULL")
                .arg(dir.filePath(QStringLiteral("kag.txt"))));
}
BENCHMARK(BM_Isql_CounterpartyExport_100k)->Unit(benchmark::kMillisecond)->Iterations(3);


// The same 100,000 codes and names in an SQLite file of the folder.
QString MakeSqliteBook(const QTemporaryDir& dir)
{
    const QString db = dir.filePath(QStringLiteral("book.sqlite"));
    QProcess make;
    make.start(QStringLiteral("sqlite3"), {db});
    make.waitForStarted();
    make.write(QStringLiteral("CREATE TABLE book (ID_ INTEGER, CODE_ TEXT, DESCR_ TEXT);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO book SELECT i + 10000, substr('000000' || i, -6), 'Элемент номер ' || i FROM n;\n")
                   .arg(kRows)
                   .toUtf8());
    make.closeWriteChannel();
    make.waitForFinished(600000);
    return db;
}

void BM_Sqlite_Like_Book100k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString db = MakeSqliteBook(dir);
    RunTool(state, QStringLiteral("sqlite3"),
            {db, QStringLiteral("SELECT ID_, CODE_, DESCR_ FROM book WHERE (trim(CODE_) LIKE 'номер 7777%') OR "
                                "(DESCR_ LIKE '%номер 7777%') OR (DESCR_ = 'номер 7777') ORDER BY CODE_, DESCR_;")});
}
BENCHMARK(BM_Sqlite_Like_Book100k)->Unit(benchmark::kMillisecond)->Iterations(10);

// The quick find's question in SQL: the first row of the list whose code begins with the typed text.
void BM_Sqlite_QuickFindLike_Book100k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString db = MakeSqliteBook(dir);
    RunTool(state, QStringLiteral("sqlite3"),
            {db, QStringLiteral("SELECT ID_ FROM book WHERE upper(trim(CODE_)) LIKE '099997%' ORDER BY CODE_ LIMIT 1;")});
}
BENCHMARK(BM_Sqlite_QuickFindLike_Book100k)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace bench_references

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow main;
    main.setObjectName(QStringLiteral("AppConsoleForm"));
    main.setCentralWidget(new QMdiArea(&main));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
