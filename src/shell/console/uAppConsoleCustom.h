#pragma once
// The console: the one object per process that holds the configuration, the database
// connection, the data dictionary, the identifiers and the installation-wide locks. The
// derived console (TAppConsole) adds the product texts, the cached data sets and the protocol.

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "platform/firebird/uFbClient.h"
#include "shell/console/uAppConfig.h"

#include <QObject>

#include <functional>
#include <future>
#include <memory>

class TDnStorage;
namespace cds { class ClientDataSet; }
namespace dbase { class TDbfDatabase; class TDbfDocumentLock; }

class TAppConsoleCustom : public QObject, public TDnDataContext
{
    Q_OBJECT
public:
    explicit TAppConsoleCustom(QObject* parent = nullptr);
    ~TAppConsoleCustom() override;

    // Closes the current session's row in the protocol of user actions; once, at the end.
    virtual void LogSessionEnd() = 0;
    // Fills the product texts; first thing of the creation.
    virtual void InitProductInfo() = 0;

    // ---- product texts ----
    QString Title = QStringLiteral("Бухгалтерия предприятия 'Дебетон+'");   // caption of the console's messages
    QString ProgramVersion;   // four numbers: major.minor.release.build

    // ---- the configuration ----
    TAppConfig* Config() const { return FConfig.get(); }
    void SetConfig(std::unique_ptr<TAppConfig> config);

    // The user's own decimal separator, remembered at start before the program makes "." its
    // own; workbooks write floating-point values in it.
    QChar UserDecimalSeparator = u'.';

    // ---- the current user (set by the log-in) ----
    QString CurrentUserName;
    bool PrivilegedUser = false;

    // ---- connection and creation ----
    // Connects the configuration and loads the dictionary; false after a reported failure.
    bool Connect();
    // Begins the attachment of the configuration's Firebird database on a thread of its own, so
    // that the engine's first attachment (which loads its character-set modules) runs while the
    // program shows its splash, and reads the dictionary on another; Connect finishes both and
    // reports a failure as it reports its own (the connection's first). Nothing is begun for a
    // dBASE configuration or when the command line asks to create or replace the database.
    // With a table key given, Connect waits only until the dictionary's files are read and that
    // table is known; the rest of the dictionary is built behind (see FinishDictionary).
    void BeginConnect(const QString& earlyTableKey = QString());
    // Waits for the dictionary still being built behind the start; false, after the message a
    // failed load shows, when it could not be built.
    bool FinishDictionary();
    // While on, and the dictionary is still being built, the data layer sees only the early
    // table (the log-in reads the users meanwhile); while off, it waits for the whole dictionary.
    void UseEarlyTable(bool on) { FEarlyOnly = on; }
    // Creates the Firebird database file and the users table (part of Connect).
    void CreateDatabase();
    // Connects FIBDatabase with the configuration's database and account (part of Connect);
    // throws EFirebirdError.
    void OpenDatabase();
    // Ends the attachment (its transactions rolled back first), so that another program may open
    // an embedded database; OpenDatabase attaches again.
    void CloseDatabase();
    // Drops the attached Firebird database (its transactions rolled back first); the attachment ends.
    void DropDatabase();
    // Table level of the dBASE folder: 7 (work) or 4 (restructuring); others change nothing.
    void ConfigureBDEDrivers(int level);
    // Records that a restructuring ran and stamps SYSVER_ of the options record.
    void StampDictionaryVersion();
    // Compares the program's version with EXEVER_ of the options record; false refuses the start.
    bool CheckVersions();
    // The console transaction: true when this call started it (its caller then finishes it).
    bool StartTransaction() override;
    // Commits when the commit is still wanted, else rolls back (false, after a message).
    bool FinishTransaction() override;

    TFbDatabase FIBDatabase;
    TFbTransaction FIBTransaction;          // the database's default transaction
    TFbTransaction FIBTransactionDocLock;   // the posting lock: LOCKBASE reserved
    TFbTransaction FIBTransactionNumLock;   // the numbering lock: DOCNUMER reserved
    std::unique_ptr<dbase::TDbfDatabase> DtbsCommon;   // the dBASE folder of a "DBF" configuration
    cds::ClientDataSet* ClientDataSetSys1 = nullptr;   // tables
    cds::ClientDataSet* ClientDataSetSys2 = nullptr;   // columns
    cds::ClientDataSet* ClientDataSetSys3 = nullptr;   // indexes

    // ---- console state ----
    bool Restructured = false;       // a restructuring ran at start
    bool GeneratorCheck = false;     // the identifier generators are to be checked
    bool CommitWanted = false;
    bool TransactionRunning = false;
    QString IdFilePath;              // dBASE: "COMMON.ID" of the data folder
    QString LockFilePath;            // dBASE: "DOCUMENTS.LCK" of the data folder

    // ---- identifiers and locks ----
    static constexpr int PostingLockKind = 9999;
    using TProgress = std::function<void(const QString& text)>;

    // The counter of a table: advanced by 1 and returned, or read; -1 after a reported failure.
    int NextTableId(int tableNumber, bool advance);
    void SetTableIdCounter(int tableNumber, qint64 value);
    // Sets every table's counter to the highest key in use.
    void CheckTableIds(const TProgress& progress = {});
    // Firebird: creates missing generators, sets them to the highest key in use and writes the
    // generator log "FBTableID.txt".
    void RepairGenerators(const TProgress& progress = {});
    // True when the file exists, also when another process holds it.
    static bool FileExistsOrHeld(const QString& fileName);
    // Takes the posting lock (9999) or the numbering lock of a document kind; false after
    // telling the user why. A lock held by another process is tried again with short waits for
    // at most LockWaitMs(), on either kind of database.
    bool AcquireDocumentLock(int kind);
    bool ReleaseDocumentLock(int kind);
    // True while this program holds the lock of the kind.
    bool HoldsDocumentLock(int kind) const;
    // Inside a running transaction: takes the posting lock (as AcquireDocumentLock) and holds it
    // until the transaction ends, FinishTransaction giving it back.
    bool AcquirePostingLockForTransaction();
    static int LockWaitMs();
    static void SetLockWaitMs(int ms);

    // ---- the data layer's view (TDnDataContext) ----
    QString DatabaseKind() const override;
    QString ProgramFolder() const override;
    QString DataFolder() const override;
    QString UserFolder() const override;
    TDnStorage* Storage() override;
    TDataDictionary& Dictionary() override;
    int NextTableId(int tableNumber, bool* ok) override;
    bool InTransaction() const override { return TransactionRunning; }
    // Set by the owner of a transaction that many savings share (documents written and posted
    // together): a start made inside it then joins it (false, the transaction's state untouched)
    // instead of marking it failed.
    bool BatchTransaction = false;
    // Set by a batch processing around each document it posts or unposts: the document engine
    // then asks no question (unposting keeps the entries typed by hand, unposted).
    bool BatchMode = false;
    void MarkTransactionFailed() override { CommitWanted = false; }
    // Ends the running console transaction (committing while the commit is still wanted) and
    // starts a new one in its place; a sending that must be repeated calls it.
    void RestartTransaction() override;

private:
    std::unique_ptr<TAppConfig> FConfig;
    TDataDictionary FDictionary;
    std::unique_ptr<TDnStorage> FStorage;
    std::unique_ptr<dbase::TDbfDocumentLock> FDbfLock;
    bool FPostingLockWithTransaction = false;   // FinishTransaction releases the posting lock
    std::future<void> FPendingAttach;   // BeginConnect's attachment until OpenDatabase takes it
    std::future<void> FPendingDictionary;   // BeginConnect's reading of the dictionary until it is joined
    std::future<void> FEarlyStage;          // the files read and the early table known
    TDataDictionary FEarlyDictionary;       // the early table alone, while the rest is built
    bool FEarlyOnly = false;

    void FinishPendingAttach(bool report);

    // Reads the three dictionary files into their sets and the data layer's copy; throws.
    void ReadDictionary();
    void ReadDictionaryFiles();
    void BuildDictionary();
    // Ends a load begun behind the start: the whole, and the early stage before it.
    void DropPendingDictionary();
    bool LoadDictionary();
    bool ConnectInterBase();
    bool ConnectDbf();
    // The options record "ПАРАМЕТРЫ.ОБЩИЕ": writes `value` into `column` when the record has
    // the columns asked for; false when it could not be read.
    bool ReadOptions(const QStringList& columns, QString* exever, bool* hasColumns);
    void WriteOption(const QString& column, const QVariant& value);
    // Runs `work` in the default transaction, starting and committing it when it was not running.
    template <typename F> auto InDefaultTransaction(F work);
    bool AcquireFirebirdLock(int kind);
    void ReportRefusedLock(int kind, const QString& holder);
};

// The users table made with every new database, so that a first user can be entered before
// any restructuring.
QString UsersTableStatement();
