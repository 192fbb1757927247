// The turnovers of a fixed-asset card read from its history without a database: acceptance,
// depreciation and a partial write-off inside the period; a record after the end of the period
// (a later disposal among them) changing nothing; a move between departments as a credit at the old
// place and a debit at the new; a value change made together with a move (book value: on the new
// place; depreciation: on the old one, then the whole amount moved); the disposal and the first
// passage off balance; the debit and credit sides of each mode and the levels a movement skips.

#include "reports/stockreports/uAssetCardTurnovers.h"

#include <gtest/gtest.h>

namespace {

const QDate kBegin(2025, 1, 1), kEnd(2025, 3, 31);

TAssetHistoryRecord Rec(const QDate& date, double quantity, double book, double depreciation, int department = 1,
                        int person = 10, const char* state = "1")
{
    TAssetHistoryRecord r;
    r.Date = date;
    r.State = QString::fromLatin1(state);
    r.Quantity = quantity;
    r.BookValue = book;
    r.Depreciation = depreciation;
    r.Department = department;
    r.Person = person;
    return r;
}

TAssetTurnoverMode Mode(bool depreciation = false, bool offBalance = false, bool fixedAssetAccount = true)
{
    return {kBegin, kEnd, depreciation, offBalance, fixedAssetAccount};
}

TAssetMovement Mv(int department, int person, double quantity, double value, bool same = false, bool internal = false)
{
    return {department, person, same, internal, quantity, value, false};
}

TEST(AssetCardTurnovers, AcceptanceDepreciationAndPartialWriteOffOfThePeriod)
{
    const std::vector<TAssetHistoryRecord> history = {
        Rec({2024, 12, 20}, 2, 100000, 0),        // before the period: the baseline only
        Rec({2025, 1, 15}, 3, 180000, 0),         // a third item accepted
        Rec({2025, 1, 31}, 3, 180000, 5000),      // depreciation
        Rec({2025, 2, 28}, 2, 120000, 6000),      // one item written off
    };
    EXPECT_EQ(AssetCardTurnovers(history, Mode()),
              (std::vector<TAssetMovement>{Mv(1, 10, 1, 80000), Mv(1, 10, -1, -60000)}));
    EXPECT_EQ(AssetCardTurnovers(history, Mode(true)),
              (std::vector<TAssetMovement>{Mv(1, 10, 1, 0), Mv(1, 10, 0, 5000), Mv(1, 10, -1, 1000)}));
}

TEST(AssetCardTurnovers, RecordsAfterTheEndChangeNothing)
{
    const std::vector<TAssetHistoryRecord> inPeriod = {Rec({2025, 1, 15}, 1, 50000, 0)};
    std::vector<TAssetHistoryRecord> history = inPeriod;
    history.push_back(Rec({2025, 4, 2}, 1, 70000, 2000, 2, 20));        // revaluation and a move in April
    history.push_back(Rec({2025, 5, 5}, 1, 70000, 2000, 2, 20, "5"));   // disposed in May
    for (bool depreciation : {false, true}) {
        EXPECT_EQ(AssetCardTurnovers(history, Mode(depreciation)), AssetCardTurnovers(inPeriod, Mode(depreciation)))
            << depreciation;
    }
    EXPECT_EQ(AssetCardTurnovers(history, Mode()), (std::vector<TAssetMovement>{Mv(1, 10, 1, 50000)}));
}

TEST(AssetCardTurnovers, MoveToAnotherPlace)
{
    std::vector<TAssetHistoryRecord> history = {Rec({2024, 11, 1}, 1, 60000, 3000),
                                                Rec({2025, 2, 10}, 1, 60000, 3000, 2, 20)};
    history[1].InternalTransfer = true;
    // The old place gives the whole card away, the new one takes it.
    const std::vector<TAssetMovement> moved = {Mv(1, 10, -1, -60000, false, true), Mv(2, 20, 1, 60000, false, true)};
    EXPECT_EQ(AssetCardTurnovers(history, Mode()), moved);

    // A new person in the same department.
    history[1].Department = 1;
    EXPECT_EQ(AssetCardTurnovers(history, Mode(true)),
              (std::vector<TAssetMovement>{Mv(1, 10, -1, -3000, true, true), Mv(1, 20, 1, 3000, true, true)}));
}

TEST(AssetCardTurnovers, ValueChangedTogetherWithAMove)
{
    const std::vector<TAssetHistoryRecord> history = {Rec({2024, 11, 1}, 1, 60000, 3000),
                                                      Rec({2025, 2, 10}, 1, 66000, 4000, 2, 20)};
    // Book value: the change on the new place and no move.
    EXPECT_EQ(AssetCardTurnovers(history, Mode()), (std::vector<TAssetMovement>{Mv(2, 20, 0, 6000)}));
    // Depreciation: the change where the card stood, then the whole amount moved.
    EXPECT_EQ(AssetCardTurnovers(history, Mode(true)),
              (std::vector<TAssetMovement>{Mv(1, 10, 0, 1000), Mv(1, 10, -1, -4000), Mv(2, 20, 1, 4000)}));
}

TEST(AssetCardTurnovers, DisposalAndPassageOffBalanceEndTheCard)
{
    struct Case
    {
        const char* state;
        bool fixedAssetAccount;
        bool ends;
    } cases[] = {{"5", true, true}, {"5", false, true}, {"7", true, true}, {"7", false, false}};
    for (const Case& c : cases) {
        const std::vector<TAssetHistoryRecord> history = {Rec({2024, 10, 1}, 1, 40000, 1000),
                                                          Rec({2025, 3, 3}, 1, 40000, 1000, 1, 10, c.state),
                                                          Rec({2025, 3, 20}, 1, 45000, 1000, 1, 10, c.state)};
        std::vector<TAssetMovement> expected;
        if (c.ends)
            expected = {Mv(1, 10, -1, -40000)};
        else
            expected = {Mv(1, 10, 0, 5000)};
        EXPECT_EQ(AssetCardTurnovers(history, Mode(false, false, c.fixedAssetAccount)), expected)
            << c.state << c.fixedAssetAccount;
    }
}

TEST(AssetCardTurnovers, OffBalanceScan)
{
    std::vector<TAssetHistoryRecord> history = {Rec({2024, 12, 1}, 1, 30000, 30000),                 // on balance
                                                Rec({2025, 2, 1}, 1, 30000, 30000, 1, 10, "7"),      // off balance
                                                Rec({2025, 3, 1}, 1, 30000, 30000, 2, 20, "7"),      // moved
                                                Rec({2025, 3, 25}, 1, 30000, 30000, 2, 20, "5"),     // disposed
                                                Rec({2025, 3, 30}, 1, 99999, 0, 2, 20, "5")};        // never read
    for (std::size_t i = 1; i < history.size(); ++i)
        history[i].OffBalanceDate = {2025, 2, 1};
    EXPECT_EQ(AssetCardTurnovers(history, Mode(false, true)),
              (std::vector<TAssetMovement>{Mv(1, 10, 1, 30000), Mv(1, 10, -1, -30000), Mv(2, 20, 1, 30000),
                                           Mv(2, 20, -1, -30000)}));

    // Off balance since before the period: the opening state, no arrival.
    for (auto& r : history)
        r.OffBalanceDate = {2024, 6, 1};
    history[0].State = QStringLiteral("7");
    history[0].Date = {2024, 6, 1};
    history.resize(3);
    EXPECT_EQ(AssetCardTurnovers(history, Mode(false, true)),
              (std::vector<TAssetMovement>{Mv(1, 10, -1, -30000), Mv(2, 20, 1, 30000)}));
}

TEST(AssetCardTurnovers, DebitAndCreditSides)
{
    struct Case
    {
        bool depreciation, depreciationDocument;
        double quantity, value;
        bool debit;
        double outQuantity, outValue;
    } cases[] = {
        {false, false, 1, 80000, true, 1, 80000},        // acceptance
        {false, false, -1, -60000, false, 1, 60000},     // write-off: a positive credit
        {true, true, 0, 5000, false, 0, 5000},           // accrued depreciation
        {true, false, -1, -4000, true, 1, 4000},         // depreciation written off with the asset
        {true, true, 0, -500, false, 0, -500},           // a reversal of depreciation keeps its sign
    };
    for (const Case& c : cases) {
        TAssetMovement m = Mv(1, 10, c.quantity, c.value);
        m.DepreciationDocument = c.depreciationDocument;
        const TAssetTurnoverAmounts a = AssetTurnoverSide(m, c.depreciation);
        EXPECT_EQ(a.Debit, c.debit) << c.value;
        EXPECT_EQ(a.Quantity, c.outQuantity) << c.value;
        EXPECT_EQ(a.Value, c.outValue) << c.value;
    }
}

TEST(AssetCardTurnovers, LevelsAMovementIsWrittenOn)
{
    const TAssetMovement transfer = Mv(1, 10, 1, 100, true, true);
    const TAssetMovement plain = Mv(1, 10, 1, 100);
    for (TAssetLevel level : {TAssetLevel::Account, TAssetLevel::Kbk, TAssetLevel::Okof, TAssetLevel::Department,
                              TAssetLevel::Person, TAssetLevel::Asset}) {
        EXPECT_TRUE(AssetMovementWritesLevel(level, transfer, false, false, false));
        EXPECT_TRUE(AssetMovementWritesLevel(level, plain, true, false, false));
    }
    EXPECT_FALSE(AssetMovementWritesLevel(TAssetLevel::Account, transfer, true, true, true));
    EXPECT_FALSE(AssetMovementWritesLevel(TAssetLevel::Kbk, transfer, true, true, true));
    EXPECT_TRUE(AssetMovementWritesLevel(TAssetLevel::Okof, transfer, true, true, true));
    EXPECT_FALSE(AssetMovementWritesLevel(TAssetLevel::Department, transfer, true, true, true));
    EXPECT_TRUE(AssetMovementWritesLevel(TAssetLevel::Person, transfer, true, true, true));
    EXPECT_TRUE(AssetMovementWritesLevel(TAssetLevel::Asset, transfer, true, true, false));
    EXPECT_FALSE(AssetMovementWritesLevel(TAssetLevel::Asset, transfer, true, false, false));
}

} // namespace
