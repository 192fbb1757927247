#pragma once
// TR7004RepForm: the parameter form of the tax registers of reporting data. From the fixed-asset
// register it builds the depreciation of fixed assets (every change of the accumulated tax
// depreciation), the depreciation bonus (no rows) and the financial result of the sale of
// depreciable property (the tax totals of the sale accounts per object written off in the period);
// from the tax entries and totals the other expenses by expense-kind group, the balance of
// transport expenses month by month, the non-operating expenses accepted for tax and the income
// by the income classification table. Every register writes the one report table of the
// parameter set; the report key decides the template.

#include "reports/budgetreports/uTaxClassification.h"
#include "reports/budgetreports/uTaxRegisterForm.h"

#include <functional>

class QCheckBox;

// The texts of the expense-kind groups of the other-expense register, in their positions (0 to 16;
// the last one "Прочие" for a group none of the others has).
const QStringList& OtherExpenseGroupKinds();
const QStringList& OtherExpenseGroupTexts();
// The position of a group among the ids of positions 0 to 15; 16 when none has it.
int OtherExpensePosition(const QList<int>& positionIds, int group);

// The month rows of the transport register from the tax totals: per month of the period (the
// period's days before its end) the balances at the start of the month and their changes in it.
struct TTransportMonth
{
    QDate Month;   // the first day of the month
    qint64 TransportStart = 0, TransportChange = 0, GoodsStart = 0, GoodsChange = 0;   // kopecks
};
// values(list, kind, month): the totals' value of the accounts (kind 1 the debit balance at the
// start, 7 the debit less the credit turnover of the month, 8 the credit less the debit one).
enum class TTransportList { Transport, Goods, GoodsAndShipped, Margin };
std::vector<TTransportMonth> TransportMonths(const QDate& begin, const QDate& end,
                                             const std::function<qint64(TTransportList, int kind, int month)>& value);

class TRefChoiceFrame;

class TR7004RepForm : public TTaxRegisterForm
{
    Q_OBJECT
public:
    explicit TR7004RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelAmGroup = nullptr;
    TRefChoiceFrame* ctEnumChoiceFrameAmGroup = nullptr;
    QCheckBox* ctDBCheckBoxGroupOS = nullptr;

    // ---- handlers ----
    void FormCreate();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- registers ----
    void FillDepreciation();
    void FillDepreciationBonus();
    void FillDisposalResult();
    void FillOtherExpenses();
    void FillTransportExpenses();
    void FillNonOperatingExpenses();
    void FillIncome();

private:
    TVRDDSTable IncomeClassification;
    // The history rows of the fixed-asset register with the condition (and the amortisation group's
    // years of useful life, when one is chosen) of the cards of the kind (empty: every kind) of the
    // parameter row's legal entity, ordered by card, date, time and id.
    struct THistoryRow;
    std::vector<THistoryRow> AssetHistory(const QString& kind, const std::function<void(TDnDataSet&)>& condition);
};
