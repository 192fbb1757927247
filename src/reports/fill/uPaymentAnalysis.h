#pragma once
// The analysis of payments: opening balance, debit and credit turnover and closing balance of
// settlements, grouped by employee and counterparty as the user chose, with the kinds of activity and
// the sector in the heading.

class TDNReport;

void FillPaymentAnalysis(TDNReport& report);

// Registers the routine with the report engine, with its sections and values.
void RegisterPaymentAnalysis();
