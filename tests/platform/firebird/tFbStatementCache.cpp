// Prepared statements shared by the providers of one attachment: prepared once per text, never
// lent to two readers at once, forgotten before the structure changes.
#include "platform/firebird/uFbProvider.h"
#include "platform/firebird/uFbStatementCache.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tFbStatementCache {

class CollectRows : public cds::RowSink
{
public:
    std::vector<std::vector<cds::Value>> rows;
    void AddRow(std::span<const cds::Value> values) override { rows.emplace_back(values.begin(), values.end()); }
};

class FbStatementCacheTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TFbDatabase db;
    std::unique_ptr<TFbTransaction> tr;
    std::shared_ptr<TFbStatementCache> cache = TFbStatementCache::Create();

    void SetUp() override
    {
        TFbCreateParams cp;
        cp.DatabaseName = dir.filePath(QStringLiteral("c.gdb"));
        cp.User = QStringLiteral("DNUSER01");
        TFbDatabase::Create(cp);
        db.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("UTF8"), 1});
        tr = std::make_unique<TFbTransaction>(db);
        tr->Start();
        FbExecute(*tr, QStringLiteral("CREATE TABLE T (ID_ INTEGER NOT NULL, NAME_ VARCHAR(20))"));
        tr->Commit();
        tr->Start();
        for (int i = 1; i <= 5; ++i)
            FbExecute(*tr, QStringLiteral("INSERT INTO T VALUES (?, ?)"), {i, QStringLiteral("Имя %1").arg(i)});
        tr->Commit();
        tr->Start();
    }
    void TearDown() override
    {
        cache->Clear();
        tr->RollbackQuietly();
    }

    std::vector<int> Ids(TFbProvider& p, const QString& sql)
    {
        p.OpenStatement(sql);
        CollectRows sink;
        p.Fetch(-1, sink);
        p.CloseStatement();
        std::vector<int> ids;
        for (const auto& r : sink.rows)
            ids.push_back(r[0].toInt());
        return ids;
    }

    static cds::Delta InsertDelta(TFbProvider& p, int id, const QString& name)
    {
        cds::Delta d;
        d.fields = p.OpenStatement(QStringLiteral("SELECT ID_, NAME_ FROM T WHERE ID_ = 0"));
        p.CloseStatement();
        d.records.push_back({cds::UpdateKind::Inserted, {}, {cds::Value(id), cds::Value(name)}, {true, true}, 1});
        return d;
    }
};

// Providers made one after another (one per document, as the data sets make them) read and
// write through statements prepared once; every execution sees the rows as they are now.
TEST_F(FbStatementCacheTest, ProvidersOfOneAttachmentPrepareEachTextOnce)
{
    const QString select = QStringLiteral("SELECT ID_ FROM T WHERE ID_ > 3 ORDER BY ID_");
    for (int round = 0; round < 3; ++round) {
        TFbProvider p(*tr, nullptr, cache);
        p.SetUpdateTable(QStringLiteral("T"));
        std::vector<int> expected{4, 5};
        for (int k = 0; k < round; ++k)
            expected.push_back(100 + k);
        EXPECT_EQ(Ids(p, select), expected) << round;
        const cds::Delta d = InsertDelta(p, 100 + round, QStringLiteral("Новый"));
        p.BeginApply(d);
        p.ApplyRecord(d, d.records[0]);
        p.EndApply({1, 0, false});
    }
    // The SELECT, the empty SELECT of the columns, the INSERT and the column list of T.
    EXPECT_EQ(cache->Preparations(), 4);
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME_ = 'Новый'")).toInt(), 3);
}

// Two readers of the same text at the same time each get a statement of their own: the rows of
// one cursor never show up in the other's.
TEST_F(FbStatementCacheTest, ASecondReaderOfTheSameTextGetsItsOwnCursor)
{
    const QString select = QStringLiteral("SELECT ID_ FROM T WHERE ID_ >= ? ORDER BY ID_");
    auto first = cache->Acquire(*tr, select);
    first->SetParams({1});
    first->Execute();
    ASSERT_TRUE(first->Fetch());
    EXPECT_EQ(first->Value(0).toInt(), 1);
    {
        auto second = cache->Acquire(*tr, select);
        EXPECT_NE(&*second, &*first);
        second->SetParams({4});
        second->Execute();
        ASSERT_TRUE(second->Fetch());
        EXPECT_EQ(second->Value(0).toInt(), 4);
    }   // back in the cache, its cursor closed
    ASSERT_TRUE(first->Fetch());
    EXPECT_EQ(first->Value(0).toInt(), 2);
    EXPECT_EQ(cache->Preparations(), 2);
    first.Reset();
    EXPECT_EQ(cache->IdleCount(), 2);
    // A reader left with an open cursor returns it closed: the next user executes afresh.
    auto again = cache->Acquire(*tr, select);
    EXPECT_FALSE(again->CursorOpen());
    again->SetParams({5});
    again->Execute();
    ASSERT_TRUE(again->Fetch());
    EXPECT_EQ(again->Value(0).toInt(), 5);
    EXPECT_EQ(cache->Preparations(), 2);
}

// A statement is kept across the end of its transaction and runs in the next one started on the
// same transaction object; one of another transaction object is another statement.
TEST_F(FbStatementCacheTest, StatementsOutliveCommitsOfTheirTransaction)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T");
    {
        auto st = cache->Acquire(*tr, count);
        st->Execute();
        ASSERT_TRUE(st->Fetch());
        EXPECT_EQ(st->Value(0).toInt(), 5);
    }
    FbExecute(*tr, QStringLiteral("INSERT INTO T VALUES (6, 'x')"));
    tr->Commit();
    tr->Start();
    {
        auto st = cache->Acquire(*tr, count);
        st->Execute();
        ASSERT_TRUE(st->Fetch());
        EXPECT_EQ(st->Value(0).toInt(), 6);
    }
    TFbTransaction other(db);
    other.Start();
    {
        auto st = cache->Acquire(other, count);
        st->Execute();
        ASSERT_TRUE(st->Fetch());
        EXPECT_EQ(st->Value(0).toInt(), 6);
    }
    other.Commit();
    EXPECT_EQ(cache->Preparations(), 2);
    cache->Clear();   // before `other` goes
}

// After a restructuring the owner clears the cache: the next use prepares against the new table
// (its new column is read and written), and a statement on loan during the clearing is freed
// when it comes back instead of being lent again.
TEST_F(FbStatementCacheTest, ClearingForgetsStatementsAndColumnsOfTheOldStructure)
{
    {
        TFbProvider p(*tr, nullptr, cache);
        p.SetUpdateTable(QStringLiteral("T"));
        const cds::Delta d = InsertDelta(p, 7, QStringLiteral("семь"));
        p.BeginApply(d);
        p.ApplyRecord(d, d.records[0]);
        p.EndApply({1, 0, false});
        EXPECT_EQ(p.OpenStatement(QStringLiteral("SELECT * FROM T")).size(), 2u);
        p.CloseStatement();
    }
    auto onLoan = cache->Acquire(*tr, QStringLiteral("SELECT ID_ FROM T"));
    tr->Commit();
    cache->Clear();
    onLoan.Reset();
    EXPECT_EQ(cache->IdleCount(), 0);
    tr->Start();
    FbExecute(*tr, QStringLiteral("ALTER TABLE T ADD CODE_ INTEGER"));
    tr->Commit();
    tr->Start();
    TFbProvider q(*tr, nullptr, cache);
    q.SetUpdateTable(QStringLiteral("T"));
    cds::Delta d;
    d.fields = q.OpenStatement(QStringLiteral("SELECT * FROM T WHERE ID_ = 0"));
    q.CloseStatement();
    ASSERT_EQ(d.fields.size(), 3u);
    d.records.push_back({cds::UpdateKind::Inserted, {}, {cds::Value(8), cds::Value(QStringLiteral("восемь")), cds::Value(80)},
                         {true, true, true}, 1});
    q.BeginApply(d);
    q.ApplyRecord(d, d.records[0]);
    q.EndApply({1, 0, false});
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT CODE_ FROM T WHERE ID_ = 8")).toInt(), 80);
    // A statement on loan when its cache goes is simply freed when the loan ends.
    auto orphan = TFbStatementCache::Create();
    auto lease = orphan->Acquire(*tr, QStringLiteral("SELECT ID_ FROM T"));
    orphan.reset();
    lease->Execute();
    EXPECT_TRUE(lease->Fetch());
    lease.Reset();
}

// Texts that come once each (a literal id per record, as a posting of many rows reads its cards)
// do not pile up: the cache keeps at most MaxIdle statements, pushing out the one not used for
// the longest time, while a text used all along stays prepared and still answers.
TEST_F(FbStatementCacheTest, TextsUsedOnceDoNotPileUp)
{
    const QString hot = QStringLiteral("SELECT COUNT(*) FROM T");
    const int once = TFbStatementCache::MaxIdle + 100;
    for (int i = 1; i <= once; ++i) {
        {
            auto st = cache->Acquire(*tr, QStringLiteral("SELECT NAME_ FROM T WHERE ID_ = %1").arg(i));
            st->Execute();
            EXPECT_EQ(st->Fetch(), i <= 5) << i;
        }
        auto h = cache->Acquire(*tr, hot);
        h->Execute();
        ASSERT_TRUE(h->Fetch());
        EXPECT_EQ(h->Value(0).toInt(), 5);
        EXPECT_LE(cache->IdleCount(), TFbStatementCache::MaxIdle);
    }
    EXPECT_EQ(cache->IdleCount(), TFbStatementCache::MaxIdle);
    // each once-text prepared once, the hot text once in all
    EXPECT_EQ(cache->Preparations(), once + 1);
    // The most recent texts are still there; the first ones were pushed out and are prepared anew.
    {
        auto recent = cache->Acquire(*tr, QStringLiteral("SELECT NAME_ FROM T WHERE ID_ = %1").arg(once));
        EXPECT_EQ(cache->Preparations(), once + 1);
    }
    auto first = cache->Acquire(*tr, QStringLiteral("SELECT NAME_ FROM T WHERE ID_ = 1"));
    EXPECT_EQ(cache->Preparations(), once + 2);
    first->Execute();
    ASSERT_TRUE(first->Fetch());
    EXPECT_EQ(first->Value(0).toString(), QStringLiteral("Имя 1"));
}

}  // namespace tFbStatementCache
