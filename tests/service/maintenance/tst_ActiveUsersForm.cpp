// The active-users window over the session registry: the list of sessions, the removal of dead
// sessions by the user's refresh only, and exclusive mode entered and left while other sessions
// come and go, on a Firebird database and on a dBASE folder.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uActiveUsersForm.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uDemoConfiguration.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace tst_activeusersform {

using namespace tRestructFixture;

// A folder with a dictionary of one book (the sessions need nothing of it).
void WriteBookDictionary(TProgramFolder& folder)
{
    folder.WriteDictionary({{20, "SPR0001", "СПРАВОЧНИК.ТЕСТ", {{"ID_", "N", 9, 0, nullptr}, {"CODE_", "C", 10, 0, "''"}}, {{"ID", "ID_"}}}});
}

class ActiveUsersWindow : public ::testing::TestWithParam<const char*>
{
protected:
    TProgramFolder Folder{false};
    bool Dbf() const { return QLatin1String(GetParam()) == QLatin1String("DBF"); }
    std::unique_ptr<TTestConsole> Console()
    {
        if (!QFile::exists(Folder.Path() + QStringLiteral("Sys0001.cds")))
            WriteBookDictionary(Folder);
        auto console = Folder.Connect(QString::fromLatin1(GetParam()));
        if (!Dbf() && FbRows(Folder.DbName(), QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TECH0001'"))[0][0].toInt() == 0)
            FbExec(Folder.DbName(), uDemoConfiguration::StartTablesStatements().mid(0, 1));
        return console;
    }
    static std::unique_ptr<TActiveUsers> Register(TTestConsole& console)
    {
        auto sessions = std::make_unique<TActiveUsers>(console);
        EXPECT_TRUE(sessions->CheckStartAllowed());
        EXPECT_TRUE(sessions->RegisterSession());
        return sessions;
    }
};

TEST_P(ActiveUsersWindow, ExclusiveModeIsRefusedWhileOthersWorkAndKeepsNewStartsOut)
{
    Console().reset();   // the database is made by a start of its own, which registers no session
    auto first = Console();
    auto second = Console();
    auto a = Register(*first);
    auto b = Register(*second);
    TActiveUsersForm form(nullptr, QStringLiteral("Активные пользователи"), -1, QStringLiteral("ActiveUsersForm"), first.get(), a.get());
    EXPECT_EQ(form.RefreshInterval(), Dbf() ? 1000 : 5000);
    EXPECT_EQ(form.ctDBGrid->rowCount(), 2);
    EXPECT_EQ(form.ctDnButtonGetExclusive->text(), QStringLiteral("Войти в монопольный режим"));
    EXPECT_EQ(form.ctDBGrid->item(0, 0)->data(Qt::UserRole).toString(), QStringLiteral("ENTRIES"));
    {
        TScriptedMessageBoxes answers({IDOK});
        form.ctDnButtonGetExclusive->click();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, Dbf() ? QStringLiteral("Монопольный режим не доступен! В системе работают пользователи!")
                                                 : QStringLiteral("Система занята пользователем с монопольными правами доступа!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка"));
        EXPECT_FALSE(first->Config()->ExclusiveMode);
    }
    // The other program ends: the mode is taken, and a new start is refused.
    b.reset();
    second.reset();
    form.cmdRefresh->trigger();
    EXPECT_EQ(form.ctDBGrid->rowCount(), 1);
    form.ctDnButtonGetExclusive->click();
    EXPECT_TRUE(first->Config()->ExclusiveMode);
    EXPECT_EQ(form.List.ModeText(), QStringLiteral("Монопольно"));
    EXPECT_EQ(form.ctDnButtonGetExclusive->text(), QStringLiteral("Выйти из монопольного режима"));
    auto third = Console();
    {
        TActiveUsers c(*third);
        TScriptedMessageBoxes answers({IDOK});
        EXPECT_FALSE(c.CheckStartAllowed());
    }
    // Back to shared mode: starts are let in again and listed.
    form.ctDnButtonGetExclusive->click();
    EXPECT_FALSE(first->Config()->ExclusiveMode);
    EXPECT_EQ(form.List.ModeText(), QStringLiteral("Совместный режим доступа"));
    auto c = Register(*third);
    form.cmdRefreshExecute(true);
    EXPECT_EQ(form.ctDBGrid->rowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ActiveUsersWindow, ::testing::Values("IB", "DBF"));

TEST(ActiveUsersFirebird, OnlyTheUsersRefreshRemovesDeadSessionsAndALateBeatStays)
{
    TProgramFolder folder(false);
    WriteBookDictionary(folder);
    folder.Connect(QStringLiteral("IB")).reset();
    FbExec(folder.DbName(), uDemoConfiguration::StartTablesStatements().mid(0, 1));
    auto console = folder.Connect(QStringLiteral("IB"));
    auto sessions = std::make_unique<TActiveUsers>(*console);
    ASSERT_TRUE(sessions->CheckStartAllowed() && sessions->RegisterSession());
    const QString now = TActiveUsers::ServerSecondsExpression();
    // A session a beat late (one second past its beat) and one that missed many beats.
    FbExec(folder.DbName(), {QStringLiteral("insert into TECH0001 (IDUSER_, IDSESSION_, TIMETICK_, EXCLUSIVE_, REBOOT_) "
                                            "select 7, 111, mod(cast(%1 as integer) - 6 + 86400, 86400), '0', '1' from RDB$DATABASE").arg(now),
                             QStringLiteral("insert into TECH0001 (IDUSER_, IDSESSION_, TIMETICK_, EXCLUSIVE_, REBOOT_) "
                                            "select 8, 222, mod(cast(%1 as integer) - 600 + 86400, 86400), '0', '0' from RDB$DATABASE").arg(now)});
    TActiveUsersForm form(nullptr, QStringLiteral("Активные пользователи"), -1, QStringLiteral("ActiveUsersForm"), console.get(),
                          sessions.get());
    EXPECT_EQ(form.ctDBGrid->rowCount(), 3);
    form.cmdRefreshExecute(true);
    EXPECT_EQ(form.ctDBGrid->rowCount(), 3);
    form.cmdRefresh->trigger();
    ASSERT_EQ(form.ctDBGrid->rowCount(), 2);
    QStringList icons;
    for (int i = 0; i < 2; ++i)
        icons << form.ctDBGrid->item(i, 0)->data(Qt::UserRole).toString();
    icons.sort();
    EXPECT_EQ(icons, (QStringList{"ENTRIES", "ENTRIESDEL"}));
}

}  // namespace tst_activeusersform
