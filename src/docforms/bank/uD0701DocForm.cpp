/*
 * Builds and runs the entry form of a document whose rows are receipts and payments of money on
 * one settlement account. The constructor creates the widgets, binds them to the document's header
 * and row datasets, and only then builds the command table. A row's direction is not typed in:
 * POperChanged derives it from the chosen operation, and the icons, basis kinds, account sides and
 * settlement queries follow it. Rows can also be filled from a basis document, a payment document
 * or the settlements register, whose answers arrive through event(). These imports write to the
 * current row, so they depend on the dataset cursor and finish with a recalculation of the totals.
 */
#include "docforms/bank/uD0701DocForm.h"

#include "docforms/bank/uBankFormKit.h"
#include "docforms/cash/uCashFormKit.h"
#include "docforms/cash/uD0801DocForm.h"

#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uImages.h"
#include "shell/console/uAppConsole.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QPushButton>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

using namespace CashFormKit;

namespace {

const QString kBasisCaption = QStringLiteral("Режим ввода на основании");

// A null or empty set gives 0, so callers can treat "no row" and "no reference chosen" alike and
// need no check of their own before asking.
int RowId(TDnDataSet* set, const char* key)
{
    return set && set->RecordCount() > 0 ? RefIdOf(set->GetFieldValue(QString::fromLatin1(key))) : 0;
}

// A basis-document frame on its own panel of the row page.
TDocChoiceFrame* AddDocFrame(QWidget* parent, QFormLayout* layout, const char* panelName, const char* name, const QString& caption)
{
    // AddFormPanel hands back the new panel through the last argument. The panel becomes the
    // frame's parent, so Qt deletes the frame with it. The data source and field are not set here
    // but in the constructor's loop over both frames.
    QWidget* panel = nullptr;
    QFormLayout* form = AddFormPanel(parent, layout, panelName, &panel);
    auto* frame = new TDocChoiceFrame(panel);
    frame->setObjectName(QString::fromLatin1(name));
    form->addRow(caption, frame);
    return frame;
}

}  // namespace

// Each pair is a caption and the stored value. RowIconAt and POperChanged use the same "0" and "1"
// as literals, so the values here cannot change alone. The list is static because callers receive
// a reference to it.
const QList<QPair<QString, QString>>& TD0701DocForm::IsCreditItems()
{
    static const QList<QPair<QString, QString>> items = {{QStringLiteral("Поступление д/с"), QStringLiteral("0")},
                                                         {QStringLiteral("Выбытие д/с"), QStringLiteral("1")}};
    return items;
}

// The list is shared with TD0801DocForm, so a change there also changes what the basis frame
// offers here.
QStringList TD0701DocForm::BasisKinds(bool outgoing)
{
    return TD0801DocForm::BasisKinds(outgoing);
}

TD0701DocForm::TD0701DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Document may be null, and so may each of its datasets. The widgets are created regardless,
    // while the binding further down is guarded separately for header and rows.
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    ctPanelAccount->hide();
    if (ctDBEditDocNDSSt)
        ctDBEditDocNDSSt->hide();
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    QWidget* sums = nullptr;
    QFormLayout* sumsForm = AddFormPanel(ctPanelHeader, form, "ctPanelDtCtSum", &sums);
    ctDBEditDtSum = AddEdit(sums, sumsForm, "ctDBEditDtSum", QStringLiteral("Приход:"));
    ctDBEditCtSum = AddEdit(sums, sumsForm, "ctDBEditCtSum", QStringLiteral("Расход:"));
    // Both totals are shown for information only; they are bound to the header and cannot be typed
    // over.
    ctDBEditDtSum->setEnabled(false);
    ctDBEditCtSum->setEnabled(false);

    QFormLayout* row = AddRowPanel(this);
    QWidget* rowPanel = row->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditEltSum = AddEdit(rowPanel, row, "ctDBEditEltSum", QStringLiteral("Сумма"));
    ctDBEditEltNds = AddEdit(rowPanel, row, "ctDBEditEltNds", QStringLiteral("НДС:"));
    ctDBRadioGroupIsCredit = BankFormKit::AddRadioGroup(rowPanel, "ctDBRadioGroupIsCredit", QStringLiteral(" Движение денежных средств  "),
                                                        2, IsCreditItems(), &IsCreditButtons);
    // The direction is read-only for the user because it follows from the operation. An editable
    // group could contradict the operation until POperChanged next overwrote it.
    ctDBRadioGroupIsCredit->setEnabled(false);
    row->addRow(ctDBRadioGroupIsCredit);
    QWidget* poperPanel = nullptr;
    QFormLayout* poper = AddFormPanel(rowPanel, row, "ctPanelPOper", &poperPanel);
    ctEnumChoiceFramePOper = new TEnumChoiceFrame(poperPanel);
    ctEnumChoiceFramePOper->setObjectName(QStringLiteral("ctEnumChoiceFramePOper"));
    ctEnumChoiceFramePOper->ctLabel->setText(QStringLiteral("Операция:"));
    ctEnumChoiceFramePOper->TableKey = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА");
    poper->addRow(ctEnumChoiceFramePOper);
    ctDocChoiceFrameDocOsn = AddDocFrame(rowPanel, row, "ctPanelDocOsn", "ctDocChoiceFrameDocOsn", QStringLiteral("Основание:"));
    ctDocChoiceFramePpOsn = AddDocFrame(rowPanel, row, "ctPanelPpOsn", "ctDocChoiceFramePpOsn", QStringLiteral("Пл.документ:"));
    ctRefChoiceFrameKAG = AddRefFrame(rowPanel, row, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), rows, QStringLiteral("IDKAG_"),
                                      QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    ctDBRadioGroupEltVidUch = BankFormKit::AddRadioGroup(rowPanel, "ctDBRadioGroupEltVidUch", QStringLiteral(" Расходы УСН"), 4,
                                                         TD0801DocForm::VidUchChoices(), &VidUchButtons);
    ctDBRadioGroupEltVidUch->hide();
    row->addRow(ctDBRadioGroupEltVidUch);
    ctDBEditPlDoc = AddEdit(rowPanel, row, "ctDBEditPlDoc", QStringLiteral("Пл.документ*:"));

    if (header) {
        BindEdit(ctDBEditDtSum, header, QStringLiteral("_DTSUM_"));
        BindEdit(ctDBEditCtSum, header, QStringLiteral("_CTSUM_"));
        TakeDefaultSettlementAccount(header, QStringLiteral("_IDLS_"), journal ? RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))) : 0,
                                     ctRefChoiceFrameLS);
    }
    if (rows) {
        // The keys carry a leading underscore, as everywhere a field value is read or written;
        // HasColumn and FindField take the bare column name without it.
        for (auto [edit, key] : {std::pair{ctDBEditNpp, "_NPP_"}, std::pair{ctDBEditEltSum, "_SUM_"}, std::pair{ctDBEditEltNds, "_NDS_"},
                                 std::pair{ctDBEditPlDoc, "_PLDOCPRIH_"}})
            BindEdit(edit, rows, QString::fromLatin1(key));
        RecalcRowVatOnLeaving(this, {ctDBEditEltSum, ctDBEditEltNds}, true);
        ctEnumChoiceFramePOper->Bind(rows, QStringLiteral("IDPOPER_"));
        if (journal)
            ctEnumChoiceFramePOper->SetOwnerId(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDHOPER_"))));
        // QComboBox emits activated only for a choice made by the user, so refilling the combo box
        // in ShowRowValues does not come back into POperChanged.
        connect(ctEnumChoiceFramePOper->ctDBComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { POperChanged(false); });
        // The basis frame starts with the kinds for an incoming row, and eventFilter replaces them
        // by the row's direction when the field gets the focus. The payment frame keeps the two
        // kinds given here.
        for (auto [frame, field, kinds] : {std::tuple{ctDocChoiceFrameDocOsn, "IDDOCOSN_", BasisKinds(false)},
                                           std::tuple{ctDocChoiceFramePpOsn, "IDPPOSN_",
                                                      QStringList{QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ=0"), QStringLiteral("АКЦЕПТ=1")}}}) {
            frame->DataSource = rows;
            frame->DataField = QString::fromLatin1(field);
            frame->OwnerJournalRecord = journal;
            frame->Init(QString(), objectName(), false);
            frame->DocKinds = kinds;
            frame->ctDBEdit->installEventFilter(this);
        }
        BankFormKit::BindRadioGroup(VidUchButtons, TD0801DocForm::VidUchChoices(), rows, QStringLiteral("_VIDUCH_"), &Modified);
        // The radio groups and document frames are refreshed by hand in ShowRowValues, so without
        // this connection they would go on showing the previous row after the cursor moves.
        connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this](int) { ShowRowValues(); });
    }
    ctRefChoiceFrameKAG->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameLS->ctDBEdit->installEventFilter(this);
    // The row set is looked up again on every page change instead of being captured, and the group
    // is left as it is when the rows have no VIDUCH_ column.
    connect(ctPageControl, &QTabWidget::currentChanged, this, [this] {
        TDnDataSet* r = Document ? Document->Rows : nullptr;
        if (r && HasColumn(r, QStringLiteral("VIDUCH_")))
            ctDBRadioGroupEltVidUch->setVisible(SimplifiedTaxEntity(this));
    });

    ctBitBtnRegisterKAG = AddBottomButton(this, "ctBitBtnRegisterKAG", QStringLiteral("Расчеты"), 3);
    ctBitBtnAvSF = AddBottomButton(this, "ctBitBtnAvSF", QStringLiteral("СФ (аванс)"), 4);
    ctBitBtnRegisterKAGSverka = AddBottomButton(this, "ctBitBtnRegisterKAGSverka", QStringLiteral("Акт сверки"), 5);
    QList<TDocFormCommand> table = DocumentCommands(this, {OwnCommand("cmdRegisterKAG", QStringLiteral("Расчеты"), [this] { cmdRegisterKAGExecute(); })});
    // The table is walked from the end because entries are removed on the way. Going forward,
    // removing entry 4 would move entry 5 into its place and the next step would skip it.
    for (int i = int(table.size()) - 1; i >= 0; --i) {
        // The statement prints nothing of its own from the form.
        if (qstrcmp(table[i].Name, "cmdPrintDocument") == 0)
            table.removeAt(i);
        else if (qstrcmp(table[i].Name, "cmdAddElement") == 0)
            table[i].Handler = [this] { cmdAddElementExecute(); };
        else if (qstrcmp(table[i].Name, "cmdCheckSumInDocument") == 0)
            table[i].Handler = [this] { cmdCheckSumInDocumentExecute(); };
    }
    // The table must be complete by now, since it is handed over here. Until this assignment
    // Commands is null, and ApplicationEvents1Idle does nothing beyond the base part.
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // The button goes through the action and not straight to the handler, so a disabled action
    // also stops the click: QAction::trigger does nothing while the action is disabled.
    connect(ctBitBtnRegisterKAG, &QPushButton::clicked, this, [this] { Commands->Action(QStringLiteral("cmdRegisterKAG"))->trigger(); });
    connect(ctBitBtnRegisterKAGSverka, &QPushButton::clicked, this, [this] { cmdRegisterKAGSverkaExecute(); });
    connect(ctBitBtnAvSF, &QPushButton::clicked, this, [this] { cmdCheckAvSFExecute(); });
    // The starting sides are those of an incoming row, "1" for BS and "0" for KS. POperChanged
    // swaps them for an outgoing one.
    if (ctAnalitFrameEltBS)
        ctAnalitFrameEltBS->KOSGUSide = QStringLiteral("1");
    if (ctAnalitFrameEltKS)
        ctAnalitFrameEltKS->KOSGUSide = QStringLiteral("0");
    // The grid's column without a field shows each row's direction on the user's form colour.
    EntriesImageIndex = ImageIndexByName(QStringLiteral("ENTRIES"));
    ByHandImageIndex = ImageIndexByName(QStringLiteral("ENTRIESBYHAND"));
    ShowRowIcons([this](int row) { return RowIconAt(row); });
    ShowRowValues();
    ApplicationEvents1Idle();
}

// Looks up the value by record id without moving the cursor, so drawing the grid cannot change the
// current row or set off CursorMoved. A missing dataset, column or record gives an empty name.
QString TD0701DocForm::RowIconAt(int row) const
{
    cds::ClientDataSet* set = ctDBGrid ? ctDBGrid->DataSet() : nullptr;
    const cds::Field* credit = set && set->Active() ? set->FindField(u"ISCREDIT_") : nullptr;
    const qint64 id = set ? set->RecordIdAt(row) : -1;
    if (!credit || id < 0)
        return QString();
    // Only the text "1" counts as outgoing, after trimming; an empty value gets the incoming icon,
    // like "0".
    return credit->ValueOfRecord(id).toString().trimmed() == QLatin1String("1") ? QStringLiteral("ENTRIESBYHAND")
                                                                                 : QStringLiteral("ENTRIES");
}

TD0701DocForm::~TD0701DocForm()
{
    // The register window owns its object; the form only forgets it.
    RegisterKAG.Forget();
    // The frames still exist at this point, because Qt deletes child widgets only after this
    // destructor body has finished.
    for (TDocChoiceFrame* f : {ctDocChoiceFrameDocOsn, ctDocChoiceFramePpOsn})
        if (f)
            f->Done();
}

// With no document or no rows the answer is false, so callers then act as for an incoming row.
bool TD0701DocForm::RowIsOutgoing() const
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    return rows && rows->RecordCount() > 0 && Flag(rows->GetFieldValue(QStringLiteral("_ISCREDIT_")));
}

// Brings the whole row page in line with the current row. The base values come first, then the
// widgets that are refreshed by hand. If the set is empty, RowId gives 0 and both frames are asked
// to show document 0, the same call that is used after a link is cleared.
void TD0701DocForm::ShowRowValues()
{
    ShowValues();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows)
        return;
    BankFormKit::ShowRadioGroup(IsCreditButtons, IsCreditItems(), rows, QStringLiteral("_ISCREDIT_"));
    BankFormKit::ShowRadioGroup(VidUchButtons, TD0801DocForm::VidUchChoices(), rows, QStringLiteral("_VIDUCH_"));
    ctEnumChoiceFramePOper->FieldGetText();
    for (TDocChoiceFrame* f : {ctDocChoiceFrameDocOsn, ctDocChoiceFramePpOsn})
        f->ShowDocument(RowId(rows, f == ctDocChoiceFrameDocOsn ? "_IDDOCOSN_" : "_IDPPOSN_"));
}

// The journal record takes its counterparty and account from the first row, whichever row is
// current. With rows for counterparties 7, 9 and 9 it gets 7, even while the user stands on the
// third.
bool TD0701DocForm::SyncJournalRecord()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // Without rows there is no id to take, so only the text shown in the frame is passed on, with
    // zeros for the ids.
    if (!rows || rows->RecordCount() == 0)
        return UpdateJournalCounterparty(ctRefChoiceFrameKAG->DisplayText(), 0, 0, 0);
    // The trip to the first row is hidden from the controls, and the bookmark brings the cursor
    // back. The cursor must be restored before the controls are enabled again, or they would show
    // the first row.
    rows->SetControlsEnabled(false);
    const cds::Bookmark mark = rows->ctClientDataSet1->GetBookmark();
    rows->First();
    const int party = RowId(rows, "_IDKAG_");
    const int account = RowId(rows, "_IDACCKS_");
    // The name is read from the reference book by id, because the frame on the form may be showing
    // the counterparty of another row.
    const QString name = Text(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), party, QStringLiteral("_DESCR_")));
    rows->ctClientDataSet1->GotoBookmark(mark);
    rows->SetControlsEnabled(true);
    return UpdateJournalCounterparty(name, party, 0, account);
}

void TD0701DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), ctDBEditEltNds);
    // On a read-only journal record the payment frame is left in the state it already has;
    // otherwise it is open only for outgoing rows, the same condition ImportPaymentDocument
    // insists on.
    const bool writable = Document && Document->JournalRecord && !Document->JournalRecord->ctClientDataSet1->ReadOnly();
    if (writable)
        ctDocChoiceFramePpOsn->setEnabled(RowIsOutgoing());
    // The settlement commands work on one row's counterparty, so they need the row page in front
    // and a counterparty in the current row.
    const bool registers = ctPageControl->currentIndex() == RowPageIndex && RowId(Document ? Document->Rows : nullptr, "_IDKAG_") != 0;
    // A held action is left untouched here, while the two buttons below follow the condition in
    // either case.
    if (QAction* a = Commands->Action(QStringLiteral("cmdRegisterKAG")); a && !Commands->Held(a))
        a->setEnabled(registers);
    ctBitBtnRegisterKAG->setEnabled(registers);
    ctBitBtnRegisterKAGSverka->setEnabled(registers);
}

void TD0701DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    // Done after the base handler, so that the VAT field ends up disabled whatever state the base
    // has given it.
    ctDBEditEltNds->setEnabled(false);
}

// Copies the direction of the chosen operation into the row, sets the account sides to match, and
// only then lets the base react, so the base already finds the new direction and sides. The base
// call and the refresh also run when there are no rows or they are read-only; just the writing is
// skipped.
void TD0701DocForm::POperChanged(bool force)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (rows && rows->RecordCount() > 0 && !rows->ctClientDataSet1->ReadOnly()) {
        // An open edit or insert is posted first, so that the operation is read, and the direction
        // written, on a row in Browse state.
        if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
            rows->Post();
        const QString direction =
            Flag(BookValue(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), RowId(rows, "_IDPOPER_"), QStringLiteral("_ISCREDIT_")))
                ? QStringLiteral("1")
                : QStringLiteral("0");
        // Writing only on a difference keeps an unchanged row out of edit. This matters because
        // the method also runs after every step to the previous or next row.
        if (Text(rows->GetFieldValue(QStringLiteral("_ISCREDIT_"))) != direction)
            WriteValue(rows, QStringLiteral("_ISCREDIT_"), cds::Value(direction));
        // The two sides are always opposite. An outgoing operation gives BS "0" and KS "1", an
        // incoming one BS "1" and KS "0".
        const bool outgoing = direction == QStringLiteral("1");
        if (ctAnalitFrameEltBS)
            ctAnalitFrameEltBS->KOSGUSide = outgoing ? QStringLiteral("0") : QStringLiteral("1");
        if (ctAnalitFrameEltKS)
            ctAnalitFrameEltKS->KOSGUSide = outgoing ? QStringLiteral("1") : QStringLiteral("0");
    }
    TCustomDocumentForm::POperChanged(force);
    ShowRowValues();
}

void TD0701DocForm::cmdCustomPriorExecute()
{
    TCustomDocumentForm::cmdCustomPriorExecute();
    // The operation is applied again from the event loop, 50 ms after the base command has
    // returned. With the form as context the call is dropped if the form is destroyed in the
    // meantime.
    QTimer::singleShot(50, this, [this] { POperChanged(true); });
}

void TD0701DocForm::cmdCustomNextExecute()
{
    TCustomDocumentForm::cmdCustomNextExecute();
    QTimer::singleShot(50, this, [this] { POperChanged(true); });
}

void TD0701DocForm::cmdAddElementExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // The operation is read before the base adds the row, because the current row is a different
    // one afterwards. For the first row of a document there is nothing to carry over and the value
    // is 0.
    const int remembered = RowId(rows, "_IDPOPER_");
    cmdCustomAddElementExecute();
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    WriteValue(rows, QStringLiteral("_IDPOPER_"), cds::Value(remembered));
    // The new row has the operation but not yet its direction; this call derives it. The operation
    // must therefore be written first.
    POperChanged(true);
    TakeSimplifiedTaxKind(this);
    ShowRowValues();
}

void TD0701DocForm::cmdCheckSumInDocumentExecute()
{
    // WMFillFromRegister ends with this same command, so rows taken from the register get the same
    // recalculation as those entered by hand.
    RecalcRowsVatAndTotals(this);
    ShowRowValues();
}

// Fills the current row from the document chosen as its basis. All checks come before the copying,
// and a refusal changes nothing in the row except, for a foreign counterparty, the link itself.
void TD0701DocForm::ImportRowBasisDocument()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!rows || !journal || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    const int basisId = RowId(rows, "_IDDOCOSN_");
    if (basisId == 0)
        return;
    // The basis is loaded only for reading and released on every way out of the method; the row
    // keeps nothing but values taken from it.
    std::unique_ptr<TDocument> basis(new TDocument(nullptr, QString(), basisId, false, false));
    if (!basis->Loaded || !basis->Header || !basis->JournalRecord || basis->JournalRecord->RecordCount() == 0)
        return;
    // A row without a counterparty counts as 0, so it does not match a basis that has one. On a
    // mismatch the link is cleared and posted, and the frame is emptied to agree with the row.
    if (RowId(rows, "_IDKAG_") != RefIdOf(basis->HeaderValue(QStringLiteral("_IDKAG_")))) {
        ShowMessageBox(CounterpartyMismatchText(), kBasisCaption, MB_ICONERROR);
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(0));
        rows->Post();
        ctDocChoiceFrameDocOsn->ShowDocument(0);
        return;
    }
    // Checked before the row is opened for editing, so a refusal leaves no half-finished edit
    // behind.
    if (!CheckAccountsAllowed(true, QStringLiteral("KS"), QStringLiteral("KS"), basis->Header, false))
        return;
    rows->Edit();
    if (ctAnalitFrameEltKS && !ctAnalitFrameEltKS->isHidden()) {
        // Step 0 is the account and steps 1 to 5 are its analytics, so the keys run from _IDACCKS_
        // through _IDANL1KS_ to _IDANL5KS_. Columns the basis header does not have are skipped,
        // and the row keeps its own values there.
        for (int n = 0; n <= 5; ++n) {
            const QString key = n == 0 ? QStringLiteral("_IDACCKS_") : QStringLiteral("_IDANL%1KS_").arg(n);
            if (HasColumn(basis->Header, key.mid(1)))
                rows->SetFieldValue(key, basis->HeaderValue(key));
        }
    }
    // The shared basis rule: each sum only while the row's own is zero, VAT-included marks and rates.
    const TBasisSums taken = BasisSums(
        {rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), rows->GetFieldValue(QStringLiteral("_COL_")).toDouble(),
         rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble()},
        Flag(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))), journal->GetFieldValue(QStringLiteral("_CURS_")).toDouble(),
        {basis->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), basis->JournalValue(QStringLiteral("_DOCCOL_")).toDouble(),
         basis->JournalValue(QStringLiteral("_DOCNDS_")).toDouble()},
        Flag(basis->JournalValue(QStringLiteral("_ISVTCNDS_"))), basis->JournalValue(QStringLiteral("_CURS_")).toDouble());
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(taken.Sum));
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(taken.Count));
    rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(taken.Vat));
    RowPageActive = true;
    rows->Post();
    Modified = true;
    // The totals come after Post, when the row already holds its new sums.
    RecalcDocumentTotals(false);
    ShowRowValues();
}

// Fills the statement from a payment document. A source with one row, or with none, overwrites the
// current row; a source with several rows adds a row for each and then removes the current one.
// The direction, the user's consent and the settlement account are checked before any row is
// filled.
bool TD0701DocForm::ImportPaymentDocument()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    if (!rows || !header || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return false;
    const int sourceId = RowId(rows, "_IDPPOSN_");
    if (sourceId == 0)
        return false;
    if (!RowIsOutgoing()) {
        ShowMessageBox(QStringLiteral("Операция должна быть операцией ВЫБЫТИЯ денежных средств!"), kBasisCaption, MB_ICONERROR);
        return false;
    }
    if (ShowMessageBox(QStringLiteral("Ввести информацию по документу?"), windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // On a refusal the link stays in the row and only the frame is refreshed; nothing is
        // imported.
        ctDocChoiceFramePpOsn->ShowDocument(sourceId);
        return false;
    }
    std::unique_ptr<TDocument> source(new TDocument(nullptr, QString(), sourceId, false, false));
    if (!source->Loaded || !source->Rows || !source->Header || !source->JournalRecord)
        return false;
    // Both documents must be on the same settlement account. Otherwise the link is reset to 0, so
    // that the row does not go on pointing to a document it cannot take.
    if (RefIdOf(header->GetFieldValue(QStringLiteral("_IDLS_"))) != RefIdOf(source->HeaderValue(QStringLiteral("_IDLS_")))) {
        ShowMessageBox(PadCenter(QStringLiteral("Импорт из документа невозможен!"), 40, QStringLiteral(" ")) + QStringLiteral("\rНесовпадение реквизита 'лицевой счет!'"),
                       kBasisCaption, MB_ICONERROR);
        WriteValue(rows, QStringLiteral("_IDPPOSN_"), cds::Value(0));
        ctDocChoiceFramePpOsn->ShowDocument(0);
        return false;
    }
    // Everything the new rows need is read before the row changes.
    struct TRemembered
    {
        // These values belong to the row being replaced. Insert makes the new row current, so they
        // could no longer be read from the dataset inside fill.
        cds::Value Connect, POper, Credit, PpOsn, DocOsn;
    } kept{rows->GetFieldValue(QStringLiteral("_CONNECT_")), rows->GetFieldValue(QStringLiteral("_IDPOPER_")),
           rows->GetFieldValue(QStringLiteral("_ISCREDIT_")), rows->GetFieldValue(QStringLiteral("_IDPPOSN_")),
           rows->GetFieldValue(QStringLiteral("_IDDOCOSN_"))};
    // A source without rows is treated as one row: accounts come from its header and sums from its
    // journal record. A _DOCSUM_ of 1200 is then written to _SUM_. The counterparty comes from the
    // header in both cases.
    const bool byRows = source->Rows->RecordCount() > 0;
    TDnDataSet* accounts = byRows ? source->Rows : source->Header;
    TDnDataSet* sums = byRows ? source->Rows : source->JournalRecord;
    const QString sumKey = byRows ? QStringLiteral("_SUM_") : QStringLiteral("_DOCSUM_");
    const QString colKey = byRows ? QStringLiteral("_COL_") : QStringLiteral("_DOCCOL_");
    const QString vatKey = byRows ? QStringLiteral("_NDS_") : QStringLiteral("_DOCNDS_");
    const cds::Value party = source->HeaderValue(QStringLiteral("_IDKAG_"));
    // isHidden is true only for a frame that was hidden itself. isVisible would also be false for
    // a frame on a tab page not in front, and its accounts would be lost.
    auto shown = [](TAnalitFrame* f) { return f && !f->isHidden(); };
    const bool bs = shown(ctAnalitFrameEltBS), ks = shown(ctAnalitFrameEltKS), ds = shown(ctAnalitFrameEltDS), ns = shown(ctAnalitFrameEltNS);
    // The account groups of the shown row frames, then the sums, the party and (new rows) the links.
    auto fill = [&](bool newRow) {
        // The next number is taken before the row is opened: counting the rows posts them.
        const int npp = newRow ? Document->NextRowNpp() : 0;
        if (!(newRow ? rows->Insert() : rows->Edit()))
            return false;
        for (auto [on, side] : {std::pair{bs, "BS"}, std::pair{ks, "KS"}, std::pair{ds, "DS"}, std::pair{ns, "NS"}}) {
            if (!on)
                continue;
            for (int n = 0; n <= 5; ++n) {
                const QString key = n == 0 ? QStringLiteral("_IDACC%1_").arg(QLatin1String(side))
                                           : QStringLiteral("_IDANL%1%2_").arg(n).arg(QLatin1String(side));
                // Source and target are different kinds of dataset, so a field is copied only when
                // both have the column.
                if (HasColumn(accounts, key.mid(1)) && HasColumn(rows, key.mid(1)))
                    rows->SetFieldValue(key, accounts->GetFieldValue(key));
            }
        }
        if (newRow) {
            rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), kept.Connect);
            rows->SetFieldValue(QStringLiteral("_IDPOPER_"), kept.POper);
            rows->SetFieldValue(QStringLiteral("_ISCREDIT_"), kept.Credit);
            rows->SetFieldValue(QStringLiteral("_IDPPOSN_"), kept.PpOsn);
            rows->SetFieldValue(QStringLiteral("_IDDOCOSN_"), kept.DocOsn);
        }
        rows->SetFieldValue(QStringLiteral("_SUM_"), sums->GetFieldValue(sumKey));
        rows->SetFieldValue(QStringLiteral("_COL_"), sums->GetFieldValue(colKey));
        rows->SetFieldValue(QStringLiteral("_NDS_"), sums->GetFieldValue(vatKey));
        rows->SetFieldValue(QStringLiteral("_IDKAG_"), party);
        return rows->Post();
    };
    rows->SetControlsEnabled(false);
    const int count = byRows ? source->Rows->RecordCount() : 1;
    // The single case edits the current row, which keeps its number, operation, direction and
    // links, since fill writes those only for a new row.
    if (count == 1) {
        if (byRows)
            source->Rows->First();
        fill(false);
    } else {
        // The new rows first; the row they replace goes only once they are all in place.
        const cds::Bookmark replaced = rows->ctClientDataSet1->GetBookmark();
        QList<cds::Bookmark> added;
        // The bookmarks collected here serve both outcomes: removing the added rows after a
        // failure, and finding the first new row after success.
        for (source->Rows->First(); !source->Rows->ctClientDataSet1->Eof(); source->Rows->Next()) {
            if (!fill(true))
                break;
            added << rows->ctClientDataSet1->GetBookmark();
        }
        // If the second of three rows cannot be added, the list holds one bookmark against a count
        // of 3. That one row is deleted and the cursor returns to the original, which has not been
        // touched.
        if (added.size() != count) {
            // Some row could not be added: the ones that were go again and the row stays.
            for (const cds::Bookmark& b : added) {
                rows->ctClientDataSet1->GotoBookmark(b);
                rows->ctClientDataSet1->Delete();
            }
            rows->ctClientDataSet1->GotoBookmark(replaced);
            rows->SetControlsEnabled(true);
            ShowRowValues();
            return false;
        }
        rows->ctClientDataSet1->GotoBookmark(replaced);
        rows->ctClientDataSet1->Delete();
        // This branch has at least two source rows and all of them were added, so the list is not
        // empty. The cursor ends on the first new row.
        rows->ctClientDataSet1->GotoBookmark(added.first());
    }
    rows->SetControlsEnabled(true);
    Modified = true;
    RecalcDocumentTotals(false);
    ShowRowValues();
    return true;
}

namespace {

// Describes the current row for the settlement windows. It reads Document and its rows without a
// check, so callers must first make sure that there is a row.
TSettlementsQuery RowQuery(TD0701DocForm* form)
{
    TDnDataSet* rows = form->Document->Rows;
    double sum = rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    // The query always gets the sum with VAT. If the row holds 1000 plus 200 VAT, 1200 is passed;
    // if the journal marks VAT as included, the row's sum is used as it is.
    if (!Flag(form->Document->JournalValue(QStringLiteral("_ISVTCNDS_"))))
        sum += rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble();
    return {form->RowIsOutgoing(), RowId(rows, "_IDKAG_"), RowId(rows, "_IDACCKS_"), sum, form->ctAnalitFrameEltKS};
}

}  // namespace

void TD0701DocForm::cmdRegisterKAGExecute()
{
    if (!Document || !Document->Rows || Document->Rows->RecordCount() == 0)
        return;
    // The idle pass is run by hand because the enabled state of the write command, tested next,
    // decides whether the document is saved first. If that save fails, the register is not opened.
    ApplicationEvents1Idle();
    if (cmdCustomElementWrite->isEnabled() && !cmdWriteExecute())
        return;
    OpenSettlementsRegister(this, RegisterKAG, RowQuery(this));
}

void TD0701DocForm::cmdRegisterKAGSverkaExecute()
{
    // Unlike the register command, this one has no save step and takes the row as it stands.
    if (Document && Document->Rows && Document->Rows->RecordCount() > 0)
        OpenReconciliationAct(this, RowQuery(this));
}

void TD0701DocForm::cmdCheckAvSFExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // The direction is taken from the operation in the reference book, not from the row's stored
    // _ISCREDIT_.
    MakeAdvanceInvoice(Flag(BookValue(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), RowId(rows, "_IDPOPER_"), QStringLiteral("_ISCREDIT_"))));
}

// Turns the records marked for payment in the register into rows. The first accepted record
// overwrites the current row, and each further one is inserted with the operation, direction,
// counterparty and BS and DS accounts of that row.
void TD0701DocForm::WMFillFromRegister(const std::vector<TKagRow>& records)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!rows || !journal || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    const QString ifin = Text(journal->GetFieldValue(QStringLiteral("_IFIN_")));
    const bool ksShown = ctAnalitFrameEltKS && !ctAnalitFrameEltKS->isHidden();
    std::vector<const TKagRow*> taken;
    // Records with nothing to pay are dropped. The account filter applies only while the KS frame
    // is shown and has a dataset. The list holds pointers into records, which must not change
    // while the method runs.
    for (const TKagRow& r : records)
        if (r.SumPay != 0 && (!ksShown || !ctAnalitFrameEltKS->DataSet() || ctAnalitFrameEltKS->ctAccountFrame->AccountFitsFilter(r.IdAcc, ifin)))
            taken.push_back(&r);
    if (taken.empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on every way out, so no return below can leave the wait
    // cursor on.
    struct TCursor
    {
        ~TCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    const bool outgoing = RowIsOutgoing();
    const bool included = Flag(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_")));
    QList<int> contracts;
    for (const TKagRow* r : taken)
        contracts << r->IdDog;
    // The rates of all the contracts are fetched in one call before the loop, which then only
    // looks them up.
    const QHash<int, TDocument::TContractVat> rates = Document->ContractVatRates(outgoing, contracts);
    // The current row's values that every further row takes.
    QHash<QString, cds::Value> kept;
    // Read before the loop, since an insert makes another row current. The KS account is not in
    // the list because it comes from each register record.
    QStringList keys = {QStringLiteral("_IDPOPER_"), QStringLiteral("_ISCREDIT_"), QStringLiteral("_IDKAG_")};
    for (const char* side : {"BS", "DS"}) {
        keys << QStringLiteral("_IDACC%1_").arg(QLatin1String(side));
        for (int n = 1; n <= 5; ++n)
            keys << QStringLiteral("_IDANL%1%2_").arg(n).arg(QLatin1String(side));
    }
    for (const QString& k : keys)
        if (HasColumn(rows, k.mid(1)))
            kept.insert(k, rows->GetFieldValue(k));
    TAppConsole* console = AppConsole();
    rows->SetControlsEnabled(false);
    bool first = true;
    for (const TKagRow* r : taken) {
        // The first record keeps the number of the row it overwrites. For the others the number is
        // taken before Insert, for the same reason as in ImportPaymentDocument.
        const int npp = first ? 0 : Document->NextRowNpp();
        // A failure ends the loop but not the method: rows already posted stay, and the totals are
        // still recalculated for them.
        if (!(first ? rows->Edit() : rows->Insert()))
            break;
        if (!first) {
            rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), journal->GetFieldValue(QStringLiteral("_ID_")));
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                rows->SetFieldValue(it.key(), it.value());
            if (HasColumn(rows, QStringLiteral("VIDUCH_")))
                rows->SetFieldValue(QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("ПН")));
        }
        if (ksShown) {
            rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(r->IdAcc));
            // Anl counts from zero while the columns count from one, so _IDANL1KS_ takes Anl[0]
            // and _IDANL5KS_ takes Anl[4].
            for (int n = 1; n <= 5; ++n)
                rows->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(n), cds::Value(r->Anl[size_t(n - 1)]));
            // Both values start at 0 and stay so without a console, and the range check then skips
            // the write. A valid default replaces the analytic just copied from the register: slot
            // 3 overwrites _IDANL3KS_.
            int slot = 0, kosgu = 0;
            if (console)
                console->DefaultKOSGUForAccount(r->IdAcc, ctAnalitFrameEltKS->KOSGUSide == QStringLiteral("1"), slot, kosgu);
            if (slot >= 1 && slot <= 5 && kosgu != 0)
                rows->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(slot), cds::Value(kosgu));
        }
        // The register keeps its amounts in ten-thousandths; the VAT is at the contract's rate.
        const double pay = MoneyToDouble(r->SumPay);
        // QHash::value gives a default-constructed entry for a contract that is not in the table,
        // so no separate check is needed. The row's basis link is rewritten only when the contract
        // has a last document.
        const TDocument::TContractVat contract = rates.value(r->IdDog);
        if (contract.LastDocumentId != 0)
            rows->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(contract.LastDocumentId));
        const double rate = contract.Rate;
        const double vat = IncludedTaxAmount(pay, rate);
        // If 1200 is paid and the VAT in it is 200, the row gets 1200 when the journal marks VAT
        // as included and 1000 otherwise. _NDS_ is 200 in both cases.
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(included ? pay : RoundByFactor(100, pay - vat)));
        rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(vat));
        RowPageActive = true;
        rows->Post();
        first = false;
    }
    rows->SetControlsEnabled(true);
    Modified = true;
    cmdCheckSumInDocumentExecute();
}

// Receives the answers of other windows as events on the form. Both kinds handled here end with
// true and do not reach the base, even when nothing could be imported.
bool TD0701DocForm::event(QEvent* e)
{
    if (e->type() == TSettlementMessage::TypeOf(kMsgSettlementsToDocument)) {
        // A register window closed before its answer arrived changes nothing.
        if (auto* w = qobject_cast<TRegisterKAGForm*>(static_cast<TSettlementMessage*>(e)->Sender.data()); w && w->Register_)
            WMFillFromRegister(w->Register_->RowsToPay());
        return true;
    }
    if (e->type() == TDocBasisChosenEvent::EventType) {
        // LParam tells which frame the choice was made in: 0 is the row's basis document, any
        // other value the payment document.
        if (static_cast<TDocBasisChosenEvent*>(e)->LParam == 0)
            ImportRowBasisDocument();
        else
            ImportPaymentDocument();
        return true;
    }
    return TCustomDocumentForm::event(e);
}

// Prepares the choice fields at the moment they get the focus, because the row's counterparty and
// direction may have changed since the last time.
bool TD0701DocForm::eventFilter(QObject* watched, QEvent* e)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (e->type() == QEvent::FocusIn && rows) {
        const int party = RowId(rows, "_IDKAG_");
        // Limits both document lists to the row's counterparty: for id 15 the condition is
        // "IDKAG_=15". Without a counterparty the condition is cleared.
        for (TDocChoiceFrame* f : {ctDocChoiceFrameDocOsn, ctDocChoiceFramePpOsn})
            if (watched == f->ctDBEdit)
                f->Condition = party != 0 ? QStringLiteral("IDKAG_=") + QString::number(party) : QString();
        if (watched == ctDocChoiceFrameDocOsn->ctDBEdit)
            ctDocChoiceFrameDocOsn->DocKinds = BasisKinds(RowIsOutgoing());
        if (watched == ctRefChoiceFrameLS->ctDBEdit)
            RestrictChoiceToOwner(ctRefChoiceFrameLS, RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
    }
    if (e->type() == QEvent::FocusOut && rows) {
        if (watched == ctRefChoiceFrameKAG->ctDBEdit)
            SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), true);
        // The payment document's text is filled in only while the field is still empty, so text
        // already entered there is not overwritten.
        if (watched == ctDocChoiceFramePpOsn->ctDBEdit && rows->RecordCount() > 0 && !rows->ctClientDataSet1->ReadOnly() &&
            Text(rows->GetFieldValue(QStringLiteral("_PLDOCPRIH_"))).isEmpty() && RowId(rows, "_IDPPOSN_") != 0)
            WriteValue(rows, QStringLiteral("_PLDOCPRIH_"), cds::Value(ctDocChoiceFramePpOsn->DisplayText()));
    }
    // The filter only reacts to the focus events and does not swallow them; the base and the field
    // still receive them.
    return TCustomDocumentForm::eventFilter(watched, e);
}
