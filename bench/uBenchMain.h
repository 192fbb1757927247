// The main of a benchmark program: every benchmark reported through one TRatioReporter, then
// `ratios` prints ours ÷ the reference of the same run. Programs with windows run Qt offscreen.
#pragma once

#include "bench/uBenchRatios.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The file of --benchmark_out in CSV (--benchmark_out_format=csv). The library's own CSV writer
// makes its header of the counters of the first benchmark it is given and aborts at a later one
// that has another counter, and the benchmarks of one program count different things (rows,
// cells, accounts, page faults). This one keeps the runs and hands them to that writer at once at
// the end: the header then names every counter of the run, and a benchmark without one of them
// leaves its column empty.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
class TCsvFileReporter : public benchmark::CSVReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override { FRuns.insert(FRuns.end(), runs.begin(), runs.end()); }
    void Finalize() override
    {
        if (!FRuns.empty())
            CSVReporter::ReportRuns(FRuns);
        FRuns.clear();
        CSVReporter::Finalize();
    }

private:
    std::vector<Run> FRuns;
};
#pragma GCC diagnostic pop

// Whether the command line (or, as the library takes it, the environment) asks for the file of
// --benchmark_out in CSV; read before benchmark::Initialize takes the library's flags out of argv.
inline bool CsvFileRequested(int argc, char** argv)
{
    auto flag = [argc, argv](const char* name, const char* environment) {
        const std::string prefix = std::string("--") + name + "=";
        const char* fromEnvironment = std::getenv(environment);
        std::string value = fromEnvironment ? fromEnvironment : "";
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
                value = argv[i] + prefix.size();
        return value;
    };
    return !flag("benchmark_out", "BENCHMARK_OUT").empty()
        && flag("benchmark_out_format", "BENCHMARK_OUT_FORMAT") == "csv";
}

// What benchmarks keep from one case to the next (a configuration, a main window) is let go by the
// routines given here, after the last benchmark and while the application still exists: a window
// or a console kept in a static would otherwise be destroyed at exit, after the application.
inline std::vector<std::function<void()>>& BenchReleases()
{
    static std::vector<std::function<void()>> releases;
    return releases;
}

inline void ReleaseBeforeTheApplicationEnds(std::function<void()> release)
{
    BenchReleases().push_back(std::move(release));
}

// The world of a benchmark program, made on first use.
template <typename TWorld>
TWorld& BenchWorld()
{
    static TWorld* world = [] {
        auto* w = new TWorld;
        ReleaseBeforeTheApplicationEnds([w] { delete w; });
        return w;
    }();
    return *world;
}

// `prepare` runs once the application exists, before the first benchmark.
template <class TApplication>
int RunBenchmarksIn(int argc, char** argv, const std::function<void(const TRatioReporter&)>& ratios,
                    const std::function<void()>& prepare = {})
{
    TApplication app(argc, argv);
    if (prepare)
        prepare();
    const std::unique_ptr<TCsvFileReporter> csvFile(CsvFileRequested(argc, argv) ? new TCsvFileReporter : nullptr);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter, csvFile.get());
    ratios(reporter);
    benchmark::Shutdown();
    // the last kept first
    auto& releases = BenchReleases();
    while (!releases.empty()) {
        const std::function<void()> release = std::move(releases.back());
        releases.pop_back();
        release();
    }
    return 0;
}

inline int RunOffscreenBenchmarks(int argc, char** argv, const std::function<void(const TRatioReporter&)>& ratios,
                                  const std::function<void()>& prepare = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarksIn<QApplication>(argc, argv, ratios, prepare);
}

// A program without windows.
inline int RunBenchmarks(int argc, char** argv, const std::function<void(const TRatioReporter&)>& ratios)
{
    return RunBenchmarksIn<QCoreApplication>(argc, argv, ratios);
}
