#pragma once
// The utility debts and limit-use reports: the use of the limits of electricity, heat and heat
// transport (ОТЧ.ТАБЛИЦА.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ), the institutions' debts for utilities per
// limit kind (ОТЧ.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО) and the calculation sheet for energy or water
// supply (ОТЧ.ТАБЛИЦА.ДИ_КХ_РАСЧЕТ). Lines are keyed by limit kind, counterparty and line type;
// a line's name is that of its own counterparty.

#include "reports/consolidated/uImportedSelection.h"

namespace Consolidated {

QStringList LimitLineKey();
void ComputeLimitUse(TImportedRun& run, TImportedSums& sums);
void ComputeInstitutionDebts(TImportedRun& run, TImportedSums& sums);
void ComputeCalculationSheet(TImportedRun& run, TImportedSums& sums);

}  // namespace Consolidated
