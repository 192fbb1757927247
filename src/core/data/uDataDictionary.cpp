/*
 * Loads the data dictionary (tables, their columns and the highest index number) and answers
 * questions about it. Both sources, packet files and open data sets, are wrapped in row readers of
 * the same shape, so one Fill template serves them; it clears the dictionary and adds rows through
 * AddTable, AddColumn and AddIndexId. BuildDescriptions then turns a table's columns into field
 * descriptions and caches them by revision, which changes to tables and columns renew. The free
 * functions settle which table key, storage and field name a request means.
 */
#include "core/data/uDataDictionary.h"

#include "core/data/uDataLayerCommon.h"
#include "platform/cds/uCdsFile.h"
#include "platform/cds/uClientDataSet.h"

#include <QSet>

#include <algorithm>
#include <atomic>

// The match is exact, case included, and the first one wins. BuildDescriptions gives upper-case
// names, so search those in upper case.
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

namespace DataDictionary {

// The rows of a packet read from a file, by position; a column the packet lacks reads as null.
class TPacketRows
{
public:
    // Only a reference is kept: the packet must outlive this reader.
    explicit TPacketRows(const cds::DataPacket& packet) : FPacket(packet) {}
    int Column(const char* name) const { return cds::FindFieldDef(FPacket.fields, QString::fromLatin1(name)); }
    cds::Value Get(std::size_t row, int column) const { return column < 0 ? cds::Value() : FPacket.rows[row][column]; }
    std::size_t Count() const { return FPacket.rows.size(); }

private:
    const cds::DataPacket& FPacket;
};

// The records of an open data set in its current order, by position; the set is left on its
// first record.
class TDataSetRows
{
public:
    explicit TDataSetRows(cds::ClientDataSet& set) : FSet(set) { FSet.First(); }
    int Column(const char* name) const
    {
        // FindField gives a pointer while Get needs a position, so the position is found by
        // comparing pointers. A missing field gives -1, which Get reads as null.
        const cds::Field* field = FSet.FindField(QString::fromLatin1(name));
        for (int i = 0; field && i < FSet.FieldCount(); ++i)
            if (FSet.Fields(i) == field)
                return i;
        return -1;
    }
    cds::Value Get(std::size_t row, int column) const
    {
        // Addresses the record by its id, without stepping the set to it.
        return column < 0 ? cds::Value() : FSet.Fields(column)->ValueOfRecord(FSet.RecordIdAt(int(row)));
    }
    std::size_t Count() const { return std::size_t(FSet.RecordCount()); }

private:
    cds::ClientDataSet& FSet;
};

// Fills the dictionary from the rows of its three files; each column is looked up once. With
// a table key given, only that table and its columns are taken (the index file is not read).
template <class TRows>
void Fill(TDataDictionary& dict, const TRows& tables, const TRows& columns, const TRows* indexes,
          const QString& onlyTable = QString())
{
    // Clearing first means that a single-table load whose key is not found leaves the dictionary
    // empty.
    dict.Clear();
    // Short texts repeat through the whole dictionary (flags, types, lengths): each is kept once
    // and shared, which spares the fresh memory of a copy per row.
    QSet<QString> shortTexts;
    const auto text = [&shortTexts](const TRows& rows, std::size_t r, int column) {
        QString s = rows.Get(r, column).toString();
        // Texts over 8 characters are returned unshared, which keeps the set small.
        if (s.isEmpty() || s.size() > 8)
            return s;
        const auto kept = shortTexts.constFind(s);
        if (kept != shortTexts.constEnd())
            return *kept;
        shortTexts.insert(s);
        return s;
    };
    const auto number = [](const TRows& rows, std::size_t r, int column) { return int(rows.Get(r, column).toInt()); };
    const int tKind = tables.Column("KIND_"), tCode = tables.Column("CODE_"), tId = tables.Column("ID_"),
              tType = tables.Column("TABLETYPE_");
    for (std::size_t r = 0; r < tables.Count(); ++r) {
        TDictTableRow row{text(tables, r, tKind), text(tables, r, tCode), number(tables, r, tId), number(tables, r, tType)};
        // For a single table only the first row of the key is taken, the same row FindTable would
        // choose in a full load.
        if (onlyTable.isEmpty() || (row.KIND_ == onlyTable && !dict.FindTable(onlyTable)))
            dict.AddTable(row);
    }
    // Points into the dictionary's own table list, so no table may be added while it is in use.
    const TDictTableRow* only = onlyTable.isEmpty() ? nullptr : dict.FindTable(onlyTable);
    if (!onlyTable.isEmpty() && !only)
        return;
    const int cId = columns.Column("ID_"), cOwner = columns.Column("OWNER_"), cCode = columns.Column("CODE_"),
              cName = columns.Column("FIELD_NAME"), cType = columns.Column("FIELD_TYPE"), cLen = columns.Column("FIELD_LEN_"),
              cDec = columns.Column("FIELD_DEC_"), cDef = columns.Column("DEFVALUE_"), cPeriodic = columns.Column("PERIODIC_"),
              cJInfo = columns.Column("ISJINFO_"), cTypeTxt = columns.Column("TYPETXT_"), cKind = columns.Column("KIND_"),
              cColumn = columns.Column("COLUMN_"), cIsColumn = columns.Column("ISCOLUMN_"), cPadl = columns.Column("ISPADL_"),
              cDefCol = columns.Column("ISDEFCOL_"), cFilter = columns.Column("ISFILTER_");
    // The rows are added in owner and code order, so that each lands at the end of its owner's
    // list (rows of equal code keep the files' order); only their positions are sorted.
    const std::size_t count = columns.Count();
    // Both lists are indexed by file row, while order holds only the rows taken. A skipped row
    // keeps an empty code that nobody reads.
    std::vector<int> owners(count);
    std::vector<QString> codes(count);
    std::vector<std::uint32_t> order;
    order.reserve(count);
    for (std::size_t r = 0; r < count; ++r) {
        owners[r] = number(columns, r, cOwner);
        if (only && owners[r] != only->ID_)
            continue;
        codes[r] = text(columns, r, cCode);
        order.push_back(std::uint32_t(r));
    }
    // With rows 0 = (5, "B"), 1 = (3, "A") and 2 = (5, "A") the order becomes 1, 2, 0. The sort
    // has to be stable, or rows of equal owner and code would lose their file order.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return owners[a] != owners[b] ? owners[a] < owners[b] : codes[a] < codes[b];
    });
    for (const std::uint32_t r : order) {
        TDictColumnRow row;
        row.ID_ = number(columns, r, cId);
        row.OWNER_ = owners[r];
        // Moving the code out is allowed only now: the sort no longer needs it, and each row
        // number occurs once in order.
        row.CODE_ = std::move(codes[r]);
        row.Field_Name = text(columns, r, cName);
        row.Field_Type = text(columns, r, cType);
        row.Field_Len_ = number(columns, r, cLen);
        row.Field_Dec_ = number(columns, r, cDec);
        row.DefValue_ = text(columns, r, cDef);
        row.Periodic_ = text(columns, r, cPeriodic);
        row.IsJInfo_ = text(columns, r, cJInfo);
        row.TypeTXT_ = text(columns, r, cTypeTxt);
        row.KIND_ = text(columns, r, cKind);
        row.Column_ = text(columns, r, cColumn);
        row.IsColumn_ = text(columns, r, cIsColumn);
        row.IsPADL_ = text(columns, r, cPadl);
        row.IsDefCol_ = text(columns, r, cDefCol);
        row.IsFilter_ = text(columns, r, cFilter);
        // Thanks to the sort this takes AddColumn's short path, an append, instead of an insertion
        // in the middle.
        dict.AddColumn(std::move(row));
    }
    // A single-table load passes no index rows, so IndexesTag stays at the 0 set by Clear.
    if (!indexes)
        return;
    const int xId = indexes->Column("ID_");
    for (std::size_t r = 0; r < indexes->Count(); ++r)
        dict.AddIndexId(number(*indexes, r, xId));
}

} // namespace DataDictionary

// All three files are read before Fill clears anything, so a cds::Error while reading leaves the
// former contents in place. The folder is joined to the names as it is and must end with a
// separator.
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
    DataDictionary::TPacketRows t(tables), c(columns), x(indexes);
    DataDictionary::Fill(*this, t, c, &x);
    return true;
}

// Each set is moved to its first record by its reader, so a caller that needs its position must
// save it.
void TDataDictionary::LoadFromDataSets(cds::ClientDataSet& tables, cds::ClientDataSet& columns, cds::ClientDataSet& indexes)
{
    DataDictionary::TDataSetRows t(tables), c(columns), x(indexes);
    DataDictionary::Fill(*this, t, c, &x);
}

void TDataDictionary::LoadTableFromDataSets(const QString& tableKey, cds::ClientDataSet& tables, cds::ClientDataSet& columns)
{
    // Fill takes an empty key to mean the whole dictionary, so the case is settled here: no key,
    // no contents.
    if (tableKey.isEmpty()) {
        Clear();
        return;
    }
    DataDictionary::TDataSetRows t(tables), c(columns);
    // The type is spelled out because nullptr gives the compiler nothing to deduce it from.
    DataDictionary::Fill<DataDictionary::TDataSetRows>(*this, t, c, nullptr, tableKey);
}

// The counter is shared by all dictionaries, so two of them never draw the same number: if one
// draws 7, the next change in another draws 8. BuildDescriptions relies on this to tell stale
// entries from current ones.
void TDataDictionary::Changed()
{
    static std::atomic<quint64> last{0};
    m_revision = ++last;
}

void TDataDictionary::Clear()
{
    Changed();
    m_tables.clear();
    m_tableByKind.clear();
    m_columnsByOwner.clear();
    TablesTag = ColumnsTag = IndexesTag = 0;
}

// A repeated key is still stored, but the lookup keeps pointing at the first: with rows at
// positions 4 and 9, FindTable gives 4.
void TDataDictionary::AddTable(const TDictTableRow& row)
{
    Changed();
    // The first row of a key is the one a search on KIND_ finds.
    if (!m_tableByKind.contains(row.KIND_))
        m_tableByKind.insert(row.KIND_, int(m_tables.size()));
    m_tables.append(row);
    TablesTag = std::max(TablesTag, row.ID_);
}

void TDataDictionary::AddColumn(TDictColumnRow row)
{
    Changed();
    // Creates an empty list when the owner is new; the table itself need not have been added.
    auto& list = m_columnsByOwner[row.OWNER_];
    ColumnsTag = std::max(ColumnsTag, row.ID_);
    // Kept in CODE_ order; rows of equal code stay in the order they came.
    if (list.isEmpty() || !(row.CODE_ < list.constLast().CODE_)) {
        list.append(std::move(row));
        return;
    }
    // Finds the place after the rows of equal code: "B" arriving in A, B, B, D goes in at position
    // 3, before D.
    auto at = std::upper_bound(list.begin(), list.end(), row,
                               [](const TDictColumnRow& a, const TDictColumnRow& b) {
                                   return a.CODE_ < b.CODE_;
                               });
    list.insert(at, std::move(row));
}

// Draws no new revision, since the field descriptions do not depend on index numbers.
void TDataDictionary::AddIndexId(int id)
{
    IndexesTag = std::max(IndexesTag, id);
}

// The pointer leads into the table list and holds only until that list changes, through AddTable
// or Clear for instance.
const TDictTableRow* TDataDictionary::FindTable(const QString& tableKey) const
{
    auto it = m_tableByKind.constFind(tableKey);
    if (it == m_tableByKind.constEnd())
        return nullptr;
    return &m_tables.at(*it);
}

// Without a cache object the result is simply built on each call. The lock guards only the cache;
// the columns and the revision are read outside it, so the dictionary must not be loaded
// meanwhile.
TStructureTableCollection TDataDictionary::BuildDescriptions(int tableNumber, bool interbase) const
{
    // What was built for these contents is given again (a shared copy: a data set changing its
    // own descriptions changes only its copy).
    TBuiltDescriptions* built = m_built.get();
    // One number for table and flavour: table 12 gives 24 for dBASE and 25 for Firebird. Widening
    // before the doubling avoids int overflow.
    const qint64 key = qint64(tableNumber) * 2 + (interbase ? 1 : 0);
    if (built) {
        const std::lock_guard<std::mutex> guard(built->Lock);
        // Entries built for another revision are dropped together, at the first request after a
        // change.
        if (built->Revision != m_revision) {
            built->ByTable.clear();
            built->Revision = m_revision;
        }
        const auto found = built->ByTable.constFind(key);
        if (found != built->ByTable.constEnd())
            return *found;
    }
    // Built without holding the lock, so two threads may do the same work; the later insert
    // replaces an equal result.
    TStructureTableCollection result = DescriptionsOf(tableNumber, interbase);
    if (built) {
        const std::lock_guard<std::mutex> guard(built->Lock);
        // The lock was released in between, so the result is stored only if the cache still stands
        // for this revision.
        if (built->Revision == m_revision)
            built->ByTable.insert(key, result);
    }
    return result;
}

// Fields come in CODE_ order, as AddColumn keeps them; a table number without columns gives an
// empty collection.
TStructureTableCollection TDataDictionary::DescriptionsOf(int tableNumber, bool interbase) const
{
    TStructureTableCollection result;
    const auto it = m_columnsByOwner.constFind(tableNumber);
    if (it == m_columnsByOwner.constEnd())
        return result;
    for (const TDictColumnRow& row : *it) {
        TStructureTableCollectionItem item;
        item.Field_Name = row.Field_Name.toUpper();
        // INDEX is a reserved word in Firebird, so the column goes by another name there. Tested
        // after the upper-casing, so "Index" is caught too.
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

// Any key that contains the chart's key is replaced, suffix included: the key ending in "_БЮДЖЕТ"
// becomes the plain chart when budget mode is off. Only the exact "_НОВЫЙ_БТ" key is left alone.
QString SubstituteTableKey(const QString& tableKey, bool budgetMode)
{
    if (tableKey.contains(kChartKey) && tableKey != kChartNewBtKey)
        return budgetMode ? QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ") : kChartKey;
    return tableKey;
}

// The steps run from general to special and each may override the one before: table type, then
// chart snapshot, then file mode. Reordering them changes the outcome when several apply.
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
    // A prefix test, so the budget chart is read from a snapshot as well; the file lies in the
    // user's folder, not the program's.
    if (switches.ChartSnapshotOn && tableKey.startsWith(kChartKey) && tableKey != kChartNewBtKey) {
        s.StorageKind = QStringLiteral("CDS");
        s.Connection = QStringLiteral("SYS");
        s.FileName = switches.UserFolder + row.CODE_ + QStringLiteral(".CDS");
        s.ChartSnapshot = true;
    }
    // File mode wins over everything above, but leaves FileName as those steps set it.
    if (switches.FileMode) {
        s.StorageKind = QStringLiteral("CDS");
        s.Connection = QStringLiteral("SYS");
        s.FileMode = true;
        s.ChartSnapshot = false;
    }
    return s;
}

// ID_, OWNER_ and CODE_ are not filled in here, yet AddColumn files and sorts a row by them; set
// them before adding the row to a dictionary.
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

// Turns a key into a field name. The comparisons respect case, and BuildDescriptions gives KIND in
// upper case, so the key should be upper-case too. When several columns fit in one pass, the first
// in the collection is taken.
QString ResolveFieldKey(const TStructureTableCollection& columns, const QString& key,
                        bool* unresolved)
{
    if (unresolved)
        *unresolved = false;
    // A blank key gives an empty name but does not count as unresolved.
    if (key.trimmed().isEmpty())
        return {};
    // An underscore marks a literal field name: "_SUMMA" gives "SUMMA" without a look at the
    // columns. A lone "_" names nothing and ends up unresolved.
    if (key.startsWith(QLatin1Char('_'))) {
        const QString name = key.mid(1);
        if (!name.isEmpty())
            return name;
    } else {
        for (const auto& item : columns) {
            if (item.KIND == key)
                return item.Field_Name;
            // Lets a key written without spaces find a kind that has them: "НОМЕРДОК" finds "НОМЕР
            // ДОК".
            QString compact = item.KIND;
            compact.remove(QLatin1Char(' '));
            if (compact == key)
                return item.Field_Name;
        }
        // A column that travels in exchange files carries its name in brackets ("[СУММА]",
        // "<КОСГУ>"); it still answers to the bare name it had before.
        for (const auto& item : columns) {
            // A separate second pass, so an exact name anywhere in the table beats a bracketed
            // one. For "[СУММА]", 7 characters, the middle 5 are compared; the size test rules out
            // empty brackets.
            const QString& kind = item.KIND;
            if (kind.size() > 2 && ((kind.front() == QLatin1Char('[') && kind.back() == QLatin1Char(']')) ||
                                    (kind.front() == QLatin1Char('<') && kind.back() == QLatin1Char('>'))) &&
                QStringView(kind).mid(1, kind.size() - 2) == key)
                return item.Field_Name;
        }
    }
    if (unresolved)
        *unresolved = true;
    return {};
}

} // namespace DataDictionary
