// The restructuring from the data dictionary on a Firebird database and on a dBASE folder:
// creation, a second run that changes nothing, a new column with its default, runs killed in
// the middle of a table and continued, and the seed rows of a new database.
#include "service/maintenance/tRestructFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uDbfArchive.h"
#include "service/maintenance/uFbBackup.h"
#include "service/maintenance/uInitDataBase.h"
#include "service/maintenance/uTableEngine.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/console/uIniFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <QDateTime>

#include <csignal>
#include <optional>
#include <random>
#include <thread>

namespace tst_restructure {

using namespace tRestructFixture;

// The small dictionary: a book with a composite index, a register with a number column, the
// options record and the chart of accounts (so that its seed rows load).
std::vector<TTab> SmallDictionary(bool withNewColumn = false)
{
    // CALC_SUM is part of the dictionary, yet the tests expect a created table to hold just the
    // first five columns. The index on ID_ differs by platform as well: Firebird shows no DN index
    // for it, while the dBASE index file counts it as one of three tags.
    TTab book{20, "SPR0001", "СПРАВОЧНИК.ТЕСТ",
              {{"ID_", "N", 9, 0, nullptr}, {"CODE_", "C", 10, 0, "''"}, {"DESCR_", "C", 60, 0, "''"}, {"OWNER_", "N", 9, 0, "0"},
               {"ELEMENT_", "L", 1, 0, "1"}, {"CALC_SUM", "N", 15, 2, nullptr}},
              {{"ID", "ID_"}, {"CODE", "CODE_"}, {"OWNCODE", "OWNER_;CODE_"}}};
    // The two additions cover both forms of default text: 12.5 is a bare number, and '0' carries
    // its own quotes, which must not end up in the stored value.
    if (withNewColumn) {
        book.Cols.push_back({"PRICE_", "N", 15, 2, "12.5"});
        book.Cols.push_back({"FLAG_", "C", 1, 0, "'0'"});   // a quoted text default
    }
    TTab reg{21, "REG0001", "РЕГИСТР.ТЕСТ",
             {{"ID_", "N", 9, 0, nullptr}, {"DOCDATE_", "D", 8, 0, nullptr}, {"SUM_", "N", 15, 2, "0"}, {"NOTE_", "C", 40, 0, "''"}},
             {{"ID", "ID_"}, {"DOCDATE", "DOCDATE_"}}};
    // NOTE_ has to stay the last column of the register for this to remove it. Because of it the
    // changed dictionary rebuilds the register as well as the book, so tests expect both REG0001
    // and SPR0001 in the record of created tables.
    if (withNewColumn)
        reg.Cols.pop_back();   // a column removed from the dictionary
    // The number 16 is what the tests pass to NextTableId for this table, as they pass 20 for the
    // book and 21 for the register.
    TTab chart{16, "SET0002", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ",
               {{"ID_", "N", 9, 0, nullptr}, {"PARENT_", "N", 9, 0, "0"}, {"CODE_", "C", 20, 0, "''"}, {"DESCR_", "C", 150, 0, "''"},
                {"ELEMENT_", "L", 1, 0, "1"}, {"IDSC1_", "N", 9, 0, "0"}},
               {{"ID", "ID_"}, {"CODE", "CODE_"}}};
    // Tests change single tables by position, 0 for the book, 1 for the register and 2 for the
    // chart, so a new table belongs at the end.
    return {book, reg, chart};
}

// Call it before the run that creates SET0002. The tests that expect 308 chart rows, and a
// generator standing at 308, depend on this file being in the program folder by then.
void CopyChartSeed(TProgramFolder& folder)
{
    QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/seed/SET0002.cds"), folder.Path() + QStringLiteral("seed/SET0002.cds"));
}

// Gives back the operation's own result: the tests expect 1 for a finished run and 3 for one that
// was refused, cancelled or failed. It installs no message box answers, so a caller that expects a
// question keeps its own TScriptedMessageBoxes in scope around the call.
int Restructure(TAppConsoleCustom& console)
{
    return RunDataBaseOperation(console, DataBaseOperations::ModeRestructure);
}

// A run that asks nothing.
int RestructureQuietly(TAppConsoleCustom& console)
{
    // Holds no answers and lives until the run returns. A test that expects a question makes its
    // own set with the answers and calls Restructure directly.
    TScriptedMessageBoxes noQuestions;
    return Restructure(console);
}

// The small dictionary's tables made by a first run.
void CreateSmall(TProgramFolder& folder, const QString& section)
{
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(section);
    // A failed assertion leaves only this helper and not the test, which is why callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE. The console is local, so it is gone before the test fills
    // the tables or starts a child on the same database.
    ASSERT_EQ(RestructureQuietly(*console), 1);
}

// Reads the column list from Firebird's system tables, in position order, so a comparison also
// checks the order. System names come padded with spaces and are trimmed. A table that does not
// exist gives an empty list, which the test of the cancelled run relies on.
QStringList FbColumns(const QString& db, const QString& table)
{
    QStringList cols;
    for (const auto& r : FbRows(db, QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '%1' "
                                                   "order by RDB$FIELD_POSITION")
                                        .arg(table)))
        cols << r.at(0).toString().trimmed();
    return cols;
}

// The DN prefix keeps out indexes that Firebird names itself, such as those behind primary keys.
// Sorting by name makes the result comparable with a fixed list whatever order the indexes were
// created in.
QStringList FbIndexes(const QString& db, const QString& table)
{
    QStringList names;
    for (const auto& r : FbRows(db, QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES where RDB$RELATION_NAME = '%1' "
                                                   "and RDB$INDEX_NAME starting with 'DN' order by 1")
                                        .arg(table)))
        names << r.at(0).toString().trimmed();
    return names;
}

// Rows of an unfinished run's progress kept in the database (0 when its table is not there).
int FbProgressRows(const QString& db)
{
    // A select from a table that does not exist is an error in Firebird, so its presence is looked
    // up in the system tables first.
    if (FbRows(db, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'DNRESTRUCT'"))[0][0].toInt() == 0)
        return 0;
    return FbRows(db, QStringLiteral("select count(*) from DNRESTRUCT"))[0][0].toInt();
}

// Sections of the record of the last finished run that created a table.
QStringList CreatedIn(const QString& programDir)
{
    // The record is an ini file with one section per table. A section counts as created when its
    // INFO1 value is not empty, so after a run that changed nothing the list is empty. The names
    // keep the order in which the file gives them.
    TIniFile ini(TTableEngine::CompletedFileName(programDir));
    QStringList created;
    for (const QString& s : ini.ReadSections())
        if (!ini.ReadString(s, QStringLiteral("INFO1"), QString()).isEmpty())
            created << s;
    return created;
}

// ---- Firebird ---------------------------------------------------------------------------

TEST(RestructureFirebird, CreatesTablesDomainsAndIndexesAndASecondRunChangesNothing)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    CopyChartSeed(folder);
    auto console = folder.Connect(QStringLiteral("IB"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    // A finished run leaves no progress rows in the database and no progress file in the program
    // folder, only the record of the completed run. The three checks together tell a finished run
    // from an interrupted one.
    EXPECT_EQ(FbProgressRows(folder.DbName()), 0);
    EXPECT_FALSE(QFile::exists(TTableEngine::ProgressFileName(folder.Path())));
    EXPECT_TRUE(QFile::exists(TTableEngine::CompletedFileName(folder.Path())));
    // CALC_SUM of the dictionary is absent here, and the other columns stand in dictionary order.
    EXPECT_EQ(FbColumns(folder.DbName(), QStringLiteral("SPR0001")),
              (QStringList{"ID_", "CODE_", "DESCR_", "OWNER_", "ELEMENT_"}));
    // The dictionary names three indexes for the book. The one on ID_ does not appear under a DN
    // name, the other two are named from the table and the index name.
    EXPECT_EQ(FbIndexes(folder.DbName(), QStringLiteral("SPR0001")),
              (QStringList{"DN_SPR0001_CODE", "DN_SPR0001_OWNCODE"}));
    // The composite index covers both columns in order.
    const auto seg = FbRows(folder.DbName(), QStringLiteral("select RDB$FIELD_NAME from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = "
                                                            "'DN_SPR0001_OWNCODE' order by RDB$FIELD_POSITION"));
    ASSERT_EQ(seg.size(), 2u);
    EXPECT_EQ(seg[1][0].toString().trimmed(), QStringLiteral("CODE_"));
    // Columns take the program's domains.
    const auto dom = FbRows(folder.DbName(), QStringLiteral("select trim(RDB$FIELD_NAME), trim(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS "
                                                            "where RDB$RELATION_NAME = 'REG0001' order by RDB$FIELD_POSITION"));
    ASSERT_EQ(dom.size(), 4u);
    // The domain name follows from type, length and decimals: N 9,0 gives DN_INTEGER, D gives
    // DN_DATE, N 15,2 gives DN_FLOAT_15_2 and C 40 gives DN_CHAR_40.
    EXPECT_EQ(dom[0][1].toString(), QStringLiteral("DN_INTEGER"));
    EXPECT_EQ(dom[1][1].toString(), QStringLiteral("DN_DATE"));
    EXPECT_EQ(dom[2][1].toString(), QStringLiteral("DN_FLOAT_15_2"));
    EXPECT_EQ(dom[3][1].toString(), QStringLiteral("DN_CHAR_40"));
    EXPECT_EQ(CreatedIn(folder.Path()).size(), 3);
    // The seed rows of the chart, and its generator above them.
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from SET0002"))[0][0].toInt(), 308);
    // Were the generator left below the highest seeded key, the next new row of the chart would
    // get a key that is already taken.
    EXPECT_EQ(console->NextTableId(16, false), 308);

    // The same console runs again over an unchanged dictionary. The empty record shows that no
    // table was rebuilt, and the count staying at 308 shows that the seed rows were not loaded a
    // second time.
    ASSERT_EQ(RestructureQuietly(*console), 1);
    EXPECT_TRUE(CreatedIn(folder.Path()).isEmpty());
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from SET0002"))[0][0].toInt(), 308);
}

// A database whose tables match the dictionary but lack some of its indexes (over one column and
// over several) gets them from the next run, rows kept; a run after that keeps them as they are.
TEST(RestructureFirebird, IndexesMissingFromUnchangedTablesAreCreated)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    // The row is there to show that the repair keeps data. One index over two columns and one over
    // a single column are dropped, each from a different table.
    FbExec(folder.DbName(), {QStringLiteral("insert into SPR0001 (ID_, CODE_, OWNER_) values (1, 'А', 0)"),
                             QStringLiteral("DROP INDEX DN_SPR0001_OWNCODE"), QStringLiteral("DROP INDEX DN_REG0001_DOCDATE")});
    ASSERT_EQ(FbIndexes(folder.DbName(), QStringLiteral("SPR0001")), (QStringList{"DN_SPR0001_CODE"}));
    // Pass 0 has to create the two dropped indexes, pass 1 has to find them and leave them. The
    // expectations are the same for both, and the trace tells which pass failed.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto console = folder.Connect(QStringLiteral("IB"));
        ASSERT_EQ(RestructureQuietly(*console), 1);
        EXPECT_EQ(FbIndexes(folder.DbName(), QStringLiteral("SPR0001")), (QStringList{"DN_SPR0001_CODE", "DN_SPR0001_OWNCODE"}));
        EXPECT_EQ(FbIndexes(folder.DbName(), QStringLiteral("REG0001")), (QStringList{"DN_REG0001_DOCDATE"}));
        const auto seg = FbRows(folder.DbName(), QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$INDEX_SEGMENTS where RDB$INDEX_NAME = "
                                                                "'DN_SPR0001_OWNCODE' order by RDB$FIELD_POSITION"));
        // The order of the segments matters: OWNER_ then CODE_ serves a search by owner, the
        // reverse order would not.
        ASSERT_EQ(seg.size(), 2u);
        EXPECT_EQ(seg[0][0].toString(), QStringLiteral("OWNER_"));
        EXPECT_EQ(seg[1][0].toString(), QStringLiteral("CODE_"));
        // No table is recorded as created, so the indexes were added to the existing tables
        // without a rebuild.
        EXPECT_TRUE(CreatedIn(folder.Path()).isEmpty());
        EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from SPR0001"))[0][0].toInt(), 1);
    }
}

TEST(RestructureFirebird, ANewColumnKeepsEveryRowAndTakesItsDefault)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    QStringList inserts;
    // For i = 7 the statement inserts 7, '00007' and the text Строка '7', whose quotes are doubled
    // for SQL. The quotes inside the value check that the copy carries text over unchanged and
    // does not break on it.
    for (int i = 1; i <= 300; ++i)
        inserts << QStringLiteral("insert into SPR0001 (ID_, CODE_, DESCR_) values (%1, '%2', 'Строка ''%1''')").arg(i).arg(i, 5, 10, QLatin1Char('0'));
    FbExec(folder.DbName(), inserts);
    folder.WriteDictionary(SmallDictionary(true));
    auto console = folder.Connect(QStringLiteral("IB"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    // The book gained two columns and the register lost one, so both are rebuilt. The chart is the
    // same in both dictionaries and must not appear.
    EXPECT_EQ(CreatedIn(folder.Path()), (QStringList{QStringLiteral("REG0001"), QStringLiteral("SPR0001")}));
    EXPECT_EQ(FbColumns(folder.DbName(), QStringLiteral("REG0001")), (QStringList{"ID_", "DOCDATE_", "SUM_"}));
    const auto rows = FbRows(folder.DbName(), QStringLiteral("select count(*), min(PRICE_), max(PRICE_), max(DESCR_) from SPR0001"));
    EXPECT_EQ(rows[0][0].toInt(), 300);
    // The dictionary's default is the quoted text '0', and each copied row must hold the single
    // character without the quotes.
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from SPR0001 where FLAG_ = '0'"))[0][0].toInt(), 300);
    // Minimum and maximum both equal to the default mean that every non-null price is 12.5.
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 12.5);
    // The maximum is taken over text, not numbers: '99' sorts above '300' because 9 is greater
    // than 3, and above '9' because a digit sorts after the closing quote.
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("Строка '99'"));
    EXPECT_EQ(FbIndexes(folder.DbName(), QStringLiteral("SPR0001")).size(), 2);
    // TEMPBASE holds the rows while a table is replaced. A finished run must have dropped it, or
    // the next table to be rebuilt would find it occupied.
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TEMPBASE'"))[0][0].toInt(), 0);
}

// After a run that rebuilt tables holding rows, every table's identifier generator stands at its
// highest key: rows in several tables, keys not in the order of the rows, an empty table at 0.
TEST(RestructureFirebird, GeneratorsStandAtTheHighestKeyOfEveryTableAfterARun)
{
    TProgramFolder folder(false);
    CopyChartSeed(folder);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    // The book's keys come as 250 and then 3, so taking the last row's key would give the wrong
    // answer. The chart is cut down to keys up to 300, and the register's generator is pushed to
    // 900, far above its only key 7.
    FbExec(folder.DbName(), {QStringLiteral("insert into SPR0001 (ID_, CODE_) values (250, 'А')"),
                             QStringLiteral("insert into SPR0001 (ID_, CODE_) values (3, 'Б')"),
                             QStringLiteral("insert into REG0001 (ID_, SUM_) values (7, 1)"), QStringLiteral("delete from SET0002 where ID_ > 300"),
                             QStringLiteral("set generator DN_TABLEID_21 to 900")});
    folder.WriteDictionary(SmallDictionary(true));
    auto console = folder.Connect(QStringLiteral("IB"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    ASSERT_EQ(CreatedIn(folder.Path()), (QStringList{QStringLiteral("REG0001"), QStringLiteral("SPR0001")}));
    // The highest key, not the key of the row inserted last, which was 3.
    EXPECT_EQ(console->NextTableId(20, false), 250);
    EXPECT_EQ(console->NextTableId(21, false), 7);     // set down to the highest key
    EXPECT_EQ(console->NextTableId(16, false), 300);   // an unchanged table with rows
    // With no rows there is no highest key. The run after this must leave the register's generator
    // at 7, so that the numbers of deleted rows are not handed out again. Reading 7 twice also
    // shows that NextTableId with false does not advance the generator.
    FbExec(folder.DbName(), {QStringLiteral("delete from REG0001")});
    ASSERT_EQ(RestructureQuietly(*console), 1);
    EXPECT_EQ(console->NextTableId(21, false), 7);     // an empty table leaves its generator as it is
    EXPECT_EQ(console->NextTableId(20, false), 250);
}

TEST(RestructureFirebird, FullRestRebuildsEveryTable)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    FbExec(folder.DbName(), {QStringLiteral("insert into REG0001 (ID_, SUM_) values (7, 10.25)")});
    // The dictionary is the one the tables were made from, so without these arguments the run
    // would rebuild nothing. With them all three tables are recorded as created.
    auto console = folder.Connect(QStringLiteral("IB"), {QStringLiteral("RUNCURRENT"), QStringLiteral("FULLREST")});
    ASSERT_EQ(RestructureQuietly(*console), 1);
    EXPECT_EQ(CreatedIn(folder.Path()).size(), 3);
    // The rebuild goes through a full copy of the table, so the value with its decimals has to
    // survive it.
    EXPECT_DOUBLE_EQ(FbRows(folder.DbName(), QStringLiteral("select SUM_ from REG0001 where ID_ = 7"))[0][0].toDouble(), 10.25);
}

// The child of the crash tests: runs the restructuring of the folder named by the environment
// and kills itself at the named point of the named table.
TEST(RestructureChild, Run)
{
    // The parent test starts this same program with a filter for this one test and passes its
    // parameters through the environment. In an ordinary run of the suite the variable is not set
    // and the test skips itself.
    const QString dir = qEnvironmentVariable("DN_RESTRUCT_CHILD_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "run by the crash tests only";
    const QString section = qEnvironmentVariable("DN_RESTRUCT_CHILD_SECTION");
    const QString point = qEnvironmentVariable("DN_RESTRUCT_CHILD_POINT");
    const QString table = qEnvironmentVariable("DN_RESTRUCT_CHILD_TABLE");
    const int after = qEnvironmentVariableIntValue("DN_RESTRUCT_CHILD_AFTER");
    // The child opens the folder that the parent prepared, with its own configuration and
    // connection, just as a separate program would.
    auto console = std::make_unique<TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(dir, QStringList{}));
    ASSERT_TRUE(console->Config()->OpenConfiguration(section));
    ASSERT_TRUE(console->Connect());
    if (point == QLatin1String("random")) {
        // Killed the given time after the run has started, wherever it is then.
        const int delay = qEnvironmentVariableIntValue("DN_RESTRUCT_CHILD_DELAY");
        // The hook receives the engine of the run, so the delay is counted from there and not from
        // the start of the process. Connecting and loading the program do not use up any of it.
        TInitDataBaseForm::SetEngineHook([delay](TTableEngine&) {
            // The thread is detached because nothing may wait for it: it either ends the whole
            // process in the middle of the run or is ended along with it.
            std::thread([delay] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                // SIGKILL cannot be caught, so no destructor, rollback or flush of this process
                // takes place. What the next run finds is only what had already reached the disk
                // or the server.
                std::raise(SIGKILL);
            }).detach();
        });
        Restructure(*console);
        TInitDataBaseForm::SetEngineHook({});
        // A run shorter than the delay comes to this line. The child then kills itself as well, so
        // the parent sees the same kind of exit in either case.
        std::raise(SIGKILL);
    }
    // Counts how often the named point of the named table has been reached. With after = 0 the
    // first time kills, with after = 150 the 151st does, which places the kill in the middle of
    // the rows.
    int seen = 0;
    // The hook and the step handler hold references to locals of this test, which is why the hook
    // is cleared as soon as the run returns.
    TInitDataBaseForm::SetEngineHook([&](TTableEngine& engine) {
        engine.OnStep = [&](const QString& t, const QString& p) {
            if (t == table && p == point && ++seen > after)
                std::raise(SIGKILL);
        };
    });
    // Returning from here means that the point was not reached. The test then fails and the
    // process exits normally, which the parent reports along with the child's output.
    Restructure(*console);
    TInitDataBaseForm::SetEngineHook({});
    FAIL() << "the run was to be killed";
}

// Runs the child on the folder; true when it was killed.
bool RunKilledChild(TProgramFolder& folder, const QString& section, const QString& table, const QString& point, int after = 0)
{
    // The same executable is started again in a process of its own, because the kill must not take
    // the test program with it. The child inherits the whole environment and gets the
    // DN_RESTRUCT_CHILD variables on top.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_DIR"), folder.Dir.path());
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_SECTION"), section);
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_POINT"), point);
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_TABLE"), table);
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_AFTER"), QString::number(after));
    // The run opens a form, so the child needs a Qt platform that works without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Error output joins the standard output, so that the text added to a failure below holds
    // both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RestructureChild.Run")});
    child.waitForFinished(300000);
    // Qt reports a process ended by a signal as CrashExit. Any other exit means that the child did
    // not get to the kill, and its output says why.
    if (child.exitStatus() != QProcess::CrashExit)
        ADD_FAILURE() << child.readAll().toStdString();
    return child.exitStatus() == QProcess::CrashExit;
}

// Runs the child on the folder, which kills itself the delay after its run has started (or
// when the run has ended).
void RunChildKilledAfter(TProgramFolder& folder, const QString& section, int delayMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_DIR"), folder.Dir.path());
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_SECTION"), section);
    // With this value the child reads the delay and ignores table, step and count, so those
    // variables are not set here.
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_POINT"), QStringLiteral("random"));
    env.insert(QStringLiteral("DN_RESTRUCT_CHILD_DELAY"), QString::number(delayMs));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RestructureChild.Run")});
    // Assertions return from this helper alone, so the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    // The limits are 30 seconds for the start and five minutes for the run.
    ASSERT_TRUE(child.waitForStarted(30000));
    ASSERT_TRUE(child.waitForFinished(300000));
    // The child kills itself after a completed run too, so a normal exit means that it failed
    // before or while starting the run.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
}

// One kill for the parameterised tests: the step at which the child dies and the button pressed
// afterwards. IDNO continues the unfinished run and IDYES starts it again, and both have to end
// with every row in place.
struct TKillCase
{
    // Must be spelled exactly as the engine reports the step, since the child compares the two
    // texts. A name the engine does not report lets the run finish, and the child then fails.
    const char* Point;
    int Answer;   // to the question about the unfinished run
};

// Adds nothing to the base class and exists to give the cases a suite name of their own.
class RestructureFirebirdKilled : public ::testing::TestWithParam<TKillCase>
{
};

TEST_P(RestructureFirebirdKilled, TheContinuedRunEndsWithEveryRow)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    QStringList inserts;
    // The code is the same number as the key. Several hundred rows make a loss or a double copy
    // show up in the counts.
    for (int i = 1; i <= 500; ++i)
        inserts << QStringLiteral("insert into SPR0001 (ID_, CODE_) values (%1, '%1')").arg(i);
    FbExec(folder.DbName(), inserts);
    folder.WriteDictionary(SmallDictionary(true));
    ASSERT_TRUE(RunKilledChild(folder, QStringLiteral("IB"), QStringLiteral("SPR0001"), QString::fromLatin1(GetParam().Point)));
    // The progress has to be in the database already when the process dies, otherwise the next
    // start could not know that a table was left half done.
    ASSERT_GT(FbProgressRows(folder.DbName()), 0);

    auto console = folder.Connect(QStringLiteral("IB"));
    TScriptedMessageBoxes answers({GetParam().Answer});
    ASSERT_EQ(Restructure(*console), 1);
    // Exactly one question is expected, the one about the unfinished run. The answer given to it
    // comes from the case.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Выберете режим для работы"));
    // The plain count finds lost rows and, compared with the count of distinct keys, rows that
    // were copied twice by the continued run. The price shows that the rows are in the new form of
    // the table.
    const auto rows = FbRows(folder.DbName(), QStringLiteral("select count(*), count(distinct ID_), min(PRICE_) from SPR0001"));
    EXPECT_EQ(rows[0][0].toInt(), 500);
    EXPECT_EQ(rows[0][1].toInt(), 500);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 12.5);
    EXPECT_EQ(FbIndexes(folder.DbName(), QStringLiteral("SPR0001")).size(), 2);
    EXPECT_EQ(FbProgressRows(folder.DbName()), 0);
    // The killed run copied the database aside; the continued one takes no copy.
    EXPECT_EQ(QDir(folder.Path() + QStringLiteral("db")).entryList(QDir::Files).size(), 2);
}

// The steps cover both sides of the moment when the old table goes away. Starting again is tried
// at two of them: after the drop, when the rows exist only in the temporary table, and after the
// transfer.
INSTANTIATE_TEST_SUITE_P(Points, RestructureFirebirdKilled,
                         ::testing::Values(TKillCase{"copied", IDNO}, TKillCase{"dropped", IDNO}, TKillCase{"dropped", IDYES},
                                           TKillCase{"created", IDNO}, TKillCase{"transferred", IDNO},
                                           TKillCase{"transferred", IDYES}));

// A run of an earlier version, cut short, left its progress as "Restruct.ini" in the program
// folder: the start sees the unfinished run, the next run takes the progress over into the
// database's own store (the file is removed) and continues it, and every row arrives. A file
// that does not fit the database (rows said to wait in a temporary table it does not have:
// another configuration's run) is left alone and not followed.
void FillBook(TProgramFolder& folder, int n);

// The parameter is the name of the configuration section, so one test body covers a Firebird
// database and a dBASE folder.
class RestructureLegacyProgress : public ::testing::TestWithParam<const char*>
{
};

TEST_P(RestructureLegacyProgress, AnEarlierVersionsProgressIsTakenOverByTheDatabase)
{
    const QString section = QString::fromLatin1(GetParam());
    const bool dbf = section == QLatin1String("DBF");
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, section));
    // The old place is the program folder. A dBASE database now keeps its progress in its own data
    // folder, and Firebird keeps it in the table DNRESTRUCT.
    const QString legacyFile = TTableEngine::ProgressFileName(folder.Path());
    // Counts only rows that hold the new column's default, so a row counts once it has arrived in
    // the rebuilt table. The dBASE count goes through the console's data layer, the Firebird one
    // through FbRows.
    const auto bookRows = [&](auto& console) {
        if (dbf)
            return int(console->DtbsCommon->Select(QStringLiteral("SELECT * FROM SPR0001 WHERE PRICE_ = 12.5"))->RowCount());
        return FbRows(folder.DbName(), QStringLiteral("select count(*) from SPR0001 where PRICE_ = 12.5"))[0][0].toInt();
    };
    if (dbf) {
        FillBook(folder, 300);
    } else {
        QStringList inserts;
        for (int i = 1; i <= 300; ++i)
            inserts << QStringLiteral("insert into SPR0001 (ID_, CODE_) values (%1, '%1')").arg(i);
        FbExec(folder.DbName(), inserts);
    }

    // Another configuration's progress first: it does not fit this database, which has no
    // temporary table.
    {
        // The object lives in a block of its own, so it is gone before the file it wrote is read
        // back as plain bytes.
        TRestructProgress foreign(legacyFile);
        foreign.Write(QStringLiteral("SPR0001"), {{QStringLiteral("INFO"), QStringLiteral("x")}, {QStringLiteral("RESULT"), QStringLiteral("1")}});
        foreign.Write(QStringLiteral("REG0001"), {{QStringLiteral("RESULT"), QStringLiteral("4")}}, true);
    }
    QFile before(legacyFile);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The exact bytes are kept, because the file must come through the next run untouched, not
    // merely with an equivalent content.
    const QByteArray foreignText = before.readAll();
    before.close();
    {
        auto console = folder.Connect(section);
        // The file exists, but the start must not report an unfinished run. The run after that
        // asks no question and finishes as usual.
        EXPECT_EQ(TTableEngine::UnfinishedRun(*console), TTableEngine::RunNone);
        EXPECT_EQ(RestructureQuietly(*console), 1);
    }
    QFile after(legacyFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), foreignText);
    after.close();
    // Cleared before the database's own progress takes this place. QFile::rename does not replace
    // an existing file, so the move below would fail with the foreign one still there.
    QFile::remove(legacyFile);

    // This database's own run, cut short while the book's rows wait in the temporary table, its
    // progress then moved where the earlier version kept it.
    folder.WriteDictionary(SmallDictionary(true));
    // The dBASE run is killed at its 101st row, the Firebird run just after the old table was
    // dropped. Both kills leave the book unfinished with a progress to continue from.
    ASSERT_TRUE(RunKilledChild(folder, section, QStringLiteral("SPR0001"), dbf ? QStringLiteral("row") : QStringLiteral("dropped"), dbf ? 100 : 0));
    if (dbf) {
        ASSERT_TRUE(QFile::rename(TTableEngine::ProgressFileName(folder.DbfFolder()), legacyFile));
    } else {
        TRestructProgress legacy(legacyFile);
        // Each row of the store is one section, key and value, written to the file singly and
        // trimmed of padding.
        for (const auto& r : FbRows(folder.DbName(), QStringLiteral("select SECTION_, KEY_, VALUE_ from DNRESTRUCT")))
            legacy.Write(r.at(0).toString().trimmed(), {{r.at(1).toString().trimmed(), r.at(2).toString().trimmed()}});
        // Only the rows go, the table itself stays. The run is now known from the file alone, and
        // the check after it makes sure that the database no longer tells of it.
        FbExec(folder.DbName(), {QStringLiteral("delete from DNRESTRUCT")});
        ASSERT_EQ(FbProgressRows(folder.DbName()), 0);
    }
    ASSERT_FALSE(TRestructProgress(legacyFile).IsEmpty());

    auto console = folder.Connect(section);
    // Asked before the run, as the program does at its start. Unlike the foreign file above, this
    // one fits the database and counts as an interrupted run.
    EXPECT_EQ(TTableEngine::UnfinishedRun(*console), TTableEngine::RunInterrupted);
    TScriptedMessageBoxes answers({IDNO});
    ASSERT_EQ(Restructure(*console), 1);
    ASSERT_EQ(answers.Asked().size(), 1u);   // the question about the unfinished run
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Выберете режим для работы"));
    EXPECT_EQ(bookRows(console), 300);
    // The file must be gone once the database has taken the progress over, or a later start would
    // come upon it again.
    EXPECT_FALSE(QFile::exists(legacyFile));
    if (dbf) {
        EXPECT_FALSE(QFile::exists(TTableEngine::ProgressFileName(folder.DbfFolder())));
        EXPECT_FALSE(QFile::exists(folder.DbfFolder() + QStringLiteral("tempbase.DBF")));
    } else {
        EXPECT_EQ(FbProgressRows(folder.DbName()), 0);
        EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TEMPBASE'"))[0][0].toInt(), 0);
    }
    // With the run completed, neither the old file nor the database's own store may report
    // anything left to do.
    EXPECT_EQ(TTableEngine::UnfinishedRun(*console), TTableEngine::RunNone);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestructureLegacyProgress, ::testing::Values("IB", "DBF"));

// The run killed after a table's old copy was dropped (its rows wait in the temporary table) and
// started again ("Yes") over a dictionary that changes a table that comes first: that table must
// not take the temporary table, so the waiting table is finished first.
TEST(RestructureFirebird, StartingAgainFinishesTheTableWhoseRowsWaitFirst)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    QStringList inserts;
    // The two tables get different numbers of rows, 236 and 40, so the count of the temporary
    // table alone tells whose rows it holds.
    for (int i = 1; i <= 236; ++i)
        inserts << QStringLiteral("insert into SPR0001 (ID_, CODE_) values (%1, '%1')").arg(i);
    for (int i = 1; i <= 40; ++i)
        inserts << QStringLiteral("insert into REG0001 (ID_, SUM_) values (%1, %1)").arg(i);
    FbExec(folder.DbName(), inserts);
    auto changed = SmallDictionary(true);
    folder.WriteDictionary(changed);
    ASSERT_TRUE(RunKilledChild(folder, QStringLiteral("IB"), QStringLiteral("SPR0001"), QStringLiteral("dropped")));
    // The book is dropped at this moment and its rows exist only in TEMPBASE. If the next run used
    // that table for the register, they would be lost.
    ASSERT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from TEMPBASE"))[0][0].toInt(), 236);
    // The register, processed before the book, changes again.
    changed[1].Cols.push_back({"NOTE2_", "C", 10, 0, "''"});
    folder.WriteDictionary(changed);
    auto console = folder.Connect(QStringLiteral("IB"));
    // IDYES starts the run again instead of continuing it, which is the path on which the register
    // would come first.
    TScriptedMessageBoxes answers({IDYES});
    ASSERT_EQ(Restructure(*console), 1);
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*), min(PRICE_) from SPR0001"))[0][0].toInt(), 236);
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from REG0001"))[0][0].toInt(), 40);
    // Shows that the register was rebuilt to the newest dictionary in the same run, after the book
    // had been completed.
    EXPECT_EQ(FbColumns(folder.DbName(), QStringLiteral("REG0001")).last(), QStringLiteral("NOTE2_"));
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TEMPBASE'"))[0][0].toInt(), 0);
}

// Kills at random moments inside the steps of a run (seeded, the seed is reported), each followed
// by a run that continues or starts again: every row arrives, once.
TEST(RestructureFirebird, RunsKilledAtRandomMomentsLoseNoRow)
{
    // Setting DN_TEST_SEED to the number printed with a failure repeats its delays and answers.
    // The moment in the run that a delay hits still depends on the speed of the machine.
    const quint32 seed = qEnvironmentVariableIsSet("DN_TEST_SEED") ? quint32(qEnvironmentVariable("DN_TEST_SEED").toUInt())
                                                                   : quint32(QDateTime::currentMSecsSinceEpoch());
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    const int rows = 6000;
    // The loop runs inside the server, so 12000 rows in two tables take a single statement. The
    // larger number of rows makes the run last long enough for the delays to fall inside it.
    FbExec(folder.DbName(), {QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                            "insert into SPR0001 (ID_, CODE_) values (:i, :i); "
                                            "insert into REG0001 (ID_, SUM_) values (:i, :i); i = i + 1; end end")
                                 .arg(rows)});
    int interrupted = 0;
    int restored = 0;
    for (int trial = 0; trial < 3; ++trial) {
        // Trials 0 and 2 use the dictionary with the new columns, trial 1 the one without. Each
        // trial therefore adds and removes columns of both tables, and both are rebuilt every
        // time.
        auto tables = SmallDictionary(trial % 2 == 0);
        static const char* const names[] = {"X0_", "X1_", "X2_"};
        // The dictionary is built afresh in each trial, so the column of the trial before
        // disappears as its own is added. The default 7 in that column later proves that the table
        // reached this trial's form.
        tables[0].Cols.push_back({names[trial], "N", 9, 0, "7"});
        folder.WriteDictionary(tables);
        // From 0 to 400 ms, both included. The delay and the answer are drawn in every trial, even
        // when no question comes up, so the sequence of random numbers does not depend on where
        // the kill landed.
        const int delay = std::uniform_int_distribution<int>(0, 400)(random);
        SCOPED_TRACE("trial " + std::to_string(trial) + ", killed " + std::to_string(delay) + " ms into the run");
        ASSERT_NO_FATAL_FAILURE(RunChildKilledAfter(folder, QStringLiteral("IB"), delay));
        // Not an expectation: a kill before the first table was begun or after the last one was
        // finished leaves no progress, and the trial is valid all the same. The number is only
        // reported at the end.
        const bool unfinished = FbProgressRows(folder.DbName()) > 0;
        interrupted += unfinished;
        // The question of the unfinished run is answered at random; a database the engine cannot
        // continue is restored from the copy taken before the run, which then runs again.
        const int answer = std::uniform_int_distribution<int>(0, 1)(random) ? IDYES : IDNO;
        QStringList asked;
        // Replies by the content of the box: the random answer to the resume question, Yes to the
        // offer to restore from the copy, OK to everything else. The texts are collected for the
        // failure message.
        const TMessageBoxPresenter previous = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
            asked << r.Text;
            if (r.Caption == QStringLiteral("Выберете режим для работы"))
                return answer;
            return r.Text.contains(QStringLiteral("Восстановить базу данных из этой копии?")) ? int(IDYES) : int(IDOK);
        });
        int result = 0;
        {
            // The block closes this console before a restore is attempted, since the restore
            // replaces the database that the console has open.
            auto console = folder.Connect(QStringLiteral("IB"));
            result = Restructure(*console);
        }
        QString report;
        // Only a run that did not finish leads to a restore. The restored database is in its state
        // from before the run, so the restructuring has to be done once more on a new connection.
        if (result != 1 && DataBaseOperations::RestoreRequested(folder.DbName(), &report)) {
            ++restored;
            auto console = folder.Connect(QStringLiteral("IB"));
            result = Restructure(*console);
        }
        // Put back before the assertion, which may leave the test at once. The presenter refers to
        // local variables and must not outlive them.
        SetMessageBoxPresenter(previous);
        ASSERT_EQ(result, 1) << asked.join(QLatin1Char('\n')).toStdString() << report.toStdString();
        const auto book = FbRows(folder.DbName(), QStringLiteral("select count(*), count(distinct ID_) from SPR0001"));
        EXPECT_EQ(book[0][0].toInt(), rows);
        // Equal to the plain count only when no row was stored twice.
        EXPECT_EQ(book[0][1].toInt(), rows);
        EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from REG0001"))[0][0].toInt(), rows);
        // Every row must carry this trial's default, so none may be left from an earlier form of
        // the table.
        EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from SPR0001 where %1 = 7").arg(QString::fromLatin1(names[trial])))[0][0].toInt(), rows);
        EXPECT_EQ(FbProgressRows(folder.DbName()), 0);
    }
    std::cout << "runs interrupted inside a table: " << interrupted << " of 3, restored from the copy: " << restored << std::endl;
}

// A second run of the same database is refused while one holds it, on Firebird and on dBASE.
class RestructureLock : public ::testing::TestWithParam<const char*>
{
};

TEST_P(RestructureLock, ASecondRunOfTheSameDatabaseIsRefused)
{
    const QString section = QString::fromLatin1(GetParam());
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, section));
    folder.WriteDictionary(SmallDictionary(true));
    // Both consoles are connected from the start, which shows that the connection as such is not
    // refused, only the second run.
    auto first = folder.Connect(section);
    auto second = folder.Connect(section);
    {
        // Opening the engine without running it is enough to hold the database. The hold ends with
        // the block, where the engine is destroyed.
        TTableEngine running(*first, DataBaseOperations::ModeRestructure);
        ASSERT_TRUE(running.Open());
        TScriptedMessageBoxes answers({IDOK});
        // The refusal has to come before anything is changed: one message, the result 3, and no
        // question about an unfinished run.
        EXPECT_EQ(Restructure(*second), 3);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].Text.contains(QStringLiteral("уже выполняется"))) << answers.Asked()[0].Text.toStdString();
    }
    // Once the first has ended, the second runs.
    EXPECT_EQ(RestructureQuietly(*second), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestructureLock, ::testing::Values("IB", "DBF"));

TEST(RestructureFirebird, CancelAtTheResumeQuestionTouchesNothing)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(QStringLiteral("IB"));
    // A progress table written by hand stands in for an interrupted run, with no tables of the
    // dictionary created yet. One row is enough for the start to ask its question.
    FbExec(folder.DbName(), {QStringLiteral("CREATE TABLE DNRESTRUCT (SECTION_ VARCHAR(40) NOT NULL, KEY_ VARCHAR(20) NOT NULL, "
                                            "VALUE_ VARCHAR(1000), PRIMARY KEY (SECTION_, KEY_))"),
                             QStringLiteral("insert into DNRESTRUCT values ('SPR0001', 'RESULT', '4')")});
    // The first answer cancels the resume question, the second closes the error message that
    // follows it.
    TScriptedMessageBoxes answers({IDCANCEL, IDOK});
    EXPECT_EQ(Restructure(*console), 3);
    // The book does not exist, so the cancelled run did not get as far as creating tables.
    EXPECT_TRUE(FbColumns(folder.DbName(), QStringLiteral("SPR0001")).isEmpty());
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Ошибка при работе с БД!\r\n"));
    EXPECT_EQ(answers.Asked()[1].Caption, QStringLiteral("Реструктуризация базы данных"));
}

TEST(RestructureFirebird, ADatabaseWithDataIsCopiedAsideFirst)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(QStringLiteral("IB"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    // A new database holds only the users table: nothing to copy.
    EXPECT_EQ(QDir(folder.Path() + QStringLiteral("db")).entryList(QDir::Files).size(), 1);
    // The row turns the database into one with data, which is the condition for the copy that the
    // run below has to make.
    FbExec(folder.DbName(), {QStringLiteral("insert into REG0001 (ID_, SUM_) values (1, 5)")});
    ASSERT_EQ(RestructureQuietly(*console), 1);
    // The engine's own backup beside the database, which restores with the row.
    const QString copy = TDataCopy::FbCopyName(folder.DbName(), QString(), QDate::currentDate(), false);
    ASSERT_TRUE(QFile::exists(copy));
    // Restored into a file of its own, so the value read afterwards can come only from the copy
    // and not from the database in use.
    const QString restored = folder.Path() + QStringLiteral("restored.fdb");
    FbServiceRestore(console->FIBDatabase.Params(), copy, restored, 0, false);
    EXPECT_EQ(FbRows(restored, QStringLiteral("select SUM_ from REG0001"))[0][0].toInt(), 5);
}

TEST(RestructureFirebird, SessionTableIsMadeAnewEmpty)
{
    TProgramFolder folder(false);
    auto tables = SmallDictionary();
    // This table has no index, and its rows describe sessions. Unlike the other tables it is made
    // anew empty when its form changes.
    tables.push_back({60, "TECH0001", "ПОЛЬЗОВАТЕЛИ.АКТИВНЫЕ", {{"IDUSER_", "N", 9, 0, nullptr}, {"IDSESSION_", "N", 15, 0, nullptr}}, {}});
    folder.WriteDictionary(tables);
    {
        auto console = folder.Connect(QStringLiteral("IB"));
        ASSERT_EQ(RestructureQuietly(*console), 1);
    }
    // The session number 4000000000 is above 2147483647, the limit of a signed 32-bit integer, so
    // an N 15 column has to take a wider type.
    FbExec(folder.DbName(), {QStringLiteral("insert into TECH0001 values (3, 4000000000)")});
    tables.back().Cols.push_back({"COMPNAME_", "C", 50, 0, "''"});
    folder.WriteDictionary(tables);
    auto console = folder.Connect(QStringLiteral("IB"));
    int recreated = 0;
    // The engine signals the re-creation through this callback. It must come exactly once, and the
    // hook is cleared before the counter goes out of scope.
    TInitDataBaseForm::SetEngineHook([&](TTableEngine& engine) { engine.OnSessionTableRecreated = [&] { ++recreated; }; });
    ASSERT_EQ(RestructureQuietly(*console), 1);
    TInitDataBaseForm::SetEngineHook({});
    EXPECT_EQ(recreated, 1);
    EXPECT_EQ(FbColumns(folder.DbName(), QStringLiteral("TECH0001")).size(), 3);
    // Zero rows is the wanted result here, whereas any other rebuilt table has to keep its rows.
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from TECH0001"))[0][0].toInt(), 0);
}

TEST(RestructureFirebird, ReindexDropsAndCreatesTheIndexes)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(QStringLiteral("IB"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    // One index is removed by hand and the other left, so the reindex has to cope with an index
    // that is not there as well as with one that is.
    FbExec(folder.DbName(), {QStringLiteral("drop index DN_SPR0001_CODE")});
    TScriptedMessageBoxes noQuestions;
    ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeReindex), 1);
    EXPECT_EQ(FbIndexes(folder.DbName(), QStringLiteral("SPR0001")), (QStringList{"DN_SPR0001_CODE", "DN_SPR0001_OWNCODE"}));
    // The reindex leaves the same record of a finished run.
    EXPECT_TRUE(QFile::exists(TTableEngine::CompletedFileName(folder.Path())));
}

TEST(RestructureFirebird, ACopyThatFailsLeavesTheOldTableWithItsRows)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    FbExec(folder.DbName(), {QStringLiteral("insert into SPR0001 (ID_, CODE_) values (1, 'не число')")});
    auto tables = SmallDictionary();
    // The text in CODE_ cannot be converted to the new N 9 type, so the copy into the temporary
    // table fails while the old table still exists.
    tables[0].Cols[1] = {"CODE_", "N", 9, 0, "0"};   // the code becomes a number
    folder.WriteDictionary(tables);
    auto console = folder.Connect(QStringLiteral("IB"));
    TScriptedMessageBoxes answers({IDOK});
    // The run stops with an error instead of leaving the row out, and the old column still holds
    // its text afterwards.
    EXPECT_EQ(Restructure(*console), 3);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Ошибка при работе с БД!\r\n")));
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select CODE_ from SPR0001"))[0][0].toString(), QStringLiteral("не число"));
    // The progress stays behind, so the next start can recognise that this run did not end.
    EXPECT_GT(FbProgressRows(folder.DbName()), 0);
}

TEST(RestructureRunner, TheStartupRunsThroughTheInstalledRunner)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(QStringLiteral("IB"));
    // Without a runner the call reports failure instead of doing nothing silently. The runner is
    // shared by the whole process, so the test takes it out again at the end.
    DataBaseOperations::SetRunner({});
    EXPECT_EQ(DataBaseOperations::Run(*console, DataBaseOperations::ModeRestructure), DataBaseOperations::ResultFailed);
    InstallDataBaseOperations();
    // The window shows the table in work and the gauge counts the tables.
    QStringList seen;
    TInitDataBaseForm::SetEngineHook([&](TTableEngine& engine) {
        engine.OnStep = [&](const QString&, const QString& point) {
            // The step is reported once for each of the three tables, so filtering on it gives one
            // entry per table.
            if (point != QLatin1String("created"))
                return;
            auto* form = qobject_cast<TInitDataBaseForm*>(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : nullptr);
            // A visible top-level window with the form's object name takes precedence over the
            // active modal widget, which need not be the form when no window manager gives it the
            // focus.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("InitDataBaseForm") && w->isVisible())
                    form = qobject_cast<TInitDataBaseForm*>(w);
            if (form)
                seen << QStringLiteral("%1 %2/%3").arg(form->ctStaticTextTableName->text()).arg(form->ctGauge->value()).arg(form->ctGauge->maximum());
        };
    });
    TScriptedMessageBoxes noQuestions;
    EXPECT_EQ(DataBaseOperations::Run(*console, DataBaseOperations::ModeRestructure), DataBaseOperations::ResultDone);
    TInitDataBaseForm::SetEngineHook({});
    DataBaseOperations::SetRunner({});
    ASSERT_EQ(seen.size(), 3) << seen.join(QLatin1Char('|')).toStdString();
    // The gauge shows the tables finished so far: 0 of 3 while the first is made and 2 of 3 at the
    // last. The register comes first and the book last, although the dictionary lists the book
    // first.
    EXPECT_EQ(seen[0], QStringLiteral("REG0001 [Таблица REG0001] 0/3"));
    EXPECT_EQ(seen[2], QStringLiteral("SPR0001 [Таблица SPR0001] 2/3"));
}

// A change of the column order alone: dBASE tables are rebuilt, database tables are not.
class RestructureColumnOrder : public ::testing::TestWithParam<const char*>
{
};

TEST_P(RestructureColumnOrder, RebuildsOnlyDbfTables)
{
    const QString section = QString::fromLatin1(GetParam());
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, section));
    auto tables = SmallDictionary();
    // Exchanges SUM_ and NOTE_ in the register and changes neither type nor default, so the order
    // is the only difference.
    std::swap(tables[1].Cols[2], tables[1].Cols[3]);
    folder.WriteDictionary(tables);
    auto console = folder.Connect(section);
    ASSERT_EQ(RestructureQuietly(*console), 1);
    EXPECT_EQ(CreatedIn(folder.Path()), section == QLatin1String("DBF") ? QStringList{QStringLiteral("REG0001")} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestructureColumnOrder, ::testing::Values("IB", "DBF"));

TEST(RestructureDbf, ARowWhoseValueDoesNotFitIsLeftOutWithAMessage)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("DBF")));
    {
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REG0001.DBF"));
        t.Open({true, true});
        dbase::TDbfTransaction tr(t);
        // The pairs are field position and value: 0 is ID_ and 2 is SUM_. Row 1 fits the narrowed
        // column and row 2 does not.
        tr.Append({{0, 1}, {2, 5.0}});
        tr.Append({{0, 2}, {2, 123456.0}});
        tr.Commit();
    }
    auto tables = SmallDictionary();
    // The width counts the decimal point: 5.00 takes four characters and fits, 123456.00 would
    // need nine.
    tables[1].Cols[2] = {"SUM_", "N", 5, 2, "0"};   // at most 99.99
    folder.WriteDictionary(tables);
    auto console = folder.Connect(QStringLiteral("DBF"));
    TScriptedMessageBoxes answers({IDOK});
    // Here the run goes on and ends with 1, losing only the row named in the message. This differs
    // from Firebird, where a value that cannot be converted stops the run.
    ASSERT_EQ(Restructure(*console), 1);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Ошибка при переносе данных в поле SUM_\r\nУникальный идентификатор строки: 2"));
    EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Контроль"));
    auto q = console->DtbsCommon->Select(QStringLiteral("SELECT * FROM REG0001"));
    EXPECT_EQ(q->RowCount(), 1);
}

// ---- dBASE ------------------------------------------------------------------------------

// The field names of the dBASE tables as python3-dbfread reads them, one table a line.
QString DbfReadFields(const QString& folder, const QStringList& tables)
{
    // A reader independent of this program checks the files. It prints table name, field names and
    // number of records, as in "REG0001 ID_,DOCDATE_,SUM_,NOTE_ 0". The folder is joined to the
    // name without a separator, so it must end with one.
    QProcess py;
    QString script = QStringLiteral("import dbfread,sys\nfor t in sys.argv[2:]:\n"
                                    "    d = dbfread.DBF(sys.argv[1] + t + '.DBF', encoding='cp866', load=True)\n"
                                    "    print(t, ','.join(d.field_names), len(d.records))\n");
    // The system's interpreter, where the package is installed.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
    py.start(python, QStringList{QStringLiteral("-c"), script, folder} + tables);
    py.waitForFinished(60000);
    // The error output is appended, so a missing package or an unreadable file shows up in the
    // message of the failed expectation.
    return QString::fromUtf8(py.readAllStandardOutput()) + QString::fromUtf8(py.readAllStandardError());
}

// Rows 1..n of the book, written into its dBASE table directly.
void FillBook(TProgramFolder& folder, int n)
{
    // The table must exist already. Values go in by field position, 0 for ID_, 1 for CODE_ and 2
    // for DESCR_, and the file is closed on return so that the run can open it.
    dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("SPR0001.DBF"));
    t.Open({true, true});
    dbase::TDbfTransaction tr(t);
    for (int i = 1; i <= n; ++i)
        tr.Append({{0, i}, {1, QString::number(i)}, {2, QStringLiteral("Строка")}});
    tr.Commit();
}

TEST(RestructureDbf, CreatesTheTablesThatDbfreadReadsInDictionaryOrder)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    CopyChartSeed(folder);
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    const QString read = DbfReadFields(folder.DbfFolder(), {QStringLiteral("SPR0001"), QStringLiteral("REG0001"), QStringLiteral("SET0002")});
    // The final 0 is the number of records. CALC_SUM is left out here just as on Firebird.
    EXPECT_TRUE(read.contains(QStringLiteral("SPR0001 ID_,CODE_,DESCR_,OWNER_,ELEMENT_ 0"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("REG0001 ID_,DOCDATE_,SUM_,NOTE_ 0"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("SET0002 ID_,PARENT_,CODE_,DESCR_,ELEMENT_,IDSC1_ 308"))) << read.toStdString();
    EXPECT_TRUE(QFile::exists(folder.DbfFolder() + QStringLiteral("SPR0001.MDX")));
    // New rows of the chart are numbered above its seed rows.
    EXPECT_EQ(console->NextTableId(16, false), 308);

    ASSERT_EQ(RestructureQuietly(*console), 1);
    EXPECT_TRUE(CreatedIn(folder.Path()).isEmpty());
}

TEST(RestructureDbf, ANewColumnKeepsEveryRowAndTakesItsDefault)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("DBF")));
    FillBook(folder, 200);
    folder.WriteDictionary(SmallDictionary(true));
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    const QString read = DbfReadFields(folder.DbfFolder(), {QStringLiteral("SPR0001")});
    EXPECT_TRUE(read.contains(QStringLiteral("SPR0001 ID_,CODE_,DESCR_,OWNER_,ELEMENT_,PRICE_,FLAG_ 200"))) << read.toStdString();
    // Both defaults are checked in one condition through the program's own data layer, so 200
    // matches mean that each copied row has both.
    auto q = console->DtbsCommon->Select(QStringLiteral("SELECT * FROM SPR0001 WHERE PRICE_ = 12.5 AND FLAG_ = '0'"));
    EXPECT_EQ(q->RowCount(), 200);
    // The temporary table of a dBASE folder is a file, which a finished run has to delete.
    EXPECT_FALSE(QFile::exists(folder.DbfFolder() + QStringLiteral("tempbase.DBF")));
}

class RestructureDbfKilled : public ::testing::TestWithParam<TKillCase>
{
};

TEST_P(RestructureDbfKilled, TheContinuedRunEndsWithEveryRow)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("DBF")));
    FillBook(folder, 400);
    folder.WriteDictionary(SmallDictionary(true));
    // At the "row" step the child dies on the 151st of 400 rows, so the table is partly copied.
    // The other steps are reached once and kill at the first time.
    ASSERT_TRUE(RunKilledChild(folder, QStringLiteral("DBF"), QStringLiteral("SPR0001"), QString::fromLatin1(GetParam().Point),
                               QByteArray(GetParam().Point) == "row" ? 150 : 0));
    auto console = folder.Connect(QStringLiteral("DBF"));
    TScriptedMessageBoxes answers({GetParam().Answer});
    ASSERT_EQ(Restructure(*console), 1);
    auto q = console->DtbsCommon->Select(QStringLiteral("SELECT * FROM SPR0001 WHERE PRICE_ = 12.5"));
    EXPECT_EQ(q->RowCount(), 400);
    // The independent reader has to find 400 records too, so rows copied before the kill must not
    // be in the file twice.
    const QString read = DbfReadFields(folder.DbfFolder(), {QStringLiteral("SPR0001")});
    EXPECT_TRUE(read.contains(QStringLiteral("SPR0001 ID_,CODE_,DESCR_,OWNER_,ELEMENT_,PRICE_,FLAG_ 400"))) << read.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Points, RestructureDbfKilled,
                         ::testing::Values(TKillCase{"row", IDNO}, TKillCase{"row", IDYES}, TKillCase{"created", IDNO},
                                           TKillCase{"transferred", IDNO}));

TEST(RestructureDbf, StartupReindexBuildsTheMissingIndexFiles)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    FillBook(folder, 30);
    // The table keeps its 30 rows and loses its index file, which is the state that the startup
    // reindex has to repair.
    ASSERT_TRUE(QFile::remove(folder.DbfFolder() + QStringLiteral("SPR0001.MDX")));
    TScriptedMessageBoxes noQuestions;
    ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeStartupReindex), 1);
    ASSERT_TRUE(QFile::exists(folder.DbfFolder() + QStringLiteral("SPR0001.MDX")));
    dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("SPR0001.DBF"));
    t.Open();
    ASSERT_NE(t.Indexes(), nullptr);
    // All three indexes of the dictionary are tags in the one file, including ID, which has no DN
    // index on Firebird.
    EXPECT_EQ(t.Indexes()->Tags().size(), 3u);
    EXPECT_GE(t.Indexes()->FindTag(QStringLiteral("OWNCODE")), 0);
    EXPECT_EQ(t.LanguageDriver(), dbase::TDbfTable::CodePage866);
}

TEST(RestructureDbf, PackRemovesDeletedRecords)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    FillBook(folder, 10);
    // In dBASE a deletion only marks the record, so the file still holds ten. Packing is what
    // takes the four marked ones out.
    console->DtbsCommon->ExecSQL(QStringLiteral("DELETE FROM SPR0001 WHERE ID_ > 6"));
    PackDBFTable(*console->DtbsCommon, QStringLiteral("SPR0001"));
    // The data layer has to let go of its files before the table is opened a second time directly.
    console->DtbsCommon->CloseTables();
    dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("SPR0001.DBF"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 6u);
}

TEST(RestructureDbf, OptimisationPacksAndReindexesTheTables)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("DBF")));
    auto console = folder.Connect(QStringLiteral("DBF"));
    FillBook(folder, 12);
    // Keys 1 to 4 are marked as deleted, so packing leaves 8 of the 12 records.
    console->DtbsCommon->ExecSQL(QStringLiteral("DELETE FROM SPR0001 WHERE ID_ <= 4"));
    console->DtbsCommon->CloseTables();
    QProgressBar gauge;
    QLabel label;
    TScriptedMessageBoxes noQuestions;
    // The gauge and the label are handed in here, so the operation reports its progress to them,
    // and the gauge must stand at its maximum when it ends.
    ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeOptimize, &gauge, &label), 1);
    EXPECT_EQ(gauge.value(), gauge.maximum());
    dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("SPR0001.DBF"));
    t.Open();
    EXPECT_EQ(t.RecordCount(), 8u);
    ASSERT_NE(t.Indexes(), nullptr);
    EXPECT_EQ(t.Indexes()->Tags().size(), 3u);
}

TEST(RestructureDbf, AFolderWithTablesIsCopiedAsideFirst)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(SmallDictionary());
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    // Rows are added between the two runs, so that the second finds tables with data and has
    // something to copy aside.
    FillBook(folder, 5);
    ASSERT_EQ(RestructureQuietly(*console), 1);
    const QString copy = TDataCopy::DbfCopyName(folder.DbfFolder(), QDate::currentDate());
    const QStringList entries = DbfArchive::Entries(copy);
    EXPECT_TRUE(entries.contains(QStringLiteral("SPR0001.DBF"))) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("SPR0001.MDX")));
    // Verify returns a text, and an empty one means that it found nothing wrong with the archive.
    EXPECT_TRUE(DbfArchive::Verify(copy).isEmpty());
}

// ---- the shipped dictionary -------------------------------------------------------------

void ExpectSeedRowsOpen(TAppConsoleCustom& console)
{
    // The data sets find their tables through this context, which is shared by the process. It is
    // set before the first of them is made and taken back after the last has been released.
    SetDnDataContext(&console);
    std::unique_ptr<TDnDataSet> chart(TDnDataSet::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ")));
    ASSERT_TRUE(chart->IsReady);
    ASSERT_TRUE(chart->Open());
    EXPECT_EQ(chart->RecordCount(), 308);
    // The leading space belongs to the stored code, and a search without it would look for a
    // different value.
    ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral(" 19.01"))));
    EXPECT_EQ(chart->GetFieldValue(QStringLiteral("_DESCR_")).toString(), QStringLiteral("НДС при приобретении основных средств"));
    std::unique_ptr<TDnDataSet> books(TDnDataSet::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")));
    ASSERT_TRUE(books->Open());
    EXPECT_TRUE(books->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"))));
    EXPECT_TRUE(books->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"))));
    std::unique_ptr<TDnDataSet> options(TDnDataSet::CreateForTable(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ")));
    ASSERT_TRUE(options->Open());
    EXPECT_EQ(options->RecordCount(), 1);
    EXPECT_EQ(options->GetFieldValue(QStringLiteral("_IDCUR_")).toInt(), 643);
    // The data sets are released explicitly, because they would otherwise live until the end of
    // the function, past the point where their context is taken away.
    chart.reset();
    books.reset();
    options.reset();
    SetDnDataContext(nullptr);
}

TEST(RestructureWholeDictionary, FirebirdDatabaseIsCreatedWithItsSeedRows)
{
    TProgramFolder folder(true);
    auto console = folder.Connect(QStringLiteral("IB"));
    // The console has read the users table, as the log-in does, and keeps its read transaction.
    {
        auto provider = console->Storage()->CreateProvider(QStringLiteral("SET0003"));
        provider->OpenStatement(QStringLiteral("select * from SET0003"));
        struct TSink : cds::RowSink
        {
            // The rows are thrown away. What matters is that the statement has run on this
            // connection before the restructuring changes the database.
            void AddRow(std::span<const cds::Value>) override {}
        } sink;
        provider->Fetch(-1, sink);
        provider->CloseStatement();
    }
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(RestructureQuietly(*console), 1);
    std::cout << "whole dictionary on Firebird: " << timer.elapsed() << " ms" << std::endl;
    EXPECT_TRUE(FbColumns(folder.DbName(), QStringLiteral("TECH0001")).size() > 0);
    // A system flag of 0 selects what was created by users, so Firebird's own tables do not help
    // to reach the number.
    EXPECT_GT(FbRows(folder.DbName(), QStringLiteral("select count(*) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0"))[0][0].toInt(), 500);
    ExpectSeedRowsOpen(*console);
    timer.restart();
    ASSERT_EQ(RestructureQuietly(*console), 1);
    std::cout << "second run: " << timer.elapsed() << " ms" << std::endl;
    EXPECT_TRUE(CreatedIn(folder.Path()).isEmpty());
}

TEST(RestructureWholeDictionary, DbfFolderIsCreatedWithItsSeedRows)
{
    TProgramFolder folder(true);
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    ExpectSeedRowsOpen(*console);
}

// ---- a number column widened to more decimals (the totals' amounts, 15.2 to 15.4) ---------

std::vector<TTab> WidenedDictionary()
{
    // Starts from the small dictionary and changes nothing but the decimals of SUM_, from 2 to 4
    // at the same length of 15.
    auto tables = SmallDictionary();
    for (TTab& t : tables)
        if (QString::fromLatin1(t.Code) == QLatin1String("REG0001"))
            for (TCol& c : t.Cols)
                if (QString::fromLatin1(c.Name) == QLatin1String("SUM_"))
                    c.Dec = 4;
    return tables;
}

TEST(RestructureFirebird, AWidenedNumberColumnKeepsEveryStoredValue)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("IB")));
    QStringList inserts;
    // For i = 7 the amount is 7000.07 and for i = 50 it is 50000.50, so both the whole part and
    // the decimals differ from row to row.
    for (int i = 1; i <= 50; ++i)
        inserts << QStringLiteral("insert into REG0001 (ID_, SUM_) values (%1, %2.%3)").arg(i).arg(i * 1000).arg(i % 100, 2, 10, QLatin1Char('0'));
    FbExec(folder.DbName(), inserts);
    folder.WriteDictionary(WidenedDictionary());
    auto console = folder.Connect(QStringLiteral("IB"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    const auto dom = FbRows(folder.DbName(), QStringLiteral("select trim(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS "
                                                            "where RDB$RELATION_NAME = 'REG0001' and RDB$FIELD_NAME = 'SUM_'"));
    ASSERT_EQ(dom.size(), 1u);
    EXPECT_EQ(dom[0][0].toString(), QStringLiteral("DN_FLOAT_15_4"));
    const auto rows = FbRows(folder.DbName(), QStringLiteral("select ID_, SUM_ from REG0001 order by ID_"));
    ASSERT_EQ(rows.size(), 50u);
    // Compared as whole ten-thousandths, so that binary rounding plays no part. For key 7 the
    // stored 7000.07 becomes 70000700, which is 7 * 10000000 + 7 * 100.
    for (const auto& r : rows)
        EXPECT_EQ(qRound64(r[1].toDouble() * 10000), qint64(r[0].toInt()) * 10000000 + (r[0].toInt() % 100) * 100);
    // The new domain must also be of use: with two decimals this value would have been stored as
    // 1.23.
    FbExec(folder.DbName(), {QStringLiteral("update REG0001 set SUM_ = 1.2345 where ID_ = 1")});
    EXPECT_EQ(qRound64(FbRows(folder.DbName(), QStringLiteral("select SUM_ from REG0001 where ID_ = 1"))[0][0].toDouble() * 10000), 12345);
}

TEST(RestructureDbf, AWidenedNumberColumnKeepsEveryStoredValue)
{
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("DBF")));
    {
        auto console = folder.Connect(QStringLiteral("DBF"));
        dbase::TDbfTable& table = console->DtbsCommon->Table(QStringLiteral("REG0001"));
        int id = -1, sum = -1;
        // Records are appended by field position, so the positions are looked up by name, without
        // regard to case.
        for (int i = 0; i < int(table.Fields().size()); ++i) {
            if (table.Fields()[i].Name.compare(QLatin1String("ID_"), Qt::CaseInsensitive) == 0)
                id = i;
            if (table.Fields()[i].Name.compare(QLatin1String("SUM_"), Qt::CaseInsensitive) == 0)
                sum = i;
        }
        ASSERT_TRUE(id >= 0 && sum >= 0);
        dbase::TDbfTransaction tr(table);
        // The same amounts as in the Firebird test, computed as numbers: i = 7 gives 7000 + 7 /
        // 100.0.
        for (int i = 1; i <= 50; ++i)
            tr.Append({{id, QVariant(i)}, {sum, QVariant(i * 1000 + (i % 100) / 100.0)}});
        tr.Commit();
        // Closes the data layer's files before the restructuring opens the folder through another
        // console.
        console->DtbsCommon->CloseTables();
    }
    folder.WriteDictionary(WidenedDictionary());
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    auto q = console->DtbsCommon->Select(QStringLiteral("SELECT ID_, SUM_ FROM REG0001"));
    ASSERT_EQ(q->RowCount(), 50);
    int seen = 0;
    q->Fetch(-1, [&seen](std::vector<cds::Value>& r) {
        const int i = int(r[0].toInt());
        EXPECT_EQ(qRound64(r[1].toDouble() * 10000), qint64(i) * 10000000 + (i % 100) * 100) << i;
        ++seen;
    });
    // The expectations on the values sit inside the callback and would pass unnoticed if it were
    // not called, so the rows are counted.
    EXPECT_EQ(seen, 50);
    dbase::TDbfTable& table = console->DtbsCommon->Table(QStringLiteral("REG0001"));
    for (const auto& f : table.Fields())
        if (f.Name.compare(QLatin1String("SUM_"), Qt::CaseInsensitive) == 0)
            EXPECT_EQ(f.Decimals, 4);
}

// ---- a column name longer than a level-4 field name -------------------------------------

std::vector<TTab> LongNameDictionary()
{
    auto tables = SmallDictionary();
    // CODERAZDEL_ has eleven characters, one more than a level-4 field name can hold. It also
    // carries an index, so the index file has to cope with the long name too.
    tables.push_back({22, "REP0001", "ОТЧ.ТАБЛИЦА.ТЕСТ",
                      {{"ID_", "N", 9, 0, nullptr}, {"CODERAZDEL_", "C", 20, 0, "''"}, {"SUM_", "N", 15, 2, "0"}},
                      {{"ID", "ID_"}, {"RAZDEL", "CODERAZDEL_"}}});
    return tables;
}

// Gives the position of a field, or -1 when the table has no field of that name, which the check
// for the shortened name uses.
int FieldOf(const dbase::TDbfTable& t, const char* name)
{
    return t.FieldIndex(QString::fromLatin1(name));
}

TEST(RestructureDbf, ALongColumnNameIsKeptWholeAtLevel7)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(LongNameDictionary());
    CopyChartSeed(folder);
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    {
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REP0001.DBF"));
        t.Open({true, true});
        // The long name alone raises this table to level 7. The name must then be found whole, and
        // its first ten characters must not exist as a field.
        EXPECT_EQ(t.Level(), dbase::TDbfLevel::dBase7);
        ASSERT_EQ(FieldOf(t, "CODERAZDEL_"), 1);
        EXPECT_EQ(FieldOf(t, "CODERAZDEL"), -1);
        dbase::TDbfTransaction tr(t);
        // The remainder of i by 3 spreads the 30 rows evenly over three texts. "Раздел 1" belongs
        // to i = 1, 4, 7 and so on to 28, which makes the 10 rows selected below.
        for (int i = 1; i <= 30; ++i)
            tr.Append({{0, i}, {1, QStringLiteral("Раздел %1").arg(i % 3)}, {2, i * 10}});
        tr.Commit();
    }
    // The tables without long names stay at the level the restructuring makes.
    {
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("SPR0001.DBF"));
        t.Open({false, true});
        EXPECT_EQ(t.Level(), dbase::TDbfLevel::dBase4);
    }
    // The data layer reads and selects by the whole name, through its index too.
    auto q = console->DtbsCommon->Select(QStringLiteral("SELECT ID_ FROM REP0001 WHERE CODERAZDEL_ = 'Раздел 1' ORDER BY CODERAZDEL_"));
    EXPECT_EQ(q->RowCount(), 10);
    dbase::TDbfTable& t = console->DtbsCommon->Table(QStringLiteral("REP0001"));
    ASSERT_NE(t.Indexes(), nullptr);
    EXPECT_GE(t.Indexes()->TagOfField(QStringLiteral("CODERAZDEL_")), 0);
    console->DtbsCommon->CloseTables();
    // A second run finds the table as the dictionary describes it.
    ASSERT_EQ(RestructureQuietly(*console), 1);
    // If the long name were compared in a shortened form, the table would look changed at every
    // start and be rebuilt each time.
    EXPECT_TRUE(CreatedIn(folder.Path()).isEmpty());
    EXPECT_EQ(console->DtbsCommon->Select(QStringLiteral("SELECT * FROM REP0001"))->RowCount(), 30);
}

TEST(RestructureDbf, AFolderWithTheShortenedNameKeepsItsValues)
{
    // A folder restructured before long names were kept: the level-4 table holds the first ten
    // characters of the name. The next run makes the table anew and carries the values over.
    TProgramFolder folder(false);
    ASSERT_NO_FATAL_FAILURE(CreateSmall(folder, QStringLiteral("DBF")));
    const QString path = folder.DbfFolder() + QStringLiteral("REP0001.DBF");
    // The table is made by hand under the ten-character name. It is not in the small dictionary,
    // so the first run has not created it.
    dbase::TDbfTable::Create(path,
                             {dbase::TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0), dbase::TDbfFieldDef::Char(QStringLiteral("CODERAZDEL"), 20),
                              dbase::TDbfFieldDef::Numeric(QStringLiteral("SUM_"), 15, 2)},
                             dbase::TDbfLevel::dBase4);
    {
        dbase::TDbfTable t(path);
        t.Open({true, true});
        dbase::TDbfTransaction tr(t);
        for (int i = 1; i <= 20; ++i)
            tr.Append({{0, i}, {1, QStringLiteral("Р%1").arg(i)}, {2, i}});
        tr.Commit();
    }
    // The dictionary now asks for CODERAZDEL_ while the file has CODERAZDEL. The run has to match
    // the two, or the column would arrive filled with its empty default.
    folder.WriteDictionary(LongNameDictionary());
    auto console = folder.Connect(QStringLiteral("DBF"));
    ASSERT_EQ(RestructureQuietly(*console), 1);
    dbase::TDbfTable& t = console->DtbsCommon->Table(QStringLiteral("REP0001"));
    EXPECT_EQ(t.Level(), dbase::TDbfLevel::dBase7);
    auto q = console->DtbsCommon->Select(QStringLiteral("SELECT ID_, CODERAZDEL_ FROM REP0001"));
    ASSERT_EQ(q->RowCount(), 20);
    int seen = 0;
    q->Fetch(-1, [&seen](std::vector<cds::Value>& r) {
        // Each value is checked against its own key, so rows that arrive with exchanged or empty
        // texts are found. Trimming takes off the padding of a fixed-width text field.
        EXPECT_EQ(r[1].toString().trimmed(), QStringLiteral("Р%1").arg(r[0].toInt()));
        ++seen;
    });
    EXPECT_EQ(seen, 20);
}

}  // namespace tst_restructure
