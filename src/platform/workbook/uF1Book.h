#pragma once
// TF1Book61: the spreadsheet workbook engine. Headless (no screen needed); the sheet
// widget, printing and the Excel/HTML writers are built on top of it.
//
// The interface follows the spreadsheet control's: Delphi properties become a getter of
// the same name and a setter "Set" + name (NumSheets / SetNumSheets); rows and columns
// count from 1; -1 for the rows of a block means whole columns, -1 for its columns whole
// rows. Properties of the selection (Text, NumberFormat, HAlign, WordWrap, Font*) read the
// active cell and write every cell of the selection.
//
// Model in short:
//  * a book holds sheets (TF1Sheet), a table of shared formats (TF1FormatTable), a string
//    pool, a pool of compiled formulas and the defined names;
//  * a cell holds a number, a text, a boolean or an error, optionally a formula (whose last
//    result is the value) and a format id;
//  * formulas recalculate automatically (AutoRecalc); EndRecalc is emitted after each
//    recalculation;
//  * files: the own XML format ".vts" (ReadEx / WriteEx with F1::FileVTS); the Excel and
//    HTML types are handed to a writer registered with SetForeignWriter.
//
// For renderers and file writers: SheetData(n) gives the storage of sheet n; CellValue,
// CellFormat, DisplayText and FormulaText read a cell of any sheet without touching the
// selection; FormatById and StringById resolve ids; DefinedNameCount/ByIndex/DefinedName
// give the names; GetPageSetup(n) the page set-up; RowHeightOf/ColWidthTwipsOf the sizes.

#include "platform/workbook/uF1Format.h"
#include "platform/workbook/uF1NumberFormat.h"
#include "platform/workbook/uF1PageSetup.h"
#include "platform/workbook/uF1Reference.h"
#include "platform/workbook/uF1Sheet.h"
#include "platform/workbook/uF1Types.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TF1BookData;

// A cell's value for reading (renderers, writers, tests).
struct TF1CellValue {
    F1::ValueKind Kind = F1::ValueKind::Empty;
    double Number = 0;          // Number, Bool (0/1)
    QString Text;               // Text
    F1::CellError Error = F1::CellError::None;
    bool operator==(const TF1CellValue& o) const = default;
};

// A defined name: its name and its definition text ("Лист1!$5:$10").
struct TF1DefinedName {
    QString Name;
    QString Definition;
};

// Writer of the foreign file types (Excel 4/11, HTML 9), supplied by the xls module.
// It throws EF1Error on failure.
using TF1ForeignWriter = std::function<void(const class TF1Book61& book, const QString& path, int fileType)>;
// Reader of foreign files; returns false when it does not know the file.
using TF1ForeignReader = std::function<bool(class TF1Book61& book, const QString& path, int& fileType)>;

class TF1Book61 : public QObject {
    Q_OBJECT
public:
    explicit TF1Book61(QObject* parent = nullptr);
    ~TF1Book61() override;

    // --- life cycle ---------------------------------------------------------------
    // The control's initialisation: an empty book of one sheet "Лист1" (used once after
    // creation; calling it again empties the book).
    void InitializeControl();
    // The control's release: drops the book's contents (an empty book of one sheet remains).
    void ReleaseControl();
    // The book's handle, for CopyRange of another book and for AttachToSS.
    TF1Handle SS() const;
    // The book of a handle, or nullptr for a handle of a destroyed book.
    static TF1Book61* FromHandle(TF1Handle handle);
    // Takes over the whole workbook of another book (the other book is left empty).
    void AttachToSS(TF1Handle handle);
    // Lays out what is pending (recalculation, automatic row heights); the control's refresh.
    void Refresh();

    // --- book properties ------------------------------------------------------------
    QString TableName() const;
    void SetTableName(const QString& v);
    QString Title() const;
    void SetTitle(const QString& v);
    int NumSheets() const;
    void SetNumSheets(int n);           // appends "ЛистN" sheets or drops trailing sheets
    int Sheet() const;                  // current sheet, 1-based
    void SetSheet(int n);
    int ShowTabs() const;
    void SetShowTabs(int v);
    bool ShowEditBar() const;
    void SetShowEditBar(bool v);
    int ShowHScrollBar() const;
    void SetShowHScrollBar(int v);
    int ShowVScrollBar() const;
    void SetShowVScrollBar(int v);
    bool AllowInCellEditing() const;
    void SetAllowInCellEditing(bool v);
    int ColWidthUnits() const;
    void SetColWidthUnits(int v);
    bool EnableProtection() const;
    void SetEnableProtection(bool v);
    QString DefaultFontName() const;
    void SetDefaultFontName(const QString& v);
    int DefaultFontSize() const;         // twentieths of a point
    void SetDefaultFontSize(int v);      // points when positive, twentieths when negative
    int DefaultFontCharSet() const;
    void SetDefaultFontCharSet(int v);
    bool Modified() const;
    void SetModified(bool v);
    // Separators used for typed entry and display (the user's, never the process locale).
    TF1Separators Separators() const;
    void SetSeparators(const TF1Separators& sep);
    bool AutoRecalc() const;
    void SetAutoRecalc(bool v);
    void Recalc();                       // recalculates every formula, then emits EndRecalc

    static int MinRow() { return 1; }
    static int MaxRow() { return F1::MaxRow; }
    static int MinCol() { return 1; }
    static int MaxCol() { return F1::MaxCol; }

    // --- properties of the current sheet --------------------------------------------
    int LastRow() const;
    int LastCol() const;
    int LastColForRow(int row) const;
    int TopRow() const;
    void SetTopRow(int v);
    int LeftCol() const;
    void SetLeftCol(int v);
    bool ShowGridLines() const;
    void SetShowGridLines(bool v);
    bool ShowRowHeading() const;
    void SetShowRowHeading(bool v);
    bool ShowColHeading() const;
    void SetShowColHeading(bool v);
    bool ShowZeroValues() const;
    void SetShowZeroValues(bool v);
    int HdrWidth() const;                // twips
    void SetHdrWidth(int v);
    int HdrHeight() const;
    void SetHdrHeight(int v);
    int ViewScale() const;
    void SetViewScale(int v);
    int FixedRow() const;
    void SetFixedRow(int v);
    int FixedRows() const;
    void SetFixedRows(int v);
    int FixedCol() const;
    void SetFixedCol(int v);
    int FixedCols() const;
    void SetFixedCols(int v);

    // --- sheets -----------------------------------------------------------------
    QString SheetName(int n) const;
    // Characters no sheet name may hold (: \ / ? * [ ]) become "_", the name is cut to 31
    // characters; EF1Error for an empty name or one another sheet has (case ignored).
    void SetSheetName(int n, const QString& name);
    int SheetByName(const QString& name) const;   // 0 when none (case ignored)
    bool SheetSelected(int n) const;
    void SetSheetSelected(int n, bool v);
    void InsertSheets(int pos, int count);        // new sheets before pos (pos = NumSheets+1 appends)
    void DeleteSheets(int pos, int count);        // the last sheet is never deleted
    void EditInsertSheets();                       // one new sheet before the current one; it becomes current
    void EditDeleteSheets();                       // deletes the current sheet
    const TF1Sheet& SheetData(int n) const;
    // Copies a whole sheet of another book (cells, formats, sizes, merges, objects, page
    // set-up, view flags, breaks) over sheet dstSheet of this book.
    void CopySheetFrom(TF1Handle src, int srcSheet, int dstSheet);

    // --- selection ------------------------------------------------------------------
    // Reference text of the selection ("$A$1:$C$4", "$5:$10,$B:$D").
    QString Selection() const;
    // A reference text, optionally with a sheet prefix, or a defined name: selects its
    // areas (switching to its sheet). EF1Error when neither.
    void SetSelection(const QString& ref);
    void SetSelection(int row1, int col1, int row2, int col2);
    int SelectionCount() const;
    // Area index (0-based) of the selection.
    void GetSelection(int index, int& row1, int& col1, int& row2, int& col2) const;
    int SelStartRow() const;
    int SelStartCol() const;
    int SelEndRow() const;
    int SelEndCol() const;
    // Active cell; setting it selects that cell (extended to its merged area).
    int Row() const;
    int Col() const;
    void SetActiveCell(int row, int col);
    void GetActiveCell(int& row, int& col) const;
    // First area of the selection extended to the merged areas it touches.
    TF1Range SelectionBlock() const;
    // The block the selection of one cell would be: the cell extended to the merged areas it
    // touches; the selection is left as it is.
    TF1Range CellBlock(int row, int col) const;

    // --- properties of the selection (read: active cell; write: every selected cell) ---
    QString Text() const;                 // formatted text of the active cell
    void SetText(const QString& v);       // constant text (no parsing)
    QString Entry() const;                // entry text of the active cell
    void SetEntry(const QString& v);      // typed entry into every selected cell
    QString Formula() const;
    void SetFormula(const QString& v);
    QString NumberFormat() const;
    void SetNumberFormat(const QString& v);
    // The number format in the user's notation: the user's decimal separator in place of
    // "." and the user's thousands separator (a blank when that is a space) in place of ",".
    QString NumberFormatLocal() const;
    void SetNumberFormatLocal(const QString& v);
    int HAlign() const;
    void SetHAlign(int v);
    int VAlign() const;
    void SetVAlign(int v);
    bool WordWrap() const;
    void SetWordWrap(bool v);
    QString FontName() const;
    void SetFontName(const QString& v);
    int FontSize() const;                 // twentieths of a point
    void SetFontSize(int v);              // points; negative = twentieths
    bool FontBold() const;
    void SetFontBold(bool v);
    bool FontItalic() const;
    void SetFontItalic(bool v);
    bool FontUnderline() const;
    void SetFontUnderline(bool v);
    bool FontStrikeout() const;
    void SetFontStrikeout(bool v);
    int FontCharSet() const;
    void SetFontCharSet(int v);
    uint32_t FontColor() const;
    void SetFontColor(uint32_t v);
    void SetPattern(int style, uint32_t fg, uint32_t bg);
    // Format object of the selection: the settings all selected cells share.
    TF1CellFormat GetCellFormat() const;
    // Applies the defined settings of fmt to every cell of the selection; merge/unmerge
    // and the inside borders act on each area of the selection.
    void SetCellFormat(const TF1CellFormat& fmt);
    // The validation pair (rule, prompt text) of the active cell / of the selection.
    void GetValidation(QString& rule, QString& text) const;
    void SetValidation(const QString& rule, const QString& text);

    // --- cells of the current sheet --------------------------------------------------
    // Formula text without "=" ("SUM(A1:A3)"); empty for a constant.
    QString FormulaRC(int row, int col) const;
    // Sets a formula ("=" optional); an empty text clears the cell's content. A formula that
    // cannot be parsed is kept as its text with the result #NAME? (never throws).
    void SetFormulaRC(int row, int col, const QString& formula);
    // Entry text: what a user would type to get the cell: "=" + formula, a number in the
    // user's notation, a date as "dd.mm.yyyy", or the text.
    QString EntryRC(int row, int col) const;
    // Typed entry: "=..." a formula; a number in the user's notation (also "12%",
    // "1 234,5"); "dd.mm.yyyy" a date (the cell gets a date format when it has "General");
    // "'" at the start keeps the rest as text; a cell formatted "@" keeps text as it is.
    void SetEntryRC(int row, int col, const QString& entry);
    // Formatted display text of the cell.
    QString TextRC(int row, int col) const;
    // A constant text, taken as it is.
    void SetTextRC(int row, int col, const QString& text);
    double NumberRC(int row, int col) const;   // 0 for texts and empty cells
    void SetNumberRC(int row, int col, double v);
    F1::ValueKind TypeRC(int row, int col) const;
    // Any sheet (1-based).
    QString TextSRC(int sheet, int row, int col) const;
    void SetTextSRC(int sheet, int row, int col, const QString& text);
    QString EntrySRC(int sheet, int row, int col) const;
    void SetEntrySRC(int sheet, int row, int col, const QString& entry);
    QString FormulaSRC(int sheet, int row, int col) const;
    double NumberSRC(int sheet, int row, int col) const;
    void SetNumberSRC(int sheet, int row, int col, double v);

    // Reading for renderers and writers (no selection change; sheet is 1-based).
    TF1CellValue CellValue(int sheet, int row, int col) const;
    // The effective format: the cell's own, else its row's, else its column's, else the default.
    const TF1Format& CellFormat(int sheet, int row, int col) const;
    uint32_t CellFormatId(int sheet, int row, int col) const;
    QString DisplayText(int sheet, int row, int col) const;
    TF1FormattedText DisplayTextEx(int sheet, int row, int col) const; // with the section colour
    QString FormulaText(int sheet, int row, int col) const;
    const TF1Format& FormatById(uint32_t id) const;
    const TF1FormatTable& Formats() const;
    QString StringById(uint32_t id) const;
    // The parsed number format of a format text (cached).
    const TF1NumberFormat& NumberFormatOf(const QString& format) const;

    // --- rows and columns of the current sheet ----------------------------------------
    int RowHeight(int row) const;                 // twips (automatic rows measured)
    void SetRowHeight(int row, int twips);
    void SetRowHeight(int row1, int row2, int twips);
    void SetRowHeightAuto(int row1, int row2);    // back to automatic height
    bool RowHidden(int row) const;
    void SetRowHidden(int row1, int row2, bool v);
    int ColWidth(int col) const;                  // in ColWidthUnits
    void SetColWidth(int col1, int col2, int width); // in ColWidthUnits
    int ColWidthTwips(int col) const;
    void SetColWidthTwips(int col1, int col2, int twips);
    bool ColHidden(int col) const;
    void SetColHidden(int col1, int col2, bool v);
    // Default column width of the current sheet, in ColWidthUnits.
    int DefaultColWidth() const;
    void SetDefaultColWidth(int width);
    // Widens columns col1..col2 to the widest formatted text of rows row1..row2.
    void SetColWidthAuto(int row1, int col1, int row2, int col2);
    // Widens a column to the formatted text of one of its cells and never narrows it: the
    // cell's SetColWidthAuto with the column's own width kept where that is the wider. A cell
    // merged across columns, or blank, leaves the column as it is.
    void WidenColToCell(int row, int col);
    // A report's cell write: the number (SetNumberRC) or the text taken as it is (SetTextRC) put
    // into the cell of the current sheet, found once; with widen the column is then widened to
    // it as WidenColToCell widens, from the cell just written (the caller knows the cell lies in
    // no merged block wider than its column).
    void FillNumberRC(int row, int col, double v, bool widen);
    void FillTextRC(int row, int col, const QString& text, bool widen);
    // The cell of the current sheet at row, col where the sheet holds one (a report's row copied
    // from its template holds its cells), else null: its format id is the cell's CellFormatId, and
    // FillNumberInto writes it as FillNumberRC would, without finding it again. The cell stays good
    // while no cell is added to or taken from its row.
    TF1Cell* HeldCellRC(int row, int col);
    // The same for a row's cells asked for left to right: next is the place after the cell found
    // last in the row (0 for its first), where the cell asked for next is looked for first.
    TF1Cell* HeldCellRC(int row, int col, size_t& next);
    void FillNumberInto(TF1Cell& cell, int row, int col, double v, bool widen);
    // (the text read where another keeps it: the book copies it only when it has no such text yet)
    void FillTextRC(int row, int col, QStringView text, bool widen);
    // The text written as FillTextRC writes it into a cell HeldCellRC gave.
    void FillTextInto(TF1Cell& cell, int row, int col, const QString& text, bool widen);
    void FillTextInto(TF1Cell& cell, int row, int col, QStringView text, bool widen);
    // Whether a merged area of the current sheet has a cell in the row: where none has, every
    // cell of the row is its own CellBlock.
    bool RowHoldsMerges(int row) const;
    // The height row needs for its fonts and wrapped texts (twips).
    int MeasureRowHeight(int row) const;
    // A cell measured without being written: the height (twips) a row of automatic height of the
    // current sheet takes for it alone in a column widthTwips wide, and the width (twips) the
    // automatic width of its column takes for it (0 for an empty text, which leaves a column as
    // it is). The cell has the default format with format's settings (SetCellFormat's way) and
    // the text as SetTextRC keeps it. The format joins the book's table.
    int LoneCellHeight(const TF1CellFormat& format, int widthTwips, const QString& text);
    // The same in two steps: the lone cell's format in the book's table, then the height of a
    // text in a cell of that format (the id stays good while Formats().Generation() does).
    uint32_t LoneCellFormatId(const TF1CellFormat& format);
    int LoneCellHeightOf(uint32_t formatId, int widthTwips, const QString& text) const;
    int LoneCellWidth(const TF1CellFormat& format, const QString& text);
    // Any sheet.
    int RowHeightOf(int sheet, int row) const;
    int ColWidthTwipsOf(int sheet, int col) const;
    // Row / column at a distance in twips from the top / left of the sheet (hidden rows
    // and columns take no space); the control's twips-to-row and twips-to-column.
    int TwipsToRow(int twips) const;
    int TwipsToCol(int twips) const;
    void TwipsToRC(int x, int y, int& row, int& col) const;
    // Rectangle of a block in twips from the sheet's top-left corner.
    void RangeToTwips(int row1, int col1, int row2, int col2, int& x, int& y, int& w, int& h) const;
    // Twips of one character width unit of ColWidthUnitsChars (1/256 of the "0" width).
    double TwipsPerCharUnit() const;

    // --- structure ---------------------------------------------------------------
    void InsertRange(int row1, int col1, int row2, int col2, int kind);
    void DeleteRange(int row1, int col1, int row2, int col2, int kind);
    void ClearRange(int row1, int col1, int row2, int col2, int kind);
    // Copies the block src(srow1..scol2) of the book of handle src (any sheet: its current
    // one) to this book's current sheet at drow1/dcol1: values, formulas (relative
    // references shifted), formats, row heights (whole rows), column widths (whole
    // columns), merged areas and validation pairs. The block is repeated when the
    // destination is a multiple of it.
    void CopyRange(int drow1, int dcol1, int drow2, int dcol2, TF1Handle src,
                   int srow1, int scol1, int srow2, int scol2);
    // Moves the block (cut and paste) inside the current sheet.
    void MoveRange(int row1, int col1, int row2, int col2, int drow, int dcol);

    // --- clipboard ------------------------------------------------------------------
    // One internal clipboard for all books of the process, plus plain text (tab-separated
    // display texts) for the system clipboard.
    void EditCopy();
    void EditCut();                  // the cells are cleared when pasted, as the control does
    void EditPaste();                // at the active cell
    void EditPasteValues();
    bool CanEditPaste() const;
    static void ClearClipboard();
    static QString ClipboardText();

    // --- defined names ---------------------------------------------------------------
    // Names are book-wide; "Print_Area" and "Print_Titles" are those of the current sheet.
    int DefinedNameCount() const;
    QString DefinedNameByIndex(int index) const;   // 1-based
    // Whether one of the names DefinedNameByIndex lists is spelled exactly so.
    bool HasDefinedName(const QString& name) const;
    QString DefinedName(const QString& name) const; // definition ("Лист1!$5:$10"); empty when none
    void SetDefinedName(const QString& name, const QString& definition);
    void DeleteDefinedName(const QString& name);
    std::vector<TF1DefinedName> DefinedNames() const; // book-wide names (without the print names)

    // --- page set-up and breaks -----------------------------------------------------------
    TF1PageSetup GetPageSetup() const;
    TF1PageSetup GetPageSetup(int sheet) const;
    void SetPageSetup(const TF1PageSetup& ps);
    void SetPageSetup(int sheet, const TF1PageSetup& ps);
    QString PrintArea() const;
    void SetPrintArea(const QString& ref);
    QString PrintTitles() const;
    void SetPrintTitles(const QString& ref);
    void SetPrintAreaFromSelection();
    // Page breaks of the current sheet: the first break after the number (0 = none).
    int NextRowPageBreak(int row) const;
    int NextColPageBreak(int col) const;
    void AddRowPageBreak(int row);
    void AddColPageBreak(int col);
    void RemoveRowPageBreak(int row);
    void RemoveColPageBreak(int col);

    // --- drawing objects of the current sheet -------------------------------------------
    int ObjFirstID() const;                        // -1 when none
    int ObjNextID(int id) const;                   // -1 after the last
    int ObjType(int id) const;
    QString ObjName(int id) const;
    void SetObjName(int id, const QString& name);
    void ObjGetPos(int id, double& x1, double& y1, double& x2, double& y2) const;
    void ObjSetPos(int id, double x1, double y1, double x2, double y2);
    void ObjGetCell(int id, int& row, int& col) const; // the anchor's top-left cell (1-based)
    // Combo box items and the selected item (0-based); setting the selection emits ObjValueChanged.
    QStringList ObjItems(int id) const;
    void SetObjItems(int id, const QStringList& items);
    int ObjValue(int id) const;
    void SetObjValue(int id, int value);
    QByteArray ObjPicture(int id) const;
    const TF1DrawingObject* ObjData(int id) const;
    // New objects; the anchor is zero-based and fractional (see TF1DrawingObject).
    int AddPicture(const QByteArray& image, double x1, double y1, double x2, double y2);
    int AddComboBox(const QStringList& items, double x1, double y1, double x2, double y2);
    int AddObject(const TF1DrawingObject& obj);    // its Id is assigned
    void DeleteObject(int id);
    void ObjSelect(int id);                        // selects one object (deselects the cells' objects)
    void ObjDeselectAll();
    int ObjSelectionCount() const;
    int ObjSelection(int index) const;             // id of the index-th selected object
    // Objects are copied and pasted through the internal clipboard like cells.
    void ObjCopySelected();
    bool ObjCanPaste() const;
    void ObjPaste();                               // the pasted objects become selected

    // --- files ----------------------------------------------------------------------
    // Reads a workbook file; fileType receives its type. EF1Error with a Russian message
    // for a missing, unreadable or damaged file; the book is unchanged then.
    void ReadEx(const QString& path, int& fileType);
    void Read(const QString& path);
    // Writes the book. F1::FileVTS is written here (atomically, never half-written);
    // other types go to the foreign writer (EF1Error when none is registered).
    void WriteEx(const QString& path, int fileType) const;
    // The ".vts" XML text of the book, and reading one.
    QByteArray SaveToVts() const;
    void LoadFromVts(const QByteArray& data); // EF1Error when damaged; book unchanged then
    static void SetForeignWriter(TF1ForeignWriter writer);
    static void SetForeignReader(TF1ForeignReader reader);

signals:
    // After every recalculation of the book's formulas.
    void EndRecalc();
    // A drawing object's value (the selected item of a combo box) changed.
    void ObjValueChanged(int id);
    // Something in the book changed (cells, formats, structure).
    void Changed();

protected:
    // Changed goes out only while something listens to it: a report fills its book unwatched.
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    friend class TF1BookData;
    std::unique_ptr<TF1BookData> d;
    // How many connections Changed has: none, and a change emits nothing. Kept by the book, not
    // by its workbook, which AttachToSS hands from one book to another.
    std::atomic<int> FChangedListeners = 0;
};
