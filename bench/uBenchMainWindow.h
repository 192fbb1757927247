#pragma once
// The program's main window in the benchmarks that start from its menu: made over the console the
// benchmark runs, shown at a user's size, its menu entries clicked as a user clicks them.
#include "bench/uBenchWindow.h"
#include "shell/mainwindow/uAppConsoleForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace uBenchMainWindow {

// The main window over the console that exists now, shown and painted.
inline std::unique_ptr<TAppConsoleForm> MakeMainWindow()
{
    auto main = std::make_unique<TAppConsoleForm>();
    main->setWindowState(Qt::WindowNoState);
    main->resize(1280, 900);
    main->show();
    for (int pass = 0; pass < 10; ++pass)
        QApplication::processEvents();
    return main;
}

// Seconds from a click on the entry `command` of the main window's menu `menu` (the menu's item
// runs its command as it does for a user) to the first painted rows of the list window it opens;
// negative when the menu has no such entry.
inline double SecondsFromMenuToListPaint(TAppConsoleForm& main, const QString& menu, const QString& command)
{
    QAction* entry = main.MenuEntry(menu, command);
    if (!entry)
        return -1;
    return uBenchWindow::SecondsToListPaint<TDnDBGrid>([entry] { entry->trigger(); });
}

// The window of the class T open in the main window (the first one found), or none.
template <typename T>
T* OpenWindow(TAppConsoleForm& main)
{
    for (QMdiSubWindow* sub : main.ctMdiArea->subWindowList())
        if (auto* w = qobject_cast<T*>(sub->widget()))
            return w;
    return nullptr;
}

}  // namespace uBenchMainWindow
