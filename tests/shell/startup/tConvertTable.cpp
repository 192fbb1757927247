// The table converter: a dBASE folder into a Firebird configuration with Cyrillic, quotes and
// empty values intact; a run killed midway leaves the destination table as it was.
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/firebird/uFbClient.h"
#include "shell/startup/uConvertTable.h"
#include "shell/console/tConsoleFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

namespace tConvertTable {

using tConsoleFixture::TProgramFolder;

// The source folder: the tables of the small dictionary as dBASE files.
void WriteSourceFolder(const QString& folder)
{
    QDir().mkpath(folder);
    using dbase::TDbfFieldDef;
    // Creates the file, reopens it and appends all rows in one transaction, which is committed
    // once at the end. It captures the folder by reference and is used only inside this function.
    auto make = [&](const char* name, const std::vector<TDbfFieldDef>& fields, const std::vector<std::vector<QVariant>>& rows) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".DBF");
        dbase::TDbfTable::Create(path, fields, dbase::TDbfLevel::dBase7);
        dbase::TDbfTable table(path);
        table.Open({true, true});
        dbase::TDbfTransaction tr(table);
        for (const auto& row : rows) {
            std::vector<std::pair<int, QVariant>> values;
            // A value is tied to its field by position alone, so each row must list its values in
            // the order of the field definitions.
            for (size_t i = 0; i < row.size(); ++i)
                values.emplace_back(int(i), row[i]);
            tr.Append(values);
        }
        tr.Commit();
    };
    // The rows cover what a conversion through SQL text could spoil: Cyrillic with Ё, an
    // apostrophe, double quotes, and a row with neither number nor text.
    make("SPR0001", {TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0), TDbfFieldDef::Char(QStringLiteral("CODE_"), 10)},
         {{1, QStringLiteral("Ёжик")}, {2, QStringLiteral("O'Brien")}, {3, QStringLiteral("\"Кавычки\"")}, {QVariant(), QString()}});
    // Row 5 has an empty date and row 6 an empty text beside a leap day, so each kind of empty
    // value stands next to a filled one.
    make("PARM0001",
         {TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0), TDbfFieldDef::Char(QStringLiteral("EXEVER_"), 20),
          TDbfFieldDef::Date(QStringLiteral("SYSVER_"))},
         {{5, QStringLiteral("1.0.0.1"), QVariant()}, {6, QString(), QDate(2024, 2, 29)}});
    make("DOCNUMER", {TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0)}, {{1}});
    // A table without rows must go through the conversion too.
    make("LOCKBASE", {TDbfFieldDef::Char(QStringLiteral("USERNAME_"), 32)}, {});
    make("SET0003", {TDbfFieldDef::Numeric(QStringLiteral("ID_"), 9, 0), TDbfFieldDef::Char(QStringLiteral("CODE_"), 4)},
         {{1, QStringLiteral("0001")}});
}

// Opens a connection of its own for each call, so it sees only what other connections have
// committed. The rows are fetched before the commit and outlive the connection.
std::vector<TFbRow> Rows(const QString& dbName, const QString& sql)
{
    TFbDatabase db;
    // UTF8 is the character set of the connection, so Cyrillic can be compared directly with the
    // literals in the tests.
    db.Attach({dbName, QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    auto rows = FbQueryRows(tr, sql);
    tr.Commit();
    return rows;
}

// A Firebird configuration with the schema of the small dictionary.
std::unique_ptr<tConsoleFixture::TTestConsole> Destination(TProgramFolder& folder, bool create)
{
    auto console = folder.MakeConsole(create ? QStringList{QStringLiteral("createdb")} : QStringList{});
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(console->Connect());
    if (create)
        tConsoleFixture::ExecSql(folder.DbName(), TProgramFolder::Schema());
    return console;
}

TEST(ConvertTable, DbfFolderIntoFirebirdKeepsTextsAndEmptyValues)
{
    TProgramFolder folder;
    const QString source = folder.Path() + QStringLiteral("/old");
    WriteSourceFolder(source);
    auto console = Destination(folder, true);
    // A row that is not in the source. The result must have exactly four rows, so this one has to
    // be gone: the conversion replaces the contents and does not add to them.
    tConsoleFixture::ExecSql(folder.DbName(), {QStringLiteral("insert into SPR0001 values (99, 'старое')")});
    TTableConverter converter(*console);
    converter.Source = TTableConverter::srcDbf;
    converter.Path = source + QLatin1Char('/');
    QStringList seen;
    converter.OnTable = [&](const QString& d, int, int) { seen << d; };
    // One answer for each of the two messages of a successful run, the completion and the request
    // to reindex, in that order.
    TScriptedMessageBoxes answers({IDOK, IDOK});
    ASSERT_TRUE(converter.Run());
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Конвертация произведена!"));
    EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Выполните переиндексацию!"));
    // The console is released before the tables are read back through the separate connections of
    // Rows().
    console.reset();
    // The order fixes the indexes below: the empty number became 0 and sorts first, followed by 1,
    // 2 and 3. trimmed() lets a value padded to the column width compare equal.
    const auto spr = Rows(folder.DbName(), QStringLiteral("select ID_, CODE_ from SPR0001 order by ID_"));
    ASSERT_EQ(spr.size(), 4u);
    EXPECT_EQ(spr[0][0].toInt(), 0);   // an empty number becomes 0
    EXPECT_EQ(spr[1][1].toString().trimmed(), QStringLiteral("Ёжик"));
    EXPECT_EQ(spr[2][1].toString().trimmed(), QStringLiteral("O'Brien"));
    EXPECT_EQ(spr[3][1].toString().trimmed(), QStringLiteral("\"Кавычки\""));
    const auto parm = Rows(folder.DbName(), QStringLiteral("select ID_, EXEVER_, SYSVER_ from PARM0001 order by ID_"));
    ASSERT_EQ(parm.size(), 2u);
    EXPECT_TRUE(parm[0][2].isNull());   // an empty date becomes null
    EXPECT_EQ(parm[1][2].toDate(), QDate(2024, 2, 29));
}

TEST(ConvertTable, SameKindOrMissingFolderIsRefused)
{
    TProgramFolder folder;
    auto console = Destination(folder, true);
    TTableConverter converter(*console);
    converter.Source = TTableConverter::srcDbf;
    converter.Path = folder.Path() + QStringLiteral("/нет/такого/");
    {
        // The script lives only in this block, so the message of the missing folder is not counted
        // with that of the second refusal.
        TScriptedMessageBoxes answers({IDOK});
        EXPECT_FALSE(converter.Run());
        EXPECT_EQ(answers.Asked().at(0).Text, QStringLiteral("Каталог исходных баз не найден!"));
    }
    // The destination is itself a Firebird database, so this source is of the same kind. The path
    // names a database that exists, which leaves the kind as the reason for the refusal.
    converter.Source = TTableConverter::srcInterbase;
    converter.Path = folder.DbName();
    TScriptedMessageBoxes answers({IDOK});
    EXPECT_FALSE(converter.Run());
    EXPECT_EQ(answers.Asked().size(), 1u);
    // A path that ends in a slash is taken as a folder and gets the standard file name; a path
    // that names a file comes back unchanged.
    EXPECT_EQ(TTableConverter::SourceDatabaseName(QStringLiteral("/data/")), QStringLiteral("/data/CDebeton.GDB"));
    EXPECT_EQ(TTableConverter::SourceDatabaseName(QStringLiteral("/data/old.gdb")), QStringLiteral("/data/old.gdb"));
}

// The child run of the next test: converts and dies in the middle of SPR0001.
TEST(ConvertTableChild, DiesMidway)
{
    // The variable carries the folder prepared by the parent test. In an ordinary run of all tests
    // it is not set and the test skips itself.
    const QString path = qEnvironmentVariable("DN_CONVERTER_CHILD");
    if (path.isEmpty())
        GTEST_SKIP() << "run by ConvertTable.KilledRunLeavesTheTableAsItWas";
    // Built by hand on the existing folder: the parent owns that folder and its database and
    // examines them after this process has died.
    auto console = std::make_unique<tConsoleFixture::TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(path, QStringList{}));
    console->Config()->OpenConfiguration(QStringLiteral("IB"));
    ASSERT_TRUE(console->Connect());
    TTableConverter converter(*console);
    converter.Source = TTableConverter::srcDbf;
    converter.Path = path + QStringLiteral("/old/");
    converter.OnRow = [](const QString& table, int row) {
        // SPR0001 has four source rows, so at row 2 the table is only partly converted. _exit ends
        // the process at once, without destructors or exit handlers, so nothing in this process
        // can roll back or commit in an orderly way.
        if (table == QLatin1String("SPR0001") && row == 2)
            _exit(3);
    };
    TScriptedMessageBoxes answers;
    converter.Run();
}

TEST(ConvertTable, KilledRunLeavesTheTableAsItWas)
{
    TProgramFolder folder;
    folder.Dir.setAutoRemove(true);
    WriteSourceFolder(folder.Path() + QStringLiteral("/old"));
    {
        // The console is destroyed at the end of the block, so this process no longer holds its
        // connection when the child opens the same database.
        auto console = Destination(folder, true);
    }
    tConsoleFixture::ExecSql(folder.DbName(), {QStringLiteral("insert into SPR0001 values (99, 'старое')")});
    QProcess child;
    // The child gets the whole environment of this process plus the one variable; an environment
    // with that variable alone would lack settings such as library paths.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DN_CONVERTER_CHILD"), folder.Path());
    child.setProcessEnvironment(env);
    // Starts this same test program with a filter that leaves only the child test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ConvertTableChild.DiesMidway")});
    ASSERT_TRUE(child.waitForFinished(120000));
    // Code 3 can come only from the _exit in the child's row callback; gtest itself ends with 0 or
    // 1. Without this check a child that failed before converting would also leave the table
    // untouched and the test would pass for nothing.
    EXPECT_EQ(child.exitCode(), 3) << child.readAll().toStdString();
    const auto spr = Rows(folder.DbName(), QStringLiteral("select ID_, CODE_ from SPR0001"));
    // The old row is there and none of the new ones, so neither the removal of the old contents
    // nor the first inserts had been committed.
    ASSERT_EQ(spr.size(), 1u);
    EXPECT_EQ(spr[0][0].toInt(), 99);
    EXPECT_EQ(spr[0][1].toString().trimmed(), QStringLiteral("старое"));
}

}  // namespace tConvertTable
