// A book printed to PDF: page count, paper size, titles on every page, page numbers.
#include "platform/sheetview/uSheetPrint.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Prints books through TSheetPrinter and examines the output from outside: PDF files with the
// poppler tools pdfinfo and pdftotext, images by their pixels. sheetTestRun starts a tool and
// returns what it printed, which the tests match against expected text. The page set-up has to be
// in the book before the printer object is made from it. Tests that write a PDF put it in a
// temporary directory that goes away with the test.
QString sheetTestRun(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits for at most 60 seconds. A tool that cannot start gives an empty string, so the text
    // checks of the caller fail rather than hang.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// 3 pages tall on A4: 150 rows of 255 twips with two title rows.
void sheetTestThreePageBook(TF1Book61& b)
{
    b.InitializeControl();
    b.SetSheetName(1, QStringLiteral("Ведомость"));
    b.SetTextRC(1, 1, QStringLiteral("ШАПКАОТЧЕТА"));
    b.SetTextRC(2, 1, QStringLiteral("Номер"));
    b.SetTextRC(2, 2, QStringLiteral("Сумма"));
    for (int r = 3; r <= 150; ++r) {
        b.SetNumberRC(r, 1, r - 2);
        // The amounts run up to (150 - 2) * 10.5 = 1554 in the last row, the value searched for on
        // page 3.
        b.SetNumberRC(r, 2, (r - 2) * 10.5);
    }
    for (int r = 1; r <= 150; ++r)
        b.SetRowHeight(r, 255);
    TF1PageSetup ps = b.GetPageSetup();
    // Rows 1 and 2 repeat at the top of the pages, which is why the heading texts are expected on
    // all three.
    ps.PrintTitles = QStringLiteral("$1:$2");
    ps.Footer = QStringLiteral("&CСтраница &P из &N");
    b.SetPageSetup(ps);
}
} // namespace

TEST(SheetPdf, ThreePagesWithTitlesAndPageNumbers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    TF1Book61 b;
    sheetTestThreePageBook(b);
    uSheetPrint::TSheetPrinter sp(b);
    // An assertion that stops the test, as the loop below asks for pages 1 to 3 by number.
    ASSERT_EQ(sp.PageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("отчет.pdf"));
    ASSERT_TRUE(sp.PrintToPdf(pdf));
    const QString info = sheetTestRun(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")))) << info.toStdString();
    // A4 is 595.28 x 841.89 points; the pattern takes the whole number on either side, with or
    // without decimals.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+59[56](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    for (int page = 1; page <= 3; ++page) {
        // Setting both -f and -l to the same number limits the text to that page, and the final
        // "-" sends it to standard output, where sheetTestRun reads it.
        const QString text = sheetTestRun(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                           QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("ШАПКАОТЧЕТА"))) << page << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Сумма"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из 3").arg(page))) << page << text.toStdString();
    }
    // The rows go on from page to page: the last value is on page 3 only.
    const QString last = sheetTestRun(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3"), pdf,
                                       QStringLiteral("-")});
    EXPECT_TRUE(last.contains(QStringLiteral("1554"))) << last.toStdString();
}

TEST(SheetPdf, LandscapeA3PaperSize)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    TF1Book61 b;
    b.InitializeControl();
    b.SetTextRC(1, 1, QStringLiteral("А3"));
    TF1PageSetup ps = b.GetPageSetup();
    ps.PaperSize = 8;
    ps.Landscape = true;
    b.SetPageSetup(ps);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a3.pdf"));
    ASSERT_TRUE(uSheetPrint::TSheetPrinter(b).PrintToPdf(pdf));
    const QString info = sheetTestRun(QStringLiteral("pdfinfo"), {pdf});
    // A3 on its side is 420 x 297 mm, or 1190.55 x 841.89 points, so the wider side must come
    // first.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+119[01](\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A3\\)"))))
        << info.toStdString();
}

TEST(SheetPdf, RenderIntoAnImageDrawsTheCells)
{
    TF1Book61 b;
    sheetTestThreePageBook(b);
    uSheetPrint::TSheetPrinter sp(b);
    // 420 x 594 pixels is A4 at 2 pixels per millimetre.
    QImage img(420, 594, QImage::Format_RGB32);
    // Grey makes the white check meaningful: the white at (5, 5), 2.5 mm from the corner, must
    // come from the renderer. Grey is also lighter than the limit of 100 used for dark pixels.
    img.fill(Qt::gray);
    EXPECT_EQ(sp.RenderPage(&img, img.rect(), 2), 3);
    // The page is white and has dark text pixels in its upper part (the titles).
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
    int dark = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 420; ++x)
            if (qGray(img.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 20);
    // Without a device nothing is drawn and the call just returns the number of pages.
    EXPECT_EQ(sp.RenderPage(nullptr, QRect(), 1), 3);
}

TEST(SheetPdf, EveryAreaOfAPrintAreaPrintsOnItsOwnPages)
{
    TF1Book61 b;
    b.InitializeControl();
    for (int r = 1; r <= 40; ++r)
        b.SetNumberRC(r, 1, r);
    TF1PageSetup ps = b.GetPageSetup();
    // Rows 11 to 19 lie between the two areas and must not print. Area counts from 0, so the
    // second area is 1, while page numbers run on across areas.
    ps.PrintArea = QStringLiteral("$A$1:$B$10,$A$20:$B$30");
    b.SetPageSetup(ps);
    uSheetPrint::TSheetPrinter sp(b);
    ASSERT_EQ(sp.PageCount(), 2);
    const auto& pages = sp.Layout().Pages;
    EXPECT_EQ(pages[0].Rows.First, 1);
    EXPECT_EQ(pages[0].Rows.Last, 10);
    EXPECT_EQ(pages[1].Rows.First, 20);
    EXPECT_EQ(pages[1].Rows.Last, 30);
    EXPECT_EQ(pages[1].Area, 1);
    EXPECT_EQ(pages[1].Number, 2);
}

TEST(SheetPdf, CentredOnThePage)
{
    TF1Book61 b;
    b.InitializeControl();
    b.SetTextRC(1, 1, QStringLiteral("x"));
    // SetCellFormat works on the selection, so the cell is selected before it is filled black.
    b.SetSelection(1, 1, 1, 1);
    TF1CellFormat fill;
    fill.SetPatternStyle(F1::PatternSolid);
    fill.SetPatternFG(0x000000);
    b.SetCellFormat(fill);
    // Returns the bounding box of the nearly black pixels on page 1. Both flags are set on each
    // call, so one call does not depend on the one before.
    auto blackBox = [&](bool h, bool v) {
        TF1PageSetup ps = b.GetPageSetup();
        ps.CenterHoriz = h;
        ps.CenterVert = v;
        b.SetPageSetup(ps);
        QImage img(420, 594, QImage::Format_RGB32);
        uSheetPrint::TSheetPrinter(b).RenderPage(&img, img.rect(), 1);
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 40)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect plain = blackBox(false, false);
    ASSERT_FALSE(plain.isEmpty());
    // 100 pixels are 50 mm here, so the box must lie near the left edge when centring is off.
    EXPECT_LT(plain.center().x(), 100);   // at the left margin
    const QRect both = blackBox(true, true);
    // The middle of the 420 x 594 image is (210, 297); 6 pixels of tolerance are 3 mm on paper.
    EXPECT_NEAR(both.center().x(), 210, 6);
    EXPECT_NEAR(both.center().y(), 297, 6);
}
