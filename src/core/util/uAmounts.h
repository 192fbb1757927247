#pragma once
// Amounts and numbers in Russian words, the program's rounding, tax included in an amount,
// one-sided account balances and plain number texts.

#include <QString>
#include <functional>
#include <optional>

// The three forms of a unit: after 1, after 2 to 4, after 5 to 20 and 0 ("рубль", "рубля", "рублей").
struct TUnitForms
{
    QString One;
    QString Few;
    QString Many;
};

// The form index (0, 1, 2) of a word after the count n: last two digits 11..14 the third form,
// else by the last digit: 1 the first, 2..4 the second, 0 and 5..9 the third.
int PluralFormIndex(long long n);
const QString& PluralForm(long long n, const TUnitForms& forms);

// The words of 0..999, each followed by one blank; empty for 0.
QString HundredsInWords(int n, bool masculine);

// "Одна тысяча двести тридцать четыре рубля 56 копеек". A negative amount gives the empty text;
// an amount whose whole part is above 999 999 999 999 raises EDnError "Слишком большое число".
QString AmountInWords(bool masculine, const TUnitForms& unit, double amount, const TUnitForms& fraction);

// A number with up to three decimals in words without units ("Две целых пять десятых"); the same
// failures as AmountInWords. Without a fraction the text ends with a blank.
QString NumberInWords(double number);

// The value rounded to a multiple of 1/factor: halves away from zero for values >= 0, halves to
// the even multiple for negative values. A factor <= 0 leaves the value unchanged.
double RoundByFactor(int factor, double value);

// The tax contained in a gross amount at the rate in percent, rounded to hundredths.
double IncludedTaxAmount(double amount, double rate);

// The kind of an account (ACTIVITY_: 1 active, 2 passive, other active-passive), or nothing when
// the chart of accounts has no such account. The console installs the look-up over its chart.
using TAccountActivityLookup = std::function<std::optional<int>(int accountId)>;
TAccountActivityLookup SetAccountActivityLookup(TAccountActivityLookup lookup);

// Nets a debit/credit pair into the one-sided balance that the account's kind calls for. An id of
// 0, an account not in the chart, or no look-up installed leaves both values unchanged.
void CollapseAccountBalance(int accountId, double& debit, double& credit);
// The same for a known kind of account.
void CollapseBalanceByActivity(int activity, double& debit, double& credit);

// The value with that many decimals ('.' as the separator, no thousand separators), 15 significant
// digits; with drop set a whole value has no decimals.
QString FormatNumberPlain(int decimals, bool dropDecimalsOfWhole, double value);

// The value rounded half away from zero to hundredths, written as the number format "0.00" writes it
// ("-1234.50", "0.00": '.' as the separator, no grouping, a minus only where the rounded value is
// not zero).
QString TwoDecimalsText(double value);

// An amount in kopecks as "-1 234 567,89": thousands separated by blanks, a comma and two decimals.
QString GroupedKopecksText(qint64 kopecks);

// The text of a fixed-asset state code ("1" "В ЭКСПЛУАТАЦИИ"); empty for an unknown code.
QString AssetStateText(const QString& stateCode);
