#pragma once
// TCheckImportNomReferenceForm: the modal window "Импорт справочника номенклатуры". The file is
// chosen with the picker; "Импорт" asks before it writes anything, loads the missing groups and
// items (TNomImport) with the line number and the written count shown, and re-reads the cached
// nomenclature.

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QToolButton;
class TDnButton;

class TCheckImportNomReferenceForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCheckImportNomReferenceForm(QWidget* owner = nullptr);

    QListWidget* ctCheckListBox = nullptr;
    QLineEdit* ctEditPathImport = nullptr;
    QToolButton* ctSpeedButtonPathImport = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QLabel* ctLabelRecNo = nullptr;
    QLabel* ctLabelModify = nullptr;
    TDnButton* ctBitBtnImport = nullptr;
    TDnButton* ctBitBtnClose = nullptr;
    QAction* cmdImportNomReference = nullptr;

    void ctSpeedButtonPathImportClick();
    // The run of "Импорт": true when the file was imported.
    bool cmdImportNomReferenceExecute();

private:
    bool ImportFile();
};
