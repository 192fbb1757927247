#pragma once
// TD0504DocForm: the indirect-cost allocation document ("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"). The
// header names the allocation rule and the two factors; the page "Анализ" shows the amounts table
// and, beside it, the base rows linked to the current amounts row. "Анализировать" fills both
// tables, "Распределить" turns them into the document's rows; the rows post like any document's.

#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"

#include <memory>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QRadioButton;
class QSplitter;
class TIndirectCostAnalysis;

class TD0504DocForm : public TCustomDocumentForm
{
    Q_OBJECT
public:
    explicit TD0504DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0504DocForm() override;

    std::unique_ptr<TDocFormCommands> Commands;
    std::unique_ptr<TIndirectCostAnalysis> Analysis;

    QWidget* ctPanelRKZ = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameRKZ = nullptr;
    QWidget* ctPanelSumNUKFVD = nullptr;
    QLineEdit* ctDBEditSumNUKFVD = nullptr;
    QWidget* ctPanelSumKFTR = nullptr;
    QLabel* ctLabelSumKFTR = nullptr;
    QLineEdit* ctDBEditSumKFTR = nullptr;
    QWidget* ctTabSheetAnalyse = nullptr;
    QSplitter* ctSplitter = nullptr;
    TDnDBGrid* ctDBGridOtherDop = nullptr;   // the amounts
    TDnDBGrid* ctDBGridOther = nullptr;      // the base
    QGroupBox* ctRadioGroupFillKZ = nullptr;
    QRadioButton* ctRadioBase = nullptr;
    QRadioButton* ctRadioKoeff = nullptr;
    QPushButton* ctBitBtnAnalyse = nullptr;
    QPushButton* ctBitBtnFillDocument = nullptr;
    QAction* cmdAnalyseZatrati = nullptr;
    QAction* cmdFillDocument = nullptr;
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

    // "Новая строка" and "Удалить" in the extra grid that has the focus; false when neither has it.
    bool AddExtraRow();
    bool DeleteExtraRow();

    // The keys of the extra grids: Down on the last row makes the grid read-only (it adds no row),
    // Ctrl+Del is swallowed, Tab moves between the two grids (past the base's last column to
    // "Закрыть") with the grid's editing off. True when the key was consumed.
    bool ExtraGridKeyDown(TDnDBGrid* grid, QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteIfNeeded();
    // The extra table whose grid has the focus (`focused`), none when the document is read-only.
    TDnDataSet* FocusedExtraTable(bool& focused) const;
};
