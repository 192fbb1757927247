/*
 * Ties a fixed table of engine entries to a settings file and to a vector of current values. Index
 * i means the same setting in Entries() and in FValues, so the table drives reading, lookup by
 * property name and writing. A TBDEConfig reads the file while it is built, and SetValue later
 * goes to the file first and to memory second. TDnCFGBDE builds such a config, walks the table
 * once to add missing entries and set the recommended values, and ends by passing the table level
 * to a console that runs on DBF.
 */
#include "service/settings/uDnCFGBDE.h"

#include "core/util/uExceptions.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uIniFile.h"

#include <QDir>

const std::vector<TBDEConfig::TEntry>& TBDEConfig::Entries()
{
    // Built once, on the first call. The text in the last column of an Integer row must be a plain
    // decimal number: TDnCFGBDE converts it with an unchecked toInt, which would turn anything
    // else into 0.
    static const std::vector<TEntry> entries = {
        {"LocalShare", "\\SYSTEM\\INIT", "LOCAL SHARE", TKind::Boolean, "FALSE"},
        {"MinBufSize", "\\SYSTEM\\INIT", "MINBUFSIZE", TKind::Integer, "512"},
        {"MaxBufSize", "\\SYSTEM\\INIT", "MAXBUFSIZE", TKind::Integer, "8192"},
        {"SystemLangDriver", "\\SYSTEM\\INIT", "LANGDRIVER", TKind::String, "db866ru0"},
        {"ParadoxLangDriver", "\\DRIVERS\\PARADOX\\INIT", "LANGDRIVER", TKind::String, "DBWINUS0"},
        {"MaxFileHandles", "\\SYSTEM\\INIT", "MAXFILEHANDLES", TKind::Integer, "120"},
        {"MemSize", "\\SYSTEM\\INIT", "MEMSIZE", TKind::Integer, "64"},
        {"SharedMemSize", "\\SYSTEM\\INIT", "SHAREDMEMSIZE", TKind::Integer, "8192"},
        {"NetFileDir", "\\DRIVERS\\PARADOX\\INIT", "NET DIR", TKind::String, "C:\\"},
        {"TableLevel", "\\DRIVERS\\PARADOX\\TABLE CREATE", "LEVEL", TKind::String, "7"},
        {"BlockSize", "\\DRIVERS\\PARADOX\\TABLE CREATE", "BLOCK SIZE", TKind::Integer, "4096"},
        {"DefaultDriver", "\\SYSTEM\\INIT", "DEFAULT DRIVER", TKind::String, "DBASE"},
        {"SQLQRYMODE", "\\SYSTEM\\INIT", "SQLQRYMODE", TKind::String, "LOCAL"},
        {"AutoODBC", "\\SYSTEM\\INIT", "AUTO ODBC", TKind::Boolean, "FALSE"},
        {"StrictIntegrity", "\\DRIVERS\\PARADOX\\TABLE CREATE", "STRICTINTEGRITY", TKind::Boolean, "FALSE"},
    };
    return entries;
}

QString TBDEConfig::SectionOf(const char* node)
{
    // The node brings its own leading backslash, so "\SYSTEM\INIT" gives the section
    // "DBENGINE\SYSTEM\INIT".
    return QStringLiteral("DBENGINE") + QString::fromLatin1(node);
}

bool TBDEConfig::ReadBoolean(const QString& text)
{
    // Outer spaces are dropped first, so " on " counts as true. Every other text, the empty one
    // included, is false without an error.
    const QString t = text.trimmed().toUpper();
    return t == QLatin1String("TRUE") || t == QLatin1String("ON") || t == QLatin1String("YES") || t == QLatin1String(".T.");
}

int TBDEConfig::ReadInteger(const QString& text, const QString& entry)
{
    bool ok = false;
    // The base is fixed at 10, so "010" reads as 10 and "0x10" is refused. An empty text is
    // refused too.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EDnError(QStringLiteral("\"") + text + QStringLiteral("\" не является целым числом (параметр ") + entry
                       + QStringLiteral(")."));
    return value;
}

QString TBDEConfig::TextOf(TKind kind, const QVariant& value)
{
    switch (kind) {
    case TKind::Boolean:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TKind::Integer:
        return QString::number(value.toInt());
    case TKind::String:
        break;
    }
    return value.toString();
}

// FValues gets one invalid QVariant for each table row before ReadConfig assigns by index. A
// setting absent from the file therefore reads as false, 0 or an empty string through the typed
// getters.
TBDEConfig::TBDEConfig(const QString& settingsFile) : FFile(settingsFile), FValues(Entries().size())
{
    ReadConfig();
}

void TBDEConfig::ReadConfig()
{
    const TIniFile ini(FFile);
    // A file problem is raised before any value is touched. A bad integer further down throws
    // midway instead, and the values read before it stay updated.
    if (const QString problem = ini.Problem(); !problem.isEmpty())
        throw EDnError(problem);
    const auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const TEntry& e = entries[i];
        const QString section = SectionOf(e.Node);
        const QString name = QString::fromLatin1(e.Name);
        if (!ini.ValueExists(section, name))
            continue;   // unknown to the file: the property keeps what it had
        const QString text = ini.ReadString(section, name, QString());
        switch (e.Kind) {
        case TKind::Boolean:
            FValues[i] = ReadBoolean(text);
            break;
        case TKind::Integer:
            FValues[i] = ReadInteger(text, name);
            break;
        case TKind::String:
            FValues[i] = text;
            break;
        }
    }
}

int TBDEConfig::IndexOf(const QString& property) const
{
    const auto& entries = Entries();
    // The comparison is case-sensitive: "localshare" finds nothing and gives -1, which Value turns
    // into an invalid QVariant and SetValue into no action.
    for (size_t i = 0; i < entries.size(); ++i)
        if (property == QLatin1String(entries[i].Property))
            return int(i);
    return -1;
}

QVariant TBDEConfig::Value(const QString& property) const
{
    const int i = IndexOf(property);
    return i < 0 ? QVariant() : FValues[size_t(i)];
}

void TBDEConfig::SetValue(const QString& property, const QVariant& value)
{
    const int i = IndexOf(property);
    if (i < 0)
        return;
    const TEntry& e = Entries()[size_t(i)];
    // The file comes first: if the write throws, the property keeps its old value. A false result,
    // meaning the entry is absent, is ignored and the value is still kept in memory.
    WriteValue(e.Node, e.Name, TextOf(e.Kind, value));
    // The value is converted to the entry's kind, so Value returns the same type after a set as
    // after a read.
    switch (e.Kind) {
    case TKind::Boolean:
        FValues[size_t(i)] = value.toBool();
        break;
    case TKind::Integer:
        FValues[size_t(i)] = value.toInt();
        break;
    case TKind::String:
        FValues[size_t(i)] = value.toString();
        break;
    }
}

bool TBDEConfig::WriteValue(const char* node, const char* name, const QString& text)
{
    TIniFile ini(FFile);
    const QString section = SectionOf(node);
    // WriteString is also what TDnCFGBDE uses to add entries, so this check is what keeps the
    // method from creating one.
    if (!ini.ValueExists(section, QString::fromLatin1(name)))
        return false;
    if (!ini.WriteString(section, QString::fromLatin1(name), text))
        throw EDnError(ini.LastError());
    return true;
}

QString TDnCFGBDE::SettingsFile(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("config.ini"));
}

// FConfig reads the whole file before the body runs, so an unreadable integer already in the file
// stops the run with nothing written.
TDnCFGBDE::TDnCFGBDE(const QString& programFolder) : FConfig(SettingsFile(programFolder))
{
    TIniFile ini(SettingsFile(programFolder));
    for (const TBDEConfig::TEntry& e : TBDEConfig::Entries()) {
        const QString section = TBDEConfig::SectionOf(e.Node);
        // Must come before SetValue, which skips entries the file lacks. The second operand runs
        // only for a missing entry, so the throw means that adding it failed.
        if (!ini.ValueExists(section, QString::fromLatin1(e.Name))
            && !ini.WriteString(section, QString::fromLatin1(e.Name), QString::fromLatin1(e.Recommended)))
            throw EDnError(ini.LastError());
        const QString text = QString::fromLatin1(e.Recommended);
        switch (e.Kind) {
        case TBDEConfig::TKind::Boolean:
            FConfig.SetValue(QString::fromLatin1(e.Property), TBDEConfig::ReadBoolean(text));
            break;
        case TBDEConfig::TKind::Integer:
            FConfig.SetValue(QString::fromLatin1(e.Property), text.toInt());
            break;
        case TBDEConfig::TKind::String:
            FConfig.SetValue(QString::fromLatin1(e.Property), text);
            break;
        }
    }
    // New tables of a running dBASE configuration are made at the level now set.
    if (TAppConsole* console = AppConsole(); console && console->DatabaseKind() == QLatin1String("DBF"))
        console->ConfigureBDEDrivers(FConfig.TableLevel().trimmed().toInt());
}
