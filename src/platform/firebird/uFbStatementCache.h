// Prepared statements kept for reuse on one attachment: a statement text is prepared once per
// transaction object and handed out again and again, instead of being prepared anew by every
// data set, sending and lookup. A statement is lent to one user at a time (a cursor that is still
// being read is never shared); a second user of the same text gets a second statement. The
// cache holds at most MaxIdle statements: texts that come once (a condition with a literal id
// per record) push out the ones not used for the longest time instead of piling up, since every
// prepared statement holds the engine's memory until it is freed. The columns of update tables
// are kept too. Clear() forgets everything: the owner calls it before the structure of the
// database changes and before the attachment ends.
#pragma once

#include "platform/firebird/uFbClient.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class TFbStatementCache : public std::enable_shared_from_this<TFbStatementCache>
{
public:
    // A statement on loan: it goes back to the cache (its cursor closed) when the lease ends, or
    // is freed when the cache was cleared or has gone meanwhile.
    class TLease
    {
    public:
        TLease() = default;
        TLease(TLease&& other) noexcept = default;
        TLease& operator=(TLease&& other) noexcept;
        ~TLease();
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;

        TFbStatement* operator->() const { return FStatement.get(); }
        TFbStatement& operator*() const { return *FStatement; }
        explicit operator bool() const { return FStatement != nullptr; }
        void Reset();

    private:
        friend class TFbStatementCache;
        std::weak_ptr<TFbStatementCache> FCache;
        TFbTransaction* FTr = nullptr;
        int FDialect = 0;
        std::uint64_t FGeneration = 0;
        std::unique_ptr<TFbStatement> FStatement;
    };

    static std::shared_ptr<TFbStatementCache> Create();
    ~TFbStatementCache();
    TFbStatementCache(const TFbStatementCache&) = delete;
    TFbStatementCache& operator=(const TFbStatementCache&) = delete;

    // A statement of `sql` in `tr` (the transaction must run when it has to be prepared):
    // one the cache holds, or a newly prepared one. Throws EFirebirdError when it cannot be
    // prepared.
    TLease Acquire(TFbTransaction& tr, const QString& sql, int dialect = 0);
    // `sql` with `params` bound, run in `tr` by a kept statement: the rows it touched (0 for a
    // select). Throws EFirebirdError.
    qint64 Execute(TFbTransaction& tr, const QString& sql, const QVariantList& params = {});
    // The first column of the first row of `sql` run so; a null QVariant when there is no row.
    QVariant Value(TFbTransaction& tr, const QString& sql, const QVariantList& params = {}, int dialect = 0);
    // Frees every statement the cache holds; statements on loan are freed when they come back.
    // The columns of the tables are forgotten.
    void Clear();

    // The upper-cased columns of a table, read in `tr` once; empty when there is no such table.
    QSet<QString> TableColumns(TFbTransaction& tr, const QString& table);

    // Statements prepared by the cache since it was made, and statements it holds now.
    int Preparations() const { return FPreparations; }
    int IdleCount() const;
    // Idle statements kept at most; the least recently given back go first.
    static constexpr int MaxIdle = 256;

private:
    TFbStatementCache() = default;
    struct TKey
    {
        TFbTransaction* Tr;
        QString Sql;
        int Dialect;
        bool operator==(const TKey& o) const { return Tr == o.Tr && Dialect == o.Dialect && Sql == o.Sql; }
    };
    struct TKeyHash
    {
        size_t operator()(const TKey& key) const noexcept
        {
            return qHashMulti(0, reinterpret_cast<quintptr>(key.Tr), key.Sql, key.Dialect);
        }
    };
    struct TIdle
    {
        TKey Key;
        std::unique_ptr<TFbStatement> Statement;
    };
    using TIdleList = std::list<TIdle>;
    void GiveBack(TLease& lease) noexcept;

    mutable std::mutex FLock;
    // Idle statements, the most recently given back first, and by text the places of a text's
    // statements in that list (the last one given back last).
    TIdleList FOrder;
    std::unordered_map<TKey, std::vector<TIdleList::iterator>, TKeyHash> FIdle;
    QHash<QString, QSet<QString>> FColumns;
    std::uint64_t FGeneration = 1;
    int FPreparations = 0;
};
