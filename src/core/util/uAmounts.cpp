/*
 * Turns numbers into printed text and does the small rounding and balance arithmetic around it.
 * Amounts and plain numbers in words share one path: the whole part is range-checked and split
 * into groups of three digits, each group is spelled with its scale or unit word in the matching
 * plural form, and the text is recapitalised at the end. The one piece of shared state is the
 * account activity lookup, which must be installed before balances can be collapsed by account id.
 */
#include "core/util/uAmounts.h"

#include "core/util/uExceptions.h"
#include "platform/cds/uCdsTypes.h"

#include <algorithm>
#include <cmath>

namespace uAmounts {

// Indexed by digit minus one, so a zero digit must be skipped before the table is read.
const QString UnitsMasculine[9] = {
    QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три"),
    QStringLiteral("четыре"), QStringLiteral("пять"), QStringLiteral("шесть"),
    QStringLiteral("семь"), QStringLiteral("восемь"), QStringLiteral("девять")};
const QString UnitsFeminine[9] = {
    QStringLiteral("одна"), QStringLiteral("две"), QStringLiteral("три"),
    QStringLiteral("четыре"), QStringLiteral("пять"), QStringLiteral("шесть"),
    QStringLiteral("семь"), QStringLiteral("восемь"), QStringLiteral("девять")};
const QString Teens[9] = {
    QStringLiteral("одиннадцать"), QStringLiteral("двенадцать"), QStringLiteral("тринадцать"),
    QStringLiteral("четырнадцать"), QStringLiteral("пятнадцать"), QStringLiteral("шестнадцать"),
    QStringLiteral("семнадцать"), QStringLiteral("восемнадцать"), QStringLiteral("девятнадцать")};
const QString Tens[9] = {
    QStringLiteral("десять"), QStringLiteral("двадцать"), QStringLiteral("тридцать"),
    QStringLiteral("сорок"), QStringLiteral("пятьдесят"), QStringLiteral("шестьдесят"),
    QStringLiteral("семьдесят"), QStringLiteral("восемьдесят"), QStringLiteral("девяносто")};
const QString Hundreds[9] = {
    QStringLiteral("сто"), QStringLiteral("двести"), QStringLiteral("триста"),
    QStringLiteral("четыреста"), QStringLiteral("пятьсот"), QStringLiteral("шестьсот"),
    QStringLiteral("семьсот"), QStringLiteral("восемьсот"), QStringLiteral("девятьсот")};

// Scale words by group: index 1 thousands, 2 millions, 3 milliards.
const TUnitForms Scales[4] = {
    {},
    {QStringLiteral("тысяча"), QStringLiteral("тысячи"), QStringLiteral("тысяч")},
    {QStringLiteral("миллион"), QStringLiteral("миллиона"), QStringLiteral("миллионов")},
    {QStringLiteral("миллиард"), QStringLiteral("миллиарда"), QStringLiteral("миллиардов")},
};

// Twelve digits are what the four groups can hold; a larger value would leave a top group above
// 999, for which HundredsInWords gives empty text.
constexpr long long MaxWhole = 999999999999LL;
const long long GroupDivisors[4] = {1LL, 1000LL, 1000000LL, 1000000000LL};

// The whole part of an amount or number for the words routines; raises above the maximum.
long long WholePart(double value)
{
    const double whole = std::trunc(value);
    // The negated comparison also stops NaN, before a cast that would be undefined for it.
    if (!(whole <= double(MaxWhole)))
        throw EDnError(QStringLiteral("Слишком большое число"));
    return static_cast<long long>(whole);
}

// The lower-case text with its first letter in capitals.
QString Capitalised(const QString& text)
{
    QString result = text.toLower();
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

TAccountActivityLookup& ActivityLookup()
{
    static TAccountActivityLookup lookup;
    return lookup;
}

// Groups of three digits from the milliards down: text and the last (units) group.
// unitForms: the unit words of an amount (nullptr: plain number, zero groups add nothing).
QString GroupsInWords(long long whole, bool lastMasculine, const TUnitForms* unitForms)
{
    QString text;
    long long rest = whole;
    for (int g = 3; g >= 0; --g) {
        const long long group = rest / GroupDivisors[g];
        rest %= GroupDivisors[g];
        if (group != 0) {
            // Thousands are feminine in Russian (одна тысяча), millions and milliards masculine;
            // only the last group follows the caller's gender.
            const bool masculine = g == 0 ? lastMasculine : g >= 2;
            text += HundredsInWords(int(group), masculine);
            if (g > 0)
                text += PluralForm(group, Scales[g]) + u' ';
            else if (unitForms)
                text += PluralForm(group, *unitForms) + u' ';
        } else if (rest == 0 && unitForms && g < 3) {
            // Nothing remains after a zero group: the unit in the form after 5.
            text += unitForms->Many + u' ';
            // Going on would add the unit word again at the next zero group: 1000000 has two of
            // them.
            break;
        }
    }
    return text;
}

} // namespace uAmounts

// Index 0 goes with 1, index 1 with 2 to 4, index 2 with the rest. The teens are tested first
// because their last digit would mislead: 21 gives 0 and 22 gives 1, but 11 and 112 give 2.
int PluralFormIndex(long long n)
{
    n = n < 0 ? -n : n;
    const long long lastTwo = n % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return 2;
    const long long last = n % 10;
    if (last == 1)
        return 0;
    if (last >= 2 && last <= 4)
        return 1;
    return 2;
}

const QString& PluralForm(long long n, const TUnitForms& forms)
{
    switch (PluralFormIndex(n)) {
    case 0: return forms.One;
    case 1: return forms.Few;
    default: return forms.Many;
    }
}

// Each word ends in a space, so pieces join without separators. Zero and numbers outside 0 to 999
// give empty text.
QString HundredsInWords(int n, bool masculine)
{
    using namespace uAmounts;
    QString text;
    if (n < 0 || n > 999)
        return text;
    if (n / 100 != 0)
        text += Hundreds[n / 100 - 1] + u' ';
    const int tens = n % 100;
    // A teen word replaces both tens and units, hence the early return. Ten itself is not a teen
    // and comes from Tens.
    if (tens >= 11 && tens <= 19)
        return text + Teens[tens - 11] + u' ';
    if (tens / 10 != 0)
        text += Tens[tens / 10 - 1] + u' ';
    const QString* units = masculine ? UnitsMasculine : UnitsFeminine;
    if (n % 10 != 0)
        text += units[n % 10 - 1] + u' ';
    return text;
}

// A negative amount or NaN gives empty text. Example: 21.05 splits into 21 and 5, so the unit
// takes its One form and the fraction is written as 05 with its Many form.
QString AmountInWords(bool masculine, const TUnitForms& unit, double amount, const TUnitForms& fraction)
{
    using namespace uAmounts;
    if (!(amount >= 0))
        return {};
    const long long whole = WholePart(amount);
    // The binary product can fall just short of the hundredth: cutting instead of rounding would
    // make 28 of 0.29.
    const long long kopecks = static_cast<long long>(std::nearbyint((amount - double(whole)) * 100.0));

    QString text;
    if (whole == 0)
        text = QStringLiteral("Ноль ") + unit.Many + u' ';
    else
        text = GroupsInWords(whole, masculine, &unit);

    if (kopecks == 0)
        text += QStringLiteral("00 ") + fraction.Many;
    else
        text += QStringLiteral("%1 ").arg(kopecks, 2, 10, QLatin1Char('0')) + PluralForm(kopecks, fraction);
    return Capitalised(text);
}

QString NumberInWords(double number)
{
    using namespace uAmounts;
    if (!(number >= 0))
        return {};
    const long long whole = WholePart(number);
    const long long r = static_cast<long long>(std::nearbyint((number - double(whole)) * 1000.0));

    // A number with a fraction agrees with the feminine "целая", one without is masculine: 1 gives
    // "Один", 1.5 gives "Одна целая пять десятых".
    QString text = whole == 0 ? QStringLiteral("Ноль ") : GroupsInWords(whole, r == 0, nullptr);
    if (r != 0) {
        text += (PluralFormIndex(whole % 1000) == 0 ? QStringLiteral("целая") : QStringLiteral("целых"))
                + u' ';
        long long part = r;
        QString one, many;
        // The thousandths are reduced to the coarsest unit that holds them exactly: 1.25 has r =
        // 250, read as 25 hundredths; r = 500 is read as 5 tenths.
        if (r % 100 == 0) {
            part = r / 100;
            one = QStringLiteral("десятая");
            many = QStringLiteral("десятых");
        } else if (r % 10 == 0) {
            part = r / 10;
            one = QStringLiteral("сотая");
            many = QStringLiteral("сотых");
        } else {
            one = QStringLiteral("тысячная");
            many = QStringLiteral("тысячных");
        }
        // r is 1000 when the fraction rounds up to a whole: ten tenths.
        text += HundredsInWords(int(part), false) + (PluralFormIndex(part) == 0 ? one : many);
    }
    return Capitalised(text);
}

// The factor is the number of steps in a unit, so 100 rounds to hundredths; zero or less leaves
// the value as it is. Positive halves go up, negative ones to the even step in the default
// rounding mode: with factor 1, 2.5 gives 3 and -2.5 gives -2.
double RoundByFactor(int factor, double value)
{
    if (factor <= 0)
        return value;
    const double p = value * double(factor);
    const double n = value >= 0 ? std::trunc(p + 0.5) : std::nearbyint(p);
    return n / double(factor);
}

// The tax is already inside the amount, which therefore stands for 100 + rate percent: 120 at rate
// 20 gives 120 / 120 * 20 = 20.
double IncludedTaxAmount(double amount, double rate)
{
    return RoundByFactor(100, amount / (100.0 + rate) * rate);
}

TAccountActivityLookup SetAccountActivityLookup(TAccountActivityLookup lookup)
{
    TAccountActivityLookup previous = std::move(uAmounts::ActivityLookup());
    uAmounts::ActivityLookup() = std::move(lookup);
    return previous;
}

// Both sides stay untouched for account 0, without an installed lookup, or when the lookup returns
// no activity.
void CollapseAccountBalance(int accountId, double& debit, double& credit)
{
    if (accountId == 0 || !uAmounts::ActivityLookup())
        return;
    const std::optional<int> activity = uAmounts::ActivityLookup()(accountId);
    if (!activity)
        return;
    CollapseBalanceByActivity(*activity, debit, credit);
}

// The smaller side is first taken off the larger, leaving one side zero. Activity 1 then forces
// the net onto debit and 2 onto credit, negative if need be: debit 30 and credit 100 net to credit
// 70, which activity 1 turns into debit -70. With another activity the net stays where it is.
void CollapseBalanceByActivity(int activity, double& debit, double& credit)
{
    if (debit >= credit) {
        debit -= credit;
        credit = 0;
    } else {
        credit -= debit;
        debit = 0;
    }
    if (activity == 1) {
        debit -= credit;
        credit = 0;
    } else if (activity == 2) {
        credit -= debit;
        debit = 0;
    }
}

QString FormatNumberPlain(int decimals, bool dropDecimalsOfWhole, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    decimals = std::max(0, decimals);
    if (dropDecimalsOfWhole && value == std::trunc(value))
        decimals = 0;

    // 18 significant digits of the exact value, rounded half away from zero once, to 15
    // significant digits or to the decimals, whichever is fewer.
    const QString e = QString::number(std::fabs(value), 'e', 17); // d.ddddddddddddddddde±x
    // Without point and exponent 18 bare digits remain; pointPos tells where the point falls among
    // them and is zero or negative for nonzero values below 1.
    QByteArray digits = (e.left(1) + e.mid(2, 17)).toLatin1();
    int pointPos = e.mid(e.indexOf(u'e') + 1).toInt() + 1; // digits before the point
    if (value == 0)
        pointPos = 1;
    const int keep = std::min(15, pointPos + decimals);
    // The first significant digit then lies at least two places past the last one shown, so
    // rounding cannot reach it.
    if (keep < 0) {
        digits.clear();
    } else {
        // The first dropped digit alone decides. A keep of 0 is valid: 0.05 at one decimal keeps
        // no digit, rounds up and becomes 0.1.
        const bool up = keep < digits.size() && digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0)
                ++digits[i];
            else {
                // The carry ran through all kept digits, so the number gains a place: 9.99 at one
                // decimal keeps 99, which becomes 100 with pointPos 2, printed as 10.0.
                digits.prepend('1');
                ++pointPos;
            }
        }
    }
    // Place the kept digits against the decimal point.
    QString whole, fraction;
    for (int i = 0; i < pointPos; ++i)
        whole += i < digits.size() ? QChar(digits[i]) : QChar(u'0');
    for (int i = 0; i < decimals; ++i) {
        // A negative index is a zero between the point and the first digit.
        const int d = pointPos + i;
        fraction += d >= 0 && d < digits.size() ? QChar(digits[d]) : QChar(u'0');
    }
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString text = decimals > 0 ? whole + u'.' + fraction : whole;
    // The sign waits for the finished digits, so -0.001 at two decimals gives 0.00 without a
    // minus.
    const bool zero = std::none_of(text.cbegin(), text.cend(),
                                   [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (value < 0 && !zero)
        text.prepend(u'-');
    return text;
}

// Only a single character from 0 to 7 counts as a code; other text, even "07", gives an empty
// string.
QString AssetStateText(const QString& stateCode)
{
    static const QString states[8] = {
        QStringLiteral("В ЗАПАСЕ"), QStringLiteral("В ЭКСПЛУАТАЦИИ"), QStringLiteral("НА КОНСЕРВАЦИИ"),
        QStringLiteral("НА КАП.РЕМОНТЕ"), QStringLiteral("В АРЕНДЕ"), QStringLiteral("ВЫБЫЛО"),
        QStringLiteral("ИНОЕ"), QStringLiteral("ЗА БАЛАНСОМ")};
    if (stateCode.size() == 1 && stateCode[0] >= u'0' && stateCode[0] <= u'7')
        return states[stateCode[0].unicode() - u'0'];
    return {};
}

QString TwoDecimalsText(double value)
{
    // Below 10^13 the hundredths, a whole number, read back from their double exactly and
    // written with two decimals are the number itself: they are written digit by digit. Larger
    // values (and infinities, NaN) take the number format's own road.
    const double hundredths = std::round(std::fabs(value) * 100.0);
    if (!(hundredths < 1e15))
        return cds::FormatNumber(value, QStringLiteral("0.00"));
    qint64 n = qint64(hundredths);
    char16_t text[24];
    int at = 24;
    for (int i = 0; i < 2; ++i, n /= 10)
        text[--at] = char16_t(u'0' + n % 10);
    text[--at] = u'.';
    // The loop body runs at least once, so a digit always stands before the point: 0.5 gives 0.50.
    do {
        text[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (value < 0 && hundredths != 0)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(text + at), 24 - at);
}

// Example: 123456789 gives "1 234 567,89" and -5 gives "-0,05".
QString GroupedKopecksText(qint64 kopecks)
{
    const bool negative = kopecks < 0;
    const qint64 a = negative ? -kopecks : kopecks;
    QString whole = QString::number(a / 100);
    // Working from the right keeps the remaining positions valid after each insertion, and
    // stopping above 0 avoids a leading space.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',')
           + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}
