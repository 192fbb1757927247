/*
 * Gives the benchmarks a lower bound to compare with: one pass that turns the header into a list
 * of field positions, then walks blocks of whole records and decodes each field by its type
 * letter. The decoded values are not returned. They are folded into running totals handed to the
 * benchmark library at the end, so that the compiler cannot drop the decoding.
 */
#pragma once
// The reference of the dBASE reading benchmarks: a minimal decoder in plain C of a table file. It
// reads the file in blocks of 1 MiB and decodes every field of every record that is not deleted
// into reused buffers: texts to UTF-16 (cp866 by a table) without their trailing blanks, numbers to
// integers or doubles, dates to Julian days by arithmetic.

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

struct TCField {
    char type;
    int offset, length, decimals;
};

// Decodes the whole file once; the number of records decoded, -1 when the file cannot be read.
inline int64_t CDecodeTable(const QByteArray& path)
{
    // Two runs of letters are shifted into Unicode, so byte 0x8A becomes 0x41A, the letter К. The
    // bytes between them, 0xB0 to 0xDF, become question marks.
    char16_t cp866[256];
    for (int b = 0; b < 256; ++b)
        cp866[b] = b < 0x80 ? char16_t(b)
                 : b < 0xB0 ? char16_t(0x410 + (b - 0x80))
                 : b >= 0xE0 && b < 0xF0 ? char16_t(0x440 + (b - 0xE0))
                 : b == 0xF0 ? u'Ё' : b == 0xF1 ? u'ё' : u'?';
    FILE* f = std::fopen(path.constData(), "rb");
    unsigned char head[32];
    if (!f || std::fread(head, 1, 32, f) != 32) {
        if (f)
            std::fclose(f);
        return -1;
    }
    const uint32_t count = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
    const int headerLength = head[8] | head[9] << 8, recordLength = head[10] | head[11] << 8;
    std::vector<TCField> fields;
    // Byte 0 of a record is its deletion mark, so the first field starts at 1.
    int offset = 1;
    // One byte is read first because the list ends with a single 0x0D, not with a full descriptor
    // of 32 bytes.
    for (unsigned char d[32]; std::fread(d, 1, 1, f) == 1 && d[0] != 0x0D;) {
        if (std::fread(d + 1, 1, 31, f) != 31)
            break;
        fields.push_back({char(d[11]), offset, d[16], d[17]});
        offset += d[16];
    }
    std::fseek(f, headerLength, SEEK_SET);
    // Rounded down so that no record straddles two blocks: at 95 bytes a record, a block holds
    // 11037.
    const size_t perBlock = (1 << 20) / size_t(recordLength);
    std::vector<char> block(perBlock * size_t(recordLength));
    // A field's length comes from one byte, so 255 characters at most are written here.
    char16_t text[256];
    int64_t rows = 0, chars = 0, days = 0;
    double sum = 0;
    for (uint32_t done = 0; done < count;) {
        const size_t want = std::min<size_t>(perBlock, count - done);
        if (std::fread(block.data(), size_t(recordLength), want, f) != want)
            break;
        done += uint32_t(want);
        for (size_t r = 0; r < want; ++r) {
            const char* rec = block.data() + r * size_t(recordLength);
            if (rec[0] == '*')
                continue;
            ++rows;
            for (const TCField& fd : fields) {
                const char* p = rec + fd.offset;
                switch (fd.type) {
                case 'C': {
                    int n = fd.length;
                    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
                        --n;
                    for (int i = 0; i < n; ++i)
                        text[i] = cp866[static_cast<unsigned char>(p[i])];
                    chars += n;
                    // Nothing reads the text afterwards; without this the conversion could be
                    // optimized away.
                    benchmark::DoNotOptimize(text);
                    break;
                }
                case 'N': {
                    int i = 0;
                    while (i < fd.length && p[i] == ' ')
                        ++i;
                    bool neg = i < fd.length && p[i] == '-';
                    i += neg;
                    // "-12.50" gives whole 12, frac 50 and scale 100, so 12.5 is subtracted from
                    // the sum. A blank field counts as 0.
                    int64_t whole = 0, frac = 0, scale = 1;
                    for (; i < fd.length && p[i] >= '0' && p[i] <= '9'; ++i)
                        whole = whole * 10 + (p[i] - '0');
                    if (i < fd.length && p[i] == '.')
                        for (++i; i < fd.length && p[i] >= '0' && p[i] <= '9'; ++i, scale *= 10)
                            frac = frac * 10 + (p[i] - '0');
                    const double v = double(whole) + double(frac) / double(scale);
                    sum += neg ? -v : v;
                    break;
                }
                case 'D': {
                    int y = 0, m = 0, d = 0;
                    for (int i = 0; i < 8; ++i) {
                        const int digit = p[i] - '0';
                        if (i < 4) y = y * 10 + digit; else if (i < 6) m = m * 10 + digit; else d = d * 10 + digit;
                    }
                    // The year is counted from March, which puts the leap day last: 20050101 gives
                    // a 1, yy 6804, mm 10 and the day 2453372.
                    const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
                    days += d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
                    break;
                }
                default: break;
                }
            }
        }
    }
    std::fclose(f);
    benchmark::DoNotOptimize(rows + chars + days);
    benchmark::DoNotOptimize(sum);
    return rows;
}
