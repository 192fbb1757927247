/*
 * Reads, compares, lists and writes files, and finds the version recorded inside a program file.
 * The public functions rest on helpers in uFileUtils: both append functions write through
 * AppendToFile, and the size look-up and the recursive listing select entries through
 * MatchingEntries and the mask rules. Failures are reported in different ways, by EDnError, a
 * message box, an error text or a special return value, so a caller must know which one applies.
 * No state is kept between calls.
 */
#include "core/util/uFileUtils.h"

#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifndef DN_VERSION
#define DN_VERSION "1.0.0.0"
#endif

// The version record of every program built with the core library (see GetFileVersionText).
extern "C" {
// A const object would otherwise have internal linkage; this declaration makes the record
// external.
extern const char DnFileVersionRecord[];
// The literal is split after "\x01" because the D that follows is a hex digit and would be read as
// part of the escape. The attribute keeps the record although no code refers to it.
[[gnu::used]] const char DnFileVersionRecord[] = "\x01" "DNFILE" "VERSION=" DN_VERSION "\x01";
}

namespace uFileUtils {

// "1.2.3" -> "1.2.3.0": four numbers 0..65535, or nothing when the text is no version.
QString NormalisedVersion(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('.');
    if (parts.isEmpty() || parts.size() > 4)
        return {};
    QStringList numbers;
    for (const QByteArray& part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        // The length limit also turns away numbers padded with zeros beyond five characters.
        if (!ok || n > 65535 || part.isEmpty() || part.size() > 5)
            return {};
        numbers.append(QString::number(n));
    }
    while (numbers.size() < 4)
        numbers.append(QStringLiteral("0"));
    return numbers.join(u'.');
}

// The version recorded in a program file, or nothing.
QString RecordedVersion(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Assembled at run time, so that this search text itself is no record.
    QByteArray marker("\x01");
    marker += QByteArray("DNFILE");
    marker += QByteArray("VERSION=");
    constexpr qint64 chunk = 1 << 20;
    // The tail carried over to the next block. The marker has 15 bytes and a full version at most
    // 23, so with the closing byte a record needs 39 of these 55 bytes and survives a block
    // boundary.
    const qsizetype keep = marker.size() + 40;
    QByteArray window;
    while (!file.atEnd()) {
        const QByteArray block = file.read(chunk);
        if (block.isEmpty())
            break;
        window += block;
        qsizetype at = 0;
        while ((at = window.indexOf(marker, at)) >= 0) {
            const qsizetype start = at + marker.size();
            const qsizetype end = window.indexOf('\x01', start);
            // Fewer than 40 bytes after the marker means that the tail of 55 still holds the whole
            // marker, so the search can resume once more data is read. At the end of the file
            // there is nothing to wait for.
            if (end < 0 && window.size() - start < 40 && !file.atEnd())
                break; // the record continues in the next block
            if (end >= 0 && end - start <= 40) {
                const QString version = NormalisedVersion(window.mid(start, end - start));
                if (!version.isEmpty())
                    return version;
            }
            // Not a usable record: go on behind this marker, or indexOf would find the same one
            // forever.
            at = start;
        }
        if (window.size() > keep)
            window = window.right(keep);
    }
    return {};
}

void AppendToFile(const QString& fileName, const QString& text)
{
    QFile file(fileName);
    // Append mode creates a missing file. Without the Text flag the bytes are written unchanged,
    // including the "\r\n" from AppendLineToFile.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EDnError(QStringLiteral("Не удалось открыть файл \"%1\" для записи").arg(fileName));
    const QByteArray bytes = StrToWin1251(text);
    // The flush brings out errors that buffering would otherwise hide until the file is closed,
    // when nobody would report them.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw EDnError(QStringLiteral("Ошибка записи в файл \"%1\"").arg(fileName));
}

// Entries of a folder that match a mask, by name, without "." and "..".
QFileInfoList MatchingEntries(const QString& folder, const QString& mask, QDir::Filters filters)
{
    QFileInfoList result;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(filters | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Masks are tested here and not by QDir, so that the rules of MatchesFileMask apply, such as
    // "name.*" without an extension.
    for (const QFileInfo& entry : entries)
        if (MatchesFileMask(entry.fileName(), mask))
            result.append(entry);
    return result;
}

// Compares character by character, ignoring case; "?" stands for exactly one character.
bool MatchFrom(QStringView name, QStringView mask)
{
    while (!mask.isEmpty()) {
        const QChar m = mask.front();
        if (m == u'*') {
            mask = mask.sliced(1);
            if (mask.isEmpty())
                return true;
            // Tries the rest of the mask at every remaining position, the empty end included. For
            // "report.txt" and "r*.txt" the rest ".txt" fits once "eport" has been skipped.
            for (qsizetype i = 0; i <= name.size(); ++i)
                if (MatchFrom(name.sliced(i), mask))
                    return true;
            return false;
        }
        if (name.isEmpty())
            return false;
        if (m != u'?' && m.toCaseFolded() != name.front().toCaseFolded())
            return false;
        name = name.sliced(1);
        mask = mask.sliced(1);
    }
    return name.isEmpty();
}

} // namespace uFileUtils

bool MatchesFileMask(const QString& name, const QString& mask)
{
    if (mask == u"*" || mask == u"*.*")
        return true;
    // As on the old systems, "name.*" also matches a name without any extension.
    if (mask.endsWith(u".*") && uFileUtils::MatchFrom(name, QStringView(mask).chopped(2)))
        return true;
    return uFileUtils::MatchFrom(name, mask);
}

// Leaves an empty file behind on success. False means that the user declined, with the old file
// untouched, or that opening failed, which has already been shown.
bool ConfirmAndCreateFile(const QString& fileName)
{
    if (QFileInfo::exists(fileName)
        && ShowMessageBoxStr(QStringLiteral("Заменить существующий файл?"), QStringLiteral("Запись файла"),
                             MB_YESNO | MB_ICONQUESTION) == IDNO)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ShowMessageBoxStr(QStringLiteral("Ошибка при работе с диском!"), QStringLiteral("Ошибка"),
                          MB_OK | MB_ICONERROR);
        return false;
    }
    file.close();
    return true;
}

void AppendLineToFile(const QString& fileName, const QString& text)
{
    uFileUtils::AppendToFile(fileName, text + QStringLiteral("\r\n"));
}

void AppendTextToFile(const QString& fileName, const QString& text)
{
    uFileUtils::AppendToFile(fileName, text);
}

QString ProgramVersionText()
{
    const QString version = uFileUtils::NormalisedVersion(QByteArray(DN_VERSION));
    return version.isEmpty() ? QStringLiteral("1.0.0.0") : version;
}

QString GetFileVersionText(bool withDate, const QString& fileName)
{
    QString text = QStringLiteral("1.0.0.0");
    QString path = fileName;
    if (path.isEmpty()) {
        // The running program takes its version from the build and is not searched. Without an
        // application object the path stays empty and no date is added.
        path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        text = ProgramVersionText();
    } else {
        const QString recorded = uFileUtils::RecordedVersion(path);
        if (!recorded.isEmpty())
            text = recorded;
    }
    if (withDate) {
        const QFileInfo info(path);
        if (!path.isEmpty() && info.exists())
            text += QStringLiteral(" (") + FormatShortDate(info.lastModified().date()) + u')';
    }
    return text;
}

bool FilesAreEqual(const QString& fileName, const QString& otherFileName)
{
    QFile a(fileName);
    QFile b(otherFileName);
    if (!a.open(QIODevice::ReadOnly))
        throw EDnError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(fileName));
    if (!b.open(QIODevice::ReadOnly))
        throw EDnError(QStringLiteral("Не удалось открыть файл \"%1\"").arg(otherFileName));
    // Different sizes settle the answer without reading; beyond this point both files yield blocks
    // of equal length.
    if (a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        const QByteArray blockA = a.read(1024);
        const QByteArray blockB = b.read(1024);
        if (blockA != blockB)
            return false;
        if (blockA.isEmpty())
            break;
    }
    return true;
}

qint64 GetFileSizeByName(const QString& fileName)
{
    const QFileInfo info(fileName);
    // The name part may be a mask; the first match by name then supplies the size. -1 means no
    // match, as 0 is the size of an empty file.
    const QFileInfoList matches = uFileUtils::MatchingEntries(info.absolutePath(), info.fileName(), QDir::Files);
    return matches.isEmpty() ? -1 : matches.first().size();
}

QDateTime GetFileDateTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    QFile file(fileName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw EDnError(QStringLiteral("Не удалось прочитать дату файла \"%1\"").arg(fileName));
    const QDateTime local = info.lastModified().toLocalTime();
    const QTime t = local.time();
    // Seconds are cut down to an even number and milliseconds dropped: 12:30:37 becomes 12:30:36.
    // A time compared with this one needs the same treatment.
    return QDateTime(local.date(), QTime(t.hour(), t.minute(), t.second() / 2 * 2));
}

QDateTime GetFileWriteTimeUtc(const QString& fileName)
{
    const QFileInfo info(fileName);
    QFile file(fileName);
    // Unlike GetFileDateTime this returns a null value on failure and keeps the full precision.
    if (!info.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return info.lastModified().toUTC();
}

void ListFilesRecursive(QStringList& list, const QString& path, const QString& mask)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A path that names a file is added whatever the mask says. The list is only extended, never
    // cleared.
    if (info.isFile()) {
        list.append(path);
        return;
    }
    const QString folder = AddTrailingBackslash(path);
    const QFileInfoList entries =
        uFileUtils::MatchingEntries(folder, mask, QDir::AllEntries);
    // The mask applies to folders too: with "*.txt" a subfolder "docs" is neither listed nor
    // entered. A folder precedes its contents.
    for (const QFileInfo& entry : entries) {
        const QString full = folder + entry.fileName();
        list.append(full);
        // Links are listed but not followed, so a link to a parent folder cannot cause endless
        // recursion.
        if (!entry.isFile() && !entry.isSymLink())
            ListFilesRecursive(list, full, mask);
    }
}

QString AddTrailingBackslash(const QString& path)
{
    // An empty path stays empty, since a lone "/" would mean the root folder. The separator added
    // is "/", despite the name.
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

bool ReadWin1251Lines(const QString& fileName, QStringList& lines, QString& error)
{
    // Cleared first, so every failure leaves the list empty; error is set only on failure.
    lines.clear();
    QFile file(fileName);
    if (!file.exists()) {
        error = QStringLiteral("Файл \"%1\" не найден.").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Файл \"%1\" не читается: %2.").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Tab, line ends and the end mark 0x1A are the only control bytes below 0x20 that text may
        // hold.
        if (b == 0 || (b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != 0x1A)) {
            error = QStringLiteral("Файл \"%1\" не является текстом в кодировке windows-1251: в нем двоичные данные. "
                                   "Ничего не загружено.").arg(fileName);
            return false;
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding runs on conversion to QString, so hasError may be asked only afterwards.
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // Valid UTF-8 alone proves nothing, as plain ASCII passes too; a Cyrillic letter must also
        // appear. "Да" in windows-1251 is C4 E0, which is invalid UTF-8 and so is accepted.
        for (const QChar ch : asUtf8)
            if (ch.unicode() >= 0x0400 && ch.unicode() <= 0x04FF) {
                error = QStringLiteral("Файл \"%1\" записан в кодировке UTF-8, а ожидается windows-1251. "
                                       "Ничего не загружено.").arg(fileName);
                return false;
            }
    }
    QString text = Win1251ToStr(bytes);
    // Must go before the split, or a mark after the last line end would count as one more line.
    if (text.endsWith(QLatin1Char('\x1A')))
        text.chop(1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines = text.split(QLatin1Char('\n'));
    // The final line end leaves an empty piece: "a\r\nb\r\n" gives two lines, and an empty file
    // gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        while (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return true;
}
