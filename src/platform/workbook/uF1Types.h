#pragma once
// Basic types of the workbook engine (TF1Book61 and its sheets): limits, codes of the
// control's operations, ranges, cell values and the error raised by the engine.
//
// Rows and columns count from 1. In the operations that take a block, -1 for the rows
// means whole columns and -1 for the columns means whole rows. Row heights, column widths
// in twips and page sizes are in twips (1440 per inch, 567 per centimetre).

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace F1 {

constexpr int MaxRow = 65536;   // last row of a sheet
constexpr int MaxCol = 256;     // last column of a sheet (IV)
constexpr int MaxColWidthTwips = 1 << 22;  // the widest column a book keeps
constexpr int MaxSheets = 255;

constexpr int DefaultRowHeight = 255;         // twips, a row of the 10 pt default font
constexpr int DefaultColWidthChars = 9 * 256; // 1/256 of a character, like the control

// File types of ReadEx / WriteEx.
enum FileType : int {
    FileExcel5 = 4,     // Excel 5/95 (written by the xls module)
    FileHTML = 9,       // HTML table (written by the xls module)
    FileExcel97 = 11,   // Excel 97 (written by the xls module)
    FileVTS = 12,       // the book's own XML format ".vts"
};

// Kinds of InsertRange / DeleteRange.
enum ShiftKind : int {
    ShiftHorizontal = 1, // cells move right on insert, left on delete
    ShiftVertical = 2,   // cells move down on insert, up on delete
    ShiftRows = 3,       // whole rows
    ShiftCols = 4,       // whole columns
};

// Kinds of ClearRange. The control would show a dialog for kind 0; the engine has no
// screen and clears the contents (values and formulas, formats kept) for it.
enum ClearKind : int {
    ClearDlg = 0,
    ClearAll = 1,      // contents, formats, validation and merges
    ClearFormats = 2,  // formats only (validation pair and merges included)
    ClearValues = 3,   // values and formulas only
};

// Column width units of ColWidthUnits.
enum ColWidthUnit : int {
    ColWidthUnitsChars = 0, // 1/256 of the width of the digit "0" of the default font
    ColWidthUnitsTwips = 1,
};

// Horizontal alignment (HAlign).
enum HAlign : uint8_t {
    HAlignGeneral = 1, // numbers right, texts left, booleans and errors centred
    HAlignLeft = 2,
    HAlignCenter = 3,
    HAlignRight = 4,
    HAlignFill = 5,
    HAlignJustify = 6,
    HAlignCenterAcross = 7, // centre across the selection
};

// Vertical alignment (VAlign).
enum VAlign : uint8_t {
    VAlignTop = 1,
    VAlignCenter = 2,
    VAlignBottom = 3,
};

// Border line styles (the Excel set).
enum BorderStyle : uint8_t {
    BorderNone = 0,
    BorderThin = 1,
    BorderMedium = 2,
    BorderDashed = 3,
    BorderDotted = 4,
    BorderThick = 5,
    BorderDouble = 6,
    BorderHair = 7,
};

// Border sides of TF1CellFormat::Border; the inside lines exist only when a format is
// applied to a block (they become the right/bottom sides of the inner cells).
enum BorderSide : int {
    BorderLeft = 0,
    BorderRight = 1,
    BorderTop = 2,
    BorderBottom = 3,
    BorderInsideVertical = 4,
    BorderInsideHorizontal = 5,
};

// Fill patterns: 0 none, 1 solid (foreground colour), 2..18 the Excel hatch patterns.
constexpr int PatternNone = 0;
constexpr int PatternSolid = 1;

// Drawing object types (ObjType).
enum ObjectType : int {
    ObjLine = 1,
    ObjRectangle = 2,
    ObjOval = 3,
    ObjArc = 4,
    ObjChart = 5,
    ObjButton = 7,
    ObjPicture = 8,
    ObjCheckBox = 9,
    ObjComboBox = 10, // drop-down list: items, selected item
};

// Colours are 0xRRGGBB; Automatic is the renderer's default (black text, no fill).
constexpr uint32_t ColorAutomatic = 0xFF000000u;

// Error values a cell or a formula can hold.
enum class CellError : uint8_t {
    None = 0,
    Null,   // #NULL!
    Div0,   // #DIV/0!
    Value,  // #VALUE!
    Ref,    // #REF!
    Name,   // #NAME?
    Num,    // #NUM!
    NA,     // #N/A
};
QString ErrorText(CellError e);
CellError ErrorFromText(const QString& text); // CellError::None when text is no error value

// Kind of the value a cell holds (for a formula cell: of its last result).
enum class ValueKind : uint8_t {
    Empty = 0,
    Number = 1, // numbers and dates (day serials from 30.12.1899)
    Text = 2,
    Bool = 3,
    Error = 4,
};

} // namespace F1

// A block of cells of one sheet; all bounds inclusive. Whole rows have Col1 = 1 and
// Col2 = F1::MaxCol, whole columns Row1 = 1 and Row2 = F1::MaxRow.
struct TF1Range {
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;

    TF1Range() = default;
    TF1Range(int r1, int c1, int r2, int c2) : Row1(r1), Col1(c1), Row2(r2), Col2(c2) {}

    bool IsValid() const { return Row1 >= 1 && Col1 >= 1 && Row1 <= Row2 && Col1 <= Col2 && Row2 <= F1::MaxRow && Col2 <= F1::MaxCol; }
    bool IsWholeRows() const { return Col1 == 1 && Col2 == F1::MaxCol; }
    bool IsWholeCols() const { return Row1 == 1 && Row2 == F1::MaxRow; }
    bool Contains(int r, int c) const { return r >= Row1 && r <= Row2 && c >= Col1 && c <= Col2; }
    bool Intersects(const TF1Range& o) const { return Row1 <= o.Row2 && o.Row1 <= Row2 && Col1 <= o.Col2 && o.Col1 <= Col2; }
    int Rows() const { return Row2 - Row1 + 1; }
    int Cols() const { return Col2 - Col1 + 1; }
    bool operator==(const TF1Range& o) const = default;

    // Normalises -1 bounds (whole rows/columns) and swaps reversed bounds.
    static TF1Range Make(int r1, int c1, int r2, int c2)
    {
        if (r1 == -1 || r2 == -1) {
            r1 = 1;
            r2 = F1::MaxRow;
        }
        if (c1 == -1 || c2 == -1) {
            c1 = 1;
            c2 = F1::MaxCol;
        }
        if (r1 > r2)
            std::swap(r1, r2);
        if (c1 > c2)
            std::swap(c1, c2);
        return TF1Range(r1, c1, r2, c2);
    }
};

// Errors of the engine: bad arguments, unreadable files, a freed book's handle. The
// message is Russian and meant for the user.
class EF1Error : public std::runtime_error {
public:
    explicit EF1Error(const QString& message);
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Handle of a book (the control's "SS"): what another book passes to CopyRange to copy
// blocks from this one. A handle of a destroyed book is refused, never dereferenced.
using TF1Handle = quint64;
