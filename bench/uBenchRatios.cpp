#include "bench/uBenchRatios.h"

#include <iostream>

void TRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const auto& r : runs) {
        FTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
        FCpuTimes[r.benchmark_name()] = r.GetAdjustedCPUTime();
        for (const auto& [name, c] : r.counters)
            FCounters[r.benchmark_name()][name] = c.value;
    }
    ConsoleReporter::ReportRuns(runs);
}

namespace {

double FindByPrefix(const std::map<std::string, double>& times, const std::string& prefix)
{
    for (const auto& [name, t] : times)
        if (name.rfind(prefix, 0) == 0)
            return t;
    return 0;
}

}  // namespace

double TRatioReporter::Find(const std::string& prefix) const
{
    return FindByPrefix(FTimes, prefix);
}

void TRatioReporter::PrintRatio(const std::string& ours, const std::string& reference, const std::string& what) const
{
    const double a = Find(ours), b = Find(reference);
    if (a > 0 && b > 0)
        std::cout << ours << ": " << a / b << " x " << what << "\n";
}

void TRatioReporter::PrintCpuRatio(const std::string& ours, const std::string& reference, const std::string& what) const
{
    const double a = FindByPrefix(FCpuTimes, ours), b = FindByPrefix(FCpuTimes, reference);
    if (a > 0 && b > 0)
        std::cout << ours << ": " << a / b << " x " << what << " (processor time)\n";
}

void TRatioReporter::PrintCounterRatio(const std::string& ours, const std::string& reference, const std::string& counter,
                                       const std::string& what) const
{
    auto find = [&](const std::string& prefix) {
        for (const auto& [name, counters] : FCounters)
            if (name.rfind(prefix, 0) == 0) {
                const auto it = counters.find(counter);
                return it == counters.end() ? 0.0 : it->second;
            }
        return 0.0;
    };
    const double a = find(ours), b = find(reference);
    if (a > 0 && b > 0)
        std::cout << ours << " " << counter << ": " << a << " / " << b << " = " << a / b << " x " << what << "\n";
}
