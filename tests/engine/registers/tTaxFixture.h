#pragma once
// A configuration for tax accounting on embedded Firebird or a dBASE folder: the chart of
// accounts with accounting, tax-accounting and НПР accounts, the books of tax accounting and the
// analytics books the rules read, the entries table and the legal entities; the module opened over
// it as the console opens it.

#include "engine/registers/uNUchet.h"
#include "programs/pDnTotals/uTotalsHost.h"
#include "core/util/uMessageBox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace tTaxFixture {

using TValues = QList<std::pair<QString, cds::Value>>;

// The headless console with what the module asks of the running program: the legal entities,
// the switch of tax accounting and the refresh after a book of the module was saved.
class TTaxHost : public TTotalsHost
{
public:
    using TTotalsHost::TTotalsHost;
    ~TTaxHost() override;
    TDnDataSet* CachedDataSet(const QString& name) override;
    bool TaxAccounting() const override;
    void ReloadTaxAccountingReferences() override;
    TDnDataSet* LegalEntities = nullptr;
    int Reloads = 0;
};

class TTaxDb
{
public:
    explicit TTaxDb(const QString& kind);
    ~TTaxDb();
    // Every message box of the fixture's life is answered and reported, never shown.
    TScriptedMessageBoxes Boxes;
    QTemporaryDir Dir;
    QString Kind;
    std::unique_ptr<TTaxHost> Host;
    QString Failure;

    // Empties every table of the fixture but the catalogue and writes the options.
    void Clear(bool taxAccounting = true, bool budget = false);
    int Insert(const QString& tableKey, const TValues& values);
    // An account of the chart: code, parent, group or element, analytics books, tax accounting.
    int AddAccount(const QString& code, int parent, bool element, const QStringList& books = {}, bool tax = false);
    // The chart and the options read again, the module opened again.
    void Reload();
    int Catalogue(const QString& tableKey) const { return CatalogueIds.value(tableKey); }
    QHash<QString, int> CatalogueIds;
    std::unique_ptr<TNUchet> Module;
};

template <bool Dbf>
class TTaxSuite : public ::testing::Test
{
public:
    static TTaxDb* Db;

protected:
    static void SetUpTestSuite() { Db = new TTaxDb(Dbf ? QStringLiteral("DBF") : QStringLiteral("INTERBASE")); }
    static void TearDownTestSuite()
    {
        delete Db;
        Db = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString(); }
};

template <bool Dbf> TTaxDb* TTaxSuite<Dbf>::Db = nullptr;

// The books of the fixture besides those of the totals host.
extern const QStringList kTaxTables;
// The analytics books that get a catalogue row.
extern const QStringList kAnalyticsBooks;

}  // namespace tTaxFixture
