#pragma once
// The journals of operations over the journal-order report table: the journal of other operations
// (grouped by three analytic objects, with a summary of entries and subtotals per credit account,
// in roubles or with currency twins) and the journals of the unified forms 0511802 and 0504072
// (opening balances, operations, closing balances and a summary of entries), and the journal of
// settlements with counterparties.

#include <QString>

class TDNReport;

// The template that the counterparty journal opens by name for its summary book.
inline const QString kCounterpartySummaryKey = QStringLiteral("ОТЧЕТ.СВОД_ОПЕРАЦИЙ_ПО_РАСЧЕТУ_С_КОНТРАГЕНТАМИ");

void FillOtherOperationsJournal(TDNReport& report);
void FillOperationsJournalForm(TDNReport& report);
// The journal of settlements with counterparties: first a summary by budget classification code,
// section, contract and account in a book of its own (shown in its own window), then the journal
// grouped by counterparty with its summary of entries.
void FillCounterpartyOperationsJournal(TDNReport& report);

// Registers the routines with the report engine, with their sections and values.
void RegisterOperationsJournals();
