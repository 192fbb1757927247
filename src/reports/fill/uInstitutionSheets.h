#pragma once
// Lists of budget institutions: the execution of contracts (grouped on up to five levels with running
// balances), the register of purchases (general and regional layouts), the attendance sheet and the
// sheet of settlements with the children's parents, and the lists of payment documents and
// personal-account statements imported from subordinate institutions.

class TDNReport;

void FillContractExecution(TDNReport& report);
void FillPurchaseRegister(TDNReport& report);
void FillChildAttendanceSheet(TDNReport& report);
void FillChildSettlementSheet(TDNReport& report);
void FillImportedPaymentDocuments(TDNReport& report);

// Registers the five routines with the report engine, with their sections and values.
void RegisterInstitutionSheets();
