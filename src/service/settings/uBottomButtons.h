#pragma once
// The buttons of a settings window's bottom panel, right-aligned, each running its action.

#include <QString>

class QAction;
class QPushButton;
class TCustomMDIForm;

// A button named `name` at the right end of the window's bottom panel; clicking it triggers the
// action (when given), and it follows the action's enabled state.
QPushButton* AddBottomButton(TCustomMDIForm* window, const char* name, const QString& caption, QAction* action);
