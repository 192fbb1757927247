/*
 * Shows one sheet at a time of a book that the widget creates itself, with headings, frozen panes,
 * in-cell editing, an edit bar and sheet tabs. The book holds the current sheet, selection, first
 * row and column and scale; the widget adds the drag, anchor and edit state. Painting, hit-testing
 * and placing the editor all rebuild the visible rows and columns with BuildAxes, so they agree
 * with each other. Input handlers change the book first and then bring scroll bars, editor and
 * viewport into line. FSyncing is set while the scroll bars are filled from the book, so that they
 * do not write back into it. The functions at the end let separate header widgets follow a main
 * one.
 */
#include "platform/sheetview/uSheetWidget.h"

#include "platform/sheetview/uSheetPainter.h"
#include "platform/sheetview/uSheetPrint.h"
#include "platform/workbook/uF1Reference.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <cmath>

using uSheetPainter::TAxis;

TSheetWidget::TSheetWidget(QWidget* parent) : QAbstractScrollArea(parent)
{
    FBook = new TF1Book61(this);
    FBook->setObjectName(QStringLiteral("Book"));
    FBook->InitializeControl();
    setFocusPolicy(Qt::StrongFocus);
    // QAbstractScrollArea passes the viewport's mouse and drag events to the handlers below with
    // positions in viewport pixels, so tracking and drops are switched on there.
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    // A child of the viewport, so that the rectangles of RangeRect can be used for it directly.
    // The edit bar and the tabs are children of the widget and stand in the margins around the
    // viewport.
    FEditor = new QLineEdit(viewport());
    FEditor->setObjectName(QStringLiteral("CellEditor"));
    FEditor->hide();
    FEditor->setFrame(false);
    FEditor->installEventFilter(this);
    FEditBar = new QLineEdit(this);
    FEditBar->setObjectName(QStringLiteral("EditBar"));
    FEditBar->hide();
    FEditBar->installEventFilter(this);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("SheetTabs"));
    FTabs->setShape(QTabBar::RoundedSouth);
    FTabs->setExpanding(false);
    FTabs->setDrawBase(false);
    // Tabs count from 0, sheets from 1.
    connect(FTabs, &QTabBar::currentChanged, this, [this](int index) { SetSheet(index + 1); });
    // A change raised while the scroll bars are being set is skipped, since UpdateScrollBars would
    // otherwise start itself again.
    connect(FBook, &TF1Book61::Changed, this, [this] {
        if (!FSyncing) {
            UpdateScrollBars();
            viewport()->update();
        }
    });
    // Enter in the edit bar writes to the active cell without opening the cell editor. A listener
    // of EndEdit can prevent that through cancel.
    connect(FEditBar, &QLineEdit::returnPressed, this, [this] {
        QString text = FEditBar->text();
        bool cancel = false;
        emit EndEdit(text, cancel);
        if (!cancel)
            FBook->SetEntryRC(FBook->Row(), FBook->Col(), text);
        viewport()->update();
    });
    UpdateScrollBars();
}

TSheetWidget::~TSheetWidget() = default;

// A twip is 1/1440 inch. At 96 dpi and a scale of 100 this gives 96 / 1440, or 15 twips to a
// pixel; at a scale of 200 it is 7.5 twips.
double TSheetWidget::PixelsPerTwip() const
{
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return FBook->ViewScale() / 100.0 * dpi / 1440.0;
}

int TSheetWidget::EditBarHeight() const { return FBook->ShowEditBar() ? FEditBar->sizeHint().height() : 0; }

// A HdrWidth of 0 or more is a width in twips. A negative one means automatic: room for a
// five-digit number plus 8 pixels, at least 30, then scaled like the cells.
int TSheetWidget::RowHeadingWidth() const
{
    if (!FBook->ShowRowHeading())
        return 0;
    if (FBook->HdrWidth() >= 0)
        return int(std::lround(FBook->HdrWidth() * PixelsPerTwip()));
    return int(std::lround(std::max(30.0, fontMetrics().horizontalAdvance(QStringLiteral("65536")) + 8.0) *
                           FBook->ViewScale() / 100.0));
}

// Follows the same rule as RowHeadingWidth: a negative HdrHeight means automatic, here the default
// row height and one pixel more.
int TSheetWidget::ColHeadingHeight() const
{
    if (!FBook->ShowColHeading())
        return 0;
    if (FBook->HdrHeight() >= 0)
        return int(std::lround(FBook->HdrHeight() * PixelsPerTwip()));
    return int(std::lround(F1::DefaultRowHeight * PixelsPerTwip())) + 1;
}

// Rows and columns on the screen: frozen ones first, then from TopRow / LeftCol on.
void TSheetWidget::BuildAxes(TAxis& rows, TAxis& cols, int& frozenRowsEnd, int& frozenColsEnd) const
{
    // Positions are viewport pixels and start behind the headings, so hit-testing can compare them
    // with mouse positions as they are.
    const double k = PixelsPerTwip();
    const int sheet = FBook->Sheet();
    const TF1Sheet& s = FBook->SheetData(sheet);
    const QSize vp = viewport()->size();
    // One axis: the frozen rows (columns) first, then from the first scrolled one on until
    // the viewport is full; hidden ones take no space. Returns the count of frozen ones.
    auto fill = [&](TAxis& axis, double pos, double limit, int fixedFirst, int fixedCount, int scrollFirst,
                    int maxIndex, auto hidden, auto size) {
        // The frozen ones are listed without regard to the limit, so that the returned count is
        // complete even in a small window.
        if (fixedCount > 0) {
            for (int i = fixedFirst; i < fixedFirst + fixedCount && i <= maxIndex; ++i) {
                if (hidden(i))
                    continue;
                const double sz = size(i) * k;
                axis.Add(i, pos, sz);
                pos += sz;
            }
            // Keeps a frozen row from being listed twice: with rows 1 and 2 frozen and TopRow at
            // 1, the scrolled part starts at 3.
            scrollFirst = std::max(scrollFirst, fixedFirst + fixedCount);
        }
        // This is a count of slots in the axis, not a row number: three frozen rows of which one
        // is hidden give 2. Callers split the axis at this slot.
        const int frozen = int(axis.Index.size());
        // The test is made before adding, so the last one listed may be cut off by the edge of the
        // viewport.
        for (int i = scrollFirst; i <= maxIndex && pos < limit; ++i) {
            if (hidden(i))
                continue;
            const double sz = size(i) * k;
            axis.Add(i, pos, sz);
            pos += sz;
        }
        return frozen;
    };
    frozenRowsEnd = fill(rows, ColHeadingHeight(), vp.height(), s.FixedRow, s.FixedRows, FBook->TopRow(), F1::MaxRow,
                         [&](int r) { const TF1RowData* rd = s.Row(r); return rd && rd->Hidden; },
                         [&](int r) { return FBook->RowHeightOf(sheet, r); });
    frozenColsEnd = fill(cols, RowHeadingWidth(), vp.width(), s.FixedCol, s.FixedCols, FBook->LeftCol(), F1::MaxCol,
                         [&](int c) { const TF1ColData* cd = s.Col(c); return cd && cd->Hidden; },
                         [&](int c) { return FBook->ColWidthTwipsOf(sheet, c); });
}

// The order matters, as later layers cover earlier ones: cells, objects, selection, active cell,
// frozen lines, and finally the headings with the corner on top.
void TSheetWidget::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect vr = viewport()->rect();
    p.fillRect(vr, Qt::white);
    TAxis rows, cols;
    int frozenRows = 0, frozenCols = 0;
    BuildAxes(rows, cols, frozenRows, frozenCols);
    const int sheet = FBook->Sheet();
    const TF1Sheet& s = FBook->SheetData(sheet);
    const int hw = RowHeadingWidth(), hh = ColHeadingHeight();

    uSheetPainter::TPaintOptions o;
    o.GridLines = FBook->ShowGridLines();
    o.ShowZeroValues = FBook->ShowZeroValues();
    o.Cosmetic = true;
    // The inverse of PixelsPerTwip: 15 at 96 dpi and a scale of 100.
    o.PixelTwips = 1 / PixelsPerTwip();
    // The four panes: frozen corner, frozen rows, frozen columns and the scrolled part, each
    // clipped so that a merged area does not spill over the frozen lines.
    auto part = [](const TAxis& a, int from, int to) {
        TAxis out;
        for (int i = from; i < to; ++i)
            out.Add(a.Index[size_t(i)], a.Pos[size_t(i)], a.Size[size_t(i)]);
        return out;
    };
    const int nr = int(rows.Index.size()), nc = int(cols.Index.size());
    const TAxis rowParts[2] = {part(rows, 0, frozenRows), part(rows, frozenRows, nr)};
    const TAxis colParts[2] = {part(cols, 0, frozenCols), part(cols, frozenCols, nc)};
    for (const TAxis& rp : rowParts)
        for (const TAxis& cp : colParts) {
            // Without frozen rows or columns a part is empty and has no front() for the clip
            // rectangle below.
            if (rp.Index.empty() || cp.Index.empty())
                continue;
            p.save();
            p.setClipRect(QRectF(cp.Pos.front(), rp.Pos.front(), cp.End() - cp.Pos.front(), rp.End() - rp.Pos.front()));
            uSheetPainter::PaintCells(p, *FBook, sheet, rp, cp, o);
            p.restore();
        }

    // Drawing objects over the cells (not over the headings).
    p.save();
    p.setClipRect(QRect(hw, hh, vr.width() - hw, vr.height() - hh));
    uSheetPainter::PaintObjects(p, *FBook, sheet, rows, cols);
    p.restore();

    // Selection and the active cell.
    const QColor selFill(0x33, 0x66, 0xCC, 40);
    for (const TF1Range& r : s.Selection) {
        const QRect rc = RangeRect(r.Row1, r.Col1, r.Row2, r.Col2);
        // A single selected cell gets no tint, because the frame drawn below marks it already.
        if (!rc.isEmpty() && !(r.Row1 == r.Row2 && r.Col1 == r.Col2) && !s.MergeAt(r.Row1, r.Col1))
            p.fillRect(rc, selFill);
    }
    // If the active cell lies in a merged area, the frame goes around the whole area.
    const TF1Range* am = s.MergeAt(FBook->Row(), FBook->Col());
    const QRect ac = am ? RangeRect(am->Row1, am->Col1, am->Row2, am->Col2)
                        : RangeRect(FBook->Row(), FBook->Col(), FBook->Row(), FBook->Col());
    if (!ac.isEmpty()) {
        QPen pen(Qt::black, 2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // drawRect puts its right and bottom lines one pixel beyond the rectangle's size, hence
        // the -1.
        p.drawRect(ac.adjusted(0, 0, -1, -1));
    }
    // Frozen pane lines.
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    // frozenRows counts slots, so the last frozen row is at frozenRows - 1 and the line runs along
    // its lower edge.
    if (frozenRows > 0 && frozenRows <= nr) {
        const int y = int(std::lround(rows.Pos[size_t(frozenRows - 1)] + rows.Size[size_t(frozenRows - 1)]));
        p.drawLine(0, y, vr.width(), y);
    }
    if (frozenCols > 0 && frozenCols <= nc) {
        const int x = int(std::lround(cols.Pos[size_t(frozenCols - 1)] + cols.Size[size_t(frozenCols - 1)]));
        p.drawLine(x, 0, x, vr.height());
    }

    // Headings and the corner.
    const QColor headBg = FHeadingColor.isValid() ? FHeadingColor : QColor(0xEC, 0xEC, 0xEC);
    const QColor headSel = headBg.darker(115), headLine(0x9A, 0x9A, 0x9A);
    QFont hf = font();
    // pointSizeF returns -1 for a font set in pixels; the lower limit of 4 also covers that case
    // and very small scales.
    hf.setPointSizeF(std::max(4.0, hf.pointSizeF() * FBook->ViewScale() / 100.0));
    p.setFont(hf);
    auto selectedRow = [&](int r) {
        for (const TF1Range& g : s.Selection) if (r >= g.Row1 && r <= g.Row2) return true;
        return false;
    };
    auto selectedCol = [&](int c) {
        for (const TF1Range& g : s.Selection) if (c >= g.Col1 && c <= g.Col2) return true;
        return false;
    };
    if (hh > 0) {
        for (int i = 0; i < nc; ++i) {
            const QRectF r(cols.Pos[size_t(i)], 0, cols.Size[size_t(i)], hh);
            p.fillRect(r, selectedCol(cols.Index[size_t(i)]) ? headSel : headBg);
            p.setPen(headLine);
            p.drawRect(r.adjusted(0, 0, 0, -1));
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, F1Ref::ColumnName(cols.Index[size_t(i)]));
        }
        // Fills the strip behind the last column when the columns end before the viewport does.
        p.fillRect(QRectF(cols.End(), 0, vr.width() - cols.End(), hh), headBg);
    }
    if (hw > 0) {
        for (int i = 0; i < nr; ++i) {
            const QRectF r(0, rows.Pos[size_t(i)], hw, rows.Size[size_t(i)]);
            p.fillRect(r, selectedRow(rows.Index[size_t(i)]) ? headSel : headBg);
            p.setPen(headLine);
            p.drawRect(r.adjusted(0, 0, -1, 0));
            p.setPen(Qt::black);
            p.drawText(r, Qt::AlignCenter, QString::number(rows.Index[size_t(i)]));
        }
        p.fillRect(QRectF(0, rows.End(), hw, vr.height() - rows.End()), headBg);
    }
    if (hw > 0 && hh > 0) {
        p.fillRect(QRect(0, 0, hw, hh), headBg);
        p.setPen(headLine);
        p.drawRect(QRect(0, 0, hw - 1, hh - 1));
    }
}

// Gives the bounding rectangle, in viewport pixels, of those rows and columns of the range that
// are on the screen, cut to the viewport. It is empty when no row or no column of the range is
// listed, which callers test with isEmpty.
QRect TSheetWidget::RangeRect(int row1, int col1, int row2, int col2) const
{
    TAxis rows, cols;
    int fr = 0, fc = 0;
    BuildAxes(rows, cols, fr, fc);
    // The start values are impossible on purpose: any listed row or column replaces them, and an
    // end still at -1 means that nothing matched.
    double x1 = 1e18, y1 = 1e18, x2 = -1, y2 = -1;
    for (std::size_t i = 0; i < rows.Index.size(); ++i)
        if (rows.Index[i] >= row1 && rows.Index[i] <= row2) {
            y1 = std::min(y1, rows.Pos[i]);
            y2 = std::max(y2, rows.Pos[i] + rows.Size[i]);
        }
    for (std::size_t i = 0; i < cols.Index.size(); ++i)
        if (cols.Index[i] >= col1 && cols.Index[i] <= col2) {
            x1 = std::min(x1, cols.Pos[i]);
            x2 = std::max(x2, cols.Pos[i] + cols.Size[i]);
        }
    if (x2 < 0 || y2 < 0)
        return {};
    // A QRect made from two points includes both corners, hence the -1: columns from 100 to 164
    // give left 100, right 163 and a width of 64.
    return QRect(QPoint(int(std::lround(x1)), int(std::lround(y1))), QPoint(int(std::lround(x2)) - 1, int(std::lround(y2)) - 1))
        .intersected(viewport()->rect());
}

// Looks for the far edge of a column or row within 2 pixels of the pointer, in the heading strips
// only. The index is the one that ends at that edge, and start is its near edge, from which a drag
// measures the new size. On false the results are left unchanged.
bool TSheetWidget::HeadingBorderAt(const QPoint& pos, bool& isRow, int& index, double& start) const
{
    const int hw = RowHeadingWidth(), hh = ColHeadingHeight();
    TAxis rows, cols;
    int fr = 0, fc = 0;
    BuildAxes(rows, cols, fr, fc);
    if (pos.y() < hh && pos.x() >= hw) {
        for (std::size_t i = 0; i < cols.Index.size(); ++i)
            if (std::abs(pos.x() - (cols.Pos[i] + cols.Size[i])) <= 2) {
                isRow = false;
                index = cols.Index[i];
                start = cols.Pos[i];
                return true;
            }
    } else if (pos.x() < hw && pos.y() >= hh) {
        for (std::size_t i = 0; i < rows.Index.size(); ++i)
            if (std::abs(pos.y() - (rows.Pos[i] + rows.Size[i])) <= 2) {
                isRow = true;
                index = rows.Index[i];
                start = rows.Pos[i];
                return true;
            }
    }
    return false;
}

// Row and column are looked up separately, and 0 means none. Over a column heading the result is
// false, but col is still set; mousePressEvent relies on this to select whole columns and rows.
bool TSheetWidget::CellAt(const QPoint& pos, int& row, int& col) const
{
    TAxis rows, cols;
    int fr = 0, fc = 0;
    BuildAxes(rows, cols, fr, fc);
    row = col = 0;
    // The near edge belongs to the row and the far edge to the next one, so a point on a border
    // matches a single row.
    for (std::size_t i = 0; i < rows.Index.size(); ++i)
        if (pos.y() >= rows.Pos[i] && pos.y() < rows.Pos[i] + rows.Size[i]) { row = rows.Index[i]; break; }
    for (std::size_t i = 0; i < cols.Index.size(); ++i)
        if (pos.x() >= cols.Pos[i] && pos.x() < cols.Pos[i] + cols.Size[i]) { col = cols.Index[i]; break; }
    return row > 0 && col > 0;
}

void TSheetWidget::UpdateScrollBars()
{
    // setRange and setValue can call scrollContentsBy, which would write half-updated values back
    // into the book.
    FSyncing = true;
    // The bar counts rows, not pixels, and leaves 100 rows to scroll past the last one. LastRow 40
    // gives a maximum of 140; if TopRow is already 200, the maximum is 200, so that the value
    // still fits.
    verticalScrollBar()->setRange(1, std::clamp(std::max(FBook->LastRow() + 100, FBook->TopRow()), 1, F1::MaxRow));
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    verticalScrollBar()->setValue(FBook->TopRow());
    horizontalScrollBar()->setRange(1, std::clamp(std::max(FBook->LastCol() + 10, FBook->LeftCol()), 1, F1::MaxCol));
    horizontalScrollBar()->setPageStep(5);
    horizontalScrollBar()->setValue(FBook->LeftCol());
    FSyncing = false;
    UpdateEditBar();
}

void TSheetWidget::UpdateEditBar()
{
    const bool show = FBook->ShowEditBar();
    const int h = show ? FEditBar->sizeHint().height() : 0;
    // The sheet tabs stand below the cells, above the horizontal scroll bar.
    const bool tabs = FBook->ShowTabs() != 0;
    if (tabs) {
        // Adding, removing or choosing a tab emits currentChanged, which would call SetSheet in
        // the middle of this update.
        FTabs->blockSignals(true);
        // Tabs are reused: surplus ones go from the end, then missing ones are added and changed
        // names replaced. Tab i - 1 stands for sheet i.
        while (FTabs->count() > FBook->NumSheets())
            FTabs->removeTab(FTabs->count() - 1);
        for (int i = 1; i <= FBook->NumSheets(); ++i) {
            if (i > FTabs->count())
                FTabs->addTab(FBook->SheetName(i));
            else if (FTabs->tabText(i - 1) != FBook->SheetName(i))
                FTabs->setTabText(i - 1, FBook->SheetName(i));
        }
        FTabs->setCurrentIndex(FBook->Sheet() - 1);
        FTabs->blockSignals(false);
    }
    const int th = tabs ? FTabs->sizeHint().height() : 0;
    // The margins must be set before the viewport's geometry is read below, as the tabs are placed
    // by its lower edge.
    setViewportMargins(0, h, 0, th);
    FEditBar->setVisible(show);
    if (show) {
        FEditBar->setGeometry(frameWidth(), frameWidth(), width() - 2 * frameWidth(), h);
        // While the user types in the edit bar its text is left alone; otherwise any refresh would
        // overwrite it.
        if (!FEditBar->hasFocus())
            FEditBar->setText(FBook->EntryRC(FBook->Row(), FBook->Col()));
    }
    FTabs->setVisible(tabs);
    if (tabs) {
        const QRect vp = viewport()->geometry();
        FTabs->setGeometry(vp.left(), vp.bottom() + 1, std::min(vp.width(), FTabs->sizeHint().width()), th);
    }
}

// A sheet out of range or already current is ignored, so neither redraw nor signal follows.
void TSheetWidget::SetSheet(int sheet)
{
    if (sheet < 1 || sheet > FBook->NumSheets() || sheet == FBook->Sheet())
        return;
    // The open edit is finished before the switch, because EditEnd writes by row and column alone
    // and names no sheet.
    if (IsEditing())
        EditEnd();
    FBook->SetSheet(sheet);
    UpdateScrollBars();
    viewport()->update();
    emit SheetChanged();
}

// For use after the book was changed from outside: scroll bars, edit bar, tabs, an open editor and
// the cells are all brought up to date.
void TSheetWidget::RefreshView()
{
    UpdateScrollBars();
    PlaceEditor();
    viewport()->update();
}

void TSheetWidget::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

// The pixel offsets are not used, as the bars hold row and column numbers. Their values go to the
// book, and everything is drawn anew.
void TSheetWidget::scrollContentsBy(int, int)
{
    if (FSyncing)
        return;
    FBook->SetTopRow(verticalScrollBar()->value());
    FBook->SetLeftCol(horizontalScrollBar()->value());
    PlaceEditor();
    viewport()->update();
    emit TopLeftChanged();
}

int TSheetWidget::VisibleRowCount() const
{
    TAxis rows, cols;
    int fr = 0, fc = 0;
    BuildAxes(rows, cols, fr, fc);
    // Counts the scrolled rows less one, since the last may be cut off: 22 listed rows with 2
    // frozen give 19. At least 1, so that paging still moves in a tiny window.
    return std::max(1, int(rows.Index.size()) - fr - 1);
}

// Selects the block between the anchor and the given cell, in either direction: anchor (5, 3) and
// cell (2, 7) give rows 2 to 5 and columns 3 to 7. The anchor itself stays, so repeated calls turn
// about the same cell.
void TSheetWidget::SelectTo(int row, int col)
{
    FBook->SetSelection(std::min(FAnchorRow, row), std::min(FAnchorCol, col), std::max(FAnchorRow, row),
                        std::max(FAnchorCol, col));
    emit SelChange();
    UpdateEditBar();
    viewport()->update();
}

void TSheetWidget::ShowActiveCell()
{
    const TF1Sheet& s = FBook->SheetData(FBook->Sheet());
    // Scrolls one axis until the index stands wholly on the screen (frozen ones always do).
    auto bring = [this](int index, int frozenEnd, bool rowsAxis) {
        // frozenEnd is the first index after the frozen block, or 0 when nothing is frozen.
        if (index < frozenEnd)
            return false;
        const int first = rowsAxis ? FBook->TopRow() : FBook->LeftCol();
        auto setFirst = [&](int v) { rowsAxis ? FBook->SetTopRow(v) : FBook->SetLeftCol(v); };
        // A cell before the first scrolled one becomes the first itself.
        if (index < first) {
            setFirst(index);
            return true;
        }
        bool moved = false;
        // Sizes differ and hidden ones take no space, so the first index moves on one at a time
        // and the axes are rebuilt each time.
        for (;;) {
            TAxis rows, cols;
            int fr = 0, fc = 0;
            BuildAxes(rows, cols, fr, fc);
            const TAxis& a = rowsAxis ? rows : cols;
            const double limit = rowsAxis ? viewport()->height() : viewport()->width();
            const int slot = a.Slot(index);
            const int cur = rowsAxis ? FBook->TopRow() : FBook->LeftCol();
            // Ends once the far edge fits in the viewport. The second condition stops the loop for
            // a cell larger than the viewport, which can never fit.
            if ((slot >= 0 && a.Pos[size_t(slot)] + a.Size[size_t(slot)] <= limit) || cur >= index)
                return moved;
            setFirst(cur + 1);
            moved = true;
        }
    };
    // With FixedRow 1 and FixedRows 2 the limit is 3, so rows 1 and 2 need no scrolling.
    const bool movedRows = bring(FBook->Row(), s.FixedRows > 0 ? s.FixedRow + s.FixedRows : 0, true);
    const bool movedCols = bring(FBook->Col(), s.FixedCols > 0 ? s.FixedCol + s.FixedCols : 0, false);
    if (movedRows || movedCols) {
        UpdateScrollBars();
        emit TopLeftChanged();
    }
    viewport()->update();
}

void TSheetWidget::MoveActive(int dRow, int dCol, bool extend)
{
    const TF1Sheet& s = FBook->SheetData(FBook->Sheet());
    int row = extend ? FBook->SelEndRow() : FBook->Row();
    int col = extend ? FBook->SelEndCol() : FBook->Col();
    if (!extend) {
        // Leave a merged area by its far edge.
        if (const TF1Range* m = s.MergeAt(row, col)) {
            // Moving down from a merge over rows 2 to 4 starts at row 4 and reaches 5. Starting at
            // row 2 it would reach 3, and the merge check further down would take it back to 2.
            if (dRow > 0) row = m->Row2;
            if (dCol > 0) col = m->Col2;
        }
    }
    auto hiddenRow = [&](int r) { const TF1RowData* rd = s.Row(r); return rd && rd->Hidden; };
    auto hiddenCol = [&](int c) { const TF1ColData* cd = s.Col(c); return cd && cd->Hidden; };
    if (dRow != 0) {
        int steps = std::abs(dRow);
        const int dir = dRow > 0 ? 1 : -1;
        // Each step is one visible row; hidden rows are passed over without being counted. At the
        // edge of the sheet the loop keeps the last visible row found, so a page move near the end
        // goes as far as it can.
        while (steps-- > 0) {
            int r = row + dir;
            while (r >= 1 && r <= F1::MaxRow && hiddenRow(r))
                r += dir;
            if (r < 1 || r > F1::MaxRow)
                break;
            row = r;
        }
    }
    if (dCol != 0) {
        int c = col + (dCol > 0 ? 1 : -1);
        while (c >= 1 && c <= F1::MaxCol && hiddenCol(c))
            c += dCol > 0 ? 1 : -1;
        if (c >= 1 && c <= F1::MaxCol)
            col = c;
    }
    if (extend) {
        SelectTo(row, col);
        return;
    }
    // Landing anywhere in a merged area makes its top left cell the active one.
    if (const TF1Range* m = s.MergeAt(row, col)) {
        row = m->Row1;
        col = m->Col1;
    }
    FBook->SetActiveCell(row, col);
    // The new cell is also the fixed corner of the next selection made with Shift.
    FAnchorRow = row;
    FAnchorCol = col;
    ShowActiveCell();
    UpdateEditBar();
    emit SelChange();
}

// The order decides what a click means: listeners hear of it first, an open edit is written, then
// come objects, heading borders, headings and cells. Buttons other than the left end after taking
// the focus.
void TSheetWidget::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    emit MouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
    if (IsEditing())
        EditEnd();
    setFocus();
    if (e->button() != Qt::LeftButton)
        return;
    if (ObjectClick(pos))
        return;
    int row = 0, col = 0;
    // The result is ignored on purpose: over a heading just one of row and col is set, and the
    // branches below test them one by one.
    CellAt(pos, row, col);
    const int hw = RowHeadingWidth(), hh = ColHeadingHeight();
    bool isRow = false;
    // Tested before the headings, as a border lies inside them and a resize would otherwise select
    // the column. The index and start go straight into the members that mouseMoveEvent uses.
    if (HeadingBorderAt(pos, isRow, FResizeIndex, FResizeStart)) {
        FDragKind = isRow ? dsRowSize : dsColSize;
        return;
    }
    if (pos.x() < hw && pos.y() < hh) {
        FBook->SetSelection(1, 1, F1::MaxRow, F1::MaxCol);
        emit SelChange();
    } else if (pos.x() < hw && row > 0) {
        FAnchorRow = row;
        FBook->SetSelection(row, 1, row, F1::MaxCol);
        FDragKind = dsRows;
        emit SelChange();
    } else if (pos.y() < hh && col > 0) {
        FAnchorCol = col;
        FBook->SetSelection(1, col, F1::MaxRow, col);
        FDragKind = dsCols;
        emit SelChange();
    } else if (row > 0 && col > 0) {
        // Shift keeps the anchor and stretches the selection to the clicked cell; a plain click
        // sets a new anchor.
        if (e->modifiers() & Qt::ShiftModifier) {
            SelectTo(row, col);
        } else {
            FBook->SetActiveCell(row, col);
            FAnchorRow = row;
            FAnchorCol = col;
            emit SelChange();
        }
        FDragKind = dsCells;
    }
    UpdateEditBar();
    viewport()->update();
}

void TSheetWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    emit MouseMove(e->buttons(), e->modifiers(), pos.x(), pos.y());
    // Without a drag, the pointer only changes its shape over heading borders.
    if (!(e->buttons() & Qt::LeftButton) || FDragKind == dsNone) {
        bool isRow = false;
        int index = 0;
        double start = 0;
        viewport()->setCursor(!HeadingBorderAt(pos, isRow, index, start) ? Qt::ArrowCursor
                              : isRow ? Qt::SplitVCursor : Qt::SplitHCursor);
        return;
    }
    if (FDragKind == dsRowSize || FDragKind == dsColSize) {
        // The size is the distance from the near edge to the pointer: an edge at 100 and a pointer
        // at 164 give 64 pixels, or 960 twips at 96 dpi and a scale of 100. A pointer before the
        // edge gives 0.
        const double px = (FDragKind == dsRowSize ? pos.y() : pos.x()) - FResizeStart;
        const int twips = std::max(0, int(std::lround(px / PixelsPerTwip())));
        if (FDragKind == dsRowSize)
            FBook->SetRowHeight(FResizeIndex, twips);
        else
            FBook->SetColWidthTwips(FResizeIndex, FResizeIndex, twips);
        viewport()->update();
        // LinkHeaderBooks uses this signal to pass the new size to the header widgets.
        emit HeadingResized();
        return;
    }
    // Outside the cells row or col is 0, and the selection stays as it was.
    int row = 0, col = 0;
    CellAt(pos, row, col);
    if (FDragKind == dsCells && row > 0 && col > 0)
        SelectTo(row, col);
    else if (FDragKind == dsRows && row > 0)
        FBook->SetSelection(std::min(FAnchorRow, row), 1, std::max(FAnchorRow, row), F1::MaxCol), viewport()->update();
    else if (FDragKind == dsCols && col > 0)
        FBook->SetSelection(1, std::min(FAnchorCol, col), F1::MaxRow, std::max(FAnchorCol, col)), viewport()->update();
}

void TSheetWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // Reset before the signal, so that listeners of MouseUp find the drag finished.
    FDragKind = dsNone;
    emit MouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
}

void TSheetWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    int row = 0, col = 0;
    if (!CellAt(e->position().toPoint(), row, col))
        return;
    emit DblClick(row, col);
    // Tested after the signal, because a listener of DblClick may have started an edit of its own.
    if (FBook->AllowInCellEditing() && !IsEditing())
        EditStart();
}

void TSheetWidget::wheelEvent(QWheelEvent* e)
{
    bool handled = false;
    const int delta = e->angleDelta().y();
    // A listener that sets handled has dealt with the wheel itself; the widget then just shows the
    // book's new state.
    emit MouseWheel(delta, e->modifiers(), handled);
    if (handled) {
        e->accept();
        RefreshView();
        return;
    }
    // Qt reports 120 for a usual notch, positive when turned away from the user, so 120 becomes -3
    // and the view moves up.
    const int rows = -delta / 40;  // three rows per notch
    if (rows != 0) {
        FBook->SetTopRow(std::clamp(FBook->TopRow() + rows, 1, F1::MaxRow));
        UpdateScrollBars();
        PlaceEditor();
        viewport()->update();
        emit TopLeftChanged();
    }
    e->accept();
}

void TSheetWidget::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    emit KeyPress(key, e->modifiers());
    // A listener swallows the key by setting it to 0.
    if (key == 0)
        return;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Up: MoveActive(-1, 0, shift); return;
    case Qt::Key_Down: MoveActive(1, 0, shift); return;
    case Qt::Key_Left: MoveActive(0, -1, shift); return;
    case Qt::Key_Right: MoveActive(0, 1, shift); return;
    case Qt::Key_PageDown: MoveActive(VisibleRowCount(), 0, shift); return;
    case Qt::Key_PageUp: MoveActive(-VisibleRowCount(), 0, shift); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: MoveActive(shift ? -1 : 1, 0, false); return;
    case Qt::Key_Tab: MoveActive(0, 1, false); return;
    case Qt::Key_Backtab: MoveActive(0, -1, false); return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            FBook->SetActiveCell(1, 1);
            FAnchorRow = FAnchorCol = 1;
            ShowActiveCell();
            emit SelChange();
        } else {
            MoveActive(0, 1 - FBook->Col(), false);
        }
        return;
    case Qt::Key_F2:
        if (FBook->AllowInCellEditing())
            EditStart();
        return;
    // Delete changes cells as typing does, so it depends on the same permission.
    case Qt::Key_Delete:
        if (FBook->AllowInCellEditing()) {
            const TF1Range r = FBook->SelectionBlock();
            FBook->ClearRange(r.Row1, r.Col1, r.Row2, r.Col2, F1::ClearValues);
            viewport()->update();
        }
        return;
    default:
        break;
    }
    const QString text = e->text();
    // A printable character opens the editor with that character in place of the old entry.
    // Combinations with Ctrl or Alt are left to the base class.
    if (FBook->AllowInCellEditing() && !text.isEmpty() && text.at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        EditStart(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// The editor's visibility is the editing state; there is no separate flag. Hiding it therefore
// ends the edit for every other method at once.
bool TSheetWidget::IsEditing() const { return FEditor->isVisible(); }

void TSheetWidget::PlaceEditor()
{
    if (!IsEditing())
        return;
    const TF1Sheet& s = FBook->SheetData(FBook->Sheet());
    const TF1Range* m = s.MergeAt(FEditRow, FEditCol);
    const QRect r = m ? RangeRect(m->Row1, m->Col1, m->Row2, m->Col2) : RangeRect(FEditRow, FEditCol, FEditRow, FEditCol);
    if (r.isEmpty()) {
        // When the cell is scrolled out of view the editor is moved far away and not hidden, since
        // hiding would end the edit and lose the typed text.
        FEditor->move(-10000, -10000);
        return;
    }
    FEditor->setGeometry(r.adjusted(1, 1, -1, -1));
}

bool TSheetWidget::EditStart(const QString& initialText, bool replace)
{
    if (IsEditing() || !FBook->AllowInCellEditing())
        return false;
    // The cell is remembered, so the text goes back to it even if the active cell changes during
    // the edit.
    FEditRow = FBook->Row();
    FEditCol = FBook->Col();
    QString text = replace ? initialText : FBook->EntryRC(FEditRow, FEditCol);
    bool cancel = false;
    // Cleared before the signal, so that a listener can stop the edit by calling CancelEdit. The
    // editor is still hidden then, and the flag is the only trace of that call.
    FEditCancelled = false;
    emit StartEdit(text, cancel);
    if (cancel || FEditCancelled)
        return false;
    ShowActiveCell();
    const TF1Format& f = FBook->CellFormat(FBook->Sheet(), FEditRow, FEditCol);
    QFont font(f.Font.Name);
    // Converts twips to pixels: 200 twips (10 points) become 13 pixels at 96 dpi and a scale of
    // 100. Below 6 pixels the text would be unreadable.
    font.setPixelSize(std::max(6, int(std::lround(f.Font.Size20 * PixelsPerTwip()))));
    font.setBold(f.Font.Bold);
    font.setItalic(f.Font.Italic);
    FEditor->setFont(font);
    FEditor->setText(text);
    // Shown before it is placed, because PlaceEditor does nothing while the editor is hidden.
    FEditor->show();
    PlaceEditor();
    FEditor->setFocus();
    // Puts the caret behind the text without selecting it, so the next key adds to the character
    // that opened the editor.
    FEditor->end(false);
    return true;
}

// Drops the typed text without an EndEdit signal. The flag is set even when no editor is open,
// because EditStart checks it after its own signal.
void TSheetWidget::CancelEdit()
{
    FEditCancelled = true;
    if (!IsEditing())
        return;
    FEditor->hide();
    setFocus();
    viewport()->update();
}

void TSheetWidget::EditEnd()
{
    if (!IsEditing())
        return;
    QString text = FEditor->text();
    bool cancel = false;
    emit EndEdit(text, cancel);
    // Hiding takes the focus away, and the FocusOut handler would call EditEnd again. By then
    // IsEditing is false, so the text is written once.
    FEditor->hide();
    if (!cancel)
        FBook->SetEntryRC(FEditRow, FEditCol, text);
    setFocus();
    UpdateEditBar();
    viewport()->update();
}

bool TSheetWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FEditor) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // These keys end the edit before the line edit sees them, and returning true keeps
            // them from it. Left and Right are not listed and go on moving the caret in the text.
            switch (k->key()) {
            case Qt::Key_Escape: CancelEdit(); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: EditEnd(); MoveActive(1, 0, false); return true;
            case Qt::Key_Tab: EditEnd(); MoveActive(0, 1, false); return true;
            case Qt::Key_Up: EditEnd(); MoveActive(-1, 0, false); return true;
            case Qt::Key_Down: EditEnd(); MoveActive(1, 0, false); return true;
            default: break;
            }
        } else if (e->type() == QEvent::FocusOut && IsEditing()) {
            EditEnd();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

// Qt sends move events only after the enter event was accepted, so both ask the listeners in the
// same way.
void TSheetWidget::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void TSheetWidget::dragMoveEvent(QDragMoveEvent* e)
{
    // Refused unless a listener of DragOver agrees.
    bool accept = false;
    emit DragOver(int(e->position().x()), int(e->position().y()), e->mimeData(), accept);
    if (accept)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TSheetWidget::dropEvent(QDropEvent* e)
{
    int row = 0, col = 0;
    // A drop on a heading or on empty space raises no DragDrop.
    if (!CellAt(e->position().toPoint(), row, col))
        return;
    emit DragDrop(row, col, e->mimeData());
    e->acceptProposedAction();
    viewport()->update();
}

int TSheetWidget::ObjectAt(const QPoint& pos) const
{
    // Objects scrolled under the headings cannot be clicked through them.
    if (pos.x() < RowHeadingWidth() || pos.y() < ColHeadingHeight())
        return -1;
    TAxis rows, cols;
    int fr = 0, fc = 0;
    BuildAxes(rows, cols, fr, fc);
    const auto& objects = FBook->SheetData(FBook->Sheet()).Objects;
    // Searched from the end, so of overlapping objects the later one in the list is found.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (uSheetPainter::ObjectRect(*FBook, FBook->Sheet(), rows, cols, *it).contains(pos))
            return it->Id;
    return -1;
}

// Returns true when an object took the click, and mousePressEvent then leaves the selection alone.
bool TSheetWidget::ObjectClick(const QPoint& pos)
{
    const int id = ObjectAt(pos);
    if (id < 0)
        return false;
    emit ObjectClicked(id);
    // Looked up after the signal, since a listener may have changed or removed the object.
    const TF1DrawingObject* o = FBook->ObjData(id);
    if (!o || o->Type != F1::ObjComboBox)
        return true;
    // The list of a combo box drops down under it; a chosen item becomes its value.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ObjectMenu"));
    // popup returns at once and the menu lives on, so it deletes itself when closed. For the same
    // reason the action captures id and i by value and not the object pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < o->Items.size(); ++i) {
        QAction* a = menu->addAction(o->Items[i]);
        a->setCheckable(true);
        a->setChecked(i == o->Selected);
        connect(a, &QAction::triggered, this, [this, id, i] {
            FBook->SetObjValue(id, i);
            viewport()->update();
        });
    }
    TAxis rows, cols;
    int fr = 0, fc = 0;
    BuildAxes(rows, cols, fr, fc);
    const QRectF r = uSheetPainter::ObjectRect(*FBook, FBook->Sheet(), rows, cols, *o);
    menu->popup(viewport()->mapToGlobal(r.bottomLeft().toPoint()));
    return true;
}

// An invalid colour brings back the default grey, which paintEvent then uses.
void TSheetWidget::SetHeadingColor(const QColor& color)
{
    FHeadingColor = color;
    viewport()->update();
}

int TSheetWidget::RenderPage(QPaintDevice* device, const QRect& rect, int page) const
{
    // The pages are laid out anew on each call, so the result matches the book's present state, at
    // the cost of one pagination per page drawn.
    uSheetPrint::TSheetPrinter sp(*FBook);
    return sp.RenderPage(device, rect, page);
}

namespace uSheetWidget {

// Copies in one direction, from main to the headers: scale, first column and widths to colBook;
// scale, top row and heights to rowBook. Either header may be null, main may not.
void SyncHeaderBooks(TSheetWidget* main, TSheetWidget* colBook, TSheetWidget* rowBook)
{
    TF1Book61* b = main->Book();
    if (colBook) {
        TF1Book61* cb = colBook->Book();
        cb->SetViewScale(b->ViewScale());
        cb->SetLeftCol(b->LeftCol());
        // Covers the used columns and at least 60 past the first one shown: LastCol 10 and LeftCol
        // 5 give 65. Only widths that differ are written.
        for (int c = 1; c <= std::min(F1::MaxCol, std::max(b->LastCol(), b->LeftCol() + 60)); ++c)
            if (cb->ColWidthTwips(c) != b->ColWidthTwips(c))
                cb->SetColWidthTwips(c, c, b->ColWidthTwips(c));
        colBook->RefreshView();
    }
    if (rowBook) {
        TF1Book61* rb = rowBook->Book();
        rb->SetViewScale(b->ViewScale());
        rb->SetTopRow(b->TopRow());
        for (int r = 1; r <= std::min(F1::MaxRow, std::max(b->LastRow(), b->TopRow() + 200)); ++r)
            if (rb->RowHeight(r) != b->RowHeight(r))
                rb->SetRowHeight(r, b->RowHeight(r));
        rowBook->RefreshView();
    }
}

void LinkHeaderBooks(TSheetWidget* main, TSheetWidget* colBook, TSheetWidget* rowBook)
{
    // The headers are captured as plain pointers and the connections last as long as main, so the
    // headers must not be destroyed before it.
    auto follow = [main, colBook, rowBook] { SyncHeaderBooks(main, colBook, rowBook); };
    QObject::connect(main, &TSheetWidget::TopLeftChanged, main, follow);
    QObject::connect(main, &TSheetWidget::HeadingResized, main, follow);
    QObject::connect(main->Book(), &TF1Book61::Changed, main, follow);
    // The first run brings the headers into line without waiting for a signal.
    follow();
}

} // namespace uSheetWidget
