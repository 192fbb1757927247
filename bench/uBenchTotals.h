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

// The entries of a legal entity posted into the totals by the bulk road; the failure's text, empty
// when all were posted.
inline QString PostEntriesInBulk(int entity)
{
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entries.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(entity));
    TBookkeepingTotals totals;
    totals.Quiet = true;
    bool ok = entries.Open() && totals.BeginBulkPosting();
    for (entries.First(); ok && !entries.ctClientDataSet1->Eof(); entries.Next())
        ok = totals.PostEntryRecord(&entries, true);
    ok = totals.EndBulkPosting(ok) && ok;
    return ok ? QString() : QStringLiteral("posting failed: ") + totals.LastError;
}
