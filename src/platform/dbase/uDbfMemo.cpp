/*
 * Creates and reads the block file that holds a table's memos, and prepares the bytes of new ones.
 * Open loads the header, and the other methods then compute with its next free block and block
 * size. Appending is left to the caller: BuildBlocks supplies the bytes and the block count,
 * Reserve moves a block number on, and WriteNextFree records the new end of the used blocks. A
 * header or stored length that does not fit the file is thrown as EDbfError.
 */
#include "platform/dbase/uDbfMemo.h"

#include "platform/dbase/uDbfError.h"
#include "platform/limits/uWorkCount.h"
#include <QFileInfo>
#include <cstring>

namespace dbase {

namespace dbfmemo {
inline uint32_t GetLE32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline void PutLE32(unsigned char* p, uint32_t v) { p[0] = uchar(v); p[1] = uchar(v >> 8); p[2] = uchar(v >> 16); p[3] = uchar(v >> 24); }
} // namespace dbfmemo

void TDbfMemoFile::Create(const QString& path, const QString& tableBaseName, int blockSize)
{
    // The header fills one whole block, so the first memo goes to block 1. The zero fill also pads
    // a table name shorter than 8 characters.
    QByteArray head(blockSize, '\0');
    auto* h = reinterpret_cast<unsigned char*>(head.data());
    dbfmemo::PutLE32(h, 1);
    const QByteArray name = tableBaseName.left(8).toLatin1();
    std::memcpy(h + 8, name.constData(), size_t(name.size()));
    h[16] = 0x00; h[17] = 0x00; h[18] = 0x02; h[19] = 0x01;
    h[20] = uchar(blockSize & 0xFF);
    h[21] = uchar(blockSize >> 8);
    TDbfFile f;
    // This open mode keeps the content of an existing file, so Truncate(0) has to empty it before
    // the header is written.
    if (!f.Open(path, TDbfFile::omReadWriteCreate) || !f.Truncate(0) || !f.WriteAt(0, head.constData(), head.size()))
        throw EDbfError(dbeIo, QStringLiteral("Не удалось создать файл примечаний: ") + DbfSystemErrorText(f.LastError()), path);
}

bool TDbfMemoFile::Open(const QString& path, bool readWrite)
{
    if (!FFile.Open(path, readWrite ? TDbfFile::omReadWrite : TDbfFile::omRead))
        return false;
    ReadHeader();
    return true;
}

void TDbfMemoFile::ReadHeader()
{
    unsigned char h[24];
    if (!FFile.ReadAt(0, h, sizeof h))
        throw EDbfError(dbeCorrupt, QStringLiteral("Файл примечаний повреждён: нет заголовка"), FFile.Path());
    FNextFree = dbfmemo::GetLE32(h);
    const int bs = int(h[20]) | int(h[21]) << 8;
    // A size of 1024 is accepted; 1000 is no multiple of 64, so 512 is used instead.
    FBlockSize = (bs >= 64 && bs % 64 == 0) ? bs : DefaultBlockSize;
    // New memos are written at the next free block: it must lie within the file (the last
    // block may be short), or a save would write far beyond the end.
    const int64_t blocks = (FFile.Size() + FBlockSize - 1) / FBlockSize;
    // A next free block equal to the count is valid: the next memo then goes at the end. A file of
    // 1300 bytes in 512-byte blocks has 3 blocks, so 3 passes and 4 is refused.
    if (FNextFree == 0 || int64_t(FNextFree) > blocks)
        throw EDbfError(dbeCorrupt,
                        QStringLiteral("Файл примечаний повреждён: следующий свободный блок %1 за концом файла (блоков %2)")
                            .arg(FNextFree)
                            .arg(blocks),
                        FFile.Path());
}

bool TDbfMemoFile::Reserve(uint32_t& next, uint32_t blocks)
{
    // Compared by subtraction because next + blocks could wrap round to a low block number. On
    // refusal next keeps its value.
    if (blocks > UINT32_MAX - next)
        return false;
    next += blocks;
    return true;
}

QByteArray TDbfMemoFile::Read(uint32_t block)
{
    if (block == 0)
        return {};
    limits::CountWork(limits::TWork::MemoReads);
    const int64_t pos = int64_t(block) * FBlockSize;
    unsigned char h[8];
    if (!FFile.ReadAt(pos, h, sizeof h))
        throw EDbfError(dbeCorrupt, QStringLiteral("Файл примечаний повреждён: блок %1 за концом файла").arg(block), FFile.Path());
    if (h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00) {
        const uint32_t total = dbfmemo::GetLE32(h + 4);
        const int64_t size = FFile.Size();
        // A total below 8 would make total - 8 wrap to a huge unsigned number. The end position is
        // summed in 64 bits, so a damaged length cannot wrap past the size check.
        if (total < 8 || pos + int64_t(total) > size || total - 8 > MaxMemoBytes)
            throw EDbfError(dbeCorrupt, QStringLiteral("Файл примечаний повреждён: неверная длина в блоке %1").arg(block), FFile.Path());
        QByteArray data(qsizetype(total - 8), Qt::Uninitialized);
        if (!FFile.ReadAt(pos + 8, data.data(), data.size()))
            throw EDbfError(dbeIo, QStringLiteral("Ошибка чтения файла примечаний"), FFile.Path());
        return data;
    }
    // dBASE III style memo: text up to the 0x1A terminator or the end of the file, and no
    // longer than any memo can be (a damaged file may have a hole of terabytes).
    QByteArray data;
    QByteArray chunk(FBlockSize, Qt::Uninitialized);
    int64_t at = pos;
    for (;;) {
        const int64_t n = FFile.ReadSomeAt(at, chunk.data(), chunk.size());
        if (n <= 0)
            break;
        const int end = QByteArrayView(chunk.constData(), n).indexOf('\x1a');
        if (end >= 0) {
            data.append(chunk.constData(), end);
            break;
        }
        if (data.size() + n > qsizetype(MaxOldMemoBytes))
            throw EDbfError(dbeCorrupt, QStringLiteral("Файл примечаний повреждён: нет конца примечания в блоке %1").arg(block), FFile.Path());
        data.append(chunk.constData(), n);
        at += n;
    }
    return data;
}

QByteArray TDbfMemoFile::BuildBlocks(const QByteArray& data, uint32_t& blocksUsed) const
{
    // Header, data, and a 0x1F terminator that readers which ignore the length stop at.
    const int64_t raw = 8 + int64_t(data.size()) + 1;
    // With 512-byte blocks, 503 bytes of data make 512 with header and terminator and take one
    // block; 504 bytes make 513 and take two.
    blocksUsed = uint32_t((raw + FBlockSize - 1) / FBlockSize);
    QByteArray out(int(blocksUsed) * FBlockSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    p[0] = 0xFF; p[1] = 0xFF; p[2] = 0x08; p[3] = 0x00;
    // The stored length counts the 8 header bytes but not the terminator, so Read returns exactly
    // the data. An empty memo stores 8.
    dbfmemo::PutLE32(p + 4, uint32_t(8 + data.size()));
    std::memcpy(p + 8, data.constData(), size_t(data.size()));
    p[8 + data.size()] = 0x1F;
    return out;
}

bool TDbfMemoFile::WriteNextFree(uint32_t next)
{
    unsigned char b[4];
    dbfmemo::PutLE32(b, next);
    if (!FFile.WriteAt(0, b, 4))
        return false;
    // Changed only after the write succeeded, so memory never runs ahead of the disk.
    FNextFree = next;
    return true;
}

} // namespace dbase
