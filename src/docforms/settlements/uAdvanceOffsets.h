#pragma once
// The pairing behind "Заполнить" of an offset of advances: closing balances of an advance account
// and of its settlement account, by account and analytics, are offset against each other, first
// under the same counterparty and contract, then what is left of the advances under contracts that
// allow it against the counterparty's other contracts. Balances are kept in kopecks (debit minus
// credit) so that the offsets add up exactly.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

namespace AdvanceOffsets {

struct TBalance
{
    int Account = 0;
    std::array<int, 5> Anl{};
    qint64 Kopecks = 0;  // closing debit minus closing credit
};

struct TOffset
{
    qint64 Kopecks = 0;
    int Advance = 0;     // index into the advance balances
    int Settlement = 0;  // index into the settlement balances
};

// What the balances are read for: the legal entity, source of finance, currency (currency amounts
// "В" for a document in a foreign currency), the closing date; budget mode drops analytic 2.
struct TBalanceQuery
{
    int LegalEntity = 0;
    QString IFin;
    int Currency = 0;
    bool CurrencyAmounts = false;
    QDate Date;
    bool Budget = false;
};
// The closing balances of an account from the bookkeeping totals, by account and analytics, sorted.
std::vector<TBalance> ClosingBalances(int account, const TBalanceQuery& query);

// Orders balances as the totals index "_IDACC_;IDANL1_;...;IDANL5_" does.
void SortByKey(std::vector<TBalance>& balances);

// Offsets for advances issued to suppliers (issued) or received from buyers (not issued); the
// balances are sorted by SortByKey and are moved towards zero by each offset. Budget mode keys rows
// by analytics 1 to 4 (the contract in 4), otherwise by 1 and 2 (the contract in 2). A contract for
// which offsetAcrossContracts answers true lends its advance to the counterparty's other contracts.
std::vector<TOffset> Pair(std::vector<TBalance>& advances, std::vector<TBalance>& settlements, int settlementAccount,
                          bool issued, bool budget, const std::function<bool(int contract)>& offsetAcrossContracts);

}  // namespace AdvanceOffsets
