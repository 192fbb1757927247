#pragma once
// The stock reports that are not grouped sheets: the stock card (per card an opening line, the
// movements with a running balance and a closing line; cards of fixed assets break also on the
// warehouse and the person), the price list (category, group and item lines in their order) and
// the stores issue sheet (the account pairs on the first sheet, then a table with a column per
// material issued).

class TDNReport;

void FillStockCard(TDNReport& report);
void FillPriceList(TDNReport& report);
void FillStoresIssueSheet(TDNReport& report);

// Registers the three routines with the report engine, with their sections and values.
void RegisterStockCards();
