// The tax-accounting steps of the month close: rationed expenses and the closing of Н90 and Н91.

#include "engine/closing/uMonthCloseTaxSteps.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseHRBU.h"
#include "engine/documents/uDocument.h"
#include "engine/registers/uNUchet.h"
#include "shell/console/uAppConsole.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace uMonthCloseTaxSteps {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// The order fixes the index that CloseToProfit uses to match its three sums to a kind, and each
// kind is closed by an entry of its own.
const QString kTaxKinds[] = {QStringLiteral("НУ"), QStringLiteral("ПР"), QStringLiteral("ВР")};

// The accounts of expenses that wait for their closing to Н90 (the cost accounts' indirect halves
// and the selling expenses).
const QStringList kCostAccounts = {QStringLiteral("Н20.02"), QStringLiteral("Н23.02"), QStringLiteral("Н25.02"),
                                   QStringLiteral("Н26.02"), QStringLiteral("Н28.02"), QStringLiteral("Н29.02"),
                                   QStringLiteral("Н44.01"), QStringLiteral("Н44.02")};
const QStringList kRevenueAccounts = {QStringLiteral("Н90.01.1"), QStringLiteral("Н90.01.2"), QStringLiteral("Н91.01.1"),
                                      QStringLiteral("Н91.01.2"), QStringLiteral("Н91.01.3"), QStringLiteral("Н91.01.4"),
                                      QStringLiteral("Н91.01.5"), QStringLiteral("Н91.01.6")};
// Two rules share this list: RationingLimit adds these groups to the base of hospitality expenses,
// and step 10 leaves their items to their own steps. A kind added here changes both.
const QStringList kInsuranceKinds = {QStringLiteral("ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД"),
                                     QStringLiteral("ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ"),
                                     QStringLiteral("ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ")};

// The profit-tax rate from the first year it applies, the latest first.
struct TRate
{
    int FromYear;
    double Rate;
};
// ProfitTaxRate takes the first line whose year is reached, so a new rate goes on top. The line of
// year 0 catches all earlier dates and must stay last.
const TRate kProfitTaxRates[] = {{2025, 0.25}, {0, 0.20}};

// One rolled-up row of a cost account: account, analytics 1..3, kind of accounting, turnovers.
struct TCostRow
{
    int Account = 0;
    int A1 = 0, A2 = 0, A3 = 0;
    QString Kind;
    TMoney Debit = 0, Credit = 0;
    // The analytics come before the account, so the places that Ration orders by this key are
    // served by cost item first, and the same item on two accounts stands side by side.
    auto Key() const { return std::make_tuple(A1, A2, A3, Account); }
};

// The rows are copied out of CurrentResult, because callers go on to request other totals that are
// read through the same CurrentResult. Besides the kind and the turnovers, a caller reads only the
// columns it names in keep. An empty vector means either no turnovers or fields that could not be
// bound.
std::vector<TCostRow> RolledCostRows(TBookkeepingTotals* totals, const QStringList& keep)
{
    std::vector<TCostRow> rows;
    if (totals->GroupTotals(kCostAccounts, keep) == 0)
        return rows;
    cds::ClientDataSet* rolled = totals->CurrentResult->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(rolled))
        return rows;
    for (rolled->First(); !rolled->Eof(); rolled->Next()) {
        TCostRow r;
        r.Account = Int(f.IdAcc);
        r.A1 = Int(f.IdAnl[0]);
        r.A2 = Int(f.IdAnl[1]);
        r.A3 = Int(f.IdAnl[2]);
        r.Kind = Text(f.VidUch);
        r.Debit = Money(f.ROborotDt);
        r.Credit = Money(f.ROborotCt);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace uMonthCloseTaxSteps

using namespace uMonthCloseTaxSteps;

// Only the year counts: 31 December 2024 fails the line of 2025 and gets 0.20 from the line of
// year 0, while 1 January 2025 gets 0.25. An invalid QDate has year 0 and also gets 0.20.
double ProfitTaxRate(const QDate& date)
{
    for (const TRate& r : kProfitTaxRates)
        if (date.year() >= r.FromYear)
            return r.Rate;
    // Reached only for a year below zero, which QDate allows.
    return kProfitTaxRates[std::size(kProfitTaxRates) - 1].Rate;
}

// Keeps a reference to the engine, which owns this object through FTax and therefore outlives it.
// Entries, totals and messages all go through E.
TMonthCloseTaxSteps::TMonthCloseTaxSteps(TMonthCloseHRBU& engine) : E(engine) {}

TMonthCloseTaxSteps::~TMonthCloseTaxSteps() = default;

QStringList TMonthCloseTaxSteps::AccountCodes()
{
    return kCostAccounts + kRevenueAccounts
           + QStringList{QStringLiteral("Н70"),    QStringLiteral("НЕН"),    QStringLiteral("Н90"),
                         QStringLiteral("Н91"),    QStringLiteral("Н90.07"), QStringLiteral("Н90.08"),
                         QStringLiteral("Н90.09"), QStringLiteral("Н91.09"), QStringLiteral("Н99.01")};
}

// Gives the closure that runs a step by its number in the list counted from 1, and an empty
// function for a number that is not handled here, so the caller can tell the two apart. Steps 5
// and 6 are not wrapped in told: neither writes rows, and step 5 stays silent when step 1 does its
// work, where a message about nothing to close would mislead.
std::function<void()> TMonthCloseTaxSteps::Handler(int number)
{
    // A step that wrote no row and told nothing says so.
    auto told = [this](void (TMonthCloseTaxSteps::*step)()) {
        return [this, step] {
            // The row count is taken around the step because the steps return nothing. Without a
            // document or its rows both counts are 0, and then only FTold decides whether the
            // general message appears.
            const int before = E.Document && E.Document->Rows ? E.Document->Rows->RecordCount() : 0;
            // Cleared before each run, otherwise a reason told by an earlier step would silence
            // the general message of this one.
            FTold = false;
            (this->*step)();
            const int after = E.Document && E.Document->Rows ? E.Document->Rows->RecordCount() : 0;
            if (after == before && !FTold)
                Tell(QStringLiteral("за месяц нечего закрывать, проводки не сформированы."));
        };
    };
    switch (number) {
    case 5:
        return [this] { cmdAction5Execute(); };
    case 6:
        return [this] { cmdAction6Execute(); };
    case 7:
        return told(&TMonthCloseTaxSteps::cmdAction7Execute);
    case 8:
        return told(&TMonthCloseTaxSteps::cmdAction8Execute);
    case 9:
        return told(&TMonthCloseTaxSteps::cmdAction9Execute);
    case 10:
        return told(&TMonthCloseTaxSteps::cmdAction10Execute);
    case 11:
        return told(&TMonthCloseTaxSteps::cmdAction11Execute);
    case 12:
        return told(&TMonthCloseTaxSteps::cmdAction12Execute);
    case 15:
        return told(&TMonthCloseTaxSteps::cmdAction15Execute);
    case 16:
        return told(&TMonthCloseTaxSteps::cmdAction16Execute);
    case 17:
        return told(&TMonthCloseTaxSteps::cmdAction17Execute);
    default:
        return {};
    }
}

// Anything but "1" after trimming, and also a missing console, counts as tax accounting not kept.
bool TMonthCloseTaxSteps::TaxAccountingKept()
{
    TAppConsole* console = AppConsole();
    return console && console->GeneralOption(QStringLiteral("_ISNU_")).trimmed() == QLatin1String("1");
}

void TMonthCloseTaxSteps::TakeStepOptions(const QList<int>& chosen)
{
    // The chosen steps are numbered from 0, so 0 here is step 1, while Handler counts from 1. Step
    // 5 reads the flag to learn whether the write-off it relies on will be made.
    FChosen1 = chosen.contains(0);
}

// Prefers the module that is already open in the program. Otherwise it creates its own once and
// opens it again whenever it is found disabled. The pointer stays owned elsewhere, by the program
// or by FOwnModule, and the choice may differ between calls, so callers ask anew instead of
// storing it.
TNUchet* TMonthCloseTaxSteps::Module()
{
    if (TNUchet* current = TNUchet::Current(); current && !current->IsDisabled())
        return current;
    if (!FOwnModule)
        FOwnModule = std::make_unique<TNUchet>();
    if (FOwnModule->IsDisabled())
        FOwnModule->Open();
    return FOwnModule.get();
}

QString TMonthCloseTaxSteps::AccountingKind(const QList<int>& side)
{
    return Module()->GetVidUch(side);
}

void TMonthCloseTaxSteps::Tell(const QString& reason)
{
    // Tells Handler that the step has explained itself, so the general message is not added.
    FTold = true;
    // The three values go into one arg call, which replaces the markers in a single pass. A
    // percent sign with a digit inside the caption or the reason is therefore left as it is, which
    // chained calls would not guarantee.
    E.Report(QStringLiteral("%1, шаг \"%2\": %3").arg(E.Caption, E.CurrentStep(), reason));
}

// The guard of the steps that write entries. It tells the reason itself, so a caller only has to
// return on false.
bool TMonthCloseTaxSteps::Kept()
{
    if (TaxAccountingKept())
        return true;
    Tell(QStringLiteral("налоговый учет не ведется, проводки не сформированы."));
    return false;
}

QSet<int> TMonthCloseTaxSteps::CostItemsOfGroup(int groupId)
{
    QSet<int> ids;
    // Zero stands for a group that was not found. Without this exit, items whose group field reads
    // as 0 would be taken for members of it.
    if (groupId == 0)
        return ids;
    // The reference is opened and read through at every call, so callers build the set once,
    // before their loop over rows. A reference that cannot be opened gives an empty set, the same
    // as a group without items.
    TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"));
    if (!items.IsReady || !items.Open())
        return ids;
    cds::ClientDataSet* c = items.ctClientDataSet1;
    cds::Field* id = c->FindField(QStringLiteral("ID_"));
    cds::Field* group = c->FindField(QStringLiteral("IDVIDRASH_"));
    for (c->First(); !c->Eof(); c->Next())
        if (Int(group) == groupId)
            ids.insert(Int(id));
    return ids;
}

QSet<int> TMonthCloseTaxSteps::CostItemsOfKinds(const QStringList& kinds)
{
    QSet<int> ids;
    // A kind that has no group adds nothing and raises no message here. Ration checks its own
    // group separately because it has to report the missing one.
    for (const QString& kind : kinds)
        ids.unite(CostItemsOfGroup(Module()->GroupIdByKind(kind)));
    return ids;
}

// ---- step 5: deferred expenses of tax accounting --------------------------------------------

void TMonthCloseTaxSteps::cmdAction5Execute()
{
    // Step 1 writes the tax half of deferred expenses; this step only asks for it.
    if (!TaxAccountingKept())
        Tell(QStringLiteral("налоговый учет не ведется, расходы будущих периодов на Н97.21 не списываются."));
    else if (!FChosen1)
        Tell(QStringLiteral("расходы будущих периодов на Н97.21 списываются шагом \"БУ Закрытие счета 97\": отметьте и его."));
}

// ---- step 6: expenses between the activities -------------------------------------------------

void TMonthCloseTaxSteps::cmdAction6Execute()
{
    Tell(QStringLiteral("правило распределения расходов между деятельностью, облагаемой ЕНВД, и прочей не задано, "
                        "проводки не сформированы."));
}

// ---- steps 7, 8, 9: rationed expenses --------------------------------------------------------

bool TMonthCloseTaxSteps::RationingLimit(int baseKind, double rate, double& limit, QString& missing)
{
    // Works out the base of the limit by kind: 1 is revenue, 2 is labour costs, 3 is labour costs
    // plus accepted insurance. The limit is the base times the rate. False means there is no
    // positive base, and missing then holds the words for the caller's message. The calls below
    // replace the totals' CurrentResult, so a caller must have finished reading its own result
    // first.
    limit = 0;
    TBookkeepingTotals* totals = E.Totals;
    TMoney base = 0;
    if (baseKind == 1) {
        base = MoneyOf(totals->ValueByIndicator(QStringLiteral("ОБКТ"), kRevenueAccounts, {}, false, 0, QStringLiteral("НУ")));
        if (base == 0)
            missing = QStringLiteral("выручки в налоговом учете (оборотов по кредиту Н90.01 и Н91.01 вида \"НУ\")");
    } else if (baseKind == 2 || baseKind == 3) {
        // Labour costs: Н70 credited against the cost accounts, less what went from them to НЕН.
        const QSet<int> labour = CostItemsOfKinds({QStringLiteral("ОПЛАТА_ТРУДА")});
        const int notAccepted = E.AccountId(QStringLiteral("НЕН"));
        if (!labour.isEmpty()
            && totals->TurnoverByRule({QStringLiteral("Н70"), QStringLiteral("НЕН")},
                                      {QStringLiteral("Н20"), QStringLiteral("Н23"), QStringLiteral("Н25"), QStringLiteral("Н26"),
                                       QStringLiteral("Н28"), QStringLiteral("Н29"), QStringLiteral("Н44")},
                                      {QStringLiteral("IDACC")}, {QStringLiteral("IDANL1")}, QString(), true,
                                      QStringLiteral("НУ"))
                   != 0) {
            // This result has to be read to its end before RolledCostRows below asks for another
            // one through the same CurrentResult.
            cds::ClientDataSet* r = totals->CurrentResult->ctClientDataSet1;
            cds::Field* isct = r->FindField(QStringLiteral("ISCT_"));
            cds::Field* account = r->FindField(QStringLiteral("IDACCBS_"));
            cds::Field* item = r->FindField(QStringLiteral("IDANL1KS_"));
            cds::Field* sum = r->FindField(QStringLiteral("SUM_"));
            for (r->First(); !r->Eof(); r->Next()) {
                if (!labour.contains(Int(item)))
                    continue;
                // ISCT_ 1 marks the credit side of the account and 0 the debit side. Labour
                // credited to any account of the rule but НЕН is added, and what НЕН was debited
                // with is taken off. With 500 000 of wages on the cost accounts and 40 000 of them
                // moved to НЕН, the base is 460 000, and a rate of 0.06 gives a limit of 27 600.
                if (Int(isct) == 1 && Int(account) != notAccepted)
                    base += Money(sum);
                else if (Int(isct) == 0 && Int(account) == notAccepted)
                    base -= Money(sum);
            }
        }
        // Hospitality also counts the voluntary insurance accepted in tax accounting: what the
        // month closed of it in kind "НУ" from the cost accounts.
        if (baseKind == 3) {
            // Only the credit turnover counts, that is, insurance that has already left the cost
            // accounts. Insurance still waiting on the debit side does not raise the limit.
            const QSet<int> insurance = CostItemsOfKinds(kInsuranceKinds);
            if (!insurance.isEmpty())
                for (const TCostRow& row : RolledCostRows(totals, {QStringLiteral("IDANL1")}))
                    if (row.Kind == QStringLiteral("НУ") && insurance.contains(row.A1))
                        base += row.Credit;
        }
        if (base <= 0)
            missing = baseKind == 2 ? QStringLiteral("расходов на оплату труда в налоговом учете")
                                    : QStringLiteral("расходов на оплату труда и добровольное страхование в налоговом учете");
    }
    // A negative base is refused like a zero one. For revenue, only the exact zero has its own
    // wording above, so a negative sum gets the general words here.
    if (base <= 0) {
        if (missing.isEmpty())
            missing = QStringLiteral("базы норматива");
        return false;
    }
    // Rounded to kopecks before it is compared with expenses: a base of 1 234 567.89 at 0.01 gives
    // 12 345.68.
    limit = RoundByFactor(100, MoneyToDouble(base) * rate);
    return true;
}

// Handles each group of expenses with its own limit: the open expenses are served place by place
// until the limit is used up, and the rest becomes a permanent difference. A missing group, an
// empty one or a missing base skips only that line, and the following lines are still handled.
void TMonthCloseTaxSteps::Ration(std::initializer_list<TRationing> lines)
{
    if (!Kept())
        return;
    for (const TRationing& line : lines) {
        const QString kind = QString::fromUtf8(line.Kind);
        const int group = Module()->GroupIdByKind(kind);
        if (group == 0) {
            Tell(QStringLiteral("в справочнике групп видов расходов нет группы вида %1, ее расходы не нормируются.").arg(kind));
            continue;
        }
        const QSet<int> items = CostItemsOfGroup(group);
        if (items.isEmpty())
            continue;
        // The group's expenses by account and analytics: not yet closed in "НУ", and the
        // permanent differences ("ПР") of the same place.
        struct TPlace
        {
            TMoney Debit = 0, Credit = 0, Permanent = 0;
        };
        // Rows of kind "НУ" and "ПР" meet in one place through the common key, so the excess and
        // an existing permanent difference leave in one entry. Rows of kind "ВР" are passed over
        // here, and step 10 closes them.
        std::map<std::tuple<int, int, int, int>, TPlace> places;
        TMoney closed = 0;
        for (const TCostRow& row : RolledCostRows(E.Totals, {QStringLiteral("IDANL1"), QStringLiteral("IDANL2"),
                                                             QStringLiteral("IDANL3"), QStringLiteral("IDACC")})) {
            if (!items.contains(row.A1))
                continue;
            if (row.Kind == QStringLiteral("НУ")) {
                TPlace& p = places[row.Key()];
                p.Debit += row.Debit;
                p.Credit += row.Credit;
                // Summed over the whole group, because what has been closed before has already
                // used part of the limit.
                closed += row.Credit;
            } else if (row.Kind == QStringLiteral("ПР")) {
                places[row.Key()].Permanent += row.Debit - row.Credit;
            }
        }
        // Served in the order of item, analytics, account, then turnovers.
        std::vector<std::pair<std::tuple<int, int, int, int>, TPlace>> order(places.begin(), places.end());
        // The order decides who gets the limit: earlier places are accepted in full and later ones
        // carry the excess. A fixed order makes the same data give the same entries.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first, a.second.Debit, a.second.Credit) < std::tie(b.first, b.second.Debit, b.second.Credit);
        });
        // Checked before the limit is worked out, so a missing base is not reported for a group
        // that has nothing left to close.
        const bool anything = std::any_of(order.begin(), order.end(), [](const auto& p) {
            return p.second.Debit - p.second.Credit > 0 || p.second.Permanent > 0;
        });
        if (!anything)
            continue;
        double limitValue = 0;
        QString missing;
        if (!RationingLimit(line.Base, line.Rate, limitValue, missing)) {
            Tell(QStringLiteral("за месяц нет %1: расходы группы %2 не нормируются.").arg(missing, kind));
            continue;
        }
        // A negative id means not looked up yet. The value is kept in the object and shared with
        // step 10.
        if (UndefinedKindId < 0)
            UndefinedKindId = E.UndefinedElementId(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), 2);
        const QString suffix = QString::fromUtf8(line.Suffix);
        // Never below zero: a limit of 10 000 with 4 000 already closed leaves 6 000, and with 12
        // 000 closed it leaves nothing, so all open expenses become excess.
        TMoney allowance = std::max<TMoney>(MoneyOf(limitValue) - closed, 0);
        TMoney excessLeft = 0;
        for (const auto& [key, p] : order) {
            const auto [a1, a2, a3, account] = key;
            TMoney x = std::max<TMoney>(p.Debit - p.Credit, 0);
            TMoney q = std::max<TMoney>(p.Permanent, 0);
            // With 6 000 left and places of 5 000 and 3 000, the first is accepted whole and
            // leaves 1 000. The second is accepted for 1 000, and 2 000 go to q. From then on the
            // allowance is 0, so each later place falls into this branch with its whole amount as
            // excess.
            if (x >= allowance) {
                q += x - allowance;
                x = allowance;
                allowance = 0;
            } else {
                allowance -= x;
            }
            // Selling expenses go to Н90.07 and the other cost accounts to Н90.08. Step 10 follows
            // the same split, and the two must agree.
            const bool selling = account == E.AccountId(QStringLiteral("Н44.01")) || account == E.AccountId(QStringLiteral("Н44.02"));
            const auto debit = E.Side(selling ? QStringLiteral("Н90.07") : QStringLiteral("Н90.08"), {UndefinedKindId});
            const auto credit = TMonthCloseHRBU::RowSide(account, {a1, a2, a3});
            const QString text = QStringLiteral("Нормир. расх.") + suffix;
            E.Entry(debit, credit, MoneyToDouble(x), text, true, QStringLiteral("НУ"), QStringLiteral("НУ"));
            // The excess is entered only under PBU 18/02. Otherwise it is summed over the places
            // and told once per group, so the user learns the amount that stays unwritten.
            if (q > 0 && E.IsPbu18)
                E.Entry(debit, credit, MoneyToDouble(q), QStringLiteral("ПР ") + text, true, QStringLiteral("ПР"),
                        QStringLiteral("ПР"));
            else if (q > 0)
                excessLeft += q;
        }
        if (excessLeft > 0)
            Tell(QStringLiteral("сверхнормативные расходы группы %1 (%2) не списаны как постоянная разница: "
                                "юридическое лицо не применяет ПБУ 18/02.")
                     .arg(kind, QString::number(MoneyToDouble(excessLeft), 'f', 2)));
    }
}

void TMonthCloseTaxSteps::cmdAction7Execute()
{
    Ration({{"РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ", 1, 0.01, " (Расходы на рекламу)"}});
}

void TMonthCloseTaxSteps::cmdAction8Execute()
{
    // Each line has a limit of its own from the same labour base: 460 000 gives 55 200 for the
    // first and 27 600 for the second. What one group leaves unused is not passed to the other.
    Ration({{"ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ", 2, 0.12, " (Страх. жизни)"},
            {"ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ", 2, 0.06, " (Личн. страх.)"}});
}

void TMonthCloseTaxSteps::cmdAction9Execute()
{
    // Base kind 3 counts the insurance that the totals show as credited from the cost accounts,
    // which is the movement step 8 makes for two of the insurance groups.
    Ration({{"ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ", 3, 0.04, " (Предст. расх)"}});
}

// ---- step 10: indirect expenses --------------------------------------------------------------

void TMonthCloseTaxSteps::cmdAction10Execute()
{
    if (!Kept())
        return;
    const QStringList indirect = {QStringLiteral("Н20.02"), QStringLiteral("Н23.02"), QStringLiteral("Н25.02"),
                                  QStringLiteral("Н26.02"), QStringLiteral("Н44.01"), QStringLiteral("Н44.02")};
    std::vector<TCostRow> rows;
    // Narrows the roll-up to the accounts in the list, which leaves out Н28.02 and Н29.02. The
    // test for account 0 matters because AccountId gives 0 for a code the chart lacks, and a row
    // without an account would match it.
    for (const TCostRow& row : RolledCostRows(E.Totals, {QStringLiteral("IDACC"), QStringLiteral("IDANL1"),
                                                         QStringLiteral("IDANL2"), QStringLiteral("IDANL3")}))
        for (const QString& code : indirect)
            if (row.Account != 0 && row.Account == E.AccountId(code))
                rows.push_back(row);
    if (rows.empty())
        return;
    // Gives the entries of the document a fixed order: by account, then analytics, then kind.
    std::stable_sort(rows.begin(), rows.end(), [](const TCostRow& a, const TCostRow& b) {
        return std::tie(a.Account, a.A1, a.A2, a.A3, a.Kind) < std::tie(b.Account, b.A1, b.A2, b.A3, b.Kind);
    });
    if (UndefinedKindId < 0)
        UndefinedKindId = E.UndefinedElementId(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), 2);
    const int undefinedGoods = E.UndefinedElementId(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), 2);
    const QList<int> management = {UndefinedKindId, undefinedGoods};

    // With PBU 18/02 the indirect expenses of production that accounting keeps on the direct half
    // are differences: a red storno of the debit turnover between Н90.08 and the direct half, in
    // kind "ПР" for permanent ones, "ВР" for the others. General business expenses are left out
    // when the legal entity writes them off as direct costs.
    if (E.IsPbu18) {
        TAppConsole* console = AppConsole();
        // The option belongs to the legal entity, and without a console it counts as not set. When
        // set, it only keeps Н26.02 out of the differences below. The closing to sales further
        // down still includes that account.
        const bool direct = console
                            && DataLayer::ValueText(console->LegalEntityOptionByKey(E.LegalEntityId, QStringLiteral("_ISDIRCOST_"))).trimmed()
                                   == QLatin1String("1");
        const std::pair<QString, QString> pairs[] = {{QStringLiteral("Н20.02"), QStringLiteral("Н20.01")},
                                                     {QStringLiteral("Н23.02"), QStringLiteral("Н23.01")},
                                                     {QStringLiteral("Н25.02"), QStringLiteral("Н25.01")},
                                                     {QStringLiteral("Н26.02"), QStringLiteral("Н26.01")}};
        // Uses the debit turnover and not the net balance, so earlier credits do not reduce the
        // difference.
        for (const TCostRow& row : rows) {
            if (row.Debit == 0)
                continue;
            for (const auto& [from, to] : pairs) {
                if (row.Account != E.AccountId(from) || (direct && from == QStringLiteral("Н26.02")))
                    continue;
                // Every kind but "ПР" becomes "ВР", including "НУ" itself: a "НУ" debit of 10 000
                // on Н20.02 gives an entry of -10 000 in kind "ВР", debit Н90.08 and credit
                // Н20.01, with the analytics of the row.
                const QString kind = row.Kind == QStringLiteral("ПР") ? QStringLiteral("ПР") : QStringLiteral("ВР");
                E.Entry(E.Side(QStringLiteral("Н90.08"), management), E.Side(to, {row.A1, row.A2, row.A3}), -MoneyToDouble(row.Debit),
                        QStringLiteral("Разницы по косв. расходам"), true, kind, kind);
            }
        }
    }

    // The expenses close to sales in their own kind; the rationed groups and transport expenses
    // are closed by their own steps, all but their temporary differences.
    QStringList rationed = kInsuranceKinds;
    rationed << QStringLiteral("ТРАНСПОРТНЫЕ_РАСХОДЫ") << QStringLiteral("ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ")
             << QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ");
    const QSet<int> own = CostItemsOfKinds(rationed);
    for (const TCostRow& row : rows) {
        // For these items "НУ" and "ПР" are left alone, since closing them here would bypass the
        // limit. Their "ВР" rows go on, because Ration does not touch that kind.
        if (own.contains(row.A1) && row.Kind != QStringLiteral("ВР"))
            continue;
        // The sign is kept: when credits exceed debits, the entry has the same sides and a
        // negative amount instead of swapped sides.
        const TMoney x = row.Debit - row.Credit;
        if (x == 0)
            continue;
        const bool selling = row.Account == E.AccountId(QStringLiteral("Н44.01")) || row.Account == E.AccountId(QStringLiteral("Н44.02"));
        E.Entry(E.Side(selling ? QStringLiteral("Н90.07") : QStringLiteral("Н90.08"), management),
                TMonthCloseHRBU::RowSide(row.Account, {row.A1, row.A2, row.A3}), MoneyToDouble(x),
                QStringLiteral("Закрытие счетов косв. расходов"), true, row.Kind, row.Kind);
    }
}

// ---- steps 11, 12: results to Н99.01 ---------------------------------------------------------

void TMonthCloseTaxSteps::CloseToProfit(const QString& group, const QString& balance, const QString& balanceBook,
                                        const QString& itemKind)
{
    // Sums the month's result per kind from the sub-accounts of the group and moves each sum
    // between the balance account and Н99.01. The sums are complete before the first entry is
    // written, so the entries do not depend on CurrentResult staying unchanged.
    if (!Kept())
        return;
    if (E.Totals->GroupTotals({group}, {QStringLiteral("IDACC")}) == 0)
        return;
    // The month's net credit turnover of the sub-accounts, each kind apart; the balance account
    // itself only takes the closing.
    TMoney sums[3] = {0, 0, 0};
    {
        cds::ClientDataSet* rolled = E.Totals->CurrentResult->ctClientDataSet1;
        TRegisterFields f;
        if (!f.Bind(rolled))
            return;
        const int balanceId = E.AccountId(balance);
        for (rolled->First(); !rolled->Eof(); rolled->Next()) {
            // The closing itself is posted to this account. Counting it would let an earlier
            // closing cancel the result it came from.
            if (Int(f.IdAcc) == balanceId)
                continue;
            for (int k = 0; k < 3; ++k)
                if (Text(f.VidUch) == kTaxKinds[k])
                    sums[k] += Money(f.ROborotCt) - Money(f.ROborotDt);
        }
    }
    if (std::all_of(std::begin(sums), std::end(sums), [](TMoney s) { return s == 0; }))
        return;
    // Asked only once there is something to close, because ProfitItem reports a missing item
    // itself and would otherwise complain in an empty month.
    const int item = E.ProfitItem(itemKind);
    if (item == 0)
        return;
    const QList<int> analytics = balanceBook.isEmpty() ? QList<int>{} : QList<int>{E.UndefinedElementId(balanceBook, 2)};
    const QString profit = QStringLiteral("Н99.01");
    // The kinds never offset each other. With 100 000 credited and 70 000 debited in "НУ", and a
    // net debit of 2 000 in "ПР", there are two entries: a profit of 30 000 to the credit of
    // Н99.01 and a loss of 2 000 to its debit.
    for (int k = 0; k < 3; ++k) {
        const QString& kind = kTaxKinds[k];
        if (sums[k] > 0)
            E.Entry(E.Side(balance, analytics), E.Side(profit, {item}), MoneyToDouble(sums[k]), kind + QStringLiteral(" Прибыль"),
                    true, kind, kind);
        else if (sums[k] < 0)
            E.Entry(E.Side(profit, {item}), E.Side(balance, analytics), MoneyToDouble(-sums[k]), kind + QStringLiteral(" Убыток"),
                    true, kind, kind);
    }
}

void TMonthCloseTaxSteps::cmdAction11Execute()
{
    CloseToProfit(QStringLiteral("Н90"), QStringLiteral("Н90.09"), QString(), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
}

void TMonthCloseTaxSteps::cmdAction12Execute()
{
    // Other income and expenses close against the item of their result, as in accounting.
    CloseToProfit(QStringLiteral("Н91"), QStringLiteral("Н91.09"), QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"),
                  QStringLiteral("САЛЬДО_ПД_И_ПР"));
}

// ---- steps 15, 17: PBU 18/02 ------------------------------------------------------------------

bool TMonthCloseTaxSteps::KeptWithPbu18()
{
    // Tax accounting is checked first, so only one of the two reasons is told.
    if (!Kept())
        return false;
    if (E.IsPbu18)
        return true;
    Tell(QStringLiteral("юридическое лицо не применяет ПБУ 18/02, проводки не сформированы."));
    return false;
}

QHash<QString, int> TMonthCloseTaxSteps::EnumerationElements(const QString& kind)
{
    // Maps the trimmed code to the element's id. If a code occurs twice, the later record wins. A
    // reference that cannot be opened gives an empty map, and callers then report the code as
    // missing.
    QHash<QString, int> ids;
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
    if (set.IsReady && set.Open())
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_KIND_"))).trimmed() == kind)
                ids.insert(DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_CODE_"))).trimmed(),
                           RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
    return ids;
}

bool TMonthCloseTaxSteps::TaxSettlementSide(QList<int>& analytics)
{
    const QString kind = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ");
    // Looked up once per object. A failed search is remembered as 0 and not repeated, but its
    // message is told at every call.
    if (TaxSettlementKindId < 0)
        TaxSettlementKindId = EnumerationElements(kind).value(QStringLiteral("01"), 0);
    if (TaxSettlementKindId == 0) {
        Tell(QStringLiteral("в перечислении %1 нет вида с кодом 01 для счета 68.04.2, проводки не сформированы.").arg(kind));
        return false;
    }
    analytics = {TaxSettlementKindId};
    return true;
}

void TMonthCloseTaxSteps::cmdAction15Execute()
{
    if (!KeptWithPbu18())
        return;
    // The permanent differences of sales and other income and expenses, but those closed to Н99.01.
    TBookkeepingTotals* totals = E.Totals;
    if (totals->TurnoverByRule({QStringLiteral("Н90"), QStringLiteral("Н91")}, {}, {}, {QStringLiteral("IDACC")}, QString(), true,
                               QStringLiteral("ПР"))
        == 0)
        return;
    QSet<int> profit;
    // Entries against Н99.01 are the closings made by steps 11 and 12. They carry the same
    // differences a second time in the opposite direction, so counting them would distort both
    // sums.
    for (int id : totals->Chart().ElementsUnder(E.AccountId(QStringLiteral("Н99.01"))))
        profit.insert(id);
    TMoney expense = 0, income = 0;
    {
        cds::ClientDataSet* r = totals->CurrentResult->ctClientDataSet1;
        cds::Field* isct = r->FindField(QStringLiteral("ISCT_"));
        cds::Field* corr = r->FindField(QStringLiteral("IDACCKS_"));
        cds::Field* sum = r->FindField(QStringLiteral("SUM_"));
        for (r->First(); !r->Eof(); r->Next()) {
            if (profit.contains(Int(corr)))
                continue;
            (Int(isct) == 0 ? expense : income) += Money(sum);
        }
    }
    if (expense == 0 && income == 0)
        return;
    // The settlement element is looked up only after the zero check, so its absence is not
    // reported when no tax is due.
    QList<int> settlement;
    if (!TaxSettlementSide(settlement))
        return;
    const double rate = ProfitTaxRate(totals->PeriodEnd);
    const auto tax = E.Side(QStringLiteral(" 68.04.2"), settlement), permanent = E.Side(QStringLiteral(" 99.02.3"));
    // Income and expense are taxed separately, not netted. In 2025 an income of 400 gives 100 to
    // the debit of 68.04.2, and an expense of 2 000 gives 500 to its credit. If one is zero, Entry
    // writes nothing for it.
    E.Entry(tax, permanent, MoneyToDouble(income) * rate, QStringLiteral("ПНА"));
    E.Entry(permanent, tax, MoneyToDouble(expense) * rate, QStringLiteral("ПНО"));
}

void TMonthCloseTaxSteps::cmdAction16Execute()
{
    if (!KeptWithPbu18())
        return;
    // The groups of balance-sheet accounts whose temporary differences make one kind of deferred
    // tax asset or liability.
    struct TGroup
    {
        QStringList Codes;
        const char* Kind;
    };
    // The order matters where codes overlap, since the first group to name an account keeps it.
    // Groups with the same kind stay apart: each is classified on its own balances, so an asset in
    // one is not netted against a liability in another.
    const TGroup groups[] = {
        {{QStringLiteral("Н01"), QStringLiteral("Н02.01"), QStringLiteral("Н10.МЦ")}, "01"},
        {{QStringLiteral("Н03"), QStringLiteral("Н02.02")}, "01"},
        {{QStringLiteral("Н04"), QStringLiteral("Н05")}, "03"},
        {{QStringLiteral("Н07")}, "04"},
        {{QStringLiteral("Н08.01")}, "05"},
        {{QStringLiteral("Н08.02")}, "05"},
        {{QStringLiteral("Н08.03")}, "05"},
        {{QStringLiteral("Н08.04")}, "05"},
        {{QStringLiteral("Н08.05")}, "05"},
        {{QStringLiteral("Н08.08")}, "05"},
        {{QStringLiteral("Н10")}, "06"},
        {{QStringLiteral("Н20.01"), QStringLiteral("Н23.01"), QStringLiteral("Н28.01"), QStringLiteral("Н29.01")}, "07"},
        {{QStringLiteral("Н43")}, "08"},
        {{QStringLiteral("Н21")}, "09"},
        {{QStringLiteral("Н97")}, "10"},
        {{QStringLiteral("Н41")}, "11"},
        {{QStringLiteral("Н45")}, "12"},
        {{QStringLiteral("Н44")}, "13"},
        {{QStringLiteral("Н58.01.1")}, "15"},
        {{QStringLiteral("Н58.01.2"), QStringLiteral("Н58.02")}, "15"},
        {{QStringLiteral("Н58.03"), QStringLiteral("Н58.04"), QStringLiteral("Н58.05")}, "15"},
        {{QStringLiteral("Н96")}, "17"},
        {{QStringLiteral("Н99.01")}, "20"},
    };
    TTotalsChart& chart = E.Totals->Chart();
    QSet<int> lowValue;
    for (const char* code : {"Н01.МЦ", "Н10.МЦ"})
        if (const int id = chart.IdByCode(QString::fromUtf8(code)))
            lowValue.insert(id);
    // Each account's group (the first that names it; Н10.МЦ belongs to the fixed assets' group).
    QHash<int, int> groupOf;
    // The first group has already claimed Н10.МЦ when the later group of Н10 is reached, so the
    // check for an existing key keeps it there. A code the chart lacks adds no accounts.
    for (int g = 0; g < int(std::size(groups)); ++g)
        for (const QString& code : groups[g].Codes)
            if (const int id = chart.IdByCode(code))
                for (int account : chart.ElementsUnder(id))
                    if (!groupOf.contains(account))
                        groupOf.insert(account, g);
    // The group's opening and closing balances and turnover of temporary differences, a debit
    // balance a taxable difference, a credit one a deductible difference; a low-value item's row
    // enters by its credit turnover and its closing balance less the month's debit. Under the
    // imputed-income tax, the part of the month's temporary differences that went to its expenses
    // (НЕН debited) by the places of the group's rows, each place once.
    struct TSums
    {
        TMoney Opening = 0, Closing = 0, Turnover = 0, Imputed = 0;
        std::set<TPlace> Places;
    };
    std::vector<TSums> sums(std::size(groups));
    QStringList groupCodes;
    for (const TGroup& g : groups)
        groupCodes << g.Codes;
    // Empty without the imputed-income tax, which switches off the whole division of the tax
    // below.
    const std::map<TPlace, TMoney> imputed = E.IsEnvd ? ImputedIncomeDifferences(groupCodes) : std::map<TPlace, TMoney>{};
    {
        cds::ClientDataSet* rows = E.Totals->MainDataSet->ctClientDataSet1;
        TAllRowsShown all(rows);
        TRegisterFields f;
        if (!f.Bind(rows))
            return;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const auto g = groupOf.constFind(Int(f.IdAcc));
            if (g == groupOf.constEnd() || Text(f.Type) != QStringLiteral("С") || Text(f.VidUch) != QStringLiteral("ВР"))
                continue;
            TSums& s = sums[size_t(g.value())];
            if (!imputed.empty()) {
                const TPlace place{Int(f.IdAcc), Int(f.IdAnl[0]), Int(f.IdAnl[1]), Int(f.IdAnl[2])};
                // The insert is tried only after a part is found, and it succeeds once per place.
                // Several rows may share a place, and each would otherwise add the full part
                // again.
                if (const auto part = imputed.find(place); part != imputed.end() && s.Places.insert(place).second)
                    s.Imputed += part->second;
            }
            s.Opening += Money(f.RSaldoBDt) - Money(f.RSaldoBCt);
            // The month's debit is left out of both turnover and closing balance. With nothing at
            // the start, 1 000 debited and 300 credited, the row shows a closing debit of 700 but
            // adds -300 to both. As for other accounts, opening plus turnover still equals
            // closing, which the classification below relies on.
            if (lowValue.contains(Int(f.IdAcc))) {
                s.Turnover -= Money(f.ROborotCt);
                s.Closing += Money(f.RSaldoEDt) - Money(f.ROborotDt) - Money(f.RSaldoECt);
            } else {
                s.Turnover += Money(f.ROborotDt) - Money(f.ROborotCt);
                s.Closing += Money(f.RSaldoEDt) - Money(f.RSaldoECt);
            }
        }
    }
    const double rate = ProfitTaxRate(E.Totals->PeriodEnd);
    const QHash<QString, int> kinds = EnumerationElements(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"));
    QList<int> settlement;
    bool settlementLooked = false;
    int imputedItem = -1;
    for (size_t g = 0; g < sums.size(); ++g) {
        // Classified once per group: recognition and repayment of an asset (RA, PA) and of a
        // liability (RL, PL).
        const TMoney b = sums[g].Opening, c = sums[g].Closing, t = sums[g].Turnover;
        TMoney ra = 0, pa = 0, rl = 0, pl = 0;
        // A taxable difference that grew: the increase is recognised as a liability. From 1 000 to
        // 1 500, rl is 500.
        if (b > 0 && c - b > 0) {
            rl = t;
        } else if (b > 0) {
            // The balance changed sign, so the old liability is repaid in full and an asset is
            // recognised for the new side: from 1 000 to -400, pl is 1 000 and ra is 400. If it
            // only shrank, the decrease is repaid, and an unchanged balance gives 0.
            if (c < 0) {
                ra = -c;
                pl = b;
            } else {
                pl = -t;
            }
        } else if (c - b < 0) {
            // A deductible difference that grew, possibly from zero: from -600 to -900, ra is 300.
            ra = b - c;
        } else if (c > 0) {
            // The opposite change of sign: from -600 to 500, pa is 600 and rl is 500. In the last
            // branch the difference only shrinks towards zero, and the turnover is the repaid
            // part.
            rl = c;
            pa = -b;
        } else {
            pa = t;
        }
        if (ra == 0 && pa == 0 && rl == 0 && pl == 0)
            continue;
        const QString kindCode = QString::fromLatin1(groups[g].Kind);
        const int kind = kinds.value(kindCode, 0);
        // Only this group is skipped, and the message names its accounts. The others still get
        // their entries.
        if (kind == 0) {
            Tell(QStringLiteral("в перечислении видов активов и обязательств нет вида с кодом %1 (счета %2), "
                                "отложенный налог по ним не сформирован.")
                     .arg(kindCode, groups[g].Codes.join(QStringLiteral(", "))));
            continue;
        }
        // Looked up at the first group that has a movement. A failure ends the step, because every
        // group settles through 68.04.2, and the flag keeps the lookup from being repeated.
        if (!settlementLooked) {
            settlementLooked = true;
            if (!TaxSettlementSide(settlement))
                return;
        }
        // The tax of each movement, and the part of it that falls on the activity under the
        // imputed-income tax: that part goes to the result of that activity (99.01.2) instead of
        // the settlements with the budget. The part is shared once among the group's movements,
        // the repayment of the old difference first, and never exceeds them.
        auto taxOf = [rate](TMoney amount) { return MoneyOf(RoundByFactor(100, MoneyToDouble(amount) * rate)); };
        TMoney taxes[4] = {taxOf(ra), taxOf(pa), taxOf(rl), taxOf(pl)};   // RA, PA, RL, PL
        TMoney imputedTax[4] = {0, 0, 0, 0};
        TMoney imputedLeft = taxOf(sums[g].Imputed < 0 ? -sums[g].Imputed : sums[g].Imputed);
        // The indexes are PL, PA, RA, RL, so repayments are served before recognitions. With taxes
        // of 250 for PL and 100 for RA and an imputed part of 300, PL takes 250 and RA the
        // remaining 50. A movement with a negative tax takes nothing.
        for (const int m : {3, 1, 0, 2}) {
            imputedTax[m] = std::min(imputedLeft, std::max<TMoney>(taxes[m], 0));
            imputedLeft -= imputedTax[m];
        }
        const bool anyImputed = std::any_of(std::begin(imputedTax), std::end(imputedTax), [](TMoney t) { return t != 0; });
        // -1 means not asked yet and 0 means not found, so ProfitItem and its own message run at
        // most once in the step.
        if (anyImputed && imputedItem < 0)
            imputedItem = E.ProfitItem(QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
        if (anyImputed && imputedItem == 0) {
            // Without the item the part stays with the settlements: nothing of the tax is lost.
            std::fill(std::begin(imputedTax), std::end(imputedTax), TMoney(0));
            Tell(QStringLiteral("отложенный налог по деятельности, облагаемой ЕНВД (счета %1), отнесен на расчеты с бюджетом: "
                                "нет статьи результата продаж для счета 99.01.2.")
                     .arg(groups[g].Codes.join(QStringLiteral(", "))));
        }
        const auto tax = E.Side(QStringLiteral(" 68.04.2"), settlement);
        const auto asset = E.Side(QStringLiteral(" 09"), {kind}), liability = E.Side(QStringLiteral(" 77"), {kind});
        // The item may still be -1 here. That does no harm, because all imputed parts are then 0
        // and Entry writes nothing for a zero amount.
        const auto envd = E.Side(QStringLiteral(" 99.01.2"), {imputedItem});
        struct TMovement
        {
            // These refer to the sides declared just above in the same pass of the loop, so a
            // movement must not be kept beyond it.
            const TMonthCloseHRBU::TSide &Debit, &Credit, &ImputedDebit, &ImputedCredit;
            const char* Text;
        };
        // The lines follow the order RA, PA, RL, PL of taxes and imputedTax, since one index runs
        // through all three arrays.
        const TMovement movements[4] = {{asset, tax, asset, envd, "Признание ОНА"},
                                        {tax, asset, envd, asset, "Погашение ОНА"},
                                        {tax, liability, envd, liability, "Признание ОНО"},
                                        {liability, tax, liability, envd, "Погашение ОНО"}};
        for (int m = 0; m < 4; ++m) {
            const TMovement& mv = movements[m];
            const QString text = QString::fromUtf8(mv.Text);
            // The two entries share out taxes[m] without remainder. In the example above, RA gives
            // 50 against 68.04.2 and 50 against 99.01.2, and PL goes to 99.01.2 entirely.
            E.Entry(mv.Debit, mv.Credit, MoneyToDouble(taxes[m] - imputedTax[m]), text);
            E.Entry(mv.ImputedDebit, mv.ImputedCredit, MoneyToDouble(imputedTax[m]), text + QStringLiteral(" ЕНВД"));
        }
    }
}

std::map<TMonthCloseTaxSteps::TPlace, TMoney> TMonthCloseTaxSteps::ImputedIncomeDifferences(const QStringList& codes)
{
    std::map<TPlace, TMoney> parts;
    // The month's temporary differences credited from the group accounts to НЕН, by account and
    // analytics 1 to 3 of the account credited.
    TBookkeepingTotals* totals = E.Totals;
    const int notAccepted = E.AccountId(QStringLiteral("НЕН"));
    // Without НЕН in the chart, AccountId gives 0, and rows that have no corresponding account
    // could match it below.
    if (notAccepted == 0)
        return parts;
    if (totals->TurnoverByRule(codes, {QStringLiteral("НЕН")},
                               {QStringLiteral("IDACC"), QStringLiteral("IDANL1"), QStringLiteral("IDANL2"), QStringLiteral("IDANL3")},
                               {QStringLiteral("IDACC")}, QString(), true, QStringLiteral("ВР"))
        == 0)
        return parts;
    cds::ClientDataSet* r = totals->CurrentResult->ctClientDataSet1;
    cds::Field* isct = r->FindField(QStringLiteral("ISCT_"));
    cds::Field* account = r->FindField(QStringLiteral("IDACCBS_"));
    cds::Field* a1 = r->FindField(QStringLiteral("IDANL1BS_"));
    cds::Field* a2 = r->FindField(QStringLiteral("IDANL2BS_"));
    cds::Field* a3 = r->FindField(QStringLiteral("IDANL3BS_"));
    cds::Field* corr = r->FindField(QStringLiteral("IDACCKS_"));
    cds::Field* sum = r->FindField(QStringLiteral("SUM_"));
    // Only credits of the group accounts count. The sums are added up because one place may occur
    // in several rows, and the key has the same four parts that step 16 builds from its own rows.
    for (r->First(); !r->Eof(); r->Next())
        if (Int(isct) == 1 && Int(corr) == notAccepted)
            parts[TPlace{Int(account), Int(a1), Int(a2), Int(a3)}] += Money(sum);
    return parts;
}

void TMonthCloseTaxSteps::cmdAction17Execute()
{
    if (!KeptWithPbu18())
        return;
    // The accounting result of the month's sales, other income and expenses and extraordinary items.
    QSet<int> items;
    {
        // Only these kinds make up the result. Other items on 99.01.1 are passed over in the sum
        // below.
        const QStringList kinds = {QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"), QStringLiteral("САЛЬДО_ПД_И_ПР"),
                                   QStringLiteral("ЧРЕЗВЫЧАЙНЫЕ_ДОХОДЫ_И_РАСХОДЫ")};
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"));
        if (set.IsReady && set.Open())
            for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
                if (kinds.contains(DataLayer::ValueText(set.GetFieldValue(QStringLiteral("_KIND_"))).trimmed()))
                    items.insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
    }
    if (items.isEmpty()) {
        Tell(QStringLiteral("в справочнике прибылей и убытков нет статей результата продаж и прочих доходов и расходов, "
                            "проводки не сформированы."));
        return;
    }
    const int result = E.AccountId(QStringLiteral(" 99.01.1"));
    TMoney r = 0;
    {
        cds::ClientDataSet* rows = E.Totals->MainDataSet->ctClientDataSet1;
        TAllRowsShown all(rows);
        TRegisterFields f;
        // A missing account ends the step without a reason of its own, and Handler then adds the
        // general message.
        if (result == 0 || !f.Bind(rows))
            return;
        for (rows->First(); !rows->Eof(); rows->Next())
            if (Text(f.Type) == QStringLiteral("С") && Int(f.IdAcc) == result && items.contains(Int(f.IdAnl[0])))
                r += Money(f.ROborotCt) - Money(f.ROborotDt);
    }
    // A profit is positive, as credit less debit. In 2025 a profit of 1 000 000 gives 250 000,
    // debit 99.02.1 and credit 68.04.2. A loss of 40 000 gives -10 000, entered as 10 000, debit
    // 68.04.2 and credit 99.02.2. A result too small to make a kopeck of tax ends the step.
    const TMoney x = MoneyOf(RoundByFactor(100, MoneyToDouble(r) * ProfitTaxRate(E.Totals->PeriodEnd)));
    if (x == 0)
        return;
    QList<int> settlement;
    if (!TaxSettlementSide(settlement))
        return;
    const auto tax = E.Side(QStringLiteral(" 68.04.2"), settlement);
    if (x > 0)
        E.Entry(E.Side(QStringLiteral(" 99.02.1")), tax, MoneyToDouble(x), QStringLiteral("Усл. расход по налогу на прибыль"));
    else
        E.Entry(tax, E.Side(QStringLiteral(" 99.02.2")), MoneyToDouble(-x), QStringLiteral("Усл. доход по налогу на прибыль"));
}
