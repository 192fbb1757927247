#pragma once
// The table engine of the database maintenance: brings the physical tables of a configuration
// (a Firebird database or a folder of dBASE tables) into line with the data dictionary. For each
// non-system table of the dictionary it runs up to four steps (rename the old table to
// "tempbase", create the table, carry the rows over, create the indexes), leaves unchanged
// tables alone and records its progress per table with the database (a Firebird database in its
// table DNRESTRUCT, a dBASE folder in its file "Restruct.ini"), so that an interrupted run can be
// continued or started again from any workstation, and one run at a time works on a database.
// It also serves the reindexing (the index step alone). A table that the run creates anew is
// filled with its seed rows ("<program folder>/seed/<CODE_>.cds") when there are any. The tables
// a database does not have yet are created in groups, a few transactions per group.

#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TAppConsoleCustom;
class TFbDatabase;
class TFbTransaction;
namespace dbase { class TDbfDatabase; class TDbfTable; }

// One column of the dictionary, as the engine uses it (deleted and computed columns left out).
struct TEngineColumn
{
    QString Name;       // FIELD_NAME trimmed, upper-cased
    QString Type;       // B C D L M N
    int Len = 0;
    int Dec = 0;
    QString LenText;    // FIELD_LEN_ and FIELD_DEC_ as texts, trimmed
    QString DecText;
    QString DefValue;   // DEFVALUE_ as stored
};

struct TEngineIndex
{
    QString Code;       // trimmed, upper-cased
    QString Descr;      // column list or dBASE key expression, trimmed, upper-cased
    bool Expression = false;
    bool Descending = false;
    bool Unique = false;    // no two rows share the key
};

struct TEngineTable
{
    int Id = 0;
    QString Code;       // physical name, trimmed
    QString Descr;
    QString Kind;
    std::vector<TEngineColumn> Columns;
    std::vector<TEngineIndex> Indexes;
};

// The progress of a run: one section per table with INFO, RESULT and INFO1, and the section
// "$RUN" of the run itself (FRESH: it began on a database the dictionary had not built yet;
// TEMPBASE: the table whose rows the temporary table holds; BACKUP: the copy taken before it).
// Kept in memory. A dBASE folder keeps it in the file "Restruct.ini", replaced whole (through a
// temporary file) after every change. A Firebird database keeps it in its table DNRESTRUCT: a
// change waits for the next transaction of the run (Flush), so that a step and its record are
// committed together.
class TRestructProgress
{
public:
    explicit TRestructProgress(const QString& fileName);
    // Reads the table DNRESTRUCT of the attached database, which must exist.
    explicit TRestructProgress(TFbDatabase& db);
    const QString& FileName() const { return FFileName; }
    bool IsEmpty() const { return FSections.isEmpty(); }
    QString Value(const QString& section, const QString& key) const;
    int Result(const QString& section) const;   // RESULT, 0 when missing
    // The sections in their order, and the keys of one section in theirs.
    const QStringList& Sections() const { return FSections; }
    std::vector<std::pair<QString, QString>> Values(const QString& section) const { return FValues.value(section.toUpper()); }
    // Sets keys of one section and writes the file once; a durable write waits until the file
    // is on the disk. In the database the values wait for Flush.
    void Write(const QString& section, const std::vector<std::pair<QString, QString>>& values, bool durable = false);
    // The waiting values written in the transaction (database only).
    void Flush(TFbTransaction& tr);
    bool HasPending() const { return !FPending.empty(); }
    // The finished run: "RestrCom.ini" replaced by its record; the database's rows removed.
    void Finish(const QString& completedFileName);

    static QString RunSection() { return QStringLiteral("$RUN"); }
    static QString TableName() { return QStringLiteral("DNRESTRUCT"); }

private:
    QString FFileName;
    TFbDatabase* FDb = nullptr;
    QStringList FSections;                            // in file order
    QHash<QString, std::vector<std::pair<QString, QString>>> FValues;   // by upper-cased section
    std::vector<std::pair<QString, std::pair<QString, QString>>> FPending;   // section, key, value
    void Set(const QString& section, const QString& key, const QString& value);
    QByteArray Text() const;
    void Save(bool durable) const;
};

class TTableEngine
{
public:
    // Step mask bits.
    enum : int { StepRename = 1, StepCreate = 2, StepTransfer = 4, StepIndexes = 8 };

    TTableEngine(TAppConsoleCustom& console, int mode);
    ~TTableEngine();
    TTableEngine(const TTableEngine&) = delete;
    TTableEngine& operator=(const TTableEngine&) = delete;

    // ---- state of the run ----
    int Mode = 2;
    QString DBKind;          // "INTERBASE" or "DBF"
    QString DBFolder;        // the dBASE folder, ending with "/"
    QString TableExt = QStringLiteral(".DBF");
    QString ProgramDir;      // ending with "/"
    bool RestartAll = false; // the user asked to start an unfinished run again
    QString LastError;
    QStringList PhysicalDescription;
    QStringList DictionaryDescription;
    QSet<QString> ExistingDomains;
    bool IndexRebuildNeeded = false;
    // Tables created anew by this run and tables that received seed rows.
    QStringList CreatedTables;
    QStringList SeededTables;
    // One line per table whose rows repeated a unique key that the run gave it: the rows of a
    // key were merged into one before the key was made (also shown to the user).
    QStringList MergedKeys;

    // ---- progress ----
    std::function<void(int position, int maximum)> OnGauge;
    std::function<void(const QString& text)> OnStatus;
    // Called at the named points of a table's work ("copied", "dropped", "created",
    // "transferred", "row"); crash tests stop the process there.
    std::function<void(const QString& table, const QString& point)> OnStep;
    // The session table TECH0001 is about to be made anew (the session heart-beat is held), and
    // was made anew (the running session registers its row again and the heart-beat goes on).
    std::function<void()> OnSessionTableRecreating;
    std::function<void()> OnSessionTableRecreated;

    // "Restruct.ini" of a dBASE folder and "RestrCom.ini" of a program folder.
    static QString ProgressFileName(const QString& folder);
    // Whether the progress of an earlier version's run (its "Restruct.ini", kept in the program
    // folder that configurations shared) was made on a database that has these tables: every
    // table it created, filled or finished is there, and the temporary table is there while
    // it says rows wait in it. Only such a progress is taken over by the database.
    static bool LegacyProgressFits(const TRestructProgress& legacy, const std::function<bool(const QString&)>& tableExists);
    // Copies the report templates (*.vts) and the export text templates (*.shb, kept beside the
    // program in UTF-8 and written in windows-1251, as the export reads them) of a folder into a
    // forms folder, leaving the ones it already has; the number copied.
    static int InstallTemplates(const QString& fromDir, const QString& formsDir);
    static QString CompletedFileName(const QString& programDir);
    // The table whose reservation marks a run on a Firebird database.
    static QString LockTableName() { return QStringLiteral("DNRESTLOCK"); }

    // What the configuration's database holds of an interrupted run, read through a connection
    // of its own: nothing (RunNone), a run cut short (RunInterrupted), one that began on a
    // database the dictionary had not built yet (RunInterruptedFresh), or a Firebird database
    // that no run has built (RunNeverBuilt: only the tables a start makes first).
    enum TRunState : int { RunNone = 0, RunInterrupted = 1, RunInterruptedFresh = 2, RunNeverBuilt = 3 };
    static int UnfinishedRun(TAppConsoleCustom& console);

    // Opens the run: the maintenance connection or folder, the run's lock and its progress.
    // False when the connection failed (after the message) or another run holds the database
    // (LastError says so).
    bool Open();
    // After Open: an interrupted run's progress is there.
    bool Unfinished() const;
    // The copy of the database taken before the run, kept with its progress.
    void RecordBackup(const QString& path);
    QString RecordedBackup() const;

    // The dictionary's tables in the console's order (by logical key), with their columns and
    // indexes; system tables (type 1) and groups left out.
    std::vector<TEngineTable> DictionaryTables() const;

    // The whole run. False when the maintenance connection could not be opened (after the
    // message); other failures leave as exceptions, with "Restruct.ini" kept.
    bool ProcessTables();
    // The same over a given list of tables (the whole run uses DictionaryTables()).
    bool ProcessTables(const std::vector<TEngineTable>& tables);

    void ProcessTable(const TEngineTable& table);
    bool CompareStructure(const TEngineTable& table);
    void DescribeDictionaryTable(const TEngineTable& table);
    void DescribePhysicalTable(const QString& code);
    void RenameTable(const TEngineTable& table, const QString& from, const QString& to);
    void CreateTable(const TEngineTable& table, const QString& name);
    void TransferData(const TEngineTable& table);
    void CreateIndexes(const TEngineTable& table);
    void EnsureDomain(const QString& name, const QString& statement);
    void RepairIndexFlag(const QString& path);

    // The Firebird domain of a column and its definition.
    static std::pair<QString, QString> ColumnDomain(const TEngineColumn& column);
    // A dictionary name usable as a table or column name; throws EDnError otherwise.
    static QString CheckedIdentifier(const QString& name);
    // The field of an old table that holds a dictionary column: its own name, or on a level-4
    // table the first 10 characters of a longer one; -1 when there is none.
    static int DbfSourceField(const dbase::TDbfTable& source, const QString& name);

private:
    TAppConsoleCustom& FConsole;
    std::unique_ptr<TRestructProgress> FProgress;
    std::unique_ptr<TFbDatabase> FDb;            // the maintenance connection
    std::unique_ptr<TFbTransaction> FLockTr;     // Firebird: holds the run's lock table
    std::unique_ptr<QLockFile> FLockFile;        // dBASE: the run's lock file in the folder
    std::unique_ptr<dbase::TDbfDatabase> FDbf;   // the dBASE folder of the run
    QHash<QString, QStringList> FSchema;         // Firebird: table -> "[FNAME][DNAME]" lines
    QSet<QString> FTables;                       // Firebird: the tables of the database now
    QSet<QString> FIndexNames;                   // Firebird: the indexes of the database when the run began
    QSet<QString> FCreatedNow;                   // tables this run created (empty, no indexes)
    QSet<QString> FSeedFiles;                    // upper-cased names of the seed folder
    bool FOpened = false;
    bool FResumed = false;
    bool FFresh = false;

    void Close();
    void FlushProgress();
    // Takes an earlier version's progress left in the program folder over into the database's
    // own (a run of this version has none yet) and removes the file, when it fits the database.
    void AdoptLegacyProgress(const std::function<bool(const QString&)>& tableExists);
    int InterruptedTable(const std::vector<TEngineTable>& tables);
    void ClearStaleTemp();
    bool CreatesInGroup(const TEngineTable& table) const;
    void CreateGroup(const std::vector<const TEngineTable*>& group, int& done, int total);
    bool HasSeed(const TEngineTable& table) const;
    void InsertSeed(const TEngineTable& table, TFbTransaction& tr);

    bool IsInterBase() const { return DBKind == QLatin1String("INTERBASE"); }
    bool IsDbf() const { return DBKind == QLatin1String("DBF"); }
    void Step(const QString& table, const QString& point);
    void Status(const QString& text);
    void PrepareFirebird();
    bool FbTableExists(const QString& name) const;
    QStringList FbColumnsOf(const QString& name);
    qint64 FbRowCount(const QString& name);
    void FbExec(const QStringList& statements, const TFbTransactionParams& params = {});
    void FbCreateTable(const TEngineTable& table, const QString& name);
    void DbfCreateTable(const TEngineTable& table, const QString& name);
    void DbfTransfer(const TEngineTable& table);
    void DbfCreateIndexes(const TEngineTable& table);
    // True when the table exists and lacks an index of the dictionary: on Firebird any index the
    // database can have (over one column or several), on dBASE a unique key. The index step makes
    // the missing ones and keeps the others, merging the rows that repeat a unique key first.
    bool LacksIndex(const TEngineTable& table);
    // Merges the rows that repeat the unique key into the row of the lowest ID_: its amounts
    // (numbers with decimals) take the sums of the rows, its flags the largest value; the other
    // rows go. Reported in MergedKeys and to the user.
    void FbMergeRepeatedKeys(const TEngineTable& table, const TEngineIndex& index);
    void DbfMergeRepeatedKeys(dbase::TDbfTable& t, const TEngineTable& table, const TEngineIndex& index);
    void ReportMerged(const TEngineTable& table, const TEngineIndex& index, int groups, int removed);
    bool TableIsEmpty(const TEngineTable& table);
    void LoadSeed(const TEngineTable& table);
};
