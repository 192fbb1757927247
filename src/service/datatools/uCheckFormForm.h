#pragma once
// TCheckFormForm: the window "Проверка форм отчетности". It lists the forms of the configuration's
// forms folder that differ from the reference copies (by default the forms a new configuration gets,
// installed beside the program), opens a pair in two spreadsheet views one above the other, reports
// what differs between them (TFormCompare's routines), marks the differing cells of the current form
// and saves the current form after the user's edits.

#include "shell/mdi/uCustomMDIForm.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTableWidget;
class QToolButton;
class TDnButton;
class TSheetWidget;

class TCheckFormForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TCheckFormForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent = nullptr);
    ~TCheckFormForm() override;

    QLineEdit* ctLabeledEditCurrentFormPath = nullptr;
    QLineEdit* ctLabeledEditPatternFormPath = nullptr;
    QToolButton* ctButtonNewPath = nullptr;
    QToolButton* ctButtonOldPath = nullptr;
    QCheckBox* ctCheckBoxSyncView = nullptr;
    QTableWidget* ctStringGrid = nullptr;
    QLabel* ctLabelPattern = nullptr;
    QLabel* ctLabelCurrent = nullptr;
    QToolButton* ctButtonOpenPattern = nullptr;
    QToolButton* ctButtonOpenCurrent = nullptr;
    TSheetWidget* ctBookPattern = nullptr;
    TSheetWidget* ctBookCurrent = nullptr;
    QListWidget* ctListBoxDifferences = nullptr;
    QSplitter* ctSplitterBetween = nullptr;
    TDnButton* ctBitBtnMakeFormList = nullptr;
    TDnButton* ctBitBtnCompare = nullptr;
    TDnButton* ctBitBtnSave = nullptr;
    TDnButton* ctBitBtnClose = nullptr;
    QAction* cmdMakeFormList = nullptr;
    QAction* cmdCompare = nullptr;
    QAction* cmdSaveEdit = nullptr;
    QAction* cmdClose = nullptr;

    QString CurrentFolder() const { return FCurrentFolder; }
    QString PatternFolder() const { return FPatternFolder; }
    QString CurrentFormFile() const { return FCurrentFile; }
    QString PatternFormFile() const { return FPatternFile; }
    void SetFolders(const QString& current, const QString& pattern);

    void ApplicationEvents1Idle() override;
    // "Список форм": false when a folder is missing.
    bool cmdMakeFormListExecute();
    // Opens the pair of a list row.
    void OpenRow(int row);
    void ctStringGridDblClick();
    void LoadCurrent(const QString& fileName);
    void LoadPattern(const QString& fileName);
    void cmdCompareExecute();
    bool cmdSaveEditExecute();
    void cmdSetNewPathExecute();
    void cmdSetOldPathExecute();
    void cmdOpenCurrentFormExecute();
    void cmdOpenPatternFormExecute();
    void ctCheckBoxSyncViewClick();

    static void Register();

private:
    QString FCurrentFolder, FPatternFolder, FCurrentFile, FPatternFile;
    bool FBreak = false;
    bool FSyncing = false;
    bool FMarked = false;
    void ClearViews();
    bool LoadView(TSheetWidget* view, QLabel* label, const QString& caption, const QString& fileName);
    void Follow(TSheetWidget* from, TSheetWidget* to);
    void FollowSheet(TSheetWidget* from, TSheetWidget* to);
};
