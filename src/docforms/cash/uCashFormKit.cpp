/*
 * Shared helpers for document forms that deal with cash and settlements: building edits, reference
 * frames, buttons and the command table, recalculating VAT and totals, taking sums from a basis
 * document, and opening the settlements register and the reconciliation act. The helpers keep no
 * state of their own; they work on the form passed in and on its document's data sets, and writes
 * go through an edit and post pair. The two register openers follow one path: bring an already
 * open window forward, or else create the register object, fill its selection, show it and post it
 * a message to fill itself.
 */
#include "docforms/cash/uCashFormKit.h"

#include "docforms/base/uCustomDocumentForm.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uRegisterKAGSverkaForm.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"
#include "core/util/uAmounts.h"
#include "core/util/uTextUtils.h"
#include "core/util/uWindowNames.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLineEdit>
#include <QVBoxLayout>

namespace CashFormKit {

QString Text(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

bool Flag(const cds::Value& v)
{
    // Only the trimmed text "1" counts as set; an empty value, "0" or any other text is false.
    return Text(v) == QStringLiteral("1");
}

bool HasColumn(TDnDataSet* set, const QString& column)
{
    return set && set->Columns.FindByName(column);
}

void WriteValue(TDnDataSet* set, const QString& key, const cds::Value& value)
{
    // An equal value is not written again, so the record is not put into edit and posted for
    // nothing. A null or read-only set is passed over silently.
    if (!set || set->ctClientDataSet1->ReadOnly() || set->GetFieldValue(key) == value)
        return;
    set->Edit();
    set->SetFieldValue(key, value);
    set->Post();
}

QLineEdit* AddEdit(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Without a layout the edit is still created as a child of the parent, but the caption is not
    // used and the caller has to place it.
    if (layout)
        layout->addRow(caption, e);
    return e;
}

TRefChoiceFrame* AddRefFrame(QWidget* parent, QFormLayout* layout, const char* name, const QString& caption,
                             TDnDataSet* set, const QString& column, const QString& bookKey)
{
    auto* frame = new TRefChoiceFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    if (layout)
        layout->addRow(caption, frame);
    // A set that is null or lacks the column leaves the frame visible but disabled and without a
    // data source, so the form keeps its shape and the caller still gets a usable pointer.
    if (!HasColumn(set, column)) {
        frame->setEnabled(false);
        return frame;
    }
    // The given book is only a fallback: it applies when the column's own TypeTXT property is
    // blank. It is set before the data source and Init, which come last.
    if (!bookKey.isEmpty() && set->GetFieldProperty(QStringLiteral("TypeTXT"), column).trimmed().isEmpty())
        frame->RefTableKey = bookKey;
    frame->SetDataSource(set, column);
    frame->Init();
    return frame;
}

QList<TDocFormCommand> DocumentCommands(TCustomDocumentForm* form, const QList<TDocFormCommand>& extra,
                                        const QString& printCaption)
{
    QList<TDocFormCommand> table = StandardTableCommands(form);
    // The order of appending is the order of the table: the standard table commands, the sum
    // check, the form's own extras, then printing and the rest. The handler captures the form by
    // pointer, so the commands must not outlive it.
    table << StandardCommand("cmdCheckSumInDocument", 3, 0, [form] { RecalcRowsVatAndTotals(form); },
                             form->cmdCustomCheckSumInDocument);
    table << extra;
    TDocFormCommand print = StandardCommand(form, "cmdPrintDocument", 5, 30);
    // An empty caption keeps the standard one.
    if (!printCaption.isEmpty())
        print.Caption = printCaption;
    table << print << StandardCommand(form, "cmdAbout", 5, 50) << StandardCommand(form, "cmdEntries", 6, 41)
          << StandardCommand(form, "cmdPrintBuhSpravka", 6, 31);
    return table;
}

void RecalcRowsVatAndTotals(TCustomDocumentForm* form)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    if (rows && rows->RecordCount() > 0 && !rows->ctClientDataSet1->ReadOnly()) {
        cds::ClientDataSet* c = rows->ctClientDataSet1;
        // The loop below moves the cursor through all rows, so the user's place is remembered
        // first and the controls are switched off to keep them from following each step.
        const cds::Bookmark mark = c->GetBookmark();
        rows->SetControlsEnabled(false);
        for (c->First(); !c->Eof(); c->Next()) {
            // Works on the row the cursor stands on, which is why the loop moves the data set
            // itself.
            form->RecalcVAT(true, false);
            // Posts only a row that the recalculation left in editing; an untouched row is still
            // in browse state and has nothing to post.
            if (c->State() != cds::DataSetState::Browse)
                rows->Post();
        }
        if (c->BookmarkValid(mark))
            c->GotoBookmark(mark);
        rows->SetControlsEnabled(true);
    }
    // The totals come after the rows, since they have to see the new row sums. They are
    // recalculated and shown even when there are no rows or the rows are read-only.
    form->RecalcDocumentTotals(false);
    form->ShowValues();
}

void SetSideMarks(TCustomDocumentForm* form, bool debitIsDebit, bool headerToo)
{
    // The two marks are always opposite: with debitIsDebit the debit frames get "1" and the credit
    // frames "0", without it the reverse. The header frames keep their marks unless headerToo is
    // set.
    const QString debit = debitIsDebit ? QStringLiteral("1") : QStringLiteral("0");
    const QString credit = debitIsDebit ? QStringLiteral("0") : QStringLiteral("1");
    form->ctAnalitFrameEltBS->KOSGUSide = debit;
    form->ctAnalitFrameEltKS->KOSGUSide = credit;
    if (headerToo) {
        form->ctAnalitFrameBS->KOSGUSide = debit;
        form->ctAnalitFrameKS->KOSGUSide = credit;
    }
}

void FollowIdle(TCustomDocumentForm* form, TDocFormCommands* commands, QLineEdit* rowVat)
{
    if (!commands)
        return;
    commands->Idle(form->IsActiveWindow(), form->ctDBGrid);
    commands->SyncButtons();
    // The row's VAT edit is open only while VAT is not set by the operation; forms without such an
    // edit pass null.
    if (rowVat)
        rowVat->setEnabled(!form->VATByOperation);
}

bool SimplifiedTaxEntity(TCustomDocumentForm* form)
{
    TAppConsole* console = AppConsole();
    // Without a console, a document or its journal record the entity cannot be found, and the
    // answer is false.
    if (!console || !form->Document || !form->Document->JournalRecord)
        return false;
    const int entity = RefIdOf(form->Document->JournalValue(QStringLiteral("_IDURL_")));
    return Flag(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOUSN_")));
}

void TakeSimplifiedTaxKind(TCustomDocumentForm* form)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    // Writes to the current row only, and only if the rows have the column. The cheap checks stand
    // first, so the entity's option is looked up last.
    if (rows && rows->RecordCount() > 0 && HasColumn(rows, QStringLiteral("VIDUCH_")) && SimplifiedTaxEntity(form))
        WriteValue(rows, QStringLiteral("_VIDUCH_"), cds::Value(QStringLiteral("ПН")));
}

void RecalcRowVatOnLeaving(TCustomDocumentForm* form, const QList<QLineEdit*>& edits, bool fillWhenEmpty)
{
    for (QLineEdit* e : edits)
        QObject::connect(e, &QLineEdit::editingFinished, form, [form, fillWhenEmpty] {
            TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
            form->RecalcVAT(true, fillWhenEmpty);
            // The recalculation may leave the row in editing or inserting; it is posted before the
            // values are shown again.
            if (rows && rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
                rows->Post();
            form->ShowValues();
        });
}

TBasisSums BasisSums(const TBasisSums& own, bool ownVatIncluded, double ownRate, const TBasisSums& basis,
                     bool basisVatIncluded, double basisRate)
{
    // Converts through the common currency: times the basis rate, divided by the own rate. A rate
    // of 0 counts as 1, which also avoids a division by zero.
    auto convert = [&](double amount) {
        if (basisRate != 0)
            amount *= basisRate;
        if (ownRate != 0)
            amount /= ownRate;
        return RoundByFactor(100, amount);
    };
    // Each figure is judged separately: a non-zero own value stays, and only a zero one is taken
    // from the basis.
    TBasisSums result = own;
    if (own.Sum == 0) {
        // The sum is first brought to the own VAT convention, then converted. A basis of 1200
        // including 200 VAT at rate 1, taken into a document without included VAT at rate 2, gives
        // 1200 - 200 = 1000 and then 500; the VAT becomes 100.
        double sum = basis.Sum;
        if (!basisVatIncluded && ownVatIncluded)
            sum += basis.Vat;
        else if (basisVatIncluded && !ownVatIncluded)
            sum -= basis.Vat;
        result.Sum = convert(sum);
    }
    // The count is a quantity, so it is copied without currency conversion.
    if (own.Count == 0)
        result.Count = basis.Count;
    if (own.Vat == 0)
        result.Vat = convert(basis.Vat);
    return result;
}

QString CounterpartyMismatchText()
{
    return PadCenter(QStringLiteral("Импорт из документа невозможен!"), 40, QStringLiteral(" ")) + QLatin1Char('\r') +
           QStringLiteral("Несовпадение реквизита 'контрагент!'");
}

std::unique_ptr<TDnDataSet> BookElement(const QString& tableKey, int id)
{
    // Null stands for every failure alike: no id, a set that is not ready, a condition that is
    // refused, or no matching record. Otherwise the caller owns the set, which stands on the found
    // record.
    if (id == 0)
        return nullptr;
    auto set = std::make_unique<TDnDataSet>(nullptr, tableKey);
    if (!set->IsReady || !set->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="),
                                                  QStringLiteral("and"), true) ||
        set->RecordCount() == 0)
        return nullptr;
    set->First();
    return set;
}

cds::Value BookValue(const QString& tableKey, int id, const QString& key)
{
    std::unique_ptr<TDnDataSet> element = BookElement(tableKey, id);
    // An element that is not found gives an empty value. The set is freed on return, so each call
    // opens the book again; use BookElement to read several fields.
    return element ? element->GetFieldValue(key) : cds::Value();
}

void TakeBasisJournalSums(TDnDataSet* journal, TDocument* basis)
{
    auto value = [](TDnDataSet* set, const char* key) { return set->GetFieldValue(QString::fromLatin1(key)); };
    // Both journal records must exist here. The basis record is only read; all results are
    // computed before the target goes into edit.
    TDnDataSet* from = basis->JournalRecord;
    const TBasisSums result =
        BasisSums({value(journal, "_DOCSUM_").toDouble(), value(journal, "_DOCCOL_").toDouble(), value(journal, "_DOCNDS_").toDouble()},
                  Flag(value(journal, "_ISVTCNDS_")), value(journal, "_CURS_").toDouble(),
                  {value(from, "_DOCSUM_").toDouble(), value(from, "_DOCCOL_").toDouble(), value(from, "_DOCNDS_").toDouble()},
                  Flag(value(from, "_ISVTCNDS_")), value(from, "_CURS_").toDouble());
    journal->Edit();
    journal->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(result.Sum));
    journal->SetFieldValue(QStringLiteral("_DOCCOL_"), cds::Value(result.Count));
    journal->SetFieldValue(QStringLiteral("_DOCNDS_"), cds::Value(result.Vat));
    journal->Post();
}

QPushButton* AddBottomButton(TCustomDocumentForm* form, const char* name, const QString& caption, int at)
{
    auto* b = new QPushButton(caption, form->ctPanelBottom);
    b->setObjectName(QString::fromLatin1(name));
    // The position counts within the panel's horizontal layout. With another kind of layout the
    // button exists as a child of the panel but is not placed.
    if (auto* bottom = qobject_cast<QHBoxLayout*>(form->ctPanelBottom->layout()))
        bottom->insertWidget(at, b);
    return b;
}

TDocFormCommand OwnCommand(const char* name, const QString& caption, std::function<void()> handler)
{
    return TDocFormCommand{name, caption, QString(), QString(), 4, 0, std::move(handler), nullptr};
}

QWidget* WindowNamed(const QString& name)
{
    // MDI children are searched first, then top-level windows, so a register is found whichever
    // way it is shown.
    if (QWidget* w = FindMDIChildHandle(name, false))
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

void BringForward(QWidget* window)
{
    if (!window)
        return;
    ActivateOpenWindow(QString(), QString(), QString(), QString(), window->objectName());
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

// The selection both registers share: legal entity, sector, budget code, source of finance,
// counterparty, contract, currency and account.
template <typename Register>
void SetSelection(Register* reg, TCustomDocumentForm* form, const TSettlementsQuery& q)
{
    TDnDataSet* journal = form->Document->JournalRecord;
    // The budget code and the contract come from the credit frame's analytics; without a frame or
    // its data set both are 0. The other values come from the journal record and the query, so the
    // journal must exist.
    const bool frame = q.CreditFrame && q.CreditFrame->DataSet();
    reg->ChooseMode = true;
    reg->CallerWindow = form;
    reg->IdUrl = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    reg->IdUa = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_")));
    reg->IdKbk = frame ? q.CreditFrame->AnalitValueOf(QStringLiteral("СПРАВОЧНИК.КБК")) : 0;
    reg->IFin = Text(journal->GetFieldValue(QStringLiteral("_IFIN_")));
    reg->IdKag = q.Party;
    reg->IdDog = frame ? q.CreditFrame->AnalitValueOf(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")) : 0;
    reg->IdCur = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDCUR_")));
    reg->IdAcc = q.Account;
}

}  // namespace

void OpenSettlementsRegister(TCustomDocumentForm* form, TRegisterLink<TRegisterKAG>& link, const TSettlementsQuery& query)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    if (!journal)
        return;
    // The name is built from the form's object name, so forms with different names get separate
    // registers, while a second request from the same form finds the open one.
    const QString name = form->objectName() + QStringLiteral("_REGISTER_KAG");
    if (QWidget* open = link.Window() ? link.Window() : WindowNamed(name)) {
        BringForward(open);
        return;
    }
    auto* reg = new TRegisterKAG(form, QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"));
    if (!reg->Loaded) {
        delete reg;
        return;
    }
    reg->WindowName = name;
    // An explicit setting name or filter in the query wins; otherwise the direction decides. An
    // outgoing query gets the RASHOD name and filter "2", an incoming one PRIHOD and "1".
    reg->SaveFormName = !query.SaveFormName.isEmpty() ? query.SaveFormName
                        : query.Outgoing              ? QStringLiteral("REGISTER_KAG_SELECTION_RASHOD")
                                                      : QStringLiteral("REGISTER_KAG_SELECTION_PRIHOD");
    reg->FltrType = !query.FltrType.isEmpty() ? query.FltrType : query.Outgoing ? QStringLiteral("2") : QStringLiteral("1");
    SetSelection(reg, form, query);
    // The period has no start date and ends at the document's own date and time.
    reg->BDate = QDate();
    reg->EDate = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    reg->ETime = Text(journal->GetFieldValue(QStringLiteral("_DOCTIME_")));
    reg->DocSum = query.Amount;
    // The selection has to be complete before the form is shown. If showing fails, the register is
    // still ours and is deleted here.
    if (!TRegisterKAGForm::ShowForm(reg, QString())) {
        delete reg;
        return;
    }
    QWidget* window = WindowNamed(name);
    // The link is set only after a successful show, so it never holds a register that was deleted
    // above. The fill message is posted last, once the window can be found by name.
    link.Set(reg, window);
    PostSettlementMessage(window, kMsgSettlementsFill, form);
}

void OpenReconciliationAct(TCustomDocumentForm* form, const TSettlementsQuery& query)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    if (!journal)
        return;
    const QString name = form->objectName() + QStringLiteral("_REGISTER_KAGSVERKA");
    // No link is kept for the act, so the window name is the only way to notice that it is already
    // open.
    if (QWidget* open = WindowNamed(name)) {
        BringForward(open);
        return;
    }
    auto* act = new TRegisterKAGSverka(form, QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"));
    if (!act->Loaded) {
        delete act;
        return;
    }
    act->WindowName = name;
    act->SaveFormName = QStringLiteral("REGISTER_KAGSVERKA_SELECTION_13");
    SetSelection(act, form, query);
    const QDate date = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    // The act runs from 1 January of the document's year to today: a document of 17 May 2023
    // starts it at 1 January 2023. Without a valid document date the current year is used.
    act->BDate = QDate(date.isValid() ? date.year() : QDate::currentDate().year(), 1, 1);
    act->EDate = QDate::currentDate();
    if (!TRegisterKAGSverkaForm::ShowForm(act, QString())) {
        delete act;
        return;
    }
    PostSettlementMessage(WindowNamed(name), kMsgSettlementsFill, form);
}

}  // namespace CashFormKit
