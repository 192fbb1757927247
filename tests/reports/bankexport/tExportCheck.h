#pragma once

// The independent checker of export files (python3), run on one file.

#include <QProcess>
#include <QString>

namespace ExportCheck {

// Empty when the checker passes the file; otherwise what it found.
inline QString Run(const QString& slug, const QString& codePage, const QString& file)
{
    QProcess checker;
    checker.start(QStringLiteral("python3"),
                  {QStringLiteral(DN_SOURCE_DIR "/tests/reports/bankexport/check_bank_export.py"), slug, codePage, file});
    if (!checker.waitForFinished(20000))
        return QStringLiteral("the checker did not finish");
    return checker.exitCode() == 0 ? QString()
                                   : QString::fromUtf8(checker.readAllStandardOutput() + checker.readAllStandardError());
}

}  // namespace ExportCheck
