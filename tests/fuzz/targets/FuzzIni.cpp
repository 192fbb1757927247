// "config.ini": any bytes read as sections and keys; a value written reads back as written and
// leaves the other sections' values as they were, or the write is refused, with its reason, and
// the file stays as it was.
#include "FuzzTargets.h"
#include "shell/console/uIniFile.h"

#include <QFile>

namespace fuzz {

void FuzzIni(const uint8_t* data, size_t size)
{
    const QString path = ScratchDir() + QStringLiteral("/config.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            FuzzFail(QStringLiteral("cannot write the scratch file ") + path);
    }
    TIniFile ini(path);
    const QStringList sections = ini.ReadSections();
    std::vector<QStringList> before;
    for (const QString& s : sections) {
        before.push_back(ini.ReadSectionValues(s));
        for (const QString& line : before.back()) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            (void)ini.ReadString(s, key, QString());
            (void)ini.ReadInteger(s, key, -1);
            (void)ini.ReadBool(s, key, false);
            (void)ini.ValueExists(s, key);
        }
    }
    const QString value = QStringLiteral("значение=1");
    if (!ini.WriteString(QStringLiteral("DNFUZZ"), QStringLiteral("KEY"), value)) {
        // A file that is no text file of settings is refused with its reason and never written.
        QFile f(path);
        if (ini.LastError().isEmpty() || !f.open(QIODevice::ReadOnly)
            || f.readAll() != QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))
            FuzzFail(QStringLiteral("config.ini: a refused write changed the file or gave no reason"));
        return;
    }
    if (ini.ReadString(QStringLiteral("DNFUZZ"), QStringLiteral("KEY"), QString()) != value)
        FuzzFail(QStringLiteral("config.ini: a written value does not read back"));
    if (!sections.contains(QStringLiteral("DNFUZZ"), Qt::CaseInsensitive)) {
        for (size_t i = 0; i < before.size(); ++i)
            if (ini.ReadSectionValues(sections[qsizetype(i)]) != before[i])
                FuzzFail(QStringLiteral("config.ini: writing one section changed section ") + sections[qsizetype(i)]);
    }
}

} // namespace fuzz
