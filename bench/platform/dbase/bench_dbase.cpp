// Scanning and filtering a table of 1,000,000 records, against a minimal C decoder of the same
// file in the same process (the reference), python3-dbfread reading it, and the raw read speed
// of the file (cat to /dev/null), in one run. The ratios are printed at the end.
#include "uBenchCDecoder.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfProvider.h"
#include "platform/dbase/uDbfTable.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "bench/uBenchRatios.h"
#include "fuzz/hostile/HostileDbf.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

using namespace dbase;

namespace {

constexpr int Rows = 1000000;

QString Folder() { return QDir::tempPath() + QStringLiteral("/dn_dbase_bench"); }
QString TableFile() { return Folder() + QStringLiteral("/BENCH.DBF"); }

void EnsureTable()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QDir().mkpath(Folder());
    {
        TDbfTable probe(TableFile());
        if (QFileInfo::exists(TableFile())) {
            try {
                probe.Open();
                if (probe.RecordCount() == uint32_t(Rows))
                    return;
            } catch (...) {
            }
        }
    }
    TDbfTable::Create(TableFile(),
                      {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Numeric("CONNECT_", 10, 0), TDbfFieldDef::Date("DOCDATE_"),
                       TDbfFieldDef::Char("CODE_", 10), TDbfFieldDef::Char("DESCR_", 40), TDbfFieldDef::Numeric("SUM_", 15, 2),
                       TDbfFieldDef::Char("DEL_", 1)},
                      TDbfLevel::dBase4);
    TDbfTable t(TableFile());
    t.Open();
    const QDate base(2005, 1, 1);
    for (int start = 0; start < Rows; start += 100000) {
        TDbfTransaction tr(t);
        for (int i = start; i < start + 100000; ++i)
            tr.Append({{0, i + 1}, {1, i % 50}, {2, base.addDays(i % 1500)}, {3, QStringLiteral("К-%1").arg(i % 997)},
                       {4, QStringLiteral("Документ номер %1 от контрагента").arg(i)}, {5, (i % 10007) * 1.25}, {6, i % 13 == 0 ? "1" : "0"}});
        tr.Commit();
    }
}

double Seconds(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RunShell(benchmark::State& state, const QString& command)
{
    EnsureTable();
    for (auto _ : state) {
        const double s = Seconds([&] {
            if (std::system(command.toLocal8Bit().constData()) != 0)
                state.SkipWithError("command failed");
        });
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(TableFile()).size());
}

void BM_RawReadCat(benchmark::State& state) { RunShell(state, QStringLiteral("cat '%1' > /dev/null").arg(TableFile())); }

void BM_PythonDbfread(benchmark::State& state)
{
    const QString py = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    RunShell(state, QStringLiteral("%1 -c \"import sys, dbfread\nn = 0\nfor r in dbfread.DBF(sys.argv[1], encoding='cp866'):\n    n += 1\n\" '%2'")
                        .arg(py, TableFile()));
}

// The reference: the minimal C decoder of the same file (uBenchCDecoder.h).
void BM_CDecoderScan(benchmark::State& state)
{
    EnsureTable();
    const QByteArray path = QFile::encodeName(TableFile());
    for (auto _ : state)
        if (CDecodeTable(path) < 0) {
            state.SkipWithError("cannot read");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * Rows);
}

// Every record, every field decoded into the client data set's values.
void BM_ScanDecodeAll(benchmark::State& state)
{
    EnsureTable();
    TDbfTable t(TableFile());
    t.Open();
    const int fields = int(t.Fields().size());
    std::vector<cds::Value> values(static_cast<size_t>(fields));
    for (auto _ : state) {
        int64_t n = 0;
        t.Scan([&](const TDbfRecord& r) {
            if (r.Deleted())
                return true;
            for (int f = 0; f < fields; ++f)
                DbfReadValue(r, f, values[size_t(f)]);
            benchmark::DoNotOptimize(values.data());
            ++n;
            return true;
        });
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Rows);
}

// Every record read into a client data set through the provider: each field decoded
// straight into the set's columns.
void BM_ScanIntoDataSet(benchmark::State& state)
{
    EnsureTable();
    TDbfDatabase db(Folder());
    int rows = 0;
    for (auto _ : state) {
        TDbfProvider provider(db);
        cds::ClientDataSet set;
        set.SetProvider(&provider);
        set.SetCommandText(QStringLiteral("SELECT * FROM BENCH"));
        set.Open();
        rows = set.RecordCount();
        state.PauseTiming();
        set.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(int64_t(state.iterations()) * Rows);
}

// A selection the program makes: a date period and a connect id, the rows read in full.
void BM_SelectWhere(benchmark::State& state)
{
    EnsureTable();
    TDbfDatabase db(Folder());
    int64_t rows = 0;
    for (auto _ : state) {
        auto q = db.Select(QStringLiteral("SELECT * FROM BENCH WHERE ((connect_ = 7) and  (docdate_ >= \"01.01.2008\")) and (DEL_ <> '1')"));
        rows = 0;
        q->Fetch(-1, [&](std::vector<cds::Value>&) { ++rows; });
    }
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(int64_t(state.iterations()) * Rows);
}

// Filtering only: the condition evaluated on every record, nothing fetched.
void BM_FilterOnly(benchmark::State& state)
{
    EnsureTable();
    TDbfDatabase db(Folder());
    for (auto _ : state) {
        auto q = db.Select(QStringLiteral("SELECT ID_ FROM BENCH WHERE (docdate_ >= \"01.01.2008\") and (CODE_ = 'К-5')"));
        benchmark::DoNotOptimize(q->RowCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Rows);
}

// One record changed by a save, in a table of 1,000,000 records with a unique index on ID_:
// the undo journal, the record, the header and the index file.
void BM_SaveOneRecordIndexed(benchmark::State& state)
{
    EnsureTable();
    const QString copy = Folder() + QStringLiteral("/BENCHIX.DBF");
    {
        TDbfTable probe(copy);
        bool ready = false;
        try {
            probe.Open();
            ready = probe.RecordCount() == uint32_t(Rows) && probe.Indexes() != nullptr;
        } catch (...) {
        }
        if (!ready) {
            probe.Close();
            QFile::remove(copy);
            QFile::remove(Folder() + QStringLiteral("/BENCHIX.MDX"));
            QFile::copy(TableFile(), copy);
            TDbfTable t(copy);
            t.Open();
            t.AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
        }
    }
    TDbfDatabase db(Folder());
    int n = 0;
    for (auto _ : state) {
        TDbfTable& t = db.Table(QStringLiteral("BENCHIX"));
        TDbfTransaction tr(t);
        tr.Update(uint32_t(1 + (n * 7919) % Rows), {{5, double(n)}});
        tr.Commit();
        ++n;
    }
}

// Saves of one new record each to a growing indexed table through the folder, as the import of
// entries saves line by line: the folder keeping its tables open between saves (as it does now)
// against closing them after every save (as it did: the next save read the whole index file
// again, and the close had written it).
void SavesOfOneRecord(benchmark::State& state, bool closeAfterEachSave)
{
    const int saves = int(state.range(0));
    const QString folder = Folder() + QStringLiteral("/grow");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        TDbfTable::Create(folder + QStringLiteral("/GROW.DBF"),
                          {TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0), TDbfFieldDef::Numeric(QStringLiteral("CONNECT_"), 9, 0),
                           TDbfFieldDef::Char(QStringLiteral("DESCR_"), 40), TDbfFieldDef::Numeric(QStringLiteral("SUM_"), 15, 2)},
                          TDbfLevel::dBase7);
        {
            TDbfTable t(folder + QStringLiteral("/GROW.DBF"));
            t.Open({true, false});
            t.AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
            t.AddIndex(QStringLiteral("CONNECT_"), QStringLiteral("CONNECT_"), false, false);
        }
        TDbfDatabase db(folder);
        state.ResumeTiming();
        for (int i = 1; i <= saves; ++i) {
            db.StartTransaction();
            db.BeginTableTransaction(db.Table(QStringLiteral("GROW")))
                .Append({{0, i}, {1, 7}, {2, QStringLiteral("Строка %1").arg(i)}, {3, i * 1.5}});
            db.Commit();
            if (closeAfterEachSave)
                db.CloseTables();
        }
        state.PauseTiming();
        db.CloseTables();
        state.ResumeTiming();
    }
    state.counters["saves"] = saves;
}

void BM_SavesKeepingTablesOpen(benchmark::State& state) { SavesOfOneRecord(state, false); }
void BM_SavesClosingTablesEachTime(benchmark::State& state) { SavesOfOneRecord(state, true); }

BENCHMARK(BM_SavesKeepingTablesOpen)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavesClosingTablesEachTime)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RawReadCat)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonDbfread)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CDecoderScan)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDecodeAll)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanIntoDataSet)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectWhere)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOnly)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneRecordIndexed)->Iterations(20)->Unit(benchmark::kMillisecond);

// Records that all name one memo of a megabyte, selected with the memo: the memo is read and
// decoded once per read of the table, so the time grows with the records alone (it was read
// again for every record).
void BM_MemoSharedByAllRecords(benchmark::State& state)
{
    const int records = int(state.range(0));
    QTemporaryDir dir;
    hostile::WriteDbfSharingOneMemo(dir.path(), records, 1 << 20);
    TDbfDatabase db(dir.path());
    for (auto _ : state) {
        int rows = 0;
        auto q = db.Select(QStringLiteral("SELECT CODE_, NOTE_ FROM S"));
        q->Fetch(-1, [&](std::vector<cds::Value>&) { ++rows; });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_MemoSharedByAllRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const char* prefix) { return reporter.Find(prefix); };
    const double cat = find("BM_RawReadCat"), py = find("BM_PythonDbfread"), c = find("BM_CDecoderScan");
    for (const char* ours : {"BM_ScanDecodeAll", "BM_ScanIntoDataSet", "BM_SelectWhere", "BM_FilterOnly"}) {
        const double t = find(ours);
        if (t > 0 && c > 0)
            std::cout << ours << ": " << t / c << " x the C decoder";
        if (t > 0 && cat > 0 && py > 0)
            std::cout << ", " << t / cat << " x the raw read (cat), " << py / t << " x faster than python3-dbfread";
        std::cout << "\n";
        // single-threaded work on a shared machine: the processor time leaves out the waits for a processor
        reporter.PrintCpuRatio(ours, "BM_CDecoderScan", "the C decoder");
    }
    for (const char* n : {"/1000", "/4000"}) {
        const double keep = find((std::string("BM_SavesKeepingTablesOpen") + n).c_str());
        const double close = find((std::string("BM_SavesClosingTablesEachTime") + n).c_str());
        if (keep > 0 && close > 0)
            std::cout << "saves" << n << ": keeping the tables open is " << close / keep
                      << " x faster than closing them after every save\n";
    }
    reporter.PrintCpuRatio("BM_MemoSharedByAllRecords/100000", "BM_MemoSharedByAllRecords/10000",
                           "its time at 10,000 records (10 for linear)");
    benchmark::Shutdown();
    return 0;
}
