/*
 * Loads the description of tables and columns from three packet files into memory and answers
 * questions about it. LoadFromFolder feeds the rows to the Add methods, which index tables by key,
 * keep columns sorted under their owner's number and record the highest id seen of each sort.
 * FindTable gives a table's row, whose number can then select the columns that BuildDescriptions
 * turns into a structure collection. The free functions keep no state: they swap chart keys,
 * decide where a table is stored and translate a field key into a column name.
 */
#include "core/data/uDataDictionary.h"

#include "core/data/uDataLayerCommon.h"
#include "platform/cds/uCdsFile.h"

#include <algorithm>

// The comparison is exact and the first match wins. BuildDescriptions puts names in upper case, so
// a lower-case name finds nothing in a collection it made.
const TStructureTableCollectionItem* TStructureTableCollection::FindByName(const QString& fieldName) const
{
    for (const auto& item : *this)
        if (item.Field_Name == fieldName)
            return &item;
    return nullptr;
}

// The pointer leads into the collection itself, so a change through it alters the stored item, and
// it should not be kept across additions or removals.
TStructureTableCollectionItem* TStructureTableCollection::FindByName(const QString& fieldName)
{
    for (auto& item : *this)
        if (item.Field_Name == fieldName)
            return &item;
    return nullptr;
}

namespace DataDictionary {

// The value of a named column of a row of a packet, or null when the packet lacks the column.
class TPacketRow
{
public:
    // Only a reference is kept, so the packet must outlive this object. SetRow must come before
    // the first Get, since FRow starts out null.
    explicit TPacketRow(const cds::DataPacket& packet) : FPacket(packet) {}
    void SetRow(const std::vector<cds::Value>& row) { FRow = &row; }
    cds::Value Get(const char* name) const
    {
        // The position is looked up by name on each call, so the order of columns in the file does
        // not matter.
        const int i = cds::FindFieldDef(FPacket.fields, QString::fromLatin1(name));
        return i < 0 ? cds::Value() : (*FRow)[i];
    }
    QString Text(const char* name) const { return Get(name).toString(); }
    int Int(const char* name) const { return int(Get(name).toInt()); }

private:
    const cds::DataPacket& FPacket;
    const std::vector<cds::Value>* FRow = nullptr;
};

} // namespace DataDictionary

// The file names are appended directly, so the folder must end with a separator. The error pointer
// may be null.
bool TDataDictionary::LoadFromFolder(const QString& folder, QString* error)
{
    cds::DataPacket tables, columns, indexes;
    try {
        tables = cds::ReadDataPacket(DataLayer::ExistingFileName(folder + QStringLiteral("Sys0001.cds")));
        columns = cds::ReadDataPacket(DataLayer::ExistingFileName(folder + QStringLiteral("Sys0002.cds")));
        indexes = cds::ReadDataPacket(DataLayer::ExistingFileName(folder + QStringLiteral("Sys0003.cds")));
    } catch (const cds::Error& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // The old content is dropped only after all three files have been read, so a failed load
    // leaves the dictionary as it was.
    Clear();
    DataDictionary::TPacketRow t(tables);
    for (const auto& row : tables.rows) {
        t.SetRow(row);
        AddTable({t.Text("KIND_"), t.Text("CODE_"), t.Int("ID_"), t.Int("TABLETYPE_")});
    }
    DataDictionary::TPacketRow c(columns);
    for (const auto& row : columns.rows) {
        c.SetRow(row);
        TDictColumnRow r;
        r.ID_ = c.Int("ID_");
        r.OWNER_ = c.Int("OWNER_");
        r.CODE_ = c.Text("CODE_");
        r.Field_Name = c.Text("FIELD_NAME");
        r.Field_Type = c.Text("FIELD_TYPE");
        r.Field_Len_ = c.Int("FIELD_LEN_");
        r.Field_Dec_ = c.Int("FIELD_DEC_");
        r.DefValue_ = c.Text("DEFVALUE_");
        r.Periodic_ = c.Text("PERIODIC_");
        r.IsJInfo_ = c.Text("ISJINFO_");
        r.TypeTXT_ = c.Text("TYPETXT_");
        r.KIND_ = c.Text("KIND_");
        r.Column_ = c.Text("COLUMN_");
        r.IsColumn_ = c.Text("ISCOLUMN_");
        r.IsPADL_ = c.Text("ISPADL_");
        r.IsDefCol_ = c.Text("ISDEFCOL_");
        r.IsFilter_ = c.Text("ISFILTER_");
        AddColumn(r);
    }
    DataDictionary::TPacketRow x(indexes);
    for (const auto& row : indexes.rows) {
        x.SetRow(row);
        // Of the index rows only the highest id is kept.
        AddIndexId(x.Int("ID_"));
    }
    return true;
}

// The lists and the key map go together, because the map holds positions in m_tables that would be
// wrong after emptying only one of them.
void TDataDictionary::Clear()
{
    m_tables.clear();
    m_tableByKind.clear();
    m_columnsByOwner.clear();
    TablesTag = ColumnsTag = IndexesTag = 0;
}

void TDataDictionary::AddTable(const TDictTableRow& row)
{
    // The first row of a key is the one a search on KIND_ finds.
    if (!m_tableByKind.contains(row.KIND_))
        m_tableByKind.insert(row.KIND_, int(m_tables.size()));
    // The map took its position from the size before this append, so the order matters: the first
    // row is recorded as 0 and then lands at 0. A row with a repeated key is still stored, but the
    // map does not lead to it.
    m_tables.append(row);
    TablesTag = std::max(TablesTag, row.ID_);
}

void TDataDictionary::AddColumn(const TDictColumnRow& row)
{
    auto& list = m_columnsByOwner[row.OWNER_];
    // Kept in CODE_ order; rows of equal code stay in the order they came.
    auto at = std::upper_bound(list.begin(), list.end(), row,
                               [](const TDictColumnRow& a, const TDictColumnRow& b) {
                                   // Codes compare as text, so "10" comes before "2". With "01"
                                   // and "02" in the list, another "01" goes between them.
                                   return a.CODE_ < b.CODE_;
                               });
    list.insert(at, row);
    ColumnsTag = std::max(ColumnsTag, row.ID_);
}

void TDataDictionary::AddIndexId(int id)
{
    IndexesTag = std::max(IndexesTag, id);
}

const TDictTableRow* TDataDictionary::FindTable(const QString& tableKey) const
{
    auto it = m_tableByKind.constFind(tableKey);
    if (it == m_tableByKind.constEnd())
        return nullptr;
    // The pointer leads into m_tables, so it must not be kept across AddTable, Clear or a new
    // load.
    return &m_tables.at(*it);
}

// An owner number without columns gives an empty collection, not an error. Items come out in the
// code order that AddColumn maintains.
TStructureTableCollection TDataDictionary::BuildDescriptions(int tableNumber, bool interbase) const
{
    TStructureTableCollection result;
    const auto it = m_columnsByOwner.constFind(tableNumber);
    if (it == m_columnsByOwner.constEnd())
        return result;
    for (const TDictColumnRow& row : *it) {
        TStructureTableCollectionItem item;
        item.Field_Name = row.Field_Name.toUpper();
        // INDEX is a reserved word in InterBase SQL. The test follows the upper-casing, so "Index"
        // is renamed too.
        if (interbase && item.Field_Name == QLatin1String("INDEX"))
            item.Field_Name = QStringLiteral("INDX");
        item.Field_Type = row.Field_Type.toUpper();
        item.Field_Len = row.Field_Len_;
        item.Field_Dec = row.Field_Dec_;
        item.DefValue = row.DefValue_.toUpper();
        item.IsColumnEditInGrid = row.Periodic_;
        item.IsJInfo = row.IsJInfo_;
        item.TypeTXT = row.TypeTXT_.toUpper();
        // KIND is put in upper case, and ResolveFieldKey compares it exactly, so keys looked up
        // there must be in upper case as well. Column, by contrast, keeps its original case.
        item.KIND = row.KIND_.toUpper();
        item.Column = row.Column_;
        item.IsColumn = row.IsColumn_;
        item.IsPADL = row.IsPADL_;
        item.IsDefCol = row.IsDefCol_;
        item.IsFilter = row.IsFilter_;
        result.append(item);
    }
    return result;
}

namespace DataDictionary {

static const QString kChartKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
static const QString kChartNewBtKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ");

QString SubstituteTableKey(const QString& tableKey, bool budgetMode)
{
    // The test is for containing the chart key, so longer keys built on it are replaced too,
    // including the budget key, which becomes the plain chart key when budgetMode is off. Only the
    // exact kChartNewBtKey is exempt.
    if (tableKey.contains(kChartKey) && tableKey != kChartNewBtKey)
        return budgetMode ? QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ") : kChartKey;
    return tableKey;
}

// The three steps run in rising priority, each overwriting the one before: the table's own type,
// then the chart snapshot, then file mode.
TTableStorage ResolveStorage(const QString& tableKey, const TDictTableRow& row,
                             const TStorageSwitches& switches)
{
    TTableStorage s;
    s.TableKey = tableKey;
    if (row.TABLETYPE_ == 1) {
        s.StorageKind = QStringLiteral("CDS");
        s.Connection = QStringLiteral("SYS");
        s.FileName = switches.ProgramFolder + row.CODE_ + QStringLiteral(".CDS");
    } else {
        s.StorageKind = switches.DatabaseKind;
        s.Connection = QStringLiteral("COMMON");
    }
    if (switches.ChartSnapshotOn && tableKey.startsWith(kChartKey) && tableKey != kChartNewBtKey) {
        s.StorageKind = QStringLiteral("CDS");
        s.Connection = QStringLiteral("SYS");
        // A snapshot is read from the user's folder, even when the table type had already chosen
        // the program folder. Both folders need a closing separator.
        s.FileName = switches.UserFolder + row.CODE_ + QStringLiteral(".CDS");
    }
    if (switches.FileMode) {
        s.StorageKind = QStringLiteral("CDS");
        s.Connection = QStringLiteral("SYS");
        // File mode changes kind and connection for every table but leaves FileName as the earlier
        // steps set it.
        s.FileMode = true;
    }
    return s;
}

// Builds a row without a dictionary file. The kind doubles as Column_, and id, owner and code are
// not set here, so a caller that needs them must fill them in.
TDictColumnRow MakeColumnRow(const QString& name, const QString& type, int len, int dec, const QString& kind,
                             const QString& typeTxt)
{
    TDictColumnRow r;
    r.Field_Name = name;
    r.Field_Type = type;
    r.Field_Len_ = len;
    r.Field_Dec_ = dec;
    r.KIND_ = kind;
    r.TypeTXT_ = typeTxt;
    r.Column_ = kind;
    r.IsColumn_ = QStringLiteral("1");
    r.IsPADL_ = QStringLiteral("0");
    r.IsDefCol_ = QStringLiteral("0");
    r.IsJInfo_ = QStringLiteral("0");
    return r;
}

QString ResolveFieldKey(const TStructureTableCollection& columns, const QString& key,
                        bool* unresolved)
{
    if (unresolved)
        *unresolved = false;
    // A blank key counts as no key: the result is empty, but unresolved stays false, which lets a
    // caller tell it from a key that was not found.
    if (key.trimmed().isEmpty())
        return {};
    if (key.startsWith(QLatin1Char('_'))) {
        // A leading underscore means the rest is the field name itself, taken without checking the
        // columns: "_CODE_" gives "CODE_". A lone "_" leaves nothing and falls through to
        // unresolved.
        const QString name = key.mid(1);
        if (!name.isEmpty())
            return name;
    } else {
        for (const auto& item : columns) {
            if (item.KIND == key)
                return item.Field_Name;
            // A key may be written without the spaces of the kind, so "AB" matches "A B". Both
            // tests are made item by item, so an earlier item matching this way wins over a later
            // exact match.
            QString compact = item.KIND;
            compact.remove(QLatin1Char(' '));
            if (compact == key)
                return item.Field_Name;
        }
    }
    if (unresolved)
        *unresolved = true;
    return {};
}

} // namespace DataDictionary
