#pragma once
// TR2064RepForm: the parameter form of the stocktaking lists of non-financial assets and of the
// stocktaking act. For a list it takes every register card of the chosen kind of asset on the
// chosen account, legal entity, source of finance, department or warehouse and person, works out
// its balance at the end of the day before the compilation date and adds it into one row per
// account, budget code, item and unit price with the book quantity and amount and, unless they are
// not to be printed, the actual ones; the form kind chooses the list's layout. The act is built from
// the parameter record and its commission alone.

#include "reports/workbook/uCustomReportForm.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class TRegister;

// A kind of asset the lists are made for: its text, the account codes it is kept on (budget mode or
// not) and the register family it is read from ("ОС", "МАТЕРИАЛЫ", "НОМЕНКЛАТУРА").
struct TStocktakingKind
{
    const char* Text;
    char Mode;   // 'B' budget mode only, 'C' outside it, ' ' both
    QStringList BudgetCodes, OtherCodes;
    const char* Family;
};
const std::vector<TStocktakingKind>& StocktakingKinds();

class TR2064RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2064RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2064RepForm() override;

    // ---- controls ----
    QFrame* ctPanelVidNfa = nullptr;
    QComboBox* ctDBComboBoxVidNfa = nullptr;
    QFrame* ctPanelAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameLK[5] = {};
    QFrame* ctPanelParamOS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameScladOS = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOLOS = nullptr;
    QFrame* ctPanelParamTMC = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameScladTMC = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOLTMC = nullptr;
    QGroupBox* ctDBRadioGroupFormTyp = nullptr;
    QButtonGroup* FormTypButtons = nullptr;
    QCheckBox* ctDBCheckBoxNoPrintFact = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void ApplyAssetKind();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    bool IsAct() const { return FAct; }
    const QStringList& AccountCodes() const { return FCodes; }
    // The family of the kind chosen: "ОС", "МАТЕРИАЛЫ" or "НОМЕНКЛАТУРА".
    QString Family() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FAct = false;
    QString FKind;
    QStringList FCodes;
    bool CardMatches(TDnDataSet& card, const QString& family, const QSet<int>& accounts) const;
    bool AssetCardCounts(TDnDataSet& card) const;
    void StoreOwnControls();
};
