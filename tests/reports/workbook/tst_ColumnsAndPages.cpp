// Column sections and template editing; page layout and measuring.
#include "tWorkbookFixture.h"

#include <set>

using namespace tWorkbook;
using cds::Value;

namespace {

// Rows 1-2 "Шапка", row 3 "Строка"; columns B:C "Кол2" and D:F "Кол3" (F is the last used
// column); the settings sheet lists both column sections.
void BuildColumns(TF1Book61& t, bool settings)
{
    // Without the settings sheet the workbook has a single sheet, which is the case where the book
    // reports SettingsSheet as 0.
    t.SetNumSheets(settings ? 2 : 1);
    // Each cell holds its own address, A1 to G3, so an expected row shows which template column a
    // shifted or copied cell came from.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 7; ++c)
            t.SetTextRC(r, c, QStringLiteral("%1%2").arg(QChar(u'A' + c - 1)).arg(r));
    // B3 and C3 lose their address texts to placeholders. C3 mixes two of them with plain text:
    // with Сумма at 10 and Всего never set it fills as "10 из ", the trailing blank included.
    t.SetTextRC(3, 2, QStringLiteral("&Месяц&"));
    t.SetTextRC(3, 3, QStringLiteral("&Сумма& из &Всего&"));
    // The odd width of column B and the odd height of row 3 act as markers: the output tests look
    // for 1111 and 444 to see that both travel with the sections.
    t.SetColWidthTwips(2, 2, 1111);
    t.SetRowHeight(3, 3, 444);
    t.SetDefinedName(QStringLiteral("Шапка"), SectionRef(1, 2));
    t.SetDefinedName(QStringLiteral("Строка"), SectionRef(3, 3));
    // Zero rows make a reference to whole columns; this one reads back as "Лист1!$B:$C". A
    // reference with rows only, as for "Шапка", covers whole rows.
    t.SetDefinedName(QStringLiteral("Кол2"), SectionRef(0, 0, 2, 3));
    t.SetDefinedName(QStringLiteral("Кол3"), SectionRef(0, 0, 4, 6));
    // The validation goes to the selected cell, so B3 must be selected first. Its text is a list
    // of links in parentheses, each entry closed by "|"; TemplateCellsAddressedRelativeToSections
    // edits that list.
    t.SetSelection(3, 2, 3, 2);
    t.SetValidation(QStringLiteral("r"), QStringLiteral("(IDACC=1|IDDOC=2|)"));
    if (settings) {
        t.SetSheetName(2, QStringLiteral("Настройка"));
        t.SetTextSRC(2, 1, 1, QStringLiteral("Секция"));
        t.SetTextSRC(2, 1, 2, QStringLiteral("Кол2"));
        t.SetTextSRC(2, 2, 1, QStringLiteral("Секция"));
        t.SetTextSRC(2, 2, 2, QStringLiteral("Кол3"));
        // The list ends at "Конец". The name beside it, "Кол9", is defined nowhere in this
        // template, so it must not be taken for a third column section.
        t.SetTextSRC(2, 3, 1, QStringLiteral("Конец"));
        t.SetTextSRC(2, 3, 2, QStringLiteral("Кол9"));
    }
    // Calls such as EntryRC and SetTextRC name no sheet, so the sheet with the sections is left as
    // the current one.
    t.SetSheet(1);
}

class ColumnsTest : public TWorkbookTest
{
protected:
    // Writes the template anew on each call, under the same code, and opens a new book from it. A
    // test can therefore edit one book's template and compare it with an untouched one, but the
    // file on disk is the one the last call wrote.
    std::unique_ptr<DnF1Book> Book(bool settings = true)
    {
        WriteTemplate(QStringLiteral("КОЛОНКИ"), [settings](TF1Book61& t) { BuildColumns(t, settings); });
        return NewBook(QStringLiteral("КОЛОНКИ"));
    }
    // Gives the entries of columns 1 to 9 of a row as one comma-separated text. Whatever has been
    // pushed to column 10 or further is not seen, so an expected row may lack its tail.
    static QString Row(TF1Book61& t, int r)
    {
        QStringList cells;
        for (int c = 1; c <= 9; ++c)
            cells << t.EntryRC(r, c);
        // Only blanks at the end are dropped. A blank between filled cells stays and shows as two
        // commas in a row, so a gap left in the row still counts in the comparison.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        return cells.join(u',');
    }
};

TEST_F(ColumnsTest, SettingsColumnsAreRemovedFromTheGivenRowSectionsOnly)
{
    auto book = Book();
    // "Кол2" and "Кол3" cover B to F, so five cells leave rows 1 and 2 and G moves from column 7
    // to column 2. Row 3 lies outside "Шапка" and keeps its cells, and the name "Кол2" survives
    // because only cells were taken out.
    book->RemoveSettingsColumns({QStringLiteral("Шапка")});
    TF1Book61& t = *book->Template();
    EXPECT_EQ(Row(t, 1), QStringLiteral("A1,G1"));
    EXPECT_EQ(Row(t, 2), QStringLiteral("A2,G2"));
    EXPECT_EQ(Row(t, 3), QStringLiteral("A3,&Месяц&,&Сумма& из &Всего&,D3,E3,F3,G3"));
    EXPECT_TRUE(book->SectionExists(QStringLiteral("Кол2")));
    EXPECT_EQ(book->SectionRowCount(QStringLiteral("Шапка")), 2);

    // Starts from a new book, since the first one's rows are already shortened. With both row
    // sections given, row 3 shrinks in the same way as rows 1 and 2.
    auto again = Book();
    again->RemoveSettingsColumns({QStringLiteral("Шапка"), QStringLiteral("Строка")});
    EXPECT_EQ(Row(*again->Template(), 3), QStringLiteral("A3,G3"));
    EXPECT_EQ(Row(*again->Template(), 1), QStringLiteral("A1,G1"));
}

TEST_F(ColumnsTest, NothingIsRemovedWithoutSettingsSheetOrRowSections)
{
    auto book = Book(false);
    EXPECT_EQ(book->SettingsSheet, 0);
    book->RemoveSettingsColumns({QStringLiteral("Шапка")});
    EXPECT_EQ(Row(*book->Template(), 1), QStringLiteral("A1,B1,C1,D1,E1,F1,G1"));
    // The settings sheet is there this time, but an empty list of row sections leaves nothing to
    // remove from.
    auto other = Book(true);
    other->RemoveSettingsColumns({});
    EXPECT_EQ(Row(*other->Template(), 1), QStringLiteral("A1,B1,C1,D1,E1,F1,G1"));
}

TEST_F(ColumnsTest, InsertedColumnSectionsAreFilledWithTheValuesOfTheirCall)
{
    auto book = Book();
    // The placeholders are filled at the moment of insertion, so both values are set before each
    // call. Each copy lands directly right of the section and pushes the earlier ones two columns
    // on, which is why the months read backwards: Март in D, Февраль in F, Январь in H.
    for (const char* month : {"Январь", "Февраль", "Март"}) {
        book->SetValue(QStringLiteral("Месяц"), Value(QString::fromUtf8(month)));
        book->SetValue(QStringLiteral("Сумма"), Value(10));
        book->InsertColumnSection(QStringLiteral("Строка"), QStringLiteral("Кол2"), false, true);
    }
    TF1Book61& t = *book->Template();
    // Nine cells are all that Row reads: A3, the section itself and three copies of two columns.
    // D3 to G3 now stand in columns 10 to 13 and do not appear.
    EXPECT_EQ(Row(t, 3), QStringLiteral("A3,&Месяц&,&Сумма& из &Всего&,Март,10 из ,Февраль,10 из ,Январь,10 из "));
    EXPECT_EQ(Row(t, 1), QStringLiteral("A1,B1,C1,D1,E1,F1,G1"));
    // The section keeps its place.
    QString definition;
    book->TemplateNameDefinition(QStringLiteral("Кол2"), definition);
    EXPECT_EQ(definition, QStringLiteral("Лист1!$B:$C"));

    // Without a row section the whole columns are copied.
    auto whole = Book();
    // Сумма is not set in this new book, so the copy of C3 keeps only the " из " between its two
    // empty placeholders. Row 1 has no placeholders and simply repeats B1 and C1.
    whole->SetValue(QStringLiteral("Месяц"), Value(QStringLiteral("Май")));
    whole->InsertColumnSection(QString(), QStringLiteral("Кол2"), false, true);
    EXPECT_EQ(Row(*whole->Template(), 1), QStringLiteral("A1,B1,C1,B1,C1,D1,E1,F1,G1"));
    EXPECT_EQ(Row(*whole->Template(), 3), QStringLiteral("A3,&Месяц&,&Сумма& из &Всего&,Май, из ,D3,E3,F3,G3"));

    auto after = Book();
    // With the last argument false the inserted place takes no text from the section: the expected
    // row shows a blank between C3 and D3.
    after->InsertColumnSection(QStringLiteral("Строка"), QStringLiteral("Кол2"), true, false);
    EXPECT_EQ(Row(*after->Template(), 3), QStringLiteral("A3,&Месяц&,&Сумма& из &Всего&,,D3,E3,F3,G3"));
}

// Inserting a column section several times in one call lays the template out as inserting it
// time after time: the cells, the sections' places and the names of the other sections.
TEST_F(ColumnsTest, ASectionInsertedManyTimesAtOnceIsLaidOutAsTimeAfterTime)
{
    struct Case {
        const char* rowSection;
        bool after;
        int count;
    };
    const Case cases[] = {{"Строка", true, 2}, {"Строка", true, 5}, {"Строка", false, 3}, {"Шапка", true, 4}, {"", false, 2}, {"", true, 3}};
    // Puts all that an insertion may move into one text: the cells, the definitions of the four
    // sections and the column widths. 24 columns are enough, as the largest case adds five copies
    // of two columns to the seven in use, making 17. A case with a larger count may need a wider
    // range here.
    auto layout = [](DnF1Book& book) {
        TF1Book61& t = *book.Template();
        QStringList out;
        for (int r = 1; r <= 3; ++r) {
            QStringList cells;
            for (int c = 1; c <= 24; ++c)
                cells << t.EntryRC(r, c);
            out << cells.join(u',');
        }
        for (const char* name : {"Шапка", "Строка", "Кол2", "Кол3"}) {
            QString definition;
            book.TemplateNameDefinition(QString::fromUtf8(name), definition);
            out << definition;
        }
        for (int c = 1; c <= 24; ++c)
            out << QString::number(t.ColWidthTwips(c));
        return out.join(u'|');
    };
    for (const Case& c : cases) {
        const QString row = QString::fromUtf8(c.rowSection);
        auto once = Book();
        once->InsertColumnSection(row, QStringLiteral("Кол2"), c.after, false, c.count);
        auto times = Book();
        for (int k = 0; k < c.count; ++k)
            times->InsertColumnSection(row, QStringLiteral("Кол2"), c.after, false);
        EXPECT_EQ(layout(*once), layout(*times)) << c.rowSection << " after " << c.after << " x" << c.count;
        // Two layouts would also agree if neither call did anything, so the result must differ
        // from an untouched template as well.
        EXPECT_NE(layout(*once), layout(*Book())) << c.rowSection;
    }
}

// The copies of a column section take the number formats and boldness of the section's cells as
// formatting each copied cell by itself gives them: rows of one look and of two, blocks merged
// within a row and across rows among the copies, the selection left on the last cell formatted.
TEST_F(ColumnsTest, ColumnCopiesAreFormattedAsCellByCell)
{
    struct Case {
        const char* rowSection;
        int copies;
        int mergeRow1, mergeRow2, mergeCol1, mergeCol2;   // a block merged before formatting (0: none)
    };
    // Copy k of B:C takes columns 2+2k and 3+2k. A block over columns 6-7 is thus exactly the
    // second copy, one over 5-6 joins the end of the first copy to the start of the second, and
    // one over 4-7 covers two whole copies. The block over rows 3-4 also reaches below the row
    // section.
    const Case cases[] = {{"Строка", 3, 0, 0, 0, 0}, {"Шапка", 4, 0, 0, 0, 0}, {"Строка", 5, 3, 3, 6, 7},
                          {"Шапка", 3, 1, 2, 5, 6}, {"Шапка", 2, 2, 2, 4, 7},
                          {"Строка", 5, 3, 4, 5, 6}};
    // Gives the section's cells their looks, inserts the copies and only then merges. The merge
    // columns count the inserted copies, so the block cannot be made earlier. Rows 1 and 3 have
    // one look for both cells; row 2 has two, differing in number format and boldness.
    auto prepare = [](DnF1Book& book, const Case& c) {
        TF1Book61& t = *book.Template();
        const struct {
            int row, col;
            const char* format;
            bool bold;
        } looks[] = {{1, 2, "0.00", true}, {1, 3, "0.00", true}, {2, 2, "0.0", false},
                     {2, 3, "# ##0", true}, {3, 2, "0.000", false}, {3, 3, "0.000", false}};
        for (const auto& l : looks) {
            t.SetSelection(l.row, l.col, l.row, l.col);
            t.SetNumberFormat(QString::fromUtf8(l.format));
            t.SetFontBold(l.bold);
        }
        book.InsertColumnSection(QString::fromUtf8(c.rowSection), QStringLiteral("Кол2"), true, false, c.copies);
        if (c.mergeRow1 > 0) {
            t.SetSelection(c.mergeRow1, c.mergeCol1, c.mergeRow2, c.mergeCol2);
            TF1CellFormat merge;
            merge.SetMergeCells(true);
            t.SetCellFormat(merge);
        }
    };
    // Reads four rows because one merged block reaches row 4, and 20 columns because five copies
    // end at column 13. The selection is added at the end, so where the formatting leaves it is
    // compared too.
    auto layout = [](DnF1Book& book) {
        TF1Book61& t = *book.Template();
        QStringList out;
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 20; ++c) {
                const TF1Format& f = t.CellFormat(t.Sheet(), r, c);
                out << f.NumberFormat + (f.Font.Bold ? QStringLiteral("/b") : QString());
            }
        out << t.Selection();
        return out.join(u',');
    };
    for (const Case& c : cases) {
        const QString row = QString::fromUtf8(c.rowSection);
        auto copied = Book();
        prepare(*copied, c);
        copied->FormatColumnCopies(row, QStringLiteral("Кол2"), c.copies);
        auto byCell = Book();
        prepare(*byCell, c);
        TF1Book61& t = *byCell->Template();
        // Knows just the two row sections the cases use: "Шапка" is rows 1-2, anything else is
        // taken as row 3. A case with another section needs its rows added here.
        const int lastRow = row == QStringLiteral("Шапка") ? 2 : 3;
        for (int r = lastRow == 2 ? 1 : 3; r <= lastRow; ++r)
            for (int col = 2; col <= 3; ++col) {
                // The format and boldness are read from the selected cell, so both are kept in
                // variables before the selection moves on to the copies.
                t.SetSelection(r, col, r, col);
                const QString format = t.NumberFormat();
                const bool bold = t.FontBold();
                for (int k = 1; k <= c.copies; ++k) {
                    // From column 3 with three copies the targets are columns 5, 7 and 9. The
                    // order of the loops matters: the last cell selected is the last copy's right
                    // column in the last row, and the selection is part of the comparison.
                    t.SetSelection(r, col + 2 * k, r, col + 2 * k);
                    t.SetNumberFormat(format);
                    t.SetFontBold(bold);
                }
            }
        EXPECT_EQ(layout(*copied), layout(*byCell)) << c.rowSection << " x" << c.copies << " merge row " << c.mergeRow1;
        auto unformatted = Book();
        prepare(*unformatted, c);
        EXPECT_NE(layout(*copied), layout(*unformatted)) << c.rowSection;
    }
}

TEST_F(ColumnsTest, DeletedColumnSections)
{
    auto book = Book();
    // Given a row section, the deletion takes D3 to F3 out of row 3 alone and G3 closes up to
    // column 4. Both names stay defined, unlike the whole-column deletion below, which drops the
    // name with its columns.
    book->DeleteColumnSection(QStringLiteral("Строка"), QStringLiteral("Кол3"));
    EXPECT_EQ(Row(*book->Template(), 3), QStringLiteral("A3,&Месяц&,&Сумма& из &Всего&,G3"));
    EXPECT_EQ(Row(*book->Template(), 1), QStringLiteral("A1,B1,C1,D1,E1,F1,G1"));
    EXPECT_TRUE(book->SectionExists(QStringLiteral("Кол3")));
    EXPECT_TRUE(book->SectionExists(QStringLiteral("Строка")));
    book->DeleteColumnSection(QString(), QStringLiteral("Кол2"));
    EXPECT_FALSE(book->SectionExists(QStringLiteral("Кол2")));
    EXPECT_EQ(Row(*book->Template(), 1), QStringLiteral("A1,D1,E1,F1,G1"));
    // The layout of the output follows the template again.
    EXPECT_NE(book->ColWidthTwips(2), 1111);
}

TEST_F(ColumnsTest, CrossingsAreOutputToTheRightOfWhatIsThere)
{
    auto book = Book();
    book->SetValue(QStringLiteral("Месяц"), Value(QStringLiteral("Март")));
    book->OutputSection(QStringLiteral("Строка"));
    // Row 1 of the output already fills columns 1 to 7, so the crossing goes into 8 and 9 of that
    // row and CurrentRow stays at 1. Column 8 takes the width of template column B. The result is
    // the number of rows in the row section: 1 here, 2 for "Шапка" below.
    EXPECT_EQ(book->OutputColumnSection(QStringLiteral("Строка"), QStringLiteral("Кол2"), true, true, true), 1);
    EXPECT_EQ(Row(*book, 1), QStringLiteral("A3,Март, из ,D3,E3,F3,G3,Март, из "));
    EXPECT_EQ(book->ColWidthTwips(8), 1111);
    EXPECT_EQ(book->RowHeight(1), 444);
    EXPECT_EQ(book->CurrentRow, 1);

    auto own = Book();
    own->SetValue(QStringLiteral("Месяц"), Value(QStringLiteral("Май")));
    // Nothing was put out before in this book, so the crossing starts at column 1 and brings rows
    // of its own: CurrentRow goes from 0 to 2.
    EXPECT_EQ(own->OutputColumnSection(QStringLiteral("Шапка"), QStringLiteral("Кол3"), false, false, false), 2);
    EXPECT_EQ(Row(*own, 2), QStringLiteral("D2,E2,F2"));
    EXPECT_EQ(own->CurrentRow, 2);
}

TEST_F(ColumnsTest, TemplateCellsAddressedRelativeToSections)
{
    auto book = Book();
    // Row and column count from 1 inside the sections: row 1 of "Строка" is row 3, and column 2 of
    // "Кол3", which starts at D, is E. With empty section names, as further down, the numbers are
    // those of the sheet.
    book->SetTemplateCellText(1, 2, QStringLiteral("Новый"), QStringLiteral("Строка"), QStringLiteral("Кол3"));
    EXPECT_EQ(book->Template()->EntryRC(3, 5), QStringLiteral("Новый"));
    book->SetTemplateCellText(1, 2, QString(), QStringLiteral("Строка"), QStringLiteral("Кол3"));
    EXPECT_TRUE(book->Template()->EntryRC(3, 5).isEmpty());
    book->SetTemplateCellText(2, 1, QStringLiteral("Абс"), QString(), QString());
    EXPECT_EQ(book->Template()->EntryRC(2, 1), QStringLiteral("Абс"));
    book->SetTemplateRowHeight(QStringLiteral("Шапка"), 2, 600);
    EXPECT_EQ(book->Template()->RowHeight(2), 600);

    QString rule, text;
    // Only entries already in the cell's list take a new value: IDDOC goes from 2 to 77, IDACC is
    // kept as it was, and НЕТ, which the list does not have, is not added.
    book->SetCellLinkValues(1, 1, QStringLiteral("IDDOC=77|НЕТ=1"), QStringLiteral("Строка"), QStringLiteral("Кол2"));
    // GetValidation answers for the active cell, so B3 is made active before each reading.
    book->Template()->SetActiveCell(3, 2);
    book->Template()->GetValidation(rule, text);
    EXPECT_EQ(rule, QStringLiteral("r"));
    EXPECT_EQ(text, QStringLiteral("(IDACC=1|IDDOC=77|)"));
    // Clearing empties the link list but leaves the rule "r" of the same validation in place.
    book->ClearCellLink(1, 1, QStringLiteral("Строка"), QStringLiteral("Кол2"));
    book->Template()->SetActiveCell(3, 2);
    book->Template()->GetValidation(rule, text);
    EXPECT_EQ(rule, QStringLiteral("r"));
    EXPECT_TRUE(text.isEmpty());

    QStringList names;
    // The names come in the order of the cells, and within C3 in the order of the text, without
    // their "&" marks.
    book->ListSectionValueNames(QStringLiteral("Строка"), names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Месяц"), QStringLiteral("Сумма"), QStringLiteral("Всего")}));
}

TEST_F(ColumnsTest, BorderedCellsBuildAPrintTemplate)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    // The number format "@" marks the cell as text, which keeps the leading zeros of "001". The
    // call names column 3, yet columns 1 and 2 of the row get the top border and the wrapping as
    // well.
    book.SetBorderedCell(1, 3, QStringLiteral("001"), true, true);
    EXPECT_EQ(book.EntryRC(1, 3), QStringLiteral("001"));
    EXPECT_EQ(book.CellFormat(1, 1, 3).NumberFormat, QStringLiteral("@"));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(book.CellFormat(1, 1, c).Borders[F1::BorderTop].Style, F1::BorderThin);
        EXPECT_TRUE(book.CellFormat(1, 1, c).WordWrap);
    }
    EXPECT_EQ(book.CellFormat(1, 1, 1).Borders[F1::BorderRight].Style, F1::BorderThin);
}

// ---- pages and measuring ----

class PageTest : public TWorkbookTest
{
};

TEST_F(PageTest, PrintableArea)
{
    struct Case { bool landscape; int paper; double margin; int height, width; };
    // With no margins the height is 284 twips short of the sheet's side: 23814 - 284 = 23530 for
    // paper 8 upright, 16839 - 284 = 16555 on its side. Margins of 0.75 inch take 2 x 1080 more:
    // 16839 - 284 - 2160 = 14395. The width has no such 284.
    for (const Case& c : {Case{false, 9, 0.75, 14395, 9746}, Case{true, 8, 0, 16555, 23814}, Case{false, 8, 0, 23530, 16839},
                          Case{true, 9, 0, 11623, 16839}, Case{false, 27, 0, 16555, 11907}}) {
        DnF1Book book(nullptr, QString(), nullptr, false, false);
        // The page setup is worked on as a copy, so it has to be set back, and the printable area
        // calculated after that, before the two sizes are read.
        TF1PageSetup ps = book.GetPageSetup();
        ps.Landscape = c.landscape;
        ps.PaperSize = c.paper;
        ps.LeftMargin = ps.RightMargin = ps.TopMargin = ps.BottomMargin = c.margin;
        book.SetPageSetup(ps);
        book.CalcPrintableArea();
        EXPECT_EQ(book.PrintableHeight, c.height) << c.paper << c.landscape;
        EXPECT_EQ(book.PrintableWidth, c.width) << c.paper << c.landscape;
    }
}

TEST_F(PageTest, HeadersFootersOrientationAndTitles)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    book.SetPageHeaderFooter(QStringLiteral("&LОтчёт"), true, false);
    // The last argument appends instead of replacing: the header becomes the left part "&L"
    // followed by the right part "&R" with the page number "&P". The argument before it chooses
    // between header and footer.
    book.SetPageHeaderFooter(QStringLiteral("&RСтр. &P"), true, true);
    book.SetPageHeaderFooter(QStringLiteral("Подвал"), false, false);
    book.SetLandscape(true);
    book.SetPrintTitleRows(3, 4);
    const TF1PageSetup ps = book.GetPageSetup();
    EXPECT_EQ(ps.Header, QStringLiteral("&LОтчёт&RСтр. &P"));
    EXPECT_EQ(ps.Footer, QStringLiteral("Подвал"));
    EXPECT_TRUE(ps.Landscape);
    EXPECT_EQ(ps.PrintTitles, QStringLiteral("$3:$4"));
}

TEST_F(PageTest, MeasuringWrappedTexts)
{
    WriteTemplate(QStringLiteral("МЕРА"), [](TF1Book61& t) {
        t.SetTextRC(1, 1, QStringLiteral("&Длинный&"));
        t.SetTextRC(2, 1, QStringLiteral("x"));
        t.SetSelection(1, 1, 1, 1);
        t.SetWordWrap(true);
        t.SetFontSize(14);
        t.SetColWidthTwips(1, 1, 1500);
        t.SetRowHeight(1, 1, 255);
        t.SetRowHeight(2, 2, 300);
        // A row of no height still belongs to the section but adds nothing: 255 + 300 + 0 = 555.
        t.SetRowHeight(3, 3, 0);
        t.SetDefinedName(QStringLiteral("Текст"), SectionRef(1, 3));
    });
    auto book = NewBook(QStringLiteral("МЕРА"));
    EXPECT_EQ(book->SectionHeight(QStringLiteral("Текст")), 555);
    const QString longText = QStringLiteral("Очень длинное наименование статьи расходов, которое не помещается");
    book->SetValue(QStringLiteral("Длинный"), Value(longText));
    // An empty text means the cell's own one with its placeholders filled, so the named value must
    // be set before this call. Row and column count from the section's first cell.
    const int bySection = book->MeasureTextHeight(1, 1, QString(), 0, QStringLiteral("Текст"));
    const int byText = book->MeasureTextHeight(1, 1, longText, 0, QStringLiteral("Текст"));
    EXPECT_EQ(bySection, byText);
    EXPECT_GT(byText, 3 * 255);
    const int shortText = book->MeasureTextHeight(1, 1, QStringLiteral("Да"), 0, QStringLiteral("Текст"));
    EXPECT_LT(shortText, byText);
    // The same on every run and machine: the engine's fonts, not the screen's.
    EXPECT_EQ(book->MeasureTextHeight(1, 1, longText, 0, QStringLiteral("Текст")), byText);

    EXPECT_EQ(book->MeasureListHeight(QStringLiteral("Текст"), 1, 1, {}), 0);
    // Of each entry only the name before "=" is measured, and the result is the largest height
    // among the names, not their sum.
    const int list = book->MeasureListHeight(QStringLiteral("Текст"), 1, 1,
                                             {QStringLiteral("Коротко=1"), QStringLiteral("   ") + longText + QStringLiteral("=2")});
    // The largest of the names: the long one, measured without its leading blanks.
    EXPECT_GT(list, 3 * 255);
    EXPECT_EQ(list, book->MeasureListHeight(QStringLiteral("Текст"), 1, 1, {longText}));

    // A merged block: the text that fits changes nothing; a long one raises the last row.
    book->OutputSection(QStringLiteral("Текст"));
    book->SetSelection(1, 1, 2, 2);
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    book->SetCellFormat(merge);
    // The heights are noted after the merge, so any later difference comes from FitMergedRowHeight
    // alone.
    const int before1 = book->RowHeight(1), before2 = book->RowHeight(2);
    book->FitMergedRowHeight(1, 2, 1, 2, QStringLiteral("Да"));
    EXPECT_EQ(book->RowHeight(1), before1);
    EXPECT_EQ(book->RowHeight(2), before2);
    book->FitMergedRowHeight(1, 2, 1, 2, longText + longText + longText + longText + longText);
    EXPECT_EQ(book->RowHeight(1), before1);
    EXPECT_GT(book->RowHeight(2), before2);
}

// A height measured after other texts, fonts and widths is the height the same text has measured
// alone in a new book: nothing of an earlier measuring stays.
TEST_F(PageTest, MeasuredHeightsDoNotDependOnWhatWasMeasuredBefore)
{
    // The three rows differ in what could linger between measurings: size 14 wrapped, size 8
    // wrapped in bold, italic and underline, and size 20 without wrapping.
    WriteTemplate(QStringLiteral("МЕРЫ"), [](TF1Book61& t) {
        for (int r = 1; r <= 3; ++r)
            t.SetTextRC(r, 1, QStringLiteral("x"));
        t.SetSelection(1, 1, 1, 1);
        t.SetWordWrap(true);
        t.SetFontSize(14);
        t.SetSelection(2, 1, 2, 1);
        t.SetWordWrap(true);
        t.SetFontSize(8);
        t.SetFontBold(true);
        t.SetFontItalic(true);
        t.SetFontUnderline(true);
        t.SetSelection(3, 1, 3, 1);
        t.SetFontSize(20);
        t.SetColWidthTwips(1, 1, 1500);
        t.SetDefinedName(QStringLiteral("Крупно"), SectionRef(1, 1));
        t.SetDefinedName(QStringLiteral("Мелко"), SectionRef(2, 2));
        t.SetDefinedName(QStringLiteral("Строкой"), SectionRef(3, 3));
    });
    const QString longText = QStringLiteral("Очень длинное наименование статьи расходов, которое не помещается");
    struct Case {
        const char* section;
        QString text;
        bool list;      // measured as a list of names (the cell's own wrapping) instead of a text
    };
    // The order is deliberate: neighbouring cases change the section, and long texts alternate
    // with short ones, so a font or text left over from the case before would show in the next
    // height.
    const Case cases[] = {{"Крупно", longText, false}, {"Мелко", longText + longText, false}, {"Крупно", QStringLiteral("Да"), false},
                          {"Строкой", longText, true},  {"Мелко", QStringLiteral("Нет"), false}, {"Крупно", longText, true},
                          {"Мелко", longText, true}};
    auto measure = [&](DnF1Book& book, const Case& c) {
        return c.list ? book.MeasureListHeight(QString::fromUtf8(c.section), 1, 1, {c.text + QStringLiteral("=1")})
                      : book.MeasureTextHeight(1, 1, c.text, 0, QString::fromUtf8(c.section));
    };
    // One book goes through all the cases in turn, while each case also gets a new book that has
    // measured nothing before.
    auto shared = NewBook(QStringLiteral("МЕРЫ"));
    std::set<int> heights;
    for (const Case& c : cases) {
        auto alone = NewBook(QStringLiteral("МЕРЫ"));
        const int height = measure(*shared, c);
        EXPECT_EQ(height, measure(*alone, c)) << c.section << " " << c.text.toStdString() << " list " << c.list;
        heights.insert(height);
    }
    // Guards the comparison above: a measuring that gave the same height for everything would pass
    // it, but could not give four different heights.
    EXPECT_GE(heights.size(), 4u);
}

TEST_F(PageTest, NumericColumnsAreWidenedNeverNarrowed)
{
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    book.SetColWidthTwips(1, 1, 300);
    book.SetNumberRC(1, 1, 123456789.25);
    // The format is set before fitting because it lengthens the text to be shown: the number reads
    // 123,456,789.25, far too long for 300 twips.
    book.SetSelection(1, 1, 1, 1);
    book.SetNumberFormat(QStringLiteral("#,##0.00"));
    book.FitColumnWidth(1, 1);
    const int wide = book.ColWidthTwips(1);
    EXPECT_GT(wide, 300);
    // A short number in the same column needs less room than the column now has, and the width
    // must stay as the longer one left it.
    book.SetNumberRC(2, 1, 1);
    book.FitColumnWidth(2, 1);
    EXPECT_EQ(book.ColWidthTwips(1), wide);
    // A merged block is widened through its first column by what it lacks.
    book.SetColWidthTwips(2, 3, 200);
    book.SetNumberRC(4, 2, 987654321.5);
    book.SetSelection(4, 2, 4, 3);
    book.SetNumberFormat(QStringLiteral("#,##0.00"));
    TF1CellFormat merge;
    merge.SetMergeCells(true);
    book.SetCellFormat(merge);
    book.FitColumnWidth(4, 2);
    EXPECT_GT(book.ColWidthTwips(2), 200);
    EXPECT_EQ(book.ColWidthTwips(3), 200);
    const int merged = book.ColWidthTwips(2);
    // With 5000 twips in the second column the block has room to spare. Fitting again must not
    // take back what the first column gained.
    book.SetColWidthTwips(3, 3, 5000);
    book.FitColumnWidth(4, 2);
    EXPECT_EQ(book.ColWidthTwips(2), merged);
}

} // namespace
