// A data set that outlives the storage it was opened on (the database was connected anew, as a
// restructuring does) must never reach the old storage's objects: it works on through the new
// storage, and the old storage's providers are freed with it.
#include "DataFixture.h"

#include <gtest/gtest.h>

using namespace DataFixture;
using cds::Value;

namespace tStorageReplaced {

// Counts every call a provider receives after its storage was destroyed.
int LateCalls = 0;

class TProbeProvider : public cds::Provider
{
public:
    TProbeProvider(std::unique_ptr<cds::Provider> inner, std::shared_ptr<bool> alive)
        : FInner(std::move(inner)), FAlive(std::move(alive)) {}
    cds::FieldDefs OpenStatement(const QString& s) override { Check(); return FInner->OpenStatement(s); }
    bool Fetch(int n, cds::RowSink& sink) override { Check(); return FInner->Fetch(n, sink); }
    void CloseStatement() override { Check(); FInner->CloseStatement(); }
    void BeginApply(const cds::Delta& d) override { Check(); FInner->BeginApply(d); }
    void ApplyRecord(const cds::Delta& d, const cds::DeltaRecord& r) override { Check(); FInner->ApplyRecord(d, r); }
    void EndApply(const cds::ApplyResult& r) override { Check(); FInner->EndApply(r); }

private:
    void Check() { LateCalls += *FAlive ? 0 : 1; }
    std::unique_ptr<cds::Provider> FInner;
    std::shared_ptr<bool> FAlive;
};

// A storage over the fixture's in-memory database that marks its death.
class TProbeStorage : public TDnStorage
{
public:
    explicit TProbeStorage(TTestStorage& db) : FDb(db) {}
    ~TProbeStorage() override { *FAlive = false; }
    std::unique_ptr<cds::Provider> CreateProvider(const QString& table) override
    {
        return std::make_unique<TProbeProvider>(FDb.CreateProvider(table), FAlive);
    }
    int ExecSQL(const QString& s) override { return FDb.ExecSQL(s); }
    bool InTransaction() const override { return FDb.InTransaction(); }
    void StartTransaction() override { FDb.StartTransaction(); }
    void Commit() override { FDb.Commit(); }
    void Rollback() override { FDb.Rollback(); }

private:
    TTestStorage& FDb;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TSwapContext : public TTestContext
{
public:
    std::unique_ptr<TProbeStorage> Probe = std::make_unique<TProbeStorage>(Db);
    TDnStorage* Storage() override { return Probe.get(); }
};

TEST(StorageReplaced, ADataSetWorksOnThroughTheNewStorage)
{
    LateCalls = 0;
    auto boxes = NewMessageBoxes();
    TSwapContext ctx;
    TContextScope scope{&ctx};
    ctx.AddTable(QStringLiteral("СПРАВОЧНИК.БАНКИ"), QStringLiteral("SET0007"), 7);
    ctx.AddColumns(7, {Col("ID_", "N", 10, 0, "ИДЕНТИФИКАТОР"), Col("CODE_", "C", 5, 0, "КОД"),
                       Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});
    ctx.CreateDbTable(QStringLiteral("SET0007"), 7, {{1, "01", "Сбербанк", 0}, {2, "02", "ВТБ", 0}});

    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), -1);
    ASSERT_TRUE(set.Open());
    ASSERT_EQ(set.RecordCount(), 2);

    // The database is connected anew: the old storage and its objects are gone.
    ctx.Probe = std::make_unique<TProbeStorage>(ctx.Db);

    set.Refresh();
    EXPECT_EQ(set.RecordCount(), 2);
    set.First();
    ASSERT_TRUE(set.Fetch());
    ASSERT_TRUE(set.Edit());
    ASSERT_TRUE(set.SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Сбербанк России"))));
    ASSERT_TRUE(set.Post());
    EXPECT_TRUE(set.ApplyUpdates(false));
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("ID_ = 1")).size(), 1u);
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.RecordCount(), 2);
    EXPECT_EQ(LateCalls, 0);
}

TEST(StorageReplaced, AProviderLeftBehindRefusesWithAClearError)
{
    TTestStorage db;
    auto storage = std::make_unique<TProbeStorage>(db);
    std::unique_ptr<TDnStorageProvider> p = storage->BoundProvider(QStringLiteral("SET0007"));
    EXPECT_TRUE(p->Attached());
    storage.reset();
    EXPECT_FALSE(p->Attached());
    try {
        p->OpenStatement(QStringLiteral("SELECT * FROM SET0007"));
        FAIL() << "a provider of a destroyed storage answered";
    } catch (const cds::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Соединение с базой данных было открыто заново")));
    }
    p->CloseStatement();   // closing what is already gone does nothing
    p.reset();
}

}  // namespace tStorageReplaced
