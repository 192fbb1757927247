// The embedded engine for a user who may not write Firebird's standard lock folder: the layer
// picks a lock folder of that user's own, so a plain path still opens without a server.
#include "platform/firebird/uFbClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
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
    // The user's home, where the cache folder is.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_EQ(::chown(QFile::encodeName(home.path()).constData(), 65534, 65534), 0);
    QProcess child;
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home.path());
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
    // The standard folder belongs to root or the server's group: the user got one of their own,
    // in their cache folder, closed to others.
    const QFileInfo standard(QStringLiteral("/tmp/firebird"));
    if (standard.exists() && !(standard.permissions() & QFileDevice::WriteOther)) {
        const QString own = home.path() + QStringLiteral("/.cache/firebird-lock");
        EXPECT_TRUE(out.contains(QStringLiteral("LOCKDIR=") + own)) << out.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

// The user's own lock folder: made closed to others; a link or another user's folder put in its
// place beforehand is refused, so the engine never follows it.
TEST(FbEnvironment, OwnLockFolderIsPrivateOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = dir.filePath(QStringLiteral("cache/firebird-lock"));
    EXPECT_EQ(FbPrivateLockFolder(made), made);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0777), 0);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_EQ(FbPrivateLockFolder(open), open);   // the user's own: closed again
    ASSERT_EQ(::lstat(QFile::encodeName(open).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(made).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_THROW(FbPrivateLockFolder(link), EFirebirdError);

    if (::getuid() == 0) {
        const QString other = dir.filePath(QStringLiteral("other"));
        ASSERT_EQ(::mkdir(QFile::encodeName(other).constData(), 0777), 0);
        ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
        try {
            FbPrivateLockFolder(other);
            ADD_FAILURE() << "another user's folder accepted";
        } catch (const EFirebirdError& e) {
            EXPECT_TRUE(e.Text().contains(QStringLiteral("не принадлежит пользователю программы"))) << e.what();
        }
    }
}

// Paths are UTF-8 whatever the process locale: under LANG=C (as one registration of this program
// runs) the client once failed on a Cyrillic folder with "Cannot transliterate character between
// character sets", for a database that exists as for one that does not.
TEST(FbEnvironment, ACyrillicPathOpensAndAMissingOneIsToldAsMissing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Бухгалтерия")));
    TFbCreateParams cp;
    cp.DatabaseName = dir.filePath(QStringLiteral("Бухгалтерия/Книга.gdb"));
    cp.User = QStringLiteral("SYSDBA");
    TFbDatabase::Create(cp);
    ASSERT_TRUE(QFileInfo::exists(cp.DatabaseName));
    {
        TFbDatabase db;
        db.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("WIN1251"), 1});
        TFbTransaction tr(db);
        tr.Start();
        EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT 1 FROM RDB$DATABASE")).toInt(), 1);
        tr.Commit();
    }
    TFbDatabase missing;
    try {
        missing.Attach({dir.filePath(QStringLiteral("Бухгалтерия/Нет.gdb")), cp.User, {}, {}, QStringLiteral("WIN1251"), 1});
        FAIL() << "a missing database attached";
    } catch (const EFirebirdError& e) {
        EXPECT_EQ(e.ConnectFailure(), EFirebirdError::TConnectFailure::FileMissing) << e.Text().toStdString();
    }
}

}  // namespace tFbEnvironment
