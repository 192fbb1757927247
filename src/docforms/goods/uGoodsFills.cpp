/*
 * Fills a goods document from outside sources: a text import file, the balances of the material
 * register, a basis document, a register card picked by the user and a payment line of the
 * reconciliation act. The Build functions put the controls on the form, and the windows they open
 * answer later with events. One filter object, made on first use and owned by the form, receives
 * those events and calls the matching fill, so it has to be installed before an answer arrives.
 * The fills check that the data set can be written before they touch it, and end by marking the
 * form modified and showing the values again.
 */
#include "docforms/goods/uGoodsFills.h"
#include "docforms/cash/uRegisterChoice.h"

#include "docforms/goods/uD1301DocForm.h"
#include "docforms/goods/uGoodsImport.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/registers/uRegisterForm.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uRegisterKAGSverkaForm.h"
#include <QTableWidget>
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"

#include "core/references/uAccount.h"
#include "windows/references/uRefChoiceFrame.h"
#include "core/references/uReference.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uSelectPathDialog.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace GoodsFills {

namespace {

const QString kSaleOfGoods = QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ");
const QString kControl = QStringLiteral("Контроль");

// Gives an empty string when the document, its header or the column is absent, so callers need no
// checks of their own. Columns are looked up without the leading underscore, while values are read
// with it.
QString PathKept(TD1301DocForm* form)
{
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    return header && header->Columns.FindByName(QStringLiteral("PTHIMPORT_")) ? header->GetFieldValue(QStringLiteral("_PTHIMPORT_")).toString().trimmed()
                                                                              : QString();
}

// Asks with the focus given back where it was.
int Ask(const QString& text, const QString& caption, int flags)
{
    // The focused widget is remembered before the box opens, because the box takes the focus for
    // itself.
    QWidget* focused = QApplication::focusWidget();
    const int answer = ShowMessageBox(text, caption, flags);
    if (focused)
        focused->setFocus();
    return answer;
}

}  // namespace

// Import needs a document of the sale kind with rows that can be written. ImportGrid asks this
// again itself, so a call that bypasses the command's state is stopped too.
bool ImportAllowed(TD1301DocForm* form)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    return form->Document && form->Document->Kind == kSaleOfGoods && rows && !rows->ctClientDataSet1->ReadOnly();
}

// The group is built for a document of another kind as well, but stays hidden with its button
// disabled. The path field is display only: the path changes through PickImportFile.
void BuildImportGroup(TD1301DocForm* form)
{
    QWidget* page = form->ctTabSheetInfo;
    if (!page)
        return;
    auto* group = new QGroupBox(QStringLiteral(" Файл импорта "), page);
    group->setObjectName(QStringLiteral("ctGroupBoxImport"));
    auto* h = new QHBoxLayout(group);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QStringLiteral("ctDBEditPathImport"));
    edit->setEnabled(false);
    auto* button = new QToolButton(group);
    button->setObjectName(QStringLiteral("ctSpeedButtonPathImport"));
    button->setText(QStringLiteral("..."));
    h->addWidget(edit);
    h->addWidget(button);
    // A page without a layout gets a vertical one here, since the group could not be placed
    // otherwise.
    QLayout* info = page->layout() ? page->layout() : new QVBoxLayout(page);
    // In a box layout the group goes before the last item: with 3 items it is inserted at index 2,
    // with none at index 0. Another kind of layout simply takes it at the end.
    if (auto* box = qobject_cast<QBoxLayout*>(info))
        box->insertWidget(box->count() > 0 ? box->count() - 1 : 0, group);
    else
        info->addWidget(group);
    const bool sale = form->Document && form->Document->Kind == kSaleOfGoods;
    group->setVisible(sale);
    button->setEnabled(sale);
    edit->setText(PathKept(form));
    // The form is the context object of the connection, so the lambda cannot run after the form is
    // destroyed.
    QObject::connect(button, &QToolButton::clicked, form, [form] { PickImportFile(form); });
}

// Both the journal record and the header must be writable, although only the header is changed
// here.
void PickImportFile(TD1301DocForm* form)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    if (!journal || !header || journal->ctClientDataSet1->ReadOnly() || header->ctClientDataSet1->ReadOnly())
        return;
    // The dialog starts from the path already kept, or from the program's own directory when there
    // is none.
    QString path = PathKept(form);
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // A result other than 1 leaves the header as it was.
    if (SelectPathDialog(path, QStringLiteral("Файл для импорта"), true, 1) != 1)
        return;
    // The header keeps a path of limited length: a longer one is refused, not cut.
    const cds::Field* field = header->ctClientDataSet1->FindField(QStringLiteral("PTHIMPORT_"));
    if (!field)
        return;
    // A field size of 0 sets no limit. With a size of 100, a path of 100 characters is stored and
    // one of 101 is refused.
    if (field->Size() > 0 && path.size() > field->Size()) {
        ShowMessageBox(QStringLiteral("Слишком длинный текст: не более %1 знаков!").arg(field->Size()), kControl, MB_ICONERROR);
        return;
    }
    header->Edit();
    header->SetFieldValue(QStringLiteral("_PTHIMPORT_"), cds::Value(path));
    header->Post();
    form->Modified = true;
    // The text is read back from the header, so the field shows what was stored and not what the
    // dialog returned.
    if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("ctDBEditPathImport")))
        edit->setText(PathKept(form));
}

// Asks, reads the file, asks again with the record count, clears the table parts and only then
// imports. Each refusal or failure returns before the clearing, so the existing rows outlive a
// missing file or a "No".
void ImportGrid(TD1301DocForm* form)
{
    if (!ImportAllowed(form))
        return;
    if (Ask(QStringLiteral("Переформировать табличную часть документа?"), QStringLiteral("Контроль документа"),
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The file is read before anything of the document changes.
    QStringList lines;
    switch (GoodsImport::ReadLines(PathKept(form), lines)) {
    case GoodsImport::TReadResult::Missing:
        ShowMessageBox(QStringLiteral("Файл импорта не найден!"), kControl, MB_ICONERROR);
        return;
    case GoodsImport::TReadResult::NotText:
        ShowMessageBox(QStringLiteral("Ошибка при загрузке данных!"), kControl, MB_ICONERROR);
        return;
    case GoodsImport::TReadResult::Ok:
        break;
    }
    // A file of its heading alone holds nothing to import.
    if (lines.size() < 2)
        return;
    // The heading line is not counted: a file of 11 lines is announced as 10 records.
    if (Ask(QStringLiteral("Файл содержит %1 записей.").arg(lines.size() - 1) + QLatin1Char('\r') +
                QStringLiteral("Импортировать записи в документ?"),
            kControl, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The last point at which the user can back out; from here on the old rows give way to the
    // imported ones.
    if (!form->AskClearTableParts(true))
        return;
    TDocument* doc = form->Document;
    GoodsImport::TContext context;
    context.VatIncluded = doc->JournalValue(QStringLiteral("_ISVTCNDS_")).toString().trimmed() == QStringLiteral("1");
    // The importer gets the operation's values through a callback and so needs no knowledge of the
    // form.
    context.OperationValue = [form](const QString& key) { return form->OperationValue(key); };
    // Without a console the item kind keeps the default of the context structure.
    if (TAppConsole* console = AppConsole())
        context.DefaultItemKind = RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFVNOM_")));
    // Lets pending events, such as the repaint after the closed message boxes, be handled before
    // the long loop starts.
    QCoreApplication::processEvents();
    GoodsImport::TResult result;
    {
        // The inner block ends the busy state before the totals are recalculated and the form is
        // refreshed below.
        QAction* import = form->Commands ? form->Commands->Action(QStringLiteral("cmdImportGrid")) : nullptr;
        TFillBusy busy(form, form->Commands.get(), {import}, doc->Rows);
        result = GoodsImport::ImportLines(doc, lines, context, [&busy](int done, int total) { busy.Progress(done, total); });
    }
    form->Modified = true;
    form->RecalcDocumentTotals(false);
    form->ShowValues();
    // Skipped lines and refused items are told as one number: 3 skipped and 2 refused show as 5
    // not imported.
    ShowMessageBox(QStringLiteral("Импорт данных произведен!\rИмпортировано %1 записей.").arg(result.Imported) + QLatin1Char('\r') +
                       QStringLiteral("Не импортировано %1 записей.").arg(result.Skipped + result.ItemsRefused),
                   kControl, MB_ICONINFORMATION);
}

// The same conditions as for the import, but for the disposal of materials, so the two fills are
// never open on one document together.
bool SelectAllAllowed(TD1301DocForm* form)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    return form->Document && form->Document->Kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") && rows && !rows->ctClientDataSet1->ReadOnly();
}

// Tells whether the account is one of the operation's accounts or lies in the group of one. It
// moves the current record of the shared chart of accounts, so a caller must not count on that
// position afterwards. Account 0 or a missing chart gives false.
bool IsOperationAccount(TD1301DocForm* form, int accountId)
{
    TAppConsole* console = AppConsole();
    TReference* chart = console ? console->ChartOfAccountsBook : nullptr;
    if (accountId == 0 || !chart || !chart->MainDataSet)
        return false;
    QList<int> groups;
    // A non-empty code list takes the place of the operation's single account. If none of its
    // codes is found the group list stays empty and the answer is false, without falling back to
    // that account.
    const QString codes = form->OperationValue(QStringLiteral("_ACCDOBS_")).toString().trimmed();
    if (!codes.isEmpty()) {
        for (const QString& code : codes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // A code is tried as written, then trimmed with one space in front. From "41; 10" the
            // parts are "41" and " 10": the first is looked up as "41" and, failing that, as "
            // 41".
            int id = AccountIdByCode(code);
            if (id == 0)
                id = AccountIdByCode(QLatin1Char(' ') + code.trimmed());
            if (id != 0)
                groups.append(id);
        }
    } else if (const int id = RefIdOf(form->OperationValue(QStringLiteral("_IDACCFBS_"))); id != 0) {
        // With no code list, the operation's one debit account serves as the only group.
        groups.append(id);
    }
    for (int group : groups) {
        if (group == accountId)
            return true;
        // IsCurrentInGroup judges the record the chart stands on, so the account is located before
        // each question.
        if (chart->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, cds::LocateDefault) &&
            chart->IsCurrentInGroup(group))
            return true;
    }
    return false;
}

// Makes one row for each selected register card that has a balance on the document's date. The
// operation decides which accounts count and gives the starting analytics; the header gives the
// warehouse and the person.
void SelectAll(TD1301DocForm* form)
{
    if (!SelectAllAllowed(form))
        return;
    TDocument* doc = form->Document;
    // The table of advances offset keeps its records: the fill makes the goods rows only.
    if (!form->AskFillTableParts(true))
        return;
    // The account filter and the analytics both come from the operation, so there is nothing to
    // fill by without one.
    if (RefIdOf(doc->JournalValue(QStringLiteral("_IDHOPER_"))) == 0)
        return;
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    TDnDataSet* rows = doc->Rows;
    TDnDataSet* header = doc->Header;
    // The working analytics start from the operation's and keep their values from card to card.
    cds::Value analytics[5];
    // Levels 1 to 5 are kept at indexes 0 to 4, here and in the two places below that use the
    // array.
    for (int n = 1; n <= 5; ++n)
        analytics[n - 1] = form->OperationValue(QStringLiteral("_IDANL%1BS_").arg(n));
    TDnDataSet* materials = console ? console->DataSetByName(QStringLiteral("MatDataSet")) : nullptr;
    // A book that cannot be resolved is 0, and 0 switches off the steps that depend on it.
    auto bookId = [console](const char* key) { return console ? console->ReferenceIdByKind(QString::fromUtf8(key)) : 0; };
    const int materialsBook = bookId("СПРАВОЧНИК.МАТЕРИАЛЫ");
    const int codesBook = budget ? bookId("СПРАВОЧНИК.КБК") : 0;
    const int articlesBook = budget ? bookId("СПРАВОЧНИК.КОСГУ") : 0;
    // Budget mode: the cards of the budget code the header's debit account carries, if it carries one.
    int headerCode = 0;
    if (codesBook != 0) {
        const int headerAccount = RefIdOf(doc->HeaderValue(QStringLiteral("_IDACCBS_")));
        // The slot is the analytics level at which the account keeps the budget code book. With
        // slot 3 the code is read from _IDANL3BS_; a slot outside 1 to 5 leaves headerCode at 0.
        if (const int slot = headerAccount != 0 ? console->AccountSubcontoSlot(headerAccount, codesBook) : 0; slot >= 1 && slot <= 5)
            headerCode = RefIdOf(doc->HeaderValue(QStringLiteral("_IDANL%1BS_").arg(slot)));
    }
    const bool internalMovement = form->OperationValue(QStringLiteral("_ISVNPER_")).toString().trimmed() == QStringLiteral("1");
    int article = 0;
    const QDate date = doc->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // The journal record's id ties each new row to this document.
    const cds::Value connect = doc->JournalValue(QStringLiteral("_ID_"));
    // These commands are handed to the busy object, so the fill is not meant to be started again
    // while it runs and handles its progress.
    QList<QAction*> held;
    for (const char* name : {"cmdSelectAll", "cmdMakeActions"})
        if (QAction* a = form->Commands ? form->Commands->Action(QString::fromLatin1(name)) : nullptr)
            held.append(a);
    {
        TFillBusy busy(form, form->Commands.get(), held, rows);
        const QString key = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
        // The register and its movements are local to this block: nothing of them is kept once the
        // rows are made.
        TRegister reg(nullptr, false, false, key);
        TRegisterOb moves(nullptr, false, false, -1, key);
        if (!moves.MainDataSet || !moves.MainDataSet->Open() || !reg.MainDataSet)
            return;
        // The movements are indexed before they are attached to the register, which searches them
        // again for each card in the loop.
        moves.MainDataSet->SetIndexFields(QStringLiteral("_CONNECT_"));
        reg.Movements = moves.MainDataSet;
        TDnDataSet* cards = reg.MainDataSet;
        // The selection of the cards: typed conditions, nothing of a value reaches the statement's text.
        cards->AddFieldCondition(QStringLiteral("_IDURL_"), doc->JournalValue(QStringLiteral("_IDURL_")));
        cards->AddFieldCondition(QStringLiteral("_IDSCLAD_"), header->GetFieldValue(QStringLiteral("_IDSCLAD_")));
        cards->AddFieldCondition(QStringLiteral("_IDMOL_"), header->GetFieldValue(QStringLiteral("_IDMOL_")));
        cards->AddFieldCondition(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
        if (budget) {
            // In budget mode the finance source must match as well. The budget code narrows the
            // selection only when the header carries one; otherwise cards of different codes come
            // in together.
            cards->AddFieldCondition(QStringLiteral("_IFIN_"), doc->JournalValue(QStringLiteral("_IFIN_")));
            if (headerCode != 0)
                cards->AddFieldCondition(QStringLiteral("_IDKBK_"), cds::Value(headerCode));
        }
        if (!cards->Open())
            return;
        cards->SetIndexFields(QStringLiteral("_ID_"));
        // With the change log off, what is calculated into the card records during the loop does
        // not pile up as pending changes.
        cards->ctClientDataSet1->SetLogChanges(false);
        cds::ClientDataSet* c = cards->ctClientDataSet1;
        const int total = c->RecordCount();
        int k = 0;
        // The rows are appended in order: their numbers follow the last one.
        int npp = doc->NextRowNpp();
        TGoodsRowOptions unattended;
        // The recalculation runs once per row, so it is told that nobody is there to answer
        // questions.
        unattended.Unattended = true;
        for (c->First(); !c->Eof(); c->Next()) {
            // Progress counts the cards looked at, including those skipped below, so it reaches
            // the total even when few rows are made.
            busy.Progress(++k, total);
            const int account = RefIdOf(cards->GetFieldValue(QStringLiteral("_IDACC_")));
            const int item = RefIdOf(cards->GetFieldValue(QStringLiteral("_IDNOM_")));
            // The account is tested before the item is looked up. After a successful lookup the
            // materials data set stands on the item, and the row below is filled from that
            // position.
            if (!IsOperationAccount(form, account) || !materials ||
                !materials->LocateRecord(QStringLiteral("_ID_"), cds::Value(item), true, cds::LocateDefault))
                continue;
            // The card's movements have to be selected first, because the balances are calculated
            // from them. The document's date is the upper bound, so later movements do not count.
            reg.FindCardMovements(true);
            reg.CalcCardBalances(true, false, QDate(), date);
            const double balance = cards->GetFieldValue(QStringLiteral("_ECOL_")).toDouble();
            // Only a balance of exactly zero is passed over.
            if (balance == 0)
                continue;
            auto card = [cards](const char* column) { return cards->GetFieldValue(QString::fromLatin1(column)); };
            QString group;
            // The group's name is in the same data set as the item, so reading it moves the
            // current record. The item is located again afterwards; without that the row would
            // take the group's code and name as its own.
            if (const int groupId = RefIdOf(card("_IDGROUP_"));
                groupId != 0 && materials->LocateRecord(QStringLiteral("_ID_"), cds::Value(groupId), true, cds::LocateDefault)) {
                group = materials->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
                materials->LocateRecord(QStringLiteral("_ID_"), cds::Value(item), true, cds::LocateDefault);
            }
            // The item, and in budget mode the card's budget code and the first default article found,
            // at the levels of the account that keep their books; the other levels keep their values.
            if (budget && article == 0 && articlesBook != 0) {
                // The slot returned here is not used further, since put finds the level for the
                // account itself. Once an article other than 0 is found, later cards do not ask
                // again.
                int slot = -1;
                console->DefaultKOSGUForAccount(account, internalMovement, slot, article);
            }
            // Writes the value at the level where this account keeps the given book. Slot 2
            // changes analytics[1], which becomes _IDANL2BS_; if the account does not keep the
            // book, the array stays as it was.
            auto put = [&](int book, const cds::Value& value) {
                if (const int slot = console && book != 0 ? console->AccountSubcontoSlot(account, book) : 0; slot >= 1 && slot <= 5)
                    analytics[slot - 1] = value;
            };
            put(materialsBook, cds::Value(item));
            put(codesBook, card("_IDKBK_"));
            if (article != 0)
                put(articlesBook, cds::Value(article));
            rows->Insert();
            // Columns the row table does not have are passed over silently. The check drops the
            // leading underscore, so "_COL_" is looked up as "COL_".
            auto set = [rows](const char* key, const cds::Value& v) {
                const QString k = QString::fromLatin1(key);
                if (rows->Columns.FindByName(k.mid(1)))
                    rows->SetFieldValue(k, v);
            };
            set("_CONNECT_", connect);
            set("_NPP_", cds::Value(npp++));
            set("_IDREG_", card("_ID_"));
            set("_IDNOM_", cds::Value(item));
            set("_IDACC_", cds::Value(account));
            set("_IDKBK_", card("_IDKBK_"));
            set("_NNOMNAME_", materials->GetFieldValue(QStringLiteral("_CODE_")));
            set("_NOMNAME_", materials->GetFieldValue(QStringLiteral("_DESCR_")));
            set("_IDVNOM_", materials->GetFieldValue(QStringLiteral("_IDVIDNOM_")));
            set("_GROUPNAME_", cds::Value(group));
            // The supply details are copied from the card under the same names; the fields after
            // them change their name on the way.
            for (const char* key : {"_POSTNUM_", "_POSTDATE_", "_IDKAGIN_", "_IDDOGIN_"})
                set(key, card(key));
            set("_DEXPKEY_", card("_DEXPIN_"));
            set("_COL_", cds::Value(balance));
            set("_SUMEDSEB_", card("_ESUMEDSEB_"));
            set("_SNUEDSEB_", card("_ESNUEDSEB_"));
            set("_IDACCBS_", cds::Value(account));
            // The temporary byte array lives until the end of the whole call, so the pointer given
            // to set stays valid while it is used.
            for (int n = 1; n <= 5; ++n)
                set(QStringLiteral("_IDANL%1BS_").arg(n).toLatin1().constData(), analytics[n - 1]);
            rows->Post();
            // The row is posted before the recalculation, which may put it back into editing. The
            // second post closes it, so ApplyUpdates does not meet a half-edited row.
            form->RecalcRow(unattended);
            if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
                rows->Post();
            // Rows are saved one by one. The first refused save ends the fill, and the rows saved
            // before it remain.
            if (!rows->ApplyUpdates())
                break;
        }
    }
    // Reached after a broken-off fill too, so the totals match the rows that were made.
    form->Modified = true;
    form->RecalcDocumentTotals(false);
    form->ShowValues();
}

namespace {

bool ItemFromBook(TD1301DocForm* form);
void RunSelection(TD1301DocForm* form);

// The form's messages of the fills: the basis chosen in the basis frame, the card chosen in the
// stock register window, the line sent back from the reconciliation act.
class TGoodsFillsEvents : public QObject
{
public:
    // The form is also the parent, so this object is destroyed with it and needs no deletion
    // elsewhere.
    explicit TGoodsFillsEvents(TD1301DocForm* form) : QObject(form), FForm(form)
    {
        setObjectName(QStringLiteral("GoodsFillsEvents"));
    }
    // The stock register "Подбор" opened; its window owns it.
    TRegisterLink<TRegister> StockRegister;
    // Watches two objects: the form, for the answers of the windows, and the edit of the item
    // frame, for its keys. Handled answers return true and go no further; other events take the
    // usual way.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The item frame of a disposal's row not taken from the book: Space runs "Подбор", "." the book.
        if (e->type() == QEvent::KeyPress && FForm->ctRefChoiceFrameNom && watched == FForm->ctRefChoiceFrameNom->ctDBEdit &&
            !FForm->IsReceipt && !ItemFromBook(FForm))
            return RegisterChoice::ItemFrameKey(FForm->ctRefChoiceFrameNom, static_cast<QKeyEvent*>(e), [this] { RunSelection(FForm); });
        // An event with a non-zero LParam is taken as handled, but starts no fill.
        if (watched == FForm && e->type() == TDocBasisChosenEvent::EventType) {
            if (static_cast<TDocBasisChosenEvent*>(e)->LParam == 0)
                BasisChosen(FForm);
            return true;
        }
        if (watched == FForm && e->type() == TRegisterChosenEvent::EventType) {
            CardChosen(FForm, static_cast<TRegisterChosenEvent*>(e)->WParam);
            return true;
        }
        if (watched == FForm && e->type() == TSettlementMessage::TypeOf(kMsgSettlementsActLine)) {
            // The line the act's window stands on.
            auto* window = qobject_cast<TRegisterKAGSverkaForm*>(static_cast<TSettlementMessage*>(e)->Sender.data());
            TRegisterKAGSverka* act = window ? window->Act.data() : nullptr;
            // The grid row is used directly as the index into the act's lines, so both must be in
            // the same order. Row -1, when nothing is selected, fails the range check below.
            const int row = window && window->ctDBGrid ? window->ctDBGrid->currentRow() : -1;
            if (act && row >= 0 && row < int(act->Lines.size()))
                ApplyReconciliationPayment(FForm, act->Lines[size_t(row)].Descr, act->Lines[size_t(row)].EntrDate);
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    TD1301DocForm* FForm;
};

// The row's item is taken from the book ("из справочника" ticked), not from a register card.
bool ItemFromBook(TD1301DocForm* form)
{
    // With no rows or no such column the answer is false, which means the item is chosen from the
    // register.
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    return rows && rows->RecordCount() > 0 && rows->Columns.FindByName(QStringLiteral("FROMREF_")) &&
           rows->GetFieldValue(QStringLiteral("_FROMREF_")).toString().trimmed() == QStringLiteral("1");
}

// "Подбор" through its command, which is open only where the choice is.
void RunSelection(TD1301DocForm* form)
{
    // Going through the action and not straight to Selection keeps its checks: a disabled action
    // does nothing when triggered. It is searched among the direct children, where BuildSelection
    // puts it.
    if (QAction* action = form->findChild<QAction*>(QStringLiteral("cmdSelection"), Qt::FindDirectChildrenOnly))
        action->trigger();
}

// Whichever caller comes first creates the object and installs the filter; later calls find the
// same one. StockRegister therefore stays one link per form.
TGoodsFillsEvents* Events(TD1301DocForm* form)
{
    // Found by its name: the class has no meta-object of its own to be found by.
    auto* events = dynamic_cast<TGoodsFillsEvents*>(form->findChild<QObject*>(QStringLiteral("GoodsFillsEvents"), Qt::FindDirectChildrenOnly));
    if (!events) {
        events = new TGoodsFillsEvents(form);
        form->installEventFilter(events);
    }
    return events;
}

TDocChoiceFrame* BasisFrame(TD1301DocForm* form)
{
    return form->findChild<TDocChoiceFrame*>(QStringLiteral("ctDocChoiceFrameDocOsn"));
}

}  // namespace

// Adds the row for the basis document to the header panel. Nothing is built unless that panel uses
// a form layout and the document has its journal record.
void BuildBasisFrame(TD1301DocForm* form)
{
    TDnDataSet* journal = form->Document ? form->Document->JournalRecord : nullptr;
    auto* layout = qobject_cast<QFormLayout*>(form->ctPanelHeader ? form->ctPanelHeader->layout() : nullptr);
    if (!journal || !layout)
        return;
    QWidget* panel = nullptr;
    QFormLayout* l = AddFormPanel(form->ctPanelHeader, layout, "ctPanelDocOsn", &panel);
    auto* frame = new TDocChoiceFrame(panel);
    frame->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    l->addRow(QStringLiteral("Док.основание:"), frame);
    // The frame is bound to the journal field before Init. The current basis is shown last, once
    // the allowed kinds are set.
    frame->DataSource = journal;
    frame->DataField = QStringLiteral("IDDOCOSN_");
    frame->OwnerJournalRecord = journal;
    frame->Init(QString(), form->objectName(), false);
    if (!form->Kind.BasisKind.isEmpty())
        frame->DocKinds = {form->Kind.BasisKind};
    frame->ShowDocument(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_"))));
    // Makes sure the filter is there before the frame can report a choice.
    Events(form);
}

// Copies the chosen basis document into this one. The questions and the checks of counterparty and
// accounts come before the table parts are cleared, so a refusal leaves the rows alone.
void BasisChosen(TD1301DocForm* form)
{
    TDocument* doc = form->Document;
    TDnDataSet* journal = doc ? doc->JournalRecord : nullptr;
    TDnDataSet* header = doc ? doc->Header : nullptr;
    TDnDataSet* rows = doc ? doc->Rows : nullptr;
    TDocChoiceFrame* frame = BasisFrame(form);
    if (!journal || !header || !rows || journal->ctClientDataSet1->ReadOnly())
        return;
    // The frame has already put the choice into the journal record, so the id is read from there
    // and not from the event.
    const int basisId = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOCOSN_")));
    if (basisId == 0)
        return;
    // Answering "No" still keeps the link to the basis document; only the copying is left out.
    if (Ask(QStringLiteral("Ввести информацию по документу?"), form->windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        if (frame)
            frame->ShowDocument(basisId);
        return;
    }
    // Owned by the local pointer, so the basis document is released on each of the returns below.
    std::unique_ptr<TDocument> basis(new TDocument(nullptr, QString(), basisId, false, false));
    if (!basis->Loaded || !basis->Rows || !basis->Header || basis->Header->RecordCount() == 0)
        return;
    // A basis of another counterparty is refused and its link taken out again, in the journal
    // record as well as in the frame.
    if (RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))) != RefIdOf(basis->HeaderValue(QStringLiteral("_IDKAG_")))) {
        ShowMessageBox(PadCenter(QStringLiteral("Импорт из документа невозможен!"), 40, QStringLiteral(" ")) + QLatin1Char('\r') +
                           QStringLiteral("Несовпадение реквизита 'контрагент!'"),
                       QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_IDDOCOSN_"), cds::Value(0));
        journal->Post();
        if (frame)
            frame->ShowDocument(0);
        return;
    }
    // The accounts of the basis header are checked for the three sides, and the first one not
    // allowed ends the fill.
    for (const QString& side : {QStringLiteral("BS"), QStringLiteral("KS"), QStringLiteral("DS")})
        if (!form->CheckAccountsAllowed(false, side, side, basis->Header, false))
            return;
    if (!form->AskClearTableParts(true))
        return;
    // Keys come without the leading underscore and must exist in both data sets; others are passed
    // over. "IDKAG_" is looked up as it stands and copied as "_IDKAG_".
    auto copy = [](TDnDataSet* to, TDnDataSet* from, const QStringList& keys) {
        to->Edit();
        for (const QString& key : keys)
            if (to->Columns.FindByName(key) && from->Columns.FindByName(key))
                to->SetFieldValue(QLatin1Char('_') + key, from->GetFieldValue(QLatin1Char('_') + key));
        to->Post();
    };
    copy(journal, basis->JournalRecord,
         {QStringLiteral("DOCSUM_"), QStringLiteral("DOCCOL_"), QStringLiteral("IDCUR_"), QStringLiteral("CURS_"), QStringLiteral("ISNDS_"),
          QStringLiteral("DOCNDS_"), QStringLiteral("ISVTCNDS_"), QStringLiteral("STNDS_"), QStringLiteral("DOCDESCR_"),
          QStringLiteral("DOCSUMRUR_"), QStringLiteral("DOCNDSRUR_")});
    if (frame)
        frame->ShowDocument(basisId);
    QStringList headerKeys = {QStringLiteral("DOCDESCR_"), QStringLiteral("IDLS_"),      QStringLiteral("IDKAG_"),   QStringLiteral("IDDOG_"),
                              QStringLiteral("IDGRO_"),    QStringLiteral("IDGRP_"),     QStringLiteral("IDSCLAD_"), QStringLiteral("IDMOL_"),
                              QStringLiteral("IDTYPRICE_"), QStringLiteral("MARGIN_"),   QStringLiteral("ISNDSSEB_"), QStringLiteral("IDNASCLAD_"),
                              QStringLiteral("IDNAMOL_")};
    // Each side adds its account and five analytics levels, 18 keys in all. For BS these are
    // IDACCBS_ and IDANL1BS_ to IDANL5BS_.
    for (const QString& side : {QStringLiteral("BS"), QStringLiteral("KS"), QStringLiteral("DS")}) {
        headerKeys << QStringLiteral("IDACC%1_").arg(side);
        for (int n = 1; n <= 5; ++n)
            headerKeys << QStringLiteral("IDANL%1%2_").arg(n).arg(side);
    }
    form->RowPageActive = true;
    copy(header, basis->Header, headerKeys);
    const cds::Value connect = journal->GetFieldValue(QStringLiteral("_ID_"));
    cds::ClientDataSet* c = basis->Rows->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // The copied record may carry the link to the basis document, so _CONNECT_ is overwritten
        // with this document's id. Otherwise the row would belong to the basis.
        rows->CopyRecordFrom(basis->Rows);
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
        rows->Post();
    }
    form->Modified = true;
    form->ShowValues();
}

// Draws the payment's name out of an act line. A bank statement line gives the text in square
// brackets: "Б.выписка [17]" becomes "ПП: 17", and without brackets just the prefix remains.
QString PaymentText(const QString& description)
{
    if (description.contains(QStringLiteral("Б.выписка"))) {
        const int open = description.indexOf(QLatin1Char('['));
        const int close = description.indexOf(QLatin1Char(']'));
        return QStringLiteral("ПП: ") + (open >= 0 && close > open ? description.mid(open + 1, close - open - 1) : QString());
    }
    // Other lines give the part before the first round bracket, with any space in front of it:
    // "Касса 5 (аванс)" becomes "Касса 5 ". Without a bracket the result is empty, and the caller
    // takes that as no payment.
    const int bracket = description.indexOf(QLatin1Char('('));
    return bracket < 0 ? QString() : description.left(bracket);
}

// Returns true only when the header was written. The rows' read-only state stands for that of the
// whole document here.
bool ApplyReconciliationPayment(TD1301DocForm* form, const QString& description, const QDate& date)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    if (!rows || !header || rows->ctClientDataSet1->ReadOnly() || header->RecordCount() == 0)
        return false;
    const QString text = PaymentText(description);
    if (text.isEmpty())
        return false;
    header->Edit();
    // An invalid date empties the field, so an earlier payment date does not remain beside the new
    // text.
    header->SetFieldValue(QStringLiteral("_OPLDATE_"), date.isValid() ? cds::Value(date) : cds::Value());
    // A receipt takes only the date; the payment's text is kept for disposals whose header has the
    // column.
    if (!form->IsReceipt && header->Columns.FindByName(QStringLiteral("PDDESCR_")))
        header->SetFieldValue(QStringLiteral("_PDDESCR_"), cds::Value(text));
    header->Post();
    form->Modified = true;
    form->ShowValues();
    return true;
}

void OpenReconciliationAct(TD1301DocForm* form)
{
    TDocument* doc = form->Document;
    if (!doc || !doc->Header)
        return;
    // The direction is the reverse of the receipt flag. The counterparty comes from the journal
    // record and the settlement account from the header's credit side.
    CashFormKit::TSettlementsQuery query;
    query.Outgoing = !form->IsReceipt;
    query.Party = RefIdOf(doc->JournalValue(QStringLiteral("_IDKAG_")));
    query.Account = RefIdOf(doc->HeaderValue(QStringLiteral("_IDACCKS_")));
    query.CreditFrame = form->ctAnalitFrameKS;
    CashFormKit::OpenReconciliationAct(form, query);
}

// The current item count is passed as the position, which puts the button after the existing ones.
// The filter is ensured here, because the line chosen in the act comes back as an event.
void BuildReconciliationButton(TD1301DocForm* form)
{
    if (!form->ctPanelBottom || !form->ctPanelBottom->layout())
        return;
    QPushButton* button = CashFormKit::AddBottomButton(form, "ctBitBtnRegisterKAGSverka", QStringLiteral("Акт сверки"),
                                                       form->ctPanelBottom->layout()->count());
    button->setToolTip(QStringLiteral("Акт сверки"));
    QObject::connect(button, &QPushButton::clicked, form, [form] { OpenReconciliationAct(form); });
    Events(form);
}

// A chosen card fills an existing row and adds none, so at least one row is required.
bool SelectionAllowed(TD1301DocForm* form)
{
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    return rows && !form->IsReceipt && !rows->ctClientDataSet1->ReadOnly() && rows->RecordCount() > 0;
}

void BuildSelection(TD1301DocForm* form)
{
    if (!form->ctPanelBottom || !form->ctPanelBottom->layout())
        return;
    auto* action = new QAction(QStringLiteral("Подбор"), form);
    action->setObjectName(QStringLiteral("cmdSelection"));
    action->setShortcut(QKeySequence(Qt::Key_F8));
    // F8 works while the focus is on the form or one of its child widgets, and does not reach
    // other windows.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(action);
    QPushButton* button = CashFormKit::AddBottomButton(form, "ctBitBtnSelection", QStringLiteral("Подбор"),
                                                       form->ctPanelBottom->layout()->count());
    QObject::connect(action, &QAction::triggered, form, [form] {
        if (SelectionAllowed(form))
            Selection(form);
    });
    // The button triggers the action, so the button, F8 and the item frame share one check.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // A disposal's item frame: its choice button and Space choose from the register unless the row's
    // item is taken from the book.
    if (form->ctRefChoiceFrameNom && !form->IsReceipt) {
        // The item frame gets two callbacks: one tells whether the row's item comes from the book,
        // the other starts the selection. Both are evaluated at the moment of the choice, so they
        // follow the current row.
        RegisterChoice::ChooseBySelection(form->ctRefChoiceFrameNom, [form] { return ItemFromBook(form); },
                                          [form] { RunSelection(form); });
        // The same filter object also watches this edit, because key presses go to the edit and
        // not to the form.
        form->ctRefChoiceFrameNom->ctDBEdit->installEventFilter(Events(form));
    }
    Events(form);
}

// Opens the register that fits the kind of goods and offers it the document's conditions. It
// returns without a result; the chosen card arrives later in CardChosen.
void Selection(TD1301DocForm* form)
{
    TDocument* doc = form->Document;
    if (!SelectionAllowed(form))
        return;
    QString key, suffix;
    int defaultGroup = 0;
    TAppConsole* console = AppConsole();
    // The first matching flag decides, goods before materials before fixed assets. Fixed assets
    // have no default group, and a form with none of the flags opens nothing.
    if (form->IsGoods) {
        key = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), suffix = QStringLiteral("_REGISTER_MN02");
        defaultGroup = console ? RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFGNOM_"))) : 0;
    } else if (form->IsMaterials) {
        key = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), suffix = QStringLiteral("_REGISTER_MN01");
        defaultGroup = console ? RefIdOf(console->UserOptionByKey(QStringLiteral("_IDDEFGMAT_"))) : 0;
    } else if (form->IsFixedAssets) {
        key = QStringLiteral("РЕГИСТР.ОС"), suffix = QStringLiteral("_REGISTER_OS");
    } else {
        return;
    }
    // The link in the filter object remembers the opened register, and CardChosen later finds the
    // card through it.
    TRegister* reg = RegisterChoice::Open(form, Events(form)->StockRegister, key, suffix);
    if (!reg)
        return;
    // The selection: the document's legal entity, warehouse, person, item group, item and price kind.
    TDnDataSet* rows = doc->Rows;
    RegisterChoice::TChoice choice;
    choice.Warehouse = RefIdOf(doc->HeaderValue(QStringLiteral("_IDSCLAD_")));
    choice.Person = RefIdOf(doc->HeaderValue(QStringLiteral("_IDMOL_")));
    int group = 0;
    // The group is the parent of the item the frame's book stands on. When that gives 0, the
    // user's default group for this kind of goods is used.
    if (TReference* book = form->ctRefChoiceFrameNom ? form->ctRefChoiceFrameNom->Reference : nullptr; book && book->MainDataSet &&
                                                                                                      book->MainDataSet->RecordCount() > 0)
        group = RefIdOf(book->MainDataSet->GetFieldValue(QStringLiteral("_PARENT_")));
    choice.Group = group != 0 ? group : defaultGroup;
    choice.Item = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    choice.Card = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_")));
    choice.PriceType = RefIdOf(doc->HeaderValue(QStringLiteral("_IDTYPRICE_")));
    choice.OnlyBudgetOption = true;
    if (doc->Kind == QStringLiteral("РЕАЛИЗАЦИЯ_ОС"))
        choice.Condition = QStringLiteral("5");
    RegisterChoice::Offer(form, reg, choice);
}

// Writes the chosen card into the current row. Both ways out call Answered, so the register window
// gets its reply even when the card can no longer be used.
void CardChosen(TD1301DocForm* form, int cardId)
{
    TRegisterLink<TRegister>& link = Events(form)->StockRegister;
    TDnDataSet* rows = form->Document ? form->Document->Rows : nullptr;
    TDnDataSet* cards = RegisterChoice::ChosenCard(link, cardId);
    if (!cards || !rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly()) {
        RegisterChoice::Answered(form, link);
        return;
    }
    auto card = [cards](const char* key) { return cards->GetFieldValue(QString::fromLatin1(key)); };
    // As different kinds of document have different row columns, a missing column is simply passed
    // over.
    auto set = [rows](const char* key, const cds::Value& v) {
        const QString k = QString::fromLatin1(key);
        if (rows->Columns.FindByName(k.mid(1)))
            rows->SetFieldValue(k, v);
    };
    const QString kind = form->Document->Kind;
    rows->Edit();
    set("_IDREG_", cds::Value(cardId));
    set("_IDNOM_", card("_IDNOM_"));
    set("_IDACC_", card("_IDACC_"));
    set("_IDKBK_", card("_IDKBK_"));
    set("_NNOMNAME_", card("_SHOTCODE_"));
    // For goods and materials the unit costs are taken from the card ready-made; fixed assets get
    // theirs by division below.
    if (form->IsGoods || form->IsMaterials) {
        for (const char* key : {"_POSTNUM_", "_POSTDATE_"})
            set(key, card(key));
        set("_SUMEDSEB_", card("_ESUMEDSEB_"));
        set("_SNUEDSEB_", card("_ESNUEDSEB_"));
    }
    if (kind == QStringLiteral("ВЫБЫТИЕ_МПЗ")) {
        set("_DEXPKEY_", card("_DEXPIN_"));
        set("_DEXPIN_", card("_DEXPIN_"));
        set("_DEXPMONTH_", card("_DEXPMONTH_"));
    }
    if (kind == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") || kind == QStringLiteral("СЧЕТ_ВЫДАННЫЙ_ТОВАРЫ")) {
        set("_COUNTRY_", card("_COUNTRY_"));
        set("_GTD_", card("_GTD_"));
    }
    TAppConsole* console = AppConsole();
    // In budget mode this division is left out. Otherwise a card with _SUMSP_ 1200 and quantity 4
    // gives 300 per unit; with quantity 0 the divisor is 1 and the row gets 1200.
    if (form->IsFixedAssets && !(console && console->BudgetMode())) {
        // Per unit from the card's totals; a card without a quantity gives the totals themselves.
        const double quantity = card("_ECOL_").toDouble();
        const double per = quantity != 0 ? quantity : 1;
        set("_SUMEDSEB_", cds::Value(card("_SUMSP_").toDouble() / per));
        set("_SNUEDSEB_", cds::Value(card("_SUMNUSP_").toDouble() / per));
        set("_SUMNEDAM_", cds::Value(card("_SUMNUAM_").toDouble() / per));
    }
    if (kind == QStringLiteral("ВЫБЫТИЕ_МПЗ") && form->OperationValue(QStringLiteral("_ISOUTEXP_")).toString().trimmed() == QStringLiteral("1")) {
        set("_SUMSP_", card("_ESUMAM_"));
        set("_IDACCKS_", card("_IDACCZT_"));
        // The card's ZT analytics become the row's KS analytics level by level, _IDANL1ZT_ going
        // into _IDANL1KS_.
        for (int n = 1; n <= 5; ++n)
            set(QStringLiteral("_IDANL%1KS_").arg(n).toLatin1().constData(), card(QStringLiteral("_IDANL%1ZT_").arg(n).toLatin1().constData()));
    }
    // A row without a quantity takes the card's whole balance.
    if (rows->GetFieldValue(QStringLiteral("_COL_")).toDouble() == 0) {
        form->RowAtEnter.Col = 0;
        set("_COL_", card("_ECOL_"));
    }
    // The row is posted before the frames are moved to the card's item and account, so they are
    // aligned with stored values.
    rows->Post();
    if (form->ctRefChoiceFrameNom)
        form->ctRefChoiceFrameNom->SyncToID(RefIdOf(card("_IDNOM_")));
    if (form->ctRefChoiceFrameNomAccount)
        form->ctRefChoiceFrameNomAccount->SyncToID(RefIdOf(card("_IDACC_")));
    form->SyncAnalyticsWithField(QStringLiteral("_IDKBK_"), true);
    TGoodsRowOptions unattended;
    unattended.Unattended = true;
    // Sums are recalculated only after the card's costs and quantity are in the row, and without
    // questions to the user.
    form->RecalcRow(unattended);
    form->Modified = true;
    form->ShowValues();
    RegisterChoice::Answered(form, link);
}

}  // namespace GoodsFills
