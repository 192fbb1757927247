#pragma once
// The storage of one sheet: sparse rows of cells, row and column settings, merged areas,
// manual page breaks, drawing objects, page set-up and the view flags. Sheets belong to
// a TF1Book61 and are changed through it; renderers and file writers read them directly
// (TF1Book61::SheetData) and turn ids into values through the book (CellValue,
// FormatById, StringById, FormulaRC).
//
// Memory: a cell is 24 bytes in its row's vector, texts are interned per book, formats
// are shared ids, formulas are shared compiled programs (a block of copied rows refers to
// the same program), so a numeric cell costs no heap allocation of its own.

#include "platform/workbook/uF1PageSetup.h"
#include "platform/workbook/uF1Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// One stored cell. For a formula cell Kind/Number/TextId/Error hold the last result.
struct TF1Cell {
    double Number = 0;        // Number / Bool (0 or 1) value
    uint32_t TextId = 0;      // Text value: id in the book's string pool (0 = "")
    uint32_t FormatId = 0;    // the book's format table; 0 = the default format
    uint32_t FormulaId = 0;   // 0 = constant; else the book's formula program
    uint16_t Col = 0;         // 1..256
    F1::ValueKind Kind = F1::ValueKind::Empty;
    F1::CellError Error = F1::CellError::None; // (two high bits are used while recalculating only)

    bool HasFormula() const { return FormulaId != 0; }
    // A cell that only carries a format (no value, no formula).
    bool IsBlank() const { return Kind == F1::ValueKind::Empty && FormulaId == 0; }
};

namespace F1SheetImpl {
// The place of a column among a row's cells: the cell itself, or where it would be inserted. A
// report's row holds a cell in every column of its block, so the column is first looked for where
// it stands in such a dense row.
// DenseIndexOf: the index of the column's cell where it stands so, else -1.
template <class Cells> int DenseIndexOf(Cells& cells, int col)
{
    if (!cells.empty()) {
        const int dense = col - int(cells.front().Col);
        if (dense >= 0 && dense < int(cells.size()) && cells[size_t(dense)].Col == col)
            return dense;
    }
    return -1;
}
template <class Cells> auto PlaceOf(Cells& cells, int col)
{
    if (const int dense = DenseIndexOf(cells, col); dense >= 0)
        return cells.begin() + dense;
    return std::lower_bound(cells.begin(), cells.end(), col, [](const TF1Cell& c, int v) { return c.Col < v; });
}
} // namespace F1SheetImpl

// One row: its cells sorted by column, and the row's own settings.
struct TF1RowData {
    std::vector<TF1Cell> Cells; // sorted by Col, no duplicates
    int Height = -1;            // twips; -1 = automatic (from the fonts and wrapped texts)
    bool Hidden = false;
    uint32_t FormatId = 0;      // format of the empty cells of the row (0 = none)

    const TF1Cell* Find(int col) const
    {
        auto it = F1SheetImpl::PlaceOf(Cells, col);
        return it != Cells.end() && it->Col == col ? &*it : nullptr;
    }
    bool IsDefault() const { return Cells.empty() && Height < 0 && !Hidden && FormatId == 0; }
};

// One column's settings.
struct TF1ColData {
    int Width = -1;             // twips; -1 = the sheet's default width
    bool Hidden = false;
    uint32_t FormatId = 0;      // format of the empty cells of the column (0 = none)
    bool IsDefault() const { return Width < 0 && !Hidden && FormatId == 0; }
};

// A picture, a combo box or another drawing object anchored to cells. The anchor is
// zero-based and fractional: Col1 = 1.5 is the middle of column B, Row1 = 0 the top of
// row 1. ObjGetPos/ObjSetPos read and write these four coordinates.
struct TF1DrawingObject {
    int Id = 0;                 // unique within the book, > 0
    int Type = F1::ObjPicture;
    QString Name;
    double Col1 = 0, Row1 = 0, Col2 = 1, Row2 = 1;
    QByteArray Picture;         // encoded image (PNG, JPEG, BMP ...) for ObjPicture
    QStringList Items;          // items of a combo box
    int Selected = 0;           // selected item of a combo box, 0-based; -1 none
    QString Text;               // caption of a button, check box or text object
    bool operator==(const TF1DrawingObject& o) const = default;
};

class TF1Sheet {
public:
    QString Name;

    // Cells: Rows[r - 1] is row r; rows past the vector are empty and default.
    std::vector<TF1RowData> Rows;
    // Columns: Cols[c - 1] is column c; columns past the vector are default.
    std::vector<TF1ColData> Cols;
    int DefaultColWidth = -1;   // twips; -1 = the book's default (9 characters)
    int DefaultRowHeight = -1;  // twips; -1 = from the default font

    std::vector<TF1Range> Merges;     // merged areas, never overlapping (change through AddMerge ...)
    std::vector<int> RowBreaks;       // manual page breaks above these rows, sorted
    std::vector<int> ColBreaks;       // manual page breaks left of these columns, sorted
    std::vector<TF1DrawingObject> Objects; // in the control's order

    TF1PageSetup PageSetup;

    // View flags (kept in files).
    bool ShowGridLines = true;
    bool ShowRowHeading = true;
    bool ShowColHeading = true;
    bool ShowZeroValues = true;
    bool Selected = false;      // the sheet's selected flag (tabs)
    int TopRow = 1, LeftCol = 1;
    int FixedRow = 1, FixedRows = 0, FixedCol = 1, FixedCols = 0;
    int ViewScale = 100;
    int HdrWidth = -1, HdrHeight = -1; // heading sizes in twips; -1 = automatic

    // Selection and active cell of the sheet.
    std::vector<TF1Range> Selection{TF1Range(1, 1, 1, 1)};
    int ActiveRow = 1, ActiveCol = 1;

    // --- reading ---
    const TF1Cell* Cell(int row, int col) const
    {
        const TF1RowData* r = Row(row);
        return r ? r->Find(col) : nullptr;
    }
    const TF1RowData* Row(int row) const { return row >= 1 && row <= int(Rows.size()) ? &Rows[size_t(row - 1)] : nullptr; }
    const TF1ColData* Col(int col) const { return col >= 1 && col <= int(Cols.size()) ? &Cols[size_t(col - 1)] : nullptr; }
    // Last row / column holding a cell with a value, a formula or a format of its own (0 when none).
    int LastRow() const;
    int LastCol() const;
    int LastColForRow(int row) const;
    // The merged area holding (row, col), or nullptr.
    const TF1Range* MergeAt(int row, int col) const;
    // Whether a merged area has a cell in the row: a row without one answers MergeAt with null
    // in every column.
    bool RowHoldsMerges(int row) const;
    // Calls f(row, cell) for every stored cell, row by row, left to right.
    template <class F> void ForEachCell(F&& f) const
    {
        for (size_t r = 0; r < Rows.size(); ++r)
            for (const TF1Cell& c : Rows[r].Cells)
                f(int(r + 1), c);
    }

    // Calls f(area) for every merged area that intersects the block (a row index keeps
    // this fast on sheets with many merged areas).
    template <class F> void ForMergesIn(const TF1Range& r, F&& f) const
    {
        if (r.Rows() > 4096) {
            for (const TF1Range& m : Merges)
                if (m.Intersects(r))
                    f(m);
            return;
        }
        EnsureMergeIndex();
        const int first = MergeBand(r.Row1), last = std::min(MergeBand(r.Row2), int(FMergeBands.size()) - 1);
        for (int b = first; b <= last; ++b)
            for (uint32_t i : FMergeBands[size_t(b)]) {
                const TF1Range& m = Merges[i];
                // An area of several bands is reported once: at its first band inside the block.
                if (m.Intersects(r) && b == std::max(MergeBand(m.Row1), first))
                    f(m);
            }
    }

    // --- changing (used by the book) ---
    void AddMerge(const TF1Range& r);
    void RemoveMergesIn(const TF1Range& r);      // every merged area that intersects r
    void SetMerges(std::vector<TF1Range> merges);
    // A number that changes with every change of the merged areas, unique among all sheets of the
    // process (a copy of a sheet shares it with the areas it copies): lets a reader keep what it
    // found among the areas until they change.
    uint64_t MergesStamp() const { return FMergesStamp; }
    TF1RowData& RowRef(int row);
    TF1ColData& ColRef(int col);
    // The cell at (row, col), created when missing (with the row's or column's format).
    TF1Cell& CellRef(int row, int col);
    void RemoveCell(int row, int col);
    void TrimRows();            // drops trailing default rows

private:
    void EnsureMergeIndex() const
    {
        if (FMergeIndexed != Merges.size())
            IndexMerges();
    }
    void IndexMerges() const;
    // The merged areas by bands of rows: a band lists every area that has a row in it (an
    // area as tall as the sheet costs a place per band, not per row).
    static constexpr int MergeBandRows = 32;
    static int MergeBand(int row) { return (row - 1) / MergeBandRows; }
    mutable std::vector<std::vector<uint32_t>> FMergeBands; // band -> indices into Merges
    mutable size_t FMergeIndexed = size_t(-1);             // Merges.size() when indexed; -1 = stale
    static uint64_t NewMergesStamp();
    uint64_t FMergesStamp = NewMergesStamp();
};
