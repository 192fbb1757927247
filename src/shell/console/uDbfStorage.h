#pragma once
// The configuration's dBASE folder as the data layer uses it: providers per table, direct
// statements and the folder's transaction.

#include "core/data/uDataStorage.h"

namespace dbase { class TDbfDatabase; }

class TDbfDnStorage : public TDnStorage
{
public:
    explicit TDbfDnStorage(dbase::TDbfDatabase& db) : FDb(db) {}

    std::unique_ptr<cds::Provider> CreateProvider(const QString& tableName) override;
    ~TDbfDnStorage() override;
    int ExecSQL(const QString& statement) override;
    // The folder takes no bound values: each "?" outside quotes is replaced by its value written
    // as the condition language writes literals (texts quoted by the one quoting helper, NULL
    // for null), so that no value can change what the statement does.
    int ExecSQLParams(const QString& statement, const QVariantList& params) override;
    static QString InlineParams(const QString& statement, const QVariantList& params);
    bool InTransaction() const override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // After a committed save: the open tables stay (they check their files before every use).
    void Reconnect() override;
    void OpenWithoutMissingIndexes() override;

private:
    dbase::TDbfDatabase& FDb;
};
