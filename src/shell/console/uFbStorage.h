#pragma once
// The configuration's Firebird database as the data layer uses it: providers per table, direct
// statements and the database's default transaction.

#include "core/data/uDataStorage.h"
#include "platform/firebird/uFbClient.h"
#include "platform/firebird/uFbStatementCache.h"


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
    void ForgetPreparedStatements() override;

    // gen_id(<generator>, step): in the writing transaction while it runs, otherwise in the
    // read-only one (a generator moves outside transactions), so that taking an identifier
    // neither starts nor commits a transaction.
    qint64 GeneratorValue(const QString& generator, qint64 step);
    // The statements of this attachment, prepared once per text and transaction.
    TFbStatementCache& Statements() { return *FStatements; }

private:
    TFbTransaction& FTr;
    TFbTransaction FReadTr;
    std::shared_ptr<TFbStatementCache> FStatements;
};
