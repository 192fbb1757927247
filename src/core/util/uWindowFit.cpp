/*
 * Cuts a rectangle down to the area's size before clamping its corner, so the clamp's upper bound
 * can't fall below its lower one.
 */
#include "core/util/uWindowFit.h"

#include <QSize>

#include <algorithm>

QRect FitIntoArea(const QRect& place, const QRect& area)
{
    if (area.isEmpty())
        return place;
    const QSize size = place.size().boundedTo(area.size());
    const int left = std::clamp(place.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(place.top(), area.top(), area.top() + area.height() - size.height());
    return QRect(QPoint(left, top), size);
}
