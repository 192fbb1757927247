#pragma once
// The journal-order: an account's (or a journal's) entries grouped by up to five levels of
// analytics, with the columns the user chose — opening balance, turnover with each corresponding
// account on either side, total turnovers, closing balance — in roubles and, when asked, in currency.
// The template's column groups are shaped to the choice before the rows are output.

class TDNReport;

void FillJournalOrder(TDNReport& report);

// Registers the routine with the report engine, with its sections and values.
void RegisterJournalOrders();
