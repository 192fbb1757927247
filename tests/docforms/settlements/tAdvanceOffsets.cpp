// The pairing of advance and settlement balances: the first pass by counterparty and contract, the
// second lending what is left of an advance under a contract that allows it to the counterparty's
// other contracts, the sign rules of both kinds, and budget keys.

#include "docforms/settlements/uAdvanceOffsets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace AdvanceOffsets;

namespace {

// Two distinct ids are enough here, as no account is looked up by them. The settlement id is also
// passed to Pair as an argument of its own.
constexpr int kAdvance = 100, kSettlement = 200;

// Builds a balance with the ordinary layout of analytics: counterparty first, contract second, the
// rest zero. The amount is signed: a debit is positive and a credit negative, so an advance issued
// is above zero and one received is below it.
TBalance B(int account, int party, int contract, qint64 kopecks)
{
    TBalance b;
    b.Account = account;
    b.Anl = {party, contract, 0, 0, 0};
    b.Kopecks = kopecks;
    return b;
}

struct TCase
{
    const char* Name;
    bool Issued;
    std::vector<TBalance> Advances, Settlements;
    // Contracts whose advance may be lent. The set holds the advance's contract, not the one that
    // borrows: lending from 11 to 12 needs 11 in it.
    std::set<int> Across;
    // Offsets as "amount:advance index:settlement index".
    std::vector<std::string> Expected;
    // Signed remainders in the order of the sorted advances, so an untouched received advance
    // stays at -100000.
    std::vector<qint64> AdvancesLeft;
};

// The amount is a positive magnitude for both kinds: an advance of -50000 against 80000 gives
// "50000:0:0".
std::string Text(const TOffset& o)
{
    return std::to_string(o.Kopecks) + ":" + std::to_string(o.Advance) + ":" + std::to_string(o.Settlement);
}

}  // namespace

TEST(AdvanceOffsets, PairsBalancesByContractThenAcrossContracts)
{
    // With both passes on one advance, 100000 first covers 20000 under its own contract, then
    // lends 50000 of the remaining 80000 to contract 12, which leaves 30000. When lending to two
    // contracts, 30000 goes to the first, and the second needs 90000 but gets only the 70000 left.
    const TCase cases[] = {
        {"issued: settlement smaller than the advance", true, {B(kAdvance, 1, 11, 100000)}, {B(kSettlement, 1, 11, -60000)}, {},
         {"60000:0:0"}, {40000}},
        {"issued: settlement larger than the advance", true, {B(kAdvance, 1, 11, 100000)}, {B(kSettlement, 1, 11, -150000)}, {},
         {"100000:0:0"}, {0}},
        {"received: advance credit, settlement debit", false, {B(kAdvance, 1, 11, -50000)}, {B(kSettlement, 1, 11, 80000)}, {},
         {"50000:0:0"}, {0}},
        {"issued: same sign gives nothing", true, {B(kAdvance, 1, 11, 100000)}, {B(kSettlement, 1, 11, 30000)}, {11}, {}, {100000}},
        {"received: same sign gives nothing", false, {B(kAdvance, 1, 11, -100000)}, {B(kSettlement, 1, 11, -30000)}, {11}, {},
         {-100000}},
        {"issued: other contract only without the contract's consent", true, {B(kAdvance, 1, 11, 100000)},
         {B(kSettlement, 1, 12, -30000)}, {}, {}, {100000}},
        {"issued: the advance lent to two other contracts in index order", true, {B(kAdvance, 1, 11, 100000)},
         {B(kSettlement, 1, 12, -30000), B(kSettlement, 1, 13, -90000)}, {11}, {"30000:0:0", "70000:0:1"}, {0}},
        {"received: lending stops when the advance is used up", false, {B(kAdvance, 1, 11, -40000)},
         {B(kSettlement, 1, 12, 30000), B(kSettlement, 1, 13, 90000), B(kSettlement, 1, 14, 5000)}, {11},
         {"30000:0:0", "10000:0:1"}, {0}},
        {"another counterparty is never paired", true, {B(kAdvance, 1, 11, 100000)}, {B(kSettlement, 2, 11, -50000)}, {11}, {},
         {100000}},
        {"first pass before lending, both passes on one advance", true, {B(kAdvance, 1, 11, 100000)},
         {B(kSettlement, 1, 11, -20000), B(kSettlement, 1, 12, -50000)}, {11}, {"20000:0:0", "50000:0:1"}, {30000}},
        {"zero advance skipped", true, {B(kAdvance, 1, 11, 0)}, {B(kSettlement, 1, 11, -20000)}, {11}, {}, {0}},
    };
    for (const TCase& c : cases) {
        // Pair changes the balances in place and the cases are const, so each case works on
        // copies.
        std::vector<TBalance> advances = c.Advances, settlements = c.Settlements;
        // Sorting comes before pairing because the indices in Expected are positions in the sorted
        // vectors.
        SortByKey(advances);
        SortByKey(settlements);
        // The flag after the kind selects the budget layout of the key; false keeps the contract
        // in the second analytic.
        const auto offsets = Pair(advances, settlements, kSettlement, c.Issued, false,
                                  [&](int contract) { return c.Across.count(contract) > 0; });
        std::vector<std::string> got;
        for (const TOffset& o : offsets)
            got.push_back(Text(o));
        // The vectors are compared in order, so first-pass offsets must precede lent ones.
        EXPECT_EQ(got, c.Expected) << c.Name;
        std::vector<qint64> left;
        for (const TBalance& a : advances)
            left.push_back(a.Kopecks);
        EXPECT_EQ(left, c.AdvancesLeft) << c.Name;
    }
}

TEST(AdvanceOffsets, OffsetsMoveBothBalancesTowardsZero)
{
    // Whatever is offset leaves the advance and the settlement by the same amount.
    std::vector<TBalance> advances = {B(kAdvance, 1, 11, 70000), B(kAdvance, 2, 21, 10000)};
    // Passed without SortByKey, so the indices checked below are positions in the lists as
    // written.
    std::vector<TBalance> settlements = {B(kSettlement, 1, 11, -20000), B(kSettlement, 1, 12, -90000),
                                         B(kSettlement, 2, 21, -30000)};
    // The signed sum is -60000 before and after: 80000 of advances less 140000 of settlements,
    // then 0 less 60000.
    qint64 before = 0, after = 0;
    for (const auto* v : {&advances, &settlements})
        for (const TBalance& b : *v)
            before += b.Kopecks;
    // The first pass takes 20000 and 10000; the 50000 left under contract 11 is lent to contract
    // 12, turning -90000 into -40000. Contract 21 may not lend, but its advance is already used
    // up.
    const auto offsets = Pair(advances, settlements, kSettlement, true, false, [](int c) { return c == 11; });
    for (const auto* v : {&advances, &settlements})
        for (const TBalance& b : *v)
            after += b.Kopecks;
    EXPECT_EQ(before, after);
    EXPECT_EQ(offsets.size(), 3u);
    EXPECT_EQ(advances[0].Kopecks, 0);
    EXPECT_EQ(settlements[1].Kopecks, -40000);
    EXPECT_EQ(advances[1].Kopecks, 0);
    EXPECT_EQ(settlements[2].Kopecks, -20000);
}

TEST(AdvanceOffsets, BudgetKeysTakeFourAnalyticsWithTheContractInTheFourth)
{
    auto budget = [](int account, int party, int kosgu, int contract, qint64 kopecks) {
        TBalance b;
        b.Account = account;
        b.Anl = {party, 0, kosgu, contract, 0};
        b.Kopecks = kopecks;
        return b;
    };
    // Same counterparty and contract but another КОСГУ: no first-pass match; the contract allows
    // lending and the counterparty key (analytics 1 to 3) includes the КОСГУ, so nothing either.
    std::vector<TBalance> advances = {budget(kAdvance, 1, 7, 11, 50000)};
    std::vector<TBalance> settlements = {budget(kSettlement, 1, 8, 11, -50000)};
    EXPECT_TRUE(Pair(advances, settlements, kSettlement, true, true, [](int) { return true; }).empty());
    // Same КОСГУ, another contract: lent in the second pass because the contract is the fourth analytic.
    advances = {budget(kAdvance, 1, 7, 11, 50000)};
    settlements = {budget(kSettlement, 1, 7, 12, -20000)};
    // Consent is given for 11 only, which stands in the fourth analytic of the advance. Were the
    // contract read from the second, the predicate would get 0 and nothing would be lent.
    const auto offsets = Pair(advances, settlements, kSettlement, true, true, [](int c) { return c == 11; });
    // A fatal check, since the next line reads the first element.
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].Kopecks, 20000);
}
