// The menu requisition's row arithmetic without a screen: a table of rows, the field the user
// changed, the document's settings and the values that must come out.

#include "docforms/materials/uMenuRowCalc.h"

#include <gtest/gtest.h>

using namespace MenuRowCalc;

namespace {

// One row of the table below. Row and AtEnter together describe the edit: the field in which they
// differ is the one the user changed. Where they are equal, a flag or the document's settings must
// drive the result.
struct TCase
{
    const char* Name;
    TMenuRow Row;      // the row after the user's edit
    TMenuRow AtEnter;  // the row when he entered the field
    TMenuRowContext Ctx;
    TMenuRowFlags Flags;
    // Holds the fields as they must be after recalculation, also when Ask is true: the quantity
    // case 10 to 20 at price 5 expects both a total of 100 and the question.
    TMenuRow Want;
    // In this table it is true when a typed quantity or discount gives a new non-zero total, and
    // false for a typed price, total or package count, for rows with price 0 and under
    // WithoutAsking.
    bool Ask;
};

// Arguments are positional doubles, so a swapped pair still compiles. Netto, SumEdFree, SumFree,
// SumSeb and SnuSeb keep the defaults of TMenuRow, since they are results and not input.
TMenuRow Row(double box, double col, double ed, double bmrg, double mrg, double sum, double st, double nds,
             double edSeb = 0, double nuEdSeb = 0)
{
    TMenuRow r;
    r.Box = box;
    r.Col = col;
    r.SumEd = ed;
    r.SumBMrg = bmrg;
    r.SumMrg = mrg;
    r.Sum = sum;
    r.StNds = st;
    r.Nds = nds;
    r.SumEdSeb = edSeb;
    r.SnuEdSeb = nuEdSeb;
    return r;
}

// Sets only the two VAT settings; a case that needs packages, write-off, correction or a currency
// rate changes the returned copy.
TMenuRowContext Vat(bool on, bool included)
{
    TMenuRowContext c;
    c.VatOn = on;
    c.VatIncluded = included;
    return c;
}

}  // namespace

TEST(MenuRowCalc, EachCaseGivesTheValuesOfItsRow)
{
    TMenuRowContext box12 = Vat(true, false);
    // With these two values 3 packages give 3 * 12 = 36 units, and 36 * 0.25 = 9 of weight.
    box12.ItemEdinBox = 12;
    box12.ItemNetto = 0.25;
    TMenuRowContext writeOff = Vat(true, false);
    // Here the total comes from the cost, 4 * 2.5 = 10, and the price becomes 2.5, while the sum
    // before discount stays 4 * 7 = 28.
    writeOff.WritesOff = true;
    TMenuRowContext correction = Vat(false, false);
    correction.Correction = true;
    TMenuRowContext currency = Vat(false, false);
    // The row's cost is rounded once, at the end: 1.333333 * 2.5 * 3 gives 10, whereas the rounded
    // unit cost 3.33 * 3 would give 9.99.
    currency.CurrencyRate = 2.5;
    TMenuRowFlags none, inclusion, total, quantity, silent;
    // The price is converted at the row's rate: 10 * 1.18 = 11.8 when VAT becomes included, and
    // 11.8 / 1.18 = 10 on the way back.
    inclusion.PriceByInclusion = true;
    total.TotalFromSum = true;
    quantity.SumFromQuantity = true;
    silent.WithoutAsking = true;

    // Adds the derived fields to an expected row built by Row. Both unit costs are overwritten
    // here, so they must be passed to this lambda and not to Row.
    auto want = [](TMenuRow main, double netto, double edFree, double free, double edSeb, double seb,
                   double nuEd, double nu) {
        main.Netto = netto;
        // Price without VAT is the total without VAT divided by the quantity: with VAT included,
        // 123.5 - 18.84 = 104.66, and over 10 units 10.47.
        main.SumEdFree = edFree;
        main.SumFree = free;
        main.SumEdSeb = edSeb;
        main.SumSeb = seb;
        main.SnuEdSeb = nuEd;
        // Row costs are rounded to two places while unit costs keep six, so at quantity 0 the unit
        // cost 3.123456 appears here as 3.12.
        main.SnuSeb = nu;
        return main;
    };
    // The price is rounded before it is multiplied: 12.346 becomes 12.35, so 10 units give 123.5
    // and not 123.46. VAT on top is then 123.5 * 0.18 = 22.23; VAT included is 123.5 * 18 / 118 =
    // 18.84.
    const TCase cases[] = {
        {"price typed, VAT on top", Row(0, 10, 12.346, 0, 0, 0, 18, 0), Row(0, 10, 0, 0, 0, 0, 18, 0), Vat(true, false),
         none, want(Row(0, 10, 12.35, 123.5, 0, 123.5, 18, 22.23), 0, 12.35, 123.5, 0, 0, 0, 0), false},
        {"price typed, VAT included", Row(0, 10, 12.346, 0, 0, 0, 18, 0), Row(0, 10, 0, 0, 0, 0, 18, 0), Vat(true, true),
         none, want(Row(0, 10, 12.35, 123.5, 0, 123.5, 18, 18.84), 0, 10.47, 104.66, 0, 0, 0, 0), false},
        {"document without VAT takes rate 0", Row(0, 4, 10, 0, 0, 0, 20, 0), Row(0, 0, 10, 0, 0, 0, 20, 0), Vat(false, false),
         none, want(Row(0, 4, 10, 40, 0, 40, 0, 0), 0, 10, 40, 0, 0, 0, 0), true},
        {"discount kept, total less it", Row(0, 3, 10, 30, 5, 30, 0, 0), Row(0, 3, 10, 30, 0, 30, 0, 0), Vat(true, false),
         none, want(Row(0, 3, 10, 30, 5, 25, 0, 0), 0, 8.33, 25, 0, 0, 0, 0), true},
        {"total typed by hand keeps the VAT", Row(0, 10, 12.35, 123.5, 0, 120, 18, 22.23),
         Row(0, 10, 12.35, 123.5, 0, 123.5, 18, 22.23), Vat(true, false), none,
         want(Row(0, 10, 12.35, 123.5, 0, 120, 18, 22.23), 0, 12, 120, 0, 0, 0, 0), false},
        {"packages give the quantity and the weight", Row(3, 0, 2, 0, 0, 0, 10, 0), Row(0, 0, 2, 0, 0, 0, 10, 0), box12,
         none, want(Row(3, 36, 2, 72, 0, 72, 10, 7.2), 9, 2, 72, 0, 0, 0, 0), false},
        {"quantity 0: cost and price without VAT per unit", Row(0, 0, 5, 0, 0, 0, 0, 0, 3.5, 3.123456),
         Row(0, 0, 4, 0, 0, 0, 0, 0, 3.5, 3.123456), Vat(true, false), none,
         want(Row(0, 0, 5, 0, 0, 0, 0, 0), 0, 5, 0, 3.5, 3.5, 3.123456, 3.12), false},
        {"quantity 0, VAT included: price without VAT from the price", Row(0, 0, 11.8, 0, 0, 0, 18, 0),
         Row(0, 0, 0, 0, 0, 0, 18, 0), Vat(true, true), none, want(Row(0, 0, 11.8, 0, 0, 0, 18, 0), 0, 10, 0, 0, 0, 0, 0),
         false},
        {"cost of the row from its cost per unit", Row(0, 4, 0, 0, 0, 0, 0, 0, 2.5, 2.25), Row(0, 1, 0, 0, 0, 0, 0, 0, 2.5, 2.25),
         Vat(true, false), none, want(Row(0, 4, 0, 0, 0, 0, 0, 0), 0, 0, 0, 2.5, 10, 2.25, 9), false},
        {"write-off: the total is the cost", Row(0, 4, 7, 0, 0, 0, 0, 0, 2.5, 2.5), Row(0, 1, 7, 0, 0, 0, 0, 0, 2.5, 2.5),
         writeOff, none, want(Row(0, 4, 2.5, 28, 0, 10, 0, 0), 0, 7, 28, 2.5, 10, 2.5, 10), true},
        {"correction: the price is the total", Row(0, 2, 3, 0, 0, 40, 0, 0), Row(0, 1, 3, 0, 0, 40, 0, 0), correction, none,
         want(Row(0, 2, 40, 80, 0, 80, 0, 0), 0, 40, 80, 0, 0, 0, 0), true},
        {"currency rate multiplies the costs", Row(0, 3, 0, 0, 0, 0, 0, 0, 1.333333, 1), Row(0, 2, 0, 0, 0, 0, 0, 0, 1.333333, 1),
         currency, none, want(Row(0, 3, 0, 0, 0, 0, 0, 0), 0, 0, 0, 3.33, 10, 2.5, 7.5), false},
        {"VAT switched to included converts the price", Row(0, 10, 10, 100, 0, 100, 18, 18),
         Row(0, 10, 10, 100, 0, 100, 18, 18), Vat(true, true), inclusion,
         want(Row(0, 10, 11.8, 118, 0, 118, 18, 18), 0, 10, 100, 0, 0, 0, 0), false},
        {"VAT switched to on top converts back", Row(0, 10, 11.8, 118, 0, 118, 18, 18),
         Row(0, 10, 11.8, 118, 0, 118, 18, 18), Vat(true, false), inclusion,
         want(Row(0, 10, 10, 100, 0, 100, 18, 18), 0, 10, 100, 0, 0, 0, 0), false},
        {"VAT switched off: rate 0", Row(0, 10, 11.8, 118, 0, 118, 18, 18), Row(0, 10, 11.8, 118, 0, 118, 18, 18),
         Vat(false, false), inclusion, want(Row(0, 10, 11.8, 118, 0, 118, 0, 0), 0, 11.8, 118, 0, 0, 0, 0), false},
        {"total from the sum before discount", Row(0, 2, 5, 10, 1, 0, 0, 0), Row(0, 2, 5, 10, 1, 0, 0, 0), Vat(true, false),
         total, want(Row(0, 2, 5, 10, 1, 9, 0, 0), 0, 4.5, 9, 0, 0, 0, 0), false},
        {"sum from quantity and price", Row(0, 2, 5, 0, 0, 0, 0, 0), Row(0, 2, 5, 0, 0, 0, 0, 0), Vat(true, false), quantity,
         want(Row(0, 2, 5, 10, 0, 10, 0, 0), 0, 5, 10, 0, 0, 0, 0), false},
        {"quantity changed over a non-zero total asks", Row(0, 20, 5, 50, 0, 50, 0, 0), Row(0, 10, 5, 50, 0, 50, 0, 0),
         Vat(true, false), none, want(Row(0, 20, 5, 100, 0, 100, 0, 0), 0, 5, 100, 0, 0, 0, 0), true},
        {"the same without asking", Row(0, 20, 5, 50, 0, 50, 0, 0), Row(0, 10, 5, 50, 0, 50, 0, 0), Vat(true, false), silent,
         want(Row(0, 20, 5, 100, 0, 100, 0, 0), 0, 5, 100, 0, 0, 0, 0), false},
    };
    for (const TCase& c : cases) {
        // Adds the case name to any failure in this pass; without it the shared checks below would
        // not tell which row failed.
        SCOPED_TRACE(c.Name);
        const TMenuRowResult r = RecalcRow(c.Row, c.AtEnter, c.Ctx, c.Flags);
        const TMenuRow& g = r.Row;
        const TMenuRow& w = c.Want;
        // The comparison allows only a few units in the last binary place, so a value left
        // unrounded, such as 9.9999975 for 10, fails.
        EXPECT_DOUBLE_EQ(g.Box, w.Box);
        EXPECT_DOUBLE_EQ(g.Col, w.Col);
        EXPECT_DOUBLE_EQ(g.SumEd, w.SumEd);
        EXPECT_DOUBLE_EQ(g.SumBMrg, w.SumBMrg);
        EXPECT_DOUBLE_EQ(g.SumMrg, w.SumMrg);
        EXPECT_DOUBLE_EQ(g.Sum, w.Sum);
        EXPECT_DOUBLE_EQ(g.StNds, w.StNds);
        EXPECT_DOUBLE_EQ(g.Nds, w.Nds);
        EXPECT_DOUBLE_EQ(g.Netto, w.Netto);
        EXPECT_DOUBLE_EQ(g.SumEdFree, w.SumEdFree);
        EXPECT_DOUBLE_EQ(g.SumFree, w.SumFree);
        EXPECT_DOUBLE_EQ(g.SumEdSeb, w.SumEdSeb);
        EXPECT_DOUBLE_EQ(g.SumSeb, w.SumSeb);
        EXPECT_DOUBLE_EQ(g.SnuEdSeb, w.SnuEdSeb);
        EXPECT_DOUBLE_EQ(g.SnuSeb, w.SnuSeb);
        EXPECT_EQ(r.Ask, c.Ask);
    }
}

TEST(MenuRowCalc, ARowAlreadyInStepChangesNothing)
{
    // The numbers must already agree, 10 * 12.35 = 123.5 and 18 percent of it 22.23, or the
    // recalculation would have something to change.
    TMenuRow row = Row(0, 10, 12.35, 123.5, 0, 123.5, 18, 22.23);
    // These two are filled by hand because Row leaves them at their defaults, and the recalculated
    // 12.35 and 123.5 would then count as a change.
    row.SumEdFree = 12.35;
    row.SumFree = 123.5;
    // The same row is passed as edited and as entered, with no flags set, so there is no edit to
    // react to.
    const TMenuRowResult r = RecalcRow(row, row, Vat(true, false), {});
    EXPECT_FALSE(r.MainChanged);
    EXPECT_FALSE(r.DerivedChanged);
    EXPECT_FALSE(r.TaxCostChanged);
    EXPECT_FALSE(r.Ask);
}
