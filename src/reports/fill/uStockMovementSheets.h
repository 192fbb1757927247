#pragma once
// The movement sheets of materials and goods (by item, by date, by analytics) and the profit
// analysis: one pass over the sorted report table, grouped on up to six levels chosen by the form's
// mode (the responsible person, the date, the stock account and its parent, the corresponding
// account, the counterparty), with quantity, amount and amount at warehouse prices totalled per
// level for the top-level items.

class TDNReport;

void FillStockMovementSheet(TDNReport& report);

// Registers the routine with the report engine, with its sections and values.
void RegisterStockMovementSheets();
