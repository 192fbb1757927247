// The client data set on 1,000,000 rows of ten columns, side by side with SQLite's
// in-memory database on the same rows: a filter of three terms, an order on two columns,
// key search, locate, and the .cds file. Counters: rows found, bytes per row.
#include "bench/uBenchRatios.h"
#include "fuzz/hostile/HostileFiles.h"
#include "fuzz/hostile/HostileText.h"
#include "platform/cds/uCdsFile.h"
#include "platform/cds/uClientDataSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>
#include <memory>
#include <random>

using namespace cds;

namespace {

// The size of the full data; the scaling benchmarks take the first rows of it, so they must not
// ask for more than this.
constexpr int kRows = 1000000;

// The one source both sides are filled from. In note a null string differs from an empty one, and
// both fillers keep that difference by testing isNull().
struct Row {
    qint64 id;
    QString code;     // "  000123" style, 8 characters
    QString descr;    // Cyrillic words, ~25 characters
    QDate docdate;
    double sum;
    qint64 qty;
    QString del;      // "0" / "1"
    qint64 idacc;
    QString note;     // null in half the rows
    bool budget;
};

// Built on the first call and kept until the program ends. That call is slow, so benchmarks make
// it before their timed loop, directly or through Set() and Db().
const std::vector<Row> &Rows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        out.reserve(kRows);
        // The fixed seed makes the rows repeat from run to run. All columns draw from this one
        // generator, so adding or moving a draw changes the values after it.
        std::mt19937 rng(12345);
        const QStringList words = {"Поставка", "оплата", "счёт", "Ёлки", "аванс", "товар", "услуги", "аренда",
                                   "договор", "ООО", "Ромашка", "возврат", "материалы", "зарплата"};
        std::uniform_int_distribution<int> w(0, int(words.size()) - 1), day(0, 365 * 6), qty(0, 1000),
            acc(1, 500), pct(0, 99), code(0, 999999);
        const QDate base(2005, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            Row r;
            r.id = i + 1;
            // A drawn 4711 becomes "    4711". With the width fixed at 8 and blanks sorting before
            // digits, text order agrees with the order of the numbers.
            r.code = QString::number(code(rng)).rightJustified(8, ' ');
            r.descr = words[w(rng)] + ' ' + words[w(rng)] + ' ' + words[w(rng)];
            // The days run from 0 to 2190, so the dates run from 1 January 2005 to 31 December
            // 2010.
            r.docdate = base.addDays(day(rng));
            // Rounded to two decimals: 12.3456 becomes 1234.56, then 1235, then 12.35.
            r.sum = std::round(std::uniform_real_distribution<double>(0, 100000)(rng) * 100) / 100;
            r.qty = qty(rng);
            r.del = pct(rng) < 10 ? "1" : "0";
            r.idacc = acc(rng);
            // For the other rows note is never assigned and so stays null.
            if (pct(rng) < 50) r.note = QStringLiteral("прим. %1").arg(i);
            r.budget = pct(rng) < 30;
            out.push_back(std::move(r));
        }
        return out;
    }();
    return rows;
}

// Bytes the values themselves take: 8 per number, 4 per date, 1 per flag, 2 per character.
double RawBytesPerRow() {
    // Numbers, the date and the flag make 37 bytes a row, the code 16 and the deletion mark 2, so
    // 55 are fixed; descr and note add the rest. A null note adds nothing.
    double total = 0;
    for (const Row &r : Rows())
        total += 8 + 2.0 * r.code.size() + 2.0 * r.descr.size() + 4 + 8 + 8 + 2.0 * r.del.size() + 8 +
                 2.0 * r.note.size() + 1;
    return total / kRows;
}

// The same with texts in UTF-8 (as SQLite keeps them).
double RawUtf8BytesPerRow() {
    // Here the code takes 8 bytes instead of 16, while a Cyrillic letter takes two bytes in either
    // encoding.
    double total = 0;
    for (const Row &r : Rows())
        total += 8 + r.code.toUtf8().size() + r.descr.toUtf8().size() + 4 + 8 + 8 + r.del.toUtf8().size() + 8 +
                 r.note.toUtf8().size() + 1;
    return total / kRows;
}

// Values are given by position, so BenchProvider::Fetch and BM_Cds_EditRowsCreated must list
// theirs in this same order.
FieldDefs BenchDefs() {
    return {{"ID_", FieldType::Integer},   {"CODE_", FieldType::String, 8}, {"DESCR_", FieldType::String, 60},
            {"DOCDATE_", FieldType::Date}, {"SUM_", FieldType::Float, 0, 2}, {"QTY_", FieldType::Integer},
            {"DEL_", FieldType::String, 1}, {"IDACC_", FieldType::Integer}, {"NOTE_", FieldType::String, 40},
            {"ISBUDJET_", FieldType::Boolean}};
}

// Fills a set through a provider, the way a back end does.
class BenchProvider : public Provider {
public:
    // The number of rows must not exceed kRows: Fetch indexes Rows() without a check.
    explicit BenchProvider(std::size_t rows = kRows) : m_rows(rows) {}
    FieldDefs OpenStatement(const QString &) override { return BenchDefs(); }
    // Takes no notice of the count asked for: one call delivers all m_rows rows and returns false.
    // Filling a set is therefore a single pass over Rows().
    bool Fetch(int, RowSink &sink) override {
        // One vector serves all rows. Each slot is assigned anew for each row, the null note
        // included, so nothing carries over from the row before.
        std::vector<Value> v(10);
        for (std::size_t i = 0; i < m_rows; ++i) {
            const Row &r = Rows()[i];
            v[0] = r.id;
            v[1] = r.code;
            v[2] = r.descr;
            v[3] = r.docdate;
            v[4] = r.sum;
            v[5] = r.qty;
            v[6] = r.del;
            v[7] = r.idacc;
            v[8] = r.note.isNull() ? Value() : Value(r.note);
            v[9] = r.budget;
            sink.AddRow(v);
        }
        return false;
    }
    // Changes are not written anywhere; the benchmarks need the provider for reading alone.
    void ApplyRecord(const Delta &, const DeltaRecord &) override {}

private:
    std::size_t m_rows;
};

// The first `rows` rows in a set of their own (kept for the whole run).
ClientDataSet &SetOf(std::size_t rows) {
    // Benchmarks with the same row count share one set, so each must leave it without an index and
    // without an active filter for the next. In the pair the provider comes first and is destroyed
    // last, so it outlives the set that holds a pointer to it.
    static std::map<std::size_t, std::pair<std::unique_ptr<BenchProvider>, std::unique_ptr<ClientDataSet>>> sets;
    auto &slot = sets[rows];
    // Filled on the first request for this size; later calls return the open set at once.
    if (!slot.second) {
        slot.first = std::make_unique<BenchProvider>(rows);
        slot.second = std::make_unique<ClientDataSet>();
        slot.second->SetProvider(slot.first.get());
        slot.second->Open();
    }
    return *slot.second;
}

ClientDataSet &Set() { return SetOf(kRows); }

// An in-memory database of the first `rows` rows.
sqlite3 *MakeDb(std::size_t rows) {
    // The caller owns the handle and closes it. Db() keeps its own for the whole run, while
    // BM_Sqlite_MemoryScaling closes one in each iteration.
    sqlite3 *d = nullptr;
    sqlite3_open(":memory:", &d);
    // at its best: sorting in memory, with as many helper threads as it takes
    sqlite3_exec(d, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -2000000", nullptr, nullptr, nullptr);
    sqlite3_exec(d,
                 "CREATE TABLE t(id INTEGER, code TEXT, descr TEXT, docdate INTEGER, sum REAL, qty INTEGER, "
                 "del TEXT, idacc INTEGER, note TEXT, isbudjet INTEGER)",
                 nullptr, nullptr, nullptr);
    // One transaction round all the inserts spares a commit for each row.
    sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (std::size_t i = 0; i < rows; ++i) {
        const Row &r = Rows()[i];
        const QByteArray code = r.code.toUtf8(), descr = r.descr.toUtf8(), del = r.del.toUtf8(),
                         note = r.note.toUtf8();
        sqlite3_bind_int64(st, 1, r.id);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on byte
        // arrays that end with this turn of the loop.
        sqlite3_bind_text(st, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, descr.constData(), int(descr.size()), SQLITE_TRANSIENT);
        // Dates are stored as whole Julian day numbers and so compare and sort as integers; 1
        // January 2008 is 2454467.
        sqlite3_bind_int64(st, 4, r.docdate.toJulianDay());
        sqlite3_bind_double(st, 5, r.sum);
        sqlite3_bind_int64(st, 6, r.qty);
        sqlite3_bind_text(st, 7, del.constData(), int(del.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 8, r.idacc);
        // Null stays null, as in BenchProvider, so both sides hold the same missing notes.
        if (r.note.isNull()) sqlite3_bind_null(st, 9);
        else sqlite3_bind_text(st, 9, note.constData(), int(note.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 10, r.budget ? 1 : 0);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
    return d;
}

// Built on first use with all the rows and shared by the SQLite benchmarks, so settings and
// indexes made on this connection last until they are undone.
sqlite3 *Db() {
    static sqlite3 *db = MakeDb(kRows);
    return db;
}

// Runs a query and collects the first column of every row (the rowids found).
std::size_t SqliteCollect(const char *sql, std::vector<qint64> &out, std::function<void(sqlite3_stmt *)> bind = {}) {
    // Preparing the statement is part of each call and so of the time measured. A query that
    // cannot be prepared throws with SQLite's message.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(Db(), sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(Db()));
    if (bind) bind(st);
    // clear() keeps the memory of the vector, so repeated runs with the same vector do not
    // allocate for the results again.
    out.clear();
    while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return out.size();
}

// The same three terms as the SQL in BM_Sqlite_Filter3Terms; the date bound includes 1 January
// 2008 itself.
const char kFilter[] = "(docdate_ >= \"01.01.2008\") and (DEL_ = \"0\") and (SUM_ > 50000)";

// ---------------------------------------------------------------------------------------

void BM_Cds_Filter3Terms(benchmark::State &state) {
    ClientDataSet &set = Set();
    // The set is shared, so the order is cleared first and the filter works on rows without an
    // index.
    set.SetIndexFieldNames("");
    int found = 0;
    for (auto _ : state) {
        // Setting the text, switching the filter on and counting the rows are timed together, so
        // the count found belongs to the measured work.
        set.SetFilter(kFilter);
        set.SetFiltered(true);
        found = set.RecordCount();
        state.PauseTiming();
        // Switched off outside the clock, so that the next iteration has to filter again.
        set.SetFiltered(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = found;
}

void BM_Sqlite_Filter3Terms(benchmark::State &state) {
    // Called for its effect: the database is built here and not in the first timed iteration.
    Db();
    const qint64 from = QDate(2008, 1, 1).toJulianDay();
    std::vector<qint64> ids;
    std::size_t found = 0;
    for (auto _ : state) {
        found = SqliteCollect("SELECT rowid FROM t WHERE docdate >= ? AND del = '0' AND sum > 50000", ids,
                              [&](sqlite3_stmt *st) { sqlite3_bind_int64(st, 1, from); });
    }
    state.counters["rows"] = double(found);
}

// The growth with the rows: 10,000, 100,000 and 1,000,000 (the first rows of the same data).
void BM_Cds_Index2ColumnsScaling(benchmark::State &state) {
    ClientDataSet &set = SetOf(std::size_t(state.range(0)));
    for (auto _ : state) {
        // Naming the columns puts the set in their order, and that is what is timed; clearing them
        // below makes the next iteration start without an order.
        set.SetIndexFieldNames("CODE_;DOCDATE_");
        state.PauseTiming();
        set.SetIndexFieldNames("");
        state.ResumeTiming();
    }
    // Counts rows times iterations, so the report gives rows per second, which can be compared
    // across the three sizes.
    state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_Cds_IndexTextScaling(benchmark::State &state) {
    ClientDataSet &set = SetOf(std::size_t(state.range(0)));
    // The same keys as the SQL side's "descr COLLATE NOCASE, id". Three random words often repeat,
    // and the unique ID_ settles the order of equal texts.
    set.AddIndex({"ByDescrCi", "DESCR_;ID_", "", "DESCR_", IndexDefault});
    for (auto _ : state) {
        set.SetIndexName("ByDescrCi");
        state.PauseTiming();
        set.SetIndexName("");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
}

// An order the rows already stand in (read in the order of their ids): one pass finds them in it.
void BM_Cds_IndexOverRowsInOrder(benchmark::State &state) {
    ClientDataSet &set = SetOf(std::size_t(state.range(0)));
    for (auto _ : state) {
        // The ids rise from 1 without repeats, so the rows are already in this order and CODE_
        // never has to decide between two of them.
        set.SetIndexFieldNames("ID_;CODE_");
        state.PauseTiming();
        set.SetIndexFieldNames("");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
}

// A filter that let every row of an ordered set through, taken off (a report's summary over all
// its rows): the rows stay in the order they stand in.
void BM_Cds_FilterPassingEveryRowOff(benchmark::State &state) {
    ClientDataSet &set = SetOf(std::size_t(state.range(0)));
    // The order is made once, before the loop. The filter "ID_ > 0" holds for each row, since ids
    // start at 1.
    set.SetIndexFieldNames("CODE_;DOCDATE_");
    set.SetFilter("ID_ > 0");
    for (auto _ : state) {
        state.PauseTiming();
        // Switching the filter on is not timed; the measured step is taking it off an ordered set.
        set.SetFiltered(true);
        state.ResumeTiming();
        set.SetFiltered(false);
    }
    // The set is shared, so the filter text and the order are cleared for the benchmarks that
    // follow.
    set.SetFilter("");
    set.SetIndexFieldNames("");
    state.SetItemsProcessed(state.range(0) * state.iterations());
}

// SQLite's ORDER BY over the same first rows; range(1) is the number of its sorter's helper
// threads (PRAGMA threads).
void SqliteOrderBy(benchmark::State &state, const char *sql) {
    // Expects a query whose one parameter is the highest rowid. Rows are inserted in the order of
    // their ids into an empty table, so rowid equals id and "rowid <= 10000" takes the same first
    // rows as SetOf(10000).
    Db();
    sqlite3_exec(Db(), QByteArray("PRAGMA threads = " + QByteArray::number(state.range(1))).constData(), nullptr,
                 nullptr, nullptr);
    std::vector<qint64> ids;
    for (auto _ : state)
        SqliteCollect(sql, ids, [&](sqlite3_stmt *st) { sqlite3_bind_int64(st, 1, state.range(0)); });
    // The setting belongs to the shared connection, so it is put back to no helper threads.
    sqlite3_exec(Db(), "PRAGMA threads = 0", nullptr, nullptr, nullptr);
    // Checks the last result: an order must return as many rows as it was asked for.
    if (ids.size() != std::size_t(state.range(0))) state.SkipWithError("rows lost");
    state.SetItemsProcessed(state.range(0) * state.iterations());
}

void BM_Sqlite_OrderBy2ColumnsScaling(benchmark::State &state) {
    SqliteOrderBy(state, "SELECT rowid FROM t WHERE rowid <= ? ORDER BY code, docdate");
}

void BM_Sqlite_OrderByTextScaling(benchmark::State &state) {
    SqliteOrderBy(state, "SELECT rowid FROM t WHERE rowid <= ? ORDER BY descr COLLATE NOCASE, id");
}

// Keys of the first n rows to look for, in a scattered order, each a copy kept beside the
// next in memory: the searches, not the reads of the benchmark's own table of 1,000,000 rows,
// are measured (both sides look for the same keys in the same order).
struct Probe {
    // The same key in the form each side takes, Value for the set, UTF-8 bytes and a day number
    // for SQLite, so no conversion falls into the timed searches.
    Value code, docdate;
    QByteArray code8;
    qint64 julianDay;
};
const std::vector<Probe> &ProbesOf(std::size_t n) {
    // Kept for each n, so the searches compared at one size run through the same list.
    static std::map<std::size_t, std::vector<Probe>> probes;
    std::vector<Probe> &out = probes[n];
    if (out.empty()) {
        constexpr std::size_t kProbes = 1 << 16;
        out.reserve(kProbes);
        for (std::size_t i = 0; i < kProbes; ++i) {
            // Steps of 7919 scatter the keys: with n = 10,000 the rows are 0, 7919, 5838 and so
            // on. 7919 shares no factor with a power of ten, so all n rows are visited before one
            // repeats; with 1,000,000 rows the 65,536 keys are all from different rows.
            const Row &r = Rows()[(i * 7919) % n];
            // Building the string from its characters makes a real copy; copying the QString would
            // share the memory of the big table.
            out.push_back({Value(QString(r.code.constData(), r.code.size())), Value(r.docdate), r.code.toUtf8(),
                           r.docdate.toJulianDay()});
        }
    }
    return out;
}

void BM_Cds_FindKeyScaling(benchmark::State &state) {
    const std::size_t n = std::size_t(state.range(0));
    ClientDataSet &set = SetOf(n);
    // The order is made before the timed loop, so the searches alone are measured.
    set.SetIndexFieldNames("CODE_;DOCDATE_");
    const std::vector<Probe> &probes = ProbesOf(n);
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        // The list is used round and round when there are more iterations than keys.
        const Probe &p = probes[i++ % probes.size()];
        // The keys come from the rows themselves, so a hit rate below 100 would mean searches that
        // failed to find an existing row.
        hits += set.FindKey({p.code, p.docdate});
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
    set.SetIndexFieldNames("");
}

void BM_Sqlite_FindKeyScaling(benchmark::State &state) {
    const std::size_t n = std::size_t(state.range(0));
    // an index of the first n rows only (the table holds all of them), covering the query
    const QByteArray upTo = QByteArray::number(qulonglong(n));
    // SQLite uses a partial index only if the query's own condition implies the index's. The query
    // therefore repeats "id <= n" with the number written out, not bound. Having id in the index
    // lets the query be answered without reading the table.
    sqlite3_exec(Db(), "CREATE INDEX ix ON t(code, docdate, id) WHERE id <= " + upTo, nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(Db(), "SELECT rowid FROM t WHERE code = ? AND docdate = ? AND id <= " + upTo + " LIMIT 1", -1,
                       &st, nullptr);
    {
        // Asks SQLite for its plan of the same query; the fourth column holds the description.
        // Without the covering index the search would run over something else than n rows, so the
        // benchmark is marked as failed.
        sqlite3_stmt *plan = nullptr;
        sqlite3_prepare_v2(Db(), "EXPLAIN QUERY PLAN SELECT rowid FROM t WHERE code = ? AND docdate = ? AND id <= " +
                                     upTo + " LIMIT 1", -1, &plan, nullptr);
        QByteArray detail;
        while (sqlite3_step(plan) == SQLITE_ROW) detail += reinterpret_cast<const char *>(sqlite3_column_text(plan, 3));
        sqlite3_finalize(plan);
        if (!detail.contains("COVERING INDEX ix")) state.SkipWithError(("not the index of n rows: " + detail).constData());
    }
    const std::vector<Probe> &probes = ProbesOf(n);
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Probe &p = probes[i++ % probes.size()];
        // SQLITE_STATIC makes no copy, which is allowed here because the probes live until the
        // program ends.
        sqlite3_bind_text(st, 1, p.code8.constData(), int(p.code8.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, p.julianDay);
        hits += sqlite3_step(st) == SQLITE_ROW;
        // Ends the search after its one row and makes the statement ready for the next key.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Another benchmark creates an index of the same name on this connection, and later queries
    // should not find this one.
    sqlite3_exec(Db(), "DROP INDEX IF EXISTS ix", nullptr, nullptr, nullptr);
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

// The floor of any search that looks at the rows' keys in memory: a plain binary search over
// the bare keys of the same n rows (the code's characters and the day side by side, 20 bytes a
// row, sorted once), for the same prepared keys. No collation, no values, no cursor: what it
// still gains from 10,000 to 1,000,000 rows is the memory's, not the search's.
struct BareKey {
    // Eight characters of two bytes and a four-byte day make 20 bytes. The comparison goes through
    // the members as declared, so code must stay before day to match the order CODE_;DOCDATE_.
    std::array<char16_t, 8> code{};
    qint32 day = 0;
    auto operator<=>(const BareKey &) const = default;
};
// A code shorter than eight characters is filled up with zeros, a longer one cut to eight. The
// keys and the probes both pass through here, so equal values give equal keys.
BareKey BareKeyOf(const QString &code, qint64 day) {
    BareKey k;
    for (qsizetype i = 0; i < code.size() && i < qsizetype(k.code.size()); ++i) k.code[std::size_t(i)] = code[i].unicode();
    k.day = qint32(day);
    return k;
}

void BM_Floor_SortedKeysScaling(benchmark::State &state) {
    const std::size_t n = std::size_t(state.range(0));
    std::vector<BareKey> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) keys.push_back(BareKeyOf(Rows()[i].code, Rows()[i].docdate.toJulianDay()));
    std::sort(keys.begin(), keys.end());
    std::vector<BareKey> probes;
    // The probes are turned into bare keys before the timing starts, in the same scattered order
    // as for the other two searches.
    for (const Probe &p : ProbesOf(n)) probes.push_back(BareKeyOf(p.code.rawText(), p.julianDay));
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const BareKey &p = probes[i++ % probes.size()];
        // lower_bound gives the first key not less than the probe, which may be a different one or
        // the end, so a hit needs both tests. About 14 halvings are needed for 10,000 keys and 20
        // for 1,000,000.
        const auto it = std::lower_bound(keys.begin(), keys.end(), p);
        hits += it != keys.end() && *it == p;
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

void BM_Sqlite_CreateIndex2Columns(benchmark::State &state) {
    Db();
    for (auto _ : state) {
        // Unlike the index in BM_Sqlite_FindKeyScaling this one covers all the rows and leaves id
        // out.
        sqlite3_exec(Db(), "CREATE INDEX ix ON t(code, docdate)", nullptr, nullptr, nullptr);
        state.PauseTiming();
        // Dropped off the clock, since the next iteration creates an index of the same name.
        sqlite3_exec(Db(), "DROP INDEX ix", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
}



// Locate without an index: the value sits near the end.
void BM_Cds_LocateNoIndex(benchmark::State &state) {
    ClientDataSet &set = Set();
    set.SetIndexFieldNames("");
    // The row at position 999,990, so a search from the front passes nearly the whole set.
    const Row &r = Rows()[kRows - 10];
    int hits = 0;
    for (auto _ : state) {
        // Puts the cursor back on the first row, so that each Locate starts from the same place.
        set.First();
        hits += set.Locate("CODE_;IDACC_", {Value(r.code), Value(r.idacc)}, LocateCaseInsensitive);
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

void BM_Sqlite_LocateNoIndex(benchmark::State &state) {
    Db();
    const Row &r = Rows()[kRows - 10];
    const QByteArray code = r.code.toUtf8();
    std::vector<qint64> ids;
    int hits = 0;
    for (auto _ : state) {
        // LIMIT 1 stops at the first match, as Locate does, so the call adds 1 when the row is
        // found and 0 when not.
        hits += int(SqliteCollect("SELECT rowid FROM t WHERE code = ? COLLATE NOCASE AND idacc = ? LIMIT 1", ids,
                                  [&](sqlite3_stmt *st) {
                                      sqlite3_bind_text(st, 1, code.constData(), int(code.size()), SQLITE_STATIC);
                                      sqlite3_bind_int64(st, 2, r.idacc);
                                  }));
    }
    state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}

// The folder lasts until the program ends, so saving and loading share one file; it is removed
// with the folder.
QString BenchFile() {
    static QTemporaryDir dir;
    return dir.filePath("bench.cds");
}

void BM_Cds_SaveFile(benchmark::State &state) {
    ClientDataSet &set = Set();
    // Each iteration saves to the same path; the size is read once after the loop.
    for (auto _ : state) set.SaveToFile(BenchFile());
    const double bytes = double(QFileInfo(BenchFile()).size());
    state.counters["fileBytesPerRow"] = bytes / kRows;
    state.SetBytesProcessed(qint64(bytes) * state.iterations());
}

void BM_Cds_LoadFile(benchmark::State &state) {
    // When loading is run without the saving benchmark, the file is made here, before the timing.
    if (!QFileInfo::exists(BenchFile())) Set().SaveToFile(BenchFile());
    for (auto _ : state) {
        ClientDataSet loaded;
        loaded.LoadFromFile(BenchFile());
        // The count is used so that the loading cannot be optimised away; closing the set is left
        // off the clock.
        benchmark::DoNotOptimize(loaded.RecordCount());
        state.PauseTiming();
        loaded.Close();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(QFileInfo(BenchFile()).size() * state.iterations());
}

// SQLite's nearest equivalents of saving and loading: the in-memory database written to a
// file with the backup interface, and read back into memory the same way.
QString SqliteFile() {
    static QTemporaryDir dir;
    return dir.filePath("bench.sqlite");
}

// The destination comes first in sqlite3_backup_init. A step of -1 copies all the pages in one go.
void SqliteCopy(sqlite3 *from, sqlite3 *to) {
    sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main");
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
}

void BM_Sqlite_SaveFile(benchmark::State &state) {
    Db();
    for (auto _ : state) {
        state.PauseTiming();
        // Removed off the clock, so that each iteration writes a new file instead of overwriting
        // pages of the last.
        QFile::remove(SqliteFile());
        state.ResumeTiming();
        sqlite3 *file = nullptr;
        sqlite3_open(SqliteFile().toUtf8().constData(), &file);
        SqliteCopy(Db(), file);
        sqlite3_close(file);
    }
    state.counters["fileBytesPerRow"] = double(QFileInfo(SqliteFile()).size()) / kRows;
}

void BM_Sqlite_LoadFile(benchmark::State &state) {
    if (!QFileInfo::exists(SqliteFile())) {
        sqlite3 *file = nullptr;
        sqlite3_open(SqliteFile().toUtf8().constData(), &file);
        SqliteCopy(Db(), file);
        sqlite3_close(file);
    }
    for (auto _ : state) {
        sqlite3 *file = nullptr, *mem = nullptr;
        sqlite3_open(SqliteFile().toUtf8().constData(), &file);
        sqlite3_open(":memory:", &mem);
        SqliteCopy(file, mem);
        // Opening and closing the file belong to the loading time; freeing the copy in memory
        // below does not.
        sqlite3_close(file);
        state.PauseTiming();
        sqlite3_close(mem);
        state.ResumeTiming();
    }
}

void BM_Cds_FillFromProvider(benchmark::State &state) {
    // Makes the source rows now, so that generating them is not counted as filling the set.
    Rows();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Declared before the set and so destroyed after it, because the set keeps a pointer to
        // it.
        BenchProvider p;
        ClientDataSet set;
        set.SetProvider(&p);
        set.Open();
        // Read while the set is still open and full; the last iteration's figure is the one
        // reported.
        bytes = set.MemoryBytes();
    }
    state.counters["bytesPerRow"] = double(bytes) / kRows;
    // Two measures of the bare values, in UTF-16 and in UTF-8, to set beside bytesPerRow: what
    // goes beyond them is the set's own overhead.
    state.counters["rawBytesPerRow"] = RawBytesPerRow();
    state.counters["rawUtf8BytesPerRow"] = RawUtf8BytesPerRow();
}

// The pages of SQLite's table (page count times page size), without its caches.
qint64 SqlitePageBytes(sqlite3 *db) {
    auto pragma = [db](const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return v;
    };
    return pragma("PRAGMA page_count") * pragma("PRAGMA page_size");
}

void BM_Sqlite_Memory(benchmark::State &state) {
    Db();
    qint64 bytes = 0;
    for (auto _ : state) bytes = SqlitePageBytes(Db());
    state.counters["bytesPerRow"] = double(bytes) / kRows;
}

// Memory per row at 10,000 / 100,000 / 1,000,000 rows (the first rows of the same data);
// the time is that of filling (ours through a provider, SQLite by prepared inserts).
void BM_Cds_MemoryScaling(benchmark::State &state) {
    const std::size_t n = std::size_t(state.range(0));
    Rows();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A set of its own, not the shared one from SetOf, so that each size is filled from
        // nothing and measured by itself.
        BenchProvider p(n);
        ClientDataSet set;
        set.SetProvider(&p);
        set.Open();
        bytes = set.MemoryBytes();
    }
    state.counters["bytesPerRow"] = double(bytes) / double(n);
}

void BM_Sqlite_MemoryScaling(benchmark::State &state) {
    const std::size_t n = std::size_t(state.range(0));
    Rows();
    qint64 bytes = 0;
    for (auto _ : state) {
        // A separate database holding just n rows. Db() would show the pages of all 1,000,000.
        sqlite3 *db = MakeDb(n);
        bytes = SqlitePageBytes(db);
        sqlite3_close(db);
    }
    state.counters["bytesPerRow"] = double(bytes) / double(n);
}

}  // namespace

// Editing every row: two values of each record changed and posted, the change log kept.
// Rows read from a storage keep their original version for the log; rows created in the
// set have none. The time per row must not grow with the rows.
void EditEveryRow(ClientDataSet &set) {
    // The fields are looked up once and reused for all rows, so the search by name does not weigh
    // on the time per row.
    Field *sum = set.FieldByName("SUM_");
    Field *descr = set.FieldByName("DESCR_");
    int i = 0;
    for (set.First(); !set.Eof(); set.Next(), ++i) {
        // The order matters: Edit opens the record, the two values are set, and Post closes it
        // before Next moves on. Row 3 gets 1.5 and "Исправлено 3".
        set.Edit();
        sum->SetValue(Value(i * 0.5));
        descr->SetValue(Value(QStringLiteral("Исправлено %1").arg(i)));
        set.Post();
    }
}

void BM_Cds_EditRowsRead(benchmark::State &state) {
    const std::size_t n = std::size_t(state.range(0));
    Rows();
    for (auto _ : state) {
        state.PauseTiming();
        // The edits stay in the set, so each iteration fills a new one and leaves the sets of
        // SetOf as they were read.
        BenchProvider provider(n);
        ClientDataSet set;
        set.SetProvider(&provider);
        set.Open();
        state.ResumeTiming();
        EditEveryRow(set);
        // Two values changed in one record make one change, so the log must count exactly n.
        if (set.ChangeCount() != int(n)) state.SkipWithError("changes lost");
        state.PauseTiming();
        set.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(qint64(n) * state.iterations());
}

void BM_Cds_EditRowsCreated(benchmark::State &state) {
    const std::size_t n = std::size_t(state.range(0));
    const std::vector<Row> &rows = Rows();
    for (auto _ : state) {
        state.PauseTiming();
        ClientDataSet set;
        // No provider here: the set is created empty from the field definitions, and its rows are
        // appended one by one off the clock.
        set.SetFieldDefs(BenchDefs());
        set.CreateDataSet();
        for (std::size_t i = 0; i < n; ++i) {
            const Row &r = rows[i];
            set.Append();
            // Values are set by field number, so they follow the order of BenchDefs.
            const Value v[10] = {r.id, r.code, r.descr, r.docdate, r.sum, r.qty, r.del, r.idacc,
                                 r.note.isNull() ? Value() : Value(r.note), r.budget};
            for (int f = 0; f < 10; ++f) set.SetValue(f, v[f]);
            set.Post();
        }
        state.ResumeTiming();
        EditEveryRow(set);
        // The same n is expected as for rows read: a row appended and then edited still counts as
        // one change.
        if (set.ChangeCount() != int(n)) state.SkipWithError("changes lost");
        state.PauseTiming();
        set.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(qint64(n) * state.iterations());
}

BENCHMARK(BM_Cds_EditRowsRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Cds_EditRowsCreated)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Cds_Index2ColumnsScaling)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Each row count is run with 0 and with 8 helper threads, six runs in all; the names end in both
// numbers, as in "/10000/8", and main asks for them in that form.
BENCHMARK(BM_Sqlite_OrderBy2ColumnsScaling)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 8}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cds_IndexTextScaling)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cds_IndexOverRowsInOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cds_FilterPassingEveryRowOff)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_OrderByTextScaling)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 8}})
    ->Unit(benchmark::kMillisecond);
// Single searches are short, so these three report in microseconds, the other timed benchmarks in
// milliseconds.
BENCHMARK(BM_Cds_FindKeyScaling)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_FindKeyScaling)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_SortedKeysScaling)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cds_Filter3Terms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Filter3Terms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_CreateIndex2Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cds_LocateNoIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_LocateNoIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cds_SaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_SaveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cds_LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_LoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cds_FillFromProvider)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Memory)->Iterations(1);
// One filling is enough to read the memory, so the slow large sizes are not repeated.
BENCHMARK(BM_Cds_MemoryScaling)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_MemoryScaling)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A packet of many fields whose row gives the values in the opposite order: reading grows in
// step with the fields (a search through every field once made it grow with their square).
void BM_Cds_ManyFields(benchmark::State &state) {
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fields.cds"));
    if (!hostile::PutFile(path, hostile::CdsManyFields(n))) {
        state.SkipWithError("cannot write the packet");
        return;
    }
    for (auto _ : state) {
        // A new set for each reading, so the field definitions are built from the file each time.
        cds::ClientDataSet set;
        set.LoadFromFile(path);
        benchmark::DoNotOptimize(set.FieldCount());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_Cds_ManyFields)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // The reporter is handed to the run and receives its results, so the ratios can be printed
    // only after the benchmarks have finished.
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const std::string &ours, const std::string &ref, const char *what) {
        reporter.PrintRatio(ours, ref, what);
    };
    for (const char *n : {"10000", "100000"}) {
        // A benchmark with a minimum time carries it in its name after the argument, so the
        // closing slash ends the number and keeps 10000 apart from 100000.
        const std::string arg = std::string("/") + n + "/";
        ratio("BM_Cds_EditRowsRead" + arg, "BM_Cds_EditRowsCreated" + arg, "the same edits of rows created in memory");
        // Printed for processor time as well as for the time used by the plain ratio.
        reporter.PrintCpuRatio("BM_Cds_EditRowsRead" + arg, "BM_Cds_EditRowsCreated" + arg,
                               "the same edits of rows created in memory");
    }
    for (const char *n : {"10000", "100000", "1000000"}) {
        const std::string arg = std::string("/") + n;
        for (const char *threads : {"/0", "/8"}) {
            // The set's one figure for a size is compared with SQLite twice; the character after
            // the slash, '0' or '8', picks the wording.
            ratio("BM_Cds_Index2ColumnsScaling" + arg, "BM_Sqlite_OrderBy2ColumnsScaling" + arg + threads,
                  threads[1] == '0' ? "SQLite's ORDER BY" : "SQLite's ORDER BY with 8 sorter threads");
            ratio("BM_Cds_IndexTextScaling" + arg, "BM_Sqlite_OrderByTextScaling" + arg + threads,
                  threads[1] == '0' ? "SQLite's ORDER BY (NOCASE)" : "SQLite's ORDER BY (NOCASE) with 8 sorter threads");
        }
        ratio("BM_Cds_FindKeyScaling" + arg, "BM_Sqlite_FindKeyScaling" + arg, "SQLite's indexed search");
        reporter.PrintCpuRatio("BM_Cds_FindKeyScaling" + arg, "BM_Sqlite_FindKeyScaling" + arg, "SQLite's indexed search");
        // Compares bytes, not times. The closing slash is there because a fixed number of
        // iterations is also added to the name.
        reporter.PrintCounterRatio("BM_Cds_MemoryScaling" + arg + "/", "BM_Sqlite_MemoryScaling" + arg + "/",
                                   "bytesPerRow", "SQLite's pages");
    }
    // how each search grows from 10,000 rows (log n alone would give 1.25 and 1.5)
    for (const char *search : {"BM_Cds_FindKeyScaling", "BM_Sqlite_FindKeyScaling", "BM_Floor_SortedKeysScaling"})
        for (const char *n : {"/100000", "/1000000"})
            reporter.PrintCpuRatio(std::string(search) + n, std::string(search) + "/10000", "its time at 10,000 rows");
    // Ten times the fields: about 10 means growth in step with them, while growth with the square
    // would give about 100.
    reporter.PrintCpuRatio("BM_Cds_ManyFields/40000", "BM_Cds_ManyFields/4000", "its time at 4,000 fields (10 for linear)");
    benchmark::Shutdown();
    return 0;
}
