#pragma once
// TR9000RepForm: the parameter form of the consolidated reports over the documents imported from
// subordinate institutions: the payment documents ("ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"), summed per
// budget classification and payee or, for one institution, listed row by row with their dates and
// numbers; and the personal-account statements ("ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"), summed per
// budget classification. Every run reads the imported documents afresh.

#include "reports/workbook/uCustomReportForm.h"

class TEnumChoiceFrame;

class TR9000RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR9000RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR9000RepForm() override;

    static const QString PaymentsKey;
    // The kinds of personal accounts offered, the empty one first.
    static const QStringList& AccountKinds();

    // ---- controls ----
    QFrame* ctPanelLSType = nullptr;
    TEnumChoiceFrame* ctEnumChoiceFrameLSType = nullptr;
    QFrame *ctPanelKAG = nullptr, *ctPanelPoluch = nullptr, *ctPanelPPP = nullptr, *ctPanelFKR = nullptr, *ctPanelKCSR = nullptr,
           *ctPanelKVR = nullptr, *ctPanelEKR = nullptr;
    TRefChoiceFrame *ctRefChoiceFrameKAG = nullptr, *ctRefChoiceFramePoluch = nullptr, *ctRefChoiceFramePPP = nullptr,
                    *ctRefChoiceFrameFKR = nullptr, *ctRefChoiceFrameKCSR = nullptr, *ctRefChoiceFrameKVR = nullptr,
                    *ctRefChoiceFrameEKR = nullptr;

    // ---- handlers ----
    void FormCreate();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    bool PaymentMode() const { return FPayments; }
    // The report's title; the personal account of the last row read is stored for the sheet.
    QString ReportTitle(const QString& lastAccount);

private:
    bool FPayments = false;
    bool FSummary = true;
};
