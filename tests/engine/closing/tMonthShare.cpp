// The share of a spread amount that falls into the closing month: each kind of spreading, the
// shares of all months adding up to the amount, and the inputs that give nothing.

#include "tDocumentFixture.h"

#include "core/util/uDates.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseHRBU.h"

#include <gtest/gtest.h>

namespace {

// Checks how a sum spread between two dates is divided among calendar months, using fixed cases
// worked out by hand and then a sweep over many periods. Both tests go through one helper, which
// puts the month into the engine's totals before asking for the share, because the calculation
// takes its month from there and not from an argument. The fixed cases pin single shares and zero
// results, while the sweep checks that no share is negative and that the months add up to the
// kopeck.
class MonthShare : public tDocumentFixture::TDocumentsSuite<false>
{
protected:
    TMonthCloseHRBU Engine;
    double Share(const QDate& month, int kind, const QDate& from, const QDate& to, double sum)
    {
        Engine.Totals->PeriodStart = FirstDayOfMonth(month);
        Engine.Totals->PeriodEnd = LastDayOfMonth(month);
        return Engine.MonthShare(kind, from, to, sum);
    }
};

struct TCase
{
    const char* Name;
    int Kind;
    // Both ends count as days of the spreading: 22 December to 10 January is 10 + 10 = 20 days, so
    // 200 gives 100 to each month.
    QDate From, To;
    double Sum;
    // A list of two or more months for a spread sum must cover the whole period, since its total
    // is compared with Sum; a single month is checked only by itself.
    QList<std::pair<QDate, double>> Months;   // closing month and its share
};

}  // namespace

TEST_F(MonthShare, EachKindGivesTheMonthsShareAndTheSharesAddUpToTheAmount)
{
    // In the first case the end months go by days, 12000 × 17 / 90 = 2266.67 and 12000 × 14 / 90 =
    // 1866.67, and the two whole months halve the remaining 7866.66 despite their different
    // lengths.
    const std::vector<TCase> cases = {
        {"by months, part-months at both ends", 3, {2023, 1, 15}, {2023, 4, 14}, 12000,
         {{{2023, 1, 1}, 2266.67}, {{2023, 2, 1}, 3933.33}, {{2023, 3, 1}, 3933.33}, {{2023, 4, 1}, 1866.67}}},
        {"by months, whole months", 0, {2024, 1, 1}, {2024, 3, 31}, 1000,
         {{{2024, 1, 1}, 333.33}, {{2024, 2, 1}, 333.33}, {{2024, 3, 1}, 333.34}}},
        {"by months inside one month", 0, {2024, 5, 10}, {2024, 5, 20}, 700, {{{2024, 5, 1}, 700}}},
        {"by days over three months", 1, {2024, 11, 1}, {2025, 1, 31}, 9200,
         {{{2024, 11, 1}, 3000}, {{2024, 12, 1}, 3100}, {{2025, 1, 1}, 3100}}},
        {"by days, thirds of a kopeck", 1, {2024, 1, 31}, {2024, 2, 2}, 100, {{{2024, 1, 1}, 33.33}, {{2024, 2, 1}, 66.67}}},
        {"by days inside one month: its days only", 1, {2024, 12, 10}, {2024, 12, 20}, 1100, {{{2024, 12, 1}, 1100}}},
        {"by days, from the middle of a month into the next", 1, {2024, 12, 22}, {2025, 1, 10}, 200,
         {{{2024, 12, 1}, 100}, {{2025, 1, 1}, 100}}},
        {"not spread", 2, {2024, 1, 1}, {2024, 12, 31}, 1200, {{{2024, 1, 1}, 0}, {{2024, 12, 1}, 0}}},
        {"before the spreading", 1, {2024, 3, 1}, {2024, 5, 31}, 900, {{{2024, 2, 1}, 0}}},
        {"after the spreading", 0, {2024, 3, 1}, {2024, 5, 31}, 900, {{{2024, 6, 1}, 0}}},
        {"end before start", 1, {2024, 5, 31}, {2024, 3, 1}, 900, {{{2024, 4, 1}, 0}}},
        {"negative amount", 1, {2024, 3, 1}, {2024, 3, 31}, -50, {{{2024, 3, 1}, 0}}},
        {"no start", 0, QDate(), {2024, 3, 31}, 50, {{{2024, 3, 1}, 0}}},
    };
    for (const TCase& c : cases) {
        double total = 0;
        for (const auto& [month, expected] : c.Months) {
            const double share = Share(month, c.Kind, c.From, c.To, c.Sum);
            EXPECT_DOUBLE_EQ(share, expected) << c.Name << ", " << month.toString(Qt::ISODate).toStdString();
            // The bound is zero for a negative sum, because the expected share of 0 would exceed
            // -50.
            EXPECT_LE(share, std::max(c.Sum, 0.0)) << c.Name;
            total += share;
        }
        // Where every month of a spreading is listed, the shares are the amount to the kopeck.
        if (c.Kind != 2 && c.Sum > 0 && c.From.isValid() && c.From <= c.To && c.Months.size() > 1)
            EXPECT_DOUBLE_EQ(std::round(total * 100) / 100, c.Sum) << c.Name;
    }
}

TEST_F(MonthShare, SharesOfEveryMonthAddUpForAnyPeriod)
{
    // Periods starting and ending on any day of a year and a half, both kinds that spread.
    for (int kind : {1, 3})
        for (int start = 0; start < 400; start += 37)
            for (int length = 0; length < 200; length += 23) {
                const QDate from = QDate(2023, 1, 1).addDays(start), to = from.addDays(length);
                // The sum has whole kopecks, such as 1037.23 for start 37 and length 23, so the
                // shares can match it exactly.
                const double sum = 1000.0 + start + length / 100.0;
                qint64 total = 0;
                // Stepping from the first of the month keeps a short last month: from 31 January,
                // the next step would be 28 February and miss a period ending on 2 February.
                for (QDate m = FirstDayOfMonth(from); m <= to; m = m.addMonths(1)) {
                    const double share = Share(m, kind, from, to, sum);
                    ASSERT_GE(share, 0);
                    // Adding whole kopecks as integers keeps floating-point error out of the
                    // total.
                    total += qint64(std::llround(share * 100));
                }
                EXPECT_EQ(total, std::llround(sum * 100)) << kind << " " << from.toString(Qt::ISODate).toStdString() << ".."
                                                          << to.toString(Qt::ISODate).toStdString();
            }
}
