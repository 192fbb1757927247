// The data set over an embedded Firebird database, side by side with the plain ways of doing
// the same work in the same run:
//   - a journal of 100,000 rows with five reference columns shown by name: the time to the
//     first screen of rows (fetch on demand) and to every row, against the plain client API
//     running the same five joins in the same process (every value decoded into reused
//     buffers), and against isql-fb doing the same (output thrown away);
//   - 10,000 posting-style rows inserted through a data set and saved in one transaction,
//     against a prepared INSERT loop through the Firebird layer.
#include "bench/platform/firebird/bFbPlainApi.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uFbStorage.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "bench/uBenchRatios.h"
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>

namespace bench_data {

// kReferences is also written out in the journal's INSERT, which has nine placeholders (four own
// columns plus five references) and five reference values. Changing it means changing that
// statement too.
constexpr int kJournalRows = 100000;
constexpr int kBookRows = 1000;
constexpr int kReferences = 5;
constexpr int kScreenRows = 40;
constexpr int kPostings = 10000;

const QString kJournalKey = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");
const QString kPostingKey = QStringLiteral("РЕГИСТР.ПРОВОДКИ_БЕНЧ");

// One database, one transaction and one storage serve the benchmarks in turn, so each must leave
// them usable for the next. The three folders are the same temporary directory, which also holds
// the database file.
class TBenchContext : public TDnDataContext
{
public:
    QTemporaryDir Dir;
    TDataDictionary Dict;
    TFbDatabase Db;
    std::unique_ptr<TFbTransaction> Tr;
    // Built on *Tr, which is built on Db. BM_IsqlJournalJoins therefore drops it before detaching
    // Db and makes a new one after attaching.
    std::unique_ptr<TFbDnStorage> Storage_;

    QString DatabaseKind() const override { return QStringLiteral("INTERBASE"); }
    QString ProgramFolder() const override { return Dir.path() + QLatin1Char('/'); }
    QString DataFolder() const override { return Dir.path() + QLatin1Char('/'); }
    QString UserFolder() const override { return Dir.path() + QLatin1Char('/'); }
    TDnStorage* Storage() override { return Storage_.get(); }
    TDataDictionary& Dictionary() override { return Dict; }
    // Ignores the table number and draws from one generator, so ids do not repeat between tables
    // either. The transaction is started on demand, because ClearPostings leaves it committed.
    int NextTableId(int, bool* ok) override
    {
        if (!Tr->Active())
            Tr->Start();
        *ok = true;
        return int(FbGeneratorValue(*Tr, QStringLiteral("DN_TABLEID_"), 1));
    }
};

// The counter is passed by reference and raised first, so one counter numbers the columns of every
// table without repeats. The first column gets ID_ 1 and CODE_ "00001".
TDictColumnRow Column(int owner, int& id, const QString& name, const QString& type, int len, int dec,
                      const QString& typeTxt = QString())
{
    TDictColumnRow r = DataDictionary::MakeColumnRow(name, type, len, dec, name, typeTxt);
    r.ID_ = ++id;
    r.OWNER_ = owner;
    r.CODE_ = QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'));
    return r;
}

// Builds the database on the first call and returns the same object afterwards. Each benchmark
// calls it before its timed loop, so creating and filling the tables is not measured, whichever
// benchmark runs first.
TBenchContext& Context()
{
    static TBenchContext* ctx = [] {
        auto* c = new TBenchContext;
        TFbCreateParams p;
        p.DatabaseName = c->Dir.filePath(QStringLiteral("CDebeton.gdb"));
        p.User = QStringLiteral("DNUSER01");
        TFbDatabase::Create(p);
        c->Db.Attach({p.DatabaseName, p.User, {}, {}, QStringLiteral("UTF8"), 1});
        c->Tr = std::make_unique<TFbTransaction>(c->Db);
        TFbTransaction& tr = *c->Tr;
        tr.Start();
        int columnId = 0;
        QString journalColumns;
        // The journal's columns are gathered here and entered in the dictionary after the loop,
        // since each book adds a reference column. Ids interleave: 1 to 4 for the first columns, 5
        // to 8 for the first book, 9 for REF1_.
        std::vector<TDictColumnRow> journal;
        journal.push_back(Column(100, columnId, QStringLiteral("ID_"), QStringLiteral("N"), 10, 0));
        journal.push_back(Column(100, columnId, QStringLiteral("DOCDATE_"), QStringLiteral("D"), 8, 0));
        journal.push_back(Column(100, columnId, QStringLiteral("NUM_"), QStringLiteral("C"), 10, 0));
        journal.push_back(Column(100, columnId, QStringLiteral("SUM_"), QStringLiteral("N"), 15, 2));
        for (int b = 1; b <= kReferences; ++b) {
            // For b = 1 this gives the table SET0101 and the dictionary number 101. The journal
            // has 100 and the postings table 99, so the numbers do not collide.
            const QString table = QStringLiteral("SET010%1").arg(b);
            const QString key = QStringLiteral("СПРАВОЧНИК.БЕНЧ%1").arg(b);
            FbExecute(tr, QStringLiteral("CREATE TABLE %1 (ID_ INTEGER NOT NULL PRIMARY KEY, CODE_ CHAR(10), "
                                         "DESCR_ VARCHAR(60) CHARACTER SET WIN1251, CONNECT_ INTEGER)").arg(table));
            c->Dict.AddTable({key, table, 100 + b, 0});
            for (const char* name : {"ID_", "CODE_", "DESCR_", "CONNECT_"})
                c->Dict.AddColumn(Column(100 + b, columnId, QString::fromLatin1(name),
                                         QString::fromLatin1(name) == QLatin1String("CODE_") || QString::fromLatin1(name) == QLatin1String("DESCR_")
                                             ? QStringLiteral("C") : QStringLiteral("N"),
                                         QString::fromLatin1(name) == QLatin1String("DESCR_") ? 60 : 10, 0));
            // The book's key, given as the type text, ties the column to its book; ReadRow later
            // asks for the name through IDDESCR_REF1_ and so on.
            journal.push_back(Column(100, columnId, QStringLiteral("REF%1_").arg(b), QStringLiteral("N"), 10, 0, key));
            journalColumns += QStringLiteral(", REF%1_ INTEGER").arg(b);
        }
        FbExecute(tr, QStringLiteral("CREATE TABLE JURN0001 (ID_ INTEGER NOT NULL PRIMARY KEY, DOCDATE_ DATE, NUM_ CHAR(10), "
                                     "SUM_ NUMERIC(15,2)") + journalColumns + QStringLiteral(")"));
        FbExecute(tr, QStringLiteral("CREATE TABLE REG0099 (ID_ INTEGER NOT NULL PRIMARY KEY, DOCDATE_ DATE, IDACCDT_ INTEGER, "
                                     "IDACCCT_ INTEGER, SUM_ NUMERIC(15,2), DESCR_ VARCHAR(60) CHARACTER SET WIN1251)"));
        FbExecute(tr, QStringLiteral("CREATE GENERATOR DN_TABLEID_"));
        // Firebird makes new tables usable at commit, so the structure is committed before the
        // INSERT statements for them are prepared.
        tr.Commit();
        c->Dict.AddTable({kJournalKey, QStringLiteral("JURN0001"), 100, 0});
        for (const auto& col : journal)
            c->Dict.AddColumn(col);
        c->Dict.AddTable({kPostingKey, QStringLiteral("REG0099"), 99, 0});
        for (const auto& [name, type, len, dec] : std::vector<std::tuple<const char*, const char*, int, int>>{
                 {"ID_", "N", 10, 0}, {"DOCDATE_", "D", 8, 0}, {"IDACCDT_", "N", 10, 0}, {"IDACCCT_", "N", 10, 0},
                 {"SUM_", "N", 15, 2}, {"DESCR_", "C", 60, 0}})
            c->Dict.AddColumn(Column(99, columnId, QString::fromLatin1(name), QString::fromLatin1(type), len, dec));

        tr.Start();
        for (int b = 1; b <= kReferences; ++b) {
            TFbStatement ins(c->Db, tr);
            ins.Prepare(QStringLiteral("INSERT INTO SET010%1 VALUES (?, ?, ?, 0)").arg(b));
            for (int i = 1; i <= kBookRows; ++i) {
                ins.SetParams({i, QString::number(i), QStringLiteral("Элемент %1 книги %2").arg(i).arg(b)});
                ins.Execute();
            }
        }
        TFbStatement ins(c->Db, tr);
        ins.Prepare(QStringLiteral("INSERT INTO JURN0001 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate day(2024, 1, 1);
        for (int i = 1; i <= kJournalRows; ++i) {
            // Each reference is 1 plus a remainder below 1000, so it hits an existing book row.
            // Row 3 is dated 4 January 2024, has the sum 0.03 and refers to 4, 22, 40, 52 and 94.
            ins.SetParams({i, day.addDays(i % 365), QString::number(i), i * 0.01, 1 + i % kBookRows,
                           1 + (i * 7) % kBookRows, 1 + (i * 13) % kBookRows, 1 + (i * 17) % kBookRows,
                           1 + (i * 31) % kBookRows});
            ins.Execute();
        }
        // Lifts the generator above the ids 1 to 100,000 written directly, so that ids drawn later
        // do not meet them.
        FbExecute(tr, QStringLiteral("SET GENERATOR DN_TABLEID_ TO 1000000"));
        tr.Commit();
        c->Storage_ = std::make_unique<TFbDnStorage>(tr);
        // The data sets below are given a dictionary key but no database, so the context must be
        // in place before one is opened.
        SetDnDataContext(c);
        return c;
    }();
    return *ctx;
}

// Reads the five reference names of the current row, as a grid shows them.
qint64 ReadRow(TDnDataSet& set)
{
    // The lengths are summed so that the caller has a result for DoNotOptimize, which keeps the
    // reads from being removed.
    qint64 chars = 0;
    for (int b = 1; b <= kReferences; ++b)
        chars += set.ctClientDataSet1->FieldByName(QStringLiteral("IDDESCR_REF%1_").arg(b))->DisplayText().size();
    return chars;
}

void BM_JournalFirstScreen(benchmark::State& state)
{
    Context();
    for (auto _ : state) {
        // Created, opened and destroyed inside the iteration, so the cost of opening belongs to
        // the time to the first screen.
        TDnDataSet set(nullptr, kJournalKey, -1, true);
        set.SetFetchAll(false);
        if (!set.Open()) {
            state.SkipWithError("open failed");
            return;
        }
        qint64 chars = 0;
        set.First();
        // The limit is tested before Fetch, so the loop ends after 40 rows without asking for a
        // 41st.
        for (int i = 0; i < kScreenRows && set.Fetch(); ++i)
            chars += ReadRow(set);
        benchmark::DoNotOptimize(chars);
    }
}

void BM_JournalAllRows(benchmark::State& state)
{
    Context();
    for (auto _ : state) {
        TDnDataSet set(nullptr, kJournalKey, -1, true);
        if (!set.Open()) {
            state.SkipWithError("open failed");
            return;
        }
        qint64 chars = 0;
        int rows = 0;
        set.First();
        while (set.Fetch()) {
            chars += ReadRow(set);
            ++rows;
        }
        // Lost rows would shorten the time, so a wrong count is reported as an error.
        if (rows != kJournalRows)
            state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(chars);
    }
    // The library multiplies the count by the iterations and divides by the real time: three
    // passes in 1.5 s give 300,000 / 1.5 = 200,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(kJournalRows, benchmark::Counter::kIsIterationInvariantRate);
}

// The journal's rows with the names of their five references, as one statement.
QString JournalJoins()
{
    // The plain API and isql-fb share this text, so both run the same query. For b = 2 it adds
    // B2.DESCR_ and a join of SET0102 on B2.ID_ = J.REF2_. A LEFT JOIN keeps journal rows without
    // a match.
    QString select = QStringLiteral("SELECT J.ID_, J.DOCDATE_, J.NUM_, J.SUM_");
    QString joins;
    for (int b = 1; b <= kReferences; ++b) {
        select += QStringLiteral(", B%1.DESCR_").arg(b);
        joins += QStringLiteral(" LEFT JOIN SET010%1 B%1 ON B%1.ID_ = J.REF%1_").arg(b);
    }
    return select + QStringLiteral(" FROM JURN0001 J") + joins;
}

void BM_PlainApiJournalJoins(benchmark::State& state)
{
    TBenchContext& ctx = Context();
    const QByteArray sql = JournalJoins().toUtf8();
    for (auto _ : state) {
        // A transaction separate from ctx.Tr on the same connection; its start and commit are part
        // of the measured time.
        isc_tr_handle tr = bFbPlainApi::Start(*ctx.Db.Handle());
        const bFbPlainApi::TFetchTotals t = bFbPlainApi::FetchAll(*ctx.Db.Handle(), tr, sql.constData());
        bFbPlainApi::Commit(tr);
        if (t.Rows != kJournalRows)
            state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(t.Chars);
    }
    state.counters["rows/s"] = benchmark::Counter(kJournalRows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IsqlJournalJoins(benchmark::State& state)
{
    TBenchContext& ctx = Context();
    QFile script(ctx.Dir.filePath(QStringLiteral("join.sql")));
    script.open(QIODevice::WriteOnly);
    // isql-fb connects on its own with the same path and user. OUTPUT /dev/null discards the rows,
    // and the bare OUTPUT ends that redirection.
    script.write("SET NAMES UTF8;\nSET SQL DIALECT 1;\nCONNECT '" + ctx.Db.Params().DatabaseName.toUtf8()
                 + "' USER 'DNUSER01';\nOUTPUT /dev/null;\n" + JournalJoins().toUtf8()
                 + ";\nOUTPUT;\nQUIT;\n");
    // Closing flushes the script to disk before the child process reads it.
    script.close();
    // The embedded engine opens the file for one process at a time: isql-fb gets it alone.
    ctx.Storage_.reset();
    // Firebird refuses to detach a connection that still has an open transaction.
    if (ctx.Tr->Active())
        ctx.Tr->Commit();
    // Copied before detaching, to attach with the same parameters after the loop.
    const TFbConnectParams params = ctx.Db.Params();
    ctx.Db.Detach();
    for (auto _ : state) {
        QProcess isql;
        // The measured time covers the whole process: start, connection, query and output.
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script.fileName()});
        if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
            const QByteArray why = isql.readAllStandardError() + isql.readAllStandardOutput();
            state.SkipWithError(("isql-fb failed: " + why.left(300)).constData());
            // Leaves the loop but not the function, because the database must be attached again
            // for the benchmarks that follow.
            break;
        }
    }
    // Attaching comes first, then a storage on the same Tr. The context need not be set again, as
    // Storage() returns whatever Storage_ holds at the time.
    ctx.Db.Attach(params);
    ctx.Storage_ = std::make_unique<TFbDnStorage>(*ctx.Tr);
    state.counters["rows/s"] = benchmark::Counter(kJournalRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Empties the table so that the next iteration starts from the same state. The commit leaves the
// transaction inactive, so the next user has to start it.
void ClearPostings(TBenchContext& ctx)
{
    if (!ctx.Tr->Active())
        ctx.Tr->Start();
    FbExecute(*ctx.Tr, QStringLiteral("DELETE FROM REG0099"));
    ctx.Tr->Commit();
}

void BM_PostingThroughDataSet(benchmark::State& state)
{
    TBenchContext& ctx = Context();
    for (auto _ : state) {
        TDnDataSet set(nullptr, kPostingKey, -1);
        set.AddCondition(QStringLiteral("ID_ = 0"));  // an empty selection to append to
        if (!set.Open()) {
            state.SkipWithError("open failed");
            return;
        }
        const QDate day(2024, 3, 1);
        for (int i = 1; i <= kPostings; ++i) {
            // The values match those of BM_PostingPlainInsert row by row: posting 10 gets 13, 20
            // and the sum 5. Fields are addressed by the column name with an underscore in front.
            set.Insert();
            set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(day));
            set.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(10 + i % 7));
            set.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(20 + i % 5));
            set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(i * 0.5));
            set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Проводка %1").arg(i)));
            set.Post();
        }
        if (!set.ApplyUpdates())
            state.SkipWithError("saving failed");
        // Deleting the rows is not part of saving them, so it is kept out of the time. The data
        // set is destroyed after the clock resumes, so that is counted.
        state.PauseTiming();
        ClearPostings(ctx);
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(kPostings, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PostingPlainInsert(benchmark::State& state)
{
    TBenchContext& ctx = Context();
    for (auto _ : state) {
        // ClearPostings leaves the transaction committed, so from the second pass on it has to be
        // started here.
        if (!ctx.Tr->Active())
            ctx.Tr->Start();
        TFbStatement ins(ctx.Db, *ctx.Tr);
        ins.Prepare(QStringLiteral("INSERT INTO REG0099 (ID_, DOCDATE_, IDACCDT_, IDACCCT_, SUM_, DESCR_) VALUES (?, ?, ?, ?, ?, ?)"));
        const QDate day(2024, 3, 1);
        for (int i = 1; i <= kPostings; ++i) {
            // One generator call per row belongs to the measured work, since the INSERT needs the
            // id as a parameter.
            const int id = int(FbGeneratorValue(*ctx.Tr, QStringLiteral("DN_TABLEID_"), 1));
            ins.SetParams({id, day, 10 + i % 7, 20 + i % 5, i * 0.5, QStringLiteral("Проводка %1").arg(i)});
            ins.Execute();
        }
        // The commit is timed too, because the rows are not saved before it.
        ctx.Tr->Commit();
        state.PauseTiming();
        ClearPostings(ctx);
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(kPostings, benchmark::Counter::kIsIterationInvariantRate);
}

// Real time is used because isql-fb works in a child process, whose CPU time is not counted in
// this one.
BENCHMARK(BM_JournalFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_JournalAllRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainApiJournalJoins)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_IsqlJournalJoins)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PostingThroughDataSet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PostingPlainInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace bench_data

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // No one answers questions during a measurement.
    SetMessagesSuppressed(true);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const char* prefix) { return reporter.Find(prefix); };
    // A benchmark left out by a filter has no time to compare; the checks for a positive value
    // skip its line and prevent a division by zero.
    const double plain = find("BM_PlainApiJournalJoins");
    for (const char* other : {"BM_JournalAllRows", "BM_IsqlJournalJoins"})
        if (plain > 0 && find(other) > 0)
            std::cout << other << ": " << find(other) / plain << " x the plain client API\n";
    const double insert = find("BM_PostingPlainInsert");
    // With 1200 ms here and 400 ms for the plain INSERT this prints 3 x.
    if (insert > 0 && find("BM_PostingThroughDataSet") > 0)
        std::cout << "BM_PostingThroughDataSet: " << find("BM_PostingThroughDataSet") / insert << " x the layer's prepared INSERT\n";
    benchmark::Shutdown();
    return 0;
}
