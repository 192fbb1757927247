/*
 * Lends prepared statements out and takes them back, so that a text is prepared again only when no
 * idle copy of it is at hand. Acquire moves a statement out of the idle list into a lease; the
 * lease's end passes it to GiveBack, which closes the cursor and files it as the newest. Execute,
 * Value and TableColumns borrow by the same path. FLock guards the idle list, its index, the
 * columns and the generation, while preparing and freeing run outside it.
 */
#include "platform/firebird/uFbStatementCache.h"

TFbStatementCache::TLease& TFbStatementCache::TLease::operator=(TLease&& other) noexcept
{
    if (this != &other) {
        // The statement held so far goes back first, while FTr, FDialect and FGeneration still
        // describe it; with the fields overwritten it would be filed under the wrong key.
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
    if (!FStatement)
        return;
    // When the cache is gone this yields null, and the statement is simply freed below.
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
        // Taken before preparing: a Clear() that runs during Prepare leaves this lease with an
        // older generation, and GiveBack then frees the statement instead of keeping it.
        lease.FGeneration = FGeneration;
        auto it = FIdle.find(TKey{&tr, sql, dialect});
        if (it != FIdle.end() && !it->second.empty()) {
            // The newest of this text is taken, so spare copies drift to the end of FOrder and are
            // pushed out first.
            const TIdleList::iterator idle = it->second.back();
            lease.FStatement = std::move(idle->Statement);
            FOrder.erase(idle);
            it->second.pop_back();
            if (it->second.empty())
                FIdle.erase(it);
            return lease;
        }
    }
    auto st = std::make_unique<TFbStatement>(tr.Database(), tr);
    st->Prepare(sql, dialect);
    lease.FStatement = std::move(st);
    std::lock_guard<std::mutex> lock(FLock);
    ++FPreparations;
    return lease;
}

qint64 TFbStatementCache::Execute(TFbTransaction& tr, const QString& sql, const QVariantList& params)
{
    TLease st = Acquire(tr, sql);
    st->SetParams(params);
    st->Execute();
    return st->IsSelect() ? 0 : st->RowsAffected();
}

QVariant TFbStatementCache::Value(TFbTransaction& tr, const QString& sql, const QVariantList& params, int dialect)
{
    TLease st = Acquire(tr, sql, dialect);
    st->SetParams(params);
    st->Execute();
    if (!st->Fetch() || st->ColumnCount() == 0)
        return QVariant();
    return st->Value(0);
}

void TFbStatementCache::GiveBack(TLease& lease) noexcept
{
    std::unique_ptr<TFbStatement> st = std::move(lease.FStatement);
    try {
        st->CloseCursor();
    } catch (...) {
        return;   // a statement that cannot close its cursor is not lent again
    }
    std::unique_ptr<TFbStatement> pushedOut;   // freed after the lock is released
    std::lock_guard<std::mutex> lock(FLock);
    if (lease.FGeneration != FGeneration)
        return;
    TKey key{lease.FTr, st->Sql(), lease.FDialect};
    // A list iterator stays valid while other entries come and go, so FIdle can keep places in
    // FOrder.
    FOrder.push_front(TIdle{key, std::move(st)});
    FIdle[std::move(key)].push_back(FOrder.begin());
    // With 256 idle already, the one just added makes 257, and exactly one has to go.
    if (static_cast<int>(FOrder.size()) <= MaxIdle)
        return;
    // The oldest idle statement is also the first of its text's list.
    const TIdleList::iterator oldest = std::prev(FOrder.end());
    auto it = FIdle.find(oldest->Key);
    if (it != FIdle.end()) {
        it->second.erase(it->second.begin());
        if (it->second.empty())
            FIdle.erase(it);
    }
    pushedOut = std::move(oldest->Statement);
    FOrder.erase(oldest);
}

void TFbStatementCache::Clear()
{
    TIdleList idle;
    {
        std::lock_guard<std::mutex> lock(FLock);
        ++FGeneration;
        idle.swap(FOrder);
        FIdle.clear();
        FColumns.clear();
    }
    // freed outside the lock: each drops its statement handle
}

int TFbStatementCache::IdleCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<int>(FOrder.size());
}

QSet<QString> TFbStatementCache::TableColumns(TFbTransaction& tr, const QString& table)
{
    const QString key = table.toUpper();
    {
        // Released before Acquire, which takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(FLock);
        auto it = FColumns.constFind(key);
        if (it != FColumns.constEnd())
            return *it;
    }
    QSet<QString> columns;
    {
        TLease st = Acquire(tr, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"));
        st->SetParams({key});
        st->Execute();
        // The engine pads these names with blanks.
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
