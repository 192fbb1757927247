#pragma once
// TR2063RepForm: the parameter form of the fixed-asset depreciation statement ("Ведомость износа"):
// per group and per asset the book and replacement value, the accumulated depreciation at the start
// and at the end of the period, the depreciation of the period and the residual value. The rows are
// grouped on up to five levels (account, budget code, classifier code, department, person), each of
// which can be left out or narrowed to a chosen element or group, with a row per asset below them.
// "Отчет" restores every card of the fixed-asset register to its state at the end of the period,
// takes its depreciation before the period from its history (TAssetDepreciationRows), writes the
// rows into the report table and has the report build the statement. For a whole calendar month
// every asset whose depreciation of the period differs from the month's on its card is named in the
// main window's message list.

#include "reports/workbook/uCustomReportForm.h"

#include "reports/stockreports/uAssetLevelControls.h"

#include <QDate>
#include <QSet>
#include <QStringList>

class QCheckBox;
class TAssetBooks;
class TAssetDepreciationRows;
struct TAssetCard;
struct TAssetCardState;
struct TParamCheckBox;

class TR2063RepForm : public TCustomReportForm
{
    Q_OBJECT
public:
    explicit TR2063RepForm(const TMDIFormParams& params, QWidget* parent = nullptr);
    ~TR2063RepForm() override;

    // ---- controls ----
    TAssetLevelControls Levels;
    QCheckBox* ctDBCheckBoxIsFull = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameSclad = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameMOL = nullptr;

    // ---- handlers ----
    void ApplicationEvents1Idle() override;
    void IdleStep();
    void ctDBComboBoxIFinChange();
    void ctRefChoiceFrameScladEnter();
    void ctRefChoiceFrameMOLEnter();
    void cmdGetReportExecute();
    void cmdGetReportClick() override;

    const QStringList& AccountCodes() const { return FAccountCodes; }
    // The lines the last run put into the message list.
    const QStringList& Mismatches() const { return FMismatches; }

private:
    QStringList FAccountCodes;
    QStringList FMismatches;

    struct TRun
    {
        TAssetLevelSettings Levels;
        QSet<int> Accounts;   // the account filter and the accounts below it; empty: every account
        QDate Begin, End;
        bool Full = false;
    };

    QList<TParamCheckBox> FlagBoxes();
    void StoreOwnControls();
    bool IsCardSelected(const TRun& run, const TAssetBooks& books, const TAssetCard& card) const;
    bool CardPassesFilters(const TRun& run, const TAssetCardState& state) const;
    bool Compute(const TRun& run);
};
