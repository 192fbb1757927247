/*
 * Works out one month's depreciation of an asset card and the new figures of a revalued one,
 * reading and writing the columns of a TAssetRow through AssetKey. For depreciation, Selects
 * admits a card, Compute derives the amounts without changing it, NoRow tells whether they are
 * worth a row, and ApplyToRow books them into the row. For revaluation, CoefficientColumn picks
 * the coefficient's column, StartRow copies the current figures into base columns, and Recalc
 * derives the new figures from those bases. Recalc can therefore be repeated after a coefficient
 * changes, but StartRow has to come first.
 */
#include "docforms/assets/uAssetDepreciation.h"

#include "engine/registers/uRegisterValues.h"

using uRegisterValues::R2;


namespace AssetDepreciation {

// An asset whose tax method is "2" passes only if its accounting method is "1".
bool Selects(const TAssetRow& card, const TAssetMethods& asset, const QDate& documentDate)
{
    if (asset.AmMethod != QLatin1String("1") && asset.TaxAmMethod != QLatin1String("1"))
        return false;
    if (card.T(AssetKey("_CONDITION_")) != QLatin1String("1"))
        return false;
    // Depreciation starts in the month after this date: for a document of 15 March, 28 February
    // passes and 1 March does not. A card without the date passes too.
    const QDate commissioned = card.D(AssetKey("_DOCDATE1_"));
    if (commissioned.isValid() && commissioned >= QDate(documentDate.year(), documentDate.month(), 1))
        return false;
    // One flag alone keeps the card, since Compute can still charge the other side.
    return !(card.Flag(AssetKey("_ISNOAMOR_")) && card.Flag(AssetKey("_ISNONAMOR_")));
}

// Each side's monthly amount is capped by what is left to write off: with a cost of 1000 and 950
// accumulated, a computed 100 becomes 50. The references q, r, s and v write straight into the
// result.
TMonthDepreciation Compute(const TAssetRow& c, const TAssetMethods& asset)
{
    TMonthDepreciation m;
    double& q = m.Accounting;
    double& r = m.Tax;
    double& s = m.Permanent;
    double& v = m.Temporary;
    const double life = c.N(AssetKey("_SROKPI_")), taxLife = c.N(AssetKey("_NSROKPI_"));
    const double bs = c.N(AssetKey("_SUMBS_")), nubs = c.N(AssetKey("_SUMNUBS_"));
    if (asset.AmMethod == QLatin1String("1") && !c.Flag(AssetKey("_ISNOAMOR_"))) {
        if (life != 0) {
            // A non-zero _SUMVS_ replaces the cost as the base. Recalc stores cost less
            // accumulated depreciation there together with the remaining life, so 6000 over 30
            // months gives 200.
            const double vs = c.N(AssetKey("_SUMVS_"));
            q = R2((vs != 0 ? vs : bs) / life);
        }
        if (asset.SpecialCoefficient != 0)
            q = q * asset.SpecialCoefficient;
        // Accumulated depreciation above the cost gives a negative amount that brings it back.
        if (bs - c.N(AssetKey("_SUMAM_")) < q)
            q = R2(bs - c.N(AssetKey("_SUMAM_")));
    }
    const bool taxStraight = asset.TaxAmMethod == QLatin1String("1");
    const bool taxDouble = asset.TaxAmMethod == QLatin1String("2");
    if ((taxStraight || taxDouble) && !c.Flag(AssetKey("_ISNONAMOR_")) && taxLife != 0) {
        // ApplyToRow later moves _SUMNUKZKR_ into _SUMNUKZ_, so this total counts that amount once
        // both before and after the move.
        const double kz = c.N(AssetKey("_SUMNUSP_")) + c.N(AssetKey("_SUMNUKZ_")) + c.N(AssetKey("_SUMNUKZKR_"));
        if (taxStraight) {
            const double vs = c.N(AssetKey("_SUMNUVS_"));
            r = R2((vs != 0 ? vs : nubs - kz) / taxLife);
        } else {
            // The double rate applies until the residual falls to a fifth of the cost. With a cost
            // of 1000 and a life of 50, a residual of 600 gives 24 and one of 150 gives 3.
            const double os = c.N(AssetKey("_SUMNUOS_"));
            r = os <= R2(nubs * 0.2) ? R2(os / taxLife) : R2(os / taxLife * 2);
        }
        // The cost difference is spread over the shorter life, or over the tax life when the other
        // is 0; the enclosing condition rules out a zero divisor. Costs of 1200 and 1000 with
        // lives of 40 and 60 give 5 a month.
        const double months = life != 0 && life < taxLife ? life : taxLife;
        s = (bs - nubs) / months;
        const double x = nubs - kz - c.N(AssetKey("_SUMNUAM_"));
        if (x < r)
            r = taxStraight ? x : R2(x);
        // The temporary part is what the permanent one leaves of the gap: 100 less 80 less 5 gives
        // 15. It uses s before rounding, so s is rounded only afterwards.
        v = R2(q - r - s);
        s = R2(s);
    }
    return m;
}

// Must be asked before ApplyToRow, which overwrites both monthly columns. A card still holding an
// earlier monthly amount keeps its row, so that ApplyToRow can set the amount to 0.
bool NoRow(const TAssetRow& card, const TMonthDepreciation& m)
{
    return m.Accounting == 0 && m.Tax == 0 && card.N(AssetKey("_SUMAMM_")) == 0 && card.N(AssetKey("_SUMNUAMM_")) == 0;
}

// Call it once per row: the month's amounts are added to the accumulated ones, so a second call
// would charge them twice.
void ApplyToRow(TAssetRow& row, const TMonthDepreciation& m, bool withDifferences)
{
    row.SetN(AssetKey("_SUMAMM_"), m.Accounting);
    if (m.Accounting != 0)
        row.SetN(AssetKey("_SUMAM_"), row.N(AssetKey("_SUMAM_")) + m.Accounting);
    row.SetN(AssetKey("_SUMNUAMM_"), m.Tax);
    if (m.Tax != 0)
        row.SetN(AssetKey("_SUMNUAM_"), row.N(AssetKey("_SUMNUAM_")) + m.Tax);
    if (withDifferences) {
        row.SetN(AssetKey("_SUMPR_"), m.Permanent);
        row.SetN(AssetKey("_SUMVR_"), m.Temporary);
    }
    // Read before the column is cleared below. With 200 in _SUMNUKZ_ and 50 here, the columns end
    // as 250, 50 for the month and 0 pending.
    const double kzkr = row.N(AssetKey("_SUMNUKZKR_"));
    row.SetN(AssetKey("_SUMNUKZ_"), row.N(AssetKey("_SUMNUKZ_")) + kzkr);
    row.SetN(AssetKey("_SUMNUKZM_"), kzkr);
    row.SetN(AssetKey("_SUMNUKZKR_"), 0);
    row.SetN(AssetKey("_COL_"), row.N(AssetKey("_ECOL_")));
    row.SetN(AssetKey("_SUM_"), row.N(AssetKey("_SUMAMM_")));
    row.SetN(AssetKey("_SUMNU_"), row.N(AssetKey("_SUMNUAMM_")));
    // The residuals come last because they need the accumulated sums already raised above.
    row.SetN(AssetKey("_SUMOS_"), R2(row.N(AssetKey("_SUMBS_")) - row.N(AssetKey("_SUMAM_")) - row.N(AssetKey("_SUMSP_"))));
    row.SetN(AssetKey("_SUMNUOS_"), R2(row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUAM_")) - row.N(AssetKey("_SUMNUSP_")) - row.N(AssetKey("_SUMNUKZ_"))));
}

}  // namespace AssetDepreciation

namespace AssetRevaluation {

// An empty result means that no column applies. The year 1999 gives "_F2002_4_" in the 2002
// family; 2004 gives nothing there but "_F2006_3_" in the other.
QString CoefficientColumn(const QDate& documentDate, bool family2002, const QDate& y)
{
    // Only a revaluation dated in 2006 has coefficients; the brackets are the acceptance years.
    if (!documentDate.isValid() || documentDate.year() != 2006 || !y.isValid())
        return QString();
    const int year = y.year();
    if (family2002) {
        if (year > 2002)
            return QString();
        const int n = year <= 1996 ? 1 : year - 1995;   // 1997 → 2 … 2002 → 7
        return QStringLiteral("_F2002_%1_").arg(n);
    }
    if (year > 2006)
        return QString();
    const int n = year <= 2002 ? 1 : year - 2001;       // 2003 → 2 … 2006 → 5
    return QStringLiteral("_F2006_%1_").arg(n);
}

// Must run before Recalc and not after it, or the revalued figures would become the new bases.
void StartRow(TAssetRow& row, double coefficient, int group, bool error, const QDate& y)
{
    row.Set(AssetKey("_SUM_"), row.V(AssetKey("_SUMBS_")));
    row.Set(AssetKey("_SUMNU_"), row.V(AssetKey("_SUMNUBS_")));
    row.Set(AssetKey("_SUMAMB_"), row.V(AssetKey("_SUMAM_")));
    row.Set(AssetKey("_SUMNUAMB_"), row.V(AssetKey("_SUMNUAM_")));
    row.Set(AssetKey("_COL_"), row.V(AssetKey("_ECOL_")));
    row.Set(AssetKey("_SUMED_"), row.V(AssetKey("_SUMSE_")));
    row.Set(AssetKey("_SUMEDNU_"), row.V(AssetKey("_SUMNUSE_")));
    row.Set(AssetKey("_SROKPIB_"), row.V(AssetKey("_SROKPI_")));
    row.Set(AssetKey("_NSROKPIB_"), row.V(AssetKey("_NSROKPI_")));
    row.Set(AssetKey("_SUMVSB_"), row.V(AssetKey("_SUMVS_")));
    row.Set(AssetKey("_SUMNUVSB_"), row.V(AssetKey("_SUMNUVS_")));
    row.SetN(AssetKey("_KOEFFP_"), coefficient);
    // A factor of 0 would wipe out every sum in Recalc, so it becomes the neutral 1.
    if (row.N(AssetKey("_KOEFFPP_")) == 0)
        row.SetN(AssetKey("_KOEFFPP_"), 1);
    row.Set(AssetKey("_IDGROUP_"), cds::Value(group));
    row.Set(AssetKey("_ISERROR_"), cds::Value(error ? QStringLiteral("1") : QStringLiteral("0")));
    // Only fills a gap; Recalc counts the months served from this date.
    if (!row.D(AssetKey("_DOCDATE0_")).isValid() && y.isValid())
        row.Set(AssetKey("_DOCDATE0_"), cds::Value(y));
}

void Recalc(TAssetRow& row, const QDate& documentDate, int assetLife, int assetTaxLife)
{
    const QDate a = QDate(documentDate.year(), documentDate.month(), 1).addMonths(1);
    const double k = row.N(AssetKey("_KOEFFP_")) * row.N(AssetKey("_KOEFFPP_"));
    row.SetN(AssetKey("_SUMBS_"), row.N(AssetKey("_SUM_")) * k);
    row.SetN(AssetKey("_SUMNUBS_"), row.N(AssetKey("_SUMNU_")) * k);
    row.SetN(AssetKey("_SUMAM_"), row.N(AssetKey("_SUMAMB_")) * k);
    row.SetN(AssetKey("_SUMNUAM_"), row.N(AssetKey("_SUMNUAMB_")) * k);
    // Any real change of value makes the residual the new depreciation base and shortens the
    // lives. A product of exactly 1 restores the saved values instead, undoing an earlier
    // recalculation.
    if (k != 1.0) {
        // The caller's lives take precedence; 0 falls back to the life saved by StartRow.
        const int d = assetLife != 0 ? assetLife : static_cast<int>(row.N(AssetKey("_SROKPIB_")));
        const int e = assetTaxLife != 0 ? assetTaxLife : static_cast<int>(row.N(AssetKey("_NSROKPIB_")));
        row.SetN(AssetKey("_SUMVS_"), row.N(AssetKey("_SUMBS_")) - row.N(AssetKey("_SUMAM_")));
        row.SetN(AssetKey("_SUMNUVS_"), row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUAM_")));
        QDate h = row.D(AssetKey("_DOCDATE0_"));
        if (!h.isValid())
            h = row.D(AssetKey("_DOCDATE1_"));
        if (!h.isValid()) {
            // No start for the months served: the lives stay as they were and the row says so.
            row.Set(AssetKey("_ISERROR_"), cds::Value(QStringLiteral("1")));
        } else {
            // Both ends are the first of the following month. A start of 20 May 2004 and a
            // document of 31 January 2006 give June 2004 to February 2006, 20 months served, so a
            // life of 60 becomes 40. At least 1 month remains, which keeps Compute dividing by a
            // positive life.
            h = QDate(h.year(), h.month(), 1).addMonths(1);
            const int served = (a.year() - h.year()) * 12 + a.month() - h.month();
            if (d != 0)
                row.Set(AssetKey("_SROKPI_"), cds::Value(std::max(1, d - served)));
            if (e != 0)
                row.Set(AssetKey("_NSROKPI_"), cds::Value(std::max(1, e - served)));
        }
    } else {
        row.Set(AssetKey("_SROKPI_"), row.V(AssetKey("_SROKPIB_")));
        row.Set(AssetKey("_NSROKPI_"), row.V(AssetKey("_NSROKPIB_")));
        row.Set(AssetKey("_SUMVS_"), row.V(AssetKey("_SUMVSB_")));
        row.Set(AssetKey("_SUMNUVS_"), row.V(AssetKey("_SUMNUVSB_")));
    }
    // Unit values need a positive quantity; otherwise they keep their former values.
    if (row.N(AssetKey("_COL_")) > 0) {
        row.SetN(AssetKey("_SUMSE_"), row.N(AssetKey("_SUMBS_")) / row.N(AssetKey("_COL_")));
        row.SetN(AssetKey("_SUMNUSE_"), row.N(AssetKey("_SUMNUBS_")) / row.N(AssetKey("_COL_")));
    }
    // Has to follow the new cost and accumulated sums, from which the residuals are taken.
    row.SetN(AssetKey("_SUMOS_"), row.N(AssetKey("_SUMBS_")) - row.N(AssetKey("_SUMAM_")) - row.N(AssetKey("_SUMSP_")));
    row.SetN(AssetKey("_SUMNUOS_"), row.N(AssetKey("_SUMNUBS_")) - row.N(AssetKey("_SUMNUAM_")) - row.N(AssetKey("_SUMNUSP_")) - row.N(AssetKey("_SUMNUKZ_")));
}

}  // namespace AssetRevaluation
