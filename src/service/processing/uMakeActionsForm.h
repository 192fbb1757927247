#pragma once
// TMakeActionsForm ("Проведение документов"): the window of batch posting. The legal entity, the
// action and the business operations are chosen here (kinds and operations ticked in two coupled
// lists); the run is its TBatchPosting's, whose report fills the "Отчет" page, which can be saved
// and opened in the text editor.

#include "service/processing/uProcessingForm.h"

#include <QStringList>

class QComboBox;
class QGroupBox;
class QListWidget;
class QTabWidget;
class QTableWidget;
class TBatchPosting;

class TMakeActionsForm : public TProcessingForm
{
    Q_OBJECT
public:
    explicit TMakeActionsForm(QWidget* owner = nullptr);
    ~TMakeActionsForm() override;

    TBatchPosting* Posting = nullptr;

    // ---- controls ----
    QWidget* ctPanelURL = nullptr;
    QLabel* ctLabelURL = nullptr;
    QComboBox* ctComboBoxURL = nullptr;
    QGroupBox* ctRadioGroupAction = nullptr;
    QTabWidget* ctPageControl = nullptr;
    QListWidget* ctCheckListBoxDocumentKind = nullptr;
    QListWidget* ctCheckListBoxDocOper = nullptr;
    QTableWidget* ctValueListEditorReport = nullptr;
    QLabel* ctLabelCounter3 = nullptr;
    QLabel* ctLabelCounterNotModify = nullptr;
    QLabel* ctLabelCounter4 = nullptr;
    QLabel* ctLabelCounterTotal = nullptr;
    TDnButton* ctBitBtnBreak = nullptr;
    TDnButton* ctDnButtonSaveReport = nullptr;
    QAction* cmdBreak = nullptr;
    QAction* cmdActionSaveReport = nullptr;

    // ids per item: legal entities ("0" for all), kinds, operations ("_" + kind id for a heading)
    QStringList FLegalEntityIds;
    QStringList FKindIds;
    QStringList FOperationIds;

    // The index of the radio item chosen.
    int ActionIndex() const;
    void SetActionIndex(int index);

    // ---- the coupling of the two lists ----
    void ctCheckListBoxDocOperClickCheck(int index);
    void ctCheckListBoxDocOperDblClick(int index);
    void ctCheckListBoxDocumentKindClickCheck(int index);
    void ctCheckListBoxDocumentKindDblClick(int index);
    // From the item back to index 1, the first header item; 0 when none.
    static int GroupHeaderIndex(QListWidget* list, int index);
    static bool IsHeader(QListWidget* list, int index);

    void ctApplicationEventsIdle() override;

    // The file the last saving wrote (empty when none).
    QString SavedReportFile;

public slots:
    void cmdProcessingExecute() override;
    void cmdBreakExecute();
    void cmdActionSaveReportExecute();

private:
    bool FCoupling = false;
    void SetTick(QListWidget* list, int index, bool ticked);
    bool Ticked(QListWidget* list, int index) const;
    // The operations of the kind: their indexes in the operations list.
    QList<int> OperationsOfKind(const QString& kindId) const;
    void ShowReport(int row);
};
