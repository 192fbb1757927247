/*
 * Keeps the figures of each reported run by benchmark name and afterwards divides one benchmark's
 * figure by another's. ReportRuns fills three maps, for real time, processor time and counters;
 * the Print methods look names up by prefix and write a line only when both figures are above
 * zero. They are therefore of use only after the runs have been reported.
 */
#include "bench/uBenchRatios.h"

#include <cctype>
#include <iostream>

void TRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const auto& r : runs) {
        // The adjusted time is per iteration in the benchmark's own time unit, so two benchmarks
        // compare correctly only when they share a unit. Repetitions share a name, so the last one
        // reported stays.
        FTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
        FCpuTimes[r.benchmark_name()] = r.GetAdjustedCPUTime();
        for (const auto& [name, c] : r.counters)
            FCounters[r.benchmark_name()][name] = c.value;
    }
    // The base class still prints the usual console table.
    ConsoleReporter::ReportRuns(runs);
}

namespace {

bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t(tail);
    // The size test comes first, since the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Whether `name` is the benchmark `prefix` names: it begins with it, and a prefix ending in a number
// does not stop in the middle of a larger one (".../10000" is not ".../100000").
bool Names(const std::string& name, const std::string& prefix)
{
    if (name.rfind(prefix, 0) != 0)
        return false;
    // The equal-size test guards the index into name, and the empty test guards back(). A prefix
    // ending in a letter may stop anywhere: "BM_List" also names "BM_ListWide/5".
    return name.size() == prefix.size() || prefix.empty() || !std::isdigit(static_cast<unsigned char>(prefix.back()))
        || !std::isdigit(static_cast<unsigned char>(name[prefix.size()]));
}

// The entry of the first benchmark `prefix` names: the median of its repetitions when it was repeated,
// else its run (never the mean, deviation or variation of repetitions); nullptr when none ran.
template <typename T>
const T* FindEntry(const std::map<std::string, T>& entries, const std::string& prefix)
{
    // The map is walked in name order. With "X", "X_mean" and "X_median", the plain run is
    // remembered first and the median then replaces it. A median of any matching name wins over an
    // earlier plain run. The pointer refers into the map.
    const T* run = nullptr;
    for (const auto& [name, value] : entries) {
        if (!Names(name, prefix))
            continue;
        if (EndsWith(name, "_median"))
            return &value;
        if (!run && !EndsWith(name, "_mean") && !EndsWith(name, "_stddev") && !EndsWith(name, "_cv"))
            run = &value;
    }
    return run;
}

double FindByPrefix(const std::map<std::string, double>& times, const std::string& prefix)
{
    const double* t = FindEntry(times, prefix);
    return t ? *t : 0;
}

}  // namespace

double TRatioReporter::Find(const std::string& prefix) const
{
    return FindByPrefix(FTimes, prefix);
}

double TRatioReporter::FindCpu(const std::string& prefix) const
{
    return FindByPrefix(FCpuTimes, prefix);
}

void TRatioReporter::PrintRatio(const std::string& ours, const std::string& reference, const std::string& what) const
{
    const double a = Find(ours), b = Find(reference);
    // A benchmark that was filtered out reads as 0, so this avoids the division and prints
    // nothing. Times of 30 and 20 print 1.5.
    if (a > 0 && b > 0)
        std::cout << ours << ": " << a / b << " x " << what << "\n";
}

void TRatioReporter::PrintFirstScreenRatios(const std::string& window, const std::string& gridFromMemory,
                                            const std::string& isqlFirst100) const
{
    // The suffix completes each name, so all three benchmarks must take the row count as their
    // first argument.
    for (const char* rows : {"/20000", "/100000"}) {
        PrintRatio(window + rows, gridFromMemory + rows, "the grid painting the same rows from memory");
        PrintRatio(window + rows, isqlFirst100 + rows, "isql-fb reading the first 100 rows");
    }
}

void TRatioReporter::PrintCpuRatio(const std::string& ours, const std::string& reference, const std::string& what) const
{
    const double a = FindCpu(ours), b = FindCpu(reference);
    if (a > 0 && b > 0)
        std::cout << ours << ": " << a / b << " x " << what << " (processor time)\n";
}

void TRatioReporter::PrintCounterRatio(const std::string& ours, const std::string& reference, const std::string& counter,
                                       const std::string& what) const
{
    // A benchmark that did not run and one without this counter both give 0, which suppresses the
    // line below.
    auto find = [&](const std::string& prefix) {
        const auto* counters = FindEntry(FCounters, prefix);
        if (!counters)
            return 0.0;
        const auto it = counters->find(counter);
        return it == counters->end() ? 0.0 : it->second;
    };
    const double a = find(ours), b = find(reference);
    if (a > 0 && b > 0)
        std::cout << ours << " " << counter << ": " << a << " / " << b << " = " << a / b << " x " << what << "\n";
}
