#pragma once
// The side-by-side reference of the spreadsheet benchmarks: LibreOffice's headless converter
// building a sheet from a CSV file, the file written in pieces by a row callback.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <functional>

namespace BenchLibreOffice {

inline QString Soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// Writes the CSV file from rows 0..count-1 (each callback appends one line); false when the
// file cannot be written.
inline bool WriteCsv(const QString& path, int count, const std::function<void(int row, QByteArray& chunk)>& row)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (int r = 0; r < count; ++r) {
        row(r, chunk);
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return true;
}

// Converts the CSV file into the converter's own format in outDir; false when it failed.
inline bool Convert(const QString& soffice, const QString& csv, const QString& outDir)
{
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("ods"),
                      QStringLiteral("--outdir"), outDir, csv});
    return p.waitForFinished(900000) && p.exitCode() == 0;
}

} // namespace BenchLibreOffice
