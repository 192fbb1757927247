#pragma once
// TD0504DocForm: the indirect-cost allocation document ("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"). The
// header names the allocation rule and the two factors; the page "Анализ" shows the amounts table
// and, beside it, the base rows linked to the current amounts row. "Анализировать" fills both
// tables, "Распределить" turns them into the document's rows; the rows post like any document's.

#include "docforms/closing/uCostDocumentForm.h"

#include <memory>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QRadioButton;
class QSplitter;
class TIndirectCostAnalysis;

class TD0504DocForm : public TCostDocumentForm
{
    Q_OBJECT
public:
    explicit TD0504DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0504DocForm() override;

    std::unique_ptr<TIndirectCostAnalysis> Analysis;

    QWidget* ctPanelRKZ = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameRKZ = nullptr;
    QWidget* ctPanelSumNUKFVD = nullptr;
    QLineEdit* ctDBEditSumNUKFVD = nullptr;
    QWidget* ctPanelSumKFTR = nullptr;
    QLabel* ctLabelSumKFTR = nullptr;
    QLineEdit* ctDBEditSumKFTR = nullptr;
    QGroupBox* ctRadioGroupFillKZ = nullptr;
    QRadioButton* ctRadioBase = nullptr;
    QRadioButton* ctRadioKoeff = nullptr;
    QAction* cmdCountSum = nullptr;
    QAction* cmdCountSumItog = nullptr;

    // While true every move in the amounts grid re-filters the base rows.
    bool FollowSumRow = true;

    bool SyncJournalRecord() override;
    // Writes the document; a document without description takes the rule's.
    bool cmdWriteExecute() override;
    void ApplicationEvents1Idle() override;

    void cmdAnalyseZatratiExecute();
    void cmdFillDocumentExecute();
    // "Сумма по выборке" (all: false) and "Итоги анализа" (all: true): the lines shown.
    QStringList CountSumLines(bool all);
    void cmdCountSumExecute(bool all);
    // The panels of the factors as the rule asks for them.
    void ShowRuleFactors();
    void FollowCurrentSumRow();

protected:
    // A new base row is linked to the current amounts row.
    void InitExtraRow(TDnDataSet* set) override;
};
