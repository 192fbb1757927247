#pragma once
// The registration point of the database maintenance: the start-up runs the restructuring
// ("REST", "FULLREST", the version check) and the start-up reindex of a dBASE folder through it.
// The service library installs the runner (InstallDataBaseOperations); the shell knows nothing
// of the service library itself.

#include <functional>

class TAppConsoleCustom;

namespace DataBaseOperations {

// Modes of a maintenance run.
enum TMode : int {
    ModeReindex = 1,
    ModeRestructure = 2,
    ModeOptimize = 3,
    ModeBackup = 4,
    ModeStartupReindex = 5,
};

// Results of a run: done, failed or cancelled, refused because windows are open.
enum TResult : int {
    ResultRefused = 0,
    ResultDone = 1,
    ResultFailed = 3,
};

using TRunner = std::function<int(TAppConsoleCustom& console, int mode)>;

// Installs the runner; an empty function removes it.
void SetRunner(TRunner runner);
bool HasRunner();
// Runs a maintenance operation of the console's configuration; ResultFailed when no runner is
// installed.
int Run(TAppConsoleCustom& console, int mode);

}  // namespace DataBaseOperations
