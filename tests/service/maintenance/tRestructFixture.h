#pragma once
// A program folder for the maintenance tests: config.ini with a Firebird ("IB") and a dBASE
// ("DBF") configuration, a data dictionary (the shipped one or a small one written here), the
// seed rows, and a console connected to one of the configurations.

#include "shell/console/uAppConsoleCustom.h"

#include <QTemporaryDir>

#include <memory>

namespace tRestructFixture {

class TTestConsole : public TAppConsoleCustom
{
public:
    void LogSessionEnd() override {}
    void InitProductInfo() override {}
};

// One column of the small dictionary: name, type, length, decimals, default.
struct TCol
{
    const char* Name;
    const char* Type;
    int Len;
    int Dec;
    const char* Def;
};

struct TTab
{
    int Id;
    const char* Code;
    const char* Kind;
    std::vector<TCol> Cols;
    std::vector<std::pair<const char*, const char*>> Indexes;   // code, column list
    std::vector<const char*> UniqueIndexes = {};                 // codes of the unique ones
};

class TProgramFolder
{
public:
    // shipped: the dictionary and seed rows of data/; otherwise an empty dictionary until
    // WriteDictionary is called.
    explicit TProgramFolder(bool shipped);
    QTemporaryDir Dir;
    QString Path() const { return Dir.path() + QLatin1Char('/'); }
    QString DbName() const { return Dir.path() + QStringLiteral("/db/CDebeton.gdb"); }
    QString DbfFolder() const { return Dir.path() + QStringLiteral("/dbf/"); }
    void WriteDictionary(const std::vector<TTab>& tables);
    // A connected console ("IB" creates the database when it does not exist yet).
    std::unique_ptr<TTestConsole> Connect(const QString& section, const QStringList& params = {});
};

// A text the column descriptions can point into for the rest of the run.
const char* Keep(const QString& text);
// A book's columns as the shipped dictionary sources give them.
std::vector<TCol> ShippedColumns(const QString& tableKey);
// The position of a column in a table of the small dictionary; -1 when it has none.
int ColumnIndex(const TTab& table, const char* name);

// Restructures the configuration from the folder's dictionary through a console of its own, no
// question expected; the operation's result (1 done).
int RestructureOnce(TProgramFolder& folder, const QString& section);
// The rows of a table matching the condition, counted on the configuration's storage (the Firebird
// database, or the dBASE folder through the console).
int CountRows(TProgramFolder& folder, TTestConsole& console, bool dbf, const QString& table, const QString& where);

// A new Firebird database (a file, or "host/port:path" on a server) owned by the program's user.
void FbCreate(const QString& dbName, int pageSize = 4096);
// Statements on the configuration's Firebird database, each committed.
void FbExec(const QString& dbName, const QStringList& statements);
std::vector<std::vector<QVariant>> FbRows(const QString& dbName, const QString& select);

}  // namespace tRestructFixture
