// The updater's work in this process: the command line, the steps of each set of flags, the
// safe replacement of one file, the run with a stand-in starter, the window's colour and look.
#include "programs/pDnUpdater/uDnUpdaterForm.h"
#include "programs/pDnUpdater/uUpdateFiles.h"

#include "tUpdateInstall.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace uUpdateFiles;

// Flags is compared only when Parsed is true; in the refused cases its 0 means nothing.
struct TParseCase
{
    QStringList Arguments;
    bool Parsed;
    int Flags;
};

TEST(UpdateFiles, ParseArguments)
{
    // Spaces around the number are accepted, and 0 is a valid set of flags that names no file. An
    // empty text, a fraction or fewer than three arguments give no value at all, so a refusal
    // cannot be mistaken for flags 0.
    const TParseCase cases[] = {
        {{"pDn", "/upd/", "7"}, true, 7},
        {{"pDn", "/upd/", " 2 "}, true, 2},
        {{"pDn", "/upd/", "0"}, true, 0},
        {{"pDn", "/upd/", "x"}, false, 0},
        {{"pDn", "/upd/", ""}, false, 0},
        {{"pDn", "/upd/", "1.5"}, false, 0},
        {{"pDn", "/upd/"}, false, 0},
        {{}, false, 0},
    };
    for (const TParseCase& c : cases) {
        const auto parsed = ParseArguments(c.Arguments);
        EXPECT_EQ(parsed.has_value(), c.Parsed) << c.Arguments.join(QLatin1Char('|')).toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->UpdateFlags, c.Flags);
            EXPECT_EQ(parsed->UpdateExeName, c.Arguments.at(0));
            // The folder comes back as given, with its trailing slash.
            EXPECT_EQ(parsed->UpdateFolder, c.Arguments.at(1));
        }
    }
}

// One set of flags with the step texts it must give, in order, and the maximum of the gauge.
struct TStepsCase
{
    int Flags;
    QStringList Texts;
    int GaugeMax;
};

TEST(UpdateFiles, StepsAndGaugeOfEachFlagSet)
{
    const QString exe = QStringLiteral("Копирование исполняемого файла pDn");
    const QStringList dict = {QStringLiteral("Копирование SYS0001"), QStringLiteral("Копирование SYS0002"),
                              QStringLiteral("Копирование SYS0003")};
    const QString graphics = QStringLiteral("Копирование GRAPHICS.DLL");
    // Bit 1 is the program file, bit 2 the dictionary, bit 4 the graphics. Bit 1 brings the
    // dictionary along, so 1 and 3 have the same steps, but the gauge goes by the bits alone: 1
    // for the program, 3 for the dictionary, nothing for the graphics. Flags 7 thus give 1 + 3 + 0
    // = 4, and flags 5 give 1 though five steps are shown.
    const TStepsCase cases[] = {
        {0, {}, 0},
        {1, QStringList{exe} + dict, 1},
        {2, dict, 3},
        {3, QStringList{exe} + dict, 4},
        {4, {graphics}, 0},
        {5, QStringList{exe} + dict + QStringList{graphics}, 1},
        {6, dict + QStringList{graphics}, 3},
        {7, QStringList{exe} + dict + QStringList{graphics}, 4},
    };
    for (const TStepsCase& c : cases) {
        QStringList texts;
        for (const TUpdateStep& s : UpdateSteps({QStringLiteral("pDn"), QStringLiteral("/upd/"), c.Flags}))
            texts.append(s.Text);
        EXPECT_EQ(texts, c.Texts) << "flags " << c.Flags;
        EXPECT_EQ(GaugeMaximum(c.Flags), c.GaugeMax) << "flags " << c.Flags;
    }
    EXPECT_EQ(StartText(), QStringLiteral("Запуск Дебетон+"));
}

// Gives each test a temporary folder of its own and a short retry policy, so that a copy which
// keeps failing ends within moments.
class ReplaceFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // Hidden files count, so a staged copy left behind breaks the comparison; folders do not.
    QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir FDir;
    const TRetryPolicy FQuick{3, 20};
};

TEST_F(ReplaceFileTest, KeepsTheOldPermissionsIncludingTheExecutableBit)
{
    TUpdateInstall::WriteText(Path("src"), "new program");
    // The source has no executable bit while the target has one, so the check below fails if the
    // permissions come from the source.
    QFile::setPermissions(Path("src"), QFile::ReadOwner | QFile::WriteOwner);
    TUpdateInstall::WriteProgram(Path("pDn"), QStringLiteral("old"));
    const QFile::Permissions before = QFile::permissions(Path("pDn"));
    int pumped = 0;
    EXPECT_EQ(ReplaceFile(Path("src"), Path("pDn"), FQuick, [&] { ++pumped; }), TReplaceResult::Replaced);
    EXPECT_EQ(TUpdateInstall::ReadText(Path("pDn")), QByteArray("new program"));
    EXPECT_EQ(QFile::permissions(Path("pDn")), before);
    // The callback is called even when the copy succeeds at once.
    EXPECT_GT(pumped, 0);
    EXPECT_EQ(Entries(), QStringList({"pDn", "src"}));
}

TEST_F(ReplaceFileTest, NewFileTakesTheSourcePermissions)
{
    TUpdateInstall::WriteProgram(Path("src"), QStringLiteral("new"));
    // An empty callback is allowed. With no old target there are no permissions to keep, so those
    // of the source are taken.
    EXPECT_EQ(ReplaceFile(Path("src"), Path("target"), FQuick, {}), TReplaceResult::Replaced);
    EXPECT_EQ(QFile::permissions(Path("target")), QFile::permissions(Path("src")));
}

TEST_F(ReplaceFileTest, MissingSourceChangesNothing)
{
    TUpdateInstall::WriteText(Path("target"), "old");
    QElapsedTimer timer;
    timer.start();
    // This runs with the default policy instead of FQuick: a missing source has to be reported at
    // once, without the pauses a failing read goes through.
    EXPECT_EQ(ReplaceFile(Path("nothing"), Path("target"), TRetryPolicy{}, {}), TReplaceResult::NoSource);
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(TUpdateInstall::ReadText(Path("target")), QByteArray("old"));
}

TEST_F(ReplaceFileTest, FailedReadIsRetriedAndLeavesTheTargetWhole)
{
    // The link opens, but reading from its start fails because nothing is mapped at address zero.
    // Unlike a file without read permission, this fails for the superuser as well.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), Path("src")));
    TUpdateInstall::WriteText(Path("target"), "old contents");
    int pumped = 0;
    QString error;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ReplaceFile(Path("src"), Path("target"), FQuick, [&] { ++pumped; }, &error), TReplaceResult::Failed);
    // The pauses lie between the attempts: three attempts have two of them, 2 * 20 = 40 ms.
    EXPECT_GE(timer.elapsed(), 2 * FQuick.DelayMs);
    EXPECT_GE(pumped, FQuick.Attempts);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TUpdateInstall::ReadText(Path("target")), QByteArray("old contents"));
    // The failed attempts leave no partial copy beside the target.
    EXPECT_EQ(Entries(), QStringList({"src", "target"}));
}

TEST_F(ReplaceFileTest, TargetThatIsAFolderIsLeftAlone)
{
    TUpdateInstall::WriteText(Path("src"), "new");
    // The inner folder makes it possible to see that the contents survived, not just the name.
    ASSERT_TRUE(QDir(FDir.path()).mkpath("GRAPHICS.DLL/inner"));
    EXPECT_EQ(ReplaceFile(Path("src"), Path("GRAPHICS.DLL"), FQuick, {}), TReplaceResult::Failed);
    EXPECT_TRUE(QFileInfo(Path("GRAPHICS.DLL/inner")).isDir());
    // Entries lists files only, so the folder is absent here and a leftover copy would appear.
    EXPECT_EQ(Entries(), QStringList({"src"}));
}

TEST_F(ReplaceFileTest, FindFileNoCasePrefersTheExactName)
{
    TUpdateInstall::WriteText(Path("Sys0001.cds"), "a");
    // The result carries the spelling found on disk, not the one asked for. This is how a replaced
    // file can keep its name in the program folder.
    EXPECT_EQ(FindFileNoCase(FDir.path(), "SYS0001.CDS"), Path("Sys0001.cds"));
    EXPECT_EQ(FindFileNoCase(FDir.path(), "sys0001.cds"), Path("Sys0001.cds"));
    // Both spellings now exist side by side, which needs a file system that tells case apart; the
    // exact one must win.
    TUpdateInstall::WriteText(Path("SYS0001.CDS"), "b");
    EXPECT_EQ(FindFileNoCase(FDir.path(), "SYS0001.CDS"), Path("SYS0001.CDS"));
    EXPECT_TRUE(FindFileNoCase(FDir.path(), "SYS0002.CDS").isEmpty());
    // A folder of the right name does not count as the file.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("SYS0003.CDS"));
    EXPECT_TRUE(FindFileNoCase(FDir.path(), "SYS0003.CDS").isEmpty());
}

TEST(UpdateFiles, ArgumentsUsableFindsABareNameInTheProgramFolder)
{
    TUpdateInstall f;
    ASSERT_TRUE(f.IsValid());
    f.InstallOld();
    EXPECT_TRUE(ArgumentsUsable({QStringLiteral("pDn"), f.Upd(), 1}, f.Prog()));
    // The program name is matched regardless of case.
    EXPECT_TRUE(ArgumentsUsable({QStringLiteral("PDN"), f.Upd(), 1}, f.Prog()));
    EXPECT_FALSE(ArgumentsUsable({QStringLiteral("pDnX"), f.Upd(), 1}, f.Prog()));
    EXPECT_FALSE(ArgumentsUsable({QStringLiteral("pDn"), f.Root() + QStringLiteral("/none/"), 1}, f.Prog()));
    // The update folder has to be a folder: the path of an existing file is refused just like a
    // missing one.
    EXPECT_FALSE(ArgumentsUsable({QStringLiteral("pDn"), f.ProgFile(QStringLiteral("pDn")), 1}, f.Prog()));
    EXPECT_FALSE(ArgumentsUsable({QString(), f.Upd(), 1}, f.Prog()));
}

// The whole run with a stand-in starter: steps shown in order, files replaced, the program
// started from its folder with "RUNCURRENT" even when nothing could be copied.
TEST(UpdateFiles, RunUpdateShowsStepsAndStartsTheProgram)
{
    TUpdateInstall f;
    ASSERT_TRUE(f.IsValid());
    f.InstallOld();
    f.StageNew();
    // One file named by the flags is absent, which has to end up in Skipped and not in Failed,
    // without stopping the run.
    QFile::remove(f.UpdFile(QStringLiteral("SYS0003.CDS")));

    QStringList shown;
    QString startedProgram;
    QStringList startedArguments;
    TUpdateRunOptions options;
    // Short retries and no waiting or pauses keep the run quick; none of the checks below depends
    // on time.
    options.Retry = {2, 10};
    options.WaitForProgramMs = 0;
    options.PauseMs = 0;
    options.ShowStep = [&](const QString& text) { shown.append(text); };
    // The starter stands in for launching the process. It records what it was given, and its true
    // is what the report shows as Started.
    options.Starter = [&](const QString& program, const QStringList& arguments) {
        startedProgram = program;
        startedArguments = arguments;
        return true;
    };
    const TUpdateReport report = RunUpdate({QStringLiteral("pDn"), f.Upd() + QLatin1Char('/'), 3}, f.Prog(), options);
    // A step is shown before it is known whether its file exists, so SYS0003 appears here although
    // it is skipped.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Копирование исполняемого файла pDn"), QStringLiteral("Копирование SYS0001"),
                                  QStringLiteral("Копирование SYS0002"), QStringLiteral("Копирование SYS0003"),
                                  QStringLiteral("Запуск Дебетон+")}));
    // Replaced holds full target paths in the program folder's spelling, while Skipped holds the
    // bare name from the update.
    EXPECT_EQ(report.Replaced, QStringList({f.ProgFile(QStringLiteral("pDn")), f.ProgFile(QStringLiteral("Sys0001.cds")),
                                            f.ProgFile(QStringLiteral("Sys0002.cds"))}));
    EXPECT_EQ(report.Skipped, QStringList({QStringLiteral("SYS0003.CDS")}));
    EXPECT_TRUE(report.Failed.isEmpty());
    EXPECT_TRUE(report.Started);
    EXPECT_EQ(startedProgram, f.ProgFile(QStringLiteral("pDn")));
    EXPECT_EQ(startedArguments, QStringList({QStringLiteral("RUNCURRENT")}));
}

TEST(UpdateFiles, WaitForProgramEndIsBounded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("pDn"));
    // The copy has a path of its own, so other sleep processes on the machine are not counted as
    // this program.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    EXPECT_TRUE(ProcessesOf(program).isEmpty());
    // With no such process the wait succeeds.
    EXPECT_TRUE(WaitForProgramEnd(program, 1000, {}));

    QProcess running;
    running.start(program, {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted(5000));
    EXPECT_EQ(ProcessesOf(program), QList<qint64>({running.processId()}));
    QElapsedTimer timer;
    timer.start();
    // The program sleeps for 30 seconds, so a wait of 300 ms must give up and return false. The
    // limit of 3000 ms leaves room for a slow machine and is still far below the program's own
    // end.
    EXPECT_FALSE(WaitForProgramEnd(program, 300, {}));
    EXPECT_LT(timer.elapsed(), 3000);
    running.kill();
    // Waiting collects the ended child, which would otherwise stay in the process table as a
    // zombie.
    running.waitForFinished(5000);
    EXPECT_TRUE(WaitForProgramEnd(program, 3000, {}));
}

// A null FileName stands for a folder without a configuration file.
struct TColorCase
{
    const char* FileName;
    QByteArray Text;
    QColor Expected;   // invalid: the standard colour
};

TEST(UpdateFiles, WindowColorFromTheConfigurationFile)
{
    // The number holds blue, green and red from the high byte to the low one: 255 is red, 16711680
    // (0xFF0000) is blue, and $00F0CAA6 gives red A6, green CA, blue F0. The "$" marks
    // hexadecimal. The file name, the section and the key are found in any case. Zero, a negative
    // number, a word or a key in another section all fall back to the standard colour.
    const TColorCase cases[] = {
        {"config.ini", "[SETUP]\r\nColor=255\r\n", QColor(255, 0, 0)},
        {"CONFIG.INI", "[Setup]\r\ncolor=16711680\r\n", QColor(0, 0, 255)},
        {"config.ini", "[SETUP]\r\nColor=$00F0CAA6\r\n", QColor(0xA6, 0xCA, 0xF0)},
        {"config.ini", "[SETUP]\r\nColor=0\r\n", QColor()},
        {"config.ini", "[SETUP]\r\nColor=-16777201\r\n", QColor()},
        {"config.ini", "[SETUP]\r\nColor=blue\r\n", QColor()},
        {"config.ini", "[OTHER]\r\nColor=255\r\n", QColor()},
        {nullptr, "", QColor()},
    };
    for (const TColorCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        if (c.FileName)
            TUpdateInstall::WriteText(dir.filePath(QString::fromLatin1(c.FileName)), c.Text);
        const QColor color = WindowColor(dir.path());
        // Validity is compared first, since the components mean something only for a valid colour.
        EXPECT_EQ(color.isValid(), c.Expected.isValid()) << c.Text.toStdString();
        if (c.Expected.isValid())
            EXPECT_EQ(color.rgb(), c.Expected.rgb()) << c.Text.toStdString();
    }
}

TEST(UpdaterForm, LooksAsTheUpdaterWindow)
{
    // The form is only constructed, not shown, so the checks see its initial state.
    TUpdaterForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Обновление Дебетон+"));
    EXPECT_EQ(form.size(), QSize(400, 90));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    // The object name equals the field name, and the lookup must give the very same widget.
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("ctLabelInfo")), form.ctLabelInfo);
    EXPECT_EQ(form.ctLabelInfo->text(), QStringLiteral("..."));
    EXPECT_EQ(form.findChild<QProgressBar*>(QStringLiteral("ctGaugeProcess")), form.ctGaugeProcess);
    EXPECT_EQ(form.ctTimer->interval(), 100);
    // Construction alone must not set the timer going.
    EXPECT_FALSE(form.ctTimer->isActive());
    form.ShowStep(QStringLiteral("Копирование GRAPHICS.DLL"));
    EXPECT_EQ(form.ctLabelInfo->text(), QStringLiteral("Копирование GRAPHICS.DLL"));
    // A gauge of maximum 0 stays empty.
    EXPECT_EQ(form.ctGaugeProcess->value(), 0);
}

}  // namespace
