#pragma once
// TD0505DocForm: the direct-cost document ("СЕБЕСТОИМОСТЬ_ПРОДУКЦИИ"). The header names the output
// account (debit), the production account (credit) and what is costed (" Тип "); the page "Анализ"
// shows the products of the month and, beside them, the amounts to distribute; with "Зависимые
// панели" on, the products grid shows the products of the current amounts row. "Анализировать"
// fills both tables, "Заполнить" writes the rows and re-costs the month's goods receipts.

#include "docforms/closing/uCostDocumentForm.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TDirectCostAnalysis;

class TD0505DocForm : public TCostDocumentForm
{
    Q_OBJECT
public:
    explicit TD0505DocForm(const TDocFormParams& params, QWidget* parent = nullptr);
    ~TD0505DocForm() override;

    std::unique_ptr<TDirectCostAnalysis> Analysis;

    QCheckBox* ctDBCheckBoxIsChkPodr = nullptr;
    QCheckBox* ctDBCheckBoxIsDebPodr = nullptr;
    QGroupBox* ctDBRadioGroupKind = nullptr;
    QButtonGroup* KindButtons = nullptr;
    QLineEdit* ctDBEditNpp = nullptr;
    QLineEdit* ctDBEditEltSum = nullptr;
    QLineEdit* ctDBEditCol = nullptr;
    QGroupBox* ctGroupBoxTRS = nullptr;   // the products
    QGroupBox* ctGroupBoxTSR = nullptr;   // the amounts
    QToolButton* ctSpeedButtonSum = nullptr;
    QToolButton* ctSpeedButtonAllSum = nullptr;
    QAction* cmdCountSum = nullptr;
    QAction* cmdLinkPanels = nullptr;

    // The products grid shows only the products of the current amounts row.
    bool DependentPanels = true;
    // Moving in the amounts grid re-filters the products (off while the analysis fills the tables).
    bool LinkEnabled = true;

    bool SyncJournalRecord() override;
    void ApplicationEvents1Idle() override;

    void cmdAnalyseZatratiExecute();
    void cmdFillDocumentExecute();
    void cmdLinkPanelsExecute();
    // The four lines of "Сумма по выборке" (all: "Общие итоги", whatever the products filter).
    QStringList CountSumLines(bool all);
    void cmdCountSumExecute(bool all);
    void LinkProductsToAmountRow(bool unlink);
    // The header's check boxes and type shown from the stored values.
    void ShowHeaderValues();

private:
    void WriteHeader(const QString& key, const cds::Value& value);
};
