/*
 * Turns a coded header or footer text into styled runs and paints them. Expand walks the text
 * once, putting in field values and closing the current run when a code changes the section or the
 * style. Draw takes the resulting TSections, breaks the runs into lines, measures the lines and
 * only then paints them against the section's edge. sheetHfFont builds the font for both measuring
 * and painting, so the measured widths hold for what is drawn.
 */
#include "platform/sheetview/uSheetHeaderFooter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace uSheetHeaderFooter {

// The part goes straight into the array, so it must be 0, 1 or 2. A section without runs gives an
// empty string.
QString TSections::PlainText(int part) const
{
    QString s;
    for (const TRun& r : Part[part])
        s += r.Text;
    return s;
}

// Field codes add to the current run, while section and style codes close it. On page 2 of 5,
// "&LPage &P of &N" becomes the single left run "Page 2 of 5".
TSections Expand(const QString& text, const TFields& f)
{
    TSections out;
    int part = 1;  // text before any section code goes to the centre
    TRun cur;
    auto flush = [&] {
        if (!cur.Text.isEmpty())
            out.Part[part].push_back(cur);
        // Only the text is cleared: the style stays in cur, so the next run inherits it and a
        // toggle changes just one attribute.
        cur.Text.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // An ampersand at the very end has no code after it and is kept as text.
        if (ch != u'&' || i + 1 >= text.size()) {
            cur.Text += ch;
            continue;
        }
        const QChar code = text.at(++i);
        switch (code.toUpper().unicode()) {
        case u'&': cur.Text += u'&'; break;
        // A section code also resets the style, so bold switched on in one section does not carry
        // over to the next. Coming back to a section adds to the runs it already has.
        case u'L': flush(); part = 0; cur = TRun{}; break;
        case u'C': flush(); part = 1; cur = TRun{}; break;
        case u'R': flush(); part = 2; cur = TRun{}; break;
        case u'P': {
            int page = f.Page;
            // &P+n and &P-n shift the printed number
            if (i + 2 < text.size() && (text.at(i + 1) == u'+' || text.at(i + 1) == u'-') && text.at(i + 2).isDigit()) {
                // The sign counts only when a digit follows; otherwise it stays ordinary text. On
                // page 3, "&P+2" prints 5.
                const bool plus = text.at(i + 1) == u'+';
                qsizetype j = i + 2;
                int n = 0;
                while (j < text.size() && text.at(j).isDigit())
                    n = n * 10 + text.at(j++).digitValue();
                page += plus ? n : -n;
                // The loop's own increment then steps to the first character after the digits.
                i = j - 1;
            }
            cur.Text += QString::number(page);
            break;
        }
        case u'N': cur.Text += QString::number(f.Pages); break;
        case u'D': cur.Text += f.Now.date().toString(QStringLiteral("dd.MM.yyyy")); break;
        case u'T': cur.Text += f.Now.time().toString(QStringLiteral("HH:mm")); break;
        case u'F': cur.Text += f.Title; break;
        case u'A': cur.Text += f.SheetName; break;
        case u'B': flush(); cur.Bold = !cur.Bold; break;
        case u'I': flush(); cur.Italic = !cur.Italic; break;
        case u'U': flush(); cur.Underline = !cur.Underline; break;
        case u'S': flush(); cur.Strikeout = !cur.Strikeout; break;
        case u'"': {
            const qsizetype end = text.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the text is skipped; what was gathered before it
            // is still stored by the last flush.
            if (end < 0) { i = text.size(); break; }
            flush();
            const QStringList parts = text.mid(i + 1, end - i - 1).split(u',');
            cur.FontName = parts.value(0).trimmed();
            // A dash stands for the default font, so &"-,Bold" gives that font in bold.
            if (cur.FontName == QLatin1String("-"))
                cur.FontName.clear();
            const QString style = parts.value(1).toLower();
            if (!style.isEmpty()) {
                // Naming a style sets both flags, so "Bold" also switches italic off. With no
                // style given, both stay as they were.
                cur.Bold = style.contains(QLatin1String("bold")) || style.contains(QStringLiteral("полужирный"));
                cur.Italic = style.contains(QLatin1String("italic")) || style.contains(QStringLiteral("курсив"));
            }
            i = end;
            break;
        }
        default:
            if (code.isDigit()) {
                flush();
                qsizetype j = i;
                int n = 0;
                // At most three digits belong to the size: "&1234" sets 123 and prints "4".
                while (j < text.size() && text.at(j).isDigit() && j - i < 3)
                    n = n * 10 + text.at(j++).digitValue();
                cur.Size = n;
                i = j - 1;
            }
            // an unknown code is dropped, as the control does
            break;
        }
    }
    flush();
    return out;
}

namespace {
QFont sheetHfFont(const TRun& r, const QFont& def)
{
    QFont f = def;
    if (!r.FontName.isEmpty())
        f.setFamily(r.FontName);
    // One point is 20 units here, so 10 points give a pixel size of 200. A default font that was
    // set in points reports no pixel size and counts as 10 points.
    const double pt = r.Size > 0 ? r.Size : (def.pixelSize() > 0 ? def.pixelSize() / 20.0 : 10);
    f.setPixelSize(std::max(1, int(std::lround(pt * 20))));
    f.setBold(r.Bold);
    f.setItalic(r.Italic);
    f.setUnderline(r.Underline);
    f.setStrikeOut(r.Strikeout);
    return f;
}
} // namespace

void Draw(QPainter& painter, const QRectF& rect, const TSections& s, bool top, const QFont& defaultFont)
{
    // All lines of a section are measured before the first is drawn, because a footer's start
    // depends on their total height.
    for (int part = 0; part < 3; ++part) {
        const std::vector<TRun>& runs = s.Part[part];
        if (runs.empty())
            continue;
        // Lines of runs: a line feed in a run starts a new line.
        std::vector<std::vector<TRun>> lines(1);
        for (const TRun& r : runs) {
            const QStringList pieces = r.Text.split(u'\n');
            for (int k = 0; k < pieces.size(); ++k) {
                if (k > 0)
                    lines.emplace_back();
                TRun piece = r;
                piece.Text = pieces[k];
                // Empty pieces are kept too, so a blank line still takes the height of its run's
                // font.
                lines.back().push_back(piece);
            }
        }
        std::vector<double> heights, widths, ascents;
        double total = 0;
        for (const auto& line : lines) {
            double h = 0, w = 0, a = 0;
            for (const TRun& r : line) {
                const QFontMetricsF fm(sheetHfFont(r, defaultFont), painter.device());
                h = std::max(h, fm.height());
                a = std::max(a, fm.ascent());
                w += fm.horizontalAdvance(r.Text);
            }
            if (line.empty()) {
                const QFontMetricsF fm(sheetHfFont(TRun{}, defaultFont), painter.device());
                h = fm.height();
                a = fm.ascent();
            }
            heights.push_back(h);
            widths.push_back(w);
            ascents.push_back(a);
            total += h;
        }
        // A footer whose lines add up to 480 twips starts 480 above the bottom of rect.
        double y = top ? rect.top() : rect.bottom() - total;
        for (std::size_t li = 0; li < lines.size(); ++li) {
            double x = part == 0 ? rect.left() : part == 1 ? rect.center().x() - widths[li] / 2 : rect.right() - widths[li];
            for (const TRun& r : lines[li]) {
                const QFont f = sheetHfFont(r, defaultFont);
                painter.setFont(f);
                // drawText takes the baseline, so the line's largest ascent is added; runs of
                // different sizes then stand on one baseline.
                painter.drawText(QPointF(x, y + ascents[li]), r.Text);
                x += QFontMetricsF(f, painter.device()).horizontalAdvance(r.Text);
            }
            y += heights[li];
        }
    }
}

} // namespace uSheetHeaderFooter
