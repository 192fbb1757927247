// TDnDataSet: editing, defaults of new records, identifiers, saving and direct statements.
#include "core/data/uDnDataSet.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDataStorage.h"
#include "core/util/uMessageBox.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <functional>

using namespace DataLayer;

namespace DnDataSetEdit {

// Engine load errors that a new sending overcomes.
bool IsRetriedError(const cds::UpdateError& e)
{
    // The code and the text must both match. For 9473 only the beginning of the text is compared,
    // so whatever follows it does not matter.
    return (e.code() == 9485 && e.message() == QLatin1String("Too many record locks on table."))
           || (e.code() == 9473 && e.message().startsWith(QLatin1String("Insufficient memory for this operation.")))
           || (e.code() == 10245 && e.message() == QLatin1String("File is locked."));
}

// How many times a sending is repeated after load errors before it counts as refused.
constexpr int kMaxRetries = 50;

// Cancel and Post are called in this unit only after this test or after a step that opened an
// edit.
bool InEditState(const cds::ClientDataSet* set)
{
    return set->State() == cds::DataSetState::Edit || set->State() == cds::DataSetState::Insert;
}

QString DescribeRecord(const cds::Delta& delta, const cds::DeltaRecord& record)
{
    const int idColumn = delta.FieldIndex(QStringLiteral("ID_"));
    QString what;
    switch (record.kind) {
    case cds::UpdateKind::Inserted: what = QStringLiteral("новая запись"); break;
    case cds::UpdateKind::Modified: what = QStringLiteral("изменение"); break;
    case cds::UpdateKind::Deleted: what = QStringLiteral("удаление"); break;
    }
    // A changed record with key 15 reads "изменение ID_=15"; without an ID_ column only the kind
    // of change is named.
    if (idColumn >= 0)
        what += QStringLiteral(" ID_=") + record.keyValue(idColumn).toString();
    return what;
}

// Runs an edit of a record; a failure drops the unposted edit and counts as "not done".
bool GuardedEdit(cds::ClientDataSet* set, const std::function<bool()>& body)
{
    // Only cds::Error becomes false. A body that returns false by itself does not pass through the
    // cancelling below, so it answers for the state it leaves.
    try {
        return body();
    } catch (const cds::Error&) {
        if (InEditState(set))
            set->Cancel();
        return false;
    }
}

} // namespace DnDataSetEdit

using namespace DnDataSetEdit;

// ---------------------------------------------------------------------------------------------
// States

bool TDnDataSet::Edit()
{
    // A read-only set answers true without entering the edit state, so true alone does not mean
    // that fields can be written.
    return ctClientDataSet1->ReadOnly() || EnterEditState(false);
}

bool TDnDataSet::Insert()
{
    return ctClientDataSet1->ReadOnly() || EnterEditState(true);
}

bool TDnDataSet::EnterEditState(bool append)
{
    try {
        if (append)
            ctClientDataSet1->Append();
        else
            ctClientDataSet1->Edit();
        return true;
    } catch (const cds::Error&) {
        return false;
    }
}

// With no edit open there is nothing to post and the answer is true, which lets callers post
// unconditionally. On cds::Abort the edit is cancelled; on another cds::Error false is returned
// without cancelling, so the entered values are not thrown away here.
bool TDnDataSet::Post()
{
    if (!InEditState(ctClientDataSet1))
        return true;
    try {
        ctClientDataSet1->Post();
        return !InEditState(ctClientDataSet1);
    } catch (const cds::Abort&) {
        // The identifier could not be taken: the edit is dropped without a message.
        if (InEditState(ctClientDataSet1))
            ctClientDataSet1->Cancel();
        return false;
    } catch (const cds::Error&) {
        return false;
    }
}

void TDnDataSet::CancelUpdates()
{
    if (!ctClientDataSet1->Active())
        return;
    // The open edit is not in the change log yet, so it is dropped separately before the log is
    // undone.
    if (InEditState(ctClientDataSet1))
        ctClientDataSet1->Cancel();
    ctClientDataSet1->CancelUpdates();
}

int TDnDataSet::ChangeCount() const
{
    return ctClientDataSet1->Active() ? ctClientDataSet1->ChangeCount() : 0;
}

// The log counts posted changes only. An edit still open is added to the answer unless logOnly is
// set, and only if some field was really modified.
bool TDnDataSet::HasChanges(bool logOnly) const
{
    if (ChangeCount() > 0)
        return true;
    return !logOnly && InEditState(ctClientDataSet1) && ctClientDataSet1->Modified();
}

// ---------------------------------------------------------------------------------------------
// Defaults and identifiers

void TDnDataSet::ctClientDataSet1AfterInsert()
{
    if (!InEditState(ctClientDataSet1))
        return;
    TDnDataContext* ctx = Context();
    // This must stay a reference to the list itself: the position of the next column is computed
    // below from the address of the found item.
    const TStructureTableCollection& columns = Columns;
    // The data fields are made in the order of the columns, with the lookup and calculated fields
    // of a column among them: the column after the last one found is tried first (a new row of a
    // document is made several times a second: no name is made upper anew, no list searched).
    qsizetype next = 0;
    for (int i = 0; i < ctClientDataSet1->FieldCount(); ++i) {
        cds::Field* f = ctClientDataSet1->Fields(i);
        if (f->Kind() != cds::FieldKind::Data)
            continue;
        const QString& name = f->FieldName();
        const TStructureTableCollectionItem* col = nullptr;
        // If the column at index 3 was found last, index 4 is compared first. Only a mismatch
        // costs a search by name, and a field without a column leaves the guess where it was.
        if (next < columns.size() && columns.at(next).Field_Name.compare(name, Qt::CaseInsensitive) == 0)
            col = &columns.at(next);
        else
            col = columns.FindByName(name.toUpper());
        if (col)
            next = (col - columns.constData()) + 1;
        // Only empty fields are filled, so values already given to the new row survive.
        // ApplyDefaultValues, by contrast, overwrites.
        if (col && !col->DefValue.isEmpty() && f->IsNull()) {
            const QString& def = col->DefValue;
            // A plain default ("0", "1") is the text itself.
            const bool plain = !def.front().isSpace() && !def.back().isSpace() && def.front() != QLatin1Char('\'');
            // "0", the default of most number columns, is that number already.
            const bool zero = plain && def.size() == 1 && def.front() == QLatin1Char('0');
            // "0" becomes a typed zero in Integer and Float fields and stays the text "0" in
            // others. A default with a leading quote or with outer spaces goes through
            // DefaultValueText, and one made of blanks leaves the field null.
            if (zero && f->DataType() == cds::FieldType::Integer)
                f->SetValue(cds::Value(qint64(0)));
            else if (zero && f->DataType() == cds::FieldType::Float)
                f->SetValue(cds::Value(0.0));
            else if (plain)
                f->SetValue(cds::Value(def));
            else if (!IsBlank(def))
                f->SetValue(cds::Value(DefaultValueText(def)));
        }
        // These two assignments come after the column default and replace it. The length is
        // compared first because it rules out nearly every other name cheaply.
        if (name.size() == 6 && name.compare(QLatin1String("IDURL_"), Qt::CaseInsensitive) == 0 && ctx
            && TableKey != QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"))
            f->SetValue(cds::Value(ctx->DefaultLegalEntity()));
        if (name.size() == 7 && name.compare(QLatin1String("IDUSER_"), Qt::CaseInsensitive) == 0 && ctx
            && ctx->UsersLoaded())
            f->SetValue(cds::Value(ctx->CurrentUserId()));
    }
}

// Resets the data fields of the record being edited to their column defaults, whether or not they
// hold a value; fields without a default keep theirs. Outside an edit it does nothing.
void TDnDataSet::ApplyDefaultValues(bool clearDates)
{
    if (!InEditState(ctClientDataSet1))
        return;
    for (int i = 0; i < ctClientDataSet1->FieldCount(); ++i) {
        cds::Field* f = ctClientDataSet1->Fields(i);
        if (f->Kind() != cds::FieldKind::Data)
            continue;
        const QString name = f->FieldName().toUpper();
        // The record's identifier, connection and user stay as they are, since a reset must not
        // turn it into another record.
        if (name == QLatin1String("ID_") || name == QLatin1String("CONNECT_") || name == QLatin1String("IDUSER_"))
            continue;
        const auto* col = Columns.FindByName(name);
        if (col && !IsBlank(col->DefValue))
            f->SetValue(cds::Value(DefaultValueText(col->DefValue)));
    }
    // The dates are cleared in a second pass, so a date that has just received its default is
    // emptied too.
    if (clearDates)
        for (int i = 0; i < ctClientDataSet1->FieldCount(); ++i) {
            cds::Field* f = ctClientDataSet1->Fields(i);
            if (f->Kind() == cds::FieldKind::Data && cds::IsDateType(f->DataType()))
                f->Clear();
        }
}

// Gives the record an ID_ unless it has one: any value other than null and 0 is kept, so repeated
// posting does not renumber. False comes only from a failed table counter; a set without ID_ needs
// nothing and succeeds.
bool TDnDataSet::AssignNewId()
{
    cds::Field* id = ctClientDataSet1->FindField(QStringLiteral("ID_"));
    if (!id)
        return true;
    if (!id->IsNull() && id->AsInteger() != 0)
        return true;
    TDnDataContext* ctx = Context();
    if ((Connection == QLatin1String("COMMON") || ChartSnapshot) && UseTableIds) {
        bool ok = false;
        // Without a context ok stays false, so the post is refused instead of storing a record
        // with no identifier.
        const int next = ctx ? ctx->NextTableId(TableNumber, &ok) : 0;
        if (!ok)
            return false;
        id->SetValue(cds::Value(next));
        return true;
    }
    qint64 value = 0;
    // Moves a counter and remembers its new value in one step: a tag of 7 becomes 8, and 8 is the
    // identifier.
    auto take = [&value](qint64 tag) { value = tag + 1; return value; };
    if (!UseTableIds)
        ctClientDataSet1->SetTag(take(ctClientDataSet1->Tag()));
    // A structure table counts in the dictionary. When the set's own tag was advanced above as
    // well, the value taken here replaces it, because the last one taken is written to ID_.
    if (ctx) {
        TDataDictionary& dict = ctx->Dictionary();
        if (TableKey == QStringLiteral("СТРУКТУРА.БД"))
            dict.TablesTag = int(take(dict.TablesTag));
        else if (TableKey == QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"))
            dict.ColumnsTag = int(take(dict.ColumnsTag));
        else if (TableKey == QStringLiteral("СТРУКТУРА.ИНДЕКСЫ"))
            dict.IndexesTag = int(take(dict.IndexesTag));
    }
    if (TableKey == QStringLiteral("СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ"))
        ctClientDataSet1->SetTag(take(ctClientDataSet1->Tag()));
    id->SetValue(cds::Value(value));
    return true;
}

void TDnDataSet::ctClientDataSet1BeforePost()
{
    // The exception stops the post before the record is stored; Post catches it and cancels the
    // edit.
    if (!AssignNewId())
        throw cds::Abort();
}

// ---------------------------------------------------------------------------------------------
// Saving

cds::ReconcileAction TDnDataSet::ctClientDataSet1ReconcileError(const cds::DeltaRecord& record,
                                                                const cds::UpdateError& error)
{
    // Decides what follows a refused record. Every error is logged; a load error sets Retry and
    // stops the sending, because the whole attempt will be repeated, while any other error skips
    // this record and lets the rest be tried.
    Q_UNUSED(record);
    if (TDnDataContext* ctx = Context())
        ctx->WriteErrorLog(QLatin1Char('[') + QString::number(error.code()) + QStringLiteral("; ")
                           + error.message() + QLatin1Char(']'));
    if (IsRetriedError(error)) {
        Retry = true;
        return cds::ReconcileAction::Abort;
    }
    // A duplicate key is also reported to the user at once, but it is still skipped like other
    // refusals and not retried.
    if (error.code() == 9729 && error.message() == QLatin1String("Key violation.")) {
        ShowMessageBox(QStringLiteral("Обнаружено дублирование ключевого поля таблицы \"") + TableName
                           + QStringLiteral("\". \r\nНеобходимо выполнить проверку целостности системы.\r\n"
                                            "(Сервис -> Проверка целостности системы)"),
                       QGuiApplication::applicationDisplayName(), MB_ICONINFORMATION);
    }
    return cds::ReconcileAction::Skip;
}

// Sends the whole change log without touching it: it is forgotten only once the storage has
// accepted every record, so that a refused saving keeps every change for the next attempt. sent,
// when given, receives what was sent.
bool TDnDataSet::SendChangeLog(bool* hadErrors, cds::Delta* sent)
{
    *hadErrors = false;
    cds::Delta delta = ctClientDataSet1->GetDelta();
    if (delta.records.empty()) {
        if (sent)
            *sent = std::move(delta);
        return true;
    }
    cds::Provider* provider = WritingProvider();
    cds::ApplyResult result;
    provider->BeginApply(delta);
    // A refusal does not end the loop by itself. With three records and the second one skipped,
    // applied is 2 and errors is 1, and all the refusals can be listed to the user together.
    for (const auto& record : delta.records) {
        try {
            provider->ApplyRecord(delta, record);
            ++result.applied;
        } catch (const cds::UpdateError& e) {
            ++result.errors;
            *hadErrors = true;
            RefusedRecords << DescribeRecord(delta, record) + QStringLiteral(": ") + e.message();
            // Only this branch can ask for a retry, as the reconciling handler sets the flag. A
            // plain cds::Error is noted with code 0 and the loop goes on.
            if (ctClientDataSet1ReconcileError(record, e) == cds::ReconcileAction::Abort) {
                result.aborted = true;
                break;
            }
        } catch (const cds::Error& e) {
            ++result.errors;
            *hadErrors = true;
            RefusedRecords << DescribeRecord(delta, record) + QStringLiteral(": ") + e.message();
            if (TDnDataContext* ctx = Context())
                ctx->WriteErrorLog(QStringLiteral("[0; ") + e.message() + QLatin1Char(']'));
        }
    }
    // Runs after an aborted loop too, so the provider is told the outcome of each sending it
    // began.
    provider->EndApply(result);
    // The delta is moved out only now, because the loop and the descriptions of refused records
    // still read it.
    if (sent)
        *sent = std::move(delta);
    return !*hadErrors;
}

// Posts the open edit, then saves in one of three ways: inside the transaction already running,
// locally for a set that does not save to the database, or in a transaction of its own. Without
// force it is all or nothing; with force the accepted records are written and the refused ones
// kept. sent receives the changes as they were before sending.
bool TDnDataSet::ApplyUpdates(bool force, cds::Delta* sent)
{
    if (!Post())
        return false;
    // A current record whose ID_ is -1 blocks the saving, with no message. The check comes after
    // Post, so it sees the posted value.
    if (const cds::Field* id = ctClientDataSet1->FindField(QStringLiteral("ID_")))
        if (ctClientDataSet1->Active() && !ctClientDataSet1->IsEmpty() && id->AsInteger() == -1)
            return false;
    if (!ctClientDataSet1->Active())
        return true;
    RefusedRecords.clear();
    TDnDataContext* ctx = Context();
    TDnStorage* storage = ctx ? ctx->Storage() : nullptr;
    if (storage && StorageKind != QLatin1String("CDS"))
        EnsureProvider();

    // Inside the console's transaction: its end commits or rolls back every saving together.
    if (ctx && ctx->InTransaction() && SavesToDatabase()) {
        bool result = false;
        // Attempts count from 0 and the test is attempt >= 50, so a lasting load error is sent 51
        // times in all. Retry and the refused list are reset each time, so that they describe the
        // last attempt only.
        for (int attempt = 0;; ++attempt) {
            LockTable();
            Retry = false;
            RefusedRecords.clear();
            bool errors = false;
            try {
                SendChangeLog(&errors, sent);
            } catch (const cds::Error& e) {
                errors = true;
                RefusedRecords << e.message();
            }
            if (!errors) {
                // The changes leave the log once the storage has accepted them all. No commit is
                // made here, since the transaction belongs to the caller.
                ctClientDataSet1->MergeChangeLog();
                KeepChartSnapshot();
                result = true;
                break;
            }
            if (!Retry || attempt >= kMaxRetries) {
                // The failure has to be marked because this saving does not roll back itself. No
                // general message is shown on this path; the reasons stay in RefusedRecords.
                ctx->MarkTransactionFailed();
                break;
            }
            ctx->RestartTransaction();
            UnlockTable();
        }
        Retry = false;
        UnlockTable();
        return result;
    }

    // From here on there is no early return: the busy state and the table lock are both released
    // at the common end.
    BeginBusy();
    bool result = false;
    try {
        if (!SavesToDatabase()) {
            if (sent)
                *sent = ctClientDataSet1->GetDelta();
            // Nothing is sent for such a set: its changes simply become its accepted contents.
            // sent has to be filled before this, while the log still holds them.
            ctClientDataSet1->MergeChangeLog();
            Refresh();
            result = true;
        } else if (!storage) {
            RefusedRecords << QStringLiteral("Нет соединения с базой данных");
        } else {
            for (int attempt = 0;; ++attempt) {
                LockTable();
                Retry = false;
                RefusedRecords.clear();
                // A transaction may already be open on the storage; it is then used, and the
                // commit or rollback below ends it.
                if (!storage->InTransaction())
                    storage->StartTransaction();
                bool errors = false;
                try {
                    // The chart's copy is not bound to the database: its changes go all or none.
                    if (force && !ChartSnapshot) {
                        // What the storage accepts is written; refused records stay in the log.
                        if (sent)
                            *sent = ctClientDataSet1->GetDelta();
                        // The copy for sent is taken first, because this call removes the accepted
                        // records from the log.
                        const cds::ApplyResult r = ctClientDataSet1->ApplyUpdates();
                        errors = r.errors > 0;
                    } else {
                        SendChangeLog(&errors, sent);
                    }
                } catch (const cds::Error& e) {
                    errors = true;
                    RefusedRecords << e.message();
                }
                // Attempts 0 to 49 may be repeated; attempt 50 falls through and is treated as a
                // final result, even if Retry is still set.
                if (Retry && attempt < kMaxRetries) {
                    // A forced sending has already taken what it wrote out of the change log:
                    // that part is committed and the rest sent again. Otherwise nothing left
                    // the log and the whole sending is repeated.
                    if (force && !ChartSnapshot)
                        storage->Commit();
                    else
                        storage->Rollback();
                    // The next turn takes the lock again, so it has to be released before
                    // continuing.
                    UnlockTable();
                    continue;
                }
                // A forced saving counts as done even with refusals. A caller that needs to know
                // whether everything was written has to look at the changes left in the log.
                if (!errors || (force && !ChartSnapshot)) {
                    storage->Commit();
                    // After a forced sending the log holds just the refused records, and merging
                    // would forget them as if they had been saved.
                    if (!force || ChartSnapshot)
                        ctClientDataSet1->MergeChangeLog();
                    KeepChartSnapshot();
                    storage->Reconnect();
                    result = true;
                } else {
                    // The lock and the transaction are given up before the message box, so neither
                    // is held while the user reads it. UnlockTable runs again at the common end
                    // and must bear the second call.
                    UnlockTable();
                    storage->Rollback();
                    QString text = QStringLiteral("Не удалось записать информацию!");
                    if (!RefusedRecords.isEmpty())
                        text += QStringLiteral("\r\n\r\nНе записаны:\r\n") + RefusedRecords.join(QStringLiteral("\r\n"));
                    ShowMessageBox(text, QStringLiteral("Изменения не сохранены"), MB_ICONERROR);
                }
                break;
            }
        }
    } catch (const cds::Error& e) {
        // Reached by errors outside the sending itself, such as a failed commit or start of a
        // transaction, so the transaction may or may not be open.
        if (storage && storage->InTransaction())
            storage->Rollback();
        ShowMessageBox(QStringLiteral("Не удалось записать информацию!\r\n\r\n") + e.message(),
                       QStringLiteral("Изменения не сохранены"), MB_ICONERROR);
        result = false;
    }
    Retry = false;
    UnlockTable();
    EndBusy();
    return result;
}

void TDnDataSet::KeepChartSnapshot()
{
    // The copy holds what the database now holds, and is not written again when the set closes.
    if (ChartSnapshot && !ctClientDataSet1->FileName().isEmpty())
        ctClientDataSet1->SaveToFile(ctClientDataSet1->FileName());
}

bool TDnDataSet::FlushChanges()
{
    // Small logs wait: 30 changes are left alone with the answer true, and the 31st starts a full
    // unforced saving.
    if (ChangeCount() <= 30)
        return true;
    TDnDataContext* ctx = Context();
    if (ctx)
        ctx->SetStatusText(QStringLiteral("[Изменения записываются на диск...]"));
    // Lets the status text appear before the saving occupies the thread. Other pending events are
    // handled here too, so the set may be touched by them before ApplyUpdates starts.
    QCoreApplication::processEvents();
    const bool result = ApplyUpdates(false);
    if (ctx)
        ctx->SetStatusText(QString());
    QCoreApplication::processEvents();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Deletion and direct statements

bool TDnDataSet::MarkDeleted(const QString& mark, bool physically)
{
    return GuardedEdit(ctClientDataSet1, [&] {
        // A mark of "0" is written to DEL_ even when physically is set, so it never removes the
        // record. Either way the change is made in the client set, and ApplyUpdates is not called
        // here.
        if (mark != QLatin1String("0") && physically) {
            ctClientDataSet1->Delete();
            return true;
        }
        if (!InEditState(ctClientDataSet1))
            ctClientDataSet1->Edit();
        ctClientDataSet1->FieldByName(QStringLiteral("DEL_"))->SetValue(cds::Value(mark));
        return Post();
    });
}

bool TDnDataSet::DeleteSelection()
{
    try {
        if (ConnectId == 0) {
            // Emptied here only; nothing is sent to the storage.
            ctClientDataSet1->DisableControls();
            const bool log = ctClientDataSet1->LogChanges();
            // With logging off the deletions leave nothing in the change log, so a later saving
            // does not repeat them in the database. The former setting is put back after the loop.
            ctClientDataSet1->SetLogChanges(false);
            ctClientDataSet1->First();
            while (!ctClientDataSet1->IsEmpty())
                ctClientDataSet1->Delete();
            ctClientDataSet1->SetLogChanges(log);
            ctClientDataSet1->EnableControls();
            return true;
        }
        LockTable();
        // The rows are deleted in the database by Condition, past the change log. ExecSQL decides
        // the answer: outside INTERBASE a deletion that matched no row gives false.
        const bool ok = ExecSQL(QStringLiteral("DELETE FROM ") + TableName + QStringLiteral(" WHERE ") + Condition);
        UnlockTable();
        return ok;
    } catch (const cds::Error&) {
        UnlockTable();
        return false;
    }
}

// A SELECT reopens this set on the new statement; anything else is executed on the storage and the
// open set is refreshed. Errors of the database layer and standard exceptions are logged and
// become false.
bool TDnDataSet::ExecSQL(const QString& statement)
{
    TDnDataContext* ctx = Context();
    TDnStorage* storage = ctx ? ctx->Storage() : nullptr;
    const bool wasOpen = ctClientDataSet1->Active();
    // Leading blanks and letter case do not matter, but a query that begins with another word,
    // such as WITH, is run as a direct statement.
    const bool select = statement.trimmed().toUpper().startsWith(QLatin1String("SELECT"));
    try {
        if (select) {
            // The statement's rows become the rows of the client data set.
            if (StorageKind == QLatin1String("CDS"))
                return false;
            // The set is closed and its field objects dropped before the text changes, because the
            // new statement may return other columns.
            ctClientDataSet1->Close();
            ClearFieldObjects();
            EnsureProvider();
            FSelectText = statement;
            FBoundParams.clear();
            ctClientDataSet1->SetCommandText(statement);
            ctClientDataSet1->Open();
            return true;
        }
        if (!storage)
            return false;
        // Inside a transaction opened elsewhere the statement is neither committed nor rolled back
        // here and shares the fate of that transaction.
        const bool own = !storage->InTransaction();
        if (own)
            storage->StartTransaction();
        int rows = 0;
        try {
            rows = storage->ExecSQL(statement);
            if (own)
                storage->Commit();
        } catch (...) {
            if (own && storage->InTransaction())
                storage->Rollback();
            // Passed on after the rollback so that the outer handlers can log it and return false.
            throw;
        }
        // INTERBASE counts a statement that ran as success whatever rows it touched, and refreshes
        // only if the text mentions this table. For other kinds an open set is always refreshed
        // and zero affected rows means false.
        if (StorageKind == QLatin1String("INTERBASE")) {
            if (wasOpen && statement.contains(TableName, Qt::CaseInsensitive))
                Refresh();
            return true;
        }
        if (wasOpen)
            Refresh();
        return rows > 0;
    } catch (const cds::Error& e) {
        if (ctx)
            ctx->WriteErrorLog(e.message());
        return false;
    } catch (const std::exception& e) {
        if (ctx)
            ctx->WriteErrorLog(QString::fromUtf8(e.what()));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Copying records

bool TDnDataSet::CopyRecordFrom(TDnDataSet* source, bool apply, bool copyId, bool accountGroupsOnly,
                                bool bs, bool ks, bool ds, bool ns, bool editCurrent)
{
    // The copy may go into a read-only set. The former setting is restored on failure as well,
    // since GuardedEdit turns a cds::Error into false.
    const bool readOnly = ctClientDataSet1->ReadOnly();
    ctClientDataSet1->SetReadOnly(false);
    const bool result = GuardedEdit(ctClientDataSet1, [&] {
        QStringList allowed;
        // With only bs set the list is IDACCBS_ and IDANL1BS_ to IDANL5BS_, six names. With no
        // group set it stays empty and no field is copied.
        if (accountGroupsOnly) {
            const std::pair<bool, const char*> groups[] = {{bs, "BS"}, {ks, "KS"}, {ds, "DS"}, {ns, "NS"}};
            for (const auto& [on, g] : groups) {
                if (!on)
                    continue;
                const QString group = QString::fromLatin1(g);
                allowed << QStringLiteral("IDACC") + group + QLatin1Char('_');
                for (int level = 1; level <= 5; ++level)
                    allowed << QStringLiteral("IDANL") + QString::number(level) + group + QLatin1Char('_');
            }
        }
        const cds::Field* sourceIdField = source->ctClientDataSet1->FindField(QStringLiteral("ID_"));
        const cds::Value sourceId = sourceIdField ? sourceIdField->AsValue() : cds::Value();
        // A record with the same identifier is left unchanged and counts as copied; apply is not
        // carried out then. The search is made only when the set is ordered by ID_.
        if (copyId && !editCurrent && ctClientDataSet1->IndexFieldNames() == QLatin1String("ID_")
            && LocateRecord(QStringLiteral("_ID_"), sourceId))
            return true;
        if (editCurrent)
            ctClientDataSet1->Edit();
        else
            ctClientDataSet1->Append();
        // Without copyId an appended record keeps an empty ID_ and gets a new one on posting. In
        // the accountGroupsOnly mode ID_ is not in the list, so it is not copied even with copyId.
        CopyDataFields(source->ctClientDataSet1, ctClientDataSet1, [&](const QString& name) {
            return (!accountGroupsOnly || allowed.contains(name)) && (copyId || name != QLatin1String("ID_"));
        }, false);
        // A failed post skips the saving. If the saving fails instead, the answer is false but the
        // posted record stays in the set.
        return Post() && (!apply || ApplyUpdates(false));
    });
    ctClientDataSet1->SetReadOnly(readOnly);
    return result;
}

// Unlike CopyRecordFrom, it overwrites the record found by the source's ID_ and appends only when
// there is none. The source must have an ID_ field, and a read-only setting is not lifted.
bool TDnDataSet::MergeRecordFrom(TDnDataSet* source, bool apply, bool copyId)
{
    return GuardedEdit(ctClientDataSet1, [&] {
        const cds::Value sourceId = source->ctClientDataSet1->FieldByName(QStringLiteral("ID_"))->AsValue();
        if (LocateRecord(QStringLiteral("_ID_"), sourceId))
            ctClientDataSet1->Edit();
        else
            ctClientDataSet1->Append();
        CopyDataFields(source->ctClientDataSet1, ctClientDataSet1, [&](const QString& name) {
            return copyId || name != QLatin1String("ID_");
        }, true);
        return Post() && (!apply || ApplyUpdates(false));
    });
}

// True means that a record was added. False covers both a record already there, found without
// regard to letter case, and a failed append, so it cannot be read as an error alone.
bool TDnDataSet::LocateOrAppend(const QString& columnNames, const std::vector<cds::Value>& values)
{
    return GuardedEdit(ctClientDataSet1, [&] {
        if (ctClientDataSet1->Locate(columnNames, values, cds::LocateCaseInsensitive))
            return false;
        ctClientDataSet1->Append();
        const QStringList names = columnNames.split(QLatin1Char(';'));
        // Stops at the shorter list: "A;B" with three values fills two fields and ignores the
        // third value.
        for (int i = 0; i < names.size() && i < int(values.size()); ++i)
            SetFieldValue(QLatin1Char('_') + names.at(i), values.at(i), true);
        return Post();
    });
}

void TDnDataSet::SaveToCdsFile()
{
    // The folder and the table name are joined as they are, so UserFolder has to end with a
    // separator. Without a context no file is written and the caller is not told.
    if (TDnDataContext* ctx = Context())
        ctClientDataSet1->SaveToFile(ctx->UserFolder() + TableName + QStringLiteral(".cds"));
}
