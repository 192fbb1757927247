// Column storage of the client data set (internal to the engine).
//
// A record is a row number in every column; rows are never moved or reused while the set
// is open, so a row number is the record's stable id. Texts of a column live in one
// character pool with an offset and a length per row.
#pragma once

#include "platform/cds/uCdsTypes.h"

#include <cstdint>
#include <vector>

namespace cds::detail {

constexpr std::uint32_t kNullLength = 0xFFFFFFFFu;
constexpr qint64 kMsPerDay = 86400000;

struct Column {
    FieldType type = FieldType::String;
    int size = 0;
    std::vector<qint64> i64;     // Integer, DateTime (DateTimeToMs)
    std::vector<qint32> i32;     // Date (Julian day)
    std::vector<double> f64;     // Float
    std::vector<std::uint8_t> u8;    // Boolean
    std::vector<std::uint64_t> nulls;  // non-text types: bit set = null
    std::vector<char16_t> pool;        // texts
    std::vector<std::uint32_t> off, len;
    std::size_t rows = 0;
    std::size_t garbage = 0;  // pool characters no longer referenced

    explicit Column(FieldType t = FieldType::String, int sz = 0) : type(t), size(sz) {}
    bool IsText() const { return type == FieldType::String || type == FieldType::Memo; }

    void Reserve(std::size_t n);
    void Clear();
    std::size_t Bytes() const;

    bool IsNull(std::size_t r) const {
        if (IsText()) return len[r] == kNullLength;
        return (nulls[r >> 6] >> (r & 63)) & 1u;
    }
    QStringView Text(std::size_t r) const {
        const std::uint32_t n = len[r];
        if (n == kNullLength) return {};
        return QStringView(pool.data() + off[r], qsizetype(n));
    }
    // Integer: the number; Boolean: 1/0; Date: Julian day; DateTime: ms.
    qint64 Int(std::size_t r) const {
        switch (type) {
        case FieldType::Date: return i32[r];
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
    void AppendNull();
    void AppendText(QStringView s);
    void Set(std::size_t r, const Value &v);
    void SetText(std::size_t r, QStringView s);
    void CopyRow(std::size_t from, std::size_t to);  // `to` must exist
    void AppendCopy(std::size_t from);

    // Orders two cells: null first. flags: CompareCaseInsensitive for texts.
    int CompareCells(std::size_t a, std::size_t b, unsigned flags) const;
    // Orders a cell against a value already converted to the column's kind.
    int CompareCellValue(std::size_t r, const Value &v, unsigned flags) const;
    bool SameCell(std::size_t r, const Value &v) const;

private:
    void SetNullBit(std::size_t r, bool isNull);
    void GrowNulls();
};

// ".cds" packets straight from and into columns (uCdsFile.cpp). `rows` lists the
// records to write, in order. Throw cds::FileError naming `source`.
// A value that cannot be written (a date beyond 9999) throws FileError naming `target`.
void WritePacket(const QString &target, QByteArray &out, const FieldDefs &defs, const std::vector<Column> &cols,
                 const std::vector<std::uint32_t> &rows);
void ReadPacket(const char *data, qsizetype size, const QString &source, FieldDefs &defs,
                std::vector<Column> &cols);
// Writes `bytes` to `fileName` through a temporary file that replaces it when complete.
void WriteFileAtomically(const QString &fileName, const QByteArray &bytes);
// The whole file; throws FileError when it cannot be read.
QByteArray ReadWholeFile(const QString &fileName);

// Converts `v` to the kind a column of type `type` holds; throws cds::Error (naming
// `fieldName`) when it does not convert. Sizes are not checked here.
Value ConvertToType(const Value &v, FieldType type, const QString &fieldName);

}  // namespace cds::detail
