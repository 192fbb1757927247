/*
 * Fills the report table that analyses accounts by their correspondents, in two passes over the
 * results of Totals. The first walks the rolled-up totals and adds opening, turnover and closing
 * rows through AddBalanceRows; the second merges the collected entries into sides and adds rows
 * per correspondent through AddEntrySide and AddCorrespondenceRows. Both go through
 * PlaceOnTargets, which selects the accounts a row counts under, and through EditRow, which finds
 * or inserts a row by its key so that amounts add up. The shared Account object moves constantly
 * during a run, so code that needs an earlier account keeps a copy or selects it again.
 */
#include "reports/ledger/uR2004RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <unordered_map>

namespace uR2004RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// The key of a row of the analysis: the analysed account and its analytics, the kind of row, the
// currency, the correspondent and its analytics.
const QString kAnalysisKey = QStringLiteral("_IDACC_;IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_;TYPE_;IDCUR_;IDACCK_;"
                                            "IDANL1K_;IDANL2K_;IDANL3K_;IDANL4K_;IDANL5K_");

// Within one account and its analytics the key puts the rows in this order: opening balance,
// correspondents, turnover, closing balance. The numbers are stored as text, where single digits
// keep that order.
enum TRowType { kOpeningRow = 1, kCorrespondenceRow = 2, kTurnoverRow = 3, kClosingRow = 4 };

// The groups of a value of an analytic level in its book, the nearest first.
QList<int> SubcontoGroupsAbove(TAccount& account, int level, int value)
{
    // A value 15 in group 7, itself in group 3, gives {7, 3}. A group already in the list ends the
    // walk, so groups that form a ring cannot keep it going for ever.
    QList<int> groups;
    for (int group = account.GetSubcontoParent(level, value); group > 0 && !groups.contains(group);
         group = account.GetSubcontoParent(level, group))
        groups << group;
    return groups;
}

}  // namespace uR2004RepForm

using namespace uR2004RepForm;

TR2004RepForm::TR2004RepForm(const TMDIFormParams& params, QWidget* parent) : TCustomReportForm(params, parent)
{
    FormCreate();
}

TR2004RepForm::~TR2004RepForm()
{
    SaveParamRecordOnClose(*this);
}

void TR2004RepForm::FormCreate()
{
    auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout());
    ctRefChoiceFrameAcc = NewAccountChoiceFrame(*this, ctPanelMain);

    ctPanelCur = new QFrame(ctPanelMain);
    ctPanelCur->setObjectName(QStringLiteral("ctPanelCur"));
    auto* cur = new QHBoxLayout(ctPanelCur);
    cur->setContentsMargins(0, 0, 0, 0);
    // Toggling one box writes all four settings to the record, because StoreSettings works on the
    // whole list.
    auto box = [this](QWidget* parent, const QString& caption, const QString& name) {
        auto* b = new QCheckBox(caption, parent);
        b->setObjectName(name);
        connect(b, &QCheckBox::toggled, this, [this] { StoreSettings(); });
        return b;
    };
    ctDBCheckBoxIsCur = box(ctPanelCur, QStringLiteral("По валютам"), QStringLiteral("ctDBCheckBoxIsCur"));
    cur->addWidget(ctDBCheckBoxIsCur);
    ctDBCheckBoxIsSubSh = box(ctPanelMain, QStringLiteral("По субсчетам и субконто"), QStringLiteral("ctDBCheckBoxIsSubSh"));
    ctDBCheckBoxIsKSubSh =
        box(ctPanelMain, QStringLiteral("По субсчетам и субконто кор. счета"), QStringLiteral("ctDBCheckBoxIsKSubSh"));
    ctDBCheckBoxIsAllAccs = box(ctPanelMain, QStringLiteral("Все счета"), QStringLiteral("ctDBCheckBoxIsAllAccs"));
    if (main) {
        main->addWidget(ctRefChoiceFrameAcc);
        main->addWidget(ctPanelCur);
        main->addWidget(ctDBCheckBoxIsSubSh);
        main->addWidget(ctDBCheckBoxIsKSubSh);
        main->addWidget(ctDBCheckBoxIsAllAccs);
        main->addStretch(1);
    }
    ctPanelCur->setVisible(ShellServices()->GeneralOption(QStringLiteral("_ISCUR_")).trimmed() != QStringLiteral("0"));
    connect(cmdReset, &QAction::triggered, this, [this] { LoadSettings(); });
    // Needs all four boxes to exist, since SettingBoxes hands out their pointers. SyncAccount
    // follows it so that it judges the loaded state of the currency box.
    LoadSettings();
    SyncAccount();
}

// One list serves both loading and storing, so a box cannot be paired with different fields in the
// two. A new check box setting belongs here.
QList<TParamCheckBox> TR2004RepForm::SettingBoxes()
{
    return {{ctDBCheckBoxIsCur, QStringLiteral("_ISCUR_")},
            {ctDBCheckBoxIsSubSh, QStringLiteral("_ISSUBSH_")},
            {ctDBCheckBoxIsKSubSh, QStringLiteral("_ISKSUBSH_")},
            {ctDBCheckBoxIsAllAccs, QStringLiteral("_ISALLACCS_")}};
}

void TR2004RepForm::LoadSettings()
{
    LoadParamCheckBoxes(ParamRecord, SettingBoxes());
}

void TR2004RepForm::StoreSettings()
{
    StoreParamCheckBoxes(ParamRecord, SettingBoxes());
}

// Nothing is synchronised while a run is on, because SyncAccount moves Account, which the run is
// using. Otherwise the report command is held disabled as long as neither an account nor all
// accounts is chosen.
void TR2004RepForm::ApplicationEvents1Idle()
{
    if (ParamRecordReady(ParamRecord) && !Running) {
        SyncAccount();
        HoldReportDisabled = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))) == 0
                             && !ParamFlag(ParamRecord, QStringLiteral("_ISALLACCS_"));
        cmdGetReport->setEnabled(!HoldReportDisabled);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

// FBound remembers the account last handled, so the idle handler does this work only when the
// choice changes. No account counts as one without currency.
void TR2004RepForm::SyncAccount()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    const int id = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    if (id == FBound)
        return;
    Account->SetAccountId(id);
    const bool currency = id != 0 && Account->IsCurrency;
    ctDBCheckBoxIsCur->setEnabled(currency);
    // Clearing the box fires its toggled signal, which stores the cleared setting in the record as
    // well.
    if (!currency && ctDBCheckBoxIsCur->isChecked())
        ctDBCheckBoxIsCur->setChecked(false);
    FBound = id;
}

void TR2004RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Selects an account and tells whether the chart really has it: zero, a different account left
// selected or a blank code gives false. Account may have moved even then, so after false a caller
// cannot count on the earlier selection.
bool TR2004RepForm::SetFormAccount(int id)
{
    Account->SetAccountId(id);
    return id != 0 && Account->AccountId == id && !Account->Code.trimmed().isEmpty();
}

// The settings are stored first and then read back from the parameter record into members, which
// all the methods below use for the rest of the run. A calculation or walk that is broken off
// returns before BuildReport.
void TR2004RepForm::cmdGetReportExecute()
{
    if (!ParamRecordReady(ParamRecord))
        return;
    if (IsDateRangeWrong())
        return;
    StoreSettings();
    TCustomReportForm::cmdGetReportExecute();
    if (!Report || !ReportTable || !Totals)
        return;
    FBound = RefIdOf(ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    // Placements are kept for one run only, so a change of the chart between runs is picked up.
    FPlacements.clear();
    FAllAccounts = ParamFlag(ParamRecord, QStringLiteral("_ISALLACCS_"));
    // A batch run without an account does nothing; an account deleted from the chart neither.
    if (FBound == 0 && !FAllAccounts)
        return;
    if (FBound != 0 && !SetFormAccount(FBound))
        return;
    OpenShowReference();
    FBySubAccounts = ParamFlag(ParamRecord, QStringLiteral("_ISSUBSH_"));
    FByCorrespondent = ParamFlag(ParamRecord, QStringLiteral("_ISKSUBSH_"));
    FWithCurrencies = ParamFlag(ParamRecord, QStringLiteral("_ISCUR_"));
    FAccountingCurrency = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).trimmed().toInt();
    if (!OpenReportTableAfresh(*ReportTable, kAnalysisKey))
        return;
    Report->ReportText2 = FBound != 0 ? Account->Code.trimmed() : QString();
    // With sub-accounts and all accounts on and the other two off, the text becomes [1][4].
    QString markers;
    for (const auto& [on, marker] : {std::pair{FBySubAccounts, "[1]"}, std::pair{FByCorrespondent, "[2]"},
                                     std::pair{FWithCurrencies, "[3]"}, std::pair{FAllAccounts, "[4]"}})
        if (on)
            markers += QLatin1String(marker);
    Report->ReportText1 = markers;

    SetTotalsFromParams(*Totals, *ParamRecord);
    if (!FAllAccounts)
        Totals->SetAccountById(FBound);
    // Set after SetTotalsFromParams so that these values win. No single currency is asked for
    // here; AddBalanceRows and CollectEntrySides split the currencies later.
    Totals->CurrencyId = 0;
    Totals->TotalsType = FWithCurrencies ? QString() : QStringLiteral("С");
    // The entry sides are told by these alone (CollectEntrySides), the analytics only where the
    // rows are by sub-accounts, the currency only where currencies are kept apart; the sides are
    // sums, so the entries may come summed.
    QString keptColumns = QStringLiteral("IDACCDT_,IDACCCT_,SUM_,SUMCUR_");
    if (FBySubAccounts || FByCorrespondent)
        keptColumns += QStringLiteral(",IDANL1DT_,IDANL2DT_,IDANL3DT_,IDANL4DT_,IDANL5DT_,IDANL1CT_,IDANL2CT_,IDANL3CT_,IDANL4CT_,IDANL5CT_");
    if (FWithCurrencies)
        keptColumns += QStringLiteral(",IDCUR_");
    Totals->KeptEntryColumns = keptColumns;
    Totals->KeptEntrySums = true;
    Totals->CalculateTotals(false, true);
    if (Broken || Totals->Cancelled)
        return;
    // Has to stand between the calculation and the walk below, which reads RollUpResult.
    Totals->RollUpShownAnalytics(qobject_cast<TReference*>(VisibilityBook), FBySubAccounts);
    if (Broken || Totals->Cancelled)
        return;

    // FRow is set only for the length of the callback; AddBalanceRows and AddBalanceAmounts read
    // the current row through it.
    const bool placed = WalkFoldedRows(*this, Totals->RollUpResult, QStringLiteral("Сальдо - "), [this](const TRegisterFields& f) {
        if (Text(f.Type) == QStringLiteral("К"))
            return;
        FRowAccount = Int(f.IdAcc);
        FRow = &f;
        PlaceOnTargets([this] { AddBalanceRows(); });
        FRow = nullptr;
    });
    if (!placed)
        return;

    TDnDataSet* kept = Totals->CollectedEntries;
    if (kept && kept->ctClientDataSet1 && kept->ctClientDataSet1->Active()) {
        // The entries are merged into sides first, so the costly placing and row lookup happens
        // once per distinct side and not once per entry.
        std::vector<TEntrySide> sides;
        if (!CollectEntrySides(*kept->ctClientDataSet1, sides))
            return;
        for (const TEntrySide& side : sides) {
            // PlaceOnTargets and AddEntrySide take no row as an argument: they read the side and
            // its account from these members, which therefore have to be set before the call.
            FSide = side;
            FDebitSide = side.Debit;
            FRowAccount = side.Account;
            PlaceOnTargets([this] { AddEntrySide(); });
        }
    }
    Report->BuildReport(true);
    // The walks have left Account elsewhere, so the chosen account is selected again.
    if (FBound != 0)
        Account->SetAccountId(FBound);
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

// Calls place for the accounts the current row counts under, with Account standing on each. A row
// whose account is not in the chart is dropped. With all accounts on, the row counts once, under
// its own account or the one the visibility step leaves selected, and not under the parents.
void TR2004RepForm::PlaceOnTargets(const std::function<void()>& place)
{
    if (!SetFormAccount(FRowAccount))
        return;
    if (FAllAccounts) {
        if (FBySubAccounts)
            ApplyAccountVisibility();
        place();
        return;
    }
    // The row's account and each parent up to the chosen account by sub-accounts, else the chosen
    // account alone.
    const QList<int> targets = Placements(FRowAccount, FBySubAccounts, FBound);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (!SetFormAccount(targets[i]))
            continue;
        if (FBySubAccounts) {
            // An account the visibility book hides hands the row to its shown parent.
            ApplyAccountVisibility();
            // With targets {10.1.1, 10.1, 10} and 10.1.1 hidden, the visibility step leaves
            // Account on 10.1, i moves to 1 and the next turn takes 10, so 10.1 does not get the
            // row twice. An account outside the list gives -1 and leaves i as it is.
            i = std::max(i, targets.indexOf(Account->AccountId));
        }
        place();
    }
}

// Many rows share the same placements, so they are cached by account, mode and upper limit. A
// cache hit with targets does not move Account, while a fresh walk may; callers therefore select
// each target before using it.
QList<int> TR2004RepForm::Placements(int accountId, bool bySubAccounts, int last)
{
    const auto key = std::make_tuple(accountId, bySubAccounts, last);
    auto found = FPlacements.find(key);
    if (found == FPlacements.end()) {
        const QList<int> targets = PlacementAccounts(*Account, accountId, bySubAccounts, last);
        // Account is read after the walk, so the pair also records where the walk ended, for the
        // empty case below.
        found = FPlacements.emplace(key, std::make_pair(targets, Account->AccountId)).first;
    } else if (found->second.first.isEmpty()) {
        // Nothing to place on: the form's account where the walk up the chart left it.
        Account->SetAccountId(found->second.second);
    }
    return found->second.first;
}

// Leaves the table in edit or insert state: the caller adds the amounts and posts. The insert
// callback runs only for a new key and has to fill every key field, or the next lookup of that key
// would miss the row.
void TR2004RepForm::EditRow(int account, const std::array<int, 5>& anl, int type, int currency, int corr,
                            const std::array<int, 5>& corrAnl, const std::function<void()>& insert)
{
    TDnDataSet& t = *ReportTable;
    // The parts follow kAnalysisKey field by field, 14 in all. The type goes in as text because
    // that is how the row stores it.
    std::vector<cds::Value> key = {cds::Value(account)};
    for (int v : anl)
        key.push_back(cds::Value(v));
    key.push_back(cds::Value(QString::number(type)));
    key.push_back(cds::Value(currency));
    key.push_back(cds::Value(corr));
    for (int v : corrAnl)
        key.push_back(cds::Value(v));
    if (t.FindKey(key)) {
        t.Edit();
    } else {
        t.Insert();
        insert();
    }
}

// Adds one folded row to the account itself and to its shown analytic levels, each level keeping
// the values of those before it. Values 12 and 7 at levels 1 and 2 give the keys (0, 0), (12, 0)
// and (12, 7), each with an opening, a turnover and a closing row.
void TR2004RepForm::AddBalanceRows()
{
    const TRegisterFields& f = *FRow;
    // The values belong to the row's own account, while Account may by now be one of its parents,
    // so they are mapped to the levels of the selected account first.
    MapAnalitValues(Account, FRowAccount, Int(f.IdAnl[0]), Int(f.IdAnl[1]), Int(f.IdAnl[2]), Int(f.IdAnl[3]), Int(f.IdAnl[4]));
    int currency = Int(f.IdCur);
    const bool currencyRow = Text(f.Type) == QStringLiteral("В");
    // The currency stays only when currencies are split, the account keeps currency and it is not
    // the accounting currency. Otherwise it becomes 0 and just the row of all currencies is
    // filled.
    if (!(FWithCurrencies && Account->IsCurrency && currency != FAccountingCurrency))
        currency = 0;
    // Such a row brings amounts for the currency columns only, and without a currency there is no
    // row to split them into.
    if (currencyRow && currency == 0)
        return;
    const bool noTurnover = Money(f.ROborotDt) == 0 && Money(f.ROborotCt) == 0;
    bool turnoverOnly = false;
    std::array<int, 5> anl{};
    for (int level = 0; level <= 5; ++level) {
        if (level > 0) {
            if (!FBySubAccounts)
                break;
            const int value = Account->GetSubcontoValue(level);
            // A skipped level leaves 0 in its slot, and the levels below it still get their rows.
            if (Account->GetSubcontoKind(level) == 0 || value == 0 || !IsCurrentAnalitShown(level))
                continue;
            anl[size_t(level - 1)] = value;
            // Once a level keeps turnovers only, the flag stays set for the deeper levels too.
            // Their opening and closing rows then receive no balance, and a level without turnover
            // either is left out.
            turnoverOnly = turnoverOnly || Account->TurnoversOnlyBySubconto[size_t(level - 1)];
        }
        if (turnoverOnly && noTurnover)
            continue;
        // The row of all currencies, and beside it the row of the currency that stays.
        for (int type : {kOpeningRow, kTurnoverRow, kClosingRow}) {
            for (int rowCurrency : {0, currency}) {
                EditRow(Account->AccountId, anl, type, rowCurrency, 0, {}, [&] { InsertBalanceRow(anl, type, level, rowCurrency); });
                AddBalanceAmounts(type, currencyRow, turnoverOnly);
                ReportTable->Post();
                if (currency == 0)
                    break;
            }
        }
    }
}

// Writes the text of each filled level and, in the field without a level number, that of the
// deepest one, indented by its level. With indent 7 and levels 1 and 2 filled, that field gets the
// text of level 2 after 8 blanks.
void TR2004RepForm::WriteAnalitTexts(TAccount& account, const std::array<int, 5>& levelValues, const QString& suffix, int indent)
{
    TDnDataSet& t = *ReportTable;
    // The mapped values are held across CreateSubcontoReferences and put back, so the caller goes
    // on with the same values.
    const std::array<int, 5> mapped = account.SubcontoValues;
    account.CreateSubcontoReferences(-1);
    account.SubcontoValues = mapped;
    QString last;
    for (int n = 1; n <= 5; ++n) {
        const int value = levelValues[size_t(n - 1)];
        if (value == 0)
            continue;
        QString text;
        account.GetSubcontoText(-1, n, value, false, false, false, false, 0, text);
        WriteClippedText(t, QStringLiteral("_CODEANL%1").arg(n) + suffix, text);
        last = QString(indent + n - 1, QLatin1Char(' ')) + text;
    }
    WriteClippedText(t, QStringLiteral("_CODEANL") + suffix, last);
}

// Runs inside EditRow for a new key. The correspondent and its analytics are written as 0, because
// balance and turnover rows have none and the key still includes those fields.
void TR2004RepForm::InsertBalanceRow(const std::array<int, 5>& anl, int type, int level, int currency)
{
    TDnDataSet& t = *ReportTable;
    t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(Account->AccountId));
    WriteClippedText(t, QStringLiteral("_CODEACC_"), Account->Code.trimmed());
    for (int n = 1; n <= 5; ++n) {
        t.SetFieldValue(QStringLiteral("_IDANL%1_").arg(n), cds::Value(anl[size_t(n - 1)]));
        t.SetFieldValue(QStringLiteral("_IDANL%1K_").arg(n), cds::Value(0));
    }
    t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
    t.SetFieldValue(QStringLiteral("_IDACCK_"), cds::Value(0));
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(type)));
    if (!FBySubAccounts && level == 0)
        return;
    WriteAnalitTexts(*Account, anl, QStringLiteral("_"), 0);
}

// Adds to what the row already holds. Turnovers accumulate on each side, while balances pass
// through the target account's CollapseBalance after each addition, so the next folded row is
// added to an already collapsed pair.
void TR2004RepForm::AddBalanceAmounts(int type, bool currencyRow, bool turnoverOnly)
{
    TDnDataSet& t = *ReportTable;
    const TRegisterFields& f = *FRow;
    // Rows of type "В" fill the currency columns and the others the sum columns, so different
    // folded rows can complete one report row.
    const QString dt = currencyRow ? QStringLiteral("_SUMCURDT_") : QStringLiteral("_SUMDT_");
    const QString ct = currencyRow ? QStringLiteral("_SUMCURCT_") : QStringLiteral("_SUMCT_");
    TMoney debit = MoneyOf(t.GetFieldValue(dt)), credit = MoneyOf(t.GetFieldValue(ct));
    if (type == kTurnoverRow) {
        debit += Money(f.ROborotDt);
        credit += Money(f.ROborotCt);
    } else if (!turnoverOnly) {
        debit += Money(type == kOpeningRow ? f.RSaldoBDt : f.RSaldoEDt);
        credit += Money(type == kOpeningRow ? f.RSaldoBCt : f.RSaldoECt);
        // CollapseBalance changes its two arguments in place and works on doubles, hence the way
        // out of TMoney and back.
        double d = MoneyToDouble(debit), c = MoneyToDouble(credit);
        Account->CollapseBalance(d, c);
        debit = MoneyOf(d);
        credit = MoneyOf(c);
    }
    t.SetFieldValue(dt, cds::Value(MoneyToDouble(debit)));
    t.SetFieldValue(ct, cds::Value(MoneyToDouble(credit)));
}

// A side counts when the chart has its account and, if an account was chosen, that account lies
// under it. The test uses the chart of Totals and not the form's Account.
bool TR2004RepForm::IsEntrySideInAccount(int account)
{
    TTotalsChart& chart = Totals->Chart();
    if (!chart.Find(account))
        return false;
    return FBound == 0 || chart.IsUnder(account, FBound);
}

// Splits each entry into its debit and credit side and merges equal ones. Entries of 100 and 50,
// both debit A and credit B, end as one debit side of A and one credit side of B with 150 each,
// provided both accounts are analysed and the kept analytics and currency match. Returns false
// when the walk is broken off.
bool TR2004RepForm::CollectEntrySides(cds::ClientDataSet& entries, std::vector<TEntrySide>& sides)
{
    // The entry's fields, looked up once.
    struct TSideFields
    {
        cds::Field* Account = nullptr;
        std::array<cds::Field*, 5> Anl{};
    } fields[2];
    for (int s = 0; s < 2; ++s) {
        const QString side = s == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
        fields[s].Account = entries.FindField(QStringLiteral("IDACC") + side);
        for (int n = 1; n <= 5; ++n)
            fields[s].Anl[size_t(n - 1)] = entries.FindField(QStringLiteral("IDANL%1").arg(n) + side);
    }
    const cds::Field* sum = entries.FindField(QStringLiteral("SUM_"));
    const cds::Field* sumCur = entries.FindField(QStringLiteral("SUMCUR_"));
    const cds::Field* currency = entries.FindField(QStringLiteral("IDCUR_"));
    // The rows a side reaches follow from its side, its account, its analytics when the analysis
    // is by sub-accounts, its currency when kept apart, the correspondent, and the correspondent's
    // analytics when by its sub-accounts.
    using TKey = std::array<int, 15>;
    struct TKeyHash
    {
        size_t operator()(const TKey& k) const noexcept { return size_t(qHashRange(k.begin(), k.end())); }
    };
    std::unordered_map<TKey, size_t, TKeyHash> found;
    const int count = entries.RecordCount();
    int number = 0;
    for (entries.First(); !entries.Eof(); entries.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Проводки - "), ++number, count))
            return false;
        const TMoney amount = Money(sum), amountCur = Money(sumCur);
        if (amount == 0 && amountCur == 0)
            continue;
        for (const bool debit : {true, false}) {
            const TSideFields& own = fields[debit ? 0 : 1];
            const TSideFields& other = fields[debit ? 1 : 0];
            TEntrySide e;
            e.Account = Int(own.Account);
            if (!IsEntrySideInAccount(e.Account))
                continue;
            e.Debit = debit;
            e.Correspondent = Int(other.Account);
            e.Currency = Int(currency);
            // Currencies and analytics the run does not split by are set to 0, so that entries
            // differing only in them share one side.
            if (!(FWithCurrencies && e.Currency != FAccountingCurrency))
                e.Currency = 0;
            for (size_t n = 0; n < 5; ++n) {
                e.Own[n] = FBySubAccounts ? Int(own.Anl[n]) : 0;
                e.Other[n] = FByCorrespondent ? Int(other.Anl[n]) : 0;
            }
            // Slots 0 to 3 hold the side, account, currency and correspondent, 4 to 8 the own
            // analytics and 9 to 13 those of the correspondent. Whatever tells two sides apart has
            // to be in the key, or their amounts would run together.
            TKey key{debit ? 1 : 0, e.Account, e.Currency, e.Correspondent};
            std::copy(e.Own.begin(), e.Own.end(), key.begin() + 4);
            std::copy(e.Other.begin(), e.Other.end(), key.begin() + 9);
            // The size before the push is the index the new side will get; for a known key the
            // index stored earlier comes back instead.
            const auto [at, added] = found.try_emplace(key, sides.size());
            if (added)
                sides.push_back(e);
            sides[at->second].Sum += amount;
            sides[at->second].SumCur += amountCur;
        }
    }
    return true;
}

// Copies what the rows need of the target account into FA, because Account is then moved to the
// correspondent and AddCorrespondenceRows needs both at once. A correspondent without placements
// adds no rows.
void TR2004RepForm::AddEntrySide()
{
    FA = {};
    FA.Id = Account->AccountId;
    FA.Code = Account->Code.trimmed();
    FA.Kinds = Account->SubcontoKinds;
    if (FBySubAccounts) {
        const std::array<int, 5>& v = FSide.Own;
        MapAnalitValues(Account, FRowAccount, v[0], v[1], v[2], v[3], v[4]);
        const std::array<int, 5> mapped = Account->SubcontoValues;
        Account->CreateSubcontoReferences(-1);
        Account->SubcontoValues = mapped;
        FA.Values = mapped;
        for (int n = 1; n <= 5; ++n)
            if (mapped[size_t(n - 1)] != 0)
                Account->GetSubcontoText(-1, n, mapped[size_t(n - 1)], false, false, false, false, 0, FA.Texts[size_t(n - 1)]);
    }
    FCurrency = FSide.Currency;
    const int k = FSide.Correspondent;
    const int rowAccount = FRowAccount;
    // The correspondent and, by its sub-accounts, each parent; otherwise its top-level account.
    const QList<int> targets = Placements(k, FByCorrespondent);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (!SetFormAccount(targets[i]))
            continue;
        if (FByCorrespondent) {
            ApplyAccountVisibility();
            // Moves on past the parent that took over from a hidden correspondent, so it does not
            // receive the side twice.
            i = std::max(i, targets.indexOf(Account->AccountId));
        }
        AddCorrespondenceRows(k);
    }
    // PlaceOnTargets may call again for the next target, so the target is selected again and
    // FRowAccount, from which the analytics are mapped, is put back.
    SetFormAccount(FA.Id);
    FRowAccount = rowAccount;
}

// Crosses the own levels with the correspondent's levels, level 0 being the account without
// analytics. One own level with value 12 and one correspondent level with value 7 give four keys:
// (0, 0), (0, 7), (12, 0) and (12, 7). The argument is the entry's own correspondent, while
// Account may stand on one of its parents.
void TR2004RepForm::AddCorrespondenceRows(int k)
{
    const std::array<int, 5>& v = FSide.Other;
    MapAnalitValues(Account, k, v[0], v[1], v[2], v[3], v[4]);
    const std::array<int, 5> kValues = Account->SubcontoValues;
    std::array<int, 5> aSlots{};
    for (int i = 0; i <= 5; ++i) {
        if (i > 0) {
            if (!FBySubAccounts)
                break;
            // The own account is asked for by its id, since Account stands on the correspondent
            // here.
            if (FA.Kinds[size_t(i - 1)] == 0 || !IsAnalitShown(FA.Id, i))
                continue;
            aSlots[size_t(i - 1)] = FA.Values[size_t(i - 1)];
        }
        // Begins empty for each own level, so the correspondent's levels build up afresh beside
        // it.
        std::array<int, 5> kSlots{};
        // The row of the current key (found or inserted, its group depth in blanks before the
        // correspondent's text) takes the entry's amounts, in all currencies and in its own.
        auto addRow = [&](int groupDepth) {
            for (int currency : {0, FCurrency}) {
                EditRow(FA.Id, aSlots, kCorrespondenceRow, currency, Account->AccountId, kSlots, [&] {
                    InsertCorrespondenceRow(aSlots, kSlots, currency);
                    if (groupDepth > 0)
                        WriteClippedText(*ReportTable, QStringLiteral("_CODEANLK_"),
                                         QString(groupDepth, QLatin1Char(' '))
                                             + ReportTable->GetFieldValue(QStringLiteral("_CODEANLK_")).toString());
                });
                AddEntryAmounts(currency);
                ReportTable->Post();
                if (FCurrency == 0)
                    break;
            }
        };
        for (int j = 0; j <= 5; ++j) {
            if (j > 0) {
                if (!FByCorrespondent)
                    break;
                if (Account->GetSubcontoKind(j) == 0 || !IsCurrentAnalitShown(j))
                    continue;
                kSlots[size_t(j - 1)] = kValues[size_t(j - 1)];
                // A level the visibility book shows by groups only (IsCurrentAnalitShown left the
                // book on the correspondent's record): one row per group above the value, from
                // the top down; the deeper levels go on under the value's own group.
                if (ParamFlag(VisibilityBook->MainDataSet, ParamLevelKey("ISONLYG", j))) {
                    // Value 15 in group 7 within group 3 gives a row for 3 with one blank and a
                    // row for 7 with two. The value 15 gets no row itself, and the slot keeps 7
                    // for the deeper levels. Without a group the slot becomes 0 and no row is
                    // added at this level.
                    const QList<int> groups = SubcontoGroupsAbove(*Account, j, kValues[size_t(j - 1)]);
                    for (qsizetype g = groups.size() - 1; g >= 0; --g) {
                        kSlots[size_t(j - 1)] = groups[g];
                        addRow(int(groups.size() - g));
                    }
                    kSlots[size_t(j - 1)] = groups.isEmpty() ? 0 : groups.first();
                    continue;
                }
            }
            addRow(0);
        }
    }
}

// Takes the own side from FA, whose texts were read while Account still stood on the target, and
// the correspondent from Account.
void TR2004RepForm::InsertCorrespondenceRow(const std::array<int, 5>& aSlots, const std::array<int, 5>& kSlots, int currency)
{
    TDnDataSet& t = *ReportTable;
    t.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(FA.Id));
    WriteClippedText(t, QStringLiteral("_CODEACC_"), FA.Code);
    t.SetFieldValue(QStringLiteral("_IDACCK_"), cds::Value(Account->AccountId));
    WriteClippedText(t, QStringLiteral("_CODEACCK_"), Account->Code.trimmed());
    t.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(currency));
    t.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QString::number(kCorrespondenceRow)));
    QString last;
    for (int n = 1; n <= 5; ++n) {
        t.SetFieldValue(QStringLiteral("_IDANL%1_").arg(n), cds::Value(aSlots[size_t(n - 1)]));
        t.SetFieldValue(QStringLiteral("_IDANL%1K_").arg(n), cds::Value(kSlots[size_t(n - 1)]));
        if (aSlots[size_t(n - 1)] == 0)
            continue;
        WriteClippedText(t, QStringLiteral("_CODEANL%1_").arg(n), FA.Texts[size_t(n - 1)]);
        last = QString(n - 1, QLatin1Char(' ')) + FA.Texts[size_t(n - 1)];
    }
    WriteClippedText(t, QStringLiteral("_CODEANL_"), last);
    // The correspondent's indent starts at 7 blanks, beyond the 0 to 4 used for the own levels
    // above.
    if (FByCorrespondent)
        WriteAnalitTexts(*Account, kSlots, QStringLiteral("K_"), 7);
}

// The side picks the debit or credit columns. The currency amount goes only into the row of a
// single currency, because the row of all currencies would mix different ones.
void TR2004RepForm::AddEntryAmounts(int currency)
{
    TDnDataSet& t = *ReportTable;
    const QString side = FDebitSide ? QStringLiteral("DT_") : QStringLiteral("CT_");
    // Adds to the amount already in the field, so that sides meeting in one row sum up. Posting is
    // left to the caller.
    auto add = [&t](const QString& key, TMoney amount) {
        t.SetFieldValue(key, cds::Value(MoneyToDouble(MoneyOf(t.GetFieldValue(key)) + amount)));
    };
    add(QStringLiteral("_SUM") + side, FSide.Sum);
    if (currency != 0)
        add(QStringLiteral("_SUMCUR") + side, FSide.SumCur);
}
