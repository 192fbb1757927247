// The main of a benchmark program: every benchmark reported through one TRatioReporter, then
// `ratios` prints ours ÷ the reference of the same run. Programs with windows run Qt offscreen.
#pragma once

#include "bench/uBenchRatios.h"

#include <QApplication>
#include <QCoreApplication>

#include <functional>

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
