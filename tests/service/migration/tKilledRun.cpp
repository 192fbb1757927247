/*
 * Runs a test in a second process that may be killed midway, over a storage that both processes
 * can open. The parent makes the configuration in OpenStorage, and RunChild starts the same
 * program with the storage named in environment variables. The child reads them in OpenChildHost
 * and opens what the parent made.
 */
#include "tKilledRun.h"

#include "core/util/uMessageBox.h"

#include <QCoreApplication>
#include <QProcess>

namespace tMigration {

namespace {

void RightsOff(tDocumentsHost::TDocumentsHost& host)
{
    host.ReadRightHook = nullptr;
    host.WriteRightHook = nullptr;
    host.FullRightsHook = nullptr;
}

}  // namespace

std::unique_ptr<tDocumentsHost::TDocumentsHost> OpenChildHost()
{
    // Set by RunChild only, so a disabled test started by hand fails here with a message.
    const QString kind = qEnvironmentVariable("MIGR_KIND");
    if (kind.isEmpty()) {
        ADD_FAILURE() << "run by a kill test only";
        return {};
    }
    auto host = std::make_unique<tDocumentsHost::TDocumentsHost>(kind, qEnvironmentVariable("MIGR_DB"));
    TScriptedMessageBoxes boxes;
    const bool open = host->Open(false);
    boxes.DiscardPending();
    if (!open) {
        ADD_FAILURE() << host->Error.toStdString();
        return {};
    }
    RightsOff(*host);
    return host;
}

void TKilledSuite::OpenStorage(const QString& databaseName)
{
    if (Kind() == QLatin1String("INTERBASE")) {
        QString error;
        ASSERT_TRUE(Server.Start(&error)) << error.toStdString();
        Location = Server.DatabaseName(databaseName);
    } else {
        Location = Dir.path() + QStringLiteral("/dbf");
    }
    Host = std::make_unique<tDocumentsHost::TDocumentsHost>(Kind(), Location);
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(Host->Open(true)) << Host->Error.toStdString();
    boxes.DiscardPending();
    RightsOff(*Host);
}

bool TKilledSuite::RunChild(const QString& test, const QProcessEnvironment& variables)
{
    const bool ib = Kind() == QLatin1String("INTERBASE");
    // On Firebird the parent lets go of the database while the child works, and opens it again
    // below whatever the outcome.
    if (ib)
        Host->CloseDatabase();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variables);
    // Inserted after the caller's variables, so these values win over equal names.
    env.insert(QStringLiteral("MIGR_KIND"), Kind());
    env.insert(QStringLiteral("MIGR_DB"), Location);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    EXPECT_TRUE(child.waitForFinished(120000));
    // QProcess reports a process ended by a signal as CrashExit. Any other end must have exit code
    // 0, or the child's own checks failed.
    const bool killed = child.exitStatus() == QProcess::CrashExit;
    if (!killed)
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    if (ib)
        Host->OpenDatabase();
    return killed;
}

std::unique_ptr<TUpgrade> NewUpgrade()
{
    auto up = std::make_unique<TUpgrade>();
    up->OnMessage = [](const QString&) {};
    up->OnStatus = [](const QString&) {};
    return up;
}

}  // namespace tMigration
