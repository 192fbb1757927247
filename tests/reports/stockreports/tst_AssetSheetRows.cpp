// The rows of the fixed-asset statements worked out without a screen: a card's rows on every level
// grouped, a group's row made before the rows inside it and keyed by zeros below its level; a level
// left out keeping 0 while the levels below are still keyed; which cards count in each valuation
// mode; a move between departments as a credit at the old one and a debit at the new one, both on
// the account's row in book value, neither in the depreciation mode; the department filter.

#include "reports/stockreports/uAssetSheetRows.h"

#include <gtest/gtest.h>

namespace {

const TAssetCardKeys kCard{7, 0, 3, 1, 10, 100};

TAssetCardBalance Balance(const char* state, double quantity, double book, double depreciation = 0)
{
    TAssetCardBalance b;
    b.State = QString::fromLatin1(state);
    b.Quantity = quantity;
    b.BookValue = book;
    b.Depreciation = depreciation;
    b.Residual = book - depreciation;
    b.Stocked = {2025, 1, 10};
    b.InService = {2025, 1, 15};
    return b;
}

TAssetSheetOptions Options(bool depreciation = false, bool offBalance = false, bool balanceStatement = false)
{
    TAssetSheetOptions o;
    o.Levels = {true, false, true, true, true, true};   // no budget codes outside budget mode
    o.Depreciation = depreciation;
    o.OffBalance = offBalance;
    o.BalanceStatement = balanceStatement;
    return o;
}

TEST(AssetSheetRows, GroupRowsComeFirstAndKeepZerosBelowTheirLevel)
{
    TAssetSheetRows rows(Options());
    rows.AddBalance(kCard, Balance("1", 1, 60000), false);
    rows.AddBalance(kCard, Balance("1", 1, 66000), true);
    const std::vector<TAssetRowKey> keys = {{7, 0, 0, 0, 0, 0}, {7, 0, 3, 0, 0, 0}, {7, 0, 3, 1, 0, 0},
                                            {7, 0, 3, 1, 10, 0}, {7, 0, 3, 1, 10, 100}};
    ASSERT_EQ(rows.Rows().size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TAssetSheetRow& r = rows.Rows()[i];
        EXPECT_EQ(r.Key, keys[i]) << i;
        EXPECT_EQ(r.BSum, 60000) << i;
        EXPECT_EQ(r.ESum, 66000) << i;
        EXPECT_EQ(r.ECol, 1) << i;
        EXPECT_EQ(r.InService, QDate(2025, 1, 15)) << i;
    }

    // The department left out: the person's row is still keyed by the levels above and its own.
    TAssetSheetOptions o = Options();
    o.Levels[3] = false;
    TAssetSheetRows noDepartment(o);
    noDepartment.AddBalance(kCard, Balance("1", 1, 60000), true);
    ASSERT_EQ(noDepartment.Rows().size(), 4u);
    EXPECT_EQ(noDepartment.Rows()[2].Key, (TAssetRowKey{7, 0, 3, 0, 10, 0}));
    EXPECT_EQ(noDepartment.Rows()[3].Key, (TAssetRowKey{7, 0, 3, 0, 10, 100}));
}

TEST(AssetSheetRows, WhichCardsCount)
{
    struct Case
    {
        const char* state;
        bool depreciation, offBalance, balanceStatement;
        std::size_t rows;
        double sum, depreciationColumn;
    } cases[] = {
        {"1", false, false, false, 5, 50000, 0},
        {"1", true, false, false, 5, 20000, 0},       // the depreciation mode values SUMAM_
        {"1", false, false, true, 5, 50000, 20000},   // the balance statement adds depreciation
        {"0", false, false, false, 5, 50000, 0},      // in stock
        {"5", false, false, false, 5, 0, 0},          // disposed: rows, nothing counted
        {"7", false, false, false, 5, 0, 0},          // off balance in the book-value statement
        {"7", false, true, false, 5, 50000, 0},       // and in the off-balance one
        {"1", false, true, false, 5, 0, 0},           // on balance in the off-balance statement
    };
    for (const Case& c : cases) {
        TAssetSheetRows rows(Options(c.depreciation, c.offBalance, c.balanceStatement));
        rows.AddBalance(kCard, Balance(c.state, 1, 50000, 20000), true);
        ASSERT_EQ(rows.Rows().size(), c.rows) << c.state;
        EXPECT_EQ(rows.Rows()[0].ESum, c.sum) << c.state << c.depreciation << c.offBalance;
        EXPECT_EQ(rows.Rows()[0].Depreciation, c.depreciationColumn) << c.state;
    }
    // A card in stock without a book value makes no rows at all.
    TAssetSheetRows empty(Options());
    empty.AddBalance(kCard, Balance("0", 1, 0), false);
    EXPECT_TRUE(empty.Rows().empty());
}

TEST(AssetSheetRows, MoveBetweenDepartments)
{
    std::vector<TAssetHistoryRecord> history(2);
    history[0] = {{2024, 12, 1}, "1", {}, 1, 60000, 3000, 1, 10, false, false};
    history[1] = {{2025, 2, 10}, "1", {}, 1, 60000, 3000, 2, 20, true, false};
    for (bool depreciation : {false, true}) {
        TAssetSheetRows rows(Options(depreciation));
        for (const TAssetMovement& m : AssetCardTurnovers(history, {{2025, 1, 1}, {2025, 3, 31}, depreciation}))
            rows.AddMovement(kCard, m);
        const double value = depreciation ? 3000 : 60000;
        const TAssetSheetRow* account = rows.Find({7, 0, 0, 0, 0, 0});
        const TAssetSheetRow* oldPlace = rows.Find({7, 0, 3, 1, 0, 0});
        const TAssetSheetRow* newPlace = rows.Find({7, 0, 3, 2, 0, 0});
        ASSERT_TRUE(oldPlace && newPlace) << depreciation;
        // Book value: increases are debit; depreciation: accrued is credit, a decrease is debit.
        EXPECT_EQ(depreciation ? oldPlace->DtSum : oldPlace->CtSum, value);
        EXPECT_EQ(depreciation ? newPlace->CtSum : newPlace->DtSum, value);
        EXPECT_EQ(oldPlace->CtCol + oldPlace->DtCol, 1);
        if (depreciation) {
            EXPECT_EQ(account, nullptr);   // an internal transfer leaves the account's total alone
        } else {
            ASSERT_TRUE(account);
            EXPECT_EQ(account->DtSum, 60000);
            EXPECT_EQ(account->CtSum, 60000);
        }
    }
}

TEST(AssetSheetRows, DepartmentFilterKeepsOnlyItsMovements)
{
    TAssetSheetOptions o = Options();
    o.DepartmentFilter = 2;
    TAssetSheetRows rows(o);
    rows.AddMovement(kCard, {1, 10, false, true, -1, -60000, false});
    rows.AddMovement(kCard, {2, 20, false, true, 1, 60000, false});
    ASSERT_TRUE(rows.Find({7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rows.Find({7, 0, 0, 0, 0, 0})->DtSum, 60000);
    EXPECT_EQ(rows.Find({7, 0, 0, 0, 0, 0})->CtSum, 0);
    EXPECT_EQ(rows.Find({7, 0, 3, 1, 0, 0}), nullptr);
}

TEST(AssetSheetRows, AccountCodesOfEachMode)
{
    EXPECT_EQ(AssetStatementAccountCodes(false, false, false), (QStringList{" 01", " 04", "001"}));
    EXPECT_EQ(AssetStatementAccountCodes(false, false, true), (QStringList{" 01", " 04", "001"}));
    EXPECT_EQ(AssetStatementAccountCodes(true, false, false), (QStringList{"011"}));
    EXPECT_EQ(AssetStatementAccountCodes(true, true, true), (QStringList{"С01", "А21", " 21"}));
    const QStringList turnover = AssetStatementAccountCodes(false, true, false);
    const QStringList balance = AssetStatementAccountCodes(false, true, true);
    EXPECT_EQ(turnover.size(), 15);
    EXPECT_TRUE(turnover.contains("104"));
    EXPECT_EQ(balance.size(), 14);
    EXPECT_FALSE(balance.contains("104"));
    EXPECT_EQ(turnover.first(), "101");
    EXPECT_EQ(turnover.last(), " 26");
}

} // namespace
