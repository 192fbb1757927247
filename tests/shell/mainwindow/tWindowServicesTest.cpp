// The close queue and the window-state queue.
#include "tMainWindowFixture.h"

#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/tStateWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tMainWindow;

namespace {

// A window that records its states and, when told so, refuses to close.
class TStateWindow : public QWidget
{
public:
    QList<int> States;
    bool HandleStates = true;
    bool RefuseClose = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == TWindowStateEvent::EventType) {
            if (HandleStates) {
                const int code = static_cast<TWindowStateEvent*>(e)->Code;
                States << code;
                WindowServices()->RemoveWindowStateEntry(this, code);
            }
            return true;
        }
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (RefuseClose)
            e->ignore();
        else
            QWidget::closeEvent(e);
    }
};

}  // namespace

TEST_F(MainWindowTest, CloseQueueClosesInReverseOrderOfNames)
{
    QStringList closed;
    for (const char* name : {"JURDOC_0_", "REF_12_", "jurdoc_0_DOCUMENT_5_"}) {
        QWidget* w = OpenChild(QString::fromLatin1(name));
        QObject::connect(w, &QObject::destroyed, [&closed, n = QString::fromLatin1(name)] { closed << n; });
    }
    TWindowServices* ws = WindowServices();
    ws->CloseWindows(QString());
    EXPECT_TRUE(ws->ClosingWindows());
    EXPECT_TRUE(ws->ctTimerCloseMDIWindow->isActive());
    EXPECT_EQ(ws->ctTimerCloseMDIWindow->interval(), 50);
    RunCloseQueue();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("REF_12_"), QStringLiteral("jurdoc_0_DOCUMENT_5_"),
                                   QStringLiteral("JURDOC_0_")}));
    EXPECT_FALSE(ws->ClosingWindows());
    EXPECT_EQ(Window->ctPageControl->count(), 0);
}

TEST_F(MainWindowTest, CloseQueueByNamePart)
{
    OpenChild(QStringLiteral("JURDOC_0_"));
    OpenChild(QStringLiteral("JURDOC_0_DOCUMENT_5_"));
    OpenChild(QStringLiteral("REF_12_"));
    OpenChild(QStringLiteral("DOCUMENT_0_"));
    WindowServices()->CloseWindows(QStringLiteral("JURDOC_0_"));
    EXPECT_EQ(WindowServices()->CloseList(),
              (QStringList{QStringLiteral("JURDOC_0_"), QStringLiteral("JURDOC_0_DOCUMENT_5_")}));
    RunCloseQueue();
    EXPECT_EQ(ChildNames(), (QStringList{QStringLiteral("REF_12_"), QStringLiteral("DOCUMENT_0_")}));
    WindowServices()->CloseWindows(QStringLiteral("DOCUMENT_0_"));
    EXPECT_EQ(WindowServices()->CloseList(), QStringList{QStringLiteral("DOCUMENT_0_")});
    RunCloseQueue();
    EXPECT_EQ(ChildNames(), QStringList{QStringLiteral("REF_12_")});
}

// A queued window that went by other means before its turn: a new window opened under its name
// meanwhile (a choice opened again from the same field) is not closed in its place.
TEST_F(MainWindowTest, CloseQueueNeverClosesANewWindowOfAGoneOnesName)
{
    QWidget* old = OpenChild(QStringLiteral("DOCUMENT_0__IDACCKS__"));
    WindowServices()->CloseWindows(QStringLiteral("DOCUMENT_0__IDACCKS__"));
    delete old->parentWidget();
    QPointer<QWidget> renewed = OpenChild(QStringLiteral("DOCUMENT_0__IDACCKS__"));
    RunCloseQueue();
    EXPECT_FALSE(renewed.isNull());
    EXPECT_EQ(ChildNames(), QStringList{QStringLiteral("DOCUMENT_0__IDACCKS__")});
}

TEST_F(MainWindowTest, CloseQueueDropsWindowsThatAreGoneAndEndsTheProgram)
{
    QWidget* gone = OpenChild(QStringLiteral("A_"));
    auto* stubborn = new TStateWindow;
    stubborn->setObjectName(QStringLiteral("B_"));
    stubborn->RefuseClose = true;
    ShowAsMDIChild(stubborn, 0);
    OpenChild(QStringLiteral("C_"));
    int finished = 0;
    TWindowServices* ws = WindowServices();
    ws->FinishProgram = [&finished] { ++finished; };
    ws->ExitRequested = true;
    ws->CloseWindows(QString());
    delete gone->parentWidget();   // freed by other means after it was queued
    {
        TScriptedMessageBoxes answers({IDOK});
        RunCloseQueue();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Работа программы не завершена: окно «")))
            << answers.Asked()[0].Text.toStdString();
    }
    EXPECT_TRUE(ws->CloseList().isEmpty());
    EXPECT_FALSE(ws->ClosingWindows());
    // A window that refuses to close still leaves the queue, and refuses the end of the program,
    // which says so.
    EXPECT_EQ(ChildNames(), QStringList{QStringLiteral("B_")});
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(ws->ExitRequested);
    // Once it agrees, the next end goes through.
    stubborn->RefuseClose = false;
    ws->ExitRequested = true;
    ws->CloseWindows(QString());
    RunCloseQueue();
    EXPECT_TRUE(ChildNames().isEmpty());
    EXPECT_EQ(finished, 1);
    ws->FinishProgram = [] { QApplication::quit(); };
}

TEST_F(MainWindowTest, WindowStatesAreDeliveredAndEntriesOfClosedWindowsDropped)
{
    auto* a = new TStateWindow;
    a->setObjectName(QStringLiteral("A_"));
    auto* b = new TStateWindow;
    b->setObjectName(QStringLiteral("B_"));
    b->HandleStates = false;   // never removes its entry
    auto* c = new TStateWindow;
    c->setObjectName(QStringLiteral("C_"));
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c)})
        ShowAsMDIChild(w, 0);
    TWindowServices* ws = WindowServices();
    ws->PostWindowStateMessages(true);   // what other windows left
    ws->QueueWindowStateMessage(a, 1);
    ws->QueueWindowStateMessage(c, 11);
    ws->QueueWindowStateMessage(b, 111);
    ws->QueueWindowStateMessage(a, 101);
    EXPECT_EQ(ws->WindowStateQueue().first(), TWindowServices::WindowHandleText(a) + QStringLiteral("=1"));
    delete c->parentWidget();
    ws->PostWindowStateMessages(false);
    EXPECT_EQ(a->States, QList<int>{1});
    EXPECT_EQ(ws->WindowStateQueue().size(), 3);
    ws->PostWindowStateMessages(true);
    EXPECT_TRUE(ws->WindowStateQueue().isEmpty());
    EXPECT_EQ(a->States, (QList<int>{1, 101}));
}

namespace {

QMdiSubWindow* FrameOf(QMdiArea* area, const QString& name)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub;
    return nullptr;
}

}  // namespace

// The journal's commands come back as soon as the program has worked off its events once the
// journal is the active window again (its document closed, or the journal chosen), not on the
// idle timer's ticks, one queued state each; once the queue is empty nothing is left armed.
TEST_F(MainWindowTest, AJournalsCommandsComeBackOnceEventsAreWorkedOff)
{
    enum class TWay { CloseTheDocument, ActivateTheJournal };
    struct TCase { const char* Name; TWay Way; };
    const TCase cases[] = {{"the document closed", TWay::CloseTheDocument},
                           {"the journal made active", TWay::ActivateTheJournal}};
    TWindowServices* ws = WindowServices();
    Window->ctTimerIdle->start();   // the idle pass as the program runs it
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tMdiStates::TStateWindow journal(QStringLiteral("JOURNAL_1_"));
        ASSERT_TRUE(journal.CommandsAsTheyWere());
        QPointer<TCustomMDIForm> document = new TCustomMDIForm(nullptr, QStringLiteral("Документ"), 0,
                                                               QStringLiteral("JOURNAL_1__DOCUMENT_5_"), QString(),
                                                               QString(), 0);
        document->ShowInMainWindow();
        ws->PostWindowStateMessages(true);
        // Left for the document, the journal's commands wait.
        ASSERT_FALSE(journal.On->isEnabled());
        if (c.Way == TWay::CloseTheDocument) {
            document->close();
            RunCloseQueue();
            EXPECT_TRUE(document.isNull());
        } else {
            QMdiSubWindow* frame = FrameOf(Window->ctMdiArea, QStringLiteral("JOURNAL_1_"));
            ASSERT_NE(frame, nullptr);
            Window->ctMdiArea->setActiveSubWindow(frame);
        }
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(journal.CommandsAsTheyWere());
        EXPECT_TRUE(ws->WindowStateQueue().isEmpty());
        EXPECT_FALSE(Window->ctTimerIdleNow->isActive());
        if (document)
            delete document->parentWidget();
        delete journal.Form->parentWidget();
        ws->PostWindowStateMessages(true);
    }
}

TEST_F(MainWindowTest, AWindowOpensNoSmallerThanItsButtonRow)
{
    // A window sized before it is shown at less than its row of buttons needs: the frame grows so
    // that no caption is cut; one that is wide enough keeps its size where the area has room.
    for (const int width : {200, 1200}) {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("W_%1").arg(width));
        auto* column = new QVBoxLayout(w);
        column->addStretch();
        auto* row = new QHBoxLayout;
        column->addLayout(row);
        for (const char* caption : {"Новый элемент", "Новая группа", "Изменить", "Копировать", "Удалить", "Закрыть"})
            row->addWidget(new QPushButton(QString::fromUtf8(caption), w));
        w->resize(width, 300);
        ShowAsMDIChild(w, 0);
        QApplication::processEvents();
        for (QPushButton* b : w->findChildren<QPushButton*>())
            EXPECT_GE(b->width(), b->sizeHint().width()) << width << " " << b->text().toStdString();
        // (as far as the area allows: no window opens larger than the area)
        if (width == 1200)
            EXPECT_EQ(w->parentWidget()->width(), std::min(1200, Window->ctMdiArea->viewport()->width()));
    }
}

TEST(WindowServices, SerialNumbersOfWindowNames)
{
    TWindowServices services;
    EXPECT_EQ(services.NextWindowSerial(), 1);
    EXPECT_EQ(services.NextWindowSerial(), 2);
}

TEST(WindowServices, PopupMenuFromVisibleEntries)
{
    QAction a(QStringLiteral("Первое")), b(QStringLiteral("Скрытое")), c(QStringLiteral("Третье"));
    b.setVisible(false);
    QMenu menu;
    menu.addAction(QStringLiteral("старое"));
    TWindowServices::FillPopupMenu(&menu, {&a, &b, &c});
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0], &a);
    EXPECT_EQ(menu.actions()[1], &c);
}
