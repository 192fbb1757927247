// 100,000 rows inserted and fetched back: through our layer (a prepared INSERT with bound
// parameters, then the client data set's provider reading everything) against isql-fb doing the
// same on the same machine in the same run (a script of INSERT statements, then a SELECT whose
// output goes nowhere). Both use the embedded engine on a fresh database.
#include "platform/firebird/uFbProvider.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bFbInsertFetch {

// Each iteration writes these rows and then reads them, so the rate counters of both benchmarks
// take 2.0 * kRows, that is 200,000 row operations.
constexpr int kRows = 100000;

// Both sides insert without a column list, so their six values must follow this order of columns.
const char* const kTable =
    "CREATE TABLE T (ID_ INTEGER NOT NULL, CODE_ CHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL, "
    "DESCR_ VARCHAR(64) CHARACTER SET WIN1251, SUM_ NUMERIC(15,2), DATE_ DATE, DEL_ CHAR(1))";

// Makes the database file and commits the table before returning its path: the caller connects
// anew, and another connection sees a table only once it is committed.
QString NewDatabase(const QTemporaryDir& dir, const char* name)
{
    TFbCreateParams p;
    p.DatabaseName = dir.filePath(QString::fromLatin1(name));
    p.User = QStringLiteral("DNUSER01");
    TFbDatabase::Create(p);
    TFbDatabase db;
    db.Attach({p.DatabaseName, p.User, {}, {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    FbExecute(tr, QString::fromLatin1(kTable));
    tr.Commit();
    return p.DatabaseName;
}

class TCountRows : public cds::RowSink
{
public:
    qint64 Rows = 0;
    void AddRow(std::span<const cds::Value> values) override
    {
        // An empty span is not counted, so the check against kRows below rests on rows that
        // carried values.
        Rows += values.empty() ? 0 : 1;
    }
};

void BM_LayerInsertFetch(benchmark::State& state)
{
    for (auto _ : state) {
        // Making the database is kept off the clock; attaching is timed, since isql-fb also
        // connects within its timed run.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString name = NewDatabase(dir, "layer.gdb");
        state.ResumeTiming();
        TFbDatabase db;
        db.Attach({name, QStringLiteral("DNUSER01"), {}, {}, QStringLiteral("UTF8"), 1});
        TFbTransaction tr(db);
        tr.Start();
        TFbStatement ins(db, tr);
        // Prepared once for the whole loop; each turn binds new values and executes the same
        // statement.
        ins.Prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)"));
        const QDate day(2008, 1, 1);
        for (int i = 1; i <= kRows; ++i) {
            // Row 1 is 1, " 1", "Строка номер 1", 0.01, 2 January 2008, "0". The day wraps after a
            // year: i = 365 gives 1 January again.
            ins.SetParams({i, QStringLiteral(" %1").arg(i), QStringLiteral("Строка номер %1").arg(i), i * 0.01, day.addDays(i % 365),
                           QStringLiteral("0")});
            ins.Execute();
        }
        tr.Commit();
        TFbProvider provider(tr);
        provider.OpenStatement(QStringLiteral("SELECT * FROM T"));
        TCountRows sink;
        provider.Fetch(-1, sink);
        provider.CloseStatement();
        tr.Commit();
        if (sink.Rows != kRows)
            state.SkipWithError("rows lost");
    }
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IsqlInsertFetch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString name = NewDatabase(dir, "isql.gdb");
        QFile script(dir.filePath(QStringLiteral("run.sql")));
        script.open(QIODevice::WriteOnly);
        // SET NAMES stands before CONNECT because the character set is taken when the connection
        // is made, and the script's Cyrillic text is written in UTF-8.
        script.write("SET NAMES UTF8;\nSET SQL DIALECT 1;\nCONNECT '" + name.toUtf8() + "' USER 'DNUSER01';\n");
        const QDate day(2008, 1, 1);
        // The first arg fills all three places marked %1, the next ones the sum and the date. Row
        // 1 becomes (1, ' 1', 'Строка номер 1', 0.01, '02.01.2008', '0').
        for (int i = 1; i <= kRows; ++i)
            script.write(QStringLiteral("INSERT INTO T VALUES (%1, ' %1', 'Строка номер %1', %2, '%3', '0');\n")
                             .arg(i)
                             .arg(i * 0.01, 0, 'f', 2)
                             .arg(day.addDays(i % 365).toString(QStringLiteral("dd.MM.yyyy")))
                             .toUtf8());
        script.write("COMMIT;\nOUTPUT /dev/null;\nSELECT * FROM T;\nOUTPUT;\nCOMMIT;\nQUIT;\n");
        script.close();
        // Writing the script is not timed, but starting the process and parsing its statements
        // are.
        state.ResumeTiming();
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script.fileName()});
        // Waits up to ten minutes (600,000 ms); running out of time or a nonzero exit code marks
        // the run as failed.
        if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
            state.SkipWithError("isql-fb failed");
    }
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Real time is needed for a like comparison: isql-fb works in a child process, whose processor
// time is not counted as this thread's.
BENCHMARK(BM_LayerInsertFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_IsqlInsertFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace bFbInsertFetch
