#pragma once
// Page layout of a sheet for printing: paper sizes, scale and fit-to, margins, print area,
// print titles, manual and automatic breaks and page order. All sizes are in twips
// (1440 per inch, 567 per centimetre).

#include "platform/workbook/uF1PageSetup.h"

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace uSheetPageLayout {

// Paper of a Windows paper code: 9 A4, 8 A3, 27 envelope DL, 11 A5, 1 Letter, 5 Legal;
// any other code is A4. Landscape exchanges width and height.
QSizeF PaperSizeTwips(int paperCode, bool landscape);
// The same in hundredths of a millimetre.
QSize PaperSizeHundredthsMm(int paperCode, bool landscape);

// What the layout needs of a sheet: sizes of rows and columns (index r - 1 / c - 1, 0 for
// hidden ones), the range to print, the title rows and columns and the manual breaks.
struct TLayoutInput {
    std::vector<int> RowHeights;
    std::vector<int> ColWidths;
    int Row1 = 1, Col1 = 1, Row2 = 0, Col2 = 0;
    int TitleRow1 = 0, TitleRow2 = 0;   // 0: none
    int TitleCol1 = 0, TitleCol2 = 0;
    std::vector<int> RowBreaks;         // a break above the row
    std::vector<int> ColBreaks;         // a break left of the column
    int HeadingWidth = 0;               // printed row headings (0: not printed)
    int HeadingHeight = 0;              // printed column headings
    TF1PageSetup Setup;
};

struct TPageBand {
    int First = 0, Last = 0;
    bool Titles = false;                // the titles are repeated before this band
};

struct TPage {
    TPageBand Rows, Cols;
    int Number = 0;                     // printed page number (&P)
    int Area = 0;                       // the area of a print area of several (0-based)
};

struct TPageLayout {
    QSizeF Paper;                       // twips, turned for landscape
    QRectF Body;                        // the printable area between the margins, on the paper
    double Scale = 1;                   // sheet twips -> paper twips
    std::vector<TPageBand> RowBands, ColBands;
    std::vector<TPage> Pages;           // in printing order
    int TitleRowsHeight = 0, TitleColsWidth = 0;
    int PageCount() const { return int(Pages.size()); }
};

// Lays out the pages. An empty range (Row2 < Row1 or Col2 < Col1) gives no pages.
TPageLayout Paginate(const TLayoutInput& in);

// Printable height and width of a page in twips for a page set-up (the page less the
// margins; the height less 284 twips for the footer line), as the report code measures.
void PrintableArea(const TF1PageSetup& setup, int& height, int& width);

} // namespace uSheetPageLayout
