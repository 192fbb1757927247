#pragma once
// The keys of a fixed-asset report row: a card's keys as the statements group it, and the key
// columns of a row of the report table, ids and the codes and names the sheet shows.

#include "reports/stockreports/uAssetCards.h"
#include "reports/stockreports/uAssetSheetRows.h"

#include <QString>

class TReportTableWriter;

// The card's keys in its state: its account, КБК, department and person, its asset, and the asset's
// ОКОФ code (its top group when grouped by group; -1 for an asset without one).
TAssetCardKeys AssetCardKeys(const TAssetBooks& books, const TAssetCard& card, const TAssetCardState& state, bool okofByGroup);

// Writes the row's key columns into the current record: the ids of _IDACC_ … _IDNOM_, then the codes
// and names of those that are set (`unknown` for one the books lack), the asset's name and its
// inventory number (`noNumber` when it has none). The row's asset; null when it has none or the book
// lacks it.
const TAssetBooks::TAsset* WriteAssetRowKey(TReportTableWriter& writer, const TAssetBooks& books, const TAssetRowKey& key,
                                            const QString& unknown, const QString& noNumber);
