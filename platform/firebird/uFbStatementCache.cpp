/*
 * Lends prepared Firebird statements and takes them back for reuse, so the same SQL on the same
 * transaction and dialect need not be prepared again. Acquire hands out a lease; when it is reset
 * or destroyed, its statement returns through GiveBack to the idle map. Clear raises a generation
 * number that keeps statements lent earlier from coming back. One mutex guards the idle map, the
 * counters and the column cache.
 */
#include "platform/firebird/uFbStatementCache.h"

TFbStatementCache::TLease& TFbStatementCache::TLease::operator=(TLease&& other) noexcept
{
    if (this != &other) {
        Reset();
        FCache = std::move(other.FCache);
        FTr = other.FTr;
        FDialect = other.FDialect;
        FGeneration = other.FGeneration;
        FStatement = std::move(other.FStatement);
    }
    return *this;
}

TFbStatementCache::TLease::~TLease()
{
    Reset();
}

void TFbStatementCache::TLease::Reset()
{
    // An empty or moved-from lease stops here, so a statement is given back only once.
    if (!FStatement)
        return;
    // The lease holds only a weak reference; if the cache is already gone, the statement is freed
    // below instead.
    if (auto cache = FCache.lock())
        cache->GiveBack(*this);
    FStatement.reset();
    FCache.reset();
}

std::shared_ptr<TFbStatementCache> TFbStatementCache::Create()
{
    return std::shared_ptr<TFbStatementCache>(new TFbStatementCache());
}

TFbStatementCache::~TFbStatementCache()
{
    Clear();
}

TFbStatementCache::TLease TFbStatementCache::Acquire(TFbTransaction& tr, const QString& sql, int dialect)
{
    TLease lease;
    lease.FCache = weak_from_this();
    lease.FTr = &tr;
    lease.FDialect = dialect;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // Read before preparing, so a Clear during Prepare also makes this lease stale.
        lease.FGeneration = FGeneration;
        auto it = FIdle.find(TKey{&tr, sql, dialect});
        if (it != FIdle.end() && !it->second.empty()) {
            lease.FStatement = std::move(it->second.back());
            it->second.pop_back();
            return lease;
        }
    }
    // Prepared without the lock, so two threads may each prepare the same SQL; both statements can
    // later sit idle under one key.
    auto st = std::make_unique<TFbStatement>(tr.Database(), tr);
    st->Prepare(sql, dialect);
    lease.FStatement = std::move(st);
    std::lock_guard<std::mutex> lock(FLock);
    ++FPreparations;
    return lease;
}

void TFbStatementCache::GiveBack(TLease& lease) noexcept
{
    std::unique_ptr<TFbStatement> st = std::move(lease.FStatement);
    try {
        st->CloseCursor();
    } catch (...) {
        return;   // a statement that cannot close its cursor is not lent again
    }
    std::lock_guard<std::mutex> lock(FLock);
    // Lent at generation 3 and returned after Clear made it 4, a statement is freed, not stored.
    if (lease.FGeneration != FGeneration)
        return;
    FIdle[TKey{lease.FTr, st->Sql(), lease.FDialect}].push_back(std::move(st));
}

void TFbStatementCache::Clear()
{
    std::unordered_map<TKey, std::vector<std::unique_ptr<TFbStatement>>, TKeyHash> idle;
    {
        std::lock_guard<std::mutex> lock(FLock);
        ++FGeneration;
        idle.swap(FIdle);
        FColumns.clear();
    }
    // freed outside the lock: each drops its statement handle
}

int TFbStatementCache::IdleCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    int n = 0;
    for (const auto& entry : FIdle)
        n += static_cast<int>(entry.second.size());
    return n;
}

QSet<QString> TFbStatementCache::TableColumns(TFbTransaction& tr, const QString& table)
{
    const QString key = table.toUpper();
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FColumns.constFind(key);
        if (it != FColumns.constEnd())
            return *it;
    }
    QSet<QString> columns;
    {
        // Acquire and the lease's return both take FLock, which is not recursive, so it must not
        // be held here.
        TLease st = Acquire(tr, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"));
        st->SetParams({key});
        st->Execute();
        while (st->Fetch())
            columns.insert(st->Value(0).toString().trimmed().toUpper());
    }
    // A table not found is not remembered: it may be made later.
    if (!columns.isEmpty()) {
        std::lock_guard<std::mutex> lock(FLock);
        FColumns.insert(key, columns);
    }
    return columns;
}
