#pragma once
// The work of the updater without its window: the command line, the files to copy from the
// update folder into the program folder, the safe replacement of one file, the wait for the
// main program to end and its restart.
//
// Command line: the main program's file name, the update folder, the flags in decimal
// (1 = a newer program file, 2 = a newer data dictionary, 4 = a newer "GRAPHICS.DLL").

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace uUpdateFiles {

enum : int { ufProgram = 1, ufDictionary = 2, ufImages = 4 };

struct TUpdateArguments
{
    QString UpdateExeName;  // the main program's file name (without folder, as it is passed)
    QString UpdateFolder;   // the update folder
    int UpdateFlags = 0;
};

// The three arguments; nothing when the flags are missing or not a whole number.
std::optional<TUpdateArguments> ParseArguments(const QStringList& arguments);
// Whether the arguments can be used: the program file exists (a bare name in the current
// folder or in the program folder) and so does the update folder.
bool ArgumentsUsable(const TUpdateArguments& arguments, const QString& ownDir);

// One file to copy and the text shown meanwhile.
struct TUpdateStep
{
    QString FileName;
    QString Text;
    bool IsProgram = false;
};
// The files of the flags, in the order they are copied.
QList<TUpdateStep> UpdateSteps(const TUpdateArguments& arguments);
// The gauge's maximum: 1 for a program file, 3 for the dictionary.
int GaugeMaximum(int flags);
// The text shown while the main program is started.
QString StartText();

// A file of the folder by name: the exact name first, else the name without regard to case;
// empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

struct TRetryPolicy
{
    int Attempts = 11;    // the first and ten repetitions
    int DelayMs = 1000;   // a plain timed wait between them
};
// Lets pending window messages be processed.
using TPump = std::function<void()>;

enum class TReplaceResult { NoSource, Replaced, Failed };
// Puts a copy of source in the place of target. The copy is written beside the target under
// another name and then renamed over it, so that the target is at every moment either the old
// file or the whole new one (a running program keeps the file it was started from); the old
// file's permissions are kept (the source's when there was none). Nothing when the source does
// not exist; a failed attempt is repeated after the policy's wait.
TReplaceResult ReplaceFile(const QString& source, const QString& target, const TRetryPolicy& policy,
                           const TPump& pump, QString* error = nullptr);

// The ids of the processes running from the executable file (other than this one).
QList<qint64> ProcessesOf(const QString& executable);
// Waits, pumping messages, until no process runs from the executable or the time is up;
// true when none runs.
bool WaitForProgramEnd(const QString& executable, int timeoutMs, const TPump& pump);

// The window colour of the program folder's "CONFIG.INI" ([SETUP] Color, a Windows colour
// value); invalid when it has none.
QColor WindowColor(const QString& ownDir);

// Starts a program with its arguments in its folder, detached, with DN_UPDATED=1 in its
// environment (the main program then does not look into the update folder again); tests replace it.
using TStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool StartDetached(const QString& program, const QStringList& arguments);

// What a run did.
struct TUpdateReport
{
    QStringList Replaced;   // target paths
    QStringList Skipped;    // files missing in the update folder
    QStringList Failed;     // target paths left as they were, with the reason
    bool Started = false;
};

struct TUpdateRunOptions
{
    TRetryPolicy Retry;
    int WaitForProgramMs = 15000;   // how long the main program is given to end
    int PauseMs = 100;              // the short waits after the program file and the start
    std::function<void(const QString&)> ShowStep;
    TPump Pump;
    TStarter Starter;               // StartDetached when empty
};

// The whole update: waits for the main program to end, copies the files of the flags and
// starts the main program again with "RUNCURRENT", whatever became of the files.
TUpdateReport RunUpdate(const TUpdateArguments& arguments, const QString& ownDir, const TUpdateRunOptions& options);

}  // namespace uUpdateFiles
