/*
 * Feeds formula texts to one evaluator class and checks what it reports: an error code, an error
 * position, whether the text was logical, and the number or truth value. Three tables cover
 * arithmetic, faults and logical expressions, with a new evaluator for each case. The separate
 * tests reuse one evaluator for several texts, because the results of an earlier SetText can
 * outlive a later one. The closing test sends random texts and checks only the limits that hold
 * for whatever comes out.
 */
#include "core/formula/FormulUtil.h"
#include "core/formula/UserFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

struct ArithmeticCase
{
    const char* Text;
    long double Value;
};

class FormulaArithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(FormulaArithmetic, GivesValue)
{
    const ArithmeticCase& c = GetParam();
    TFormula f;
    f.SetText(QString::fromUtf8(c.Text));
    EXPECT_EQ(f.ErrorCode(), 0) << c.Text;
    // Position 0 means that no place in the text is to blame; positions of faults count from 1.
    EXPECT_EQ(f.ErrorPosition(), 0) << c.Text;
    EXPECT_FALSE(f.IsLogical()) << c.Text;
    // Both sides are narrowed to double before comparing. From 8 upwards neighbouring doubles lie
    // more than 1e-15 apart, so larger results such as 1001 must match exactly, while results near
    // 1 may differ in the last digits.
    EXPECT_NEAR(double(f.Value()), double(c.Value), 1e-15) << c.Text;
}

// Point and comma both serve as decimal separator, and blanks inside a number are skipped, so "1
// 000 + 1" is 1001. Equal operators run from left to right: 8/4/2 is 1, not 4. A minus sign may
// open a text or a bracket, names may be in either case, LOG is the decimal logarithm, and an
// empty text counts as 0 without an error.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaArithmetic, ::testing::Values(
    ArithmeticCase{"2+3*4", 14},
    ArithmeticCase{"(2+3)*4", 20},
    ArithmeticCase{"8/4/2", 1},
    ArithmeticCase{"10-4-3", 3},
    ArithmeticCase{"-5*2", -10},
    ArithmeticCase{"2*(-3)", -6},
    ArithmeticCase{"1,5+1.5", 3},
    ArithmeticCase{".5", 0.5},
    ArithmeticCase{"5.", 5},
    ArithmeticCase{"sin(ПИ/2)", 1},
    ArithmeticCase{"Sin( пи / 2 )", 1},
    ArithmeticCase{"ПИ", std::numbers::pi_v<long double>},
    ArithmeticCase{"ПИ(7)", std::numbers::pi_v<long double>},
    ArithmeticCase{"NULL(5)", 0},
    ArithmeticCase{"КОРЕНЬ(16)+SQRT(9)", 7},
    ArithmeticCase{"LOG(1000)", 3},
    ArithmeticCase{"LN(ЭКСП(2))", 2},
    ArithmeticCase{"КОСИНУС(0)*COS(0)", 1},
    ArithmeticCase{"TG(0)", 0},
    ArithmeticCase{"CTG(ПИ/4)", 1},
    ArithmeticCase{"1 000 + 1", 1001},
    ArithmeticCase{"100*(0,18/(1+0,18))", 100 * (0.18L / 1.18L)},
    ArithmeticCase{"-(2+3)", -5},
    ArithmeticCase{"", 0},
    ArithmeticCase{"((((7))))", 7}));

struct ErrorCase
{
    const char* Text;
    int Code;
    int Position;
};

class FormulaErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormulaErrors, ReportsCodeAndPosition)
{
    const ErrorCase& c = GetParam();
    TFormula f;
    f.SetText(QStringLiteral("7")); // a previous value that an arithmetic error must clear
    f.SetText(QString::fromUtf8(c.Text));
    EXPECT_EQ(f.ErrorCode(), c.Code) << c.Text;
    EXPECT_EQ(f.ErrorPosition(), c.Position) << c.Text;
    // After code 1 the value is still the 7 set above, so that code is left out; the other faults
    // in the table must reset an arithmetic result to 0.
    if (!f.IsLogical() && c.Code != 1)
        EXPECT_EQ(f.Value(), 0) << c.Text;
    // A faulty logical text must read as false. Its number is not checked, since logical texts
    // leave the arithmetic result alone.
    if (f.IsLogical())
        EXPECT_FALSE(f.LogicalResult()) << c.Text;
}

// The position is the one-based character where the fault shows: in "2*-3" the minus is character
// 3, in "ABC(1)" the bracket after the unknown name is character 4. When the text ends too early
// it is the last character, as in "1+" with 2. Faults met while calculating, such as 1/0, have
// code 8 and position 0.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaErrors, ::testing::Values(
    ErrorCase{"2*-3", 6, 3},
    ErrorCase{"+5", 6, 1},
    ErrorCase{"1+", 6, 2},
    ErrorCase{"(1+)", 6, 4},
    ErrorCase{"1.2.3", 3, 4},
    ErrorCase{"КОРЕНЬ(-1)", 8, 0},
    ErrorCase{"LN(0)", 8, 0},
    ErrorCase{"1/0", 8, 0},
    ErrorCase{"1/(2-2)", 8, 0},
    ErrorCase{"CTG(0)", 8, 0},
    ErrorCase{"ЭКСП(100000)", 8, 0},
    ErrorCase{"ABC(1)", 2, 4},
    ErrorCase{"ABC", 2, 3},
    ErrorCase{"SIN.5", 2, 4},
    ErrorCase{"2(3)", 4, 2},
    ErrorCase{"2 ПИ", 4, 3},
    ErrorCase{"(1)2", 4, 4},
    ErrorCase{"(1+2", 5, 4},
    ErrorCase{"1+2)", 5, 4},
    ErrorCase{"1 & 2", 1, 3},
    ErrorCase{"{1}", 1, 1},
    ErrorCase{"1<2<3", 7, 4},
    ErrorCase{"1<2 И", 7, 5},
    ErrorCase{"НЕ НЕ", 7, 5},
    ErrorCase{"1 <= 2 ИЛИ 3", 7, 12},
    ErrorCase{"И 1<2", 7, 1},
    ErrorCase{"1 > ABC(2)", 2, 8},
    ErrorCase{"1<>2 И 3 >= 1+", 6, 14},
    ErrorCase{"(1<2) И ((3>4)5)", 7, 15},
    ErrorCase{"1 + 2 * * 3", 6, 9}));

TEST(Formula, BlanksBeforeAFaultCountInThePosition)
{
    TFormula f;
    // The last plus is the twelfth character with all blanks counted; without them it would be the
    // fourth.
    f.SetText(QStringLiteral("   1 +   2 +"));
    EXPECT_EQ(f.ErrorCode(), 6);
    EXPECT_EQ(f.ErrorPosition(), 12);
    // The bracket after the unknown name is the seventh character, counting the two leading blanks
    // and the one before it.
    f.SetText(QStringLiteral("  ABC (1)"));
    EXPECT_EQ(f.ErrorCode(), 2);
    EXPECT_EQ(f.ErrorPosition(), 7);
}

struct LogicalCase
{
    const char* Text;
    bool Result;
};

class FormulaLogical : public ::testing::TestWithParam<LogicalCase> {};

TEST_P(FormulaLogical, GivesTruth)
{
    const LogicalCase& c = GetParam();
    TFormula f;
    f.SetText(QString::fromUtf8(c.Text));
    EXPECT_EQ(f.ErrorCode(), 0) << c.Text;
    EXPECT_TRUE(f.IsLogical()) << c.Text;
    EXPECT_EQ(f.LogicalResult(), c.Result) << c.Text;
}

// НЕ covers the whole comparison after it, so "НЕ 1 > 2" negates 1 > 2 and is true. The case
// 0.1+0.2=0.3 must hold, although the same sum compared in plain doubles would be unequal.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaLogical, ::testing::Values(
    LogicalCase{"1 < 2 И 3 > 4", false},
    LogicalCase{"1 < 2 ИЛИ 3 > 4", true},
    LogicalCase{"НЕ 1 > 2", true},
    LogicalCase{"НЕ НЕ 1 > 2", false},
    LogicalCase{"1 < 2 И НЕ 3 > 4", true},
    LogicalCase{"1 > 2 ИЛИ НЕ (3 > 4)", true},
    LogicalCase{"НЕ(1>2 ИЛИ 2>1)", false},
    LogicalCase{"0.1+0.2=0.3", true},
    LogicalCase{"1<=1", true},
    LogicalCase{"1 >= 2", false},
    LogicalCase{"1<>1", false},
    LogicalCase{"2*3 = 6 И (1>2 ИЛИ 5/5=1)", true},
    LogicalCase{"1>2 ИЛИ 1>2 ИЛИ 3>2", true},
    LogicalCase{"1<2 И 2<3 И 3<2", false},
    LogicalCase{"sin(0)=0", true}));

// The evaluator holds a number and a truth value side by side, and a text without faults writes
// only the one of its own kind: "1<2" leaves the 4 in place, and "3*3" leaves the earlier true.
TEST(Formula, OtherResultKeepsItsValue)
{
    TFormula f;
    f.SetText(QStringLiteral("2+2"));
    f.SetText(QStringLiteral("1<2"));
    EXPECT_TRUE(f.LogicalResult());
    EXPECT_EQ(f.Value(), 4);
    f.SetText(QStringLiteral("3*3"));
    EXPECT_TRUE(f.LogicalResult());
    EXPECT_EQ(f.Value(), 9);
    // A pre-pass error changes neither result.
    f.SetText(QStringLiteral("1 $ 2"));
    EXPECT_EQ(f.ErrorCode(), 1);
    EXPECT_EQ(f.Value(), 9);
    EXPECT_TRUE(f.LogicalResult());
}

TEST(Formula, CapacitiesGiveErrorNine)
{
    TFormula f;
    // Within the capacities: 200 numbers added.
    QString sum = QStringLiteral("1");
    // The text already holds one number, so 199 rounds make 200. The three added further down make
    // 203 numbers and 202 operations.
    for (int i = 1; i < 200; ++i)
        sum += QStringLiteral("+1");
    f.SetText(sum);
    EXPECT_EQ(f.ErrorCode(), 0);
    EXPECT_EQ(f.Value(), 200);
    // Beyond the numbers and operations.
    f.SetText(sum + QStringLiteral("+1+1+1"));
    EXPECT_EQ(f.ErrorCode(), 9);
    EXPECT_EQ(f.ErrorPosition(), 0);
    EXPECT_EQ(f.Value(), 0);
    // Beyond the stack: right-nested sums keep every left operand pending.
    QString nested;
    // Twelve levels leave twelve left operands waiting besides the innermost 1, thirteen values at
    // once. The nine levels tried next need ten, which is also their sum.
    for (int i = 0; i < 12; ++i)
        nested += QStringLiteral("1+(");
    nested += QStringLiteral("1") + QString(12, u')');
    f.SetText(nested);
    EXPECT_EQ(f.ErrorCode(), 9);
    // Ten pending values still fit.
    QString fits;
    for (int i = 0; i < 9; ++i)
        fits += QStringLiteral("1+(");
    fits += QStringLiteral("1") + QString(9, u')');
    f.SetText(fits);
    EXPECT_EQ(f.ErrorCode(), 0);
    EXPECT_EQ(f.Value(), 10);
    // Nesting far beyond the limit.
    f.SetText(QString(300, u'(') + QStringLiteral("1") + QString(300, u')'));
    EXPECT_EQ(f.ErrorCode(), 9);
    // A text longer than positions can count.
    f.SetText(QString(70000, u'1'));
    EXPECT_EQ(f.ErrorCode(), 9);
    // A number beyond the floating range.
    f.SetText(QString(6000, u'9'));
    // 6000 nines come near 1e6000, above the 1.2e4932 or so that an 80-bit long double can hold.
    // That is a range fault, code 8, and not a capacity fault.
    EXPECT_EQ(f.ErrorCode(), 8);
    // Overflow of a product.
    f.SetText(QStringLiteral("ЭКСП(11000)*ЭКСП(11000)"));
    // Each factor fits by itself, near 1e4777, but the product would be near 1e9554.
    EXPECT_EQ(f.ErrorCode(), 8);
}

TEST(Formula, ErrorTexts)
{
    EXPECT_EQ(TFormula::ErrorText(1), QStringLiteral(" Недопустимый символ!"));
    EXPECT_EQ(TFormula::ErrorText(5), QStringLiteral(" Утеряны скобки!"));
    EXPECT_EQ(TFormula::ErrorText(8), QStringLiteral(" Авария! ОДЗ одной из функций превышено...!"));
    EXPECT_EQ(TFormula::ErrorText(9), QStringLiteral(" Слишком сложное выражение!"));
    EXPECT_TRUE(TFormula::ErrorText(0).isEmpty());
}

TEST(UserFunctions, LooksUpExactNames)
{
    EXPECT_NE(FindUserFunction(QStringLiteral("СИНУС")), nullptr);
    // The lookup itself tells upper from lower case, although formula texts may use either.
    EXPECT_EQ(FindUserFunction(QStringLiteral("синус")), nullptr);
    EXPECT_EQ(FindUserFunction(QStringLiteral("TAN")), nullptr);
    // ПИ is stored as a function of one argument, which it ignores: 123 still gives pi.
    EXPECT_EQ(FindUserFunction(QStringLiteral("ПИ"))(123), std::numbers::pi_v<long double>);
}

// Random texts over the evaluator's alphabet never crash and always give a defined outcome.
TEST(Formula, RandomTextsNeverCrash)
{
    const QString alphabet = QStringLiteral("0123456789.,+-*/()<>= ИЛНЕПSINCOGTabc&{$ КОРЕНЬ");
    // The fixed seed repeats the same texts in every run, so a failure can be reproduced.
    std::mt19937 random(20261214);
    TFormula f;
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 39, so empty texts are tried too.
        const int length = int(random() % 40);
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet[int(random() % alphabet.size())];
        f.SetText(text);
        ASSERT_LE(f.ErrorCode(), 9) << qPrintable(text);
        ASSERT_LE(int(f.ErrorPosition()), int(text.size())) << qPrintable(text);
        // An arithmetic text without an error must give a finite number; an overflow has to
        // surface as an error code instead.
        if (f.ErrorCode() == 0 && !f.IsLogical())
            ASSERT_TRUE(std::isfinite(f.Value())) << qPrintable(text);
    }
}

} // namespace
