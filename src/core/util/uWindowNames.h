#pragma once
// Window names and the MDI children of the main window. Every window that the main window opens
// as an MDI child gets a component name built from what it shows (REF_12_ for reference book 12);
// before a form is created the caller asks whether a window of that name is open already and, if
// so, brings it to the front instead of opening a second one. The main window is the top-level
// widget named "AppConsoleForm"; its MDI children are the widgets of the subwindows of its
// QMdiArea, told apart by objectName (compared exactly). A child's kind is its "Tag" property.
//
// The main window's position is kept in the user's form settings table (FORMNAME_,
// FORMPOSITION_), which the console installs with SetFormSettingsTable.

#include <QString>
#include <QWidget>

namespace cds { class ClientDataSet; }
class QMdiArea;

// Each part whose trimmed text is not empty, unchanged, followed by "_".
QString MakeWindowName(const QString& part1, const QString& part2 = QString(), const QString& part3 = QString(),
                       const QString& part4 = QString());

// The name (the explicit one unless blank, else made of the parts); when an MDI child of that
// name is open it is brought to the front and restored, and the result is empty.
QString ActivateOpenWindow(const QString& part1, const QString& part2, const QString& part3, const QString& part4,
                           const QString& explicitName = QString());

QMdiArea* MainMdiArea();
bool IsMDIChildOpen(const QString& name);
// Asks the first child of that name to close (it may refuse); true when such a child was found.
bool CloseMDIChild(const QString& name);
// The first child whose name equals the text (or contains it, when partial); none when absent.
QWidget* FindMDIChildHandle(const QString& name, bool partial);
// The "Tag" of the active MDI child; -1 when none is active.
int ActiveMDIChildTag();

// The form settings table of the user (opened and saved by the console).
void SetFormSettingsTable(cds::ClientDataSet* table);
cds::ClientDataSet* FormSettingsTable();
// "[Top=..][Left=..][Height=..][Width=..]" of the window (all -1 when maximised) in the row
// of the form name (inserted when missing); an empty name does nothing.
void SaveFormPosition(const QString& formName, QWidget* window);
// Places the window as stored; false when nothing is stored, or when the window was stored
// maximised and maximising is not allowed. A value that is not a number raises EDnError.
bool RestoreFormPosition(const QString& formName, QWidget* window, bool allowMaximise);

// Presses and releases a key (a Qt::Key) on the focused widget, before or after waiting delayMs
// while the application processes its events.
void SimulateKeyPress(int key, int delayMs, bool pressAfterDelay);
