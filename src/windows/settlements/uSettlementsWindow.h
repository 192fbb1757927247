#pragma once
// TSettlementsWindow: what the window of the register of settlements and the window of the
// reconciliation act share: the user's filter record edited through its frames on the right
// (period, legal entity, КБК, counterparty, contract, currency, account or the checked settlement
// accounts), the grid, the commands that fill and reset, the locking of the commands while a fill
// runs, and the messages of the documents.

#include "engine/settlements/uSettlementFilter.h"
#include "shell/mdi/uCustomMDIForm.h"

#include <QPointer>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QVBoxLayout;
class TDnButton;
class TDnDataSet;
class TInitDateFrame;
class TRefChoiceFrame;
class TSettlementAggregate;
struct TMDIFormParams;

class TSettlementsWindow : public TCustomMDIForm
{
    Q_OBJECT
public:
    TSettlementsWindow(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                       const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TSettlementsWindow() override;

    // ---- the filter record and its controls ----
    TDnDataSet* FilterSet = nullptr;
    QFrame* ctPanelFilter = nullptr;
    QVBoxLayout* FilterLayout = nullptr;
    TInitDateFrame* ctInitDateFrameBDate = nullptr;
    TInitDateFrame* ctInitDateFrameEDate = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameURL = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameUA = nullptr;   // the sector ("Сектор:")
    TRefChoiceFrame* ctRefChoiceFrameKBK = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameKAG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameDOG = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameCur = nullptr;
    TRefChoiceFrame* ctRefChoiceFrameAcc = nullptr;
    QComboBox* ctDBComboBoxIFin = nullptr;           // the source of finance
    QCheckBox* ctDBCheckBoxAcc = nullptr;
    QListWidget* ctCheckListBoxAccount = nullptr;
    QList<int> AccountIds;   // the account id of each item of the check list
    QTableWidget* ctDBGrid = nullptr;
    QFrame* ctPanelGridBottom = nullptr;
    QFrame* ctPanelComission = nullptr;
    TDnButton* ctButtonFilter = nullptr;
    TDnButton* ctButtonClear = nullptr;
    // The commission's frames on ctPanelComission: employees of the filter's legal entity.
    QList<TRefChoiceFrame*> ComissionFrames;

    QObject* ctActionManager = nullptr;
    QAction *cmdWrite = nullptr, *cmdPrint = nullptr, *cmdComission = nullptr, *cmdAbout = nullptr, *cmdExit = nullptr,
            *cmdSetFormFilter = nullptr, *cmdClearFormFilter = nullptr, *cmdAddElement = nullptr,
            *cmdFillDocument = nullptr;
    QList<TDnButton*> BottomButtons;

    bool FormChanged = true;
    bool Filling = false;

    // The filter record of the user and type (made by the aggregate's load) as the data set of the
    // frames; false when it does not open.
    bool OpenFilter(const QString& tableKey, const QString& fltrType, int userId);
    // Writes the record so that the aggregate reads what the frames show.
    bool CommitFilter();
    // The check list from the settlement accounts; an item is checked when STRACC_ names its id.
    void FillAccountList(TSettlementBooks& books, const TSettlementFilter& filter);
    // The checked items into STRACC_ ("_" and each id followed by "_").
    void WriteCheckedAccounts();
    // Runs a fill with the commands disabled and the window kept open, however it ends; a refusal
    // is shown as an error titled "Ошибка".
    void RunLocked(const std::function<bool(QString&)>& fill);
    // The frames shown again from the record.
    void SyncFrames();
    // The choice of a commission frame narrowed to the employees of the filter's legal entity.
    void RestrictComission(TRefChoiceFrame* frame);
    // The controls the options switch off: sectors without "_ISUA_", currencies without "_ISCUR_"
    // (unless one is chosen), the КБК and the source of finance outside budget mode.
    void EnableByOptions(const TSettlementBooks& books, int currencyId);
    bool FormCloseQuery() override;
    void ApplicationEvents1Idle() override;

protected:
    bool event(QEvent* e) override;
    // Message 1127 from a document.
    virtual void FillFromDocument() = 0;
    virtual void ShowRows() = 0;
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& key, const char* icon);
    TDnButton* AddBottomButton(QAction* action);
    // A choice frame of the filter record's column, on the filter panel or on the given panel.
    TRefChoiceFrame* AddRefFrame(const char* name, const QString& caption, const QString& tableKey, const char* field,
                                 QWidget* panel = nullptr);
    // A frame of the commission panel over an employee column of the filter record.
    TRefChoiceFrame* AddComissionFrame(const char* name, const QString& caption, const char* field);
    // A text edit of the panel over a text column of the filter record.
    QLineEdit* AddTextEdit(QWidget* panel, const char* name, const QString& caption, const char* field);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QCheckBox* AddFlag(QWidget* parent, const char* name, const QString& caption, const char* field);
};

// Shows the window of the form class over the aggregate, captioned with its title and the suffix;
// false (the caller frees the aggregate) when its window is open already (it comes to the front)
// or the user may not read the register.
bool ShowSettlementWindow(const QString& formClass, TSettlementAggregate* aggregate, const QString& suffix,
                          int imageIndex);
// Registers the form class with the form factory (create makes the window) and the object kind of
// the main menu (make creates the aggregate of a table key; it is shown by ShowSettlementWindow).
void RegisterSettlementWindow(const QString& formClass, const QString& kindName,
                              const std::function<TSettlementsWindow*(const TMDIFormParams&)>& create,
                              const std::function<TSettlementAggregate*(const QString& tableKey)>& make);

// "1 234,56" of an amount; the empty text for 0 when blankZero.
QString GridAmount(qint64 tenThousandths, bool blankZero = true);
