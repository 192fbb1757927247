// The Treasury rules without a screen: the year total of a schedule, the obligation's accounting
// number by date, its description, the advance, the grouping of a receipt's rows by analytics, the
// clarification's purpose and the small codes of the requests.

#include "docforms/treasury/uTreasuryRules.h"

#include <gtest/gtest.h>

using namespace TreasuryRules;

TEST(TreasuryRules, TheYearTotalAddsTheMonthsToHundredths)
{
    // Months left out of a list are zero, so {} is an empty year. The first case adds up to
    // 100.009 and must come out as 100.01; the last keeps its negative sign.
    const struct
    {
        std::array<double, 12> Months;
        double Total;
    } cases[] = {
        {{100.005, 0.004}, 100.01},
        {{}, 0},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 78},
        {{0.1, 0.2}, 0.3},
        {{-50, 20.5}, -29.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(YearTotal(c.Months), c.Total) << c.Months[0];
    // The column names are irregular: months 3 and 9 have no leading zero, while month 2 has one.
    // Padding them all in one way would miss real columns.
    EXPECT_EQ(MonthColumn(3), QStringLiteral("_SUM3_"));
    EXPECT_EQ(MonthColumn(9), QStringLiteral("_SUM9_"));
    EXPECT_EQ(MonthColumn(2), QStringLiteral("_SUM02_"));
    EXPECT_EQ(MonthColumn(12), QStringLiteral("_SUM12_"));
}

TEST(TreasuryRules, TheObligationCodeIsTheDocumentNumberBefore2009AndTheTreasuryNumberAfter)
{
    // The first day of 2009 already follows the new rule. From then on an empty or blank Treasury
    // number gives an empty code, with no falling back to the document number "17".
    const struct
    {
        QDate Date;
        const char* Number;
        const char* Treasury;
        const char* Code;
    } cases[] = {
        {QDate(2008, 12, 31), "17", "0300-ТН", "17"},
        {QDate(2009, 1, 1), "17", "0300-ТН", "0300-ТН"},
        {QDate(2009, 1, 1), "17", "   ", ""},
        {QDate(2024, 5, 1), "17", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObligationCode(c.Date, QString::fromUtf8(c.Number), QString::fromUtf8(c.Treasury)), QString::fromUtf8(c.Code))
            << c.Date.toString().toStdString();
    EXPECT_EQ(ObligationDescription(QStringLiteral(" 15 "), QDate(2009, 2, 3)), QStringLiteral("БО № 15 от 03.02.2009"));
    EXPECT_TRUE(ChangedObligationShown(QDate(2008, 6, 1)));
    EXPECT_FALSE(ChangedObligationShown(QDate(2009, 1, 1)));
    // A null QDate sorts before any valid date, so a bare "earlier than 2009" comparison would
    // answer true here; the rule must answer false.
    EXPECT_FALSE(ChangedObligationShown(QDate()));
}

TEST(TreasuryRules, TheAdvanceIsThePercentageOfTheSum)
{
    EXPECT_DOUBLE_EQ(AdvanceSum(1000, 30), 300);
    // 333.33 * 33.33 / 100 is 111.098889, rounded to 111.10. Both ends of the percentage range, 0
    // and 100, are allowed, and a hundredth beyond either is refused.
    EXPECT_DOUBLE_EQ(AdvanceSum(333.33, 33.33), 111.1);
    EXPECT_DOUBLE_EQ(AdvanceSum(0, 30), 0);
    for (double ok : {0.0, 50.0, 100.0})
        EXPECT_TRUE(PercentAllowed(ok)) << ok;
    for (double bad : {-0.01, 100.01, 150.0})
        EXPECT_FALSE(PercentAllowed(bad)) << bad;
}

TEST(TreasuryRules, ReceiptRowsOfOnePairOfAnalyticsAddUpInOneRow)
{
    // Pair 7/1 gives 10.1 + 0.2 = 10.3, and pair 8/1 gives 5 + 1.005 = 6.005, which must round up
    // to 6.01. Row 7/2 stays apart because its second analytic differs.
    const QList<TBasisRow> rows = {{7, 1, 10.1}, {8, 1, 5}, {7, 1, 0.2}, {7, 2, 3}, {8, 1, 1.005}};
    const QList<TBasisRow> grouped = GroupByAnalytics(rows);
    // Stops the test on a wrong size, since the lines below index the list.
    ASSERT_EQ(grouped.size(), 3);
    // In the order of each pair's first row.
    EXPECT_EQ(grouped[0].Anl1, 7);
    EXPECT_EQ(grouped[0].Anl2, 1);
    EXPECT_DOUBLE_EQ(grouped[0].Sum, 10.3);
    EXPECT_EQ(grouped[1].Anl1, 8);
    EXPECT_DOUBLE_EQ(grouped[1].Sum, 6.01);
    EXPECT_EQ(grouped[2].Anl2, 2);
    EXPECT_DOUBLE_EQ(grouped[2].Sum, 3);
    EXPECT_TRUE(GroupByAnalytics({}).isEmpty());
}

TEST(TreasuryRules, TheClarificationPurposePadsItsFirstTwoPartsTo250)
{
    // One letter and 249 spaces make 250 characters, so the second part starts at index 250 and
    // the third at 500. When the later parts are empty, no padding is left at the end.
    EXPECT_EQ(ClarificationPurpose(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")),
              QStringLiteral("A") + QString(249, QLatin1Char(' ')) + QStringLiteral("B") + QString(249, QLatin1Char(' ')) +
                  QStringLiteral("C"));
    EXPECT_EQ(ClarificationPurpose(QStringLiteral("  Оплата  "), QString(), QString()), QStringLiteral("Оплата"));
    // The trailing space must not matter when the row's mark is compared.
    EXPECT_TRUE(IsSourceRow(QStringLiteral("ИСХ ")));
    EXPECT_FALSE(IsSourceRow(QStringLiteral("2")));
}

TEST(TreasuryRules, TheRequestsCodesFollowTheKindAndTheSource)
{
    // A kind that has no type code gives an empty string, as the cash book does here; the unlisted
    // and the empty source below behave the same way.
    const std::pair<const char*, const char*> types[] = {
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "ZR"}, {"ЗАЯВКА_В_ОФК", "ZS"}, {"ФК_ЗАЯВКА_НА_ВОЗВРАТ", "ZV"}, {"КАССОВАЯ_КНИГА", ""}};
    for (auto [kind, code] : types)
        EXPECT_EQ(AnnulledTypeCode(QString::fromUtf8(kind)), QString::fromLatin1(code)) << kind;
    const std::pair<const char*, const char*> sources[] = {{"БТ", "1"}, {"ВБ", "2"}, {"ВР", "5"}, {"ЦС", ""}, {"", ""}};
    for (auto [source, code] : sources)
        EXPECT_EQ(RefundSourceOfFunds(QString::fromUtf8(source)), QString::fromLatin1(code)) << source;
}
