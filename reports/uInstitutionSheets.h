#pragma once
// Lists of budget institutions: the register of purchases (general and regional layouts), the sheet of
// settlements with the children's parents, and the lists of payment documents and personal-account
// statements imported from subordinate institutions.

class TDNReport;

void FillPurchaseRegister(TDNReport& report);
void FillChildSettlementSheet(TDNReport& report);
void FillImportedPaymentDocuments(TDNReport& report);

// Registers the three routines with the report engine, with their sections and values.
void RegisterInstitutionSheets();
