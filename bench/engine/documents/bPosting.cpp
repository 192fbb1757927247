// Posting and unposting a document of 1,000 rows (1,000 entries) on embedded Firebird and on a
// dBASE folder, against the raw limit: a plain prepared INSERT of the same entries into JURN0002
// plus the totals UPDATEs (an INSERT when no row was touched) through the Firebird layer, all in
// one transaction. Figures: milliseconds per run and microseconds per entry.
// Batch: 1,000 documents of 10 rows posted one after another, against the same raw loop with one
// transaction per document (its entries, its totals, its posting mark). Figure: documents per
// second.

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalEntries.h"
#include "platform/firebird/uFbClient.h"
#include "tPostingFixture.h"

#include "uBenchRatios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace tPostingFixture;

namespace bPosting {

// Entries written by the last building run: the raw limit inserts as many.
int& EntriesWritten()
{
    // Stays 0 until a BuildEntries run reaches its end, and each later run overwrites it.
    // BM_RawInsertEntries_Firebird takes 0 as "no count yet" and falls back to three entries per
    // row.
    static int n = 0;
    return n;
}

// Rows of the large document. An unset, unreadable, zero or negative DN_BENCH_POSTING_ROWS gives
// 1000. The variable is read anew on each call, so it has to stay the same through the run: the
// per-entry figures divide by a later call's result.
int Rows()
{
    return qEnvironmentVariableIntValue("DN_BENCH_POSTING_ROWS") > 0 ? qEnvironmentVariableIntValue("DN_BENCH_POSTING_ROWS")
                                                                      : 1000;
}

QList<std::tuple<double, int, int>> DocumentRows()
{
    QList<std::tuple<double, int, int>> rows;
    // Row 0 is 1.00 with Acc41 and Acc50, row 1 is 1.01 with Acc10 and Acc6001, row 3 is 1.03 with
    // Acc10 and Acc50. The account pairs repeat every six rows, so a long document touches few
    // accounts and its totals are mostly updates of rows that exist already.
    for (int i = 0; i < Rows(); ++i)
        rows << std::make_tuple(1.0 + i * 0.01, i % 2 ? Acc10 : Acc41, i % 3 ? Acc6001 : Acc50);
    return rows;
}

// A database for one run, made while the timing is paused; null (the run skipped) when it could
// not be made.
std::unique_ptr<TPostingDb> MakeDb(benchmark::State& state, const QString& kind)
{
    // The timing is still paused when this returns, with a database or with null. A caller that
    // goes on must call ResumeTiming itself, once its own preparation is done.
    state.PauseTiming();
    auto db = std::make_unique<TPostingDb>(kind);
    if (!db->Failure.isEmpty()) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    return db;
}

// The raw limit's statements, prepared once: an entry INSERT into JURN0002 and, per side, the
// totals UPDATE of REG0001 with an INSERT when no row was touched.
class TRawPoster
{
public:
    TRawPoster(TFbDatabase& fb, TFbTransaction& tr, bool posted)
        : FEntry(fb, tr), FUpdate(fb, tr), FInsert(fb, tr)
    {
        // The posting mark is put into the statement's text when it is prepared, so one poster
        // writes either posted or unposted entries. The remaining eight values are parameters, in
        // the order Entry gives them.
        FEntry.Prepare(QStringLiteral("INSERT INTO JURN0002 (ID_, CONNECT_, DOCDATE_, IDACCDT_, IDACCCT_, SUM_, DESCR_, NPP_, "
                                      "ISPOST_, ISHAND_, DEL_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '%1', '0', '0')")
                           .arg(posted ? 1 : 0));
        // The amounts are added to what the row holds, so entries that share an account and period
        // accumulate in one row. The two amounts come first among the parameters and the four key
        // values after them.
        FUpdate.Prepare(QStringLiteral("UPDATE REG0001 SET OBDT3_ = OBDT3_ + ?, OBCT3_ = OBCT3_ + ? WHERE (MDXKEY_ = ?) and "
                                       "(PERIOD_ = ?) and (TYPE_ = ?) and (IDCUR_ = ?)"));
        FInsert.Prepare(QStringLiteral("INSERT INTO REG0001 (ID_, MDXKEY_, PERIOD_, TYPE_, IDCUR_, OBDT3_, OBCT3_) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    }
    // Ids count up from 1 within one poster, whatever the document. A second poster on the same
    // database would start again at 1, so each run makes one poster on its new database.
    void Entry(int document, const QDate& date, int debit, int credit, double sum, int npp)
    {
        FEntry.SetParams({++FEntries, document, date, debit, credit, sum, QStringLiteral("Строка %1").arg(npp), npp});
        FEntry.Execute();
    }
    void Totals(int debit, int credit, double sum)
    {
        // The totals period is the start of 2024. The dates passed to Entry in this benchmark all
        // fall in March 2024, so one constant serves them all.
        static const QDateTime year(QDate(2024, 1, 1), QTime(0, 0));
        // Each entry touches the totals twice. For 1.01 with debit Acc10 and credit Acc6001, the
        // first pass adds 1.01 to the debit turnover and 0 to the credit turnover under the key of
        // Acc10, and the second adds 0 and 1.01 under the key of Acc6001.
        for (int side = 0; side < 2; ++side) {
            const QString key = MakeTotalsKey(side == 0 ? debit : credit, 0, 0, 0, 0, 0, 1, 0, QString(), true);
            const double dt = side == 0 ? sum : 0, ct = side == 0 ? 0 : sum;
            FUpdate.SetParams({dt, ct, key, year, QStringLiteral("С"), 1});
            FUpdate.Execute();
            // No row touched means this key has no totals yet, so the row is inserted with the
            // amounts of this side as its starting turnovers. The INSERT takes them last, after
            // the key values, unlike the UPDATE.
            if (FUpdate.RowsAffected() == 0) {
                FInsert.SetParams({++FTotalsRows, key, year, QStringLiteral("С"), 1, dt, ct});
                FInsert.Execute();
            }
        }
    }

private:
    TFbStatement FEntry, FUpdate, FInsert;
    int FEntries = 0, FTotalsRows = 0;
};

// The raw limit: `work` once per iteration on a new database, timed, inside one started
// transaction that is committed after it; the milliseconds of the run (-1 when skipped).
template <typename F>
qint64 TimedRaw(benchmark::State& state, F work)
{
    qint64 ms = -1;
    for (auto _ : state) {
        auto db = MakeDb(state, QStringLiteral("INTERBASE"));
        if (!db)
            return -1;
        TFbDatabase& fb = db->Host->FIBDatabase;
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        // The clock covers the start of the transaction, the work and the final commit, but not
        // the making of the database.
        TFbTransaction tr(fb);
        tr.Start();
        // `work` may commit and start the transaction again, but must leave it started, because
        // the commit below follows in either case. Statements made inside `work` are destroyed
        // when it returns, before that commit.
        work(fb, tr);
        tr.Commit();
        ms = clock.elapsed();
    }
    return ms;
}

// Posts one large document and then unposts it, with a separate clock reading for each. The
// counters come from this clock, while the benchmark's own time holds both steps and the release
// of the document and database at the end of the pass.
void PostDocument(benchmark::State& state, const QString& kind)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        auto made = MakeDb(state, kind);
        if (!made)
            return;
        TPostingDb& db = *made;
        db.RowDescriptions = true;
        const int op = db.AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
        const int id = db.AddDocument(op, DocumentRows());
        TDocument doc(nullptr, QString::fromUtf8(kKind), id);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const bool posted = doc.Post(true);
        // restart() returns the time so far and sets the clock back to zero, so the unposting
        // below is measured by itself.
        const qint64 postMs = clock.restart();
        // Unposting is tried only after a successful posting, so a failed posting also counts as a
        // failed run.
        const bool unposted = posted && doc.Post(false);
        const qint64 unpostMs = clock.elapsed();
        if (!posted || !unposted)
            state.SkipWithError("posting failed");
        state.counters["post_ms"] = double(postMs);
        state.counters["unpost_ms"] = double(unpostMs);
        // The operation has one template, hence one entry per row, and the row count can stand for
        // the entry count.
        state.counters["post_us_per_entry"] = double(postMs) * 1000.0 / Rows();
    }
}

void BM_PostAndUnpost_Firebird(benchmark::State& s) { PostDocument(s, QStringLiteral("INTERBASE")); }
void BM_PostAndUnpost_Dbf(benchmark::State& s) { PostDocument(s, QStringLiteral("DBF")); }

void BM_RawInsertAndTotalsUpdates_Firebird(benchmark::State& state)
{
    // This does the posting half alone, so its figures compare with post_ms of the document
    // benchmarks and not with their whole time.
    const qint64 ms = TimedRaw(state, [](TFbDatabase& fb, TFbTransaction& tr) {
        TRawPoster raw(fb, tr, true);
        int n = 0;
        for (const auto& [sum, debit, credit] : DocumentRows()) {
            raw.Entry(1, QDate(2024, 3, 5), debit, credit, sum, ++n);
            raw.Totals(debit, credit, sum);
        }
    });
    state.counters["post_ms"] = double(ms);
    state.counters["post_us_per_entry"] = double(ms) * 1000.0 / Rows();
}

// Building the entries of a document of 1,000 rows with three templates per row and writing them
// into the journal of entries (in portions, one transaction), without the totals; the raw limit
// inserts as many entries as were written with one prepared INSERT.
void BuildEntries(benchmark::State& state, const QString& kind)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        auto made = MakeDb(state, kind);
        if (!made)
            return;
        TPostingDb& db = *made;
        db.RowDescriptions = true;
        // Three templates per row: the full sum, a tenth of it with the two accounts exchanged,
        // and a hundredth with the accounts as in the first. With 1,000 rows that makes up to
        // 3,000 entries.
        const int op = db.AddOperation(
            {{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}, {"ДОК.СУМ./10", "КСчТЧ", "СчТЧ"}, {"ДОК.СУМ./100", "СчТЧ", "КСчТЧ"}});
        const int id = db.AddDocument(op, DocumentRows());
        TDocument doc(nullptr, QString::fromUtf8(kKind), id);
        bool created = false;
        std::unique_ptr<TJournalEntries> journal(doc.GetJournalEntries(&created));
        TDnDataContext* ctx = DnDataContext();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        // The transaction is finished here only if this call started it. Otherwise `written` stays
        // false and the run is reported as failed.
        const bool own = ctx->StartTransaction();
        const bool built = journal && doc.BuildEntries(journal.get(), false, true);
        const bool written = own && ctx->FinishTransaction();
        const qint64 ms = clock.elapsed();
        state.PauseTiming();
        // The entries are counted from what was stored, as the space-separated parts of the
        // fixture's text; an empty text gives 0. This happens after the clock was read and with
        // the timing paused, so the reading back costs the figures nothing.
        const int entries = int(db.Entries(id).split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        journal.reset();
        state.ResumeTiming();
        if (!built || !written || entries == 0)
            state.SkipWithError("entries not built");
        state.counters["entries"] = entries;
        state.counters["build_ms"] = double(ms);
        state.counters["us_per_entry"] = entries > 0 ? double(ms) * 1000.0 / entries : 0;
        // Hands the count to BM_RawInsertEntries_Firebird. When both building benchmarks run, the
        // later one's count remains.
        EntriesWritten() = entries;
    }
}

void BM_BuildEntries3_Firebird(benchmark::State& s) { BuildEntries(s, QStringLiteral("INTERBASE")); }
void BM_BuildEntries3_Dbf(benchmark::State& s) { BuildEntries(s, QStringLiteral("DBF")); }

void BM_RawInsertEntries_Firebird(benchmark::State& state)
{
    // When a filter leaves out the building benchmarks there is no count, and three entries per
    // row are assumed: 3,000 for 1,000 rows.
    const int count = EntriesWritten() > 0 ? EntriesWritten() : 3 * Rows();
    const qint64 ms = TimedRaw(state, [count](TFbDatabase& fb, TFbTransaction& tr) {
        // The entries are marked as not posted and Totals is not called, as this is the limit for
        // building entries without totals.
        TRawPoster raw(fb, tr, false);
        for (int n = 1; n <= count; ++n)
            raw.Entry(1, QDate(2024, 3, 5), n % 2 ? Acc10 : Acc41, Acc6001, 1.0 + n * 0.01, n);
    });
    state.counters["entries"] = count;
    state.counters["us_per_entry"] = double(ms) * 1000.0 / count;
}

int BatchDocuments()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_POSTING_DOCS");
    return n > 0 ? n : 1000;
}

constexpr int kBatchRows = 10;

// One row of a batch document, computed from its two numbers alone, so AddBatch and the raw loop
// get the same amounts and accounts without sharing data. Document 205, row 3 gives 1 + 3 + 0.05 =
// 4.05 with Acc10 and Acc50.
std::tuple<double, int, int> BatchRow(int document, int row)
{
    return std::make_tuple(1.0 + row + (document % 100) * 0.01, row % 2 ? Acc10 : Acc41, row % 3 ? Acc6001 : Acc50);
}

// The batch's documents written in one sending per table (journal records, headers, rows); their
// journal record ids.
std::vector<int> AddBatch(TPostingDb& db, int operationId)
{
    TDnDataSet* kinds = db.Host->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kKind)));
    const int kindId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    // Opens a set under the condition SqlText::Nothing(), as the sets here serve to add records
    // and not to read existing ones.
    auto open = [](const char* key) {
        auto set = std::make_unique<TDnDataSet>(nullptr, QString::fromUtf8(key));
        set->AddCondition(SqlText::Nothing(), true);
        set->Open();
        return set;
    };
    auto journal = open("ЖУРНАЛ.ДОКУМЕНТЫ"), headers = open("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"),
         rows = open("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ");
    std::vector<int> ids;
    for (int d = 0; d < BatchDocuments(); ++d) {
        double total = 0;
        // The journal record is filled before the rows exist, so its sum is worked out ahead.
        // Document 0 gives 1 + 2 + ... + 10 = 55, document 205 gives 55.5.
        for (int r = 0; r < kBatchRows; ++r)
            total += std::get<0>(BatchRow(d, r));
        journal->Insert();
        auto put = [](TDnDataSet* set, const char* column, const cds::Value& v) {
            set->SetFieldValue(QString::fromUtf8(column), v);
        };
        put(journal.get(), "_IDCODE_", cds::Value(kindId));
        // The remainder keeps the day between 1 and 28: document 27 falls on 28 March and document
        // 28 on 1 March again.
        put(journal.get(), "_DOCDATE_", cds::Value(QDate(2024, 3, 1 + d % 28)));
        put(journal.get(), "_DOCNUM_", cds::Value(QStringLiteral("П-%1").arg(d + 1)));
        put(journal.get(), "_IDHOPER_", cds::Value(operationId));
        put(journal.get(), "_ISPOST_", cds::Value(QStringLiteral("0")));
        put(journal.get(), "_DEL_", cds::Value(QStringLiteral("0")));
        put(journal.get(), "_IDURL_", cds::Value(1));
        put(journal.get(), "_DOCSUMRUR_", cds::Value(total));
        put(journal.get(), "_DOCSUM_", cds::Value(total));
        journal->Post();
        // The id is read after Post and before anything is sent to the database; the header and
        // rows below need it to point to their journal record.
        const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
        ids.push_back(id);
        headers->Insert();
        put(headers.get(), "_CONNECT_", cds::Value(id));
        headers->Post();
        for (int r = 0; r < kBatchRows; ++r) {
            const auto [sum, debit, credit] = BatchRow(d, r);
            rows->Insert();
            put(rows.get(), "_CONNECT_", cds::Value(id));
            put(rows.get(), "_NPP_", cds::Value(r + 1));
            put(rows.get(), "_SUM_", cds::Value(sum));
            put(rows.get(), "_IDACCBS_", cds::Value(debit));
            put(rows.get(), "_IDACCKS_", cds::Value(credit));
            put(rows.get(), "_DESCR_", cds::Value(QStringLiteral("Строка %1").arg(r + 1)));
            rows->Post();
        }
    }
    // Everything gathered above is sent here, journal records first, then headers, then rows. A
    // failed sending returns an empty list, which PostBatch notices by its size.
    for (auto* set : {journal.get(), headers.get(), rows.get()})
        if (!set->ApplyUpdates(false))
            return {};
    return ids;
}

void PostBatch(benchmark::State& state, const QString& kind)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        auto made = MakeDb(state, kind);
        if (!made)
            return;
        TPostingDb& db = *made;
        const int op = db.AddOperation({{"ДОК.СУМ.", "СчТЧ", "КСчТЧ"}});
        const std::vector<int> ids = AddBatch(db, op);
        if (ids.size() != size_t(BatchDocuments())) {
            state.SkipWithError("documents not written");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        // Each document is opened anew inside the clock, so the figure includes loading it as well
        // as posting it.
        for (int id : ids) {
            TDocument doc(nullptr, QString::fromUtf8(kKind), id);
            if (!doc.Post(true)) {
                state.SkipWithError("posting failed");
                return;
            }
        }
        const qint64 ms = clock.elapsed();
        // The clock counts whole milliseconds, so a very small batch may measure 0; the figure is
        // then 0 instead of a division by zero.
        state.counters["docs_per_s"] = ms > 0 ? BatchDocuments() * 1000.0 / double(ms) : 0;
    }
}

void BM_PostBatch_Firebird(benchmark::State& s) { PostBatch(s, QStringLiteral("INTERBASE")); }
void BM_PostBatch_Dbf(benchmark::State& s) { PostBatch(s, QStringLiteral("DBF")); }

// The raw loop: per document one transaction with its entries, the totals UPDATEs (an INSERT
// when no row was touched) and the journal record's mark, through prepared statements.
void BM_RawBatch_Firebird(benchmark::State& state)
{
    const qint64 ms = TimedRaw(state, [](TFbDatabase& fb, TFbTransaction& tr) {
        TRawPoster raw(fb, tr, true);
        TFbStatement mark(fb, tr);
        mark.Prepare(QStringLiteral("UPDATE JURN0001 SET ISPOST_ = '1' WHERE ID_ = ?"));
        for (int d = 0; d < BatchDocuments(); ++d) {
            for (int r = 0; r < kBatchRows; ++r) {
                const auto [sum, debit, credit] = BatchRow(d, r);
                raw.Entry(d + 1, QDate(2024, 3, 1 + d % 28), debit, credit, sum, r + 1);
                raw.Totals(debit, credit, sum);
            }
            mark.SetParams({d + 1});
            mark.Execute();
            // Ends this document's transaction and starts the next one for the same prepared
            // statements. After the last document the new transaction stays empty, and TimedRaw
            // commits it: 1,000 documents make 1,001 commits.
            tr.Commit();
            tr.Start();
        }
    });
    state.counters["docs_per_s"] = ms > 0 ? BatchDocuments() * 1000.0 / double(ms) : 0;
}

BENCHMARK(BM_PostAndUnpost_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostAndUnpost_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawInsertAndTotalsUpdates_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
// Both building benchmarks are registered ahead of BM_RawInsertEntries_Firebird, which reads the
// count they leave behind. Moving it before them would make it use the assumed count.
BENCHMARK(BM_BuildEntries3_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildEntries3_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawInsertEntries_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostBatch_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostBatch_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawBatch_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bPosting

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios need the results the reporter gathered, so they are printed after the run. The
    // dBASE figures are set against the Firebird raw limit too, as the raw loops exist for
    // Firebird alone.
    reporter.PrintRatio("BM_BuildEntries3_Firebird", "BM_RawInsertEntries_Firebird", "prepared INSERT of the same entries");
    reporter.PrintRatio("BM_BuildEntries3_Dbf", "BM_RawInsertEntries_Firebird", "prepared INSERT of the same entries");
    reporter.PrintRatio("BM_PostBatch_Firebird", "BM_RawBatch_Firebird", "the raw loop of the same documents");
    reporter.PrintRatio("BM_PostBatch_Dbf", "BM_RawBatch_Firebird", "the raw loop of the same documents");
    benchmark::Shutdown();
    return 0;
}
