// The ratios of a benchmark program: the real and processor times of every benchmark kept as it is reported,
// so that the program can print ours ÷ the reference at the end of the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // The time of the first benchmark whose name begins with `prefix` (a prefix ending in a number names
    // that size only), the median of its repetitions when repeated; 0 when none ran.
    double Find(const std::string& prefix) const;
    // The same by processor time.
    double FindCpu(const std::string& prefix) const;
    // Prints "<ours>: <ratio> x <what>" when both ran.
    void PrintRatio(const std::string& ours, const std::string& reference, const std::string& what) const;
    // A list window's first screen at 20,000 and 100,000 rows against the grid painting the same
    // rows from memory and isql-fb reading the first 100 rows (the three benchmarks' names).
    void PrintFirstScreenRatios(const std::string& window, const std::string& gridFromMemory,
                                const std::string& isqlFirst100) const;
    // The same by processor time: for single-threaded work on a machine that other work shares,
    // where the wall clock also counts the time the process waited for a processor.
    void PrintCpuRatio(const std::string& ours, const std::string& reference, const std::string& what) const;
    // The same for a counter of both (e.g. bytes per row).
    void PrintCounterRatio(const std::string& ours, const std::string& reference, const std::string& counter,
                           const std::string& what) const;

private:
    std::map<std::string, double> FTimes;
    std::map<std::string, double> FCpuTimes;
    std::map<std::string, std::map<std::string, double>> FCounters;
};
