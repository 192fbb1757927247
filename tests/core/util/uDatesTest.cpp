/*
 * Checks the date helpers: month names, date and time texts, bounds of months and quarters, names
 * of periods, lengths of terms, and steps by years, months and days. The tables hold dates as
 * dd.MM.yyyy texts, which one small helper turns into QDate, so dates are compared as dates. The
 * zero date and an invalid QDate both occur as a missing date. The last test changes the time zone
 * of the process and has to put it back.
 */
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"

#include <gtest/gtest.h>

namespace {

// A text that does not parse gives an invalid QDate instead of an error, so a mistyped date in a
// table would be compared as a missing date.
QDate D(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy"));
}

// With true the month is named by itself with a capital letter; with false it takes the form used
// after a day, as in "05 января". Numbers outside 1 to 12 raise an error.
TEST(Dates, MonthNames)
{
    EXPECT_EQ(MonthName(1, true), QStringLiteral("Январь"));
    EXPECT_EQ(MonthName(5, false), QStringLiteral("мая"));
    EXPECT_EQ(MonthName(12, false), QStringLiteral("декабря"));
    EXPECT_THROW(MonthName(0, true), EDnError);
    EXPECT_THROW(MonthName(13, false), EDnError);
}

TEST(Dates, DateAndTimeTexts)
{
    EXPECT_EQ(FormatDateText(true, D("05.01.2008")), QStringLiteral("05.01.2008"));
    // For a missing date, true gives an empty text, while false gives a mask of blanks and dots as
    // wide as a date with a two-digit year.
    EXPECT_EQ(FormatDateText(true, DnZeroDate), QString());
    EXPECT_EQ(FormatDateText(false, DnZeroDate), QStringLiteral("  .  .  "));
    EXPECT_EQ(FormatDateText(false, QDate()), QStringLiteral("  .  .  "));
    EXPECT_EQ(FormatTimeText(QTime(9, 5, 0)), QStringLiteral("09:05:00"));
    EXPECT_EQ(FormatTimeText(QTime(23, 59, 7)), QStringLiteral("23:59:07"));
    EXPECT_EQ(FormatDocumentDate(true, D("05.01.2008")), QStringLiteral("05.01.2008"));
    EXPECT_EQ(FormatDocumentDate(false, D("05.01.2008")), QStringLiteral("05 января 2008"));
    // In the joined text the hour has no leading zero, unlike in FormatTimeText, and a time of
    // exactly midnight is left out.
    EXPECT_EQ(FormatDateTimeText(QDateTime(D("05.01.2008"), QTime(9, 5, 3))), QStringLiteral("05.01.2008 9:05:03"));
    EXPECT_EQ(FormatDateTimeText(QDateTime(D("05.01.2008"), QTime(0, 0))), QStringLiteral("05.01.2008"));
}

TEST(Dates, ShortDateTextsAsTheDateFormatGivesThem)
{
    // Days and months of one and two digits, years of fewer than four digits and the zero date.
    for (const QDate& d : {QDate(2008, 1, 5), QDate(2024, 12, 31), QDate(1999, 10, 9), QDate(987, 2, 28), QDate(5, 7, 14),
                           QDate(9999, 12, 31), DnZeroDate})
        EXPECT_EQ(FormatShortDate(d), d.toString(QStringLiteral("dd.MM.yyyy"))) << qPrintable(d.toString(Qt::ISODate));
    // An invalid date is written just like the zero date.
    EXPECT_EQ(FormatShortDate(QDate()), FormatShortDate(DnZeroDate));
    EXPECT_EQ(FormatShortDate(QDate(10000, 1, 2)), QStringLiteral("02.01.10000"));
}

TEST(Dates, MonthAndQuarterBounds)
{
    struct Case { const char* Date; const char* FirstMonth; const char* LastMonth; int Quarter;
                  const char* FirstQuarter; const char* LastQuarter; };
    // February is tried in a leap year and in a common one. The first and last days of a quarter
    // are used as input too, as a wrong comparison would shift exactly those: 30.06 belongs to
    // quarter 2 and 01.07 to quarter 3.
    const Case cases[] = {
        {"15.02.2008", "01.02.2008", "29.02.2008", 1, "01.01.2008", "31.03.2008"},
        {"15.02.2009", "01.02.2009", "28.02.2009", 1, "01.01.2009", "31.03.2009"},
        {"30.06.2008", "01.06.2008", "30.06.2008", 2, "01.04.2008", "30.06.2008"},
        {"01.07.2008", "01.07.2008", "31.07.2008", 3, "01.07.2008", "30.09.2008"},
        {"31.12.2008", "01.12.2008", "31.12.2008", 4, "01.10.2008", "31.12.2008"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstDayOfMonth(D(c.Date)), D(c.FirstMonth)) << c.Date;
        EXPECT_EQ(LastDayOfMonth(D(c.Date)), D(c.LastMonth)) << c.Date;
        EXPECT_EQ(QuarterOfDate(D(c.Date)), c.Quarter) << c.Date;
        EXPECT_EQ(FirstDayOfQuarter(D(c.Date)), D(c.FirstQuarter)) << c.Date;
        EXPECT_EQ(LastDayOfQuarter(D(c.Date)), D(c.LastQuarter)) << c.Date;
    }
}

TEST(Dates, IsMonthBetween)
{
    struct Case { const char* Date; const char* Start; const char* End; bool Result; };
    // Only year and month count. 01.01.2008 lies within a period that starts on 15.01.2008, since
    // the month is the same. In the last case February 2009 lies between November 2008 and March
    // 2009, which month numbers alone would deny. A period with its ends reversed contains
    // nothing.
    const Case cases[] = {
        {"15.02.2008", "01.01.2008", "31.03.2008", true},
        {"15.04.2008", "01.01.2008", "31.03.2008", false},
        {"01.01.2008", "15.01.2008", "31.03.2008", true},
        {"31.03.2008", "01.01.2008", "01.03.2008", true},
        {"31.12.2007", "01.01.2008", "31.03.2008", false},
        {"15.02.2008", "01.03.2008", "31.01.2008", false},
        {"15.02.2009", "01.11.2008", "31.03.2009", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMonthBetween(D(c.Date), D(c.Start), D(c.End)), c.Result) << c.Date << " " << c.Start;
}

TEST(Dates, PeriodTexts)
{
    struct Case { const char* Start; const char* End; const char* Text; };
    // A name is used only if both ends fit a whole year, half-year, quarter, month or the first
    // nine months. One day too many or too few, two whole months, or two whole years fall back to
    // the pair of dates; a single day is written once.
    const Case cases[] = {
        {"01.01.2008", "31.12.2008", "2008 г."},
        {"01.04.2008", "30.06.2008", "II Квартал 2008 г."},
        {"01.01.2008", "31.03.2008", "I Квартал 2008 г."},
        {"01.07.2008", "30.09.2008", "III Квартал 2008 г."},
        {"01.10.2008", "31.12.2008", "IV Квартал 2008 г."},
        {"01.01.2008", "30.06.2008", "I Полугодие 2008 г."},
        {"01.07.2008", "31.12.2008", "II Полугодие 2008 г."},
        {"01.01.2008", "30.09.2008", "9 месяцев 2008 г."},
        {"01.03.2008", "31.03.2008", "Март 2008 г."},
        {"01.02.2008", "31.03.2008", "01.02.2008 - 31.03.2008"},
        {"01.01.2008", "31.12.2009", "01.01.2008 - 31.12.2009"},
        {"02.01.2008", "31.03.2008", "02.01.2008 - 31.03.2008"},
        {"01.01.2008", "30.03.2008", "01.01.2008 - 30.03.2008"},
        {"15.03.2008", "15.03.2008", "15.03.2008"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPeriodText(D(c.Start), D(c.End)), QString::fromUtf8(c.Text)) << c.Start;
}

TEST(Dates, TermsInYearsAndMonths)
{
    // With 0 months the term is worked out from the two dates; equal, reversed or missing dates
    // give an empty text.
    EXPECT_EQ(FormatTermYearsMonths(0, D("01.01.2008"), D("01.01.2008")), QString());
    EXPECT_EQ(FormatTermYearsMonths(0, DnZeroDate, D("01.01.2008")), QString());
    EXPECT_EQ(FormatTermYearsMonths(0, D("01.01.2009"), D("01.01.2008")), QString());
    // A given number of months is used by itself, so the dates may be invalid: 14 is 12 + 2, one
    // year and two months. A part that is zero is left out.
    EXPECT_EQ(FormatTermYearsMonths(14, QDate(), QDate()), QStringLiteral("1 год 2 мес."));
    EXPECT_EQ(FormatTermYearsMonths(60, QDate(), QDate()), QStringLiteral("5 лет"));
    EXPECT_EQ(FormatTermYearsMonths(3, QDate(), QDate()), QStringLiteral("3 мес."));
    // The word for years follows the last two digits: 11 and 111 take лет although they end in 1,
    // while 21 takes год and 22 takes года.
    EXPECT_EQ(FormatTermYearsMonths(11 * 12, QDate(), QDate()), QStringLiteral("11 лет"));
    EXPECT_EQ(FormatTermYearsMonths(21 * 12, QDate(), QDate()), QStringLiteral("21 год"));
    EXPECT_EQ(FormatTermYearsMonths(22 * 12, QDate(), QDate()), QStringLiteral("22 года"));
    EXPECT_EQ(FormatTermYearsMonths(111 * 12 + 1, QDate(), QDate()), QStringLiteral("111 лет 1 мес."));
    // 366 days / 30.5 = 12 months.
    EXPECT_EQ(FormatTermYearsMonths(0, D("01.01.2008"), D("01.01.2009")), QStringLiteral("1 год"));
    // 45 days / 30.5 is about 1.5, written as one month.
    EXPECT_EQ(FormatTermYearsMonths(0, D("01.01.2008"), D("15.02.2008")), QStringLiteral("1 мес."));
}

TEST(Dates, IncDateParts)
{
    // A day that the target month lacks becomes its last day, so 31 January plus a month is 29
    // February in 2008.
    EXPECT_EQ(IncDateParts(0, 1, 0, D("31.01.2008")), D("29.02.2008"));
    EXPECT_EQ(IncDateParts(0, 1, 0, D("31.01.2009")), D("28.02.2009"));
    EXPECT_EQ(IncDateParts(1, 0, 0, D("29.02.2008")), D("28.02.2009"));
    // Years are added first, then months, then days: 31.12.2008, 31.01.2009, 01.02.2009.
    EXPECT_EQ(IncDateParts(1, 1, 1, D("31.12.2007")), D("01.02.2009"));
    EXPECT_EQ(IncDateParts(0, 0, -1, D("01.03.2008")), D("29.02.2008"));
    EXPECT_EQ(IncDateParts(0, 0, 0, D("01.03.2008")), D("01.03.2008"));
    // A step out of the calendar keeps the date reached so far.
    EXPECT_EQ(IncDateParts(1, 100000, 5, D("01.03.2008")), D("01.03.2009"));
    EXPECT_EQ(IncDateParts(0, 1, 100000000, D("01.03.2008")), D("01.04.2008"));
}

TEST(Dates, UtcAsLocal)
{
    const QDateTime utc(D("05.01.2008"), QTime(12, 30, 15), Qt::UTC);
    // This check holds in whatever time zone the test runs; the next one fixes the zone to compare
    // with a known text.
    EXPECT_EQ(FormatUtcAsLocal(utc), FormatDateTimeText(utc.toLocalTime()));
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "Europe/Moscow");
    // Makes the C library read the changed TZ variable; Moscow was three hours ahead of UTC in
    // January 2008.
    tzset();
    EXPECT_EQ(FormatUtcAsLocal(utc), QStringLiteral("05.01.2008 15:30:15"));
    // A null value means that the variable was not set, so it is removed again and not left behind
    // empty.
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
    tzset();
}

} // namespace
