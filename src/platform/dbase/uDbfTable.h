#pragma once
// One dBASE table file: the header and field descriptors of level 4 (dBASE IV) and level 7,
// records with their deleted flag, cp866 texts and the memo companion.
// Locks (byte ranges far beyond the data, open file description locks): a reader holds the
// table shared while it reads; a save holds the writer's byte from its start, so one
// program saves at a time, and the table exclusively only while it writes, so readers
// never see half a save. Waiters queue at a turnstile byte; every wait is bounded.
// Every save is a local transaction with an undo journal beside the table ("<table>.JNL"),
// rolled back by the next opener when the writer died in the middle.
#include "platform/dbase/uDbfMemo.h"
#include "platform/dbase/uDbfOfdLock.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace dbase {

class TDbfIndexSet;
struct TDbfKeyRange;

enum class TDbfLevel { dBase4 = 4, dBase7 = 7 };

struct TDbfFieldDef
{
    QString Name;     // upper case, up to 10 characters at level 4 and 31 at level 7
    char Type = 'C';  // C N F D L M at both levels; I + O @ B at level 7
    int Length = 0;
    int Decimals = 0;
    int Offset = 0;   // position in the record, after the deleted flag (filled by the table)

    static TDbfFieldDef Char(const QString& name, int len) { return {name, 'C', len, 0, 0}; }
    static TDbfFieldDef Numeric(const QString& name, int len, int dec) { return {name, 'N', len, dec, 0}; }
    static TDbfFieldDef Date(const QString& name) { return {name, 'D', 8, 0, 0}; }
    static TDbfFieldDef Logical(const QString& name) { return {name, 'L', 1, 0, 0}; }
    static TDbfFieldDef Memo(const QString& name) { return {name, 'M', 10, 0, 0}; }
    // True for a numeric field read as a whole number (no decimals, up to 9 digits).
    bool IsInteger() const { return ((Type == 'N' || Type == 'F') && Decimals == 0 && Length <= 9) || Type == 'I' || Type == '+'; }
};

// The usual numeric field: blanks, a sign, digits, one decimal point or comma and digits,
// blanks. Inline, as a scan decodes every numeric field of every record through it.
struct TDbfPlainNumber
{
    std::uint64_t Digits = 0;  // every digit, before and after the point, as a whole number
    int Count = 0;             // how many digits
    int Decimals = -1;         // digits after the point, -1 without a point
    bool Neg = false;

    // Reads a field of that form of at most 15 digits; false for anything else.
    bool Scan(const char* p, int len)
    {
        int i = LeadingBlanks(p, len);
        bool neg = false;
        if (i < len && (p[i] == '-' || p[i] == '+')) {
            neg = p[i] == '-';
            ++i;
        }
        // more than 19 digits would overflow: they are refused below anyway
        std::uint64_t digits = 0;
        const int whole = i;
        while (i < len && unsigned(p[i] - '0') < 10u)
            digits = digits * 10 + std::uint64_t(p[i++] - '0');
        int count = i - whole, decimals = -1;
        if (i < len && (p[i] == '.' || p[i] == ',')) {
            const int frac = ++i;
            while (i < len && unsigned(p[i] - '0') < 10u)
                digits = digits * 10 + std::uint64_t(p[i++] - '0');
            decimals = i - frac;
            count += decimals;
        }
        while (i < len && (p[i] == ' ' || p[i] == '\0'))
            ++i;
        if (i < len || count == 0 || count > 15)
            return false;
        Digits = digits;
        Count = count;
        Decimals = decimals;
        Neg = neg;
        return true;
    }
    // The number without its decimals (for Decimals <= 0).
    qint64 Whole() const { return Neg ? -qint64(Digits) : qint64(Digits); }
    // The number: digits and decimals as whole numbers divided once give the nearest double,
    // as from_chars does, while both stay exact (below 2^53 and 10^22).
    double Value() const
    {
        if (Decimals <= 0)
            return double(Whole());
        static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = double(Digits) / kPowers[Decimals];
        return Neg ? -v : v;
    }
    // How many blanks (or zero bytes) the field starts with: eight bytes at a time while the
    // field is that long.
    static int LeadingBlanks(const char* p, int len)
    {
        int i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= len; i += 8) {
                std::uint64_t w;
                std::memcpy(&w, p + i, 8);
                w &= 0xDFDFDFDFDFDFDFDFull;  // a blank and a zero byte both become 0
                if (w)
                    return i + std::countr_zero(w) / 8;
            }
        }
        while (i < len && (p[i] == ' ' || p[i] == '\0'))
            ++i;
        return i;
    }
};

struct TDbfOpenOptions
{
    bool ReadWrite = false;
    // Opens a table whose production index file is missing without the index, instead of
    // failing with "Index does not exist." The header is left as it is.
    bool IgnoreMissingIndex = false;
};

class TDbfTable;

// A record as stored: the deleted flag and typed access to the fields.
class TDbfRecord
{
public:
    TDbfRecord(const TDbfTable* table, const char* data, uint32_t recNo) : FTable(table), FData(data), FRecNo(recNo) {}
    uint32_t RecNo() const { return FRecNo; }          // 1-based
    bool Deleted() const { return FData[0] == '*'; }
    bool IsNull(int field) const;
    QVariant Value(int field) const;                   // invalid QVariant for null
    QString Text(int field) const;                     // a character field without its trailing blanks
    double Number(int field, bool* isNull = nullptr) const;
    QDate Date(int field) const;
    // The Julian day of a date field (D, @): false for a blank or invalid date, as Date gives
    // an invalid QDate.
    bool JulianDay(int field, qint64& jd) const;
    // A numeric field (N, F) that holds a plain whole number of at most 15 digits (blanks, a
    // sign, digits, blanks): its value, as Number gives it. False for anything else.
    bool PlainInteger(int field, qint64& v) const;
    const char* Raw() const { return FData; }
    const TDbfTable* Table() const { return FTable; }
    // Throws the error of a value this record holds that is out of its field's range.
    [[noreturn]] void ThrowOutOfRange(int field) const;

private:
    const TDbfTable* FTable;
    const char* FData;
    uint32_t FRecNo;
};

// The changes of one save. Nothing reaches the files before Commit; Commit writes the undo
// journal first, then the records, the memo blocks, the header and the index, and removes
// the journal last. A failure inside Commit restores the files from the journal.
class TDbfTransaction
{
public:
    explicit TDbfTransaction(TDbfTable& table);   // takes the exclusive lock (bounded wait)
    ~TDbfTransaction();                           // discards what was not committed
    TDbfTransaction(const TDbfTransaction&) = delete;
    TDbfTransaction& operator=(const TDbfTransaction&) = delete;

    // Appends a record; fields not given are blank. Returns the new record number.
    // Throws EDbfError (dbeKeyViolation, dbeValue) and leaves the transaction as it was.
    uint32_t Append(const std::vector<std::pair<int, QVariant>>& values);
    // Changes the given fields of a record (committed or appended here).
    void Update(uint32_t recNo, const std::vector<std::pair<int, QVariant>>& values);
    void SetDeleted(uint32_t recNo, bool deleted);
    // The record as this transaction sees it (the record is then part of the save).
    TDbfRecord Record(uint32_t recNo);
    // A copy of the record's bytes as this transaction sees it, without taking it into the save.
    QByteArray Current(uint32_t recNo);
    const std::map<uint32_t, QByteArray>& Staged() const { return FImages; }
    uint32_t RecordCount() const { return FCount; }
    bool HasChanges() const { return !FImages.empty(); }
    bool IsStaged(uint32_t recNo) const { return FImages.count(recNo) != 0; }
    // The records this save holds whose key under the tag of the table's index lies in the range,
    // in the order of their numbers (deleted ones too: the caller looks at each record).
    std::vector<uint32_t> StagedInRange(const TDbfKeyRange& range);
    void Commit();
    void Rollback();
    // Commit in steps, for a transaction over several tables: Prepare writes the undo journal
    // (naming the folder's transaction marker, whose removal is the commit point of them all),
    // Apply writes the changes, Finish removes the journal, Abort undoes what Apply wrote.
    void Prepare(const QString& masterName);
    void Apply();
    void Finish();
    void Abort();

private:
    friend class TDbfTable;
    QByteArray& Image(uint32_t recNo);
    void EncodeInto(QByteArray& image, const std::vector<std::pair<int, QVariant>>& values);
    void CheckUnique(const QByteArray& image, uint32_t recNo);
    // Keys of the records this save holds (see FKeysOf).
    void KeepTag(const TDbfIndexSet& set, size_t tag);
    void KeyTakenRecords();
    void Rekey(uint32_t recNo);

    TDbfTable& FTable;
    bool FActive = false;
    bool FPrepared = false;
    uint32_t FBaseCount = 0;   // records when the transaction began
    uint32_t FCount = 0;
    std::map<uint32_t, QByteArray> FImages;           // changed and appended records
    std::map<uint32_t, QByteArray> FOriginal;         // before-images of changed committed records
    std::vector<QByteArray> FMemoAppends;              // memo data in order of their blocks
    std::vector<uint32_t> FMemoBlocks;                 // the first block of each
    uint32_t FMemoNext = 0;
    // The records this save holds by their keys under the tags kept (the unique ones from the
    // first check, the others from the first search by them), so that a new image is checked and
    // a record is found by look-up however many records the save holds: the keys of each record
    // under each tag (empty for a tag not kept), and per tag the records in order of key. Stored
    // records taken in are keyed at the next look-up (FUnkeyed).
    std::vector<char> FTagKept;
    std::map<uint32_t, std::vector<QByteArray>> FKeysOf;
    std::vector<std::set<std::pair<QByteArray, uint32_t>>> FRecordsByKey;
    std::vector<uint32_t> FUnkeyed;
    // The memo data this save holds for the block; null when the block is not one of its own.
    const QByteArray* PendingMemo(uint32_t block) const;
};

class TDbfTable
{
public:
    explicit TDbfTable(const QString& path);
    ~TDbfTable();
    TDbfTable(const TDbfTable&) = delete;
    TDbfTable& operator=(const TDbfTable&) = delete;

    // Creates a new empty table (and its memo file when a field needs one), replacing a file
    // of that name. Level 4 writes version 0x03/0x8B, level 7 0x04/0x8C; both mark cp866.
    static void Create(const QString& path, const std::vector<TDbfFieldDef>& fields, TDbfLevel level);

    // Opens: rolls back an unfinished save, checks the header against the file and throws
    // EDbfError naming the file when it is damaged or truncated.
    void Open(const TDbfOpenOptions& options = {});
    void Close();
    bool IsOpen() const { return FFile.IsOpen(); }

    const QString& Path() const { return FPath; }
    QString BaseName() const;                       // file name without folder and extension
    QString CompanionPath(const char* ext) const;   // the same name with another extension
    TDbfLevel Level() const { return FLevel; }
    int Version() const { return FVersion; }
    const std::vector<TDbfFieldDef>& Fields() const { return FFields; }
    int FieldIndex(const QString& name) const;      // -1 when absent; case-insensitive
    int RecordLength() const { return FRecordLength; }
    int HeaderLength() const { return FHeaderLength; }
    uint32_t RecordCount() const { return FCount; }  // as of the last open, scan or commit
    int LanguageDriver() const { return FLangDriver; }
    bool ProductionIndexFlag() const { return FMdxFlag; }
    bool IndexMissing() const { return FIndexMissing; }
    QDate LastUpdate() const { return FLastUpdate; }
    uint32_t ChangeStamp() const { return FStamp; }  // counter of saves kept in the header

    // Reads every record in file order under a shared lock; the visitor returns false to stop.
    // Refreshes the record count from the header first.
    void Scan(const std::function<bool(const TDbfRecord&)>& visit);
    // Reads under one shared lock the records whose keys lie in the range that `search` gives for
    // the table's index as it is then, in the order of their numbers; every record (as Scan does)
    // when the table has no index it can read or `search` gives no range.
    void ScanKeys(const std::function<std::optional<TDbfKeyRange>(const TDbfIndexSet&)>& search,
                  const std::function<bool(const TDbfRecord&)>& visit);
    // Reads the given records (1-based) in the given order under one shared lock.
    void ReadRecords(const std::vector<uint32_t>& recNos, const std::function<bool(const TDbfRecord&)>& visit);

    // Memo text of a memo field value as stored (block number); decoded from cp866.
    QByteArray ReadMemoBytes(uint32_t block) const;
    // The value of a memo field naming the block: its text (decoded from cp866) or its bytes.
    // Within one read under the table's lock (a scan, a run of records) the memo file does not
    // change, so a memo that many records name is read and decoded once: the memos kept for
    // that read are at most what the memo file holds.
    QVariant MemoValue(uint32_t block, bool text) const;

    // The production index of the table: loaded on first use, rebuilt when it does not match
    // the table; nullptr when the table has none (or it is missing and that was allowed).
    TDbfIndexSet* Indexes();
    // Deletes the index file and clears the header flag (reindexing starts with this).
    void DropIndexes();
    // Adds one index tag and rebuilds the index file; sets the production-index flag.
    void AddIndex(const QString& tagName, const QString& expression, bool descending, bool unique);
    // Rebuilds every tag of the index file from the records.
    void Reindex();
    // Removes the records marked deleted, compacts the memo file, rebuilds the index.
    void Pack();
    // Writes the language-driver mark (byte 29).
    void SetLanguageDriver(int id);

    // Record encoding, for the transaction and the index.
    void EncodeField(char* record, int field, const QVariant& value) const;
    QByteArray BlankRecord() const;
    TDbfMemoFile* Memo() const { return FMemo.get(); }

    static constexpr int64_t SentinelOffset = int64_t(1) << 62; // lock region of readers/writers
    static constexpr int64_t TurnstileOffset = SentinelOffset + 1;
    static constexpr int64_t WriterOffset = SentinelOffset + 2;    // held by the one program saving
    static constexpr int CodePage866 = 0x26;

private:
    friend class TDbfTransaction;
    friend class TDbfRecord;
    void ReadStructure();
    void RefreshCount();
    void Recover();                     // with the exclusive lock held
    bool JournalExists() const;
    void LockShared();
    void LockExclusive();
    void Unlock();
    void ThrowCorrupt(const QString& reason) const;
    void WriteHeaderCounts(uint32_t count, uint32_t stamp);
    bool FileReplaced() const;          // the path now names another file (rebuilt by a pack)
    void ReopenFiles();
    void FinishPack();                  // completes a pack that was interrupted during its swap
    void FinishIndexSave();             // finishes or drops an index save that was killed
    void AcquireSentinel(bool exclusive);
    void TakeLock(int64_t offset, bool exclusive);
    void LockWriter();
    void UnlockWriter();
    void LockForWrite();
    void UnlockForWrite();

    QString FPath;
    TDbfFile FFile;
    std::unique_ptr<TDbfMemoFile> FMemo;
    // The save running on this table in this program: its records may name memo blocks that
    // only it holds until it commits.
    const TDbfTransaction* FPendingSave = nullptr;
    std::unique_ptr<TDbfIndexSet> FIndexes;
    TDbfOpenOptions FOptions;
    TDbfLevel FLevel = TDbfLevel::dBase4;
    int FVersion = 0;
    int FHeaderLength = 0;
    int FRecordLength = 0;
    uint32_t FCount = 0;
    uint32_t FStamp = 0;
    int FLangDriver = 0;
    bool FMdxFlag = false;
    bool FIndexMissing = false;
    QDate FLastUpdate;
    std::vector<TDbfFieldDef> FFields;
    QHash<QString, int> FFieldIndex;   // field by its name as stored
    int FLockDepth = 0;
    bool FLockExclusive = false;
    // Memo values read under the present lock, by block (and text or bytes): see MemoValue.
    mutable std::unordered_map<uint64_t, QVariant> FMemoValues;
    bool FStructureStale = false;
    int FWriterDepth = 0;
};

// Makes this process stop (_exit(86)) at a step of the next commit: 1 after the journal,
// 2 after the records, 3 after the header, 4 after the index. For crash tests only.
void DbfSetCrashPointForTests(int point);
void DbfCrashAt(int point);  // stops here when told to (5 and 6: the folder's commit)

// Removes the folder's transaction markers ("DN*.TXN") that nothing needs any more: the
// program that made one holds a lock on it until its commit ends, so a marker nobody holds
// whose name no complete table journal carries is finished with.
void DbfRemoveFinishedMarkers(const QString& folder);
// The marker lock's byte, held by the committing program.
constexpr int64_t DbfMarkerLockOffset = 0;

// Encodes the value of one field into its bytes; throws dbeValue when it does not fit.
void DbfEncodeValue(const TDbfFieldDef& f, char* dst, const QVariant& value, uint32_t memoBlock = 0);

} // namespace dbase
