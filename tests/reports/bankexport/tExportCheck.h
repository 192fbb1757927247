#pragma once

// The independent checker of export files (python3), run on one file.

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uBankExportRun.h"
#include "reports/bankexport/uBankExportValues.h"
#include "windows/bankexport/uExportInBank.h"

#include <QDate>
#include <QDir>

#include <QFile>
#include <QProcess>
#include <QString>

namespace ExportCheck {

// The settings of a run of the legal entity's account into the folder (the client-bank file as
// "Client.txt" in it) over the period, for the receiving program the tests use.
inline BankExport::TRunSettings RunSettings(int legalEntity, int account, const QString& format, const QString& codePage,
                                            const QDir& folder, const QDate& begin, const QDate& end)
{
    BankExport::TRunSettings s;
    s.LegalEntityId = legalEntity;
    s.AccountId = account;
    s.Format = format;
    s.CodePage = codePage;
    s.Folder = format == BankExport::FormatClientBank ? folder.filePath(QStringLiteral("Client.txt")) : folder.path() + u'/';
    s.ReceivingProgram = TExportInBank::ReceivingPrograms().value(18);
    s.BeginDate = begin;
    s.EndDate = end;
    return s;
}

// A written file as text, decoded from its code page ("DOS" cp866, else windows-1251).
inline QString Decoded(const QString& file, const QString& codePage)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return codePage == BankExport::CodePageDos ? OemToStr(bytes) : Win1251ToStr(bytes);
}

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
