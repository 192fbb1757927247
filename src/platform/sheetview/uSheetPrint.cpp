/*
 * Turns one sheet of a book into pages and draws them on a painter, a PDF file or a printer.
 * Update collects the extent, print areas, titles, sizes and breaks in FInput, runs Paginate once
 * for each print area and joins the pages in FLayout, keeping each area's own layout in
 * FAreaLayouts. RenderPage takes the page division from these three members but reads cells from
 * the book as it draws, so Update must run again after a change that moves page limits. PrintToPdf
 * and Print both loop over the pages and hand RenderPage the full paper rectangle in device units.
 */
#include "platform/sheetview/uSheetPrint.h"

#include "platform/sheetview/uSheetHeaderFooter.h"
#include "platform/sheetview/uSheetPainter.h"
#include "platform/workbook/uF1Reference.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace uSheetPrint {

using namespace uSheetPageLayout;

// The book is held by reference and must outlive this object. A sheet of 0 or less is replaced by
// the current one here, once; a later switch of sheets in the book has no effect on this object.
TSheetPrinter::TSheetPrinter(const TF1Book61& book, int sheet)
    : FBook(book), FSheet(sheet > 0 ? sheet : book.Sheet())
{
    Update();
}

void TSheetPrinter::Update()
{
    // The number of sheets may have shrunk since the last call, so the index is brought back into
    // range before it is used.
    FSheet = std::clamp(FSheet, 1, FBook.NumSheets());
    const TF1Sheet& s = FBook.SheetData(FSheet);
    TLayoutInput in;
    in.Setup = FBook.GetPageSetup(FSheet);
    int lastRow = s.LastRow(), lastCol = s.LastCol();
    // A merged area can reach past the last filled cell: with data down to row 10 and a merge over
    // rows 9 to 12, the extent must end at row 12.
    for (const TF1Range& m : s.Merges) {
        lastRow = std::max(lastRow, m.Row2);
        lastCol = std::max(lastCol, m.Col2);
    }
    in.Row1 = 1;
    in.Col1 = 1;
    in.Row2 = lastRow;
    in.Col2 = lastCol;
    std::vector<TF1Area> areas;
    std::vector<TF1Range> printAreas;
    // An empty or unreadable print area leaves printAreas empty, and the whole used extent is
    // printed instead.
    if (!in.Setup.PrintArea.isEmpty() && F1Ref::ParseAreas(in.Setup.PrintArea, areas))
        for (const TF1Area& a : areas) {
            TF1Range r = a.Range;
            // Areas of whole columns or whole rows are cut to the used extent; otherwise the sheet
            // would be paginated to its very last row or column.
            if (r.IsWholeCols())
                r.Row2 = lastRow;
            if (r.IsWholeRows())
                r.Col2 = lastCol;
            printAreas.push_back(r);
        }
    if (printAreas.empty())
        printAreas.push_back(TF1Range(1, 1, lastRow, lastCol));
    // The size tables below must cover the farthest area, even past the used cells: data to row 40
    // and an area to row 60 need 60 heights.
    for (const TF1Range& r : printAreas) {
        in.Row2 = std::max(in.Row2, r.Row2);
        in.Col2 = std::max(in.Col2, r.Col2);
    }
    areas.clear();
    if (!in.Setup.PrintTitles.isEmpty() && F1Ref::ParseAreas(in.Setup.PrintTitles, areas)) {
        for (const TF1Area& a : areas) {
            // Whole columns become title columns, and any other area is taken as title rows. If
            // there are several of one kind, the last one counts.
            if (a.Range.IsWholeCols() && !a.Range.IsWholeRows()) {
                in.TitleCol1 = a.Range.Col1;
                in.TitleCol2 = a.Range.Col2;
            } else {
                in.TitleRow1 = a.Range.Row1;
                in.TitleRow2 = a.Range.Row2;
            }
        }
    }
    const int rowsNeeded = std::max({in.Row2, in.TitleRow2, 0});
    const int colsNeeded = std::max({in.Col2, in.TitleCol2, 0});
    in.RowHeights.resize(size_t(rowsNeeded));
    for (int r = 1; r <= rowsNeeded; ++r) {
        const TF1RowData* rd = s.Row(r);
        // Hidden rows stay in the table with height 0, so that entry r - 1 is still row r.
        // RenderPage leaves out entries without a size.
        in.RowHeights[size_t(r - 1)] = rd && rd->Hidden ? 0 : FBook.RowHeightOf(FSheet, r);
    }
    in.ColWidths.resize(size_t(colsNeeded));
    for (int c = 1; c <= colsNeeded; ++c) {
        const TF1ColData* cd = s.Col(c);
        in.ColWidths[size_t(c - 1)] = cd && cd->Hidden ? 0 : FBook.ColWidthTwipsOf(FSheet, c);
    }
    in.RowBreaks = s.RowBreaks;
    in.ColBreaks = s.ColBreaks;
    // Only the copies in the input are sorted; the sheet keeps its own order.
    std::sort(in.RowBreaks.begin(), in.RowBreaks.end());
    std::sort(in.ColBreaks.begin(), in.ColBreaks.end());
    if (in.Setup.PrintRowHeadings)
        in.HeadingWidth = 600;
    if (in.Setup.PrintColHeadings)
        in.HeadingHeight = F1::DefaultRowHeight;
    FInput = std::move(in);
    // Each area of the print area prints on pages of its own, numbered on from the last.
    FAreaLayouts.clear();
    FLayout = TPageLayout{};
    for (std::size_t i = 0; i < printAreas.size(); ++i) {
        // Each area gets the full input with just its four limits replaced, so set-up, titles,
        // sizes and breaks are common to all areas.
        TLayoutInput part = FInput;
        part.Row1 = printAreas[i].Row1;
        part.Col1 = printAreas[i].Col1;
        part.Row2 = printAreas[i].Row2;
        part.Col2 = printAreas[i].Col2;
        TPageLayout l = Paginate(part);
        // Paper, body and scale of the joined layout come from the first area. The scale of a
        // later area must be read from FAreaLayouts.
        if (i == 0) {
            FLayout.Paper = l.Paper;
            FLayout.Body = l.Body;
            FLayout.Scale = l.Scale;
            FLayout.TitleRowsHeight = l.TitleRowsHeight;
            FLayout.TitleColsWidth = l.TitleColsWidth;
        }
        for (TPage pg : l.Pages) {
            pg.Area = int(i);
            // The area's first number plus the pages already collected: if both areas start at 1
            // and the first has 3 pages, the second begins at 1 + 3 = 4.
            pg.Number = l.Pages.front().Number + int(FLayout.Pages.size());
            FLayout.Pages.push_back(pg);
        }
        FLayout.RowBands.insert(FLayout.RowBands.end(), l.RowBands.begin(), l.RowBands.end());
        FLayout.ColBands.insert(FLayout.ColBands.end(), l.ColBands.begin(), l.ColBands.end());
        // Moved last, because the loop and the two inserts above still read it.
        FAreaLayouts.push_back(std::move(l));
    }
}

void TSheetPrinter::RenderPage(QPainter& p, const QRectF& target, int page) const
{
    // The argument counts pages from 1 and is a position in FLayout.Pages, not the number printed
    // on the page. Outside the range nothing is drawn.
    if (page < 1 || page > PageCount())
        return;
    const TPage& pg = FLayout.Pages[size_t(page - 1)];
    const TF1PageSetup& setup = FInput.Setup;
    p.save();
    p.translate(target.topLeft());
    // From here on the painter's unit is a twip, with the origin at the paper's corner. Paper
    // 12000 twips wide on a target of 600 pixels gives a factor of 0.05.
    p.scale(target.width() / FLayout.Paper.width(), target.height() / FLayout.Paper.height());
    p.fillRect(QRectF(QPointF(0, 0), FLayout.Paper), Qt::white);

    // Header and footer in the margins.
    uSheetHeaderFooter::TFields fields;
    fields.Page = pg.Number;
    fields.Pages = PageCount();
    fields.Now = FNow.isValid() ? FNow : QDateTime::currentDateTime();
    fields.Title = FBook.Title().isEmpty() ? FBook.TableName() : FBook.Title();
    fields.SheetName = FBook.SheetName(FSheet);
    QFont hfFont = uSheetPainter::FontOf(FBook.FormatById(0).Font);
    // The margins are in inches, hence the 1440. One rectangle, from the header margin down to the
    // footer margin, serves both texts.
    const QRectF hfRect(FLayout.Body.left(), setup.HeaderMargin * 1440, FLayout.Body.width(),
                        FLayout.Paper.height() - (setup.HeaderMargin + setup.FooterMargin) * 1440);
    p.setPen(Qt::black);
    if (!setup.Header.isEmpty())
        uSheetHeaderFooter::Draw(p, hfRect, uSheetHeaderFooter::Expand(setup.Header, fields), true, hfFont);
    if (!setup.Footer.isEmpty())
        uSheetHeaderFooter::Draw(p, hfRect, uSheetHeaderFooter::Expand(setup.Footer, fields), false, hfFont);

    // The cells: titles first, then the band, scaled.
    const double k = FAreaLayouts[size_t(pg.Area)].Scale;
    // Lists the title rows (or columns) and then the band without gaps, leaving out those without
    // a size. Heights 300, 0 and 240 at k = 0.5 give row 1 at 0 with 150 and row 3 at 150 with
    // 120.
    auto buildAxis = [&](const TPageBand& band, int t1, int t2, bool titles, const std::vector<int>& sizes,
                         double start) {
        uSheetPainter::TAxis axis;
        double pos = start;
        auto add = [&](int i) {
            const int sz = i >= 1 && i <= int(sizes.size()) ? sizes[size_t(i - 1)] : 0;
            if (sz <= 0)
                return;
            axis.Add(i, pos, sz * k);
            pos += sz * k;
        };
        if (titles)
            for (int i = t1; i <= t2; ++i)
                add(i);
        for (int i = band.First; i <= band.Last; ++i)
            add(i);
        return axis;
    };
    const double headW = FInput.HeadingWidth * k, headH = FInput.HeadingHeight * k;
    uSheetPainter::TAxis rows = buildAxis(pg.Rows, FInput.TitleRow1, FInput.TitleRow2, pg.Rows.Titles, FInput.RowHeights, 0);
    uSheetPainter::TAxis cols = buildAxis(pg.Cols, FInput.TitleCol1, FInput.TitleCol2, pg.Cols.Titles, FInput.ColWidths, 0);
    // Both axes were built from 0, so End() is the pure content size that centring needs. The real
    // origin is added to the positions afterwards.
    const double contentW = cols.End() + headW, contentH = rows.End() + headH;
    double x0 = FLayout.Body.left(), y0 = FLayout.Body.top();
    // A body of 9000 with content of 5000 shifts by 2000. Content larger than the body shifts by 0
    // and does not run into the left margin.
    if (setup.CenterHoriz)
        x0 += std::max(0.0, (FLayout.Body.width() - contentW) / 2);
    if (setup.CenterVert)
        y0 += std::max(0.0, (FLayout.Body.height() - contentH) / 2);
    for (double& v : rows.Pos) v += y0 + headH;
    for (double& v : cols.Pos) v += x0 + headW;
    p.save();
    // A line on the edge of the body lies half outside it; the extra 20 twips keep it from being
    // cut.
    p.setClipRect(FLayout.Body.adjusted(-20, -20, 20, 20));
    if (FInput.HeadingWidth > 0 || FInput.HeadingHeight > 0) {
        QFont hf = hfFont;
        // The painter's unit is a twip, so the size in twips serves as the pixel size. Qt refuses
        // a pixel size of 0, hence the lower limit.
        hf.setPixelSize(std::max(1, int(FBook.FormatById(0).Font.Size20 * k)));
        p.setFont(hf);
        QPen pen(Qt::gray);
        pen.setWidthF(5);
        p.setPen(pen);
        if (headW > 0)
            for (std::size_t i = 0; i < rows.Index.size(); ++i) {
                const QRectF r(x0, rows.Pos[i], headW, rows.Size[i]);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, QString::number(rows.Index[i]));
            }
        if (headH > 0)
            for (std::size_t i = 0; i < cols.Index.size(); ++i) {
                const QRectF r(cols.Pos[i], y0, cols.Size[i], headH);
                p.drawRect(r);
                p.drawText(r, Qt::AlignCenter, F1Ref::ColumnName(cols.Index[i]));
            }
    }
    uSheetPainter::TPaintOptions o;
    o.GridLines = setup.PrintGridLines;
    o.GridColor = Qt::gray;
    o.ShowZeroValues = FBook.SheetData(FSheet).ShowZeroValues;
    o.BlackAndWhite = setup.PrintBlackAndWhite;
    o.Cosmetic = false;
    uSheetPainter::PaintCells(p, FBook, FSheet, rows, cols, o);
    uSheetPainter::PaintObjects(p, FBook, FSheet, rows, cols);
    p.restore();
    p.restore();
}

// With a null device nothing is drawn and the call just tells the page count.
int TSheetPrinter::RenderPage(QPaintDevice* device, const QRect& rect, int page) const
{
    if (device) {
        QPainter p(device);
        p.setRenderHint(QPainter::TextAntialiasing);
        RenderPage(p, QRectF(rect), page);
    }
    return PageCount();
}

bool TSheetPrinter::PrintToPdf(const QString& path) const
{
    QPdfWriter pdf(path);
    const TF1PageSetup& setup = FInput.Setup;
    const QSize hmm = PaperSizeHundredthsMm(setup.PaperSize, false);
    pdf.setPageSize(QPageSize(QSizeF(hmm.width() / 100.0, hmm.height() / 100.0), QPageSize::Millimeter));
    pdf.setPageOrientation(setup.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The sheet's margins are already part of FLayout.Body, so the PDF page gets none of its own.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 1440 dots per inch one device pixel is one twip, so RenderPage scales by about 1.
    pdf.setResolution(1440);
    pdf.setCreator(QStringLiteral("Дебет"));
    pdf.setTitle(FBook.Title());
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    // A sheet without pages still gives a PDF with one empty page, since RenderPage ignores page 1
    // then.
    const int n = std::max(1, PageCount());
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            pdf.newPage();
        const QRect full = pdf.pageLayout().fullRectPixels(pdf.resolution());
        RenderPage(p, QRectF(full), i);
    }
    return p.end();
}

void SetupPrinter(QPrinter& printer, const TF1PageSetup& setup)
{
    const QSize hmm = PaperSizeHundredthsMm(setup.PaperSize, false);
    QPageSize size;
    switch (setup.PaperSize) {
    case 8: size = QPageSize(QPageSize::A3); break;
    case 9: size = QPageSize(QPageSize::A4); break;
    case 11: size = QPageSize(QPageSize::A5); break;
    case 27: size = QPageSize(QPageSize::DLE); break;
    case 1: size = QPageSize(QPageSize::Letter); break;
    case 5: size = QPageSize(QPageSize::Legal); break;
    default: size = QPageSize(QSizeF(hmm.width() / 100.0, hmm.height() / 100.0), QPageSize::Millimeter); break;
    }
    printer.setPageSize(size);
    printer.setPageOrientation(setup.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Print passes a rectangle that starts at (0, 0) and has the size of the whole paper, so the
    // origin must be the paper's corner and not that of the printable area.
    printer.setFullPage(true);
    printer.setColorMode(setup.PrintBlackAndWhite ? QPrinter::GrayScale : QPrinter::Color);
}

bool TSheetPrinter::Print(QPrinter& printer) const
{
    QPainter p;
    if (!p.begin(&printer))
        return false;
    int from = 1, to = PageCount();
    // A range of 4 to 9 on a sheet of 5 pages prints 4 and 5. A toPage of 0 means up to the last
    // page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    bool first = true;
    for (int i = from; i <= to; ++i) {
        if (!first)
            printer.newPage();
        first = false;
        const QRect full = printer.pageLayout().fullRectPixels(printer.resolution());
        RenderPage(p, QRectF(QPointF(0, 0), QSizeF(full.size())), i);
    }
    return p.end();
}

bool PrintWithDialog(const TF1Book61& book, QWidget* parent)
{
    try {
        // The pages are laid out before the dialog opens, because their count limits the range
        // that can be chosen there.
        TSheetPrinter sp(book);
        QPrinter printer(QPrinter::HighResolution);
        SetupPrinter(printer, book.GetPageSetup());
        printer.setDocName(book.Title());
        QPrintDialog dlg(&printer, parent);
        dlg.setWindowTitle(QStringLiteral("Печать"));
        dlg.setMinMax(1, std::max(1, sp.PageCount()));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        return sp.Print(printer);
    } catch (const std::exception&) {
        return false;  // printing errors are not reported
    }
}

bool PrintDefault(const TF1Book61& book)
{
    try {
        // Without a default printer the call ends before any layout is done.
        if (QPrinterInfo::defaultPrinter().isNull())
            return false;
        TSheetPrinter sp(book);
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        SetupPrinter(printer, book.GetPageSetup());
        printer.setDocName(book.Title());
        return sp.Print(printer);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace uSheetPrint
