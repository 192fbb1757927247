#pragma once
// Three registers of budget institutions, each one pass over the report table its parameter form
// computed: the turnover-balance sheet by the accounts of the unified budget chart (with columns
// the user may leave out), the journal of cash orders (with its title sheet printed or deleted) and
// the register of payment orders with their breakdown by economic classification code.

class TDNReport;

void FillUnifiedChartTurnoverSheet(TDNReport& report);
void FillCashOrderJournal(TDNReport& report);
void FillPaymentOrderRegister(TDNReport& report);

// Registers the three routines with the report engine, with their sections and values.
void RegisterBudgetRegisters();
