#pragma once
// The registration point of the database maintenance: the start-up runs the restructuring
// ("REST", "FULLREST", the version check) and the start-up reindex of a dBASE folder through it.
// The service library installs the runner (InstallDataBaseOperations); the shell knows nothing
// of the service library itself.

#include <QString>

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
    // The restructuring that continues an interrupted run without asking (a demo database's
    // creation, which the start finishes by itself).
    ModeRestructureContinue = 6,
};

// What the database holds of an interrupted restructuring (the probe's answer).
enum TRunState : int {
    RunNone = 0,               // nothing
    RunInterrupted = 1,        // a run was cut short
    RunInterruptedFresh = 2,   // a run that began on a database the dictionary had not built
    RunNeverBuilt = 3,         // a Firebird database that holds only the tables a start makes first
};

// Results of a run: done, failed or cancelled, refused because windows are open.
enum TResult : int {
    ResultRefused = 0,
    ResultDone = 1,
    ResultFailed = 3,
};

using TRunner = std::function<int(TAppConsoleCustom& console, int mode)>;
using TProbe = std::function<int(TAppConsoleCustom& console)>;

// Installs the runner; an empty function removes it.
void SetRunner(TRunner runner);
bool HasRunner();
// Runs a maintenance operation of the console's configuration; ResultFailed when no runner is
// installed.
int Run(TAppConsoleCustom& console, int mode);

// A local database file or dBASE folder is replaced by a copy at the next start, before
// anything opens it: the request is a file "<database>.restore" beside it that names the copy
// (a file, or a folder that takes a dBASE folder's place). damaged: the copy replaces a
// database that an interrupted restructuring left damaged; otherwise one the user chose to
// restore.
QString RestoreRequestName(const QString& dbName);
bool RequestRestore(const QString& dbName, const QString& backup, bool damaged = true);
// Carries out a request: the replaced database is kept aside as "<name>_поврежд_<time>.<ext>"
// (damaged) or "<name>_прежн_<time>.<ext>", the copy takes its place and the request goes.
// False when there is none or it failed; report then holds what the user is told.
bool RestoreRequested(const QString& dbName, QString* report);

// Installs the probe of interrupted runs; RunNone without one.
void SetProbe(TProbe probe);
int UnfinishedRun(TAppConsoleCustom& console);

}  // namespace DataBaseOperations
