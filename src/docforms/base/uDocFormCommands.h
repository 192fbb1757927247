#pragma once
// The commands of a document form, declared in one table per form: name, caption, shortcut, icon,
// group of the "Действия" menu, place on the tool bar, handler and the base command whose state the
// command takes at every idle moment. The table builds the form's action manager, its "Действия"
// menu, the tool bar and the pop-up menu.
//
// Also here, for every form: the busy frame of a table fill (the window cannot close, posting and
// the fill are off, the rows' controls frozen, "Выполнено - NN%" in the status line, everything
// put back on every way out), the guarded link to a register window that outlives the form, the
// common field handlers of the header frames and the check of the user's write right on a book
// before a form changes its elements.

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QFormLayout;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;
class TCustomDocumentForm;
class TCustomMDIForm;
class TDnDataSet;
class TRefChoiceFrame;
class TDnDBGrid;

struct TDocFormCommand
{
    const char* Name;          // "cmdWrite"
    QString Caption;           // "Записать"
    QString Shortcut;          // "F2", "Ins", "Ctrl+F5"; empty for none
    QString Icon;              // "TECHNICAL"; empty for none
    int Group = 0;             // the "Действия" menu puts a separator between two groups; below 0:
                               // not in the menu nor the pop-up (the command of a button)
    int ToolBarPlace = 0;      // 0: not on the tool bar; else its order, tens are the tool bar's groups
    std::function<void()> Handler;
    QAction* Mirror = nullptr; // the base command whose Enabled state the command takes
};

// A command of the standard table of document forms (caption, shortcut and icon by its name:
// "cmdWrite", "cmdMakeActions", "cmdExit", "cmdAddElement", "cmdEdit", "cmdCopy", "cmdDelete",
// "cmdRefresh", "cmdDefNpp", "cmdColumnsSetup", "cmdCheckSumInDocument", "cmdPrintDocument",
// "cmdEntries", "cmdPrintBuhSpravka", "cmdDocOsn", "cmdAbout"), with its place and handler.
TDocFormCommand StandardCommand(const char* name, int group, int toolBarPlace, std::function<void()> handler,
                                QAction* mirror = nullptr);
// The standard command of the name run by the form base's own command (the handler calls it, the
// state follows it where the base has one).
TDocFormCommand StandardCommand(TCustomDocumentForm* form, const char* name, int group, int toolBarPlace);

// The commands every form with a table part declares first: "Записать", "Провести", "Закрыть" (group 1),
// the row commands (group 2, tool bar 10-13), "Обновить" (tool bar 20), "Перенумеровать", "Настроить
// колонки" (group 3); "Провести" on the tool bar at 40.
QList<TDocFormCommand> StandardTableCommands(TCustomDocumentForm* form);

// The form layout of the row page's own panel "ctPanelEltSum" (above the row frames' stretch).
QFormLayout* AddRowPanel(TCustomDocumentForm* form);
// A named panel with a form layout of its own, added as a row of the given form layout.
QFormLayout* AddFormPanel(QWidget* parent, QFormLayout* into, const char* name, QWidget** panel);

class TDocFormCommands
{
public:
    // Builds the actions of the table on the form (owned by its "ctActionManager"), the "Действия"
    // menu of the form's menu bar, its tool bar and its pop-up menu. A base command of the form with
    // the same shortcut as a command of the table gives its shortcut up.
    TDocFormCommands(TCustomMDIForm* form, const QList<TDocFormCommand>& table);

    QObject* ctActionManager = nullptr;
    QMenu* Actions = nullptr;  // "Действия"
    QMenu* ctPopupMenu = nullptr;

    QAction* Action(const QString& name) const;
    QList<QAction*> All() const { return FActions; }
    const QList<TDocFormCommand>& Table() const { return FTable; }

    // The idle step: nothing while the form is not the active window; Delete is the shortcut of
    // "cmdDelete" only while the grid has the focus and is not editing a cell; every command with a
    // base command takes its Enabled state; the commands held off by a fill stay off.
    void Idle(bool formActive, TDnDBGrid* grid);
    // The same where Delete belongs to any of several grids.
    void Idle(bool formActive, const QList<TDnDBGrid*>& grids);

    // Commands held off while a fill runs (counted: fills may nest).
    void Hold(const QList<QAction*>& actions);
    void Release(const QList<QAction*>& actions);
    bool Held(QAction* action) const;

    // The bottom buttons of a document form run the table's "cmdWrite", "cmdExit" and
    // "cmdMakeActions" and follow their state.
    void BindBottomButtons(TCustomDocumentForm* form);
    // The bound buttons take their commands' state (the base's idle step sets them too).
    void SyncButtons();

private:
    TCustomMDIForm* FForm;
    QList<TDocFormCommand> FTable;
    QList<QAction*> FActions;
    QList<QAction*> FHeld;
    QAction* FDelete = nullptr;
    QList<QPair<QPointer<QWidget>, QAction*>> FButtons;
};

// The busy frame of a fill. While it lives the window cannot close, the given commands (posting,
// the fill) are off and the rows' data-aware controls are frozen; Progress shows "Выполнено - NN%"
// in the status line. Everything comes back when it goes, also when an exception leaves the fill.
class TFillBusy
{
public:
    TFillBusy(TCustomMDIForm* form, TDocFormCommands* commands, const QList<QAction*>& held, TDnDataSet* rows,
              const QList<QWidget*>& frozen = {});
    ~TFillBusy();
    TFillBusy(const TFillBusy&) = delete;
    TFillBusy& operator=(const TFillBusy&) = delete;

    // Step done of count: "Выполнено - " + the whole percentage + "%".
    void Progress(int done, int count);
    static QString ProgressText(int done, int count);

private:
    QPointer<TCustomMDIForm> FForm;
    TDocFormCommands* FCommands;
    QList<QPointer<QAction>> FHeld;
    TDnDataSet* FRows;
    QList<QPointer<QWidget>> FFrozen;
    bool FCouldClose = true;
};

// A register window opened by a form: the window owns the register object and may outlive the
// form; the form reaches both only while they exist.
template <typename Register>
class TRegisterLink
{
public:
    void Set(Register* reg, QWidget* window)
    {
        FRegister = reg;
        FWindow = window;
    }
    Register* Get() const { return FWindow && FRegister ? FRegister.data() : nullptr; }
    QWidget* Window() const { return FWindow.data(); }
    void Forget()
    {
        FRegister.clear();
        FWindow.clear();
    }

private:
    QPointer<Register> FRegister;
    QPointer<QWidget> FWindow;
};

// ---- common field handlers ----

// Restricts a choice frame's book to the elements of an owner; -99 (offering nothing) while the
// owner is not chosen (ownerId 0).
void RestrictChoiceToOwner(TRefChoiceFrame* frame, int ownerId);
// The legal entity's default settlement account into the header's field (edit, set, post) and the
// frame when the field is 0 and the header writable; true when written.
bool TakeDefaultSettlementAccount(TDnDataSet* header, const QString& fieldKey, int legalEntityId,
                                  TRefChoiceFrame* frame);
// The person of a warehouse: 0 when the person chosen belongs to another warehouse (his owner
// differs); true when cleared.
bool ClearPersonOfAnotherWarehouse(TDnDataSet* header, const QString& personKey, const QString& warehouseKey,
                                   TRefChoiceFrame* personFrame);
// The only element of a book owned by the owner into the field when it is 0; true when taken.
bool TakeTheOnlyElement(TDnDataSet* set, const QString& fieldKey, const QString& tableKey, int ownerId,
                        TRefChoiceFrame* frame);

// The user may change the elements of the book: otherwise "Вы не имеете прав изменения информации!"
// and false. A form that creates or changes reference elements asks this first, then leaves a row
// in the user's protocol for each change (LogReferenceChange).
bool CheckReferenceWriteRight(const QString& tableKey);
void LogReferenceChange(const QString& tableKey, int elementId, const QString& description);
