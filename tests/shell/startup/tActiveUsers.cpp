// Sessions: the session table of a Firebird configuration (exclusive mode, dead rows, the
// heart-beat of its own thread) and the slots of "USERS.DN" of a dBASE configuration.
#include "tStartupFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/firebird/uFbClient.h"
#include "shell/startup/uActiveUsers.h"
#include "shell/startup/uDemoConfiguration.h"
#include "shell/console/tFbTestServer.h"

#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

namespace tActiveUsers {

using tStartupFixture::TStartupFolder;

// Several consoles over one folder stand in for separate starts of the program, all meeting in the
// same TECH0001 table. Rows counts its rows whichever session wrote them.
class ActiveUsersFb : public ::testing::Test
{
protected:
    TStartupFolder Folder;
    // The mode is set before the console is handed out, so a registry built on it later already
    // finds it.
    std::unique_ptr<tStartupFixture::TTestConsole> Console(bool exclusive)
    {
        auto c = Folder.Console();
        c->Config()->ExclusiveMode = exclusive;
        return c;
    }
    int Rows() const { return Folder.Value(QStringLiteral("select count(*) from TECH0001")).toInt(); }
};

// The first session must be registered, not merely allowed, since the second start can only learn
// of it from its row. The scripted answers are installed after that, so the single recorded box
// belongs to the refused start.
TEST_F(ActiveUsersFb, SecondExclusiveStartIsRefusedWithTheListOfSessions)
{
    auto first = Console(true);
    TActiveUsers a(*first);
    ASSERT_TRUE(a.CheckStartAllowed());
    ASSERT_TRUE(a.RegisterSession());
    EXPECT_EQ(Rows(), 1);
    auto second = Console(true);
    TActiveUsers b(*second);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(b.CheckStartAllowed());
    ASSERT_EQ(answers.Asked().size(), 1u);
    const QString text = answers.Asked()[0].Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Монопольный режим не доступен! \r\nВ системе работают пользователи:\r\n")
                                + a.Record().ComputerName + QStringLiteral(", ") + a.Record().Date))
        << text.toStdString();
    // The id is looked for separately, between its commas, because the test does not fix what
    // stands between the date and the id.
    EXPECT_TRUE(text.contains(QStringLiteral(", %1, ").arg(a.SessionId()))) << text.toStdString();
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(answers.Asked()[0].Flags, int(MB_ICONERROR));
}

// The reverse of the previous case: the newcomer asks for no exclusive rights, yet the running
// session holds them. The message names the one occupant instead of giving a list.
TEST_F(ActiveUsersFb, SharedStartIsRefusedWhileAnExclusiveSessionRuns)
{
    auto first = Console(true);
    TActiveUsers a(*first);
    ASSERT_TRUE(a.CheckStartAllowed());
    ASSERT_TRUE(a.RegisterSession());
    auto second = Console(false);
    TActiveUsers b(*second);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(b.CheckStartAllowed());
    ASSERT_EQ(answers.Asked().size(), 1u);
    const QString text = answers.Asked()[0].Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Система занята пользователем: \r\n") + a.Record().ComputerName)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nc монопольными правами доступа!")));
}

// Follows two shared sessions through their whole life: both rows exist, the user number reaches
// the right row, and ending one session leaves the other's row alone.
TEST_F(ActiveUsersFb, SharedSessionsLiveSideBySideAndEndWithTheirRows)
{
    auto first = Console(false);
    auto second = Console(false);
    auto a = std::make_unique<TActiveUsers>(*first);
    TActiveUsers b(*second);
    ASSERT_TRUE(a->CheckStartAllowed() && a->RegisterSession());
    ASSERT_TRUE(b.CheckStartAllowed() && b.RegisterSession());
    a->SetSessionUser(7);
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Folder.Value(QStringLiteral("select IDUSER_ from TECH0001 where IDSESSION_ = %1").arg(a->SessionId())).toInt(), 7);
    EXPECT_EQ(b.ListSessions().size(), 2u);
    // Ending must stop the heart-beat as well as delete the row, because a later beat would insert
    // the row again.
    a->EndSession();
    EXPECT_FALSE(a->HeartBeatRunning());
    EXPECT_EQ(Rows(), 1);
    // Destroying a registry whose session has already ended must not delete anything more; the
    // remaining row belongs to b.
    a.reset();
    EXPECT_EQ(Rows(), 1);
}

// Two starts a few milliseconds apart, each on its own connection and thread: when either is
// exclusive, exactly one is admitted and only its row is in the table.
TEST_F(ActiveUsersFb, StartsThatMeetAreNeverBothAdmittedBesideAnExclusiveOne)
{
    // The presenter is called on the two starting threads, so the counter needs the lock.
    std::mutex shownMutex;
    int shown = 0;
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&](const TMessageBoxRequest&) {
        std::lock_guard<std::mutex> lock(shownMutex);
        ++shown;
        return int(IDOK);
    });
    auto exclusiveA = Console(true);
    auto exclusiveB = Console(true);
    auto shared = Console(false);
    struct TCase { tStartupFixture::TTestConsole* First; tStartupFixture::TTestConsole* Second; };
    // Covers both exclusive, only the first exclusive and only the second exclusive. Two shared
    // starts are left out, as both would rightly be admitted.
    const TCase cases[] = {{exclusiveA.get(), exclusiveB.get()}, {exclusiveA.get(), shared.get()}, {shared.get(), exclusiveB.get()}};
    int rounds = 0;
    for (int round = 0; round < 10; ++round) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", exclusive " << c.First->Config()->ExclusiveMode
                                            << c.Second->Config()->ExclusiveMode);
            TActiveUsers a(*c.First);
            TActiveUsers b(*c.Second);
            std::atomic<int> ready{0};
            bool admitted[2] = {false, false};
            // Each thread draws its delay first, then spins until both have arrived, so the delays
            // count from nearly the same moment. With delays of 3 and 11 ms the starts lie about 8
            // ms apart; the largest possible gap is 14 ms.
            auto start = [&](TActiveUsers& registry, bool& result) {
                const int delayMs = QRandomGenerator::global()->bounded(15);
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                QThread::msleep(delayMs);
                // A start refused by the check never gets to registering, and a start refused in
                // either step counts as not admitted.
                result = registry.CheckStartAllowed() && registry.RegisterSession();
            };
            std::thread ta(start, std::ref(a), std::ref(admitted[0]));
            std::thread tb(start, std::ref(b), std::ref(admitted[1]));
            ta.join();
            tb.join();
            // A sum of 2 would mean both got in, 0 that they shut each other out; both are
            // failures.
            EXPECT_EQ(int(admitted[0]) + int(admitted[1]), 1);
            EXPECT_EQ(Rows(), 1);
            ++rounds;
            // Both registries are ended, the refused one too, and the table must be empty again,
            // or a leftover row would decide the next case.
            a.EndSession();
            b.EndSession();
            ASSERT_EQ(Rows(), 0);
            if (HasFailure())
                break;
        }
    }
    SetMessageBoxPresenter(previous);
    // Ten rounds of three cases give 30 boxes, one for each refused start. The counter is read
    // without the lock because the threads have been joined.
    EXPECT_EQ(shown, rounds);   // the refused start said why
}

// A running session turns exclusive only while it is alone; once exclusive, a start is refused.
TEST_F(ActiveUsersFb, SessionTurnsExclusiveOnlyWhenAlone)
{
    auto first = Console(false);
    auto second = Console(false);
    auto a = std::make_unique<TActiveUsers>(*first);
    auto b = std::make_unique<TActiveUsers>(*second);
    ASSERT_TRUE(a->CheckStartAllowed() && a->RegisterSession());
    ASSERT_TRUE(b->CheckStartAllowed() && b->RegisterSession());
    // The refusal must leave no trace: neither the record in memory nor the row in the table may
    // say exclusive.
    EXPECT_FALSE(a->SetExclusive(true));
    EXPECT_FALSE(a->Record().Exclusive);
    EXPECT_EQ(Folder.Value(QStringLiteral("select count(*) from TECH0001 where EXCLUSIVE_ = '1'")).toInt(), 0);
    // No EndSession here: destroying the registry has to remove the row by itself, otherwise the
    // next call would still find company.
    b.reset();
    EXPECT_TRUE(a->SetExclusive(true));
    EXPECT_EQ(Folder.Value(QStringLiteral("select EXCLUSIVE_ from TECH0001")).toString(), QStringLiteral("1"));
    auto third = Console(false);
    TActiveUsers c(*third);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(c.CheckStartAllowed());
    // Giving up exclusive rights keeps the session registered; only the mark in its row goes back
    // to '0'.
    EXPECT_TRUE(a->SetExclusive(false));
    EXPECT_EQ(Folder.Value(QStringLiteral("select EXCLUSIVE_ from TECH0001")).toString(), QStringLiteral("0"));
}

// A start that finds the session table held longer than the wait is refused with the reason.
TEST_F(ActiveUsersFb, StartWaitingTooLongForTheSessionTableIsRefusedWithTheReason)
{
    auto console = Console(true);
    TFbDatabase other;
    other.Attach(console->FIBDatabase.Params());
    TFbTransactionParams hold;
    // Firebird takes reservations when a transaction starts, so the table is held from
    // held.Start() on without a single statement being run.
    hold.Reservations.push_back({QStringLiteral("TECH0001"), true, TFbReservationMode::Protected});
    TFbTransaction held(other, hold);
    held.Start();
    // The limit is static and shared by all registries. It is cut to one second to keep the test
    // short and put back right after the call, before an assertion can leave the test early.
    const int wait = TActiveUsers::LockWaitSeconds;
    TActiveUsers::LockWaitSeconds = 1;
    TActiveUsers registry(*console);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(registry.CheckStartAllowed());
    TActiveUsers::LockWaitSeconds = wait;
    held.Rollback();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Ошибка компонента активные пользователи - таблица сеансов занята другим "
                                                      "запуском программы дольше 1 секунд, повторите запуск"));
    EXPECT_EQ(Rows(), 0);
}

TEST_F(ActiveUsersFb, OnlyRowsThatMissedSeveralBeatsAreDead)
{
    auto console = Console(false);
    // The present time comes from the server through the registry's own expression, so the ages
    // below are measured on the same clock that the check uses.
    const int now = Folder.Value(QStringLiteral("select cast(%1 as integer) from rdb$database").arg(TActiveUsers::ServerSecondsExpression())).toInt();
    struct TCase { int SecondsAgo; bool Kept; };
    // The limit lies between 14 and 20 seconds. An age of -30 is a tick half a minute in the
    // future, which counts as dead too.
    const TCase cases[] = {{2, true}, {10, true}, {14, true}, {20, false}, {600, false}, {-30, false}};
    QStringList inserts;
    int id = 1;
    // Adding 86400 before the remainder keeps the tick within one day. At second 5, an age of 20
    // gives 86385, late on the previous day; at second 86390, an age of -30 gives 20, early on the
    // next.
    for (const TCase& c : cases)
        inserts << QStringLiteral("insert into TECH0001 (IDUSER_, EXCLUSIVE_, TIMETICK_, IDSESSION_) values (0, '0', %1, %2)")
                       .arg((now - c.SecondsAgo + 86400) % 86400)
                       .arg(id++);
    Folder.Exec(inserts);
    TActiveUsers registry(*console);
    // The check itself clears the dead rows. The registry is not registered, so no row of its own
    // mixes with the six inserted ones.
    ASSERT_TRUE(registry.CheckStartAllowed());
    // Ids were given in the order of the cases, so counting from 1 again pairs each case with its
    // row.
    id = 1;
    for (const TCase& c : cases) {
        const int n = Folder.Value(QStringLiteral("select count(*) from TECH0001 where IDSESSION_ = %1").arg(id++)).toInt();
        EXPECT_EQ(n, c.Kept ? 1 : 0) << c.SecondsAgo << " seconds ago";
    }
}

// The row is deleted behind the registry's back and the beat is called directly instead of waiting
// for its thread. A count of exactly 1 also shows that no second row appears.
TEST_F(ActiveUsersFb, HeartBeatInsertsADeletedRowAgain)
{
    auto console = Console(false);
    TActiveUsers registry(*console);
    ASSERT_TRUE(registry.CheckStartAllowed() && registry.RegisterSession());
    Folder.Exec({QStringLiteral("delete from TECH0001")});
    EXPECT_TRUE(registry.UpdateSessionRow());
    EXPECT_EQ(Rows(), 1);
}

// Both steps report success so that the start can go on, and only Registered() tells that no
// session exists. The row put in beforehand is marked exclusive and has tick 0, which at nearly
// any time of day is old enough to be cleared; that it survives shows the check left the table
// alone.
TEST_F(ActiveUsersFb, CreateDbStartRegistersNothing)
{
    auto console = Console(true);
    console->Config()->ParamText[1] = QStringLiteral("CREATEDB");
    Folder.Exec({QStringLiteral("insert into TECH0001 (IDUSER_, EXCLUSIVE_, TIMETICK_, IDSESSION_) values (0, '1', 0, 1)")});
    TActiveUsers registry(*console);
    EXPECT_TRUE(registry.CheckStartAllowed());
    EXPECT_TRUE(registry.RegisterSession());
    EXPECT_FALSE(registry.Registered());
    EXPECT_EQ(Rows(), 1);
}

// Four consoles share one folder, and the slot number shows the order of arrival.
TEST(ActiveUsersDbf, SlotsAreTakenInTurnAndAFreedSlotIsReused)
{
    tConsoleFixture::TProgramFolder folder;
    std::vector<std::unique_ptr<tConsoleFixture::TTestConsole>> consoles;
    for (int i = 0; i < 4; ++i)
        consoles.push_back(folder.MakeConsole({}, QStringLiteral("DBF")));
    auto a = std::make_unique<TActiveUsers>(*consoles[0]);
    auto b = std::make_unique<TActiveUsers>(*consoles[1]);
    auto c = std::make_unique<TActiveUsers>(*consoles[2]);
    for (TActiveUsers* r : {a.get(), b.get(), c.get()})
        ASSERT_TRUE(r->CheckStartAllowed() && r->RegisterSession());
    EXPECT_EQ(a->SlotIndex(), 0);
    EXPECT_EQ(b->SlotIndex(), 1);
    EXPECT_EQ(c->SlotIndex(), 2);
    EXPECT_EQ(c->ListSessions().size(), 3u);
    b.reset();
    TActiveUsers d(*consoles[3]);
    ASSERT_TRUE(d.CheckStartAllowed() && d.RegisterSession());
    // The lowest free slot is taken: slot 1, left by b, and not the next new one, 3.
    EXPECT_EQ(d.SlotIndex(), 1);
    // An exclusive start is refused while sessions run.
    consoles[3]->Config()->ExclusiveMode = true;
    // The mode was switched on the console where d already runs, so a, c and d all stand in the
    // way of e. Unlike the Firebird message, this one lists no sessions.
    TActiveUsers e(*consoles[3]);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(e.CheckStartAllowed());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Монопольный режим не доступен! В системе работают пользователи!"));
}

// Against a server on 127.0.0.1: an exclusive session whose window thread does not run its event
// loop for 20 seconds keeps its row alive, so a second exclusive start is still refused.
TEST(ActiveUsersServer, BusyExclusiveSessionStaysRegistered)
{
    tFbTestServer::TFbTestServer server;
    QString error;
    // A machine where the server cannot be started skips the test instead of failing it.
    if (!server.Start(&error))
        GTEST_SKIP() << error.toStdString();
    TStartupFolder folder;
    const QString dbName = server.DatabaseName(QStringLiteral("sessions.gdb"));
    {
        TFbCreateParams p;
        p.DatabaseName = dbName;
        p.User = QStringLiteral("DNUSER01");
        p.Password = QStringLiteral("h58vt2ry");
        p.Dialect = 1;
        TFbDatabase::Create(p);
        // The start tables must exist before a console opens the database, since registering
        // writes to them.
        tConsoleFixture::ExecSql(dbName, uDemoConfiguration::StartTablesStatements());
    }
    // Opens a console on the server's database. The name and the mode are set after the
    // configuration section is opened and before OpenDatabase, so they are in force when it
    // connects.
    auto consoleFor = [&](bool exclusive) {
        auto c = std::make_unique<tStartupFixture::TTestConsole>();
        c->SetConfig(std::make_unique<TAppConfig>(folder.Path(), QStringList{}));
        c->Config()->OpenConfiguration(uDemoConfiguration::SectionName());
        c->Config()->DBName = dbName;
        c->Config()->ExclusiveMode = exclusive;
        c->OpenDatabase();
        return c;
    };
    auto first = consoleFor(true);
    TActiveUsers a(*first);
    ASSERT_TRUE(a.CheckStartAllowed() && a.RegisterSession());
    // Twenty seconds is an age at which a row already counts as dead, so the session survives only
    // if its row is refreshed meanwhile by a thread other than this sleeping one.
    QThread::sleep(20);   // busy: no event loop, no window messages
    auto second = consoleFor(true);
    TActiveUsers b(*second);
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(b.CheckStartAllowed());
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Монопольный режим не доступен!")));
}

}  // namespace tActiveUsers
