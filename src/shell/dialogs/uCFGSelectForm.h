#pragma once
// The configuration dialog "Конфигурация": the user picks one of the configurations of
// config.ini, adds, changes or deletes configurations, sets exclusive mode and the local update
// folder, and runs the chosen configuration. It reads and writes config.ini only through
// TAppConfig.

#include <QDialog>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TAppConfig;

class TCFGSelectForm : public QDialog
{
    Q_OBJECT
public:
    // The product texts shown in the information panel.
    struct TProductInfo
    {
        QString Title, Version, LegalNotice, WebAddress, EMail, Telephone;
    };

    TCFGSelectForm(TAppConfig& config, const TProductInfo& info, QWidget* parent = nullptr);

    // 0 browsing, 1 adding a configuration, 2 changing one.
    int EditMode = 0;

    QGroupBox* GrpBxLogoType = nullptr;
    QLabel* Logotype = nullptr;
    QCheckBox* ExclusivMode = nullptr;
    QCheckBox* FullMode = nullptr;
    QCheckBox* ctCheckBoxUpdateSettings = nullptr;
    QGroupBox* GrpBxAlias = nullptr;
    QListWidget* LstBxAlias = nullptr;
    QGroupBox* ctGroupBoxUpdateSettings = nullptr;
    QCheckBox* ctCheckBoxIsLocalUpdate = nullptr;
    QLineEdit* ctEditLocalUpdatePath = nullptr;
    QCheckBox* ctCheckBoxIsInetUpdate = nullptr;
    QLineEdit* ctEditInetUpdateLink = nullptr;
    QGroupBox* GrpBxEdit = nullptr;
    QTableWidget* VlLstEdtrEdit = nullptr;
    QPushButton *BtnRun = nullptr, *BtnExit = nullptr, *BtnAdd = nullptr, *BtnEdit = nullptr, *BtnDel = nullptr,
                *BtnSave = nullptr, *BtnCancel = nullptr;
    QAction *cmdRun = nullptr, *cmdExit = nullptr, *cmdAdd = nullptr, *cmdEdit = nullptr, *cmdDel = nullptr,
            *cmdSave = nullptr, *cmdCancel = nullptr, *cmdInitialize = nullptr;

    void cmdInitializeExecute();
    void cmdAddExecute();
    void cmdEditExecute();
    void cmdSaveExecute();
    void cmdCancelExecute();
    void cmdDelExecute();
    void cmdRunExecute();
    void cmdExitExecute();
    void LstBxAliasClick();
    void FullModeCheck();
    // Keeps the commands and the layout in step with the state (run after every change).
    void ActnLstUpdate();

    // The editor's rows as key=value lines (captions turned back into keys).
    QStringList EditorLines() const;
    QString SelectedName() const;
    // Sets the value of an editor row by its key (tests and the folder buttons).
    void SetEditorValue(const QString& key, const QString& value);

    // The captions of the six configuration keys.
    static QString CaptionOfKey(const QString& key);
    static QString KeyOfCaption(const QString& caption);
    // A folder value without trailing backslashes or slashes.
    static QString WithoutTrailingSeparators(QString value);

    // Chooses a folder for an editor row (tests replace it); empty for cancel.
    static std::function<QString(const QString& title, const QString& start)>& FolderChooser();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TAppConfig& FConfig;
    void FillEditor(const QStringList& lines);
    void ChooseFolder(int row);
};

// Installs the dialog as TAppConfig's configuration dialog; the product texts are asked of the
// given function when the dialog opens.
void InstallConfigurationDialog(std::function<TCFGSelectForm::TProductInfo()> info);
