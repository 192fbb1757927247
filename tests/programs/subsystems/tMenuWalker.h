#pragma once
// The main menu walked command by command, as a user tries each: every command is triggered and
// what it opens is written down (the windows of the MDI area and the top-level windows by their
// classes, the dialogs it runs, the messages it shows), every question answered so that nothing
// is kept, and what it left open closed before the next command.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TAppConsoleForm;

namespace tMenuWalker {

// Hears each window a command opened while it is open: the window of an MDI window, or a new
// top-level window; path names the command ("Журналы/micmdJurDoc0000").
using TWindowInspector = std::function<void(const QString& path, QWidget* window)>;
// Hears each command once what it opened has been inspected, before it is closed.
using TCommandInspector = std::function<void(const QString& path)>;

// The table of the main menu: one line per command, "path<TAB>what it opened" ("-" for a command
// not triggered: it ends the program or the session, starts other programs or reaches outside
// the machine; "hidden", "disabled"; "nothing"). With a menu title only that menu is walked.
QStringList WalkMenu(TAppConsoleForm& window, const TWindowInspector& inspectWindow = nullptr,
                     const TCommandInspector& inspectCommand = nullptr, const QString& onlyMenu = QString());

// Lets the event loop run until it is idle: twice in a row nothing left to deliver and no short
// one-shot timer of the windows still to fire (a form's deferred step, the close queue of the
// windows); longer repeating timers (idle handlers) and those in ignoredTimers (ids) are not waited
// for. The windows' close queue is not waited for: once nothing else is left its next tick runs at
// once, and the windows' states queued for the main window's idle ticks are delivered at once.
// Returns early once done says so; never runs longer than upToMs (give or take a due timer).
void Settle(int upToMs, const std::function<bool()>& done = nullptr, const QSet<int>& ignoredTimers = {});

// Shows the main window at 1280 x 800 and waits until its idle pass has set the state of the file
// commands (nothing to close, save or print yet) and the loop is idle: where a walk starts.
void ShowForWalk(TAppConsoleForm& window);

// Closes and deletes the windows left open since topBefore (the top-level windows visible then)
// and every MDI window, answering every question so that nothing is kept; timers of the caller's
// own that tick meanwhile are named in ignoredTimers.
void CloseAll(TAppConsoleForm& window, const QSet<QWidget*>& topBefore, const QSet<int>& ignoredTimers = {});

}  // namespace tMenuWalker
