// The main of a benchmark program with windows: Qt offscreen, every benchmark reported through one
// TRatioReporter, then `ratios` prints ours ÷ the reference of the same run.
#pragma once

#include "bench/uBenchRatios.h"

#include <QApplication>

#include <functional>

// `prepare` runs once the application exists, before the first benchmark.
inline int RunOffscreenBenchmarks(int argc, char** argv, const std::function<void(const TRatioReporter&)>& ratios,
                                  const std::function<void()>& prepare = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratios(reporter);
    benchmark::Shutdown();
    return 0;
}
