#pragma once
// The proposed utility limits (ОТЧ.ТАБЛИЦА.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ): the monthly limits of the latest
// proposal of each institution by limit kind, supplier, contract and source of financing; at a
// head organisation also each institution's corrections dated by their documents (their year
// totals) and the line of a base period with its number of years.

#include "reports/consolidated/uImportedSelection.h"

namespace Consolidated {

// The month suffixes of the limit rows: JAN_ .. DEC_.
const QStringList& MonthSuffixes();
// The rouble ("SUM") and natural ("SUMN") limit columns of month m (1..12) of a limit row.
QString RoubleLimit(int month);
QString NaturalLimit(int month);
QStringList LimitColumns();

QStringList LimitDraftKey();
// Computes the rows; years and correctionDates (day numbers as text) are handed over.
void ComputeLimitDraft(TImportedRun& run, TImportedSums& sums, int& years, QStringList& correctionDates);

}  // namespace Consolidated
