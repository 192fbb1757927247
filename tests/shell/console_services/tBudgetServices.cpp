// The console in budget mode: the budget chart, budget account numbers, the rules of КБК and КОСГУ
// per account and the source of financing of an account.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"

#include <gtest/gtest.h>

namespace tBudgetServices {

using tServicesFixture::TStartedSuite;

class BudgetServices : public TStartedSuite<true>
{
};

TEST_F(BudgetServices, TheBudgetChartIsTheConsolesChart)
{
    EXPECT_TRUE(Console().BudgetMode());
    EXPECT_EQ(Console().ChartOfAccountsBook->TableKey, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    EXPECT_EQ(Console().ChartOfAccountsBook->RightsKey, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    EXPECT_EQ(Console().AccountEditMask, QStringLiteral("!aaa.aa.a;; "));
    EXPECT_EQ(Console().EditionTitle, QStringLiteral("Бухгалтерия для бюджетных учреждений"));
    QString source;
    Console().AccountFinancingSource(12, source);
    EXPECT_EQ(source, QStringLiteral("ВР"));
}

TEST_F(BudgetServices, BudgetAccountNumbers)
{
    struct TCase { int Account; int Kbk; int Second; bool Long; const char* Text; };
    const TCase cases[] = {
        {11, 0, 0, false, "1.10111"},
        {11, 0, 0, true, "1.101.11"},
        {12, 0, 0, false, "3.10111"},
        {30, 0, 0, true, "01"},                 // off-balance: the letters А removed, nothing else
        {21, 0, 0, false, "0.60010"},           // short code: the prefix of no source, padded to 7
        {21, 0, 0, true, "0.60.010"},
        {11, 300, 400, true, "000.0102.1234567.121.1.101.11.211"},
        {11, 300, 400, false, "00001021234567121.1.10111.211"},
        {11, 300, 0, false, "00001021234567121.1.10111.000"},
        {21, 300, 0, false, "0.60010"},         // the first analytics is not the КБК book
        {999, 0, 0, true, ""},
    };
    TAccount account;
    for (const TCase& c : cases) {
        QString text;
        account.GetBudgetAccountNumber(c.Account, c.Kbk, c.Second, c.Long, text);
        EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Account << " " << c.Kbk << " " << c.Long;
    }
}

TEST_F(BudgetServices, KbkAllowedByClassKindsOfTheAccountsSource)
{
    struct TCase { int Account; int Kbk; bool Allowed; };
    const TCase cases[] = {
        {11, 300, true},    // БТ: kinds [0][2]
        {11, 301, true},
        {12, 300, false},   // ВР reads the CS flags: kind [1] only
        {21, 300, false},   // settings without flags
        {30, 300, false},   // no settings row
        {11, 999, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Console().IsKBKAllowedForAccount(c.Account, c.Kbk), c.Allowed) << c.Account << " " << c.Kbk;
}

TEST_F(BudgetServices, DefaultKosguOnlyForTheSecondAnalytics)
{
    struct TCase { int Account; bool Debit; int SlotIn; int Slot; int Kosgu; };
    const TCase cases[] = {
        {11, true, 0, 2, 0},      // 101.: the exception clears the default
        {11, true, -1, 2, 400},   // the exception switched off
        {11, false, -1, 2, 401},
        {22, true, 0, 2, 0},      // no debit default
        {22, false, 0, 2, 401},
        {21, true, 0, 0, 0},      // КОСГУ is not among its analytics
    };
    for (const TCase& c : cases) {
        int slot = c.SlotIn, kosgu = -5;
        Console().DefaultKOSGUForAccount(c.Account, c.Debit, slot, kosgu);
        EXPECT_EQ(slot, c.Slot) << c.Account;
        EXPECT_EQ(kosgu, c.Kosgu) << c.Account << " " << c.Debit << " " << c.SlotIn;
    }
}

TEST_F(BudgetServices, KosguAllowedByDefaultsOrTheList)
{
    struct TCase { int Account; bool Debit; int Kosgu; bool Allowed; int Default; };
    const TCase cases[] = {
        {11, true, 401, true, 0},    // 101.: either default, none reported
        {11, false, 400, true, 0},
        {11, true, 402, false, 0},
        {22, true, 400, true, 0},    // no debit default: the list [211][212]... of its group
        {22, true, 401, false, 0},
        {22, false, 401, true, 401},
        {22, false, 400, false, 401},
        {30, true, 400, false, 0},
    };
    for (const TCase& c : cases) {
        int defaultKosgu = -5;
        EXPECT_EQ(Console().IsKOSGUAllowedForAccount(c.Account, c.Debit, c.Kosgu, defaultKosgu), c.Allowed)
            << c.Account << " " << c.Debit << " " << c.Kosgu;
        EXPECT_EQ(defaultKosgu, c.Default) << c.Account << " " << c.Debit << " " << c.Kosgu;
    }
}

TEST_F(BudgetServices, ABookOfTheChartKeyReadsTheBudgetChart)
{
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ASSERT_TRUE(book.IsReady());
    EXPECT_EQ(book.RightsKey, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    EXPECT_EQ(book.BookId, 17);
}

}  // namespace tBudgetServices
