/*
 * Keeps one maintenance runner and one probe for the whole process and forwards calls to them,
 * with a fixed answer while none is installed. Separately, it replaces a database by a copy in two
 * steps that share nothing but a small request file. RequestRestore writes that file, and a later
 * RestoreRequested reads it, moves the current database aside and renames the copy into its place.
 * The second step has to run before the database is opened.
 */
#include "shell/console/uDataBaseOperations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace DataBaseOperations {

namespace uDataBaseOperations {
// The function object is created on the first call, so a runner can be installed even during
// static initialisation of another unit.
TRunner& RunnerSlot()
{
    static TRunner runner;
    return runner;
}
TProbe& ProbeSlot()
{
    static TProbe probe;
    return probe;
}
}  // namespace uDataBaseOperations

void SetRunner(TRunner runner)
{
    uDataBaseOperations::RunnerSlot() = std::move(runner);
}

bool HasRunner()
{
    return static_cast<bool>(uDataBaseOperations::RunnerSlot());
}

int Run(TAppConsoleCustom& console, int mode)
{
    const TRunner& runner = uDataBaseOperations::RunnerSlot();
    // Calling an empty std::function throws, so the missing runner is answered here with a result
    // code.
    return runner ? runner(console, mode) : ResultFailed;
}

void SetProbe(TProbe probe)
{
    uDataBaseOperations::ProbeSlot() = std::move(probe);
}

int UnfinishedRun(TAppConsoleCustom& console)
{
    const TProbe& probe = uDataBaseOperations::ProbeSlot();
    return probe ? probe(console) : RunNone;
}

QString RestoreRequestName(const QString& dbName)
{
    return dbName + QStringLiteral(".restore");
}

bool RequestRestore(const QString& dbName, const QString& backup, bool damaged)
{
    // QSaveFile puts the request in place only on commit, so a failed write leaves no half-written
    // request. The first line is the copy's path; a second line "replace" is added only when the
    // database is not damaged.
    QSaveFile f(RestoreRequestName(dbName));
    const QByteArray text = backup.toUtf8() + (damaged ? QByteArray() : QByteArrayLiteral("\nreplace"));
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}

bool RestoreRequested(const QString& dbName, QString* report)
{
    QFile request(RestoreRequestName(dbName));
    // Without a request the report is left untouched, unlike the failures below, which fill it.
    if (!request.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(request.readAll()).split(QLatin1Char('\n'));
    request.close();
    const QString backup = lines.value(0).trimmed();
    // A request with no second line counts as damaged, matching what RequestRestore writes.
    const bool damaged = lines.value(1).trimmed() != QLatin1String("replace");
    const QFileInfo db(dbName);
    // For base.fdb, damaged, on 5 March 2024 at 14:07:09 this gives
    // base_поврежд_20240305_140709.fdb in the same folder. A name without a suffix, such as a
    // folder's, gets no trailing dot.
    const QString aside = db.absolutePath() + QLatin1Char('/') + db.completeBaseName()
                          + (damaged ? QStringLiteral("_поврежд_") : QStringLiteral("_прежн_"))
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))
                          + (db.suffix().isEmpty() ? QString() : QLatin1Char('.') + db.suffix());
    // The copy is checked before anything is renamed, so the current database stays in place. The
    // request is dropped, or each later start would report the same loss.
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        *report = QStringLiteral("Резервная копия базы данных \"%1\" не найдена; база данных не восстановлена.").arg(backup);
        QFile::remove(RestoreRequestName(dbName));
        return false;
    }
    // The copy was restored beside the database (a file, or a dBASE folder) and checked there:
    // it only trades names with it.
    const bool ok = (!QFileInfo::exists(dbName) || QDir().rename(dbName, aside)) && QDir().rename(backup, dbName);
    // The request file stays after a failed rename, so the next call tries again. If the database
    // was already moved aside, that call skips the first rename and only moves the copy.
    if (!ok) {
        *report = QStringLiteral("Не удалось восстановить базу данных \"%1\" из резервной копии \"%2\". Проверьте права на запись "
                                 "в папку базы данных и свободное место на диске.")
                      .arg(dbName, backup);
        return false;
    }
    QFile::remove(RestoreRequestName(dbName));
    *report = damaged ? QStringLiteral("База данных восстановлена из резервной копии \"%1\", сделанной перед прерванной "
                                       "реструктуризацией.\r\nПовреждённая база данных сохранена как \"%2\".")
                            .arg(backup, aside)
                      : QStringLiteral("База данных восстановлена из копии данных \"%1\".\r\nПрежняя база данных сохранена как \"%2\".")
                            .arg(backup, aside);
    return true;
}

}  // namespace DataBaseOperations
