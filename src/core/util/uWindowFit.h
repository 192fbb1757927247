#pragma once
// Fitting a window's place into the room that shows it (the screen, the main window's area): a
// place kept on a larger screen, or a window sized beyond the room, is never shown cut off or
// outside it.

#include <QRect>

// The place moved and, where it is larger, cut down so that it lies wholly inside the area (an
// empty area leaves it as it is).
QRect FitIntoArea(const QRect& place, const QRect& area);
