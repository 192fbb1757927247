// The active-users window beside a second program process: on a database of a Firebird server
// and on a dBASE folder, the other process's session is listed, kept by the user's refresh
// while it lives, blocks exclusive mode, and once it ended (or was killed and its beat ran out)
// exclusive mode is granted and a new start of the other process is refused.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uOwnerDraw.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uActiveUsersForm.h"
#include "shell/console/tFbTestServer.h"
#include "shell/console/tProcessLines.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uDemoConfiguration.h"
#include "tScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace tst_activeusersprocesses {

using namespace tRestructFixture;
using tProcessLines::WaitForLine;

// The other program: DN_USERS_DIR is the program folder, DN_USERS_SECTION its configuration,
// DN_USERS_DB a server database that replaces the configuration's. It starts a session, prints
// "REGISTERED <session>" or "REFUSED <message>", then holds the session until its input closes
// and prints "ENDED".
TEST(ActiveUsersChild, Session)
{
    const QString dir = qEnvironmentVariable("DN_USERS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "run by the process tests only";
    auto console = std::make_unique<TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(dir, QStringList{}));
    ASSERT_TRUE(console->Config()->OpenConfiguration(qEnvironmentVariable("DN_USERS_SECTION")));
    if (const QString db = qEnvironmentVariable("DN_USERS_DB"); !db.isEmpty())
        console->Config()->DBName = db;
    ASSERT_TRUE(console->Connect());
    QString refusal;
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
        refusal = r.Text;
        return int(IDOK);
    });
    TActiveUsers sessions(*console);
    const bool started = sessions.CheckStartAllowed() && sessions.RegisterSession();
    SetMessageBoxPresenter(previous);
    if (!started) {
        std::printf("REFUSED %s\n", refusal.replace(QStringLiteral("\r\n"), QStringLiteral("|")).toUtf8().constData());
        std::fflush(stdout);
        return;
    }
    std::printf("REGISTERED %u\n", sessions.SessionId());
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    sessions.EndSession();
    std::printf("ENDED\n");
    std::fflush(stdout);
}

struct TCase
{
    const char* Name;
    bool Dbf;
    bool Killed;   // the other program is killed instead of ending
};

class ActiveUsersProcesses : public ::testing::TestWithParam<TCase>
{
protected:
    // One server for the suite; each test has its own database on it.
    static inline std::unique_ptr<tFbTestServer::TFbTestServer> Server;
    static inline QString ServerError;
    static void SetUpTestSuite()
    {
        Server = std::make_unique<tFbTestServer::TFbTestServer>();
        if (!Server->Start(&ServerError))
            Server.reset();
    }
    static void TearDownTestSuite() { Server.reset(); }

    TProgramFolder Folder{false};
    QString DbName;   // the server database; empty on dBASE

    bool Dbf() const { return GetParam().Dbf; }
    QString Section() const { return Dbf() ? QStringLiteral("DBF") : QStringLiteral("IB"); }

    void SetUp() override
    {
        Folder.WriteDictionary({{20, "SPR0001", "СПРАВОЧНИК.ТЕСТ", {{"ID_", "N", 9, 0, nullptr}}, {{"ID", "ID_"}}}});
        if (Dbf())
            return;
        if (!Server)
            GTEST_SKIP() << ServerError.toStdString();
        DbName = Server->DatabaseName(QStringLiteral("%1.gdb").arg(QString::fromLatin1(GetParam().Name)));
        FbCreate(DbName);
        FbExec(DbName, uDemoConfiguration::StartTablesStatements().mid(0, 1));
    }

    std::unique_ptr<TTestConsole> Console()
    {
        auto console = std::make_unique<TTestConsole>();
        console->SetConfig(std::make_unique<TAppConfig>(Folder.Dir.path(), QStringList{}));
        EXPECT_TRUE(console->Config()->OpenConfiguration(Section()));
        if (!DbName.isEmpty())
            console->Config()->DBName = DbName;
        EXPECT_TRUE(console->Connect());
        return console;
    }

    void StartOther(QProcess& p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DN_USERS_DIR"), Folder.Dir.path());
        env.insert(QStringLiteral("DN_USERS_SECTION"), Section());
        env.insert(QStringLiteral("DN_USERS_DB"), DbName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ActiveUsersChild.Session")});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // "Обновить" by its key, in the window shown and active.
    static void PressF12(TActiveUsersForm& form)
    {
        form.show();
        QApplication::setActiveWindow(&form);
        form.activateWindow();
        QApplication::processEvents();
        form.ctDBGrid->setFocus();
        QTest::keyClick(form.ctDBGrid, Qt::Key_F12);
    }

    static QStringList Icons(const TActiveUsersForm& form)
    {
        QStringList icons;
        for (int i = 0; i < form.ctDBGrid->rowCount(); ++i)
            icons << form.ctDBGrid->item(i, 0)->data(Qt::UserRole).toString();
        return icons;
    }

    // Where pictures are asked for, the window is grabbed into active-users-<case>-<what>.png.
    void Shoot(TActiveUsersForm& form, const char* what) const
    {
        if (ScreenshotFolder().isEmpty())
            return;
        if (AppImageList().Images.isEmpty()) {
            FillImageListFromGraphics(AppImageList());
            form.cmdRefreshExecute(true);
        }
        form.resize(720, 260);
        form.show();
        SaveScreenshot(&form, QStringLiteral("active-users-%1-%2.png").arg(QString::fromLatin1(GetParam().Name), QString::fromLatin1(what)));
    }
};

TEST_P(ActiveUsersProcesses, TheOtherProgramIsListedBlocksExclusiveModeAndIsRefusedAfterwards)
{
    auto console = Console();
    TActiveUsers own(*console);
    ASSERT_TRUE(own.CheckStartAllowed() && own.RegisterSession());
    QProcess other;
    StartOther(other);
    const QString started = WaitForLine(other, {QStringLiteral("REGISTERED"), QStringLiteral("REFUSED")});
    ASSERT_TRUE(started.startsWith(QStringLiteral("REGISTERED"))) << started.toStdString();
    const quint32 otherSession = started.section(QLatin1Char(' '), 1).toUInt();

    TActiveUsersForm form(nullptr, QStringLiteral("Активные пользователи"), -1, QStringLiteral("ActiveUsersForm"), console.get(), &own);
    ASSERT_EQ(form.ctDBGrid->rowCount(), 2);
    if (!Dbf()) {
        std::vector<quint32> ids;
        for (const TActiveSession& s : form.List.Rows)
            ids.push_back(s.SessionId);
        EXPECT_NE(std::find(ids.begin(), ids.end(), otherSession), ids.end());
        EXPECT_NE(std::find(ids.begin(), ids.end(), own.SessionId()), ids.end());
    }
    // "Обновить" removes dead sessions only: the live one stays.
    form.cmdRefresh->trigger();
    EXPECT_EQ(form.ctDBGrid->rowCount(), 2);
    EXPECT_EQ(Icons(form), (QStringList{"ENTRIES", "ENTRIES"}));
    Shoot(form, "two-sessions");
    const QString refusal = Dbf() ? QStringLiteral("Монопольный режим не доступен! В системе работают пользователи!")
                                  : QStringLiteral("Система занята пользователем с монопольными правами доступа!");
    auto expectRefused = [&] {
        TScriptedMessageBoxes answers({IDOK});
        form.ctDnButtonGetExclusive->click();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, refusal);
        EXPECT_FALSE(console->Config()->ExclusiveMode);
        EXPECT_EQ(form.ctDnButtonGetExclusive->text(), QStringLiteral("Войти в монопольный режим"));
    };
    expectRefused();

    if (GetParam().Killed) {
        ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
        ASSERT_TRUE(other.waitForFinished(10000));
        if (!Dbf()) {
            // Its row outlives it until its beat is late by several beats: until then it counts
            // as a live session.
            form.cmdRefresh->trigger();
            EXPECT_EQ(form.ctDBGrid->rowCount(), 2);
            expectRefused();
            FbExec(DbName, {QStringLiteral("update TECH0001 set TIMETICK_ = mod(cast(%1 as integer) - 600 + 86400, 86400) "
                                           "where IDSESSION_ = %2")
                                .arg(TActiveUsers::ServerSecondsExpression())
                                .arg(otherSession)});
        }
    } else {
        other.closeWriteChannel();
        ASSERT_TRUE(other.waitForFinished(30000));
        EXPECT_EQ(other.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(other.readAllStandardOutput()).contains(QStringLiteral("ENDED")));
    }
    PressF12(form);
    EXPECT_EQ(form.ctDBGrid->rowCount(), 1);
    {
        TScriptedMessageBoxes none;
        form.ctDnButtonGetExclusive->click();
        EXPECT_TRUE(none.Asked().empty());
    }
    EXPECT_TRUE(console->Config()->ExclusiveMode);
    EXPECT_EQ(form.List.ModeText(), QStringLiteral("Монопольно"));
    EXPECT_EQ(form.ctDnButtonGetExclusive->text(), QStringLiteral("Выйти из монопольного режима"));
    ASSERT_EQ(form.ctDBGrid->rowCount(), 1);
    EXPECT_EQ(form.ctDBGrid->item(0, 5)->text(), QStringLiteral("Да"));
    Shoot(form, "exclusive");

    // A new start of the other program is refused while this one is exclusive.
    QProcess late;
    StartOther(late);
    const QString answer = WaitForLine(late, {QStringLiteral("REGISTERED"), QStringLiteral("REFUSED")});
    late.closeWriteChannel();
    late.waitForFinished(30000);
    EXPECT_TRUE(answer.startsWith(QStringLiteral("REFUSED ")) && answer.contains(QStringLiteral("монопольн"))) << answer.toStdString();
    form.cmdRefresh->trigger();
    EXPECT_EQ(form.ctDBGrid->rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ActiveUsersProcesses,
                         ::testing::Values(TCase{"ServerEnds", false, false}, TCase{"ServerKilled", false, true},
                                           TCase{"DbfEnds", true, false}, TCase{"DbfKilled", true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace tst_activeusersprocesses
