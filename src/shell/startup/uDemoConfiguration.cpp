/*
 * Sets up the demo configuration, its database and the few tables a start needs. CreateIfMissing
 * writes the configuration and its CFGDemo mark, by which IsDemo and DatabaseMissing later
 * recognise it. CreateDatabase makes the file and fills it through CreateStartTables with forced
 * writes off, and RecreateDatabase does the same after dropping an unfinished one.
 * SwitchOnForcedWrites restores them later, which needs the console to detach for a moment.
 */
#include "shell/startup/uDemoConfiguration.h"

#include "core/util/uMessageBox.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uDataBaseOperations.h"
#include "shell/console/uDbFailureMessages.h"

#include <QDir>
#include <QFileInfo>

namespace uDemoConfiguration {

bool CreateIfMissing(const QString& programDir)
{
    const QString dir = TAppConfig::WithTrailingSeparator(programDir);
    // The presence of config.ini alone decides, so an existing configuration is never overwritten
    // here.
    if (QFileInfo::exists(dir + QStringLiteral("config.ini")))
        return false;
    const QString root = dir + QStringLiteral("demo/");
    for (const char* sub : {"Data", "Frm", "FrmOut", "Setup/Global"})
        QDir().mkpath(root + QString::fromLatin1(sub));
    TAppConfig cfg(programDir, {});
    // Every path is built from the program folder: for "C:/App/" the data folder is written as
    // "C:/App/demo/Data". The mark CFGDemo=1 is what IsDemo reads back.
    cfg.WriteConfiguration(SectionName(), {QStringLiteral("CFGName=Демонстрационная база"),
                                           QStringLiteral("CFGDBCommon=") + root + QStringLiteral("Data"),
                                           QStringLiteral("CFGForms=") + root + QStringLiteral("Frm"),
                                           QStringLiteral("CFGIniCommon=") + root + QStringLiteral("Setup/Global"),
                                           QStringLiteral("CFGFormsOut=") + root + QStringLiteral("FrmOut"),
                                           QStringLiteral("CFGDBcType=INTERBASE"), QStringLiteral("CFGDemo=1")});
    cfg.WriteString(QStringLiteral("SETUP"), QStringLiteral("SectionName"), SectionName());
    return true;
}

bool IsDemo(const TAppConfig& config)
{
    // All three conditions are needed. The check for a remote name comes before any look at the
    // file, since DatabaseMissing tests DBName as a path on this machine; a section without the
    // mark counts as not demo.
    return config.IsInterBase && !FbIsRemoteDatabaseName(config.DBName)
           && config.ReadBool(config.OpenedSection(), QStringLiteral("CFGDemo"), false);
}

bool DatabaseMissing(const TAppConfig& config)
{
    return IsDemo(config) && !QFileInfo::exists(config.DBName);
}

bool RecreateDatabase(TAppConsoleCustom& console)
{
    // When the drop fails, for instance because another program holds the file, nothing is created
    // and the user is asked to close it and start again.
    try {
        console.DropDatabase();
    } catch (const EFirebirdError& e) {
        ShowMessageBox(QStringLiteral("Не удалось удалить демонстрационную базу данных, создание которой было прервано:\r\n")
                           + console.Config()->DBName + QStringLiteral("\r\nЗакройте другие программы, работающие с ней, и "
                                                                       "запустите программу снова.\r\n")
                           + e.Text(),
                       QStringLiteral("Создание демонстрационной базы"), MB_ICONERROR);
        return false;
    }
    return CreateDatabase(console);
}

QStringList StartTablesStatements()
{
    // The session table and the rights book, so that a start works before the whole dictionary
    // is built; the maintenance replaces them by the dictionary's definitions.
    const QString cyr = QStringLiteral(" CHARACTER SET WIN1251 COLLATE PXW_CYRL");
    // QString::arg replaces every %1 in a statement, so one call gives all text columns the same
    // character set and collation.
    return {
        QStringLiteral("CREATE TABLE TECH0001 (IDUSER_ INTEGER, DATE_ CHAR(10)%1, TIME_ CHAR(8)%1, COMPNAME_ CHAR(12)%1, "
                       "EXCLUSIVE_ CHAR(1)%1, REBOOT_ CHAR(1)%1, TIMETICK_ INTEGER, IDSESSION_ NUMERIC(10,0), PROGVER_ CHAR(10)%1)")
            .arg(cyr),
        QStringLiteral("CREATE TABLE SET0103 (ID_ INTEGER NOT NULL, CONNECT_ INTEGER, OWNER_ INTEGER, PARENT_ INTEGER, "
                       "CODE_ CHAR(20)%1, DESCR_ CHAR(150)%1, ELEMENT_ CHAR(1)%1, DEL_ CHAR(1)%1, LVL_ INTEGER, "
                       "HELPCONT_ INTEGER, ISREAD_ CHAR(1)%1, ISWRITE_ CHAR(1)%1, KIND_ CHAR(60)%1, IDGROUP_ INTEGER)")
            .arg(cyr),
    };
}

bool CreateDatabase(TAppConsoleCustom& console)
{
    console.CreateDatabase();
    // The console's call gives no result that is used here; the existence of the file tells
    // whether it worked.
    if (!QFileInfo::exists(console.Config()->DBName))
        return false;
    // Nothing else has the new file open: its first build writes without waiting for the disk.
    return CreateStartTables(console, 0);
}

bool CreateStartTables(TAppConsoleCustom& console, int forcedWrites)
{
    const QStringList statements = StartTablesStatements();
    try {
        // Uses an attachment of its own, not the console's, and it ends with this block. That
        // attachment also carries the forced-writes setting to the database.
        TFbDatabase db;
        db.Attach({console.Config()->DBName, console.Config()->DBUser(), console.Config()->DBPassword(), {},
                   QStringLiteral("UTF8"), 1, forcedWrites});
        for (const QString& sql : statements) {
            // Each table is committed separately. If the second statement fails, the first table
            // stays in the database although the result is false.
            TFbTransaction tr(db);
            tr.Start();
            FbExecute(tr, sql);
            tr.Commit();
        }
    } catch (const EFirebirdError& e) {
        uDbFailureMessages::Show(e, console.Config()->DBName, uDbFailureMessages::TOperation::Create);
        return false;
    }
    return true;
}

bool SwitchOnForcedWrites(TAppConsoleCustom& console)
{
    // False also covers a console that is not connected; in both cases its attachment is left as
    // it was.
    if (!console.FIBDatabase.Connected() || console.FIBDatabase.ForcedWrites())
        return false;
    // The parameters are copied while the console is still attached, then reused with only the
    // forced-writes setting changed.
    TFbConnectParams params = console.FIBDatabase.Params();
    console.CloseDatabase();
    {
        // The block ends this attachment before the console opens the database again, so the
        // switch is made while neither overlaps the other.
        TFbDatabase lone;
        params.ForcedWrites = 1;
        lone.Attach(params);
    }
    console.OpenDatabase();
    return true;
}

}  // namespace uDemoConfiguration
