#pragma once
// The cells of a loaded workbook as the workbook readers walk them: a merged area counts as one
// cell, whose text is the displayed text of its top-left cell; the amounts of the cells read
// whatever the workstation's regional settings are.

#include <QString>

class TF1Book61;
struct TF1Range;

namespace Interchange {

// An amount written as text: "." or "," as the decimal separator, blanks (also non-breaking ones)
// as digit groups, a leading minus. An empty text is 0. ok is false when the text is no number.
double ParseAmount(const QString& text, bool* ok = nullptr);

class TWorkbookCells
{
public:
    // The current sheet of the book.
    explicit TWorkbookCells(TF1Book61& book);

    int MaxRow() const;
    int MaxCol() const;
    // The area of a cell: the merged range that holds it, or the cell alone.
    TF1Range Area(int row, int col) const;
    // The displayed text of the top-left cell of the cell's area.
    QString Text(int row, int col) const;
    // The value of a cell as a text: a number without digit groups or exponent (a whole number
    // without a fraction), a text as it is, an empty cell as an empty text.
    QString ValueText(int row, int col) const;
    // The amount of a cell: its number when it holds one, else its text read by ParseAmount.
    double Amount(int row, int col, bool* ok) const;
    // The next cell to the right: the first row of the area, one column past its last one.
    void Right(int& row, int& col) const;
    // The row of the cell below a cell: one row past the last row of its area.
    int RowBelow(int row, int col) const;
    // The cell to the left: the first row of the area, one column before its first one.
    void Left(int& row, int& col) const;
    // Deletes a whole column; the columns right of it move left (the book only, never the file).
    void DeleteColumn(int col);

private:
    TF1Book61& FBook;
    int FSheet;
};

}  // namespace Interchange
