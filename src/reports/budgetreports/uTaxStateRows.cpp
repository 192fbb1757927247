/*
 * Turns tax-accounting data already in memory into lists of register rows, each a set of column
 * names with values. The three row builders group their input by owner (an item, an expense, or a
 * counterparty with a contract) and carry a running balance through each group. The groups hold
 * pointers into the caller's vectors, so those must not change during a call. Balances stay in
 * whole kopecks until MoneyValue converts them for a row.
 */
#include "reports/budgetreports/uTaxStateRows.h"

#include "reports/budgetreports/uR7002RepForm.h"
#include "reports/budgetreports/uTaxClassification.h"

#include <QHash>

#include <algorithm>
#include <map>

// The cast comes before the division so that the kopecks survive: 12345 gives 123.45, where
// whole-number division would give 123.
cds::Value MoneyValue(qint64 kopecks)
{
    return cds::Value(double(kopecks) / 100.0);
}

namespace {

cds::Value Text(const QString& s)
{
    return cds::Value(s);
}

}  // namespace

std::vector<TRegisterRow> StockMovementRows(const TStockMovementInput& in)
{
    std::vector<TRegisterRow> rows;
    std::vector<const TStockCard*> cards;
    for (const TStockCard& c : in.Cards)
        cards.push_back(&c);
    // Cards of one item must stand together, because a change of item is what ends a group in the
    // loop below.
    std::stable_sort(cards.begin(), cards.end(), [](const TStockCard* a, const TStockCard* b) {
        return a->Item != b->Item ? a->Item < b->Item : a->Id < b->Id;
    });
    QHash<int, std::vector<const TStockTurnover*>> byCard;
    for (const TStockTurnover& t : in.Turnovers)
        byCard[t.Card].push_back(&t);
    // Stable, so turnovers of one date keep the order in which the caller gave them.
    for (auto& list : byCard)
        std::stable_sort(list.begin(), list.end(), [](const TStockTurnover* a, const TStockTurnover* b) { return a->Date < b->Date; });

    int item = 0;
    double quantity = 0;
    qint64 cost = 0;
    bool started = false;
    // Writes the balance row of the item just finished. It runs when the item changes and once
    // after the loop, so this row follows the item's movement rows: the totals are complete only
    // after the last card. For item 0, or before the first card, it writes nothing.
    auto closeItem = [&] {
        if (!started || item == 0)
            return;
        TRegisterRow r{{QStringLiteral("_ROWTYPE_"), Text(QStringLiteral("0"))},
                       {QStringLiteral("_IDNOM_"), cds::Value(item)},
                       {QStringLiteral("_COL_"), cds::Value(quantity)},
                       {QStringLiteral("_SUM_"), MoneyValue(cost)}};
        if (in.ItemText)
            if (const QString text = in.ItemText(item); !text.isEmpty())
                r.append({QStringLiteral("_DESCR_"), Text(text)});
        r.append({QStringLiteral("_FORMPARAM_"), Text(QStringLiteral("IDREF=") + in.ItemBook)});
        r.append({QStringLiteral("_FORMVALUE_"), cds::Value(item)});
        rows.push_back(r);
    };
    for (const TStockCard* card : cards) {
        if (!started || card->Item != item) {
            closeItem();
            item = card->Item;
            quantity = 0;
            cost = 0;
            started = true;
        }
        // Every card of the item brings its balance at the register start.
        quantity += card->Quantity;
        cost += card->Cost;
        for (const TStockTurnover* t : byCard.value(card->Id)) {
            // Turnovers before Begin only feed the opening balance; with an invalid Begin every
            // turnover is treated as a movement of the period. A card with 10 units, then a
            // receipt of 5 and an issue of 3 before Begin, opens at 12.
            if (in.Begin.isValid() && t->Date < in.Begin) {
                if (t->Internal && t->Corr != in.Shipment)
                    continue;
                quantity += t->In - t->Out;
                // Credit decides whether the cost is added or taken off, while the quantity gets
                // its sign from In less Out.
                cost += t->Credit ? -t->Cost : t->Cost;
                continue;
            }
            // The suffix picks the column pair: an external debit goes to _COL_ and _SUM_ as kind
            // 1, or to _COL1_ and _SUM1_ as kind 3 when Corr is Commission, and an external credit
            // to _COL2_ and _SUM2_. A turnover whose kind is still 0 afterwards gets no row.
            int kind = 0;
            QString suffix;
            bool incoming = true;
            if (!t->Internal) {
                if (!t->Credit) {
                    // Both ids default to 0, so the test against 0 keeps an unset Corr from
                    // matching an unset Commission.
                    kind = t->Corr != 0 && t->Corr == in.Commission ? 3 : 1;
                    suffix = kind == 3 ? QStringLiteral("1") : QString();
                } else {
                    kind = 3;
                    suffix = QStringLiteral("2");
                    incoming = false;
                }
            } else if (!(!t->Credit && in.RegisterKind == 0)) {
                // Internal turnovers get here, except debits when RegisterKind is 0. A Corr that
                // is neither Shipment nor Processing leaves kind at 0.
                if (t->Corr != 0 && t->Corr == in.Shipment)
                    suffix = QStringLiteral("3");
                else if (t->Corr != 0 && t->Corr == in.Processing)
                    suffix = QStringLiteral("4");
                if (!suffix.isEmpty()) {
                    kind = 2;
                    // With RegisterKind 0 only credits get this far, so the quantity is read from
                    // Out; other register kinds take In.
                    incoming = in.RegisterKind != 0;
                }
            }
            if (kind == 0)
                continue;
            TRegisterRow r{{QStringLiteral("_DATE_"), cds::Value(t->Date)},
                           {QStringLiteral("_IDNOM_"), cds::Value(item)},
                           {QStringLiteral("_ROWTYPE_"), Text(QString::number(kind))},
                           {QStringLiteral("_COL") + suffix + QLatin1Char('_'), cds::Value(incoming ? t->In : t->Out)},
                           {QStringLiteral("_SUM") + suffix + QLatin1Char('_'), MoneyValue(t->Cost)},
                           {QStringLiteral("_SUM5_"), cds::Value(t->UnitCost)},
                           {QStringLiteral("_REASON_"), Text((in.OperationText ? in.OperationText(t->Operation) : QString()) + QStringLiteral(" №") + t->DocNum)}};
            if (t->Document > 0) {
                r.append({QStringLiteral("_FORMPARAM_"), Text(QStringLiteral("IDDOC"))});
                r.append({QStringLiteral("_FORMVALUE_"), cds::Value(t->Document)});
            }
            rows.push_back(r);
        }
    }
    closeItem();
    return rows;
}

std::vector<TRegisterRow> DeferredExpenseRows(const std::vector<TDeferredExpense>& expenses, const std::vector<TTaxEntry>& entries,
                                              const QString& accounts)
{
    // The entries of each expense in the journal's order: write-offs (credit) and additions (debit).
    QHash<int, std::vector<std::pair<const TTaxEntry*, bool>>> byExpense;
    for (const TTaxEntry& e : entries) {
        // The credit side is tested first, so an entry with both sides on the accounts is filed
        // once, as a write-off.
        if (AccountKeyListHas(accounts, e.Credit))
            byExpense[e.CreditAnalytics[0]].push_back({&e, true});
        else if (AccountKeyListHas(accounts, e.Debit))
            byExpense[e.DebitAnalytics[0]].push_back({&e, false});
    }
    std::vector<TRegisterRow> rows;
    for (const TDeferredExpense& x : expenses) {
        const cds::Value id(x.Id);
        qint64 balance = x.Opening;
        if (balance != 0)
            rows.push_back({{QStringLiteral("_ROWTYPE_"), Text(QStringLiteral("2"))}, {QStringLiteral("_IDRBP_"), id}, {QStringLiteral("_SUM_"), MoneyValue(balance)}});
        TRegisterRow head{{QStringLiteral("_ROWTYPE_"), Text(QStringLiteral("1"))}, {QStringLiteral("_IDRBP_"), id}, {QStringLiteral("_DESCR_"), Text(x.Name)}};
        if (x.TermBegin.isValid())
            head.append({QStringLiteral("_DATE_"), cds::Value(x.TermBegin)});
        if (x.TermEnd.isValid())
            head.append({QStringLiteral("_DOPDATE_"), cds::Value(x.TermEnd)});
        rows.push_back(head);
        const int months = ContractTermMonths(x.TermBegin, x.TermEnd);
        qint64 written = 0;
        for (const auto& [e, writeOff] : byExpense.value(x.Id)) {
            if (!writeOff) {
                // An expense added in the period raises the balance the write-offs reduce.
                balance += e->Kopecks;
                continue;
            }
            written += e->Kopecks;
            // The balance drops before the row is built, so _SUM1_ shows it after this write-off.
            // With 1200.00 at the start, 300.00 added and 500.00 written off, the row holds _SUM_
            // 500.00 and _SUM1_ 1000.00.
            balance -= e->Kopecks;
            TRegisterRow r{{QStringLiteral("_ROWTYPE_"), Text(QStringLiteral("3"))}, {QStringLiteral("_IDRBP_"), id},
                           {QStringLiteral("_SUM_"), MoneyValue(e->Kopecks)}, {QStringLiteral("_SUM1_"), MoneyValue(balance)},
                           {QStringLiteral("_COL_"), cds::Value(months)}};
            if (e->Date.isValid())
                r.append({QStringLiteral("_DATE_"), cds::Value(e->Date)});
            rows.push_back(r);
        }
        // Written even for an expense without entries; _SUM_ is then 0 and _SUM1_ the opening
        // balance.
        rows.push_back({{QStringLiteral("_ROWTYPE_"), Text(QStringLiteral("4"))}, {QStringLiteral("_IDRBP_"), id},
                        {QStringLiteral("_SUM_"), MoneyValue(written)}, {QStringLiteral("_SUM1_"), MoneyValue(balance)}});
    }
    return rows;
}

std::vector<TRegisterRow> DebtRows(const TDebtInput& in)
{
    using Key = std::pair<int, int>;
    // The ordered map sets the order of the rows, by counterparty and then contract. Input groups
    // that repeat a key are summed.
    std::map<Key, qint64> groups;
    for (const TDebtGroup& g : in.Groups)
        groups[{g.Counterparty, g.Contract}] += g.Opening;
    std::map<Key, std::vector<std::pair<const TTaxEntry*, bool>>> moves;
    for (const TTaxEntry& e : in.Entries) {
        const bool debit = AccountKeyListHas(in.Settlement, e.Debit);
        const bool credit = AccountKeyListHas(in.Settlement, e.Credit);
        const Key dt{e.DebitAnalytics[0], e.DebitAnalytics[1]}, ct{e.CreditAnalytics[0], e.CreditAnalytics[1]};
        if (debit)
            moves[dt].push_back({&e, true});
        // Both sides in one group: the entry counts once, as a debit.
        if (credit && !(debit && dt == ct))
            moves[ct].push_back({&e, false});
    }
    // try_emplace adds only the keys still absent and leaves an opening balance from the totals as
    // it is.
    for (const auto& [key, list] : moves)
        groups.try_emplace(key, 0);
    std::vector<TRegisterRow> rows;
    for (const auto& [key, opening] : groups) {
        const cds::Value k(key.first), d(key.second);
        rows.push_back({{QStringLiteral("_ROWTYPE_"), Text(QStringLiteral("1"))}, {QStringLiteral("_IDKAG_"), k}, {QStringLiteral("_IDDOG_"), d}});
        qint64 balance = opening;
        auto it = moves.find(key);
        if (it == moves.end())
            continue;
        for (const auto& [e, debit] : it->second) {
            TRegisterRow r{{QStringLiteral("_ROWTYPE_"), Text(QStringLiteral("2"))}, {QStringLiteral("_IDKAG_"), k}, {QStringLiteral("_IDDOG_"), d}};
            if (e->Date.isValid())
                r.append({QStringLiteral("_DATE_"), cds::Value(e->Date)});
            r.append({QStringLiteral("_REASON_"), Text(in.Document ? in.Document(*e) : QString())});
            // The balance moves before its column is chosen, so the row shows the state after the
            // entry: 100.00 at the start and a credit of 250.00 give -150.00 in _SUM5_, sign
            // included. A balance of exactly 0 also goes to _SUM5_.
            balance += debit ? e->Kopecks : -e->Kopecks;
            r.append({debit ? QStringLiteral("_SUM_") : QStringLiteral("_SUM2_"), MoneyValue(e->Kopecks)});
            r.append({QStringLiteral("_DESCR_"), Text(in.Operation ? in.Operation(*e, debit) : e->Descr)});
            r.append({balance > 0 ? QStringLiteral("_SUM4_") : QStringLiteral("_SUM5_"), MoneyValue(balance)});
            rows.push_back(r);
        }
    }
    return rows;
}
