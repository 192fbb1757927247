/*
 * Sums cards into group rows and asset rows kept in one vector, with a map from each key to its
 * row's position. AddCard goes through the levels from the top and fills one key as it goes, so a
 * kept level adds the card to the row of everything chosen so far. Rows stand in the order their
 * keys were first met, parents ahead of their children.
 */
#include "reports/stockreports/uAssetDepreciationRows.h"

#include <QtGlobal>

bool IsWholeMonth(const QDate& begin, const QDate& end)
{
    return begin.isValid() && end.isValid() && begin.day() == 1 && end.day() == end.daysInMonth() && begin.year() == end.year()
           && begin.month() == end.month();
}

bool KopecksDiffer(double a, double b)
{
    // Rounding to whole kopecks first keeps floating-point noise out of the comparison: 0.1 + 0.2
    // and 0.3 both become 30.
    return qRound64(a * 100) != qRound64(b * 100);
}

TAssetDepreciationRows::TAssetDepreciationRows(const std::array<bool, 6>& levels, bool full, bool wholeMonth)
    : FLevels(levels), FFull(full), FWholeMonth(wholeMonth)
{
    FLevels[5] = true;
}

const TAssetDepreciationRow* TAssetDepreciationRows::Find(const TAssetRowKey& key) const
{
    const auto it = FIndex.find(key);
    return it == FIndex.end() ? nullptr : &FRows[it->second];
}

TAssetDepreciationRow& TAssetDepreciationRows::Row(const TAssetRowKey& key)
{
    // An existing key keeps its position; the current size is stored only for a new one. Positions
    // stay right when the vector grows, while a returned reference holds only until the next new
    // row.
    const auto [it, made] = FIndex.emplace(key, FRows.size());
    if (made) {
        FRows.emplace_back();
        FRows.back().Key = key;
    }
    return FRows[it->second];
}

void TAssetDepreciationRows::Add(TAssetDepreciationRow& row, const TAssetDepreciationCard& card)
{
    row.Opening += card.Opening;
    row.Closing += card.Closing;
    row.BookValue += card.BookValue;
    row.Replacement += card.Replacement;
    row.Period = row.Closing - row.Opening;
    row.Residual = row.BookValue - row.Closing;
}

bool TAssetDepreciationRows::AddCard(const TAssetCardKeys& keys, const TAssetDepreciationCard& card, bool* mismatch)
{
    if (mismatch)
        *mismatch = false;
    if (!FFull && !KopecksDiffer(card.Opening, card.Closing))
        return false;
    const int values[6] = {keys.Account, keys.Kbk, keys.Okof, keys.Department, keys.Person, keys.Asset};
    TAssetRowKey key{};
    for (int level = 0; level < 6; ++level) {
        if (!FLevels[level])
            continue;
        // The key is carried on between levels: with only account 7 and asset 40 kept, the rows
        // are {7,0,0,0,0,0} and {7,0,0,0,0,40}.
        key[level] = values[level];
        TAssetDepreciationRow& row = Row(key);
        Add(row, card);
        if (level < 5)
            continue;
        row.UsefulLife = card.UsefulLife;
        row.Stocked = card.Stocked;
        row.InService = card.InService;
        if (mismatch && FWholeMonth)
            *mismatch = KopecksDiffer(row.Period, card.Month);
    }
    return true;
}
