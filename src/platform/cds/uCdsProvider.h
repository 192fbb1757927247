// The provider: what a storage back end implements so that a client data set can be
// filled from it and can send its change log back to it.
//
// Reading. The data set calls OpenStatement with its statement text; the provider
// prepares the statement and returns the definitions of the result columns. The data set
// then calls Fetch: with maxRows < 0 once, to read everything ("fetch all"); with
// maxRows > 0 repeatedly, one packet at a time, when it needs more rows (a cursor moving
// past the rows read so far, RecordCount, a search, a filter or an index over all rows).
// Fetch returns false once no rows remain; the data set then calls CloseStatement.
// CloseStatement is also called when the data set closes before the end, and after a
// Fetch that threw (the rows added before the failure stay; the reading ends there).
// Refreshing a data set closes the statement and runs OpenStatement and Fetch again with
// the same text; providers need no separate refresh operation.
//
// Writing. ApplyUpdates of the data set builds a Delta from its change log and calls
// BeginApply once, ApplyRecord for every record in change-log order, then EndApply.
// ApplyRecord writes one record to the storage or throws cds::UpdateError with the
// storage's error code and message. For every refused record the data set asks its
// reconcile handler (cds::ReconcileHandler) what to do: keep the change for a later
// sending, cancel the change, or abort the sending (the caller may retry the whole
// sending later, e.g. after a lock conflict). The provider does not commit or roll back
// by itself unless it was told to by its owner; transactions belong to the caller.
#pragma once

#include "platform/cds/uCdsTypes.h"

#include <functional>
#include <span>

namespace cds {

// Rows handed over cell by cell, for readers that decode their records field by field: the
// cells go straight into the set's storage, without a value per field. Every row gives one
// cell per column, in column order, then EndRow. A cell of another kind than its column's is
// converted as AddRow converts it; a cell that does not convert throws cds::Error and takes
// back the cells of its row given so far.
class ColumnSink {
public:
    virtual ~ColumnSink() = default;
    virtual void PutNull() = 0;
    virtual void PutInt(qint64 v) = 0;
    virtual void PutFloat(double v) = 0;
    virtual void PutJulianDay(qint64 jd) = 0;
    // A text of one-byte characters and the table of their characters (256 entries).
    virtual void PutCodedText(const char *bytes, qsizetype n, const char16_t *table) = 0;
    virtual void PutValue(const Value &v) = 0;
    virtual void EndRow() = 0;
    // About `rows` more rows follow (room is made for them at once).
    virtual void ExpectRows(std::size_t rows) { (void)rows; }
};

// Where a provider puts the rows it reads: one call per row, values in column order
// (as many as the definitions returned by OpenStatement). The values are copied.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void AddRow(std::span<const Value> values) = 0;
    // The same rows cell by cell, where the sink offers it (nullptr: AddRow only).
    virtual ColumnSink *Columns() { return nullptr; }
};

// A refusal by the storage of one record.
class UpdateError : public Error {
public:
    UpdateError(int code, QString message) : Error(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

enum class UpdateKind : std::uint8_t { Modified, Inserted, Deleted };

// One changed record of a change log.
//  Modified: oldValues = the record as read from the storage (or as last applied),
//            newValues = the record now; changed[i] tells which columns differ.
//  Inserted: newValues only (oldValues empty); changed[i] is true for non-null values.
//  Deleted:  oldValues only (newValues empty).
struct DeltaRecord {
    UpdateKind kind = UpdateKind::Modified;
    std::vector<Value> oldValues;
    std::vector<Value> newValues;
    std::vector<bool> changed;
    qint64 recordId = 0;  // the data set's own id of the record (stable while it lives)

    // The value that identifies the stored record (old version when there is one).
    const Value &keyValue(int column) const {
        return oldValues.empty() ? newValues[column] : oldValues[column];
    }
};

// The change log of a data set: its columns and its changed records in log order.
struct Delta {
    FieldDefs fields;
    std::vector<DeltaRecord> records;
    int FieldIndex(QStringView name) const { return FindFieldDef(fields, name); }
};

// What to do with a refused record.
enum class ReconcileAction : std::uint8_t {
    Skip,    // keep the change in the change log (sent again by the next ApplyUpdates)
    Cancel,  // undo this record's change in the data set
    Abort,   // stop the sending here; this and every unsent change stay in the log
};

// Asked once per refused record; the handler gets the record, the storage's error and the
// action proposed (Skip) and returns the action to take.
using ReconcileHandler =
    std::function<ReconcileAction(const DeltaRecord &record, const UpdateError &error)>;

// Outcome of one sending.
struct ApplyResult {
    int applied = 0;       // records written (merged into the data, gone from the log)
    int errors = 0;        // records refused
    bool aborted = false;  // a handler chose Abort
};

class Provider {
public:
    virtual ~Provider() = default;

    // Prepares `statement` and returns its result columns. Throws cds::Error.
    virtual FieldDefs OpenStatement(const QString &statement) = 0;
    // Values for the "?" markers of `statement`, bound whenever OpenStatement is given exactly
    // that text, until other values are given. False when the provider binds no values: the
    // caller then opens a statement with the values written into it.
    virtual bool BindParams(const QString &statement, const std::vector<Value> &params)
    {
        (void)statement;
        (void)params;
        return false;
    }
    // Opens `statement` as OpenStatement does and returns in `defs` the definitions of all its
    // result columns, but reads only those `wanted` marks (by their place among the definitions):
    // the rows Fetch gives then hold nulls in the others. False, with nothing opened, where the
    // provider cannot read this statement so: the caller opens it whole.
    virtual bool OpenStatementColumns(const QString &statement, const std::vector<bool> &wanted, FieldDefs &defs)
    {
        (void)statement;
        (void)wanted;
        (void)defs;
        return false;
    }
    // Reads up to maxRows rows (maxRows < 0: all that remain) into `sink`. Returns true
    // while more rows may follow, false once the result is exhausted. Throws cds::Error.
    virtual bool Fetch(int maxRows, RowSink &sink) = 0;
    // Frees the statement's cursor. Must be safe to call at any time, more than once.
    virtual void CloseStatement() {}

    // A sending of a change log: BeginApply, ApplyRecord per record, EndApply.
    virtual void BeginApply(const Delta &delta) { (void)delta; }
    // Writes one record; throws cds::UpdateError when the storage refuses it.
    virtual void ApplyRecord(const Delta &delta, const DeltaRecord &record) = 0;
    // `result` tells what was written; called also after an abort.
    virtual void EndApply(const ApplyResult &result) { (void)result; }
};

}  // namespace cds
