#pragma once
// The configuration's database as the data layer uses it: providers that read and write one
// table by statement, direct statements and the database's transaction. The console gives one
// for the configuration's Firebird database or dBASE folder (TDnDataContext::Storage).

#include <QString>
#include <QVariant>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/cds/uCdsProvider.h"

class TDnStorage;

// A provider that a data set keeps for as long as it lives. It forwards to the storage's own
// provider while the storage exists. When the storage goes (the database was opened anew, a
// restructuring reconnected it), the inner provider is freed while the storage's transactions
// still exist, and every later call fails with a clear error instead of reaching freed objects;
// the data set then asks the new storage for a new provider.
class TDnStorageProvider final : public cds::Provider
{
public:
    TDnStorageProvider(TDnStorage* storage, std::unique_ptr<cds::Provider> inner);
    ~TDnStorageProvider() override;

    bool Attached() const { return FInner != nullptr; }

    cds::FieldDefs OpenStatement(const QString& statement) override;
    bool OpenStatementColumns(const QString& statement, const std::vector<bool>& wanted, cds::FieldDefs& defs) override;
    bool BindParams(const QString& statement, const std::vector<cds::Value>& params) override;
    bool Fetch(int maxRows, cds::RowSink& sink) override;
    void CloseStatement() override;
    void BeginApply(const cds::Delta& delta) override;
    void ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record) override;
    void EndApply(const cds::ApplyResult& result) override;

private:
    friend class TDnStorage;
    cds::Provider& Inner() const;
    void Detach();

    TDnStorage* FStorage;
    std::unique_ptr<cds::Provider> FInner;
};

class TDnStorage
{
public:
    virtual ~TDnStorage();

    // A provider over one physical table that stays safe to hold after this storage is gone
    // (see TDnStorageProvider). Data sets keep these; short-lived users may call
    // CreateProvider directly.
    std::unique_ptr<TDnStorageProvider> BoundProvider(const QString& tableName);
    // Frees the inner providers of every bound provider still handed out. A storage whose
    // providers use its own members calls this first in its destructor.
    void DetachProviders();

    // A provider over the database for the statements of one physical table; its sendings
    // write that table. Providers share the storage's transaction.
    virtual std::unique_ptr<cds::Provider> CreateProvider(const QString& tableName) = 0;

    // Executes a statement that returns no rows; the number of rows it touched. Throws
    // cds::Error when the database refuses it.
    virtual int ExecSQL(const QString& statement) = 0;
    // The same with values bound to the statement's "?" markers in order (numbers, texts, dates
    // travel as values, never as statement text); prepared statements may be kept for reuse.
    // A storage without bound values throws cds::Error.
    virtual int ExecSQLParams(const QString& statement, const QVariantList& params);
    // A SELECT with bound values: the values of every row it returns.
    virtual std::vector<QVariantList> SelectParams(const QString& statement, const QVariantList& params);

    // The transaction that sendings and direct statements run in. Start opens one when none
    // runs; Commit and Rollback end it.
    virtual bool InTransaction() const = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // Frees the statements kept prepared for reuse: called before the structure of the
    // database changes. Nothing for kinds that keep none.
    virtual void ForgetPreparedStatements() {}

    // dBASE: the database is disconnected and connected again after each commit, so that
    // other workstations see the written files at once. Nothing for other kinds.
    virtual void Reconnect() {}

    // dBASE: tables whose production index is missing open without it until the system is
    // reindexed; the table files themselves are left as they are. Nothing for other kinds.
    virtual void OpenWithoutMissingIndexes() {}

private:
    friend class TDnStorageProvider;
    std::mutex FProvidersLock;
    std::vector<TDnStorageProvider*> FProviders;
};
