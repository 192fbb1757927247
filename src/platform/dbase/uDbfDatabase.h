#pragma once
// A dBASE folder as one database: its tables by name, the table level for new tables
// (7 for work, 4 while restructuring), the transaction that groups saves of several tables,
// and the SQL subset the program sends to the folder:
//   SELECT *|col,...|MAX(col) FROM t [WHERE cond] [ORDER BY col [ASC|DESC],...]
//   DELETE FROM t [WHERE cond]
//   UPDATE t SET col = value[, col = value ...] [WHERE cond]
//     (a value is a number, a quoted text, NULL or another column of the same record: every
//     value is read from the record as it was before the statement)
//   INSERT INTO t [(col,...)] SELECT ... FROM s [WHERE cond]
//   CREATE TABLE 'name' (col CHAR(n)|BOOLEAN|DATE|BLOB|DECIMAL(l,d)|..., ...)
// Conditions are the client data set's condition language, evaluated on the records.
#include "platform/cds/uCdsCondition.h"
#include "platform/cds/uCdsTypes.h"
#include "platform/dbase/uDbfTable.h"
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace cds { class ColumnSink; }

namespace dbase {

// The row accessor of a dBASE record, for conditions.
class TDbfRowAccessor : public cds::RowAccessor
{
public:
    explicit TDbfRowAccessor(const TDbfTable& table);
    void SetRecord(const TDbfRecord* rec) { FRec = rec; }
    int ColumnIndex(QStringView name) const override;
    cds::FieldType ColumnType(int column) const override;
    cds::Value ColumnValue(int column) const override;
    bool IsNull(int column) const override;
    qint64 IntValue(int column) const override;
    double FloatValue(int column) const override;
    QStringView TextValue(int column) const override;

private:
    const TDbfTable& FTable;
    const TDbfRecord* FRec = nullptr;
    std::vector<cds::FieldType> FTypes;
    mutable QString FText;
};

// Field type of the client data set for a dBASE field, and the definition of the column.
cds::FieldDef DbfCdsFieldDef(const TDbfFieldDef& f);
cds::Value DbfCdsValue(const TDbfRecord& rec, int field);
// The same into `out`: a text is decoded into the text `out` already holds when no copy of it
// is kept elsewhere (reading record after record then allocates nothing).
void DbfReadValue(const TDbfRecord& rec, int field, cds::Value& out);

// The result of a SELECT: its columns and the rows, read in packets.
class TDbfQuery
{
public:
    const cds::FieldDefs& Fields() const { return FFields; }
    int RowCount() const { return int(FRecNos.size()) + (FAggregate ? 1 : 0); }
    // Reads up to maxRows rows (all when negative) from the current position; false when
    // nothing remains after them.
    bool Fetch(int maxRows, const std::function<void(std::vector<cds::Value>&)>& row);
    // The same rows cell by cell into a data set's columns (no value per field).
    bool FetchCells(int maxRows, cds::ColumnSink& sink);

private:
    friend class TDbfDatabase;
    std::shared_ptr<TDbfTable> FTable;  // kept open while the result lives
    cds::FieldDefs FFields;
    std::vector<int> FColumns;          // table field of each result column
    std::vector<uint32_t> FRecNos;      // matching records in result order
    size_t FPos = 0;
    // Rows read inside a transaction are kept with the result, as the transaction saw them: the
    // records' bytes back to back in result order, or their values when a column is a memo (the
    // memo blocks a save holds are gone when it is rolled back).
    bool FMaterialized = false;
    QByteArray FImages;
    std::vector<std::vector<cds::Value>> FRows;
    // Visits the rows [FPos, end) as records, from the kept bytes or the table (no deleted ones).
    void VisitRecords(size_t end, const std::function<void(const TDbfRecord&)>& visit);
    bool FAggregate = false;            // MAX(col): one row of FAggregateValue
    cds::Value FAggregateValue;
    bool FAggregateDone = false;
};

class TDbfDatabase
{
public:
    explicit TDbfDatabase(const QString& folder);
    ~TDbfDatabase();

    const QString& Folder() const { return FFolder; }
    // Table level of tables made from now on: 7 (work) or 4 (restructuring). Other levels
    // change nothing. A table with a field name longer than level 4 holds is made at level 7.
    void SetLevel(int level);
    int Level() const { return FLevel == TDbfLevel::dBase7 ? 7 : 4; }
    // Tables whose production index file is missing open without it (after the user was told
    // that the system needs reindexing), instead of failing with "Index does not exist.".
    void SetIgnoreMissingIndexes(bool ignore);
    bool IgnoreMissingIndexes() const { return FIgnoreMissingIndexes; }

    // "<folder>/<NAME>.DBF", matching an existing file of that name in any case.
    QString TablePath(const QString& name) const;
    bool TableExists(const QString& name) const;
    // The open table of that name (opened on first use). Throws EDbfError.
    TDbfTable& Table(const QString& name);
    std::shared_ptr<TDbfTable> SharedTable(const QString& name);
    void CloseTables();  // also ends a running transaction by rolling it back

    // The folder's transaction: saves made while it runs are committed together at Commit,
    // or left out by Rollback. Without it every statement and every sending commits itself.
    bool InTransaction() const { return FInTransaction; }
    bool StartTransaction();   // false when one runs already
    void Commit();
    void Rollback();
    // The transaction of a table inside the running one, or null outside it.
    TDbfTransaction* ActiveTransaction(TDbfTable& table);
    TDbfTransaction& BeginTableTransaction(TDbfTable& table);

    // Runs a statement that is not a SELECT; returns the number of rows it affected.
    int ExecSQL(const QString& statement);
    // Prepares a SELECT.
    std::unique_ptr<TDbfQuery> Select(const QString& statement);

    // Table maintenance.
    void CreateTable(const QString& name, const std::vector<TDbfFieldDef>& fields);
    void PackTable(const QString& name);
    void ReindexTable(const QString& name);
    // Moves a table to another name with its memo and index files, replacing a table of
    // that name. Nothing happens when the table does not exist.
    void RenameTable(const QString& from, const QString& to);
    // Deletes a table with its memo, index and journal files.
    void DropTable(const QString& name);

private:
    // The save a statement on the table writes through: the folder's running transaction, or a
    // save of its own (held by `own`, committed by the caller) outside it.
    TDbfTransaction& StatementTransaction(TDbfTable& table, std::unique_ptr<TDbfTransaction>& own);
    int ExecDelete(const QString& statement);
    int ExecUpdate(const QString& statement);
    int ExecInsertSelect(const QString& statement);
    int ExecCreate(const QString& statement);

    QString FFolder;
    TDbfLevel FLevel = TDbfLevel::dBase7;
    bool FIgnoreMissingIndexes = false;
    bool FInTransaction = false;
    std::map<QString, std::shared_ptr<TDbfTable>> FTables;           // by upper-case name
    std::map<TDbfTable*, std::unique_ptr<TDbfTransaction>> FTransactions;
};

// Parts of a statement, found at the top level (outside quotes and brackets).
struct TDbfStatementParts
{
    QString Kind;        // "SELECT", "DELETE", "UPDATE", "INSERT", "CREATE"
    QString Fields;      // select list, the column list of INSERT INTO t (...), or UPDATE's SET list
    QString Table;
    QString Where;
    QString OrderBy;
    QString Source;      // INSERT ... SELECT: the select part
};
TDbfStatementParts DbfSplitStatement(const QString& statement);

} // namespace dbase
