#pragma once
// Crafted Excel files that once broke the reader: a compound document whose directory chain
// loops, and a sheet of merged areas each undone by the next. The unit tests make them at full
// size; the fuzz corpus keeps them small (tst_FuzzSeeds).
#include "platform/xls/uXlsBook.h"
#include "platform/xls/uXlsFile.h"

#include <QByteArray>
#include <QtEndian>

namespace hostile {

// A compound document of sectors of 2^shift bytes, `size` bytes long (the header's sector and
// the sectors after it, all zero): every sector of the allocation table is sector 0, so every
// entry of the table names sector 0, and so does the start of the directory. Its chain comes
// back to sector 0 at every step.
inline QByteArray CompoundDirectoryLoop(int shift, qsizetype size)
{
    const qsizetype sector = qsizetype(1) << shift;
    QByteArray b(std::max(size, 2 * sector), '\0');
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(b.data(), signature, 8);
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    put16(24, 0x003E);
    put16(26, shift == 12 ? 4 : 3);
    put16(28, 0xFFFE);
    put16(30, quint16(shift));
    put16(32, 6);
    // As many allocation sectors as the reader takes for a file of this size.
    const quint32 fatSectors = quint32(std::min<qsizetype>(109, b.size() / sector + 1));
    put32(44, fatSectors);
    put32(48, 0);             // the directory starts at sector 0
    put32(56, 4096);
    put32(60, 0xFFFFFFFE);    // no mini allocation table
    put32(64, 0);
    put32(68, 0xFFFFFFFE);    // no further allocation sectors
    put32(72, 0);
    for (quint32 i = 0; i < 109; ++i)
        put32(76 + 4 * int(i), i < fatSectors ? 0 : 0xFFFFFFFF);
    return b;
}

// A book of one sheet with 2n merged areas: n pairs of cells (row r, columns 1-2), then n pairs
// (row r, columns 2-3) that each overlap one of the first; reading merges each pair into one
// area (row r, columns 1-3).
inline uXlsBook::TXlsWorkbook OverlappingMerges(int n)
{
    uXlsBook::TXlsWorkbook book;
    uXlsBook::TXlsSheet s;
    s.Name = QStringLiteral("Лист1");
    for (int r = 1; r <= n; ++r)
        s.Merges.push_back({r, 1, r, 2});
    for (int r = 1; r <= n; ++r)
        s.Merges.push_back({r, 2, r, 3});
    book.Sheets.push_back(s);
    return book;
}

} // namespace hostile
