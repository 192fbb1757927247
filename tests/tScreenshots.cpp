/*
 * Grabs widgets into pixmaps, joins them along one axis and saves the result in a folder named by
 * the environment. The single-window and captioned forms only build a widget list; the list
 * overload checks the folder and the widgets, then has them drawn.
 */
#include "tScreenshots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

QString ScreenshotFolder()
{
    const QString folder = qEnvironmentVariable("DN_SCREENSHOTS");
    return folder.isEmpty() ? qEnvironmentVariable("DN_SCREENSHOT_DIR") : folder;
}

bool SaveScreenshot(QWidget* window, const QString& fileName)
{
    return SaveScreenshot(QList<QWidget*>{window}, fileName);
}

bool SaveCaptionedScreenshot(QWidget* window, const QString& fileName)
{
    if (!window || ScreenshotFolder().isEmpty())
        return false;
    QLabel caption(window->windowTitle());
    caption.setMargin(4);
    caption.resize(window->width(), caption.sizeHint().height());
    return SaveScreenshot({&caption, window}, fileName, Qt::Vertical);
}

bool SaveScreenshot(const QList<QWidget*>& windows, const QString& fileName, Qt::Orientation orientation)
{
    const QString folder = ScreenshotFolder();
    if (folder.isEmpty() || windows.isEmpty() || windows.contains(nullptr))
        return false;
    QApplication::processEvents();
    // The folder is created first, so when mkpath fails nothing is grabbed.
    return QDir().mkpath(folder) && Screenshot(windows, orientation).save(QDir(folder).filePath(fileName));
}

QPixmap Screenshot(const QList<QWidget*>& windows, Qt::Orientation orientation)
{
    QList<QPixmap> shots;
    int width = 0, height = 0;
    for (QWidget* w : windows) {
        if (!w)
            continue;
        shots << w->grab();
        const QSize size = shots.last().size();
        // Sizes add up along the axis and take the maximum across it: 300x200 and 100x400 give
        // 400x400 side by side, 300x600 stacked.
        if (orientation == Qt::Horizontal) {
            width += size.width();
            height = std::max(height, size.height());
        } else {
            width = std::max(width, size.width());
            height += size.height();
        }
    }
    // With no widget left to draw, the picture is still 1x1, so the painter has a valid pixmap to
    // open on.
    QPixmap all(std::max(width, 1), std::max(height, 1));
    all.fill(Qt::white);
    QPainter p(&all);
    QPoint at;
    for (const QPixmap& shot : shots) {
        p.drawPixmap(at, shot);
        if (orientation == Qt::Horizontal)
            at.rx() += shot.width();
        else
            at.ry() += shot.height();
    }
    p.end();
    return all;
}
