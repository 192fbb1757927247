#pragma once
// A small configuration for data-layer tests: a dictionary built in code, an in-memory database
// that answers the data layer's statements (conditions evaluated by the client data set's
// condition language, as the server would) and a context with the console's switches.

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <vector>

namespace DataFixture {

struct TTable
{
    cds::FieldDefs Fields;
    std::vector<std::vector<cds::Value>> Rows;
    int Column(const QString& name) const { return cds::FindFieldDef(Fields, name); }
};

class TTestStorage : public TDnStorage
{
public:
    std::map<QString, TTable> Tables;          // by physical name, upper case
    QStringList Statements;                    // every statement read or executed, in order
    // Refusals: ID_ -> (code, message); each refuses the records of that identifier.
    QMap<qint64, std::pair<int, QString>> Refuse;
    // A number of sendings that are refused with a load error before one goes through.
    int LoadErrors = 0;
    int LoadErrorAfter = 0;   // records written before the load error of a sending
    int Commits = 0, Rollbacks = 0, Sendings = 0;

    std::unique_ptr<cds::Provider> CreateProvider(const QString& tableName) override;
    int ExecSQL(const QString& statement) override;
    bool InTransaction() const override { return FInTransaction; }
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    // The rows of a table whose condition holds (a condition of the client data set's language).
    std::vector<std::vector<cds::Value>> Select(const QString& table, const QString& condition);

private:
    bool FInTransaction = false;
    std::map<QString, TTable> FSnapshot;
};

class TTestContext : public TDnDataContext
{
public:
    TTestContext();
    ~TTestContext() override;

    QString Kind = QStringLiteral("INTERBASE");
    QTemporaryDir Folder;
    TDataDictionary Dict;
    TTestStorage Db;
    bool Budget = false, Snapshot = false, Files = false, NoRestrict = false, Tax = false, Exit = false;
    QHash<QString, QString> Options;
    QHash<QString, QDate> Dates;
    int UserId = 0;
    int LegalEntity = 0;
    bool Users = false;
    QHash<int, int> Generators;               // table number -> last identifier
    bool FailIds = false;
    QHash<QString, TDnDataSet*> Cached;
    QStringList Messages, ErrorLog, Status, Refreshed;
    bool InTr = false;
    int TransactionFailures = 0;

    QString DatabaseKind() const override { return Kind; }
    QString ProgramFolder() const override { return Folder.path() + QStringLiteral("/prog/"); }
    QString DataFolder() const override { return Folder.path() + QStringLiteral("/data/"); }
    QString UserFolder() const override { return Folder.path() + QStringLiteral("/user/"); }
    TDnStorage* Storage() override { return &Db; }
    TDataDictionary& Dictionary() override { return Dict; }
    bool BudgetMode() const override { return Budget; }
    bool ChartSnapshotOn() const override { return Snapshot; }
    bool FileMode() const override { return Files; }
    bool NoRestrictions() const override { return NoRestrict; }
    bool TaxAccounting() const override { return Tax; }
    bool Exiting() const override { return Exit; }
    QString GeneralOption(const QString& name) const override { return Options.value(name); }
    QDate UserOptionDate(const QString& name) const override { return Dates.value(name); }
    int DefaultLegalEntity() const override { return LegalEntity; }
    int CurrentUserId() const override { return UserId; }
    bool UsersLoaded() const override { return Users; }
    int NextTableId(int tableNumber, bool* ok) override;
    TDnDataSet* CachedDataSet(const QString& name) override { return Cached.value(name); }
    void RefreshChartOfAccounts() override { Refreshed << QStringLiteral("chart"); }
    void RefreshDocumentKinds() override { Refreshed << QStringLiteral("documents"); }
    void RebuildPriceTypes() override { Refreshed << QStringLiteral("prices"); }
    void ReloadTaxAccountingReferences() override { Refreshed << QStringLiteral("tax"); }
    void RefreshTaxAnalytics(const QString& key) override { Refreshed << QStringLiteral("analytics ") + key; }
    bool InTransaction() const override { return InTr; }
    void MarkTransactionFailed() override { ++TransactionFailures; }
    void RestartTransaction() override {}
    void AddMessage(const QString& line) override { Messages << line; }
    void SetStatusText(const QString& text) override { Status << text; }
    void WriteErrorLog(const QString& line) override { ErrorLog << line; }

    // Dictionary helpers: a table, and its columns in code order (ID_ and CODE_ are given here).
    void AddTable(const QString& key, const QString& code, int id, int tableType = 0);
    void AddColumns(int owner, std::vector<TDictColumnRow> columns);
    // A database table with the columns of a dictionary table, filled with rows in column order.
    void CreateDbTable(const QString& code, int owner, const std::vector<std::vector<cds::Value>>& rows = {});

private:
    int FColumnId = 1000;
};

// A column row: name, type letter, length, decimals, kind text and referenced table.
TDictColumnRow Col(const QString& name, const QString& type, int len, int dec, const QString& kind,
                   const QString& typeTxt = QString());

// Scripted answers of message boxes; a box nobody expected fails the test.
std::unique_ptr<TScriptedMessageBoxes> NewMessageBoxes();

// Installs a context for the life of a test.
class TContextScope
{
public:
    explicit TContextScope(TDnDataContext* ctx) { SetDnDataContext(ctx); }
    ~TContextScope() { SetDnDataContext(nullptr); }
};

} // namespace DataFixture
