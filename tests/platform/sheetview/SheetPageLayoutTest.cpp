// Page layout maths and header/footer codes.
#include "platform/sheetview/uSheetHeaderFooter.h"
#include "platform/sheetview/uSheetPageLayout.h"

#include <gtest/gtest.h>

using namespace uSheetPageLayout;

namespace {
// Checks the arithmetic that cuts a sheet into pages, and the expansion of header and footer
// codes, with plain numbers and no window. sheetTestInput makes a sheet of equal rows and columns;
// a test then alters breaks, titles or scale, calls Paginate and reads the bands, pages and scale
// it returns. Lengths are in twips, 1440 to the inch, while margins are in inches. Bands hold
// 1-based row and column numbers with both ends included, whereas the size vectors start at 0.
TLayoutInput sheetTestInput(int rows, int rowHeight, int cols, int colWidth)
{
    TLayoutInput in;
    in.RowHeights.assign(size_t(rows), rowHeight);
    in.ColWidths.assign(size_t(cols), colWidth);
    in.Row2 = rows;
    in.Col2 = cols;
    in.Setup.TopMargin = in.Setup.BottomMargin = 1;      // 1440 twips each
    in.Setup.LeftMargin = in.Setup.RightMargin = 0.75;   // 1080 twips each
    return in;
}
} // namespace

TEST(SheetPageLayout, PrintableAreaOfTheReportCode)
{
    struct Case { bool landscape; int paper; double margin; int height, width; };
    // With no margins the A4 width is 21 cm * 567 = 11907 twips. Two margins of 0.75 inch take
    // 2160 from the height: 16555 - 2160 = 14395. Code 5 gives the same area as A4.
    const Case cases[] = {{false, 9, 0.75, 14395, 9746}, {true, 8, 0, 16555, 23814}, {false, 5, 0, 16555, 11907}};
    for (const Case& c : cases) {
        TF1PageSetup s;
        s.Landscape = c.landscape;
        s.PaperSize = c.paper;
        s.TopMargin = s.BottomMargin = s.LeftMargin = s.RightMargin = c.margin;
        int h = 0, w = 0;
        PrintableArea(s, h, w);
        EXPECT_EQ(h, c.height) << c.paper;
        EXPECT_EQ(w, c.width) << c.paper;
    }
}

TEST(SheetPageLayout, PaperSizes)
{
    EXPECT_EQ(PaperSizeHundredthsMm(9, false), QSize(21000, 29700));
    EXPECT_EQ(PaperSizeHundredthsMm(8, true), QSize(42000, 29700));
    EXPECT_EQ(PaperSizeHundredthsMm(77, false), QSize(21000, 29700));
    // 29.7 * 567 is 16839.9, so the tolerance of 1 allows for either way of rounding to whole
    // twips.
    EXPECT_NEAR(PaperSizeTwips(9, false).height(), 29.7 * 567, 1);
}

TEST(SheetPageLayout, RowsBreakWhereThePageIsFull)
{
    // A4 portrait: 16839 - 2880 = 13959 twips of body: 54 rows of 255 fit.
    TLayoutInput in = sheetTestInput(120, 255, 3, 1000);
    const TPageLayout l = Paginate(in);
    // 54 * 255 = 13770 fits into 13959 and a 55th row would not, so 120 rows split into 54 + 54 +
    // 12.
    ASSERT_EQ(l.RowBands.size(), 3u);
    EXPECT_EQ(l.RowBands[0].First, 1);
    EXPECT_EQ(l.RowBands[0].Last, 54);
    EXPECT_EQ(l.RowBands[1].First, 55);
    EXPECT_EQ(l.PageCount(), 3);
    EXPECT_EQ(l.Pages[2].Number, 3);
}

TEST(SheetPageLayout, ManualBreaksTitlesAndHiddenRows)
{
    TLayoutInput in = sheetTestInput(120, 255, 3, 1000);
    // A break at 10 falls before row 10, so the first band ends at row 9.
    in.RowBreaks = {10};
    in.TitleRow1 = 1;
    in.TitleRow2 = 2;
    in.RowHeights[20] = 0;  // row 21 hidden
    const TPageLayout l = Paginate(in);
    ASSERT_GE(l.RowBands.size(), 3u);
    EXPECT_EQ(l.RowBands[0].Last, 9);
    EXPECT_FALSE(l.RowBands[0].Titles);   // the titles are part of the first band
    EXPECT_EQ(l.RowBands[1].First, 10);
    EXPECT_TRUE(l.RowBands[1].Titles);
    // 13959 - 510 for the titles = 13449: 52 rows, one of them hidden -> 53 rows
    EXPECT_EQ(l.RowBands[1].Last, 10 + 53 - 1);
}

TEST(SheetPageLayout, ScaleFitToAndPageOrder)
{
    // About 9747 twips fit across, which is seven columns of 1300; 20 columns therefore split into
    // 7 + 7 + 6.
    TLayoutInput in = sheetTestInput(100, 255, 20, 1300);  // 26000 twips wide: 3 pages across
    TPageLayout l = Paginate(in);
    EXPECT_EQ(l.ColBands.size(), 3u);
    EXPECT_EQ(l.RowBands.size(), 2u);
    // Down, then across: the second page is the second band of rows.
    EXPECT_EQ(l.Pages[1].Rows.First, l.RowBands[1].First);
    EXPECT_EQ(l.Pages[1].Cols.First, 1);
    in.Setup.PrintLeftToRight = true;
    l = Paginate(in);
    EXPECT_EQ(l.Pages[1].Rows.First, 1);
    EXPECT_EQ(l.Pages[1].Cols.First, l.ColBands[1].First);

    in.Setup.FitToPage = true;
    in.Setup.FitPagesWide = 1;
    // 0 pages tall leaves the height free, so the width alone sets the scale: 9747 / 26000 is
    // about 0.375.
    in.Setup.FitPagesTall = 0;
    in.RowBreaks = {5};   // ignored when fitted
    l = Paginate(in);
    EXPECT_EQ(l.ColBands.size(), 1u);
    EXPECT_LT(l.Scale, 0.38);
    EXPECT_GT(l.Scale, 0.30);
    EXPECT_EQ(l.RowBands.size(), 1u);

    in.Setup.FitToPage = false;
    // At half size a page takes about 19494 twips of sheet across, so 26000 needs two bands.
    in.Setup.PrintScale = 50;
    l = Paginate(in);
    EXPECT_DOUBLE_EQ(l.Scale, 0.5);
    EXPECT_EQ(l.ColBands.size(), 2u);
    in.Setup.AutoPageNumber = false;
    // The start number counts because AutoPageNumber was switched off just before.
    in.Setup.StartPageNumber = 7;
    l = Paginate(in);
    EXPECT_EQ(l.Pages.front().Number, 7);
}

TEST(SheetPageLayout, EmptySheetHasNoPages)
{
    TLayoutInput in = sheetTestInput(0, 255, 0, 1000);
    EXPECT_EQ(Paginate(in).PageCount(), 0);
}

TEST(SheetHeaderFooter, CodesExpand)
{
    uSheetHeaderFooter::TFields f;
    f.Page = 2;
    f.Pages = 5;
    // A fixed moment keeps the expected date and time texts the same on any day.
    f.Now = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    f.Title = QStringLiteral("Отчёт");
    f.SheetName = QStringLiteral("Лист1");
    struct Case { const char* text; int part; const char* expected; };
    // Part 0 is left, 1 centre and 2 right; text without a position code lands in the centre.
    // "&P+10" adds to the page number, 2 + 10 = 12, and "&&" stands for one ampersand.
    const Case cases[] = {
        {"&LСтр. &P из &N", 0, "Стр. 2 из 5"},
        {"Без кода", 1, "Без кода"},
        {"&R&D &T", 2, "09.03.2026 14:05"},
        {"&C&F - &A", 1, "Отчёт - Лист1"},
        {"&CA && B", 1, "A & B"},
        {"&C&P+10", 1, "12"},
        {"&C&\"Arial,Bold\"&14Жирно", 1, "Жирно"},
    };
    for (const Case& c : cases) {
        const auto s = uSheetHeaderFooter::Expand(QString::fromUtf8(c.text), f);
        EXPECT_EQ(s.PlainText(c.part), QString::fromUtf8(c.expected)) << c.text;
    }
    const auto s = uSheetHeaderFooter::Expand(QStringLiteral("&CОбычный &Bжирный&B &12&Iкурсив"), f);
    // &B switches bold on and, the second time, off again. The four runs are the plain word, the
    // bold word, the space after it, and the italic word in size 12.
    ASSERT_EQ(s.Part[1].size(), 4u);
    EXPECT_FALSE(s.Part[1][0].Bold);
    EXPECT_TRUE(s.Part[1][1].Bold);
    EXPECT_FALSE(s.Part[1][2].Bold);
    EXPECT_TRUE(s.Part[1][3].Italic);
    EXPECT_EQ(s.Part[1][3].Size, 12);
}
