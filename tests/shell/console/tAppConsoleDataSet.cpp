// The data layer over the console's Firebird database: a data set opens, takes its new keys
// from the table's generator and saves through the console's storage.
#include "tConsoleFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"

#include <gtest/gtest.h>

namespace tAppConsoleDataSet {

using tConsoleFixture::ExecSql;
using tConsoleFixture::TProgramFolder;

// The first console is there to create the database file and is gone before the tables and the
// seed row are written; a second one then serves the data sets, and a second data set checks what
// the first one saved.
TEST(AppConsoleDataSet, SavesAndReadsBackThroughTheConsole)
{
    TProgramFolder folder;
    {
        auto maker = folder.MakeConsole({QStringLiteral("CREATEDB")});
        ASSERT_TRUE(maker->Connect());
    }
    ExecSql(folder.DbName(), TProgramFolder::Schema());
    // With the generator at 100 the next key is 101, which can't be mistaken for the seed row's 7.
    ExecSql(folder.DbName(), {QStringLiteral("CREATE GENERATOR DN_TABLEID_20"), QStringLiteral("SET GENERATOR DN_TABLEID_20 TO 100"),
                              QStringLiteral("INSERT INTO SPR0001 (ID_, CODE_) VALUES (7, ' 19.01')")});
    auto console = folder.MakeConsole({});
    ASSERT_TRUE(console->Connect());
    // The data sets are given no console themselves, so the context has to be set before the first
    // of them is made.
    SetDnDataContext(console.get());
    TScriptedMessageBoxes boxes;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
        ASSERT_TRUE(set.IsValid());
        ASSERT_TRUE(set.Open());
        EXPECT_EQ(set.RecordCount(), 1);
        // The leading space is part of the stored code and has to survive the read.
        EXPECT_EQ(set.GetFieldValue(QStringLiteral("_CODE_")).toString(), QStringLiteral(" 19.01"));
        ASSERT_TRUE(set.Insert());
        EXPECT_TRUE(set.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("Касса"))));
        ASSERT_TRUE(set.ApplyUpdates());
        EXPECT_EQ(set.GetFieldValue(QStringLiteral("_ID_")).toInt(), 101);   // from DN_TABLEID_20
    }
    EXPECT_FALSE(console->FIBTransaction.Active());   // the saving committed its own transaction
    TDnDataSet again(nullptr, QStringLiteral("СПРАВОЧНИК.ТЕСТ"));
    // The table now holds two rows, 7 and 101; the condition leaves the saved one, read from the
    // database by a data set that did not write it.
    again.AddCondition(QStringLiteral("(CODE_ = 'Касса')"));
    ASSERT_TRUE(again.Open());
    ASSERT_EQ(again.RecordCount(), 1);
    EXPECT_EQ(again.GetFieldValue(QStringLiteral("_ID_")).toInt(), 101);
    SetDnDataContext(nullptr);
}

}  // namespace tAppConsoleDataSet
