#pragma once
// The values a calculated reporting form carries in its workbook. A cell that carries a value has
// a tag, its validation text, that names the value, in one of two shapes:
//
//   [name]                    the value is the cell's displayed text;
//   […]<name, C1:C2, kind>    the value is the displayed texts of the columns C1 to C2 of the
//                             cell's row joined (columns as one or two letters, "A" 1, "AA" 27);
//                             kind "DATE" is a date written digit by digit with two separator
//                             cells, given as dd.mm.yyyy. The text in the square brackets is not
//                             used.
//
// The control check of the forms and the writers of tax returns and budget-report files read the
// values of a workbook through this one reader.

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

class TF1Book61;

struct TVNOCellValue
{
    int Sheet = 0;          // 1-based
    QString SheetName;
    int Row = 0;            // the tagged cell
    int Col = 0;
    bool Range = false;     // the second shape
    QString Name;           // the name of the tag as written (trimmed)
    // The name the value is known by: the name, for the first shape in a workbook of several
    // sheets the sheet's name + "!" + the name.
    QString Kind;
    QString Value;
    // The row the value is kept under: the cell's row, for the second shape the sheet's number.
    int NumRow() const { return Range ? Sheet : Row; }
};

// The column of one or two capital letters: "A" 1, "Z" 26, "AB" 28 (26 × the first letter's place
// + the second's). 0 for anything else: an empty text, three characters or more, a lower-case
// letter, a digit or any other character ("A1" is no column).
int ColumnLetterIndex(const QString& letters);

// The value of a range tag of a row of a sheet: the displayed texts of the columns (written
// "C1:C2") joined and trimmed; with kind "DATE" the columns C1 + 2 and C1 + 5 are skipped and the
// digits come out as dd.mm.yyyy.
QString JoinCellRange(const TF1Book61& book, int sheet, int row, const QString& columns, const QString& kind);

// Every tagged value of the book: sheet by sheet, row by row, left to right. A merged cell counts
// once, at its first cell. In a numeric cell (its number format holds "0") the decimal separator
// the user's numbers are shown with becomes ".", digits grouped by blanks are joined, and the value
// is written with two decimals; a text that is then no number gives "0". Empty values are left out.
struct TVNOTagReadOptions
{
    // A named cell with an empty text gives a value too (a numeric one "0"); range tags never do.
    bool KeepEmpty = false;
    // A whole number is written without its ".00" ("15,00" gives "15", "1234,5" gives "1234.50").
    bool CutWholeCents = false;
    // In a workbook of several sheets a "[name]" value is known by "<sheet>!<name>".
    bool QualifyBySheet = true;
    // Told at the start of every row (sheet, row, the share of the book's cells walked in 0..100).
    std::function<void(int sheet, int row, int percent)> OnRow;
};
QList<TVNOCellValue> ReadTaggedCellValues(const TF1Book61& book, QChar decimalSeparator,
                                          const TVNOTagReadOptions& options = {});

// The same of a workbook file, read into a book of its own that shows numbers with the user's
// separators. False with the reason in error when the file is missing or cannot be read.
bool ReadTaggedCellFile(const QString& path, QChar decimalSeparator, QList<TVNOCellValue>& values, QString& error);
