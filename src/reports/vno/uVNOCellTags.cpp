/*
 * Walks a workbook cell by cell and turns tagged cells into named text values. ReadTaggedCellFile
 * checks the path, loads a book of its own and hands it to ReadTaggedCellValues, which also serves
 * a caller that already holds a book. The walk parses each tag and goes one of two ways:
 * JoinCellRange builds a range value from the row, finding its columns through ColumnLetterIndex,
 * while a named cell gives its own text, passed through NumericValue when the cell is numeric. The
 * decimal separator passed in has to be the one the book displays numbers with, or numeric texts
 * are misread.
 */
#include "reports/vno/uVNOCellTags.h"

#include "platform/workbook/uF1Book.h"

#include <QFileInfo>

#include <cmath>

namespace {

const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// The numeric value of a displayed text: the user's decimal separator made ".", digits grouped by
// blanks ("1 234,50") read as one number, two decimals; "0" when the text is no number.
QString NumericValue(const QString& text, QChar decimalSeparator)
{
    // With "," as the separator " 1 234,50 " becomes "1 234.50" and then "1234.50". The loop runs
    // from the end so that a removal does not shift characters still to be visited, and it stops
    // short of both ends so that each blank tested has two neighbours.
    QString t = text.trimmed();
    t.replace(decimalSeparator, QLatin1Char('.'));
    // A displayed "0" stays "0", while "0,00" goes on and comes out as "0.00".
    if (t == QLatin1String("0"))
        return t;
    // A blank (also a no-break or thin one) is a group separator only between digits.
    for (qsizetype i = t.size() - 2; i > 0; --i)
        if ((t[i].isSpace() || t[i] == QChar(0x00A0) || t[i] == QChar(0x202F)) && t[i - 1].isDigit() && t[i + 1].isDigit())
            t.remove(i, 1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QStringLiteral("0");
    return QString::number(v, 'f', 2);
}

}  // namespace

int ColumnLetterIndex(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 2)
        return 0;
    for (QChar c : letters)
        if (c < u'A' || c > u'Z')
            return 0;
    if (letters.size() == 1)
        return int(kLetters.indexOf(letters.at(0))) + 1;
    // "ZZ" gives 26 × 26 + 26 = 702, the highest result. The range check above guarantees that
    // indexOf finds both letters.
    return 26 * (int(kLetters.indexOf(letters.at(0))) + 1) + int(kLetters.indexOf(letters.at(1))) + 1;
}

QString JoinCellRange(const TF1Book61& book, int sheet, int row, const QString& columns, const QString& kind)
{
    const int colon = int(columns.indexOf(QLatin1Char(':')));
    const int first = ColumnLetterIndex(colon < 0 ? columns : columns.left(colon));
    // Without a ":" or with an end that is no column this is 0, so the loop below does not run and
    // the value stays empty.
    const int last = colon < 0 ? 0 : ColumnLetterIndex(columns.mid(colon + 1));
    const bool date = kind == QLatin1String("DATE");
    QString value;
    for (int c = std::max(first, 1); c <= last; ++c) {
        if (date && (c == first + 2 || c == first + 5))
            continue;
        value += book.DisplayText(sheet, row, c);
    }
    value = value.trimmed();
    // For "A:J" columns 3 and 6 are skipped and the other eight give "05032024", written as
    // "05.03.2024". An empty value stays empty instead of becoming "..".
    if (date && !value.isEmpty())
        value = value.mid(0, 2) + QLatin1Char('.') + value.mid(2, 2) + QLatin1Char('.') + value.mid(4, 4);
    return value;
}

QList<TVNOCellValue> ReadTaggedCellValues(const TF1Book61& book, QChar decimalSeparator, const TVNOTagReadOptions& options)
{
    QList<TVNOCellValue> values;
    const int sheets = book.NumSheets();
    qint64 cells = 0, walked = 0;
    // The total is needed only for the percentage, so it is not computed when nobody listens.
    if (options.OnRow)
        for (int s = 1; s <= sheets; ++s)
            cells += qint64(book.SheetData(s).LastRow()) * book.SheetData(s).LastCol();
    for (int s = 1; s <= sheets; ++s) {
        const TF1Sheet& sheet = book.SheetData(s);
        const QString sheetName = book.SheetName(s);
        const int lastRow = sheet.LastRow();
        const int lastCol = sheet.LastCol();
        for (int r = 1; r <= lastRow; ++r) {
            if (options.OnRow) {
                // The row about to be read is not yet counted: in a single sheet of 10 rows by 4
                // columns, row 6 reports 20 × 100 / 40 = 50.
                options.OnRow(s, r, cells > 0 ? int(walked * 100 / cells) : 0);
                walked += lastCol;
            }
            int c = 1;
            while (c <= lastCol) {
                // A merged cell is one cell: read at its first cell, passed over as a whole.
                const TF1Range* merge = sheet.MergeAt(r, c);
                // For a merge over B2:D4 the walk goes from column 2 straight to 5, in rows 3 and
                // 4 as well, where the merge gives no value.
                const int next = (merge ? merge->Col2 : c) + 1;
                if (merge && (merge->Row1 != r || merge->Col1 != c)) {
                    c = next;
                    continue;
                }
                const TF1Format& format = book.CellFormat(s, r, c);
                const QString& tag = format.ValidationText;
                if (tag.isEmpty()) {
                    c = next;
                    continue;
                }
                TVNOCellValue v;
                v.Sheet = s;
                v.SheetName = sheetName;
                v.Row = r;
                v.Col = c;
                const int open = int(tag.indexOf(QLatin1Char('[')));
                const int close = open < 0 ? -1 : int(tag.indexOf(QLatin1Char(']'), open + 1));
                const QString name = open >= 0 && close > open ? tag.mid(open + 1, close - open - 1) : QString();
                const int lt = int(tag.indexOf(QLatin1Char('<')));
                const int gt = lt < 0 ? -1 : int(tag.indexOf(QLatin1Char('>'), lt + 1));
                // The angle brackets are tested first, so a tag with both kinds of brackets is a
                // range tag.
                if (lt >= 0 && gt > lt) {
                    const QString box = tag.mid(lt + 1, gt - lt - 1);
                    const QStringList parts = box.split(QLatin1Char(','));
                    v.Range = true;
                    v.Name = parts.value(0).trimmed();
                    // value() gives an empty text for a missing part, so a tag without columns
                    // ends in an empty value and is dropped.
                    const QString columns = parts.value(1).trimmed();
                    const QString kind = parts.size() > 2 ? parts.mid(2).join(QLatin1Char(',')).trimmed().left(100) : QString();
                    v.Kind = v.Name;
                    v.Value = JoinCellRange(book, s, r, columns, kind);
                    if (!v.Value.isEmpty() && !v.Name.isEmpty())
                        values << v;
                } else if (!name.trimmed().isEmpty()) {
                    v.Name = name.trimmed();
                    QString text = book.DisplayText(s, r, c).trimmed();
                    if (!text.isEmpty() || options.KeepEmpty) {
                        if (format.NumberFormat.contains(QLatin1Char('0'))) {
                            text = NumericValue(text, decimalSeparator);
                            // Runs after NumericValue, so the text has a point and two decimals:
                            // "15.00" becomes "15", "1234.50" stays.
                            if (options.CutWholeCents && text.endsWith(QLatin1String(".00")))
                                text.chop(3);
                        }
                        v.Value = text;
                        v.Kind = sheets > 1 && options.QualifyBySheet ? sheetName + QLatin1Char('!') + v.Name : v.Name;
                        values << v;
                    }
                }
                c = next;
            }
        }
    }
    return values;
}

bool ReadTaggedCellFile(const QString& path, QChar decimalSeparator, QList<TVNOCellValue>& values, QString& error)
{
    values.clear();
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("Файл ") + path + QStringLiteral(" не существует!");
        return false;
    }
    TF1Book61 book;
    book.InitializeControl();
    // The book must display with the separator that NumericValue will replace.
    book.SetSeparators(decimalSeparator == u',' ? TF1Separators::Russian() : TF1Separators::C());
    try {
        int type = 0;
        book.ReadEx(path, type);
    } catch (const EF1Error& e) {
        error = QStringLiteral("Файл ") + path + QStringLiteral(" не прочитан: ") + e.Message();
        return false;
    }
    values = ReadTaggedCellValues(book, decimalSeparator);
    return true;
}
