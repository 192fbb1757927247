#include "tWindowsFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

namespace tWindowsFit {

namespace {

QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The part of the window the user sees, in global coordinates: inside its MDI frame and the
// area's viewport, or inside the screen.
QRect SeenPart(const QWidget* window)
{
    QRect seen = GlobalRect(window);
    for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget()) {
        seen &= GlobalRect(w);
        if (const auto* area = qobject_cast<const QMdiArea*>(w->parentWidget()); area && area->viewport() == w)
            break;
    }
    if (!window->parentWidget() || qobject_cast<const QMdiSubWindow*>(window->parentWidget()) == nullptr)
        if (const QScreen* screen = window->screen())
            seen &= screen->availableGeometry();
    return seen;
}

// The rectangle the control may show itself in: its holders' rectangles up to the window, or up
// to the nearest scrolled view when scrolling is allowed.
QRect Room(const QWidget* control, const QWidget* window, bool scrolling, const QWidget** scrolledView)
{
    QRect room = SeenPart(window);
    *scrolledView = nullptr;
    for (const QWidget* w = control->parentWidget(); w && w != window; w = w->parentWidget()) {
        const auto* view = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (scrolling && view && view->viewport() == w) {
            *scrolledView = view;
            return QRect();
        }
        room &= GlobalRect(w);
    }
    return room;
}

bool IsControl(const QWidget* w)
{
    if (qobject_cast<const QAbstractScrollArea*>(w->parentWidget()))
        return false;   // a view's viewport and scroll bars
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
           || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QAbstractScrollArea*>(w);
}

QString PlainText(const QWidget* w)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        text = label->text();
        if (Qt::mightBeRichText(text)) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
    }
    return text.remove(QLatin1Char('&')).trimmed();
}

// The width the control needs to show its text whole; 0 for a control without text of its own.
int TextWidth(const QWidget* w)
{
    const QString text = PlainText(w);
    if (text.isEmpty())
        return 0;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || !label->pixmap().isNull())
            return 0;
        return label->sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return w->sizeHint().width();
    if (const auto* tool = qobject_cast<const QToolButton*>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return 0;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // The caption with the icon beside it and the button's frame (the style's least width of
        // a push button is no part of its text).
        int width = button->fontMetrics().horizontalAdvance(text) + 6;
        if (!button->icon().isNull())
            width += button->iconSize().width() + 4;
        return width;
    }
    return 0;
}

QString Describe(const QWidget* w)
{
    QString line = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    if (const QString text = PlainText(w); !text.isEmpty())
        line += QStringLiteral(" «") + text.left(40) + QStringLiteral("»");
    return line;
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether the widget's own children are laid over one another by design: a view's viewport and
// scroll bars, a tab widget's tabs over its pages' frame, the windows of an MDI area.
bool StacksItsChildren(const QWidget* w)
{
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTabBar*>(w)
           || qobject_cast<const QMdiSubWindow*>(w) || qobject_cast<const QToolBar*>(w);
}

// The shown children of the holder that lie over one another, one line per pair.
QStringList Overlaps(const QWidget* holder, const QWidget* window)
{
    QStringList lines;
    if (StacksItsChildren(holder))
        return lines;
    QList<const QWidget*> shown;
    for (const QObject* o : holder->children())
        if (const auto* w = qobject_cast<const QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(window) && !w->geometry().isEmpty())
            shown << w;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (const QRect common = shown[i]->geometry() & shown[j]->geometry(); !common.isEmpty())
                lines << Describe(shown[i]) + QStringLiteral(" at ") + RectText(shown[i]->geometry()) + QStringLiteral(" and ")
                             + Describe(shown[j]) + QStringLiteral(" at ") + RectText(shown[j]->geometry())
                             + QStringLiteral(" lie over one another");
    return lines;
}

}  // namespace

bool SeenWhole(const QWidget* control, const QWidget* window)
{
    if (!control->isVisibleTo(window) || !window->isVisible())
        return false;
    const QWidget* scrolled = nullptr;
    return Room(control, window, false, &scrolled).contains(GlobalRect(control));
}

QStringList Misfits(const QWidget* window)
{
    QStringList lines;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !IsControl(w) || w->isWindow())
            continue;
        const QRect rect = GlobalRect(w);
        const QWidget* scrolled = nullptr;
        const QRect room = Room(w, window, true, &scrolled);
        if (!scrolled && !room.contains(rect))
            lines << Describe(w) + QStringLiteral(": at ") + RectText(rect) + QStringLiteral(" outside the part seen ")
                         + RectText(room);
        if (const int needed = TextWidth(w); w->width() < needed)
            lines << Describe(w) + QStringLiteral(": %1 wide, its text needs %2").arg(w->width()).arg(needed);
    }
    // The window's body shows its top left corner: a body that does not fit the window scrolls
    // from there, not from wherever the first focused control lay.
    if (const auto* body = window->findChild<const QAbstractScrollArea*>(QStringLiteral("ctScrollBoxMain")))
        if (body->verticalScrollBar()->value() > 0 || body->horizontalScrollBar()->value() > 0)
            lines << QStringLiteral("the body opens scrolled by %1,%2")
                         .arg(body->horizontalScrollBar()->value())
                         .arg(body->verticalScrollBar()->value());
    lines << Overlaps(window, window);
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(window))
            lines << Overlaps(w, window);
    return lines;
}

}  // namespace tWindowsFit
