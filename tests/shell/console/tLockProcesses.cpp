// The posting lock between two processes on one database served by a Firebird server: the
// second process is this test program run again with the disabled helper test below.
#include "tConsoleFixture.h"
#include "tFbTestServer.h"
#include "tProcessLines.h"

#include "core/util/uMessageBox.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace tLockProcesses {

using tConsoleFixture::ExecSql;
using tConsoleFixture::TProgramFolder;
using tProcessLines::WaitForLine;

// The second process. DN_LOCK_DB names the database, DN_LOCK_USER the user; DN_LOCK_MODE "try"
// tries the posting lock once (bounded wait) and prints "ACQUIRED" or "REFUSED <text>", "hold"
// takes it, prints "HOLDING" and waits to be killed.
TEST(ConsoleLockHelper, DISABLED_SecondProcess)
{
    const QString db = qEnvironmentVariable("DN_LOCK_DB");
    // Stops a run of all disabled tests here, before any database is opened.
    ASSERT_FALSE(db.isEmpty()) << "run by the lock tests only";
    TProgramFolder folder;
    auto console = folder.MakeConsoleFor(db, qEnvironmentVariable("DN_LOCK_USER"));
    console->OpenDatabase();
    // The wait is a static setting and so belongs to this process alone; a short one makes the
    // refusal come quickly.
    TAppConsoleCustom::SetLockWaitMs(300);
    // Answers the refusal message, which would otherwise wait for a user.
    TScriptedMessageBoxes boxes({IDOK});
    const bool acquired = console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind);
    if (qEnvironmentVariable("DN_LOCK_MODE") == QLatin1String("hold")) {
        ASSERT_TRUE(acquired);
        std::printf("HOLDING\n");
        // Output to a pipe is buffered, so without the flush the parent would not see the line
        // during the sleep. The sleep also limits how long a forgotten helper lives.
        std::fflush(stdout);
        QThread::sleep(120);
        return;
    }
    if (acquired) {
        boxes.DiscardPending();
        std::printf("ACQUIRED\n");
        console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind);
    } else {
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // The line breaks of the message become "|" so that the whole text reaches the parent as
        // the single line WaitForLine returns.
        std::printf("REFUSED %s\n", QString(boxes.Asked()[0].Text).replace(QStringLiteral("\r\n"), QStringLiteral("|")).toUtf8().constData());
    }
    std::fflush(stdout);
}

// Each test gets its own server and an empty database with the console schema. The server is
// declared first and so goes last, after the folder and the consoles local to a test.
class ConsoleLockProcesses : public ::testing::Test
{
protected:
    tFbTestServer::TFbTestServer server;
    TProgramFolder folder;
    QString dbName;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        dbName = server.DatabaseName(QStringLiteral("SHARED.GDB"));
        TFbCreateParams p;
        p.DatabaseName = dbName;
        p.User = QStringLiteral("DNUSER01");
        p.Password = QStringLiteral("h58vt2ry");
        TFbDatabase::Create(p);
        ExecSql(dbName, TProgramFolder::Schema());
    }

    // Starts this same executable with a filter that selects only the helper test; the other flag
    // is needed because that test is disabled. Parameters travel in the environment. The offscreen
    // platform spares the helper a display.
    void StartHelper(QProcess& p, const QString& user, const QString& mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DN_LOCK_DB"), dbName);
        env.insert(QStringLiteral("DN_LOCK_USER"), user);
        env.insert(QStringLiteral("DN_LOCK_MODE"), mode);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ConsoleLockHelper.DISABLED_SecondProcess")});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    QString TryInHelper(const QString& user)
    {
        QProcess p;
        StartHelper(p, user, QStringLiteral("try"));
        const QString line = WaitForLine(p, {QStringLiteral("ACQUIRED"), QStringLiteral("REFUSED")}, 60000);
        // Waits for the exit as well as the answer, so the helper's attachment is gone before the
        // caller touches the lock again.
        p.waitForFinished(30000);
        return line;
    }
};

TEST_F(ConsoleLockProcesses, SecondProcessIsToldWhoPostsAndGetsTheLockAfterwards)
{
    auto first = folder.MakeConsoleFor(dbName, QStringLiteral("Иванов"));
    ASSERT_TRUE(first->Connect());
    ASSERT_TRUE(first->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    // The message names the holder of the lock, Иванов, and not Петров, who asks for it.
    EXPECT_EQ(TryInHelper(QStringLiteral("Петров")),
              QStringLiteral("REFUSED Система может одновременно проводить только один документ!|"
                             "В текущий момент документ проводит пользователь Иванов|повторите попытку через несколько секунд!"));
    ASSERT_TRUE(first->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_EQ(TryInHelper(QStringLiteral("Петров")), QStringLiteral("ACQUIRED"));
    // The helper's row names it now; the first process takes the lock back.
    EXPECT_TRUE(first->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    first->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind);
}

// SIGKILL leaves the holder no chance to release anything, so the lock can only vanish because the
// server ends the dead attachment's transaction.
TEST_F(ConsoleLockProcesses, AKilledHolderLeavesNoLock)
{
    QProcess holder;
    StartHelper(holder, QStringLiteral("Сидоров"), QStringLiteral("hold"));
    // Connecting only after this line guarantees that the lock is already held when the first
    // attempt is made.
    ASSERT_EQ(WaitForLine(holder, {QStringLiteral("HOLDING")}, 60000), QStringLiteral("HOLDING"));
    auto first = folder.MakeConsoleFor(dbName, QStringLiteral("Иванов"));
    ASSERT_TRUE(first->Connect());
    TAppConsoleCustom::SetLockWaitMs(300);
    {
        // The block ends this script of answers before the next one is set up.
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(first->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("пользователь Сидоров\r\n"))) << boxes.Asked()[0].Text.toStdString();
    }
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    holder.waitForFinished(10000);
    // The next attempt should succeed, so it gets 10 seconds for the server to notice the lost
    // connection. The setting is static and outlasts the test, hence the new value at the end.
    TAppConsoleCustom::SetLockWaitMs(10000);
    // No answers are prepared: taking the lock now must not raise a message.
    TScriptedMessageBoxes none;
    EXPECT_TRUE(first->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(none.Asked().empty());
    first->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind);
    TAppConsoleCustom::SetLockWaitMs(2000);
}

}  // namespace tLockProcesses
