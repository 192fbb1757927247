#pragma once
// The element form of the operations of table rows ("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"): what a row of a
// document's table part carries (expense mark, operation types, visible account columns), the
// accounts a row takes by default and the accounts the user may choose in those columns. Accounts
// and restrictions admit groups; the lists of admissible accounts are checked in a dialog.

#include "windows/elementforms/uElementForms.h"

class QAction;

class TR0013RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0013RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // "Выбрать счета" for the list of button tag 1 (account), 2 (correspondent), 3 (additional) or
    // 4 (tax accounting): the chart's codes checked in a dialog, written into "_ACCDO…_" when they
    // changed.
    void cmdSelectAccountsExecute(int tag);
    // The column of a tag ("_ACCDOBS_" … "_ACCDONS_" for 1 to 4; empty for another tag).
    static QString AccountListColumn(int tag);

    QAction* cmdSelectAccounts = nullptr;
};
