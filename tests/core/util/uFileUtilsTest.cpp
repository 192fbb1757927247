#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uFileUtils.h"
#include "core/util/uMessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Google Test builds a new fixture object for each TEST_F, so a test starts with an empty folder,
// and QTemporaryDir removes it with its files afterwards.
class FileUtils : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // ASSERT_TRUE leaves only this function when the open fails; the calling test goes on with the
    // failure recorded.
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, the same result as a file of zero
    // length.
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir FDir;
};

TEST_F(FileUtils, ConfirmAndCreateFile)
{
    // A new file is created without a question.
    {
        // With no answers queued, a box shown here would be reported as unexpected.
        TScriptedMessageBoxes answers;
        EXPECT_TRUE(ConfirmAndCreateFile(Path("new.txt")));
        EXPECT_TRUE(QFile::exists(Path("new.txt")));
        EXPECT_TRUE(answers.Asked().empty());
    }
    // An existing file answered with the second button stays as it was.
    Write("old.txt", "keep");
    {
        TScriptedMessageBoxes answers({IDNO});
        EXPECT_FALSE(ConfirmAndCreateFile(Path("old.txt")));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Заменить существующий файл?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Запись файла"));
        // 36 is the yes/no set (4) with the question icon (32). Asked() keeps the caller's flags,
        // not the changed ones the box is shown with.
        EXPECT_EQ(answers.Asked()[0].Flags, 36);
    }
    EXPECT_EQ(Read("old.txt"), QByteArray("keep"));
    // Answered with the first button it is emptied.
    {
        TScriptedMessageBoxes answers({IDYES});
        EXPECT_TRUE(ConfirmAndCreateFile(Path("old.txt")));
    }
    EXPECT_EQ(Read("old.txt"), QByteArray());
    // A place that cannot be written shows the disk error.
    {
        // The parent folders do not exist, so creating the file fails; the error box with its
        // single button uses up IDOK.
        TScriptedMessageBoxes answers({IDOK});
        EXPECT_FALSE(ConfirmAndCreateFile(Path("no/such/folder/x.txt")));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Ошибка при работе с диском!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(answers.Asked()[0].Flags, 16);
    }
}

TEST_F(FileUtils, AppendsInWindows1251WithCrLf)
{
    AppendLineToFile(Path("log.txt"), QStringLiteral("Строка"));
    AppendTextToFile(Path("log.txt"), QStringLiteral("ok"));
    // One byte for each of the six Cyrillic letters, then the CR LF added by AppendLineToFile.
    // AppendTextToFile adds no line end, so "ok" closes the file. The first call also had to
    // create the file.
    EXPECT_EQ(Read("log.txt"), QByteArray("\xD1\xF2\xF0\xEE\xEA\xE0\r\nok"));
    try {
        AppendLineToFile(Path("missing/log.txt"), QStringLiteral("x"));
        ADD_FAILURE() << "no error";
    } catch (const EDnError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Не удалось открыть файл"))) << qPrintable(e.Message());
    }
}

// A version record assembled at run time, so that the test program itself holds none.
QByteArray Record(const QByteArray& version)
{
    // The version stands between the "VERSION=" mark and a closing byte 1; without that last byte
    // the record does not count.
    return QByteArray(1, '\x01') + QByteArray("DNFILE") + QByteArray("VERSION=") + version + QByteArray(1, '\x01');
}

TEST_F(FileUtils, FileVersions)
{
    Write("plain.bin", "no version here");
    // The expected date is read from the file itself, so the test does not depend on the day it
    // runs.
    const QString date = FormatShortDate(QFileInfo(Path("plain.bin")).lastModified().date());
    EXPECT_EQ(GetFileVersionText(false, Path("plain.bin")), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(GetFileVersionText(true, Path("plain.bin")), QStringLiteral("1.0.0.0 (") + date + u')');
    // A missing file has no date, so the bracketed part is left out even though it was asked for.
    EXPECT_EQ(GetFileVersionText(true, Path("absent.bin")), QStringLiteral("1.0.0.0"));
    // A version record among other bytes; malformed records before it are skipped.
    Write("prog.bin", QByteArray(3000000, 'x') + Record("1.x") + QByteArray(10, '\0') + Record("2.5.17")
                          + QByteArray(100, 'y'));
    // The records begin 3,000,000 bytes into the file, so the search must go far past its head.
    // "1.x" is not numeric and is skipped; "2.5.17" has three parts and is filled up with ".0" to
    // four.
    EXPECT_EQ(GetFileVersionText(false, Path("prog.bin")), QStringLiteral("2.5.17.0"));
    // Five parts, a part of 99999 and a run of a hundred digits are all refused, which leaves the
    // default version.
    Write("bad.bin", Record("1.2.3.4.5") + " " + Record("99999.1") + Record(QByteArray(100, '1')));
    // A record cut by the end of the file.
    Write("cut.bin", Record("3.1").chopped(1));
    EXPECT_EQ(GetFileVersionText(false, Path("cut.bin")), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(GetFileVersionText(false, Path("bad.bin")), QStringLiteral("1.0.0.0"));
    // The running program: the build's version, also found in its own file.
    EXPECT_EQ(GetFileVersionText(false), ProgramVersionText());
    EXPECT_EQ(GetFileVersionText(false, QCoreApplication::applicationFilePath()), ProgramVersionText());
    EXPECT_EQ(ProgramVersionText().count(u'.'), 3);
}

TEST_F(FileUtils, FilesAreEqual)
{
    Write("a", "");
    Write("b", "");
    EXPECT_TRUE(FilesAreEqual(Path("a"), Path("b")));
    // Both files have 5000 bytes and differ only in the last one, so neither a size check nor a
    // comparison that stops early would notice.
    QByteArray big(5000, 'z');
    Write("c", big);
    big[4999] = 'y';
    Write("d", big);
    EXPECT_FALSE(FilesAreEqual(Path("c"), Path("d")));
    EXPECT_TRUE(FilesAreEqual(Path("c"), Path("c")));
    EXPECT_FALSE(FilesAreEqual(Path("a"), Path("c")));
    // A missing file or a folder raises an error instead of giving false, so callers can tell
    // "different" from "could not be compared".
    EXPECT_THROW(FilesAreEqual(Path("a"), Path("absent")), EDnError);
    EXPECT_THROW(FilesAreEqual(Path("a"), FDir.path()), EDnError);
}

TEST_F(FileUtils, FoldersInPlaceOfFilesGiveClearResults)
{
    EXPECT_EQ(GetFileVersionText(false, FDir.path()), QStringLiteral("1.0.0.0"));
    EXPECT_FALSE(GetFileWriteTimeUtc(FDir.path() + QStringLiteral("/absent/x")).isValid());
    EXPECT_THROW(GetFileDateTime(FDir.path()), EDnError);
    EXPECT_THROW(AppendLineToFile(FDir.path(), QStringLiteral("x")), EDnError);
    // The folder is empty, so the mask finds nothing; -1 keeps that apart from a file of size 0.
    EXPECT_EQ(GetFileSizeByName(FDir.path() + QStringLiteral("/*")), -1);
}

TEST_F(FileUtils, SizesAndTimes)
{
    Write("b1.dat", "12345");
    Write("a1.dat", "1");
    Write("c.txt", "123");
    // Both .dat files match, and a1.dat decides although it was written later: the first name in
    // order counts, giving 1 and not 5.
    EXPECT_EQ(GetFileSizeByName(Path("*.dat")), 1);
    EXPECT_EQ(GetFileSizeByName(Path("c.txt")), 3);
    EXPECT_EQ(GetFileSizeByName(Path("B?.DAT")), 5);
    EXPECT_EQ(GetFileSizeByName(Path("*.xls")), -1);

    QFile file(Path("c.txt"));
    // An odd second with a half shows the different precision of the two time functions: one keeps
    // 31.500, the other goes down to the even second 30.
    const QDateTime stamp(QDate(2020, 5, 17), QTime(10, 20, 31, 500), Qt::UTC);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // setFileTime works only on an open file, hence the open before it.
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    QFile::setPermissions(Path("c.txt"), QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_EQ(GetFileWriteTimeUtc(Path("c.txt")), stamp);
    EXPECT_FALSE(GetFileWriteTimeUtc(Path("absent")).isValid());
    const QDateTime local = GetFileDateTime(Path("c.txt"));
    EXPECT_EQ(local.toUTC(), QDateTime(QDate(2020, 5, 17), QTime(10, 20, 30), Qt::UTC));
    EXPECT_THROW(GetFileDateTime(Path("absent")), EDnError);
}

TEST_F(FileUtils, ListsRecursively)
{
    QDir(FDir.path()).mkpath(QStringLiteral("sub/deeper"));
    QDir(FDir.path()).mkpath(QStringLiteral("other"));
    Write("a.txt", "1");
    Write("sub/b.txt", "1");
    Write("sub/deeper/c.dat", "1");
    // Following this link would lead through sub/loop/sub/loop and so on without end; it must be
    // listed but not entered.
    QFile::link(FDir.path(), Path("sub/loop")); // a link back to the top
    QStringList all;
    ListFilesRecursive(all, FDir.path(), QStringLiteral("*.*"));
    const QString root = FDir.path() + u'/';
    // "*.*" also matches names without a dot, so "other" and "sub" are listed, and each folder
    // comes before its contents.
    EXPECT_EQ(all, (QStringList{root + "a.txt", root + "other", root + "sub", root + "sub/b.txt",
                                root + "sub/deeper", root + "sub/deeper/c.dat", root + "sub/loop"}));
    // Subfolders are only entered when their names match the mask.
    QStringList txt;
    // "sub" does not match "*.txt", so sub/b.txt is missing although its own name matches.
    ListFilesRecursive(txt, FDir.path(), QStringLiteral("*.txt"));
    EXPECT_EQ(txt, QStringList{root + "a.txt"});
    QStringList one;
    // A path that names a file is listed as it is, without applying the mask.
    ListFilesRecursive(one, Path("a.txt"), QStringLiteral("*.dat"));
    EXPECT_EQ(one, QStringList{Path("a.txt")});
    QStringList none;
    ListFilesRecursive(none, QString(), QStringLiteral("*.*"));
    EXPECT_TRUE(none.isEmpty());
}

// Google Test does not allow TEST and TEST_F in one suite, hence the separate suite name.
TEST(FileUtilsPlain, TrailingSeparatorAndMasks)
{
    // An empty path stays empty; a separator added to it would make it the root folder.
    EXPECT_EQ(AddTrailingBackslash(QString()), QString());
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("README"), QStringLiteral("*.*")));
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("Отчет.VTS"), QStringLiteral("отчет.vts")));
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("data"), QStringLiteral("data.*")));
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("a1b.txt"), QStringLiteral("a?b.*")));
    // "?" stands for exactly one character, so "ab" does not match where "a1b" does.
    EXPECT_FALSE(MatchesFileMask(QStringLiteral("ab.txt"), QStringLiteral("a?b.*")));
    EXPECT_FALSE(MatchesFileMask(QStringLiteral("x.dbf"), QStringLiteral("*.cdx")));
}

} // namespace
