#pragma once
// Backup and restore of a Firebird database by the engine itself, through its services (what
// "gbak -b" and "gbak -c" do): the embedded engine of this process for a plain path, the
// server's service manager for "host:path". Failures leave as EFirebirdError with the engine's
// own text.

#include "platform/firebird/uFbClient.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

// One line of the service's verbose output.
using TFbServiceOutput = std::function<void(const QString& line)>;

// One answer of the service manager to a query for the next line of an action's output: a line;
// no line yet while the action still runs (an empty line the engine marks "data not ready" or
// "timeout": ask again); or the end of the output (an empty line with nothing after it, or no line
// item at all).
struct TFbServiceLine
{
    enum TState { Line, NotYet, Finished };
    TState State = Finished;
    QString Text;
};
TFbServiceLine FbServiceLineOf(const char* reply, size_t size);

// The service manager and the path of the database as the engine sees it.
struct TFbServiceTarget
{
    QString Service;   // "service_mgr" (embedded) or "host:service_mgr"
    QString Path;      // the database file's path (on the server for a server database)
    bool Remote = false;
};
TFbServiceTarget FbServiceTargetOf(const QString& dbName);

// Writes a backup of the database of db.DatabaseName into backupPath (a path where the engine
// runs: this process for an embedded database, the server otherwise).
void FbServiceBackup(const TFbConnectParams& db, const QString& backupPath, const TFbServiceOutput& out = {});
// Restores backupPath into a new database targetName ("host:path" or a path, on the same engine
// as db.DatabaseName names), with the page size given; replace allows an existing file to be
// overwritten.
void FbServiceRestore(const TFbConnectParams& db, const QString& backupPath, const QString& targetName, int pageSize,
                      bool replace, const TFbServiceOutput& out = {});

// Validates the database file as "gfix -v -full" does (the engine's repair service asked to
// validate every page and record, changing nothing). The lines of what it found, empty for a sound
// file; the database must have no other attachment. Throws EFirebirdError when the validation
// could not run at all.
QStringList FbServiceValidate(const TFbConnectParams& db);

// Rows of every table of the database (system tables, views and the session table left out).
std::map<QString, qint64> FbTableRowCounts(const TFbConnectParams& db);

// Restores the backup into the scratch database, compares the rows of every table with the
// expected ones and drops the scratch database. An empty text when the copy holds the same
// rows, otherwise what differs or what failed.
QString FbVerifyBackup(const TFbConnectParams& db, const QString& backupPath, const QString& scratchName,
                       const std::map<QString, qint64>& expected, const TFbServiceOutput& out = {});

// Compares the rows of every table of a restored database with the expected ones and drops it;
// an empty text when they are the same.
QString FbCheckRestored(const TFbConnectParams& restored, const std::map<QString, qint64>& expected);
// Drops a scratch database (and removes its file when it is local); errors are ignored.
void FbDropQuietly(const TFbConnectParams& db);
