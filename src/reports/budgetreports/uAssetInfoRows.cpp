/*
 * Turns the cards and dated states of an asset into register rows by comparing each state with the
 * one before it. Two opening rows come from the first card, and the accumulated depreciation
 * before the period, passed on as prior, becomes the starting point for the monthly amounts. The
 * history is then walked once, and a row is added only where a watched value differs from its
 * running copy. The walk relies on the history being ordered by card and then by date.
 */
#include "reports/budgetreports/uAssetInfoRows.h"

#include <QList>

namespace {

// The pointer leads into the caller's vector and lasts only while that vector is unchanged; null
// when no card has the id.
const TAssetCardDates* CardOf(const std::vector<TAssetCardDates>& cards, int id)
{
    for (const TAssetCardDates& c : cards)
        if (c.Id == id)
            return &c;
    return nullptr;
}

QString DocumentText(const QString& number)
{
    return QStringLiteral("Документ №") + number;
}

// Row kind 1: acceptance, and for a disposed object its disposal.
TTaxInfoRow AcceptanceRow(const TAssetCardDates& card)
{
    TTaxInfoRow row;
    row.Kind = 1;
    row.Date = card.Accepted;
    // Only condition "5" fills the disposal date and document; otherwise both stay empty, even if
    // the card holds them.
    if (card.Condition == QStringLiteral("5")) {
        row.DopDate = card.Disposed;
        row.Reason = DocumentText(card.DisposalDoc);
    }
    return row;
}

// The row of depreciation before the period (kind 6 of a fixed asset, 3 of an intangible one):
// the accumulated amount of the last state before the period and the months of use, when the
// object came into use by the start of the period; `prior` is that amount.
TTaxInfoRow BeforePeriodRow(int kind, const TAssetCardDates& card, const std::vector<TAssetTaxState>& history, const QDate& begin,
                            double& prior)
{
    TTaxInfoRow row;
    row.Kind = kind;
    prior = 0;
    // The row is still returned with its kind alone, so the register has it even when there is
    // nothing to report. A period that starts on the very day of coming into use passes this test.
    if (!begin.isValid() || !card.InUse.isValid() || begin < card.InUse)
        return row;
    const TAssetTaxState* last = nullptr;
    // There is no early exit: the last match in the order of the vector wins. A state dated
    // exactly at the start belongs to the period and is not counted here.
    for (const TAssetTaxState& s : history)
        if (s.Date < begin)
            last = &s;
    if (!last)
        return row;
    prior = last->Depreciation;
    row.Sum = prior;
    // In use on 15 March with a period from 1 January of the next year gives 9, the months April
    // to December.
    row.Col = MonthsOfUse(card.InUse, begin);
    return row;
}

// The rows written before the history: acceptance and the depreciation before the period (of the
// kind given) from the first card; none without a card.
std::vector<TTaxInfoRow> OpeningRows(int beforeKind, const std::vector<TAssetCardDates>& cards,
                                     const std::vector<TAssetTaxState>& history, const QDate& begin, double& prior)
{
    prior = 0;
    if (cards.empty())
        return {};
    return {AcceptanceRow(cards.front()), BeforePeriodRow(beforeKind, cards.front(), history, begin, prior)};
}

// A row of a history record: its kind, date and link, and the record's document as its reason.
TTaxInfoRow HistoryRow(int kind, const TAssetTaxState& s, bool reason)
{
    TTaxInfoRow row;
    row.Kind = kind;
    row.Date = s.Date;
    if (reason)
        row.Reason = DocumentText(s.DocNum);
    row.DocId = s.DocId;
    return row;
}

// The row of a month of depreciation: the amount of the month and the ordinal month of use.
TTaxInfoRow DepreciationRow(int kind, const TAssetTaxState& s, double previous, const TAssetCardDates* card)
{
    TTaxInfoRow row = HistoryRow(kind, s, false);
    // The history holds accumulated amounts, so 1500.00 after 1200.00 gives 300.00 for the month.
    row.Sum = s.Depreciation - previous;
    // The month after coming into use gives 0 from MonthsOfUse and so becomes month 1. Without a
    // card the date is invalid, the count is 0 and the column also shows 1.
    row.Col = MonthsOfUse(card ? card->InUse : QDate(), s.Date) + 1;
    return row;
}

bool SameMoney(double a, double b)
{
    // Compared in whole kopecks, so that binary noise, as in 0.1 + 0.2 against 0.3, does not
    // produce a row.
    return qRound64(a * 100) == qRound64(b * 100);
}

}  // namespace

int MonthsOfUse(const QDate& inUse, const QDate& date)
{
    if (!inUse.isValid() || !date.isValid())
        return 0;
    // Counting starts from the first day of the next month, across a year end too: in use in
    // December 2012, March 2013 gives 2. A date in the month of coming into use gives -1.
    const QDate from = QDate(inUse.year(), inUse.month(), 1).addMonths(1);
    return (date.year() - from.year()) * 12 + date.month() - from.month();
}

std::vector<TTaxInfoRow> FixedAssetInfoRows(const std::vector<TAssetCardDates>& cards, const std::vector<TAssetTaxState>& history,
                                            const QDate& begin, const QList<int>& direct, const QList<int>& indirect,
                                            const TDescribeAccount& describe)
{
    double prior = 0;
    std::vector<TTaxInfoRow> rows = OpeningRows(6, cards, history, begin, prior);
    if (rows.empty())
        return rows;

    int card = 0;
    int account = 0;
    std::array<int, 5> analytics{};
    double coefficient = 0, bookValue = 0, depreciation = prior;
    bool excluded = false;
    // An index rather than a pointer, because a later push_back may move the rows in memory.
    std::optional<size_t> openExclusion;
    // The account is captured by reference, so the column follows the account current at the call;
    // the account change must therefore be handled before the depreciation of the same state. An
    // account in both lists goes to the direct column.
    auto split = [&](TTaxInfoRow& row, double amount) {
        const int column = direct.contains(account) ? 0 : indirect.contains(account) ? 1 : 2;
        row.Sums[size_t(column)] = amount;
    };
    for (const TAssetTaxState& s : history) {
        // Skipped states do not touch the running values. The first state inside the period
        // therefore reports its account, coefficient and book value as changes from zero, while
        // depreciation continues from prior.
        if (begin.isValid() && s.Date < begin)
            continue;
        // Each card starts afresh, so states of different cards must not be mixed. The open
        // exclusion is dropped too, or a state of the next card could close a row of the previous
        // one.
        if (s.Card != card) {
            card = s.Card;
            account = 0;
            analytics = {};
            coefficient = 0;
            bookValue = 0;
            depreciation = prior;
            excluded = false;
            openExclusion.reset();
        }
        const TAssetCardDates* own = CardOf(cards, s.Card);
        if (s.ExpenseAccount != account || s.Analytics != analytics) {
            account = s.ExpenseAccount;
            analytics = s.Analytics;
            TTaxInfoRow row = HistoryRow(2, s, false);
            // Calling an empty std::function would throw, so without a describer the text stays
            // empty.
            row.Descr = describe ? describe(account, analytics) : QString();
            split(row, 1);
            rows.push_back(row);
        }
        if (s.Coefficient != coefficient) {
            coefficient = s.Coefficient;
            TTaxInfoRow row = HistoryRow(3, s, true);
            row.Sum = coefficient;
            rows.push_back(row);
        }
        if (!SameMoney(s.BookValue, bookValue)) {
            TTaxInfoRow row = HistoryRow(4, s, true);
            // Sum holds the change and the first column the new value: 50000 and then 60000 give
            // 50000 / 50000 and 10000 / 60000.
            row.Sum = s.BookValue - bookValue;
            row.Sums[0] = s.BookValue;
            rows.push_back(row);
            bookValue = s.BookValue;
        }
        if (s.Excluded != excluded) {
            if (s.Excluded) {
                rows.push_back(HistoryRow(5, s, true));
                openExclusion = rows.size() - 1;
                excluded = true;
            } else if (openExclusion) {
                // Closing adds no row but completes the one that opened the exclusion, and its
                // link now leads to the closing document. An exclusion still open at the end of
                // the history keeps an empty second date.
                TTaxInfoRow& row = rows[*openExclusion];
                row.DopDate = s.Date;
                row.Descr = DocumentText(s.DocNum);
                row.DocId = s.DocId;
                openExclusion.reset();
                excluded = false;
            }
        }
        if (!SameMoney(s.Depreciation, depreciation)) {
            TTaxInfoRow row = DepreciationRow(7, s, depreciation, own);
            // The month's amount goes to the column of its account, while the fourth column holds
            // the accumulated total. DepreciationRow has always set Sum, so it can be read here.
            split(row, *row.Sum);
            row.Sums[3] = s.Depreciation;
            rows.push_back(row);
            depreciation = s.Depreciation;
        }
    }
    return rows;
}

std::vector<TTaxInfoRow> IntangibleInfoRows(const std::vector<TAssetCardDates>& cards, const std::vector<TAssetTaxState>& history,
                                            const QDate& begin)
{
    double prior = 0;
    // The kinds are numbered differently from a fixed asset: 3 is the depreciation before the
    // period, 2 a coefficient and 4 a month. Accounts and book value are not followed.
    std::vector<TTaxInfoRow> rows = OpeningRows(3, cards, history, begin, prior);
    if (rows.empty())
        return rows;
    int card = 0;
    double coefficient = 0, amortisation = prior;
    for (const TAssetTaxState& s : history) {
        if (begin.isValid() && s.Date < begin)
            continue;
        if (s.Card != card) {
            card = s.Card;
            coefficient = 0;
            // As for a fixed asset, a new card counts its first month from the amount before the
            // period, not from the last state of the previous card.
            amortisation = prior;
        }
        const TAssetCardDates* own = CardOf(cards, s.Card);
        if (s.Coefficient != coefficient) {
            coefficient = s.Coefficient;
            TTaxInfoRow row = HistoryRow(2, s, true);
            row.Sum = coefficient;
            rows.push_back(row);
        }
        if (!SameMoney(s.Depreciation, amortisation)) {
            TTaxInfoRow row = DepreciationRow(4, s, amortisation, own);
            row.Sums[0] = s.Depreciation;
            rows.push_back(row);
            amortisation = s.Depreciation;
        }
    }
    return rows;
}
