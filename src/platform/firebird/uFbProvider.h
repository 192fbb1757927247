// The client data set's provider over a Firebird database: reads a SELECT all at once or a
// packet at a time, and writes a change log back into one table with bound parameters.
#pragma once

#include "platform/cds/uCdsProvider.h"
#include "platform/firebird/uFbClient.h"
#include "platform/firebird/uFbStatementCache.h"

#include <QHash>
#include <QSet>

class TFbProvider : public cds::Provider
{
public:
    // Writes in `tr`, which the provider starts when it is not running; it never ends it unless
    // SetCommitOnEndApply(true) was asked for. Reads run in `tr` while it runs (so that they see
    // its own writes), otherwise in `readTr` when one is given (a read-only transaction that
    // may stay open), otherwise in `tr`.
    // Statements are taken from `cache` (the attachment's, shared by every provider of it, so
    // that a statement text is prepared once); without one the provider keeps its own.
    explicit TFbProvider(TFbTransaction& tr, TFbTransaction* readTr = nullptr,
                         std::shared_ptr<TFbStatementCache> cache = nullptr);
    ~TFbProvider() override;

    // The table ApplyRecord writes into; only the columns of the change log that the table
    // has are written. Empty: the data set is read-only.
    void SetUpdateTable(const QString& table);
    const QString& UpdateTable() const { return FUpdateTable; }
    // Columns that identify a stored record ("ID_" by default, when the result has it).
    void SetKeyFields(const QStringList& fields)
    {
        FKeyFields = fields;
        FApply = TApplyColumns();
    }
    // Commit (retaining) after every sending, so that written records are not lost with a
    // later rollback of the caller's transaction.
    void SetCommitOnEndApply(bool on) { FCommitOnEndApply = on; }

    cds::FieldDefs OpenStatement(const QString& statement) override;
    // A statement "SELECT * FROM ..." read by the columns wanted alone (named in its place).
    bool OpenStatementColumns(const QString& statement, const std::vector<bool>& wanted, cds::FieldDefs& defs) override;
    bool BindParams(const QString& statement, const std::vector<cds::Value>& params) override;
    bool Fetch(int maxRows, cds::RowSink& sink) override;
    void CloseStatement() override;

    void BeginApply(const cds::Delta& delta) override;
    void ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record) override;
    void EndApply(const cds::ApplyResult& result) override;

    // The field definition of a result column of our layer.
    static cds::FieldDef FieldDefOf(const TFbColumn& column);
    // A value read by our layer as a value of the data set, and back.
    static cds::Value ToCdsValue(const QVariant& v);
    static QVariant ToParam(const cds::Value& v);

private:
    TFbTransaction& FTr;
    TFbTransaction* FReadTr = nullptr;
    QString FUpdateTable;
    QStringList FKeyFields{QStringLiteral("ID_")};
    bool FCommitOnEndApply = false;
    std::shared_ptr<TFbStatementCache> FCache;
    TFbStatementCache::TLease FRead;
    bool FReadInWriteTr = false;   // the open statement reads in the writing transaction
    std::vector<cds::Value> FRow;
    // The place in FRow of every column the open statement reads, where it reads only some of the
    // columns of its rows (empty: each column in its own place).
    std::vector<int> FColumnAt;
    // The last statement read by some of its columns: those columns, the narrower statement that
    // reads them, every column's definition and the places of those read.
    struct TNarrowed
    {
        QString Whole;
        std::vector<bool> Wanted;
        QString Text;
        cds::FieldDefs Defs;
        std::vector<int> At;
    };
    TNarrowed FNarrowed;
    // Works FNarrowed out for `statement` and leaves its narrower statement prepared in FRead;
    // false (nothing prepared) where the statement is to be read whole.
    bool Narrow(TFbTransaction& tr, const QString& statement, const std::vector<bool>& wanted);
    QString FBoundStatement;   // the statement whose markers take FBoundParams
    QVariantList FBoundParams;
    QSet<QString> FTableColumns;   // upper-cased columns of the update table
    // The columns of the change log sent last: upper-cased, written into the table, key columns;
    // the insert of the columns a new record filled last, and those columns.
    struct TApplyColumns
    {
        std::vector<QString> Names, Upper;
        std::vector<char> Written, Key;
        std::vector<char> Inserted;
        QString InsertSql;
    };
    TApplyColumns FApply;
    const TApplyColumns& ApplyColumnsOf(const cds::FieldDefs& fields);

    void EnsureStarted();
    // The transaction a statement opened now reads in (started where it has to be).
    TFbTransaction& ReadTransaction();
    cds::FieldDefs DefsOfOpen() const;
};
