#pragma once
// The book of income and expenses under the simplified tax (both editions): a workbook of up to five
// sheets — the title page, section I (operations by quarter with the quarter, period and year
// totals), section II (expenses on fixed assets), section III and the optional section IV. The
// parameter form tells by a mask which parts to print; the sheets of the parts left out are deleted.

#include "platform/cds/uCdsTypes.h"

#include <QString>

class TDNReport;

void FillIncomeExpenseBook(TDNReport& report);

// The settlement accounts of a legal entity as one line: "N <account> в <bank>; ..." ordered by
// bank and account, an account repeated at the same bank once, an account of an unknown bank left out.
QString LegalEntityAccountsText(int legalEntityId);

// An amount of a report table whose amount columns are texts written by the parameter form ("1 000,50"
// or "1000.50"); a number column as it is.
double TableAmount(const cds::Value& value);

// An amount as the routines of the book write it themselves: groups of thousands parted by a blank,
// two decimals after the user's decimal separator ("1 234 567,50").
QString BookAmountText(double value);

// The text of the income cell of an operation: the income, and the part of it under the tax on
// imputed income when there is one (lines parted by line breaks within the cell).
QString IncomeCellText(double income, double incomeForTax, double imputedIncome);

// Registers the routine with the report engine, with its sections and values.
void RegisterIncomeExpenseBook();
