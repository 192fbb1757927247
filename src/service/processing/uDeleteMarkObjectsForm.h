#pragma once
// TDeleteMarkObjectsForm ("Удаление помеченных объектов"): the window of the deletion of marked
// documents and book records. Both options are off when it opens; the records kept are listed
// with their first use and the list can be saved as a text file.

#include "service/processing/uProcessingForm.h"

class QCheckBox;
class QListWidget;
class TDeleteMarkObjects;

class TDeleteMarkObjectsForm : public TProcessingForm
{
    Q_OBJECT
public:
    explicit TDeleteMarkObjectsForm(QWidget* owner = nullptr);
    ~TDeleteMarkObjectsForm() override;

    TDeleteMarkObjects* Deletion = nullptr;

    QCheckBox* ctCheckIsDelDocument = nullptr;
    QCheckBox* ctCheckIsDelReference = nullptr;
    QLabel* ctLabelCheckDataSet = nullptr;
    QLabel* ctLabelNotdeleted = nullptr;
    QListWidget* ctListBoxNotDeleted = nullptr;
    TDnButton* ctBitBtnSaveProtocol = nullptr;
    TDnButton* ctBitBtnBreak = nullptr;
    QAction* cmdSaveProtocol = nullptr;
    QAction* cmdBreak = nullptr;

    void ctApplicationEventsIdle() override;
    // The file the last saving wrote (empty when none).
    QString SavedProtocolFile;

public slots:
    void cmdProcessingExecute() override;
    void cmdBreakExecute();
    void cmdSaveProtocolExecute();

private:
    void ShowProtocol();
};
