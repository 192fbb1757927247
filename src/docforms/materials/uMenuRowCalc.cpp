/*
 * Recalculates a row in one pass over local copies. What the user changed is found against the
 * values at entry, then quantity, price, sum before discount, total and VAT follow in that order,
 * later ones using earlier ones. The figures without VAT and the costs come next, and at the end
 * the new values are rounded by column and compared with the row.
 */
#include "docforms/materials/uMenuRowCalc.h"

#include "core/util/uAmounts.h"
#include "docforms/goods/uGoodsRowCalc.h"

#include <cmath>
#include <cstring>

namespace MenuRowCalc {

namespace {

double R2(double v)
{
    return RoundByFactor(100, v);
}

double R6(double v)
{
    return RoundByFactor(1000000, v);
}

bool Differs(const char* column, double a, double b)
{
    // Both sides are rounded as their column is, so a difference finer than the column does not
    // count as a change; the tolerance absorbs binary residue.
    return std::fabs(GoodsRowRound(column, a) - GoodsRowRound(column, b)) > 1e-9;
}

}  // namespace

TMenuRowResult RecalcRow(const TMenuRow& row, const TMenuRow& atEnter, const TMenuRowContext& ctx,
                         const TMenuRowFlags& f)
{
    const bool boxCh = Differs("BOX_", row.Box, atEnter.Box), colCh = Differs("COL_", row.Col, atEnter.Col),
               edCh = Differs("SUMED_", row.SumEd, atEnter.SumEd),
               bmrgCh = Differs("SUMBMRG_", row.SumBMrg, atEnter.SumBMrg),
               mrgCh = Differs("SUMMRG_", row.SumMrg, atEnter.SumMrg),
               rateCh = Differs("STNDS_", row.StNds, atEnter.StNds);
    const bool forced = f.TotalFromSum || f.PriceByInclusion || f.SumFromQuantity;

    // With VAT off the working rate is 0, and that 0 is also what goes into the result's rate.
    double b = row.Box, q = row.Col, p = row.SumEd, sb = row.SumBMrg, d = row.SumMrg, s = row.Sum,
           r = ctx.VatOn ? row.StNds : 0, v = row.Nds, w = row.Netto;
    // 3 packages of 12 units give a quantity of 36; clearing the packages leaves the quantity as
    // it was.
    if (boxCh && b != 0)
        q = b * ctx.ItemEdinBox;
    if (ctx.Correction)
        p = s;
    // At a rate of 20 a price of 100 becomes 120 when VAT turns included, and 120 becomes 100 the
    // other way.
    if (f.PriceByInclusion)
        p = ctx.VatIncluded ? p * (r + 100) / 100 : p / (r + 100) * 100;
    p = R2(p);
    // A sum before discount typed by hand survives here unless quantity or price moved too; the
    // total below then follows it.
    if (boxCh || colCh || edCh || f.PriceByInclusion || f.SumFromQuantity)
        sb = q * p;
    if (boxCh || colCh || edCh || bmrgCh || mrgCh || forced)
        s = sb - d;
    // Otherwise a VAT typed by hand stays as typed.
    if (boxCh || colCh || edCh || bmrgCh || mrgCh || rateCh || forced)
        v = R2(ctx.VatIncluded ? s / (r + 100) * r : s * r / 100);
    if (ctx.ItemNetto != 0)
        w = R2(q * ctx.ItemNetto);

    // With VAT included, a total of 120 holding 20 of VAT over a quantity of 4 gives 25 a unit. A
    // zero quantity cannot divide, so the price itself is used.
    double pf = 0;
    if (ctx.VatIncluded)
        pf = q != 0 ? (s - v) / q : p / (r + 100) * 100;
    else
        pf = q != 0 ? s / q : p;
    pf = R2(pf);
    const double sf = ctx.VatIncluded ? s - v : s;

    double ce = row.SumEdSeb, cs = row.SumEdSeb * q, ne = row.SnuEdSeb, ns = row.SnuEdSeb * q;
    // Without a quantity the row's cost is that of one unit, not 0.
    if (q == 0) {
        cs = ce;
        ns = ne;
    }
    const double k = ctx.CurrencyRate;
    ce = R6(k * ce);
    cs = R2(k * cs);
    if (ctx.WritesOff) {
        s = cs;
        p = R2(ce);
    }
    ne = R6(k * ne);
    ns = R2(k * ns);

    TMenuRowResult res;
    TMenuRow& out = res.Row;
    out = row;
    out.Netto = GoodsRowRound("NETTO_", w);
    out.SumEdFree = GoodsRowRound("SUMEDFREE_", pf);
    out.SumFree = GoodsRowRound("SUMFREE_", sf);
    out.SumEdSeb = GoodsRowRound("SUMEDSEB_", ce);
    out.SumSeb = GoodsRowRound("SUMSEB_", cs);
    out.SnuEdSeb = GoodsRowRound("SNUEDSEB_", ne);
    out.SnuSeb = GoodsRowRound("SNUSEB_", ns);
    res.DerivedChanged = Differs("NETTO_", row.Netto, w) || Differs("SUMEDFREE_", row.SumEdFree, pf) ||
                         Differs("SUMFREE_", row.SumFree, sf) || Differs("SUMEDSEB_", row.SumEdSeb, ce) ||
                         Differs("SUMSEB_", row.SumSeb, cs);
    res.TaxCostChanged = Differs("SNUEDSEB_", row.SnuEdSeb, ne) || Differs("SNUSEB_", row.SnuSeb, ns);

    const struct
    {
        const char* Column;
        double Old, New;
        double TMenuRow::*Member;
    } main[] = {{"BOX_", row.Box, b, &TMenuRow::Box},         {"COL_", row.Col, q, &TMenuRow::Col},
                {"SUMED_", row.SumEd, p, &TMenuRow::SumEd},   {"SUMBMRG_", row.SumBMrg, sb, &TMenuRow::SumBMrg},
                {"SUMMRG_", row.SumMrg, d, &TMenuRow::SumMrg}, {"SUM_", row.Sum, s, &TMenuRow::Sum},
                {"STNDS_", row.StNds, r, &TMenuRow::StNds},   {"NDS_", row.Nds, v, &TMenuRow::Nds}};
    for (const auto& m : main) {
        out.*m.Member = GoodsRowRound(m.Column, m.New);
        // A price going from 10 to 12 raises the question, one going from 0 to 12 is only marked
        // as changed.
        if (Differs(m.Column, m.Old, m.New)) {
            res.MainChanged = true;
            // The VAT itself is recomputed without asking.
            if (std::strcmp(m.Column, "NDS_") != 0 && GoodsRowRound(m.Column, m.Old) != 0)
                res.Ask = true;
        }
    }
    // Must follow the loop, which sets Ask; MainChanged stays set, so the caller still learns of
    // the change.
    if (forced || f.WithoutAsking)
        res.Ask = false;
    return res;
}

}  // namespace MenuRowCalc
