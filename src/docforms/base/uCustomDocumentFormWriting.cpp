// TCustomDocumentForm: writing the document (its parts and number in one transaction) and posting
// it, the list's row, the window's closing and refreshing, the checks and journal fields a write
// takes, and what a written document leads to: documents entered on its basis and its advance
// invoices.

#include "docforms/base/uCustomDocumentForm.h"

#include "docforms/base/uDocBasis.h"
#include "docforms/base/uDocFormColumns.h"

#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uWindowBusy.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QDate>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTime>

using namespace DocFormColumns;

namespace {

// Shared by the message boxes of the write and of the posting, so a write refused because of the
// document's state carries the same title as a failed posting.
const QString kPostingTitle = QStringLiteral("Режим проведения");

}  // namespace

bool TCustomDocumentForm::cmdWriteExecute()
{
    return cmdCustomElementWriteExecute();
}

// Runs the write in fixed stages: commit the editors, check period, state and account panels,
// bring totals and journal fields up to date, link the parts to the journal record, write them all
// through WriteNumberedDocument, then reload and refresh the window. The result is true only when
// something was written; false covers a refusal, a failure and also a document with nothing to
// write, so a caller that must know whether data is stored has to look at the change logs, as
// cmdCustomMakeActionsExecute does.
bool TCustomDocumentForm::cmdCustomElementWriteExecute()
{
    if (!Document || HeaderReadOnly())
        return false;
    // Moving the focus makes the editor being typed in lose it and finish its input before
    // CommitEdits collects the values.
    if (ctPanelBottom->isVisible())
        ctPanelBottom->setFocus();
    if (!CommitEdits())
        return false;
    if (!HasUnwrittenChanges())
        return false;
    TDnDataSet* journal = Document->JournalRecord;
    TAppConsole* console = AppConsole();
    // The period is checked after CommitEdits, so the date tested is the one just typed and not
    // the one the document was opened with.
    if (console && !console->CheckDateInPeriod(true, false, journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), false))
        return false;
    IsWriteProcess = true;
    // Clears IsWriteProcess when the function is left, so the many early returns below need no
    // reset of their own. A new return may be added without touching the flag.
    struct TWriteEnd
    {
        TCustomDocumentForm* Form;
        ~TWriteEnd() { Form->IsWriteProcess = false; }
    } writeEnd{this};
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    // Another user posted or deleted the document meanwhile: the list shows another state.
    if (ListLink && ListLink->MainDataSet && ListLink->MainDataSet->RecordCount() > 0 &&
        RefIdOf(ListLink->MainDataSet->GetFieldValue(QStringLiteral("_ID_"))) == id) {
        // The flags are compared as trimmed text, so padding or a different value type in the list
        // does not count as a change. This works only when the list stands on this very document;
        // on another row the check is skipped.
        for (const char* flag : {"_ISPOST_", "_DEL_"}) {
            const QString key = QString::fromLatin1(flag);
            if (DataLayer::ValueText(ListLink->MainDataSet->GetFieldValue(key)).trimmed() !=
                DataLayer::ValueText(journal->GetFieldValue(key)).trimmed()) {
                ShowMessageBox(QStringLiteral("Состояние документа изменено другим пользователем!"), kPostingTitle,
                               MB_ICONERROR);
                return false;
            }
        }
    }
    // Must precede the recalculation and the field updates below: a mismatch ends the write while
    // the parts are still as the user left them.
    if (!AgreesWithAccountPanels())
        return false;
    if (console)
        console->SyncChoiceFrames = false;
    // Totals come first because the info text and the journal fields taken from the header below
    // should see the final sums.
    RecalcDocumentTotals(false);
    TDnDataSet* header = Document->Header;
    const QList<TDnDataSet*> parts = {journal, header, Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3};
    if (HasColumn(journal, QStringLiteral("JINFO_")) && header->RecordCount() > 0) {
        const QString info = header->JournalInfoText();
        // The journal is edited only when the text really differs. The stored value is padded to
        // the column, hence the trim on one side here and PadValue on the other side when storing.
        if (info != DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_JINFO_"))).trimmed()) {
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_JINFO_"), cds::Value(journal->PadValue(QStringLiteral("_JINFO_"), info)));
            journal->Post();
        }
    }
    // A set still in edit or insert state is posted now, so that the HasChanges and ChangeCount
    // calls below see its last record.
    for (TDnDataSet* set : parts)
        if (set && set->ctClientDataSet1->State() != cds::DataSetState::Browse)
            set->Post();
    // Remembered before SyncJournalRecord and the write can alter them; the failure branch puts
    // both back into the journal record.
    const cds::Value connect = journal->GetFieldValue(QStringLiteral("_CONNECT_"));
    const cds::Value code = journal->GetFieldValue(QStringLiteral("_IDCODE_"));
    // A read-only journal skips SyncJournalRecord altogether because of the short circuit. The
    // flag later decides whether the list row and the entries are refreshed.
    bool journalChanged = !journal->ctClientDataSet1->ReadOnly() && SyncJournalRecord();
    bool anyLog = false;
    for (TDnDataSet* set : parts)
        anyLog = anyLog || (set && set->HasChanges(true));
    // Date, time and user are stamped when at least one part has changes. The stamp itself changes
    // the journal, so editing only a row of the document also leads to journalChanged below and
    // from there to a refreshed list row.
    if (anyLog) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()));
        journal->SetFieldValue(QStringLiteral("_INPTIME_"),
                               cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
        if (console)
            journal->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(console->CurrentUserId()));
        journal->Post();
    }
    if (journal->HasChanges(true)) {
        journalChanged = true;
        // Only a blank document time is filled in; a time already present is kept, unlike the
        // input time above, which is renewed with each changed write.
        if (DataLayer::ValueText(journal->GetFieldValue(QStringLiteral("_DOCTIME_"))).trimmed().isEmpty()) {
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_DOCTIME_"),
                                   cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
            journal->Post();
        }
    }
    // Every part points at the journal record.
    const cds::Value journalId = journal->GetFieldValue(QStringLiteral("_ID_"));
    // The header is walked even when it has no changes, the other parts only when they have some.
    // Sets without a CONNECT_ column are passed over.
    for (TDnDataSet* set : {header, Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3}) {
        if (!set || (!set->HasChanges(true) && set != header) || !HasColumn(set, QStringLiteral("CONNECT_")))
            continue;
        cds::ClientDataSet* c = set->ctClientDataSet1;
        // The walk moves the current record, so the position is kept and restored afterwards if
        // the bookmark is still valid.
        const cds::Bookmark mark = c->GetBookmark();
        // The set's own First keeps the bound views still through the walk.
        for (set->First(); !c->Eof(); c->Next())
            if (RefIdOf(set->GetFieldValue(QStringLiteral("_CONNECT_"))) != RefIdOf(journalId)) {
                // Only records with a different link are edited; touching the others would put
                // needless entries into the change log.
                set->Edit();
                set->SetFieldValue(QStringLiteral("_CONNECT_"), journalId);
                set->Post();
            }
        if (c->BookmarkValid(mark))
            c->GotoBookmark(mark);
    }
    // Under the numbering lock: the number checked, the numerator advanced and every part written
    // in one transaction. A refused number writes nothing and leaves a new proposal in the field.
    QList<int> before;
    // The change counts per part are the means of telling two failures apart. Equal counts
    // afterwards, say 1,1,2,0,0,0 both times, mean no log was merged and the user's edits stay for
    // another try. Counts such as 0,0,2,0,0,0 mean parts were already merged when the write
    // failed, and the edits are cancelled. An absent part counts as 0 to keep the positions
    // aligned.
    for (TDnDataSet* set : parts)
        before << (set ? set->ChangeCount() : 0);
    const bool written = WriteNumberedDocument(Document);
    if (!written) {
        QList<int> after;
        for (TDnDataSet* set : parts)
            after << (set ? set->ChangeCount() : 0);
        if (after != before) {
            // The database refused a part: the transaction took everything back, and the change
            // logs that were already merged no longer tell what is stored; the link and kind of the
            // journal record come back as they were.
            for (TDnDataSet* set : parts)
                if (set)
                    set->CancelUpdates();
            // The journal may have no record left after the cancel, for instance when it was newly
            // inserted, and then there is nothing to put the values into.
            if (journal->RecordCount() > 0) {
                journal->Edit();
                journal->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
                journal->SetFieldValue(QStringLiteral("_IDCODE_"), code);
                journal->Post();
            }
        }
        ctDBEditDocNum->setModified(false);
        ShowValues();
        if (ctDBEditDocNum->isEnabled())
            ctDBEditDocNum->setFocus();
        return false;
    }
    // Reached only after a successful write; clearing the marks earlier would hide unwritten edits
    // after a failure.
    Modified = false;
    for (const TBinding& b : FBindings)
        b.Edit->setModified(false);
    // The id is read again instead of reusing the one taken at the start, which may be 0 for a new
    // document. With a nonzero id the document is loaded afresh, so the window shows what the
    // database holds.
    const int writtenId = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    if (writtenId != 0)
        Document->LoadDocumentById(writtenId);
    Document->ConnectId = writtenId;
    // Follows the reload, so the list receives the stored values of the journal record.
    if (journalChanged)
        UpdateListRow();
    if (Document->OpenMode == domEdit && journalChanged)
        Document->SyncEntriesWithHeader();
    ShowValues();
    setWindowTitle(DocumentCaption(Document));
    // A new document written is known by its id from now on: opening another new document makes a
    // window of its own instead of bringing this one to the front.
    if (writtenId != 0) {
        const QString id = QString::number(writtenId);
        Document->WindowName = Document->JournalDoc
                                   ? MakeWindowName(Document->JournalDoc->WindowName, QStringLiteral("DOCUMENT"), id)
                                   : MakeWindowName(QStringLiteral("DOCUMENT"), id);
        RenameWindow(Document->WindowName);
    }
    return true;
}

// Finds the document's row in the linked list by id and copies the journal record over it. If the
// list does not hold the document, nothing happens and no row is added.
void TCustomDocumentForm::UpdateListRow()
{
    // The list shows the document's journal record without writing it again.
    if (!ListLink || !ListLink->MainDataSet || !Document)
        return;
    TDnDataSet* list = ListLink->MainDataSet;
    const int id = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    if (!list->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault))
        return;
    // Logging is off during the copy so the values do not enter the list's change log as edits to
    // be written. It has to be switched on again right after, or later real edits in the list
    // would go unrecorded.
    list->ctClientDataSet1->SetLogChanges(false);
    list->CopyRecordFrom(Document->JournalRecord, false, true, false, false, false, false, false, true);
    list->ctClientDataSet1->SetLogChanges(true);
}

// Gives the window to mark busy during posting, or null: for an entries form, without a linked
// list, or when the window found is not a TCustomMDIForm.
TCustomMDIForm* TCustomDocumentForm::ListWindow() const
{
    if (IsEntriesForm || !ListLink)
        return nullptr;
    return qobject_cast<TCustomMDIForm*>(FindMDIChildHandle(ListLink->WindowName, false));
}

// Posts the document in this order: commit the editors, check the period, write what is unwritten,
// make sure nothing is left unwritten, post, then refresh the list row and close. The form may be
// destroyed during posting, so after that call members may be used only once self has been tested.
bool TCustomDocumentForm::cmdCustomMakeActionsExecute()
{
    ApplicationEvents1Idle();
    if (!Document || !cmdCustomMakeActions->isEnabled())
        return false;
    if (!CommitEdits())
        return false;
    TDnDataSet* journal = Document->JournalRecord;
    TAppConsole* console = AppConsole();
    if (console && !console->CheckDateInPeriod(true, false, journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), false))
        return false;
    // The result is not used here; the loop below decides by looking at the change logs, which
    // also covers a write that was refused halfway.
    if (HasUnwrittenChanges())
        cmdWriteExecute();
    for (TDnDataSet* set : {Document->Rows, Document->Extra1, Document->Extra2, Document->Extra3, Document->Header, journal})
        if (set && set->HasChanges(true)) {
            ShowMessageBox(QStringLiteral("Документ не проведен - не удалось записать информацию!"), kPostingTitle,
                           MB_ICONERROR);
            return false;
        }
    // Id 0 stands for a record that is not stored, and such a document cannot be posted.
    if (RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))) == 0)
        return false;
    QPointer<TCustomDocumentForm> self(this);
    bool posted = false;
    {
        // The form and its list are busy while the document is posted, and neither stays so: the
        // marks end however the posting ends, also when the form went meanwhile.
        FPosting = true;
        // The guard holds its own copy of self, so it can find out that the form has gone and
        // leave FPosting alone. It must live in this inner block: the mark has to be cleared
        // before the form closes itself below, because FormCloseQuery refuses while it is set.
        const auto postingEnd = qScopeGuard([self] {
            if (self)
                self->FPosting = false;
        });
        const TWindowBusy busy(this, ListWindow());
        auto* protocol = dynamic_cast<TJournalProtocol*>(ShellServices()->SessionProtocol());
        // The start event's row is kept and passed to the completion event, tying the two
        // together. Without a protocol it stays -1 and neither event is logged; a failed posting
        // leaves only the start event.
        const int protocolRow =
            protocol ? protocol->LogDocumentEvent({journal, Document->Kind, -1}, 6, 1, -1) : -1;
        posted = Document->Post(true, true, false, false, true);
        if (posted && protocol)
            protocol->LogDocumentEvent({}, 7, 1, protocolRow);
    }
    // A form that went while the document was being posted has let its document go then.
    if (!self || !posted)
        return posted;
    // Done before closing, while the form and its Document are still there to supply the journal
    // record.
    UpdateListRow();
    cmdCustomElementExitExecute();
    return true;
}

void TCustomDocumentForm::cmdCustomElementExitExecute()
{
    ApplicationEvents1Idle();
    close();
}

void TCustomDocumentForm::cmdCustomRefreshExecute()
{
    ApplicationEvents1Idle();
    // While the write command is enabled the refresh is turned down, since reloading would replace
    // edits that are not yet stored.
    if (!Document || cmdCustomElementWrite->isEnabled())
        return;
    Document->RefreshDocument();
    ShowValues();
}

// Decides whether the window may close. A posting in progress or a refusal by the base class ends
// it at once; otherwise the user is asked about unsaved changes, and the write passed in as a
// callback reports through its result whether it succeeded.
bool TCustomDocumentForm::FormCloseQuery()
{
    // A document being posted keeps its form.
    if (FPosting || !TCustomMDIForm::FormCloseQuery())
        return false;
    ApplicationEvents1Idle();
    return AskToSaveChanges(cmdCustomElementWrite->isEnabled(), [this] { return cmdWriteExecute(); });
}

// Compares counterparty, contract and settlement account with the account panels, and stops at the
// first one that disagrees to name it in the message. An entries form or a form without a document
// passes unchecked.
bool TCustomDocumentForm::AgreesWithAccountPanels()
{
    if (IsEntriesForm || !Document)
        return true;
    TDnDataSet* header = Document->Header;
    TDnDataSet* rows = Document->Rows;
    // The header has precedence: if it has the column, the rows are not looked at. Otherwise only
    // the current row is compared, and only when its value is not 0. Field keys carry a leading
    // underscore that column names lack, so mid(1) turns _IDKAG_ into IDKAG_.
    auto check = [&](const QString& key) {
        if (HasColumn(header, key.mid(1)))
            return SyncAnalyticsWithField(key, false, QString(), false, true);
        if (HasColumn(rows, key.mid(1)) && rows->RecordCount() > 0 && RefIdOf(rows->GetFieldValue(key)) != 0)
            return SyncAnalyticsWithField(key, true, QString(), false, true);
        return true;
    };
    QString failed;
    if (!check(QStringLiteral("_IDKAG_")))
        failed = QStringLiteral("КОНТРАГЕНТ");
    else if (!check(QStringLiteral("_IDDOG_")))
        failed = QStringLiteral("ДОГОВОР");
    else if (HasColumn(header, QStringLiteral("IDLS_"))) {
        const int value = RefIdOf(header->GetFieldValue(QStringLiteral("_IDLS_")));
        bool agrees = SyncAnalyticsWithField(QStringLiteral("_IDLS_"), false, QString(), false, true, false, value, true);
        // The call stands to the left of && so that the row panel is compared even when the header
        // panel has already disagreed.
        if (rows && rows->RecordCount() > 0)
            agrees = SyncAnalyticsWithField(QStringLiteral("_IDLS_"), true, QString(), false, true, false, value, true) && agrees;
        if (!agrees)
            failed = QStringLiteral("РАСЧЕТНЫЙ СЧЕТ");
    }
    if (failed.isEmpty())
        return true;
    ShowMessageBox(QStringLiteral("Не совпадают реквизиты в документе и панели счетов (") + failed + QStringLiteral(")!"),
                   QStringLiteral("Контроль документа"), MB_ICONERROR);
    return false;
}

// Brings the counterparty, contract, account and warehouse fields of the journal in line with the
// document. Each group is compared first and edited only on a difference, so the result is true
// exactly when something was changed, and an unchanged document gets no new log entries.
bool TCustomDocumentForm::UpdateJournalCounterparty(const QString& name, int defaultKag, int defaultDog, int defaultAcc)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return false;
    TDnDataSet* journal = Document->JournalRecord;
    bool changed = false;
    auto bound = [](TAnalitFrame* f) { return f && f->DataSet() && f->DataSet()->RecordCount() > 0; };
    QString text = name;
    // A name passed in wins; the KS panel is asked only when it is empty.
    if (text.isEmpty() && bound(ctAnalitFrameKS))
        ctAnalitFrameKS->CounterpartyName(RefIdOf(ctAnalitFrameKS->DataSet()->GetFieldValue(AccountKey(QStringLiteral("KS")))), text);
    if (HasColumn(journal, QStringLiteral("KAGNAME_")) && text != Text(journal->GetFieldValue(QStringLiteral("_KAGNAME_")))) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_KAGNAME_"), cds::Value(journal->PadValue(QStringLiteral("_KAGNAME_"), text)));
        journal->Post();
        changed = true;
    }
    int kag = 0, dog = 0, acc = 0;
    if (bound(ctAnalitFrameKS))
        ctAnalitFrameKS->GetCounterpartyAndContract(kag, dog, acc);
    // The KS panel comes first, BS fills the gaps, the defaults come last. The account is taken
    // from BS only together with its counterparty. With KS giving 5, 0, 0 and BS giving 7, 9, 3,
    // the counterparty stays 5, the contract becomes 9, and the account remains 0 until defaultAcc
    // replaces it, so account 3 of party 7 is not attached to party 5.
    if ((kag == 0 || dog == 0) && bound(ctAnalitFrameBS)) {
        int k = 0, d = 0, a = 0;
        ctAnalitFrameBS->GetCounterpartyAndContract(k, d, a);
        if (kag == 0) {
            kag = k;
            acc = acc == 0 ? a : acc;
        }
        dog = dog == 0 ? d : dog;
    }
    kag = kag == 0 ? defaultKag : kag;
    dog = dog == 0 ? defaultDog : dog;
    acc = acc == 0 ? defaultAcc : acc;
    const std::pair<const char*, int> parties[] = {{"_IDKAG_", kag}, {"_IDDOG_", dog}, {"_IDACCKAG_", acc}};
    bool differs = false;
    for (const auto& [key, id] : parties)
        differs = differs || RefIdOf(journal->GetFieldValue(QString::fromLatin1(key))) != id;
    // The three ids are written together even if only one differs, which keeps them a matching
    // set.
    if (differs) {
        journal->Edit();
        for (const auto& [key, id] : parties)
            journal->SetFieldValue(QString::fromLatin1(key), cds::Value(id));
        journal->Post();
        changed = true;
    }
    TDnDataSet* header = Document->Header;
    if (HasColumn(header, QStringLiteral("IDSCLAD_")) && header->RecordCount() > 0) {
        static const QStringList stock = {QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"),
                                          QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")};
        // The document kind chooses the target: the four kinds listed fill the IDSCLAD and IDMOL
        // fields of the journal, and other kinds with a warehouse fill the IDOSSCLAD and IDOSMOL
        // pair. The header fields read are the same in both cases.
        const bool goods = stock.contains(Document->Kind);
        const QString warehouseKey = goods ? QStringLiteral("_IDSCLAD_") : QStringLiteral("_IDOSSCLAD_");
        const QString personKey = goods ? QStringLiteral("_IDMOL_") : QStringLiteral("_IDOSMOL_");
        const int warehouse = RefIdOf(header->GetFieldValue(QStringLiteral("_IDSCLAD_")));
        const int person = HasColumn(header, QStringLiteral("IDMOL_")) ? RefIdOf(header->GetFieldValue(QStringLiteral("_IDMOL_"))) : 0;
        // An empty warehouse or person counts as 0 and is written too, so clearing it in the
        // header also clears it in the journal.
        if (RefIdOf(journal->GetFieldValue(warehouseKey)) != warehouse || RefIdOf(journal->GetFieldValue(personKey)) != person) {
            journal->Edit();
            journal->SetFieldValue(warehouseKey, cds::Value(warehouse));
            journal->SetFieldValue(personKey, cds::Value(person));
            journal->Post();
            changed = true;
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------------------------
// Entering on the basis

void TCustomDocumentForm::cmdCustomDocOsnExecute()
{
    ApplicationEvents1Idle();
    if (!cmdCustomDocOsn->isEnabled())
        return;
    EnterDocOsn(Document, Document->Kind == QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"));
}

// Completes a document entered on the basis of another: panels and operation accounts first, then
// the budget code, then the counterparty's account, and finally the display. The later steps fill
// only fields that are still 0, so what the source supplied is kept. A missing, empty or read-only
// header is only shown.
void TCustomDocumentForm::FillFromBasisMessage()
{
    // The sides the source left empty take the operation's accounts.
    SetupAnalitFrames(false);
    ApplyHOperAccounts(false, false, false, false, false, true);
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!header || header->RecordCount() == 0 || header->ctClientDataSet1->ReadOnly()) {
        ShowValues();
        return;
    }
    // In budget mode the first analytic of the credit side is the budget classification the debit
    // side, and an additional side that asks for one, take.
    TAppConsole* console = AppConsole();
    if (console && console->GeneralOption(QStringLiteral("_ISBUDJET_")) == QStringLiteral("1") &&
        Document->Kind != QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО") && HasColumn(header, QStringLiteral("IDANL1KS_"))) {
        const cds::Value code = header->GetFieldValue(QStringLiteral("_IDANL1KS_"));
        // True only when the column exists and holds 0, so a header without the column is never
        // written to.
        auto empty = [header](const char* column) {
            return HasColumn(header, QString::fromLatin1(column)) &&
                   RefIdOf(header->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column))) == 0;
        };
        const bool toBS = empty("IDANL1BS_");
        // The additional side takes the code only if its panel is bound and not hidden, its first
        // analytic refers to the СПРАВОЧНИК.КБК catalogue, and no value is chosen there. The test
        // against 0 keeps a panel without a first analytic from matching by accident.
        const bool toDS = empty("IDANL1DS_") && ctAnalitFrameDS->DataSet() && !ctAnalitFrameDS->isHidden() &&
                          ctAnalitFrameDS->AnalitRefID(1) != 0 &&
                          ctAnalitFrameDS->AnalitRefID(1) == CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК")) &&
                          ctAnalitFrameDS->AnalitValue(1) == 0;
        if (toBS || toDS) {
            header->Edit();
            if (toBS)
                header->SetFieldValue(QStringLiteral("_IDANL1BS_"), code);
            if (toDS)
                header->SetFieldValue(QStringLiteral("_IDANL1DS_"), code);
            header->Post();
        }
    }
    // The counterparty's default settlement account.
    auto* party = findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameKAG"));
    if (party && HasColumn(header, QStringLiteral("IDKAGLS_")) && RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAGLS_"))) == 0) {
        // The default comes from the counterparty chosen in the form's panel. If the element has
        // no such value the account becomes 0, which leaves the field empty as before.
        const int account = RefIdOf(ElementValues(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), party->FieldValue())
                                        .value(QStringLiteral("_IDDEFLS_")));
        header->Edit();
        header->SetFieldValue(QStringLiteral("_IDKAGLS_"), cds::Value(account));
        header->Post();
        // The field was set directly in the header, so the account panel, if the form has one, is
        // moved to the same element.
        if (auto* accounts = findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameKAGLS")))
            accounts->SyncToID(account);
    }
    ShowValues();
}

// ---------------------------------------------------------------------------------------------
// Advance invoices

void TCustomDocumentForm::MakeAdvanceInvoice(bool received)
{
    // Works out which panel holds the advance invoice element, reads number and date from its
    // reference book, links the element to this document, and then either finds an existing
    // invoice document or offers to make one. The new form receives its values later through
    // AdvanceInvoiceDataMessage.
    if (!Document || !Document->JournalRecord)
        return;
    const QString book = received ? QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ")
                                  : QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ");
    const QString targetKind = received ? QStringLiteral("СФ_ПОЛУЧЕННЫЙ") : QStringLiteral("СФ_ВЫДАННЫЙ");
    const QString kind = Document->Kind;
    const bool cashOrder = kind.startsWith(QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")) ||
                           kind.startsWith(QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
    const bool statement = kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА");
    const QString title = QStringLiteral("Контроль документа");
    TAnalitFrame* frame = nullptr;
    // With the row page open, the row's KS panel is the source and RowBasis is set to true. A cash
    // order on another page falls back to the header's KS panel, while a bank statement has no
    // such fallback: frame stays null and the function ends quietly.
    if ((cashOrder || statement) && ctPageControl->currentIndex() == RowPageIndex && ctPageControl->isTabVisible(RowPageIndex)) {
        frame = ctAnalitFrameEltKS;
        Document->RowBasis = true;
    } else if (cashOrder) {
        frame = ctAnalitFrameKS;
        Document->RowBasis = false;
    }
    if (!frame || !frame->DataSet())
        return;
    // Level 0 means the panel's current account has no analytic from this book, so there is no
    // element to read.
    const int level = frame->AnalitLevelOf(book, frame->ctAccountFrame->FieldValue());
    if (level == 0) {
        ShowMessageBox(QStringLiteral("Нет данных для формирования авансовой СФ!"), title, MB_ICONERROR);
        return;
    }
    TDnDataSet invoices(nullptr, book);
    const int element = frame->AnalitValue(level);
    QString number;
    QDate date;
    if (invoices.IsReady) {
        invoices.AddCondition(QStringLiteral("ID_ = %1").arg(element), true);
        if (element != 0 && invoices.Open() && invoices.RecordCount() > 0) {
            // An element marked with ISNOSF_ equal to 1 ends the function without a message.
            if (HasColumn(&invoices, QStringLiteral("ISNOSF_")) &&
                Text(invoices.GetFieldValue(QStringLiteral("_ISNOSF_"))) == QStringLiteral("1"))
                return;
            number = Text(invoices.GetFieldValue(QStringLiteral("_CODE_")));
            if (!number.isEmpty())
                number = Document->JournalRecord->PadValue(QStringLiteral("_DOCNUM_"), number);
            if (HasColumn(&invoices, QStringLiteral("DATESF_")))
                date = invoices.GetFieldValue(QStringLiteral("_DATESF_")).toDate();
        }
    }
    // This also catches an element of 0, a book that did not open and a record not found, since
    // number and date then keep their empty initial values. DnZeroDate is a valid QDate but counts
    // as no date here.
    if (number.trimmed().isEmpty() || !date.isValid() || date == DnZeroDate) {
        ShowMessageBox(QStringLiteral("Не определена авансовая СФ!"), title, MB_ICONERROR);
        return;
    }
    // The invoice knows the document it was made for.
    const int documentId = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    // A record is certain to be present here, because the number and date could only come from
    // one. The link is written at once with ApplyUpdates, independently of the answer to the
    // question that follows.
    if (HasColumn(&invoices, QStringLiteral("IDDOCOSN_")) && RefIdOf(invoices.GetFieldValue(QStringLiteral("_IDDOCOSN_"))) != documentId) {
        invoices.Edit();
        invoices.SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(documentId));
        invoices.Post();
        invoices.ApplyUpdates();
    }
    const int contract = frame->AnalitValueOf(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // The order number, date, contract id is a fixed agreement with AdvanceInvoiceDataMessage,
    // which reads the list by position. It has to be stored before the new form is opened below.
    if (TAppConsole* console = AppConsole())
        console->HandOverValues = {number, date.toString(DnShortDateFormat), QString::number(contract)};
    if (FindAdvanceInvoice(number, targetKind, date))
        return;
    if (ShowMessageBox(QStringLiteral("Сформировать авансовую СФ?"), title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The queued call runs only when control is back in the event loop, after EnterDocOsn has
    // returned. The name is looked up at run time, so renaming the slot would break this without a
    // compile error.
    if (QWidget* form = EnterDocOsn(Document, true, targetKind))
        QMetaObject::invokeMethod(form, "AdvanceInvoiceDataMessage", Qt::QueuedConnection);
}

// Looks for an invoice by basis document and kind alone; number and date take no part in the
// search. True means one exists, even if the user declines to open it, so the caller does not
// offer to make a second. If several match, the record the set stands on after opening is taken.
bool TCustomDocumentForm::FindAdvanceInvoice(const QString& number, const QString& targetKind, const QDate& date)
{
    Q_UNUSED(number);
    Q_UNUSED(date);
    if (!Document || !Document->JournalRecord)
        return false;
    const int documentId = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    // Stays -1 when the kind is not found, and the condition below then asks for IDCODE_=-1
    // instead of dropping the restriction on kind.
    int kindId = -1;
    if (TDnDataSet* kinds = DocumentKinds();
        kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(targetKind), false, cds::LocateDefault))
        kindId = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    if (!journal.IsReady)
        return false;
    journal.AddCondition(QStringLiteral("(IDDOCOSN_=%1)").arg(documentId), true);
    journal.AddCondition(QStringLiteral("(IDCODE_=%1)").arg(kindId));
    if (!journal.Open() || journal.RecordCount() == 0)
        return false;
    const int invoiceId = RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_")));
    if (ShowMessageBox(QStringLiteral("Открыть документ авансовая СФ?"), QStringLiteral("Контроль документа"),
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
        OpenDocumentById(invoiceId, domEdit);
    return true;
}

void TCustomDocumentForm::AdvanceInvoiceDataMessage()
{
    // Runs in the newly opened invoice form and moves the values left by MakeAdvanceInvoice into
    // its journal record, header and contract panel.
    TAppConsole* console = AppConsole();
    if (!console || !Document || !Document->JournalRecord)
        return;
    const QStringList values = console->HandOverValues;
    // The values are copied and then cleared, so they are used once and a later call does not pick
    // them up again.
    console->HandOverValues.clear();
    // QStringList::value gives an empty string for a missing position, so a short list leads to an
    // empty number, an invalid date and contract 0 rather than to an access out of range.
    const QString number = values.value(0);
    // The format must be the one MakeAdvanceInvoice used for writing the date; otherwise parsing
    // fails and the document date is set to an empty value.
    const QDate date = QDate::fromString(values.value(1).trimmed(), DnShortDateFormat);
    bool ok = false;
    int contract = values.value(2).trimmed().toInt(&ok);
    if (!ok)
        contract = 0;
    TDnDataSet* journal = Document->JournalRecord;
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(journal->PadValue(QStringLiteral("_DOCNUM_"), number)));
    journal->SetFieldValue(QStringLiteral("_DOCDATE_"), date.isValid() ? cds::Value(date) : cds::Value());
    journal->Post();
    if (TDnDataSet* header = Document->Header; header && HasColumn(header, QStringLiteral("IDDOG_")) && header->RecordCount() > 0) {
        header->Edit();
        header->SetFieldValue(QStringLiteral("_IDDOG_"), cds::Value(contract));
        header->Post();
    }
    // Setting the header field does not go through the contract panel, so the panel, where the
    // form has one, is moved to the same id.
    if (auto* frame = findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameDog")))
        frame->SyncToID(contract);
    ShowValues();
    setWindowTitle(DocumentCaption(Document));
}
