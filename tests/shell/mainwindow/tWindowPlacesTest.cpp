// Where the main window and its windows open, and what "Действия" offers: the main window opens as
// the user left it (maximised, or at the place kept in the user's layouts) and never larger than
// the screen or outside it; a child window opens inside the area; the entries of "Действия" are the
// active window's commands in their state at every moment; a window closing gives the front back
// to the window used before it.

#include "tMainWindowFixture.h"
#include "tScreenRun.h"

#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uWindowServices.h"
#include "shell/mdi/uCustomMDIForm.h"
#include "shell/startup/uUserSettings.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace tMainWindow {

namespace {

// The user's layouts open over a folder of the test, as the start opens them.
class TLayouts
{
public:
    explicit TLayouts(const QString& folder)
    {
        EXPECT_TRUE(TUserSettings(folder).OpenFormSettings(Table, folder));
        SetFormSettingsTable(&Table);
    }
    ~TLayouts() { SetFormSettingsTable(nullptr); }
    cds::ClientDataSet Table;
};

// The main window started again, as the next start of the program creates it.
std::unique_ptr<TAppConsoleForm> Restart(std::unique_ptr<TAppConsoleForm>& window)
{
    window.reset();
    QApplication::processEvents();
    auto next = std::make_unique<TAppConsoleForm>();
    next->ctTimerCheckOptions->stop();
    next->ctTimerIdle->stop();
    next->show();
    QApplication::processEvents();
    return next;
}

// The end of the program as "Выход" runs it: the windows close and the place is kept.
void EndProgram(TAppConsoleForm& window)
{
    int finished = 0;
    WindowServices()->FinishProgram = [&finished] { ++finished; };
    window.RequestExit();
    for (int i = 0; i < 50 && !finished; ++i)
        QApplication::processEvents();
    WindowServices()->FinishProgram = [] { QApplication::quit(); };
    WindowServices()->ExitRequested = false;
}

}  // namespace

TEST_F(MainWindowTest, TheMainWindowOpensAsTheUserLeftItAndInsideTheScreen)
{
    const QString test = QStringLiteral("MainWindowTest.TheMainWindowOpensAsTheUserLeftItAndInsideTheScreen");
    if (!tScreenRun::OnTheScreen()) {
        ASSERT_TRUE(tScreenRun::RunOnScreen(Dir.path(), test));
        return;
    }
    TLayouts layouts(Dir.path());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // Nothing kept: maximised.
    Window = Restart(Window);
    EXPECT_TRUE(Window->isMaximized());

    // Left at a place of the user's: there again.
    const QRect left(screen.left() + 20, screen.top() + 30, 1200, 650);
    Window->showNormal();
    Window->move(left.topLeft());
    Window->resize(left.size());
    QApplication::processEvents();
    ASSERT_EQ(QRect(Window->pos(), Window->size()), left);
    EndProgram(*Window);
    Window = Restart(Window);
    EXPECT_FALSE(Window->isMaximized());
    EXPECT_EQ(QRect(Window->pos(), Window->size()), left);

    // Left maximised: maximised again.
    Window->showMaximized();
    QApplication::processEvents();
    EndProgram(*Window);
    Window = Restart(Window);
    EXPECT_TRUE(Window->isMaximized());

    // Kept on a larger screen (or moved beyond this one): fitted into the screen, whole.
    const struct
    {
        QRect Kept;
    } cases[] = {
        {QRect(screen.left() + 100, screen.top() + 80, screen.width() * 2, screen.height() * 2)},
        {QRect(screen.right() + 400, screen.bottom() + 300, 1100, 500)},
        {QRect(screen.left() - 3000, screen.top() - 2000, screen.width() + 10, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(c.Kept.x()).arg(c.Kept.y()).arg(c.Kept.width()).arg(c.Kept.height()).toStdString());
        ASSERT_TRUE(layouts.Table.Locate(QStringLiteral("FORMNAME_"), {cds::Value(Window->objectName())}));
        layouts.Table.Edit();
        layouts.Table.FieldByName(QStringLiteral("FORMPOSITION_"))
            ->SetValue(cds::Value(QStringLiteral("[Top=%1][Left=%2][Height=%3][Width=%4]")
                                      .arg(c.Kept.top()).arg(c.Kept.left()).arg(c.Kept.height()).arg(c.Kept.width())));
        layouts.Table.Post();
        Window = Restart(Window);
        const QRect placed(Window->pos(), Window->size());
        EXPECT_FALSE(Window->isMaximized());
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                             << placed.height();
        EXPECT_EQ(placed.size(), c.Kept.size().boundedTo(screen.size()));
    }
}

// A child window sized beyond the area (a layout kept on a larger screen) or placed outside it
// opens whole inside the area.
TEST_F(MainWindowTest, AChildWindowTooLargeOrOutsideOpensInsideTheArea)
{
    // The main window takes its working size once a window has been active in it (its state
    // delivered, its commands put in the menu): the area's room is measured after that.
    QWidget* first = OpenChild(QStringLiteral("PLACE_0_"));
    WindowServices()->PostWindowStateMessages(true);
    delete first->parentWidget();
    QApplication::processEvents();
    const QSize room = Window->ctMdiArea->viewport()->size();
    const struct
    {
        QRect Place;
    } cases[] = {
        {QRect(40, 30, room.width() * 2, room.height() * 2)},
        {QRect(room.width() + 200, room.height() + 100, 300, 200)},
        {QRect(-500, -400, 300, 200)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        auto* window = new TCustomMDIForm(nullptr, QStringLiteral("Окно"), 0, QStringLiteral("PLACE_%1_").arg(n), QString(),
                                          QString(), 0);
        window->setGeometry(c.Place);
        window->ShowInMainWindow();
        QApplication::processEvents();
        const QRect frame = window->FrameWidget()->geometry();
        EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        delete window;
    }
}

// A window that closes (a choice window once the choice is made) gives the front back to the
// window used before it, not to the next one opened, with the focus in the control that had it:
// the field that asked for the choice.
TEST_F(MainWindowTest, AClosedWindowGivesTheFrontBackToTheWindowUsedBeforeIt)
{
    Window->activateWindow();
    OpenChild(QStringLiteral("JOURNAL_"));
    auto* form = new TCustomMDIForm(nullptr, QStringLiteral("Документ"), 0, QStringLiteral("DOCUMENT_1_"), QString(), QString(), 0);
    auto* layout = new QVBoxLayout(form->ctPanelMain);
    auto* first = new QLineEdit(form->ctPanelMain);
    auto* field = new QLineEdit(form->ctPanelMain);
    field->setObjectName(QStringLiteral("ctField"));
    layout->addWidget(first);
    layout->addWidget(field);
    form->ShowInMainWindow();
    OpenChild(QStringLiteral("LATER_"));
    Window->ctMdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);

    QWidget* choice = OpenChild(QStringLiteral("REF_CHOICE_"));
    QApplication::processEvents();
    ASSERT_EQ(Window->ctMdiArea->activeSubWindow()->widget(), choice);
    choice->close();
    RunCloseQueue();
    QApplication::processEvents();
    ASSERT_TRUE(Window->ctMdiArea->activeSubWindow());
    EXPECT_EQ(Window->ctMdiArea->activeSubWindow()->widget(), form);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// The active window's "Действия": each entry is enabled, disabled, shown or hidden as the window's
// command is, also when the command changes while the window stays active.
TEST_F(MainWindowTest, TheActionsMenuFollowsTheStateOfTheWindowsCommands)
{
    auto* window = new TCustomMDIForm(nullptr, QStringLiteral("Документ"), 0, QStringLiteral("ACTIONS_"), QString(), QString(), 0);
    auto* manager = new QObject(window);
    manager->setObjectName(QStringLiteral("ctActionManager"));
    auto* write = new QAction(QStringLiteral("Записать"), manager);
    auto* post = new QAction(QStringLiteral("Провести"), manager);
    auto* extra = new QAction(QStringLiteral("Дополнительно"), manager);
    extra->setVisible(false);
    QMenu* menu = window->ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    menu->addActions({write, post, extra});
    int written = 0;
    QObject::connect(write, &QAction::triggered, [&written] { ++written; });
    window->ShowInMainWindow();
    QApplication::processEvents();
    window->FormActivate();

    EXPECT_TRUE(Window->ActionSlot(0)->isEnabled());
    EXPECT_FALSE(Window->ActionSlot(2)->isVisible());
    const struct
    {
        bool WriteOn;
        bool PostOn;
        bool ExtraShown;
    } cases[] = {{false, true, false}, {true, false, true}, {false, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        write->setEnabled(c.WriteOn);
        post->setEnabled(c.PostOn);
        extra->setVisible(c.ExtraShown);
        EXPECT_EQ(Window->ActionSlot(0)->isEnabled(), c.WriteOn);
        EXPECT_EQ(Window->ActionSlot(1)->isEnabled(), c.PostOn);
        EXPECT_EQ(Window->ActionSlot(2)->isVisible(), c.ExtraShown);
    }
    Window->ActionSlot(0)->trigger();
    EXPECT_EQ(written, 1);
    write->setEnabled(false);
    Window->ActionSlot(0)->trigger();
    EXPECT_EQ(written, 1) << "a disabled entry runs nothing";

    // Another window's entries no longer follow this window's commands.
    Window->UpdateMainMenuBar({}, false);
    write->setEnabled(true);
    EXPECT_FALSE(Window->ActionSlot(0)->isVisible());
    delete window;
}

}  // namespace tMainWindow
