/*
 * Holds one manual entry in an edit form and carries it into or out of the bookkeeping totals. The
 * constructor loads two data sets, the entry and the journal record of its document, and creates
 * that journal record when none is found. OpenForm relies on PrepareForm to settle rights,
 * read-only flags and the new or copied record before a window exists. Post works on the same
 * entry data set: it checks the state, takes the lock and transaction when it runs on its own,
 * then updates totals and the posted mark together.
 */
#include "engine/documents/uEntries.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "engine/documents/uDocumentPosting.h"
#include "engine/documents/uJournalEntries.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QDate>

namespace uEntries {

const QString kTitle = QStringLiteral("Режим проведения");

// Null becomes an empty string and padding is cut, so that flag columns can be compared with
// literals such as "1".
QString Text(const cds::Value& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace uEntries

using namespace uEntries;

// Returns early, with Loaded still false, when either data set is not ready, so a caller has to
// look at Loaded before using JournalRecord or the counters.
TEntries::TEntries(QObject* owner, int entryId, int documentId, bool gridLookups, bool allLookups)
    : TCustomDocument(owner)
{
    ConnectId = documentId;
    EntryId = entryId;
    WindowName = QStringLiteral("ENTRIES");
    GridLookups = gridLookups;
    AllLookups = allLookups;
    ObjectKey = Kind;
    EntriesJournal = qobject_cast<TJournalEntries*>(owner);
    EntrySet = new TDnDataSet(this, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1, gridLookups, allLookups);
    SecondDataSet = EntrySet;
    if (!EntrySet->IsReady)
        return;
    EntrySet->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(entryId), QStringLiteral("="), QStringLiteral("and"), true);
    // The entry's own link wins over the documentId argument. An entry without a link keeps
    // documentId, except for -1, which becomes 0. So documentId 77 with link 0 gives 77, while -1
    // with link 0 gives 0.
    const int connect = RefIdOf(EntrySet->GetFieldValue(QStringLiteral("_CONNECT_")));
    if (connect != 0 || documentId == -1)
        ConnectId = connect;
    JournalRecord = new TDnDataSet(this, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1, false, false);
    ThirdDataSet = JournalRecord;
    if (!JournalRecord->IsReady)
        return;
    JournalRecord->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(ConnectId), QStringLiteral("="), QStringLiteral("and"), true);
    // The kind id is needed both for a new journal record below and for the manualOperation test
    // in PrepareForm.
    if (TDnDataSet* kinds = DocumentKinds())
        if (kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ОПЕРАЦИЯ")), false, cds::LocateDefault))
            OperationKindId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    // Id 0 means that no journal record matched ConnectId.
    if (RefIdOf(JournalRecord->GetFieldValue(QStringLiteral("_ID_"))) == 0) {
        // A new manual operation, written by the entry form.
        TDnDataContext* ctx = DnDataContext();
        JournalRecord->Insert();
        JournalRecord->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(OperationKindId));
        JournalRecord->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate::currentDate()));
        if (ctx)
            JournalRecord->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(ctx->CurrentUserId()));
        // -1 stands for no choice made in the journal; the legal entity then falls back to the
        // user's default, while the sector below is stored as 0.
        int legalEntity = EntriesJournal ? EntriesJournal->LegalEntityId : -1;
        if (legalEntity == -1 && ctx)
            legalEntity = ctx->DefaultLegalEntity();
        JournalRecord->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(legalEntity));
        const int sector = EntriesJournal ? EntriesJournal->SectorId : -1;
        JournalRecord->SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(sector == -1 ? 0 : sector));
        // Any value other than "1" is not a posted document for PrepareForm and for the
        // requirePosted test in Post.
        JournalRecord->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("9")));
        JournalRecord->Post();
    }
    // Counts the document's entries and finds the next free number. It takes the largest number
    // plus one rather than the count plus one, since deleted entries leave gaps: numbers 1, 2 and
    // 5 give EntryCount 3 and NextNpp 6. Without a document the counters keep 0 and 1.
    if (ConnectId != 0) {
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), ConnectId);
        if (entries.Open()) {
            cds::ClientDataSet* c = entries.ctClientDataSet1;
            int largest = 0;
            for (c->First(); !c->Eof(); c->Next()) {
                ++EntryCount;
                largest = std::max(largest, RefIdOf(entries.GetFieldValue(QStringLiteral("_NPP_"))));
            }
            NextNpp = largest + 1;
        }
    }
    // Reached when both data sets were ready; the copying in PrepareForm tests this before it
    // reads the source entry.
    Loaded = true;
}

TEntries::~TEntries() = default;

// Moves EntrySet to another entry but leaves ConnectId, JournalRecord, EntryCount and NextNpp as
// the constructor set them, so it suits entries of the same document.
void TEntries::LoadEntry(int entryId)
{
    EntryId = entryId;
    EntrySet->AddCondition(QStringLiteral("ID_=") + QString::number(entryId), true);
    EntrySet->Open();
}

// PrepareForm has to come first, because it sets the WindowName that is handed to the form
// factory.
bool TEntries::OpenForm(int mode)
{
    if (!PrepareForm(mode))
        return false;
    if (!MDIFormFactory().IsRegistered(QStringLiteral("etEntriesDocForm"))) {
        ShowObjectNotAvailable(QStringLiteral("Проводка"));
        return false;
    }
    return MDIFormFactory().CreateForm(QStringLiteral("etEntriesDocForm"), this, QStringLiteral("Проводка"), 0, WindowName,
                                       QString(), QString()) != nullptr;
}

// The argument keeps what the user asked for and OpenMode holds what is granted. Tests on the one
// or the other are not interchangeable: mode 1 without the write right goes on as OpenMode 2, yet
// still passes the access check for existing entries.
bool TEntries::PrepareForm(int mode)
{
    OpenMode = mode;
    TReferenceServices* services = ReferenceServices();
    if (services && !services->CheckReadRight(Kind))
        return false;
    // With no reference services at all, the rights are taken as given.
    const bool mayWrite = !services || services->HasWriteRight(Kind);
    if ((mode == 1 || mode == 2) && !mayWrite)
        OpenMode = 2;
    // A new or copied entry has no meaningful view mode to fall back to, so it is refused
    // outright.
    if (mode != 1 && mode != 2 && !mayWrite) {
        ShowMessageBoxStr(QStringLiteral("Вы не имеете прав изменения информации!"), QStringLiteral("Контроль прав доступа"),
                          MB_ICONERROR);
        return false;
    }
    // Id 0 on either record means the entry or its document can no longer be found, so the user is
    // told to refresh the selection.
    if ((mode == 1 || mode == 2) && (RefIdOf(JournalRecord->GetFieldValue(QStringLiteral("_ID_"))) == 0 ||
                                     RefIdOf(EntrySet->GetFieldValue(QStringLiteral("_ID_"))) == 0)) {
        ShowMessageBox(QStringLiteral("Ошибка доступа к проводке!\rОбновите выборку!"), QStringLiteral("Проводка"), MB_ICONERROR);
        return false;
    }
    // The new entry is counted before the read-only state is decided. The first entry of a
    // document gives 1 and leaves the journal record editable; a second gives 2 and locks it.
    const bool adding = OpenMode == 4 || OpenMode == 5;
    if (adding)
        ++EntryCount;
    const bool manualOperation = RefIdOf(JournalRecord->GetFieldValue(QStringLiteral("_IDCODE_"))) == OperationKindId;
    // The journal record is shared by the document's entries, so it may be edited just while this
    // is the sole one. A posted document locks it as well, unless it is a manual operation.
    JournalReadOnly = EntryCount > 1 || (Text(JournalRecord->GetFieldValue(QStringLiteral("_ISPOST_"))) == QLatin1String("1")
                                         && !manualOperation);
    EntryReadOnly = false;
    // In edit mode an entry with the hand mark "0", as TEntryBuilder writes it, or one already
    // posted is shown without being editable.
    if (OpenMode == 2 || (OpenMode == 1 && (Text(EntrySet->GetFieldValue(QStringLiteral("_ISHAND_"))) == QLatin1String("0")
                                            || Text(EntrySet->GetFieldValue(QStringLiteral("_ISPOST_"))) == QLatin1String("1")))) {
        JournalReadOnly = true;
        EntryReadOnly = true;
    }
    // From the journal of all entries only manual operations are edited.
    if (EntriesJournal && EntriesJournal->DocumentId == -1 && !manualOperation) {
        JournalReadOnly = true;
        EntryReadOnly = true;
    }
    // Guards the reads of the journal's current record; with no open or an empty journal currentId
    // is 0.
    const bool journalOpen = EntriesJournal && EntriesJournal->MainDataSet && EntriesJournal->MainDataSet->ctClientDataSet1->Active()
                             && !EntriesJournal->MainDataSet->ctClientDataSet1->IsEmpty();
    const int currentId = journalOpen ? RefIdOf(EntriesJournal->MainDataSet->GetFieldValue(QStringLiteral("_ID_"))) : 0;
    if (OpenMode == 5 && journalOpen) {
        // The copy: every column of the journal's current entry, by position, as a new record.
        const int connect = RefIdOf(EntriesJournal->MainDataSet->GetFieldValue(QStringLiteral("_CONNECT_")));
        // A temporary object without an owner reads the source. It gets the same lookup flags,
        // because the values are carried over by field position and both field lists have to line
        // up.
        TEntries source(nullptr, currentId, connect, GridLookups, AllLookups);
        if (source.Loaded) {
            cds::ClientDataSet* from = source.EntrySet->ctClientDataSet1;
            cds::ClientDataSet* to = EntrySet->ctClientDataSet1;
            std::vector<cds::Value> values;
            for (int i = 0; i < from->FieldCount(); ++i)
                values.push_back(from->Fields(i)->AsValue());
            EntrySet->Insert();
            // Fields of other kinds than Data are skipped, and the bound on both lists keeps the
            // index within the values read.
            for (int i = 0; i < to->FieldCount() && i < int(values.size()); ++i)
                if (to->Fields(i)->Kind() == cds::FieldKind::Data)
                    to->Fields(i)->SetValue(values[size_t(i)]);
            // Drops the source entry's id, so that the copy counts as a new record.
            EntrySet->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
        }
    }
    if (adding) {
        // A copy was inserted above, so a second Insert is needed in mode 4 alone. The number and
        // the hand mark set next replace the copied ones.
        if (OpenMode == 4)
            EntrySet->Insert();
        EntrySet->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(NextNpp));
        EntrySet->SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
        EntrySet->Post();
    }
    // Post compares this name with the open entry window to tell its own window from another one.
    WindowName = EntriesJournal ? MakeWindowName(EntriesJournal->WindowName, QStringLiteral("ENTRIES"), QString::number(currentId))
                                : MakeWindowName(QStringLiteral("ENTRIES"));
    return true;
}

// Stops at the first thing missing, with one message for all cases. Post calls it when posting but
// not when taking an entry back.
bool TEntries::CheckBeforePost()
{
    auto refuse = [] {
        ShowMessageBox(QStringLiteral("Неверно заполнены реквизиты проводки!"), kTitle, MB_ICONERROR);
        return false;
    };
    if (Text(EntrySet->GetFieldValue(QStringLiteral("_DOCNUM_"))).isEmpty() ||
        !EntrySet->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().isValid())
        return refuse();
    const int debit = RefIdOf(EntrySet->GetFieldValue(QStringLiteral("_IDACCDT_")));
    const int credit = RefIdOf(EntrySet->GetFieldValue(QStringLiteral("_IDACCCT_")));
    TAccount dt, ct;
    dt.SetAccountId(debit);
    ct.SetAccountId(credit);
    // One off-balance account is enough to allow an empty other side. Debit off-balance with
    // credit 0 passes; two empty sides give false here and are refused.
    const bool offBalance = (debit != 0 && dt.IsOffBalance) || (credit != 0 && ct.IsOffBalance);
    if (!offBalance && (debit == 0 || credit == 0))
        return refuse();
    // Analytics of these catalogues may be left empty on an entry; any other kind the account
    // defines has to be filled.
    const QList<int> mayStayEmpty = {CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")),
                                     CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")),
                                     CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КОСГУ")),
                                     CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_ЗАТРАТ_ДЛЯ_КАП_ВЛОЖ"))};
    for (const auto& [side, account] : {std::pair<QString, TAccount*>{QStringLiteral("DT_"), &dt}, {QStringLiteral("CT_"), &ct}}) {
        if (account->AccountId == 0)
            continue;
        for (int n = 1; n <= 5; ++n) {
            // The kinds count from 0 and the columns from 1: a kind in SubcontoKinds[1] of the
            // debit account demands a value in _IDANL2DT_.
            const int kind = account->SubcontoKinds[n - 1];
            if (kind == 0 || mayStayEmpty.contains(kind))
                continue;
            if (RefIdOf(EntrySet->GetFieldValue(QStringLiteral("_IDANL%1").arg(n) + side)) == 0)
                return refuse();
        }
    }
    return true;
}

// With nested set, the lock and transaction are the caller's business, and the window check and
// the refresh are skipped. A failed attempt shows a message and returns false.
bool TEntries::Post(bool post, bool requirePosted, bool nested, bool afterOnly, bool allowAfter)
{
    Q_UNUSED(afterOnly);
    Q_UNUSED(allowAfter);
    if (!nested) {
        // An edit window of another entry blocks posting; the window of this entry is recognised
        // by its name and let through.
        QWidget* open = FindMDIChildHandle(QStringLiteral("_ENTRIES_"), true);
        if (open && open->objectName() != WindowName) {
            ShowMessageBox(QStringLiteral("Закройте окна редактирования проводок!"), kTitle, MB_ICONERROR);
            return false;
        }
    }
    if (requirePosted && Text(JournalRecord->GetFieldValue(QStringLiteral("_ISPOST_"))) != QLatin1String("1")) {
        ShowMessageBox(QStringLiteral("Проведение проводки (отмена проведения)\rвозможно только у проведенного документа!"),
                       kTitle, MB_ICONERROR);
        return false;
    }
    // Fetches the current state before it is judged, since another user may have posted or removed
    // the entry meanwhile.
    if (!nested)
        EntrySet->Refresh();
    // The entry must be in the opposite state to the one asked for. With post true and the mark
    // already "1" the two are equal, and posting again would count the amounts twice.
    const bool posted = Text(EntrySet->GetFieldValue(QStringLiteral("_ISPOST_"))) == QLatin1String("1");
    if (posted == post || RefIdOf(EntrySet->GetFieldValue(QStringLiteral("_ID_"))) == 0) {
        ShowMessageBox(QStringLiteral("Состояние проводки изменено другим пользователем!"), kTitle, MB_ICONERROR);
        return false;
    }
    if (post && !CheckBeforePost())
        return false;
    const QString failure = post ? QStringLiteral("Ошибка проведения проводки!") : QStringLiteral("Ошибка отмены проведения проводки!");
    TDnDataContext* ctx = DnDataContext();
    // A null context casts to a null console, so the refusal below also protects the later calls
    // on ctx.
    auto* console = dynamic_cast<TAppConsoleCustom*>(ctx);
    bool lockTaken = false, started = false;
    if (!nested) {
        if (!console || !console->AcquireDocumentLock(TAppConsoleCustom::PostingLockKind)) {
            ShowMessageBox(failure, kTitle, MB_ICONERROR);
            return false;
        }
        lockTaken = true;
        // Both totals sides and the mark in one transaction (unless one runs already).
        if (!ctx->InTransaction())
            started = ctx->StartTransaction();
    }
    // The entry takes its changes back whenever the posting fails, an exception of any kind included.
    TPostingGuard finishing(ctx, started, lockTaken, [this] {
        EntrySet->CancelUpdates();
        EntrySet->Refresh();
    });
    bool ok = false;
    try {
        // Totals are moved first and the mark is written after them, so a failure of the totals
        // leaves the entry unmarked. Standard exceptions are turned into a plain failure.
        TBookkeepingTotals totals(this);
        totals.Quiet = true;
        ok = totals.PostEntryRecord(EntrySet, post);
        if (ok) {
            EntrySet->Edit();
            EntrySet->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(post ? QStringLiteral("1") : QStringLiteral("0")));
            ok = EntrySet->Post() && EntrySet->ApplyUpdates(false);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // The guard's answer replaces ok, so both the message and the result reflect how the finishing
    // went.
    ok = finishing.Finish(ok);
    if (!ok)
        ShowMessageBox(failure, kTitle, MB_ICONERROR);
    return ok;
}
