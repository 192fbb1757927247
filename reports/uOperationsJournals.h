#pragma once
// The journals of operations over the journal-order report table: the journal of other operations
// (grouped by three analytic objects, with a summary of entries and subtotals per credit account,
// in roubles or with currency twins) and the journals of the unified forms 0511802 and 0504072
// (opening balances, operations, closing balances and a summary of entries).

class TDNReport;

void FillOtherOperationsJournal(TDNReport& report);
void FillOperationsJournalForm(TDNReport& report);

// Registers the routines with the report engine, with their sections and values.
void RegisterOperationsJournals();
