// The embedded engine for a user who may not write Firebird's standard lock folder: the layer
// picks a lock folder of that user's own, so a plain path still opens without a server.
#include "platform/firebird/uFbClient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace tFbEnvironment {

// Run by the test below as another user: creates, fills and reads an embedded database.
TEST(FbEnvironmentHelper, DISABLED_EmbeddedDatabase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFbCreateParams cp;
    cp.DatabaseName = dir.filePath(QStringLiteral("user.gdb"));
    cp.User = QStringLiteral("DNUSER01");
    TFbDatabase::Create(cp);
    TFbDatabase db;
    db.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    FbExecute(tr, QStringLiteral("CREATE TABLE T (A CHAR(8) CHARACTER SET WIN1251)"));
    tr.CommitRetaining();
    FbExecute(tr, QStringLiteral("INSERT INTO T VALUES (?)"), {QStringLiteral("Проба")});
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT A FROM T")).toString(), QStringLiteral("Проба"));
    tr.Commit();
    const QString lockDir = FbPrepareEmbeddedEnvironment();
    EXPECT_TRUE(QFileInfo(lockDir).isWritable()) << lockDir.toStdString();
    std::printf("LOCKDIR=%s\n", lockDir.toUtf8().constData());
}

TEST(FbEnvironment, EmbeddedDatabaseForAnUnprivilegedUser)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::getuid() != 0 || setpriv.isEmpty()) {
        // Already unprivileged (or no way to become another user): the helper's work runs here.
        QProcess self;
        self.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=FbEnvironmentHelper.*")});
        ASSERT_TRUE(self.waitForFinished(120000));
        EXPECT_EQ(self.exitCode(), 0) << self.readAll().toStdString();
        return;
    }
    QProcess child;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    // A sanitizer build's options (e.g. its leak suppressions) hold for the child as well.
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (own.contains(QLatin1String(name)))
            env.insert(QLatin1String(name), own.value(QLatin1String(name)));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                          QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_also_run_disabled_tests"),
                          QStringLiteral("--gtest_filter=FbEnvironmentHelper.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    // The standard folder belongs to root or the server's group: the user got one of its own.
    const QFileInfo standard(QStringLiteral("/tmp/firebird"));
    if (standard.exists() && !(standard.permissions() & QFileDevice::WriteOther))
        EXPECT_TRUE(out.contains(QStringLiteral("LOCKDIR=/tmp/firebird-65534"))) << out.toStdString();
}

}  // namespace tFbEnvironment
