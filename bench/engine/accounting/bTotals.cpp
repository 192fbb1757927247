// The bookkeeping totals side by side with the independent engines, in one run.
//
// Turnover sheet: a generated book (DN_BENCH_BOOK entries, 100,000 by default, over two years,
// 300 accounts, a third with analytics) posted into an embedded Firebird database; CalculateTotals
// plus a roll-up by account for whole months and for partial first and last months, against
// `ledger balance` and `hledger balance` over the same periods of the same journal.
//
// Export: the posted entries of the same book written as an hledger/ledger journal, against
// `hledger balance` of every account reading the written file.
//
// Posting: books of 2,000 and 20,000 entries (DN_BENCH_POST, when set, gives the one size to run)
// by statements (Firebird), standalone (dBASE) and as a bulk rebuild (Firebird), against a plain
// prepared UPDATE-or-INSERT loop through the Firebird layer over the same rows (the raw limit);
// each with its time per entry, which stays the same as the book grows. The run ends with the ratios
// of the time per entry: the dBASE road at 20,000 entries to itself at 2,000 and to the Firebird
// statements road and the raw loop at 20,000.

#include "bench/uBenchRatios.h"
#include "bench/uBenchTotals.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/firebird/uFbClient.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>

namespace bTotals {

int EnvCount(const char* name, int fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

// A generated book in a folder of its own.
struct TGenerated
{
    QTemporaryDir Dir;
    QString Folder;
    explicit TGenerated(int entries)
    {
        Folder = Dir.filePath(QStringLiteral("book"));
        QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral(DN_SOURCE_DIR "/scripts/gen_totals_book.py"), QStringLiteral("--seed"),
                           QStringLiteral("1"), QStringLiteral("--entries"), QString::number(entries),
                           QStringLiteral("--accounts"), QStringLiteral("300"), QStringLiteral("--out"), Folder});
    }
    QString File(const char* name) const { return Folder + QLatin1Char('/') + QString::fromLatin1(name); }
};

// A database with the book posted by a road; the host stays the data layer's context.
struct TPosted
{
    QTemporaryDir Dir;
    std::unique_ptr<TTotalsHost> Host;
    TTotalsBook Book;
    bool Ok = false;
    TPosted(const TGenerated& g, const QString& kind, bool post, const QString& road)
    {
        Host = std::make_unique<TTotalsHost>(kind, Dir.filePath(kind == QLatin1String("DBF") ? QStringLiteral("dbf")
                                                                                               : QStringLiteral("b.fdb")),
                                             QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
        if (!Host->Open(true) || !Host->WriteOptions(1, QDate(2024, 12, 31)))
            return;
        if (!Book.ReadChart(g.File("chart.csv")) || !Book.ReadEntries(g.File("entries.csv")) || !Book.StoreChart()
            || !Host->Reload())
            return;
        Ok = true;
        if (post) {
            TBookkeepingTotals totals;
            totals.Quiet = true;
            Ok = Book.StoreAndPost(totals, road);
        }
    }
};

TGenerated& TurnoverBook()
{
    static TGenerated book(EnvCount("DN_BENCH_BOOK", 100000));
    return book;
}

TPosted& TurnoverDb()
{
    static TPosted db(TurnoverBook(), QStringLiteral("INTERBASE"), true, QStringLiteral("bulk"));
    return db;
}

struct TPeriod { QDate From, To; };
const TPeriod kWhole{{2024, 2, 1}, {2024, 10, 31}};
const TPeriod kPartial{{2024, 2, 10}, {2024, 10, 20}};

void Sheet(benchmark::State& state, const TPeriod& p)
{
    TPosted& db = TurnoverDb();
    if (!db.Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    TBookkeepingTotals totals;
    totals.Quiet = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(TotalsToolBalance(totals, p.From, p.To));
    state.counters["rows"] = totals.MainDataSet->RecordCount();
}

// Runs the engine with the arguments once per iteration (the journals are UTF-8, which hledger
// reads under a UTF-8 locale).
void RunEngine(benchmark::State& state, const char* engine, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (auto _ : state) {
        QProcess proc;
        proc.setProcessEnvironment(env);
        proc.start(QString::fromLatin1(engine), args);
        if (!proc.waitForFinished(600000) || proc.exitCode() != 0) {
            state.SkipWithError("engine failed or missing");
            return;
        }
        benchmark::DoNotOptimize(proc.readAllStandardOutput().size());
    }
}

void Engine(benchmark::State& state, const char* engine, const TPeriod& p)
{
    const QString journal = TurnoverBook().File("book.journal");
    QStringList args{QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("-b"),
                     p.From.toString(Qt::ISODate), QStringLiteral("-e"), p.To.addDays(1).toString(Qt::ISODate)};
    if (QString::fromLatin1(engine) == QLatin1String("hledger"))
        args << QStringLiteral("--depth") << QStringLiteral("1");
    RunEngine(state, engine, args);
}

void BM_Totals_WholeMonths(benchmark::State& s) { Sheet(s, kWhole); }
void BM_Totals_PartialMonths(benchmark::State& s) { Sheet(s, kPartial); }
void BM_Ledger_WholeMonths(benchmark::State& s) { Engine(s, "ledger", kWhole); }
void BM_Ledger_PartialMonths(benchmark::State& s) { Engine(s, "ledger", kPartial); }
void BM_Hledger_WholeMonths(benchmark::State& s) { Engine(s, "hledger", kWhole); }
void BM_Hledger_PartialMonths(benchmark::State& s) { Engine(s, "hledger", kPartial); }
BENCHMARK(BM_Totals_WholeMonths)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ledger_WholeMonths)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hledger_WholeMonths)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Totals_PartialMonths)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ledger_PartialMonths)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hledger_PartialMonths)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- posting ----

TGenerated& PostingBook(int entries)
{
    static std::map<int, std::unique_ptr<TGenerated>> books;
    std::unique_ptr<TGenerated>& book = books[entries];
    if (!book)
        book = std::make_unique<TGenerated>(entries);
    return *book;
}

void PostingSizes(benchmark::internal::Benchmark* b)
{
    const int only = EnvCount("DN_BENCH_POST", 0);
    if (only > 0)
        b->Arg(only);
    else
        b->Arg(2000)->Arg(20000);
}

void CountEntries(benchmark::State& state, std::size_t entries)
{
    state.counters["entries"] = double(entries);
    state.counters["per_entry"] = benchmark::Counter(double(entries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- export ----

// The journal the posted book is exported to, written once; the entries it holds (0 when it
// could not be written).
QString ExportFile()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("export.journal"));
}

int ExportedEntries()
{
    static const int entries = [] {
        TLedgerJournalExport exporter;
        return TurnoverDb().Ok && exporter.WriteFile(ExportFile()) ? exporter.Written : 0;
    }();
    return entries;
}

// The posted entries of the turnover book exported as an hledger/ledger journal.
void BM_Export_Journal(benchmark::State& state)
{
    TPosted& db = TurnoverDb();
    if (!db.Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    TLedgerJournalExport exporter;
    for (auto _ : state)
        if (!exporter.WriteFile(ExportFile())) {
            state.SkipWithError("export failed");
            return;
        }
    CountEntries(state, std::size_t(exporter.Written));
}

// hledger's balance of every account over the exported journal.
void BM_Hledger_BalanceOfExport(benchmark::State& state)
{
    const int entries = ExportedEntries();
    if (entries == 0) {
        state.SkipWithError("export failed");
        return;
    }
    RunEngine(state, "hledger", {QStringLiteral("-f"), ExportFile(), QStringLiteral("balance"), QStringLiteral("--flat")});
    CountEntries(state, std::size_t(entries));
}

// One iteration each: the time per entry is the run's time over the entries.
BENCHMARK(BM_Export_Journal)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Hledger_BalanceOfExport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void Post(benchmark::State& state, const QString& kind, const QString& road)
{
    for (auto _ : state) {
        state.PauseTiming();
        TPosted db(PostingBook(int(state.range(0))), kind, false, road);
        if (!db.Ok) {
            state.SkipWithError("database not made");
            return;
        }
        TBookkeepingTotals totals;
        totals.Quiet = true;
        state.ResumeTiming();
        if (!db.Book.StoreAndPost(totals, road))
            state.SkipWithError("posting failed");
        CountEntries(state, db.Book.Entries.size());
    }
}

void BM_Post_Statements_Firebird(benchmark::State& s) { Post(s, QStringLiteral("INTERBASE"), QStringLiteral("statements")); }
void BM_Post_Standalone_Dbf(benchmark::State& s) { Post(s, QStringLiteral("DBF"), QStringLiteral("standalone")); }
void BM_Post_Bulk_Firebird(benchmark::State& s) { Post(s, QStringLiteral("INTERBASE"), QStringLiteral("bulk")); }

// The raw limit: the same entries stored, then one prepared UPDATE (and an INSERT when it touched
// no row) per side through the Firebird layer, keys and amounts bound, in one transaction.
void BM_Post_RawPreparedLoop_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TPosted db(PostingBook(int(state.range(0))), QStringLiteral("INTERBASE"), false, QString());
        if (!db.Ok) {
            state.SkipWithError("database not made");
            return;
        }
        QHash<QString, int> ids;
        for (std::size_t i = 0; i < db.Book.Accounts.size(); ++i)
            ids.insert(db.Book.Accounts[i].Code, int(i) + 1);
        TFbDatabase& fb = db.Host->FIBDatabase;
        state.ResumeTiming();
        TFbTransaction tr(fb);
        tr.Start();
        TFbStatement update(fb, tr), insert(fb, tr);
        update.Prepare(QStringLiteral("UPDATE REG0001 SET OBDT1_ = OBDT1_ + ? WHERE (MDXKEY_ = ?) and (PERIOD_ = ?) and "
                                      "(TYPE_ = ?) and (IDCUR_ = ?)"));
        insert.Prepare(QStringLiteral("INSERT INTO REG0001 (ID_, MDXKEY_, PERIOD_, TYPE_, IDCUR_, OBDT1_) VALUES (?, ?, ?, ?, ?, ?)"));
        int next = 1;
        for (const TBookEntry& e : db.Book.Entries) {
            if (!e.Posted)
                continue;
            for (int side = 0; side < 2; ++side) {
                const QString& code = side == 0 ? e.Debit : e.Credit;
                if (code.isEmpty())
                    continue;
                const auto& a = side == 0 ? e.DtAnl : e.CtAnl;
                const QString key = MakeTotalsKey(ids.value(code), a[0], a[1], a[2], a[3], a[4], e.LegalEntity, e.Sector,
                                                  side == 0 ? e.DtKind : e.CtKind, true);
                const QVariantList values{MoneyToDouble(e.Amount), key, QDateTime(QDate(e.Date.year(), 1, 1), QTime(0, 0)),
                                          QStringLiteral("С"), e.Currency == 0 ? 1 : e.Currency};
                update.SetParams(values);
                update.Execute();
                if (update.RowsAffected() == 0) {
                    insert.SetParams({next++, key, values[2], values[3], values[4], values[0]});
                    insert.Execute();
                }
            }
        }
        tr.Commit();
        CountEntries(state, db.Book.Entries.size());
    }
}

BENCHMARK(BM_Post_Statements_Firebird)->Apply(PostingSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Post_Standalone_Dbf)->Apply(PostingSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Post_Bulk_Firebird)->Apply(PostingSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Post_RawPreparedLoop_Firebird)->Apply(PostingSizes)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bTotals

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Posting's time per entry as the book grows, and against the other roads at the larger size.
    const std::string dbf = "BM_Post_Standalone_Dbf/";
    reporter.PrintCounterRatio(dbf + "20000", dbf + "2000", "per_entry", "the same road at 2,000 entries");
    reporter.PrintCounterRatio("BM_Post_Statements_Firebird/20000", "BM_Post_Statements_Firebird/2000", "per_entry",
                               "the same road at 2,000 entries");
    reporter.PrintCounterRatio(dbf + "20000", "BM_Post_Statements_Firebird/20000", "per_entry",
                               "the Firebird statements road");
    reporter.PrintCounterRatio(dbf + "20000", "BM_Post_RawPreparedLoop_Firebird/20000", "per_entry",
                               "the raw prepared loop on Firebird");
    // The same by processor time, for a machine that other work shares.
    const double small = reporter.FindCpu(dbf + "2000"), large = reporter.FindCpu(dbf + "20000");
    if (small > 0 && large > 0)
        std::cout << dbf << "20000: " << (large / 20000) / (small / 2000)
                  << " x the same road at 2,000 entries per entry (processor time)\n";
    reporter.PrintCpuRatio(dbf + "20000", "BM_Post_Statements_Firebird/20000", "the Firebird statements road");
    benchmark::Shutdown();
    return 0;
}
