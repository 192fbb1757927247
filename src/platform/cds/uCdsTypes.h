// The client data set engine: value type, field types, field definitions, errors and
// the text collation shared by indexes, filters and lookups.
//
// Everything here is independent of the rest of the program: the engine stands on
// Qt Core only. Other parts of the program hold field values as cds::Value.
#pragma once

#include "platform/limits/uWorkCount.h"
#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace cds {

// ---------------------------------------------------------------------------------------
// Errors. Every failure of the engine is a cds::Error (or a subclass) carrying a
// human-readable Russian text; what() gives it in UTF-8.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// ---------------------------------------------------------------------------------------
// Field types of a data set.
enum class FieldType : std::uint8_t {
    Unknown = 0,
    Boolean,   // true/false
    Date,      // calendar date
    DateTime,  // date and time of day (wall clock, no time zone)
    String,    // text of at most FieldDef::size characters
    Memo,      // text of any length
    Integer,   // 64-bit whole number
    Float,     // double
};

// "Boolean", "Date", ... (for messages and tests).
QString FieldTypeName(FieldType type);
bool IsTextType(FieldType type);     // String, Memo
bool IsNumericType(FieldType type);  // Integer, Float
bool IsDateType(FieldType type);     // Date, DateTime

// Definition of one column. Names are matched case-insensitively everywhere in the engine
// (ASCII and Cyrillic letters alike); the name keeps the spelling it was given.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    // String: the maximum number of characters (longer values are refused). Other types: 0.
    int size = 0;
    // Float: number of decimals the field is shown with; 15 means "not specified"
    // (full precision). Values are never rounded by the engine.
    int precision = 15;
    bool required = false;
    // Set by a provider for the columns that identify a stored record (the WHERE of an
    // update or delete). When no column of a set has it, providers use all columns.
    bool inKey = false;

    FieldDef() = default;
    FieldDef(QString n, FieldType t, int sz = 0, int prec = 15)
        : name(std::move(n)), type(t), size(sz), precision(prec) {}
    bool operator==(const FieldDef &) const = default;
};
using FieldDefs = std::vector<FieldDef>;

// Index of the definition named `name` (case-insensitive), or -1.
int FindFieldDef(const FieldDefs &defs, QStringView name);

// The definitions of a list by name, found as FindFieldDef finds them, each in constant time:
// for lists of any length (a file may describe tens of thousands of fields) and for the fields
// of a data set, looked up by name for every value a report reads or writes. A search builds
// nothing: the name's letters are hashed as the comparison of names sees them (without case).
class FieldDefIndex {
public:
    FieldDefIndex() = default;
    explicit FieldDefIndex(const FieldDefs &defs);
    // The first definition of that name, or -1.
    int Find(QStringView name) const;
    // Records the definition at `index`; false (nothing recorded) when one of that name is there.
    bool Add(const QString &name, int index);
    void Clear();

private:
    static std::uint64_t Hash(QStringView name);
    void Place(std::uint32_t entry);
    struct Entry {
        QString name;
        std::uint64_t hash;
        int index;
    };
    std::vector<Entry> m_entries;
    // entry + 1 (0: free) at the place its hash gives, or after it; never more than half full
    std::vector<std::uint32_t> m_slots;
};

// ---------------------------------------------------------------------------------------
// A field value: null, or one of boolean, whole number, float, date, date-time, text.
//
// Conversions never throw; the ones that can fail take an optional ok flag.
// Text forms are fixed, independent of the process locale:
//   boolean "1"/"0"; numbers with "." as decimal separator and no grouping
//   (floats in their shortest exact form); dates "dd.MM.yyyy"; date-times
//   "dd.MM.yyyy hh:mm:ss" (".zzz" appended when milliseconds are not zero); null "".
class Value {
public:
    enum class Kind : std::uint8_t { Null = 0, Bool, Int, Float, Date, DateTime, Text };

    Value() noexcept = default;  // null
    Value(std::nullptr_t) noexcept {}
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(static_cast<qint64>(v)) {}
    Value(unsigned v) : m_v(static_cast<qint64>(v)) {}
    Value(long v) : m_v(static_cast<qint64>(v)) {}
    Value(long long v) : m_v(static_cast<qint64>(v)) {}
    Value(unsigned long v) : m_v(static_cast<qint64>(v)) {}
    Value(unsigned long long v) : m_v(static_cast<qint64>(v)) {}
    Value(double v) : m_v(v) {}
    Value(const QDate &v);          // an invalid date gives null
    Value(const QDateTime &v);      // an invalid date-time gives null; the zone is dropped
    Value(const QString &v) : m_v(v) {}
    Value(QString &&v) : m_v(std::move(v)) {}
    Value(QStringView v) : m_v(v.toString()) {}
    Value(const char *utf8) : m_v(QString::fromUtf8(utf8)) {}
    template <typename T> Value(T *) = delete;  // no accidental pointer-to-bool

    static Value null() { return Value(); }

    Kind kind() const noexcept { return static_cast<Kind>(m_v.index()); }
    bool isNull() const noexcept { return m_v.index() == 0; }
    bool isNumber() const noexcept { return kind() == Kind::Int || kind() == Kind::Float; }
    bool isText() const noexcept { return kind() == Kind::Text; }

    // Bool: itself; numbers: not zero; text: "1", "T", "TRUE", "Y", "YES", "Д", "ДА"
    // (any case) are true, "0", "F", "FALSE", "N", "NO", "Н", "НЕТ", "" false, other
    // texts fail; null: false (fails).
    bool toBool(bool *ok = nullptr) const;
    // Float: rounded half away from zero; Bool: 1/0; text: a number (".", or "," as the
    // decimal separator, blanks around allowed); dates fail. Null: 0, fails.
    qint64 toInt(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    // Date-time: its date; text: "dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy" (years 00-49 are
    // 20xx) or ISO "yyyy-MM-dd", optionally followed by a time.
    QDate toDate(bool *ok = nullptr) const;
    QDateTime toDateTime(bool *ok = nullptr) const;  // local wall clock
    QString toString() const;

    QVariant toVariant() const;
    static Value fromVariant(const QVariant &v);

    // Same value: null equals null only; numbers compare numerically (1 == 1.0);
    // a date equals a date-time at midnight of that date; texts exactly.
    bool operator==(const Value &o) const;
    bool operator!=(const Value &o) const { return !(*this == o); }

    // Raw access for speed (no conversion). Valid only for the matching kind.
    bool rawBool() const { return std::get<1>(m_v); }
    qint64 rawInt() const { return std::get<2>(m_v); }
    double rawFloat() const { return std::get<3>(m_v); }
    qint64 rawDate() const { return std::get<4>(m_v).jd; }        // Julian day
    qint64 rawDateTime() const { return std::get<5>(m_v).ms; }    // see DateTimeToMs
    const QString &rawText() const { return std::get<6>(m_v); }
    // A text value's own string, for readers that refill the same value row after row: when
    // no copy shares it (isDetached), its buffer can be written without allocating.
    QString &rawTextForRefill() { return std::get<6>(m_v); }
    // The same readers' numbers and dates, written into the value in place.
    void assignInt(qint64 v) { m_v = v; }
    void assignFloat(double v) { m_v = v; }
    void assignJulianDay(qint64 jd) { m_v = JulianDate{jd}; }
    void assignNull() { m_v = std::monostate(); }

    static Value fromJulianDay(qint64 jd);
    static Value fromDateTimeMs(qint64 ms);

private:
    struct JulianDate { qint64 jd; bool operator==(const JulianDate &) const = default; };
    struct WallMs { qint64 ms; bool operator==(const WallMs &) const = default; };
    std::variant<std::monostate, bool, qint64, double, JulianDate, WallMs, QString> m_v;
};

// A float in its shortest exact form with "." and no exponent ("0.1", "1000000", "-2.5").
QString FormatFloat(double d);

// A number written by a display or edit format of the usual pattern language:
// "0" a digit always shown, "#" a digit shown when significant, "." the decimal point
// (always "."), "," anywhere in the integer part: group thousands with ThousandSeparator();
// up to three sections "positive;negative;zero"; other characters are copied. The value
// is rounded half away from zero to the decimals of the format.
QString FormatNumber(double value, const QString &format);
// The character that groups thousands in formatted numbers (default U+00A0).
QChar ThousandSeparator();
void SetThousandSeparator(QChar c);

// Date-time as milliseconds of wall clock since the start of Julian day 0; no time zone.
qint64 DateTimeToMs(const QDateTime &dt);
QDateTime MsToDateTime(qint64 ms);

// Options for comparing values and texts.
enum CompareFlag : unsigned {
    CompareDefault = 0,
    CompareCaseInsensitive = 1,  // letters compare without regard to case
    ComparePartial = 2,          // texts: the first compares equal to any text it begins
};

// Order of two values: null first; numbers numerically; dates and date-times by time;
// booleans false < true; texts by CompareText; values of unlike kinds are compared as
// texts. Returns <0, 0, >0.
int CompareValues(const Value &a, const Value &b, unsigned flags = CompareDefault);

// Russian order of texts, independent of the process locale: blanks and punctuation,
// then digits, then Latin letters, then Cyrillic letters in alphabetical order
// (А Б В Г Д Е Ё Ж ... Я), other characters by code after them. "Ё" counts as "Е" with
// a mark: "елка" < "ёлка" < "ель". Lower case goes before upper case unless the flags say
// case-insensitive. ComparePartial: `a` equal to the beginning of `b` compares equal.
int CompareText(QStringView a, QStringView b, unsigned flags = CompareDefault);

}  // namespace cds
