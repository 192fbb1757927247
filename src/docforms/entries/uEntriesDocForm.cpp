/*
 * Serves a single accounting entry together with the operation record that owns it. The
 * constructor builds the header controls and binds them to two record sets, the entry and the
 * journal record, so a typed value goes to whichever record holds it. Idle processing derives the
 * state of the write and post commands from the read-only flags, the posted flag and the pending
 * changes. Writing recomputes the currency amount, totals the operation over its entries, copies
 * the operation's fields into the entry and applies both records in one transaction. Posting
 * writes pending changes first, then posts through the engine object and leaves the form.
 */
#include "docforms/entries/uEntriesDocForm.h"

#include "docforms/base/uDocumentHeaderCommands.h"
#include "engine/documents/uEntries.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>

namespace {

const QString kPostingTitle = QStringLiteral("Режим проведения");

// Trimmed text of a field, so flags compare directly with "0", "1" or "9" and a value of blanks
// counts as empty.
QString EntryText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

QLineEdit* AddEdit(QWidget* parent, QFormLayout* form, const char* name, const QString& caption)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(caption, edit);
    return edit;
}

// Builds an enumeration frame as a row of its own. With a null set the frame is only created and
// captioned, which lets the constructor run without a document.
TEnumChoiceFrame* AddEnum(QWidget* parent, QFormLayout* form, const char* name, const QString& caption,
                          TDnDataSet* set, const QString& field, const QString& tableKey = QString())
{
    auto* frame = new TEnumChoiceFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->ctLabel->setText(caption);
    frame->TableKey = tableKey;
    frame->setMinimumHeight(frame->ctDBComboBox->sizeHint().height() + 12);
    form->addRow(frame);
    if (set) {
        // The binding comes first because the reference and the displayed text depend on the
        // field. A reference opened here for the sector, currency or journal frame is closed in
        // the destructor.
        frame->Bind(set, field);
        frame->OpenReference();
        frame->FieldGetText();
    }
    return frame;
}

// The operation's fields that the entry carries.
const char* const kOperationKeys[] = {"_DOCDATE_", "_DOCNUM_", "_DOCTIME_", "_IDCODE_", "_IDURL_", "_IDUA_",
                                      "_IDCUR_",   "_CURS_",   "_IDACCOPER_", "_IFIN_"};

}  // namespace

// Names the tables and fields the form works with. The keys have no leading underscore here,
// unlike those passed to GetFieldValue and SetFieldValue.
QList<QPair<QString, QStringList>> TEntriesDocForm::FieldKeys()
{
    QStringList entry = {"ID_", "CONNECT_", "IDACCDT_", "IDACCCT_", "SUM_", "COL_", "SUMCUR_", "NPP_", "IDJE_", "DESCR_",
                         "IDKOSGU_", "INPDATE_", "INPTIME_", "IDUSER_", "ISPOST_", "ISHAND_", "IDUA_"};
    // Five analytics for each side give ten keys, from IDANL1DT_ and IDANL1CT_ to IDANL5DT_ and
    // IDANL5CT_.
    for (int n = 1; n <= 5; ++n)
        entry << QStringLiteral("IDANL%1DT_").arg(n) << QStringLiteral("IDANL%1CT_").arg(n);
    // mid(1) drops the leading underscore: "_DOCDATE_" becomes "DOCDATE_".
    for (const char* key : kOperationKeys)
        entry << QString::fromLatin1(key).mid(1);
    const QStringList operation = {"ID_", "DOCNUM_", "DOCDATE_", "DOCTIME_", "IDURL_", "IDUA_", "IDCUR_", "CURS_",
                                   "IDHOPER_", "IDCODE_", "IDACCOPER_", "IFIN_", "DOCSUM_", "DOCSUMRUR_", "DOCCOL_",
                                   "ISPOST_", "VIDUCH_", "IDUSER_"};
    return {{QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), entry},
            {QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), operation},
            {QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {QStringLiteral("ISRNOUSN_")}}};
}

// If the document is not a TEntries, the cast gives null: the controls are still created, but they
// stay unbound and the entry's commands stay disabled.
TEntriesDocForm::TEntriesDocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    Entries = qobject_cast<TEntries*>(params.Document);
    IsEntriesForm = true;
    // The entry lives as long as its form, whatever becomes of the journal that opened it.
    if (Entries) {
        FJournal = Entries->EntriesJournal;
        Entries->setParent(this);
    }
    FAccount = new TAccount(this);
    TAppConsole* console = AppConsole();
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    TDnDataSet* entry = Entries ? Entries->EntrySet : nullptr;
    TDnDataSet* journal = Entries ? Entries->JournalRecord : nullptr;

    // The journal record's comment is not the entry's; the description is the entry's own.
    for (QLineEdit* e : {ctDBEditDocDescrInJournal})
        if (QWidget* label = form->labelForField(e->parentWidget())) {
            // The layout row holds the edit's parent widget, not the edit itself, so both the
            // label lookup and the hiding go through the parent.
            label->hide();
            e->parentWidget()->hide();
        }
    ctDBEditDocDescr->parentWidget()->show();
    if (QWidget* label = form->labelForField(ctDBEditDocDescr->parentWidget()))
        label->show();

    // Rows are appended, so the order of these calls is the order on the screen.
    ctDBEditDocTime = AddEdit(ctPanelHeader, form, "ctDBEditDocTime", QStringLiteral("время"));
    ctDBEditDocCol = AddEdit(ctPanelHeader, form, "ctDBEditDocCol", QStringLiteral("Кол-во:"));
    ctDBEditSumCur = AddEdit(ctPanelHeader, form, "ctDBEditSumCur", QStringLiteral("Вал.сумма:"));
    ctDBEditCurCurs = AddEdit(ctPanelHeader, form, "ctDBEditCurCurs", QStringLiteral("Курс:"));
    ctDBEditNppEntries = AddEdit(ctPanelHeader, form, "ctDBEditNppEntries", QStringLiteral("№ п/п:"));
    ctEnumChoiceFrameCur = AddEnum(ctPanelHeader, form, "ctEnumChoiceFrameCur", QStringLiteral("Валюта:"), journal,
                                   QStringLiteral("IDCUR_"));
    // A read-only entry of another sector than its operation's shows its own.
    FSectorFromEntry = entry && journal && Entries->EntryReadOnly &&
                       RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_"))) !=
                           RefIdOf(entry->GetFieldValue(QStringLiteral("_IDUA_")));
    ctEnumChoiceFrameUA = AddEnum(ctPanelHeader, form, "ctEnumChoiceFrameUA", QStringLiteral("Сектор:"),
                                  FSectorFromEntry ? entry : journal, QStringLiteral("IDUA_"),
                                  QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"));
    ctEnumChoiceFrameJE = AddEnum(ctPanelHeader, form, "ctEnumChoiceFrameJE", QStringLiteral("Журнал:"), entry,
                                  QStringLiteral("IDJE_"));
    // Choosing a journal is a change of the form, typed or not.
    connect(ctEnumChoiceFrameJE->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { Modified = true; });

    QFormLayout* kosgu = AddFormPanel(ctPanelHeader, form, "ctPanelKOSGU", &ctPanelKOSGU);
    ctRefChoiceFrameKOSGU = new TRefChoiceFrame(ctPanelKOSGU);
    ctRefChoiceFrameKOSGU->setObjectName(QStringLiteral("ctRefChoiceFrameKOSGU"));
    kosgu->addRow(QStringLiteral("Характеристика поводки:"), ctRefChoiceFrameKOSGU);
    QFormLayout* vidUch = AddFormPanel(ctPanelHeader, form, "ctPanelVidUch", &ctPanelVidUch);
    ctDBComboBoxVidUch = new QComboBox(ctPanelVidUch);
    ctDBComboBoxVidUch->setObjectName(QStringLiteral("ctDBComboBoxVidUch"));
    ctDBComboBoxVidUch->addItems(VidUchItems());
    vidUch->addRow(ctDBComboBoxVidUch);

    // Without both records nothing below is bound.
    if (entry && journal) {
        // Number, date, time and rate belong to the operation, while amounts, quantity, position
        // and description belong to the entry. An edit in the first group therefore changes the
        // record that the operation's other entries share.
        BindEdit(ctDBEditDocNum, journal, QStringLiteral("_DOCNUM_"));
        BindEdit(ctDBEditDocDate, journal, QStringLiteral("_DOCDATE_"));
        BindEdit(ctDBEditDocTime, journal, QStringLiteral("_DOCTIME_"));
        BindEdit(ctDBEditCurCurs, journal, QStringLiteral("_CURS_"));
        BindEdit(ctDBEditDocSum, entry, QStringLiteral("_SUM_"));
        BindEdit(ctDBEditDocCol, entry, QStringLiteral("_COL_"));
        BindEdit(ctDBEditSumCur, entry, QStringLiteral("_SUMCUR_"));
        BindEdit(ctDBEditNppEntries, entry, QStringLiteral("_NPP_"));
        BindEdit(ctDBEditDocDescr, entry, QStringLiteral("_DESCR_"));
        // The choice frames take the field key without the leading underscore, whereas BindEdit
        // takes it with one.
        ctRefChoiceFrameURL->SetDataSource(journal, QStringLiteral("IDURL_"));
        ctEnumChoiceFrameHOper->Bind(journal, QStringLiteral("IDHOPER_"));
        ctEnumChoiceFrameHOper->OpenReference();
        ctEnumChoiceFrameHOper->FieldGetText();
        ctEnumChoiceFrameHOper->show();
        // This combo box is not bound to the set, so its value is carried by hand: loaded here and
        // stored by the handler below. The signal used is activated, which Qt emits for a user's
        // choice and not for this call.
        ctDBComboBoxVidUch->setCurrentText(EntryText(journal->GetFieldValue(QStringLiteral("_VIDUCH_"))));
        connect(ctDBComboBoxVidUch, QOverload<int>::of(&QComboBox::activated), this, [this, journal] {
            // The choice goes into the journal record's set at once, so HasEntryChanges sees it;
            // it is stored only when cmdWriteExecute applies the updates.
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(ctDBComboBoxVidUch->currentText()));
            journal->Post();
        });
        // The debit and credit frames over the entry's sides.
        QStringList dt, ct;
        // Both lists run from analytic 1 to 5, so the same position means the same analytic number
        // on either side.
        for (int n = 1; n <= 5; ++n) {
            dt << QStringLiteral("IDANL%1DT_").arg(n);
            ct << QStringLiteral("IDANL%1CT_").arg(n);
        }
        ctAnalitFrameBS->SetDataSource(entry, QStringLiteral("IDACCDT_"), dt);
        ctAnalitFrameKS->SetDataSource(entry, QStringLiteral("IDACCCT_"), ct);
        ctAnalitFrameBS->show();
        ctAnalitFrameKS->show();
        // The reference frames are initialised only once the console has a chart of accounts. Both
        // sides share the form's one account object.
        if (console && console->ChartOfAccounts()) {
            ctRefChoiceFrameURL->Init();
            for (TAnalitFrame* f : {ctAnalitFrameBS, ctAnalitFrameKS}) {
                f->Init();
                f->BindAccount(FAccount);
            }
        }
    }
    // The additional side is not the entry's.
    ctAnalitFrameDS->show();
    ctAnalitFrameDS->setEnabled(false);
    ctEnumChoiceFrameHOper->setEnabled(false);
    ctAnalitFrameNS->hide();

    // The commands.
    // The standard table; writing and posting are the entry's own.
    QList<TDocFormCommand> table = StandardTableCommands(this);
    // The two commands are replaced by position, so this relies on the standard table keeping
    // writing at index 0 and posting at index 1. It must happen before the table is handed to
    // TDocFormCommands.
    table[0] = StandardCommand("cmdWrite", 1, 0, [this] { cmdWriteExecute(); });
    table[1] = StandardCommand("cmdMakeActions", 1, 40, [this] { cmdMakeActionsExecute(); });
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);

    if (Entries && Entries->Kind == QStringLiteral("ПРОВОДКА")) {
        // Currency accounting off: the currency, the rate and the currency amount stay as they are.
        const bool currency = !console || EntryText(console->OptionByKey(QStringLiteral("_ISCUR_"))) != QStringLiteral("0");
        ctEnumChoiceFrameCur->setEnabled(currency);
        // The current state is part of the condition, so this can disable the rate but cannot
        // re-enable one that was already disabled.
        ctDBEditCurCurs->setEnabled(currency && ctDBEditCurCurs->isEnabled());
        const bool budget = console && console->BudgetMode();
        ctPanelKOSGU->setVisible(budget);
        if (budget && entry) {
            ctRefChoiceFrameKOSGU->SetDataSource(entry, QStringLiteral("IDKOSGU_"));
            ctRefChoiceFrameKOSGU->Init();
        }
        const int entity = journal ? RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))) : 0;
        // Outside budget mode, the panel depends on the option of the operation's legal entity.
        // Its visibility matters later: cmdWriteExecute clears _VIDUCH_ when the panel is not
        // visible.
        ctPanelVidUch->setVisible(!budget && console &&
                                  EntryText(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOUSN_"))) ==
                                      QStringLiteral("1"));
    } else {
        ctPanelKOSGU->hide();
        ctPanelVidUch->hide();
    }
    // The header's legal-entity handlers work on the operation; leaving the КОСГУ frame runs the
    // legal-entity exit as leaving the legal entity does.
    if (HeaderCommands && journal) {
        HeaderCommands->UseJournalRecord(journal, Entries->JournalReadOnly);
        HeaderCommands->AttachLegalEntityExit(ctRefChoiceFrameKOSGU->ctDBEdit);
    }
    // The amount in the currency is the form's own computation.
    ctDBEditSumCur->setReadOnly(true);
    ctDBEditSumCur->setEnabled(false);
    // A read-only entry or operation: its controls show, nothing is typed.
    if (Entries) {
        // Two groups, because the entry and its operation are locked independently: an entry can
        // stay editable inside a read-only operation. Both loops only disable, so restrictions set
        // earlier, such as those on the currency, remain.
        for (QWidget* w : QList<QWidget*>{ctDBEditDocSum, ctDBEditDocCol, ctDBEditNppEntries, ctDBEditDocDescr,
                                          ctEnumChoiceFrameJE, ctAnalitFrameBS, ctAnalitFrameKS, ctRefChoiceFrameKOSGU})
            if (Entries->EntryReadOnly)
                w->setEnabled(false);
        for (QWidget* w : QList<QWidget*>{ctDBEditDocNum, ctDBEditDocDate, ctDBEditDocTime, ctDBEditCurCurs,
                                          ctRefChoiceFrameURL, ctEnumChoiceFrameUA, ctEnumChoiceFrameCur, ctDBComboBoxVidUch})
            if (Entries->JournalReadOnly)
                w->setEnabled(false);
    }
    // Called last, when the controls, bindings and Commands exist. Virtual calls made from a
    // constructor reach this class's versions, not those of a derived form.
    FormShow();
    ShowValues();
    ApplicationEvents1Idle();
}

// The frames and the reparented entry object are children of the form, and Qt deletes children
// only after this body has run, so the references can still be closed here.
TEntriesDocForm::~TEntriesDocForm()
{
    for (TEnumChoiceFrame* f : {ctEnumChoiceFrameUA, ctEnumChoiceFrameCur, ctEnumChoiceFrameJE})
        f->CloseReference();
}

// Marks the debit frame with "1" and the credit frame with "0"; the sides follow from the accounts
// bound in the constructor.
void TEntriesDocForm::FormShow()
{
    ctAnalitFrameBS->KOSGUSide = QStringLiteral("1");
    ctAnalitFrameKS->KOSGUSide = QStringLiteral("0");
}

// Changes can sit in three places: the Modified flag, edits the base form has not yet passed on,
// and the two record sets. cmdMakeActionsExecute also uses this after a write to tell whether
// anything was left unwritten.
bool TEntriesDocForm::HasEntryChanges() const
{
    if (Modified || HasUnwrittenChanges())
        return true;
    return Entries && (Entries->EntrySet->HasChanges() || Entries->JournalRecord->HasChanges());
}

void TEntriesDocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    const bool entryWritable = Entries && !Entries->EntryReadOnly;
    const bool posted = Entries && EntryText(Entries->EntrySet->GetFieldValue(QStringLiteral("_ISPOST_"))) == QStringLiteral("1");
    cmdCustomElementWrite->setEnabled(entryWritable && HasEntryChanges());
    // A posted entry cannot be posted again, but it can still be written if it has changes.
    cmdCustomMakeActions->setEnabled(entryWritable && !posted);
    // This has to precede the two setEnabled calls, which override whatever it gives those
    // actions. SyncButtons comes last so that the buttons get the final states.
    Commands->Idle(IsActiveWindow(), nullptr);
    // The writing and posting commands follow the entry whether the form is active or not.
    Commands->Action(QStringLiteral("cmdWrite"))->setEnabled(cmdCustomElementWrite->isEnabled());
    Commands->Action(QStringLiteral("cmdMakeActions"))->setEnabled(cmdCustomMakeActions->isEnabled());
    Commands->SyncButtons();
}

// Keeps _SUMCUR_ in step with the sum and the operation's rate. Entries is used unchecked, so the
// caller must have made sure it is not null.
void TEntriesDocForm::RecalcEntryCurrency()
{
    TDnDataSet* entry = Entries->EntrySet;
    TDnDataSet* journal = Entries->JournalRecord;
    const double sum = entry->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    const double rate = journal->GetFieldValue(QStringLiteral("_CURS_")).toDouble();
    const int currency = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCUR_")));
    TAppConsole* console = AppConsole();
    const int base = console ? RefIdOf(console->OptionByKey(QStringLiteral("_IDCUR_"))) : 0;
    // A sum of 1000 at a rate of 90 gives 11.11. With no currency, the base currency or a zero
    // rate the sum is taken as it is, which also avoids dividing by zero.
    const double cur = (currency == 0 || currency == base || rate == 0) ? sum : RoundByFactor(100, sum / rate);
    // An unchanged amount is not stored again, so the entry is not edited needlessly.
    if (entry->GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble() != cur) {
        entry->Edit();
        entry->SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(cur));
        entry->Post();
    }
}

// Returns true only when both records were applied. False covers failure as well as having nothing
// to write, so a caller that needs to know which must check HasEntryChanges.
bool TEntriesDocForm::cmdWriteExecute()
{
    if (!Entries || Entries->EntryReadOnly)
        return false;
    // Moving the focus makes the control being edited lose it, so its exit handling runs before
    // CommitEdits.
    if (ctPanelBottom->isVisible())
        ctPanelBottom->setFocus();
    if (!CommitEdits() || !HasEntryChanges())
        return false;
    TDnDataSet* entry = Entries->EntrySet;
    TDnDataSet* journal = Entries->JournalRecord;
    TAppConsole* console = AppConsole();
    if (console && !console->CheckDateInPeriod(true, false, journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(), false))
        return false;
    IsWriteProcess = true;
    struct TWriteEnd
    {
        TEntriesDocForm* Form;
        // The destructor clears the flag on every way out of the method, the early returns and
        // exceptions included.
        ~TWriteEnd() { Form->IsWriteProcess = false; }
    } writeEnd{this};
    // Must come before the totals, which read _SUMCUR_ from the entry.
    RecalcEntryCurrency();
    entry->Post();
    journal->Post();
    const int entryId = RefIdOf(entry->GetFieldValue(QStringLiteral("_ID_")));
    const int journalId = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    // The operation follows its entries: its sums are those of all its entries, this one as typed.
    double sum = entry->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    double sumCur = entry->GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble();
    double col = entry->GetFieldValue(QStringLiteral("_COL_")).toDouble();
    // An operation with id 0 has no stored entries to read, so its totals are those of this entry
    // alone.
    if (journalId != 0) {
        TDnDataSet others(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), journalId);
        if (others.Open()) {
            cds::ClientDataSet* c = others.ctClientDataSet1;
            for (c->First(); !c->Eof(); c->Next()) {
                // The stored copy is skipped because the typed values already started the sums. If
                // this entry was stored as 100 and is now 120, next to another of 250, the total
                // is 370 and not 470.
                if (entryId != 0 && RefIdOf(others.GetFieldValue(QStringLiteral("_ID_"))) == entryId)
                    continue;
                // Entries marked as deleted do not count towards the operation.
                if (EntryText(others.GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1"))
                    continue;
                sum += others.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
                sumCur += others.GetFieldValue(QStringLiteral("_SUMCUR_")).toDouble();
                col += others.GetFieldValue(QStringLiteral("_COL_")).toDouble();
            }
        }
    }
    journal->Edit();
    // _DOCSUM_ takes the total in the operation's currency and _DOCSUMRUR_ the total of the plain
    // sums. The quantity is stored without rounding.
    journal->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(RoundByFactor(100, sumCur)));
    journal->SetFieldValue(QStringLiteral("_DOCSUMRUR_"), cds::Value(RoundByFactor(100, sum)));
    journal->SetFieldValue(QStringLiteral("_DOCCOL_"), cds::Value(col));
    if (EntryText(journal->GetFieldValue(QStringLiteral("_ISPOST_"))) == QStringLiteral("9"))
        journal->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    // Only an empty time is filled in; one that was typed is kept.
    if (EntryText(journal->GetFieldValue(QStringLiteral("_DOCTIME_"))).isEmpty())
        journal->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
    // The accounting kind of the simplified tax system is kept only while it is offered.
    if (!ctPanelVidUch->isVisible() && !EntryText(journal->GetFieldValue(QStringLiteral("_VIDUCH_"))).isEmpty())
        journal->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QString()));
    journal->Post();
    entry->Edit();
    entry->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()));
    entry->SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
    if (console)
        entry->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(console->CurrentUserId()));
    entry->SetFieldValue(QStringLiteral("_CONNECT_"), journal->GetFieldValue(QStringLiteral("_ID_")));
    // The entry holds its own copy of these fields, so a date or rate changed in the header
    // reaches it in the same write.
    for (const char* key : kOperationKeys) {
        const QString k = QString::fromLatin1(key);
        // A read-only entry shown with its own sector keeps it.
        if (k == QStringLiteral("_IDUA_") && FSectorFromEntry)
            continue;
        entry->SetFieldValue(k, journal->GetFieldValue(k));
    }
    entry->Post();
    // The operation and the entry in one transaction.
    TDnDataContext* ctx = DnDataContext();
    bool own = false;
    try {
        // own is true only if this call started the transaction; otherwise the method does not
        // finish it.
        own = ctx && ctx->StartTransaction();
    } catch (const std::exception&) {
        return false;
    }
    // The operation goes first because the entry refers to it through _CONNECT_. If it fails, the
    // entry is not applied at all.
    bool ok = journal->ApplyUpdates(false) && entry->ApplyUpdates(false);
    // The mark is set whether or not the transaction is this method's own, so the failure also
    // reaches a transaction started elsewhere.
    if (!ok && ctx)
        ctx->MarkTransactionFailed();
    if (own)
        ok = ctx->FinishTransaction() && ok;
    if (!ok) {
        ShowValues();
        return false;
    }
    Modified = false;
    Entries->ConnectId = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    Entries->EntryId = RefIdOf(entry->GetFieldValue(QStringLiteral("_ID_")));
    // The entry is read by its id from now on (a new one was selected by id 0), so that posting
    // re-reads the entry written.
    Entries->LoadEntry(Entries->EntryId);
    // findChildren searches recursively, so edits nested inside the frames lose Qt's modified mark
    // too.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->setModified(false);
    ShowValues();
    if (FJournal && FJournal->MainDataSet)
        FJournal->MainDataSet->Refresh();
    return true;
}

bool TEntriesDocForm::cmdMakeActionsExecute()
{
    // Refreshes the command states first, since the check below relies on the post command being
    // enabled and the last idle pass may be out of date.
    ApplicationEvents1Idle();
    if (!Entries || !cmdCustomMakeActions->isEnabled())
        return false;
    if (!CommitEdits())
        return false;
    TAppConsole* console = AppConsole();
    // Checked here as well because cmdWriteExecute, which has the same check, is not called when
    // nothing has changed.
    if (console && !console->CheckDateInPeriod(true, false,
                                               Entries->JournalRecord->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate(),
                                               false))
        return false;
    // The result is not used, as false does not say why nothing was written; the condition below
    // judges by the state that is left.
    if (HasEntryChanges())
        cmdWriteExecute();
    // Remaining changes or a zero id mean that the stored entry is not the one on the screen, so
    // it must not be posted.
    if (HasEntryChanges() || RefIdOf(Entries->EntrySet->GetFieldValue(QStringLiteral("_ID_"))) == 0) {
        ShowMessageBox(QStringLiteral("Документ не проведен - не удалось записать информацию!"), kPostingTitle,
                       MB_ICONERROR);
        return false;
    }
    if (!Entries->Post(true, true, false))
        return false;
    if (FJournal && FJournal->MainDataSet)
        FJournal->MainDataSet->Refresh();
    // Leaving comes last, after the journal's list has been refreshed. When posting fails, the
    // form stays open.
    cmdCustomElementExitExecute();
    return true;
}
