/*
 * Adds up the rows of the fixed-asset statements in memory. A card's keys are cut down to one row
 * key for each grouped level, and the balance or the movement is added to the row of that key,
 * which is made on first use. The rows stay in a vector in the order they were made, while a map
 * from key to position finds them again. Opening and closing balances and movements can therefore
 * come in any order and still meet in the same row.
 */
#include "reports/stockreports/uAssetSheetRows.h"

namespace {

// The level numbers follow the order of TAssetRowKey and of the Levels option, so a change to one
// of the three has to be made in all.
int KeyValue(const TAssetCardKeys& keys, int level)
{
    switch (level) {
    case 0: return keys.Account;
    case 1: return keys.Kbk;
    case 2: return keys.Okof;
    case 3: return keys.Department;
    case 4: return keys.Person;
    default: return keys.Asset;
    }
}

} // namespace

QStringList AssetStatementAccountCodes(bool offBalance, bool budget, bool balanceStatement)
{
    if (offBalance)
        return budget ? QStringList{QStringLiteral("С01"), QStringLiteral("А21"), QStringLiteral(" 21")}
                      : QStringList{QStringLiteral("011")};
    if (!budget)
        return {QStringLiteral(" 01"), QStringLiteral(" 04"), QStringLiteral("001")};
    QStringList codes = {QStringLiteral("101"),    QStringLiteral("102"),    QStringLiteral("104"),
                         QStringLiteral("108"),    QStringLiteral("А01"),    QStringLiteral("А02.01"),
                         QStringLiteral("А23"),    QStringLiteral("А22.01"), QStringLiteral(" 01"),
                         QStringLiteral(" 02.01"), QStringLiteral(" 13.01"), QStringLiteral(" 22.01"),
                         QStringLiteral(" 23"),    QStringLiteral(" 25"),    QStringLiteral(" 26")};
    if (balanceStatement)
        codes.removeAll(QStringLiteral("104"));
    return codes;
}

TAssetSheetRows::TAssetSheetRows(const TAssetSheetOptions& options) : FOptions(options) {}

TAssetRowKey TAssetSheetRows::LevelKey(const TAssetCardKeys& keys, int level) const
{
    TAssetRowKey key{};
    // With account, department and asset grouped, a card with the keys 5, 7, 9, 2, 4, 11 gives 5,
    // 0, 0, 2, 0, 0 on level 3 and 5, 0, 0, 2, 0, 11 on level 5.
    for (int i = 0; i <= level && i < 6; ++i)
        if (FOptions.Levels[i])
            key[i] = KeyValue(keys, i);
    return key;
}

const TAssetSheetRow* TAssetSheetRows::Find(const TAssetRowKey& key) const
{
    const auto it = FIndex.find(key);
    return it == FIndex.end() ? nullptr : &FRows[it->second];
}

TAssetSheetRow& TAssetSheetRows::Row(const TAssetRowKey& key)
{
    // The map holds positions and not pointers, because the vector moves its rows when it grows.
    // For the same reason the returned reference holds only until the next call that makes a row.
    const auto [it, made] = FIndex.emplace(key, FRows.size());
    if (made) {
        FRows.emplace_back();
        FRows.back().Key = key;
    }
    return FRows[it->second];
}

void TAssetSheetRows::AddBalance(const TAssetCardKeys& keys, const TAssetCardBalance& card, bool closing)
{
    if (card.State == QLatin1String("0") && card.BookValue == 0)
        return;
    const bool offBalance = card.State == QLatin1String("7");
    // A disposed card counts nowhere; an off-balance one only in the off-balance statement (or
    // under an off-balance account filter), and only it counts there.
    const bool counts = card.State != QLatin1String("5") && (!FOptions.OffBalance || offBalance)
                        && (FOptions.OffBalance || FOptions.FilterAccountOffBalance || !offBalance);
    const double value = FOptions.Depreciation ? card.Depreciation : card.BookValue;
    for (int level = 0; level < 6; ++level) {
        if (!FOptions.Levels[level])
            continue;
        // The row is made before the card is known to count, so a disposed card still leaves its
        // rows in the statement, with nothing added to them.
        TAssetSheetRow& row = Row(LevelKey(keys, level));
        if (!counts)
            continue;
        (closing ? row.ECol : row.BCol) += card.Quantity;
        (closing ? row.ESum : row.BSum) += value;
        // The dates are replaced and not added up: a row over several cards ends with those of the
        // last counted card.
        row.Stocked = card.Stocked;
        row.InService = card.InService;
        if (FOptions.BalanceStatement) {
            row.Depreciation += card.Depreciation;
            row.Residual += card.Residual;
        }
    }
}

void TAssetSheetRows::AddMovement(const TAssetCardKeys& keys, const TAssetMovement& movement)
{
    if ((FOptions.DepartmentFilter != 0 && FOptions.DepartmentFilter != movement.Department)
        || (FOptions.PersonFilter != 0 && FOptions.PersonFilter != movement.Person))
        return;
    // A card may have changed department or person since the movement, so the turnover goes to the
    // place named in the movement. The account, budget code, classifier code and asset stay those
    // of the card.
    TAssetCardKeys at = keys;
    at.Department = movement.Department;
    at.Person = movement.Person;
    const TAssetTurnoverAmounts amounts = AssetTurnoverSide(movement, FOptions.Depreciation);
    for (int level = 0; level < 6; ++level) {
        if (!FOptions.Levels[level]
            || !AssetMovementWritesLevel(static_cast<TAssetLevel>(level), movement, FOptions.Depreciation,
                                         FOptions.Levels[3], FOptions.Levels[4]))
            continue;
        TAssetSheetRow& row = Row(LevelKey(at, level));
        (amounts.Debit ? row.DtCol : row.CtCol) += amounts.Quantity;
        (amounts.Debit ? row.DtSum : row.CtSum) += amounts.Value;
    }
}
