#pragma once
// TR2038RepForm: the parameter form of the list of materials in use whose service term has ended
// by a date ("Анализ списания материалов"). Every card of the materials' register whose term ends
// on the date or before and which still holds a quantity and a cost at the end of the date (the
// corrections of the date's month left out) becomes a row; each warehouse and person gets a total
// row. A chosen group of materials stands for the materials below it at any depth.

#include "reports/workbook/uCustomReportForm.h"

#include <QStringList>

class TRefChoiceFrame;

class TR2038RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2038RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);

    // ---- controls ----
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QFrame* ctPanelMAT = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMAT = nullptr;
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QFrame* ctPanelSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    QFrame* ctPanelMOL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ctRefChoiceFrameMOLEnter();
    void ctRefChoiceFrameScladExit();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- operations ----
    void BuildAccountCodes();
    const QStringList& AccountCodes() const { return FAccountCodes; }

private:
    QStringList FAccountCodes;
    // The warehouse the person list was last restricted to.
    int FPersonOwner = 0;
    // The run over the register; false when it was broken.
    bool Compute();
};
