/*
 * Reads closing balances and pairs advances with settlement balances of the opposite sign.
 * ClosingBalances returns whole-kopeck rows sorted by key; Pair finds settlements by binary
 * search, so rows from elsewhere must go through SortByKey first. Pair matches on the full key,
 * then, where the callback allows, across contracts of one counterparty. It changes both lists in
 * place and reports offsets by index, so the lists must not be reordered while the offsets are in
 * use.
 */
#include "docforms/settlements/uAdvanceOffsets.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"

#include <cmath>

#include <algorithm>
#include <tuple>

namespace AdvanceOffsets {

namespace {

// How many analytics make the key of a row (matching) or of a counterparty.
int MatchingLevels(bool budget)
{
    return budget ? 4 : 2;
}

int CounterpartyLevels(bool budget)
{
    // One level fewer than the matching key: the one dropped is the contract, which Pair reads at
    // index 3 or 1.
    return budget ? 3 : 1;
}

bool KeyLess(const TBalance& a, const TBalance& b)
{
    // Compares all five analytics in order, so rows sharing any leading part of the key stand
    // together; FindFirst relies on it.
    return std::tie(a.Account, a.Anl) < std::tie(b.Account, b.Anl);
}

// The first settlement row whose account and first `levels` analytics are those of the probe.
int FindFirst(const std::vector<TBalance>& rows, int account, const std::array<int, 5>& anl, int levels)
{
    auto less = [levels](const TBalance& row, const TBalance& probe) {
        if (row.Account != probe.Account)
            return row.Account < probe.Account;
        for (int k = 0; k < levels; ++k)
            if (row.Anl[size_t(k)] != probe.Anl[size_t(k)])
                return row.Anl[size_t(k)] < probe.Anl[size_t(k)];
        return false;
    };
    TBalance probe;
    probe.Account = account;
    probe.Anl = anl;
    auto it = std::lower_bound(rows.begin(), rows.end(), probe, less);
    // lower_bound gives the first row not below the probe, which may already belong to a greater
    // key.
    if (it == rows.end() || less(probe, *it))
        return -1;
    return int(it - rows.begin());
}

bool SameKey(const TBalance& row, int account, const std::array<int, 5>& anl, int levels)
{
    if (row.Account != account)
        return false;
    for (int k = 0; k < levels; ++k)
        if (row.Anl[size_t(k)] != anl[size_t(k)])
            return false;
    return true;
}

// The amount one settlement balance offsets of the advance left (0: none).
qint64 OffsetOf(qint64 advance, qint64 settlement, bool issued)
{
    // An issued advance of 500 against a settlement of -300 offsets 300; balances of the same sign
    // offset nothing.
    if (issued)
        return advance > 0 && settlement < 0 ? std::min(advance, -settlement) : 0;
    return advance < 0 && settlement > 0 ? std::min(settlement, -advance) : 0;
}

void Move(TBalance& advance, TBalance& settlement, qint64 x, bool issued)
{
    // What one side loses the other gains, so their total stays the same: 500 and -300 become 200
    // and 0.
    if (issued) {
        settlement.Kopecks += x;
        advance.Kopecks -= x;
    } else {
        settlement.Kopecks -= x;
        advance.Kopecks += x;
    }
}

}  // namespace

std::vector<TBalance> ClosingBalances(int account, const TBalanceQuery& query)
{
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.ClearParams();
    totals.SetAccountById(account);
    totals.SetIFinFilter(query.IFin);
    totals.LegalEntityId = query.LegalEntity;
    totals.CurrencyId = query.Currency;
    totals.TotalsType = query.CurrencyAmounts ? QStringLiteral("В") : QString();
    std::vector<TBalance> result;
    TDnDataSet* r = totals.ClosingBalances(query.Date, {true, !query.Budget, true, true, true});
    // The caller gets an empty list here, the same as when there are no balances.
    if (!r)
        return result;
    cds::ClientDataSet* c = r->ctClientDataSet1;
    result.reserve(size_t(c->RecordCount()));
    for (c->First(); !c->Eof(); c->Next()) {
        TBalance b;
        b.Account = RefIdOf(r->GetFieldValue(QStringLiteral("_IDACC_")));
        for (int k = 0; k < 5; ++k)
            b.Anl[size_t(k)] = RefIdOf(r->GetFieldValue(QStringLiteral("_IDANL%1_").arg(k + 1)));
        const double balance = RoundByFactor(100, TBookkeepingTotals::ClosingBalance(*r));
        // Rounded, not truncated: 1.15 * 100 is slightly below 115 in binary and would lose a
        // kopeck.
        b.Kopecks = std::llround(balance * 100);
        result.push_back(b);
    }
    SortByKey(result);
    return result;
}

void SortByKey(std::vector<TBalance>& balances)
{
    // Stable, so rows with equal keys keep their incoming order, which decides the one offset
    // first.
    std::stable_sort(balances.begin(), balances.end(), KeyLess);
}

std::vector<TOffset> Pair(std::vector<TBalance>& advances, std::vector<TBalance>& settlements, int settlementAccount,
                          bool issued, bool budget, const std::function<bool(int contract)>& offsetAcrossContracts)
{
    std::vector<TOffset> result;
    const int matching = MatchingLevels(budget), party = CounterpartyLevels(budget);
    for (size_t i = 0; i < advances.size(); ++i) {
        TBalance& a = advances[i];
        if (a.Kopecks == 0)
            continue;
        const int j = FindFirst(settlements, settlementAccount, a.Anl, matching);
        // A missing settlement counts as 0, which makes x 0 and leaves the loop step before index
        // -1 could be used.
        const qint64 x = OffsetOf(a.Kopecks, j < 0 ? 0 : settlements[size_t(j)].Kopecks, issued);
        if (x == 0)
            continue;
        Move(a, settlements[size_t(j)], x, issued);
        result.push_back({x, int(i), j});
    }
    // Works on what the first pass left, so a settlement of the same contract is used before those
    // of others.
    for (size_t i = 0; i < advances.size(); ++i) {
        TBalance& a = advances[i];
        const int contract = a.Anl[budget ? 3 : 1];
        // An empty callback switches this pass off. The callback is asked before the balance is
        // tested, so it is also called for advances already used up.
        if (!offsetAcrossContracts || !offsetAcrossContracts(contract) || a.Kopecks == 0)
            continue;
        int j = FindFirst(settlements, settlementAccount, a.Anl, party);
        if (j < 0)
            continue;
        // Walks the counterparty's adjoining rows until the advance is spent: 500 issued against
        // -200 and -400 gives offsets of 200 and 300 and leaves -100 on the second.
        for (; size_t(j) < settlements.size() && SameKey(settlements[size_t(j)], settlementAccount, a.Anl, party) &&
               (issued ? a.Kopecks > 0 : a.Kopecks < 0);
             ++j) {
            const qint64 x = OffsetOf(a.Kopecks, settlements[size_t(j)].Kopecks, issued);
            if (x == 0)
                continue;
            Move(a, settlements[size_t(j)], x, issued);
            result.push_back({x, int(i), j});
        }
    }
    return result;
}

}  // namespace AdvanceOffsets
