#pragma once
// The modal window "Выгрузка форм внешней отчетности": the rows of the journal of reporting forms
// marked for export are written in the chosen format into the chosen folder; the window shows the
// form being written, the files written and one protocol line per form.

#include "reports/vno/uVNOUploadRun.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QTreeView;
class TDnButton;
class TJournalFormForm;

class TVNOUploadForm : public QDialog
{
    Q_OBJECT
public:
    explicit TVNOUploadForm(QWidget* parent = nullptr);
    ~TVNOUploadForm() override;

    // The rows to export (the journal's rows; the run takes the marked ones).
    QList<TVNOUploadRow> Rows;
    // The templates' folder and the filled workbooks' folder: the configuration's by default.
    QString FormsFolder, FormsOutFolder;
    // The journal window the rows come from; its controls are kept still during a run.
    TJournalFormForm* JournalWindow = nullptr;

    // ---- controls ----
    QTreeView* ctDirectoryListBox1 = nullptr;
    QLabel* ctPath = nullptr;
    QCheckBox* ctCheckBox3 = nullptr;
    QCheckBox* ctCheckBox5 = nullptr;
    QRadioButton* ctRadioButton1c_110 = nullptr;
    QRadioButton* ctRadioButton1c_111 = nullptr;
    QRadioButton* ctRadioButton1c_200 = nullptr;
    QProgressBar* ctGaugeProcess = nullptr;
    QLabel* ctStaticTextTableName = nullptr;
    QLabel* ctPage = nullptr;
    QListWidget* ctListBoxOutFileList = nullptr;
    QListWidget* ctListBoxOutForm = nullptr;
    TDnButton* ctBitBtnOK = nullptr;
    TDnButton* ctBitBtnCancel = nullptr;

    // The folder the files go to (the tree's current folder).
    QString OutputFolder() const;
    void SetOutputFolder(const QString& folder);

    // "Выгрузить": the run.
    void cmdUploadExecute();
    // A double click on a written file: the file in the program's text window.
    void cmdOpenOutFileExecute();

    // Installs the journal's "Выгрузка" route.
    static void Register();
    // How the route shows the window (tests drive it instead of a modal loop); by default
    // maximised and modal.
    static std::function<void(TVNOUploadForm&)>& ShowHook();

private:
    QFileSystemModel* FFolders = nullptr;
    bool FRunning = false;
    void BuildControls();
};
