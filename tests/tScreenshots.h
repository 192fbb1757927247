#pragma once
// Pictures of windows kept for the record while the tests drive them offscreen. Nothing is grabbed
// unless a folder is named for them: DN_SCREENSHOTS, or where that is not set DN_SCREENSHOT_DIR,
// the name some suites were first run with.

#include <QList>
#include <QPixmap>
#include <QString>
#include <Qt>

class QWidget;

// The folder the pictures go to; empty when none was asked for.
QString ScreenshotFolder();
// With a folder named, the window grabbed as it is now (pending events processed first) and saved
// as fileName in that folder; false when not asked for or not saved.
bool SaveScreenshot(QWidget* window, const QString& fileName);
// The same with the window's caption written over it, as its frame would show it (a window
// grabbed alone has no frame).
bool SaveCaptionedScreenshot(QWidget* window, const QString& fileName);
// The same for several windows, each at its own size, side by side (or one under the other) on a
// white ground in one picture.
bool SaveScreenshot(const QList<QWidget*>& windows, const QString& fileName, Qt::Orientation orientation = Qt::Horizontal);
// The windows grabbed as they are, each at its own size, side by side (or one under the other) on a
// white ground: the picture SaveScreenshot keeps, for a test that saves it elsewhere.
QPixmap Screenshot(const QList<QWidget*>& windows, Qt::Orientation orientation = Qt::Horizontal);
