/*
 * Implements an in-memory spreadsheet workbook: calls on the book object become changes to sheets,
 * cells, shared formats, interned strings and compiled formulas held in one replaceable data
 * object. Cell writes pass through the data object's setters and end in Touch. Reads of a
 * formula's value first run EnsureCalc, which recalculates the whole book if it is dirty and
 * automatic recalculation is on. A recalculation marks the formulas pending and then evaluates
 * them recursively, ValueOf and EvalCell calling one another through TF1BookEval. Formatting calls
 * work on the current sheet's selection, and their getters read its active cell. A registry under
 * one mutex maps handles to live books, so that one book can take over another's workbook.
 */
#include "platform/workbook/uF1Book.h"

#include "platform/workbook/uF1BookData.h"

#include <atomic>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QClipboard>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

// --- handles ---------------------------------------------------------------------------------
namespace F1BookRegistry {
// A function-local static is built at the first call, so books created during static
// initialisation still find a working mutex.
static QMutex& Lock()
{
    static QMutex m;
    return m;
}
// Handle to live book. The pointers are not owned: the book's constructor inserts itself and its
// destructor takes itself out. Lock() must be held around any use of the map.
static QHash<TF1Handle, TF1Book61*>& Map()
{
    static QHash<TF1Handle, TF1Book61*> m;
    return m;
}
// Read and advanced with Lock() held. Counting starts at 1, so 0 can stand for "no handle", as it
// does in the cached entry of FromHandle.
static TF1Handle NextHandle = 1;
// Counts the books gone: a handle found before stands for the same book while it is unchanged
// (a handle is never given twice).
static std::atomic<uint64_t> Departures{0};
} // namespace F1BookRegistry

// --- data ------------------------------------------------------------------------------------
TF1BookData::TF1BookData(TF1Book61* q) : Q(q)
{
    // Reset reads format 0 before it clears anything, so the format table must already have its
    // default format when this runs.
    Reset();
}

TF1BookData::~TF1BookData() = default;

// Puts the workbook back to one selected, empty sheet. Handle, owner, separators and the Modified
// flag are not touched; a caller that wants the book unmodified clears Modified itself, as
// InitializeControl does.
void TF1BookData::Reset()
{
    // One counter serves the whole process, so two resets get different epochs even when they
    // happen in different books or on different threads.
    static std::atomic<uint64_t> epochs{0};
    Epoch = ++epochs;
    Sheets.clear();
    auto s = std::make_unique<TF1Sheet>();
    s->Name = QStringLiteral("Лист1");
    s->Selected = true;
    Sheets.push_back(std::move(s));
    Current = 0;
    // The default format lives in the table as id 0, so it is copied out before Clear and put back
    // after it. A default font chosen by the user therefore survives a reset.
    const TF1Format def = Formats.Get(0);
    Formats.Clear();
    Formats.SetDefault(def);
    Strings.Clear();
    // Slot 0 holds a null program because a cell's FormulaId of 0 means "no formula". Real
    // programs get ids from 1, and loops over Programs must skip or test slot 0.
    Programs.assign(1, nullptr);
    ProgramIndex.clear();
    ForeignPrograms.clear();
    Names.clear();
    SelectedObjects.clear();
    NextObjId = 1;
    Dirty = false;
}

// The argument is the number as the user counts sheets, from 1, and not an index into Sheets.
void TF1BookData::NoSheet(int sheet1)
{
    throw EF1Error(QStringLiteral("Нет листа с номером %1").arg(sheet1));
}

// Returns an index counted from 0, or -1 when no sheet has the name. Letter case is ignored; the
// plain comparison comes first so that an exact match needs no case folding.
int TF1BookData::SheetIndex0(const QString& name) const
{
    for (size_t i = 0; i < Sheets.size(); ++i)
        if (Sheets[i]->Name == name || Sheets[i]->Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Gives equal programs one shared id, which cells keep in FormulaId. Equality is decided by Key(),
// so the index must be rebuilt whenever a program in Programs is replaced, as SetSheetName does.
// The pointer must not be null.
uint32_t TF1BookData::InternProgram(const std::shared_ptr<const TF1FormulaProgram>& p)
{
    const QByteArray key = p->Key();
    auto it = ProgramIndex.constFind(key);
    if (it != ProgramIndex.constEnd())
        return it.value();
    // The id is the index the program is about to take, so the size has to be read before
    // push_back. The first program of a fresh book gets id 1.
    const uint32_t id = uint32_t(Programs.size());
    Programs.push_back(p);
    ProgramIndex.insert(key, id);
    return id;
}

// Parses a number format once for each distinct format text and keeps the result. The cache holds
// the object by shared pointer, so the returned reference stays good while later inserts rearrange
// the hash. The method is const but writes to the cache, so calls from several threads need a lock
// outside.
const TF1NumberFormat& TF1BookData::NumFmt(const QString& f) const
{
    auto it = NumFmtCache.constFind(f);
    if (it != NumFmtCache.constEnd())
        return *it.value();
    auto p = std::make_shared<TF1NumberFormat>(f);
    NumFmtCache.insert(f, p);
    return *p;
}

// --- calculation -----------------------------------------------------------------------------
namespace F1BookCalc {
// Thrown by EvalCell when the recursion is too deep, and caught in RecalcAll. It names the cell by
// position, the sheet counted from 0 and the row and column from 1, so that the cell can be looked
// up again later.
struct Defer {
    int Sheet, Row, Col;
};
// Bounds the recursion of EvalCell, and with it the use of the stack. A cell started at depth 0
// can have cells evaluated beneath it down to depth 400; the one at depth 401 is deferred.
constexpr int MaxDepth = 400;
} // namespace F1BookCalc

// Called before a formula's value is read. The Calculating test stops a read made during a
// recalculation from starting another one. With AutoRecalc off, formulas keep their last results
// until Recalc is called. The const_cast is there because reading through a const book may still
// have to refresh the stored results.
void TF1BookData::EnsureCalc() const
{
    if (AutoRecalc && Dirty && !Calculating)
        const_cast<TF1BookData*>(this)->RecalcAll();
}

// Evaluates a formula cell, stores the result in the cell and returns it. The calculation state
// decides what happens: 0 means the stored value is current, Pending means it must be computed,
// and Busy means its computation is already under way further up the call stack.
TF1EvalValue TF1BookData::EvalCell(int sheet0, int row, TF1Cell& cell, int depth)
{
    const uint8_t st = F1Calc::State(cell);
    // ValueOf comes here for a formula only when its state is not 0, so the two methods cannot
    // call each other without end.
    if (st == 0 || !cell.HasFormula())
        return ValueOf(sheet0, row, cell.Col, depth); // computed already
    // With A1 reading B1 and B1 reading A1, A1 is Busy while B1 is evaluated, so B1 reads an error
    // value in place of A1 and the recursion stops.
    if (st & F1Calc::Busy)
        return TF1EvalValue::Error_(F1::CellError::Value); // circular reference
    // The cell has not been marked Busy yet, so it is still Pending when it is retried from the
    // work list.
    if (depth > F1BookCalc::MaxDepth)
        throw F1BookCalc::Defer{sheet0, row, cell.Col};
    const int col = cell.Col;
    F1Calc::SetState(cell, F1Calc::Busy);
    TF1EvalValue v;
    try {
        // The context carries the next depth, and cells read through it are evaluated with that
        // number. This is how the depth grows by one for each link of a reference chain.
        TF1BookEval ctx(*this, depth + 1);
        v = F1Formula::Evaluate(*Programs[cell.FormulaId], sheet0, row, col, ctx);
    } catch (...) {
        // A deferred evaluation: the cell is tried again later (evaluation never inserts or
        // moves cells, so the reference stays valid).
        F1Calc::SetState(cell, F1Calc::Pending);
        // Rethrown so that the formulas further up the stack also go from Busy back to Pending.
        // One left Busy would be taken for a circular reference at its next try.
        throw;
    }
    // No SetState follows a successful evaluation: writing Error is also what ends the Busy state,
    // and readers of Error mask it with ErrMask for the same reason. The old result is wiped here,
    // so that each kind below needs to set only its own field.
    cell.Error = F1::CellError::None;
    cell.TextId = 0;
    cell.Number = 0;
    switch (v.K) {
    case TF1EvalValue::Number: cell.Kind = F1::ValueKind::Number; cell.Number = v.Num; break;
    case TF1EvalValue::Bool: cell.Kind = F1::ValueKind::Bool; cell.Number = v.Num; break;
    case TF1EvalValue::Text: cell.Kind = F1::ValueKind::Text; cell.TextId = InternString(v.Str); break;
    case TF1EvalValue::Error: cell.Kind = F1::ValueKind::Error; cell.Error = v.Err; break;
    default: cell.Kind = F1::ValueKind::Number; break; // an empty result shows 0
    }
    // A formula that only refers to an empty cell gives 0, both in the cell and to the formula
    // that asked for it, so the caller sees the same value as a later reader of the cell.
    return v.K == TF1EvalValue::Empty ? TF1EvalValue::Number_(0) : v;
}

// The value of any cell for a formula. An unknown sheet gives a #REF! error, while a row or column
// that has no stored cell gives an empty value. A formula that is still waiting is evaluated on
// the way, so callers need no order among cells.
TF1EvalValue TF1BookData::ValueOf(int sheet0, int row, int col, int depth)
{
    if (sheet0 < 0 || sheet0 >= int(Sheets.size()))
        return TF1EvalValue::Error_(F1::CellError::Ref);
    TF1Sheet& s = *Sheets[size_t(sheet0)];
    // Rows is a plain vector in which row 1 sits at index 0, and it may end before the row asked
    // for.
    if (row < 1 || row > int(s.Rows.size()))
        return TF1EvalValue();
    TF1RowData& r = s.Rows[size_t(row - 1)];
    // The binary search depends on the cells of a row being kept in ascending order of Col.
    auto it = std::lower_bound(r.Cells.begin(), r.Cells.end(), col, [](const TF1Cell& c, int v) { return c.Col < v; });
    if (it == r.Cells.end() || it->Col != col)
        return TF1EvalValue();
    TF1Cell& c = *it;
    // The depth is handed on unchanged; EvalCell raises it when it makes the context for the
    // formula.
    if (c.HasFormula() && F1Calc::State(c) != 0)
        return EvalCell(sheet0, row, c, depth);
    switch (c.Kind) {
    case F1::ValueKind::Number: return TF1EvalValue::Number_(c.Number);
    case F1::ValueKind::Bool: return TF1EvalValue::Bool_(c.Number != 0);
    case F1::ValueKind::Text: return TF1EvalValue::Text_(Strings[c.TextId]);
    // The upper bits of Error can hold calculation state, so they are masked off before the code
    // goes out.
    case F1::ValueKind::Error: return TF1EvalValue::Error_(F1::CellError(uint8_t(c.Error) & F1Calc::ErrMask));
    default: return TF1EvalValue();
    }
}

// Recomputes the formulas of the whole book. Cells are visited in sheet order, yet dependencies
// come out right because evaluating a formula first evaluates the pending formulas it reads. It
// must not be entered again while it runs, which the Calculating flag tells EnsureCalc.
void TF1BookData::RecalcAll()
{
    Calculating = true;
    // Marking has to be finished before the first evaluation. Otherwise a formula read early on a
    // later sheet would still have state 0, and its old result would be taken as current.
    for (auto& sp : Sheets)
        for (TF1RowData& r : sp->Rows)
            for (TF1Cell& c : r.Cells)
                if (c.HasFormula())
                    F1Calc::SetState(c, F1Calc::Pending);
    std::vector<F1BookCalc::Defer> todo;
    // Looks the cell up afresh from its position and starts again at depth 0, which gives each
    // stretch of a long chain the full recursion allowance.
    auto evalAt = [this](int sheet0, int row, int col) {
        TF1Sheet& s = *Sheets[size_t(sheet0)];
        TF1RowData& r = s.Rows[size_t(row - 1)];
        auto it = std::lower_bound(r.Cells.begin(), r.Cells.end(), col, [](const TF1Cell& c, int v) { return c.Col < v; });
        if (it != r.Cells.end() && it->Col == col)
            EvalCell(sheet0, row, *it, 0);
    };
    for (size_t si = 0; si < Sheets.size(); ++si) {
        TF1Sheet& s = *Sheets[si];
        for (size_t ri = 0; ri < s.Rows.size(); ++ri) {
            for (size_t ci = 0; ci < s.Rows[ri].Cells.size(); ++ci) {
                TF1Cell& c = s.Rows[ri].Cells[ci];
                // A formula that was already computed because an earlier one reads it has state 0
                // by now and is passed over.
                if (!c.HasFormula() || F1Calc::State(c) == 0)
                    continue;
                todo.push_back({int(si), int(ri + 1), int(c.Col)});
                // A long chain of references is worked off from its far end, one stretch at a time.
                while (!todo.empty()) {
                    // Take A1=A2, A2=A3 and so on up to a constant in A1000. Starting at A1, depth
                    // 401 is reached at A402, which is put on the list. Starting there, A803 is
                    // put on it. A803 then evaluates completely, after which A402 and finally A1
                    // succeed on their second try.
                    const F1BookCalc::Defer at = todo.back();
                    try {
                        evalAt(at.Sheet, at.Row, at.Col);
                        todo.pop_back();
                    } catch (const F1BookCalc::Defer& deeper) {
                        // The deeper cell goes on top of the one that needs it, so it is computed
                        // first, and the interrupted cell below it is retried once the deeper one
                        // has been popped.
                        todo.push_back(deeper);
                        if (todo.size() > 1000000)
                            todo.clear(); // cannot happen with a sheet's limits; never loop forever
                    }
                }
            }
        }
    }
    // Both flags are settled before the signal goes out, so a directly connected slot that reads
    // cells gets the finished values and does not set off a second pass.
    Calculating = false;
    Dirty = false;
    emit Q->EndRecalc();
}

// Depth here is one more than that of the formula being evaluated, which lets EvalCell measure how
// long the chain has become.
TF1EvalValue TF1BookEval::CellValue(int sheet, int row, int col)
{
    return D.ValueOf(sheet, row, col, Depth);
}

// Calls f for the stored cells of a range, row by row and from left to right. Positions without a
// cell are not reported, so a function that needs to count blanks cannot get them from here.
// Pending formulas in the range are evaluated before f sees them.
void TF1BookEval::ForEachValue(int sheet, const TF1Range& r, const std::function<void(const TF1EvalValue&)>& f)
{
    if (sheet < 0 || sheet >= int(D.Sheets.size()))
        return;
    TF1Sheet& s = *D.Sheets[size_t(sheet)];
    // For a reference to a whole column the loop ends at the last stored row: with 10 rows stored
    // it looks at 10 rows, however large Row2 is.
    const int last = std::min(r.Row2, int(s.Rows.size()));
    for (int row = r.Row1; row <= last; ++row) {
        TF1RowData& rd = s.Rows[size_t(row - 1)];
        auto it = std::lower_bound(rd.Cells.begin(), rd.Cells.end(), r.Col1, [](const TF1Cell& c, int v) { return c.Col < v; });
        for (; it != rd.Cells.end() && it->Col <= r.Col2; ++it) {
            const int col = it->Col;
            const TF1EvalValue v = D.ValueOf(sheet, row, col, Depth);
            f(v);
            // Evaluation never adds cells, so the iterator stays valid.
        }
    }
}

int TF1BookEval::SheetIndex(const QString& name) const
{
    return D.SheetIndex0(name);
}

// Resolves a defined name for a formula. Only the first area of the definition is used, and names
// match without regard to case. It returns false for an unknown name, a definition that is no cell
// reference, or a sheet that no longer exists.
bool TF1BookEval::ResolveName(const QString& name, int& sheet, TF1Range& r) const
{
    for (const TF1DefinedName& n : D.Names) {
        if (n.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        std::vector<TF1Area> areas;
        if (!F1Ref::ParseAreas(n.Definition, areas))
            return false;
        // An area without a sheet is taken on the sheet current at the time of evaluation.
        // SetDefinedName writes the sheet's name into the areas it can parse, so this applies to
        // definitions that came in without one.
        sheet = areas[0].SheetName.isEmpty() ? D.Current : D.SheetIndex0(areas[0].SheetName);
        r = areas[0].Range;
        return sheet >= 0;
    }
    return false;
}

// --- cell values -------------------------------------------------------------------------------
void TF1BookData::ClearContent(TF1Sheet& s, int row, int col)
{
    // Removes the content but keeps the look. The cell is dropped if it would show the same format
    // without being there; otherwise it stays as an empty cell that carries its format. Where
    // there is no cell, nothing changes and Touch is not called.
    const TF1RowData* r = s.Row(row);
    const TF1Cell* c = r ? r->Find(col) : nullptr;
    if (!c)
        return;
    const uint32_t own = c->FormatId;
    // A row's format comes before a column's, and 0 means that none is set. With row format 5 and
    // column format 3 the inherited id is 5: a cell with format 5 is removed, and one with format
    // 3 stays.
    const uint32_t inherited = r->FormatId ? r->FormatId : (s.Col(col) ? s.Col(col)->FormatId : 0);
    if (own == inherited)
        s.RemoveCell(row, col);
    else {
        TF1Cell& m = s.CellRef(row, col);
        m.Kind = F1::ValueKind::Empty;
        m.FormulaId = 0;
        m.TextId = 0;
        m.Number = 0;
        m.Error = F1::CellError::None;
    }
    Touch();
}

// Stores a constant. CellRef makes the cell if the row has none at this column.
void TF1BookData::SetNumber(TF1Sheet& s, int row, int col, double v)
{
    WriteNumber(s.CellRef(row, col), v);
    Touch();
}

// Empty text clears the cell, so no cell is created just to hold an empty string.
void TF1BookData::SetText(TF1Sheet& s, int row, int col, const QString& t)
{
    if (t.isEmpty()) {
        ClearContent(s, row, col);
        return;
    }
    WriteText(s.CellRef(row, col), t);
    Touch();
}

// Accepts a formula with or without its leading "=". Blank text, or "=" followed by blanks, clears
// the cell.
void TF1BookData::SetFormula(TF1Sheet& s, int row, int col, const QString& f)
{
    QString t = f.trimmed();
    if (t.startsWith(u'='))
        t.remove(0, 1);
    if (t.trimmed().isEmpty()) {
        ClearContent(s, row, col);
        return;
    }
    // Compiling comes before CellRef, so an exception from the compiler leaves the sheet as it
    // was. The position is passed so that references can be held relative to the cell, which lets
    // the same formula filled down a column share one program.
    const uint32_t id = InternProgram(F1Formula::Compile(t, row, col));
    TF1Cell& c = s.CellRef(row, col);
    c.FormulaId = id;
    // The cell reads as the number 0 until a recalculation evaluates it; only RecalcAll marks it
    // Pending.
    c.Kind = F1::ValueKind::Number;
    c.Number = 0;
    c.TextId = 0;
    c.Error = F1::CellError::None;
    Touch();
}

namespace F1Entry {
// The common entry "-123.45" (an optional minus, digits, an optional point with digits) read
// without a conversion of the whole text; false for any other shape.
static bool PlainDecimal(const QString& norm, double& value)
{
    const qsizetype n = norm.size();
    if (n == 0 || n > 64)
        return false;
    // The size matches the limit tested above. No terminating zero is written, because from_chars
    // is given the end of the text.
    char buffer[64];
    bool point = false, digits = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = norm[i].unicode();
        if (ch >= u'0' && ch <= u'9')
            digits = true;
        else if (ch == u'.' && !point && digits)
            point = true;
        else if (!(ch == u'-' && i == 0))
            return false;
        // Only digits, "." and "-" get this far, so narrowing the character to char loses nothing.
        buffer[i] = char(ch);
    }
    // "-" alone has no digits, and "12." ends in a point. Both are left to the general conversion,
    // as is ".5", which the loop has already refused because its point comes before any digit.
    if (!digits || buffer[n - 1] == '.')
        return false;
    // Does not depend on the locale. An overflow shows in ec, and text left unread shows in ptr,
    // so a success means the whole entry was consumed.
    const auto result = std::from_chars(buffer, buffer + n, value);
    return result.ec == std::errc() && result.ptr == buffer + n;
}

// A number in the user's notation: sign, digits with optional thousands separators, the
// decimal separator, an exponent, a trailing "%". False when the text is no number.
static bool ParseNumber(const QString& text, const TF1Separators& sep, double& value, bool& percent)
{
    // Rewrites the entry into a form with "." and without thousands separators, and then converts
    // that. With a blank for thousands and "," for decimals, "1 234,5" becomes "1234.5".
    QString t = text.trimmed();
    percent = false;
    // The sign is taken off first, along with blanks before it, so "5 %" reads like "5%". A lone
    // "%" leaves nothing and is refused below.
    if (t.endsWith(u'%')) {
        percent = true;
        t.chop(1);
        t = t.trimmed();
    }
    if (t.isEmpty())
        return false;
    QString norm;
    norm.reserve(t.size());
    // If the user's separator is any kind of space, an ordinary blank, a no-break space and a
    // narrow no-break space are all accepted, since copied text may hold one and typed text
    // another.
    const bool spaceThousands = sep.Thousands.isSpace() || sep.Thousands == QChar(0x00A0) || sep.Thousands == QChar(0x202F);
    bool seenDecimal = false, seenDigit = false, seenExp = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        // isDigit is also true for the digits of other scripts, which the conversion below would
        // not take, so anything outside ASCII is refused.
        if (ch.isDigit()) {
            if (ch.unicode() > 127)
                return false;
            norm += ch;
            seenDigit = true;
        } else if (ch == sep.Decimal && !seenDecimal && !seenExp) {
            // The decimal separator is tested before the thousands separator and is accepted once,
            // before any exponent.
            norm += u'.';
            seenDecimal = true;
        } else if (!seenDecimal && !seenExp && seenDigit
                   && ((!sep.Thousands.isNull() && ch == sep.Thousands)
                       || (spaceThousands && (ch == u' ' || ch == QChar(0x00A0) || ch == QChar(0x202F))))) {
            // thousands separator: must be followed by three digits
            if (i + 3 >= t.size() + 0 && !(i + 3 <= t.size() - 1 || i + 3 == t.size()))
                return false;
            // This keeps ordinary blanks from gluing numbers together: "12 34" is refused because
            // the third place after the blank does not exist, so SetEntry stores it as text. The
            // separator itself is not copied to norm.
            for (int k = 1; k <= 3; ++k)
                if (i + k >= t.size() || !t[i + k].isDigit())
                    return false;
        } else if ((ch == u'+' || ch == u'-') && (i == 0 || (seenExp && (t[i - 1] == u'e' || t[i - 1] == u'E')))) {
            // A sign is allowed at the very start or straight after the exponent letter, so "1e-5"
            // is a number and "1-5" is not.
            norm += ch;
        } else if ((ch == u'e' || ch == u'E') && seenDigit && !seenExp) {
            norm += u'e';
            seenExp = true;
        } else {
            return false;
        }
    }
    if (!seenDigit)
        return false;
    if (!PlainDecimal(norm, value)) {
        bool ok = false;
        value = norm.toDouble(&ok);
        if (!ok)
            return false;
    }
    if (!std::isfinite(value))
        return false;
    // "12.5%" typed with a decimal point gives 0.125. The caller learns from percent that a
    // percent format may suit the cell.
    if (percent)
        value /= 100.0;
    return true;
}

// "dd.mm.yyyy" (or "d.m.yy") optionally followed by " hh:mm[:ss]".
static bool ParseDate(const QString& text, double& serial)
{
    // A date has two points; any other text is no date.
    if (text.count(u'.') < 2)
        return false;
    // "dd.mm.yyyy", the shape dates are mostly written in, read without the expression.
    const auto digit = [&text](int i) { return text[i] >= u'0' && text[i] <= u'9' ? int(text[i].unicode() - u'0') : -1; };
    // If one of the eight places is no digit, the text is not refused here but goes on to the
    // expression below.
    if (text.size() == 10 && text[2] == u'.' && text[5] == u'.') {
        int parts[8];
        // Positions of the digits, skipping the points at 2 and 5. "05.03.2024" fills parts with
        // 0,5, 0,3 and 2,0,2,4, which gives day 5, month 3 and year 2024.
        const int at[8] = {0, 1, 3, 4, 6, 7, 8, 9};
        bool digits = true;
        // The loop stops at the first character that is no digit, so parts may be filled only
        // partly. It is read below only when digits is still true, and then the eight entries have
        // been set.
        for (int k = 0; k < 8 && digits; ++k)
            digits = (parts[k] = digit(at[k])) >= 0;
        if (digits) {
            const QDate d(parts[4] * 1000 + parts[5] * 100 + parts[6] * 10 + parts[7], parts[2] * 10 + parts[3],
                          parts[0] * 10 + parts[1]);
            // "31.02.2024" has the right shape but is no day of the calendar. The expression could
            // not accept it either, so it is refused at once and SetEntry goes on to its other
            // readings.
            if (!d.isValid())
                return false;
            serial = F1Num::DateToSerial(d.year(), d.month(), d.day());
            return true;
        }
    }
    // Static, so the expression is compiled once and not for each entry.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    int y = m.captured(3).toInt();
    // Two-digit years are spread over two centuries: 29 becomes 2029 and 30 becomes 1930.
    if (m.captured(3).size() == 2)
        y += y < 30 ? 2000 : 1900;
    const QDate d(y, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return false;
    serial = F1Num::DateToSerial(d.year(), d.month(), d.day());
    // The time is optional, and so are its seconds; a missing seconds group is captured as empty
    // text and read as 0. 06:00 adds 21600 / 86400 = 0.25 to the serial, so the fraction is the
    // part of the day gone by.
    if (m.lastCapturedIndex() >= 5 && !m.captured(4).isEmpty()) {
        const int hh = m.captured(4).toInt(), mi = m.captured(5).toInt(), ss = m.captured(6).toInt();
        if (hh > 23 || mi > 59 || ss > 59)
            return false;
        serial += (hh * 3600 + mi * 60 + ss) / 86400.0;
    }
    return true;
}
} // namespace F1Entry

// Interprets text as if typed by the user. The first reading that fits wins: text format, formula,
// apostrophe, date, number, TRUE or FALSE, and finally plain text. Changing the order of the tests
// changes what existing entries turn into.
void TF1BookData::SetEntry(TF1Sheet& s, int row, int col, const QString& e)
{
    if (e.isEmpty()) {
        ClearContent(s, row, col);
        return;
    }
    const TF1Format& fmt = Formats.Get(EffectiveFormatId(s, row, col));
    // A cell formatted as text takes the entry literally, so "=1+1" and "'x" are stored there as
    // they were typed.
    if (fmt.NumberFormat == u"@") {
        SetText(s, row, col, e);
        return;
    }
    // A lone "=" is not taken for a formula; it passes through the tests below and ends up as
    // text.
    if (e.size() > 1 && e.front() == u'=') {
        SetFormula(s, row, col, e);
        return;
    }
    // The apostrophe forces text and is not stored: "'123" is kept as the text "123". An
    // apostrophe alone leaves an empty string, which SetText turns into clearing the cell.
    if (e.front() == u'\'') {
        SetText(s, row, col, e.mid(1));
        return;
    }
    double v = 0;
    bool percent = false;
    if (F1Entry::ParseDate(e, v)) {
        SetNumber(s, row, col, v);
        // A date format the cell already has is kept. Otherwise one is chosen by the value: a
        // whole serial gets the date alone, and a serial with a fraction gets the date and time.
        if (!NumFmt(fmt.NumberFormat).IsDate())
            SetCellFormatId(s, row, col, DateFormatOf(EffectiveFormatId(s, row, col), v != std::floor(v)));
        return;
    }
    if (F1Entry::ParseNumber(e, Sep, v, percent)) {
        SetNumber(s, row, col, v);
        // Only a cell still in the general format is given a percent format, so a format chosen by
        // the user is not replaced.
        if (percent && NumFmt(fmt.NumberFormat).IsGeneral()) {
            // The comparison needs a tolerance because 7% is stored as 0.07 and 0.07 * 100 comes
            // out as 7.000000000000001. That still counts as whole and gets "0%", while 12.5% gets
            // "0.00%".
            const bool whole = std::fabs(v * 100 - std::round(v * 100)) < 1e-9;
            EditFormat(s, row, col, [whole](TF1Format& f) { f.NumberFormat = whole ? QStringLiteral("0%") : QStringLiteral("0.00%"); });
        }
        return;
    }
    if (e.compare(u"TRUE", Qt::CaseInsensitive) == 0 || e.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
        // A truth value is kept as the number 1 or 0 with its own kind, the form in which ValueOf,
        // EntryText and Display read it back.
        TF1Cell& c = s.CellRef(row, col);
        c.FormulaId = 0;
        c.TextId = 0;
        c.Kind = F1::ValueKind::Bool;
        c.Number = e.compare(u"TRUE", Qt::CaseInsensitive) == 0 ? 1 : 0;
        Touch();
        return;
    }
    SetText(s, row, col, e);
}

// Finds the id of a format like "from" but with a date layout. The last answer is kept separately
// for dates with and without time, so filling a column of dates that share a format does the copy
// and the Intern once.
uint32_t TF1BookData::DateFormatOf(uint32_t from, bool time)
{
    TDateFormat& known = DateFormats[time ? 1 : 0];
    // An id has a meaning only within one generation of the format table. Without this comparison,
    // a pair remembered from before the table changed could name some other format.
    if (known.Known && known.From == from && known.Generation == Formats.Generation())
        return known.To;
    TF1Format f = Formats.Get(from);
    f.NumberFormat = time ? QStringLiteral("dd.mm.yyyy hh:mm") : QStringLiteral("dd.mm.yyyy");
    const uint32_t to = Formats.Intern(f);
    known = {true, from, to, Formats.Generation()};
    return to;
}

// Gives the text to put into an editor for the cell, in the form SetEntry reads: a formula with
// "=", dates as dd.mm.yyyy, and numbers with the user's decimal separator. No recalculation is
// started, as a formula shows its source here and not its result.
QString TF1BookData::EntryText(const TF1Sheet& s, int row, int col) const
{
    const TF1Cell* c = s.Cell(row, col);
    if (!c)
        return QString();
    if (c->HasFormula()) {
        return u'=' + F1Formula::Decompile(*Programs[c->FormulaId], row, col);
    }
    switch (c->Kind) {
    case F1::ValueKind::Text: return Strings[c->TextId];
    case F1::ValueKind::Bool: return c->Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case F1::ValueKind::Error: return F1::ErrorText(F1::CellError(uint8_t(c->Error) & F1Calc::ErrMask));
    case F1::ValueKind::Number: {
        const TF1Format& f = Formats.Get(c->FormatId);
        const TF1NumberFormat& nf = NumFmt(f.NumberFormat);
        if (nf.IsDate()) {
            int y, m, d;
            // A serial that cannot be turned into a date falls through and is shown as an ordinary
            // number.
            if (F1Num::SerialToDate(c->Number, y, m, d)) {
                QString t = QStringLiteral("%1.%2.%3").arg(d, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(y, 4, 10, QChar(u'0'));
                const double frac = c->Number - std::floor(c->Number);
                if (frac > 0) {
                    // Rounded and not cut off: a time such as 12:30 has no exact binary fraction,
                    // and cutting could show it a second early. A fraction of 0.25 gives 21600
                    // seconds and so " 06:00".
                    const int secs = int(std::lround(frac * 86400));
                    t += QStringLiteral(" %1:%2").arg(secs / 3600, 2, 10, QChar(u'0')).arg((secs / 60) % 60, 2, 10, QChar(u'0'));
                    // Seconds are added only when they are not 0, which keeps the usual hour and
                    // minute entry short.
                    if (secs % 60)
                        t += QStringLiteral(":%1").arg(secs % 60, 2, 10, QChar(u'0'));
                }
                return t;
            }
        }
        double v = c->Number;
        bool percent = f.NumberFormat.contains(u'%') && !nf.IsGeneral();
        if (percent)
            v *= 100;
        // Multiplying by 100 brings in binary noise: 0.07 becomes 7.000000000000001. Rounding to
        // nine decimals removes it, and the editor shows "7%".
        QString t = F1Num::ShortestText(percent ? std::round(v * 1e9) / 1e9 : v);
        if (Sep.Decimal != u'.')
            t.replace(u'.', Sep.Decimal);
        return percent ? t + u'%' : t;
    }
    default: return QString();
    }
}

// Copies the stored value out as it stands and starts no recalculation, so a caller that needs a
// current formula result calls EnsureCalc first, as CellValue does.
TF1CellValue TF1BookData::ValueFor(const TF1Cell& c) const
{
    TF1CellValue v;
    v.Kind = c.Kind;
    switch (c.Kind) {
    case F1::ValueKind::Number:
    case F1::ValueKind::Bool: v.Number = c.Number; break;
    case F1::ValueKind::Text: v.Text = Strings[c.TextId]; break;
    case F1::ValueKind::Error: v.Error = F1::CellError(uint8_t(c.Error) & F1Calc::ErrMask); break;
    default: break;
    }
    return v;
}

// Produces what the cell shows, after number format, separators and the sheet's zero setting. A
// missing cell gives empty text.
TF1FormattedText TF1BookData::Display(const TF1Sheet& s, int row, int col) const
{
    const TF1Cell* c = s.Cell(row, col);
    if (!c)
        return {};
    if (c->HasFormula() && Dirty) {
        // Only a formula's value can be stale; constants never wait for a recalculation.
        EnsureCalc();
        // RecalcAll ends by emitting a signal, and a slot connected to it may work on the sheet,
        // so the cell is looked up again and the earlier pointer is not used further.
        c = s.Cell(row, col);
    }
    const TF1Format& f = Formats.Get(c->FormatId);
    switch (c->Kind) {
    case F1::ValueKind::Number: {
        // Applies to results of formulas as well as to constants. FALSE is stored as 0 too, but it
        // has its own kind and is still shown.
        if (c->Number == 0 && !s.ShowZeroValues)
            return {};
        const TF1NumberFormat& nf = NumFmt(f.NumberFormat);
        // A text format has no layout for numbers, so the number is written in the general form
        // with the user's decimal separator.
        if (nf.IsText())
            return {F1Num::FormatGeneral(c->Number, Sep.Decimal), F1::ColorAutomatic};
        return nf.FormatNumber(c->Number, Sep);
    }
    case F1::ValueKind::Text: return NumFmt(f.NumberFormat).FormatText(Strings[c->TextId]);
    case F1::ValueKind::Bool: return {c->Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), F1::ColorAutomatic};
    case F1::ValueKind::Error: return {F1::ErrorText(F1::CellError(uint8_t(c->Error) & F1Calc::ErrMask)), F1::ColorAutomatic};
    default: return {};
    }
}

// The format in force at a position: the cell's own, else the row's, else the column's, else the
// default with id 0. An existing cell decides even when its id is 0, whereas 0 on a row means "not
// set" and passes the question on to the column. ClearContent and SetCellFormatId follow the same
// order and must change with it.
uint32_t TF1BookData::EffectiveFormatId(const TF1Sheet& s, int row, int col) const
{
    const TF1RowData* r = s.Row(row);
    if (r) {
        if (const TF1Cell* c = r->Find(col))
            return c->FormatId;
        if (r->FormatId)
            return r->FormatId;
    }
    const TF1ColData* cd = s.Col(col);
    return cd ? cd->FormatId : 0;
}

// Does not create a cell when the position already inherits the wanted format, so formatting blank
// areas does not fill the sheet with needless cells. It sets Modified without calling Touch.
void TF1BookData::SetCellFormatId(TF1Sheet& s, int row, int col, uint32_t id)
{
    const TF1RowData* r = s.Row(row);
    const TF1Cell* c = r ? r->Find(col) : nullptr;
    if (!c) {
        // Must agree with EffectiveFormatId for the case of a missing cell; otherwise a format
        // could be skipped that is not in fact inherited.
        const uint32_t inherited = (r && r->FormatId) ? r->FormatId : (s.Col(col) ? s.Col(col)->FormatId : 0);
        if (inherited == id)
            return;
    }
    s.CellRef(row, col).FormatId = id;
    Modified = true;
}

// Widens a range until it cuts through no merged area. One pass may not be enough: A1:B1 with the
// merges B1:B2 and A2:A3 first grows to A1:B2, now touches A2:A3, and ends as A1:B3. The range can
// only grow, so the loop comes to an end.
void TF1BookData::ExtendToMerges(const TF1Sheet& s, TF1Range& r) const
{
    if (s.Merges.empty())
        return;
    bool grown = true;
    while (grown) {
        grown = false;
        // The growth is gathered in a copy, because r is the range being searched while the
        // callback runs.
        TF1Range u = r;
        s.ForMergesIn(r, [&u](const TF1Range& m) {
            u = TF1Range(std::min(u.Row1, m.Row1), std::min(u.Col1, m.Col1), std::max(u.Row2, m.Row2), std::max(u.Col2, m.Col2));
        });
        if (!(u == r)) {
            r = u;
            grown = true;
        }
    }
}

// Cuts a range of whole columns at the last used row and a range of whole rows at the last used
// column, so that loops do not walk the full sheet. If the used part ends before the range starts,
// the result ends before it begins and the callers' loops do nothing.
TF1Range TF1BookData::UsedPart(const TF1Sheet& s, const TF1Range& r)
{
    TF1Range u = r;
    if (r.IsWholeCols())
        u.Row2 = std::min(r.Row2, s.LastRow());
    if (r.IsWholeRows())
        u.Col2 = std::min(r.Col2, s.LastCol());
    return u;
}

// Runs f on the cells of the current sheet's selected areas. f may create or remove cells but must
// not change the selection, which is being iterated here.
void TF1BookData::ApplyToSelection(const std::function<void(TF1Sheet&, int, int)>& f)
{
    TF1Sheet& s = Cur();
    for (const TF1Range& r : s.Selection) {
        // Whole rows / columns: only the used part and the row / column formats.
        const TF1Range u = UsedPart(s, r);
        // The limits are read before the first call of f, so cells that f creates do not lengthen
        // the loop.
        const int lastRow = u.Row2, lastCol = u.Col2;
        for (int row = r.Row1; row <= lastRow; ++row)
            for (int col = r.Col1; col <= lastCol; ++col)
                f(s, row, col);
    }
    Touch();
}

// Changes the format of the selected cells through f, which gets a copy of the current format, the
// position and the area. Pass sameEverywhere only if the outcome of f depends on nothing but the
// format it is given, because f is then not called for each cell.
void TF1BookData::FormatSelection(const std::function<void(TF1Format&, int, int, const TF1Range&)>& f, bool sameEverywhere)
{
    TF1Sheet& s = Cur();
    // The last format changed and what it became (Intern only adds formats: ids keep their meaning).
    bool changed = false;
    // With sameEverywhere, the last pair of old and new id is reused while the old id stays the
    // same. Making 1000 cells of one format bold calls f once and Intern once.
    uint32_t from = 0, to = 0;
    for (const TF1Range& r : s.Selection) {
        const TF1Range u = UsedPart(s, r);
        const int lastRow = u.Row2, lastCol = u.Col2;
        for (int row = r.Row1; row <= lastRow; ++row)
            for (int col = r.Col1; col <= lastCol; ++col) {
                if (!sameEverywhere) {
                    // Here f may depend on the position, as it does for borders, so each cell gets
                    // its own call.
                    EditFormat(s, row, col, [&](TF1Format& fmt) { f(fmt, row, col, r); });
                    continue;
                }
                const uint32_t id = EffectiveFormatId(s, row, col);
                if (!changed || id != from) {
                    TF1Format fmt = Formats.Get(id);
                    f(fmt, row, col, r);
                    from = id;
                    to = Formats.Intern(fmt);
                    changed = true;
                }
                SetCellFormatId(s, row, col, to);
            }
        // The column's own format stands for the cells below the used part. It is changed after
        // the cells, because a position without a cell would otherwise inherit the new format and
        // f would be applied to it twice.
        if (r.IsWholeCols()) {
            for (int col = r.Col1; col <= r.Col2; ++col) {
                TF1ColData& cd = s.ColRef(col);
                TF1Format fmt = Formats.Get(cd.FormatId);
                // Row 0 tells f that it is given the format of a column and not of a cell; col 0
                // does the same for a row below.
                f(fmt, 0, col, r);
                cd.FormatId = Formats.Intern(fmt);
            }
        } else if (r.IsWholeRows()) {
            for (int row = r.Row1; row <= r.Row2; ++row) {
                TF1RowData& rd = s.RowRef(row);
                TF1Format fmt = Formats.Get(rd.FormatId);
                f(fmt, row, 0, r);
                rd.FormatId = Formats.Intern(fmt);
            }
        }
    }
    s.TrimRows();
    Touch();
}

// --- the book --------------------------------------------------------------------------------
TF1Book61::TF1Book61(QObject* parent) : QObject(parent), d(std::make_unique<TF1BookData>(this))
{
    // The handle is drawn and the book entered under one lock, so two books created on different
    // threads cannot get the same number.
    QMutexLocker lock(&F1BookRegistry::Lock());
    d->Handle = F1BookRegistry::NextHandle++;
    F1BookRegistry::Map().insert(d->Handle, this);
}

// Leaves the registry before the data goes. FromHandle hands out plain pointers, so whoever uses
// one must make sure that the book outlives the use.
TF1Book61::~TF1Book61()
{
    QMutexLocker lock(&F1BookRegistry::Lock());
    // Raising the count makes the lookups remembered by other threads outdated, so they go back to
    // the map. The release order pairs with the acquire load in FromHandle.
    F1BookRegistry::Departures.fetch_add(1, std::memory_order_release);
    F1BookRegistry::Map().remove(d->Handle);
}

// Reset leaves Modified alone, so it is cleared here to make the book count as new.
void TF1Book61::InitializeControl()
{
    d->Reset();
    d->Modified = false;
}

void TF1Book61::ReleaseControl()
{
    d->Reset();
}

TF1Handle TF1Book61::SS() const { return d->Handle; }

// Finds a live book by handle, or returns null. The book stays owned by its creator. A repeated
// lookup on the same thread costs one atomic read and takes no lock.
TF1Book61* TF1Book61::FromHandle(TF1Handle handle)
{
    // The book found last on this thread, while no book has gone since (a report copying its
    // template's sections asks for the same book on every section).
    struct TFound {
        TF1Handle Handle = 0;
        TF1Book61* Book = nullptr;
        uint64_t Departures = 0;
    };
    // One entry per thread, so reading and replacing it needs no lock. It begins with a null Book,
    // which the test below never accepts, and a failed lookup is likewise not served from here.
    thread_local TFound found;
    // Any book's going changes the count, even if it was another book. This may cost a needless
    // lookup, but a pointer remembered from before a departure is not returned.
    if (found.Book && found.Handle == handle && found.Departures == F1BookRegistry::Departures.load(std::memory_order_acquire))
        return found.Book;
    QMutexLocker lock(&F1BookRegistry::Lock());
    TF1Book61* book = F1BookRegistry::Map().value(handle, nullptr);
    // A relaxed load is enough here, because the destructor changes the count only while it holds
    // the same mutex.
    found = {handle, book, F1BookRegistry::Departures.load(std::memory_order_relaxed)};
    return book;
}

// Moves the workbook of the other book into this one, and the other is left with a fresh empty
// workbook. The data is not shared and nothing is copied. This book's former data is destroyed, so
// references and cell pointers taken from it must not be used afterwards.
void TF1Book61::AttachToSS(TF1Handle handle)
{
    TF1Book61* other = FromHandle(handle);
    if (!other)
        throw EF1Error(QStringLiteral("Книга-источник уже закрыта"));
    // Attaching a book to itself would otherwise replace its own data with an empty workbook on
    // the way.
    if (other == this)
        return;
    // Handles belong to the book objects and do not travel with the data, so this book's number is
    // saved before its data is replaced.
    const TF1Handle mine = d->Handle;
    std::unique_ptr<TF1BookData> taken = std::make_unique<TF1BookData>(other);
    std::swap(taken, other->d);
    // "taken" now holds the other book's workbook; the other book gets a fresh empty one.
    other->d->Handle = taken->Handle;
    d = std::move(taken);
    // RecalcAll emits through Q, so without this the signals of the moved workbook would still
    // come from the other book.
    d->Q = this;
    d->Handle = mine;
    d->Touch();
}

void TF1Book61::Refresh()
{
    d->EnsureCalc();
}

QString TF1Book61::TableName() const { return d->TableName; }
void TF1Book61::SetTableName(const QString& v) { d->TableName = v; }
QString TF1Book61::Title() const { return d->Title; }
void TF1Book61::SetTitle(const QString& v) { d->Title = v; }
int TF1Book61::NumSheets() const { return int(d->Sheets.size()); }

// Sheets are added or removed at the end. Going from 3 to 5 calls InsertSheets(4, 2), and going
// from 5 to 3 calls DeleteSheets(4, 2). The number is first brought into the range from 1 to
// MaxSheets.
void TF1Book61::SetNumSheets(int n)
{
    n = std::clamp(n, 1, F1::MaxSheets);
    if (n > NumSheets())
        InsertSheets(NumSheets() + 1, n - NumSheets());
    else if (n < NumSheets())
        DeleteSheets(n + 1, NumSheets() - n);
}

int TF1Book61::Sheet() const { return d->Current + 1; }

void TF1Book61::SetSheet(int n)
{
    // Called for its check of the number alone: a bad one is reported before Current changes.
    d->SheetAt(n);
    d->Current = n - 1;
    // Object ids are looked up on the current sheet, so a selection made on the previous sheet
    // would have no meaning here.
    d->SelectedObjects.clear();
}

int TF1Book61::ShowTabs() const { return d->ShowTabs; }
void TF1Book61::SetShowTabs(int v) { d->ShowTabs = v; }
bool TF1Book61::ShowEditBar() const { return d->ShowEditBar; }
void TF1Book61::SetShowEditBar(bool v) { d->ShowEditBar = v; }
int TF1Book61::ShowHScrollBar() const { return d->ShowHScrollBar; }
void TF1Book61::SetShowHScrollBar(int v) { d->ShowHScrollBar = v; }
int TF1Book61::ShowVScrollBar() const { return d->ShowVScrollBar; }
void TF1Book61::SetShowVScrollBar(int v) { d->ShowVScrollBar = v; }
bool TF1Book61::AllowInCellEditing() const { return d->AllowInCellEditing; }
void TF1Book61::SetAllowInCellEditing(bool v) { d->AllowInCellEditing = v; }
int TF1Book61::ColWidthUnits() const { return d->ColWidthUnits; }
// Any value other than twips falls back to characters, so the setting holds one of the two.
void TF1Book61::SetColWidthUnits(int v) { d->ColWidthUnits = v == F1::ColWidthUnitsTwips ? v : F1::ColWidthUnitsChars; }
bool TF1Book61::EnableProtection() const { return d->EnableProtection; }
void TF1Book61::SetEnableProtection(bool v) { d->EnableProtection = v; }
QString TF1Book61::DefaultFontName() const { return d->Formats.Get(0).Font.Name; }

// Format 0 is the default used where neither cell, row nor column sets one. It is replaced in
// place through SetDefault, so its id stays 0, and Reset carries it over.
void TF1Book61::SetDefaultFontName(const QString& v)
{
    TF1Format f = d->Formats.Get(0);
    f.Font.Name = v;
    d->Formats.SetDefault(f);
    d->Touch();
}

int TF1Book61::DefaultFontSize() const { return d->Formats.Get(0).Font.Size20; }

// A positive size is in points and is stored in twentieths; a negative one already is in
// twentieths. Both 10 and -200 store 200, and 0 is ignored. The getter returns twentieths, so a
// value read from it has to be negated before it is set again.
void TF1Book61::SetDefaultFontSize(int v)
{
    if (v == 0)
        return;
    TF1Format f = d->Formats.Get(0);
    f.Font.Size20 = v < 0 ? -v : v * 20;
    d->Formats.SetDefault(f);
    d->Touch();
}

int TF1Book61::DefaultFontCharSet() const { return d->Formats.Get(0).Font.CharSet; }

void TF1Book61::SetDefaultFontCharSet(int v)
{
    TF1Format f = d->Formats.Get(0);
    f.Font.CharSet = v;
    d->Formats.SetDefault(f);
    d->Touch();
}

bool TF1Book61::Modified() const { return d->Modified; }
void TF1Book61::SetModified(bool v) { d->Modified = v; }
TF1Separators TF1Book61::Separators() const { return d->Sep; }
void TF1Book61::SetSeparators(const TF1Separators& sep) { d->Sep = sep; }
bool TF1Book61::AutoRecalc() const { return d->AutoRecalc; }
// Switching this on does not recalculate at once; the next read of a formula's value in a dirty
// book does.
void TF1Book61::SetAutoRecalc(bool v) { d->AutoRecalc = v; }
void TF1Book61::Recalc() { d->RecalcAll(); }

int TF1Book61::LastRow() const { return d->Cur().LastRow(); }
int TF1Book61::LastCol() const { return d->Cur().LastCol(); }
int TF1Book61::LastColForRow(int row) const { return d->Cur().LastColForRow(row); }
int TF1Book61::TopRow() const { return d->Cur().TopRow; }
void TF1Book61::SetTopRow(int v) { d->Cur().TopRow = std::clamp(v, 1, F1::MaxRow); }
int TF1Book61::LeftCol() const { return d->Cur().LeftCol; }
void TF1Book61::SetLeftCol(int v) { d->Cur().LeftCol = std::clamp(v, 1, F1::MaxCol); }
bool TF1Book61::ShowGridLines() const { return d->Cur().ShowGridLines; }
void TF1Book61::SetShowGridLines(bool v) { d->Cur().ShowGridLines = v; }
bool TF1Book61::ShowRowHeading() const { return d->Cur().ShowRowHeading; }
void TF1Book61::SetShowRowHeading(bool v) { d->Cur().ShowRowHeading = v; }
bool TF1Book61::ShowColHeading() const { return d->Cur().ShowColHeading; }
void TF1Book61::SetShowColHeading(bool v) { d->Cur().ShowColHeading = v; }
bool TF1Book61::ShowZeroValues() const { return d->Cur().ShowZeroValues; }
void TF1Book61::SetShowZeroValues(bool v) { d->Cur().ShowZeroValues = v; }
// A negative width means "not set" and reads as 600, so the sheet can tell a chosen width from the
// default.
int TF1Book61::HdrWidth() const { return d->Cur().HdrWidth < 0 ? 600 : d->Cur().HdrWidth; }
void TF1Book61::SetHdrWidth(int v) { d->Cur().HdrWidth = v; }
// As for the width, a negative value means "not set". The default row height then stands in, so it
// follows that height when it changes.
int TF1Book61::HdrHeight() const { return d->Cur().HdrHeight < 0 ? d->DefaultRowTwips() : d->Cur().HdrHeight; }
void TF1Book61::SetHdrHeight(int v) { d->Cur().HdrHeight = v; }
int TF1Book61::ViewScale() const { return d->Cur().ViewScale; }
void TF1Book61::SetViewScale(int v) { d->Cur().ViewScale = std::clamp(v, 10, 400); }
int TF1Book61::FixedRow() const { return d->Cur().FixedRow; }
void TF1Book61::SetFixedRow(int v) { d->Cur().FixedRow = std::clamp(v, 1, F1::MaxRow); }
int TF1Book61::FixedRows() const { return d->Cur().FixedRows; }
void TF1Book61::SetFixedRows(int v) { d->Cur().FixedRows = std::max(0, v); }
int TF1Book61::FixedCol() const { return d->Cur().FixedCol; }
void TF1Book61::SetFixedCol(int v) { d->Cur().FixedCol = std::clamp(v, 1, F1::MaxCol); }
int TF1Book61::FixedCols() const { return d->Cur().FixedCols; }
void TF1Book61::SetFixedCols(int v) { d->Cur().FixedCols = std::max(0, v); }

// --- sheets ----------------------------------------------------------------------------------
QString TF1Book61::SheetName(int n) const { return d->SheetAt(n).Name; }

// Renames a sheet and carries the new name into formulas and defined names. The checks that can
// throw come before the first change, so a refused name leaves the book as it was.
void TF1Book61::SetSheetName(int n, const QString& name)
{
    TF1Sheet& s = d->SheetAt(n);
    // Names come from captions of reports and reference books: characters a sheet name
    // cannot hold become "_", and the name is cut to the 31 characters a sheet name has.
    QString t = name.trimmed();
    static const QString bad = QStringLiteral(":\\/?*[]");
    for (QChar& ch : t)
        if (bad.contains(ch) || ch.unicode() < 32)
            ch = u'_';
    // Trimmed a second time because the cut at 31 characters may leave a blank at the end.
    t = t.left(31).trimmed();
    if (t.isEmpty())
        throw EF1Error(QStringLiteral("Неверное имя листа: \"%1\"").arg(name));
    // The search ignores letter case, so a name that differs from another sheet's only in case is
    // refused. Finding the sheet itself is allowed, which makes it possible to change just the
    // case of its name.
    const int other = SheetByName(t);
    if (other != 0 && other != n)
        throw EF1Error(QStringLiteral("Лист с именем \"%1\" уже есть").arg(t));
    const QString old = s.Name;
    if (old == t)
        return;
    s.Name = t;
    // References by name follow the sheet.
    for (auto& p : d->Programs) {
        if (!p)
            continue;
        // A null result means that there is nothing to replace. The renamed program takes the same
        // slot, so the ids stored in the cells stay valid.
        if (auto np = F1Formula::RenameSheet(*p, old, t))
            p = np;
    }
    // Renaming can change a program's key, so the index built from the old keys is thrown away and
    // filled again. Should two programs end up with equal keys, the later id is the one found from
    // now on, and the earlier one still serves the cells that hold it.
    d->ProgramIndex.clear();
    d->ForeignPrograms.clear();
    for (uint32_t i = 1; i < d->Programs.size(); ++i)
        d->ProgramIndex.insert(d->Programs[i]->Key(), i);
    for (TF1DefinedName& nm : d->Names) {
        // A definition that is not a cell reference cannot be taken apart into areas and keeps its
        // text.
        std::vector<TF1Area> areas;
        if (!F1Ref::ParseAreas(nm.Definition, areas))
            continue;
        bool hit = false;
        for (TF1Area& a : areas)
            if (a.SheetName.compare(old, Qt::CaseInsensitive) == 0) {
                a.SheetName = t;
                hit = true;
            }
        if (hit)
            nm.Definition = F1Ref::AreasText(areas, true);
    }
    d->Touch();
}

// The missing index of -1 becomes 0, so 0 means "no such sheet" where numbers count from 1.
int TF1Book61::SheetByName(const QString& name) const { return d->SheetIndex0(name) + 1; }
bool TF1Book61::SheetSelected(int n) const { return d->SheetAt(n).Selected; }
void TF1Book61::SetSheetSelected(int n, bool v) { d->SheetAt(n).Selected = v; }

// Inserts new sheets before position pos; pos may be one past the end to append them. The position
// and the limit are checked before the first sheet goes in.
void TF1Book61::InsertSheets(int pos, int count)
{
    if (count <= 0)
        return;
    if (pos < 1 || pos > NumSheets() + 1)
        throw EF1Error(QStringLiteral("Нет листа с номером %1").arg(pos));
    if (NumSheets() + count > F1::MaxSheets)
        throw EF1Error(QStringLiteral("Слишком много листов"));
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<TF1Sheet>();
        // The search for a free name starts at one more than the number of sheets. Inserting two
        // sheets at position 1 of a book with just Лист1 gives the order Лист2, Лист3, Лист1.
        int k = NumSheets() + 1;
        while (SheetByName(QStringLiteral("Лист%1").arg(k)))
            ++k;
        s->Name = QStringLiteral("Лист%1").arg(k);
        d->Sheets.insert(d->Sheets.begin() + (pos - 1 + i), std::move(s));
    }
    // The current sheet stays current although its index has moved. In the example above Current
    // goes from 0 to 2, which is still Лист1.
    if (d->Current >= pos - 1)
        d->Current += count;
    d->Touch();
}

// Deletes up to count sheets from pos on. A count reaching past the end is cut, and if all the
// sheets would go, the last one stays.
void TF1Book61::DeleteSheets(int pos, int count)
{
    if (count <= 0)
        return;
    // Throws for a position that does not exist; the sheet it returns is not needed.
    d->SheetAt(pos);
    count = std::min(count, NumSheets() - pos + 1);
    if (count >= NumSheets())
        count = NumSheets() - 1; // a book always keeps one sheet
    if (count <= 0)
        return;
    // References of formulas to the deleted sheets become #REF! when evaluated (the name is
    // unknown then); defined names lose their areas there, and a name left without areas goes.
    QStringList gone;
    // The names must be collected before the sheets are erased, because defined names refer to
    // sheets by name and not by index.
    for (int i = pos - 1; i < pos - 1 + count; ++i)
        gone << d->Sheets[size_t(i)]->Name;
    // The index moves on only when the entry stays; after an erase, the next name already sits at
    // the same index.
    for (size_t i = 0; i < d->Names.size();) {
        std::vector<TF1Area> areas, kept;
        if (F1Ref::ParseAreas(d->Names[i].Definition, areas)) {
            for (const TF1Area& a : areas)
                if (a.SheetName.isEmpty() || !gone.contains(a.SheetName, Qt::CaseInsensitive))
                    kept.push_back(a);
            if (kept.empty()) {
                d->Names.erase(d->Names.begin() + long(i));
                continue;
            }
            if (kept.size() != areas.size())
                d->Names[i].Definition = F1Ref::AreasText(kept, true);
        }
        ++i;
    }
    d->Sheets.erase(d->Sheets.begin() + (pos - 1), d->Sheets.begin() + (pos - 1 + count));
    // With five sheets and the second and third deleted, Current 4 becomes 2 and is still the same
    // sheet. Current 1 or 2 becomes 1, the sheet that followed the deleted ones. If nothing
    // followed, the last remaining sheet is taken.
    if (d->Current >= pos - 1 + count)
        d->Current -= count;
    else if (d->Current >= pos - 1)
        d->Current = std::min(pos - 1, NumSheets() - 1);
    d->SelectedObjects.clear();
    d->Touch();
}

void TF1Book61::EditInsertSheets()
{
    const int cur = Sheet();
    InsertSheets(cur, 1);
    // InsertSheets has moved Current along with the old sheet, so it is set back here to make the
    // new sheet the current one.
    d->Current = cur - 1;
}

void TF1Book61::EditDeleteSheets() { DeleteSheets(Sheet(), 1); }

// The caller reads cells directly from the sheet, so a waiting recalculation is run before the
// reference is handed out.
const TF1Sheet& TF1Book61::SheetData(int n) const
{
    d->EnsureCalc();
    return d->SheetAt(n);
}

// --- selection --------------------------------------------------------------------------------
QString TF1Book61::Selection() const
{
    std::vector<TF1Area> areas;
    for (const TF1Range& r : d->Cur().Selection)
        areas.push_back(TF1Area{QString(), r});
    return F1Ref::AreasText(areas);
}

// Accepts a reference or a defined name. The reference and its sheet are checked before Current
// changes, so an error leaves the old selection in place.
void TF1Book61::SetSelection(const QString& ref)
{
    std::vector<TF1Area> areas;
    QString text = ref.trimmed();
    // A name goes first and is replaced by its definition. DefinedName gives an empty text when
    // there is no such name, and then the input is read as a reference itself.
    const QString def = DefinedName(text);
    if (!def.isEmpty())
        text = def;
    if (!F1Ref::ParseAreas(text, areas))
        throw EF1Error(QStringLiteral("Неверная ссылка: \"%1\"").arg(ref));
    // The sheet of the first area decides for the whole selection, since a selection belongs to
    // one sheet.
    int sheet = d->Current;
    if (!areas[0].SheetName.isEmpty()) {
        sheet = d->SheetIndex0(areas[0].SheetName);
        if (sheet < 0)
            throw EF1Error(QStringLiteral("Нет листа \"%1\"").arg(areas[0].SheetName));
    }
    d->Current = sheet;
    TF1Sheet& s = d->Cur();
    s.Selection.clear();
    for (TF1Area& a : areas) {
        // An area that touches a merged cell grows to cover it, so the selection may come out
        // larger than asked for.
        d->ExtendToMerges(s, a.Range);
        s.Selection.push_back(a.Range);
    }
    s.ActiveRow = s.Selection[0].Row1;
    s.ActiveCol = s.Selection[0].Col1;
}

// Selects one block on the current sheet. The active cell is the top left corner after the block
// has grown over merged areas, which may lie above or to the left of row1 and col1.
void TF1Book61::SetSelection(int row1, int col1, int row2, int col2)
{
    TF1Range r = TF1Range::Make(row1, col1, row2, col2);
    if (!r.IsValid())
        throw EF1Error(QStringLiteral("Неверный диапазон ячеек"));
    TF1Sheet& s = d->Cur();
    d->ExtendToMerges(s, r);
    s.Selection.assign(1, r);
    s.ActiveRow = r.Row1;
    s.ActiveCol = r.Col1;
}

int TF1Book61::SelectionCount() const { return int(d->Cur().Selection.size()); }

void TF1Book61::GetSelection(int index, int& row1, int& col1, int& row2, int& col2) const
{
    const auto& sel = d->Cur().Selection;
    if (index < 0 || index >= int(sel.size()))
        throw EF1Error(QStringLiteral("Нет области выделения с номером %1").arg(index));
    row1 = sel[size_t(index)].Row1;
    col1 = sel[size_t(index)].Col1;
    row2 = sel[size_t(index)].Row2;
    col2 = sel[size_t(index)].Col2;
}

// These read area 0 without a check, so code that changes Selection must leave at least one area
// in it.
int TF1Book61::SelStartRow() const { return d->Cur().Selection[0].Row1; }
int TF1Book61::SelStartCol() const { return d->Cur().Selection[0].Col1; }
int TF1Book61::SelEndRow() const { return d->Cur().Selection[0].Row2; }
int TF1Book61::SelEndCol() const { return d->Cur().Selection[0].Col2; }
int TF1Book61::Row() const { return d->Cur().ActiveRow; }
int TF1Book61::Col() const { return d->Cur().ActiveCol; }
void TF1Book61::SetActiveCell(int row, int col)
{
    // A cell of no merged area is selected alone, in the one area the selection then holds (a
    // report sets the active cell on every row it fills); else as SetSelection selects.
    TF1Sheet& s = d->Cur();
    if (row >= 1 && row <= F1::MaxRow && col >= 1 && col <= F1::MaxCol && !s.MergeAt(row, col)) {
        // Overwriting the one area in place avoids rebuilding the vector for each row of a report.
        if (s.Selection.size() == 1)
            s.Selection.front() = TF1Range(row, col, row, col);
        else
            s.Selection.assign(1, TF1Range(row, col, row, col));
        s.ActiveRow = row;
        s.ActiveCol = col;
        return;
    }
    // Reached for a merged cell, where the block has to grow, and for an address outside the
    // sheet, which SetSelection refuses with an exception.
    SetSelection(row, col, row, col);
}

void TF1Book61::GetActiveCell(int& row, int& col) const
{
    row = Row();
    col = Col();
}

TF1Range TF1Book61::SelectionBlock() const
{
    // The range is copied before it is widened, so asking for the block does not alter the
    // selection.
    TF1Range r = d->Cur().Selection[0];
    d->ExtendToMerges(d->Cur(), r);
    return r;
}

TF1Range TF1Book61::CellBlock(int row, int col) const
{
    // A cell of no merged area is its own block: a report asks this of every cell it fills.
    const TF1Sheet& s = d->Cur();
    if (row >= 1 && row <= F1::MaxRow && col >= 1 && col <= F1::MaxCol && !s.MergeAt(row, col))
        return TF1Range(row, col, row, col);
    TF1Range r = TF1Range::Make(row, col, row, col);
    if (!r.IsValid())
        throw EF1Error(QStringLiteral("Неверный диапазон ячеек"));
    d->ExtendToMerges(s, r);
    return r;
}

// --- properties of the selection ------------------------------------------------------------
QString TF1Book61::Text() const { return TextRC(Row(), Col()); }

void TF1Book61::SetText(const QString& v)
{
    d->ApplyToSelection([this, &v](TF1Sheet& s, int r, int c) { d->SetText(s, r, c, v); });
}

QString TF1Book61::Entry() const { return EntryRC(Row(), Col()); }

void TF1Book61::SetEntry(const QString& v)
{
    d->ApplyToSelection([this, &v](TF1Sheet& s, int r, int c) { d->SetEntry(s, r, c, v); });
}

QString TF1Book61::Formula() const { return FormulaRC(Row(), Col()); }

void TF1Book61::SetFormula(const QString& v)
{
    // One formula for the block: relative references follow each cell, as when typed into the
    // first cell and filled.
    const TF1Range r0 = d->Cur().Selection[0];
    // The first cell compiles the formula, and the rest take over its program id. A bad formula
    // thus shows up before any other cell has been touched.
    SetFormulaRC(r0.Row1, r0.Col1, v);
    const TF1Cell* c = d->Cur().Cell(r0.Row1, r0.Col1);
    // 0 means that the formula was blank and the first cell was cleared. The callback then goes
    // through SetFormula, which clears the remaining cells in the same way.
    const uint32_t prog = c ? c->FormulaId : 0;
    d->ApplyToSelection([this, prog, &v](TF1Sheet& s, int r, int col) {
        if (prog) {
            // References are held relative to the cell, so one program serves the whole block:
            // "=A1*2" entered for B1:B3 reads A2 in B2 and A3 in B3.
            TF1Cell& cell = s.CellRef(r, col);
            cell.FormulaId = prog;
            cell.Kind = F1::ValueKind::Number;
            cell.TextId = 0;
        } else {
            d->SetFormula(s, r, col, v);
        }
    });
}

namespace F1SelFmt {
// Applies get to the format in force at the active cell, whether it comes from the cell, row or
// column. The auto return type gives a copy, so no reference into the format table gets out.
template <class Get>
static auto ActiveFormat(const TF1BookData& d, Get get)
{
    const TF1Sheet& s = d.Cur();
    return get(d.Formats.Get(d.EffectiveFormatId(s, s.ActiveRow, s.ActiveCol)));
}
} // namespace F1SelFmt

// Makes a getter and a setter for one field of a format. The getter reads the active cell only,
// while the setter changes the whole selection. Expr may be a path such as Font.Bold, and the
// casts bridge the public type and the type of the field.
#define F1_SEL_PROP(Type, Name, Expr)                                                           \
    Type TF1Book61::Name() const                                                                \
    {                                                                                           \
        return F1SelFmt::ActiveFormat(*d, [](const TF1Format& f) { return Type(f.Expr); });     \
    }                                                                                           \
    void TF1Book61::Set##Name(Type v)                                                           \
    {                                                                                           \
        d->FormatSelection([&v](TF1Format& f, int, int, const TF1Range&) { f.Expr = decltype(f.Expr)(v); }); \
    }

F1_SEL_PROP(int, HAlign, HAlign)
F1_SEL_PROP(int, VAlign, VAlign)
F1_SEL_PROP(bool, WordWrap, WordWrap)
F1_SEL_PROP(bool, FontBold, Font.Bold)
F1_SEL_PROP(bool, FontItalic, Font.Italic)
F1_SEL_PROP(bool, FontUnderline, Font.Underline)
F1_SEL_PROP(bool, FontStrikeout, Font.Strikeout)
F1_SEL_PROP(int, FontCharSet, Font.CharSet)
F1_SEL_PROP(uint32_t, FontColor, Font.Color)
#undef F1_SEL_PROP

QString TF1Book61::NumberFormat() const
{
    return F1SelFmt::ActiveFormat(*d, [](const TF1Format& f) { return f.NumberFormat; });
}

void TF1Book61::SetNumberFormat(const QString& v)
{
    // An empty text stands for the general format, so no format is stored with an empty layout.
    d->FormatSelection([&v](TF1Format& f, int, int, const TF1Range&) { f.NumberFormat = v.isEmpty() ? QStringLiteral("General") : v; });
}

namespace F1SelFmt {
// Local notation: the user's decimal separator stands for "." and the user's thousands
// separator (a blank when that is a space) for ","; quoted parts are kept.
static QString FromLocal(const QString& v, const TF1Separators& sep, bool toLocal)
{
    // Works in both directions, chosen by toLocal. With a blank for thousands and "," for
    // decimals, the local "# ##0,00" becomes "#,##0.00" and goes back the same way.
    QString out;
    bool quoted = false;
    const bool spaceThousands = sep.Thousands.isSpace() || sep.Thousands == QChar(0x00A0);
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar ch = v[i];
        // The quote itself is copied in both states, so the quoted part arrives complete with its
        // quotes.
        if (ch == u'"')
            quoted = !quoted;
        if (quoted || ch == u'"') {
            out += ch;
            continue;
        }
        // A backslash makes the next character literal, so the pair is copied together and the
        // character is not taken for a separator.
        if (ch == u'\\' && i + 1 < v.size()) {
            out += ch;
            out += v[++i];
            continue;
        }
        if (!toLocal) {
            // A "." or "," that is not one of the user's separators is an ordinary character to
            // the user but would have a meaning in the stored form, so it gets a backslash. Under
            // a decimal comma, "dd.mm.yyyy" turns into "dd\.mm\.yyyy".
            if (ch == sep.Decimal) out += u'.';
            else if (ch == sep.Thousands || (spaceThousands && (ch == u' ' || ch == QChar(0x00A0)))) out += u',';
            else if (ch == u'.' || ch == u',') out += u'\\' + QString(ch);
            else out += ch;
        } else {
            // Whatever kind of space the thousands separator is, an ordinary blank is written; the
            // way back accepts it.
            if (ch == u'.') out += sep.Decimal;
            else if (ch == u',') out += spaceThousands ? QChar(u' ') : sep.Thousands;
            else out += ch;
        }
    }
    return out;
}
} // namespace F1SelFmt

QString TF1Book61::NumberFormatLocal() const
{
    return F1SelFmt::FromLocal(NumberFormat(), d->Sep, true);
}

void TF1Book61::SetNumberFormatLocal(const QString& v)
{
    SetNumberFormat(F1SelFmt::FromLocal(v, d->Sep, false));
}

QString TF1Book61::FontName() const
{
    return F1SelFmt::ActiveFormat(*d, [](const TF1Format& f) { return f.Font.Name; });
}

void TF1Book61::SetFontName(const QString& v)
{
    d->FormatSelection([&v](TF1Format& f, int, int, const TF1Range&) { f.Font.Name = v; });
}

int TF1Book61::FontSize() const
{
    return F1SelFmt::ActiveFormat(*d, [](const TF1Format& f) { return f.Font.Size20; });
}

// Uses the same units as the default size: 12 means points and stores 240, -210 stores 210, and 0
// changes nothing.
void TF1Book61::SetFontSize(int v)
{
    if (v == 0)
        return;
    const int s20 = v < 0 ? -v : v * 20;
    d->FormatSelection([s20](TF1Format& f, int, int, const TF1Range&) { f.Font.Size20 = s20; });
}

void TF1Book61::SetPattern(int style, uint32_t fg, uint32_t bg)
{
    d->FormatSelection([=](TF1Format& f, int, int, const TF1Range&) {
        f.PatternStyle = style;
        f.PatternFG = fg;
        f.PatternBG = bg;
    });
}

// Describes the selection for a format dialog. It starts with the active cell's format and all
// settings marked as defined, and then clears the mark of a setting when some selected cell
// differs from the active one.
TF1CellFormat TF1Book61::GetCellFormat() const
{
    const TF1Sheet& s = d->Cur();
    TF1CellFormat out;
    out.Value = d->Formats.Get(d->EffectiveFormatId(s, s.ActiveRow, s.ActiveCol));
    out.Defined = F1Fmt::All;
    // The four outer sides are those of the active cell; the comparison below does not look at
    // borders.
    for (int side = 0; side < 4; ++side)
        out.Border[size_t(side)] = out.Value.Borders[size_t(side)];
    // A single cell's format has no inside lines, so these two are reported as undefined.
    out.Defined &= ~(F1Fmt::BorderInsideV | F1Fmt::BorderInsideH);
    out.MergeCells = s.MergeAt(s.ActiveRow, s.ActiveCol) != nullptr;
    // Settings that differ between the selected cells are left undefined (used part only).
    const TF1Format& a = out.Value;
    for (const TF1Range& r : s.Selection) {
        // Whole rows and columns are looked at over the used part only.
        const int lastRow = r.IsWholeCols() ? std::min(r.Row2, std::max(s.LastRow(), r.Row1)) : r.Row2;
        // The max keeps at least the first row or column of the area in the comparison when the
        // area lies beyond the used part.
        const int lastCol = r.IsWholeRows() ? std::min(r.Col2, std::max(s.LastCol(), r.Col1)) : r.Col2;
        for (int row = r.Row1; row <= lastRow; ++row)
            for (int col = r.Col1; col <= lastCol; ++col) {
                const TF1Format& b = d->Formats.Get(d->EffectiveFormatId(s, row, col));
                // A mark is only ever cleared here, so one differing cell is enough and the order
                // of the cells does not matter.
                auto diff = [&out](bool same, uint64_t bit) {
                    if (!same)
                        out.Defined &= ~bit;
                };
                diff(a.HAlign == b.HAlign, F1Fmt::HAlign);
                diff(a.VAlign == b.VAlign, F1Fmt::VAlign);
                diff(a.WordWrap == b.WordWrap, F1Fmt::WordWrap);
                diff(a.Rotation == b.Rotation, F1Fmt::Rotation);
                diff(a.Indent == b.Indent, F1Fmt::Indent);
                diff(a.Font.Name == b.Font.Name, F1Fmt::FontName);
                diff(a.Font.Size20 == b.Font.Size20, F1Fmt::FontSize);
                diff(a.Font.Bold == b.Font.Bold, F1Fmt::FontBold);
                diff(a.Font.Italic == b.Font.Italic, F1Fmt::FontItalic);
                diff(a.Font.Underline == b.Font.Underline, F1Fmt::FontUnderline);
                diff(a.Font.Strikeout == b.Font.Strikeout, F1Fmt::FontStrikeout);
                diff(a.Font.Color == b.Font.Color, F1Fmt::FontColor);
                diff(a.Font.CharSet == b.Font.CharSet, F1Fmt::FontCharSet);
                diff(a.PatternStyle == b.PatternStyle, F1Fmt::PatternStyle);
                diff(a.PatternFG == b.PatternFG, F1Fmt::PatternFG);
                diff(a.PatternBG == b.PatternBG, F1Fmt::PatternBG);
                diff(a.NumberFormat == b.NumberFormat, F1Fmt::NumberFormat);
                diff(a.Locked == b.Locked, F1Fmt::Locked);
                diff(a.HiddenFormula == b.HiddenFormula, F1Fmt::HiddenFormula);
                // Rule and message share one mark, because they are set together.
                diff(a.ValidationRule == b.ValidationRule && a.ValidationText == b.ValidationText, F1Fmt::Validation);
            }
    }
    return out;
}

// Applies the settings marked in fmt.Defined to the selection: formats and borders first, then
// merging. Settings without a mark keep their value in each cell.
void TF1Book61::SetCellFormat(const TF1CellFormat& fmt)
{
    TF1Sheet& s = d->Cur();
    const uint64_t m = fmt.Defined;
    // The used part of each area, worked out once per area (not per cell).
    std::vector<std::pair<TF1Range, TF1Range>> used;
    for (const TF1Range& r : s.Selection)
        used.emplace_back(r, TF1BookData::UsedPart(s, r));
    // Merging or unmerging alone changes no cell's format: the cells are not visited (a merged
    // area may span most of the sheet).
    constexpr uint64_t borders = F1Fmt::BorderLeft | F1Fmt::BorderRight | F1Fmt::BorderTop | F1Fmt::BorderBottom
                                 | F1Fmt::BorderInsideV | F1Fmt::BorderInsideH;
    if ((m & ~F1Fmt::Merge) != 0)
        d->FormatSelection([&](TF1Format& f, int row, int col, const TF1Range& r) {
        fmt.ApplyTo(f);
        // Borders: outer sides on the block's edges, inside lines between cells. A row or
        // column format (row or col 0) takes the inside lines along the whole row / column.
        int lastRow = r.Row2, lastCol = r.Col2;
        // Finds the used part belonging to the area that is being formatted; the callback is told
        // the area but not where its used part ends.
        for (const auto& [area, part] : used)
            if (area == r) {
                lastRow = part.Row2;
                lastCol = part.Col2;
            }
        // Chooses the line for one side of one cell: the outer border on the edge of the area,
        // otherwise the inside line. In the block B1:C1, the right side of B1 and the left side of
        // C1 both get the inside vertical line, so the shared border agrees from either cell.
        auto side = [&](int idx, uint64_t bit, bool edge, int inside, uint64_t insideBit) {
            if (edge) {
                if (m & bit) f.Borders[size_t(idx)] = fmt.Border[size_t(idx)];
            } else if (m & insideBit) {
                f.Borders[size_t(idx)] = fmt.Border[size_t(inside)];
            }
        };
        side(F1::BorderLeft, F1Fmt::BorderLeft, col == r.Col1, F1::BorderInsideVertical, F1Fmt::BorderInsideV);
        // For whole rows the last used column counts as the right edge as well. Column 0 stands
        // for the row's own format and is no edge, so it takes the inside line.
        side(F1::BorderRight, F1Fmt::BorderRight, col != 0 && (col == r.Col2 || col == lastCol), F1::BorderInsideVertical, F1Fmt::BorderInsideV);
        side(F1::BorderTop, F1Fmt::BorderTop, row == r.Row1, F1::BorderInsideHorizontal, F1Fmt::BorderInsideH);
        side(F1::BorderBottom, F1Fmt::BorderBottom, row != 0 && (row == r.Row2 || row == lastRow), F1::BorderInsideHorizontal, F1Fmt::BorderInsideH);
    }, (m & borders) == 0);   // without borders every cell's format changes alike
    if (m & F1Fmt::Merge) {
        for (const TF1Range& r : s.Selection) {
            // Unmerge whatever the block touches; merge the block when asked.
            s.RemoveMergesIn(r);
            // A single cell has nothing to merge with, and whole rows or columns are not merged.
            // Such areas still lose the merges they touched.
            if (fmt.MergeCells && (r.Rows() > 1 || r.Cols() > 1) && !r.IsWholeRows() && !r.IsWholeCols())
                s.AddMerge(r);
        }
    }
    d->Touch();
}

void TF1Book61::GetValidation(QString& rule, QString& text) const
{
    const TF1Sheet& s = d->Cur();
    const TF1Format& f = d->Formats.Get(d->EffectiveFormatId(s, s.ActiveRow, s.ActiveCol));
    rule = f.ValidationRule;
    text = f.ValidationText;
}

// Rule and text replace the old pair together; two empty strings clear both.
void TF1Book61::SetValidation(const QString& rule, const QString& text)
{
    d->FormatSelection([&](TF1Format& f, int, int, const TF1Range&) {
        f.ValidationRule = rule;
        f.ValidationText = text;
    });
}

// --- cells -------------------------------------------------------------------------------------
namespace F1Check {
[[noreturn]] static void NoCell(int row, int col)
{
    throw EF1Error(QStringLiteral("Неверный адрес ячейки: строка %1, колонка %2").arg(row).arg(col));
}
// Inline: every cell written is checked; the message is made out of the way.
static inline void Cell(int row, int col)
{
    if (row < 1 || row > F1::MaxRow || col < 1 || col > F1::MaxCol)
        NoCell(row, col);
}
} // namespace F1Check

QString TF1Book61::FormulaRC(int row, int col) const { return FormulaSRC(Sheet(), row, col); }
void TF1Book61::SetFormulaRC(int row, int col, const QString& formula)
{
    // The address is checked before the formula is compiled or a cell made, so a bad address
    // cannot enlarge the sheet.
    F1Check::Cell(row, col);
    d->SetFormula(d->Cur(), row, col, formula);
}
QString TF1Book61::EntryRC(int row, int col) const { return EntrySRC(Sheet(), row, col); }
void TF1Book61::SetEntryRC(int row, int col, const QString& entry) { SetEntrySRC(Sheet(), row, col, entry); }
QString TF1Book61::TextRC(int row, int col) const { return TextSRC(Sheet(), row, col); }
void TF1Book61::SetTextRC(int row, int col, const QString& text) { SetTextSRC(Sheet(), row, col, text); }
double TF1Book61::NumberRC(int row, int col) const { return NumberSRC(Sheet(), row, col); }
void TF1Book61::SetNumberRC(int row, int col, double v) { SetNumberSRC(Sheet(), row, col, v); }

// Goes through CellValue, so the type reported for a formula is that of its result after any due
// recalculation, and not a type of its own.
F1::ValueKind TF1Book61::TypeRC(int row, int col) const { return CellValue(Sheet(), row, col).Kind; }

QString TF1Book61::TextSRC(int sheet, int row, int col) const { return DisplayText(sheet, row, col); }

void TF1Book61::SetTextSRC(int sheet, int row, int col, const QString& text)
{
    F1Check::Cell(row, col);
    d->SetText(d->SheetAt(sheet), row, col, text);
}

QString TF1Book61::EntrySRC(int sheet, int row, int col) const { return d->EntryText(d->SheetAt(sheet), row, col); }

void TF1Book61::SetEntrySRC(int sheet, int row, int col, const QString& entry)
{
    F1Check::Cell(row, col);
    d->SetEntry(d->SheetAt(sheet), row, col, entry);
}

QString TF1Book61::FormulaSRC(int sheet, int row, int col) const { return FormulaText(sheet, row, col); }

// Text, errors and missing cells give 0, so a caller that has to tell them from a real zero must
// look at the type. TRUE gives 1.
double TF1Book61::NumberSRC(int sheet, int row, int col) const
{
    const TF1CellValue v = CellValue(sheet, row, col);
    return v.Kind == F1::ValueKind::Number || v.Kind == F1::ValueKind::Bool ? v.Number : 0;
}

// Writes to the current sheet and creates the cell if it is missing. A caller that already holds
// the cell uses FillNumberInto and saves the search.
void TF1Book61::FillNumberRC(int row, int col, double v, bool widen)
{
    F1Check::Cell(row, col);
    FillNumberInto(d->Cur().CellRef(row, col), row, col, v, widen);
}

namespace {
// HeldCellRC with next where the row has no cell at next: the cell looked for in the row (apart,
// so that the usual case stays short).
[[gnu::noinline]] TF1Cell* HeldCellAfterGap(std::vector<TF1Cell>& cells, int col, size_t& next)
{
    // PlaceOf gives a place in the row, which need not hold the column asked for, so Col is
    // compared before the cell is used.
    const auto it = F1SheetImpl::PlaceOf(cells, col);
    if (it == cells.end() || it->Col != col)
        return nullptr;
    // Changed on a hit only. After a miss the index still points at the cell beyond the gap, which
    // a later column may match directly.
    next = size_t(it - cells.begin()) + 1;
    return &*it;
}
// to_address gives the end as a plain pointer without dereferencing it, so an empty vector works
// too and gives 0.
template <class T> size_t BytesOf(const std::vector<T>& v)
{
    return size_t(reinterpret_cast<const char*>(std::to_address(v.end())) - reinterpret_cast<const char*>(v.data()));
}
} // namespace

// Finds an existing cell for a walk from left to right; next is the caller's index of the cell
// expected next and starts at 0 for each row. With cells in columns 1, 2 and 5 and next at 2,
// column 3 gives null and leaves next alone, and column 5 is then found at once. The pointer is
// good until the row's cells are changed.
TF1Cell* TF1Book61::HeldCellRC(int row, int col, size_t& next)
{
    // Asked for every cell a report fills: the places are checked against the vectors' lengths in
    // bytes, which need no division by an element's size.
    TF1Sheet& s = d->Cur();
    // The test for row < 1 has to come first, because row - 1 would otherwise wrap round to a huge
    // unsigned number.
    if (row < 1 || size_t(row - 1) * sizeof(TF1RowData) >= BytesOf(s.Rows))
        return nullptr;
    std::vector<TF1Cell>& cells = s.Rows[size_t(row - 1)].Cells;
    // The cell after the one found last, where a row visited left to right has it (a row copied
    // with a gap between its cells included); else looked for as HeldCellRC looks.
    if (next * sizeof(TF1Cell) < BytesOf(cells)) {
        TF1Cell* const c = cells.data() + next;
        if (c->Col == col) {
            ++next;
            return c;
        }
    }
    return HeldCellAfterGap(cells, col, next);
}

bool TF1Book61::RowHoldsMerges(int row) const { return d->Cur().RowHoldsMerges(row); }

// Returns null where the sheet has no cell and never creates one. The pointer points into the
// row's vector, so adding or removing cells of the row makes it invalid.
TF1Cell* TF1Book61::HeldCellRC(int row, int col)
{
    TF1Sheet& s = d->Cur();
    if (row < 1 || row > int(s.Rows.size()))
        return nullptr;
    std::vector<TF1Cell>& cells = s.Rows[size_t(row - 1)].Cells;
    // A copied row's cells stand one a column from its first: the cell is found there without a call.
    if (const int dense = F1SheetImpl::DenseIndexOf(cells, col); dense >= 0)
        return &cells[size_t(dense)];
    const auto it = F1SheetImpl::PlaceOf(cells, col);
    return it != cells.end() && it->Col == col ? &*it : nullptr;
}

namespace {
// FillNumberInto's number the column's kept fit does not decide, widened to, then the change
// told: out of line, so that the usual write keeps nothing across a call.
[[gnu::noinline]] void WidenUnfittedThenTouch(TF1BookData& d, int row, int col, const TF1Cell& cell)
{
    // The cell already holds the new number when it comes here, so the column is widened for the
    // value that will be shown.
    d.WidenColToUnfitted(d.Cur(), row, col, cell);
    d.Touch();
}
} // namespace

// The cell must be the one at row and col of the current sheet. This is not checked here, and the
// position is needed only to widen the column.
void TF1Book61::FillNumberInto(TF1Cell& cell, int row, int col, double v, bool widen)
{
    d->WriteNumber(cell, v);
    // (the cell holds v as a constant now: where v is not finite the cell is an error, which no
    // kept fit decides)
    if (widen && !d->ConstantNumberFits(d->Cur(), col, cell.FormatId, v)) {
        WidenUnfittedThenTouch(*d, row, col, cell);
        return;
    }
    d->Touch();
}

namespace {

// A report's text write, of a text of its own (kept shared) or of a view (copied when new).
// The cell is the one at row, col where held is given, else found (and made where missing).
template <class Text> [[gnu::noinline]] void WriteFilledText(TF1BookData& d, TF1Cell* held, int row, int col, const Text& text, bool widen)
{
    F1Check::Cell(row, col);
    TF1Sheet& s = d.Cur();
    // ClearContent may remove the cell from its row, so a caller that passed a held cell must not
    // use it after writing an empty text.
    if (text.isEmpty()) {
        // No text is no cell: nothing to widen to.
        d.ClearContent(s, row, col);
        return;
    }
    TF1Cell& c = held ? *held : s.CellRef(row, col);
    d.WriteColumnText(c, col, text);
    if (widen)
        d.WidenColTo(s, row, col, c);
    d.Touch();
}

// WriteFilledText into a held cell, the usual case first: a text, in a cell of the sheet, down a
// column that had texts before, the column not widened, is written here without a frame of its own.
template <class Text> void WriteHeldText(TF1BookData& d, TF1Cell& held, int row, int col, const Text& text, bool widen)
{
    // The tests list what the short path cannot deal with: widening, empty text, an address
    // outside the sheet, and a column without a remembered text. These go to WriteFilledText,
    // which also reports a bad address.
    if (!widen && !text.isEmpty() && row >= 1 && row <= F1::MaxRow && col >= 1 && col <= F1::MaxCol
        && size_t(col) < d.ColumnTexts.size()) {
        d.WriteTextId(held, d.Strings.InternAfter(text, d.ColumnTexts[size_t(col)]));
        d.Touch();
        return;
    }
    WriteFilledText(d, &held, row, col, text, widen);
}

} // namespace

void TF1Book61::FillTextRC(int row, int col, const QString& text, bool widen) { WriteFilledText(*d, nullptr, row, col, text, widen); }
void TF1Book61::FillTextRC(int row, int col, QStringView text, bool widen) { WriteFilledText(*d, nullptr, row, col, text, widen); }
void TF1Book61::FillTextInto(TF1Cell& cell, int row, int col, const QString& text, bool widen)
{
    WriteHeldText(*d, cell, row, col, text, widen);
}
void TF1Book61::FillTextInto(TF1Cell& cell, int row, int col, QStringView text, bool widen)
{
    WriteHeldText(*d, cell, row, col, text, widen);
}

// Qt calls this when a connection is made, possibly from another thread, which is why the count is
// atomic. Only connections to Changed are counted.
void TF1Book61::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&TF1Book61::Changed))
        FChangedListeners.fetch_add(1, std::memory_order_relaxed);
}

// One connection to Changed less is subtracted from the count. When many go at once their number
// is not told, so Qt is asked whether any connection is left.
void TF1Book61::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid method stands for every connection at once (disconnect() of all signals).
    if (!signal.isValid())
        FChangedListeners.store(isSignalConnected(QMetaMethod::fromSignal(&TF1Book61::Changed)) ? 1 : 0);
    else if (signal == QMetaMethod::fromSignal(&TF1Book61::Changed))
        FChangedListeners.fetch_sub(1, std::memory_order_relaxed);
}

void TF1Book61::SetNumberSRC(int sheet, int row, int col, double v)
{
    F1Check::Cell(row, col);
    d->SetNumber(d->SheetAt(sheet), row, col, v);
}

// Constants are returned straight away; only a formula in a dirty book calls for a recalculation.
// The cell is looked up again after it, for the same reason as in Display.
TF1CellValue TF1Book61::CellValue(int sheet, int row, int col) const
{
    const TF1Cell* c = d->SheetAt(sheet).Cell(row, col);
    if (c && c->HasFormula() && d->Dirty) {
        d->EnsureCalc();
        c = d->SheetAt(sheet).Cell(row, col);
    }
    return c ? d->ValueFor(*c) : TF1CellValue();
}

const TF1Format& TF1Book61::CellFormat(int sheet, int row, int col) const
{
    return d->Formats.Get(CellFormatId(sheet, row, col));
}

uint32_t TF1Book61::CellFormatId(int sheet, int row, int col) const
{
    return d->EffectiveFormatId(d->SheetAt(sheet), row, col);
}

QString TF1Book61::DisplayText(int sheet, int row, int col) const { return d->Display(d->SheetAt(sheet), row, col).Text; }
TF1FormattedText TF1Book61::DisplayTextEx(int sheet, int row, int col) const { return d->Display(d->SheetAt(sheet), row, col); }

// The source of the formula without "=", unlike EntryText, which puts it in front. The position
// turns relative references back into addresses as seen from this cell.
QString TF1Book61::FormulaText(int sheet, int row, int col) const
{
    const TF1Cell* c = d->SheetAt(sheet).Cell(row, col);
    if (!c || !c->HasFormula())
        return QString();
    return F1Formula::Decompile(*d->Programs[c->FormulaId], row, col);
}

const TF1Format& TF1Book61::FormatById(uint32_t id) const { return d->Formats.Get(id); }
const TF1FormatTable& TF1Book61::Formats() const { return d->Formats; }
// An id beyond the table gives an empty text and no error.
QString TF1Book61::StringById(uint32_t id) const { return id < d->Strings.size() ? d->Strings[id] : QString(); }
const TF1NumberFormat& TF1Book61::NumberFormatOf(const QString& format) const { return d->NumFmt(format); }

// --- defined names ----------------------------------------------------------------------------
namespace F1Names {
// Case is folded letter by letter: a name of another length is neither.
static bool IsPrintArea(const QString& n) { return n.size() == 10 && n.compare(u"Print_Area", Qt::CaseInsensitive) == 0; }
static bool IsPrintTitles(const QString& n) { return n.size() == 12 && n.compare(u"Print_Titles", Qt::CaseInsensitive) == 0; }
} // namespace F1Names

// Counts the names of the book plus the print area and print titles of the current sheet, so the
// number can change when another sheet becomes current.
int TF1Book61::DefinedNameCount() const
{
    const TF1PageSetup& ps = d->Cur().PageSetup;
    return int(d->Names.size()) + (ps.PrintArea.isEmpty() ? 0 : 1) + (ps.PrintTitles.isEmpty() ? 0 : 1);
}

// Letter case counts here, unlike in DefinedName, which also finds a name written in another case.
bool TF1Book61::HasDefinedName(const QString& name) const
{
    for (const TF1DefinedName& n : d->Names)
        if (n.Name == name)
            return true;
    const TF1PageSetup& ps = d->Cur().PageSetup;
    return (!ps.PrintArea.isEmpty() && name == u"Print_Area") || (!ps.PrintTitles.isEmpty() && name == u"Print_Titles");
}

// Counts from 1 over the stored names, then the print area, then the print titles. With two names
// and both print ranges set, 3 is Print_Area and 4 is Print_Titles; if only the titles are set, 3
// is Print_Titles. Any other index gives an empty text.
QString TF1Book61::DefinedNameByIndex(int index) const
{
    if (index >= 1 && index <= int(d->Names.size()))
        return d->Names[size_t(index - 1)].Name;
    int k = index - int(d->Names.size());
    const TF1PageSetup& ps = d->Cur().PageSetup;
    // k goes down only when the range exists, since && does not reach the decrement otherwise.
    // That is how an absent print area leaves no gap in the numbering.
    if (!ps.PrintArea.isEmpty() && --k == 0)
        return QStringLiteral("Print_Area");
    if (!ps.PrintTitles.isEmpty() && --k == 0)
        return QStringLiteral("Print_Titles");
    return QString();
}

// Returns the definition, or an empty text for an unknown name. The print names are answered from
// the current sheet's page set-up, with the sheet's name put in front because it is stored without
// one.
QString TF1Book61::DefinedName(const QString& name) const
{
    const TF1Sheet& s = d->Cur();
    if (F1Names::IsPrintArea(name))
        return s.PageSetup.PrintArea.isEmpty() ? QString() : F1Ref::NameSheetPrefix(s.Name) + s.PageSetup.PrintArea;
    if (F1Names::IsPrintTitles(name))
        return s.PageSetup.PrintTitles.isEmpty() ? QString() : F1Ref::NameSheetPrefix(s.Name) + s.PageSetup.PrintTitles;
    // Names of another length never match (case is folded letter by letter); the same spelling
    // needs no folding, and names whose last letters differ in any case (numbered sections of
    // one stem) are told apart without folding the rest.
    const auto lastDiffers = [&name](const QString& other) {
        // back() needs a text that is not empty. The loop below makes sure of that by comparing
        // the lengths and testing name before it calls this.
        const QChar a = other.back(), b = name.back();
        // Half of a surrogate pair cannot be folded by itself, so such endings are left to the
        // full comparison.
        return a != b && !a.isSurrogate() && !b.isSurrogate() && a.toCaseFolded() != b.toCaseFolded();
    };
    for (const TF1DefinedName& n : d->Names)
        if (n.Name.size() == name.size()
            && (n.Name == name || (!name.isEmpty() && !lastDiffers(n.Name) && n.Name.compare(name, Qt::CaseInsensitive) == 0)))
            return n.Definition;
    return QString();
}

// Creates a name or replaces the definition of one that exists, in whatever case it is written.
// The two print names are not stored in the list but become part of the current sheet's page
// set-up.
void TF1Book61::SetDefinedName(const QString& name, const QString& definition)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n.contains(u' ') || n.contains(u'!') || n.contains(u','))
        throw EF1Error(QStringLiteral("Неверное имя: \"%1\"").arg(name));
    if (F1Names::IsPrintArea(n)) {
        SetPrintArea(definition);
        return;
    }
    if (F1Names::IsPrintTitles(n)) {
        SetPrintTitles(definition);
        return;
    }
    QString def = definition.trimmed();
    if (def.startsWith(u'='))
        def.remove(0, 1);
    std::vector<TF1Area> areas;
    // Text that is no reference is stored as it is; ResolveName returns false for such a name.
    if (F1Ref::ParseAreas(def, areas)) {
        // Areas without a sheet belong to the current sheet.
        for (TF1Area& a : areas)
            if (a.SheetName.isEmpty())
                a.SheetName = d->Cur().Name;
        def = F1Ref::AreasText(areas, true);
    }
    for (TF1DefinedName& x : d->Names)
        if (x.Name.compare(n, Qt::CaseInsensitive) == 0) {
            // The stored spelling of the name is kept, and only its definition changes.
            x.Definition = def;
            d->Touch();
            return;
        }
    d->Names.push_back(TF1DefinedName{n, def});
    d->Touch();
}

// Deleting a print name empties the range of the current sheet. An unknown name is no error.
void TF1Book61::DeleteDefinedName(const QString& name)
{
    if (F1Names::IsPrintArea(name)) {
        d->Cur().PageSetup.PrintArea.clear();
        return;
    }
    if (F1Names::IsPrintTitles(name)) {
        d->Cur().PageSetup.PrintTitles.clear();
        return;
    }
    auto& v = d->Names;
    v.erase(std::remove_if(v.begin(), v.end(), [&name](const TF1DefinedName& n) { return n.Name.compare(name, Qt::CaseInsensitive) == 0; }),
            v.end());
    d->Touch();
}

std::vector<TF1DefinedName> TF1Book61::DefinedNames() const { return d->Names; }

// --- page set-up ------------------------------------------------------------------------------
TF1PageSetup TF1Book61::GetPageSetup() const { return d->Cur().PageSetup; }
TF1PageSetup TF1Book61::GetPageSetup(int sheet) const { return d->SheetAt(sheet).PageSetup; }
void TF1Book61::SetPageSetup(const TF1PageSetup& ps) { SetPageSetup(Sheet(), ps); }

namespace F1Names {
// A print range as kept in the page set-up: areas of the sheet without a sheet prefix.
static QString NormalisePrintRange(const QString& ref)
{
    // Takes "=Лист1!A1:B2" as well as "A1:B2" and keeps "A1:B2". Empty text means that no range is
    // set, and text that cannot be read throws.
    QString t = ref.trimmed();
    if (t.startsWith(u'='))
        t.remove(0, 1);
    if (t.isEmpty())
        return QString();
    std::vector<TF1Area> areas;
    if (!F1Ref::ParseAreas(t, areas))
        throw EF1Error(QStringLiteral("Неверная ссылка: \"%1\"").arg(ref));
    // The range is stored with its sheet, so a name kept here would go stale when the sheet is
    // renamed. DefinedName adds the current name on the way out.
    for (TF1Area& a : areas)
        a.SheetName.clear();
    return F1Ref::AreasText(areas);
}
} // namespace F1Names

// Brings numbers from outside into the ranges the rest of the code expects. Whole numbers are
// clamped to their limits, while a margin is replaced only if it is infinite or not a number.
void TF1PageSetup::Limit()
{
    // A fresh set-up supplies the default margins, so they are not written down a second time
    // here.
    const TF1PageSetup def;
    PaperSize = std::clamp(PaperSize, 0, MaxPaperSize);
    PrintScale = std::clamp(PrintScale, 0, MaxPrintScale);
    FitPagesWide = std::clamp(FitPagesWide, 0, MaxFitPages);
    FitPagesTall = std::clamp(FitPagesTall, 0, MaxFitPages);
    StartPageNumber = std::clamp(StartPageNumber, -MaxStartPage, MaxStartPage);
    for (auto [m, d] : {std::pair{&LeftMargin, def.LeftMargin}, {&RightMargin, def.RightMargin}, {&TopMargin, def.TopMargin},
                        {&BottomMargin, def.BottomMargin}, {&HeaderMargin, def.HeaderMargin}, {&FooterMargin, def.FooterMargin}})
        if (!std::isfinite(*m))
            *m = d;
}

void TF1Book61::SetPageSetup(int sheet, const TF1PageSetup& ps)
{
    // Works on a copy: if one of the print ranges cannot be read, the exception comes before the
    // sheet's set-up has changed.
    TF1PageSetup p = ps;
    p.Limit();
    p.PrintArea = F1Names::NormalisePrintRange(ps.PrintArea);
    p.PrintTitles = F1Names::NormalisePrintRange(ps.PrintTitles);
    d->SheetAt(sheet).PageSetup = p;
    d->Modified = true;
}

QString TF1Book61::PrintArea() const { return d->Cur().PageSetup.PrintArea; }
void TF1Book61::SetPrintArea(const QString& ref)
{
    d->Cur().PageSetup.PrintArea = F1Names::NormalisePrintRange(ref);
    d->Modified = true;
}
QString TF1Book61::PrintTitles() const { return d->Cur().PageSetup.PrintTitles; }
void TF1Book61::SetPrintTitles(const QString& ref)
{
    d->Cur().PageSetup.PrintTitles = F1Names::NormalisePrintRange(ref);
    d->Modified = true;
}
void TF1Book61::SetPrintAreaFromSelection() { SetPrintArea(Selection()); }

namespace F1Breaks {
// The first break after the given row or column, not counting one that lies exactly there; 0 means
// there is none. With breaks at 10 and 20, asking after 10 gives 20, and after 20 gives 0.
static int Next(const std::vector<int>& v, int after)
{
    auto it = std::upper_bound(v.begin(), v.end(), after);
    return it == v.end() ? 0 : *it;
}
// Keeps the list in ascending order and free of duplicates. The binary searches in Next and Remove
// depend on that order.
static void Add(std::vector<int>& v, int at)
{
    auto it = std::lower_bound(v.begin(), v.end(), at);
    if (it == v.end() || *it != at)
        v.insert(it, at);
}
// Asking to remove a break that does not exist changes nothing.
static void Remove(std::vector<int>& v, int at)
{
    auto it = std::lower_bound(v.begin(), v.end(), at);
    if (it != v.end() && *it == at)
        v.erase(it);
}
} // namespace F1Breaks

int TF1Book61::NextRowPageBreak(int row) const { return F1Breaks::Next(d->Cur().RowBreaks, row); }
int TF1Book61::NextColPageBreak(int col) const { return F1Breaks::Next(d->Cur().ColBreaks, col); }
void TF1Book61::AddRowPageBreak(int row)
{
    // Numbers up to 1 and those past the sheet's end are dropped without an error, so 0 stays free
    // to mean "no break" in the answer of Next.
    if (row > 1 && row <= F1::MaxRow)
        F1Breaks::Add(d->Cur().RowBreaks, row);
    d->Modified = true;
}
void TF1Book61::AddColPageBreak(int col)
{
    if (col > 1 && col <= F1::MaxCol)
        F1Breaks::Add(d->Cur().ColBreaks, col);
    d->Modified = true;
}
void TF1Book61::RemoveRowPageBreak(int row) { F1Breaks::Remove(d->Cur().RowBreaks, row); }
void TF1Book61::RemoveColPageBreak(int col) { F1Breaks::Remove(d->Cur().ColBreaks, col); }

// --- drawing objects ------------------------------------------------------------------------------
namespace F1Objects {
// Returns null for an unknown id. The pointer points into the sheet's vector, so adding or
// deleting an object makes it invalid.
static TF1DrawingObject* Find(TF1Sheet& s, int id)
{
    for (TF1DrawingObject& o : s.Objects)
        if (o.Id == id)
            return &o;
    return nullptr;
}
// The same search for callers that cannot go on without the object: an unknown id throws.
static TF1DrawingObject& Get(TF1Sheet& s, int id)
{
    if (TF1DrawingObject* o = Find(s, id))
        return *o;
    throw EF1Error(QStringLiteral("Нет графического объекта с номером %1").arg(id));
}
} // namespace F1Objects

int TF1Book61::ObjFirstID() const { return d->Cur().Objects.empty() ? -1 : d->Cur().Objects.front().Id; }

// Walks the objects together with ObjFirstID: start there and repeat until -1 comes back. An id
// that is not on the sheet also gives -1, so deleting the object before asking for its successor
// ends the walk.
int TF1Book61::ObjNextID(int id) const
{
    const auto& v = d->Cur().Objects;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].Id == id)
            return i + 1 < v.size() ? v[i + 1].Id : -1;
    return -1;
}

int TF1Book61::ObjType(int id) const { return F1Objects::Get(d->Cur(), id).Type; }
QString TF1Book61::ObjName(int id) const { return F1Objects::Get(d->Cur(), id).Name; }
void TF1Book61::SetObjName(int id, const QString& name)
{
    F1Objects::Get(d->Cur(), id).Name = name;
    d->Modified = true;
}

void TF1Book61::ObjGetPos(int id, double& x1, double& y1, double& x2, double& y2) const
{
    // x is measured in columns and y in rows, both from 0 and with fractions for a place inside a
    // cell.
    const TF1DrawingObject& o = F1Objects::Get(d->Cur(), id);
    x1 = o.Col1;
    y1 = o.Row1;
    x2 = o.Col2;
    y2 = o.Row2;
}

// The corners may come in any order. Called with x 5 and 3 and y 2 and -1, it stores columns 3 to
// 5 and rows 0 to 2, because the upper left corner is kept from going below 0.
void TF1Book61::ObjSetPos(int id, double x1, double y1, double x2, double y2)
{
    TF1DrawingObject& o = F1Objects::Get(d->Cur(), id);
    o.Col1 = std::max(0.0, std::min(x1, x2));
    o.Row1 = std::max(0.0, std::min(y1, y2));
    o.Col2 = std::max(x1, x2);
    o.Row2 = std::max(y1, y2);
    d->Modified = true;
}

void TF1Book61::ObjGetCell(int id, int& row, int& col) const
{
    const TF1DrawingObject& o = F1Objects::Get(d->Cur(), id);
    // Positions count from 0 and cells from 1: an object whose top is at 2.5 starts in row 3.
    row = int(std::floor(o.Row1)) + 1;
    col = int(std::floor(o.Col1)) + 1;
}

QStringList TF1Book61::ObjItems(int id) const { return F1Objects::Get(d->Cur(), id).Items; }
void TF1Book61::SetObjItems(int id, const QStringList& items)
{
    F1Objects::Get(d->Cur(), id).Items = items;
    d->Modified = true;
}
int TF1Book61::ObjValue(int id) const { return F1Objects::Get(d->Cur(), id).Selected; }

void TF1Book61::SetObjValue(int id, int value)
{
    TF1DrawingObject& o = F1Objects::Get(d->Cur(), id);
    // Setting the value it already has emits nothing, so a slot that writes the same value back
    // does not start an endless exchange of signals.
    if (o.Selected == value)
        return;
    o.Selected = value;
    d->Modified = true;
    // Emitted last, when the new value is stored. Nothing after it uses o, which a slot could make
    // invalid by adding or deleting objects.
    emit ObjValueChanged(id);
}

QByteArray TF1Book61::ObjPicture(int id) const { return F1Objects::Get(d->Cur(), id).Picture; }
// Returns null for an unknown id, while the other object getters throw. The pointer is good until
// objects are added to or deleted from the sheet.
const TF1DrawingObject* TF1Book61::ObjData(int id) const { return F1Objects::Find(d->Cur(), id); }

int TF1Book61::AddObject(const TF1DrawingObject& obj)
{
    TF1DrawingObject o = obj;
    // An Id set by the caller is ignored. The counter belongs to the book and not to the sheet, so
    // objects added here on different sheets get different ids until Reset starts the count again.
    o.Id = d->NextObjId++;
    d->Cur().Objects.push_back(o);
    d->Modified = true;
    return o.Id;
}

namespace F1Objects {
// Adds the object to the current sheet and places it between the two corners.
int AddPlaced(TF1Book61& book, const TF1DrawingObject& o, double x1, double y1, double x2, double y2)
{
    // The object is added before it is placed because ObjSetPos finds it by its id. Going through
    // ObjSetPos also puts the corners in order.
    const int id = book.AddObject(o);
    book.ObjSetPos(id, x1, y1, x2, y2);
    return id;
}
}  // namespace F1Objects

int TF1Book61::AddPicture(const QByteArray& image, double x1, double y1, double x2, double y2)
{
    TF1DrawingObject o;
    o.Type = F1::ObjPicture;
    o.Picture = image;
    return F1Objects::AddPlaced(*this, o, x1, y1, x2, y2);
}

int TF1Book61::AddComboBox(const QStringList& items, double x1, double y1, double x2, double y2)
{
    TF1DrawingObject o;
    o.Type = F1::ObjComboBox;
    o.Items = items;
    return F1Objects::AddPlaced(*this, o, x1, y1, x2, y2);
}

void TF1Book61::DeleteObject(int id)
{
    auto& v = d->Cur().Objects;
    v.erase(std::remove_if(v.begin(), v.end(), [id](const TF1DrawingObject& o) { return o.Id == id; }), v.end());
    // The id is taken out of the selection too, so ObjSelection does not return an object that is
    // gone.
    auto& sel = d->SelectedObjects;
    sel.erase(std::remove(sel.begin(), sel.end(), id), sel.end());
    d->Modified = true;
}

void TF1Book61::ObjSelect(int id)
{
    // Called only to throw for an unknown id before the old selection is replaced.
    F1Objects::Get(d->Cur(), id);
    d->SelectedObjects.assign(1, id);
}

void TF1Book61::ObjDeselectAll() { d->SelectedObjects.clear(); }
int TF1Book61::ObjSelectionCount() const { return int(d->SelectedObjects.size()); }

int TF1Book61::ObjSelection(int index) const
{
    // The index counts from 0, and -1 is returned outside the selection.
    return index >= 0 && index < int(d->SelectedObjects.size()) ? d->SelectedObjects[size_t(index)] : -1;
}
