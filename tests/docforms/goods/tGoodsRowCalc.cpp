// The arithmetic of a goods row: a table of cases, each a row as the user left it, the values it
// had when he entered the field, the document around it, and what the row must hold afterwards.

#include "docforms/goods/uGoodsRowCalc.h"

#include <gtest/gtest.h>

#include <functional>

namespace tGoodsRowCalc {

// Runs RecalcGoodsRow over a table of cases and checks the row and flags it returns. Each case
// pairs a Setup, which fills the row, its values at entry, the context and the options, with a
// Check that reads only the result. The parameterized test at the end makes default objects for
// every case, passes them to Setup by reference, calls the calculation and hands its result to
// Check. Cases share no state, so they can be reordered or run alone. A separate test covers the
// rounding that depends on the column name.
struct TRowCase
{
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* Name;
    // Receives default-constructed objects. A Setup that assigns the whole context from a helper
    // must do so before it sets single context fields, because the assignment replaces them all.
    std::function<void(TGoodsRow& row, TGoodsRow& atEnter, TGoodsRowContext& ctx, TGoodsRowOptions& o)> Setup;
    std::function<void(const TGoodsRowResult& r)> Check;
};

// Differs from GoodsReceipt only in leaving Receipt at its default, so a disposal is told by the
// absence of that flag.
TGoodsRowContext GoodsDisposal()
{
    TGoodsRowContext c;
    c.Goods = true;
    c.VatOn = true;
    return c;
}

TGoodsRowContext GoodsReceipt()
{
    TGoodsRowContext c;
    c.Goods = true;
    c.Receipt = true;
    c.VatOn = true;
    return c;
}

// Quantity 3 and price 100 typed into an empty row of a disposal at 18 % with a 10 % discount.
void ThreeAtHundred(TGoodsRow& row, TGoodsRow& atEnter, TGoodsRowContext& ctx)
{
    // The margin is written into the caller's context, so call this after the context has been
    // assigned, or the 10 % is lost.
    ctx.Margin = 10;
    // The rate goes into both rows so that it doesn't count as an edit; quantity and price are
    // then the only values that differ from entry.
    row.StNds = atEnter.StNds = 18;
    row.Col = 3;
    row.SumEd = 100;
}

const TRowCase kCases[] = {
    {"DisposalVatOnTopWithDiscount",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ThreeAtHundred(row, at, ctx);
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.SumBMrg, 300);
         EXPECT_DOUBLE_EQ(r.Row.SumMrg, 30);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 270);
         // VAT is charged on the discounted total: 3 × 100 = 300, less 30 is 270, and 18 % of 270
         // is 48.6. The price without VAT is then simply 270 / 3 = 90.
         EXPECT_DOUBLE_EQ(r.Row.Nds, 48.6);
         EXPECT_DOUBLE_EQ(r.Row.SumEdFree, 90);
         EXPECT_DOUBLE_EQ(r.Row.SumFree, 270);
         EXPECT_TRUE(r.MainChanged);
         // Nothing the user typed is overwritten: no question.
         EXPECT_FALSE(r.Conflict);
     }},
    {"DisposalVatIncludedWithDiscount",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.VatIncluded = true;
         ThreeAtHundred(row, at, ctx);
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.Sum, 270);
         // With VAT inside the price the same 270 is split: 270 × 18 / 118 = 41.186, rounded to
         // 41.19. The rest is 228.81, or 76.27 for each of the 3 units.
         EXPECT_DOUBLE_EQ(r.Row.Nds, 41.19);
         EXPECT_DOUBLE_EQ(r.Row.SumFree, 228.81);
         EXPECT_DOUBLE_EQ(r.Row.SumEdFree, 76.27);
     }},
    {"TickingIncludedMakesThePriceGross",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions& o) {
         ctx = GoodsDisposal();
         ctx.VatIncluded = true;
         row = {};
         row.Col = 2;
         row.SumEd = 100;
         row.SumBMrg = row.Sum = 200;
         row.StNds = 18;
         row.Nds = 36;
         // Copying the finished row makes it look untouched, which leaves VatModeChanged as the
         // only cause of the recalculation.
         at = row;
         o.VatModeChanged = true;
     },
     [](const TGoodsRowResult& r) {
         // The net price is raised by the rate, 100 × 1.18 = 118, and the total becomes 2 × 118 =
         // 236. VAT stays 36, since 236 × 18 / 118 gives the same amount.
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 118);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 236);
         EXPECT_DOUBLE_EQ(r.Row.Nds, 36);
         EXPECT_TRUE(r.WriteWithoutAsking);
     }},
    {"UntickingIncludedMakesThePriceNetAgain",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions& o) {
         // VatIncluded keeps its default here: the context describes the document after the
         // switch, while the row still holds the gross prices from before it.
         ctx = GoodsDisposal();
         row.Col = 2;
         row.SumEd = 118;
         row.SumBMrg = row.Sum = 236;
         row.StNds = 18;
         row.Nds = 36;
         at = row;
         o.VatModeChanged = true;
     },
     [](const TGoodsRowResult& r) {
         // The reverse of the previous case: 118 / 1.18 = 100, the total is 200, and 18 % on top
         // is again 36.
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 100);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 200);
         EXPECT_DOUBLE_EQ(r.Row.Nds, 36);
     }},
    {"VatSwitchedOffZeroesRateAndVatKeepingPrices",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions& o) {
         ctx = GoodsDisposal();
         ctx.VatOn = false;
         row.Col = 2;
         row.SumEd = 100;
         row.SumBMrg = row.Sum = 200;
         row.StNds = 18;
         row.Nds = 36;
         at = row;
         o.VatModeChanged = true;
     },
     [](const TGoodsRowResult& r) {
         // The rate itself is cleared together with the amount. The price isn't lowered by the
         // former VAT: 100 and 200 stay as they were.
         EXPECT_DOUBLE_EQ(r.Row.StNds, 0);
         EXPECT_DOUBLE_EQ(r.Row.Nds, 0);
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 100);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 200);
     }},
    {"ReceiptTypedTotalGivesThePriceAfterAsking",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsReceipt();
         row.Col = 4;
         row.SumEd = 3;
         row.Sum = 12;
         at = row;
         // Set after the snapshot, so the total alone counts as typed. The price follows from it:
         // 10 / 4 = 2.5 in place of 3.
         row.Sum = 10;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 2.5);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 10);
         // The old price was not zero: the user is asked first.
         EXPECT_TRUE(r.Conflict);
         EXPECT_FALSE(r.WriteWithoutAsking);
     }},
    {"ReceiptTotalWithinAKopeckKeepsThePrice",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsReceipt();
         row.Col = 4;
         row.SumEd = 2.5;
         row.Sum = 10;
         at = row;
         // The total is 0.01 away from 4 × 2.5 = 10. Dividing would give 2.5025, but so small a
         // difference leaves the price alone, and the typed 10.01 isn't pulled back to 10 either.
         row.Sum = 10.01;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 2.5);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 10.01);
         EXPECT_FALSE(r.Conflict);
     }},
    {"ReceiptTotalOfARowWithoutPriceGivesPriceAndVat",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsReceipt();
         row.Col = 4;
         row.StNds = 20;
         at = row;
         row.Sum = 10;
     },
     [](const TGoodsRowResult& r) {
         // The price is 10 / 4 = 2.5 and VAT on top is 20 % of 10 = 2. The price at entry was
         // zero, so nothing of the user's is lost and there is no conflict.
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 2.5);
         EXPECT_DOUBLE_EQ(r.Row.Nds, 2);
         EXPECT_FALSE(r.Conflict);
     }},
    {"PackagesGiveTheQuantity",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.ItemEdinBox = 12;
         row.Box = 2;
         row.SumEd = 10;
     },
     [](const TGoodsRowResult& r) {
         // 2 packages of 12 give 24 units, and the total already uses the new quantity: 24 × 10 =
         // 240.
         EXPECT_DOUBLE_EQ(r.Row.Col, 24);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 240);
     }},
    {"PackagesOfAFixedAssetLeaveTheQuantity",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         // The helper sets Goods, so a case about another kind of row has to clear it before
         // setting its own flag. Here the quantity stays 1 instead of becoming 2 × 12 = 24.
         ctx.Goods = false;
         ctx.FixedAssets = true;
         ctx.ItemEdinBox = 12;
         row.Box = 2;
         row.Col = 1;
     },
     [](const TGoodsRowResult& r) { EXPECT_DOUBLE_EQ(r.Row.Col, 1); }},
    {"RetailValuedGoodsReceiptHasNoStockValue",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsReceipt();
         ctx.RetailValued = true;
         row.Col = 2;
         row.SumEd = 50;
     },
     [](const TGoodsRowResult& r) {
         // Only the stock side is zeroed; the purchase total is still 2 × 50 = 100.
         EXPECT_DOUBLE_EQ(r.Row.Sum, 100);
         EXPECT_DOUBLE_EQ(r.Row.SumEdSeb, 0);
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 0);
         EXPECT_DOUBLE_EQ(r.Row.SnuSeb, 0);
     }},
    {"PlannedCostOfARetailValuedReceipt",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions& o) {
         ctx = GoodsReceipt();
         ctx.RetailValued = true;
         ctx.ItemPlanSeb = 7.25;
         row.Col = 2;
         // PlannedCost takes the price from ItemPlanSeb, although the row has none of its own: 2 ×
         // 7.25 = 14.5.
         o.PlannedCost = o.Unattended = true;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 7.25);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 14.5);
     }},
    {"QuantityZeroStockValueIsTheStockPrice",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         row.SumEdSeb = 12.5;
         row.SnuEdSeb = 11.25;
         row.SumEd = 1;
     },
     [](const TGoodsRowResult& r) {
         // Multiplying by the missing quantity would give 0; the unit value is taken as the total
         // instead.
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 12.5);
         EXPECT_DOUBLE_EQ(r.Row.SnuSeb, 11.25);
     }},
    {"DisposalStockValueFromTheCardPriceAndTheRate",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.CurrencyRate = 2;
         row.SumEdSeb = 10.125;
         row.SnuEdSeb = 9.5;
         row.Col = 3;
         row.SumEd = 20;
     },
     [](const TGoodsRowResult& r) {
         // The unit values are converted by the rate first and multiplied afterwards: 10.125 × 2 =
         // 20.25, then × 3 = 60.75; likewise 9.5 × 2 = 19, then × 3 = 57.
         EXPECT_DOUBLE_EQ(r.Row.SumEdSeb, 20.25);
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 60.75);
         EXPECT_DOUBLE_EQ(r.Row.SnuEdSeb, 19);
         EXPECT_DOUBLE_EQ(r.Row.SnuSeb, 57);
     }},
    {"OperationWritingOffAtStockValueTakesItAsTotal",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.WritesOff = true;
         row.SumEdSeb = 12.34;
         row.Col = 2;
         row.SumEd = 99;
     },
     [](const TGoodsRowResult& r) {
         // The total is the stock value, 2 × 12.34 = 24.68, and the price is brought in line with
         // it, so the typed 99 doesn't survive.
         EXPECT_DOUBLE_EQ(r.Row.Sum, 24.68);
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 12.34);
     }},
    {"ReceiptVatIntoStockOnTop",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsReceipt();
         ctx.VatIntoStock = true;
         row.StNds = at.StNds = 20;
         row.Col = 3;
         row.SumEd = 10.01;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.Sum, 30.03);
         EXPECT_DOUBLE_EQ(r.Row.Nds, 6.01);
         // The unit value comes from the price, 10.01 × 1.2 = 12.012, not from the rounded total,
         // as 36.04 / 3 would give 12.0133. The total is the sum of rounded parts: 30.03 + 6.01 =
         // 36.04.
         EXPECT_DOUBLE_EQ(r.Row.SumEdSeb, 12.012);
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 36.04);
         EXPECT_DOUBLE_EQ(r.Row.SnuSeb, 36.04);
     }},
    {"ReceiptWithoutVatIntoStockValuesWithoutVatAndTaxFactor",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsReceipt();
         ctx.Goods = false;
         ctx.Materials = true;
         ctx.VatIncluded = true;
         ctx.NuKfSeb = 0.5;
         row.StNds = at.StNds = 20;
         row.Col = 3;
         row.SumEd = 12;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.Sum, 36);
         EXPECT_DOUBLE_EQ(r.Row.Nds, 6);
         // VAT is taken out of the stock value: 36 − 36 × 20 / 120 = 30, or 10 a unit. NuKfSeb
         // then halves only the Snu pair, to 5 and 15.
         EXPECT_DOUBLE_EQ(r.Row.SumEdSeb, 10);
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 30);
         EXPECT_DOUBLE_EQ(r.Row.SnuEdSeb, 5);
         EXPECT_DOUBLE_EQ(r.Row.SnuSeb, 15);
     }},
    {"TradeMarkupOfAReceiptRaisesTheStockValue",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions& o) {
         ctx = GoodsReceipt();
         ctx.VatOn = false;
         ctx.TradeMarkup = true;
         ctx.ItemTnPercent = 25;
         row.Col = 4;
         row.SumEd = 10;
         o.MarkupFromItem = true;
     },
     [](const TGoodsRowResult& r) {
         // MarkupFromItem brings the 25 % from the item into the row. On 4 × 10 = 40 it makes 10,
         // so the stock value is 50, or 12.5 a unit.
         EXPECT_DOUBLE_EQ(r.Row.SumTnPrct, 25);
         EXPECT_DOUBLE_EQ(r.Row.SumTn, 10);
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 50);
         EXPECT_DOUBLE_EQ(r.Row.SumEdSeb, 12.5);
     }},
    {"PriceFromThePriceTypeWithoutAsking",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions& o) {
         ctx = GoodsDisposal();
         ctx.ItemTypePrice = 33.333;
         row.Col = 3;
         row.SumEd = 20;
         row.SumBMrg = row.Sum = 60;
         o.PriceFromPriceType = true;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.SumEd, 33.33);
         // The price is rounded to 33.33 before it is multiplied, hence 99.99. Multiplying 33.333
         // first would have rounded to 100.
         EXPECT_DOUBLE_EQ(r.Row.SumBMrg, 99.99);
         // Both flags can be set at once: Conflict reports that an existing value is replaced, and
         // WriteWithoutAsking says that no question is needed for it.
         EXPECT_TRUE(r.Conflict);
         EXPECT_TRUE(r.WriteWithoutAsking);
     }},
    {"DiscountChangeRecomputesDiscountTotalAndVat",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions& o) {
         ctx = GoodsDisposal();
         ctx.Margin = 5;
         row.Col = 1;
         row.SumEd = 200;
         row.SumBMrg = row.Sum = 200;
         row.StNds = 10;
         row.Nds = 20;
         o.DiscountChanged = true;
     },
     [](const TGoodsRowResult& r) {
         // 5 % of 200 is 10, which leaves 190, and VAT is worked out anew from the reduced total:
         // 10 % of 190 = 19.
         EXPECT_DOUBLE_EQ(r.Row.SumMrg, 10);
         EXPECT_DOUBLE_EQ(r.Row.Sum, 190);
         EXPECT_DOUBLE_EQ(r.Row.Nds, 19);
     }},
    {"EditingOnlyTheTotalOfADisposalLeavesItsVat",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         row.Col = 1;
         row.SumEd = 100;
         row.SumBMrg = 100;
         row.Sum = 100;
         row.StNds = 20;
         row.Nds = 20;
         at = row;
         row.Sum = 90;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.Sum, 90);
         // VAT isn't recalculated to 20 % of 90 = 18, and a changed total alone doesn't set
         // MainChanged on a disposal.
         EXPECT_DOUBLE_EQ(r.Row.Nds, 20);
         EXPECT_FALSE(r.MainChanged);
     }},
    {"NothingChangedNothingToWrite",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         row.Col = 2;
         row.SumEd = 5;
         row.SumBMrg = row.Sum = 10;
         row.StNds = 20;
         row.Nds = 2;
         // The row is consistent, 2 × 5 = 10 with 2 of VAT at 20 %, and equal to its state at
         // entry, so neither flag may rise.
         at = row;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_FALSE(r.MainChanged);
         EXPECT_FALSE(r.Conflict);
     }},
    {"WeightFromTheItem",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.ItemNetto = 0.333;
         // 7 × 0.333 = 2.331, which is kept as 2.33.
         row.Col = 7;
     },
     [](const TGoodsRowResult& r) { EXPECT_DOUBLE_EQ(r.Row.Netto, 2.33); }},
    {"MaterialsTakenOutOfUseWriteOffFollowsTheQuantity",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.Goods = false;
         ctx.Materials = ctx.MaterialsDisposal = ctx.OutOfUse = true;
         row.Col = 4;
         row.SumSp = 100;
         at = row;
         // The amount is scaled by new over old quantity, 100 × 3 / 4 = 75, so the snapshot above
         // must hold the old quantity of 4.
         row.Col = 3;
     },
     [](const TGoodsRowResult& r) { EXPECT_DOUBLE_EQ(r.Row.SumSp, 75); }},
    {"FixedAssetDisposalCarriesCardValues",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.Goods = false;
         ctx.FixedAssets = true;
         row.Col = 2;
         row.SumEdSeb = 1000;
         row.SnuEdSeb = 900;
         row.SumNedAm = 150.5;
         row.SumEd = 1;
     },
     [](const TGoodsRowResult& r) {
         // Each unit value is multiplied by the quantity of 2: 1000, 900 and 150.5 give 2000, 1800
         // and 301.
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 2000);
         EXPECT_DOUBLE_EQ(r.Row.SnuSeb, 1800);
         EXPECT_DOUBLE_EQ(r.Row.SumNAm, 301);
     }},
    {"FixedAssetDisposalInBudgetModeHasNoValuation",
     [](TGoodsRow& row, TGoodsRow&, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.Goods = false;
         ctx.FixedAssets = ctx.BudgetMode = true;
         row.Col = 2;
         // The stock values start non-zero so that the zeros checked below prove they were
         // cleared, not merely left unset.
         row.SumEdSeb = 1000;
         row.SumSeb = 2000;
     },
     [](const TGoodsRowResult& r) {
         EXPECT_DOUBLE_EQ(r.Row.SumEdSeb, 0);
         EXPECT_DOUBLE_EQ(r.Row.SumSeb, 0);
     }},
    {"CorrectionOperationTakesThePriceFromTheTotal",
     [](TGoodsRow& row, TGoodsRow& at, TGoodsRowContext& ctx, TGoodsRowOptions&) {
         ctx = GoodsDisposal();
         ctx.VatOn = false;
         ctx.TypeOper = QStringLiteral("КОРРЕГ0");
         row.Col = 1;
         at = row;
         // With a quantity of 1 the whole typed total becomes the price.
         row.Sum = 55.55;
     },
     [](const TGoodsRowResult& r) { EXPECT_DOUBLE_EQ(r.Row.SumEd, 55.55); }},
};

class GoodsRowCalc : public ::testing::TestWithParam<TRowCase>
{
};

TEST_P(GoodsRowCalc, RowHoldsTheExpectedValues)
{
    TGoodsRow row, atEnter;
    TGoodsRowContext ctx;
    TGoodsRowOptions options;
    // Setup has to run before the calculation, since it fills these locals through references.
    GetParam().Setup(row, atEnter, ctx, options);
    GetParam().Check(RecalcGoodsRow(row, atEnter, ctx, options));
}

// The lambda replaces GoogleTest's numeric suffixes with the case names, so a failure names its
// case.
INSTANTIATE_TEST_SUITE_P(Cases, GoodsRowCalc, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TRowCase>& info) { return std::string(info.param.Name); });

TEST(GoodsRowRounding, ColumnsKeepTheirDecimals)
{
    EXPECT_DOUBLE_EQ(GoodsRowRound("COL_", 1.23456), 1.2346);
    // The column name selects the number of decimals: four for COL_, two for SUM_ and six for
    // SNUEDSEB_. The half in 1.235 must go up to 1.24.
    EXPECT_DOUBLE_EQ(GoodsRowRound("SUM_", 1.235), 1.24);
    EXPECT_DOUBLE_EQ(GoodsRowRound("SNUEDSEB_", 1.2345678), 1.234568);
}

}  // namespace tGoodsRowCalc
