#pragma once
// The consolidated debts of subordinate institutions by supplier (ОТЧ.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ):
// every debts document of the period by КОСГУ, additional КОСГУ and supplier with the article
// totals and the grand total, month by month ("Задолженность"), for the period as one column
// ("Свод"), in one column per institution ("Свод бух.", with the institution list handed over)
// or month by month over whole years ("Свод Фин. Упр.").

#include "reports/consolidated/uImportedSelection.h"

namespace Consolidated {

QStringList DebtKey();
// Computes the rows of the parameters' view; institutions receives the "Свод бух." list
// ("<id>=<code> <print name>").
void ComputeDebts(TImportedRun& run, TImportedSums& sums, QStringList& institutions);

}  // namespace Consolidated
