// Our layer over the Firebird 3 client library (fbclient, ISC API): attachments, transactions
// with their parameter blocks, statements with bound parameters and cursors, generators.
// Everything runs in SQL dialect 1 by default and talks to the server in UTF8, so QStrings go
// in and out unchanged whatever the database character set is.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/cds/uCdsTypes.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// A failure reported by Firebird or by this layer. The text is Firebird's own (every line of
// its status vector, as fb_interpret gives them, joined by "\n").
class EFirebirdError : public std::runtime_error
{
public:
    explicit EFirebirdError(const QString& text, long gdsCode = 0, int sqlCode = 0, std::vector<long> codes = {},
                            int osError = 0);
    QString Text() const { return FText; }
    long GdsCode() const { return FGdsCode; }   // first isc_* code of the status vector, 0 for ours
    int SqlCode() const { return FSqlCode; }
    // Every isc_* code of the status vector, in order, and the operating system's error number
    // that it carries (errno; 0 when none).
    const std::vector<long>& Codes() const { return FCodes; }
    bool HasCode(long code) const;
    int OsError() const { return FOsError; }
    // What kind of failure an attachment or creation met, told by the codes.
    enum class TConnectFailure { Other, FileMissing, FileInUse, AccessDenied, ServerUnreachable, LoginRejected, FileExists };
    TConnectFailure ConnectFailure() const;
    // A lock conflict: a "nowait" reservation or update that another transaction holds.
    bool IsLockConflict() const;

private:
    QString FText;
    long FGdsCode = 0;
    int FSqlCode = 0;
    std::vector<long> FCodes;
    int FOsError = 0;
};

// Where the embedded engine keeps its lock files. Firebird's default (/tmp/firebird) is used
// only as the installed server's own folder (owned by root or the server's account); otherwise
// the user gets a folder of their own under the session's runtime folder or the cache folder
// (FIREBIRD_LOCK). A value set from outside is kept. Called by every attachment; throws
// EFirebirdError when the user's folder cannot be trusted.
QString FbPrepareEmbeddedEnvironment();
// Makes the folder (mode 700) or checks the one there: a real folder of this user, closed to
// others. Throws EFirebirdError for a link or a folder of another user. Returns the path.
QString FbPrivateLockFolder(const QString& path);

// Raises EFirebirdError from a status vector of the client library (ISC_STATUS is intptr_t).
[[noreturn]] void FbRaiseStatus(const intptr_t* status);

// "host:path", "host/port:path" or "host:C:\path" name a database on a Firebird server; a plain
// path is opened by the embedded engine in this process.
bool FbIsRemoteDatabaseName(const QString& name);

// Text as a dialect 1 string literal in single quotes: every quote doubled, so that the text can
// never end the literal early.
QString FbQuoteString(const QString& text);

struct TFbConnectParams
{
    QString DatabaseName;
    QString User;
    QString Password;
    QString Role;
    QString Charset = QStringLiteral("UTF8");
    int Dialect = 1;
    // -1 leaves the database's forced writes as they are; 0 or 1 switches them off or on for
    // good (the setting is kept in the database's header). Switch them only from an attachment
    // that is the database's only one in this process.
    int ForcedWrites = -1;
};

struct TFbCreateParams
{
    QString DatabaseName;
    QString User;
    QString Password;
    int PageSize = 4096;
    QString DefaultCharset = QStringLiteral("WIN1251");
    int Dialect = 1;
};

class TFbDatabase
{
public:
    TFbDatabase();
    ~TFbDatabase();
    TFbDatabase(const TFbDatabase&) = delete;
    TFbDatabase& operator=(const TFbDatabase&) = delete;

    void Attach(const TFbConnectParams& params);
    // Creates the database file with "CREATE DATABASE '<name>' USER '..' PASSWORD '..'
    // PAGE_SIZE = n DEFAULT CHARACTER SET cs" and leaves it detached.
    static void Create(const TFbCreateParams& params);
    // The CREATE DATABASE text for the parameters (the name and the credentials quoted).
    static QString CreateStatement(const TFbCreateParams& params);
    void Drop();       // drops the attached database; the attachment ends
    void Detach();     // no-op when not attached
    bool Connected() const { return FHandle != 0; }
    // Whether the attached database writes its pages synchronously (the header's setting).
    bool ForcedWrites();
    int Dialect() const { return FParams.Dialect; }
    const TFbConnectParams& Params() const { return FParams; }
    unsigned int* Handle() { return &FHandle; }

private:
    unsigned int FHandle = 0;
    TFbConnectParams FParams;
};

enum class TFbIsolation { Concurrency, Consistency, ReadCommitted, ReadCommittedNoRecVersion };
enum class TFbReservationMode { Shared, Protected, Exclusive };

struct TFbTableReservation
{
    QString Table;
    bool Write = true;
    TFbReservationMode Mode = TFbReservationMode::Exclusive;
};

struct TFbTransactionParams
{
    TFbIsolation Isolation = TFbIsolation::ReadCommitted;
    bool ReadOnly = false;
    bool Wait = false;
    int LockTimeout = 0;   // seconds, with Wait; 0 waits as long as it takes
    std::vector<TFbTableReservation> Reservations;

    // "nowait", "consistency", "lock_write=<table>", "exclusive": a reservation that fails at
    // once while another transaction holds the table.
    static TFbTransactionParams ExclusiveTableLock(const QString& table);
    QByteArray Tpb() const;
};

class TFbTransaction
{
public:
    explicit TFbTransaction(TFbDatabase& db, TFbTransactionParams params = {});
    ~TFbTransaction();   // rolls back a transaction still running
    TFbTransaction(const TFbTransaction&) = delete;
    TFbTransaction& operator=(const TFbTransaction&) = delete;

    void SetParams(const TFbTransactionParams& params) { FParams = params; }
    const TFbTransactionParams& Params() const { return FParams; }
    TFbDatabase& Database() { return FDb; }

    void Start();
    void Commit();
    void CommitRetaining();
    void Rollback();
    void RollbackRetaining();
    // Ends a transaction that may still run: commits it, rolling back when the commit fails.
    void CommitOrRollback() noexcept;
    // Rolls back a transaction that may still run; a failure (a lost connection) is not raised.
    void RollbackQuietly() noexcept;
    bool Active() const { return FHandle != 0; }
    unsigned int* Handle() { return &FHandle; }

private:
    TFbDatabase& FDb;
    TFbTransactionParams FParams;
    unsigned int FHandle = 0;
};

enum class TFbColumnType { Integer, BigInt, Float, Text, Date, Time, Timestamp, Blob, TextBlob, Boolean, Other };

struct TFbColumn
{
    QString Name;       // alias as the statement names it
    QString Relation;   // table of the column, when it has one
    TFbColumnType Type = TFbColumnType::Other;
    int SqlType = 0;    // SQL_* without the null flag
    int Scale = 0;
    int Length = 0;     // characters for texts, bytes otherwise
    bool Nullable = true;
};

using TFbRow = std::vector<QVariant>;

// One prepared statement. Values: integers as int / qlonglong, scaled and floating numbers as
// double, texts as QString (CHAR values without their trailing blanks), timestamps as QDateTime,
// dates as QDate, times as QTime, text blobs as QString, other blobs as QByteArray. A null value
// is a null QVariant of the column's type.
class TFbStatement
{
public:
    TFbStatement(TFbDatabase& db, TFbTransaction& tr);
    ~TFbStatement();
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;

    // `dialect` 0 prepares in the database's dialect; 3 reads 64-bit results of a dialect 1
    // database (generators) that dialect 1 cuts to 32 bits.
    void Prepare(const QString& sql, int dialect = 0);
    bool Prepared() const { return FHandle != 0; }
    QString Sql() const { return FSql; }
    bool IsSelect() const;

    int ParamCount() const;
    void SetParam(int index, const QVariant& value);
    void SetParams(const QVariantList& values);
    void ClearParams();

    // Runs the statement; a SELECT opens its cursor, which Fetch then walks.
    void Execute();
    bool Fetch();          // false after the last row (the cursor is then closed)
    void CloseCursor();
    bool CursorOpen() const { return FCursorOpen; }

    int ColumnCount() const;
    const TFbColumn& Column(int index) const;
    int ColumnIndex(const QString& name) const;   // -1 when absent; case-insensitive
    QVariant Value(int index) const;
    TFbRow Row() const;
    // The value `index` of the current row straight as a data set value, without a QVariant on
    // the way: numbers (scaled ones as doubles), texts (CHAR values without their trailing
    // blanks), dates as days and timestamps and times as wall-clock milliseconds, by plain
    // arithmetic (no time zone is consulted). A text is decoded into the text `out` already
    // holds when no copy of it is kept elsewhere (reading row after row then allocates nothing).
    void ReadValue(int index, cds::Value& out) const;
    // Rows inserted, updated or deleted by the last execution.
    qint64 RowsAffected();

private:
    struct TImpl;
    TFbDatabase& FDb;
    TFbTransaction& FTr;
    unsigned int FHandle = 0;
    QString FSql;
    bool FCursorOpen = false;
    int FStatementType = 0;
    unsigned short FDialect = 1;
    std::unique_ptr<TImpl> FImpl;
    std::vector<TFbColumn> FColumns;
    void Free();
};

// Short forms for one statement in a running transaction.
qint64 FbExecute(TFbTransaction& tr, const QString& sql, const QVariantList& params = {});
std::vector<TFbRow> FbQueryRows(TFbTransaction& tr, const QString& sql, const QVariantList& params = {});
// The first column of the first row; a null QVariant when there is no row.
QVariant FbQueryValue(TFbTransaction& tr, const QString& sql, const QVariantList& params = {});
// gen_id(<generator>, step), all 64 bits of it; the generator name must be a plain identifier.
qint64 FbGeneratorValue(TFbTransaction& tr, const QString& generator, qint64 step);
bool FbIsPlainIdentifier(const QString& name);
