/*
 * Computes average cost for cards and movements held in memory, by moving values between baskets:
 * groups of cards that share one average. Opening balances are rolled first, because each basket's
 * pool starts from them. Cards are then grouped, baskets are ordered so that a transfer's source
 * is priced before its receiver, and each basket is priced in that order. Pricing a basket
 * rewrites its movement sums, re-rolls its cards and spreads the rounding rest through correcting
 * records. The steps share Cards, Movements and the End fields of the cards, so their order in
 * Compute matters.
 */
#include "service/processing/uAverageCostCalc.h"

#include "core/util/uAmounts.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>

TAverageCostCalc::TAverageCostCalc(const TCostRules& rules, const QDate& begin, const QDate& end, bool endOfMonthCards)
    : FRules(rules), FBegin(begin), FEnd(end), FEndOfMonthCards(endOfMonthCards)
{
}

bool TAverageCostCalc::IsAverageMethod(const QString& method)
{
    return method == QLatin1String("5") || method == QLatin1String("6") || method == QLatin1String("7");
}

double TAverageCostCalc::Round2(double x) { return RoundByFactor(100, x); }
double TAverageCostCalc::Round4(double x) { return RoundByFactor(10000, x); }
double TAverageCostCalc::Round6(double x) { return RoundByFactor(1000000, x); }

namespace {

// A basket's pool: quantity, sum, tax sum and the goods' extra sums, with their unit values.
struct TPool
{
    double Q = 0, S = 0, T = 0, U = 0, UT = 0;
    double P = 0, V = 0, UP = 0, UV = 0;
    // Add changes only the totals, so the unit values are stale until this runs. Totals are
    // rounded before the zero test, otherwise a floating-point trace such as 0.1 + 0.2 - 0.3 would
    // count as stock and give a huge unit. The units themselves stay unrounded.
    void Recompute()
    {
        Q = TAverageCostCalc::Round4(Q);
        S = TAverageCostCalc::Round2(S);
        T = TAverageCostCalc::Round2(T);
        U = Q == 0 ? 0.0 : S / Q;
        UT = Q == 0 ? 0.0 : T / Q;
        P = TAverageCostCalc::Round2(P);
        V = TAverageCostCalc::Round2(V);
        UP = Q == 0 ? 0.0 : P / Q;
        UV = Q == 0 ? 0.0 : V / Q;
    }
    // A movement joins (+1) or leaves (-1) the pool; the extra sums only when they are pooled.
    void Add(const TCostMovement& m, double qty, double sign, bool extra)
    {
        Q += sign * qty;
        S += sign * m.Sum;
        T += sign * m.TaxSum;
        if (extra) {
            P += sign * m.Pr;
            V += sign * m.Vr;
        }
    }
};
}  // namespace

TCostCard* TAverageCostCalc::CardById(int id)
{
    for (auto& c : Cards)
        if (c.Id == id)
            return &c;
    return nullptr;
}

TCostMovement* TAverageCostCalc::MovementById(int id)
{
    for (auto& m : Movements)
        if (m.Id == id)
            return &m;
    return nullptr;
}

TCostMovement* TAverageCostCalc::ReceivingHalf(int issueId)
{
    for (auto& m : Movements)
        if (m.IssueId == issueId)
            return &m;
    return nullptr;
}

// Cards with equal keys share one average. Parts that don't split the average are written as 0:
// method "7" ignores warehouse and person even where warehouses average separately, and an unset
// rule function counts as false. The remaining parts split the baskets under every method.
QString TAverageCostCalc::BasketKey(const TCostCard& card, const QString& method) const
{
    const bool place = method != QLatin1String("7") && FRules.WarehouseAverages && FRules.WarehouseAverages(card.Warehouse);
    const bool partner = FRules.KeepsCounterparty && FRules.KeepsCounterparty(card.LegalEntity);
    const QString u = QStringLiteral("_");
    return QString::number(card.LegalEntity) + u + QString::number(place ? card.Warehouse : 0) + u
           + QString::number(place ? card.Person : 0) + u + QString::number(partner ? card.Counterparty : 0) + u
           + QString::number(partner ? card.Contract : 0) + u + QString::number(card.Account) + u
           + QString::number(card.Kbk) + u + card.Fin.trimmed() + u
           + QLocale().toString(card.Expiry, QLocale::ShortFormat);
}

void TAverageCostCalc::FormBaskets()
{
    // Sorting by id makes basket numbers repeatable, and CalcBasket relies on this order when it
    // takes the last card it meets as the one that absorbs the rounding rest.
    std::sort(Cards.begin(), Cards.end(), [](const TCostCard& a, const TCostCard& b) { return a.Id < b.Id; });
    QStringList keys;
    for (auto& c : Cards) {
        const QString key = BasketKey(c, FRules.Method(c.LegalEntity, c.ItemId));
        int n = keys.indexOf(key);
        if (n < 0) {
            keys.append(key);
            n = keys.size() - 1;
        }
        // Baskets count from 1. OrderBaskets starts its search there and uses 0 for "none found".
        c.Basket = n + 1;
    }
    for (auto& m : Movements)
        if (const TCostCard* c = CardById(m.CardId))
            m.Basket = c->Basket;
}

// Puts source baskets before their receivers. If basket 1 receives from basket 2, the link is (1,
// 2): 1 waits, 2 is taken first, its link is dropped, and the order becomes 2, 1. Among free
// baskets the lowest number goes first.
void TAverageCostCalc::OrderBaskets()
{
    int count = 0;
    for (const auto& c : Cards)
        count = std::max(count, c.Basket);
    // Links receiver → source, each once.
    std::vector<std::pair<int, int>> links;
    std::vector<const TCostMovement*> byId;
    for (const auto& m : Movements)
        byId.push_back(&m);
    std::sort(byId.begin(), byId.end(), [](auto a, auto b) { return a->Id < b->Id; });
    for (const TCostMovement* m : byId) {
        if (!m->Transfer || m->IssueId == 0 || !InMonth(*m))
            continue;
        const TCostMovement* issue = MovementById(m->IssueId);
        if (!issue || !issue->Transfer)
            continue;
        const std::pair<int, int> link{m->Basket, issue->Basket};
        if (std::find(links.begin(), links.end(), link) == links.end())
            links.push_back(link);
    }
    Order.clear();
    CycleBaskets.clear();
    std::vector<bool> done(count + 1, false);
    for (;;) {
        int found = 0;
        for (int b = 1; b <= count && !found; ++b) {
            if (done[b])
                continue;
            const bool waits = std::any_of(links.begin(), links.end(), [b](const auto& l) { return l.first == b; });
            if (!waits)
                found = b;
        }
        if (!found)
            break;
        Order.push_back(found);
        done[found] = true;
        // Once a source is placed, its receivers no longer wait for it; a receiver with several
        // sources stays blocked until the last such link is gone.
        links.erase(std::remove_if(links.begin(), links.end(), [found](const auto& l) { return l.second == found; }),
                    links.end());
    }
    const QString name = Cards.empty() || !FRules.ItemName ? QString() : FRules.ItemName(Cards.front().ItemId);
    // What is left waits on a loop of transfers, or is fed by one. These baskets are still
    // computed, in number order, so a receipt may take its issue's value before that issue has
    // been priced anew.
    for (int b = 1; b <= count; ++b) {
        if (done[b])
            continue;
        if (!name.isEmpty())
            Messages.append(QStringLiteral("Закольцовка \"%1\"").arg(name));
        CycleBaskets.push_back(b);
        Order.push_back(b);
    }
}

void TAverageCostCalc::RollBalances(const QDate& end, bool skipMonthCorrections)
{
    for (auto& c : Cards)
        RollCard(c, end, skipMonthCorrections);
}

// Rebuilds the card's End fields from its Begin fields and movements up to and including the end
// date; an invalid date means no limit. Nothing accumulates from an earlier roll, so it can be
// repeated after prices change.
void TAverageCostCalc::RollCard(TCostCard& c, const QDate& end, bool skipMonthCorrections)
{
    double q = c.BeginQty, s = c.BeginSum, t = c.BeginTaxSum, p = c.BeginPr, v = c.BeginVr;
    for (const auto& m : Movements) {
        if (m.CardId != c.Id || (end.isValid() && m.Date > end))
            continue;
        // Only corrections in the month of the end date are left out; those of earlier months
        // still count.
        if (m.Correction && skipMonthCorrections && end.isValid() && m.Date.year() == end.year() && m.Date.month() == end.month())
            continue;
        // A correcting record adds its sums whatever its side.
        const double sign = m.Credit && !m.Correction ? -1.0 : 1.0;
        if (!m.Correction)
            q += m.Credit ? -m.CredQty : m.DebQty;
        s += sign * m.Sum;
        t += sign * m.TaxSum;
        p += sign * m.Pr;
        v += sign * m.Vr;
    }
    c.EndQty = Round4(q);
    c.EndSum = Round2(s);
    c.EndTaxSum = Round2(t);
    c.EndPr = Round2(p);
    c.EndVr = Round2(v);
}

// Replaces the unrounded units left by AlignCard with six-place ones, so it must follow the last
// roll.
void TAverageCostCalc::SetEndUnits()
{
    for (auto& c : Cards) {
        c.EndUnit = c.EndQty == 0 ? 0.0 : Round6(c.EndSum / c.EndQty);
        c.EndTaxUnit = c.EndQty == 0 ? 0.0 : Round6(c.EndTaxSum / c.EndQty);
    }
}

// The unit is derived back from the rounded sum, so that unit times quantity agrees with it. With
// an average of 10/3 and a quantity of 2, the sum is 6.67 and the unit 3.335. With no quantity the
// unit is 0 but the sum is kept.
void TAverageCostCalc::Price(TCostMovement& m, double sum, double taxSum)
{
    double unit = 0, taxUnit = 0;
    if (m.CredQty != 0) {
        unit = sum / m.CredQty;
        taxUnit = taxSum / m.CredQty;
    }
    if (m.DebQty != 0) {
        unit = sum / m.DebQty;
        taxUnit = taxSum / m.DebQty;
    }
    if (m.InUse) {
        taxUnit = 0;
        taxSum = 0;
    }
    m.Unit = unit;
    m.Sum = sum;
    m.TaxUnit = taxUnit;
    m.TaxSum = taxSum;
    if (m.AmFull)
        m.SumAm = m.Sum;
}

// Pulls the cost from the issuing half, which is final only if its basket was computed earlier.
// InBasket records where the goods came from, which lets CalcBasket tell an inner move from an
// arrival. Without a paired transfer issue the receipt keeps its own values.
void TAverageCostCalc::TakeFromPairedIssue(TCostMovement& receipt)
{
    const TCostMovement* issue = MovementById(receipt.IssueId);
    if (!issue || !issue->Transfer)
        return;
    TakeValues(receipt, *issue);
    receipt.InBasket = issue->Basket;
}

void TAverageCostCalc::TakeValues(TCostMovement& receipt, const TCostMovement& issue) const
{
    receipt.Unit = issue.Unit;
    receipt.Sum = issue.Sum;
    receipt.TaxUnit = receipt.InUse ? 0.0 : issue.TaxUnit;
    receipt.TaxSum = receipt.InUse ? 0.0 : issue.TaxSum;
    if (GoodsSums) {
        receipt.Pr = issue.Pr;
        receipt.Vr = issue.Vr;
    }
    if (receipt.AmFull)
        receipt.SumAm = receipt.Sum;
}

// Tells whether a priced issue leaves the pool. A transfer received in the same basket hands its
// values over at once and returns false, since the stock only changes cards. A receipt in another
// basket isn't touched here: it pulls the values when its own basket is computed.
bool TAverageCostCalc::PassToPairedReceipt(TCostMovement& issue)
{
    if (!issue.Transfer)
        return true;
    TCostMovement* receipt = ReceivingHalf(issue.Id);
    if (!receipt || !receipt->Transfer)
        return false;
    if (receipt->Basket != issue.Basket)
        return true;
    TakeValues(*receipt, issue);
    return false;
}

void TAverageCostCalc::CalcBasket(int basket)
{
    const TCostCard* first = nullptr;
    for (const auto& c : Cards)
        if (c.Basket == basket) {
            first = &c;
            break;
        }
    if (!first)
        return;
    const QString method = FRules.Method(first->LegalEntity, first->ItemId);
    if (!TAverageCostCalc::IsAverageMethod(method))
        return;
    const bool noTime = FRules.MovingWithoutTime && FRules.MovingWithoutTime(first->LegalEntity);

    TPool pool;
    // At this point the End fields hold the balance before the month, set by the first roll in
    // Compute.
    for (const auto& c : Cards)
        if (c.Basket == basket) {
            pool.Q += c.EndQty;
            pool.S += c.EndSum;
            pool.T += c.EndTaxSum;
            pool.P += c.EndPr;
            pool.V += c.EndVr;
        }
    pool.Recompute();

    std::vector<TCostMovement*> month;
    for (auto& m : Movements)
        if (m.Basket == basket && InMonth(m))
            month.push_back(&m);
    // The moving average depends on this order. When time is not kept, receipts of a day come
    // before its issues, so goods received that day can cover them.
    std::stable_sort(month.begin(), month.end(), [noTime](const TCostMovement* a, const TCostMovement* b) {
        if (a->Date != b->Date)
            return a->Date < b->Date;
        if (noTime) {
            if (a->Credit != b->Credit)
                return !a->Credit;
        } else if (a->Time != b->Time) {
            return a->Time < b->Time;
        }
        if (a->IssueId != b->IssueId)
            return a->IssueId < b->IssueId;
        return a->Id < b->Id;
    });
    // Only receipts from elsewhere bring in new quantity and cost. Counting a move within the
    // basket would add the same stock twice.
    auto outside = [](const TCostMovement& m) { return !m.Credit && !m.Correction && m.InBasket != m.Basket; };

    // Methods "5" and "7" use one average for the whole month, so all arrivals must be pooled
    // before anything is priced. An opening 10 for 100.00 and a receipt of 10 for 140.00 give
    // 12.00, and an issue of 5 costs 60.00 even if it precedes the receipt.
    if (method != QLatin1String("6")) {
        for (TCostMovement* m : month) {
            if (!m->Credit && m->Transfer && m->IssueId != 0)
                TakeFromPairedIssue(*m);
            if (outside(*m))
                pool.Add(*m, m->DebQty, 1, GoodsSums);
        }
        pool.Recompute();
        for (TCostMovement* m : month) {
            // Arrivals keep their own cost, while inner receipts are priced at the same average as
            // the issues.
            if (m->Correction || (!m->Credit && m->InBasket != m->Basket))
                continue;
            const double k = m->Credit ? m->CredQty : m->DebQty;
            Price(*m, Round2(pool.U * k), Round2(pool.UT * k));
            if (GoodsSums) {
                m->Pr = Round2(pool.UP * k);
                m->Vr = Round2(pool.UV * k);
            }
        }
    } else {
        // Here each issue takes the average of its moment. From an opening 10 for 100.00, an issue
        // of 5 costs 50.00; a receipt of 10 for 140.00 then makes the pool 15 for 190.00, so a
        // later issue of 3 costs 38.00.
        for (TCostMovement* m : month) {
            if (!m->Credit && m->Transfer && m->IssueId != 0)
                TakeFromPairedIssue(*m);
            // The moving average pools no extra sums.
            if (outside(*m))
                pool.Add(*m, m->DebQty, 1, false);
            pool.Recompute();
            if (m->Correction || !m->Credit)
                continue;
            Price(*m, Round2(pool.U * m->CredQty), Round2(pool.UT * m->CredQty));
            if (PassToPairedReceipt(*m)) {
                pool.Add(*m, m->CredQty, -1, false);
                pool.Recompute();
            }
        }
    }

    // Every card of the basket at the month's end, without the month's correcting records.
    double s = 0, t = 0;
    int lastCardId = 0;
    const QString name = FRules.ItemName ? FRules.ItemName(first->ItemId) : QString();
    for (auto& c : Cards) {
        if (c.Basket != basket)
            continue;
        c.AvgUnit = pool.U;
        c.AvgTaxUnit = pool.UT;
        // Rolled again because the movement sums have just changed. The month's corrections stay
        // out since AlignCard works them out anew from this balance.
        RollCard(c, FEnd, true);
        if (c.EndQty == 0 && (c.EndSum != 0 || c.EndTaxSum != 0)) {
            // The rest of an emptied card goes to the basket's last issue of the month.
            TCostMovement* last = nullptr;
            for (auto& m : Movements) {
                if (m.Basket != basket || !InMonth(m) || !m.Credit || m.Correction)
                    continue;
                // Last means the highest card id, then document, then row, not the latest date.
                if (!last || std::tie(m.CardId, m.DocId, m.DocRowId) > std::tie(last->CardId, last->DocId, last->DocRowId))
                    last = &m;
            }
            if (last) {
                last->Sum = Round2(last->Sum + c.EndSum);
                last->TaxSum = Round2(last->TaxSum + c.EndTaxSum);
                if (!name.isEmpty())
                    Messages.append(QStringLiteral("\"%1\" отклонение %2").arg(name, QLocale().toString(c.EndTaxSum, 'f', 2)));
                c.EndSum = 0;
                c.EndTaxSum = 0;
            }
        }
        s += c.EndSum;
        t += c.EndTaxSum;
        lastCardId = c.Id;
    }
    double deviation = 0;
    // AlignCard may append to Movements, so the pointers gathered in month must not be used from
    // here on.
    for (auto& c : Cards)
        if (c.Basket == basket)
            deviation = Round2(deviation + AlignCard(c, s, t, lastCardId));
    if (std::fabs(deviation) > 0)
        Messages.append(QString::number(first->ItemId) + QStringLiteral(" Отклонение = ") + QString::number(deviation, 'g'));
}

// Values the card at the basket average and returns the correction needed. Calls must go in card
// order with the shared rests, as the last card takes what rounding leaves. Three cards of
// quantity 1 with sums 3, 3 and 4 become 3.33, 3.33 and 3.34, with corrections 0.33, 0.33 and
// -0.66, which cancel out.
double TAverageCostCalc::AlignCard(TCostCard& card, double& restSum, double& restTaxSum, int lastCardId)
{
    double value = Round2(card.AvgUnit * card.EndQty);
    double taxValue = Round2(card.AvgTaxUnit * card.EndQty);
    restSum = Round2(restSum - value);
    restTaxSum = Round2(restTaxSum - taxValue);
    if (card.Id == lastCardId && (restSum != 0 || restTaxSum != 0)) {
        value += restSum;
        taxValue += restTaxSum;
    }
    value = Round2(value);
    taxValue = Round2(taxValue);
    const double correction = Round2(value - card.EndSum);
    const double taxCorrection = Round2(taxValue - card.EndTaxSum);
    card.EndUnit = card.EndQty == 0 ? 0.0 : value / card.EndQty;
    card.EndTaxUnit = card.EndQty == 0 ? 0.0 : taxValue / card.EndQty;
    card.EndSum = value;
    card.EndTaxSum = taxValue;
    WriteCorrection(card, correction, taxCorrection);
    return correction;
}

void TAverageCostCalc::WriteCorrection(const TCostCard& card, double sum, double taxSum)
{
    const QDate date(FEnd.year(), FEnd.month(), FEnd.daysInMonth());
    const QString time = QString::fromLatin1(kCorrectionTime);
    // A correction already present at this date and time is overwritten, even with zeros, so a
    // repeated run replaces the old amount instead of adding to it. A new record is made only for
    // a nonzero amount.
    for (auto& m : Movements)
        if (m.CardId == card.Id && m.Date == date && m.Time == time && m.Correction) {
            m.Sum = sum;
            m.TaxSum = taxSum;
            return;
        }
    if (sum == 0 && taxSum == 0)
        return;
    TCostMovement m;
    m.Id = FNextNewId--;
    m.CardId = card.Id;
    m.Basket = card.Basket;
    m.Date = date;
    m.Time = time;
    m.Correction = true;
    m.Sum = sum;
    m.TaxSum = taxSum;
    m.New = true;
    Movements.push_back(m);
}

void TAverageCostCalc::Compute()
{
    Messages.clear();
    RollBalances(FBegin.addDays(-1), false);
    FormBaskets();
    OrderBaskets();
    for (int basket : Order)
        CalcBasket(basket);
    // The invalid date rolls through every loaded movement, later months included. Corrections
    // count this time, so the card sums include the alignment just written.
    RollBalances(FEndOfMonthCards ? FEnd : QDate(), false);
    SetEndUnits();
}
