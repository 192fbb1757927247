#include "shell/console/uIniFile.h"

#include "core/util/uExceptions.h"
#include "platform/limits/uWorkCount.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QHash>

#include <sys/stat.h>

namespace uIniFile {

// The name of a "[section]" line, or a null string for any other line.
QString SectionOfLine(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool IsComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// The key of a "key=value" line (trimmed), or a null string.
QString KeyOfLine(const QString& line)
{
    if (IsComment(line) || !SectionOfLine(line).isNull())
        return QString();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    return line.left(eq).trimmed();
}

QString ValueOfLine(const QString& line)
{
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                          || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    return v;
}

// [first, end) lines of a section's body; first = -1 when the section is missing.
struct TSectionRange { qsizetype Header = -1; qsizetype First = -1; qsizetype End = -1; };

TSectionRange FindSection(const QStringList& lines, const QString& section)
{
    TSectionRange r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionOfLine(lines.at(i));
        if (name.isNull())
            continue;
        if (r.Header >= 0) {
            r.End = i;
            return r;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0) {
            r.Header = i;
            r.First = i + 1;
        }
    }
    if (r.Header >= 0)
        r.End = lines.size();
    return r;
}

qsizetype FindKey(const QStringList& lines, const TSectionRange& r, const QString& key)
{
    for (qsizetype i = r.First; i >= 0 && i < r.End; ++i)
        if (KeyOfLine(lines.at(i)).compare(key, Qt::CaseInsensitive) == 0 && !KeyOfLine(lines.at(i)).isEmpty())
            return i;
    return -1;
}

// A text file of settings holds no control characters other than tab, line ends and form feed.
bool LooksBinary(const QByteArray& raw)
{
    for (const char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f')
            return true;
    }
    return false;
}

// UTF-8 when the file starts with a byte-order mark, or has bytes above 127 that all form valid
// UTF-8 sequences (text in windows-1251 almost never does: its Cyrillic letters are single bytes).
bool LooksUtf8(const QByteArray& raw, bool* bom)
{
    *bom = raw.startsWith("\xEF\xBB\xBF");
    if (*bom)
        return true;
    bool high = false;
    for (const char c : raw)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    if (!high)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(raw);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString Quoted(const QString& fileName)
{
    return QStringLiteral("\u00AB") + fileName + QStringLiteral("\u00BB");
}

// Why a file could not be opened or written, in Russian; the system's own text follows.
QString FileErrorText(const QFileDevice& f, bool writing)
{
    switch (f.error()) {
    case QFileDevice::PermissionsError:
    case QFileDevice::OpenError:
        return (writing ? QStringLiteral("нет прав на запись") : QStringLiteral("нет прав на чтение"))
               + QStringLiteral(" (") + f.errorString() + QLatin1Char(')');
    default:
        return f.errorString();
    }
}

// Whether the lines hold a database password (a file that does is kept readable by its owner only).
bool HoldsPassword(const QStringList& lines)
{
    for (const QString& l : lines)
        if (KeyOfLine(l).compare(QLatin1String("CFGDBPassword"), Qt::CaseInsensitive) == 0 && !ValueOfLine(l).isEmpty())
            return true;
    return false;
}

bool ParseInteger(const QString& text, int* value)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1Char('-')) && t.mid(1).startsWith(QLatin1Char('$')))
        v = -t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

// How a file stands on disk: the same file with the same contents while all of these hold.
struct TFileStamp
{
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};
    bool operator==(const TFileStamp& o) const
    {
        return Exists == o.Exists && Device == o.Device && Inode == o.Inode && Size == o.Size
               && Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec
               && Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

TFileStamp StampOf(const QString& fileName)
{
    TFileStamp s;
    struct stat st;
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return s;
    s.Exists = true;
    s.Device = st.st_dev;
    s.Inode = st.st_ino;
    s.Size = st.st_size;
    s.Modified = st.st_mtim;
    s.Changed = st.st_ctim;
    return s;
}

}  // namespace uIniFile

// The file as read, with the first section of each name and the first key of each name in it,
// as FindSection and FindKey find them (names without regard to case).
struct TIniFile::TParsed
{
    uIniFile::TFileStamp Stamp;
    QStringList Lines;
    QString Problem;
    QStringList SectionNames;                            // the first spelling of each, in file order
    QHash<QString, uIniFile::TSectionRange> Sections;    // folded section name
    QHash<QString, qsizetype> Keys;                      // folded section name, "\n", folded key

    static QString KeyOf(const QString& section, const QString& key)
    {
        return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
    }
    void Index()
    {
        QString current;     // folded name of the section being read, when it is the first of its name
        bool inFirst = false;
        for (qsizetype i = 0; i < Lines.size(); ++i) {
            const QString& line = Lines.at(i);
            const QString name = uIniFile::SectionOfLine(line);
            if (!name.isNull()) {
                if (inFirst)
                    Sections[current].End = i;
                current = name.toCaseFolded();
                inFirst = !Sections.contains(current);
                if (inFirst) {
                    Sections.insert(current, uIniFile::TSectionRange{i, i + 1, Lines.size()});
                    SectionNames << name;
                }
                continue;
            }
            if (!inFirst)
                continue;
            const QString key = uIniFile::KeyOfLine(line);
            if (!key.isEmpty())
            {
                const QString k = current + QLatin1Char('\n') + key.toCaseFolded();
                if (!Keys.contains(k))
                    Keys.insert(k, i);
            }
        }
    }
};


TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {}

bool TIniFile::EnsureExists() const
{
    if (QFile::exists(FFileName))
        return true;
    QFile f(FFileName);
    return f.open(QIODevice::WriteOnly);
}

bool TIniFile::LoadLines(QStringList* lines, QString* problem) const
{
    lines->clear();
    FUtf8 = false;
    FUtf8Bom = false;
    const QFileInfo info(FFileName);
    if (!info.exists())
        return true;
    const QString name = uIniFile::Quoted(FFileName);
    if (info.isDir()) {
        *problem = QStringLiteral("Файл настроек %1 является каталогом, а не файлом.").arg(name);
        return false;
    }
    QFile f(FFileName);
    limits::CountWork(limits::TWork::SettingsFileReads);
    const QByteArray raw = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (f.error() != QFileDevice::NoError) {
        *problem = QStringLiteral("Файл настроек %1 не удается прочитать: %2.").arg(name, uIniFile::FileErrorText(f, false));
        return false;
    }
    if (uIniFile::LooksBinary(raw)) {
        *problem = QStringLiteral("Файл настроек %1 не является текстовым файлом настроек: в нем двоичные данные.").arg(name);
        return false;
    }
    QString text;
    if (uIniFile::LooksUtf8(raw, &FUtf8Bom)) {
        FUtf8 = true;
        QStringDecoder decoder(QStringDecoder::Utf8);   // drops the byte-order mark
        text = decoder(raw);
    } else {
        QStringDecoder decoder("windows-1251");
        text = decoder(raw);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    *lines = text.split(QLatin1Char('\n'));
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

std::shared_ptr<const TIniFile::TParsed> TIniFile::Parsed() const
{
    const uIniFile::TFileStamp stamp = uIniFile::StampOf(FFileName);
    if (FParsed && FParsed->Stamp == stamp)
        return FParsed;
    auto parsed = std::make_shared<TParsed>();
    parsed->Stamp = stamp;
    if (LoadLines(&parsed->Lines, &parsed->Problem))
        parsed->Index();
    else
        parsed->Lines.clear();
    // A file changed while it was read is read again next time.
    if (!(uIniFile::StampOf(FFileName) == stamp))
        parsed->Stamp = uIniFile::TFileStamp();
    FParsed = parsed;
    return parsed;
}

QString TIniFile::Problem() const
{
    return Parsed()->Problem;
}

bool TIniFile::LoadForWrite(QStringList* lines)
{
    FLastError.clear();
    return LoadLines(lines, &FLastError);
}

bool TIniFile::Save(const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    const bool secret = uIniFile::HoldsPassword(lines);
    QByteArray raw;
    if (FUtf8) {
        if (FUtf8Bom)
            raw = QByteArrayLiteral("\xEF\xBB\xBF");
        raw += text.toUtf8();
    } else {
        QStringEncoder encoder("windows-1251");
        raw = encoder(text);
    }
    QSaveFile f(FFileName);
    // A file that holds a database password is readable by its owner only, from its first byte.
    if (!f.open(QIODevice::WriteOnly) || (secret && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        || f.write(raw) != raw.size() || !f.commit()) {
        FLastError = QStringLiteral("Не удается записать файл настроек %1: %2.")
                         .arg(uIniFile::Quoted(FFileName), uIniFile::FileErrorText(f, true));
        return false;
    }
    return true;
}

void TIniFile::CheckWritable(const QString& section, const QString& key, const QString& value)
{
    auto breaks = [](const QString& s) {
        return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s.contains(QChar(0));
    };
    // A line break would end the line early and let the rest add sections and keys of its own.
    if (breaks(section) || breaks(key) || breaks(value) || key.contains(QLatin1Char('=')) || key.trimmed().isEmpty()
        || section.contains(QLatin1Char(']')))
        throw EDnError(QStringLiteral("Значение не записано в файл настроек %1: имя раздела или ключа либо само значение "
                                      "содержит перевод строки или недопустимый знак")
                           .arg(FFileName));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const std::shared_ptr<const TParsed> p = Parsed();
    const auto it = p->Keys.constFind(TParsed::KeyOf(section, key));
    return it == p->Keys.constEnd() ? def : uIniFile::ValueOfLine(p->Lines.at(it.value()));
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    int v = def;
    return uIniFile::ParseInteger(ReadString(section, key, QString()), &v) ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return Parsed()->Sections.contains(section.toCaseFolded());
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Parsed()->Keys.contains(TParsed::KeyOf(section, key));
}

QStringList TIniFile::ReadSections() const
{
    return Parsed()->SectionNames;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    const std::shared_ptr<const TParsed> p = Parsed();
    const uIniFile::TSectionRange r = p->Sections.value(section.toCaseFolded());
    QStringList result;
    for (qsizetype i = r.First; i >= 0 && i < r.End; ++i) {
        const QString key = uIniFile::KeyOfLine(p->Lines.at(i));
        if (!key.isEmpty())
            result << key + QLatin1Char('=') + uIniFile::ValueOfLine(p->Lines.at(i));
    }
    return result;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    CheckWritable(section, key, value);
    QStringList lines;
    if (!LoadForWrite(&lines))
        return false;
    const uIniFile::TSectionRange r = uIniFile::FindSection(lines, section);
    const QString line = key + QLatin1Char('=') + value;
    if (r.Header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
    } else {
        const qsizetype i = uIniFile::FindKey(lines, r, key);
        if (i >= 0) {
            const QString changed = uIniFile::KeyOfLine(lines.at(i)) + QLatin1Char('=') + value;
            // The same line is there already: the file is not written again (a start sets several
            // values that seldom change, and every write waits for the disk), unless it holds a
            // database password, which a write makes readable by its owner only.
            if (changed == lines.at(i) && !uIniFile::HoldsPassword(lines))
                return true;
            lines[i] = changed;
        } else {
            // After the section's last key, before the blank lines that close it.
            qsizetype at = r.End;
            while (at > r.First && lines.at(at - 1).trimmed().isEmpty())
                --at;
            lines.insert(at, line);
        }
    }
    return Save(lines);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::EraseSection(const QString& section)
{
    QStringList lines;
    if (!LoadForWrite(&lines))
        return false;
    const uIniFile::TSectionRange r = uIniFile::FindSection(lines, section);
    if (r.Header < 0)
        return true;
    lines.erase(lines.begin() + r.Header, lines.begin() + r.End);
    return Save(lines);
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    QStringList lines;
    if (!LoadForWrite(&lines))
        return false;
    const qsizetype i = uIniFile::FindKey(lines, uIniFile::FindSection(lines, section), key);
    if (i < 0)
        return true;
    lines.removeAt(i);
    return Save(lines);
}
