#pragma once
// TR7002RepForm: the parameter form of the five tax registers of intermediate calculations: the
// amortisation of intangible assets from their cards' tax history, the contracts of voluntary
// insurance and the premiums written off (from the tax entries on "Н97.02" and the deferred-expense
// book), the month-by-month calculation of the insurance expenses of employees (the wage base and
// its 3 % and 12 % limits, premiums by expense-kind group into and out of the cost accounts), and
// the month-by-month balances of work in progress from the tax totals of "Н20.01" and "Н23.01".

#include "reports/budgetreports/uTaxRegisterForm.h"

#include <QMap>

class QCheckBox;
class TRefChoiceFrame;

// The term of an insurance contract in months (0 without both dates or when they are reversed).
int ContractTermMonths(const QDate& begin, const QDate& end);
// The name of a tax depreciation method ("0".."3"); "?" for any other value.
QString TaxDepreciationMethodName(const QString& code);

class TR7002RepForm : public TTaxRegisterForm
{
    Q_OBJECT
public:
    explicit TR7002RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelAmGroup = nullptr;
    TRefChoiceFrame* ctEnumChoiceFrameAmGroup = nullptr;
    QCheckBox* ctDBCheckBoxGroupNMA = nullptr;
    QFrame* ctPanelNomKind = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNomKind = nullptr;
    QFrame* ctPanelPodr = nullptr;
    TRefChoiceFrame* ctRefChoiceFramePodr = nullptr;

    // ---- handlers ----
    void FormCreate();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    void FillIntangibleAmortisation();
    void FillInsuranceContracts();
    void FillInsuranceExpenses();
    void FillEmployeeInsurance();
    void FillWorkInProgress();

    // The deferred-expense elements of the kinds given (NSR_), with their kind and dates.
    struct TContract
    {
        int Kind = 0;
        QDate Begin, End;
    };
    QMap<int, TContract> Contracts(const QList<int>& kinds);
};
