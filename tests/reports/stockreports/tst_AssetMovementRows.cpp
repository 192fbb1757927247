// A fixed-asset card's receipts and disposals read from its history without a screen: a move leaves
// the old place and arrives at the new with the record's amounts, a rise of value is a receipt and a
// fall a disposal of the differences, a change of quantity or depreciation alone is neither, the
// first passage off balance leaves and arrives off balance, a disposal ends the card, a record of
// another operation or before the period only moves the baseline, a record after the period changes
// nothing. And the rows by level with the document's own row.
//
// The baseline is the card as of the last record handled: a depreciation accrued without a change of
// value moves the baseline's depreciation, so the next change of value carries none of it.

#include "reports/stockreports/uAssetMovementRows.h"

#include <gtest/gtest.h>

namespace {

TAssetHistoryRecord H(int day, const char* state, double quantity, double value, double depreciation, int department, int person,
                      int operation = 1, int document = 0)
{
    TAssetHistoryRecord r;
    r.Date = QDate(2025, 3, day);
    r.State = QString::fromLatin1(state);
    r.Quantity = quantity;
    r.BookValue = value;
    r.Depreciation = depreciation;
    r.Department = department;
    r.Person = person;
    r.Operation = operation;
    r.Document = document;
    return r;
}

// The card's history: accepted on the 2nd at 10/100, depreciated on the 5th, revalued up on the 10th
// and down on the 12th, a quantity corrected on the 14th, moved to 20/200 on the 16th, partly
// written off on the 18th, off balance on the 20th, disposed of on the 25th; one record after the
// period.
const std::vector<TAssetHistoryRecord> kHistory = {
    H(2, "1", 2, 1000, 0, 10, 100),  H(5, "1", 2, 1000, 50, 10, 100, 2), H(10, "1", 2, 1200, 50, 10, 100),
    H(12, "1", 2, 1100, 50, 10, 100), H(14, "1", 3, 1100, 50, 10, 100),   H(16, "1", 3, 1100, 60, 20, 200),
    H(18, "1", 2, 800, 40, 20, 200),  H(20, "7", 2, 800, 40, 20, 200),    H(25, "5", 2, 800, 40, 20, 200),
};

TEST(AssetMovementRows, ReceiptsAndDisposalsOfACard)
{
    TAssetMovementMode mode;
    mode.Begin = QDate(2025, 3, 1);
    mode.End = QDate(2025, 3, 31);
    mode.Receipts = true;
    EXPECT_EQ(AssetCardMovements(kHistory, mode),
              (std::vector<TAssetMoved>{{10, 100, 1000, 2, 0, false, 0},
                                        {10, 100, 200, 0, 0, false, 2},   // the accrual before it is not received again
                                        {20, 200, 1100, 3, 60, false, 5},
                                        {20, 200, 800, 2, 40, true, 7}}));
    mode.Receipts = false;
    EXPECT_EQ(AssetCardMovements(kHistory, mode),
              (std::vector<TAssetMoved>{{10, 100, 100, 0, 0, false, 3},
                                        {10, 100, 1100, 3, 60, false, 5},
                                        {20, 200, 300, 1, 20, false, 6},
                                        {20, 200, 800, 2, 40, false, 7},
                                        {20, 200, 800, 2, 40, true, 8}}));
}

TEST(AssetMovementRows, BaselineOnlyBeforeThePeriodOrOfAnotherOperationAndNothingAfterTheEnd)
{
    TAssetMovementMode mode;
    mode.Begin = QDate(2025, 3, 11);
    mode.End = QDate(2025, 3, 17);
    mode.Receipts = false;
    EXPECT_EQ(AssetCardMovements(kHistory, mode),
              (std::vector<TAssetMoved>{{10, 100, 100, 0, 0, false, 3}, {10, 100, 1100, 3, 60, false, 5}}));
    // Only the depreciation's operation: its record moves no value.
    mode.Begin = QDate(2025, 3, 1);
    mode.End = QDate(2025, 3, 31);
    mode.Operation = 2;
    EXPECT_TRUE(AssetCardMovements(kHistory, mode).empty());
    mode.Receipts = true;
    EXPECT_TRUE(AssetCardMovements(kHistory, mode).empty());
}

TEST(AssetMovementRows, RowsOnEachLevelAndTheDocumentsOwn)
{
    TAssetHistoryRecord doc1 = H(2, "1", 1, 10, 0, 10, 100, 1, 501), doc2 = H(3, "1", 1, 10, 0, 10, 100, 1, 502);
    TAssetMovementRows rows(true, false, false);
    rows.Post(7, 3, 900, {10, 100, 10, 1, 0, false, 0}, doc1);
    rows.Post(7, 3, 900, {10, 100, 5, 0, 0, false, 0}, doc2);
    const std::vector<TAssetMovementRow>& r = rows.Rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].Key, (TAssetMovementKey{7, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(r[0].Value, 15);
    EXPECT_EQ(r[1].Key, (TAssetMovementKey{7, 0, 0, 100, 0, 0}));
    EXPECT_EQ(r[2].Key, (TAssetMovementKey{7, 0, 0, 100, 900, 501}));
    EXPECT_EQ(r[2].Record, &doc1);
    EXPECT_EQ(r[3].Key, (TAssetMovementKey{7, 0, 0, 100, 900, 502}));
    EXPECT_DOUBLE_EQ(r[3].Value, 5);
}

}  // namespace
