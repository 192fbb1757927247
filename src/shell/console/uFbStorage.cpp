#include "shell/console/uFbStorage.h"

#include "platform/firebird/uFbProvider.h"

#include <QRegularExpression>

namespace uFbStorage {

TFbTransactionParams ReadOnlyParams()
{
    TFbTransactionParams p;
    p.Isolation = TFbIsolation::ReadCommitted;
    p.ReadOnly = true;
    return p;
}

}  // namespace uFbStorage

TFbDnStorage::TFbDnStorage(TFbTransaction& tr)
    : FTr(tr), FReadTr(tr.Database(), uFbStorage::ReadOnlyParams()), FStatements(TFbStatementCache::Create())
{
}

std::unique_ptr<cds::Provider> TFbDnStorage::CreateProvider(const QString& tableName)
{
    auto p = std::make_unique<TFbProvider>(FTr, &FReadTr, FStatements);
    p->SetUpdateTable(tableName);
    return p;
}

int TFbDnStorage::ExecSQL(const QString& statement)
{
    // A change of structure: no kept statement may hold on to the old one.
    static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (ddl.match(statement).hasMatch())
        FStatements->Clear();
    try {
        if (!FTr.Active())
            FTr.Start();
        return static_cast<int>(FbExecute(FTr, statement));
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

int TFbDnStorage::ExecSQLParams(const QString& statement, const QVariantList& params)
{
    try {
        if (!FTr.Active())
            FTr.Start();
        return static_cast<int>(FStatements->Execute(FTr, statement, params));
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

std::vector<QVariantList> TFbDnStorage::SelectParams(const QString& statement, const QVariantList& params)
{
    try {
        // Outside a transaction a read opens none: it runs in the read-only transaction, so
        // that the next writer still starts (and commits) a transaction of its own.
        TFbTransaction& tr = FTr.Active() ? FTr : FReadTr;
        if (!tr.Active())
            tr.Start();
        TFbStatementCache::TLease st = FStatements->Acquire(tr, statement);
        st->SetParams(params);
        st->Execute();
        std::vector<QVariantList> rows;
        while (st->Fetch()) {
            const TFbRow row = st->Row();
            rows.emplace_back(row.begin(), row.end());
        }
        return rows;
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

void TFbDnStorage::StartTransaction()
{
    try {
        if (!FTr.Active())
            FTr.Start();
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

void TFbDnStorage::Commit()
{
    try {
        FTr.Commit();
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

void TFbDnStorage::Rollback()
{
    try {
        FTr.Rollback();
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

TFbDnStorage::~TFbDnStorage()
{
    // The data sets' providers use this storage's transactions: they go first.
    DetachProviders();
    FStatements->Clear();
}

void TFbDnStorage::ForgetPreparedStatements()
{
    FStatements->Clear();
}

qint64 TFbDnStorage::GeneratorValue(const QString& generator, qint64 step)
{
    if (!FbIsPlainIdentifier(generator))
        throw EFirebirdError(QStringLiteral("Недопустимое имя генератора: %1").arg(generator));
    TFbTransaction& tr = FTr.Active() ? FTr : FReadTr;
    if (!tr.Active())
        tr.Start();
    // Dialect 3 reads all 64 bits of the value; the step is part of the text, so each step
    // has its statement.
    return FStatements->Value(tr, QStringLiteral("select gen_id(%1, %2) from RDB$DATABASE").arg(generator).arg(step), {}, 3)
        .toLongLong();
}
