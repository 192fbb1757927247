// DnF1Book: template editing and column sections. All operations work on the template book
// unless said otherwise; their changes last until the template is read again.
#include "reports/workbook/uDnF1Book.h"

#include "core/util/uTextUtils.h"

namespace {

// RemoveSettingsColumns writes this text into the first row of a row section and then deletes the
// cells standing under it, so a template cell there must not hold the same text for another
// purpose.
const QString kDeleteMark = QStringLiteral("(DELETE RANGE)");

} // namespace

// Turns a row counted from 1 within a section into a template row: row 3 of a section starting at
// row 10 gives 10 + 3 - 1 = 12. With an empty or unresolved section name the number is taken as a
// template row already, and nothing checks that the result lies inside the section.
int DnF1Book::TemplateRow(int row, const QString& rowSection) const
{
    TF1Range r;
    if (rowSection.isEmpty() || !SectionRange(rowSection, r))
        return row;
    return r.Row1 + row - 1;
}

int DnF1Book::TemplateCol(int col, const QString& columnSection) const
{
    TF1Range r;
    if (columnSection.isEmpty() || !SectionRange(columnSection, r))
        return col;
    return r.Col1 + col - 1;
}

// Resolves both coordinates and checks them against the sheet's limits. Use r and c only when it
// returns true: without a template they stay as the caller set them, while a position off the
// sheet is still written to them.
bool DnF1Book::TemplateCell(int row, int col, const QString& rowSection, const QString& columnSection, int& r,
                            int& c) const
{
    if (!FTemplate)
        return false;
    c = TemplateCol(col, columnSection);
    r = TemplateRow(row, rowSection);
    return r >= 1 && c >= 1 && r <= F1::MaxRow && c <= F1::MaxCol;
}

int DnF1Book::SectionRowCount(const QString& name) const
{
    TF1Range r;
    return SectionRange(name, r) ? r.Rows() : 0;
}

// Adds the cells where a row section and a column section cross at the right end of the output
// rows, then fills their placeholders. It returns the last row of the block, or CurrentRow when a
// section is missing or the rows run past the sheet; a block too wide for the sheet also returns
// its last row, with nothing copied.
int DnF1Book::OutputColumnSection(const QString& rowSection, const QString& columnSection, bool atCurrentRow,
                                  bool copyRowHeights, bool copyColWidths)
{
    TF1Range rows, cols;
    if (!SectionRange(columnSection, cols) || !SectionRange(rowSection, rows))
        return CurrentRow;
    TF1Book61& t = *FTemplate;
    const int d = atCurrentRow ? std::max(1, CurrentRow) : rows.Row1;
    const int e = d + rows.Rows() - 1;
    if (e > F1::MaxRow)
        return CurrentRow;
    // The free column is looked for in the first row of the block alone; the rows below start at
    // the same column.
    const int f = LastColForRow(d) + 1;
    const int width = cols.Cols();
    if (f + width - 1 > F1::MaxCol)
        return e;
    CopyRange(d, f, e, f + width - 1, t.SS(), rows.Row1, cols.Col1, rows.Row2, cols.Col2);
    // With atCurrentRow the current row stays put, so the next column section can be added beside
    // this one.
    if (!atCurrentRow)
        CurrentRow = LastRow();
    auto copyWidths = [&] {
        for (int c = cols.Col1; c <= cols.Col2; ++c)
            SetColWidthTwips(f + c - cols.Col1, f + c - cols.Col1, t.ColWidthTwips(c));
    };
    if (copyRowHeights)
        for (int r = rows.Row1; r <= rows.Row2; ++r)
            SetRowHeight(d + r - rows.Row1, t.RowHeight(r));
    // The widths go in before the fill because wrapped text is measured against its columns, and
    // again after it because the fitting fill can widen a column.
    if (copyColWidths)
        copyWidths();
    for (int r = d; r <= e; ++r)
        FillRowCells(r, f, true, f + width - 1);
    if (copyColWidths)
        copyWidths();
    return e;
}

// Opens room for count copies by shifting cells right, in whole columns when rowSection is empty,
// otherwise only in that section's rows. For a section in columns 3 to 5 and count 2, columns 3 to
// 8 are inserted; with afterSection a single column is opened each time, here 6 and 7.
void DnF1Book::InsertColumnSection(const QString& rowSection, const QString& columnSection, bool afterSection,
                                   bool copyAndFill, int count)
{
    if (count < 1)
        return;
    TF1Range cols;
    if (!SectionRange(columnSection, cols))
        return;
    TF1Range rows(1, 1, F1::MaxRow, F1::MaxCol);
    const bool wholeColumns = rowSection.isEmpty();
    if (!wholeColumns && !SectionRange(rowSection, rows))
        return;
    SectionRange(columnSection, cols);
    TF1Book61& t = *FTemplate;
    int c1 = cols.Col1, c2 = cols.Col2;
    if (afterSection)
        c1 = c2 = cols.Col2 + 1;
    const int w = c2 - c1 + 1;
    if (c2 + w > F1::MaxCol)
        return;
    // Each time inserts at the same place (the section keeps its place), so the times together
    // shift the cells, names and merges as one insertion of all their columns would; a filled
    // copy reads the columns before it, and so does a run that reaches the sheet's edge.
    if (count > 1 && (copyAndFill || c1 + w * count - 1 > F1::MaxCol)) {
        for (int k = 0; k < count; ++k)
            InsertColumnSection(rowSection, columnSection, afterSection, copyAndFill, 1);
        return;
    }
    // The sections keep their places: the inserted cells come in under their names.
    const QString columnDefinition = t.DefinedName(columnSection);
    const QString rowDefinition = wholeColumns ? QString() : t.DefinedName(rowSection);
    const int r1 = rows.Row1, r2 = rows.Row2;
    const int last = c1 + w * count - 1;
    if (wholeColumns)
        t.InsertRange(-1, c1, -1, last, F1::ShiftCols);
    else
        t.InsertRange(r1, c1, r2, last, F1::ShiftHorizontal);
    t.SetDefinedName(columnSection, columnDefinition);
    if (!wholeColumns)
        t.SetDefinedName(rowSection, rowDefinition);
    if (!copyAndFill)
        return;
    // When inserting before the section, the original cells now stand w columns to the right while
    // the name covers the new ones. The originals are copied back under the name with their
    // placeholders, and only the shifted cells are filled below, so the section can serve as a
    // pattern again.
    t.CopyRange(r1, c1, r2, c2, t.SS(), r1, c1 + w, r2, c2 + w);
    // Whole columns reach down to F1::MaxRow, so the scan stops at the last used row.
    const int lastRow = std::min(r2, t.LastRow());
    for (int r = r1; r <= lastRow; ++r)
        for (int c = c1 + w; c <= c2 + w; ++c) {
            const QString text = t.EntryRC(r, c);
            if (!text.contains(u'&'))
                continue;
            QString out;
            int pos = 0;
            // Pairs of & are replaced in one pass from left to right: in "A&X&B" the pair at 1 and
            // 3 gives "A", the value of X, then "B". Inserted values are not searched again, and
            // an & without a partner is kept with the rest of the text.
            while (pos < text.size()) {
                const int open = int(text.indexOf(u'&', pos));
                if (open < 0) {
                    out += text.mid(pos);
                    break;
                }
                const int close = int(text.indexOf(u'&', open + 1));
                if (close < 0) {
                    out += text.mid(pos);
                    break;
                }
                out += text.mid(pos, open - pos);
                out += ValueText(GetValue(text.mid(open + 1, close - open - 1)));
                pos = close + 1;
            }
            t.SetTextRC(r, c, out);
        }
}

// Without a row section the whole columns go, together with the column section's name. With one,
// only the cells in its rows are removed, the cells to their right move left, and both names stay,
// now covering what moved in.
void DnF1Book::DeleteColumnSection(const QString& rowSection, const QString& columnSection)
{
    TF1Range cols;
    if (!SectionRange(columnSection, cols))
        return;
    TF1Book61& t = *FTemplate;
    if (rowSection.isEmpty()) {
        t.DeleteRange(-1, cols.Col1, -1, cols.Col2, F1::ShiftCols);
        t.DeleteDefinedName(columnSection);
        CopyTemplateLayout();
        return;
    }
    TF1Range rows;
    if (!SectionRange(rowSection, rows))
        return;
    const QString columnDefinition = t.DefinedName(columnSection);
    const QString rowDefinition = t.DefinedName(rowSection);
    t.DeleteRange(rows.Row1, cols.Col1, rows.Row2, cols.Col2, F1::ShiftHorizontal);
    // The deletion leaves nothing broken in the two definitions: both are written back whole.
    t.SetDefinedName(columnSection, QString(columnDefinition).remove(QStringLiteral("#REF!;")));
    t.SetDefinedName(rowSection, QString(rowDefinition).remove(QStringLiteral("#REF!;")));
}

void DnF1Book::RemoveSettingsColumns(const QStringList& rowSections)
{
    if (!FTemplate || SettingsSheet == 0 || rowSections.isEmpty())
        return;
    TF1Book61& t = *FTemplate;
    QStringList columnSections;
    // The list starts at row 1 and ends at the first row whose first column holds anything else;
    // the second column gives the section's name.
    for (int r = 1; r <= F1::MaxRow && t.EntrySRC(SettingsSheet, r, 1) == QStringLiteral("Секция"); ++r)
        columnSections << t.EntrySRC(SettingsSheet, r, 2);
    if (columnSections.isEmpty())
        return;
    // The column sections as they stand now: deleting cells of one row section moves nothing
    // that the next row section needs.
    std::vector<TF1Range> ranges;
    // Names and definitions alternate in this list, which is why the last loop steps by two.
    QStringList kept;
    for (const QString& name : columnSections) {
        TF1Range r;
        if (SectionExists(name) && SectionRange(name, r)) {
            ranges.push_back(r);
            kept << name << t.DefinedName(name);
        }
    }
    for (const QString& section : rowSections) {
        TF1Range rows;
        if (!SectionRange(section, rows))
            continue;
        const QString rowDefinition = t.DefinedName(section);
        // Marking first and deleting afterwards lets column sections overlap: a column that lies
        // in two of them is marked twice but deleted once.
        for (const TF1Range& r : ranges)
            for (int c = r.Col1; c <= r.Col2; ++c)
                t.SetTextRC(rows.Row1, c, kDeleteMark);
        // This runs from right to left because a deletion pulls the cells behind it one column
        // left. With 3 and 4 marked, deleting 3 first would bring the second mark to 3 while the
        // loop went on to 4, and that mark would stay.
        for (int c = t.LastCol(); c >= 1; --c)
            if (t.EntryRC(rows.Row1, c) == kDeleteMark)
                t.DeleteRange(rows.Row1, c, rows.Row2, c, F1::ShiftHorizontal);
        t.SetDefinedName(section, rowDefinition);
    }
    for (int i = 0; i + 1 < kept.size(); i += 2)
        t.SetDefinedName(kept[i], kept[i + 1]);
}

// Repeats the number formats and boldness of a section's cells, row by row, over the columns to
// its right, leaving out what falls beyond the sheet's edge. Formats are read and set through the
// template's selection, so the caller's own selection is not kept.
void DnF1Book::FormatColumnCopies(const QString& rowSection, const QString& columnSection, int copies)
{
    TF1Range rows, cols;
    if (!FTemplate || copies < 1 || !SectionRange(rowSection, rows) || !SectionRange(columnSection, cols))
        return;
    TF1Book61& t = *FTemplate;
    const int width = cols.Col2 - cols.Col1 + 1;
    // Rows below the used area are skipped, but the section's first row is handled even in an
    // empty template.
    const int lastRow = std::min(rows.Row2, std::max(rows.Row1, t.LastRow()));
    // Each copy of a cell takes the cell's number format and boldness, in one change of its
    // format (the cell selected, and so the merged block it lies in).
    struct TLook
    {
        TF1CellFormat Format;
        bool operator==(const TLook& o) const
        {
            return Format.Value.NumberFormat == o.Format.Value.NumberFormat && Format.Value.Font.Bold == o.Format.Value.Font.Bold;
        }
    };
    std::vector<TLook> looks(static_cast<size_t>(width));
    int selRow = 0, selCol = 0;   // the cell selected last, selected again at the end
    for (int r = rows.Row1; r <= lastRow; ++r) {
        for (int c = cols.Col1; c <= cols.Col2; ++c) {
            t.SetSelection(r, c, r, c);
            TLook& look = looks[size_t(c - cols.Col1)];
            look.Format = TF1CellFormat();
            look.Format.SetNumberFormat(t.NumberFormat());
            look.Format.SetFontBold(t.FontBold());
            selRow = r;
            selCol = c;
        }
        const int first = cols.Col1 + width;
        if (first > F1::MaxCol)
            continue;
        // The sum is made in 64 bits because copies * width may not fit an int before it is cut to
        // the sheet. For columns 3 to 4 and 3 copies, first is 5 and last is 4 + 3 * 2 = 10.
        const int last = int(std::min<qint64>(qint64(cols.Col2) + qint64(copies) * width, F1::MaxCol));
        // Copies that all take one look, with no block merged across the row's edges, change
        // as one selection: every cell of it once, as the copies one by one change them.
        if (std::all_of(looks.begin(), looks.end(), [&](const TLook& l) { return l == looks.front(); })) {
            t.SetSelection(r, first, r, last);
            // A merged block can make the selection larger than asked for; unless it is exactly
            // this range, the cells are changed one by one below.
            if (t.SelectionCount() == 1 && t.SelStartRow() == r && t.SelEndRow() == r && t.SelStartCol() == first
                && t.SelEndCol() == last) {
                t.SetCellFormat(looks.front().Format);
                // This is where the cell-by-cell loop would end: the last copy of the section's
                // last column that still fits on the sheet.
                if (cols.Col2 + width <= F1::MaxCol)
                    selCol = cols.Col2 + std::min(copies, (F1::MaxCol - cols.Col2) / width) * width;
                continue;
            }
        }
        for (int c = cols.Col1; c <= cols.Col2; ++c)
            for (int k = 1; k <= copies && c + k * width <= F1::MaxCol; ++k) {
                t.SetSelection(r, c + k * width, r, c + k * width);
                t.SetCellFormat(looks[size_t(c - cols.Col1)].Format);
                selCol = c + k * width;
            }
    }
    if (selRow > 0)
        t.SetSelection(selRow, selCol, selRow, selCol);
}

// An empty text clears the cell's value instead of being entered. A position that does not resolve
// changes nothing.
void DnF1Book::SetTemplateCellText(int row, int col, const QString& text, const QString& rowSection,
                                   const QString& columnSection)
{
    int r = 0, c = 0;
    if (!TemplateCell(row, col, rowSection, columnSection, r, c))
        return;
    if (text.isEmpty())
        FTemplate->ClearRange(r, c, r, c, F1::ClearValues);
    else
        FTemplate->SetTextRC(r, c, text);
}

void DnF1Book::SetTemplateRowHeight(const QString& sectionName, int rowOffset, int height)
{
    const int r = TemplateRow(rowOffset, sectionName);
    // TemplateRow checks neither the template nor the sheet's limits, so both are checked here.
    if (FTemplate && r >= 1 && r <= F1::MaxRow)
        FTemplate->SetRowHeight(r, height);
}

// Replaces entries of a cell's link list by name and adds none: "B=5" turns "(A=1|B=2|)" into
// "(A=1|B=5|)", while "C=7" would be ignored. A cell without a list is left alone.
void DnF1Book::SetCellLinkValues(int row, int col, const QString& values, const QString& rowSection,
                                 const QString& columnSection)
{
    int r = 0, c = 0;
    if (values.isEmpty())
        return;
    if (!TemplateCell(row, col, rowSection, columnSection, r, c))
        return;
    // The validation calls take no position and work on the active cell, so it has to be set
    // first.
    FTemplate->SetActiveCell(r, c);
    QString rule, text;
    FTemplate->GetValidation(rule, text);
    if (text.isEmpty())
        return;
    // Dropping the brackets leaves "A=1|B=2|", whose closing bar yields an empty last entry; the
    // rebuilding loop skips it and writes a bar after each entry it keeps.
    QStringList entries = text.mid(1, text.size() - 2).split(u'|');
    for (const QString& entry : values.split(u'|')) {
        const QString name = entry.section(u'=', 0, 0);
        for (QString& existing : entries)
            if (existing.section(u'=', 0, 0) == name) {
                existing = entry;
                break;
            }
    }
    QString rebuilt = QStringLiteral("(");
    for (const QString& entry : entries)
        if (!entry.isEmpty())
            rebuilt += entry + u'|';
    rebuilt += u')';
    FTemplate->SetValidation(rule, rebuilt);
}

// Only the text is emptied; the rule is written back as it was read. StoreCellLinks passes over
// cells without such a text.
void DnF1Book::ClearCellLink(int row, int col, const QString& rowSection, const QString& columnSection)
{
    int r = 0, c = 0;
    if (!TemplateCell(row, col, rowSection, columnSection, r, c))
        return;
    FTemplate->SetActiveCell(r, c);
    QString rule, text;
    FTemplate->GetValidation(rule, text);
    FTemplate->SetValidation(rule, QString());
}

// Collects each value name once, in reading order, and empties the list even when the section is
// not found. A leading "#" stays part of the name.
void DnF1Book::ListSectionValueNames(const QString& sectionName, QStringList& names) const
{
    names.clear();
    TF1Range r;
    if (!SectionRange(sectionName, r))
        return;
    const int lastRow = std::min(r.Row2, FTemplate->LastRow());
    const int lastCol = std::min(r.Col2, FTemplate->LastCol());
    for (int row = r.Row1; row <= lastRow; ++row)
        for (int col = r.Col1; col <= lastCol; ++col) {
            QString text = FTemplate->EntryRC(row, col);
            int limit = int(text.size()) + 1;
            QString name;
            while (--limit > 0 && NamedValueToken(text, name)) {
                if (name.trimmed().isEmpty())
                    break;
                if (!IsStringInList(name, &names))
                    names << name;
                // Removing every occurrence lets the next search move on: "&A& &B&&A&" becomes "
                // &B&" after A. A blank name ends the search of that cell, since it marks no
                // value.
                text.remove(u'&' + name + u'&');
            }
        }
}

void DnF1Book::SetBorderedCell(int row, int col, const QString& text, bool asText, bool flag)
{
    SetSelection(row, col, row, col);
    SetText(text);
    if (asText)
        SetNumberFormat(QStringLiteral("@"));
    // Borders and wrapping go to the whole row from column 1 up to this cell, so in a row written
    // from left to right the last call's flag decides the wrapping for all of it.
    SetSelection(row, 1, row, col);
    TF1CellFormat f;
    f.SetBorderAll(F1::BorderThin);
    // The flag wraps the captions of a header row; the placeholder row stays on one line.
    f.SetWordWrap(flag);
    SetCellFormat(f);
}
