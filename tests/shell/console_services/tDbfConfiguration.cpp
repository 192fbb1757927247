// The console and its books on a dBASE folder: the identifier file is made at the start when it
// is missing, automatic codes come from the folder's MAX, uniqueness and look-ups are answered by
// the folder's condition evaluator, the chart snapshot and the rate filter work as on Firebird.
#include "tServicesFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace tDbfConfiguration {

// Runs the console, its books and account look-ups on a dBASE folder and checks both the files
// found there and the answers read from it. Because the calls go through the same classes as in
// the reference book tests, several expected values match theirs, such as the next code 008 for
// row 102. A difference between the two suites therefore points to the storage layer first.
class DbfConfiguration : public tServicesFixture::TStartedSuite<false, true>
{
};

TEST_F(DbfConfiguration, StartMakesTheMissingIdentifierFileAndTheSnapshot)
{
    EXPECT_EQ(Console().DatabaseKind(), QStringLiteral("DBF"));
    EXPECT_TRUE(QFileInfo::exists(Config->Dir.path() + QStringLiteral("/dbf/COMMON.ID")));
    EXPECT_TRUE(QFileInfo::exists(Config->UserFolder() + QStringLiteral("SET0002.cds")));
    // Only the path is compared; the test does not ask whether the lock file exists.
    EXPECT_EQ(Console().DocumentsLockPath, Config->Dir.path() + QStringLiteral("/dbf/DOCUMENTS.LCK"));
    EXPECT_EQ(Console().DataSetByName(QStringLiteral("KBKDataSet"))->RecordCount(), 2);
    EXPECT_EQ(Console().Account00Id, 1);
    EXPECT_EQ(Console().ReferenceIdByName(QStringLiteral("KOSGURefID")), tServicesFixture::BookKOSGU);
}

TEST_F(DbfConfiguration, AutomaticCodesAndUniqueness)
{
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_TRUE(book.Open());
    QString code;
    ASSERT_TRUE(book.LocateRecord(QStringLiteral("_ID_"), cds::Value(102)));
    // The current row sets the group to count in: 102 lies in group 101, whose highest code is
    // 007, so 008 follows.
    book.NextAutoCode(QStringLiteral("CODE_"), code);
    EXPECT_EQ(code, QStringLiteral("008"));
    EXPECT_TRUE(book.IsCodeUnique(QStringLiteral("007")));
    ASSERT_TRUE(book.LocateRecord(QStringLiteral("_ID_"), cds::Value(100)));
    // Row 100 is on the top level, and so is element 104, which has the code 009.
    EXPECT_FALSE(book.IsCodeUnique(QStringLiteral("009")));
    EXPECT_TRUE(book.IsCodeUnique(QStringLiteral("O'Brien")));
    TReference shared(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ_ОБЩИЙ"));
    ASSERT_TRUE(shared.Open());
    EXPECT_EQ(shared.MainDataSet->RecordCount(), 2);
    shared.NextAutoCode(QStringLiteral("CODE_"), code);
    EXPECT_EQ(code, QStringLiteral("S2"));
}

TEST_F(DbfConfiguration, GroupsAndLookups)
{
    TReference book(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    ASSERT_TRUE(book.Open());
    QString list;
    // Code 01 belongs to group 100. The result lists the elements below it at any depth and leaves
    // out the groups.
    book.ElementIdsByCodes({QStringLiteral("01")}, false, list);
    EXPECT_EQ(list, QStringLiteral("102,103"));
    cds::Value result;
    LookupReferenceField(QStringLiteral("СПРАВОЧНИК.ТЕСТ"), QStringLiteral("_DESCR_"), QStringLiteral("_CODE_"),
                         QVariant(QStringLiteral("007")), true, result);
    EXPECT_EQ(result.toString(), QStringLiteral("Элемент А"));
    TAccount account;
    // The books of the account's analytics must exist before DescribeSubconto can name element 102
    // in slot 2.
    account.CreateSubcontoReferences(21);
    QString text, path;
    account.DescribeSubconto(2, 102, text, path);
    EXPECT_EQ(path, QStringLiteral("01\\02\\007 Элемент А"));
}

TEST_F(DbfConfiguration, RatesBankDetailsAndPrices)
{
    EXPECT_DOUBLE_EQ(Console().CurrencyRate(2, false, QDate(2024, 1, 15)), 90.5);
    // A date with no rate to apply gives 0, which a caller must not use as a divisor.
    EXPECT_DOUBLE_EQ(Console().CurrencyRate(2, false, QDate(2024, 1, 9)), 0);
    // The four rows are visible again, so the rate look-ups left no filter on the shared set.
    EXPECT_EQ(Console().DataSetByName(QStringLiteral("CurCursDataSet"))->RecordCount(), 4);
    QStringList lines;
    Console().GetBankDetails(801, 700, lines, true);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Рсчет=40702810000000000002")});
    TDnDataSet* nom = Console().DataSetByName(QStringLiteral("NomDataSet"));
    // The price is asked for the current row of the set that is passed in, so the item has to be
    // located first.
    ASSERT_TRUE(nom->LocateRecord(QStringLiteral("_ID_"), cds::Value(501)));
    EXPECT_NEAR(Console().ItemPriceOf(nom, 2, 0, 0, true, 20, 0, false), 110, 1e-9);
}

}  // namespace tDbfConfiguration
