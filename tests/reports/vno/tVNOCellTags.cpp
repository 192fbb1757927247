// The tagged values of a calculated workbook: both tag shapes, numbers shown with the user's
// separators, sheet names, merged cells counted once, the column letters, and files that are
// missing or damaged.

#include "reports/vno/uVNOCellTags.h"

#include "platform/workbook/uF1Book.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds small workbooks in memory, puts tags on their cells and compares what the reader returns
// with values written out by hand. A tag is the validation text of the selected cells, so the
// helpers here first select and then set, and they leave the selection changed. Lines flattens the
// results to "row|kind|value" for comparing whole lists; sheet, name and range flag are checked
// separately. The last test goes through files instead, covering a missing one, a broken one and a
// saved workbook read back.
void Tag(TF1Book61& book, int row, int col, const QString& tag)
{
    book.SetSelection(row, col, row, col);
    book.SetValidation(QString(), tag);
}

// The format object has just the merge flag set and is applied to the selected block, both corners
// included.
void Merge(TF1Book61& book, int r1, int c1, int r2, int c2)
{
    book.SetSelection(r1, c1, r2, c2);
    TF1CellFormat f;
    f.SetMergeCells(true);
    book.SetCellFormat(f);
}

QStringList Lines(const QList<TVNOCellValue>& values)
{
    // The kind and the value are filled in by one call of arg, so a percent sign inside a kind is
    // not mistaken for a placeholder of the value.
    QStringList lines;
    for (const TVNOCellValue& v : values)
        lines << QStringLiteral("%1|%2|%3").arg(v.NumRow()).arg(v.Kind, v.Value);
    return lines;
}

}  // namespace

// Columns count from 1, and two letters work as base 26: AH is 1 × 26 + 8 = 34. Whatever is not
// one or two capital Latin letters gives 0: digits, small letters, three letters, an empty string,
// and the Cyrillic А that looks like the Latin one.
TEST(VNOCellTags, ColumnLetters)
{
    const struct {
        const char* Letters;
        int Column;
    } cases[] = {{"A", 1}, {"Z", 26}, {"AA", 27}, {"AB", 28}, {"AH", 34}, {"A1", 0}, {"1A", 0}, {"ABC", 0}, {"", 0}, {"1", 0}, {"a", 0}, {"Aa", 0}, {"А", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnLetterIndex(QString::fromUtf8(c.Letters)), c.Column) << c.Letters;
}

TEST(VNOCellTags, NumbersShownWithTheUsersSeparator)
{
    // (user's separator, number format, what the cell holds, value read)
    const struct {
        // Given both to the workbook, as its separator set, and to the reader, so the two agree in
        // each case.
        char Separator;
        const char* Format;
        const char* Entry;
        // Numeric formats come back with a point and the decimals expected here, while General
        // keeps the shown text, comma included. -7.125 comes back as -7.13, so the value follows
        // the rounded display and not the stored number.
        const char* Value;
    } cases[] = {
        {',', "0.0", "1234.5", "1234.50"},      // shown 1234,5
        {',', "#,##0.00", "1234.5", "1234.50"}, // shown "1 234,50": the groups joined
        {',', "#,##0.00", "1234567.5", "1234567.50"},
        {'.', "0.00", "1234.5", "1234.50"},
        {'.', "0.00", "0", "0.00"},             // shown "0.00"
        {'.', "0", "0", "0"},                   // shown "0": kept
        {',', "0.00", "-7.125", "-7.13"},
        {'.', "General", "12.5", "12.5"},       // not a numeric format: the text as shown
        {',', "General", "12.5", "12,5"},
    };
    for (const auto& c : cases) {
        // A new book for each case, so no format or tag of the case before remains.
        TF1Book61 book;
        book.InitializeControl();
        const QChar separator = QLatin1Char(c.Separator);
        book.SetSeparators(separator == u',' ? TF1Separators::Russian() : TF1Separators::C());
        book.SetNumberRC(3, 2, QString::fromUtf8(c.Entry).toDouble());
        book.SetSelection(3, 2, 3, 2);
        book.SetNumberFormat(QString::fromUtf8(c.Format));
        Tag(book, 3, 2, QStringLiteral("[Стр010]"));
        const QList<TVNOCellValue> values = ReadTaggedCellValues(book, separator);
        // Stops here on a wrong count, because the next lines index the first value.
        ASSERT_EQ(values.size(), 1) << c.Format << " " << c.Entry;
        EXPECT_EQ(values[0].Value, QString::fromUtf8(c.Value)) << c.Format << " " << c.Entry << " shown "
                                                               << book.TextRC(3, 2).toStdString();
        EXPECT_EQ(values[0].Kind, QStringLiteral("Стр010"));
        EXPECT_EQ(values[0].NumRow(), 3);
    }
    // A text in a numeric cell is no number.
    TF1Book61 book;
    book.InitializeControl();
    // The format is numeric but the content is text. The reader must give "0" and not the words.
    book.SetTextRC(1, 1, QStringLiteral("нет данных"));
    book.SetSelection(1, 1, 1, 1);
    book.SetNumberFormat(QStringLiteral("0.00"));
    Tag(book, 1, 1, QStringLiteral("[Стр020]"));
    EXPECT_EQ(Lines(ReadTaggedCellValues(book, u'.')), QStringList{QStringLiteral("1|Стр020|0")});
}

TEST(VNOCellTags, SheetsRangesAndMergedCells)
{
    TF1Book61 book;
    book.InitializeControl();
    book.SetNumSheets(2);
    book.SetSheetName(1, QStringLiteral("Титул"));
    book.SetSheetName(2, QStringLiteral("Лист2"));
    // The calls that follow take no sheet number; they work on the current sheet, which is
    // switched to 2 further down.
    book.SetSheet(1);
    // A date written digit by digit with two separator cells.
    const QStringList digits = {"1", "5", ".", "0", "3", ".", "2", "0", "1", "0"};
    // Columns start at 1, so the ten characters fill A to J, the range the tag names.
    for (int c = 0; c < digits.size(); ++c)
        book.SetTextRC(2, c + 1, digits[c]);
    // The part in angle brackets decides: name, columns to join, and a type. The spaces around the
    // parts must not matter. The value is reported under row 1 although the cells are in row 2.
    Tag(book, 2, 1, QStringLiteral("[x]< ДатаОтч , A:J , DATE >"));
    // A range of codes joined.
    book.SetTextRC(4, 2, QStringLiteral("77"));
    book.SetTextRC(4, 3, QStringLiteral("01"));
    // The tag sits in column A, outside its own range B:C. Joining "77" and "01" gives 7701, and
    // the empty third part leaves the text as it is.
    Tag(book, 4, 1, QStringLiteral("<ИНН, B:C, >"));
    // A merged cell: one value, at its first cell, whatever the cells under it carry.
    book.SetTextRC(6, 1, QStringLiteral("Школа"));
    Merge(book, 6, 1, 7, 3);
    Tag(book, 6, 1, QStringLiteral("[Учреждение]"));
    // Tags all six cells of the merged block, so a reader that visited each cell would return
    // Школа more than once.
    book.SetSelection(6, 1, 7, 3);
    book.SetValidation(QString(), QStringLiteral("[Учреждение]"));
    book.SetSheet(2);
    book.SetNumberRC(5, 2, 10);
    book.SetSelection(5, 2, 5, 2);
    book.SetNumberFormat(QStringLiteral("0.00"));
    Tag(book, 5, 2, QStringLiteral("[Всего]"));
    const QList<TVNOCellValue> values = ReadTaggedCellValues(book, u'.');
    // Range tags keep their plain name and row 1; square tags get the sheet name in front and
    // their own row.
    EXPECT_EQ(Lines(values), (QStringList{QStringLiteral("1|ДатаОтч|15.03.2010"), QStringLiteral("1|ИНН|7701"),
                                          QStringLiteral("6|Титул!Учреждение|Школа"), QStringLiteral("5|Лист2!Всего|10.00")}));
    ASSERT_EQ(values.size(), 4);
    EXPECT_TRUE(values[0].Range);
    EXPECT_EQ(values[3].Name, QStringLiteral("Всего"));
    EXPECT_EQ(values[3].Sheet, 2);
    // A range that runs backwards, C before A, joins to an empty string.
    EXPECT_EQ(JoinCellRange(book, 1, 2, QStringLiteral("C:A"), QString()), QString());
}

TEST(VNOCellTags, FilesMissingDamagedAndRead)
{
    QTemporaryDir dir;
    QList<TVNOCellValue> values;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("F1.VTS"));
    EXPECT_FALSE(ReadTaggedCellFile(missing, u'.', values, error));
    EXPECT_EQ(error, QStringLiteral("Файл ") + missing + QStringLiteral(" не существует!"));
    QFile damaged(dir.filePath(QStringLiteral("F2.VTS")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<workbook><sheet");
    // Closed so that the broken text is on disk before the reader opens the file.
    damaged.close();
    // Otherwise the message of the missing file would satisfy the check that an error was set.
    error.clear();
    EXPECT_FALSE(ReadTaggedCellFile(damaged.fileName(), u'.', values, error));
    EXPECT_FALSE(error.isEmpty());
    // A saved workbook read back shows its numbers with the separator given.
    TF1Book61 book;
    book.InitializeControl();
    book.SetNumberRC(1, 1, 2.5);
    book.SetSelection(1, 1, 1, 1);
    book.SetNumberFormat(QStringLiteral("0.00"));
    Tag(book, 1, 1, QStringLiteral("[Стр010]"));
    const QString file = dir.filePath(QStringLiteral("F3.VTS"));
    book.WriteEx(file, F1::FileVTS);
    // The separator given here is a comma, yet the value expected is "2.50": numbers are handed on
    // with a point.
    ASSERT_TRUE(ReadTaggedCellFile(file, u',', values, error)) << error.toStdString();
    EXPECT_EQ(Lines(values), QStringList{QStringLiteral("1|Стр010|2.50")});
}
