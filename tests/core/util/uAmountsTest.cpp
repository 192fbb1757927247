/*
 * Checks helpers for money and numbers: amounts in Russian words, rounding, tax contained in a
 * gross amount, account balances, plain number texts and asset states. Most checks run a table of
 * inputs against expected values. The balance test also needs a lookup of account kinds, which is
 * shared state that it installs and then puts back. The last test has no expected texts of its
 * own: it compares the two-decimal writer with the general number formatter over more than 100,000
 * values.
 */
#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"
#include "platform/cds/uCdsTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <vector>

namespace {

// The forms go with one, with two to four, and with everything else. The last two digits decide
// before the last one does: 21 takes рубль and 3 takes рубля, but 11 takes рублей.
const TUnitForms Rouble{QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей")};
const TUnitForms Kopeck{QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек")};
const TUnitForms Hryvnia{QStringLiteral("гривна"), QStringLiteral("гривны"), QStringLiteral("гривен")};

// Shared by the table of amounts and the table of plain numbers.
struct WordsCase
{
    double Amount;
    const char* Text;
};

class AmountInWordsCases : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountInWordsCases, WritesRoubles)
{
    // The first argument is true for a masculine unit such as рубль and false for a feminine one
    // such as гривна.
    EXPECT_EQ(AmountInWords(true, Rouble, GetParam().Amount, Kopeck), QString::fromUtf8(GetParam().Text))
        << GetParam().Amount;
}

// Kopecks are written as two digits, and their word follows their own number: 01 копейка, 03
// копейки, 11 копеек. After a round thousand or million the unit takes its third form. Zero
// roubles are written out, while empty groups of three digits are passed over. The last case lies
// just under the limit of 1e12, from which an error is raised.
INSTANTIATE_TEST_SUITE_P(Table, AmountInWordsCases, ::testing::Values(
    WordsCase{1234.56, "Одна тысяча двести тридцать четыре рубля 56 копеек"},
    WordsCase{21.01, "Двадцать один рубль 01 копейка"},
    WordsCase{0, "Ноль рублей 00 копеек"},
    WordsCase{1000, "Одна тысяча рублей 00 копеек"},
    WordsCase{22000, "Двадцать две тысячи рублей 00 копеек"},
    WordsCase{11000000.5, "Одиннадцать миллионов рублей 50 копеек"},
    WordsCase{1000000000, "Один миллиард рублей 00 копеек"},
    WordsCase{2000000, "Два миллиона рублей 00 копеек"},
    WordsCase{11, "Одиннадцать рублей 00 копеек"},
    WordsCase{111000, "Сто одиннадцать тысяч рублей 00 копеек"},
    WordsCase{1001002.03, "Один миллион одна тысяча два рубля 03 копейки"},
    WordsCase{512.05, "Пятьсот двенадцать рублей 05 копеек"},
    WordsCase{0.11, "Ноль рублей 11 копеек"},
    WordsCase{3.22, "Три рубля 22 копейки"},
    WordsCase{1.999, "Один рубль 100 копеек"},
    WordsCase{999999999999.99,
              "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
              "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 99 копеек"}));

TEST(AmountInWords, GenderOfTheUnit)
{
    // Gender shows only in the words for one and two: одна and две here, один and два for roubles.
    EXPECT_EQ(AmountInWords(false, Hryvnia, 1, Kopeck), QStringLiteral("Одна гривна 00 копеек"));
    EXPECT_EQ(AmountInWords(false, Hryvnia, 22, Kopeck), QStringLiteral("Двадцать две гривны 00 копеек"));
    EXPECT_EQ(AmountInWords(true, Rouble, 2, Kopeck), QStringLiteral("Два рубля 00 копеек"));
    // Thousands are feminine whatever the unit.
    EXPECT_EQ(AmountInWords(true, Rouble, 1000, Kopeck), QStringLiteral("Одна тысяча рублей 00 копеек"));
}

TEST(AmountInWords, NegativeIsEmptyAndTooLargeRaises)
{
    EXPECT_EQ(AmountInWords(true, Rouble, -5, Kopeck), QString());
    // Even a hundredth below zero gives an empty text, so the sign counts although there are no
    // whole roubles. NaN is treated the same way.
    EXPECT_EQ(AmountInWords(true, Rouble, -0.01, Kopeck), QString());
    EXPECT_EQ(AmountInWords(true, Rouble, std::nan(""), Kopeck), QString());
    for (double big : {1000000000000.0, 1e300, std::numeric_limits<double>::infinity()}) {
        // The exception is caught by hand because its message is compared too; the failure line is
        // reached only if nothing was thrown.
        try {
            AmountInWords(true, Rouble, big, Kopeck);
            ADD_FAILURE() << "no error for " << big;
        } catch (const EDnError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Слишком большое число"));
        }
    }
    EXPECT_THROW(NumberInWords(1000000000000.0), EDnError);
}

class NumberInWordsCases : public ::testing::TestWithParam<WordsCase> {};

TEST_P(NumberInWordsCases, WritesNumbers)
{
    EXPECT_EQ(NumberInWords(GetParam().Amount), QString::fromUtf8(GetParam().Text)) << GetParam().Amount;
}

// The number of decimals picks the name of the fraction: 2.5 has tenths, 0.125 thousandths. With a
// fraction the whole part turns feminine, as in "одна целая". A whole number keeps a blank at its
// end, and a negative one gives an empty text.
INSTANTIATE_TEST_SUITE_P(Table, NumberInWordsCases, ::testing::Values(
    WordsCase{2.5, "Две целых пять десятых"},
    WordsCase{21.01, "Двадцать одна целая одна сотая"},
    WordsCase{11.11, "Одиннадцать целых одиннадцать сотых"},
    WordsCase{0.125, "Ноль целых сто двадцать пять тысячных"},
    WordsCase{1, "Один "},
    WordsCase{11000, "Одиннадцать тысяч "},
    WordsCase{0, "Ноль "},
    WordsCase{1000.5, "Одна тысяча целых пять десятых"},
    WordsCase{3.02, "Три целых две сотых"},
    WordsCase{-1, ""}));

struct RoundCase
{
    int Factor;
    double Value;
    double Result;
};

class RoundByFactorCases : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundByFactorCases, Rounds)
{
    const RoundCase& c = GetParam();
    EXPECT_EQ(RoundByFactor(c.Factor, c.Value), c.Result) << c.Factor << " " << c.Value;
}

// Positive halves go up, negative halves go to the even neighbour: 2.5 gives 3, but -2.5 gives -2
// and -3.5 gives -4. The factor sets the decimals, so 100 turns 0.125 into 12.5, then 13, then
// 0.13. Factor 0 returns the value as it is.
INSTANTIATE_TEST_SUITE_P(Table, RoundByFactorCases, ::testing::Values(
    RoundCase{1, 2.5, 3}, RoundCase{1, 3.5, 4}, RoundCase{1, -2.5, -2}, RoundCase{1, -3.5, -4},
    RoundCase{100, 0.125, 0.13}, RoundCase{100, -0.125, -0.12}, RoundCase{100, -0.375, -0.38},
    RoundCase{100, 1234.5649, 1234.56}, RoundCase{100, -1.004, -1.0}, RoundCase{10000, 0.18181818, 0.1818},
    RoundCase{1, 0.49, 0}, RoundCase{1, -0.6, -1}, RoundCase{0, 1.2345, 1.2345}));

// The tax is part of the gross amount, so the divisor is 100 plus the rate: 1000 * 20 / 120 is
// 166.666..., rounded to 166.67.
TEST(IncludedTaxAmount, TaxInsideAGrossAmount)
{
    EXPECT_EQ(IncludedTaxAmount(118.0, 18.0), 18.0);
    EXPECT_EQ(IncludedTaxAmount(1000.0, 20.0), 166.67);
    EXPECT_EQ(IncludedTaxAmount(0.0, 18.0), 0.0);
}

TEST(CollapseAccountBalance, ByKindOfAccount)
{
    // The setter returns the lookup that was in force before, which is kept so that it can be
    // restored.
    const TAccountActivityLookup previous = SetAccountActivityLookup([](int id) -> std::optional<int> {
        switch (id) {
        case 10: return 1; // active
        case 20: return 2; // passive
        case 30: return 3; // active-passive
        default: return std::nullopt;
        }
    });
    struct Case { int Id; double Debit, Credit, ResultDebit, ResultCredit; };
    // An active account keeps the difference on the debit side even when negative: 100 - 300 gives
    // -200. A passive one keeps it on the credit side in the same way. An active-passive account
    // puts it on the larger side, so it stays positive. Accounts that the lookup does not know
    // keep both sides.
    const Case cases[] = {
        {10, 100, 300, -200, 0}, {20, 100, 300, 0, 200}, {30, 100, 300, 0, 200},
        {10, 300, 100, 200, 0},  {20, 300, 100, 0, -200}, {30, 300, 100, 200, 0},
        {0, 100, 300, 100, 300}, {99, 100, 300, 100, 300},
    };
    for (const Case& c : cases) {
        // Both sides are passed by reference and overwritten, so each case works on copies.
        double debit = c.Debit, credit = c.Credit;
        CollapseAccountBalance(c.Id, debit, credit);
        EXPECT_EQ(debit, c.ResultDebit) << c.Id;
        EXPECT_EQ(credit, c.ResultCredit) << c.Id;
    }
    // Restored before the last check, which relies on the former lookup not knowing account 10.
    SetAccountActivityLookup(previous);
    double debit = 1, credit = 2;
    CollapseAccountBalance(10, debit, credit); // no chart: unchanged
    EXPECT_EQ(debit, 1);
    EXPECT_EQ(credit, 2);
}

TEST(FormatNumberPlain, Cases)
{
    struct Case { int Decimals; bool Drop; double Value; const char* Text; };
    // Drop removes the decimals only from whole numbers: 1234 stays bare, but 12.5 is still
    // "12.50". A negative value that rounds to zero loses its sign. Very large values keep 15
    // significant digits and are filled up with zeros, and small ones never turn to exponent form.
    const Case cases[] = {
        {2, true, 1234, "1234"},          {2, false, 1234.5, "1234.50"},
        {2, false, 1234567.891, "1234567.89"}, {2, false, 0.125, "0.13"},
        {2, false, 1.005, "1.00"},        {0, false, 2.5, "3"},
        {2, false, -1234.5, "-1234.50"},  {2, false, -0.001, "0.00"},
        {3, false, 0, "0.000"},           {2, true, 12.5, "12.50"},
        {2, false, 0.005, "0.01"},        {2, false, 99.995, "100.00"},
        {2, false, 123456789012345678.0, "123456789012346000.00"},
        {4, false, 1e-7, "0.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumberPlain(c.Decimals, c.Drop, c.Value), QString::fromUtf8(c.Text)) << c.Value;
}

// The whole text is the code: "11" is not read as "1". Unknown and empty codes give an empty text.
TEST(AssetStateText, Codes)
{
    EXPECT_EQ(AssetStateText(QStringLiteral("0")), QStringLiteral("В ЗАПАСЕ"));
    EXPECT_EQ(AssetStateText(QStringLiteral("3")), QStringLiteral("НА КАП.РЕМОНТЕ"));
    EXPECT_EQ(AssetStateText(QStringLiteral("7")), QStringLiteral("ЗА БАЛАНСОМ"));
    EXPECT_EQ(AssetStateText(QStringLiteral("8")), QString());
    EXPECT_EQ(AssetStateText(QString()), QString());
    EXPECT_EQ(AssetStateText(QStringLiteral("11")), QString());
}

// Zero gives no words at all, and the blank at the end lets the next word follow directly. The
// flag changes only one and two; двенадцать is the same for both genders.
TEST(HundredsInWords, Forms)
{
    EXPECT_EQ(HundredsInWords(0, true), QString());
    EXPECT_EQ(HundredsInWords(101, true), QStringLiteral("сто один "));
    EXPECT_EQ(HundredsInWords(212, false), QStringLiteral("двести двенадцать "));
    EXPECT_EQ(HundredsInWords(340, true), QStringLiteral("триста сорок "));
    EXPECT_EQ(HundredsInWords(2, false), QStringLiteral("две "));
}

} // namespace

// Two decimals written as the number format "0.00" writes them, for every kind of value: halves
// on both sides of zero, values that round to zero, the largest values written digit by digit
// and those above them, infinities and NaN.
TEST(TwoDecimalsText, WritesWhatTheNumberFormatWrites)
{
    const QString format = QStringLiteral("0.00");
    std::vector<double> values = {0.0,         -0.0,        0.004,        -0.004,      0.005,       -0.005,
                                  0.0049999,   -0.0049999,  0.015,        -0.015,      1.005,       -1.005,
                                  2.675,       -2.675,      1.125,        -1.125,      0.125,       0.995,
                                  -0.995,      9.995,       99.995,       999.995,     1e-300,      -1e-300,
                                  123.456,     -123.456,    1234567.89,   -1234567.891, 1e9 + 0.005, 4503599627370.495,
                                  9999999999999.99, -9999999999999.99, 9999999999999.995, 1e13, -1e13, 1e13 + 0.125,
                                  2.5e13,      7.0e13 + 0.01, 1e15,        -1e15,       1e16 + 2,    1e20,
                                  -1e20,       1e300,       -1e300,       std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(), std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Every half of a hundredth up to 100 and around the thousands, both signs.
    for (int i = 0; i <= 20000; ++i) {
        // Steps of 0.005 alternate between whole hundredths and exact decimal halves: i = 2 gives
        // 0.01 and i = 3 gives 0.015.
        values.push_back(i / 200.0);
        values.push_back(-i / 200.0);
        values.push_back(123456.0 + i / 200.0);
    }
    // Values of every size, as they come from sums and products.
    std::uint64_t seed = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        // These three shifts form a xorshift generator. Its state must not start at zero, or it
        // would stay zero; the fixed start gives the same values in each run.
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const double unit = double(seed % 1000000007ull) / 1000000007.0;
        // The exponent runs from -3 to 15, so the values fall on both sides of 1e13. The cast to
        // int comes before the subtraction, because an unsigned remainder below 3 would wrap
        // round.
        const double v = unit * std::pow(10.0, int(seed % 19) - 3);
        values.push_back((seed & 1) ? -v : v);
        values.push_back(std::round(v * 100.0) / 100.0);
        // Rounding to thousandths often leaves a final 5, which is the hard case for two decimals.
        values.push_back(std::round(v * 1000.0) / 1000.0);
    }
    // Stops at the first difference and prints the value with 20 digits, enough to recover the
    // exact double.
    for (const double v : values)
        ASSERT_EQ(TwoDecimalsText(v).toStdString(), cds::FormatNumber(v, format).toStdString()) << std::setprecision(20) << v;
}
