/*
 * Edits offsets of advances and fills them from the bookkeeping balances. The constructor binds
 * the row edits and puts the fill command both among the form's commands and behind a button of
 * the bottom panel; the idle pass keeps the two enabled alike. Filling runs from the command to
 * the configured account pairs, then pair by pair through ClosingBalances and Pair, and ends as
 * posted rows of Document->Rows. Issued, set once from the document kind, decides which account of
 * a pair holds the advance and so which side of the row each balance goes to.
 */
#include "docforms/settlements/uD1601DocForm.h"

#include "docforms/settlements/uAdvanceOffsets.h"
#include "docforms/settlements/uSettleFormKit.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <algorithm>

using namespace CashFormKit;

namespace {

const QString kReceivedKind = QStringLiteral("ЗАЧЕТ_АВАНСОВ_ПОЛУЧЕННЫХ");

// The contracts under which an advance may be offset against the counterparty's other contracts.
QSet<int> ContractsAcross()
{
    // Stays empty when the book can't be opened or filtered. FillPair's callback then answers
    // false for each contract, and offsets stay within one contract.
    QSet<int> ids;
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), -1, false, false);
    if (!book.IsReady ||
        !book.AddFieldCondition(QStringLiteral("_ISAVANS_"), cds::Value(QStringLiteral("1")), QStringLiteral("="),
                                QStringLiteral("and"), true))
        return ids;
    cds::ClientDataSet* c = book.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        ids.insert(RefIdOf(book.GetFieldValue(QStringLiteral("_ID_"))));
    return ids;
}

}  // namespace

TD1601DocForm::TD1601DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Any kind other than the received one counts as issued, and without a document the flag stays
    // false. Filling passes it to both AccountPairs and Pair, so they work in the same direction.
    Issued = Document && Document->Kind != kReceivedKind;
    if (TAppConsole* console = AppConsole()) {
        ctDBComboBoxIFin->clear();
        console->FillFinancingSources(ctDBComboBoxIFin, true);
    }
    for (QWidget* w : {ctPanelAccount, ctPanelDocNalog})
        if (w)
            w->hide();

    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    QWidget* rowPanel = row->parentWidget();
    ctDBEditNpp = AddEdit(rowPanel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditSum = AddEdit(rowPanel, row, "ctDBEditSum", QStringLiteral("Сумма"));
    ctDBEditNDS = AddEdit(rowPanel, row, "ctDBEditNDS", QStringLiteral("НДС:"));
    if (rows)
        for (auto [edit, key] : {std::pair{ctDBEditNpp, "_NPP_"}, std::pair{ctDBEditSum, "_SUM_"}, std::pair{ctDBEditNDS, "_NDS_"}})
            BindEdit(edit, rows, QString::fromLatin1(key));

    QList<TDocFormCommand> table = SettleFormKit::DocumentCommands(this, true, true);
    table << TDocFormCommand{"cmdFillDocument", QStringLiteral("Заполнить"), QString(), QString(), 7, 0,
                             [this] { cmdFillDocumentExecute(); }, nullptr};
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    ctBitBtnCountAm = new QPushButton(QStringLiteral("Заполнить"), ctPanelBottom);
    ctBitBtnCountAm->setObjectName(QStringLiteral("ctBitBtnCountAm"));
    if (auto* bottom = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout()))
        bottom->insertWidget(0, ctBitBtnCountAm);
    // The button goes through the action rather than calling the fill itself, so it obeys the
    // action's enabled state at the moment of the click.
    connect(ctBitBtnCountAm, &QPushButton::clicked, this, [this] {
        if (QAction* a = Commands->Action(QStringLiteral("cmdFillDocument")); a && a->isEnabled())
            a->trigger();
    });
    ApplicationEvents1Idle();
}

TD1601DocForm::~TD1601DocForm()
{
    ReleaseFocus(this);
}

bool TD1601DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

bool TD1601DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty();
}

void TD1601DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // Commands is created late in the constructor, so an idle pass that comes earlier has to stop
    // here.
    if (!Commands)
        return;
    FollowIdle(this, Commands.get(), ctDBEditNDS);
    TDnDataSet* header = Document ? Document->Header : nullptr;
    QAction* fill = Commands->Action(QStringLiteral("cmdFillDocument"));
    // A held action is left as it is: setting it here from the header alone could enable it again
    // in the middle of the work that holds it.
    if (fill && !Commands->Held(fill))
        fill->setEnabled(header && !header->ctClientDataSet1->ReadOnly());
    ctBitBtnCountAm->setEnabled(fill && fill->isEnabled());
}

QList<QPair<int, int>> TD1601DocForm::AccountPairs(bool issued)
{
    struct TPair
    {
        QString Code;
        int Advance, Settlement;
    };
    std::vector<TPair> pairs;
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ"), -1, false, false);
    if (book.IsReady && book.AddFieldCondition(QStringLiteral("_ISBUYER_"), cds::Value(issued ? QStringLiteral("0") : QStringLiteral("1")),
                                               QStringLiteral("="), QStringLiteral("and"), true)) {
        cds::ClientDataSet* c = book.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            if (Text(book.GetFieldValue(QStringLiteral("_ELEMENT_"))) == QStringLiteral("0"))
                continue;
            const int debit = RefIdOf(book.GetFieldValue(QStringLiteral("_IDDEBET_")));
            const int credit = RefIdOf(book.GetFieldValue(QStringLiteral("_IDCREDIT_")));
            // For issued advances the advance account is the credit one, for received advances the
            // debit one: a setting with debit 5 and credit 7 gives (7, 5) when issued and (5, 7)
            // when received. FillPair turns this back into debit and credit by the same flag, so
            // the two must change together.
            pairs.push_back({Text(book.GetFieldValue(QStringLiteral("_CODE_"))), issued ? credit : debit, issued ? debit : credit});
        }
    }
    // Codes compare as text, so "10" comes before "9"; the stable sort leaves equal codes in the
    // order they were read. The rows are filled in this order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const TPair& a, const TPair& b) { return a.Code < b.Code; });
    QList<QPair<int, int>> result;
    for (const TPair& p : pairs)
        result.append({p.Advance, p.Settlement});
    return result;
}

void TD1601DocForm::cmdFillDocumentExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    if (!rows || !journal || rows->ctClientDataSet1->ReadOnly())
        return;
    if (!AskFillTableParts())
        return;
    const QList<QPair<int, int>> pairs = AccountPairs(Issued);
    // Read once for the whole fill, so each pair of accounts is checked against the same set.
    const QSet<int> across = ContractsAcross();
    {
        TFillBusy busy(this, Commands.get(),
                       {Commands->Action(QStringLiteral("cmdFillDocument")), Commands->Action(QStringLiteral("cmdMakeActions"))}, rows);
        for (const auto& [advance, settlement] : pairs)
            FillPair(advance, settlement, across, busy);
    }
    // Set even if no offset was found, because the old rows were cleared after the question.
    Modified = true;
    RecalcDocumentTotals(false);
    ShowValues();
}

void TD1601DocForm::FillPair(int advanceAccount, int settlementAccount, const QSet<int>& acrossContracts, TFillBusy& busy)
{
    TDnDataSet* rows = Document->Rows;
    TAppConsole* console = AppConsole();
    const bool budget = console && console->BudgetMode();
    AdvanceOffsets::TBalanceQuery query;
    query.LegalEntity = RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_")));
    query.IFin = Text(Document->JournalValue(QStringLiteral("_IFIN_")));
    query.Currency = RefIdOf(Document->JournalValue(QStringLiteral("_IDCUR_")));
    query.CurrencyAmounts = !Document->IsDocDefaultCurrency();
    query.Date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    query.Budget = budget;
    auto balances = [&](int account) { return AdvanceOffsets::ClosingBalances(account, query); };
    std::vector<AdvanceOffsets::TBalance> advances = balances(advanceAccount);
    std::vector<AdvanceOffsets::TBalance> settlements = balances(settlementAccount);
    // Offsets refer to the balances by index, so neither vector may be sorted or resized until the
    // rows are written. Pair also reduces the balances it matches, so a row takes its amount from
    // the offset and only the account and analytics from the balances.
    const std::vector<AdvanceOffsets::TOffset> offsets =
        AdvanceOffsets::Pair(advances, settlements, settlementAccount, Issued, budget,
                             [&](int contract) { return acrossContracts.contains(contract); });
    const int connect = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));
    int done = 0;
    for (const AdvanceOffsets::TOffset& o : offsets) {
        busy.Progress(++done, int(offsets.size()));
        const AdvanceOffsets::TBalance& a = advances[size_t(o.Advance)];
        const AdvanceOffsets::TBalance& s = settlements[size_t(o.Settlement)];
        // The row always debits the pair's debit account and credits its credit account.
        const AdvanceOffsets::TBalance& debit = Issued ? s : a;
        const AdvanceOffsets::TBalance& credit = Issued ? a : s;
        const int npp = Document->NextRowNpp();
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(connect));
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
        // The amount leaves whole kopecks only here: 12345 is written as 123.45.
        rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(double(o.Kopecks) / 100));
        for (auto [side, b] : {std::pair{QStringLiteral("BS"), &debit}, std::pair{QStringLiteral("KS"), &credit}}) {
            rows->SetFieldValue(QStringLiteral("_IDACC%1_").arg(side), cds::Value(b->Account));
            for (int n = 1; n <= 5; ++n)
                rows->SetFieldValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(side), cds::Value(b->Anl[size_t(n - 1)]));
            if (budget) {
                int slot = -1, kosgu = 0;
                // Runs after the analytics are copied, so the account's default replaces the
                // copied value: slot 3 on the credit side overwrites _IDANL3KS_. If slot and kosgu
                // keep their initial -1 and 0, the copied analytics stay. console can't be null
                // here, since budget is true only with a console.
                console->DefaultKOSGUForAccount(b->Account, side == QStringLiteral("BS"), slot, kosgu);
                if (slot >= 1 && slot <= 5 && kosgu != 0)
                    rows->SetFieldValue(QStringLiteral("_IDANL%1%2_").arg(slot).arg(side), cds::Value(kosgu));
            }
        }
        rows->Post();
        rows->ApplyUpdates();
    }
}
