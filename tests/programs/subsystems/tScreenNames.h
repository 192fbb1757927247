#pragma once
// What a user must never read on a window: the program's internal names. A window is looked
// over as it stands on the screen: the visible column titles of its grids, its title, and the
// panels of the main window's status bar.

#include <QString>
#include <QStringList>

class QWidget;

namespace tScreenNames {

// A raw column name: a Latin identifier in capitals ("ISRNOOB", "DOCDATE0", "IDANL1DT_") or
// with an underscore ("descr1_").
bool IsColumnName(const QString& text);
// A table key ("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР", "СПРАВОЧНИК.СКЛАДЫ"), an object name ("ctPanelBottom")
// or the designer's placeholder "Hint".
bool IsInternalName(const QString& text);

// The internal names the window shows: "title: …", "column: …" for each visible grid title.
QStringList NamesShown(const QWidget* window);
// The internal names in the status bar of the main window: "status: …".
QStringList NamesInStatusBar(const QWidget* mainWindow);

}  // namespace tScreenNames
