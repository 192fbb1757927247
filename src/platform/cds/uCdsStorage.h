// Column storage of the client data set (internal to the engine).
//
// A record is a row number in every column; rows are never moved or reused while the set
// is open, so a row number is the record's stable id. Texts of a column live in one
// character pool with an offset and a length per row: one byte a character (windows-1251)
// while every text of the column fits that code page, UTF-16 from the first that does not.
// Integer columns keep 32-bit numbers until the first number beyond them.
#pragma once

#include "platform/cds/uCdsTypes.h"

#include <QtCore/QVarLengthArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cds::detail {

constexpr std::uint32_t kNullLength = 0xFFFFFFFFu;

// Memory of a column vector: blocks of several megabytes are laid out for the system's large
// pages where it offers them (a first write then faults once per 2 MiB, not once per 4 KiB).
// Returns nullptr when there is no memory; freed with std::free.
void *AllocateColumnMemory(std::size_t bytes);

// The allocator of column vectors; new elements of a resize are left uninitialised (they
// are written next).
template <typename T> struct ColumnAllocator {
    using value_type = T;
    ColumnAllocator() = default;
    template <typename U> ColumnAllocator(const ColumnAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) {
        if (void *p = AllocateColumnMemory(n ? n * sizeof(T) : 1)) return static_cast<T *>(p);
        throw std::bad_alloc();
    }
    void deallocate(T *p, std::size_t) noexcept { std::free(p); }
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... A> void construct(U *p, A &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
    }
    template <typename U> bool operator==(const ColumnAllocator<U> &) const noexcept { return true; }
};
template <typename T> using ColumnVector = std::vector<T, ColumnAllocator<T>>;
using TextPool = ColumnVector<char16_t>;
using BytePool = ColumnVector<std::uint8_t>;

// Room for a text of a one-byte pool decoded to UTF-16 (see Column::Text).
using TextBuffer = QVarLengthArray<char16_t, 128>;

// The one-byte code of the text pools: the character of a byte, and the byte of a
// character (-1 when the code has none).
namespace onebyte {
// windows-1251; its one unassigned byte (0x98) stands for U+0098, so that every byte has
// a character and no two bytes the same one.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

template <typename T, std::size_t N> struct Table {
    T at[N];
};
constexpr Table<char16_t, 256> MakeChars() {
    Table<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t.at[b] = b < 0x80 ? char16_t(b) : kHighHalf[b - 0x80];
    return t;
}
constexpr Table<std::uint8_t, 0x2200> MakeBytes() {  // 0: none
    Table<std::uint8_t, 0x2200> t{};
    for (int b = 0x80; b < 256; ++b) t.at[kHighHalf[b - 0x80]] = std::uint8_t(b);
    return t;
}
inline constexpr auto kChars = MakeChars();
inline constexpr auto kBytes = MakeBytes();
}  // namespace onebyte
inline char16_t CharOfByte(std::uint8_t b) { return onebyte::kChars.at[b]; }
inline int ByteOfChar(char16_t c) {
    if (c < 0x80) return c;
    if (c >= 0x2200 || !onebyte::kBytes.at[c]) return -1;
    return onebyte::kBytes.at[c];
}

// Decodes `n` bytes of the one-byte code into `to`. Plain ASCII keeps its value and the
// letters А..я (0xC0..0xFF) follow U+0410 in a line, so a block of bytes with none of the
// other characters (0x80..0xBF) is widened sixteen or eight at a time by adding 0x350 to the
// bytes with the high bit; a block holding one of those goes through the table. The last block
// of a text not a multiple of eight long overlaps the one before, never reaching past its end.
inline void DecodeByTable(const std::uint8_t *b, std::size_t n, char16_t *to) {
    for (std::size_t i = 0; i < n; ++i) to[i] = CharOfByte(b[i]);
}
inline void DecodeBytes(const std::uint8_t *b, std::size_t n, char16_t *to) {
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i zero = _mm_setzero_si128(), shift = _mm_set1_epi16(0x350), firstLetter = _mm_set1_epi8(char(0xC0));
        std::size_t at = 0;
        for (; at + 16 <= n; at += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at));
            // as signed bytes, 0x80..0xBF are those below 0xC0 (-64)
            if (_mm_movemask_epi8(_mm_cmplt_epi8(v, firstLetter))) {
                DecodeByTable(b + at, 16, to + at);
                continue;
            }
            const __m128i high = _mm_cmplt_epi8(v, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at),
                             _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_and_si128(_mm_unpacklo_epi8(high, high), shift)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at + 8),
                             _mm_add_epi16(_mm_unpackhi_epi8(v, zero), _mm_and_si128(_mm_unpackhi_epi8(high, high), shift)));
        }
        while (at < n) {
            if (at + 8 > n) at = n - 8;
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(b + at));
            if (_mm_movemask_epi8(_mm_cmplt_epi8(v, firstLetter)) & 0xFF) {
                DecodeByTable(b + at, 8, to + at);
            } else {
                const __m128i high = _mm_cmplt_epi8(v, zero);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at),
                                 _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_and_si128(_mm_unpacklo_epi8(high, high), shift)));
            }
            at += 8;
        }
        return;
    }
#endif
    DecodeByTable(b, n, to);
}

// Encodes `n` characters into bytes of the one-byte code; false where one of them has no byte
// (`to` then holds the bytes of some of the characters before it). Blocks of eight characters below 0x80
// are narrowed at once; a block holding any other goes through the table. The last block of a
// text not a multiple of eight long overlaps the one before, never reaching past its end.
inline bool EncodeByTable(const char16_t *s, std::size_t n, std::uint8_t *to) {
    for (std::size_t i = 0; i < n; ++i) {
        const int b = ByteOfChar(s[i]);
        if (b < 0) return false;
        to[i] = std::uint8_t(b);
    }
    return true;
}
[[gnu::always_inline]] inline bool EncodeBytes(const char16_t *s, std::size_t n, std::uint8_t *to) {
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i high = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
        for (std::size_t at = 0; at < n; at += 8) {
            if (at + 8 > n) at = n - 8;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF) {
                if (!EncodeByTable(s + at, 8, to + at)) return false;
                continue;
            }
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to + at), _mm_packus_epi16(v, v));
        }
        return true;
    }
#endif
    return EncodeByTable(s, n, to);
}

constexpr qint64 kMsPerDay = 86400000;

// Asks the processor to fetch the cache line at `p`. GCC (12, at -O2) drops a __builtin_prefetch
// that runs only under a condition, so on x86 the instruction is written out.
inline void PrefetchLine(const void *p) {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
    __builtin_prefetch(p);
#endif
}

// Gregorian dates by arithmetic, for the file reader and writer. CivilFromJulianDay gives
// years before 1 as 0, -1, ... (astronomical); JulianDayFromCivil takes a date that
// ValidCivil accepts (years 1..9999 and on, as QDate counts them).
void CivilFromJulianDay(qint64 jd, qint64 &y, int &m, int &d);
qint64 JulianDayFromCivil(int y, int m, int d);
bool ValidCivil(int y, int m, int d);

// The primary collation weight of a character (the letter, without mark or case), as
// CompareText orders them.
std::uint32_t PrimaryWeight(char16_t c);

// The three weights of a character as CompareText uses them: the letter, the mark of "ё",
// upper case.
void CollationWeights(char16_t c, std::uint32_t &primary, std::uint8_t &secondary, std::uint8_t &tertiary);

// A 128-bit key that orders cells as CompareCells does wherever the keys differ: equal
// keys say nothing, different keys decide. Texts: ranks of the primary weights of the
// first sixteen characters; numbers and dates: their value; null below everything.
struct PrefixKey {
    std::uint64_t hi = 0, lo = 0;
    bool operator==(const PrefixKey &) const = default;
    bool operator<(const PrefixKey &o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
    PrefixKey Inverted() const { return {~hi, ~lo}; }
};

struct Column {
    FieldType type = FieldType::String;
    int size = 0;
    ColumnVector<qint64> i64;            // Integer once wideInt, DateTime (DateTimeToMs)
    ColumnVector<qint32> i32;            // Date (Julian day), Integer until wideInt
    ColumnVector<double> f64;            // Float
    ColumnVector<std::uint8_t> u8;       // Boolean
    ColumnVector<std::uint64_t> nulls;   // non-text types: bit set = null
    TextPool pool;                       // texts, once wideText
    BytePool pool8;                      // texts until wideText (one byte a character)
    bool wideText = false;
    bool wideInt = false;
    ColumnVector<std::uint32_t> off;
    // Lengths of texts: kLen16Null for null, kLen16Long for a text of 0xFFFE characters or
    // more (its length then kept in longLen).
    ColumnVector<std::uint16_t> len16;
    std::unordered_map<std::uint32_t, std::uint32_t> longLen;
    static constexpr std::uint16_t kLen16Null = 0xFFFF, kLen16Long = 0xFFFE;
    std::uint32_t LengthAt(std::size_t r) const {
        const std::uint16_t l = len16[r];
        if (l == kLen16Null) return kNullLength;
        if (l == kLen16Long) return longLen.at(std::uint32_t(r));
        return l;
    }
    void PushLength(std::uint32_t n) {
        if (n != kNullLength && n >= kLen16Long) longLen[std::uint32_t(len16.size())] = n;
        len16.push_back(n == kNullLength ? kLen16Null : (n >= kLen16Long ? kLen16Long : std::uint16_t(n)));
    }
    void SetLength(std::size_t r, std::uint32_t n) {
        if (len16[r] == kLen16Long) longLen.erase(std::uint32_t(r));
        if (n != kNullLength && n >= kLen16Long) longLen[std::uint32_t(r)] = n;
        len16[r] = n == kNullLength ? kLen16Null : (n >= kLen16Long ? kLen16Long : std::uint16_t(n));
    }
    // Ends a text appended to the pool from `start` on as the next row.
    void EndPooledText(std::size_t start) {
        off.push_back(std::uint32_t(start));
        PushLength(std::uint32_t(PoolSize() - start));
        ++rows;
    }
    // Characters in the pool (either layout: offsets count characters in both).
    std::size_t PoolSize() const { return wideText ? pool.size() : pool8.size(); }
    void ReservePool(std::size_t chars) {
        if (wideText) pool.reserve(chars);
        else pool8.reserve(chars);
    }
    // Appends characters to the pool, moving it to UTF-16 first when one of them has no byte.
    void PutChars(const char16_t *s, std::size_t n);
    // The same for characters given as bytes of Latin-1.
    void PutLatin1(const std::uint8_t *s, std::size_t n);
    // The same for bytes of another one-byte code, `table` giving their characters.
    void PutCoded(const std::uint8_t *s, std::size_t n, const char16_t *table);
    // Moves the pool to UTF-16; moves an Integer column to 64-bit numbers.
    void WidenText();
    void WidenInt();
    // One-character texts (flags "0"/"1"): the character itself, kFlagNull or kFlagEmpty.
    // A longer text arriving later moves the column to the pool.
    bool flag = false;
    ColumnVector<char16_t> c1;
    std::size_t rows = 0;
    std::size_t garbage = 0;  // pool characters no longer referenced

    static constexpr char16_t kFlagNull = 0xFFFF, kFlagEmpty = 0xFFFE;

    explicit Column(FieldType t = FieldType::String, int sz = 0)
        : type(t), size(sz), flag(t == FieldType::String && sz == 1) {}
    bool IsText() const { return type == FieldType::String || type == FieldType::Memo; }

    void Reserve(std::size_t n);
    void Clear();
    // As a new column of its type and size is (and a cleared one): no rows, nothing kept.
    bool IsPristine() const {
        return rows == 0 && garbage == 0 && !wideText && !wideInt && flag == (type == FieldType::String && size == 1) &&
               i64.empty() && i32.empty() && f64.empty() && u8.empty() && nulls.empty() && pool.empty() &&
               pool8.empty() && off.empty() && len16.empty() && longLen.empty() && c1.empty();
    }
    std::size_t Bytes() const;

    bool IsNull(std::size_t r) const {
        if (flag) return c1[r] == kFlagNull;
        if (IsText()) return len16[r] == kLen16Null;
        return NullBit(r);
    }
    // The null bit of a cell of a column that is not text.
    bool NullBit(std::size_t r) const { return (nulls[r >> 6] >> (r & 63)) & 1u; }
    // The text of a cell; a text of a one-byte pool is decoded into `buf`, so the view is
    // valid while `buf` is unchanged and the column too.
    QStringView Text(std::size_t r, TextBuffer &buf) const {
        if (flag) {
            const char16_t c = c1[r];
            if (c >= kFlagEmpty) return {};
            return QStringView(c1.data() + r, 1);
        }
        const std::uint32_t n = LengthAt(r);
        if (n == kNullLength) return {};
        if (wideText) return QStringView(pool.data() + off[r], qsizetype(n));
        // the buffer only grows: a buffer read into row after row is resized only for a longer text
        if (buf.size() < qsizetype(n)) buf.resize(qsizetype(n));
        DecodeBytes(pool8.data() + off[r], n, buf.data());
        return QStringView(buf.data(), qsizetype(n));
    }
    // How the column keeps its cells, as a look-ahead tells them apart (see PrefetchAs).
    enum class Layout : std::uint8_t { Flag, Bytes, Utf16, Int32, Int64, Float, Boolean };
    Layout CellLayout() const {
        if (flag) return Layout::Flag;
        if (IsText()) return wideText ? Layout::Utf16 : Layout::Bytes;
        switch (type) {
        case FieldType::Date: return Layout::Int32;
        case FieldType::Integer: return wideInt ? Layout::Int64 : Layout::Int32;
        case FieldType::Float: return Layout::Float;
        case FieldType::Boolean: return Layout::Boolean;
        default: return Layout::Int64;
        }
    }
    // Asks the processor to fetch the places of the cell `r` (a text's length and offset,
    // not yet its characters) ahead of a comparison.
    void Prefetch(std::size_t r) const { PrefetchAs(CellLayout(), r); }
    // Asks for the characters of the text cell `r`, its places fetched before (see Prefetch).
    void PrefetchText(std::size_t r) const { PrefetchTextAs(CellLayout(), r); }
    // The same with the layout the column had when the caller last asked (CellLayout): a layout
    // the column has left since only makes the processor fetch lines nobody reads.
    void PrefetchAs(Layout layout, std::size_t r) const {
        switch (layout) {
        case Layout::Flag: return PrefetchLine(c1.data() + r);
        case Layout::Bytes:
        case Layout::Utf16:
            PrefetchLine(len16.data() + r);
            return PrefetchLine(off.data() + r);
        case Layout::Int32: PrefetchLine(i32.data() + r); break;
        case Layout::Int64: PrefetchLine(i64.data() + r); break;
        case Layout::Float: PrefetchLine(f64.data() + r); break;
        case Layout::Boolean: PrefetchLine(u8.data() + r); break;
        }
        PrefetchLine(nulls.data() + (r >> 6));
    }
    void PrefetchTextAs(Layout layout, std::size_t r) const {
        if ((layout != Layout::Bytes && layout != Layout::Utf16) || r >= len16.size()) return;
        const std::uint16_t n = len16[r];
        if (n == kLen16Null || n == 0) return;
        const std::size_t at = off[r], last = at + std::min<std::size_t>(n, 256) - 1;
        if (layout == Layout::Utf16) {
            PrefetchLine(pool.data() + at);
            PrefetchLine(pool.data() + last);
        } else {
            PrefetchLine(pool8.data() + at);
            PrefetchLine(pool8.data() + last);
        }
    }
    // Integer: the number; Boolean: 1/0; Date: Julian day; DateTime: ms.
    qint64 Int(std::size_t r) const {
        switch (type) {
        case FieldType::Date: return i32[r];
        case FieldType::Integer: return wideInt ? i64[r] : i32[r];
        case FieldType::Boolean: return u8[r];
        case FieldType::Float: return qint64(f64[r]);
        default: return i64[r];
        }
    }
    double Float(std::size_t r) const {
        return type == FieldType::Float ? f64[r] : double(Int(r));
    }
    // Ms of a date or date-time cell.
    qint64 Ms(std::size_t r) const {
        return type == FieldType::Date ? qint64(i32[r]) * kMsPerDay : i64[r];
    }

    Value Get(std::size_t r) const;
    // `v` must already have the column's kind (see ConvertToType) or be null.
    void Append(const Value &v);
    // Non-null values of the column's own type, without a Value on the way (readers).
    void AppendInt64(qint64 v) { PushInt(v), EndNotNull(); }            // Integer, DateTime (ms)
    void AppendDouble(double v) { f64.push_back(v), EndNotNull(); }     // Float
    void AppendBool(bool v) { u8.push_back(v ? 1 : 0), EndNotNull(); }  // Boolean
    void AppendJulianDay(qint32 jd) { i32.push_back(jd), EndNotNull(); } // Date
    void AppendNull();
    void AppendText(QStringView s);
    // A text of bytes of a one-byte code (see PutCoded) as the next row.
    void AppendCodedText(const std::uint8_t *s, std::size_t n, const char16_t *table);
    // Takes back the last row appended.
    void DropLast();
    void Set(std::size_t r, const Value &v);
    void SetText(std::size_t r, QStringView s);
    // The same where the cell may hold the text already: false, nothing written, where it holds
    // exactly `s` (not null); true where it was written. A short text into the one-byte pool is
    // encoded once, compared with the cell's bytes and copied over them where it fits.
    bool ReplaceText(std::size_t r, QStringView s);
    // Overwrites pool characters from `at` on (moving the pool to UTF-16 when needed).
    void WriteChars(std::size_t at, QStringView s);
    // The cell `r` of `src` (a column of the same type; its layout may differ) as the next
    // row, or into the existing row `to`.
    void AppendCellOf(const Column &src, std::size_t r);
    void SetCellOf(std::size_t to, const Column &src, std::size_t r);

    // Orders two cells: null first. flags: CompareCaseInsensitive for texts.
    int CompareCells(std::size_t a, std::size_t b, unsigned flags) const;
    // Orders two cells as their sort keys (AppendSortKey) order them: as CompareCells, except
    // that a float that is not a number has the place its key gives it instead of equalling
    // every number.
    int CompareAsSortKeys(std::size_t a, std::size_t b, unsigned flags) const;
    // Orders a cell against a value already converted to the column's kind.
    int CompareCellValue(std::size_t r, const Value &v, unsigned flags) const;
    bool SameCell(std::size_t r, const Value &v) const;
    // Whether the text cell `r` holds exactly `s` (not null), compared where it is kept.
    bool HoldsText(std::size_t r, QStringView s) const;
    PrefixKey KeyOf(std::size_t r) const;
    // Appends the whole sort key of a cell: byte strings of cells of one column compare
    // (as unsigned bytes, lexicographically) exactly as CompareCells orders the cells, and
    // none is the beginning of another, so keys of several columns can follow each other.
    // `descending` reverses the order.
    void AppendSortKey(std::size_t r, unsigned flags, bool descending, ColumnVector<std::uint8_t> &out) const;
    // The same written from `o` on, which has room for SortKeyRoom(r) bytes; returns the end.
    std::uint8_t *WriteSortKey(std::size_t r, unsigned flags, bool descending, std::uint8_t *o) const;
    std::size_t SortKeyRoom(std::size_t r) const {
        if (!IsText() || IsNull(r)) return 9;
        return flag ? 10 : 5 * std::size_t(LengthAt(r)) + 5;
    }
    PrefixKey KeyOfValue(const Value &v) const;  // `v` of the column's kind

    // Drops the characters of replaced texts from the pool (offsets change, rows do not).
    void CompactPool();
    // Appends the rows of `other` (a column of the same type).
    void AppendColumn(Column &&other);
    // Moves a one-character column to the pool (before a longer text is stored).
    void LeaveFlagLayout();
    // Joining columns read in pieces: PrepareJoin sizes this empty column for `parts` (in
    // order; their layouts may be changed to agree), then JoinPart copies each part to its
    // place: rows from `rowBase`, texts from `poolBase` (the sizes of the parts before it).
    // JoinPart calls for different parts may run side by side.
    void PrepareJoin(const std::vector<Column *> &parts);
    void JoinPart(const Column &part, std::size_t rowBase, std::size_t poolBase);

private:
    template <typename CharAt> void PutMapped(std::size_t n, CharAt at);
    // A number of an Integer or DateTime column as the next row's / into row `r`.
    void PushInt(qint64 v) {
        if (type == FieldType::Integer && !wideInt) {
            if (v == qint64(qint32(v))) {
                i32.push_back(qint32(v));
                return;
            }
            WidenInt();
        }
        i64.push_back(v);
    }
    void StoreInt(std::size_t r, qint64 v) {
        if (type == FieldType::Integer && !wideInt) {
            if (v == qint64(qint32(v))) {
                i32[r] = qint32(v);
                return;
            }
            WidenInt();
        }
        i64[r] = v;
    }
    bool NarrowInt() const { return type == FieldType::Integer && !wideInt; }
    // Counts the row just stored in a value vector as not null.
    void EndNotNull() {
        const std::size_t w = rows >> 6;
        if (w >= nulls.size()) nulls.push_back(0);
        else nulls[w] &= ~(std::uint64_t(1) << (rows & 63));
        ++rows;
    }
    void AppendNullBits(const Column &other);
    void SetTextNull(std::size_t r);
    void SetNullBit(std::size_t r, bool isNull);
    void GrowNulls();
};

// ".cds" packets straight from and into columns (uCdsFile.cpp). `rows` lists the
// records to write, in order; the file is replaced only when written completely.
// Throw cds::FileError naming the file.
void WritePacketFile(const QString &fileName, const FieldDefs &defs, const std::vector<Column> &cols,
                     const std::vector<std::uint32_t> &rows);
void ReadPacket(const char *data, qsizetype size, const QString &source, FieldDefs &defs,
                std::vector<Column> &cols);
// Reads a packet file (mapped into memory while it is parsed).
void ReadPacketFile(const QString &fileName, FieldDefs &defs, std::vector<Column> &cols);

// Converts `v` to the kind a column of type `type` holds; throws cds::Error (naming
// `fieldName`) when it does not convert. Sizes are not checked here.
Value ConvertToType(const Value &v, FieldType type, const QString &fieldName);

}  // namespace cds::detail
