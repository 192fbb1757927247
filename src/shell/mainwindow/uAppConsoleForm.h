#pragma once
// TAppConsoleForm: the program's main window, the MDI frame in which every object window opens.
// It carries the main menu, four tool bars, the message monitor, a tab strip with one tab per
// open window and the status bar; its commands are built from the command catalogue
// (uCommandCatalogue.h) and run through the object runner and the form factories. The main menu
// shows its own entries for the commands, so that a hidden menu entry leaves the command usable
// from the tool bars.

#include "core/util/uOwnerDraw.h"
#include "shell/mainwindow/uCommandCatalogue.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTabBar>

class QAction;
class QDialog;
class QLabel;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class TDnButton;

// The window tabs, drawn in the user's colour and font.
class TWindowTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TWindowTabBar(QWidget* parent = nullptr);
    int FixedTabWidth = 200;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class TAppConsoleForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TAppConsoleForm(QWidget* parent = nullptr);
    ~TAppConsoleForm() override;

    // ---- components ----
    QMdiArea* ctMdiArea = nullptr;
    QMenuBar* ctActionMainMenuBar = nullptr;
    QToolBar* ctActionToolBar1 = nullptr;
    QToolBar* ctActionToolBar2 = nullptr;
    QToolBar* ctActionToolBar3 = nullptr;
    QToolBar* ctActionToolBar4 = nullptr;
    QSplitter* ctSplitter = nullptr;
    QWidget* ctPanelMessages = nullptr;
    QListWidget* ctListBoxMessages = nullptr;
    TDnButton* ctSpeedButtonCloseMonitor = nullptr;
    TWindowTabBar* ctPageControl = nullptr;
    QWidget* ctPanelHint = nullptr;
    QStatusBar* ctStatusBar = nullptr;
    QMenu* ctPopupMenu = nullptr;
    QTimer* ctTimerCheckOptions = nullptr;
    QTimer* ctTimerDoQuickStart = nullptr;
    QTimer* ctTimerIdle = nullptr;
    QTimer* ctTimerIdleNow = nullptr;   // the idle pass as soon as events are worked off, while states wait
    // The tool-bar customisation while it is open (it may be closed and deleted by others).
    QPointer<QDialog> ctCustomizeDlg;

    // ---- commands ----
    QAction* Action(const QString& name) const { return FActions.value(name); }
    const QHash<QString, QAction*>& Actions() const { return FActions; }
    QToolBar* ToolBar(int index) const;   // 0..3
    // The top-level menu of a title ("Файлы", "Действия", ...).
    QMenu* MainMenu(const QString& title) const { return FMenus.value(title); }
    // The menu's own entry of a command, a submenu (">Title") or a budget separator, by the title of
    // its top-level menu; none when absent.
    QAction* MenuEntry(const QString& menuTitle, const QString& entry) const;
    // The 31 slot entries of "Действия".
    QAction* ActionSlot(int index) const { return FSlots.value(index); }
    // The filter index of the dialog of cmdFileOpen (new spreadsheet and text windows read it).
    int FileOpenFilterIndex = 1;
    static QString FileOpenFilter();
    // The file of the users' tool-bar customisation.
    QString ToolBarSetFileName() const;

    // ---- operations used by the MDI windows ----
    void AddWindowTab(const QString& windowName, const QString& caption, int imageIndex);
    void ActivateWindowTab(const QString& windowName);
    void RemoveWindowTab(const QString& windowName);
    void LayoutWindowTabs();
    static int TabWidthFor(int tabCount, int stripWidth);
    // Fills "Действия" with the visible entries of the active window's first menu.
    void UpdateMainMenuBar(const QList<QAction*>& item, bool show);
    int ClientAreaHeight() const;
    int ClientAreaWidth() const;

    // ---- status bar and monitor ----
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);
    void AddMonitorLine(const QString& line);
    void SetMonitorVisible(bool visible);
    bool MonitorVisible() const;
    void SaveMonitorLines();
    void ClearMonitorLines();

    // ---- the frame ----
    void FormInitializeExecute();
    // Points the console's status, monitor and object-opening hooks at this window.
    void BindConsole();
    // The caption of the active MDI window (the error log names it).
    QString ActiveWindowCaption() const;
    // The visibility rules of the menu entries.
    void ApplyMenuVisibility(bool budgetMode, bool supportInstallation);
    void ApplyColours();
    void FitToolBars();
    // The places of the four tool bars in "UserSet.ini": saved when the window is destroyed, read
    // again on resizing (bars with the same top share a row, in the order of their left edges).
    void SaveToolBarPlaces();
    void LoadToolBarPlaces();
    void DoIdle();
    // The error display of the application: logged, shown unless filtered.
    void HandleApplicationException(const QString& message);
    void ctTimerCheckOptionsTimer();
    void ctTimerDoQuickStartTimer();
    void FormShow();
    // The close query: true when the user confirmed the end (the windows then close one by one).
    bool QueryClose();
    // The end of the program without asking: the windows close one by one through the close queue
    // and the program ends when all have closed; a window that refuses keeps the program going.
    void RequestExit();
    void RestoreAfterLock();
    // A dialog of that class was freed: after the integrity check an optimisation may follow.
    void ComponentRemoved(const QString& className);

    // ---- command handlers ----
    void ExecuteCommand(QAction* command);
    void cmdRunDirectoryExecute(QAction* command);
    void cmdJurDocExecute(QAction* command);
    void cmdRunReportExecute(QAction* command);
    void cmdRegisterExecute(QAction* command);
    void cmdRegisterKAGExecute(QAction* command);
    void cmdRegisterKAGSverkaExecute(QAction* command);
    void cmdNalogRegisterExecute(QAction* command);
    void cmdRunServiceExecute(QAction* command);
    void cmdRunProcExecute(QAction* command);
    void cmdRunProc0111Execute();
    void cmdAccountExecute(QAction* command);
    void cmdEnumerationExecute(QAction* command);
    void cmdDirCatalogueExecute(QAction* command);
    void cmdJournalEntriesExecute(QAction* command);
    void cmdRegisterBIExecute(QAction* command);
    void cmdProtocolExecute(QAction* command);
    void cmdCustomizeDlgExecute();
    void ctCustomizeDlgClose();
    void cmdFontEditExecute();
    void cmdColorEditExecute();
    void cmdBackColorEditExecute();
    // The colour dialog with the custom colours given; false when cancelled.
    bool ChooseColour(QColor& color, const QList<QColor>& custom, const QString& title);
    void cmdCalcExecute();
    void cmdLockExecute();
    // Tiles the windows one above the other (Qt::Vertical) or side by side (Qt::Horizontal).
    void TileWindows(Qt::Orientation stacking);
    void cmdRunRefreshOpenDefaultDSExecute();
    void cmdMonitorExecute();
    void cmdFileNewExecute();
    void cmdFileOpenExecute();
    void OpenFileByName(const QString& fileName);
    void cmdFileCloseExecute();
    void cmdFileSaveExecute();
    void cmdFileSaveAsExecute();
    void cmdFilePreviewExecute();
    void cmdPrintExecute();
    void cmdPagePrintSetupExecute();
    // A help request (1 and 15 a topic by context id, 2 close, others the default topic).
    // tellWhyNot: a menu command, which tells the user when there is no help or nothing to show it.
    void cmdHelpExecute(int command, quintptr data = 0, bool tellWhyNot = false);
    // Runs the active text (tag 800000) or spreadsheet (tag 900000) window's own command.
    void RunEditorCommand(const char* textWindowMember, const char* tableWindowMember);
    // Service windows of the MDI factory, by command name.
    void RunServiceWindow(const QString& commandName);
    void UpdateFileCommands();
    // The icon heights chosen for a font size.
    static int IconSizeForFont(int pointSize, bool smallIcons);
    // Creates a spreadsheet (kind 1, 2) or text (kind 3..5) window for a new or opened file.
    QWidget* CreateEditorWindow(int kind, const QString& caption, const QString& fileName);

    // Test seams: the file chosen by cmdFileOpen, the font and colour dialogs.
    std::function<QString()> ChooseOpenFileHook;
    std::function<bool(QFont&)> ChooseFontHook;
    std::function<bool(QColor&, const QList<QColor>&)> ChooseColorHook;
    std::function<bool(QDialog*)> ExecModalHook;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QHash<QString, QAction*> FActions;
    QHash<QString, QMenu*> FMenus;
    QHash<QString, QAction*> FMenuEntries;   // "Title/entry"
    QList<QAction*> FSlots;
    // The links of the "Действия" entries to the active window's commands they show.
    QList<QMetaObject::Connection> FSlotLinks;
    QList<QLabel*> FStatusPanels;
    QColor FAppliedColor;
    QList<int> FAppliedPlaces;
    bool FShown = false;
    QPointer<QWidget> FLastActiveForm;

    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateFrame();
    QAction* MenuProxy(QMenu* menu, QAction* command);
    void LoadToolBarSet();
    void SaveToolBarSet();
    int ModalExec(QDialog* dialog);
    bool NoWindowsOpen(const QString& title);
    bool ExclusiveOrSay(const QString& title);
    void RunModalForm(const QString& className, const QString& caption);
    QWidget* ActiveMDIChild() const;
};

// The main window in use; none before it is created.
TAppConsoleForm* AppConsoleForm();
