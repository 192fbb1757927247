#pragma once
// The world a benchmark program runs in: a pristine configuration over an embedded database of its
// own; sizes taken from the environment.

#include "bench/uBenchMain.h"
#include "tDocumentsHost.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

// The positive whole number of the environment variable, or the fallback.
inline int BenchSize(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

// A world over a database of its own: the host on an embedded file in a temporary folder, its
// messages kept quiet; Error says why the world could not be made.
struct TBenchHostWorld
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QString Error;

    // Opens the pristine configuration on the database file of that name in the folder; false, with
    // Error set, when it does not open.
    bool OpenHost(const QString& file)
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(file));
        Host->SetSuppressMessages(true);
        if (Host->Open(true))
            return true;
        Error = Host->Error;
        return false;
    }
};

// True, the benchmark skipped with the error, when the world was not made.
inline bool BenchWorldFailed(benchmark::State& state, const QString& worldError)
{
    if (worldError.isEmpty())
        return false;
    state.SkipWithError(worldError.toUtf8().constData());
    return true;
}
