// Scanning and filtering a table of 1,000,000 records, against python3-dbfread reading the
// same file and against the raw read speed of the file (cat to /dev/null), in one run.
// The ratios are printed at the end.
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>

using namespace dbase;

namespace {

constexpr int Rows = 1000000;

// A fixed folder, so the table built by one run is found again by the next.
QString Folder() { return QDir::tempPath() + QStringLiteral("/dn_dbase_bench"); }
QString TableFile() { return Folder() + QStringLiteral("/BENCH.DBF"); }

// Makes the shared table at most once per process and reuses a file from an earlier run if it has
// the right number of records. Every benchmark calls it itself, because a filter may select just
// one of them.
void EnsureTable()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QDir().mkpath(Folder());
    {
        // The inner block ends the probe's life before Create writes the same file.
        TDbfTable probe(TableFile());
        if (QFileInfo::exists(TableFile())) {
            try {
                probe.Open();
                // The count is the whole test: after a change to the fields or values below,
                // delete the old file, or it will be used as it is. A file that fails to open is
                // built anew.
                if (probe.RecordCount() == uint32_t(Rows))
                    return;
            } catch (...) {
            }
        }
    }
    // The order of the fields fixes the numbers used in Append, 0 for ID_ to 6 for DEL_, and the 5
    // for SUM_ in BM_SaveOneRecordIndexed.
    TDbfTable::Create(TableFile(),
                      {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Numeric("CONNECT_", 10, 0), TDbfFieldDef::Date("DOCDATE_"),
                       TDbfFieldDef::Char("CODE_", 10), TDbfFieldDef::Char("DESCR_", 40), TDbfFieldDef::Numeric("SUM_", 15, 2),
                       TDbfFieldDef::Char("DEL_", 1)},
                      TDbfLevel::dBase4);
    TDbfTable t(TableFile());
    t.Open();
    const QDate base(2005, 1, 1);
    // One transaction per 100,000 records. Rows must be a multiple of that: 250,000 would write
    // 300,000 records, and the count would not match on the next run.
    for (int start = 0; start < Rows; start += 100000) {
        TDbfTransaction tr(t);
        // For i = 7 the record has ID_ 8, CONNECT_ 7, the date 8 January 2005, the sum 8.75 and
        // DEL_ "0".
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
        // The commands run in child processes, so their elapsed time is handed over by hand; this
        // needs UseManualTime at registration.
        state.SetIterationTime(s);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(TableFile()).size());
}

void BM_RawReadCat(benchmark::State& state) { RunShell(state, QStringLiteral("cat '%1' > /dev/null").arg(TableFile())); }

void BM_PythonDbfread(benchmark::State& state)
{
    const QString py = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    // The script has real line breaks because Python does not allow a for statement after a
    // semicolon. The file name reaches it as sys.argv[1].
    RunShell(state, QStringLiteral("%1 -c \"import sys, dbfread\nn = 0\nfor r in dbfread.DBF(sys.argv[1], encoding='cp866'):\n    n += 1\n\" '%2'")
                        .arg(py, TableFile()));
}

// Every record, every field decoded into the client data set's values.
void BM_ScanDecodeAll(benchmark::State& state)
{
    EnsureTable();
    TDbfTable t(TableFile());
    t.Open();
    for (auto _ : state) {
        int64_t n = 0;
        const int fields = int(t.Fields().size());
        t.Scan([&](const TDbfRecord& r) {
            // This is the record's own deletion mark, not the DEL_ column, which is ordinary data
            // here.
            if (r.Deleted())
                return true;
            for (int f = 0; f < fields; ++f)
                benchmark::DoNotOptimize(DbfCdsValue(r, f));
            ++n;
            return true;
        });
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Rows);
}

// A selection the program makes: a date period and a connect id, the rows read in full.
void BM_SelectWhere(benchmark::State& state)
{
    EnsureTable();
    TDbfDatabase db(Folder());
    int64_t rows = 0;
    for (auto _ : state) {
        // By the way the table is filled, 20,000 records have connect_ 7, 5,328 of them are dated
        // 2008 or later, and 4,918 remain after the DEL_ test.
        auto q = db.Select(QStringLiteral("SELECT * FROM BENCH WHERE ((connect_ = 7) and  (docdate_ >= \"01.01.2008\")) and (DEL_ <> '1')"));
        // Reset in each pass, so the counter shows the rows of one selection and not a running
        // sum.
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
        // 1,004 records carry this code before the date condition narrows them.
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
    // Works on a copy, so the updates and the index do not touch the table the other benchmarks
    // read.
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
            // The probe is closed before its file is removed. Both removals matter: QFile::copy
            // does not overwrite an existing file, and an old index would not belong to the new
            // copy.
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
        // Record numbers start at 1, and the step spreads the updates over the file: 1, 7920,
        // 15839. SUM_ is changed, so the key ID_ stays the same.
        tr.Update(uint32_t(1 + (n * 7919) % Rows), {{5, double(n)}});
        tr.Commit();
        ++n;
    }
}

// Keep the same unit in all six registrations: the reporter stores times scaled to it, and the
// ratios divide them directly.
BENCHMARK(BM_RawReadCat)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonDbfread)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDecodeAll)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectWhere)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOnly)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneRecordIndexed)->Iterations(20)->Unit(benchmark::kMillisecond);

// Keeps the real time of each benchmark for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Keyed by the full reported name, which includes suffixes such as /iterations:3.
    std::map<std::string, double> Times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const char* prefix) {
        // Matches the beginning of the name because of those suffixes; 0 means that the benchmark
        // did not run.
        for (const auto& [name, t] : reporter.Times)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return 0.0;
    };
    const double cat = find("BM_RawReadCat"), py = find("BM_PythonDbfread");
    for (const char* ours : {"BM_ScanDecodeAll", "BM_SelectWhere", "BM_FilterOnly"}) {
        const double t = find(ours);
        // The line needs all three times. With 600 ms here, 100 ms for cat and 30,000 ms for
        // Python it prints 6 x and 50 x.
        if (t > 0 && cat > 0 && py > 0)
            std::cout << ours << ": " << t / cat << " x the raw read (cat), " << py / t << " x faster than python3-dbfread\n";
    }
    benchmark::Shutdown();
    return 0;
}
