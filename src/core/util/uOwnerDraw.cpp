/*
 * Paints tab captions and menu rows in the user's colour and font, and holds the arithmetic for
 * scaling and converting rectangles. Menu painting narrows to one routine: an action or image
 * index is resolved to a pixmap, DrawMenuItemPixmap lays out the row, and DrawMenuItemText picks
 * the text colours. The style set by InstallOwnerDrawnMenu enters at that same routine. Colours,
 * images and font are read from shared state during painting, so a change to them shows at the
 * next repaint.
 */
#include "core/util/uOwnerDraw.h"

#include "core/util/uMessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTabBar>

#include <cmath>

namespace uOwnerDraw {

// Integer multiply-divide rounded to the nearest integer (halves away from zero).
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 p = qint64(a) * b;
    const qint64 half = (c > 0 ? c : -c) / 2;
    // Integer division cuts toward zero, so half the divisor is first added in the direction of
    // the product's sign: 5*1/2 gives (5+1)/2 = 3, and -5*1/2 gives (-5-1)/2 = -3.
    return int(p >= 0 ? (p + half) / c : (p - half) / c);
}

int RoundHalfEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode rounds halves to even
}

void DrawCaption(QPainter& painter, const QString& caption, const QRect& rect)
{
    const QString shown = painter.fontMetrics().elidedText(caption, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shown);
}

} // namespace uOwnerDraw

TXPColorMap& AppColorMap()
{
    static TXPColorMap map;
    return map;
}

namespace uOwnerDraw {

TAppImageList* gImageList = nullptr;

} // namespace uOwnerDraw

TAppImageList& AppImageList()
{
    static TAppImageList list;
    return uOwnerDraw::gImageList ? *uOwnerDraw::gImageList : list;
}

// The list is borrowed, not owned: the caller must keep it alive until another is set, or pass
// null to return to the built-in one.
void SetAppImageList(TAppImageList* list)
{
    uOwnerDraw::gImageList = list;
}

QColor UserWindowColor()
{
    const QColor c = MessageBoxUserColor();
    return c.isValid() && c != QColor(Qt::black) ? c : StandardButtonFaceColor();
}

void DrawPageControlTab(QPainter& painter, const QString& caption, int imageIndex, const QRect& rect, bool active)
{
    painter.save();
    if (const auto font = MessageBoxUserFont())
        painter.setFont(*font);
    painter.fillRect(rect, UserWindowColor());
    QRect text = rect;
    const TAppImageList& images = AppImageList();
    const bool hasImage = imageIndex >= 0 && imageIndex < images.Count();
    if (!hasImage) {
        text.setLeft(text.left() + 4);
    } else {
        const QPixmap& image = images.Images.at(imageIndex);
        painter.drawPixmap(rect.left() + 1, rect.top() + (rect.height() - image.height()) / 2, image);
        // In a tab starting at x 0, a 16-pixel image sits at 1 and the text starts at 18. setLeft
        // keeps the right edge, so the caption's room shrinks and DrawCaption shortens it to fit.
        text.setLeft(text.left() + image.width() + 2);
        // Here only a tab with an image turns bold when active. The font is set before
        // DrawCaption, which measures the text with it.
        if (active) {
            QFont f = painter.font();
            f.setBold(true);
            painter.setFont(f);
        }
    }
    uOwnerDraw::DrawCaption(painter, caption, text);
    painter.restore();
}

void DrawPageControlTab(QTabBar* bar, QPainter& painter, int index, const QRect& rect, bool active)
{
    // An unset tabData must be turned into -1 by hand, because toInt() of an invalid QVariant is 0
    // and would draw the first image.
    const QVariant image = bar->tabData(index);
    DrawPageControlTab(painter, bar->tabText(index), image.isValid() ? image.toInt() : -1, rect, active);
}

void DrawTabControlTab(QPainter& painter, const QString& caption, const QRect& rect, bool active)
{
    painter.save();
    if (const auto font = MessageBoxUserFont())
        painter.setFont(*font);
    painter.fillRect(rect, UserWindowColor());
    QRect text = rect;
    text.setLeft(text.left() + 2);
    if (active) {
        QFont f = painter.font();
        f.setBold(true);
        painter.setFont(f);
    }
    uOwnerDraw::DrawCaption(painter, caption, text);
    painter.restore();
}

void DrawMenuItemText(QPainter& painter, const QString& text, const QRect& rect, int flags, bool selected,
                      bool enabled)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const TXPColorMap& map = AppColorMap();
    if (enabled) {
        painter.setPen(ReadableTextColor(selected ? map.SelectedColor : map.Color));
        painter.drawText(rect, flags, text);
    } else if (selected) {
        painter.setPen(map.DisabledFontColor);
        painter.drawText(rect, flags, text);
    } else {
        // The shadow goes first, one pixel right and down, so that the text drawn after it stays
        // on top.
        painter.setPen(map.DisabledFontShadow);
        painter.drawText(rect.translated(1, 1), flags, text);
        painter.setPen(map.DisabledFontColor);
        painter.drawText(rect, flags, text);
    }
    painter.restore();
}

void DrawMenuItem(QPainter& painter, const QString& caption, const QString& shortcutText, int imageIndex,
                  bool enabled, const QRect& rect, bool selected, int imageListWidth)
{
    const TAppImageList& images = AppImageList();
    DrawMenuItemPixmap(painter, caption, shortcutText,
                       imageIndex >= 0 && imageIndex < images.Count() ? images.Images.at(imageIndex) : QPixmap(),
                       enabled, rect, selected, imageListWidth);
}

void DrawMenuItemPixmap(QPainter& painter, const QString& caption, const QString& shortcutText, const QPixmap& image,
                        bool enabled, const QRect& rect, bool selected, int imageListWidth)
{

    painter.save();
    if (const auto font = MessageBoxUserFont())
        painter.setFont(*font);
    const TXPColorMap& map = AppColorMap();
    painter.fillRect(rect, selected && enabled ? map.SelectedColor : map.Color);
    // In a row from x 0 to 199 with a 16-pixel image column the separator line runs from 20 to
    // 197. This early exit needs its own restore().
    if (caption == QLatin1String("-")) {
        painter.setPen(Qt::gray);
        const int y = rect.top() + rect.height() / 2;
        painter.drawLine(rect.left() + imageListWidth + 4, y, rect.right() - 2, y);
        painter.restore();
        return;
    }
    // The shortcut comes first because its width limits the caption: one of 40 pixels reserves 44,
    // so in a row ending at x 199 the caption ends at 155.
    int shortcutRoom = 0;
    if (!shortcutText.isEmpty()) {
        const QRect r = rect.adjusted(0, 0, -2, 0);
        DrawMenuItemText(painter, shortcutText, r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, selected,
                         enabled);
        shortcutRoom = painter.fontMetrics().horizontalAdvance(shortcutText) + 4;
    }
    QRect text(QPoint(rect.left() + imageListWidth + 4, rect.top() - 1), QPoint(rect.right() - shortcutRoom, rect.bottom()));
    const QString shown = painter.fontMetrics().elidedText(caption, Qt::ElideRight, text.width());
    DrawMenuItemText(painter, shown, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, selected, enabled);
    if (selected && enabled) {
        painter.setPen(map.BtnFrameColor);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's size, so without the -1
        // the right and bottom edges would fall outside the row.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (!image.isNull()) {
        const QPixmap pix = QIcon(image).pixmap(image.size(), enabled ? QIcon::Normal : QIcon::Disabled);
        painter.drawPixmap(rect.left() + 1, rect.top() + 1, pix);
    }
    painter.restore();
}

void DrawMenuItem(QAction* item, QPainter& painter, const QRect& rect, bool selected)
{
    if (!item)
        return;
    const QVariant image = item->property("ImageIndex");
    DrawMenuItem(painter, item->isSeparator() ? QStringLiteral("-") : item->text(),
                 item->shortcut().toString(QKeySequence::NativeText), image.isValid() ? image.toInt() : -1,
                 item->isEnabled(), rect, selected, AppImageList().Width);
}

QColor ReadableTextColor(const QColor& background)
{
    // Perceived lightness (ITU-R BT.601 weights) against the middle of the scale.
    const QColor c = background.toRgb();
    // The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 76 and white
    // text, pure green 149 and black text.
    const int lightness = (299 * c.red() + 587 * c.green() + 114 * c.blue()) / 1000;
    return lightness >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor DarkenColor(const QColor& color, int percent)
{
    // percent must lie in 0 to 100, or a channel can leave 0 to 255 and make the QColor invalid. A
    // channel of 240 darkened by 20 loses 48 and becomes 192.
    auto d = [percent](int c) { return c - uOwnerDraw::MulDiv(c, percent, 100); };
    const QColor rgb = color.toRgb();
    return QColor(d(rgb.red()), d(rgb.green()), d(rgb.blue()));
}

QRect PixelsToTwipsRect(const QRect& rect, int pixelsPerInch)
{
    auto t = [pixelsPerInch](int v) { return uOwnerDraw::MulDiv(v, 1440, pixelsPerInch); };
    // QRect::right() is the last pixel inside, so the exclusive edge left + width is converted and
    // 1 taken off afterwards. At 96 pixels per inch, left 10 and width 20 become left 150 and
    // width 300.
    return QRect(QPoint(t(rect.left()), t(rect.top())), QPoint(t(rect.left() + rect.width()) - 1,
                                                               t(rect.top() + rect.height()) - 1));
}

QRect InflateRectBy(const QRect& rect, int margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

void ScaleRect(const QRect& source, bool scaleTopLeft, QRect& target, double horizontal, double vertical)
{
    // Windows rectangles: right and bottom are exclusive edges.
    const int right = uOwnerDraw::RoundHalfEven((source.left() + source.width()) * horizontal);
    const int bottom = uOwnerDraw::RoundHalfEven((source.top() + source.height()) * vertical);
    const int left = scaleTopLeft ? uOwnerDraw::RoundHalfEven(source.left() * horizontal) : source.left();
    const int top = scaleTopLeft ? uOwnerDraw::RoundHalfEven(source.top() * vertical) : source.top();
    // For left 10, width 15 and factor 1.5 the right edge 37.5 rounds to 38, so the last pixel is
    // 37. The target is written last, so it may be the source rectangle itself.
    target = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int HundredthsMmToPixels(int length, int pixelsPerInch)
{
    // 2540 hundredths of a millimetre make an inch. The cast cuts the fraction off: 2100 at 96
    // pixels per inch gives 79.37 and returns 79.
    return int(double(length) / 2540.0 * pixelsPerInch);
}

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

namespace uOwnerDraw {

// Draws the items of popup menus in the user's colour and font.
class TMenuItemStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QString caption = item->text;
        QString shortcut;
        // Qt passes the shortcut inside the item's text, after a tab character, so the two are
        // split here to be drawn at opposite ends.
        const int tab = int(caption.indexOf(QLatin1Char('\t')));
        if (tab >= 0) {
            shortcut = caption.mid(tab + 1);
            caption = caption.left(tab);
        }
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            caption = QStringLiteral("-");
        const int width = AppImageList().Width;
        DrawMenuItemPixmap(*painter, caption, shortcut, item->icon.pixmap(width, width), item->state & State_Enabled,
                           item->rect, item->state & State_Selected, width);
    }
};

} // namespace uOwnerDraw

void InstallOwnerDrawnMenu(QMenu* menu)
{
    // One style object serves the menus because setStyle does not take ownership. The application
    // owns it through setParent, and QPointer turns null once it is deleted, so a later call
    // builds a new one instead of using a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new uOwnerDraw::TMenuItemStyle;
        style->setParent(QCoreApplication::instance());
    }
    if (menu)
        menu->setStyle(style);
}
