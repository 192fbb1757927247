#pragma once
// A program folder for console tests: config.ini with a Firebird and a dBASE configuration, a
// small data dictionary, and a console that the tests drive.

#include "shell/console/uAppConsoleCustom.h"

#include <QTemporaryDir>

namespace tConsoleFixture {

class TTestConsole : public TAppConsoleCustom
{
public:
    void LogSessionEnd() override {}
    void InitProductInfo() override {}
};

// Writes a ".cds" data packet: field lines and row lines as they stand in the file.
void WriteCds(const QString& fileName, const QStringList& fields, const QStringList& rows);
// The small dictionary: tables SYS0001 (system, 10), SET0003 (17), SPR0001 (20), DOCNUMER (50),
// LOCKBASE (51, no key column), PARM0001 (52, "ПАРАМЕТРЫ.ОБЩИЕ").
void WriteDictionary(const QString& folder);

// Runs SQL in a database of the configuration with the embedded engine (no console attached).
void ExecSql(const QString& dbName, const QStringList& statements);

class TProgramFolder
{
public:
    TProgramFolder();
    QTemporaryDir Dir;
    QString Path() const { return Dir.path(); }
    QString DbFolder() const { return Dir.path() + QStringLiteral("/db"); }
    QString DbName() const { return DbFolder() + QStringLiteral("/CDebeton.gdb"); }
    QString DbfFolder() const { return Dir.path() + QStringLiteral("/dbf"); }
    // A console on configuration "IB" (or "DBF") with the given command-line parameters; the
    // section is opened, nothing is connected.
    std::unique_ptr<TTestConsole> MakeConsole(const QStringList& params, const QString& section = QStringLiteral("IB"),
                                              const QString& userName = QStringLiteral("Иванов"));
    // The same with a database name of its own (a server's database, say).
    std::unique_ptr<TTestConsole> MakeConsoleFor(const QString& dbName, const QString& userName);
    // The schema the console tests use besides the users table.
    static QStringList Schema();
};

}  // namespace tConsoleFixture
