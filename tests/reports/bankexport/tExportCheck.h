#pragma once

// The independent checker of export files (python3): every file the tests write is checked by it.

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uBankExportRun.h"
#include "reports/bankexport/uBankExportValues.h"
#include "windows/bankexport/uExportInBank.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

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

// The checker, started once for the whole test program (a start of python3 costs far more than
// the check of a file) and ended with the application; none when it could not be started.
inline QProcess* Checker()
{
    static QProcess* checker = nullptr;
    if (checker && checker->state() == QProcess::Running)
        return checker;
    if (!checker) {
        checker = new QProcess;
        // The checker outlives the files open when it starts: it must hold none of them (a database
        // whose descriptor it held stayed locked against isql-fb after the tests closed it).
        checker->setChildProcessModifier([] {
            if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
                for (long fd = 3, end = std::min(::sysconf(_SC_OPEN_MAX), 65536L); fd < end; ++fd)
                    ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        });
        qAddPostRoutine([] {
            checker->closeWriteChannel();
            if (!checker->waitForFinished(5000))
                checker->kill();
            checker->waitForFinished(1000);
            delete checker;
            checker = nullptr;
        });
    }
    checker->start(QStringLiteral("python3"),
                   {QStringLiteral(DN_SOURCE_DIR "/tests/reports/bankexport/check_bank_export.py"), QStringLiteral("--stdin")});
    return checker->waitForStarted(20000) ? checker : nullptr;
}

// A line of the checker's answer, within the time left.
inline bool ReadAnswerLine(QProcess& checker, const QDeadlineTimer& deadline, QString& line)
{
    while (!checker.canReadLine())
        if (!checker.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    line = QString::fromUtf8(checker.readLine()).chopped(1);
    return true;
}

// Empty when the checker passes the file; otherwise the file's name and what the checker found.
inline QString Run(const QString& slug, const QString& codePage, const QString& file)
{
    const QString named = file + QStringLiteral(" (") + slug + u' ' + codePage + QStringLiteral("):");
    if (file.contains(u'\t') || file.contains(u'\n') || file.contains(u'\r'))
        return named + QStringLiteral(" a name the checker cannot be given on a line");
    QProcess* checker = Checker();
    if (!checker)
        return named + QStringLiteral(" the checker did not start");
    checker->write((slug + u'\t' + codePage + u'\t' + file + u'\n').toUtf8());
    const QDeadlineTimer deadline(20000);
    QString line;
    bool counted = false;
    const int count = ReadAnswerLine(*checker, deadline, line) ? line.toInt(&counted) : 0;
    QStringList found;
    for (int i = 0; counted && i < count; ++i) {
        if (!ReadAnswerLine(*checker, deadline, line)) {
            counted = false;
            break;
        }
        found << line;
    }
    if (!counted) {
        // an answer cut short: the next file is checked by a checker started again
        found << QStringLiteral("the checker did not finish");
        if (const QByteArray said = checker->readAllStandardOutput() + checker->readAllStandardError(); !said.isEmpty())
            found << QString::fromUtf8(said);
        checker->kill();
        checker->waitForFinished(1000);
    }
    return found.isEmpty() ? QString() : named + u'\n' + found.join(u'\n');
}

// The check as an assertion: its failure shows the file's name and what the checker found.
inline ::testing::AssertionResult Passes(const QString& slug, const QString& codePage, const QString& file)
{
    const QString found = Run(slug, codePage, file);
    if (found.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << found.toStdString();
}

}  // namespace ExportCheck
