#pragma once
// The error log "DnErrorMessage.log" in the program folder: every unhandled error is appended to
// it (windows-1251, CR LF, only ever appended) with the windows involved, and shown to the user.
// Also the console's dealings with the companion programs: the updater, started when a newer
// version of the program files waits in the update folder, and the spreadsheet-file checker.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace uErrorLog {

// What the log is told about an error of the second kind (not a "[code; message]" text).
struct TErrorInfo
{
    QString ClassName;      // the exception's class
    QString Module;         // the program's file name
    quintptr Address = 0;   // where it was raised (eight hexadecimal digits)
};

// The entry as it is appended: time stamp, description, the active window's caption or the
// noted sources, and an empty line.
QString FormatEntry(const QDateTime& now, const QString& text, const TErrorInfo& info, const QStringList& sources,
                    const QString& activeCaption);

// The log file of the program folder.
QString LogFileName(const QString& programDir);

}  // namespace uErrorLog

class TErrorLog
{
public:
    // The program-wide log; the program folder is the application's until set.
    static TErrorLog& Instance();

    void SetProgramDir(const QString& programDir) { FProgramDir = programDir; }
    QString FileName() const;

    // Appends an entry; with show, also shows the error to the user.
    void WriteErrorLog(const QString& text, bool show, const uErrorLog::TErrorInfo& info = {});
    // Notes the source of the next entry: a form, or a control and its form.
    void NoteExceptionSource(const QObject* sender, const QObject* form);
    const QStringList& NotedSources() const { return FSources; }
    void ClearNotedSources() { FSources.clear(); }

    // The caption of the main window's active MDI child (installed by the main window).
    std::function<QString()> ActiveWindowCaption;
    // The caption of the standard error box (the program title).
    QString Title = QStringLiteral("Бухгалтерия предприятия 'Дебетон+'");

private:
    QString FProgramDir;
    QStringList FSources;
};

namespace uCompanionPrograms {

// Update flags.
enum : int { ufProgram = 1, ufDictionary = 2, ufImages = 4 };

// The file names of the companion programs in the program folder.
QString UpdaterFileName();   // "pDnUpdater"
QString CheckerFileName();   // "SheetProbe"

// The flags of an update folder against the program folder (the updater itself refreshed on the
// way, when the folder holds a newer one).
int UpdateFlags(const QString& programDir, const QString& programFile, const QString& updateDir);
// Starts the updater when the update folder holds newer files; true when it was started (the
// start of the program then ends).
bool CheckLocalUpdate(const QString& programDir, const QString& programFile, const QString& updateDir);
// Runs the checker on a spreadsheet file: true when it can be read or no checker is installed.
bool CheckSheetFile(const QString& programDir, const QString& fileName);

// The process starter (tests replace it): program and its argument list; the result is whether
// the program was started.
using TDetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
TDetachedStarter SetDetachedStarter(TDetachedStarter starter);

}  // namespace uCompanionPrograms
