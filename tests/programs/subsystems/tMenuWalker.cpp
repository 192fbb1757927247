#include "tMenuWalker.h"

#include "core/util/uMessageBox.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uAppConsoleForm.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tMenuWalker {

namespace {

// Commands the walk does not trigger: they end the program or the session, start other programs,
// or reach outside the machine. Written in the table as "-".
const QSet<QString>& NotTriggered()
{
    static const QSet<QString> names{
        QStringLiteral("cmdFileExit"),          QStringLiteral("cmdFileRun"),
        QStringLiteral("cmdCheckUpdate"),       QStringLiteral("cmdRunUpgrade"),
        QStringLiteral("cmdURLGoToSite"),       QStringLiteral("cmdURLGoToForum"),
        QStringLiteral("cmdURLGoToAskQuestion"), QStringLiteral("cmdWriteLetter"),
        QStringLiteral("cmdHelpContents"),      QStringLiteral("cmdHelpTopicSearch"),
        QStringLiteral("cmdHelpOnHelp"),        QStringLiteral("cmdHelpContextAction"),
        QStringLiteral("cmdLock"),
    };
    return names;
}

// A text of the table: paths of the run folded to "<path>", digits to "#" (dates and numbers of
// the day), one line.
QString Plain(QString text)
{
    static const QRegularExpression paths(QStringLiteral("/[^\\s\"«»]+"));
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.replace(paths, QStringLiteral("<path>"));
    text.replace(digits, QStringLiteral("#"));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed().left(120);
}

QString WindowText(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className());
}

// What one command did, collected while it runs.
struct TOpened
{
    QStringList Items;
    void Add(const QString& kind, const QString& what) { Items << kind + QLatin1Char(':') + what; }
    QString Text() const { return Items.isEmpty() ? QStringLiteral("nothing") : Items.join(QStringLiteral("; ")); }
};

// The entries of a menu, depth first: "Title/Sub title/cmdName" and the action.
void CollectEntries(QMenu* menu, const QString& path, std::vector<std::pair<QString, QAction*>>& entries)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu* sub = a->menu()) {
            CollectEntries(sub, path + QLatin1Char('/') + a->text().remove(QLatin1Char('&')), entries);
            continue;
        }
        QString name = a->objectName();
        if (name.isEmpty())
            name = a->text().remove(QLatin1Char('&'));
        entries.emplace_back(path + QLatin1Char('/') + name, a);
    }
}

// A timer due within the short while (the pause the wait replaces, no longer than the longest
// deferred step of a window) that is no repeating timer of an idle handler is a step still to come.
constexpr int LongestShortTimer = 80;

// The ids of the repeating timers of the program's objects that tick on while it waits for the
// user (idle handlers, checks of the options): they are never "still to come".
QSet<int> IdleTimers(int shortTimer)
{
    QSet<int> ids;
    const auto add = [&ids, shortTimer](const QObject* owner) {
        for (const QTimer* t : owner->findChildren<QTimer*>())
            if (t->isActive() && !t->isSingleShot() && t->interval() > shortTimer)
                ids.insert(t->timerId());
    };
    add(QCoreApplication::instance());
    for (const QWidget* w : QApplication::topLevelWidgets())
        add(w);
    return ids;
}

// The timer of the walk under way that rejects the dialogs run by exec() of their own: the walk's
// own, ticking while it lasts, so never a step of a window still to come, also for the waits of
// those who inspect what a command opened (without it each of their waits ran to its end).
int gWalkCloser = 0;

// What is still to come within the short while: no timer, only the tick of the windows' close
// queue, or another timer.
enum class TPending { None, CloseQueue, Timer };

// Whether a timer other than those ignored fires within the short while: the dispatcher is asked
// by id, so the one-shot timers of QTimer::singleShot, which belong to no window, are seen too.
TPending ShortTimerPending(QAbstractEventDispatcher& loop, int shortTimer, const QSet<int>& ignored)
{
    // (the idle handlers' timers looked for only once a timer is due: most waits find none)
    std::optional<QSet<int>> idle;
    const QTimer* closeQueue = WindowServices()->ctTimerCloseMDIWindow;
    const int closeTick = closeQueue->isActive() ? closeQueue->timerId() : -1;
    TPending pending = TPending::None;
    // ids are taken from the low end and given back when a timer stops
    for (int id = 1; id <= 4096; ++id) {
        if (id == gWalkCloser || ignored.contains(id))
            continue;
        const int left = loop.remainingTime(id);
        if (left < 0 || left > shortTimer)
            continue;
        if (id == closeTick) {
            pending = TPending::CloseQueue;
            continue;
        }
        if (!idle)
            idle = IdleTimers(shortTimer);
        if (!idle->contains(id))
            return TPending::Timer;
    }
    return pending;
}

}  // namespace

void Settle(int upToMs, const std::function<bool()>& done, const QSet<int>& ignoredTimers)
{
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    if (!loop) {
        QTest::qWait(upToMs);
        return;
    }
    const int shortTimer = std::min(upToMs, LongestShortTimer);
    QElapsedTimer clock;
    clock.start();
    int idle = 0;
    while (clock.elapsed() < upToMs) {
        if (done && done())
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (loop->processEvents(QEventLoop::AllEvents)) {
            idle = 0;
            continue;
        }
        switch (ShortTimerPending(*loop, shortTimer, ignoredTimers)) {
        case TPending::Timer:
            idle = 0;
            // sleeps until that timer (or an earlier event) is due
            loop->processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        case TPending::CloseQueue:
            // Nothing else is left to deliver: the close queue's next tick is all the loop would
            // wait for, so it runs now (each of its 50 ms pauses cost the walks a wait per window
            // closed) and closes the next window as the timer would.
            idle = 0;
            WindowServices()->ctTimerCloseMDIWindowTimer();
            continue;
        case TPending::None:
            break;
        }
        // The windows' states (a window made active or left) wait for the main window's idle
        // ticks, one state a tick: until the state of the window made active again is delivered,
        // its commands stay disabled. They are delivered now, as those ticks would deliver them.
        if (TWindowServices* services = WindowServices(); !services->WindowStateQueue().isEmpty()) {
            idle = 0;
            services->PostWindowStateMessages(true);
            continue;
        }
        if (++idle == 2)
            break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShowForWalk(TAppConsoleForm& window)
{
    window.resize(1280, 800);
    bool idlePassRun = false;
    const QMetaObject::Connection heard =
        QObject::connect(window.ctTimerIdle, &QTimer::timeout, &window, [&idlePassRun] { idlePassRun = true; });
    window.show();
    (void)QTest::qWaitFor([&idlePassRun] { return idlePassRun; }, 1000);
    QObject::disconnect(heard);
    Settle(50);
}

void CloseAll(TAppConsoleForm& window, const QSet<QWidget*>& topBefore, const QSet<int>& ignoredTimers)
{
    QMdiArea* area = window.ctMdiArea;
    for (int round = 0; round < 3; ++round) {
        if (area)
            for (QMdiSubWindow* sub : area->subWindowList())
                sub->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && !topBefore.contains(w) && w->isVisible()) {
                w->close();
                if (!w->testAttribute(Qt::WA_DeleteOnClose))
                    w->deleteLater();
            }
        Settle(10, nullptr, ignoredTimers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList WalkMenu(TAppConsoleForm& window, const TWindowInspector& inspectWindow, const TCommandInspector& inspectCommand,
                     const QString& onlyMenu)
{
    QStringList table;
    std::vector<std::pair<QString, QAction*>> entries;
    for (QAction* top : window.ctActionMainMenuBar->actions())
        if (QMenu* menu = top->menu(); menu && (onlyMenu.isEmpty() || menu->title().remove(QLatin1Char('&')) == onlyMenu))
            CollectEntries(menu, menu->title().remove(QLatin1Char('&')), entries);

    TOpened* current = nullptr;
    const TMessageBoxPresenter previousBoxes = SetMessageBoxPresenter([&current](const TMessageBoxRequest& r) {
        if (current)
            current->Add(QStringLiteral("message"), Plain(r.Text));
        const int buttons = r.CallerFlags & MB_BUTTONMASK;
        return int(buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDCANCEL);
    });
    const TModalRunner previousRunner = SetModalRunner([&current](QDialog& dialog) {
        if (current)
            current->Add(QStringLiteral("dialog"), WindowText(&dialog));
        return int(QDialog::Rejected);
    });
    // Dialogs run by exec() of their own are seen and rejected by this timer.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&current] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (current)
            current->Add(QStringLiteral("modal"), WindowText(modal));
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    });
    closer.start(50);
    const int outerCloser = std::exchange(gWalkCloser, closer.timerId());

    QMdiArea* area = window.ctMdiArea;
    for (const auto& [path, action] : entries) {
        QString line = path + QLatin1Char('\t');
        // the menu's entries are proxies "mi<command>" of the window's commands
        QString name = action->objectName();
        if (name.startsWith(QLatin1String("mi")))
            name.remove(0, 2);
        if (NotTriggered().contains(name)) {
            table << line + QLatin1Char('-');
            continue;
        }
        if (!action->isVisible()) {
            table << line + QStringLiteral("hidden");
            continue;
        }
        if (!action->isEnabled()) {
            table << line + QStringLiteral("disabled");
            continue;
        }
        QSet<QWidget*> topBefore;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                topBefore.insert(w);
        const QList<QMdiSubWindow*> subsBefore = area ? area->subWindowList() : QList<QMdiSubWindow*>();
        TOpened opened;
        current = &opened;
        action->trigger();
        // windows queued by the command open within the next turns of the event loop
        Settle(60, nullptr, {closer.timerId()});
        if (area)
            for (QMdiSubWindow* sub : area->subWindowList())
                if (!subsBefore.contains(sub)) {
                    opened.Add(QStringLiteral("window"), sub->widget() ? WindowText(sub->widget()) : WindowText(sub));
                    if (inspectWindow)
                        inspectWindow(path, sub->widget() ? sub->widget() : sub);
                }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible() && !topBefore.contains(w)) {
                opened.Add(QStringLiteral("top"), WindowText(w));
                if (inspectWindow)
                    inspectWindow(path, w);
            }
        if (inspectCommand)
            inspectCommand(path);
        CloseAll(window, topBefore, {closer.timerId()});
        current = nullptr;
        table << line + opened.Text();
    }
    closer.stop();
    gWalkCloser = outerCloser;
    SetModalRunner(previousRunner);
    SetMessageBoxPresenter(previousBoxes);
    return table;
}

}  // namespace tMenuWalker
