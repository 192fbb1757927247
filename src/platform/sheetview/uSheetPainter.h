#pragma once
// Drawing the cells of a sheet: fills, grid lines, texts (alignment, wrapping, overflow
// into empty neighbours, merged areas) and borders. The painter's units are twips; the
// rows and columns to draw are given with their positions, so that the same code draws a
// printed page (titles and a band of the sheet) and the screen (frozen panes and the
// scrolled part).

#include "platform/workbook/uF1Book.h"

#include <QColor>
#include <unordered_map>
#include <vector>

class QPainter;

namespace uSheetPainter {

// The rows (or columns) drawn, in order, with their positions and sizes in the painter's
// units. Hidden rows are simply not listed.
struct TAxis {
    std::vector<int> Index;
    std::vector<double> Pos;
    std::vector<double> Size;
    void Add(int index, double pos, double size)
    {
        Index.push_back(index);
        Pos.push_back(pos);
        Size.push_back(size);
    }
    double End() const { return Index.empty() ? 0 : Pos.back() + Size.back(); }
    int Slot(int index) const;  // position in the lists, -1 when not drawn
};

struct TPaintOptions {
    bool GridLines = true;
    QColor GridColor = QColor(0xC0, 0xC0, 0xC0);
    bool ShowZeroValues = true;
    bool BlackAndWhite = false;
    // Screen drawing: lines are cosmetic (in device pixels); printing: lines in twips.
    bool Cosmetic = false;
    double PixelTwips = 15;     // twips of one device pixel (screen)
};

// Draws the cells of sheet (1-based) at the given rows and columns; clip the painter to the
// area first when it must not be exceeded.
void PaintCells(QPainter& p, const TF1Book61& book, int sheet, const TAxis& rows, const TAxis& cols,
                const TPaintOptions& options);

// Drawing objects of the sheet (pictures, combo boxes, buttons, shapes) over the cells.
void PaintObjects(QPainter& p, const TF1Book61& book, int sheet, const TAxis& rows, const TAxis& cols);
// The rectangle of a drawing object at the given rows and columns (painter units).
QRectF ObjectRect(const TF1Book61& book, int sheet, const TAxis& rows, const TAxis& cols, const TF1DrawingObject& o);

QColor ColorOf(uint32_t color, const QColor& automatic);

// The font of a cell format in a painter whose units are twips.
QFont FontOf(const TF1Font& f);

} // namespace uSheetPainter
