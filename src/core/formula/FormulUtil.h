#pragma once
// TFormula evaluates a text expression when its text is assigned.
//
// An arithmetic expression ("+", "-", "*", "/", parentheses, numbers with "." or "," as the decimal
// point, one-argument functions of the UserFunctions table) gives Value; a logical expression
// (comparisons <, <=, =, >=, >, <> joined with И, ИЛИ and НЕ) gives LogicalResult. A faulty text
// gives ErrorCode 1..9 and ErrorPosition, the 1-based position of the fault in the text as assigned
// (0 when the fault has no position). The evaluator knows no variables: every name must be a
// function of the table.
//
// Capacities: a compiled program holds at most MaxOperations operations, MaxNumbers numbers and
// MaxFunctions function calls and runs on a stack of MaxStack values; parentheses nest at most
// MaxNesting deep and a text is at most MaxTextLength characters long. A text beyond any of them
// gives ErrorCode 9 (position 0) instead of a wrong or partial result. A result that is not a
// finite number (division by zero, an invalid argument of a function, an overflow) gives 8.

#include <QObject>
#include <QString>

class TFormula : public QObject
{
    Q_OBJECT
public:
    enum TErrorCode : quint8 {
        ErrNone = 0,
        ErrInvalidCharacter = 1, // one of & ^ ! # $ ? { }
        ErrUnknownFunction = 2,  // a name not in the table, or a point right after a name
        ErrBadNumber = 3,        // a second decimal point in one number
        ErrMissingOperator = 4,  // two operands without an operator between them
        ErrParentheses = 5,      // unbalanced parentheses
        ErrMissingNumber = 6,    // an operator out of place
        ErrStructure = 7,        // a comparison, И, ИЛИ or НЕ out of place
        ErrDomain = 8,           // division by zero, invalid function argument, overflow
        ErrTooComplex = 9,       // beyond the evaluator's capacities
    };

    static constexpr int MaxOperations = 401;
    static constexpr int MaxNumbers = 201;
    static constexpr int MaxFunctions = 201;
    static constexpr int MaxStack = 11;
    static constexpr int MaxNesting = 255;
    static constexpr int MaxTextLength = 65535;

    explicit TFormula(QObject* parent = nullptr);

    // Assigns the text and evaluates it.
    void SetText(const QString& text);
    const QString& Text() const { return FText; }

    bool IsLogical() const { return FIsLogical; }
    long double Value() const { return FValue; }
    bool LogicalResult() const { return FLogicalResult; }
    quint8 ErrorCode() const { return FErrorCode; }
    quint16 ErrorPosition() const { return FErrorPosition; }

    // The message that the console shows for an error code (empty for 0 and unknown codes).
    static QString ErrorText(int code);

private:
    QString FText;
    bool FIsLogical = false;
    long double FValue = 0;
    bool FLogicalResult = false;
    quint8 FErrorCode = 0;
    quint16 FErrorPosition = 0;
};
