#include "platform/workbook/uF1Formula.h"

#include "platform/workbook/uF1NumberFormat.h"
#include "platform/workbook/uF1Reference.h"
#include "platform/limits/uNestingDepth.h"
#include "platform/limits/uWorkCount.h"


#include <cmath>
#include <limits>
#include <unordered_map>

namespace F1Formula {

// --- functions -------------------------------------------------------------------------
enum FuncId {
    // The values index Funcs, so a new function goes at the same place in both lists, before
    // FnCount_. CallFunc needs a case for it as well; without one the call gives the Name error.
    FnSum, FnRound, FnRoundUp, FnRoundDown, FnIf, FnAbs, FnMin, FnMax, FnInt, FnAnd, FnOr, FnNot,
    FnCount, FnCountA, FnAverage, FnTrunc, FnMod, FnConcatenate, FnLen, FnSign, FnSqrt, FnPower,
    FnProduct, FnIsBlank, FnIsError, FnIsNumber, FnIsText, FnValue, FnLeft, FnRight, FnMid, FnTrim,
    FnUpper, FnLower, FnTrue, FnFalse, FnPi, FnIfError, FnCount_
};
struct FuncDef {
    const char16_t* Name;
    // The parser checks these bounds, so CallFunc can read the arguments up to the minimum count
    // without testing the size.
    int MinArgs;
    int MaxArgs; // -1: any
};
static const FuncDef Funcs[] = {
    {u"SUM", 1, -1}, {u"ROUND", 2, 2}, {u"ROUNDUP", 2, 2}, {u"ROUNDDOWN", 2, 2}, {u"IF", 2, 3},
    {u"ABS", 1, 1}, {u"MIN", 1, -1}, {u"MAX", 1, -1}, {u"INT", 1, 1}, {u"AND", 1, -1}, {u"OR", 1, -1},
    {u"NOT", 1, 1}, {u"COUNT", 1, -1}, {u"COUNTA", 1, -1}, {u"AVERAGE", 1, -1}, {u"TRUNC", 1, 2},
    {u"MOD", 2, 2}, {u"CONCATENATE", 1, -1}, {u"LEN", 1, 1}, {u"SIGN", 1, 1}, {u"SQRT", 1, 1},
    {u"POWER", 2, 2}, {u"PRODUCT", 1, -1}, {u"ISBLANK", 1, 1}, {u"ISERROR", 1, 1}, {u"ISNUMBER", 1, 1},
    {u"ISTEXT", 1, 1}, {u"VALUE", 1, 1}, {u"LEFT", 1, 2}, {u"RIGHT", 1, 2}, {u"MID", 3, 3},
    {u"TRIM", 1, 1}, {u"UPPER", 1, 1}, {u"LOWER", 1, 1}, {u"TRUE", 0, 0}, {u"FALSE", 0, 0},
    {u"PI", 0, 0}, {u"IFERROR", 2, 2},
};

// Linear search without regard to case. The result is the FuncId, or -1 for a name not in the
// table; Parser stores it in the op, so evaluating a valid call does not search again.
static int FindFunc(const QString& name)
{
    for (int i = 0; i < int(sizeof(Funcs) / sizeof(Funcs[0])); ++i)
        if (name.compare(QString::fromUtf16(Funcs[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IsFunction(const QString& name) { return FindFunc(name) >= 0; }

// --- parser ----------------------------------------------------------------------------
class Parser {
public:
    // Keeps references to the text and to the program, so both must outlive the parser. Row and
    // col are the cell of the formula; relative references are measured from it.
    Parser(const QString& text, int row, int col, TF1FormulaProgram& prog) : S(text), Row(row), Col(col), P(prog) {}

    // Succeeds only when the whole text is used up: in "1+2 3" the sum is read, the 3 is left
    // over, and the formula is refused. The leading "=" is optional.
    bool Run()
    {
        SkipWs();
        if (Pos < S.size() && S[Pos] == u'=')
            ++Pos;
        if (!ParseComparison())
            return false;
        SkipWs();
        return Pos == S.size() && Depth == 0;
    }

private:
    const QString& S;
    qsizetype Pos = 0;
    int Row, Col;
    TF1FormulaProgram& P;
    int Depth = 0;
    // Comparisons within brackets and signs before signs nest by recursion: a formula nested
    // deeper than the limit does not parse (and is kept as the text it is).
    limits::TNestingDepth Nesting;

    void SkipWs()
    {
        while (Pos < S.size() && (S[Pos] == u' ' || S[Pos] == u'\t' || S[Pos] == u'\r' || S[Pos] == u'\n'))
            ++Pos;
    }
    // Skips blanks first and leaves Pos after them whether or not t follows. On a match Pos stands
    // at the first character of t, and the caller has to step over it.
    bool Peek(QStringView t)
    {
        SkipWs();
        return QStringView(S).mid(Pos).startsWith(t);
    }
    void Emit(TF1FormulaOp::OpCode c)
    {
        TF1FormulaOp op;
        op.Code = c;
        P.Ops.push_back(op);
    }
    // The program's texts (string literals, names, sheets) are stored once each.
    std::unordered_map<QString, int, limits::TKeptHash<QString>, limits::TCountedEqual> StringIndex;
    int AddString(const QString& s)
    {
        // The index offered is the place the text takes if it is new. For a text seen before,
        // try_emplace leaves the old index in place and nothing is appended to Strings.
        const auto [it, added] = StringIndex.try_emplace(s, int(P.Strings.size()));
        if (added)
            P.Strings.push_back(s);
        return it->second;
    }

    // Top of the grammar, with the loosest operators. Each level reads its operands through the
    // next tighter one and emits the operator after both: "1+2*3" becomes 1, 2, 3, Mul, Add. The
    // loops make operators of one level group from the left, so "8-3-2" is 3.
    bool ParseComparison()
    {
        // Leave is called only on success. A failure is passed up through the callers to Run, and
        // the parser is not used again after that.
        if (!Nesting.Enter())
            return false;
        if (!ParseConcat())
            return false;
        for (;;) {
            SkipWs();
            TF1FormulaOp::OpCode c;
            int len = 1;
            // Two-character operators are tried first. Were "<" tested before "<=", the "=" would
            // be left for the next operand and "1<=2" would not parse.
            if (Peek(u"<>")) { c = TF1FormulaOp::Ne; len = 2; }
            else if (Peek(u"<=")) { c = TF1FormulaOp::Le; len = 2; }
            else if (Peek(u">=")) { c = TF1FormulaOp::Ge; len = 2; }
            else if (Peek(u"<")) c = TF1FormulaOp::Lt;
            else if (Peek(u">")) c = TF1FormulaOp::Gt;
            else if (Peek(u"=")) c = TF1FormulaOp::Eq;
            else break;
            Pos += len;
            if (!ParseConcat())
                return false;
            Emit(c);
        }
        Nesting.Leave();
        return true;
    }
    bool ParseConcat()
    {
        if (!ParseAdditive())
            return false;
        while (Peek(u"&")) {
            ++Pos;
            if (!ParseAdditive())
                return false;
            Emit(TF1FormulaOp::Concat);
        }
        return true;
    }
    bool ParseAdditive()
    {
        if (!ParseMultiplicative())
            return false;
        for (;;) {
            if (Peek(u"+")) {
                ++Pos;
                if (!ParseMultiplicative())
                    return false;
                Emit(TF1FormulaOp::Add);
            } else if (Peek(u"-")) {
                ++Pos;
                if (!ParseMultiplicative())
                    return false;
                Emit(TF1FormulaOp::Sub);
            } else
                return true;
        }
    }
    bool ParseMultiplicative()
    {
        if (!ParsePower())
            return false;
        for (;;) {
            if (Peek(u"*")) {
                ++Pos;
                if (!ParsePower())
                    return false;
                Emit(TF1FormulaOp::Mul);
            } else if (Peek(u"/")) {
                ++Pos;
                if (!ParsePower())
                    return false;
                Emit(TF1FormulaOp::Div);
            } else
                return true;
        }
    }
    // Signs bind tighter than the power, and powers group from the left: "-2^2" emits 2, Neg, 2,
    // Pow and gives 4, while "2^3^2" is 8^2 = 64.
    bool ParsePower()
    {
        if (!ParseUnary())
            return false;
        while (Peek(u"^")) {
            ++Pos;
            if (!ParseUnary())
                return false;
            Emit(TF1FormulaOp::Pow);
        }
        return true;
    }
    // A percent sign binds tighter than a sign before it: "-5%" emits 5, Percent, Neg. Signs
    // recurse, so each one counts against the nesting limit; percent signs are read in a loop and
    // do not.
    bool ParseUnary()
    {
        if (Peek(u"-")) {
            ++Pos;
            if (!Nesting.Enter() || !ParseUnary())
                return false;
            Nesting.Leave();
            Emit(TF1FormulaOp::Neg);
            return true;
        }
        if (Peek(u"+")) {
            ++Pos;
            if (!Nesting.Enter() || !ParseUnary())
                return false;
            Nesting.Leave();
            Emit(TF1FormulaOp::Plus);
            return true;
        }
        if (!ParsePrimary())
            return false;
        while (Peek(u"%")) {
            ++Pos;
            Emit(TF1FormulaOp::Percent);
        }
        return true;
    }

    static bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$'; }

    // Reads "[book]" and a sheet prefix if one stands here; returns the sheet name or "".
    bool ReadSheetPrefix(QString& sheet)
    {
        // False means a broken prefix, such as a quote never closed. True with an empty sheet
        // means no prefix, with Pos back where it was. On false Pos may have moved, so the caller
        // must restore it.
        const qsizetype save = Pos;
        sheet.clear();
        // The book part is stepped over and not stored: "[Book1]Sheet1!A1" gives the sheet Sheet1.
        if (Pos < S.size() && S[Pos] == u'[') {
            const qsizetype e = S.indexOf(u']', Pos);
            if (e < 0)
                return false;
            Pos = e + 1;
        }
        if (Pos < S.size() && S[Pos] == u'\'') {
            QString name;
            qsizetype i = Pos + 1;
            for (;;) {
                if (i >= S.size())
                    return false;
                if (S[i] == u'\'') {
                    if (i + 1 < S.size() && S[i + 1] == u'\'') {
                        name += u'\'';
                        i += 2;
                        continue;
                    }
                    break;
                }
                name += S[i++];
            }
            if (i + 1 < S.size() && S[i + 1] == u'!') {
                sheet = name;
                Pos = i + 2;
                return true;
            }
            Pos = save;
            return false;
        }
        qsizetype i = Pos;
        while (i < S.size() && (S[i].isLetterOrNumber() || S[i] == u'_' || S[i] == u'.'))
            ++i;
        // Without the "!" the word is no sheet name, and Pos goes back so that ReadRefEnd can read
        // the same letters as a column.
        if (i > Pos && i < S.size() && S[i] == u'!') {
            sheet = S.mid(Pos, i - Pos);
            Pos = i + 1;
            return true;
        }
        Pos = save;
        return true; // no prefix
    }

    // Reads one end of a reference at Pos: [$]letters[$]digits, or whole col/row forms.
    bool ReadRefEnd(TF1FormulaRef& ref, bool& hasRow, bool& hasCol)
    {
        // Works on a local index and moves Pos only on success. hasRow and hasCol tell the caller
        // which parts stood there; after a false return they may be unset.
        qsizetype i = Pos;
        bool absC = false, absR = false;
        if (i < S.size() && S[i] == u'$') {
            absC = true;
            ++i;
        }
        const qsizetype ls = i;
        // Only ASCII letters name a column; a Cyrillic letter that looks like A ends the scan.
        while (i < S.size() && S[i].unicode() < 128 && S[i].isLetter())
            ++i;
        const QString letters = S.mid(ls, i - ls);
        if (i < S.size() && S[i] == u'$') {
            absR = true;
            ++i;
        }
        const qsizetype ds = i;
        while (i < S.size() && S[i].isDigit())
            ++i;
        const QString digits = S.mid(ds, i - ds);
        // A reference must end here. "A1B" and "LOG10(" begin like one, and without this test
        // their tails would be left unread.
        if (i < S.size() && (IsNameChar(S[i]) || S[i] == u'('))
            return false;
        hasCol = !letters.isEmpty();
        hasRow = !digits.isEmpty();
        if (!hasCol && !hasRow)
            return false;
        if (!hasCol && absC && !absR) {
            // "$5" : the $ belonged to the row
            absR = true;
            absC = false;
        }
        int c = 0, r = 0;
        if (hasCol) {
            c = F1Ref::ColumnNumber(letters);
            if (c == 0)
                return false;
        }
        if (hasRow) {
            // At most six digits are taken, leading zeros counted, which keeps toInt far from
            // overflow before the test against MaxRow.
            if (digits.size() > 6)
                return false;
            r = digits.toInt();
            if (r < 1 || r > F1::MaxRow)
                return false;
        }
        if (!hasCol && letters.isEmpty() && absC)
            return false;
        ref = TF1FormulaRef();
        // A part left out is marked absolute and stored as 0; the Whole flags tell readers to
        // ignore it.
        ref.AbsRow = absR || !hasRow;
        ref.AbsCol = absC || !hasCol;
        // In a formula of row 5, "A3" stores row 3 - 5 = -2 and "A$3" stores 3. A formula copied
        // down a column thus keeps the same program.
        ref.Row = hasRow ? (ref.AbsRow ? r : r - Row) : 0;
        ref.Col = hasCol ? (ref.AbsCol ? c : c - Col) : 0;
        ref.WholeCol = !hasRow;
        ref.WholeRow = !hasCol;
        Pos = i;
        return true;
    }

    // Pushes one Ref or Area op and returns true, or puts Pos back and returns false so that
    // ParsePrimary can try the text as a number or a word.
    bool TryReference()
    {
        const qsizetype save = Pos;
        QString sheet;
        if (!ReadSheetPrefix(sheet)) {
            Pos = save;
            return false;
        }
        TF1FormulaRef a, b;
        bool ar, ac, br, bc;
        if (!ReadRefEnd(a, ar, ac)) {
            Pos = save;
            return false;
        }
        TF1FormulaOp op;
        op.SheetIdx = sheet.isEmpty() ? -1 : AddString(sheet);
        const qsizetype afterA = Pos;
        if (Pos < S.size() && S[Pos] == u':') {
            ++Pos;
            // Another sheet prefix after ":" is accepted and ignored ("Лист1!A1:Лист1!B2").
            QString sheet2;
            ReadSheetPrefix(sheet2);
            // Both ends must have the same form, as in "A1:B2", "A:C" or "1:3"; ResolveRef relies
            // on this when it looks at the Whole flags of A alone. Otherwise Pos returns to the
            // ":", so "A1:B" is read as the reference A1 with a rest that makes the parse fail.
            if (ReadRefEnd(b, br, bc) && ar == br && ac == bc) {
                op.Code = TF1FormulaOp::Area;
                op.A = a;
                op.B = b;
                P.Ops.push_back(op);
                return true;
            }
            Pos = afterA;
        }
        if (!ar || !ac) {
            // "A" or "5" alone is no reference.
            Pos = save;
            return false;
        }
        op.Code = TF1FormulaOp::Ref;
        op.A = a;
        P.Ops.push_back(op);
        return true;
    }

    bool ParsePrimary()
    {
        SkipWs();
        if (Pos >= S.size())
            return false;
        const QChar ch = S[Pos];
        if (ch == u'(') {
            ++Pos;
            ++Depth;
            if (!ParseComparison())
                return false;
            if (!Peek(u")"))
                return false;
            ++Pos;
            --Depth;
            Emit(TF1FormulaOp::Paren);
            return true;
        }
        if (ch == u'"') {
            QString s;
            qsizetype i = Pos + 1;
            for (;;) {
                if (i >= S.size())
                    return false;
                if (S[i] == u'"') {
                    if (i + 1 < S.size() && S[i + 1] == u'"') {
                        s += u'"';
                        i += 2;
                        continue;
                    }
                    break;
                }
                s += S[i++];
            }
            Pos = i + 1;
            TF1FormulaOp op;
            op.Code = TF1FormulaOp::Str;
            op.Index = AddString(s);
            P.Ops.push_back(op);
            return true;
        }
        if (ch == u'#') {
            // Needs the error codes from Null to NA to be consecutive. The text at Pos is compared
            // without regard to case, and the code itself is stored in Index.
            for (int e = int(F1::CellError::Null); e <= int(F1::CellError::NA); ++e) {
                const QString t = F1::ErrorText(F1::CellError(e));
                if (S.mid(Pos, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
                    Pos += t.size();
                    TF1FormulaOp op;
                    op.Code = TF1FormulaOp::Err;
                    op.Index = e;
                    P.Ops.push_back(op);
                    return true;
                }
            }
            return false;
        }
        if (ch.isDigit() || ch == u'.') {
            // A row range "1:3" starts with digits too.
            if (TryReference())
                return true;
            qsizetype i = Pos;
            while (i < S.size() && S[i].isDigit())
                ++i;
            if (i < S.size() && S[i] == u'.') {
                ++i;
                while (i < S.size() && S[i].isDigit())
                    ++i;
            }
            if (i < S.size() && (S[i] == u'e' || S[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < S.size() && (S[j] == u'+' || S[j] == u'-'))
                    ++j;
                // The exponent is taken only if a digit follows. In "2e+" the number ends at 2 and
                // the letter stays unread.
                if (j < S.size() && S[j].isDigit()) {
                    while (j < S.size() && S[j].isDigit())
                        ++j;
                    i = j;
                }
            }
            bool ok = false;
            const double v = S.mid(Pos, i - Pos).toDouble(&ok);
            if (!ok)
                return false;
            Pos = i;
            TF1FormulaOp op;
            op.Code = TF1FormulaOp::Num;
            op.Number = v;
            P.Ops.push_back(op);
            return true;
        }
        if (TryReference())
            return true;
        // Identifier: function, TRUE/FALSE or a defined name.
        qsizetype i = Pos;
        while (i < S.size() && (S[i].isLetterOrNumber() || S[i] == u'_' || S[i] == u'.'))
            ++i;
        if (i == Pos)
            return false;
        const QString ident = S.mid(Pos, i - Pos);
        Pos = i;
        if (Peek(u"(")) {
            ++Pos;
            const int fn = FindFunc(ident);
            int argc = 0;
            if (!Peek(u")")) {
                for (;;) {
                    if (!ParseComparison())
                        return false;
                    ++argc;
                    if (Peek(u",") || Peek(u";")) {
                        ++Pos;
                        continue;
                    }
                    break;
                }
            }
            if (!Peek(u")"))
                return false;
            ++Pos;
            TF1FormulaOp op;
            op.Code = TF1FormulaOp::Func;
            op.Argc = argc;
            // A negative index carries the name instead of a function: string 0 is stored as -1,
            // string 3 as -4, and -1 - Index gives the string back.
            if (fn < 0 || argc < Funcs[fn].MinArgs || (Funcs[fn].MaxArgs >= 0 && argc > Funcs[fn].MaxArgs)) {
                // Unknown function or wrong argument count: kept, evaluates to #NAME? / #VALUE!.
                op.Index = -1 - AddString(ident);
            } else {
                op.Index = fn;
            }
            P.Ops.push_back(op);
            return true;
        }
        if (ident.compare(u"TRUE", Qt::CaseInsensitive) == 0 || ident.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
            TF1FormulaOp op;
            op.Code = TF1FormulaOp::Bool;
            op.Number = ident.compare(u"TRUE", Qt::CaseInsensitive) == 0 ? 1 : 0;
            P.Ops.push_back(op);
            return true;
        }
        // Any other word is taken as a defined name. Whether it exists is asked only at
        // evaluation, through ResolveName.
        TF1FormulaOp op;
        op.Code = TF1FormulaOp::Name;
        op.Index = AddString(ident);
        P.Ops.push_back(op);
        return true;
    }
};

// Does not return null: a text that fails to parse gives a program without ops whose InvalidText
// is the text without its "=". For "=" alone nothing would remain, so the error #NAME? is compiled
// in its place.
std::shared_ptr<const TF1FormulaProgram> Compile(const QString& text, int row, int col)
{
    auto prog = std::make_shared<TF1FormulaProgram>();
    // The text without the blanks around it, which a text that does not parse is kept without.
    const QString trimmed = text.trimmed();
    Parser parser(trimmed, row, col, *prog);
    bool ok = false;
    try {
        ok = parser.Run();
    } catch (...) {
        ok = false;
    }
    if (!ok || prog->Ops.empty()) {
        prog->Ops.clear();
        prog->Strings.clear();
        QString t = trimmed;
        if (t.startsWith(u'='))
            t.remove(0, 1);
        // Nothing to keep: the formula is the error itself, as a file holds it.
        if (t.isEmpty() && trimmed != QLatin1String("#NAME?"))
            return Compile(QStringLiteral("#NAME?"), row, col);
        prog->InvalidText = t.isEmpty() ? QStringLiteral("#NAME?") : t;
    }
    return prog;
}

// --- key ---------------------------------------------------------------------------------
} // namespace F1Formula

// Fields go in one by one rather than as whole structs, whose padding bytes have no fixed value
// and could make equal programs differ. Since relative references hold offsets, "=A1" in B1 and
// "=A2" in B2 give the same key: row 0, column -1.
QByteArray TF1FormulaProgram::Key() const
{
    // Raw bytes of every field: equal programs give equal keys.
    QByteArray key;
    key.reserve(int(Ops.size() * sizeof(TF1FormulaOp)) + 64);
    auto put = [&key](const void* p, size_t n) { key.append(static_cast<const char*>(p), qsizetype(n)); };
    auto putStr = [&](const QString& str) {
        // The length goes before the text, so that "ab" and "c" cannot read the same as "a" and
        // "bc".
        const qint32 n = qint32(str.size());
        put(&n, sizeof n);
        put(str.constData(), size_t(n) * sizeof(QChar));
    };
    putStr(InvalidText);
    for (const TF1FormulaOp& op : Ops) {
        const quint8 code = quint8(op.Code);
        put(&code, 1);
        put(&op.Number, sizeof op.Number);
        const qint32 ints[3] = {qint32(op.Index), qint32(op.Argc), qint32(op.SheetIdx)};
        put(ints, sizeof ints);
        for (const TF1FormulaRef* r : {&op.A, &op.B}) {
            const qint32 rc[2] = {qint32(r->Row), qint32(r->Col)};
            put(rc, sizeof rc);
            // The four flags share one byte. Each end of "A:A" gives 1 + 4 = 5, as a row left out
            // is marked absolute.
            const quint8 flags = quint8((r->AbsRow ? 1 : 0) | (r->AbsCol ? 2 : 0) | (r->WholeCol ? 4 : 0) | (r->WholeRow ? 8 : 0));
            put(&flags, 1);
        }
    }
    for (const QString& str : Strings)
        putStr(str);
    return key;
}

namespace F1Formula {

// --- decompiling ------------------------------------------------------------------------
static QString RefEndText(const TF1FormulaRef& r, int row, int col, bool& bad)
{
    // Turns a stored end back into text as seen from row and col: an offset of -2 in a formula of
    // row 5 is row 3. bad is set but not cleared here, so one flag can collect both ends of an
    // area.
    QString s;
    if (!r.WholeRow) {
        const int c = r.AbsCol ? r.Col : col + r.Col;
        if (c < 1 || c > F1::MaxCol)
            bad = true;
        s += (r.AbsCol ? QStringLiteral("$") : QString()) + F1Ref::ColumnName(c);
    }
    if (!r.WholeCol) {
        const int rr = r.AbsRow ? r.Row : row + r.Row;
        if (rr < 1 || rr > F1::MaxRow)
            bad = true;
        s += (r.AbsRow ? QStringLiteral("$") : QString()) + QString::number(rr);
    }
    return s;
}

// Walks the postfix ops and joins texts on a stack. No brackets are added for precedence, because
// the Paren ops hold those that were typed. Blanks around operators are not in the program, so
// they are lost.
QString Decompile(const TF1FormulaProgram& p, int row, int col)
{
    if (!p.IsValid())
        return p.InvalidText;
    std::vector<QString> st;
    auto pop = [&st]() {
        if (st.empty())
            return QString();
        QString s = std::move(st.back());
        st.pop_back();
        return s;
    };
    for (const TF1FormulaOp& op : p.Ops) {
        switch (op.Code) {
        case TF1FormulaOp::Num: st.push_back(F1Num::ShortestText(op.Number)); break;
        case TF1FormulaOp::Str: {
            QString s = p.Strings[size_t(op.Index)];
            s.replace(u'"', QStringLiteral("\"\""));
            st.push_back(u'"' + s + u'"');
            break;
        }
        case TF1FormulaOp::Bool: st.push_back(op.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); break;
        case TF1FormulaOp::Err: st.push_back(F1::ErrorText(F1::CellError(op.Index))); break;
        case TF1FormulaOp::Ref:
        case TF1FormulaOp::Area: {
            bool bad = false;
            QString t = RefEndText(op.A, row, col, bad);
            if (op.Code == TF1FormulaOp::Area)
                t += u':' + RefEndText(op.B, row, col, bad);
            // One end off the sheet turns the whole reference, its sheet prefix included, into the
            // error text.
            if (bad)
                t = QStringLiteral("#REF!");
            else if (op.SheetIdx >= 0)
                t = F1Ref::SheetPrefix(p.Strings[size_t(op.SheetIdx)]) + t;
            st.push_back(t);
            break;
        }
        case TF1FormulaOp::Name: st.push_back(p.Strings[size_t(op.Index)]); break;
        case TF1FormulaOp::Neg: st.push_back(u'-' + pop()); break;
        case TF1FormulaOp::Plus: st.push_back(u'+' + pop()); break;
        case TF1FormulaOp::Percent: st.push_back(pop().append(u'%')); break;
        case TF1FormulaOp::Paren: st.push_back(u'(' + pop() + u')'); break;
        case TF1FormulaOp::Func: {
            QStringList args;
            for (int i = 0; i < op.Argc; ++i)
                args.prepend(pop());
            const QString name = op.Index >= 0 ? QString::fromUtf16(Funcs[op.Index].Name)
                                               : p.Strings[size_t(-1 - op.Index)];
            st.push_back(name + u'(' + args.join(u',') + u')');
            break;
        }
        default: {
            // Indexed by the distance from Add, so the list must follow the order of the op codes
            // from Add on.
            static const char16_t* const ops[] = {u"+", u"-", u"*", u"/", u"^", u"&", u"=", u"<>", u"<", u">", u"<=", u">="};
            const QString b = pop();
            // The left operand grows in place: a chain "a & b & c ..." takes time in step with
            // its text, not with the square of it.
            QString a = pop();
            a += QStringView(ops[op.Code - TF1FormulaOp::Add]);
            a += b;
            st.push_back(std::move(a));
            break;
        }
        }
    }
    return st.empty() ? QString() : st.back();
}

// --- evaluation ---------------------------------------------------------------------------
static bool ToNumber(const TF1EvalValue& v, double& out, F1::CellError& err)
{
    // err is written only on failure, so callers can pass in None. Blank cells and blank texts
    // count as 0. A range is refused, so callers run Deref first where one may come.
    switch (v.K) {
    case TF1EvalValue::Empty: out = 0; return true;
    case TF1EvalValue::Number:
    case TF1EvalValue::Bool: out = v.Num; return true;
    case TF1EvalValue::Text: {
        const QString t = v.Str.trimmed();
        if (t.isEmpty()) {
            out = 0;
            return true;
        }
        bool ok = false;
        out = t.toDouble(&ok);
        if (!ok) {
            // Second try with commas as decimal points: "1,5" gives 1.5, and "1,234" gives 1.234,
            // not a number above a thousand.
            QString c = t;
            c.replace(u',', u'.');
            out = c.toDouble(&ok);
        }
        if (!ok)
            err = F1::CellError::Value;
        return ok;
    }
    case TF1EvalValue::Error: err = v.Err; return false;
    case TF1EvalValue::Range: err = F1::CellError::Value; return false;
    }
    return false;
}

// Errors and ranges give an empty text just like a blank cell, so callers must test for an error
// first or it would be lost.
static QString ToText(const TF1EvalValue& v)
{
    switch (v.K) {
    case TF1EvalValue::Number: return F1Num::FormatGeneral(v.Num, u'.');
    case TF1EvalValue::Bool: return v.Num != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TF1EvalValue::Text: return v.Str;
    default: return QString();
    }
}

// Runs one program for one cell. Step takes the operands of an op off St and puts its result on,
// Paren aside. Errors travel as values, so a failed step does not stop the walk. Ranges stay
// unread on the stack until Deref or Numbers asks Ctx for the cells.
class Evaluator {
public:
    Evaluator(const TF1FormulaProgram& p, int sheet, int row, int col, TF1EvalContext& ctx)
        : P(p), Sheet(sheet), Row(row), Col(col), Ctx(ctx) {}

    TF1EvalValue Run()
    {
        if (!P.IsValid())
            return TF1EvalValue::Error_(F1::CellError::Name);
        for (const TF1FormulaOp& op : P.Ops)
            Step(op);
        if (St.size() != 1)
            return TF1EvalValue::Error_(F1::CellError::Value);
        return Deref(St.back(), true);
    }

private:
    const TF1FormulaProgram& P;
    int Sheet, Row, Col;
    TF1EvalContext& Ctx;
    std::vector<TF1EvalValue> St;

    TF1EvalValue Pop()
    {
        if (St.empty())
            return TF1EvalValue::Error_(F1::CellError::Value);
        TF1EvalValue v = std::move(St.back());
        St.pop_back();
        return v;
    }

    // A range used as a single value: its top-left cell when one cell, the cell of the
    // formula's row or column (implicit intersection) otherwise.
    TF1EvalValue Deref(const TF1EvalValue& v, bool final = false)
    {
        // In a formula of row 5, A1:A10 gives A5; in row 20 it gives the Value error, as does a
        // block of several rows and columns.
        if (v.K != TF1EvalValue::Range)
            return v;
        const TF1Range& r = v.Rng;
        if (r.Row1 == r.Row2 && r.Col1 == r.Col2)
            return Ctx.CellValue(v.Sheet, r.Row1, r.Col1);
        if (r.Col1 == r.Col2 && Row >= r.Row1 && Row <= r.Row2)
            return Ctx.CellValue(v.Sheet, Row, r.Col1);
        if (r.Row1 == r.Row2 && Col >= r.Col1 && Col <= r.Col2)
            return Ctx.CellValue(v.Sheet, r.Row1, Col);
        (void)final;
        return TF1EvalValue::Error_(F1::CellError::Value);
    }

    bool ResolveRef(const TF1FormulaOp& op, int& sheet, TF1Range& rng)
    {
        sheet = Sheet;
        if (op.SheetIdx >= 0) {
            sheet = Ctx.SheetIndex(P.Strings[size_t(op.SheetIdx)]);
            if (sheet < 0)
                return false;
        }
        // An end of a whole column or row gets 0 for the part it lacks; the code below replaces
        // that with the full span of the sheet.
        auto end = [this](const TF1FormulaRef& r, int& rr, int& cc) {
            rr = r.WholeCol ? 0 : (r.AbsRow ? r.Row : Row + r.Row);
            cc = r.WholeRow ? 0 : (r.AbsCol ? r.Col : Col + r.Col);
        };
        int r1, c1, r2, c2;
        end(op.A, r1, c1);
        if (op.Code == TF1FormulaOp::Area)
            end(op.B, r2, c2);
        else {
            r2 = r1;
            c2 = c1;
        }
        if (op.A.WholeCol) {
            r1 = 1;
            r2 = F1::MaxRow;
        }
        if (op.A.WholeRow) {
            c1 = 1;
            c2 = F1::MaxCol;
        }
        rng = TF1Range::Make(r1, c1, r2, c2);
        return rng.IsValid();
    }

    static double Round(double v, int digits, int mode)
    {
        // mode 0: half away from zero; 1: away from zero; -1: toward zero. A few ulps of
        // tolerance absorb the binary error of decimal fractions (2.675 * 100).
        const double f = std::pow(10.0, digits);
        const double ax = std::fabs(v) * f;
        // For ROUND(1.005, 2) ax comes out just under 100.5; the tolerance of about 1.8e-13 lifts
        // it over, floor gives 101, and the result is 1.01. The sign is taken off first and put
        // back at the end, so -2.5 rounds to -3.
        const double eps = ax * 8 * std::numeric_limits<double>::epsilon();
        const double r = mode == 0 ? std::floor(ax + 0.5 + eps) : mode > 0 ? std::ceil(ax - eps) : std::floor(ax + eps);
        return std::copysign(r, v) / f;
    }

    void Step(const TF1FormulaOp& op)
    {
        using K = TF1EvalValue;
        switch (op.Code) {
        case TF1FormulaOp::Num: St.push_back(K::Number_(op.Number)); return;
        case TF1FormulaOp::Str: St.push_back(K::Text_(P.Strings[size_t(op.Index)])); return;
        case TF1FormulaOp::Bool: St.push_back(K::Bool_(op.Number != 0)); return;
        case TF1FormulaOp::Err: St.push_back(K::Error_(F1::CellError(op.Index))); return;
        case TF1FormulaOp::Paren: return;
        case TF1FormulaOp::Ref:
        case TF1FormulaOp::Area: {
            K v;
            // Only the address is worked out here. SUM and its like need the range itself, and a
            // bare reference in the IF branch not taken is not read at all.
            if (!ResolveRef(op, v.Sheet, v.Rng)) {
                St.push_back(K::Error_(F1::CellError::Ref));
                return;
            }
            v.K = K::Range;
            St.push_back(v);
            return;
        }
        case TF1FormulaOp::Name: {
            K v;
            if (!Ctx.ResolveName(P.Strings[size_t(op.Index)], v.Sheet, v.Rng)) {
                St.push_back(K::Error_(F1::CellError::Name));
                return;
            }
            v.K = K::Range;
            St.push_back(v);
            return;
        }
        case TF1FormulaOp::Neg:
        case TF1FormulaOp::Plus:
        case TF1FormulaOp::Percent: {
            const K a = Deref(Pop());
            double x;
            F1::CellError e = F1::CellError::None;
            if (!ToNumber(a, x, e)) {
                St.push_back(K::Error_(e));
                return;
            }
            St.push_back(K::Number_(op.Code == TF1FormulaOp::Neg ? -x : op.Code == TF1FormulaOp::Percent ? x / 100 : x));
            return;
        }
        case TF1FormulaOp::Func: CallFunc(op); return;
        default: break;
        }
        const K b = Deref(Pop());
        K a = Deref(Pop());
        if (op.Code == TF1FormulaOp::Concat) {
            // Errors are tested first, the left one before the right, since ToText would turn them
            // into empty text.
            if (a.K == K::Error) { St.push_back(a); return; }
            if (b.K == K::Error) { St.push_back(b); return; }
            // The left text grows in place (a chain of concatenations in step with its text).
            if (a.K != K::Text)
                a = K::Text_(ToText(a));
            a.Str += ToText(b);
            St.push_back(std::move(a));
            return;
        }
        // Relies on the comparison codes coming after the arithmetic ones in the enum.
        if (op.Code >= TF1FormulaOp::Eq) {
            if (a.K == K::Error) { St.push_back(a); return; }
            if (b.K == K::Error) { St.push_back(b); return; }
            int cmp;
            // Texts compare without regard to case, and a blank cell equals an empty text. A text
            // is greater than any number and is not converted, so "5"=5 is false.
            const bool aText = a.K == K::Text, bText = b.K == K::Text;
            if (aText || bText) {
                if (aText && bText)
                    cmp = a.Str.compare(b.Str, Qt::CaseInsensitive);
                else if (a.K == K::Empty || b.K == K::Empty)
                    cmp = (aText ? a.Str : QString()).compare(bText ? b.Str : QString(), Qt::CaseInsensitive);
                else
                    cmp = aText ? 1 : -1; // texts sort after numbers
            } else {
                const double x = a.Num, y = b.Num;
                cmp = x < y ? -1 : x > y ? 1 : 0;
            }
            bool r = false;
            switch (op.Code) {
            case TF1FormulaOp::Eq: r = cmp == 0; break;
            case TF1FormulaOp::Ne: r = cmp != 0; break;
            case TF1FormulaOp::Lt: r = cmp < 0; break;
            case TF1FormulaOp::Gt: r = cmp > 0; break;
            case TF1FormulaOp::Le: r = cmp <= 0; break;
            default: r = cmp >= 0; break;
            }
            St.push_back(K::Bool_(r));
            return;
        }
        double x, y;
        F1::CellError e = F1::CellError::None;
        if (!ToNumber(a, x, e) || !ToNumber(b, y, e)) {
            St.push_back(K::Error_(e));
            return;
        }
        double r = 0;
        switch (op.Code) {
        case TF1FormulaOp::Add: r = x + y; break;
        case TF1FormulaOp::Sub: r = x - y; break;
        case TF1FormulaOp::Mul: r = x * y; break;
        case TF1FormulaOp::Div:
            if (y == 0) {
                St.push_back(K::Error_(F1::CellError::Div0));
                return;
            }
            r = x / y;
            break;
        case TF1FormulaOp::Pow:
            // pow would give infinity here, which the test further down would report as Num
            // instead of Div0.
            if (x == 0 && y < 0) {
                St.push_back(K::Error_(F1::CellError::Div0));
                return;
            }
            r = std::pow(x, y);
            break;
        default: break;
        }
        // Catches overflow and results that are no real number, such as (-8)^0.5.
        if (!std::isfinite(r)) {
            St.push_back(K::Error_(F1::CellError::Num));
            return;
        }
        St.push_back(K::Number_(r));
    }

    // Collects the numbers of arguments the way SUM does: numbers of ranges (texts and
    // booleans in ranges skipped), direct arguments converted; the first error wins.
    bool Numbers(std::vector<TF1EvalValue>& args, std::vector<double>& out, F1::CellError& err, int* countA = nullptr)
    {
        // With countA set, errors are not reported: filled values raise countA and only true
        // numbers go into out. Without it, a text in a cell is skipped but a direct one is
        // converted: SUM(A1) with the text 5 in A1 gives 0, while SUM("5") gives 5.
        for (const TF1EvalValue& a : args) {
            if (a.K == TF1EvalValue::Range) {
                bool failed = false;
                Ctx.ForEachValue(a.Sheet, a.Rng, [&](const TF1EvalValue& v) {
                    // The callback returns nothing that could end the walk, so after the first
                    // error it lets the remaining values pass.
                    if (failed)
                        return;
                    if (countA && v.K != TF1EvalValue::Empty)
                        ++*countA;
                    if (v.K == TF1EvalValue::Number)
                        out.push_back(v.Num);
                    else if (v.K == TF1EvalValue::Error && !countA) {
                        err = v.Err;
                        failed = true;
                    }
                });
                if (failed)
                    return false;
            } else {
                if (countA && a.K != TF1EvalValue::Empty)
                    ++*countA;
                if (countA) {
                    if (a.K == TF1EvalValue::Number)
                        out.push_back(a.Num);
                    continue;
                }
                double x;
                if (!ToNumber(a, x, err))
                    return false;
                out.push_back(x);
            }
        }
        return true;
    }

    void CallFunc(const TF1FormulaOp& op)
    {
        using K = TF1EvalValue;
        std::vector<K> args(size_t(std::max(op.Argc, 0)));
        // The last argument is on top, so the slots are filled from the end. Arguments come off
        // even for an unknown function; left on the stack, they would be taken as operands of
        // later ops.
        for (int i = op.Argc; i-- > 0;)
            args[size_t(i)] = Pop();
        if (op.Index < 0) {
            const QString name = P.Strings[size_t(-1 - op.Index)];
            // The parser stores a name in two cases. If the table knows it, the argument count was
            // wrong, so ROUND(1) gives Value; otherwise the function is unknown and gives Name.
            St.push_back(K::Error_(FindFunc(name) >= 0 ? F1::CellError::Value : F1::CellError::Name));
            return;
        }
        // Reads argument i as one number. On failure the error is already on the stack as the
        // result of the call, so the caller must return without pushing anything more.
        auto num = [&](size_t i, double& x) -> bool {
            F1::CellError e = F1::CellError::None;
            if (!ToNumber(Deref(args[i]), x, e)) {
                St.push_back(K::Error_(e));
                return false;
            }
            return true;
        };
        // Starts from TRUE for AND and from FALSE for OR, and goes on through the arguments even
        // when the outcome is settled, so an error in a later one still becomes the result. Texts
        // given directly are refused; texts in ranges are skipped by Numbers.
        auto boolArgs = [&](bool isAnd) {
            bool acc = isAnd;
            for (const K& a : args) {
                std::vector<K> one{a};
                std::vector<double> xs;
                F1::CellError e = F1::CellError::None;
                if (a.K == K::Range) {
                    Numbers(one, xs, e);
                } else {
                    const K d = Deref(a);
                    double x;
                    if (d.K == K::Text) {
                        St.push_back(K::Error_(F1::CellError::Value));
                        return;
                    }
                    if (!ToNumber(d, x, e)) {
                        St.push_back(K::Error_(e));
                        return;
                    }
                    xs.push_back(x);
                }
                if (e != F1::CellError::None) {
                    St.push_back(K::Error_(e));
                    return;
                }
                for (double x : xs)
                    acc = isAnd ? (acc && x != 0) : (acc || x != 0);
            }
            St.push_back(K::Bool_(acc));
        };
        switch (op.Index) {
        case FnSum:
        case FnMin:
        case FnMax:
        case FnAverage:
        case FnProduct:
        case FnCount:
        case FnCountA: {
            std::vector<double> xs;
            F1::CellError e = F1::CellError::None;
            int countA = 0;
            // xs holds the numbers and countA the filled values: for cells with 1, a text and a
            // blank, COUNT gives 1 and COUNTA gives 2.
            if (op.Index == FnCount || op.Index == FnCountA) {
                Numbers(args, xs, e, &countA);
                St.push_back(K::Number_(op.Index == FnCount ? double(xs.size()) : double(countA)));
                return;
            }
            if (!Numbers(args, xs, e)) {
                St.push_back(K::Error_(e));
                return;
            }
            double r = 0;
            if (op.Index == FnSum)
                for (double x : xs) r += x;
            else if (op.Index == FnProduct) {
                // With no numbers the product is 0, as are the sum, minimum and maximum; only the
                // average is an error.
                r = xs.empty() ? 0 : 1;
                for (double x : xs) r *= x;
            } else if (op.Index == FnAverage) {
                if (xs.empty()) {
                    St.push_back(K::Error_(F1::CellError::Div0));
                    return;
                }
                for (double x : xs) r += x;
                r /= double(xs.size());
            } else if (!xs.empty()) {
                r = xs[0];
                for (double x : xs)
                    r = op.Index == FnMin ? std::min(r, x) : std::max(r, x);
            }
            St.push_back(K::Number_(r));
            return;
        }
        case FnRound:
        case FnRoundUp:
        case FnRoundDown:
        case FnTrunc: {
            double x, d = 0;
            if (!num(0, x))
                return;
            if (args.size() > 1 && !num(1, d))
                return;
            // The clamp keeps the power of ten in Round finite and above zero, and trunc makes 2.9
            // digits count as 2.
            const int digits = int(std::trunc(std::clamp(d, -300.0, 300.0)));
            const int mode = op.Index == FnRound ? 0 : op.Index == FnRoundUp ? 1 : -1;
            St.push_back(K::Number_(Round(x, digits, mode)));
            return;
        }
        case FnIf: {
            // Both branches were evaluated before this call, as the program has no jumps. In
            // IF(A1=0,0,1/A1) with A1 zero, the division error exists but is dropped, because only
            // the chosen value is pushed.
            const K c = Deref(args[0]);
            double x;
            F1::CellError e = F1::CellError::None;
            if (c.K == K::Text) {
                St.push_back(K::Error_(F1::CellError::Value));
                return;
            }
            if (!ToNumber(c, x, e)) {
                St.push_back(K::Error_(e));
                return;
            }
            if (x != 0)
                St.push_back(Deref(args[1]));
            else
                St.push_back(args.size() > 2 ? Deref(args[2]) : K::Bool_(false));
            // A blank cell chosen as the result counts as 0, so IF(TRUE,A1) with A1 blank gives a
            // number.
            if (St.back().K == K::Empty)
                St.back() = K::Number_(0);
            return;
        }
        case FnIfError: {
            const K v = Deref(args[0]);
            St.push_back(v.K == K::Error ? Deref(args[1]) : v);
            return;
        }
        case FnAbs: case FnInt: case FnSign: case FnSqrt: {
            double x;
            if (!num(0, x))
                return;
            if (op.Index == FnSqrt && x < 0) {
                St.push_back(K::Error_(F1::CellError::Num));
                return;
            }
            // INT goes down and not toward zero: INT(-1.5) is -2, while TRUNC(-1.5) is -1.
            const double r = op.Index == FnAbs ? std::fabs(x) : op.Index == FnInt ? std::floor(x)
                           : op.Index == FnSign ? double((x > 0) - (x < 0)) : std::sqrt(x);
            St.push_back(K::Number_(r));
            return;
        }
        case FnMod: case FnPower: {
            double x, y;
            if (!num(0, x) || !num(1, y))
                return;
            if (op.Index == FnMod) {
                if (y == 0) {
                    St.push_back(K::Error_(F1::CellError::Div0));
                    return;
                }
                // The result takes the sign of the divisor: MOD(-7,3) is -7 - 3 * (-3) = 2, and
                // MOD(7,-3) is -2.
                St.push_back(K::Number_(x - y * std::floor(x / y)));
            } else {
                const double r = std::pow(x, y);
                St.push_back(std::isfinite(r) ? K::Number_(r) : K::Error_(F1::CellError::Num));
            }
            return;
        }
        case FnAnd: boolArgs(true); return;
        case FnOr: boolArgs(false); return;
        case FnNot: {
            double x;
            if (!num(0, x))
                return;
            St.push_back(K::Bool_(x == 0));
            return;
        }
        case FnConcatenate: {
            QString s;
            for (const K& a : args) {
                const K d = Deref(a);
                if (d.K == K::Error) {
                    St.push_back(d);
                    return;
                }
                s += ToText(d);
            }
            St.push_back(K::Text_(s));
            return;
        }
        case FnLen: case FnTrim: case FnUpper: case FnLower: case FnValue: {
            const K d = Deref(args[0]);
            if (d.K == K::Error) {
                St.push_back(d);
                return;
            }
            // The text functions work on this form, so they take numbers too. TRIM also turns each
            // run of whitespace inside the text into one space. VALUE goes back to d, so a blank
            // cell gives 0, and a text that is no number gives Value.
            const QString t = ToText(d);
            if (op.Index == FnLen) St.push_back(K::Number_(double(t.size())));
            else if (op.Index == FnTrim) St.push_back(K::Text_(t.simplified()));
            else if (op.Index == FnUpper) St.push_back(K::Text_(t.toUpper()));
            else if (op.Index == FnLower) St.push_back(K::Text_(t.toLower()));
            else {
                double x;
                F1::CellError e = F1::CellError::None;
                St.push_back(ToNumber(d, x, e) ? K::Number_(x) : K::Error_(F1::CellError::Value));
            }
            return;
        }
        case FnLeft: case FnRight: case FnMid: {
            const K d = Deref(args[0]);
            if (d.K == K::Error) {
                St.push_back(d);
                return;
            }
            const QString t = ToText(d);
            // LEFT and RIGHT take one character when the count is left out. MID has three
            // arguments in each valid call, a1 being the start and a2 the length.
            double a1 = 1, a2 = 0;
            if (args.size() > 1 && !num(1, a1))
                return;
            if (args.size() > 2 && !num(2, a2))
                return;
            if (a1 < 0 || a2 < 0 || (op.Index == FnMid && a1 < 1)) {
                St.push_back(K::Error_(F1::CellError::Value));
                return;
            }
            // The cap keeps the conversion to an integer in range. MID counts from 1 and QString
            // from 0: MID("Hello",2,3) reads mid(1, 3), which is "ell".
            const qsizetype n1 = qsizetype(std::min(a1, 1e9));
            if (op.Index == FnLeft) St.push_back(K::Text_(t.left(n1)));
            else if (op.Index == FnRight) St.push_back(K::Text_(t.right(n1)));
            else St.push_back(K::Text_(t.mid(n1 - 1, qsizetype(std::min(a2, 1e9)))));
            return;
        }
        case FnIsBlank: case FnIsError: case FnIsNumber: case FnIsText: {
            // An error is not passed on here: ISERROR answers TRUE for it, and the other three
            // answer FALSE.
            const K d = Deref(args[0]);
            bool r = op.Index == FnIsBlank ? d.K == K::Empty : op.Index == FnIsError ? d.K == K::Error
                   : op.Index == FnIsNumber ? d.K == K::Number : d.K == K::Text;
            St.push_back(K::Bool_(r));
            return;
        }
        case FnTrue: St.push_back(K::Bool_(true)); return;
        case FnFalse: St.push_back(K::Bool_(false)); return;
        case FnPi: St.push_back(K::Number_(M_PI)); return;
        default: St.push_back(K::Error_(F1::CellError::Name)); return;
        }
    }
};

TF1EvalValue Evaluate(const TF1FormulaProgram& p, int sheet, int row, int col, TF1EvalContext& ctx)
{
    // SUM, PRODUCT and the rounding functions do not test their own results, so an overflow that
    // reaches the end of the program becomes the Num error here.
    Evaluator ev(p, sheet, row, col, ctx);
    TF1EvalValue v = ev.Run();
    if (v.K == TF1EvalValue::Number && !std::isfinite(v.Num))
        return TF1EvalValue::Error_(F1::CellError::Num);
    return v;
}

// --- adjusting ------------------------------------------------------------------------------
// Adjusts one coordinate span [a, b] (rows or columns) for an insertion or deletion at
// [at, at + count - 1]; false when the span is deleted entirely.
static bool AdjustSpan(int& a, int& b, bool insert, int at, int count, int limit)
{
    // Inserting 2 at 4 turns [3, 5] into [3, 7] and [4, 5] into [6, 7]. A span pushed wholly past
    // limit counts as deleted; one pushed partly past it is cut.
    if (insert) {
        if (a >= at)
            a += count;
        if (b >= at)
            b += count;
        if (a > limit)
            return false;
        b = std::min(b, limit);
        return true;
    }
    const int last = at + count - 1;
    if (b < at)
        return true;
    if (a > last) {
        a -= count;
        b -= count;
        return true;
    }
    // Deleting 5..6 from [3, 8] gives [3, 6]. Deleting 2..4 gives [2, 5]: the lines that survive,
    // 5 to 8, move up to the start of the cut. For [3, 4] and a cut of 2..5, nb is 1, below na =
    // 2, and nothing is left.
    const int na = a < at ? a : at;
    const int nb = b > last ? b - count : at - 1;
    if (nb < na)
        return false;
    a = na;
    b = nb;
    return true;
}

bool AdjustRange(TF1Range& r, const TF1StructChange& ch)
{
    // A range that spans the whole sheet along the moving axis (whole columns when rows move,
    // whole rows when columns move) is not moved by cells shifting inside a band.
    if (ch.Band2 > 0 && (ch.Rows ? r.IsWholeCols() : r.IsWholeRows()))
        return true;
    if (ch.Rows) {
        // Without this, inserting a row at 1 would turn A:A into a range that starts at row 2, and
        // it would stop being a whole column.
        if (r.IsWholeCols() && ch.Band2 == 0)
            return true;
        // Only cells inside the band move, so a range that reaches out of it keeps its address
        // instead of being split.
        if (ch.Band2 > 0 && !(r.Col1 >= ch.Band1 && r.Col2 <= ch.Band2))
            return true;
        return AdjustSpan(r.Row1, r.Row2, ch.Insert, ch.At, ch.Count, F1::MaxRow);
    }
    if (r.IsWholeRows() && ch.Band2 == 0)
        return true;
    if (ch.Band2 > 0 && !(r.Row1 >= ch.Band1 && r.Row2 <= ch.Band2))
        return true;
    return AdjustSpan(r.Col1, r.Col2, ch.Insert, ch.At, ch.Count, F1::MaxCol);
}

std::shared_ptr<const TF1FormulaProgram> Adjust(const TF1FormulaProgram& p, const QString& ownSheet,
                                                int oldRow, int oldCol, int newRow, int newCol,
                                                const TF1StructChange& ch)
{
    // A null result tells the caller that p can stay in use. Programs kept as text hold no
    // references, so they end here.
    if (!p.IsValid())
        return nullptr;
    auto out = std::make_shared<TF1FormulaProgram>(p);
    bool changed = false;
    for (TF1FormulaOp& op : out->Ops) {
        if (op.Code != TF1FormulaOp::Ref && op.Code != TF1FormulaOp::Area)
            continue;
        // The comparison only decides whether the cells referred to move. A reference to another
        // sheet is still encoded anew below, since the formula's own cell may have moved.
        const QString sheet = op.SheetIdx >= 0 ? p.Strings[size_t(op.SheetIdx)] : ownSheet;
        const bool affected = sheet.compare(ch.SheetName, Qt::CaseInsensitive) == 0;
        TF1FormulaRef& A = op.A;
        // For a single cell B is the same object as A, so r2 and c2 repeat r1 and c1.
        TF1FormulaRef& B = op.Code == TF1FormulaOp::Area ? op.B : op.A;
        // Absolute coordinates at the old place.
        int r1 = A.WholeCol ? 1 : (A.AbsRow ? A.Row : oldRow + A.Row);
        int c1 = A.WholeRow ? 1 : (A.AbsCol ? A.Col : oldCol + A.Col);
        int r2 = B.WholeCol ? F1::MaxRow : (B.AbsRow ? B.Row : oldRow + B.Row);
        int c2 = B.WholeRow ? F1::MaxCol : (B.AbsCol ? B.Col : oldCol + B.Col);
        bool valid = r1 >= 1 && c1 >= 1 && r2 <= F1::MaxRow && c2 <= F1::MaxCol && r1 <= F1::MaxRow && c1 <= F1::MaxCol;
        if (valid && affected) {
            TF1Range rg(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2));
            if (!AdjustRange(rg, ch)) {
                // One op replaces one op and still pushes one value, so the rest of the program
                // finds its operands. A and B refer into op, which no longer holds a reference,
                // hence the jump past the encoding.
                TF1FormulaOp e;
                e.Code = TF1FormulaOp::Err;
                e.Index = int(F1::CellError::Ref);
                op = e;
                changed = true;
                continue;
            }
            r1 = rg.Row1; c1 = rg.Col1; r2 = rg.Row2; c2 = rg.Col2;
        }
        if (!valid)
            continue;
        auto encode = [&](TF1FormulaRef& R, int rr, int cc) {
            // A formula moved from row 5 to row 7 that points at row 3 changes its offset from -2
            // to -4. One that moves together with its target keeps its offset, and with no other
            // change the result is null.
            const TF1FormulaRef before = R;
            if (!R.WholeCol)
                R.Row = R.AbsRow ? rr : rr - newRow;
            if (!R.WholeRow)
                R.Col = R.AbsCol ? cc : cc - newCol;
            if (before.Row != R.Row || before.Col != R.Col)
                changed = true;
        };
        encode(A, r1, c1);
        if (op.Code == TF1FormulaOp::Area)
            encode(B, r2, c2);
    }
    return changed ? out : nullptr;
}

std::shared_ptr<const TF1FormulaProgram> RenameSheet(const TF1FormulaProgram& p, const QString& oldName,
                                                     const QString& newName)
{
    bool found = false;
    for (const TF1FormulaOp& op : p.Ops)
        if ((op.Code == TF1FormulaOp::Ref || op.Code == TF1FormulaOp::Area) && op.SheetIdx >= 0
            && p.Strings[size_t(op.SheetIdx)].compare(oldName, Qt::CaseInsensitive) == 0)
            found = true;
    if (!found)
        return nullptr;
    auto out = std::make_shared<TF1FormulaProgram>(p);
    for (TF1FormulaOp& op : out->Ops)
        if ((op.Code == TF1FormulaOp::Ref || op.Code == TF1FormulaOp::Area) && op.SheetIdx >= 0
            && p.Strings[size_t(op.SheetIdx)].compare(oldName, Qt::CaseInsensitive) == 0) {
            // The new name is appended and the old text stays, as the same string may serve a
            // literal too: in ="Sheet1"&Sheet1!A1 both use one entry, and overwriting it would
            // change the literal.
            out->Strings.push_back(newName);
            op.SheetIdx = int(out->Strings.size() - 1);
        }
    return out;
}

} // namespace F1Formula
