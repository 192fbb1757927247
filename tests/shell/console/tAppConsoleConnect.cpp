// Connecting a configuration, creating and replacing its database, the dictionary, the
// version stamp and check, and the console transaction.
#include "tConsoleFixture.h"

#include "core/data/uDataStorage.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tAppConsoleConnect {

using tConsoleFixture::ExecSql;
using tConsoleFixture::TProgramFolder;

// Runs the console's start against real Firibird database files in program folders made for the
// tests, then its version check and its transaction. Connect creates, replaces or attaches the
// database and after that loads the dictionary from the Sys*.cds files; each test checks its
// result, the messages shown and the state left behind. What is in the database is read through an
// attachment or transaction other than the console's own, or by isql-fb. An embedded database is
// open to one program at a time, so a console is released before another program needs the file,
// and before the database is dropped.
QString TableList(const QString& dbName)
{
    TFbDatabase db;
    db.Attach({dbName, QStringLiteral("DNUSER01"), {}, {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    QStringList names;
    // The system flag leaves out Firebird's own tables. The names come from a CHAR column padded
    // with spaces, hence trimmed(), and the sorting makes the joined text comparable with a fixed
    // one.
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1")))
        names << r.at(0).toString().trimmed();
    return names.join(QLatin1Char(','));
}

// The names are padded to one width and the test counts those spaces too. Only the beginning and
// the end of the statement are compared; the full row of columns is checked on the created table
// in the next test.
TEST(AppConsoleConnect, UsersTableStatementIsLaidOutColumnByColumn)
{
    const QString sql = UsersTableStatement();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("CREATE TABLE SET0003(  ID_        INTEGER NOT NULL,  CONNECT_   INTEGER,  OWNER_     INTEGER,"
                                              "  PARENT_    INTEGER,  CODE_      CHAR(4) CHARACTER SET WIN1251 COLLATE PXW_CYRL,")))
        << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(",  PASSWORD_  CHAR(64) CHARACTER SET WIN1251 COLLATE PXW_CYRL,"
                                            "  ISADMIN_   CHAR(1) CHARACTER SET WIN1251 COLLATE PXW_CYRL);")))
        << sql.toStdString();
}

TEST(AppConsoleConnect, CreateDbGivesADialect1Win1251DatabaseThatIsqlReads)
{
    TProgramFolder folder;
    {
        // The parameter is typed in lower case and must work like CREATEDB. The inner block ends
        // the console before isql-fb starts, because that is another process with an engine of its
        // own and would find the file in use.
        auto console = folder.MakeConsole({QStringLiteral("createdb")});
        TScriptedMessageBoxes boxes;
        // No answer was queued in boxes: creating a new database has to pass without a message.
        ASSERT_TRUE(console->Connect());
        EXPECT_TRUE(console->FIBDatabase.Connected());
        ASSERT_NE(console->Storage(), nullptr);
        EXPECT_EQ(console->DatabaseKind(), QStringLiteral("INTERBASE"));
        EXPECT_EQ(console->DataFolder(), folder.DbFolder() + QLatin1Char('/'));
    }
    // An independent reader: isql-fb of the Firebird utilities.
    QProcess isql;
    // The child process gets the environment of this one plus the lock folder of the embedded
    // engine. It has to be set before start(), which is when QProcess hands it over.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("DNUSER01"), folder.DbName()});
    ASSERT_TRUE(isql.waitForStarted(10000)) << "isql-fb is missing";
    // The commands go in through standard input, and closing the channel afterwards marks the end
    // of input, so isql-fb cannot sit waiting for more.
    isql.write("SHOW SQL DIALECT;\nSELECT 'CS=' || TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE;\nSHOW TABLE SET0003;\nQUIT;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    // Both streams are joined, so that an error reported by isql-fb appears in the text of a
    // failed check.
    const QString out = QString::fromUtf8(isql.readAllStandardOutput() + isql.readAllStandardError());
    EXPECT_TRUE(out.contains(QStringLiteral("database SQL dialect is: 1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("CS=WIN1251"))) << out.toStdString();
    const char* columns[] = {"ID_", "CONNECT_", "OWNER_", "PARENT_", "CODE_", "DESCR_", "ELEMENT_", "DEL_", "LVL_", "PASSWORD_", "ISADMIN_"};
    // Each column must be found further on than the one before, which proves the order as well as
    // the presence. The pattern wants the name at the start of a line with a space behind it, so a
    // name inside another one does not match. A missing column gives -1 and fails the comparison.
    qsizetype last = -1;
    for (const char* c : columns) {
        const qsizetype at = out.indexOf(QRegularExpression(QStringLiteral("\\n%1\\s").arg(QString::fromLatin1(c))));
        EXPECT_GT(at, last) << c << "\n" << out.toStdString();
        last = at;
    }
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("ID_\\s+INTEGER Not Null")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("DESCR_\\s+CHAR\\(64\\) CHARACTER SET WIN1251 Nullable\\s+COLLATE PXW_CYRL"))))
        << out.toStdString();
}

// Covers what CREATEDB and REPLACEDB do depending on whether the file exists, and in which
// parameters they are looked for. The list of tables read afterwards tells a new database from one
// that was kept.
TEST(AppConsoleConnect, CreateAndReplaceEdgeCases)
{
    struct TCase
    {
        const char* Name;
        QStringList Params;
        bool Exists;            // the database file is there before the start
        bool Connected;
        QString Message;        // the start of the one message shown, empty for none
        QString Tables;         // user tables afterwards
    };
    // CREATEDB is found inside xCREATEDBx, in the second parameter, while REPLACEDB in the third
    // has no effect. A creation that fails because the file exists shows its message and then
    // attaches to that file, so Connect is still true and the old tables remain.
    const TCase cases[] = {
        {"CREATEDB on a new file", {QStringLiteral("CREATEDB")}, false, true, {}, QStringLiteral("SET0003")},
        {"CREATEDB on an existing file fails, then opens it", {QStringLiteral("x"), QStringLiteral("xCREATEDBx")}, true, true,
         QStringLiteral("Ошибка при создании базы данных\r\n"), QStringLiteral("DOCNUMER,LOCKBASE,PARM0001,SET0003,SPR0001")},
        {"REPLACEDB leaves only the users table", {QStringLiteral("REPLACEDB")}, true, true, {}, QStringLiteral("SET0003")},
        {"REPLACEDB in parameter 3 is not looked at", {QString(), QString(), QStringLiteral("REPLACEDB")}, true, true, {},
         QStringLiteral("DOCNUMER,LOCKBASE,PARM0001,SET0003,SPR0001")},
        {"no file and no CREATEDB", {}, false, false, QStringLiteral("Ошибка при подключении к базе данных\r\n"), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProgramFolder folder;
        // The database is made by a console of its own, then given the further tables of Schema().
        // The maker is released before ExecSql opens the file by its name. Without those tables a
        // kept database would look the same as a replaced one, with SET0003 alone.
        if (c.Exists) {
            auto maker = folder.MakeConsole({QStringLiteral("CREATEDB")});
            ASSERT_TRUE(maker->Connect());
            maker.reset();
            ExecSql(folder.DbName(), TProgramFolder::Schema());
        }
        auto console = folder.MakeConsole(c.Params);
        TScriptedMessageBoxes boxes;
        if (!c.Message.isEmpty())
            boxes.Queue(IDOK);
        EXPECT_EQ(console->Connect(), c.Connected);
        if (!c.Message.isEmpty()) {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(c.Message)) << boxes.Asked()[0].Text.toStdString();
            EXPECT_GT(boxes.Asked()[0].Text.size(), c.Message.size());   // Firebird's own text follows
            EXPECT_TRUE(boxes.Asked()[0].Caption.startsWith(QStringLiteral("Не удалось ")));
            EXPECT_EQ(boxes.Asked()[0].Flags, int(MB_ICONERROR));
        }
        // The dictionary is loaded only after a connection.
        EXPECT_EQ(console->Dictionary().FindTable(QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ")) != nullptr, c.Connected);
        // The attachment of the console has to end before TableList makes its own.
        console.reset();
        // Without a connection there is no file to list, so the tables are compared only after a
        // success.
        if (c.Connected)
            EXPECT_EQ(TableList(folder.DbName()), c.Tables);
    }
}

// The attachment begun on a thread of its own while the start goes on ends as the ordinary
// connection does, in every outcome: the same result, the same one message (the connection's
// before the dictionary's), a working attachment and dictionary. A console ended before it
// connects waits for the attachment and leaves the database free.
TEST(AppConsoleConnect, AnAttachmentBegunEarlyEndsAsTheOrdinaryOne)
{
    struct TCase
    {
        const char* Name;
        QStringList Params;
        bool Exists;              // the database file is there
        bool Dictionary;          // the dictionary files are there
        bool Connected;
        QString Message;          // the start of the one message shown, empty for none
    };
    const QString connectFailed = QStringLiteral("Ошибка при подключении к базе данных\r\n");
    const QString dictionaryMissing = QStringLiteral("Возможные причины:\r - Отсутствуют файлы типа *.cds в каталоге запуска.");
    // The third row lacks both the file and the dictionary but expects only the connection's
    // message: the dictionary is not complained about when there is no database. With CREATEDB the
    // work is left to Connect, and BeginConnect must do no harm before it.
    const TCase cases[] = {
        {"an existing database", {}, true, true, true, {}},
        {"no database file", {}, false, true, false, connectFailed},
        {"no database file and no dictionary: the connection is told", {}, false, false, false, connectFailed},
        {"no dictionary", {}, true, false, false, dictionaryMissing},
        {"CREATEDB is not begun early", {QStringLiteral("CREATEDB")}, false, true, true, {}},
    };
    // Begun early with a table read ahead: Connect waits only for that table; the data layer sees
    // it alone while the log-in asks for it, and the whole dictionary once it is asked for.
    const QString aheadKey = QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ");
    // Each row runs in all three modes, with the same expectations, in a new folder each time.
    enum TMode { Ordinary, Early, EarlyWithTable };
    for (const TCase& c : cases) {
        for (const TMode mode : {Ordinary, Early, EarlyWithTable}) {
            const bool early = mode != Ordinary;
            SCOPED_TRACE(std::string(c.Name) + (mode == Ordinary ? ", ordinary" : mode == Early ? ", begun early" : ", a table read ahead"));
            TProgramFolder folder;
            if (c.Exists) {
                auto maker = folder.MakeConsole({QStringLiteral("CREATEDB")});
                ASSERT_TRUE(maker->Connect());
                maker.reset();
                ExecSql(folder.DbName(), TProgramFolder::Schema());
            }
            // One of the three files is enough to make the dictionary unusable. It is removed
            // before BeginConnect, since reading may start from there on.
            if (!c.Dictionary)
                QFile::remove(folder.Path() + QStringLiteral("/Sys0002.cds"));
            auto console = folder.MakeConsole(c.Params);
            TScriptedMessageBoxes boxes;
            if (!c.Message.isEmpty())
                boxes.Queue(IDOK);
            // An empty key means that no table is read ahead. Connect is called in the same way in
            // each mode and picks up what was begun.
            if (early)
                console->BeginConnect(mode == EarlyWithTable ? aheadKey : QString());
            EXPECT_EQ(console->Connect(), c.Connected);
            // Counted right after Connect and again after FinishDictionary, so a message that came
            // late or was shown twice would be noticed.
            ASSERT_EQ(boxes.Asked().size(), c.Message.isEmpty() ? 0u : 1u);
            if (!c.Message.isEmpty())
                EXPECT_TRUE(boxes.Asked()[0].Text.startsWith(c.Message)) << boxes.Asked()[0].Text.toStdString();
            // Only these runs have a table read ahead to look at: a failed connection has none,
            // and the CREATEDB row did not begin early.
            if (mode == EarlyWithTable && c.Connected && c.Params.isEmpty()) {
                // While the switch is on, Dictionary() offers the one table asked for and nothing
                // else. Switched off, the same call must give the whole dictionary, which is why
                // the size goes from 1 to more than 1.
                console->UseEarlyTable(true);
                EXPECT_NE(console->Dictionary().FindTable(aheadKey), nullptr);
                EXPECT_EQ(console->Dictionary().Tables().size(), 1);
                console->UseEarlyTable(false);
                EXPECT_GT(console->Dictionary().Tables().size(), 1);
                EXPECT_TRUE(console->FinishDictionary());
            }
            // True in each row, also after a failed Connect and in the runs where it was already
            // called: it may be repeated, and a fault that was reported before is not reported
            // again.
            EXPECT_TRUE(console->FinishDictionary());
            EXPECT_EQ(boxes.Asked().size(), c.Message.isEmpty() ? 0u : 1u);
            EXPECT_EQ(console->Dictionary().FindTable(QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ")) != nullptr, c.Connected);
            if (c.Connected) {
                ASSERT_NE(console->Storage(), nullptr);
                // The attachment may have been made on another thread. A transaction started from
                // this one shows that it can be used here, and the new users table holds 0 rows.
                console->FIBTransaction.Start();
                EXPECT_EQ(FbQueryValue(console->FIBTransaction, QStringLiteral("SELECT COUNT(*) FROM SET0003")).toInt(), 0);
                console->FIBTransaction.Commit();
                // The working order of the data set has to be set after an early start too, not
                // just its rows loaded.
                EXPECT_EQ(console->ClientDataSetSys2->IndexFieldNames(), QStringLiteral("OWNER_;CODE_"));
            }
        }
    }

    // Begun and never finished: the console's end waits for it and detaches.
    TProgramFolder folder;
    {
        // The block releases the maker, so that only the consoles of the loop can be holding the
        // database.
        auto maker = folder.MakeConsole({QStringLiteral("CREATEDB")});
        ASSERT_TRUE(maker->Connect());
    }
    // Each console is destroyed at the end of the pass without Connect. Three passes give the two
    // threads more chances to meet at different moments.
    for (int i = 0; i < 3; ++i) {
        auto console = folder.MakeConsole({});
        console->BeginConnect();
    }
    auto console = folder.MakeConsole({QStringLiteral("x"), QStringLiteral("REPLACEDB")});
    EXPECT_TRUE(console->Connect());   // dropping the database needs it free of other attachments
    console.reset();
    EXPECT_EQ(TableList(folder.DbName()), QStringLiteral("SET0003"));
}

// Checks what Connect leaves after loading the dictionary of the test folder: the three counters,
// the sort order of the three data sets, and a table that can be found by its name and described
// by its number.
TEST(AppConsoleConnect, DictionaryCountersAndWorkingOrder)
{
    TProgramFolder folder;
    auto console = folder.MakeConsole({QStringLiteral("CREATEDB")});
    ASSERT_TRUE(console->Connect());
    EXPECT_EQ(console->Dictionary().TablesTag, 52);
    EXPECT_EQ(console->Dictionary().ColumnsTag, 30);
    EXPECT_EQ(console->Dictionary().IndexesTag, 7);
    EXPECT_EQ(console->ClientDataSetSys1->IndexFieldNames(), QStringLiteral("KIND_"));
    EXPECT_EQ(console->ClientDataSetSys2->IndexFieldNames(), QStringLiteral("OWNER_;CODE_"));
    EXPECT_EQ(console->ClientDataSetSys3->IndexFieldNames(), QStringLiteral("CODE_"));
    // With the change log off, a client data set does not gather every edit for a later undo or
    // update.
    EXPECT_FALSE(console->ClientDataSetSys2->LogChanges());
    const TDictTableRow* t = console->Dictionary().FindTable(QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->CODE_, QStringLiteral("PARM0001"));
    // Table 52 of the test dictionary has three columns.
    EXPECT_EQ(console->Dictionary().BuildDescriptions(52, true).size(), 3);
}

// The same start with the dictionary files from the source tree in place of the small ones of the
// test folder. It guards the names the program depends on: the table of common parameters, the
// table of users and its PASSWORD_ column.
TEST(AppConsoleConnect, TheShippedDictionaryLoads)
{
    TProgramFolder folder;
    for (const char* name : {"Sys0001.cds", "Sys0002.cds", "Sys0003.cds"}) {
        const QString target = folder.Path() + QLatin1Char('/') + QString::fromLatin1(name);
        // QFile::copy does not overwrite, so the test's own file has to go first.
        QFile::remove(target);
        // DN_SOURCE_DIR is a string literal set by the build. It is joined with the path at
        // compile time.
        ASSERT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/dictionary/") + QString::fromLatin1(name), target));
    }
    auto console = folder.MakeConsole({QStringLiteral("CREATEDB")});
    TScriptedMessageBoxes boxes;
    ASSERT_TRUE(console->Connect());
    const TDictTableRow* options = console->Dictionary().FindTable(QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->CODE_, QStringLiteral("PARM0001"));
    const TDictTableRow* users = console->Dictionary().FindTable(QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"));
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->CODE_, QStringLiteral("SET0003"));
    // The columns are looked up through the ID_ just found, so the test does not depend on the
    // number the table has in the shipped files.
    EXPECT_NE(console->Dictionary().BuildDescriptions(users->ID_, true).FindByName(QStringLiteral("PASSWORD_")), nullptr);
    // Bounds in place of exact numbers, so the test still holds when tables or columns are added
    // to the shipped dictionary.
    EXPECT_GE(console->Dictionary().TablesTag, console->ClientDataSetSys1->RecordCount());
    EXPECT_GT(console->Dictionary().ColumnsTag, 0);
    EXPECT_GT(console->Dictionary().IndexesTag, 0);
}

// The database itself is created without complaint, as the only message is the one about the
// dictionary. Connect is false all the same, because the console cannot work without it.
TEST(AppConsoleConnect, MissingDictionaryFileIsReported)
{
    TProgramFolder folder;
    QFile::remove(folder.Path() + QStringLiteral("/Sys0003.cds"));
    auto console = folder.MakeConsole({QStringLiteral("CREATEDB")});
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(console->Connect());
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Возможные причины:\r - Отсутствуют файлы типа *.cds в каталоге запуска."));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка при инициализации БД!"));
}

// A database held by another program: isql-fb attaches with its own embedded engine and waits.
class THeldDatabase
{
public:
    // Gives isql-fb up to 10 seconds to start and then about as long to answer. Nothing is thrown
    // on failure: the caller has to look at Held, and Output tells what isql-fb said.
    explicit THeldDatabase(const QString& dbName)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
        FIsql.setProcessEnvironment(env);
        // stdbuf: isql-fb's answer must come while it runs, not when it ends.
        FIsql.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("isql-fb"), QStringLiteral("-q"), QStringLiteral("-user"),
                                               QStringLiteral("DNUSER01"), dbName});
        FIsql.waitForStarted(10000);
        // Only an answered query proves that the database is really attached; a started process
        // does not.
        FIsql.write("SELECT 'HELD' FROM RDB$DATABASE;\n");
        QByteArray out;
        // At most 100 waits of 100 ms. The answer may arrive in pieces, so the text is gathered
        // over the passes. The line break in the pattern picks the result line, since in the
        // statement itself HELD follows a quote.
        for (int i = 0; i < 100 && !out.contains("\nHELD"); ++i) {
            FIsql.waitForReadyRead(100);
            out += FIsql.readAllStandardOutput();
        }
        Held = out.contains("\nHELD");
        Output = QString::fromUtf8(out + FIsql.readAllStandardError());
    }
    // Waits until isql-fb has ended, so that the database is free for the next case. If it has not
    // ended after 10 seconds it is killed.
    ~THeldDatabase()
    {
        FIsql.write("QUIT;\n");
        FIsql.closeWriteChannel();
        if (!FIsql.waitForFinished(10000))
            FIsql.kill();
    }
    bool Held = false;
    QString Output;

private:
    QProcess FIsql;
};

// Each message has three parts in this order: the caption with what failed, an explanation that
// names the file or server, and the engine's own text.
TEST(AppConsoleConnect, ConnectionFailuresSayWhatFailedWhatItMeansAndWhatToDo)
{
    TProgramFolder folder;
    {
        auto maker = folder.MakeConsole({QStringLiteral("CREATEDB")});
        ASSERT_TRUE(maker->Connect());
    }
    struct TCase
    {
        const char* Name;
        QString DbName;
        bool HoldIt;            // another program has the database open
        QStringList Params;
        QString Caption;
        QString Meaning;        // a part of the explanation
        // Only the last row sets it. The other rows leave it out and get 1.
        int Boxes = 1;          // messages shown (a failed creation is followed by the attachment)
    };
    const QString missing = folder.DbFolder() + QStringLiteral("/Нет.gdb");
    // The two CREATEDB rows differ in what follows the failure. Over an existing file the
    // attachment then succeeds, so one message is shown. In a missing folder there is nothing to
    // attach to either, which brings a second one. The server row names port 1 on this computer,
    // where no database server is expected to listen.
    const TCase cases[] = {
        {"missing file", missing, false, {}, QStringLiteral("Не удалось подключиться к базе данных"),
         QStringLiteral("Файл базы данных \u00AB") + missing + QStringLiteral("\u00BB не найден. Проверьте путь")},
        {"second program on an embedded database", folder.DbName(), true, {}, QStringLiteral("Не удалось подключиться к базе данных"),
         QStringLiteral("уже открыта другой программой на этом компьютере")},
        {"unreachable server", QStringLiteral("localhost/1:/srv/debeton/CDebeton.gdb"), false, {},
         QStringLiteral("Не удалось подключиться к базе данных"), QStringLiteral("Сервер базы данных \u00ABlocalhost/1:/srv/debeton/CDebeton.gdb\u00BB недоступен")},
        {"CREATEDB over an existing file", folder.DbName(), false, {QStringLiteral("CREATEDB")},
         QStringLiteral("Не удалось создать базу данных"), QStringLiteral("уже существует. Новая база данных не создана")},
        {"CREATEDB in a missing folder", folder.Path() + QStringLiteral("/нет/CDebeton.gdb"), false, {QStringLiteral("CREATEDB")},
         QStringLiteral("Не удалось создать базу данных"), QStringLiteral("Каталог для базы данных"), 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the console and therefore destroyed after it, so the other program holds
        // the database during the whole of Connect.
        std::unique_ptr<THeldDatabase> holder;
        if (c.HoldIt) {
            // It has to open the database before the console tries to, as the first program to
            // come is the one that gets the embedded file.
            holder = std::make_unique<THeldDatabase>(c.DbName);
            ASSERT_TRUE(holder->Held) << "isql-fb did not open the database: " << holder->Output.toStdString();
        }
        auto console = folder.MakeConsole(c.Params);
        // Replaces the location derived from the configuration. Connect takes the name from here,
        // so it must be set before the call.
        console->Config()->DBName = c.DbName;
        TScriptedMessageBoxes boxes;
        for (int i = 0; i < c.Boxes; ++i)
            boxes.Queue(IDOK);
        // The result is not checked because it differs between the rows: CREATEDB over an existing
        // file ends with a connection.
        console->Connect();
        ASSERT_EQ(boxes.Asked().size(), size_t(c.Boxes));
        // With two messages the first is the one about the creation, which is the one the row
        // describes.
        const auto& r = boxes.Asked()[0];
        EXPECT_EQ(r.Caption, c.Caption);
        EXPECT_TRUE(r.Text.contains(c.Meaning)) << r.Text.toStdString();
        // The engine's own text comes last, for whoever supports the installation.
        const qsizetype engine = r.Text.indexOf(QStringLiteral("\r\n\r\nСообщение сервера базы данных:\r\n"));
        ASSERT_GT(engine, r.Text.indexOf(c.Meaning));
        // The heading searched for above is 36 characters long with its line breaks, so the limit
        // of 40 means that at least five characters of the engine's text follow it.
        EXPECT_GT(r.Text.size(), engine + 40);
        EXPECT_EQ(r.Flags, int(MB_ICONERROR));
    }
}

// With interbase in lower case the kind is not INTERBASE. CREATEDB then creates no file, Connect
// succeeds without attaching anything, and starting and finishing a transaction report success
// with nothing behind them.
TEST(AppConsoleConnect, OtherStorageKindsConnectNothing)
{
    TProgramFolder folder;
    TAppConfig cfg(folder.Path(), {});
    // Written before MakeConsole, because the console takes its kind of storage from the
    // configuration in this folder.
    cfg.WriteConfiguration(QStringLiteral("IB"), {QStringLiteral("CFGDBcType=interbase")});
    auto console = folder.MakeConsole({QStringLiteral("CREATEDB")});
    EXPECT_TRUE(console->Connect());
    EXPECT_FALSE(console->FIBDatabase.Connected());
    EXPECT_FALSE(QFileInfo::exists(folder.DbName()));
    EXPECT_TRUE(console->StartTransaction());
    EXPECT_TRUE(console->FinishTransaction());
}

// ---- versions ----------------------------------------------------------------------------

class AppConsoleVersions : public ::testing::Test
{
protected:
    // Declared before the console, so the console is destroyed first and lets go of the database
    // while its folder still exists.
    TProgramFolder folder;
    std::unique_ptr<tConsoleFixture::TTestConsole> console;

    // Two consoles are needed. The first creates the database and is released, then the tables of
    // Schema() are added, and the second attaches to the finished database and stays for the test.
    // If an ASSERT fails in here, googletest does not run the body of the test.
    void SetUp() override
    {
        console = folder.MakeConsole({QStringLiteral("CREATEDB")});
        ASSERT_TRUE(console->Connect());
        console.reset();
        ExecSql(folder.DbName(), TProgramFolder::Schema());
        ExecSql(folder.DbName(), {QStringLiteral("CREATE GENERATOR DN_TABLEID_52")});
        console = folder.MakeConsole({});
        ASSERT_TRUE(console->Connect());
        // A fixed version in place of the one of the test program, so that the stored values and
        // the message texts can be written down in the cases.
        console->ProgramVersion = QStringLiteral("1.2.10.0");
    }
    // Reads in a transaction of its own, and so sees only what the console has committed. The
    // column is put into the statement as text, which lets a caller pass an expression such as
    // COUNT(*).
    QVariant Stored(const char* column)
    {
        TFbTransaction tr(console->FIBDatabase);
        tr.Start();
        return FbQueryValue(tr, QStringLiteral("SELECT %1 FROM PARM0001").arg(QString::fromLatin1(column)));
    }
};

// An older or missing stored version is replaced by the program's own. A newer one stays as it is
// in each case: an ordinary user is told to update and stopped, a privileged user is asked and may
// go on.
TEST_F(AppConsoleVersions, CheckTable)
{
    struct TCase
    {
        const char* Name;
        const char* Stored;      // nullptr: the table has no row
        bool Privileged;
        int Answer;              // 0: no question expected
        // The usual message box values: 64 is the information icon with an OK button, 36 is the
        // question icon (32) with Yes and No (4).
        int Flags;
        bool Result;
        const char* After;
    };
    const QString question = QStringLiteral("Вы заходите в программу с старой версией исполняемого файла.\r\n"
                                            "Это может привести к неверной работе программы.\r\n"
                                            "Ваша версия \"1.2.10.0\", требуется версия \"1.3.0.0\".");
    const TCase cases[] = {
        {"first start stores the version silently", nullptr, false, 0, 0, true, "1.2.10.0"},
        {"an older stored version is replaced (numbers, not texts)", "1.2.9.0", false, 0, 0, true, "1.2.10.0"},
        {"the same version", "1.2.10.0", false, 0, 0, true, "1.2.10.0"},
        {"newer stored, ordinary user", "1.3.0.0", false, IDOK, 64, false, "1.3.0.0"},
        {"newer stored, privileged user goes on", "1.3.0.0", true, IDYES, 36, true, "1.3.0.0"},
        {"newer stored, privileged user stops", "1.3.0.0", true, IDNO, 36, false, "1.3.0.0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // PARM0001 is emptied before each case, so it holds either no row or the single one
        // inserted next, and Stored has no choice between rows.
        ExecSql(folder.DbName(), {QStringLiteral("DELETE FROM PARM0001")});
        if (c.Stored)
            ExecSql(folder.DbName(), {QStringLiteral("INSERT INTO PARM0001 (ID_, EXEVER_) VALUES (1, '%1')").arg(QString::fromLatin1(c.Stored))});
        console->PrivilegedUser = c.Privileged;
        TScriptedMessageBoxes boxes;
        if (c.Answer)
            boxes.Queue(c.Answer);
        EXPECT_EQ(console->CheckVersions(), c.Result);
        // Checked after a refusal too, where the newer version must not have been overwritten by
        // the older program.
        EXPECT_EQ(Stored("EXEVER_").toString(), QString::fromLatin1(c.After));
        if (c.Answer) {
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Flags, c.Flags);
            EXPECT_EQ(boxes.Asked()[0].Caption, console->Title);
            // The same question for both kinds of user, ending in a choice for the privileged one
            // and in an instruction for the other.
            EXPECT_EQ(boxes.Asked()[0].Text, c.Privileged ? question + QStringLiteral(" Продолжить?")
                                                           : question + QStringLiteral("\r\nНеобходимо выполнить обновление программы."));
        }
    }
}

// The row is inserted first so that there is a record for the stamp. The time stored is that of
// Sys0002.cds in UTC, so it does not depend on the time zone of the computer.
TEST_F(AppConsoleVersions, StampWritesTheDictionaryFileTime)
{
    ExecSql(folder.DbName(), {QStringLiteral("INSERT INTO PARM0001 (ID_) VALUES (1)")});
    const QDateTime utc = QFileInfo(folder.Path() + QStringLiteral("/Sys0002.cds")).lastModified().toUTC();
    console->StampDictionaryVersion();
    EXPECT_TRUE(console->Restructured);
    const QDateTime stamp = Stored("SYSVER_").toDateTime();
    EXPECT_EQ(stamp.date(), utc.date());
    // Compared to the second only, as the file system and the database keep fractions of a second
    // with different precision.
    EXPECT_EQ(stamp.time().toString(QStringLiteral("hh:mm:ss")), utc.time().toString(QStringLiteral("hh:mm:ss")));
}

TEST_F(AppConsoleVersions, MissingColumnsMeanNoCheck)
{
    ExecSql(folder.DbName(), {QStringLiteral("INSERT INTO PARM0001 (ID_, EXEVER_) VALUES (1, '9.9.9.9')"),
                              QStringLiteral("ALTER TABLE PARM0001 DROP SYSVER_")});
    TScriptedMessageBoxes boxes;
    EXPECT_TRUE(console->CheckVersions());
    EXPECT_TRUE(boxes.Asked().empty());
}

// ---- the console transaction -------------------------------------------------------------

TEST_F(AppConsoleVersions, ConsoleTransaction)
{
    // Committed when the commit is still wanted.
    ASSERT_TRUE(console->StartTransaction());
    EXPECT_TRUE(console->InTransaction());
    // The result is the number of rows the statement changed.
    EXPECT_EQ(console->Storage()->ExecSQL(QStringLiteral("INSERT INTO SPR0001 (ID_, CODE_) VALUES (1, 'один')")), 1);
    EXPECT_TRUE(console->FinishTransaction());
    EXPECT_FALSE(console->InTransaction());
    EXPECT_EQ(Stored("COUNT(*)").toInt(), 0);   // PARM0001 untouched
    {
        // Another transaction finds the row, so the console's finish really committed it and did
        // not just reset its own state.
        TFbTransaction tr(console->FIBDatabase);
        tr.Start();
        EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT CODE_ FROM SPR0001")).toString(), QStringLiteral("один"));
    }
    // A second start while one runs: false, and it joins the owner's transaction: the writes
    // after it are neither committed on their own nor lost, the owner's finish commits them all.
    ASSERT_TRUE(console->StartTransaction());
    console->Storage()->ExecSQL(QStringLiteral("INSERT INTO SPR0001 (ID_, CODE_) VALUES (2, 'два')"));
    // False here is no failure. CommitWanted and TransactionRunning stay true, so the owner's
    // transaction goes on as before.
    EXPECT_FALSE(console->StartTransaction());
    EXPECT_TRUE(console->CommitWanted);
    EXPECT_TRUE(console->TransactionRunning);
    console->Storage()->ExecSQL(QStringLiteral("INSERT INTO SPR0001 (ID_, CODE_) VALUES (4, 'четыре')"));
    // A second transaction on the same attachment. Rows 2 and 4 are already written, but it counts
    // 1, the row committed at the beginning.
    TFbTransaction tr(console->FIBDatabase);
    tr.Start();
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM SPR0001")).toInt(), 1);   // nothing committed yet
    tr.Commit();
    TScriptedMessageBoxes boxes;
    EXPECT_TRUE(console->FinishTransaction());
    EXPECT_TRUE(boxes.Asked().empty());
    // Started anew, so that it sees what has been committed in the meantime: rows 1, 2 and 4 make
    // 3.
    tr.Start();
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM SPR0001")).toInt(), 3);
    tr.Commit();
    // A failed write inside the joined part still undoes the whole transaction.
    ASSERT_TRUE(console->StartTransaction());
    console->Storage()->ExecSQL(QStringLiteral("INSERT INTO SPR0001 (ID_, CODE_) VALUES (5, 'пять')"));
    EXPECT_FALSE(console->StartTransaction());
    // Marks the transaction as one that may not be committed. Nothing is undone yet; that is left
    // to FinishTransaction, which also shows the message, so the answer is queued before it.
    console->MarkTransactionFailed();
    boxes.Queue(IDOK);
    EXPECT_FALSE(console->FinishTransaction());
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Не удалось записать изменения!"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Изменения не сохранены"));
    tr.Start();
    // Still 3: row 5 was written before the second start and is undone along with the rest.
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM SPR0001")).toInt(), 3);
    // A restart keeps what was written so far and goes on in a new transaction.
    tr.Commit();
    ASSERT_TRUE(console->StartTransaction());
    console->Storage()->ExecSQL(QStringLiteral("INSERT INTO SPR0001 (ID_, CODE_) VALUES (3, 'три')"));
    // Commits row 3 and begins again at once. The console stays in a transaction, so the caller
    // still owes it a FinishTransaction.
    console->RestartTransaction();
    EXPECT_TRUE(console->InTransaction());
    EXPECT_TRUE(console->FIBTransaction.Active());
    tr.Start();
    // Rows 1, 2, 4 and 3. The new transaction is still open at this point, so the fourth row can
    // only have come from the commit inside the restart.
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM SPR0001")).toInt(), 4);
    tr.Commit();
    EXPECT_TRUE(console->FinishTransaction());
    // A failed write clears the commit.
    ASSERT_TRUE(console->StartTransaction());
    // Nothing was written this time, and the mark alone is enough to make the finish fail with its
    // message.
    console->MarkTransactionFailed();
    boxes.Queue(IDOK);
    EXPECT_FALSE(console->FinishTransaction());
}

}  // namespace tAppConsoleConnect
