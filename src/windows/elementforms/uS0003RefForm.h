#pragma once
// The index descriptor form of the data dictionary (a row of "СТРУКТУРА.ИНДЕКСЫ"): the index
// expression composed by double clicks on the column names of its table, descending and
// composite flags. The index name is checked before it can reach a restructuring.

#include "windows/elementforms/uElementForms.h"

class QListWidget;

class TS0003RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TS0003RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // Adds the chosen column name to the expression (after ";" when it has one).
    void ctListBoxFieldsNameDblClick();

    QListWidget* ctListBoxFieldsName = nullptr;

protected:
    bool CheckBeforeWrite() override;
};
