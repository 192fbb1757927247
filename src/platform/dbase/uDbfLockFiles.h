#pragma once
// The shared files of a dBASE data folder through which workstations coordinate:
//  - TDbfTableLock: "<table>.LCK", held exclusively while one program opens, saves or mass
//    deletes that table;
//  - TDbfIdFile: "COMMON.ID", the identifier counters, 4 bytes (signed, little-endian) per
//    table number at offset 4 * number;
//  - TDbfDocumentLock: "DOCUMENTS.LCK", the posting lock (byte 0, holder's name from byte 1:
//    a length byte and up to 31 windows-1251 characters) and the numbering locks
//    (byte 33 + document kind);
//  - TDbfSessionFile: "USERS.DN", 40-byte session slots, each in use while its owner holds
//    the lock of its first byte.
// All locks are byte-range locks of open files: the system drops them when the program ends.
// Waits are bounded; a lock not obtained is reported, never assumed.
#include "platform/dbase/uDbfOfdLock.h"
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace dbase {

class TDbfTableLock
{
public:
    explicit TDbfTableLock(const QString& lockFilePath);
    ~TDbfTableLock();
    // Takes the lock, waiting at most timeoutMs (-1: the layer's lock timeout). Holding it
    // twice in one program is counted, not refused. False with ErrorText() on failure.
    bool Lock(int timeoutMs = -1);
    void Unlock();
    bool IsLocked() const { return FHeld; }
    const QString& ErrorText() const { return FError; }
    const QString& Path() const { return FPath; }

private:
    QString FPath;
    bool FHeld = false;
    QString FError;
};

class TDbfIdFile
{
public:
    explicit TDbfIdFile(const QString& path);
    // The counter of a table: advanced by 1 and returned (advance), or just read. -1 when the
    // file could not be opened or locked in time (ErrorCode(), ErrorText()).
    int NextTableId(int tableNumber, bool advance);
    bool SetTableIdCounter(int tableNumber, int value);
    int ErrorCode() const { return FErrorCode; }
    // "Ошибка открытия файла ID. Код ошибки - <code>"
    QString ErrorText() const;
    const QString& Path() const { return FPath; }

private:
    bool OpenLocked(TDbfFile& f);
    QString FPath;
    int FErrorCode = 0;
};

class TDbfDocumentLock
{
public:
    static constexpr int PostingKind = 9999;
    enum TResult { lrAcquired, lrHeldByOther, lrOpenFailed, lrLockFailed };

    explicit TDbfDocumentLock(const QString& path);
    ~TDbfDocumentLock();
    // Takes the posting lock (kind 9999) or the numbering lock of a document kind, releasing
    // whatever this object held before. On the posting lock the user's name is written.
    TResult Acquire(int kind, const QString& userName);
    // False when no lock file was open.
    bool Release();
    bool IsHeld() const { return FFile.IsOpen(); }
    // The kind of the last Acquire (what is held while IsHeld).
    int Kind() const { return FLastKind; }
    // After a refusal: the holder's name (posting lock), the system error code, and the text
    // to show the user with its caption.
    const QString& HolderName() const { return FHolder; }
    int ErrorCode() const { return FErrorCode; }
    QString MessageText() const;
    QString MessageCaption() const;
    const QString& Path() const { return FPath; }

    static int64_t ByteOf(int kind) { return kind == PostingKind ? 0 : 33 + int64_t(kind); }

private:
    QString FPath;
    TDbfFile FFile;
    TResult FLast = lrAcquired;
    int FLastKind = 0;
    QString FHolder;
    int FErrorCode = 0;
};

struct TDbfSessionRecord
{
    uint32_t UserId = 0;
    QDateTime Registered;
    QString ComputerName;   // up to 12 characters
    QString ProgramVersion; // up to 10 characters
    int Slot = -1;

    QByteArray ToBytes() const;                       // the 40 bytes of a slot
    static TDbfSessionRecord FromBytes(const QByteArray& slot, int index);
};

class TDbfSessionFile
{
public:
    static constexpr int SlotSize = 40;
    enum TCheck { scAllowed, scExclusiveRefused, scBusyExclusive, scError };

    explicit TDbfSessionFile(const QString& path);
    ~TDbfSessionFile();
    // Opens the file (creating it when missing) for a shared or exclusive session. A
    // conflict with the sessions of other programs is refused with the texts of the start.
    TCheck CheckStartAllowed(bool exclusive);
    QString MessageText() const;
    // Writes the session into the first free slot and, outside exclusive mode, locks it.
    bool RegisterSession(const TDbfSessionRecord& record);
    bool SetSessionUser(uint32_t userId);
    // Switches the open file between shared and exclusive use in one step (the lock is
    // converted, never dropped, so no other program can start in between). False, nothing
    // changed, while another program holds the file.
    bool SwitchShareMode(bool exclusive);
    // This session first, then every slot another program holds.
    std::vector<TDbfSessionRecord> ListSessions();
    int SlotIndex() const { return FSlot; }
    void Close();

    static double ToDelphiDate(const QDateTime& dt);
    static QDateTime FromDelphiDate(double d);

private:
    QString FPath;
    TDbfFile FFile;
    bool FExclusive = false;
    int FSlot = 0;
    TDbfSessionRecord FRecord;
    TCheck FLast = scAllowed;
    int FErrorCode = 0;
};

} // namespace dbase
