#pragma once
// TRegisterForm: the list window of one register of materials, goods or fixed assets: a row per card,
// the filter panel at the right (TRegisterFilter keeps its logic), the detail panel below the grid,
// the card and movement commands and the actual-quantity fill. A document may open it to choose a
// card: it posts RegisterChooseEventType with the register's choose parameters filled, and gets
// TRegisterChosenEvent back with the chosen card (or -1).

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QEvent>
#include <QPointer>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class TDnDataSet;
class TRefChoiceFrame;
class TRegister;
class TRegisterFilter;

// The message a document posts to the register window once its choose parameters are set.
inline constexpr QEvent::Type RegisterChooseEventType = QEvent::Type(QEvent::User + 1125);

// The register window's answer: WParam the chosen card's id, or -1 when the user cancelled.
class TRegisterChosenEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1124);
    TRegisterChosenEvent(int wParam, int lParam) : QEvent(EventType), WParam(wParam), LParam(lParam) {}
    int WParam;
    int LParam;
};

// Posts the event to the window of that name (an MDI child, else any widget so named); a window
// that is gone gets nothing and the event is dropped. True when it was posted.
bool PostToWindowNamed(const QString& windowName, QEvent* event);

class TRegisterForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TRegisterForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                  const QString& saveFormName, QWidget* parent = nullptr);
    ~TRegisterForm() override;

    QPointer<TRegister> Register;
    TRegisterFilter* Filter = nullptr;
    bool EditingFilter = false;
    int GroupOnEnter = 0, KbkOnEnter = 0;

    // ---- controls ----
    QFrame* ctPanelFilter = nullptr;
    QFrame* ctPanelFrames = nullptr;
    QFrame* ctPanelKagDogIn = nullptr;
    QFrame* ctPanelDetailInfo = nullptr;
    QPlainTextEdit* ctMemoDetailInfo = nullptr;
    TRefChoiceFrame *ctRefChoiceFrameGroup = nullptr, *ctRefChoiceFrameURL = nullptr, *ctRefChoiceFrameSclad = nullptr,
                    *ctRefChoiceFrameMOL = nullptr, *ctRefChoiceFrameKBK = nullptr, *ctRefChoiceFrameKAGIn = nullptr,
                    *ctRefChoiceFrameDogIn = nullptr;
    QComboBox *ctDBComboBoxIFin = nullptr, *ctDBComboBoxTypeNFA = nullptr, *ctDBComboBoxCondition = nullptr,
              *ctDBComboBoxAmSposob = nullptr;
    QCheckBox *ctDBCheckBoxZeroCol = nullptr, *ctDBCheckBoxRefresh = nullptr, *ctDBCheckBoxIsDetInfo = nullptr;
    TDnButton *ctBitBtnSetFormFilter = nullptr, *ctBitBtnClearFormFilter = nullptr;
    QObject* ctActionManager = nullptr;
    QMenu* ctPopupMenu = nullptr;
    QAction *cmdAddElement = nullptr, *cmdEdit = nullptr, *cmdView = nullptr, *cmdCopy = nullptr, *cmdDelete = nullptr,
            *cmdRefresh = nullptr, *cmdRegisterOb = nullptr, *cmdPrint = nullptr, *cmdSetCurrentGroup = nullptr,
            *cmdFilter = nullptr, *cmdSorting = nullptr, *cmdColumnsSetup = nullptr, *cmdCheckWidthColumn = nullptr,
            *cmdAbout = nullptr, *cmdFind = nullptr, *cmdFindNext = nullptr, *cmdFindCustom = nullptr,
            *cmdSetFCol = nullptr, *cmdWrite = nullptr, *cmdExit = nullptr, *cmdSetFormFilter = nullptr,
            *cmdClearFormFilter = nullptr;

    // The date box of the actual-quantity fill (caption, prompt, in/out text); false on cancel.
    std::function<bool(const QString&, const QString&, QString&)> InputQuery;
    // Whether the user edits cards freely in the grid (the shell's administrator rule).
    bool FreeEditing = false;

    // ---- operations ----
    void ApplyFormFilter(bool clear);
    void ApplyChooseParameters();
    void PostChoice(bool cancel);
    void EditCurrentRow() override;
    // The card windows are opened through the object kinds of the runner (1 edit, 2 view).
    void OpenCard(int mode, int cardId);
    void ShowDetailPanel();
    void FillDetailInfo();
    void ApplicationEvents1Idle() override;
    void SortByColumn(int index);
    // Entering a frame of the panel: the warehouse (fixed assets), person and contract frames offer
    // what belongs to the legal entity, warehouse and supplier chosen; the group and КБК frames
    // remember their value.
    void FilterFrameEntered(TRefChoiceFrame* frame);
    // Leaving the group or КБК frame while choosing: a changed value applies the filter at once.
    void FilterFrameLeft(TRefChoiceFrame* frame);
    // While choosing from materials or goods: the price of the document's price kind and the unit of
    // each card's item, in the columns CALC_PR_ and CALC_EIZM_.
    void InstallPriceColumns();
    void CalcPriceColumns();
    // The two columns are shown while choosing, whatever columns the user keeps.
    void ShowPriceColumns();

    // "Записать": the grid's edits are written, each changed value logged in the protocol with its
    // old and new text.
    void cmdWriteExecute();
    QStringList ChangeLines() const;
    void cmdRegisterObExecute();
    void cmdSetFColExecute();
    void cmdSetCurrentGroupExecute();
    void cmdRefreshExecute();

    // The index key the grid is sorted by for a column (empty: the order stays).
    static QString SortKeyOfColumn(const QString& fieldName);
    // The lines of the detail panel of the register's current card.
    static QString DetailInfoText(TRegister* reg, bool supplierOption);

    // Registers the window with the MDI form factory.
    static void Install();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& key, const char* icon);
    void BuildPanel();
    void SyncPanelFromRow();
    int FIconLive = 0, FIconDeleted = 0;
    TDnDataSet *FItems = nullptr, *FUnits = nullptr;
    bool FUpdatingPanel = false;
};
