#include "shell/console/uDataBaseOperations.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace DataBaseOperations {

namespace uDataBaseOperations {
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

bool RequestRestore(const QString& dbName, const QString& backup)
{
    QSaveFile f(RestoreRequestName(dbName));
    const QByteArray text = backup.toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}

bool RestoreRequested(const QString& dbName, QString* report)
{
    QFile request(RestoreRequestName(dbName));
    if (!request.open(QIODevice::ReadOnly))
        return false;
    const QString backup = QString::fromUtf8(request.readAll()).trimmed();
    request.close();
    const QFileInfo db(dbName);
    const QString aside = db.absolutePath() + QLatin1Char('/') + db.completeBaseName() + QStringLiteral("_поврежд_")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('.') + db.suffix();
    if (backup.isEmpty() || !QFileInfo::exists(backup)) {
        *report = QStringLiteral("Резервная копия базы данных \"%1\" не найдена; база данных не восстановлена.").arg(backup);
        QFile::remove(RestoreRequestName(dbName));
        return false;
    }
    // The copy goes beside the database first and takes its name only when it is whole.
    const QString incoming = dbName + QStringLiteral(".incoming");
    QFile::remove(incoming);
    if (!QFile::copy(backup, incoming) || (QFileInfo::exists(dbName) && !QFile::rename(dbName, aside))
        || !QFile::rename(incoming, dbName)) {
        QFile::remove(incoming);
        *report = QStringLiteral("Не удалось восстановить базу данных \"%1\" из резервной копии \"%2\". Проверьте права на запись "
                                 "в папку базы данных и свободное место на диске.")
                      .arg(dbName, backup);
        return false;
    }
    QFile::remove(RestoreRequestName(dbName));
    *report = QStringLiteral("База данных восстановлена из резервной копии \"%1\", сделанной перед прерванной реструктуризацией.\r\n"
                             "Повреждённая база данных сохранена как \"%2\".")
                  .arg(backup, aside);
    return true;
}

}  // namespace DataBaseOperations
