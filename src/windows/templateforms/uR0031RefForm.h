#pragma once
// The element form of a control ratio between external reporting forms: a formula over a first
// form compared with a formula over a second form, optionally joined with one over a third. A
// formula is kept in two columns (characters 1 to 250 and 251 to 503) and shown whole; its column
// references ("…01]") are renumbered in one step.

#include "windows/elementforms/uElementForms.h"

class QAction;
class QLineEdit;

class TR0031RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0031RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);
    static void Describe();

    // The longest formula the two columns hold.
    static constexpr int FormulaLimit = 503;
    static constexpr int FirstPartLength = 250;
    // The two stored parts of a formula; false (parts untouched) when it is longer than the limit.
    static bool SplitFormula(const QString& formula, QString& first, QString& second);
    // Adds 1 to each two-digit column number just before a "]" (from the third character on);
    // a "]" not preceded by two digits is left as it is. False (text untouched) when the result is
    // longer than the limit.
    static bool RenumberColumns(QString& formula);

    QLineEdit* ctEditFormula[3] = {nullptr, nullptr, nullptr};
    QAction* cmdIncColumns = nullptr;

    // Stores the edit's text in the formula's two columns (n from 1); a text over the limit is
    // refused with a message and the edit shows the stored formula again.
    void ctEditFormulaChange(int n);
    // "Увеличить столбцы": renumbers the formula of the focused formula edit (none: nothing).
    void cmdIncColumnsExecute(QLineEdit* focused);

private:
    // Formula n as stored (both columns).
    QString StoredFormula(int n) const;
    bool StoreFormula(int n, const QString& formula);
};
