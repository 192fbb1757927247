// The start of the program on a fresh installation: the demo configuration, the connection, the
// session, the log-in of a user made by the test, the user folder and the end of the session; refusals of the start.
#include "tStartupFixture.h"

#include "core/data/uDataContext.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uDemoConfiguration.h"
#include "shell/startup/uPasswords.h"
#include "shell/startup/uStartup.h"
#include "shell/startup/uUserSettings.h"
#include "shell/startup/uUsers.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>
#include <gtest/gtest.h>

namespace tStartupSequence {

using tStartupFixture::TStartupFolder;
using tStartupFixture::TTestConsole;

// Restores the installed dialogs after a test.
struct TDialogsGuard
{
    ~TDialogsGuard()
    {
        TUsers::SetLoginDialog({});
        TAppConfig::SetConfigurationDialog({});
    }
};

// Logs in the user of the given name with the given password, as the log-in dialog would.
void ScriptLogin(const QString& name, const QString& password, std::function<void()> before = {})
{
    TUsers::SetLoginDialog([=](TUsers& users, bool* restructure) {
        if (before)
            before();
        *restructure = false;
        std::vector<TUserListRow> rows;
        if (!users.ReadUserList(&rows))
            return false;
        for (const TUserListRow& r : rows)
            if (r.Descr == name && TUsers::PasswordMatches(r, password)) {
                users.AcceptLogin(r, password, true);
                return true;
            }
        return false;
    });
}

TEST(StartupSequence, FreshInstallationStartsLogsInAndEndsItsSession)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    ScriptLogin(QStringLiteral("Тестов"), QStringLiteral("пароль"), [&] {
        tStartupFixture::AddUser(folder, 77, QStringLiteral("77"), QStringLiteral("Тестов"), uPasswords::HashPassword(QStringLiteral("пароль")));
    });
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    int sessionRowsDuringStart = -1;
    int sessionUser = -1;
    startup->ContinueCreation = [&] {
        sessionRowsDuringStart = folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt();
        sessionUser = folder.Value(QStringLiteral("select IDUSER_ from TECH0001")).toInt();
        return true;
    };
    ASSERT_TRUE(startup->Run(folder.Path(), {QStringLiteral("runcurrent"), QStringLiteral("EXCL")}));
    EXPECT_EQ(console->Config()->OpenedSection(), uDemoConfiguration::SectionName());
    EXPECT_TRUE(console->Config()->ExclusiveMode);
    EXPECT_TRUE(QFileInfo::exists(folder.DbName()));
    EXPECT_EQ(sessionRowsDuringStart, 1);
    EXPECT_EQ(sessionUser, 77);
    EXPECT_EQ(folder.Value(QStringLiteral("select EXCLUSIVE_ from TECH0001")).toString(), QStringLiteral("1"));
    EXPECT_EQ(startup->Users()->UserName, QStringLiteral("Тестов"));
    EXPECT_EQ(DnDataContext(), console.get());
    const QString userDir = console->Config()->UserDir;
    EXPECT_TRUE(userDir.endsWith(QStringLiteral("/User0077"))) << userDir.toStdString();
    EXPECT_TRUE(QFileInfo(userDir).isDir());
    EXPECT_EQ(startup->ConsoleFont.family(), QStringLiteral("Times New Roman"));
    // No colour chosen yet: the program wears the desktop's colours, not black.
    EXPECT_EQ(startup->ProgramColor, QApplication::palette().color(QPalette::Button));

    startup->Shutdown();
    EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(userDir + QStringLiteral("/SetFrm.cds")));
}

TEST(StartupSequence, SecondExclusiveStartIsRefusedAndEndsWithoutLogIn)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    ScriptLogin(QStringLiteral("ADMIN"), QString());
    auto first = std::make_unique<TTestConsole>();
    auto* a = new TStartup(*first);
    ASSERT_TRUE(a->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL")}));
    bool loginAsked = false;
    TUsers::SetLoginDialog([&](TUsers&, bool*) {
        loginAsked = true;
        return true;
    });
    auto second = std::make_unique<TTestConsole>();
    auto* b = new TStartup(*second);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(b->Run(folder.Path(), {QStringLiteral("RUNCURRENT"), QStringLiteral("EXCL")}));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Монопольный режим не доступен! \r\nВ системе работают пользователи:")));
    EXPECT_FALSE(loginAsked);
    a->Shutdown();
}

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
        TUsers::SetLoginDialog([](TUsers&, bool*) { return false; });
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        TScriptedMessageBoxes none;
        EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
        EXPECT_EQ(folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(), 0);
    }
}

TEST(StartupSequence, CommaDecimalWithPointGroupsRefusesToStart)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    startup->SystemLocale = QLocale(QLocale::German, QLocale::Germany);   // ',' and '.'
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Точка недопустима в качестве разделителя групп разрядов чисел!\r"
                                                      "                    Дальнейшая работа невозможна!"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Настройки"));
    EXPECT_EQ(console->Config(), nullptr);
}

TEST(StartupRules, SeparatorsYearsAndWordsTable)
{
    EXPECT_FALSE(uStartup::SeparatorsAllowed(u',', u'.'));
    EXPECT_TRUE(uStartup::SeparatorsAllowed(u',', u' '));
    EXPECT_TRUE(uStartup::SeparatorsAllowed(u'.', u','));
    struct TYear { int Typed; int Current; int Expected; };
    const TYear years[] = {{13, 2010, 2013}, {14, 2010, 1914}, {0, 2010, 2000}, {99, 2026, 1999}, {29, 2026, 2029}, {30, 2026, 1930}};
    for (const TYear& y : years)
        EXPECT_EQ(uStartup::ExpandTwoDigitYear(y.Typed, y.Current), y.Expected) << y.Typed << " in " << y.Current;
    EXPECT_EQ(uStartup::RestructureTrigger({QStringLiteral("RUNCURRENT"), QStringLiteral("RESTORE"), QString()}),
              QStringLiteral("параметр 2 \"RESTORE\" содержит \"REST\""));
    EXPECT_TRUE(uStartup::RestructureTrigger({QStringLiteral("EXCL"), QString(), QString(), QStringLiteral("REST")}).isEmpty());
}

TEST(UserSettings, UserFolderTable)
{
    struct TCase { const char* Code; bool Shared; const char* Folder; };
    const TCase cases[] = {{"12345", false, "/set/User1234"}, {"1234", false, "/set/User1234"}, {"7", false, "/set/User0007"},
                           {" 12 ", false, "/set/User0012"}, {"12345", true, "/set/User0000"}};
    for (const TCase& c : cases)
        EXPECT_EQ(uUserSettings::UserFolderName(QStringLiteral("/set"), QString::fromLatin1(c.Code), c.Shared), QString::fromLatin1(c.Folder))
            << c.Code;
}

}  // namespace tStartupSequence

namespace tStartupSequence {

// Records the maintenance runs asked for during a start.
struct TRunnerGuard
{
    std::vector<int> Modes;
    int Result = 1;
    TRunnerGuard()
    {
        DataBaseOperations::SetRunner([this](TAppConsoleCustom&, int mode) {
            Modes.push_back(mode);
            return Result;
        });
    }
    ~TRunnerGuard() { DataBaseOperations::SetRunner({}); }
};

TEST(StartupSequence, RestInExclusiveModeRestructuresAndLogsTheWord)
{
    TDialogsGuard guard;
    TStartupFolder folder;
    {
        // The demo database is made by a first start (which restructures it as new).
        TRunnerGuard first;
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
        EXPECT_TRUE(runner.Modes.empty());
        startup->Shutdown();
    }
    TRunnerGuard runner;
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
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
        TAppConfig cfg(folder.Path(), {});
        cfg.WriteString(QStringLiteral("SETUP"), QStringLiteral("SectionName"), QStringLiteral("DBF"));
    }
    {
        auto console = std::make_unique<TTestConsole>();
        auto* startup = new TStartup(*console);
        TScriptedMessageBoxes answers({IDOK});
        EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT")}));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Требуется переиндексация системы в монопольном режиме доступа!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Внимание!"));
    }
    TRunnerGuard runner;
    runner.Result = DataBaseOperations::ResultFailed;
    auto console = std::make_unique<TTestConsole>();
    auto* startup = new TStartup(*console);
    TScriptedMessageBoxes none;
    EXPECT_FALSE(startup->Run(folder.Path(), {QStringLiteral("RUNCURRENT EXCL")}));
    EXPECT_EQ(runner.Modes, std::vector<int>{DataBaseOperations::ModeStartupReindex});
}

}  // namespace tStartupSequence
