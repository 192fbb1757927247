#pragma once
// TR7003RepForm: the parameter form of the tax registers of the state of tax-accounting units. It
// builds the information registers of one fixed asset ("ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС") and of one
// intangible asset ("ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА") from the asset's cards in the fixed-asset register
// and their dated history up to the end of the period: the rows of uAssetInfoRows, ordered by row
// kind and date, each history row linked to its document. It also builds the registers of the
// movement of inventories and of the inventories written off in the period (the stock registers'
// cards and turnovers, the entries crediting the inventory accounts), of deferred expenses (the
// tax totals and write-offs of "Н97.01") and of receivables and payables (the totals and entries
// of the settlement accounts per counterparty and contract).

#include "reports/budgetreports/uAssetInfoRows.h"
#include "reports/budgetreports/uTaxClassification.h"
#include "reports/budgetreports/uTaxRegisterForm.h"

class QComboBox;
class QLabel;
class TRefChoiceFrame;

class TR7003RepForm : public TTaxRegisterForm
{
    Q_OBJECT
public:
    explicit TR7003RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    QFrame* ctPanelOSNMA = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOSNMA = nullptr;
    QFrame* ctPanelMPZ = nullptr;
    QLabel* ctLabelMPZType = nullptr;
    QComboBox* ctComboBoxMPZType = nullptr;
    QLabel* ctLabelRepType = nullptr;
    QComboBox* ctComboBoxRepType = nullptr;

    // ---- handlers ----
    void FormCreate();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    // The cards of the chosen object of the parameter row's legal entity and their history up to
    // the end of the period; false when there is no object, entity or card.
    bool OpenAssetRegister(std::vector<TAssetCardDates>& cards, std::vector<TAssetTaxState>& history);
    void FillFixedAssetInfo();
    void FillIntangibleInfo();
    void FillStockMovement();
    void FillWrittenOffStock();
    void FillDeferredExpenses();
    void FillDebts();
    // The settlement accounts of the debt register: " 60", " 62", " 66", " 67", " 76" with all
    // their accounts, less those of " 76.АВ" and " 76.Н0".
    static QList<int> SettlementAccounts();
    // The operation's text of a debt entry seen from the settlement side.
    QString DebtOperationText(const TTaxEntry& e, bool debit);

private:
    TVRDDSTable WrittenOffTable, DebitOperations, CreditOperations;
    void ChooseIndex(QComboBox* combo, const QString& field, int index);
    void WriteRows(const std::vector<TTaxInfoRow>& rows);
    QString DescribeAccount(int account, const std::array<int, 5>& analytics);
};
