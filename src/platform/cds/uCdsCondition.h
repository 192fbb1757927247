// Conditions: the selection and filter texts of the program (the SQL condition language
// of Firebird dialect 1), parsed once and evaluated per row against any row accessor.
//
// Grammar (keywords and column names in any case):
//   condition  := or
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | primary
//   primary    := "(" condition ")"
//               | operand ( "=" | "<>" | "!=" | "<" | ">" | "<=" | ">=" ) operand
//               | operand IS [NOT] NULL
//               | operand [NOT] IN "(" operand { "," operand } ")"
//               | operand [NOT] LIKE operand
//               | operand [NOT] STARTING [WITH] operand
//   operand    := column | number | 'text' | "text" | NULL | "(" operand ")"
//   number     := [-] digits [ "." digits ]
// Quotes inside a text are doubled ('O''Brien'). Column names are letters (Latin or
// Cyrillic), digits and "_", not starting with a digit, not a keyword.
//
// Meaning, as the SQL server has it:
//   - a column compared with a literal: the literal is converted to the column's type
//     once, when the condition is bound (texts "dd.MM.yyyy" / "d.M.yyyy" / "dd.MM.yy" /
//     "yyyy-MM-dd" to dates, texts to numbers, "1"/"0" to booleans); a literal that does
//     not convert is refused by Bind with a ConditionError, as the server refuses it;
//   - a text column against a number compares the text as a number (rows whose text is
//     not a number do not match);
//   - texts compare case-sensitively, with trailing blanks ignored;
//   - LIKE: "%" any run of characters, "_" one character, case-sensitive;
//     STARTING WITH: the text begins with the operand, case-sensitive;
//   - null: every comparison with null is unknown; NOT unknown is unknown; a row is
//     accepted only when the whole condition is true.
#pragma once

#include "platform/cds/uCdsTypes.h"

#include <memory>
#include <vector>

namespace cds {

// A text that is not a condition: the message names what is wrong and `position` is the
// 0-based character offset in the text where it was noticed.
class ConditionError : public Error {
public:
    ConditionError(QString message, int position, QString text);
    int position() const noexcept { return m_position; }
    const QString &text() const noexcept { return m_text; }

private:
    int m_position;
    QString m_text;
};

// The row that a condition is evaluated on. Columns are numbered by the accessor.
class RowAccessor {
public:
    virtual ~RowAccessor() = default;
    // Column number of a name (case-insensitive), or -1 when there is no such column.
    virtual int ColumnIndex(QStringView name) const = 0;
    virtual FieldType ColumnType(int column) const = 0;
    // The value of a column in the current row.
    virtual Value ColumnValue(int column) const = 0;

    // Typed reads for speed; the defaults go through ColumnValue. Accessors over typed
    // storage override them to avoid building a Value per cell.
    virtual bool IsNull(int column) const { return ColumnValue(column).isNull(); }
    // Integer: the number; Boolean: 1/0; Date: the Julian day; DateTime: DateTimeToMs.
    virtual qint64 IntValue(int column) const;
    virtual double FloatValue(int column) const { return ColumnValue(column).toDouble(); }
    // String, Memo: the text, valid until the next call on this accessor.
    virtual QStringView TextValue(int column) const;

private:
    mutable QString m_textBuffer;
};

namespace detail { struct ConditionNode; struct ConditionProgram; }

class Condition {
public:
    Condition();  // the empty condition: accepts every row
    ~Condition();
    Condition(const Condition &);
    Condition &operator=(const Condition &);
    Condition(Condition &&) noexcept;
    Condition &operator=(Condition &&) noexcept;

    // Parses `text`. A blank text gives the empty condition. Throws ConditionError.
    static Condition Parse(const QString &text);

    bool IsEmpty() const;
    const QString &Text() const;
    // Upper-cased names of the columns the condition uses, each once, in order of use.
    QStringList ColumnNames() const;

    // A term "column = literal" (either way round, the column's name upper-cased, the literal a
    // number or a text as written): every row the condition accepts has that value.
    struct Equality {
        QString Column;
        Value Literal;
    };
    // The equalities of the condition's top-level AND and of the ANDs nested in it; none when an
    // OR joins the top level. Other terms (NOT, IN, other comparisons, comparisons with null)
    // are left out.
    std::vector<Equality> Equalities() const;

    // Resolves the column names against `layout` (names, types). Throws ConditionError
    // naming the first unknown column. Evaluate binds itself on first use; call Bind again
    // when the same condition is used on rows of another layout.
    void Bind(const RowAccessor &layout);
    bool IsBound() const;

    // True when the current row of `row` satisfies the condition (the empty condition
    // accepts every row). `row` must have the layout the condition was bound to.
    bool Evaluate(const RowAccessor &row) const;

private:
    QString m_text;
    std::shared_ptr<const detail::ConditionNode> m_root;  // immutable once parsed
    mutable std::unique_ptr<detail::ConditionProgram> m_bound;
};

}  // namespace cds
