#pragma once
// The results of a stocktaking of fixed assets, intangible assets and stock: the stocktaking list,
// which the routine paginates itself by the book's printable height (each sheet with its header, the
// rows that fit, the sheet's totals and footer; the grand total on the last), the head of the act
// 0504835, and the collation sheet of the items whose actual quantity or amount differs from the
// books, with surplus and shortage.

class TDNReport;

void FillStocktakingList(TDNReport& report);
void FillCollationSheet(TDNReport& report);

// Registers the two routines with the report engine, with their sections and values.
void RegisterStocktakingLists();
