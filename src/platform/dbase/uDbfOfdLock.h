#pragma once
// Files and byte-range locks shared between processes. The locks are open file description
// locks (F_OFD_SETLK): they belong to one open file, so closing another descriptor of the same
// file in this process does not drop them, and two opens in one process exclude each other
// like two processes do.
#include <QString>
#include <cstdint>

namespace dbase {

class TDbfFile
{
public:
    enum TOpenMode { omRead, omReadWrite, omReadWriteCreate, omCreateNew };
    TDbfFile() = default;
    ~TDbfFile();
    TDbfFile(const TDbfFile&) = delete;
    TDbfFile& operator=(const TDbfFile&) = delete;
    TDbfFile(TDbfFile&& other) noexcept;
    TDbfFile& operator=(TDbfFile&& other) noexcept;

    // Opens the file; false with LastError() set (errno) on failure.
    bool Open(const QString& path, TOpenMode mode);
    void Close();
    bool IsOpen() const { return FFd >= 0; }
    bool ReadOnly() const { return FReadOnly; }
    int Handle() const { return FFd; }
    const QString& Path() const { return FPath; }
    int LastError() const { return FErrno; }

    // Whole reads and writes at an offset; false on a short read or an error.
    bool ReadAt(int64_t offset, void* buf, int64_t len);
    int64_t ReadSomeAt(int64_t offset, void* buf, int64_t len); // bytes read, -1 on error
    bool WriteAt(int64_t offset, const void* buf, int64_t len);
    int64_t Size();
    bool Truncate(int64_t size);
    bool Sync();

    // One attempt at a lock of [offset, offset+len) (len 0: to the end and beyond).
    // Returns 0 when taken, EAGAIN when another open file holds a conflicting lock, else errno.
    int TryLock(int64_t offset, int64_t len, bool exclusive);
    // Waits up to timeoutMs for the lock, retrying with short sleeps. Same results as TryLock.
    int Lock(int64_t offset, int64_t len, bool exclusive, int timeoutMs);
    void Unlock(int64_t offset, int64_t len);
    // What the path names now: 0 this open file, 1 another file, -1 nothing (or unknown).
    int ComparePath(const QString& path) const;
    // True when another open file holds a lock that conflicts with the one described.
    bool IsLockedByOther(int64_t offset, int64_t len, bool exclusive);

private:
    int FFd = -1;
    int FErrno = 0;
    bool FReadOnly = false;
    QString FPath;
};

// How long the layer waits for a lock another workstation holds before it reports the
// table as locked. Tests shorten it.
int DbfLockTimeoutMs();
void SetDbfLockTimeoutMs(int ms);

// Makes the entries of a folder (files created, renamed, removed) durable.
bool DbfSyncDirectory(const QString& folder);

// Text of an errno for messages.
QString DbfSystemErrorText(int err);

} // namespace dbase
