// ".cds": any bytes load as a data set or are refused with cds::Error; a set that loads saves
// to a file that loads again and saves to the same bytes.
#include "FuzzTargets.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uCdsFile.h"

#include <QFile>

namespace fuzz {

namespace {
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Truncating matters because the scratch names are reused: the tail of a longer earlier input
// would otherwise remain.
void WriteBytes(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        FuzzFail(QStringLiteral("cannot write the scratch file ") + path);
}
} // namespace

void FuzzCds(const uint8_t* data, size_t size)
{
    const QString in = ScratchDir() + QStringLiteral("/in.cds");
    const QString out1 = ScratchDir() + QStringLiteral("/out1.cds");
    const QString out2 = ScratchDir() + QStringLiteral("/out2.cds");
    WriteBytes(in, data, size);
    cds::ClientDataSet set;
    // Only cds::Error counts as a refusal; any other exception leaves the function.
    try {
        set.LoadFromFile(in);
    } catch (const cds::Error&) {
        return;
    }
    // Rows are counted by walking the set, and each value is turned into text so that reading the
    // cells is exercised too.
    int rows = 0;
    for (set.First(); !set.Eof(); set.Next()) {
        for (int f = 0; f < set.FieldCount(); ++f)
            (void)set.GetValue(f).toString();
        ++rows;
    }
    // From here a cds::Error is a failure, since the file refused was written by the program
    // itself.
    try {
        set.SaveToFile(out1);
        cds::ClientDataSet again;
        again.LoadFromFile(out1);
        if (again.RecordCount() != rows || again.FieldCount() != set.FieldCount())
            FuzzFail(QStringLiteral(".cds saved with %1 rows reads back with %2").arg(rows).arg(again.RecordCount()));
        again.SaveToFile(out2);
    } catch (const cds::Error& e) {
        FuzzFail(QStringLiteral(".cds saved by the program is refused: ") + e.message());
    }
    // Row and field counts can agree while a value differs between the two saves; comparing bytes
    // shows that. The input itself is not compared, only the program's own output.
    if (ReadBytes(out1) != ReadBytes(out2))
        FuzzFail(QStringLiteral(".cds: save, load and save again gives other bytes"));
}

} // namespace fuzz
