/*
 * Turns a filter text such as "A = 1 AND B IS NULL" into a tree and tests rows against it. Parsing
 * yields an unbound tree that knows columns only by name; binding resolves the names to column
 * indexes and converts each literal once to the domain in which it will be compared; evaluation
 * then walks the bound tree for a row. Logic is three-valued, and a row passes only when the
 * result is True, so Unknown rejects it. Copies of a condition share the parsed tree but not the
 * binding. Syntax and conversion errors are thrown as ConditionError with a position in the text.
 */
#include "platform/cds/uCdsCondition.h"
#include "platform/limits/uNestingDepth.h"

#include <QtCore/QStringList>

#include <cmath>

namespace cds {

ConditionError::ConditionError(QString message, int position, QString text)
    : Error(std::move(message)), m_position(position), m_text(std::move(text)) {}

// A Date cell comes back in days and a DateTime cell in milliseconds, so a caller comparing the
// two must scale by column type, as CompareColumnLiteral does.
qint64 RowAccessor::IntValue(int column) const {
    const Value v = ColumnValue(column);
    switch (v.kind()) {
    case Value::Kind::Date: return v.rawDate();
    case Value::Kind::DateTime: return v.rawDateTime();
    default: return v.toInt();
    }
}

// The view points into m_textBuffer, which the next call on the same accessor overwrites. Copy the
// text before asking for a second one.
QStringView RowAccessor::TextValue(int column) const {
    m_textBuffer = ColumnValue(column).toString();
    return m_textBuffer;
}

namespace detail {

enum class CondOp : std::uint8_t { And, Or, Not, Compare, IsNull, In, Like, Starting };
enum class CmpOp : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge };

// An operand as written, before the columns are known. The position is kept so that binding can
// still point at the name or literal that failed.
struct CondOperand {
    enum class Kind : std::uint8_t { Column, Number, Text, Null } kind = Kind::Null;
    QString name;     // Column: upper-cased name
    Value literal;    // Number (Int or Float) / Text
    int position = 0;
};

// One node of the parsed tree; the operation decides which fields count. And, Or and Not use only
// the children (Not has exactly one), the other operations use the operands, and IN adds the list.
// Nodes are const once parsed, which lets copies of a Condition share them.
struct ConditionNode {
    CondOp op = CondOp::And;
    CmpOp cmp = CmpOp::Eq;
    bool negated = false;  // NOT IN, NOT LIKE, NOT STARTING, IS NOT NULL
    std::vector<std::shared_ptr<const ConditionNode>> children;
    CondOperand left, right;
    std::vector<CondOperand> list;  // IN
};

// ---- bound program ----

enum class Tri : std::int8_t { False = 0, True = 1, Unknown = 2 };

// The domain in which a column's cells are compared.
enum class Domain : std::uint8_t { Int, Float, Ms, Bool, Text, Generic };

// An operand ready for evaluation. For a literal the domain tells which field holds the value: i
// for Int, Ms and Bool, f for Float, text for Text, value for Generic. A literal's domain may
// differ from its column's: 5.5 against an integer column is Float.
struct BoundOperand {
    bool isColumn = false;
    int column = -1;
    FieldType type = FieldType::Unknown;
    Domain domain = Domain::Generic;
    // literal, converted to the domain of the other side
    bool isNull = false;
    qint64 i = 0;
    double f = 0;
    QString text;    // Text domain: trailing blanks removed
    Value value;     // Generic
};

struct LikePattern {
    QString pattern;
    bool Match(QStringView s) const;
};

struct BoundNode {
    CondOp op = CondOp::And;
    CmpOp cmp = CmpOp::Eq;
    bool negated = false;
    std::vector<BoundNode> children;
    BoundOperand left, right;
    std::vector<BoundOperand> list;
    // Filled only when the LIKE pattern is a literal; a pattern taken from a column is read from
    // the row in Eval.
    LikePattern like;
};

struct ConditionProgram {
    BoundNode root;
};

}  // namespace detail

namespace condimpl {

using namespace detail;

// ---------------------------------------------------------------------------------------
// Tokenizer and parser

enum class TokKind : std::uint8_t { End, LParen, RParen, Comma, Op, Ident, Number, String };

struct Token {
    TokKind kind = TokKind::End;
    QString text;  // Op: the operator; Ident: upper-cased; String: the value
    int position = 0;
};

// Recursive descent with one token of lookahead in m_tok: every parse method starts on its first
// token and leaves m_tok on the first token it did not use. OR binds weakest, then AND, then NOT,
// so "A = 1 OR B = 2 AND C = 3" groups the last two comparisons.
class Parser {
public:
    // Reading the first token here means that a bad first character already throws from the
    // constructor.
    explicit Parser(const QString &text) : m_text(text) { Advance(); }

    // The text must be used up to its end: in "A = 1 B" the chain stops at B, and without this
    // check the rest would be silently ignored.
    std::shared_ptr<const ConditionNode> ParseAll() {
        auto node = ParseOr();
        if (m_tok.kind != TokKind::End) Fail(Unexpected());
        return node;
    }

private:
    [[noreturn]] void Fail(const QString &what) const { Fail(what, m_tok.position); }
    // Positions are counted from 0 inside and in the exception's own field; only the message shows
    // them from 1.
    [[noreturn]] void Fail(const QString &what, int pos) const {
        throw ConditionError(QStringLiteral("%1 (позиция %2)").arg(what).arg(pos + 1), pos, m_text);
    }

    QString Unexpected() const {
        if (m_tok.kind == TokKind::End) return QStringLiteral("Неожиданный конец условия");
        const QString shown = m_tok.kind == TokKind::String ? QStringLiteral("'%1'").arg(m_tok.text)
                                                             : m_tok.text;
        return QStringLiteral("Неожиданное «%1»").arg(shown);
    }

    // Requiring an identifier token keeps the quoted text 'AND' from acting as a keyword.
    bool IsKeyword(const char *kw) const {
        return m_tok.kind == TokKind::Ident && m_tok.text == QLatin1String(kw);
    }

    // Reserved words cannot serve as column names, so a misplaced keyword is reported instead of
    // being looked up as a field.
    static bool IsReserved(const QString &up) {
        static const QStringList words = {"AND", "OR", "NOT", "IS", "NULL", "IN",
                                          "LIKE", "STARTING", "WITH"};
        return words.contains(up);
    }

    // Replaces m_tok with the next token. At the end of the text the kind stays End and the
    // position equals the text length, so an "unexpected end" error points just past the last
    // character.
    void Advance() {
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text.at(m_pos).isSpace()) ++m_pos;
        m_tok = Token();
        m_tok.position = int(m_pos);
        if (m_pos >= n) return;
        const QChar c = m_text.at(m_pos);
        if (c == u'(') { m_tok.kind = TokKind::LParen; m_tok.text = c; ++m_pos; return; }
        if (c == u')') { m_tok.kind = TokKind::RParen; m_tok.text = c; ++m_pos; return; }
        if (c == u',') { m_tok.kind = TokKind::Comma; m_tok.text = c; ++m_pos; return; }
        if (c == u'=' ) { m_tok.kind = TokKind::Op; m_tok.text = c; ++m_pos; return; }
        if (c == u'<' || c == u'>' || c == u'!') {
            QString op(c);
            ++m_pos;
            if (m_pos < n) {
                const QChar d = m_text.at(m_pos);
                // "=" may follow any of the three characters, but ">" only "<". So "<>" is one
                // token, while "><" is two and fails when the second is parsed as an operand.
                if (d == u'=' || (c == u'<' && d == u'>')) {
                    op += d;
                    ++m_pos;
                }
            }
            if (op == QLatin1String("!")) Fail(QStringLiteral("Неожиданное «!»"), m_tok.position);
            m_tok.kind = TokKind::Op;
            m_tok.text = op;
            return;
        }
        // Both quote characters open a string value, so a name in double quotes is text and not a
        // column. The string ends at the same character that opened it, and that character doubled
        // stands for itself: 'it''s' gives it's.
        if (c == u'\'' || c == u'"') {
            QString value;
            ++m_pos;
            for (;;) {
                // Reported at the opening quote, since the scan has by now run to the end of the
                // text.
                if (m_pos >= n) Fail(QStringLiteral("Не закрыта кавычка"), m_tok.position);
                const QChar d = m_text.at(m_pos++);
                if (d == c) {
                    if (m_pos < n && m_text.at(m_pos) == c) {
                        value += c;
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                value += d;
            }
            m_tok.kind = TokKind::String;
            m_tok.text = value;
            return;
        }
        // The minus belongs to the number, as the grammar has no arithmetic. Digits or a point
        // must follow it directly, so "-5" is a number and "- 5" an error.
        const bool minus = c == u'-';
        if (c.isDigit() || c == u'.' || minus) {
            qsizetype p = m_pos + (minus ? 1 : 0);
            const qsizetype start = p;
            while (p < n && m_text.at(p).isDigit()) ++p;
            if (p < n && m_text.at(p) == u'.') {
                ++p;
                while (p < n && m_text.at(p).isDigit()) ++p;
            }
            const QString num = m_text.mid(start, p - start);
            // A lone "-" or "." has no digits and is refused, while "5." and ".5" pass. Exponents
            // are not read: "1e5" splits into the number 1 and the identifier E5.
            if (num.isEmpty() || num == QLatin1String(".")) Fail(QStringLiteral("Неожиданное «%1»").arg(c), m_tok.position);
            m_tok.kind = TokKind::Number;
            m_tok.text = (minus ? QStringLiteral("-") : QString()) + num;
            m_pos = p;
            return;
        }
        // The test is for any Unicode letter, so Cyrillic column names work too; "$" is accepted
        // only after the first character.
        if (c.isLetter() || c == u'_') {
            qsizetype p = m_pos;
            while (p < n && (m_text.at(p).isLetterOrNumber() || m_text.at(p) == u'_' ||
                             m_text.at(p) == u'$'))
                ++p;
            m_tok.kind = TokKind::Ident;
            // Upper-casing makes keywords and column names independent of case, so the layout is
            // asked for the upper-cased name.
            m_tok.text = m_text.mid(m_pos, p - m_pos).toUpper();
            m_pos = p;
            return;
        }
        Fail(QStringLiteral("Неожиданный символ «%1»").arg(c), m_tok.position);
    }

    // A run of operands joined by one keyword: "a OR b OR c", "a AND b".
    template <typename Sub> std::shared_ptr<const ConditionNode> ParseChain(const char *keyword, CondOp op, Sub sub) {
        // A single operand is returned as it is, without a wrapping node. Longer runs become one
        // flat node: "a OR b OR c" has three children, so a long chain adds no depth to the
        // recursion.
        auto first = (this->*sub)();
        if (!IsKeyword(keyword)) return first;
        auto node = std::make_shared<ConditionNode>();
        node->op = op;
        node->children.push_back(first);
        while (IsKeyword(keyword)) {
            Advance();
            node->children.push_back((this->*sub)());
        }
        return node;
    }
    std::shared_ptr<const ConditionNode> ParseOr() { return ParseChain("OR", CondOp::Or, &Parser::ParseAnd); }
    std::shared_ptr<const ConditionNode> ParseAnd() { return ParseChain("AND", CondOp::And, &Parser::ParseNot); }

    // Brackets and NOTs nest by recursion: the depth is limited, so that no text can
    // exhaust the stack (of the parser, of binding and of evaluation).
    struct DepthGuard : limits::TNestingGuard {
        // Made before Advance, while m_tok is still the NOT or the bracket, so the depth error
        // points at the one that went too deep.
        explicit DepthGuard(Parser &p)
            : limits::TNestingGuard(p.m_depth, [&p] { p.Fail(limits::TNestingDepth::TooDeepText(QStringLiteral("Условие"))); }) {}
    };

    // NOT covers the whole comparison after it: "NOT A = 1" means NOT (A = 1). It calls itself, so
    // repeated NOTs are allowed and each counts towards the depth.
    std::shared_ptr<const ConditionNode> ParseNot() {
        if (IsKeyword("NOT")) {
            DepthGuard depth(*this);
            Advance();
            auto node = std::make_shared<ConditionNode>();
            node->op = CondOp::Not;
            node->children.push_back(ParseNot());
            return node;
        }
        return ParsePrimary();
    }

    // Parses a bracketed condition, or an operand with exactly one operation after it. Brackets
    // hold conditions and not values: "(A) = 1" fails because A inside the brackets lacks an
    // operation.
    std::shared_ptr<const ConditionNode> ParsePrimary() {
        if (m_tok.kind == TokKind::LParen) {
            DepthGuard depth(*this);
            // Remembered so that a missing ")" at the end of the text can be reported with the
            // place of its "(".
            const int open = m_tok.position;
            Advance();
            auto inner = ParseOr();
            if (m_tok.kind != TokKind::RParen) {
                if (m_tok.kind == TokKind::End)
                    Fail(QStringLiteral("Не закрыта скобка, открытая в позиции %1").arg(open + 1));
                Fail(QStringLiteral("Ожидается «)»: %1").arg(Unexpected()));
            }
            Advance();
            return inner;
        }
        auto node = std::make_shared<ConditionNode>();
        node->left = ParseOperand();
        if (m_tok.kind == TokKind::Op) {
            const QString op = m_tok.text;
            node->op = CondOp::Compare;
            // Advance produces only seven operator spellings; the six tested here leave ">=" for
            // the last branch.
            if (op == QLatin1String("=")) node->cmp = CmpOp::Eq;
            else if (op == QLatin1String("<>") || op == QLatin1String("!=")) node->cmp = CmpOp::Ne;
            else if (op == QLatin1String("<")) node->cmp = CmpOp::Lt;
            else if (op == QLatin1String(">")) node->cmp = CmpOp::Gt;
            else if (op == QLatin1String("<=")) node->cmp = CmpOp::Le;
            else node->cmp = CmpOp::Ge;
            Advance();
            node->right = ParseOperand();
            return node;
        }
        if (IsKeyword("IS")) {
            Advance();
            node->op = CondOp::IsNull;
            if (IsKeyword("NOT")) {
                node->negated = true;
                Advance();
            }
            if (!IsKeyword("NULL")) Fail(QStringLiteral("Ожидается NULL: %1").arg(Unexpected()));
            Advance();
            return node;
        }
        // NOT after an operand sets a flag on the node instead of adding a Not node; Eval applies
        // it after matching. A leading NOT never gets here, as ParseNot takes it first.
        if (IsKeyword("NOT")) {
            node->negated = true;
            Advance();
            if (!IsKeyword("IN") && !IsKeyword("LIKE") && !IsKeyword("STARTING"))
                Fail(QStringLiteral("Ожидается IN, LIKE или STARTING: %1").arg(Unexpected()));
        }
        if (IsKeyword("IN")) {
            Advance();
            node->op = CondOp::In;
            if (m_tok.kind != TokKind::LParen) Fail(QStringLiteral("Ожидается «(»: %1").arg(Unexpected()));
            Advance();
            // The first item is parsed unconditionally, so an empty list "IN ()" is a syntax
            // error.
            node->list.push_back(ParseOperand());
            while (m_tok.kind == TokKind::Comma) {
                Advance();
                node->list.push_back(ParseOperand());
            }
            if (m_tok.kind != TokKind::RParen) Fail(QStringLiteral("Ожидается «)»: %1").arg(Unexpected()));
            Advance();
            return node;
        }
        if (IsKeyword("LIKE")) {
            Advance();
            node->op = CondOp::Like;
            node->right = ParseOperand();
            return node;
        }
        if (IsKeyword("STARTING")) {
            Advance();
            // WITH is optional: "A STARTING 'x'" and "A STARTING WITH 'x'" give the same node.
            if (IsKeyword("WITH")) Advance();
            node->op = CondOp::Starting;
            node->right = ParseOperand();
            return node;
        }
        if (m_tok.kind == TokKind::End)
            Fail(QStringLiteral("Не указана операция сравнения"));
        Fail(QStringLiteral("Ожидается операция сравнения: %1").arg(Unexpected()));
    }

    // Only the bare word NULL is the null literal; 'NULL' in quotes arrives as a String token and
    // stays text.
    CondOperand ParseOperand() {
        CondOperand o;
        o.position = m_tok.position;
        switch (m_tok.kind) {
        case TokKind::Ident:
            if (m_tok.text == QLatin1String("NULL")) {
                o.kind = CondOperand::Kind::Null;
            } else if (IsReserved(m_tok.text)) {
                Fail(QStringLiteral("Ожидается поле или значение: %1").arg(Unexpected()));
            } else {
                o.kind = CondOperand::Kind::Column;
                o.name = m_tok.text;
            }
            break;
        case TokKind::Number: {
            o.kind = CondOperand::Kind::Number;
            bool ok = false;
            // The integer reading is tried first to keep all 64 bits. A number with a point, or
            // one too large for qint64, falls back to double.
            const qint64 i = m_tok.text.toLongLong(&ok);
            o.literal = ok ? Value(i) : Value(m_tok.text.toDouble());
            break;
        }
        case TokKind::String:
            o.kind = CondOperand::Kind::Text;
            o.literal = Value(m_tok.text);
            break;
        default:
            Fail(QStringLiteral("Ожидается поле или значение: %1").arg(Unexpected()));
        }
        Advance();
        return o;
    }

    // Held by reference, so the text must outlive the parser.
    const QString &m_text;
    qsizetype m_pos = 0;
    Token m_tok;
    limits::TNestingDepth m_depth;
};

// Gathers each column name once, a node's own operands before its children. And, Or and Not nodes
// keep default Null operands, which add nothing.
void CollectNames(const ConditionNode &n, QStringList &out) {
    auto add = [&](const CondOperand &o) {
        if (o.kind == CondOperand::Kind::Column && !out.contains(o.name)) out << o.name;
    };
    add(n.left);
    add(n.right);
    for (const auto &o : n.list) add(o);
    for (const auto &c : n.children) CollectNames(*c, out);
}

// Collects only the equalities that must hold for a row to pass, so it goes down through And
// alone. "A = 1 AND (B = 2 OR C = 3)" yields just A = 1, since neither part of the Or is required.
// The same column may be listed more than once.
void CollectEqualities(const ConditionNode &n, std::vector<Condition::Equality> &out) {
    if (n.op == CondOp::And) {
        for (const auto &c : n.children) CollectEqualities(*c, out);
        return;
    }
    if (n.op != CondOp::Compare || n.cmp != CmpOp::Eq) return;
    // NULL is left out: "A = NULL" is Unknown for every row and is no usable equality.
    auto literal = [](const CondOperand &o) {
        return o.kind == CondOperand::Kind::Number || o.kind == CondOperand::Kind::Text;
    };
    if (n.left.kind == CondOperand::Kind::Column && literal(n.right))
        out.push_back({n.left.name, n.right.literal});
    else if (n.right.kind == CondOperand::Kind::Column && literal(n.left))
        out.push_back({n.right.name, n.left.literal});
}

// ---------------------------------------------------------------------------------------
// Binding

Domain DomainOf(FieldType t) {
    switch (t) {
    case FieldType::Integer: return Domain::Int;
    case FieldType::Float: return Domain::Float;
    case FieldType::Date:
    case FieldType::DateTime: return Domain::Ms;
    case FieldType::Boolean: return Domain::Bool;
    case FieldType::String:
    case FieldType::Memo: return Domain::Text;
    default: return Domain::Generic;
    }
}

// Removes spaces only; tabs and other white space remain significant.
QStringView TrimRight(QStringView s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.left(n);
}

// Does the work that is the same for every row, so that Eval needs no name lookup and no literal
// conversion. It also moves errors forward: an unknown field or an unfit literal throws here.
class Binder {
public:
    Binder(const RowAccessor &layout, const QString &text) : m_layout(layout), m_text(text) {}

    BoundNode Bind(const ConditionNode &n) {
        BoundNode b;
        b.op = n.op;
        b.cmp = n.cmp;
        b.negated = n.negated;
        for (const auto &c : n.children) b.children.push_back(Bind(*c));
        switch (n.op) {
        case CondOp::Compare:
        case CondOp::Like:
        case CondOp::Starting: {
            // Column returns an operand with isColumn false for a literal; that flag tells the
            // code below which sides still need Literal.
            b.left = Column(n.left);
            b.right = Column(n.right);
            if (n.op == CondOp::Compare) {
                // a literal takes the domain of the column on the other side
                if (b.left.isColumn && !b.right.isColumn) Literal(n.right, b.left.domain, b.right);
                else if (b.right.isColumn && !b.left.isColumn) Literal(n.left, b.right.domain, b.left);
                else if (!b.left.isColumn && !b.right.isColumn) {
                    Literal(n.left, Domain::Generic, b.left);
                    Literal(n.right, Domain::Generic, b.right);
                }
            } else {
                if (!b.left.isColumn) Literal(n.left, Domain::Text, b.left);
                if (!b.right.isColumn) Literal(n.right, Domain::Text, b.right);
                if (n.op == CondOp::Like && !b.right.isColumn) b.like.pattern = b.right.text;
            }
            break;
        }
        case CondOp::IsNull:
            b.left = Column(n.left);
            if (!b.left.isColumn) Literal(n.left, Domain::Generic, b.left);
            break;
        case CondOp::In:
            b.left = Column(n.left);
            if (!b.left.isColumn) Literal(n.left, Domain::Generic, b.left);
            for (const auto &o : n.list) {
                // Each item is converted on its own, so IN (1, 5.5) on an integer column holds one
                // Int and one Float item.
                BoundOperand lo = Column(o);
                if (!lo.isColumn) Literal(o, b.left.isColumn ? b.left.domain : Domain::Generic, lo);
                b.list.push_back(std::move(lo));
            }
            break;
        default: break;
        }
        return b;
    }

private:
    [[noreturn]] void Fail(const QString &what, int pos) const {
        throw ConditionError(QStringLiteral("%1 (позиция %2)").arg(what).arg(pos + 1), pos, m_text);
    }

    BoundOperand Column(const CondOperand &o) {
        BoundOperand b;
        if (o.kind != CondOperand::Kind::Column) return b;
        const int col = m_layout.ColumnIndex(o.name);
        // A negative index means that the layout has no such column.
        if (col < 0) Fail(QStringLiteral("Поле %1 не найдено").arg(o.name), o.position);
        b.isColumn = true;
        b.column = col;
        b.type = m_layout.ColumnType(col);
        b.domain = DomainOf(b.type);
        return b;
    }

    // Converts a literal to the requested domain, but may set b.domain to another one when the
    // value does not fit. NULL returns before any conversion, so it is accepted against every
    // column type.
    void Literal(const CondOperand &o, Domain domain, BoundOperand &b) {
        b.isColumn = false;
        b.domain = domain;
        if (o.kind == CondOperand::Kind::Null) {
            b.isNull = true;
            return;
        }
        const Value &v = o.literal;
        const QString shown = o.kind == CondOperand::Kind::Text ? QStringLiteral("'%1'").arg(v.rawText())
                                                                 : v.toString();
        bool ok = true;
        switch (domain) {
        case Domain::Int:
        case Domain::Float:
            b.f = v.toDouble(&ok);
            // The integer is taken directly, because a double holds whole numbers exactly only up
            // to 2^53.
            if (ok && v.kind() == Value::Kind::Int) b.i = v.rawInt();
            if (ok && v.kind() != Value::Kind::Int) {
                const double whole = std::floor(b.f);
                // Casting a double outside the qint64 range is undefined, hence the test before
                // it. The upper bound is strict because 2^63 itself does not fit.
                if (whole >= -9223372036854775808.0 && whole < 9223372036854775808.0) {
                    // 5.0 gives 5 and the domain stays. 5.5 gives 5, which differs from 5.5, so
                    // the comparison moves to Float; otherwise "A > 5" would be tested and "A >=
                    // 5.5" would accept 5.
                    b.i = qint64(whole);
                    if (double(b.i) != b.f) b.domain = Domain::Float;  // 5.5 against an integer
                } else {
                    b.domain = Domain::Float;  // beyond every integer (1e300)
                }
            }
            if (ok && v.isText()) {
                // a text literal holding a whole number stays exact
                bool iok = false;
                const qint64 i = v.rawText().trimmed().toLongLong(&iok);
                if (iok) {
                    b.i = i;
                    b.domain = domain;
                }
            }
            if (!ok) Fail(QStringLiteral("Значение %1 не является числом").arg(shown), o.position);
            break;
        case Domain::Ms: {
            // Only text can be read as a date here; a number against a date column is refused.
            if (v.isText()) {
                const QDateTime dt = v.toDateTime(&ok);
                if (ok) b.i = DateTimeToMs(dt);
            } else {
                ok = false;
            }
            if (!ok) Fail(QStringLiteral("Значение %1 не является датой").arg(shown), o.position);
            break;
        }
        case Domain::Bool:
            // Stored as 0 or 1, the same form to which CompareColumnLiteral reduces the cell.
            b.i = v.toBool(&ok) ? 1 : 0;
            if (!ok) Fail(QStringLiteral("Значение %1 не является логическим").arg(shown), o.position);
            break;
        case Domain::Text:
            if (o.kind == CondOperand::Kind::Number) {
                // a text column against a number compares numerically
                b.domain = Domain::Float;
                // The text is filled as well, because LIKE and STARTING also request the Text
                // domain and read only the text: "A LIKE 5" uses the pattern "5".
                b.f = v.toDouble();
                b.text = v.toString();
            } else {
                // Trailing blanks are kept here. CompareTextCells drops them in comparisons, while
                // LIKE and STARTING take them literally.
                b.text = v.toString();
            }
            break;
        case Domain::Generic:
            b.value = v;
            b.text = v.toString();
            break;
        }
    }

    const RowAccessor &m_layout;
    const QString &m_text;
};

// ---------------------------------------------------------------------------------------
// Evaluation

bool LikeMatch(const QChar *p, qsizetype np, const QChar *s, qsizetype ns) {
    // iterative wildcard match with one backtrack point per "%"
    qsizetype pi = 0, si = 0, starP = -1, starS = 0;
    // Characters are compared exactly, case and trailing blanks included. With "%ab" on "aab", "a"
    // matches the first character, "b" fails on the second, the "%" then takes one character more,
    // and "ab" matches the rest.
    while (si < ns) {
        // Tested before equality, so that a "%" in the pattern acts as a wildcard even where the
        // text itself has a "%".
        if (pi < np && p[pi] == u'%') {
            starP = pi++;
            starS = si;
        } else if (pi < np && (p[pi] == u'_' || p[pi] == s[si])) {
            ++pi;
            ++si;
        } else if (starP >= 0) {
            // Only the latest "%" is retried, letting it swallow one more character. Earlier ones
            // need no second try, as whatever they could still absorb the latest one can absorb
            // too.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < np && p[pi] == u'%') ++pi;
    // With the text used up, only "%" can match nothing; any other pattern character left over
    // means no match.
    return pi == np;
}

inline Tri FromBool(bool b) { return b ? Tri::True : Tri::False; }

// Turns a three-way result into the answer for the operator; only the sign of c matters.
inline Tri Cmp3(int c, CmpOp op) {
    switch (op) {
    case CmpOp::Eq: return FromBool(c == 0);
    case CmpOp::Ne: return FromBool(c != 0);
    case CmpOp::Lt: return FromBool(c < 0);
    case CmpOp::Gt: return FromBool(c > 0);
    case CmpOp::Le: return FromBool(c <= 0);
    case CmpOp::Ge: return FromBool(c >= 0);
    }
    return Tri::False;
}

// Compares instead of subtracting, which could overflow for distant qint64 values.
template <typename T> inline int Sign(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Orders two texts without regard to trailing blanks, so 'AB' equals 'AB  '. When the collation
// calls different texts equal, the plain order decides, so 0 comes back only for identical trimmed
// texts and "=" stays exact.
int CompareTextCells(QStringView a, QStringView b) {
    a = TrimRight(a);
    b = TrimRight(b);
    if (a == b) return 0;
    const int c = CompareText(a, b);
    if (c) return c;
    return a < b ? -1 : 1;  // texts equal in collation order but not identical
}

Value CellValue(const BoundOperand &o, const RowAccessor &row) {
    // A NULL literal becomes a null Value, so callers can test literals and cells alike with
    // isNull().
    if (!o.isColumn) return o.isNull ? Value() : (o.domain == Domain::Generic ? o.value : Value(o.text));
    return row.ColumnValue(o.column);
}

// A column against a literal converted to the column's domain.
Tri CompareColumnLiteral(const BoundOperand &col, const BoundOperand &lit, CmpOp op,
                         const RowAccessor &row, bool swapped) {
    // NULL on either side gives Unknown for every operator, "<>" included; IS NULL is the way to
    // find such rows.
    if (lit.isNull || row.IsNull(col.column)) return Tri::Unknown;
    int c = 0;
    switch (lit.domain) {
    case Domain::Int: {
        if (col.domain == Domain::Float) c = Sign(row.FloatValue(col.column), double(lit.i));
        else c = Sign(row.IntValue(col.column), lit.i);
        break;
    }
    case Domain::Float: {
        double x;
        if (col.domain == Domain::Int) x = double(row.IntValue(col.column));
        else if (col.domain == Domain::Text) {
            bool ok = false;
            x = Value(row.TextValue(col.column).toString()).toDouble(&ok);
            // A text cell that is not a number gives False for every operator, and not Unknown.
            // For 'abc', "A <> 5" is therefore False, while "NOT A = 5" is True.
            if (!ok) return Tri::False;
        } else x = row.FloatValue(col.column);
        c = Sign(x, lit.f);
        break;
    }
    case Domain::Ms: {
        qint64 x = row.IntValue(col.column);
        // Scales days to the milliseconds of the literal: day 2 becomes 172800000.
        if (col.type == FieldType::Date) x *= 86400000;
        c = Sign(x, lit.i);
        break;
    }
    case Domain::Bool: c = Sign(row.IntValue(col.column) != 0 ? 1 : 0, int(lit.i)); break;
    case Domain::Text: c = CompareTextCells(row.TextValue(col.column), lit.text); break;
    case Domain::Generic:
        c = CompareValues(row.ColumnValue(col.column), lit.value);
        break;
    }
    // c is always column against literal, so it is negated when the literal stood on the left. For
    // "5 < A" with A = 7, c is 1, becomes -1, and Lt gives True.
    return Cmp3(swapped ? -c : c, op);
}

// Compares two values of possibly different kinds. A text facing a number, date or boolean is
// converted to that kind; if this fails, the values go to CompareValues unconverted.
int CompareGeneric(const Value &a, const Value &b) {
    if (a.isText() && b.isText()) return CompareTextCells(a.rawText(), b.rawText());
    if (a.isText() || b.isText()) {
        // a text against a number or a date: convert the text
        const Value &t = a.isText() ? a : b;
        const Value &o = a.isText() ? b : a;
        Value conv;
        bool ok = false;
        if (o.isNumber()) conv = Value(t.toDouble(&ok));
        else if (o.kind() == Value::Kind::Date || o.kind() == Value::Kind::DateTime) conv = Value(t.toDateTime(&ok));
        else if (o.kind() == Value::Kind::Bool) conv = Value(t.toBool(&ok));
        // The converted text keeps its side, otherwise the sign of the result would be reversed.
        if (ok) return a.isText() ? CompareValues(conv, o) : CompareValues(o, conv);
    }
    return CompareValues(a, b);
}

QString TextOf(const BoundOperand &o, const RowAccessor &row) {
    if (!o.isColumn) return o.text;
    if (o.domain == Domain::Text) return row.TextValue(o.column).toString();
    return row.ColumnValue(o.column).toString();
}

// Recursion follows the shape of the parsed tree, so the parser's depth limit bounds it as well.
Tri Eval(const BoundNode &n, const RowAccessor &row) {
    switch (n.op) {
    case CondOp::And: {
        Tri r = Tri::True;
        for (const auto &c : n.children) {
            const Tri t = Eval(c, row);
            // False settles an And at once. Unknown must not, since a later False still overrides
            // it.
            if (t == Tri::False) return Tri::False;
            if (t == Tri::Unknown) r = Tri::Unknown;
        }
        return r;
    }
    case CondOp::Or: {
        Tri r = Tri::False;
        for (const auto &c : n.children) {
            const Tri t = Eval(c, row);
            // Mirrors And: one True settles the Or, while Unknown stays only if no later child is
            // True.
            if (t == Tri::True) return Tri::True;
            if (t == Tri::Unknown) r = Tri::Unknown;
        }
        return r;
    }
    case CondOp::Not: {
        const Tri t = Eval(n.children.front(), row);
        // NOT of Unknown remains Unknown, so a row with NULL in A passes neither "A = 1" nor "NOT
        // A = 1".
        return t == Tri::Unknown ? t : FromBool(t == Tri::False);
    }
    case CondOp::Compare: {
        if (n.left.isColumn && !n.right.isColumn)
            return CompareColumnLiteral(n.left, n.right, n.cmp, row, false);
        if (n.right.isColumn && !n.left.isColumn)
            return CompareColumnLiteral(n.right, n.left, n.cmp, row, true);
        // Reached when both sides are columns or both are literals; no conversion was prepared for
        // these pairs, so CompareGeneric decides by the kinds of the values.
        const Value a = CellValue(n.left, row), b = CellValue(n.right, row);
        if (a.isNull() || b.isNull()) return Tri::Unknown;
        return Cmp3(CompareGeneric(a, b), n.cmp);
    }
    case CondOp::IsNull: {
        const bool isNull = n.left.isColumn ? row.IsNull(n.left.column) : n.left.isNull;
        // Gives True or False and never Unknown. The inequality applies the flag: a null cell with
        // IS NOT NULL is true != true, hence False.
        return FromBool(isNull != n.negated);
    }
    case CondOp::In: {
        const bool leftNull = n.left.isColumn ? row.IsNull(n.left.column) : n.left.isNull;
        // Applies to NOT IN as well: a null left side is neither in the list nor outside it.
        if (leftNull) return Tri::Unknown;
        Tri r = Tri::False;
        for (const auto &item : n.list) {
            Tri t;
            if (n.left.isColumn && !item.isColumn) {
                t = CompareColumnLiteral(n.left, item, CmpOp::Eq, row, false);
            } else {
                const Value a = CellValue(n.left, row), b = CellValue(item, row);
                t = (a.isNull() || b.isNull()) ? Tri::Unknown : FromBool(CompareGeneric(a, b) == 0);
            }
            if (t == Tri::True) {
                r = Tri::True;
                break;
            }
            // A null item leaves the answer open unless another item matches. For "A NOT IN (1,
            // NULL)", A = 2 gives Unknown and A = 1 gives False, so no row passes.
            if (t == Tri::Unknown) r = Tri::Unknown;
        }
        // Negation comes after the whole list has been judged, and Unknown passes through it
        // unchanged.
        if (r == Tri::Unknown || !n.negated) return r;
        return FromBool(r == Tri::False);
    }
    case CondOp::Like:
    case CondOp::Starting: {
        const bool lnull = n.left.isColumn ? row.IsNull(n.left.column) : n.left.isNull;
        const bool rnull = n.right.isColumn ? row.IsNull(n.right.column) : n.right.isNull;
        if (lnull || rnull) return Tri::Unknown;
        bool match;
        if (n.op == CondOp::Like) {
            // The pattern is held as an own string, because a view from TextValue may be
            // overwritten when the left cell is read below.
            const QString pattern = n.right.isColumn ? TextOf(n.right, row) : n.like.pattern;
            if (n.left.isColumn && n.left.domain == Domain::Text) {
                const QStringView s = row.TextValue(n.left.column);
                match = LikeMatch(pattern.constData(), pattern.size(), s.data(), s.size());
            } else {
                const QString s = TextOf(n.left, row);
                match = LikeMatch(pattern.constData(), pattern.size(), s.constData(), s.size());
            }
        } else {
            // Copied for the same reason as the LIKE pattern. An empty prefix matches every text
            // that is not null.
            const QString prefix = TextOf(n.right, row);
            if (n.left.isColumn && n.left.domain == Domain::Text)
                match = row.TextValue(n.left.column).startsWith(prefix);
            else
                match = TextOf(n.left, row).startsWith(prefix);
        }
        return FromBool(match != n.negated);
    }
    }
    return Tri::False;
}

}  // namespace condimpl

// ---------------------------------------------------------------------------------------

Condition::Condition() = default;
// Defined here, where ConditionProgram is a complete type, as deleting m_bound requires.
Condition::~Condition() = default;
// The tree is shared and the binding left out, so a copy can be bound to another layout.
Condition::Condition(const Condition &o) : m_text(o.m_text), m_root(o.m_root) {}
Condition &Condition::operator=(const Condition &o) {
    if (this != &o) {
        m_text = o.m_text;
        m_root = o.m_root;
        // The old program belongs to the previous tree and must go, or Evaluate would keep testing
        // the former condition.
        m_bound.reset();
    }
    return *this;
}
Condition::Condition(Condition &&) noexcept = default;
Condition &Condition::operator=(Condition &&) noexcept = default;

// A blank text gives a condition without a tree, which accepts every row; the text itself is kept
// as given. Any other text either parses completely or throws.
Condition Condition::Parse(const QString &text) {
    Condition c;
    c.m_text = text;
    if (text.trimmed().isEmpty()) return c;
    // The parser refers to c.m_text, which lives in this function until parsing is done.
    condimpl::Parser parser(c.m_text);
    c.m_root = parser.ParseAll();
    return c;
}

bool Condition::IsEmpty() const { return !m_root; }
const QString &Condition::Text() const { return m_text; }

QStringList Condition::ColumnNames() const {
    QStringList out;
    if (m_root) condimpl::CollectNames(*m_root, out);
    return out;
}

std::vector<Condition::Equality> Condition::Equalities() const {
    std::vector<Equality> out;
    if (m_root) condimpl::CollectEqualities(*m_root, out);
    return out;
}

// Binds to the columns of the given layout. Indexes and types are fixed from then on, so a row
// with a different column order needs a new Bind.
void Condition::Bind(const RowAccessor &layout) {
    if (!m_root) {
        // The default root is an And without children, which evaluates to True; it also makes
        // IsBound report true for an empty condition.
        m_bound = std::make_unique<detail::ConditionProgram>();
        return;
    }
    condimpl::Binder binder(layout, m_text);
    auto program = std::make_unique<detail::ConditionProgram>();
    program->root = binder.Bind(*m_root);
    // Stored only after binding has succeeded: if a field is missing, the exception leaves any
    // earlier binding in place.
    m_bound = std::move(program);
}

bool Condition::IsBound() const { return m_bound != nullptr; }

// Without a prior Bind the first row also serves as the layout, so binding errors can be thrown
// from here. Later calls reuse that binding.
bool Condition::Evaluate(const RowAccessor &row) const {
    if (!m_root) return true;
    if (!m_bound) const_cast<Condition *>(this)->Bind(row);
    return condimpl::Eval(m_bound->root, row) == detail::Tri::True;
}

}  // namespace cds
