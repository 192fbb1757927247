#pragma once
// The element forms of the allocation of indirect costs: an allocation rule (accounts of the costs
// and of their allocation, the groups of expense kinds taken into account, coefficients, what the
// base and the costs are split by, the balance counted) with the window of its allocation bases,
// and an allocation base (account, correspondent, turnover side, nomenclature kinds).

#include "windows/elementforms/uElementForms.h"

class QAction;
class QLabel;
class QLineEdit;

class TR0320RefForm : public TDataElementRefForm
{
    Q_OBJECT
public:
    TR0320RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex);

    static bool Serves(const QString& formClass);

    // Rule: the label of the third account follows "Распределять в пределах базы".
    void ctDBCheckBoxBrLimitClick();
    // Rule: the edit shows the names of the groups of expense kinds the rule lists (tax
    // accounting on).
    void cmdRefreshGVRExecute();
    // Rule: the groups checked in a list; the ids stored, their names shown.
    void cmdShowGVRExecute();
    // Rule: the window of this rule's allocation bases (brought to the front when open).
    void cmdBazaRaspredExecute();
    // The names of the listed groups, each in double quotes, joined by ", ", in the groups' order;
    // the text of a list that names no valid id is empty.
    static QString GroupNames(TDnDataSet* groups, const QString& ids);

    QLabel* ctLabelAccDTE = nullptr;
    QLineEdit* ctEditGVR = nullptr;
    QAction* cmdBazaRaspred = nullptr;
    QAction* cmdShowGVR = nullptr;
    QAction* cmdRefreshGVR = nullptr;

protected:
    void FillBeforeWrite(TDnDataSet* set) override;
    void showEvent(QShowEvent* e) override;
};
