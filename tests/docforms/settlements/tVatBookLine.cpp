// The arithmetic of a VAT book line and of the parents' fee: the kinds and captions, the VAT of a
// rate column, the totals, the columns filled from a basis document, the fee terms by variant.

#include "docforms/settlements/uD2401DocForm.h"
#include "engine/documents/uVatBookLine.h"

#include <gtest/gtest.h>

using namespace VatBookLine;

// Checks the calculation rules behind the VAT book line and the fee row as plain functions, with
// no form or database opened. Each test walks a table of inputs and expected results, and the
// case's name or input is printed when a check fails. The VAT path goes from the rate of one
// column through the totals of a line to a whole line built from basis rows; the fee path goes
// from the card's variant to its terms, the share and the row sum.
TEST(VatBookLine, KindsCaptionsAndPanels)
{
    const struct
    {
        const char* Kind;
        bool Purchase, Storno, Sheet;
        const char* Caption;
        const char* FirstBasis;
    } cases[] = {
        {"КНИГА_ПОКУПОК", true, false, false, "Авансовая запись", "ПОСТУПЛЕНИЕ_ТОВАРОВ=0"},
        {"КНИГА_ПОКУПОК_СТОРНО", true, true, false, "Сторнировочная запись", "ПОСТУПЛЕНИЕ_ТОВАРОВ=0"},
        {"КНИГА_ПОКУПОК_ДОП_ЛИСТ", true, false, true, "Сторнировочная запись", "ПОСТУПЛЕНИЕ_ТОВАРОВ=0"},
        {"КНИГА_ПРОДАЖ", false, false, false, "Авансовая запись", "ВЫБЫТИЕ_ТОВАРОВ=0"},
        {"КНИГА_ПРОДАЖ_ДОП_ЛИСТ", false, false, true, "Авансовая запись", "ВЫБЫТИЕ_ТОВАРОВ=0"},
        {"КНИГА_ПРОДАЖ_СТОРНО", false, true, false, "Сторнировочная запись", "ВЫБЫТИЕ_ТОВАРОВ=0"},
    };
    for (const auto& c : cases) {
        const QString kind = QString::fromUtf8(c.Kind);
        EXPECT_EQ(IsPurchaseKind(kind), c.Purchase) << c.Kind;
        EXPECT_EQ(IsStornoKind(kind), c.Storno) << c.Kind;
        EXPECT_EQ(IsAdditionalSheetKind(kind), c.Sheet) << c.Kind;
        EXPECT_EQ(AdvanceFlagCaption(kind), QString::fromUtf8(c.Caption)) << c.Kind;
        // This is fatal because first() and last() below need a list that is not empty.
        ASSERT_EQ(BasisKinds(kind).size(), 4) << c.Kind;
        EXPECT_EQ(BasisKinds(kind).first(), QString::fromUtf8(c.FirstBasis)) << c.Kind;
        EXPECT_TRUE(BasisKinds(kind).last().startsWith(QStringLiteral("СФ_"))) << c.Kind;
    }
    EXPECT_EQ(RowIconName(true), QStringLiteral("ENTRIESBYHAND"));
    EXPECT_EQ(RowIconName(false), QStringLiteral("ENTRIES"));
}

TEST(VatBookLine, VatOfAColumnAndTheRatesAllowed)
{
    // Results are rounded to two decimals: 333.33 at 18 % is 59.9994 and gives 60, while 0.05 at
    // 10 % is 0.005 and rounds up to 0.01. A negative amount gives negative VAT.
    const struct
    {
        double Amount, Rate, Vat;
    } cases[] = {{1000, 18, 180}, {1000, 10, 100}, {333.33, 18, 60}, {0.05, 10, 0.01}, {1000, 0, 0}, {-500, 20, -100}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(VatAt(c.Amount, c.Rate), c.Vat) << c.Amount << " at " << c.Rate;
    // Both ends of the range are allowed; the values refused below start 0.01 outside it.
    for (double ok : {0.0, 12.0, 100.0})
        EXPECT_TRUE(RateAllowed(ok)) << ok;
    for (double bad : {-0.01, 100.01, 118.0})
        EXPECT_FALSE(RateAllowed(bad)) << bad;
    TAmounts line;
    line.Free18 = 1000;
    line.Vat18 = 180;
    line.Free10 = 100.01;
    line.Vat10 = 10;
    line.FreeOther = 50;
    line.VatOther = 6;
    line.Free0 = 7;
    line.Exempt = 3;
    // Total fills Sum and Vat of the line passed to it. Sum adds the five amounts without VAT,
    // 1000 + 100.01 + 50 + 7 + 3 = 1160.01, and Vat adds 180 + 10 + 6 = 196.
    Total(line);
    EXPECT_DOUBLE_EQ(line.Sum, 1160.01);
    EXPECT_DOUBLE_EQ(line.Vat, 196);
}

TEST(VatBookLine, ColumnsFromTheBasisRows)
{
    struct TCase
    {
        const char* Name;
        QList<TBasisRow> Rows;
        bool CountsVat;
        double Rate;
        TAmounts Expected;
    };
    // Derives the expected totals from the columns, so a case lists the columns only and its
    // totals cannot disagree with them.
    auto amounts = [](double f18, double v18, double f10, double v10, double fo, double vo, double rate, double f0, double ex) {
        TAmounts a;
        a.Free18 = f18, a.Vat18 = v18, a.Free10 = f10, a.Vat10 = v10, a.FreeOther = fo, a.VatOther = vo, a.OtherRate = rate;
        a.Free0 = f0, a.Exempt = ex;
        a.Sum = f18 + f10 + fo + f0 + ex;
        a.Vat = v18 + v10 + vo;
        return a;
    };
    // In the first case 100.005 * 2 + 50 * 2 = 300.01, and the VAT 18.001 * 2 + 9 * 2 = 54.002 is
    // rounded to 54. A rate of exchange of 0 leaves amounts unconverted, as a rate of 1 would.
    const TCase cases[] = {
        {"18 % in a currency at rate 2", {{18, 100.005, 18.001}, {18, 50, 9}}, true, 2, amounts(300.01, 54, 0, 0, 0, 0, 0, 0, 0)},
        {"20 % then 12 %: the last other rate stays", {{20, 100, 20}, {12, 50, 6}}, true, 0, amounts(0, 0, 0, 0, 150, 26, 12, 0, 0)},
        {"0 % with VAT counted", {{0, 70, 0}}, true, 0, amounts(0, 0, 0, 0, 0, 0, 0, 70, 0)},
        {"0 % without VAT: exempt", {{0, 70, 0}}, false, 0, amounts(0, 0, 0, 0, 0, 0, 0, 0, 70)},
        {"every column", {{18, 1000, 180}, {10, 200, 20}, {0, 30, 0}, {5, 40, 2}}, true, 1,
         amounts(1000, 180, 200, 20, 40, 2, 5, 30, 0)},
    };
    for (const TCase& c : cases) {
        // A 0 % row goes to Free0 or Exempt depending on CountsVat. Rates other than 18, 10 and 0
        // share one column, which adds their amounts but can hold a single rate.
        const TAmounts a = FromBasis(c.Rows, c.CountsVat, c.Rate);
        const TAmounts& e = c.Expected;
        EXPECT_DOUBLE_EQ(a.Free18, e.Free18) << c.Name;
        EXPECT_DOUBLE_EQ(a.Vat18, e.Vat18) << c.Name;
        EXPECT_DOUBLE_EQ(a.Free10, e.Free10) << c.Name;
        EXPECT_DOUBLE_EQ(a.Vat10, e.Vat10) << c.Name;
        EXPECT_DOUBLE_EQ(a.FreeOther, e.FreeOther) << c.Name;
        EXPECT_DOUBLE_EQ(a.VatOther, e.VatOther) << c.Name;
        EXPECT_DOUBLE_EQ(a.OtherRate, e.OtherRate) << c.Name;
        EXPECT_DOUBLE_EQ(a.Free0, e.Free0) << c.Name;
        EXPECT_DOUBLE_EQ(a.Exempt, e.Exempt) << c.Name;
        EXPECT_DOUBLE_EQ(a.Sum, e.Sum) << c.Name;
        EXPECT_DOUBLE_EQ(a.Vat, e.Vat) << c.Name;
    }
}

TEST(ParentalFee, TermsByVariantAndTheRowSum)
{
    // The card carries all three terms in each case, so the variant alone decides which one
    // counts; a term that was not discarded would show in the sum.
    const struct
    {
        const char* Variant;
        double BasicFee, Days;
        double Percent, Fixed, Daily;  // of the child's card
        double Share, Sum;
    } cases[] = {
        {"0", 1200, 20, 50, 900, 85, 600, 600},   // a share of the basic fee, whatever the days
        {"1", 1200, 20, 50, 900, 85, 0, 900},     // a fixed sum
        {"2", 1200, 20, 50, 900, 85, 0, 1700},    // a daily rate over the days attended
        {"", 1200, 20, 50, 900, 85, 0, 0},        // no variant: no terms
        {"3", 1200, 20, 50, 900, 85, 0, 0},
    };
    for (const auto& c : cases) {
        // The order is terms, share, then sum. For variant "0" the kept 50 % of 1200 gives 600,
        // with the daily and fixed terms at 0; for "2" only 85 is kept, and 20 days give 1700.
        const auto t = TD2401DocForm::TermsOfVariant(QString::fromUtf8(c.Variant), c.Percent, c.Fixed, c.Daily);
        const double share = TD2401DocForm::Share(c.BasicFee, t.Percent);
        EXPECT_DOUBLE_EQ(share, c.Share) << c.Variant;
        EXPECT_DOUBLE_EQ(TD2401DocForm::RowSum(c.Days, t.Daily, share, t.Fixed), c.Sum) << c.Variant;
    }
    // A fixed sum of 900 with 10 % of 1200 typed later: 120 and 1020.
    EXPECT_DOUBLE_EQ(TD2401DocForm::RowSum(20, 0, TD2401DocForm::Share(1200, 10), 900), 1020);
}
