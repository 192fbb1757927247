/*
 * Cuts a sheet into printed pages. Paginate works out the paper and the body, cuts the rows and
 * the columns separately into bands, and makes a page of each pair of a row band and a column
 * band. When fitting to pages it repeats the cutting at falling scales; otherwise it cuts once at
 * the set scale. The two paper size functions share one table in millimetres, while PrintableArea
 * measures by itself in centimetres.
 */
#include "platform/sheetview/uSheetPageLayout.h"

#include <QSize>
#include <cmath>

namespace uSheetPageLayout {

namespace {

QSizeF sheetLayoutPaperMm(int code)
{
    switch (code) {
    case 8: return {297, 420};
    case 27: return {110, 220};
    case 11: return {148, 210};
    case 1: return {215.9, 279.4};
    case 5: return {215.9, 355.6};
    default: return {210, 297};
    }
}

// Cuts first..last into bands no longer than avail (a longer single row or column gets a
// band of its own); a manual break starts a new band.
std::vector<TPageBand> sheetLayoutBands(const std::vector<int>& sizes, int first, int last, double availPlain,
                                        double availTitled, int titleLast, const std::vector<int>& breaks,
                                        bool useBreaks)
{
    std::vector<TPageBand> bands;
    // Indexes outside the list count as size 0, so the range may run past the stored rows or
    // columns.
    auto size = [&](int i) { return i >= 1 && i <= int(sizes.size()) ? sizes[size_t(i - 1)] : 0; };
    // The binary search needs the breaks in ascending order.
    auto isBreak = [&](int i) { return useBreaks && std::binary_search(breaks.begin(), breaks.end(), i); };
    int start = first;
    double acc = 0;
    for (int i = first; i <= last; ++i) {
        // The room depends on where the band starts: one that starts after the titles has them
        // repeated and so holds less.
        const double avail = start > titleLast ? availTitled : availPlain;
        const int s = size(i);
        // The test i > start keeps at least one row or column in a band, which is how an oversized
        // one gets its own. Three rows of 300 in a room of 700 give bands 1-2 and 3-3, since 600 +
        // 300 exceeds 700. Hidden ones, of size 0, do not cause an automatic break.
        if (i > start && (isBreak(i) || (s > 0 && acc + s > avail))) {
            bands.push_back({start, i - 1, start > titleLast});
            start = i;
            acc = 0;
        }
        acc += s;
    }
    // The loop stores a band only when the next one begins, so the last is stored here.
    if (last >= first)
        bands.push_back({start, last, start > titleLast});
    // Bands of hidden rows or columns only print nothing.
    std::vector<TPageBand> out;
    // Dropping them here also keeps them out of the page numbers and the fit-to-page count.
    for (const TPageBand& b : bands) {
        double total = 0;
        for (int i = b.First; i <= b.Last; ++i)
            total += size(i);
        if (total > 0)
            out.push_back(b);
    }
    return out;
}

int sheetLayoutSum(const std::vector<int>& sizes, int first, int last)
{
    int total = 0;
    for (int i = std::max(1, first); i <= last && i <= int(sizes.size()); ++i)
        total += sizes[size_t(i - 1)];
    return total;
}

} // namespace

QSizeF PaperSizeTwips(int paperCode, bool landscape)
{
    const QSizeF mm = sheetLayoutPaperMm(paperCode);
    // A millimetre is 56.7 twips, so A4 is 11907 by 16839.9.
    QSizeF t(mm.width() * 56.7, mm.height() * 56.7);
    return landscape ? t.transposed() : t;
}

QSize PaperSizeHundredthsMm(int paperCode, bool landscape)
{
    const QSizeF mm = sheetLayoutPaperMm(paperCode);
    // Rounded, not truncated, because a product such as 215.9 * 100 need not be exact in floating
    // point.
    QSize s(int(std::lround(mm.width() * 100)), int(std::lround(mm.height() * 100)));
    return landscape ? s.transposed() : s;
}

// Margins are in inches, hence the factor 2.54. Codes other than 8 are measured as 29.7 by 21 cm.
// With margins of one inch, such a portrait page gives 24.62 * 567, cut to 13959, less 284 = 13675
// high, and 9026 wide.
void PrintableArea(const TF1PageSetup& setup, int& height, int& width)
{
    double h = 29.7, w = 21;
    if (setup.PaperSize == 8) { h = 42; w = 29.7; }
    if (setup.Landscape)
        std::swap(h, w);
    h -= (setup.TopMargin + setup.BottomMargin) * 2.54;
    w -= (setup.LeftMargin + setup.RightMargin) * 2.54;
    height = int(std::trunc(h * 567)) - 284;
    width = int(std::trunc(w * 567));
}

TPageLayout Paginate(const TLayoutInput& in)
{
    TPageLayout out;
    const TF1PageSetup& p = in.Setup;
    out.Paper = PaperSizeTwips(p.PaperSize, p.Landscape);
    const double l = p.LeftMargin * 1440, r = p.RightMargin * 1440, t = p.TopMargin * 1440, b = p.BottomMargin * 1440;
    // Margins wider than the paper still leave a body of 100 twips, so the sizes below stay
    // positive.
    out.Body = QRectF(l, t, std::max(100.0, out.Paper.width() - l - r), std::max(100.0, out.Paper.height() - t - b));
    if (in.Row2 < in.Row1 || in.Col2 < in.Col1)
        return out;
    const bool titleRows = in.TitleRow1 > 0 && in.TitleRow2 >= in.TitleRow1;
    const bool titleCols = in.TitleCol1 > 0 && in.TitleCol2 >= in.TitleCol1;
    out.TitleRowsHeight = titleRows ? sheetLayoutSum(in.RowHeights, in.TitleRow1, in.TitleRow2) : 0;
    out.TitleColsWidth = titleCols ? sheetLayoutSum(in.ColWidths, in.TitleCol1, in.TitleCol2) : 0;
    // With no titles the limit is INT_MAX, which no band start exceeds, so no band is marked or
    // shortened for titles.
    const int titleRowLast = titleRows ? in.TitleRow2 : INT_MAX;
    const int titleColLast = titleCols ? in.TitleCol2 : INT_MAX;

    auto layout = [&](double scale) {
        // Dividing by the scale turns paper twips into sheet twips: at 50 % a page holds twice the
        // length. Headings are taken off in sheet twips.
        const double h = out.Body.height() / scale - in.HeadingHeight;
        const double w = out.Body.width() / scale - in.HeadingWidth;
        // Manual breaks do not count when the sheet is fitted to a number of pages.
        out.RowBands = sheetLayoutBands(in.RowHeights, in.Row1, in.Row2, h, h - out.TitleRowsHeight, titleRowLast,
                                        in.RowBreaks, !p.FitToPage);
        out.ColBands = sheetLayoutBands(in.ColWidths, in.Col1, in.Col2, w, w - out.TitleColsWidth, titleColLast,
                                        in.ColBreaks, !p.FitToPage);
    };
    if (p.FitToPage) {
        // The largest scale, in whole percent and never above 100 %, at which the sheet
        // takes no more than the pages asked for (0: any number in that direction).
        int percent = 100;
        for (;;) {
            // The bands of the last try stay in out, so they match the scale stored after the
            // loop.
            layout(percent / 100.0);
            const bool wideOk = p.FitPagesWide <= 0 || int(out.ColBands.size()) <= p.FitPagesWide;
            const bool tallOk = p.FitPagesTall <= 0 || int(out.RowBands.size()) <= p.FitPagesTall;
            if ((wideOk && tallOk) || percent <= 10)
                break;
            // Jump close to the scale that fits, then go down by one percent at a time.
            double need = 1;
            if (!wideOk)
                need = std::min(need, double(p.FitPagesWide) / out.ColBands.size());
            if (!tallOk)
                need = std::min(need, double(p.FitPagesTall) / out.RowBands.size());
            // Each try drops by at least one percent and stops at 10, so the loop ends even if the
            // sheet still does not fit. With 3 column bands for 2 pages at 100 %, the ratio 0.67
            // is raised to 0.9 and 90 % comes next.
            const int next = std::max(10, std::min(percent - 1, int(std::floor(percent * std::max(need, 0.9)))));
            percent = next;
        }
        out.Scale = percent / 100.0;
    } else {
        out.Scale = std::clamp(p.PrintScale, 10, 400) / 100.0;
        layout(out.Scale);
    }
    const int first = p.AutoPageNumber ? 1 : p.StartPageNumber;
    auto add = [&](const TPageBand& rb, const TPageBand& cb) {
        TPage page;
        page.Rows = rb;
        page.Cols = cb;
        page.Rows.Titles = titleRows && rb.Titles;
        page.Cols.Titles = titleCols && cb.Titles;
        // The number comes from the count of pages already added, so add must be called in
        // printing order.
        page.Number = first + int(out.Pages.size());
        out.Pages.push_back(page);
    };
    // Left to right finishes all column bands of one row band before going down; otherwise one
    // column band is printed to the bottom first.
    if (p.PrintLeftToRight) {
        for (const TPageBand& rb : out.RowBands)
            for (const TPageBand& cb : out.ColBands)
                add(rb, cb);
    } else {
        for (const TPageBand& cb : out.ColBands)
            for (const TPageBand& rb : out.RowBands)
                add(rb, cb);
    }
    return out;
}

} // namespace uSheetPageLayout
