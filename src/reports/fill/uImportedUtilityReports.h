#pragma once
// Consolidated utility reports over the documents imported from subordinate institutions: limits of
// water, heat and electricity, their use and the settlements with suppliers. Most print one
// section per report row by its kind; the debts of the consumption variant lay out the actual and
// planned months in columns with sum formulas and shade the institutions' rows alternately; the
// limits by item lay out the items in columns.

class TDNReport;

void FillImportedUtilityDebts(TDNReport& report);
void FillImportedEnergyLimits(TDNReport& report);
void FillImportedLimitsBySupplier(TDNReport& report);
void FillImportedLimitUsage(TDNReport& report);
void FillImportedLimitsByItem(TDNReport& report);
void FillImportedInstitutionDebts(TDNReport& report);
void FillImportedUtilityCalculation(TDNReport& report);

// Registers the seven routines with the report engine, with their sections and values.
void RegisterImportedUtilityReports();
