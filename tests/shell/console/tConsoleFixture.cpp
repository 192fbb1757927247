/*
 * Builds, in a temporary directory, what a console needs to start: a dictionary of three data
 * packets written as plain text, and two configurations stored through TAppConfig. MakeConsole
 * opens one of those configurations on a fresh TTestConsole, and MakeConsoleFor points the result
 * at another database. The dictionary rows and Schema() describe the same tables by hand, so a
 * column changed in one has to be changed in the other. The directory is removed together with the
 * TProgramFolder, which therefore has to outlive its consoles.
 */
#include "tConsoleFixture.h"

#include "core/util/uMessageBox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tConsoleFixture {

// The lines go into the packet unescaped, so callers pass finished XML elements whose attribute
// values are already escaped. A failed open makes ASSERT_TRUE return from this function only: the
// caller carries on, with the test already marked as failed.
void WriteCds(const QString& fileName, const QStringList& fields, const QStringList& rows)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\">\n"
                                  "<METADATA>\n<FIELDS>\n");
    for (const QString& f : fields)
        text += QStringLiteral("  ") + f + QLatin1Char('\n');
    text += QStringLiteral("</FIELDS>\n<PARAMS/>\n</METADATA>\n<ROWDATA>\n");
    for (const QString& r : rows)
        text += QStringLiteral("  ") + r + QLatin1Char('\n');
    text += QStringLiteral("</ROWDATA>\n</DATAPACKET>\n");
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes have to match the UTF-8 named in the XML header, since the KIND_ values are
    // Cyrillic.
    f.write(text.toUtf8());
}

void WriteDictionary(const QString& folder)
{
    // The ID_ of a table here is the OWNER_ in the two packets below: SPR0001 has ID_ 20, so its
    // columns are rows 4 and 5 of Sys0002 and its entry in Sys0003 is row 7.
    WriteCds(folder + QStringLiteral("/Sys0001.cds"),
             {QStringLiteral("<FIELD attrname=\"ID_\" fieldtype=\"i8\"/>"),
              QStringLiteral("<FIELD attrname=\"CODE_\" fieldtype=\"string.uni\" WIDTH=\"20\"/>"),
              QStringLiteral("<FIELD attrname=\"KIND_\" fieldtype=\"string.uni\" WIDTH=\"60\"/>"),
              QStringLiteral("<FIELD attrname=\"TABLETYPE_\" fieldtype=\"i8\"/>")},
             {QStringLiteral("<ROW ID_=\"10\" CODE_=\"SYS0001\" KIND_=\"СТРУКТУРА.БД\" TABLETYPE_=\"1\"/>"),
              QStringLiteral("<ROW ID_=\"17\" CODE_=\"SET0003\" KIND_=\"СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ\" TABLETYPE_=\"2\"/>"),
              QStringLiteral("<ROW ID_=\"20\" CODE_=\"SPR0001\" KIND_=\"СПРАВОЧНИК.ТЕСТ\" TABLETYPE_=\"0\"/>"),
              QStringLiteral("<ROW ID_=\"52\" CODE_=\"PARM0001\" KIND_=\"ПАРАМЕТРЫ.ОБЩИЕ\" TABLETYPE_=\"2\"/>"),
              QStringLiteral("<ROW ID_=\"50\" CODE_=\"DOCNUMER\" KIND_=\"ДОКУМЕНТ_НУМЕРАТОР\" TABLETYPE_=\"2\"/>"),
              QStringLiteral("<ROW ID_=\"51\" CODE_=\"LOCKBASE\" KIND_=\"ТАБЛИЦА.БЛОКИРОВКА_ПРОВЕДЕНИЯ\" TABLETYPE_=\"2\"/>")});
    // column(5, 20, "002", "CODE_", "C", 10) yields ID_ 5, OWNER_ 20, FIELD_LEN_ 10 and the fixed
    // FIELD_DEC_ 0. The three strings are filled in by one arg() call, so a percent sign in one of
    // them is not taken for a place marker.
    auto column = [](int id, int owner, const char* code, const char* name, const char* type, int len) {
        return QStringLiteral("<ROW ID_=\"%1\" OWNER_=\"%2\" CODE_=\"%3\" FIELD_NAME=\"%4\" FIELD_TYPE=\"%5\" FIELD_LEN_=\"%6\" FIELD_DEC_=\"0\"/>")
            .arg(id)
            .arg(owner)
            .arg(QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(type))
            .arg(len);
    };
    WriteCds(folder + QStringLiteral("/Sys0002.cds"),
             {QStringLiteral("<FIELD attrname=\"ID_\" fieldtype=\"i8\"/>"), QStringLiteral("<FIELD attrname=\"OWNER_\" fieldtype=\"i8\"/>"),
              QStringLiteral("<FIELD attrname=\"CODE_\" fieldtype=\"string.uni\" WIDTH=\"4\"/>"),
              QStringLiteral("<FIELD attrname=\"FIELD_NAME\" fieldtype=\"string.uni\" WIDTH=\"31\"/>"),
              QStringLiteral("<FIELD attrname=\"FIELD_TYPE\" fieldtype=\"string.uni\" WIDTH=\"1\"/>"),
              QStringLiteral("<FIELD attrname=\"FIELD_LEN_\" fieldtype=\"i8\"/>"), QStringLiteral("<FIELD attrname=\"FIELD_DEC_\" fieldtype=\"i8\"/>")},
             {column(1, 10, "001", "ID_", "N", 9), column(2, 17, "001", "ID_", "N", 9), column(3, 17, "002", "CODE_", "C", 4),
              column(4, 20, "001", "ID_", "N", 9), column(5, 20, "002", "CODE_", "C", 10), column(6, 50, "001", "ID_", "N", 9),
              column(7, 51, "001", "USERNAME_", "C", 32), column(8, 52, "001", "ID_", "N", 9), column(9, 52, "002", "EXEVER_", "C", 20),
              column(30, 52, "003", "SYSVER_", "D", 8)});
    WriteCds(folder + QStringLiteral("/Sys0003.cds"),
             {QStringLiteral("<FIELD attrname=\"ID_\" fieldtype=\"i8\"/>"), QStringLiteral("<FIELD attrname=\"OWNER_\" fieldtype=\"i8\"/>"),
              QStringLiteral("<FIELD attrname=\"CODE_\" fieldtype=\"string.uni\" WIDTH=\"20\"/>")},
             {QStringLiteral("<ROW ID_=\"7\" OWNER_=\"20\" CODE_=\"ID\"/>"), QStringLiteral("<ROW ID_=\"3\" OWNER_=\"17\" CODE_=\"CODE\"/>")});
}

// The database has to exist already. Its name decides how it is reached: the lock tests pass a
// host/port:path name and so go through their server.
void ExecSql(const QString& dbName, const QStringList& statements)
{
    TFbDatabase db;
    db.Attach({dbName, QStringLiteral("DNUSER01"), QStringLiteral("h58vt2ry"), {}, QStringLiteral("UTF8"), 1});
    for (const QString& sql : statements) {
        // A transaction for each statement, because Firebird makes a new table usable for data
        // only once its creation is committed. Statements that ran before a failing one stay in
        // the database.
        TFbTransaction tr(db);
        tr.Start();
        FbExecute(tr, sql);
        tr.Commit();
    }
}

// Lengths follow the FIELD_LEN_ values of the dictionary: USERNAME_ is CHAR(32) here and 32 in
// column 7 of Sys0002.
QStringList TProgramFolder::Schema()
{
    return {QStringLiteral("CREATE TABLE SPR0001 (ID_ INTEGER NOT NULL, CODE_ CHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL)"),
            QStringLiteral("CREATE TABLE LOCKBASE (USERNAME_ CHAR(32) CHARACTER SET WIN1251 COLLATE PXW_CYRL)"),
            QStringLiteral("CREATE TABLE DOCNUMER (ID_ INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE PARM0001 (ID_ INTEGER NOT NULL, EXEVER_ CHAR(20), SYSVER_ DATE)")};
}

// Only the folder for the database is made here; a test that connects creates the database file
// itself.
TProgramFolder::TProgramFolder()
{
    const QDir root(Dir.path());
    for (const char* sub : {"db", "dbf", "forms", "out", "settings"})
        root.mkpath(QString::fromLatin1(sub));
    WriteDictionary(Dir.path());
    TAppConfig cfg(Dir.path(), {});
    // Both configurations share these three settings. The text is split at semicolons into
    // key=value lines, so the temporary path must not contain one.
    const QString common = QStringLiteral("CFGForms=%1/forms;CFGFormsOut=%1/out;CFGIniCommon=%1/settings").arg(Dir.path());
    cfg.WriteConfiguration(QStringLiteral("IB"), QStringList{QStringLiteral("CFGName=Firebird"), QStringLiteral("CFGDBcType=INTERBASE"),
                                                             QStringLiteral("CFGDBCommon=") + DbFolder()}
                                                     + common.split(QLatin1Char(';')));
    cfg.WriteConfiguration(QStringLiteral("DBF"), QStringList{QStringLiteral("CFGName=dBASE"), QStringLiteral("CFGDBcType=DBF"),
                                                              QStringLiteral("CFGDBCommon=") + DbfFolder()}
                                                      + common.split(QLatin1Char(';')));
}

// EXPECT_TRUE is used because the ASSERT macros need a function returning void. If the section
// cannot be opened, the test fails but still receives a console.
std::unique_ptr<TTestConsole> TProgramFolder::MakeConsole(const QStringList& params, const QString& section, const QString& userName)
{
    auto console = std::make_unique<TTestConsole>();
    console->SetConfig(std::make_unique<TAppConfig>(Dir.path(), params));
    EXPECT_TRUE(console->Config()->OpenConfiguration(section));
    console->CurrentUserName = userName;
    return console;
}

std::unique_ptr<TTestConsole> TProgramFolder::MakeConsoleFor(const QString& dbName, const QString& userName)
{
    auto console = MakeConsole({}, QStringLiteral("IB"), userName);
    // Set after MakeConsole has opened the section, so loading the configuration cannot overwrite
    // it, and before anything connects.
    console->Config()->DBName = dbName;
    return console;
}

}  // namespace tConsoleFixture
