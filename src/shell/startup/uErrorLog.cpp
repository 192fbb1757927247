/*
 * Writes error entries to a log in the program folder and deals with two helper programs run as
 * separate processes. WriteErrorLog fills the gaps in the error's description, lets FormatEntry
 * build the text, appends it and then decides what the user sees. Sources passed to
 * NoteExceptionSource gather in FSources until the next entry uses them up, so they must be noted
 * before the error is written. CheckLocalUpdate compares two folders through UpdateFlags and
 * starts the updater with the result; CheckSheetFile runs the checker and waits for its exit code.
 */
#include "shell/startup/uErrorLog.h"

#include "core/util/uFileUtils.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStringEncoder>

namespace uErrorLog {

QString FormatEntry(const QDateTime& now, const QString& text, const TErrorInfo& info, const QStringList& sources,
                    const QString& activeCaption)
{
    const QString stamp = now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(".    ");
    // A text starting with '[' carries its own code and message, so it gets no class, module or
    // address, is not cut to 512 characters, and leaves noted sources out of the entry.
    const bool dataLayer = text.startsWith(QLatin1Char('['));
    QString entry;
    if (dataLayer) {
        entry = stamp + text + QLatin1Char(' ');
    } else {
        const bool fullStop = !text.isEmpty() && text.back() > QLatin1Char('.');
        // All five values go in through one arg call, so a %1 inside the error text is not
        // replaced in turn. The address keeps its low 32 bits: 0x7FFE12AB34CD is written as
        // 12AB34CD.
        const QString description = QStringLiteral("Exception %1 in module %2 at %3.\r\n%4%5\r\n")
                                        .arg(info.ClassName, info.Module,
                                             QStringLiteral("%1").arg(quint32(info.Address), 8, 16, QLatin1Char('0')).toUpper(),
                                             text, fullStop ? QStringLiteral(".") : QString());
        // The limit covers the stamp and description only; the caption or sources are added
        // afterwards and so survive a long text.
        entry = (stamp + description).left(512);
    }
    if (sources.isEmpty()) {
        if (!activeCaption.isEmpty())
            entry += activeCaption + QStringLiteral("\r\n");
    } else if (!dataLayer) {
        for (const QString& s : sources)
            entry += QLatin1Char('[') + s + QStringLiteral("]\r\n");
    }
    return entry + QStringLiteral("\r\n");
}

QString LogFileName(const QString& programDir)
{
    QString dir = programDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("DnErrorMessage.log");
}

}  // namespace uErrorLog

TErrorLog& TErrorLog::Instance()
{
    static TErrorLog log;
    return log;
}

QString TErrorLog::FileName() const
{
    return uErrorLog::LogFileName(FProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : FProgramDir);
}

void TErrorLog::WriteErrorLog(const QString& text, bool show, const uErrorLog::TErrorInfo& info)
{
    uErrorLog::TErrorInfo described = info;
    if (described.ClassName.isEmpty())
        described.ClassName = QStringLiteral("Exception");
    if (described.Module.isEmpty())
        described.Module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString caption = ActiveWindowCaption ? ActiveWindowCaption() : QString();
    const QString entry = uErrorLog::FormatEntry(QDateTime::currentDateTime(), text, described, FSources, caption);
    // Cleared even when the file cannot be opened below, so that old sources do not attach to a
    // later error.
    FSources.clear();
    QFile f(FileName());
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QStringEncoder encoder("windows-1251");
        f.write(encoder.encode(entry));
        f.close();
    }
    if (!show)
        return;
    if (text.startsWith(QLatin1String("Invalid input value"))) {
        ShowMessageBox(QStringLiteral("Недопустимое значение!"), QStringLiteral("Контроль ввода"), MB_ICONERROR);
        return;
    }
    if (text == QLatin1String("Cannot focus a disabled or invisible window")
        || text.startsWith(QLatin1String("Access violation at address")))
        return;
    ShowMessageBox(text, Title, MB_ICONERROR);
}

void TErrorLog::NoteExceptionSource(const QObject* sender, const QObject* form)
{
    if (!sender)
        return;
    QString line = QStringLiteral("Класс: %1 (%2)").arg(QString::fromLatin1(sender->metaObject()->className()), sender->objectName());
    if (form && form != sender)
        line += QStringLiteral(", Класс (форма): %1 (%2)").arg(QString::fromLatin1(form->metaObject()->className()), form->objectName());
    FSources << line;
}

namespace uCompanionPrograms {

namespace {

TDetachedStarter& Starter()
{
    static TDetachedStarter starter;
    return starter;
}

// A file of the folder by name, matched without regard to case.
QString FindFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

// The last-write time; the earliest time for a missing file.
QDateTime WriteTime(const QString& path)
{
    if (path.isEmpty())
        return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const QDateTime t = GetFileWriteTimeUtc(path);
    return t.isValid() ? t : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// A file missing from the update folder is never later; one missing from the program folder counts
// as 1970, so a normally dated copy in the update folder wins.
bool IsLater(const QString& updateDir, const QString& programDir, const QString& name)
{
    const QString theirs = FindFile(updateDir, name);
    return !theirs.isEmpty() && WriteTime(theirs) > WriteTime(FindFile(programDir, name));
}

}  // namespace

QString UpdaterFileName()
{
    return QStringLiteral("pDnUpdater");
}

QString CheckerFileName()
{
    return QStringLiteral("SheetProbe");
}

// Returns the previous starter so that it can be put back; an empty one brings back QProcess.
TDetachedStarter SetDetachedStarter(TDetachedStarter starter)
{
    TDetachedStarter previous = Starter();
    Starter() = std::move(starter);
    return previous;
}

int UpdateFlags(const QString& programDir, const QString& programFile, const QString& updateDir)
{
    // The program is compared by version text, the data files by write time. Flags add up: a newer
    // program and a newer SYS0002.CDS give 1 + 2 = 3.
    int flags = 0;
    const QString newer = FindFile(updateDir, programFile);
    if (!newer.isEmpty()
        && IsVersionNewer(GetFileVersionText(false, newer), GetFileVersionText(false, QDir(programDir).filePath(programFile))))
        flags |= ufProgram;
    for (const char* sys : {"SYS0001.CDS", "SYS0002.CDS", "SYS0003.CDS"})
        if (IsLater(updateDir, programDir, QString::fromLatin1(sys))) {
            flags |= ufDictionary;
            break;
        }
    if (IsLater(updateDir, programDir, QStringLiteral("GRAPHICS.DLL")))
        flags |= ufImages;
    return flags;
}

bool CheckLocalUpdate(const QString& programDir, const QString& programFile, const QString& updateDir)
{
    const QString updater = QDir(programDir).filePath(UpdaterFileName());
    if (!QFileInfo::exists(updater))
        return false;
    QString folder = updateDir;
    // An empty path must stay empty here: with a slash added it would name the root folder and
    // pass the check below.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const int flags = UpdateFlags(programDir, programFile, folder);
    // Done before the flags are tested, so a newer updater is put in place even when nothing else
    // has changed and the function returns false.
    if (IsLater(folder, programDir, UpdaterFileName())) {
        const QString fresh = FindFile(folder, UpdaterFileName());
        const QString staged = updater + QStringLiteral(".new");
        // QFile::copy and QFile::rename both refuse an existing target, hence the removal of a
        // leftover .new file here and of the old updater below.
        QFile::remove(staged);
        // Copied beside it first and then put in its place, so that a failed copy keeps the old one.
        if (QFile::copy(fresh, staged)) {
            QFile::setPermissions(staged, QFile::permissions(fresh));
            QFile::remove(updater);
            QFile::rename(staged, updater);
        }
    }
    if (flags == 0)
        return false;
    const QStringList arguments = {programFile, folder, QString::number(flags)};
    if (Starter())
        return Starter()(updater, arguments);
    return QProcess::startDetached(updater, arguments);
}

bool CheckSheetFile(const QString& programDir, const QString& fileName)
{
    const QString checker = QDir(programDir).filePath(CheckerFileName());
    if (!QFileInfo::exists(checker))
        return true;
    QProcess process;
    process.setProgram(checker);
    process.setArguments({fileName});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    int code = 0;
    QString reason;
    if (!process.waitForStarted(30000)) {
        code = 2;
        reason = process.errorString();
    } else {
        // waitForFinished returns false both on a timeout and when the process is no longer
        // running; the state check tells them apart. A slow checker is waited for without limit.
        while (!process.waitForFinished(1000)) {
            if (process.state() == QProcess::NotRunning)
                break;
        }
        // A crash counts as code 1, the same as an ordinary exit with 1. Other exit codes, such as
        // 3, are shown with an empty reason.
        code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
        reason = code == 1 ? QStringLiteral("Неверная функция.") : QString();
    }
    if (code == 0)
        return true;
    ShowMessageBox(QStringLiteral("Код ошибки %1 - %2").arg(code).arg(reason), QStringLiteral("Ошибка открытия файла"),
                   MB_ICONERROR);
    return false;
}

}  // namespace uCompanionPrograms
