#pragma once
// The consolidated estimate of subordinate institutions (ОТЧ.ТАБЛИЦА.ДИ_ФР_СМЕТА): the rows of
// the latest estimate of each institution by budget classification and КОСГУ in the views
// "Смета" (0) and "Свод" (1), by institution in "Все данные" (2), and in "Анализ" (3) set against
// the receivables and payables of form 169 at both ends of the period and the assignments,
// limits and cash expenditure of form 127 at its end.

#include "reports/consolidated/uImportedSelection.h"

namespace Consolidated {

// The key columns of the rows of each view.
QStringList EstimateKey(int view);
// Computes the rows of the parameters' view (_REPKIND_).
void ComputeEstimate(TImportedRun& run, TImportedSums& sums);

}  // namespace Consolidated
