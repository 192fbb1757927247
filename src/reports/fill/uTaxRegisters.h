#pragma once
// The registers of tax accounting: the list registers of operations and items (a row section per
// row kind, optional totals of the quantity, the amount and every further amount column the
// register's table has), the information registers of fixed and intangible assets (seven blocks,
// one per row kind) and the register of the movement of stores (group headings and rows of the
// variant chosen on the parameter form, with five totals).

#include <QStringList>

class TDNReport;

// The report keys of the tax registers, with a routine or without one.
QStringList TaxRegisterKeys();

void FillTaxRegister(TDNReport& report);
void FillTaxAssetInformation(TDNReport& report);
void FillTaxStoresMovement(TDNReport& report);

// Registers the three routines with the report engine, with their sections and values.
void RegisterTaxRegisters();
