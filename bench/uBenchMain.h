// The main of a benchmark program: every benchmark reported through one TRatioReporter, then
// `ratios` prints ours ÷ the reference of the same run. Programs with windows run Qt offscreen.
#pragma once

#include "bench/uBenchRatios.h"

#include <QApplication>
#include <QCoreApplication>

#include <functional>
#include <vector>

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
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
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
