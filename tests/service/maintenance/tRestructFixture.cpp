/*
 * Gives the restructuring tests a disposable program folder and the means to look into its
 * databases from outside. A test builds the folder, with the shipped dictionary or one written
 * from its own table descriptions, then opens a console on the Firebird or the dBASE section or
 * runs one restructuring. The Fb functions open an attachment of their own for each call, so they
 * see only what the console has committed. Both sections live in one folder but keep their data in
 * separate directories.
 */
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/cds/uCdsFile.h"
#include "platform/firebird/uFbClient.h"
#include "platform/dbase/uDbfDatabase.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

#include <deque>

namespace tRestructFixture {

// A question nobody expected fails the test instead of waiting for an answer.
const bool kReporterInstalled = [] {
    // Runs as the initialiser of a namespace constant, so no test has to call it. ADD_FAILURE
    // records the failure without leaving the function that asked.
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return true;
}();

// With shipped false the folder holds no dictionary until WriteDictionary is called. Both
// configurations are written either way, and the section name given to Connect chooses between
// them.
TProgramFolder::TProgramFolder(bool shipped)
{
    const QDir root(Dir.path());
    for (const char* sub : {"db", "dbf", "forms", "out", "settings", "seed"})
        root.mkpath(QString::fromLatin1(sub));
    if (shipped) {
        const QDir dict(QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
        // File names are appended straight to Path(), which therefore has to end with a separator,
        // whereas Dir.path() gets its slash written out below.
        for (const QString& f : dict.entryList({QStringLiteral("*.cds")}, QDir::Files))
            QFile::copy(dict.filePath(f), Path() + f);
        const QDir seed(QStringLiteral(DN_SOURCE_DIR "/data/seed"));
        for (const QString& f : seed.entryList({QStringLiteral("*.cds")}, QDir::Files))
            QFile::copy(seed.filePath(f), Path() + QStringLiteral("seed/") + f);
    }
    TAppConfig cfg(Dir.path(), {});
    const QStringList common{QStringLiteral("CFGForms=%1forms").arg(Path()), QStringLiteral("CFGFormsOut=%1out").arg(Path()),
                             QStringLiteral("CFGIniCommon=%1settings").arg(Path())};
    cfg.WriteConfiguration(QStringLiteral("IB"), QStringList{QStringLiteral("CFGName=Firebird"), QStringLiteral("CFGDBcType=INTERBASE"),
                                                             QStringLiteral("CFGDBCommon=") + Dir.path() + QStringLiteral("/db")}
                                                     + common);
    cfg.WriteConfiguration(QStringLiteral("DBF"), QStringList{QStringLiteral("CFGName=dBASE"), QStringLiteral("CFGDBcType=DBF"),
                                                              QStringLiteral("CFGDBCommon=") + Dir.path() + QStringLiteral("/dbf")}
                                                      + common);
}

// Writes three linked packets: tables, their columns and their indexes, where OWNER_ of the last
// two holds the ID_ of the table. Row values are matched to fields by position, so a field added
// to a list needs its value at the same place in every push_back for that packet.
void TProgramFolder::WriteDictionary(const std::vector<TTab>& tables)
{
    using cds::FieldDef;
    using cds::FieldType;
    cds::DataPacket t, c, x;
    t.fields = {FieldDef(QStringLiteral("ID_"), FieldType::Integer), FieldDef(QStringLiteral("ELEMENT_"), FieldType::String, 1),
                FieldDef(QStringLiteral("CODE_"), FieldType::String, 20), FieldDef(QStringLiteral("DESCR_"), FieldType::String, 100),
                FieldDef(QStringLiteral("KIND_"), FieldType::String, 60), FieldDef(QStringLiteral("TABLETYPE_"), FieldType::Integer),
                FieldDef(QStringLiteral("DEL_"), FieldType::String, 1)};
    c.fields = {FieldDef(QStringLiteral("ID_"), FieldType::Integer), FieldDef(QStringLiteral("OWNER_"), FieldType::Integer),
                FieldDef(QStringLiteral("CODE_"), FieldType::String, 3), FieldDef(QStringLiteral("FIELD_NAME"), FieldType::String, 31),
                FieldDef(QStringLiteral("FIELD_TYPE"), FieldType::String, 1), FieldDef(QStringLiteral("FIELD_LEN_"), FieldType::Integer),
                FieldDef(QStringLiteral("FIELD_DEC_"), FieldType::Integer), FieldDef(QStringLiteral("DEFVALUE_"), FieldType::String, 50),
                FieldDef(QStringLiteral("DEL_"), FieldType::String, 1)};
    x.fields = {FieldDef(QStringLiteral("ID_"), FieldType::Integer), FieldDef(QStringLiteral("OWNER_"), FieldType::Integer),
                FieldDef(QStringLiteral("CODE_"), FieldType::String, 20), FieldDef(QStringLiteral("DESCR_"), FieldType::String, 250),
                FieldDef(QStringLiteral("EXPRES_"), FieldType::String, 1), FieldDef(QStringLiteral("DESC_"), FieldType::String, 1),
                FieldDef(QStringLiteral("DEL_"), FieldType::String, 1), FieldDef(QStringLiteral("UNIQUE_"), FieldType::String, 1)};
    // The dictionary lists its own table first, under id 1, so the ids of the tables passed in
    // have to start above it.
    t.rows.push_back({1, QStringLiteral("1"), QStringLiteral("SYS0001"), QStringLiteral("Таблицы"), QStringLiteral("СТРУКТУРА.БД"), 1,
                      QStringLiteral("0")});
    // These two run on through all tables, while n restarts for each. Tables of 2 and 3 columns
    // get column ids 1 to 5, but codes 001, 002 and then 001, 002, 003.
    int colId = 0, idxId = 0;
    for (const TTab& tab : tables) {
        t.rows.push_back({tab.Id, QStringLiteral("1"), QString::fromLatin1(tab.Code), QStringLiteral("Таблица ") + QString::fromLatin1(tab.Code),
                          QString::fromUtf8(tab.Kind), 2, QStringLiteral("0")});
        int n = 0;
        // A null Def leaves the default blank, whereas an empty text would be stored as a string.
        // CODE_ is three characters wide, which holds up to 999 columns.
        for (const TCol& col : tab.Cols)
            c.rows.push_back({++colId, tab.Id, QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0')), QString::fromLatin1(col.Name),
                              QString::fromLatin1(col.Type), col.Len, col.Dec,
                              col.Def ? cds::Value(QString::fromUtf8(col.Def)) : cds::Value(), QStringLiteral("0")});
        for (const auto& [code, cols] : tab.Indexes) {
            // Both sides are bare char pointers, so they are wrapped to compare the text and not
            // the addresses.
            const bool unique = std::any_of(tab.UniqueIndexes.begin(), tab.UniqueIndexes.end(),
                                            [&](const char* u) { return QLatin1String(u) == QLatin1String(code); });
            // EXPRES_ is "1" when the index has several columns: "OWNER_;CODE_" gives "1", "ID_"
            // gives "0".
            x.rows.push_back({++idxId, tab.Id, QString::fromLatin1(code), QString::fromLatin1(cols),
                              QString::fromLatin1(cols).contains(QLatin1Char(';')) ? QStringLiteral("1") : QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("0"), unique ? QStringLiteral("1") : QStringLiteral("0")});
        }
    }
    cds::WriteDataPacket(Path() + QStringLiteral("Sys0001.cds"), t);
    cds::WriteDataPacket(Path() + QStringLiteral("Sys0002.cds"), c);
    cds::WriteDataPacket(Path() + QStringLiteral("Sys0003.cds"), x);
}

// Returns the console even when opening fails: ASSERT cannot be used in a function that returns a
// value, so the EXPECTs only record the failure.
std::unique_ptr<TTestConsole> TProgramFolder::Connect(const QString& section, const QStringList& params)
{
    auto console = std::make_unique<TTestConsole>();
    QStringList p = params;
    // Looked up before connecting, since afterwards the file exists in either case. A database
    // already at DbName() is opened as it is, without CREATEDB and without the change of forced
    // writes below.
    const bool created = section == QLatin1String("IB") && !QFile::exists(DbName());
    if (created)
        p.prepend(QStringLiteral("CREATEDB"));
    console->SetConfig(std::make_unique<TAppConfig>(Dir.path(), p));
    EXPECT_TRUE(console->Config()->OpenConfiguration(section));
    EXPECT_TRUE(console->Connect());
    if (created && console->FIBDatabase.Connected()) {
        // A test's database need not survive the machine: it writes without waiting for the
        // disk (switched while the console's attachment is the only one, and closed).
        TFbConnectParams lone = console->FIBDatabase.Params();
        // Changes a copy of the parameters. Firebird keeps this setting in the database file, so
        // one short attachment is enough, and its block ends before the console opens the database
        // again.
        lone.ForcedWrites = 0;
        console->CloseDatabase();
        {
            TFbDatabase db;
            db.Attach(lone);
        }
        console->OpenDatabase();
    }
    return console;
}

// TCol and TTab hold bare char pointers, so texts read at run time need an owner that lives as
// long as the program. A deque does not move its elements on push_back, which keeps earlier
// pointers valid. Nothing is ever removed, and there is no lock, so call it from one thread.
const char* Keep(const QString& text)
{
    static std::deque<QByteArray> texts;
    texts.push_back(text.toUtf8());
    return texts.back().constData();
}

// Gives the zero-based position of an exact, case-sensitive match, or -1, which has to be tested
// before it is used as an index.
int ColumnIndex(const TTab& table, const char* name)
{
    for (size_t i = 0; i < table.Cols.size(); ++i)
        if (QLatin1String(table.Cols[i].Name) == QLatin1String(name))
            return int(i);
    return -1;
}

// An unreadable file and an unknown key both give an empty vector, so a test should check that it
// got columns.
std::vector<TCol> ShippedColumns(const QString& tableKey)
{
    QFile f(QStringLiteral(DN_SOURCE_DIR "/data/dictionary/src/columns.tsv"));
    std::vector<TCol> cols;
    if (!f.open(QIODevice::ReadOnly))
        return cols;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList p = in.readLine().split(QLatin1Char('\t'));
        // Splitting keeps empty fields, so a line ending in a tab still has its seventh field, and
        // an empty one there means no default. Shorter lines are passed over.
        if (p.size() > 6 && p.at(0) == tableKey)
            cols.push_back({Keep(p.at(2)), Keep(p.at(3)), p.at(4).toInt(), p.at(5).toInt(), p.at(6).isEmpty() ? nullptr : Keep(p.at(6))});
    }
    return cols;
}

// Makes a database without a console, for tests that need their own page size. Made at the
// folder's DbName(), it keeps a later Connect from creating one.
void FbCreate(const QString& dbName, int pageSize)
{
    TFbCreateParams p;
    p.DatabaseName = dbName;
    p.User = QStringLiteral("DNUSER01");
    p.Password = QStringLiteral("h58vt2ry");
    p.PageSize = pageSize;
    TFbDatabase::Create(p);
}

// Each statement is committed by itself, because Firebird lets later statements use a new table
// only after the commit. If one fails, those before it stay in the database.
void FbExec(const QString& dbName, const QStringList& statements)
{
    TFbDatabase db;
    db.Attach({dbName, QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    for (const QString& sql : statements) {
        TFbTransaction tr(db);
        tr.Start();
        FbExecute(tr, sql);
        tr.Commit();
    }
}

// The rows are fetched as values inside the transaction, so they remain usable after the
// attachment is gone.
std::vector<std::vector<QVariant>> FbRows(const QString& dbName, const QString& select)
{
    TFbDatabase db;
    db.Attach({dbName, QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    TFbTransaction tr(db);
    tr.Start();
    auto rows = FbQueryRows(tr, select);
    tr.Commit();
    return rows;
}

// The script holds no answers, so any question during the operation is an unexpected one. It
// starts after Connect and does not cover boxes shown there. The console is gone on return, and
// the operation's code is passed on unchanged.
int RestructureOnce(TProgramFolder& folder, const QString& section)
{
    auto console = folder.Connect(section);
    TScriptedMessageBoxes quiet;
    return RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure);
}

// Firebird is counted over a separate attachment, so uncommitted changes of the console are left
// out, while dBASE is read through the console itself. The condition is pasted after WHERE and
// cannot be empty; pass one that holds for every row to count them all.
int CountRows(TProgramFolder& folder, TTestConsole& console, bool dbf, const QString& table, const QString& where)
{
    if (!dbf)
        return FbRows(folder.DbName(), QStringLiteral("select count(*) from %1 where %2").arg(table, where))[0][0].toInt();
    return int(console.DtbsCommon->Select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where))->RowCount());
}

}  // namespace tRestructFixture
