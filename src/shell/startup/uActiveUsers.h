#pragma once
// TActiveUsers: the session registry. Every running copy of the program that works on a
// configuration records its session where the other copies see it, a start that conflicts with
// exclusive mode is refused, and the record is removed when the program ends.
//  - Firebird: one row per session in TECH0001. A heart-beat thread of its own, with its own
//    connection, refreshes the row's time tick every HeartBeatMs; a row counts as dead only when
//    it missed several beats (DeadAfterSeconds), so a session whose window thread is busy is
//    never taken for dead.
//  - dBASE: the 40-byte slots of "USERS.DN" in the data folder (platform/dbase).

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TAppConsoleCustom;
class TFbDatabase;
namespace dbase { class TDbfSessionFile; }

struct TActiveSession
{
    quint32 UserId = 0;
    QString Date;          // "dd.MM.yyyy"
    QString Time;          // "hh:mm:ss"
    QString ComputerName;
    QString ProgramVersion;
    bool Exclusive = false;
    bool Reboot = false;   // the program has been asked to end (REBOOT_ = "1")
    quint32 SessionId = 0;
    int TimeTick = 0;
};

class TActiveUsers : public QObject
{
    Q_OBJECT
public:
    static constexpr int HeartBeatMs = 5000;
    static constexpr int DeadAfterSeconds = 3 * HeartBeatMs / 1000;
    // How long a statement on the session table waits while a start holds the table.
    static int LockWaitSeconds;

    explicit TActiveUsers(TAppConsoleCustom& console, QObject* parent = nullptr);
    ~TActiveUsers() override;

    // False when this start must not go on (the user has been told why). On Firebird an admitted
    // start's row is written in the same transaction as the check, under the session table's
    // reservation, so two starts that meet never both pass.
    bool CheckStartAllowed();
    // Registers the session (Firebird: the heart-beat of the row the check wrote); false when
    // the start must end.
    bool RegisterSession();
    // Runs `work` while this registry holds no attachment of its own (its next use attaches
    // again); the heart-beat waits meanwhile.
    void WithoutOwnConnection(const std::function<void()>& work);
    // Records the logged-in user in the session's record.
    void SetSessionUser(quint32 userId);
    // Changes the exclusive mode of this session (the active-users window). Firebird: the flag of
    // its row, to exclusive only while no other session is registered, checked and changed in one
    // transaction holding the session table. dBASE: the session file's lock, converted in place.
    // False (nothing changed) otherwise or on an error.
    bool SetExclusive(bool exclusive);
    // The sessions of the configuration: dBASE this session first, then the slots held by other
    // programs; Firebird the rows of TECH0001.
    std::vector<TActiveSession> ListSessions();
    // One heart-beat: refreshes the row, inserting it again when it is gone (the restructuring
    // calls it after recreating the session table). False when the database refused it.
    bool UpdateSessionRow();
    // The restructuring holds the heart-beat while it rebuilds the session table.
    void SuspendHeartBeat();
    void ResumeHeartBeat();
    // Ends the session (also done by the destructor); no heart-beat runs afterwards.
    void EndSession();

    bool Registered() const { return FSessionId != 0; }
    quint32 SessionId() const { return FSessionId; }
    int SlotIndex() const;
    bool HeartBeatRunning() const { return FThread.joinable() && !FThreadEnded.load(); }
    // The session record as registered.
    const TActiveSession& Record() const { return FRecord; }

    // The statement that deletes dead rows (parameter: the dead-after seconds).
    static QString DeadRowsStatement();
    // The seconds-since-midnight expression of the database server's clock.
    static QString ServerSecondsExpression();

private:
    TAppConsoleCustom& FConsole;
    TActiveSession FRecord;
    bool FInterBase = false;
    bool FExclusive = false;
    bool FSkipped = false;   // the database is being created, replaced or converted
    quint32 FSessionId = 0;
    std::unique_ptr<dbase::TDbfSessionFile> FSessionFile;

    // Firebird: the registry's own connection, used by the heart-beat thread and the main thread
    // under FDbMutex.
    std::unique_ptr<TFbDatabase> FDb;
    std::mutex FDbMutex;
    std::thread FThread;
    std::mutex FWaitMutex;
    std::condition_variable FWake;
    bool FStop = false;
    bool FSuspended = false;
    std::atomic<bool> FThreadEnded{false};

    void OpenOwnConnection();
    static QString InsertStatement();
    QVariantList InsertParams() const;
    bool InsertSessionRow();
    void HeartBeatLoop();
    void StopHeartBeat();
};
