/*
 * Converts text between single-byte DBF code pages and UTF-16 through lookup tables. Each table
 * pair is filled by running the 256 byte values through Qt's decoder, and later calls only do
 * lookups. Decoding trims the raw bytes if asked, then maps one byte to one UTF-16 unit; encoding
 * uses the reverse hash.
 */
#include "platform/dbase/uDbfCodePage.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace dbase {

namespace dbfcp {

struct TTable
{
    std::array<char16_t, 256> ToUnicode {};
    QHash<char16_t, unsigned char> FromUnicode;
};

TTable MakeTable(const char* name)
{
    TTable t;
    QStringDecoder dec(name);
    for (int i = 0; i < 256; ++i) {
        const char b = char(i);
        const QString s = dec.decode(QByteArrayView(&b, 1));
        const char16_t u = s.isEmpty() ? char16_t(0xFFFD) : char16_t(s.at(0).unicode());
        t.ToUnicode[size_t(i)] = u;
        // The lowest byte wins when two decode to the same character, and bytes that yield U+FFFD
        // get no reverse entry.
        if (u != 0xFFFD && !t.FromUnicode.contains(u))
            t.FromUnicode.insert(u, static_cast<unsigned char>(i));
    }
    return t;
}

const TTable& TableFor(TDbfCodePage cp)
{
    // Function-local statics are built once, on the first call, so pointers from DbfCodeTable stay
    // valid until program exit.
    static const TTable t866 = MakeTable("IBM866");
    static const TTable t1251 = MakeTable("windows-1251");
    return cp == TDbfCodePage::cp866 ? t866 : t1251;
}

} // namespace dbfcp

QString DbfDecode(const char* data, int len, TDbfCodePage cp, bool trimRight)
{
    QString out;
    DbfDecodeInto(data, len, out, cp, trimRight);
    return out;
}

void DbfDecodeInto(const char* data, int len, QString& out, TDbfCodePage cp, bool trimRight)
{
    // Trimming precedes decoding: "AB \0 " shrinks from 5 to 2, and an all-blank field to 0.
    if (trimRight)
        while (len > 0 && (data[len - 1] == ' ' || data[len - 1] == '\0'))
            --len;
    DbfDecodeWithTable(data, len, out, DbfCodeTable(cp));
}

const char16_t* DbfCodeTable(TDbfCodePage cp) { return dbfcp::TableFor(cp).ToUnicode.data(); }

void DbfDecodeWithTable(const char* data, int len, QString& out, const char16_t* table)
{
    // A shared buffer is dropped rather than detached, which would copy characters about to be
    // overwritten.
    if (out.size() != len || !out.isDetached()) {
        if (!out.isDetached())
            out = QString();
        out.resize(len);
    }
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    // one pass through the table (its lower half is ASCII itself)
    for (int i = 0; i < len; ++i)
        dst[i] = table[static_cast<unsigned char>(data[i])];
}

QByteArray DbfEncode(const QString& text, TDbfCodePage cp)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const auto& from = dbfcp::TableFor(cp).FromUnicode;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out[i] = char(u);
            continue;
        }
        const auto it = from.constFind(u);
        // Unmapped units become '?', so a surrogate pair gives two; DbfCanEncode detects this loss
        // beforehand.
        out[i] = it == from.constEnd() ? '?' : char(it.value());
    }
    return out;
}

bool DbfCanEncode(const QString& text, TDbfCodePage cp)
{
    const auto& from = dbfcp::TableFor(cp).FromUnicode;
    for (const QChar c : text)
        if (c.unicode() >= 0x80 && !from.contains(c.unicode()))
            return false;
    return true;
}

} // namespace dbase
