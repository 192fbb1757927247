#include "core/data/uDataDictionary.h"

#include <algorithm>

const TStructureTableCollectionItem* TStructureTableCollection::FindByName(const QString& fieldName) const
{
    for (const auto& item : *this)
        if (item.Field_Name == fieldName)
            return &item;
    return nullptr;
}

TStructureTableCollectionItem* TStructureTableCollection::FindByName(const QString& fieldName)
{
    for (auto& item : *this)
        if (item.Field_Name == fieldName)
            return &item;
    return nullptr;
}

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
    m_tables.append(row);
    TablesTag = std::max(TablesTag, row.ID_);
}

void TDataDictionary::AddColumn(const TDictColumnRow& row)
{
    auto& list = m_columnsByOwner[row.OWNER_];
    // Kept in CODE_ order; rows of equal code stay in the order they came.
    auto at = std::upper_bound(list.begin(), list.end(), row,
                               [](const TDictColumnRow& a, const TDictColumnRow& b) {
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
    return &m_tables.at(*it);
}

TStructureTableCollection TDataDictionary::BuildDescriptions(int tableNumber, bool interbase) const
{
    TStructureTableCollection result;
    const auto it = m_columnsByOwner.constFind(tableNumber);
    if (it == m_columnsByOwner.constEnd())
        return result;
    for (const TDictColumnRow& row : *it) {
        TStructureTableCollectionItem item;
        item.Field_Name = row.Field_Name.toUpper();
        if (interbase && item.Field_Name == QLatin1String("INDEX"))
            item.Field_Name = QStringLiteral("INDX");
        item.Field_Type = row.Field_Type.toUpper();
        item.Field_Len = row.Field_Len_;
        item.Field_Dec = row.Field_Dec_;
        item.DefValue = row.DefValue_.toUpper();
        item.IsColumnEditInGrid = row.Periodic_;
        item.IsJInfo = row.IsJInfo_;
        item.TypeTXT = row.TypeTXT_.toUpper();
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
    if (tableKey.contains(kChartKey) && tableKey != kChartNewBtKey)
        return budgetMode ? QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ") : kChartKey;
    return tableKey;
}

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
        s.FileName = switches.UserFolder + row.CODE_ + QStringLiteral(".CDS");
    }
    if (switches.FileMode) {
        s.StorageKind = QStringLiteral("CDS");
        s.Connection = QStringLiteral("SYS");
        s.FileMode = true;
    }
    return s;
}

QString ResolveFieldKey(const TStructureTableCollection& columns, const QString& key,
                        bool* unresolved)
{
    if (unresolved)
        *unresolved = false;
    if (key.trimmed().isEmpty())
        return {};
    if (key.startsWith(QLatin1Char('_'))) {
        const QString name = key.mid(1);
        if (!name.isEmpty())
            return name;
    } else {
        for (const auto& item : columns) {
            if (item.KIND == key)
                return item.Field_Name;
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
