/*
 * Draws part of a sheet and its drawing objects on two axes given by the caller, which list row
 * and column numbers with their places and sizes. PaintCells first gathers the cells, with a
 * merged area taken once, then paints in layers: grid, fills, texts, borders. The order matters,
 * because a later layer covers an earlier one. PaintObjects places its objects on the same axes
 * through ObjectRect. Both take the ratio of painter units to sheet twips from the first row with
 * a height and use it for columns too, so the two axes must share one scale.
 */
#include "platform/sheetview/uSheetPainter.h"

#include <QCache>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace uSheetPainter {

// Gives the position of a row or column in the axis lists, or -1 when it is not drawn.
int TAxis::Slot(int index) const
{
    // The lists are sorted by index within each contiguous run; a linear search over runs
    // is short (titles + body, or frozen + scrolled).
    auto it = std::lower_bound(Index.begin(), Index.end(), index);
    // The value found is compared because lower_bound may stop at a different index, or miss one
    // when the runs are not ascending as a whole; the plain scan below then decides.
    if (it != Index.end() && *it == index)
        return int(it - Index.begin());
    for (std::size_t i = 0; i < Index.size(); ++i)
        if (Index[i] == index)
            return int(i);
    return -1;
}

QColor ColorOf(uint32_t color, const QColor& automatic)
{
    // The automatic colour is a marker and not an RGB value, so the caller says what it stands
    // for. For other colours only the low 24 bits are used.
    return color == F1::ColorAutomatic ? automatic : QColor::fromRgb(color & 0xFFFFFF);
}

QFont FontOf(const TF1Font& f)
{
    QFont font(f.Name);
    // The size in twentieths of a point is taken as pixels, which suits a painter in twips.
    // PaintCells and PaintObjects replace it with a scaled size.
    font.setPixelSize(std::max(1, f.Size20));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.Strikeout);
    return font;
}

namespace {

// One thing to draw: a plain cell, or a merged area under the row and column of its first cell.
// Merge points into the sheet's data and is null for a plain cell, so the sheet must not change
// while the list is in use.
struct TSheetPaintCell {
    int Row, Col;
    QRectF Rect;        // the cell, or the whole merged area
    QRectF Visible;     // the part drawn
    const TF1Range* Merge;
};

QPen sheetPaintBorderPen(const TF1Border& b, const TPaintOptions& o)
{
    QColor c = ColorOf(b.Color, Qt::black);
    if (o.BlackAndWhite)
        c = Qt::black;
    // Width in steps: 1 for thin lines, 2 for medium, 3 for thick. A cosmetic pen takes a step as
    // one device pixel, whatever the painter's transform; otherwise it is 10 units, so medium is
    // 20.
    double w;
    switch (b.Style) {
    case F1::BorderMedium: w = 2; break;
    case F1::BorderThick: case F1::BorderDouble: w = 3; break;
    default: w = 1; break;
    }
    QPen pen(c);
    if (o.Cosmetic) {
        pen.setCosmetic(true);
        pen.setWidthF(w);
    } else {
        pen.setWidthF(w * 10);  // half a point per step
    }
    // Square caps reach half the pen width past the ends, which fills the corner where two borders
    // meet.
    pen.setCapStyle(Qt::SquareCap);
    switch (b.Style) {
    case F1::BorderDashed: pen.setStyle(Qt::DashLine); break;
    case F1::BorderDotted: case F1::BorderHair: pen.setStyle(Qt::DotLine); break;
    default: break;
    }
    return pen;
}

// Width of an area's rows or columns in the painter's units, measured from the sheet
// (parts outside the drawn axis count with their real sizes).
double sheetPaintSpan(const TAxis& axis, int first, int last, bool rows, const TF1Book61& book, int sheet,
                      const TF1Sheet& s, double scale)
{
    // An empty range (last before first) gives 0. PaintCells relies on this when the first drawn
    // cell is also the first of its merged area.
    double total = 0;
    for (int i = first; i <= last; ++i) {
        const int slot = axis.Slot(i);
        if (slot >= 0) {
            total += axis.Size[size_t(slot)];
            continue;
        }
        if (rows) {
            const TF1RowData* rd = s.Row(i);
            if (!(rd && rd->Hidden))
                total += book.RowHeightOf(sheet, i) * scale;
        } else {
            const TF1ColData* cd = s.Col(i);
            if (!(cd && cd->Hidden))
                total += book.ColWidthTwipsOf(sheet, i) * scale;
        }
    }
    return total;
}

bool sheetPaintIsEmpty(const TF1Sheet& s, int row, int col)
{
    const TF1Cell* c = s.Cell(row, col);
    // A blank cell inside a merged area does not count as empty, so a neighbour's text does not
    // run into the area.
    return (!c || c->IsBlank()) && !s.MergeAt(row, col);
}

} // namespace

void PaintCells(QPainter& p, const TF1Book61& book, int sheet, const TAxis& rows, const TAxis& cols,
                const TPaintOptions& o)
{
    // Must come before the calls of front() below, which need a non-empty list.
    if (rows.Index.empty() || cols.Index.empty())
        return;
    const TF1Sheet& s = book.SheetData(sheet);
    // Ratio of painter units to sheet twips, from the first drawn row.
    double scale = 1;
    for (std::size_t i = 0; i < rows.Index.size(); ++i) {
        // A row of 300 twips drawn 30 units high gives a scale of 0.1. Rows without height are
        // passed over, which also avoids dividing by zero.
        const int h = book.RowHeightOf(sheet, rows.Index[i]);
        if (h > 0) {
            scale = rows.Size[i] / h;
            break;
        }
    }
    // The box around everything drawn; merged areas and overflowing texts are cut to it.
    const QRectF area(cols.Pos.front(), rows.Pos.front(), cols.End() - cols.Pos.front(), rows.End() - rows.Pos.front());

    // The cells to draw: every drawn cell, merged areas once.
    std::vector<TSheetPaintCell> cells;
    std::vector<const TF1Range*> mergesDone;
    for (std::size_t ri = 0; ri < rows.Index.size(); ++ri) {
        const int r = rows.Index[ri];
        for (std::size_t ci = 0; ci < cols.Index.size(); ++ci) {
            const int c = cols.Index[ci];
            const QRectF cell(cols.Pos[ci], rows.Pos[ri], cols.Size[ci], rows.Size[ri]);
            const TF1Range* m = s.MergeAt(r, c);
            if (!m) {
                cells.push_back({r, c, cell, cell, nullptr});
                continue;
            }
            // Areas are told apart by address, so this relies on MergeAt giving the same pointer
            // for every cell of an area.
            if (std::find(mergesDone.begin(), mergesDone.end(), m) != mergesDone.end())
                continue;
            mergesDone.push_back(m);
            // The merged area's rectangle: from this (first drawn) cell back to the area's start.
            const double left = cols.Pos[ci] - sheetPaintSpan(cols, m->Col1, c - 1, false, book, sheet, s, scale);
            const double top = rows.Pos[ri] - sheetPaintSpan(rows, m->Row1, r - 1, true, book, sheet, s, scale);
            const double w = sheetPaintSpan(cols, m->Col1, m->Col2, false, book, sheet, s, scale);
            const double h = sheetPaintSpan(rows, m->Row1, m->Row2, true, book, sheet, s, scale);
            const QRectF full(left, top, w, h);
            // Text and format come from the area's first cell even when that cell is not drawn
            // itself. The full rectangle places the text; the visible part limits fill and
            // clipping.
            cells.push_back({m->Row1, m->Col1, full, full.intersected(area), m});
        }
    }

    // Paired with the restore at the end, so the caller gets back its own pen, font and clip.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Grid lines.
    if (o.GridLines) {
        QPen pen(o.GridColor);
        if (o.Cosmetic) {
            pen.setCosmetic(true);
            pen.setWidth(1);
        } else {
            pen.setWidthF(5);
        }
        p.setPen(pen);
        // The loop runs one past the last index to draw the closing line at the axis end.
        for (std::size_t ci = 0; ci <= cols.Index.size(); ++ci) {
            const double x = ci < cols.Index.size() ? cols.Pos[ci] : cols.End();
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        for (std::size_t ri = 0; ri <= rows.Index.size(); ++ri) {
            const double y = ri < rows.Index.size() ? rows.Pos[ri] : rows.End();
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }
    // Fills; merged areas hide the grid inside them.
    for (const TSheetPaintCell& pc : cells) {
        const TF1Format& f = book.CellFormat(sheet, pc.Row, pc.Col);
        QColor fill;
        // A solid pattern takes the foreground colour; other patterns are drawn as a flat fill in
        // the background colour. In black and white patterns are left out, but a merged area still
        // turns white to hide the grid lines crossing it.
        if (f.PatternStyle != F1::PatternNone && !o.BlackAndWhite)
            fill = ColorOf(f.PatternStyle == F1::PatternSolid ? f.PatternFG : f.PatternBG, Qt::white);
        else if (pc.Merge)
            fill = Qt::white;
        // A QColor that was not assigned is invalid and here means there is nothing to fill.
        if (!fill.isValid())
            continue;
        QRectF r = pc.Visible;
        // The white fill is drawn in a little so that the grid lines around the area stay visible.
        if (o.GridLines && pc.Merge && f.PatternStyle == F1::PatternNone) {
            const double d = o.Cosmetic ? o.PixelTwips * scale : 5;
            r.adjust(d, d, -d / 2, -d / 2);
        }
        p.fillRect(r, fill);
    }
    // Texts.
    for (const TSheetPaintCell& pc : cells) {
        const TF1Cell* cell = s.Cell(pc.Row, pc.Col);
        if (!cell || cell->Kind == F1::ValueKind::Empty)
            continue;
        if (!o.ShowZeroValues && cell->Kind == F1::ValueKind::Number && cell->Number == 0)
            continue;
        const TF1FormattedText ft = book.DisplayTextEx(sheet, pc.Row, pc.Col);
        if (ft.Text.isEmpty())
            continue;
        const TF1Format& f = book.CellFormat(sheet, pc.Row, pc.Col);
        QFont font = FontOf(f.Font);
        // The font is sized in painter units: 200 twentieths of a point at scale 0.1 give 20
        // pixels.
        font.setPixelSize(std::max(1, int(std::lround(f.Font.Size20 * scale))));
        // A colour that comes with the formatted text wins over the cell's font colour; if both
        // are automatic, the text is black.
        QColor color = ColorOf(ft.Color != F1::ColorAutomatic ? ft.Color : f.Font.Color, Qt::black);
        if (o.BlackAndWhite)
            color = Qt::black;
        p.setFont(font);
        p.setPen(color);
        // A margin of 30 sheet twips, or 1.5 points, is kept at the left and right of the text.
        const double pad = 30 * scale;
        int h = f.HAlign;
        // General alignment depends on the value: numbers go right, texts left and other kinds to
        // the centre.
        if (h == F1::HAlignGeneral)
            h = cell->Kind == F1::ValueKind::Number ? F1::HAlignRight
              : (cell->Kind == F1::ValueKind::Text ? F1::HAlignLeft : F1::HAlignCenter);
        Qt::Alignment align;
        switch (h) {
        case F1::HAlignCenter: case F1::HAlignCenterAcross: align = Qt::AlignHCenter; break;
        case F1::HAlignRight: align = Qt::AlignRight; break;
        case F1::HAlignJustify: align = f.WordWrap ? Qt::AlignJustify : Qt::AlignLeft; break;
        default: align = Qt::AlignLeft; break;
        }
        align |= f.VAlign == F1::VAlignTop ? Qt::AlignTop : f.VAlign == F1::VAlignCenter ? Qt::AlignVCenter : Qt::AlignBottom;
        QRectF textRect = pc.Rect.adjusted(pad, 0, -pad, 0);
        QRectF clip = pc.Visible;
        QString text = ft.Text;
        const QFontMetricsF fm(font, p.device());
        const bool isNumber = cell->Kind == F1::ValueKind::Number;
        int textFlags = 0;
        // Wrapped or multi-line text is left to drawText within the cell; the measuring and
        // overflow below are for single lines only.
        if (f.WordWrap || text.contains(u'\n')) {
            textFlags = Qt::TextWordWrap;
        } else {
            const double need = fm.horizontalAdvance(text);
            if (need > textRect.width()) {
                if (isNumber) {
                    // A number that does not fit shows "#" signs, as the control does.
                    const int n = std::max(1, int(textRect.width() / std::max(1.0, fm.horizontalAdvance(u'#'))));
                    text = QString(n, u'#');
                } else if (!pc.Merge && h != F1::HAlignFill) {
                    // A text runs over the empty cells beside it.
                    const int slot = cols.Slot(pc.Col);
                    double extraRight = 0, extraLeft = 0;
                    if (align & (Qt::AlignLeft | Qt::AlignHCenter)) {
                        // Neighbours are taken one by one until the text fits. A text needing 250
                        // in a width of 90, with free neighbours of 100 each, takes two of them:
                        // 190 is too little, 290 is enough.
                        for (std::size_t k = size_t(slot) + 1; k < cols.Index.size() && need > textRect.width() + extraRight; ++k) {
                            // Entries next to each other in the list need not be adjacent columns,
                            // for example where title columns meet the body. The text stops at
                            // such a gap as well as at a filled cell.
                            if (cols.Index[k] != cols.Index[k - 1] + 1 || !sheetPaintIsEmpty(s, pc.Row, cols.Index[k]))
                                break;
                            extraRight += cols.Size[k];
                        }
                    }
                    if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
                        for (int k = slot - 1; k >= 0 && need > textRect.width() + extraLeft; --k) {
                            if (cols.Index[size_t(k)] != cols.Index[size_t(k) + 1] - 1 ||
                                !sheetPaintIsEmpty(s, pc.Row, cols.Index[size_t(k)]))
                                break;
                            extraLeft += cols.Size[size_t(k)];
                        }
                    }
                    if (align & Qt::AlignHCenter) {
                        // Both sides grow by the smaller amount so the text stays centred on its
                        // own cell: 40 free at the left and 100 at the right give 40 each.
                        const double grow = std::min(extraLeft, extraRight);
                        textRect.adjust(-grow, 0, grow, 0);
                        clip.adjust(-grow, 0, grow, 0);
                    } else {
                        textRect.adjust(-extraLeft, 0, extraRight, 0);
                        clip.adjust(-extraLeft, 0, extraRight, 0);
                    }
                }
            } else if (h == F1::HAlignFill && need > 0) {
                // Fill alignment repeats the text in whole copies: one 30 wide in a space of 100
                // appears 3 times.
                text = text.repeated(std::max(1, int(textRect.width() / need)));
            }
        }
        // Saved for each text, since the clip and the rotation set below must not carry over to
        // the next cell.
        p.save();
        // Intersecting keeps any clip the caller has set, and the drawn area bounds texts that run
        // over their neighbours.
        p.setClipRect(clip.intersected(area), Qt::IntersectClip);
        if (f.Rotation == 255) {
            // Letters stacked one under the other.
            QString stacked;
            for (QChar ch : text)
                stacked += ch, stacked += u'\n';
            // The last line feed would add an empty line and push the letters off centre.
            stacked.chop(1);
            p.drawText(pc.Rect, Qt::AlignCenter, stacked);
        } else if (f.Rotation != 0) {
            // Turned text: counter-clockwise for positive degrees, around the cell's centre.
            const double deg = std::clamp(f.Rotation, -90, 90);
            const bool steep = std::abs(deg) >= 45;
            // The box is centred on the origin, which is moved to the cell's centre below. From 45
            // degrees up its sides are exchanged so that the text runs along the cell's height: a
            // cell 40 wide and 120 high at 90 degrees gets a box 120 wide and 40 high, which
            // covers the cell again once turned.
            const QRectF box(-(steep ? pc.Rect.height() : pc.Rect.width()) / 2, -(steep ? pc.Rect.width() : pc.Rect.height()) / 2,
                             steep ? pc.Rect.height() : pc.Rect.width(), steep ? pc.Rect.width() : pc.Rect.height());
            p.translate(pc.Rect.center());
            // QPainter turns clockwise for positive angles, hence the minus sign.
            p.rotate(-deg);
            p.drawText(box.adjusted(pad, 0, -pad, 0), Qt::AlignCenter | textFlags, text);
        } else {
            p.drawText(textRect, int(align) | textFlags, text);
        }
        p.restore();
    }
    // Borders: each side of a cell's own format; inside a merged area only its outer edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    // This goes over the drawn cells and not the gathered list, because the outer edges of a
    // merged area take their borders from the cells lying along them.
    for (std::size_t ri = 0; ri < rows.Index.size(); ++ri) {
        const int r = rows.Index[ri];
        for (std::size_t ci = 0; ci < cols.Index.size(); ++ci) {
            const int c = cols.Index[ci];
            const TF1Cell* cell = s.Cell(r, c);
            // A cell that is not stored may still have a format, so the book is asked for its id.
            const uint32_t id = cell ? cell->FormatId : book.CellFormatId(sheet, r, c);
            if (id == 0)
                continue;
            const TF1Format& f = book.FormatById(id);
            const QRectF rc(cols.Pos[ci], rows.Pos[ri], cols.Size[ci], rows.Size[ri]);
            const TF1Range* m = s.MergeAt(r, c);
            // The order is left, right, top, bottom and must match the indexes of Borders. In an
            // area over columns 2 to 4, a cell in column 3 draws neither its left nor its right
            // border.
            const bool edge[4] = {!m || c == m->Col1, !m || c == m->Col2, !m || r == m->Row1, !m || r == m->Row2};
            for (int side = 0; side < 4; ++side) {
                const TF1Border& b = f.Borders[size_t(side)];
                if (b.Style == F1::BorderNone || !edge[side])
                    continue;
                QLineF line;
                switch (side) {
                case F1::BorderLeft: line = QLineF(rc.topLeft(), rc.bottomLeft()); break;
                case F1::BorderRight: line = QLineF(rc.topRight(), rc.bottomRight()); break;
                case F1::BorderTop: line = QLineF(rc.topLeft(), rc.topRight()); break;
                default: line = QLineF(rc.bottomLeft(), rc.bottomRight()); break;
                }
                if (b.Style == F1::BorderDouble) {
                    QPen pen = sheetPaintBorderPen(b, o);
                    pen.setWidthF(o.Cosmetic ? 1 : 8);
                    p.setPen(pen);
                    // A double border is two thin lines, one on each side of the cell's edge.
                    // Sides 0 and 1 are vertical, so they are shifted across; the others are
                    // shifted up and down.
                    const double d = o.Cosmetic ? o.PixelTwips * scale : 15;
                    const QPointF shift = side < 2 ? QPointF(d, 0) : QPointF(0, d);
                    p.drawLine(line.translated(-shift));
                    p.drawLine(line.translated(shift));
                    continue;
                }
                p.setPen(sheetPaintBorderPen(b, o));
                p.drawLine(line);
            }
        }
    }
    p.restore();
}

namespace {

// Place of a zero-based fractional anchor (1.5 = the middle of the second column) along an
// axis; rows or columns outside the drawn ones count with their sizes in the sheet.
double sheetPaintAnchor(const TAxis& axis, double anchor, bool rows, const TF1Book61& book, int sheet, double scale)
{
    if (axis.Index.empty())
        return 0;
    // The whole part picks the row or column, counted from 1, and the rest is the share of its
    // size: 1.5 gives index 2 and 0.5.
    const int index = int(std::floor(anchor)) + 1;
    const double frac = anchor - std::floor(anchor);
    auto size = [&](int i) {
        if (i < 1)
            return 0.0;
        const TF1Sheet& s = book.SheetData(sheet);
        if (rows) {
            const TF1RowData* rd = s.Row(i);
            return rd && rd->Hidden ? 0.0 : book.RowHeightOf(sheet, i) * scale;
        }
        const TF1ColData* cd = s.Col(i);
        return cd && cd->Hidden ? 0.0 : book.ColWidthTwipsOf(sheet, i) * scale;
    };
    const int slot = axis.Slot(index);
    if (slot >= 0)
        return axis.Pos[size_t(slot)] + frac * axis.Size[size_t(slot)];
    const int last = axis.Index.back();
    if (index > last) {
        double pos = axis.End();
        // The sizes between the last drawn index and the anchor are added from the sheet. The
        // limit of 1e7 ends the loop early for an anchor far away, where the exact place no longer
        // matters for drawing.
        for (int i = last + 1; i < index && pos < 1e7; ++i)
            pos += size(i);
        return pos + frac * size(index);
    }
    // Before the drawn ones (or in a gap): measured back from the first one after it.
    std::size_t k = 0;
    while (k < axis.Index.size() && axis.Index[k] < index)
        ++k;
    if (k >= axis.Index.size())
        k = axis.Index.size() - 1;
    // With columns 20 wide and drawing starting at column 5 in place 100, the anchor 2.5 falls in
    // column 3: columns 3 and 4 are taken off, half of column 3 is added, and the result is 70.
    double pos = axis.Pos[k];
    for (int i = index; i < axis.Index[k] && pos > -1e7; ++i)
        pos -= size(i);
    return pos + frac * size(index);
}

// Follows the same rule as PaintCells, so objects and cells line up. Without any row of positive
// height it gives 1.
double sheetPaintScale(const TF1Book61& book, int sheet, const TAxis& rows)
{
    for (std::size_t i = 0; i < rows.Index.size(); ++i) {
        const int h = book.RowHeightOf(sheet, rows.Index[i]);
        if (h > 0)
            return rows.Size[i] / h;
    }
    return 1;
}

} // namespace

QRectF ObjectRect(const TF1Book61& book, int sheet, const TAxis& rows, const TAxis& cols, const TF1DrawingObject& o)
{
    const double k = sheetPaintScale(book, sheet, rows);
    const double x1 = sheetPaintAnchor(cols, o.Col1, false, book, sheet, k);
    const double x2 = sheetPaintAnchor(cols, o.Col2, false, book, sheet, k);
    const double y1 = sheetPaintAnchor(rows, o.Row1, true, book, sheet, k);
    const double y2 = sheetPaintAnchor(rows, o.Row2, true, book, sheet, k);
    // The second corner may lie left of or above the first; normalizing gives a proper rectangle
    // but loses the direction, which PaintObjects takes from the anchors again for lines.
    return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
}

void PaintObjects(QPainter& p, const TF1Book61& book, int sheet, const TAxis& rows, const TAxis& cols)
{
    const TF1Sheet& s = book.SheetData(sheet);
    if (s.Objects.empty() || rows.Index.empty() || cols.Index.empty())
        return;
    // Decoded pictures are kept between calls, with the picture's bytes as the key. Each costs 1,
    // so up to 64 stay and the least recently used go first.
    static QCache<QByteArray, QImage> images(64);
    const double k = sheetPaintScale(book, sheet, rows);
    p.save();
    // Captions and list items use the font of format 0, scaled like the cell texts.
    QFont font = FontOf(book.FormatById(0).Font);
    font.setPixelSize(std::max(1, int(std::lround(book.FormatById(0).Font.Size20 * k))));
    p.setFont(font);
    for (const TF1DrawingObject& o : s.Objects) {
        const QRectF r = ObjectRect(book, sheet, rows, cols, o);
        if (r.isEmpty())
            continue;
        QPen pen(Qt::black);
        // A cosmetic pen keeps outlines equally thin under any transform of the painter.
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (o.Type) {
        case F1::ObjPicture: {
            QImage* img = images.object(o.Picture);
            if (!img) {
                img = new QImage(QImage::fromData(o.Picture));
                // The cache takes ownership, so the image must not be deleted here. Bytes that
                // cannot be decoded are cached as a null image, which saves another attempt, and
                // nothing is drawn for them.
                images.insert(o.Picture, img, 1);
            }
            if (img && !img->isNull())
                p.drawImage(r, *img);
            break;
        }
        case F1::ObjComboBox: {
            // A drop-down list: the chosen item and the arrow button.
            p.fillRect(r, Qt::white);
            p.drawRect(r);
            // The arrow button is square but takes at most a third of the width: 20 in a box of 90
            // by 20, 10 in one of 30 by 20.
            const double bw = std::min(r.height(), r.width() / 3);
            const QRectF button(r.right() - bw, r.top(), bw, r.height());
            p.fillRect(button, QColor(0xE0, 0xE0, 0xE0));
            p.drawRect(button);
            const QPointF c = button.center();
            const double a = bw / 5;
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygonF({QPointF(c.x() - a, c.y() - a / 2), QPointF(c.x() + a, c.y() - a / 2),
                                     QPointF(c.x(), c.y() + a / 2)}));
            p.setBrush(Qt::NoBrush);
            // Selected counts from 0; a value outside the list shows an empty box.
            const QString text = o.Selected >= 0 && o.Selected < o.Items.size() ? o.Items[o.Selected] : QString();
            p.drawText(r.adjusted(a, 0, -bw, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
            break;
        }
        case F1::ObjOval:
            p.drawEllipse(r);
            break;
        case F1::ObjLine:
            // The ends are chosen from the anchors' order to restore the line's slope: with Col1
            // below Col2 and Row1 above Row2 in value, it runs from bottom left to top right.
            p.drawLine(QLineF(QPointF(o.Col1 <= o.Col2 ? r.left() : r.right(), o.Row1 <= o.Row2 ? r.top() : r.bottom()),
                              QPointF(o.Col1 <= o.Col2 ? r.right() : r.left(), o.Row1 <= o.Row2 ? r.bottom() : r.top())));
            break;
        case F1::ObjButton:
            p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, o.Text);
            break;
        case F1::ObjCheckBox: {
            // The box is 0.6 of the smaller side and the caption starts at 1.4 box widths: 12 and
            // 16.8 for a height of 20.
            const double b = std::min(r.height(), r.width()) * 0.6;
            p.drawRect(QRectF(r.left(), r.center().y() - b / 2, b, b));
            p.drawText(r.adjusted(b * 1.4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, o.Text);
            break;
        }
        // Types without a case of their own are drawn as a frame, with their text wrapped and
        // centred inside.
        default:
            p.drawRect(r);
            if (!o.Text.isEmpty())
                p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, o.Text);
            break;
        }
    }
    p.restore();
}

} // namespace uSheetPainter
