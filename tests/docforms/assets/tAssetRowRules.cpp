// The rules of a fixed-asset row in accounting and tax accounting side by side: the quantity, the
// sums, the modernisation, the capital investments, commissioning and its undoing, a register card
// taken into the row; and the kinds' layouts over the seven kinds.

#include "docforms/assets/uAssetKinds.h"
#include "docforms/assets/uAssetRow.h"

#include <gtest/gtest.h>

using namespace AssetRowRules;

namespace {

// The row gets just the columns listed, written through Set. Each test therefore names the amounts
// its rule works from, and a rule that starts to read another column needs that column added to
// the test's rows.
TAssetRow Row(std::initializer_list<std::pair<const char*, cds::Value>> values)
{
    TAssetRow row;
    for (const auto& [k, v] : values)
        row.Set(QString::fromLatin1(k), v);
    return row;
}

double N(const TAssetRow& r, const char* k) { return r.N(QString::fromLatin1(k)); }
QString T(const TAssetRow& r, const char* k) { return r.T(QString::fromLatin1(k)); }

// The seventeen sums that must scale with the quantity, accounting and tax. The per-unit values
// _SUMED_, _SUMSE_ and their tax twins are not in the list. A sum added to the scaling rule must
// be added here too, or the quantity test will not notice it.
const char* kSums[] = {"_SUM_",  "_SUMNU_",  "_SUMBS_", "_SUMNUBS_", "_SUMVS_",  "_SUMNUVS_",  "_SUMAM_",   "_SUMNUAM_", "_SUMAMM_",
                       "_SUMNUAMM_", "_SUMOS_", "_SUMNUOS_", "_SUMSP_", "_SUMNUSP_", "_SUMNUKZ_", "_SUMNUKZKR_", "_SUMNUKZM_"};

// Fills every listed sum with a different amount so that a mix-up of two columns shows: _SUM_ gets
// 110, _SUMNU_ 120, _SUMBS_ 130, up to 270 for the last. The amounts do not depend on the
// quantity, so FullRow(0) and FullRow(4) hold the same sums.
TAssetRow FullRow(double col)
{
    TAssetRow r;
    r.SetN(QStringLiteral("_COL_"), col);
    r.SetN(QStringLiteral("_ECOL_"), col);
    double v = 100;
    for (const char* k : kSums)
        r.SetN(QString::fromLatin1(k), v += 10);
    return r;
}

}  // namespace

TEST(AssetKinds, EveryKindHasItsFormKeyAndLayout)
{
    // The rows below fill these members by position, eighteen 0/1 values after the two strings. A
    // member inserted in the middle shifts the meaning of all values after it, and the compiler
    // accepts that silently, so the struct and all seven rows must change together.
    const struct
    {
        const char* Key;
        const char* FormKey;
        bool InExpl, EntAmm, Offset, Coefficients, Modernisation, DepreciationSums, RowSums;
        bool PanelUA, PanelSclad, PanelAccOp, PanelLS, PanelIsComission;
        bool QuantityTyped, SumTyped, BookCostTyped;
        bool Fill, Selection, NeedsWarehouse;
    } cases[] = {
        {"ПРИНЯТИЕ_К_УЧЕТУ_ОС", "etD0102DocForm", 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1},
        {"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", "etD0103DocForm", 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1},
        {"МОДЕРНИЗАЦИЯ_ОС", "etD0104DocForm", 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1},
        {"СПИСАНИЕ_ОС", "etD0105DocForm", 0, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1},
        {"АМОРТИЗАЦИЯ_ОС", "etD0107DocForm", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0},
        {"ПЕРЕОЦЕНКА_ОС", "etD0108DocForm", 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 0},
        {"КОРРЕКТИРОВКА_ОС", "etD0109DocForm", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0},
    };
    // Stops the test when a kind is added or dropped without its row in the table, since the loop
    // below visits just the kinds listed here.
    ASSERT_EQ(AssetKinds().size(), 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        const TAssetKind kind = AssetKindOf(QString::fromUtf8(c.Key));
        ASSERT_NE(kind, TAssetKind::None);
        bool found = false;
        // Kind and form key must match in the same entry. Looking for the key alone would pass
        // even if two kinds had exchanged their forms.
        for (const TAssetKindInfo& k : AssetKinds())
            found = found || (k.Kind == kind && QString::fromUtf8(k.FormKey) == QString::fromUtf8(c.FormKey));
        EXPECT_TRUE(found);
        // The layout with the three switches off is what the table describes; the same kind is
        // asked again below with all of them on.
        const TAssetLayout l = AssetLayoutOf({kind, false, false, false});
        EXPECT_EQ(l.InExpl, c.InExpl);
        EXPECT_EQ(l.EntAmm, c.EntAmm);
        EXPECT_EQ(l.Offset, c.Offset);
        EXPECT_EQ(l.Coefficients, c.Coefficients);
        EXPECT_EQ(l.Modernisation, c.Modernisation);
        EXPECT_EQ(l.DepreciationSums, c.DepreciationSums);
        EXPECT_EQ(l.RowSums, c.RowSums);
        EXPECT_EQ(l.PanelUA, c.PanelUA);
        // PanelIFin has no column of its own in the table: it is expected to show exactly where
        // PanelUA does.
        EXPECT_EQ(l.PanelIFin, c.PanelUA);
        EXPECT_EQ(l.PanelSclad, c.PanelSclad);
        EXPECT_EQ(l.PanelAccOp, c.PanelAccOp);
        EXPECT_EQ(l.PanelLS, c.PanelLS);
        EXPECT_EQ(l.PanelIsComission, c.PanelIsComission);
        EXPECT_EQ(l.QuantityTyped, c.QuantityTyped);
        EXPECT_EQ(l.SumTyped, c.SumTyped);
        EXPECT_EQ(l.BookCostTyped, c.BookCostTyped);
        EXPECT_EQ(l.FillCommand, c.Fill);
        EXPECT_EQ(l.SelectionCommand, c.Selection);
        EXPECT_EQ(l.RowNeedsWarehouse, c.NeedsWarehouse);
        EXPECT_FALSE(l.PanelNaSclad);
        EXPECT_FALSE(l.Kbk);
        EXPECT_FALSE(l.PanelKag);
        // The receiving panel follows the operation, the budget code and the counterparty the budget mode.
        const TAssetLayout m = AssetLayoutOf({kind, true, true, true});
        EXPECT_TRUE(m.PanelNaSclad);
        EXPECT_TRUE(m.Kbk);
        // Even with every switch on, this panel belongs to the write-off alone, and PanelInKagDog
        // below to the acceptance alone.
        EXPECT_EQ(m.PanelKag, kind == TAssetKind::WriteOff);
        EXPECT_EQ(m.PanelInKagDog, kind == TAssetKind::Acceptance);
    }
    // A key outside the seven kinds gives None and not some default kind.
    EXPECT_EQ(AssetKindOf(QStringLiteral("РЕАЛИЗАЦИЯ_ОС")), TAssetKind::None);
}

TEST(AssetRowRules, QuantityScalesEverySum)
{
    // 4 → 2 halves all seventeen sums.
    TAssetRow r = FullRow(4);
    // A copy taken before the edit: the expected halves are computed from it after r has been
    // changed.
    const TAssetRow before = r;
    r.SetN(QStringLiteral("_COL_"), 2);
    // The row already holds the new quantity, and the old one is passed beside it; the factor is
    // new over old. Here 2 / 4 = 0.5, so _SUMBS_ goes from 130 to 65, and _ECOL_ follows _COL_.
    QuantityLeft(r, 4);
    EXPECT_DOUBLE_EQ(N(r, "_ECOL_"), 2);
    for (const char* k : kSums)
        EXPECT_DOUBLE_EQ(N(r, k), N(before, k) / 2) << k;
    // 0 → 2 changes nothing; a quantity typed as 0 sets the card quantity and keeps the sums.
    TAssetRow z = FullRow(0);
    z.SetN(QStringLiteral("_COL_"), 2);
    // With an old quantity of 0 there is no factor to divide by, so the row is left alone: _ECOL_
    // stays 0 although _COL_ is now 2.
    QuantityLeft(z, 0);
    EXPECT_DOUBLE_EQ(N(z, "_ECOL_"), 0);
    EXPECT_DOUBLE_EQ(N(z, "_SUMBS_"), N(before, "_SUMBS_"));
    TAssetRow o = FullRow(4);
    o.SetN(QStringLiteral("_COL_"), 0);
    // The factor would be 0 / 4 = 0 and would wipe all the sums, so they are expected to survive
    // while _ECOL_ still becomes 0.
    QuantityLeft(o, 4);
    EXPECT_DOUBLE_EQ(N(o, "_ECOL_"), 0);
    for (const char* k : kSums)
        EXPECT_DOUBLE_EQ(N(o, k), N(before, k)) << k;
}

TEST(AssetRowRules, SumsInBothAccountings)
{
    // Each case starts from a fresh card, because the rules change the row in place. The typed
    // _SUM_ of 250 stands against a book cost of 1000, and each residual agrees with its book cost
    // less depreciation: 1000 - 400 and 900 - 300.
    const auto card = [] {
        return Row({{"_COL_", 1.0},     {"_SUM_", 250.0},    {"_SUMBS_", 1000.0},   {"_SUMAM_", 400.0},  {"_SUMOS_", 600.0},
                    {"_SUMSP_", 600.0}, {"_SUMNU_", 900.0},  {"_SUMNUBS_", 900.0},  {"_SUMNUAM_", 300.0}, {"_SUMNUOS_", 600.0},
                    {"_SUMNUSP_", 600.0}});
    };
    // A partial write-off by the typed 250.00 scales both accountings by 0.25.
    TAssetRow p = card();
    // The second argument is acceptance, the third a partial write-off. The factor is the typed
    // _SUM_ over the book cost held before the call, 250 / 1000 = 0.25; the tax book cost of 900
    // becomes 225 by the same factor, without a tax sum being typed.
    AccountingSumLeft(p, false, true);
    for (auto [k, v] : {std::pair{"_SUMBS_", 250.0}, {"_SUMAM_", 100.0}, {"_SUMOS_", 150.0}, {"_SUMSP_", 150.0},
                        {"_SUMNU_", 225.0}, {"_SUMNUBS_", 225.0}, {"_SUMNUAM_", 75.0}, {"_SUMNUOS_", 150.0}, {"_SUMNUSP_", 150.0}})
        EXPECT_DOUBLE_EQ(N(p, k), v) << k;
    EXPECT_DOUBLE_EQ(N(p, "_SUMED_"), 250);
    EXPECT_DOUBLE_EQ(N(p, "_SUMSE_"), 250);
    // A whole write-off scales the accounting sums only; the tax sums follow their own edit.
    TAssetRow w = card();
    AccountingSumLeft(w, false, false);
    EXPECT_DOUBLE_EQ(N(w, "_SUMAM_"), 100);
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUAM_"), 300);
    // The tax factor comes from the tax columns alone: 450 / 900 = 0.5, which takes _SUMNUAM_ from
    // 300 to 150. The accounting factor of 0.25 plays no part in it.
    w.SetN(QStringLiteral("_SUMNU_"), 450);
    TaxSumLeft(w, false);
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUBS_"), 450);
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUAM_"), 150);
    EXPECT_DOUBLE_EQ(N(w, "_SUMEDNU_"), 450);
    // In acceptance the typed sums become the book cost and the residual.
    TAssetRow a = Row({{"_COL_", 3.0}, {"_SUM_", 1000.0}, {"_SUMNU_", 800.0}});
    // The row has no book cost yet, so there is nothing to scale by: the typed sum is copied to
    // the book cost and the residual.
    AccountingSumLeft(a, true, false);
    TaxSumLeft(a, true);
    EXPECT_DOUBLE_EQ(N(a, "_SUMBS_"), 1000);
    EXPECT_DOUBLE_EQ(N(a, "_SUMOS_"), 1000);
    EXPECT_DOUBLE_EQ(N(a, "_SUMNUBS_"), 800);
    EXPECT_DOUBLE_EQ(N(a, "_SUMNUOS_"), 800);
    // The price of one unit is rounded to kopecks: 1000 / 3 gives 333.33.
    EXPECT_DOUBLE_EQ(N(a, "_SUMED_"), 333.33);
    // Book cost, residuals, the proposed written-off value and the month's depreciation.
    TAssetRow b = Row({{"_ECOL_", 3.0}, {"_SUMBS_", 100.0}, {"_SUMAM_", 30.0}, {"_SUMSP_", 0.0}, {"_SUMNUBS_", 90.0},
                       {"_SUMNUAM_", 20.0}, {"_SUMNUKZ_", 5.0}, {"_SUMNUSP_", 0.0}, {"_SUMAMM_", 7.0}, {"_SUMNUAMM_", 6.0}});
    // The flag of BookCostLeft and ResidualLeft picks the accounting (true is tax), while the flag
    // of TaxSumLeft above means acceptance. The unit values are 100 / 3 = 33.33 and 90 / 3 = 30,
    // by _ECOL_.
    BookCostLeft(b, false);
    BookCostLeft(b, true);
    EXPECT_DOUBLE_EQ(N(b, "_SUMSE_"), 33.33);
    EXPECT_DOUBLE_EQ(N(b, "_SUMNUSE_"), 30);
    // The tax residual also loses the capital investments in _SUMNUKZ_: 90 - 20 - 5 = 65, against
    // 100 - 30 = 70 in accounting.
    ResidualLeft(b, false);
    ResidualLeft(b, true);
    EXPECT_DOUBLE_EQ(N(b, "_SUMOS_"), 70);
    EXPECT_DOUBLE_EQ(N(b, "_SUMNUOS_"), 65);
    // Must follow ResidualLeft, since the proposed values are the residuals just computed.
    ProposeWrittenOff(b);
    EXPECT_DOUBLE_EQ(N(b, "_SUMSP_"), 70);
    EXPECT_DOUBLE_EQ(N(b, "_SUMNUSP_"), 65);
    MonthDepreciationLeft(b);
    EXPECT_DOUBLE_EQ(N(b, "_SUM_"), 7);
    EXPECT_DOUBLE_EQ(N(b, "_SUMNU_"), 6);
}

TEST(AssetRowRules, ModernisationShortensTheLifeByWholeMonthsServed)
{
    // Commissioned on 15 March, document of 10 June: 1 April → 1 July is 91 days, two whole months.
    EXPECT_EQ(WholeMonthsServed(QDate(2024, 3, 15), QDate(2024, 6, 10)), 2);
    TAssetRow r = Row({{"_DOCDATE1_", QDate(2024, 3, 15)}, {"_SUM_", 1000.0}, {"_SUMMOD_", 200.0}, {"_SUMNU_", 900.0},
                       {"_SUMNUMOD_", 100.0}, {"_ECOL_", 2.0}, {"_SUMAM_", 300.0}, {"_SUMNUAM_", 250.0}, {"_SROKPI_", 60}});
    // The card's life is passed separately because the row's _SROKPI_ is overwritten with the
    // shortened one, 60 - 2 = 58. Repeated calls thus start from 60 again and do not shorten the
    // life twice.
    ModernisationLeft(r, 60, QDate(2024, 6, 10));
    EXPECT_DOUBLE_EQ(N(r, "_SUMBS_"), 1200);
    EXPECT_DOUBLE_EQ(N(r, "_SUMNUBS_"), 1000);
    EXPECT_DOUBLE_EQ(N(r, "_SUMSE_"), 600);
    // The residual is taken from the raised book cost: 1200 - 300 = 900, and 1000 - 250 = 750 for
    // tax. The depreciation base in _SUMVS_ and _SUMNUVS_ equals it.
    EXPECT_DOUBLE_EQ(N(r, "_SUMOS_"), 900);
    EXPECT_DOUBLE_EQ(N(r, "_SUMNUOS_"), 750);
    EXPECT_DOUBLE_EQ(N(r, "_SUMVS_"), 900);
    EXPECT_DOUBLE_EQ(N(r, "_SUMNUVS_"), 750);
    EXPECT_DOUBLE_EQ(N(r, "_SROKPI_"), 58);
    // A modernisation sum of 0 resets the base and the life to the card's.
    r.SetN(QStringLiteral("_SUMMOD_"), 0);
    r.SetN(QStringLiteral("_SUMNUMOD_"), 0);
    // Runs on the row the first call left, so it shows that the life of 58 and the bases of 900
    // and 750 are really undone.
    ModernisationLeft(r, 60, QDate(2024, 6, 10));
    EXPECT_DOUBLE_EQ(N(r, "_SUMVS_"), 0);
    EXPECT_DOUBLE_EQ(N(r, "_SUMNUVS_"), 0);
    EXPECT_DOUBLE_EQ(N(r, "_SROKPI_"), 60);
    // A life the months served would exhaust becomes 0.
    TAssetRow old = Row({{"_DOCDATE1_", QDate(2010, 1, 10)}, {"_SUMMOD_", 5.0}});
    ModernisationLeft(old, 12, QDate(2024, 6, 10));
    EXPECT_DOUBLE_EQ(N(old, "_SROKPI_"), 0);
}

TEST(AssetRowRules, CapitalInvestmentsAboveATenthWarn)
{
    // Each limit is tried at the exact tenth and one kopeck above it, since the tenth itself is
    // still allowed. The row carries both bases, 10000 and 500, so the flag alone decides whether
    // the limit is 1000 or 50.
    const struct
    {
        double Kz;
        bool Modernisation;
        const char* Warning;
    } cases[] = {
        {1000.00, false, ""},
        {1000.01, false, "Сумма превышает 10% от налоговой стоимости ОС!"},
        {50.00, true, ""},
        {50.01, true, "Сумма превышает 10% от суммы модернизации ОС!"},
    };
    for (const auto& c : cases) {
        const TAssetRow r = Row({{"_SUMNUBS_", 10000.0}, {"_SUMNUMOD_", 500.0}, {"_SUMNUKZ_", c.Kz}});
        EXPECT_EQ(CapitalInvestmentsWarning(r, c.Modernisation), QString::fromUtf8(c.Warning)) << c.Kz;
    }
}

TEST(AssetRowRules, CommissioningByTheCardsMethodAndItsUndoing)
{
    const QDate d(2024, 5, 20);
    const QString n = QStringLiteral("17");
    // An asset in stock: condition 0, no stamps, no depreciation. Its tax residual is 1000 - 100 =
    // 900, the investments in _SUMNUKZ_ already taken off.
    const auto stock = [] {
        return Row({{"_CONDITION_", "0"}, {"_SUMBS_", 1200.0}, {"_SUMNUBS_", 1000.0}, {"_SUMNUKZ_", 100.0}, {"_SUMAM_", 0.0},
                    {"_SUMAMM_", 0.0}, {"_SUMNUAM_", 0.0}, {"_SUMNUAMM_", 0.0}, {"_SUMSP_", 0.0}, {"_SUMNUSP_", 0.0},
                    {"_SUMOS_", 1200.0}, {"_SUMNUOS_", 900.0}, {"_DOCDATE1_", QDate()}, {"_DOCCODE1_", ""},
                    {"_DOCDATE7_", QDate()}, {"_DOCCODE7_", ""}});
    };
    // Straight-line: into operation with the document's stamp.
    TAssetRow s = stock();
    // The two method codes are the accounting one and then the tax one; each acts on its own
    // columns.
    ApplyCommissioning(s, true, QStringLiteral("1"), QStringLiteral("1"), d, n);
    EXPECT_EQ(T(s, "_CONDITION_"), QStringLiteral("1"));
    EXPECT_EQ(s.D(QStringLiteral("_DOCDATE1_")), d);
    EXPECT_EQ(T(s, "_DOCCODE1_"), n);
    EXPECT_DOUBLE_EQ(N(s, "_SUMAM_"), 0);
    // 100 % at commissioning in both accountings.
    TAssetRow h = stock();
    ApplyCommissioning(h, true, QStringLiteral("2"), QStringLiteral("2"), d, n);
    EXPECT_DOUBLE_EQ(N(h, "_SUMAM_"), 1200);
    EXPECT_DOUBLE_EQ(N(h, "_SUMAMM_"), 1200);
    EXPECT_DOUBLE_EQ(N(h, "_SUMOS_"), 0);
    // The whole tax book cost is depreciated, not the 900 left after investments, and the residual
    // is set to 0 where the plain subtraction would give -100.
    EXPECT_DOUBLE_EQ(N(h, "_SUMNUAM_"), 1000);
    EXPECT_DOUBLE_EQ(N(h, "_SUMNUOS_"), 0);
    // Written off at commissioning: off the balance, the book cost written off.
    TAssetRow w = stock();
    // The document is stamped into the _DOCDATE7_ pair that goes with condition 7, and the cost
    // goes to _SUMSP_, not to depreciation.
    ApplyCommissioning(w, true, QStringLiteral("3"), QStringLiteral("0"), d, n);
    EXPECT_EQ(T(w, "_CONDITION_"), QStringLiteral("7"));
    EXPECT_EQ(w.D(QStringLiteral("_DOCDATE7_")), d);
    EXPECT_DOUBLE_EQ(N(w, "_SUMSP_"), 1200);
    EXPECT_DOUBLE_EQ(N(w, "_SUMOS_"), 0);
    // Undoing brings the row back to stock: stamps cleared, depreciation gone, residuals restored.
    for (TAssetRow* r : {&h, &w}) {
        ApplyCommissioning(*r, false, QStringLiteral("2"), QStringLiteral("2"), d, n);
        EXPECT_EQ(T(*r, "_CONDITION_"), QStringLiteral("0"));
        EXPECT_FALSE(r->D(QStringLiteral("_DOCDATE1_")).isValid());
        EXPECT_FALSE(r->D(QStringLiteral("_DOCDATE7_")).isValid());
        EXPECT_TRUE(T(*r, "_DOCCODE1_").isEmpty());
        EXPECT_DOUBLE_EQ(N(*r, "_SUMAM_"), 0);
        EXPECT_DOUBLE_EQ(N(*r, "_SUMSP_"), 0);
        EXPECT_DOUBLE_EQ(N(*r, "_SUMOS_"), 1200);
        // Recomputed with the investments still taken off: 1000 - 0 - 100 = 900.
        EXPECT_DOUBLE_EQ(N(*r, "_SUMNUOS_"), 900);
    }
}

TEST(AssetRowRules, ARegisterCardBecomesTheRow)
{
    const TAssetRow card = Row({{"_ID_", 55},          {"_IDREG_", 0},         {"_IDNOM_", 7},         {"_IDACC_", 3},         {"_SHOTCODE_", "ИН-7"},
                                {"_ECOL_", 4.0},       {"_SUMBS_", 1000.0},    {"_SUMNUBS_", 900.0},   {"_SUMAM_", 400.0},
                                {"_SUMNUAM_", 300.0},  {"_SUMSE_", 250.0},     {"_SUMNUSE_", 225.0},   {"_SUMNUKZ_", 10.0},
                                {"_SUMNUKZKR_", 20.0}, {"_SUMAMM_", 8.0},      {"_SUMNUAMM_", 6.0},    {"_CONDITION_", "1"},
                                {"_IDSCLAD_", cds::Value()}, {"_SROKPI_", 60}, {"_SUMVS_", 0.0}});
    const auto empty = [] {
        TAssetRow r;
        for (const char* k : {"_ID_", "_IDREG_", "_IDNOM_", "_IDACC_", "_IDKBK_", "_NNOMNAME_", "_ECOL_", "_COL_", "_SUM_", "_SUMNU_",
                              "_SUMBS_", "_SUMNUBS_", "_SUMAM_", "_SUMNUAM_", "_SUMSE_", "_SUMNUSE_", "_SUMED_", "_SUMEDNU_",
                              "_SUMNUKZ_", "_SUMNUKZKR_", "_SUMNUKZM_", "_SUMSP_", "_SUMNUSP_", "_SUMOS_", "_SUMNUOS_", "_SUMAMM_",
                              "_SUMNUAMM_", "_CONDITION_", "_IDSCLAD_", "_SROKPI_", "_SROKPIB_", "_SUMAMB_", "_SUMVS_", "_SUMVSB_"})
            r.Set(QString::fromLatin1(k), cds::Value(0));
        // Set after the loop, which writes 0 to these two columns as well. The distinct 900 and 12
        // show whether the card's id or its empty warehouse overwrote the row's own values.
        r.Set(QStringLiteral("_ID_"), cds::Value(900));
        r.Set(QStringLiteral("_IDSCLAD_"), cds::Value(12));
        return r;
    };
    // Write-off: the written-off value is the residual, the investments to distribute move to expenses.
    TAssetRow w = empty();
    // The flags go by position: the first is a partial write-off, the second a write-off, the
    // fourth a revaluation; the depreciation case below sets the third and fifth.
    TakeRegisterCard(w, card, 55, {false, true, false, false, false});
    // The row keeps its own id; the card's id goes into _IDREG_ from the argument, not from the
    // card's _IDREG_, which is 0.
    EXPECT_DOUBLE_EQ(N(w, "_ID_"), 900);
    EXPECT_DOUBLE_EQ(N(w, "_IDREG_"), 55);
    EXPECT_EQ(T(w, "_NNOMNAME_"), QStringLiteral("ИН-7"));
    EXPECT_DOUBLE_EQ(N(w, "_IDSCLAD_"), 12);  // an empty card value does not clear the place
    EXPECT_DOUBLE_EQ(N(w, "_COL_"), 4);
    EXPECT_DOUBLE_EQ(N(w, "_SUM_"), 1000);
    EXPECT_DOUBLE_EQ(N(w, "_SUMED_"), 250);
    // The 20 waiting in _SUMNUKZKR_ joins the 10 already expensed, is noted in _SUMNUKZM_ and
    // leaves its own column at 0, so it cannot be distributed twice.
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUKZ_"), 30);
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUKZM_"), 20);
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUKZKR_"), 0);
    EXPECT_DOUBLE_EQ(N(w, "_SUMSP_"), 600);
    // The move of the investments has to come first: 900 - 300 - 30 = 570, whereas the card's
    // original 10 would give 590.
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUSP_"), 570);
    EXPECT_DOUBLE_EQ(N(w, "_SUMOS_"), 0);
    EXPECT_DOUBLE_EQ(N(w, "_SUMNUOS_"), 0);
    // A partial write-off starts with quantity 0 and the card's full sums.
    TAssetRow p = empty();
    // The quantity is left for the user to enter, yet the sums stay whole as the base the later
    // scaling starts from.
    TakeRegisterCard(p, card, 55, {true, true, false, false, false});
    EXPECT_DOUBLE_EQ(N(p, "_ECOL_"), 0);
    EXPECT_DOUBLE_EQ(N(p, "_COL_"), 0);
    EXPECT_DOUBLE_EQ(N(p, "_SUM_"), 1000);
    // Depreciation takes the month's amounts; revaluation keeps the values before.
    TAssetRow d = empty();
    // The month's 8 and 6 replace the book costs of 1000 and 900 that a write-off puts into these
    // two columns.
    TakeRegisterCard(d, card, 55, {false, false, true, false, true});
    EXPECT_DOUBLE_EQ(N(d, "_SUM_"), 8);
    EXPECT_DOUBLE_EQ(N(d, "_SUMNU_"), 6);
    TAssetRow r = empty();
    // Depreciation and life are also copied to the columns ending in B_, which keep them when the
    // revalued ones change. Nothing is written off here, so the residual stays 1000 - 400 = 600.
    TakeRegisterCard(r, card, 55, {false, false, false, true, false});
    EXPECT_DOUBLE_EQ(N(r, "_SUMAMB_"), 400);
    EXPECT_DOUBLE_EQ(N(r, "_SROKPIB_"), 60);
    EXPECT_DOUBLE_EQ(N(r, "_SUMOS_"), 600);
}
