// The totals tool's road to the sums of a turnover-balance sheet, as pDnTotals answers them: the
// totals of a period calculated and rolled up by account, no form and no sheet.
#pragma once

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"

#include <QDate>

// The rows of the roll-up of the period's totals of every legal entity.
inline int TotalsToolBalance(TBookkeepingTotals& totals, const QDate& from, const QDate& to)
{
    totals.ClearParams();
    totals.LegalEntityId = 0;
    totals.PeriodStart = from;
    totals.PeriodEnd = to;
    totals.CalculateTotals(true, false);
    totals.RollUp(true, false, false, false, false, false, false);
    return totals.RollUpResult->RecordCount();
}
