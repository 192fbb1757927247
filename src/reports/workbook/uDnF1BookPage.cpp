// DnF1Book: page layout and measuring. Heights come from the engine's own text layout in a
// scratch book (its pinned fonts and twips), never from the screen, so they are alike on every
// machine.
#include "reports/workbook/uDnF1Book.h"

#include <QStringBuilder>

#include <cmath>

namespace {

// The font settings of a cell format, for a scratch cell.
TF1CellFormat FontOf(const TF1Font& font, bool wordWrap)
{
    TF1CellFormat out;
    out.SetFontName(font.Name);
    out.SetFontSize(-font.Size20);
    out.SetFontBold(font.Bold);
    out.SetFontItalic(font.Italic);
    out.SetFontUnderline(font.Underline);
    out.SetFontStrikeout(font.Strikeout);
    out.SetFontCharSet(204);
    out.SetWordWrap(wordWrap);
    return out;
}

} // namespace

void DnF1Book::CalcPrintableArea()
{
    const TF1PageSetup ps = GetPageSetup();
    const bool a3 = ps.PaperSize == 8;
    double h = a3 ? 42 : 29.7;
    double w = a3 ? 29.7 : 21;
    if (ps.Landscape)
        std::swap(h, w);
    h -= (ps.TopMargin + ps.BottomMargin) * 2.54;
    w -= (ps.LeftMargin + ps.RightMargin) * 2.54;
    // A small epsilon keeps products such as 37.0 * 567 from landing just below the whole number.
    PrintableHeight = int(std::floor(h * 567 + 1e-7)) - 284;
    PrintableWidth = int(std::floor(w * 567 + 1e-7));
}

int DnF1Book::SectionHeight(const QString& name) const
{
    TF1Range r;
    if (!SectionRange(name, r))
        return 0;
    int height = 0;
    for (int row = r.Row1; row <= std::min(r.Row2, F1::MaxRow); ++row)
        height += FTemplate->RowHeight(row);
    return height;
}

void DnF1Book::SetPrintTitleRows(int firstRow, int lastRow)
{
    if (firstRow < 1 || lastRow < firstRow) {
        SetPrintTitles(QString());
        return;
    }
    SetPrintTitles(F1Ref::RangeText(TF1Range(firstRow, 1, std::min(lastRow, F1::MaxRow), F1::MaxCol)));
}

void DnF1Book::SetPageHeaderFooter(const QString& text, bool isHeader, bool append)
{
    TF1PageSetup ps = GetPageSetup();
    QString& field = isHeader ? ps.Header : ps.Footer;
    field = append ? field + text : text;
    SetPageSetup(ps);
}

void DnF1Book::SetLandscape(bool landscape)
{
    TF1PageSetup ps = GetPageSetup();
    ps.Landscape = landscape;
    SetPageSetup(ps);
}

TF1Book61& DnF1Book::Scratch() const
{
    if (!FScratch) {
        FScratch = std::make_unique<TF1Book61>();
        FScratch->InitializeControl();
    }
    return *FScratch;
}

int DnF1Book::ScratchHeight(int width, const TF1Font& font, bool wordWrap, const QString& text) const
{
    // The text measured as a lone cell of the scratch book (its default row and fonts), not written.
    // Its format is made once for a run of texts in one font (FontOf reads no more of it than
    // the name, size and styles).
    TF1Book61& scratch = Scratch();
    TScratchFormat& known = FScratchFormat;
    const auto sameFont = [&font](const TF1Font& f) {
        return f.Size20 == font.Size20 && f.Bold == font.Bold && f.Italic == font.Italic && f.Underline == font.Underline
               && f.Strikeout == font.Strikeout && f.Name == font.Name;
    };
    if (!known.Known || known.WordWrap != wordWrap || known.Generation != scratch.Formats().Generation() || !sameFont(known.Font)) {
        known.Id = scratch.LoneCellFormatId(FontOf(font, wordWrap));
        known.Font = font;
        known.WordWrap = wordWrap;
        known.Generation = scratch.Formats().Generation();
        known.Known = true;
    }
    return scratch.LoneCellHeightOf(known.Id, std::max(1, width), text);
}

int DnF1Book::MeasureTextHeight(int col1, int col2, const QString& text, int row, const QString& sectionName)
{
    int width = 0;
    for (int c = col1; c <= col2; ++c)
        width += ColWidthTwips(c);
    // Only the font of the cell's format counts.
    TF1Font font;
    TF1Range r;
    if (!sectionName.isEmpty() && SectionRange(sectionName, r)) {
        row = r.Row1;
        font = FTemplate->CellFormat(FTemplate->Sheet(), row, col1).Font;
    } else {
        font = CellFormat(Sheet(), std::max(1, row), col1).Font;
    }
    QString measured = text;
    if (measured.isEmpty() && FTemplate) {
        measured = FTemplate->EntryRC(std::max(1, row), col1);
        SubstitutePlaceholders(row, col1, measured);
    }
    return ScratchHeight(width, font, true, QString(QLatin1String("  ") % measured));
}

int DnF1Book::MeasureListHeight(const QString& sectionName, int rowOffset, int col, const QStringList& names) const
{
    TF1Range r;
    if (names.isEmpty() || !SectionRange(sectionName, r))
        return 0;
    const int row = r.Row1 + rowOffset - 1;
    if (row < 1)
        return 0;
    const TF1Format font = FTemplate->CellFormat(FTemplate->Sheet(), row, col);
    const int width = FTemplate->ColWidthTwips(col);
    int highest = 0;
    for (const QString& line : names) {
        QString name = line.section(u'=', 0, 0);
        int i = 0;
        while (i < name.size() && name.at(i) == u' ')
            ++i;
        highest = std::max(highest, ScratchHeight(width, font.Font, font.WordWrap, name.mid(i)));
    }
    return highest;
}

void DnF1Book::FitMergedRowHeight(int firstRow, int lastRow, int firstCol, int lastCol, const QString& text)
{
    int width = 0;
    for (int c = firstCol; c <= lastCol; ++c)
        width += ColWidthTwips(c);
    int total = 0;
    for (int r = firstRow; r <= lastRow; ++r)
        total += RowHeight(r);
    const TF1Font font = CellFormat(Sheet(), firstRow, firstCol).Font;
    const int needed = ScratchHeight(width, font, true, QStringLiteral("  ") + text);
    if (needed > total)
        SetRowHeight(lastRow, RowHeight(lastRow) + needed - total);
}

void DnF1Book::FitColumnWidth(int row, int col)
{
    SetActiveCell(row, col);
    FitColumnWidthOf(row, col, SelectionBlock());
}

void DnF1Book::FitColumnWidthOf(int row, int col, const TF1Range& block)
{
    if (block.Col1 == block.Col2) {
        // Widened only: a narrower number below never shrinks a column fitted for a wider one.
        WidenColToCell(row, col);
        return;
    }
    const int before = ColWidthTwips(col);
    int sum = 0;
    for (int c = block.Col1; c <= block.Col2; ++c)
        sum += ColWidthTwips(c);
    // The merged cell's number measured alone in a scratch column of its format (one twip wide
    // where the text is empty).
    const TF1Format format = CellFormat(Sheet(), row, col);
    const int after = std::max(1, Scratch().LoneCellWidth(FontOf(format.Font, false), DisplayText(Sheet(), row, col)));
    SetColWidthTwips(col, col, before + std::max(after - sum, 0));
}
