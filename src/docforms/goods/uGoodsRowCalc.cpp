/*
 * Recomputes the amounts of one goods row after an edit and reports how the outcome differs from
 * what the row held. The row as it stands is compared with the row as it was on entering the
 * field, and the differences decide which steps of the chain run: quantity and price, amount,
 * discount, total, VAT. Prices without VAT and stock values are then derived from those results.
 * Nothing is written back here; the caller gets the new row and flags.
 */
#include "docforms/goods/uGoodsRowCalc.h"

#include "core/util/uAmounts.h"

#include <cmath>
#include <cstring>

namespace {

double R2(double v)
{
    return RoundByFactor(100, v);
}

double R6(double v)
{
    return RoundByFactor(1000000, v);
}

bool Same(double a, double b)
{
    // Absorbs binary noise: 0.1 + 0.2 and 0.3 count as equal.
    return std::fabs(a - b) < 1e-9;
}

}  // namespace

// Names are matched exactly and an unlisted column falls to two decimals, so a finer column must
// be added here or its small changes go unnoticed in comparisons.
double GoodsRowRound(const char* column, double value)
{
    // Quantities and weights keep four decimals, the tax stock price six, every other value two.
    static const char* const kFour[] = {"BOX_", "COL_", "NETTO_"};
    for (const char* c : kFour)
        if (std::strcmp(c, column) == 0)
            return RoundByFactor(10000, value);
    if (std::strcmp(column, "SNUEDSEB_") == 0)
        return R6(value);
    return R2(value);
}

// Both sides are rounded to the column's precision first, so totals of 10.001 and 10.004 do not
// differ. Net weight and stock values take no part.
bool GoodsRowMainDiffers(const TGoodsRow& a, const TGoodsRow& b, bool tradeMarkup)
{
    auto d = [](const char* c, double x, double y) { return !Same(GoodsRowRound(c, x), GoodsRowRound(c, y)); };
    return d("BOX_", a.Box, b.Box) || d("COL_", a.Col, b.Col) || d("SUMED_", a.SumEd, b.SumEd) ||
           d("SUMBMRG_", a.SumBMrg, b.SumBMrg) || d("SUMMRG_", a.SumMrg, b.SumMrg) || d("SUM_", a.Sum, b.Sum) ||
           d("STNDS_", a.StNds, b.StNds) || d("NDS_", a.Nds, b.Nds) || (tradeMarkup && d("SUMTN_", a.SumTn, b.SumTn));
}

TGoodsRowResult RecalcGoodsRow(const TGoodsRow& row, const TGoodsRow& atEnter, const TGoodsRowContext& ctx,
                               const TGoodsRowOptions& o)
{
    const bool goodsOrMaterials = ctx.Goods || ctx.Materials;
    // What the user changed since he entered the field.
    const bool boxCh = !Same(row.Box, atEnter.Box), colCh = !Same(row.Col, atEnter.Col),
               edCh = !Same(row.SumEd, atEnter.SumEd), bmrgCh = !Same(row.SumBMrg, atEnter.SumBMrg),
               mrgCh = !Same(row.SumMrg, atEnter.SumMrg), sumCh = !Same(row.Sum, atEnter.Sum),
               rateCh = !Same(row.StNds, atEnter.StNds);

    TGoodsRow r = row;
    // With VAT off this zero also replaces the row's rate, so a stored non-zero rate counts as a
    // conflict below.
    const double rate = ctx.VatOn ? row.StNds : 0;
    double box = row.Box, col = row.Col, ed = row.SumEd, bmrg = row.SumBMrg, mrg = row.SumMrg, sum = row.Sum,
           nds = row.Nds, netto = row.Netto, markup = ctx.TradeMarkup ? row.SumTn : 0;

    // Zero boxes leave the typed quantity alone.
    if (boxCh && box != 0 && !ctx.FixedAssets)
        col = box * ctx.ItemEdinBox;
    // The price sources override one another in this order; the last that applies wins.
    if (o.PriceFromPriceType && !ctx.FixedAssets)
        ed = ctx.ItemTypePrice;
    if (o.PlannedCost && ctx.RetailValued)
        ed = ctx.ItemPlanSeb;
    if (ctx.TypeOper == QStringLiteral("КОРРЕГ0"))
        ed = sum;
    if (o.MarkupFromItem)
        r.SumTnPrct = ctx.ItemTnPercent;
    // At 20%, a price of 100 becomes 120 when VAT is now included, and 120 becomes 100 when it is
    // not.
    if (o.VatModeChanged)
        ed = ctx.VatIncluded ? ed * (rate + 100) / 100 : ed / (rate + 100) * 100;
    // Six decimals are kept for the stock price before the row's price is cut to two.
    double ed6 = R6(ed);
    ed = R2(ed);

    // Each step reruns when something before it changed, while a value typed further down is kept.
    // Quantity 4 at 15 gives 60; a 10% discount takes 6, leaving 54; VAT at 20% is 9 if included,
    // 10.80 if added on top.
    const bool amountCh = boxCh || colCh || edCh || o.VatModeChanged || o.PriceFromPriceType;
    if (amountCh)
        bmrg = R2(col * ed);
    const bool discountCh = amountCh || bmrgCh || o.DiscountChanged;
    if (discountCh)
        mrg = R2(bmrg / 100 * ctx.Margin);
    if (discountCh || mrgCh)
        sum = R2(bmrg - mrg);
    // A typed total alone leaves VAT as it was, except on a receipt with a quantity but no price
    // yet.
    if (boxCh || colCh || edCh || bmrgCh || mrgCh || rateCh || o.VatModeChanged || o.PriceFromPriceType ||
        o.DiscountChanged || (ctx.Receipt && sumCh && ed == 0 && col != 0))
        nds = R2(ctx.VatIncluded ? sum / (rate + 100) * rate : sum * rate / 100);
    // A total typed on a receipt gives the price.
    if (ctx.Receipt && sumCh && col != 0 && std::fabs(R2(sum / col) - atEnter.SumEd) >= 0.01 - 1e-9) {
        // Reached when the implied price moves by at least 0.01: for 10 units at 10.00, a total of
        // 100.01 keeps the price, 100.10 makes it 10.01.
        ed = sum / col;
        ed6 = R6(ed);
        ed = R2(ed);
    }
    if (!ctx.FixedAssets && ctx.ItemNetto != 0)
        netto = R2(col * ctx.ItemNetto);

    // Price and total without VAT.
    double free = 0;
    // Without a quantity the unit price stands in, which avoids dividing by zero.
    if (ctx.VatIncluded)
        free = col != 0 ? (sum - nds) / col : ed / (rate + 100) * 100;
    else
        free = col != 0 ? sum / col : ed;
    const double free6 = R6(free);
    r.SumEdFree = R2(free);
    r.SumFree = R2(ctx.VatIncluded ? sum - nds : sum);

    // Stock valuation.
    double sebEd = 0, seb = 0, nuEd = 0, nu = 0, nedEd = 0, ned = 0;
    if (goodsOrMaterials && ctx.Receipt) {
        if (ctx.VatIntoStock) {
            if (ctx.VatIncluded) {
                sebEd = ed6;
                seb = sum;
            } else {
                sebEd = (rate + 100) * ed / 100;
                seb = sum + nds;
            }
            sebEd = R6(sebEd);
        } else {
            sebEd = free6;
            seb = r.SumFree;
        }
        // A zero percent keeps the typed markup. At 25%, a value of 200 for 4 units gains 50, or
        // 12.50 per unit.
        if (ctx.TradeMarkup) {
            if (r.SumTnPrct != 0)
                markup = R2(seb * r.SumTnPrct / 100);
            if (col != 0)
                sebEd += markup / col;
            seb += markup;
        }
        nuEd = sebEd;
        nu = seb;
    } else if (goodsOrMaterials) {
        sebEd = row.SumEdSeb;
        seb = row.SumEdSeb * col;
        nuEd = row.SnuEdSeb;
        nu = row.SnuEdSeb * col;
    }
    if (goodsOrMaterials) {
        // With no quantity the total takes the unit value.
        if (col == 0) {
            seb = sebEd;
            nu = nuEd;
        }
        sebEd = R6(ctx.CurrencyRate * sebEd);
        seb = R2(ctx.CurrencyRate * seb);
        nuEd = R6(ctx.CurrencyRate * nuEd);
        nu = R2(ctx.CurrencyRate * nu);
        // Runs after the discount and VAT steps, so those figures are not derived from the
        // written-off value.
        if (ctx.WritesOff) {
            sum = seb;
            ed = R2(sebEd);
        }
        // Here the stock value already contains the markup, so it is extracted: 250 at 25% holds
        // 50.
        if (ctx.TradeMarkup && !ctx.Receipt && r.SumTnPrct != 0)
            markup = R2(seb / (100 + r.SumTnPrct) * r.SumTnPrct);
    } else if (ctx.FixedAssets && !ctx.Receipt && !ctx.BudgetMode) {
        sebEd = R6(ctx.CurrencyRate * row.SumEdSeb);
        seb = R2(ctx.CurrencyRate * row.SumEdSeb * col);
        nuEd = ctx.CurrencyRate * row.SnuEdSeb;
        nu = R2(ctx.CurrencyRate * row.SnuEdSeb * col);
        nedEd = ctx.CurrencyRate * row.SumNedAm;
        ned = R2(ctx.CurrencyRate * row.SumNedAm * col);
    }
    // Must follow the write-off and markup steps, which still use the computed stock value.
    if (ctx.RetailValued)
        sebEd = seb = nuEd = nu = 0;

    r.Netto = netto;
    r.SumEdSeb = sebEd;
    r.SumSeb = seb;
    if (goodsOrMaterials) {
        if (ctx.Receipt && ctx.NuKfSeb != 0) {
            nuEd = R6(ctx.NuKfSeb * nuEd);
            nu = R2(ctx.NuKfSeb * nu);
        }
        r.SnuEdSeb = nuEd;
        r.SnuSeb = nu;
    }
    // Scales in proportion to the quantity: 100 for 4 units becomes 75 for 3.
    if (ctx.MaterialsDisposal && ctx.OutOfUse && colCh && atEnter.Col != 0)
        r.SumSp = row.SumSp * col / atEnter.Col;
    if (ctx.FixedAssets && !ctx.Receipt && !ctx.BudgetMode) {
        r.SnuEdSeb = nuEd;
        r.SnuSeb = nu;
        r.SumNedAm = nedEd;
        r.SumNAm = ned;
    }

    TGoodsRow computed = r;
    computed.Box = box;
    computed.Col = col;
    computed.SumEd = ed;
    computed.SumBMrg = bmrg;
    computed.SumMrg = mrg;
    computed.Sum = sum;
    computed.StNds = rate;
    computed.Nds = nds;
    if (ctx.TradeMarkup)
        computed.SumTn = markup;

    TGoodsRowResult result;
    result.Row = computed;
    // The first non-zero value that would be overwritten by another.
    const std::pair<const char*, std::pair<double, double>> order[] = {
        {"BOX_", {row.Box, box}},         {"COL_", {row.Col, col}},   {"SUMED_", {row.SumEd, ed}},
        {"SUMBMRG_", {row.SumBMrg, bmrg}}, {"SUMMRG_", {row.SumMrg, mrg}}, {"SUM_", {row.Sum, sum}},
        {"STNDS_", {row.StNds, rate}}};
    // Filling a zero is no conflict. The VAT amount and markup are not listed, so a change in them
    // alone affects MainChanged but not Conflict.
    for (const auto& [column, values] : order)
        if (values.first != 0 && !Same(GoodsRowRound(column, values.first), GoodsRowRound(column, values.second))) {
            result.Conflict = true;
            break;
        }
    result.MainChanged = GoodsRowMainDiffers(row, computed, ctx.TradeMarkup);
    // Set independently of Conflict, so both can be true together.
    result.WriteWithoutAsking = o.DiscountChanged || o.VatModeChanged || o.PriceFromPriceType || o.Unattended;
    return result;
}
