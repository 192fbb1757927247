#pragma once
// Entries of a benchmark's world written into the journal of entries and posted into the bookkeeping
// totals in bulk: 5,000 rows a batch, one transaction for all.

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "platform/cds/uClientDataSet.h"

#include <QString>

#include <algorithm>
#include <functional>

// Writes `count` entries, `fill` setting the columns of entry i on the inserted row (posted and not
// deleted are set here), and posts them; false with `error` set when anything was refused.
inline bool PostBenchEntries(int count, const std::function<void(TDnDataSet&, int)>& fill, QString& error)
{
    TDnDataContext* ctx = DnDataContext();
    const bool own = ctx->StartTransaction();
    TBookkeepingTotals totals;
    totals.Quiet = true;
    bool ok = totals.BeginBulkPosting();
    for (int from = 0; ok && from < count; from += 5000) {
        TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        set.AddCondition(SqlText::Nothing(), true);
        ok = set.Open();
        for (int i = from; ok && i < std::min(count, from + 5000); ++i) {
            set.Insert();
            fill(set, i);
            set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
            set.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            ok = set.Post();
        }
        ok = ok && set.ApplyUpdates(false);
        cds::ClientDataSet* c = set.ctClientDataSet1;
        for (c->First(); ok && !c->Eof(); c->Next())
            ok = totals.PostEntryRecord(&set, true);
    }
    ok = totals.EndBulkPosting(ok) && ok;
    if (!ok)
        ctx->MarkTransactionFailed();
    if (own)
        ok = ctx->FinishTransaction() && ok;
    if (!ok)
        error = QStringLiteral("the entries were not posted: ") + totals.LastError;
    return ok;
}
