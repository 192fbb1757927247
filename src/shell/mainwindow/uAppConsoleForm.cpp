/*
 * Builds the main window and keeps its parts in step: an MDI area over a monitor list, a tab
 * strip, a status bar, and menus and tool bars made from tables of commands. The constructor
 * builds the frame, then the actions, then the menus and bars that look those actions up by name,
 * and after that applies icons, fonts and colours and binds the console's hooks. From then on
 * signals and timers drive it: an activated window selects its tab, and an idle pass refreshes the
 * commands. An exit first closes the windows through the window services.
 */
#include "shell/mainwindow/uAppConsoleForm.h"

#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uObjectOpeners.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"
#include "shell/startup/uErrorLog.h"
#include "shell/startup/uUserSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStringEncoder>
#include <QStyleOptionTab>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace uAppConsoleForm {

// Turns null by itself once the window is destroyed, so AppConsoleForm() can return null both
// before the constructor runs and after the window is gone.
QPointer<TAppConsoleForm> gMainWindow;

// The splitter between the area and the monitor panel, its handle filled with the program's
// colour. A style sheet on the splitter painted the same, but every window of the area under it
// then took the style sheet's style: each of its widgets restyled as the window was put into the
// area, and drawn and measured through the sheet ever after.
class TProgramSplitter : public QSplitter
{
public:
    using QSplitter::QSplitter;
    // Invalid until ApplyColours sets it, and until then the style paints the handles. Setting it
    // repaints nothing; the caller must update the handles.
    QColor HandleColor;

protected:
    QSplitterHandle* createHandle() override;
};

class TProgramSplitterHandle : public QSplitterHandle
{
public:
    TProgramSplitterHandle(Qt::Orientation orientation, TProgramSplitter* parent) : QSplitterHandle(orientation, parent), FSplitter(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!FSplitter->HandleColor.isValid()) {
            QSplitterHandle::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.fillRect(rect(), FSplitter->HandleColor);
    }

private:
    TProgramSplitter* FSplitter;
};

QSplitterHandle* TProgramSplitter::createHandle() { return new TProgramSplitterHandle(orientation(), this); }

} // namespace uAppConsoleForm

TAppConsoleForm* AppConsoleForm()
{
    return uAppConsoleForm::gMainWindow;
}

// ---- the tab strip ----

TWindowTabBar::TWindowTabBar(QWidget* parent) : QTabBar(parent)
{
    setMouseTracking(true);
    setExpanding(false);
    setDrawBase(false);
    setElideMode(Qt::ElideRight);
    // When the tabs do not fit, LayoutWindowTabs makes them narrower instead of scrolling them.
    setUsesScrollButtons(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Gives each tab the same width whatever its caption; the height stays the one the base class
// finds. LayoutWindowTabs reckons FixedTabWidth.
QSize TWindowTabBar::tabSizeHint(int index) const
{
    QSize s = QTabBar::tabSizeHint(index);
    s.setWidth(FixedTabWidth);
    return s;
}

void TWindowTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), UserWindowColor());
    for (int i = 0; i < count(); ++i)
        DrawPageControlTab(this, painter, i, tabRect(i), i == currentIndex());
}

void TWindowTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    const int index = x / (FixedTabWidth + 3);
    setToolTip(index < count() ? tabToolTip(index) : QString());
    QTabBar::mouseMoveEvent(event);
}

// ---- creation ----

TAppConsoleForm::TAppConsoleForm(QWidget* parent) : QMainWindow(parent)
{
    // RestoreFormPosition and SaveFormPosition are both given this name, so it is set before the
    // first of them is called.
    setObjectName(QStringLiteral("AppConsoleForm"));
    uAppConsoleForm::gMainWindow = this;
    // The icon list is settled before the frame is built, because CreateMenus and
    // FormInitializeExecute take icons and sizes from AppImageList(). A list that already has
    // pictures is not filled again.
    if (TAppConsole* console = AppConsole())
        SetAppImageList(&console->AppIcons);
    if (!IconNameList())
        CreateIconNameList();
    if (AppImageList().Count() == 0)
        FillImageListFromGraphics(AppImageList());

    // The order matters: CreateFrame makes the popup menu that CreateActions fills, CreateMenus
    // and CreateToolBars look their entries up in FActions, and LoadToolBarSet rearranges bars
    // that must exist by then.
    CreateFrame();
    CreateActions();
    CreateMenus();
    CreateToolBars();
    LoadToolBarSet();

    FormInitializeExecute();
    setWindowTitle(QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Дебетон+")
                                                                     : QApplication::applicationDisplayName());
    setToolTip(windowTitle());
    ctTimerCheckOptions->start();
    ApplyColours();
    if (!RestoreFormPosition(objectName(), this, false))
        setWindowState(windowState() | Qt::WindowMaximized);

    WindowServices()->FinishProgram = [] { QApplication::quit(); };
    WindowServices()->ExitDropped = [] { ShellServices()->MarkClosing(false); };
    qApp->installEventFilter(this);
    // The destructor does not reset this function in the error log; the guarded pointer makes it
    // answer with an empty caption once the window is gone.
    QPointer<TAppConsoleForm> self = this;
    TErrorLog::Instance().ActiveWindowCaption = [self] { return self ? self->ActiveWindowCaption() : QString(); };
    BindConsole();
}

// Points the console's hooks at this window. Each hook set here holds a guarded pointer, not a
// bare this, so a call that comes after the window is gone does nothing.
void TAppConsoleForm::BindConsole()
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    QPointer<TAppConsoleForm> self = this;
    console->StatusPanelHook = [self](int panel, const QString& text) {
        if (self)
            self->SetStatusPanelText(panel, text);
    };
    console->MonitorHook = [self](const QString& line) {
        if (self)
            self->AddMonitorLine(line);
    };
    console->ShowMonitorHook = [self] {
        if (self)
            self->SetMonitorVisible(true);
    };
    InstallObjectOpeningHooks(*console);
}

QString TAppConsoleForm::ActiveWindowCaption() const
{
    QMdiSubWindow* sub = ctMdiArea->activeSubWindow();
    return sub ? sub->windowTitle() : QString();
}

// Saves the tool bars while they still exist, since the child widgets are destroyed later, in the
// base class. The hooks are cleared last, as closing windows may still write to the monitor or the
// status bar.
TAppConsoleForm::~TAppConsoleForm()
{
    qApp->removeEventFilter(this);
    SaveToolBarSet();
    SaveToolBarPlaces();
    // The windows go first, while the tab strip and the menus they report to still exist.
    qDeleteAll(ctMdiArea->subWindowList());
    if (uAppConsoleForm::gMainWindow == this)
        uAppConsoleForm::gMainWindow = nullptr;
    if (TAppConsole* console = AppConsole()) {
        console->StatusPanelHook = nullptr;
        console->MonitorHook = nullptr;
        console->ShowMonitorHook = nullptr;
    }
}

void TAppConsoleForm::CreateFrame()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ctSplitter = new uAppConsoleForm::TProgramSplitter(Qt::Vertical, central);
    ctSplitter->setObjectName(QStringLiteral("ctSplitter"));
    ctSplitter->setHandleWidth(2);
    ctMdiArea = new QMdiArea(ctSplitter);
    ctMdiArea->setObjectName(QStringLiteral("ctMdiArea"));
    // A window that closes gives the front to the window used before it (the form that opened a
    // choice gets it back with its field), not to the next one opened.
    ctMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    ctMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ctMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    ctPanelMessages = new QWidget(ctSplitter);
    ctPanelMessages->setObjectName(QStringLiteral("ctPanelMessages"));
    ctPanelMessages->setToolTip(QStringLiteral("Панель сообщений"));
    ctPanelMessages->setMinimumHeight(10);
    auto* monitorLayout = new QHBoxLayout(ctPanelMessages);
    monitorLayout->setContentsMargins(0, 0, 0, 0);
    ctListBoxMessages = new QListWidget(ctPanelMessages);
    ctListBoxMessages->setObjectName(QStringLiteral("ctListBoxMessages"));
    ctListBoxMessages->setContextMenuPolicy(Qt::CustomContextMenu);
    ctSpeedButtonCloseMonitor = new TDnButton(ctPanelMessages);
    ctSpeedButtonCloseMonitor->setObjectName(QStringLiteral("ctSpeedButtonCloseMonitor"));
    ctSpeedButtonCloseMonitor->setToolTip(QStringLiteral("Закрыть монитор"));
    ctSpeedButtonCloseMonitor->setText(QStringLiteral("×"));
    ctSpeedButtonCloseMonitor->setFixedWidth(20);
    monitorLayout->addWidget(ctListBoxMessages);
    monitorLayout->addWidget(ctSpeedButtonCloseMonitor, 0, Qt::AlignTop);
    // Fixes the order: the area is index 0 and the monitor panel index 1, so handle(1) in
    // SetMonitorVisible is the one between them.
    ctSplitter->addWidget(ctMdiArea);
    ctSplitter->addWidget(ctPanelMessages);
    ctSplitter->setStretchFactor(0, 1);
    ctSplitter->setSizes({600, 40});
    layout->addWidget(ctSplitter, 1);

    ctPageControl = new TWindowTabBar(central);
    ctPageControl->setObjectName(QStringLiteral("ctPageControl"));
    ctPageControl->setToolTip(QStringLiteral("Панель"));
    ctPageControl->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ctPageControl);
    ctPanelHint = new QWidget(central);
    ctPanelHint->setObjectName(QStringLiteral("ctPanelHint"));
    ctPanelHint->setFixedHeight(1);
    layout->addWidget(ctPanelHint);
    setCentralWidget(central);

    ctStatusBar = new QStatusBar(this);
    ctStatusBar->setObjectName(QStringLiteral("ctStatusBar"));
    // Widths and texts are matched by position, which is also the panel number for
    // SetStatusPanelText: 0 shows hints, 2 the configuration, 3 the access mode.
    // FormInitializeExecute replaces the texts of 2 and 3.
    const int widths[] = {300, 200, 300, 150, 50};
    // The hint panel is empty until a command or a control has a hint to show.
    const QString texts[] = {QString(), QString(), QStringLiteral("Конфигурация"),
                             QStringLiteral("Режим работы"), QString()};
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(texts[i], ctStatusBar);
        panel->setObjectName(QStringLiteral("ctStatusPanel") + QString::number(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        ctStatusBar->addWidget(panel);
        FStatusPanels << panel;
    }
    setStatusBar(ctStatusBar);

    // This timer and the next one repeat by nature; their handlers stop them, so the work is done
    // once per start. The constructor starts the first, FormShow the second if the user's settings
    // ask for it.
    ctTimerCheckOptions = new QTimer(this);
    ctTimerCheckOptions->setObjectName(QStringLiteral("ctTimerCheckOptions"));
    ctTimerCheckOptions->setInterval(1000);
    connect(ctTimerCheckOptions, &QTimer::timeout, this, &TAppConsoleForm::ctTimerCheckOptionsTimer);
    ctTimerDoQuickStart = new QTimer(this);
    ctTimerDoQuickStart->setObjectName(QStringLiteral("ctTimerDoQuickStart"));
    ctTimerDoQuickStart->setInterval(500);
    connect(ctTimerDoQuickStart, &QTimer::timeout, this, &TAppConsoleForm::ctTimerDoQuickStartTimer);
    // The idle pass, five times a second (and sooner while windows' states wait, below).
    ctTimerIdle = new QTimer(this);
    ctTimerIdle->setObjectName(QStringLiteral("ctTimerIdle"));
    ctTimerIdle->setInterval(200);
    connect(ctTimerIdle, &QTimer::timeout, this, &TAppConsoleForm::DoIdle);
    ctTimerIdle->start();
    // While windows' states wait in the queue, the idle pass also runs as soon as the event queue
    // is worked off (a zero timer runs when no other events are pending), one entry a pass: a
    // window's commands come back as the window becomes active, not a tick or three later.
    // Armed only then, it costs an idle program nothing.
    ctTimerIdleNow = new QTimer(this);
    ctTimerIdleNow->setObjectName(QStringLiteral("ctTimerIdleNow"));
    ctTimerIdleNow->setInterval(0);
    ctTimerIdleNow->setSingleShot(true);
    connect(ctTimerIdleNow, &QTimer::timeout, this, &TAppConsoleForm::DoIdle);
    connect(WindowServices(), &TWindowServices::WindowStatesWaiting, this, [this] {
        if (!ctTimerIdleNow->isActive())
            ctTimerIdleNow->start();
    });

    // Comes from clicks and not from setCurrentIndex, so ActivateWindowTab does not lead back in
    // here. A click beside the tabs also arrives, with index -1.
    connect(ctPageControl, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0)
            return;
        const QString name = ctPageControl->tabData(index).toList().value(1).toString();
        // Compares the name of the widget inside the sub-window, or of the sub-window itself when
        // it holds none. The loop goes on after a match, so of two windows with one name the later
        // in the list ends up active.
        for (QMdiSubWindow* sub : ctMdiArea->subWindowList())
            if ((sub->widget() ? sub->widget()->objectName() : sub->objectName()) == name) {
                ctMdiArea->setActiveSubWindow(sub);
                sub->raise();
            }
    });
    // The signal carries null when no window is active any more; the selected tab then stays as it
    // is.
    connect(ctMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub && sub->widget())
            ActivateWindowTab(sub->widget()->objectName());
    });
    connect(ctSpeedButtonCloseMonitor, &QPushButton::clicked, this, &TAppConsoleForm::cmdMonitorExecute);

    ctPopupMenu = new QMenu(this);
    ctPopupMenu->setObjectName(QStringLiteral("ctPopupMenu"));
    InstallOwnerDrawnMenu(ctPopupMenu);
    auto showPopup = [this](QWidget* over, const QPoint& pos) {
        const bool onList = over == ctListBoxMessages;
        const bool onTabs = over == ctPageControl;
        const QList<QAction*> entries = ctPopupMenu->actions();
        // Entries 0 and 1 are for the tab strip, 3 to 5 for the monitor list, in the order
        // CreateActions adds them. Entry 2, the separator, is hidden in both cases. An entry
        // inserted at the front would shift this rule.
        for (int i = 0; i < entries.size(); ++i)
            entries[i]->setVisible(i < 2 ? onTabs : (i > 2 && onList));
        ctPopupMenu->popup(over->mapToGlobal(pos));
    };
    connect(ctListBoxMessages, &QWidget::customContextMenuRequested, this,
            [this, showPopup](const QPoint& p) { showPopup(ctListBoxMessages, p); });
    connect(ctPageControl, &QWidget::customContextMenuRequested, this,
            [this, showPopup](const QPoint& p) { showPopup(ctPageControl, p); });
}

// Makes a menu entry that follows a command instead of putting the command itself into the menu.
// Visibility is not copied, so ApplyMenuVisibility can hide the entry while the command stays on a
// tool bar.
QAction* TAppConsoleForm::MenuProxy(QMenu* menu, QAction* command)
{
    auto* proxy = new QAction(command->text(), menu);
    proxy->setObjectName(QStringLiteral("mi") + command->objectName());
    // Runs once now and again at each change of the command. The setters alter the proxy alone, so
    // they do not raise the command's changed signal again.
    auto sync = [proxy, command] {
        proxy->setText(command->text());
        proxy->setIcon(command->icon());
        proxy->setEnabled(command->isEnabled());
        proxy->setCheckable(command->isCheckable());
        proxy->setChecked(command->isChecked());
        proxy->setShortcut(command->shortcut());   // shown in the menu; the command's own shortcut runs it
        proxy->setProperty("ImageIndex", command->property("ImageIndex"));
        proxy->setToolTip(command->toolTip());
    };
    sync();
    // With the default context the proxy and its command would both claim the same keys in this
    // window, and Qt would treat the shortcut as ambiguous and trigger neither.
    proxy->setShortcutContext(Qt::WidgetShortcut);
    connect(command, &QAction::changed, proxy, sync);
    // A checkable proxy flips its own mark on a click; the command then flips too, and its changed
    // signal copies the command's state back.
    connect(proxy, &QAction::triggered, command, [command] { command->trigger(); });
    menu->addAction(proxy);
    return proxy;
}

// Makes one action for each row of the catalogue and files it in FActions under its name. The
// names fetched below with FActions[...] must be in the catalogue: a missing one would give a null
// pointer that is used at once.
void TAppConsoleForm::CreateActions()
{
    for (const TCommandDef& def : CommandCatalogue()) {
        auto* action = new QAction(def.Caption, this);
        action->setObjectName(def.Name);
        action->setToolTip(def.Caption);
        action->setStatusTip(def.Caption);
        action->setData(def.Tag);
        action->setProperty("Tag", def.Tag);
        action->setProperty("Category", def.Category);
        action->setProperty("ImageIndex", 0);
        if (def.Family == TCommandFamily::Placeholder)
            action->setVisible(false);
        // Slots and placeholders get no handler here; UpdateMainMenuBar wires the slot entries of
        // the menu to a window's commands.
        if (def.Family != TCommandFamily::Slot && def.Family != TCommandFamily::Placeholder)
            connect(action, &QAction::triggered, this, [this, action] { ExecuteCommand(action); });
        FActions.insert(def.Name, action);
        addAction(action);   // its shortcut works whether or not a tool bar shows it
    }
    // FormInitializeExecute reads this mark to show the monitor. setChecked raises toggled and not
    // triggered, so no command runs here.
    FActions[QStringLiteral("cmdMonitor")]->setCheckable(true);
    FActions[QStringLiteral("cmdMonitor")]->setChecked(true);
    FActions[QStringLiteral("cmdFileOpen")]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    const struct { const char* name; const char* hint; } hints[] = {
        {"cmdFileNew", "Создать|Создать новый документ"},
        {"cmdFileOpen", "Открыть|Открыть существующий файл"},
        {"cmdFileSave", "Сохранить|Сохранить текущий документ"},
        {"cmdFileSaveAs", "Сохранить как|Сохранить текущий документ под новым именем"},
        {"cmdFileExit", "Выход|Завершить работу программы"}};
    for (const auto& h : hints)
        FActions[QString::fromLatin1(h.name)]->setStatusTip(QString::fromUtf8(h.hint));

    // The popup menu of the monitor and the tab strip.
    ctPopupMenu->addAction(FActions[QStringLiteral("cmdWindowCascade")]);
    ctPopupMenu->addAction(FActions[QStringLiteral("cmdWindowClose")]);
    ctPopupMenu->addSeparator();
    ctPopupMenu->addAction(QStringLiteral("Сохранить"), this, &TAppConsoleForm::SaveMonitorLines);
    ctPopupMenu->addAction(QStringLiteral("Очистить"), this, &TAppConsoleForm::ClearMonitorLines);
    ctPopupMenu->addAction(QStringLiteral("Выход"), this, [this] { ctListBoxMessages->clearSelection(); });
}

// Builds the menus from tables of strings: ">Title" opens a submenu, "<" returns to its parent,
// "|" and "|b" are separators, and the rest are command names, skipped when FActions lacks them.
// Entries that a rule may hide are recorded in FMenuEntries under "menu title/entry".
void TAppConsoleForm::CreateMenus()
{
    ctActionMainMenuBar = menuBar();
    ctActionMainMenuBar->setObjectName(QStringLiteral("ctActionMainMenuBar"));
    for (const TMenuDef& def : MainMenuTree()) {
        QMenu* top = ctActionMainMenuBar->addMenu(def.Title);
        top->setObjectName(QStringLiteral("mm") + QString::number(FMenus.size()));
        FMenus.insert(def.Title, top);
        // This menu ignores the entries of its row and gets a fixed number of hidden slots,
        // proxies of Action1, Action2 and so on, which UpdateMainMenuBar lends to a window.
        if (def.Title == QStringLiteral("Действия")) {
            for (int i = 0; i < ActionSlotCount; ++i) {
                QAction* slot = MenuProxy(top, FActions[QStringLiteral("Action") + QString::number(i + 1)]);
                slot->setVisible(false);
                FSlots << slot;
            }
            continue;
        }
        // The last menu on the stack is the one being filled. For the entries >A, x, <, y the
        // command x lands in A and y in the top menu. Each < needs an earlier >, or the stack runs
        // empty.
        QList<QMenu*> stack{top};
        for (const QString& entry : def.Entries) {
            QMenu* menu = stack.last();
            if (entry == QLatin1String("<")) {
                stack.removeLast();
            } else if (entry.startsWith(QLatin1Char('>'))) {
                QMenu* sub = menu->addMenu(entry.mid(1));
                FMenuEntries.insert(def.Title + QLatin1Char('/') + entry, sub->menuAction());
                if (entry == QStringLiteral(">Администрирование"))
                    sub->setIcon(AppImageList().Icon(ImageIndexByName(AdministrationIconName())));
                stack << sub;
            } else if (entry.startsWith(QLatin1Char('|'))) {
                QAction* sep = menu->addSeparator();
                // Several such separators may stand in one menu, so the action's address makes the
                // key unique; ApplyMenuVisibility cuts it off again. Plain separators are not
                // recorded.
                if (entry == QLatin1String("|b"))
                    FMenuEntries.insert(def.Title + QStringLiteral("/|b") + QString::number(quintptr(sep)), sep);
                sep->setProperty("BudgetOnly", entry == QLatin1String("|b"));
            } else if (QAction* command = FActions.value(entry)) {
                FMenuEntries.insert(def.Title + QLatin1Char('/') + entry, MenuProxy(menu, command));
            }
        }
    }
    // The MDI window list goes to "Окна".
    QMenu* windows = FMenus.value(QStringLiteral("Окна"));
    // The list is made anew each time the menu opens, so captions and windows are those of the
    // moment. WindowListEntry marks the added entries, which lets the next opening remove them and
    // keep the fixed ones.
    connect(windows, &QMenu::aboutToShow, this, [this, windows] {
        for (QAction* a : windows->actions())
            if (a->property("WindowListEntry").toBool())
                windows->removeAction(a), a->deleteLater();
        const QList<QMdiSubWindow*> subs = ctMdiArea->subWindowList();
        if (!subs.isEmpty()) {
            QAction* sep = windows->addSeparator();
            sep->setProperty("WindowListEntry", true);
        }
        int n = 0;
        for (QMdiSubWindow* sub : subs) {
            QAction* a = windows->addAction(QString::number(++n) + QLatin1Char(' ') + sub->windowTitle());
            a->setProperty("WindowListEntry", true);
            a->setCheckable(true);
            a->setChecked(sub == ctMdiArea->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] { ctMdiArea->setActiveSubWindow(sub); });
        }
    });
}

QAction* TAppConsoleForm::MenuEntry(const QString& menuTitle, const QString& entry) const
{
    return FMenuEntries.value(menuTitle + QLatin1Char('/') + entry);
}

// Stores the bars in the four members in table order. The table must have exactly four rows: a
// fifth would be written past the array, and with fewer the loops over ToolBar(0) to ToolBar(3)
// would meet a missing bar.
void TAppConsoleForm::CreateToolBars()
{
    QToolBar** bars[] = {&ctActionToolBar1, &ctActionToolBar2, &ctActionToolBar3, &ctActionToolBar4};
    int i = 0;
    for (const TToolBarDef& def : ToolBarTree()) {
        QToolBar* bar = addToolBar(def.Title);
        bar->setObjectName(def.Name);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setMovable(true);
        for (const QString& entry : def.Entries) {
            if (entry == QLatin1String("|"))
                bar->addSeparator();
            else if (QAction* a = FActions.value(entry))
                bar->addAction(a);
        }
        // "Бухгалтерская" cannot be hidden by the user.
        if (i == 2)
            bar->toggleViewAction()->setEnabled(false);
        *bars[i++] = bar;
    }
}

QToolBar* TAppConsoleForm::ToolBar(int index) const
{
    const QToolBar* const bars[] = {ctActionToolBar1, ctActionToolBar2, ctActionToolBar3, ctActionToolBar4};
    return index >= 0 && index < 4 ? const_cast<QToolBar*>(bars[index]) : nullptr;
}

QString TAppConsoleForm::ToolBarSetFileName() const
{
    QString folder = ShellServices()->ProgramFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("ActionToolBarSet");
}

// The customisation file: one line per bar, "<bar name>=<visible 0/1>;<entries separated by ,>".
void TAppConsoleForm::LoadToolBarSet()
{
    QFile file(ToolBarSetFileName());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QToolBar* bar = findChild<QToolBar*>(line.left(eq));
        if (!bar)
            continue;
        // For the line X=1;cmdFileOpen,|,cmdPrint the part before the first ; gives the visibility
        // and the remainder three entries, a separator among them. Anything but 0 counts as
        // visible.
        const QString rest = line.mid(eq + 1);
        const bool visible = rest.section(QLatin1Char(';'), 0, 0) != QLatin1String("0");
        const QStringList entries = rest.section(QLatin1Char(';'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Takes the commands off the bar without deleting them, as they belong to the window.
        bar->clear();
        for (const QString& e : entries) {
            if (e == QLatin1String("|"))
                bar->addSeparator();
            else if (QAction* a = FActions.value(e))
                bar->addAction(a);
        }
        // ctActionToolBar3 is shown whatever the file says, in line with its disabled toggle in
        // CreateToolBars.
        bar->setVisible(visible || bar == ctActionToolBar3);
    }
}

// Writes the file that LoadToolBarSet reads at the next start, replacing the old one as a whole.
// If it cannot be opened, the method returns without a message.
void TAppConsoleForm::SaveToolBarSet()
{
    QFile file(ToolBarSetFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (int i = 0; i < 4; ++i) {
        QToolBar* bar = ToolBar(i);
        QStringList entries;
        for (QAction* a : bar->actions())
            entries << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        // isHidden tells whether the bar itself was hidden. isVisible would be false for every bar
        // whenever the main window is off the screen, as it may be when the destructor saves.
        out << bar->objectName() << '=' << (bar->isHidden() ? "0" : "1") << ';' << entries.join(QLatin1Char(','))
            << '\n';
    }
}

void TAppConsoleForm::FormInitializeExecute()
{
    // Icons.
    for (const auto& [command, icon] : CommandIconNames()) {
        if (QAction* a = FActions.value(command)) {
            const int index = ImageIndexByName(icon);
            // The property goes first: setting it raises no changed signal, while setIcon does,
            // and the menu proxies copy both on that signal.
            a->setProperty("ImageIndex", index);
            a->setIcon(AppImageList().Icon(index));
        }
    }
    TShellServices* services = ShellServices();
    if (services->UserFont)
        setFont(*services->UserFont);
    const int barHeight = AppImageList().Height + 10;
    for (int i = 0; i < 4; ++i) {
        QToolBar* bar = ToolBar(i);
        if (services->UserFont)
            bar->setFont(*services->UserFont);
        bar->setIconSize(QSize(AppImageList().Width, AppImageList().Height));
        bar->setMinimumHeight(barHeight);
        bar->setMaximumHeight(barHeight);
    }
    // Hidden until a window hands over its commands through UpdateMainMenuBar. The menu table must
    // contain this title, as the lookup is used without a check.
    FMenus.value(QStringLiteral("Действия"))->menuAction()->setVisible(false);
    SetStatusPanelText(1, QString());
    SetStatusPanelText(2, services->ConfigurationName());
    SetStatusPanelText(3, services->ExclusiveMode() ? QStringLiteral("Монопольно")
                                                    : QStringLiteral("Совместный режим доступа"));
    SetMonitorVisible(FActions[QStringLiteral("cmdMonitor")]->isChecked());
    ctPageControl->FixedTabWidth = 200;
    ApplyMenuVisibility(services->BudgetMode(), services->GeneralOption(QStringLiteral("_ISSOPR_")) == QLatin1String("1"));
}

// Applies the visibility rule to each recorded entry. The key is split at its first slash, so a
// menu title must not contain one: Файлы/|b1234 gives the title Файлы and, with the number cut
// off, the entry |b.
void TAppConsoleForm::ApplyMenuVisibility(bool budgetMode, bool supportInstallation)
{
    for (auto it = FMenuEntries.constBegin(); it != FMenuEntries.constEnd(); ++it) {
        const QString key = it.key();
        const int slash = key.indexOf(QLatin1Char('/'));
        const QString title = key.left(slash);
        QString entry = key.mid(slash + 1);
        if (entry.startsWith(QLatin1String("|b")))
            entry = QStringLiteral("|b");
        it.value()->setVisible(MenuEntryVisible(MenuEntryRule(title, entry), budgetMode, supportInstallation));
    }
}

// ---- tabs ----

int TAppConsoleForm::TabWidthFor(int tabCount, int stripWidth)
{
    // 203 is a full tab of 200 and 3 more. In a strip 1000 wide, 4 tabs need 812 of 998 and stay
    // at 200; 6 would need 1218, so each gets 998 / 6 - 3 = 163. The test for no tabs also keeps
    // the division below from dividing by zero.
    if (tabCount <= 0 || stripWidth - 2 >= 203 * tabCount)
        return 200;
    return (stripWidth - 2) / tabCount - 3;
}

void TAppConsoleForm::LayoutWindowTabs()
{
    ctPageControl->FixedTabWidth = TabWidthFor(ctPageControl->count(), ctPageControl->width());
    ctPageControl->updateGeometry();
    ctPageControl->update();
}

// The name must be the object name of the widget in the window, since a click on the tab and the
// activation of a window both match on it. It goes to position 1 of the tab's data, where the
// lookups expect it.
void TAppConsoleForm::AddWindowTab(const QString& windowName, const QString& caption, int imageIndex)
{
    const int index = ctPageControl->addTab(caption);
    ctPageControl->setTabData(index, QVariantList{imageIndex, windowName});
    ctPageControl->setTabToolTip(index, caption);
    ctPageControl->setTabIcon(index, AppImageList().Icon(imageIndex));
    ctPageControl->setToolTip(caption);
    LayoutWindowTabs();
}

void TAppConsoleForm::ActivateWindowTab(const QString& windowName)
{
    for (int i = 0; i < ctPageControl->count(); ++i)
        if (ctPageControl->tabData(i).toList().value(1).toString() == windowName) {
            ctPageControl->setCurrentIndex(i);
            return;
        }
}

void TAppConsoleForm::RemoveWindowTab(const QString& windowName)
{
    for (int i = 0; i < ctPageControl->count(); ++i)
        if (ctPageControl->tabData(i).toList().value(1).toString() == windowName) {
            ctPageControl->removeTab(i);
            break;
        }
    LayoutWindowTabs();
    if (ctMdiArea->subWindowList().isEmpty() || !ctMdiArea->activeSubWindow())
        UpdateMainMenuBar({}, false);
}

// Lends the slots of "Действия" to a window's commands, or takes them back when show is false. The
// previous loan is undone first, so the commands of two windows cannot mix. Slot i gets item i; a
// null item leaves its slot hidden, and items beyond the number of slots are left out.
void TAppConsoleForm::UpdateMainMenuBar(const QList<QAction*>& item, bool show)
{
    QMenu* actions = FMenus.value(QStringLiteral("Действия"));
    try {
        // The entries of the last window stop following its commands.
        for (const QMetaObject::Connection& link : std::as_const(FSlotLinks))
            QObject::disconnect(link);
        FSlotLinks.clear();
        for (QAction* slot : FSlots) {
            // Also drops the link that MenuProxy made to the command behind the slot, so a click
            // reaches the window's command alone.
            QObject::disconnect(slot, &QAction::triggered, nullptr, nullptr);
            slot->setVisible(false);
        }
        if (show) {
            for (int i = 0; i < item.size() && i < FSlots.size(); ++i) {
                QAction* source = item.at(i);
                if (!source)
                    continue;
                QAction* slot = FSlots.at(i);
                // The entry is the window's command as it is at every moment: a command the window
                // enables or disables (its buttons with it) is so in "Действия" as well.
                auto mirror = [slot, source] {
                    slot->setText(source->text());
                    slot->setIcon(source->icon());
                    slot->setSeparator(source->isSeparator());
                    slot->setEnabled(source->isEnabled());
                    slot->setVisible(source->isVisible());
                };
                mirror();
                // The links are kept so that the next call can cut them; they also end by
                // themselves when the slot or the source is deleted.
                FSlotLinks << connect(source, &QAction::changed, slot, mirror);
                FSlotLinks << connect(slot, &QAction::triggered, source, [source] { source->trigger(); });
            }
        } else {
            QAction* first = FMenus.value(QStringLiteral("Файлы"))->actions().value(0);
            for (QAction* slot : FSlots)
                if (first) {
                    slot->setText(first->text());
                    slot->setIcon(first->icon());
                }
        }
        actions->menuAction()->setVisible(show);
    } catch (...) {
        AddMonitorLine(QStringLiteral("UpdateMainMenuBar"));
    }
}

// Reckons the height left for windows, taking the tool bars as one row, so the tallest visible one
// counts and not their sum. With a window of 800, menu 22, bars 26, tabs 30 and status bar 22 it
// gives 800 - 100 - 50 = 650.
int TAppConsoleForm::ClientAreaHeight() const
{
    int bars = 0;
    for (int i = 0; i < 4; ++i)
        bars = std::max(bars, ToolBar(i)->isVisible() ? ToolBar(i)->height() : 0);
    return height() - ctActionMainMenuBar->height() - bars - ctPageControl->height() - ctStatusBar->height() - 50;
}

int TAppConsoleForm::ClientAreaWidth() const
{
    return width() - 20;
}

// ---- status bar and monitor ----

QString TAppConsoleForm::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < FStatusPanels.size() ? FStatusPanels[panel]->text() : QString();
}

void TAppConsoleForm::SetStatusPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < FStatusPanels.size())
        FStatusPanels[panel]->setText(text);
}

void TAppConsoleForm::AddMonitorLine(const QString& line)
{
    ctListBoxMessages->addItem(line);
    ctListBoxMessages->scrollToBottom();
}

// Answers from the command's mark and not from the panel, which counts as invisible while the main
// window is.
bool TAppConsoleForm::MonitorVisible() const
{
    return FActions[QStringLiteral("cmdMonitor")]->isChecked();
}

// Sets the command's mark, the panel and the splitter handle together so that they agree.
// setChecked does not raise triggered, so the command is not run again from here.
void TAppConsoleForm::SetMonitorVisible(bool visible)
{
    FActions[QStringLiteral("cmdMonitor")]->setChecked(visible);
    ctListBoxMessages->setVisible(visible);
    ctPanelMessages->setVisible(visible);
    ctSplitter->handle(1)->setEnabled(visible);
}

void TAppConsoleForm::cmdMonitorExecute()
{
    // Asks the panel and not the command's mark: a click on the checkable command has already
    // flipped the mark, while the close button leaves it alone. isVisibleTo disregards whether the
    // main window itself is on the screen.
    SetMonitorVisible(!ctPanelMessages->isVisibleTo(this));
}

void TAppConsoleForm::SaveMonitorLines()
{
    QString folder = ShellServices()->ProgramFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QFile file(folder + QStringLiteral("monitor.txt"));
    // Not opened in text mode, because the line ends are written out in full below. An earlier
    // monitor.txt is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QStringEncoder encoder("windows-1251");
    for (int i = 0; i < ctListBoxMessages->count(); ++i) {
        file.write(encoder.encode(ctListBoxMessages->item(i)->text()));
        file.write("\r\n");
    }
}

void TAppConsoleForm::ClearMonitorLines()
{
    ctListBoxMessages->clear();
    ctListBoxMessages->clearSelection();
}

// ---- appearance ----

void TAppConsoleForm::ApplyColours()
{
    TShellServices* services = ShellServices();
    AppColorMap().Color = services->ProgramColor;
    // Noted before anything is restyled: the changes below cause repaints, and paintEvent calls
    // this method for as long as the two colours differ.
    FAppliedColor = services->ProgramColor;
    ctMdiArea->setBackground(services->BackColor);
    const QString program = services->ProgramColor.name();
    const QString sheet = QStringLiteral("background-color: %1; color: %2;")
                              .arg(program, ReadableTextColor(services->ProgramColor).name());
    // The selector keeps the sheet to the menu bar itself; bare properties would pass on to its
    // child widgets. The sheets below do the same.
    ctActionMainMenuBar->setStyleSheet(QStringLiteral("QMenuBar { %1 }").arg(sheet));
    for (int i = 0; i < 4; ++i)
        ToolBar(i)->setStyleSheet(QStringLiteral("QToolBar { %1 }").arg(sheet));
    ctStatusBar->setStyleSheet(QStringLiteral("QStatusBar { %1 }").arg(sheet));
    ctPageControl->setStyleSheet(QStringLiteral("QTabBar { %1 }").arg(sheet));
    static_cast<uAppConsoleForm::TProgramSplitter*>(ctSplitter)->HandleColor = services->ProgramColor;
    for (int i = 0; i < ctSplitter->count(); ++i)
        ctSplitter->handle(i)->update();
    SetMessageBoxUserLook(services->ProgramColor, services->UserFont);
    ctPageControl->update();
}

// Gives each visible bar the width its buttons need: with no margins, spacing 1 and 10 buttons of
// 24 that is 2 + 10 * 25 = 252. Hidden bars are skipped, as their buttons are not visible and
// would add nothing.
void TAppConsoleForm::FitToolBars()
{
    for (int i = 0; i < 4; ++i) {
        QToolBar* bar = ToolBar(i);
        if (!bar->isVisible())
            continue;
        int width = bar->contentsMargins().left() + bar->contentsMargins().right() + 2;
        for (QAction* a : bar->actions())
            if (QWidget* w = bar->widgetForAction(a); w && w->isVisible())
                width += w->sizeHint().width() + bar->layout()->spacing();
        // Fixing the width resizes the bar at once; the next two lines lift the limits so that it
        // can still be resized later.
        bar->setFixedWidth(width);
        bar->setMinimumWidth(0);
        bar->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// Also watches for a new program colour: once ProgramColor changes in the services, the next
// repaint of this window takes it over, and the font with it. ApplyColours stores the colour, so
// later paints return early.
void TAppConsoleForm::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    TShellServices* services = ShellServices();
    if (FAppliedColor == services->ProgramColor)
        return;
    ApplyColours();
    if (services->UserFont) {
        setFont(*services->UserFont);
        ctActionMainMenuBar->setFont(*services->UserFont);
    }
    FitToolBars();
}

void TAppConsoleForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    LayoutWindowTabs();
    // Skipped while closing, so that the bars are not rearranged just before the destructor saves
    // their places.
    if (!ShellServices()->Closing)
        LoadToolBarPlaces();
}

void TAppConsoleForm::SaveToolBarPlaces()
{
    const QString folder = ShellServices()->UserFolder();
    if (folder.isEmpty())
        return;
    std::array<uUserSettings::TToolBarPlace, 4> places;
    for (int i = 0; i < 4; ++i)
        places[i] = {ToolBar(i)->y(), ToolBar(i)->x(), ToolBar(i)->width()};
    TUserSettings(folder).SaveToolBarSettings(places);
}

// Rebuilds the rows of tool bars from the stored places. Resizing calls it again and again, so it
// returns early when the arrangement is already applied. With no user folder or no stored places
// the bars are just fitted to their buttons.
void TAppConsoleForm::LoadToolBarPlaces()
{
    const QString folder = ShellServices()->UserFolder();
    std::array<uUserSettings::TToolBarPlace, 4> current;
    for (int i = 0; i < 4; ++i)
        current[i] = {ToolBar(i)->y(), ToolBar(i)->x(), ToolBar(i)->width()};
    const auto places = folder.isEmpty() ? std::nullopt : TUserSettings(folder).LoadToolBarSettings(current);
    if (!places) {
        FitToolBars();
        return;
    }
    // Top and Left of the four bars, eight numbers in all, identify an arrangement; a change of
    // width alone does not cause a rebuild.
    QList<int> key;
    for (const auto& p : *places)
        key << p.Top << p.Left;
    if (key == FAppliedPlaces)
        return;   // already arranged so
    FAppliedPlaces = key;
    QList<int> order{0, 1, 2, 3};
    // Sorts by row and then from left to right. With (top, left) of (26, 0), (0, 300), (0, 0),
    // (26, 200) the order is 2, 1, 0, 3, and a break goes in before bar 0.
    std::stable_sort(order.begin(), order.end(), [&places](int a, int b) {
        const auto& pa = (*places)[a];
        const auto& pb = (*places)[b];
        return pa.Top != pb.Top ? pa.Top < pb.Top : pa.Left < pb.Left;
    });
    int rowTop = (*places)[order.first()].Top;
    for (int i : order) {
        QToolBar* bar = ToolBar(i);
        // Read first, because removeToolBar hides the bar; the state is put back after the bar is
        // added again.
        const bool hidden = bar->isHidden();
        removeToolBar(bar);
        if ((*places)[i].Top > rowTop) {
            addToolBarBreak();
            rowTop = (*places)[i].Top;
        }
        addToolBar(bar);
        bar->setVisible(!hidden);
    }
}

// ---- idle, timers, events ----

QWidget* TAppConsoleForm::ActiveMDIChild() const
{
    QMdiSubWindow* sub = ctMdiArea->activeSubWindow();
    return sub ? (sub->widget() ? sub->widget() : sub) : nullptr;
}

// Both idle timers run this, so each step must bear being repeated. It brings the commands in line
// with the open windows and hands out waiting window states.
void TAppConsoleForm::DoIdle()
{
    FActions[QStringLiteral("cmdFileClose")]->setEnabled(!ctMdiArea->subWindowList().isEmpty());
    if (!ctListBoxMessages->hasFocus())
        ctListBoxMessages->clearSelection();
    UpdateFileCommands();
    // A pass run from within a delivery (its handler works off pending events) leaves the queue
    // to it; the delivery announces what is left when it ends.
    if (TWindowServices* services = WindowServices(); !services->DeliveringWindowStates())
        services->PostWindowStateMessages(false);
    // Code run between passes may have changed the current folder; after this, relative paths
    // resolve against the program folder again.
    QDir::setCurrent(ShellServices()->ProgramFolder());
}

// Saving and printing follow the tag of the active window: the two tags below turn all five
// commands on, any other turns them off. The menu proxies follow through the changed signal.
void TAppConsoleForm::UpdateFileCommands()
{
    const int tag = ActiveMDIChildTag();
    const bool editor = tag == 900000 || tag == 800000;
    FActions[QStringLiteral("cmdFileSave")]->setEnabled(editor);
    FActions[QStringLiteral("cmdFileSaveAs")]->setEnabled(editor);
    // A book or a text prints on a printer or, where none is installed, into a PDF file; its
    // preview and page set-up need no printer at all. So they follow saving.
    FActions[QStringLiteral("cmdPrint")]->setEnabled(editor);
    FActions[QStringLiteral("cmdFilePreview")]->setEnabled(editor);
    FActions[QStringLiteral("cmdPagePrintSetup")]->setEnabled(editor);
}

void TAppConsoleForm::ctTimerCheckOptionsTimer()
{
    // Stopped before the message box, whose own event loop would let the repeating timer fire
    // again while the box is open.
    ctTimerCheckOptions->stop();
    const QString currency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_"));
    if (currency.isEmpty() || currency.toInt() == 0)
        ShowMessageBoxStr(QStringLiteral("В системе не задана валюта по умолчанию!"), QStringLiteral("Контроль данных"),
                          MB_ICONERROR);
}

void TAppConsoleForm::ctTimerDoQuickStartTimer()
{
    ctTimerDoQuickStart->stop();
    ShowQuickStartForKind(ShellServices()->ApplicationKind());
}

void TAppConsoleForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again after a hide, as in RestoreAfterLock; the flag lets FormShow run
    // once. It is set beforehand because FormShow can open a message box, and more events may
    // arrive meanwhile.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Records the start of the session in the journal and starts the check of old rows. Each has its
// own try, so a failure in one is reported and neither the other nor the start of the program is
// held up.
void TAppConsoleForm::FormShow()
{
    TShellServices* services = ShellServices();
    if (TCustomJournalProtocol* protocol = services->SessionProtocol()) {
        try {
            QString text = QStringLiteral("Имя компьютера - ") + services->ComputerName() + QStringLiteral("\r\n")
                           + QStringLiteral("Монопольно - ")
                           + (services->ExclusiveMode() ? QStringLiteral("Да") : QStringLiteral("Нет"));
            if (services->Restructured())
                text += QStringLiteral("\r\nПроизведена реструктуризация");
            services->SetSessionRowId(
                protocol->LogEvent(QStringLiteral("Вход-Выход"), QStringLiteral("Система"), 14, -1, text));
        } catch (...) {
            ShowMessageBox(QStringLiteral("Ошибка при регистрациии в протоколе действий пользователей"),
                           QStringLiteral("Система"), MB_ICONERROR);
        }
        try {
            protocol->StartOldRowsCheck();
        } catch (...) {
            ShowMessageBox(QStringLiteral("Ошибка при очистке протокола действией пользователей"),
                           QStringLiteral("Система"), MB_ICONERROR);
        }
    }
    if (ShellServices()->UserField(QStringLiteral("_SHQSTART_")) == QLatin1String("1"))
        ctTimerDoQuickStart->start();
}

// Sorts an exception by the beginning of its text, so it depends on the exact English wording. The
// first two kinds are logged without a message from here, an invalid input value is logged and
// shown to the user, and the rest are logged with the second argument true.
void TAppConsoleForm::HandleApplicationException(const QString& message)
{
    TShellServices* services = ShellServices();
    if (message.startsWith(QLatin1String("Cannot focus a disabled or invisible window"))
        || message.startsWith(QLatin1String("Access violation at address"))) {
        services->WriteErrorLog(message, false);
        return;
    }
    if (message.startsWith(QLatin1String("Invalid input value"))) {
        services->WriteErrorLog(message, false);
        ShowMessageBox(QStringLiteral("Недопустимое значение!"), QStringLiteral("Контроль ввода"), MB_ICONERROR);
        return;
    }
    services->WriteErrorLog(message, true);
}

// True means that the exit has been started, not that the window is closed.
bool TAppConsoleForm::QueryClose()
{
    if (ShowMessageBox(QStringLiteral("Завершить работу программы?"), QStringLiteral("Предупреждение"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    RequestExit();
    return true;
}

// Starts the exit without a question. ExitRequested is set before CloseWindows, since closeEvent
// reads it to tell a running exit from a fresh request.
void TAppConsoleForm::RequestExit()
{
    ShellServices()->MarkClosing();
    SaveFormPosition(objectName(), this);
    TWindowServices* windows = WindowServices();
    windows->ExitRequested = true;
    windows->CloseWindows(QString());
}

void TAppConsoleForm::closeEvent(QCloseEvent* event)
{
    // The window closes only when the close queue has emptied and ends the program.
    if (WindowServices()->ExitRequested && ctMdiArea->subWindowList().isEmpty() && !WindowServices()->ClosingWindows()) {
        event->accept();
        return;
    }
    // The first attempt to close is refused and turned into a question; after a yes the windows
    // are closed first. While an exit is running, further attempts are refused without asking
    // again.
    event->ignore();
    if (!WindowServices()->ExitRequested)
        QueryClose();
}

// On losing activation the window notes the modal dialog open at that moment, and on getting it
// back puts that dialog in front, so it does not stay behind the main window. On leaving the
// minimised state while locked, it goes through RestoreAfterLock.
void TAppConsoleForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (!isActiveWindow()) {
            FLastActiveForm = QApplication::activeModalWidget();
        } else if (FLastActiveForm && FLastActiveForm->isModal()) {
            FLastActiveForm->raise();
            FLastActiveForm->activateWindow();
        }
    }
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized)
        && ShellServices()->Locked)
        RestoreAfterLock();
}

// Without a password the lock is simply lifted. Otherwise the window is hidden before the
// question, so its contents are not on view meanwhile. On a refusal it comes back minimised with
// Locked still set, and the next restoring asks again.
void TAppConsoleForm::RestoreAfterLock()
{
    TShellServices* services = ShellServices();
    if (!services->UserHasPassword()) {
        services->Locked = false;
        show();
        return;
    }
    hide();
    if (services->ConfirmPassword()) {
        services->Locked = false;
        show();
    } else {
        showMinimized();
    }
}

void TAppConsoleForm::ComponentRemoved(const QString& className)
{
    if (className != QLatin1String("TCheckSystemForm"))
        return;
    TShellServices* services = ShellServices();
    if (!services->OptimiseAfterCheck)
        return;
    // Cleared before the trigger, so that the command runs once for each time the flag is set,
    // even if it leads back in here.
    services->OptimiseAfterCheck = false;
    FActions[QStringLiteral("cmdRunService0102")]->trigger();
}

bool TAppConsoleForm::event(QEvent* event)
{
    // The hints of commands and controls go to the first panel; the other panels stay.
    if (event->type() == QEvent::StatusTip) {
        SetStatusPanelText(0, static_cast<QStatusTipEvent*>(event)->tip());
        // Not passed on, because QMainWindow would show the tip as a temporary message, which
        // hides the panels of the status bar while it lasts.
        return true;
    }
    return QMainWindow::event(event);
}

// Opens the help on F1 while no window is open in the area; with windows open the key goes on to
// them. Returning true ends the handling of the event.
bool TAppConsoleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The application's filter also gets key events for objects that are not widgets, so
        // isWidgetType must come before the cast. The last test leaves out dialogs and other
        // top-level windows.
        if (key->key() == Qt::Key_F1 && ctMdiArea->subWindowList().isEmpty() && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == this) {
            cmdHelpExecute(11);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
