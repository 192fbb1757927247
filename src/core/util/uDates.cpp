/*
 * Builds fixed Russian texts for dates, times and periods, and does the month, quarter and term
 * arithmetic behind them. Numeric dates are written by FormatShortDate, and the other formatters
 * call it for their date part; month names come from MonthName. FormatShortDate, FormatTimeText
 * and FormatDocumentDate replace an invalid value by DnZeroDate or midnight, while the month and
 * quarter functions answer it with a null date or 0. No function changes shared state, so calls
 * may come in any order.
 */
#include "core/util/uDates.h"

#include "core/util/uAmounts.h"
#include "core/util/uExceptions.h"

namespace uDates {

const QString MonthsNominative[12] = {
    QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
    QStringLiteral("Апрель"), QStringLiteral("Май"), QStringLiteral("Июнь"),
    QStringLiteral("Июль"), QStringLiteral("Август"), QStringLiteral("Сентябрь"),
    QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
const QString MonthsGenitive[12] = {
    QStringLiteral("января"), QStringLiteral("февраля"), QStringLiteral("марта"),
    QStringLiteral("апреля"), QStringLiteral("мая"), QStringLiteral("июня"),
    QStringLiteral("июля"), QStringLiteral("августа"), QStringLiteral("сентября"),
    QStringLiteral("октября"), QStringLiteral("ноября"), QStringLiteral("декабря")};

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Months since year 0, to compare months.
int MonthIndex(const QDate& date)
{
    // Counting January as 0 keeps neighbouring months one apart across a year's end: December 2007
    // is 24095, January 2008 is 24096.
    return date.year() * 12 + date.month() - 1;
}

bool InDateRange(const QDate& date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

} // namespace uDates

bool IsZeroDate(const QDate& date)
{
    return !date.isValid() || date == DnZeroDate;
}

QString MonthName(int month, bool nominative)
{
    // Guards the array index below.
    if (month < 1 || month > 12)
        throw EDnError(QStringLiteral("Недопустимый номер месяца: %1").arg(month));
    return nominative ? uDates::MonthsNominative[month - 1] : uDates::MonthsGenitive[month - 1];
}

QString FormatShortDate(const QDate& date)
{
    const QDate d = date.isValid() ? date : DnZeroDate;
    // the day, month and year from one reckoning of the day number
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    // The code below has room for exactly four year digits, and a year outside 0..9999 would yield
    // characters that are not digits.
    if (year < 0 || year > 9999)
        return uDates::TwoDigits(day) + u'.' + uDates::TwoDigits(month) + u'.'
               + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    // Written in place: reports put out a date on every row.
    QString text(10, u'.');
    // The dots at positions 2 and 5 remain as separators. For 05.01.2008 the pairs 05, 01, 20 and
    // 08 go to positions 0, 3, 6 and 8.
    QChar* at = text.data();
    const auto two = [](QChar* p, int n) {
        p[0] = QChar(u'0' + n / 10);
        p[1] = QChar(u'0' + n % 10);
    };
    two(at, day);
    two(at + 3, month);
    two(at + 6, year / 100);
    two(at + 8, year % 100);
    return text;
}

QString FormatDateText(bool blankWhenZero, const QDate& date)
{
    if (IsZeroDate(date))
        return blankWhenZero ? QString() : QStringLiteral("  .  .  ");
    return FormatShortDate(date);
}

QString FormatTimeText(const QTime& time)
{
    const QTime t = time.isValid() ? time : QTime(0, 0);
    // The long time format "h:mm:ss" with a "0" put in front of a one-digit hour.
    return uDates::TwoDigits(t.hour()) + u':' + uDates::TwoDigits(t.minute()) + u':'
           + uDates::TwoDigits(t.second());
}

QString FormatDateTimeText(const QDateTime& dateTime)
{
    QString text = FormatShortDate(dateTime.date());
    const QTime t = dateTime.time();
    // The hour is not padded here, unlike in FormatTimeText: "05.01.2008 7:05:09". An invalid time
    // is left out like midnight.
    if (t.isValid() && t != QTime(0, 0))
        text += u' ' + QString::number(t.hour()) + u':' + uDates::TwoDigits(t.minute()) + u':'
                + uDates::TwoDigits(t.second());
    return text;
}

QString FormatDocumentDate(bool numeric, const QDate& date)
{
    // Must come before the month is taken: an invalid date has month 0, for which MonthName
    // throws.
    const QDate d = date.isValid() ? date : DnZeroDate;
    if (numeric)
        return FormatShortDate(d);
    return uDates::TwoDigits(d.day()) + u' ' + MonthName(d.month(), false) + u' '
           + QString::number(d.year());
}

QDate FirstDayOfMonth(const QDate& date)
{
    return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate LastDayOfMonth(const QDate& date)
{
    return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

int QuarterOfDate(const QDate& date)
{
    // May gives (5 - 1) / 3 + 1 = 2. Quarter 0 marks an invalid date.
    return date.isValid() ? (date.month() - 1) / 3 + 1 : 0;
}

QDate FirstDayOfQuarter(const QDate& date)
{
    // The quarter's first month is 3 * q - 2, so quarter 2 starts in month 4.
    return date.isValid() ? QDate(date.year(), 3 * QuarterOfDate(date) - 2, 1) : QDate();
}

QDate LastDayOfQuarter(const QDate& date)
{
    // Day 1 of the quarter's last month (3 * q) exists in every year; LastDayOfMonth then moves it
    // to the month's end.
    return date.isValid() ? LastDayOfMonth(QDate(date.year(), 3 * QuarterOfDate(date), 1)) : QDate();
}

bool IsMonthBetween(const QDate& date, const QDate& start, const QDate& end)
{
    using uDates::MonthIndex;
    // An invalid bound becomes December 1899: as start it admits every later month, as end it
    // shuts them out.
    const QDate d = date.isValid() ? date : DnZeroDate;
    const QDate s = start.isValid() ? start : DnZeroDate;
    const QDate e = end.isValid() ? end : DnZeroDate;
    return MonthIndex(s) <= MonthIndex(d) && MonthIndex(d) <= MonthIndex(e);
}

QString FormatPeriodText(const QDate& start, const QDate& end)
{
    if (start == end)
        return FormatShortDate(start);
    // Only whole months within one year can have a caption; other periods fall through to the two
    // dates.
    if (start.isValid() && end.isValid() && start.year() == end.year() && start.day() == 1
        && end == LastDayOfMonth(end)) {
        const QString year = QString::number(start.year()) + QStringLiteral(" г.");
        const int from = start.month();
        const int to = end.month();
        if (from == to)
            return MonthName(from, true) + u' ' + year;
        struct TPeriod { int From, To; const char16_t* Caption; };
        // The month pair must match exactly. January to December has an empty caption and leaves
        // just the year, while February to March is not in the table and is written as two dates.
        static const TPeriod periods[] = {
            {1, 3, u"I Квартал "},    {1, 6, u"I Полугодие "},  {1, 9, u"9 месяцев "},
            {1, 12, u""},             {4, 6, u"II Квартал "},   {7, 9, u"III Квартал "},
            {7, 12, u"II Полугодие "}, {10, 12, u"IV Квартал "},
        };
        for (const TPeriod& p : periods)
            if (p.From == from && p.To == to)
                return QString::fromUtf16(p.Caption) + year;
    }
    return FormatShortDate(start) + QStringLiteral(" - ") + FormatShortDate(end);
}

QString FormatTermYearsMonths(int months, const QDate& start, const QDate& end)
{
    if (months == 0) {
        if (IsZeroDate(start) || !end.isValid() || start > end)
            return {};
        // An average month of 30.5 days, fraction cut off: 400 days give 13.1, hence 13 months or
        // "1 год 1 мес.". A term below one month ends as empty text.
        months = int(double(start.daysTo(end)) / 30.5);
    }
    const int years = months / 12;
    months %= 12;
    QString text;
    if (years != 0) {
        static const TUnitForms yearWords{QStringLiteral(" год"), QStringLiteral(" года"),
                                          QStringLiteral(" лет")};
        const QString& word = PluralForm(years, yearWords);
        text = QString::number(years) + word;
    }
    if (months != 0) {
        if (!text.isEmpty())
            text += u' ';
        text += QString::number(months) + QStringLiteral(" мес.");
    }
    return text;
}

QDate IncDateParts(int years, int months, int days, const QDate& date)
{
    QDate result = date;
    if (!uDates::InDateRange(result))
        return result;
    // Takes over a date only if it is within range, so result never holds an invalid or
    // out-of-range date; false ends the calculation.
    const auto step = [&result](const QDate& next) {
        if (!uDates::InDateRange(next))
            return false;
        result = next;
        return true;
    };
    if (years != 0 && !step(result.addYears(years)))
        return result;
    // Each step starts from the date the previous one reached, so the order matters: 30.01.2008
    // plus one month and one day is 29.02, then 01.03; with the day first it would be 31.01, then
    // 29.02.
    if (months != 0 && !step(result.addMonths(months)))
        return result;
    if (days != 0)
        step(result.addDays(days));
    return result;
}

QString FormatUtcAsLocal(const QDateTime& utc)
{
    if (!utc.isValid())
        return FormatDateTimeText(QDateTime(DnZeroDate, QTime(0, 0)));
    QDateTime value = utc;
    // Only relabels the value as UTC without moving its clock reading; the shift to the system's
    // time zone happens in toLocalTime.
    value.setTimeSpec(Qt::UTC);
    return FormatDateTimeText(value.toLocalTime());
}
