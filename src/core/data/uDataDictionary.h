#pragma once
// The data dictionary: which physical table holds a logical table key, where it is stored and
// what its columns are. Loaded once at start from "Sys0001.cds" (tables), "Sys0002.cds"
// (columns) and "Sys0003.cds" (indexes).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

namespace cds { class ClientDataSet; }

// One column description of a data set's table.
struct TStructureTableCollectionItem
{
    QString Column;
    QString IsColumn;
    QString IsPADL;
    QString IsDefCol;
    QString IsFilter;
    QString DefValue;
    int Field_Dec = 0;
    int Field_Len = 0;
    QString Field_Name;
    QString Field_Type;
    QString KIND;
    QString IsColumnEditInGrid;
    QString IsJInfo;
    QString TypeTXT;
};

// The column descriptions of one table, in column order.
class TStructureTableCollection : public QList<TStructureTableCollectionItem>
{
public:
    // The first description whose Field_Name is the name, or none.
    const TStructureTableCollectionItem* FindByName(const QString& fieldName) const;
    TStructureTableCollectionItem* FindByName(const QString& fieldName);
};

// A row of the tables dictionary.
struct TDictTableRow
{
    QString KIND_;   // logical table key
    QString CODE_;   // physical table name
    int ID_ = 0;     // table number
    int TABLETYPE_ = 0;
};

// A row of the columns dictionary, as stored.
struct TDictColumnRow
{
    int ID_ = 0;
    int OWNER_ = 0;
    QString CODE_;
    QString Field_Name;
    QString Field_Type;
    int Field_Len_ = 0;
    int Field_Dec_ = 0;
    QString DefValue_;
    QString Periodic_;
    QString IsJInfo_;
    QString TypeTXT_;
    QString KIND_;
    QString Column_;
    QString IsColumn_;
    QString IsPADL_;
    QString IsDefCol_;
    QString IsFilter_;
};

class TDataDictionary
{
public:
    // Loads "Sys0001.cds" (tables), "Sys0002.cds" (columns) and "Sys0003.cds" (indexes) from a
    // folder (ending with "/"). False, with the reason, when a file cannot be read.
    bool LoadFromFolder(const QString& folder, QString* error = nullptr);
    // The same from the three files already open as data sets (read in their current order,
    // the cursor of each left on its first record), so that a start reads each file once.
    void LoadFromDataSets(cds::ClientDataSet& tables, cds::ClientDataSet& columns, cds::ClientDataSet& indexes);
    // Only one table of those sets with its columns, as the whole load holds it (none when the
    // sets lack the key or it is empty); the counters cover only what was taken.
    void LoadTableFromDataSets(const QString& tableKey, cds::ClientDataSet& tables, cds::ClientDataSet& columns);

    // Builds the dictionary from rows.
    void Clear();
    void AddTable(const TDictTableRow& row);
    void AddColumn(TDictColumnRow row);
    void AddIndexId(int id);

    const TDictTableRow* FindTable(const QString& tableKey) const;
    // The column descriptions of a table number, in CODE_ order; a column named "INDEX" is
    // held as "INDX" in an InterBase configuration.
    TStructureTableCollection BuildDescriptions(int tableNumber, bool interbase) const;

    QList<TDictTableRow> Tables() const { return m_tables; }
    // The contents the dictionary holds, as a number no other contents had (0: never filled),
    // so that what is worked out from it may be kept while the number stays.
    quint64 Revision() const { return m_revision; }

    // Counters: the largest ID_ loaded into each dictionary set, advanced by new rows.
    int TablesTag = 0;
    int ColumnsTag = 0;
    int IndexesTag = 0;

private:
    void Changed();
    TStructureTableCollection DescriptionsOf(int tableNumber, bool interbase) const;

    quint64 m_revision = 0;
    // The descriptions built for the contents of one revision (a data set is made for a table
    // over and over; a copy of the dictionary shares them while its contents are the same).
    struct TBuiltDescriptions
    {
        std::mutex Lock;
        quint64 Revision = 0;
        QHash<qint64, TStructureTableCollection> ByTable;   // table number * 2 + InterBase
    };
    std::shared_ptr<TBuiltDescriptions> m_built = std::make_shared<TBuiltDescriptions>();
    QList<TDictTableRow> m_tables;
    QHash<QString, int> m_tableByKind;
    QHash<int, QList<TDictColumnRow>> m_columnsByOwner;
};

// The storage of a logical table key.
struct TTableStorage
{
    QString TableKey;       // after substitution
    QString StorageKind;    // "DBF", "INTERBASE" or "CDS"
    QString Connection;     // "COMMON" or "SYS"
    QString FileName;       // the client-data-set file of "CDS" storage; in file mode the
                            // folder is given afterwards
    bool FileMode = false;
    bool ChartSnapshot = false;   // read from the console's copy of the chart, a table of the database
};

// The switches that decide where a table lives.
struct TStorageSwitches
{
    QString DatabaseKind;   // "DBF" or "INTERBASE"
    QString ProgramFolder;  // ends with "/"
    QString UserFolder;     // ends with "/"
    bool BudgetMode = false;
    bool ChartSnapshotOn = false;
    bool FileMode = false;
};

namespace DataDictionary {
// A chart-of-accounts key names the chart of the current mode.
QString SubstituteTableKey(const QString& tableKey, bool budgetMode);
// Storage kind, connection and file of a table row (the key already substituted).
TTableStorage ResolveStorage(const QString& tableKey, const TDictTableRow& row,
                             const TStorageSwitches& switches);
// A column row of a work table or a test: shown in grids, no flags, the kind as its caption.
TDictColumnRow MakeColumnRow(const QString& name, const QString& type, int len, int dec, const QString& kind,
                             const QString& typeTxt = QString());
// The column name of a field key: "_X" names X; a kind text is compared with KIND as it is
// and without blanks. Empty when nothing matches; *unresolved tells a failure (not a blank key).
QString ResolveFieldKey(const TStructureTableCollection& columns, const QString& key,
                        bool* unresolved);
}
