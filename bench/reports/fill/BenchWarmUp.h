#pragma once
// Report fills timed on a warm heap. A fill that takes fresh memory from the system pays for its
// first touch, which on a virtual machine may cost more than the fill itself, while a raw fill timed
// after it reuses the pages the report freed. Each report fill is timed after a warm-up fill of its
// own, freed just before it; both sides count the page faults of their timed part.

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace BenchWarmUp {

inline long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The report `make` gives (with the timing paused) built and timed after a warm-up build of another,
// freed just before the timed one starts (`release` lets go of what the warm-up does not own first);
// returned with the timing paused and its page faults counted.
template <class TMake, class TRelease>
auto BuildAfterWarmUp(benchmark::State& state, TMake make, TRelease release)
{
    auto warm = make();
    warm->BuildReport(false);
    auto report = make();
    release(*warm);
    warm.reset();
    state.ResumeTiming();
    const long faults = PageFaults();
    report->BuildReport(false);
    state.PauseTiming();
    state.counters["page faults"] = double(PageFaults() - faults);
    return report;
}

template <class TMake>
auto BuildAfterWarmUp(benchmark::State& state, TMake make)
{
    return BuildAfterWarmUp(state, make, [](auto&) {});
}

// A timed part with its page faults counted.
template <class TFill>
void CountFaults(benchmark::State& state, TFill fill)
{
    const long faults = PageFaults();
    fill();
    state.counters["page faults"] = double(PageFaults() - faults);
}

} // namespace BenchWarmUp
