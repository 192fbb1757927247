#pragma once
// The table engine of the database maintenance: brings the physical tables of a configuration
// (a Firebird database or a folder of dBASE tables) into line with the data dictionary. For each
// non-system table of the dictionary it runs up to four steps (rename the old table to
// "tempbase", create the table, carry the rows over, create the indexes), leaves unchanged
// tables alone and records its progress per table in "Restruct.ini" beside the program, so that
// an interrupted run can be continued or started again. It also serves the reindexing (the
// index step alone). A table that the run creates anew is filled with its seed rows
// ("<program folder>/seed/<CODE_>.cds") when there are any.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TAppConsoleCustom;
class TFbDatabase;
namespace dbase { class TDbfDatabase; }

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

// The progress file "Restruct.ini": one section per table with INFO, RESULT and INFO1. Kept in
// memory and replaced whole (through a temporary file) after every change.
class TRestructProgress
{
public:
    explicit TRestructProgress(const QString& fileName);
    const QString& FileName() const { return FFileName; }
    QString Value(const QString& section, const QString& key) const;
    int Result(const QString& section) const;   // RESULT, 0 when missing
    // Sets keys of one section and writes the file once; a durable write waits until the file
    // is on the disk.
    void Write(const QString& section, const std::vector<std::pair<QString, QString>>& values, bool durable = false);
    // The finished run: "RestrCom.ini" replaced by this file.
    void Finish(const QString& completedFileName);

private:
    QString FFileName;
    QStringList FSections;                            // in file order
    QHash<QString, std::vector<std::pair<QString, QString>>> FValues;   // by upper-cased section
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

    // "Restruct.ini" and "RestrCom.ini" of a program folder.
    static QString ProgressFileName(const QString& programDir);
    static QString CompletedFileName(const QString& programDir);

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
    // The dBASE field name of a dictionary column (at most 10 characters).
    static QString DbfFieldName(const QString& name);

private:
    TAppConsoleCustom& FConsole;
    std::unique_ptr<TRestructProgress> FProgress;
    std::unique_ptr<TFbDatabase> FDb;            // the maintenance connection
    std::unique_ptr<dbase::TDbfDatabase> FDbf;   // the dBASE folder of the run
    QHash<QString, QStringList> FSchema;         // Firebird: table -> "[FNAME][DNAME]" lines
    bool FResumed = false;

    bool IsInterBase() const { return DBKind == QLatin1String("INTERBASE"); }
    bool IsDbf() const { return DBKind == QLatin1String("DBF"); }
    void Step(const QString& table, const QString& point);
    void Status(const QString& text);
    void PrepareFirebird();
    bool FbTableExists(const QString& name);
    QStringList FbColumnsOf(const QString& name);
    qint64 FbRowCount(const QString& name);
    void FbExec(const QStringList& statements, const TFbTransactionParams& params = {});
    void FbCreateTable(const TEngineTable& table, const QString& name);
    void DbfCreateTable(const TEngineTable& table, const QString& name);
    void DbfTransfer(const TEngineTable& table);
    void DbfCreateIndexes(const TEngineTable& table);
    bool TableIsEmpty(const TEngineTable& table);
    void LoadSeed(const TEngineTable& table);
};
