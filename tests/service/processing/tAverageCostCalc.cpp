// The average cost of one item computed in memory: baskets and their order, the weighted and the
// moving average, transfers between and inside baskets, the correcting records that bring every
// card to the basket's unit cost, the rest of an emptied card, and a second run changing nothing.
// Every figure is worked out by hand in the comments.

#include "service/processing/uAverageCostCalc.h"

#include <gtest/gtest.h>
#include <map>

namespace {

const QDate kBegin(2024, 3, 1), kEnd(2024, 3, 31);

struct TRules
{
    std::map<int, QString> Methods;   // by legal entity
    bool Averages = false;            // warehouses average by warehouse and person
    bool NoTime = false;
    TCostRules Rules;
    TRules()
    {
        Rules.Method = [this](int entity, int) {
            const auto it = Methods.find(entity);
            return it == Methods.end() ? QStringLiteral("5") : it->second;
        };
        Rules.WarehouseAverages = [this](int) { return Averages; };
        Rules.KeepsCounterparty = [](int) { return false; };
        Rules.MovingWithoutTime = [this](int) { return NoTime; };
        Rules.ItemName = [](int) { return QStringLiteral("М01 Краска"); };
    }
};

TCostCard Card(int id, double qty, double sum, int account = 10, int warehouse = 1)
{
    TCostCard c;
    c.Id = id;
    c.ItemId = 7;
    c.LegalEntity = 1;
    c.Account = account;
    c.Warehouse = warehouse;
    c.BeginQty = qty;
    c.BeginSum = sum;
    c.BeginTaxSum = sum;
    return c;
}

TCostMovement Move(int id, int card, int day, bool credit, double qty, double sum = 0, const char* time = "10:00:00")
{
    TCostMovement m;
    m.Id = id;
    m.CardId = card;
    m.Date = QDate(2024, 3, day);
    m.Time = QString::fromLatin1(time);
    m.Credit = credit;
    (credit ? m.CredQty : m.DebQty) = qty;
    m.Sum = sum;
    m.TaxSum = sum;
    return m;
}

const TCostMovement* Find(const TAverageCostCalc& calc, int id)
{
    for (const auto& m : calc.Movements)
        if (m.Id == id)
            return &m;
    return nullptr;
}

const TCostMovement* CorrectionOf(const TAverageCostCalc& calc, int card)
{
    for (const auto& m : calc.Movements)
        if (m.Correction && m.CardId == card)
            return &m;
    return nullptr;
}

const TCostCard& CardOf(const TAverageCostCalc& calc, int id)
{
    for (const auto& c : calc.Cards)
        if (c.Id == id)
            return c;
    static TCostCard none;
    return none;
}

// Two cards of one basket: 10 for 90 and 10 for 130 at the month's start; 10 received for 140
// on card 1 on the 10th; 4 issued from card 2 on the 5th.
TAverageCostCalc TwoCards(const TRules& rules)
{
    TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
    calc.Cards = {Card(1, 10, 90), Card(2, 10, 130)};
    calc.Movements = {Move(11, 1, 10, false, 10, 140), Move(12, 2, 5, true, 4, 40)};
    return calc;
}

TEST(AverageCostCalc, WeightedAverageOfTheMonthPricesIssuesAndAlignsEveryCard)
{
    TRules rules;
    for (const char* method : {"5", "7"}) {
        rules.Methods[1] = QString::fromLatin1(method);
        TAverageCostCalc calc = TwoCards(rules);
        calc.Compute();
        // (90 + 130 + 140) / 30 = 12; the issue of 4 costs 48.
        const TCostMovement* issue = Find(calc, 12);
        EXPECT_DOUBLE_EQ(issue->Sum, 48) << method;
        EXPECT_DOUBLE_EQ(issue->Unit, 12);
        EXPECT_DOUBLE_EQ(issue->TaxSum, 48);
        // Card 1: 20 for 230 → 240 (+10); card 2: 6 for 82 → 72 (-10).
        ASSERT_TRUE(CorrectionOf(calc, 1));
        EXPECT_DOUBLE_EQ(CorrectionOf(calc, 1)->Sum, 10);
        EXPECT_EQ(CorrectionOf(calc, 1)->Date, kEnd);
        EXPECT_EQ(CorrectionOf(calc, 1)->Time, QStringLiteral("23:59:59"));
        EXPECT_DOUBLE_EQ(CorrectionOf(calc, 2)->Sum, -10);
        EXPECT_DOUBLE_EQ(CardOf(calc, 1).EndSum, 240);
        EXPECT_DOUBLE_EQ(CardOf(calc, 1).EndUnit, 12);
        EXPECT_DOUBLE_EQ(CardOf(calc, 2).EndSum, 72);
        EXPECT_DOUBLE_EQ(CardOf(calc, 2).AvgUnit, 12);
        EXPECT_TRUE(calc.Messages.isEmpty()) << calc.Messages.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(AverageCostCalc, MovingAveragePricesAnIssueAtThePoolOfItsMoment)
{
    TRules rules;
    rules.Methods[1] = QStringLiteral("6");
    TAverageCostCalc calc = TwoCards(rules);
    // A second receipt on the 20th and a second issue on the 25th.
    calc.Movements.push_back(Move(13, 1, 20, false, 4, 64));
    calc.Movements.push_back(Move(14, 2, 25, true, 3, 30));
    calc.Compute();
    // The 5th: pool 20 for 220 → 11; the issue of 4 costs 44, the pool is 16 for 176.
    EXPECT_DOUBLE_EQ(Find(calc, 12)->Sum, 44);
    // The 10th: +10 for 140 → 26 for 316; the 20th: +4 for 64 → 30 for 380; the 25th: 3 × 12.666667 = 38.
    EXPECT_DOUBLE_EQ(Find(calc, 14)->Sum, 38);
    // End: 27 for 342 → 12.666667; card 1 has 24 → 304 (was 294: +10), card 2 has 3 → 38 (was 48: -10).
    EXPECT_DOUBLE_EQ(CorrectionOf(calc, 1)->Sum, 10);
    EXPECT_DOUBLE_EQ(CorrectionOf(calc, 2)->Sum, -10);
    EXPECT_DOUBLE_EQ(CardOf(calc, 1).EndSum + CardOf(calc, 2).EndSum, 342);
}

TEST(AverageCostCalc, WithoutTimeTheReceiptsOfADateComeBeforeItsIssues)
{
    TRules rules;
    rules.Methods[1] = QStringLiteral("6");
    for (bool noTime : {false, true}) {
        rules.NoTime = noTime;
        TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
        calc.Cards = {Card(1, 10, 100)};
        // An issue at 09:00 and a receipt at 15:00 of the same day.
        calc.Movements = {Move(11, 1, 5, true, 5, 0, "09:00:00"), Move(12, 1, 5, false, 10, 400, "15:00:00")};
        calc.Compute();
        // In time order 5 × 10 = 50; receipts first 5 × (500 / 20) = 125.
        EXPECT_DOUBLE_EQ(Find(calc, 11)->Sum, noTime ? 125 : 50) << noTime;
    }
}

TEST(AverageCostCalc, TheSourceBasketOfATransferIsComputedFirstAndGivesItsValues)
{
    TRules rules;
    TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
    // Card 1 (account 20) receives from card 2 (account 10): basket 1 is fed by basket 2.
    calc.Cards = {Card(1, 0, 0, 20), Card(2, 10, 100, 10)};
    TCostMovement issue = Move(21, 2, 5, true, 4, 1);
    issue.Transfer = true;
    TCostMovement receipt = Move(22, 1, 5, false, 4, 1);
    receipt.Transfer = true;
    receipt.IssueId = 21;
    receipt.InUse = true;
    calc.Movements = {issue, receipt, Move(23, 2, 6, false, 10, 300)};
    calc.Compute();
    EXPECT_EQ(calc.Order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(calc.CycleBaskets.empty());
    // Basket 2: (100 + 300) / 20 = 20; the transfer costs 80 and brings it to basket 1, with no
    // tax value for a material put into use.
    const TCostMovement* in = Find(calc, 22);
    EXPECT_DOUBLE_EQ(Find(calc, 21)->Sum, 80);
    EXPECT_DOUBLE_EQ(in->Sum, 80);
    EXPECT_DOUBLE_EQ(in->Unit, 20);
    EXPECT_DOUBLE_EQ(in->TaxSum, 0);
    EXPECT_EQ(in->InBasket, 2);
    EXPECT_DOUBLE_EQ(CardOf(calc, 1).EndSum, 80);
    EXPECT_DOUBLE_EQ(CardOf(calc, 2).EndSum, 320);
}

TEST(AverageCostCalc, CyclesAreReportedAndComputedLastInNumberOrder)
{
    TRules rules;
    struct TCase
    {
        const char* Name;
        int FirstTo, SecondTo;   // the receiving cards of two transfers out of cards 2 and 1
        std::vector<int> Order;
        std::vector<int> Cycle;
    };
    // Card 1 is basket 1 (account 20), card 2 basket 2 (account 10), card 3 basket 3 (account 30).
    const TCase cases[] = {
        {"both ways", 1, 2, {1, 2}, {1, 2}},
        {"inside one basket", 2, 3, {1, 2}, {2}},
    };
    for (const TCase& k : cases) {
        TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
        calc.Cards = {Card(1, 10, 100, 20), Card(2, 10, 200, 10), Card(3, 0, 0, 30)};
        calc.Cards[2].Account = 10;   // card 3 shares basket 2 with card 2
        TCostMovement out1 = Move(31, 2, 5, true, 2), in1 = Move(32, k.FirstTo, 5, false, 2);
        TCostMovement out2 = Move(33, k.FirstTo == 1 ? 1 : 2, 6, true, 1), in2 = Move(34, k.SecondTo, 6, false, 1);
        for (TCostMovement* m : {&out1, &in1, &out2, &in2})
            m->Transfer = true;
        in1.IssueId = 31;
        in2.IssueId = 33;
        calc.Movements = {out1, in1, out2, in2};
        calc.Compute();
        EXPECT_EQ(calc.Order, k.Order) << k.Name;
        EXPECT_EQ(calc.CycleBaskets, k.Cycle) << k.Name;
        EXPECT_EQ(calc.Messages.count(QStringLiteral("Закольцовка \"М01 Краска\"")), int(k.Cycle.size())) << k.Name;
        // The receiving half carries the issue's basket. Inside one basket (200 / 10 = 20) it has the
        // issue's values; a basket on a cycle computed first takes the issue as it stands then.
        EXPECT_EQ(Find(calc, 32)->InBasket, 2) << k.Name;
        if (k.FirstTo == 2) {
            EXPECT_DOUBLE_EQ(Find(calc, 32)->Sum, 40) << k.Name;
            EXPECT_DOUBLE_EQ(Find(calc, 32)->Unit, 20) << k.Name;
        }
    }
}

TEST(AverageCostCalc, MethodSevenKeepsWarehousesTogetherAndMethodFiveSplitsThem)
{
    TRules rules;
    rules.Averages = true;
    for (const char* method : {"5", "7"}) {
        rules.Methods[1] = QString::fromLatin1(method);
        TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
        calc.Cards = {Card(1, 10, 100, 10, 1), Card(2, 10, 300, 10, 2)};
        calc.Movements = {Move(11, 1, 5, true, 5)};
        calc.Compute();
        const bool together = QString::fromLatin1(method) == QLatin1String("7");
        EXPECT_EQ(CardOf(calc, 2).Basket, together ? 1 : 2) << method;
        // Together 400 / 20 = 20 → 100; apart 10 → 50.
        EXPECT_DOUBLE_EQ(Find(calc, 11)->Sum, together ? 100 : 50) << method;
    }
}

TEST(AverageCostCalc, TheRestOfAnEmptiedCardGoesToTheLastIssueOfTheMonth)
{
    TRules rules;
    TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
    // 10 for 100 and 10 for 200 average 15; card 1 issues all its 10 at 150 and is left at -50.
    calc.Cards = {Card(1, 10, 100), Card(2, 10, 200)};
    calc.Movements = {Move(11, 1, 5, true, 10)};
    calc.Compute();
    EXPECT_DOUBLE_EQ(Find(calc, 11)->Sum, 100);
    EXPECT_DOUBLE_EQ(CardOf(calc, 1).EndSum, 0);
    EXPECT_DOUBLE_EQ(CardOf(calc, 2).EndSum, 200);
    EXPECT_FALSE(CorrectionOf(calc, 1));
    ASSERT_EQ(calc.Messages.size(), 1);
    EXPECT_TRUE(calc.Messages[0].startsWith(QStringLiteral("\"М01 Краска\" отклонение "))) << calc.Messages[0].toStdString();
}

TEST(AverageCostCalc, ABasketWithoutQuantityPricesAtZero)
{
    TRules rules;
    TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
    calc.Cards = {Card(1, 0, 0)};
    calc.Movements = {Move(11, 1, 5, true, 3, 30)};
    calc.Compute();
    EXPECT_DOUBLE_EQ(Find(calc, 11)->Sum, 0);
    EXPECT_DOUBLE_EQ(Find(calc, 11)->Unit, 0);
}

TEST(AverageCostCalc, ASecondRunOverItsOwnResultChangesNothing)
{
    TRules rules;
    for (const char* method : {"5", "6"}) {
        rules.Methods[1] = QString::fromLatin1(method);
        TAverageCostCalc first = TwoCards(rules);
        first.Movements.push_back(Move(13, 1, 20, false, 3, 37));
        first.Compute();
        TAverageCostCalc second(rules.Rules, kBegin, kEnd, false);
        second.Cards = first.Cards;
        second.Movements = first.Movements;
        int id = 100;
        for (auto& m : second.Movements)
            if (m.New) {
                m.New = false;
                m.Id = id++;
            }
        second.Compute();
        ASSERT_EQ(second.Movements.size(), first.Movements.size()) << method;
        for (size_t i = 0; i < first.Movements.size(); ++i) {
            EXPECT_DOUBLE_EQ(second.Movements[i].Sum, first.Movements[i].Sum) << method << " movement " << i;
            EXPECT_DOUBLE_EQ(second.Movements[i].TaxSum, first.Movements[i].TaxSum) << method << " movement " << i;
        }
        for (size_t i = 0; i < first.Cards.size(); ++i)
            EXPECT_DOUBLE_EQ(second.Cards[i].EndSum, first.Cards[i].EndSum) << method;
    }
}

// Goods carry their extra sums "ПР" and "ВР": the weighted average prices them with the issue, a
// transfer to another basket hands them to its receiving half, the moving average pools none of
// them, and without the goods' sums nothing of them changes.
TEST(AverageCostCalc, TheGoodsExtraSumsFollowTheWeightedAverage)
{
    struct TCase
    {
        const char* Method;
        bool GoodsSums;
        double IssuePr, IssueVr, ReceiptPr;
    };
    // Opening 20 units with ПР 30 and ВР 10, received 10 with ПР 20 and ВР 5: the issue of 4 takes
    // 50 / 30 * 4 = 6.67 and 15 / 30 * 4 = 2; the transfer of 2 to another basket 3.33, handed on.
    // The moving average leaves the stored 99 and 9; without the goods' sums everything stays.
    const TCase cases[] = {{"5", true, 6.67, 2, 3.33}, {"7", true, 6.67, 2, 3.33}, {"6", true, 99, 9, 99}, {"5", false, 99, 9, 0}};
    for (const TCase& x : cases) {
        TRules rules;
        rules.Methods[1] = QString::fromLatin1(x.Method);
        TAverageCostCalc calc(rules.Rules, kBegin, kEnd, false);
        calc.GoodsSums = x.GoodsSums;
        calc.Cards = {Card(1, 10, 90), Card(2, 10, 130), Card(3, 0, 0, 20)};
        calc.Cards[0].BeginPr = 30;
        calc.Cards[0].BeginVr = 10;
        TCostMovement receipt = Move(11, 1, 10, false, 10, 140);
        receipt.Pr = 20;
        receipt.Vr = 5;
        TCostMovement issue = Move(12, 2, 25, true, 4, 40);
        TCostMovement out = Move(13, 1, 26, true, 2, 20);
        issue.Pr = out.Pr = 99;
        issue.Vr = out.Vr = 9;
        out.Transfer = true;
        TCostMovement in = Move(14, 3, 26, false, 2, 20);
        in.Transfer = true;
        in.IssueId = 13;
        calc.Movements = {receipt, issue, out, in};
        calc.Compute();
        const std::string label = std::string(x.Method) + (x.GoodsSums ? " goods" : " plain");
        EXPECT_DOUBLE_EQ(Find(calc, 12)->Pr, x.IssuePr) << label;
        EXPECT_DOUBLE_EQ(Find(calc, 12)->Vr, x.IssueVr) << label;
        EXPECT_DOUBLE_EQ(Find(calc, 14)->Pr, x.ReceiptPr) << label;
        EXPECT_DOUBLE_EQ(Find(calc, 14)->Pr, Find(calc, 13)->Pr * (x.GoodsSums ? 1 : 0)) << label;
        // The receiving card ends with what it received.
        EXPECT_DOUBLE_EQ(CardOf(calc, 3).EndPr, x.ReceiptPr) << label;
    }
}

}  // namespace
