/*
 * Paints a push button from a small set of shades that all come from one base colour. UpdateColors
 * takes that colour from the parent or from the button's own setting and stores the face, pressed,
 * focused, border, highlight and shadow shades. The setters and the palette and hover events
 * change state and request a repaint. paintEvent then has PaintBackground draw the surface and
 * hand back the rectangle left for the image and caption, which it fills itself.
 */
#include "shell/dialogs/uDnButton.h"

#include "core/util/uMessageBox.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace uDnButton {

// c * p / 100 rounded to the nearest integer (halves away from zero).
int MulDivRounded(int c, int p)
{
    // Integer division drops the fraction towards zero, so a negative product is negated, rounded
    // and negated back. With c = 255 and p = 5 the product 1275 gives 13; a product of -150 gives
    // -2.
    const int product = c * p;
    return product >= 0 ? (product + 50) / 100 : -((-product + 50) / 100);
}

// The parents whose colour a button takes: windows, panels, group boxes and frames.
bool IsColourParent(const QWidget* parent)
{
    // The meta-object test accepts a plain QWidget used as a panel. A child widget of another
    // class that is neither a frame nor a group box is refused, and the button then keeps the
    // colour it has.
    return parent->isWindow() || qobject_cast<const QFrame*>(parent) || qobject_cast<const QGroupBox*>(parent)
           || parent->metaObject() == &QWidget::staticMetaObject;
}

// The second pair of lines is drawn over the first, so the bottom-left and top-right corner pixels
// take the bottomRight colour. Swapping the two colours turns a raised edge into a sunken one.
void DrawEdge(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace uDnButton

QColor ShadeColor(const QColor& color, int percent)
{
    // For a component of 200, 5 percent gives 200 - 10 = 190, and -45 percent gives 200 + 25 =
    // 225, 25 being 45 percent of the remaining 55. Percentages from -100 to 100 keep the result
    // within 0 to 255.
    const auto shade = [percent](int c) {
        if (percent > 0)
            return c - uDnButton::MulDivRounded(c, percent);
        return c + uDnButton::MulDivRounded(255 - c, -percent);
    };
    // Going through rgb() drops the transparency, so the shade is opaque.
    const QColor rgb(color.rgb());
    return QColor(shade(rgb.red()), shade(rgb.green()), shade(rgb.blue()));
}

TDnButton::TDnButton(QWidget* parent) : QPushButton(parent), FDnColor(StandardButtonFaceColor())
{
    setAttribute(Qt::WA_Hover);
    UpdateColors();
}

// Switching to false keeps the colour last taken from the parent as the button's own, and the face
// then shows it without the 5 percent darkening.
void TDnButton::SetParentColor(bool value)
{
    FParentColor = value;
    UpdateColors();
    update();
}

void TDnButton::SetDnButtonStyle(TDnButtonStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    update();
}

void TDnButton::SetDnColor(const QColor& value)
{
    // An equal colour is skipped only when the button already uses its own colour. Otherwise the
    // call still has to end the parent mode, which changes the face shade.
    if (QColor(value.rgb()) == FDnColor && !FParentColor)
        return;
    FDnColor = QColor(value.rgb());
    FParentColor = false;
    UpdateColors();
    update();
}

// Only the pointer is kept, so the list must outlive the button or be replaced first. Changing the
// list's contents and setting the same pointer again requests no repaint.
void TDnButton::SetImageList(const QList<QPixmap>* value)
{
    if (value == FImageList)
        return;
    FImageList = value;
    update();
}

void TDnButton::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    update();
}

// With a parent window component of 200 the face becomes 190, pressed 160 and focused 225. Border,
// highlight and shadow start from the face, giving 114, 236 and 95. A colour of the button's own
// is used for the face unchanged.
void TDnButton::UpdateColors()
{
    const QWidget* parent = parentWidget();
    QColor base;
    if (FParentColor && parent) {
        if (uDnButton::IsColourParent(parent))
            FDnColor = QColor(parent->palette().color(QPalette::Window).rgb());
        base = FDnColor;
        FFace = ShadeColor(base, 5);
    } else {
        base = FDnColor;
        FFace = base;
    }
    FPressed = ShadeColor(base, 20);
    FFocused = ShadeColor(base, -45);
    FBorder = ShadeColor(FFace, 40);
    FHighlight = ShadeColor(FFace, -70);
    FShadow = ShadeColor(FFace, 50);
}

void TDnButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // The parent's colour may differ after either event, so the shades are rebuilt before the
    // repaint. A button with its own colour needs only the repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        if (FParentColor)
            UpdateColors();
        update();
    } else if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void TDnButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    FMouseInside = true;
    update();
}

void TDnButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    FMouseInside = false;
    update();
}

// On return, content is the area for the image and caption. The styles are tested in order:
// dnbFlat wins over dnbNoBorder, and the rounded and shadow flags matter only when neither is set.
void TDnButton::PaintBackground(QPainter& painter, QRect& content, bool pressed, bool focused)
{
    using uDnButton::DrawEdge;
    const QRect r = rect();
    if (FStyle.testFlag(dnbFlat)) {
        // These shades come from the current FFace, because paintEvent may have replaced it
        // without recomputing FHighlight and FShadow.
        const QColor light = ShadeColor(FFace, -70);
        const QColor dark = ShadeColor(FFace, 50);
        const QColor darkest = ShadeColor(FFace, 75);
        painter.fillRect(r, FFace);
        if (!pressed) {
            DrawEdge(painter, r.adjusted(0, 0, -1, -1), light, darkest);
            DrawEdge(painter, r.adjusted(1, 1, -2, -2), FFace, dark);
        } else {
            DrawEdge(painter, r.adjusted(0, 0, -1, -1), darkest, light);
            DrawEdge(painter, r.adjusted(1, 1, -2, -2), dark, FFace);
        }
        content = r.adjusted(1, 1, -2, -2);
        // The content moves one pixel right and down, so the caption appears to sink with the
        // button.
        if (pressed)
            content.translate(1, 1);
        painter.fillRect(content.adjusted(1, 1, -1, -1), FFace);
        if (focused) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = content.adjusted(2, 2, -2, -2);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        return;
    }
    if (FStyle.testFlag(dnbNoBorder)) {
        painter.fillRect(r, FDnColor);
        if (pressed)
            DrawEdge(painter, r.adjusted(0, 0, -1, -1), FShadow, FHighlight);
        else if (FMouseInside)
            DrawEdge(painter, r.adjusted(0, 0, -1, -1), FHighlight, FShadow);
        content = r.adjusted(1, 1, 0, 0);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, FStyle.testFlag(dnbRounded));
    // The rounded body leaves the corners uncovered, so they are filled with the window colour
    // first.
    if (FStyle.testFlag(dnbRounded))
        painter.fillRect(r, palette().color(QPalette::Window));
    const int radius = FStyle.testFlag(dnbRounded) ? r.height() / 4 : 0;
    const int shadowRadius = FStyle.testFlag(dnbRounded) ? (r.height() + 3) / 4 : 0;
    QRect body = r.adjusted(0, 0, -1, -1);
    if (FStyle.testFlag(dnbShadow)) {
        painter.setPen(FShadow);
        painter.setBrush(FShadow);
        // The shadow is drawn first at full size and the body covers all but one pixel of it.
        // Released, the body is a pixel short at the right and bottom, where the shadow shows;
        // pressed, it starts a pixel lower and further right, so the shadow shows at the top and
        // left.
        painter.drawRoundedRect(body, shadowRadius, shadowRadius);
        body = pressed ? body.adjusted(1, 1, 0, 0) : body.adjusted(0, 0, -1, -1);
    }
    painter.setPen(FBorder);
    painter.setBrush(pressed ? FPressed : (focused ? FFocused : FFace));
    painter.drawRoundedRect(body, radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);
    content = body;
    // A stretched image fills the whole body, but while pressed it loses two pixels on each side,
    // which shows the press.
    if (!FStyle.testFlag(dnbStretchImage) || pressed)
        content = body.adjusted(2, 2, -2, -2);
    if (focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = content;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TDnButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool enabled = isEnabled();
    const bool pressed = enabled && isDown();
    const bool focused = hasFocus() && !FStyle.testFlag(dnbStretchImage);

    // On a parent of the standard face colour the button keeps the classic look.
    if (FDnColor == StandardButtonFaceColor() && FParentColor && !FStyle.testFlag(dnbFlat)
        && !FStyle.testFlag(dnbNoBorder)) {
        FStyle |= dnbFlat;
        // UpdateColors made the face 5 percent darker than the parent; the classic look uses the
        // parent's colour itself.
        FFace = FDnColor;
    }
    if (!FFace.isValid() || !FBorder.isValid())
        UpdateColors();

    QRect content = rect();
    PaintBackground(painter, content, pressed, focused);

    const bool hasImage = FImageList && FImageIndex >= 0 && FImageIndex < FImageList->size();
    if (hasImage) {
        const QPixmap& image = FImageList->at(FImageIndex);
        if (FStyle.testFlag(dnbStretchImage)) {
            if (enabled)
                painter.drawPixmap(content, image);
        } else {
            const int captionWidth = fontMetrics().horizontalAdvance(text());
            // The image, a gap of 2 and the caption are centred as one group. With 96 pixels of
            // content, a 16 pixel image and a 40 pixel caption, 38 are free and the image starts
            // 19 in. Without free space it starts at the left edge and the caption is shortened
            // below.
            const int free = content.width() - image.width() - 2 - captionWidth;
            const int x = content.left() + (free > 0 ? free / 2 : 0);
            const int spare = content.height() - image.height();
            const int y = content.top() + (spare > 0 ? spare / 2 : 0);
            if (enabled)
                painter.drawPixmap(x, y, image);
            else
                painter.drawPixmap(x, y, QIcon(image).pixmap(image.size(), QIcon::Disabled));
            content.setLeft(x + image.width() + 2);
        }
    }
    if (FStyle.testFlag(dnbStretchImage))
        return;

    painter.setFont(font());
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    const QString caption = fontMetrics().elidedText(text(), Qt::ElideRight, content.width());
    if (!enabled) {
        painter.setPen(palette().color(QPalette::Light));
        // A light copy one pixel down and right under the dark text gives the engraved look of a
        // disabled caption.
        painter.drawText(content.translated(1, 1), flags, caption);
        painter.setPen(palette().color(QPalette::Dark));
    } else {
        painter.setPen(palette().color(QPalette::ButtonText));
    }
    painter.drawText(content, flags, caption);
}
