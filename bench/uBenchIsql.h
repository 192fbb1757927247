#pragma once
// The reference run of the Firebird benchmarks: isql-fb running a script against an embedded
// database file (the caller's own attachment closed first).

#include "platform/firebird/uFbClient.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// Runs the script; returns what isql-fb wrote to its error output (empty when all went well),
// and its output in `out` when asked.
inline QString RunIsql(const QString& db, const QString& script, QString* out = nullptr)
{
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/s.sql"));
    f.open(QIODevice::WriteOnly);
    f.write(script.toUtf8());
    f.close();
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                           QStringLiteral("-user"), QStringLiteral("DNUSER01"), QStringLiteral("-i"),
                                           f.fileName(), db});
    isql.waitForFinished(-1);
    if (out)
        *out = QString::fromUtf8(isql.readAllStandardOutput());
    return QString::fromUtf8(isql.readAllStandardError()).trimmed();
}

// Creates the empty embedded database of a reference run, with the forced-writes setting of the
// database it is compared with; returns the error (empty when the database was made).
inline QString CreateIsqlDatabase(const QString& db, bool forcedWrites)
{
    try {
        TFbCreateParams create;
        create.DatabaseName = db;
        create.User = QStringLiteral("DNUSER01");
        TFbDatabase::Create(create);
        TFbDatabase attachment;
        TFbConnectParams connect;
        connect.DatabaseName = db;
        connect.User = create.User;
        connect.ForcedWrites = forcedWrites ? 1 : 0;
        attachment.Attach(connect);
        attachment.Detach();
    } catch (const EFirebirdError& e) {
        return e.Text();
    }
    return {};
}

// Runs the script against the database of a host attached to it, only the run timed: the host's
// own attachment is closed meanwhile (the embedded engine allows one process) and opened again.
template <typename State, typename Host>
QString RunIsqlTimed(State& state, Host& host, const QString& db, const QString& script)
{
    host.CloseDatabase();
    state.ResumeTiming();
    const QString error = RunIsql(db, script);
    state.PauseTiming();
    host.OpenDatabase();
    return error;
}

// Times isql-fb running the script, each iteration one run, `afterRun` (when given) undoing what
// the run wrote outside the timing; a failed run ends the benchmark with isql-fb's error.
template <typename State, typename Host>
void RunIsqlIterations(State& state, Host& host, const QString& db, const QString& script,
                       const std::function<void()>& afterRun = {})
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString error = RunIsqlTimed(state, host, db, script);
        if (error.isEmpty() && afterRun)
            afterRun();
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
    }
}

// Times isql-fb reading the first 100 rows of a table under a condition in the given order, each
// iteration one run; a failed run ends the benchmark with isql-fb's error.
template <typename State, typename Host>
void RunIsqlFirstRows(State& state, Host& host, const QString& db, const QString& table, const QString& condition,
                      const QString& orderBy)
{
    const QString script = QStringLiteral("SET HEADING OFF;\nSELECT FIRST 100 * FROM ") + table +
                           (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                           QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(";\nQUIT;\n");
    RunIsqlIterations(state, host, db, script);
}

