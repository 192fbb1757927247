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
}
