/*
 * Runs Firebird backups, restores and validations through the engine's service manager and checks
 * a backup by restoring it. Each action attaches a TService, starts one request built as a byte
 * block, and then reads the service's output until the action ends. Local databases go to the
 * embedded engine, remote ones to the service manager of their host. FbVerifyBackup ties the parts
 * together: it restores into a scratch database, compares the row counts with the expected ones
 * and drops the scratch again. Failures of the engine travel as EFirebirdError, while the checks
 * return a text that is empty when all is well.
 */
#include "service/maintenance/uFbBackup.h"

#include "platform/firebird/uFbTableAggregates.h"

#include <ibase.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

namespace uFbBackup {

// Tag, one length byte, then the text: the form the attach block uses. One byte holds lengths up
// to 255.
void AddString1(QByteArray& spb, char tag, const QByteArray& value)
{
    spb.append(tag);
    spb.append(static_cast<char>(value.size()));
    spb.append(value);
}

// The form of strings in a service request: the length takes two bytes, low byte first, so 300 is
// written as 2C 01 (hex).
void AddString2(QByteArray& spb, char tag, const QByteArray& value)
{
    spb.append(tag);
    const quint16 n = static_cast<quint16>(value.size());
    spb.append(static_cast<char>(n & 0xFF));
    spb.append(static_cast<char>(n >> 8));
    spb.append(value);
}

// Four bytes, low byte first, whatever the machine's own order: 8192 becomes 00 20 00 00 (hex).
void AddInt(QByteArray& spb, char tag, quint32 value)
{
    spb.append(tag);
    for (int i = 0; i < 4; ++i)
        spb.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An attachment to a service manager, detached when it goes.
class TService
{
public:
    // The embedded environment is prepared before the first call to the engine. An empty user or
    // password is left out of the block altogether, not sent as an empty string.
    TService(const TFbServiceTarget& target, const TFbConnectParams& db)
    {
        if (!target.Remote)
            FbPrepareEmbeddedEnvironment();
        QByteArray spb;
        spb.append(static_cast<char>(isc_spb_version));
        spb.append(static_cast<char>(isc_spb_current_version));
        if (!db.User.isEmpty())
            AddString1(spb, isc_spb_user_name, db.User.toUtf8());
        if (!db.Password.isEmpty())
            AddString1(spb, isc_spb_password, db.Password.toUtf8());
        if (!target.Remote)
            AddString1(spb, isc_spb_config, QByteArrayLiteral("Providers=Engine12"));
        // Declares the strings of the block to be UTF-8, matching the toUtf8 conversions here and
        // in the requests.
        spb.append(static_cast<char>(isc_spb_utf8_filename));
        spb.append(static_cast<char>(0));
        const QByteArray name = target.Service.toUtf8();
        ISC_STATUS_ARRAY st;
        isc_service_attach(st, static_cast<unsigned short>(name.size()), name.constData(), &FHandle,
                           static_cast<unsigned short>(spb.size()), spb.constData());
        // In a status vector a leading 1 followed by a non-zero code means an error; the same test
        // follows the other service calls.
        if (st[0] == 1 && st[1]) {
            FHandle = 0;
            FbRaiseStatus(st);
        }
    }
    // Detaching has its own status vector, which is ignored: a destructor has nobody to report to.
    ~TService()
    {
        if (FHandle) {
            ISC_STATUS_ARRAY st;
            isc_service_detach(st, &FHandle);
        }
    }
    TService(const TService&) = delete;
    TService& operator=(const TService&) = delete;

    // Only launches the action; it goes on in the service while the caller drains the output. The
    // request must begin with its action code.
    void Start(const QByteArray& request)
    {
        ISC_STATUS_ARRAY st;
        isc_service_start(st, &FHandle, nullptr, static_cast<unsigned short>(request.size()), request.constData());
        if (st[0] == 1 && st[1])
            FbRaiseStatus(st);
    }

    // Reads the output line by line until the service has finished. An error of the service
    // comes with the last answer or, for some (a backup file that ends too soon), only as
    // lines of the output marked "ERROR:": either fails the service.
    // A run that ended without its closing line (doneMark) did not finish either: the engine
    // gives up on a backup file that ends too soon without reporting an error.
    void Drain(const TFbServiceOutput& out, const QString& doneMark, const QString& unfinished)
    {
        QStringList errors;
        bool done = false;
        // From the first "ERROR:" line on, every line is kept, because the explanation may
        // continue on lines without the mark. The caller's output still receives each line.
        DrainLines([&](const QString& line) {
            if (line.contains(QLatin1String("ERROR:")) || !errors.isEmpty())
                errors << line.trimmed();
            done = done || line.contains(doneMark);
            if (out)
                out(line);
        });
        if (!errors.isEmpty())
            throw EFirebirdError(errors.join(QLatin1Char('\n')));
        if (!done)
            throw EFirebirdError(unfinished);
    }

    // Needs a started action. Each query fetches at most one line, so the loop keeps asking until
    // the answer is neither text nor "not yet".
    void DrainLines(const TFbServiceOutput& out)
    {
        const char items[] = {static_cast<char>(isc_info_svc_line)};
        std::vector<char> buf(16384);
        for (;;) {
            ISC_STATUS_ARRAY st;
            isc_service_query(st, &FHandle, nullptr, 0, nullptr, sizeof items, items, static_cast<unsigned short>(buf.size()),
                              buf.data());
            if (st[0] == 1 && st[1])
                FbRaiseStatus(st);
            const TFbServiceLine line = FbServiceLineOf(buf.data(), buf.size());
            if (line.State == TFbServiceLine::Finished)
                return;
            // A busy engine may answer before the action has written its next line.
            if (line.State == TFbServiceLine::NotYet) {
                // Pauses between questions, so that waiting for a slow action does not occupy a
                // processor.
                QThread::msleep(10);
                continue;
            }
            if (out)
                out(line.Text);
        }
    }

private:
    // Has to be zero before the attach; non-zero afterwards means there is something to detach.
    isc_svc_handle FHandle = 0;
};

}  // namespace uFbBackup

using namespace uFbBackup;

// A reply is a tag byte, a two-byte length with the low byte first, and the text. A length of 05
// 00 (hex) therefore needs 8 bytes in all. A reply with another tag, or one too short for its
// length, comes back in the state a new TFbServiceLine starts with.
TFbServiceLine FbServiceLineOf(const char* reply, size_t size)
{
    TFbServiceLine line;
    if (size < 3 || reply[0] != isc_info_svc_line)
        return line;
    // The subtraction below cannot wrap, since sizes under 3 have already been turned away.
    const size_t len = static_cast<size_t>(isc_vax_integer(reply + 1, 2));
    if (len > size - 3)
        return line;
    if (len > 0) {
        line.State = TFbServiceLine::Line;
        line.Text = QString::fromUtf8(reply + 3, static_cast<qsizetype>(len));
        return line;
    }
    // What follows an empty line tells whether the action has ended.
    if (size > 3 && (reply[3] == isc_info_data_not_ready || reply[3] == isc_info_svc_timeout))
        line.State = TFbServiceLine::NotYet;
    return line;
}

TFbServiceTarget FbServiceTargetOf(const QString& dbName)
{
    TFbServiceTarget t;
    t.Remote = FbIsRemoteDatabaseName(dbName);
    if (!t.Remote) {
        t.Service = QStringLiteral("service_mgr");
        t.Path = dbName;
        return t;
    }
    // Only the first colon separates the host, so a drive letter survives: "srv:C:\d\a.fdb" gives
    // "srv:service_mgr" and "C:\d\a.fdb".
    const qsizetype colon = dbName.indexOf(QLatin1Char(':'));
    t.Service = dbName.left(colon) + QStringLiteral(":service_mgr");
    t.Path = dbName.mid(colon + 1);
    return t;
}

// The engine itself writes backupPath, so for a remote database the path is one on the server's
// machine.
void FbServiceBackup(const TFbConnectParams& db, const QString& backupPath, const TFbServiceOutput& out)
{
    const TFbServiceTarget target = FbServiceTargetOf(db.DatabaseName);
    TService service(target, db);
    QByteArray request;
    request.append(static_cast<char>(isc_action_svc_backup));
    AddString2(request, isc_spb_dbname, target.Path.toUtf8());
    AddString2(request, isc_spb_bkp_file, backupPath.toUtf8());
    // Verbose output is needed for more than display: Drain looks for the closing line in it, and
    // without that line the run would count as unfinished.
    request.append(static_cast<char>(isc_spb_verbose));
    service.Start(request);
    service.Drain(out, QStringLiteral("closing file, committing, and finishing"),
                  QStringLiteral("Резервное копирование базы данных %1 не завершено.").arg(db.DatabaseName));
}

// db supplies only the server and the login. The host part of targetName is cut off, so the target
// must be on the same server as db. A pageSize of 0 keeps the page size stored in the backup.
void FbServiceRestore(const TFbConnectParams& db, const QString& backupPath, const QString& targetName, int pageSize,
                      bool replace, const TFbServiceOutput& out)
{
    const TFbServiceTarget target = FbServiceTargetOf(db.DatabaseName);
    TService service(target, db);
    QByteArray request;
    request.append(static_cast<char>(isc_action_svc_restore));
    AddString2(request, isc_spb_bkp_file, backupPath.toUtf8());
    AddString2(request, isc_spb_dbname, FbServiceTargetOf(targetName).Path.toUtf8());
    if (pageSize > 0)
        AddInt(request, isc_spb_res_page_size, static_cast<quint32>(pageSize));
    // With create, the engine refuses a target that already exists; with replace, it overwrites
    // it.
    AddInt(request, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    request.append(static_cast<char>(isc_spb_verbose));
    service.Start(request);
    service.Drain(out, QStringLiteral("finishing, closing, and going home"),
                  QStringLiteral("Восстановление из файла %1 не завершено: файл не является полной резервной копией.").arg(backupPath));
}

// Returns the distinct messages found, an empty list when there are none. Failures that are not
// findings, such as a refused login, are thrown on.
QStringList FbServiceValidate(const TFbConnectParams& db)
{
    const TFbServiceTarget target = FbServiceTargetOf(db.DatabaseName);
    TService service(target, db);
    QByteArray request;
    request.append(static_cast<char>(isc_action_svc_repair));
    AddString2(request, isc_spb_dbname, target.Path.toUtf8());
    AddInt(request, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
    QStringList found;
    // What the validation finds comes back as the service's error: a summary of the errors
    // by kind ("Number of data page errors : 1"), one line each.
    auto keep = [&found](const QString& text) {
        // Splits an answer into lines and strips the dashes that mark continuation lines: "-Number
        // of data page errors : 1" loses its dash. Spacing is evened out before comparing, so a
        // repeated answer adds nothing.
        for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            line = line.trimmed();
            while (line.startsWith(QLatin1Char('-')))
                line = line.mid(1).trimmed();
            if (!line.isEmpty() && !found.contains(line.simplified()))
                found << line.simplified();
        }
    };
    // The summary and the counts may come with the start's answer or with the answers after it:
    // the service is asked until it has nothing more to say.
    for (int asked = 0; asked < 16; ++asked) {
        // The request is started in the first round only; later rounds question the same run. A
        // round without an exception ends the loop, and the limit of 16 ends it if the answers
        // keep coming as errors.
        try {
            if (asked == 0)
                service.Start(request);
            service.DrainLines([&](const QString& line) {
                if (line.contains(QLatin1String("rror")))
                    keep(line);
            });
            break;
        } catch (const EFirebirdError& e) {
            // Only texts that look like a validation summary are taken as findings.
            if (!e.Text().contains(QLatin1String("validation error")) && !e.Text().contains(QLatin1String("errors")))
                throw;
            keep(e.Text());
            // The counts by kind end the summary; the service repeats its answer once it is complete.
            if (e.Text().contains(QLatin1String("Number of")))
                break;
        }
    }
    return found;
}

// The snapshot transaction makes all counts belong to one moment, even while others write. Views
// and system tables are left out.
std::map<QString, qint64> FbTableRowCounts(const TFbConnectParams& db)
{
    TFbDatabase attachment;
    attachment.Attach(db);
    TFbTransactionParams snapshot;
    snapshot.Isolation = TFbIsolation::Concurrency;
    snapshot.ReadOnly = true;
    TFbTransaction tr(attachment, snapshot);
    tr.Start();
    std::map<QString, qint64> counts;
    // Every table enters the map with 0 first. One whose name is not a plain identifier is not
    // counted and keeps the 0 on both sides of a comparison, so only its presence is checked.
    // System names are padded with blanks, hence the trimming.
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                                          "and RDB$VIEW_BLR is null")))
        counts[r.at(0).toString().trimmed()] = 0;
    QStringList tables;
    for (const auto& [table, rows] : counts)
        if (FbIsPlainIdentifier(table))
            tables << table;
    FbAggregatePerTable(tr, QStringLiteral("count(*)"), tables,
                        [&](qsizetype i, const QVariant& rows) { counts[tables[i]] = rows.toLongLong(); });
    // The sessions change with every heart-beat and are not data.
    counts.erase(QStringLiteral("TECH0001"));
    tr.Commit();
    return counts;
}

// Destroys the database it is given, so pass only scratch ones. The drop fails when a restore
// broke off early and left nothing that can be attached; a local file is then removed directly,
// which is not possible on a remote server.
void FbDropQuietly(const TFbConnectParams& db)
{
    try {
        TFbDatabase drop;
        drop.Attach(db);
        drop.Drop();
    } catch (const EFirebirdError&) {
    }
    if (!FbIsRemoteDatabaseName(db.DatabaseName))
        QFile::remove(db.DatabaseName);
}

// expected holds the live database's counts, as FbTableRowCounts returns them. An empty result
// means the copy passed.
QString FbVerifyBackup(const TFbConnectParams& db, const QString& backupPath, const QString& scratchName,
                       const std::map<QString, qint64>& expected, const TFbServiceOutput& out)
{
    const bool remote = FbIsRemoteDatabaseName(scratchName);
    if (!remote)
        QFile::remove(scratchName);
    TFbConnectParams scratch = db;
    scratch.DatabaseName = scratchName;
    try {
        // A local scratch file was deleted above, so it is created anew. A remote one cannot be
        // deleted from here, and replace lets the engine overwrite a leftover.
        FbServiceRestore(db, backupPath, scratchName, 0, remote, out);
    } catch (const EFirebirdError& e) {
        FbDropQuietly(scratch);
        return QStringLiteral("Проверка копии не пройдена:\r\n") + e.Text();
    }
    return FbCheckRestored(scratch, expected);
}

// Drops the restored database whatever the outcome. Differences are gathered over all tables, not
// just the first.
QString FbCheckRestored(const TFbConnectParams& restored, const std::map<QString, qint64>& expected)
{
    QString problem;
    try {
        const std::map<QString, qint64> counts = FbTableRowCounts(restored);
        for (const auto& [table, rows] : expected) {
            const auto it = counts.find(table);
            if (it == counts.end())
                problem += QStringLiteral("\r\nВ копии нет таблицы ") + table;
            else if (it->second != rows)
                problem += QStringLiteral("\r\nТаблица %1: в копии %2 строк, в базе данных %3").arg(table).arg(it->second).arg(rows);
        }
    } catch (const EFirebirdError& e) {
        problem = QStringLiteral("\r\n") + e.Text();
    }
    // The counting closed its own attachment on return, so it does not stand in the way of the
    // drop.
    FbDropQuietly(restored);
    return problem.isEmpty() ? QString() : QStringLiteral("Проверка копии не пройдена:") + problem;
}
