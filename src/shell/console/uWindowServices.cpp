#include "shell/console/uWindowServices.h"

#include "core/util/uOwnerDraw.h"
#include "core/util/uWindowNames.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace uWindowServices {

QString ChildName(QMdiSubWindow* sub)
{
    return sub->widget() ? sub->widget()->objectName() : sub->objectName();
}

// A child that was asked to close and accepted is hidden at once (it goes later).
bool AnyChildOpen()
{
    QMdiArea* area = MainMdiArea();
    if (!area)
        return false;
    const QList<QMdiSubWindow*> subs = area->subWindowList();
    return std::any_of(subs.begin(), subs.end(), [](const QMdiSubWindow* sub) { return !sub->isHidden(); });
}

} // namespace uWindowServices

TWindowServices::TWindowServices(QObject* parent) : QObject(parent)
{
    ctTimerCloseMDIWindow = new QTimer(this);
    ctTimerCloseMDIWindow->setObjectName(QStringLiteral("ctTimerCloseMDIWindow"));
    ctTimerCloseMDIWindow->setInterval(50);
    connect(ctTimerCloseMDIWindow, &QTimer::timeout, this, &TWindowServices::ctTimerCloseMDIWindowTimer);
}

TWindowServices::~TWindowServices() = default;

void TWindowServices::CloseWindows(const QString& name)
{
    try {
        FCloseList.clear();
        if (name == QLatin1String("DOCUMENT_0_")) {
            FCloseList << name;
        } else if (QMdiArea* area = MainMdiArea()) {
            for (QMdiSubWindow* sub : area->subWindowList()) {
                const QString childName = uWindowServices::ChildName(sub);
                if (name.isEmpty() || childName.contains(name))
                    FCloseList << childName;
            }
        }
        std::sort(FCloseList.begin(), FCloseList.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        FClosing = true;
        ctTimerCloseMDIWindow->start();
    } catch (...) {
    }
}

void TWindowServices::ctTimerCloseMDIWindowTimer()
{
    ctTimerCloseMDIWindow->stop();
    if (FClosing && !FCloseList.isEmpty()) {
        // The name is dropped whether or not its window is still there: a window freed by other
        // means after it was queued must not keep the queue (and the program's end) waiting.
        const QString last = FCloseList.takeLast();
        CloseMDIChild(last);
    }
    if (!FCloseList.isEmpty()) {
        ctTimerCloseMDIWindow->start();
        return;
    }
    FClosing = false;
    if (!ExitRequested)
        return;
    if (uWindowServices::AnyChildOpen()) {
        CloseRefused();
        return;
    }
    if (FinishProgram)
        FinishProgram();
}

void TWindowServices::CloseRefused()
{
    // The pending tick finds the queue empty and ends it.
    if (FClosing)
        FCloseList.clear();
    if (!ExitRequested)
        return;
    ExitRequested = false;
    if (ExitDropped)
        ExitDropped();
}

QString TWindowServices::WindowHandleText(const QWidget* window)
{
    return QString::number(quintptr(window));
}

void TWindowServices::QueueWindowStateMessage(QWidget* window, int code)
{
    if (!window)
        return;
    const QString handle = WindowHandleText(window);
    FStateWindows.insert(handle, window);
    FStateQueue << handle + QLatin1Char('=') + QString::number(code);
}

void TWindowServices::RemoveWindowStateEntry(QWidget* window, int code)
{
    FStateQueue.removeOne(WindowHandleText(window) + QLatin1Char('=') + QString::number(code));
}

void TWindowServices::PostWindowStateMessages(bool untilEmpty)
{
    while (!FStateQueue.isEmpty()) {
        QCoreApplication::processEvents();
        if (FStateQueue.isEmpty())
            break;
        const QString entry = FStateQueue.first();
        const QString handle = entry.section(QLatin1Char('='), 0, 0);
        const int code = entry.section(QLatin1Char('='), 1).toInt();
        QPointer<QWidget> window = FStateWindows.value(handle);
        if (window) {
            QCoreApplication::postEvent(window, new TWindowStateEvent(code));
            QCoreApplication::processEvents();
            // A window that does not handle the state leaves its entry; it is dropped so that the
            // queue always empties.
            if (!FStateQueue.isEmpty() && FStateQueue.first() == entry)
                FStateQueue.removeFirst();
        } else {
            FStateQueue.removeFirst();
        }
        const QString prefix = handle + QLatin1Char('=');
        if (std::none_of(FStateQueue.cbegin(), FStateQueue.cend(),
                         [&prefix](const QString& e) { return e.startsWith(prefix); }))
            FStateWindows.remove(handle);
        if (!untilEmpty)
            break;
    }
}

void TWindowServices::FillPopupMenu(QMenu* menu, const QList<QAction*>& item)
{
    if (!menu)
        return;
    menu->clear();
    InstallOwnerDrawnMenu(menu);
    for (QAction* child : item) {
        if (!child || !child->isVisible())
            continue;
        if (child->isSeparator()) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(child);
    }
}

TWindowServices* WindowServices()
{
    static QPointer<TWindowServices> services;
    if (!services)
        services = new TWindowServices(QCoreApplication::instance());
    return services;
}
