#pragma once
// A Windows-style initialisation file: "[section]" lines followed by "key=value" lines, in the
// windows-1251 code page. Every operation reads the file afresh and every write goes to disk at
// once (nothing is cached), so that other programs that share the file see each change.
// Section and key names are matched without regard to case; the file keeps its order, its
// comments and the spelling of names; values are read without surrounding blanks.

#include <QString>
#include <QStringList>

class TIniFile
{
public:
    explicit TIniFile(const QString& fileName);
    virtual ~TIniFile() = default;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // A whole number ("12", "-3", "$1F" or "0x1F"); anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Any non-zero whole number is true; a missing key or not a whole number gives the default.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Section names in file order.
    QStringList ReadSections() const;
    // "key=value" lines of a section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    // Throws EDnError, writing nothing, when the section, key or value holds a line break (or the
    // key an "=", the section a "]"): a value can never add lines of its own to the file. A file
    // that holds a database password ("CFGDBPassword") is written readable by its owner only.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);   // "1" / "0"
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Creates an empty file when none exists (false when that fails).
    bool EnsureExists() const;

private:
    QString FFileName;
    QStringList Load() const;
    void Save(const QStringList& lines);
    void CheckWritable(const QString& section, const QString& key, const QString& value);
};
