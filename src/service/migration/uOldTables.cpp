/*
 * Loads the undeleted records of a dBASE file into memory as raw bytes and decodes a field only
 * when it is asked for. Each table has two positions: a cursor over the rows that pass the filter,
 * and a located row that overrides the cursor until the cursor is moved. Searches over all rows
 * set only the located row, so a loop over the filtered rows keeps its place. The cache hands out
 * plain pointers to tables it owns, so everyone who opens the same file shares its filter and
 * position.
 */
#include "service/migration/uOldTables.h"

#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <exception>

TOldTable::~TOldTable() = default;

std::unique_ptr<TOldTable> TOldTable::Read(const QString& path, QString* error)
{
    auto result = std::unique_ptr<TOldTable>(new TOldTable);
    result->Path = path;
    result->Name = QFileInfo(path).fileName();
    try {
        result->FTable = std::make_unique<dbase::TDbfTable>(path);
        dbase::TDbfTable& table = *result->FTable;
        dbase::TDbfOpenOptions options;
        options.ReadWrite = false;
        options.IgnoreMissingIndex = true;
        table.Open(options);
        const auto& fields = table.Fields();
        const int n = int(fields.size());
        for (int i = 0; i < n; ++i) {
            result->FFieldNames << fields[size_t(i)].Name.toUpper();
            result->FTypes << fields[size_t(i)].Type;
            // Keys are upper case to match FieldIndex, which makes field lookup indifferent to
            // case.
            result->FIndex.insert(fields[size_t(i)].Name.toUpper(), i);
        }
        const int length = table.RecordLength();
        result->FRecordLength = length;
        // The cast makes the product 64-bit: 4000-byte records times 600000 rows would overflow an
        // int.
        result->FImages.reserve(qsizetype(length) * table.RecordCount());
        result->FRecNos.reserve(table.RecordCount());
        table.Scan([&](const dbase::TDbfRecord& record) {
            // Dropping deleted records makes row indexes differ from record numbers: with record 2
            // deleted, records 1 and 3 become rows 0 and 1.
            if (record.Deleted())
                return true;
            // Both containers must grow together: row i has its bytes at i * length and its record
            // number in FRecNos[i].
            result->FImages.append(record.Raw(), length);
            result->FRecNos.push_back(record.RecNo());
            return true;
        });
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("Файл \"") + QFileInfo(path).fileName()
                     + QStringLiteral("\" не является таблицей dBASE или поврежден: ") + QString::fromUtf8(e.what());
        return nullptr;
    }
    result->ClearFilter();
    return result;
}

// Takes an index into the stored rows, not a position among the visible ones; the caller keeps row
// and field within range.
QVariant TOldTable::Value(int row, int field) const
{
    try {
        const dbase::TDbfRecord record(FTable.get(), FImages.constData() + qsizetype(row) * FRecordLength,
                                       FRecNos[size_t(row)]);
        return record.Value(field);
    } catch (const std::exception&) {
        // A value out of its field's range reads as null.
        return {};
    }
}

int TOldTable::FieldIndex(const QString& name) const
{
    return FIndex.value(name.toUpper(), -1);
}

// An empty or unknown field lets every row pass. The cursor lands on the first match, or on -1
// when nothing matches.
void TOldTable::SetFilter(const QString& field, const QString& value)
{
    FVisible.clear();
    FLocated = -1;
    const int f = field.isEmpty() ? -1 : FieldIndex(field);
    FFilterField = f < 0 ? QString() : field.toUpper();
    const QString wanted = value.trimmed();
    for (int i = 0; i < RecordCount(); ++i)
        if (f < 0 || Text(i, f) == wanted)
            FVisible.push_back(i);
    FCurrent = FVisible.empty() ? -1 : 0;
}

bool TOldTable::First()
{
    FLocated = -1;
    FCurrent = FVisible.empty() ? -1 : 0;
    return FCurrent >= 0;
}

// Moves on from the cursor even if a located row was current. With three visible rows the cursor
// goes 0, 1, 2, 3 and stays at 3; with none it stays at -1.
bool TOldTable::Next()
{
    FLocated = -1;
    if (FCurrent >= 0 && FCurrent < int(FVisible.size()))
        ++FCurrent;
    return !Eof();
}

// Ignores the filter and leaves the position alone on failure. A value missing from the shorter
// list is compared as empty text.
bool TOldTable::LocateAll(const QStringList& fields, const QStringList& values)
{
    QVector<int> indexes;
    for (const QString& f : fields) {
        const int i = FieldIndex(f);
        if (i < 0)
            return false;
        indexes << i;
    }
    for (int r = 0; r < RecordCount(); ++r) {
        bool equal = true;
        for (int k = 0; k < indexes.size() && equal; ++k)
            equal = Text(r, indexes[k]) == values.value(k).trimmed();
        if (equal) {
            FLocated = r;
            return true;
        }
    }
    return false;
}

// Unlike LocateAll this moves the cursor itself, so Next continues from the row found.
bool TOldTable::LocateVisible(const QString& field, const QString& value)
{
    const int f = FieldIndex(field);
    if (f < 0)
        return false;
    for (int k = 0; k < int(FVisible.size()); ++k)
        if (Text(FVisible[size_t(k)], f) == value.trimmed()) {
            FLocated = -1;
            FCurrent = k;
            return true;
        }
    return false;
}

bool TOldTable::GoToRecNo(uint32_t recNo)
{
    // The binary search relies on the scan having delivered record numbers in ascending order.
    // With records 1 and 3 stored, asking for 2 stops at 3 and fails.
    const auto it = std::lower_bound(FRecNos.begin(), FRecNos.end(), recNo);
    if (it == FRecNos.end() || *it != recNo)
        return false;
    FLocated = int(it - FRecNos.begin());
    return true;
}

int TOldTable::RowIndex() const
{
    if (FLocated >= 0)
        return FLocated;
    return Eof() ? -1 : FVisible[size_t(FCurrent)];
}

// Zero means no current row, as dBASE numbers its records from 1.
uint32_t TOldTable::RecNo() const
{
    const int r = RowIndex();
    return r < 0 ? 0 : FRecNos[size_t(r)];
}

QVariant TOldTable::Raw(int field) const
{
    const int r = RowIndex();
    if (r < 0 || field < 0 || field >= FFieldNames.size())
        return {};
    return Value(r, field);
}

// Tells a blank field from a damaged one: both decode to null, but only the damaged one has bytes
// other than spaces and zeros. Text and memo fields are never reported.
bool TOldTable::Unreadable(int field) const
{
    const int r = RowIndex();
    if (r < 0 || field < 0 || field >= FFieldNames.size() || Value(r, field).isValid())
        return false;
    const dbase::TDbfFieldDef& def = FTable->Fields()[size_t(field)];
    if (def.Type == 'C' || def.Type == 'M')
        return false;
    const char* p = FImages.constData() + qsizetype(r) * FRecordLength + def.Offset;
    for (int i = 0; i < def.Length; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return true;
    return false;
}

QStringList TOldTable::DistinctTexts(const QString& field) const
{
    const int f = FieldIndex(field);
    QStringList out;
    if (f < 0)
        return out;
    QSet<QString> seen;
    for (int r = 0; r < RecordCount(); ++r) {
        const QString text = Text(r, f);
        if (!seen.contains(text)) {
            seen.insert(text);
            out << text;
        }
    }
    return out;
}

// An invalid result means the field doesn't exist or has a type not listed here; a null value, or
// no current row, gives the type's empty value instead.
QVariant OldFieldValue(const TOldTable& table, const QString& field)
{
    const int f = table.FieldIndex(field);
    if (f < 0)
        return {};
    const QVariant v = table.Raw(f);
    if (v.isValid())
        return v;
    switch (table.FieldType(f)) {
    case 'C': case 'M':
        return QString();
    case 'N': case 'F': case 'I': case '+': case 'O':
        return 0;
    case 'L':
        return false;
    case 'D': case '@':
        // Day zero of the OLE date count. It is a valid QDate, so isValid() does not reveal a
        // blank date.
        return QDate(1899, 12, 30);
    default:
        return {};
    }
}

QString OldValueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        QString s = QString::number(value.toDouble(), 'f', 6);
        // Stops once the point is gone, so 12.500000 becomes 12.5 while 100.000000 becomes 100 and
        // not 1.
        while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
            s.chop(1);
        return s;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}

// Null with error untouched means the file was not found; a file that fails to read fills error.
// Failures are not cached, so a later call tries again.
TOldTable* TOldTables::Open(const QString& folder, const QString& file, QString* error)
{
    // The folder is not part of the key: a name already loaded returns the same table whatever
    // folder is passed.
    const QString key = QStringLiteral("TABLE|") + file.toUpper();
    auto it = FTables.find(key);
    if (it != FTables.end())
        return it->second.get();
    const QString path = OldFilePath(folder, file);
    if (path.isEmpty())
        return nullptr;
    auto table = TOldTable::Read(path, error);
    if (!table)
        return nullptr;
    table->Name = file;
    TOldTable* raw = table.get();
    FTables.emplace(key, std::move(table));
    return raw;
}

QString OldFilePath(const QString& folder, const QString& file)
{
    // Separators are refused so that the name can only mean a file directly in the folder.
    if (folder.isEmpty() || file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
        return {};
    QDir dir(QDir::fromNativeSeparators(folder));
    if (!dir.exists())
        return {};
    const QString exact = dir.filePath(file);
    if (QFileInfo(exact).isFile())
        return exact;
    // The old program's names come in any case; the disk's may differ.
    for (const QString& name : dir.entryList(QDir::Files))
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

QStringList FillFileList(const QString& folder, const QString& extension)
{
    QStringList out;
    const QString path = QDir::fromNativeSeparators(folder);
    if (path.isEmpty() || QFileInfo(path).isFile())
        return out;
    QDir dir(path);
    if (!dir.exists())
        return out;
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // Skips account files with padded names, such as BS#51###.DBF.
        if (name.contains(QLatin1Char('#')))
            continue;
        if (!name.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive))
            continue;
        out << name;
    }
    return out;
}

// Pads each part on the left to three characters: "51" with an empty subaccount gives
// BS#51###.DBF. Longer parts are kept whole.
QString OldAccountFileName(const QString& account, const QString& subaccount)
{
    auto pad = [](const QString& s) {
        const QString t = s.trimmed();
        return t.length() >= 3 ? t : QString(3 - t.length(), QLatin1Char('#')) + t;
    };
    return QStringLiteral("BS") + pad(account) + pad(subaccount) + QStringLiteral(".DBF");
}
