// HTML pages of a workbook: one table per sheet.
#include "platform/xls/uXlsBinding.h"

#include <cmath>

namespace uXlsBinding {

namespace {

// Drops the top byte and pads to six digits, as CSS needs: 255 becomes "#0000ff", not "#ff".
QString xlsHtmlColor(uint32_t c)
{
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Styles without a case of their own are drawn as a 1px solid line. A double border gets 3px
// because CSS needs that much for two lines and the gap between them. An automatic colour is drawn
// as black.
QString xlsHtmlBorder(const TF1Border& b)
{
    if (b.Style == F1::BorderNone)
        return QStringLiteral("none");
    QString kind = QStringLiteral("solid");
    int px = 1;
    switch (b.Style) {
    case F1::BorderMedium: px = 2; break;
    case F1::BorderThick: px = 3; break;
    case F1::BorderDashed: kind = QStringLiteral("dashed"); break;
    case F1::BorderDotted: case F1::BorderHair: kind = QStringLiteral("dotted"); break;
    case F1::BorderDouble: kind = QStringLiteral("double"); px = 3; break;
    default: break;
    }
    return QStringLiteral("%1px %2 %3").arg(px).arg(kind,
        b.Color == F1::ColorAutomatic ? QStringLiteral("#000000") : xlsHtmlColor(b.Color));
}

// Builds the inline style of one cell. The value kind matters for general alignment, and
// sectionColor is the colour that came with the formatted text, or automatic when there is none.
QString xlsHtmlStyle(const TF1Format& f, F1::ValueKind kind, uint32_t sectionColor)
{
    QStringList css;
    css << QStringLiteral("font-family:'%1'").arg(f.Font.Name.toHtmlEscaped());
    // Size20 counts twentieths of a point, so 210 gives 10.5pt; dividing by 20.0 keeps the half
    // points.
    css << QStringLiteral("font-size:%1pt").arg(f.Font.Size20 / 20.0);
    if (f.Font.Bold) css << QStringLiteral("font-weight:bold");
    if (f.Font.Italic) css << QStringLiteral("font-style:italic");
    QStringList deco;
    if (f.Font.Underline) deco << QStringLiteral("underline");
    if (f.Font.Strikeout) deco << QStringLiteral("line-through");
    if (!deco.isEmpty()) css << QStringLiteral("text-decoration:") + deco.join(u' ');
    // A colour chosen by the number format wins over the font's own colour. If both are automatic
    // no colour is written and the browser's default applies.
    const uint32_t color = sectionColor != F1::ColorAutomatic ? sectionColor : f.Font.Color;
    if (color != F1::ColorAutomatic) css << QStringLiteral("color:") + xlsHtmlColor(color);
    // Any pattern is reduced to a flat fill in its foreground colour, as the pattern itself has no
    // counterpart here.
    if (f.PatternStyle != F1::PatternNone && f.PatternFG != F1::ColorAutomatic)
        css << QStringLiteral("background:") + xlsHtmlColor(f.PatternFG);
    QString align;
    switch (f.HAlign) {
    case F1::HAlignLeft: align = QStringLiteral("left"); break;
    case F1::HAlignCenter: case F1::HAlignCenterAcross: align = QStringLiteral("center"); break;
    case F1::HAlignRight: align = QStringLiteral("right"); break;
    case F1::HAlignJustify: align = QStringLiteral("justify"); break;
    default:
        // General alignment depends on the value: numbers go right, logical values and errors to
        // the centre, everything else left.
        align = kind == F1::ValueKind::Number ? QStringLiteral("right")
              : (kind == F1::ValueKind::Bool || kind == F1::ValueKind::Error) ? QStringLiteral("center")
                                                                              : QStringLiteral("left");
    }
    css << QStringLiteral("text-align:") + align;
    css << QStringLiteral("vertical-align:") +
               (f.VAlign == F1::VAlignTop ? QStringLiteral("top")
                : f.VAlign == F1::VAlignCenter ? QStringLiteral("middle") : QStringLiteral("bottom"));
    if (!f.WordWrap) css << QStringLiteral("white-space:nowrap");
    // The order must match the indexes of Borders, since the loop pairs them by position.
    static const char* sides[4] = {"left", "right", "top", "bottom"};
    for (int i = 0; i < 4; ++i)
        if (f.Borders[size_t(i)].Style != F1::BorderNone)
            css << QStringLiteral("border-%1:%2").arg(QLatin1String(sides[i]), xlsHtmlBorder(f.Borders[size_t(i)]));
    return css.join(u';');
}

} // namespace

// Writes one page with a table for each sheet, in sheet order, walking the cells row by row.
// Hidden rows and columns are left out altogether, so the column list, the cells and the spans
// must all skip the same ones.
QByteArray BookToHtml(const TF1Book61& book)
{
    QString h;
    const QString title = book.Title().isEmpty() ? book.TableName() : book.Title();
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                        "<style>table{border-collapse:collapse;table-layout:fixed}td{padding:0 2px;overflow:hidden}"
                        "</style>\n</head>\n<body>\n")
             .arg(title.toHtmlEscaped());
    for (int n = 1; n <= book.NumSheets(); ++n) {
        const TF1Sheet& s = book.SheetData(n);
        int lastRow = s.LastRow(), lastCol = s.LastCol();
        // A merged area may reach past the last filled cell; without widening the limits its outer
        // rows and columns would be cut off.
        for (const TF1Range& m : s.Merges) {
            lastRow = std::max(lastRow, m.Row2);
            lastCol = std::max(lastCol, m.Col2);
        }
        h += QStringLiteral("<table border=\"0\" cellspacing=\"0\">\n<caption>%1</caption>\n").arg(s.Name.toHtmlEscaped());
        for (int c = 1; c <= lastCol; ++c) {
            const TF1ColData* cd = s.Col(c);
            // Must agree with the test in the cell loop below: a col element for a hidden column
            // would shift the widths of all columns after it.
            if (cd && cd->Hidden)
                continue;
            // At 96 pixels to the inch a pixel is 15 twips, so 960 twips become 64px. Row heights
            // use the same factor.
            h += QStringLiteral("<col style=\"width:%1px\">\n").arg(std::lround(book.ColWidthTwipsOf(n, c) / 15.0));
        }
        for (int r = 1; r <= lastRow; ++r) {
            const TF1RowData* rd = s.Row(r);
            if (rd && rd->Hidden)
                continue;
            h += QStringLiteral("<tr style=\"height:%1px\">").arg(std::lround(book.RowHeightOf(n, r) / 15.0));
            for (int c = 1; c <= lastCol; ++c) {
                const TF1ColData* cd = s.Col(c);
                if (cd && cd->Hidden)
                    continue;
                const TF1Range* m = s.MergeAt(r, c);
                int rowSpan = 1, colSpan = 1;
                if (m) {
                    if (m->Row1 != r || m->Col1 != c)
                        continue;  // covered by the merged area's first cell
                    // Counts the visible rows of the area on top of the initial 1, which is taken
                    // off afterwards: three rows with one hidden give 1+2-1 = 2. Counting hidden
                    // rows would make the span reach into rows below the area.
                    for (int rr = m->Row1; rr <= m->Row2; ++rr)
                        if (!(s.Row(rr) && s.Row(rr)->Hidden)) ++rowSpan;
                    for (int cc = m->Col1; cc <= m->Col2; ++cc)
                        if (!(s.Col(cc) && s.Col(cc)->Hidden)) ++colSpan;
                    --rowSpan;
                    --colSpan;
                }
                const TF1Format& f = book.CellFormat(n, r, c);
                const TF1CellValue v = book.CellValue(n, r, c);
                const TF1FormattedText t = book.DisplayTextEx(n, r, c);
                h += QStringLiteral("<td");
                if (rowSpan > 1) h += QStringLiteral(" rowspan=\"%1\"").arg(rowSpan);
                if (colSpan > 1) h += QStringLiteral(" colspan=\"%1\"").arg(colSpan);
                h += QStringLiteral(" style=\"%1\">").arg(xlsHtmlStyle(f, v.Kind, t.Color).toHtmlEscaped());
                // Escaping has to come before the line breaks are replaced, or the inserted br
                // tags would be escaped and shown as text.
                QString text = t.Text.toHtmlEscaped();
                text.replace(u'\n', QStringLiteral("<br>"));
                // An empty cell gets a non-breaking space so that it still holds a line of
                // content.
                h += text.isEmpty() ? QStringLiteral("&nbsp;") : text;
                h += QStringLiteral("</td>");
            }
            h += QStringLiteral("</tr>\n");
        }
        h += QStringLiteral("</table>\n<br>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    // The encoding must stay in step with the charset declared in the page head.
    return h.toUtf8();
}

} // namespace uXlsBinding
