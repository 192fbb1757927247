#pragma once
// Tests of where windows lie and what they show run on the screen of a small notebook, 1366x768:
// a test started on another screen runs itself again in a program of its own whose offscreen
// screen is that one (the offscreen platform takes its screens from a file).

#include <QSize>
#include <QString>

namespace tScreenRun {

// The screen windows are checked on.
const QSize kScreen(1366, 768);

// Whether this program's screen is that screen.
bool OnTheScreen();

// Runs the tests of the gtest filter in a program of its own whose screen is that screen; the
// screen's file is written into the folder. True when they ran and passed (a failure is reported
// with the program's output).
bool RunOnScreen(const QString& folder, const QString& filter, int timeoutMs = 120000);

}  // namespace tScreenRun
