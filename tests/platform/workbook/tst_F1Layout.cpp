// Page set-up, page breaks, column widths, hit testing, whole-sheet copies and attaching.
#include "platform/workbook/uF1Book.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(F1Layout, PageBreaksFollowRowsAndAreQueriedInOrder)
{
    TF1Book61 book;
    book.AddRowPageBreak(10);
    book.AddRowPageBreak(5);
    book.AddRowPageBreak(10);
    book.AddRowPageBreak(1); // no break above the first row
    EXPECT_EQ(book.NextRowPageBreak(0), 5);
    EXPECT_EQ(book.NextRowPageBreak(5), 10);
    EXPECT_EQ(book.NextRowPageBreak(10), 0);
    book.InsertRange(3, -1, 4, -1, F1::ShiftRows);
    EXPECT_EQ(book.NextRowPageBreak(0), 7);
    book.DeleteRange(7, -1, 7, -1, F1::ShiftRows);
    EXPECT_EQ(book.NextRowPageBreak(0), 11);
    book.RemoveRowPageBreak(11);
    EXPECT_EQ(book.NextRowPageBreak(0), 0);
    book.AddColPageBreak(4);
    EXPECT_EQ(book.NextColPageBreak(3), 4);
}

TEST(F1Layout, PageSetupPerSheetAndPrintNames)
{
    TF1Book61 book;
    book.SetNumSheets(2);
    TF1PageSetup ps;
    ps.Landscape = true;
    ps.PaperSize = 8;
    ps.PrintArea = QStringLiteral("Лист1!$A$1:$F$40");
    book.SetPageSetup(ps);
    EXPECT_TRUE(book.GetPageSetup(1).Landscape);
    EXPECT_FALSE(book.GetPageSetup(2).Landscape);
    EXPECT_EQ(book.PrintArea(), QStringLiteral("$A$1:$F$40"));
    book.SetSelection(QStringLiteral("$B$2:$C$3"));
    book.SetPrintAreaFromSelection();
    EXPECT_EQ(book.DefinedName(QStringLiteral("Print_Area")), QStringLiteral("Лист1!$B$2:$C$3"));
    book.SetSheet(2);
    EXPECT_TRUE(book.DefinedName(QStringLiteral("Print_Area")).isEmpty());
    EXPECT_THROW(book.SetPrintTitles(QStringLiteral("не ссылка")), EF1Error);
}

TEST(F1Layout, ColumnWidthsInBothUnitsAndHitTesting)
{
    TF1Book61 book;
    const int def = book.ColWidthTwips(1);
    EXPECT_GT(def, 500);
    book.SetColWidthUnits(F1::ColWidthUnitsTwips);
    book.SetColWidth(2, 2, 2000);
    EXPECT_EQ(book.ColWidth(2), 2000);
    book.SetColWidthUnits(F1::ColWidthUnitsChars);
    book.SetColWidth(3, 3, 20 * 256);
    EXPECT_NEAR(book.ColWidth(3), 20 * 256, 3);
    book.SetColHidden(1, 1, true);
    EXPECT_EQ(book.TwipsToCol(0), 2);
    EXPECT_EQ(book.TwipsToCol(1999), 2);
    EXPECT_EQ(book.TwipsToCol(2000), 3);
    book.SetRowHeight(1, 2, 400);
    int row = 0, col = 0;
    book.TwipsToRC(2100, 850, row, col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 3);
    int x, y, w, h;
    book.RangeToTwips(2, 2, 2, 3, x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 400);
    EXPECT_EQ(w, 2000 + book.ColWidthTwips(3));
    EXPECT_EQ(h, 400);
    // The default width of a sheet, as the template layout copies it.
    book.SetDefaultColWidth(12 * 256);
    EXPECT_NEAR(book.ColWidth(50), 12 * 256, 3);
}

// A column fitted to a text is as wide in a book that has already fitted many texts (numbers
// of the same shape among them) as in a new book that fits that text alone.
TEST(F1Layout, FittedWidthDoesNotDependOnTheTextsFittedBefore)
{
    const QStringList texts = {QStringLiteral("9 999,99"), QStringLiteral("1 111,11"), QStringLiteral("-0,50"),
                               QStringLiteral("12345678901"), QStringLiteral("11111111111"), QStringLiteral("iii"),
                               QStringLiteral("WWW"), QStringLiteral("Итого 100"), QStringLiteral("Итого 111")};
    auto fitted = [](TF1Book61& book, int col, const QString& text) {
        book.SetTextRC(1, col, text);
        book.SetColWidthAuto(1, col, 1, col);
        return book.ColWidthTwips(col);
    };
    TF1Book61 shared;
    std::vector<int> widths;
    for (int k = 0; k < texts.size(); ++k) {
        widths.push_back(fitted(shared, k + 1, texts[k]));
        TF1Book61 alone;
        EXPECT_EQ(widths.back(), fitted(alone, 1, texts[k])) << texts[k].toStdString();
    }
    EXPECT_LT(widths[5], widths[6]);   // "iii" narrower than "WWW"
}

// Fitted widths are the font engine's advances of the texts in the cell's font as the book sets
// it up (a pixel per twip, no kerning, no hinting) with the cell's padding, and wrapped rows as
// high, in the first book that measures a font and in books opened after it was closed, also
// after the application's events ran (the font cache may drop engines nobody holds meanwhile).
TEST(F1Layout, TextsAreMeasuredInTheCellsFontAlikeInEveryBook)
{
    struct Case {
        const char* name;
        int size;   // points
        bool bold, italic;
    };
    const Case fonts[] = {{"Arial", 10, false, false}, {"Arial", 14, true, false}, {"Times New Roman", 12, false, true},
                          {"Courier New", 9, true, true}};
    const QString texts[] = {QStringLiteral("AVATAR To Wa"), QStringLiteral("Итого по счёту 10.01"), QStringLiteral("iii"),
                             QStringLiteral("Материал 000123")};
    const QString wrapped = QStringLiteral("Оплата по счёту 1234 от 05.06.2024 за материалы, доставку и погрузку");
    auto measured = [&](const Case& c, std::vector<int>& heights) {
        TF1Book61 book;
        book.SetSelection(1, 1, 2, int(std::size(texts)));
        TF1CellFormat f;
        f.SetFontName(QString::fromLatin1(c.name));
        f.SetFontSize(c.size);
        f.SetFontBold(c.bold);
        f.SetFontItalic(c.italic);
        book.SetCellFormat(f);
        std::vector<int> widths;
        for (int k = 0; k < int(std::size(texts)); ++k) {
            book.SetTextRC(1, k + 1, texts[k]);
            book.SetColWidthAuto(1, k + 1, 1, k + 1);
            widths.push_back(book.ColWidthTwips(k + 1));
        }
        book.SetColWidthTwips(1, 1, 2500);
        book.SetTextRC(2, 1, wrapped);
        book.SetSelection(2, 1, 2, 1);
        TF1CellFormat wrap;
        wrap.SetWordWrap(true);
        book.SetCellFormat(wrap);
        heights = {book.RowHeight(1), book.RowHeight(2)};
        return widths;
    };
    for (const Case& c : fonts) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.size << (c.bold ? " bold" : "") << (c.italic ? " italic" : ""));
        QFont font(QString::fromLatin1(c.name));
        font.setPixelSize(c.size * 20);
        font.setBold(c.bold);
        font.setItalic(c.italic);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF metrics(font);
        std::vector<int> firstHeights;
        const std::vector<int> first = measured(c, firstHeights);
        for (int k = 0; k < int(std::size(texts)); ++k)
            EXPECT_EQ(first[size_t(k)], int(std::ceil(metrics.horizontalAdvance(texts[k]))) + 45) << qPrintable(texts[k]);
        EXPECT_GT(firstHeights[1], firstHeights[0]);
        for (int again = 0; again < 2; ++again) {
            QCoreApplication::processEvents();
            std::vector<int> heights;
            EXPECT_EQ(measured(c, heights), first);
            EXPECT_EQ(heights, firstHeights);
        }
    }
}

// A row of wrapped text is as high as the same row in a new book, whatever the book measured
// before: texts alike but for their digits, the same text in narrower and wider columns, texts of
// narrow and of wide letters.
TEST(F1Layout, WrappedRowHeightDoesNotDependOnTheTextsMeasuredBefore)
{
    const QString payment = QStringLiteral("Оплата по счёту 1234 от 05.06.2024 за материалы, доставку и погрузку");
    struct Case {
        QString text;
        int width;   // twips
    };
    const Case cases[] = {{payment, 3000},
                          {QString(payment).replace(u'1', u'7').replace(u'2', u'9'), 3000},
                          {payment, 1500},
                          {payment, 6000},
                          {QStringLiteral("WWWW WWWW WWWW WWWW"), 1200},
                          {QStringLiteral("iiii iiii iiii iiii"), 1200}};
    auto measured = [](TF1Book61& book, int row, const Case& c) {
        book.SetColWidthTwips(1, 1, c.width);
        book.SetTextRC(row, 1, c.text);
        book.SetSelection(row, 1, row, 1);
        TF1CellFormat wrapped;
        wrapped.SetWordWrap(true);
        book.SetCellFormat(wrapped);
        return book.RowHeight(row);
    };
    TF1Book61 shared;
    std::vector<int> heights;
    for (size_t k = 0; k < std::size(cases); ++k) {
        heights.push_back(measured(shared, int(k) + 1, cases[k]));
        TF1Book61 alone;
        EXPECT_EQ(heights.back(), measured(alone, 1, cases[k])) << k;
        // Measured again in the same book, after everything else.
        EXPECT_EQ(heights.back(), measured(shared, 1, cases[k])) << k;
    }
    EXPECT_GT(heights[2], heights[0]);   // a narrower column takes more lines
    EXPECT_LT(heights[3], heights[0]);
    EXPECT_GT(heights[4], heights[5]);   // wide letters take more lines than narrow ones
}

// A column fitted to a number takes the width the number has now: after the book's default font
// or its separators change, the same value in the default format is as wide as in a new book of
// those settings, not as wide as it was fitted before.
TEST(F1Layout, FittedNumberWidthFollowsTheDefaultFontAndTheSeparators)
{
    struct Case {
        const char* what;
        int fontSize;               // points
        TF1Separators separators;
    };
    const Case cases[] = {{"larger default font", 16, TF1Separators::C()},
                          {"smaller default font", 8, TF1Separators::C()},
                          {"other separators", 10, TF1Separators::Russian()}};
    const double values[] = {1234567.25, -98765.5, 42};
    // The cells keep the default format: the default font and the separators are theirs.
    auto fitted = [](TF1Book61& book, int row, int col, double value) {
        book.SetNumberRC(row, col, value);
        book.SetColWidthAuto(row, col, row, col);
        return book.ColWidthTwips(col);
    };
    for (const Case& c : cases) {
        TF1Book61 shared;
        shared.SetDefaultFontSize(10);
        shared.SetSeparators(TF1Separators::C());
        for (int k = 0; k < 3; ++k)
            fitted(shared, 1, k + 1, values[k]);
        shared.SetDefaultFontSize(c.fontSize);
        shared.SetSeparators(c.separators);
        for (int k = 0; k < 3; ++k) {
            TF1Book61 alone;
            alone.SetDefaultFontSize(c.fontSize);
            alone.SetSeparators(c.separators);
            EXPECT_EQ(fitted(shared, 2, k + 1, values[k]), fitted(alone, 1, 1, values[k])) << c.what << " " << values[k];
            EXPECT_EQ(shared.DisplayText(1, 2, k + 1), alone.DisplayText(1, 1, 1)) << c.what;
        }
    }
}

// A book that has fitted more numbers than it keeps widths of fits every one of them as a new
// book fits that number alone: in the default format and in a format of its own.
TEST(F1Layout, FittedNumberWidthDoesNotDependOnTheNumbersFittedBefore)
{
    TF1Book61 shared;
    shared.SetNumberFormat(QStringLiteral("# ##0.00"));  // the format of the active cell A1
    const int kNumbers = 200000;
    auto value = [](int k) { return k % 2 ? double(k) * 1.25 : -double(k) * 1000.5; };
    for (int k = 0; k < kNumbers; ++k) {
        const int col = 2 + k % 2;
        shared.SetNumberRC(1, col, value(k));
        shared.SetColWidthAuto(1, col, 1, col);
    }
    for (const int k : {0, 1, 7, 4096, 65535, 65536, 123457, kNumbers - 1}) {
        for (const bool formatted : {false, true}) {
            SCOPED_TRACE(testing::Message() << value(k) << (formatted ? " formatted" : ""));
            TF1Book61 alone;
            if (formatted)
                alone.SetNumberFormat(QStringLiteral("# ##0.00"));
            alone.SetNumberRC(1, 1, value(k));
            alone.SetColWidthAuto(1, 1, 1, 1);
            const int col = formatted ? 1 : 2 + k % 2;
            shared.SetNumberRC(1, col, value(k));
            shared.SetColWidthAuto(1, col, 1, col);
            EXPECT_EQ(shared.ColWidthTwips(col), alone.ColWidthTwips(1));
            EXPECT_EQ(shared.DisplayText(1, 1, col), alone.DisplayText(1, 1, 1));
        }
    }
}

// Widening a column to one cell gives the book (its file byte for byte) that fitting the cell
// with SetColWidthAuto and putting back the column's width where that was wider gives: wide and
// narrow texts and numbers, a blank or missing cell, a hidden zero, cells merged across columns
// and down one column, columns of their own width and of the default one.
TEST(F1Layout, WideningToACellIsFittingItWithoutNarrowing)
{
    struct Case {
        const char* what;
        int ownWidth;      // twips; -1 the default width
        int cell;          // 0 none, 1 text, 2 number, 3 blank (format only), 4 zero hidden
        int merge;         // 0 none, 1 across two columns, 2 down two rows
    };
    const Case cases[] = {
        {"wide text, default width", -1, 1, 0},   {"wide text, narrow column", 200, 1, 0},
        {"wide text, wide column", 20000, 1, 0},  {"number, default width", -1, 2, 0},
        {"number, narrow column", 100, 2, 0},     {"number, wide column", 9000, 2, 0},
        {"no cell", 300, 0, 0},                   {"blank cell", 300, 3, 0},
        {"hidden zero", 300, 4, 0},               {"merged across columns", 200, 1, 1},
        {"merged down the column", 200, 2, 2},    {"merged down, default width", -1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto prepared = [&c](TF1Book61& book) {
            if (c.ownWidth >= 0)
                book.SetColWidthTwips(2, 2, c.ownWidth);
            if (c.cell == 4)
                book.SetShowZeroValues(false);
            if (c.cell == 1)
                book.SetTextRC(3, 2, QStringLiteral("Материалы на складе"));
            else if (c.cell == 2)
                book.SetNumberRC(3, 2, -1234567.125);
            else if (c.cell == 4)
                book.SetNumberRC(3, 2, 0);
            if (c.cell == 3 || c.merge) {
                book.SetSelection(3, 2, c.merge == 2 ? 4 : 3, c.merge == 1 ? 3 : 2);
                TF1CellFormat f;
                f.SetNumberFormat(QStringLiteral("0.00"));
                if (c.merge)
                    f.SetMergeCells(true);
                book.SetCellFormat(f);
            }
            book.SetActiveCell(1, 1);
        };
        TF1Book61 fitted, widened;
        prepared(fitted);
        prepared(widened);
        const int before = fitted.ColWidthTwips(2);
        fitted.SetColWidthAuto(3, 2, 3, 2);
        if (fitted.ColWidthTwips(2) < before)
            fitted.SetColWidthTwips(2, 2, before);
        widened.WidenColToCell(3, 2);
        EXPECT_EQ(widened.ColWidthTwips(2), fitted.ColWidthTwips(2));
        EXPECT_GE(widened.ColWidthTwips(2), before);
        EXPECT_EQ(widened.SaveToVts(), fitted.SaveToVts());
    }
}

// A column widened cell after cell, row after row, is at every step as wide as fitting each cell
// and keeping the wider width makes it (the file byte for byte the same at the end): numbers of
// fixed-look formats nearer zero than one fitted before, on either side, numbers near a rounding
// step or too large for a shape, zero in a format with a zero section, zeros again after the
// column narrowed, a negative zero and a wider format's zero, texts, wrapped and merged
// cells, and between them the column narrowed, the separators and the default font changed, the
// zeros hidden and the book started anew with its formats in another order.
TEST(F1Layout, ColumnWidenedCellByCellIsAsWideAsItsCellsFittedOneByOne)
{
    enum class Op { Number, Entry, Text, Wrapped, Merged, Narrow, Separators, DefaultFont, HideZeros, Restart };
    struct Step {
        Op op;
        const char* format;   // of the cell written (null: the default format)
        double value;         // a number, or the column width for Narrow
        const char* text;
    };
    const Step steps[] = {
        {Op::Number, "# ##0.00", 1234.5, nullptr},     {Op::Number, "# ##0.00", 99.25, nullptr},
        {Op::Number, "# ##0.00", -7, nullptr},         {Op::Number, "# ##0.00", -5, nullptr},
        {Op::Number, "# ##0.00", 3, nullptr},          {Op::Narrow, nullptr, 300, nullptr},
        {Op::Number, "# ##0.00", 50, nullptr},         {Op::Number, "# ##0.00", -2, nullptr},
        {Op::Number, "# ##0.00", 999.995, nullptr},    {Op::Number, "# ##0.00", 999999.995, nullptr},
        {Op::Number, "# ##0.00", 1e15, nullptr},       {Op::Number, "# ##0.00", 12, nullptr},
        {Op::Narrow, nullptr, 100, nullptr},           {Op::Number, "# ##0.00", 0.004, nullptr},
        {Op::Number, "# ##0.00", -0.004, nullptr},     {Op::Number, "# ##0.00", -0.005, nullptr},
        {Op::Number, "0%", 0.25, nullptr},             {Op::Number, "0%", 0.995, nullptr},
        {Op::Number, "0%", 0.5, nullptr},              {Op::Number, "0.00;(0.00)", -1234, nullptr},
        {Op::Number, "0.00;(0.00)", -3, nullptr},      {Op::Number, "0.00;(0.00)", 3, nullptr},
        {Op::Narrow, nullptr, 100, nullptr},           {Op::Number, "0.0", 3, nullptr},
        {Op::Number, "0.0", -2, nullptr},              {Op::Number, "0.0", -0.04, nullptr},
        {Op::Narrow, nullptr, 50, nullptr},            {Op::Number, "0.00;-0.00;\"нет\"", 0, nullptr},
        {Op::Number, "0.00;-0.00;\"нет\"", 5, nullptr}, {Op::Number, "000", 7, nullptr},
        {Op::Number, "000", 12345, nullptr},           {Op::Number, "0.0,", 1234567, nullptr},
        {Op::Narrow, nullptr, 50, nullptr},            {Op::Number, "0.00", 0, nullptr},
        {Op::Number, "0.00", 0, nullptr},              {Op::Narrow, nullptr, 50, nullptr},
        {Op::Number, "0.00", 0, nullptr},              {Op::Number, "0.00", -0.0, nullptr},
        {Op::Number, "0.0000000", 0, nullptr},         {Op::Number, "0.00", 0, nullptr},
        {Op::Number, nullptr, 0.125, nullptr},         {Op::Number, nullptr, 123456789.5, nullptr},
        {Op::Entry, "0.00", 0, "12,5"},                {Op::Text, "0.00", 0, "Итого по счету 41"},
        {Op::Wrapped, "0.00", 0, "Материалы, переданные в переработку сторонним организациям"},
        {Op::Merged, "# ##0.00", 987654321.25, nullptr}, {Op::Narrow, nullptr, 200, nullptr},
        {Op::Separators, nullptr, 0, nullptr},         {Op::Number, "# ##0.00", 99.25, nullptr},
        {Op::Number, "# ##0.00", 1234.5, nullptr},     {Op::DefaultFont, nullptr, 0, nullptr},
        {Op::Number, nullptr, 4.5, nullptr},           {Op::HideZeros, nullptr, 0, nullptr},
        {Op::Number, "# ##0.00", 0, nullptr},          {Op::Number, "# ##0.00", 1, nullptr},
        // After a restart the first format takes the id "# ##0.00" had: its numbers are wider
        // than any before.
        {Op::Number, "# ##0.00", 123456.5, nullptr},   {Op::Restart, nullptr, 0, nullptr},
        {Op::Number, "0.000000000000000000000000000000", 5, nullptr},
        {Op::Number, "0.000000000000000000000000000000", 4, nullptr},
    };
    TF1Book61 widened, fitted;
    auto apply = [](TF1Book61& book, const Step& step, int row, bool widen) {
        switch (step.op) {
        case Op::Narrow: book.SetColWidthTwips(2, 2, int(step.value)); return;
        case Op::Separators: book.SetSeparators(TF1Separators::C()); return;
        case Op::DefaultFont: book.SetDefaultFontSize(16); return;
        case Op::HideZeros: book.SetShowZeroValues(false); return;
        case Op::Restart: {
            // The column keeps the width of its widest number so far.
            const int width = book.ColWidthTwips(2);
            const TF1Separators separators = book.Separators();
            book.InitializeControl();
            book.SetSeparators(separators);
            book.SetColWidthTwips(2, 2, width);
            return;
        }
        default: break;
        }
        book.SetSelection(row, 2, row, step.op == Op::Merged ? 3 : 2);
        TF1CellFormat f;
        if (step.format)
            f.SetNumberFormat(QString::fromUtf8(step.format));
        f.SetWordWrap(step.op == Op::Wrapped);
        if (step.op == Op::Merged)
            f.SetMergeCells(true);
        book.SetCellFormat(f);
        if (step.op == Op::Number || step.op == Op::Merged)
            book.SetNumberRC(row, 2, step.value);
        else if (step.op == Op::Entry)
            book.SetEntryRC(row, 2, QString::fromUtf8(step.text));
        else
            book.SetTextRC(row, 2, QString::fromUtf8(step.text));
        book.SetActiveCell(1, 1);
        if (widen) {
            book.WidenColToCell(row, 2);
            return;
        }
        const int before = book.ColWidthTwips(2);
        book.SetColWidthAuto(row, 2, row, 2);
        if (book.ColWidthTwips(2) < before)
            book.SetColWidthTwips(2, 2, before);
    };
    widened.SetSeparators(TF1Separators::Russian());
    fitted.SetSeparators(TF1Separators::Russian());
    int row = 0;
    for (const Step& s : steps) {
        ++row;
        const int before = fitted.ColWidthTwips(2);
        apply(widened, s, row, true);
        apply(fitted, s, row, false);
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(widened.ColWidthTwips(2), fitted.ColWidthTwips(2));
        EXPECT_EQ(widened.RowHeight(row), fitted.RowHeight(row));
        if (s.op == Op::Number || s.op == Op::Entry || s.op == Op::Text || s.op == Op::Wrapped || s.op == Op::Merged) {
            // The cell fitted alone in a new book of the same settings, from a column one twip wide.
            TF1Book61 alone;
            alone.SetSeparators(fitted.Separators());
            alone.SetDefaultFontSize(-fitted.DefaultFontSize());
            alone.SetShowZeroValues(fitted.ShowZeroValues());
            alone.SetColWidthTwips(2, 2, 1);
            apply(alone, s, 1, false);
            EXPECT_EQ(fitted.ColWidthTwips(2), std::max(before, alone.ColWidthTwips(2)));
        }
    }
    EXPECT_EQ(widened.SaveToVts(), fitted.SaveToVts());
}

// A cell measured without being written takes the height and the width a written cell of the same
// font, wrapping and text takes in a book of its own: the default font alone, larger and other
// fonts, wrapped and not, narrow and very wide columns, empty, multi-line and numeric texts. The
// book measured in keeps no text, and measuring again gives the same.
TEST(F1Layout, CellMeasuredWithoutWritingIsMeasuredAsAWrittenOne)
{
    struct Case {
        const char* font;
        int size20;
        bool bold, italic, wrap;
        int width;
        const char* text;
    };
    const QString longText = QStringLiteral("Оплата по счету № 17 от 01.02.2024 за материалы, в том числе НДС 20 % — 1 234,56 руб.");
    const Case cases[] = {
        {"Arial", 200, false, false, true, 2000, "Короткий"},
        {"Arial", 200, false, false, true, 1500, nullptr},
        {"Arial", 200, false, false, false, 1500, nullptr},
        {"Arial", 280, false, false, false, 1500, "Крупный шрифт"},
        {"Arial", 160, false, false, false, 1500, "Мелкий шрифт"},
        {"Times New Roman", 240, true, false, true, 3000, nullptr},
        {"Courier New", 200, false, true, true, 900, nullptr},
        {"Arial", 200, true, true, true, 1, "Узко"},
        {"Arial", 200, false, false, true, 2000000, nullptr},
        {"Arial", 200, false, false, true, 2000, ""},
        {"Arial", 200, false, false, false, 2000, ""},
        {"Times New Roman", 280, false, false, true, 2000, ""},
        {"Arial", 200, false, false, true, 1200, "Строка первая\nстрока вторая\nи третья"},
        {"Arial", 200, false, false, true, 800, "  1 234 567,89 1 111 111,11 9 999 999,99"},
        {"Arial", 8180, false, false, true, 500, "Очень крупный шрифт в узкой колонке"},
    };
    TF1Book61 lone;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            const QString text = c.text ? QString::fromUtf8(c.text) : longText;
            SCOPED_TRACE(testing::Message() << c.font << " " << c.size20 << " wrap " << c.wrap << " width " << c.width << " "
                                            << text.toStdString());
            TF1CellFormat f;
            f.SetFontName(QString::fromUtf8(c.font));
            f.SetFontSize(-c.size20);
            f.SetFontBold(c.bold);
            f.SetFontItalic(c.italic);
            f.SetFontUnderline(false);
            f.SetFontStrikeout(false);
            f.SetFontCharSet(204);
            f.SetWordWrap(c.wrap);
            TF1Book61 written;
            written.SetColWidthTwips(1, 1, c.width);
            written.SetTextRC(1, 1, text);
            written.SetSelection(1, 1, 1, 1);
            written.SetCellFormat(f);
            const int height = written.RowHeight(1);
            written.SetColWidthTwips(1, 1, 1);
            written.SetColWidthAuto(1, 1, 1, 1);
            EXPECT_EQ(lone.LoneCellHeight(f, c.width, text), height);
            EXPECT_EQ(std::max(1, lone.LoneCellWidth(f, text)), written.ColWidthTwips(1));
        }
    EXPECT_EQ(lone.LastRow(), 0);
    EXPECT_TRUE(lone.TextRC(1, 1).isEmpty());
}

// Row heights follow the default font: a cell of its own font asks for more than the default row
// only while its font is the larger, and after the default font changes every row (a larger font,
// a wrapped text) is measured as a new book of that default font measures it.
TEST(F1Layout, RowHeightsFollowTheDefaultFont)
{
    auto prepared = [](TF1Book61& book, int defaultSize) {
        book.SetDefaultFontSize(defaultSize);
        book.SetSelection(1, 1, 1, 1);
        TF1CellFormat f;
        f.SetFontName(QStringLiteral("Arial"));
        f.SetFontSize(14);
        book.SetCellFormat(f);
        book.SetTextRC(1, 1, QStringLiteral("Шапка"));
        book.SetSelection(2, 1, 2, 1);
        TF1CellFormat wrap;
        wrap.SetFontName(QStringLiteral("Arial"));
        wrap.SetFontSize(10);
        wrap.SetWordWrap(true);
        book.SetCellFormat(wrap);
        book.SetTextRC(2, 1, QStringLiteral("Текст, который не помещается в одну строку колонки"));
    };
    for (const auto& [first, then] : {std::pair{16, 8}, std::pair{8, 16}, std::pair{10, 10}}) {
        TF1Book61 changed, fresh;
        prepared(changed, first);
        const int before[] = {changed.RowHeight(1), changed.RowHeight(2)};
        changed.SetDefaultFontSize(then);
        prepared(fresh, then);
        SCOPED_TRACE(testing::Message() << first << " -> " << then);
        EXPECT_EQ(changed.RowHeight(1), fresh.RowHeight(1));
        EXPECT_EQ(changed.RowHeight(2), fresh.RowHeight(2));
        if (first == then) {
            EXPECT_EQ(before[0], fresh.RowHeight(1));
            EXPECT_EQ(before[1], fresh.RowHeight(2));
        }
    }
}

// The block of one cell is the selection that cell would make, and asking for it leaves the
// selection alone.
TEST(F1Layout, CellBlockIsTheCellsSelectionBlock)
{
    TF1Book61 book;
    book.SetSelection(2, 2, 3, 4);
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    book.SetCellFormat(merge);
    book.SetSelection(5, 1, 5, 2);
    book.SetCellFormat(merge);
    book.SetActiveCell(10, 10);
    for (const auto& [row, col] : {std::pair{2, 2}, {3, 4}, {5, 2}, {5, 3}, {1, 1}, {7, 7}}) {
        const TF1Range block = book.CellBlock(row, col);
        EXPECT_EQ(book.Row(), 10);
        EXPECT_EQ(book.Col(), 10);
        book.SetActiveCell(row, col);
        EXPECT_EQ(block, book.SelectionBlock()) << row << "," << col;
        book.SetActiveCell(10, 10);
    }
}

// Setting the active cell selects that cell alone, or its merged area, as selecting the cell does:
// whatever was selected before (one area, several, a whole row), for cells outside, inside and at
// the corner of merged areas, beside one in the same rows, far down and in the last column; a cell
// off the sheet is refused alike.
TEST(F1Layout, ActiveCellIsTheCellSelectedWhateverWasSelectedBefore)
{
    const auto makeBook = [](TF1Book61& book) {
        TF1CellFormat merge;
        merge.SetMergeCells(true);
        book.SetSelection(2, 2, 3, 4);
        book.SetCellFormat(merge);
        book.SetSelection(60000, F1::MaxCol - 1, 60001, F1::MaxCol);
        book.SetCellFormat(merge);
    };
    const char* const before[] = {"$A$1", "$A$1:$B$2,$D$4:$E$5", "$7:$7", "$F$9:$H$12"};
    const std::pair<int, int> cells[] = {{1, 1}, {3, 3}, {2, 2}, {3, 5}, {2, 1}, {60001, F1::MaxCol}, {60001, 1}, {65000, F1::MaxCol}};
    for (const char* selected : before)
        for (const auto& [row, col] : cells) {
            SCOPED_TRACE(QStringLiteral("%1 then %2,%3").arg(QLatin1String(selected)).arg(row).arg(col).toStdString());
            TF1Book61 active, chosen;
            makeBook(active);
            makeBook(chosen);
            active.SetSelection(QString::fromLatin1(selected));
            chosen.SetSelection(QString::fromLatin1(selected));
            active.SetActiveCell(row, col);
            chosen.SetSelection(row, col, row, col);
            EXPECT_EQ(active.Selection(), chosen.Selection());
            EXPECT_EQ(active.SelectionCount(), 1);
            EXPECT_EQ(active.Row(), chosen.Row());
            EXPECT_EQ(active.Col(), chosen.Col());
        }
    TF1Book61 book;
    for (const auto& [row, col] : {std::pair{0, 1}, {1, 0}, {F1::MaxRow + 1, 1}, {1, F1::MaxCol + 1}}) {
        EXPECT_THROW(book.SetActiveCell(row, col), EF1Error) << row << "," << col;
        EXPECT_EQ(book.Selection(), QStringLiteral("$A$1"));
    }
}

TEST(F1Layout, ObjectsMoveWithRowsAndCopyWithSheets)
{
    TF1Book61 src;
    src.SetSheetName(1, QStringLiteral("Форма"));
    src.SetNumberRC(3, 2, 7);
    src.SetFormulaRC(4, 2, QStringLiteral("B3*2"));
    src.SetRowHeight(3, 500);
    src.SetColWidthTwips(2, 2, 3000);
    const int pic = src.AddPicture(QByteArray("img"), 1, 2.5, 3, 4);
    src.InsertRange(1, -1, 2, -1, F1::ShiftRows);
    double x1, y1, x2, y2;
    src.ObjGetPos(pic, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(y1, 4.5);
    EXPECT_DOUBLE_EQ(y2, 6);
    int r, c;
    src.ObjGetCell(pic, r, c);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(c, 2);

    TF1Book61 dst;
    dst.SetNumSheets(2);
    dst.CopySheetFrom(src.SS(), 1, 2);
    dst.SetSheet(2);
    EXPECT_EQ(dst.SheetName(2), QStringLiteral("Лист2"));
    EXPECT_EQ(dst.FormulaRC(6, 2), QStringLiteral("B5*2"));
    EXPECT_DOUBLE_EQ(dst.NumberRC(6, 2), 14);
    EXPECT_EQ(dst.RowHeight(5), 500);
    EXPECT_EQ(dst.ColWidthTwips(2), 3000);
    ASSERT_NE(dst.ObjFirstID(), -1);
    EXPECT_EQ(dst.ObjPicture(dst.ObjFirstID()), QByteArray("img"));
}

TEST(F1Layout, AttachTakesOverTheWorkbook)
{
    TF1Book61 fresh, shown;
    fresh.SetTextRC(1, 1, QStringLiteral("сжатая"));
    shown.SetTextRC(1, 1, QStringLiteral("старая"));
    shown.AttachToSS(fresh.SS());
    EXPECT_EQ(shown.TextRC(1, 1), QStringLiteral("сжатая"));
    EXPECT_EQ(fresh.TextRC(1, 1), QString());
    EXPECT_NE(shown.SS(), fresh.SS());
    // Both books keep working after the exchange.
    fresh.SetNumberRC(1, 1, 1);
    shown.SetNumberRC(2, 1, 2);
    EXPECT_DOUBLE_EQ(fresh.NumberRC(1, 1), 1);
    EXPECT_DOUBLE_EQ(shown.NumberRC(2, 1), 2);
}

TEST(F1Layout, MergedSelectionAndCellFormatObject)
{
    TF1Book61 book;
    book.SetSelection(2, 2, 3, 4);
    TF1CellFormat f;
    f.SetMergeCells(true);
    book.SetCellFormat(f);
    book.SetActiveCell(3, 3);
    EXPECT_EQ(book.SelectionBlock(), TF1Range(2, 2, 3, 4));
    // A block that touches the merge grows over it.
    book.SetSelection(1, 1, 2, 2);
    EXPECT_EQ(book.SelEndRow(), 3);
    EXPECT_EQ(book.SelEndCol(), 4);
    // The merge follows inserted rows and columns.
    book.InsertRange(1, -1, 1, -1, F1::ShiftRows);
    book.InsertRange(-1, 1, -1, 1, F1::ShiftCols);
    book.SetActiveCell(4, 5);
    EXPECT_EQ(book.SelectionBlock(), TF1Range(3, 3, 4, 5));
    book.DeleteRange(1, -1, 1, -1, F1::ShiftRows);
    book.DeleteRange(-1, 1, -1, 1, F1::ShiftCols);
    // Toggling the merge flag the way the editor does.
    book.SetSelection(2, 2, 3, 4);
    TF1CellFormat g = book.GetCellFormat();
    ASSERT_TRUE(g.IsDefined(F1Fmt::Merge));
    EXPECT_TRUE(g.MergeCells);
    g.SetMergeCells(!g.MergeCells);
    book.SetCellFormat(g);
    EXPECT_TRUE(book.SheetData(1).Merges.empty());
    // Settings that differ in the selection are left undefined.
    book.SetSelection(1, 1, 1, 1);
    book.SetFontBold(true);
    book.SetSelection(1, 1, 1, 2);
    EXPECT_FALSE(book.GetCellFormat().IsDefined(F1Fmt::FontBold));
    EXPECT_TRUE(book.GetCellFormat().IsDefined(F1Fmt::FontName));
    // Font size reads twentieths, takes points or negative twentieths.
    book.SetFontSize(12);
    EXPECT_EQ(book.FontSize(), 240);
    book.SetFontSize(-210);
    EXPECT_EQ(book.FontSize(), 210);
}

} // namespace

// Defined names are found in any letter case, the print area and titles among them; a name that
// only begins like one of those, or is as long as one, is a name of its own.
TEST(F1Layout, DefinedNamesAreFoundInAnyLetterCase)
{
    TF1Book61 book;
    book.SetSheetName(1, QStringLiteral("Лист1"));
    book.SetPrintArea(QStringLiteral("$A$1:$F$40"));
    book.SetPrintTitles(QStringLiteral("$1:$2"));
    book.SetDefinedName(QStringLiteral("Таблица"), QStringLiteral("$3:$4"));
    book.SetDefinedName(QStringLiteral("Print_Arex"), QStringLiteral("$5:$5"));
    book.SetDefinedName(QStringLiteral("Print_Ar"), QStringLiteral("$6:$6"));
    // Numbered names of one stem, and names told apart by their last letter alone.
    book.SetDefinedName(QStringLiteral("Секция_1"), QStringLiteral("$7:$7"));
    book.SetDefinedName(QStringLiteral("Секция_2"), QStringLiteral("$8:$8"));
    book.SetDefinedName(QStringLiteral("ИтогЯ"), QStringLiteral("$9:$9"));
    book.SetDefinedName(QStringLiteral("Итогя1"), QStringLiteral("$10:$10"));
    const struct {
        const char* Name;
        const char* Definition;
    } cases[] = {
        {"Print_Area", "Лист1!$A$1:$F$40"}, {"print_area", "Лист1!$A$1:$F$40"}, {"PRINT_TITLES", "Лист1!$1:$2"},
        {"Print_Titles", "Лист1!$1:$2"},    {"таблица", "Лист1!$3:$4"},          {"ТАБЛИЦА", "Лист1!$3:$4"},
        {"print_arex", "Лист1!$5:$5"},      {"Print_Ar", "Лист1!$6:$6"},         {"Print_Are", ""},
        {"Таблиц", ""},
        {"секция_2", "Лист1!$8:$8"},        {"СЕКЦИЯ_1", "Лист1!$7:$7"},         {"Секция_3", ""},
        {"итогя", "Лист1!$9:$9"},           {"ИТОГЯ", "Лист1!$9:$9"},            {"итогЯ1", "Лист1!$10:$10"},
        {"ИтогЮ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(book.DefinedName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Definition)) << c.Name;
    EXPECT_EQ(book.SheetByName(QStringLiteral("лист1")), 1);
    EXPECT_EQ(book.SheetByName(QStringLiteral("Лист1")), 1);
    EXPECT_EQ(book.SheetByName(QStringLiteral("Лист")), 0);
}

// A report's cell written and widened in one call (FillNumberRC, FillTextRC) leaves the book as
// the write and WidenColToCell after it leave it: number formats, zeros and a negative zero,
// hidden zeros, texts, an empty text over a number, cells merged down one column, cells written
// without widening and a column narrowed in between. A number written into the cell the sheet
// holds (HeldCellRC, FillNumberInto) leaves it as FillNumberRC does, the held cell's format id
// being the cell's.
TEST(F1Layout, CellFilledAndWidenedInOneCallIsTheCellWrittenThenWidened)
{
    enum class Op { Number, Text, MergedDown, Narrow, HideZeros };
    struct Step {
        Op op;
        const char* format;   // of the cell written (null: the default format)
        double value;         // a number, or the column width for Narrow
        const char* text;
        bool widen;
    };
    const Step steps[] = {
        {Op::Number, "# ##0.00", 1234.5, nullptr, true},   {Op::Number, "# ##0.00", 99.25, nullptr, true},
        {Op::Number, "# ##0.00", -7, nullptr, true},       {Op::Narrow, nullptr, 300, nullptr, false},
        {Op::Number, "# ##0.00", 50, nullptr, true},       {Op::Number, "# ##0.00", 999999.995, nullptr, false},
        {Op::Number, "# ##0.00", 12, nullptr, true},       {Op::Number, "0%", 0.995, nullptr, true},
        {Op::Number, "0.00;(0.00)", -1234, nullptr, true}, {Op::Narrow, nullptr, 50, nullptr, false},
        {Op::Number, "0.00", 0, nullptr, true},            {Op::Number, "0.00", -0.0, nullptr, true},
        {Op::Number, "0.00;-0.00;\"нет\"", 0, nullptr, true}, {Op::Number, nullptr, 123456789.5, nullptr, true},
        {Op::Text, "0.00", 0, "Итого по счету 41", true},   {Op::Text, "@", 0, "00123456789012", true},
        {Op::Text, "0.00", 0, "", true},                   {Op::Number, "# ##0.00", 1e15, nullptr, true},
        {Op::Text, "0.00", 0, "", true},                   {Op::MergedDown, "# ##0.00", 987654321.25, nullptr, true},
        {Op::Narrow, nullptr, 100, nullptr, false},        {Op::MergedDown, "# ##0.00", -5.5, nullptr, true},
        {Op::HideZeros, nullptr, 0, nullptr, false},       {Op::Number, "# ##0.00", 0, nullptr, true},
        {Op::Number, "# ##0.00", -0.0, nullptr, true},     {Op::Number, "# ##0.00", 1, nullptr, true},
        {Op::Number, "0.000000000000000000000000000000", 5, nullptr, true},
    };
    enum class How { Written, Filled, Held };
    TF1Book61 written, filled, held;
    // The empty texts land on the row written just before: the number there is cleared.
    auto apply = [](TF1Book61& book, const Step& step, int row, How how) {
        switch (step.op) {
        case Op::Narrow: book.SetColWidthTwips(2, 2, int(step.value)); return;
        case Op::HideZeros: book.SetShowZeroValues(false); return;
        default: break;
        }
        book.SetSelection(row, 2, step.op == Op::MergedDown ? row + 1 : row, 2);
        TF1CellFormat f;
        if (step.format)
            f.SetNumberFormat(QString::fromUtf8(step.format));
        if (step.op == Op::MergedDown)
            f.SetMergeCells(true);
        book.SetCellFormat(f);
        book.SetActiveCell(1, 1);
        const QString text = QString::fromUtf8(step.text);
        if (how == How::Held && step.op != Op::Text) {
            TF1Cell* cell = book.HeldCellRC(row, 2);
            if (cell) {
                EXPECT_EQ(cell->FormatId, book.CellFormatId(book.Sheet(), row, 2)) << "row " << row;
                book.FillNumberInto(*cell, row, 2, step.value, step.widen);
                return;
            }
            EXPECT_EQ(book.CellFormatId(book.Sheet(), row, 2), 0u) << "row " << row << ": a formatted cell not held";
        }
        if (how != How::Written) {
            if (step.op == Op::Text)
                book.FillTextRC(row, 2, text, step.widen);
            else
                book.FillNumberRC(row, 2, step.value, step.widen);
            return;
        }
        if (step.op == Op::Text)
            book.SetTextRC(row, 2, text);
        else
            book.SetNumberRC(row, 2, step.value);
        if (step.widen)
            book.WidenColToCell(row, 2);
    };
    written.SetSeparators(TF1Separators::Russian());
    filled.SetSeparators(TF1Separators::Russian());
    held.SetSeparators(TF1Separators::Russian());
    int row = 1;
    for (const Step& s : steps) {
        if (!(s.op == Op::Text && s.text[0] == 0))
            row += 2;
        apply(written, s, row, How::Written);
        apply(filled, s, row, How::Filled);
        apply(held, s, row, How::Held);
        SCOPED_TRACE(testing::Message() << "row " << row);
        for (const TF1Book61* book : {&filled, &held}) {
            EXPECT_EQ(book->ColWidthTwips(2), written.ColWidthTwips(2));
            EXPECT_EQ(book->TypeRC(row, 2), written.TypeRC(row, 2));
            EXPECT_EQ(book->TextRC(row, 2), written.TextRC(row, 2));
            EXPECT_EQ(book->EntryRC(row, 2), written.EntryRC(row, 2));
        }
    }
    EXPECT_EQ(filled.SaveToVts(), written.SaveToVts());
    EXPECT_EQ(held.SaveToVts(), written.SaveToVts());
    // A row or a cell the sheet does not hold is no held cell.
    EXPECT_EQ(held.HeldCellRC(row + 5, 2), nullptr);
    EXPECT_EQ(held.HeldCellRC(3, 7), nullptr);
    EXPECT_EQ(held.HeldCellRC(0, 2), nullptr);
}

// A row's cells asked for left to right with the place after the last one found (HeldCellRC with
// next) are the cells HeldCellRC finds, across a gap in the row, out of order and past its end; a
// text written into a held cell (FillTextInto) leaves the book as FillTextRC leaves it, an empty
// text clearing the cell.
TEST(F1Layout, HeldCellsFoundAlongTheRowAndTextsWrittenIntoThem)
{
    TF1Book61 book;
    for (int col : {2, 3, 5, 9})
        book.SetNumberRC(3, col, col);
    struct Ask {
        int col;
        size_t nextAfter;   // the place the next cell is looked for at (unchanged where none is held)
    };
    const Ask asks[] = {{2, 1}, {3, 2}, {4, 2}, {5, 3}, {9, 4}, {10, 4}, {3, 2}, {1, 2}, {9, 4}};
    size_t next = 0;
    for (const Ask& ask : asks) {
        SCOPED_TRACE(testing::Message() << "column " << ask.col);
        TF1Cell* found = book.HeldCellRC(3, ask.col, next);
        EXPECT_EQ(found, book.HeldCellRC(3, ask.col));
        if (found)
            EXPECT_EQ(found->Col, ask.col);
        EXPECT_EQ(next, ask.nextAfter);
    }
    size_t none = 0;
    EXPECT_EQ(book.HeldCellRC(4, 2, none), nullptr);
    EXPECT_EQ(book.HeldCellRC(0, 2, none), nullptr);
    EXPECT_EQ(none, 0u);

    // (the last two not widened: an empty text clearing its cell, then a text after it)
    const QString texts[] = {QStringLiteral("Получатель материалов со склада"), QStringLiteral("12"), QString(),
                             QStringLiteral("Итого"), QString(), QStringLiteral("Всего")};
    TF1Book61 filled, held;
    for (TF1Book61* b : {&filled, &held}) {
        b->SetSelection(1, 1, 6, 1);
        TF1CellFormat f;
        f.SetNumberFormat(QStringLiteral("@"));
        b->SetCellFormat(f);
        b->SetColWidthTwips(1, 1, 200);
    }
    for (int i = 0; i < 6; ++i) {
        const int row = i + 1;
        const bool widen = i < 3;
        filled.FillTextRC(row, 1, texts[i], widen);
        size_t at = 0;
        TF1Cell* cell = held.HeldCellRC(row, 1, at);
        ASSERT_NE(cell, nullptr) << "row " << row;
        if (i % 2)
            held.FillTextInto(*cell, row, 1, QStringView(texts[i]), widen);
        else
            held.FillTextInto(*cell, row, 1, texts[i], widen);
        EXPECT_EQ(held.ColWidthTwips(1), filled.ColWidthTwips(1)) << "row " << row;
        EXPECT_EQ(held.TypeRC(row, 1), filled.TypeRC(row, 1)) << "row " << row;
        EXPECT_EQ(held.TextRC(row, 1), filled.TextRC(row, 1)) << "row " << row;
    }
    EXPECT_EQ(held.SaveToVts(), filled.SaveToVts());
}

// A row holds a merged area where one has a cell in it: the areas' first and last rows, the rows
// between, an area across the bands of rows the areas are found by, and none in the rows around;
// the answer is that of MergeAt over the row's columns, also once areas are added and taken away.
TEST(F1Layout, RowHoldsMergesWhereAMergedAreaHasACellInIt)
{
    TF1Book61 book;
    const TF1Range areas[] = {TF1Range(2, 2, 3, 3), TF1Range(30, 1, 40, 1), TF1Range(70, 4, 70, 5), TF1Range(64, 6, 65, 6)};
    const auto merge = [&book](const TF1Range& r) {
        book.SetSelection(r.Row1, r.Col1, r.Row2, r.Col2);
        TF1CellFormat f;
        f.SetMergeCells(true);
        book.SetCellFormat(f);
    };
    EXPECT_FALSE(book.RowHoldsMerges(2));
    for (const TF1Range& r : areas)
        merge(r);
    const auto check = [&book](const char* when) {
        SCOPED_TRACE(when);
        const TF1Sheet& s = book.SheetData(book.Sheet());
        for (int row : {1, 2, 3, 4, 29, 30, 31, 32, 33, 40, 41, 63, 64, 65, 66, 69, 70, 71, 1000}) {
            bool any = false;
            for (int col = 1; col <= 8; ++col)
                any = any || s.MergeAt(row, col) != nullptr;
            EXPECT_EQ(book.RowHoldsMerges(row), any) << "row " << row;
        }
    };
    check("merged");
    EXPECT_TRUE(book.RowHoldsMerges(33));
    EXPECT_FALSE(book.RowHoldsMerges(41));
    book.SetSelection(30, 1, 40, 1);
    TF1CellFormat f;
    f.SetMergeCells(false);
    book.SetCellFormat(f);
    EXPECT_FALSE(book.RowHoldsMerges(33));
    check("one area taken away");
    merge(TF1Range(41, 2, 42, 3));
    EXPECT_TRUE(book.RowHoldsMerges(41));
    check("another added");
}

// Every number filled into a held cell tells its change once, whichever way its column's width is
// decided: measured, found to fit by the widest number the column was fitted to, decided by the
// column's kept fit, not widened at all, or not finite.
TEST(F1Layout, NumbersFilledIntoHeldCellsTellEachChange)
{
    TF1Book61 book;
    for (int row = 1; row <= 6; ++row)
        book.SetNumberRC(row, 2, 0);
    int changes = 0;
    QObject listener;
    QObject::connect(&book, &TF1Book61::Changed, &listener, [&] { ++changes; });
    const struct {
        double value;
        bool widen;
    } fills[] = {{123456.5, true}, {12.5, true}, {1.5, true}, {7, false}, {std::numeric_limits<double>::infinity(), true}, {2.5, true}};
    int row = 0;
    for (const auto& f : fills) {
        ++row;
        SCOPED_TRACE(testing::Message() << "row " << row);
        book.SetModified(false);
        TF1Cell* cell = book.HeldCellRC(row, 2);
        ASSERT_NE(cell, nullptr);
        book.FillNumberInto(*cell, row, 2, f.value, f.widen);
        EXPECT_EQ(changes, row);
        EXPECT_TRUE(book.Modified());
    }
}

// The change signal reaches every listener of a book, whichever way it was connected, as long as
// one is left; a book without listeners is written all the same.
TEST(F1Layout, ChangedReachesEveryListenerLeft)
{
    TF1Book61 book;
    book.SetNumberRC(1, 1, 1);   // nobody listens
    int first = 0, second = 0, third = 0;
    auto one = std::make_unique<QObject>();
    QObject two;
    QObject::connect(&book, &TF1Book61::Changed, one.get(), [&] { ++first; });
    QObject::connect(&book, &TF1Book61::Changed, &two, [&] { ++second; });
    book.FillNumberRC(2, 1, 2, true);
    book.FillTextRC(3, 1, QStringLiteral("Склад"), false);
    book.SetTextRC(4, 1, QStringLiteral("Итого"));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 3);
    one.reset();   // a listener gone with its receiver
    book.SetNumberRC(5, 1, 5);
    EXPECT_EQ(second, 4);
    const QMetaObject::Connection byName = QObject::connect(&book, SIGNAL(Changed()), &two, SLOT(deleteLater()));
    QObject::disconnect(byName);
    book.FillNumberRC(6, 1, 6, true);
    EXPECT_EQ(second, 5);
    QObject::disconnect(&book, &TF1Book61::Changed, &two, nullptr);
    book.SetNumberRC(7, 1, 7);
    EXPECT_EQ(second, 5);
    QObject::connect(&book, &TF1Book61::Changed, &two, [&] { ++third; });
    book.disconnect(&two);   // all of the receiver's connections at once
    QObject::connect(&book, &TF1Book61::Changed, &two, [&] { ++third; });
    book.FillTextRC(8, 1, QStringLiteral("Материалы"), true);
    EXPECT_EQ(third, 1);
    book.disconnect();       // all of the book's connections
    QObject::connect(&book, &TF1Book61::Changed, &two, [&] { ++third; });
    book.SetNumberRC(9, 1, 9);
    EXPECT_EQ(third, 2);
    EXPECT_EQ(book.NumberRC(9, 1), 9);
    // A book that takes over another's workbook keeps its listeners, and the other keeps its own.
    TF1Book61 other;
    int others = 0;
    QObject::connect(&other, &TF1Book61::Changed, &two, [&] { ++others; });
    TF1Book61 taker;
    book.AttachToSS(other.SS());
    taker.AttachToSS(book.SS());
    const int before = third;
    book.FillNumberRC(10, 1, 10, true);
    other.FillTextRC(1, 1, QStringLiteral("Склад"), true);
    taker.FillNumberRC(1, 1, 1, true);
    EXPECT_EQ(third, before + 1);
    EXPECT_EQ(others, 1);
}

namespace {

// Numbers filled down several columns (FillNumberInto into held cells, FillNumberRC) widen each
// column as each number written and measured alone (SetColWidthAuto, the column never narrowed)
// widens it, however the fill remembers the numbers its columns were fitted to: a column fitted to a
// wide number and another column of the same format given narrower ones, the same column given a
// number of another format or of the other side of zero (a negative shown in brackets), numbers
// as far from zero as the widest or just past it, huge, fractional and tiny ones, zeros shown and
// hidden, a zero shown wider than the negatives, and columns narrowed between the writes; the
// separators changed under columns already fitted (each way), values that are not finite (shown as
// errors), the sheet's last column, and zeros (a negative zero among them) filled after the column
// was fitted, shown wider than the numbers and not, in a column narrowed between them, shown and
// hidden.
TEST(F1Layout, NumbersFilledAcrossColumnsAndFormatsWidenEachColumnAsWrittenOnes)
{
    enum class Op { Number, Narrow, HideZeros, ShowZeros, Separators };
    struct Step {
        Op op;
        int col;
        const char* format;   // of the cell written (null: the default format)
        double value;         // a number, or the column width for Narrow
    };
    const Step steps[] = {
        // A number that fits after one that widened, then one farther from zero on either side;
        // a number of a format shown wider, no farther from zero; the column narrowed under a
        // number that fitted; a fit on the negative side in a column too narrow for its widest
        // positive.
        {Op::Number, 7, "# ##0.00", 1234.5},     {Op::Number, 7, "# ##0.00", 12.5},
        {Op::Number, 7, "# ##0.00", 123456789.5}, {Op::Number, 7, "# ##0.00", -12.5},
        {Op::Number, 7, "# ##0.00", -1.5},       {Op::Number, 7, "# ##0.00", -123456789.5},
        {Op::Number, 8, "0", 999999},            {Op::Number, 8, "0", 5},
        {Op::Number, 8, "0.000000000", 5},       {Op::Number, 8, "0", 7},
        {Op::Narrow, 8, nullptr, 60},            {Op::Number, 8, "0", 7},
        {Op::Number, 9, "0", 99999999},          {Op::Narrow, 9, nullptr, 30},
        {Op::Number, 9, "0", -1},                {Op::Number, 9, "0", -0.5},
        {Op::Number, 9, "0", 5000},
        // Narrow columns: a negative wider than the positive fitted, a zero wider than the negative.
        {Op::Narrow, 4, nullptr, 40},            {Op::Number, 4, "0.00;(0.00)", 9.99},
        {Op::Number, 4, "0.00;(0.00)", -9.99},   {Op::Number, 4, "0.00;(0.00)", -0.5},
        {Op::Narrow, 6, nullptr, 40},            {Op::Number, 6, "0;-0;0.0000", -5},
        {Op::Number, 6, "0;-0;0.0000", 0}, {Op::Number, 6, "0;-0;0.0000", -4},
        {Op::Number, 1, "# ##0.00", 1234567.5},  {Op::Number, 2, "# ##0.00", 12.5},
        {Op::Number, 2, "# ##0.00", 1234567.5},  {Op::Number, 1, "# ##0.00", 99.75},
        {Op::Number, 3, "# ##0.00", 5},          {Op::Number, 3, "0.00;(0.00)", 9.99},
        {Op::Number, 3, "0.00;(0.00)", -9.99},   {Op::Number, 3, "0.00;(0.00)", -10000.01},
        {Op::Number, 3, "0.00;(0.00)", 9.98},    {Op::Number, 1, "0.00;(0.00)", -1e12},
        {Op::Number, 1, "0.00;(0.00)", -999999}, {Op::Narrow, 1, nullptr, 200},
        {Op::Number, 1, "0.00;(0.00)", -999999}, {Op::Number, 1, "# ##0.00", 1234567.5},
        {Op::Number, 2, "0%", 0.125},            {Op::Number, 2, "0%", 12.345},
        {Op::Number, 2, "0.000", 0.0005},        {Op::Number, 2, "0.000", 123456.789},
        {Op::Number, 3, "0.000", 123456.789},    {Op::Number, 3, "0.000", 123456.7891},
        {Op::Number, 3, "0.000", 999999.9999},   {Op::Number, 2, nullptr, 1e15},
        {Op::Number, 2, nullptr, -1e-7},         {Op::Number, 1, "# ##0.00", 0},
        {Op::Narrow, 2, nullptr, 100},           {Op::Number, 2, "0.000", 1},
        {Op::Number, 2, "0.000", 123456.789},    {Op::HideZeros, 0, nullptr, 0},
        {Op::Number, 3, "# ##0.00", 0},          {Op::Number, 3, "# ##0.00", 99999999.5},
        {Op::Number, 5, "# ##0.00", -0.01},      {Op::Number, 5, "# ##0.00", -1234567.5},
        {Op::Number, 5, "# ##0.00", 1234567.5},  {Op::Number, 5, "# ##0.00", -1234567.49},
        // Fitted under one pair of separators, then filled under others and back (value 1: the C
        // separators, 2: a point and no thousands separator, else the Russian ones).
        {Op::Separators, 0, nullptr, 2},
        {Op::Number, 10, "# ##0.00", 123456789.5}, {Op::Number, 11, "#,##0.00", 1234567.5},
        {Op::Number, 10, "# ##0.00", 1.5},       {Op::Number, 11, "#,##0.00", 1.5},
        {Op::Separators, 0, nullptr, 0},
        {Op::Number, 10, "# ##0.00", 123456789.5}, {Op::Number, 11, "#,##0.00", 1234567.5},
        {Op::Number, 10, "# ##0.00", 1.5},       {Op::Number, 11, "#,##0.00", 12.5},
        {Op::Separators, 0, nullptr, 1},
        {Op::Number, 10, "# ##0.00", 123456789.5}, {Op::Number, 11, "#,##0.00", 1234567.5},
        {Op::Number, 10, "# ##0.00", 12.5},      {Op::Number, 11, "#,##0.00", 1.5},
        {Op::Separators, 0, nullptr, 0},
        {Op::Number, 10, "# ##0.00", 123456789.5}, {Op::Number, 11, "#,##0.00", 1234567.5},
        {Op::Number, 12, "0.00", 1.5},           {Op::Number, 12, "0.00", std::numeric_limits<double>::infinity()},
        {Op::Number, 12, "0.00", -std::numeric_limits<double>::infinity()},
        {Op::Number, 12, "0.00", std::numeric_limits<double>::quiet_NaN()}, {Op::Number, 12, "0.00", 1.25},
        {Op::Number, 256, "# ##0.00", 12.5},     {Op::Number, 256, "# ##0.00", 1.5},
        {Op::Number, 256, "# ##0.00", 1234567.5},
        {Op::ShowZeros, 0, nullptr, 0},          {Op::Narrow, 13, nullptr, 10},
        {Op::Number, 13, "0;-0;0.0000", 5},      {Op::Number, 13, "0;-0;0.0000", 3},
        {Op::Number, 13, "0;-0;0.0000", 0},      {Op::Number, 13, "0;-0;0.0000", 4},
        {Op::Number, 13, "0;-0;0.0000", 0},      {Op::Number, 13, "0;-0;0.0000", -0.0},
        {Op::Narrow, 13, nullptr, 60},           {Op::Number, 13, "0;-0;0.0000", 2},
        {Op::Number, 13, "0;-0;0.0000", 1},      {Op::Number, 13, "0;-0;0.0000", 0},
        {Op::Number, 14, "0.00", 12.5},          {Op::Number, 14, "0.00", 1.5},
        {Op::Number, 14, "0.00", 0},             {Op::Number, 14, "0.00", 0},
        {Op::Number, 14, "0.00", -0.0},          {Op::Number, 14, "0.00", -0.0},
        {Op::Narrow, 14, nullptr, 20},           {Op::Number, 14, "0.00", 1.5},
        {Op::Number, 14, "0.00", 1.25},          {Op::Number, 14, "0.00", 0},
        {Op::HideZeros, 0, nullptr, 0},          {Op::Narrow, 14, nullptr, 5},
        {Op::Number, 14, "0.00", 0},             {Op::Number, 14, "0.00", 0},
    };
    enum class How { Written, Filled, Held };
    TF1Book61 written, filled, held;
    auto apply = [](TF1Book61& book, const Step& step, int row, How how) {
        switch (step.op) {
        case Op::Narrow: book.SetColWidthTwips(step.col, step.col, int(step.value)); return;
        case Op::HideZeros: book.SetShowZeroValues(false); return;
        case Op::ShowZeros: book.SetShowZeroValues(true); return;
        case Op::Separators:
            book.SetSeparators(step.value == 1   ? TF1Separators::C()
                               : step.value == 2 ? TF1Separators{u'.', QChar()}
                                                 : TF1Separators::Russian());
            return;
        default: break;
        }
        book.SetSelection(row, step.col, row, step.col);
        TF1CellFormat f;
        if (step.format)
            f.SetNumberFormat(QString::fromUtf8(step.format));
        book.SetCellFormat(f);
        book.SetActiveCell(1, 1);
        if (how == How::Held) {
            if (TF1Cell* cell = book.HeldCellRC(row, step.col)) {
                book.FillNumberInto(*cell, row, step.col, step.value, true);
                return;
            }
        }
        if (how != How::Written) {
            book.FillNumberRC(row, step.col, step.value, true);
            return;
        }
        // The column measured afresh on the cell alone, never narrowed.
        book.SetNumberRC(row, step.col, step.value);
        const int before = book.ColWidthTwips(step.col);
        book.SetColWidthAuto(row, step.col, row, step.col);
        if (book.ColWidthTwips(step.col) < before)
            book.SetColWidthTwips(step.col, step.col, before);
    };
    for (TF1Book61* book : {&written, &filled, &held})
        book->SetSeparators(TF1Separators::Russian());
    int row = 1;
    for (const Step& s : steps) {
        ++row;
        apply(written, s, row, How::Written);
        apply(filled, s, row, How::Filled);
        apply(held, s, row, How::Held);
        SCOPED_TRACE(testing::Message() << "row " << row << ", column " << s.col << ", " << s.value);
        for (const TF1Book61* book : {&filled, &held}) {
            for (int col : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 256})
                EXPECT_EQ(book->ColWidthTwips(col), written.ColWidthTwips(col)) << "column " << col;
        }
    }
    EXPECT_EQ(held.SaveToVts(), filled.SaveToVts());
}

} // namespace
