#pragma once
// The configuration's Firebird database as the data layer uses it: providers per table, direct
// statements and the database's default transaction.

#include "core/data/uDataStorage.h"
#include "platform/firebird/uFbClient.h"

#include <QHash>
#include <unordered_map>

class TFbDnStorage : public TDnStorage
{
public:
    // Writes and statements run in `tr`; reads outside it in a read-only transaction of the same
    // database that stays open.
    explicit TFbDnStorage(TFbTransaction& tr);
    ~TFbDnStorage() override;

    std::unique_ptr<cds::Provider> CreateProvider(const QString& tableName) override;
    int ExecSQL(const QString& statement) override;
    int ExecSQLParams(const QString& statement, const QVariantList& params) override;
    std::vector<QVariantList> SelectParams(const QString& statement, const QVariantList& params) override;
    bool InTransaction() const override { return FTr.Active(); }
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

private:
    TFbTransaction& FTr;
    TFbTransaction FReadTr;
    // Statements with bound values, prepared once per text.
    std::unordered_map<QString, std::unique_ptr<TFbStatement>> FPrepared;
    TFbStatement& Prepared(const QString& statement);
};
