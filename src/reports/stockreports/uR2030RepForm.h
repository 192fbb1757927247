#pragma once
// TR2030RepForm: the parameter form of the stock balance sheet ("Ведомость остатков", balances at
// the start of one date) and of the stock turnover sheets ("Оборотная ведомость", balances and
// turnovers of a period in five layouts), of materials or of goods. "Отчет" reads the register's
// cards one by one, works out each card's balances, sums them into rows by warehouse, person,
// item, account, budget code and unit cost (TStockSheetRows), adds the group and budget-code total
// rows, applies the quantity and sum filters, writes the rows into the report table and has the
// report build the sheet of the layout's report key.

#include "reports/workbook/uCustomReportForm.h"

#include "reports/stockreports/uStockSheetRows.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class TRefChoiceFrame;
struct TParamCheckBox;

class TR2030RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2030RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2030RepForm() override;

    // ---- controls ----
    QGroupBox* ctDBRadioGroupVariant = nullptr;
    QButtonGroup* VariantButtons = nullptr;
    QGroupBox* ctPanelOborot = nullptr;
    QComboBox* ctDBComboBoxOptions = nullptr;
    QFrame* ctPanelMOL = nullptr;
    QCheckBox* ctDBCheckBoxMOL = nullptr;
    QFrame* ctPanelCenKol = nullptr;
    QGroupBox* ctGroupBoxCena = nullptr;
    QComboBox* ctDBComboBoxCena = nullptr;
    QGroupBox* ctGroupBoxCol = nullptr;
    QComboBox* ctDBComboBoxCol = nullptr;
    QGroupBox* ctGroupBoxVisible = nullptr;
    QCheckBox* ctDBCheckBoxIsDate = nullptr;
    QCheckBox* ctDBCheckBoxIsNum = nullptr;
    QCheckBox* ctDBCheckBoxOnlyGroup = nullptr;
    QCheckBox* ctDBCheckBoxIsScCart = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QGroupBox* ctGroupBoxMol = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL1 = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL2 = nullptr;
    QFrame* ctPanelMAT = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMAT = nullptr;
    QFrame* ctPanelNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    QCheckBox* ctDBCheckBoxIsKBK = nullptr;

    // ---- handlers ----
    void FormCreate();
    void ApplicationEvents1Idle() override;
    // The form's own part of the idle step (the base's runs only while the form is active).
    void IdleStep();
    void ctDBComboBoxIFinChange();
    void ctRadioGroupVariantClick();
    void ctRefChoiceFrameMOL1Enter();
    void ctRefChoiceFrameMOL2Enter();
    // One run of "Отчет".
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- state ----
    bool BalanceMode() const { return FBalanceMode; }
    const QStringList& AccountCodes() const { return FAccountCodes; }
    // The selection condition the persons' choosers give (empty: none).
    QString MolCondition();
    // The report's ReportText2 and ReportText1.
    void SetReportCaptions();

private:
    bool FBalanceMode = false;
    QString FDetailText = StockDetailTexts().first();
    int FWarehouse = 0;
    QStringList FAccountCodes;

    bool Goods() const;
    void LoadOwnControls();
    void StoreOwnControls();
    QList<TParamCheckBox> FlagBoxes();
    // The run after the base step; false when it was broken off.
    bool Compute(const TStockSheetOptions& options, const QDate& begin, const QDate& end);
    void WriteRows(const std::vector<TStockRow>& rows);
};
