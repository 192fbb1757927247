/*
 * Builds the form for amortization rows and brings cards of the materials register into them by
 * two routes. Filling walks the legal entity's cards and inserts a row for each one that passes
 * its checks, with MonthAmount giving the sum. Selection opens the register's window and returns
 * at once; the answer arrives later as a TRegisterChosenEvent, which event hands to
 * RegisterCardChosen to rewrite the current row. The material's choice button, its keys and the
 * fill button trigger the command actions instead of calling the methods, so the enabled states
 * set in ApplicationEvents1Idle hold for them too.
 */
#include "docforms/materials/uD0403DocForm.h"

#include "docforms/materials/uMatFormKit.h"
#include "docforms/cash/uRegisterChoice.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uRegister.h"
#include "engine/registers/uRegisterOb.h"
#include "windows/registers/uRegisterForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace CashFormKit;

namespace {

const QString kMaterials = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
const QString kRegister = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");

}  // namespace

// The date test compares with the first day of the document's month: for a document of 15 March, a
// card put into use on 28 February is charged and one of 1 March is not. Cost 1000 over 12 months
// gives 83.33 a month; after twelve such months 999.96 is amortized, and a thirteenth takes the
// last 0.04. The months elapsed are not counted, only the value left ends the charge.
double TD0403DocForm::MonthAmount(const QDate& inUse, int months, double cost, double amortized, const QDate& docDate)
{
    // Put into use in the document's month: amortized from the next month on.
    if (!inUse.isValid() || months <= 0 || !docDate.isValid() || inUse >= QDate(docDate.year(), docDate.month(), 1))
        return 0;
    const double left = cost - amortized;
    if (left <= 0)
        return 0;
    const double month = RoundByFactor(100, cost / months);
    // The second rounding clears the binary remainder of the subtraction when left is the smaller.
    // The lower bound matters for negative costs: cost -120 with amortized -240 leaves 120 and
    // passes the check above, but the month over 12 is -10, so the result is 0.
    return std::max(0.0, RoundByFactor(100, std::min(month, left)));
}

TD0403DocForm::TD0403DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    for (QWidget* w : {ctPanelDocNalog, ctPanelAccount})
        if (w)
            w->hide();
    QFormLayout* row = AddRowPanel(this);
    QWidget* panel = row->parentWidget();
    // Column names are looked up without the leading underscore, so "_NPP_" is checked as "NPP_".
    // An edit whose column the rows lack is still created, but stays unbound. Edits with typed
    // false are disabled and only show what filling or a chosen card put into the row.
    auto shown = [this, rows](QWidget* parent, QFormLayout* l, const char* name, const QString& caption, const char* key,
                              bool typed) {
        QLineEdit* e = AddEdit(parent, l, name, caption);
        const QString k = QString::fromLatin1(key);
        if (rows && HasColumn(rows, k.mid(1)))
            BindEdit(e, rows, k);
        e->setEnabled(typed);
        return e;
    };
    ctDBEditNpp = shown(panel, row, "ctDBEditNpp", QStringLiteral("№"), "_NPP_", true);
    ctRefChoiceFrameNom = AddRefFrame(panel, row, "ctRefChoiceFrameNom", QStringLiteral("Номенкл.:"), rows, QStringLiteral("IDNOM_"),
                                      kMaterials);
    ctGroupBoxOpisan = new QGroupBox(QStringLiteral(" Описание "), panel);
    ctGroupBoxOpisan->setObjectName(QStringLiteral("ctGroupBoxOpisan"));
    auto* d = new QFormLayout(ctGroupBoxOpisan);
    row->addRow(ctGroupBoxOpisan);
    ctDBEditNNomName = shown(ctGroupBoxOpisan, d, "ctDBEditNNomName", QStringLiteral("Ном.№:"), "_NNOMNAME_", false);
    ctDBEditGroupName = shown(ctGroupBoxOpisan, d, "ctDBEditGroupName", QStringLiteral("Группа:"), "_GROUPNAME_", false);
    ctRefChoiceFrameNomAccount = AddRefFrame(ctGroupBoxOpisan, d, "ctRefChoiceFrameNomAccount", QStringLiteral("Сч.:"), rows,
                                             QStringLiteral("IDACC_"), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    // The account follows the chosen card and is not picked by hand.
    ctRefChoiceFrameNomAccount->setEnabled(false);
    ctRefChoiceFrameVidNom = AddRefFrame(ctGroupBoxOpisan, d, "ctRefChoiceFrameVidNom", QStringLiteral("Вид.ном.:"), rows,
                                         QStringLiteral("IDVNOM_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ"));
    ctRefChoiceFrameKBK = AddRefFrame(ctGroupBoxOpisan, d, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), rows,
                                      QStringLiteral("IDKBK_"), QStringLiteral("СПРАВОЧНИК.КБК"));
    // Without a console the form behaves as outside budget mode.
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    ctRefChoiceFrameKBK->setVisible(budget);
    // The layout holds the label as a widget of its own, so hiding the frame alone would leave the
    // caption standing.
    if (QWidget* label = d->labelForField(ctRefChoiceFrameKBK))
        label->setVisible(budget);
    ctDBEditEltSebEd = shown(ctGroupBoxOpisan, d, "ctDBEditEltSebEd", QStringLiteral("Скл.цена:"), "_SUMEDSEB_", false);
    ctDBEditEltSeb = shown(ctGroupBoxOpisan, d, "ctDBEditEltSeb", QStringLiteral("("), "_SUMSEB_", false);
    ctDBEditPostNum = shown(ctGroupBoxOpisan, d, "ctDBEditPostNum", QStringLiteral("Партия:"), "_POSTNUM_", false);
    ctDBEditPostDate = shown(ctGroupBoxOpisan, d, "ctDBEditPostDate", QStringLiteral("от"), "_POSTDATE_", false);
    ctDBEditSum = shown(panel, row, "ctDBEditSum", QStringLiteral("Сумма"), "_SUM_", true);

    // Has to come before the lambdas and the idle call below can be used, as they look up their
    // actions in Commands.
    Commands = std::make_unique<TDocFormCommands>(
        this, DocumentCommands(this, {OwnCommand("cmdFillDocument", QStringLiteral("Заполнить"), [this] { cmdFillDocumentExecute(); }),
                                      TDocFormCommand{"cmdSelection", QStringLiteral("Подбор"), QStringLiteral("F8"), QString(), 4, 0,
                                                      [this] { cmdSelectionExecute(); }, nullptr}}));
    Commands->BindBottomButtons(this);
    // Key presses go to the inner edit that has the focus, not to the frame around it, so the
    // filter is installed on the edit.
    if (ctRefChoiceFrameNom->ctDBEdit)
        ctRefChoiceFrameNom->ctDBEdit->installEventFilter(this);
    // The material's choice button picks a card of the register.
    RegisterChoice::ChooseBySelection(ctRefChoiceFrameNom, nullptr, [this] {
        if (QAction* selection = Commands->Action(QStringLiteral("cmdSelection")); selection && selection->isEnabled())
            selection->trigger();
    });
    ctBitBtnCountAm = AddBottomButton(this, "ctBitBtnCountAm", QStringLiteral("Заполнить"), 0);
    connect(ctBitBtnCountAm, &QPushButton::clicked, this, [this] {
        if (QAction* fill = Commands->Action(QStringLiteral("cmdFillDocument")); fill && fill->isEnabled())
            fill->trigger();
    });
    ctPageControl->setCurrentIndex(0);
    ShowValues();
    // Sets the enabled states at once instead of leaving them until the next idle call.
    ApplicationEvents1Idle();
}

// The body runs while Commands and the child widgets still exist: members are destroyed after it,
// and the children later still, in the base destructors.
TD0403DocForm::~TD0403DocForm()
{
    ReleaseFocus(this);
}

bool TD0403DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty();
}

void TD0403DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // The filling and selection actions exist only once the constructor has built Commands.
    if (!Commands)
        return;
    MatFormKit::FollowIdle(this, Commands.get());
    if (QAction* fill = Commands->Action(QStringLiteral("cmdFillDocument")))
        fill->setEnabled(!HeaderReadOnly());
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // Selection rewrites the current row, so it needs at least one; filling inserts its own rows
    // and depends on the header alone.
    if (QAction* selection = Commands->Action(QStringLiteral("cmdSelection")))
        selection->setEnabled(rows && rows->RecordCount() > 0 && !RowsReadOnly());
    ctBitBtnCountAm->setEnabled(!HeaderReadOnly());
}

// Climbs from the account through _PARENT_, one book read per step. If account 12 lies under 7 and
// 7 under 3, group 3 is found on the second step; for group 9 the climb goes on to a parent of 0
// and the answer is false. Group 0 admits every account, and an account counts as lying in itself.
bool TD0403DocForm::AccountInGroup(int account, int group)
{
    if (group == 0 || account == group)
        return true;
    // Up the chart from the account: the group is one of its parents.
    const QString chart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    int at = account;
    // The limit of 32 steps ends the climb even if the parents in the chart form a loop.
    for (int depth = 0; at != 0 && depth < 32; ++depth) {
        at = RefIdOf(BookValue(chart, at, QStringLiteral("_PARENT_")));
        if (at == group)
            return true;
    }
    return false;
}

// Takes the cards one at a time: checks that need no balances, then the balances and the amount,
// then a row that is posted and applied before the next card is looked at. The document's id is
// read only after the question has been answered, because each row stores it in _CONNECT_ and a
// document without a positive id cannot own rows.
void TD0403DocForm::cmdFillDocumentExecute()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!journal || !rows || HeaderReadOnly())
        return;
    // The rows are written one by one: they need the document written.
    if (!AskFillTableParts() || RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_"))) <= 0)
        return;

    // Zero here means no restriction by account: the loop then skips the group check.
    const int accountGroup = RefIdOf(OperationValue(QStringLiteral("_IDACCFBS_")));
    // Index 0 stays unused so that the index equals the analytic's number, 1 to 5, in the field
    // names.
    int defaults[6] = {};
    for (int n = 1; n <= 5; ++n)
        defaults[n] = RefIdOf(OperationValue(QStringLiteral("_IDANL%1BS_").arg(n)));
    const int entity = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_")));
    const QDate docDate = journal->GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
    const cds::Value journalId = journal->GetFieldValue(QStringLiteral("_ID_"));
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();

    // Lives until the method returns, the early returns below included.
    TFillBusy busy(this, Commands.get(), {Commands->Action(QStringLiteral("cmdMakeActions")), Commands->Action(QStringLiteral("cmdFillDocument"))},
                   rows);
    TRegister reg(nullptr, false, false, kRegister);
    if (!reg.Valid)
        return;
    // Set before the cards are opened, so only those of the document's legal entity are walked.
    reg.AddCondition(QStringLiteral("IDURL_=%1").arg(entity), true);
    TRegisterOb moves(nullptr, false, false, -1, kRegister);
    if (!moves.MainDataSet->Open())
        return;
    moves.MainDataSet->SetIndexFields(QStringLiteral("_CONNECT_"));
    // The movements are opened once, ahead of the loop, and lent to reg for all the cards.
    reg.Movements = moves.MainDataSet;
    TDnDataSet* cards = reg.MainDataSet;
    if (!cards->Open())
        return;
    // The walk below follows this index, so the rows are numbered in the order of card ids.
    cards->SetIndexFields(QStringLiteral("_ID_"));
    // The balances worked out into the cards are never saved.
    cards->ctClientDataSet1->SetLogChanges(false);
    cds::ClientDataSet* c = cards->ctClientDataSet1;
    const int total = c->RecordCount();
    // done counts every card, skipped ones too, so the progress reaches total; npp counts only
    // inserted rows. Five cards with two skipped end at done 5 and npp 3, and the row numbers have
    // no gaps.
    int done = 0, npp = 0;
    // Budget mode: the КОСГУ of the rows, looked up for a card's account until one is found.
    int kosgu = 0;
    const QString codes = QStringLiteral("СПРАВОЧНИК.КБК");
    for (c->First(); !c->Eof(); c->Next()) {
        busy.Progress(++done, total);
        // Both helpers read the card the loop stands on at the moment of the call. After
        // CalcCardBalances they therefore return the balances just worked out, so such values must
        // not be fetched earlier and kept.
        auto num = [cards](const char* key) { return cards->GetFieldValue(QString::fromLatin1(key)).toDouble(); };
        auto id = [cards](const char* key) { return RefIdOf(cards->GetFieldValue(QString::fromLatin1(key))); };
        const int account = id("_IDACC_");
        if (accountGroup != 0 && !AccountInGroup(account, accountGroup))
            continue;
        const int item = id("_IDNOM_");
        auto material = BookElement(kMaterials, item);
        // A card whose material is not found in the book gets no row, since the code, name and
        // kind below are read from it.
        if (!material)
            continue;
        const QDate inUse = cards->GetFieldValue(QStringLiteral("_DEXPIN_")).toDate();
        const int months = int(num("_DEXPMONTH_"));
        if (MonthAmount(inUse, months, 1, 0, docDate) == 0)
            continue;
        // Must come before the amount: it works out the balances for the document's date, and
        // _ESUMSEB_ and _ESUMAM_ are read from the card straight after.
        reg.CalcCardBalances(true, false, QDate(), docDate);
        const double amount = MonthAmount(inUse, months, num("_ESUMSEB_"), num("_ESUMAM_"), docDate);
        if (amount == 0)
            continue;
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), journalId);
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        // Links the row to its card; cmdSelectionExecute reads it back to offer the same card in
        // the register's window.
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(id("_ID_")));
        rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(item));
        rows->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
        rows->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(id("_IDKBK_")));
        rows->SetFieldValue(QStringLiteral("_NNOMNAME_"), material->GetFieldValue(QStringLiteral("_CODE_")));
        rows->SetFieldValue(QStringLiteral("_NOMNAME_"), material->GetFieldValue(QStringLiteral("_DESCR_")));
        rows->SetFieldValue(QStringLiteral("_IDVNOM_"), cds::Value(RefIdOf(material->GetFieldValue(QStringLiteral("_IDVIDNOM_")))));
        // A card without a group leaves the name unwritten.
        if (const int group = id("_IDGROUP_"); group != 0)
            rows->SetFieldValue(QStringLiteral("_GROUPNAME_"), BookValue(kMaterials, group, QStringLiteral("_DESCR_")));
        rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), cds::Value(num("_ESUMEDSEB_")));
        // These fields bear the same names in the card and in the row; the ones after them change
        // name on the way, such as _DEXPIN_ to _DEXPKEY_.
        for (const char* key : {"_POSTNUM_", "_POSTDATE_", "_IDKAGIN_", "_IDDOGIN_"})
            rows->SetFieldValue(QString::fromLatin1(key), cards->GetFieldValue(QString::fromLatin1(key)));
        rows->SetFieldValue(QStringLiteral("_DEXPKEY_"), cards->GetFieldValue(QStringLiteral("_DEXPIN_")));
        rows->SetFieldValue(QStringLiteral("_IDSOSCLAD_"), cds::Value(id("_IDSCLAD_")));
        rows->SetFieldValue(QStringLiteral("_IDSOMOL_"), cds::Value(id("_IDMOL_")));
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(amount));
        // Debit: the card's material account; every row starts from the operation's analytics.
        rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(account));
        int analytics[6] = {};
        std::copy(std::begin(defaults), std::end(defaults), std::begin(analytics));
        if (ctAnalitFrameEltBS) {
            // The level is the place of a catalogue among the account's analytics, and a level
            // outside 1 to 5 leaves the operation's values alone. With defaults 10, 20, 0, 0, 0,
            // materials at level 2 and item 57, the row gets 10, 57, 0, 0, 0. The budget code and
            // КОСГУ below are placed in the same way and would replace an earlier value at the
            // same level.
            if (const int level = ctAnalitFrameEltBS->AnalitLevelOf(kMaterials, account); level >= 1 && level <= 5)
                analytics[level] = item;
            if (budget) {
                if (const int level = ctAnalitFrameEltBS->AnalitLevelOf(codes, account); level >= 1 && level <= 5)
                    analytics[level] = id("_IDKBK_");
                // The lookup is repeated for further cards only while it has given nothing; zero
                // is never written over a default.
                if (kosgu == 0) {
                    int slot = 0;
                    console->DefaultKOSGUForAccount(account, false, slot, kosgu);
                }
                if (const int level = ctAnalitFrameEltBS->AnalitLevelOf(QStringLiteral("СПРАВОЧНИК.КОСГУ"), account);
                    level >= 1 && level <= 5 && kosgu != 0)
                    analytics[level] = kosgu;
            }
        }
        for (int n = 1; n <= 5; ++n)
            rows->SetFieldValue(QStringLiteral("_IDANL%1BS_").arg(n), cds::Value(analytics[n]));
        // Credit: the card's cost account and analytics.
        rows->SetFieldValue(QStringLiteral("_IDACCKS_"), cds::Value(id("_IDACCZT_")));
        // The copy has to precede the budget case below, which replaces the first credit analytic
        // with analytics[1]; in the other order the card's value would overwrite it.
        for (int n = 1; n <= 5; ++n)
            rows->SetFieldValue(QStringLiteral("_IDANL%1KS_").arg(n), cards->GetFieldValue(QStringLiteral("_IDANL%1ZT_").arg(n)));
        // A cost account whose first analytic is the budget code takes the debit's code.
        if (budget && AccountSubcontoKind(id("_IDACCZT_"), 1) == CatalogueIdOfKey(codes))
            rows->SetFieldValue(QStringLiteral("_IDANL1KS_"), cds::Value(analytics[1]));
        rows->Post();
        // Each row is applied on its own, so a failure ends the filling but leaves the rows
        // applied before it in place.
        if (!rows->ApplyUpdates())
            break;
    }
    // Reached after a break as well, so the form shows the rows that were written before the
    // failure.
    Modified = true;
    ShowValues();
}

// Checks the same conditions as the action's enabled state, because the method is public and can
// be called without the action.
void TD0403DocForm::cmdSelectionExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || RowsReadOnly() || rows->RecordCount() == 0)
        return;
    // Any warehouse and person: the materials in use are with their users.
    RegisterChoice::TChoice choice;
    // The row's present material and card are the starting point of the choice; the group is the
    // material's parent in the book, not a field of the row.
    choice.Item = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDNOM_")));
    choice.Card = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_")));
    choice.Group = RefIdOf(BookValue(kMaterials, choice.Item, QStringLiteral("_PARENT_")));
    // The row is not changed here. If no window could be opened there is nothing to offer, and
    // otherwise the answer comes back through event.
    if (TRegister* reg = RegisterChoice::Open(this, SelectionRegister, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), QStringLiteral("_REGISTER_MN01")))
        RegisterChoice::Offer(this, reg, choice);
}

// The tests run from left to right: the cast to QKeyEvent is reached only for a key press on the
// material's edit. Returning true keeps a handled key from being typed into the edit; everything
// else goes on to the base class.
bool TD0403DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // The material's keys: Space runs "Подбор", "." picks the material from the book.
    if (Commands && e->type() == QEvent::KeyPress && watched == ctRefChoiceFrameNom->ctDBEdit &&
        RegisterChoice::ItemFrameKey(ctRefChoiceFrameNom, static_cast<QKeyEvent*>(e), [this] {
            if (QAction* selection = Commands->Action(QStringLiteral("cmdSelection")); selection && selection->isEnabled())
                selection->trigger();
        }))
        return true;
    return TCustomDocumentForm::eventFilter(watched, e);
}

// The event carries the card's id in WParam; a cancelled choice comes this way too, as -1.
bool TD0403DocForm::event(QEvent* e)
{
    if (e->type() == TRegisterChosenEvent::EventType) {
        RegisterCardChosen(static_cast<TRegisterChosenEvent*>(e)->WParam);
        return true;
    }
    return TCustomDocumentForm::event(e);
}

// The window stays open independently of this form, so the row count and the read-only state are
// checked again when the answer arrives. If a check fails or there is no card, the row is left
// alone, but ChoiceAnswered at the end still runs, so each answer closes the exchange with the
// register.
void TD0403DocForm::RegisterCardChosen(int cardId)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* cards = RegisterChoice::ChosenCard(SelectionRegister, cardId);
    if (cards && rows && rows->RecordCount() > 0 && !RowsReadOnly()) {
        // A column the card's data set lacks gives an empty value, which is still written and so
        // replaces what the row held from the former card.
        auto card = [cards](const char* key) {
            const QString k = QString::fromLatin1(key);
            return HasColumn(cards, k.mid(1)) ? cards->GetFieldValue(k) : cds::Value();
        };
        // The writes up to Post do not include _SUM_: choosing another card does not work out a
        // new amount, as filling does.
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_IDREG_"), cds::Value(cardId));
        for (const char* key : {"_IDNOM_", "_IDACC_", "_IDKBK_", "_POSTNUM_", "_POSTDATE_", "_IDKAGIN_", "_IDDOGIN_"})
            rows->SetFieldValue(QString::fromLatin1(key), card(key));
        rows->SetFieldValue(QStringLiteral("_NNOMNAME_"), card("_SHOTCODE_"));
        rows->SetFieldValue(QStringLiteral("_SUMEDSEB_"), card("_ESUMEDSEB_"));
        rows->SetFieldValue(QStringLiteral("_DEXPKEY_"), card("_DEXPIN_"));
        rows->SetFieldValue(QStringLiteral("_IDSOSCLAD_"), card("_IDSCLAD_"));
        rows->SetFieldValue(QStringLiteral("_IDSOMOL_"), card("_IDMOL_"));
        rows->Post();
        const int item = RefIdOf(card("_IDNOM_"));
        ctRefChoiceFrameNom->SyncToID(item);
        // A material without a kind leaves the row's _IDVNOM_ and its frame as they were.
        if (const int kind = RefIdOf(BookValue(kMaterials, item, QStringLiteral("_IDVIDNOM_"))); kind != 0) {
            WriteValue(rows, QStringLiteral("_IDVNOM_"), cds::Value(kind));
            ctRefChoiceFrameVidNom->SyncToID(kind);
        }
        ctRefChoiceFrameNomAccount->SyncToID(RefIdOf(card("_IDACC_")));
        ctRefChoiceFrameKBK->SyncToID(RefIdOf(card("_IDKBK_")));
        // Follows the writes above, because the analytics are synchronized by the names of row
        // fields that must already hold the new card's values.
        SyncAnalyticsWithField(QStringLiteral("_IDKBK_"), true);
        SyncAnalyticsWithField(QStringLiteral("_IDNOM_"), true, QStringLiteral("Материалы"));
        SyncAnalyticsWithField(QStringLiteral("_IDVNOM_"), true, QStringLiteral("Материалы"));
        const int entity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
        // Both options must be "1", the console's and that of the document's legal entity, before
        // the counterparty and contract of the card's batch go into the analytics.
        if (TAppConsole* console = AppConsole();
            console && Text(console->OptionByKey(QStringLiteral("_ISKAGINSC_"))) == QStringLiteral("1") &&
            Text(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISRNOUSN_"))) == QStringLiteral("1")) {
            // The id is passed explicitly because the row keeps the batch's counterparty in
            // _IDKAGIN_, while the analytic goes by _IDKAG_; the contract below is handled
            // likewise with _IDDOGIN_ and _IDDOG_.
            SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), true, QString(), false, false, false,
                                   RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAGIN_"))));
            SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), true, QString(), false, false, false,
                                   RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDOGIN_"))));
        }
        // The card's account becomes the row's debit account when the operation admits it.
        MatFormKit::AdoptItemAccount(this, ctRefChoiceFrameNom);
        Modified = true;
        ShowValues();
    }
    MatFormKit::ChoiceAnswered(this, SelectionRegister, ctRefChoiceFrameNom);
}
