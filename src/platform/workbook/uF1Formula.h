#pragma once
// Formulas of the workbook: parsing into a compiled program, evaluation, the text of a
// program at a cell, and the adjustment of references when rows, columns or cells are
// inserted or deleted.
//
// A program keeps relative references as offsets from its cell, so that one program
// serves every copy of a formula in a block of copied rows (the book interns programs).
// Syntax: A1 references with "$", ranges "A1:B3", whole rows "1:3" and columns "A:C",
// sheet-qualified references "Лист1!A1" and "'Лист 1'!A1:B2" (an external book prefix
// "[name]" is ignored), defined names, numbers, "text" literals, TRUE/FALSE, error
// literals, operators + - * / ^ & % = <> < > <= >=, and functions.

#include "platform/workbook/uF1Types.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A value during evaluation.
struct TF1EvalValue {
    enum Kind : uint8_t { Empty, Number, Text, Bool, Error, Range } K = Empty;
    double Num = 0;
    QString Str;
    F1::CellError Err = F1::CellError::None;
    int Sheet = -1;          // Range: 0-based sheet index
    TF1Range Rng;

    static TF1EvalValue Number_(double v) { TF1EvalValue r; r.K = Number; r.Num = v; return r; }
    static TF1EvalValue Text_(const QString& s) { TF1EvalValue r; r.K = Text; r.Str = s; return r; }
    static TF1EvalValue Bool_(bool b) { TF1EvalValue r; r.K = Bool; r.Num = b ? 1 : 0; return r; }
    static TF1EvalValue Error_(F1::CellError e) { TF1EvalValue r; r.K = Error; r.Err = e; return r; }
};

// What the evaluator asks of the book.
class TF1EvalContext {
public:
    virtual ~TF1EvalContext() = default;
    // Value of a cell (formulas evaluated as needed); sheet is 0-based.
    virtual TF1EvalValue CellValue(int sheet, int row, int col) = 0;
    // Calls f for every non-empty cell of the block (row by row).
    virtual void ForEachValue(int sheet, const TF1Range& r, const std::function<void(const TF1EvalValue&)>& f) = 0;
    // 0-based index of a sheet by name (case ignored), -1 when none.
    virtual int SheetIndex(const QString& name) const = 0;
    // A defined name's first area; false when unknown.
    virtual bool ResolveName(const QString& name, int& sheet, TF1Range& r) const = 0;
};

// One reference of a program: row/column absolute or an offset from the formula's cell.
struct TF1FormulaRef {
    int Row = 0, Col = 0;             // absolute value, or offset when relative
    bool AbsRow = false, AbsCol = false;
    bool WholeCol = false;            // "A:B" (no row)
    bool WholeRow = false;            // "1:3" (no column)
};

struct TF1FormulaOp {
    enum OpCode : uint8_t {
        Num, Str, Bool, Err, Ref, Area, Name, Neg, Plus, Percent,
        Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge, Func, Paren
    };
    OpCode Code = Num;
    double Number = 0;
    int Index = 0;        // Str / Name: string index; Func: function id; Err: CellError
    int Argc = 0;         // Func
    int SheetIdx = -1;    // Ref / Area: index into Strings of the sheet name; -1 = own sheet
    TF1FormulaRef A, B;   // Ref: A; Area: A:B
};

// A compiled formula. Immutable once built; shared between cells.
class TF1FormulaProgram {
public:
    std::vector<TF1FormulaOp> Ops;
    std::vector<QString> Strings;
    QString InvalidText;      // a formula that did not parse: kept as written, evaluates to #NAME?

    bool IsValid() const { return InvalidText.isEmpty(); }
    // Canonical key (equal programs have equal keys).
    QByteArray Key() const;
};

// A structural change of a sheet, for adjusting references.
struct TF1StructChange {
    QString SheetName;        // the changed sheet
    bool Rows = true;         // rows move (insert/delete rows, or cells shifted vertically)
    bool Insert = true;
    int At = 0;               // first inserted / deleted row (or column)
    int Count = 0;
    // Band of the shift: for whole rows/columns the whole sheet; for cells shifted
    // vertically the columns Band1..Band2, horizontally the rows Band1..Band2.
    int Band1 = 1, Band2 = 0; // Band2 = 0: no band (whole rows / columns)
};

namespace F1Formula {

// Parses a formula (with or without "="). Never throws: a text that does not parse gives
// a program with InvalidText set.
std::shared_ptr<const TF1FormulaProgram> Compile(const QString& text, int row, int col);
// The formula text (without "=") of a program at a cell.
QString Decompile(const TF1FormulaProgram& p, int row, int col);
// Evaluates a program at a cell of sheet (0-based).
TF1EvalValue Evaluate(const TF1FormulaProgram& p, int sheet, int row, int col, TF1EvalContext& ctx);
// A program for the formula moved from (oldRow, oldCol) to (newRow, newCol) of the sheet
// named ownSheet, with references into the changed sheet adjusted; nullptr when nothing
// changes. References to deleted cells become #REF!.
std::shared_ptr<const TF1FormulaProgram> Adjust(const TF1FormulaProgram& p, const QString& ownSheet,
                                                int oldRow, int oldCol, int newRow, int newCol,
                                                const TF1StructChange& ch);
// Adjusts a block for a structural change; false when the block is deleted entirely.
bool AdjustRange(TF1Range& r, const TF1StructChange& ch);
// Renames a sheet inside references; nullptr when the program does not name it.
std::shared_ptr<const TF1FormulaProgram> RenameSheet(const TF1FormulaProgram& p, const QString& oldName,
                                                     const QString& newName);
// Whether the function name is known.
bool IsFunction(const QString& name);

} // namespace F1Formula
