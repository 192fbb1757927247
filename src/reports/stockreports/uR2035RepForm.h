#pragma once
// TR2035RepForm: the parameter form of the stock movement statement ("Ведомость движения"): the
// receipts or the issues of materials or of goods over a period, from the movements of the stock
// registers, by item and warehouse and, by the detail mode, by document, day, corresponding account
// and counterparty, or by unit price for the profit analysis (TStockMovementRows). The declaration,
// the counterparty and the document's printing nomenclature are read from the documents outside
// budget accounting. The report built is the one of the mode's key.

#include "reports/workbook/uCustomReportForm.h"

#include "reports/stockreports/uStockMovementRows.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class TRefChoiceFrame;
struct TParamCheckBox;

class TR2035RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2035RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2035RepForm() override;

    // ---- controls ----
    QGroupBox* ctGroupBoxOptions = nullptr;
    QComboBox* ctDBComboBoxOptions = nullptr;
    QComboBox* ctDBComboBoxAnalis = nullptr;
    QGroupBox* ctDBRadioGroupVariant = nullptr;
    QButtonGroup* VariantButtons = nullptr;
    QGroupBox* ctDBRadioGroupVid = nullptr;
    QButtonGroup* VidButtons = nullptr;
    QGroupBox* ctDBRadioGroupTypCena = nullptr;
    QButtonGroup* TypCenaButtons = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAccKs = nullptr;
    QGroupBox* ctGroupBoxMol = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL1 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL2 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameHoper = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QFrame* ctPanelMAT = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMAT = nullptr;
    QFrame* ctPanelNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    QGroupBox* ctGroupBoxAnaliz = nullptr;
    QCheckBox* ctDBCheckBoxAnalizSclad = nullptr;
    QCheckBox* ctDBCheckBoxAnalizOtp = nullptr;
    QGroupBox* ctGroupBoxVisible = nullptr;
    QCheckBox* ctDBCheckBoxIsNum = nullptr;
    QCheckBox* ctDBCheckBoxCena = nullptr;
    QCheckBox* ctDBCheckBoxGTD = nullptr;
    QCheckBox* ctDBCheckBoxIsOnlyGroup = nullptr;
    QCheckBox* ctDBCheckBoxNomForPrint = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void ctDBComboBoxIFinChange();
    void ctRadioGroupVariantClick();
    void ctRefChoiceFrameHoperEnter();
    void ctRefChoiceFrameMOL1Enter();
    void ctRefChoiceFrameMOL2Enter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- state ----
    bool Goods() const;
    bool Issues() const;
    // "ПОСТУПЛЕНИЕ_" or "ВЫБЫТИЕ_" and "МПЗ" or "ТОВАРОВ".
    QString DocumentKindText() const;
    const QStringList& AccountCodes() const { return FAccountCodes; }
    void SetReportTexts();

private:
    QStringList FAccountCodes;
    int FWarehouse = 0;
    QString FKindText;

    QList<TParamCheckBox> FlagBoxes();
    void LoadOwnControls();
    void StoreOwnControls();
    // The walk over the register; false when broken off.
    bool Compute(TStockMovementRows& rows);
    void WriteRows(const std::vector<TMovementRow>& rows);
};
