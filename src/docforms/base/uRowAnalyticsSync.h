#pragma once
// "Синхронизация" of a document form's rows with its header in budget accounting: for one side of
// the entries ("BS_", "DS_") the header's account and analytics go into the rows that disagree,
// while the analytic slots that belong to the row itself (its item, the item's kind and, when the
// row has one, its budget code) keep the row's values. The goods and the materials forms share it.

#include <QString>
#include <functional>

class TCustomDocumentForm;

namespace RowAnalyticsSync {

struct TRowBooks
{
    QString ItemBook;   // the book of the rows' items
    QString KindsBook;  // the book of the items' kinds
    // A row whose item says so is left as it is (services and works); none: every row with an item.
    std::function<bool(int item)> SkipItem;
};

// One side. A row keeps its own account when it has one and takes the header's otherwise; a slot
// takes the header's analytic only where the header's and the row's accounts have the same kind
// there. Nothing happens outside budget mode, without rows, with read-only rows or while a row is
// being inserted. True when a row changed.
bool SyncSide(TCustomDocumentForm* form, const QString& side, const TRowBooks& books);
// The command: the debit side, then "DS_" when both its header and row frames are shown.
bool Sync(TCustomDocumentForm* form, const TRowBooks& books);

}  // namespace RowAnalyticsSync
