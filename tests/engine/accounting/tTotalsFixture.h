#pragma once
// A totals configuration per suite: an embedded Firebird database or a dBASE folder with the
// tables of the register, a small chart of accounts, and helpers that load entries from CSV text,
// post them by a road and read the stored rows back.

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// A totals host that also serves the catalogue of document kinds as the document engine reads it.
class TDocumentKindsHost : public TTotalsHost
{
public:
    using TTotalsHost::TTotalsHost;
    TDnDataSet* CachedDataSet(const QString& name) override
    {
        if (name != QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"))
            return TTotalsHost::CachedDataSet(name);
        auto& set = Cached[name];
        if (!set) {
            set = std::make_unique<TDnDataSet>(nullptr, name);
            set->Open();
        }
        return set.get();
    }
    std::map<QString, std::unique_ptr<TDnDataSet>> Cached;
};

namespace tTotalsFixture {

// Account ids of the chart (in file order).
enum : int { Acc10 = 1, Acc50 = 2, Acc52 = 3, Acc60 = 4, Acc6001 = 5, Acc6002 = 6, Acc99 = 7, Acc70 = 8, Acc51 = 9 };

// One stored row: its money columns by name, in ten-thousandths.
struct TStoredRow
{
    QString MdxKey, KeyNoOban, Type, IsOborot;
    int Year = 0, Currency = 0, Account = 0, Connect = 0;
    std::map<QString, TMoney> Money;
};

class TTotalsDb
{
public:
    explicit TTotalsDb(const QString& kind);
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TTotalsHost> Host;
    QString Failure;

    // Removes every entry and register row.
    void Clear();
    // Stores the entries (CSV rows without the header) and posts them by the road.
    bool Post(const QStringList& rows, TBookkeepingTotals& totals, const QString& road);
    // The rows of REG0001 as stored, by (MDXKEY_, year, type, currency).
    std::map<QString, TStoredRow> Stored();
};

// A suite sharing one configuration of a storage kind: the configuration (a class made from "DBF" or
// "INTERBASE", with Failure and Clear) is made once per suite and emptied before each test.
template <class TDb, bool Dbf>
class TSharedDbSuite : public ::testing::Test
{
protected:
    static TDb* Db;
    static void SetUpTestSuite() { Db = new TDb(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE")); }
    static void TearDownTestSuite()
    {
        delete Db;
        Db = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString();
        Db->Clear();
    }
};

template <class TDb, bool Dbf> TDb* TSharedDbSuite<TDb, Dbf>::Db = nullptr;

// A suite sharing one totals configuration of the kind, with a loaded totals aggregate per test.
template <bool Dbf>
class TTotalsSuite : public TSharedDbSuite<TTotalsDb, Dbf>
{
protected:
    void SetUp() override
    {
        TSharedDbSuite<TTotalsDb, Dbf>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        Totals = std::make_unique<TBookkeepingTotals>();
        ASSERT_TRUE(Totals->Loaded);
        Totals->Quiet = true;
    }
    void TearDown() override { Totals.reset(); }
    std::unique_ptr<TBookkeepingTotals> Totals;
};

// Makes the host's configuration (the totals period ending 31 December 2024) and stores the chart
// (CSV text with the header of TTotalsBook) through the file `chartFile`; the failure, or empty.
QString OpenWithChart(TTotalsHost& host, const QString& chartFile, const char* chart);

// "2024-03-15,10:00:00,50,...": an entry row from the short form date, time, debit, credit,
// amount and optional extras (key=value: da1 ca2 dkind ckind cur sumcur qty url ua posted).
QString Entry(const QString& date, const QString& time, const QString& debit, const QString& credit,
              const QString& amount, const QString& extras = QString());

}  // namespace tTotalsFixture
