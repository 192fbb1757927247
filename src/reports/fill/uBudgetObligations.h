#pragma once
// The reports of budget institutions on limits of budget obligations, budget obligations and
// estimates: the execution of limits (general and special form, groups on four code levels under the
// grand total), the journal of registration of obligations with its payment notes, the card of limits,
// the control sheet, the estimate by its parts and the report on its execution over one sheet per part.

class TDNReport;

void FillObligationLimitExecution(TDNReport& report);
void FillObligationRegistrationJournal(TDNReport& report);
void FillObligationLimitCard(TDNReport& report);
void FillObligationControlSheet(TDNReport& report);
void FillEstimate(TDNReport& report);
void FillEstimateExecution(TDNReport& report);

// Registers the six routines with the report engine, with their sections and values.
void RegisterBudgetObligations();
