#pragma once
// TR2062RepForm: the parameter form of the fixed-asset turnover statement ("Оборотная ведомость":
// opening balance, debit and credit turnovers and closing balance of a period) and of the
// fixed-asset balance statement ("Ведомость остатков": quantity, value, accumulated depreciation and
// residual value on one date). The rows are grouped on up to six levels (account, budget code,
// classifier code, department, person, asset), each of which can be left out or narrowed to a
// chosen element or group. "Отчет" restores every card of the fixed-asset register to its state at
// the end of the day before the period and at the end of the period, reads the turnovers from the
// card's history between them (TAssetSheetRows, AssetCardTurnovers), writes the rows into the
// report table and has the report build the sheet of its key.

#include "reports/workbook/uCustomReportForm.h"

#include "reports/stockreports/uAssetLevelControls.h"
#include "reports/stockreports/uAssetSheetRows.h"

#include <QDate>
#include <QSet>
#include <QStringList>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class TAssetBooks;
struct TAssetCard;
struct TAssetCardState;
struct TParamCheckBox;

class TR2062RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2062RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2062RepForm() override;

    // ---- controls ----
    QFrame* ctPanelLabel = nullptr;
    QCheckBox* ctDBCheckBoxIsNoBalans = nullptr;
    QFrame* ctPanelAcc = nullptr;
    QFrame* ctPanelKBK = nullptr;
    QFrame* ctPanelOKOF = nullptr;
    QFrame* ctPanelSclad = nullptr;
    QFrame* ctPanelMol = nullptr;
    QFrame* ctPanelNom = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameOKOF = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameNom = nullptr;
    // The level panels with "Не учитывать", "Фильтр" and "Группы".
    TAssetLevelControls Levels;
    QGroupBox* ctGroupBoxSum = nullptr;
    QLineEdit* ctDBEditSumMin = nullptr;
    QLineEdit* ctDBEditSumMax = nullptr;
    QCheckBox* ctDBCheckBoxFltrSum = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    // The form's own part of the idle step.
    void IdleStep();
    void ctDBComboBoxIFinChange();
    void ctDBCheckBoxIsNoBalansExit();
    void ctRefChoiceFrameScladctDBEditEnter();
    void ctRefChoiceFrameMOLEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    // ---- state ----
    bool BalanceStatement() const { return FBalanceStatement; }
    const QStringList& AccountCodes() const { return FAccountCodes; }
    void SetAccountCodeList(bool offBalance);

private:
    bool FBalanceStatement = false;
    QStringList FAccountCodes;
    QSet<int> FFixedAssetAccounts;

    // The run's settings, derived from the parameter record at its start.
    struct TRun
    {
        TAssetSheetOptions Sheet;
        bool OkofByGroup = false;
        int AccountFilter = 0, KbkFilter = 0, AssetFilter = 0, OkofFilter = 0;
        QSet<int> FilterAccounts;   // the account filter and every account below it
        int LegalEntity = 0;
        QString Ifin;
        bool SumRange = false;
        double SumMin = 0, SumMax = 0;
        QDate Begin, End;
    };

    QList<TParamCheckBox> FlagBoxes();
    void LoadOwnControls();
    void StoreOwnControls();
    bool EveryLevelLeftOut();
    TRun RunSettings();
    bool IsCardSelected(const TRun& run, const TAssetBooks& books, const TAssetCard& card, const QDate& start) const;
    bool CardPassesFilters(const TRun& run, const TAssetCardState& state, bool withCardFilters) const;
    TAssetCardKeys CardKeys(const TRun& run, const TAssetBooks& books, const TAssetCard& card, const TAssetCardState& state) const;
    // The run after the base step; false when it was broken off.
    bool Compute(const TRun& run);
    void WriteRows(const TAssetSheetRows& rows, const TAssetBooks& books);
};
