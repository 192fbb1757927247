// The command table of document forms on a window of its own, offscreen with the event loop pumped:
// the menu, tool bar and pop-up built from the table, the Delete key bound to the grid only while it
// has the focus and is not editing, nothing done while the window is inactive, the busy frame of a
// fill put back on every way out, and register windows reached only while they exist.

#include "docforms/base/uDocFormCommands.h"

#include "shell/mdi/uCustomMDIForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The pointers do not own: the widgets and Base are children of Form, directly or through
// ctPanelMain, and go with it. Commands belongs to the struct, and each test deletes Form first,
// so the command table is destroyed after its form.
struct TWindow
{
    TCustomMDIForm* Form;
    QLineEdit* Edit;
    TDnDBGrid* Grid;
    std::unique_ptr<TDocFormCommands> Commands;
    QAction* Base;  // a base command the table's "cmdWrite" follows
    int Deleted = 0;
};

std::unique_ptr<TWindow> MakeWindow()
{
    auto w = std::make_unique<TWindow>();
    w->Form = new TCustomMDIForm(nullptr, QStringLiteral("Окно"), 0, QStringLiteral("TESTWINDOW_"), QString(), QString(), 0);
    // The tests delete the form themselves, so a close must not free it first, or that delete
    // would hit a dead pointer.
    w->Form->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(w->Form->ctPanelMain);
    w->Edit = new QLineEdit(w->Form->ctPanelMain);
    w->Edit->setObjectName(QStringLiteral("ctDBEditDocDescr"));
    w->Grid = new TDnDBGrid(w->Form->ctPanelMain);
    layout->addWidget(w->Edit);
    layout->addWidget(w->Grid);
    w->Base = new QAction(QStringLiteral("base"), w->Form);
    // The key is set before the table is built, because building it is what moves F2 from Base to
    // cmdWrite in the first test.
    w->Base->setShortcut(QKeySequence(QStringLiteral("F2")));
    w->Form->addAction(w->Base);
    // The handler captures the struct's address, not the unique_ptr. Returning w moves only the
    // pointer, so the address stays good for as long as the caller keeps the window.
    TWindow* raw = w.get();
    // The first number groups the menu: a separator stands where it changes, 1 to 2 and 2 to 3.
    // The expected tool bar runs in rising order of the second number, 10, 13, 20, 40, and leaves
    // out the two commands given 0.
    w->Commands = std::make_unique<TDocFormCommands>(
        w->Form, QList<TDocFormCommand>{
                     StandardCommand("cmdWrite", 1, 0, nullptr, w->Base),
                     StandardCommand("cmdMakeActions", 1, 40, nullptr),
                     StandardCommand("cmdExit", 1, 0, nullptr),
                     StandardCommand("cmdAddElement", 2, 10, nullptr),
                     StandardCommand("cmdDelete", 2, 13, [raw] { ++raw->Deleted; }),
                     StandardCommand("cmdRefresh", 3, 20, nullptr),
                 });
    return w;
}

// Separators become "|", so one list comparison checks texts, order and grouping together.
QStringList MenuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* a : actions)
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

void Activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    QApplication::processEvents();
}

}  // namespace

TEST(DocFormCommands, TheTableBuildsTheMenuTheToolBarAndThePopup)
{
    auto w = MakeWindow();
    EXPECT_EQ(MenuTexts(w->Commands->Actions->actions()),
              (QStringList{"Записать", "Провести", "Закрыть", "|", "Новая строка", "Удалить", "|", "Обновить"}));
    EXPECT_EQ(MenuTexts(w->Form->ctActionToolBar->actions()),
              (QStringList{"Новая строка", "Удалить", "|", "Обновить", "|", "Провести"}));
    EXPECT_EQ(MenuTexts(w->Commands->ctPopupMenu->actions()), MenuTexts(w->Commands->Actions->actions()));
    EXPECT_EQ(w->Form->ctActionMainMenuBar->actions().value(0)->text(), QStringLiteral("Действия"));
    EXPECT_EQ(w->Commands->Action(QStringLiteral("cmdWrite"))->shortcut(), QKeySequence(Qt::Key_F2));
    // Two actions of one window with the same key are ambiguous to Qt and neither would fire, so
    // F2 must leave Base when cmdWrite takes it.
    EXPECT_TRUE(w->Base->shortcut().isEmpty()) << "the base command gave its key to the form's";
    EXPECT_EQ(w->Commands->Action(QStringLiteral("cmdAddElement"))->shortcut(), QKeySequence(Qt::Key_Insert));
    delete w->Form;
}

TEST(DocFormCommands, DeleteBelongsToTheGridOnlyWhileItHasTheFocus)
{
    auto w = MakeWindow();
    Activate(w->Form);
    QAction* del = w->Commands->Action(QStringLiteral("cmdDelete"));
    struct TCase
    {
        const char* Where;
        bool GridShortcut;
    };
    // The edit comes twice so that both changes are seen: Delete is bound on entering the grid and
    // released again on leaving it.
    for (const TCase& c : {TCase{"edit", false}, TCase{"grid", true}, TCase{"edit", false}}) {
        QWidget* target = QByteArray(c.Where) == "grid" ? static_cast<QWidget*>(w->Grid) : w->Edit;
        target->setFocus();
        QApplication::processEvents();
        w->Commands->Idle(w->Form->IsActiveWindow(), w->Grid);
        EXPECT_EQ(del->shortcut() == QKeySequence(Qt::Key_Delete), c.GridShortcut) << c.Where;
    }
    // Delete typed in the edit deletes text, never a row.
    w->Edit->setFocus();
    w->Commands->Idle(true, w->Grid);
    w->Edit->setText(QStringLiteral("abc"));
    // setText leaves the cursor at the end, where Delete would remove nothing; from position 0 it
    // takes the "a" and leaves "bc".
    w->Edit->setCursorPosition(0);
    QTest::keyClick(w->Edit, Qt::Key_Delete);
    EXPECT_EQ(w->Edit->text(), QStringLiteral("bc"));
    EXPECT_EQ(w->Deleted, 0);
    delete w->Form;
}

TEST(DocFormCommands, TheCommandsFollowTheBaseOnlyWhileTheWindowIsActive)
{
    auto w = MakeWindow();
    QAction* write = w->Commands->Action(QStringLiteral("cmdWrite"));
    w->Base->setEnabled(false);
    w->Commands->Idle(true, w->Grid);
    EXPECT_FALSE(write->isEnabled());
    w->Base->setEnabled(true);
    // Base is enabled again, yet the command keeps its old state until an Idle with true: the
    // state is copied by the idle step, not when Base changes.
    w->Commands->Idle(false, w->Grid);
    EXPECT_FALSE(write->isEnabled()) << "an inactive window changes nothing";
    w->Commands->Idle(true, w->Grid);
    EXPECT_TRUE(write->isEnabled());
    delete w->Form;
}

TEST(DocFormCommands, TheBusyFrameIsPutBackOnEveryWayOut)
{
    auto w = MakeWindow();
    QAction* post = w->Commands->Action(QStringLiteral("cmdMakeActions"));
    QAction* write = w->Commands->Action(QStringLiteral("cmdWrite"));
    w->Base->setEnabled(true);
    // The first pass leaves the block normally, the second by an exception; in both the destructor
    // of busy runs before the checks below the catch.
    for (bool fails : {false, true}) {
        try {
            TFillBusy busy(w->Form, w->Commands.get(), {post}, nullptr, {w->Edit});
            EXPECT_FALSE(w->Form->CanClose);
            EXPECT_FALSE(post->isEnabled());
            EXPECT_FALSE(w->Edit->isEnabled()) << "row controls frozen";
            // The idle step keeps a held command off and moves the others.
            w->Commands->Idle(true, w->Grid);
            EXPECT_FALSE(post->isEnabled());
            EXPECT_TRUE(write->isEnabled());
            busy.Progress(1, 3);
            if (fails)
                throw std::runtime_error("fill failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(w->Form->CanClose) << fails;
        EXPECT_TRUE(post->isEnabled()) << fails;
        EXPECT_TRUE(w->Edit->isEnabled()) << fails;
        EXPECT_FALSE(w->Commands->Held(post)) << fails;
    }
    // The percentage is cut, not rounded: 2 of 3 is 66.67 and shows 66. A count of 0 shows 100%
    // instead of dividing by zero.
    const struct
    {
        int Done, Count;
        const char* Text;
    } progress[] = {{1, 3, "Выполнено - 33%"}, {2, 3, "Выполнено - 66%"}, {3, 3, "Выполнено - 100%"}, {0, 0, "Выполнено - 100%"}};
    for (const auto& p : progress)
        EXPECT_EQ(TFillBusy::ProgressText(p.Done, p.Count), QString::fromUtf8(p.Text));
    delete w->Form;
}

TEST(DocFormCommands, ARegisterWindowIsReachedOnlyWhileItExists)
{
    TRegisterLink<QObject> link;
    auto* reg = new QObject;
    auto* window = new QWidget;
    link.Set(reg, window);
    EXPECT_EQ(link.Get(), reg);
    // The register is still alive here, so the null from Get shows that the link goes by the
    // window's life, not the register's.
    delete window;  // the window goes (and would free its register)
    EXPECT_EQ(link.Get(), nullptr);
    delete reg;
    EXPECT_EQ(link.Window(), nullptr);
}
