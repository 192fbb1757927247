#pragma once
// TUpgradeForm: the window "Переход на конфигурацию". Five tabs: the chart mapping table, the old
// analytics table (DOS) or the operation mapping table (Windows), the copy rules of reference
// books, the register transfers and the settings. The settings rows are read when the window opens
// and written when it closes; the work itself goes through TUpgrade, the mapping and the rules.

#include "service/migration/uUpgrade.h"
#include "shell/mdi/uCustomMDIGridForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class TRegisterChoicesPanel;

class TUpgradeForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TUpgradeForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                 const QString& saveFormName, QWidget* parent = nullptr);
    ~TUpgradeForm() override;

    TUpgrade* Upgrade = nullptr;

    // ---- controls ----
    QTabWidget* ctPageControl = nullptr;
    QWidget *ctTabSheetPS = nullptr, *ctTabSheetSC = nullptr, *ctTabSheetRef = nullptr, *ctTabSheetReg = nullptr,
            *ctTabSheetParams = nullptr;
    TDnDBGrid* ctDBGridOther = nullptr;        // the operation mapping table (Windows)
    QTableWidget* ctGridOldTable = nullptr;    // an old table (DOS)
    QCheckBox *ctCheckBoxAddToGroup = nullptr, *ctCheckBoxClearBefore = nullptr, *ctCheckBoxOpenAfterCopy = nullptr;
    QLineEdit* ctEditCodeLength = nullptr;
    QComboBox *ctComboBoxOldRef = nullptr, *ctComboBoxOldConnect = nullptr, *ctComboBoxNewRef = nullptr;
    QListWidget *ctListBoxOldRefFields = nullptr, *ctListBoxNewRefFields = nullptr;
    QLineEdit* ctEditPathReg = nullptr;
    QRadioButton *ctRadioMat = nullptr, *ctRadioNom = nullptr, *ctRadioOS = nullptr;
    QCheckBox *ctCheckBoxRegCopy = nullptr, *ctCheckBoxRegCopyRef = nullptr, *ctCheckBoxRegSaldo = nullptr;
    TRegisterChoicesPanel* ctRegChoices = nullptr;
    QCheckBox* ctCheckBoxIsDos = nullptr;
    QLineEdit *ctEditPathBase = nullptr, *ctMaskEditBDate = nullptr, *ctMaskEditEDate = nullptr, *ctEditURL = nullptr;
    QCheckBox *ctCheckBoxDoCheck = nullptr, *ctCheckBoxDoCopyRef = nullptr, *ctCheckBoxDoCopyEntries = nullptr,
              *ctCheckBoxDoCopySaldo = nullptr, *ctCheckBoxDoCopyHop = nullptr, *ctCheckBoxMakeEntriesNU = nullptr,
              *ctCheckBoxPostDocuments = nullptr;
    QStatusBar* ctStatusBar = nullptr;
    QTimer* ctTimer1 = nullptr;

    QAction *cmdLoad = nullptr, *cmdProcess = nullptr, *cmdClear = nullptr, *cmdColumnSetup = nullptr,
            *cmdWrite = nullptr, *cmdExit = nullptr, *cmdCopy = nullptr, *cmdDelete = nullptr,
            *cmdOldRefMoveUp = nullptr, *cmdOldRefMoveDown = nullptr, *cmdNewRefMoveUp = nullptr,
            *cmdNewRefMoveDown = nullptr, *cmdDeleteField = nullptr, *cmdAddField = nullptr,
            *cmdSaveRefSettings = nullptr, *cmdLoadRefSettings = nullptr, *cmdClearRefSettings = nullptr,
            *cmdChooseFieldValue = nullptr, *cmdChooseURL = nullptr, *cmdTemp = nullptr;

    // The seven boxes of the settings tab with their setting names.
    QList<QPair<QString, QCheckBox*>> SettingBoxes() const;
    // The settings as the window holds them written (what closing the window does).
    void WriteSettings();
    void ReadSettings();
    void SetSourceFormat(bool dos);
    void SetOldDataFolder(const QString& folder);

    // ---- handlers ----
    // Seam: the file "Загрузить" asks for (tests answer it); empty: cancelled.
    static std::function<QString()>& ChooseFileHook();
    void cmdLoadExecute();
    void cmdProcessExecute();
    void cmdClearExecute();
    void cmdCopyExecute();
    void cmdDeleteExecute();
    void cmdWriteExecute();
    void cmdChooseURLExecute();
    void cmdAddFieldExecute();
    void cmdDeleteFieldExecute();
    void cmdSaveRefSettingsExecute();
    void cmdLoadRefSettingsExecute();
    void cmdClearRefSettingsExecute();
    void cmdChooseFieldValueExecute();
    void MoveListItem(QListWidget* list, bool down);
    void LoadCopyRule(const QString& file, const QString& connect, const QString& bookKey);
    void FillNewFieldList(const QString& bookKey);
    // The chart grid's cell button on OLDSC<n>_ and the double click on the old columns.
    void ctDBGridEditButtonClick();
    void ctDBGridDblClick();
    // The operation grid's cell button: the new operation or sub-operation chosen among those of
    // the old one's document kind (or of the chosen operation), with its accounts.
    void ctDBGridOtherEditButtonClick();
    // Space on a flag column of the chart grid: "1" <-> "0".
    bool ToggleFlagField() override;
    void ShowOldTable(const QString& file, const QString& connect);
    void ApplicationEvents1Idle() override;
    void ctTimer1Timer();
    // The colour of the marker cell of the current chart row, and of every row (refreshed in
    // the idle step when the rows or their changes changed).
    QColor CurrentRowColour() const;
    QList<QColor> RowColours;
    void RefreshRowColours();

    // The window opens for an administrator in exclusive mode only; false with the reason.
    static bool MayOpen(QString& why);
    static void Register();

    int Copied = 0, ToCopy = 0, CopiedAtLastTick = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTabs();
    void BuildActions();
    void FillNewBookList();
    void ShowDefaultColumns();
    void RunChartTab();
    QString CurrentConnect() const;
    QPair<int, int> FColoursStamp{-1, -1};
};
