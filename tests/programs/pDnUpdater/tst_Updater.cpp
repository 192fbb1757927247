// The updater program run as a child process on a program folder and an update folder: which
// files it replaces for each set of flags, what it leaves alone, and how it starts the main
// program again.
#include "tUpdateInstall.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <unistd.h>

namespace {

enum TExpect : int { Old = 0, New = 1 };

struct TUpdaterCase
{
    const char* Name;
    std::function<QStringList(TUpdateInstall&)> Arguments;   // also changes the folders as the case needs
    TExpect Program, Sys1, Sys2, Sys3, Graphics;
    const char* StartedTag;   // nullptr: nothing started
};

QStringList Args(const TUpdateInstall& f, const char* flags)
{
    return {QStringLiteral("pDn"), f.Upd() + QLatin1Char('/'), QString::fromLatin1(flags)};
}

const TUpdaterCase kUpdaterCases[] = {
    {"Flags1ProgramAndDictionary", [](TUpdateInstall& f) { return Args(f, "1"); }, New, New, New, New, Old, "new"},
    {"Flags2DictionaryOnly", [](TUpdateInstall& f) { return Args(f, "2"); }, Old, New, New, New, Old, "old"},
    {"Flags4ImagesOnly", [](TUpdateInstall& f) { return Args(f, "4"); }, Old, Old, Old, Old, New, "old"},
    {"Flags7Everything", [](TUpdateInstall& f) { return Args(f, "7"); }, New, New, New, New, New, "new"},
    {"Flags3", [](TUpdateInstall& f) { return Args(f, "3"); }, New, New, New, New, Old, "new"},
    {"FolderWithoutTrailingSeparator",
     [](TUpdateInstall& f) { return QStringList{QStringLiteral("pDn"), f.Upd(), QStringLiteral("2")}; }, Old, New, New,
     New, Old, "old"},
    {"DictionaryFileMissingInUpdateIsSkipped",
     [](TUpdateInstall& f) {
         QFile::remove(f.UpdFile(QStringLiteral("SYS0002.CDS")));
         return Args(f, "2");
     },
     Old, New, Old, New, Old, "old"},
    {"ProgramFileMissingInUpdateIsSkipped",
     [](TUpdateInstall& f) {
         QFile::remove(f.UpdFile(QStringLiteral("pDn")));
         return Args(f, "1");
     },
     Old, New, New, New, Old, "old"},
    {"NamesInAnyCase",
     [](TUpdateInstall& f) {
         QFile::rename(f.UpdFile(QStringLiteral("SYS0003.CDS")), f.UpdFile(QStringLiteral("sys0003.Cds")));
         QFile::rename(f.UpdFile(QStringLiteral("GRAPHICS.DLL")), f.UpdFile(QStringLiteral("Graphics.dll")));
         return Args(f, "6");
     },
     Old, New, New, New, New, "old"},
    // The main program decides what is newer; the updater copies what the flags name.
    {"OlderFileInUpdateIsCopiedAsFlagged",
     [](TUpdateInstall& f) {
         QFile file(f.UpdFile(QStringLiteral("SYS0001.CDS")));
         file.open(QIODevice::ReadWrite);
         file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
         return Args(f, "2");
     },
     Old, New, New, New, Old, "old"},
    {"UpdateFolderWithRussianName",
     [](TUpdateInstall& f) {
         const QString folder = f.Root() + QStringLiteral("/Обновление 2026");
         QDir().rename(f.Upd(), folder);
         return QStringList{QStringLiteral("pDn"), folder + QLatin1Char('/'), QStringLiteral("3")};
     },
     New, New, New, New, Old, "new"},
    {"FlagsNotANumber", [](TUpdateInstall& f) { return Args(f, "x"); }, Old, Old, Old, Old, Old, nullptr},
    {"FlagsMissing",
     [](TUpdateInstall& f) { return QStringList{QStringLiteral("pDn"), f.Upd() + QLatin1Char('/')}; }, Old, Old, Old,
     Old, Old, nullptr},
    {"NoArguments", [](TUpdateInstall&) { return QStringList{}; }, Old, Old, Old, Old, Old, nullptr},
    {"ProgramFileUnknown",
     [](TUpdateInstall& f) { return QStringList{QStringLiteral("pDnX"), f.Upd() + QLatin1Char('/'), QStringLiteral("7")}; },
     Old, Old, Old, Old, Old, nullptr},
    {"UpdateFolderMissing",
     [](TUpdateInstall& f) {
         return QStringList{QStringLiteral("pDn"), f.Root() + QStringLiteral("/nowhere/"), QStringLiteral("7")};
     },
     Old, Old, Old, Old, Old, nullptr},
};

class UpdaterCases : public ::testing::TestWithParam<TUpdaterCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(F.IsValid()) << "the updater is built into " DN_BINARY_DIR "/bin";
        F.InstallOld();
        F.StageNew();
    }
    TUpdateInstall F;
};

TEST_P(UpdaterCases, ReplacesTheFlaggedFilesAndStartsTheProgram)
{
    const TUpdaterCase& c = GetParam();
    const QStringList arguments = c.Arguments(F);
    const TUpdateInstall::TRun run = F.RunUpdater(arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.Status, QProcess::NormalExit);
    EXPECT_EQ(run.ExitCode, 0);

    const auto expectFile = [&](const char* progName, const char* updName, TExpect expect) {
        const QByteArray text = TUpdateInstall::ReadText(F.ProgFile(QString::fromLatin1(progName)));
        if (expect == New)
            EXPECT_TRUE(text.startsWith(QByteArray("new ") + updName) && text.size() == 4 + qsizetype(strlen(updName)) + 3000)
                << progName << ": " << text.left(40).toStdString();
        else
            EXPECT_EQ(text, QByteArray("old ") + progName) << progName;
    };
    expectFile("Sys0001.cds", "SYS0001.CDS", c.Sys1);
    expectFile("Sys0002.cds", "SYS0002.CDS", c.Sys2);
    expectFile("Sys0003.cds", "SYS0003.CDS", c.Sys3);
    const QByteArray graphics = TUpdateInstall::ReadText(F.ProgFile(QStringLiteral("GRAPHICS.DLL")));
    EXPECT_EQ(graphics.startsWith("new "), c.Graphics == New) << graphics.left(20).toStdString();
    const QByteArray program = TUpdateInstall::ReadText(F.ProgFile(QStringLiteral("pDn")));
    EXPECT_EQ(program.contains("# new"), c.Program == New);
    EXPECT_TRUE(QFileInfo(F.ProgFile(QStringLiteral("pDn"))).isExecutable());

    // The files keep the names they have in the program folder: no second copy under the
    // update folder's spelling, and nothing staged is left behind.
    const QStringList expected = {QStringLiteral("GRAPHICS.DLL"), QStringLiteral("Sys0001.cds"),
                                  QStringLiteral("Sys0002.cds"),  QStringLiteral("Sys0003.cds"),
                                  QStringLiteral("pDn"),          QStringLiteral("pDnUpdater")};
    if (c.StartedTag) {
        const QStringList started = F.WaitStarted(10000);
        ASSERT_EQ(started, QStringList({QString::fromLatin1(c.StartedTag), QStringLiteral("RUNCURRENT")}));
        EXPECT_EQ(F.ProgEntries(), expected + QStringList{QStringLiteral("started.txt")});
    } else {
        EXPECT_TRUE(F.WaitStarted(700).isEmpty());
        EXPECT_EQ(F.ProgEntries(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, UpdaterCases, ::testing::ValuesIn(kUpdaterCases),
                         [](const ::testing::TestParamInfo<TUpdaterCase>& info) { return std::string(info.param.Name); });

class UpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(F.IsValid());
        F.InstallOld();
        F.StageNew();
    }
    TUpdateInstall F;
};

// A file that cannot be read to its end is not put in place: the old one stays whole, the
// other files are replaced, and the program is started all the same.
TEST_F(UpdaterTest, FailedCopyLeavesTheOldFileWhole)
{
    QFile::remove(F.UpdFile(QStringLiteral("SYS0001.CDS")));
    // Opens, but every read fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), F.UpdFile(QStringLiteral("SYS0001.CDS"))));
    const TUpdateInstall::TRun run = F.RunUpdater({QStringLiteral("pDn"), F.Upd() + QLatin1Char('/'), QStringLiteral("2")});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(TUpdateInstall::ReadText(F.ProgFile(QStringLiteral("Sys0001.cds"))), QByteArray("old Sys0001.cds"));
    EXPECT_TRUE(TUpdateInstall::ReadText(F.ProgFile(QStringLiteral("Sys0002.cds"))).startsWith("new SYS0002.CDS"));
    EXPECT_TRUE(TUpdateInstall::ReadText(F.ProgFile(QStringLiteral("Sys0003.cds"))).startsWith("new SYS0003.CDS"));
    EXPECT_TRUE(run.Errors.contains("Sys0001.cds")) << run.Errors.toStdString();
    // The old program folder gave it time: ten repetitions a second apart.
    EXPECT_GE(run.ElapsedMs, 9000);
    EXPECT_EQ(F.WaitStarted(10000), QStringList({QStringLiteral("old"), QStringLiteral("RUNCURRENT")}));
    for (const QString& name : F.ProgEntries())
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << "staged copy left: " << name.toStdString();
}

// A read-only file is replaced like any other (the folder decides) and keeps its permissions.
TEST_F(UpdaterTest, ReadOnlyFileIsReplacedAndStaysReadOnly)
{
    const QString sys = F.ProgFile(QStringLiteral("Sys0002.cds"));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(sys, readOnly));
    const TUpdateInstall::TRun run = F.RunUpdater({QStringLiteral("pDn"), F.Upd() + QLatin1Char('/'), QStringLiteral("2")});
    ASSERT_TRUE(run.Finished);
    EXPECT_TRUE(TUpdateInstall::ReadText(sys).startsWith("new SYS0002.CDS"));
    EXPECT_EQ(QFile::permissions(sys) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), readOnly);
    EXPECT_EQ(F.WaitStarted(10000), QStringList({QStringLiteral("old"), QStringLiteral("RUNCURRENT")}));
}

// A program folder that cannot be written: every file stays as it was and the old program starts.
TEST_F(UpdaterTest, ReadOnlyProgramFolderKeepsEveryFile)
{
    const bool superuser = ::geteuid() == 0;
    const QString marker = F.Root() + QStringLiteral("/marker");
    ASSERT_TRUE(QDir().mkpath(marker));
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                   | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                   | QFile::ExeOther;
    const QFile::Permissions readAndEnter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                            | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(marker, all));
    ASSERT_TRUE(QFile::setPermissions(F.Root(), readAndEnter | QFile::WriteOwner));
    // The superuser writes anywhere: the updater then runs as an ordinary user who may read the
    // program folder but not write into it.
    const QFile::Permissions folder = QFile::permissions(F.Prog());
    ASSERT_TRUE(QFile::setPermissions(F.Prog(), superuser ? (readAndEnter | QFile::WriteOwner) : readAndEnter));
    const TUpdateInstall::TRun run =
        F.RunUpdater({QStringLiteral("pDn"), F.Upd() + QLatin1Char('/'), QStringLiteral("4")}, 120000, superuser, marker);
    ASSERT_TRUE(QFile::setPermissions(F.Prog(), folder));
    ASSERT_TRUE(run.Finished);
    ASSERT_NE(run.ExitCode, 99) << "could not become an ordinary user";
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(TUpdateInstall::ReadText(F.ProgFile(QStringLiteral("GRAPHICS.DLL"))), QByteArray("old GRAPHICS.DLL"));
    EXPECT_TRUE(run.Errors.contains("GRAPHICS.DLL")) << run.Errors.toStdString();
    EXPECT_EQ(F.WaitStarted(10000, marker), QStringList({QStringLiteral("old"), QStringLiteral("RUNCURRENT")}));
    EXPECT_EQ(F.ProgEntries(), QStringList({QStringLiteral("GRAPHICS.DLL"), QStringLiteral("Sys0001.cds"),
                                            QStringLiteral("Sys0002.cds"), QStringLiteral("Sys0003.cds"),
                                            QStringLiteral("pDn"), QStringLiteral("pDnUpdater")}));
}

// A program file that is still running is replaced only once it has ended.
TEST_F(UpdaterTest, WaitsForTheRunningProgramToEnd)
{
    const QString program = F.ProgFile(QStringLiteral("pDn"));
    QFile::remove(program);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QProcess running;
    running.start(program, {QStringLiteral("2")});
    ASSERT_TRUE(running.waitForStarted(5000));

    const TUpdateInstall::TRun run = F.RunUpdater({QStringLiteral("pDn"), F.Upd() + QLatin1Char('/'), QStringLiteral("1")});
    ASSERT_TRUE(run.Finished);
    EXPECT_GE(run.ElapsedMs, 1500);
    EXPECT_TRUE(running.waitForFinished(0) || running.state() == QProcess::NotRunning);
    EXPECT_TRUE(TUpdateInstall::ReadText(program).contains("# new"));
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(F.WaitStarted(10000), QStringList({QStringLiteral("new"), QStringLiteral("RUNCURRENT")}));
}

// A dictionary file the program folder does not have yet is added under the update's name.
TEST_F(UpdaterTest, FileMissingInProgramFolderIsAdded)
{
    QFile::remove(F.ProgFile(QStringLiteral("GRAPHICS.DLL")));
    const TUpdateInstall::TRun run = F.RunUpdater({QStringLiteral("pDn"), F.Upd() + QLatin1Char('/'), QStringLiteral("4")});
    ASSERT_TRUE(run.Finished);
    EXPECT_LT(run.ElapsedMs, 5000);   // a missing target costs no waiting
    EXPECT_TRUE(TUpdateInstall::ReadText(F.ProgFile(QStringLiteral("GRAPHICS.DLL"))).startsWith("new GRAPHICS.DLL"));
    EXPECT_EQ(F.WaitStarted(10000), QStringList({QStringLiteral("old"), QStringLiteral("RUNCURRENT")}));
}

}  // namespace
