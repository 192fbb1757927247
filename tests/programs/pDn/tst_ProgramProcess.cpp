// The built pDn as a child process: termination signals end it in order (the session row is
// removed), and a restart by the updater does not send it back to the updater when the update
// folder's files could not be taken over.
#include "tAppFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace tProgramProcess {

using tAppFolder::TProgramFolder;

struct TSignalCase
{
    int Signal;
    const char* Name;
    bool Orderly;   // the program ends itself
};

class ProgramSignals : public ::testing::TestWithParam<TSignalCase> {};

TEST_P(ProgramSignals, EndsTheProgramDuringTheStart)
{
    const TSignalCase c = GetParam();
    TProgramFolder folder(true);
    QProcess program;
    tAppFolder::StartProgram(program, folder, {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL")});
    ASSERT_TRUE(program.waitForStarted(30000));
    // The session row is written before the log-in, which then waits for the user.
    ASSERT_TRUE(tAppFolder::WaitForLog(folder, QStringLiteral("Ожидается вход пользователя"), 180000))
        << tAppFolder::RunLog(folder).toStdString();
    QThread::msleep(500);
    ::kill(pid_t(program.processId()), c.Signal);
    ASSERT_TRUE(program.waitForFinished(30000)) << c.Name;
    if (c.Orderly) {
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.Name;
        EXPECT_EQ(program.exitCode(), 0) << c.Name;
        EXPECT_TRUE(tAppFolder::RunLog(folder).contains(QStringLiteral("Запуск прерван: получен сигнал завершения"))) << c.Name;
    }
    if (c.Orderly)
        EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0) << c.Name;
}

const TSignalCase kSignalCases[] = {{SIGTERM, "SIGTERM", true}, {SIGINT, "SIGINT", true}};
INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignals, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<TSignalCase>& info) { return std::string(info.param.Name); });

TEST(ProgramUpdate, UpdateThatCannotBeTakenOverIsReportedOnceNotRepeated)
{
    TProgramFolder folder(true);
    QTemporaryDir update;
    // A dictionary file dated ahead of the clock: a copy never becomes as new as it, so every
    // check finds the update folder newer.
    const QString staged = update.filePath(QStringLiteral("SYS0001.CDS"));
    ASSERT_TRUE(QFile::copy(folder.FilePath(QStringLiteral("Sys0001.cds")), staged));
    {
        QFile file(staged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addYears(5), QFileDevice::FileModificationTime));
    }
    folder.SetSetup(QStringLiteral("IsNetMode"), QStringLiteral("1"));
    folder.SetSetup(QStringLiteral("IsLocalUpdate"), QStringLiteral("1"));
    folder.SetSetup(QStringLiteral("LocalUpdatePath"), update.path());

    QProcess first;
    tAppFolder::StartProgram(first, folder, {QStringLiteral("RUNCURRENT")});
    ASSERT_TRUE(first.waitForStarted(30000));
    ASSERT_TRUE(first.waitForFinished(60000));   // it hands over to the updater and ends
    EXPECT_EQ(first.exitCode(), 0);
    ASSERT_TRUE(tAppFolder::WaitForLog(folder, QStringLiteral("Не удалось обновить файлы программы из папки обновлений"), 120000))
        << tAppFolder::RunLog(folder).toStdString();
    QThread::msleep(3000);
    const QString log = tAppFolder::RunLog(folder);
    EXPECT_EQ(log.count(QStringLiteral("Запущена программа обновления")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Не удалось обновить файлы программы")), 1) << log.toStdString();

    // The restarted program waits at the message; it is the only one and ends on SIGTERM.
    const QString exe = folder.FilePath(QStringLiteral("pDn"));
    const QList<qint64> running = tAppFolder::ProcessesOf(exe);
    ASSERT_EQ(running.size(), 1);
    EXPECT_TRUE(tAppFolder::ProcessesOf(folder.FilePath(QStringLiteral("pDnUpdater"))).isEmpty());
    ::kill(pid_t(running.first()), SIGTERM);
    for (int i = 0; i < 300 && !tAppFolder::ProcessesOf(exe).isEmpty(); ++i)
        QThread::msleep(100);
    EXPECT_TRUE(tAppFolder::ProcessesOf(exe).isEmpty());
}

}  // namespace tProgramProcess
