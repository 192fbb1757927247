// Excel and HTML files of the workbook engine: TF1Book61::WriteEx / ReadEx through the
// registered file types.
#include "XlsTestUtil.h"
#include "fuzz/hostile/HostileXls.h"
#include "platform/limits/uWorkCount.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"
#include "platform/xls/uXlsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds the book that the file tests write out. Most calls here act on the current sheet and
// selection, so the order of the SetSheet and SetSelection calls decides where each value lands.
// The tests repeat these literals as expected results, so a change here must be carried into them.
void xlsTestFillBook(TF1Book61& b)
{
    b.InitializeControl();
    b.SetNumSheets(2);
    b.SetSheetName(1, QStringLiteral("Касса"));
    b.SetSheetName(2, QStringLiteral("Банк №2"));
    b.SetSheet(1);
    b.SetTextRC(1, 1, QStringLiteral("Отчёт кассира"));
    b.SetNumberRC(2, 1, 100.5);
    b.SetNumberRC(3, 1, 200.25);
    // No result is given for either formula; the engine works them out. A4 is 100.5 + 200.25 =
    // 300.75 and A5 is 300.75 * 2 - 100.5 = 501.
    b.SetFormulaRC(4, 1, QStringLiteral("SUM(A2:A3)"));
    b.SetFormulaRC(5, 1, QStringLiteral("A4*2-A2"));
    // The arguments run first row, first column, last row, last column, so this selects A1:C1, the
    // area that SetCellFormat below merges and formats.
    b.SetSelection(1, 1, 1, 3);
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    merge.SetFontBold(true);
    merge.SetAlignHorizontal(F1::HAlignCenter);
    merge.SetBorder(F1::BorderBottom, F1::BorderMedium);
    b.SetCellFormat(merge);
    // The validation goes to the selection, so it has to move from the merged title to A2 first. A
    // reader of the rule must select A2 again.
    b.SetSelection(2, 1, 2, 1);
    b.SetValidation(QStringLiteral("IDREF=7"), QStringLiteral("(СЧЕТ=50)"));
    b.SetRowHeight(1, 500);
    b.SetColWidthTwips(1, 1, 2500);
    // The setup is read, changed and put back, so fields not named here keep the engine's values.
    TF1PageSetup ps = b.GetPageSetup();
    ps.Landscape = true;
    ps.PrintTitles = QStringLiteral("$1:$1");
    ps.Header = QStringLiteral("&CЛист &P");
    b.SetPageSetup(ps);
    b.AddRowPageBreak(4);
    b.SetDefinedName(QStringLiteral("Итог"), QStringLiteral("Касса!$A$4:$A$5"));
    b.SetSheet(2);
    b.SetTextRC(1, 2, QStringLiteral("Расчётный счёт"));
    // Leaves the first sheet current, so callers that use calls without a sheet number start from
    // there.
    b.SetSheet(1);
}

} // namespace

class XlsBindingTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one. Without it WriteEx and
    // ReadEx would not find the Excel and HTML types they are asked for.
    static void SetUpTestSuite() { uXlsBinding::RegisterFileFormats(); }
};

TEST_F(XlsBindingTest, Excel97AndExcel95RoundTripThroughTheEngine)
{
    QTemporaryDir dir;
    TF1Book61 src;
    xlsTestFillBook(src);
    // 11 is the Excel 97 format and 4 the Excel 95 one. Both files are written from the same
    // source book, so writing must not alter it.
    for (int type : {11, 4}) {
        const QString path = dir.filePath(QStringLiteral("книга%1.xls").arg(type));
        src.WriteEx(path, type);
        TF1Book61 b;
        b.InitializeControl();
        // ReadEx takes this by reference and stores the format it found in the file; starting from
        // 0 shows that the value was really set.
        int readType = 0;
        b.ReadEx(path, readType);
        EXPECT_EQ(readType, type);
        ASSERT_EQ(b.NumSheets(), 2);
        EXPECT_EQ(b.SheetName(1), QStringLiteral("Касса"));
        EXPECT_EQ(b.SheetName(2), QStringLiteral("Банк №2"));
        EXPECT_EQ(b.TextSRC(1, 1, 1), QStringLiteral("Отчёт кассира"));
        EXPECT_DOUBLE_EQ(b.NumberSRC(1, 4, 1), 300.75);
        EXPECT_DOUBLE_EQ(b.NumberSRC(1, 5, 1), 501.0);
        // Dropping the equals signs makes the comparison independent of whether the engine returns
        // the formula with a leading one.
        EXPECT_EQ(b.FormulaSRC(1, 4, 1).remove(u'='), QStringLiteral("SUM(A2:A3)"));
        EXPECT_EQ(b.TextSRC(2, 1, 2), QStringLiteral("Расчётный счёт"));
        const TF1Sheet& s = b.SheetData(1);
        ASSERT_EQ(s.Merges.size(), 1u);
        EXPECT_EQ(s.Merges[0], TF1Range(1, 1, 1, 3));
        const TF1Format& f = b.CellFormat(1, 1, 1);
        EXPECT_TRUE(f.Font.Bold);
        EXPECT_EQ(f.HAlign, F1::HAlignCenter);
        EXPECT_EQ(f.Borders[F1::BorderBottom].Style, F1::BorderMedium);
        EXPECT_EQ(b.RowHeightOf(1, 1), 500);
        // The width may come back up to 2 twips off, while the row height above must match
        // exactly.
        EXPECT_NEAR(b.ColWidthTwipsOf(1, 1), 2500, 2);
        EXPECT_EQ(s.RowBreaks, std::vector<int>{4});
        const TF1PageSetup ps = b.GetPageSetup(1);
        EXPECT_TRUE(ps.Landscape);
        EXPECT_EQ(ps.PrintTitles, QStringLiteral("$1:$1"));
        EXPECT_EQ(ps.Header, QStringLiteral("&CЛист &P"));
        EXPECT_EQ(b.DefinedName(QStringLiteral("Итог")).remove(u'='), QStringLiteral("Касса!$A$4:$A$5"));
        // The validation is compared for the Excel 97 file only. GetValidation answers for the
        // selection, hence the move to A2, the cell that was given the rule.
        if (type == 11) {
            b.SetSheet(1);
            b.SetSelection(2, 1, 2, 1);
            QString rule, text;
            b.GetValidation(rule, text);
            EXPECT_EQ(rule, QStringLiteral("IDREF=7"));
            EXPECT_EQ(text, QStringLiteral("(СЧЕТ=50)"));
        }
    }
}

TEST_F(XlsBindingTest, XlrdReadsTheEnginesExcel97File)
{
    const QString py = XlsTestUtil::PythonWithXlrd();
    if (py.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    QTemporaryDir dir;
    TF1Book61 src;
    xlsTestFillBook(src);
    const QString path = dir.filePath(QStringLiteral("b.xls"));
    src.WriteEx(path, 11);
    // xlrd counts rows and columns from 0, so cell_value(3,0) is A4. It fills merged_cells only
    // when opened with formatting_info, and built-in names, such as the one for print titles, are
    // filtered out so that just the user's name is printed.
    const QString out = XlsTestUtil::RunPython(py,
        QStringLiteral("import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                       "s = b.sheet_by_index(0)\nprint('|'.join(b.sheet_names()))\n"
                       "print(s.cell_value(0,0), s.cell_value(3,0), s.cell_value(4,0))\nprint(s.merged_cells)\n"
                       "print([n.name for n in b.name_obj_list if not n.builtin])\n"),
        {path});
    const QStringList lines = out.split(u'\n');
    ASSERT_GE(lines.size(), 4) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Касса|Банк №2"));
    EXPECT_EQ(lines[1], QStringLiteral("Отчёт кассира 300.75 501.0"));
    // xlrd gives row and column bounds with the upper one excluded: rows 0 to 1 and columns 0 to 3
    // are A1:C1.
    EXPECT_EQ(lines[2], QStringLiteral("[(0, 1, 0, 3)]"));
    EXPECT_EQ(lines[3], QStringLiteral("['Итог']"));
}

TEST_F(XlsBindingTest, DamagedExcelFileGivesEngineErrorAndKeepsTheBook)
{
    QTemporaryDir dir;
    TF1Book61 src;
    xlsTestFillBook(src);
    const QString path = dir.filePath(QStringLiteral("b.xls"));
    src.WriteEx(path, 11);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Keeps the 512-byte header, one whole 512-byte sector and 176 bytes of the next, so the file
    // still looks like a compound document but its contents are gone.
    f.resize(1200);
    f.close();
    TF1Book61 b;
    b.InitializeControl();
    // A marker that the failed read must leave in place: ReadEx may not clear or partly fill the
    // book before it throws.
    b.SetTextRC(1, 1, QStringLiteral("было"));
    int type = 0;
    EXPECT_THROW(b.ReadEx(path, type), EF1Error);
    EXPECT_EQ(b.TextRC(1, 1), QStringLiteral("было"));
}

TEST_F(XlsBindingTest, HtmlHasEverySheetMergedCellsAndEscapedTexts)
{
    QTemporaryDir dir;
    TF1Book61 b;
    xlsTestFillBook(b);
    // SetTextRC writes to the current sheet, so the text goes to the second one, which also shows
    // that its cells are exported although the first sheet is current at the time of writing.
    b.SetSheet(2);
    b.SetTextRC(2, 1, QStringLiteral("<ООО \"Ромашка\" & К>"));
    b.SetSheet(1);
    const QString path = dir.filePath(QStringLiteral("b.htm"));
    b.WriteEx(path, 9);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<caption>Касса</caption>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<caption>Банк №2</caption>")));
    // The merge A1:C1 must become a single cell spanning three columns.
    EXPECT_TRUE(html.contains(QStringLiteral("colspan=\"3\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("Отчёт кассира")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;ООО &quot;Ромашка&quot; &amp; К&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:bold")));
}

TEST_F(XlsBindingTest, FormulaTheEngineCannotTakeKeepsTheFilesValue)
{
    // A file whose formula names a function the engine does not know.
    uXlsBook::TXlsWorkbook x;
    uXlsBook::TXlsSheet s;
    s.Name = QStringLiteral("Лист1");
    auto& a = s.SetCell(1, 1);
    a.Kind = uXlsBook::TXlsCell::ckNumber;
    a.Number = 2;
    auto& f = s.SetCell(1, 2);
    // The cell carries a stored result of 42 beside its formula. When the engine refuses the
    // formula, the number must stay and the formula must be left empty.
    f.Kind = uXlsBook::TXlsCell::ckNumber;
    f.Number = 42;
    f.Formula = QStringLiteral("НЕИЗВЕСТНАЯ(A1)");
    auto& g = s.SetCell(1, 3);
    g.Kind = uXlsBook::TXlsCell::ckNumber;
    // Equal to A1*2 with A1 = 2, so the check holds whether the engine keeps the stored value or
    // calculates it again.
    g.Number = 4;
    g.Formula = QStringLiteral("A1*2");
    x.Sheets.push_back(s);
    TF1Book61 b;
    uXlsBinding::XlsToBook(x, b);
    EXPECT_DOUBLE_EQ(b.NumberSRC(1, 1, 2), 42);
    EXPECT_TRUE(b.FormulaSRC(1, 1, 2).isEmpty());
    EXPECT_DOUBLE_EQ(b.NumberSRC(1, 1, 3), 4);
    EXPECT_FALSE(b.FormulaSRC(1, 1, 3).isEmpty());
}

TEST_F(XlsBindingTest, TurnedTextKeepsItsDirection)
{
    TF1Book61 b;
    b.InitializeControl();
    const int angles[] = {45, -30, 90, -90, 255};
    for (int i = 0; i < 5; ++i) {
        b.SetTextRC(1, i + 1, QStringLiteral("Текст"));
        b.SetSelection(1, i + 1, 1, i + 1);
        TF1CellFormat f;
        f.SetRotation(angles[i]);
        b.SetCellFormat(f);
    }
    const uXlsBook::TXlsWorkbook x = uXlsBinding::BookToXls(b);
    // In the file, upward angles are stored as they are and downward ones as 90 plus their size:
    // -30 becomes 120 and -90 becomes 180. The value 255 is not an angle to convert and passes
    // through unchanged.
    const int inFile[] = {45, 120, 90, 180, 255};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(x.Formats[x.Sheets[0].Cell(1, i + 1)->Format].Rotation, inFile[i]) << angles[i];
    TF1Book61 back;
    // Goes through real Excel 97 bytes, so the angle has to survive the record layer as well as
    // both conversions.
    uXlsBinding::XlsToBook(uXlsFile::ReadXls(uXlsFile::WriteXls(x, true)), back);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.CellFormat(1, 1, i + 1).Rotation, angles[i]);
}

TEST_F(XlsBindingTest, FormatsOfWholeRowsAndColumnsTravel)
{
    TF1Book61 b;
    b.InitializeControl();
    // Column C from the first row to the last; the later selection does the same for row 4.
    // Neither area has cell contents, so the formats must travel as column and row properties.
    b.SetSelection(1, 3, F1::MaxRow, 3);
    TF1CellFormat colFmt;
    colFmt.SetFontItalic(true);
    b.SetCellFormat(colFmt);
    b.SetSelection(4, 1, 4, F1::MaxCol);
    TF1CellFormat rowFmt;
    rowFmt.SetFontBold(true);
    b.SetCellFormat(rowFmt);
    b.SetNumberRC(1, 1, 1);
    TF1Book61 back;
    uXlsBinding::XlsToBook(uXlsFile::ReadXls(uXlsFile::WriteXls(uXlsBinding::BookToXls(b), true)), back);
    EXPECT_TRUE(back.CellFormat(1, 10, 3).Font.Italic);
    EXPECT_TRUE(back.CellFormat(1, 4, 7).Font.Bold);
    // G5 lies outside both areas, so this catches a row format that spreads to the rest of the
    // sheet.
    EXPECT_FALSE(back.CellFormat(1, 5, 7).Font.Bold);
}

// A compound document whose directory chain comes back to its first sector at every step (the
// allocation table all naming sector 0) is refused, naming the file, after reading no more
// sectors than the file holds; the book is left as it was. With sectors of 64 KiB, a file of
// 128 KiB once took 4 GB of memory before it was refused, one of 1 MiB sixteen times that.
TEST_F(XlsBindingTest, DirectoryChainThatLoopsIsRefusedReadingNoMoreThanTheFile)
{
    struct TCase
    {
        int Shift;
        qsizetype Size;
    };
    // The shift gives the sector size as a power of two, so Size >> Shift is the limit on sector
    // reads: 2, 16, 2 and 8 for these cases.
    const TCase cases[] = {{16, 128 * 1024}, {16, 1024 * 1024}, {12, 8 * 1024}, {9, 4 * 1024}};
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shift);
        SCOPED_TRACE(c.Size);
        const QString path = dir.filePath(QStringLiteral("петля.xls"));
        QFile f(path);
        // All cases share one path and the later files are smaller, so Truncate is needed to drop
        // the tail of the previous one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(hostile::CompoundDirectoryLoop(c.Shift, c.Size));
        f.close();
        TF1Book61 b;
        b.InitializeControl();
        b.SetTextRC(1, 1, QStringLiteral("было"));
        // The counter keeps running across cases, so the test compares the difference and not the
        // total.
        const quint64 before = limits::WorkDone(limits::TWork::CompoundSectorsRead);
        int type = 0;
        try {
            b.ReadEx(path, type);
            // Records the failure without leaving the test, so the work limit and the kept text
            // are still checked.
            ADD_FAILURE() << "read";
        } catch (const EF1Error& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("повреждён"))) << e.Message().toStdString();
        }
        EXPECT_LE(limits::WorkDone(limits::TWork::CompoundSectorsRead) - before, quint64(c.Size >> c.Shift));
        EXPECT_EQ(b.TextRC(1, 1), QStringLiteral("было"));
    }
}

// Merged areas each overlapping one before it: every one takes in the one it overlaps (it is
// removed and the union merged), and the sheet's index of merged areas follows each change
// instead of being built again (30,000 such pairs once took 20 s, a rebuild after every removal).
TEST_F(XlsBindingTest, OverlappingMergedAreasAreReadWithoutRebuildingTheirIndex)
{
    constexpr int n = 30000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("слияния.xls"));
    uXlsFile::WriteXlsFile(hostile::OverlappingMerges(n), path, true);
    TF1Book61 b;
    b.InitializeControl();
    const quint64 before = limits::WorkDone(limits::TWork::MergeIndexBuilds);
    int type = 0;
    b.ReadEx(path, type);
    // The limit does not grow with n: two builds at most for 30,000 pairs.
    EXPECT_LE(limits::WorkDone(limits::TWork::MergeIndexBuilds) - before, 2u);
    const TF1Sheet& s = b.SheetData(1);
    ASSERT_EQ(s.Merges.size(), size_t(n));
    // Samples both ends and the middle, where an index that was shifted wrongly by removals would
    // show.
    for (int r : {1, 2, n / 2, n}) {
        SCOPED_TRACE(r);
        const TF1Range* m = s.MergeAt(r, 3);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(*m, TF1Range(r, 1, r, 3));
        // Comparing pointers proves that columns 1 and 3 belong to the same entry, not to two
        // areas left over from an incomplete union.
        EXPECT_EQ(s.MergeAt(r, 1), m);
    }
}
