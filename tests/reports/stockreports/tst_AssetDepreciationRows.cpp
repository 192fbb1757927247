// The rows of the fixed-asset depreciation statement worked out in memory: group rows before the
// asset rows, levels left out keeping 0, the period's depreciation and the residual value from each
// row's sums, the cards whose depreciation did not move, and the whole-month comparison of an asset
// row shared by two cards.

#include "reports/stockreports/uAssetDepreciationRows.h"

#include <gtest/gtest.h>

namespace {

TAssetDepreciationCard Card(double opening, double closing, double value, double month)
{
    TAssetDepreciationCard c;
    c.Opening = opening;
    c.Closing = closing;
    c.BookValue = value;
    c.Month = month;
    return c;
}

TEST(AssetDepreciationRows, GroupRowsFirstAndTheAmountsOfEachRowFromItsSums)
{
    // Account and department grouped; two assets of one department, one of another.
    TAssetDepreciationRows rows({true, false, false, true, false, false}, false, false);
    EXPECT_TRUE(rows.AddCard({1, 0, 0, 10, 0, 100}, Card(100, 300, 1000, 100)));
    EXPECT_TRUE(rows.AddCard({1, 0, 0, 10, 0, 101}, Card(0, 50, 500, 50)));
    EXPECT_TRUE(rows.AddCard({1, 0, 0, 20, 0, 102}, Card(10, 20, 200, 10)));
    ASSERT_EQ(rows.Rows().size(), 6u);
    const TAssetDepreciationRow* account = rows.Find({1, 0, 0, 0, 0, 0});
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(&rows.Rows().front(), account);
    EXPECT_DOUBLE_EQ(account->Opening, 110);
    EXPECT_DOUBLE_EQ(account->Closing, 370);
    EXPECT_DOUBLE_EQ(account->Period, 260);
    EXPECT_DOUBLE_EQ(account->Residual, 1700 - 370);
    const TAssetDepreciationRow* department = rows.Find({1, 0, 0, 10, 0, 0});
    ASSERT_NE(department, nullptr);
    EXPECT_DOUBLE_EQ(department->Period, 250);
    const TAssetDepreciationRow* asset = rows.Find({1, 0, 0, 20, 0, 102});
    ASSERT_NE(asset, nullptr);
    EXPECT_DOUBLE_EQ(asset->Residual, 180);
}

TEST(AssetDepreciationRows, UnmovedCardsOnlyInTheFullStatement)
{
    TAssetDepreciationRows brief({true, false, false, false, false, false}, false, false);
    EXPECT_FALSE(brief.AddCard({1, 0, 0, 0, 0, 100}, Card(300, 300, 1000, 0)));
    EXPECT_TRUE(brief.Rows().empty());
    TAssetDepreciationRows full({true, false, false, false, false, false}, true, false);
    EXPECT_TRUE(full.AddCard({1, 0, 0, 0, 0, 100}, Card(300, 300, 1000, 0)));
    ASSERT_EQ(full.Rows().size(), 2u);
    EXPECT_DOUBLE_EQ(full.Rows().back().Period, 0);
}

TEST(AssetDepreciationRows, WholeMonthComparesTheAssetRowWithTheCardsMonth)
{
    TAssetDepreciationRows rows({true, false, false, false, false, false}, false, true);
    bool mismatch = true;
    EXPECT_TRUE(rows.AddCard({1, 0, 0, 0, 0, 100}, Card(100, 150, 1000, 50), &mismatch));
    EXPECT_FALSE(mismatch);
    EXPECT_TRUE(rows.AddCard({1, 0, 0, 0, 0, 101}, Card(0, 40, 1000, 30), &mismatch));
    EXPECT_TRUE(mismatch);
    // A second card of the first asset: the row's sum (50 + 20) against this card's month alone.
    EXPECT_TRUE(rows.AddCard({1, 0, 0, 0, 0, 100}, Card(0, 20, 100, 20), &mismatch));
    EXPECT_TRUE(mismatch);
    // Not a whole month: never compared.
    TAssetDepreciationRows period({true, false, false, false, false, false}, false, false);
    EXPECT_TRUE(period.AddCard({1, 0, 0, 0, 0, 101}, Card(0, 40, 1000, 30), &mismatch));
    EXPECT_FALSE(mismatch);
}

TEST(AssetDepreciationRows, WholeMonth)
{
    const struct
    {
        QDate Begin, End;
        bool Whole;
    } cases[] = {
        {{2025, 3, 1}, {2025, 3, 31}, true},   {{2024, 2, 1}, {2024, 2, 29}, true},  {{2025, 3, 2}, {2025, 3, 31}, false},
        {{2025, 3, 1}, {2025, 3, 30}, false},  {{2025, 3, 1}, {2025, 4, 30}, false}, {{2024, 3, 1}, {2025, 3, 31}, false},
        {QDate(), {2025, 3, 31}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWholeMonth(c.Begin, c.End), c.Whole) << c.Begin.toString(Qt::ISODate).toStdString();
}

}  // namespace
