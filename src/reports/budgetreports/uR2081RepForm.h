#pragma once
// TR2081RepForm: the parameter form of the statement of settlements with the children's parents
// ("ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ"). Over a receivables account of the 205 subtree and, when one is
// chosen, one budget classification code, "Отчет" sums the balances and turnovers of the period
// per parent: every counterparty analytic of the account that is a parent (a counterparty of type
// "5" linked to a child) gets one row, its balances over several accounts, codes and analytic
// levels netted, and the rows are handed to the build ordered by the parents' names.

#include "reports/workbook/uCustomReportForm.h"

class QCheckBox;
struct TRegisterFields;

class TR2081RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2081RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QCheckBox* ctDBCheckBoxDety = nullptr;
    QFrame* ctPanelKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;

    // The text of the code when none is chosen.
    static const QString NoKbkText;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

private:
    int FCounterpartiesBookId = 0;
    // Adds one folded row of the totals to the row of its parent, when it has one.
    void AddParentRow(const TRegisterFields& f);
};
