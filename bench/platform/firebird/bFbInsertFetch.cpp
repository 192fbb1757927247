// 100,000 rows inserted and fetched back: through our layer (a prepared INSERT with bound
// parameters, then the client data set's provider reading everything) against the plain client
// API doing the same work in the same process (one prepared INSERT with fixed buffers, one
// cursor decoding every value), and against isql-fb (a script of INSERT statements, then a
// SELECT whose output goes nowhere). All use the embedded engine on a fresh database; the
// ratios to the plain API are printed at the end.
#include "bench/platform/firebird/bFbPlainApi.h"
#include "platform/firebird/uFbProvider.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "bench/uBenchRatios.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

namespace bFbInsertFetch {

// Each of the three timed functions makes a new database with the clock stopped, inserts rows
// numbered 1 to kRows and reads them back. All of them derive a row's values from its number, so a
// change to the table or to a value must be made in all three. The two that run in this process
// compare the fetched row count with kRows, while the script run is judged by the exit code of
// isql-fb. main then divides the recorded times by that of the plain API.
constexpr int kRows = 100000;

// In SQL dialect 1 a DATE column holds a timestamp and NUMERIC(15,2) is stored as a double, which
// is why the plain API side binds SQL_TIMESTAMP and SQL_DOUBLE for them.
const char* const kTable =
    "CREATE TABLE T (ID_ INTEGER NOT NULL, CODE_ CHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL, "
    "DESCR_ VARCHAR(64) CHARACTER SET WIN1251, SUM_ NUMERIC(15,2), DATE_ DATE, DEL_ CHAR(1))";

// The file lies inside dir, so dir must outlive every use of the returned path. The table is
// committed here because the callers open their own connections and would not see it otherwise.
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

// Counts the rows the provider delivers and keeps none of their values; an empty span does not
// count as a row.
class TCountRows : public cds::RowSink
{
public:
    qint64 Rows = 0;
    void AddRow(std::span<const cds::Value> values) override
    {
        Rows += values.empty() ? 0 : 1;
    }
};

void BM_LayerInsertFetch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString name = NewDatabase(dir, "layer.gdb");
        // Everything from here to the end of the loop body is timed, attaching and the destructors
        // of the locals included.
        state.ResumeTiming();
        TFbDatabase db;
        db.Attach({name, QStringLiteral("DNUSER01"), {}, {}, QStringLiteral("UTF8"), 1});
        TFbTransaction tr(db);
        tr.Start();
        TFbStatement ins(db, tr);
        ins.Prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)"));
        // the row's values kept in one list and changed in place, as the plain side fills its buffers
        const QDate day(2008, 1, 1);
        const QString descr = QStringLiteral("Строка номер ");
        QVariantList row{0, QString(), QString(), 0.0, day, QStringLiteral("0")};
        for (int i = 1; i <= kRows; ++i) {
            const QString number = QString::number(i);
            row[0] = i;
            row[1] = QString(u' ' + number);
            row[2] = QString(descr + number);
            row[3] = i * 0.01;
            row[4] = day.addDays(i % 365);
            // The remainder keeps the dates within 2008: row 364 gets 30 December, and row 365
            // starts again at 1 January.
            ins.SetParams(row);
            ins.Execute();
        }
        tr.Commit();
        TFbProvider provider(tr);
        provider.OpenStatement(QStringLiteral("SELECT * FROM T"));
        TCountRows sink;
        // The -1 asks for all the rows, which the check against kRows below relies on.
        provider.Fetch(-1, sink);
        provider.CloseStatement();
        tr.Commit();
        if (sink.Rows != kRows)
            state.SkipWithError("rows lost");
    }
    // Each row counts twice, once inserted and once fetched: an iteration of 2 s gives 200,000 / 2
    // = 100,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// The script is written while the clock is stopped, so the time covers starting isql-fb, its
// parsing of every statement, and the work itself.
void BM_IsqlInsertFetch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString name = NewDatabase(dir, "isql.gdb");
        QFile script(dir.filePath(QStringLiteral("run.sql")));
        script.open(QIODevice::WriteOnly);
        // The character set and the dialect apply to connections made after them, so both lines
        // must precede CONNECT. The script itself is written in UTF-8 to match.
        script.write("SET NAMES UTF8;\nSET SQL DIALECT 1;\nCONNECT '" + name.toUtf8() + "' USER 'DNUSER01';\n");
        const QDate day(2008, 1, 1);
        // The row number fills all three %1 places at once. Row 5 becomes 5, ' 5', 'Строка номер
        // 5', 0.05, '06.01.2008'; Firebird reads a date with dots as day, month, year.
        for (int i = 1; i <= kRows; ++i)
            script.write(QStringLiteral("INSERT INTO T VALUES (%1, ' %1', 'Строка номер %1', %2, '%3', '0');\n")
                             .arg(i)
                             .arg(i * 0.01, 0, 'f', 2)
                             .arg(day.addDays(i % 365).toString(QStringLiteral("dd.MM.yyyy")))
                             .toUtf8());
        // The bare OUTPUT sends output back to the standard stream after the SELECT.
        script.write("COMMIT;\nOUTPUT /dev/null;\nSELECT * FROM T;\nOUTPUT;\nCOMMIT;\nQUIT;\n");
        // Closing flushes the buffered text, so that isql-fb finds the whole script.
        script.close();
        state.ResumeTiming();
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script.fileName()});
        // The wait is limited to ten minutes; it also returns false when the process could not be
        // started.
        if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
            state.SkipWithError("isql-fb failed");
    }
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// The same rows through the client API: the parameters described once, their buffers filled
// in place for every row.
void BM_PlainApiInsertFetch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::string name = NewDatabase(dir, "plain.gdb").toStdString();
        state.ResumeTiming();
        isc_db_handle db = bFbPlainApi::Attach(name, "DNUSER01");
        isc_tr_handle tr = bFbPlainApi::Start(db);
        ISC_STATUS_ARRAY st;
        isc_stmt_handle stmt = 0;
        isc_dsql_allocate_statement(st, &db, &stmt);
        bFbPlainApi::Check(st, "allocate");
        XSQLDA* in = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(6)));
        in->version = SQLDA_VERSION1;
        in->sqln = 6;
        isc_dsql_prepare(st, &tr, &stmt, 0, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)", 1, nullptr);
        bFbPlainApi::Check(st, "prepare");
        // This sets the parameter count in the structure, which execute needs; bind then replaces
        // the described types with those of the local buffers.
        isc_dsql_describe_bind(st, &stmt, 1, in);
        bFbPlainApi::Check(st, "describe");
        ISC_LONG id = 0;
        char code[16], descr[96], del[2] = "0";
        double sum = 0;
        ISC_TIMESTAMP date{};
        ISC_SHORT ind[6] = {};
        // Ties a parameter to a local variable by address, so each execute reads whatever the
        // variable holds at that moment. The low bit of the type makes the engine look at the
        // indicator, and the indicators stay 0, meaning not null.
        auto bind = [&](int i, short type, void* data, short len) {
            XSQLVAR& v = in->sqlvar[i];
            v.sqltype = short(type | 1);
            v.sqlscale = 0;
            v.sqlsubtype = 4;  // UTF8
            v.sqllen = len;
            v.sqldata = static_cast<char*>(data);
            v.sqlind = &ind[i];
        };
        bind(0, SQL_LONG, &id, sizeof id);
        // The two texts get their real lengths in the loop, row by row.
        bind(1, SQL_TEXT, code, 0);
        bind(2, SQL_TEXT, descr, 0);
        bind(3, SQL_DOUBLE, &sum, sizeof sum);
        bind(4, SQL_TIMESTAMP, &date, sizeof date);
        // Length 1 leaves out the terminating zero of the C string.
        bind(5, SQL_TEXT, del, 1);
        // Firebird counts days from 17 November 1858: 2454467 - 2400001 = 54466 for 1 January
        // 2008.
        const int firstDay = int(QDate(2008, 1, 1).toJulianDay() - 2400001);
        for (int i = 1; i <= kRows; ++i) {
            id = i;
            // SQL_TEXT has no terminator, so the byte count returned by snprintf becomes the
            // length: 2 for row 5, 7 for row 100,000.
            in->sqlvar[1].sqllen = short(std::snprintf(code, sizeof code, " %d", i));
            in->sqlvar[2].sqllen = short(std::snprintf(descr, sizeof descr, "Строка номер %d", i));
            sum = i * 0.01;
            date.timestamp_date = firstDay + i % 365;
            isc_dsql_execute(st, &tr, &stmt, 1, in);
            bFbPlainApi::Check(st, "insert");
        }
        isc_dsql_free_statement(st, &stmt, DSQL_drop);
        std::free(in);
        bFbPlainApi::Commit(tr);
        // The commit cleared the handle, so reading needs a new transaction.
        tr = bFbPlainApi::Start(db);
        const bFbPlainApi::TFetchTotals t = bFbPlainApi::FetchAll(db, tr, "SELECT * FROM T");
        bFbPlainApi::Commit(tr);
        bFbPlainApi::Detach(db);
        if (t.Rows != kRows)
            state.SkipWithError("rows lost");
    }
    state.counters["rows/s"] = benchmark::Counter(2.0 * kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Real time is used because isql-fb works in another process, whose CPU time would not show up
// here.
BENCHMARK(BM_PlainApiInsertFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LayerInsertFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_IsqlInsertFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace bFbInsertFetch

// A ratio is printed only when both times are positive, so a benchmark without a figure gives no
// line and never leads to a division by zero.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const char* prefix) { return reporter.Find(prefix); };
    const double plain = find("BM_PlainApiInsertFetch");
    for (const char* other : {"BM_LayerInsertFetch", "BM_IsqlInsertFetch"})
        if (plain > 0 && find(other) > 0)
            std::cout << other << ": " << find(other) / plain << " x the plain client API\n";
    benchmark::Shutdown();
    return 0;
}
