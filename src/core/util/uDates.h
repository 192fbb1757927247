#pragma once
// Dates, periods and terms in the program's fixed formats: short date "dd.MM.yyyy", long time
// "h:mm:ss", month names in Russian. Nothing here depends on the process locale.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The zero date of the program (day 0 of the date-time values, 30.12.1899): the value of a date
// column without value. A null QDate counts as the zero date as well.
inline const QDate DnZeroDate{1899, 12, 30};
bool IsZeroDate(const QDate& date);

inline const QString DnShortDateFormat = QStringLiteral("dd.MM.yyyy");
inline const QString DnLongTimeFormat = QStringLiteral("h:mm:ss");

// The nominative ("Январь") or genitive ("января") name of month 1..12; another number raises
// EDnError.
QString MonthName(int month, bool nominative);

// "dd.MM.yyyy"; the zero date gives "" when blankWhenZero, else "  .  .  ".
QString FormatDateText(bool blankWhenZero, const QDate& date);
// The date in the short date format (also the zero date).
QString FormatShortDate(const QDate& date);
// "hh:mm:ss": the long time format with hours always of two digits.
QString FormatTimeText(const QTime& time);
// The default date-time format: short date, a blank and the long time; the time is left out at
// midnight.
QString FormatDateTimeText(const QDateTime& dateTime);
// "05.01.2008" when numeric, else "05 января 2008".
QString FormatDocumentDate(bool numeric, const QDate& date);

QDate FirstDayOfMonth(const QDate& date);
QDate LastDayOfMonth(const QDate& date);
int QuarterOfDate(const QDate& date);
QDate FirstDayOfQuarter(const QDate& date);
QDate LastDayOfQuarter(const QDate& date);

// True when the month of date lies between the month of start and the month of end, both
// included (false when the start month is after the end month).
bool IsMonthBetween(const QDate& date, const QDate& start, const QDate& end);

// A period in words: "Март 2008 г.", "I Квартал 2008 г.", "2008 г.", ... or the dates themselves.
QString FormatPeriodText(const QDate& start, const QDate& end);

// A term in years and months ("1 год 2 мес."); months 0: the term between the two dates.
QString FormatTermYearsMonths(int months, const QDate& start, const QDate& end);

// Adds years, then months, then days with calendar arithmetic (31 January + 1 month is the last
// day of February). A step that would leave the years 1..9999 stops there: the date reached so
// far is returned.
QDate IncDateParts(int years, int months, int days, const QDate& date);

// A UTC date-time as local time in the default date-time format.
QString FormatUtcAsLocal(const QDateTime& utc);
