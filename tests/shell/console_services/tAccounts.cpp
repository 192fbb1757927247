// Account properties on the console's chart: properties and flags, positions of analytics, the
// books of analytics (the four large ones shared with the console), texts, paths, groups, the
// collapsed balance, and the free routines.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/util/uAmounts.h"

#include <gtest/gtest.h>

namespace tAccounts {

using tServicesFixture::TStartedSuite;

// Accounts used below: 11 is 101.11.1 (active), 21 is 60.01 (passive), 22 is active-passive, and
// 40 has НОМЕНКЛАТУРА as its first analytics.
class Accounts : public TStartedSuite<false>
{
};

TEST_F(Accounts, PropertiesAreCopiedFromTheChart)
{
    TAccount account;
    account.SetAccountId(21);
    EXPECT_EQ(account.Code, QStringLiteral("60.01"));
    EXPECT_EQ(account.ParentId, 20);
    EXPECT_EQ(account.Activity, 2);
    EXPECT_TRUE(account.IsElement);
    EXPECT_TRUE(account.IsTaxAccounting);
    // The array counts from 0 while the methods count positions from 1: SubcontoKinds[1] is what
    // GetSubcontoKind(2) returns.
    EXPECT_EQ(account.SubcontoKinds[0], 9);
    EXPECT_EQ(account.SubcontoKinds[1], 3);
    // Expanded balance by sub-accounts turns the flags of analytics off.
    EXPECT_TRUE(account.ExpandedBalanceBySubAccounts);
    EXPECT_FALSE(account.ExpandedBalanceBySubconto[1]);
    account.SetAccountId(22);
    EXPECT_TRUE(account.ExpandedBalanceBySubconto[1]);
    // Gives the values something to lose, so the zero read after the switch to 999 proves a reset.
    account.SetSubcontoValues(1, 2, 3, 4, 5);
    account.SetAccountId(999);   // unknown: everything reset, the values too
    EXPECT_EQ(account.AccountId, 999);
    EXPECT_EQ(account.Code, QString());
    EXPECT_EQ(account.SubcontoKinds[0], 0);
    // The reset value of this flag is true, so it cannot serve to detect an unknown account.
    EXPECT_TRUE(account.IsElement);
    EXPECT_EQ(account.GetSubcontoValue(1), 0);
    account.SetAccountCode(QStringLiteral("101.11.1"));
    EXPECT_EQ(account.AccountId, 11);
    // An unknown code leaves the current account in place, unlike an unknown id, which is taken
    // over and clears the rest.
    account.SetAccountCode(QStringLiteral("нет"));
    EXPECT_EQ(account.AccountId, 11);
}

TEST_F(Accounts, PositionsOutsideOneToFiveMeanTheFirst)
{
    TAccount account;
    account.SetAccountId(21);
    EXPECT_EQ(account.GetSubcontoKind(0), 9);
    EXPECT_EQ(account.GetSubcontoKind(6), 9);
    EXPECT_EQ(account.GetSubcontoKind(2), 3);
    account.SetSubcontoValues(10, 20, 0, 0, 0);
    // Reading and writing treat a wrong position differently. The write to position 6 is dropped,
    // while the read of position 6 falls back to the first, so the result is still 10 and not 7.
    account.SetSubcontoValue(6, 7);
    EXPECT_EQ(account.GetSubcontoValue(6), 10);
    EXPECT_EQ(account.GetSubcontoValue(2), 20);
    // Searches return a position counted from 1, and 0 when the account has no such analytics.
    EXPECT_EQ(account.SubcontoIndexByKind(3), 2);
    EXPECT_EQ(account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")), 1);
    EXPECT_EQ(account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.КБК")), 0);
    TAccount other;
    other.SetAccountId(22);   // ТЕСТ first, КОСГУ second
    other.SetSubcontoValues(33, 44, 0, 0, 0);
    // Position 2 of account 21 is kind 3, which account 22 has at position 1, so the matching
    // value is 33. Kind 9 at position 1 of account 21 does not occur in account 22, which gives 0.
    EXPECT_EQ(account.MatchingSubcontoIndex(2, &other), 1);
    EXPECT_EQ(account.MatchingSubcontoValue(2, &other), 33);
    EXPECT_EQ(account.MatchingSubcontoIndex(1, &other), 0);
}

TEST_F(Accounts, ContainsItselfAndItsSubAccounts)
{
    TAccount account;
    // Without a current account nothing is filtered out, not even an id missing from the chart.
    EXPECT_TRUE(account.ContainsAccount(12345));   // no current account
    account.SetAccountId(10);
    EXPECT_TRUE(account.ContainsAccount(10));
    EXPECT_TRUE(account.ContainsAccount(11));
    EXPECT_FALSE(account.ContainsAccount(21));
    EXPECT_FALSE(account.ContainsAccount(999));
}

// An active account keeps the difference on the debit side and a passive one on the credit side,
// even when negative: 100 and 30 on account 21 give 30 - 100 = -70 in credit. An active-passive
// account puts the positive difference on whichever side is larger.
TEST_F(Accounts, CollapsedBalanceByKindOfAccount)
{
    struct TCase { int Account; double Debit, Credit, ExpectedDebit, ExpectedCredit; };
    const TCase cases[] = {
        {22, 100, 30, 70, 0},    // active-passive
        {11, 100, 30, 70, 0},    // active
        {21, 100, 30, 0, -70},   // passive
        {11, 30, 100, -70, 0},
        {22, 30, 100, 0, 70},
    };
    TAccount account;
    for (const TCase& c : cases) {
        account.SetAccountId(c.Account);
        // Fresh copies for each case, because the balance is collapsed in place.
        double debit = c.Debit, credit = c.Credit;
        account.CollapseBalance(debit, credit);
        EXPECT_DOUBLE_EQ(debit, c.ExpectedDebit) << c.Account;
        EXPECT_DOUBLE_EQ(credit, c.ExpectedCredit) << c.Account;
    }
}

TEST_F(Accounts, TextsOfAnalyticsValues)
{
    TAccount account;
    // Opens the books of account 21; the calls with -1 as the account below are answered from
    // them.
    account.CreateSubcontoReferences(21, QStringLiteral("ACC"));
    struct TCase { int Position; int Element; bool BookName; const char* Text; };
    // Element -1 reads as undefined. Element 0 gives the book's name in angle brackets if asked
    // for, otherwise nothing. Element 106 yields a placeholder text, whereas the unknown 999
    // yields an empty one.
    const TCase cases[] = {
        {2, -1, false, "НЕ ОПРЕДЕЛЕНО"},
        {2, 0, true, "<ТЕСТ>"},
        {1, 0, true, "<КОНТРАГЕНТЫ>"},
        {2, 0, false, ""},
        {2, 102, false, "007 Элемент А"},
        {2, 106, false, "не заполнено"},
        {2, 999, false, ""},
        {1, 1001, false, "Поставщик"},
        {3, 102, false, ""},   // no analytics at that position
    };
    for (const TCase& c : cases) {
        QString text;
        account.GetSubcontoText(-1, c.Position, c.Element, c.BookName, false, false, false, 0, text);
        EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Position << " " << c.Element;
    }
    QString text;
    account.GetSubcontoText(40, 1, 0, true, false, false, false, 0, text);   // another account
    EXPECT_EQ(text, QString());   // its book was not opened by this object
    // The same request as before now finds its book.
    account.CreateSubcontoReferences(40);
    account.GetSubcontoText(40, 1, 0, true, false, false, false, 0, text);
    EXPECT_EQ(text, QStringLiteral("<НОМЕНКЛАТУРА>"));
}

TEST_F(Accounts, DescriptionsAndPathsWalkUpTheGroups)
{
    TAccount account;
    account.CreateSubcontoReferences(21);
    QString text, path;
    // The path lists the codes of the groups from the top down, then the element's own text: 102
    // lies in group 101 with code 02, which is under code 01.
    account.DescribeSubconto(2, 102, text, path);
    EXPECT_EQ(text, QStringLiteral("007 Элемент А"));
    EXPECT_EQ(path, QStringLiteral("01\\02\\007 Элемент А"));
    // For a group the text carries a prefix, and the path ends with the group's own code.
    account.DescribeSubconto(2, 101, text, path);
    EXPECT_EQ(text, QStringLiteral("[Группа] 02 Группа 1.1"));
    EXPECT_EQ(path, QStringLiteral("01\\02"));
    // Element 0 in the next call stands for the value stored at that position, so -1 set here
    // comes back as undefined, and a stored 0 gives empty texts.
    account.SetSubcontoValue(2, -1);
    account.DescribeSubconto(2, 0, text, path);
    EXPECT_EQ(text, QStringLiteral("НЕ ОПРЕДЕЛЕНО"));
    EXPECT_EQ(path, QStringLiteral("НЕ ОПРЕДЕЛЕНО"));
    account.SetSubcontoValue(2, 0);
    account.DescribeSubconto(2, 0, text, path);
    EXPECT_TRUE(text.isEmpty() && path.isEmpty());
}

TEST_F(Accounts, GroupsParentsAndFields)
{
    TAccount account;
    account.SetAccountId(21);
    EXPECT_TRUE(account.IsSubcontoInGroup(2, 5, 5));   // equal ids: no book needed
    // Element 0 belongs to no group.
    EXPECT_FALSE(account.IsSubcontoInGroup(2, 0, 5));
    EXPECT_TRUE(account.IsSubcontoInGroup(2, 102, 100));
    EXPECT_FALSE(account.IsSubcontoInGroup(2, 104, 100));
    EXPECT_FALSE(account.IsSubcontoInGroup(2, 102, 103));   // 103 is not a group
    EXPECT_EQ(account.GetSubcontoParent(2, 102), 101);
    EXPECT_EQ(account.GetSubcontoParent(2, 0), 0);
    cds::Value value;
    account.GetSubcontoField(2, 103, QStringLiteral("_DESCR_"), false, value);
    EXPECT_EQ(value.toString(), QStringLiteral("Элемент Б"));
    // The flag decides what a missing element gives: null when false, an empty but non-null string
    // when true.
    account.GetSubcontoField(2, 999, QStringLiteral("_DESCR_"), false, value);
    EXPECT_TRUE(value.isNull());
    account.GetSubcontoField(2, 999, QStringLiteral("_DESCR_"), true, value);
    EXPECT_EQ(value.toString(), QString());
    EXPECT_FALSE(value.isNull());
    // The lookup by kind takes no element: it reads the field for the value stored at the position
    // of that kind, here 104.
    account.SetSubcontoValue(2, 104);
    account.GetSubcontoFieldByKind(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("_CODE_"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("009"));
    account.GetSubcontoFieldByKind(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QString(), value);
    EXPECT_EQ(value.toInt(), 2);
}

TEST_F(Accounts, LargeBooksShareTheConsolesCopiesAndSurviveTheAccount)
{
    // Fetched before any account exists, so the comparison inside the block shows that the account
    // borrows the console's data set and opens no second one.
    TDnDataSet* nom = Console().DataSetByName(QStringLiteral("NomDataSet"));
    {
        TAccount account;
        ASSERT_TRUE(account.CreateSubcontoReferences(40));
        ASSERT_NE(account.GetSubcontoReference(1), nullptr);
        EXPECT_EQ(account.GetSubcontoReference(1)->MainDataSet, nom);
        EXPECT_FALSE(account.CreateSubcontoReferences(40));   // nothing more to open
    }
    // Looked up again by name before the pointer is used: the destroyed account must have neither
    // removed nor closed the shared data set.
    ASSERT_EQ(Console().DataSetByName(QStringLiteral("NomDataSet")), nom);
    EXPECT_TRUE(nom->ctClientDataSet1->Active());
    EXPECT_EQ(nom->RecordCount(), 4);
}

TEST_F(Accounts, FreeRoutinesOverTheChart)
{
    EXPECT_EQ(AccountIdByCode(QStringLiteral("60.01")), 21);
    // The free routines report an unknown account by 0, an empty code or false.
    EXPECT_EQ(AccountIdByCode(QStringLiteral("60.99")), 0);
    EXPECT_EQ(AccountCodeById(11), QStringLiteral("101.11.1"));
    EXPECT_EQ(AccountCodeById(999), QString());
    EXPECT_TRUE(IsTaxAccountingAccount(21));
    EXPECT_FALSE(IsTaxAccountingAccount(22));
    EXPECT_FALSE(IsTaxAccountingAccount(999));
    EXPECT_EQ(AccountSubcontoKind(21, 2), 3);
    // Position 6 gives 0 here, whereas TAccount::GetSubcontoKind falls back to the first position.
    EXPECT_EQ(AccountSubcontoKind(21, 6), 0);
    EXPECT_EQ(AccountSubcontoKind(999, 1), 0);
    // The program-wide one-sided balance uses the console's chart.
    double debit = 100, credit = 30;
    // Account 21 is passive, so the result is the same 30 - 100 = -70 as from the method.
    CollapseAccountBalance(21, debit, credit);
    EXPECT_DOUBLE_EQ(credit, -70);
}

TEST_F(Accounts, BudgetNumberOutsideBudgetModeIsThePlainCode)
{
    TAccount account;
    QString text;
    // The arguments 300 and 400 leave no trace in the text.
    account.GetBudgetAccountNumber(11, 300, 400, true, text);
    EXPECT_EQ(text, QStringLiteral("101.11.1"));
    // The text still holds the previous number, so this also shows that account 0 clears it.
    account.GetBudgetAccountNumber(0, 0, 0, true, text);
    EXPECT_EQ(text, QString());
}

}  // namespace tAccounts
