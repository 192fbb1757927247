#pragma once
// TDataTableForm: the raw rows of the table whose key is the KIND_ of its owner aggregate's
// current row (the data dictionary's window "СТРУКТУРА.БД" opens it with "Данные"); read-only.

#include "shell/mdi/uCustomMDIGridForm.h"

class TDataTableForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TDataTableForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                   const QString& saveFormName, QWidget* parent = nullptr);

    // The table shown; none when the owner's row names no table of the dictionary.
    TDnDataSet* TableDataSet = nullptr;
    QString TableKey;

    // Registers the window with the MDI form factory.
    static void Register();
};
