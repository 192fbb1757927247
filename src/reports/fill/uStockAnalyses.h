#pragma once
// Checks of the stock accounts: the reconciliation of the stock turnover register with the entries (the
// rows that differ, with the difference summed by item and by account and in all) and the analysis of
// write-offs by warehouse and person with the total quantity and cost.

class TDNReport;

void FillRegisterEntriesReconciliation(TDNReport& report);
void FillWriteOffAnalysis(TDNReport& report);

// Registers the two routines with the report engine, with their sections and values.
void RegisterStockAnalyses();
