#pragma once
// TR2051RepForm: the parameter form of the journal of registration of budget obligations
// ("ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"): from 1 January of the period end's year, per contract, source of
// finance, budget classification code, КОСГУ and obligation account, the obligations accepted
// (credits of the obligation accounts), the payments made against them and a running note of the
// payments. A payment counts once, on the first obligation row of its key.

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/workbook/uCustomReportForm.h"

#include <memory>

class QCheckBox;

class TR2051RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2051RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2051RepForm() override;

    // ---- controls ----
    QFrame* ctPanelPodr = nullptr;
    TRefChoiceFrame* ctRefChoiceFramePodr = nullptr;
    QFrame* ctPanelParam = nullptr;
    QCheckBox* ctDBCheckBoxParam = nullptr;
    QCheckBox* ctDBCheckBoxNoPost = nullptr;

    // ---- fields ----
    std::unique_ptr<TDnDataSet> FContracts;
    TBudgetAccountList FObligationAccounts, FPaymentAccounts;
    QList<int> FObligationOrder;   // the obligation accounts in the chart's order
    int FContractsBookId = 0;
    int FPeriodCloseKind = 0;

    // ---- handlers ----
    void FormCreate();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

private:
    // The side of the current entry in hand.
    struct TSide
    {
        int Account = 0;
        QString IFin;
        int Kbk = 0, Kosgu = 0, Contract = 0;
    };
    int FDepartment = 0;
    void ReadEntrySide(cds::ClientDataSet* e, const QString& side, TSide& s);
    void AddObligation(const TSide& s, const QDate& date, double amount);
    void AddPayment(const TSide& s, const QString& side, const QDate& date, double amount);
};
