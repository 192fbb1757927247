// The whole data dictionary restructured into a new Firebird database and into an empty dBASE
// folder (every table created with its domains, indexes and seed rows), and the second run over
// the same database, which compares every table and changes nothing.
#include "core/util/uMessageBox.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bench_restructure {

// A console with two of its hooks made empty, so a benchmark run does nothing at the end of a
// session and loads no product information.
class TBenchConsole : public TAppConsoleCustom
{
public:
    void LogSessionEnd() override {}
    void InitProductInfo() override {}
};

// A program folder with the shipped dictionary and seed rows and one configuration.
std::unique_ptr<TBenchConsole> MakeConsole(const QTemporaryDir& dir, bool interbase)
{
    // The path ends in a slash because file names are appended to it directly below.
    const QString path = dir.path() + QLatin1Char('/');
    QDir(dir.path()).mkpath(QStringLiteral("seed"));
    QDir(dir.path()).mkpath(QStringLiteral("db"));
    const QDir dict(QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    for (const QString& f : dict.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(dict.filePath(f), path + f);
    const QDir seed(QStringLiteral(DN_SOURCE_DIR "/data/seed"));
    for (const QString& f : seed.entryList({QStringLiteral("*.cds")}, QDir::Files))
        QFile::copy(seed.filePath(f), path + QStringLiteral("seed/") + f);
    {
        // The block ends the life of this object before the console opens its own TAppConfig on
        // the same folder and reads the configuration written here.
        TAppConfig cfg(dir.path(), {});
        cfg.WriteConfiguration(QStringLiteral("C"), {QStringLiteral("CFGName=Bench"),
                                                     interbase ? QStringLiteral("CFGDBcType=INTERBASE") : QStringLiteral("CFGDBcType=DBF"),
                                                     QStringLiteral("CFGDBCommon=") + path + QStringLiteral("db")});
    }
    auto console = std::make_unique<TBenchConsole>();
    // CREATEDB is passed for Firebird, where the database file does not exist yet. The dBASE
    // variant needs no such argument, as its db folder was made above.
    console->SetConfig(std::make_unique<TAppConfig>(dir.path(), interbase ? QStringList{QStringLiteral("CREATEDB")} : QStringList{}));
    // The name must be the one the configuration was written under.
    console->Config()->OpenConfiguration(QStringLiteral("C"));
    // A null result means there was no connection; Run turns it into a skipped benchmark.
    if (!console->Connect())
        return nullptr;
    return console;
}

// Shared by the three benchmarks. An iteration prepares a new program folder, restructures once
// more beforehand when secondRun is set, and then measures one restructuring.
void Run(benchmark::State& state, bool interbase, bool secondRun)
{
    int argc = 1;
    char name[] = "bench_service";
    char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    // Qt allows a single application object per process, so it is made on the first call and kept
    // for the later benchmarks.
    if (!app) {
        // Must be set before the application is constructed, because the platform plugin is chosen
        // there; offscreen lets it run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
    }
    // Lives until the function returns, so it covers the preparation as well as the measured run.
    TMessagesSuppressor quiet;
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration, so the restructuring always starts without tables of an
        // earlier one.
        QTemporaryDir dir;
        auto console = MakeConsole(dir, interbase);
        if (!console) {
            state.SkipWithError("no connection");
            return;
        }
        // The first restructuring creates everything with the timer stopped; the measured one then
        // finds the tables already in place.
        if (secondRun)
            RunDataBaseOperation(*console, 2);
        state.ResumeTiming();
        // A result of 1 is success; anything else marks the benchmark as failed.
        if (RunDataBaseOperation(*console, 2) != 1)
            state.SkipWithError("the restructuring failed");
        state.PauseTiming();
        // The console is released while the timer is stopped, and before the folder it works in is
        // removed.
        console.reset();
        state.ResumeTiming();
    }
}

void BM_RestructureNewFirebirdDatabase(benchmark::State& state) { Run(state, true, false); }
void BM_RestructureUnchangedFirebirdDatabase(benchmark::State& state) { Run(state, true, true); }
void BM_RestructureEmptyDbfFolder(benchmark::State& state) { Run(state, false, false); }

// A single iteration each, since one already covers the whole dictionary.
BENCHMARK(BM_RestructureNewFirebirdDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestructureUnchangedFirebirdDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RestructureEmptyDbfFolder)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bench_restructure
