// Identifiers and the posting and numbering locks, on an embedded database and a dBASE folder.
#include "tConsoleFixture.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfOfdLock.h"
#include "shell/console/uFbStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>

#include <thread>
#include <gtest/gtest.h>

namespace tAppConsoleIds {

using tConsoleFixture::ExecSql;
using tConsoleFixture::TProgramFolder;
using tConsoleFixture::TTestConsole;

// %1 takes the user name of the holder, so a test has to fill it in before comparing.
const QString kPostingRefused = QStringLiteral("Система может одновременно проводить только один документ!\r\n"
                                               "В текущий момент документ проводит пользователь %1\r\n"
                                               "повторите попытку через несколько секунд!");
// Unlike the posting text this one has no place for a name: the refused user isn't told who holds
// the lock.
const QString kNumberingRefused = QStringLiteral("Система может одновременно контролировать уникальность документа,\r\n"
                                                 "записываемого только одним пользователем!\r\n"
                                                 "Повторите попытку через несколько секунд!");

// Gives each test its own program folder with a fresh Firebird database and a connected console,
// so generators and locks never carry over from one test to the next.
class FirebirdIds : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the console goes before the folder that holds its
    // database.
    TProgramFolder folder;
    std::unique_ptr<TTestConsole> console;

    // The console that creates the database is dropped before the schema is run, and the one the
    // tests use connects when the tables are already there. A failed ASSERT here keeps the test
    // body from running.
    void SetUp() override
    {
        console = folder.MakeConsole({QStringLiteral("CREATEDB")});
        ASSERT_TRUE(console->Connect());
        console.reset();
        ExecSql(folder.DbName(), TProgramFolder::Schema());
        console = folder.MakeConsole({});
        ASSERT_TRUE(console->Connect());
    }
    // Reads a generator by stepping it by 0, which leaves its value as it was. The transaction is
    // a separate one, so the console's own FIBTransaction is not disturbed. A missing generator
    // comes out as EFirebirdError.
    qint64 Generator(int table)
    {
        TFbTransaction tr(console->FIBDatabase);
        tr.Start();
        return FbGeneratorValue(tr, QStringLiteral("DN_TABLEID_%1").arg(table), 0);
    }
};

// With true the call steps the generator and returns the new key; with false it returns the
// current value and moves nothing, so 2 is read twice in a row.
TEST_F(FirebirdIds, NextTableIdAdvancesAndReads)
{
    ExecSql(folder.DbName(), {QStringLiteral("CREATE GENERATOR DN_TABLEID_20")});
    EXPECT_EQ(console->NextTableId(20, false), 0);   // never handed out
    EXPECT_EQ(console->NextTableId(20, true), 1);
    EXPECT_EQ(console->NextTableId(20, true), 2);
    EXPECT_EQ(console->NextTableId(20, false), 2);   // the last one handed out
    EXPECT_FALSE(console->FIBTransaction.Active());   // started and committed around the call
    // Inside a running transaction it is left running.
    console->FIBTransaction.Start();
    EXPECT_EQ(console->NextTableId(20, true), 3);
    EXPECT_TRUE(console->FIBTransaction.Active());
    console->FIBTransaction.Commit();
    bool ok = false;
    // The overload that takes a pointer also advances the counter, here from 3 to 4, and reports
    // success through the flag.
    EXPECT_EQ(console->NextTableId(20, &ok), 4);
    EXPECT_TRUE(ok);
}

// The two overloads fail differently: the one with a bool throws, while the one with a pointer
// shows a message, clears the flag and returns -1. A caller of the second has to look at the flag
// or at the -1 before using the key.
TEST_F(FirebirdIds, FailuresAreReported)
{
    EXPECT_THROW(console->NextTableId(99, true), EDnError);   // no such generator
    {
        TScriptedMessageBoxes boxes({IDOK});
        // Starts as true, so that the check below proves the call itself cleared it.
        bool ok = true;
        EXPECT_EQ(console->NextTableId(99, &ok), -1);
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("DN_TABLEID_99"))) << boxes.Asked()[0].Text.toStdString();
    }
    // A value beyond 32 bits is an error, not a wrapped key.
    ExecSql(folder.DbName(), {QStringLiteral("CREATE GENERATOR DN_TABLEID_20"), QStringLiteral("SET GENERATOR DN_TABLEID_20 TO 2147483647")});
    EXPECT_THROW(console->NextTableId(20, true), EDnError);
}

TEST_F(FirebirdIds, CountersFollowTheHighestKey)
{
    // The higher key is inserted first, so a check that took the last row instead of the maximum
    // would give 5 and not 17.
    ExecSql(folder.DbName(), {QStringLiteral("CREATE GENERATOR DN_TABLEID_20"), QStringLiteral("INSERT INTO SPR0001 (ID_) VALUES (17)"),
                              QStringLiteral("INSERT INTO SPR0001 (ID_) VALUES (5)")});
    console->SetTableIdCounter(20, 40);
    EXPECT_EQ(Generator(20), 40);
    console->SetTableIdCounter(77, 1);   // a missing generator: ignored
    QStringList progress;
    // Lowers the counter from 40 to 17, the highest ID_ in the table. Tables without a generator
    // are still reported and do not stop the run.
    console->CheckTableIds([&](const QString& text) { progress << text; });
    EXPECT_EQ(Generator(20), 17);
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Проверка ID: СТРУКТУРА.БД"), QStringLiteral("Проверка ID: СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"),
                                     QStringLiteral("Проверка ID: СПРАВОЧНИК.ТЕСТ"), QStringLiteral("Проверка ID: ДОКУМЕНТ_НУМЕРАТОР"),
                                     QStringLiteral("Проверка ID: ПАРАМЕТРЫ.ОБЩИЕ")}));
}

TEST_F(FirebirdIds, RepairGeneratorsMakesTheMissingAndWritesTheLog)
{
    // Sets up three situations: table 20 has a key but no generator, generator 17 stands at 100
    // above its highest key 3, and tables 50 and 52 are empty and have no generator.
    ExecSql(folder.DbName(), {QStringLiteral("INSERT INTO SPR0001 (ID_) VALUES (12)"), QStringLiteral("INSERT INTO SET0003 (ID_) VALUES (3)"),
                              QStringLiteral("CREATE GENERATOR DN_TABLEID_17"), QStringLiteral("SET GENERATOR DN_TABLEID_17 TO 100")});
    int calls = 0;
    console->RepairGenerators([&](const QString&) { ++calls; });
    // Five tables are reported although four generators result: the system table is counted in the
    // progress but gets none.
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(Generator(20), 12);
    EXPECT_EQ(Generator(17), 3);    // set down to the highest key
    EXPECT_EQ(Generator(50), 0);    // made; an empty table leaves it at 0
    EXPECT_EQ(Generator(52), 0);
    EXPECT_THROW(Generator(10), EFirebirdError);   // the system table has none
    QFile log(folder.Path() + QStringLiteral("/FBTableID.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log has a line for each generator set, ordered by table name and not by number: 50, 52,
    // 17, 20.
    EXPECT_EQ(QString::fromLatin1(log.readAll()), QStringLiteral("DOCNUMER, DN_TABLEID_50=0\r\nPARM0001, DN_TABLEID_52=0\r\n"
                                                                 "SET0003, DN_TABLEID_17=3\r\nSPR0001, DN_TABLEID_20=12\r\n"));
    // A table that is missing stops the check; the log of what was done is still written.
    console.reset();
    // The console is closed beforehand so that its connection can't hold the table while it is
    // dropped.
    ExecSql(folder.DbName(), {QStringLiteral("DROP TABLE PARM0001")});
    console = folder.MakeConsole({});
    ASSERT_TRUE(console->Connect());
    // Without removing the first log, its mere existence would prove nothing about the second run.
    QFile::remove(log.fileName());
    EXPECT_THROW(console->RepairGenerators(), EDnError);
    EXPECT_TRUE(QFileInfo::exists(log.fileName()));
}

// The database file is checked while the console is connected to it, so a file in use has to count
// as existing.
TEST_F(FirebirdIds, FileExistsOrHeld)
{
    EXPECT_TRUE(TAppConsoleCustom::FileExistsOrHeld(folder.DbName()));
    EXPECT_FALSE(TAppConsoleCustom::FileExistsOrHeld(folder.DbFolder() + QStringLiteral("/COMMON.ID")));
}

// One kind of lock with the full message its refusal must show. PostingLockKind selects the
// posting lock; another number, such as 12, selects the numbering lock.
struct TLockCase
{
    const char* Name;
    int Kind;
    QString Refusal;
};

// Two consoles with different users compete for each kind in turn: the first holds, the second is
// refused with exactly one message, and after the release the second gets the lock.
TEST_F(FirebirdIds, SecondHolderIsRefusedUntilTheFirstReleases)
{
    const TLockCase cases[] = {
        {"posting", TAppConsoleCustom::PostingLockKind, kPostingRefused.arg(QStringLiteral("Иванов"))},
        {"numbering", 12, kNumberingRefused},
    };
    // A short wait keeps the refusals quick. The setting is static and shared by all consoles, so
    // the test puts 2000 back at its end.
    TAppConsoleCustom::SetLockWaitMs(300);
    auto other = folder.MakeConsole({}, QStringLiteral("IB"), QStringLiteral("Петров"));
    ASSERT_TRUE(other->Connect());
    for (const TLockCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(console->AcquireDocumentLock(c.Kind));
        {
            TScriptedMessageBoxes boxes({IDOK});
            EXPECT_FALSE(other->AcquireDocumentLock(c.Kind));
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, c.Refusal);
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Контроль данных"));
            EXPECT_EQ(boxes.Asked()[0].Flags, int(MB_ICONERROR));
        }
        EXPECT_TRUE(console->ReleaseDocumentLock(c.Kind));
        EXPECT_TRUE(other->AcquireDocumentLock(c.Kind));
        // Given back so that the next case, and the part after the loop, start with a free lock.
        EXPECT_TRUE(other->ReleaseDocumentLock(c.Kind));
    }
    // A posting after a missed release commits the old reservation and takes the lock again;
    // the posting and numbering locks are independent.
    ASSERT_TRUE(console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(other->AcquireDocumentLock(3));
    EXPECT_TRUE(console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(other->ReleaseDocumentLock(3));
    // The committed row names the last holder.
    TFbTransaction tr(console->FIBDatabase);
    tr.Start();
    // Петров released last, but that was numbering lock 3; the latest posting lock was Иванов's.
    // So numbering leaves the posting holder's name untouched.
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT USERNAME_ FROM LOCKBASE")).toString(), QStringLiteral("Иванов"));
    TAppConsoleCustom::SetLockWaitMs(2000);
}

// The posting lock is taken for every posting: its statements are prepared at the first
// acquisition and kept by the storage, so taking it again prepares nothing.
TEST_F(FirebirdIds, PostingLockKeepsItsStatements)
{
    // The count of preparations belongs to the Firebird storage, hence the cast from the general
    // one.
    auto* storage = dynamic_cast<TFbDnStorage*>(console->Storage());
    ASSERT_NE(storage, nullptr);
    // The storage may have prepared other statements already, so the test compares counts and
    // expects no fixed number.
    const int before = storage->Statements().Preparations();
    ASSERT_TRUE(console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind));
    const int prepared = storage->Statements().Preparations();
    EXPECT_GT(prepared, before) << "the lock's statements are the storage's kept ones";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
        EXPECT_TRUE(console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind));
    }
    EXPECT_EQ(storage->Statements().Preparations(), prepared);
    TFbTransaction tr(console->FIBDatabase);
    tr.Start();
    // Four rounds of taking and releasing leave one row: the reservation reuses it and does not
    // add another.
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM LOCKBASE")).toInt(), 1);
}

TEST_F(FirebirdIds, BoundedWaitGetsALockReleasedMeanwhile)
{
    auto other = folder.MakeConsole({}, QStringLiteral("IB"), QStringLiteral("Петров"));
    ASSERT_TRUE(other->Connect());
    ASSERT_TRUE(console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    // Released while the other waits: the wait ends with the lock, without a message.
    TAppConsoleCustom::SetLockWaitMs(5000);
    // While this thread runs, the main thread works with the other console alone, so neither
    // console is used from two threads at once.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        console->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind);
    });
    QElapsedTimer t;
    t.start();
    TScriptedMessageBoxes boxes;
    EXPECT_TRUE(other->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(boxes.Asked().empty());
    // The release comes about 400 ms after the thread starts, but the clock starts slightly later
    // than the thread; 300 leaves room for that and still proves the call waited.
    EXPECT_GE(t.elapsed(), 300);
    // The thread refers to the fixture's console, so it has to end before the test does.
    releaser.join();
    TAppConsoleCustom::SetLockWaitMs(2000);
}

// ---- dBASE -------------------------------------------------------------------------------

TEST(DbfIds, IdentifierFileAndLocks)
{
    TProgramFolder folder;
    auto console = folder.MakeConsole({}, QStringLiteral("DBF"));
    ASSERT_TRUE(console->Connect());
    ASSERT_NE(console->Storage(), nullptr);
    EXPECT_EQ(console->IdFilePath, folder.DbfFolder() + QStringLiteral("/COMMON.ID"));
    // Connecting does not create the file; the first request for a new key does.
    EXPECT_FALSE(TAppConsoleCustom::FileExistsOrHeld(console->IdFilePath));
    EXPECT_EQ(console->NextTableId(20, true), 1);   // the missing file is made
    EXPECT_EQ(console->NextTableId(20, true), 2);
    EXPECT_EQ(console->NextTableId(20, false), 2);
    EXPECT_EQ(console->NextTableId(7, false), 0);
    console->SetTableIdCounter(7, 41);
    EXPECT_EQ(console->NextTableId(7, true), 42);
    EXPECT_TRUE(TAppConsoleCustom::FileExistsOrHeld(console->IdFilePath));
    // 84 bytes are four for each table number from 0 to 20, the highest used here. Setting table 7
    // afterwards did not lengthen the file.
    EXPECT_EQ(QFileInfo(console->IdFilePath).size(), 4 * 21);

    auto other = folder.MakeConsole({}, QStringLiteral("DBF"), QStringLiteral("Петров"));
    ASSERT_TRUE(other->Connect());
    EXPECT_FALSE(other->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind));   // nothing open
    ASSERT_TRUE(console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(other->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, kPostingRefused.arg(QStringLiteral("Иванов")));
    }
    // A numbering lock taken by the holder releases its posting lock first.
    EXPECT_TRUE(console->AcquireDocumentLock(5));
    // Succeeds although the first console never released the posting lock itself and still holds
    // numbering lock 5.
    EXPECT_TRUE(other->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind));
    EXPECT_TRUE(console->ReleaseDocumentLock(5));
    EXPECT_TRUE(other->ReleaseDocumentLock(TAppConsoleCustom::PostingLockKind));

    // The console transaction runs on the folder's transaction.
    ASSERT_TRUE(console->StartTransaction());
    EXPECT_TRUE(console->DtbsCommon->InTransaction());
    // A nested start joins it: the owner's finish commits.
    EXPECT_FALSE(console->StartTransaction());
    EXPECT_TRUE(console->TransactionRunning);
    TScriptedMessageBoxes boxes;
    EXPECT_TRUE(console->FinishTransaction());
    EXPECT_FALSE(console->DtbsCommon->InTransaction());
    EXPECT_TRUE(boxes.Asked().empty());
    // A failed write rolls the whole transaction back and says so.
    ASSERT_TRUE(console->StartTransaction());
    EXPECT_FALSE(console->StartTransaction());
    console->MarkTransactionFailed();
    // The answer has to be queued before the finish, because that call is what raises the message.
    boxes.Queue(IDOK);
    EXPECT_FALSE(console->FinishTransaction());
    EXPECT_FALSE(console->DtbsCommon->InTransaction());
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не удалось записать изменения!"));
    // The failure mark does not outlive the rollback: the next transaction starts as an owner and
    // commits.
    ASSERT_TRUE(console->StartTransaction());
    EXPECT_TRUE(console->FinishTransaction());
}

TEST(DbfIds, AHeldIdentifierFileIsWaitedForAWhileThenReported)
{
    TProgramFolder folder;
    auto console = folder.MakeConsole({}, QStringLiteral("DBF"));
    ASSERT_TRUE(console->Connect());
    ASSERT_EQ(console->NextTableId(20, true), 1);
    // A separate handle on the identifier file stands in for the other station; TryLock returns 0
    // when it gets the lock.
    dbase::TDbfFile other;   // another workstation in the middle of a key request
    ASSERT_TRUE(other.Open(console->IdFilePath, dbase::TDbfFile::omReadWrite));
    ASSERT_EQ(other.TryLock(0, 0, true), 0);
    const int saved = dbase::DbfLockTimeoutMs();
    // The timeout is a global setting of the dBASE layer, so the old value is saved first and
    // restored at the end.
    dbase::SetDbfLockTimeoutMs(300);
    QElapsedTimer t;
    t.start();
    {
        TScriptedMessageBoxes boxes({IDOK});
        bool ok = true;
        EXPECT_EQ(console->NextTableId(20, &ok), -1);   // no key: the caller's write does not go on
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // The text ends in an error code, so the test compares just its beginning.
        EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(QStringLiteral("Ошибка открытия файла ID. Код ошибки - ")));
        EXPECT_EQ(boxes.Asked()[0].Caption, console->Title);
        EXPECT_EQ(boxes.Asked()[0].Flags, int(MB_ICONERROR));
    }
    // The lower bound, a little under the 300 ms timeout, proves the call kept trying; the upper
    // one proves it gave up in bounded time.
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 5000);
    // Closing the file also drops its lock, so the next request gets through and returns 2, right
    // after the 1 handed out at the start.
    other.Close();
    EXPECT_EQ(console->NextTableId(20, true), 2);   // the counter did not move meanwhile
    dbase::SetDbfLockTimeoutMs(saved);
}

// The console is put together by hand because opening the configuration is expected to fail once
// the folder is gone. The user hears of it once, from that step; the later Connect returns false
// without a second message and leaves no storage behind.
TEST(DbfIds, MissingDataFolderFailsQuietly)
{
    TProgramFolder folder;
    QDir(folder.DbfFolder()).removeRecursively();
    auto console = std::make_unique<TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(folder.Path(), QStringList{}));
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(console->Config()->OpenConfiguration(QStringLiteral("DBF")));   // the folder check tells the user
    }
    TScriptedMessageBoxes none;
    EXPECT_FALSE(console->Connect());
    EXPECT_TRUE(none.Asked().empty());
    EXPECT_EQ(console->Storage(), nullptr);
}

}  // namespace tAppConsoleIds
