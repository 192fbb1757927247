#include "shell/console/uWindowServices.h"

#include "core/util/uMessageBox.h"
#include "core/util/uOwnerDraw.h"
#include "core/util/uWindowNames.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace uWindowServices {

QString ChildName(QMdiSubWindow* sub)
{
    return sub->widget() ? sub->widget()->objectName() : sub->objectName();
}

// The first window of the area that is shown (its own widget); none. A child that was asked to
// close and accepted is hidden at once (it goes later).
QWidget* FirstOpenChild()
{
    QMdiArea* area = MainMdiArea();
    if (!area)
        return nullptr;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (!sub->isHidden())
            return sub->widget() ? sub->widget() : sub;
    return nullptr;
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
        // The list is worked off from its end; windows of one name go in the order they were
        // opened, the first of them first.
        QList<std::pair<QString, QPointer<QWidget>>> queued;
        if (QMdiArea* area = MainMdiArea()) {
            const QList<QMdiSubWindow*> subs = area->subWindowList();
            for (auto it = subs.crbegin(); it != subs.crend(); ++it) {
                const QString childName = uWindowServices::ChildName(*it);
                const bool wanted = name == QLatin1String("DOCUMENT_0_") ? childName == name
                                                                          : name.isEmpty() || childName.contains(name);
                if (wanted)
                    queued.append({childName, *it});
            }
        }
        std::stable_sort(queued.begin(), queued.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
        FCloseList.clear();
        FCloseFrames.clear();
        for (const auto& [childName, frame] : queued) {
            FCloseList << childName;
            FCloseFrames << frame;
        }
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
        FCloseList.removeLast();
        // Closed meanwhile (by its own close while the queue ran), it has left the area.
        const QPointer<QWidget> frame = FCloseFrames.takeLast();
        QMdiArea* area = MainMdiArea();
        if (frame && area && area->subWindowList().contains(static_cast<QMdiSubWindow*>(frame.data())))
            frame->close();
    }
    if (!FCloseList.isEmpty()) {
        ctTimerCloseMDIWindow->start();
        return;
    }
    FClosing = false;
    if (!ExitRequested)
        return;
    if (QWidget* open = uWindowServices::FirstOpenChild()) {
        // A window that stays open without the user having said so (it is busy) is named: the
        // program does not end, and the user knows why.
        const QString title = open->windowTitle().trimmed();
        ShowMessageBox(QStringLiteral("Работа программы не завершена: окно «%1» сейчас нельзя закрыть, в нем выполняется "
                                      "действие. Дождитесь его окончания или прервите его и повторите выход.")
                           .arg(title.isEmpty() ? open->objectName() : title),
                       QStringLiteral("Завершение работы"), MB_ICONWARNING);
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
    emit WindowStatesWaiting();
}

void TWindowServices::RemoveWindowStateEntry(QWidget* window, int code)
{
    FStateQueue.removeOne(WindowHandleText(window) + QLatin1Char('=') + QString::number(code));
}

void TWindowServices::PostWindowStateMessages(bool untilEmpty)
{
    ++FDelivering;
    const auto done = qScopeGuard([this] {
        --FDelivering;
        if (FDelivering == 0 && !FStateQueue.isEmpty())
            emit WindowStatesWaiting();
    });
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
