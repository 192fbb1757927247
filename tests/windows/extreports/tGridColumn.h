#pragma once
// Selects the grid column of a field, adding one when the grid's layout has none; its index.

#include "platform/cds/uClientDataSet.h"
#include "shell/mdi/uDnDBGrid.h"

inline int SelectGridColumn(TDnDBGrid* grid, const QString& field)
{
    for (int i = 1; i <= grid->ColumnCount(); ++i)
        if (grid->FieldOfIndex(i) && grid->FieldOfIndex(i)->FieldName() == field) {
            grid->SetSelectedIndex(i);
            return i;
        }
    grid->AddColumn(field, 0);
    grid->SetSelectedIndex(grid->ColumnCount());
    return grid->ColumnCount();
}
