#pragma once
// TR2054RepForm: the parameter form of the estimate of income and expenses ("ОТЧЕТ.СМЕТА"). From
// the posted entries of the year up to a date on the technical estimate accounts ("СМТ" and below)
// it sums the estimate by type (income, receipts of the sources of financing the deficit,
// expenses, their disposals: by the class of the budget classification code and the side of the
// estimate), code and КОСГУ. Entries of the period close and of a zero sum are left out.

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/workbook/uCustomReportForm.h"

class TR2054RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2054RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    QLabel* ctLabelDate = nullptr;
    TBudgetAccountList FIncomeEstimate, FExpenseEstimate;
    int FPeriodCloseKind = 0;

    void FormCreate();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The type of the estimate's row of a side: by the class of the code and the estimate side of
    // the account; 0 when the side adds nothing.
    static int EstimateType(int kbkClass, bool income, bool expense);
};
