// The copy of the data from the service menu, on an embedded Firebird database and on a dBASE
// folder: written, checked by independent tools (gbak and isql-fb, unzip and dbfread), restored
// into a new database that takes the old one's place at the next start, refused when the file
// is not a copy, and left whole when the program is killed in the middle.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "service/maintenance/uDataCopy.h"
#include "service/maintenance/uDbfArchive.h"
#include "service/maintenance/uFbBackup.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace tst_datacopy {

using namespace tRestructFixture;

// A book, a register with a memo column and the users table.
std::vector<TTab> Dictionary()
{
    // Column positions count here: FillDbf appends by index (0 is ID_, 1 CODE_, 2 DESCR_, 3
    // PRICE_), so a column moved or inserted shifts the dBASE test data, while FillFirebird goes
    // by name.
    TTab book{20, "SPR0001", "СПРАВОЧНИК.ТЕСТ",
              {{"ID_", "N", 9, 0, nullptr}, {"CODE_", "C", 10, 0, "''"}, {"DESCR_", "C", 60, 0, "''"}, {"PRICE_", "N", 15, 2, nullptr}},
              {{"ID", "ID_"}, {"CODE", "CODE_"}}};
    // NOTE_ is the only memo column of the three tables. On dBASE it brings the separate
    // REG0001.DBT file, which has to travel in the archive together with the DBF.
    TTab reg{21, "REG0001", "РЕГИСТР.ТЕСТ",
             {{"ID_", "N", 9, 0, nullptr}, {"DOCDATE_", "D", 8, 0, nullptr}, {"SUM_", "N", 15, 2, "0"}, {"NOTE_", "M", 10, 0, nullptr}},
             {{"ID", "ID_"}}};
    // FillFirebird puts one row here and FillDbf puts none. The "escaping" case also borrows this
    // table's DBF file as the content of its archive.
    TTab users{3, "SET0003", "СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ",
               {{"ID_", "N", 9, 0, nullptr}, {"CODE_", "C", 20, 0, "''"}, {"DESCR_", "C", 60, 0, "''"}}, {{"ID", "ID_"}}};
    return {book, reg, users};
}

// What an outside tool left behind: Code stays -1 when the tool crashed, so a check against 0
// fails for it, and Out holds standard output and errors together.
struct TRun
{
    int Code = -1;
    QString Out;
};

// Runs a tool to its end, with input, if given, fed to its standard input. The Firebird tools log
// in through the two environment variables, so no caller has to put them on the command line.
TRun RunTool(const QString& program, const QStringList& args, const QString& input = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    p.setProcessEnvironment(env);
    // Errors are merged into the output so that a failed expectation, which prints Out, shows the
    // tool's own reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input.toUtf8());
    // The end of input is what makes isql-fb finish after the last statement of its script; with
    // the channel left open it would go on waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Every table of the database, dumped by isql-fb in the order of ID_.
QString IsqlDump(const QString& db)
{
    // The rows are ordered by ID_ because a restored database may keep them in another physical
    // order; two dumps can then be compared as plain text.
    QString script;
    for (const char* t : {"SPR0001", "REG0001", "SET0003"})
        script += QStringLiteral("select * from %1 order by ID_;\n").arg(QString::fromLatin1(t));
    // The connection character set is UTF8 to match RunTool, which sends the script and decodes
    // the output as UTF-8; the Cyrillic texts would not survive the comparison otherwise.
    const TRun r = RunTool(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), db}, script);
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    return r.Out;
}

// Every table of the folder, read by dbfread: name, record count and the records.
QString DbfreadDump(const QString& folder)
{
    // The output is made independent of directory and column order: files are sorted, names put in
    // upper case, fields sorted by name. Each table starts with a line such as "SPR0001.DBF 310",
    // which the crash test searches for to check the record count.
    const QString script = QStringLiteral(
        "import dbfread, glob, os, sys\n"
        "for f in sorted(glob.glob(os.path.join(sys.argv[1], '*.[dD][bB][fF]'))):\n"
        "    t = dbfread.DBF(f, encoding='cp866', load=True, char_decode_errors='replace')\n"
        "    print(os.path.basename(f).upper(), len(t.records))\n"
        "    for r in t.records: print(sorted(r.items()))\n");
    // With -c the script sees the folder as sys.argv[1].
    const TRun r = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, folder});
    EXPECT_EQ(r.Code, 0) << r.Out.toStdString();
    return r.Out;
}

// Fills both tables with IDs 1 to rows. The loop runs inside the engine as one statement, so 300
// rows cost one call; row 300 gets the price 450 and the note "Примечание 300", the text by which
// the tests recognise a complete dump.
void FillFirebird(TProgramFolder& folder, int rows)
{
    FbExec(folder.DbName(), {QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                            "insert into SPR0001 (ID_, CODE_, DESCR_, PRICE_) values (:i, :i, 'Строка ' || :i, :i * 1.5); "
                                            "insert into REG0001 (ID_, DOCDATE_, SUM_, NOTE_) values (:i, '2026-01-01', :i, 'Примечание ' || :i); "
                                            "i = i + 1; end end")
                                 .arg(rows),
                             QStringLiteral("insert into SET0003 (ID_, CODE_) values (1, 'Админ')")});
}

// Appends rows to both tables with IDs from first to first + rows - 1: FillDbf(folder, 5, 1000)
// adds 1000 to 1004. A test that changes the folder after a copy passes a high first so that the
// new IDs do not repeat those Prepare has written.
void FillDbf(TProgramFolder& folder, int rows, int first = 1)
{
    {
        // The block ends the work on SPR0001, closing its transaction and table objects, before
        // REG0001 is opened.
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("SPR0001.DBF"));
        t.Open({true, true});
        dbase::TDbfTransaction tr(t);
        for (int i = first; i < first + rows; ++i)
            tr.Append({{0, i}, {1, QString::number(i)}, {2, QStringLiteral("Строка %1").arg(i)}, {3, i * 1.5}});
        tr.Commit();
    }
    dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REG0001.DBF"));
    t.Open({true, true});
    dbase::TDbfTransaction tr(t);
    for (int i = first; i < first + rows; ++i)
        tr.Append({{0, i}, {1, QDate(2026, 1, 1)}, {2, i}, {3, QStringLiteral("Примечание %1").arg(i)}});
    tr.Commit();
}

// A folder with the dictionary's tables made and filled.
std::unique_ptr<TTestConsole> Prepare(TProgramFolder& folder, bool dbf, int rows)
{
    // The order is fixed: the dictionary must be on disk before the console connects, the
    // restructuring makes the tables from it, and only then is there something to fill.
    folder.WriteDictionary(Dictionary());
    auto console = folder.Connect(dbf ? QStringLiteral("DBF") : QStringLiteral("IB"));
    {
        // No answers are scripted, because making the tables in an empty database is expected to
        // ask nothing.
        TScriptedMessageBoxes quiet;
        EXPECT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    if (dbf)
        FillDbf(folder, rows);
    else
        FillFirebird(folder, rows);
    // The console is returned connected. A test has to reset it before another process opens the
    // Firebird database or before the databases are swapped.
    return console;
}

// The copy from the service menu; the messages shown are collected.
int Copy(TAppConsoleCustom& console, QStringList* asked = nullptr)
{
    // Each message is answered with OK and kept. A caller that passes asked judges the messages
    // itself; without it a single message fails the test, so a plain Copy call also checks that
    // the copy runs silently.
    QStringList shown;
    const TMessageBoxPresenter previous = SetMessageBoxPresenter([&](const TMessageBoxRequest& r) {
        shown << r.Text;
        return int(IDOK);
    });
    const int result = RunDataBaseOperation(console, DataBaseOperations::ModeBackup);
    // The presenter refers to the local list, so the previous one has to be back before this
    // function returns.
    SetMessageBoxPresenter(previous);
    if (asked)
        *asked = shown;
    else
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    return result;
}

// The name is derived from the current date, as is the one in DbfCopy. A second copy on the same
// day therefore goes to the same file, which the tests of replacement rely on.
QString FbCopy(TProgramFolder& folder)
{
    return TDataCopy::FbCopyName(folder.DbName(), QString(), QDate::currentDate(), false);
}

QString DbfCopy(TProgramFolder& folder)
{
    return TDataCopy::DbfCopyName(folder.DbfFolder(), QDate::currentDate());
}

// Lists work files and work folders alike, since a trial or unfinished restore can be either. A
// folder that does not exist gives an empty list, so callers may ask about places that one of the
// two configurations lacks.
QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.part*"), QStringLiteral("*.verify")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// ---- Firebird ---------------------------------------------------------------------------

TEST(DataCopyFirebird, TheCopyRestoredByGbakHoldsEveryRowOfTheDatabase)
{
    TProgramFolder folder(false);
    auto console = Prepare(folder, false, 300);
    // The result 1 means done; the tests of a failed copy expect 3.
    ASSERT_EQ(Copy(*console), 1);
    const QString copy = FbCopy(folder);
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(Leftovers(folder.Path() + QStringLiteral("db")).isEmpty()) << Leftovers(folder.Path() + QStringLiteral("db")).join(' ').toStdString();
    // The connection of this process is dropped first, because gbak and isql-fb work on the files
    // from processes of their own.
    console.reset();
    QTemporaryDir fresh;
    const QString restored = fresh.path() + QStringLiteral("/restored.fdb");
    const TRun gbak = RunTool(QStringLiteral("gbak"), {QStringLiteral("-c"), copy, restored});
    ASSERT_EQ(gbak.Code, 0) << gbak.Out.toStdString();
    const QString live = IsqlDump(folder.DbName());
    // Guards the comparison below: two empty dumps would be equal too, so the live one must first
    // be seen to reach the last row and its memo text.
    EXPECT_TRUE(live.contains(QStringLiteral("Примечание 300")));
    EXPECT_EQ(IsqlDump(restored), live);
}

TEST(DataCopyFirebird, RestoreFromTheCopyTakesThePlaceOfTheDatabaseAtTheNextStart)
{
    TProgramFolder folder(false);
    auto console = Prepare(folder, false, 50);
    ASSERT_EQ(Copy(*console), 1);
    console.reset();
    const QString before = IsqlDump(folder.DbName());
    EXPECT_TRUE(before.contains(QStringLiteral("Примечание 50")));
    // The database is changed after the copy, one table emptied and a row added to another, so
    // that a dump equal to the earlier one can only have come from the copy.
    FbExec(folder.DbName(), {QStringLiteral("delete from REG0001"), QStringLiteral("insert into SPR0001 (ID_) values (1000)")});
    console = folder.Connect(QStringLiteral("IB"));
    TDataCopy restore(*console);
    // Restore does not touch the database in use. It builds a new one beside it, named by
    // Restored, and leaves a request file for the next start to act on.
    ASSERT_TRUE(restore.Restore(FbCopy(folder))) << restore.Error.toStdString();
    ASSERT_TRUE(QFile::exists(restore.Restored));
    ASSERT_TRUE(QFile::exists(DataBaseOperations::RestoreRequestName(folder.DbName())));
    // The swap renames database files, so the console must have let go of them by then.
    console.reset();
    // The next start swaps the databases before it opens one.
    QString report;
    // Besides answering whether a restore was requested, this call carries it out; the checks
    // after it look at the finished swap.
    ASSERT_TRUE(DataBaseOperations::RestoreRequested(folder.DbName(), &report)) << report.toStdString();
    EXPECT_EQ(IsqlDump(folder.DbName()), before);
    // The restored file is gone from its own name because it now stands under the database's. The
    // replaced database is not deleted but kept once under a "прежн" name.
    EXPECT_FALSE(QFile::exists(restore.Restored));
    EXPECT_EQ(QDir(folder.Path() + QStringLiteral("db")).entryList({QStringLiteral("CDebeton_прежн_*.gdb")}).size(), 1);
}

TEST(DataCopyFirebird, TheOptimisationRestoresWithThePageSize4096AndKeepsTheRowsAndTheBackup)
{
    TProgramFolder folder(false);
    auto console = Prepare(folder, false, 200);
    // The database is closed only while isql-fb reads it from outside, and opened again because
    // the operation runs on a connected console.
    console->CloseDatabase();
    const QString before = IsqlDump(folder.DbName());
    console->OpenDatabase();
    {
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeOptimize), 1);
    }
    // The optimisation replaces the database under a running program, so it must hand the console
    // back connected and not leave that to its caller.
    EXPECT_TRUE(console->FIBDatabase.Connected());
    console.reset();
    EXPECT_TRUE(QFile::exists(FbCopy(folder)));
    EXPECT_TRUE(Leftovers(folder.Path() + QStringLiteral("db")).isEmpty());
    // Read from the engine's own monitoring table, so the value is that of the file now in place
    // and not of the parameters asked for.
    EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select MON$PAGE_SIZE from MON$DATABASE"))[0][0].toInt(), 4096);
    EXPECT_EQ(IsqlDump(folder.DbName()), before);
}

// ---- dBASE ------------------------------------------------------------------------------

TEST(DataCopyDbf, TheArchiveIsReadByUnzipAndDbfreadWithEveryRecordAndMemo)
{
    TProgramFolder folder(false);
    auto console = Prepare(folder, true, 300);
    ASSERT_EQ(Copy(*console), 1);
    const QString zip = DbfCopy(folder);
    ASSERT_TRUE(QFile::exists(zip));
    EXPECT_TRUE(Leftovers(folder.DbfFolder()).isEmpty());
    // Two unrelated readers test the archive, unzip here and Python's zipfile below. Both check
    // the stored checksums, so an archive that only the program itself could read would fail.
    const TRun unzipTest = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
    EXPECT_EQ(unzipTest.Code, 0) << unzipTest.Out.toStdString();
    const TRun pyTest = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-m"), QStringLiteral("zipfile"), QStringLiteral("-t"), zip});
    EXPECT_EQ(pyTest.Code, 0) << pyTest.Out.toStdString();
    QTemporaryDir fresh;
    const TRun unzip = RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), fresh.path()});
    ASSERT_EQ(unzip.Code, 0) << unzip.Out.toStdString();
    // Without the DBT file the tables would still open by name, but the notes of REG0001 would be
    // lost.
    EXPECT_TRUE(QFile::exists(fresh.path() + QStringLiteral("/REG0001.DBT")));
    const QString live = DbfreadDump(folder.DbfFolder());
    EXPECT_TRUE(live.contains(QStringLiteral("Примечание 300")));
    EXPECT_EQ(DbfreadDump(fresh.path()), live);
}

TEST(DataCopyDbf, RestoreFromTheArchiveTakesThePlaceOfTheFolderAtTheNextStart)
{
    TProgramFolder folder(false);
    auto console = Prepare(folder, true, 40);
    ASSERT_EQ(Copy(*console), 1);
    const QString before = DbfreadDump(folder.DbfFolder());
    // Adds records 1000 to 1004 after the copy. The next line makes sure that the dump shows them;
    // otherwise the final equality would prove nothing.
    FillDbf(folder, 5, 1000);
    ASSERT_NE(DbfreadDump(folder.DbfFolder()), before);
    TDataCopy restore(*console);
    ASSERT_TRUE(restore.Restore(DbfCopy(folder))) << restore.Error.toStdString();
    console.reset();
    // The folder's name ends in a slash and cleanPath removes it: ".../dbf/" becomes ".../dbf".
    // The restore request is looked up under that form, so the same spelling is needed here and in
    // the later tests.
    const QString db = QDir::cleanPath(folder.DbfFolder());
    QString report;
    ASSERT_TRUE(DataBaseOperations::RestoreRequested(db, &report)) << report.toStdString();
    EXPECT_EQ(DbfreadDump(folder.DbfFolder()), before);
    EXPECT_FALSE(QFileInfo::exists(restore.Restored));
    // As with Firebird, the replaced data stays available, here as a whole folder beside the new
    // one.
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("dbf_прежн_*")}, QDir::Dirs).size(), 1);
}

TEST(DataCopyDbf, ASecondCopyTheSameDayReplacesTheFirstOnlyWhenItPassedItsCheck)
{
    TProgramFolder folder(false);
    auto console = Prepare(folder, true, 20);
    ASSERT_EQ(Copy(*console), 1);
    const QString zip = DbfCopy(folder);
    // The bytes of the first copy are kept because the second has the same name; only a comparison
    // of content can tell whether the file was replaced.
    const QByteArray first = [&] {
        QFile f(zip);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    FillDbf(folder, 5, 1000);
    // The failure is raised after the new archive is written but before it is accepted, the moment
    // at which a copy written straight over the old one would already have destroyed it.
    TDataCopy::SetStepHook([](const QString& step) {
        if (step == QLatin1String("written"))
            throw EDnError(QStringLiteral("Диск переполнен"));
    });
    QStringList asked;
    EXPECT_EQ(Copy(*console, &asked), 3);
    // The hook is static and outlives this copy; left in place, it would make the sound copy
    // below, and copies in later tests, fail as well.
    TDataCopy::SetStepHook({});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Диск переполнен"))) << asked[0].toStdString();
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
    EXPECT_TRUE(Leftovers(folder.DbfFolder()).isEmpty());
    // A sound second copy replaces it.
    ASSERT_EQ(Copy(*console), 1);
    // Verify returns the reason for a refusal, so an empty text means that the archive passed.
    EXPECT_TRUE(DbfArchive::Verify(zip).isEmpty());
    EXPECT_EQ(DbfreadDump(folder.DbfFolder()).size() > 0, true);
}

// ---- files that are not copies ----------------------------------------------------------

struct TBadCopy
{
    const char* Name;
    bool Dbf;
    // Selects how the test builds the file: "truncated" is half of a real copy, "foreign" a zip
    // archive with one text file, "escaping" an archive with an entry whose path leads out of the
    // folder.
    const char* Kind;   // what the file is
};

class DataCopyRefused : public ::testing::TestWithParam<TBadCopy>
{
};

TEST_P(DataCopyRefused, NothingIsReplacedAndTheMessageNamesTheFile)
{
    const TBadCopy c = GetParam();
    TProgramFolder folder(false);
    auto console = Prepare(folder, c.Dbf, 10);
    // A real copy has to exist first, since the truncated case is cut from it.
    ASSERT_EQ(Copy(*console), 1);
    QTemporaryDir dir;
    const QString kind = QString::fromLatin1(c.Kind);
    QString bad = dir.path() + (c.Dbf ? QStringLiteral("/bad.ZIP") : QStringLiteral("/bad.gbk"));
    if (kind == QLatin1String("truncated")) {
        QFile in(c.Dbf ? DbfCopy(folder) : FbCopy(folder));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Half the bytes keep a valid beginning, so a look at the header alone would accept the
        // file. The output is closed, and so flushed, at the end of this branch, before Restore
        // reads it.
        out.write(in.read(in.size() / 2));
    } else if (kind == QLatin1String("foreign")) {
        QFile txt(dir.path() + QStringLiteral("/readme.txt"));
        ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
        txt.write("не копия");
        // Closed before zip runs, because the text could otherwise still be in the buffer and the
        // archive would get an empty file.
        txt.close();
        // The same archive serves both configurations; for Firebird it merely bears the name
        // bad.gbk, so the refusal has to come from the content and not from the extension.
        ASSERT_EQ(RunTool(QStringLiteral("zip"), {QStringLiteral("-j"), bad, txt.fileName()}).Code, 0);
    } else if (kind == QLatin1String("escaping")) {
        // Both entries hold the bytes of a genuine table, so the name "../evil.DBF" is the only
        // thing wrong. An archive tested by its content alone would pass.
        const TRun r = RunTool(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-c"),
                            QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\nz.writestr('SET0003.DBF', open(sys.argv[2],'rb').read())\n"
                                           "z.writestr('../evil.DBF', open(sys.argv[2],'rb').read())\nz.close()"),
                            bad, folder.DbfFolder() + QStringLiteral("SET0003.DBF")});
        ASSERT_EQ(r.Code, 0) << r.Out.toStdString();
    }
    TDataCopy restore(*console);
    EXPECT_FALSE(restore.Restore(bad));
    EXPECT_TRUE(restore.Error.contains(bad)) << restore.Error.toStdString();
    const QString db = c.Dbf ? QDir::cleanPath(folder.DbfFolder()) : folder.DbName();
    // With no request file the next start has nothing to swap, so the database in use stays as it
    // is.
    EXPECT_FALSE(QFile::exists(DataBaseOperations::RestoreRequestName(db)));
    // An entry unpacked one level up would land beside the bad file or in the program folder,
    // depending on where the archive is opened; both places are checked.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/evil.DBF")));
    EXPECT_FALSE(QFile::exists(folder.Path() + QStringLiteral("evil.DBF")));
    EXPECT_TRUE(Leftovers(folder.Path()).isEmpty());
    EXPECT_TRUE(Leftovers(c.Dbf ? folder.Path() : folder.Path() + QStringLiteral("db")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Files, DataCopyRefused,
                         ::testing::Values(TBadCopy{"TruncatedBackup", false, "truncated"}, TBadCopy{"TextAsBackup", false, "foreign"},
                                           TBadCopy{"TruncatedArchive", true, "truncated"}, TBadCopy{"ForeignArchive", true, "foreign"},
                                           TBadCopy{"NameLeavingTheFolder", true, "escaping"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace tst_datacopy

namespace tst_datacopy {

// ---- killed in the middle ---------------------------------------------------------------

// The child: runs one operation on the folder and kills itself at the step given.
TEST(DataCopyChild, Run)
{
    // In an ordinary run the variable is not set and the test skips itself. The crash tests start
    // this same executable again with the variable set and a filter for this test alone.
    const QString dir = qEnvironmentVariable("DN_COPY_CHILD_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "run by the crash tests only";
    const QString section = qEnvironmentVariable("DN_COPY_CHILD_SECTION");
    const QString operation = qEnvironmentVariable("DN_COPY_CHILD_OP");
    const QString step = qEnvironmentVariable("DN_COPY_CHILD_STEP");
    const int after = qEnvironmentVariableIntValue("DN_COPY_CHILD_AFTER");
    auto console = std::make_unique<TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(dir, QStringList{}));
    ASSERT_TRUE(console->Config()->OpenConfiguration(section));
    ASSERT_TRUE(console->Connect());
    int seen = 0;
    TDataCopy::SetStepHook([&](const QString& s) {
        // The count goes up only for the chosen step, and the kill comes once more than "after" of
        // them have passed: 0 dies at the first, 20 at the twenty-first.
        if (s == step && ++seen > after)
            std::raise(SIGKILL);
    });
    TScriptedMessageBoxes::SetFailureReporter({});
    // Messages are answered at once, since nobody is there to close a window in this process.
    const TMessageBoxPresenter quiet = SetMessageBoxPresenter([](const TMessageBoxRequest&) { return int(IDOK); });
    if (operation == QLatin1String("restore")) {
        TDataCopy restore(*console);
        restore.Restore(qEnvironmentVariable("DN_COPY_CHILD_FILE"));
    } else {
        RunDataBaseOperation(*console, operation == QLatin1String("optimize") ? DataBaseOperations::ModeOptimize
                                                                              : DataBaseOperations::ModeBackup);
    }
    SetMessageBoxPresenter(quiet);
    // Reached only when the step never came often enough. The child then exits normally, which the
    // parent tells apart from a kill by the exit status.
    FAIL() << "the run was to be killed at " << step.toStdString();
}

struct TKill
{
    const char* Name;
    bool Dbf;
    const char* Operation;
    const char* Step;
    // How many times the step is let through before the kill; useful for steps that repeat, such
    // as "stream" and "check".
    int After;
};

class DataCopyKilled : public ::testing::TestWithParam<TKill>
{
};

// A file that cannot be opened gives empty bytes, so the check for a non-empty previous copy also
// covers a missing one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The copy is sound by the independent tools.
void ExpectSoundCopy(const QString& copy, bool dbf)
{
    // An archive can be tested in place by its checksums. For a Firebird backup the proof is a
    // full restore by gbak into a temporary folder.
    if (dbf) {
        const TRun t = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), copy});
        EXPECT_EQ(t.Code, 0) << t.Out.toStdString();
        return;
    }
    QTemporaryDir dir;
    const TRun t = RunTool(QStringLiteral("gbak"), {QStringLiteral("-c"), copy, dir.path() + QStringLiteral("/check.fdb")});
    EXPECT_EQ(t.Code, 0) << t.Out.toStdString();
}

TEST_P(DataCopyKilled, ThePreviousCopyAndTheDatabaseStayWholeAndTheNextRunCleansUp)
{
    const TKill k = GetParam();
    TProgramFolder folder(false);
    auto console = Prepare(folder, k.Dbf, 300);
    ASSERT_EQ(Copy(*console), 1);
    const QString copy = k.Dbf ? DbfCopy(folder) : FbCopy(folder);
    const QByteArray previous = ReadAll(copy);
    ASSERT_FALSE(previous.isEmpty());
    if (k.Dbf)
        FillDbf(folder, 10, 5000);
    else
        FbExec(folder.DbName(), {QStringLiteral("insert into SPR0001 (ID_) values (5000)")});
    // The rows expected in SPR0001 after the change: 310 on dBASE, 301 on Firebird. The change
    // also makes the next copy differ from the previous one, which the inequality near the end
    // needs.
    const int rows = 300 + (k.Dbf ? 10 : 1);
    // The child opens the same database, so this process must not hold it.
    console.reset();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_COPY_CHILD_DIR"), folder.Dir.path());
    env.insert(QStringLiteral("DN_COPY_CHILD_SECTION"), k.Dbf ? QStringLiteral("DBF") : QStringLiteral("IB"));
    env.insert(QStringLiteral("DN_COPY_CHILD_OP"), QString::fromLatin1(k.Operation));
    env.insert(QStringLiteral("DN_COPY_CHILD_STEP"), QString::fromLatin1(k.Step));
    env.insert(QStringLiteral("DN_COPY_CHILD_AFTER"), QString::number(k.After));
    env.insert(QStringLiteral("DN_COPY_CHILD_FILE"), copy);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DataCopyChild.Run")});
    ASSERT_TRUE(child.waitForFinished(120000));
    // A normal exit here would mean that the kill point was not reached and the rest would check
    // an undisturbed run; the child's output is printed to show why.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

    // The previous copy is the same file (the optimisation has made its own, verified, before
    // these points), and sound; no request to swap anything was left.
    if (QLatin1String(k.Operation) != QLatin1String("optimize"))
        EXPECT_EQ(ReadAll(copy), previous);
    ExpectSoundCopy(copy, k.Dbf);
    const QString db = k.Dbf ? QDir::cleanPath(folder.DbfFolder()) : folder.DbName();
    // A request left by a killed run would make the next start swap in a database that may be
    // unfinished.
    EXPECT_FALSE(QFile::exists(DataBaseOperations::RestoreRequestName(db)));
    // The database opens whole, old or new.
    if (k.Dbf)
        EXPECT_TRUE(DbfreadDump(folder.DbfFolder()).contains(QStringLiteral("SPR0001.DBF %1").arg(rows)));
    else
        EXPECT_EQ(FbRows(folder.DbName(), QStringLiteral("select count(*) from SPR0001"))[0][0].toInt(), rows);
    // The next copy removes what the killed run left and replaces the copy with a sound one.
    console = folder.Connect(k.Dbf ? QStringLiteral("DBF") : QStringLiteral("IB"));
    ASSERT_EQ(Copy(*console), 1);
    EXPECT_NE(ReadAll(copy), previous);
    ExpectSoundCopy(copy, k.Dbf);
    // After a killed restore a second restore is run as well, so that the search for leftovers
    // below covers the work files of both operations.
    if (QLatin1String(k.Operation) == QLatin1String("restore")) {
        TDataCopy restore(*console);
        ASSERT_TRUE(restore.Restore(copy)) << restore.Error.toStdString();
    }
    for (const QString& place : {folder.Path(), folder.Path() + QStringLiteral("db"), folder.DbfFolder()})
        EXPECT_TRUE(Leftovers(place).isEmpty()) << Leftovers(place).join(QLatin1Char(' ')).toStdString();
}

// The points follow each operation in order: while data is passing, after writing, after checking
// and, for the optimisation, on both sides of the swap. The names must be those TDataCopy passes
// to its hook; a name that never comes makes the case fail for want of a crash.
INSTANTIATE_TEST_SUITE_P(
    Points, DataCopyKilled,
    ::testing::Values(TKill{"DbfWhileWriting", true, "copy", "stream", 2}, TKill{"DbfWritten", true, "copy", "written", 0},
                      TKill{"DbfVerified", true, "copy", "verified", 0}, TKill{"DbfRestoring", true, "restore", "restored", 0},
                      TKill{"FbWhileWriting", false, "copy", "stream", 20}, TKill{"FbWhileChecking", false, "copy", "check", 20},
                      TKill{"FbWritten", false, "copy", "written", 0}, TKill{"FbVerified", false, "copy", "verified", 0},
                      TKill{"FbWhileRestoring", false, "restore", "restore", 20}, TKill{"FbRestored", false, "restore", "restored", 0},
                      TKill{"OptimisationRestored", false, "optimize", "optimized", 0},
                      TKill{"OptimisationBeforeSwap", false, "optimize", "swap", 0},
                      TKill{"OptimisationSwapped", false, "optimize", "swapped", 0}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace tst_datacopy

#include "shell/console/tFbTestServer.h"

namespace tst_datacopy {

// ---- a server database ------------------------------------------------------------------

TEST(DataCopyServer, TheServersBackupIsCheckedByATrialRestoreAndRestoresByGbak)
{
    // Needs a Firebird server that can be started on this machine; where that fails the test is
    // skipped with the reason.
    tFbTestServer::TFbTestServer server;
    QString error;
    if (!server.Start(&error))
        GTEST_SKIP() << error.toStdString();
    TFbCreateParams create;
    create.DatabaseName = server.DatabaseName(QStringLiteral("book.fdb"));
    create.User = QStringLiteral("DNUSER01");
    create.Password = QStringLiteral("h58vt2ry");
    TFbDatabase::Create(create);
    TFbConnectParams db;
    db.DatabaseName = create.DatabaseName;
    db.User = create.User;
    db.Password = create.Password;
    {
        TFbDatabase a;
        a.Attach(db);
        TFbTransaction tr(a);
        tr.Start();
        FbExecute(tr, QStringLiteral("create table SPR0001 (ID_ integer, DESCR_ varchar(40))"));
        // The table is committed before it is filled, since Firebird does not let a transaction
        // put rows into a table that it has itself just created.
        tr.Commit();
        tr.Start();
        FbExecute(tr, QStringLiteral("execute block as declare i integer = 1; begin while (i <= 2000) do begin "
                                     "insert into SPR0001 values (:i, 'Строка ' || :i); i = i + 1; end end"));
        tr.Commit();
    }
    // Counted on the live database before the backup; these numbers are what the trial restore is
    // measured against.
    const auto counts = FbTableRowCounts(db);
    ASSERT_EQ(counts.at(QStringLiteral("SPR0001")), 2000);
    // The backup beside the database on the server, checked by the server's own trial restore.
    const TFbServiceTarget where = FbServiceTargetOf(db.DatabaseName);
    // The service writes the backup on the server's side, so it takes the bare path without the
    // host. The server runs on this machine, which is why QFile and gbak can reach the file later.
    const QString gbk = QFileInfo(where.Path).path() + QStringLiteral("/book_copy.gbk");
    QStringList lines;
    FbServiceBackup(db, gbk, [&](const QString& line) { lines << line; });
    EXPECT_FALSE(lines.isEmpty());
    // The trial database needs the server prefix again: everything up to and including the first
    // colon is kept, so "host/3051:/srv/book.fdb" gives "host/3051:" followed by the backup's path
    // and ".verify".
    const QString scratch = db.DatabaseName.left(db.DatabaseName.indexOf(QLatin1Char(':')) + 1) + gbk + QStringLiteral(".verify");
    // An empty answer means that the restored row counts agree with those given; the trial
    // database is removed afterwards.
    EXPECT_EQ(FbVerifyBackup(db, gbk, scratch, counts), QString());
    EXPECT_FALSE(QFile::exists(gbk + QStringLiteral(".verify")));
    // A copy whose rows differ is not taken for sound.
    auto more = counts;
    // One row more than the backup holds, 2001 against 2000, stands in for a lost row; the answer
    // must name the table.
    more[QStringLiteral("SPR0001")] = 2001;
    EXPECT_TRUE(FbVerifyBackup(db, gbk, scratch, more).contains(QStringLiteral("SPR0001")));
    // The installed tool restores the copy with every row.
    QTemporaryDir fresh;
    const TRun gbak = RunTool(QStringLiteral("gbak"), {QStringLiteral("-c"), gbk, fresh.path() + QStringLiteral("/restored.fdb")});
    ASSERT_EQ(gbak.Code, 0) << gbak.Out.toStdString();
    EXPECT_EQ(FbRows(fresh.path() + QStringLiteral("/restored.fdb"), QStringLiteral("select count(*), max(DESCR_) from SPR0001"))[0][0].toInt(), 2000);
    // An unreachable server: the engine's own reason.
    server.Stop();
    try {
        FbServiceBackup(db, gbk);
        // Reached only if the backup returns without an exception, which must not happen once the
        // server is stopped.
        ADD_FAILURE() << "a backup of a stopped server";
    } catch (const EFirebirdError& e) {
        EXPECT_FALSE(e.Text().isEmpty());
    }
}

}  // namespace tst_datacopy
