#pragma once

#include <map>
// TDnDataSet: the one object through which the program reads and writes a logical table.
// It resolves its table key through the data dictionary once, owns an in-memory client data
// set with the rows and, by storage kind, a provider over the configuration's database or a
// client-data-set file. Callers name columns by field keys.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVarLengthArray>
#include <memory>
#include <vector>

#include "core/data/uDataDictionary.h"
#include "core/data/uDataStorage.h"
#include "core/data/uSelection.h"
#include "platform/cds/uClientDataSet.h"

class TDnDataSet;
class TDnDataContext;
namespace dbase { class TDbfFile; }

// A lookup data set of a data set: by column name, path of a display value, or table key.
struct TDnDataSetCollectionItem
{
    QString Name;
    QPointer<TDnDataSet> DataSet;  // owned by the data set that keeps the collection
};

class TDnDataSetCollection : public QList<TDnDataSetCollectionItem>
{
public:
    TDnDataSet* Find(const QString& name) const;
};

// The timer that brings the default cursor back after a run of data-set operations.
class TDnTimer : public QTimer
{
    Q_OBJECT
public:
    explicit TDnTimer(QObject* parent = nullptr);
    static TDnTimer* Instance();
    void RestoreCursor();
};

class TDnDataSet : public QObject
{
    Q_OBJECT
public:
    // The constructor: resolves the table key and builds the set; the caller tests IsReady.
    TDnDataSet(QObject* owner, const QString& tableKey, int connectId = -1,
               bool gridLookups = false, bool allLookups = false);
    static TDnDataSet* CreateForTable(QObject* owner, const QString& tableKey, int connectId = -1,
                                      bool gridLookups = false, bool allLookups = false);
    ~TDnDataSet() override;

    // While one lives, the sets this thread opens from the database read the columns their
    // earlier openings were asked for, the others the first time something needs one
    // (cds::ClientDataSet::SetReadUsedColumns): a print holds one while it opens its document,
    // whose sets it takes again and again for the same reads.
    class TReadUsedColumns
    {
    public:
        TReadUsedColumns();
        ~TReadUsedColumns();
        TReadUsedColumns(const TReadUsedColumns&) = delete;
        TReadUsedColumns& operator=(const TReadUsedColumns&) = delete;
        static bool Held();
    };

    // ---- state ----
    QString TableKey;              // after substitution
    bool IsReady = false;          // the key was found in the dictionary
    QString TableName;             // physical name (CODE_); replaced in file mode
    int TableNumber = 0;           // ID_ of the tables row
    QString StorageKind;           // "DBF", "INTERBASE" or "CDS"
    QString Connection;            // "COMMON" or "SYS"
    bool PerUser = false;
    int ConnectId = -1;
    QString FieldList = QStringLiteral("*");   // columns of the statement; "*" builds field objects
    QString OrderColumns;
    // The columns the database groups the rows by ("GROUP BY"), FieldList then naming the groups'
    // columns and aggregates; empty: rows as stored. Database storage only.
    QString GroupColumns;
    QString IndexFields;
    QString Condition;             // the stored selection condition
    QString AggregateCondition;
    QString Filter;                // the stored client filter
    bool GridLookups = false;
    bool AllLookups = false;
    bool PrivateLookups = false;
    bool FileMode = false;
    // The rows are read from the console's copy of the chart of accounts (a file in the user's
    // folder); what is saved goes to the chart's table in the database all the same, with
    // identifiers from its sequence, and the copy takes the saved rows.
    bool ChartSnapshot = false;
    QString FileFolder;
    bool UseTableIds = true;       // new records draw identifiers from the table's sequence
    int CurrentId = -1;            // identifier of the record read last; -1 before a walk
    bool Retry = false;
    QString LockFile;
    TStructureTableCollection Columns;
    std::unique_ptr<TDnDataSetCollection> LookupDataSets;
    // The records that the last refused saving could not write, one line each: the kind of
    // change, "ID_=" and the identifier, ": " and the storage's error.
    QStringList RefusedRecords;

    cds::ClientDataSet* ctClientDataSet1 = nullptr;

    // Other names by which callers know some of these.
    bool& Loaded = IsReady;
    QString& SelectColumns = FieldList;
    bool& UseTableIdCounter = UseTableIds;

    bool IsValid() const { return IsReady; }
    QString PhysicalTableName() const { return TableName; }

    // ---- dictionary ----
    QString FieldNameByKey(const QString& key);
    QString GetFieldProperty(const QString& property, const QString& columnName) const;
    bool SetFieldReference(const QString& columnName, const QString& tableKey);
    void LoadStructureFromFieldDefs();

    // ---- opening ----
    TSelectionResult PrepareSelect();
    bool Open();
    // Reads the rows again under the current condition with the field objects an earlier opening
    // made, as for another record of the same table; opens as Open does when there are none.
    bool Reopen();
    // The set reads and writes through the configuration's database as it is now connected (the
    // provider it opened with belongs to the storage in use).
    bool StorageAttached() const;
    // The set's own lookup sets forget their rows and the records they were opened for: each is
    // read again, whole, when a value is next looked up in it.
    void ForgetLookupRows();
    // Every lookup field reads a set that is still there and is the one it would read if made
    // now: a set the console shares (the chart of accounts, its copies of the books) may be
    // replaced by the console while this set lives on.
    bool LookupsCurrent();
    bool Select() { return Open(); }
    void Refresh();
    void RefreshLookups();
    void AddCondition(const QString& text, bool clearFirst = false,
                      const QString& joiner = QStringLiteral("and"));
    bool AddFieldCondition(const QString& key, const cds::Value& value,
                           const QString& op = QStringLiteral("="),
                           const QString& joiner = QStringLiteral("and"), bool openNow = false);
    // "(<column>=<id>)" for a condition of this set: the text a caller would write, which a
    // database storage reads with the number bound as a parameter, so that selections that differ
    // only in such numbers share one prepared statement. Numeric columns of the set only; for
    // other columns it is the text alone.
    QString IdTerm(const QString& column, qint64 id);
    // "(<column>=<quoted text>)": the same for a text column and a text, such as a row key.
    QString TextTerm(const QString& column, const QString& text);
    void AddOwnerCondition(int id);
    void AddRefOwnerCondition(int id);
    void SetFilter(const QString& filter, const QString& joiner = QStringLiteral("and"));
    void SetIndexFields(const QString& key);
    void SetOrderBy(const QString& key);
    void DefineIndexes(const QStringList& fieldLists, const QStringList& descFieldLists = {});
    void SelectIndex(int number);
    void SetFetchAll(bool all);
    // Where a list opens: the database gives the rows in the index order (IndexFields), a packet
    // at a time, so the list shows its first screen at once and reads the next rows as the user
    // moves or scrolls down to them (FirstRows); or in the reverse order, so that the list shows
    // its last screen and reads earlier rows as the user moves up to them (LastRows). A count, a
    // search, a walk from the other end or another order read every row first. AllRows (the
    // default) reads every row at the opening. Database storages only.
    enum class TListStart { AllRows, FirstRows, LastRows };
    void OpenListOn(TListStart start);
    void SetCdsFolder(const QString& folder, const QString& fileName = QString());
    bool LockTable();
    void UnlockTable();
    // The statement of the last preparation (database storage), for logs and tests.
    QString SelectText() const { return FSelectText; }

    // ---- field access and navigation ----
    cds::Value GetFieldValue(const QString& key, bool typeDefaultOnly = false);
    // The field a key names (nullptr, the user told, when no column answers to it).
    cds::Field* FieldOfKey(const QString& key);
    bool SetFieldValue(const QString& key, const cds::Value& value, bool writeWhenEmpty = false);
    void First();
    bool Fetch(bool stay = false);
    bool Next();
    bool Last();
    bool Prior();
    int GetCurrentId(bool cached = false);
    void SetControlsEnabled(bool enabled);
    // A walk (First, Fetch) keeps the bound views still until the program is back in its event
    // loop; this lets them go now, for a set handed on before then.
    void EndWalk();
    int RecordCount() const;
    bool LocateRecord(const QString& key, const cds::Value& value, bool skipCurrentCheck = false,
                      unsigned options = cds::LocateCaseInsensitive, bool noIndexSearch = false);
    bool FindKey(const std::vector<cds::Value>& values, bool emptyAsNull = false);
    cds::Value LookupFieldValue(const QString& resultKey, const QString& searchKey,
                                const cds::Value& searchValue);
    QStringList GetValueList(const QString& key, const QString& filter = QString(),
                             const QString& secondKey = QString());
    void CollectFields(const QString& columnNames, QList<cds::Field*>& list) const;
    // The type default of a column (0, the zero date, "0", "" or null).
    cds::Value TypeDefault(const QString& columnName) const;
    static cds::Value TypeDefaultOf(const cds::Field& field);
    // The value of a field of the rows as GetFieldValue gives it: a flag as "1" or "0", null as
    // the type default, text without its trailing blanks.
    static cds::Value FieldValue(const cds::Field& field);
    // The text FieldValue gives of a stored text field that is not null, read where its cells
    // keep it (a view into the cells or into `buffer`, valid while both stay unchanged): false
    // (and nothing read) for a null, another type or kind, and where the field's own read of its
    // cells reads nothing; there FieldValue tells.
    static bool FieldText(const cds::Field& field, QStringView& text, QVarLengthArray<char16_t, 128>& buffer);
    // The length of a stored text cell without the trailing blanks FieldValue drops.
    static qsizetype StoredTextEnd(const cds::StoredText& cell)
    {
        qsizetype end = cell.size;
        if (cell.bytes) {
            while (end > 0 && cell.bytes[end - 1] <= ' ')
                --end;
        } else {
            while (end > 0 && cell.chars[end - 1] <= u' ')
                --end;
        }
        return end;
    }

    // ---- editing and saving ----
    bool Edit();
    bool Insert();
    bool Post();
    // Saves the change log. sent, when given, receives the changes sent (after a saving that
    // succeeded, what it took out of the log), so that a caller whose enclosing transaction is
    // then rolled back can put them back.
    bool ApplyUpdates(bool force = false, cds::Delta* sent = nullptr);
    bool FlushChanges();
    int ChangeCount() const;
    int UnsavedChangeCount() const { return ChangeCount(); }
    bool HasChanges(bool logOnly = false) const;
    void ApplyDefaultValues(bool clearDates = false);
    bool MarkDeleted(const QString& mark = QStringLiteral("1"), bool physically = false);
    bool DeleteSelection();
    bool ClearRecords() { return DeleteSelection(); }
    // Drops the current edit and every change waiting in the change log.
    void CancelUpdates();
    bool ExecSQL(const QString& statement);
    bool CopyRecordFrom(TDnDataSet* source, bool apply = false, bool copyId = false,
                        bool accountGroupsOnly = false, bool bs = false, bool ks = false,
                        bool ds = false, bool ns = false, bool editCurrent = false);
    bool MergeRecordFrom(TDnDataSet* source, bool apply = false, bool copyId = false);
    bool LocateOrAppend(const QString& columnNames, const std::vector<cds::Value>& values);
    void SaveToCdsFile();
    bool AssignNewId();
    void ctClientDataSet1AfterInsert();
    void ctClientDataSet1BeforePost();
    cds::ReconcileAction ctClientDataSet1ReconcileError(const cds::DeltaRecord& record,
                                                        const cds::UpdateError& error);

    // ---- reference lookups and display values ----
    TDnDataSet* FindLookupDataSet(const QString& key, const QString& tableKey = QString(),
                                  bool keyIsColumnName = false);
    TDnDataSet* AddLookupDataSet(const QString& key, const QString& tableKey, int id = -1,
                                 bool doNotOpen = false, bool keyIsColumnName = false);
    cds::Value LookupReferenceValue(const QString& key, const QString& resultKey, int id = -1,
                                    bool wholeTable = false, QString* tableKey = nullptr,
                                    bool nullAsDefault = false, int ownerFilter = -1);
    cds::Value GetDisplayValue(const QString& key, bool wholeTable = false,
                               bool firstStepOnly = false);
    QString DefaultColumnsText();
    QString JournalInfoText();
    // The reference book that an account keeps as its analytics at a position (1..5): the
    // book's table key from the chart and the catalogue; empty when it keeps none.
    static QString AnalyticsBookKey(int accountId, int position);
    // What an analytics or account column shows for its value instead of the bare identifier:
    // the element's code and name ("60.01 Расчеты с поставщиками", "002 ООО «Вектор»") or the
    // book's name for a column of the kind of analytics; empty for other columns.
    QString ReferenceColumnText(const cds::Field& field);
    void FreeLookupDataSets();

    // ---- field objects and entry formats ----
    void CreateFields();
    void SetPaddedText(cds::Field& field, const QString& text);
    QString GetDisplayText(const cds::Field& field, bool displayText) const;
    void PadFieldValue(const QString& key);
    QString PadValue(const QString& key, const QString& value);

private:
    void CreateLookupDataSetsAtCreation();
    cds::Provider* EnsureProvider();
    // A provider over the set's table in the configuration's database.
    std::unique_ptr<TDnStorageProvider> NewStorageProvider() const;
    // The provider that writes the set's changes: the bound one, or for a set read from the
    // chart's copy one over the chart's table in the database.
    cds::Provider* WritingProvider();
    // The set's changes are saved into the configuration's database.
    bool SavesToDatabase() const;
    // After a saving of a set read from the chart's copy: the copy's file takes the saved rows.
    void KeepChartSnapshot();
    bool OpenClientDataSet();
    // The client data set's field objects go, and with them what the lookup fields read.
    void ClearFieldObjects();
    bool OpenRows(bool keepFields);
    // The set opens (whole) when a lookup field first reads it, or when a lookup of a reference
    // value is made through it.
    void OpenWhenRead();
    void OpenIfPending();
    // Remembers a term of the condition that a database storage may read with its value bound.
    void AddBoundTerm(const QString& column, const QString& literal, const QString& bound, const cds::Value& value);
    // Gives the provider the values of the prepared statement's bound terms and sets the
    // statement it reads: the bound one when the provider binds values, else the written one.
    void BindSelectParams(cds::Provider* provider);
    bool ReadCurrentId();
    // The identifier's field as found last and its place (a walk reads it on every row); where
    // the fields held none, their stamp then (cds::ClientDataSet::FieldsStamp), so that a walk
    // over a set without one looks for it again only once its fields change.
    const cds::Field* FIdField = nullptr;
    int FIdIndex = -1;
    bool FNoId = false;
    std::uint64_t FNoIdStamp = 0;
    void DisableControlsForWalk();
    bool EnterEditState(bool append);
    bool SendChangeLog(bool* hadErrors, cds::Delta* sent);
    void CollectRefusal(const cds::DeltaRecord& record, const cds::UpdateError& error);
    int IntegerThreshold() const;
    cds::FieldDef FieldDefOfColumn(const TStructureTableCollectionItem& column) const;
    void ApplyColumnSettings(cds::Field* field, const TStructureTableCollectionItem& column);
    QStringList LookupFieldNames(const TStructureTableCollectionItem& column) const;
    TDnDataSet* CatalogueDataSet() const;
    const TStructureTableCollectionItem* ColumnOfKey(const QString& key);
    void ShowUnresolved(const QString& key) const;
    void ReportMissingLookupFiles();

    std::unique_ptr<TDnStorageProvider> FProvider;
    std::unique_ptr<TDnStorageProvider> FSnapshotWriter;
    QString FSelectText;
    std::vector<TBoundTerm> FBoundTerms;   // terms of conditions that may be bound
    QString FBoundSelectText;              // FSelectText with the terms' markers
    std::vector<cds::Value> FBoundParams;  // their values, in the order of the markers
    std::unique_ptr<dbase::TDbfFile> FLock;
    TListStart FListStart = TListStart::AllRows;
    QString FOrderFromEnd;          // the index order from the end, as the statement writes it
    QString FLastRowsDateColumn;    // read by date windows of this column (empty: by the statement)
    std::unique_ptr<cds::Provider> FLastRowsReader;
    bool FWalkStarted = false;
    bool FWalkDisabledControls = false;
    QHash<QString, int> FPaddedSizes;   // text columns filled with blanks on the left, by size
    int FLookupOpenedForId = -1;   // a lookup set opened for one identifier
    bool FOpenWhenRead = false;    // a lookup set not read yet (see OpenWhenRead)
    std::vector<QString> FLookupNamesOfCreation;
    // The set each lookup field reads, by the column and the reference it was made for.
    struct TLookupTarget
    {
        QString Column;
        QString TableKey;
        QPointer<cds::ClientDataSet> Set;
    };
    std::vector<TLookupTarget> FLookupTargets;
};

// "CODE_" or "DESCR_": the column that presents a record of the table.
QString LookupResultColumn(const QString& tableKey);

// The row of a table by id, as texts by upper-case column name ("INN_"); empty when the id is 0
// or names no row. The id is bound, never written into the statement.
std::map<QString, QString> ReadRowById(const QString& tableKey, int id);
