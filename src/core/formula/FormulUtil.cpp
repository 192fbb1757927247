/*
 * Checks and evaluates a formula typed as text, giving a number or a truth value, or an error code
 * with a position. SetText does it all at once: PrePass drops blanks and turns word and
 * two-character operators into single signs, then a text with logical signs goes to
 * TLogicalCompiler and a plain one to EvaluateArithmetic. The arithmetic path checks and rewrites
 * the text, compiles it to postfix operations and runs them on a stack; the logical path uses it
 * for both sides of a comparison. Stages report through TFault, where code 0 means success.
 */
#include "core/formula/FormulUtil.h"

#include "core/formula/UserFunctions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace FormulUtil {

// A failure found while checking, compiling or running: the code and the position counted in
// the text without blanks (0 for none).
struct TFault
{
    int Code = 0;
    int Position = 0;
};

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Capitals as the single-byte Cyrillic code page knows them: Latin and Cyrillic letters only.
QChar UpperCase(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= 0x0430 && u <= 0x045F) || u == 0x0491)
        return c.toUpper();
    return c;
}

// Length of a piece of the rewritten text as it was written by the user (without blanks): the
// one-character operators stand for "НЕ", "<>", "<=", ">=" (two characters) and "ИЛИ" (three).
int ExpandedLength(QStringView s)
{
    int n = int(s.size());
    for (QChar c : s) {
        // 1$2 has three characters here but counts as four, since it was typed as 1<=2.
        if (c == u'!' || c == u'#' || c == u'$' || c == u'?')
            n += 1;
        else if (c == u'^')
            n += 2;
    }
    return n;
}

// ---- pre-pass -----------------------------------------------------------------------------------

struct TPrePass
{
    QString Out;
    bool Logical = false;
    TFault Fault; // error 1, position in the text as assigned
};

TPrePass PrePass(const QString& text)
{
    TPrePass r;
    // The blank added at the end flushes the last word through the same branch as the other
    // separators.
    const QString src = text + u' ';
    // Holds letters not yet written out, or an operator sign that the next character may still
    // complete.
    QString word;
    // These signs serve as inner marks, the operators after rewriting and the braces around
    // function calls, so they may not occur in the typed text.
    static const QString invalid = QStringLiteral("&^!#$?{}");
    for (qsizetype i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        const bool last = i == src.size() - 1;
        if (c == u' ' || c == u'(' || c == u')' || c == u'*' || c == u'+' || c == u'-' || c == u'/'
            || IsDigit(c)) {
            // Only a whole word becomes an operator, which is why this waits for a separator: 1>0
            // И 2>1 comes out as 1>0&2>1.
            if (word == u"И") {
                word = QStringLiteral("&");
                r.Logical = true;
            } else if (word == u"ИЛИ") {
                word = QStringLiteral("^");
                r.Logical = true;
            } else if (word == u"НЕ") {
                word = QStringLiteral("!");
                r.Logical = true;
            }
            // A blank inside the text writes nothing out, so a sign split by one is still joined:
            // < = gives $ just as <= does.
            if (c == u' ' && !last)
                continue;
            r.Out += word;
            if (c != u' ')
                r.Out += c;
            word.clear();
        } else if (c == u'<') {
            r.Logical = true;
            r.Out += word;
            word = QStringLiteral("<");
        } else if (c == u'=') {
            r.Logical = true;
            if (word.isEmpty())
                word = QStringLiteral("=");
            else if (word == u"<")
                word = QStringLiteral("$");
            else if (word == u">")
                word = QStringLiteral("?");
            else {
                r.Out += word;
                word = QStringLiteral("=");
            }
        } else if (c == u'>') {
            r.Logical = true;
            if (word == u"<")
                word = QStringLiteral("#");
            else {
                r.Out += word;
                word = QStringLiteral(">");
            }
        } else if (invalid.contains(c)) {
            // This position already refers to the text as assigned, so SetText stores it without
            // mapping.
            r.Fault = {TFormula::ErrInvalidCharacter, int(i) + 1};
            return r;
        } else {
            // A word after И, ИЛИ or НЕ is a word of its own ("И НЕ" is two operators).
            if (word == u"&" || word == u"^" || word == u"!") {
                r.Out += word;
                word.clear();
            }
            word += UpperCase(c);
        }
    }
    return r;
}

// The structure of a logical expression: comparisons, И, ИЛИ and НЕ in their places.
TFault CheckLogicalStructure(QStringView s)
{
    // The two flags describe the current term: whether its comparison sign was seen, and whether
    // something stands on the present side of it. И and ИЛИ clear both. Parentheses are passed
    // over, as their nesting is settled later in Part.
    bool comparison = false;
    bool operand = false;
    int extra = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const TFault fault{TFormula::ErrStructure, int(i) + 1 + extra};
        if (c == u'!') {
            if (comparison || operand)
                return fault;
            extra += 1;
        } else if (c == u'<' || c == u'=' || c == u'>' || c == u'#' || c == u'$' || c == u'?') {
            if (!operand || comparison)
                return fault;
            comparison = true;
            operand = false;
            if (c == u'#' || c == u'$' || c == u'?')
                extra += 1;
        } else if (c == u'&' || c == u'^') {
            if (!comparison || !operand)
                return fault;
            comparison = operand = false;
            if (c == u'^')
                extra += 2;
        } else if (c != u'(' && c != u')') {
            operand = true;
        }
    }
    // The last term must be complete too. 1<=2И3 arrives as 1$2&3, lacks its second comparison and
    // is reported at 5 + 1 = 6, the place of the 3 as typed; extra holds the characters the
    // rewriting took out.
    if (!comparison || !operand)
        return {TFormula::ErrStructure, int(s.size()) + extra};
    return {};
}

// ---- arithmetic ---------------------------------------------------------------------------------

// Rewrites an arithmetic text for the compiler: names become "{NAME(...)}", decimal commas points.
TFault CheckArithmetic(QStringView s, QString& out)
{
    enum class TPrev { Start, Number, Name, Operator, Open, Close };
    TPrev prev = TPrev::Start;
    int depth = 0;
    bool point = false;
    QString name;
    std::vector<int> callDepths; // the depth of each open function argument
    out.clear();

    // A name without parentheses is a call without an argument: for a known function F, F+1
    // becomes {F()}+1.
    const auto closeName = [&](int position) -> TFault {
        if (!FindUserFunction(name))
            return {TFormula::ErrUnknownFunction, position};
        out += QStringLiteral("()}");
        return {};
    };

    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const int pos = int(i) + 1;
        if (IsDigit(c)) {
            if (prev == TPrev::Name) {
                name += c;
                out += c;
            } else if (prev == TPrev::Close) {
                return {TFormula::ErrMissingOperator, pos};
            } else {
                // A new number may have a point again; within one number the flag stays set, so
                // that 1.2.3 is refused.
                if (prev != TPrev::Number)
                    point = false;
                out += c;
                prev = TPrev::Number;
            }
        } else if (c == u'.' || c == u',') {
            if (prev == TPrev::Name)
                return {TFormula::ErrUnknownFunction, pos};
            if (prev == TPrev::Close)
                return {TFormula::ErrMissingOperator, pos};
            if (prev == TPrev::Number) {
                if (point)
                    return {TFormula::ErrBadNumber, pos};
                out += u'.';
            } else {
                // A number that starts with its point gets a zero in front: ,5 becomes 0.5.
                out += QStringLiteral("0.");
                prev = TPrev::Number;
            }
            point = true;
        } else if (c == u'(') {
            if (prev == TPrev::Number || prev == TPrev::Close)
                return {TFormula::ErrMissingOperator, pos};
            // Passing a limit is not the fault of one place in the text, so it is reported with
            // position 0.
            if (++depth > TFormula::MaxNesting)
                return {TFormula::ErrTooComplex, 0};
            if (prev == TPrev::Name) {
                if (!FindUserFunction(name))
                    return {TFormula::ErrUnknownFunction, pos};
                // Remembered so that the matching parenthesis also gets the closing brace: in
                // F((1+2)*3) the inner pair closes at depth 2 and the call at depth 1, giving
                // {F((1+2)*3)}.
                callDepths.push_back(depth);
            }
            out += c;
            prev = TPrev::Open;
        } else if (c == u')') {
            if (depth == 0)
                return {TFormula::ErrParentheses, pos};
            if (prev == TPrev::Operator)
                return {TFormula::ErrMissingNumber, pos};
            if (prev == TPrev::Name)
                if (const TFault f = closeName(pos); f.Code)
                    return f;
            out += c;
            if (!callDepths.empty() && callDepths.back() == depth) {
                out += u'}';
                callDepths.pop_back();
            }
            --depth;
            prev = TPrev::Close;
        } else if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
            // Only a minus may open the text or a parenthesis. After another operator even a minus
            // is refused, so 2*-3 has to be written 2*(-3).
            if ((prev == TPrev::Start || prev == TPrev::Open) && c != u'-')
                return {TFormula::ErrMissingNumber, pos};
            if (prev == TPrev::Operator)
                return {TFormula::ErrMissingNumber, pos};
            if (prev == TPrev::Name)
                if (const TFault f = closeName(pos); f.Code)
                    return f;
            out += c;
            prev = TPrev::Operator;
        } else {
            if (prev == TPrev::Number || prev == TPrev::Close)
                return {TFormula::ErrMissingOperator, pos};
            if (prev != TPrev::Name) {
                name.clear();
                out += u'{';
            }
            name += c;
            out += c;
            prev = TPrev::Name;
        }
    }
    const int end = int(s.size());
    if (prev == TPrev::Name)
        if (const TFault f = closeName(end); f.Code)
            return f;
    if (prev == TPrev::Operator)
        return {TFormula::ErrMissingNumber, end};
    if (depth > 0)
        return {TFormula::ErrParentheses, end};
    return {};
}

enum class TOpKind : quint8 { Push, Subtract, Add, Multiply, Divide, Call };

// A program in postfix order. Numbers and Functions are read in step with the Push and Call
// entries of Ops, so the three lists must be filled in the same order.
struct TArithmeticProgram
{
    std::vector<TOpKind> Ops;
    std::vector<long double> Numbers;
    std::vector<TUserFunction> Functions;
};

class TArithmeticCompiler
{
public:
    explicit TArithmeticCompiler(TArithmeticProgram& program) : FProgram(program) {}

    TFault Compile(QStringView s) { return Part(s); }

private:
    TFault Emit(TOpKind op)
    {
        if (int(FProgram.Ops.size()) >= TFormula::MaxOperations)
            return {TFormula::ErrTooComplex, 0};
        FProgram.Ops.push_back(op);
        return {};
    }

    TFault PushNumber(long double value)
    {
        if (int(FProgram.Numbers.size()) >= TFormula::MaxNumbers)
            return {TFormula::ErrTooComplex, 0};
        FProgram.Numbers.push_back(value);
        return Emit(TOpKind::Push);
    }

    // The split position: the first of the two operators found from the right at depth 0.
    static qsizetype FindSplit(QStringView s, QChar a, QChar b)
    {
        // Braces count as well as parentheses, so an operator inside a call's argument is not
        // taken.
        int level = 0;
        for (qsizetype i = s.size() - 1; i >= 0; --i) {
            const QChar c = s[i];
            if (c == u')' || c == u'}')
                ++level;
            else if (c == u'(' || c == u'{')
                --level;
            else if (level == 0 && (c == a || c == b))
                return i;
        }
        return -1;
    }

    TFault Part(QStringView s)
    {
        // Sums are split before products because they bind weaker, and from the right so that
        // equal operators group to the left: 8-3-2 is cut at the last minus into (8-3)-2 = 3.
        // Operands are emitted before their operator, so 1+2*3 gives Push, Push, Push, Multiply,
        // Add.
        qsizetype split = FindSplit(s, u'+', u'-');
        if (split < 0)
            split = FindSplit(s, u'*', u'/');
        if (split >= 0) {
            if (TFault f = Part(s.first(split)); f.Code)
                return f;
            if (TFault f = Part(s.sliced(split + 1)); f.Code)
                return f;
            switch (s[split].unicode()) {
            case u'+': return Emit(TOpKind::Add);
            case u'-': return Emit(TOpKind::Subtract);
            case u'*': return Emit(TOpKind::Multiply);
            default: return Emit(TOpKind::Divide);
            }
        }
        // The empty left side of a leading minus counts as 0, so -5 runs as 0-5. Empty parentheses
        // and a call without an argument give 0 as well.
        if (s.isEmpty())
            return PushNumber(0);
        if (s.front() == u'{') {
            // At least (, ) and } must follow the name, hence open + 3, and the argument is what
            // lies between. In {F(2)} open is 2 and the size 6, so 6 - 2 - 3 leaves one character.
            const qsizetype open = s.indexOf(u'(');
            if (open < 0 || s.size() < open + 3 || !s.endsWith(u")}"))
                return {TFormula::ErrParentheses, 0};
            const TUserFunction function = FindUserFunction(s.sliced(1, open - 1).toString());
            if (!function)
                return {TFormula::ErrUnknownFunction, 0};
            if (TFault f = Part(s.sliced(open + 1, s.size() - open - 3)); f.Code)
                return f;
            if (int(FProgram.Functions.size()) >= TFormula::MaxFunctions)
                return {TFormula::ErrTooComplex, 0};
            FProgram.Functions.push_back(function);
            return Emit(TOpKind::Call);
        }
        if (s.front() == u'(') {
            if (s.size() < 2 || s.back() != u')')
                return {TFormula::ErrParentheses, 0};
            // CheckArithmetic lets no two parenthesised parts stand side by side without an
            // operator, so the first and the last character here are a pair.
            return Part(s.sliced(1, s.size() - 2));
        }
        // A number: digits with at most one decimal point.
        const QByteArray latin = s.toLatin1();
        long double value = 0;
        // from_chars ignores the locale and expects a point, which is what the rewritten decimal
        // commas provide. The whole piece must be used up, or it is not a single number.
        const auto [end, ec] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value,
                                               std::chars_format::fixed);
        if (ec == std::errc::result_out_of_range)
            return {TFormula::ErrDomain, 0};
        if (ec != std::errc() || end != latin.constData() + latin.size())
            return {TFormula::ErrMissingOperator, 0};
        return PushNumber(value);
    }

    TArithmeticProgram& FProgram;
};

// Values are pushed and each operator replaces the two topmost by its result, so a well-formed
// program ends with one value in the first slot. A number that is not finite stops the run at
// once, and a caller that gets no fault can count on a finite result.
TFault RunArithmetic(const TArithmeticProgram& program, long double& result)
{
    std::array<long double, TFormula::MaxStack> stack{};
    int top = 0;
    std::size_t number = 0;
    std::size_t function = 0;
    const TFault domain{TFormula::ErrDomain, 0};
    for (TOpKind op : program.Ops) {
        switch (op) {
        case TOpKind::Push: {
            if (top >= TFormula::MaxStack)
                return {TFormula::ErrTooComplex, 0};
            const long double v = program.Numbers[number++];
            if (!std::isfinite(v))
                return domain;
            stack[top++] = v;
            break;
        }
        case TOpKind::Call: {
            if (top < 1)
                return {TFormula::ErrMissingNumber, 0};
            // The result takes the argument's slot, so the height of the stack stays the same.
            const long double v = program.Functions[function++](stack[top - 1]);
            if (!std::isfinite(v))
                return domain;
            stack[top - 1] = v;
            break;
        }
        default: {
            if (top < 2)
                return {TFormula::ErrMissingNumber, 0};
            const long double a = stack[top - 2];
            const long double b = stack[top - 1];
            long double v = 0;
            if (op == TOpKind::Add)
                v = a + b;
            else if (op == TOpKind::Subtract)
                v = a - b;
            else if (op == TOpKind::Multiply)
                v = a * b;
            else {
                // Tested before dividing, so that x/0 is reported as a domain error.
                if (b == 0)
                    return domain;
                v = a / b;
            }
            if (!std::isfinite(v))
                return domain;
            stack[top - 2] = v;
            --top;
            break;
        }
        }
    }
    result = top > 0 ? stack[0] : 0;
    return {};
}

// Checks, compiles and runs an arithmetic text (already without blanks and in capitals).
TFault EvaluateArithmetic(QStringView s, long double& value)
{
    // The value stays 0 when a stage below fails. Only the check reports positions; faults of the
    // compiler and of the run carry 0.
    value = 0;
    QString rewritten;
    if (TFault f = CheckArithmetic(s, rewritten); f.Code)
        return f;
    TArithmeticProgram program;
    if (TFault f = TArithmeticCompiler(program).Compile(rewritten); f.Code)
        return f;
    long double result = 0;
    if (TFault f = RunArithmetic(program, result); f.Code)
        return f;
    value = result;
    return {};
}

// ---- logical ------------------------------------------------------------------------------------

enum class TLogicalOp : quint8 { Greater, Less, Equal, LessEqual, GreaterEqual, NotEqual, And, Or, Not };

// Postfix again, with comparisons as the operands: FNumbers holds two values for each comparison
// in FOps, left before right, computed while compiling. Run only has to compare and combine them.
class TLogicalCompiler
{
public:
    TFault Compile(QStringView s) { return Part(s, 0, 0); }
    // False may be the answer or a failed run, so RunFault must be asked afterwards.
    bool Run() const;
    TFault RunFault() const { return FRunFault; }

private:
    TFault Emit(TLogicalOp op)
    {
        if (int(FOps.size()) >= TFormula::MaxOperations)
            return {TFormula::ErrTooComplex, 0};
        FOps.push_back(op);
        return {};
    }

    static qsizetype FindFromRight(QStringView s, QStringView characters)
    {
        int level = 0;
        for (qsizetype i = s.size() - 1; i >= 0; --i) {
            const QChar c = s[i];
            if (c == u')')
                ++level;
            else if (c == u'(')
                --level;
            else if (level == 0 && characters.contains(c))
                return i;
        }
        return -1;
    }

    static qsizetype FindFromLeft(QStringView s, QChar character)
    {
        int level = 0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c == u'(')
                ++level;
            else if (c == u')')
                --level;
            else if (level == 0 && c == character)
                return i;
        }
        return -1;
    }

    // An arithmetic side of a comparison, evaluated at once; offset: where it starts in the text.
    TFault Side(QStringView s, int offset)
    {
        long double value = 0;
        TFault f = EvaluateArithmetic(s, value);
        if (f.Code) {
            // Turns a position within the side into one within the whole text; 0 means no position
            // and must stay 0.
            if (f.Position > 0)
                f.Position += offset;
            return f;
        }
        if (int(FNumbers.size()) >= TFormula::MaxNumbers)
            return {TFormula::ErrTooComplex, 0};
        FNumbers.push_back(value);
        return {};
    }

    TFault Part(QStringView s, int offset, int depth)
    {
        // Each level down has taken off an operator or a pair of parentheses, so the two limits
        // together bound the depth.
        if (depth > TFormula::MaxOperations + TFormula::MaxNesting)
            return {TFormula::ErrTooComplex, 0};
        // ИЛИ is looked for first because it binds weakest, then И: 1>2^3>2&4>3 splits into 1>2
        // and 3>2&4>3.
        for (const auto& [ch, op] : {std::pair{u'^', TLogicalOp::Or}, std::pair{u'&', TLogicalOp::And}}) {
            const qsizetype i = FindFromRight(s, QStringView(&ch, 1));
            if (i < 0)
                continue;
            if (TFault f = Part(s.first(i), offset, depth + 1); f.Code)
                return f;
            // For 1$2&3>4 the right part begins after 1$2&, typed as the five characters 1<=2И, so
            // its first character is position 6.
            if (TFault f = Part(s.sliced(i + 1), offset + ExpandedLength(s.first(i + 1)), depth + 1); f.Code)
                return f;
            return Emit(op);
        }
        // НЕ stands only at the start of a term; every НЕ of a term counts.
        if (const qsizetype i = FindFromLeft(s, u'!'); i >= 0) {
            // Cutting at the first НЕ leaves further ones in the rest, where each emits a Not of
            // its own, so two of them cancel out.
            if (TFault f = Part(s.sliced(i + 1), offset + ExpandedLength(s.first(i + 1)), depth + 1); f.Code)
                return f;
            return Emit(TLogicalOp::Not);
        }
        if (const qsizetype i = FindFromRight(s, u"#$<=>?"); i >= 0) {
            if (TFault f = Side(s.first(i), offset); f.Code)
                return f;
            if (TFault f = Side(s.sliced(i + 1), offset + ExpandedLength(s.first(i + 1))); f.Code)
                return f;
            switch (s[i].unicode()) {
            case u'>': return Emit(TLogicalOp::Greater);
            case u'<': return Emit(TLogicalOp::Less);
            case u'=': return Emit(TLogicalOp::Equal);
            case u'$': return Emit(TLogicalOp::LessEqual);
            case u'?': return Emit(TLogicalOp::GreaterEqual);
            default: return Emit(TLogicalOp::NotEqual);
            }
        }
        // No operator lies outside parentheses from here on. (1>0) is stripped and tried again;
        // (1+2) holds no logical sign, so it cannot be a term, and the fault points at its end.
        const TFault structure{TFormula::ErrStructure, offset + ExpandedLength(s)};
        static const QString logical = QStringLiteral("&^!#$?<>=");
        bool hasLogical = false;
        for (QChar c : s)
            hasLogical = hasLogical || logical.contains(c);
        if (!hasLogical || s.size() < 2 || s.front() != u'(' || s.back() != u')')
            return structure;
        return Part(s.sliced(1, s.size() - 2), offset + 1, depth + 1);
    }

    std::vector<TLogicalOp> FOps;
    std::vector<long double> FNumbers;
    mutable TFault FRunFault;
};

bool TLogicalCompiler::Run() const
{
    std::array<bool, TFormula::MaxStack> stack{};
    int top = 0;
    std::size_t number = 0;
    FRunFault = {};
    for (TLogicalOp op : FOps) {
        if (op == TLogicalOp::Not) {
            if (top < 1)
                return FRunFault = {TFormula::ErrStructure, 0}, false;
            stack[top - 1] = !stack[top - 1];
        } else if (op == TLogicalOp::And || op == TLogicalOp::Or) {
            if (top < 2)
                return FRunFault = {TFormula::ErrStructure, 0}, false;
            const bool a = stack[top - 2];
            const bool b = stack[top - 1];
            stack[top - 2] = op == TLogicalOp::And ? (a && b) : (a || b);
            --top;
        } else {
            if (top >= TFormula::MaxStack)
                return FRunFault = {TFormula::ErrTooComplex, 0}, false;
            if (number + 2 > FNumbers.size())
                return FRunFault = {TFormula::ErrStructure, 0}, false;
            const long double l = FNumbers[number++];
            const long double r = FNumbers[number++];
            bool v = false;
            switch (op) {
            // Both sides are finite, so the negated forms equal l > r and l >= r. Values are
            // compared exactly, without a tolerance.
            case TLogicalOp::Greater: v = !(l <= r); break;
            case TLogicalOp::Less: v = l < r; break;
            case TLogicalOp::Equal: v = l == r; break;
            case TLogicalOp::LessEqual: v = l <= r; break;
            case TLogicalOp::GreaterEqual: v = !(l < r); break;
            default: v = l != r; break;
            }
            stack[top++] = v;
        }
    }
    return top > 0 && stack[0];
}

// A position counted in the text without blanks, as a position in the text as assigned.
int MapPosition(const QString& text, int position)
{
    if (position <= 0)
        return 0;
    // Only characters other than blanks are counted: position 3 of 1 + ) is the parenthesis, the
    // fifth character as typed. A position past the end gives the length of the text.
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] != u' ' && ++seen == position)
            return int(i) + 1;
    return int(text.size());
}

} // namespace FormulUtil

TFormula::TFormula(QObject* parent) : QObject(parent)
{
}

void TFormula::SetText(const QString& text)
{
    using namespace FormulUtil;
    // The early returns below leave FValue and FLogicalResult as they were, so the error code has
    // to be read before a result.
    FText = text;
    // The length limit also bounds the recursion of the arithmetic Part, which has no depth test
    // of its own.
    if (text.size() > MaxTextLength) {
        FErrorCode = ErrTooComplex;
        FErrorPosition = 0;
        return;
    }
    const TPrePass pre = PrePass(text);
    FIsLogical = pre.Logical;
    if (pre.Fault.Code) {
        FErrorCode = quint8(pre.Fault.Code);
        FErrorPosition = quint16(pre.Fault.Position);
        return;
    }
    if (pre.Logical) {
        // This has to come before compiling: Part drops whatever stands before a НЕ and relies on
        // this check that no operand or comparison is there.
        if (const TFault f = CheckLogicalStructure(pre.Out); f.Code) {
            FErrorCode = quint8(f.Code);
            FErrorPosition = quint16(MapPosition(text, f.Position));
            return;
        }
    }

    TFault fault;
    if (pre.Logical) {
        TLogicalCompiler compiler;
        fault = compiler.Compile(pre.Out);
        FLogicalResult = false;
        if (!fault.Code) {
            const bool result = compiler.Run();
            fault = compiler.RunFault();
            FLogicalResult = fault.Code ? false : result;
        }
    } else {
        long double value = 0;
        fault = EvaluateArithmetic(pre.Out, value);
        FValue = fault.Code ? 0 : value;
    }
    FErrorCode = quint8(fault.Code);
    FErrorPosition = fault.Code ? quint16(MapPosition(text, fault.Position)) : 0;
}

// Code 0 and codes without a case of their own give an empty text.
QString TFormula::ErrorText(int code)
{
    switch (code) {
    case ErrInvalidCharacter: return QStringLiteral(" Недопустимый символ!");
    case ErrUnknownFunction: return QStringLiteral(" Неизвестная функция!");
    case ErrBadNumber: return QStringLiteral(" Криво записанное число!");
    case ErrMissingOperator: return QStringLiteral(" Пропущен оператор!");
    case ErrParentheses: return QStringLiteral(" Утеряны скобки!");
    case ErrMissingNumber: return QStringLiteral(" Пропущено число!");
    case ErrStructure: return QStringLiteral(" Кривая структура!");
    case ErrDomain: return QStringLiteral(" Авария! ОДЗ одной из функций превышено...!");
    case ErrTooComplex: return QStringLiteral(" Слишком сложное выражение!");
    default: return {};
    }
}
