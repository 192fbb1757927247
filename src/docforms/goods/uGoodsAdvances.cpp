/*
 * Offsets advances against a goods document: it lists the open balances of the advance account in
 * the document's Extra1 table, spreads the document's amount over those of its own contract and
 * checks what the user then types. BuildAdvancesGroup binds the grid, its event object and the
 * bottom buttons; CheckAvans refills the table through AdvanceAccount, the bookkeeping totals and
 * Allocate, and raises the header's _ISZAVANS_. Leaving the grid runs LeaveAdvancesGrid, which
 * refuses through CheckOffsets. Nothing is kept here between calls: the state is in the form and
 * its document's Header, JournalRecord and Extra1. Sums are compared as whole kopecks, so
 * fractions of a double can't upset a comparison.
 */
#include "docforms/goods/uGoodsAdvances.h"

#include "docforms/goods/uD1301DocForm.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "docforms/cash/uCashFormKit.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "engine/settlements/uRegisterKAG.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include <algorithm>
#include <memory>

namespace GoodsAdvances {

namespace {

using CashFormKit::HasColumn;
using CashFormKit::Text;

const QString kCaption = QStringLiteral("Режим зачета аванса");

// Turns an amount into whole kopecks: 1500.50 becomes 150050. The final llround matters because
// the product may come out a hair below the whole number, and a plain cast would then lose a
// kopeck.
qint64 Kopecks(double value)
{
    return std::llround(RoundByFactor(100, value) * 100);
}

// Null when the form has no document or the document has no such table; callers test for it before
// touching the records.
TDnDataSet* Extra(TD1301DocForm* form)
{
    return form->Document ? form->Document->Extra1 : nullptr;
}

// The records of the advances table, in the grid's order.
std::vector<TAdvance> Advances(TDnDataSet* extra, int contractPlace)
{
    // The walk moves the table's cursor to the end and does not bring it back, so a caller that
    // needs the current record must note it first.
    std::vector<TAdvance> result;
    cds::ClientDataSet* c = extra->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        TAdvance a;
        // A contractPlace of 0 means the caller has no use for contracts; Contract is then 0 in
        // the whole result.
        a.Contract = contractPlace > 0 ? RefIdOf(extra->GetFieldValue(QStringLiteral("_IDANL%1BS_").arg(contractPlace))) : 0;
        a.Open = Kopecks(extra->GetFieldValue(QStringLiteral("_SUMAV_")).toDouble());
        a.Offset = Kopecks(extra->GetFieldValue(QStringLiteral("_SUM_")).toDouble());
        result.push_back(a);
    }
    return result;
}

// The cells of every column but the amount to offset are shown, not typed.
class TShownOnly : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With no editor created the cell can't be typed into, while the view can still select it and
    // move through it.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// The advances grid's keys and its leaving.
class TAdvancesGridEvents : public QObject
{
public:
    // A child of the form, found again by its object name: Detach looks for exactly this string,
    // so the two must change together.
    explicit TAdvancesGridEvents(TD1301DocForm* form) : QObject(form), FForm(form)
    {
        setObjectName(QStringLiteral("GoodsAdvancesEvents"));
    }
    // Returning true swallows the key before the grid sees it. Keys not handled here, and events
    // of other objects, go on to the base class.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        TDnDBGrid* grid = FForm->ctDBGridOther;
        if (watched != grid)
            return QObject::eventFilter(watched, e);
        TDnDataSet* extra = Extra(FForm);
        if (e->type() == QEvent::KeyPress && extra) {
            auto* key = static_cast<QKeyEvent*>(e);
            cds::ClientDataSet* c = extra->ctClientDataSet1;
            if (key->key() == Qt::Key_Down) {
                grid->SetReadOnly(c->ReadOnly());
                // The records come from the fill only: no new one below the last.
                if (c->IsEmpty() || c->RecNo() == c->RecordCount())
                    return true;
            }
            // Insert and Ctrl+Delete are swallowed for the same reason: the set of rows belongs to
            // the fill, and the user changes just the amounts in it.
            if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
                return true;
            // Tab at the end of the row leaves the grid for the offset check box, or for the
            // bottom panel when that box is hidden or disabled. The focus change that follows sets
            // off the check of the amounts.
            if (key->key() == Qt::Key_Tab && grid->SelectedIndex() == grid->ColumnCount()) {
                if (FForm->ctDBCheckBoxIsZAvans && FForm->ctDBCheckBoxIsZAvans->isVisible() && FForm->ctDBCheckBoxIsZAvans->isEnabled())
                    FForm->ctDBCheckBoxIsZAvans->setFocus(Qt::TabFocusReason);
                else if (FForm->ctPanelBottom)
                    FForm->ctPanelBottom->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

    // The focus left the grid (or its cell editor) for another control: the amounts are checked,
    // and a refusal brings the focus back.
    void FocusChanged(QWidget* old, QWidget* now)
    {
        TDnDBGrid* grid = FForm->ctDBGridOther;
        auto inGrid = [grid](QWidget* w) { return w && (w == grid || grid->isAncestorOf(w)); };
        // No check is made when the application loses the focus (now is null), when focus moves
        // between the grid and its cell editor, or when it goes to another window. FChecking stops
        // re-entry, since the refusal's message box itself moves the focus while the check is
        // still running.
        if (!now || FChecking || !Extra(FForm) || !inGrid(old) || inGrid(now) || now->window() != FForm->window())
            return;
        FChecking = true;
        const bool pass = LeaveAdvancesGrid(FForm);
        FChecking = false;
        if (!pass) {
            QPointer<TDnDBGrid> g(grid);
            // The focus is still changing at this point, so giving it back waits for the event
            // loop. The timer's context and the QPointer both cover a grid destroyed in the
            // meantime.
            QTimer::singleShot(0, grid, [g] {
                if (g)
                    g->setFocus();
            });
        }
    }

private:
    // Not owned; the form is this object's parent and outlives it.
    TD1301DocForm* FForm;
    bool FChecking = false;
};

}  // namespace

// Goes down the list in order, taking from each advance of the document's contract as much as is
// left, until nothing is. A negative advance is taken whole and raises what is left: 10000 kopecks
// over 3000, -1000 and 9000 gives 3000, -1000 and 8000. Advances of other contracts, and those
// after the amount runs out, keep the Offset they came with, so the caller passes them in with
// zero.
void Allocate(std::vector<TAdvance>& advances, qint64 amount, int documentContract)
{
    qint64 left = amount;
    for (TAdvance& a : advances) {
        if (left == 0)
            break;
        if (a.Contract != documentContract)
            continue;
        a.Offset = std::min(left, a.Open);
        left -= a.Offset;
    }
}

// An empty string means the offsets pass. On refusal, row receives the zero-based index of the
// offending advance, or -1 when the total is at fault; on success it is left untouched, and it may
// be null.
QString CheckOffsets(const std::vector<TAdvance>& advances, double documentAmount, int* row)
{
    qint64 total = 0;
    for (size_t i = 0; i < advances.size(); ++i) {
        const TAdvance& a = advances[i];
        // The limit follows the sign of the advance: 1200 against 1000 is refused, and so is -1200
        // against -1000.
        if ((a.Open > 0 && a.Offset > a.Open) || (a.Open < 0 && a.Offset < a.Open)) {
            if (row)
                *row = int(i);
            return QStringLiteral("Сумма к зачету (в строке сетки) превышает сумму аванса!");
        }
        total += a.Offset;
    }
    // A negative document amount skips the comparison with the total; the row limits above still
    // hold.
    if (documentAmount >= 0 && Kopecks(documentAmount) < total) {
        if (row)
            *row = -1;
        return QStringLiteral("Сумма к зачету превышает сумму по документу!");
    }
    return QString();
}

// The amount to be paid, VAT included. _DOCNDS_ is added unless _ISVTCNDS_ is "1", when the sum
// already contains it: 1000 with VAT of 200 gives 1200 in the first case and 1000 in the second.
// Without a journal record it is 0.
double DocumentAmount(TD1301DocForm* form)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    if (!journal || journal->RecordCount() == 0)
        return 0;
    double amount = journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
    if (Text(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))) != QStringLiteral("1"))
        amount += journal->GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble();
    return amount;
}

// Finds the advance account that pairs with the header's settlement account in the book of advance
// postings. For a receipt the settlement account is sought on the debit side and the credit side
// is returned; for a disposal the other way round. 0 means there is no settlement account or no
// matching posting.
int AdvanceAccount(TD1301DocForm* form)
{
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    if (!header || header->RecordCount() == 0)
        return 0;
    const int settlement = RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCKS_")));
    if (settlement == 0)
        return 0;
    const QString own = form->IsReceipt ? QStringLiteral("_IDDEBET_") : QStringLiteral("_IDCREDIT_");
    const QString other = form->IsReceipt ? QStringLiteral("_IDCREDIT_") : QStringLiteral("_IDDEBET_");
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"), -1, false, false);
    if (!book.IsReady || !book.AddFieldCondition(own, cds::Value(settlement), QStringLiteral("="), QStringLiteral("and"), true))
        return 0;
    // Several postings may match; the order by _CODE_ makes the choice among them definite, as the
    // first usable one is returned.
    book.SetIndexFields(QStringLiteral("_CODE_"));
    cds::ClientDataSet* c = book.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (Text(book.GetFieldValue(QStringLiteral("_ELEMENT_"))) == QStringLiteral("0") ||
            Text(book.GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1"))
            continue;
        return RefIdOf(book.GetFieldValue(other));
    }
    return 0;
}

// Deleting the event object removes its event filter and its connection to the application's
// focusChanged, so focus changes no longer reach LeaveAdvancesGrid. Does nothing when the group
// was not built.
void Detach(TD1301DocForm* form)
{
    delete form->findChild<QObject*>(QStringLiteral("GoodsAdvancesEvents"), Qt::FindDirectChildrenOnly);
}

// Three things must hold together: the document has the extra table, its header has the ISZAVANS_
// column, and the chosen operation has _ISZAVANS_ set to "1".
bool AdvancesShown(TD1301DocForm* form)
{
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    return Extra(form) && HasColumn(header, QStringLiteral("ISZAVANS_")) &&
           Text(form->OperationValue(QStringLiteral("_ISZAVANS_"))) == QStringLiteral("1");
}

// Shows or hides the group by the current operation, so it has to run again when the operation
// changes. The check box and the grid are expected to exist whenever the group box does.
void ShowAdvancesGroup(TD1301DocForm* form)
{
    if (!form->ctGroupBoxZAvans)
        return;
    const bool shown = AdvancesShown(form);
    form->ctGroupBoxZAvans->setVisible(shown);
    form->ctDBCheckBoxIsZAvans->setVisible(shown);
    TDnDataSet* extra = Extra(form);
    if (extra)
        form->ctDBGridOther->SetReadOnly(extra->ctClientDataSet1->ReadOnly());
}

// Tells whether the offset may be made now. A header already marked with _ISZAVANS_ "1" refuses,
// so a finished offset is not rebuilt over the user's amounts until the mark is taken off. The
// page holding the grid must also be the current one.
bool CheckAvansAllowed(TD1301DocForm* form)
{
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    if (!AdvancesShown(form) || !header || header->RecordCount() == 0 || form->HeaderReadOnly())
        return false;
    if (Text(header->GetFieldValue(QStringLiteral("_ISZAVANS_"))) == QStringLiteral("1"))
        return false;
    return form->ctPageControl && form->ctPageControl->currentWidget() == form->ctTabSheetInfo;
}

// Called once for a form whose controls and Commands already exist: a second call would add
// another event object, another "Расчеты" action and another pair of buttons.
void BuildAdvancesGroup(TD1301DocForm* form)
{
    TDnDataSet* extra = Extra(form);
    TDnDBGrid* grid = form->ctDBGridOther;
    if (grid && extra) {
        grid->SetDataSet(extra->ctClientDataSet1);
        // The table is kept in the order of the contracts.
        extra->SetIndexFields(QStringLiteral("_IDDOG_"));
        grid->ClearColumns();
        for (const char* column : {"IDDOG_", "IDSFAV_", "SUMAV_", "SUM_", "IDACCBS_"}) {
            const QString name = QString::fromLatin1(column);
            const QString shown = QStringLiteral("IDDESCR_") + name;
            // A reference column is shown by its description where there is one: IDDOG_ is first
            // tried as IDDESCR_IDDOG_, and the bare column is added if that fails.
            if (name.startsWith(QLatin1String("ID")) && grid->AddColumn(shown, 200))
                continue;
            grid->AddColumn(name, 0);
        }
        // Delegates are set by column number, so this has to follow the adding of the columns.
        // SUM_ keeps the grid's own delegate and stays editable.
        auto* shownOnly = new TShownOnly(grid);
        if (cds::TableModel* model = grid->Model())
            for (int c = 0; c < model->columnCount(); ++c)
                if (cds::Field* f = model->FieldOfColumn(c); f && f->FieldName() != QStringLiteral("SUM_"))
                    grid->setItemDelegateForColumn(c, shownOnly);
        auto* events = new TAdvancesGridEvents(form);
        grid->installEventFilter(events);
        // The event object is the connection's receiver, so Qt drops the connection when Detach
        // deletes it.
        QObject::connect(qApp, &QApplication::focusChanged, events, &TAdvancesGridEvents::FocusChanged);
    }
    // "Расчеты" is a command of the form's own, reached by its button only.
    auto* settlements = new QAction(QStringLiteral("Расчеты"), form);
    settlements->setObjectName(QStringLiteral("cmdRegisterKAG"));
    form->addAction(settlements);
    QObject::connect(settlements, &QAction::triggered, form, [form] { OpenSettlements(form); });
    if (form->ctPanelBottom && form->ctPanelBottom->layout()) {
        QAction* offset = form->Commands ? form->Commands->Action(QStringLiteral("cmdCheckAvans")) : nullptr;
        for (auto [name, caption, a] : {std::tuple{"ctBitBtnCheckAvans", "Зачет аванса", offset},
                                        std::tuple{"ctBitBtnRegisterKAG", "Расчеты", settlements}}) {
            QPushButton* button = CashFormKit::AddBottomButton(form, name, QString::fromUtf8(caption),
                                                               form->ctPanelBottom->layout()->count());
            // A button without an action is still placed on the panel, but clicking it does
            // nothing.
            if (!a)
                continue;
            button->setToolTip(a->toolTip());
            QObject::connect(button, &QPushButton::clicked, a, &QAction::trigger);
            // The button mirrors the action's enabled state from here on. The signal tells of
            // later changes only, hence the explicit setEnabled after it.
            QObject::connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
            button->setEnabled(a->isEnabled());
        }
    }
    ShowAdvancesGroup(form);
}

// Rebuilds the advances table from the balances at the document's date and time, spreads the
// document's amount and marks the header. The old rows go first, so a return for want of an
// account or its analytics leaves the table empty and the mark as it was.
void CheckAvans(TD1301DocForm* form)
{
    TDocument* doc = form->Document;
    TDnDataSet* extra = Extra(form);
    TDnDataSet* header = doc ? doc->Header : nullptr;
    TDnDataSet* journal = doc ? doc->JournalRecord : nullptr;
    if (!extra || !header || !journal || header->RecordCount() == 0 || extra->ctClientDataSet1->ReadOnly())
        return;
    // Its destructor puts the focus on the grid at whichever return ends the function from here
    // on, after any message box.
    struct TFocusGrid
    {
        TD1301DocForm* Form;
        ~TFocusGrid()
        {
            if (Form->ctDBGridOther && Form->ctDBGridOther->isVisible())
                Form->ctDBGridOther->setFocus();
        }
    } focus{form};
    // The document's currency, or the general option's when the journal record has none.
    int currency = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCUR_")));
    if (currency == 0)
        if (TAppConsole* console = AppConsole())
            currency = console->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    // The table is built anew.
    cds::ClientDataSet* c = extra->ctClientDataSet1;
    // A record still being edited is dropped, not posted: it is about to be deleted with the rest.
    if (c->State() != cds::DataSetState::Browse)
        c->Cancel();
    extra->SetControlsEnabled(false);
    // There is no Next here because Delete leaves the cursor on the following record; a Next would
    // skip every second row.
    for (c->First(); !c->Eof();)
        c->Delete();
    extra->SetControlsEnabled(true);
    form->Modified = true;

    int working[5];
    for (int k = 0; k < 5; ++k)
        working[k] = RefIdOf(header->GetFieldValue(QStringLiteral("_IDANL%1KS_").arg(k + 1)));
    const int advanceAccount = AdvanceAccount(form);
    if (advanceAccount == 0) {
        const int settlement = RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCKS_")));
        const QString code = settlement ? AccountCodeById(settlement).trimmed() : QString();
        ShowMessageBox(QStringLiteral("Не определен счет аванса для ") + (code.isEmpty() ? QStringLiteral("0") : code), kCaption,
                       MB_ICONERROR);
        form->ShowValues();
        return;
    }
    TAccount account;
    account.SetAccountId(advanceAccount);
    const int kosgu = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    const int party = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    const int contractPlace = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // SubcontoIndexByKey gives places counted from 1, with 0 for an analytic the account lacks.
    // The second invoice book is tried when the account doesn't use the first.
    int invoice = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СЧЕТА_ФАКТУРЫ"));
    if (invoice == 0)
        invoice = account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ"));
    // Without these two places the balances can't be sought by counterparty and contract, and the
    // index place - 1 below would be -1.
    if (party == 0 || contractPlace == 0) {
        form->ShowValues();
        return;
    }
    // КОСГУ and the invoice are cleared so that the header's values for them do not go into the
    // query; the invoice of each balance is read from the result instead.
    if (kosgu > 0)
        working[kosgu - 1] = 0;
    if (invoice > 0)
        working[invoice - 1] = 0;

    // The contracts: the document's own, then the counterparty's advance contracts.
    QList<int> contracts;
    const int own = working[contractPlace - 1];
    if (own != 0)
        contracts << own;
    const int counterparty = working[party - 1];
    if (counterparty != 0) {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), -1, false, false);
        if (book.IsReady && book.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(counterparty), QStringLiteral("="),
                                                   QStringLiteral("and"), true)) {
            cds::ClientDataSet* b = book.ctClientDataSet1;
            for (b->First(); !b->Eof(); b->Next()) {
                const int id = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
                // The document's own contract is in the list already, whether or not it is marked
                // for advances; adding it again would list its balances twice.
                if (Text(book.GetFieldValue(QStringLiteral("_ELEMENT_"))) == QStringLiteral("0") ||
                    Text(book.GetFieldValue(QStringLiteral("_DEL_"))) == QStringLiteral("1") ||
                    Text(book.GetFieldValue(QStringLiteral("_ISAVANS_"))) != QStringLiteral("1") || id == own)
                    continue;
                contracts << id;
            }
        }
    }
    // A single pass with contract 0 still looks for balances when neither the document nor the
    // counterparty offers a contract.
    if (contracts.isEmpty())
        contracts << 0;

    const int legalEntity = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    const int sector = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_")));
    const QDate date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    const QString time = Text(journal->GetFieldValue(QStringLiteral("_DOCTIME_")));
    const bool defaultCurrency = doc->IsDocDefaultCurrency();
    const cds::Value connect = journal->GetFieldValue(QStringLiteral("_ID_"));
    int npp = 0;
    for (int contract : contracts) {
        working[contractPlace - 1] = contract;
        TBookkeepingTotals totals;
        totals.Quiet = true;
        totals.ClearParams();
        totals.SetAccountById(advanceAccount);
        totals.SetAnalytics(working[0], working[1], working[2], working[3], working[4]);
        totals.SetIFinFilter(QString());
        totals.LegalEntityId = legalEntity;
        totals.SectorId = sector;
        totals.CurrencyId = currency;
        totals.TotalsType = defaultCurrency ? QString() : QStringLiteral("В");
        // The flags are true except at the place of КОСГУ: with kosgu 3 they are true, true,
        // false, true, true, and with 0 they are true throughout.
        TDnDataSet* r = totals.ClosingBalances(date, {kosgu != 1, kosgu != 2, kosgu != 3, kosgu != 4, kosgu != 5}, time);
        if (!r)
            continue;
        cds::ClientDataSet* rc = r->ctClientDataSet1;
        for (rc->First(); !rc->Eof(); rc->Next()) {
            const double debitBalance = TBookkeepingTotals::ClosingBalance(*r);
            // An advance paid to a supplier stands in debit and one received from a buyer in
            // credit, so the sign is turned for disposals: a closing balance of -500 becomes an
            // open advance of 500. Zero balances are passed over, while negative ones stay in the
            // table.
            const double balance = RoundByFactor(100, form->IsReceipt ? debitBalance : -debitBalance);
            if (balance == 0)
                continue;
            extra->Insert();
            extra->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
            extra->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
            extra->SetFieldValue(QStringLiteral("_IDDOG_"), r->GetFieldValue(QStringLiteral("_IDANL%1_").arg(contractPlace)));
            extra->SetFieldValue(QStringLiteral("_IDSFAV_"),
                                 invoice > 0 ? r->GetFieldValue(QStringLiteral("_IDANL%1_").arg(invoice)) : cds::Value(0));
            extra->SetFieldValue(QStringLiteral("_SUMAV_"), cds::Value(balance));
            extra->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(0.0));
            extra->SetFieldValue(QStringLiteral("_IDACCBS_"), r->GetFieldValue(QStringLiteral("_IDACC_")));
            // The balance's analytics are copied place by place; Advances later reads the contract
            // from _IDANLnBS_ at contractPlace.
            for (int k = 1; k <= 5; ++k)
                extra->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(k), r->GetFieldValue(QStringLiteral("_IDANL%1_").arg(k)));
            extra->Post();
        }
    }

    // The amount spread over the advances of the document's contract.
    std::vector<TAdvance> advances = Advances(extra, contractPlace);
    Allocate(advances, Kopecks(DocumentAmount(form)), own);
    size_t i = 0;
    // Matches records to the vector by position. This holds because both walks follow the same
    // index on _IDDOG_, and writing _SUM_ does not move a record in it.
    for (c->First(); !c->Eof() && i < advances.size(); c->Next(), ++i) {
        if (advances[i].Offset == 0)
            continue;
        extra->Edit();
        extra->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(double(advances[i].Offset) / 100.0));
        extra->Post();
    }
    c->First();
    // The mark is set even when no balance was found; from then on CheckAvansAllowed refuses a new
    // run.
    header->Edit();
    header->SetFieldValue(QStringLiteral("_ISZAVANS_"), cds::Value(QStringLiteral("1")));
    header->Post();
    form->ShowValues();
    form->ShowOwnChecks();
}

// Returns true when the focus may leave the grid. On refusal it shows the reason and puts the
// cursor on the offending row, or back where it was when the total is at fault.
bool LeaveAdvancesGrid(TD1301DocForm* form)
{
    TDnDataSet* extra = Extra(form);
    if (!extra)
        return true;
    cds::ClientDataSet* c = extra->ctClientDataSet1;
    // An amount still being typed is posted first, otherwise the check would read the old value.
    if (c->State() != cds::DataSetState::Browse)
        extra->Post();
    // Taken before Advances walks the table and moves the cursor.
    const int at = c->RecNo();
    int row = -1;
    const QString refusal = CheckOffsets(Advances(extra, 0), DocumentAmount(form), &row);
    if (refusal.isEmpty())
        return true;
    // The index counts from 0 and RecNo from 1: index 2 is record 3.
    if (row >= 0)
        c->SetRecNo(row + 1);
    else if (at > 0)
        c->SetRecNo(at);
    ShowMessageBox(refusal, kCaption, MB_ICONERROR);
    return false;
}

// Opens the register of settlements for the document's counterparty, settlement account and
// amount. Changes are saved first, and a failed save stops the opening.
void OpenSettlements(TD1301DocForm* form)
{
    TDocument* doc = form->Document;
    if (!doc || !doc->JournalRecord || !doc->Header)
        return;
    if (QAction* write = form->Commands ? form->Commands->Action(QStringLiteral("cmdWrite")) : nullptr) {
        // The idle handler is run by hand so that the state of cmdWrite is read after it and not
        // as the last idle moment left it.
        form->ApplicationEvents1Idle();
        if (write->isEnabled() && !form->cmdWriteExecute())
            return;
    }
    CashFormKit::TSettlementsQuery query;
    query.Outgoing = !form->IsReceipt;
    query.Party = RefIdOf(doc->JournalValue(QStringLiteral("_IDKAG_")));
    query.Account = RefIdOf(doc->HeaderValue(QStringLiteral("_IDACCKS_")));
    query.Amount = DocumentAmount(form);
    query.CreditFrame = form->ctAnalitFrameKS;
    query.SaveFormName = form->IsReceipt ? QStringLiteral("REGISTER_KAG_SELECTION_13_PRIHOD") : QStringLiteral("REGISTER_KAG_SELECTION_13_RASHOD");
    query.FltrType = QStringLiteral("0");
    CashFormKit::OpenSettlementsRegister(form, form->SettlementsRegister, query);
}

}  // namespace GoodsAdvances
