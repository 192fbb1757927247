#pragma once
// The workbook as the Excel files carry it: what our reader fills and our writers take.
// Rows and columns count from 1, as in the spreadsheet control; sizes are in twips.

#include <QColor>
#include <QString>
#include <map>
#include <stdexcept>
#include <vector>

namespace uXlsBook {

// A workbook file that cannot be read or written: the text is the user's message.
class EXlsError : public std::runtime_error {
public:
    explicit EXlsError(const QString& text) : std::runtime_error(text.toStdString()), Text(text) {}
    QString Text;
};

// File type codes of the spreadsheet control.
enum TXlsFileType { ftExcel5 = 4, ftHtml = 9, ftExcel97 = 11, ftOwn = 12 };

struct TXlsFont {
    QString Name = QStringLiteral("Arial");
    double Size = 10;             // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
    QColor Color;                 // invalid: automatic
    int CharSet = 204;
    bool operator==(const TXlsFont&) const = default;
};

// Border line styles by the Excel codes (0 none, 1 thin, 2 medium, 3 dashed, 4 dotted,
// 5 thick, 6 double, 7 hair).
struct TXlsBorder {
    int Style = 0;
    QColor Color;                 // invalid: automatic (black)
    bool operator==(const TXlsBorder&) const = default;
};

// Horizontal alignment: 0 general, 1 left, 2 centre, 3 right, 4 fill, 5 justify, 6 centre across.
// Vertical: 0 top, 1 centre, 2 bottom.
struct TXlsFormat {
    TXlsFont Font;
    QString NumberFormat = QStringLiteral("General");
    int HAlign = 0;
    int VAlign = 2;
    bool WordWrap = false;
    int Rotation = 0;
    int Indent = 0;
    TXlsBorder Left, Right, Top, Bottom;
    int Pattern = 0;              // 0 none, 1 solid, further codes as Excel's
    QColor PatternColor;          // foreground of the pattern (the fill of a solid one)
    QColor PatternBackColor;
    bool Locked = true;
    bool Hidden = false;
    bool operator==(const TXlsFormat&) const = default;
};

struct TXlsCell {
    enum TKind { ckEmpty, ckNumber, ckText, ckBool, ckError };
    TKind Kind = ckEmpty;
    double Number = 0;            // number, or 0/1 of a logical
    QString Text;                 // text, or the error's text ("#DIV/0!")
    QString Formula;              // without the leading "="; empty for a constant
    int Format = 0;               // index into TXlsWorkbook::Formats
};

struct TXlsRange {
    int Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
    bool operator==(const TXlsRange&) const = default;
    bool Contains(int r, int c) const { return r >= Row1 && r <= Row2 && c >= Col1 && c <= Col2; }
};

// The validation pair the system keeps in a cell: the rule and the text.
struct TXlsValidation {
    QString Rule;
    QString Text;
};

struct TXlsPageSetup {
    bool Landscape = false;
    int PaperSize = 9;            // Windows paper code: 9 A4, 8 A3
    int Scale = 100;              // percent
    bool FitToPages = false;
    int FitWide = 1;
    int FitTall = 1;
    bool AutoPageNumber = true;
    int StartPage = 1;
    double LeftMargin = 0.75, RightMargin = 0.75, TopMargin = 1, BottomMargin = 1;  // inches
    double HeaderMargin = 0.5, FooterMargin = 0.5;
    bool CenterHoriz = false, CenterVert = false;
    QString Header, Footer;
    bool GridLines = false;
    bool BlackAndWhite = false;
    bool RowHeadings = false, ColHeadings = false;
    bool AcrossThenDown = false;  // page order
    bool operator==(const TXlsPageSetup&) const = default;
};

struct TXlsColumn {
    int Width = -1;               // twips; -1: the sheet's default width
    bool Hidden = false;
    int Format = -1;
};

struct TXlsRow {
    int Height = -1;              // twips; -1: the default height
    bool Hidden = false;
    bool Auto = false;            // the height was measured from the contents, not set
    int Format = -1;              // format of the row's empty cells; -1: none
};

struct TXlsSheet {
    QString Name;
    std::map<int, std::map<int, TXlsCell>> Cells;  // row -> column -> cell
    std::map<int, TXlsRow> Rows;
    std::map<int, TXlsColumn> Cols;
    int DefaultColWidth = 1155;   // twips (8.43 characters of Arial 10)
    int DefaultRowHeight = 255;   // twips
    std::vector<TXlsRange> Merges;
    std::vector<int> RowBreaks;   // a break above the row
    std::vector<int> ColBreaks;   // a break left of the column
    std::map<std::pair<int, int>, TXlsValidation> Validations;
    int FrozenRows = 0, FrozenCols = 0;
    bool ShowGridLines = true, ShowZeroValues = true;
    bool ShowRowHeading = true, ShowColHeading = true;
    bool Hidden = false;
    TXlsPageSetup PageSetup;
    std::vector<TXlsRange> PrintArea;    // empty: the used range
    TXlsRange PrintTitleRows;            // Row1 == 0: none
    TXlsRange PrintTitleCols;            // Col1 == 0: none

    TXlsCell* Cell(int row, int col);
    const TXlsCell* Cell(int row, int col) const;
    TXlsCell& SetCell(int row, int col);
    int LastRow() const;
    int LastCol() const;
    int ColWidth(int col) const;
    int RowHeight(int row) const;
};

// A defined name: a range of a sheet (Sheet 0-based; -1 for none), or a free formula text.
struct TXlsName {
    QString Name;
    int Scope = -1;               // -1 the book, else the 0-based sheet it belongs to
    int Sheet = -1;
    TXlsRange Range;
    QString Formula;              // used when Sheet is -1
};

struct TXlsWorkbook {
    std::vector<TXlsFormat> Formats{TXlsFormat{}};  // 0 is the default format
    std::vector<TXlsSheet> Sheets;
    std::vector<TXlsName> Names;
    int ActiveSheet = 0;

    int AddFormat(const TXlsFormat& f);  // finds an equal one or appends
    int SheetIndex(const QString& name) const;
};

// "A1"-style column letters and cell references.
QString ColumnLetters(int col);
QString CellRef(int row, int col, bool absolute = false);
QString RangeRef(const TXlsRange& r, bool absolute = false);
// Parses "A1", "$A$1", "A1:B2", "1:3" (whole rows), "A:C" (whole columns). False when not one.
bool ParseRangeRef(const QString& text, TXlsRange& range);
// Quotes a sheet name for a reference when it needs it: 'Лист 1'.
QString QuoteSheetName(const QString& name);

} // namespace uXlsBook
