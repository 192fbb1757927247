#pragma once
// The stocktaking of cash, strict-reporting forms and accounts: the act of the cash count (the
// amounts of five kinds of valuables in roubles and kopecks, the balance by the books, surplus or
// shortage), the stocktaking list of cash with its totals, the list of strict-reporting forms (a
// title sheet, then a page per document with its own totals) and the list of an account's balances.

#include <QString>

class TDNReport;

// The rouble and kopeck texts of an amount in the act: empty for 0; the whole roubles; the kopecks
// without a leading zero ("5"), "00" for none. A negative amount gives the texts of its size with a
// minus before the roubles.
QString RoublesText(double amount);
QString KopecksText(double amount);

void FillCashStocktakingAct(TDNReport& report);
void FillCashStocktakingList(TDNReport& report);
void FillStrictFormsStocktakingList(TDNReport& report);
void FillAccountStocktakingList(TDNReport& report);

// Registers the four routines with the report engine, with their sections and values.
void RegisterCashStocktaking();
