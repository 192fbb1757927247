/*
 * Replaces the files of an installed program from an update folder and starts the program again.
 * ParseArguments and ArgumentsUsable check the command line; RunUpdate then waits for the old
 * process to end, walks the list from UpdateSteps and gives each file to ReplaceFile.
 * FindFileNoCase bridges differences in letter case between the listed names and those on disk. A
 * file that fails does not stop the run: it goes into the report, and the restart follows all the
 * same. Callbacks let the caller show progress and keep its events moving.
 */
#include "programs/pDnUpdater/uUpdateFiles.h"

#include "shell/console/uIniFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace uUpdateFiles {

namespace uUpdateFilesImpl {

const char* const DictionaryFiles[] = {"SYS0001.CDS", "SYS0002.CDS", "SYS0003.CDS"};

void Pump(const TPump& pump)
{
    if (pump)
        pump();
}

// Writes one whole copy of source beside target and renames it over target.
bool TryReplace(const QString& source, const QString& target, QString& error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    const QFileInfo targetInfo(target);
    // The mode bits as they stand (QFile's permissions would add the current user's rights).
    struct stat modeOf {};
    // An existing target passes its mode on to the new file; where there is no target yet, the
    // mode of the source is taken.
    if (::stat(QFile::encodeName(target).constData(), &modeOf) != 0
        && ::fstat(in.handle(), &modeOf) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The copy is staged in the target's own folder because rename cannot cross file systems.
    // Until the rename, an early return lets the destructor delete the partial copy, and the
    // target is untouched.
    QTemporaryFile staged(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName()
                          + QStringLiteral(".XXXXXX"));
    if (!staged.open()) {
        error = staged.errorString();
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            error = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (staged.write(buffer.constData(), n) != n) {
            error = staged.errorString();
            return false;
        }
    }
    // The data is forced to disk before the rename, so that a crash cannot leave the target's name
    // on a file whose contents were never written.
    if (!staged.flush() || ::fsync(staged.handle()) != 0) {
        error = staged.errorString();
        return false;
    }
    if (in.size() > 0 && staged.size() != in.size()) {
        error = QStringLiteral("неполная копия");
        return false;
    }
    // A temporary file is created with rights for its owner only, so the mode is set before the
    // file takes its final name. The mask drops the file type and keeps the permission bits:
    // 0100755 becomes 0755.
    if (::fchmod(staged.handle(), modeOf.st_mode & 07777) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    staged.close();
    // The rename swaps the file in one step: whoever opens the target gets the whole old file or
    // the whole new one, and a process still running the old file keeps it.
    if (::rename(QFile::encodeName(staged.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The staged name is gone after the rename, so there is nothing left for the destructor to
    // remove.
    staged.setAutoRemove(false);
    return true;
}

QString ExecutableOf(const QString& pid)
{
    QString link = QFile::symLinkTarget(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
    // Linux adds this suffix to the link once the running file has been removed or replaced;
    // without cutting it off, such a process would not match its path.
    const QString deleted = QStringLiteral(" (deleted)");
    if (link.endsWith(deleted))
        link.chop(deleted.size());
    return link;
}

}  // namespace uUpdateFilesImpl

std::optional<TUpdateArguments> ParseArguments(const QStringList& arguments)
{
    // Arguments after the third are ignored. The flags must be a whole number: " 3 " is accepted,
    // "3x" is refused.
    if (arguments.size() < 3)
        return std::nullopt;
    bool ok = false;
    const int flags = arguments.at(2).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return TUpdateArguments{arguments.at(0), arguments.at(1), flags};
}

bool ArgumentsUsable(const TUpdateArguments& arguments, const QString& ownDir)
{
    if (arguments.UpdateExeName.isEmpty() || arguments.UpdateFolder.isEmpty())
        return false;
    // The program's path need not exist as given; a file of the same name in the updater's own
    // folder is enough, and that is the one RunUpdate replaces.
    const bool exeFound = QFileInfo(arguments.UpdateExeName).isFile()
                          || !FindFileNoCase(ownDir, QFileInfo(arguments.UpdateExeName).fileName()).isEmpty();
    return exeFound && QFileInfo(arguments.UpdateFolder).isDir();
}

QList<TUpdateStep> UpdateSteps(const TUpdateArguments& arguments)
{
    QList<TUpdateStep> steps;
    const int flags = arguments.UpdateFlags;
    if (flags & ufProgram) {
        const QString name = QFileInfo(arguments.UpdateExeName).fileName();
        steps.append({name, QStringLiteral("Копирование исполняемого файла ") + name, true});
    }
    // The program flag brings the dictionary files along, so it alone gives four steps, and adding
    // the dictionary flag still gives four.
    if (flags & (ufProgram | ufDictionary))
        for (const char* file : uUpdateFilesImpl::DictionaryFiles) {
            const QString name = QString::fromLatin1(file);
            steps.append({name, QStringLiteral("Копирование ") + name.left(7), false});
        }
    if (flags & ufImages)
        steps.append({QStringLiteral("GRAPHICS.DLL"), QStringLiteral("Копирование GRAPHICS.DLL"), false});
    return steps;
}

int GaugeMaximum(int flags)
{
    // Program and dictionary together give 4; images add nothing.
    int maximum = 0;
    if (flags & ufProgram)
        maximum += 1;
    if (flags & ufDictionary)
        maximum += 3;
    return maximum;
}

QString StartText()
{
    return QStringLiteral("Запуск Дебетон+");
}

QString FindFileNoCase(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const QDir dir(folder);
    // The exact spelling wins over others that differ only in case; failing that, the first match
    // in the folder listing is taken.
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

TReplaceResult ReplaceFile(const QString& source, const QString& target, const TRetryPolicy& policy,
                           const TPump& pump, QString* error)
{
    // A file absent from the update folder is no failure and is not retried; RunUpdate lists it as
    // skipped.
    if (!QFileInfo(source).isFile())
        return TReplaceResult::NoSource;
    QString reason;
    // At least one attempt is made, even for a policy of zero or less. With 3 attempts there are
    // at most two pauses, as none follows the last, and the caller gets the reason of the last
    // attempt only.
    const int attempts = std::max(1, policy.Attempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        uUpdateFilesImpl::Pump(pump);
        if (uUpdateFilesImpl::TryReplace(source, target, reason))
            return TReplaceResult::Replaced;
        uUpdateFilesImpl::Pump(pump);
        if (attempt < attempts)
            QThread::msleep(ulong(std::max(0, policy.DelayMs)));
    }
    if (error)
        *error = reason;
    return TReplaceResult::Failed;
}

QList<qint64> ProcessesOf(const QString& executable)
{
    QList<qint64> pids;
    // The links under /proc show resolved paths, so the wanted path is resolved as well. A file
    // that does not exist gives an empty path and an empty list, and WaitForProgramEnd then
    // returns true at once.
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    if (wanted.isEmpty())
        return pids;
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only the numeric entries of /proc are processes. The updater leaves itself out, or it
        // could wait for its own end.
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        if (uUpdateFilesImpl::ExecutableOf(entry) == wanted)
            pids.append(pid);
    }
    return pids;
}

bool WaitForProgramEnd(const QString& executable, int timeoutMs, const TPump& pump)
{
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    for (;;) {
        // The processes are checked before the deadline, so even a timeout of 0 looks once.
        if (ProcessesOf(executable).isEmpty())
            return true;
        if (deadline.hasExpired())
            return false;
        uUpdateFilesImpl::Pump(pump);
        QThread::msleep(100);
    }
}

QColor WindowColor(const QString& ownDir)
{
    const QString ini = FindFileNoCase(ownDir, QStringLiteral("CONFIG.INI"));
    if (ini.isEmpty())
        return QColor();
    const TIniFile file(ini);
    if (!file.ValueExists(QStringLiteral("SETUP"), QStringLiteral("Color")))
        return QColor();
    const int value = file.ReadInteger(QStringLiteral("SETUP"), QStringLiteral("Color"), 0);
    // The main program keeps 0 for the standard colour; system colours (high byte set) too.
    if (value <= 0 || (value & 0xFF000000) != 0)
        return QColor();
    // Red sits in the lowest byte and blue in the third: 0x00F0CAA6 gives red A6, green CA, blue
    // F0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

bool StartDetached(const QString& program, const QStringList& arguments)
{
    // The restarted program learns that the update has just run, so that files which could not
    // be replaced do not send it back to the updater again and again.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DN_UPDATED"), QStringLiteral("1"));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program starts in its own folder, not in the one the updater was started from.
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

TUpdateReport RunUpdate(const TUpdateArguments& arguments, const QString& ownDir, const TUpdateRunOptions& options)
{
    TUpdateReport report;
    const QDir own(ownDir);
    const QString exeName = QFileInfo(arguments.UpdateExeName).fileName();
    // The program is looked for in ownDir by file name alone, so the folder part of UpdateExeName
    // does not decide what is replaced or started.
    QString program = FindFileNoCase(ownDir, exeName);
    if (program.isEmpty())
        program = own.filePath(exeName);

    // The main program stops after starting the updater; its files are replaced once it is gone.
    WaitForProgramEnd(program, options.WaitForProgramMs, options.Pump);

    for (const TUpdateStep& step : UpdateSteps(arguments)) {
        if (options.ShowStep)
            options.ShowStep(step.Text);
        const QString source = FindFileNoCase(arguments.UpdateFolder, step.FileName);
        // An existing file keeps its spelling on disk, so no second file differing only in case
        // appears beside it. A new file takes the spelling of the source: "Sys0001.cds" in the
        // update folder is created under that name.
        QString target = step.IsProgram ? program : FindFileNoCase(ownDir, step.FileName);
        if (target.isEmpty())
            target = own.filePath(source.isEmpty() ? step.FileName : QFileInfo(source).fileName());
        QString error;
        switch (ReplaceFile(source, target, options.Retry, options.Pump, &error)) {
        case TReplaceResult::NoSource: report.Skipped.append(step.FileName); break;
        case TReplaceResult::Replaced: report.Replaced.append(target); break;
        case TReplaceResult::Failed: report.Failed.append(target + QStringLiteral(": ") + error); break;
        }
        // The pause follows only the program's own step, whatever its result.
        if (step.IsProgram)
            QThread::msleep(ulong(options.PauseMs));
    }

    if (options.ShowStep)
        options.ShowStep(StartText());
    const QStringList restart = {QStringLiteral("RUNCURRENT")};
    // A caller's Starter takes the place of the real start. The outcome is only recorded in the
    // report.
    report.Started = options.Starter ? options.Starter(program, restart) : StartDetached(program, restart);
    QThread::msleep(ulong(options.PauseMs));
    return report;
}

}  // namespace uUpdateFiles
