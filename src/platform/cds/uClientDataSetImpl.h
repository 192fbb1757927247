// The inner state of the client data set (ClientDataSet::Impl): the columns, the records and
// their visible order, the cursor, the edit buffer and the change log. Private to the units that
// implement the set: uClientDataSet.cpp (values, opening and fetching, the cursor),
// uClientDataSetEditing.cpp (editing and the change log) and uClientDataSetIndexes.cpp (the
// filter, the indexes and the searches by key).
//
// Members defined in the class are used by more than one unit. The others are defined in the
// unit named at their section (or beside them); those declared inline only in the unit that
// calls them, so that they stay open to inlining there.
#pragma once

#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uCdsStorage.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace cds {

namespace detail {

struct LookupCache {
    QHash<QString, Value> values;
    bool built = false;
};

}  // namespace detail

namespace dsimpl {

using detail::Column;

enum class RecStatus : std::uint8_t { Unchanged, Inserted, Modified, Deleted, Dead };

constexpr qint64 kReadEditBuffer = -2;
constexpr qint64 kReadCurrent = -1;

// The order of the visible records: storage columns with direction and case flags.
struct SortSpec {
    std::vector<int> cols;
    std::vector<bool> desc;
    std::vector<unsigned> flags;
    QStringList names;
    bool active() const { return !cols.empty(); }
};

}  // namespace dsimpl

using namespace dsimpl;

struct ClientDataSet::Impl {
    ClientDataSet *q;
    explicit Impl(ClientDataSet *owner) : q(owner) {}

    // ---- structure ----
    FieldDefs declaredDefs;
    FieldDefs defs;
    std::vector<Column> cols;
    std::vector<std::unique_ptr<Field>> fields;
    // The fields by name, in step with `fields`: every change of the list indexes them anew.
    FieldDefIndex fieldNames;
    // What the columns were last set up from when every field was declared: the provider's
    // definitions and the fields in their order (empty otherwise). The same again keeps them.
    FieldDefs setupSource;
    std::vector<const Field *> setupFields;

    // ---- records ----
    std::vector<RecStatus> status;
    std::vector<std::uint32_t> log;      // changed records, in order of first change
    // Records in the order the set shows them without an index, deleted ones included (a
    // cancelled deletion puts them back in place). While no record was inserted in the
    // middle this is the order of ids and the vector stays empty.
    std::vector<std::uint32_t> natural;
    bool naturalIdentity = true;
    // visible records in current order (in large pages, as the columns: searches read it at random)
    detail::ColumnVector<std::uint32_t> view;
    bool active = false;
    DataSetState state = DataSetState::Inactive;
    std::size_t cur = 0;
    bool eof = true, bof = true;

    // ---- editing ----
    std::vector<Value> editBuf;
    bool editModified = false;
    bool appending = false;
    std::uint32_t editRecord = 0;

    // ---- sources ----
    Provider *provider = nullptr;
    QString command;
    int packetRecords = -1;
    bool allFetched = true;
    // The order (index field names) the provider gives the rows in, or its reverse: while the set
    // shows that order and reads in packets, it reads its first rows (or its last ones) first and
    // the others as they are needed (ReadingInOrder, ReadingFromEnd).
    QString providerOrder;
    bool providerFromEnd = false;
    QString fileName;
    bool dataChanged = false;
    bool readOnly = false;
    qint64 tag = 0;
    bool logChanges = true;

    // The last change of the rows, their values or their order (ChangeStamp).
    std::uint64_t changeStamp = 0;
    void Changed() {
        static std::atomic<std::uint64_t> last{0};
        changeStamp = ++last;
    }

    // ---- views ----
    int disableCount = 0;
    bool pendingReset = false;
    bool pendingScroll = false;   // the cursor was moved while the views were held
    qint64 heldRecord = -1;       // the current record when the views were held

    // ---- filter and order ----
    QString filterText;
    bool filtered = false;
    Condition filterCond;
    QString indexFieldNames;
    std::vector<IndexDef> indexDefs;
    QString indexName;
    SortSpec sort;

    // ---- reading ahead ----
    // The columns read since the cursor last moved on, one bit each: a walk reads the same
    // columns on every row, so Next asks for the cells of those columns in the rows ahead
    // while the caller works on the row it reached (rows in a sorted order lie anywhere in
    // the columns, and each read would wait for memory).
    std::vector<std::uint64_t> readColumns;
    void NoteRead(int column) {
        const std::size_t w = std::size_t(column) >> 6;
        if (w >= readColumns.size()) readColumns.resize(w + 1, 0);
        readColumns[w] |= std::uint64_t(1) << (column & 63);
    }
    inline void ReadAhead();
    // What ReadAhead asks for on each step while the same columns are read: the read columns by
    // how they keep their cells (Column::CellLayout), so that each step goes down lists of one
    // kind without telling the kinds apart again; made again when the read columns, the columns
    // or the rows change.
    struct AheadPlan {
        std::vector<const Column *> flags, bytes, utf16, int32, int64, floats, booleans;
    };
    AheadPlan aheadPlan;
    std::vector<std::uint64_t> aheadRead;  // the read columns the plan was made for
    const Column *aheadBase = nullptr;     // and the columns
    std::size_t aheadColumns = 0;
    std::uint64_t aheadStamp = 0;
    inline void PlanReadAhead();
    // Whether a read of the stored column goes straight to its cell: the column asked for and its
    // reads noted (each read notes it again). Where not, PrepareColumn makes it so, out of the way
    // of the reads that follow (a walk reads the same columns on every row).
    bool ColumnReady(int column) {
        const std::size_t c = std::size_t(column), w = c >> 6;
        if (w >= readColumns.size() || (c < unasked.size() && unasked[c])) return false;
        readColumns[w] |= std::uint64_t(1) << (c & 63);
        return true;
    }
    void PrepareColumn(int column);

    // ---- reading the columns used (ClientDataSet::SetReadUsedColumns; uClientDataSet.cpp) ----
    bool readUsed = false;
    // Per storage column: asked for since the set's columns were last set up (what the next
    // opening reads); not asked for since this opening (empty: nothing is noted); holds no values
    // yet, the opening having left it unread.
    std::vector<char> usedColumns, unasked, unread;
    bool restUnread = false;  // some column holds no values yet
    void NeedColumn(int column) {
        if (std::size_t(column) < unasked.size() && unasked[std::size_t(column)]) AskedFor(column);
    }
    // Every column of the rows is needed (a whole record is read, copied or written).
    void NeedAll() {
        if (restUnread) ReadRest();
    }
    void AskedFor(int column);
    void ReadRest();
    bool ReadsUsedOnly() const;

    // ---- reading records other than the current one ----
    qint64 readOverride = kReadCurrent;
    // calculated fields: values of one record
    bool inCalc = false;
    qint64 calcRecord = -100;
    std::vector<Value> calcValues;

    // =====================================================================================
    // helpers

    void CheckActive() const {
        if (!active) throw Error(QStringLiteral("Набор данных закрыт"));
    }
    void CheckWritable() const {
        if (readOnly) throw Error(QStringLiteral("Набор данных открыт только для чтения"));
    }
    bool Editing() const { return state == DataSetState::Edit || state == DataSetState::Insert; }
    bool Live(std::uint32_t r) const {
        const RecStatus s = status[r];
        return s == RecStatus::Unchanged || s == RecStatus::Inserted || s == RecStatus::Modified;
    }
    std::size_t RowCount() const { return status.size(); }
    bool InNatural(std::uint32_t r) const { return status[r] != RecStatus::Dead; }

    template <typename F> void ForEachNatural(F f) const {
        if (naturalIdentity) {
            const std::uint32_t n = std::uint32_t(status.size());
            for (std::uint32_t r = 0; r < n; ++r)
                if (InNatural(r)) f(r);
        } else {
            for (std::uint32_t r : natural)
                if (InNatural(r)) f(r);
        }
    }

    // Leaves the order of ids: lists the records (all but `except`, being added).
    void MaterializeNatural(std::uint32_t except) {
        if (!naturalIdentity) return;
        natural.clear();
        natural.reserve(status.size() + 16);
        for (std::uint32_t r = 0; r < std::uint32_t(status.size()); ++r)
            if (r != except && InNatural(r)) natural.push_back(r);
        naturalIdentity = false;
    }

    void InvalidateCalc() { calcRecord = -100; }

    void NotifyReset() {
        Changed();
        InvalidateCalc();
        if (disableCount > 0) {
            pendingReset = true;
            return;
        }
        emit q->DataSetChanged();
    }
    void NotifyRecord(std::size_t row) {
        Changed();
        InvalidateCalc();
        if (disableCount > 0) {
            pendingReset = true;
            return;
        }
        // Sent only where something receives it (a signal nobody receives costs a call per
        // record written or moved to).
        if (q->HasListeners()) emit q->RecordChanged(int(row));
    }
    void Scrolled() {
        InvalidateCalc();
        if (disableCount == 0) {
            if (q->HasListeners()) emit q->CursorMoved(int(cur));
        } else {
            pendingScroll = true;
        }
        if (q->AfterScroll) q->AfterScroll(*q);
    }

    Field *FieldAt(int index) const noexcept {
        return index >= 0 && index < int(fields.size()) ? fields[std::size_t(index)].get() : nullptr;
    }
    Field *FindField(QStringView name) const {
        const int i = fieldNames.Find(name);
        return i < 0 ? nullptr : fields[std::size_t(i)].get();
    }
    void IndexFields() {
        fieldNames.Clear();
        for (std::size_t i = 0; i < fields.size(); ++i) fieldNames.Add(fields[i]->m_name, int(i));
        FieldsChanged();
    }
    // The last change of the fields (FieldsStamp): unique among all sets of the program, 0 while
    // the set never had any.
    void FieldsChanged() {
        static std::atomic<std::uint64_t> last{0};
        q->m_fieldsStamp = ++last;
    }
    Field *FieldByName(QStringView name) const {
        Field *f = FindField(name);
        if (!f) throw Error(QStringLiteral("Field '%1' not found").arg(name.toString()));
        return f;
    }
    int StorageColumn(QStringView name) const {
        if (Field *f = FindField(name); f && f->m_kind == FieldKind::Data) return f->m_column;
        return FindFieldDef(defs, name);
    }

    // =====================================================================================
    // reading values (uClientDataSet.cpp)

    inline qint64 ReadRecord() const;
    Value ValueOf(const Field &f, qint64 rec);
    inline Value CalcValue(const Field &f, qint64 rec);
    static inline QString KeyText(const std::vector<Value> &values);  // uClientDataSetIndexes.cpp
    Value LookupValue(const Field &f, qint64 rec);  // uClientDataSetIndexes.cpp
    inline void BuildLookupCache(const Field &f, detail::LookupCache &cache);  // uClientDataSetIndexes.cpp

    // =====================================================================================
    // structure and opening (uClientDataSet.cpp)

    inline void ResetRecords();
    inline void SetupColumns(FieldDefs source);
    inline bool SameSetup(const FieldDefs &source) const;
    inline bool ColumnsOfDefs() const;

    std::vector<Value> converted;  // a row's values that needed converting

    static inline bool SameKind(const Column &c, const Value &v);
    inline void AddRowFromValues(std::span<const Value> values);
    struct CellSink;
    struct Sink;
    inline void FinishOpen();
    inline void OpenFromProvider();
    inline bool FetchPacket(bool notify = true);
    void FetchAll();
    // The set reads in packets, the provider gives the rows in the set's order or its reverse,
    // and not all have been read.
    bool ReadingInOrder() const;
    // The rows not read yet come before those read: reading in order, from the end.
    bool ReadingFromEnd() const;
    // Reads up to `rows` more rows into the records without touching the view; true when rows
    // came. A failed read ends the reading (the rows read stay) and passes the error on.
    bool ReadRows(int rows);
    inline void LoadFile(const QString &name);
    inline void Open();
    inline void CreateDataSet();
    inline void Close(bool save);
    inline void SaveFile(const QString &name);

    // =====================================================================================
    // filter and order (uClientDataSetIndexes.cpp)

    class StorageRow : public RowAccessor {
    public:
        explicit StorageRow(Impl *impl) : d(impl) {}
        std::size_t row = 0;
        int ColumnIndex(QStringView name) const override {
            if (Field *f = d->FindField(name)) {
                if (f->m_kind == FieldKind::Data) d->NeedColumn(f->m_column);
                return f->m_index;
            }
            const int c = FindFieldDef(d->defs, name);
            d->NeedColumn(c);
            return c < 0 ? -1 : int(d->fields.size()) + c;
        }
        FieldType ColumnType(int c) const override {
            if (c < int(d->fields.size())) return d->fields[c]->m_type;
            return d->defs[c - d->fields.size()].type;
        }
        Value ColumnValue(int c) const override {
            const int col = StorageOf(c);
            if (col >= 0) return d->cols[col].Get(row);
            return d->ValueOf(*d->fields[c], qint64(row));
        }
        bool IsNull(int c) const override {
            const int col = StorageOf(c);
            return col >= 0 ? d->cols[col].IsNull(row) : ColumnValue(c).isNull();
        }
        qint64 IntValue(int c) const override {
            const int col = StorageOf(c);
            return col >= 0 ? d->cols[col].Int(row) : RowAccessor::IntValue(c);
        }
        double FloatValue(int c) const override {
            const int col = StorageOf(c);
            return col >= 0 ? d->cols[col].Float(row) : RowAccessor::FloatValue(c);
        }
        QStringView TextValue(int c) const override {
            const int col = StorageOf(c);
            if (col >= 0 && d->cols[col].IsText()) return d->cols[col].Text(row, m_text);
            return RowAccessor::TextValue(c);
        }

    private:
        int StorageOf(int c) const {
            if (c >= int(d->fields.size())) return c - int(d->fields.size());
            const Field &f = *d->fields[c];
            return f.m_kind == FieldKind::Data ? f.m_column : -1;
        }
        Impl *d;
        mutable detail::TextBuffer m_text;
    };

    bool HasFilter() const { return filtered && (!filterCond.IsEmpty() || q->OnFilterRecord); }

    bool Passes(std::uint32_t r, StorageRow &acc);

    // Keys of the first index field, parallel to the view while an index is current; made when a
    // search or a post first needs them after the view was sorted (a report that walks the
    // sorted rows needs none).
    detail::ColumnVector<detail::PrefixKey> viewKeys;
    bool viewKeysStale = false;
    inline void EnsureViewKeys();
    // Every kSampleStep-th of viewKeys, built when a search needs it after the view changed:
    // small enough to stay in the processor's cache, so that a search over a large set
    // touches few places of memory; and every kSampleStep-th of those, which a search
    // reads first (a few thousand bytes for a million records).
    static constexpr std::size_t kSampleStep = 32;
    std::vector<detail::PrefixKey> sampleKeys, topKeys;
    bool samplesStale = true;

    inline std::pair<std::size_t, std::size_t> RangeOfFirstKey(const detail::PrefixKey &first);
    inline detail::PrefixKey SortKeyOf(std::uint32_t r) const;

    template <typename F> inline std::size_t LowerBoundPos(F below, std::size_t lo = 0,
                                                           std::size_t hi = SIZE_MAX) const;

    inline void EraseFromView(std::size_t pos);  // uClientDataSetEditing.cpp
    inline bool LessFull(std::uint32_t a, std::uint32_t b) const;
    // Orders two records as their whole keys of the current index order them, the record ids
    // aside (0 for records of the same cells).
    inline int CompareAsKeys(std::uint32_t a, std::uint32_t b) const;
    inline bool InIndexOrder(const detail::ColumnVector<std::uint32_t> &records) const;
    inline bool MergedInIndexOrder(detail::ColumnVector<std::uint32_t> &records) const;
    inline bool SameRecords(const detail::ColumnVector<std::uint32_t> &a,
                            const detail::ColumnVector<std::uint32_t> &b) const;
    inline void SortView(detail::ColumnVector<std::uint32_t> &before);
    static inline std::size_t PartsFor(std::size_t n);
    template <typename F> static inline void RunBeside(std::vector<std::thread> &threads, F job);
    template <typename F> static inline void ForEachSlice(std::size_t n, F work);
    struct TextRanks;
    inline TextRanks RanksOf(std::size_t k, const detail::ColumnVector<std::uint32_t> &records) const;
    inline detail::ColumnVector<std::uint32_t> SortedByWholeKey(
        const detail::ColumnVector<std::uint32_t> &records) const;
    void RebuildView(bool keepCursor);
    void FetchAllRows();  // uClientDataSet.cpp

    inline SortSpec ResolveSort(const QStringList &names, const QStringList &descNames,
                                const QStringList &ciNames, unsigned options) const;

    inline void ApplyOrder();
    void ResolveOrder();
    inline const IndexDef *FindIndexDef(const QString &name) const;
    void PlaceInView(std::uint32_t r, std::size_t hint);

    // =====================================================================================
    // navigation (uClientDataSet.cpp)

    void CheckBrowseMode() {
        if (state == DataSetState::Edit || state == DataSetState::Insert) {
            if (editModified) Post();
            else Cancel();
        }
    }

    inline void First();
    inline void Next();
    inline void Prior();
    inline void Last();

    void GoTo(std::size_t pos) {
        cur = pos;
        eof = view.empty();
        bof = view.empty();
        if (!view.empty()) eof = bof = false;
        Scrolled();
    }

    // =====================================================================================
    // editing (uClientDataSetEditing.cpp)

    inline void Edit();
    inline void Insert(bool append);
    inline void CheckRequired();
    inline std::uint32_t NewRow(const std::vector<Value> &values);
    void Post();

    void Cancel() {
        if (!Editing()) return;
        state = DataSetState::Browse;
        editBuf.clear();
        editModified = false;
        if (!view.empty() && cur >= view.size()) cur = view.size() - 1;
        eof = view.empty();
        bof = view.empty();
        NotifyRecord(cur);
    }

    inline void Delete();
    void SetFieldValue(Field &f, const Value &v);
    bool WriteCurrent(Field &f, const Value &v);
    bool WriteAt(std::size_t pos, Field &f, const Value &v);
    bool WriteCell(std::size_t pos, Field &f, const Value &v, bool move);

    // =====================================================================================
    // change log (uClientDataSetEditing.cpp)

    // Original versions of records read before they were changed, for the change log.
    // Copy on write: a record's slot keeps only the cells its edits changed, in columns of
    // their own (one arena per column for the whole set; the set's own columns never grow
    // or move for it); the other cells of the original are still the record's own. Slots
    // of merged or cancelled changes are reused, and so are the rows their cells took, so
    // a long run of edit-and-apply does not grow the set.
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoCellRow = 0xFFFFFFFFu;  // the slot never kept this cell
    static constexpr std::uint32_t kCellKept = 0x80000000u;   // the cell holds the original
    std::vector<Column> origCols;
    // per column: slot -> row in origCols (| kCellKept); empty for a column never changed
    std::vector<std::vector<std::uint32_t>> origRow;
    // record -> slot + 1 (0: none), in pages made when a record of theirs is first changed
    static constexpr unsigned kSlotPageBits = 12;
    std::vector<std::unique_ptr<std::uint32_t[]>> origSlot;
    std::uint32_t slotCount = 0;
    std::vector<std::uint32_t> freeSlots;

    void ClearOriginals() {
        origCols.clear();
        origRow.clear();
        origSlot.clear();
        slotCount = 0;
        freeSlots.clear();
    }
    inline std::uint32_t OriginalSlot(std::uint32_t id) const;
    inline std::uint32_t &SlotEntry(std::uint32_t id);
    inline std::uint32_t NewOriginal(std::uint32_t id);
    inline std::uint32_t CellRow(std::size_t c, std::uint32_t slot) const;
    inline void KeepOriginalCell(std::uint32_t slot, std::size_t c, std::uint32_t id);
    inline std::pair<const Column *, std::size_t> OriginalCell(std::uint32_t id, std::size_t c) const;
    inline void ReleaseOriginal(std::uint32_t id);
    inline void RestoreFromOriginal(std::uint32_t id);
    inline void CancelRecord(std::uint32_t id);
    inline void MergeRecord(std::uint32_t id);
    inline void CancelUpdates();
    inline void MergeChangeLog();
    inline Delta MakeDelta() const;
    inline ApplyResult ApplyUpdates(int maxErrors);

    // =====================================================================================
    // searching (uClientDataSetIndexes.cpp)

    struct KeySpec;
    inline KeySpec MakeKey(const QString &keyFields, const std::vector<Value> &values) const;
    inline bool MatchesAt(const KeySpec &k, std::uint32_t r, unsigned options);
    inline bool IndexServes(const KeySpec &k, unsigned options) const;
    inline std::size_t LowerBoundOfKey(const std::vector<Value> &values);
    inline detail::PrefixKey FirstKeyOf(const std::vector<Value> &values) const;
    inline int CompareKey(std::uint32_t r, const std::vector<Value> &values) const;
    inline qint64 FindInView(const KeySpec &k, unsigned options);

    inline Value LookupNoMove(const QString &keyFields, const std::vector<Value> &values,
                              const QString &resultField, unsigned options);

    inline bool FindKey(const std::vector<Value> &values);
};

}  // namespace cds
