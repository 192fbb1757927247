#pragma once
// The production index of a table, in a file of our own beside it ("<table>.MDX": the name
// that backups and reindexing look for, but not the dBASE MDX layout). It holds the tags
// (name, key expression, descending, unique) and for each tag the sorted keys with their
// record numbers, stamped with the table's record count and change counter so that an index
// that does not match its table is rebuilt instead of trusted.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace dbase {

class TDbfTable;
class TDbfRecord;

// A dBASE key expression over the fields of a record: fields, string and number literals,
// "+" (concatenation of texts, sum of numbers, date plus days) and the functions DTOS, STR,
// UPPER, LEFT, RIGHT, SUBSTR, TRIM, RTRIM, LTRIM. A list of fields separated by ";" is a
// composite key of those fields.
class TDbfKeyExpr
{
public:
    struct TNode;
    TDbfKeyExpr(const TDbfTable& table, const QString& text);  // throws EDbfError(dbeSyntax)
    ~TDbfKeyExpr();
    // The sortable bytes of the key of a record.
    QByteArray Key(const TDbfRecord& rec) const;
    const QString& Text() const { return FText; }
    // The field of each part when the key is a field or a list of fields (its bytes are then the
    // parts' keys back to back); empty for any other expression.
    const std::vector<int>& Fields() const { return FFields; }

private:
    QString FText;
    const TDbfTable* FTable = nullptr;
    std::vector<std::unique_ptr<TNode>> FParts;  // more than one for a field list
    std::vector<int> FFields;
};

// The key bytes of a number and of a date as a part of a key (a character field's are its bytes).
QByteArray DbfNumberKey(double v);
QByteArray DbfDateKey(const QDate& d);

// A range of the keys of one tag: the keys from Low on whose first High.size() bytes do not
// come after High. Low == High is every key that starts with those bytes.
// An empty range holds no key (a search that no record can answer).
struct TDbfKeyRange
{
    int Tag = -1;
    QByteArray Low, High;
    bool Empty = false;
    bool Contains(QByteArrayView key) const
    {
        return !Empty && key.compare(Low) >= 0 && key.first(std::min(key.size(), High.size())).compare(High) <= 0;
    }
};

// One key of a tag: where its bytes are in the tag's pool, and its record.
struct TDbfIndexEntry
{
    uint32_t Offset = 0;
    uint32_t Length = 0;
    uint32_t RecNo = 0;
};

struct TDbfIndexTag
{
    QString Name;
    QString Expression;
    bool Descending = false;
    bool Unique = false;
    std::shared_ptr<TDbfKeyExpr> Expr;
    // The keys back to back (a loaded index file is used as it is read), and the entries in
    // ascending order of key, then record. Removed keys leave their bytes until Compact.
    QByteArray Pool;
    std::vector<TDbfIndexEntry> Entries;

    QByteArrayView KeyOf(const TDbfIndexEntry& e) const { return QByteArrayView(Pool.constData() + e.Offset, e.Length); }
    // The first entry not before (key, recNo).
    size_t LowerBound(QByteArrayView key, uint32_t recNo) const;
    // Removes the entries of the (key, record) pairs and adds those of the others, in one pass.
    void Move(std::vector<std::pair<QByteArray, uint32_t>>& gone, std::vector<std::pair<QByteArray, uint32_t>>& added);
    void Clear();
    void Compact();  // keeps only the bytes of live keys
    // The entries whose keys lie in the range (a binary search for each end).
    std::pair<size_t, size_t> Range(const TDbfKeyRange& range) const;
    qsizetype LiveBytes() const;
};

// The checksum an index file ends with (over every byte before its last eight).
uint64_t DbfIndexChecksum(const char* p, qsizetype n);

class TDbfIndexSet
{
public:
    static std::unique_ptr<TDbfIndexSet> Load(const TDbfTable& table, const QString& path);
    void AddTag(const TDbfTable& table, const QString& name, const QString& expression, bool descending, bool unique);
    // Rebuilds every tag, or only the given one (the others must match the table already).
    void Rebuild(TDbfTable& table, int onlyTag = -1);
    bool Matches(uint32_t count, uint32_t stamp) const { return count == FCount && stamp == FStamp; }
    void Save(const QString& path, uint32_t count, uint32_t stamp);
    // After a commit whose keys were moved in memory: the set matches the table at (count,
    // stamp) and holds `changes` more record changes than its file. The file is due again once
    // those changes reach an eighth of the keys (always for a set of fewer than 1,024 keys), so
    // a run of small saves to a large table writes the whole index a bounded number of times
    // instead of once per save. A file left behind never matches the table's stamp and is
    // rebuilt by whoever loads it.
    void MarkCurrent(uint32_t count, uint32_t stamp, size_t changes);
    bool SaveDue() const;
    bool Unsaved() const { return FUnsaved != 0; }
    // One record's change: its number and its image before and after (either may be absent).
    struct TChange
    {
        uint32_t RecNo = 0;
        const QByteArray* Old = nullptr;
        const QByteArray* New = nullptr;
    };
    // Moves the records' keys from their old images to their new ones: each tag in one pass over
    // its keys however many records changed, and a key that a change leaves as it was stays.
    void Replace(const TDbfTable& table, const std::vector<TChange>& changes);
    const std::vector<TDbfIndexTag>& Tags() const { return FTags; }
    // The tag whose key is exactly the given field, -1 when none.
    int TagOfField(const QString& field) const;
    // Records whose stored key under the tag equals the key of the record image.
    std::vector<uint32_t> Find(const TDbfTable& table, int tag, const QByteArray& image) const;
    int FindTag(const QString& name) const;
    // Record numbers in the order of a tag (descending tags from the largest key).
    std::vector<uint32_t> Order(int tag) const;

private:
    std::vector<TDbfIndexTag> FTags;
    uint32_t FCount = 0xFFFFFFFF;
    uint32_t FStamp = 0xFFFFFFFF;
    size_t FUnsaved = 0;   // record changes since the file was written
};

} // namespace dbase
