/*
 * Makes programs that share a folder take turns, using byte locks on small files: a lock per
 * table, a file of id counters, a lock for document work and a list of running sessions. Table
 * locks go through a registry shared by the whole process, while the other classes each work on a
 * file of their own. A lock lives as long as its file stays open, so closing the file is how it is
 * given up. Sessions need an order of calls: CheckStartAllowed opens the file and leaves it open,
 * RegisterSession then picks a slot, and SetSessionUser and ListSessions rely on that slot.
 */
#include "platform/dbase/uDbfLockFiles.h"

#include "platform/dbase/uDbfCodePage.h"
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

namespace dbase {

namespace dbflocks {

// One open lock file of this process and the number of TDbfTableLock objects that rely on it. It
// stays in the registry only while Count is above zero.
struct THeld
{
    TDbfFile File;
    int Count = 0;
};

// Guards the registry and the counts in it; Lock and Unlock both take it before they touch either.
QMutex RegistryMutex;
std::map<QString, std::unique_ptr<THeld>>& Registry()
{
    static std::map<QString, std::unique_ptr<THeld>> r;
    return r;
}

// The registry key must be the same for every spelling of a folder, so the folder part is resolved
// through links and "..". The lock file itself may not exist yet, which is why its name is
// appended unresolved. canonicalPath is empty for a missing folder, and the absolute path then
// serves.
QString CanonicalLockPath(const QString& p)
{
    const QFileInfo fi(p);
    const QString dir = fi.absoluteDir().canonicalPath();
    return (dir.isEmpty() ? fi.absolutePath() : dir) + QLatin1Char('/') + fi.fileName();
}

// A short string of a length byte and characters, as the Pascal programs keep names.
QByteArray ShortString(const QString& s, int maxChars)
{
    // cp1251 takes one byte per character, so the result has at most maxChars + 1 bytes: "AB"
    // becomes 02 41 42.
    QByteArray b = DbfEncode(s.left(maxChars), TDbfCodePage::cp1251);
    b.prepend(char(b.size()));
    return b;
}

// Reverses ShortString for bytes read from a file, which may be cut short or hold anything.
QString FromShortString(const QByteArray& b, int maxChars)
{
    if (b.isEmpty())
        return {};
    // The length byte is limited by the field and by the bytes present: a length of 200 in a
    // 13-byte field with maxChars 12 reads 12 characters.
    const int len = std::min<int>({static_cast<unsigned char>(b[0]), maxChars, int(b.size()) - 1});
    return DbfDecode(b.constData() + 1, len, TDbfCodePage::cp1251, false);
}

} // namespace dbflocks

// ---------------------------------------------------------------- <table>.LCK

TDbfTableLock::TDbfTableLock(const QString& lockFilePath) : FPath(dbflocks::CanonicalLockPath(lockFilePath)) {}

TDbfTableLock::~TDbfTableLock() { Unlock(); }

// Locks byte 0 of the lock file for the process, not for the object: a second object with the same
// path joins the lock already held and returns at once. It therefore keeps other processes out,
// but not other threads of this one. A negative timeout means the default one.
bool TDbfTableLock::Lock(int timeoutMs)
{
    if (FHeld)
        Unlock();  // an already held handle is released first
    FError.clear();
    // Held through the wait for the file lock as well, so that another thread asking for the same
    // path finds the finished entry instead of opening the file a second time.
    QMutexLocker guard(&dbflocks::RegistryMutex);
    auto& reg = dbflocks::Registry();
    auto it = reg.find(FPath);
    if (it != reg.end()) {
        ++it->second->Count;
        FHeld = true;
        return true;
    }
    auto held = std::make_unique<dbflocks::THeld>();
    if (!held->File.Open(FPath, TDbfFile::omReadWriteCreate)) {
        FError = QStringLiteral("Не удалось открыть файл блокировки %1: %2").arg(FPath, DbfSystemErrorText(held->File.LastError()));
        return false;
    }
    const int rc = held->File.Lock(0, 1, true, timeoutMs < 0 ? DbfLockTimeoutMs() : timeoutMs);
    if (rc != 0) {
        FError = rc == EAGAIN ? QStringLiteral("Таблица занята другим пользователем (%1)").arg(FPath)
                              : QStringLiteral("Ошибка блокировки %1: %2").arg(FPath, DbfSystemErrorText(rc));
        return false;
    }
    // Registered only once the lock is held; on the failures above, the local object goes away and
    // the registry stays as it was.
    held->Count = 1;
    reg.emplace(FPath, std::move(held));
    FHeld = true;
    return true;
}

void TDbfTableLock::Unlock()
{
    if (!FHeld)
        return;
    // Cleared first, so a repeated call or the destructor after an Unlock does not lower the count
    // twice. The registry entry, with its file, goes when the last holder leaves.
    FHeld = false;
    QMutexLocker guard(&dbflocks::RegistryMutex);
    auto& reg = dbflocks::Registry();
    auto it = reg.find(FPath);
    if (it != reg.end() && --it->second->Count <= 0)
        reg.erase(it);
}

// ---------------------------------------------------------------- COMMON.ID

TDbfIdFile::TDbfIdFile(const QString& path) : FPath(path) {}

QString TDbfIdFile::ErrorText() const
{
    return QStringLiteral("Ошибка открытия файла ID. Код ошибки - ") + QString::number(FErrorCode);
}

// On true the file is open and locked for as long as the caller keeps it open; on false FErrorCode
// tells why.
bool TDbfIdFile::OpenLocked(TDbfFile& f)
{
    FErrorCode = 0;
    if (!f.Open(FPath, TDbfFile::omReadWriteCreate)) {
        FErrorCode = f.LastError();
        return false;
    }
    // The whole file, exclusively: two programs that advance counters take turns.
    const int rc = f.Lock(0, 0, true, DbfLockTimeoutMs());
    if (rc != 0) {
        FErrorCode = rc;
        f.Close();
        return false;
    }
    return true;
}

// Returns the counter of a table, raised by one and stored when advance is set, or -1 on failure
// with the reason in FErrorCode. Reading, adding and writing happen under one lock, so two
// programs cannot be given the same number.
int TDbfIdFile::NextTableId(int tableNumber, bool advance)
{
    if (tableNumber < 0) {
        FErrorCode = EINVAL;
        return -1;
    }
    TDbfFile f;
    if (!OpenLocked(f))
        return -1;
    unsigned char b[4] = {0, 0, 0, 0};
    // Each counter is four bytes, lowest first: table 3 has bytes 12 to 15. Widening before the
    // multiplication keeps a large table number from overflowing an int.
    const int64_t at = int64_t(tableNumber) * 4;
    const int64_t n = f.ReadSomeAt(at, b, 4);
    // Stays 0 when four bytes could not be read, as for a table whose counter lies past the end of
    // the file; its first advanced id is then 1.
    int32_t value = 0;
    if (n == 4)
        value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    if (advance) {
        ++value;
        const uint32_t u = uint32_t(value);
        const unsigned char w[4] = {uchar(u), uchar(u >> 8), uchar(u >> 16), uchar(u >> 24)};
        if (!f.WriteAt(at, w, 4)) {
            FErrorCode = f.LastError();
            return -1;
        }
    }
    return value;
}

// The value stored is the last id given out, not the next: after 100 is set, an advancing
// NextTableId returns 101.
bool TDbfIdFile::SetTableIdCounter(int tableNumber, int value)
{
    if (tableNumber < 0) {
        FErrorCode = EINVAL;
        return false;
    }
    TDbfFile f;
    if (!OpenLocked(f))
        return false;
    const uint32_t u = uint32_t(value);
    const unsigned char w[4] = {uchar(u), uchar(u >> 8), uchar(u >> 16), uchar(u >> 24)};
    if (!f.WriteAt(int64_t(tableNumber) * 4, w, 4)) {
        FErrorCode = f.LastError();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- DOCUMENTS.LCK

TDbfDocumentLock::TDbfDocumentLock(const QString& path) : FPath(path) {}

TDbfDocumentLock::~TDbfDocumentLock() { FFile.Close(); }

// Tries once, without waiting. Any lock this object already holds is given up first, even one of
// another kind. The outcome is kept for MessageText and MessageCaption.
TDbfDocumentLock::TResult TDbfDocumentLock::Acquire(int kind, const QString& userName)
{
    FFile.Close();
    FHolder.clear();
    FErrorCode = 0;
    FLastKind = kind;
    if (!FFile.Open(FPath, TDbfFile::omReadWriteCreate)) {
        FErrorCode = FFile.LastError();
        return FLast = lrOpenFailed;
    }
    const int64_t at = ByteOf(kind);
    const int rc = FFile.TryLock(at, 1, true);
    if (rc == EAGAIN) {
        // Only this kind stores its holder's name, in bytes 1 to 32, so only here can the message
        // say who is in the way. A failed or short read leaves the name empty or cut.
        if (kind == PostingKind) {
            QByteArray name(32, '\0');
            const int64_t n = FFile.ReadSomeAt(1, name.data(), 32);
            name.truncate(int(std::max<int64_t>(0, n)));
            FHolder = dbflocks::FromShortString(name, 31).trimmed();
        }
        FFile.Close();
        return FLast = lrHeldByOther;
    }
    if (rc != 0) {
        FErrorCode = rc;
        FFile.Close();
        return FLast = lrLockFailed;
    }
    if (kind == PostingKind) {
        QByteArray name = dbflocks::ShortString(userName, 31);
        // Zeros fill the field to 32 bytes, so nothing remains of a longer name written earlier.
        // ShortString gives at most 32 bytes here, so the count is not negative.
        name.append(QByteArray(32 - name.size(), '\0'));
        if (!FFile.WriteAt(1, name.constData(), 32) || !FFile.Sync()) {
            FErrorCode = FFile.LastError();
            // Without its name stored the lock is not kept: closing the file gives it up, and the
            // caller sees a failure.
            FFile.Close();
            return FLast = lrLockFailed;
        }
    }
    return FLast = lrAcquired;
}

// False when nothing was held. The last result is left alone, so the message texts still describe
// the last Acquire.
bool TDbfDocumentLock::Release()
{
    if (!FFile.IsOpen())
        return false;
    FFile.Close();
    return true;
}

QString TDbfDocumentLock::MessageText() const
{
    switch (FLast) {
    case lrAcquired:
        return {};
    case lrOpenFailed:
        return QStringLiteral("Ошибка при открытии файла блокировки - ") + QString::number(FErrorCode);
    case lrLockFailed:
        return QStringLiteral("Ошибка при блокировке - ") + QString::number(FErrorCode);
    case lrHeldByOther:
        if (FLastKind == PostingKind)
            return QStringLiteral("Система может одновременно проводить только один документ!\r\n"
                                  "В текущий момент документ проводит пользователь ")
                   + FHolder + QStringLiteral("\r\nповторите попытку через несколько секунд!");
        return QStringLiteral("Система может одновременно контролировать уникальность документа,\r\n"
                              "записываемого только одним пользователем!\r\n"
                              "Повторите попытку через несколько секунд!");
    }
    return {};
}

QString TDbfDocumentLock::MessageCaption() const
{
    return FLast == lrHeldByOther ? QStringLiteral("Контроль данных") : QStringLiteral("Блокировка документа");
}

// ---------------------------------------------------------------- USERS.DN

namespace dbflocks {
// The byte lies far beyond any slot, so its lock does not clash with the slot locks; a lock may
// cover bytes past the end of a file.
constexpr int64_t ShareRegion = int64_t(1) << 62;  // emulates opening with or without sharing
}

// Whole days since 30 December 1899 plus the fraction of the day: 1 January 1900 at 18:00 gives
// 2.75.
double TDbfSessionFile::ToDelphiDate(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0.0;  // no time given: the zero date, as in an empty slot
    const qint64 days = dt.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime TDbfSessionFile::FromDelphiDate(double d)
{
    const double whole = std::floor(d);
    // The comparison is negated so that NaN, for which every comparison is false, is turned away
    // along with huge values before the conversion to an integer.
    if (!(std::fabs(whole) < 1e8))
        return {};  // not a time any session wrote
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    const int ms = int(std::llround((d - whole) * 86400000.0));
    // A fraction just below one can round up to 86400000 ms, which is no valid time of day, so it
    // is held at the last millisecond.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(std::min(ms, 86399999)));
}

// Numbers are stored lowest byte first: the user id at 4, the time at 8, then the computer name at
// 16 and the version at 29, each behind its length byte. The name takes at most 13 bytes and so
// ends before the version. Bytes not set here stay zero. FromBytes must use the same offsets.
QByteArray TDbfSessionRecord::ToBytes() const
{
    QByteArray b(TDbfSessionFile::SlotSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    p[4] = uchar(UserId);
    p[5] = uchar(UserId >> 8);
    p[6] = uchar(UserId >> 16);
    p[7] = uchar(UserId >> 24);
    const double d = TDbfSessionFile::ToDelphiDate(Registered);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        p[8 + i] = uchar(bits >> (8 * i));
    const QByteArray comp = dbflocks::ShortString(ComputerName, 12);
    std::memcpy(p + 16, comp.constData(), size_t(comp.size()));
    const QByteArray ver = dbflocks::ShortString(ProgramVersion, 10);
    std::memcpy(p + 29, ver.constData(), size_t(ver.size()));
    return b;
}

TDbfSessionRecord TDbfSessionRecord::FromBytes(const QByteArray& slot, int index)
{
    TDbfSessionRecord r;
    r.Slot = index;
    // Too few bytes give a record with nothing but its slot number set.
    if (slot.size() < TDbfSessionFile::SlotSize)
        return r;
    const auto* p = reinterpret_cast<const unsigned char*>(slot.constData());
    r.UserId = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(p[8 + i]) << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    r.Registered = std::isfinite(d) ? TDbfSessionFile::FromDelphiDate(d) : QDateTime();
    r.ComputerName = dbflocks::FromShortString(slot.mid(16, 13), 12);
    r.ProgramVersion = dbflocks::FromShortString(slot.mid(29, 11), 10);
    return r;
}

TDbfSessionFile::TDbfSessionFile(const QString& path) : FPath(path) {}

TDbfSessionFile::~TDbfSessionFile() { Close(); }

void TDbfSessionFile::Close() { FFile.Close(); }

// An ordinary session takes a shared lock on the ShareRegion byte and an exclusive one takes it
// exclusively. Ordinary sessions thus run side by side, while an exclusive one starts only when no
// other session is there and then keeps the rest out. On success the file stays open to hold that
// lock.
TDbfSessionFile::TCheck TDbfSessionFile::CheckStartAllowed(bool exclusive)
{
    FExclusive = exclusive;
    FErrorCode = 0;
    FFile.Close();
    if (!FFile.Open(FPath, TDbfFile::omReadWriteCreate)) {
        FErrorCode = FFile.LastError();
        return FLast = scError;
    }
    const int rc = FFile.TryLock(dbflocks::ShareRegion, 1, exclusive);
    if (rc == 0)
        return FLast = scAllowed;
    FFile.Close();
    if (rc == EAGAIN)
        return FLast = exclusive ? scExclusiveRefused : scBusyExclusive;
    FErrorCode = rc;
    return FLast = scError;
}

bool TDbfSessionFile::SwitchShareMode(bool exclusive)
{
    if (!FFile.IsOpen())
        return false;
    if (exclusive == FExclusive)
        return true;
    // Becoming exclusive is refused while another session holds the byte; FExclusive then keeps
    // its old value.
    if (FFile.TryLock(dbflocks::ShareRegion, 1, exclusive) != 0)
        return false;
    // A shared session holds its slot, so that the others list it.
    if (!exclusive)
        FFile.TryLock(int64_t(FSlot) * SlotSize, 1, true);
    FExclusive = exclusive;
    return true;
}

QString TDbfSessionFile::MessageText() const
{
    switch (FLast) {
    case scAllowed: return {};
    case scExclusiveRefused: return QStringLiteral("Монопольный режим не доступен! В системе работают пользователи!");
    case scBusyExclusive: return QStringLiteral("Система занята пользователем с монопольными правами доступа!");
    case scError: return QStringLiteral("Ошибка компонента активные пользователи - ") + QString::number(FErrorCode);
    }
    return {};
}

bool TDbfSessionFile::RegisterSession(const TDbfSessionRecord& record)
{
    if (!FFile.IsOpen())
        return false;
    FRecord = record;
    const int64_t size = FFile.Size();
    // Looks for a slot no running session has locked, starting at the current FSlot; bytes left by
    // an ended session are simply overwritten. When all are taken, the first position at or past
    // the end of the file is used.
    for (;; ++FSlot) {
        const int64_t at = int64_t(FSlot) * SlotSize;
        if (at >= size)
            break;  // appended
        // An exclusive session only tests the slots and locks none of them; SwitchShareMode takes
        // the slot's lock when it becomes shared.
        if (FExclusive) {
            if (!FFile.IsLockedByOther(at, 1, true))
                break;
            continue;
        }
        if (FFile.TryLock(at, 1, true) == 0)
            break;  // free; the lock taken here is kept
    }
    // Kept as stored: names cut to the lengths of the slot.
    const QByteArray b = FRecord.ToBytes();
    FRecord = TDbfSessionRecord::FromBytes(b, FSlot);
    const int64_t at = int64_t(FSlot) * SlotSize;
    // An appended slot has not been locked by the loop. If another session has taken the same slot
    // meanwhile, registration fails here before anything is written.
    if (!FExclusive && FFile.TryLock(at, 1, true) != 0)
        return false;
    return FFile.WriteAt(at, b.constData(), b.size());
}

bool TDbfSessionFile::SetSessionUser(uint32_t userId)
{
    // Changed even when the file is closed, since ListSessions reports this session from FRecord.
    FRecord.UserId = userId;
    if (!FFile.IsOpen())
        return false;
    const QByteArray b = FRecord.ToBytes();
    return FFile.WriteAt(int64_t(FSlot) * SlotSize, b.constData(), b.size());
}

std::vector<TDbfSessionRecord> TDbfSessionFile::ListSessions()
{
    std::vector<TDbfSessionRecord> out;
    // This session comes first, from memory, and its slot is skipped below so that it is not
    // listed twice.
    out.push_back(FRecord);
    if (!FFile.IsOpen())
        return out;
    const int64_t size = FFile.Size();
    QByteArray slot(SlotSize, '\0');
    for (int i = 0; int64_t(i) * SlotSize < size; ++i) {
        // A slot's lock, not its contents, shows that its session is running: an ended session
        // leaves its bytes behind but no lock.
        if (i == FSlot || !FFile.IsLockedByOther(int64_t(i) * SlotSize, 1, true))
            continue;
        if (FFile.ReadSomeAt(int64_t(i) * SlotSize, slot.data(), SlotSize) != SlotSize)
            continue;
        out.push_back(TDbfSessionRecord::FromBytes(slot, i));
    }
    return out;
}

} // namespace dbase
