// The console's identifiers (generators DN_TABLEID_<n> or "COMMON.ID") and the posting and
// numbering locks.
#include "shell/console/uAppConsoleCustom.h"
#include "shell/console/uFbStorage.h"

#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfLockFiles.h"
#include "platform/firebird/uFbTableAggregates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QThread>

#include <climits>

namespace uAppConsoleIds {

// One value for the whole process, shared by every console object. The reference lets
// SetLockWaitMs write what LockWaitMs reads, and both waiting loops read it afresh after each
// refusal.
int& LockWait()
{
    static int ms = 2000;
    return ms;
}

// A further try is made only when this pause still fits into the limit. With a limit of 2000 the
// last pause can begin at 1900 ms; with a limit below 100 there is a single try.
constexpr int kLockRetryMs = 100;

// Table number 12 gives "DN_TABLEID_12". Reading, setting and creating a generator all build the
// name here, so a change of the pattern would cut the program off from the counters already in a
// database.
QString GeneratorName(int tableNumber)
{
    return QStringLiteral("DN_TABLEID_%1").arg(tableNumber);
}

// Runs one statement in a transaction of its own, committed at once (generator DDL, which the
// engine applies at commit).
void ExecOwn(TFbDatabase& db, const QString& sql)
{
    TFbTransaction tr(db);
    tr.Start();
    // An exception leaves before the commit and goes to the caller; ExecAll relies on this to skip
    // one refused statement and go on with the next.
    FbExecute(tr, sql);
    tr.Commit();
}

// Statements in one transaction; when the engine refuses one, each runs on its own and a
// refused one is left out.
void ExecAll(TFbDatabase& db, const QStringList& statements)
{
    if (statements.isEmpty())
        return;
    try {
        TFbTransaction tr(db);
        tr.Start();
        for (const QString& sql : statements)
            FbExecute(tr, sql);
        tr.Commit();
        return;
    } catch (const EFirebirdError&) {
    }
    // Nothing of the first attempt was committed, so the list is run again from its start. When
    // the second of three statements is refused, the first and third still take effect.
    for (const QString& sql : statements) {
        try {
            ExecOwn(db, sql);
        } catch (const EFirebirdError&) {
        }
    }
}

// The tables that have a key column, in table-number order; system tables included (the
// callers skip them after the progress call).
QList<TDictTableRow> TablesWithKey(const TDataDictionary& dict, bool interbase)
{
    QList<TDictTableRow> tables = dict.Tables();
    std::stable_sort(tables.begin(), tables.end(), [](const TDictTableRow& a, const TDictTableRow& b) { return a.ID_ < b.ID_; });
    QList<TDictTableRow> result;
    // A table without a code is passed over before its description is built; the key column is the
    // field named ID_.
    for (const TDictTableRow& t : tables)
        if (!t.CODE_.isEmpty() && dict.BuildDescriptions(t.ID_, interbase).FindByName(QStringLiteral("ID_")))
            result << t;
    return result;
}

qint64 HighestKeyFirebird(TFbDatabase& db, const QString& table)
{
    // The name is put into the statement's text, since a table name cannot be a parameter, so it
    // has to be a plain identifier before the statement is built.
    if (!FbIsPlainIdentifier(table))
        throw EFirebirdError(QStringLiteral("Недопустимое имя таблицы: %1").arg(table));
    TFbTransactionParams p;
    p.ReadOnly = true;
    TFbTransaction tr(db, p);
    tr.Start();
    // Descending order puts the highest key into the first row, so one value is enough.
    const QVariant v = FbQueryValue(tr, QStringLiteral("SELECT ID_ FROM %1 ORDER BY ID_ DESC").arg(table));
    tr.Commit();
    // An invalid or null value converts to 0, which the callers take as "no key in use".
    return v.toLongLong();
}

}  // namespace uAppConsoleIds

int TAppConsoleCustom::LockWaitMs()
{
    return uAppConsoleIds::LockWait();
}

void TAppConsoleCustom::SetLockWaitMs(int ms)
{
    // A negative time becomes 0, which means one try without waiting.
    uAppConsoleIds::LockWait() = std::max(0, ms);
}

// Joins the default transaction when it is already running and otherwise starts one for this call.
// Whoever started it ends it, so work done inside a caller's transaction is neither committed nor
// rolled back here. The callable must return a value, because its result is stored before the
// commit.
template <typename F>
auto TAppConsoleCustom::InDefaultTransaction(F work)
{
    const bool own = !FIBTransaction.Active();
    if (own)
        FIBTransaction.Start();
    try {
        auto result = work(FIBTransaction);
        if (own)
            FIBTransaction.Commit();
        return result;
    } catch (...) {
        // A joined transaction stays open for its owner, who learns of the failure from the
        // exception passed on.
        if (own)
            FIBTransaction.RollbackQuietly();
        throw;
    }
}

// Failures come back in two ways: for Firebird as an EDnError, for dBASE as a message to the user
// and -1. Any other kind of database gives -1 without a message. Callers of this overload have to
// be ready for both.
int TAppConsoleCustom::NextTableId(int tableNumber, bool advance)
{
    const QString kind = DatabaseKind();
    if (kind == QLatin1String("INTERBASE")) {
        // A step of 1 advances the generator and returns the new value; a step of 0 reads it
        // unchanged.
        const QString gen = uAppConsoleIds::GeneratorName(tableNumber);
        qint64 v;
        try {
            // Through the storage's prepared statement, without a transaction of its own.
            if (auto* fb = dynamic_cast<TFbDnStorage*>(FStorage.get()))
                v = fb->GeneratorValue(gen, advance ? 1 : 0);
            else
                v = InDefaultTransaction([&](TFbTransaction& tr) { return FbGeneratorValue(tr, gen, advance ? 1 : 0); });
        } catch (const EFirebirdError& e) {
            throw EDnError(e.Text());
        }
        // Generators are 64-bit while keys are int here. A value of 2147483648 is refused instead
        // of wrapping to a negative key; the generator itself stays advanced, as a generator's
        // step is not undone.
        if (v > INT_MAX || v < INT_MIN)
            throw EDnError(QStringLiteral("Значение генератора %1 (%2) выходит за пределы целого числа").arg(gen).arg(v));
        return static_cast<int>(v);
    }
    if (kind == QLatin1String("DBF")) {
        dbase::TDbfIdFile ids(IdFilePath);
        const int v = ids.NextTableId(tableNumber, advance);
        // The error code tells a failure from a plain -1, so the message appears only when there
        // is an error to show.
        if (v == -1 && ids.ErrorCode() != 0) {
            ShowMessageBox(ids.ErrorText(), Title, MB_ICONERROR);
            return -1;
        }
        return v;
    }
    return -1;
}

// The data layer's form of the call: it always advances, and turns the exception of the Firebird
// branch into a message and -1, so that both kinds of database report failure through the result.
int TAppConsoleCustom::NextTableId(int tableNumber, bool* ok)
{
    int v = -1;
    try {
        v = NextTableId(tableNumber, true);
    } catch (const EDnError& e) {
        ShowMessageBox(e.Message(), Title, MB_ICONERROR);
        v = -1;
    }
    // Zero counts as success; a negative value of whatever origin does not. The caller may pass
    // null when the value alone is enough for it.
    if (ok)
        *ok = v >= 0;
    return v;
}

void TAppConsoleCustom::SetTableIdCounter(int tableNumber, qint64 value)
{
    const QString kind = DatabaseKind();
    if (kind == QLatin1String("INTERBASE")) {
        try {
            // The counter holds the last key given out, not the next: after "SET GENERATOR
            // DN_TABLEID_5 TO 120" the next advance returns 121.
            uAppConsoleIds::ExecOwn(FIBDatabase, QStringLiteral("SET GENERATOR %1 TO %2").arg(uAppConsoleIds::GeneratorName(tableNumber)).arg(value));
        } catch (const EFirebirdError&) {
            // A generator that is missing is made by the generator check.
        }
    } else if (kind == QLatin1String("DBF")) {
        dbase::TDbfIdFile ids(IdFilePath);
        if (!ids.SetTableIdCounter(tableNumber, static_cast<int>(value)))
            ShowMessageBox(ids.ErrorText(), Title, MB_ICONERROR);
    }
}

void TAppConsoleCustom::CheckTableIds(const TProgress& progress)
{
    const bool interbase = DatabaseKind() == QLatin1String("INTERBASE");
    for (const TDictTableRow& t : uAppConsoleIds::TablesWithKey(FDictionary, interbase)) {
        if (progress)
            progress(QStringLiteral("Проверка ID: ") + t.KIND_);
        // Skipped after the progress call, so these tables are announced but their counters stay
        // as they are.
        if (t.TABLETYPE_ == 1)
            continue;
        // Stays 0 for a table without rows; the counter is then set to 0 and the next key will be
        // 1.
        qint64 highest = 0;
        try {
            if (interbase) {
                highest = uAppConsoleIds::HighestKeyFirebird(FIBDatabase, t.CODE_);
            } else if (DtbsCommon) {
                // Packed before the query, so that the maximum is taken from the packed table.
                DtbsCommon->PackTable(t.CODE_);
                auto q = DtbsCommon->Select(QStringLiteral("SELECT MAX(ID_) FROM ") + t.CODE_);
                q->Fetch(1, [&](std::vector<cds::Value>& row) {
                    if (!row.empty())
                        highest = row[0].toInt();
                });
            } else {
                // Without an open dBASE folder no table can be read, so the whole check ends here,
                // not just this table's turn.
                return;
            }
        } catch (const EFirebirdError& e) {
            // The check stops at the first table that fails; the counters set before it keep their
            // new values.
            throw EDnError(e.Text());
        }
        SetTableIdCounter(t.ID_, highest);
    }
}

// Works in three stages: the names of existing generators are read, then the highest keys, and the
// statements collected from them run last, after both reading transactions have been committed.
void TAppConsoleCustom::RepairGenerators(const TProgress& progress)
{
    QStringList log;
    // Called on success and on failure alike, so the lines gathered before an error still reach
    // the file.
    auto saveLog = [&] {
        if (log.isEmpty() || !FConfig)
            return;
        // Each line begins with the table's code, so the sorting makes the log alphabetical by
        // table instead of by number.
        log.sort();
        // QSaveFile replaces the old log only at its commit, so a write that breaks off leaves the
        // previous file whole.
        QSaveFile f(FConfig->ProgramDir + QStringLiteral("FBTableID.txt"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QStringEncoder("windows-1251")(log.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
            f.commit();
        }
    };
    try {
        QSet<QString> existing;
        {
            TFbTransactionParams p;
            p.ReadOnly = true;
            TFbTransaction tr(FIBDatabase, p);
            tr.Start();
            // System names come back padded with blanks; untrimmed they would not match
            // GeneratorName, and existing generators would be created again.
            for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("SELECT RDB$GENERATOR_NAME as GNAME FROM RDB$GENERATORS "
                                                                  "WHERE RDB$GENERATOR_NAME starting with \"DN\"")))
                existing.insert(r.at(0).toString().trimmed());
            tr.Commit();
        }
        // The highest keys in one read, the missing generators and then their values each in one
        // transaction (a statement the engine refuses is left out, as each was on its own).
        QStringList creates;
        QStringList sets;
        {
            TFbTransactionParams p;
            p.ReadOnly = true;
            TFbTransaction tr(FIBDatabase, p);
            tr.Start();
            // A name the engine must not see stops the check there, as a table that fails does:
            // the tables before it are checked and logged.
            std::vector<TDictTableRow> tables;
            QStringList codes;
            QString badName;
            for (const TDictTableRow& t : uAppConsoleIds::TablesWithKey(FDictionary, true)) {
                if (progress)
                    progress(QStringLiteral("Проверка ID: ") + t.KIND_);
                if (t.TABLETYPE_ == 1)
                    continue;
                if (!FbIsPlainIdentifier(t.CODE_)) {
                    badName = t.CODE_;
                    break;
                }
                // The two lists grow together: the callback below receives an index into codes and
                // uses it to find the row in tables.
                tables.push_back(t);
                codes << t.CODE_;
            }
            // The highest keys of many tables in one statement.
            FbAggregatePerTable(tr, QStringLiteral("max(ID_)"), codes, [&](qsizetype i, const QVariant& value) {
                const TDictTableRow& t = tables[size_t(i)];
                const qint64 highest = value.toLongLong();
                const QString gen = uAppConsoleIds::GeneratorName(t.ID_);
                if (!existing.contains(gen)) {
                    creates << QStringLiteral("CREATE GENERATOR ") + gen;
                    // Remembered at once, so that a table number met twice does not ask for the
                    // same generator twice.
                    existing.insert(gen);
                }
                // A new generator already starts at 0, and an existing one is not set back because
                // its table is empty; CheckTableIds, by contrast, does set 0. The log line is
                // written in either case.
                if (highest != 0)
                    sets << QStringLiteral("SET GENERATOR %1 TO %2").arg(gen).arg(highest);
                log << QStringLiteral("%1, %2=%3").arg(t.CODE_, gen).arg(highest);
            });
            // Thrown only after the keys of the earlier tables were read, so that their lines are
            // in the log when the handler saves it.
            if (!badName.isEmpty())
                throw EFirebirdError(QStringLiteral("Недопустимое имя таблицы: %1").arg(badName));
            tr.Commit();
        }
        // Creation is committed before any value is set, since SET GENERATOR needs a generator
        // that exists.
        uAppConsoleIds::ExecAll(FIBDatabase, creates);
        uAppConsoleIds::ExecAll(FIBDatabase, sets);
    } catch (const EFirebirdError& e) {
        saveLog();
        throw EDnError(e.Text());
    }
    saveLog();
}

bool TAppConsoleCustom::FileExistsOrHeld(const QString& fileName)
{
    if (QFileInfo::exists(fileName))
        return true;
    QFile f(fileName);
    // ExistingOnly keeps the test from creating the file, which opening for writing would
    // otherwise do.
    if (f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        f.close();
        return true;
    }
    return false;
}

// ---- locks -------------------------------------------------------------------------------

void TAppConsoleCustom::ReportRefusedLock(int kind, const QString& holder)
{
    // Only the posting text names the holder; for a numbering lock the argument is not used.
    const QString text = kind == PostingLockKind
                             ? QStringLiteral("Система может одновременно проводить только один документ!\r\n"
                                              "В текущий момент документ проводит пользователь ")
                                   + holder.trimmed() + QStringLiteral("\r\nповторите попытку через несколько секунд!")
                             : QStringLiteral("Система может одновременно контролировать уникальность документа,\r\n"
                                              "записываемого только одним пользователем!\r\n"
                                              "Повторите попытку через несколько секунд!");
    ShowMessageBox(text, QStringLiteral("Контроль данных"), MB_ICONERROR);
}

// The lock lasts as long as its transaction, which is why success returns with the transaction
// still active. ReleaseDocumentLock, or the next acquisition on the same transaction, ends it.
bool TAppConsoleCustom::AcquireFirebirdLock(int kind)
{
    const bool posting = kind == PostingLockKind;
    // Every kind except 9999 shares the numbering transaction, so taking the lock for a second
    // document kind gives up the first.
    TFbTransaction& tr = posting ? FIBTransactionDocLock : FIBTransactionNumLock;
    // A lock still held from an earlier acquisition (its release was missed) is ended first.
    tr.CommitOrRollback();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            tr.Start();
            if (posting) {
                // The reservation of the table is the lock. The holder's name is written for the
                // others' refusal only when the table does not name this user alone already, so
                // that a user posting document after document spends no commit on it.
                // By the storage's kept statements: the lock is taken for every posting.
                const QString named = QStringLiteral("select count(*) from LOCKBASE where USERNAME_ = ? and not exists "
                                                     "(select 1 from LOCKBASE where USERNAME_ is distinct from ?)");
                const QString clear = QStringLiteral("delete from LOCKBASE");
                const QString mark = QStringLiteral("insert into LOCKBASE (USERNAME_) values (?)");
                // Compared and stored in the same cut form, so a longer name still matches the row
                // it wrote.
                const QVariantList user{CurrentUserName.left(32)};
                // Null when the storage is of another class or not yet made; the same statements
                // then run through the plain functions.
                auto* fb = dynamic_cast<TFbDnStorage*>(FStorage.get());
                const QVariantList twice{user.first(), user.first()};
                // Gives 1 only for a table with exactly one row, this user's. Another name or a
                // null beside it gives 0, and two rows of this user give 2; both lead to rewriting
                // the table.
                const qint64 ours = (fb ? fb->Statements().Value(tr, named, twice) : FbQueryValue(tr, named, twice)).toLongLong();
                if (ours != 1) {
                    if (fb) {
                        fb->Statements().Execute(tr, clear);
                        fb->Statements().Execute(tr, mark, user);
                    } else {
                        FbExecute(tr, clear);
                        FbExecute(tr, mark, user);
                    }
                    // The row becomes visible to the others while the reservation stays.
                    tr.CommitRetaining();
                }
            }
            return true;
        } catch (const EFirebirdError& e) {
            // Has to come before the next try, because the loop starts the same transaction again.
            // It also drops the reservation when writing the name failed after the start.
            tr.RollbackQuietly();
            // Another process holds the table: try again shortly, for a bounded time.
            if (e.IsLockConflict() && waited.elapsed() + uAppConsoleIds::kLockRetryMs <= LockWaitMs()) {
                QThread::msleep(uAppConsoleIds::kLockRetryMs);
                continue;
            }
        }
        // Reached at once for an error that is not a lock conflict, and for a conflict when the
        // time is used up; the user sees the same refusal for both.
        break;
    }
    QString holder;
    if (posting) {
        // Read in a separate transaction, as the lock's own was rolled back. If the name cannot be
        // read, the refusal is still shown, with the name left blank.
        try {
            TFbTransactionParams p;
            p.ReadOnly = true;
            TFbTransaction readTr(FIBDatabase, p);
            readTr.Start();
            holder = FbQueryValue(readTr, QStringLiteral("select USERNAME_ from LOCKBASE")).toString().left(32);
            readTr.Commit();
        } catch (const EFirebirdError&) {
            holder.clear();
        }
    }
    ReportRefusedLock(kind, holder);
    return false;
}

bool TAppConsoleCustom::AcquireDocumentLock(int kind)
{
    const QString dbKind = DatabaseKind();
    if (dbKind == QLatin1String("INTERBASE"))
        return AcquireFirebirdLock(kind);
    if (dbKind == QLatin1String("DBF")) {
        // The object carries the state of the held lock, so it is kept between calls and replaced
        // only when the lock file's path has changed.
        if (!FDbfLock || FDbfLock->Path() != LockFilePath)
            FDbfLock = std::make_unique<dbase::TDbfDocumentLock>(LockFilePath);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const auto result = FDbfLock->Acquire(kind, CurrentUserName);
            if (result == dbase::TDbfDocumentLock::lrAcquired)
                return true;
            // Another program holds it: try again shortly, for a bounded time.
            if (result != dbase::TDbfDocumentLock::lrHeldByOther
                || waited.elapsed() + uAppConsoleIds::kLockRetryMs > LockWaitMs())
                break;
            // Only a lock held by another is worth waiting for; any other result has left the loop
            // already.
            QThread::msleep(uAppConsoleIds::kLockRetryMs);
        }
        ShowMessageBox(FDbfLock->MessageText(), FDbfLock->MessageCaption(), MB_ICONERROR);
        return false;
    }
    // An unknown kind of database refuses the lock without a message.
    return false;
}

bool TAppConsoleCustom::AcquirePostingLockForTransaction()
{
    if (!AcquireDocumentLock(PostingLockKind))
        return false;
    // Set only once the lock is held, so that a refused attempt leaves nothing for the end of the
    // transaction to release.
    FPostingLockWithTransaction = true;
    return true;
}

bool TAppConsoleCustom::HoldsDocumentLock(int kind) const
{
    const QString dbKind = DatabaseKind();
    // One object serves all dBASE locks, so the kind it was taken for must match as well.
    if (dbKind == QLatin1String("DBF"))
        return FDbfLock && FDbfLock->IsHeld() && FDbfLock->Kind() == kind;
    // For Firebird an active transaction is the lock. All numbering kinds share one, so the answer
    // is the same whichever of them is asked for.
    if (dbKind == QLatin1String("INTERBASE"))
        return (kind == PostingLockKind ? FIBTransactionDocLock : FIBTransactionNumLock).Active();
    return false;
}

bool TAppConsoleCustom::ReleaseDocumentLock(int kind)
{
    const QString dbKind = DatabaseKind();
    // The kind is not consulted: the single lock object gives up whatever it holds.
    if (dbKind == QLatin1String("DBF"))
        return FDbfLock && FDbfLock->Release();
    if (dbKind == QLatin1String("INTERBASE")) {
        TFbTransaction& tr = kind == PostingLockKind ? FIBTransactionDocLock : FIBTransactionNumLock;
        // Ending the transaction, either way, frees the reserved table for other programs.
        tr.CommitOrRollback();
        return true;
    }
    return false;
}
