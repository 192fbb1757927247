#pragma once
// TR2055RepForm: the parameter form of the report on the execution of the estimate
// ("ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ"). For the kinds ticked (income, expenses, receipts and disposals of the
// sources of financing the deficit) it sets beside the estimate of the year up to a date the cash,
// the income, the limits and the obligations, by type, code and КОСГУ, from the entries on the
// account lists by side; and the closing balances of receivables, advances, payables and tax
// payables placed by the КОСГУ the sub-account number stands for. Each ticked kind without rows
// gets an empty section.

#include "reports/budgetreports/uBudgetAccountLists.h"
#include "reports/workbook/uCustomReportForm.h"



class QCheckBox;
class QGroupBox;
struct TRegisterFields;

class TR2055RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2055RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QLabel* ctLabelDate = nullptr;
    QGroupBox* ctGroupBoxTypeS = nullptr;
    QCheckBox* ctDBCheckBoxIsDohod = nullptr;
    QCheckBox* ctDBCheckBoxIsRashod = nullptr;
    QCheckBox* ctDBCheckBoxVIF = nullptr;
    QCheckBox* ctDBCheckBoxPIF = nullptr;

    // ---- the account lists ----
    TBudgetAccountList FIncomeEstimate, FExpenseEstimate, FReceivables, FAdvances, FPayables, FTaxPayables, FCashReceipts,
        FCashDisposals, FIncomeAccounts, FLimits, FObligations;
    int FPeriodCloseKind = 0;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // The КОСГУ code a sub-account number (characters 5 and 6 of the account's code) stands for,
    // on the income or the expense side; the account's own code for any other number.
    static QString KosguOfSubAccount(const QString& accountCode, bool income);

private:
    // The kinds ticked: income, expenses, receipts, disposals of the sources.
    bool FIncome = false, FExpenses = false, FReceipts = false, FDisposals = false;
    TBookCodes* FCodes = nullptr;

    void AddEntrySide(int account, int kbk, int kosgu, bool credit, qint64 sum);
    void AddBalance(const TRegisterFields& f);
    void AddToRow(int type, int kbk, int kosgu, const QString& column, double amount);
};
