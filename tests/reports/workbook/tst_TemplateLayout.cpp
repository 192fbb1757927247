// The look words of the layout sources (merged cells, frames, alignment, wrapping, font size):
// what the built template holds, what a filled book keeps of it section by section, and what
// reaches the .xls file (read by python3-xlrd) and the PDF of the page renderer (the lines seen in
// the page image of poppler, the merged text's place in its words' boxes).
#include "platform/sheetview/uSheetPrint.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Format.h"
#include "platform/workbook/uF1Sheet.h"
#include "platform/xls/XlsTestUtil.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three columns of 1,500 twips; a merged, centred title over them; a framed table of a header and
// a section of two rows whose first column is one merged cell; a signature line underlined, an empty
// row and a total in a thick box.
const char* const kFramed =
    "key Т\n"
    "sheet Лист1\n"
    "width 1 1500\nwidth 2 1500\nwidth 3 1500\n"
    "section Заголовок\n"
    "row\tЛЕВО\n"
    "row\tЦЕНТР\n"
    "merge 1-3\n"
    "align 1-3 center\n"
    "section Шапка\n"
    "row\tНомер\tНаименование показателя длинное\tСумма\n"
    "border 1-3 grid\n"
    "wrap 2\n"
    "size 1-3 7\n"
    "section Строка\n"
    "row\t1\tаа\t10\n"
    "row\t\tбб\t20\n"
    "merge 1 2\n"
    "border 1-3 grid 2\n"
    "align 1 middle,center 2\n"
    "section Подвал\n"
    "row\tПодпись\t\t\n"
    "border 2 bottom\n"
    "row\n"
    "row\tИтог\t\t30\n"
    "border 1-3 thick\n";

bool SameRange(const TF1Range& r, int row1, int col1, int row2, int col2)
{
    return r.Row1 == row1 && r.Col1 == col1 && r.Row2 == row2 && r.Col2 == col2;
}

bool HasMerge(const TF1Book61& book, int row1, int col1, int row2, int col2)
{
    for (const TF1Range& m : book.SheetData(1).Merges)
        if (SameRange(m, row1, col1, row2, col2))
            return true;
    return false;
}

// The four sides' styles of a cell: "L R T B" (0 none, 1 thin, 2 medium).
QString Sides(const TF1Book61& book, int row, int col)
{
    const TF1Format& f = book.CellFormat(1, row, col);
    return QStringLiteral("%1 %2 %3 %4")
        .arg(f.Borders[F1::BorderLeft].Style)
        .arg(f.Borders[F1::BorderRight].Style)
        .arg(f.Borders[F1::BorderTop].Style)
        .arg(f.Borders[F1::BorderBottom].Style);
}

std::unique_ptr<DnF1Book> Filled(const QString& forms, int tableRows)
{
    TDnF1BookEnvironment e;
    e.FormsDir = [forms] { return forms + QLatin1Char('/'); };
    TDnF1BookEnvironmentScope scope(e);
    auto book = std::make_unique<DnF1Book>(nullptr, QStringLiteral("ОФОРМЛЕНИЕ"), nullptr, false, false);
    if (!book->Created)
        return nullptr;
    book->OutputSection(QStringLiteral("Заголовок"));
    book->OutputSection(QStringLiteral("Шапка"));
    for (int i = 0; i < tableRows; ++i)
        book->OutputSection(QStringLiteral("Строка"));
    book->OutputSection(QStringLiteral("Подвал"));
    return book;
}

class TemplateLayoutLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TTemplateLayout layout;
        ASSERT_TRUE(layout.WriteTemplate(WriteSource(), Dir.filePath(QStringLiteral("ОФОРМЛЕНИЕ.vts"))))
            << layout.Error.toStdString();
    }
    QString WriteSource()
    {
        const QString file = Dir.filePath(QStringLiteral("ОФОРМЛЕНИЕ.layout"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(kFramed);
        return file;
    }
    QTemporaryDir Temp;
    QDir Dir{Temp.path()};
};

}  // namespace

TEST(TemplateLayout, LookWordsSetMergesFramesAlignmentWrapAndSize)
{
    TF1Book61 book;
    TTemplateLayout layout;
    ASSERT_TRUE(layout.Build(QString::fromUtf8(kFramed), book)) << layout.Error.toStdString();
    EXPECT_TRUE(HasMerge(book, 2, 1, 2, 3));
    EXPECT_TRUE(HasMerge(book, 4, 1, 5, 1)) << "the merge of two rows upwards";
    EXPECT_EQ(book.SheetData(1).Merges.size(), 2u);
    EXPECT_EQ(book.CellFormat(1, 2, 1).HAlign, F1::HAlignCenter);
    EXPECT_EQ(book.CellFormat(1, 1, 1).HAlign, F1::HAlignGeneral);
    EXPECT_EQ(book.CellFormat(1, 4, 1).VAlign, F1::VAlignCenter);
    EXPECT_TRUE(book.CellFormat(1, 3, 2).WordWrap);
    EXPECT_FALSE(book.CellFormat(1, 3, 1).WordWrap);
    EXPECT_EQ(book.CellFormat(1, 3, 3).Font.Size20, 140);
    EXPECT_EQ(book.CellFormat(1, 4, 3).Font.Size20, 200);
    struct Case { int row, col; const char* sides; };
    const std::vector<Case> cases = {
        {3, 1, "1 1 1 1"}, {3, 2, "1 1 1 1"}, {3, 3, "1 1 1 1"},   // grid
        {4, 2, "1 1 1 1"}, {5, 3, "1 1 1 1"},                      // grid of the last two rows
        {6, 1, "0 0 0 0"}, {6, 2, "0 0 0 1"}, {6, 3, "0 0 0 0"},   // bottom of one cell
        {8, 1, "2 0 2 2"}, {8, 2, "0 0 2 2"}, {8, 3, "0 2 2 2"},   // thick around the block
        {7, 2, "0 0 0 0"},
        {1, 1, "0 0 0 0"}, {2, 2, "0 0 0 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sides(book, c.row, c.col), QString::fromLatin1(c.sides)) << c.row << ":" << c.col;
}

TEST(TemplateLayout, LookWordsThatCannotBeAppliedAreRefused)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"merge 1-2\n", "строка 1: оформление задается столбцами строки: merge"},
        {"row\tx\nmerge\n", "строка 2: оформление задается столбцами строки: merge"},
        {"row\tx\nmerge 3-2\n", "строка 2: оформление задается столбцами строки: merge"},
        {"row\tx\nmerge 1-300\n", "строка 2: оформление задается столбцами строки: merge"},
        {"row\tx\nmerge 1-2 0\n", "строка 2: оформление задается столбцами строки: merge"},
        {"row\tx\nmerge 1-2 много\n", "строка 2: оформление задается столбцами строки: merge"},
        {"row\tx\nborder 1-2\n", "строка 2: оформление задается столбцами строки: border"},
        {"row\tx\nborder 1-2 grid 1 2\n", "строка 2: оформление задается столбцами строки: border"},
        {"row\tx\nborder 1-2 frame\n", "строка 2: неизвестное оформление: frame"},
        {"row\tx\nborder 1-2 box,dashed\n", "строка 2: неизвестное оформление: box,dashed"},
        {"row\tx\nalign 1 justify\n", "строка 2: неизвестное оформление: justify"},
        {"row\tx\nwrap 1 center\n", "строка 2: оформление задается столбцами строки: wrap"},
        {"row\tx\nsize 1 100\n", "строка 2: неизвестное оформление: 100"},
        {"row\tx\nsize 1\n", "строка 2: оформление задается столбцами строки: size"},
        {"row\tx\nborder 1 grid 2\n", "строка 2: оформление выходит за начало секции: border"},
        {"section А\nrow\tx\nsection Б\nrow\ty\nmerge 1 2\n", "строка 5: оформление выходит за начало секции: merge"},
        {"row\tx\t\tz\nmerge 1-3\n", "строка 2: объединение скрыло бы текст: z"},
        {"row\tx\nrow\t\ty\nmerge 1-2 2\n", "строка 3: объединение скрыло бы текст: y"},
        {"page wide\n", "строка 1: ориентация страницы: portrait или landscape"},
    };
    for (const auto& [source, error] : cases) {
        TF1Book61 book;
        TTemplateLayout layout;
        EXPECT_FALSE(layout.Build(source, book)) << source.toStdString();
        EXPECT_EQ(layout.Error, error) << source.toStdString();
    }
}

// "page landscape" turns the pages of its own sheet only; a sheet without it prints portrait.
TEST(TemplateLayout, PageWordTurnsThePagesOfItsSheet)
{
    TF1Book61 book;
    TTemplateLayout layout;
    ASSERT_TRUE(layout.Build(QStringLiteral("sheet А\nrow\tx\nsheet Б\npage landscape\nrow\ty\nsheet В\npage portrait\n"), book))
        << layout.Error.toStdString();
    ASSERT_EQ(book.NumSheets(), 3);
    EXPECT_FALSE(book.GetPageSetup(1).Landscape);
    EXPECT_TRUE(book.GetPageSetup(2).Landscape);
    EXPECT_FALSE(book.GetPageSetup(3).Landscape);
}

TEST_F(TemplateLayoutLook, AFilledBookKeepsMergesAndFramesOfEverySectionCopy)
{
    auto book = Filled(Temp.path(), 3);
    ASSERT_TRUE(book);
    book->SetSheet(1);
    // Заголовок 1-2, Шапка 3, three copies of Строка 4-5, 6-7, 8-9, Подвал 10-12.
    EXPECT_TRUE(HasMerge(*book, 2, 1, 2, 3));
    for (int first : {4, 6, 8}) {
        EXPECT_TRUE(HasMerge(*book, first, 1, first + 1, 1)) << first;
        EXPECT_EQ(Sides(*book, first + 1, 3), QStringLiteral("1 1 1 1")) << first;
    }
    EXPECT_EQ(book->SheetData(1).Merges.size(), 4u);
    EXPECT_EQ(Sides(*book, 10, 2), QStringLiteral("0 0 0 1"));
    EXPECT_EQ(Sides(*book, 12, 1), QStringLiteral("2 0 2 2"));
    EXPECT_EQ(book->TextRC(12, 3), QStringLiteral("30"));
}

TEST_F(TemplateLayoutLook, MergesAndFramesReachTheXlsFile)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        GTEST_SKIP() << "python3-xlrd is missing";
    auto book = Filled(Temp.path(), 2);
    ASSERT_TRUE(book);
    const QString xls = Dir.filePath(QStringLiteral("framed.xls"));
    uXlsBinding::WriteBookFile(*book, xls, F1::FileExcel97);
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "print('merged', sorted(s.merged_cells))\n"
        "for r, c in ((2, 1), (3, 2), (7, 1), (9, 0), (9, 2), (0, 0), (1, 0)):\n"
        "    x = b.xf_list[s.cell_xf_index(r, c)]\n"
        "    bd = x.border\n"
        "    print(r + 1, c + 1, bd.left_line_style, bd.right_line_style, bd.top_line_style, bd.bottom_line_style,\n"
        "          x.alignment.hor_align, x.alignment.text_wrapped)\n");
    const QString out = XlsTestUtil::RunPython(py, script, {xls});
    // xlrd's ranges are 0-based with exclusive ends.
    EXPECT_TRUE(out.contains(QStringLiteral("merged [(1, 2, 0, 3), (3, 5, 0, 1), (5, 7, 0, 1)]"))) << out.toStdString();
    // styles: 1 thin, 2 medium; horizontal alignment 2 = centred
    EXPECT_TRUE(out.contains(QStringLiteral("3 2 1 1 1 1 0 1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("4 3 1 1 1 1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("8 2 0 0 0 1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("10 1 2 0 2 2"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("10 3 0 2 2 2"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("1 1 0 0 0 0"))) << out.toStdString();
    const QRegularExpression centred(QStringLiteral("(?m)^2 1 0 0 0 0 2 "));
    EXPECT_TRUE(centred.match(out).hasMatch()) << out.toStdString();
}

namespace {

// The horizontal lines of a page image: the pixel rows (grouped) that hold a dark run at least
// minLength pixels long.
int LongHorizontalLines(const QImage& page, int minLength)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = qGray(page.pixel(x, y)) < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool line = longest >= minLength;
        if (line && !inLine)
            ++lines;
        inLine = line;
    }
    return lines;
}

// The page image of the first page at 144 dots per inch (two pixels a point); null without poppler.
QImage PageImage(const QString& pdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, pdf});
    p.waitForFinished(60000);
    return QImage(pdf + QStringLiteral(".png"));
}

// The left and right edge of a word's box in the PDF (pdftotext -bbox), in points; -1 when not found.
std::pair<double, double> WordBox(const QString& pdf, const QString& word)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression box(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>")
                                 + QRegularExpression::escape(word) + QStringLiteral("<"));
    const QRegularExpressionMatch m = box.match(html);
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

}  // namespace

TEST_F(TemplateLayoutLook, FramesAndTheMergedTitleReachThePdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils are missing";
    auto book = Filled(Temp.path(), 2);
    ASSERT_TRUE(book);
    const QString pdf = Dir.filePath(QStringLiteral("framed.pdf"));
    ASSERT_TRUE(uSheetPrint::TSheetPrinter(*book, 1).PrintToPdf(pdf));
    // The table is 4,500 twips = 225 points wide: its full-width lines are the header's top and
    // bottom, the line under each of the two row pairs and the total's box top and bottom; the
    // lines inside a pair leave out the merged first column (150 points), the signature line is
    // one column (75 points).
    const QImage page = PageImage(pdf);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(LongHorizontalLines(page, 2 * 200), 6);
    EXPECT_EQ(LongHorizontalLines(page, 2 * 140) - LongHorizontalLines(page, 2 * 200), 2);
    EXPECT_EQ(LongHorizontalLines(page, 2 * 60) - LongHorizontalLines(page, 2 * 140), 1);
    // The merged title is centred over the three columns: 112.5 points right of their left edge,
    // where the left-aligned word of the first row starts (after the cell's small margin).
    const auto [leftStart, leftEnd] = WordBox(pdf, QStringLiteral("ЛЕВО"));
    const auto [titleStart, titleEnd] = WordBox(pdf, QStringLiteral("ЦЕНТР"));
    ASSERT_GT(leftStart, 0);
    ASSERT_GT(titleStart, 0);
    EXPECT_NEAR((titleStart + titleEnd) / 2 - leftStart, 112.5, 6) << leftStart << " " << titleStart << " " << titleEnd;
}

TEST_F(TemplateLayoutLook, TheSameBookWithoutItsLookWordsHasNoLinesInThePdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils are missing";
    QString plain = QString::fromUtf8(kFramed);
    plain.remove(QRegularExpression(QStringLiteral("(?m)^(border|merge|align|wrap|size) .*\\n")));
    TF1Book61 book;
    TTemplateLayout layout;
    ASSERT_TRUE(layout.Build(plain, book)) << layout.Error.toStdString();
    const QString pdf = Dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(uSheetPrint::TSheetPrinter(book, 1).PrintToPdf(pdf));
    const QImage page = PageImage(pdf);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(LongHorizontalLines(page, 2 * 60), 0);
}

TEST(TemplateLayout, DigitsWithALeadingZeroStayCodesAndOtherNumbersStayNumbers)
{
    TF1Book61 book;
    TTemplateLayout layout;
    ASSERT_TRUE(layout.Build(QStringLiteral("key К\nsheet Лист1\nsection Заголовок\nrow\t0310001\t125\t0\t0.50\n"), book))
        << layout.Error.toStdString();
    EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("0310001"));
    EXPECT_EQ(book.NumberRC(1, 1), 0.0);
    EXPECT_EQ(book.NumberRC(1, 2), 125.0);
    EXPECT_EQ(book.TextRC(1, 3), QStringLiteral("0"));
    EXPECT_EQ(book.NumberRC(1, 4), 0.5);
}

TEST(TemplateLayout, TagWordGivesACellItsTag)
{
    TF1Book61 book;
    TTemplateLayout layout;
    ASSERT_TRUE(layout.Build(QStringLiteral("sheet Лист1\nrow\tИтого\t&R&\ntag 2 [П01]\nrow\tДата\ntag 1 [Д]<ДатаПодп, C:L, DATE>\n"),
                             book))
        << layout.Error.toStdString();
    const struct {
        int Row, Col;
        const char* Tag;
    } cases[] = {{1, 2, "[П01]"}, {2, 1, "[Д]<ДатаПодп, C:L, DATE>"}, {1, 1, ""}};
    for (const auto& c : cases) {
        QString rule, text;
        book.SetSelection(c.Row, c.Col, c.Row, c.Col);
        book.GetValidation(rule, text);
        EXPECT_EQ(text, QString::fromUtf8(c.Tag)) << c.Row << ":" << c.Col;
    }
    for (const char* bad : {"tag 2 [П01]\n", "sheet Л\nrow\tx\ntag 1-2 [П]\n", "sheet Л\nrow\tx\ntag 1\n"}) {
        EXPECT_FALSE(layout.Build(QString::fromUtf8(bad), book)) << bad;
        EXPECT_TRUE(layout.Error.contains(QStringLiteral("метка задается столбцом строки и текстом"))) << bad;
    }
}
