// The client data set: an in-memory table with a cursor, fed by a provider (a storage
// back end) or by a ".cds" file, with a change log, filters, indexes and field objects.
//
// Storage is columnar: one typed vector per column (no variant per cell); texts of a
// column share one character pool. Records keep a stable id for their whole life
// (bookmarks, the change log); the visible order is a vector of ids sorted by the current
// index and restricted by the filter.
//
// Typical use:
//   cds::ClientDataSet set;
//   set.SetFieldDefs({{"ID_", cds::FieldType::Integer}, {"CODE_", cds::FieldType::String, 10}});
//   set.CreateDataSet();
//   set.Append(); set.FieldByName("ID_")->SetValue(1); set.Post();
//   set.SetIndexFieldNames("CODE_;ID_");
//   for (set.First(); !set.Eof(); set.Next()) ... set.FieldByName("CODE_")->AsString() ...
//
// Failures raise cds::Error with a message; a missing field raises
// "Field '<name>' not found" (callers look for both words).
#pragma once

#include "platform/cds/uCdsCondition.h"
#include "platform/cds/uCdsProvider.h"
#include "platform/cds/uCdsTypes.h"

#include <QtCore/QObject>
#include <QtCore/QHash>
#include <QtCore/QVarLengthArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cds {

class ClientDataSet;
namespace detail { struct LookupCache; struct Column; }

// The silent stop of an operation: thrown by a BeforePost handler to cancel the post
// without a message. Callers treat it as "not done".
class Abort : public Error {
public:
    Abort();
};

enum class DataSetState : std::uint8_t { Inactive, Browse, Edit, Insert };

enum class FieldKind : std::uint8_t {
    Data,        // a column of the storage
    Calculated,  // computed by ClientDataSet::OnCalcFields for each record; not stored
    Lookup,      // looked up in another data set by key (read-only)
};

// A text cell as the set keeps it (Field::ReadStored): a character a byte in the set's one-byte
// code (StoredCharOf, StoredByteOf), or UTF-16. Valid while the cell's column stays unchanged.
struct StoredText {
    const std::uint8_t *bytes = nullptr;  // the characters a byte each, or null
    const char16_t *chars = nullptr;      // the characters where `bytes` is null
    qsizetype size = 0;
    bool isNull = false;
};
// The character of a byte of the one-byte code, and the byte of a character (-1 where the code
// has none: no cell kept a byte a character holds it).
char16_t StoredCharOf(std::uint8_t byte);
int StoredByteOf(char16_t c);
// A text compared with many stored text cells: its characters and their bytes in the one-byte
// code, made once.
class StoredTextProbe {
public:
    StoredTextProbe() = default;
    explicit StoredTextProbe(const QString &text) { Set(text); }
    void Set(const QString &text);
    // The text compared; the probe keeps a copy of it, so that a text at the same place and of
    // the same length is the same text.
    const QString &Text() const { return m_text; }
    // Whether the first `size` characters of `cell` (not null), without the spaces at both their
    // ends (QString::trimmed), are the text; compared where the cell is kept, nothing decoded.
    bool IsTrimmed(const StoredText &cell, qsizetype size) const;
    // Whether the first `size` characters of `cell` hold `c`.
    static bool Holds(const StoredText &cell, qsizetype size, QChar c);

private:
    QString m_text;
    std::string m_bytes;   // the text in the one-byte code
    bool m_encoded = true; // every character of the text has a byte
};
// The first `size` characters of a stored text as UTF-16: the cells' own where they are kept so,
// otherwise decoded into `buffer` (the view valid while both stay unchanged).
QStringView StoredView(const StoredText &cell, qsizetype size, QVarLengthArray<char16_t, 128> &buffer);

// A field object: a column of the set with its presentation. Owned by its data set.
class Field {
public:
    const QString &FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    FieldKind Kind() const { return m_kind; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }  // position among the set's fields
    ClientDataSet &DataSet() const { return *m_set; }
    FieldDef Def() const;

    // Presentation; every property may be changed at any time.
    QString displayLabel;       // empty: the field name
    int precision = 15;         // Float: decimals shown without a display format (15: as many as needed)
    QString displayFormat;      // numbers: "###,###,##0.00" style; dates: Qt date format
    QString editFormat;         // the same for the edit text
    Value minValue, maxValue;   // null: no limit; refused by SetValue with a message
    QString validChars;         // characters accepted while typing; empty: any
    QString editMask;           // an input mask ("!99/99/9999;1; " style) for editors
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
    bool readOnly = false;
    bool required = false;      // Post refuses a null value
    int displayWidth = 0;       // in characters; 0: from the size
    QString componentName;      // free name (the data layer names fields after its set)

    // Lookup fields: the value is `lookupResultField` of the record of `lookupDataSet`
    // whose `lookupKeyFields` equal this set's `keyFields` ("A;B" lists).
    QString keyFields;
    ClientDataSet *lookupDataSet = nullptr;
    QString lookupKeyFields = QStringLiteral("ID_");
    QString lookupResultField;
    bool lookupCache = false;   // keep a key -> value list; RefreshLookupList renews it
    void RefreshLookupList();

    // Text hooks. OnGetText(field, displayText) replaces the display text (displayText
    // true) or the edit text (false). OnSetText(field, text) replaces the conversion of
    // typed text into a value (it usually calls SetValue itself).
    std::function<QString(const Field &, bool displayText)> OnGetText;
    std::function<void(Field &, const QString &)> OnSetText;

    // The value in the current record.
    Value AsValue() const;
    // The current record's number of a stored Float field, straight from its cells: false (and
    // nothing read) for a field of another type or kind, and while the set edits a record or
    // stands on none; there AsValue tells.
    bool ReadFloat(double &value, bool &isNull) const;
    // The same of a stored Integer field (its number) or Date field (its Julian day).
    bool ReadInteger(qint64 &value, bool &isNull) const;
    // The current record's text of a stored String or Memo field where its cells keep it, in
    // `text` (a view into the cells, or into `buffer` where the column keeps a character a
    // byte; valid while both stay unchanged; isNull for a null cell): false (and nothing read)
    // for a field of another type or kind, and while the set edits a record or stands on none.
    bool ReadText(QStringView &text, bool &isNull, QVarLengthArray<char16_t, 128> &buffer) const;
    // Whether the current record's cell of a stored String or Memo field holds exactly `text`
    // (not null), compared where the cells keep it, no copy decoded; false also where ReadText
    // reads nothing.
    bool HoldsText(QStringView text) const;
    // The current record's cell of a stored String or Memo field as its column keeps it, nothing
    // decoded: false (and nothing read) where ReadText reads nothing.
    bool ReadStored(StoredText &cell) const;
    bool IsNull() const;
    QString AsString() const;     // Value::toString
    qint64 AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;
    // Writes the current record (edit or insert state, or a calculated field inside
    // OnCalcFields). The value is converted to the field's type; a value that does not
    // convert, a text longer than the size, or a number beyond min/max raise cds::Error.
    void SetValue(const Value &v);
    void Clear() { SetValue(Value()); }

    // Whether an editor should accept the character while typing (validChars).
    bool IsValidChar(QChar c) const;

    QString DisplayText() const;  // OnGetText(true) or the formatted value
    QString EditText() const;     // OnGetText(false) or the edit form of the value
    void SetText(const QString &text);  // OnSetText or the conversion of text

    // Value and display text of this field in record `recordId` (any visible record).
    Value ValueOfRecord(qint64 recordId) const;
    QString DisplayTextOfRecord(qint64 recordId) const;
    QString EditTextOfRecord(qint64 recordId) const;

private:
    friend class ClientDataSet;
    Field() = default;
    ClientDataSet *m_set = nullptr;
    QString m_name;
    FieldType m_type = FieldType::String;
    FieldKind m_kind = FieldKind::Data;
    int m_size = 0;
    int m_index = 0;
    int m_column = -1;  // storage column (data and calculated fields)
    template <typename F> auto WithRecord(qint64 recordId, F f) const;
    // Gives read(column, record) of the current record's cell of a stored field, the read noted
    // for reading ahead: false (nothing read) for another kind of field, while the set edits a
    // record or stands on none. Where the column is not ready to be read straight
    // (ClientDataSet::Impl::ColumnReady), ReadAgain makes it ready and runs Read(a...) again out
    // of line: the straight read makes no call (a walk reads the same columns on every row).
    template <auto Read, typename F, typename... A> bool ReadCell(F read, A &&...a) const;
    template <auto Read, typename... A> bool ReadAgain(A &&...a) const;
    bool m_declared = false;
    std::shared_ptr<detail::LookupCache> m_lookupCache;
};

// A position in a set: the record's id. Valid while the record exists.
struct Bookmark {
    qint64 recordId = -1;
    bool IsValid() const { return recordId >= 0; }
    bool operator==(const Bookmark &) const = default;
};

enum IndexOption : unsigned {
    IndexDefault = 0,
    IndexDescending = 1,       // all fields descending
    IndexCaseInsensitive = 2,  // all text fields without regard to case
};

struct IndexDef {
    QString name;
    QString fields;            // "A;B"
    QString descFields;        // fields among `fields` in descending order
    QString caseInsFields;     // fields among `fields` compared without regard to case
    unsigned options = IndexDefault;
};

enum LocateOption : unsigned {
    LocateDefault = 0,
    LocateCaseInsensitive = 1,
    LocatePartialKey = 2,
};

class ClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    // ---- structure ----
    // Columns for CreateDataSet (closed set only). Providers and files bring their own.
    void SetFieldDefs(const FieldDefs &defs);
    // The columns of the open set (all columns of its source), or those set above.
    const FieldDefs &GetFieldDefs() const;

    // Declared fields ("persistent" fields), on a closed set, in the order they are to
    // appear. When a set has declared data fields, opening shows exactly those fields
    // (other source columns stay hidden but are kept and sent back with the change log)
    // and fails with "Field '<name>' not found" when its source lacks one; the declared
    // type wins and the source's values are converted to it. Without declared data fields
    // every source column becomes a field. Declared fields keep their presentation across
    // Close and Open.
    Field *AddDataField(const FieldDef &def);
    Field *AddCalculatedField(const QString &name, FieldType type, int size = 0);
    Field *AddLookupField(const QString &name, const QString &keyFields,
                          ClientDataSet *lookupSet, const QString &lookupKeyFields,
                          const QString &resultField, int size = 0);
    void ClearFields();  // forgets every declared field (closed set only)

    int FieldCount() const;
    Field *Fields(int index) const;
    // The field at `index`; null where the set has none. OpenField: the same while the set is
    // open, null while it is closed. (A reader that keeps a field's place asks on every row.)
    Field *FieldAt(int index) const noexcept;
    Field *OpenField(int index) const noexcept;
    Field *FindField(QStringView name) const;   // case-insensitive; nullptr when missing
    Field *FieldByName(QStringView name) const; // throws "Field '<name>' not found"
    Field *FindField(const QString &name) const { return FindField(QStringView(name)); }
    Field *FieldByName(const QString &name) const { return FieldByName(QStringView(name)); }

    // ---- opening ----
    // An empty in-memory set from the field definitions.
    void CreateDataSet();
    // From the provider (statement) or, without one, from the file name.
    void Open();
    // Closing writes the file (when a file name is set and the data changed since it was
    // read), forgets the rows and the change log.
    void Close();
    bool Active() const;
    DataSetState State() const;

    void SetProvider(Provider *provider);  // not owned
    Provider *GetProvider() const;
    void SetCommandText(const QString &statement);
    const QString &CommandText() const;
    // Rows per packet: -1 all at once (the default), n > 0 n rows at a time on demand.
    void SetPacketRecords(int n);
    int PacketRecords() const;
    bool AllFetched() const;
    void FetchAll();
    // Reads the next packet of a set fetching on demand; false when nothing was added.
    bool FetchNextPacket();
    // The provider gives the rows in this order (index field names, ascending), or in its reverse
    // (`fromEnd`): while the set is ordered so and reads in packets, it opens on its first rows
    // and reads the next ones as the cursor or the view moves down to them (Next, FetchNextPacket)
    // - or, from the end, on its last rows, reading the earlier ones as the cursor moves up to
    // them (Prior, First) or FetchEarlierPacket asks; a count, a search, another order or a walk
    // from the other end read every row first.
    void SetProviderOrder(const QString &indexFieldNames, bool fromEnd);
    // Rows not read yet follow the last visible row, or (from the end) come before the first one.
    bool ReadingInOrder() const;
    // Rows not read yet come before the first visible row.
    bool ReadingFromEnd() const;
    // Reads the packet of rows before those read (they go to the top of the view; the cursor
    // stays on its record); false when nothing was added.
    bool FetchEarlierPacket();
    // Visible records read so far (RecordCount without fetching the rest).
    int VisibleCount() const;
    // Re-reads: provider sets run the statement again; file sets close (saving) and
    // reopen. The cursor goes to the first record; callers relocate.
    void Refresh();

    void SetFileName(const QString &fileName);
    const QString &FileName() const;
    void LoadFromFile(const QString &fileName);  // opens the set with the file's rows
    void SaveToFile(const QString &fileName);  // posts a pending edit first

    // A set opened again and again for the same work (the sets of a document being printed):
    // while on, an opening from a provider that reads every row at once reads only the key
    // columns and those the set was asked for since its columns were last set up, where the
    // provider can. The other columns are read, all of them in one reading of the same rows, the
    // first time anything needs one: its value (by name, by place, of any record), a filter, an
    // order or a search by it, or work on whole records (an edit, an insertion, a deletion, a
    // direct write, the change log, a save to a file). Off, every opening reads every column.
    void SetReadUsedColumns(bool on);

    // Bytes held by the rows (columns, texts, old versions); for measurements.
    std::size_t MemoryBytes() const;

    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    qint64 Tag() const;
    void SetTag(qint64 tag);

    // ---- navigation (visible records: filtered, in index order) ----
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;   // fetches all rows of a provider set first
    bool IsEmpty() const;
    int RecNo() const;         // 1-based; 0 on an empty set
    void SetRecNo(int recNo);
    Bookmark GetBookmark() const;
    bool BookmarkValid(const Bookmark &b) const;
    void GotoBookmark(const Bookmark &b);  // throws when the record is gone
    qint64 CurrentRecordId() const;        // -1 on an empty set
    qint64 RecordIdAt(int row) const;      // row: 0-based visible position

    // Bound views (the table model) follow the set unless controls are disabled; the
    // calls nest, and the last EnableControls tells the views once of what changed
    // meanwhile: DataSetChanged when rows, order or filter changed, then CursorMoved when
    // the cursor ended on another record than the one it was on at the first call.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;
    // A number that changes with every change of the rows, their values, the columns or the
    // order (an opening, a read, a post, a delete, a refresh, a filter), unique among all sets
    // of the program; cursor moves leave it. A record being edited counts once it is posted.
    // Lets a reader keep what it derived from the set until the set changes.
    std::uint64_t ChangeStamp() const;
    // A number that changes with every change of the fields (their list, so their names and
    // places), unique among all sets of the program; 0 while the set never had any fields.
    std::uint64_t FieldsStamp() const { return m_fieldsStamp; }

    // ---- editing ----
    void Edit();
    void Insert();  // a new record before the current one
    void Append();  // a new record at the end
    void Post();    // Abort thrown by BeforePost cancels the post (state stays)
    void Cancel();
    void Delete();
    bool Modified() const;  // the record being edited has changes
    // Writes one field of the current record, in browse mode, as Edit, the field's SetValue and
    // Post would, where those would do no more than change the cell: a set without change log,
    // the field in no index or filter, no post handlers, no views to tell while controls are
    // enabled, no required field. Returns false, having written nothing, where they would do more
    // or where the value is not one the field takes: the caller then edits and posts (and gets
    // the errors those give).
    bool WriteCurrentField(Field &f, const Value &v);
    // The same write into the record `recNo` (1-based, as RecNo), made current as SetRecNo would
    // make it; false, with the cursor left where it was, where the write would do more (as above),
    // where the set is not browsing or has no such record, or where a handler follows moves
    // (AfterScroll).
    bool WriteFieldAt(int recNo, Field &f, const Value &v);

    Value GetValue(int fieldIndex) const;  // current record
    void SetValue(int fieldIndex, const Value &v);

    // Handlers (set directly).
    std::function<void(ClientDataSet &)> AfterInsert;
    std::function<void(ClientDataSet &)> BeforePost;
    std::function<void(ClientDataSet &)> AfterPost;
    std::function<void(ClientDataSet &)> AfterScroll;
    std::function<void(ClientDataSet &)> OnCalcFields;
    std::function<bool(const ClientDataSet &)> OnFilterRecord;  // with Filtered
    ReconcileHandler OnReconcileError;
    // A closed set that a lookup field of another set reads: its owner may open it here, so that
    // a lookup set is read when a value is first looked up in it, not when it is made.
    std::function<void(ClientDataSet &)> OnOpenNeeded;
    // Whether something receives the set's signals (a view, a window): the answer last found,
    // while no connection was made or broken since (a write into a cell asks on every row).
    bool HasListeners() const {
        if (m_connectionChanges.load(std::memory_order_acquire) == m_listenersAsked) return m_listeners;
        return AskListeners();
    }

    // ---- change log ----
    bool LogChanges() const;
    void SetLogChanges(bool on);     // switching off merges the log
    int ChangeCount() const;         // changed records waiting in the log
    void CancelUpdates();            // undo every change of the log
    void MergeChangeLog();           // keep the data, forget the log
    Delta GetDelta() const;
    // Sends the change log through the provider. Refused records go to OnReconcileError
    // (or are kept when none is set). maxErrors >= 0 stops after more refusals than that.
    ApplyResult ApplyUpdates(int maxErrors = -1);

    // ---- filter ----
    void SetFilter(const QString &text);  // parsed when the filter is applied
    const QString &Filter() const;
    // Switching on parses and binds the filter text; a bad text throws ConditionError and
    // leaves the set unfiltered.
    void SetFiltered(bool on);
    bool Filtered() const;

    // ---- indexes ----
    void SetIndexFieldNames(const QString &fields);  // "A;B", empty: order of addition
    const QString &IndexFieldNames() const;
    std::vector<IndexDef> &IndexDefs();
    void AddIndex(const IndexDef &def);
    void SetIndexName(const QString &name);  // one of IndexDefs; empty: none
    const QString &IndexName() const;
    QStringList CurrentIndexFields() const;   // the fields of the current order
    // Moves to the first record whose leading index fields equal `values`.
    bool FindKey(const std::vector<Value> &values);
    bool Locate(const QString &keyFields, const std::vector<Value> &values,
                unsigned options = LocateDefault);
    Value Lookup(const QString &keyFields, const std::vector<Value> &values,
                 const QString &resultField);

signals:
    void DataSetChanged();         // opened, closed, rows added/removed, order or filter
    void RecordChanged(int row);   // the visible record `row` changed its values
    void CursorMoved(int row);

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class Field;
    struct Impl;
    std::uint64_t m_fieldsStamp = 0;  // FieldsStamp, kept here for the readers that ask on every row
    std::unique_ptr<Impl> d;
    // The connections made or broken so far, and what HasListeners found when it last asked
    // with that many: an answer stays good until a connection is made or broken.
    std::atomic<std::uint64_t> m_connectionChanges{0};
    mutable std::uint64_t m_listenersAsked = ~std::uint64_t(0);
    mutable bool m_listeners = false;
    bool AskListeners() const;
};

}  // namespace cds
