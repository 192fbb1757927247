/*
 * Pure calculations for an income and expense book: period and caption, sorting of entries into
 * amounts, formatting, and asset figures. The functions keep no state and take what they need as
 * arguments, so they can be called in any order. Invalid dates are passed through as empty results
 * instead of raising errors.
 */
#include "reports/budgetreports/uIncomeBookRules.h"

#include "core/util/uDates.h"

#include <cmath>

QDate IncomeBookPeriodStart(const QDate& end, bool fromYearStart)
{
    if (!end.isValid())
        return {};
    // For an end of 15.08.2024 the start is 01.01.2024 or 01.07.2024.
    return fromYearStart ? QDate(end.year(), 1, 1) : FirstDayOfQuarter(end);
}

QString IncomeBookPeriodCaption(const QDate& end)
{
    if (!end.isValid())
        return {};
    QString prefix;
    // Only the month is looked at, not the day. Any other month, December included, leaves the
    // year alone.
    switch (end.month()) {
    case 3: prefix = QStringLiteral("1 Квартал "); break;
    case 6: prefix = QStringLiteral("1 Полугодие "); break;
    case 9: prefix = QStringLiteral("9 Месяцев "); break;
    default: break;
    }
    return prefix + QString::number(end.year()) + QStringLiteral(" г.");
}

QDate IncomeBookSteppedEnd(const QDate& begin, const QDate& end, bool up)
{
    // Going up, 31.03 moves to 01.04 and then to 30.06; an end inside a quarter, such as 15.02,
    // also lands on 30.06. Going down from a start of 01.01 gives 31 December of the year before.
    if (up)
        return end.isValid() ? LastDayOfQuarter(LastDayOfQuarter(end).addDays(1)) : QDate();
    return begin.isValid() ? begin.addDays(-1) : (end.isValid() ? FirstDayOfQuarter(end).addDays(-1) : QDate());
}

QString IncomeBookReportKey(const QDate& begin)
{
    return begin.isValid() && begin.year() > 2012 ? QStringLiteral("ОТЧЕТ.КУДИР_2013") : QStringLiteral("ОТЧЕТ.КУДИР");
}

QString IncomeBookAmount(double value)
{
    // Rounding the absolute value to whole cents first keeps the sign out of the grouping. For
    // -1234567.891 this is 123456789 cents, giving "-1 234 567.89"; -0.004 rounds to 0 cents and
    // prints "0.00" without a minus.
    const qint64 cents = std::llround(std::fabs(value) * 100);
    QString whole = QString::number(cents / 100);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(' '));
    const QString fraction = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return (value < 0 && cents != 0 ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + fraction;
}

void SplitIncomeBookText(const QString& text, QString& first, QString& second)
{
    first = text.left(250);
    second = text.mid(250, 250);
}

bool TIncomeBookAmounts::IsZero() const
{
    // The comparison is exact, so a tiny remainder left by adding fractions counts as not zero.
    return Income == 0 && IncomeForTax == 0 && ImputedIncome == 0 && Expenses == 0 && ExpensesForTax == 0 && Vat == 0;
}

TIncomeBookAmounts& TIncomeBookAmounts::operator+=(const TIncomeBookAmounts& o)
{
    Income += o.Income;
    IncomeForTax += o.IncomeForTax;
    ImputedIncome += o.ImputedIncome;
    Expenses += o.Expenses;
    ExpensesForTax += o.ExpensesForTax;
    Vat += o.Vat;
    return *this;
}

TIncomeBookAmounts ClassifyIncomeBookEntry(const TIncomeBookAccounts& a, int debit, int credit, double sum, const QString& descr,
                                           QString& text)
{
    TIncomeBookAmounts r;
    text.clear();
    // Account 0 means the chart lacks it, so an entry side with id 0 must not match it.
    const auto is = [](int id, int account) { return account != 0 && id == account; };
    // The first match wins and fills a single amount. An entry that credits U01 and debits U04
    // therefore counts as IncomeForTax only.
    if (is(credit, a.U01))
        r.IncomeForTax = sum;
    else if (is(credit, a.U03))
        r.Income = sum;
    else if (is(credit, a.U05))
        r.ImputedIncome = sum;
    else if (is(debit, a.U04))
        r.Expenses = sum;
    else if (is(debit, a.U02_02) || is(debit, a.U02_04)) {
        r.ExpensesForTax = sum;
        if (descr.contains(QStringLiteral("НДС")))
            text = QStringLiteral("Принят к расходам НДС, предъявленный поставщиком");
    } else if (is(debit, a.U02_01)) {
        r.ExpensesForTax = sum;
        text = descr.trimmed();
    } else if (is(credit, a.Nds))
        r.Vat = sum;
    return r;
}

QDate AssetPaymentDate(const QDate& entryDate, const QString& descr, const QDate& transition)
{
    QDate date = entryDate;
    if (descr.left(6) == QStringLiteral("Сальдо")) {
        // In "Сальдо 01.01.2008" the word takes positions 0 to 5, the blank 6, and the date the
        // ten from 7. If they do not parse, the entry's own date stays.
        const QDate written = QDate::fromString(descr.mid(7, 10), QStringLiteral("dd.MM.yyyy"));
        if (written.isValid())
            date = written;
    }
    // With a transition on 01.01.2008, a date in 2005 becomes 31.12.2007; the transition day
    // itself is left as it is.
    if (transition.isValid() && date.isValid() && date < transition)
        date = transition.addDays(-1);
    return date;
}

int UsefulLifeYears(int months)
{
    if (months <= 0)
        return 0;
    // 24 months give 2 years and 25 give 3.
    return months % 12 == 0 ? months / 12 : months / 12 + 1;
}

int PreTransitionShare(int lifeYears, int year, int transitionYear)
{
    // Up to 3 years everything falls in the transition year; up to 15 years the shares are 50, 30
    // and 20 over three years. A longer life gives 10 whatever the year, so the caller decides
    // which years to ask for.
    if (lifeYears <= 3)
        return year == transitionYear ? 100 : 0;
    if (lifeYears <= 15) {
        if (year == transitionYear)
            return 50;
        if (year == transitionYear + 1)
            return 30;
        if (year == transitionYear + 2)
            return 20;
        return 0;
    }
    return 10;
}
