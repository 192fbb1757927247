/*
 * Copies the chosen columns of an open data set into memory by walking its own cursor, then puts
 * the cursor back.
 */
#include "service/processing/uProcessingRows.h"

#include "core/data/uDnDataSet.h"

#include <algorithm>

namespace ProcessingRows {

QList<TProcessingRow> Read(TDnDataSet* set, const QStringList& columns, const QString& sortColumn)
{
    QList<TProcessingRow> rows;
    if (!set || !set->ctClientDataSet1->Active())
        return rows;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    const cds::Bookmark position = c->GetBookmark();
    QList<cds::Field*> fields;
    // Fields are resolved once before the walk; a column the set lacks gives null and is left out
    // of the rows.
    for (const QString& column : columns)
        fields << c->FindField(column);
    for (c->First(); !c->Eof(); c->Next()) {
        TProcessingRow row;
        for (int i = 0; i < columns.size(); ++i)
            if (fields[i])
                row.Values.insert(columns[i], TDnDataSet::FieldValue(*fields[i]));
        rows.append(std::move(row));
    }
    if (c->BookmarkValid(position))
        c->GotoBookmark(position);
    // The order is by text, so "10" comes before "9"; rows of equal text keep the data set's
    // order.
    if (!sortColumn.isEmpty())
        std::stable_sort(rows.begin(), rows.end(), [&sortColumn](const TProcessingRow& a, const TProcessingRow& b) {
            return a.Text(sortColumn) < b.Text(sortColumn);
        });
    return rows;
}

}  // namespace ProcessingRows
