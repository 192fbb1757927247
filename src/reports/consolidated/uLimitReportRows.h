#pragma once
// The utility limits reports over the latest limit proposal of each institution: the limits of
// heat, heat transport and electricity by quarter split by the usual supplier and the tariff limit
// (ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ), the limits by quarter per supplier and institution
// (ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ), and the limits of the report period per expense item
// and institution (ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ).

#include "reports/consolidated/uImportedSelection.h"

namespace Consolidated {

QStringList EnergyLimitKey();
void ComputeEnergyLimits(TImportedRun& run, TImportedSums& sums);
QStringList SupplierLimitKey();
// False when no limit document or row was selected (no report is built then).
bool ComputeSupplierLimits(TImportedRun& run, TImportedSums& sums);
QStringList ItemLimitKey();
void ComputeItemLimits(TImportedRun& run, TImportedSums& sums);

}  // namespace Consolidated
