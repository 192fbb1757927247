#pragma once
// The memo companion of a table (".DBT", the dBASE IV layout that levels 4 and 7 share):
// block 0 holds the next free block and the block size; each memo starts a run of blocks
// with FF FF 08 00, its length (8 + the data) and the data. Changed memos are appended;
// packing the table compacts the file.
#include "platform/dbase/uDbfOfdLock.h"
#include <QByteArray>
#include <QString>
#include <vector>

namespace dbase {

class TDbfMemoFile
{
public:
    static constexpr int DefaultBlockSize = 512;
    // The longest memo read: one with a length (limited by the file's size as well), and
    // one of the old kind that runs to its terminator.
    static constexpr uint32_t MaxMemoBytes = 0x7FFF0000u;
    static constexpr uint32_t MaxOldMemoBytes = 16u << 20;
    static void Create(const QString& path, const QString& tableBaseName, int blockSize = DefaultBlockSize);

    bool Open(const QString& path, bool readWrite);
    void Close() { FFile.Close(); }
    bool IsOpen() const { return FFile.IsOpen(); }
    const QString& Path() const { return FFile.Path(); }
    TDbfFile& File() { return FFile; }

    // Reads the memo at the block; an empty array for block 0. Throws on a damaged block.
    QByteArray Read(uint32_t block);
    // Header values as stored on disk (refreshed by ReadHeader). Throws on a damaged header:
    // a next free block of 0 or beyond the end of the file.
    void ReadHeader();
    // Moves next on by the blocks of a memo; false when block numbers would run out.
    static bool Reserve(uint32_t& next, uint32_t blocks);
    uint32_t NextFreeBlock() const { return FNextFree; }
    int BlockSize() const { return FBlockSize; }
    // Builds the bytes of a memo stored at the given block: header, data, terminator, padding
    // to whole blocks. blocksUsed tells how many blocks it takes.
    QByteArray BuildBlocks(const QByteArray& data, uint32_t& blocksUsed) const;
    // Writes the "next free block" header field.
    bool WriteNextFree(uint32_t next);

private:
    TDbfFile FFile;
    uint32_t FNextFree = 1;
    int FBlockSize = DefaultBlockSize;
};

} // namespace dbase
