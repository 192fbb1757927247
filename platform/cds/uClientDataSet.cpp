/*
 * Keeps records in typed columns and lets a program walk, edit, filter, sort and search them, then
 * send the logged changes to a provider or save the records to a file. A status per row number
 * says whether the record still lives. RebuildView gathers the live records that pass the filter
 * into view, in index order, and the cursor is a position there. Edits stay in editBuf until Post
 * writes them to the columns, setting aside overwritten originals while changes are logged. Field
 * reads go to the edit buffer, the current record or an overriding one.
 */
#include "platform/cds/uClientDataSet.h"

#include "platform/cds/uCdsFile.h"
#include "platform/cds/uCdsStorage.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace cds {

// Post throws this when a BeforePost handler has ended the edit itself, so the caller does not go
// on as if the record had been stored.
Abort::Abort() : Error(QStringLiteral("Операция прервана")) {}

namespace detail {

// Key text to result value for one lookup field. While built is false the next lookup scans the
// other set and fills the map. Reopening the set that owns the field or calling RefreshLookupList
// clears the flag; a change in the looked-up set does not clear it by itself.
struct LookupCache {
    QHash<QString, Value> values;
    bool built = false;
};

}  // namespace detail

namespace dsimpl {

using detail::Column;

// Deleted and Dead records both stay out of the view, but a Deleted one is still in the change log
// and keeps its place in the natural order, so CancelUpdates can bring it back. A Dead one is gone
// for good and its row number is not given to another record.
enum class RecStatus : std::uint8_t { Unchanged, Inserted, Modified, Deleted, Dead };

// These marks share one qint64 with real row numbers, so they must stay below zero.
constexpr qint64 kReadEditBuffer = -2;
constexpr qint64 kReadCurrent = -1;

// Cuts a list such as "A; B ;;C" into A, B and C: blanks round a name are trimmed and empty parts
// dropped. A blank text gives an empty list.
QStringList SplitFieldList(const QString &list) {
    QStringList out;
    for (const QString &p : list.split(u';', Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

QString StateError() {
    return QStringLiteral("Набор данных не в режиме редактирования или вставки");
}

// The order of the visible records: storage columns with direction and case flags.
struct SortSpec {
    // The four lists run in parallel: entry i of each describes the same index field, the most
    // significant field first. The numbers here are storage columns, not field numbers.
    std::vector<int> cols;
    std::vector<bool> desc;
    std::vector<unsigned> flags;
    QStringList names;
    bool active() const { return !cols.empty(); }
};

}  // namespace dsimpl

using namespace dsimpl;

// Holds the state of the set and does the work; the public methods mostly forward to it. The owner
// pointer is needed to call the event handlers and emit the signals, and it stays valid because
// the owner holds this object.
struct ClientDataSet::Impl {
    ClientDataSet *q;
    explicit Impl(ClientDataSet *owner) : q(owner) {}

    // ---- structure ----
    FieldDefs declaredDefs;
    // The structure in force while the set is open. defs and cols are parallel, one entry per
    // storage column. The list of fields can be shorter than the columns or hold calculated and
    // lookup fields besides, so a field number and a column number must not be mixed up.
    FieldDefs defs;
    std::vector<Column> cols;
    std::vector<std::unique_ptr<Field>> fields;

    // ---- records ----
    std::vector<RecStatus> status;
    // Holds an id at most once: it enters when a record is inserted or leaves Unchanged while
    // logging is on, and later edits or a deletion of the same record find it already there.
    std::vector<std::uint32_t> log;      // changed records, in order of first change
    // Records in the order the set shows them without an index, deleted ones included (a
    // cancelled deletion puts them back in place). While no record was inserted in the
    // middle this is the order of ids and the vector stays empty.
    std::vector<std::uint32_t> natural;
    // Once MaterializeNatural has cleared this flag, each new id must be put into natural too, or
    // the record would be missing from the next RebuildView.
    bool naturalIdentity = true;
    // visible records in current order (in large pages, as the columns: searches read it at random)
    detail::ColumnVector<std::uint32_t> view;
    bool active = false;
    DataSetState state = DataSetState::Inactive;
    // A position in view and not a record id, so it has to be found again after the view is
    // rebuilt. On an empty view it is 0 and must not be used as an index.
    std::size_t cur = 0;
    // Eof becomes true when Next finds no further record or Last is called. Arriving on the last
    // record by Next does not set it, so a loop that runs until eof also handles that record. On
    // an empty set that is not being edited both flags are true.
    bool eof = true, bof = true;

    // ---- editing ----
    std::vector<Value> editBuf;
    // Decides how an edit ends when the program simply moves on: CheckBrowseMode posts when this
    // is true and cancels when it is false.
    bool editModified = false;
    bool appending = false;
    std::uint32_t editRecord = 0;

    // ---- sources ----
    Provider *provider = nullptr;
    QString command;
    // A negative number means the whole result in one go, a positive one the size of a packet.
    // SetPacketRecords turns 0 into -1.
    int packetRecords = -1;
    bool allFetched = true;
    QString fileName;
    // Says that the records differ from the file named by fileName; Close and the destructor write
    // that file only when this is set.
    bool dataChanged = false;
    bool readOnly = false;
    qint64 tag = 0;
    bool logChanges = true;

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

    // ---- reading records other than the current one ----
    qint64 readOverride = kReadCurrent;
    // calculated fields: values of one record
    bool inCalc = false;
    // -100 means that calcValues belongs to no record. It has to differ from kReadEditBuffer,
    // because the edit buffer is a valid owner of calculated values.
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

    // Visits deleted records as well as live ones, so a caller that wants only existing records
    // tests Live itself. The function passed in must not add to natural, which is being walked.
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
        // The record being added already has its status entry, so without the test for `except` it
        // would be listed here and then a second time where Post inserts it. With ids 0 to 3 and
        // `except` 3 the list becomes 0, 1, 2.
        if (!naturalIdentity) return;
        natural.clear();
        natural.reserve(status.size() + 16);
        for (std::uint32_t r = 0; r < std::uint32_t(status.size()); ++r)
            if (r != except && InNatural(r)) natural.push_back(r);
        naturalIdentity = false;
    }

    void InvalidateCalc() { calcRecord = -100; }

    void NotifyReset() {
        // Calculated values are dropped even while the views are held, since the program may read
        // fields before EnableControls. Repeated resets in that time collapse into one flag.
        InvalidateCalc();
        if (disableCount > 0) {
            pendingReset = true;
            return;
        }
        emit q->DataSetChanged();
    }
    void NotifyRecord(std::size_t row) {
        // While the views are held, a change of one record is remembered as a full reset: there is
        // one flag and no list of rows.
        InvalidateCalc();
        if (disableCount > 0) {
            pendingReset = true;
            return;
        }
        emit q->RecordChanged(int(row));
    }
    void Scrolled() {
        // Call this after cur and the end flags have their final values, since the slots and the
        // handler may read them. AfterScroll runs even while the views are held; only the signal
        // waits.
        InvalidateCalc();
        if (disableCount == 0) emit q->CursorMoved(int(cur));
        else pendingScroll = true;
        if (q->AfterScroll) q->AfterScroll(*q);
    }

    Field *FindField(QStringView name) const {
        // Walks the fields in order and ignores case. Comparing the sizes first spares the text
        // comparison for names that cannot match. An unknown name gives null here and an error in
        // FieldByName.
        for (const auto &f : fields)
            if (f->m_name.size() == name.size() &&
                CompareText(f->m_name, name, CompareCaseInsensitive) == 0)
                return f.get();
        return nullptr;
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
    // reading values

    qint64 ReadRecord() const {
        // The override wins over the edit buffer, so a filter handler or a display call for
        // another record does not see the values being typed. A result of kReadCurrent means there
        // is no record at all, and ValueOf answers null for it.
        if (readOverride != kReadCurrent) return readOverride;
        if (Editing()) return kReadEditBuffer;
        if (!active || view.empty()) return kReadCurrent;
        return view[cur];
    }

    // `rec` is a row number or kReadEditBuffer. Calculated and lookup values are derived from the
    // same `rec`, so during an edit they follow the buffer and not the stored row.
    Value ValueOf(const Field &f, qint64 rec) {
        if (rec == kReadCurrent) return Value();
        switch (f.m_kind) {
        case FieldKind::Data:
            if (rec == kReadEditBuffer) return editBuf[f.m_column];
            return cols[f.m_column].Get(std::size_t(rec));
        case FieldKind::Calculated: return CalcValue(f, rec);
        case FieldKind::Lookup: return LookupValue(f, rec);
        }
        return Value();
    }

    Value CalcValue(const Field &f, qint64 rec) {
        // While this very record is being calculated the half-filled values are returned. A
        // handler can so read a calculated field it has just set, and the read does not start the
        // calculation again.
        if (inCalc && calcRecord == rec) return calcValues[f.m_index];
        if (calcRecord != rec) {
            // The buffer holds one record; starting a second calculation here would overwrite the
            // values of the one in progress.
            if (inCalc) return Value();  // a calculation reading another record
            calcValues.assign(fields.size(), Value());
            // The mark is set before the handler runs, because the first test of this method
            // relies on it to end nested reads.
            calcRecord = rec;
            if (q->OnCalcFields) {
                const qint64 saved = readOverride;
                readOverride = rec;
                inCalc = true;
                try {
                    q->OnCalcFields(*q);
                } catch (...) {
                    inCalc = false;
                    readOverride = saved;
                    // The values are only half done after a failure, so they are disowned and the
                    // next read calculates them again.
                    calcRecord = -100;
                    throw;
                }
                inCalc = false;
                readOverride = saved;
            }
        }
        return calcValues[f.m_index];
    }

    // Joins the key values with U+001F, so the pair "1" and "23" gives another text than "12" and
    // "3". Cached lookups compare these texts exactly, case included, so keys of different kinds
    // match when they print alike.
    static QString KeyText(const std::vector<Value> &values) {
        QString key;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) key += QChar(0x1F);
            key += values[i].toString();
        }
        return key;
    }

    // Null comes back when the other set is missing or closed, when no key field is named or when
    // one of the key values is null. The keys are read for the same `rec`, so a lookup follows a
    // key that is changed but not yet posted.
    Value LookupValue(const Field &f, qint64 rec) {
        ClientDataSet *other = f.lookupDataSet;
        if (!other || !other->d->active) return Value();
        std::vector<Value> keys;
        for (const QString &k : SplitFieldList(f.keyFields)) {
            Field *kf = FieldByName(k);
            Value v = ValueOf(*kf, rec);
            if (v.isNull()) return Value();
            keys.push_back(std::move(v));
        }
        if (keys.empty()) return Value();
        if (f.lookupCache) {
            // Reading a lookup is a const operation, yet the first read has to fill the cache; the
            // cast reaches the cache pointer and nothing else of the field.
            auto &cache = const_cast<Field &>(f).m_lookupCache;
            if (!cache) cache = std::make_shared<detail::LookupCache>();
            if (!cache->built) BuildLookupCache(f, *cache);
            return cache->values.value(KeyText(keys));
        }
        // Without a cache each read searches the other set, through its index when that fits the
        // key fields and record by record when it does not.
        return other->d->LookupNoMove(f.lookupKeyFields, keys, f.lookupResultField, 0);
    }

    // The first visible record with a key wins, as in a direct search. Only the view of the other
    // set is read, so records its filter hides give no result. When something throws on the way,
    // built stays false and the next lookup starts over.
    void BuildLookupCache(const Field &f, detail::LookupCache &cache) {
        Impl &o = *f.lookupDataSet->d;
        cache.values.clear();
        // Rows still waiting at the other set's provider would otherwise be missing from the
        // finished cache.
        o.FetchAll();
        const QStringList keyNames = SplitFieldList(f.lookupKeyFields);
        std::vector<Field *> keyFields;
        for (const QString &k : keyNames) keyFields.push_back(o.FieldByName(k));
        Field *result = o.FieldByName(f.lookupResultField);
        std::vector<Value> keys(keyFields.size());
        for (std::uint32_t rec : o.view) {
            for (std::size_t i = 0; i < keyFields.size(); ++i) keys[i] = o.ValueOf(*keyFields[i], rec);
            const QString k = KeyText(keys);
            if (!cache.values.contains(k)) cache.values.insert(k, o.ValueOf(*result, rec));
        }
        cache.built = true;
    }

    // =====================================================================================
    // structure and opening

    void ResetRecords() {
        // Everything that refers to row numbers has to be emptied together: ids start again from
        // 0, and an old log entry, order or original would point at the wrong record. The
        // structure and the fields remain.
        for (auto &c : cols) c.Clear();
        status.clear();
        ClearOriginals();
        log.clear();
        natural.clear();
        naturalIdentity = true;
        view.clear();
        viewKeys.clear();
        samplesStale = true;
        editBuf.clear();
        cur = 0;
        eof = bof = true;
        InvalidateCalc();
    }

    // Builds defs, cols and fields for an opening. With declared data fields only those are shown:
    // a source with A, B and C and a declared B gives three columns but one data field, and a
    // filter can still name A and C. Without them each column gets a field of its own. Field
    // objects made by an earlier opening are destroyed here, so pointers to them end.
    void SetupColumns(FieldDefs source) {
        // declared data fields decide the type and size of their columns
        bool anyDeclaredData = false;
        for (const auto &f : fields) {
            if (!f->m_declared || f->m_kind != FieldKind::Data) continue;
            anyDeclaredData = true;
            const int c = FindFieldDef(source, f->m_name);
            // This is tested before defs and cols are replaced, so an unknown field leaves the old
            // structure as it was.
            if (c < 0) throw Error(QStringLiteral("Field '%1' not found").arg(f->m_name));
            source[c].type = f->m_type;
            source[c].size = f->m_size;
        }
        defs = std::move(source);
        cols.clear();
        ClearOriginals();
        cols.reserve(defs.size());
        for (const auto &d : defs) cols.emplace_back(d.type, d.size);
        // fields: declared ones as they are; otherwise one per column, then the declared
        // calculated and lookup fields
        std::vector<std::unique_ptr<Field>> kept;
        for (auto &f : fields)
            if (f->m_declared) kept.push_back(std::move(f));
        fields.clear();
        if (!anyDeclaredData) {
            for (std::size_t i = 0; i < defs.size(); ++i) {
                auto f = std::unique_ptr<Field>(new Field());
                f->m_set = q;
                f->m_name = defs[i].name;
                f->m_type = defs[i].type;
                f->m_size = defs[i].size;
                f->precision = defs[i].precision;
                f->required = defs[i].required;
                if (IsNumericType(f->m_type)) f->alignment = Qt::AlignRight | Qt::AlignVCenter;
                fields.push_back(std::move(f));
            }
        }
        for (auto &f : kept) fields.push_back(std::move(f));
        // The numbers are given last because the order of the fields is final only now. calcValues
        // is indexed by them and needs one entry per field.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            Field &f = *fields[i];
            f.m_index = int(i);
            f.m_column = f.m_kind == FieldKind::Data ? FindFieldDef(defs, f.m_name) : -1;
            if (f.m_lookupCache) f.m_lookupCache->built = false;
        }
        calcValues.assign(fields.size(), Value());
    }

    std::vector<Value> converted;  // a row's values that needed converting

    // A null fits any column and so never asks for a conversion. An Int offered to a Float column
    // does not fit and goes through ConvertToType.
    static bool SameKind(const Column &c, const Value &v) {
        switch (v.kind()) {
        case Value::Kind::Null: return true;
        case Value::Kind::Text: return c.IsText();
        case Value::Kind::Int: return c.type == FieldType::Integer;
        case Value::Kind::Float: return c.type == FieldType::Float;
        case Value::Kind::Bool: return c.type == FieldType::Boolean;
        case Value::Kind::Date: return c.type == FieldType::Date;
        case Value::Kind::DateTime: return c.type == FieldType::DateTime;
        }
        return false;
    }

    // Values beyond the last column are ignored and missing ones become null, so each column grows
    // by exactly one cell whatever the provider sends.
    void AddRowFromValues(std::span<const Value> values) {
        const std::size_t n = std::min<std::size_t>(values.size(), cols.size());
        // convert first: a refused value must not leave the columns of unequal length
        bool convert = false;
        for (std::size_t i = 0; i < n && !convert; ++i) convert = !SameKind(cols[i], values[i]);
        if (convert) {
            converted.assign(values.begin(), values.begin() + qsizetype(n));
            for (std::size_t i = 0; i < n; ++i)
                if (!SameKind(cols[i], converted[i]))
                    converted[i] = detail::ConvertToType(converted[i], cols[i].type, defs[i].name);
            values = converted;
        }
        for (std::size_t i = 0; i < n; ++i) cols[i].Append(values[i]);
        for (std::size_t i = n; i < cols.size(); ++i) cols[i].AppendNull();
        // The id must equal the row just filled, so status has to grow in step with the columns
        // and nothing may be added between the two.
        const std::uint32_t id = std::uint32_t(status.size());
        status.push_back(RecStatus::Unchanged);
        if (!naturalIdentity) natural.push_back(id);
    }

    // Rows cell by cell straight into the columns; a cell of another kind goes through the
    // conversion of AddRowFromValues.
    struct CellSink : ColumnSink {
        Impl *d;
        // Doubles as the number of cells the unfinished row has so far, which is what Discard
        // takes back.
        std::size_t c = 0;  // the column of the next cell
        explicit CellSink(Impl *impl) : d(impl) {}
        // A null result sends the caller to Convert, both for a column of another type and for a
        // cell past the last column, which Convert then drops. When a column is returned, `c`
        // already stands on the next cell.
        Column *Next(FieldType want) {
            if (c >= d->cols.size()) return nullptr;  // cells beyond the columns are dropped
            Column &col = d->cols[c];
            if (col.type != want) return nullptr;
            ++c;
            return &col;
        }
        // `c` moves on only after the append, so when a value is refused Discard removes just the
        // cells before it and the columns are of equal length again.
        void Convert(const Value &v) {
            if (c >= d->cols.size()) return;
            try {
                Column &col = d->cols[c];
                col.Append(SameKind(col, v) ? v : detail::ConvertToType(v, col.type, d->defs[c].name));
            } catch (...) {
                Discard();
                throw;
            }
            ++c;
        }
        void PutNull() override {
            if (c < d->cols.size()) d->cols[c++].AppendNull();
        }
        void PutInt(qint64 v) override {
            if (Column *col = Next(FieldType::Integer)) col->AppendInt64(v);
            else Convert(Value(v));
        }
        void PutFloat(double v) override {
            if (Column *col = Next(FieldType::Float)) col->AppendDouble(v);
            else Convert(Value(v));
        }
        void PutJulianDay(qint64 jd) override {
            // Date columns hold the day in 32 bits. A day number that would change when cut to
            // qint32 is not stored directly but left to the conversion.
            if (c < d->cols.size() && d->cols[c].type == FieldType::Date && jd == qint64(qint32(jd)))
                d->cols[c++].AppendJulianDay(qint32(jd));
            else
                Convert(Value::fromJulianDay(jd));
        }
        void PutCodedText(const char *bytes, qsizetype n, const char16_t *table) override {
            // char may be signed, so the bytes are read as unsigned before they index the table:
            // byte 0xE0 has to pick entry 224 and not -32.
            const auto *u = reinterpret_cast<const std::uint8_t *>(bytes);
            if (c < d->cols.size() && d->cols[c].IsText()) {
                d->cols[c++].AppendCodedText(u, std::size_t(n), table);
                return;
            }
            QString s(n, Qt::Uninitialized);
            for (qsizetype i = 0; i < n; ++i) s[i] = QChar(table[u[i]]);
            Convert(Value(s));
        }
        void PutValue(const Value &v) override {
            if (v.isNull()) PutNull();
            else Convert(v);
        }
        void ExpectRows(std::size_t rows) override {
            // only for batches at least as large as what the set holds: small packets leave
            // the growth to the columns (an exact room per packet would copy them each time)
            const std::size_t held = d->status.size();
            if (rows < held) return;
            for (Column &col : d->cols) col.Reserve(col.rows + rows);
            // the texts get their room once a sample of the batch shows what they take
            sampleAt = held + kTextSample;
            sampleFrom = held;
            batchEnd = held + rows;
            // The sample must count only the characters this batch adds, hence the size of each
            // pool before it starts.
            poolsBefore.clear();
            for (const Column &col : d->cols) poolsBefore.push_back(col.PoolSize());
        }
        static constexpr std::size_t kTextSample = 1024;
        std::size_t sampleAt = 0, sampleFrom = 0, batchEnd = 0;
        std::vector<std::size_t> poolsBefore;
        void ReserveTexts() {
            // With 50,000 rows expected in an empty set and 10,240 characters taken by the first
            // 1,024 rows, the room is 10,240 * 48.83 * 1.125, about 562,500 characters, plus 64.
            // The extra eighth covers later rows that are somewhat longer than the sample.
            const double scale = double(batchEnd - sampleFrom) / double(kTextSample) * 1.125;
            for (std::size_t i = 0; i < d->cols.size() && i < poolsBefore.size(); ++i) {
                Column &col = d->cols[i];
                if (!col.IsText() || col.flag) continue;
                const double taken = double(col.PoolSize() - poolsBefore[i]);
                col.ReservePool(poolsBefore[i] + std::size_t(taken * scale) + 64);
            }
            // EndRow compares with id + 1, which starts at 1, so 0 switches the sampling off until
            // the next ExpectRows.
            sampleAt = 0;
        }
        // Takes back the cells of a row left unfinished (its reader failed).
        void Discard() {
            // Between rows `c` is 0 and this does nothing, which lets the destructor of Sink call
            // it after a complete read as well.
            for (std::size_t i = 0; i < c; ++i) d->cols[i].DropLast();
            c = 0;
        }
        void EndRow() override {
            // A row may end early; the cells not given become null, so that each column has as
            // many rows as status has entries.
            for (; c < d->cols.size(); ++c) d->cols[c].AppendNull();
            c = 0;
            const std::uint32_t id = std::uint32_t(d->status.size());
            d->status.push_back(RecStatus::Unchanged);
            if (!d->naturalIdentity) d->natural.push_back(id);
            // The second test leaves out batches that are nearly over: with 2,000 rows expected,
            // 2,000 is not above 1,024 + 1,024 and no room is reserved.
            if (id + 1 == sampleAt && batchEnd > sampleAt + kTextSample) ReserveTexts();
        }
    };

    struct Sink : RowSink {
        Impl *d;
        CellSink cells;
        explicit Sink(Impl *impl) : d(impl), cells(impl) {}
        // Takes back a row whose reader threw in the middle, so the next packet starts on columns
        // of equal length. A copy of the sink would take the same cells back twice, hence no
        // copying.
        ~Sink() override { cells.Discard(); }
        Sink(const Sink &) = delete;
        Sink &operator=(const Sink &) = delete;
        void AddRow(std::span<const Value> values) override { d->AddRowFromValues(values); }
        ColumnSink *Columns() override { return &cells; }
    };

    void FinishOpen() {
        // Shared last step of opening, reloading and creating a set; it expects columns, fields
        // and status to be filled. The filter and the order are resolved before RebuildView, which
        // uses both.
        active = true;
        state = DataSetState::Browse;
        dataChanged = false;
        try {
            // the columns may have changed since the filter and the order were set
            if (filtered && !filterCond.IsEmpty()) {
                StorageRow layout(this);
                filterCond.Bind(layout);
            }
            ResolveOrder();
        } catch (...) {
            active = false;
            state = DataSetState::Inactive;
            // ResolveOrder replaces sort only when it succeeds, so after a failure sort could
            // still hold column numbers of an earlier structure.
            sort = SortSpec();
            throw;
        }
        RebuildView(false);
        cur = 0;
        bof = true;
        eof = view.empty();
        NotifyReset();
    }

    void OpenFromProvider() {
        // The structure comes before any row, so that the columns exist when Fetch begins to fill
        // them. In packet mode the result of Fetch tells whether rows remain, and the statement
        // stays open only while they do.
        FieldDefs src = provider->OpenStatement(command);
        SetupColumns(std::move(src));
        Sink sink(this);
        if (packetRecords < 0) {
            provider->Fetch(-1, sink);
            allFetched = true;
            provider->CloseStatement();
        } else {
            allFetched = !provider->Fetch(packetRecords, sink);
            if (allFetched) provider->CloseStatement();
        }
    }

    // Reads the next packet; true when rows were added. Views hear of the new rows unless
    // the caller tells them itself.
    bool FetchPacket(bool notify = true) {
        // An index or a filter makes RebuildView read all the rows, so for such a set allFetched
        // is already true and this returns at once.
        if (allFetched || !provider) return false;
        const std::size_t before = status.size();
        Sink sink(this);
        try {
            allFetched = !provider->Fetch(packetRecords > 0 ? packetRecords : -1, sink);
        } catch (...) {
            // a failed read ends the reading; the rows read so far stay visible
            allFetched = true;
            provider->CloseStatement();
            for (std::size_t r = before; r < status.size(); ++r) view.push_back(std::uint32_t(r));
            if (status.size() != before && notify) NotifyReset();
            throw;
        }
        if (allFetched) provider->CloseStatement();
        if (status.size() == before) return false;
        // unordered, unfiltered sets only fetch on demand: new rows go to the end
        for (std::size_t r = before; r < status.size(); ++r) view.push_back(std::uint32_t(r));
        if (notify) NotifyReset();
        return true;
    }

    void FetchAll() {
        // Reads whatever the provider still has and rebuilds the view with the cursor on its
        // record. Searches and counts call this first, because afterwards the view holds all
        // visible records and not just the packets read so far.
        if (allFetched || !provider) return;
        const std::size_t before = status.size();
        Sink sink(this);
        try {
            provider->Fetch(-1, sink);
        } catch (...) {
            // This has to be set before the rebuild: RebuildView of a filtered or sorted set would
            // otherwise read from the failed statement again.
            allFetched = true;
            provider->CloseStatement();
            if (status.size() != before) {
                RebuildView(true);
                NotifyReset();
            }
            throw;
        }
        allFetched = true;
        provider->CloseStatement();
        if (status.size() != before) {
            RebuildView(true);
            NotifyReset();
        }
    }

    void LoadFile(const QString &name) {
        FieldDefs src;
        std::vector<Column> loaded;
        detail::ReadPacketFile(name, src, loaded);
        SetupColumns(src);
        // the packet's columns are already typed as the file says; convert when declared
        // fields ask for other types
        const std::size_t rows = loaded.empty() ? 0 : loaded.front().rows;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            // A column that already has the wanted type is taken over whole, without copying
            // cells, and only its size is put back to the one in force. Otherwise each cell is
            // converted, and a value that is refused ends the loading with an error.
            if (loaded[i].type == cols[i].type) {
                const int size = cols[i].size;
                cols[i] = std::move(loaded[i]);
                cols[i].size = size;
            } else {
                cols[i].Reserve(rows);
                for (std::size_t r = 0; r < rows; ++r)
                    cols[i].Append(detail::ConvertToType(loaded[i].Get(r), cols[i].type, defs[i].name));
            }
        }
        status.assign(rows, RecStatus::Unchanged);
        allFetched = true;
    }

    void Open() {
        // Does nothing on an open set. A provider takes precedence over a file name. When any step
        // fails the statement is closed and the set is left empty and closed before the error goes
        // on to the caller.
        if (active) return;
        ResetRecords();
        try {
            if (provider) {
                OpenFromProvider();
            } else if (!fileName.isEmpty()) {
                LoadFile(fileName);
            } else {
                throw Error(QStringLiteral("Не задан источник данных набора"));
            }
            FinishOpen();
        } catch (...) {
            if (provider) provider->CloseStatement();
            ResetRecords();
            active = false;
            state = DataSetState::Inactive;
            throw;
        }
    }

    void CreateDataSet() {
        // Definitions given by SetFieldDefs come first; the declared data fields are used only
        // when there are none. An open set is closed without saving, and only after it is known
        // that there are fields to create.
        FieldDefs src = declaredDefs;
        if (src.empty()) {
            for (const auto &f : fields)
                if (f->m_declared && f->m_kind == FieldKind::Data) src.push_back(f->Def());
        }
        if (src.empty()) throw Error(QStringLiteral("Не заданы поля набора данных"));
        if (active) Close(false);
        ResetRecords();
        SetupColumns(src);
        allFetched = true;
        FinishOpen();
        dataChanged = !fileName.isEmpty();  // a new set with a file name is written on close
    }

    void Close(bool save) {
        // An unfinished edit is dropped here and not posted. Saving comes before anything is
        // released, so when it throws the set is still open with its records.
        if (!active) return;
        if (Editing()) Cancel();
        if (save && !fileName.isEmpty() && dataChanged) SaveFile(fileName);
        if (provider && !allFetched) provider->CloseStatement();
        ResetRecords();
        active = false;
        state = DataSetState::Inactive;
        // forget fields made from the columns; declared ones stay
        std::vector<std::unique_ptr<Field>> kept;
        for (auto &f : fields)
            if (f->m_declared) kept.push_back(std::move(f));
        fields = std::move(kept);
        // Generated fields may have stood before the declared ones, so the numbers would have
        // gaps; AddDataField goes on counting from fields.size() and needs them dense.
        for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->m_index = int(i);
        NotifyReset();
    }

    void SaveFile(const QString &name) {
        // Writes the live records in natural order, including those the filter hides; the order of
        // the index does not reach the file. An open edit is first posted when it has changes and
        // cancelled when it has none.
        CheckBrowseMode();
        FetchAll();
        std::vector<std::uint32_t> rows;
        rows.reserve(status.size());
        ForEachNatural([&](std::uint32_t r) {
            if (Live(r)) rows.push_back(r);
        });
        detail::WritePacketFile(name, defs, cols, rows);
        // Saving a copy under another name leaves the set marked as changed against its own file.
        if (name == fileName) dataChanged = false;
    }

    // =====================================================================================
    // filter and order

    class StorageRow : public RowAccessor {
    public:
        // Shows one row of the set to a Condition; the caller sets `row` before each evaluation.
        // Column numbers below fields.size() mean fields and higher ones storage columns: with 3
        // fields, number 4 is storage column 1.
        explicit StorageRow(Impl *impl) : d(impl) {}
        std::size_t row = 0;
        // Fields are tried first, so a condition can use calculated and lookup fields, and a
        // storage column without a field is still found by its name.
        int ColumnIndex(QStringView name) const override {
            if (Field *f = d->FindField(name)) return f->m_index;
            const int c = FindFieldDef(d->defs, name);
            return c < 0 ? -1 : int(d->fields.size()) + c;
        }
        FieldType ColumnType(int c) const override {
            if (c < int(d->fields.size())) return d->fields[c]->m_type;
            return d->defs[c - d->fields.size()].type;
        }
        Value ColumnValue(int c) const override {
            const int col = StorageOf(c);
            // Stored cells are read from the columns and not from the edit buffer, so the filter
            // judges posted values. Only calculated and lookup fields take the way through
            // ValueOf.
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

    // A set that is filtered but has neither a condition nor a handler counts as unfiltered, and
    // its rows can still be fetched packet by packet.
    bool HasFilter() const { return filtered && (!filterCond.IsEmpty() || q->OnFilterRecord); }

    bool Passes(std::uint32_t r, StorageRow &acc) {
        if (!filtered) return true;
        // The condition comes before the handler, so OnFilterRecord is called only for records
        // that the condition lets through.
        if (!filterCond.IsEmpty()) {
            acc.row = r;
            if (!filterCond.Evaluate(acc)) return false;
        }
        if (q->OnFilterRecord) {
            // The handler reads the fields of the set, so they are pointed at record `r` for the
            // call and pointed back afterwards, also when it throws.
            const qint64 saved = readOverride;
            readOverride = r;
            bool ok = false;
            try {
                ok = q->OnFilterRecord(*q);
            } catch (...) {
                readOverride = saved;
                throw;
            }
            readOverride = saved;
            if (!ok) return false;
        }
        return true;
    }

    // Keys of the first index field, parallel to the view while an index is current.
    detail::ColumnVector<detail::PrefixKey> viewKeys;
    // Every kSampleStep-th of viewKeys, built when a search needs it after the view changed:
    // small enough to stay in the processor's cache, so that a search over a large set
    // touches few places of memory; and every kSampleStep-th of those, which a search
    // reads first (a few thousand bytes for a million records).
    static constexpr std::size_t kSampleStep = 32;
    std::vector<detail::PrefixKey> sampleKeys, topKeys;
    bool samplesStale = true;

    // The part of the view whose first-field keys may equal `first`.
    std::pair<std::size_t, std::size_t> RangeOfFirstKey(const detail::PrefixKey &first) {
        // Sample s is the key at view position s * 32. For 1,000,000 keys this makes 31,250
        // samples and 977 top entries. The two lists are rebuilt once at the first search after a
        // change, not at each change.
        if (samplesStale) {
            sampleKeys.clear();
            topKeys.clear();
            for (std::size_t i = 0; i < viewKeys.size(); i += kSampleStep) sampleKeys.push_back(viewKeys[i]);
            for (std::size_t i = 0; i < sampleKeys.size(); i += kSampleStep) topKeys.push_back(sampleKeys[i]);
            samplesStale = false;
        }
        // topKeys[t - 1] < first <= topKeys[t]: the first sample not below lies up to sample t * step
        const std::size_t t = std::size_t(std::lower_bound(topKeys.begin(), topKeys.end(), first) - topKeys.begin());
        // Sample (t - 1) * 32 is topKeys[t - 1] and lies below the key, so the one block after it
        // holds the answer. With t = 0 the block is empty and `below` becomes 0.
        const auto samplesFrom = sampleKeys.begin() + qsizetype(t == 0 ? 0 : (t - 1) * kSampleStep);
        const auto samplesTo = sampleKeys.begin() + qsizetype(std::min(sampleKeys.size(), t * kSampleStep));
        const std::size_t below = std::size_t(std::lower_bound(samplesFrom, samplesTo, first) - sampleKeys.begin());
        // samples equal to the key: most often none or one, else searched
        std::size_t upTo = below;
        while (upTo < sampleKeys.size() && upTo < below + 4 && sampleKeys[upTo] == first) ++upTo;
        // Four equal samples in a row mean a key shared by at least 97 records, so the end of the
        // run is found by halving instead of stepping.
        if (upTo == below + 4)
            upTo = std::size_t(std::upper_bound(sampleKeys.begin() + qsizetype(upTo), sampleKeys.end(), first) - sampleKeys.begin());
        // Sample below - 1 is smaller than the key and sample upTo is larger, so the equal keys
        // lie between the two. With below = 5 and upTo = 6 the result is 128 and 192, the second
        // being the exclusive end.
        return {below == 0 ? 0 : (below - 1) * kSampleStep, std::min(view.size(), upTo * kSampleStep)};
    }

    // Needs a current index. The key of a descending first field is inverted, so viewKeys rises
    // along the view either way and one kind of search serves both directions.
    detail::PrefixKey SortKeyOf(std::uint32_t r) const {
        const detail::PrefixKey k = cols[sort.cols[0]].KeyOf(r);
        return sort.desc[0] ? k.Inverted() : k;
    }

    // First view position for which `below(pos)` is false (looked for between lo and hi when
    // the caller knows that much).
    template <typename F> std::size_t LowerBoundPos(F below, std::size_t lo = 0, std::size_t hi = SIZE_MAX) const {
        // `below` must be true for a leading part of the range and false for the rest. If it is
        // true throughout, the end of the range comes back, which may be view.size() and then is
        // no position of a record.
        hi = std::min(hi, view.size());
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (below(mid)) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }

    void EraseFromView(std::size_t pos) {
        view.erase(view.begin() + qsizetype(pos));
        // viewKeys has to lose the same position as view, or each later key would stand beside the
        // wrong record.
        if (sort.active() && pos < viewKeys.size()) viewKeys.erase(viewKeys.begin() + qsizetype(pos));
        samplesStale = true;
    }

    // The id settles ties, so no two records are equal and sorting again gives the same order; it
    // rises even when the index fields descend. This order has to agree with the byte keys of
    // SortedByWholeKey, because PlaceInView inserts by it into a view sorted by them.
    bool LessFull(std::uint32_t a, std::uint32_t b) const {
        for (std::size_t i = 0; i < sort.cols.size(); ++i) {
            int c = cols[sort.cols[i]].CompareCells(a, b, sort.flags[i]);
            if (c) return sort.desc[i] ? c > 0 : c < 0;
        }
        return a < b;
    }
    void SortView() {
        // Without an index viewKeys stays empty and the natural order stands. With one, the keys
        // are computed after the sort, entry for entry with the view.
        viewKeys.clear();
        samplesStale = true;
        if (!sort.active()) return;
        detail::ColumnVector<std::uint32_t> sorted = SortedByWholeKey(view);
        view = std::move(sorted);
        viewKeys.resize(view.size());
        // viewKeys has its final size before the slices start and each slice writes entries of its
        // own, so the threads need no lock.
        ForEachSlice(view.size(), [this](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) viewKeys[i] = SortKeyOf(view[i]);
        });
    }

    // How many parts work over n records is split into to run side by side: at least 125,000
    // records each (below that, starting threads costs more than it saves on a busy machine),
    // at most one per processor and eight.
    static std::size_t PartsFor(std::size_t n) {
        // hardware_concurrency may answer 0, hence the lower limit of 1. On 16 processors
        // 1,000,000 records give 8 parts, 300,000 give 2 and 100,000 give 1.
        const std::size_t cpus = std::max(1u, std::thread::hardware_concurrency());
        return std::max<std::size_t>(1, std::min<std::size_t>({cpus, 8, n / 125000}));
    }

    // Starts `job` on a thread of its own, or runs it here when no thread can be started.
    template <typename F> static void RunBeside(std::vector<std::thread> &threads, F job) {
        // The thread gets a copy of the job. Callers therefore capture their loop values by copy,
        // since the loop may have moved on before the thread starts.
        try {
            threads.emplace_back(job);
        } catch (const std::system_error &) {
            job();
        }
    }

    // Runs work(from, to) over [0, n) in slices side by side when n is large.
    template <typename F> static void ForEachSlice(std::size_t n, F work) {
        // Neighbouring slices meet without gap or overlap: for n = 500,003 in 4 parts the limits
        // between them are 125,000, 250,001 and 375,002. The first slice runs on the calling
        // thread. `work` must not let an exception out, as one that leaves a thread ends the
        // program.
        const std::size_t parts = PartsFor(n);
        std::vector<std::thread> threads;
        threads.reserve(parts);
        for (std::size_t p = 1; p < parts; ++p)
            RunBeside(threads, [&work, from = n * p / parts, to = n * (p + 1) / parts] { work(from, to); });
        work(0, n / parts);
        for (auto &t : threads) t.join();
    }

    // The records in the order of the current index (LessFull): the whole key of every
    // record, all its columns and the record id last, is computed once as a byte string whose
    // order is the index's, and the records are sorted by these strings, in parts side by side
    // on large sets.
    detail::ColumnVector<std::uint32_t> SortedByWholeKey(const detail::ColumnVector<std::uint32_t> &records) const {
        struct Item {
            // Where these two numbers differ, a comparison ends without touching the key bytes.
            // The whole key is found through its part, offset and length; an offset is kept and
            // not a pointer because the byte block moves when it grows.
            std::uint64_t hi, lo;  // the first sixteen bytes of the key
            std::uint32_t id;
            std::uint32_t part;
            std::uint32_t off, len;
        };
        const std::size_t n = records.size();
        const std::size_t parts = PartsFor(n);
        // (column memory: large blocks in large pages, far fewer page faults on big sets)
        std::vector<detail::ColumnVector<std::uint8_t>> bytes(parts);
        detail::ColumnVector<Item> items(n);
        auto build = [&](std::size_t p, std::size_t from, std::size_t to) {
            detail::ColumnVector<std::uint8_t> &out = bytes[p];
            out.reserve((to - from) * 24);
            for (std::size_t i = from; i < to; ++i) {
                const std::uint32_t r = records[i];
                const std::uint32_t off = std::uint32_t(out.size());
                for (std::size_t c = 0; c < sort.cols.size(); ++c)
                    cols[sort.cols[c]].AppendSortKey(r, sort.flags[c], sort.desc[c], out);
                // The id is written highest byte first, so that byte order equals number order:
                // 258 becomes 00 00 01 02. Being last, it decides only between records whose index
                // fields are all equal.
                for (int b = 3; b >= 0; --b) out.push_back(std::uint8_t(r >> (8 * b)));
                items[i] = {0, 0, r, std::uint32_t(p), off, std::uint32_t(out.size() - off)};
            }
            // The first sixteen bytes are read as two numbers with the highest byte first, so
            // comparing the numbers gives the same order as comparing the bytes. A shorter key is
            // filled up with zeros.
            for (std::size_t i = from; i < to; ++i) {
                Item &it = items[i];
                std::uint8_t head[16] = {};
                std::memcpy(head, out.data() + it.off, std::min<std::uint32_t>(16, it.len));
                for (int b = 0; b < 8; ++b) {
                    it.hi = (it.hi << 8) | head[b];
                    it.lo = (it.lo << 8) | head[8 + b];
                }
            }
        };
        auto less = [&bytes](const Item &a, const Item &b) {
            if (a.hi != b.hi) return a.hi < b.hi;
            if (a.lo != b.lo) return a.lo < b.lo;
            // Both keys agree in their first sixteen bytes here, so the bytes are compared from
            // there on, and only when both keys reach further. The length decides last.
            const std::uint32_t m = std::min(a.len, b.len);
            if (m > 16) {
                const int c = std::memcmp(bytes[a.part].data() + a.off + 16, bytes[b.part].data() + b.off + 16, m - 16);
                if (c) return c < 0;
            }
            return a.len < b.len;
        };
        std::vector<std::size_t> bounds(parts + 1);
        for (std::size_t p = 0; p <= parts; ++p) bounds[p] = n * p / parts;
        // a failure in a part (no memory for its keys) is raised here once every part has ended
        std::vector<std::exception_ptr> failures(parts);
        auto sortPart = [&](std::size_t p) {
            // An exception that left a thread would end the program, so it is stored in the entry
            // of its own part, where no other thread writes.
            try {
                build(p, bounds[p], bounds[p + 1]);
                std::sort(items.begin() + qsizetype(bounds[p]), items.begin() + qsizetype(bounds[p + 1]), less);
            } catch (...) {
                failures[p] = std::current_exception();
            }
        };
        if (parts == 1) {
            sortPart(0);
            if (failures[0]) std::rethrow_exception(failures[0]);
        } else {
            std::vector<std::thread> threads;
            threads.reserve(parts);
            for (std::size_t p = 1; p < parts; ++p) RunBeside(threads, [&sortPart, p] { sortPart(p); });
            sortPart(0);
            for (auto &t : threads) t.join();
            for (const auto &f : failures)
                if (f) std::rethrow_exception(f);
            // merge the sorted parts pairwise into a second array and back, the merges of a
            // round side by side (a part without a partner is copied over)
            detail::ColumnVector<Item> other(n);
            // With 5 parts the first round merges 0 with 1 and 2 with 3 and copies 4, the second
            // joins 0-1 with 2-3 and copies 4 again, and the third adds 4. std::min keeps the
            // limits inside bounds when a partner is missing.
            for (std::size_t step = 1; step < parts; step *= 2) {
                std::vector<std::thread> merges;
                merges.reserve(parts);
                for (std::size_t p = 0; p < parts; p += 2 * step) {
                    const std::size_t from = bounds[p], mid = bounds[std::min(parts, p + step)],
                                      to = bounds[std::min(parts, p + 2 * step)];
                    RunBeside(merges, [&, from, mid, to] {
                        std::merge(items.begin() + qsizetype(from), items.begin() + qsizetype(mid),
                                   items.begin() + qsizetype(mid), items.begin() + qsizetype(to),
                                   other.begin() + qsizetype(from), less);
                    });
                }
                // The merges of a round read items and write to other, so the two may change roles
                // only after the last of them has ended.
                for (auto &t : merges) t.join();
                items.swap(other);
            }
        }
        detail::ColumnVector<std::uint32_t> out(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = items[i].id;
        return out;
    }

    // Rebuilds the visible records; keeps the cursor on its record when it stays visible.
    void RebuildView(bool keepCursor) {
        // The id is noted before the view is cleared, since a position means nothing afterwards;
        // -1 stands for no record to return to.
        const qint64 keep = keepCursor && !view.empty() && cur < view.size() ? qint64(view[cur]) : -1;
        // Rows still to come could belong anywhere in the index order or fail the filter, so both
        // need the complete set first.
        if ((sort.active() || HasFilter()) && !allFetched) FetchAllRows();
        view.clear();
        view.reserve(status.size());
        StorageRow acc(this);
        const bool filter = HasFilter();
        if (!naturalIdentity) {
            // forget records that are gone for good
            std::size_t w = 0;
            for (std::uint32_t r : natural)
                if (InNatural(r)) natural[w++] = r;
            natural.resize(w);
        }
        ForEachNatural([&](std::uint32_t r) {
            if (Live(r) && (!filter || Passes(r, acc))) view.push_back(r);
        });
        SortView();
        cur = 0;
        // When the former record is no longer visible the cursor ends on the first one.
        if (keep >= 0) {
            auto it = std::find(view.begin(), view.end(), std::uint32_t(keep));
            if (it != view.end()) cur = std::size_t(it - view.begin());
        }
        eof = view.empty();
        bof = view.empty() || cur == 0;
        InvalidateCalc();
    }

    // Fetches without rebuilding (the caller rebuilds).
    void FetchAllRows() {
        // RebuildView calls this and not FetchAll, which would rebuild the view in turn.
        if (allFetched || !provider) return;
        Sink sink(this);
        allFetched = true;  // a failed read ends the reading too
        try {
            provider->Fetch(-1, sink);
        } catch (...) {
            provider->CloseStatement();
            throw;
        }
        provider->CloseStatement();
    }

    SortSpec ResolveSort(const QStringList &names, const QStringList &descNames,
                         const QStringList &ciNames, unsigned options) const {
        // The options switch a property on for the whole index, the two name lists for single
        // fields: fields A;B with B in descNames sorts A rising and B falling. Calculated and
        // lookup fields are refused, because sorting works on storage columns.
        SortSpec s;
        auto inList = [](const QStringList &list, const QString &n) {
            for (const QString &x : list)
                if (x.compare(n, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        for (const QString &n : names) {
            Field *f = FieldByName(n);
            if (f->m_kind != FieldKind::Data)
                throw Error(QStringLiteral("Поле %1 не может входить в индекс").arg(f->m_name));
            s.cols.push_back(f->m_column);
            s.desc.push_back((options & IndexDescending) || inList(descNames, n));
            s.flags.push_back(((options & IndexCaseInsensitive) || inList(ciNames, n)) ? CompareCaseInsensitive
                                                                                       : CompareDefault);
            s.names << f->m_name;
        }
        return s;
    }

    void ApplyOrder() {
        // On a closed set nothing happens here, and FinishOpen resolves the order later. When a
        // name cannot be resolved the error comes before sort is replaced, so the view keeps the
        // order it has.
        if (!active) return;
        CheckBrowseMode();
        ResolveOrder();
        RebuildView(true);
        NotifyReset();
    }

    // The current order from the index field names or the index name.
    void ResolveOrder() {
        // Field names win over an index name; with neither, sort becomes empty and the natural
        // order applies. The new order is built apart and taken over only when it is complete.
        SortSpec s;
        if (!indexFieldNames.isEmpty()) {
            s = ResolveSort(SplitFieldList(indexFieldNames), {}, {}, IndexDefault);
        } else if (!indexName.isEmpty()) {
            const IndexDef *def = FindIndexDef(indexName);
            if (!def) throw Error(QStringLiteral("Индекс %1 не найден").arg(indexName));
            s = ResolveSort(SplitFieldList(def->fields), SplitFieldList(def->descFields),
                            SplitFieldList(def->caseInsFields), def->options);
        }
        sort = std::move(s);
    }

    const IndexDef *FindIndexDef(const QString &name) const {
        for (const auto &d : indexDefs)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
        return nullptr;
    }

    // Puts a record into the view after a post; `hint` is the position for unordered sets.
    void PlaceInView(std::uint32_t r, std::size_t hint) {
        StorageRow acc(this);
        // A record the filter refuses is stored but not shown. The cursor goes to the position it
        // would have had, or to the last record: hint 7 with 7 visible records gives 6.
        if (HasFilter() && !Passes(r, acc)) {
            cur = view.empty() ? 0 : std::min(hint, view.size() - 1);
            return;
        }
        std::size_t pos;
        if (sort.active()) {
            // after every record that is not above it
            const detail::PrefixKey key = SortKeyOf(r);
            // The first-field keys decide where they differ. Where they are equal the whole
            // comparison is needed, since further index fields and the id still order the records.
            pos = LowerBoundPos([&](std::size_t i) {
                if (!(viewKeys[i] == key)) return viewKeys[i] < key;
                return !LessFull(r, view[i]);
            });
            viewKeys.insert(viewKeys.begin() + qsizetype(pos), key);
            samplesStale = true;
        } else {
            pos = std::min(hint, view.size());
        }
        view.insert(view.begin() + qsizetype(pos), r);
        cur = pos;
    }

    // =====================================================================================
    // navigation

    void CheckBrowseMode() {
        // Moves, searches and other actions call this first to settle an open edit. Post can
        // throw, for a missing required value for example, and then the caller's action does not
        // take place.
        if (state == DataSetState::Edit || state == DataSetState::Insert) {
            if (editModified) Post();
            else Cancel();
        }
    }

    void First() {
        CheckActive();
        CheckBrowseMode();
        cur = 0;
        bof = true;
        eof = view.empty();
        Scrolled();
    }

    void Next() {
        CheckActive();
        CheckBrowseMode();
        // At the last fetched record one more packet is asked for; when it brings rows they stand
        // right behind the cursor, which can go on. When nothing follows, the cursor stays on the
        // last record and only eof changes.
        if (cur + 1 < view.size() || (cur + 1 >= view.size() && FetchPacket() && cur + 1 < view.size())) {
            ++cur;
            eof = false;
        } else {
            eof = true;
        }
        bof = view.empty();
        Scrolled();
    }

    void Prior() {
        CheckActive();
        CheckBrowseMode();
        if (cur > 0 && !view.empty()) {
            --cur;
            bof = false;
        } else {
            bof = true;
        }
        eof = view.empty();
        Scrolled();
    }

    void Last() {
        CheckActive();
        CheckBrowseMode();
        // Which record is the last is known only after all rows have been read.
        FetchAll();
        cur = view.empty() ? 0 : view.size() - 1;
        eof = true;
        bof = view.empty();
        Scrolled();
    }

    void GoTo(std::size_t pos) {
        // `pos` must be a valid position unless the view is empty. Going to a record directly
        // clears both end flags, even when it is the first or the last one.
        cur = pos;
        eof = view.empty();
        bof = view.empty();
        if (!view.empty()) eof = bof = false;
        Scrolled();
    }

    // =====================================================================================
    // editing

    void Edit() {
        CheckActive();
        if (Editing()) return;
        CheckWritable();
        // Editing an empty set turns into inserting its first record.
        if (view.empty()) {
            Insert(false);
            return;
        }
        // Post writes to this record and not to whatever the cursor points at. The buffer is a
        // full copy with one value per storage column, including columns that have no field.
        editRecord = view[cur];
        editBuf.resize(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) editBuf[i] = cols[i].Get(editRecord);
        editModified = false;
        state = DataSetState::Edit;
        InvalidateCalc();
    }

    void Insert(bool append) {
        CheckActive();
        CheckWritable();
        CheckBrowseMode();
        // Rows that are still at the provider would otherwise come to stand behind the appended
        // record.
        if (append) FetchAll();
        editBuf.assign(cols.size(), Value());
        editModified = false;
        // On an empty view there is no current record to insert before, so the new one goes to the
        // end as well.
        appending = append || view.empty();
        state = DataSetState::Insert;
        eof = bof = false;
        InvalidateCalc();
        // The handler runs in the insert state and so can preset fields. A value it sets counts as
        // a modification: moving on then posts the record, where an untouched one would be
        // cancelled.
        if (q->AfterInsert) q->AfterInsert(*q);
    }

    void CheckRequired() {
        // Judges the edit buffer, so it has to run before Post clears it. The first empty required
        // field in field order is the one named in the error.
        for (const auto &f : fields) {
            if (f->m_kind != FieldKind::Data || !f->required) continue;
            if (editBuf[f->m_column].isNull())
                throw Error(QStringLiteral("Поле «%1» должно быть заполнено")
                                .arg(f->displayLabel.isEmpty() ? f->m_name : f->displayLabel));
        }
    }

    // `values` needs one entry per storage column, in column order, already of the column's kind.
    // The result is the row number of the new record. With logging off it counts as unchanged from
    // the start.
    std::uint32_t NewRow(const std::vector<Value> &values) {
        for (std::size_t i = 0; i < cols.size(); ++i) cols[i].Append(values[i]);
        const std::uint32_t id = std::uint32_t(status.size());
        status.push_back(logChanges ? RecStatus::Inserted : RecStatus::Unchanged);
        return id;
    }

    void Post() {
        if (!Editing()) throw Error(StateError());
        if (q->BeforePost) q->BeforePost(*q);  // Abort stops here, state unchanged
        if (!Editing()) throw Abort();         // the handler cancelled the edit itself
        // The checks come before the first write to the columns, so a record they refuse leaves
        // the storage as it was and the edit open for correction.
        CheckRequired();
        bool moved = true;  // views re-read everything unless only the record's values changed
        if (state == DataSetState::Insert) {
            const std::uint32_t id = NewRow(editBuf);
            if (logChanges) log.push_back(id);
            std::size_t hint = view.size();
            if (!appending && !view.empty()) {
                // The new record takes the place of the current one. With records 0, 1 and 2, no
                // index, the cursor on 1 and the new id 3, both the natural order and the view
                // become 0, 3, 1, 2.
                hint = cur;
                const std::uint32_t before = view[cur];
                MaterializeNatural(id);
                auto it = std::find(natural.begin(), natural.end(), before);
                natural.insert(it, id);
            } else if (!naturalIdentity) {
                natural.push_back(id);
            }
            PlaceInView(id, hint);
        } else {
            const std::uint32_t id = editRecord;
            bool changed = false;
            for (std::size_t i = 0; i < cols.size() && !changed; ++i)
                changed = !cols[i].SameCell(id, editBuf[i]);
            if (changed) {
                // An unchanged record gets a slot for originals at its first logged change and a
                // modified one goes on with the slot it has. An inserted record gets none, since
                // the provider has no earlier version of it.
                std::uint32_t slot = kNoSlot;
                if (logChanges && status[id] == RecStatus::Unchanged) {
                    slot = NewOriginal(id);
                    status[id] = RecStatus::Modified;
                    log.push_back(id);
                } else if (status[id] == RecStatus::Modified) {
                    slot = OriginalSlot(id);
                }
                bool keyChanged = false;
                for (std::size_t i = 0; i < cols.size(); ++i) {
                    if (cols[i].SameCell(id, editBuf[i])) continue;
                    // This has to come before Set, which overwrites the very value to be kept.
                    if (slot != kNoSlot) KeepOriginalCell(slot, i, id);
                    cols[i].Set(id, editBuf[i]);
                    // A change outside the index columns leaves the position alone, and the views
                    // then re-read one row instead of everything.
                    keyChanged = keyChanged || std::find(sort.cols.begin(), sort.cols.end(), int(i)) != sort.cols.end();
                }
                StorageRow acc(this);
                const bool leavesFilter = HasFilter() && !Passes(id, acc);
                moved = keyChanged || leavesFilter;
                if (moved) {
                    // the record moves (or leaves the view): the cursor did not move while editing
                    std::size_t at = cur < view.size() && view[cur] == id
                                         ? cur
                                         : std::size_t(std::find(view.begin(), view.end(), id) - view.begin());
                    // The record is taken out before it is placed, so the new position is counted
                    // without it and the record does not appear twice.
                    if (at < view.size()) EraseFromView(at);
                    PlaceInView(id, at);
                }
            }
            // A post that changes no value touches neither the log nor dataChanged and sends no
            // signal, but AfterPost still runs.
            if (!changed) {
                state = DataSetState::Browse;
                editBuf.clear();
                InvalidateCalc();
                if (q->AfterPost) q->AfterPost(*q);
                return;
            }
        }
        // The state returns to Browse before the views are told, because what they read in answer
        // must come from the columns and not from the emptied buffer.
        state = DataSetState::Browse;
        editBuf.clear();
        editModified = false;
        dataChanged = true;
        eof = view.empty();
        bof = view.empty();
        if (moved) NotifyReset();
        else NotifyRecord(cur);
        if (q->AfterPost) q->AfterPost(*q);
    }

    void Cancel() {
        if (!Editing()) return;
        // Nothing was written to the columns during the edit, so dropping the buffer is enough to
        // bring the old values back, and a cancelled insert leaves no row behind.
        state = DataSetState::Browse;
        editBuf.clear();
        editModified = false;
        if (!view.empty() && cur >= view.size()) cur = view.size() - 1;
        eof = view.empty();
        bof = view.empty();
        NotifyRecord(cur);
    }

    void Delete() {
        CheckActive();
        CheckWritable();
        // Deleting during an insert only abandons the new record; the one under the cursor stays.
        if (state == DataSetState::Insert) {
            Cancel();
            return;
        }
        if (state == DataSetState::Edit) Cancel();
        if (view.empty()) throw Error(QStringLiteral("Нет записи для удаления"));
        const std::uint32_t id = view[cur];
        // An inserted record is not known to the provider yet, so it leaves the log and is dead at
        // once. A modified one is already logged and keeps its originals, which the delta needs to
        // describe the deletion.
        switch (status[id]) {
        case RecStatus::Inserted:
            status[id] = RecStatus::Dead;
            log.erase(std::find(log.begin(), log.end(), id));
            break;
        case RecStatus::Unchanged:
            if (logChanges) {
                status[id] = RecStatus::Deleted;
                log.push_back(id);
            } else {
                status[id] = RecStatus::Dead;
            }
            break;
        case RecStatus::Modified: status[id] = RecStatus::Deleted; break;
        default: break;
        }
        EraseFromView(cur);
        // The next record moves up under the cursor; when the last one was deleted, the new last
        // one becomes current.
        if (!view.empty() && cur >= view.size()) cur = view.size() - 1;
        eof = view.empty();
        bof = view.empty();
        dataChanged = true;
        NotifyReset();
    }

    void SetFieldValue(Field &f, const Value &v) {
        if (f.m_kind == FieldKind::Calculated) {
            // calcValues has an owner only while OnCalcFields runs; outside it there is no record
            // to which the value could belong.
            if (!inCalc) throw Error(QStringLiteral("Поле %1 вычисляемое: его значение задаёт расчёт").arg(f.m_name));
            calcValues[f.m_index] = detail::ConvertToType(v, f.m_type, f.m_name);
            return;
        }
        if (f.m_kind == FieldKind::Lookup)
            throw Error(QStringLiteral("Поле %1 подстановочное и не изменяется").arg(f.m_name));
        if (!Editing()) throw Error(StateError());
        if (f.readOnly) throw Error(QStringLiteral("Поле %1 только для чтения").arg(f.m_name));
        // Conversion and checks work on a copy, so a refused value leaves the buffer as it was.
        Value cv = detail::ConvertToType(v, f.m_type, f.m_name);
        const QString label = f.displayLabel.isEmpty() ? f.m_name : f.displayLabel;
        if (f.m_type == FieldType::String && f.m_size > 0 && cv.isText() && cv.rawText().size() > f.m_size)
            throw Error(QStringLiteral("Значение поля «%1» длиннее %2 символов").arg(label).arg(f.m_size));
        // A null value is not held to the limits, and a limit that is null does not restrict. The
        // limits themselves are allowed: with 1 .. 10 the value 10 passes and 11 does not.
        if (IsNumericType(f.m_type) && !cv.isNull()) {
            const bool low = !f.minValue.isNull() && CompareValues(cv, f.minValue) < 0;
            const bool high = !f.maxValue.isNull() && CompareValues(cv, f.maxValue) > 0;
            if (low || high)
                throw Error(QStringLiteral("Значение %1 поля «%2» вне допустимых пределов (%3 .. %4)")
                                .arg(cv.toString(), label, f.minValue.toString(), f.maxValue.toString()));
        }
        Value &slot = editBuf[f.m_column];
        // Setting an equal value of the same kind is no change. editModified stays as it was, so a
        // record whose fields were merely confirmed is cancelled on leaving instead of posted.
        if (slot.isNull() == cv.isNull() && (cv.isNull() || slot == cv) && slot.kind() == cv.kind()) return;
        slot = std::move(cv);
        editModified = true;
        NotifyRecord(cur);
    }

    // =====================================================================================
    // change log

    // Original versions of records read before they were changed, for the change log.
    // Copy on write: a record's slot keeps only the cells its edits changed, in columns of
    // their own (one arena per column for the whole set; the set's own columns never grow
    // or move for it); the other cells of the original are still the record's own. Slots
    // of merged or cancelled changes are reused, and so are the rows their cells took, so
    // a long run of edit-and-apply does not grow the set.
    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoCellRow = 0xFFFFFFFFu;  // the slot never kept this cell
    // kNoCellRow has this bit set too, so kNoCellRow must be ruled out before the bit is tested.
    // Row numbers in origCols must stay below 0x80000000 for the bit to be free.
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
    std::uint32_t OriginalSlot(std::uint32_t id) const {
        // Record 10,000 is entry 1,808 of page 2, as 10,000 = 2 * 4,096 + 1,808. A page that was
        // never made means that none of its records has an original.
        const std::size_t page = id >> kSlotPageBits;
        if (page >= origSlot.size() || !origSlot[page]) return kNoSlot;
        const std::uint32_t s = origSlot[page][id & ((1u << kSlotPageBits) - 1)];
        return s ? s - 1 : kNoSlot;
    }
    std::uint32_t &SlotEntry(std::uint32_t id) {
        const std::size_t page = id >> kSlotPageBits;
        if (page >= origSlot.size()) origSlot.resize(page + 1);
        // make_unique fills the new page with zeros, and zero stands for a record without a slot.
        if (!origSlot[page]) origSlot[page] = std::make_unique<std::uint32_t[]>(std::size_t(1) << kSlotPageBits);
        return origSlot[page][id & ((1u << kSlotPageBits) - 1)];
    }
    std::uint32_t NewOriginal(std::uint32_t id) {
        // The columns for originals are made at the first logged change after opening, with the
        // types of the set's own columns; a set that is only read has none.
        if (origCols.size() != cols.size()) {
            ClearOriginals();
            for (const Column &c : cols) origCols.emplace_back(c.type, c.size);
            origRow.resize(cols.size());
        }
        std::uint32_t slot;
        if (!freeSlots.empty()) {
            // A reused slot may still have row numbers in origRow. Their kept bit was cleared on
            // release, so they do not pass for originals of the new record.
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = slotCount++;
        }
        SlotEntry(id) = slot + 1;
        return slot;
    }
    std::uint32_t CellRow(std::size_t c, std::uint32_t slot) const {
        // The list of a column grows only when one of its cells is kept, so a slot past its end
        // simply has no cell there.
        const auto &rows = origRow[c];
        return slot < rows.size() ? rows[slot] : kNoCellRow;
    }
    // Keeps the cell of column `c` of record `id` before it is first overwritten.
    void KeepOriginalCell(std::uint32_t slot, std::size_t c, std::uint32_t id) {
        auto &rows = origRow[c];
        // Growing to slotCount makes room for all slots given out so far in one step; `slot` is
        // below it.
        if (rows.size() <= slot) rows.resize(slotCount, kNoCellRow);
        std::uint32_t &e = rows[slot];
        // The cell is kept once. A price changed from 10 to 12 and then to 15 keeps 10, where
        // keeping it again would replace the original with 12.
        if (e != kNoCellRow && (e & kCellKept)) return;
        // The first use of this slot for the column adds a row. A reused slot writes over the row
        // it already has: entry 0x80000005 became 5 on release, and row 5 is filled again.
        if (e == kNoCellRow) {
            e = std::uint32_t(origCols[c].rows);
            origCols[c].AppendCellOf(cols[c], id);
        } else {
            origCols[c].SetCellOf(e, cols[c], id);
        }
        e |= kCellKept;
    }
    // Where the original value of a cell is: a kept cell, or the record's own.
    std::pair<const Column *, std::size_t> OriginalCell(std::uint32_t id, std::size_t c) const {
        // The pointer aims at an element of cols or origCols, so use the result before either is
        // rebuilt.
        const std::uint32_t slot = OriginalSlot(id);
        if (slot != kNoSlot) {
            const std::uint32_t e = CellRow(c, slot);
            if (e != kNoCellRow && (e & kCellKept)) return {&origCols[c], e & ~kCellKept};
        }
        return {&cols[c], id};
    }
    void ReleaseOriginal(std::uint32_t id) {
        const std::uint32_t slot = OriginalSlot(id);
        if (slot == kNoSlot) return;
        // Only the kept bit goes; the row number stays for the next user of the slot. With the bit
        // left on, that record would seem to own the originals of this one.
        for (auto &rows : origRow)
            if (slot < rows.size() && rows[slot] != kNoCellRow) rows[slot] &= ~kCellKept;
        SlotEntry(id) = 0;
        freeSlots.push_back(slot);
    }

    void RestoreFromOriginal(std::uint32_t id) {
        const std::uint32_t slot = OriginalSlot(id);
        if (slot == kNoSlot) return;
        // Cells without the kept bit were not changed and need nothing. The release comes after
        // the loop because it clears the bits tested here.
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const std::uint32_t e = CellRow(c, slot);
            if (e != kNoCellRow && (e & kCellKept)) cols[c].SetCellOf(id, origCols[c], e & ~kCellKept);
        }
        ReleaseOriginal(id);
    }

    void CancelRecord(std::uint32_t id) {
        // The log and the view are left to the caller. A record deleted without earlier edits has
        // no slot, so nothing is copied back and only its status changes.
        switch (status[id]) {
        case RecStatus::Inserted: status[id] = RecStatus::Dead; break;
        case RecStatus::Modified:
        case RecStatus::Deleted:
            RestoreFromOriginal(id);
            status[id] = RecStatus::Unchanged;
            break;
        default: break;
        }
    }

    void MergeRecord(std::uint32_t id) {
        // Makes the current values the new starting point, after which the originals are no longer
        // needed. The caller has to take the id out of the log.
        switch (status[id]) {
        case RecStatus::Inserted:
        case RecStatus::Modified: status[id] = RecStatus::Unchanged; break;
        case RecStatus::Deleted: status[id] = RecStatus::Dead; break;
        default: break;
        }
        ReleaseOriginal(id);
    }

    void CancelUpdates() {
        CheckActive();
        if (Editing()) Cancel();
        if (log.empty()) return;
        for (std::uint32_t id : log) CancelRecord(id);
        log.clear();
        dataChanged = true;
        // Cancelled deletions reappear, inserted records vanish and restored values may belong
        // elsewhere in the order or fail the filter, so the view is built anew.
        RebuildView(true);
        NotifyReset();
    }

    void MergeChangeLog() {
        // The view needs no rebuild: deleted records have left it already and the values shown
        // stay the same.
        for (std::uint32_t id : log) MergeRecord(id);
        log.clear();
    }

    Delta MakeDelta() const {
        // The values are copied out of the columns, so ApplyUpdates can hold on to the delta while
        // it changes statuses and restores cells.
        Delta delta;
        delta.fields = defs;
        delta.records.reserve(log.size());
        for (std::uint32_t id : log) {
            DeltaRecord rec;
            rec.recordId = id;
            switch (status[id]) {
            case RecStatus::Inserted:
                rec.kind = UpdateKind::Inserted;
                for (std::size_t i = 0; i < cols.size(); ++i) {
                    rec.newValues.push_back(cols[i].Get(id));
                    // A new record has no old version to compare with, so a value counts as
                    // changed when it is not null.
                    rec.changed.push_back(!rec.newValues.back().isNull());
                }
                break;
            case RecStatus::Modified:
                rec.kind = UpdateKind::Modified;
                for (std::size_t i = 0; i < cols.size(); ++i) {
                    const auto [oc, orow] = OriginalCell(id, i);
                    rec.oldValues.push_back(oc->Get(orow));
                    rec.newValues.push_back(cols[i].Get(id));
                    // The values decide and not the kept bit: a field that was changed and later
                    // set back is reported as unchanged.
                    rec.changed.push_back(!oc->SameCell(orow, rec.newValues.back()));
                }
                break;
            case RecStatus::Deleted:
                rec.kind = UpdateKind::Deleted;
                for (std::size_t i = 0; i < cols.size(); ++i) {
                    // A record that was edited before it was deleted reports the values from
                    // before the edit, since the kept cells take precedence over its own.
                    const auto [oc, orow] = OriginalCell(id, i);
                    rec.oldValues.push_back(oc->Get(orow));
                }
                rec.changed.assign(cols.size(), false);
                break;
            default: continue;
            }
            delta.records.push_back(std::move(rec));
        }
        return delta;
    }

    ApplyResult ApplyUpdates(int maxErrors) {
        CheckActive();
        CheckBrowseMode();
        ApplyResult result;
        if (log.empty()) return result;
        if (!provider) throw Error(QStringLiteral("Набору данных не задан провайдер для записи изменений"));
        const Delta delta = MakeDelta();
        enum : std::uint8_t { kPending, kApplied, kCancel };
        // Outcomes are only noted in the loop; statuses and the log change after EndApply has
        // returned. Records that were skipped or not reached stay pending and remain in the log
        // for another try.
        std::vector<std::uint8_t> outcome(delta.records.size(), kPending);
        provider->BeginApply(delta);
        for (std::size_t i = 0; i < delta.records.size(); ++i) {
            const DeltaRecord &rec = delta.records[i];
            ReconcileAction action = ReconcileAction::Skip;
            try {
                provider->ApplyRecord(delta, rec);
                outcome[i] = kApplied;
                ++result.applied;
                continue;
            } catch (const UpdateError &e) {
                ++result.errors;
                if (q->OnReconcileError) action = q->OnReconcileError(rec, e);
            } catch (const Error &e) {
                ++result.errors;
                // An error of another kind is wrapped, so the handler has one type to deal with.
                if (q->OnReconcileError) action = q->OnReconcileError(rec, UpdateError(0, e.message()));
            }
            if (action == ReconcileAction::Cancel) outcome[i] = kCancel;
            // The error is already counted here: maxErrors 0 stops at the first error and 2 at the
            // third, while a negative number sets no limit.
            if (action == ReconcileAction::Abort || (maxErrors >= 0 && result.errors > maxErrors)) {
                result.aborted = true;
                break;
            }
        }
        provider->EndApply(result);  // a failure here (commit) leaves the log as it was
        std::vector<std::uint32_t> remaining;
        bool cancelled = false;
        for (std::size_t i = 0; i < delta.records.size(); ++i) {
            const std::uint32_t id = std::uint32_t(delta.records[i].recordId);
            if (outcome[i] == kApplied) MergeRecord(id);
            else if (outcome[i] == kCancel) {
                CancelRecord(id);
                cancelled = true;
            } else remaining.push_back(id);
        }
        log = std::move(remaining);
        // Merging leaves the visible values as they are, cancelling may change them or remove
        // records, so only the latter needs a new view.
        if (cancelled) {
            dataChanged = true;
            RebuildView(true);
        }
        NotifyReset();
        return result;
    }

    // =====================================================================================
    // searching

    struct KeySpec {
        std::vector<Field *> fields;
        std::vector<Value> values;  // converted to the fields' types
        bool convertible = true;
    };

    // A wrong number of values is an error of the caller and throws. A value that does not convert
    // only clears convertible, and the search then finds nothing; the raw value is stored so that
    // fields and values stay parallel.
    KeySpec MakeKey(const QString &keyFields, const std::vector<Value> &values) const {
        KeySpec k;
        const QStringList names = SplitFieldList(keyFields);
        if (names.size() != qsizetype(values.size()))
            throw Error(QStringLiteral("Число значений (%1) не совпадает с числом полей «%2»")
                            .arg(values.size())
                            .arg(keyFields));
        for (qsizetype i = 0; i < names.size(); ++i) {
            Field *f = FieldByName(names[i]);
            k.fields.push_back(f);
            try {
                k.values.push_back(detail::ConvertToType(values[std::size_t(i)], f->m_type, f->m_name));
            } catch (const Error &) {
                k.convertible = false;
                k.values.push_back(values[std::size_t(i)]);
            }
        }
        return k;
    }

    bool MatchesAt(const KeySpec &k, std::uint32_t r, unsigned options) {
        const unsigned flags = (options & LocateCaseInsensitive) ? CompareCaseInsensitive : 0u;
        for (std::size_t i = 0; i < k.fields.size(); ++i) {
            const Field &f = *k.fields[i];
            const bool last = i + 1 == k.fields.size();
            // Only the last field may match by its beginning: for the fields City;Street and a
            // partial search, City has to be equal while "Ma" finds a street that starts with it.
            const unsigned fl = flags | ((last && (options & LocatePartialKey)) ? ComparePartial : 0u);
            if (f.m_kind == FieldKind::Data) {
                const Column &c = cols[f.m_column];
                // In a search null matches null and nothing else.
                if (k.values[i].isNull()) {
                    if (!c.IsNull(r)) return false;
                    continue;
                }
                if (c.IsNull(r)) return false;
                if (c.IsText()) {
                    detail::TextBuffer buf;
                    const QStringView cell = c.Text(r, buf);
                    const QStringView want = k.values[i].rawText();
                    if (fl == 0) {
                        if (cell != want) return false;
                    } else if (fl & ComparePartial) {
                        // The cell is cut to the length of the wanted text before the comparison;
                        // a cell shorter than that cannot begin with it.
                        if (cell.size() < want.size() || CompareText(want, cell.left(want.size()), fl) != 0)
                            return false;
                    } else if (CompareText(cell, want, fl) != 0) {
                        return false;
                    }
                } else if (c.CompareCellValue(r, k.values[i], 0) != 0) {
                    return false;
                }
            } else {
                const Value v = ValueOf(f, r);
                if (v.isNull() || k.values[i].isNull()) {
                    if (v.isNull() != k.values[i].isNull()) return false;
                    continue;
                }
                if (CompareValues(v, k.values[i], fl) != 0) return false;
            }
        }
        return true;
    }

    // Whether the current order starts with the key's fields, compared the same way.
    bool IndexServes(const KeySpec &k, unsigned options) const {
        // An index on A;B;C serves the keys A and A;B but not B or B;A, since only a leading part
        // in the same order is sorted together. A partial key goes through the view record by
        // record.
        if (!sort.active() || k.fields.size() > sort.cols.size() || (options & LocatePartialKey)) return false;
        for (std::size_t i = 0; i < k.fields.size(); ++i) {
            const Field &f = *k.fields[i];
            if (f.m_kind != FieldKind::Data || f.m_column != sort.cols[i]) return false;
            const bool ci = options & LocateCaseInsensitive;
            // For texts the index and the search must treat case alike, or the records that match
            // the key might not stand side by side.
            if (cols[f.m_column].IsText() && ci != bool(sort.flags[i] & CompareCaseInsensitive)) return false;
        }
        return true;
    }

    // View position of the first record not below the key values of the current index (as
    // CompareKey orders them). The keys of the first field decide wherever they differ, so the
    // records are read only where that key equals the first value's: those few are fetched
    // into the processor's cache side by side before they are compared.
    std::size_t LowerBoundOfKey(const std::vector<Value> &values) {
        // Needs a current index and values already converted to the types of its columns: at least
        // one, and no more than the index has fields.
        const detail::PrefixKey first = FirstKeyOf(values);
        auto [lo, hi] = RangeOfFirstKey(first);
        hi = std::min(hi, view.size());
        // the keys of the part and its records' numbers, fetched side by side
        for (std::size_t i = lo; i < hi && i < lo + 2 * kSampleStep; i += 64 / sizeof(detail::PrefixKey))
            __builtin_prefetch(&viewKeys[i]);
        // Prefetching affects speed and not the result. It stops after 64 positions, so a long run
        // of equal keys does not crowd the cache.
        for (std::size_t i = lo; i < hi && i < lo + 2 * kSampleStep; i += 64 / sizeof(std::uint32_t))
            __builtin_prefetch(&view[i]);
        const std::size_t from = LowerBoundPos([&](std::size_t i) { return viewKeys[i] < first; }, lo, hi);
        // the run of equal first keys: most often a record or two, else searched
        constexpr std::size_t kShortRun = 8;
        std::size_t to = from;
        while (to < hi && to < from + kShortRun && viewKeys[to] == first) ++to;
        // No record has this first key. `from` is then the place where one would stand, and the
        // caller's own comparison reports the miss.
        if (to == from) return from;
        // Eight equal keys in a row mean a longer run, so its end is searched for from where the
        // stepping stopped.
        if (to == from + kShortRun) to = LowerBoundPos([&](std::size_t i) { return !(first < viewKeys[i]); }, to, hi);
        for (std::size_t i = from; i < to && i < from + kShortRun; ++i) {
            const std::uint32_t r = view[i];
            for (std::size_t c = 0; c < values.size(); ++c) cols[sort.cols[c]].Prefetch(r);
        }
        return LowerBoundPos([&](std::size_t i) { return CompareKey(view[i], values) < 0; }, from, to);
    }
    detail::PrefixKey FirstKeyOf(const std::vector<Value> &values) const {
        // The key has to be inverted under the same condition as in SortKeyOf, or a search in a
        // descending index would look in the wrong place.
        const detail::PrefixKey k = cols[sort.cols[0]].KeyOfValue(values[0]);
        return sort.desc[0] ? k.Inverted() : k;
    }

    // Compares only as many fields as there are values, so a key with fewer values matches each
    // record that begins with them. The sign follows the view: negative means that the record
    // stands before the key, for descending fields too.
    int CompareKey(std::uint32_t r, const std::vector<Value> &values) const {
        for (std::size_t i = 0; i < values.size(); ++i) {
            int c = cols[sort.cols[i]].CompareCellValue(r, values[i], sort.flags[i]);
            if (c) return sort.desc[i] ? -c : c;
        }
        return 0;
    }

    // Position in the view of the first record with the key, or -1.
    qint64 FindInView(const KeySpec &k, unsigned options) {
        if (!k.convertible) return -1;
        // A record that is still at the provider would otherwise be reported as missing.
        FetchAll();
        if (IndexServes(k, options)) {
            auto it = view.begin() + qsizetype(LowerBoundOfKey(k.values));
            if (it != view.end() && CompareKey(*it, k.values) == 0) {
                // the index compares case-insensitively only where asked; confirm exactly
                for (auto j = it; j != view.end() && CompareKey(*j, k.values) == 0; ++j)
                    if (MatchesAt(k, *j, options)) return qint64(j - view.begin());
            }
            return -1;
        }
        // No index fits, so the records are tested one by one in view order and the first match is
        // taken.
        for (std::size_t i = 0; i < view.size(); ++i)
            if (MatchesAt(k, view[i], options)) return qint64(i);
        return -1;
    }

    Value LookupNoMove(const QString &keyFields, const std::vector<Value> &values,
                       const QString &resultField, unsigned options) {
        // The cursor stays on its record and an open edit goes on. The result is read by record id
        // from the columns, so a value that is typed but not posted is not seen.
        if (!active) return Value();
        const KeySpec k = MakeKey(keyFields, values);
        Field *result = FieldByName(resultField);
        const qint64 pos = FindInView(k, options);
        if (pos < 0) return Value();
        return ValueOf(*result, view[std::size_t(pos)]);
    }

    bool FindKey(const std::vector<Value> &values) {
        CheckActive();
        CheckBrowseMode();
        if (!sort.active()) throw Error(QStringLiteral("Для поиска по ключу не задан индекс"));
        // Fewer values than index fields are allowed and search by the leading fields alone.
        if (values.empty() || values.size() > sort.cols.size())
            throw Error(QStringLiteral("Неверное число значений ключа: %1").arg(values.size()));
        FetchAll();
        std::vector<Value> key;
        for (std::size_t i = 0; i < values.size(); ++i) {
            try {
                key.push_back(detail::ConvertToType(values[i], cols[sort.cols[i]].type, defs[sort.cols[i]].name));
            } catch (const Error &) {
                // A value that cannot be converted to the column's type cannot stand in the
                // column, so this is a miss and not an error.
                return false;
            }
        }
        const std::size_t pos = LowerBoundOfKey(key);
        // The lower bound may be the end of the view, so that is tested before the record is read.
        if (pos == view.size() || CompareKey(view[pos], key) != 0) return false;
        GoTo(pos);
        return true;
    }
};

// =========================================================================================
// Field

FieldDef Field::Def() const {
    FieldDef d(m_name, m_type, m_size, precision);
    d.required = required;
    return d;
}

void Field::RefreshLookupList() {
    // Call this after the looked-up set has changed; the cache is filled again at the next read.
    // Calculated values are dropped too, as they may have been computed from the old results.
    if (!m_lookupCache) return;
    m_lookupCache->values.clear();
    m_lookupCache->built = false;
    m_set->d->InvalidateCalc();
}

Value Field::AsValue() const {
    auto *d = m_set->d.get();
    return d->ValueOf(*this, d->ReadRecord());
}

// Lets a view read a row without moving the cursor. The record being edited is answered from the
// buffer, so typed values show before they are posted. The id -1, which RecordIdAt gives for a row
// outside the view, yields null.
Value Field::ValueOfRecord(qint64 recordId) const {
    auto *d = m_set->d.get();
    if (d->state == DataSetState::Edit && qint64(d->editRecord) == recordId) return d->ValueOf(*this, dsimpl::kReadEditBuffer);
    return d->ValueOf(*this, recordId);
}

// Runs `f` with the fields reading record `recordId` instead of the current one.
template <typename F> auto Field::WithRecord(qint64 recordId, F f) const {
    // The override applies to the whole set and not just to this field, so an OnGetText handler
    // that reads neighbouring fields gets them from the same record. The previous override is put
    // back, which lets such calls nest.
    auto *d = m_set->d.get();
    const qint64 saved = d->readOverride;
    d->readOverride = (d->state == DataSetState::Edit && qint64(d->editRecord) == recordId) ? dsimpl::kReadEditBuffer
                                                                                          : recordId;
    try {
        auto result = f();
        d->readOverride = saved;
        return result;
    } catch (...) {
        d->readOverride = saved;
        throw;
    }
}

QString Field::DisplayTextOfRecord(qint64 recordId) const {
    return WithRecord(recordId, [this] { return DisplayText(); });
}

QString Field::EditTextOfRecord(qint64 recordId) const {
    return WithRecord(recordId, [this] { return EditText(); });
}

bool Field::IsNull() const { return AsValue().isNull(); }
QString Field::AsString() const { return AsValue().toString(); }
qint64 Field::AsInteger() const { return AsValue().toInt(); }
double Field::AsFloat() const { return AsValue().toDouble(); }
bool Field::AsBoolean() const { return AsValue().toBool(); }
QDate Field::AsDate() const { return AsValue().toDate(); }
QDateTime Field::AsDateTime() const { return AsValue().toDateTime(); }

void Field::SetValue(const Value &v) { m_set->d->SetFieldValue(*this, v); }

// An empty validChars allows any character.
bool Field::IsValidChar(QChar c) const { return validChars.isEmpty() || validChars.contains(c); }

QString Field::DisplayText() const {
    // The handler decides alone and is asked for null values too; true tells it that the text is
    // for display, false that it is for editing.
    if (OnGetText) return OnGetText(*this, true);
    const Value v = AsValue();
    if (v.isNull()) return QString();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
        if (!displayFormat.isEmpty()) return FormatNumber(v.toDouble(), displayFormat);
        // Precision 2 gives the pattern 0.00 and precision 0 gives 0. Outside 0 to 14 the plain
        // text of the number is used.
        if (m_type == FieldType::Float && precision >= 0 && precision < 15)
            return FormatNumber(v.toDouble(), precision ? "0." + QString(precision, u'0') : QStringLiteral("0"));
        return v.toString();
    case FieldType::Date:
    case FieldType::DateTime:
        if (!displayFormat.isEmpty()) return v.toDateTime().toString(displayFormat);
        return v.toString();
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    default: return v.toString();
    }
}

QString Field::EditText() const {
    if (OnGetText) return OnGetText(*this, false);
    const Value v = AsValue();
    if (v.isNull()) return QString();
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float:
        // displayFormat has no say here; without an editFormat the user edits the plain text of
        // the number.
        if (!editFormat.isEmpty()) return FormatNumber(v.toDouble(), editFormat);
        return v.toString();
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    default: return v.toString();
    }
}

void Field::SetText(const QString &text) {
    // Turns typed text into a value of the field's type and hands it to SetValue, where the state,
    // the size and the limits are checked. For numbers and dates a blank text means null.
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::Float: {
        QString t = text.trimmed();
        if (t.isEmpty()) {
            SetValue(Value());
            return;
        }
        // Grouping marks are taken out before parsing, so "1 234" reads as 1234 with a plain as
        // well as with a no-break space.
        t.remove(ThousandSeparator());
        t.remove(u' ');
        t.remove(QChar(0x00A0));
        bool ok = false;
        const double d = Value(t).toDouble(&ok);
        if (!ok) throw Error(QStringLiteral("«%1» не является числом").arg(text));
        if (m_type == FieldType::Integer) {
            // A fraction is refused and not cut: 12.5 does not become 12.
            if (d != std::floor(d)) throw Error(QStringLiteral("«%1» не является целым числом").arg(text));
            SetValue(Value(qint64(d)));
        } else {
            SetValue(Value(d));
        }
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            SetValue(Value());
            return;
        }
        bool ok = false;
        const QDateTime dt = Value(t).toDateTime(&ok);
        if (!ok) throw Error(QStringLiteral("«%1» не является датой").arg(text));
        // A date field takes the day alone; a time typed with it is dropped.
        SetValue(m_type == FieldType::Date ? Value(dt.date()) : Value(dt));
        return;
    }
    case FieldType::Boolean: {
        bool ok = false;
        const bool b = Value(text).toBool(&ok);
        if (!ok) throw Error(QStringLiteral("«%1» не является логическим значением").arg(text));
        SetValue(Value(b));
        return;
    }
    default: SetValue(Value(text)); return;
    }
}

// =========================================================================================
// ClientDataSet

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

ClientDataSet::~ClientDataSet() {
    if (d->provider && !d->allFetched) d->provider->CloseStatement();
    // a set with a file writes its changes as closing does; a destructor cannot report
    if (d->active && !d->fileName.isEmpty() && d->dataChanged) {
        // A modified edit is posted here, whereas Close drops it. An exception that left a
        // destructor would end the program, so the message goes to the log output instead.
        try {
            d->CheckBrowseMode();
            d->SaveFile(d->fileName);
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
    }
}

void ClientDataSet::SetFieldDefs(const FieldDefs &defs) {
    if (d->active) throw Error(QStringLiteral("Поля открытого набора данных не изменяются"));
    d->declaredDefs = defs;
}

// While the set is open this is the structure in force, with the types and sizes that declared
// fields have imposed; before that it is what SetFieldDefs was given.
const FieldDefs &ClientDataSet::GetFieldDefs() const { return d->active ? d->defs : d->declaredDefs; }

// The set owns the field. The pointer stays valid until ClearFields or the end of the set, because
// fields are held by pointer and declared ones survive Close.
Field *ClientDataSet::AddDataField(const FieldDef &def) {
    if (d->active) throw Error(QStringLiteral("Поля открытого набора данных не изменяются"));
    if (d->FindField(def.name)) throw Error(QStringLiteral("Поле %1 уже есть в наборе").arg(def.name));
    auto f = std::unique_ptr<Field>(new Field());
    f->m_set = this;
    f->m_name = def.name;
    f->m_type = def.type;
    f->m_size = def.size;
    f->m_kind = FieldKind::Data;
    f->m_declared = true;
    f->precision = def.precision;
    f->required = def.required;
    if (IsNumericType(def.type)) f->alignment = Qt::AlignRight | Qt::AlignVCenter;
    f->m_index = int(d->fields.size());
    d->fields.push_back(std::move(f));
    return d->fields.back().get();
}

Field *ClientDataSet::AddCalculatedField(const QString &name, FieldType type, int size) {
    Field *f = AddDataField(FieldDef(name, type, size));
    // The kind has to be changed from Data, or SetupColumns would look for a column of this name
    // in the source and refuse to open.
    f->m_kind = FieldKind::Calculated;
    return f;
}

Field *ClientDataSet::AddLookupField(const QString &name, const QString &keyFields, ClientDataSet *lookupSet,
                                     const QString &lookupKeyFields, const QString &resultField, int size) {
    Field *f = AddDataField(FieldDef(name, FieldType::String, size));
    f->m_kind = FieldKind::Lookup;
    f->keyFields = keyFields;
    // The looked-up set is not owned; it has to exist for as long as this field is read.
    f->lookupDataSet = lookupSet;
    f->lookupKeyFields = lookupKeyFields;
    f->lookupResultField = resultField;
    f->readOnly = true;
    f->m_lookupCache = std::make_shared<detail::LookupCache>();
    return f;
}

void ClientDataSet::ClearFields() {
    if (d->active) throw Error(QStringLiteral("Поля открытого набора данных не изменяются"));
    d->fields.clear();
}

int ClientDataSet::FieldCount() const { return int(d->fields.size()); }
// A field made from the columns is destroyed when the set is closed or its structure is built
// again, so a pointer to it must not be kept across that.
Field *ClientDataSet::Fields(int index) const {
    if (index < 0 || index >= int(d->fields.size()))
        throw Error(QStringLiteral("Нет поля с номером %1").arg(index));
    return d->fields[std::size_t(index)].get();
}
Field *ClientDataSet::FindField(QStringView name) const { return d->FindField(name); }
Field *ClientDataSet::FieldByName(QStringView name) const { return d->FieldByName(name); }

void ClientDataSet::CreateDataSet() { d->CreateDataSet(); }
void ClientDataSet::Open() { d->Open(); }
void ClientDataSet::Close() { d->Close(true); }
bool ClientDataSet::Active() const { return d->active; }
DataSetState ClientDataSet::State() const { return d->state; }

// The provider is not owned. It has to outlive the set or be replaced first, since the destructor
// may still close its statement.
void ClientDataSet::SetProvider(Provider *provider) { d->provider = provider; }
Provider *ClientDataSet::GetProvider() const { return d->provider; }
void ClientDataSet::SetCommandText(const QString &statement) { d->command = statement; }
const QString &ClientDataSet::CommandText() const { return d->command; }
void ClientDataSet::SetPacketRecords(int n) { d->packetRecords = n == 0 ? -1 : n; }
int ClientDataSet::PacketRecords() const { return d->packetRecords; }
bool ClientDataSet::AllFetched() const { return d->allFetched; }
void ClientDataSet::FetchAll() {
    d->CheckActive();
    d->FetchAll();
}

// Adds a packet without emitting DataSetChanged, so the caller has to tell its views about the new
// rows. False means that no row was added.
bool ClientDataSet::FetchNextPacket() {
    if (!d->active) return false;
    return d->FetchPacket(false);
}
// Counts the records fetched so far; RecordCount reads all the remaining rows to give the full
// number.
int ClientDataSet::VisibleCount() const { return d->active ? int(d->view.size()) : 0; }

void ClientDataSet::Refresh() {
    d->CheckActive();
    d->CheckBrowseMode();
    // The edit posted just above may itself have entered the log, and then it blocks the refresh
    // like any other change.
    if (!d->log.empty())
        throw Error(QStringLiteral("Перед обновлением набора данных нужно записать или отменить изменения"));
    if (d->provider) {
        d->provider->CloseStatement();
        d->ResetRecords();
        try {
            d->OpenFromProvider();
            d->FinishOpen();
        } catch (...) {
            d->provider->CloseStatement();
            d->ResetRecords();
            // A failed refresh leaves the set closed, and the views are told so that they stop
            // showing rows that no longer exist.
            d->active = false;
            d->state = DataSetState::Inactive;
            d->NotifyReset();
            throw;
        }
        return;
    }
    if (d->fileName.isEmpty()) return;  // an in-memory set has nothing to re-read
    // Close writes unsaved changes to the file first, so they are part of what is read back.
    d->Close(true);
    d->Open();
}

void ClientDataSet::SetFileName(const QString &fileName) { d->fileName = fileName; }
const QString &ClientDataSet::FileName() const { return d->fileName; }

void ClientDataSet::LoadFromFile(const QString &fileName) {
    // The fileName of the set stays as it was, so closing later saves to that name and not to the
    // file loaded here.
    d->Close(true);
    d->ResetRecords();
    try {
        d->LoadFile(fileName);
        d->FinishOpen();
    } catch (...) {
        d->ResetRecords();
        throw;
    }
}

void ClientDataSet::SaveToFile(const QString &fileName) {
    d->CheckActive();
    d->SaveFile(fileName);
}

std::size_t ClientDataSet::MemoryBytes() const {
    // One byte per status and four per id. Below, a page of slot numbers counts as 4 << 12, or
    // 16,384 bytes.
    std::size_t n = d->status.size() + d->natural.size() * 4 + d->view.size() * 4;
    for (const auto &c : d->cols) n += c.Bytes();
    for (const auto &c : d->origCols) n += c.Bytes();
    for (const auto &page : d->origSlot)
        if (page) n += std::size_t(4) << Impl::kSlotPageBits;
    n += d->freeSlots.size() * 4;
    for (const auto &rows : d->origRow) n += rows.size() * 4;
    return n;
}

bool ClientDataSet::ReadOnly() const { return d->readOnly; }
void ClientDataSet::SetReadOnly(bool readOnly) { d->readOnly = readOnly; }
qint64 ClientDataSet::Tag() const { return d->tag; }
void ClientDataSet::SetTag(qint64 tag) { d->tag = tag; }

void ClientDataSet::First() { d->First(); }
void ClientDataSet::Next() { d->Next(); }
void ClientDataSet::Prior() { d->Prior(); }
void ClientDataSet::Last() { d->Last(); }
bool ClientDataSet::Eof() const { return !d->active || d->eof; }
bool ClientDataSet::Bof() const { return !d->active || d->bof; }
int ClientDataSet::RecordCount() const {
    if (!d->active) return 0;
    d->FetchAll();
    return int(d->view.size());
}
// A set without visible records but with rows left at the provider does not count as empty.
bool ClientDataSet::IsEmpty() const { return !d->active || (d->view.empty() && d->allFetched); }
// Counts from 1; 0 stands for no record and for one being inserted, which has no position yet.
int ClientDataSet::RecNo() const {
    if (!d->active || d->view.empty() || d->state == DataSetState::Insert) return 0;
    return int(d->cur) + 1;
}
void ClientDataSet::SetRecNo(int recNo) {
    d->CheckActive();
    d->CheckBrowseMode();
    // Reads only as many packets as the number asks for. If the rows end before that, the cursor
    // goes to the last record.
    while (std::size_t(recNo) > d->view.size() && d->FetchPacket()) {
    }
    if (d->view.empty()) return;
    d->GoTo(std::size_t(std::clamp(recNo, 1, int(d->view.size())) - 1));
}
Bookmark ClientDataSet::GetBookmark() const {
    if (!d->active || d->view.empty()) return {};
    // The mark holds the record id and not a position, so it still finds its record after sorting,
    // filtering or inserting.
    return {qint64(d->view[d->cur])};
}
bool ClientDataSet::BookmarkValid(const Bookmark &b) const {
    // A live record can be hidden by the filter, so the view is searched as well; the cost grows
    // with the number of visible records.
    return d->active && b.IsValid() && std::size_t(b.recordId) < d->status.size() &&
           d->Live(std::uint32_t(b.recordId)) &&
           std::find(d->view.begin(), d->view.end(), std::uint32_t(b.recordId)) != d->view.end();
}
void ClientDataSet::GotoBookmark(const Bookmark &b) {
    d->CheckActive();
    d->CheckBrowseMode();
    auto it = b.IsValid() ? std::find(d->view.begin(), d->view.end(), std::uint32_t(b.recordId)) : d->view.end();
    if (it == d->view.end()) throw Error(QStringLiteral("Запись не найдена"));
    d->GoTo(std::size_t(it - d->view.begin()));
}
qint64 ClientDataSet::CurrentRecordId() const {
    if (!d->active || d->view.empty()) return -1;
    return d->view[d->cur];
}
qint64 ClientDataSet::RecordIdAt(int row) const {
    if (!d->active || row < 0 || std::size_t(row) >= d->view.size()) return -1;
    return d->view[std::size_t(row)];
}

void ClientDataSet::DisableControls() {
    // Calls nest: only the first one notes which record the views show, and only the matching last
    // EnableControls tells them what happened.
    if (d->disableCount++ == 0) {
        d->pendingScroll = false;
        d->heldRecord = CurrentRecordId();
    }
}
void ClientDataSet::EnableControls() {
    if (d->disableCount == 0 || --d->disableCount > 0) return;
    // The views learn once of what happened while they were held: a reset re-reads them, and a
    // cursor that ended on another record than the one they show moves them there.
    const bool reset = d->pendingReset;
    // A cursor that left and came back to the same record needs no signal.
    const bool moved = (d->pendingScroll || reset) && CurrentRecordId() != d->heldRecord;
    d->pendingReset = false;
    d->pendingScroll = false;
    if (reset) emit DataSetChanged();
    // The state is asked again because a slot of DataSetChanged may have held the views anew or
    // closed the set.
    if (moved && d->disableCount == 0 && d->active) emit CursorMoved(int(d->cur));
}
bool ClientDataSet::ControlsDisabled() const { return d->disableCount > 0; }

void ClientDataSet::Edit() { d->Edit(); }
void ClientDataSet::Insert() { d->Insert(false); }
void ClientDataSet::Append() { d->Insert(true); }
void ClientDataSet::Post() { d->Post(); }
void ClientDataSet::Cancel() { d->Cancel(); }
void ClientDataSet::Delete() { d->Delete(); }
bool ClientDataSet::Modified() const { return d->Editing() && d->editModified; }

Value ClientDataSet::GetValue(int fieldIndex) const { return Fields(fieldIndex)->AsValue(); }
void ClientDataSet::SetValue(int fieldIndex, const Value &v) { Fields(fieldIndex)->SetValue(v); }

bool ClientDataSet::LogChanges() const { return d->logChanges; }
void ClientDataSet::SetLogChanges(bool on) {
    // Turning the log off accepts all changes made so far: they can no longer be cancelled and do
    // not appear in a delta.
    if (!on && d->active) d->MergeChangeLog();
    d->logChanges = on;
}
int ClientDataSet::ChangeCount() const { return int(d->log.size()); }
void ClientDataSet::CancelUpdates() { d->CancelUpdates(); }
void ClientDataSet::MergeChangeLog() {
    d->CheckActive();
    d->CheckBrowseMode();
    d->MergeChangeLog();
}
Delta ClientDataSet::GetDelta() const { return d->MakeDelta(); }
ApplyResult ClientDataSet::ApplyUpdates(int maxErrors) { return d->ApplyUpdates(maxErrors); }

void ClientDataSet::SetFilter(const QString &text) {
    // The text is kept even while the filter is off and is parsed when the filter is switched on.
    d->filterText = text;
    if (d->filtered) SetFiltered(true);
}
const QString &ClientDataSet::Filter() const { return d->filterText; }
void ClientDataSet::SetFiltered(bool on) {
    if (on) {
        // Parsed apart from filterCond, which is replaced only when all went well. Binding needs
        // the columns, so for a closed set it is left to FinishOpen.
        Condition cond;
        try {
            cond = Condition::Parse(d->filterText);
            if (d->active) {
                Impl::StorageRow layout(d.get());
                cond.Bind(layout);
            }
        } catch (...) {
            // a refused text leaves the set unfiltered
            if (d->filtered) {
                d->filtered = false;
                d->filterCond = Condition();
                if (d->active) {
                    d->RebuildView(true);
                    d->NotifyReset();
                }
            }
            throw;
        }
        d->filterCond = std::move(cond);
    } else {
        d->filterCond = Condition();
    }
    d->filtered = on;
    if (d->active) {
        d->CheckBrowseMode();
        d->RebuildView(true);
        d->NotifyReset();
    }
}
bool ClientDataSet::Filtered() const { return d->filtered; }

void ClientDataSet::SetIndexFieldNames(const QString &fields) {
    d->indexFieldNames = fields.trimmed();
    // The order comes either from a list of fields or from a named index; setting one clears the
    // other.
    if (!d->indexFieldNames.isEmpty()) d->indexName.clear();
    d->ApplyOrder();
}
const QString &ClientDataSet::IndexFieldNames() const { return d->indexFieldNames; }
// Changes made through this reference do not reorder an open set by themselves, unlike AddIndex
// for the index in use.
std::vector<IndexDef> &ClientDataSet::IndexDefs() { return d->indexDefs; }
void ClientDataSet::AddIndex(const IndexDef &def) {
    for (auto &x : d->indexDefs)
        if (x.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            // An index of the same name, case aside, is replaced, and when it is the one in use
            // the set is sorted anew.
            x = def;
            if (d->indexName.compare(def.name, Qt::CaseInsensitive) == 0) d->ApplyOrder();
            return;
        }
    d->indexDefs.push_back(def);
}
void ClientDataSet::SetIndexName(const QString &name) {
    // An unknown name is refused before anything is assigned, so the present index stays in force.
    if (!name.isEmpty() && !d->FindIndexDef(name)) throw Error(QStringLiteral("Индекс %1 не найден").arg(name));
    d->indexName = name;
    if (!name.isEmpty()) d->indexFieldNames.clear();
    d->ApplyOrder();
}
const QString &ClientDataSet::IndexName() const { return d->indexName; }
QStringList ClientDataSet::CurrentIndexFields() const {
    // An open set answers with the fields it is really sorted by, a closed one with those it would
    // use when opened.
    if (d->active) return d->sort.names;
    if (!d->indexFieldNames.isEmpty()) return SplitFieldList(d->indexFieldNames);
    if (const IndexDef *def = d->FindIndexDef(d->indexName)) return SplitFieldList(def->fields);
    return {};
}

bool ClientDataSet::FindKey(const std::vector<Value> &values) { return d->FindKey(values); }

bool ClientDataSet::Locate(const QString &keyFields, const std::vector<Value> &values, unsigned options) {
    d->CheckActive();
    d->CheckBrowseMode();
    // A miss leaves the cursor where it was, but by then an open edit has already been posted or
    // cancelled.
    const Impl::KeySpec k = d->MakeKey(keyFields, values);
    const qint64 pos = d->FindInView(k, options);
    if (pos < 0) return false;
    d->GoTo(std::size_t(pos));
    return true;
}

Value ClientDataSet::Lookup(const QString &keyFields, const std::vector<Value> &values, const QString &resultField) {
    // In contrast to Locate, an open edit goes on.
    d->CheckActive();
    return d->LookupNoMove(keyFields, values, resultField, 0);
}

}  // namespace cds
