// The settings file at sizes ten times apart: reading every key of a file of many keys grows
// in step with the keys (the whole file was once read and split again for every key).
#include "bench/uBenchRatios.h"
#include "fuzz/hostile/HostileFiles.h"
#include "fuzz/hostile/HostileText.h"
#include "shell/console/uIniFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_IniReadEveryKey(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    if (!hostile::PutFile(path, hostile::IniOfKeys(n))) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        TIniFile ini(path);
        qint64 sum = 0;
        for (int i = 0; i < n; ++i)
            sum += ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K%1").arg(i), 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IniReadEveryKey)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintCpuRatio("BM_IniReadEveryKey/20000", "BM_IniReadEveryKey/2000", "its time at 2,000 keys (10 for linear)");
    benchmark::Shutdown();
    return 0;
}
