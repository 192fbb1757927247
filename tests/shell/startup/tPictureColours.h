#pragma once
// How many colours a picture holds: a drawn picture has many, a placeholder box two or three.

#include <QImage>
#include <QPixmap>
#include <QSet>

namespace tPictureColours {

inline int DistinctColours(const QPixmap& pixmap)
{
    const QImage picture = pixmap.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

}  // namespace tPictureColours
