// Posting and unposting a document of 1,000 rows (1,000 entries) on embedded Firebird and on a
// dBASE folder, against the raw limit: a plain prepared INSERT of the same entries into JURN0002
// plus the totals UPDATEs (an INSERT when no row was touched) through the Firebird layer, all in
// one transaction. Figures: milliseconds per run and microseconds per entry.

#include "accounting/totals/uBookkeepingTotals.h"
#include "core/util/uMessageBox.h"
#include "documents/uDocument.h"
#include "platform/firebird/uFbClient.h"
#include "tPostingFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace tPostingFixture;

namespace bPosting {

// Read afresh on each call. An unset, non-numeric, zero or negative variable gives 1000, so the
// result can serve as the divisor of the per-entry figures.
int Rows()
{
    return qEnvironmentVariableIntValue("DN_BENCH_POSTING_ROWS") > 0 ? qEnvironmentVariableIntValue("DN_BENCH_POSTING_ROWS")
                                                                      : 1000;
}

// Each tuple is sum, debit account, credit account, the order the raw loop unpacks. Row 0 is 1.00,
// Acc41, Acc50 and row 1 is 1.01, Acc10, Acc6001; the pairing of accounts repeats every six rows.
QList<std::tuple<double, int, int>> DocumentRows()
{
    QList<std::tuple<double, int, int>> rows;
    for (int i = 0; i < Rows(); ++i)
        rows << std::make_tuple(1.0 + i * 0.01, i % 2 ? Acc10 : Acc41, i % 3 ? Acc6001 : Acc50);
    return rows;
}

// Builds a new database for each iteration with the benchmark's timer paused, then posts and
// unposts the same document. A clock of its own splits the two phases, which the benchmark's
// single timer would report as one.
void PostDocument(benchmark::State& state, const QString& kind)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        state.PauseTiming();
        TPostingDb db(kind);
        if (!db.Failure.isEmpty()) {
            state.SkipWithError("database not made");
            // Leaving the loop early is allowed by the benchmark library only after SkipWithError.
            return;
        }
        db.RowDescriptions = true;
        const int op = db.AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
        const int id = db.AddDocument(op, DocumentRows());
        TDocument doc(nullptr, QString::fromUtf8(kKind), id);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const bool posted = doc.Post(true);
        // restart() returns the elapsed time and sets the clock back to zero, so the unposting
        // figure leaves posting out.
        const qint64 postMs = clock.restart();
        // Unposting is tried only after a successful post; a failure of either one ends in the
        // same error below.
        const bool unposted = posted && doc.Post(false);
        const qint64 unpostMs = clock.elapsed();
        if (!posted || !unposted)
            state.SkipWithError("posting failed");
        state.counters["post_ms"] = double(postMs);
        state.counters["unpost_ms"] = double(unpostMs);
        // Covers posting alone. With 1,000 rows, 37 ms gives 37 µs per entry; the clock counts
        // whole milliseconds, so that is also a step of 1 µs.
        state.counters["post_us_per_entry"] = double(postMs) * 1000.0 / Rows();
    }
}

void BM_PostAndUnpost_Firebird(benchmark::State& s) { PostDocument(s, QStringLiteral("INTERBASE")); }
void BM_PostAndUnpost_Dbf(benchmark::State& s) { PostDocument(s, QStringLiteral("DBF")); }

void BM_RawInsertAndTotalsUpdates_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TPostingDb db(QStringLiteral("INTERBASE"));
        if (!db.Failure.isEmpty()) {
            state.SkipWithError("database not made");
            return;
        }
        const auto rows = DocumentRows();
        TFbDatabase& fb = db.Host->FIBDatabase;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        // Starting the transaction and preparing the three statements fall inside the measured
        // time.
        TFbTransaction tr(fb);
        tr.Start();
        TFbStatement entry(fb, tr), update(fb, tr), insert(fb, tr);
        entry.Prepare(QStringLiteral("INSERT INTO JURN0002 (ID_, CONNECT_, DOCDATE_, IDACCDT_, IDACCCT_, SUM_, DESCR_, NPP_, "
                                     "ISPOST_, ISHAND_, DEL_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '1', '0', '0')"));
        // Adds to both turnovers at once, so one prepared statement serves either side, with zero
        // bound for the other.
        update.Prepare(QStringLiteral("UPDATE REG0001 SET OBDT3_ = OBDT3_ + ?, OBCT3_ = OBCT3_ + ? WHERE (MDXKEY_ = ?) and "
                                      "(PERIOD_ = ?) and (TYPE_ = ?) and (IDCUR_ = ?)"));
        insert.Prepare(QStringLiteral("INSERT INTO REG0001 (ID_, MDXKEY_, PERIOD_, TYPE_, IDCUR_, OBDT3_, OBCT3_) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime year(QDate(2024, 1, 1), QTime(0, 0));
        // n numbers the entries, while next numbers the totals rows and advances only on an
        // insert.
        int n = 0, next = 1;
        for (const auto& [sum, debit, credit] : rows) {
            ++n;
            entry.SetParams({n, 1, QDate(2024, 3, 5), debit, credit, sum, QStringLiteral("Строка %1").arg(n), n});
            entry.Execute();
            for (int side = 0; side < 2; ++side) {
                const int account = side == 0 ? debit : credit;
                // The key varies only with the account, so the four accounts of DocumentRows lead
                // to at most four inserts; later rows find their totals by UPDATE.
                const QString key = MakeTotalsKey(account, 0, 0, 0, 0, 0, 1, 0, QString(), true);
                const double dt = side == 0 ? sum : 0, ct = side == 0 ? 0 : sum;
                update.SetParams({dt, ct, key, year, QStringLiteral("С"), 1});
                update.Execute();
                if (update.RowsAffected() == 0) {
                    insert.SetParams({next++, key, year, QStringLiteral("С"), 1, dt, ct});
                    insert.Execute();
                }
            }
        }
        // Committed before the clock is read, so the figure includes the commit.
        tr.Commit();
        const qint64 ms = clock.elapsed();
        state.counters["post_ms"] = double(ms);
        state.counters["post_us_per_entry"] = double(ms) * 1000.0 / Rows();
    }
}

BENCHMARK(BM_PostAndUnpost_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostAndUnpost_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawInsertAndTotalsUpdates_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bPosting

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
