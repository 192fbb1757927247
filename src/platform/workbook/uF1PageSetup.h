#pragma once
// Page set-up of one sheet (the control's page set-up object). A plain value: read it
// with TF1Book61::GetPageSetup, change it and hand it back with SetPageSetup.
//
// Margins are in inches. Paper codes are the Windows ones: 9 A4, 8 A3, 27 envelope DL.
// Header and footer texts use the &-codes: &L &C &R (sections), &P page number, &N page
// count, &D date, &T time, &F book title, &A sheet name, &B bold, &I italic, &U underline,
// &"font" and &nn (font size), && a literal "&".
// PrintArea and PrintTitles are reference texts of the sheet ("$A$1:$F$40",
// "$5:$6"), without a sheet prefix; empty when not set. Through the defined names they
// appear as "Print_Area" and "Print_Titles" of the current sheet.

#include <QString>

struct TF1PageSetup {
    bool Landscape = false;
    int PaperSize = 9;            // A4
    int PrintScale = 100;         // percent
    bool FitToPage = false;       // fit to FitPagesWide x FitPagesTall instead of PrintScale
    int FitPagesWide = 1;         // 0 = as many as needed
    int FitPagesTall = 1;         // 0 = as many as needed
    bool AutoPageNumber = true;   // numbering starts at 1; otherwise at StartPageNumber
    int StartPageNumber = 1;
    double LeftMargin = 0.75;
    double RightMargin = 0.75;
    double TopMargin = 1.0;
    double BottomMargin = 1.0;
    double HeaderMargin = 0.5;
    double FooterMargin = 0.5;
    bool CenterHoriz = false;
    bool CenterVert = false;
    QString Header;
    QString Footer;
    QString PrintArea;
    QString PrintTitles;
    bool PrintGridLines = false;
    bool PrintBlackAndWhite = false;
    bool PrintRowHeadings = false;
    bool PrintColHeadings = false;
    bool PrintLeftToRight = false; // page order: across, then down (false: down, then across)

    bool operator==(const TF1PageSetup& o) const = default;

    // The ranges a book holds (and its file keeps); SetPageSetup brings values from other
    // files within them, and margins that are not numbers back to their defaults.
    static constexpr int MaxPaperSize = 1000;
    static constexpr int MaxPrintScale = 1000;
    static constexpr int MaxFitPages = 10000;
    static constexpr int MaxStartPage = 100000;
    void Limit();
};
