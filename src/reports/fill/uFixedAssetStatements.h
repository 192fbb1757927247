#pragma once
// The statements of fixed assets: the list of inventory cards (pages per responsible person) and the
// inventory list of non-financial assets, the movement sheet (receipts or disposals under account,
// budget code, warehouse and person headings), the balance and turnover sheet and the depreciation
// sheet, each grouped by account, budget code, classifier group, warehouse and person with totals.
// The report table holds a heading row for every group (no asset) before the group's assets.

#include <QString>

class TDNReport;

void FillInventoryCardList(TDNReport& report);
void FillFixedAssetMovementSheet(TDNReport& report);
void FillFixedAssetBalanceSheet(TDNReport& report);
void FillDepreciationSheet(TDNReport& report);

// An amount with its thousands apart by a blank and two decimals after the given separator
// ("1 234.50").
QString GroupedAmountText(double amount, QChar decimalSeparator);

// Registers the four routines with the report engine, with their sections and values.
void RegisterFixedAssetStatements();
