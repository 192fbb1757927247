#pragma once
// The analyses of one account: by correspondent accounts (with or without the account's analytics)
// and by dates. The routines walk the report table their parameter forms wrote and open a group
// section whenever the account, currency, analytic value or correspondent account changes.

class TDNReport;

void FillAccountAnalysis(TDNReport& report);
void FillAccountAnalysisByDates(TDNReport& report);

// Registers the two routines with the report engine, with their sections and values.
void RegisterAccountAnalyses();
