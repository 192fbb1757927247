#pragma once
// The settings of the dBASE storage engine: fifteen entries in three nodes, kept as three sections
// of the program's settings file ("config.ini" beside the program), the node's path after
// "DBENGINE". TBDEConfig reads them into its properties and writes each property it is given back
// into its entry; TDnCFGBDE brings all fifteen to the recommended values at once (the options
// window's "Настройки dBASE по умолчанию:"). The dBASE layer takes the table level of new tables
// from them; the other entries are kept for the tools that read them and shown in the file.

#include <QString>
#include <QVariant>

#include <vector>

class TBDEConfig
{
public:
    enum class TKind { Boolean, Integer, String };
    struct TEntry
    {
        const char* Property;   // "LocalShare"
        const char* Node;       // "\SYSTEM\INIT"
        const char* Name;       // "LOCAL SHARE"
        TKind Kind;
        const char* Recommended;   // the value the defaults write, as text
    };
    // The fifteen entries in the order of their properties.
    static const std::vector<TEntry>& Entries();
    // The settings file section of a node.
    static QString SectionOf(const char* node);
    // How a stored text reads: a Boolean is true for "TRUE", "ON", "YES" or ".T." in any letter
    // case; an integer is a plain decimal number (anything else throws EDnError naming the entry).
    static bool ReadBoolean(const QString& text);
    static int ReadInteger(const QString& text, const QString& entry);
    // A value as the file keeps it: Booleans "TRUE" / "FALSE", integers in decimal.
    static QString TextOf(TKind kind, const QVariant& value);

    // Reads the current values (ReadConfig).
    explicit TBDEConfig(const QString& settingsFile);

    void ReadConfig();
    // The property's value (bool, int or QString); invalid for an unknown property.
    QVariant Value(const QString& property) const;
    // The property's setter: the value written into its entry when the entry exists (an entry
    // the file does not have is not created), then kept in the property.
    void SetValue(const QString& property, const QVariant& value);
    // Puts the text into every existing entry of that name in the node's section; false when the
    // entry does not exist. Throws EDnError when the file cannot be written.
    bool WriteValue(const char* node, const char* name, const QString& text);

    bool LocalShare() const { return Value(QStringLiteral("LocalShare")).toBool(); }
    int MaxBufSize() const { return Value(QStringLiteral("MaxBufSize")).toInt(); }
    QString TableLevel() const { return Value(QStringLiteral("TableLevel")).toString(); }
    QString SystemLangDriver() const { return Value(QStringLiteral("SystemLangDriver")).toString(); }

private:
    QString FFile;
    std::vector<QVariant> FValues;
    int IndexOf(const QString& property) const;
};

// Applying the recommended settings: created, it reads the current values and writes the fifteen
// recommended ones in the order of the properties (an entry missing from the file is added first,
// as the engine's own configuration always has them), then hands the table level to the running
// dBASE configuration. Throws EDnError when the file cannot be read or written; the writes made
// before stay.
class TDnCFGBDE
{
public:
    explicit TDnCFGBDE(const QString& programFolder);
    TBDEConfig* ctBDEConfig() { return &FConfig; }
    // The settings file: "config.ini" in the folder.
    static QString SettingsFile(const QString& programFolder);

private:
    TBDEConfig FConfig;
};
