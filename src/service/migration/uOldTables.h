#pragma once
// The tables of the older file-based program: dBASE files in cp866, read whole and only read. A
// table is opened once per run and kept in the cache of the run; a client filter on one field
// (the group of an analytics, the owner of a sub-operation) and a current row walk it as the
// transfers need. Nothing is ever written into these files.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

namespace dbase {
class TDbfTable;
}

// The text of a value as the old program shows it (numbers without trailing zeros).
QString OldValueText(const QVariant& value);

class TOldTable
{
public:
    ~TOldTable();
    // Reads the file; null with the reason in error when it is not a readable dBASE table.
    static std::unique_ptr<TOldTable> Read(const QString& path, QString* error);

    QString Name;   // the file name as asked for
    QString Path;
    int FieldIndex(const QString& name) const;   // -1 when absent; case-insensitive
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    const QStringList& FieldNames() const { return FFieldNames; }
    char FieldType(int field) const { return FTypes.at(field); }
    int RecordCount() const { return int(FRecNos.size()); }

    // The filter: rows whose field, as trimmed text, equals the value; an empty field name
    // switches it off. The first row that passes becomes current.
    void SetFilter(const QString& field, const QString& value);
    void ClearFilter() { SetFilter(QString(), QString()); }
    const QString& FilterField() const { return FFilterField; }
    int VisibleCount() const { return int(FVisible.size()); }
    bool First();
    bool Next();
    bool Eof() const { return FCurrent < 0 || FCurrent >= int(FVisible.size()); }
    // Makes the first row (of all rows, whatever the filter) whose fields equal the texts
    // current; false, the position kept, when there is none.
    bool LocateAll(const QStringList& fields, const QStringList& values);
    // Makes the row of that record number current, whatever the filter; false when none.
    bool GoToRecNo(uint32_t recNo);
    bool LocateVisible(const QString& field, const QString& value);
    // The current row's record number in the file (1-based), 0 without a current row.
    uint32_t RecNo() const;
    // The stored value of a field of the current row (invalid for null).
    QVariant Raw(int field) const;
    // True when the current row's field holds something that does not read as a value of its
    // type (a damaged number or date); blanks are no damage.
    bool Unreadable(int field) const;
    // Every distinct value of a field as text, over all rows.
    QStringList DistinctTexts(const QString& field) const;

private:
    QStringList FFieldNames;
    QVector<char> FTypes;
    QHash<QString, int> FIndex;
    // The records as stored (read once, decoded when a value is asked for) and their numbers.
    std::unique_ptr<dbase::TDbfTable> FTable;
    QByteArray FImages;
    int FRecordLength = 0;
    std::vector<uint32_t> FRecNos;
    QVariant Value(int row, int field) const;
    QString Text(int row, int field) const { return OldValueText(Value(row, field)).trimmed(); }
    std::vector<int> FVisible;
    QString FFilterField;
    int FCurrent = -1;
    int FLocated = -1;   // a row found by LocateAll outside the visible ones
    int RowIndex() const;
};

QString OldValueText(const QVariant& value);

// The value of a field of the old table's current row; a null gives the empty value of its
// type: "" for texts, 0 for numbers, false for logicals, the zero date for dates.
QVariant OldFieldValue(const TOldTable& table, const QString& field);
// The cache of one run: "TABLE|<file>" (case-insensitive); an entry keeps the folder it was
// first opened from.
class TOldTables
{
public:
    // The cached table, or the file read from the folder; null when it is missing, with the
    // reason in error when it exists but cannot be read.
    TOldTable* Open(const QString& folder, const QString& file, QString* error = nullptr);
    void Free() { FTables.clear(); }
    int Count() const { return int(FTables.size()); }

private:
    std::map<QString, std::unique_ptr<TOldTable>> FTables;
};

// The file of a folder by name, whatever the case of the name on the disk; empty when none.
QString OldFilePath(const QString& folder, const QString& file);
// The bare names of the tables of a folder with the extension, leaving out every name that
// holds "#" (the per-account files of the DOS format); nothing for a file name or no match.
QStringList FillFileList(const QString& folder, const QString& extension);
// The file of an old account and subaccount: "BS", each padded in front with "#" to three
// characters, ".DBF" (60 and 1 give "BS#60##1.DBF").
QString OldAccountFileName(const QString& account, const QString& subaccount);
