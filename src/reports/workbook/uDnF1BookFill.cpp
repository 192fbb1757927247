// DnF1Book: the template language: filling the cells of output rows, the three substitution
// passes, formatted values, field values by prefix and the link lists of cells.
#include "reports/workbook/uDnF1Book.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uSectionPlan.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QString kError = QStringLiteral("Ошибка");

// A pass never repeats more often than its text has characters (and a little more): no cell
// text can keep a pass going.
int PassLimit(const QString& text) { return int(text.size()) + 16; }

// The first of "{<" and "{&", or -1.
int FormattedStart(const QString& text)
{
    const int a = int(text.indexOf(QLatin1String("{<")));
    const int b = int(text.indexOf(QLatin1String("{&")));
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

// A date from a value: a date itself, or a text in the short date format.
QDate DateOf(const cds::Value& v)
{
    if (v.kind() == cds::Value::Kind::Date || v.kind() == cds::Value::Kind::DateTime)
        return v.toDate();
    if (v.isNumber()) {
        if (v.toDouble() == 0)
            return QDate();
        throw std::runtime_error("not a date");
    }
    const QString text = v.toString().trimmed();
    QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
    if (!d.isValid())
        throw std::runtime_error("not a date");
    return d;
}

// A number from a value: a number itself, or a text in either notation.
double NumberOf(const cds::Value& v)
{
    if (v.isNumber())
        return v.toDouble();
    bool ok = false;
    const double d = cds::Value(v.toString().trimmed()).toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw std::runtime_error("not a number");
    return d;
}

bool EqualsZero(const cds::Value& v)
{
    try {
        return NumberOf(v) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Every "<open>token<close>" of a text replaced by a value; a cell that is one placeholder and
// nothing else (a table's usual cell) simply becomes the value.
void ReplacePlaceholder(QString& text, QChar open, const QString& token, QChar close, const QString& value)
{
    if (text.size() == token.size() + 2 && std::as_const(text).front() == open && std::as_const(text).back() == close
        && QStringView(text).mid(1, token.size()) == token) {
        text = value;
        return;
    }
    text.replace(open + token + close, value);
}

// Whether typing a text into a cell would keep it as that text: it holds a character no number,
// date or time is written with, and it is no truth value and has no leading apostrophe.
bool EntryIsText(QStringView text, const TF1Separators& separators)
{
    if (text.isEmpty() || text.front() == u'\'')
        return false;
    if ((text.size() == 4 || text.size() == 5)
        && (text.compare(u"TRUE", Qt::CaseInsensitive) == 0 || text.compare(u"FALSE", Qt::CaseInsensitive) == 0))
        return false;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u',' || u == u':' || u == u'+' || u == u'-' || u == u'e'
            || u == u'E' || u == u'%' || ch == separators.Decimal || ch == separators.Thousands || ch.isSpace()
            || ch.isDigit())
            continue;
        return true;
    }
    return false;
}

// Whether a field's text read where its cells keep it is written as it stands: it is there, has
// none of the marks a value's text has escaped, and is no totals mark or arithmetic.
// Whether a text without marks is written as it stands: one that begins as an arithmetic text or
// a total's mark goes through the road that reads it as such.
bool WrittenAsMade(QStringView text)
{
    if (text.isEmpty())
        return false;
    // The beginnings are looked for only behind their first letters (a column's texts mostly
    // begin with another).
    const char16_t first = text.front().unicode();
    return !((first == u'#' && text.startsWith(u"#(")) || (first == u'S' && text.startsWith(u"SUM_"))
             || (first == u'I' && text.startsWith(u"ITOG_")));
}

bool WrittenAsRead(QStringView text)
{
    return WrittenAsMade(text) && !DnF1Book::HoldsMarks(text);
}

#if defined(__SSE2__)
// Whether one of the eight characters at `at` is a mark to escape ("<", ">", "&"); `v` gets the
// eight characters.
inline bool MarkedEight(const char16_t* at, __m128i& v)
{
    const __m128i lt = _mm_set1_epi16(short(u'<')), gt = _mm_set1_epi16(short(u'>')), amp = _mm_set1_epi16(short(u'&'));
    v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, gt)), _mm_cmpeq_epi16(v, amp))) != 0;
}
#endif

// A value's text put at out with its marks escaped as the passes escape them; the end of what was
// put.
char16_t* PutEscaped(QStringView value, char16_t* out)
{
    const char16_t* p = value.utf16();
    const char16_t* const end = p + value.size();
#if defined(__SSE2__)
    // Eight characters at a time: copied as they are, and put right where one of them is a mark.
    // A text of eight characters or more ends with its last eight, put again where they overlap
    // the ones before (an escaped character stays as it is).
    const auto put8 = [](const char16_t* from, char16_t* to) {
        __m128i v;
        const bool marked = MarkedEight(from, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
        if (marked)
            for (int k = 0; k < 8; ++k)
                to[k] = DnF1Book::EscapedMark(to[k]);
    };
    if (end - p >= 8) {
        char16_t* const outEnd = out + (end - p);
        for (; end - p >= 8; p += 8, out += 8)
            put8(p, out);
        if (p != end)
            put8(end - 8, outEnd - 8);
        return outEnd;
    }
#endif
    for (; p != end; ++p)
        *out++ = DnF1Book::EscapedMark(*p);
    return out;
}

// A placeholder's value as its text; "#" before the key indents a value that is there.
QString IndentedValueText(const cds::Value& value, bool indented, int indent)
{
    QString result = DnF1Book::ValueText(value);
    if (indented && !value.isNull())
        result = QString(indent, u' ') + result;
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filling a row

namespace {

// The block of a filled cell: a cell of a row without merged areas is its own block.
TF1Range BlockInRow(const TF1Book61& book, int row, int c, bool rowMerges)
{
    return rowMerges ? book.CellBlock(row, c) : TF1Range(row, c, row, c);
}

} // namespace

// The plain field of a planned cell is asked for on every row of every cell: the look-up and its
// checks are made inline here, the only place they are used from.
inline TDnDataSet* DnF1Book::DataSetOfSlot(int slot) const
{
    switch (slot) {
    case 2: return DataSet2;
    case 3: return DataSet3;
    case 4: return DataSet4;
    default: return MainDataSet;
    }
}

inline const cds::Field* DnF1Book::PlainFieldAt(int place, TDnDataSet*& set) const
{
    if (place < 0 || place >= int(FPlainFieldList.size()))
        return nullptr;
    const TPlainField* known = &FPlainFieldList[size_t(place)];
    // Still the same set and the same field at its place: a set reopened on other fields, or
    // another set put in the slot, is looked up again.
    set = DataSetOfSlot(known->Slot);
    if (set != known->Set || !set || !set->ctClientDataSet1)
        return nullptr;
    const cds::Field* field = set->ctClientDataSet1->OpenField(known->Index);
    return field == known->Field ? field : nullptr;
}

inline const cds::Field* DnF1Book::PlannedField(const QString& key, int& place) const
{
    if (place < 0)
        place = FPlainFields.value(key, -1);
    TDnDataSet* known = nullptr;
    return PlainFieldAt(place, known);
}

uint8_t DnF1Book::FormatFlags(uint32_t id) const
{
    const uint32_t generation = Formats().Generation();
    if (generation != FFormatFlagsGeneration) {
        FFormatFlags.clear();
        FFormatFlagsGeneration = generation;
    }
    if (id >= FFormatFlags.size())
        FFormatFlags.resize(size_t(id) + 1, 0);
    uint8_t& flags = FFormatFlags[id];
    if (flags == 0) {
        const TF1Format& format = FormatById(id);
        flags = kFormatRead | (format.WordWrap ? kFormatWordWrap : 0) | (format.NumberFormat.contains(u'0') ? kFormatNumeric : 0)
                | (format.NumberFormat == QLatin1String("@") ? kFormatText : 0)
                | (format.HAlign == F1::HAlignCenterAcross ? kFormatCenterAcross : 0);
    }
    return flags;
}

// Inline: every filled cell reads its format's flags.
inline void DnF1Book::TRowFill::ReadId(const DnF1Book& book, uint32_t id)
{
    const uint32_t generation = (Formats ? *Formats : book.Formats()).Generation();
    if (id == FormatId && generation == FormatGeneration)
        return;
    // A format whose flags the book holds for the table as it stands is taken from them here; the
    // book works them out the first time (and anew after the table changed).
    const bool known = generation == book.FFormatFlagsGeneration && id < book.FFormatFlags.size() && book.FFormatFlags[id] != 0;
    const uint8_t flags = known ? book.FFormatFlags[id] : book.FormatFlags(id);
    FormatId = id;
    FormatGeneration = generation;
    WordWrap = flags & kFormatWordWrap;
    Numeric = flags & kFormatNumeric;
    TextFormat = flags & kFormatText;
    CenterAcross = flags & kFormatCenterAcross;
}

void DnF1Book::TRowFill::Read(const DnF1Book& book, int row, int col)
{
    ReadId(book, book.CellFormatId(book.Sheet(), row, col));
}

void DnF1Book::FinishRow(const TRowFill& fill)
{
    if (fill.ActiveRow > 0)
        SetActiveCell(fill.ActiveRow, fill.ActiveCol);
}

void DnF1Book::FillRowCells(int row, int firstCol, bool fit, int lastCol)
{
    TRowFill fill;
    fill.NumbersAsTyped = Separators().Decimal == UserDecimalSeparator();
    fill.RowMerges = RowHoldsMerges(row);
    fill.Formats = &Formats();
    fill.ShowZeros = ShowZeroValues();
    for (int c = std::max(1, firstCol); c <= std::min(lastCol, int(F1::MaxCol)); ++c)
        FillCell(row, c, fit, nullptr, fill);
    FinishRow(fill);
}

// Asked before the bound fields of a row are taken (once a row, and again after a cell read by
// the general road, which may have found a field).
inline bool DnF1Book::PlannedFieldsBound(const TSectionPlan& plan) const
{
    if (plan.BoundGeneration != FPlainFieldsGeneration)
        return false;
    for (const TSectionPlan::TBoundSet& bound : plan.BoundSets) {
        if (DataSetOfSlot(bound.Slot) != bound.Set)
            return false;
        if (bound.Set
            && (bound.Set->ctClientDataSet1 != bound.Data || !bound.Data || !bound.Data->Active() || bound.Data->FieldsStamp() != bound.Stamp))
            return false;
    }
    return true;
}

void DnF1Book::BindPlannedFields(const TSectionPlan& plan)
{
    plan.BoundSets.clear();
    for (const std::vector<TSectionCell>& cells : plan.Rows)
        for (const TSectionCell& cell : cells) {
            if (cell.What != TSectionCell::Kind::Field)
                continue;
            cell.BoundField = PlannedField(cell.Key, cell.PlainPlace);
            if (cell.PlainPlace < 0 || cell.PlainPlace >= int(FPlainFieldList.size()))
                continue;
            // The slot the place reads, as it stands now: a field found in it stays bound while
            // the slot holds that set on those fields.
            const int slot = FPlainFieldList[size_t(cell.PlainPlace)].Slot;
            const bool known = std::any_of(plan.BoundSets.begin(), plan.BoundSets.end(),
                                           [slot](const TSectionPlan::TBoundSet& b) { return b.Slot == slot; });
            if (known)
                continue;
            TSectionPlan::TBoundSet bound;
            bound.Slot = slot;
            bound.Set = DataSetOfSlot(slot);
            bound.Data = bound.Set ? bound.Set->ctClientDataSet1 : nullptr;
            bound.Stamp = bound.Data ? bound.Data->FieldsStamp() : 0;
            plan.BoundSets.push_back(bound);
        }
    plan.BoundGeneration = FPlainFieldsGeneration;
}

// The held cells of a planned row: inline, each is written for every cell of every row.
inline TF1Cell* DnF1Book::ReadHeldCell(int row, int c, size_t& next, TRowFill& fill)
{
    TF1Cell* held = HeldCellRC(row, c, next);
    if (held)
        fill.ReadId(*this, held->FormatId);
    return held;
}

inline bool DnF1Book::FillHeldNumber(int row, int c, bool fit, const TSectionCell& planned, const cds::Field* plain, TRowFill& fill)
{
    if (planned.Indented || !fill.NumbersAsTyped)
        return false;
    double value = 0;
    bool isNull = false;
    if (!plain || !plain->ReadFloat(value, isNull) || !std::isfinite(value))
        return false;
    // The next cell of the row is looked for where this one stands when it is not written here.
    size_t next = fill.NextCell;
    TF1Cell* held = ReadHeldCell(row, c, next, fill);
    if (!held || fill.TextFormat || (fit && fill.WordWrap))
        return false;
    fill.NextCell = next;
    if (value == 0)
        value = 0;   // no negative zero: "0" is entered
    WriteHeldCell(row, c, fit, value == 0, fill, [&](bool widenAsWritten) { FillNumberInto(*held, row, c, value, widenAsWritten); });
    return true;
}

template <class Write> inline void DnF1Book::WriteHeldCell(int row, int c, bool fit, bool zero, TRowFill& fill, const Write& write)
{
    fill.ActiveRow = row;
    fill.ActiveCol = c;
    // A cell of one column widens its column as it is written; a block across columns is
    // measured once written.
    const bool widen = fill.Numeric && fit && (!zero || fill.ShowZeros) && !fill.CenterAcross;
    const TF1Range block = widen ? BlockInRow(*this, row, c, fill.RowMerges) : TF1Range(row, c, row, c);
    const bool widenAsWritten = widen && block.Col1 == block.Col2;
    write(widenAsWritten);
    if (widen && !widenAsWritten)
        FitColumnWidthOf(row, c, block);
}

inline bool DnF1Book::FillHeldText(int row, int c, bool fit, const TSectionCell& planned, const cds::Field* plain, TRowFill& fill)
{
    // The text as FillCell reads it where it keeps it: no indent, there, no mark to escape, no
    // totals or arithmetic mark.
    QStringView text;
    if (planned.Indented || !TDnDataSet::FieldText(*plain, text, fill.TextBuffer) || !WrittenAsRead(text))
        return false;
    size_t next = fill.NextCell;
    TF1Cell* held = ReadHeldCell(row, c, next, fill);
    // A wrapped text to fit is measured, and a text typing reads as a value is entered, by FillCell.
    if (!held || (fit && fill.WordWrap)
        || (!fill.TextFormat && !(text.size() > 1 && text.front() == u'=') && !EntryIsText(text, Separators())))
        return false;
    fill.NextCell = next;
    WriteHeldCell(row, c, fit, text == u"0", fill, [&](bool widenAsWritten) { FillTextInto(*held, row, c, text, widenAsWritten); });
    return true;
}

void DnF1Book::FillPlannedRow(int row, const TSectionPlan& plan, const std::vector<TSectionCell>& cells, bool fit, bool numbersAsTyped)
{
    TRowFill fill;
    fill.NumbersAsTyped = numbersAsTyped;
    fill.RowMerges = RowHoldsMerges(row);
    fill.Formats = &Formats();
    fill.ShowZeros = ShowZeroValues();
    // The plan's fields are checked once before the first field cell and again after a cell of
    // the general road; a field cell takes its bound field while they hold.
    bool checked = false;
    for (const TSectionCell& cell : cells) {
        if (cell.What != TSectionCell::Kind::Field) {
            FillCell(row, cell.Col, fit, &cell, fill);
            checked = false;
            continue;
        }
        if (!checked) {
            if (!PlannedFieldsBound(plan))
                BindPlannedFields(plan);
            checked = true;
        }
        // A field's plain field serves both ways of writing it: a number or a text column's field
        // written into its held cell, else the cell's general road.
        const cds::Field* plain = cell.BoundField;
        bool done = false;
        if (plain) {
            const cds::FieldType type = plain->DataType();
            if (type == cds::FieldType::Float)
                done = FillHeldNumber(row, cell.Col, fit, cell, plain, fill);
            else if (type == cds::FieldType::String || type == cds::FieldType::Memo)
                done = FillHeldText(row, cell.Col, fit, cell, plain, fill);
        }
        if (!done) {
            FillCell(row, cell.Col, fit, &cell, fill, plain);
            if (!plain)
                checked = false;
        }
    }
    FinishRow(fill);
}

void DnF1Book::FillCell(int row, int c, bool fit, const TSectionCell* planned, TRowFill& fill, const cds::Field* plain)
{
    QString text;
    QString before;
    bool formula = false;
    bool substituted = false;
    // A single field or named value that reads a number is written as that number: the entry
    // of its text would give the same number back.
    bool number = false;
    double numberValue = 0;
    cds::Value value;
    // The value the cell shows: `value`, or a named value where the book keeps it (read without a
    // copy where it has no marks to escape).
    const cds::Value* shown = &value;
    bool readNumber = false;   // a number column's value read without a value made of it
    // The cell as the sheet holds it already, found once for its format and its write (while
    // nothing on the way may add a cell to the row or take one from it).
    TF1Cell* held = nullptr;
    // A text column's text read where its cells keep it: written from there, without a string
    // made of it (the book copies it only when it has no such text yet).
    QStringView readText;
    bool viewed = false;
    // The format is read once: nothing is written to the cell before its last reading.
    bool formatRead = false;
    // The cell's format read, from the cell the copied row holds where it holds it.
    const auto readFormat = [&] {
        held = ReadHeldCell(row, c, fill.NextCell, fill);
        if (!held)
            fill.Read(*this, row, c);
        formatRead = true;
    };
    if (!planned || planned->What == TSectionCell::Kind::Formula) {
        text = FormulaRC(row, c);
        formula = !text.isEmpty();
        if (formula)
            text.replace(QLatin1String("[SH"), QLatin1String("["));
        else
            text = EntryRC(row, c);
        if (text.isEmpty())
            return;
        before = text;
        substituted = SubstitutePlaceholders(row, c, text);
    } else if (planned->What == TSectionCell::Kind::Mixed && planned->Parts && planned->Parts->Formatted.empty()) {
        // A text of fields and named values is built where the book keeps it and written from
        // there (nothing on the way builds another); it holds no marks: its fixed texts have none
        // and its values' are escaped.
        readText = BuildMixedText(*planned->Parts);
        viewed = WrittenAsMade(readText);
        if (!viewed)
            text = readText.toString();
        substituted = true;
    } else if (planned->What == TSectionCell::Kind::Literal || planned->What == TSectionCell::Kind::Mixed) {
        substituted = SubstituteCell(row, c, *planned, text);
    } else {
        const bool field = planned->What == TSectionCell::Kind::Field;
        // A named value the book stored as a number reads as that number, as a field of it would.
        const double* stored = nullptr;
        // A number column is read straight from its cells: its value is made only where its text
        // is needed (a null reads as zero, as the column's value would).
        double read = 0;
        bool readNull = false;
        if (plain && plain->ReadFloat(read, readNull)) {
            stored = &read;
            readNumber = true;
        } else if (plain && !planned->Indented && TDnDataSet::FieldText(*plain, readText, fill.TextBuffer)
                   && WrittenAsRead(readText)) {
            viewed = true;
        } else if (field) {
            value = PlannedValue(plain, planned->Key);
            EscapeInPlace(value);
        } else {
            // A number the book stored under the name reads a text of digits alone: nothing in it
            // is escaped.
            const cds::Value& named = NamedValueOf(planned->Key, stored, value);
            if (&named != &value && (stored || !HoldsEscapedMarks(named)))
                shown = &named;
            else {
                if (&named != &value)
                    value = named;
                EscapeInPlace(value);
            }
        }
        substituted = true;
        const bool numeric = shown->kind() == cds::Value::Kind::Float || shown->kind() == cds::Value::Kind::Int || stored;
        if (numeric && !planned->Indented && fill.NumbersAsTyped) {
            numberValue = stored ? *stored : shown->toDouble();
            if (std::isfinite(numberValue)) {
                // The copied row holds the cell: it is found once for its format and its write.
                readFormat();
                number = !fill.TextFormat;
            }
            if (numberValue == 0)
                numberValue = 0;   // no negative zero: "0" is entered
        }
        // (a number is written as its text where it is fitted into a wrapped cell, below)
        if (readNumber && (!number || (fit && fill.WordWrap)))
            value = cds::Value(read);
        if (!number && !viewed) {
            text = ValueText(*shown);
            if (planned->Indented && !shown->isNull())
                text = QString(field ? TreeLevel : TreeLevel * 2, u' ') + text;
        }
    }
    bool totals = false;
    // The text is read through a const view: a non-const front() would copy a text still shared
    // with the value it came from.
    const QChar first = text.isEmpty() ? QChar() : std::as_const(text).front();
    if (!number && !text.isEmpty() && (first == u'S' || first == u'I')
        && (text.startsWith(QLatin1String("SUM_")) || text.startsWith(QLatin1String("ITOG_")))) {
        text.clear();
        formula = false;
        totals = true;
    }
    if (formula) {
        if (text != before)
            SetFormulaRC(row, c, text);
        return;
    }
    // The cell becomes the active one (set once the row is done: nothing on the way reads it).
    fill.ActiveRow = row;
    fill.ActiveCol = c;
    // What the cell's format asks for, read before anything is written (a written date may add
    // a format to the book's table). A row put out without fitting asks it only of a number and
    // of a text that may be arithmetic; the cell's block only where it is fitted.
    if (!formatRead && (fit || number || text.startsWith(QLatin1String("#("))))
        readFormat();
    const bool wordWrap = formatRead && fill.WordWrap;
    const bool numeric = formatRead && fill.Numeric;
    const bool centerAcross = formatRead && fill.CenterAcross;
    const bool textFormat = formatRead && fill.TextFormat;
    if (number && wordWrap && fit)
        text = ValueText(*shown);
    // A text fitted into a wrapped cell is measured as a string.
    if (viewed && wordWrap && fit) {
        text = readText.toString();
        viewed = false;
    }
    int needed = 0;
    // The cell's block is looked up once, for its height and for its column's width.
    TF1Range block;
    bool blockKnown = false;
    if (wordWrap && fit && (number || !text.isEmpty())) {
        held = nullptr;   // measuring the text may write to the sheet
        block = BlockInRow(*this, row, c, fill.RowMerges);
        blockKnown = true;
        if (block.Row1 == block.Row2)
            needed = MeasureTextHeight(block.Col1, block.Col2, text, row, QString());
        else if (substituted)
            FitMergedRowHeight(block.Row1, block.Row2, block.Col1, block.Col2, text);
    }
    bool arithmetic = false;
    if (!number && numeric && text.startsWith(QLatin1String("#(")) && IsArithmeticText(text)
        && (text.contains(u'+') || text.contains(u'-') || text.contains(u'*') || text.contains(u'/'))) {
        QString expression = text;
        expression.remove(u'#');
        double result = 0;
        const auto& env = TDnF1BookEnvironment::Current();
        if (env.EvaluateAlgorithm && env.EvaluateAlgorithm(expression, result)) {
            text = cds::FormatFloat(result);
            if (UserDecimalSeparator() == u',')
                text.replace(u'.', u',');
            arithmetic = true;
        }
    }
    const QStringView written = viewed ? readText : QStringView(text);
    const bool zero = number ? numberValue == 0 : written == u"0";
    bool widen = numeric && fit && (!zero || fill.ShowZeros) && !centerAcross;
    if (widen && !blockKnown)
        block = BlockInRow(*this, row, c, fill.RowMerges);
    // A cell of one column widens its column as it is written, from the value just written; a
    // block across columns is measured once written (below).
    const bool widenAsWritten = widen && block.Col1 == block.Col2;
    if (number) {
        if (held)
            FillNumberInto(*held, row, c, numberValue, widenAsWritten);
        else
            FillNumberRC(row, c, numberValue, widenAsWritten);
        widen = widen && !widenAsWritten;
    } else if (substituted || totals || arithmetic) {
        // The template decides which cells are formulas: data that begins with "=" stays text;
        // so does a text that could be read as nothing else.
        // A cell of the text format keeps its entry as text as it stands: its format is read
        // where it was not (the entry would find it there), and such a text is written as the
        // text it is, without being read as an entry.
        bool asText = textFormat;
        if (!formatRead && !arithmetic) {
            readFormat();
            asText = fill.TextFormat;
        }
        if (!arithmetic && (asText || (written.size() > 1 && written.front() == u'=') || EntryIsText(written, Separators()))) {
            if (held && viewed)
                FillTextInto(*held, row, c, readText, widenAsWritten);
            else if (held)
                FillTextInto(*held, row, c, text, widenAsWritten);
            else if (viewed)
                FillTextRC(row, c, readText, widenAsWritten);
            else
                FillTextRC(row, c, text, widenAsWritten);
            widen = widen && !widenAsWritten;
        } else {
            SetEntryRC(row, c, viewed ? readText.toString() : text);
        }
    }
    if (needed > 0 && needed >= RowHeight(row))
        SetRowHeight(row, needed);
    if (widen)
        FitColumnWidthOf(row, c, block);
}

bool DnF1Book::FieldToken(const QString& text, QString& token)
{
    const int open = int(text.indexOf(u'<'));
    const int close = int(text.indexOf(u'>'));
    if (open < 0 || close < 0)
        return false;
    token = close > open ? text.mid(open + 1, close - open - 1) : QString();
    return true;
}

bool DnF1Book::NamedValueToken(const QString& text, QString& token)
{
    const int first = int(text.indexOf(u'&'));
    if (first < 0)
        return false;
    const QString rest = text.mid(first + 1, 2048);
    const int end = int(rest.indexOf(u'&'));
    if (end < 0)
        return false;
    token = rest.left(end);
    return true;
}

bool DnF1Book::IsArithmeticText(const QString& text)
{
    QString rest;
    for (QChar ch : text)
        if (!QStringLiteral("# .,+-*/()").contains(ch))
            rest += ch;
    if (rest.isEmpty())
        return false;
    for (QChar ch : rest)
        if (ch < u'0' || ch > u'9')
            return false;
    return true;
}

void DnF1Book::CenterCell(int row, int col)
{
    SetActiveCell(row, col);
    TF1CellFormat f;
    f.SetAlignHorizontal(F1::HAlignCenter);
    SetCellFormat(f);
}

// ---------------------------------------------------------------------------------------------
// Substitution

bool DnF1Book::SubstitutePlaceholders(int row, int col, QString& text)
{
    // A table's usual cell, one field or one named value and nothing else, becomes its value at
    // once: the passes below would find that placeholder alone, and no value brings another.
    if (const TPlainPlaceholder single = SinglePlaceholder(text); single != TPlainPlaceholder::None) {
        const QString token = text.mid(1, text.size() - 2);
        const bool indented = token.startsWith(u'#');
        const QString key = indented ? token.mid(1) : token;
        const cds::Value value = EscapeValue(single == TPlainPlaceholder::Field ? ReadFieldValue(key) : GetValue(key));
        QString result = ValueText(value);
        if (indented && !value.isNull())
            result = QString(single == TPlainPlaceholder::Field ? TreeLevel : TreeLevel * 2, u' ') + result;
        text = result;
        return true;
    }
    return SubstitutePasses(row, col, text, PassLimit(text), false);
}

bool DnF1Book::SubstitutePasses(int row, int col, QString& text, int formattedLimit, bool any)
{
    // 1. Formatted values.
    if (FormattedStart(text) >= 0 && text.contains(u'}')) {
        int limit = formattedLimit;
        while (--limit > 0) {
            const int brace = FormattedStart(text);
            const int close = int(text.indexOf(u'}'));
            if (brace < 0 || close < 0)
                break;
            if (close < brace + 1) {
                // A "}" before the placeholder: nothing can be replaced; one message, and the pass ends.
                FormatValue(QString());
                break;
            }
            const QString token = text.mid(brace + 1, close - brace - 1);
            const QString trimmed = token.trimmed();
            if (trimmed == QLatin1String("<") || trimmed == QLatin1String("&"))
                break;
            const QString value = ValueText(EscapeValue(FormatValue(token)));
            ReplacePlaceholder(text, u'{', token, u'}', value);
            any = true;
            if (text == QLatin1String("-"))
                CenterCell(row, col);
        }
    }
    // 2. Fields.
    {
        int limit = PassLimit(text);
        QString token;
        while (--limit > 0 && FieldToken(text, token)) {
            const QString trimmed = token.trimmed();
            if (trimmed.isEmpty() || trimmed == QLatin1String("#"))
                break;
            const bool indented = token.startsWith(u'#');
            const cds::Value value = EscapeValue(ReadFieldValue(indented ? token.mid(1) : token));
            ReplacePlaceholder(text, u'<', token, u'>', IndentedValueText(value, indented, TreeLevel));
            any = true;
        }
    }
    // 3. Named values.
    {
        int limit = PassLimit(text);
        QString token;
        while (--limit > 0 && NamedValueToken(text, token)) {
            const QString trimmed = token.trimmed();
            if (trimmed.isEmpty() || trimmed == QLatin1String("#"))
                break;
            const bool indented = token.startsWith(u'#');
            const cds::Value value = EscapeValue(GetValue(indented ? token.mid(1) : token));
            ReplacePlaceholder(text, u'&', token, u'&', IndentedValueText(value, indented, TreeLevel * 2));
            any = true;
        }
    }
    return any;
}

bool DnF1Book::SubstituteCell(int row, int col, const TSectionCell& cell, QString& text)
{
    text = cell.Text;
    if (cell.What == TSectionCell::Kind::Literal)
        return false;
    if (cell.What != TSectionCell::Kind::Mixed || !cell.Parts)
        return SubstitutePlaceholders(row, col, text);
    const TMixedText& mixed = *cell.Parts;
    if (mixed.Formatted.empty())
        return SubstituteValues(mixed, text);
    QVarLengthArray<QString, 8> formatted(qsizetype(mixed.Formatted.size()));
    for (size_t i = 0; i < mixed.Formatted.size(); ++i) {
        formatted[qsizetype(i)] = ValueText(EscapeValue(FormatValue(mixed.Formatted[i].Token)));
        // A value holding a brace changes what the formatted-value pass reads next: the passes
        // go on from the text as it stands after this value.
        if (formatted[qsizetype(i)].contains(u'{') || formatted[qsizetype(i)].contains(u'}')) {
            text = cell.Text;
            for (size_t j = 0; j <= i; ++j)
                ReplacePlaceholder(text, u'{', mixed.Formatted[j].Token, u'}', formatted[qsizetype(j)]);
            return SubstitutePasses(row, col, text, PassLimit(cell.Text) - int(i + 1), true);
        }
    }
    QVarLengthArray<QString, 8> fields(qsizetype(mixed.Fields.size()));
    for (size_t i = 0; i < mixed.Fields.size(); ++i) {
        const TMixedText::TToken& field = mixed.Fields[i];
        fields[qsizetype(i)] = IndentedValueText(EscapeValue(ReadPlannedField(field.Key, field.PlainPlace)), field.Indented, TreeLevel);
    }
    QVarLengthArray<QString, 8> named(qsizetype(mixed.Named.size()));
    // Named values are read as the planned cells read them: a value the book wrote in place is
    // taken as written, without making its record current (its number is not wanted here).
    const double* stored = nullptr;
    for (size_t i = 0; i < mixed.Named.size(); ++i) {
        const TMixedText::TToken& value = mixed.Named[i];
        named[qsizetype(i)] = IndentedValueText(EscapeValue(GetValue(value.Key, stored)), value.Indented, TreeLevel * 2);
    }
    qsizetype size = 0;
    for (const TMixedText::TPart& part : mixed.Parts)
        size += part.What == TMixedText::TPart::Kind::Literal     ? part.Literal.size()
                : part.What == TMixedText::TPart::Kind::Formatted ? formatted[part.Token].size()
                : part.What == TMixedText::TPart::Kind::Field     ? fields[part.Token].size()
                                                                  : named[part.Token].size();
    text.clear();
    text.reserve(size);
    for (const TMixedText::TPart& part : mixed.Parts)
        switch (part.What) {
        case TMixedText::TPart::Kind::Literal: text += part.Literal; break;
        case TMixedText::TPart::Kind::Formatted: text += formatted[part.Token]; break;
        case TMixedText::TPart::Kind::Field: text += fields[part.Token]; break;
        case TMixedText::TPart::Kind::Named: text += named[part.Token]; break;
        }
    // The formatted-value pass centres a cell its values leave as a lone dash.
    if (mixed.Fields.empty() && mixed.Named.empty() && text == QLatin1String("-"))
        CenterCell(row, col);
    return true;
}

bool DnF1Book::SubstituteValues(const TMixedText& mixed, QString& text)
{
    text = BuildMixedText(mixed).toString();
    return true;
}

QStringView DnF1Book::BuildMixedText(const TMixedText& mixed)
{
    // The text is put at the beginning of FMixedValues, whose size is the room it has (grown, its
    // characters kept, where a text needs more).
    if (FMixedValues.isEmpty())
        FMixedValues.resize(256);
    qsizetype at = 0;
    const auto room = [&](qsizetype size) {
        if (at + size > FMixedValues.size())
            FMixedValues.resize(std::max(FMixedValues.size() * 2, at + size));
        return reinterpret_cast<char16_t*>(FMixedValues.data());
    };
    // A value's text as the passes write it: indented where it is there and asked so, with the
    // marks escaped.
    const auto put = [&](QStringView value, bool indent, int level) {
        const qsizetype begin = at;
        if (value.isEmpty() && !indent)
            return std::pair{begin, qsizetype(0)};
        char16_t* out = room((indent ? level : 0) + value.size()) + at;
        if (indent)
            out = std::fill_n(out, level, u' ');
        at = PutEscaped(value, out) - reinterpret_cast<const char16_t*>(FMixedValues.constData());
        return std::pair{begin, at - begin};
    };
    QVarLengthArray<char16_t, 128> buffer;
    // A field's text: a text column is read where its cells keep it (a null reads as its value does).
    const auto putField = [&](const TMixedText::TToken& field) {
        QStringView read;
        if (const cds::Field* plain = PlannedField(field.Key, field.PlainPlace); plain && TDnDataSet::FieldText(*plain, read, buffer))
            return put(read, field.Indented, TreeLevel);
        const cds::Value value = ReadPlannedField(field.Key, field.PlainPlace);
        return put(ValueText(value), field.Indented && !value.isNull(), TreeLevel);
    };
    // Named values are read as the planned cells read them: a value the book wrote in place is
    // taken as written, without making its record current (its number is not wanted here); a
    // text is taken where the book keeps it, as its text would be.
    const double* stored = nullptr;
    cds::Value read;
    const auto putNamed = [&](const TMixedText::TToken& token) {
        const cds::Value& value = NamedValueOf(token.Key, stored, read);
        const bool indent = token.Indented && !value.isNull();
        if (value.isText())
            return put(value.rawText(), indent, TreeLevel * 2);
        return put(ValueText(value), indent, TreeLevel * 2);
    };
    // Each value's place in the text, by its index in the list of its kind.
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> fields(qsizetype(mixed.Fields.size())), named(qsizetype(mixed.Named.size()));
    // A value standing again copied from its first place (which it gives back).
    const auto putAgain = [&](std::pair<qsizetype, qsizetype> place) {
        char16_t* const base = room(place.second);
        std::copy(base + place.first, base + place.first + place.second, base + at);
        at += place.second;
        return place;
    };
    const auto putLiteral = [&](const QString& literal) {
        const char16_t* const chars = reinterpret_cast<const char16_t*>(literal.constData());
        std::copy(chars, chars + literal.size(), room(literal.size()) + at);
        at += literal.size();
    };
    if (mixed.InReadOrder) {
        for (const TMixedText::TPart& part : mixed.Parts)
            switch (part.What) {
            case TMixedText::TPart::Kind::Literal: putLiteral(part.Literal); break;
            case TMixedText::TPart::Kind::Field:
                fields[part.Token] = part.Again ? putAgain(fields[part.Token]) : putField(mixed.Fields[size_t(part.Token)]);
                break;
            case TMixedText::TPart::Kind::Named:
                named[part.Token] = part.Again ? putAgain(named[part.Token]) : putNamed(mixed.Named[size_t(part.Token)]);
                break;
            case TMixedText::TPart::Kind::Formatted: break;   // (none in such a text)
            }
        return QStringView(FMixedValues.constData(), at);
    }
    // Otherwise the values are read in the passes' order, one after another, and the text is put
    // together after them from their places.
    for (size_t i = 0; i < mixed.Fields.size(); ++i)
        fields[qsizetype(i)] = putField(mixed.Fields[i]);
    for (size_t i = 0; i < mixed.Named.size(); ++i)
        named[qsizetype(i)] = putNamed(mixed.Named[i]);
    const qsizetype values = at;
    for (const TMixedText::TPart& part : mixed.Parts)
        switch (part.What) {
        case TMixedText::TPart::Kind::Literal: putLiteral(part.Literal); break;
        case TMixedText::TPart::Kind::Field: putAgain(fields[part.Token]); break;
        case TMixedText::TPart::Kind::Named: putAgain(named[part.Token]); break;
        case TMixedText::TPart::Kind::Formatted: break;   // (taken by SubstituteCell)
        }
    return QStringView(FMixedValues.constData() + values, at - values);
}

cds::Value DnF1Book::EscapeValue(const cds::Value& value)
{
    cds::Value escaped = value;
    EscapeInPlace(escaped);
    return escaped;
}

bool DnF1Book::HoldsMarks(QStringView text)
{
    // One look over the text for any of the three marks, eight characters at a time where it can:
    // the last eight of a text not a multiple of eight long overlap the block before them.
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
#if defined(__SSE2__)
    if (end - p >= 8) {
        const auto marked = [](const char16_t* at) {
            __m128i v;
            return MarkedEight(at, v);
        };
        for (; end - p >= 8; p += 8)
            if (marked(p))
                return true;
        return p != end && marked(end - 8);
    }
#endif
    for (; p != end; ++p)
        if (EscapedMark(*p) != *p)
            return true;
    return false;
}

void DnF1Book::EscapeInPlace(cds::Value& value)
{
    if (!HoldsEscapedMarks(value))
        return;
    QString& changed = value.rawTextForRefill();
    for (QChar& ch : changed)
        ch = QChar(EscapedMark(ch.unicode()));
}

// ---------------------------------------------------------------------------------------------
// Field values

TDnDataSet* DnF1Book::DataSetOfKey(QString& key, bool& wholeTable) const
{
    if (key.contains(QLatin1String("H."))) {
        key.remove(QLatin1String("H."));
        wholeTable = false;
        return DataSet2;
    }
    if (key.contains(QLatin1String("J."))) {
        key.remove(QLatin1String("J."));
        wholeTable = TableName().startsWith(QLatin1String("RE")) && OwnerKey.startsWith(QStringLiteral("ОТЧЕТ."));
        return DataSet3;
    }
    if (key.contains(QLatin1String("O."))) {
        key.remove(QLatin1String("O."));
        wholeTable = true;
        return DataSet4;
    }
    key.remove(QLatin1String("G."));
    wholeTable = true;
    return MainDataSet;
}

const cds::Field* DnF1Book::PlainField(const QString& key, TDnDataSet*& set) const
{
    const auto place = FPlainFields.constFind(key);
    return place == FPlainFields.constEnd() ? nullptr : PlainFieldAt(*place, set);
}

cds::Value DnF1Book::PlannedValue(const cds::Field* plain, const QString& key)
{
    if (!plain)
        return ReadFieldValue(key);
    cds::Value v = TDnDataSet::FieldValue(*plain);
    if (v.isNull())
        v = cds::Value(QString());
    return v;
}

cds::Value DnF1Book::ReadPlannedField(const QString& key, int& place)
{
    return PlannedValue(PlannedField(key, place), key);
}

cds::Value DnF1Book::ReadFieldValue(const QString& key)
{
    TDnDataSet* known = nullptr;
    if (const cds::Field* field = PlainField(key, known)) {
        cds::Value v = TDnDataSet::FieldValue(*field);
        if (v.isNull())
            v = cds::Value(QString());
        return v;
    }
    QString k = key;
    bool wholeTable = true;
    TDnDataSet* set = DataSetOfKey(k, wholeTable);
    if (!set || !set->ctClientDataSet1 || !set->ctClientDataSet1->Active())
        return cds::Value();
    try {
        const cds::Value v = set->GetDisplayValue(k, wholeTable, false);
        // A plain column (no reference steps, no reference type) is read straight from its field
        // from now on, as GetDisplayValue reads it.
        if (!k.contains(u'[')) {
            const QString column = DataDictionary::ResolveFieldKey(set->Columns, k, nullptr);
            if (!column.isEmpty() && DataLayer::IsBlank(set->GetFieldProperty(QStringLiteral("TYPETXT"), column)))
                if (const cds::Field* field = set->ctClientDataSet1->FindField(column)) {
                    const int slot = key.contains(QLatin1String("H."))   ? 2
                                     : key.contains(QLatin1String("J.")) ? 3
                                     : key.contains(QLatin1String("O.")) ? 4
                                                                         : 1;
                    const auto place = FPlainFields.constFind(key);
                    ++FPlainFieldsGeneration;
                    if (place != FPlainFields.constEnd()) {
                        FPlainFieldList[size_t(*place)] = TPlainField{slot, set, field, field->Index()};
                    } else {
                        FPlainFields.insert(key, int(FPlainFieldList.size()));
                        FPlainFieldList.push_back(TPlainField{slot, set, field, field->Index()});
                    }
                }
        }
        return v.isNull() ? cds::Value(QString()) : v;
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), kError, MB_ICONERROR);
        return cds::Value(QString());
    }
}

cds::Value DnF1Book::LinkFieldValue(const QString& key)
{
    QString k = key;
    bool wholeTable = true;
    TDnDataSet* set = DataSetOfKey(k, wholeTable);
    if (!set || !set->ctClientDataSet1 || !set->ctClientDataSet1->Active())
        return cds::Value(QString());
    try {
        return set->GetFieldValue(k);
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), kError, MB_ICONERROR);
        return cds::Value(QString());
    }
}

// ---------------------------------------------------------------------------------------------
// Formatted values

cds::Value DnF1Book::FormatValue(const QString& text)
{
    cds::Value result{QString()};
    // A placeholder's parameters are split once; every row after it reuses them.
    auto known = FFormattedParts.constFind(text);
    if (known == FFormattedParts.constEnd()) {
        QString normalised = text;
        normalised.remove(u' ');
        normalised.replace(u',', QLatin1String("/\\"));
        normalised = u'\\' + normalised + u'/';
        QStringList split;
        ExtractEnclosedStrings(normalised, u'\\', u'/', split);
        // The routine skips a text without visible characters; the parts are then the one empty one.
        if (split.isEmpty() && normalised.size() >= 2)
            split << QString();
        TFormattedParts parts{normalised, split};
        if (split.size() >= 2) {
            parts.Type = split[1].toUpper();
            parts.Format = split.size() > 2 ? split[2].toUpper() : QString();
            QString token;
            if (FieldToken(split[0], token)) {
                parts.Source = TFormattedParts::FromField;
                parts.Key = token.remove(u'#');
            } else if (split[0].contains(u'&')) {
                parts.Source = NamedValueToken(split[0], token) ? TFormattedParts::FromNamedValue : TFormattedParts::FromNothing;
                parts.Key = token.remove(u'#');
            }
        }
        known = FFormattedParts.insert(text, parts);
    }
    const TFormattedParts placeholder = *known;
    const QString& normalised = placeholder.Normalised;
    const QStringList& parts = placeholder.Parts;
    if (parts.size() < 2) {
        ShowMessageBox(QStringLiteral("Недостаточно параметров в ") + normalised, kError, MB_ICONERROR);
        return cds::Value(QString());
    }
    const QString& type = placeholder.Type;
    const bool money = type == QStringLiteral("ДЕНЬГИ");
    const bool number = type == QStringLiteral("ЧИСЛО");
    if (parts.size() >= 4)
        result = cds::Value(parts[3]);
    else if (money || number)
        result = cds::Value(0);
    const cds::Value initial = result;

    cds::Value v;
    // A named value the book stored as a number is taken as that number, not read from its text.
    const double* stored = nullptr;
    switch (placeholder.Source) {
    case TFormattedParts::FromField:
        v = ReadFieldValue(placeholder.Key);
        break;
    case TFormattedParts::FromNamedValue:
        v = GetValue(placeholder.Key, stored);
        break;
    case TFormattedParts::FromNothing:
        return initial;
    case TFormattedParts::FromText:
        break;
    }
    if (v.isNull() || v.toString().isEmpty())
        return initial;
    const auto numberOf = [stored](const cds::Value& value) { return stored ? *stored : NumberOf(value); };
    if ((money || number) && parts.size() >= 4 && (stored ? *stored == 0 : EqualsZero(v)))
        return initial;

    const QString& format = placeholder.Format;
    const QChar userSeparator = UserDecimalSeparator();
    try {
        if (type == QStringLiteral("ДАТА")) {
            const QDate date = DateOf(v);
            if (!date.isValid() || IsZeroDate(date))
                return initial;
            if (parts.size() == 2)
                return cds::Value(date.toString(QStringLiteral("dd.MM.yyyy")));
            const int quarterFirst = (QuarterOfDate(date) - 1) * 3 + 1;
            const QString year = QString::number(date.year()).rightJustified(4, u'0');
            if (format == QStringLiteral("ДД"))
                result = cds::Value(date.toString(QStringLiteral("dd")));
            else if (format == QStringLiteral("ММ"))
                result = cds::Value(date.toString(QStringLiteral("MM")));
            else if (format == QStringLiteral("ММММ"))
                result = cds::Value(MonthName(date.month(), true));
            else if (format == QStringLiteral("МММММ"))
                result = cds::Value(MonthName(date.month(), false));
            else if (format == QStringLiteral("ГГ"))
                result = cds::Value(year.mid(2, 2));
            else if (format == QStringLiteral("ГГГГ"))
                result = cds::Value(year);
            else if (format == QStringLiteral("ММММ.ГГГГ"))
                result = cds::Value(MonthName(date.month(), false) + u' ' + year);
            else if (format == QStringLiteral("МММММ.ГГГГ"))
                result = cds::Value(MonthName(date.month(), true) + u' ' + year);
            else if (format == QStringLiteral("ММ.ГГГГ"))
                result = cds::Value(date.toString(QStringLiteral("MM")) + u'.' + year);
            else if (format == QStringLiteral("ММММ.ГГГГГ"))
                result = cds::Value(MonthName(date.month(), true) + u' ' + year + QStringLiteral(" г."));
            else if (format == QStringLiteral("ДД.ММ.ГГ"))
                result = cds::Value(date.toString(QStringLiteral("dd.MM.yy")));
            else if (format == QStringLiteral("ДД.ММ.ГГГГ"))
                result = cds::Value(FormatDocumentDate(true, date));
            else if (format == QStringLiteral("ДД.ММ.ГГГГГ"))
                result = cds::Value(FormatDocumentDate(true, date) + QStringLiteral(" г."));
            else if (format == QStringLiteral("ДД.ММММ.ГГГГ"))
                result = cds::Value(FormatDocumentDate(false, date));
            else if (format == QStringLiteral("ДД.ММММ.ГГГГГ"))
                result = cds::Value(FormatDocumentDate(false, date) + QStringLiteral(" г."));
            else if (format == QStringLiteral("1ММММКВ"))
                result = cds::Value(MonthName(quarterFirst, true));
            else if (format == QStringLiteral("2ММММКВ"))
                result = cds::Value(MonthName(quarterFirst + 1, true));
            else if (format == QStringLiteral("3ММММКВ"))
                result = cds::Value(MonthName(quarterFirst + 2, true));
        } else if (type == QStringLiteral("СТРОКА")) {
            result = cds::Value(ValueText(v).trimmed());
        } else if (type == QStringLiteral("НОМЕР")) {
            QString t = ValueText(v);
            int i = 0;
            while (i < t.size() && (t.at(i) == u'0' || t.at(i) == u' '))
                ++i;
            result = cds::Value(t.mid(i));
        } else if (money) {
            if (parts.size() < 3)
                throw std::runtime_error("no format");
            const double amount = numberOf(v);
            const QString formatted = TwoDecimalsText(amount);
            const int point = int(formatted.indexOf(u'.'));
            if ((format == QLatin1String("0.00") || format.isEmpty()) && CurrencyText.isEmpty() && point >= 0) {
                // the amount's text has no blanks: without a currency it is the whole text
                result = cds::Value(formatted);
            } else {
                const QString a = formatted.left(point);
                const QString bb = formatted.mid(point + 1);
                const bool payment = WithoutKopecks
                                     && (OwnerKey == QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")
                                         || OwnerKey == QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ") || OwnerKey == QStringLiteral("АКЦЕПТ"));
                const auto& env = TDnF1BookEnvironment::Current();
                if (format == QLatin1String("0.00") || format.isEmpty()) {
                    result = cds::Value((a + u'.' + bb + u' ' + CurrencyText).trimmed());
                } else if (format == QLatin1String("0-00")) {
                    QString t = (a + u'-' + bb + u' ' + CurrencyText).trimmed();
                    if (payment)
                        t.replace(QLatin1String("-00"), QLatin1String("="));
                    result = cds::Value(t);
                } else if (format == QStringLiteral("0-00Р")) {
                    result = cds::Value((a + u'-' + bb + QStringLiteral(" руб.")).trimmed());
                } else if (format == QStringLiteral("РУБ.КОП.")) {
                    QString t = (a + u'-' + bb + u' ' + CurrencyText).trimmed();
                    if (CurrencyText.isEmpty()) {
                        t.replace(u'-', QStringLiteral(" руб. "));
                        t += QStringLiteral(" коп.");
                    }
                    result = cds::Value(t);
                } else if (format == QStringLiteral("КОП.")) {
                    result = cds::Value(bb);
                } else if (format == QStringLiteral("РУБ.")) {
                    result = cds::Value(a);
                } else if (format == QStringLiteral("ПРОПИСЬ")) {
                    QString t = env.AmountInWords ? env.AmountInWords(CurrencyId, amount) : QString();
                    if (payment)
                        t.remove(QStringLiteral(" 00 копеек"));
                    result = cds::Value(t);
                } else if (format == QStringLiteral("ПРОПИСЬР")) {
                    result = cds::Value(env.AmountInWords ? env.AmountInWords(0, amount) : QString());
                } else if (format == QStringLiteral("ПРОПИСЬРУБ")) {
                    const QString t = env.AmountInWords ? env.AmountInWords(CurrencyId, amount) : QString();
                    const int at = int(t.indexOf(QStringLiteral("рубл")));
                    const int blank = at > 0 ? int(t.lastIndexOf(u' ', at - 1)) : -1;
                    result = cds::Value(at < 0 ? QString() : t.left(std::max(0, blank)));
                }
            }
        } else if (number || type == QStringLiteral("ЧИСЛОНОЛЬ")) {
            const double d = numberOf(v);
            if (d == 0 && number)
                return initial;
            QString separator;
            if (parts.size() > 2) {
                if (format.contains(u'='))
                    separator = QStringLiteral("=");
                if (format.contains(u'-'))
                    separator = QStringLiteral("-");
            }
            if (!format.isEmpty()) {
                if (format == QStringLiteral("ПРОПИСЬ"))
                    result = cds::Value(NumberInWords(d));
                else if (!separator.isEmpty())
                    result = cds::Value(TwoDecimalsText(d).trimmed().replace(u'.', separator));
                else
                    result = cds::Value(cds::FormatNumber(d, parts[2]));
            } else {
                result = cds::Value(TwoDecimalsText(d).trimmed().replace(u'.', userSeparator));
            }
        }
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("Неверно заданы параметры ") + normalised, kError, MB_ICONERROR);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Link lists

void DnF1Book::StoreCellLinks(int row, int firstCol, int lastCol)
{
    // A book none of whose formats holds a prompt text has no link list in any cell.
    if (!LinkTable || !Formats().HoldsValidationTexts())
        return;
    const QString sheet = SheetName(Sheet());
    for (int c = std::max(1, firstCol); c <= std::min(lastCol, int(F1::MaxCol)); ++c) {
        const QString prompt = CellFormat(Sheet(), row, c).ValidationText;
        if (prompt.isEmpty() || !prompt.startsWith(u'('))
            continue;
        QString text = prompt.mid(1, prompt.size() - 2);
        int limit = PassLimit(text);
        QString name;
        while (--limit > 0 && FieldToken(text, name)) {
            if (name.trimmed().isEmpty())
                break;
            text.replace(u'<' + name + u'>', EscapeLinkValue(ValueText(LinkFieldValue(name))));
        }
        limit = PassLimit(text);
        while (--limit > 0 && NamedValueToken(text, name))
            text.replace(u'&' + name + u'&', ValueExists(name) ? EscapeLinkValue(ValueText(GetValue(name))) : QString());
        LinkTable->Append();
        LinkTable->FieldByName(QStringLiteral("CODE"))
            ->SetValue(cds::Value(QStringLiteral("%1|%2|%3").arg(sheet).arg(row, 10, 10, QLatin1Char('0')).arg(c, 10, 10, QLatin1Char('0'))));
        LinkTable->FieldByName(QStringLiteral("VALUE"))->SetValue(cds::Value(text.left(1000)));
        LinkTable->Post();
    }
}
