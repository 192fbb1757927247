/*
 * Keeps the cells of one column in packed arrays, one layout per kind of value, and reads,
 * replaces, joins and orders them. Appending adds to the vectors of the layout in use and then
 * advances the row count, so a row number indexes them directly. Texts sit either as one character
 * per row (`flag`) or in a shared pool found by offset and length; pools of bytes and narrow
 * integers are widened as a whole once a value does not fit. Comparisons and the two forms of
 * order keys build on these layouts. Helpers convert calendar dates and bring values to a column's
 * type.
 */
#include "platform/cds/uCdsStorage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include <sys/mman.h>

namespace cds::detail {

// Julian day of 1970-01-01 and the days from 0000-03-01 to it (proleptic Gregorian).
constexpr qint64 kJulianDay1970 = 2440588;
// Counting from 1 March puts the leap day at the end of the counted year, so the month formulas
// below need no leap-year case.
constexpr qint64 kDaysFromMarch0To1970 = 719468;

// The Gregorian date of a Julian day; years before 1 come out as 0, -1, ... (astronomical).
void CivilFromJulianDay(qint64 jd, qint64 &y, int &m, int &d) {
    // For 2440588 (1970-01-01) z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which
    // gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const qint64 z = jd - kJulianDay1970 + kDaysFromMarch0To1970;
    // Division truncates toward zero, so a negative z is moved down first to land in the era below
    // it; doe then stays non-negative.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;                                     // [0, 146096]
    // The three corrections take out the leap days of 4, 100 and 400 years before dividing by 365,
    // so the last day of a leap year does not spill into the next one.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);              // [0, 365]
    const qint64 mp = (5 * doy + 2) / 153;                                   // [0, 11]
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the counted year that began the March before, hence the added
    // 1.
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// The Julian day of a valid Gregorian date of years 1..9999.
qint64 JulianDayFromCivil(int y, int m, int d) {
    // The inverse of CivilFromJulianDay, with the year again starting in March. For 2000-02-29 yy
    // is 1999, era 4, yoe 399, doy 365 and doe 146096, the last day of its era; the result is
    // 2451604.
    const qint64 yy = y - (m <= 2 ? 1 : 0);
    const qint64 era = (yy >= 0 ? yy : yy - 399) / 400;
    const qint64 yoe = yy - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - kDaysFromMarch0To1970 + kJulianDay1970;
}

// Checks the day against the length of its month: 29 February passes for 2000 and 2004 but not for
// 1900. There is no upper limit on the year here.
bool ValidCivil(int y, int m, int d) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Appends the characters at(0) .. at(n - 1) to the pool, moving it to UTF-16 first when one
// of them has no byte.
template <typename CharAt> void Column::PutMapped(std::size_t n, CharAt at) {
    // The byte pool is tried first and filled in one pass. `at` may be called twice for the same
    // place, once here and once for the wide pool, so it must have no side effects. Its source
    // must not lie in this column's own pool, because the resize may move that memory.
    if (!wideText) {
        const std::size_t start = pool8.size();
        pool8.resize(start + n);
        std::uint8_t *out = pool8.data() + start;
        std::size_t i = 0;
        for (; i < n; ++i) {
            const int b = ByteOfChar(at(i));
            if (b < 0) break;
            out[i] = std::uint8_t(b);
        }
        if (i == n) return;
        // The half-written bytes go before the widening, since WidenText decodes the whole byte
        // pool; left in, they would stand in front of the same text written again below.
        pool8.resize(start);
        WidenText();
    }
    const std::size_t start = pool.size();
    pool.resize(start + n);
    for (std::size_t i = 0; i < n; ++i) pool[start + i] = at(i);
}

void Column::PutChars(const char16_t *s, std::size_t n) {
    PutMapped(n, [s](std::size_t i) { return s[i]; });
}

void Column::PutLatin1(const std::uint8_t *s, std::size_t n) {
    PutMapped(n, [s](std::size_t i) { return char16_t(s[i]); });
}

// The table is indexed by an unsigned byte, so it needs an entry for each of the 256 byte values.
// The characters it gives are then stored in this column's own byte code, or wide where they have
// none.
void Column::PutCoded(const std::uint8_t *s, std::size_t n, const char16_t *table) {
    PutMapped(n, [s, table](std::size_t i) { return table[s[i]]; });
}

void Column::AppendCodedText(const std::uint8_t *s, std::size_t n, const char16_t *table) {
    // In the one-character layout the text is decoded first, because AppendText has to see its
    // characters to decide whether the row fits or the layout must be left.
    if (flag) {
        TextBuffer buf;
        buf.resize(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i) buf[qsizetype(i)] = table[s[i]];
        AppendText(QStringView(buf.data(), qsizetype(n)));
        return;
    }
    // The start is taken before the characters go in. It stays right even if PutCoded widens the
    // pool, because a byte turns into exactly one UTF-16 unit.
    const std::size_t start = PoolSize();
    PutCoded(s, n, table);
    EndPooledText(start);
}

// Moves the pool from bytes to UTF-16. Offsets, lengths and the garbage count are positions in
// characters, so they hold for the new pool unchanged. Clear is what returns a column to bytes.
void Column::WidenText() {
    if (wideText) return;
    TextPool wide;
    wide.resize(pool8.size());
    DecodeBytes(pool8.data(), pool8.size(), wide.data());
    pool = std::move(wide);
    pool8 = {};
    wideText = true;
}

// Moves an Integer column from 32 to 64 bits; for other types, or when already wide, it does
// nothing.
void Column::WidenInt() {
    if (type != FieldType::Integer || wideInt) return;
    ColumnVector<qint64> wide;
    // Room reserved earlier for the narrow numbers is kept for the wide ones, so an announced
    // number of rows still fits without growing again.
    wide.reserve(std::max(i32.capacity(), i32.size()));
    wide.resize(i32.size());
    for (std::size_t i = 0; i < i32.size(); ++i) wide[i] = i32[i];
    i64 = std::move(wide);
    i32 = {};
    wideInt = true;
}

// Memory for column vectors. Both ways of getting it are released with free, so the owner need not
// know which one was used. Null is returned when the allocation fails.
void *AllocateColumnMemory(std::size_t bytes) {
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    // Blocks under 4 MiB come from malloc; larger ones are aligned to 2 MiB so that the kernel can
    // back them with huge pages.
    if (bytes < 2 * kLargePage) return std::malloc(bytes);
    // aligned_alloc wants a size that is a multiple of the alignment: 5 MiB becomes 6 MiB.
    const std::size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void *p = std::aligned_alloc(kLargePage, rounded);
#ifdef MADV_HUGEPAGE
    // A hint to the kernel; its result is ignored because the memory is usable either way.
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

// Makes room for n rows in the vectors that the present layout uses. The character pools are left
// out, since a number of rows does not tell how long the texts are.
void Column::Reserve(std::size_t n) {
    switch (type) {
    case FieldType::Integer:
        if (wideInt) i64.reserve(n);
        else i32.reserve(n);
        break;
    case FieldType::DateTime: i64.reserve(n); break;
    case FieldType::Date: i32.reserve(n); break;
    case FieldType::Float: f64.reserve(n); break;
    case FieldType::Boolean: u8.reserve(n); break;
    case FieldType::String:
    case FieldType::Memo:
        if (flag) {
            c1.reserve(n);
        } else {
            off.reserve(n);
            len16.reserve(n);
        }
        break;
    default: i64.reserve(n); break;
    }
    // One bit per row, rounded up to whole words: 65 rows take 2. Texts have no null bits, because
    // a null is marked in their length or in the one-character cell.
    if (!IsText()) nulls.reserve((n + 63) / 64);
}

void Column::Clear() {
    i64 = {};
    i32 = {};
    f64 = {};
    u8 = {};
    nulls = {};
    pool = {};
    pool8 = {};
    wideText = false;
    wideInt = false;
    off = {};
    len16 = {};
    longLen = {};
    c1 = {};
    // A String column of size 1 starts again in the one-character layout, even if a longer text
    // had forced it out before.
    flag = type == FieldType::String && size == 1;
    rows = 0;
    garbage = 0;
}

// Counts the elements in use, not the reserved capacity; the 16 bytes per entry of longLen are a
// flat figure.
std::size_t Column::Bytes() const {
    return i64.size() * 8 + i32.size() * 4 + f64.size() * 8 + u8.size() + nulls.size() * 8 +
           pool.size() * 2 + pool8.size() + off.size() * 4 + len16.size() * 2 + longLen.size() * 16 + c1.size() * 2;
}

// Makes sure a word exists for the row about to be added, so it has to run before SetNullBit and
// before `rows` grows. With rows = 64 the index is 1, and a second word is added if there is only
// one.
void Column::GrowNulls() {
    if ((rows >> 6) >= nulls.size()) nulls.push_back(0);
}

// A set bit means null. Row 70 is bit 6 of word 1. The bit is written in both cases, so whatever
// an earlier row left there does not matter.
void Column::SetNullBit(std::size_t r, bool isNull) {
    const std::uint64_t bit = std::uint64_t(1) << (r & 63);
    if (isNull) nulls[r >> 6] |= bit;
    else nulls[r >> 6] &= ~bit;
}

// Builds a Value from the stored cell. The null test comes first because a null number still has
// an ordinary-looking number in its vector.
Value Column::Get(std::size_t r) const {
    if (IsNull(r)) return Value();
    switch (type) {
    case FieldType::Boolean: return Value(u8[r] != 0);
    case FieldType::Date: return Value::fromJulianDay(i32[r]);
    case FieldType::DateTime: return Value::fromDateTimeMs(i64[r]);
    case FieldType::Float: return Value(f64[r]);
    case FieldType::String:
    case FieldType::Memo: {
        if (!flag && !wideText) {
            // the characters of a one-byte pool straight into the value's string
            const std::uint32_t n = LengthAt(r);
            if (n > 0) {
                QString s(qsizetype(n), Qt::Uninitialized);
                char16_t *to = reinterpret_cast<char16_t *>(s.data());
                DecodeBytes(pool8.data() + off[r], n, to);
                return Value(std::move(s));
            }
        }
        TextBuffer buf;
        return Value(Text(r, buf).toString());
    }
    default: return Value(Int(r));
    }
}

// Rewrites the column from one character per row to offsets, lengths and a pool; the row count
// does not change. A column stays in the pooled layout until Clear.
void Column::LeaveFlagLayout() {
    if (!flag) return;
    ColumnVector<char16_t> chars = std::move(c1);
    c1 = {};
    // The layout is switched before the loop, since the rows are now written back as pooled ones.
    // A null and an empty text both add no characters and differ only in the length stored.
    flag = false;
    off.reserve(chars.size());
    len16.reserve(chars.size());
    for (char16_t c : chars) {
        off.push_back(std::uint32_t(PoolSize()));
        if (c == kFlagNull) {
            PushLength(kNullLength);
        } else if (c == kFlagEmpty) {
            PushLength(0);
        } else {
            PushLength(1);
            PutChars(&c, 1);
        }
    }
}

// Puts the rows of `other` behind those here and leaves `other` empty. Both columns must be of the
// same type. Their layouts are made equal first, so that the vectors can be joined without looking
// at single cells.
void Column::AppendColumn(Column &&other) {
    // Whichever side is already pooled returns from LeaveFlagLayout at once, so only the other one
    // is rewritten.
    if (flag != other.flag) {
        LeaveFlagLayout();
        other.LeaveFlagLayout();
    }
    if (wideText != other.wideText) {
        WidenText();
        other.WidenText();
    }
    if (wideInt != other.wideInt) {
        WidenInt();
        other.WidenInt();
    }
    if (flag) {
        c1.insert(c1.end(), other.c1.begin(), other.c1.end());
    } else if (IsText()) {
        // Taken before the pools are joined: it is the place where the first character of `other`
        // lands, and each of its offsets moves by that much. With 500 characters here, offset 20
        // becomes 520.
        const std::uint32_t base = std::uint32_t(PoolSize());
        pool.insert(pool.end(), other.pool.begin(), other.pool.end());
        pool8.insert(pool8.end(), other.pool8.begin(), other.pool8.end());
        off.reserve(off.size() + other.off.size());
        for (std::uint32_t o : other.off) off.push_back(o + base);
        // Long lengths are kept by row number, so their keys move by the rows already here.
        for (const auto &[r, n] : other.longLen) longLen[std::uint32_t(rows + r)] = n;
        len16.insert(len16.end(), other.len16.begin(), other.len16.end());
    } else {
        i64.insert(i64.end(), other.i64.begin(), other.i64.end());
        i32.insert(i32.end(), other.i32.begin(), other.i32.end());
        f64.insert(f64.end(), other.f64.begin(), other.f64.end());
        u8.insert(u8.end(), other.u8.begin(), other.u8.end());
        // Relies on `rows` still being the old count; it is advanced only after this branch.
        AppendNullBits(other);
    }
    rows += other.rows;
    garbage += other.garbage;
    other.Clear();
}

// First half of joining many parts: brings the column and its parts to one layout, sizes the
// vectors and does the work that touches shared structures. JoinPart then copies each part into a
// range of its own. The column must be empty beforehand, because the sizes count the rows of the
// parts alone.
void Column::PrepareJoin(const std::vector<Column *> &parts) {
    bool pooled = false;
    for (const Column *p : parts) pooled = pooled || !p->flag;
    if (flag && pooled) {
        LeaveFlagLayout();
        for (Column *p : parts) p->LeaveFlagLayout();
    }
    bool wideTexts = wideText, wideInts = wideInt;
    for (const Column *p : parts) {
        wideTexts = wideTexts || p->wideText;
        wideInts = wideInts || p->wideInt;
    }
    if (wideTexts) {
        WidenText();
        for (Column *p : parts) p->WidenText();
    }
    if (wideInts) {
        WidenInt();
        for (Column *p : parts) p->WidenInt();
    }
    // Counted after the layouts were made equal, because a part that left the one-character layout
    // has only now got a pool. Pool bases for JoinPart have to be taken after this call for the
    // same reason.
    std::size_t total = 0, chars = 0;
    for (const Column *p : parts) {
        total += p->rows;
        chars += p->PoolSize();
        garbage += p->garbage;
    }
    if (flag) {
        c1.resize(total);
    } else if (IsText()) {
        if (wideText) pool.resize(chars);
        else pool8.resize(chars);
        off.resize(total);
        len16.resize(total);
        std::size_t base = 0;
        for (const Column *p : parts) {
            // The map of long lengths is filled here for all parts, so JoinPart does not have to
            // change it.
            for (const auto &[r, n] : p->longLen) longLen[std::uint32_t(base + r)] = n;
            base += p->rows;
        }
    } else {
        switch (type) {
        case FieldType::Date: i32.resize(total); break;
        case FieldType::Float: f64.resize(total); break;
        case FieldType::Boolean: u8.resize(total); break;
        default:
            if (NarrowInt()) i32.resize(total);
            else i64.resize(total);
            break;
        }
        // Null bits are joined here, part by part, since neighbouring parts may share a word: with
        // 100 rows in the first part, the second begins at bit 36 of word 1. `rows` has to advance
        // inside the loop because AppendNullBits shifts by it.
        for (const Column *p : parts) {
            AppendNullBits(*p);
            rows += p->rows;
        }
    }
    rows = total;
}

// Copies one part into the place made by PrepareJoin. rowBase is the number of rows in the parts
// before it and poolBase the number of their pool characters. Nothing is resized, so wrong bases
// would write over another part or past the end.
void Column::JoinPart(const Column &p, std::size_t rowBase, std::size_t poolBase) {
    if (flag) {
        std::copy(p.c1.begin(), p.c1.end(), c1.begin() + std::ptrdiff_t(rowBase));
    } else if (IsText()) {
        if (wideText) std::copy(p.pool.begin(), p.pool.end(), pool.begin() + std::ptrdiff_t(poolBase));
        else std::copy(p.pool8.begin(), p.pool8.end(), pool8.begin() + std::ptrdiff_t(poolBase));
        std::copy(p.len16.begin(), p.len16.end(), len16.begin() + std::ptrdiff_t(rowBase));
        std::uint32_t *o = off.data() + rowBase;
        // The part's offsets count from the start of its own pool and are moved to where that pool
        // now lies.
        for (std::size_t i = 0; i < p.off.size(); ++i) o[i] = p.off[i] + std::uint32_t(poolBase);
    } else {
        switch (type) {
        case FieldType::Date: std::copy(p.i32.begin(), p.i32.end(), i32.begin() + std::ptrdiff_t(rowBase)); break;
        case FieldType::Float: std::copy(p.f64.begin(), p.f64.end(), f64.begin() + std::ptrdiff_t(rowBase)); break;
        case FieldType::Boolean: std::copy(p.u8.begin(), p.u8.end(), u8.begin() + std::ptrdiff_t(rowBase)); break;
        default:
            if (NarrowInt()) std::copy(p.i32.begin(), p.i32.end(), i32.begin() + std::ptrdiff_t(rowBase));
            else std::copy(p.i64.begin(), p.i64.end(), i64.begin() + std::ptrdiff_t(rowBase));
            break;
        }
    }
}

// Adds the null bits of `other` behind the first `rows` bits. For 70 rows here and 100 there the
// shift is 6: each incoming word is split over two, giving 4 words, and the last resize cuts them
// to the 3 that 170 rows need.
void Column::AppendNullBits(const Column &other) {
    // word by word, shifted by the rows already here
    const std::size_t shift = rows & 63;
    const std::size_t words = (other.rows + 63) >> 6;
    // DropLast leaves null words standing, so surplus ones are cut off first; otherwise the new
    // bits would land too far back.
    nulls.resize((rows + 63) >> 6);
    // A separate case not only for speed: with a shift of 0 the other branch would shift a word
    // right by 64, which is undefined.
    if (shift == 0) {
        nulls.insert(nulls.end(), other.nulls.begin(), other.nulls.begin() + std::ptrdiff_t(words));
    } else {
        // Clears bits beyond the last row, which a dropped row may have left set. The loop only
        // ORs bits in, so a leftover would turn a value of `other` into a null.
        nulls.back() &= (std::uint64_t(1) << shift) - 1;
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint64_t w = other.nulls[i];
            nulls.back() |= w << shift;
            nulls.push_back(w >> (64 - shift));
        }
    }
    nulls.resize((rows + other.rows + 63) >> 6);
}

namespace storageflags {
// Whether `s` fits the one-character layout.
inline bool Fits(QStringView s) { return s.size() == 0 || (s.size() == 1 && s.utf16()[0] < Column::kFlagEmpty); }
}  // namespace storageflags

// A text too long for the one-character layout, or whose character is reserved as a marker, moves
// the whole column to the pool and is then added there like any other.
void Column::AppendText(QStringView s) {
    if (flag) {
        if (storageflags::Fits(s)) {
            c1.push_back(s.isEmpty() ? kFlagEmpty : s.utf16()[0]);
            ++rows;
            return;
        }
        LeaveFlagLayout();
    }
    const std::size_t start = PoolSize();
    PutChars(s.utf16(), std::size_t(s.size()));
    EndPooledText(start);
}

// Takes back the row added last; on an empty column it does nothing. For pooled texts no other
// row's text may have been put behind it in the meantime, since the pool is cut at this row's
// offset.
void Column::DropLast() {
    if (rows == 0) return;
    --rows;
    if (flag) {
        c1.pop_back();
    } else if (IsText()) {
        if (wideText) pool.resize(off.back());  // an appended text ends the pool
        else pool8.resize(off.back());
        // `rows` is already lowered and so is the number of the removed row. Its long length must
        // go, or it would stay in the map under a number that the next row will use.
        if (len16.back() == kLen16Long) longLen.erase(std::uint32_t(rows));
        off.pop_back();
        len16.pop_back();
    } else {
        switch (type) {
        case FieldType::Date: i32.pop_back(); break;
        case FieldType::Float: f64.pop_back(); break;
        case FieldType::Boolean: u8.pop_back(); break;
        default:
            if (NarrowInt()) i32.pop_back();
            else i64.pop_back();
            break;
        }
    }
}

// A null takes a place in the value vectors too: a 0 for numbers, an offset without characters for
// texts. Without it, later rows would no longer be found under their own number.
void Column::AppendNull() {
    if (flag) {
        c1.push_back(kFlagNull);
        ++rows;
        return;
    }
    if (IsText()) {
        off.push_back(std::uint32_t(PoolSize()));
        PushLength(kNullLength);
        ++rows;
        return;
    }
    GrowNulls();
    switch (type) {
    case FieldType::Boolean: u8.push_back(0); break;
    case FieldType::Date: i32.push_back(0); break;
    case FieldType::Float: f64.push_back(0); break;
    default: PushInt(0); break;
    }
    SetNullBit(rows, true);
    ++rows;
}

// The raw accessor is chosen by the column's type and not by the value's kind, so the value must
// already be of that type, as ConvertToType returns it.
void Column::Append(const Value &v) {
    if (v.isNull()) {
        AppendNull();
        return;
    }
    if (IsText()) {
        AppendText(v.rawText());
        return;
    }
    GrowNulls();
    switch (type) {
    case FieldType::Boolean: u8.push_back(v.rawBool() ? 1 : 0); break;
    case FieldType::Date: i32.push_back(qint32(v.rawDate())); break;
    case FieldType::DateTime: i64.push_back(v.rawDateTime()); break;
    case FieldType::Float: f64.push_back(v.rawFloat()); break;
    default: PushInt(v.rawInt()); break;
    }
    SetNullBit(rows, false);
    ++rows;
}

// Writes over the old characters when the new text is no longer than the old one, otherwise puts
// it at the end of the pool and leaves the old place as garbage. `s` must not point into this
// column's pool, which may be moved or compacted here.
void Column::SetText(std::size_t r, QStringView s) {
    if (flag) {
        if (storageflags::Fits(s)) {
            c1[r] = s.isEmpty() ? kFlagEmpty : s.utf16()[0];
            return;
        }
        LeaveFlagLayout();
    }
    const std::uint32_t old = LengthAt(r);
    if (old != kNullLength && std::size_t(s.size()) <= old) {
        // fits in place
        WriteChars(off[r], s);
        // The unused tail is counted as garbage: a 4-character text over one of 10 adds 6.
        garbage += old - std::size_t(s.size());
        SetLength(r, std::uint32_t(s.size()));
        return;
    }
    if (old != kNullLength) garbage += old;
    off[r] = std::uint32_t(PoolSize());
    SetLength(r, std::uint32_t(s.size()));
    PutChars(s.utf16(), std::size_t(s.size()));
    // Compaction copies every live text, so it waits until garbage is both above 4096 characters
    // and more than half of the pool. A pool of 10000 with 5001 dead characters is compacted; one
    // of 5000 with 4000 dead is not.
    if (garbage > 4096 && garbage > PoolSize() / 2) CompactPool();
}

namespace {

// Whether `n` bytes at `a` and `b` are the same, and their copy: eight to sixteen bytes as two
// words that may overlap (a date's or a code's text), others by the library.
inline std::uint64_t WordAt(const std::uint8_t *p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}
inline bool SameBytes(const std::uint8_t *a, const std::uint8_t *b, std::size_t n) {
    // For 10 bytes the words cover bytes 0-7 and 2-9; the overlap is compared twice, which does no
    // harm. Below 8 bytes a word would read past the text.
    if (n >= 8 && n <= 16) return ((WordAt(a) ^ WordAt(b)) | (WordAt(a + n - 8) ^ WordAt(b + n - 8))) == 0;
    return std::memcmp(a, b, n) == 0;
}
inline void CopyBytes(std::uint8_t *to, const std::uint8_t *from, std::size_t n) {
    if (n >= 8 && n <= 16) {
        // Both words are loaded before either is stored, and the two stores agree where they
        // overlap.
        const std::uint64_t head = WordAt(from), tail = WordAt(from + n - 8);
        std::memcpy(to + n - 8, &tail, sizeof tail);
        std::memcpy(to, &head, sizeof head);
        return;
    }
    std::memcpy(to, from, n);
}

}  // namespace

// Sets a text and tells whether the cell changed; false means it already held exactly these
// characters. Short texts that fit over the old bytes are compared and written in one go, the
// others through HoldsText and SetText.
bool Column::ReplaceText(std::size_t r, QStringView s) {
    constexpr std::size_t kShort = 64;
    const std::size_t n = std::size_t(s.size());
    if (!flag && !wideText && n <= kShort) {
        const std::uint32_t old = LengthAt(r);
        std::uint8_t bytes[kShort];
        // The text is encoded into a local buffer, so a character without a byte leaves the stored
        // text untouched and the general way below takes over.
        if (old != kNullLength && n <= old && EncodeBytes(s.utf16(), n, bytes)) {
            std::uint8_t *at = pool8.data() + off[r];
            if (n == old && SameBytes(at, bytes, n)) return false;
            CopyBytes(at, bytes, n);
            // (as SetText writes a text that fits in place)
            garbage += old - n;
            SetLength(r, std::uint32_t(n));
            return true;
        }
    }
    if (HoldsText(r, s)) return false;
    SetText(r, s);
    return true;
}

void Column::WriteChars(std::size_t at, QStringView s) {
    if (!wideText) {
        // (the characters before one without a byte are written over again once widened)
        if (EncodeBytes(s.utf16(), std::size_t(s.size()), pool8.data() + at)) return;
        WidenText();
    }
    std::copy(s.utf16(), s.utf16() + s.size(), pool.begin() + std::ptrdiff_t(at));
}

// Copies the live texts in row order into a new pool and points each offset at its new place.
// Nulls add nothing but get a valid offset as well. Pointers or views into the old pool are dead
// afterwards.
void Column::CompactPool() {
    auto compact = [this](auto &from) {
        std::remove_reference_t<decltype(from)> fresh;
        fresh.reserve(from.size() - garbage);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::uint32_t n = LengthAt(r);
            const std::uint32_t o = off[r];
            off[r] = std::uint32_t(fresh.size());
            if (n != kNullLength) fresh.insert(fresh.end(), from.begin() + o, from.begin() + o + n);
        }
        from = std::move(fresh);
    };
    if (wideText) compact(pool);
    else compact(pool8);
    garbage = 0;
}

// The characters of the old text stay in the pool and are counted as garbage; they have to be
// counted before the length is overwritten. Compaction is left to a later SetText.
void Column::SetTextNull(std::size_t r) {
    if (flag) {
        c1[r] = kFlagNull;
        return;
    }
    if (LengthAt(r) != kNullLength) garbage += LengthAt(r);
    SetLength(r, kNullLength);
}

// Replaces a cell with a value already of the column's type. For a null only the bit is set and
// the old number stays underneath, so readers must ask IsNull before they look at the number.
void Column::Set(std::size_t r, const Value &v) {
    if (IsText()) {
        if (v.isNull()) SetTextNull(r);
        else SetText(r, v.rawText());
        return;
    }
    SetNullBit(r, v.isNull());
    if (v.isNull()) return;
    switch (type) {
    case FieldType::Boolean: u8[r] = v.rawBool() ? 1 : 0; break;
    case FieldType::Date: i32[r] = qint32(v.rawDate()); break;
    case FieldType::DateTime: i64[r] = v.rawDateTime(); break;
    case FieldType::Float: f64[r] = v.rawFloat(); break;
    default: StoreInt(r, v.rawInt()); break;
    }
}

// Adds a copy of a cell without going through a Value. `src` must have the same type, because this
// column's type decides which of its vectors is read, and must be another column, as its pool is
// read while this one grows.
void Column::AppendCellOf(const Column &src, std::size_t r) {
    if (src.IsNull(r)) {
        AppendNull();
        return;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        if (!flag && !src.flag && !wideText && !src.wideText) {
            // one-byte texts on both sides: the bytes themselves
            const std::size_t start = pool8.size();
            const std::uint8_t *from = src.pool8.data() + src.off[r];
            pool8.insert(pool8.end(), from, from + src.LengthAt(r));
            EndPooledText(start);
            break;
        }
        TextBuffer buf;
        AppendText(src.Text(r, buf));
        break;
    }
    case FieldType::Boolean: AppendBool(src.u8[r] != 0); break;
    case FieldType::Date: AppendJulianDay(src.i32[r]); break;
    case FieldType::Float: AppendDouble(src.f64[r]); break;
    default: AppendInt64(src.Int(r)); break;
    }
}

// Like AppendCellOf, but over an existing row, with the same demand on the type of `src`.
void Column::SetCellOf(std::size_t to, const Column &src, std::size_t r) {
    const bool isNull = src.IsNull(r);
    if (IsText()) {
        TextBuffer buf;
        if (isNull) SetTextNull(to);
        else SetText(to, src.Text(r, buf));  // `src` is another column: its text stays where it is
        return;
    }
    SetNullBit(to, isNull);
    if (isNull) return;
    switch (type) {
    case FieldType::Boolean: u8[to] = src.u8[r]; break;
    case FieldType::Date: i32[to] = src.i32[r]; break;
    case FieldType::Float: f64[to] = src.f64[r]; break;
    default: StoreInt(to, src.Int(r)); break;
    }
}

template <typename T> static inline int CdsSign(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Orders two cells of the column: a null comes before every value and equals another null. Texts
// go by CompareText with `flags`, everything else by its stored number.
int Column::CompareCells(std::size_t a, std::size_t b, unsigned flags) const {
    const bool na = IsNull(a), nb = IsNull(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case FieldType::Boolean: return CdsSign(u8[a], u8[b]);
    case FieldType::Date: return CdsSign(i32[a], i32[b]);
    case FieldType::Float: return CdsSign(f64[a], f64[b]);
    case FieldType::String:
    case FieldType::Memo: {
        if (!flag && !wideText) {
            // Texts of the one-byte pool: the characters they begin with alike (the same bytes)
            // weigh alike on every level and decide nothing, so they are passed over where they
            // are kept and only the rest is decoded and compared (sorted texts share long
            // beginnings: codes, numbers, names of one kind).
            const std::uint32_t la = LengthAt(a), lb = LengthAt(b);
            const std::uint8_t *pa = pool8.data() + off[a], *pb = pool8.data() + off[b];
            const std::uint32_t n = std::min(la, lb);
            std::uint32_t i = 0;
            while (i < n && pa[i] == pb[i]) ++i;
            // Equal to the end and of equal length means the same text, so nothing needs decoding.
            // For "A-1001" and "A-1002" five bytes are passed over and only "1" and "2" are
            // compared; if one text begins the other, an empty rest meets a non-empty one.
            if (i == la && la == lb) return 0;
            TextBuffer ba, bb;
            ba.resize(qsizetype(la - i));
            bb.resize(qsizetype(lb - i));
            DecodeBytes(pa + i, la - i, ba.data());
            DecodeBytes(pb + i, lb - i, bb.data());
            return CompareText(QStringView(ba.data(), ba.size()), QStringView(bb.data(), bb.size()), flags);
        }
        TextBuffer ba, bb;
        return CompareText(Text(a, ba), Text(b, bb), flags);
    }
    default: return CdsSign(Int(a), Int(b));
    }
}

// Gives the same order as CompareCells with the second cell replaced by a value, which must
// already be of the column's type.
int Column::CompareCellValue(std::size_t r, const Value &v, unsigned flags) const {
    const bool na = IsNull(r), nb = v.isNull();
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    switch (type) {
    case FieldType::Boolean: return CdsSign(int(u8[r]), v.rawBool() ? 1 : 0);
    case FieldType::Date: return CdsSign(qint64(i32[r]), v.rawDate());
    case FieldType::DateTime: return CdsSign(i64[r], v.rawDateTime());
    case FieldType::Float: return CdsSign(f64[r], v.rawFloat());
    case FieldType::String:
    case FieldType::Memo: {
        TextBuffer buf;
        return CompareText(Text(r, buf), v.rawText(), flags);
    }
    default: return CdsSign(Int(r), v.rawInt());
    }
}

// Equality for detecting a change: texts are compared character by character rather than by
// collation, and null equals only null, not an empty text.
bool Column::SameCell(std::size_t r, const Value &v) const {
    const bool na = IsNull(r);
    if (na || v.isNull()) return na == v.isNull();
    if (IsText()) return HoldsText(r, v.rawText());
    return CompareCellValue(r, v, 0) == 0;
}

// A null holds no text, so the answer is false even when `s` is empty.
bool Column::HoldsText(std::size_t r, QStringView s) const {
    if (flag) {
        const char16_t c = c1[r];
        if (c == kFlagNull) return false;
        return c == kFlagEmpty ? s.isEmpty() : s.size() == 1 && s[0].unicode() == c;
    }
    const std::uint32_t n = LengthAt(r);
    if (n == kNullLength || std::size_t(s.size()) != n) return false;
    if (wideText) return QStringView(pool.data() + off[r], qsizetype(n)) == s;
    // a text of the one-byte pool compared where it is kept, no copy of it decoded
    const std::uint8_t *b = pool8.data() + off[r];
    const char16_t *c = s.utf16();
    for (std::uint32_t i = 0; i < n; ++i)
        if (CharOfByte(b[i]) != c[i]) return false;
    return true;
}

namespace storagekeys {

// Flipping the sign bit makes unsigned order follow signed order: -1 becomes 0x7FFFFFFFFFFFFFFF
// and 0 becomes 0x8000000000000000.
inline std::uint64_t OrderedInt(qint64 v) { return std::uint64_t(v) ^ (std::uint64_t(1) << 63); }

// Maps a double to an unsigned number with the same order. Positive numbers get the top bit set;
// negative ones are inverted, because their bits grow as the number falls. The leading digits are
// 3FFF for -2.0, 400F for -1.0 and BFF0 for 1.0.
inline std::uint64_t OrderedDouble(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits & (std::uint64_t(1) << 63)) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Ranks of primary weights in one byte: the weights of the first 0x500 characters
// (blanks, punctuation, digits, Latin and Cyrillic letters among them) get ranks in their
// order, every other weight the rank of the next ranked weight above it, 255 at most.
// The ranks never reverse the order of weights, so keys built from them order texts as
// CompareText does wherever they differ.
struct RankTable {
    std::vector<std::uint8_t> rank;  // by weight
    RankTable() {
        constexpr std::uint32_t kWeights = 0x11000;
        std::vector<bool> present(kWeights, false);
        for (char16_t u = 0; u < 0x500; ++u) {
            const std::uint32_t w = PrimaryWeight(u);
            if (w < kWeights) present[w] = true;
        }
        // 255 is the default for weights above the last ranked one and for those left once the
        // ranks run out.
        rank.assign(kWeights, 255);
        int next = 1;
        std::vector<std::uint32_t> pending;  // weights waiting for the next ranked one
        for (std::uint32_t w = 1; w < kWeights && next < 255; ++w) {
            if (!present[w]) {
                pending.push_back(w);
                continue;
            }
            // A weight without a rank of its own shares that of the next ranked one. The two then
            // tie in the key, and a tie has to be settled by a full comparison.
            for (std::uint32_t p : pending) rank[p] = std::uint8_t(next);
            pending.clear();
            rank[w] = std::uint8_t(next++);
        }
        // The loop starts at weight 1, so weight 0 would otherwise keep 255 and sort last.
        rank[0] = 0;
    }
};

// The table is built on the first call and shared by all later ones.
inline std::uint8_t RankOf(char16_t c) {
    static const RankTable table;
    const std::uint32_t w = PrimaryWeight(c);
    return w < table.rank.size() ? table.rank[w] : 255;
}

// Packs the ranks of the first 16 characters into two words, the first character in the highest
// byte, so comparing the numbers compares the texts from the left. Places past the end count as 0
// and put a shorter text first. Equal keys do not prove equal texts, since later characters, marks
// and case are not in them.
PrefixKey TextKey(QStringView s) {
    std::uint64_t hi = 0, lo = 0;
    const qsizetype n = s.size() < 16 ? s.size() : 16;
    const char16_t *p = s.utf16();
    for (qsizetype i = 0; i < 16; ++i) {
        const std::uint64_t r = i < n ? RankOf(p[i]) : 0;
        if (i < 8) hi |= r << (56 - 8 * i);
        else lo |= r << (56 - 8 * (i - 8));
    }
    return {hi, lo};
}

}  // namespace storagekeys

// A quick key for ordering rows before the cells themselves are compared. Numbers have 1 in the
// first word and their ordered bits in the second.
PrefixKey Column::KeyOf(std::size_t r) const {
    if (IsNull(r)) return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        TextBuffer buf;
        return storagekeys::TextKey(Text(r, buf));
    }
    case FieldType::Float: return {1, storagekeys::OrderedDouble(f64[r])};
    default: return {1, storagekeys::OrderedInt(Int(r))};
    }
}

// The letter of a primary weight in the order keys: the weights of blanks, punctuation, digits and
// Latin and Cyrillic letters in one byte (1 .. 0xC4, in the order of the weights), every other
// weight (0x1000 and above) as 0xFF and two bytes; 0 is left for the end of a text.
inline std::uint8_t *PutLetter(std::uint8_t *o, std::uint32_t w) {
    if (w <= 0x80) {
        *o++ = std::uint8_t(w);
    } else if (w >= 0x200 && w <= 0x209) {
        *o++ = std::uint8_t(0x81 + (w - 0x200));
    } else if (w >= 0x300 && w <= 0x319) {
        *o++ = std::uint8_t(0x8B + (w - 0x300));
    } else if (w >= 0x400 && w <= 0x43E && (w & 1) == 0) {
        *o++ = std::uint8_t(0xA5 + (w - 0x400) / 2);
    } else {
        // The two bytes are written high byte first behind 0xFF, which is above every one-byte
        // letter. Weight 0x1041 becomes FF 00 41.
        const std::uint32_t e = w - 0x1000;  // weights beyond the table: 0x1000 + a character
        *o++ = 0xFF;
        *o++ = std::uint8_t(e >> 8);
        *o++ = std::uint8_t(e);
    }
    return o;
}

// The pieces of the order key of each character of the one-byte code: its letter (one byte,
// or 0xFF and two bytes), its mark and its case, as PutLetter and CollationWeights give them.
struct ByteKeyPiece {
    std::uint8_t letter[3];
    // `size` is the number of bytes of `letter` in use, 1 or 3.
    std::uint8_t size, mark, upper;
};
// Built once, on the first call, so that writing a key needs one table lookup per stored byte
// instead of a weight calculation.
static const std::array<ByteKeyPiece, 256> &ByteKeyPieces() {
    static const std::array<ByteKeyPiece, 256> pieces = [] {
        std::array<ByteKeyPiece, 256> t{};
        for (int b = 0; b < 256; ++b) {
            std::uint32_t p;
            CollationWeights(CharOfByte(std::uint8_t(b)), p, t[b].mark, t[b].upper);
            t[b].size = std::uint8_t(PutLetter(t[b].letter, p) - t[b].letter);
        }
        return t;
    }();
    return pieces;
}

// Adds the key behind what `out` already holds. The room is made first because WriteSortKey writes
// without checking bounds, and the unused rest is cut off afterwards. SortKeyRoom must therefore
// never be less than the key's real length.
void Column::AppendSortKey(std::size_t r, unsigned flags, bool descending, ColumnVector<std::uint8_t> &out) const {
    const std::size_t start = out.size();
    out.resize(start + SortKeyRoom(r));
    out.resize(std::size_t(WriteSortKey(r, flags, descending, out.data() + start) - out.data()));
}

// Writes a key whose order under a plain byte comparison is the order of the cells, and returns
// the position after it. Integer 5 becomes 01 80 00 00 00 00 00 00 05. The caller provides the
// room.
std::uint8_t *Column::WriteSortKey(std::size_t r, unsigned flags, bool descending, std::uint8_t *o) const {
    std::uint8_t *const start = o;
    auto put = [](std::uint8_t *o, std::uint64_t v, int bytes) {
        // Highest byte first, so that a byte comparison meets the most significant part before the
        // others.
        for (int i = bytes - 1; i >= 0; --i) *o++ = std::uint8_t(v >> (8 * i));
        return o;
    };
    if (IsNull(r)) {
        *o++ = 0;  // null before every value
    } else if (IsText()) {
        // the letters ended by a 0, so that a text comes before the texts it begins; then the
        // marks and, unless case does not count, the cases: a 0 when there is none, else a byte
        // per character
        *o++ = 1;
        bool anyMark = false, anyUpper = false;
        // Called after the letters, when it is known whether there is a mark or a capital at all;
        // a text without them spends one byte on each level instead of one per character.
        auto finish = [&](std::size_t n, auto markOf, auto caseOf) {
            *o++ = 0;
            *o++ = anyMark ? 1 : 0;
            if (anyMark)
                for (std::size_t i = 0; i < n; ++i) *o++ = markOf(i);
            // Without the case level, texts that differ only in case get identical keys.
            if (!(flags & CompareCaseInsensitive)) {
                *o++ = anyUpper ? 1 : 0;
                if (anyUpper)
                    for (std::size_t i = 0; i < n; ++i) *o++ = caseOf(i);
            }
        };
        if (!flag && !wideText) {
            // the bytes of a one-byte pool straight to their pieces; the marks and cases read
            // from the pieces again only when there are any
            const std::array<ByteKeyPiece, 256> &pieces = ByteKeyPieces();
            const std::size_t n = LengthAt(r);
            const std::uint8_t *bytes = pool8.data() + off[r];
            for (std::size_t i = 0; i < n; ++i) {
                const ByteKeyPiece &k = pieces[bytes[i]];
                if (k.size == 1) *o++ = k.letter[0];
                else o = std::copy_n(k.letter, k.size, o);
                anyMark = anyMark || k.mark;
                anyUpper = anyUpper || k.upper;
            }
            finish(n, [&](std::size_t i) { return pieces[bytes[i]].mark; },
                   [&](std::size_t i) { return pieces[bytes[i]].upper; });
        } else {
            // Characters here have no ready pieces, so marks and cases are collected while the
            // letters are written, which saves working out the weights a second time.
            QVarLengthArray<std::uint8_t, 128> marks, cases;
            TextBuffer buf;
            const QStringView s = Text(r, buf);
            const std::size_t n = std::size_t(s.size());
            marks.resize(qsizetype(n));
            cases.resize(qsizetype(n));
            const char16_t *chars = s.utf16();
            for (std::size_t i = 0; i < n; ++i) {
                std::uint32_t p;
                std::uint8_t sec, ter;
                CollationWeights(chars[i], p, sec, ter);
                o = PutLetter(o, p);
                marks[qsizetype(i)] = sec;
                cases[qsizetype(i)] = ter;
                anyMark = anyMark || sec;
                anyUpper = anyUpper || ter;
            }
            finish(n, [&](std::size_t i) { return marks[qsizetype(i)]; },
                   [&](std::size_t i) { return cases[qsizetype(i)]; });
        }
    } else {
        *o++ = 1;
        switch (type) {
        case FieldType::Float: {
            // The two zeros have different bits and would get different keys although they compare
            // as equal.
            const double d = f64[r] == 0 ? 0.0 : f64[r];  // -0 equals 0
            o = put(o, storagekeys::OrderedDouble(d), 8);
            break;
        }
        case FieldType::Boolean: *o++ = u8[r]; break;
        case FieldType::Date: o = put(o, std::uint32_t(i32[r]) ^ 0x80000000u, 4); break;
        default: o = put(o, storagekeys::OrderedInt(Int(r)), 8); break;
        }
    }
    // Inverting each byte reverses the whole order, including the leading byte: null becomes FF
    // and a value starts with FE, so nulls come last. The end of a text becomes FF as well, which
    // puts longer texts before the ones that begin them.
    if (descending)
        for (std::uint8_t *b = start; b < o; ++b) *b = std::uint8_t(~*b);
    return o;
}

// Compares two cells as their ascending keys from WriteSortKey would compare, without building the
// keys. Reversing the result for a descending order is left to the caller.
int Column::CompareAsSortKeys(std::size_t a, std::size_t b, unsigned flags) const {
    if (IsText()) {
        // the same characters stored (each character has one byte or one unit) are the same text
        if (flag) {
            // Two nulls hold the same marker and so are equal here too.
            if (c1[a] == c1[b]) return 0;
        } else if (const std::uint32_t n = LengthAt(a); n == LengthAt(b) && n != kNullLength) {
            const bool same = wideText ? std::memcmp(pool.data() + off[a], pool.data() + off[b], n * sizeof(char16_t)) == 0
                                       : std::memcmp(pool8.data() + off[a], pool8.data() + off[b], n) == 0;
            if (same) return 0;
        }
        return CompareCells(a, b, flags);
    }
    // Only two non-null floats need care. CompareCells would call a NaN equal to every number,
    // whereas the ordered bits give it a fixed place, the same one as in the keys.
    if (type != FieldType::Float || IsNull(a) || IsNull(b)) return CompareCells(a, b, flags);
    // the numbers as their keys hold them (-0 equals 0)
    auto ordered = [](double d) { return storagekeys::OrderedDouble(d == 0 ? 0.0 : d); };
    return CdsSign(ordered(f64[a]), ordered(f64[b]));
}

// The counterpart of KeyOf for a value outside the column; the two must build keys alike, or a
// value would be looked for in the wrong place. Value must already be of the column's type.
PrefixKey Column::KeyOfValue(const Value &v) const {
    if (v.isNull()) return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return storagekeys::TextKey(v.rawText());
    case FieldType::Float: return {1, storagekeys::OrderedDouble(v.rawFloat())};
    case FieldType::Boolean: return {1, storagekeys::OrderedInt(v.rawBool() ? 1 : 0)};
    case FieldType::Date: return {1, storagekeys::OrderedInt(v.rawDate())};
    case FieldType::DateTime: return {1, storagekeys::OrderedInt(v.rawDateTime())};
    default: return {1, storagekeys::OrderedInt(v.rawInt())};
    }
}

// Brings a value to a column's type, as Append and Set expect it. A null stays null and a value of
// the right kind is returned as it is; what cannot be converted throws Error with the value, the
// field and the type.
Value ConvertToType(const Value &v, FieldType type, const QString &fieldName) {
    if (v.isNull()) return v;
    // Stays true on the paths that cannot report a failure, such as a number taken as a date or
    // anything turned into text.
    bool ok = true;
    Value out;
    switch (type) {
    case FieldType::Boolean:
        if (v.kind() == Value::Kind::Bool) return v;
        out = Value(v.toBool(&ok));
        break;
    case FieldType::Integer:
        if (v.kind() == Value::Kind::Int) return v;
        // A blank text means no value for numbers and dates and becomes null instead of an error.
        // Boolean has no such case: there toBool decides.
        if (v.isText() && v.rawText().trimmed().isEmpty()) return Value();
        out = Value(v.toInt(&ok));
        break;
    case FieldType::Float:
        if (v.kind() == Value::Kind::Float) return v;
        if (v.isText() && v.rawText().trimmed().isEmpty()) return Value();
        out = Value(v.toDouble(&ok));
        break;
    case FieldType::Date:
    case FieldType::DateTime: {
        if (v.kind() == Value::Kind::Date && type == FieldType::Date) return v;
        if (v.kind() == Value::Kind::DateTime && type == FieldType::DateTime) return v;
        if (v.isText() && v.rawText().trimmed().isEmpty()) return Value();
        QDateTime dt;
        if (v.isNumber()) {
            // days of the date scale that starts on 30.12.1899
            const double days = v.toDouble();
            // Rounded to whole milliseconds, so a fraction of a day that a double cannot hold
            // exactly does not lose one. 1.5 gives 31.12.1899 12:00.
            const qint64 ms = qint64(std::llround(days * double(kMsPerDay)));
            dt = MsToDateTime(QDate(1899, 12, 30).toJulianDay() * kMsPerDay + ms);
        } else {
            dt = v.toDateTime(&ok);
        }
        // For a Date field the time of day is dropped here, so 1.5 is stored as 31.12.1899.
        if (ok) out = type == FieldType::Date ? Value(dt.date()) : Value(dt);
        break;
    }
    case FieldType::String:
    case FieldType::Memo:
        if (v.isText()) return v;
        out = Value(v.toString());
        break;
    default:
        return v;
    }
    if (!ok)
        throw Error(QStringLiteral("Значение «%1» не подходит для поля %2 (%3)")
                        .arg(v.toString(), fieldName, FieldTypeName(type)));
    return out;
}

}  // namespace cds::detail
