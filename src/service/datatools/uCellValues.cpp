/*
 * Finds the column by name on each call and falls back to a default, so a 0 may mean a null, a
 * missing column or a stored zero.
 */
#include "service/datatools/uCellValues.h"

#include "platform/cds/uClientDataSet.h"

qint64 CellInt(cds::ClientDataSet* rows, const QString& column)
{
    cds::Field* f = rows->FindField(column);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

QString CellText(cds::ClientDataSet* rows, const QString& column)
{
    cds::Field* f = rows->FindField(column);
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}
