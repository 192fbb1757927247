#pragma once
// TR7003RepForm: the parameter form of the tax registers of the state of tax-accounting units. It
// builds the information registers of one fixed asset ("ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС") and of one
// intangible asset ("ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА") from the asset's cards in the fixed-asset register
// and their dated history up to the end of the period: the rows of uAssetInfoRows, ordered by row
// kind and date, each history row linked to its document.

#include "reports/budgetreports/uAssetInfoRows.h"
#include "reports/budgetreports/uTaxRegisterForm.h"

class TRefChoiceFrame;

class TR7003RepForm : public TTaxRegisterForm
{
    Q_OBJECT
public:
    explicit TR7003RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // The report keys whose registers this form does not compute yet.
    static bool KeyNotBuiltYet(const QString& reportKey);

    // ---- controls ----
    QFrame* ctPanelOSNMA = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOSNMA = nullptr;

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

private:
    void WriteRows(const std::vector<TTaxInfoRow>& rows);
    QString DescribeAccount(int account, const std::array<int, 5>& analytics);
};
