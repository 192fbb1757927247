/*
 * Draws the lines of a drop-down list itself and turns typing into a search in the open list. The
 * combo box creates the delegate, which paints each line and reports its size. Typing on the
 * closed box first opens the list and then hands the key to it.
 */
#include "shell/mdi/uDnComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

TDnComboBoxDelegate::TDnComboBoxDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), ItemHeight(itemHeight)
{
}

void TDnComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool current = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
    painter->save();
    painter->fillRect(option.rect, option.palette.brush(group, current ? QPalette::Highlight : QPalette::Base));
    painter->setFont(option.font);
    painter->setPen(option.palette.color(group, current ? QPalette::HighlightedText : QPalette::Text));
    // Leaves 2 pixels free on both sides; longer text is cut with an ellipsis to this width.
    const QRect text = option.rect.adjusted(2, 0, -2, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

QSize TDnComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Every line is as high as the next one; a font taller than the line widens them all.
    const QString text = index.data(Qt::DisplayRole).toString();
    // The 4 covers paint's two margins. With ItemHeight 16 and a font 19 high the line is 19.
    return {option.fontMetrics.horizontalAdvance(text) + 4, qMax(ItemHeight, option.fontMetrics.height())};
}

TDnComboBox::TDnComboBox(QWidget* parent, int itemHeight, int dropDownCount) : QComboBox(parent)
{
    setEditable(false);
    setMaxVisibleItems(dropDownCount);
    // Setting a delegate does not pass ownership, so the box is its parent and deletes it.
    FDelegate = new TDnComboBoxDelegate(itemHeight, this);
    setItemDelegate(FDelegate);
}

bool TDnComboBox::IsDroppedDown() const
{
    return view() && view()->isVisible();
}

void TDnComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Space and combinations with Ctrl, Alt or Meta keep their usual meaning.
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typed || count() == 0 || IsDroppedDown()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // The list drops down and the typed character looks for its line there.
    showPopup();
    // Delivered at once, so the list must already be open.
    QApplication::sendEvent(view(), event);
    event->accept();
}
