/*
 * Lets the data layer work on a Firebird database through two transactions: the caller's, held by
 * reference, and a read-only one owned here. Direct statements start the caller's transaction when
 * it is idle and leave it open, so their changes wait for Commit or Rollback. Firebird errors
 * leave the statement and transaction methods as cds::Error.
 */
#include "shell/console/uFbStorage.h"

#include "platform/firebird/uFbProvider.h"

namespace uFbStorage {

TFbTransactionParams ReadOnlyParams()
{
    TFbTransactionParams p;
    p.Isolation = TFbIsolation::ReadCommitted;
    p.ReadOnly = true;
    return p;
}

}  // namespace uFbStorage

TFbDnStorage::TFbDnStorage(TFbTransaction& tr) : FTr(tr), FReadTr(tr.Database(), uFbStorage::ReadOnlyParams()) {}

// The provider gets both transactions by address or reference, so it must not outlive this
// storage.
std::unique_ptr<cds::Provider> TFbDnStorage::CreateProvider(const QString& tableName)
{
    auto p = std::make_unique<TFbProvider>(FTr, &FReadTr);
    p->SetUpdateTable(tableName);
    return p;
}

int TFbDnStorage::ExecSQL(const QString& statement)
{
    try {
        if (!FTr.Active())
            FTr.Start();
        return static_cast<int>(FbExecute(FTr, statement));
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

// Emplaced only after Prepare succeeds, so a failed text is not cached and is tried afresh next
// time. Commit and Rollback leave the cache alone.
TFbStatement& TFbDnStorage::Prepared(const QString& statement)
{
    auto it = FPrepared.find(statement);
    if (it == FPrepared.end()) {
        auto st = std::make_unique<TFbStatement>(FTr.Database(), FTr);
        st->Prepare(statement);
        it = FPrepared.emplace(statement, std::move(st)).first;
    }
    return *it->second;
}

int TFbDnStorage::ExecSQLParams(const QString& statement, const QVariantList& params)
{
    try {
        if (!FTr.Active())
            FTr.Start();
        TFbStatement& st = Prepared(statement);
        st.SetParams(params);
        st.Execute();
        return static_cast<int>(st.RowsAffected());
    } catch (const EFirebirdError& e) {
        throw cds::Error(e.Text());
    }
}

// Runs in the writing transaction, not the read-only one, so it sees changes not yet committed. No
// matching record gives an empty list.
std::vector<QVariantList> TFbDnStorage::SelectParams(const QString& statement, const QVariantList& params)
{
    try {
        if (!FTr.Active())
            FTr.Start();
        TFbStatement& st = Prepared(statement);
        st.SetParams(params);
        st.Execute();
        std::vector<QVariantList> rows;
        while (st.Fetch()) {
            const TFbRow row = st.Row();
            // Values are copied out before the next Fetch moves on.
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
    FPrepared.clear();
}
