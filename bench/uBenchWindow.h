#pragma once
// What the window benchmarks share: the resident memory of the process and a watch for the first
// paint of a widget.
#include "platform/cds/uClientDataSet.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMdiArea>
#include <QObject>

#include <functional>

namespace uBenchWindow {

// The process's resident memory in kilobytes (VmRSS); 0 when it cannot be read.
inline long ResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Installed on a viewport: set once the viewport has been painted.
class TPaintWatch : public QObject
{
public:
    bool Painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(o, e);
    }
};

// Installed on the application: set once the rows of a list (the viewport of an item view of the
// class `View`) have been painted.
template <typename View = QAbstractItemView>
class TListPaintWatch : public QObject
{
public:
    bool Painted = false;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->parent() && qobject_cast<View*>(o->parent()))
            Painted = true;
        return QObject::eventFilter(o, e);
    }
};

// Seconds from `command` (a menu command, or making a window and showing it) to the first painted
// rows of a list (an item view of the class `View`; at most ten minutes).
template <typename View = QAbstractItemView>
inline double SecondsToListPaint(const std::function<void()>& command)
{
    TListPaintWatch<View> watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    command();
    while (!watch.Painted && clock.elapsed() < 600000)
        QApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    qApp->removeEventFilter(&watch);
    return seconds;
}

// Seconds from making a list window over rows held in memory (standing on the last row) to its first
// painted rows; the window is freed after.
inline double SecondsToPaintFromMemory(cds::ClientDataSet* rows, const QString& caption, int width)
{
    TCustomMDIGridForm* form = nullptr;
    const double seconds = SecondsToListPaint([&] {
        form = new TCustomMDIGridForm(nullptr, caption, 0, QStringLiteral("BENCH_1_"), QString(), QString(), 0);
        form->ctDBGrid->SetDataSet(rows);
        rows->Last();
        form->resize(width, 700);
        form->show();
    });
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    delete form;
    QApplication::processEvents();
    return seconds;
}

// Closes the windows of an MDI area as the user does and waits until they have left it (at most
// a minute): the console closes them one by one from its queue, a tick apart, and a menu command
// given while a window of the same name is still there brings that window forward instead of
// opening another.
inline void CloseAllAndWait(QMdiArea* area)
{
    area->closeAllSubWindows();
    QElapsedTimer clock;
    clock.start();
    while (!area->subWindowList().isEmpty() && clock.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace uBenchWindow
