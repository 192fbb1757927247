/*
 * Makes checked copies of the configuration's data and prepares restores from them. Make and
 * Restore choose the dBASE or the Firebird path by the database type and turn the program's own
 * and Firebird exceptions into Error with a false result. Where this process can reach the folder,
 * a copy is written under a temporary name, checked, and only then renamed, so an unfinished file
 * does not pass for a copy. A restore builds a new folder or file beside the live database and
 * records a request through DataBaseOperations; the live data is not replaced here. Progress
 * callbacks, a step hook and event processing run inside the long steps.
 */
#include "service/maintenance/uDataCopy.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfOfdLock.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uDbfArchive.h"
#include "service/maintenance/uFbBackup.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uDataBaseOperations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace uDataCopy {

// The name of the users table: a database without it is no configuration's.
const QString UsersTable = QStringLiteral("SET0003");

// Renames over an existing file or folder of the target name at once (a file), as one step.
bool ReplaceFile(const QString& from, const QString& to, QString* error)
{
    // The directory is synced after the rename because the new name is an entry in the directory,
    // not part of the file's own data.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        dbase::DbfSyncDirectory(QFileInfo(to).absolutePath());
        return true;
    }
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

QString Stamp()
{
    // Hours run from 00 to 23: the 5th of March at 14:07:09 ends in "0305_140709". Names built
    // from it sort by time, and two made within one second are equal.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

void Pump()
{
    // Keeps the window alive during long work. Other event handlers can run inside this call, so
    // callers must expect user actions and timers in the middle of a copy.
    QCoreApplication::processEvents();
}

std::function<void(const QString&)>& StepHook()
{
    // One hook for the whole process: setting it affects each TDataCopy, including those already
    // made.
    static std::function<void(const QString&)> hook;
    return hook;
}

}  // namespace uDataCopy

using namespace uDataCopy;

TDataCopy::TDataCopy(TAppConsoleCustom& console) : FConsole(console) {}

void TDataCopy::SetStepHook(std::function<void(const QString& step)> hook)
{
    StepHook() = std::move(hook);
}

void TDataCopy::Step(const QString& step)
{
    // The hook may throw to break the work off at a named step, which is why several callers
    // remove their temporary file and throw again.
    if (StepHook())
        StepHook()(step);
}

QString TDataCopy::PackFolder() const
{
    const TAppConfig* cfg = FConsole.Config();
    return TAppConfig::WithTrailingSeparator(cfg ? cfg->ProgramDir : QString()) + QStringLiteral("Pack/");
}

QString TDataCopy::DbfCopyName(const QString& folder, const QDate& date)
{
    // Day 5, month 3, year 24 give "CB050324.ZIP". There is no time in the name, so a second copy
    // on the same day replaces the first.
    return TAppConfig::WithTrailingSeparator(folder) + QStringLiteral("CB") + date.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".ZIP");
}

QString TDataCopy::FbCopyName(const QString& dbPath, const QString& folder, const QDate& date, bool archive)
{
    // An empty folder means beside the database. Only the last suffix is cut: "base.v2.fdb" on day
    // 5, month 3, year 2024 gives "base.v2_240305.gbk", or "base.v2_20240305.gbk" for an archive.
    const QFileInfo db(dbPath);
    const QString dir = folder.isEmpty() ? db.path() : folder;
    return TAppConfig::WithTrailingSeparator(dir) + db.completeBaseName() + QLatin1Char('_')
           + date.toString(archive ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyMMdd")) + QStringLiteral(".gbk");
}

void TDataCopy::RemoveLeftovers(const QString& folder)
{
    QDir dir(folder);
    // The star after the part suffix also catches files whose names go on past it. Whatever
    // matches is deleted, whoever made it, so only one copy or restore may work in a folder at a
    // time.
    for (const QString& f : dir.entryList({QStringLiteral("*") + PartSuffix() + QStringLiteral("*"),
                                           QStringLiteral("*") + ScratchSuffix()},
                                          QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(f));
    // A restored folder whose unpacking was cut short.
    for (const QString& d : dir.entryList({QStringLiteral("*") + PartSuffix()}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(dir.filePath(d)).removeRecursively();
}

void TDataCopy::Status(const QString& text)
{
    // Events are processed even when nobody listens to the status, so a caller without a callback
    // still gets its window repainted.
    if (OnStatus)
        OnStatus(text);
    Pump();
}

QString TDataCopy::DbfTargetFolder()
{
    const TAppConfig* cfg = FConsole.Config();
    // The order of choice is the given archive folder, then the Pack folder of the program, then
    // the folder of the database itself. The configuration must be open here, which Make has
    // already checked.
    const QString dbFolder = TAppConfig::WithTrailingSeparator(cfg->DBPath);
    if (!UseArchiveDir)
        return dbFolder;
    QString folder = ArchiveDir.trimmed().isEmpty() ? QString() : TAppConfig::WithTrailingSeparator(ArchiveDir.trimmed());
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        if (ShowMessageBox(QStringLiteral("Каталог архивных копий ") + folder + QStringLiteral(" не существует!\r\nСоздать каталог?"),
                           QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION)
            == IDYES)
            QDir().mkpath(folder);
        // The folder itself is looked at again, not the result of mkpath, so a No from the user
        // and a failed creation take the same way to the Pack folder.
        if (!QFileInfo(folder).isDir()) {
            ShowMessageBox(QStringLiteral("Каталог не создан! Архивная копия будет помещена\r\nв каталог ") + PackFolder(),
                           QStringLiteral("Контроль"), MB_ICONINFORMATION);
            folder.clear();
        }
    }
    if (folder.isEmpty())
        folder = PackFolder();
    QDir().mkpath(folder);
    Pump();
    // A folder this program cannot write to is no better than a missing one.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable() ? folder : dbFolder;
}

TFbConnectParams TDataCopy::ConnectParams() const
{
    TFbConnectParams params = FConsole.FIBDatabase.Params();
    const TAppConfig* cfg = FConsole.Config();
    // The parameters of the connection come first; the configuration's name and credentials fill
    // in when the connection has no database name.
    if (params.DatabaseName.isEmpty() && cfg) {
        params.DatabaseName = cfg->DBName;
        params.User = cfg->DBUser();
        params.Password = cfg->DBPassword();
    }
    return params;
}

// Gives a checked file its final name. Both names must lie on one file system, as a rename cannot
// cross to another. When the hook throws or the rename fails, the part file is removed, so no
// temporary file is left behind.
bool TDataCopy::TakeName(const QString& part, const QString& name, const QString& step)
{
    try {
        Step(step);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    QString reason;
    if (!ReplaceFile(part, name, &reason)) {
        QFile::remove(part);
        Error = QStringLiteral("Не удалось записать файл %1: %2").arg(name, reason);
        return false;
    }
    return true;
}

bool TDataCopy::Make()
{
    // Cleared first, so that after the call both fields speak of this run only.
    Error.clear();
    Target.clear();
    const TAppConfig* cfg = FConsole.Config();
    if (!cfg) {
        Error = QStringLiteral("Конфигурация не открыта.");
        return false;
    }
    try {
        // Any type other than "DBF" is handled as Firebird.
        return cfg->DBType == QLatin1String("DBF") ? MakeDbf() : MakeFirebird();
    } catch (const EDnError& e) {
        Error = e.Message();
    } catch (const EFirebirdError& e) {
        Error = e.Text();
    }
    return false;
}

bool TDataCopy::MakeDbf()
{
    const TAppConfig* cfg = FConsole.Config();
    const QString folder = TAppConfig::WithTrailingSeparator(cfg->DBPath);
    const QString target = DbfTargetFolder();
    RemoveLeftovers(target);
    const QString name = DbfCopyName(target, Today);
    const QString part = name + PartSuffix();
    Status(QStringLiteral("Идёт архивация баз данных. Пожалуйста подождите..."));
    // Write returns the counts of what it packed, and Verify below compares the finished archive
    // with them. The callback runs during the packing, so the window stays alive through a long
    // file.
    const auto counts = DbfArchive::Write(folder, part, [this](const QString& file, int permille) {
        Step(QStringLiteral("stream"));
        if (OnStatus)
            OnStatus(QStringLiteral("Архивация: ") + file);
        if (OnGauge)
            OnGauge(permille, 1000);
        Pump();
    });
    Status(QStringLiteral("Проверка архива ") + QFileInfo(name).fileName());
    QString problem;
    try {
        Step(QStringLiteral("written"));
        problem = DbfArchive::Verify(part, &counts);
    } catch (const EDnError& e) {
        // An exception during the check becomes an ordinary problem text, so both kinds of failure
        // share one clean-up.
        problem = e.Message();
    }
    if (!problem.isEmpty()) {
        QFile::remove(part);
        Error = problem;
        return false;
    }
    if (!TakeName(part, name, QStringLiteral("verified")))
        return false;
    // Set only after the rename, so a non-empty Target names a finished copy.
    Target = name;
    Status(QString());
    return true;
}

bool TDataCopy::MakeFirebird()
{
    const TAppConfig* cfg = FConsole.Config();
    const TFbConnectParams params = ConnectParams();
    const TFbServiceTarget where = FbServiceTargetOf(params.DatabaseName);
    const bool archive = UseArchiveDir;
    // No folder is created and no question asked here, unlike the dBASE path: a wrong archive
    // folder ends the copy.
    if (archive && !QFileInfo(ArchiveDir).isDir()) {
        Error = QStringLiteral("Неверно задан каталог архивных копий!");
        return false;
    }
    const QString name = FbCopyName(where.Path, archive ? ArchiveDir : QString(), Today, archive);
    // A server database into a local archive folder: the server cannot write there, the
    // installed tool streams the backup over.
    if (archive && where.Remote)
        return MakeFirebirdByTool(name);
    // The folder is this process's own for an embedded database; on a server it is the
    // server's, and when the same folder is visible here (the server on this machine) the copy
    // is made under a temporary name and renamed as a local one is.
    const bool renameHere = !where.Remote || QFileInfo(QFileInfo(name).path()).isDir();
    if (renameHere)
        RemoveLeftovers(QFileInfo(name).path());
    // Where the folder cannot be reached from here the backup gets its final name at once, because
    // this process could not rename it later.
    const QString part = renameHere ? name + PartSuffix() : name;
    Status(QStringLiteral("Подсчёт строк таблиц"));
    // Counted before the backup starts and handed to the check, which needs numbers taken from the
    // live database.
    const auto counts = FbTableRowCounts(params);
    int line = 0;
    const int maximum = 20000;
    TLinePump pump;
    auto progress = [&](const QString& prefix, const QString& step) {
        // The returned callback holds its prefix and step by value, as the arguments they come
        // from are gone when it is called. The line counter and the pump are held by reference, so
        // it must not outlive this method.
        return [&, prefix, step](const QString& text) {
            Step(step);
            if (OnStatus)
                OnStatus(prefix + text);
            if (OnGauge)
                OnGauge(std::min(++line, maximum), maximum);
            pump();
        };
    };
    try {
        FbServiceBackup(params, part, progress(QStringLiteral("Создание - "), QStringLiteral("stream")));
    } catch (const EFirebirdError& e) {
        // The file is deleted here only for a local database; the exception goes on to Make, which
        // turns it into Error.
        if (!where.Remote)
            QFile::remove(part);
        throw;
    }
    // The same counter serves the check, whose gauge has to start from the beginning.
    line = 0;
    try {
        Step(QStringLiteral("written"));
    } catch (...) {
        if (renameHere)
            QFile::remove(part);
        throw;
    }
    // The scratch database must be made on the same server, so the part of the name up to and
    // including the colon is put in front: "srv:/data/base.fdb" gives "srv:". A local name gets no
    // prefix.
    const QString scratch = (where.Remote ? params.DatabaseName.left(params.DatabaseName.indexOf(QLatin1Char(':')) + 1) : QString())
                            + name + ScratchSuffix();
    const QString problem = FbVerifyBackup(params, part, scratch, counts, progress(QStringLiteral("Проверка - "), QStringLiteral("check")));
    if (!problem.isEmpty()) {
        if (renameHere)
            QFile::remove(part);
        Error = problem;
        return false;
    }
    if (renameHere && !TakeName(part, name, QStringLiteral("verified")))
        return false;
    // Fills the gauge however few lines the service has sent.
    if (OnGauge)
        OnGauge(maximum, maximum);
    Target = name;
    Status(QString());
    return true;
}

bool TDataCopy::MakeFirebirdByTool(const QString& file)
{
    const TAppConfig* cfg = FConsole.Config();
    const TFbConnectParams params = ConnectParams();
    QString gbak = TAppConfig::WithTrailingSeparator(cfg->ProgramDir) + QStringLiteral("gbak");
    // The tool in the program's folder is preferred; otherwise the search path is used, and an
    // empty result means that there is none.
    if (!QFileInfo(gbak).isExecutable())
        gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    if (gbak.isEmpty()) {
        Error = QStringLiteral("Не найдена утилита gbak в каталоге программы!");
        return false;
    }
    RemoveLeftovers(QFileInfo(file).path());
    const QString part = file + PartSuffix();
    // The credentials go through the environment, never on a command line others can read.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in a copy of the environment that only the started tool receives; this process keeps its
    // own unchanged.
    env.insert(QStringLiteral("ISC_USER"), params.User);
    env.insert(QStringLiteral("ISC_PASSWORD"), params.Password);
    auto run = [&](const QStringList& args, const QString& prefix) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        // Error output is merged into the ordinary one, so the last line read can serve as the
        // reason when the tool fails.
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(gbak, args);
        if (!tool.waitForStarted()) {
            Error = QStringLiteral("Не удалось запустить %1").arg(gbak);
            return false;
        }
        QString last;
        int lines = 0;
        while (tool.state() != QProcess::NotRunning) {
            // Waits at most 100 ms at a time, so events are processed even while the tool is
            // silent. Only complete lines are taken here.
            tool.waitForReadyRead(100);
            while (tool.canReadLine()) {
                last = QString::fromLocal8Bit(tool.readLine()).trimmed();
                if (OnStatus)
                    OnStatus(prefix + last);
                if (OnGauge)
                    OnGauge(std::min(++lines, 5000), 5000);
            }
            Pump();
        }
        // Picks up output that came as the tool was ending, or a last line without a line break,
        // which the loop does not read.
        const QString rest = QString::fromLocal8Bit(tool.readAll()).trimmed();
        if (!rest.isEmpty())
            last = rest;
        // A crash and a non-zero exit code are both failures; the exit code alone says nothing
        // reliable after a crash.
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            Error = QStringLiteral("Ошибка при работе с БД!\r\n") + last;
            return false;
        }
        return true;
    };
    const auto counts = FbTableRowCounts(params);
    QFile::remove(part);
    if (!run({QStringLiteral("-b"), QStringLiteral("-v"), params.DatabaseName, part}, QStringLiteral("Создание - "))) {
        QFile::remove(part);
        return false;
    }
    // The check restores it on the server beside the database, counts the rows and drops it.
    const TFbServiceTarget where = FbServiceTargetOf(params.DatabaseName);
    TFbConnectParams scratch = params;
    // "srv:/data/base.fdb" gives "srv:/data/base.fdb_" with the stamp and the scratch suffix. The
    // stamp keeps the name new, which matters because gbak with -c refuses to overwrite an
    // existing database.
    scratch.DatabaseName = params.DatabaseName.left(params.DatabaseName.indexOf(QLatin1Char(':')) + 1) + where.Path
                           + QLatin1Char('_') + Stamp() + ScratchSuffix();
    const bool restored = run({QStringLiteral("-c"), QStringLiteral("-v"), part, scratch.DatabaseName}, QStringLiteral("Проверка - "));
    // The rows are compared only if the restore went through. Otherwise the problem stays empty,
    // the half-made database is dropped, and Error keeps the message that run has set.
    const QString problem = restored ? FbCheckRestored(scratch, counts) : QString();
    if (!restored)
        FbDropQuietly(scratch);
    if (!problem.isEmpty()) {
        QFile::remove(part);
        Error = problem;
        return false;
    }
    if (!restored) {
        QFile::remove(part);
        return false;
    }
    if (!TakeName(part, file, QStringLiteral("verified")))
        return false;
    Target = file;
    return true;
}

bool TDataCopy::Restore(const QString& copyFile)
{
    Error.clear();
    Restored.clear();
    const TAppConfig* cfg = FConsole.Config();
    if (!cfg) {
        Error = QStringLiteral("Конфигурация не открыта.");
        return false;
    }
    // Checked before the choice of path, so both kinds of restore can count on an existing file.
    if (!QFileInfo(copyFile).isFile()) {
        Error = QStringLiteral("Файл %1 не найден.").arg(copyFile);
        return false;
    }
    try {
        return cfg->DBType == QLatin1String("DBF") ? RestoreDbf(copyFile) : RestoreFirebird(copyFile);
    } catch (const EDnError& e) {
        Error = e.Message();
    } catch (const EFirebirdError& e) {
        Error = e.Text();
    }
    return false;
}

bool TDataCopy::RestoreDbf(const QString& copyFile)
{
    const TAppConfig* cfg = FConsole.Config();
    const QString refused = QStringLiteral("Файл %1 не является копией данных конфигурации: ").arg(copyFile);
    Status(QStringLiteral("Проверка архива ") + QFileInfo(copyFile).fileName());
    // No counts are passed: the live data may have changed since the copy was made, so the archive
    // is checked on its own.
    const QString problem = DbfArchive::Verify(copyFile);
    if (!problem.isEmpty()) {
        Error = refused + problem;
        return false;
    }
    // A sound archive can still hold something else, so the users table must be in it before
    // anything is unpacked.
    if (!DbfArchive::Entries(copyFile).contains(UsersTable + QStringLiteral(".DBF"))) {
        Error = refused + QStringLiteral("в архиве нет таблиц конфигурации.");
        return false;
    }
    // A trailing slash has to go, or the file name part would be empty: "/data/base/" becomes
    // "/data/base", and the new folder is created in "/data", next to the live one.
    QString db = QDir::cleanPath(cfg->DBPath);
    const QFileInfo info(db);
    RemoveLeftovers(info.path());
    const QString folder = info.path() + QLatin1Char('/') + info.fileName() + QStringLiteral("_восст_") + Stamp();
    const QString part = folder + PartSuffix();
    Status(QStringLiteral("Восстановление - ") + QFileInfo(copyFile).fileName());
    try {
        // Unpacked under the part name, so a folder cut short is recognised and removed by the
        // next RemoveLeftovers.
        DbfArchive::Extract(copyFile, part);
        Step(QStringLiteral("restored"));
    } catch (...) {
        QDir(part).removeRecursively();
        throw;
    }
    // Both names lie in the same parent folder, so the rename makes the whole folder appear under
    // its final name at once.
    if (!QDir().rename(part, folder)) {
        QDir(part).removeRecursively();
        Error = QStringLiteral("Не удалось создать папку %1").arg(folder);
        return false;
    }
    dbase::DbfSyncDirectory(info.path());
    if (!DataBaseOperations::RequestRestore(db, folder, Damaged)) {
        Error = QStringLiteral("Не удалось записать файл ") + DataBaseOperations::RestoreRequestName(db);
        return false;
    }
    // Set only after the request has been recorded, so a non-empty Restored means that both the
    // folder and the request are there.
    Restored = folder;
    Status(QString());
    return true;
}

bool TDataCopy::RestoreFirebird(const QString& copyFile)
{
    const TAppConfig* cfg = FConsole.Config();
    if (FbIsRemoteDatabaseName(cfg->DBName)) {
        Error = QStringLiteral("Базу данных на сервере восстанавливает администратор сервера: файлы сервера программе недоступны.");
        return false;
    }
    const TFbConnectParams params = ConnectParams();
    const QFileInfo db(cfg->DBName);
    // Clears what earlier runs have left beside the database, before this run's own part file is
    // created there.
    RemoveLeftovers(db.absolutePath());
    // The suffix of the live database is kept: "base.fdb" becomes "base_восст_", the stamp and
    // ".fdb" in the same folder.
    const QString file = db.absolutePath() + QLatin1Char('/') + db.completeBaseName() + QStringLiteral("_восст_") + Stamp()
                         + QLatin1Char('.') + db.suffix();
    const QString part = file + PartSuffix();
    int line = 0;
    TLinePump pump;
    // The same credentials with the name of the new file, so that the restored database can be
    // opened for the check.
    TFbConnectParams restored = params;
    restored.DatabaseName = part;
    try {
        FbServiceRestore(params, copyFile, part, 0, false, [&](const QString& text) {
            Step(QStringLiteral("restore"));
            if (OnStatus)
                OnStatus(QStringLiteral("Восстановление - ") + text);
            if (OnGauge)
                OnGauge(std::min(++line, 16000), 16000);
            pump();
        });
        // Restoring without an error shows only that this is a Firebird backup; the users table
        // shows that it belongs to a configuration. A foreign database is dropped through its own
        // connection, and then any file still there is removed.
        if (!FbTableRowCounts(restored).count(UsersTable)) {
            TFbDatabase drop;
            drop.Attach(restored);
            drop.Drop();
            QFile::remove(part);
            Error = QStringLiteral("Файл %1 не является копией базы данных конфигурации: в нём нет её таблиц.").arg(copyFile);
            return false;
        }
    } catch (const EFirebirdError& e) {
        // An error while counting the tables lands here too and is reported as a damaged or
        // foreign copy, with the Firebird text attached.
        QFile::remove(part);
        Error = QStringLiteral("Файл %1 не является копией базы данных или повреждён:\r\n%2").arg(copyFile, e.Text());
        return false;
    }
    if (!TakeName(part, file, QStringLiteral("restored")))
        return false;
    // The new file must have its final name before the request is written, because the request
    // refers to it by that name.
    if (!DataBaseOperations::RequestRestore(cfg->DBName, file, Damaged)) {
        Error = QStringLiteral("Не удалось записать файл ") + DataBaseOperations::RestoreRequestName(cfg->DBName);
        return false;
    }
    Restored = file;
    Status(QString());
    return true;
}
