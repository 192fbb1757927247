#pragma once
// The configuration's database as the data layer uses it: providers that read and write one
// table by statement, direct statements and the database's transaction. The console gives one
// for the configuration's Firebird database or dBASE folder (TDnDataContext::Storage).

#include <QString>
#include <memory>

#include "platform/cds/uCdsProvider.h"

class TDnStorage
{
public:
    virtual ~TDnStorage() = default;

    // A provider over the database for the statements of one physical table; its sendings
    // write that table. Providers share the storage's transaction.
    virtual std::unique_ptr<cds::Provider> CreateProvider(const QString& tableName) = 0;

    // Executes a statement that returns no rows; the number of rows it touched. Throws
    // cds::Error when the database refuses it.
    virtual int ExecSQL(const QString& statement) = 0;

    // The transaction that sendings and direct statements run in. Start opens one when none
    // runs; Commit and Rollback end it.
    virtual bool InTransaction() const = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // dBASE: the database is disconnected and connected again after each commit, so that
    // other workstations see the written files at once. Nothing for other kinds.
    virtual void Reconnect() {}

    // dBASE: tables whose production index is missing open without it until the system is
    // reindexed; the table files themselves are left as they are. Nothing for other kinds.
    virtual void OpenWithoutMissingIndexes() {}
};
