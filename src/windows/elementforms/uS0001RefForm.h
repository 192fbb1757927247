#pragma once
// The data dictionary's editors: the table descriptor form (TS0001RefForm, a row of
// "СТРУКТУРА.БД") with "Заполнить структуру", which opens the table's column list or fills an
// empty one with the leading columns of its family's template table. A table key is unique
// regardless of letter case; names that become statements at restructuring are checked here.

#include "windows/elementforms/uElementForms.h"

class QAction;
class QPushButton;

class TS0001RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TS0001RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // A name the restructuring can make a table, column or index of: identifier characters, at
    // most 31 long.
    static bool IsDictionaryName(const QString& name);
    // The refusal of a dictionary key or name change by a user without full rights.
    static QString NoRightsText() { return QStringLiteral("Недостаточно прав для изменения словаря данных!"); }
    // The template table of a table key's family and the highest column code copied from it;
    // an empty key when the family has none.
    static std::pair<QString, int> TemplateOf(const QString& tableKey);

    // "Заполнить структуру": the columns copied into an empty table (0 when its list was opened
    // instead, or nothing was filled).
    int cmdFillStructureExecute();
    void ApplicationEvents1Idle() override;

    QAction* cmdFillStructure = nullptr;
    QPushButton* ctBitBtnFillStructure = nullptr;

protected:
    bool CheckBeforeWrite() override;
};
