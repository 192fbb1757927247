#pragma once
// Tabs and menu items drawn by the program itself, so that they follow the user's window colour
// and interface font (kept for the message boxes as well, see MessageBoxUserColor/Font). The
// forms install these routines as the painting of their tab bars and popup menu items. A few
// colour and rectangle helpers serve the message dialog and the print preview.

#include "core/util/uImages.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class QTabBar;
class QTabWidget;
class QAction;
class QMenu;
class QPixmap;

// The colour map shared by the main window's menu bar and tool bars.
struct TXPColorMap
{
    QColor Color = QColor(0xEF, 0xEF, 0xEF);
    QColor SelectedColor = QColor(0xC1, 0xD2, 0xEE);
    QColor BtnFrameColor = QColor(0x31, 0x6A, 0xC5);
    QColor DisabledFontColor = QColor(0xAC, 0xA8, 0x99);
    QColor DisabledFontShadow = QColor(0xFF, 0xFF, 0xFF);
};

// The program's colour map and its application image list (one of each per program).
TXPColorMap& AppColorMap();
TAppImageList& AppImageList();
// Points AppImageList at the console's list (null: the program's own list again).
void SetAppImageList(TAppImageList* list);

// The user's window colour: the message boxes' user colour, or the standard face colour.
QColor UserWindowColor();

// One tab of a tab bar; imageIndex < 0 (or no image list) draws the tab without an image.
void DrawPageControlTab(QPainter& painter, const QString& caption, int imageIndex, const QRect& rect, bool active);
void DrawPageControlTab(QTabBar* bar, QPainter& painter, int index, const QRect& rect, bool active);
// One tab of a tab control: never an image.
void DrawTabControlTab(QPainter& painter, const QString& caption, const QRect& rect, bool active);

// One popup menu item (caption "-" is a separator); imageListWidth is the width of the images.
void DrawMenuItem(QPainter& painter, const QString& caption, const QString& shortcutText, int imageIndex,
                  bool enabled, const QRect& rect, bool selected, int imageListWidth);
void DrawMenuItem(QAction* item, QPainter& painter, const QRect& rect, bool selected);
// The same with the item's image given as a picture (none: no image).
void DrawMenuItemPixmap(QPainter& painter, const QString& caption, const QString& shortcutText, const QPixmap& image,
                        bool enabled, const QRect& rect, bool selected, int imageListWidth);
// Lets a popup menu draw its items with DrawMenuItem.
void InstallOwnerDrawnMenu(QMenu* menu);
void DrawMenuItemText(QPainter& painter, const QString& text, const QRect& rect, int flags, bool selected,
                      bool enabled);

// Each of red, green and blue less percent of itself (rounded to the nearest integer).
QColor DarkenColor(const QColor& color, int percent);
// The text colour that reads on a background: black on a light one, white on a dark one.
QColor ReadableTextColor(const QColor& background);
// Each coordinate * 1440 / the screen's pixels per inch (rounded to nearest).
QRect PixelsToTwipsRect(const QRect& rect, int pixelsPerInch);
QRect InflateRectBy(const QRect& rect, int margin);
// Right and bottom (and, when asked, left and top) multiplied by the factors, rounded half to even.
void ScaleRect(const QRect& source, bool scaleTopLeft, QRect& target, double horizontal, double vertical);
int HundredthsMmToPixels(int length, int pixelsPerInch);
// The pixels per inch of the primary screen (96 without a screen).
int ScreenPixelsPerInch();
