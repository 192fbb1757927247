#pragma once
// TIntegrityCheck: the integrity check of a configuration's database, without a screen. It first
// validates the database files through the storage engine, then walks every table of the data
// dictionary step by step:
//   0  zero, empty and duplicated identifiers of dBASE tables;
//   1  identifier counters behind the largest identifier in use (raised, never lowered);
//   2  analytics of accounts filled on a level the account lacks or missing on a level it has;
//   3  entries, document rows and register turnovers whose parent is gone (deleted), and equal
//      rows of the fixed-asset register;
//   4  references of reference books to elements that do not exist.
// Every finding is a line of the message list. Repairs are made only where an option asks for
// them (step 3 always removes the rows without a parent); each table's changes go in one
// transaction, written in batches inside it. A failure ends the run with its reason in Error.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>

class TAppConsole;
class TDnDataSet;
struct TDictTableRow;

struct TIntegrityOptions
{
    bool CheckFiles = true;            // the validation of the database files
    bool CheckId = true;               // steps 0 and 1
    bool DelError = false;             // step 0 repairs (dBASE)
    bool CheckAnalit = false;          // step 2
    bool AnalitInDocument = false;     // step 2 reads document tables too
    bool CheckDefAnalit = false;       // step 2 fills empty analytics from the defaults, clears wrong ones
    bool AnalitValid = false;          // step 2 looks each analytic up in its book
    bool Connect = false;              // step 3
    bool CheckReferences = false;      // step 4
    bool NullRefIfNotFound = false;    // step 4 sets a broken reference to 0
    bool DelURL = false;               // steps 5 and 6: the data of one legal entity deleted
    int LegalEntityId = 0;             // the legal entity of steps 5 and 6

    // True when a run with these options changes rows.
    bool ChangesRows() const;
};

class TIntegrityCheck
{
public:
    TIntegrityCheck(TAppConsole& console, const TIntegrityOptions& options);
    ~TIntegrityCheck();

    // Views of the run (all optional): a finding, the start of a step (-1: the file validation),
    // the table in work, the position among the tables, the percentage within a table.
    std::function<void(const QString& line)> OnMessage;
    std::function<void(int step)> OnStep;
    std::function<void(const QString& description)> OnTable;
    std::function<void(int position, int maximum)> OnGauge;
    std::function<void(const QString& text)> OnRecNo;

    // The whole run; false with Error when a failure ended it.
    bool Run();
    // The file validation alone; its findings (also given as messages).
    QStringList ValidateFiles();
    // One step (0..6) over every table; false with Error on a failure.
    bool RunStep(int step);
    // The rows of the legal entity that step 5 deletes, by physical table name (tables without any
    // left out).
    std::map<QString, qint64> LegalEntityRowCounts();

    QString Error;
    QStringList Findings;           // every line given, in order
    bool OptimiseNeeded = false;    // a dBASE counter was behind its table
    bool TotalsNeeded = false;      // a row of the bookkeeping totals was changed
    bool FilesDamaged = false;      // the validation found something

    // Step names of the window's list, in step order, and the item of the file validation.
    static QStringList StepNames();
    static QString FilesStepName();

private:
    TAppConsole& FConsole;
    TIntegrityOptions FOptions;
    bool FInterBase = false;

    // Caches of a run: ids of tables (referenced books, parents), accounts' analytics kinds and codes.
    QHash<QString, std::shared_ptr<QSet<qint64>>> FIdSets;
    struct TAccountInfo
    {
        bool Known = false;
        QString Code;
        int Parent = 0;
        std::array<int, 5> Kinds{};
    };
    QHash<int, TAccountInfo> FAccounts;
    // Step 2's lookups: journal rows (operation, VAT flag), operations and sub-operations flags.
    struct TJournalInfo
    {
        int Operation = 0;
        QString IsNds;
    };
    QHash<qint64, TJournalInfo> FJournal;
    QHash<qint64, QHash<QString, QString>> FOperations, FSubOperations;
    std::unique_ptr<TDnDataSet> FDefaults;

    void Message(const QString& line);
    void RecNo(int row, int count);

    bool CheckZeroAndDuplicateIds(const TDictTableRow& table);
    bool SyncIdCounter(const TDictTableRow& table);
    bool CheckAccountAnalytics(const TDictTableRow& table);
    bool CheckParentLinks(const TDictTableRow& table);
    // The same on a database engine: the rows without a parent found by one statement and deleted
    // by their ids.
    bool CheckParentLinksBySql(const TDictTableRow& table, const QString& parent);
    bool CheckAssetRegisterDuplicates(const TDictTableRow& table);
    bool CheckReferenceLinks(const TDictTableRow& table);
    // Step 5: the legal entity's rows of every table in one transaction.
    bool DeleteLegalEntityData();
    // The column and physical name by which a table holds the legal entity's rows; empty when none.
    std::pair<QString, QString> LegalEntityColumn(const TDictTableRow& table) const;

    bool ReferenceExists(const QString& tableKey, qint64 id);
    // The ids of a table's rows (read once per run); null when the table cannot be read.
    std::shared_ptr<QSet<qint64>> IdSet(const QString& tableKey);
    const TAccountInfo& Account(int id);
    void LoadDocumentLookups();
    // Fills the analytic of level r from the defaults book; true when it did.
    bool FillDefaultAnalytic(TDnDataSet& set, const TAccountInfo& account, int accountId, int r,
                             const QString& suffix, const QString& tableKey);
    QString AnalyticsText(TDnDataSet& set, const QString& tableKey, const QString& text, int r,
                          const TAccountInfo& account, const QString& column) const;
    QString RowText(TDnDataSet& set, const QString& tableKey, const QString& text) const;
    // Runs work in a transaction of the console: committed when it answers true, rolled back
    // (and the error kept) when it throws or answers false.
    bool InTransaction(const std::function<bool()>& work);
};
