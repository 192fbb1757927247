#pragma once
// Services that the MDI windows share with one owner for the whole program: the queue that closes
// windows one at a time (one per 50 ms tick, in reverse alphabetical order of their names), the
// queue that tells windows about their state (1 active + 10 busy + 100 locked), delivered as the
// event TWindowStateEvent, the serial number of new window names and the rebuilding of pop-up
// menus from the entries of an action bar.

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QMenu;
class QAction;
class QWidget;

// The window-state message: the state code as its first parameter.
class TWindowStateEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 2023);
    explicit TWindowStateEvent(int code) : QEvent(EventType), Code(code) {}
    int Code;
};

class TWindowServices : public QObject
{
    Q_OBJECT
public:
    explicit TWindowServices(QObject* parent = nullptr);
    ~TWindowServices() override;

    // ---- the close queue ----
    // Queues the MDI children whose component name contains the name (every child when it is
    // empty; "DOCUMENT_0_" queues only itself) and starts the close timer. The queue holds the
    // windows themselves: a queued window that has gone meanwhile is dropped, never mistaken for
    // a later window of the same name.
    void CloseWindows(const QString& name);
    // One tick of the close timer (public for the timer and for tests).
    void ctTimerCloseMDIWindowTimer();
    // While set, MDI windows close without asking questions.
    bool ClosingWindows() const { return FClosing; }
    const QStringList& CloseList() const { return FCloseList; }
    QTimer* ctTimerCloseMDIWindow = nullptr;
    // Set when the program is to end once the queue is empty; FinishProgram is then called. A
    // window still open then (it refused to close) refuses the end: the request is dropped.
    bool ExitRequested = false;
    std::function<void()> FinishProgram;
    // A window refused to close: the queue stops and a requested end of the program is dropped
    // (ExitDropped tells its owner), so that the program goes on and a later end asks again.
    void CloseRefused();
    std::function<void()> ExitDropped;

    // ---- the window-state queue ----
    // Appends "<handle>=<code>" for the window.
    void QueueWindowStateMessage(QWidget* window, int code);
    // The window's handler removes its entry when it has handled the state.
    void RemoveWindowStateEntry(QWidget* window, int code);
    // Delivers the queued entries (all of them, or only the first one). Entries left when the
    // outermost delivery ends are announced again by WindowStatesWaiting.
    void PostWindowStateMessages(bool untilEmpty);
    // True while a delivery runs (its handlers run pending events, and with them the idle pass):
    // the idle pass then leaves the queue alone, so that the entry being handled is neither
    // delivered twice nor dropped as unhandled.
    bool DeliveringWindowStates() const { return FDelivering > 0; }
    const QStringList& WindowStateQueue() const { return FStateQueue; }
    // The decimal handle by which a window is named in the queue.
    static QString WindowHandleText(const QWidget* window);

    // ---- window names ----
    int NextWindowSerial() { return ++FSerial; }

    // ---- pop-up menus ----
    // Rebuilds the menu from the visible entries of an action bar item (its actions in order).
    static void FillPopupMenu(QMenu* menu, const QList<QAction*>& item);

signals:
    // The state queue holds entries for the idle pass: emitted when one is queued and when a
    // delivery ends with entries left.
    void WindowStatesWaiting();

private:
    QStringList FCloseList;
    QList<QPointer<QWidget>> FCloseFrames;   // the queued windows' frames, in the order of FCloseList
    bool FClosing = false;
    QStringList FStateQueue;
    QHash<QString, QPointer<QWidget>> FStateWindows;
    int FDelivering = 0;   // the depth of running deliveries
    int FSerial = 0;
};

// The services of the program (created on first use, owned by the application object).
TWindowServices* WindowServices();
