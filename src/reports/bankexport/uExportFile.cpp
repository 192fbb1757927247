/*
 * Converts export text to a single-byte code page and collects it in memory on its way to a
 * QSaveFile. Text and Line fill the buffer, Flush moves it to the temporary file, and Commit alone
 * puts that file in place of the target. A new Open, Discard or the destructor drops whatever was
 * not committed. Characters that cannot be converted become question marks and leave a warning
 * under the current document's name.
 */
#include "reports/bankexport/uExportFile.h"

#include "core/util/uTextUtils.h"
#include "reports/bankexport/uBankExportValues.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace BankExport {

namespace {

// Typographic characters that neither bank page holds completely, by the plain ones.
QString ReplaceTypography(const QString& text)
{
    QString result = text;
    // Each character is replaced by exactly one other, so the length never changes and the caller
    // may take the first character.
    for (QChar& c : result) {
        switch (c.unicode()) {
        case 0x00AB: case 0x00BB: case 0x201C: case 0x201D: case 0x201E: case 0x201F: c = u'"'; break;
        case 0x2018: case 0x2019: case 0x201A: case 0x201B: c = u'\''; break;
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212: c = u'-'; break;
        case 0x00A0: c = u' '; break;
        default: break;
        }
    }
    return result;
}

}  // namespace

namespace {

// A code page as a table from every UTF-16 unit to its byte; units the page lacks are marked.
class TPageTable
{
public:
    explicit TPageTable(bool dos) : FBytes(0x10000, 0), FKnown(0x10000, false)
    {
        for (int b = 0; b < 256; ++b) {
            const QByteArray one(1, char(b));
            const QString text = dos ? OemToStr(one) : Win1251ToStr(one);
            // Bytes that do not decode to exactly one unit are skipped, and the first byte wins
            // when two decode to the same unit.
            if (text.size() == 1 && !FKnown[text[0].unicode()]) {
                FBytes[text[0].unicode()] = char(b);
                FKnown[text[0].unicode()] = true;
            }
        }
    }
    bool Put(char16_t unit, char*& out) const
    {
        // On failure nothing is written and the pointer stays, so the caller can try another
        // character in the same place.
        if (!FKnown[unit])
            return false;
        *out++ = FBytes[unit];
        return true;
    }

private:
    std::vector<char> FBytes;
    std::vector<char> FKnown;
};

const TPageTable& PageTable(bool dos)
{
    // Both tables are built once, on the first call.
    static const TPageTable windows(false), oem(true);
    return dos ? oem : windows;
}

}  // namespace

QByteArray ToExportCodePage(const QString& text, const QString& codePage, bool* lossy)
{
    const TPageTable& table = PageTable(NormalizedCodePage(codePage) == CodePageDos);
    // One byte per UTF-16 unit is exact, because every pass of the loop below writes just one.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    bool all = true;
    for (const QChar c : text) {
        if (table.Put(c.unicode(), out))
            continue;
        // Tried only after the character itself, so windows-1251 keeps its « while cp866 gets a
        // plain quotation mark. Such a replacement does not count as lossy.
        const QChar plain = ReplaceTypography(QString(c)).at(0);
        if (plain != c && table.Put(plain.unicode(), out))
            continue;
        *out++ = '?';
        all = false;
    }
    if (lossy)
        *lossy = !all;
    return bytes;
}

TExportFile::TExportFile(const QString& codePage) : FCodePage(NormalizedCodePage(codePage)) {}

TExportFile::~TExportFile()
{
    Discard();
}

QString TExportFile::Open(const QString& fileName)
{
    Discard();
    FWarnings.clear();
    FFileName = fileName;
    const QFileInfo info(fileName);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return QStringLiteral("Каталог выгрузки \"%1\" не существует.").arg(QDir::toNativeSeparators(folder.path()));
    if (info.exists() && info.isDir())
        return QStringLiteral("\"%1\" является каталогом, а не файлом.").arg(fileName);
    FFile = std::make_unique<QSaveFile>(fileName);
    if (!FFile->open(QIODevice::WriteOnly)) {
        // The error text must be read before reset destroys the file object.
        const QString error = FFile->errorString();
        FFile.reset();
        return QStringLiteral("Не удалось создать файл \"%1\": %2").arg(fileName, error);
    }
    return {};
}

void TExportFile::Text(const QString& text)
{
    bool lossy = false;
    FBuffer += ToExportCodePage(text, FCodePage, &lossy);
    if (lossy) {
        const QString message = QStringLiteral("%1: символы, которых нет в кодировке %2, заменены на \"?\".")
                                    .arg(FDocument.isEmpty() ? QStringLiteral("Заголовок файла") : FDocument, FCodePage);
        Warn(message);
    }
    // The buffer goes to disk from 65536 bytes on, which saves a write for every line.
    if (FBuffer.size() >= 1 << 16)
        Flush();
}

void TExportFile::Warn(const QString& message)
{
    if (!FWarnings.contains(message))
        FWarnings << message;
}

void TExportFile::Line(const QString& text)
{
    Text(text);
    FBuffer += "\r\n";
}

void TExportFile::Flush()
{
    // The result needs no check here: QSaveFile remembers a failed write and commit then returns
    // false.
    if (FFile && !FBuffer.isEmpty())
        FFile->write(FBuffer);
    FBuffer.clear();
}

QString TExportFile::Commit()
{
    if (!FFile)
        return QStringLiteral("Файл выгрузки не открыт.");
    Flush();
    const bool done = FFile->commit();
    const QString error = FFile->errorString();
    FFile.reset();
    if (!done)
        return QStringLiteral("Не удалось записать файл \"%1\": %2").arg(FFileName, error);
    return {};
}

void TExportFile::Discard()
{
    FBuffer.clear();
    // After a commit the pointer is empty, so the destructor's call cannot touch the finished
    // file.
    if (FFile) {
        FFile->cancelWriting();
        FFile.reset();
    }
}

}  // namespace BankExport
