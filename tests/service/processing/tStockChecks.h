#pragma once
// The registers read back without the program: register_month_check.py recomputes every card from
// the stored tables, read with isql-fb from a Firebird database (closed for the while, since an
// embedded database is opened by one process at a time) or straight from the dBASE files.

#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConfig.h"

#include "tRegisterFixture.h"

#include <QFile>
#include <QProcess>

namespace tStockChecks {

struct TReadBack
{
    QStringList Mismatches;             // "MISMATCH <register> <card> <column> stored=… recomputed=…"
    QMap<int, QString> Accounts;        // account → "<cost> <quantity>" over its cards
    QString Error;
};

inline TReadBack ReadBack(tRegisterFixture::TRegisterDb& db)
{
    TReadBack r;
    const bool firebird = db.Kind != QLatin1String("DBF");
    TTotalsHost* host = db.Host.get();
    const QString where = firebird ? host->Config()->DBName : host->Config()->DBPath;
    if (firebird)
        host->CloseDatabase();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    if (firebird)
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
    p.setProcessEnvironment(env);
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    p.start(python, {QStringLiteral(DN_SOURCE_DIR "/tests/engine/documents/register_month_check.py"),
                     firebird ? QStringLiteral("isql") : QStringLiteral("dbf"), where});
    p.waitForFinished(120000);
    if (firebird)
        host->OpenDatabase();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.Error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return r;
    }
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("MISMATCH"))
            r.Mismatches << line;
        else if (parts[0] == QLatin1String("ACCOUNT") && parts.size() == 4)
            r.Accounts[parts[1].toInt()] = parts[2] + QLatin1Char(' ') + parts[3];
    }
    return r;
}

}  // namespace tStockChecks
