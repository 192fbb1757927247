#pragma once
// The general ledger: the synthetic ledger (a debit and a credit column per account, the accounts
// spread over pages of four on the first and five on each further one, every page repeating the
// whole list of rows for its accounts) and the ledger forms (one row per account and line type with
// running totals of balances and turnovers). Both may start with a title sheet.

class TDNReport;

void FillGeneralLedger(TDNReport& report);

// A book whose first sheet is the title sheet: without print the sheet is deleted; with it the
// section «Титул» is output there and the rows start at the top of the second sheet.
void OutputTitleSheet(TDNReport& report, bool print);
void FillGeneralLedgerForm(TDNReport& report);

// Registers the routines with the report engine, with their sections and values.
void RegisterGeneralLedgers();
