#pragma once
// TImportReferens: the window "Импорт справочников". The folder of the delivered files (the user's
// option "_PATHRDIST_", else "RefDist" beside the program) is chosen with the picker; the list
// offers the books whose files are there; "Загрузить" loads the ticked ones top to bottom
// (TClassifierImport), unticking each as it is done, and reports in the main window's message list.

#include "shell/mdi/uCustomMDIForm.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class TDnButton;

class TImportReferens : public TCustomMDIForm
{
    Q_OBJECT
public:
    TImportReferens(QObject* owner, const QString& caption, int imageIndex, const QString& windowName, QWidget* parent = nullptr);
    ~TImportReferens() override;

    QGroupBox* ctGroupBoxPath = nullptr;
    QLineEdit* ctEditPath = nullptr;
    QToolButton* ctSpeedButtonPath = nullptr;
    QListWidget* ctCheckListBoxRef = nullptr;
    TDnButton* ctBitBtn = nullptr;
    TDnButton* ctBitBtnCancel = nullptr;
    QAction* cmdRef = nullptr;
    QAction* cmdClose = nullptr;

    QString Folder() const { return FFolder; }
    // The folder given, the list filled again.
    void SetFolder(const QString& folder);
    void FillFileList();
    void ctSpeedButtonPathClick();
    void ApplicationEvents1Idle() override;
    // The run of "Загрузить": false when a book failed (its line and the lines after it stay ticked).
    bool cmdRefExecute();
    void cmdCloseExecute();
    bool Running() const { return FRunning; }

    static void Register();

private:
    QString FFolder;
    bool FRunning = false;
};
