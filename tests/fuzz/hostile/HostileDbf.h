#pragma once
// Crafted dBASE folders that once broke the reader: an index whose key expression nests or
// chains far beyond any real one, and a table whose records all name one large memo. The unit
// tests make them at full size; the fuzz corpus keeps them small (tst_FuzzSeeds).
#include "fuzz/hostile/HostileFiles.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"

#include <QString>

namespace hostile {

// "(((A)))" with n brackets, "UPPER(UPPER(A))" with n calls, "A+A+A" with n + 1 terms.
inline QString NestedBrackets(int n) { return QString(n, u'(') + u'A' + QString(n, u')'); }
inline QString NestedCalls(int n) { return QStringLiteral("UPPER(").repeated(n) + u'A' + QString(n, u')'); }
inline QString ChainedTerms(int n) { return u'A' + QStringLiteral("+A").repeated(n); }

// The folder's table T.DBF of one field A (one character) and three records, with a production
// index T.MDX whose one tag has the given key expression (upper-case ASCII). The index is made
// for a text literal of the same length, then given the expression with its checksum, and its
// stamp is changed, so that whoever opens it parses the expression and builds every key anew.
inline void WriteDbfWithIndexExpression(const QString& dir, const QString& expression)
{
    using namespace dbase;
    const QString table = dir + QStringLiteral("/T.DBF");
    TDbfTable::Create(table, {TDbfFieldDef::Char(QStringLiteral("A"), 1)}, TDbfLevel::dBase4);
    const QString standIn = u'"' + QString(expression.size() - 2, u'X') + u'"';
    {
        TDbfTable t(table);
        t.Open({true});
        TDbfTransaction tr(t);
        for (const char* v : {"c", "a", "b"})
            tr.Append({{0, QString::fromLatin1(v)}});
        tr.Commit();
        t.AddIndex(QStringLiteral("T"), standIn, false, false);
    }
    const QString index = dir + QStringLiteral("/T.MDX");
    QByteArray b = FileBytes(index);
    const qsizetype at = b.indexOf(standIn.toUtf8());
    if (at < 0 || b.size() < 24)
        return;
    b.replace(at, standIn.size(), expression.toUtf8());
    b[12] = char(b[12] ^ 0x5A);  // the stamp: the keys no longer match the table
    const uint64_t sum = DbfIndexChecksum(b.constData(), b.size() - 8);
    for (int i = 0; i < 8; ++i)
        b[b.size() - 8 + i] = char(sum >> (8 * i));
    PutFile(index, b);
}

// The folder's table S.DBF of a code and a memo, `records` records long, every record naming
// the one memo of `memoBytes` bytes in S.DBT (the records are copies of the first).
inline void WriteDbfSharingOneMemo(const QString& dir, int records, int memoBytes)
{
    using namespace dbase;
    const QString table = dir + QStringLiteral("/S.DBF");
    TDbfTable::Create(table, {TDbfFieldDef::Char(QStringLiteral("CODE_"), 4), TDbfFieldDef::Memo(QStringLiteral("NOTE_"))},
                      TDbfLevel::dBase4);
    {
        TDbfTable t(table);
        t.Open({true});
        TDbfTransaction tr(t);
        QString memo(memoBytes, u'я');
        tr.Append({{0, QStringLiteral("1")}, {1, memo}});
        tr.Commit();
    }
    QByteArray b = FileBytes(table);
    const int header = uchar(b[8]) | uchar(b[9]) << 8;
    const int length = uchar(b[10]) | uchar(b[11]) << 8;
    const QByteArray record = b.mid(header, length);
    QByteArray out = b.left(header);
    out.reserve(header + qsizetype(records) * length + 1);
    for (int i = 0; i < records; ++i)
        out += record;
    out += char(0x1A);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char(uint32_t(records) >> (8 * i));
    PutFile(table, out);
}

} // namespace hostile
