// The start of the program on a fresh installation: the demo configuration, the connection, the
// session, the log-in of a user made by the test, the user folder and the end of the session; refusals of the start.
#include "tStartupFixture.h"

#include "core/data/uDataContext.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uDemoConfiguration.h"
#include "shell/startup/uPasswords.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUserSettings.h"
#include "shell/startup/uUsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace tStartupSequence {

using tStartupFixture::TStartupFolder;
using tStartupFixture::TTestConsole;

// Restores the installed dialogs after a test.
struct TDialogsGuard
{
    // Both hooks are set through static calls and so outlast the test that installs them. Emptying
    // them keeps a lambda that refers to a finished test's locals from being called by a later
    // test. Declared first in a test body, the guard is destroyed last, after the consoles and
    // folders.
    ~TDialogsGuard()
    {
        TUsers::SetLoginDialog({});
        TAppConfig::SetConfigurationDialog({});
    }
};

// Logs in the user of the given name with the given password, as the log-in dialog would.
void ScriptLogin(const QString& name, const QString& password, std::function<void()> before = {})
{
    // Installs the script only; it runs later, from within Run. The lambda therefore copies name,
    // password and before, but whatever before itself refers to must still be alive at the log-in.
    TUsers::SetLoginDialog([=](TUsers& users, bool* restructure) {
        // Runs ahead of ReadUserList, so that a user it inserts is already in the list searched
        // below.
        if (before)
            before();
        *restructure = false;
        std::vector<TUserListRow> rows;
        // An unreadable list gives the same answer as a name or password that fits nobody: false,
        // as if the dialog had been cancelled.
        if (!users.ReadUserList(&rows))
            return false;
        // Name and password must fit the same row. The search goes on past a namesake with another
        // password, and true is returned only after AcceptLogin has been called.
        for (const TUserListRow& r : rows)
            if (r.Descr == name && TUsers::PasswordMatches(r, password)) {
                users.AcceptLogin(r, password, true);
                return true;
            }
        return false;
    });
}

// Follows one start from an empty installation to Shutdown. The order matters: the session row is
// checked from inside Run, then after it, and again once Shutdown has removed it.
TEST(StartupSequence, FreshInstallationStartsLogsInAndEndsItsSession)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    // The user cannot be inserted earlier: the folder starts without a database, Run creates it,
    // and the users table is there by the time the log-in is asked for.
    ScriptLogin(QStringLiteral("Тестов"), QStringLiteral("пароль"), [&] {
        tStartupFixture::AddUser(folder, 77, QStringLiteral("77"), QStringLiteral("Тестов"), uPasswords::HashPassword(QStringLiteral("пароль")));
    });
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    // Neither query can give -1, so a value left at -1 shows that ContinueCreation was not called.
    int sessionRowsDuringStart = -1;
    int sessionUser = -1;
    // Looks at the session table in the middle of Run, after the log-in, when the row must already
    // carry the user's id. Returning true lets the start go on.
    startup->ContinueCreation = [&] {
        sessionRowsDuringStart = folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt();
        sessionUser = folder.Value(QStringLiteral("select IDUSER_ from TECH0001")).toInt();
        return true;
    };
    // The first parameter is in lower case on purpose: parameters are recognised whatever their
    // case. ASSERT is needed because the checks below use Config(), which is null after an early
    // refusal.
    ASSERT_TRUE(startup->Run(folder.Path(), {QStringLiteral("runcurrent"), QStringLiteral("EXCL")}));
    EXPECT_EQ(console->Config()->OpenedSection(), uDemoConfiguration::SectionName());
    EXPECT_TRUE(console->Config()->ExclusiveMode);
    EXPECT_TRUE(QFileInfo::exists(folder.DbName()));
    EXPECT_EQ(sessionRowsDuringStart, 1);
    EXPECT_EQ(sessionUser, 77);
    EXPECT_EQ(folder.Value(QStringLiteral("select EXCLUSIVE_ from TECH0001")).toString(), QStringLiteral("1"));
    EXPECT_EQ(startup->Users()->UserName, QStringLiteral("Тестов"));
    EXPECT_EQ(DnDataContext(), console.get());
    // Copied now because the path is used again after Shutdown, to look for the saved layouts.
    const QString userDir = console->Config()->UserDir;
    EXPECT_TRUE(userDir.endsWith(QStringLiteral("/User77"))) << userDir.toStdString();   // the whole code
    EXPECT_TRUE(QFileInfo(userDir).isDir());
    EXPECT_EQ(startup->ConsoleFont.family(), QStringLiteral("Times New Roman"));
    // No colour chosen yet: the program wears the desktop's colours, not black.
    EXPECT_EQ(startup->ProgramColor, QApplication::palette().color(QPalette::Button));

    // The windows keep their layouts in the user's table: one saved now is there at the next start.
    ASSERT_NE(startup->FormSettings(), nullptr);
    // SaveFormPosition below is given no table, so it can reach the user's layouts only through
    // this registered one. It has to be the object the start-up holds.
    EXPECT_EQ(FormSettingsTable(), startup->FormSettings());
    QWidget window;
    window.setGeometry(10, 20, 300, 200);
    SaveFormPosition(QStringLiteral("REF_12_"), &window);
    // Must come before the checks that follow: it unregisters the layout table, removes the
    // session row and leaves the layouts on disk.
    startup->Shutdown();
    EXPECT_EQ(FormSettingsTable(), nullptr);
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(userDir + QStringLiteral("/SetFrm.cds")));
    // A separate data set and a new TUserSettings read the file, so the row found must have come
    // from disk. The column is FORMNAME_ here and FormName_ in the settings tests: field names are
    // found whatever their case.
    cds::ClientDataSet saved;
    ASSERT_TRUE(TUserSettings(userDir).OpenFormSettings(saved, console->Config()->SettingsDir));
    EXPECT_TRUE(saved.Locate(QStringLiteral("FORMNAME_"), {cds::Value(QStringLiteral("REF_12_"))}));
}

TEST(StartupSequence, SecondExclusiveStartIsRefusedAndEndsWithoutLogIn)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    // No AddUser is needed: reading the user list of a new database adds the superuser ADMIN with
    // an empty password.
    ScriptLogin(QStringLiteral("ADMIN"), QString());
    // This console stays open, without Shutdown, while the second one starts. Its session is what
    // the second exclusive start must run into.
    auto first = std::make_unique<TTestConsole>();
    auto* a = new TStartup(*first);
    ASSERT_TRUE(a->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL")}));
    bool loginAsked = false;
    // Replaces the script of the first log-in. The hook would accept at once, so a second start
    // that got this far would show in loginAsked as well as in the result of Run.
    TUsers::SetLoginDialog([&](TUsers&, bool*) {
        loginAsked = true;
        return true;
    });
    auto second = std::make_unique<TTestConsole>();
    auto* b = new TStartup(*second);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(b->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL")}));
    // ASSERT, since the next line takes element 0 of the list.
    ASSERT_EQ(answers.Asked().size(), 1u);
    // Only the beginning is compared; the users at work are listed after it.
    EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Монопольный режим не доступен! \r\nВ системе работают пользователи:")));
    EXPECT_FALSE(loginAsked);
    // Ends the first session while the folder with its database still exists.
    a->Shutdown();
}

// Two places where the user may cancel: the choice of the configuration and the log-in. Each block
// has its own console, as a refused start is not continued.
TEST(StartupSequence, CancelledDialogsEndTheStartSilently)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    {
        TAppConfig::SetConfigurationDialog([](TAppConfig&) { return false; });
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        TScriptedMessageBoxes none;
        EXPECT_FALSE(startup->Run(folder.Path(), {}));   // no RUNCURRENT: the dialog is asked
    }
    {
        // With RUNCURRENT the configuration dialog is passed over, and the start gets as far as
        // the database before the log-in is cancelled. That is why TECH0001 can be queried below,
        // and it must hold no session row.
        TUsers::SetLoginDialog([](TUsers&, bool*) { return false; });
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        TScriptedMessageBoxes none;
        EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
        EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0);
    }
}

TEST(StartupSequence, UnusableConfigIniEndsTheStartWithItsReasonAndStaysAsItWas)
{
    TDialogsGuard guard;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("config.ini"));
    // The length is given because the data holds a zero byte, at which a C string would end after
    // 9 bytes. Counted in full: 2 bytes, the 7 letters of "garbage" and 3 more make 12.
    const QByteArray garbage("\x13\x88garbage\x00\xFF\x01", 12);
    {
        // The inner block closes the file through the destructor, so all bytes are on disk before
        // Run reads them.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    bool dialogAsked = false;
    // A cancelled dialog would make Run return false too. The flag tells that case from the
    // refusal of the file, which must come first.
    TAppConfig::SetConfigurationDialog([&](TAppConfig&) {
        dialogAsked = true;
        return false;
    });
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(startup->Run(dir.path(), {}));
    EXPECT_FALSE(dialogAsked);
    ASSERT_EQ(answers.Asked().size(), 1u);
    // The message has to name the file by its full path, give the reason and say what to do next,
    // since the program ends after it.
    EXPECT_TRUE(answers.Asked()[0].Text.contains(ini)) << answers.Asked()[0].Text.toStdString();
    EXPECT_TRUE(answers.Asked()[0].Text.contains(QStringLiteral("двоичные данные")));
    EXPECT_TRUE(answers.Asked()[0].Text.contains(QStringLiteral("запустите программу снова")));
    // The mask leaves only the icon bits, so the buttons in the same flags do not disturb the
    // comparison.
    EXPECT_EQ(answers.Asked()[0].Flags & MB_ICONMASK, int(MB_ICONERROR));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);   // no [SETUP] appended, no demo configuration written
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("demo"))));
}

TEST(StartupSequence, CommaDecimalWithPointGroupsRefusesToStart)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    // Set between construction and Run, so that the result does not depend on the locale of the
    // machine running the test.
    startup->SystemLocale = QLocale(QLocale::German, QLocale::Germany);   // ',' and '.'
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Точка недопустима в качестве разделителя групп разрядов чисел!\r"
                                                      "                    Дальнейшая работа невозможна!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Настройки"));
    // No configuration has been made yet: the separators are checked before anything is opened,
    // and this refusal leaves nothing to undo.
    EXPECT_EQ(console->Config(), nullptr);
}

TEST(StartupRules, SeparatorsYearsAndWordsTable)
{
    // The decimal separator comes first, the group separator second. Swapping them changes the
    // answer: ',' with '.' is refused, '.' with ',' is allowed.
    EXPECT_FALSE(uStartup::SeparatorsAllowed(u',', u'.'));
    EXPECT_TRUE(uStartup::SeparatorsAllowed(u',', u' '));
    EXPECT_TRUE(uStartup::SeparatorsAllowed(u'.', u','));
    struct TYear { int Typed; int Current; int Expected; };
    // The rows fix the edge of the window at three years ahead. In 2010, 13 gives 2013 but 14
    // gives 1914; in 2026, 29 gives 2029 but 30 gives 1930. Anything beyond the edge falls into
    // the previous century.
    const TYear years[] = {{13, 2010, 2013}, {14, 2010, 1914}, {0, 2010, 2000}, {99, 2026, 1999}, {29, 2026, 2029}, {30, 2026, 1930}};
    for (const TYear& y : years)
        EXPECT_EQ(uStartup::ExpandTwoDigitYear(y.Typed, y.Current), y.Expected) << y.Typed << " in " << y.Current;
    // The result is the line for the start log, or empty when nothing triggers. Parameters are
    // counted from 1, so RESTORE at index 1 is reported as parameter 2, and REST may be just a
    // part of the word.
    EXPECT_EQ(uStartup::RestructureTrigger({QStringLiteral("RUNCURRENT"), QStringLiteral("RESTORE"), QString()}),
              QStringLiteral("параметр 2 \"RESTORE\" содержит \"REST\""));
    // REST in the fourth place does not trigger, although it is the exact word; in the third place
    // it does, as the "fullrest" start below shows.
    EXPECT_TRUE(uStartup::RestructureTrigger({QStringLiteral("EXCL"), QString(), QString(), QStringLiteral("REST")}).isEmpty());
}

TEST(UserSettings, UserFolderTable)
{
    struct TCase { const char* Code; bool Shared; const char* Folder; };
    // Every code its own folder: "1" and "0001", "1234" and "12345" used to share one.
    const TCase cases[] = {{"12345", false, "/set/User12345"}, {"1234", false, "/set/User1234"}, {"0001", false, "/set/User0001"},
                           {"1", false, "/set/User1"},         {" 12 ", false, "/set/User12"},   {"12345", true, "/set/User0000"},
                           {"../x", false, "/set/User%002E%002E%002Fx"}, {"a%1", false, "/set/Usera%00251"},
                           {"Иван", false, "/set/UserИван"}};
    for (const TCase& c : cases)
        EXPECT_EQ(uUserSettings::UserFolderName(QStringLiteral("/set"), QString::fromUtf8(c.Code), c.Shared), QString::fromUtf8(c.Folder))
            << c.Code;
}

// The settings an earlier version kept in the shared four-digit folder are copied into a new
// user folder; the earlier folder stays for the other user of that name.
TEST(UserSettings, LegacyFolderIsCopiedIntoTheNewOne)
{
    QTemporaryDir dir;
    // Code "1" padded to four digits, the name the earlier version gave it. The present rule gives
    // User1, so the two paths differ and there is something to copy.
    const QString legacy = dir.filePath(QStringLiteral("User0001"));
    QDir().mkpath(legacy);
    QFile f(legacy + QStringLiteral("/UserSet.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FONT]\r\nName=Arial\r\n");
    // Closed before the copying, which would otherwise find a file whose text may still be in the
    // buffer.
    f.close();
    const QString mine = uUserSettings::UserFolderName(dir.path(), QStringLiteral("1"), false);
    EXPECT_TRUE(uUserSettings::AdoptLegacyUserFolder(dir.path(), QStringLiteral("1"), mine));
    EXPECT_TRUE(QFile::exists(mine + QStringLiteral("/UserSet.ini")));
    // A copy, not a move: user "0001" still works in this folder.
    EXPECT_TRUE(QFile::exists(legacy + QStringLiteral("/UserSet.ini")));
    // Once there, the folder is the user's own: nothing is copied again.
    EXPECT_FALSE(uUserSettings::AdoptLegacyUserFolder(dir.path(), QStringLiteral("1"), mine));
    // The code that had that folder name keeps using it.
    EXPECT_EQ(uUserSettings::UserFolderName(dir.path(), QStringLiteral("0001"), false), legacy);
    // Source and target are the same folder for this code, so there is nothing to adopt.
    EXPECT_FALSE(uUserSettings::AdoptLegacyUserFolder(dir.path(), QStringLiteral("0001"), legacy));
}

}  // namespace tStartupSequence

namespace tStartupSequence {

// Records the maintenance runs asked for during a start.
struct TRunnerGuard
{
    // Kept in the order of the calls and compared as a whole vector, so a missing, extra or
    // misplaced run fails the test.
    std::vector<int> Modes;
    // What the fake maintenance answers. With this value the starts go on; the reindexing test
    // sets ResultFailed before Run to end the start there.
    int Result = 1;
    TRunnerGuard()
    {
        // The lambda holds this and reads Result when called, so Result may be changed after
        // construction. For the same reason the guard must not be copied and must outlive the
        // start.
        DataBaseOperations::SetRunner([this](TAppConsoleCustom&, int mode) {
            Modes.push_back(mode);
            return Result;
        });
    }
    // Leaves no runner at all rather than an earlier one, so the lives of two guards must not
    // overlap. The tests close one block before making the next guard.
    ~TRunnerGuard() { DataBaseOperations::SetRunner({}); }
};

// Three starts on the same folder: the first creates the database, the second has the word without
// exclusive mode, the third has both and restructures.
TEST(StartupSequence, RestInExclusiveModeRestructuresAndLogsTheWord)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    {
        // The demo database is made by a first start (which restructures it as new).
        TRunnerGuard first;
        // Stays installed for all three starts, since only the outer guard removes it.
        ScriptLogin(QStringLiteral("ADMIN"), QString());
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        ASSERT_TRUE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
        EXPECT_EQ(first.Modes, std::vector<int>{DataBaseOperations::ModeRestructure});
        startup->Shutdown();
    }
    {
        TRunnerGuard runner;
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        ASSERT_TRUE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("RESTORE")}));   // not exclusive
        // The word without exclusive mode is no error: the start succeeds and simply runs no
        // maintenance.
        EXPECT_TRUE(runner.Modes.empty());
        // Each session is ended before the next start; one left open could get the exclusive start
        // below refused.
        startup->Shutdown();
    }
    TRunnerGuard runner;
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    // The word is given in lower case and inside a longer one; the log line checked below shows it
    // in upper case, as parameter 3.
    ASSERT_TRUE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL"), QStringLiteral("fullrest")}));
    EXPECT_EQ(runner.Modes, std::vector<int>{DataBaseOperations::ModeRestructure});
    EXPECT_TRUE(console->GeneratorCheck);
    EXPECT_TRUE(console->Restructured);
    EXPECT_TRUE(startup->StartLog.join(QLatin1Char('\n')).contains(QStringLiteral("параметр 3 \"FULLREST\" содержит \"REST\"")))
        << startup->StartLog.join(QLatin1Char('\n')).toStdString();
    startup->Shutdown();
}

TEST(StartupSequence, DbfFolderWithoutItsIndexNeedsExclusiveReindexing)
{
    TDialogsGuard guard;
    tConsoleFixture::TProgramFolder folder;
    {
        // Writes the chosen section into the folder's configuration file and is gone before the
        // start, so that RUNCURRENT opens the DBF section without asking.
        TAppConfig cfg(folder.Path(), {});
        cfg.WriteString(QStringLiteral("SETUP"), QStringLiteral("SectionName"), QStringLiteral("DBF"));
    }
    // A folder that holds tables (not a new one) whose index files are gone.
    {
        // An empty file is enough here: its presence is what makes the folder count as one already
        // in use.
        QFile table(folder.DbfFolder() + QStringLiteral("/SET0003.DBF"));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    }
    {
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        TScriptedMessageBoxes answers({IDOK});
        // Not exclusive, so the start may only say what is needed and end; no runner is installed
        // at this point.
        EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, uStartup::ReindexNeededText());
        EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Требуется переиндексация системы в монопольном режиме доступа!\r\n")));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Внимание!"));
    }
    TRunnerGuard runner;
    // The failure ends the start straight after the reindexing, so the empty table file is never
    // opened as a real users table for a log-in.
    runner.Result = DataBaseOperations::ResultFailed;
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    TScriptedMessageBoxes none;
    // Both words stand in one parameter, separated by a blank, and both must be recognised:
    // without EXCL the runner would not be called.
    EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT EXCL")}));
    EXPECT_EQ(runner.Modes, std::vector<int>{DataBaseOperations::ModeStartupReindex});
}

TEST(StartupSequence, NewDbfFolderIsBuiltFromTheDictionaryWithOrWithoutExclusiveMode)
{
    // Everything is built anew in each turn, because the first turn leaves an index file that
    // would make the folder no longer new.
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        TDialogsGuard guard;
        tConsoleFixture::TProgramFolder folder;
        {
            TAppConfig cfg(folder.Path(), {});
            cfg.WriteString(QStringLiteral("SETUP"), QStringLiteral("SectionName"), QStringLiteral("DBF"));
        }
        // Cancelling the log-in ends Run with false after the part under test, so the false below
        // says nothing against the restructuring.
        TUsers::SetLoginDialog([](TUsers&, bool*) { return false; });
        // The restructuring builds the tables and their indexes.
        std::vector<int> modes;
        // Installed directly, not through TRunnerGuard, because this fake must also leave an index
        // file as the real restructuring would. It refers to locals of the loop, hence the reset
        // after Run.
        DataBaseOperations::SetRunner([&](TAppConsoleCustom&, int mode) {
            modes.push_back(mode);
            if (mode == DataBaseOperations::ModeRestructure) {
                QFile index(folder.DbfFolder() + QStringLiteral("/SET0003.MDX"));
                EXPECT_TRUE(index.open(QIODevice::WriteOnly));
            }
            return int(DataBaseOperations::ResultDone);
        });
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        // The fake restructuring makes no users table, so the users' book may complain of it.
        std::vector<TMessageBoxRequest> asked;
        // The previous presenter is put back before the turn ends, as this one writes to asked,
        // which lives only for the turn.
        const TMessageBoxPresenter previous = SetMessageBoxPresenter([&asked](const TMessageBoxRequest& r) {
            asked.push_back(r);
            return int(IDOK);
        });
        QStringList params{QStringLiteral("RUNCURRENT")};
        if (exclusive)
            params << QStringLiteral("EXCL");
        EXPECT_FALSE(startup->Run(folder.Path(), params));
        DataBaseOperations::SetRunner({});
        // Exactly one run, and no startup reindexing after it, in both modes: a new folder does
        // not need EXCL.
        EXPECT_EQ(modes, std::vector<int>{DataBaseOperations::ModeRestructure});
        SetMessageBoxPresenter(previous);
        for (const TMessageBoxRequest& r : asked)
            EXPECT_FALSE(r.Text.contains(QStringLiteral("переиндексация"))) << r.Text.toStdString();
        EXPECT_TRUE(startup->StartLog.contains(QStringLiteral("Реструктуризация при запуске: новая база данных dBASE")))
            << startup->StartLog.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(StartupSequence, RunCurrentWithAMissingFolderEndsTheStartAfterSayingWhichOne)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    // One folder of the demo configuration is taken away before the start; RUNCURRENT leaves no
    // dialog in which another could be chosen.
    QDir(folder.Path() + QStringLiteral("/demo/Frm")).removeRecursively();
    bool loginAsked = false;
    TUsers::SetLoginDialog([&](TUsers&, bool*) {
        loginAsked = true;
        return false;
    });
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Каталог форм отчетности не существует или нет доступа (")))
        << answers.Asked()[0].Text.toStdString();
    // The folders are checked ahead of both the connection and the log-in, so a refusal leaves no
    // half-made database behind.
    EXPECT_FALSE(loginAsked);
    EXPECT_FALSE(QFileInfo::exists(folder.DbName()));   // nothing was connected or created
}

}  // namespace tStartupSequence

namespace tStartupSequence {

// The standard passwords are pointed out on every configuration but the embedded demo, once, to a
// superuser; a configuration with its own passwords hears nothing.
TEST(DefaultPasswords, WarnedOnceOnAConfigurationOtherThanTheEmbeddedDemo)
{
    tConsoleFixture::TProgramFolder folder;
    auto ib = folder.MakeConsole({}, QStringLiteral("IB"));
    TAppConfig& cfg = *ib->Config();
    const QString text = uStartup::DefaultPasswordsText(cfg);
    EXPECT_TRUE(text.startsWith(QStringLiteral("В конфигурации \"IB\" действуют стандартные пароли"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CFGDBPassword раздела [IB]")));
    EXPECT_TRUE(text.contains(QStringLiteral("ServicePassword раздела [SETUP]")));
    // Must not use up the single warning: the call for a superuser that follows still has to show
    // it.
    EXPECT_FALSE(uStartup::WarnDefaultPasswords(cfg, false));   // not a superuser
    {
        TScriptedMessageBoxes answers({IDOK});
        EXPECT_TRUE(uStartup::WarnDefaultPasswords(cfg, true));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, text);
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Внимание!"));
    }
    {
        TScriptedMessageBoxes none;
        // Nothing in the passwords has changed; the call is silent only because the warning has
        // been shown for this configuration.
        EXPECT_FALSE(uStartup::WarnDefaultPasswords(cfg, true));   // once
    }
    // Own passwords: nothing to say.
    cfg.WriteString(QStringLiteral("IB"), QStringLiteral("CFGDBPassword"), QStringLiteral("свой"));
    // Both passwords have to be replaced before the text becomes empty: the account's in [IB] and
    // the service one in [SETUP].
    uPasswords::SetServicePassword(cfg.FileName(), QStringLiteral("служебный"));
    EXPECT_TRUE(uStartup::DefaultPasswordsText(cfg).isEmpty());
    // The file now holds passwords, so neither the group nor others may read it.
    EXPECT_FALSE(QFile::permissions(cfg.FileName()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));

    // A dBASE configuration has no database account: only the service password is its concern.
    tConsoleFixture::TProgramFolder other;
    // A second folder, because the first one has its own service password by now and would give an
    // empty text.
    auto dbf = other.MakeConsole({}, QStringLiteral("DBF"));
    const QString dbfText = uStartup::DefaultPasswordsText(*dbf->Config());
    EXPECT_FALSE(dbfText.contains(QStringLiteral("CFGDBPassword")));
    EXPECT_TRUE(dbfText.contains(QStringLiteral("ServicePassword")));
}

TEST(DefaultPasswords, TheEmbeddedDemoKeepsThemQuietlyAServerDemoDoesNot)
{
    TStartupFolder folder;
    auto console = folder.Console();
    TAppConfig& cfg = *console->Config();
    EXPECT_TRUE(uStartup::DefaultPasswordsText(cfg).isEmpty());
    // Changed in memory only, which is enough as the text is worked out anew at each call. A host
    // before the path makes it a server database, and the warning appears.
    cfg.DBName = QStringLiteral("server:/var/db/demo.gdb");
    EXPECT_TRUE(uStartup::DefaultPasswordsText(cfg).contains(QStringLiteral("DNUSER01")));
}

}  // namespace tStartupSequence
