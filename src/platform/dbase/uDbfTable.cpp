/*
 * Opens, reads and changes dBASE tables: it checks the header, turns field bytes into values and
 * back, and undoes a save that did not finish. Reads take a shared lock on the sentinel byte,
 * refresh the record count and hand visitors TDbfRecord views into a buffer. Changes go through
 * TDbfTransaction, which keeps the writer's lock while it stages record images in memory, then
 * runs Prepare (old bytes to a journal), Apply (memos, records, header, index) and Finish (journal
 * removed). A journal met when a lock is taken makes Recover put the old bytes back. The header's
 * record count and stamp tell whether an index still belongs to the table.
 */
#include "platform/dbase/uDbfTable.h"

#include "platform/dbase/uDbfCodePage.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfKeySearch.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace dbftable {

// The header and the journal hold numbers low byte first, the binary fields high byte first.
// Building them from single bytes works at any alignment and on any processor: the bytes 01 02 00
// 00 read as 0x0201, that is 513.
inline uint32_t GetLE32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint16_t GetLE16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
inline void PutLE32(unsigned char* p, uint32_t v) { p[0] = uchar(v); p[1] = uchar(v >> 8); p[2] = uchar(v >> 16); p[3] = uchar(v >> 24); }
inline void PutLE16(unsigned char* p, uint16_t v) { p[0] = uchar(v); p[1] = uchar(v >> 8); }
inline uint32_t GetBE32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }
inline void PutBE32(unsigned char* p, uint32_t v) { p[0] = uchar(v >> 24); p[1] = uchar(v >> 16); p[2] = uchar(v >> 8); p[3] = uchar(v); }

constexpr const char* LangDriverName7 = "dB866ru0";
// 4 MiB, the size at which Pack writes out its batch of kept records.
constexpr int ScanChunk = 1 << 22;
// Records read at a time by a scan: a block that stays in the processor's cache while its
// records are decoded.
constexpr int ScanBlock = 1 << 18;

// The width of the fields whose values are binary or of one fixed form; 0 for the others.
int FixedLength(char t)
{
    switch (t) {
    case 'D': return 8;
    case 'L': return 1;
    case 'I': case '+': return 4;
    case 'O': case '@': return 8;
    default: return 0;
    }
}

// A version outside this list makes ReadStructure refuse the file. Those whose low three bits are
// 4 (0x04 and 0x8C) are read with the dBase7 header layout, the others with the dBase4 one.
bool KnownVersion(int v) { return v == 0x03 || v == 0x83 || v == 0x8B || v == 0x04 || v == 0x8C || v == 0x43 || v == 0xCB; }
// Create and ReadStructure share this list. The types of the second row pass at the dBase7 level
// only; in a dBase4 table such a field description makes the file count as corrupt.
bool KnownType(char t, TDbfLevel level)
{
    switch (t) {
    case 'C': case 'N': case 'F': case 'D': case 'L': case 'M': return true;
    case 'I': case '+': case 'O': case '@': case 'B': case 'G': return level == TDbfLevel::dBase7;
    default: return false;
    }
}

// The usual field in one pass (TDbfPlainNumber); anything else: false, the general path.
bool ParsePlainNumber(const char* p, int len, double& out)
{
    TDbfPlainNumber n;
    if (!n.Scan(p, len))
        return false;
    out = n.Value();
    return true;
}

// Parses the digits of an N/F field; false for a blank field.
bool ParseNumber(const char* p, int len, double& out)
{
    if (ParsePlainNumber(p, len, out))
        return true;
    char buf[64];
    int n = 0;
    // Blanks, NULs and asterisks are dropped wherever they stand, so a field filled with asterisks
    // ends with n == 0 and counts as blank. At most 63 characters are kept, which leaves room for
    // the closing NUL. " 1 234,5" becomes "1234.5".
    for (int i = 0; i < len && n < 63; ++i) {
        const char c = p[i];
        if (c == ' ' || c == '\0' || c == '*')
            continue;
        buf[n++] = c == ',' ? '.' : c;
    }
    if (n == 0)
        return false;
    buf[n] = '\0';
    // Fast path for plain integers.
    bool neg = false;
    int i = 0;
    if (buf[0] == '-') { neg = true; i = 1; } else if (buf[0] == '+') i = 1;
    long long v = 0;
    // Eighteen digits reach 999999999999999999 at most, below the limit of a long long, so the
    // loop needs no overflow test. A lone sign leaves i == n and falls through to from_chars,
    // which rejects it.
    bool plain = i < n && n - i <= 18;  // more digits than a long long holds go the slow way
    if (plain) {
        for (int k = i; k < n; ++k) {
            if (buf[k] < '0' || buf[k] > '9') { plain = false; break; }
            v = v * 10 + (buf[k] - '0');
        }
    }
    if (plain) {
        out = double(neg ? -v : v);
        return true;
    }
    // Not strtod: it reads the decimal separator of the process locale ("," under ru_RU).
    const char* first = buf[0] == '+' ? buf + 1 : buf;
    // from_chars takes a leading minus but no plus, hence the skip above. It stops at the first
    // character it cannot use and the number before it counts: "12-3" gives 12, while text that
    // starts with no number gives false.
    const auto [end, ec] = std::from_chars(first, buf + n, out);
    return ec == std::errc() && end != first;
}

// The block number of a memo field, 0 for none; false when the field holds no block number
// (a fraction, or beyond the 32 bits of a block number).
bool ParseMemoBlock(const char* p, int len, uint32_t& block)
{
    double v = 0;
    block = 0;
    if (!ParseNumber(p, len, v) || v <= 0)
        return true;
    // Written as !(v <= max) so that a NaN fails too. The test must come before the cast, because
    // converting a double beyond the range of uint32_t is undefined. 12.5 and 4294967296 are
    // refused here; a blank, zero or negative field has already returned block 0.
    if (!(v <= 4294967295.0) || v != std::floor(v))
        return false;
    block = uint32_t(v);
    return true;
}

// The journal lies beside the table under the same base name. Its mere presence makes LockShared
// and a new transaction call Recover.
QString JournalPathOf(const TDbfTable& t) { return t.CompanionPath("JNL"); }

// Tells a whole journal from a torn one. Prepare appends the sum over all the bytes before it, and
// Recover computes it again over the same length, so both must keep these constants and this order
// of xor and multiply. The product wraps modulo 2^64, which unsigned arithmetic defines; len may
// not exceed the size of data.
uint64_t Fnv64(const QByteArray& data, int len)
{
    uint64_t h = 1469598103934665603ULL;
    for (int i = 0; i < len; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ULL;
    }
    return h;
}

void AppendU32(QByteArray& b, uint32_t v) { unsigned char t[4]; PutLE32(t, v); b.append(reinterpret_cast<char*>(t), 4); }
void AppendU64(QByteArray& b, uint64_t v) { AppendU32(b, uint32_t(v)); AppendU32(b, uint32_t(v >> 32)); }

// A cursor over the bytes of a journal. A read past the end clears Ok and returns zero or nothing
// without moving Pos, so a caller may read several values and test Ok once. The array is held by
// reference and must outlive the reader.
struct TJournalReader
{
    const QByteArray& B;
    int Pos = 0;
    bool Ok = true;
    uint32_t U32() { if (Pos + 4 > B.size()) { Ok = false; return 0; } const uint32_t v = GetLE32(reinterpret_cast<const unsigned char*>(B.constData()) + Pos); Pos += 4; return v; }
    // Two statements, because the order in which the operands of one expression are evaluated is
    // not fixed and the low half must be read first, as AppendU64 wrote it.
    uint64_t U64() { const uint64_t lo = U32(); const uint64_t hi = U32(); return lo | hi << 32; }
    // The sum is taken in 64 bits, so that a garbage length such as 0xFFFFFFFF fails the test
    // instead of wrapping round it.
    QByteArray Bytes(uint32_t n) { if (Pos + int64_t(n) > B.size()) { Ok = false; return {}; } QByteArray r = B.mid(Pos, int(n)); Pos += int(n); return r; }
};

constexpr char JournalMagic[] = "DNJRNL01";

// 0 means no crash. Point 1 lies after the journal is written, 2 after the records but before the
// header, 3 after the header but before the index, 4 after Apply but before Finish. _exit runs no
// destructors, so the files stay as a killed process would leave them.
int CrashPoint = 0;
inline void CrashAt(int point)
{
    if (CrashPoint == point)
        ::_exit(86);
}
constexpr char JournalTrailer[] = "COMMIT!!";

} // namespace dbftable

using namespace dbftable;

void DbfSetCrashPointForTests(int point) { CrashPoint = point; }

// ---------------------------------------------------------------- encoding of values

void DbfEncodeValue(const TDbfFieldDef& f, char* dst, const QVariant& value, uint32_t memoBlock)
{
    // Fills the whole width of the field at dst, which must have that room. Null has a form for
    // each type: spaces for texts, numbers, dates and memos, '?' for a logical, zero bytes for the
    // binary types. TDbfRecord::IsNull looks for these same forms, so the two must change
    // together.
    const bool isNull = !value.isValid() || value.isNull();
    auto fail = [&](const QString& why) {
        throw EDbfError(dbeValue, QStringLiteral("Значение не помещается в поле %1: %2").arg(f.Name, why));
    };
    switch (f.Type) {
    case 'C': {
        std::memset(dst, ' ', size_t(f.Length));
        if (isNull)
            return;
        // A flag written into a text (a column that was logical before a restructuring) keeps the
        // text the data layer gives flags, not the word "true".
        const QByteArray b = value.typeId() == QMetaType::Bool ? QByteArray(value.toBool() ? "1" : "0")
                                                                : DbfEncode(value.toString());
        // Text longer than the field is cut to its width without an error; shorter text keeps the
        // spaces laid down above.
        std::memcpy(dst, b.constData(), size_t(std::min<int>(b.size(), f.Length)));
        return;
    }
    case 'N':
    case 'F': {
        std::memset(dst, ' ', size_t(f.Length));
        if (isNull)
            return;
        bool ok = true;
        double v = 0;
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return;
            v = s.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" не число").arg(s));
        } else if (value.typeId() == QMetaType::Bool) {
            v = value.toBool() ? 1 : 0;
        } else {
            v = value.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("не число"));
        }
        if (!std::isfinite(v))
            fail(QStringLiteral("не число"));
        // Rounds to the decimals of the field: 3.14159 with two decimals gives "3.14", which is
        // then set against the right edge of the field.
        QByteArray text = QByteArray::number(v, 'f', f.Decimals);
        // Rounding can leave a minus on a zero: -0.004 with two decimals gives "-0.00", which is
        // stored as "0.00".
        if (text.startsWith("-") && text.toDouble() == 0)
            text.remove(0, 1);
        // A number that is too wide throws instead of losing digits. With length 5 and two
        // decimals, 1234.5 becomes "1234.50", seven characters, and is refused.
        if (text.size() > f.Length)
            fail(QString::fromLatin1(text));
        std::memcpy(dst + (f.Length - text.size()), text.constData(), size_t(text.size()));
        return;
    }
    case 'D': {
        std::memset(dst, ' ', 8);
        if (isNull)
            return;
        QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return;
            d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
            if (!d.isValid())
                d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        }
        // What yields no date leaves the field blank. An error comes only for a valid date outside
        // the years 1 to 9999, since the field has four digits for the year.
        if (!d.isValid())
            return;
        if (d.year() < 1 || d.year() > 9999)
            fail(d.toString(Qt::ISODate));
        const QByteArray t = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        std::memcpy(dst, t.constData(), 8);
        return;
    }
    case 'L': {
        if (isNull) { dst[0] = '?'; return; }
        bool b = false;
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toUpper();
            // Any other text, the empty one included, is stored as F; only a null value gives '?'.
            b = s == QLatin1String("1") || s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("TRUE");
        } else {
            b = value.toBool();
        }
        dst[0] = b ? 'T' : 'F';
        return;
    }
    case 'M':
    case 'B':
    case 'G': {
        std::memset(dst, ' ', size_t(f.Length));
        // For memo types the value is ignored: the caller stores the data and passes the number of
        // its first block. Zero leaves the field blank, which ParseMemoBlock reads as no memo.
        if (memoBlock == 0)
            return;
        const QByteArray t = QByteArray::number(memoBlock);
        if (t.size() > f.Length)
            fail(QString::fromLatin1(t));
        std::memcpy(dst + (f.Length - t.size()), t.constData(), size_t(t.size()));
        return;
    }
    case 'I':
    case '+': {
        std::memset(dst, 0, 4);
        if (isNull)
            return;
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || d < -2147483648.0 || d > 2147483647.0)
            fail(value.toString());
        // The sign bit is flipped and the high byte goes first, so that stored bytes compare in
        // the order of the numbers: 1 is 80 00 00 01 and -1 is 7F FF FF FF. Fractions are rounded
        // by llround, 2.5 to 3. Zero bytes stand for null, which is also the code the lowest
        // 32-bit number would get.
        PutBE32(reinterpret_cast<unsigned char*>(dst), uint32_t(int32_t(std::llround(d))) ^ 0x80000000u);
        return;
    }
    case 'O': {
        std::memset(dst, 0, 8);
        if (isNull)
            return;
        double d = value.toDouble();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // Makes the bit pattern of a double sort as plain bytes: a positive number gets its top
        // bit set, a negative one has all its bits inverted, so that larger negatives come first.
        // 1.0 turns from 3FF0... into BFF0..., -1.0 from BFF0... into 400F....
        bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
        for (int i = 0; i < 8; ++i)
            dst[i] = char(bits >> (56 - 8 * i));
        return;
    }
    case '@': {
        std::memset(dst, 0, 8);
        if (isNull)
            return;
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!dt.isValid())
            return;
        // The Julian day number, then the milliseconds since midnight, both high byte first and
        // without a flipped sign bit. One second past midnight on 1 January 2000 is stored as
        // 2451545 and 1000. A plain date was turned into the start of its day above.
        PutBE32(reinterpret_cast<unsigned char*>(dst), uint32_t(dt.date().toJulianDay()));
        PutBE32(reinterpret_cast<unsigned char*>(dst + 4), uint32_t(dt.time().msecsSinceStartOfDay()));
        return;
    }
    default:
        fail(QStringLiteral("тип поля %1 не поддерживается").arg(QChar::fromLatin1(f.Type)));
    }
}

// ---------------------------------------------------------------- records

bool TDbfRecord::IsNull(int field) const
{
    // Mirrors the null forms of DbfEncodeValue. A text field is never null: a blank one is an
    // empty text. Files with a space or a zero byte in a logical field are read as null there as
    // well.
    const TDbfFieldDef& f = FTable->FFields[size_t(field)];
    const char* p = FData + f.Offset;
    switch (f.Type) {
    case 'C':
        return false;
    case 'L':
        return p[0] == '?' || p[0] == ' ' || p[0] == '\0';
    case 'I': case '+': case 'O': case '@': {
        for (int i = 0; i < f.Length; ++i)
            if (p[i] != '\0')
                return false;
        return true;
    }
    default:
        for (int i = 0; i < f.Length; ++i)
            if (p[i] != ' ' && p[i] != '\0')
                return false;
        return true;
    }
}

QString TDbfRecord::Text(int field) const
{
    const TDbfFieldDef& f = FTable->FFields[size_t(field)];
    return DbfDecode(FData + f.Offset, f.Length);
}

double TDbfRecord::Number(int field, bool* isNull) const
{
    // A null field gives 0; isNull, which may be left out, tells it from a stored zero. Types
    // without a case of their own go through ParseNumber, so digits in a text field are read as a
    // number too.
    const TDbfFieldDef& f = FTable->FFields[size_t(field)];
    const char* p = FData + f.Offset;
    double v = 0;
    bool null = false;
    switch (f.Type) {
    case 'I': case '+':
        null = IsNull(field);
        v = null ? 0 : double(int32_t(GetBE32(reinterpret_cast<const unsigned char*>(p)) ^ 0x80000000u));
        break;
    case 'O': {
        null = IsNull(field);
        if (!null) {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = bits << 8 | static_cast<unsigned char>(p[i]);
            // Undoes the encoding: a set top bit marks a positive number and is cleared, otherwise
            // all the bits are inverted back.
            bits = (bits & 0x8000000000000000ULL) ? (bits & ~0x8000000000000000ULL) : ~bits;
            std::memcpy(&v, &bits, 8);
        }
        break;
    }
    default:
        null = !ParseNumber(p, f.Length, v);
    }
    if (isNull)
        *isNull = null;
    return v;
}

QDate TDbfRecord::Date(int field) const
{
    qint64 jd = 0;
    return JulianDay(field, jd) ? QDate::fromJulianDay(jd) : QDate();
}

bool TDbfRecord::JulianDay(int field, qint64& jd) const
{
    // The field must be of type D or @, whose width of eight bytes ReadStructure has enforced. For
    // @ the day number is stored as such; for D it is computed from the digits, without building a
    // QDate.
    const TDbfFieldDef& f = FTable->FFields[size_t(field)];
    const char* p = FData + f.Offset;
    if (f.Type == '@') {
        if (IsNull(field))
            return false;
        jd = GetBE32(reinterpret_cast<const unsigned char*>(p));
        return true;
    }
    unsigned g[8];
    bool digits = true;
    for (int i = 0; i < 8; ++i) {
        // Unsigned arithmetic makes one comparison enough: a character below '0', such as a space,
        // wraps to a huge number and fails the test for a digit. A blank date is therefore refused
        // here and needs no null test of its own.
        g[i] = unsigned(static_cast<unsigned char>(p[i])) - '0';
        digits = digits && g[i] < 10u;
    }
    if (!digits)
        return false;
    const int y = int(g[0] * 1000 + g[1] * 100 + g[2] * 10 + g[3]), m = int(g[4] * 10 + g[5]), d = int(g[6] * 10 + g[7]);
    // the proleptic Gregorian calendar as QDate has it: no year 0
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    // The year is counted from March, so that the leap day falls at its end. For 1 January 2000: a
    // = 1, yy = 6799, mm = 10, and the sum 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 gives
    // 2451545.
    const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    jd = d + (153 * mm + 2) / 5 + 365 * qint64(yy) + yy / 4 - yy / 100 + yy / 400 - 32045;
    return true;
}

bool TDbfRecord::PlainInteger(int field, qint64& v) const
{
    const TDbfFieldDef& f = FTable->FFields[size_t(field)];
    // A short way to a whole number that avoids the double. False does not mean null: it covers
    // other types, fractions and whatever the one-pass scan does not take, and the caller then has
    // to use Number or Value.
    if (f.Type != 'N' && f.Type != 'F')
        return false;
    TDbfPlainNumber n;
    if (!n.Scan(FData + f.Offset, f.Length) || n.Decimals > 0)
        return false;
    v = n.Whole();
    return true;
}

QVariant TDbfRecord::Value(int field) const
{
    const TDbfFieldDef& f = FTable->FFields[size_t(field)];
    const char* p = FData + f.Offset;
    switch (f.Type) {
    case 'C':
        return Text(field);
    case 'N': case 'F': case 'I': case '+': case 'O': {
        bool null = false;
        const double v = Number(field, &null);
        if (null)
            return {};
        if (f.IsInteger()) {
            // Written so that a NaN fails as well. The test has to stand before the cast, since
            // converting a double beyond the range of int is undefined.
            if (!(v >= -2147483648.0 && v <= 2147483647.0))
                ThrowOutOfRange(field);
            return QVariant(int(v));
        }
        // Below 9.0e15, which is under 2^53 = 9007199254740992, a double holds every whole number
        // exactly, so the value can go out as a qint64 without loss. Larger ones stay doubles.
        if (f.Type != 'O' && f.Decimals == 0 && std::fabs(v) < 9.0e15)
            return QVariant(qint64(v));
        return QVariant(v);
    }
    case 'D': {
        const QDate d = Date(field);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case '@': {
        if (IsNull(field))
            return {};
        const QDate d = Date(field);
        const QTime t = QTime::fromMSecsSinceStartOfDay(int(GetBE32(reinterpret_cast<const unsigned char*>(p + 4))));
        return QVariant(QDateTime(d, t));
    }
    case 'L':
        if (IsNull(field))
            return {};
        return QVariant(p[0] == 'T' || p[0] == 't' || p[0] == 'Y' || p[0] == 'y');
    case 'M': case 'B': case 'G': {
        uint32_t block = 0;
        if (!ParseMemoBlock(p, f.Length, block))
            ThrowOutOfRange(field);
        // A field without a memo gives an empty text or byte array here, not a null value,
        // although IsNull reports it as null.
        if (block == 0)
            return f.Type == 'M' ? QVariant(QString()) : QVariant(QByteArray());
        return FTable->MemoValue(block, f.Type == 'M');
    }
    }
    return {};
}

void TDbfRecord::ThrowOutOfRange(int field) const
{
    throw EDbfError(dbeCorrupt,
                    QStringLiteral("Файл таблицы повреждён: запись %1, значение поля %2 вне допустимого диапазона")
                        .arg(FRecNo)
                        .arg(FTable->FFields[size_t(field)].Name),
                    FTable->Path());
}

// ---------------------------------------------------------------- table

TDbfTable::TDbfTable(const QString& path) : FPath(path) {}

// May still write the index file: Close saves a set that is ahead of its file and swallows the
// errors of that attempt.
TDbfTable::~TDbfTable() { Close(); }

QString TDbfTable::BaseName() const { return QFileInfo(FPath).completeBaseName(); }

QString TDbfTable::CompanionPath(const char* ext) const
{
    // The extension follows the case of the table's own: "data/ORDERS.dbf" with "JNL" gives
    // "data/ORDERS.jnl", while "data/ORDERS.DBF" gives "data/ORDERS.JNL". A bare file name gets no
    // directory put before it.
    const QFileInfo fi(FPath);
    const QString suffix = fi.suffix();
    QString e = QString::fromLatin1(ext);
    if (!suffix.isEmpty() && suffix == suffix.toLower())
        e = e.toLower();
    const QString dir = fi.path();
    return (dir == QLatin1String(".") && !FPath.startsWith(QLatin1String("./")) ? QString() : dir + QLatin1Char('/'))
           + fi.completeBaseName() + QLatin1Char('.') + e;
}

void TDbfTable::ThrowCorrupt(const QString& reason) const
{
    throw EDbfError(dbeCorrupt, QStringLiteral("Файл таблицы повреждён: ") + reason, FPath);
}

int TDbfTable::FieldIndex(const QString& name) const
{
    // Statements name fields as the table stores them (upper case): found by the hash; a name in
    // another case by comparing the names.
    if (const auto it = FFieldIndex.constFind(name); it != FFieldIndex.constEnd())
        return *it;
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TDbfTable::Create(const QString& path, const std::vector<TDbfFieldDef>& fieldsIn, TDbfLevel level)
{
    if (fieldsIn.empty())
        throw EDbfError(dbeSyntax, QStringLiteral("Таблица без полей"), path);
    std::vector<TDbfFieldDef> fields = fieldsIn;
    bool memo = false;
    // Starts at 1 because byte 0 of a record is its deletion flag: ' ' for a live record, '*' for
    // a deleted one. The offset of the first field is therefore 1.
    int recLen = 1;
    for (auto& f : fields) {
        f.Name = f.Name.trimmed().toUpper();
        const int maxName = level == TDbfLevel::dBase7 ? 31 : 10;
        if (f.Name.isEmpty())
            throw EDbfError(dbeSyntax, QStringLiteral("Недопустимое имя поля \"%1\"").arg(f.Name), path);
        if (f.Name.size() > maxName)
            throw EDbfError(dbeSyntax, QStringLiteral("Имя поля \"%1\" длиннее %2 знаков").arg(f.Name).arg(maxName), path);
        if (!KnownType(f.Type, level))
            throw EDbfError(dbeSyntax, QStringLiteral("Тип поля %1 недопустим на уровне %2").arg(QChar::fromLatin1(f.Type)).arg(int(level)), path);
        switch (f.Type) {
        case 'D': f.Length = 8; f.Decimals = 0; break;
        case 'L': f.Length = 1; f.Decimals = 0; break;
        // Ten digits are just enough for the largest 32-bit block number, 4294967295.
        case 'M': case 'B': case 'G': f.Length = 10; f.Decimals = 0; memo = true; break;
        case 'I': case '+': f.Length = 4; f.Decimals = 0; break;
        case 'O': case '@': f.Length = 8; f.Decimals = 0; break;
        case 'C':
            if (f.Length < 1 || f.Length > 254)
                throw EDbfError(dbeSyntax, QStringLiteral("Недопустимая длина поля %1").arg(f.Name), path);
            f.Decimals = 0;
            break;
        default:
            // Two places are kept for the point and one digit before it: a field of length 5 may
            // have three decimals, as in "1.234".
            if (f.Length < 1 || f.Length > 20 || f.Decimals < 0 || (f.Decimals > 0 && f.Decimals > f.Length - 2))
                throw EDbfError(dbeSyntax, QStringLiteral("Недопустимая длина поля %1").arg(f.Name), path);
        }
        f.Offset = recLen;
        recLen += f.Length;
    }
    const bool l7 = level == TDbfLevel::dBase7;
    const int descSize = l7 ? 48 : 32;
    const int prefix = l7 ? 68 : 32;
    // The last byte is for the end mark 0x0D. Three fields at the dBase4 level give 32 + 96 + 1 =
    // 129 bytes.
    const int headerLen = prefix + descSize * int(fields.size()) + 1;
    QByteArray h(headerLen, '\0');
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    p[0] = uchar(l7 ? (memo ? 0x8C : 0x04) : (memo ? 0x8B : 0x03));
    const QDate today = QDate::currentDate();
    p[1] = uchar(today.year() - 1900);
    p[2] = uchar(today.month());
    p[3] = uchar(today.day());
    PutLE32(p + 4, 0);
    PutLE16(p + 8, uint16_t(headerLen));
    PutLE16(p + 10, uint16_t(recLen));
    p[29] = CodePage866;
    if (l7)
        std::memcpy(p + 32, LangDriverName7, std::strlen(LangDriverName7));
    for (size_t i = 0; i < fields.size(); ++i) {
        unsigned char* d = p + prefix + descSize * int(i);
        const QByteArray name = DbfEncode(fields[i].Name);
        // The name is cut one short of its slot (31 of 32 bytes, 10 of 11), and the header was
        // filled with zeros, so a NUL ends it, which is where ReadStructure stops.
        if (l7) {
            std::memcpy(d, name.constData(), size_t(std::min<int>(name.size(), 31)));
            d[32] = uchar(fields[i].Type);
            d[33] = uchar(fields[i].Length);
            d[34] = uchar(fields[i].Decimals);
        } else {
            std::memcpy(d, name.constData(), size_t(std::min<int>(name.size(), 10)));
            d[11] = uchar(fields[i].Type);
            d[16] = uchar(fields[i].Length);
            d[17] = uchar(fields[i].Decimals);
        }
    }
    p[headerLen - 1] = 0x0D;
    h.append('\x1A');

    // Write beside and move into place, so that a table is never seen half created.
    const QString tmp = path + QStringLiteral(".new");
    {
        TDbfFile f;
        if (!f.Open(tmp, TDbfFile::omReadWriteCreate) || !f.Truncate(0) || !f.WriteAt(0, h.constData(), h.size()) || !f.Sync())
            throw EDbfError(dbeIo, QStringLiteral("Не удалось создать таблицу: ") + DbfSystemErrorText(f.LastError()), path);
    }
    // Not opened; it only serves to work out the names of the companion files.
    TDbfTable probe(path);
    if (memo)
        TDbfMemoFile::Create(probe.CompanionPath("DBT"), probe.BaseName());
    // Files of an earlier table with this name must go before the new table is in place: an old
    // journal would have its images written over the new file at the first read.
    QFile::remove(probe.CompanionPath("JNL"));
    QFile::remove(probe.CompanionPath("MDX"));
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0)
        throw EDbfError(dbeIo, QStringLiteral("Не удалось создать таблицу: ") + DbfSystemErrorText(errno), path);
}

void TDbfTable::Open(const TDbfOpenOptions& options)
{
    Close();
    FOptions = options;
    if (!QFileInfo::exists(FPath))
        throw EDbfError(dbeNotFound, QStringLiteral("Таблица не найдена"), FPath);
    // Writes of the journal recovery need the file writable even for readers.
    if (!FFile.Open(FPath, TDbfFile::omReadWrite) && !FFile.Open(FPath, TDbfFile::omRead))
        throw EDbfError(dbeIo, QStringLiteral("Не удалось открыть таблицу: ") + DbfSystemErrorText(FFile.LastError()), FPath);
    try {
        FStructureStale = false;
        FLockDepth = 0;
        FWriterDepth = 0;
        // The order matters. A pack that was cut short may still replace the table and its memo
        // file, so it is finished before anything is read. LockShared then undoes a save that
        // died, and only after that does the header hold what ReadStructure should see.
        FinishPack();
        LockShared();
        ReadStructure();
        Unlock();
        FinishIndexSave();
    } catch (...) {
        FFile.Close();
        FMemo.reset();
        throw;
    }
}

void TDbfTable::FinishIndexSave()
{
    // A save of the index writes the whole file beside the index (".MDX.new") and moves it into
    // place, under the writer's lock. One found with that lock free was left by a save that was
    // killed: when it is whole and made for the table as the header now stands (no journal left
    // to undo the save it belonged to), the move is finished; otherwise it goes, and the index in
    // place serves (rebuilt from the records when it is behind). Nothing but derived keys is lost.
    const QString ip = CompanionPath("MDX");
    const QString tmp = ip + QStringLiteral(".new");
    // TryLock does not wait: when the writer's byte is taken, the file belongs to a save that is
    // still running and is left alone.
    if (!QFileInfo::exists(tmp) || FFile.ReadOnly() || FFile.TryLock(WriterOffset, 1, true) != 0)
        return;
    try {
        bool current = false;
        // Looked at again under the lock, because its owner may have moved the file into place
        // between the first look and the lock.
        if (QFileInfo::exists(tmp) && !JournalExists()) {
            RefreshCount();
            try {
                current = TDbfIndexSet::Load(*this, tmp)->Matches(FCount, FStamp);
            } catch (const EDbfError&) {
                current = false;   // cut short while it was written
            }
        }
        if (!current || std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(ip).constData()) != 0)
            QFile::remove(tmp);
    } catch (...) {
        FFile.Unlock(WriterOffset, 1);
        throw;
    }
    FFile.Unlock(WriterOffset, 1);
}

void TDbfTable::Close()
{
    // Commits keep the index in memory between writes of its file: the file is written here
    // when it is behind, under the writer's lock (nobody saves meanwhile) and only while the
    // set still matches the table (no other program saved since our last commit, nothing to
    // undo, the file not replaced by a rebuild). Otherwise it stays behind and whoever loads
    // it rebuilds it from the table.
    if (FIndexes && FIndexes->Unsaved() && FFile.IsOpen() && !FFile.ReadOnly() && FLockDepth == 0 && FWriterDepth == 0) {
        // Remembers whether LockWriter got through, because it resets its own depth when it fails
        // and must not be released then. An error while saving is dropped: the keys can be rebuilt
        // from the records.
        bool locked = false;
        try {
            LockWriter();
            locked = true;
            if (!FileReplaced() && !JournalExists()) {
                RefreshCount();
                const QString ip = CompanionPath("MDX");
                if (FMdxFlag && QFileInfo::exists(ip) && FIndexes->Matches(FCount, FStamp))
                    FIndexes->Save(ip, FCount, FStamp);
            }
        } catch (...) {
        }
        if (locked)
            UnlockWriter();
    }
    FIndexes.reset();
    FMemo.reset();
    FFile.Close();
    FLockDepth = 0;
    FWriterDepth = 0;
}

void TDbfTable::ReadStructure()
{
    // Open and AcquireSentinel call this under the sentinel lock, so that no save changes the
    // header between its reads. Scans compute their file offsets from the lengths checked here, so
    // a table that fails a check must not stay in use.
    const int64_t size = FFile.Size();
    unsigned char h[32];
    if (size < 32 || !FFile.ReadAt(0, h, 32))
        ThrowCorrupt(QStringLiteral("файл короче заголовка"));
    FVersion = h[0];
    if (!KnownVersion(FVersion))
        ThrowCorrupt(QStringLiteral("неизвестная версия 0x%1").arg(FVersion, 2, 16, QLatin1Char('0')));
    FLevel = (FVersion & 0x07) == 0x04 ? TDbfLevel::dBase7 : TDbfLevel::dBase4;
    FCount = GetLE32(h + 4);
    FHeaderLength = GetLE16(h + 8);
    FRecordLength = GetLE16(h + 10);
    // Apply and Pack each write the stamp one higher. Together with the record count it tells
    // Indexes whether the loaded or stored keys belong to the present state of the records.
    FStamp = GetLE32(h + 16);
    FMdxFlag = h[28] != 0;
    FLangDriver = h[29];
    // The year is stored as its distance from 1900, so 2024 is 124. A month or day of zero is read
    // as 1 to keep the date valid.
    FLastUpdate = QDate(1900 + h[1], h[2] ? h[2] : 1, h[3] ? h[3] : 1);
    const bool l7 = FLevel == TDbfLevel::dBase7;
    const int prefix = l7 ? 68 : 32;
    const int descSize = l7 ? 48 : 32;
    if (FHeaderLength < prefix + 1 || FHeaderLength > size)
        ThrowCorrupt(QStringLiteral("неверная длина заголовка %1").arg(FHeaderLength));
    QByteArray head(FHeaderLength, Qt::Uninitialized);
    if (!FFile.ReadAt(0, head.data(), FHeaderLength))
        ThrowCorrupt(QStringLiteral("заголовок не читается"));
    const auto* hp = reinterpret_cast<const unsigned char*>(head.constData());
    FFields.clear();
    FFieldIndex.clear();
    int pos = prefix;
    int offset = 1;
    bool terminated = false;
    while (pos < FHeaderLength) {
        if (hp[pos] == 0x0D) { terminated = true; break; }
        // A description cut off by the end of the header leaves terminated false, and the table is
        // refused after the loop.
        if (pos + descSize > FHeaderLength)
            break;
        const unsigned char* d = hp + pos;
        TDbfFieldDef f;
        const int nameLen = l7 ? 32 : 11;
        int n = 0;
        while (n < nameLen && d[n] != 0)
            ++n;
        f.Name = DbfDecode(reinterpret_cast<const char*>(d), n).toUpper();
        f.Type = char(d[l7 ? 32 : 11]);
        f.Length = d[l7 ? 33 : 16];
        f.Decimals = d[l7 ? 34 : 17];
        // A dBase4 text field with length byte 44 and decimals byte 1 is 1 * 256 + 44 = 300
        // characters long.
        if (f.Type == 'C' && !l7) {
            f.Length |= f.Decimals << 8;  // long character fields keep the high byte there
            f.Decimals = 0;
        }
        if (!KnownType(f.Type, FLevel) || f.Length <= 0 || f.Name.isEmpty())
            ThrowCorrupt(QStringLiteral("неверное описание поля %1").arg(FFields.size() + 1));
        // Values of these types are read and written with their fixed widths.
        const int fixed = FixedLength(f.Type);
        if (fixed != 0 && f.Length != fixed)
            ThrowCorrupt(QStringLiteral("поле %1 типа %2 имеет длину %3 вместо %4")
                             .arg(f.Name, QChar::fromLatin1(f.Type)).arg(f.Length).arg(fixed));
        f.Offset = offset;
        offset += f.Length;
        // the first of two fields of one name is the one found by it
        if (!FFieldIndex.contains(f.Name))
            FFieldIndex.insert(f.Name, int(FFields.size()));
        FFields.push_back(f);
        pos += descSize;
    }
    if (!terminated || FFields.empty())
        ThrowCorrupt(QStringLiteral("нет конца описаний полей"));
    // Both sides count the flag byte: fields of 10 and 8 characters need a record length of 19.
    // The match guarantees that each field lies inside its record, and that the record length is
    // at least 2, so later divisions by it cannot meet zero.
    if (offset != FRecordLength)
        ThrowCorrupt(QStringLiteral("длина записи %1 не равна сумме длин полей %2").arg(FRecordLength).arg(offset));
    // Taken in 64 bits, since the count alone may reach four thousand million. A longer file is
    // accepted, for bytes such as the end mark may follow the last record; only a shorter one is
    // refused.
    const int64_t need = int64_t(FHeaderLength) + int64_t(FCount) * FRecordLength;
    if (size < need)
        ThrowCorrupt(QStringLiteral("файл обрезан: записей в заголовке %1, в файле %2")
                         .arg(FCount)
                         .arg((size - FHeaderLength) / FRecordLength));
    bool memo = false;
    for (const auto& f : FFields)
        memo = memo || f.Type == 'M' || f.Type == 'B' || f.Type == 'G';
    FMemo.reset();
    FMemoValues.clear();
    if (memo) {
        const QString mp = CompanionPath("DBT");
        FMemo = std::make_unique<TDbfMemoFile>();
        if (!FMemo->Open(mp, true) && !FMemo->Open(mp, false)) {
            FMemo.reset();
            throw EDbfError(dbeNotFound, QStringLiteral("Нет файла примечаний таблицы"), mp);
        }
    }
    FIndexMissing = FMdxFlag && !QFileInfo::exists(CompanionPath("MDX"));
    if (FIndexMissing && !FOptions.IgnoreMissingIndex)
        throw EDbfError(dbeIndexMissing, QString::fromLatin1(DbfMsgIndexMissing), CompanionPath("MDX"));
}

void TDbfTable::RefreshCount()
{
    // Reads again what other programs change by saving: the count, the stamp, the index flag and
    // the head of the memo file. Scans and new transactions call it once they hold their lock,
    // because FCount from an earlier lock may be out of date.
    unsigned char h[32];
    if (!FFile.ReadAt(0, h, 32))
        ThrowCorrupt(QStringLiteral("файл короче заголовка"));
    FCount = GetLE32(h + 4);
    FStamp = GetLE32(h + 16);
    FMdxFlag = h[28] != 0;
    if (GetLE16(h + 8) != FHeaderLength || GetLE16(h + 10) != FRecordLength)
        ReadStructure();  // the table was rebuilt by another program
    const int64_t need = int64_t(FHeaderLength) + int64_t(FCount) * FRecordLength;
    if (FFile.Size() < need)
        ThrowCorrupt(QStringLiteral("файл обрезан: записей в заголовке %1").arg(FCount));
    if (FMemo)
        FMemo->ReadHeader();
}

bool TDbfTable::JournalExists() const { return QFileInfo::exists(JournalPathOf(*this)); }

bool TDbfTable::FileReplaced() const
{
    // A table replaced by a rename leaves this open file on the old contents, while the path names
    // the new one. Only the answer 1 is taken as replaced.
    return FFile.ComparePath(FPath) == 1;
}

void TDbfTable::ReopenFiles()
{
    // The index and the memo file belong to the table that was replaced and go with it. The memo
    // file is opened again by ReadStructure, so that has to follow before records are read:
    // through FStructureStale, or in Open after FinishPack.
    FIndexes.reset();
    FMemo.reset();
    if (!FFile.Open(FPath, TDbfFile::omReadWrite) && !FFile.Open(FPath, TDbfFile::omRead))
        throw EDbfError(dbeIo, QStringLiteral("Не удалось открыть таблицу: ") + DbfSystemErrorText(FFile.LastError()), FPath);
}

void TDbfTable::TakeLock(int64_t offset, bool exclusive)
{
    if (exclusive && FFile.ReadOnly())
        throw EDbfError(dbeIo, QStringLiteral("Нет права записи в таблицу"), FPath);
    for (int attempt = 0;; ++attempt) {
        // Waiters queue at the turnstile byte first, so that a program saving again and again
        // cannot keep a reader out: whoever holds the turnstile gets the table next. A file
        // open for reading only cannot take it and just waits its turn.
        const bool turnstile = !FFile.ReadOnly();
        int rc = turnstile ? FFile.Lock(TurnstileOffset, 1, true, DbfLockTimeoutMs()) : 0;
        if (rc == 0) {
            // The turnstile is held just while waiting for the wanted byte and is given back
            // whether or not that byte was obtained. A timeout at either one comes out as EAGAIN
            // and is reported as a locked file.
            rc = FFile.Lock(offset, 1, exclusive, DbfLockTimeoutMs());
            if (turnstile)
                FFile.Unlock(TurnstileOffset, 1);
        }
        if (rc == EAGAIN)
            throw EDbfError(dbeFileLocked, QString::fromLatin1(DbfMsgFileLocked), FPath);
        if (rc != 0)
            throw EDbfError(dbeIo, QStringLiteral("Ошибка блокировки таблицы: ") + DbfSystemErrorText(rc), FPath);
        // While this program holds the writer's lock nobody rebuilds the table.
        if (FWriterDepth > 0 || !FileReplaced() || attempt > 5)
            return;
        // Another program rebuilt the table while we held the old file: follow it.
        FFile.Unlock(offset, 1);
        ReopenFiles();
        // Only noted here: AcquireSentinel reads the structure once the sentinel is held. When
        // this was the writer's byte, the note waits for the LockExclusive that LockForWrite calls
        // next. After six reopenings the loop settles for the file it has.
        FStructureStale = true;
    }
}

void TDbfTable::AcquireSentinel(bool exclusive)
{
    TakeLock(SentinelOffset, exclusive);
    // Set to 1, not counted up, so this may be called only when no sentinel lock is held. The
    // depth is set before ReadStructure so that Unlock in the handler really releases the byte.
    FLockDepth = 1;
    FLockExclusive = exclusive;
    if (FStructureStale) {
        FStructureStale = false;
        try {
            ReadStructure();
        } catch (...) {
            Unlock();
            throw;
        }
    }
}

void TDbfTable::LockWriter()
{
    // Nested calls only count; the outermost one takes the byte and the matching UnlockWriter
    // releases it. A failed lock sets the depth back to zero.
    if (FWriterDepth++ > 0)
        return;
    try {
        TakeLock(WriterOffset, true);
    } catch (...) {
        FWriterDepth = 0;
        throw;
    }
}

void TDbfTable::UnlockWriter()
{
    if (FWriterDepth > 0 && --FWriterDepth == 0)
        FFile.Unlock(WriterOffset, 1);
}

void TDbfTable::LockForWrite()
{
    // The writer's byte comes first and the sentinel second, and they are released the other way
    // round. Writers thus wait for each other at the first byte while readers go on. If this table
    // is already locked for reading, LockExclusive throws and the writer's byte is given back.
    LockWriter();
    try {
        LockExclusive();
    } catch (...) {
        UnlockWriter();
        throw;
    }
}

void TDbfTable::UnlockForWrite()
{
    Unlock();
    UnlockWriter();
}

void TDbfTable::LockShared()
{
    // A lock already held is only counted, and an exclusive one stays exclusive. ScanKeys relies
    // on this when it calls Scan or ReadRecords under its own lock.
    if (FLockDepth > 0) {
        ++FLockDepth;
        return;
    }
    if (JournalExists()) {
        // A writer died in the middle of a save: undo it before reading.
        AcquireSentinel(true);
        // A living writer keeps the sentinel exclusively from Prepare to Finish. Having it here
        // means that the writer is gone, or that it finished and removed the journal, in which
        // case Recover finds nothing to open and returns.
        try {
            Recover();
        } catch (...) {
            Unlock();
            throw;
        }
        Unlock();
    }
    AcquireSentinel(false);
}

void TDbfTable::LockExclusive()
{
    if (FLockDepth > 0 && FLockExclusive) {
        ++FLockDepth;
        return;
    }
    // A shared lock is not raised to an exclusive one: two programs doing so would each wait for
    // the other's shared lock.
    if (FLockDepth > 0)
        throw EDbfError(dbeFileLocked, QStringLiteral("Таблица уже открыта для чтения в этой операции"), FPath);
    AcquireSentinel(true);
}

void TDbfTable::Unlock()
{
    // An Unlock too many does nothing, so the depth cannot go below zero.
    if (FLockDepth <= 0)
        return;
    if (--FLockDepth == 0) {
        FFile.Unlock(SentinelOffset, 1);
        FLockExclusive = false;
        // Others may change the memo file from now on.
        FMemoValues.clear();
    }
}

void TDbfTable::Recover()
{
    // Writes the old bytes kept by Prepare back into the table and the memo file. The caller must
    // hold the sentinel exclusively. The journal is deleted after the old bytes are back, so a
    // recovery that is itself cut short starts again from the beginning with the same result.
    const QString jp = JournalPathOf(*this);
    QFile jf(jp);
    if (!jf.open(QIODevice::ReadOnly))
        return;
    const QByteArray b = jf.readAll();
    jf.close();
    const int trailerLen = 8;
    const bool complete = b.size() >= 8 + 8 + trailerLen && b.startsWith(JournalMagic) && b.endsWith(JournalTrailer);
    if (complete) {
        // The layout is magic, body, sum of eight bytes, trailer of eight bytes, and the summed
        // part includes the magic. In a journal of 200 bytes it is 184 bytes long, the sum begins
        // at 184 and the trailer at 192.
        const int bodyLen = int(b.size()) - trailerLen - 8;
        TJournalReader r{b, bodyLen};
        const uint64_t sum = r.U64();
        if (sum == Fnv64(b, bodyLen)) {
            TJournalReader j{b, 8};
            const QString master = QString::fromUtf8(j.Bytes(j.U32()));
            // The absence of a named marker is what commits a save over several tables. The marker
            // must therefore exist before the first journal that names it and may go only when the
            // changes of every table are written: while it exists, each of these journals is
            // undone.
            if (!master.isEmpty() && !QFileInfo::exists(QFileInfo(FPath).path() + QLatin1Char('/') + master)) {
                // The save was part of a transaction over several tables that reached its
                // commit: the changes stay.
                QFile::remove(jp);
                return;
            }
            const uint64_t dbfSize = j.U64();
            const uint64_t memoSize = j.U64();
            const QByteArray header = j.Bytes(j.U32());
            const QByteArray memoHead = j.Bytes(j.U32());
            const uint32_t n = j.U32();
            if (!FFile.WriteAt(0, header.constData(), header.size()))
                throw EDbfError(dbeIo, QStringLiteral("Не удалось восстановить таблицу после сбоя: ") + DbfSystemErrorText(FFile.LastError()), FPath);
            for (uint32_t i = 0; i < n && j.Ok; ++i) {
                const uint64_t off = j.U64();
                const QByteArray img = j.Bytes(j.U32());
                if (j.Ok && !FFile.WriteAt(int64_t(off), img.constData(), img.size()))
                    throw EDbfError(dbeIo, QStringLiteral("Не удалось восстановить таблицу после сбоя: ") + DbfSystemErrorText(FFile.LastError()), FPath);
            }
            // Cuts off the records appended by the save; they have no images in the journal
            // because there was nothing before them to keep.
            FFile.Truncate(int64_t(dbfSize));
            FFile.Sync();
            // All bits set is what Prepare writes for a table without a memo file.
            if (memoSize != ~uint64_t(0)) {
                TDbfFile mf;
                if (mf.Open(CompanionPath("DBT"), TDbfFile::omReadWrite)) {
                    // Apply writes memos from the next free block on and leaves the older blocks
                    // alone, so the first four bytes and the old length are enough to undo it.
                    if (!memoHead.isEmpty())
                        mf.WriteAt(0, memoHead.constData(), memoHead.size());
                    mf.Truncate(int64_t(memoSize));
                    mf.Sync();
                }
            }
        }
    }
    // An incomplete journal means the table was not touched yet.
    QFile::remove(jp);
    // The loaded set may already hold keys of the save just undone; the next call of Indexes loads
    // it again.
    if (FIndexes)
        FIndexes.reset();
    // The rolled-back save may have been the last one that needed its transaction's marker.
    if (b.size() > 12 && b.startsWith(JournalMagic))
        DbfRemoveFinishedMarkers(QFileInfo(FPath).path());
}

namespace dbftable {

// The marker named by a complete journal; empty for a one-table save or an incomplete journal
// (whose table was never touched, so that no marker is needed for it).
QString JournalMarkerName(const QString& journalPath)
{
    QFile f(journalPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const qint64 size = f.size();
    if (size < 8 + 4 + 8 + 8)
        return QString();
    // 267 bytes hold the magic, the length and a name of up to 255 bytes; a longer name makes the
    // reader fail and gives an empty result. Only the head and the trailer are read, and the sum
    // is left to Recover.
    const QByteArray head = f.read(8 + 4 + 255);
    if (!head.startsWith(JournalMagic) || !f.seek(size - 8) || f.read(8) != QByteArray(JournalTrailer, 8))
        return QString();
    TJournalReader r{head, 8};
    const uint32_t n = r.U32();
    const QByteArray name = r.Bytes(n);
    return r.Ok ? QString::fromUtf8(name) : QString();
}

} // namespace dbftable

void DbfRemoveFinishedMarkers(const QString& folder)
{
    const QDir dir(folder);
    const QFileInfoList markers = dir.entryInfoList({QStringLiteral("DN*.TXN")}, QDir::Files);
    if (markers.isEmpty())
        return;
    QSet<QString> needed;
    for (const QFileInfo& j : dir.entryInfoList({QStringLiteral("*.JNL"), QStringLiteral("*.jnl")}, QDir::Files)) {
        // A marker named by a complete journal has to stay: if it were deleted, Recover would take
        // its absence for a commit and keep a half-written save.
        const QString name = JournalMarkerName(j.filePath());
        if (!name.isEmpty())
            needed.insert(name);
    }
    for (const QFileInfo& m : markers) {
        if (needed.contains(m.fileName()))
            continue;
        TDbfFile f;
        if (!f.Open(m.filePath(), TDbfFile::omReadWrite))
            continue;
        // Held: a commit of a running program (journals naming it may be on their way).
        if (f.TryLock(DbfMarkerLockOffset, 1, true) != 0)
            continue;
        QFile::remove(m.filePath());
    }
}

void TDbfTable::FinishPack()
{
    const QString marker = CompanionPath("PKJ");
    const QString tmpDbf = FPath + QStringLiteral(".pak");
    const QString tmpMemo = CompanionPath("DBT") + QStringLiteral(".pak");
    if (!QFileInfo::exists(marker)) {
        // A pack that died before its files were complete left only scratch files.
        if (QFileInfo::exists(tmpDbf) || QFileInfo::exists(tmpMemo)) {
            // A Pack at work holds this lock while its .pak files exist, so once the lock is ours
            // they are leftovers, or they have been moved into place and there is nothing to
            // delete.
            AcquireSentinel(true);
            QFile::remove(tmpDbf);
            QFile::remove(tmpMemo);
            Unlock();
        }
        return;
    }
    AcquireSentinel(true);
    bool renamed = true;
    // The marker says that both new files are complete. Each rename is skipped when its .pak file
    // is gone, which means that step was done before the crash. The marker is deleted last, so
    // that a finish cut short is simply repeated.
    if (QFileInfo::exists(tmpMemo))
        renamed = std::rename(QFile::encodeName(tmpMemo).constData(), QFile::encodeName(CompanionPath("DBT")).constData()) == 0;
    if (renamed && QFileInfo::exists(tmpDbf))
        renamed = std::rename(QFile::encodeName(tmpDbf).constData(), QFile::encodeName(FPath).constData()) == 0;
    Unlock();
    if (!renamed)
        throw EDbfError(dbeIo, QStringLiteral("Не удалось завершить сжатие таблицы: ") + DbfSystemErrorText(errno), FPath);
    QFile::remove(marker);
    // FFile still refers to the table that the rename replaced. Open, the caller, reads the
    // structure of the new one next.
    ReopenFiles();
}

void TDbfTable::Scan(const std::function<bool(const TDbfRecord&)>& visit)
{
    if (!IsOpen())
        throw EDbfError(dbeIo, QStringLiteral("Таблица не открыта"), FPath);
    // Passes the records in file order, deleted ones included, until visit returns false. A record
    // points into buf and is valid only during the call. The lock lasts for the whole pass, so
    // visit cannot start a save on this table under it: LockExclusive refuses a table locked for
    // reading.
    LockShared();
    try {
        RefreshCount();
        // With records of 100 bytes a block of 262144 bytes holds 2621 of them; a record longer
        // than the block is read by itself.
        const int64_t perChunk = std::max<int64_t>(1, ScanBlock / FRecordLength);
        QByteArray buf;
        uint32_t rec = 0;
        while (rec < FCount) {
            const int64_t n = std::min<int64_t>(perChunk, int64_t(FCount - rec));
            buf.resize(int(n * FRecordLength));
            if (!FFile.ReadAt(int64_t(FHeaderLength) + int64_t(rec) * FRecordLength, buf.data(), buf.size()))
                ThrowCorrupt(QStringLiteral("записи не читаются"));
            const char* p = buf.constData();
            bool go = true;
            for (int64_t i = 0; i < n && go; ++i)
                go = visit(TDbfRecord(this, p + i * FRecordLength, rec + uint32_t(i) + 1));
            if (!go)
                break;
            rec += uint32_t(n);
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

void TDbfTable::ScanKeys(const std::function<std::optional<TDbfKeyRange>(const TDbfIndexSet&)>& search,
                         const std::function<bool(const TDbfRecord&)>& visit)
{
    if (!IsOpen())
        throw EDbfError(dbeIo, QStringLiteral("Таблица не открыта"), FPath);
    // The lock spans both the look-up and the reading, so the record numbers found in the index
    // still mean the same records when they are read.
    LockShared();
    try {
        RefreshCount();
        TDbfIndexSet* set = nullptr;
        try {
            set = Indexes();
        } catch (const EDbfError&) {
            set = nullptr;  // an index that cannot be read leaves the records to be read in full
        }
        std::optional<TDbfKeyRange> range = set ? search(*set) : std::nullopt;
        // A tag that the set does not have leads to the full scan. visit must therefore test its
        // condition itself, because it may be given every record and not just those in the range;
        // an empty range reads none.
        if (range && !range->Empty && (range->Tag < 0 || size_t(range->Tag) >= set->Tags().size()))
            range.reset();
        if (range) {
            std::vector<uint32_t> recNos;
            if (!range->Empty) {
                const TDbfIndexTag& tag = set->Tags()[size_t(range->Tag)];
                const auto [first, end] = tag.Range(*range);
                recNos.reserve(end - first);
                for (size_t i = first; i < end; ++i)
                    recNos.push_back(tag.Entries[i].RecNo);
                // Brings the numbers from key order into file order, the order in which Scan would
                // pass them, and lets ReadRecords join neighbours into one read.
                std::sort(recNos.begin(), recNos.end());
            }
            ReadRecords(recNos, visit);
        } else {
            Scan(visit);
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

void TDbfTable::ReadRecords(const std::vector<uint32_t>& recNos, const std::function<bool(const TDbfRecord&)>& visit)
{
    LockShared();
    try {
        RefreshCount();
        // runs of consecutive records are read at once, in blocks of the full scan's size
        const size_t perChunk = size_t(std::max<int64_t>(1, ScanBlock / FRecordLength));
        QByteArray buf;
        bool go = true;
        // Numbers outside 1 to FCount are passed over. The numbers 5, 6, 7 and 12 take two reads,
        // one of three records and one of one. An unsorted list also works but takes more reads,
        // and a number given twice is visited twice.
        for (size_t i = 0; i < recNos.size() && go;) {
            const uint32_t r = recNos[i];
            if (r < 1 || r > FCount) {
                ++i;
                continue;
            }
            size_t n = 1;
            while (i + n < recNos.size() && n < perChunk && recNos[i + n] == r + n && recNos[i + n] <= FCount)
                ++n;
            buf.resize(int(int64_t(n) * FRecordLength));
            if (!FFile.ReadAt(int64_t(FHeaderLength) + int64_t(r - 1) * FRecordLength, buf.data(), buf.size()))
                ThrowCorrupt(QStringLiteral("записи не читаются"));
            for (size_t k = 0; k < n && go; ++k)
                go = visit(TDbfRecord(this, buf.constData() + int64_t(k) * FRecordLength, r + uint32_t(k)));
            i += n;
        }
    } catch (...) {
        Unlock();
        throw;
    }
    Unlock();
}

QByteArray TDbfTable::ReadMemoBytes(uint32_t block) const
{
    if (!FMemo)
        return {};
    // A record of the running save (read through it, or by a statement inside the folder's
    // transaction) names blocks past the end of the file until the save commits.
    if (FPendingSave && block >= FMemo->NextFreeBlock())
        if (const QByteArray* data = FPendingSave->PendingMemo(block))
            return *data;
    return FMemo->Read(block);
}

QVariant TDbfTable::MemoValue(uint32_t block, bool text) const
{
    // Blocks of a save that has not committed yet are not kept: they are not the file's.
    const bool keep = FLockDepth > 0 && FMemo && !(FPendingSave && block >= FMemo->NextFreeBlock());
    // The lowest bit keeps the text and the raw bytes of one block apart: block 7 has key 15 as
    // text and 14 as bytes. 64 bits are needed because the shift makes 33 of them. Entries last
    // until the sentinel lock is released.
    const uint64_t key = uint64_t(block) << 1 | (text ? 1 : 0);
    if (keep)
        if (const auto it = FMemoValues.find(key); it != FMemoValues.end())
            return it->second;
    const QByteArray raw = ReadMemoBytes(block);
    QVariant v = text ? QVariant(DbfDecode(raw.constData(), int(raw.size()), TDbfCodePage::cp866, false)) : QVariant(raw);
    if (keep)
        FMemoValues.emplace(key, v);
    return v;
}

QByteArray TDbfTable::BlankRecord() const
{
    // The first byte stays a space, which marks the record as not deleted. Each field is then
    // encoded as null, since spaces are not the null form of logical and binary fields.
    QByteArray r(FRecordLength, ' ');
    for (size_t i = 0; i < FFields.size(); ++i)
        DbfEncodeValue(FFields[i], r.data() + FFields[i].Offset, QVariant());
    return r;
}

void TDbfTable::EncodeField(char* record, int field, const QVariant& value) const
{
    DbfEncodeValue(FFields[size_t(field)], record + FFields[size_t(field)].Offset, value);
}

void TDbfTable::WriteHeaderCounts(uint32_t count, uint32_t stamp)
{
    // The 32 bytes are read first so that the others among them, such as the lengths and the index
    // flag, are written back as they were. FCount and FStamp follow only after the write has
    // succeeded.
    unsigned char h[32];
    if (!FFile.ReadAt(0, h, 32))
        ThrowCorrupt(QStringLiteral("файл короче заголовка"));
    const QDate today = QDate::currentDate();
    h[1] = uchar(today.year() - 1900);
    h[2] = uchar(today.month());
    h[3] = uchar(today.day());
    PutLE32(h + 4, count);
    PutLE32(h + 16, stamp);
    if (!FFile.WriteAt(0, h, 32))
        throw EDbfError(dbeIo, QStringLiteral("Ошибка записи заголовка: ") + DbfSystemErrorText(FFile.LastError()), FPath);
    FCount = count;
    FStamp = stamp;
}

void TDbfTable::SetLanguageDriver(int id)
{
    LockForWrite();
    const unsigned char b = uchar(id);
    // Offset 29 is where ReadStructure takes the driver from. The result is kept in ok so that the
    // locks are released before the error is thrown.
    const bool ok = FFile.WriteAt(29, &b, 1);
    UnlockForWrite();
    if (!ok)
        throw EDbfError(dbeIo, QStringLiteral("Ошибка записи заголовка"), FPath);
    FLangDriver = id;
}

// ---------------------------------------------------------------- indexes of the table

TDbfIndexSet* TDbfTable::Indexes()
{
    // Compares with FCount and FStamp as last read, so these must be current: callers refresh them
    // under their lock, or hold the writer's lock. The set stays owned by the table, and a later
    // call may replace it, so the pointer should not be kept. nullptr means a table without an
    // index, or a missing one that the options allow.
    if (FIndexes && FIndexes->Matches(FCount, FStamp))
        return FIndexes.get();
    FIndexes.reset();  // another program saved since it was read
    if (!FMdxFlag)
        return nullptr;
    const QString ip = CompanionPath("MDX");
    if (!QFileInfo::exists(ip)) {
        FIndexMissing = true;
        if (FOptions.IgnoreMissingIndex)
            return nullptr;
        throw EDbfError(dbeIndexMissing, QString::fromLatin1(DbfMsgIndexMissing), ip);
    }
    FIndexes = TDbfIndexSet::Load(*this, ip);
    if (!FIndexes->Matches(FCount, FStamp))
        FIndexes->Rebuild(*this);  // left behind by a save that did not finish, or by another program
    return FIndexes.get();
}

void TDbfTable::DropIndexes()
{
    LockForWrite();
    try {
        FIndexes.reset();
        QFile::remove(CompanionPath("MDX"));
        const unsigned char zero = 0;
        // Offset 28 is the index flag that ReadStructure and RefreshCount read. File and flag
        // change under one exclusive lock, so no reader meets the one without the other.
        if (!FFile.WriteAt(28, &zero, 1))
            throw EDbfError(dbeIo, QStringLiteral("Ошибка записи заголовка"), FPath);
        FMdxFlag = false;
        FIndexMissing = false;
    } catch (...) {
        UnlockForWrite();
        throw;
    }
    UnlockForWrite();
}

void TDbfTable::AddIndex(const QString& tagName, const QString& expression, bool descending, bool unique)
{
    LockForWrite();
    try {
        RefreshCount();
        std::unique_ptr<TDbfIndexSet> set;
        const QString ip = CompanionPath("MDX");
        if (FMdxFlag && QFileInfo::exists(ip))
            set = TDbfIndexSet::Load(*this, ip);
        else
            set = std::make_unique<TDbfIndexSet>();
        const bool current = set->Matches(FCount, FStamp);
        set->AddTag(*this, tagName, expression, descending, unique);
        // Only the new tag needs the records when the others match the table.
        set->Rebuild(*this, current ? set->FindTag(tagName.trimmed()) : -1);
        set->Save(ip, FCount, FStamp);
        // The flag is set after the file is saved, because a set flag without a file makes openers
        // fail with the missing index error. FIndexes is replaced last, so a call that throws
        // leaves the previous set in use.
        const unsigned char one = 1;
        if (!FFile.WriteAt(28, &one, 1))
            throw EDbfError(dbeIo, QStringLiteral("Ошибка записи заголовка"), FPath);
        FMdxFlag = true;
        FIndexMissing = false;
        FIndexes = std::move(set);
    } catch (...) {
        UnlockForWrite();
        throw;
    }
    UnlockForWrite();
}

void TDbfTable::Reindex()
{
    LockForWrite();
    try {
        RefreshCount();
        const QString ip = CompanionPath("MDX");
        if (FMdxFlag && QFileInfo::exists(ip)) {
            FIndexes = TDbfIndexSet::Load(*this, ip);
            // Rebuilt even when the stamp matches. Without the flag or the file there is nothing
            // to do, and Pack relies on that when it calls this for a table that has no index.
            FIndexes->Rebuild(*this);
            FIndexes->Save(ip, FCount, FStamp);
            FIndexMissing = false;
        }
    } catch (...) {
        UnlockForWrite();
        throw;
    }
    UnlockForWrite();
}

void TDbfTable::Pack()
{
    LockForWrite();
    try {
        RefreshCount();
        // Build the packed table and memo beside the originals, then swap them in; the
        // journal keeps the old files until the swap is done.
        const QString tmpDbf = FPath + QStringLiteral(".pak");
        const QString memoPath = FMemo ? FMemo->Path() : QString();
        const QString tmpMemo = memoPath + QStringLiteral(".pak");
        QByteArray head(FHeaderLength, Qt::Uninitialized);
        // The whole header is copied, so the field descriptions and the flags carry over; only the
        // count and the stamp are changed further down.
        if (!FFile.ReadAt(0, head.data(), FHeaderLength))
            ThrowCorrupt(QStringLiteral("заголовок не читается"));
        TDbfFile out;
        if (!out.Open(tmpDbf, TDbfFile::omReadWriteCreate) || !out.Truncate(0))
            throw EDbfError(dbeIo, QStringLiteral("Не удалось сжать таблицу: ") + DbfSystemErrorText(out.LastError()), FPath);
        std::unique_ptr<TDbfMemoFile> newMemo;
        // Block 0 is not given out, because a zero in a memo field means no memo.
        uint32_t memoNext = 1;
        if (FMemo) {
            TDbfMemoFile::Create(tmpMemo, BaseName(), FMemo->BlockSize());
            newMemo = std::make_unique<TDbfMemoFile>();
            newMemo->Open(tmpMemo, true);
        }
        uint32_t kept = 0;
        QByteArray batch;
        const int64_t base = FHeaderLength;
        const uint32_t total = FCount;
        QByteArray buf(FRecordLength, Qt::Uninitialized);
        for (uint32_t r = 1; r <= total; ++r) {
            if (!FFile.ReadAt(base + int64_t(r - 1) * FRecordLength, buf.data(), FRecordLength))
                ThrowCorrupt(QStringLiteral("записи не читаются"));
            // Dropping deleted records renumbers those behind them: when record 2 of three is
            // deleted, record 3 becomes record 2.
            if (buf[0] == '*')
                continue;
            if (newMemo) {
                for (size_t fi = 0; fi < FFields.size(); ++fi) {
                    const auto& f = FFields[fi];
                    if (f.Type != 'M' && f.Type != 'B' && f.Type != 'G')
                        continue;
                    uint32_t block = 0;
                    uint32_t newBlock = 0;
                    if (!ParseMemoBlock(buf.constData() + f.Offset, f.Length, block))
                        TDbfRecord(this, buf.constData(), r).ThrowOutOfRange(int(fi));
                    if (block > 0) {
                        // Only memos named by a kept record are copied, one after another, so
                        // blocks left by replaced memos disappear. The new number goes into the
                        // copy in buf; the original table is not touched.
                        const QByteArray data = FMemo->Read(block);
                        uint32_t used = 0;
                        const QByteArray blocks = newMemo->BuildBlocks(data, used);
                        if (!newMemo->File().WriteAt(int64_t(memoNext) * newMemo->BlockSize(), blocks.constData(), blocks.size()))
                            throw EDbfError(dbeIo, QStringLiteral("Ошибка записи файла примечаний"), tmpMemo);
                        newBlock = memoNext;
                        memoNext += used;
                    }
                    DbfEncodeValue(f, buf.data() + f.Offset, QVariant(), newBlock);
                }
            }
            batch.append(buf);
            ++kept;
            if (batch.size() >= ScanChunk) {
                // kept already counts the records in the batch, so the batch begins its own length
                // before the end. With records of 100 bytes, kept = 50 and a batch of 1000 bytes,
                // it is written 4000 bytes after the header, behind the 40 records already out.
                if (!out.WriteAt(base + int64_t(kept) * FRecordLength - batch.size(), batch.constData(), batch.size()))
                    throw EDbfError(dbeIo, QStringLiteral("Ошибка записи"), tmpDbf);
                batch.clear();
            }
        }
        batch.append('\x1A');
        // The end mark has just joined the batch but is not part of a record, hence the - 1. This
        // write also takes place when no record was kept.
        if (!out.WriteAt(base + int64_t(kept) * FRecordLength - (batch.size() - 1), batch.constData(), batch.size()))
            throw EDbfError(dbeIo, QStringLiteral("Ошибка записи"), tmpDbf);
        auto* hp = reinterpret_cast<unsigned char*>(head.data());
        PutLE32(hp + 4, kept);
        // A higher stamp makes an index saved for the old record numbers fail its match, so it is
        // rebuilt instead of used.
        PutLE32(hp + 16, FStamp + 1);
        if (!out.WriteAt(0, head.constData(), head.size()) || !out.Sync())
            throw EDbfError(dbeIo, QStringLiteral("Ошибка записи"), tmpDbf);
        out.Close();
        if (newMemo) {
            newMemo->WriteNextFree(memoNext);
            newMemo->File().Sync();
            newMemo->Close();
        }
        // The swap. A marker says that the new files are complete, so that an opener after
        // a crash here finishes the swap instead of pairing a new memo with an old table.
        const QString marker = CompanionPath("PKJ");
        {
            TDbfFile mk;
            if (!mk.Open(marker, TDbfFile::omReadWriteCreate) || !mk.Sync())
                throw EDbfError(dbeIo, QStringLiteral("Не удалось сжать таблицу: ") + DbfSystemErrorText(mk.LastError()), marker);
        }
        if (newMemo && std::rename(QFile::encodeName(tmpMemo).constData(), QFile::encodeName(memoPath).constData()) != 0)
            throw EDbfError(dbeIo, QStringLiteral("Не удалось заменить файл примечаний"), memoPath);
        if (std::rename(QFile::encodeName(tmpDbf).constData(), QFile::encodeName(FPath).constData()) != 0)
            throw EDbfError(dbeIo, QStringLiteral("Не удалось заменить таблицу"), FPath);
        QFile::remove(marker);
    } catch (...) {
        UnlockForWrite();
        // Without the marker the .pak files are scratch and are deleted. With it they are
        // complete, and one may already be in place, so they stay for the next Open to finish the
        // swap.
        if (!QFileInfo::exists(CompanionPath("PKJ"))) {
            QFile::remove(FPath + QStringLiteral(".pak"));
            if (FMemo)
                QFile::remove(FMemo->Path() + QStringLiteral(".pak"));
        }
        throw;
    }
    UnlockForWrite();
    const TDbfOpenOptions opts = FOptions;
    // The open files are still the replaced ones, so the table is opened again. Reindex follows
    // because the keys have to point to the new record numbers.
    Open(opts);
    Reindex();
}

// ---------------------------------------------------------------- transactions

TDbfTransaction::TDbfTransaction(TDbfTable& table) : FTable(table)
{
    if (!table.IsOpen())
        throw EDbfError(dbeIo, QStringLiteral("Таблица не открыта"), table.Path());
    // The writer's lock keeps other writers out until the end; readers are kept out only
    // while Commit writes.
    table.LockForWrite();
    try {
        // LockForWrite does not look for a journal as LockShared does, so it is done here. With
        // both locks held, a journal can only come from a writer that died, and it must be undone
        // before the count below is taken.
        if (table.JournalExists())
            table.Recover();
        table.RefreshCount();
    } catch (...) {
        table.UnlockForWrite();
        throw;
    }
    table.Unlock();
    FActive = true;
    // FBaseCount remains the number of records in the file, while FCount grows with each Append. A
    // record number above FBaseCount exists only in FImages until Apply.
    FBaseCount = table.FCount;
    FCount = table.FCount;
    FMemoNext = table.FMemo ? table.FMemo->NextFreeBlock() : 0;
    table.FPendingSave = this;
}

const QByteArray* TDbfTransaction::PendingMemo(uint32_t block) const
{
    // Block numbers are handed out in rising order, so the list is sorted and can be searched by
    // halves; FMemoAppends holds the data at the same position. Only the first block of a memo is
    // found, since that is the number records store.
    const auto it = std::lower_bound(FMemoBlocks.begin(), FMemoBlocks.end(), block);
    if (it == FMemoBlocks.end() || *it != block)
        return nullptr;
    return &FMemoAppends[size_t(it - FMemoBlocks.begin())];
}

TDbfTransaction::~TDbfTransaction()
{
    // Once prepared, the files may have been changed and must be restored from the journal. Before
    // that everything is in memory and forgetting it is enough. After Finish neither flag is set.
    if (FPrepared)
        Abort();
    else if (FActive)
        Rollback();
}

void TDbfTransaction::Rollback()
{
    // Touches no file. Finish and Abort end with it, after they have cleared FPrepared and
    // released the sentinel; only the writer's lock is left to give back here.
    FImages.clear();
    FOriginal.clear();
    FTagKept.clear();
    FKeysOf.clear();
    FRecordsByKey.clear();
    FUnkeyed.clear();
    FMemoAppends.clear();
    FMemoBlocks.clear();
    if (FActive) {
        FActive = false;
        if (FTable.FPendingSave == this)
            FTable.FPendingSave = nullptr;
        FTable.UnlockWriter();
    }
}

QByteArray& TDbfTransaction::Image(uint32_t recNo)
{
    if (recNo < 1 || recNo > FCount)
        throw EDbfError(dbeRecordChanged, QStringLiteral("Запись %1 не существует").arg(recNo), FTable.Path());
    auto it = FImages.find(recNo);
    if (it != FImages.end())
        return it->second;
    QByteArray img(FTable.FRecordLength, Qt::Uninitialized);
    if (!FTable.FFile.ReadAt(int64_t(FTable.FHeaderLength) + int64_t(recNo - 1) * FTable.FRecordLength, img.data(), img.size()))
        FTable.ThrowCorrupt(QStringLiteral("записи не читаются"));
    // The bytes as they were at the first touch. Prepare writes them to the journal and Apply
    // gives them to the index as the old state, so later changes of the record must not replace
    // them.
    FOriginal.emplace(recNo, img);
    FUnkeyed.push_back(recNo);
    return FImages.emplace(recNo, img).first->second;
}

QByteArray TDbfTransaction::Current(uint32_t recNo)
{
    // Gives the record as this save sees it but does not stage it, so a mere look adds nothing to
    // the journal. A number that does not exist gives an empty array, where Image throws.
    auto it = FImages.find(recNo);
    if (it != FImages.end())
        return it->second;
    if (recNo < 1 || recNo > FCount)
        return {};
    QByteArray img(FTable.FRecordLength, Qt::Uninitialized);
    if (!FTable.FFile.ReadAt(int64_t(FTable.FHeaderLength) + int64_t(recNo - 1) * FTable.FRecordLength, img.data(), img.size()))
        FTable.ThrowCorrupt(QStringLiteral("записи не читаются"));
    return img;
}

TDbfRecord TDbfTransaction::Record(uint32_t recNo)
{
    // Goes through Image and so stages the record. The view points into the staged bytes and must
    // not be used after the next change of that record.
    const QByteArray& img = Image(recNo);
    return TDbfRecord(&FTable, img.constData(), recNo);
}

void TDbfTransaction::EncodeInto(QByteArray& image, const std::vector<std::pair<int, QVariant>>& values)
{
    const uint32_t memoStart = FMemoNext;
    const size_t memoCount = FMemoAppends.size();
    try {
        for (const auto& [field, value] : values) {
            if (field < 0 || size_t(field) >= FTable.FFields.size())
                throw EDbfError(dbeField, QStringLiteral("Нет поля с номером %1").arg(field), FTable.Path());
            const TDbfFieldDef& f = FTable.FFields[size_t(field)];
            if (f.Type == 'M' || f.Type == 'B' || f.Type == 'G') {
                QByteArray data;
                if (value.isValid() && !value.isNull())
                    data = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : DbfEncode(value.toString());
                uint32_t block = 0;
                if (!data.isEmpty()) {
                    if (!FTable.FMemo)
                        throw EDbfError(dbeNotFound, QStringLiteral("Нет файла примечаний таблицы"), FTable.CompanionPath("DBT"));
                    uint32_t used = 0;
                    // Called only for the number of blocks the data takes. The data is kept as it
                    // is, and Apply builds the blocks again when it writes them. An empty memo
                    // takes no block and is stored as 0.
                    FTable.FMemo->BuildBlocks(data, used);
                    block = FMemoNext;
                    if (!TDbfMemoFile::Reserve(FMemoNext, used))
                        throw EDbfError(dbeValue, QStringLiteral("Файл примечаний переполнен"), FTable.FMemo->Path());
                    FMemoAppends.push_back(data);
                    FMemoBlocks.push_back(block);
                }
                DbfEncodeValue(f, image.data() + f.Offset, QVariant(), block);
            } else {
                DbfEncodeValue(f, image.data() + f.Offset, value);
            }
        }
    } catch (...) {
        // Apply writes the pending memos without gaps from the next free block. A number handed
        // out for data that was then dropped would shift all later memos against the numbers in
        // their records, so all three are put back together.
        FMemoNext = memoStart;
        FMemoAppends.resize(memoCount);
        FMemoBlocks.resize(memoCount);
        throw;
    }
}

void TDbfTransaction::KeepTag(const TDbfIndexSet& set, size_t tag)
{
    if (FTagKept.size() != set.Tags().size()) {
        // the first look-up, or the index was made anew: every record is keyed again
        FTagKept.assign(set.Tags().size(), 0);
        FRecordsByKey.assign(set.Tags().size(), {});
        FKeysOf.clear();
        FUnkeyed.clear();
        for (const auto& [r, img] : FImages)
            FUnkeyed.push_back(r);
    }
    if (FTagKept[tag])
        return;
    FTagKept[tag] = 1;
    const TDbfIndexTag& t = set.Tags()[tag];
    // Keys are kept only for tags that were looked up. Records keyed earlier get the key of this
    // tag here; those still listed in FUnkeyed get theirs from KeyTakenRecords, which callers run
    // next.
    for (auto& [r, keys] : FKeysOf) {
        keys[tag] = t.Expr->Key(TDbfRecord(&FTable, FImages.at(r).constData(), r));
        FRecordsByKey[tag].emplace(keys[tag], r);
    }
}

void TDbfTransaction::KeyTakenRecords()
{
    // A record may have been keyed already by an Update after it was taken, and is then left
    // alone.
    for (const uint32_t r : FUnkeyed)
        if (!FKeysOf.count(r))
            Rekey(r);
    FUnkeyed.clear();
}

void TDbfTransaction::Rekey(uint32_t recNo)
{
    if (FTagKept.empty())
        return;  // nothing looked up yet: the records are keyed at the first look-up
    const TDbfIndexSet* set = FTable.FIndexes.get();
    if (!set || set->Tags().size() != FTagKept.size()) {
        FTagKept.clear();  // the index was made anew: every record is keyed again at the next look-up
        return;
    }
    // Creates an empty entry for a record seen for the first time, which is how had tells a new
    // record from a changed one. The image must already be in FImages, or at() throws.
    std::vector<QByteArray>& keys = FKeysOf[recNo];
    const bool had = !keys.empty();
    keys.resize(FTagKept.size());
    const TDbfRecord rec(&FTable, FImages.at(recNo).constData(), recNo);
    for (size_t t = 0; t < FTagKept.size(); ++t) {
        if (!FTagKept[t])
            continue;
        QByteArray key = set->Tags()[t].Expr->Key(rec);
        if (had) {
            if (key == keys[t])
                continue;
            // Entries pair the key with the record number, so removing the old key of this record
            // leaves other records with the same key in place.
            FRecordsByKey[t].erase({keys[t], recNo});
        }
        FRecordsByKey[t].emplace(key, recNo);
        keys[t] = std::move(key);
    }
}

std::vector<uint32_t> TDbfTransaction::StagedInRange(const TDbfKeyRange& range)
{
    std::vector<uint32_t> out;
    if (FImages.empty())
        return out;
    const TDbfIndexSet* set = FTable.Indexes();
    // Without a usable tag all staged records are returned, so the caller must test each one
    // against its condition. Staged deletions are in the result as well, since they keep their
    // keys.
    if (!set || range.Tag < 0 || size_t(range.Tag) >= set->Tags().size()) {
        for (const auto& [r, img] : FImages)
            out.push_back(r);
        return out;
    }
    KeepTag(*set, size_t(range.Tag));
    KeyTakenRecords();
    const auto& byKey = FRecordsByKey[size_t(range.Tag)];
    // Record numbers begin at 1, so the pair with 0 stands before every record whose key equals
    // Low, and none of them is missed.
    for (auto it = byKey.lower_bound({range.Low, 0}); it != byKey.end() && range.Contains(it->first); ++it)
        out.push_back(it->second);
    std::sort(out.begin(), out.end());
    return out;
}

void TDbfTransaction::CheckUnique(const QByteArray& image, uint32_t recNo)
{
    // A deleted record holds no key, so several of them may share one. SetDeleted therefore checks
    // when a record is brought back.
    if (image[0] == '*')
        return;
    TDbfIndexSet* set = FTable.Indexes();
    if (!set)
        return;
    auto live = [&](uint32_t other) {
        if (other == recNo)
            return false;
        auto it = FImages.find(other);
        if (it != FImages.end())
            return it->second[0] != '*';
        if (other > FBaseCount)
            return false;
        char flag = '*';
        FTable.FFile.ReadAt(int64_t(FTable.FHeaderLength) + int64_t(other - 1) * FTable.FRecordLength, &flag, 1);
        return flag != '*';
    };
    // The stored records by the index (those this save holds are looked at as it holds them), the
    // records this save holds by their keys: a look-up each, however many records either holds.
    const TDbfRecord rec(&FTable, image.constData(), recNo);
    for (size_t u = 0; u < set->Tags().size(); ++u) {
        const TDbfIndexTag& tag = set->Tags()[u];
        if (!tag.Unique)
            continue;
        KeepTag(*set, u);
        KeyTakenRecords();
        const QByteArray key = tag.Expr->Key(rec);
        // Stored entries of records this save holds are passed over, because their keys may have
        // changed since. If stored record 4 had key A and the save gave it B, then A is free again
        // here, and the second loop finds B taken.
        for (size_t i = tag.LowerBound(key, 0); i < tag.Entries.size() && tag.KeyOf(tag.Entries[i]) == key; ++i) {
            const uint32_t r = tag.Entries[i].RecNo;
            DbfCountExamined();
            if (!FImages.count(r) && live(r))
                throw EDbfError(dbeKeyViolation, QString::fromLatin1(DbfMsgKeyViolation), FTable.Path());
        }
        const auto& byKey = FRecordsByKey[u];
        for (auto it = byKey.lower_bound({key, 0}); it != byKey.end() && it->first == key; ++it) {
            DbfCountExamined();
            if (live(it->second))
                throw EDbfError(dbeKeyViolation, QString::fromLatin1(DbfMsgKeyViolation), FTable.Path());
        }
    }
}

uint32_t TDbfTransaction::Append(const std::vector<std::pair<int, QVariant>>& values)
{
    QByteArray img = FTable.BlankRecord();
    EncodeInto(img, values);
    const uint32_t recNo = FCount + 1;
    CheckUnique(img, recNo);  // a refused record leaves unused memo blocks, reclaimed by packing
    FImages.emplace(recNo, img);
    FCount = recNo;
    // Runs after the image is in FImages, from which Rekey takes the fields. A record refused by
    // the check above has changed neither the images nor the count.
    Rekey(recNo);
    return recNo;
}

void TDbfTransaction::Update(uint32_t recNo, const std::vector<std::pair<int, QVariant>>& values)
{
    QByteArray& stored = Image(recNo);
    // The change is made on a copy, so that a value that does not fit or a duplicate key leaves
    // the staged record as it was.
    QByteArray img = stored;
    EncodeInto(img, values);
    CheckUnique(img, recNo);
    stored = img;
    Rekey(recNo);
}

void TDbfTransaction::SetDeleted(uint32_t recNo, bool deleted)
{
    QByteArray& stored = Image(recNo);
    QByteArray img = stored;
    img[0] = deleted ? '*' : ' ';
    // While the record was deleted, another one may have taken its unique key; deleting needs no
    // such test.
    if (!deleted)
        CheckUnique(img, recNo);
    stored = img;  // the keys stay: they are the fields'
}

void TDbfTransaction::Prepare(const QString& masterName)
{
    if (!FActive)
        throw EDbfError(dbeIo, QStringLiteral("Транзакция не начата"), FTable.Path());
    // With nothing staged no journal is written and FPrepared stays false: Apply then returns at
    // once and Finish only gives back the writer's lock.
    if (FPrepared || FImages.empty())
        return;
    TDbfTable& t = FTable;
    t.LockExclusive();  // readers wait from here to Finish or Abort
    try {
        const int64_t recBase = t.FHeaderLength;
        const int64_t dbfSize = t.FFile.Size();
        const int64_t appendAt = recBase + int64_t(FBaseCount) * t.FRecordLength;
        int64_t memoSize = -1;
        QByteArray memoHead;
        if (t.FMemo) {
            memoSize = t.FMemo->File().Size();
            memoHead.resize(4);
            t.FMemo->File().ReadAt(0, memoHead.data(), 4);
        }
        // Make sure the index is loaded (and current) before the table changes under it.
        t.Indexes();

        QByteArray j;
        j.append(JournalMagic, 8);
        const QByteArray master = masterName.toUtf8();
        AppendU32(j, uint32_t(master.size()));
        j.append(master);
        AppendU64(j, uint64_t(dbfSize));
        AppendU64(j, memoSize < 0 ? ~uint64_t(0) : uint64_t(memoSize));
        QByteArray head(t.FHeaderLength, Qt::Uninitialized);
        if (!t.FFile.ReadAt(0, head.data(), head.size()))
            t.ThrowCorrupt(QStringLiteral("заголовок не читается"));
        AppendU32(j, uint32_t(head.size()));
        j.append(head);
        AppendU32(j, uint32_t(memoHead.size()));
        j.append(memoHead);
        uint32_t images = uint32_t(FOriginal.size());
        // Appended records overwrite whatever follows the last one, usually the end mark, so these
        // bytes go into the journal as one more image. With a header of 129 bytes and 5 records of
        // 20, appending starts at 229; a file of 230 bytes has a tail of one byte.
        const bool tail = dbfSize > appendAt && FCount > FBaseCount;
        if (tail)
            ++images;
        AppendU32(j, images);
        // Records changed by this save, each at its place in the file. Appended ones have no
        // original: Recover removes them by cutting the file to dbfSize.
        for (const auto& [r, img] : FOriginal) {
            AppendU64(j, uint64_t(recBase + int64_t(r - 1) * t.FRecordLength));
            AppendU32(j, uint32_t(img.size()));
            j.append(img);
        }
        if (tail) {
            QByteArray rest(int(dbfSize - appendAt), Qt::Uninitialized);
            t.FFile.ReadAt(appendAt, rest.data(), rest.size());
            AppendU64(j, uint64_t(appendAt));
            AppendU32(j, uint32_t(rest.size()));
            j.append(rest);
        }
        AppendU64(j, Fnv64(j, int(j.size())));
        j.append(JournalTrailer, 8);
        const QString jp = JournalPathOf(t);
        TDbfFile jf;
        // The journal must be on the disk before the first byte of the table changes, or a crash
        // in between would leave changes that nothing can undo.
        if (!jf.Open(jp, TDbfFile::omReadWriteCreate) || !jf.Truncate(0) || !jf.WriteAt(0, j.constData(), j.size()) || !jf.Sync()) {
            const int err = jf.LastError();
            jf.Close();
            QFile::remove(jp);
            throw EDbfError(dbeIo, QStringLiteral("Не удалось записать журнал изменений: ") + DbfSystemErrorText(err), jp);
        }
    } catch (...) {
        t.Unlock();
        throw;
    }
    // Set only when the journal is complete; from here on Abort has to replay it. On an error
    // above just the sentinel is released, and the writer's lock stays until Rollback.
    FPrepared = true;
    CrashAt(1);
}

void TDbfTransaction::Apply()
{
    if (!FPrepared)
        return;
    TDbfTable& t = FTable;
    const int64_t recBase = t.FHeaderLength;
    const int64_t appendAt = recBase + int64_t(FBaseCount) * t.FRecordLength;
    auto ioFail = [&](TDbfFile& f) {
        throw EDbfError(dbeIo, QStringLiteral("Ошибка записи: ") + DbfSystemErrorText(f.LastError()), f.Path());
    };
    if (!FMemoAppends.empty()) {
        TDbfMemoFile* m = t.FMemo.get();
        // The same number the constructor started FMemoNext from, since the writer's lock has kept
        // others from adding memos. Laid end to end from here, the memos land on the block numbers
        // already stored in the staged records.
        uint32_t at = m->NextFreeBlock();
        QByteArray all;
        for (const QByteArray& data : FMemoAppends) {
            uint32_t used = 0;
            all.append(m->BuildBlocks(data, used));
        }
        if (!m->File().WriteAt(int64_t(at) * m->BlockSize(), all.constData(), all.size()))
            ioFail(m->File());
        at = uint32_t(at + all.size() / m->BlockSize());
        if (!m->WriteNextFree(at) || !m->File().Sync())
            ioFail(m->File());
    }
    QByteArray appendBuf;
    // Appended images are joined in the order of this loop, so it must run by rising record
    // number; otherwise records would land in each other's places.
    for (const auto& [r, img] : FImages) {
        if (r <= FBaseCount) {
            if (!t.FFile.WriteAt(recBase + int64_t(r - 1) * t.FRecordLength, img.constData(), img.size()))
                ioFail(t.FFile);
        } else {
            appendBuf.append(img);
        }
    }
    if (!appendBuf.isEmpty()) {
        appendBuf.append('\x1A');
        if (!t.FFile.WriteAt(appendAt, appendBuf.constData(), appendBuf.size()))
            ioFail(t.FFile);
    }
    CrashAt(2);
    // The header is written after the records it counts. The new stamp makes index sets loaded by
    // other programs fail their match, so they load the index again.
    const uint32_t stamp = t.FStamp + 1;
    t.WriteHeaderCounts(FCount, stamp);
    if (!t.FFile.Sync())
        ioFail(t.FFile);
    CrashAt(3);
    if (TDbfIndexSet* set = t.FIndexes.get()) {
        std::vector<TDbfIndexSet::TChange> changes;
        changes.reserve(FImages.size());
        for (const auto& [r, img] : FImages) {
            auto orig = FOriginal.find(r);
            // A null original marks a record that is new to the index; the others bring both
            // states, so that Replace can exchange the old key for the new one.
            changes.push_back({r, orig == FOriginal.end() ? nullptr : &orig->second, &img});
        }
        set->Replace(t, changes);
        set->MarkCurrent(FCount, stamp, FImages.size());
        // The file is not written at each commit. When it is left behind, Close writes it later,
        // and a program that loads it before then sees that the stamp differs and rebuilds the
        // keys.
        if (set->SaveDue())
            set->Save(t.CompanionPath("MDX"), FCount, stamp);
    }
}

void TDbfTransaction::Finish()
{
    if (FPrepared) {
        // Until this removal a crash leads to an undo, so for a save of one table this is the
        // moment of the commit. The sentinel is released after it, and readers meet neither the
        // journal nor half a save.
        QFile::remove(JournalPathOf(FTable));  // the journal goes last
        FPrepared = false;
        FTable.Unlock();
    }
    Rollback();  // forgets the images, releases the writer's lock
}

void TDbfTransaction::Abort()
{
    if (FPrepared) {
        // Errors end here because Abort also runs in the destructor and in handlers. If Recover
        // throws, the journal stays, and the next shared lock or transaction on the table tries
        // again.
        try {
            FTable.Recover();
            FTable.RefreshCount();
        } catch (...) {
        }
        // Apply may already have put the new keys into the loaded set, so it is dropped and loaded
        // again when next needed.
        FTable.FIndexes.reset();
        FPrepared = false;
        FTable.Unlock();
    }
    Rollback();
}

void TDbfTransaction::Commit()
{
    if (!FActive)
        throw EDbfError(dbeIo, QStringLiteral("Транзакция не начата"), FTable.Path());
    try {
        // An empty name makes this a save of one table, which its own journal alone decides. For
        // several tables the caller passes the name of a marker to Prepare and runs the three
        // steps itself.
        Prepare(QString());
        Apply();
    } catch (...) {
        Abort();
        throw;
    }
    CrashAt(4);
    Finish();
}

void DbfCrashAt(int point) { CrashAt(point); }

} // namespace dbase
