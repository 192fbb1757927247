/*
 * Translates formula text into the parsed token bytes of BIFF5 and BIFF8 files, and back again.
 * The compiler is a recursive-descent parser that emits operands before their operator; the reader
 * runs such postfix bytes over a stack of text pieces, or in a second mode gathers the ranges of
 * 3-D references instead of building text. Both use one function table and take sheet lookups,
 * text codecs and the BIFF8 switch from the caller's TFormulaContext. A failure inside either
 * class is thrown as an int, which its Run turns into false. An object keeps its cursor and buffer
 * from one Run to the next, so a new one is built for each formula.
 */
#include "platform/xls/uXlsFormula.h"
#include "platform/limits/uNestingDepth.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace uXlsFormula {

using uXlsBook::TXlsRange;

namespace {

struct TXlsFuncInfo {
    const char* Name;
    int Index;
    int MinArgs;
    int MaxArgs;   // equal to MinArgs: a fixed-argument function (tFunc)
};

// Shared by both directions: a name missing here cannot be compiled, and an index missing here
// cannot be turned back into text. MinArgs equal to MaxArgs also selects the token form, so
// changing a bound can change the bytes written: ROUND (2, 2) is stored without an argument count,
// IF (2, 3) with one.
const TXlsFuncInfo xlsFormulaFuncs[] = {
    {"COUNT", 0, 0, 30}, {"IF", 1, 2, 3},  {"SUM", 4, 0, 30},  {"AVERAGE", 5, 1, 30},
    {"MIN", 6, 1, 30},   {"MAX", 7, 1, 30}, {"ABS", 24, 1, 1},  {"INT", 25, 1, 1},
    {"ROUND", 27, 2, 2}, {"AND", 36, 1, 30}, {"OR", 37, 1, 30}, {"NOT", 38, 1, 1},
};

const TXlsFuncInfo* xlsFormulaFuncByName(const QString& name)
{
    for (const TXlsFuncInfo& f : xlsFormulaFuncs)
        if (name.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const TXlsFuncInfo* xlsFormulaFuncByIndex(int index)
{
    for (const TXlsFuncInfo& f : xlsFormulaFuncs)
        if (f.Index == index)
            return &f;
    return nullptr;
}

// Token operands are little-endian whatever the host order: 0x1234 is appended as 34 12.
void xlsPutU16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

// Recursive-descent compiler that writes the tokens in reverse Polish order as it parses.
class TXlsFormulaCompiler {
public:
    // The text and context are kept by reference, so both must outlive the compiler.
    TXlsFormulaCompiler(const QString& text, const TFormulaContext& ctx) : T(text), Ctx(ctx) {}

    bool Run(QByteArray& out)
    {
        // Fail throws from any depth of the recursion and lands here, so the parse methods need no
        // error returns of their own.
        try {
            Compare();
            Skip();
            // Compare stops at the first character it cannot use. Without this test "1+2)" would
            // be accepted as "1+2".
            if (P != T.size())
                return false;
        } catch (const int&) {
            return false;
        }
        // The caller's array is replaced after the whole text has parsed, so a failed compile
        // leaves it as it was and drops the half-written tokens.
        out = Out;
        return true;
    }

private:
    const QString& T;
    const TFormulaContext& Ctx;
    qsizetype P = 0;
    QByteArray Out;

    [[noreturn]] void Fail() { throw 0; }
    void Skip()
    {
        while (P < T.size() && T.at(P).isSpace())
            ++P;
    }
    // Skips blanks first, and they stay skipped even when s does not match. That is harmless to
    // the grammar, since the next alternative would skip them too. The blanks themselves leave no
    // token.
    bool Eat(const QString& s)
    {
        Skip();
        if (T.mid(P, s.size()) == s) {
            P += s.size();
            return true;
        }
        return false;
    }
    void Op(int code) { Out.append(char(code)); }

    // Brackets, function arguments and signs before signs nest by recursion: limited.
    limits::TNestingDepth Depth;
    // Lowest precedence level and the entry point for nested expressions: brackets and function
    // arguments come back here. The levels below it run Concat, Additive, Multiplicative, Power,
    // Unary, Primary, each binding tighter than the one before.
    void Compare()
    {
        const limits::TNestingGuard level(Depth, [this] { Fail(); });
        Concat();
        for (;;) {
            int code = 0;
            // The two-character operators must be tried before their one-character prefixes. With
            // "<" first, "A1<>B1" would leave ">B1" for Concat, which cannot start an operand with
            // ">".
            if (Eat(QStringLiteral("<>"))) code = 0x0E;
            else if (Eat(QStringLiteral("<="))) code = 0x0A;
            else if (Eat(QStringLiteral(">="))) code = 0x0C;
            else if (Eat(QStringLiteral("<"))) code = 0x09;
            else if (Eat(QStringLiteral(">"))) code = 0x0D;
            else if (Eat(QStringLiteral("="))) code = 0x0B;
            else return;
            // The operator byte follows its right operand, which gives postfix order, and the loop
            // makes equal operators group from the left: "1<2=TRUE" is compiled as (1<2)=TRUE.
            Concat();
            Op(code);
        }
    }
    void Concat()
    {
        Additive();
        while (Eat(QStringLiteral("&"))) {
            Additive();
            Op(0x08);
        }
    }
    // Loops instead of recursing on the right side, so "9-3-2" becomes 9 3 - 2 - and yields 4, not
    // 8.
    void Additive()
    {
        Multiplicative();
        for (;;) {
            if (Eat(QStringLiteral("+"))) { Multiplicative(); Op(0x03); }
            else if (Eat(QStringLiteral("-"))) { Multiplicative(); Op(0x04); }
            else return;
        }
    }
    void Multiplicative()
    {
        Power();
        for (;;) {
            if (Eat(QStringLiteral("*"))) { Power(); Op(0x05); }
            else if (Eat(QStringLiteral("/"))) { Power(); Op(0x06); }
            else return;
        }
    }
    // Groups from the left as well: "2^3^2" is (2^3)^2 = 64. As its operands come from Unary, a
    // sign binds tighter than the power, so "-2^2" is (-2)^2 = 4.
    void Power()
    {
        Unary();
        while (Eat(QStringLiteral("^"))) {
            Unary();
            Op(0x07);
        }
    }
    void Unary()
    {
        if (Eat(QStringLiteral("-")) || Eat(QStringLiteral("+"))) {
            // Eat has just moved P past the sign, so the character before P tells which of the two
            // it was.
            const int code = T.at(P - 1) == u'-' ? 0x13 : 0x12;
            // A chain such as "---1" recurses here without passing through Compare, so it needs a
            // guard of its own on the same Depth counter.
            const limits::TNestingGuard level(Depth, [this] { Fail(); });
            Unary();
            Op(code);
            return;
        }
        Primary();
        // Percent is a postfix operator that may repeat and is applied before any sign: "-5%"
        // becomes 5, percent, minus.
        while (Eat(QStringLiteral("%")))
            Op(0x14);
    }

    void Number()
    {
        const qsizetype start = P;
        while (P < T.size() && (T.at(P).isDigit() || T.at(P) == u'.'))
            ++P;
        if (P < T.size() && (T.at(P) == u'E' || T.at(P) == u'e')) {
            ++P;
            if (P < T.size() && (T.at(P) == u'+' || T.at(P) == u'-'))
                ++P;
            while (P < T.size() && T.at(P).isDigit())
                ++P;
        }
        bool ok = false;
        const double v = T.mid(start, P - start).toDouble(&ok);
        if (!ok)
            Fail();
        // Whole numbers that fit 16 bits take the short integer token: 65535 is stored as 1E FF
        // FF, while 65536 and 0.5 need token 1F with an eight-byte double. The reader gives the
        // same text for "3.0" as for "3", since both are stored as the integer.
        if (v >= 0 && v <= 65535 && v == std::floor(v)) {
            Op(0x1E);
            xlsPutU16(Out, quint16(v));
        } else {
            Op(0x1F);
            char buf[8];
            qToLittleEndian<double>(v, buf);
            Out.append(buf, 8);
        }
    }

    void String()
    {
        ++P;  // opening quote
        QString s;
        for (;;) {
            if (P >= T.size())
                Fail();
            if (T.at(P) == u'"') {
                // A doubled quote inside the text stands for one quote character, so "a""b" in the
                // formula yields a"b. The reader doubles it again.
                if (P + 1 < T.size() && T.at(P + 1) == u'"') {
                    s += u'"';
                    P += 2;
                    continue;
                }
                ++P;
                break;
            }
            s += T.at(P++);
        }
        // The length is stored in one byte, so a longer text cannot be represented and the formula
        // is refused.
        if (s.size() > 255)
            Fail();
        Op(0x17);
        Out.append(char(s.size()));
        if (Ctx.Biff8) {
            // Flag 1 marks 16-bit characters, the form the reader decodes with fromUtf16. Texts
            // are written this way even when they would fit one byte per character.
            Out.append(char(1));
            for (QChar c : s)
                xlsPutU16(Out, c.unicode());
        } else {
            if (!Ctx.Encoder)
                Fail();
            const QByteArray enc = Ctx.Encoder->encode(s);
            Out.append(enc);
        }
    }

    // A cell reference "$A$1": fills row/column (1-based) and relative flags.
    bool CellAt(qsizetype& p, int& row, int& col, bool& rowRel, bool& colRel)
    {
        // Works on a copy of the position and stores it back on success alone, so a caller can
        // probe for a reference and try another reading if this fails.
        qsizetype q = p;
        colRel = true;
        rowRel = true;
        if (q < T.size() && T.at(q) == u'$') { colRel = false; ++q; }
        const qsizetype ls = q;
        // Restricting letters to ASCII keeps the base-26 arithmetic below valid. Three letters at
        // most are taken; a fourth makes the digit scan come up empty, so the text is not a cell.
        while (q < T.size() && q - ls < 3 && T.at(q).unicode() < 128 && T.at(q).isLetter())
            ++q;
        if (q == ls)
            return false;
        const QString letters = T.mid(ls, q - ls);
        if (q < T.size() && T.at(q) == u'$') { rowRel = false; ++q; }
        const qsizetype ds = q;
        while (q < T.size() && T.at(q).isDigit())
            ++q;
        if (q == ds)
            return false;
        // What follows decides whether this was a whole reference: "LOG10(" has the shape of a
        // cell, but the bracket makes it a function name, and "A1_x" is a longer word.
        if (q < T.size() && (T.at(q).isLetterOrNumber() || T.at(q) == u'_' || T.at(q) == u'('))
            return false;
        col = 0;
        // Base 26 with digits 1 to 26 and no zero: "AB" gives 1*26+2 = 28, and "IV" gives 9*26+22
        // = 256, the last column allowed.
        for (QChar ch : letters)
            col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
        // A row number too large for int makes toInt return 0, which the range test below then
        // rejects.
        row = T.mid(ds, q - ds).toInt();
        if (row < 1 || row > 65536 || col < 1 || col > 256)
            return false;
        p = q;
        return true;
    }

    // The column word carries the column in its low bits, 0x4000 for a relative column and 0x8000
    // for a relative row. B3 is written as row 2 and column word 0xC001, $B$3 as row 2 and 0x0001.
    void PutRowCol(int row, int col, bool rowRel, bool colRel, bool biff8)
    {
        if (biff8) {
            xlsPutU16(Out, quint16(row - 1));
            xlsPutU16(Out, quint16((col - 1) | (colRel ? 0x4000 : 0) | (rowRel ? 0x8000 : 0)));
        }
    }

    // Parses a cell or range at P and writes one token for it. A negative sheet means the
    // formula's own sheet; otherwise the 3-D form is used. The colon must touch both corners, as
    // no blanks are skipped around it.
    void Reference(int sheet)
    {
        int r1, c1, r2, c2;
        bool rr1, cr1, rr2, cr2;
        if (!CellAt(P, r1, c1, rr1, cr1))
            Fail();
        bool area = false;
        if (P < T.size() && T.at(P) == u':') {
            qsizetype q = P + 1;
            if (!CellAt(q, r2, c2, rr2, cr2))
                Fail();
            P = q;
            area = true;
        }
        int ixti = -1;
        if (sheet >= 0) {
            // Without an entry for the sheet there is nothing the token could point to, so the
            // whole formula is refused.
            if (!Ctx.ExternIndex || (ixti = Ctx.ExternIndex(sheet)) < 0)
                Fail();
        }
        if (Ctx.Biff8) {
            if (sheet >= 0) {
                Op(area ? 0x3B : 0x3A);
                xlsPutU16(Out, quint16(ixti));
            } else {
                Op(area ? 0x25 : 0x24);
            }
            if (area) {
                // An area stores both rows first and then both columns, not corner by corner. The
                // reader relies on the same order.
                xlsPutU16(Out, quint16(r1 - 1));
                xlsPutU16(Out, quint16(r2 - 1));
                xlsPutU16(Out, quint16((c1 - 1) | (cr1 ? 0x4000 : 0) | (rr1 ? 0x8000 : 0)));
                xlsPutU16(Out, quint16((c2 - 1) | (cr2 ? 0x4000 : 0) | (rr2 ? 0x8000 : 0)));
            } else {
                PutRowCol(r1, c1, rr1, cr1, true);
            }
            return;
        }
        // BIFF5: the relative flags live in the row word, the column is one byte.
        auto rowWord = [](int row, bool rowRel, bool colRel) {
            return quint16((row - 1) | (colRel ? 0x4000 : 0) | (rowRel ? 0x8000 : 0));
        };
        if (sheet >= 0) {
            Op(area ? 0x3B : 0x3A);
            // BIFF5 stores the entry as a negative one-based number, so entry 0 becomes -1 (FF
            // FF). After eight zero bytes the sheet number follows twice, as first and last sheet;
            // the reader takes the sheet from there and ignores the entry.
            xlsPutU16(Out, quint16(qint16(-(ixti + 1))));
            Out.append(QByteArray(8, '\0'));
            xlsPutU16(Out, quint16(sheet));
            xlsPutU16(Out, quint16(sheet));
        } else {
            Op(area ? 0x25 : 0x24);
        }
        if (area) {
            xlsPutU16(Out, rowWord(r1, rr1, cr1));
            xlsPutU16(Out, rowWord(r2, rr2, cr2));
            Out.append(char(c1 - 1));
            Out.append(char(c2 - 1));
        } else {
            xlsPutU16(Out, rowWord(r1, rr1, cr1));
            Out.append(char(c1 - 1));
        }
    }

    void Primary()
    {
        Skip();
        if (P >= T.size())
            Fail();
        const QChar ch = T.at(P);
        if (ch == u'(') {
            ++P;
            Compare();
            if (!Eat(QStringLiteral(")")))
                Fail();
            // The bracket token does not affect the value but keeps the text: the reader adds no
            // brackets by itself, so without it "(1+2)*3" would come back as "1+2*3".
            Op(0x15);
            return;
        }
        if (ch.isDigit() || ch == u'.') {
            Number();
            return;
        }
        if (ch == u'"') {
            String();
            return;
        }
        if (ch == u'\'') {
            // 'Sheet name'!A1
            qsizetype q = P + 1;
            QString name;
            for (;;) {
                if (q >= T.size())
                    Fail();
                if (T.at(q) == u'\'') {
                    // Within a quoted sheet name two apostrophes stand for one, as in 'It''s'!A1.
                    if (q + 1 < T.size() && T.at(q + 1) == u'\'') { name += u'\''; q += 2; continue; }
                    ++q;
                    break;
                }
                name += T.at(q++);
            }
            if (q >= T.size() || T.at(q) != u'!' || !Ctx.SheetByName)
                Fail();
            const int sheet = Ctx.SheetByName(name);
            if (sheet < 0)
                Fail();
            P = q + 1;
            Reference(sheet);
            return;
        }
        // A name: function, logical constant, sheet-qualified reference or plain reference.
        qsizetype q = P;
        int r, c;
        bool rr, cr;
        // A probe on a copy of P: when it matches, Reference parses the same characters again from
        // P and writes the token.
        if (CellAt(q, r, c, rr, cr)) {
            Reference(-1);
            return;
        }
        q = P;
        while (q < T.size() && (T.at(q).isLetterOrNumber() || T.at(q) == u'_' || T.at(q) == u'.'))
            ++q;
        if (q == P)
            Fail();
        const QString word = T.mid(P, q - P);
        if (q < T.size() && T.at(q) == u'!') {
            const int sheet = Ctx.SheetByName ? Ctx.SheetByName(word) : -1;
            if (sheet < 0)
                Fail();
            P = q + 1;
            Reference(sheet);
            return;
        }
        qsizetype after = q;
        while (after < T.size() && T.at(after).isSpace())
            ++after;
        // Blanks between the function name and its bracket are accepted. The test comes before the
        // logical constants, so "TRUE(" is looked up as a function and fails.
        if (after < T.size() && T.at(after) == u'(') {
            const TXlsFuncInfo* f = xlsFormulaFuncByName(word);
            if (!f)
                Fail();
            P = after + 1;
            int argc = 0;
            Skip();
            if (!Eat(QStringLiteral(")"))) {
                for (;;) {
                    Compare();
                    ++argc;
                    if (Eat(QStringLiteral(")")))
                        break;
                    // Comma and semicolon both separate arguments. An empty argument, as in
                    // "IF(A1,,2)", fails because Compare requires an operand.
                    if (!Eat(QStringLiteral(",")) && !Eat(QStringLiteral(";")))
                        Fail();
                }
            }
            if (argc < f->MinArgs || argc > f->MaxArgs)
                Fail();
            // The arguments are already in Out, so the function token closes the call. ROUND(A1,2)
            // ends in 41 1B 00; SUM with two arguments ends in 42 02 04 00.
            if (f->MinArgs == f->MaxArgs) {
                Op(0x41);
                xlsPutU16(Out, quint16(f->Index));
            } else {
                Op(0x42);
                Out.append(char(argc));
                xlsPutU16(Out, quint16(f->Index));
            }
            return;
        }
        if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
            word.compare(QStringLiteral("ИСТИНА"), Qt::CaseInsensitive) == 0) {
            P = q;
            Op(0x1D);
            Out.append(char(1));
            return;
        }
        if (word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 ||
            word.compare(QStringLiteral("ЛОЖЬ"), Qt::CaseInsensitive) == 0) {
            P = q;
            Op(0x1D);
            Out.append(char(0));
            return;
        }
        Fail();
    }
};

// Reads tokens; each step either pushes an operand text or combines the stack.
class TXlsFormulaReader {
public:
    TXlsFormulaReader(const QByteArray& b, const TFormulaContext& ctx) : B(b), Ctx(ctx) {}

    // With ranges given, 3-D references go to that list instead of the stack and text is left
    // alone. Otherwise a complete formula must reduce to exactly one text; anything left over, or
    // nothing at all, is a failure.
    bool Run(QString& text, std::vector<std::pair<int, TXlsRange>>* ranges)
    {
        Ranges = ranges;
        try {
            while (P < B.size())
                Step();
        } catch (const int&) {
            return false;
        }
        if (ranges)
            return true;
        if (Stack.size() != 1)
            return false;
        text = Stack.back();
        return true;
    }

private:
    const QByteArray& B;
    const TFormulaContext& Ctx;
    qsizetype P = 0;
    std::vector<QString> Stack;
    std::vector<std::pair<int, TXlsRange>>* Ranges = nullptr;

    [[noreturn]] void Fail() { throw 0; }
    // Guards direct reads from the buffer: call it before touching n bytes at P.
    void Need(qsizetype n)
    {
        if (P + n > B.size())
            Fail();
    }
    quint8 U8() { Need(1); return quint8(B.at(P++)); }
    quint16 U16()
    {
        Need(2);
        const quint16 v = qFromLittleEndian<quint16>(B.constData() + P);
        P += 2;
        return v;
    }
    QString Pop()
    {
        if (Stack.empty())
            Fail();
        QString s = Stack.back();
        Stack.pop_back();
        return s;
    }
    // The right operand was pushed last, so it is popped first; swapping the two would turn
    // "A1-B1" into "B1-A1".
    void Binary(const char* op)
    {
        const QString b = Pop();
        const QString a = Pop();
        Stack.push_back(a + QLatin1String(op) + b);
    }
    QString Cell8(quint16 row, quint16 colw)
    {
        const bool colRel = colw & 0x4000, rowRel = colw & 0x8000;
        return (colRel ? QString() : QStringLiteral("$")) + uXlsBook::ColumnLetters((colw & 0xFF) + 1) +
               (rowRel ? QString() : QStringLiteral("$")) + QString::number(row + 1);
    }
    // In BIFF5 the flags share the row word, which leaves 14 bits for the row, hence the 0x3FFF
    // mask: row word 0xC002 with column 1 reads as B3.
    QString Cell5(quint16 roww, quint8 col)
    {
        const bool colRel = roww & 0x4000, rowRel = roww & 0x8000;
        return (colRel ? QString() : QStringLiteral("$")) + uXlsBook::ColumnLetters(col + 1) +
               (rowRel ? QString() : QStringLiteral("$")) + QString::number((roww & 0x3FFF) + 1);
    }
    QString SheetPrefix(int externIndex)
    {
        if (!Ctx.SheetOfExtern)
            Fail();
        const QString name = Ctx.SheetOfExtern(externIndex);
        if (name.isEmpty())
            Fail();
        return uXlsBook::QuoteSheetName(name) + QStringLiteral("!");
    }

    void Step()
    {
        const quint8 raw = U8();
        quint8 ptg = raw;
        // Operand tokens exist in three classes 0x20 apart. For example 0x44 and 0x64 both become
        // 0x24, and 0x5A becomes 0x3A, so one case per token is enough.
        if (ptg >= 0x20 && ptg < 0x80)
            ptg = (ptg & 0x1F) | 0x20;  // fold the value and array classes onto the reference class
        switch (ptg) {
        case 0x03: Binary("+"); break;
        case 0x04: Binary("-"); break;
        case 0x05: Binary("*"); break;
        case 0x06: Binary("/"); break;
        case 0x07: Binary("^"); break;
        case 0x08: Binary("&"); break;
        case 0x09: Binary("<"); break;
        case 0x0A: Binary("<="); break;
        case 0x0B: Binary("="); break;
        case 0x0C: Binary(">="); break;
        case 0x0D: Binary(">"); break;
        case 0x0E: Binary("<>"); break;
        case 0x10: Binary(","); break;
        case 0x12: Stack.push_back(QStringLiteral("+") + Pop()); break;
        case 0x13: Stack.push_back(QStringLiteral("-") + Pop()); break;
        case 0x14: Stack.push_back(Pop() + QStringLiteral("%")); break;
        case 0x15: Stack.push_back(QStringLiteral("(") + Pop() + QStringLiteral(")")); break;
        // A missing argument becomes an empty piece, so the argument count still matches the stack
        // and the call prints as "IF(A1,,2)".
        case 0x16: Stack.push_back(QString()); break;
        case 0x17: {
            const int n = U8();
            QString s;
            if (Ctx.Biff8) {
                const quint8 flags = U8();
                if (flags & 1) {
                    Need(qsizetype(n) * 2);
                    s = QString::fromUtf16(reinterpret_cast<const char16_t*>(B.constData() + P), n);
                    P += qsizetype(n) * 2;
                } else {
                    Need(n);
                    s = QString::fromLatin1(B.constData() + P, n);
                    P += n;
                }
            } else {
                Need(n);
                s = Ctx.Decoder ? Ctx.Decoder->decode(B.mid(P, n)) : QString::fromLatin1(B.mid(P, n));
                P += n;
            }
            s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            Stack.push_back(QStringLiteral("\"") + s + QStringLiteral("\""));
            break;
        }
        case 0x19: {  // attributes
            const quint8 kind = U8();
            const quint16 w = U16();
            // A choose attribute is followed by a table of w+1 two-byte offsets, which have no
            // place in the text: with w = 3, eight bytes are skipped.
            if (kind & 0x04)
                P += 2 * (qsizetype(w) + 1);
            // A sum of a single argument is stored as an attribute instead of a function token, so
            // the call is rebuilt here. Other attribute kinds add nothing to the text.
            if (kind & 0x10)
                Stack.push_back(QStringLiteral("SUM(") + Pop() + QStringLiteral(")"));
            break;
        }
        case 0x1C: {
            const quint8 e = U8();
            static const std::map<int, const char*> errs{{0, "#NULL!"}, {7, "#DIV/0!"}, {15, "#VALUE!"},
                                                         {23, "#REF!"}, {29, "#NAME?"}, {36, "#NUM!"}, {42, "#N/A"}};
            auto it = errs.find(e);
            Stack.push_back(QLatin1String(it == errs.end() ? "#N/A" : it->second));
            break;
        }
        case 0x1D: Stack.push_back(U8() ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); break;
        case 0x1E: Stack.push_back(QString::number(U16())); break;
        case 0x1F: {
            Need(8);
            const double v = qFromLittleEndian<double>(B.constData() + P);
            P += 8;
            // Fifteen significant digits print 0.1 as "0.1" and not as 0.10000000000000001.
            Stack.push_back(QString::number(v, 'g', 15));
            break;
        }
        case 0x21:
        case 0x22: {
            int argc;
            int index;
            if (ptg == 0x21) {
                index = U16();
                const TXlsFuncInfo* f = xlsFormulaFuncByIndex(index);
                // This token carries no argument count, so the count must come from the table, and
                // a function whose count varies cannot be read in this form.
                if (!f || f->MinArgs != f->MaxArgs)
                    Fail();
                argc = f->MinArgs;
            } else {
                // The top bit of the count and of the index is not part of the number and is
                // masked off.
                argc = U8() & 0x7F;
                index = U16() & 0x7FFF;
            }
            const TXlsFuncInfo* f = xlsFormulaFuncByIndex(index);
            if (!f || qsizetype(argc) > qsizetype(Stack.size()))
                Fail();
            QStringList args;
            // The last argument is on top of the stack, so prepending restores the written order.
            for (int i = 0; i < argc; ++i)
                args.prepend(Pop());
            Stack.push_back(QLatin1String(f->Name) + QStringLiteral("(") + args.join(u',') + QStringLiteral(")"));
            break;
        }
        case 0x23: {
            const quint16 idx = U16();
            // Skips the rest of the name operand, whose length differs between the formats, to
            // reach the next token.
            P += Ctx.Biff8 ? 2 : 12;
            const QString n = Ctx.NameByIndex ? Ctx.NameByIndex(idx) : QString();
            if (n.isEmpty())
                Fail();
            Stack.push_back(n);
            break;
        }
        case 0x24: {
            if (Ctx.Biff8) {
                const quint16 r = U16(), c = U16();
                Stack.push_back(Cell8(r, c));
            } else {
                const quint16 r = U16();
                const quint8 c = U8();
                Stack.push_back(Cell5(r, c));
            }
            break;
        }
        case 0x25: {
            if (Ctx.Biff8) {
                const quint16 r1 = U16(), r2 = U16(), c1 = U16(), c2 = U16();
                Stack.push_back(Cell8(r1, c1) + QStringLiteral(":") + Cell8(r2, c2));
            } else {
                const quint16 r1 = U16(), r2 = U16();
                const quint8 c1 = U8(), c2 = U8();
                Stack.push_back(Cell5(r1, c1) + QStringLiteral(":") + Cell5(r2, c2));
            }
            break;
        }
        case 0x3A:
        case 0x3B: {
            const bool area = ptg == 0x3B;
            int sheet = -1;
            QString prefix;
            TXlsRange rg;
            QString ref;
            if (Ctx.Biff8) {
                const quint16 ixti = U16();
                if (Ranges) {
                    // When collecting ranges, a sheet that cannot be resolved gives -1 and its
                    // range is dropped below, whereas building text with an unknown sheet fails
                    // the formula.
                    sheet = Ctx.SheetOfExtern && Ctx.SheetByName ? Ctx.SheetByName(Ctx.SheetOfExtern(ixti)) : -1;
                } else {
                    prefix = SheetPrefix(ixti);
                }
                if (area) {
                    const quint16 r1 = U16(), r2 = U16(), c1 = U16(), c2 = U16();
                    // Ranges are 1-based while the file counts from 0, and the flag bits are
                    // masked off the column: c1 = 0xC001 gives column 2.
                    rg = {r1 + 1, (c1 & 0xFF) + 1, r2 + 1, (c2 & 0xFF) + 1};
                    ref = Cell8(r1, c1) + QStringLiteral(":") + Cell8(r2, c2);
                } else {
                    const quint16 r = U16(), c = U16();
                    rg = {r + 1, (c & 0xFF) + 1, r + 1, (c & 0xFF) + 1};
                    ref = Cell8(r, c);
                }
            } else {
                U16();
                P += 8;
                const qint16 tabFirst = qint16(U16());
                U16();
                sheet = tabFirst;
                if (!Ranges) {
                    if (!Ctx.SheetOfExtern)
                        Fail();
                    const QString name = Ctx.SheetOfExtern(tabFirst);
                    if (name.isEmpty())
                        Fail();
                    prefix = uXlsBook::QuoteSheetName(name) + QStringLiteral("!");
                }
                if (area) {
                    const quint16 r1 = U16(), r2 = U16();
                    const quint8 c1 = U8(), c2 = U8();
                    rg = {(r1 & 0x3FFF) + 1, c1 + 1, (r2 & 0x3FFF) + 1, c2 + 1};
                    ref = Cell5(r1, c1) + QStringLiteral(":") + Cell5(r2, c2);
                } else {
                    const quint16 r = U16();
                    const quint8 c = U8();
                    rg = {(r & 0x3FFF) + 1, c + 1, (r & 0x3FFF) + 1, c + 1};
                    ref = Cell5(r, c);
                }
            }
            if (Ranges) {
                // Nothing is pushed on the stack in this mode, which is why Run does not test for
                // a single remaining text.
                if (sheet >= 0)
                    Ranges->push_back({sheet, rg});
            } else {
                Stack.push_back(prefix + ref);
            }
            break;
        }
        case 0x29:  // tMemFunc: the following tokens stand as they are
            U16();
            break;
        case 0x26:
        // Six operand bytes are passed over; the tokens after them are then read as usual.
        case 0x27:
            P += 6;
            break;
        default:
            Fail();
        }
    }
};

} // namespace

bool CompileFormula(const QString& text, const TFormulaContext& ctx, QByteArray& tokens)
{
    TXlsFormulaCompiler c(text, ctx);
    return c.Run(tokens);
}

bool DecompileFormula(const QByteArray& tokens, const TFormulaContext& ctx, QString& text)
{
    TXlsFormulaReader r(tokens, ctx);
    return r.Run(text, nullptr);
}

std::vector<std::pair<int, TXlsRange>> FormulaRanges(const QByteArray& tokens, const TFormulaContext& ctx)
{
    std::vector<std::pair<int, TXlsRange>> out;
    TXlsFormulaReader r(tokens, ctx);
    QString dummy;
    // The result is ignored on purpose of use: ranges gathered before a token that fails are still
    // returned, and the list is empty when there were none.
    r.Run(dummy, &out);
    return out;
}

} // namespace uXlsFormula
