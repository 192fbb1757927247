#pragma once
// A Windows-style initialisation file: "[section]" lines followed by "key=value" lines, in the
// windows-1251 code page (a file saved as UTF-8 by a text editor is recognised by its byte-order
// mark or its valid UTF-8 sequences, and is written back in UTF-8). Every operation sees the file as
// it is on disk and every write goes to disk at once, so that other programs that share the file see
// each change: reads keep the file as last read, with an index of its sections and keys, for as long
// as the file on disk is the same one (its identity, size and times unchanged), and read it again
// as soon as it is not; a write always reads the file afresh.
// Section and key names are matched without regard to case; the file keeps its order, its
// comments and the spelling of names; values are read without surrounding blanks.

#include <QString>
#include <QStringList>
#include <memory>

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

    // Writes return false when the file was not changed: it cannot be read or written, or it is
    // not a text file of settings (LastError() says why, naming the file). A file that cannot be
    // read is never replaced. WriteString throws EDnError, writing nothing, when the section, key or
    // value holds a line break (or the key an "=", the section a "]"): a value can never add lines of
    // its own to the file. A file that holds a database password ("CFGDBPassword") is written
    // readable by its owner only.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);   // "1" / "0"
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // Creates an empty file when none exists (false when that fails).
    bool EnsureExists() const;
    // Why the file cannot serve as a file of settings (a folder, no right to read it, binary
    // contents), as a Russian sentence naming the file; empty when it can (a missing file can).
    QString Problem() const;
    // Why the last write failed; empty after a successful one.
    const QString& LastError() const { return FLastError; }

private:
    struct TParsed;
    QString FFileName;
    QString FLastError;
    // The file as last read for the reads, and how it stood on disk then.
    mutable std::shared_ptr<const TParsed> FParsed;
    std::shared_ptr<const TParsed> Parsed() const;
    mutable bool FUtf8 = false;      // the file as last read is UTF-8
    mutable bool FUtf8Bom = false;   // ... and starts with a byte-order mark
    // The lines of the file; false (with the reason in *problem) when it cannot be used.
    bool LoadLines(QStringList* lines, QString* problem) const;
    bool Save(const QStringList& lines);
    // Loads for a change; false (LastError set) when the file must not be written.
    bool LoadForWrite(QStringList* lines);
    void CheckWritable(const QString& section, const QString& key, const QString& value);
};
