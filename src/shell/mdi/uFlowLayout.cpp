/*
 * Wraps items into rows at their preferred sizes. Arrange does the row breaking for both measuring
 * and placing, so heightForWidth and setGeometry agree on the height. After placing, setGeometry
 * passes that height to the parent widget as its minimum. The layout owns its items and deletes
 * them at the end.
 */
#include "shell/mdi/uFlowLayout.h"

#include <QWidget>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

TFlowLayout::~TFlowLayout()
{
    // takeAt gives null for an empty list, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    FItems.append(item);
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
}

QSize TFlowLayout::sizeHint() const
{
    // all in one row
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize TFlowLayout::minimumSize() const
{
    // the widest item, one per row
    QSize size;
    for (const QLayoutItem* item : FItems)
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // The holder is as tall as the rows take at its width (its layout asks again once it is).
    const int height = Arrange(rect, true);
    // Set only on a difference, since a new minimum height brings another layout pass.
    if (QWidget* holder = parentWidget(); holder && holder->minimumHeight() != height)
        holder->setMinimumHeight(height);
}

int TFlowLayout::Arrange(const QRect& rect, bool place) const
{
    const QRect room = rect.marginsRemoved(contentsMargins());
    int x = room.x();
    int y = room.y();
    int rowHeight = 0;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // QRect::right() is x + width - 1, hence the + 1. At width 200 with spacing 6, items 90
        // wide start at 0 and 96; the third would end at 282 and moves down. An item at the row's
        // start stays there even when it is too wide.
        if (x > room.x() && x + size.width() > room.right() + 1) {
            x = room.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        rowHeight = std::max(rowHeight, size.height());
    }
    const QMargins m = contentsMargins();
    return y + rowHeight - rect.y() + m.bottom();
}
