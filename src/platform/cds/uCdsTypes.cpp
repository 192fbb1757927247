/*
 * Implements the values of a data set: their conversion, comparison and formatting, and the lookup
 * of fields by name. Dates are held as Julian day numbers and date-times as milliseconds of wall
 * time counted from Julian day 0, so both compare as integers once a day is multiplied by
 * kCdsMsPerDay. Text comparison and the name hash read the same table of character weights, which
 * is what makes names that compare equal hash equal. Conversions report failure through an
 * optional flag and a neutral result instead of throwing. The thousand separator is shared state,
 * read each time a grouped number is formatted.
 */
#include "platform/cds/uCdsTypes.h"
#include "platform/cds/uCdsStorage.h"

#include <QtCore/QLocale>
#include <QtCore/QTime>

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>

namespace cds {

// The UTF-8 copy is made from the member, as the parameter has been moved from by then. This needs
// m_message to be declared before m_utf8, because members are initialised in declaration order.
Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

QString FieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Unknown: break;
    }
    return QStringLiteral("Unknown");
}

bool IsTextType(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }
bool IsNumericType(FieldType t) { return t == FieldType::Integer || t == FieldType::Float; }
bool IsDateType(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; }

// Searches in order, so the first of several equal names wins. Case is ignored, but "е" and "ё"
// stay different, since they differ in secondary weight.
int FindFieldDef(const FieldDefs &defs, QStringView name) {
    for (size_t i = 0; i < defs.size(); ++i)
        if (CompareText(defs[i].name, name, CompareCaseInsensitive) == 0 &&
            defs[i].name.size() == name.size())
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------
// Date and time helpers

static constexpr qint64 kCdsMsPerDay = 86400000;

// Takes the date and time as they read on the clock and ignores the time zone of dt. For
// 1970-01-01 00:00:01 the day number is 2440588, which gives 210866803201000.
qint64 DateTimeToMs(const QDateTime &dt) {
    return dt.date().toJulianDay() * kCdsMsPerDay + dt.time().msecsSinceStartOfDay();
}

QDateTime MsToDateTime(qint64 ms) {
    qint64 jd = ms / kCdsMsPerDay;
    qint64 rest = ms % kCdsMsPerDay;
    // C++ division truncates toward zero, so a negative count needs a step back to the day before.
    // For ms = -1 the quotient is 0 and the rest -1, which become day -1 and 86399999, its last
    // millisecond.
    if (rest < 0) {
        rest += kCdsMsPerDay;
        --jd;
    }
    return QDateTime(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

namespace typesdetail {

// Accepts digits only, with no sign or blanks. On failure out keeps its old value.
bool ParseUInt(QStringView s, int &out) {
    // Nine digits reach at most 999999999, so the sum below cannot overflow an int.
    if (s.isEmpty() || s.size() > 9) return false;
    int v = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    out = v;
    return true;
}

bool ParseTime(QStringView s, QTime &out) {
    s = s.trimmed();
    // No time at all counts as midnight, which is how a bare date passes ParseDateTimeText.
    if (s.isEmpty()) {
        out = QTime(0, 0);
        return true;
    }
    int ms = 0;
    qsizetype dot = s.indexOf(u'.');
    QStringView hms = s;
    if (dot >= 0) {
        QStringView frac = s.mid(dot + 1);
        hms = s.left(dot);
        if (frac.isEmpty() || frac.size() > 3 || !ParseUInt(frac, ms)) return false;
        // Scales the fraction to milliseconds by its number of digits: ".5" goes 5, 50, 500 and
        // ".25" becomes 250.
        for (qsizetype i = frac.size(); i < 3; ++i) ms *= 10;
    }
    int h = 0, m = 0, sec = 0;
    auto parts = hms.split(u':');
    // Hours and minutes are required and seconds may be left out.
    if (parts.size() < 2 || parts.size() > 3) return false;
    if (!ParseUInt(parts[0], h) || !ParseUInt(parts[1], m)) return false;
    if (parts.size() == 3 && !ParseUInt(parts[2], sec)) return false;
    // ParseUInt checks digits only; the ranges are checked by QTime, which refuses 24:00 or 10:60.
    QTime t(h, m, sec, ms);
    if (!t.isValid()) return false;
    out = t;
    return true;
}

// "dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd", "yyyyMMdd", each optionally followed
// by a blank or "T" and a time.
bool ParseDateTimeText(QStringView text, QDate &date, QTime &time) {
    QStringView s = text.trimmed();
    if (s.isEmpty()) return false;
    // The blank is tried before the "T". Further blanks before the time do no harm, since
    // ParseTime trims its input.
    qsizetype sep = s.indexOf(u' ');
    if (sep < 0) sep = s.indexOf(u'T');
    QStringView dpart = sep >= 0 ? s.left(sep) : s;
    QStringView tpart = sep >= 0 ? s.mid(sep + 1) : QStringView();
    int d = 0, m = 0, y = 0;
    if (dpart.contains(u'.')) {
        auto p = dpart.split(u'.');
        if (p.size() != 3 || !ParseUInt(p[0], d) || !ParseUInt(p[1], m) || !ParseUInt(p[2], y))
            return false;
        // Two-digit years turn at 50: "49" is 2049 and "50" is 1950. Years of one or three digits
        // are refused.
        if (p[2].size() == 2) y += y < 50 ? 2000 : 1900;
        else if (p[2].size() != 4) return false;
    } else if (dpart.contains(u'-')) {
        auto p = dpart.split(u'-');
        // Only the year's length is fixed here, so "2024-3-5" is read as well as "2024-03-05".
        if (p.size() != 3 || p[0].size() != 4 || !ParseUInt(p[0], y) || !ParseUInt(p[1], m) ||
            !ParseUInt(p[2], d))
            return false;
    } else if (dpart.size() == 8) {
        if (!ParseUInt(dpart.left(4), y) || !ParseUInt(dpart.mid(4, 2), m) ||
            !ParseUInt(dpart.mid(6, 2), d))
            return false;
    } else {
        return false;
    }
    QDate dt(y, m, d);
    if (!dt.isValid()) return false;
    QTime tm;
    if (!ParseTime(tpart, tm)) return false;
    // The outputs are written only after both parts have passed, so a failed call leaves them as
    // they were.
    date = dt;
    time = tm;
    return true;
}

bool ParseNumberText(QStringView text, double &out) {
    QString s = text.trimmed().toString();
    if (s.isEmpty()) return false;
    s.replace(u',', u'.');
    bool ok = false;
    double v = s.toDouble(&ok);
    if (!ok) return false;
    out = v;
    return true;
}

}  // namespace typesdetail

// ---------------------------------------------------------------------------------------
// Value

Value::Value(const QDate &v) {
    // An invalid date leaves m_v at its default, so no meaningless day number is stored.
    if (v.isValid()) m_v = JulianDate{v.toJulianDay()};
}

Value::Value(const QDateTime &v) {
    if (v.isValid()) m_v = WallMs{DateTimeToMs(v)};
}

// Stores the day number as given, without the validity check of the QDate constructor.
Value Value::fromJulianDay(qint64 jd) {
    Value r;
    r.m_v = JulianDate{jd};
    return r;
}

Value Value::fromDateTimeMs(qint64 ms) {
    Value r;
    r.m_v = WallMs{ms};
    return r;
}

// The conversions set the flag to true at the start and to false at their common exit, so a case
// that fails only has to break out of the switch. Callers may pass null.
static inline void CdsSetOk(bool *ok, bool v) {
    if (ok) *ok = v;
}

// Text is matched without regard to case or outer blanks, and empty text is a valid false. Null,
// dates and unknown words also return false, but with ok set to false, so only the flag tells them
// apart.
bool Value::toBool(bool *ok) const {
    CdsSetOk(ok, true);
    switch (kind()) {
    case Kind::Bool: return rawBool();
    case Kind::Int: return rawInt() != 0;
    case Kind::Float: return rawFloat() != 0.0;
    case Kind::Text: {
        const QString s = rawText().trimmed().toUpper();
        static const QStringList yes = {QStringLiteral("1"), QStringLiteral("T"),
                                        QStringLiteral("TRUE"), QStringLiteral("Y"),
                                        QStringLiteral("YES"), QStringLiteral("Д"),
                                        QStringLiteral("ДА")};
        static const QStringList no = {QString(), QStringLiteral("0"), QStringLiteral("F"),
                                       QStringLiteral("FALSE"), QStringLiteral("N"),
                                       QStringLiteral("NO"), QStringLiteral("Н"),
                                       QStringLiteral("НЕТ")};
        if (yes.contains(s)) return true;
        if (s.isEmpty() || no.contains(s)) return false;
        break;
    }
    default: break;
    }
    CdsSetOk(ok, false);
    return false;
}

qint64 Value::toInt(bool *ok) const {
    CdsSetOk(ok, true);
    switch (kind()) {
    case Kind::Bool: return rawBool() ? 1 : 0;
    case Kind::Int: return rawInt();
    case Kind::Float: {
        double d = rawFloat();
        // The bound lies just under the qint64 limit of about 9.223e18, so llround cannot
        // overflow. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (std::isfinite(d) && std::fabs(d) < 9.2e18) return qint64(std::llround(d));
        break;
    }
    case Kind::Text: {
        bool iok = false;
        // Whole numbers are parsed as integers first, because a double would lose digits above
        // 2^53, as in 9007199254740993. Other text goes through a double, so "12,7" gives 13.
        qint64 v = QStringView(rawText()).trimmed().toLongLong(&iok);
        if (iok) return v;
        double d = 0;
        // The comparison is also false for NaN and infinity, so neither reaches llround.
        if (typesdetail::ParseNumberText(rawText(), d) && std::fabs(d) < 9.2e18)
            return qint64(std::llround(d));
        break;
    }
    default: break;
    }
    CdsSetOk(ok, false);
    return 0;
}

double Value::toDouble(bool *ok) const {
    CdsSetOk(ok, true);
    switch (kind()) {
    case Kind::Bool: return rawBool() ? 1.0 : 0.0;
    // Integers beyond 2^53 may be rounded to the nearest double here.
    case Kind::Int: return double(rawInt());
    case Kind::Float: return rawFloat();
    case Kind::Text: {
        double d = 0;
        if (typesdetail::ParseNumberText(rawText(), d)) return d;
        break;
    }
    default: break;
    }
    CdsSetOk(ok, false);
    return 0.0;
}

QDate Value::toDate(bool *ok) const {
    if (kind() == Kind::Date) {
        CdsSetOk(ok, true);
        return QDate::fromJulianDay(rawDate());
    }
    if (kind() == Kind::DateTime) {
        // The day of the wall time, without a trip through the local time zone.
        CdsSetOk(ok, true);
        const qint64 ms = rawDateTime();
        // Rounds down as MsToDateTime does: ms = -1 gives 0 - 1, the day before day 0.
        return QDate::fromJulianDay(ms / kCdsMsPerDay - (ms % kCdsMsPerDay < 0 ? 1 : 0));
    }
    // Text is the one remaining kind that can succeed; for the others toDateTime clears the flag
    // and the date is invalid.
    return toDateTime(ok).date();
}

QDateTime Value::toDateTime(bool *ok) const {
    CdsSetOk(ok, true);
    switch (kind()) {
    case Kind::Date: return QDateTime(QDate::fromJulianDay(rawDate()), QTime(0, 0));
    case Kind::DateTime: return MsToDateTime(rawDateTime());
    case Kind::Text: {
        QDate d;
        QTime t;
        if (typesdetail::ParseDateTimeText(rawText(), d, t)) return QDateTime(d, t);
        break;
    }
    default: break;
    }
    CdsSetOk(ok, false);
    return QDateTime();
}

QString FormatFloat(double d) {
    // Catches negative zero too, which would otherwise be written with a minus sign.
    if (d == 0.0) return QStringLiteral("0");
    // Within these bounds the shortest digits that read back as the number, written without an
    // exponent, come out of the standard library as they come out of QString::number (and several
    // times faster); beyond them, and for what is no number, QString::number writes them.
    const double magnitude = std::fabs(d);
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        // Within the bounds there are at most 15 digits before the point, or three zeros after it
        // ahead of the first significant digit, so sign, point and shortest digits fit easily.
        char digits[48];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::fixed);
        if (error == std::errc())
            return QString::fromLatin1(digits, qsizetype(end - digits));
    }
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

// The forms chosen can be read back: toBool knows "1" and "0", and ParseDateTimeText knows the
// day-first dates with four-digit years.
QString Value::toString() const {
    switch (kind()) {
    case Kind::Null: return QString();
    case Kind::Bool: return rawBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Int: return QString::number(rawInt());
    case Kind::Float: return FormatFloat(rawFloat());
    case Kind::Date: return QDate::fromJulianDay(rawDate()).toString(QStringLiteral("dd.MM.yyyy"));
    case Kind::DateTime: {
        QDateTime dt = MsToDateTime(rawDateTime());
        // Milliseconds are written only when there are some, so whole seconds keep the shorter
        // form.
        return dt.toString(dt.time().msec() ? QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")
                                            : QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case Kind::Text: return rawText();
    }
    return QString();
}

QVariant Value::toVariant() const {
    switch (kind()) {
    case Kind::Null: return QVariant();
    case Kind::Bool: return QVariant(rawBool());
    case Kind::Int: return QVariant(rawInt());
    case Kind::Float: return QVariant(rawFloat());
    case Kind::Date: return QVariant(QDate::fromJulianDay(rawDate()));
    case Kind::DateTime: return QVariant(MsToDateTime(rawDateTime()));
    case Kind::Text: return QVariant(rawText());
    }
    return QVariant();
}

Value Value::fromVariant(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return Value();
    switch (v.typeId()) {
    case QMetaType::Bool: return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Value(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Value(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QDate: return Value(v.toDate());
    case QMetaType::QDateTime: return Value(v.toDateTime());
    // Bytes are taken as UTF-8 text.
    case QMetaType::QByteArray: return Value(QString::fromUtf8(v.toByteArray()));
    // QString arrives here, along with other types that are stored by their text form.
    default: return Value(v.toString());
    }
}

// Unlike CompareValues, this does not fall back to text for mixed kinds: the text "5" and the
// integer 5 are unequal here, while CompareValues returns 0 for them. A change to one should take
// the other into account.
bool Value::operator==(const Value &o) const {
    const Kind a = kind(), b = o.kind();
    if (a == b) {
        if (a == Kind::Float) return rawFloat() == o.rawFloat();
        // Two integers are compared exactly here; only mixed number kinds go through double.
        return m_v == o.m_v;
    }
    if (isNumber() && o.isNumber()) return toDouble() == o.toDouble();
    const bool ad = a == Kind::Date || a == Kind::DateTime;
    const bool bd = b == Kind::Date || b == Kind::DateTime;
    if (ad && bd) {
        // A date counts as its midnight, so it equals a date-time of the same day at 00:00.
        qint64 x = a == Kind::Date ? rawDate() * kCdsMsPerDay : rawDateTime();
        qint64 y = b == Kind::Date ? o.rawDate() * kCdsMsPerDay : o.rawDateTime();
        return x == y;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Collation

namespace collate {

// Weights of one character: primary (letter), secondary (the mark of "ё"), tertiary
// (upper case).
struct Weight {
    std::uint32_t primary;
    std::uint8_t secondary;
    std::uint8_t tertiary;
};

constexpr int kTableSize = 0x500;

// Holds the weights of the characters below kTableSize, computed once so that comparing needs only
// array reads. The primary weights lie in separate bands, which fixes the order: controls and
// punctuation, digits, Latin, Russian letters, then the remaining characters by their case-folded
// code.
struct Table {
    std::array<std::uint32_t, kTableSize> primary{};
    std::array<std::uint8_t, kTableSize> secondary{};
    std::array<std::uint8_t, kTableSize> tertiary{};
    Table() {
        for (int u = 0; u < kTableSize; ++u) {
            std::uint32_t p;
            std::uint8_t s = 0, t = 0;
            if (u >= '0' && u <= '9') {
                p = 0x200 + (u - '0');
            } else if (u >= 'a' && u <= 'z') {
                p = 0x300 + (u - 'a');
            } else if (u >= 'A' && u <= 'Z') {
                p = 0x300 + (u - 'A');
                t = 1;
            } else if (u >= 0x430 && u <= 0x44F) {  // а..я
                // The step of 2 leaves a free weight between neighbouring letters: "а" is 0x400
                // and "б" 0x402.
                p = 0x400 + (u - 0x430) * 2;
            } else if (u >= 0x410 && u <= 0x42F) {  // А..Я
                p = 0x400 + (u - 0x410) * 2;
                t = 1;
            } else if (u == 0x451) {  // ё
                // The weight of "е", the sixth letter: 0x400 + 10 = 0x40A. Only the secondary
                // weight separates the two, so "ё" sorts among the words with "е" and not after
                // "я".
                p = 0x400 + 5 * 2;
                s = 1;
            } else if (u == 0x401) {  // Ё
                p = 0x400 + 5 * 2;
                s = 1;
                t = 1;
            } else if (u < 0x80) {  // controls, blanks, punctuation
                p = 1 + u;
            } else {
                const QChar c{char16_t(u)};
                QChar f = c.toCaseFolded();
                // Both cases of a letter share the folded code: "Ä" (0xC4) folds to 0xE4, so both
                // get 0x10E4 and only the tertiary weight differs.
                p = 0x1000 + f.unicode();
                t = (f != c) ? 1 : 0;
            }
            primary[u] = p;
            secondary[u] = s;
            tertiary[u] = t;
        }
    }
};

const Table &TheTable() {
    // Built on the first call, and only once even if several threads call together.
    static const Table table;
    return table;
}

inline Weight WeightOf(const Table &tb, char16_t u) {
    if (u < kTableSize) return {tb.primary[u], tb.secondary[u], tb.tertiary[u]};
    // Must follow the same rule as the last branch of Table, so that characters on both sides of
    // the table's end sort in one sequence.
    QChar c(u);
    QChar f = c.toCaseFolded();
    return {0x1000u + f.unicode(), 0, std::uint8_t(f != c ? 1 : 0)};
}

}  // namespace collate

namespace detail {
std::uint32_t PrimaryWeight(char16_t c) { return collate::WeightOf(collate::TheTable(), c).primary; }
void CollationWeights(char16_t c, std::uint32_t &primary, std::uint8_t &secondary, std::uint8_t &tertiary) {
    const collate::Weight w = collate::WeightOf(collate::TheTable(), c);
    primary = w.primary;
    secondary = w.secondary;
    tertiary = w.tertiary;
}
}  // namespace detail

// Compares on three levels in one pass: a differing letter decides at once, while the first
// difference in mark and in case is only remembered for later. So "ель" sorts after "Ёж": the
// first letters share a primary weight, and "л" (0x416) against "ж" (0x40C) decides.
int CompareText(QStringView a, QStringView b, unsigned flags) {
    const collate::Table &tb = collate::TheTable();
    const qsizetype na = a.size(), nb = b.size();
    const qsizetype n = na < nb ? na : nb;
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    int sec = 0, ter = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i], cb = pb[i];
        if (ca == cb) continue;
        const collate::Weight wa = collate::WeightOf(tb, ca);
        const collate::Weight wb = collate::WeightOf(tb, cb);
        if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
        if (!sec && wa.secondary != wb.secondary) sec = wa.secondary < wb.secondary ? -1 : 1;
        if (!ter && wa.tertiary != wb.tertiary) ter = wa.tertiary < wb.tertiary ? -1 : 1;
    }
    // Length outranks marks and case, so "AB" comes before "abc" although its letters are upper
    // case.
    if (na != nb) {
        // The flag works one way: only a shorter first argument counts as a partial match, so the
        // order of the arguments matters.
        if (na < nb && (flags & ComparePartial)) {
            // `a` is the beginning of `b`: equal, unless marks or case differ.
        } else {
            return na < nb ? -1 : 1;
        }
    }
    if (sec) return sec;
    // Lower case has the smaller weight, so "abc" comes before "Abc".
    if (!(flags & CompareCaseInsensitive)) return ter;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Definitions by name

FieldDefIndex::FieldDefIndex(const FieldDefs &defs) {
    m_entries.reserve(defs.size());
    // Add refuses a name it already holds, so the first definition keeps the name, as in
    // FindFieldDef.
    for (std::size_t i = 0; i < defs.size(); ++i) Add(defs[i].name, int(i));
}

std::uint64_t FieldDefIndex::Hash(QStringView name) {
    // Names are equal when every letter has the same primary and secondary weight (case, the
    // tertiary one, aside), as CompareText sees them: the hash is of those weights.
    const collate::Table &tb = collate::TheTable();
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const QChar c : name) {
        const collate::Weight w = collate::WeightOf(tb, c.unicode());
        // The secondary weight fills the low 8 bits and the primary lies above it, so different
        // pairs give different numbers: "е" is 0x40A00 and "ё" 0x40A01.
        h = (h ^ (std::uint64_t(w.primary) << 8 | w.secondary)) * 0x100000001b3ull;
    }
    // Find and Place use only the low bits of the hash, so the high bits are mixed down into them.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// Probes from the hash's slot onward, wrapping at the end. A slot holds the entry's position plus
// 1, so that 0 can mean free. The loop ends because Add keeps at least half of the slots free.
int FieldDefIndex::Find(QStringView name) const {
    // Needed before the mask is made: with no slots, size() - 1 would wrap around.
    if (m_entries.empty()) return -1;
    const std::uint64_t h = Hash(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t s = std::size_t(h) & mask;; s = (s + 1) & mask) {
        const std::uint32_t e = m_slots[s];
        if (!e) return -1;
        const Entry &entry = m_entries[e - 1];
        // The cheap tests come first; CompareText then rules out different names with the same
        // hash.
        if (entry.hash != h || entry.name.size() != name.size()) continue;
        limits::CountWork(limits::TWork::NameComparisons);
        if (CompareText(entry.name, name, CompareCaseInsensitive) == 0) return entry.index;
    }
}

// Expects an entry that has no slot yet and at least one free slot. The mask works as a remainder
// only while the number of slots is a power of two.
void FieldDefIndex::Place(std::uint32_t entry) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t s = std::size_t(m_entries[entry].hash) & mask;
    while (m_slots[s]) s = (s + 1) & mask;
    m_slots[s] = entry + 1;
}

bool FieldDefIndex::Add(const QString &name, int index) {
    if (Find(name) >= 0) return false;
    m_entries.push_back({name, Hash(name), index});
    // Keeps the table at most half full: the first name creates 16 slots and the ninth (18 > 16)
    // doubles them to 32. A new size changes the mask, so every entry is placed again, including
    // the one just added.
    if (m_entries.size() * 2 > m_slots.size()) {
        m_slots.assign(std::max<std::size_t>(16, m_slots.size() * 2), 0);
        for (std::uint32_t e = 0; e < std::uint32_t(m_entries.size()); ++e) Place(e);
    } else {
        Place(std::uint32_t(m_entries.size() - 1));
    }
    return true;
}

void FieldDefIndex::Clear() {
    m_entries.clear();
    // Must go together with the entries, since slots point into them. The next Add starts again at
    // 16 slots.
    m_slots.clear();
}

int CompareValues(const Value &a, const Value &b, unsigned flags) {
    using K = Value::Kind;
    const K ka = a.kind(), kb = b.kind();
    if (ka == K::Null || kb == K::Null) {
        // Nulls sort before all other values and equal each other.
        if (ka == kb) return 0;
        return ka == K::Null ? -1 : 1;
    }
    // Compared as integers, since two large ones could become the same double.
    if (ka == K::Int && kb == K::Int) {
        const qint64 x = a.rawInt(), y = b.rawInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isNumber() && b.isNumber()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const bool ad = ka == K::Date || ka == K::DateTime;
    const bool bd = kb == K::Date || kb == K::DateTime;
    if (ad && bd) {
        const qint64 x = ka == K::Date ? a.rawDate() * kCdsMsPerDay : a.rawDateTime();
        const qint64 y = kb == K::Date ? b.rawDate() * kCdsMsPerDay : b.rawDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ka == K::Bool && kb == K::Bool) return int(a.rawBool()) - int(b.rawBool());
    if (ka == K::Text && kb == K::Text) return CompareText(a.rawText(), b.rawText(), flags);
    // Mixed kinds are ordered by their text, not by amount: the text "10" comes before the integer
    // 9, because "1" weighs less than "9".
    return CompareText(a.toString(), b.toString(), flags);
}

}  // namespace cds

namespace cds {

// ---------------------------------------------------------------------------------------
// Number formats

namespace numfmt {

// A no-break space, so that a number is not split across lines at a group.
QChar g_thousandSeparator = QChar(0x00A0);

// One part of a number format, split into the literal text around the digits and the digit counts.
// "#,##0.0#" gives minInt 1, minDec 1, maxDec 2 and grouping.
struct Section {
    QString prefix, suffix;
    int minInt = 0;     // "0" before the point
    int minDec = 0;     // "0" after the point
    int maxDec = 0;     // "0" and "#" after the point
    bool grouping = false;
    bool point = false;
    bool empty = true;  // no digit placeholders at all
};

// The pattern runs from the first to the last placeholder; what lies before is the prefix and what
// lies after the suffix.
Section ParseSection(const QString &f) {
    Section s;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) {
        // Without placeholders the whole text is literal, and Apply returns it in place of the
        // number.
        s.prefix = f;
        return s;
    }
    s.empty = false;
    s.prefix = f.left(first);
    s.suffix = f.mid(last + 1);
    bool afterPoint = false;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = f.at(i);
        if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                s.point = true;
            }
        } else if (c == u',') {
            if (!afterPoint) s.grouping = true;
        } else if (c == u'0') {
            if (afterPoint) {
                ++s.maxDec;
                // A "0" also forces the "#" places before it to show, so "0.#0" has two fixed
                // decimals.
                s.minDec = s.maxDec;
            } else {
                ++s.minInt;
            }
        } else if (c == u'#') {
            if (afterPoint) ++s.maxDec;
        }
    }
    return s;
}

// Writes the amount without its sign, which is left to the caller. With "#,##0.00", 1234.5 becomes
// "1234.50" and then gets a separator after the 1.
QString Apply(const Section &s, double v) {
    if (s.empty) return s.prefix;
    // round half away from zero to the decimals shown
    const double scale = std::pow(10.0, s.maxDec);
    double r = std::round(std::fabs(v) * scale) / scale;
    QString digits = QString::number(r, 'f', s.maxDec);
    QString intPart = digits, decPart;
    const qsizetype dot = digits.indexOf(u'.');
    if (dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    while (decPart.size() > s.minDec && decPart.endsWith(u'0')) decPart.chop(1);
    // A format with no "0" before the point drops a lone zero: 0.5 with "#.00" gives ".50".
    if (intPart == QLatin1String("0") && s.minInt == 0) intPart.clear();
    while (intPart.size() < s.minInt) intPart.prepend(u'0');
    if (s.grouping && intPart.size() > 3) {
        QString g;
        const qsizetype n = intPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Counts from the right: with 7 digits, separators go before positions 1 and 4.
            if (i > 0 && (n - i) % 3 == 0) g += g_thousandSeparator;
            g += intPart.at(i);
        }
        intPart = g;
    }
    QString out = s.prefix + intPart;
    // The point goes away with the last decimal, so 5 with "0.##" is "5".
    if (!decPart.isEmpty()) out += u'.' + decPart;
    return out + s.suffix;
}

}  // namespace numfmt

QChar ThousandSeparator() { return numfmt::g_thousandSeparator; }
void SetThousandSeparator(QChar c) { numfmt::g_thousandSeparator = c; }

// Sections are split by ";" and stand for positive, negative and zero. A missing or empty one
// falls back to the first.
QString FormatNumber(double value, const QString &format) {
    if (format.isEmpty()) return FormatFloat(value);
    const QStringList sections = format.split(u';');
    const numfmt::Section pos = numfmt::ParseSection(sections.value(0));
    const int decimals = pos.maxDec;
    const double scale = std::pow(10.0, decimals);
    // Tests the value as rounded by the first section, so -0.004 with "0.00" counts as zero and
    // shows no minus.
    const bool isZero = std::round(std::fabs(value) * scale) == 0.0;
    if (isZero && sections.size() >= 3 && !sections.at(2).isEmpty())
        return numfmt::Apply(numfmt::ParseSection(sections.at(2)), 0.0);
    if (value < 0 && !isZero) {
        // A negative section brings its own sign: -5 with "0;(0)" gives "(5)". Without one, the
        // minus goes before the prefix of the first section.
        if (sections.size() >= 2 && !sections.at(1).isEmpty())
            return numfmt::Apply(numfmt::ParseSection(sections.at(1)), value);
        return u'-' + numfmt::Apply(pos, value);
    }
    return numfmt::Apply(pos, value);
}

}  // namespace cds
