#pragma once
// TCellTagCommands: the template designer's commands on the cell tags of a book (the tags live
// in the validation texts of the cells): editing the tag of the selection, copying it down or
// right with its number counted on, the whole-sheet passes between cell texts and tags, the
// numbering of a reporting form's input cells, the value-input and reference-book tags in
// braces, text turned into a formula, and names dropped from the field panel into cells.

#include <QString>

class TF1Book61;

class TCellTagCommands
{
public:
    explicit TCellTagCommands(TF1Book61& book);

    // The validation text of the selection's cell format.
    QString SelectionTag() const;
    // F4: the tag of the selection asked in an input box; true when written.
    bool FormatCellsValid();
    // Ctrl+3: the entry of the first selected cell becomes the tag (empty rule).
    void CellToValid();
    // Ctrl+D / Ctrl+R: the tag copied one row down / one column right, its number counted on.
    bool CopyValDown();
    bool CopyValRight();
    // "Переменная -> Ограничение": cells holding "&name&" get the tag "[name]".
    void CellToValidation();
    // "Ограничение -> Переменная": tags with "[" or "<" become the cells' texts (after the question).
    bool ValidationToCell();
    // Ctrl+Shift+F5: tagged input cells without a formula numbered 1, 2, 3 ... in row order.
    void FillValidationNumbers();
    // "Добавить диалог ввода значения" and "Добавить справочник" over the selection's first range.
    bool AddCellDialog();
    bool AddReference(QObject* owner);
    // "Текст -> Формула" over the selection's first range.
    void TextToFormula();
    // A dropped name written into a cell (asking whether to add it to what the cell holds).
    void DropOnCell(int row, int col, const QString& text);

    // The tag of a cell with the part in braces replaced by a new one.
    static QString WithBraces(const QString& tag, const QString& braces);

private:
    // Runs a pass over every cell of the current sheet with its status line; the step says
    // whether the cell was processed; errors ask whether to go on.
    template <class Step> void Pass(const QString& statusFormat, Step step);
    bool CopyVal(bool down);
    void WriteTagOverRange(const QString& braces);
    void UsedPart(int r1, int c1, int& r2, int& c2) const;

    TF1Book61& FBook;
};
