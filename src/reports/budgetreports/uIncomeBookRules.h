#pragma once
// The rules of the book of income and expenses under the simplified tax that need no screen and
// no database: the quarter-based period and its caption, the edition by year, how an entry of the
// simplified-tax chart counts in section I, the content text's two columns, the amount of a message,
// and the figures of section II (payment dates, useful life, the share taken to expenses).

#include <QDate>
#include <QString>

// The period: its start follows its end (the quarter's first day, or 1 January from the year's start).
QDate IncomeBookPeriodStart(const QDate& end, bool fromYearStart);
// "1 Квартал 2025 г.", "1 Полугодие 2025 г.", "9 Месяцев 2025 г." or "2025 г." by the end's month.
QString IncomeBookPeriodCaption(const QDate& end);
// The end after a step of the up-down: up to the last day of the next quarter, down to the day
// before the start.
QDate IncomeBookSteppedEnd(const QDate& begin, const QDate& end, bool up);
// The report key of the edition of the period's start year.
QString IncomeBookReportKey(const QDate& begin);
// An amount as "# ##0.00": blanks between groups of thousands and a point before two decimals,
// whatever the locale.
QString IncomeBookAmount(double value);
// The content text cut into the two columns of 250 characters (the rest is dropped).
void SplitIncomeBookText(const QString& text, QString& first, QString& second);

// The accounts of the simplified-tax chart that section I reads (0 where the chart lacks one).
struct TIncomeBookAccounts
{
    int U01 = 0, U02_01 = 0, U02_02 = 0, U02_04 = 0, U03 = 0, U04 = 0, U05 = 0, Nds = 0;
};

// The six amounts of a row of section I.
struct TIncomeBookAmounts
{
    double Income = 0, IncomeForTax = 0, ImputedIncome = 0, Expenses = 0, ExpensesForTax = 0, Vat = 0;
    bool IsZero() const;
    TIncomeBookAmounts& operator+=(const TIncomeBookAmounts& other);
};

// How an entry counts: the amounts by the first rule its accounts match and, for expenses, the
// content text the entry gives itself (empty otherwise).
TIncomeBookAmounts ClassifyIncomeBookEntry(const TIncomeBookAccounts& a, int debit, int credit, double sum, const QString& descr,
                                           QString& text);

// The date a payment of a fixed asset counts from: an entry whose text begins with "Сальдо" carries
// the date after it ("Сальдо 01.01.2008"); a date before the transition counts as the day before it.
QDate AssetPaymentDate(const QDate& entryDate, const QString& descr, const QDate& transition);
// Useful life in whole years, rounded up from months.
int UsefulLifeYears(int months);
// The share in percent of the cost of an asset acquired before the transition taken to expenses in
// the year, by its useful life in years.
int PreTransitionShare(int lifeYears, int year, int transitionYear);
