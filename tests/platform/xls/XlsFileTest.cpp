// The Excel file layer: compound documents, BIFF8/BIFF5 records, formulas, damaged files,
// and xlrd reading what we write.
#include "XlsTestUtil.h"
#include "platform/xls/uCompoundFile.h"
#include "platform/xls/uXlsFile.h"
#include "platform/xls/uXlsFormula.h"

#include <QFile>
#include <QtEndian>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace uXlsBook;

namespace {

// Builds a workbook directly in the file layer's own structures, with no engine behind it. Formula
// cells therefore carry both the text and a result worked out by hand, and the tests expect both
// back. Rows and columns count from 1, while sheet indexes in names count from 0.
TXlsWorkbook SampleBook()
{
    TXlsWorkbook b;
    TXlsFormat bold;
    bold.Font.Bold = true;
    bold.Font.Size = 12;
    bold.Font.Name = QStringLiteral("Times New Roman");
    bold.HAlign = 2;
    bold.Bottom.Style = 2;
    bold.Top.Style = 1;
    bold.Pattern = 1;
    bold.PatternColor = QColor(0xFF, 0xFF, 0x99);
    // AddFormat returns the position in the workbook's format table; cells store that number and
    // not the format itself.
    const int fBold = b.AddFormat(bold);
    TXlsFormat money;
    money.NumberFormat = QStringLiteral("# ##0.00");
    money.Font.Color = QColor(0x12, 0x34, 0x56);
    money.WordWrap = true;
    money.VAlign = 0;
    const int fMoney = b.AddFormat(money);

    TXlsSheet s;
    s.Name = QStringLiteral("Оборотная ведомость");
    // Each cell is filled through its reference before the next SetCell call, so nothing here
    // depends on older references staying valid.
    auto& a1 = s.SetCell(1, 1);
    a1.Kind = TXlsCell::ckText;
    a1.Text = QStringLiteral("Счёт №1 «Касса»");
    a1.Format = fBold;
    // Ranges are first row, first column, last row, last column, so this is A1:C1.
    s.Merges.push_back({1, 1, 1, 3});
    for (int r = 2; r <= 4; ++r) {
        auto& c = s.SetCell(r, 2);
        c.Kind = TXlsCell::ckNumber;
        // Gives B2 = 2000, B3 = 1234.56 and B4 = 4000, a mix of whole and fractional numbers that
        // the formulas below add up.
        c.Number = r == 3 ? 1234.56 : r * 1000;
        c.Format = fMoney;
    }
    auto& sum = s.SetCell(5, 2);
    sum.Kind = TXlsCell::ckNumber;
    // 2000 + 1234.56 + 4000, the sum of B2:B4. It must be changed by hand if those cells change.
    sum.Number = 7234.56;
    sum.Formula = QStringLiteral("SUM(B2:B4)");
    auto& expr = s.SetCell(6, 2);
    expr.Kind = TXlsCell::ckNumber;
    expr.Number = (2000 + 4000) * 2 - 1;
    expr.Formula = QStringLiteral("(B2+B4)*2-1");
    auto& txt = s.SetCell(7, 1);
    txt.Kind = TXlsCell::ckText;
    txt.Text = QStringLiteral("Итого:");
    auto& fstr = s.SetCell(7, 2);
    // A formula whose result is text. The kind describes the result, so it stays ckText, and BIFF
    // keeps such a result in a separate record after the formula.
    fstr.Kind = TXlsCell::ckText;
    fstr.Text = QStringLiteral("Итого:");
    fstr.Formula = QStringLiteral("A7");
    auto& neg = s.SetCell(8, 3);
    neg.Kind = TXlsCell::ckNumber;
    neg.Number = -0.125;
    auto& big = s.SetCell(9, 3);
    big.Kind = TXlsCell::ckNumber;
    // Too large for a 32-bit integer, so it catches a writer that squeezes whole numbers into a
    // short integer form.
    big.Number = 12345678901.0;
    s.Rows[1].Height = 600;
    // Row 8 holds C8, whose value must still be read although the row is hidden. Column 4, hidden
    // below, has no cells at all, so its state must be stored without them.
    s.Rows[8].Hidden = true;
    s.Cols[1].Width = 3000;
    s.Cols[4].Hidden = true;
    s.Validations[{2, 2}] = {QStringLiteral("IDREF=12"), QStringLiteral("(СЧЕТ=50|СУММА=1)")};
    s.RowBreaks = {5};
    s.ColBreaks = {3};
    s.FrozenRows = 1;
    s.FrozenCols = 1;
    s.PageSetup.Landscape = true;
    s.PageSetup.PaperSize = 8;
    s.PageSetup.Header = QStringLiteral("&CСтраница &P из &N");
    s.PageSetup.Footer = QStringLiteral("&L&D");
    s.PageSetup.LeftMargin = 0.5;
    s.PageSetup.FitToPages = true;
    s.PageSetup.FitWide = 1;
    // Zero sets no limit on the height: one page wide and as many pages tall as needed. It must
    // come back as 0 and not be replaced by a default of 1.
    s.PageSetup.FitTall = 0;
    s.PrintArea.push_back({1, 1, 9, 3});
    // 256 is the last column of the format, so the range stands for the whole of row 1.
    s.PrintTitleRows = {1, 1, 1, 256};
    // The sheet is copied into the workbook here, so everything it should contain has to be set
    // before this line.
    b.Sheets.push_back(s);

    TXlsSheet s2;
    s2.Name = QStringLiteral("Лист2");
    auto& x = s2.SetCell(1, 1);
    x.Kind = TXlsCell::ckNumber;
    x.Number = 5;
    auto& y = s2.SetCell(1, 2);
    y.Kind = TXlsCell::ckNumber;
    y.Number = 2000 + 5;
    // Refers to the other sheet by a name with a space, which needs the quotes. The stored result
    // is B2 = 2000 there plus A1 = 5 here.
    y.Formula = QStringLiteral("'Оборотная ведомость'!B2+A1");
    b.Sheets.push_back(s2);

    TXlsName n;
    n.Name = QStringLiteral("Шапка");
    // An index into Sheets, so 0 is the first sheet.
    n.Sheet = 0;
    n.Range = {1, 1, 2, 3};
    b.Names.push_back(n);
    TXlsName n2;
    n2.Name = QStringLiteral("Строка_2");
    n2.Sheet = 1;
    n2.Range = {1, 1, 1, 256};
    b.Names.push_back(n2);
    return b;
}

} // namespace

// The parameter picks the format: true for BIFF8 (Excel 97), false for BIFF5 (Excel 95).
class XlsBiffTest : public ::testing::TestWithParam<bool> {};

TEST_P(XlsBiffTest, RoundTripKeepsValuesFormatsAndLayout)
{
    const bool biff8 = GetParam();
    const TXlsWorkbook src = SampleBook();
    int type = 0;
    // Writes and reads in memory, and the second argument receives the detected format, using the
    // same numbers 11 and 4 as the engine's file types.
    const TXlsWorkbook b = uXlsFile::ReadXls(uXlsFile::WriteXls(src, biff8), &type);
    EXPECT_EQ(type, biff8 ? 11 : 4);
    ASSERT_EQ(b.Sheets.size(), 2u);
    const TXlsSheet& s = b.Sheets[0];
    EXPECT_EQ(s.Name, QStringLiteral("Оборотная ведомость"));
    EXPECT_EQ(b.Sheets[1].Name, QStringLiteral("Лист2"));
    // Stops the test if A1 is missing, because the next line dereferences the pointer.
    ASSERT_NE(s.Cell(1, 1), nullptr);
    EXPECT_EQ(s.Cell(1, 1)->Text, QStringLiteral("Счёт №1 «Касса»"));
    EXPECT_DOUBLE_EQ(s.Cell(3, 2)->Number, 1234.56);
    EXPECT_DOUBLE_EQ(s.Cell(4, 2)->Number, 4000);
    EXPECT_DOUBLE_EQ(s.Cell(8, 3)->Number, -0.125);
    EXPECT_DOUBLE_EQ(s.Cell(9, 3)->Number, 12345678901.0);
    EXPECT_EQ(s.Cell(5, 2)->Formula, QStringLiteral("SUM(B2:B4)"));
    EXPECT_DOUBLE_EQ(s.Cell(5, 2)->Number, 7234.56);
    EXPECT_EQ(s.Cell(6, 2)->Formula, QStringLiteral("(B2+B4)*2-1"));
    EXPECT_EQ(s.Cell(7, 2)->Formula, QStringLiteral("A7"));
    EXPECT_EQ(s.Cell(7, 2)->Kind, TXlsCell::ckText);
    EXPECT_EQ(s.Cell(7, 2)->Text, QStringLiteral("Итого:"));
    EXPECT_EQ(b.Sheets[1].Cell(1, 2)->Formula, QStringLiteral("'Оборотная ведомость'!B2+A1"));
    ASSERT_EQ(s.Merges.size(), 1u);
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(s.Merges[0], (TXlsRange{1, 1, 1, 3}));

    // The format is looked up through the cell in the table of the book that was read, so the test
    // does not require format numbers to match those of the source.
    const TXlsFormat& f = b.Formats[s.Cell(1, 1)->Format];
    EXPECT_TRUE(f.Font.Bold);
    EXPECT_EQ(f.Font.Name, QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(f.Font.Size, 12);
    EXPECT_EQ(f.HAlign, 2);
    EXPECT_EQ(f.Bottom.Style, 2);
    EXPECT_EQ(f.Top.Style, 1);
    EXPECT_EQ(f.Pattern, 1);
    // Compares plain colour values, because QColor equality also takes in how the colour is
    // specified.
    EXPECT_EQ(f.PatternColor.rgb(), QColor(0xFF, 0xFF, 0x99).rgb());
    const TXlsFormat& m = b.Formats[s.Cell(3, 2)->Format];
    EXPECT_EQ(m.NumberFormat, QStringLiteral("# ##0.00"));
    EXPECT_EQ(m.Font.Color.rgb(), QColor(0x12, 0x34, 0x56).rgb());
    EXPECT_TRUE(m.WordWrap);
    EXPECT_EQ(m.VAlign, 0);

    EXPECT_EQ(s.RowHeight(1), 600);
    EXPECT_TRUE(s.Rows.at(8).Hidden);
    // Allows a difference of one unit in the width, whereas the row height must be exact.
    EXPECT_NEAR(s.ColWidth(1), 3000, 1);
    EXPECT_TRUE(s.Cols.at(4).Hidden);
    EXPECT_EQ(s.RowBreaks, std::vector<int>{5});
    EXPECT_EQ(s.ColBreaks, std::vector<int>{3});
    EXPECT_EQ(s.FrozenRows, 1);
    EXPECT_EQ(s.FrozenCols, 1);
    EXPECT_TRUE(s.PageSetup.Landscape);
    EXPECT_EQ(s.PageSetup.PaperSize, 8);
    EXPECT_EQ(s.PageSetup.Header, QStringLiteral("&CСтраница &P из &N"));
    EXPECT_EQ(s.PageSetup.Footer, QStringLiteral("&L&D"));
    EXPECT_DOUBLE_EQ(s.PageSetup.LeftMargin, 0.5);
    EXPECT_TRUE(s.PageSetup.FitToPages);
    EXPECT_EQ(s.PageSetup.FitTall, 0);
    ASSERT_EQ(s.PrintArea.size(), 1u);
    EXPECT_EQ(s.PrintArea[0], (TXlsRange{1, 1, 9, 3}));
    // Only the rows of the print titles are compared; the columns they span are left open.
    EXPECT_EQ(s.PrintTitleRows.Row1, 1);
    EXPECT_EQ(s.PrintTitleRows.Row2, 1);

    ASSERT_EQ(b.Names.size(), 2u);
    EXPECT_EQ(b.Names[0].Name, QStringLiteral("Шапка"));
    EXPECT_EQ(b.Names[0].Sheet, 0);
    EXPECT_EQ(b.Names[0].Range, (TXlsRange{1, 1, 2, 3}));
    EXPECT_EQ(b.Names[1].Sheet, 1);
    // Validations are expected back from BIFF8 files only.
    if (biff8) {
        ASSERT_EQ(s.Validations.count({2, 2}), 1u);
        EXPECT_EQ(s.Validations.at({2, 2}).Rule, QStringLiteral("IDREF=12"));
        EXPECT_EQ(s.Validations.at({2, 2}).Text, QStringLiteral("(СЧЕТ=50|СУММА=1)"));
    }
}

TEST_P(XlsBiffTest, XlrdReadsValuesMergesAndCyrillicNames)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("книга.xls"));
    uXlsFile::WriteXlsFile(SampleBook(), path, GetParam());
    // Prints eight lines, which the checks below address by position: sheet names, A1, B3, B5, B7,
    // merged areas, user-defined names and B1 of the second sheet. The script counts from 0, so
    // cell_value(2,1) is B3. Adding a print shifts every later index.
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "print('|'.join(b.sheet_names()))\n"
        "s = b.sheet_by_index(0)\n"
        "print(s.cell_value(0,0)); print(s.cell_value(2,1)); print(s.cell_value(4,1)); print(s.cell_value(6,1))\n"
        "print(sorted(s.merged_cells))\n"
        "print(sorted(n.name for n in b.name_obj_list if not n.builtin))\n"
        "print(b.sheet_by_index(1).cell_value(0,1))\n");
    // Starts as a failure code, so a script that never ran is not mistaken for a successful one.
    int rc = -1;
    const QString out = XlsTestUtil::RunPython(py, script, {path}, &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    const QStringList lines = out.split(u'\n');
    ASSERT_GE(lines.size(), 8) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Оборотная ведомость|Лист2"));
    EXPECT_EQ(lines[1], QStringLiteral("Счёт №1 «Касса»"));
    EXPECT_EQ(lines[2], QStringLiteral("1234.56"));
    EXPECT_EQ(lines[3], QStringLiteral("7234.56"));
    EXPECT_EQ(lines[4], QStringLiteral("Итого:"));
    if (GetParam())  // xlrd reads merged areas of Excel 97 files only
        EXPECT_EQ(lines[5], QStringLiteral("[(0, 1, 0, 3)]"));
    // Python sorts by character code, which puts С before Ш, so the order differs from the one in
    // which the names were added.
    EXPECT_EQ(lines[6], QStringLiteral("['Строка_2', 'Шапка']"));
    EXPECT_EQ(lines[7], QStringLiteral("2005.0"));
}

// The generator ends the test names in Biff8 or Biff5, so a failure shows its format instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Formats, XlsBiffTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Biff8" : "Biff5"; });

TEST(XlsFile, LongSharedStringsCrossContinueRecords)
{
    TXlsWorkbook b;
    TXlsSheet s;
    s.Name = QStringLiteral("Л");
    QString longText;
    // Runs through the 32 letters from а to я. They need two bytes each, so the string takes
    // 12,000 bytes, more than the 8,224 that one BIFF8 record can hold.
    for (int i = 0; i < 6000; ++i)
        longText += QChar(u'а' + i % 32);
    for (int r = 1; r <= 3000; ++r) {
        auto& c = s.SetCell(r, 1);
        c.Kind = TXlsCell::ckText;
        // The long string sits in the middle of 3,000 different ones, so the reader must find its
        // place again after the break for the strings that follow.
        c.Text = r == 1500 ? longText : QStringLiteral("Строка %1").arg(r);
    }
    b.Sheets.push_back(s);
    const TXlsWorkbook back = uXlsFile::ReadXls(uXlsFile::WriteXls(b, true));
    EXPECT_EQ(back.Sheets[0].Cell(1500, 1)->Text, longText);
    EXPECT_EQ(back.Sheets[0].Cell(3000, 1)->Text, QStringLiteral("Строка 3000"));
    EXPECT_EQ(back.Sheets[0].Cell(1, 1)->Text, QStringLiteral("Строка 1"));
}

TEST(XlsFile, LargeBookNeedsExtendedAllocationTable)
{
    // More than 109 allocation sectors (about 7 MB) need the DIFAT chain.
    TXlsWorkbook b;
    TXlsSheet s;
    s.Name = QStringLiteral("Много");
    // Fills all 65,536 rows the format allows with 9 cells each, 589,824 in total.
    for (int r = 1; r <= 65536; ++r)
        for (int c = 1; c <= 9; ++c) {
            auto& cell = s.SetCell(r, c);
            cell.Kind = TXlsCell::ckNumber;
            // The value encodes its position: the whole part is the row and the tenth is the
            // column, so row 40000, column 3 holds 40000.3 and a misplaced cell shows at once.
            cell.Number = r + c / 10.0;
        }
    b.Sheets.push_back(s);
    const QByteArray data = uXlsFile::WriteXls(b, true);
    // Makes sure the case is really reached. 8 MiB is 16,384 sectors of 512 bytes, and at 128
    // entries per allocation sector that takes 128 of them, above the 109 the header can list.
    ASSERT_GT(data.size(), 8 * 1024 * 1024);
    const TXlsWorkbook back = uXlsFile::ReadXls(data);
    EXPECT_DOUBLE_EQ(back.Sheets[0].Cell(65536, 9)->Number, 65536.9);
    EXPECT_DOUBLE_EQ(back.Sheets[0].Cell(40000, 3)->Number, 40000.3);
}

TEST(XlsFile, TooManyRowsIsRefusedWithMessage)
{
    TXlsWorkbook b;
    TXlsSheet s;
    s.Name = QStringLiteral("Л");
    // A single cell below row 65536 is enough; the writer must refuse the book and not drop or
    // wrap the row.
    s.SetCell(70000, 1).Kind = TXlsCell::ckNumber;
    b.Sheets.push_back(s);
    try {
        uXlsFile::WriteXls(b, true);
        FAIL() << "no error";
    } catch (const EXlsError& e) {
        // The message has to tell the user the row limit, not merely that writing failed.
        EXPECT_TRUE(e.Text.contains(QStringLiteral("65536"))) << e.what();
    }
}

TEST(XlsFile, DamagedFilesGiveAClearError)
{
    const QByteArray good = uXlsFile::WriteXls(SampleBook(), true);
    std::vector<std::pair<const char*, QByteArray>> cases;
    cases.push_back({"empty", QByteArray()});
    cases.push_back({"text", QByteArray("Это не книга, а текст.")});
    // A valid 512-byte header with no sectors behind it.
    cases.push_back({"header only", good.left(512)});
    cases.push_back({"cut in half", good.left(good.size() / 2)});
    QByteArray badFat = good;
    // Offset 76 in the header holds the number of the first allocation sector. Four bytes of 0x7F
    // turn it into about 2.1 billion, far past the end of the file.
    for (int i = 76; i < 76 + 4; ++i)
        badFat[i] = char(0x7F);
    cases.push_back({"allocation table out of the file", badFat});
    QByteArray loop = good;
    // the first FAT sector: make the stream's first sector point to itself
    const int fatSector = qFromLittleEndian<quint32>(good.constData() + 76);
    // Sector n starts at (n + 1) * 512, because the header takes the first 512 bytes. Writing 0
    // into the table's first entry makes sector 0 its own successor, so a reader that merely
    // follows the chain would never finish.
    qToLittleEndian<quint32>(0, loop.data() + (fatSector + 1) * 512);
    cases.push_back({"chain loop", loop});
    QByteArray noise = good;
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    QRandomGenerator gen(7);
    // Offsets start at 512 to leave the header intact; otherwise the file could be refused before
    // its contents are looked at.
    for (int i = 0; i < 300; ++i)
        noise[512 + int(gen.bounded(noise.size() - 512))] = char(gen.bounded(256));
    cases.push_back({"noise", noise});
    // The explicit lengths here and below are needed because the data contains zero bytes, at
    // which a plain C string would end.
    QByteArray rawBof("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
    rawBof.append(QByteArray(8, '\0'));
    rawBof.append("\x85\x00\xFF\x00", 4);
    cases.push_back({"bare stream with a bad record length", rawBof});
    for (const auto& [name, data] : cases) {
        try {
            uXlsFile::ReadXls(data);
            // Random damage may leave a readable book; what matters is no crash.
            EXPECT_STRNE(name, "empty");
            EXPECT_STRNE(name, "text");
            EXPECT_STRNE(name, "header only");
        } catch (const EXlsError& e) {
            // A refusal must explain itself. An exception unrelated to EXlsError is not caught
            // here and fails the test.
            EXPECT_FALSE(e.Text.isEmpty()) << name;
        }
    }
}

TEST(XlsFile, AnEncryptedBookIsRefusedInsteadOfReadAsGarbage)
{
    // A book saved with a password to open: a FILEPASS record (RC4 header) right after the
    // globals' BOF, every later record encrypted.
    const QByteArray stream = uCompoundFile::TCompoundReader(uXlsFile::WriteXls(SampleBook(), true)).ReadStream(QStringLiteral("Workbook"));
    // A record is a two-byte id, a two-byte length and then the body, so the first record ends at
    // 4 plus its length.
    const int bofEnd = 4 + qFromLittleEndian<quint16>(stream.constData() + 2);
    QByteArray filePass("\x2F\x00\x36\x00\x01\x00\x01\x00\x01\x00", 10);
    filePass.append(QByteArray(48, '\x5A'));
    try {
        // The new record goes between the first one and the rest of the stream, passed without its
        // compound wrapper. The later records stay readable, so the refusal has to come from the
        // inserted record and not from failing to parse what follows.
        uXlsFile::ReadXls(stream.left(bofEnd) + filePass + stream.mid(bofEnd));
        FAIL() << "an encrypted book was read";
    } catch (const EXlsError& e) {
        EXPECT_TRUE(e.Text.contains(QStringLiteral("зашифрована"))) << e.what();
    }
}

TEST(XlsFormula, CompilesAndReadsBackTheSupportedLanguage)
{
    uXlsFormula::TFormulaContext ctx;
    const QStringList texts{QStringLiteral("SUM(A1:B3)"), QStringLiteral("A1+$B$2*3.5"), QStringLiteral("-A1^2"),
                            QStringLiteral("IF(A1>0,\"да\",\"нет\")"), QStringLiteral("ROUND(C3/7,2)"),
                            QStringLiteral("MAX(A1,B1,1)&\"%\""), QStringLiteral("A1<>B1"), QStringLiteral("(1+2)*3")};
    for (bool biff8 : {true, false}) {
        QStringEncoder enc("windows-1251");
        QStringDecoder dec("windows-1251");
        ctx.Biff8 = biff8;
        ctx.Encoder = &enc;
        ctx.Decoder = &dec;
        for (const QString& t : texts) {
            QByteArray tokens;
            ASSERT_TRUE(uXlsFormula::CompileFormula(t, ctx, tokens)) << t.toStdString();
            QString back;
            ASSERT_TRUE(uXlsFormula::DecompileFormula(tokens, ctx, back)) << t.toStdString();
            EXPECT_EQ(back, t);
        }
    }
    QByteArray tokens;
    // Three kinds of refusal: a function outside the supported set, a missing operand and an
    // unclosed bracket. They are reported by returning false, not by an exception, which lets a
    // caller fall back to the stored value.
    EXPECT_FALSE(uXlsFormula::CompileFormula(QStringLiteral("VLOOKUP(A1,B1:C3,2)"), ctx, tokens));
    EXPECT_FALSE(uXlsFormula::CompileFormula(QStringLiteral("A1+"), ctx, tokens));
    EXPECT_FALSE(uXlsFormula::CompileFormula(QStringLiteral("SUM(A1"), ctx, tokens));
}

TEST(XlsFile, FormulaOutsideTheFormatKeepsItsValue)
{
    TXlsWorkbook b;
    TXlsSheet s;
    s.Name = QStringLiteral("Л");
    auto& c = s.SetCell(1, 1);
    c.Kind = TXlsCell::ckNumber;
    c.Number = 42;
    // The compiler does not take this function, so the writer has to store the cell as the plain
    // number 42. The book is still written, and the formula comes back empty.
    c.Formula = QStringLiteral("VLOOKUP(B1,C1:D9,2)");
    b.Sheets.push_back(s);
    const TXlsWorkbook back = uXlsFile::ReadXls(uXlsFile::WriteXls(b, true));
    EXPECT_DOUBLE_EQ(back.Sheets[0].Cell(1, 1)->Number, 42);
    EXPECT_TRUE(back.Sheets[0].Cell(1, 1)->Formula.isEmpty());
}

TEST(XlsFile, DamageInsideTheRecordsNeverCrashes)
{
    // Every record of the workbook stream cut short or overwritten, in both formats.
    for (bool biff8 : {true, false}) {
        const QByteArray good = uXlsFile::WriteXls(SampleBook(), biff8);
        // Each format has its own fixed seed, so its damage is repeatable and does not depend on
        // the other pass.
        QRandomGenerator gen(biff8 ? 11 : 12);
        for (int round = 0; round < 400; ++round) {
            // Each round starts again from the undamaged file, so damage does not build up and a
            // failing round stands on its own.
            QByteArray bad = good;
            // One to six bytes per round. With so few, many records stay intact and the reader
            // gets further into the stream than it would with heavy noise.
            const int hits = 1 + int(gen.bounded(6));
            for (int i = 0; i < hits; ++i) {
                // the workbook stream starts at the second sector of our files
                const int pos = 512 + int(gen.bounded(std::min<qsizetype>(bad.size() - 512, 4096)));
                bad[pos] = char(gen.bounded(256));
            }
            try {
                const TXlsWorkbook b = uXlsFile::ReadXls(bad);
                // Damage may go unnoticed, but a book that is accepted must still have at least
                // one sheet.
                EXPECT_FALSE(b.Sheets.empty());
            } catch (const EXlsError& e) {
                EXPECT_FALSE(e.Text.isEmpty());
            }
        }
    }
}

TEST(XlsCompoundFile, SeveralStreamsReadBackByName)
{
    QByteArray big(70000, 'x');
    // The pattern repeats every 251 bytes, which does not line up with 512-byte sectors. The
    // stream's 137 sectors therefore all begin at different points of it, and a swapped or
    // repeated sector changes the result.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i % 251);
    const std::vector<std::pair<QString, QByteArray>> streams{
        {QStringLiteral("Workbook"), big},
        {QStringLiteral("\x05SummaryInformation"), QByteArray("summary")},
        {QStringLiteral("Book"), QByteArray(5000, 'b')}};
    const QByteArray file = uCompoundFile::WriteCompoundFile(streams);
    uCompoundFile::TCompoundReader r(file);
    EXPECT_EQ(r.StreamNames().size(), 3);
    // Asks in lower case for a stream stored as Workbook: names are matched without regard to
    // case.
    EXPECT_EQ(r.ReadStream(QStringLiteral("workbook")), big);
    // 5,000 bytes do not fill whole sectors, so an exact match shows that the recorded length is
    // used and the padding of the last sector is cut off.
    EXPECT_EQ(r.ReadStream(QStringLiteral("Book")), QByteArray(5000, 'b'));
    // A short stream is stored padded up to the mini-stream cut-off.
    EXPECT_TRUE(r.ReadStream(QStringLiteral("\x05SummaryInformation")).startsWith("summary"));
    // A missing stream is an exception, not an empty result, so it cannot be confused with a
    // stream that has no data.
    EXPECT_THROW(r.ReadStream(QStringLiteral("Нет")), uCompoundFile::ECompoundFileError);
}
