#pragma once
// The configuration's storages for data-layer tests that run on a real Firebird database or a
// real dBASE folder, reduced to what the tests need.

#include "DataFixture.h"

#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfProvider.h"
#include "platform/firebird/uFbProvider.h"

namespace DataFixture {

// The configuration's database as the console gives it, reduced to what the tests need.
class TFbTestStorage : public TDnStorage
{
public:
    // Providers share `cache` when one is given (as the console's do), else keep their own.
    explicit TFbTestStorage(TFbTransaction& tr, std::shared_ptr<TFbStatementCache> cache = nullptr)
        : FTr(tr), FCache(std::move(cache))
    {
    }
    std::unique_ptr<cds::Provider> CreateProvider(const QString& tableName) override
    {
        auto p = std::make_unique<TFbProvider>(FTr, nullptr, FCache);
        p->SetUpdateTable(tableName);
        return p;
    }
    int ExecSQL(const QString& statement) override { return int(Guard([&] { return FbExecute(FTr, statement); })); }
    bool InTransaction() const override { return FTr.Active(); }
    void StartTransaction() override { Guard([&] { FTr.Start(); return 0; }); }
    void Commit() override { Guard([&] { FTr.Commit(); return 0; }); }
    void Rollback() override { Guard([&] { FTr.Rollback(); return 0; }); }

private:
    template <typename F> qint64 Guard(F f)
    {
        try {
            return qint64(f());
        } catch (const EFirebirdError& e) {
            throw cds::Error(e.Text());
        }
    }
    TFbTransaction& FTr;
    std::shared_ptr<TFbStatementCache> FCache;
};

class TFbContext : public TTestContext
{
public:
    TFbTransaction* Tr = nullptr;
    std::unique_ptr<TFbTestStorage> FbStorage;
    TDnStorage* Storage() override { return FbStorage.get(); }
    int NextTableId(int, bool* ok) override
    {
        try {
            if (!Tr->Active())
                Tr->Start();
            *ok = true;
            return int(FbGeneratorValue(*Tr, QStringLiteral("DN_TABLEID_"), 1));
        } catch (const EFirebirdError&) {
            *ok = false;
            return 0;
        }
    }
};

// The configuration's folder as the console gives it, reduced to what the tests need.
class TDbfTestStorage : public TDnStorage
{
public:
    explicit TDbfTestStorage(dbase::TDbfDatabase& db) : FDb(db) {}
    std::unique_ptr<cds::Provider> CreateProvider(const QString& tableName) override
    {
        auto p = std::make_unique<dbase::TDbfProvider>(FDb);
        p->SetTableName(tableName);
        return p;
    }
    int ExecSQL(const QString& statement) override
    {
        try {
            return FDb.ExecSQL(statement);
        } catch (const dbase::EDbfError& e) {
            throw cds::Error(e.Message());
        }
    }
    bool InTransaction() const override { return FDb.InTransaction(); }
    void StartTransaction() override { FDb.StartTransaction(); }
    void Commit() override { FDb.Commit(); ++Commits; }
    void Rollback() override { FDb.Rollback(); }
    void Reconnect() override { FDb.CloseTables(); ++Reconnects; }
    void OpenWithoutMissingIndexes() override { FDb.SetIgnoreMissingIndexes(true); }
    int Commits = 0, Reconnects = 0;

private:
    dbase::TDbfDatabase& FDb;
};

class TDbfContext : public TTestContext
{
public:
    std::unique_ptr<TDbfTestStorage> DbfStorage;
    TDnStorage* Storage() override { return DbfStorage.get(); }
};

// A new database in the context's folder, attached to `db` as the configuration's user.
inline void CreateTestDatabase(TFbDatabase& db, const TTestContext& ctx)
{
    TFbCreateParams cp;
    cp.DatabaseName = ctx.Folder.filePath(QStringLiteral("CDebeton.gdb"));
    cp.User = QStringLiteral("DNUSER01");
    TFbDatabase::Create(cp);
    db.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("UTF8"), 1});
}

} // namespace DataFixture
