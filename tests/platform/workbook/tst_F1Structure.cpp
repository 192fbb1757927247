// Names through structural changes, block copies between books, merges, clipboard.
#include "platform/workbook/uF1Book.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct NameCase {
    const char* Name;
    const char* Definition;
    int Kind;          // F1::ShiftRows / ShiftCols / ShiftHorizontal
    bool Insert;
    int R1, C1, R2, C2;
    const char* Expected; // empty: the name is gone
};

class F1NameTrackingTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(F1NameTrackingTest, NamesFollowStructure)
{
    const NameCase& c = GetParam();
    TF1Book61 book;
    book.SetSheetName(1, QStringLiteral("Лист1"));
    book.SetDefinedName(QString::fromUtf8(c.Name), QString::fromUtf8(c.Definition));
    if (c.Insert)
        book.InsertRange(c.R1, c.C1, c.R2, c.C2, c.Kind);
    else
        book.DeleteRange(c.R1, c.C1, c.R2, c.C2, c.Kind);
    const QString def = book.DefinedName(QString::fromUtf8(c.Name));
    EXPECT_EQ(def, QString::fromUtf8(c.Expected));
    EXPECT_FALSE(def.contains(QStringLiteral("#REF!")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, F1NameTrackingTest,
    ::testing::Values(
        NameCase{"Шапка", "Лист1!$5:$10", F1::ShiftRows, true, 3, -1, 4, -1, "Лист1!$7:$12"},
        NameCase{"Шапка", "Лист1!$5:$10", F1::ShiftRows, true, 7, -1, 7, -1, "Лист1!$5:$11"},
        NameCase{"Шапка", "Лист1!$5:$10", F1::ShiftRows, true, 11, -1, 11, -1, "Лист1!$5:$10"},
        NameCase{"Шапка", "Лист1!$5:$10", F1::ShiftRows, false, 1, -1, 2, -1, "Лист1!$3:$8"},
        NameCase{"Шапка", "Лист1!$5:$10", F1::ShiftRows, false, 9, -1, 12, -1, "Лист1!$5:$8"},
        NameCase{"Шапка", "Лист1!$5:$10", F1::ShiftRows, false, 5, -1, 10, -1, ""},
        NameCase{"Колонки", "Лист1!$B:$D", F1::ShiftCols, true, -1, 1, -1, 1, "Лист1!$C:$E"},
        NameCase{"Колонки", "Лист1!$B:$D", F1::ShiftCols, false, -1, 3, -1, 3, "Лист1!$B:$C"},
        NameCase{"Колонки", "Лист1!$B:$D", F1::ShiftRows, true, 1, -1, 5, -1, "Лист1!$B:$D"},
        NameCase{"Два", "Лист1!$A$1:$C$4,Лист1!$10:$12", F1::ShiftRows, false, 10, -1, 12, -1, "Лист1!$A$1:$C$4"},
        NameCase{"Блок", "Лист1!$C$2:$D$3", F1::ShiftHorizontal, true, 2, 1, 3, 2, "Лист1!$E$2:$F$3"},
        NameCase{"Блок", "Лист1!$C$2:$D$3", F1::ShiftHorizontal, true, 5, 1, 6, 2, "Лист1!$C$2:$D$3"},
        // Cells deleted inside a row section and inserted at a column section: both keep their place.
        NameCase{"Шапка", "Лист1!$5:$10", F1::ShiftHorizontal, false, 5, 2, 10, 3, "Лист1!$5:$10"},
        NameCase{"Колонки", "Лист1!$B:$D", F1::ShiftHorizontal, true, 5, 2, 10, 4, "Лист1!$B:$D"}));

TEST(F1Names, CountIndexAndPrintNames)
{
    TF1Book61 book;
    book.SetDefinedName(QStringLiteral("Заголовок"), QStringLiteral("$1:$2"));
    book.SetDefinedName(QStringLiteral("Таблица"), QStringLiteral("Лист1!$3:$3"));
    book.SetPrintTitles(QStringLiteral("$1:$2"));
    EXPECT_EQ(book.DefinedNameCount(), 3);
    EXPECT_EQ(book.DefinedNameByIndex(1), QStringLiteral("Заголовок"));
    EXPECT_EQ(book.DefinedName(QStringLiteral("Заголовок")), QStringLiteral("Лист1!$1:$2"));
    EXPECT_EQ(book.DefinedNameByIndex(3), QStringLiteral("Print_Titles"));
    EXPECT_EQ(book.DefinedName(QStringLiteral("Print_Titles")), QStringLiteral("Лист1!$1:$2"));
    // A definition is found whatever the case of the name; a listed name only as it is spelled.
    EXPECT_EQ(book.DefinedName(QStringLiteral("ТАБЛИЦА")), QStringLiteral("Лист1!$3:$3"));
    EXPECT_EQ(book.DefinedName(QStringLiteral("Таблиц")), QString());
    EXPECT_TRUE(book.HasDefinedName(QStringLiteral("Таблица")));
    EXPECT_TRUE(book.HasDefinedName(QStringLiteral("Print_Titles")));
    EXPECT_FALSE(book.HasDefinedName(QStringLiteral("ТАБЛИЦА")));
    EXPECT_FALSE(book.HasDefinedName(QStringLiteral("Print_Area")));
    EXPECT_FALSE(book.HasDefinedName(QStringLiteral("Таблица ")));
    book.SetSelection(QStringLiteral("Таблица"));
    EXPECT_EQ(book.SelStartRow(), 3);
    EXPECT_EQ(book.SelEndCol(), F1::MaxCol);
    EXPECT_EQ(book.Selection(), QStringLiteral("$3:$3"));
    book.InsertRange(1, -1, 1, -1, F1::ShiftRows);
    EXPECT_EQ(book.PrintTitles(), QStringLiteral("$2:$3"));
    book.DeleteDefinedName(QStringLiteral("Заголовок"));
    EXPECT_EQ(book.DefinedNameCount(), 2);
}

TEST(F1Names, DefinitionsNameTheSheetPlainly)
{
    // Section lookups test whether a definition contains the sheet's name followed by "!".
    TF1Book61 book;
    book.SetSheetName(1, QStringLiteral("Лист 1"));
    book.SetSelection(5, -1, 10, -1);
    book.SetDefinedName(QStringLiteral("Секция_1"), QStringLiteral("Лист 1!") + book.Selection());
    EXPECT_EQ(book.DefinedName(QStringLiteral("Секция_1")), QStringLiteral("Лист 1!$5:$10"));
    book.InsertRange(1, -1, 1, -1, F1::ShiftRows);
    EXPECT_EQ(book.DefinedName(QStringLiteral("Секция_1")), QStringLiteral("Лист 1!$6:$11"));
    book.SetSheetName(1, QStringLiteral("Итог, свод"));
    EXPECT_EQ(book.DefinedName(QStringLiteral("Секция_1")), QStringLiteral("'Итог, свод'!$6:$11"));
    book.SetSelection(QStringLiteral("Секция_1"));
    EXPECT_EQ(book.SelStartRow(), 6);
    // A definition that is no reference (the header books' span texts) is kept as written.
    book.SetDefinedName(QStringLiteral("Шапка"), QStringLiteral("00005-00010"));
    EXPECT_EQ(book.DefinedName(QStringLiteral("Шапка")), QStringLiteral("00005-00010"));
}

TEST(F1Structure, FormulasFollowInsertedAndDeletedRows)
{
    TF1Book61 book;
    for (int r = 1; r <= 3; ++r)
        book.SetNumberRC(r, 1, r);
    book.SetFormulaRC(5, 1, QStringLiteral("SUM(A1:A3)"));
    book.SetFormulaRC(5, 2, QStringLiteral("$A$2*2"));
    book.InsertRange(2, -1, 2, -1, F1::ShiftRows);
    EXPECT_EQ(book.FormulaRC(6, 1), QStringLiteral("SUM(A1:A4)"));
    EXPECT_EQ(book.FormulaRC(6, 2), QStringLiteral("$A$3*2"));
    EXPECT_DOUBLE_EQ(book.NumberRC(6, 1), 6);
    book.DeleteRange(3, -1, 3, -1, F1::ShiftRows);   // the row of $A$3
    EXPECT_EQ(book.FormulaRC(5, 2), QStringLiteral("#REF!*2"));
    EXPECT_EQ(book.TextRC(5, 2), QStringLiteral("#REF!"));
    EXPECT_DOUBLE_EQ(book.NumberRC(5, 1), 4);
}

TEST(F1Structure, CopyRangeBetweenBooksShiftsFormulasAndKeepsMergesHeightsValidation)
{
    TF1Book61 tpl;
    tpl.SetSheetName(1, QStringLiteral("Шаблон"));
    tpl.SetTextRC(1, 1, QStringLiteral("Наименование"));
    tpl.SetNumberRC(2, 1, 5);
    tpl.SetFormulaRC(2, 2, QStringLiteral("A2*2+$A$2"));
    tpl.SetRowHeight(2, 600);
    tpl.SetSelection(1, 1, 1, 3);
    TF1CellFormat fmt;
    fmt.SetMergeCells(true);
    fmt.SetFontBold(true);
    fmt.SetBorderAll(F1::BorderThin);
    tpl.SetCellFormat(fmt);
    tpl.SetSelection(2, 2, 2, 2);
    tpl.SetValidation(QStringLiteral("IDREF=СПРАВОЧНИК.X"), QStringLiteral("(IDDOC=<_ID_>|)"));

    TF1Book61 out;
    out.CopyRange(10, 1, 11, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
    EXPECT_EQ(out.TextRC(10, 1), QStringLiteral("Наименование"));
    EXPECT_EQ(out.FormulaRC(11, 2), QStringLiteral("A11*2+$A$2"));
    EXPECT_EQ(out.RowHeight(11), 600);
    out.SetActiveCell(10, 2);
    EXPECT_EQ(out.SelStartCol(), 1);
    EXPECT_EQ(out.SelEndCol(), 3);
    EXPECT_TRUE(out.FontBold());
    out.SetActiveCell(11, 2);
    QString rule, text;
    out.GetValidation(rule, text);
    EXPECT_EQ(rule, QStringLiteral("IDREF=СПРАВОЧНИК.X"));
    EXPECT_EQ(text, QStringLiteral("(IDDOC=<_ID_>|)"));
    EXPECT_EQ(out.CellFormat(1, 10, 1).Borders[F1::BorderTop].Style, F1::BorderThin);
    // Copying the same block twice below gives two copies, formulas relative to each.
    out.CopyRange(12, 1, 13, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
    EXPECT_EQ(out.FormulaRC(13, 2), QStringLiteral("A13*2+$A$2"));
    EXPECT_EQ(out.LastRow(), 13);
    // A row of the template without merges or a height of its own, copied after those that have
    // them, takes none of theirs.
    tpl.SetTextRC(3, 1, QStringLiteral("Итого"));
    out.CopyRange(14, 1, 14, F1::MaxCol, tpl.SS(), 3, 1, 3, F1::MaxCol);
    EXPECT_EQ(out.TextRC(14, 1), QStringLiteral("Итого"));
    EXPECT_EQ(out.RowHeight(14), out.RowHeight(20));
    out.SetActiveCell(14, 2);
    EXPECT_EQ(out.SelStartCol(), 2);
    EXPECT_EQ(out.SelEndCol(), 2);
    EXPECT_FALSE(out.FontBold());
    out.SetActiveCell(12, 2);
    EXPECT_EQ(out.SelStartCol(), 1);
    EXPECT_EQ(out.SelEndCol(), 3);
    EXPECT_EQ(out.RowHeight(13), 600);
}

// Whole rows of a template put below every row of the sheet give the book (its file byte for
// byte) that copying them over rows the sheet already holds gives: texts shared and not, numbers,
// formulas, merges across and down, row heights, a hidden row, a row's own format, an empty row,
// validation, a block copied twice, and a block cut at the sheet's last row.
TEST(F1Structure, RowsPutBelowTheSheetAreThoseCopiedOverItsRows)
{
    TF1Book61 tpl;
    tpl.SetTextRC(1, 1, QStringLiteral("Наименование"));
    tpl.SetTextRC(1, 4, QStringLiteral("Наименование"));
    tpl.SetSelection(1, 1, 1, 3);
    TF1CellFormat merged;
    merged.SetMergeCells(true);
    merged.SetFontBold(true);
    merged.SetBorderAll(F1::BorderThin);
    tpl.SetCellFormat(merged);
    tpl.SetNumberRC(2, 1, 5.25);
    tpl.SetFormulaRC(2, 2, QStringLiteral("A2*2+$A$2"));
    tpl.SetTextRC(2, 200, QStringLiteral("<_ИМЯ_>"));
    tpl.SetRowHeight(2, 600);
    tpl.SetSelection(2, 2, 2, 2);
    tpl.SetValidation(QStringLiteral("IDREF=СПРАВОЧНИК.X"), QStringLiteral("(IDDOC=<_ID_>|)"));
    tpl.SetRowHidden(3, 3, true);
    tpl.SetTextRC(3, 2, QStringLiteral("скрыта"));
    tpl.SetTextRC(4, 1, QStringLiteral("вниз"));
    tpl.SetSelection(4, 1, 5, 1);
    tpl.SetCellFormat(merged);
    tpl.SetSelection(5, 1, 5, F1::MaxCol);
    TF1CellFormat italic;
    italic.SetFontItalic(true);
    tpl.SetCellFormat(italic);
    tpl.SetNumberRC(5, 3, -1);
    tpl.SetTextRC(7, 1, QStringLiteral("после пустой"));
    struct Case {
        const char* what;
        int row1, row2;   // the template's rows
        int times;        // copies, one below the other
        int at;           // the first destination row
    };
    const Case cases[] = {
        {"one row", 1, 1, 1, 3},          {"merges, formula, validation", 1, 3, 2, 3},
        {"merge down, row format", 4, 5, 2, 2}, {"an empty row inside", 5, 7, 1, 4},
        {"all", 1, 7, 3, 1},              {"cut at the last row", 1, 7, 1, F1::MaxRow - 3},
        {"an empty row inside, again and again", 5, 7, 3, 4},
        {"rows past the template's last, again and again", 6, 9, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int h = c.row2 - c.row1 + 1;
        auto fill = [&](bool overRows) {
            auto out = std::make_unique<TF1Book61>();
            out->SetTextRC(1, 1, QStringLiteral("Заголовок"));
            if (overRows)   // a cell below every destination row: the copies land among the sheet's rows
                out->SetNumberRC(F1::MaxRow, 1, 1);
            for (int k = 0; k < c.times; ++k) {
                const int at = c.at + k * h;
                out->CopyRange(at, 1, std::min(at + h - 1, F1::MaxRow), F1::MaxCol, tpl.SS(), c.row1, 1, c.row2, F1::MaxCol);
            }
            if (overRows && c.at + c.times * h - 1 < F1::MaxRow)
                out->ClearRange(F1::MaxRow, 1, F1::MaxRow, 1, F1::ClearAll);
            return out;
        };
        const auto below = fill(false), over = fill(true);
        EXPECT_EQ(below->SaveToVts(), over->SaveToVts());
        EXPECT_EQ(below->LastRow(), over->LastRow());
    }
}

// Whole rows of a template put where the destination is given otherwise than as the block's own
// rows: columns of the destination are read as whole rows, a destination several blocks high takes
// the block once per block (one that is no multiple of it takes it once), reversed bounds are put in
// order. Each gives the book that the plain copies to the same rows give, also when the same rows
// were put out just before (their cells kept as mapped).
TEST(F1Structure, WholeRowsPutWhereTheDestinationIsGivenOtherwise)
{
    TF1Book61 tpl;
    tpl.SetTextRC(1, 1, QStringLiteral("Наименование"));
    tpl.SetNumberRC(1, 3, 7.5);
    tpl.SetSelection(1, 1, 1, 2);
    TF1CellFormat merged;
    merged.SetMergeCells(true);
    merged.SetFontBold(true);
    tpl.SetCellFormat(merged);
    tpl.SetTextRC(2, 2, QStringLiteral("шт."));
    tpl.SetRowHeight(2, 500);
    struct Case {
        const char* what;
        int drow1, dcol1, drow2, dcol2; // the destination as given, for source rows 1-2
        std::vector<int> plain;         // the first rows of the plain copies that give the same
    };
    const Case cases[] = {
        {"the block's own rows", 5, 1, 6, F1::MaxCol, {5}},
        {"some columns", 5, 3, 6, 5, {5}},
        {"the first column", 5, 1, 6, 1, {5}},
        {"reversed bounds", 6, F1::MaxCol, 5, 1, {5}},
        {"two blocks high", 5, 1, 8, F1::MaxCol, {5, 7}},
        {"three blocks high, some columns", 5, 2, 10, 4, {5, 7, 9}},
        {"no multiple of the block", 5, 1, 7, F1::MaxCol, {5}},
        {"one row", 5, 1, 5, F1::MaxCol, {5}},
    };
    for (const bool before : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (before ? ", the rows put out before" : ""));
            auto start = [&] {
                auto out = std::make_unique<TF1Book61>();
                out->SetTextRC(1, 1, QStringLiteral("Заголовок"));
                if (before)
                    out->CopyRange(3, 1, 4, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
                return out;
            };
            const auto given = start(), plain = start();
            given->CopyRange(c.drow1, c.dcol1, c.drow2, c.dcol2, tpl.SS(), 1, 1, 2, F1::MaxCol);
            for (const int at : c.plain)
                plain->CopyRange(at, 1, at + 1, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
            EXPECT_EQ(given->SaveToVts(), plain->SaveToVts());
            EXPECT_EQ(given->LastRow(), plain->LastRow());
        }
    }
}

// A template's rows put below the sheet again and again (a report's next row, its cells taken as
// mapped the copy before) give the book that copying them among the sheet's rows gives, when the
// template's row settings change between the copies (a height, a hidden row, a row's format, an
// emptied last row, a merged area cleared) and when the receiving book's formats change: each copy
// takes the settings and areas the template has then.
TEST(F1Structure, RowsPutBelowAgainTakeTheTemplatesRowsAsTheyStand)
{
    const auto makeTemplate = [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("Наименование"));
        t.SetSelection(1, 1, 1, 3);
        TF1CellFormat merged;
        merged.SetMergeCells(true);
        t.SetCellFormat(merged);
        t.SetNumberRC(2, 2, 12.5);
        t.SetRowHeight(2, 600);
        t.SetTextRC(3, 4, QStringLiteral("скрыта"));
        t.SetRowHidden(3, 3, true);
        t.SetSelection(4, 1, 4, F1::MaxCol);
        TF1CellFormat italic;
        italic.SetFontItalic(true);
        t.SetCellFormat(italic);
        t.SetTextRC(4, 2, QStringLiteral("итого"));
    };
    struct Case {
        const char* what;
        std::function<void(TF1Book61& tpl, TF1Book61& out)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](TF1Book61&, TF1Book61&) {}},
        {"a row's height", [](TF1Book61& t, TF1Book61&) { t.SetRowHeight(2, 900); }},
        {"a row shown again", [](TF1Book61& t, TF1Book61&) { t.SetRowHidden(3, 3, false); }},
        {"a row hidden", [](TF1Book61& t, TF1Book61&) { t.SetRowHidden(1, 1, true); }},
        {"a row's format", [](TF1Book61& t, TF1Book61&) {
             t.SetSelection(2, 1, 2, F1::MaxCol);
             TF1CellFormat bold;
             bold.SetFontBold(true);
             t.SetCellFormat(bold);
         }},
        {"the last row emptied", [](TF1Book61& t, TF1Book61&) { t.ClearRange(4, 1, 4, F1::MaxCol, F1::ClearAll); }},
        {"the merged area cleared", [](TF1Book61& t, TF1Book61&) { t.ClearRange(1, 1, 1, 3, F1::ClearFormats); }},
        {"a format of the receiving book", [](TF1Book61&, TF1Book61& o) {
             o.SetSelection(1, 1, 1, 1);
             o.SetFontUnderline(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fill = [&](bool overRows) {
            TF1Book61 tpl;
            makeTemplate(tpl);
            auto out = std::make_unique<TF1Book61>();
            out->SetTextRC(1, 1, QStringLiteral("Заголовок"));
            out->SetFontBold(true);   // a format of its own: the template's ids mean others here
            if (overRows)   // a cell below every destination row: the copies land among the sheet's rows
                out->SetNumberRC(F1::MaxRow, 1, 1);
            for (int k = 0; k < 4; ++k) {
                if (k == 2)
                    c.change(tpl, *out);
                const int at = 3 + k * 4;
                out->CopyRange(at, 1, at + 3, F1::MaxCol, tpl.SS(), 1, 1, 4, F1::MaxCol);
            }
            if (overRows)
                out->ClearRange(F1::MaxRow, 1, F1::MaxRow, 1, F1::ClearAll);
            return out;
        };
        const auto below = fill(false), over = fill(true);
        EXPECT_EQ(below->SaveToVts(), over->SaveToVts());
        EXPECT_EQ(below->LastRow(), over->LastRow());
        for (int r = 3; r <= 18; ++r) {
            EXPECT_EQ(below->RowHeight(r), over->RowHeight(r)) << r;
            EXPECT_EQ(below->RowHidden(r), over->RowHidden(r)) << r;
        }
    }
}

// A block copied again and again from a template takes the template's merged areas as they stand
// at each copy: after areas are added, cleared, moved by inserted columns or made anew between two
// copies of the same rows, the copy's areas are the template's, row for row.
TEST(F1Structure, RepeatedCopiesTakeTheTemplatesMergedAreasAsTheyStand)
{
    const auto merge = [](TF1Book61& book, int row1, int col1, int row2, int col2) {
        book.SetSelection(row1, col1, row2, col2);
        TF1CellFormat fmt;
        fmt.SetMergeCells(true);
        book.SetCellFormat(fmt);
    };
    // The area holding each cell of a row, as the selection widens to it.
    const auto areas = [](TF1Book61& book, int row, int rows) {
        QString out;
        for (int r = row; r < row + rows; ++r)
            for (int c = 1; c <= 8; ++c) {
                book.SetActiveCell(r, c);
                out += QStringLiteral("%1:%2-%3:%4 ").arg(book.SelStartRow() - row).arg(book.SelStartCol()).arg(book.SelEndRow() - row).arg(book.SelEndCol());
            }
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(TF1Book61&)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](TF1Book61&) {}},
        {"an area added", [&](TF1Book61& t) { merge(t, 1, 5, 2, 6); }},
        {"the areas cleared", [](TF1Book61& t) { t.ClearRange(1, 1, 2, 8, F1::ClearFormats); }},
        {"columns inserted before them", [](TF1Book61& t) { t.InsertRange(-1, 1, -1, 2, F1::ShiftCols); }},
        {"made anew, wider", [&](TF1Book61& t) {
             t.ClearRange(1, 1, 2, 8, F1::ClearFormats);
             merge(t, 1, 1, 1, 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TF1Book61 tpl, out;
        tpl.SetTextRC(1, 1, QStringLiteral("Наименование"));
        merge(tpl, 1, 1, 1, 3);
        merge(tpl, 1, 4, 2, 4);
        out.CopyRange(1, 1, 2, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
        c.change(tpl);
        out.CopyRange(3, 1, 4, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
        EXPECT_EQ(areas(out, 3, 2), areas(tpl, 1, 2));
    }
}

// The same template rows put out below the sheet again and again take the template's cells as
// they stand at each copy: after a text, a number, a format, a formula or a cell of theirs changes,
// after the template or the receiving book is loaded or started anew (the same ids meaning other
// texts), and from another sheet of the template, the copy's cells are the template's, cell for
// cell.
TEST(F1Structure, RepeatedCopiesTakeTheTemplatesCellsAsTheyStand)
{
    // Rows 1-2 of a template: texts, a number, a bold cell, an empty formatted cell.
    const auto makeTemplate = [](TF1Book61& t, const QString& first) {
        t.SetTextRC(1, 1, first);
        t.SetTextRC(1, 3, QStringLiteral("Сумма"));
        t.SetNumberRC(2, 2, 12.5);
        t.SetTextRC(2, 4, QStringLiteral("шт."));
        t.SetSelection(2, 1, 2, 1);
        t.SetFontBold(true);
        t.SetSelection(1, 6, 1, 6);
        t.SetFontItalic(true);
    };
    struct TCellSeen {
        TF1CellValue Value;
        QString Formula;
        TF1Format Format;
        bool operator==(const TCellSeen&) const = default;
    };
    const auto cells = [](const TF1Book61& book, int row) {
        std::vector<TCellSeen> out;
        for (int r = row; r < row + 2; ++r)
            for (int c = 1; c <= 8; ++c)
                out.push_back({book.CellValue(book.Sheet(), r, c), book.FormulaText(book.Sheet(), r, c), book.CellFormat(book.Sheet(), r, c)});
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(TF1Book61& tpl, TF1Book61& out)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](TF1Book61&, TF1Book61&) {}},
        {"a text changed", [](TF1Book61& t, TF1Book61&) { t.SetTextRC(1, 3, QStringLiteral("Количество")); }},
        {"a number changed", [](TF1Book61& t, TF1Book61&) { t.SetNumberRC(2, 2, -7); }},
        {"a cell made bold", [](TF1Book61& t, TF1Book61&) {
             t.SetSelection(2, 2, 2, 2);
             t.SetFontBold(true);
         }},
        {"a cell added", [](TF1Book61& t, TF1Book61&) { t.SetTextRC(2, 8, QStringLiteral("новая")); }},
        {"a cell cleared", [](TF1Book61& t, TF1Book61&) { t.ClearRange(2, 4, 2, 4, F1::ClearAll); }},
        {"a formula put in", [](TF1Book61& t, TF1Book61&) { t.SetFormulaRC(2, 5, QStringLiteral("$B$2*2")); }},
        {"the template loaded anew, other texts", [&](TF1Book61& t, TF1Book61&) {
             TF1Book61 other;
             makeTemplate(other, QStringLiteral("Другое наименование"));
             t.LoadFromVts(other.SaveToVts());
         }},
        {"the receiving book loaded anew, other texts", [](TF1Book61&, TF1Book61& o) {
             TF1Book61 other;
             other.SetTextRC(1, 1, QStringLiteral("Первая"));
             other.SetTextRC(1, 2, QStringLiteral("Вторая"));
             other.SetTextRC(1, 3, QStringLiteral("Третья"));
             o.LoadFromVts(other.SaveToVts());
         }},
        {"the template started anew, other texts", [&](TF1Book61& t, TF1Book61&) {
             t.InitializeControl();
             makeTemplate(t, QStringLiteral("Другое наименование"));
         }},
        {"the receiving book started anew, other texts", [](TF1Book61&, TF1Book61& o) {
             o.InitializeControl();
             o.SetTextRC(1, 1, QStringLiteral("Первая"));
             o.SetTextRC(1, 2, QStringLiteral("Вторая"));
             o.SetTextRC(1, 3, QStringLiteral("Третья"));
         }},
        {"another sheet of the template", [](TF1Book61& t, TF1Book61&) {
             t.InsertSheets(t.NumSheets() + 1, 1);
             t.SetSheet(t.NumSheets());
             t.SetTextRC(1, 1, QStringLiteral("Второй лист"));
             t.SetNumberRC(2, 2, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TF1Book61 tpl, out;
        makeTemplate(tpl, QStringLiteral("Наименование"));
        out.CopyRange(1, 1, 2, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
        ASSERT_EQ(cells(out, 1), cells(tpl, 1));
        c.change(tpl, out);
        const int at = out.LastRow() + 1;
        out.CopyRange(at, 1, at + 1, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
        EXPECT_EQ(cells(out, at), cells(tpl, 1));
        // And once more, as a report's next row.
        out.CopyRange(at + 2, 1, at + 3, F1::MaxCol, tpl.SS(), 1, 1, 2, F1::MaxCol);
        EXPECT_EQ(cells(out, at + 2), cells(tpl, 1));
    }
}

TEST(F1Structure, CopyFromDestroyedBookIsRefused)
{
    TF1Book61 out;
    TF1Handle h;
    {
        TF1Book61 gone;
        h = gone.SS();
    }
    EXPECT_THROW(out.CopyRange(1, 1, 1, 1, h, 1, 1, 1, 1), EF1Error);
}

// A book copied from many times and then closed is refused at once, whether it closes on the
// thread that copies or on another, and whatever books come and go in between; each handle
// finds its own book.
TEST(F1Structure, CopyFromABookClosedAfterItsCopiesIsRefused)
{
    enum class Close { Here, OnAnotherThread, AfterOthersCame };
    for (const Close how : {Close::Here, Close::OnAnotherThread, Close::AfterOthersCame}) {
        SCOPED_TRACE(int(how));
        TF1Book61 out;
        auto first = std::make_unique<TF1Book61>();
        auto second = std::make_unique<TF1Book61>();
        first->SetNumberRC(1, 1, 1);
        second->SetNumberRC(1, 1, 2);
        const TF1Handle h = first->SS();
        for (int r = 1; r <= 3; ++r)
            out.CopyRange(r, 1, r, 1, h, 1, 1, 1, 1);
        out.CopyRange(4, 1, 4, 1, second->SS(), 1, 1, 1, 1);
        out.CopyRange(5, 1, 5, 1, h, 1, 1, 1, 1);
        EXPECT_EQ(out.NumberRC(3, 1), 1);
        EXPECT_EQ(out.NumberRC(4, 1), 2);
        EXPECT_EQ(out.NumberRC(5, 1), 1);
        if (how == Close::OnAnotherThread)
            std::thread([&] { first.reset(); }).join();
        else
            first.reset();
        if (how == Close::AfterOthersCame)
            for (int i = 0; i < 3; ++i)
                TF1Book61().SetNumberRC(1, 1, 0);
        EXPECT_THROW(out.CopyRange(6, 1, 6, 1, h, 1, 1, 1, 1), EF1Error);
        EXPECT_EQ(TF1Book61::FromHandle(h), nullptr);
        EXPECT_EQ(TF1Book61::FromHandle(second->SS()), second.get());
        out.CopyRange(6, 1, 6, 1, second->SS(), 1, 1, 1, 1);
        EXPECT_EQ(out.NumberRC(6, 1), 2);
    }
}

TEST(F1Structure, DeleteCellsShiftLeftOnlyInBand)
{
    TF1Book61 book;
    for (int c = 1; c <= 5; ++c) {
        book.SetNumberRC(1, c, c);
        book.SetNumberRC(3, c, c * 10);
    }
    book.DeleteRange(1, 2, 2, 3, F1::ShiftHorizontal);
    EXPECT_DOUBLE_EQ(book.NumberRC(1, 2), 4);
    EXPECT_DOUBLE_EQ(book.NumberRC(1, 3), 5);
    EXPECT_EQ(book.LastColForRow(1), 3);
    EXPECT_DOUBLE_EQ(book.NumberRC(3, 2), 20);
    book.InsertRange(3, 1, 3, 1, F1::ShiftVertical);
    EXPECT_EQ(book.TypeRC(3, 1), F1::ValueKind::Empty);
    EXPECT_DOUBLE_EQ(book.NumberRC(4, 1), 10);
    EXPECT_DOUBLE_EQ(book.NumberRC(3, 2), 20);
}

TEST(F1Structure, WholeRowFormatReachesEmptyCells)
{
    TF1Book61 book;
    book.SetNumberRC(2, 1, 5);
    book.SetSelection(2, -1, 3, -1);
    book.SetFontBold(true);
    EXPECT_TRUE(book.CellFormat(1, 2, 1).Font.Bold);
    EXPECT_TRUE(book.CellFormat(1, 3, 200).Font.Bold);
    EXPECT_FALSE(book.CellFormat(1, 4, 1).Font.Bold);
    book.SetTextRC(3, 7, QStringLiteral("новая"));
    EXPECT_TRUE(book.CellFormat(1, 3, 7).Font.Bold);
}

// A cell format without borders laid over a block changes each cell's own format: runs of cells
// of one format and cells of others between them (and the row's format under empty cells) each
// keep what the new settings leave alone.
TEST(F1Structure, CellFormatOverABlockKeepsEachCellsOwnSettings)
{
    TF1Book61 book;
    const struct {
        int col;
        bool bold, italic;
    } cells[] = {{2, true, false}, {3, true, false}, {4, false, true}, {5, true, false}, {7, false, true}, {8, false, true}};
    for (const auto& c : cells) {
        book.SetSelection(2, c.col, 2, c.col);
        book.SetFontBold(c.bold);
        book.SetFontItalic(c.italic);
    }
    book.SetSelection(2, 1, 2, 9);
    TF1CellFormat f;
    f.SetNumberFormat(QStringLiteral("0.00"));
    f.SetFontUnderline(true);
    book.SetCellFormat(f);
    for (int col = 1; col <= 9; ++col) {
        SCOPED_TRACE(col);
        const TF1Format& got = book.CellFormat(1, 2, col);
        bool bold = false, italic = false;
        for (const auto& c : cells)
            if (c.col == col) {
                bold = c.bold;
                italic = c.italic;
            }
        EXPECT_EQ(got.NumberFormat, QStringLiteral("0.00"));
        EXPECT_TRUE(got.Font.Underline);
        EXPECT_EQ(got.Font.Bold, bold);
        EXPECT_EQ(got.Font.Italic, italic);
    }
    EXPECT_EQ(book.CellFormat(1, 3, 2).NumberFormat, QStringLiteral("General"));
}

TEST(F1Structure, ClearKinds)
{
    TF1Book61 book;
    book.SetNumberRC(1, 1, 5);
    book.SetSelection(1, 1, 1, 1);
    book.SetFontBold(true);
    book.ClearRange(1, 1, 1, 1, F1::ClearValues);
    EXPECT_EQ(book.TypeRC(1, 1), F1::ValueKind::Empty);
    EXPECT_TRUE(book.FontBold());
    book.SetNumberRC(1, 1, 5);
    book.ClearRange(1, 1, 1, 1, F1::ClearFormats);
    EXPECT_FALSE(book.FontBold());
    EXPECT_DOUBLE_EQ(book.NumberRC(1, 1), 5);
    book.ClearRange(-1, 1, -1, 1, F1::ClearAll);
    EXPECT_EQ(book.LastRow(), 0);
}

TEST(F1Structure, ClipboardCopyPasteAndPlainText)
{
    TF1Book61 a, b;
    a.SetNumberRC(1, 1, 1.5);
    a.SetTextRC(1, 2, QStringLiteral("текст"));
    a.SetFormulaRC(2, 1, QStringLiteral("A1*2"));
    a.SetSelection(1, 1, 2, 2);
    a.EditCopy();
    EXPECT_EQ(TF1Book61::ClipboardText(), QStringLiteral("1.5\tтекст\n3\t"));
    ASSERT_TRUE(b.CanEditPaste());
    b.SetActiveCell(5, 3);
    b.EditPaste();
    EXPECT_EQ(b.FormulaRC(6, 3), QStringLiteral("C5*2"));
    EXPECT_DOUBLE_EQ(b.NumberRC(6, 3), 3);
    b.SetActiveCell(10, 1);
    b.EditPasteValues();
    EXPECT_TRUE(b.FormulaRC(11, 1).isEmpty());
    EXPECT_DOUBLE_EQ(b.NumberRC(11, 1), 3);
    a.SetSelection(1, 1, 1, 2);
    a.EditCut();
    a.SetActiveCell(1, 4);
    a.EditPaste();
    EXPECT_EQ(a.TypeRC(1, 1), F1::ValueKind::Empty);
    EXPECT_EQ(a.TextRC(1, 5), QStringLiteral("текст"));
    TF1Book61::ClearClipboard();
    EXPECT_FALSE(a.CanEditPaste());
}

TEST(F1Structure, PasteValuesKeepsTheCopiedResultsNotTheShiftedFormulas)
{
    TF1Book61 a, b;
    a.SetNumberRC(1, 1, 11);
    a.SetFormulaRC(2, 1, QStringLiteral("A1*2"));
    a.SetFormulaRC(2, 2, QStringLiteral("\"итого \"&A1"));
    a.SetFormulaRC(2, 3, QStringLiteral("1/0"));
    a.SetSelection(2, 1, 2, 3);
    a.EditCopy();
    // Above the destination stands another number: the shifted formula would give 64.
    b.SetNumberRC(9, 2, 32);
    b.SetActiveCell(10, 2);
    b.EditPasteValues();
    EXPECT_TRUE(b.FormulaRC(10, 2).isEmpty());
    EXPECT_DOUBLE_EQ(b.NumberRC(10, 2), 22);
    EXPECT_EQ(b.TypeRC(10, 3), F1::ValueKind::Text);
    EXPECT_EQ(b.TextRC(10, 3), QStringLiteral("итого 11"));
    EXPECT_EQ(b.TypeRC(10, 4), F1::ValueKind::Error);
    EXPECT_EQ(b.TextRC(10, 4), QStringLiteral("#DIV/0!"));
    TF1Book61::ClearClipboard();
}

TEST(F1Structure, ComboBoxObjectsCopyAndSignal)
{
    TF1Book61 a, b;
    const int id = a.AddComboBox({QStringLiteral("руб."), QStringLiteral("тыс. руб.")}, 1, 0, 3, 1);
    a.SetObjName(id, QStringLiteral("ctComboBoxEdIzm"));
    int changed = 0;
    QObject::connect(&a, &TF1Book61::ObjValueChanged, [&changed, id](int which) { changed += which == id; });
    a.SetObjValue(id, 1);
    a.SetObjValue(id, 1);
    EXPECT_EQ(changed, 1);
    a.ObjSelect(id);
    a.ObjCopySelected();
    b.ObjPaste();
    ASSERT_EQ(b.ObjSelectionCount(), 1);
    const int nid = b.ObjSelection(0);
    EXPECT_EQ(b.ObjType(nid), F1::ObjComboBox);
    EXPECT_EQ(b.ObjName(nid), QStringLiteral("ctComboBoxEdIzm"));
    EXPECT_EQ(b.ObjValue(nid), 1);
    double x1, y1, x2, y2;
    b.ObjGetPos(nid, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x2, 3);
    EXPECT_EQ(b.ObjFirstID(), nid);
    EXPECT_EQ(b.ObjNextID(nid), -1);
}

TEST(F1Structure, SheetsAndLimits)
{
    TF1Book61 book;
    book.SetNumSheets(3);
    EXPECT_EQ(book.NumSheets(), 3);
    book.SetSheetName(2, QStringLiteral("Настройка"));
    EXPECT_EQ(book.SheetByName(QStringLiteral("настройка")), 2);
    EXPECT_THROW(book.SetSheetName(3, QStringLiteral("Настройка")), EF1Error);
    EXPECT_THROW(book.SetSheetName(3, QStringLiteral("   ")), EF1Error);
    book.SetSheetName(3, QStringLiteral("Счета 01/02: оборотно-сальдовая ведомость за год"));
    EXPECT_EQ(book.SheetName(3), QStringLiteral("Счета 01_02_ оборотно-сальдовая"));
    book.SetSheet(2);
    book.EditInsertSheets();
    EXPECT_EQ(book.NumSheets(), 4);
    EXPECT_EQ(book.Sheet(), 2);
    EXPECT_EQ(book.SheetName(3), QStringLiteral("Настройка"));
    book.SetDefinedName(QStringLiteral("Колонки"), QStringLiteral("Настройка!$B:$C"));
    book.SetDefinedName(QStringLiteral("Две"), QStringLiteral("Настройка!$1:$1,Лист1!$2:$2"));
    book.DeleteSheets(3, 1);
    EXPECT_TRUE(book.DefinedName(QStringLiteral("Колонки")).isEmpty());
    EXPECT_EQ(book.DefinedName(QStringLiteral("Две")), QStringLiteral("Лист1!$2:$2"));
    book.DeleteSheets(1, 10);
    EXPECT_EQ(book.NumSheets(), 1);
    EXPECT_THROW(book.SetNumberRC(65537, 1, 1), EF1Error);
    EXPECT_THROW(book.SetNumberRC(1, 257, 1), EF1Error);
    book.SetNumberRC(65536, 256, 1);
    EXPECT_EQ(book.LastRow(), 65536);
    EXPECT_EQ(book.LastCol(), 256);
}

TEST(F1Measure, WrappedTextRaisesAutomaticRowHeight)
{
    TF1Book61 book;
    const int base = book.RowHeight(1);
    EXPECT_GT(base, 200);
    book.SetColWidthTwips(1, 1, 1500);
    book.SetSelection(1, 1, 1, 1);
    book.SetWordWrap(true);
    book.SetTextRC(1, 1, QStringLiteral("Длинный текст, который не помещается в одну строку ячейки и переносится"));
    const int h = book.RowHeight(1);
    EXPECT_GT(h, 2 * base);
    EXPECT_EQ(book.RowHeight(1), h); // deterministic
    book.SetRowHeight(1, 300);
    EXPECT_EQ(book.RowHeight(1), 300);
    EXPECT_EQ(book.TwipsToRow(299), 1);
    EXPECT_EQ(book.TwipsToRow(300), 2);
}

} // namespace
