/*
 * Gives access to a sheet's sparse cell maps, shares equal formats between cells, and converts
 * ranges and sheet names to and from reference text. Lookups return null or the sheet's default
 * for what was not stored, while SetCell creates the entry. Rows and columns count from 1
 * throughout, but format and sheet indexes count from 0. RangeRef and ParseRangeRef agree on 256
 * columns and 65536 rows as the full extent, so whole rows and columns survive a round trip.
 */
#include "platform/xls/uXlsBook.h"

#include <QRegularExpression>

namespace uXlsBook {

TXlsCell* TXlsSheet::Cell(int row, int col)
{
    auto r = Cells.find(row);
    if (r == Cells.end())
        return nullptr;
    auto c = r->second.find(col);
    return c == r->second.end() ? nullptr : &c->second;
}

const TXlsCell* TXlsSheet::Cell(int row, int col) const
{
    return const_cast<TXlsSheet*>(this)->Cell(row, col);
}

// Creates the row and the cell when absent, so use Cell for a mere lookup: an empty cell added
// here still counts in LastRow and LastCol.
TXlsCell& TXlsSheet::SetCell(int row, int col) { return Cells[row][col]; }

int TXlsSheet::LastRow() const
{
    int last = Cells.empty() ? 0 : Cells.rbegin()->first;
    // A merge may reach past the last stored cell, so its far edge counts too.
    for (const TXlsRange& m : Merges)
        last = std::max(last, m.Row2);
    return last;
}

int TXlsSheet::LastCol() const
{
    int last = 0;
    for (const auto& [r, cols] : Cells)
        if (!cols.empty())
            last = std::max(last, cols.rbegin()->first);
    for (const TXlsRange& m : Merges)
        last = std::max(last, m.Col2);
    return last;
}

int TXlsSheet::ColWidth(int col) const
{
    auto it = Cols.find(col);
    // An entry can exist just for its hidden flag or format, with Width still -1. The width of a
    // hidden column is returned as it stands.
    if (it == Cols.end() || it->second.Width < 0)
        return DefaultColWidth;
    return it->second.Width;
}

int TXlsSheet::RowHeight(int row) const
{
    auto it = Rows.find(row);
    if (it == Rows.end() || it->second.Height < 0)
        return DefaultRowHeight;
    return it->second.Height;
}

int TXlsWorkbook::AddFormat(const TXlsFormat& f)
{
    // Formats are only appended, so indexes already held by cells stay valid.
    for (std::size_t i = 0; i < Formats.size(); ++i)
        if (Formats[i] == f)
            return int(i);
    Formats.push_back(f);
    return int(Formats.size()) - 1;
}

int TXlsWorkbook::SheetIndex(const QString& name) const
{
    for (std::size_t i = 0; i < Sheets.size(); ++i)
        if (Sheets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString ColumnLetters(int col)
{
    QString s;
    while (col > 0) {
        // There is no zero digit in column letters, hence the minus one before each division: 28
        // gives B, then 1 gives A, making "AB"; 26 gives "Z".
        const int m = (col - 1) % 26;
        s.prepend(QChar('A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

QString CellRef(int row, int col, bool absolute)
{
    const QString d = absolute ? QStringLiteral("$") : QString();
    return d + ColumnLetters(col) + d + QString::number(row);
}

QString RangeRef(const TXlsRange& r, bool absolute)
{
    const QString d = absolute ? QStringLiteral("$") : QString();
    // Tested before the whole-column case, so a range covering the full sheet is written as rows,
    // "1:65536".
    if (r.Col1 == 1 && r.Col2 >= 256 && r.Row1 > 0)
        return d + QString::number(r.Row1) + QStringLiteral(":") + d + QString::number(r.Row2);
    if (r.Row1 == 1 && r.Row2 >= 65536 && r.Col1 > 0)
        return d + ColumnLetters(r.Col1) + QStringLiteral(":") + d + ColumnLetters(r.Col2);
    if (r.Row1 == r.Row2 && r.Col1 == r.Col2)
        return CellRef(r.Row1, r.Col1, absolute);
    return CellRef(r.Row1, r.Col1, absolute) + QStringLiteral(":") + CellRef(r.Row2, r.Col2, absolute);
}

namespace {
int xlsBookLettersToCol(const QString& s)
{
    int c = 0;
    for (QChar ch : s) {
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
        if (c > 100000)
            return 0;
    }
    return c;
}
} // namespace

bool ParseRangeRef(const QString& text, TXlsRange& range)
{
    // The limits of three letters and seven digits keep the numbers well within int.
    static const QRegularExpression cellRe(
        QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d{1,7})(?::\\$?([A-Za-z]{1,3})\\$?(\\d{1,7}))?$"));
    static const QRegularExpression rowsRe(QStringLiteral("^\\$?(\\d{1,7}):\\$?(\\d{1,7})$"));
    static const QRegularExpression colsRe(QStringLiteral("^\\$?([A-Za-z]{1,3}):\\$?([A-Za-z]{1,3})$"));
    const QString t = text.trimmed();
    if (auto m = cellRe.match(t); m.hasMatch()) {
        range.Col1 = xlsBookLettersToCol(m.captured(1));
        range.Row1 = m.captured(2).toInt();
        range.Col2 = m.captured(3).isEmpty() ? range.Col1 : xlsBookLettersToCol(m.captured(3));
        range.Row2 = m.captured(4).isEmpty() ? range.Row1 : m.captured(4).toInt();
    } else if (auto m2 = rowsRe.match(t); m2.hasMatch()) {
        range = {m2.captured(1).toInt(), 1, m2.captured(2).toInt(), 256};
    } else if (auto m3 = colsRe.match(t); m3.hasMatch()) {
        range = {1, xlsBookLettersToCol(m3.captured(1)), 65536, xlsBookLettersToCol(m3.captured(2))};
    } else {
        return false;
    }
    // Corners may come in any order: "B3:A1" becomes rows 1 to 3, columns 1 to 2.
    if (range.Row1 > range.Row2)
        std::swap(range.Row1, range.Row2);
    if (range.Col1 > range.Col2)
        std::swap(range.Col1, range.Col2);
    // After the swaps the smaller value is first, so this one check rejects a row 0 at either end.
    // The range has been overwritten by then, unlike when no pattern matches.
    return range.Row1 > 0 && range.Col1 > 0;
}

QString QuoteSheetName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[\\w]+$"), QRegularExpression::UseUnicodePropertiesOption);
    // The pattern needs at least one character, so at(0) is not reached for an empty name. Letters
    // of any script pass unquoted; a space or a leading digit forces quotes, and an inner
    // apostrophe is doubled.
    if (plain.match(name).hasMatch() && !name.at(0).isDigit())
        return name;
    QString n = name;
    n.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QStringLiteral("'") + n + QStringLiteral("'");
}

} // namespace uXlsBook
