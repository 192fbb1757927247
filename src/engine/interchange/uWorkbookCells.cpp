/*
 * Turns positions on a sheet into texts and amounts, treating a merged range as one cell. Area
 * resolves a row and column to the range that holds them, and the reading methods take the value
 * of its top-left cell. Amount hands text cells to ParseAmount, while Right, Left and RowBelow
 * step past whole areas. The sheet number is taken once, in the constructor, and the book is held
 * by reference, so it must outlive this object.
 */
#include "engine/interchange/uWorkbookCells.h"

#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Sheet.h"

#include <QRegularExpression>

#include <cmath>

namespace Interchange {

double ParseAmount(const QString& text, bool* ok)
{
    QString t;
    t.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.isSpace() || ch == QChar(0x00A0) || ch == QChar(0x202F))
            continue;
        t += ch == QLatin1Char(',') ? QLatin1Char('.') : ch;
    }
    bool good = true;
    double v = 0;
    if (!t.isEmpty()) {
        // Digits, one separator and a leading sign only: no exponents, no "inf" or "nan".
        int dots = 0;
        for (int i = 0; i < t.size() && good; ++i) {
            const QChar ch = t.at(i);
            // A second separator is refused, so "1.234,5", by now "1.234.5", is no number.
            if (ch == QLatin1Char('.'))
                good = ++dots == 1;
            else if (ch == QLatin1Char('-') || ch == QLatin1Char('+'))
                good = i == 0 && t.size() > 1;
            else
                good = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        }
        if (good)
            v = t.toDouble(&good);
    }
    if (ok)
        *ok = good;
    return good ? v : 0;
}

TWorkbookCells::TWorkbookCells(TF1Book61& book) : FBook(book), FSheet(book.Sheet()) {}

int TWorkbookCells::MaxRow() const
{
    return FBook.LastRow();
}

int TWorkbookCells::MaxCol() const
{
    return FBook.LastCol();
}

TF1Range TWorkbookCells::Area(int row, int col) const
{
    // Left can step to column 0; such a position has no merge to look up and stands for itself.
    if (row >= 1 && col >= 1)
        if (const TF1Range* m = FBook.SheetData(FSheet).MergeAt(row, col))
            return *m;
    return TF1Range(row, col, row, col);
}

QString TWorkbookCells::Text(int row, int col) const
{
    if (row < 1 || col < 1 || row > F1::MaxRow || col > F1::MaxCol)
        return QString();
    const TF1Range a = Area(row, col);
    return FBook.DisplayText(FSheet, a.Row1, a.Col1);
}

QString TWorkbookCells::ValueText(int row, int col) const
{
    if (row < 1 || col < 1 || row > F1::MaxRow || col > F1::MaxCol)
        return QString();
    const TF1Range a = Area(row, col);
    const TF1CellValue v = FBook.CellValue(FSheet, a.Row1, a.Col1);
    switch (v.Kind) {
    case F1::ValueKind::Empty:
        return QString();
    case F1::ValueKind::Text:
        return v.Text;
    case F1::ValueKind::Number:
        if (v.Number == double(qint64(v.Number)) && std::abs(v.Number) < 1e15)
            return QString::number(qint64(v.Number));
        // Six decimals, then the trailing zeros go: 12.500000 gives "12.5".
        return QString::number(v.Number, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    default:
        return FBook.DisplayText(FSheet, a.Row1, a.Col1);
    }
}

double TWorkbookCells::Amount(int row, int col, bool* ok) const
{
    // A position outside the sheet's limits ends like an empty cell: 0 with ok true.
    if (row >= 1 && col >= 1 && row <= F1::MaxRow && col <= F1::MaxCol) {
        const TF1Range a = Area(row, col);
        const TF1CellValue v = FBook.CellValue(FSheet, a.Row1, a.Col1);
        if (v.Kind == F1::ValueKind::Number) {
            if (ok)
                *ok = true;
            return v.Number;
        }
        if (v.Kind == F1::ValueKind::Text)
            return ParseAmount(v.Text, ok);
        if (v.Kind != F1::ValueKind::Empty)
            return ParseAmount(Text(row, col), ok);
    }
    if (ok)
        *ok = true;
    return 0;
}

// For an area of rows 2-3 and columns 4-6, (3, 5) becomes (2, 7): the row also moves up to the
// area's first one.
void TWorkbookCells::Right(int& row, int& col) const
{
    const TF1Range a = Area(row, col);
    row = a.Row1;
    col = a.Col2 + 1;
}

int TWorkbookCells::RowBelow(int row, int col) const
{
    return Area(row, col).Row2 + 1;
}

void TWorkbookCells::Left(int& row, int& col) const
{
    const TF1Range a = Area(row, col);
    row = a.Row1;
    col = a.Col1 - 1;
}

void TWorkbookCells::DeleteColumn(int col)
{
    FBook.DeleteRange(1, col, F1::MaxRow, col, F1::ShiftCols);
}

}  // namespace Interchange
