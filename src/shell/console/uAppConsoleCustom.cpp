/*
 * Connects the program to its DBF folder or Firebird database, loads the data dictionary from
 * three .cds files, and runs the console's main transaction and version checks. BeginConnect can
 * start the attachment and the dictionary on background threads; Connect then collects those
 * results, or does the work itself. The background tasks use this object's own members, so they
 * are joined before the database is recreated or the object destroyed. The storage is built on the
 * database objects and is released before them. The flags TransactionRunning and CommitWanted
 * carry the state of the transaction from its start, through restarts, to its finish.
 */
#include "shell/console/uAppConsoleCustom.h"

#include "core/data/uDataStorage.h"
#include "core/util/uExceptions.h"
#include "core/util/uFileUtils.h"
#include "core/util/uTextUtils.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfLockFiles.h"
#include "shell/console/uDbfStorage.h"
#include "shell/console/uFbStorage.h"
#include "shell/console/uDbFailureMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <utility>

namespace uAppConsoleCustom {

// Finds the options table in the dictionary; the table's database name comes from the entry's
// CODE_.
const QString kOptionsKey = QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ");

// The name of a file of the folder, matched without regard to case (the installation names
// them as they were on Windows); the name as given when there is none.
QString FileInFolder(const QString& folder, const QString& name)
{
    // The exact spelling is tried first, so it wins if the folder holds two names that differ only
    // in case. CaseSensitive has to be asked for, since QDir matches name filters without regard
    // to case by default.
    const QDir dir(folder);
    const QStringList found = dir.entryList({name}, QDir::Files | QDir::CaseSensitive);
    if (!found.isEmpty())
        return dir.filePath(found.first());
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

// The file's last-write time as the file system keeps it (UTC), as a date-time without a zone;
// the zero date-time when the file cannot be read.
QDateTime FileWriteTimeUtc(const QString& fileName)
{
    const QDateTime utc = GetFileWriteTimeUtc(fileName);
    if (!utc.isValid())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The UTC digits are kept without their zone, so the same file gives the same stored value on
    // machines in different time zones.
    return QDateTime(utc.date(), utc.time());
}

// The options record and its definitions, read through the storage.
struct TOptionsRecord
{
    QString Table;
    cds::FieldDefs Fields;
    std::vector<cds::Value> Row;   // empty when the table has no row
};

// Keeps the first row it is given and ignores the rest. The values are copied because a span does
// not own what it points to. Row stays empty when nothing arrives, which is how an empty table is
// recognised.
class TRowCatcher : public cds::RowSink
{
public:
    std::vector<cds::Value> Row;
    void AddRow(std::span<const cds::Value> values) override
    {
        if (Row.empty())
            Row.assign(values.begin(), values.end());
    }
};

// A dictionary file and the index order its set gets once it has been loaded.
struct TDictFile { const char* Name; const char* Order; };
// The position ties each file to its set: the loops pair entry 0 with ClientDataSetSys1, entry 1
// with Sys2 and entry 2 with Sys3.
constexpr TDictFile kDictFiles[] = {
    {"Sys0001.cds", "KIND_"},
    {"Sys0002.cds", "OWNER_;CODE_"},
    {"Sys0003.cds", "CODE_"},
};

QString DictionaryFailureText()
{
    return QStringLiteral("Возможные причины:\r - Отсутствуют файлы типа *.cds в каталоге запуска.");
}

}  // namespace uAppConsoleCustom

// Used by CreateDatabase right after a new database is made. The text columns name their character
// set and collation themselves, so they do not depend on the database default.
QString UsersTableStatement()
{
    const QString cyr = QStringLiteral(" CHARACTER SET WIN1251 COLLATE PXW_CYRL");
    const std::pair<const char*, QString> columns[] = {
        {"ID_", QStringLiteral("INTEGER NOT NULL")},
        {"CONNECT_", QStringLiteral("INTEGER")},
        {"OWNER_", QStringLiteral("INTEGER")},
        {"PARENT_", QStringLiteral("INTEGER")},
        {"CODE_", QStringLiteral("CHAR(4)") + cyr},
        {"DESCR_", QStringLiteral("CHAR(64)") + cyr},
        {"ELEMENT_", QStringLiteral("CHAR(1)") + cyr},
        {"DEL_", QStringLiteral("CHAR(1)") + cyr},
        {"LVL_", QStringLiteral("INTEGER")},
        {"PASSWORD_", QStringLiteral("CHAR(64)") + cyr},
        {"ISADMIN_", QStringLiteral("CHAR(1)") + cyr},
    };
    QString sql = QStringLiteral("CREATE TABLE SET0003(");
    const size_t n = std::size(columns);
    for (size_t i = 0; i < n; ++i) {
        // Padding to 11 keeps the name apart from its type: "ID_" gets eight blanks, and the
        // longest name, "PASSWORD_", still gets two.
        sql += QStringLiteral("  ") + QString::fromLatin1(columns[i].first).leftJustified(11) + columns[i].second;
        // The last column takes no comma, which SQL would reject before the closing bracket.
        if (i + 1 < n)
            sql += QLatin1Char(',');
    }
    return sql + QStringLiteral(");");
}

// The two lock transactions are separate from the main one, so a lock on LOCKBASE or DOCNUMER can
// be taken and ended without committing or undoing the data being written.
TAppConsoleCustom::TAppConsoleCustom(QObject* parent)
    : QObject(parent), FIBTransaction(FIBDatabase), FIBTransactionDocLock(FIBDatabase),
      FIBTransactionNumLock(FIBDatabase)
{
    ProgramVersion = ProgramVersionText();
    ClientDataSetSys1 = new cds::ClientDataSet(this);
    ClientDataSetSys2 = new cds::ClientDataSet(this);
    ClientDataSetSys3 = new cds::ClientDataSet(this);
    FIBTransactionDocLock.SetParams(TFbTransactionParams::ExclusiveTableLock(QStringLiteral("LOCKBASE")));
    FIBTransactionNumLock.SetParams(TFbTransactionParams::ExclusiveTableLock(QStringLiteral("DOCNUMER")));
}

TAppConsoleCustom::~TAppConsoleCustom()
{
    // Both background tasks hold a pointer to this object, so they must have ended before any
    // member goes. After that the order runs from user to used: storage, transactions, attachment.
    DropPendingDictionary();
    FinishPendingAttach(false);
    FDbfLock.reset();
    FStorage.reset();
    for (TFbTransaction* tr : {&FIBTransactionDocLock, &FIBTransactionNumLock, &FIBTransaction})
        tr->RollbackQuietly();
    // An exception leaving a destructor would end the program, so a failed detach is ignored.
    try {
        FIBDatabase.Detach();
    } catch (const EFirebirdError&) {
    }
}

// Takes ownership, and the previous configuration is destroyed. It must not be replaced while the
// dictionary is being read in the background, because that thread takes the program folder from
// it.
void TAppConsoleCustom::SetConfig(std::unique_ptr<TAppConfig> config)
{
    FConfig = std::move(config);
}

// ---- connection and creation -------------------------------------------------------------

bool TAppConsoleCustom::Connect()
{
    if (!FConfig)
        return false;
    // While an attachment begun earlier goes on, the dictionary is read; its failure is told
    // after the connection's, as when the two run one after the other. With an early table, the
    // files read are enough here: the rest is built behind.
    bool dictionaryRead = false;
    if (FEarlyStage.valid()) {
        // Moving the future out leaves the member invalid, so a later Connect cannot wait for the
        // same result twice.
        std::future<void> early = std::move(FEarlyStage);
        try {
            // Waits for the files and the early table only. FPendingDictionary stays valid while
            // the rest is built, and Dictionary() deals with it later.
            early.get();
            dictionaryRead = true;
        } catch (const std::exception&) {
            // The failed task is joined here, so that LoadDictionary at the end can use the same
            // sets and repeat the reading in the foreground, with a message if it fails again.
            DropPendingDictionary();
        }
    } else if (FPendingDictionary.valid()) {
        std::future<void> pending = std::move(FPendingDictionary);
        try {
            pending.get();
            dictionaryRead = true;
        } catch (const std::exception&) {
        }
    }
    // Stays true for any other database type: the dictionary is then loaded without a database.
    bool connected = true;
    if (FConfig->DBType == QLatin1String("DBF"))
        connected = ConnectDbf();
    else if (FConfig->DBType == QLatin1String("INTERBASE"))
        connected = ConnectInterBase();
    if (!connected) {
        // No dictionary without a connection, as when the two run one after the other.
        if (dictionaryRead) {
            // The task may still be filling FDictionary and sorting the sets, so it has to end
            // before they are cleared and closed.
            DropPendingDictionary();
            FDictionary.Clear();
            for (cds::ClientDataSet* set : {ClientDataSetSys1, ClientDataSetSys2, ClientDataSetSys3})
                set->Close();
        }
        return false;
    }
    // LoadDictionary runs only if no background reading succeeded.
    return dictionaryRead || LoadDictionary();
}

// An optional head start for Connect, for Firebird only. It does nothing if an attachment exists
// or is under way, or if the database is to be created or replaced, since those paths detach or
// drop it first. With a table key, that one table becomes usable before the whole dictionary is
// built.
void TAppConsoleCustom::BeginConnect(const QString& earlyTableKey)
{
    if (!FConfig || FConfig->DBType != QLatin1String("INTERBASE") || FPendingAttach.valid() || FIBDatabase.Connected()
        || FConfig->ParamHas(QStringLiteral("CREATEDB"), 2) || FConfig->ParamHas(QStringLiteral("REPLACEDB"), 2))
        return;
    TFbConnectParams p;
    p.DatabaseName = FConfig->DBName;
    p.User = FConfig->DBUser();
    p.Password = FConfig->DBPassword();
    p.Charset = QStringLiteral("UTF8");
    p.Dialect = 1;
    // The engine's environment is prepared here, on the program's own thread.
    if (!FbIsRemoteDatabaseName(p.DatabaseName))
        FbPrepareEmbeddedEnvironment();
    // The parameters are captured by value because the local copy is gone once this function
    // returns. An error stays in the future until FinishPendingAttach collects it.
    FPendingAttach = std::async(std::launch::async, [this, p] { FIBDatabase.Attach(p); });
    // The dictionary's files are read meanwhile too: nothing else touches its sets until Connect,
    // or, with an early table, until the whole dictionary is joined.
    if (earlyTableKey.isEmpty()) {
        FPendingDictionary = std::async(std::launch::async, [this] { ReadDictionary(); });
        return;
    }
    // The promise is shared with the task because it must outlive this function.
    auto early = std::make_shared<std::promise<void>>();
    FEarlyStage = early->get_future();
    FEarlyDictionary.Clear();
    FPendingDictionary = std::async(std::launch::async, [this, early, earlyTableKey] {
        try {
            ReadDictionaryFiles();
            // The early table is made from the first two sets, before BuildDictionary sorts them.
            FEarlyDictionary.LoadTableFromDataSets(earlyTableKey, *ClientDataSetSys1, *ClientDataSetSys2);
        } catch (const std::exception&) {
            // The failure is passed on twice: through the promise to a Connect that waits for the
            // early stage, and through the rethrow to whoever joins the whole task.
            early->set_exception(std::current_exception());
            throw;
        }
        // From here Connect can go on while this thread still works on FDictionary and the three
        // sets, so nobody else may touch those until FPendingDictionary is joined.
        early->set_value();
        BuildDictionary();
    });
}

// Abandons the background dictionary. The task cannot be cancelled, so this waits for its end and
// ignores its error. FDictionary keeps whatever was built; Connect clears it separately.
void TAppConsoleCustom::DropPendingDictionary()
{
    FEarlyStage = std::future<void>();
    if (FPendingDictionary.valid()) {
        std::future<void> pending = std::move(FPendingDictionary);
        try {
            pending.get();
        } catch (const std::exception&) {
        }
    }
    FEarlyOnly = false;
    FEarlyDictionary.Clear();
}

// Joins the rest of a dictionary whose early table is already in use. With nothing pending it
// returns true at once; otherwise it blocks until the build ends and shows a message on failure.
// It belongs on the program's own thread because of that message.
bool TAppConsoleCustom::FinishDictionary()
{
    FEarlyOnly = false;
    if (!FPendingDictionary.valid())
        return true;
    std::future<void> pending = std::move(FPendingDictionary);
    FEarlyDictionary.Clear();
    try {
        pending.get();
    } catch (const std::exception&) {
        ShowMessageBox(uAppConsoleCustom::DictionaryFailureText(), QStringLiteral("Ошибка при инициализации БД!"), MB_ICONERROR);
        return false;
    }
    return true;
}

// While the build goes on, the caller gets the small early dictionary if FEarlyOnly is set, and
// otherwise waits for the full one. After a failed build the returned dictionary is empty, since
// the builder clears it. A reference to the early dictionary must not be kept, as FinishDictionary
// empties it.
TDataDictionary& TAppConsoleCustom::Dictionary()
{
    if (FPendingDictionary.valid()) {
        if (FEarlyOnly)
            return FEarlyDictionary;
        FinishDictionary();
    }
    return FDictionary;
}

void TAppConsoleCustom::FinishPendingAttach(bool report)
{
    if (!FPendingAttach.valid())
        return;
    // The member is emptied before the wait, so even when the error is thrown on, the next
    // OpenDatabase attaches afresh instead of asking for the same result again.
    std::future<void> pending = std::move(FPendingAttach);
    if (report) {
        pending.get();   // the attachment's own error leaves from here
        return;
    }
    try {
        pending.get();
    } catch (const std::exception&) {
    }
}

bool TAppConsoleCustom::ConnectDbf()
{
    // The file names are simply appended, so DBPath has to end with a separator.
    IdFilePath = FConfig->DBPath + QStringLiteral("COMMON.ID");
    // A lock file path that was set beforehand is kept.
    if (LockFilePath.isEmpty())
        LockFilePath = FConfig->DBPath + QStringLiteral("DOCUMENTS.LCK");
    try {
        // The storage holds a reference to the database object, so it goes first.
        FStorage.reset();
        DtbsCommon.reset();
        const QFileInfo folder(FConfig->DBPath);
        if (!folder.isDir())
            return false;
        DtbsCommon = std::make_unique<dbase::TDbfDatabase>(FConfig->DBPath);
        // Has to come after the database object is made, because ConfigureBDEDrivers does nothing
        // without one.
        ConfigureBDEDrivers(7);
        FStorage = std::make_unique<TDbfDnStorage>(*DtbsCommon);
        return true;
    } catch (const std::exception&) {
        DtbsCommon.reset();
        return false;
    }
}

// CreateDatabase reports its own failure and returns, so OpenDatabase is tried in either case; a
// database that already exists can still be opened that way.
bool TAppConsoleCustom::ConnectInterBase()
{
    try {
        if (FConfig->ParamHas(QStringLiteral("CREATEDB"), 2))
            CreateDatabase();
        OpenDatabase();
        // Replacing needs an open attachment, because Firebird drops the database one is attached
        // to. The storage and the transaction are ended before the drop, and the database is
        // opened again since CreateDatabase leaves it detached.
        if (FConfig->ParamHas(QStringLiteral("REPLACEDB"), 2)) {
            FStorage.reset();
            FIBTransaction.Rollback();
            FIBDatabase.Drop();
            CreateDatabase();
            OpenDatabase();
        }
    } catch (const EFirebirdError& e) {
        FStorage.reset();
        uDbFailureMessages::Show(e, FConfig->DBName, uDbFailureMessages::TOperation::Connect);
        return false;
    }
    return true;
}

// Creates the database and its users table, then detaches, so the caller has to open it. A
// Firebird error in creating or opening is shown here and not passed on.
void TAppConsoleCustom::CreateDatabase()
{
    if (!FConfig)
        return;
    // A background attachment would otherwise complete in the middle of the work below and change
    // FIBDatabase.
    DropPendingDictionary();
    FinishPendingAttach(false);
    try {
        FStorage.reset();
        for (TFbTransaction* tr : {&FIBTransactionDocLock, &FIBTransactionNumLock, &FIBTransaction})
            tr->Rollback();
        FIBDatabase.Detach();
        TFbCreateParams p;
        p.DatabaseName = FConfig->DBName;
        p.User = FConfig->DBUser();
        p.Password = FConfig->DBPassword();
        p.PageSize = 4096;
        // The data is stored in WIN1251 while the connections use UTF8; Firebird converts between
        // the two.
        p.DefaultCharset = QStringLiteral("WIN1251");
        p.Dialect = 1;
        TFbDatabase::Create(p);
        OpenDatabase();
    } catch (const EFirebirdError& e) {
        FStorage.reset();
        uDbFailureMessages::Show(e, FConfig->DBName, uDbFailureMessages::TOperation::Create);
        return;
    }
    // A users table that exists already does no harm.
    try {
        FIBTransaction.Start();
        FbExecute(FIBTransaction, UsersTableStatement());
        FIBTransaction.Commit();
    } catch (const EFirebirdError&) {
        FIBTransaction.RollbackQuietly();
    }
    FStorage.reset();
    FIBDatabase.Detach();
}

// Works on the current attachment. A pending one is joined rather than abandoned, because it may
// be the very connection that the drop needs. Errors from the drop go to the caller.
void TAppConsoleCustom::DropDatabase()
{
    DropPendingDictionary();
    FinishPendingAttach(false);
    FStorage.reset();
    for (TFbTransaction* tr : {&FIBTransactionDocLock, &FIBTransactionNumLock, &FIBTransaction})
        tr->RollbackQuietly();
    FIBDatabase.Drop();
}

// Uncommitted changes are rolled back, so anything worth keeping must be finished first.
void TAppConsoleCustom::CloseDatabase()
{
    FStorage.reset();
    for (TFbTransaction* tr : {&FIBTransactionDocLock, &FIBTransactionNumLock, &FIBTransaction})
        tr->RollbackQuietly();
    if (FIBDatabase.Connected())
        FIBDatabase.Detach();
}

// Ends with a fresh attachment and a storage on it, or lets the Firebird error through. Since the
// storage is reset first, a failure leaves none behind.
void TAppConsoleCustom::OpenDatabase()
{
    FStorage.reset();
    // An attachment begun by BeginConnect is taken over as it is. Its parameters are set there, so
    // a change to the ones below has to be made in both places.
    if (FPendingAttach.valid()) {
        FinishPendingAttach(true);
        FStorage = std::make_unique<TFbDnStorage>(FIBTransaction);
        return;
    }
    if (FIBDatabase.Connected()) {
        // Transactions of the old attachment cannot outlive it and are ended before the detach.
        for (TFbTransaction* tr : {&FIBTransactionDocLock, &FIBTransactionNumLock, &FIBTransaction})
            tr->RollbackQuietly();
        FIBDatabase.Detach();
    }
    TFbConnectParams p;
    p.DatabaseName = FConfig ? FConfig->DBName : QString();
    p.User = FConfig ? FConfig->DBUser() : QString();
    p.Password = FConfig ? FConfig->DBPassword() : QString();
    p.Charset = QStringLiteral("UTF8");
    p.Dialect = 1;
    FIBDatabase.Attach(p);
    FStorage = std::make_unique<TFbDnStorage>(FIBTransaction);
}

// Levels other than 7 and 4 are ignored, as is a call made before the DBF database is open.
void TAppConsoleCustom::ConfigureBDEDrivers(int level)
{
    if ((level == 7 || level == 4) && DtbsCommon)
        DtbsCommon->SetLevel(level);
}

// May run on a background thread, so it shows no message and leaves that to whoever collects the
// exception. FConfig must be set and stay in place meanwhile.
void TAppConsoleCustom::ReadDictionaryFiles()
{
    cds::ClientDataSet* sets[] = {ClientDataSetSys1, ClientDataSetSys2, ClientDataSetSys3};
    try {
        for (int i = 0; i < 3; ++i) {
            sets[i]->Close();
            sets[i]->LoadFromFile(uAppConsoleCustom::FileInFolder(FConfig->ProgramDir, QString::fromLatin1(uAppConsoleCustom::kDictFiles[i].Name)));
            // The sets serve as a lookup source, so changes to them need not be logged.
            sets[i]->SetLogChanges(false);
        }
    } catch (const std::exception&) {
        // A half-loaded state is not kept: after any failure the dictionary is empty.
        FDictionary.Clear();
        throw;
    }
}

void TAppConsoleCustom::BuildDictionary()
{
    cds::ClientDataSet* sets[] = {ClientDataSetSys1, ClientDataSetSys2, ClientDataSetSys3};
    try {
        // The data layer's copy, read from the sets in the files' order (before the sets are
        // sorted); each counter is the highest ID_ of its file.
        FDictionary.LoadFromDataSets(*ClientDataSetSys1, *ClientDataSetSys2, *ClientDataSetSys3);
        for (int i = 0; i < 3; ++i) {
            // The second set, for example, ends up ordered by OWNER_ and then by CODE_ within one
            // owner. First() puts each set at the start of its new order.
            sets[i]->SetIndexFieldNames(QString::fromLatin1(uAppConsoleCustom::kDictFiles[i].Order));
            sets[i]->First();
        }
    } catch (const std::exception&) {
        FDictionary.Clear();
        throw;
    }
}

void TAppConsoleCustom::ReadDictionary()
{
    ReadDictionaryFiles();
    BuildDictionary();
}

// The foreground way to read the dictionary, used when nothing usable came from the background. It
// is called on the program's own thread, where a message box can be shown.
bool TAppConsoleCustom::LoadDictionary()
{
    try {
        ReadDictionary();
    } catch (const std::exception&) {
        ShowMessageBox(uAppConsoleCustom::DictionaryFailureText(), QStringLiteral("Ошибка при инициализации БД!"), MB_ICONERROR);
        return false;
    }
    return true;
}

// ---- versions ----------------------------------------------------------------------------

namespace uAppConsoleCustom {

// Reads the options record; false when it cannot be opened.
bool ReadOptionsRecord(TDataDictionary& dict, TDnStorage* storage, TOptionsRecord* rec)
{
    // Without a dictionary entry or a storage there is nothing to read. A true result therefore
    // assures WriteOption that its storage exists.
    const TDictTableRow* table = dict.FindTable(kOptionsKey);
    if (!table || !storage)
        return false;
    try {
        rec->Table = table->CODE_;
        auto provider = storage->CreateProvider(rec->Table);
        rec->Fields = provider->OpenStatement(QStringLiteral("SELECT * FROM ") + rec->Table);
        TRowCatcher catcher;
        // One row is enough: the options are a single record. An empty table still counts as
        // success, with Row left empty and Fields filled.
        provider->Fetch(1, catcher);
        provider->CloseStatement();
        rec->Row = std::move(catcher.Row);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace uAppConsoleCustom

// Writes one column of the options record. If the record cannot be read or lacks the column,
// nothing happens and no error is raised, so older tables are tolerated; a failed write, however,
// is thrown as EDnError.
void TAppConsoleCustom::WriteOption(const QString& column, const QVariant& value)
{
    uAppConsoleCustom::TOptionsRecord rec;
    if (!uAppConsoleCustom::ReadOptionsRecord(Dictionary(), Storage(), &rec))
        return;
    const int col = cds::FindFieldDef(rec.Fields, column);
    if (col < 0)
        return;
    TDnStorage* storage = Storage();
    // Inside a running transaction the write joins it, and its owner decides about the commit.
    // Only a transaction started here is committed or rolled back here.
    const bool own = !storage->InTransaction();
    try {
        auto provider = storage->CreateProvider(rec.Table);
        cds::Delta delta;
        delta.fields = rec.Fields;
        cds::DeltaRecord r;
        const size_t n = rec.Fields.size();
        if (!rec.Row.empty()) {
            r.kind = cds::UpdateKind::Modified;
            // Old and new values both start as the row just read, and only the target column is
            // marked as changed, so the other options are not part of the update.
            r.oldValues = rec.Row;
            r.newValues = rec.Row;
            r.changed.assign(n, false);
        } else {
            // An empty options table: the record is made, as editing an empty set inserts one.
            r.kind = cds::UpdateKind::Inserted;
            r.newValues.assign(n, cds::Value());
            r.changed.assign(n, false);
            const int idCol = cds::FindFieldDef(rec.Fields, u"ID_");
            const TDictTableRow* table = Dictionary().FindTable(uAppConsoleCustom::kOptionsKey);
            // A new record needs its own ID_; it is marked as changed so that it takes part in the
            // insert together with the option.
            if (idCol >= 0 && table) {
                r.newValues[idCol] = NextTableId(table->ID_, true);
                r.changed[idCol] = true;
            }
        }
        r.newValues[col] = cds::Value::fromVariant(value);
        r.changed[col] = true;
        if (own)
            storage->StartTransaction();
        provider->BeginApply(delta);
        provider->ApplyRecord(delta, r);
        provider->EndApply({1, 0, false});
        if (own)
            storage->Commit();
    } catch (const std::exception& e) {
        if (own && storage->InTransaction())
            storage->Rollback();
        throw EDnError(QString::fromUtf8(e.what()));
    }
}

// Restructured is set even when the stamp cannot be stored. The upper-case file name still finds
// "Sys0002.cds", because FileInFolder ignores case when there is no exact match.
void TAppConsoleCustom::StampDictionaryVersion()
{
    Restructured = true;
    uAppConsoleCustom::TOptionsRecord rec;
    if (!uAppConsoleCustom::ReadOptionsRecord(Dictionary(), Storage(), &rec)
        || cds::FindFieldDef(rec.Fields, u"SYSVER_") < 0)
        return;
    const QString dir = FConfig ? FConfig->ProgramDir : QString();
    WriteOption(QStringLiteral("SYSVER_"),
                uAppConsoleCustom::FileWriteTimeUtc(uAppConsoleCustom::FileInFolder(dir, QStringLiteral("SYS0002.CDS"))));
}

bool TAppConsoleCustom::CheckVersions()
{
    uAppConsoleCustom::TOptionsRecord rec;
    bool opened;
    {
        // A failure to open the options is not an error here, so its messages are held back for
        // this one read.
        TMessagesSuppressor quiet;
        opened = uAppConsoleCustom::ReadOptionsRecord(Dictionary(), Storage(), &rec);
    }
    const int exeCol = cds::FindFieldDef(rec.Fields, u"EXEVER_");
    // A database without readable version columns cannot be compared, and the user is let in.
    if (!opened || exeCol < 0 || cds::FindFieldDef(rec.Fields, u"SYSVER_") < 0)
        return true;
    const QString own = ProgramVersion;
    const QString stored = rec.Row.empty() ? QString() : rec.Row[exeCol].toString().trimmed();
    if (stored == own)
        return true;
    // A stored version that is not newer is replaced by this program's, so the record holds the
    // newest version that has been used with the database.
    if (!IsVersionNewer(stored, own)) {
        WriteOption(QStringLiteral("EXEVER_"), own);
        return true;
    }
    const QString text = QStringLiteral("Вы заходите в программу с старой версией исполняемого файла.\r\n"
                                        "Это может привести к неверной работе программы.\r\n"
                                        "Ваша версия \"%1\", требуется версия \"%2\".")
                             .arg(own, stored);
    // A privileged user may go on with the older program; others are refused. The stored version
    // stays as it is in both cases, so the warning comes back at the next start.
    if (PrivilegedUser)
        return ShowMessageBox(text + QStringLiteral(" Продолжить?"), Title, MB_YESNO | MB_ICONQUESTION) == IDYES;
    ShowMessageBox(text + QStringLiteral("\r\nНеобходимо выполнить обновление программы."), Title, MB_ICONINFORMATION);
    return false;
}

// ---- the console transaction -------------------------------------------------------------

bool TAppConsoleCustom::StartTransaction()
{
    // Inside a batch the savings join the batch's transaction, whose owner finishes it.
    if (BatchTransaction && TransactionRunning)
        return false;
    // A transaction this console already runs belongs to the caller whose start returned true:
    // a nested start joins it and leaves its flags as they are, so that the writes after it are
    // neither committed on their own nor lost by the owner's finish.
    const bool ownRunning = TransactionRunning;
    const bool ownCommitWanted = CommitWanted;
    // The flags are raised before the database is asked, and each path that starts nothing puts
    // them back. A result of true obliges the caller to call FinishTransaction; after false,
    // somebody else will finish or there is nothing of the console's to finish.
    CommitWanted = true;
    TransactionRunning = true;
    const QString kind = FConfig ? FConfig->DBType : QString();
    if (kind == QLatin1String("DBF")) {
        if (DtbsCommon && !DtbsCommon->InTransaction()) {
            DtbsCommon->StartTransaction();
            return true;
        }
    } else if (kind == QLatin1String("INTERBASE")) {
        if (!FIBTransaction.Active()) {
            try {
                FIBTransaction.Start();
            } catch (const EFirebirdError& e) {
                // A failed start must not leave the console looking as if it had a transaction of
                // its own.
                CommitWanted = false;
                TransactionRunning = false;
                throw EDnError(e.Text());
            }
            return true;
        }
    } else {
        // Without a database only the flags are set, but true is still returned so that start and
        // finish stay paired.
        return true;
    }
    // The database's transaction runs, but not as this console's (a read started it): the data
    // layer goes on committing its own writes.
    CommitWanted = ownRunning && ownCommitWanted;
    TransactionRunning = ownRunning;
    return false;
}

bool TAppConsoleCustom::FinishTransaction()
{
    // A posting lock taken for this transaction ends with it, after the commit or rollback.
    const auto release = qScopeGuard([this, withLock = std::exchange(FPostingLockWithTransaction, false)] {
        // The flag is taken and cleared when the guard is made, and the guard acts on every way
        // out, an exception included. The lock therefore outlasts the commit, and others see the
        // posted data once they get it.
        if (withLock && HoldsDocumentLock(PostingLockKind))
            ReleaseDocumentLock(PostingLockKind);
    });
    TransactionRunning = false;
    const QString kind = FConfig ? FConfig->DBType : QString();
    bool rolledBack = false;
    if (kind == QLatin1String("DBF")) {
        // No running transaction means nothing to save, which counts as success.
        if (!DtbsCommon || !DtbsCommon->InTransaction())
            return true;
        if (CommitWanted) {
            DtbsCommon->Commit();
            // The storage is renewed only after a commit; a rollback leaves it as it is.
            if (FStorage)
                FStorage->Reconnect();
            return true;
        }
        DtbsCommon->Rollback();
        rolledBack = true;
    } else if (kind == QLatin1String("INTERBASE")) {
        if (!FIBTransaction.Active())
            return true;
        // CommitWanted is cleared when a write has failed or a restart broke down; the finish then
        // goes straight to the rollback.
        if (CommitWanted) {
            try {
                FIBTransaction.Commit();
                return true;
            } catch (const EFirebirdError&) {
                // A commit the database refused: the changes are undone and the user told.
            }
        }
        FIBTransaction.RollbackQuietly();
        rolledBack = true;
    } else {
        return true;
    }
    // Reached after any rollback, whether the commit was refused or not wanted, so the caller gets
    // false with the user already told.
    if (rolledBack)
        ShowMessageBox(QStringLiteral("Не удалось записать изменения!"), QStringLiteral("Изменения не сохранены"), MB_ICONERROR);
    return false;
}

// Ends the current transaction according to CommitWanted and starts the next one at once.
// TransactionRunning stays set, so the caller that began the transaction still finishes it. Unlike
// FinishTransaction, it keeps a posting lock held.
void TAppConsoleCustom::RestartTransaction()
{
    if (!TransactionRunning)
        return;
    const QString kind = FConfig ? FConfig->DBType : QString();
    try {
        if (kind == QLatin1String("DBF") && DtbsCommon) {
            if (DtbsCommon->InTransaction()) {
                if (CommitWanted)
                    DtbsCommon->Commit();
                else
                    DtbsCommon->Rollback();
            }
            DtbsCommon->StartTransaction();
        } else if (kind == QLatin1String("INTERBASE")) {
            if (FIBTransaction.Active()) {
                if (CommitWanted)
                    FIBTransaction.Commit();
                else
                    FIBTransaction.Rollback();
            }
            FIBTransaction.Start();
        }
    } catch (const EFirebirdError& e) {
        // With the flag off, the later FinishTransaction rolls back instead of committing part of
        // the work.
        CommitWanted = false;
        throw EDnError(e.Text());
    }
}

// ---- the data layer's view ---------------------------------------------------------------

QString TAppConsoleCustom::DatabaseKind() const
{
    return FConfig ? FConfig->DBType : QString();
}

QString TAppConsoleCustom::ProgramFolder() const
{
    return FConfig ? AddTrailingBackslash(FConfig->ProgramDir) : QString();
}

QString TAppConsoleCustom::DataFolder() const
{
    if (!FConfig)
        return QString();
    // A local Firebird database has its data folder beside its file: "D:/base/main.fdb" gives
    // "D:/base" plus a separator. A remote name is no path on this machine, so DBPath is used for
    // it, as for DBF.
    if (FConfig->IsInterBase && !FbIsRemoteDatabaseName(FConfig->DBName))
        return AddTrailingBackslash(QFileInfo(FConfig->DBName).absolutePath());
    return AddTrailingBackslash(FConfig->DBPath);
}

QString TAppConsoleCustom::UserFolder() const
{
    return FConfig ? AddTrailingBackslash(FConfig->UserDir) : QString();
}

// The console keeps ownership. The pointer is null while no database is open and goes stale when
// one is closed or reopened, so it should be asked for again rather than stored.
TDnStorage* TAppConsoleCustom::Storage()
{
    return FStorage.get();
}
