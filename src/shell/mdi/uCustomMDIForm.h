#pragma once
// TCustomMDIForm: the frame of every child window of the main window. It is bound to an
// aggregate, shows the window's menu in the main menu bar while active, lines up its tool bars,
// closes through the console's close queue, keeps its actions in step with the window-state
// protocol (1 active + 10 busy + 100 locked), notes exception sources for the error log, sizes
// itself to its content and saves and restores its layout in the user's layout file.
//
// The base's creation handler runs inside its constructor; a descendant runs its own creation
// work in its constructor after that, and saves its layout in its destructor.
//
// A window whose frames wait for choice windows is not closed under them: asked to close, it has
// those choice windows closed and closes after them (TReferenceCustom::ChoiceOwner).

#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <functional>

class QAction;
class QFrame;
class TDnDBGrid;

class TCustomMDIForm : public QWidget
{
    Q_OBJECT
public:
    TCustomMDIForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                   const QString& saveFormName, const QString& fileName, int dnMDITag, QWidget* parent = nullptr);
    ~TCustomMDIForm() override;

    // ---- published state ----
    int ImageIndex = 0;
    bool CanClose = true;
    QPointer<QObject> OwnerAggregate;
    QString SaveFormName;
    QString FileName;
    int DnMDITag = 0;
    bool IsDoResizeGrid = false;
    bool IsWriteProcess = false;
    bool IsLocked = false;

    // The window's kind (the component tag).
    int Tag() const;
    void SetTag(int tag);

    // ---- designed frame ----
    QMenuBar* ctActionMainMenuBar = nullptr;
    QWidget* ControlBar1 = nullptr;
    QToolBar* ctActionToolBar = nullptr;
    QFrame* ctPanelMain = nullptr;
    QFrame* ctPanelBottom = nullptr;
    QTimer* ctTimer1 = nullptr;

    // ---- virtual operations ----
    virtual bool CanWrite() { return true; }

    // ---- handlers (public for the main window and tests) ----
    void FormActivate();
    // Gives the window a new window name (a new document once written is known by its id), its
    // tab in the main window following.
    void RenameWindow(const QString& windowName);
    void FormDeactivate();
    virtual bool FormCloseQuery();
    virtual void ApplicationEvents1Idle();
    void ApplicationEvents1Exception(const QObject* sender);
    void WMWindowState(int code);

    // ---- methods for descendants ----
    void RemoveWindowTab();
    void ArrangeToolBars();
    void AutoFitGridColumns();
    void FitToPageControl();
    void FitToMainPanel();
    void LayOutHiddenBody();
    bool LoadFormSettings(const QString& name = QString());
    void SaveFormSettings(const QString& name = QString());
    // Places the window as an MDI child of the main window and shows it.
    void ShowInMainWindow();
    // The widget whose geometry is the window's place (its MDI sub-window when it has one).
    QWidget* FrameWidget() const;
    bool IsMaximized() const;
    bool IsActiveWindow() const;
    // The usable height and width of the main window's client area.
    static QSize UsableArea();
    // The window-state flag that carries "maximised" from the last window to the next one.
    static bool LastWindowMaximized();
    static void SetLastWindowMaximized(bool on);
    // The actions that the window-state protocol enables and disables: the children of the
    // component named "ctActionManager", or else of "ActionList1".
    QList<QAction*> StateActions() const;
    // The action list object ("ctActionManager", else "ActionList1"); none without one.
    QObject* ActionListObject() const;

    // ---- document windows (the spreadsheet and text editors) ----
    // A window action owned by parent: its object name, caption, shortcut (active in the window)
    // and the icon of that name from the image library.
    QAction* AddWindowAction(QObject* parent, const char* name, const QString& caption, const QString& shortcut,
                             const char* icon);
    // The closing question of a document with unsaved changes, asked only when the window is
    // really closed (through the console's queue, or outside the main window): "Сохранить
    // изменения?" titled with the caption, Cancel by default (AskSaveChanges). Yes runs save, which
    // tells whether the document was written (a failure keeps the window open); No closes without
    // saving; Cancel keeps the window and stops the console's closing of windows and a requested
    // program end.
    bool AskToSaveChanges(bool changed, const std::function<bool()>& save);
    // Tells the user that a file could not be written, with the reason.
    static void ShowSaveFailure(const QString& path, const QString& reason);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Loads a grid's columns from a layout column text; the column is the layout file's column.
    void LoadGridColumns(TDnDBGrid* grid, const QString& column, bool found, const QString& text);
    virtual void FormCreate();

    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ConnectToArea();
    // The frame's place, also once the frame is being destroyed (the layout is saved then).
    QRect FrameGeometry() const;
    QTimer* FIdleTimer = nullptr;
    bool FActive = false;
    QRect FFrameGeometry;
};

// Appends the window's current state to the console's window-state queue.
void QueueWindowStateMessage(TCustomMDIForm* window, bool active, bool busy);

// The window a control belongs to: the nearest MDI window holding it (QWidget::window() of a
// control in an MDI child is the main window), else its top-level window.
QWidget* OwnerWindowOf(QWidget* control);
