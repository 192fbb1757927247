#pragma once
// TR2053RepForm: the parameter form of the budget obligations control statement
// ("ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО"). For one Treasury personal account of a spending unit and the
// year up to a date it sums, from the posted entries, the obligations accepted (credit of the
// obligation accounts), the payments made against them and the limits of obligations, by budget
// classification code and КОСГУ (summary rows) and by detailed КОСГУ and contract (detail rows).
// A payment or a limit counts only where an obligation of its key was accepted; entries of the
// period close are left out.

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/workbook/uCustomReportForm.h"

#include <memory>

namespace cds {
class ClientDataSet;
}

class TR2053RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2053RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2053RepForm() override;

    // ---- controls ----
    QFrame* ctPanelLS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLS = nullptr;
    QLabel* ctLabelDate = nullptr;

    // ---- fields ----
    std::unique_ptr<TDnDataSet> FTreasuryAccountKinds;
    int FContractsBookId = 0, FPersonalAccountsBookId = 0, FKosguDetailsBookId = 0;
    TBudgetAccountList FObligationAccounts, FPaymentAccounts, FLimitAccounts;
    int FPeriodCloseKind = 0;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void ctRefChoiceFrameLSEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The chosen personal account is a Treasury account of a spending unit.
    bool IsSpendingUnitAccount(int accountId);

private:
    // One side of the current entry as the run sees it.
    struct TSide
    {
        int Account = 0;   // 0: not the chosen personal account's
        int Kbk = 0, Kosgu = 0;
    };
    int FPersonalAccount = 0;
    cds::ClientDataSet* FEntries = nullptr;
    std::unique_ptr<TAnalyticLevels> FLevels;
    std::unique_ptr<TBookCodes> FCodes;

    int EntryInt(const QString& column) const;
    TSide Side(const QString& side);
    int Analytic(int level, const QString& side) const;
    int Contract(int account, const QString& side);
    int Detail(const QString& side);
    void Obligations();
    void PaymentsAndLimits();
    void AddAmount(const QString& kind, const TSide& side, int detail, int contract, double amount, const QString& number);
};
