// The error log's entries, what is shown of an error, and the companion programs: the updater's
// start by the flags of the update folder and the spreadsheet-file checker.
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "shell/startup/uDnApplication.h"
#include "shell/startup/uErrorLog.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace tErrorLog {

// A fixed time with one-digit hour, minute and second, so that the expected 09:05:07 also checks
// the leading zeros.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 5, 7));

TEST(ErrorLog, EntriesTable)
{
    // Class, module and address of the error. The address is written as eight hexadecimal digits:
    // 0x1A2B3C becomes 001A2B3C.
    uErrorLog::TErrorInfo info{QStringLiteral("EDnError"), QStringLiteral("pDn"), 0x1A2B3C};
    // Sources and Caption compete for the same line of the entry: in the last case both are given
    // and only the source is written.
    struct TCase { QString Text; QStringList Sources; QString Caption; QString Expected; };
    const TCase cases[] = {
        // A data-layer text: on one line with its own text.
        {QStringLiteral("[335544349; attempt to store duplicate value]"), {}, QString(),
         QStringLiteral("14.12.2026 09:05:07.    [335544349; attempt to store duplicate value] \r\n")},
        // Another error: class, module and address; a full stop after a last character that sorts after it.
        {QStringLiteral("Нет связи"), {}, QStringLiteral("Журнал документов"),
         QStringLiteral("14.12.2026 09:05:07.    Exception EDnError in module pDn at 001A2B3C.\r\nНет связи.\r\n"
                        "Журнал документов\r\n\r\n")},
        {QStringLiteral("Ошибка!"), {}, QString(),
         QStringLiteral("14.12.2026 09:05:07.    Exception EDnError in module pDn at 001A2B3C.\r\nОшибка!\r\n\r\n")},
        // Noted sources instead of the active window's caption.
        {QStringLiteral("Сбой."), {QStringLiteral("Класс: TDocForm (DocForm1)")}, QStringLiteral("не пишется"),
         QStringLiteral("14.12.2026 09:05:07.    Exception EDnError in module pDn at 001A2B3C.\r\nСбой.\r\n"
                        "[Класс: TDocForm (DocForm1)]\r\n\r\n")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(uErrorLog::FormatEntry(kNow, c.Text, info, c.Sources, c.Caption), c.Expected) << c.Text.toStdString();
    // A long text is cut: the whole entry, its heading included, has 514 characters although the
    // text alone has 800.
    const QString longText(800, QLatin1Char('x'));
    EXPECT_EQ(uErrorLog::FormatEntry(kNow, longText, info, {}, QString()).size(), 512 + 2);
}

// The log is one object for the whole process, so each test points it at its own temporary folder
// and undoes that afterwards.
class ErrorLogFile : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    void SetUp() override { TErrorLog::Instance().SetProgramDir(Dir.path()); }
    void TearDown() override
    {
        // Both kinds of state are reset: a folder left set would point at a deleted directory, and
        // a source left noted would turn up in the first entry of a later test.
        TErrorLog::Instance().SetProgramDir(QString());
        TErrorLog::Instance().ClearNotedSources();
    }
    // Returns an empty string when the file cannot be opened, so a log that was never created and
    // one without entries look the same to the tests.
    QString Log() const
    {
        QFile f(TErrorLog::Instance().FileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringDecoder decoder("windows-1251");
        return decoder.decode(f.readAll());
    }
};

TEST_F(ErrorLogFile, EntriesAreAppendedInWindows1251AndSourcesForgotten)
{
    QWidget form;
    form.setObjectName(QStringLiteral("DocForm1"));
    // Declared after the form, its parent, so it is destroyed first and the form does not try to
    // delete it.
    QWidget button(&form);
    button.setObjectName(QStringLiteral("ctButton"));
    // Must come before the write: the next entry takes up the noted source and clears it, so the
    // second entry has none.
    TErrorLog::Instance().NoteExceptionSource(&button, &form);
    TErrorLog::Instance().WriteErrorLog(QStringLiteral("Первая ошибка"), false);
    TErrorLog::Instance().WriteErrorLog(QStringLiteral("[1; вторая]"), false);
    const QString log = Log();
    // The text was passed without a full stop and gets one, since its last character is a letter.
    EXPECT_TRUE(log.contains(QStringLiteral("Первая ошибка.\r\n[Класс: QWidget (ctButton), Класс (форма): QWidget (DocForm1)]\r\n\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("[1; вторая] \r\n")));
    // Only the control's part is counted, because the form's part reads "Класс (форма):" and does
    // not contain the searched text. Two would mean that the source had leaked into the second
    // entry.
    EXPECT_EQ(log.count(QStringLiteral("Класс:")), 1);
    EXPECT_TRUE(TErrorLog::Instance().NotedSources().isEmpty());
}

TEST_F(ErrorLogFile, WhatIsShownTable)
{
    // A null Shown means that no message may appear; Caption is then not looked at.
    struct TCase { const char* Text; const char* Shown; const char* Caption; };
    const TCase cases[] = {
        {"Сумма не задана", "Сумма не задана", "Бухгалтерия предприятия 'Дебетон+'"},
        {"Invalid input value. Use escape key", "Недопустимое значение!", "Контроль ввода"},
        {"Cannot focus a disabled or invisible window", nullptr, nullptr},
        {"Access violation at address 00000000", nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        // New for each case, so Asked() starts empty. An answer is queued only where a message is
        // expected.
        TScriptedMessageBoxes answers;
        if (c.Shown)
            answers.Queue(IDOK);
        TErrorLog::Instance().WriteErrorLog(QString::fromUtf8(c.Text), true);
        // ASSERT, because the lines below index the first message and must not run without one.
        ASSERT_EQ(answers.Asked().size(), c.Shown ? 1u : 0u) << c.Text;
        if (c.Shown) {
            EXPECT_EQ(answers.Asked()[0].Text, QString::fromUtf8(c.Shown));
            EXPECT_EQ(answers.Asked()[0].Caption, QString::fromUtf8(c.Caption));
        }
    }
    // All four errors are in the log, the two that were not shown included. None of the texts is
    // in square brackets, so each entry has the long heading with this phrase once.
    EXPECT_EQ(Log().count(QStringLiteral(" in module ")), 4);
}

TEST_F(ErrorLogFile, ApplicationHandlerLogsErrorsAndSwallowsTheSilentAbort)
{
    {
        // The silent abort gives false, no message and no entry. The block removes this script
        // before the one with an answer is installed for the real error.
        TScriptedMessageBoxes answers;
        EXPECT_FALSE(TDnApplication::HandleException(std::make_exception_ptr(EAbort())));
        EXPECT_TRUE(answers.Asked().empty());
    }
    EXPECT_TRUE(Log().isEmpty());
    TScriptedMessageBoxes answers({IDOK});
    // make_exception_ptr wraps the error without a throw in the test, and the handler still has to
    // recover its class name for the entry.
    EXPECT_TRUE(TDnApplication::HandleException(std::make_exception_ptr(EDnError(QStringLiteral("Документ заблокирован")))));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Документ заблокирован"));
    EXPECT_TRUE(Log().contains(QStringLiteral("Exception EDnError in module "))) << Log().toStdString();
}

// The starter of programs is replaced by a recorder, so these tests look at what would have been
// launched and no process is created through it.
class CompanionPrograms : public ::testing::Test
{
protected:
    QTemporaryDir Program;
    QTemporaryDir Update;
    // A flat list: the program first and then its arguments, so one start with three arguments
    // adds four strings.
    QStringList Started;
    uCompanionPrograms::TDetachedStarter Previous;
    void SetUp() override
    {
        Previous = uCompanionPrograms::SetDetachedStarter([this](const QString& program, const QStringList& args) {
            Started << program << args;
            return true;
        });
    }
    // The recorder holds a pointer to this fixture and must be taken out before the fixture is
    // destroyed.
    void TearDown() override { uCompanionPrograms::SetDetachedStarter(Previous); }
    // Void and not bool, because ASSERT_TRUE returns from the function without a value. On a
    // failed open the file is simply not written.
    static void Write(const QString& file, const QDateTime& time, const QByteArray& data = "x")
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        // The data must reach the disk before the time is set; otherwise the write made on closing
        // would replace the chosen time with the current one.
        f.flush();
        f.setFileTime(time, QFileDevice::FileModificationTime);
    }
};

TEST_F(CompanionPrograms, NewerImageLibraryStartsTheUpdaterWithFlags4)
{
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    Write(Program.filePath(QStringLiteral("pDnUpdater")), old);
    Write(Program.filePath(QStringLiteral("GRAPHICS.DLL")), old);
    Write(Program.filePath(QStringLiteral("Sys0001.cds")), old);
    // The only file that is newer than its counterpart, by one day, so the flags consist of 4
    // alone.
    Write(Update.filePath(QStringLiteral("GRAPHICS.DLL")), old.addDays(1));
    // Same time as the program's Sys0001.cds and a name that differs only in case. It must be
    // neither taken as newer nor add a flag, also on a file system where case matters.
    Write(Update.filePath(QStringLiteral("SYS0001.CDS")), old);
    EXPECT_TRUE(uCompanionPrograms::CheckLocalUpdate(Program.path(), QStringLiteral("pDn"), Update.path()));
    // The update folder is handed over with a slash at the end, although the call above passed it
    // without one.
    EXPECT_EQ(Started, (QStringList{Program.filePath(QStringLiteral("pDnUpdater")), QStringLiteral("pDn"), Update.path() + QLatin1Char('/'),
                                    QStringLiteral("4")}));
}

TEST_F(CompanionPrograms, NewerUpdaterAloneIsCopiedAndNothingStarts)
{
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    // The differing contents show whether the copy took place: the call returns false and starts
    // nothing, so the file itself is the only evidence.
    Write(Program.filePath(QStringLiteral("pDnUpdater")), old, "old");
    Write(Update.filePath(QStringLiteral("pDnUpdater")), old.addDays(2), "new");
    EXPECT_FALSE(uCompanionPrograms::CheckLocalUpdate(Program.path(), QStringLiteral("pDn"), Update.path()));
    EXPECT_TRUE(Started.isEmpty());
    QFile f(Program.filePath(QStringLiteral("pDnUpdater")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
}

TEST_F(CompanionPrograms, WithoutTheUpdaterOrAnUpdateFolderNothingHappens)
{
    // The first call has an update but no updater in the program folder, the second has the
    // updater but a folder that does not exist. Each condition is thus tried with the other one
    // met.
    Write(Update.filePath(QStringLiteral("GRAPHICS.DLL")), QDateTime::currentDateTime());
    EXPECT_FALSE(uCompanionPrograms::CheckLocalUpdate(Program.path(), QStringLiteral("pDn"), Update.path()));
    Write(Program.filePath(QStringLiteral("pDnUpdater")), QDateTime::currentDateTime());
    EXPECT_FALSE(uCompanionPrograms::CheckLocalUpdate(Program.path(), QStringLiteral("pDn"), Update.filePath(QStringLiteral("нет"))));
    EXPECT_TRUE(Started.isEmpty());
}

TEST_F(CompanionPrograms, SheetCheckerExitCodeDecides)
{
    // The space and the quotes would split or change the name if it went through a shell command
    // line.
    const QString file = Program.filePath(QStringLiteral("книга с пробелом \"1\".xls"));
    // The file does not exist yet and is still accepted: without the checker nothing is examined.
    EXPECT_TRUE(uCompanionPrograms::CheckSheetFile(Program.path(), file));   // no checker: let through
    QFile script(Program.filePath(QStringLiteral("SheetProbe")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The file name arrives as one argument, whatever its characters.
    script.write("#!/bin/sh\n[ \"$#\" = 1 ] && [ -e \"$1\" ] && exit 0\nexit 1\n");
    // Closed before it is run: the text has to be on disk, and Linux refuses to execute a file
    // that is open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // The file is still missing, so the script ends with 1. The refusal must show that code in
        // its message.
        TScriptedMessageBoxes answers({IDOK});
        EXPECT_FALSE(uCompanionPrograms::CheckSheetFile(Program.path(), file));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked()[0].Text.startsWith(QStringLiteral("Код ошибки 1 - ")));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка открытия файла"));
    }
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement. The script now finds its argument and ends with 0.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(uCompanionPrograms::CheckSheetFile(Program.path(), file));
}

}  // namespace tErrorLog
