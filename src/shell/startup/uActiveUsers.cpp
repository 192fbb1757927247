/*
 * Decides whether the program may start beside the sessions already running, and keeps this
 * session listed until it ends. The list is either the session file USERS.DN or the Firebird table
 * TECH0001, chosen by IsInterBase. On the server CheckStartAllowed inserts the row,
 * RegisterSession starts a thread that keeps renewing its time, and EndSession stops the thread
 * and deletes the row; they are meant to run in that order. The thread and the callers share one
 * connection, FDb, under FDbMutex, while FWaitMutex guards the stop and suspend flags.
 */
#include "shell/startup/uActiveUsers.h"

#include "core/util/uFileUtils.h"
#include "core/util/uMessageBox.h"
#include "core/util/uSystemInfo.h"
#include "platform/dbase/uDbfLockFiles.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConsoleCustom.h"

#include <QElapsedTimer>

#include <chrono>

namespace uActiveUsers {

// InsertStatement lists its values in this order and ListSessions reads the columns by position,
// r[0] to r[8], so a change here must be made in both.
const QString kColumns = QStringLiteral("IDUSER_, DATE_, TIME_, COMPNAME_, EXCLUSIVE_, REBOOT_, TIMETICK_, IDSESSION_, PROGVER_");

// The transactions on the session table wait for each other instead of failing at once. A start
// reserves the table for protected writing: starts follow one another, each seeing the rows the
// one before it registered, while the other programs go on reading.
TFbTransactionParams SessionTableParams(bool reserve)
{
    TFbTransactionParams p;
    p.Isolation = TFbIsolation::ReadCommitted;
    p.Wait = true;
    p.LockTimeout = TActiveUsers::LockWaitSeconds;
    if (reserve)
        p.Reservations.push_back({QStringLiteral("TECH0001"), true, TFbReservationMode::Protected});
    return p;
}

// Runs one statement in a transaction of its own.
qint64 ExecuteOwn(TFbDatabase& db, const QString& sql, const QVariantList& params = {})
{
    // The caller holds FDbMutex and has opened the connection. The returned row count matters:
    // UpdateSessionRow takes 0 to mean that its row is gone.
    TFbTransaction tr(db, SessionTableParams(false));
    tr.Start();
    try {
        const qint64 n = FbExecute(tr, sql, params);
        tr.Commit();
        return n;
    } catch (...) {
        tr.RollbackQuietly();
        throw;
    }
}

QString TrimmedText(const QVariant& v)
{
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

QString NumberText(const QVariant& v)
{
    return QString::number(qint64(v.toDouble()));
}

// The tick count of the computer in milliseconds, as an unsigned 32-bit number; never 0.
quint32 TickCount()
{
    QElapsedTimer timer;
    timer.start();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days. 0 is replaced
    // because FSessionId 0 means that there is no session row.
    const quint32 t = quint32(timer.msecsSinceReference());
    return t == 0 ? 1 : t;
}

}  // namespace uActiveUsers

int TActiveUsers::LockWaitSeconds = 15;

TActiveUsers::TActiveUsers(TAppConsoleCustom& console, QObject* parent) : QObject(parent), FConsole(console)
{
    const QDateTime now = QDateTime::currentDateTime();
    // RegisterSession parses Date and Time back with these same formats, so both places must
    // change together.
    FRecord.Date = now.toString(QStringLiteral("dd.MM.yyyy"));
    FRecord.Time = now.toString(QStringLiteral("hh:mm:ss"));
    FRecord.ComputerName = GetComputerNameText().left(12);
    FRecord.ProgramVersion = GetFileVersionText(false).left(10);
    const TAppConfig* cfg = console.Config();
    FInterBase = cfg && cfg->IsInterBase;
    FExclusive = cfg && cfg->ExclusiveMode;
    FRecord.Exclusive = FExclusive;
    // A server start with one of these parameters is admitted without a check. It gets no row and
    // no heart-beat, and its FSessionId stays 0.
    FSkipped = FInterBase && cfg
               && (cfg->ParamHas(QStringLiteral("CREATEDB"), 2) || cfg->ParamHas(QStringLiteral("REPLACEDB"), 2)
                   || cfg->ParamHas(QStringLiteral("IMPORTDB"), 2));
}

TActiveUsers::~TActiveUsers()
{
    // The heart-beat thread has to be joined before FThread is destroyed, because destroying a
    // joinable std::thread terminates the program.
    EndSession();
}

// Gives the seconds since midnight by the server's clock, so differing clocks on the users'
// computers do not matter: 23:59:50 gives 86390.
QString TActiveUsers::ServerSecondsExpression()
{
    return QStringLiteral("(extract(hour from current_timestamp) * 3600 + extract(minute from current_timestamp) * 60 + "
                          "extract(second from current_timestamp))");
}

// A beat at 23:59:50 stores 86390; at 00:00:05 the age is 5 - 86390 + 86400 = 15 seconds. On the
// same day 1000 - 990 + 86400 = 86410, which mod reduces to 10.
QString TActiveUsers::DeadRowsStatement()
{
    // The seconds since the last beat, counted across midnight: a beat just before midnight is a
    // few seconds old just after it.
    return QStringLiteral("delete from tech0001 where mod(cast(%1 as integer) - timetick_ + 86400, 86400) > ?")
        .arg(ServerSecondsExpression());
}

// Callers hold FDbMutex. The connection copies the parameters of the console's database but is
// separate from it, so the heart-beat thread never runs statements on the main one. After a failed
// Attach FDb exists unconnected, and the next call replaces it.
void TActiveUsers::OpenOwnConnection()
{
    if (FDb && FDb->Connected())
        return;
    FDb = std::make_unique<TFbDatabase>();
    FDb->Attach(FConsole.FIBDatabase.Params());
}

int TActiveUsers::SlotIndex() const
{
    return FSessionFile ? FSessionFile->SlotIndex() : 0;
}

bool TActiveUsers::CheckStartAllowed()
{
    if (!FInterBase) {
        const TAppConfig* cfg = FConsole.Config();
        // The path is joined without a separator, so DBPath must already end with one.
        FSessionFile = std::make_unique<dbase::TDbfSessionFile>((cfg ? cfg->DBPath : QString()) + QStringLiteral("USERS.DN"));
        if (FSessionFile->CheckStartAllowed(FExclusive) == dbase::TDbfSessionFile::scAllowed)
            return true;
        ShowMessageBox(FSessionFile->MessageText(), QStringLiteral("Ошибка"), MB_ICONERROR);
        FSessionFile.reset();
        return false;
    }
    if (FSkipped)
        return true;
    // The check and the registration are one transaction holding the session table: of two
    // starts that meet, the second sees the first one's row, so exactly one exclusive start wins.
    std::vector<TFbRow> rows;
    // Looked up by name because the query selects all columns, and declared out here because
    // describe needs them after the transaction is over.
    int computer = -1, date = -1, time = -1, session = -1, tick = -1;
    try {
        // Both the mutex and the table reservation are released before a message box appears, so a
        // user who leaves it open does not block other starts.
        std::lock_guard<std::mutex> lock(FDbMutex);
        OpenOwnConnection();
        TFbTransaction tr(*FDb, uActiveUsers::SessionTableParams(true));
        tr.Start();
        try {
            // Sessions that stopped beating are removed first, so a crashed program does not block
            // this start. The removal is committed even when the start is then refused.
            FbExecute(tr, DeadRowsStatement(), {DeadAfterSeconds});
            {
                TFbStatement st(*FDb, tr);
                // An exclusive start is refused by any remaining row, an ordinary one only by an
                // exclusive row.
                st.Prepare(FExclusive ? QStringLiteral("select * from tech0001")
                                      : QStringLiteral("select * from tech0001 where EXCLUSIVE_ = '1'"));
                st.Execute();
                computer = st.ColumnIndex(QStringLiteral("COMPNAME_"));
                date = st.ColumnIndex(QStringLiteral("DATE_"));
                time = st.ColumnIndex(QStringLiteral("TIME_"));
                session = st.ColumnIndex(QStringLiteral("IDSESSION_"));
                tick = st.ColumnIndex(QStringLiteral("TIMETICK_"));
                while (st.Fetch())
                    rows.push_back(st.Row());
            }
            if (rows.empty()) {
                // The id is set before the insert because InsertParams reads it from the field.
                FSessionId = uActiveUsers::TickCount();
                FRecord.SessionId = FSessionId;
                FbExecute(tr, InsertStatement(), InsertParams());
            }
            tr.Commit();
        } catch (...) {
            tr.RollbackQuietly();
            // The rollback took the row away, so the id goes back to 0; otherwise RegisterSession
            // would skip its own insert.
            FSessionId = 0;
            FRecord.SessionId = 0;
            throw;
        }
    } catch (const EFirebirdError& e) {
        const QString reason = e.IsLockConflict()
                                   ? QStringLiteral("таблица сеансов занята другим запуском программы дольше %1 секунд, "
                                                    "повторите запуск")
                                         .arg(LockWaitSeconds)
                                   : e.Text();
        ShowMessageBox(QStringLiteral("Ошибка компонента активные пользователи - ") + reason, QStringLiteral("Ошибка"), MB_ICONERROR);
        return false;
    }
    if (rows.empty())
        return true;
    auto describe = [&](const TFbRow& r) {
        return uActiveUsers::TrimmedText(r[computer]) + QStringLiteral(", ") + uActiveUsers::TrimmedText(r[date])
               + QLatin1Char(' ') + uActiveUsers::TrimmedText(r[time]) + QStringLiteral(", ")
               + uActiveUsers::NumberText(r[session]) + QStringLiteral(", ") + uActiveUsers::NumberText(r[tick]);
    };
    if (FExclusive) {
        QString text = QStringLiteral("Монопольный режим не доступен! \r\nВ системе работают пользователи:");
        for (const TFbRow& r : rows)
            text += QStringLiteral("\r\n") + describe(r);
        ShowMessageBox(text, QStringLiteral("Ошибка"), MB_ICONERROR);
    } else {
        ShowMessageBox(QStringLiteral("Система занята пользователем: \r\n") + describe(rows.front())
                           + QStringLiteral("\r\nc монопольными правами доступа!"),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
    }
    return false;
}

// The seven placeholders follow InsertParams in order. REBOOT_ starts as '0', and the server fills
// TIMETICK_ from its own clock, so neither has a parameter.
QString TActiveUsers::InsertStatement()
{
    return QStringLiteral("insert into tech0001 (%1) values (?, ?, ?, ?, ?, '0', cast(%2 as integer), ?, ?)")
        .arg(uActiveUsers::kColumns, ServerSecondsExpression());
}

// Reads FRecord as it stands at the call. SetSessionUser and SetExclusive keep it current, so a
// row inserted again by the heart-beat carries the present user and mode. The cast to qint64 keeps
// ids above the signed 32-bit range positive.
QVariantList TActiveUsers::InsertParams() const
{
    return {qint64(FRecord.UserId), FRecord.Date, FRecord.Time, FRecord.ComputerName,
            FRecord.Exclusive ? QStringLiteral("1") : QStringLiteral("0"), qint64(FSessionId), FRecord.ProgramVersion};
}

bool TActiveUsers::InsertSessionRow()
{
    return uActiveUsers::ExecuteOwn(*FDb, InsertStatement(), InsertParams()) > 0;
}

bool TActiveUsers::RegisterSession()
{
    if (!FInterBase) {
        if (!FSessionFile)
            return false;
        dbase::TDbfSessionRecord r;
        r.UserId = FRecord.UserId;
        r.Registered = QDateTime::fromString(FRecord.Date + QLatin1Char(' ') + FRecord.Time, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        r.ComputerName = FRecord.ComputerName;
        r.ProgramVersion = FRecord.ProgramVersion;
        return FSessionFile->RegisterSession(r);
    }
    if (FSkipped)
        return true;
    // The row is normally in the table already, written by the check that admitted the start.
    if (FSessionId == 0) {
        // Set before the insert and kept when that fails, because UpdateSessionRow does nothing
        // while the id is 0.
        FSessionId = uActiveUsers::TickCount();
        FRecord.SessionId = FSessionId;
        try {
            std::lock_guard<std::mutex> lock(FDbMutex);
            OpenOwnConnection();
            InsertSessionRow();
        } catch (const EFirebirdError&) {
            // The session runs unregistered until the first heart-beat inserts the row.
            ShowMessageBox(QStringLiteral("Ошибка при регистрации пользователя!"), QStringLiteral("Активные пользователи"),
                           MB_ICONERROR);
        }
    }
    FStop = false;
    FThreadEnded = false;
    // No earlier heart-beat thread may still be joinable here: assigning to a joinable std::thread
    // terminates the program. Call StopHeartBeat before registering again.
    FThread = std::thread([this] { HeartBeatLoop(); });
    return true;
}

void TActiveUsers::WithoutOwnConnection(const std::function<void()>& work)
{
    // Held for the whole of work, so the heart-beat cannot reopen the connection meanwhile. In
    // server mode work must not call methods that take FDbMutex, such as ListSessions or
    // SetExclusive: the mutex is not recursive. The next OpenOwnConnection connects again.
    std::lock_guard<std::mutex> lock(FDbMutex);
    if (FDb) {
        try {
            FDb->Detach();
        } catch (const EFirebirdError&) {
        }
        FDb.reset();
    }
    work();
}

bool TActiveUsers::UpdateSessionRow()
{
    if (!FInterBase || FSessionId == 0)
        return false;
    std::lock_guard<std::mutex> lock(FDbMutex);
    try {
        OpenOwnConnection();
        const qint64 n = uActiveUsers::ExecuteOwn(
            *FDb, QStringLiteral("update TECH0001 set TIMETICK_ = cast(%1 as integer) where IDSESSION_ = ?").arg(ServerSecondsExpression()),
            {qint64(FSessionId)});
        // No row was updated, for example because another start removed it as dead after a long
        // pause. It is inserted again under the same id; if that fails, the next beat tries again.
        if (n == 0) {
            try {
                InsertSessionRow();
            } catch (const EFirebirdError&) {
            }
        }
        return true;
    } catch (const EFirebirdError&) {
        // A lost connection is opened again at the next beat.
        try {
            FDb->Detach();
        } catch (const EFirebirdError&) {
        }
        FDb.reset();
        return false;
    }
}

void TActiveUsers::HeartBeatLoop()
{
    UpdateSessionRow();
    for (;;) {
        {
            // The wait ends early only for FStop. The mutex is released before UpdateSessionRow,
            // so a slow server does not hold up SuspendHeartBeat or ResumeHeartBeat.
            std::unique_lock<std::mutex> lock(FWaitMutex);
            FWake.wait_for(lock, std::chrono::milliseconds(HeartBeatMs), [this] { return FStop; });
            if (FStop)
                break;
            // The thread keeps waiting in rounds but writes nothing, so the row ages. After more
            // than DeadAfterSeconds another start may delete it, and the first beat after resuming
            // puts it back.
            if (FSuspended)
                continue;
        }
        UpdateSessionRow();
    }
    FThreadEnded = true;
}

// Does not wait for a beat already under way, which may still finish after this returns.
void TActiveUsers::SuspendHeartBeat()
{
    std::lock_guard<std::mutex> lock(FWaitMutex);
    FSuspended = true;
}

// The thread is not woken; the next beat comes when its current wait runs out.
void TActiveUsers::ResumeHeartBeat()
{
    std::lock_guard<std::mutex> lock(FWaitMutex);
    FSuspended = false;
}

void TActiveUsers::StopHeartBeat()
{
    if (!FThread.joinable())
        return;
    {
        // Setting the flag under the mutex keeps the wake-up from being lost between the thread's
        // check and its sleep. The block releases the mutex before join, since the thread needs it
        // to leave its loop.
        std::lock_guard<std::mutex> lock(FWaitMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TActiveUsers::SetSessionUser(quint32 userId)
{
    // Recorded before any database work, so a row inserted later has the right user even if the
    // update below fails.
    FRecord.UserId = userId;
    if (!FInterBase) {
        if (FSessionFile)
            FSessionFile->SetSessionUser(userId);
        return;
    }
    if (FSessionId == 0)
        return;
    std::lock_guard<std::mutex> lock(FDbMutex);
    try {
        OpenOwnConnection();
        uActiveUsers::ExecuteOwn(*FDb, QStringLiteral("update tech0001 set IDUSER_ = ? where IDSESSION_ = ?"),
                                 {qint64(userId), qint64(FSessionId)});
    } catch (const EFirebirdError&) {
    }
}

bool TActiveUsers::SetExclusive(bool exclusive)
{
    if (!FInterBase) {
        // The session file's lock changes its mode in place: no gap in which another program
        // could start unseen.
        if (FSessionFile && !FSessionFile->SwitchShareMode(exclusive))
            return false;
        FExclusive = exclusive;
        FRecord.Exclusive = exclusive;
        return true;
    }
    if (FSessionId == 0) {
        FExclusive = exclusive;
        FRecord.Exclusive = exclusive;
        return true;
    }
    std::lock_guard<std::mutex> lock(FDbMutex);
    try {
        OpenOwnConnection();
        // Under the same reservation as a start: no session can register between the count and
        // the change.
        TFbTransaction tr(*FDb, uActiveUsers::SessionTableParams(true));
        tr.Start();
        try {
            // Only switching exclusive mode on depends on other sessions; switching it off skips
            // the count. This session's own row is left out of it.
            if (exclusive
                && FbQueryValue(tr, QStringLiteral("select count(*) from tech0001 where IDSESSION_ <> ?"), {qint64(FSessionId)}).toInt() > 0) {
                tr.Commit();
                return false;
            }
            FbExecute(tr, QStringLiteral("update tech0001 set EXCLUSIVE_ = ? where IDSESSION_ = ?"),
                      {exclusive ? QStringLiteral("1") : QStringLiteral("0"), qint64(FSessionId)});
            tr.Commit();
        } catch (...) {
            tr.RollbackQuietly();
            throw;
        }
    } catch (const EFirebirdError&) {
        return false;
    }
    // Reached only after the commit, so a refusal or an error leaves the old mode in place.
    FExclusive = exclusive;
    FRecord.Exclusive = exclusive;
    return true;
}

// A database error is not reported: the caller gets an empty list, which can therefore also mean
// that the server was out of reach.
std::vector<TActiveSession> TActiveUsers::ListSessions()
{
    std::vector<TActiveSession> result;
    if (!FInterBase) {
        if (!FSessionFile)
            return result;
        for (const dbase::TDbfSessionRecord& r : FSessionFile->ListSessions()) {
            TActiveSession s;
            s.UserId = r.UserId;
            s.Date = r.Registered.toString(QStringLiteral("dd.MM.yyyy"));
            s.Time = r.Registered.toString(QStringLiteral("hh:mm:ss"));
            s.ComputerName = r.ComputerName;
            s.ProgramVersion = r.ProgramVersion;
            // Only this session can be exclusive while others are listed: another program's
            // exclusive lock keeps every other start out.
            s.Exclusive = result.empty() && FExclusive;
            result.push_back(s);
        }
        return result;
    }
    std::lock_guard<std::mutex> lock(FDbMutex);
    try {
        OpenOwnConnection();
        TFbTransaction tr(*FDb);
        tr.Start();
        const std::vector<TFbRow> rows = FbQueryRows(tr, QStringLiteral("select %1 from tech0001").arg(uActiveUsers::kColumns));
        tr.Commit();
        for (const TFbRow& r : rows) {
            TActiveSession s;
            s.UserId = quint32(r[0].toDouble());
            s.Date = uActiveUsers::TrimmedText(r[1]);
            s.Time = uActiveUsers::TrimmedText(r[2]);
            s.ComputerName = uActiveUsers::TrimmedText(r[3]);
            s.Exclusive = uActiveUsers::TrimmedText(r[4]) == QLatin1String("1");
            s.Reboot = uActiveUsers::TrimmedText(r[5]) == QLatin1String("1");
            s.TimeTick = int(r[6].toDouble());
            s.SessionId = quint32(r[7].toDouble());
            s.ProgramVersion = uActiveUsers::TrimmedText(r[8]);
            result.push_back(s);
        }
    } catch (const EFirebirdError&) {
    }
    return result;
}

void TActiveUsers::EndSession()
{
    // The thread must end before the row is deleted: a later beat would update no row and insert
    // it again.
    StopHeartBeat();
    if (FSessionFile) {
        FSessionFile->Close();
        FSessionFile.reset();
    }
    if (FInterBase && FSessionId != 0) {
        std::lock_guard<std::mutex> lock(FDbMutex);
        try {
            OpenOwnConnection();
            // If the delete fails the row stays behind until a later start finds it older than
            // DeadAfterSeconds and removes it.
            uActiveUsers::ExecuteOwn(*FDb, QStringLiteral("delete from tech0001 where IDSESSION_ = ?"), {qint64(FSessionId)});
        } catch (const EFirebirdError&) {
        }
        FSessionId = 0;
    }
    if (FDb) {
        try {
            FDb->Detach();
        } catch (const EFirebirdError&) {
        }
        FDb.reset();
    }
}
