// Live formatting of typed numbers.
#include "shell/console/uNumericInput.h"

#include <gtest/gtest.h>

namespace {

// Sets no Maximum, so a test that needs a limit adds it to the returned field.
TNumericFieldInfo Amount(int decimals)
{
    TNumericFieldInfo f;
    f.Name = QStringLiteral("SUMMA_");
    f.IsFloat = true;
    f.Precision = decimals;
    return f;
}

// Types the characters one by one at the caret, as an edit would, formatting after each key.
TNumericInputState Type(const TNumericFieldInfo& field, const QString& keys, TNumericInputState state = {})
{
    for (const QChar key : keys) {
        state.Text.insert(state.Caret, key);
        ++state.Caret;
        // The formatted text and caret are the input for the next key, so a misplaced caret would
        // put the following digits in the wrong place.
        state = FormatNumericText(state, field, QLatin1Char('.'), QLatin1Char(' '));
    }
    return state;
}

}  // namespace

TEST(NumericInput, DigitsOfAnAmountGetSeparatorsAndDecimals)
{
    const TNumericInputState s = Type(Amount(2), QStringLiteral("1234"));
    EXPECT_EQ(s.Text, QStringLiteral("1 234.00"));
    EXPECT_EQ(s.Caret, 5);   // behind the 4
    const TNumericInputState m = Type(Amount(2), QStringLiteral("1234567"));
    EXPECT_EQ(m.Text, QStringLiteral("1 234 567.00"));
    // "1 234 567" is nine characters, so the caret stays before the decimal point although the
    // decimals were added behind it.
    EXPECT_EQ(m.Caret, 9);
}

TEST(NumericInput, SecondSeparatorAndInnerMinusAreIgnored)
{
    TNumericInputState s{QStringLiteral("12.5.0"), 4};
    s = FormatNumericText(s, Amount(2), QLatin1Char('.'), QLatin1Char(' '));
    EXPECT_EQ(s.Text, QStringLiteral("12.50"));
    s = FormatNumericText({QStringLiteral("-12-3.00"), 4}, Amount(2), QLatin1Char('.'), QLatin1Char(' '));
    EXPECT_EQ(s.Text, QStringLiteral("-123.00"));
    // A lone minus gets no zeros or decimals, so a negative number can be started.
    s = FormatNumericText({QStringLiteral("-"), 1}, Amount(2), QLatin1Char('.'), QLatin1Char(' '));
    EXPECT_EQ(s.Text, QStringLiteral("-"));
    // A digit typed into full decimals is dropped.
    s = FormatNumericText({QStringLiteral("12.345"), 6}, Amount(2), QLatin1Char('.'), QLatin1Char(' '));
    EXPECT_EQ(s.Text, QStringLiteral("12.34"));
}

TEST(NumericInput, ValuesAboveTheMaximumAreCutBack)
{
    TNumericFieldInfo f = Amount(2);
    f.Maximum = 2000;
    TNumericInputState s = Type(f, QStringLiteral("1234"));
    EXPECT_EQ(s.Text, QStringLiteral("1 234.00"));
    // Behind the leading 1, so the 5 typed next makes 15234, which is above 2000.
    s.Caret = 1;
    s = Type(f, QStringLiteral("5"), s);   // 15 234.00 is too much: cut behind the typed digit
    EXPECT_EQ(s.Text, QStringLiteral("15"));
    EXPECT_EQ(s.Caret, 1);
    TNumericFieldInfo i;
    i.Name = QStringLiteral("KOL_");
    i.Maximum = 500;
    // The cut goes by width, not value: 501 is still above 500 but stays, as it has three digits
    // like the maximum.
    s = FormatNumericText({QStringLiteral("5012"), 3}, i, QLatin1Char('.'), QLatin1Char(' '));
    EXPECT_EQ(s.Text, QStringLiteral("501"));
    s = FormatNumericText({QStringLiteral("9012"), 3}, i, QLatin1Char('.'), QLatin1Char(' '));
    EXPECT_EQ(s.Text, QStringLiteral("901"));   // still too much: cut to the maximum's width (3)
}

TEST(NumericInput, AccountFieldsAreLeftAlone)
{
    // Only the name differs from an amount field, which would turn the same digits into "1
    // 234.00".
    TNumericFieldInfo f = Amount(2);
    f.Name = QStringLiteral("IDACC_");
    const TNumericInputState s = FormatNumericText({QStringLiteral("1234"), 4}, f, QLatin1Char('.'), QLatin1Char(' '));
    EXPECT_EQ(s.Text, QStringLiteral("1234"));
}

TEST(NumericInput, NumbersWithSeparators)
{
    // The third decimal is rounded away, and the separators are the caller's, here a comma and a
    // no-break space.
    EXPECT_EQ(FormatNumberWithSeparators(1234567.891, 2, QLatin1Char(','), QChar(0xA0)),
              QStringLiteral("1\u00A0234\u00A0567,89"));
    EXPECT_EQ(FormatNumberWithSeparators(-5, 0, QLatin1Char('.'), QLatin1Char(' ')), QStringLiteral("-5"));
    // Rounds to zero, and the minus must go with it: "-0.00" would be wrong.
    EXPECT_EQ(FormatNumberWithSeparators(-0.001, 2, QLatin1Char('.'), QLatin1Char(' ')), QStringLiteral("0.00"));
}
