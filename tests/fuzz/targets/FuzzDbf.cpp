// dBASE: the input is a table, its memo file and its index (SplitParts). Any bytes open and
// read, or are refused with EDbfError; a save on a table that opens writes no further than its
// records and memos need, and the saved table opens and reads again.
#include "FuzzTargets.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace dbase;

namespace fuzz {

namespace {

void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        FuzzFail(QStringLiteral("cannot write the scratch file ") + path);
}

void ReadEverything(TDbfTable& t)
{
    t.Scan([&](const TDbfRecord& r) {
        for (int f = 0; f < int(t.Fields().size()); ++f) {
            (void)r.IsNull(f);
            (void)r.Value(f);
        }
        return true;
    });
    if (TDbfIndexSet* set = t.Indexes()) {
        for (int tag = 0; tag < int(set->Tags().size()); ++tag)
            t.ReadRecords(set->Order(tag), [&](const TDbfRecord& r) { (void)r.Value(0); return true; });
    }
}

QVariant SampleValue(const TDbfFieldDef& f)
{
    switch (f.Type) {
    case 'C': return QStringLiteral("Ж1");
    case 'N': case 'F': return f.Decimals > 0 ? QVariant(1.5) : QVariant(7);
    case 'D': return QDate(2024, 2, 29);
    case 'L': return true;
    case 'M': return QStringLiteral("примечание");
    case 'B': case 'G': return QByteArray("\x01\x02", 2);
    case 'I': case '+': return 5;
    case 'O': return 2.25;
    case '@': return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    default: return {};
    }
}

} // namespace

void FuzzDbf(const uint8_t* data, size_t size)
{
    const std::vector<QByteArray> parts = SplitParts(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString dir = ScratchDir() + QStringLiteral("/dbf");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString table = dir + QStringLiteral("/T.DBF");
    const QString memo = dir + QStringLiteral("/T.DBT");
    Put(table, parts[0]);
    if (parts.size() > 1)
        Put(memo, parts[1]);
    if (parts.size() > 2) {
        // A crafted index has a right checksum: give the mutated one its checksum, so that
        // what lies behind it is tried as well.
        QByteArray index = parts[2];
        if (index.size() >= 16) {
            const uint64_t sum = DbfIndexChecksum(index.constData(), index.size() - 8);
            for (int i = 0; i < 8; ++i)
                index[index.size() - 8 + i] = char(sum >> (8 * i));
        }
        Put(dir + QStringLiteral("/T.MDX"), index);
    }

    TDbfTable t(table);
    try {
        t.Open({true, true});
        ReadEverything(t);
    } catch (const EDbfError&) {
        return;
    }

    const qint64 tableBefore = QFileInfo(table).size();
    const qint64 memoBefore = QFileInfo(memo).size();
    const qint64 recordsEnd = qint64(t.HeaderLength()) + qint64(t.RecordCount() + 1) * t.RecordLength() + 1;
    const qint64 block = t.Memo() ? t.Memo()->BlockSize() : 0;
    try {
        TDbfTransaction tr(t);
        std::vector<std::pair<int, QVariant>> values;
        for (int f = 0; f < int(t.Fields().size()); ++f)
            values.emplace_back(f, SampleValue(t.Fields()[size_t(f)]));
        tr.Append(values);
        if (tr.RecordCount() > 1)
            tr.Update(1, {values.front()});
        tr.Commit();
    } catch (const EDbfError&) {
    }
    t.Close();
    const qint64 tableAfter = QFileInfo(table).size();
    if (tableAfter > std::max(tableBefore, recordsEnd))
        FuzzFail(QStringLiteral("dBASE: the table grew from %1 to %2 bytes").arg(tableBefore).arg(tableAfter));
    // Two memos at most were added, each of one or two blocks.
    const qint64 memoAfter = QFileInfo(memo).size();
    if (block > 0 && memoAfter > (memoBefore + block - 1) / block * block + 4 * block)
        FuzzFail(QStringLiteral("dBASE: the memo file grew from %1 to %2 bytes").arg(memoBefore).arg(memoAfter));

    TDbfTable again(table);
    try {
        again.Open({false, true});
        ReadEverything(again);
    } catch (const EDbfError& e) {
        FuzzFail(QStringLiteral("dBASE: the saved table is refused: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace fuzz
