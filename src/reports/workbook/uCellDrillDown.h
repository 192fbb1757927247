#pragma once
// TCellDrillDown: what a filled book shown in the spreadsheet editor does behind its cells.
// A double click opens the object behind a cell (through the link table the book filled, or
// the cell's tag: a reporting-form line code in square brackets, a reference element, a
// register row or a document by id) through the console's opening hooks, after the user's
// read right on the object's key; a cell tagged in braces asks for a value or a reference
// element and spreads it one character per box, as paper forms do; hand-filled tables get
// rows added and deleted.

#include <QString>

#include <functional>
#include <map>

class QObject;
class TF1Book61;
namespace cds { class ClientDataSet; }

// The fields of a tag in braces: {Book, Col1, Field1, Col2, Field2, Range, Type, Filler}.
struct TCellTag {
    QString Book, Col1, Field1, Col2, Field2, Range, Type, Filler;
};

class TCellDrillDown
{
public:
    explicit TCellDrillDown(TF1Book61& book);

    cds::ClientDataSet* LinkTable = nullptr;   // the window's link table (none: no links)
    QObject* OwnerAggregate = nullptr;         // the window's owner, for form-line breakdowns

    // The code of a cell in the link table: sheet, "|", row and column with 10 digits.
    static QString CellCode(const QString& sheet, int row, int col);
    // The link list of a cell of the current sheet: its own entry, else its row's (column 1).
    bool FindLink(int row, int col, QString& value) const;
    // The pointer decision: whether the cell has a link of its own or its row's.
    bool IsLinked(int row, int col) const { QString v; return FindLink(row, col, v); }

    // The double click on a cell; true when something was opened or asked.
    bool DoubleClick(int row, int col, bool editMode);
    // A character typed into the current cell: true (the key consumed) when the cell is tagged
    // in braces and the tag's dialog ran.
    bool TypeIntoCell(const QString& typed);

    // Splits the text between the first "{" and the first "}" at ",", each field trimmed.
    static bool ParseTag(const QString& text, TCellTag& tag);
    // "A".."Z" 1..26, two letters XY (X)*26+(Y); anything else, or a column past the sheet, 0.
    static int ColumnNumberFromLetters(const QString& letters);
    // The value-input or reference part of a tag on a row, then spreading over its boxes.
    void ChooseCellFromReference(int row, const TCellTag& tag, const QString& initialText);
    // Fits the height of a row to a text in a wrapped merged cell of it.
    void FitMergedRowHeight(int row, int col, const QString& text);

    // Hand-filled tables: a copy of the selected rows inserted below them (tags included);
    // the selected rows deleted.
    void AddHandTableRow();
    void DelHandTableRow();

    // Chooses an element of a reference book: fields gets, for each key asked ("_CODE_"),
    // the chosen element's value. False when nothing was chosen. By default the book's own
    // choice window; tests set their own.
    using TChooseElement = std::function<bool(QObject* owner, const QString& tableKey, std::map<QString, QString>& fields)>;
    static TChooseElement ChooseElementHook;
    // The hook when set, else the book's own choice window.
    static bool ChooseElement(QObject* owner, const QString& tableKey, std::map<QString, QString>& fields);

private:
    // Reads the right and the key's place in the data dictionary before opening.
    static bool MayOpen(const QString& key);
    void SpreadValue(int row, const TCellTag& tag, QString value, int first, int last);
    bool BoxStart(int row, int col, int& width) const;

    TF1Book61& FBook;
};
