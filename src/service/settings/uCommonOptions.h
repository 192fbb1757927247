#pragma once
// TCommonOptionsForm: the organisation-wide options (the single record of "ПАРАМЕТРЫ.ОБЩИЕ", window
// "CommonOptions") or the current user's own options (the user's record of
// "СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ", any other window name) in one window class. Every option is a column of
// the record bound to one control; the window shows the pages of its mode only. When the window is
// destroyed the console takes the new values over (TakeOverCommonOptions, TakeOverUserOptions).

#include "shell/mdi/uCustomMDIForm.h"

#include <QHash>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAppConsole;
class TDnDataSet;
class TEnumChoiceFrame;
class TInitDateFrame;

class TCommonOptionsForm : public TCustomMDIForm
{
    Q_OBJECT
public:
    TCommonOptionsForm(QObject* owner, const QString& caption, int imageIndex, const QString& windowName,
                       const QString& saveFormName, QWidget* parent = nullptr);
    ~TCommonOptionsForm() override;

    // The organisation-wide mode (window name "CommonOptions"); the user mode otherwise.
    bool CommonMode = false;
    TDnDataSet* DataSet = nullptr;
    // Set by a change of a check box, a choice or a radio group and by a typed edit.
    bool Modified = false;

    QTabWidget* ctPageControl = nullptr;
    QWidget* ctCommonTS1 = nullptr;
    QWidget* ctCommonTS2 = nullptr;
    QWidget* ctLocalTS1 = nullptr;
    QWidget* ctLocalTS2 = nullptr;
    QLabel* ctLabelExeVer = nullptr;
    QLabel* ctLabelSysVer = nullptr;
    QCheckBox* ctDBCheckBoxIsBudjet = nullptr;
    QCheckBox* ctDBCheckBoxOnlyBTAkt = nullptr;
    QGroupBox* ctGroupBoxPS = nullptr;
    QCheckBox* ctDBCheckBoxISAU = nullptr;
    QCheckBox* ctDBCheckBoxIsBU = nullptr;
    QCheckBox* ctDBCheckBoxIsBT = nullptr;
    QWidget* ctPanelKSBU = nullptr;
    QLineEdit* ctDBEditPathEntries = nullptr;
    QLineEdit* ctDBEditRefDist = nullptr;
    QLineEdit* ctDBEditArchDir = nullptr;
    QPushButton* ctSpeedButtonPathEntries = nullptr;
    QPushButton* ctSpeedButtonRefDist = nullptr;
    QPushButton* ctDnButtonArchDir = nullptr;
    QPushButton* ctSpeedButtonBDECFG = nullptr;
    QPushButton* ctBitBtnOK = nullptr;
    QPushButton* ctBitBtnCancel = nullptr;
    QAction* cmdWrite = nullptr;
    QAction* cmdExit = nullptr;

    // ---- handlers ----
    void FormShow();
    // Posts the record and writes it inside the protocol's entry; false when it was not written.
    bool cmdWriteExecute();
    void ApplicationEvents1Idle() override;
    bool FormCloseQuery() override;
    void ctSpeedButtonPathEntriesClick();
    void ctSpeedButtonRefDistClick();
    void ctDnButtonArchDirClick();
    void ctSpeedButtonBDECFGClick();
    // Whether "Записать" has something to write.
    bool HasSomethingToWrite() const;

    // The bound control of a column ("ISBUDJET_"), for tests and the layout.
    QWidget* ControlOf(const QString& column) const;

    // Folders are chosen through the program's picker; tests answer instead (an empty answer is a
    // cancel).
    using TFolderChooser = std::function<QString(const QString& start, const QString& title)>;
    static TFolderChooser ChooseFolderHook;
    // A chosen folder ready to be stored: with a trailing separator, created when missing and
    // writable. Empty, with the reason in *problem, when it cannot serve.
    static QString PrepareFolder(const QString& chosen, QString* problem);

    static void Register();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    enum class TBindKind { Edit, Check, Radio, Date, Enum };
    struct TBinding
    {
        QWidget* Control = nullptr;
        QString Column;
        TBindKind Kind = TBindKind::Edit;
    };
    QList<TBinding> FBindings;
    QHash<QString, QButtonGroup*> FRadioGroups;
    QPointer<QWidget> FLastActive;
    bool FShowing = false;

    void BuildCommonPages();
    void BuildLocalPages();
    QLineEdit* AddEdit(QWidget* page, const char* name, const QString& column, const QString& caption, bool numeric);
    QCheckBox* AddCheck(QWidget* parent, const char* name, const QString& column, const QString& caption);
    QButtonGroup* AddRadioGroup(QWidget* parent, const char* name, const QString& column, const QString& title,
                                const QStringList& captions);
    TInitDateFrame* AddDate(QWidget* parent, const char* name, const QString& column, const QString& caption);
    TEnumChoiceFrame* AddEnum(QWidget* parent, const char* name, const QString& column, const QString& caption);
    QPushButton* AddPathRow(QWidget* parent, const char* editName, const char* buttonName, const QString& column,
                            QLineEdit** edit);
    bool HasColumn(const QString& column) const;
    // Shows the record's values in the controls.
    void ShowValues();
    // Writes a control's value into the record (edit, column set, post).
    bool StoreValue(const TBinding& b);
    bool StoreText(const QString& column, const QString& text);
    void ChooseFolder(const QString& column, const QString& title);
    void ChoosePages();
    void TakeOver();
};

// The console takes over the organisation-wide options when their window closes: the options
// re-read, budget mode (the mode's chart of accounts opened when it changed), the pre-2011 budget
// chart, tax accounting and the КОСГУ "000" of an autonomous institution.
void TakeOverCommonOptions(TAppConsole& console);
// ... and the user's options: the user's record re-read, the default legal entity and sector.
void TakeOverUserOptions(TAppConsole& console);
