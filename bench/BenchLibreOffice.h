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

// Converts a file (by default a CSV file into the converter's own format) into outDir; false when
// it failed or did not end within the time given.
inline bool Convert(const QString& soffice, const QString& input, const QString& outDir,
                    const QString& format = QStringLiteral("ods"), int timeoutMs = 900000)
{
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                      QStringLiteral("--outdir"), outDir, input});
    return p.waitForFinished(timeoutMs) && p.exitCode() == 0;
}

} // namespace BenchLibreOffice
