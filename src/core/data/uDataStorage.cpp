/*
 * Lets data sets hold a provider that may outlive the storage it came from. BoundProvider wraps
 * the storage's own provider and registers the wrapper in a list; the wrapper forwards its calls
 * through Inner. DetachProviders empties that list and cuts every wrapper off, after which Inner
 * throws the detached text. A wrapper destroyed earlier removes itself from the list under the
 * same lock.
 */
#include "core/data/uDataStorage.h"

#include <algorithm>

namespace uDataStorage {
const QString& DetachedText()
{
    static const QString text =
        QStringLiteral("Соединение с базой данных было открыто заново: откройте выборку ещё раз");
    return text;
}
}  // namespace uDataStorage

TDnStorageProvider::TDnStorageProvider(TDnStorage* storage, std::unique_ptr<cds::Provider> inner)
    : FStorage(storage), FInner(std::move(inner))
{
}

TDnStorageProvider::~TDnStorageProvider()
{
    // A detached wrapper has no storage pointer, so it does not touch a list that may already be
    // gone.
    if (!FStorage)
        return;
    std::lock_guard<std::mutex> lock(FStorage->FProvidersLock);
    auto& list = FStorage->FProviders;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

cds::Provider& TDnStorageProvider::Inner() const
{
    if (!FInner)
        throw cds::Error(uDataStorage::DetachedText());
    return *FInner;
}

void TDnStorageProvider::Detach()
{
    // The inner provider is freed here, not with the wrapper, because it may use the storage's
    // transaction.
    FInner.reset();
    FStorage = nullptr;
}

cds::FieldDefs TDnStorageProvider::OpenStatement(const QString& statement) { return Inner().OpenStatement(statement); }
bool TDnStorageProvider::OpenStatementColumns(const QString& statement, const std::vector<bool>& wanted,
                                              cds::FieldDefs& defs)
{
    return Inner().OpenStatementColumns(statement, wanted, defs);
}
bool TDnStorageProvider::BindParams(const QString& statement, const std::vector<cds::Value>& params)
{
    return Inner().BindParams(statement, params);
}
bool TDnStorageProvider::Fetch(int maxRows, cds::RowSink& sink) { return Inner().Fetch(maxRows, sink); }
void TDnStorageProvider::CloseStatement()
{
    // Closing does not go through Inner, so cleaning up after a detach does nothing instead of
    // throwing.
    if (FInner)
        FInner->CloseStatement();
}
void TDnStorageProvider::BeginApply(const cds::Delta& delta) { Inner().BeginApply(delta); }
void TDnStorageProvider::ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record)
{
    Inner().ApplyRecord(delta, record);
}
void TDnStorageProvider::EndApply(const cds::ApplyResult& result) { Inner().EndApply(result); }

TDnStorage::~TDnStorage()
{
    // Derived members are already destroyed at this point, so this covers only providers that do
    // not need them.
    DetachProviders();
}

std::unique_ptr<TDnStorageProvider> TDnStorage::BoundProvider(const QString& tableName)
{
    // The inner provider is created before the lock is taken; if that throws, nothing has been
    // registered.
    auto p = std::make_unique<TDnStorageProvider>(this, CreateProvider(tableName));
    std::lock_guard<std::mutex> lock(FProvidersLock);
    FProviders.push_back(p.get());
    return p;
}

void TDnStorage::DetachProviders()
{
    std::vector<TDnStorageProvider*> list;
    {
        // The list is swapped out under the lock, so a second call finds it empty and the
        // detaching runs without holding the mutex.
        std::lock_guard<std::mutex> lock(FProvidersLock);
        list.swap(FProviders);
    }
    for (TDnStorageProvider* p : list)
        p->Detach();
}

int TDnStorage::ExecSQLParams(const QString& statement, const QVariantList& params)
{
    Q_UNUSED(params);
    throw cds::Error(QStringLiteral("Хранилище не выполняет запросы с параметрами: ") + statement);
}

std::vector<QVariantList> TDnStorage::SelectParams(const QString& statement, const QVariantList& params)
{
    Q_UNUSED(params);
    throw cds::Error(QStringLiteral("Хранилище не выполняет запросы с параметрами: ") + statement);
}
