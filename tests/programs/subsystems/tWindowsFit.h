#pragma once
// Whether a window shows its controls whole on the screen it is on: no visible control lies
// outside the part of the window the user sees (the window's own rectangle inside the main
// window's area, or inside the screen), no label, button or check box is narrower than its own
// text, and no two shown widgets of one holder lie over one another (a squeezed layout). A
// control inside a scrolled view counts as seen when the view does (the user scrolls to it).

#include <QString>
#include <QStringList>

class QWidget;

namespace tWindowsFit {

// What the window shows cut, out of sight or laid over another control, one line per control: "<class> <object name>
// «<text>»: <what is wrong>"; none when every control is whole.
QStringList Misfits(const QWidget* window);

// Whether the control is seen whole without scrolling: shown, and its rectangle inside every
// widget that holds it up to the window and inside the part of the window the user sees.
bool SeenWhole(const QWidget* control, const QWidget* window);

}  // namespace tWindowsFit
