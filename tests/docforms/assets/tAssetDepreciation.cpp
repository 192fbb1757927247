// The month's depreciation in accounting and tax accounting with the differences between them, and
// the revaluation of a card by its coefficients, on cards built in code.

#include "docforms/assets/uAssetDepreciation.h"

#include <gtest/gtest.h>

namespace {

TAssetRow Card(double bs, double life, double am, double nubs = 0, double taxLife = 0, double nuam = 0)
{
    TAssetRow c;
    for (auto [k, v] : {std::pair{"_SUMBS_", bs}, {"_SROKPI_", life}, {"_SUMAM_", am}, {"_SUMNUBS_", nubs}, {"_NSROKPI_", taxLife},
                        {"_SUMNUAM_", nuam}, {"_SUMVS_", 0.0}, {"_SUMNUVS_", 0.0}, {"_SUMSP_", 0.0}, {"_SUMNUSP_", 0.0},
                        {"_SUMNUKZ_", 0.0}, {"_SUMNUKZKR_", 0.0}, {"_SUMAMM_", 0.0}, {"_SUMNUAMM_", 0.0}, {"_ECOL_", 1.0}})
        c.SetN(QString::fromLatin1(k), v);
    c.SetN(QStringLiteral("_SUMNUOS_"), nubs - nuam);
    c.Set(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("1")));
    c.Set(QStringLiteral("_DOCDATE1_"), cds::Value(QDate(2023, 1, 10)));
    c.Set(QStringLiteral("_ISNOAMOR_"), cds::Value(QStringLiteral("0")));
    c.Set(QStringLiteral("_ISNONAMOR_"), cds::Value(QStringLiteral("0")));
    return c;
}

TAssetMethods Methods(const char* am, const char* nam, double speckf = 0)
{
    return {QString::fromLatin1(am), QString::fromLatin1(nam), speckf};
}

}  // namespace

TEST(AssetDepreciation, AccountingStraightLine)
{
    const struct
    {
        double Bs, Life, Am, Speckf, Q;
    } cases[] = {
        {120000, 60, 0, 0, 2000},       // cost over the life
        {120000, 60, 119000, 0, 1000},  // capped at the residual
        {120000, 60, 0, 2, 4000},       // the special coefficient before the cap
        {120000, 60, 117000, 2, 3000},
        {120000, 60, 121000, 0, -1000}, // accumulated above cost: the negative difference
        {1000, 3, 0, 0, 333.33},
    };
    for (const auto& c : cases) {
        const TMonthDepreciation m = AssetDepreciation::Compute(Card(c.Bs, c.Life, c.Am), Methods("1", "0", c.Speckf));
        EXPECT_DOUBLE_EQ(m.Accounting, c.Q) << c.Bs << " " << c.Am << " " << c.Speckf;
        EXPECT_DOUBLE_EQ(m.Tax, 0);
    }
    // A depreciation base after modernisation replaces the cost.
    TAssetRow vs = Card(120000, 60, 0);
    vs.SetN(QStringLiteral("_SUMVS_"), 60000);
    EXPECT_DOUBLE_EQ(AssetDepreciation::Compute(vs, Methods("1", "0")).Accounting, 1000);
}

TEST(AssetDepreciation, TaxAndTheDifferences)
{
    // Code "2": residual 50000 of 100000 over 50 months doubles; at or below a fifth it does not.
    const struct
    {
        double Residual, R;
    } doubled[] = {{50000, 2000}, {15000, 300}, {20000, 400}};
    for (const auto& c : doubled) {
        TAssetRow card = Card(0, 0, 0, 100000, 50, 100000 - c.Residual);
        EXPECT_DOUBLE_EQ(AssetDepreciation::Compute(card, Methods("0", "2")).Tax, c.R) << c.Residual;
    }
    // Book 120000 and tax 100000 over 60 and 50 months: s = 20000 / 50 (the accounting life is not
    // the smaller); v = q − r − s.
    const TMonthDepreciation m = AssetDepreciation::Compute(Card(120000, 60, 0, 100000, 50, 0), Methods("1", "1"));
    EXPECT_DOUBLE_EQ(m.Accounting, 2000);
    EXPECT_DOUBLE_EQ(m.Tax, 2000);
    EXPECT_DOUBLE_EQ(m.Permanent, 400);
    EXPECT_DOUBLE_EQ(m.Temporary, -400);
    // The tax amount is capped at the tax residual.
    EXPECT_DOUBLE_EQ(AssetDepreciation::Compute(Card(0, 0, 0, 100000, 50, 99500), Methods("0", "1")).Tax, 500);
}

TEST(AssetDepreciation, WhichCardsGetARow)
{
    const QDate doc(2024, 6, 30);
    TAssetRow c = Card(120000, 60, 0, 120000, 60);
    EXPECT_TRUE(AssetDepreciation::Selects(c, Methods("1", "1"), doc));
    EXPECT_FALSE(AssetDepreciation::Selects(c, Methods("2", "3"), doc));
    // Commissioned on the first day of the document's month: none; on the last day before: a row.
    c.Set(QStringLiteral("_DOCDATE1_"), cds::Value(QDate(2024, 6, 1)));
    EXPECT_FALSE(AssetDepreciation::Selects(c, Methods("1", "1"), doc));
    c.Set(QStringLiteral("_DOCDATE1_"), cds::Value(QDate(2024, 5, 31)));
    EXPECT_TRUE(AssetDepreciation::Selects(c, Methods("1", "1"), doc));
    // Not in operation; suspended in both; suspended in one gives 0 there.
    TAssetRow stock = c;
    stock.Set(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("0")));
    EXPECT_FALSE(AssetDepreciation::Selects(stock, Methods("1", "1"), doc));
    TAssetRow both = c;
    both.Set(QStringLiteral("_ISNOAMOR_"), cds::Value(QStringLiteral("1")));
    const TMonthDepreciation one = AssetDepreciation::Compute(both, Methods("1", "1"));
    EXPECT_DOUBLE_EQ(one.Accounting, 0);
    EXPECT_DOUBLE_EQ(one.Tax, 2000);
    both.Set(QStringLiteral("_ISNONAMOR_"), cds::Value(QStringLiteral("1")));
    EXPECT_FALSE(AssetDepreciation::Selects(both, Methods("1", "1"), doc));
    // Fully depreciated: no row, unless the current month's amount has to be set back to 0.
    TAssetRow full = Card(1200, 12, 1200, 1200, 12, 1200);
    const TMonthDepreciation none = AssetDepreciation::Compute(full, Methods("1", "1"));
    EXPECT_TRUE(AssetDepreciation::NoRow(full, none));
    full.SetN(QStringLiteral("_SUMAMM_"), 100);
    EXPECT_FALSE(AssetDepreciation::NoRow(full, none));
}

TEST(AssetDepreciation, TheRowTakesTheMonth)
{
    TAssetRow row = Card(120000, 60, 10000, 100000, 50, 8000);
    row.SetN(QStringLiteral("_SUMNUKZKR_"), 300);
    row.SetN(QStringLiteral("_ECOL_"), 2);
    AssetDepreciation::ApplyToRow(row, {2000, 1800, 400, -200}, true);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMAM_")), 12000);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMAMM_")), 2000);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMNUAM_")), 9800);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUM_")), 2000);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMNU_")), 1800);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMPR_")), 400);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMVR_")), -200);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMNUKZ_")), 300);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMNUKZM_")), 300);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_COL_")), 2);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMOS_")), 108000);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMNUOS_")), 100000 - 9800 - 300);
    // Without the difference columns the row keeps none.
    TAssetRow plain = Card(1200, 12, 0);
    AssetDepreciation::ApplyToRow(plain, {100, 0, 0, 0}, false);
    EXPECT_FALSE(plain.Has(QStringLiteral("_SUMPR_")));
}

TEST(AssetRevaluation, CoefficientColumnByYear)
{
    const QDate d2006(2006, 12, 31);
    const struct
    {
        QDate Doc;
        bool Family2002;
        int Year;
        const char* Column;
    } cases[] = {
        {d2006, false, 2004, "_F2006_3_"}, {d2006, false, 1995, "_F2006_1_"}, {d2006, false, 2007, ""},
        {d2006, false, 2006, "_F2006_5_"}, {d2006, false, 2003, "_F2006_2_"}, {d2006, false, 2002, "_F2006_1_"},
        {d2006, true, 2002, "_F2002_7_"},  {d2006, true, 1997, "_F2002_2_"},  {d2006, true, 1996, "_F2002_1_"},
        {d2006, true, 2003, ""},           {QDate(2007, 1, 31), false, 2004, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssetRevaluation::CoefficientColumn(c.Doc, c.Family2002, QDate(c.Year, 5, 10)), QString::fromLatin1(c.Column))
            << c.Year << " " << c.Family2002;
}

TEST(AssetRevaluation, RecalcByCoefficients)
{
    const QDate doc(2006, 12, 31);
    TAssetRow row = Card(1000, 120, 400, 1000, 120, 400);
    row.Set(QStringLiteral("_DOCDATE0_"), cds::Value(QDate(2003, 5, 10)));
    row.SetN(QStringLiteral("_SUMSE_"), 1000);
    AssetRevaluation::StartRow(row, 1.5, 9, false, QDate(2003, 5, 10));
    AssetRevaluation::Recalc(row, doc, 0, 0);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMBS_")), 1500);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMAM_")), 600);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMVS_")), 900);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMOS_")), 900);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMSE_")), 1500);
    // Accepted 10 May 2003, document 31 December 2006: 43 months served of 120.
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SROKPI_")), 77);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_NSROKPI_")), 77);
    EXPECT_EQ(row.T(QStringLiteral("_ISERROR_")), QStringLiteral("0"));
    // The asset's own lives win over the saved ones; an exhausted life becomes 1.
    AssetRevaluation::Recalc(row, doc, 40, 0);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SROKPI_")), 1);
    // Both coefficients back to 1 restore the lives and bases saved before.
    row.SetN(QStringLiteral("_KOEFFP_"), 1);
    AssetRevaluation::Recalc(row, doc, 0, 0);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMBS_")), 1000);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SROKPI_")), 120);
    EXPECT_DOUBLE_EQ(row.N(QStringLiteral("_SUMVS_")), 0);
    // No acceptance or commissioning date: the lives stay and the row is marked.
    TAssetRow nodate = Card(1000, 120, 0, 1000, 120, 0);
    nodate.Set(QStringLiteral("_DOCDATE1_"), cds::Value(QDate()));
    nodate.Set(QStringLiteral("_DOCDATE0_"), cds::Value(QDate()));
    AssetRevaluation::StartRow(nodate, 2, 9, false, QDate());
    AssetRevaluation::Recalc(nodate, doc, 0, 0);
    EXPECT_DOUBLE_EQ(nodate.N(QStringLiteral("_SUMBS_")), 2000);
    EXPECT_DOUBLE_EQ(nodate.N(QStringLiteral("_SROKPI_")), 120);
    EXPECT_EQ(nodate.T(QStringLiteral("_ISERROR_")), QStringLiteral("1"));
}
