#include "platform/cds/uCdsTypes.h"
#include "platform/cds/uCdsProvider.h"
#include "platform/cds/uCdsCondition.h"
#include "platform/cds/uCdsFile.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uCdsTableModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <vector>

using namespace cds;

TEST(CdsValue, TextForms) {
    struct Case { Value v; const char *text; };
    const Case cases[] = {
        {Value(), ""},
        {Value(true), "1"},
        {Value(false), "0"},
        {Value(42), "42"},
        {Value(-7LL), "-7"},
        {Value(0.1), "0.1"},
        {Value(1000000.0), "1000000"},
        {Value(-2.5), "-2.5"},
        {Value(QDate(2008, 1, 31)), "31.01.2008"},
        {Value(QDateTime(QDate(2008, 1, 31), QTime(13, 5, 9))), "31.01.2008 13:05:09"},
        {Value("Ёлка"), "Ёлка"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.v.toString(), QString::fromUtf8(c.text));
}

// A floating-point number's text is QString::number's shortest fixed-point text of it, whatever
// the magnitude: the edges where the writing changes hands, the numbers whose last digit rounds
// a half, and a sweep over every magnitude with random digits.
TEST(CdsValue, FloatTextIsTheShortestFixedPointText) {
    const auto qt = [](double d) { return d == 0 ? QStringLiteral("0") : QString::number(d, 'f', QLocale::FloatingPointShortest); };
    std::vector<double> numbers = {0.1 + 0.2, 1.0 / 3, 2.675, 1.005, 0.005, 0.5, 1e-4, 9.999999999999999e-5, 1.0000000000000002e-4,
                                   1e15, 999999999999999.9, 999999999999999.875, 1e15 - 0.125, 123456789012.345, 4503599627370495.5,
                                   9007199254740993.0, 1e21, 1e22, 1e23, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                                   100, 1234567.125, 0.30000000000000004, 7.0, 1e-7};
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 50000; ++i) {
        // random bits of a double within the finite ones, and amounts in cents
        double d = 0;
        const std::uint64_t bits = next() & 0x7FEFFFFFFFFFFFFFull;
        std::memcpy(&d, &bits, sizeof d);
        numbers.push_back(d);
        numbers.push_back(double(std::int64_t(next() % 100000000000000ull)) / 100);
        numbers.push_back(std::ldexp(double(next() >> 11), int(next() % 120) - 100));
    }
    for (const double n : numbers)
        for (const double d : {n, -n})
            ASSERT_EQ(Value(d).toString(), qt(d)) << std::setprecision(17) << d;
    EXPECT_EQ(Value(-0.0).toString(), QStringLiteral("0"));
}
