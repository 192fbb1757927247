#pragma once
// The column descriptor form of the data dictionary (a row of "СТРУКТУРА.ТАБЛИЦЫ"): name, type,
// length and decimals as the type allows, the book the column refers to, its grid and journal
// flags. The column name is checked before it can reach a restructuring.

#include "windows/elementforms/uElementForms.h"

class QComboBox;

class TS0002RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TS0002RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);
    // The books a column may refer to: an empty line, then every book of the catalogue that
    // shares no table, or whose key begins with "ПЕРЕЧИСЛЕНИЕ." or "СУБКОНТО.".
    static QStringList ReferableBooks();

    void ApplicationEvents1Idle() override;

protected:
    bool CheckBeforeWrite() override;
};
