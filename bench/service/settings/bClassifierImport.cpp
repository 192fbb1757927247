// The classifier import on embedded Firebird: the first load of a 30,000-line classifier file
// (thirty groups, ten subgroups each, ninety-nine elements in each subgroup) against isql-fb
// inserting the same rows in one transaction; the second, unchanged load of the same file against
// a plain in-memory comparison of its lines with the rows it made (the raw limit).
// DN_BENCH_CLASSIFIER_LINES changes the number of elements per subgroup.

#include "bench/uBenchIsql.h"
#include "bench/uBenchRatios.h"
#include "bench/service/processing/uBenchProcessingHost.h"

#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "service/settings/uClassifierImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bClassifierImport {

// Falls back to 99 when the variable is unset, not a number, zero or negative. With 99 the file
// has 30 groups, 300 subgroups and 29,700 elements: 30,030 lines after the header.
int PerSubgroup()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_CLASSIFIER_LINES");
    return n > 0 ? n : 99;
}

// The file's lines: the header first.
QStringList ClassifierLines()
{
    QStringList lines = {QStringLiteral("\"Код\"")};
    for (int g = 1; g <= 30; ++g) {
        // Codes grow by fixed widths: two digits for the group, two more for the subgroup, three
        // more for the element. Group 1, subgroup 2, element 7 gives 01, 0102 and 0102007.
        const QString group = QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
        // Five quoted fields on each line, the name last, which is why the benchmarks below read
        // it as f[4]. A group's line comes before its subgroups and a subgroup's before its
        // elements; the isql script relies on that order.
        lines << QStringLiteral("\"%1\",\"\",\"\",\"\",\"Группа %1\"").arg(group);
        for (int s = 1; s <= 10; ++s) {
            const QString sub = group + QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
            lines << QStringLiteral("\"%1\",\"%2\",\"\",\"\",\"Подгруппа %2\"").arg(group, sub);
            for (int e = 1; e <= PerSubgroup(); ++e)
                lines << QStringLiteral("\"%1\",\"%2\",\"\",\"%2%3\",\"Элемент %2%3\"").arg(group, sub).arg(e, 3, 10, QLatin1Char('0'));
        }
    }
    return lines;
}

// One configuration with its database and classifier file in the same temporary folder. Host is
// declared last so that it is destroyed before Dir removes the folder.
struct TBook
{
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
};

// Returns null, with the benchmark already marked as skipped, when the database was not made; the
// caller then only has to leave its loop.
std::unique_ptr<TBook> MakeBook(benchmark::State& state, const QStringList& lines)
{
    SetMessagesSuppressed(true);
    auto book = std::make_unique<TBook>();
    book->File = BenchLocation(book->Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("t.gdb"));
    book->Host = OpenBenchHost(QStringLiteral("INTERBASE"), book->File);
    if (!book->Host) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    // Empty hooks take the place of the host's own, so monitor and status panel messages go
    // nowhere during a load.
    book->Host->MonitorHook = [](const QString&) {};
    book->Host->StatusPanelHook = [](int, const QString&) {};
    // The loader is given only the folder, so the file has to bear the name it looks for there.
    QFile f(book->Dir.filePath(QStringLiteral("okof.txt")));
    f.open(QIODevice::WriteOnly);
    // Written in Windows-1251 with CRLF between lines. The file is closed when f goes out of scope
    // at the return, so its contents are on disk before a load starts.
    f.write(StrToWin1251(lines.join(QStringLiteral("\r\n"))));
    return book;
}

// The title must be one that ResolveBook knows, as the result is dereferenced at once.
const TImportBook& Okof()
{
    return *ResolveBook(QStringLiteral("Справочник ОКОФ"));
}

// Loads the file timed; false (the benchmark skipped) when the load failed.
bool TimedLoad(benchmark::State& state, TBook& book)
{
    // Expects the timer paused and leaves it paused, also on failure. The loader is built before
    // the timer starts, so only LoadBook is measured.
    TClassifierImport loader(*book.Host);
    state.ResumeTiming();
    const bool ok = loader.LoadBook(Okof(), book.Dir.path());
    state.PauseTiming();
    if (!ok)
        state.SkipWithError(loader.Error.toStdString().c_str());
    return ok;
}

// Each iteration on a new configuration with the file written; body runs paused and times what it
// times itself, false ending the benchmark.
template <typename TBody>
void EachBook(benchmark::State& state, const QStringList& lines, TBody body)
{
    // A new database for each iteration keeps a load from meeting rows of the one before.
    for (auto _ : state) {
        state.PauseTiming();
        auto book = MakeBook(state, lines);
        if (!book || !body(*book))
            return;
        // The library stops the timer itself when the loop ends and needs it running then, so
        // every completed pass must resume it.
        state.ResumeTiming();
    }
}

// The figure is the time of LoadBook into an empty book; "lines" counts the header too, so the
// default is 30,031.
void BM_ClassifierFirstLoad_Firebird(benchmark::State& state)
{
    const QStringList lines = ClassifierLines();
    EachBook(state, lines, [&](TBook& book) { return TimedLoad(state, book); });
    state.counters["lines"] = double(lines.size());
}

void BM_IsqlInsertSameRows_Firebird(benchmark::State& state)
{
    const QStringList lines = ClassifierLines();
    EachBook(state, lines, [&](TBook& book) {
        // The table is taken from the same book description the loader uses, so both benchmarks
        // fill the same table.
        const QString table = TDnDataSet(nullptr, Okof().TableKey).TableName;
        QString script;
        QHash<QString, int> ids;
        // Ids are raised before use, so the first row gets 1001 and the next 1002.
        int id = 1000;
        // Starts at 1 to pass over the header. Building the script happens with the timer paused.
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = SplitClassifierLine(lines[i]);
            int level = 0;
            QString code, parent;
            LineCodes(f, level, parent, code);
            // Remembers the id of each code so that later lines can point to it. A parent's line
            // comes first in the file, so the lookup below finds it; a code not seen yet gives 0,
            // the value for rows without a parent.
            ids.insert(code, ++id);
            script += QStringLiteral("INSERT INTO %1 (ID_, CODE_, DESCR_, ELEMENT_, DEL_, PARENT_, LVL_) VALUES (%2, '%3', '%4', '%5', '0', %6, %7);\n")
                          .arg(table).arg(id).arg(code, f[4], level == 0 ? QStringLiteral("1") : QStringLiteral("0"))
                          .arg(ids.value(parent, 0)).arg(level);
        }
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        const QString error = RunIsqlTimed(state, *book.Host, book.File, script);
        if (!error.isEmpty())
            state.SkipWithError(error.toStdString().c_str());
        return error.isEmpty();
    });
}

void BM_ClassifierSecondLoad_Firebird(benchmark::State& state)
{
    const QStringList lines = ClassifierLines();
    EachBook(state, lines, [&](TBook& book) {
        // The first load runs untimed, as the body is entered with the timer paused. The timed one
        // then reads the same file over the rows just made, with a loader of its own.
        TClassifierImport first(*book.Host);
        if (!first.LoadBook(Okof(), book.Dir.path())) {
            state.SkipWithError(first.Error.toStdString().c_str());
            return false;
        }
        return TimedLoad(state, book);
    });
}

// The raw limit of an unchanged load: the file's lines split and compared with rows kept in memory.
void BM_InMemoryCompare(benchmark::State& state)
{
    const QStringList lines = ClassifierLines();
    // The order of the fields matters: rows are filled from a plain brace list of name, parent and
    // level.
    struct TRow { QString Name, Parent; int Level; };
    QHash<QString, TRow> rows;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = SplitClassifierLine(lines[i]);
        QString code, parent;
        int level = 0;
        LineCodes(f, level, parent, code);
        rows.insert(code, {f[4], parent, level});
    }
    for (auto _ : state) {
        int changed = 0;
        for (int i = 1; i < lines.size(); ++i) {
            // Splitting the line and working out its codes are repeated inside the loop, since a
            // real load has to do them as well; only the stored rows are prepared beforehand.
            const QStringList f = SplitClassifierLine(lines[i]);
            QString code, parent;
            int level = 0;
            LineCodes(f, level, parent, code);
            // The key is present for every line, because rows was filled from the same lines, so
            // operator[] adds nothing here.
            const TRow& r = rows[code];
            // The whole condition is added as 0 or 1, so a line counts once however many of its
            // fields differ.
            changed += r.Name != f[4] || r.Parent != parent || r.Level != level;
        }
        benchmark::DoNotOptimize(changed);
    }
}

BENCHMARK(BM_ClassifierFirstLoad_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlInsertSameRows_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ClassifierSecondLoad_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// No fixed iteration count: the pass changes nothing and is cheap to repeat, so the library
// chooses how many to run. The three above make a whole database per iteration and run once.
BENCHMARK(BM_InMemoryCompare)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace bClassifierImport

// The ratios can be printed only after the run, when the reporter holds the times of both sides.
// The names must match the registered functions.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ClassifierFirstLoad_Firebird", "BM_IsqlInsertSameRows_Firebird", "isql-fb inserting the same rows in one transaction");
    reporter.PrintRatio("BM_ClassifierSecondLoad_Firebird", "BM_InMemoryCompare", "a plain in-memory comparison of the same lines");
    benchmark::Shutdown();
    return 0;
}
