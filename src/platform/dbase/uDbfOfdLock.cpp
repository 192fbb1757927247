/*
 * Wraps one POSIX descriptor for reads and writes at explicit offsets and for byte-range locks
 * that belong to the open file. Calls interrupted by a signal are retried where files are opened,
 * read, written or locked. Failures of file operations leave their errno in FErrno, whereas
 * TryLock and Lock return theirs directly. Lock is a timed loop around TryLock, and Region fills
 * the structure that all the lock calls pass to fcntl.
 */
#include "platform/dbase/uDbfOfdLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace dbfofd {
std::atomic<int> LockTimeout{10000};
}

int DbfLockTimeoutMs() { return dbfofd::LockTimeout.load(); }
void SetDbfLockTimeoutMs(int ms) { dbfofd::LockTimeout.store(ms); }

QString DbfSystemErrorText(int err)
{
    return QString::number(err) + QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(err)) + QStringLiteral(")");
}

bool DbfSyncDirectory(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Syncing a file does not make its name in the folder durable, so the folder itself is synced
    // through a descriptor of its own.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

TDbfFile::~TDbfFile() { Close(); }

TDbfFile::TDbfFile(TDbfFile&& other) noexcept : FFd(other.FFd), FErrno(other.FErrno), FReadOnly(other.FReadOnly), FPath(other.FPath)
{
    // The descriptor and the locks on it now belong to this object; the source must not close it
    // in its destructor.
    other.FFd = -1;
}

TDbfFile& TDbfFile::operator=(TDbfFile&& other) noexcept
{
    if (this != &other) {
        // Closing drops the locks held on the old file. Without the self-check above, assigning an
        // object to itself would close its own file.
        Close();
        FFd = other.FFd;
        FErrno = other.FErrno;
        FReadOnly = other.FReadOnly;
        FPath = other.FPath;
        other.FFd = -1;
    }
    return *this;
}

bool TDbfFile::Open(const QString& path, TOpenMode mode)
{
    Close();
    FPath = path;
    // A child program must not inherit the descriptor: it would share the open file, and the locks
    // would outlive Close here.
    int flags = O_CLOEXEC;
    switch (mode) {
    case omRead: flags |= O_RDONLY; break;
    case omReadWrite: flags |= O_RDWR; break;
    case omReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
    case omCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    const QByteArray native = QFile::encodeName(path);
    do {
        FFd = ::open(native.constData(), flags, 0666);
    } while (FFd < 0 && errno == EINTR);
    FErrno = FFd < 0 ? errno : 0;
    FReadOnly = mode == omRead;
    return FFd >= 0;
}

void TDbfFile::Close()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

int64_t TDbfFile::ReadSomeAt(int64_t offset, void* buf, int64_t len)
{
    int64_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < len) {
        const ssize_t n = ::pread(FFd, p + done, size_t(len - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FErrno = errno;
            return -1;
        }
        // End of file ends the loop with a short count: asking for 512 bytes at offset 1024 of a
        // 1300-byte file returns 276.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool TDbfFile::ReadAt(int64_t offset, void* buf, int64_t len)
{
    // A short read gives false without setting LastError(), which may still hold an older value.
    return ReadSomeAt(offset, buf, len) == len;
}

bool TDbfFile::WriteAt(int64_t offset, const void* buf, int64_t len)
{
    int64_t done = 0;
    auto* p = static_cast<const char*>(buf);
    while (done < len) {
        const ssize_t n = ::pwrite(FFd, p + done, size_t(len - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FErrno = errno;
            return false;
        }
        done += n;
    }
    return true;
}

int64_t TDbfFile::Size()
{
    struct stat st {};
    if (::fstat(FFd, &st) != 0) {
        FErrno = errno;
        return -1;
    }
    return int64_t(st.st_size);
}

bool TDbfFile::Truncate(int64_t size)
{
    if (::ftruncate(FFd, off_t(size)) != 0) {
        FErrno = errno;
        return false;
    }
    return true;
}

bool TDbfFile::Sync()
{
    if (::fdatasync(FFd) != 0) {
        FErrno = errno;
        return false;
    }
    return true;
}

namespace dbfofd {
struct flock Region(short type, int64_t offset, int64_t len)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(len);
    fl.l_pid = 0;  // required for open file description locks
    return fl;
}
} // namespace dbfofd

int TDbfFile::TryLock(int64_t offset, int64_t len, bool exclusive)
{
    // A region this open file already holds is converted to the new type, not refused. The system
    // demands a descriptor open for writing for an exclusive lock and one open for reading for a
    // shared lock, else the result is EBADF.
    struct flock fl = dbfofd::Region(short(exclusive ? F_WRLCK : F_RDLCK), offset, len);
    for (;;) {
        if (::fcntl(FFd, F_OFD_SETLK, &fl) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        const int err = errno;
        // Both codes mean a conflicting lock, and Lock retries on EAGAIN alone.
        return (err == EACCES || err == EAGAIN) ? EAGAIN : err;
    }
}

int TDbfFile::Lock(int64_t offset, int64_t len, bool exclusive, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    int sleepUs = 200;
    for (;;) {
        const int rc = TryLock(offset, len, exclusive);
        // The time is checked after the attempt, so a timeout of 0 still tries once. Errors other
        // than a conflict return at once, since waiting would not cure them.
        if (rc != EAGAIN || timer.elapsed() >= timeoutMs)
            return rc;
        QThread::usleep(sleepUs);
        // The pauses grow 200, 400, 800, 1600, 3200 and then stay at 5000 microseconds, so short
        // locks are noticed quickly and long ones cost little polling.
        sleepUs = std::min(sleepUs * 2, 5000);
    }
}

void TDbfFile::Unlock(int64_t offset, int64_t len)
{
    struct flock fl = dbfofd::Region(F_UNLCK, offset, len);
    ::fcntl(FFd, F_OFD_SETLK, &fl);
}

int TDbfFile::ComparePath(const QString& path) const
{
    struct stat mine {};
    struct stat now {};
    if (FFd < 0 || ::fstat(FFd, &mine) != 0 || ::stat(QFile::encodeName(path).constData(), &now) != 0)
        return -1;
    // An inode number is unique only within its device, so both must match. The result is 1 when
    // the path was given to a new file while this one stayed open.
    return (mine.st_ino == now.st_ino && mine.st_dev == now.st_dev) ? 0 : 1;
}

bool TDbfFile::IsLockedByOther(int64_t offset, int64_t len, bool exclusive)
{
    struct flock fl = dbfofd::Region(short(exclusive ? F_WRLCK : F_RDLCK), offset, len);
    if (::fcntl(FFd, F_OFD_GETLK, &fl) != 0)
        return false;
    // The query overwrites fl: the type becomes F_UNLCK if the lock could be placed, else fl
    // describes a conflicting lock. Nothing is taken, so the answer may be outdated at once.
    return fl.l_type != F_UNLCK;
}

} // namespace dbase
