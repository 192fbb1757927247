/*
 * Carries workbooks between the engine's TF1Book61 and TXlsWorkbook, the neutral model that the
 * xls reader and writer work with. After RegisterFileFormats has run, the engine holds
 * WriteBookFile and ReadBookFile as its handlers for foreign files. Writing turns the book into a
 * model with BookToXls and passes it on, except for HTML, which is made from the book directly.
 * Reading recognises the file by its first bytes, parses it into a model and replays that into a
 * fresh book with XlsToBook. The two conversions mirror each other, so a property added to one
 * needs its counterpart in the other, or it is lost on the way through a file.
 */
#include "platform/xls/uXlsBinding.h"

#include "platform/workbook/uF1Reference.h"
#include "platform/xls/uCompoundFile.h"
#include "platform/xls/uXlsFile.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>

namespace uXlsBinding {

using namespace uXlsBook;

namespace {

// The engine's automatic colour becomes an invalid QColor, which is how the model says "no colour
// of its own". The mask leaves only the 24 colour bits.
QColor xlsBindColor(uint32_t c)
{
    return c == F1::ColorAutomatic ? QColor() : QColor::fromRgb(c & 0xFFFFFF);
}

// The way back: QColor::rgb() also carries the opacity in its top byte, so it is masked off and
// opaque black comes out as 0.
uint32_t xlsBindColorBack(const QColor& c)
{
    return c.isValid() ? (c.rgb() & 0xFFFFFF) : F1::ColorAutomatic;
}

// Horizontal alignment: the engine counts from 1 (general), the files from 0.
TXlsFormat xlsBindFormat(const TF1Format& f)
{
    TXlsFormat x;
    x.Font.Name = f.Font.Name;
    // The engine counts sizes in twentieths of a point: 210 becomes 10.5.
    x.Font.Size = f.Font.Size20 / 20.0;
    x.Font.Bold = f.Font.Bold;
    x.Font.Italic = f.Font.Italic;
    x.Font.Underline = f.Font.Underline;
    x.Font.Strikeout = f.Font.Strikeout;
    x.Font.Color = xlsBindColor(f.Font.Color);
    x.Font.CharSet = f.Font.CharSet;
    x.NumberFormat = f.NumberFormat;
    // 1..7 becomes 0..6, and a value outside the range goes to the nearest end.
    x.HAlign = std::clamp(int(f.HAlign) - 1, 0, 6);
    x.VAlign = std::clamp(int(f.VAlign) - 1, 0, 2);
    x.WordWrap = f.WordWrap;
    // Files count 1..90 degrees up and 91..180 for 1..90 degrees down; 255 stacked letters.
    x.Rotation = f.Rotation == 255 ? 255 : f.Rotation >= 0 ? std::min(f.Rotation, 90) : 90 + std::min(-f.Rotation, 90);
    x.Indent = std::clamp(f.Indent, 0, 15);
    // The order left, right, top, bottom is the engine's border index; the same array in
    // xlsBindCellFormat must keep it.
    TXlsBorder* sides[4] = {&x.Left, &x.Right, &x.Top, &x.Bottom};
    for (int i = 0; i < 4; ++i) {
        sides[i]->Style = f.Borders[size_t(i)].Style;
        // A side without a line takes no colour along, even if the engine still holds one; the
        // pattern colours below follow the same rule.
        sides[i]->Color = sides[i]->Style ? xlsBindColor(f.Borders[size_t(i)].Color) : QColor();
    }
    x.Pattern = f.PatternStyle;
    if (x.Pattern) {
        x.PatternColor = xlsBindColor(f.PatternFG);
        x.PatternBackColor = xlsBindColor(f.PatternBG);
    }
    x.Locked = f.Locked;
    x.Hidden = f.HiddenFormula;
    return x;
}

// The reverse of xlsBindFormat. Each attribute of the model's format is handed over, default
// values included.
TF1CellFormat xlsBindCellFormat(const TXlsFormat& x)
{
    TF1CellFormat c;
    c.SetFontName(x.Font.Name);
    // The negative sign marks a size in twentieths of a point: 10.5 becomes -210. Rounding
    // matters, since the product of a fractional size may fall just under the whole number.
    c.SetFontSize(-int(std::lround(x.Font.Size * 20)));
    c.SetFontBold(x.Font.Bold);
    c.SetFontItalic(x.Font.Italic);
    c.SetFontUnderline(x.Font.Underline);
    c.SetFontStrikeout(x.Font.Strikeout);
    c.SetFontColor(xlsBindColorBack(x.Font.Color));
    c.SetFontCharSet(x.Font.CharSet);
    c.SetNumberFormat(x.NumberFormat);
    c.SetAlignHorizontal(std::clamp(x.HAlign + 1, 1, 7));
    c.SetAlignVertical(std::clamp(x.VAlign + 1, 1, 3));
    c.SetWordWrap(x.WordWrap);
    // Turns the downward half back into negative degrees: 135 becomes -45. Angles up to 90 and the
    // 255 of stacked letters pass unchanged.
    c.SetRotation(x.Rotation > 90 && x.Rotation <= 180 ? 90 - x.Rotation : x.Rotation);
    c.SetIndent(x.Indent);
    const TXlsBorder* sides[4] = {&x.Left, &x.Right, &x.Top, &x.Bottom};
    for (int i = 0; i < 4; ++i)
        c.SetBorder(i, sides[i]->Style, xlsBindColorBack(sides[i]->Color));
    c.SetPatternStyle(x.Pattern);
    c.SetPatternFG(xlsBindColorBack(x.PatternColor));
    c.SetPatternBG(xlsBindColorBack(x.PatternBackColor));
    c.SetProtectionLocked(x.Locked);
    c.SetProtectionHidden(x.Hidden);
    return c;
}

TXlsRange xlsBindRange(const TF1Range& r) { return {r.Row1, r.Col1, r.Row2, r.Col2}; }

QString xlsBindRangeText(const TXlsRange& r)
{
    // Only the far corner is cut to the engine's grid, so a range running to the end of a larger
    // sheet ends at the engine's last row or column.
    return F1Ref::RangeText(TF1Range(r.Row1, r.Col1, std::min(r.Row2, F1::MaxRow), std::min(r.Col2, F1::MaxCol)));
}

} // namespace

TXlsWorkbook BookToXls(const TF1Book61& book)
{
    TXlsWorkbook x;
    // Format 0 is the default on both sides. It takes the model's first slot, and the map below
    // starts with that pair, so default cells never add a second copy.
    x.Formats.front() = xlsBindFormat(book.FormatById(0));
    std::unordered_map<uint32_t, int> formatOf{{0u, 0}};
    // Converts a format when it is first met and remembers its index, so each engine format is
    // converted once and unused ones stay out of the model.
    auto fmt = [&](uint32_t id) {
        auto it = formatOf.find(id);
        if (it != formatOf.end())
            return it->second;
        const int idx = x.AddFormat(xlsBindFormat(book.FormatById(id)));
        formatOf.emplace(id, idx);
        return idx;
    };
    // The fallback width in twips for sheets that have none of their own, which the engine marks
    // with a negative value.
    const int defaultColTwips = int(std::lround(F1::DefaultColWidthChars * book.TwipsPerCharUnit()));
    // Sheets count from 1 in the engine and from 0 in the model.
    x.ActiveSheet = std::max(0, book.Sheet() - 1);
    for (int n = 1; n <= book.NumSheets(); ++n) {
        const TF1Sheet& s = book.SheetData(n);
        TXlsSheet xs;
        xs.Name = s.Name;
        xs.DefaultColWidth = s.DefaultColWidth >= 0 ? s.DefaultColWidth : defaultColTwips;
        if (s.DefaultRowHeight >= 0)
            xs.DefaultRowHeight = s.DefaultRowHeight;
        // Value and formula are both stored: a formula cell carries its last result beside its
        // text. A cell that has only a format is kept too, with its kind left at the default.
        s.ForEachCell([&](int row, const TF1Cell& c) {
            TXlsCell& xc = xs.SetCell(row, c.Col);
            // Asks the book rather than the stored cell, so that formula cells give their computed
            // value.
            const TF1CellValue v = book.CellValue(n, row, c.Col);
            switch (v.Kind) {
            case F1::ValueKind::Number: xc.Kind = TXlsCell::ckNumber; xc.Number = v.Number; break;
            case F1::ValueKind::Text: xc.Kind = TXlsCell::ckText; xc.Text = v.Text; break;
            case F1::ValueKind::Bool: xc.Kind = TXlsCell::ckBool; xc.Number = v.Number; break;
            case F1::ValueKind::Error: xc.Kind = TXlsCell::ckError; xc.Text = F1::ErrorText(v.Error); break;
            default: break;
            }
            if (c.HasFormula()) {
                // The model keeps formulas without the leading equals sign.
                QString f = book.FormulaText(n, row, c.Col);
                if (f.startsWith(u'='))
                    f.remove(0, 1);
                xc.Formula = f;
            }
            xc.Format = fmt(c.FormatId);
            const TF1Format& ff = book.FormatById(c.FormatId);
            // In the engine validation belongs to the cell format; the model has no place for it
            // there and keeps it by cell position instead.
            if (!ff.ValidationRule.isEmpty() || !ff.ValidationText.isEmpty())
                xs.Validations[{row, c.Col}] = {ff.ValidationRule, ff.ValidationText};
        });
        for (int r = 1; r <= int(s.Rows.size()); ++r) {
            const TF1RowData& rd = s.Rows[size_t(r - 1)];
            // Indexing xs.Rows creates the row, so it is touched only when there is something to
            // record.
            if (rd.FormatId)
                xs.Rows[r].Format = fmt(rd.FormatId);
            // A negative height means that the row sizes itself, so only hidden rows and rows with
            // a fixed height come in here.
            if (rd.Hidden || rd.Height >= 0) {
                TXlsRow& xr = xs.Rows[r];
                xr.Hidden = rd.Hidden;
                xr.Height = rd.Height;
            } else if (!rd.Cells.empty()) {
                // Automatic rows keep the height measured from their texts.
                const int h = book.RowHeightOf(n, r);
                // The Auto mark tells XlsToBook not to set this height, which leaves the row
                // sizing itself. A row at the default height needs no record.
                if (h != xs.DefaultRowHeight) {
                    TXlsRow& xr = xs.Rows[r];
                    xr.Height = h;
                    xr.Auto = true;
                }
            }
        }
        for (int c = 1; c <= int(s.Cols.size()); ++c) {
            const TF1ColData& cd = s.Cols[size_t(c - 1)];
            if (cd.IsDefault())
                continue;
            TXlsColumn& xc = xs.Cols[c];
            // A negative width means "not set" and is passed on as such; XlsToBook skips it.
            xc.Width = cd.Width;
            xc.Hidden = cd.Hidden;
            if (cd.FormatId)
                xc.Format = fmt(cd.FormatId);
        }
        for (const TF1Range& m : s.Merges)
            xs.Merges.push_back(xlsBindRange(m));
        xs.RowBreaks = s.RowBreaks;
        xs.ColBreaks = s.ColBreaks;
        // The engine has a first fixed row and a count, the model only a count from the top of the
        // sheet: FixedRow 3 with FixedRows 2 gives 4, which comes back as rows 1 to 4. Columns
        // work the same way.
        xs.FrozenRows = s.FixedRows > 0 ? s.FixedRow - 1 + s.FixedRows : 0;
        xs.FrozenCols = s.FixedCols > 0 ? s.FixedCol - 1 + s.FixedCols : 0;
        xs.ShowGridLines = s.ShowGridLines;
        xs.ShowRowHeading = s.ShowRowHeading;
        xs.ShowColHeading = s.ShowColHeading;
        xs.ShowZeroValues = s.ShowZeroValues;
        const TF1PageSetup& p = s.PageSetup;
        TXlsPageSetup& xp = xs.PageSetup;
        xp.Landscape = p.Landscape;
        xp.PaperSize = p.PaperSize;
        xp.Scale = p.PrintScale;
        xp.FitToPages = p.FitToPage;
        xp.FitWide = p.FitPagesWide;
        xp.FitTall = p.FitPagesTall;
        xp.AutoPageNumber = p.AutoPageNumber;
        xp.StartPage = p.StartPageNumber;
        xp.LeftMargin = p.LeftMargin;
        xp.RightMargin = p.RightMargin;
        xp.TopMargin = p.TopMargin;
        xp.BottomMargin = p.BottomMargin;
        xp.HeaderMargin = p.HeaderMargin;
        xp.FooterMargin = p.FooterMargin;
        xp.CenterHoriz = p.CenterHoriz;
        xp.CenterVert = p.CenterVert;
        xp.Header = p.Header;
        xp.Footer = p.Footer;
        xp.GridLines = p.PrintGridLines;
        xp.BlackAndWhite = p.PrintBlackAndWhite;
        xp.RowHeadings = p.PrintRowHeadings;
        xp.ColHeadings = p.PrintColHeadings;
        xp.AcrossThenDown = p.PrintLeftToRight;
        std::vector<TF1Area> areas;
        if (!p.PrintArea.isEmpty() && F1Ref::ParseAreas(p.PrintArea, areas))
            for (const TF1Area& a : areas)
                xs.PrintArea.push_back(xlsBindRange(a.Range));
        // The list is used a second time, so the ranges of the print area must go first.
        areas.clear();
        if (!p.PrintTitles.isEmpty() && F1Ref::ParseAreas(p.PrintTitles, areas))
            for (const TF1Area& a : areas) {
                // An area of whole columns becomes the title columns; anything else, a whole sheet
                // included, counts as title rows and is widened to the 256 columns of an xls
                // sheet. A later area of the same kind replaces an earlier one.
                if (a.Range.IsWholeCols() && !a.Range.IsWholeRows())
                    xs.PrintTitleCols = xlsBindRange(a.Range);
                else
                    xs.PrintTitleRows = {a.Range.Row1, 1, a.Range.Row2, 256};
            }
        x.Sheets.push_back(std::move(xs));
    }
    // A name that stands for exactly one area on a known sheet is stored as a sheet index and a
    // range. Anything else, such as a constant, several areas or a reference without a sheet, goes
    // along as formula text.
    for (const TF1DefinedName& dn : book.DefinedNames()) {
        TXlsName n;
        n.Name = dn.Name;
        std::vector<TF1Area> areas;
        if (F1Ref::ParseAreas(dn.Definition, areas) && areas.size() == 1 && !areas[0].SheetName.isEmpty() &&
            book.SheetByName(areas[0].SheetName) > 0) {
            n.Sheet = book.SheetByName(areas[0].SheetName) - 1;
            n.Range = xlsBindRange(areas[0].Range);
        } else {
            n.Formula = dn.Definition;
            if (n.Formula.startsWith(u'='))
                n.Formula.remove(0, 1);
        }
        x.Names.push_back(n);
    }
    return x;
}

// Replays the model through the book's public setters. Most of them act on the current sheet or
// selection, so SetSheet and SetSelection must come before the calls that rely on them.
void XlsToBook(const TXlsWorkbook& x, TF1Book61& book)
{
    // Recalculation is off while the cells go in, since formulas may refer to cells, sheets and
    // names that do not exist yet; the caller's setting is put back near the end.
    const bool recalc = book.AutoRecalc();
    book.SetAutoRecalc(false);
    book.InitializeControl();
    // A model without sheets still gives a book with one.
    const int count = std::max<int>(1, int(x.Sheets.size()));
    book.SetNumSheets(count);
    // Temporary names first, so that a file's names never collide with the engine's own.
    for (int i = 1; i <= count; ++i)
        book.SetSheetName(i, QStringLiteral("~%1~").arg(i));
    for (int i = 1; i <= count; ++i) {
        // A refused name costs only the name: the third sheet becomes "Лист3" and its contents are
        // still loaded.
        try {
            book.SetSheetName(i, i <= int(x.Sheets.size()) ? x.Sheets[size_t(i - 1)].Name : QStringLiteral("Лист1"));
        } catch (const EF1Error&) {
            // a name the engine does not take (too long, reserved characters)
            book.SetSheetName(i, QStringLiteral("Лист%1").arg(i));
        }
    }
    // Format 0 reaches the book as its default font only. The tests for a format above 0 further
    // down skip it, so it is not applied to cells, rows or columns.
    const TXlsFont& defFont = x.Formats.front().Font;
    book.SetDefaultFontName(defFont.Name);
    book.SetDefaultFontSize(-int(std::lround(defFont.Size * 20)));
    book.SetDefaultFontCharSet(defFont.CharSet);
    // Remembers where a formula went and which file cell it came from. The pointer leads into x,
    // which stays unchanged for the whole call.
    struct TFormulaCell {
        int Sheet, Row, Col;
        const TXlsCell* Cell;
    };
    std::vector<TFormulaCell> formulaCells;
    // Converted once for all sheets and kept in the order of x.Formats, so the model's format
    // numbers index it directly.
    std::vector<TF1CellFormat> cellFormats;
    cellFormats.reserve(x.Formats.size());
    for (const TXlsFormat& f : x.Formats)
        cellFormats.push_back(xlsBindCellFormat(f));

    for (int n = 1; n <= int(x.Sheets.size()); ++n) {
        const TXlsSheet& s = x.Sheets[size_t(n - 1)];
        book.SetSheet(n);
        // The model's width is in twips, while the setter expects the unit the book is set to:
        // with 120 twips to a character, 960 becomes 8. The test for a positive value guards the
        // division.
        const double perUnit = book.TwipsPerCharUnit();
        if (perUnit > 0 && book.ColWidthUnits() == F1::ColWidthUnitsChars)
            book.SetDefaultColWidth(int(std::lround(s.DefaultColWidth / perUnit)));
        else
            book.SetDefaultColWidth(s.DefaultColWidth);
        for (const auto& [c, col] : s.Cols) {
            // Leaving the loop here relies on the columns coming in ascending order; the row and
            // cell loops do the same.
            if (c > F1::MaxCol)
                break;
            if (col.Width >= 0)
                book.SetColWidthTwips(c, c, col.Width);
            if (col.Hidden)
                book.SetColHidden(c, c, true);
        }
        for (const auto& [r, row] : s.Rows) {
            if (r > F1::MaxRow)
                break;
            if (row.Height >= 0 && !row.Auto)
                book.SetRowHeight(r, row.Height);
            if (row.Hidden)
                book.SetRowHidden(r, r, true);
        }
        // Formats of whole columns and rows first: the cells' own formats come over them.
        for (const auto& [c, col] : s.Cols)
            if (col.Format > 0 && col.Format < int(cellFormats.size()) && c <= F1::MaxCol) {
                // Columns go before rows, so where a formatted column and a formatted row cross,
                // the row's format is applied last. A format number outside the table is ignored.
                book.SetSelection(1, c, F1::MaxRow, c);
                book.SetCellFormat(cellFormats[size_t(col.Format)]);
            }
        for (const auto& [r, row] : s.Rows)
            if (row.Format > 0 && row.Format < int(cellFormats.size()) && r <= F1::MaxRow) {
                book.SetSelection(r, 1, r, F1::MaxCol);
                book.SetCellFormat(cellFormats[size_t(row.Format)]);
            }
        // Values and formulas, then formats by runs of equal format along each row.
        for (const auto& [r, cols] : s.Cells) {
            if (r > F1::MaxRow)
                break;
            for (const auto& [c, cell] : cols) {
                if (c > F1::MaxCol)
                    break;
                // A formula takes precedence over the value stored with it; the result comes from
                // the recalculation at the end.
                if (!cell.Formula.isEmpty()) {
                    book.SetFormulaRC(r, c, cell.Formula);
                    // Where the file itself holds an error there is no better value to fall back
                    // on, so such cells are not remembered.
                    if (cell.Kind != TXlsCell::ckError)
                        formulaCells.push_back({n, r, c, &cell});
                    continue;
                }
                switch (cell.Kind) {
                case TXlsCell::ckNumber: book.SetNumberRC(r, c, cell.Number); break;
                case TXlsCell::ckText: book.SetTextRC(r, c, cell.Text); break;
                case TXlsCell::ckBool:
                    // Logical values and errors are entered as formulas, TRUE or the error's own
                    // text.
                    book.SetFormulaRC(r, c, cell.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    break;
                case TXlsCell::ckError: book.SetFormulaRC(r, c, cell.Text); break;
                default: break;
                }
            }
            // Sets formats by runs to save calls: formats 5, 5, 5, 7 in columns 2 to 5 take two
            // selections, 2 to 4 and 5 alone. A gap ends a run, because the cells in it are not in
            // the file and must not take the format.
            auto it = cols.begin();
            while (it != cols.end()) {
                const int c1 = it->first, f = it->second.Format;
                int c2 = c1;
                auto next = std::next(it);
                while (next != cols.end() && next->first == c2 + 1 && next->second.Format == f) {
                    c2 = next->first;
                    ++next;
                }
                if (f > 0 && f < int(cellFormats.size()) && c1 <= F1::MaxCol) {
                    // A run may begin inside the grid and end beyond it, so its end is cut.
                    book.SetSelection(r, c1, r, std::min(c2, F1::MaxCol));
                    book.SetCellFormat(cellFormats[size_t(f)]);
                }
                it = next;
            }
        }
        for (const auto& [rc, v] : s.Validations) {
            // Skips instead of stopping: the key holds the row and then the column, so after a
            // column too far right the next row may fit again.
            if (rc.first > F1::MaxRow || rc.second > F1::MaxCol)
                continue;
            book.SetSelection(rc.first, rc.second, rc.first, rc.second);
            book.SetValidation(v.Rule, v.Text);
        }
        for (const TXlsRange& m : s.Merges) {
            // A merge that reaches past the grid is dropped whole, not cut.
            if (m.Row2 > F1::MaxRow || m.Col2 > F1::MaxCol)
                continue;
            book.SetSelection(m.Row1, m.Col1, m.Row2, m.Col2);
            // A new format object with nothing set but the merge flag.
            TF1CellFormat mf;
            mf.SetMergeCells(true);
            book.SetCellFormat(mf);
        }
        for (int r : s.RowBreaks)
            if (r > 1 && r <= F1::MaxRow)
                book.AddRowPageBreak(r);
        for (int c : s.ColBreaks)
            if (c > 1 && c <= F1::MaxCol)
                book.AddColPageBreak(c);
        book.SetShowGridLines(s.ShowGridLines);
        book.SetShowRowHeading(s.ShowRowHeading);
        book.SetShowColHeading(s.ShowColHeading);
        book.SetShowZeroValues(s.ShowZeroValues);
        // The model counts frozen rows from the top, so the fixed part starts at row 1. With a
        // count of 0 the book keeps its initial state.
        if (s.FrozenRows > 0) {
            book.SetFixedRow(1);
            book.SetFixedRows(s.FrozenRows);
        }
        if (s.FrozenCols > 0) {
            book.SetFixedCol(1);
            book.SetFixedCols(s.FrozenCols);
        }
        // The mirror of the page setup block in BookToXls; the settings are gathered in one object
        // and handed over for sheet n at once.
        const TXlsPageSetup& xp = s.PageSetup;
        TF1PageSetup p;
        p.Landscape = xp.Landscape;
        p.PaperSize = xp.PaperSize;
        p.PrintScale = xp.Scale;
        p.FitToPage = xp.FitToPages;
        p.FitPagesWide = xp.FitWide;
        p.FitPagesTall = xp.FitTall;
        p.AutoPageNumber = xp.AutoPageNumber;
        p.StartPageNumber = xp.StartPage;
        p.LeftMargin = xp.LeftMargin;
        p.RightMargin = xp.RightMargin;
        p.TopMargin = xp.TopMargin;
        p.BottomMargin = xp.BottomMargin;
        p.HeaderMargin = xp.HeaderMargin;
        p.FooterMargin = xp.FooterMargin;
        p.CenterHoriz = xp.CenterHoriz;
        p.CenterVert = xp.CenterVert;
        p.Header = xp.Header;
        p.Footer = xp.Footer;
        p.PrintGridLines = xp.GridLines;
        p.PrintBlackAndWhite = xp.BlackAndWhite;
        p.PrintRowHeadings = xp.RowHeadings;
        p.PrintColHeadings = xp.ColHeadings;
        p.PrintLeftToRight = xp.AcrossThenDown;
        QStringList area;
        for (const TXlsRange& r : s.PrintArea)
            area << xlsBindRangeText(r);
        p.PrintArea = area.join(u',');
        QStringList titles;
        // A first row of 0 means there are no title rows. The range is stretched over all the
        // engine's columns, as the columns are over all its rows, which lets BookToXls tell the
        // two apart again.
        if (s.PrintTitleRows.Row1 > 0)
            titles << xlsBindRangeText({s.PrintTitleRows.Row1, 1, s.PrintTitleRows.Row2, F1::MaxCol});
        if (s.PrintTitleCols.Col1 > 0)
            titles << xlsBindRangeText({1, s.PrintTitleCols.Col1, F1::MaxRow, s.PrintTitleCols.Col2});
        p.PrintTitles = titles.join(u',');
        book.SetPageSetup(n, p);
        // The steps above moved the selection around; each sheet ends with its first cell
        // selected.
        book.SetSelection(1, 1, 1, 1);
    }
    // Names come after the sheets because their definitions refer to sheets by name, and before
    // Recalc so that formulas can use them.
    for (const TXlsName& nm : x.Names) {
        QString def;
        if (nm.Sheet >= 0 && nm.Sheet < int(x.Sheets.size()))
            def = F1Ref::SheetPrefix(x.Sheets[size_t(nm.Sheet)].Name) + xlsBindRangeText(nm.Range);
        else
            def = nm.Formula;
        if (nm.Name.isEmpty() || def.isEmpty())
            continue;
        try {
            book.SetDefinedName(nm.Name, def);
        } catch (const EF1Error&) {
            // a name the engine refuses (an invalid name text) is left out
        }
    }
    book.SetAutoRecalc(recalc);
    // Runs whatever the caller's setting is, since the check below needs computed results.
    book.Recalc();
    // A formula of the file that the engine cannot take would leave "#NAME?" where the
    // file has a value: such a cell keeps the file's value as a constant.
    for (const TFormulaCell& fc : formulaCells) {
        // Only #NAME? is replaced. Other errors, such as a division by zero, are real results of a
        // formula the engine understood.
        const TF1CellValue v = book.CellValue(fc.Sheet, fc.Row, fc.Col);
        if (v.Kind != F1::ValueKind::Error || v.Error != F1::CellError::Name)
            continue;
        // The setters below write to the current sheet, and the list runs over all sheets.
        book.SetSheet(fc.Sheet);
        if (fc.Cell->Kind == TXlsCell::ckText)
            book.SetTextRC(fc.Row, fc.Col, fc.Cell->Text);
        else if (fc.Cell->Kind == TXlsCell::ckNumber || fc.Cell->Kind == TXlsCell::ckBool)
            book.SetNumberRC(fc.Row, fc.Col, fc.Cell->Number);
        else
            book.SetFormulaRC(fc.Row, fc.Col, QString());
    }
    // Comes after the loops above, which change the current sheet. The model counts from 0, and an
    // index outside the book goes to the nearest sheet.
    book.SetSheet(std::clamp(x.ActiveSheet + 1, 1, count));
    // Last of all, because a freshly loaded book counts as unchanged.
    book.SetModified(false);
}

// Errors of the xls code leave here as EF1Error with the same text, so the engine's callers have
// one exception type to handle.
void WriteBookFile(const TF1Book61& book, const QString& path, int fileType)
{
    try {
        if (fileType == ftHtml) {
            const QByteArray html = BookToHtml(book);
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed write leaves the old file in place. The conditions run from left to right,
            // and commit is reached only after a full write.
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(html) != html.size() || !f.commit())
                throw EXlsError(QStringLiteral("Не удалось записать файл \"%1\".").arg(path));
            return;
        }
        if (fileType != ftExcel5 && fileType != ftExcel97)
            throw EXlsError(QStringLiteral("Неизвестный тип файла: %1.").arg(fileType));
        uXlsFile::WriteXlsFile(BookToXls(book), path, fileType == ftExcel97);
    } catch (const EXlsError& e) {
        throw EF1Error(e.Text);
    }
}

// False means that the file cannot be opened or is of another kind, and the book is untouched. A
// file that is recognised but cannot be parsed throws EF1Error with the path added.
bool ReadBookFile(TF1Book61& book, const QString& path, int& fileType)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Peeking leaves the position at the start, so readAll below still gets the whole file.
    const QByteArray head = f.peek(8);
    // IsCompoundFile asks for at least 512 bytes, so the 8 bytes are padded with zeros and only
    // the signature decides. A cut file with a good signature is thus recognised and then reported
    // as damaged, not as unknown.
    const bool compound = head.size() == 8 && uCompoundFile::IsCompoundFile(head + QByteArray(512, '\0'));
    // A workbook stream may also stand in a file without the container; it then starts directly
    // with the two bytes of its first record's number.
    const bool bareBof = head.size() >= 2 && quint8(head[0]) == 0x09 && quint8(head[1]) == 0x08;
    if (!compound && !bareBof)
        return false;
    TXlsWorkbook x;
    try {
        x = uXlsFile::ReadXls(f.readAll(), &fileType);
    } catch (const EXlsError& e) {
        throw EF1Error(e.Text + QStringLiteral(": ") + path);
    }
    // Filled aside and taken over at once, so that a failure leaves the book as it was.
    TF1Book61 filled;
    XlsToBook(x, filled);
    // The first step that changes the caller's book; an exception from parsing or filling has left
    // the function before this point.
    book.AttachToSS(filled.SS());
    return true;
}

// Must run before the first foreign file is opened or saved. The handlers belong to the class and
// not to one book, so a single call serves all books.
void RegisterFileFormats()
{
    TF1Book61::SetForeignWriter(&WriteBookFile);
    TF1Book61::SetForeignReader(&ReadBookFile);
}

} // namespace uXlsBinding
