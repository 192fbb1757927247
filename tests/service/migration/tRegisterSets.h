#pragma once
// The old register folders of the register tab's tests, written by python3-dbf in cp866 with the
// columns of the older program's stock and fixed-asset modules: a stock folder (warehouses, their
// persons, groups of items, items with and without units, balances with a zero quantity, a null
// cost, an unmapped account, material in use, an unknown item and a damaged quantity) and a
// fixed-asset folder (subdivisions, persons, groups, assets in each state, an unknown subdivision,
// the archive with states 6 and 5, kit rows). The accounts of the suite's chart and the mapping
// rows over both folders, and the sums of the old files by python3-dbfread.

#include "tMigrationFixture.h"

#include "service/migration/uRegisterTransfer.h"

namespace tMigration {

QString StockFolder();
QString AssetFolder();
QString RegisterSetsFailure();

// The accounts the register tests map the old ones to.
struct TRegisterAccounts
{
    int A101 = 0, A10111 = 0, A10112 = 0, A411 = 0, A019 = 0, A269 = 0, A268 = 0;
    int Counterparty = 0, Contract = 0, Unit = 0;
};
// Adds them once per storage (a counterparty, its contract and the unit "шт." with them).
TRegisterAccounts AddRegisterAccounts(tDocumentsHost::TDocumentsHost& host, bool dbf);
// Adds them to a storage of its own.
TRegisterAccounts MakeRegisterAccounts(tDocumentsHost::TDocumentsHost& host);
// The accounts as text for a child process, and back.
QString RegisterAccountsText(const TRegisterAccounts& a);
TRegisterAccounts RegisterAccountsOf(const QString& text);
// The mapping rows 10/1, 10/11, 41/1, 01/1 and 26/9; the run's folder, format, dates, legal entity.
bool PrepareRegisterRun(TUpgrade& up, const TRegisterAccounts& a, const QString& folder, int legalEntity);
// The choices of a run: 10.11.1 draws 26.8 with the counterparty as analytics 1.
TRegisterChoices RegisterChoices(const TRegisterAccounts& a);

// Marks every row a transfer wrote (through the kept ids) deleted, and forgets the ids.
bool ForgetTransferred(TUpgrade& up);

// python3-dbfread's sums of the old balances that come over: "mcod/gcod/scode|quantity|cost",
// and of the old assets: "INVNOM|cost|depreciation" (upper case), sorted.
QStringList OldStockSums(const QStringList& mapped);
QStringList OldAssetSums();

}  // namespace tMigration
