/*
 * Reads and writes compound documents held whole in memory. The reader's constructor does the
 * structural work in a fixed order: header fields, the list of FAT sectors, the FAT itself, the
 * directory, and last the mini FAT with the mini stream, because each step reads through what the
 * earlier ones loaded. Later lookups scan the directory entries, and ReadStream follows one chain
 * through the FAT or the mini FAT, depending on the stream's size. The writer first computes the
 * place of every sector and then fills one buffer laid out as header, stream data, directory, FAT
 * and DIFAT. Damaged input ends in ECompoundFileError.
 */
#include "platform/xls/uCompoundFile.h"

#include "platform/limits/uWorkCount.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <set>

namespace uCompoundFile {

namespace {
// These marks share the number space of sectors: they stand in a FAT slot, or in a link, where a
// sector number could stand.
constexpr quint32 cfbFree = 0xFFFFFFFF;
constexpr quint32 cfbEndOfChain = 0xFFFFFFFE;
constexpr quint32 cfbFatSect = 0xFFFFFFFD;
constexpr quint32 cfbDifSect = 0xFFFFFFFC;
// The highest number that can be a real sector; one comparison with it rejects all the marks
// above.
constexpr quint32 cfbMaxRegSect = 0xFFFFFFFA;
const unsigned char cfbSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Takes the bounds check for header, table and directory reads, so a truncated file ends in an
// exception and not in a read past the buffer.
quint32 cfbU32(const QByteArray& d, qsizetype pos)
{
    if (pos < 0 || pos + 4 > d.size())
        throw ECompoundFileError(QStringLiteral("Файл повреждён: выход за пределы файла."));
    return qFromLittleEndian<quint32>(d.constData() + pos);
}
quint16 cfbU16(const QByteArray& d, qsizetype pos)
{
    if (pos < 0 || pos + 2 > d.size())
        throw ECompoundFileError(QStringLiteral("Файл повреждён: выход за пределы файла."));
    return qFromLittleEndian<quint16>(d.constData() + pos);
}
[[noreturn]] void cfbDamaged()
{
    throw ECompoundFileError(QStringLiteral("Файл повреждён: нарушена структура составного документа."));
}
// Unlike the readers, these do not check the position: the buffer must already have its full size.
void cfbPut32(QByteArray& d, qsizetype pos, quint32 v) { qToLittleEndian<quint32>(v, d.data() + pos); }
void cfbPut16(QByteArray& d, qsizetype pos, quint16 v) { qToLittleEndian<quint16>(v, d.data() + pos); }
} // namespace

// 512 bytes are the whole header, so a true result also means that the constructor's fixed offsets
// exist; the last one, 76 + 4 * 108, ends exactly at 512.
bool IsCompoundFile(const QByteArray& data)
{
    return data.size() >= 512 && std::memcmp(data.constData(), cfbSignature, 8) == 0;
}

TCompoundReader::TCompoundReader(const QByteArray& data) : Data(data)
{
    if (!IsCompoundFile(Data))
        throw ECompoundFileError(QStringLiteral("Файл не является книгой Excel: нет заголовка составного документа."));
    // Both fields are powers of two: 9 means sectors of 512 bytes, 12 means 4096.
    SectorShift = cfbU16(Data, 30);
    MiniShift = cfbU16(Data, 32);
    // Keeps the shifts below in range. The least sector, 128 bytes, still holds one directory
    // entry, and a mini sector must be smaller than a regular one.
    if (SectorShift < 7 || SectorShift > 16 || MiniShift < 2 || MiniShift >= SectorShift)
        cfbDamaged();
    const quint32 fatCount = cfbU32(Data, 44);
    const quint32 dirStart = cfbU32(Data, 48);
    MiniCutoff = cfbU32(Data, 56);
    const quint32 miniFatStart = cfbU32(Data, 60);
    const quint32 miniFatCount = cfbU32(Data, 64);
    quint32 difStart = cfbU32(Data, 68);
    const quint32 difCount = cfbU32(Data, 72);
    const qsizetype sectorSize = qsizetype(1) << SectorShift;
    // No table can take more sectors than the file has, so the counts are checked before loops and
    // reservations use them. A file of 10000 bytes with 512-byte sectors gives 19 + 1 = 20.
    const quint64 maxSectors = quint64(Data.size()) / quint64(sectorSize) + 1;
    if (fatCount > maxSectors || difCount > maxSectors || miniFatCount > maxSectors)
        cfbDamaged();

    // Sector numbers of the allocation table: 109 in the header, the rest in DIFAT sectors.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(cfbU32(Data, 76 + 4 * i));
    // DIFAT sectors already visited; a link back to one of them is damage.
    std::set<quint32> seen;
    const int perSector = int(sectorSize / 4);
    for (quint32 n = 0; n < difCount && fatSectors.size() < fatCount; ++n) {
        if (difStart > cfbMaxRegSect || !seen.insert(difStart).second)
            cfbDamaged();
        const QByteArray s = Sector(difStart);
        for (int i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(cfbU32(s, 4 * i));
        // The last slot of a DIFAT sector is the link to the next one, which is why the loop above
        // stops at perSector - 1: 127 numbers in a 512-byte sector.
        difStart = cfbU32(s, 4 * (perSector - 1));
    }
    if (fatSectors.size() < fatCount)
        cfbDamaged();
    // The sectors are joined in list order, so Fat[n] is the sector that follows sector n in its
    // chain.
    Fat.reserve(fatSectors.size() * perSector);
    for (quint32 fs : fatSectors) {
        const QByteArray s = Sector(fs);
        for (int i = 0; i < perSector; ++i)
            Fat.push_back(cfbU32(s, 4 * i));
    }

    // Directory.
    const QByteArray dir = ReadChain(dirStart, 0, false);
    for (qsizetype pos = 0; pos + 128 <= dir.size(); pos += 128) {
        Entry e;
        const int nameBytes = cfbU16(dir, pos + 64);
        // The stored length is in bytes and counts the closing zero: "Workbook" has 18, and 18 / 2
        // - 1 gives 8 characters. With a length out of range the entry stays, but without a name.
        if (nameBytes >= 2 && nameBytes <= 64)
            e.Name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + pos),
                                        nameBytes / 2 - 1);
        e.Type = static_cast<unsigned char>(dir.at(pos + 66));
        e.Start = cfbU32(dir, pos + 116);
        e.Size = cfbU32(dir, pos + 120);
        // The upper half of the size counts only with sectors larger than 512 bytes; otherwise the
        // size keeps to 32 bits.
        if (SectorShift > 9)
            e.Size |= quint64(cfbU32(dir, pos + 124)) << 32;
        Entries.push_back(e);
    }
    // Entry 0 must be the root (type 5), since its start and size describe the mini stream.
    if (Entries.empty() || Entries[0].Type != 5)
        cfbDamaged();

    // Mini stream and its allocation table.
    if (miniFatCount > 0 && miniFatStart <= cfbMaxRegSect) {
        // The mini FAT and the mini stream lie in regular sectors themselves, hence false for the
        // mini argument.
        const QByteArray mf = ReadChain(miniFatStart, 0, false);
        for (qsizetype pos = 0; pos + 4 <= mf.size(); pos += 4)
            MiniFat.push_back(cfbU32(mf, pos));
        MiniStream = ReadChain(Entries[0].Start, Entries[0].Size, false);
    }
}

// The header takes the place of one sector, hence index + 1: with 512-byte sectors, sector 3
// starts at byte 2048. The result has the full sector length even at a cut end, where zeros fill
// it up.
QByteArray TCompoundReader::Sector(quint32 index) const
{
    const qsizetype sectorSize = qsizetype(1) << SectorShift;
    const qsizetype pos = (qsizetype(index) + 1) * sectorSize;
    if (index > cfbMaxRegSect || pos + sectorSize > Data.size()) {
        // The last sector of a file may be cut short; anything beyond the file is damage.
        if (index <= cfbMaxRegSect && pos < Data.size())
            return Data.mid(pos).leftJustified(sectorSize, '\0');
        cfbDamaged();
    }
    return Data.mid(pos, sectorSize);
}

// A size of 0 means the length is unknown: the chain is followed to its end mark and returned
// whole. With a size given, the result has exactly that many bytes, and a chain that ends sooner
// is damage.
QByteArray TCompoundReader::ReadChain(quint32 start, quint64 size, bool mini) const
{
    const std::vector<quint32>& table = mini ? MiniFat : Fat;
    const qsizetype unit = qsizetype(1) << (mini ? MiniShift : SectorShift);
    // A chain visits each sector of the file (or of the mini stream) at most once: one that
    // comes back to a sector, or runs past the sectors there are, is damage. So nothing read
    // here is ever larger than the file.
    const qsizetype area = mini ? MiniStream.size() : Data.size() - (qsizetype(1) << SectorShift);
    // Rounding up counts a last sector that is cut short: a file of 2000 bytes has 1488 after the
    // header, which makes 3 sectors of 512. The table's own length limits the number too, so
    // table[cur] stays in range.
    const std::size_t units = std::min<std::size_t>(table.size(), std::size_t(std::max<qsizetype>(0, (area + unit - 1) / unit)));
    std::vector<bool> visited(units, false);
    QByteArray out;
    quint32 cur = start;
    while (cur != cfbEndOfChain) {
        if (cur >= units || visited[cur])
            cfbDamaged();
        visited[cur] = true;
        limits::CountWork(limits::TWork::CompoundSectorsRead);
        if (mini) {
            // Mini sectors count from the start of the mini stream, with no header to skip, and a
            // cut one is not filled up as in Sector.
            const qsizetype pos = qsizetype(cur) * unit;
            if (pos + unit > MiniStream.size())
                cfbDamaged();
            out.append(MiniStream.constData() + pos, unit);
        } else {
            out.append(Sector(cur));
        }
        // Stops before looking at the next link, so what follows the last needed sector does not
        // matter.
        if (size > 0 && quint64(out.size()) >= size)
            break;
        cur = table[cur];
    }
    if (size > 0) {
        if (quint64(out.size()) < size)
            cfbDamaged();
        out.truncate(qsizetype(size));
    }
    return out;
}

QStringList TCompoundReader::StreamNames() const
{
    QStringList names;
    for (const Entry& e : Entries)
        if (e.Type == 2)
            names << e.Name;
    return names;
}

bool TCompoundReader::HasStream(const QString& name) const
{
    for (const Entry& e : Entries)
        if (e.Type == 2 && e.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first entry with a matching name wins, by the same comparison as in HasStream.
QByteArray TCompoundReader::ReadStream(const QString& name) const
{
    for (const Entry& e : Entries) {
        if (e.Type != 2 || e.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Must return here, because ReadChain would take a size of 0 as "read the whole chain".
        if (e.Size == 0)
            return {};
        if (e.Size > quint64(Data.size()) * 2 + 4096)
            cfbDamaged();
        // The header's cut-off decides where the stream lies: shorter ones in the mini stream, the
        // rest in regular sectors.
        return ReadChain(e.Start, e.Size, e.Size < MiniCutoff);
    }
    throw ECompoundFileError(QStringLiteral("В файле нет потока \"%1\".").arg(name));
}

QByteArray WriteCompoundFile(const std::vector<std::pair<QString, QByteArray>>& unsortedStreams)
{
    // Siblings of the directory stand in the order of the format: shorter names first,
    // then by the upper-case names; they are chained to the right in that order.
    std::vector<std::pair<QString, QByteArray>> streams = unsortedStreams;
    std::sort(streams.begin(), streams.end(), [](const auto& a, const auto& b) {
        if (a.first.size() != b.first.size())
            return a.first.size() < b.first.size();
        return a.first.toUpper() < b.first.toUpper();
    });
    constexpr qsizetype sectorSize = 512;
    constexpr quint32 perSector = 128;
    // Streams are kept out of the mini stream: short ones are padded up to the cut-off.
    std::vector<QByteArray> bodies;
    std::vector<quint32> starts;
    quint32 next = 0;
    for (const auto& s : streams) {
        QByteArray b = s.second;
        // At 4096 bytes the reader's test against the cut-off sends the stream to the regular FAT.
        // The padded size is the one recorded, so a stream of 100 bytes reads back as 4096 with
        // zeros at the end.
        if (b.size() < 4096)
            b.append(QByteArray(4096 - b.size(), '\0'));
        starts.push_back(next);
        // Streams lie one after another without gaps; 5000 bytes take 10 sectors.
        next += quint32((b.size() + sectorSize - 1) / sectorSize);
        bodies.push_back(b);
    }
    const quint32 dataSectors = next;
    const quint32 dirEntries = quint32(streams.size()) + 1;
    // One more entry for the root, four entries to a sector: 4 streams make 5 entries and 2
    // sectors.
    const quint32 dirSectors = (dirEntries + 3) / 4;
    // FAT and DIFAT sizes depend on each other: grow until they cover everything.
    quint32 fatSectors = 1, difSectors = 0;
    // With 127 data sectors and 1 of directory, the first pass finds 129 sectors and needs 2 FAT
    // sectors; the second finds 130, still needs 2, and the loop ends.
    for (;;) {
        const quint32 total = dataSectors + dirSectors + fatSectors + difSectors;
        const quint32 needFat = (total + perSector - 1) / perSector;
        // The header lists 109 FAT sectors and each DIFAT sector 127 more: 110 need one DIFAT
        // sector, 237 need two.
        const quint32 needDif = needFat > 109 ? (needFat - 109 + perSector - 2) / (perSector - 1) : 0;
        if (needFat == fatSectors && needDif == difSectors)
            break;
        fatSectors = needFat;
        difSectors = needDif;
    }
    const quint32 dirStart = dataSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difStart = fatStart + fatSectors;
    const quint32 total = difStart + difSectors;

    std::vector<quint32> fat(std::size_t(fatSectors) * perSector, cfbFree);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const quint32 n = quint32((bodies[i].size() + sectorSize - 1) / sectorSize);
        for (quint32 k = 0; k < n; ++k)
            fat[starts[i] + k] = k + 1 < n ? starts[i] + k + 1 : cfbEndOfChain;
    }
    for (quint32 k = 0; k < dirSectors; ++k)
        fat[dirStart + k] = k + 1 < dirSectors ? dirStart + k + 1 : cfbEndOfChain;
    // FAT and DIFAT sectors are not chained through the FAT; they only carry their mark, so that
    // they do not count as free.
    for (quint32 k = 0; k < fatSectors; ++k)
        fat[fatStart + k] = cfbFatSect;
    for (quint32 k = 0; k < difSectors; ++k)
        fat[difStart + k] = cfbDifSect;

    QByteArray out(qsizetype(total + 1) * sectorSize, '\0');
    // Header.
    std::memcpy(out.data(), cfbSignature, 8);
    cfbPut16(out, 24, 0x003E);
    cfbPut16(out, 26, 0x0003);
    cfbPut16(out, 28, 0xFFFE);
    // These shifts stand for the 512-byte sectors used throughout this function and for mini
    // sectors of 64 bytes; the first must change together with sectorSize.
    cfbPut16(out, 30, 9);
    cfbPut16(out, 32, 6);
    cfbPut32(out, 44, fatSectors);
    cfbPut32(out, 48, dirStart);
    cfbPut32(out, 56, 4096);
    cfbPut32(out, 60, cfbEndOfChain);
    cfbPut32(out, 64, 0);
    cfbPut32(out, 68, difSectors ? difStart : cfbEndOfChain);
    cfbPut32(out, 72, difSectors);
    for (quint32 i = 0; i < 109; ++i)
        cfbPut32(out, 76 + 4 * i, i < fatSectors ? fatStart + i : cfbFree);
    // DIFAT sectors: the FAT sector numbers past the first 109, chained.
    for (quint32 d = 0; d < difSectors; ++d) {
        const qsizetype base = (qsizetype(difStart + d) + 1) * sectorSize;
        for (quint32 i = 0; i < perSector - 1; ++i) {
            // Continues where the previous sector stopped: the second DIFAT sector starts at
            // number 109 + 127 = 236.
            const quint32 idx = 109 + d * (perSector - 1) + i;
            cfbPut32(out, base + 4 * i, idx < fatSectors ? fatStart + idx : cfbFree);
        }
        cfbPut32(out, base + 4 * (perSector - 1), d + 1 < difSectors ? difStart + d + 1 : cfbEndOfChain);
    }
    // Stream data.
    for (std::size_t i = 0; i < bodies.size(); ++i)
        std::memcpy(out.data() + (qsizetype(starts[i]) + 1) * sectorSize, bodies[i].constData(),
                    bodies[i].size());
    // FAT.
    for (std::size_t i = 0; i < fat.size(); ++i)
        cfbPut32(out, (qsizetype(fatStart) + 1) * sectorSize + qsizetype(i) * 4, fat[i]);
    // Directory: the root, then the streams as a right-leaning chain of siblings.
    auto writeEntry = [&](quint32 index, const QString& name, int type, quint32 left, quint32 right,
                          quint32 child, quint32 start, quint32 size) {
        const qsizetype base = (qsizetype(dirStart) + 1) * sectorSize + qsizetype(index) * 128;
        // The name field has 64 bytes: 31 characters and the closing zero, which the length below
        // counts as well.
        const QString n = name.left(31);
        for (int c = 0; c < n.size(); ++c)
            cfbPut16(out, base + 2 * c, n.at(c).unicode());
        cfbPut16(out, base + 64, quint16((n.size() + 1) * 2));
        out[base + 66] = char(type);
        out[base + 67] = 1; // black
        cfbPut32(out, base + 68, left);
        cfbPut32(out, base + 72, right);
        cfbPut32(out, base + 76, child);
        cfbPut32(out, base + 116, start);
        cfbPut32(out, base + 120, size);
    };
    // Unused entries in the last directory sector need explicit empty links, since a zero would
    // point to entry 0, the root.
    for (quint32 i = dirEntries; i < dirSectors * 4; ++i) {
        const qsizetype base = (qsizetype(dirStart) + 1) * sectorSize + qsizetype(i) * 128;
        cfbPut32(out, base + 68, cfbFree);
        cfbPut32(out, base + 72, cfbFree);
        cfbPut32(out, base + 76, cfbFree);
    }
    writeEntry(0, QStringLiteral("Root Entry"), 5, cfbFree, cfbFree, streams.empty() ? cfbFree : 1,
               cfbEndOfChain, 0);
    // Entry numbers are one ahead of stream numbers because of the root: three streams give the
    // chain 1, 2, 3, and the last has no right sibling.
    for (quint32 i = 0; i < streams.size(); ++i)
        writeEntry(i + 1, streams[i].first, 2, cfbFree, i + 1 < streams.size() ? i + 2 : cfbFree, cfbFree,
                   starts[i], quint32(bodies[i].size()));
    return out;
}

} // namespace uCompoundFile
