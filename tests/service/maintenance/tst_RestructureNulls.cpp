// A full restructuring of a dBASE folder copies every stored value as it is: an empty number stays
// empty (as on Firebird), and only a column the old table did not have takes its default.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"

#include <gtest/gtest.h>

namespace tst_restructure_nulls {

using namespace tRestructFixture;

// Builds the register's dictionary with or without RATE_, the column that only the second
// restructuring adds. The test creates the table, writes three rows directly into the DBF file,
// restructures again under the wider dictionary and scans the file record by record. Rows have to
// be written between the two runs, since only then are they old data being copied.
std::vector<TTab> Register(bool withNewColumn)
{
    // The default of QTY_ is 1, so an empty quantity wrongly filled with its default would differ
    // from both the empty and the zero that the test expects.
    TTab reg{21, "REG0001", "РЕГИСТР.ТЕСТ",
             {{"ID_", "N", 9, 0, nullptr}, {"SUM_", "N", 15, 2, "0"}, {"QTY_", "N", 9, 0, "1"}, {"NOTE_", "C", 40, 0, "''"}},
             {{"ID", "ID_"}}};
    if (withNewColumn)
        reg.Cols.push_back({"RATE_", "N", 9, 2, "7.5"});
    return {reg};
}

int Restructure(TAppConsoleCustom& console)
{
    TScriptedMessageBoxes noQuestions;
    return RunDataBaseOperation(console, DataBaseOperations::ModeRestructure);
}

TEST(RestructureDbfNulls, FullRestKeepsEmptyNumbersAndFillsOnlyNewColumns)
{
    TProgramFolder folder(false);
    folder.WriteDictionary(Register(false));
    {
        auto console = folder.Connect(QStringLiteral("DBF"));
        ASSERT_EQ(Restructure(*console), 1);
    }
    {
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REG0001.DBF"));
        t.Open({true, true});
        dbase::TDbfTransaction tr(t);
        // Numbers are column positions: 0 is ID_, 1 is SUM_, 2 is QTY_, 3 is NOTE_. The second row
        // leaves out 1 and 2 to store empty numbers, while the third stores real zeros, which must
        // stay distinct from them.
        tr.Append({{0, 1}, {1, 10.25}, {2, 3}, {3, QStringLiteral("с суммой")}});
        tr.Append({{0, 2}, {3, QStringLiteral("без суммы и количества")}});
        tr.Append({{0, 3}, {1, 0.0}, {2, 0}});
        tr.Commit();
    }
    folder.WriteDictionary(Register(true));
    auto console = folder.Connect(QStringLiteral("DBF"), {QStringLiteral("RUNCURRENT"), QStringLiteral("FULLREST")});
    ASSERT_EQ(Restructure(*console), 1);
    // The console is still alive, so its tables are closed before the test opens the same file
    // itself.
    console->DtbsCommon->CloseTables();
    dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REG0001.DBF"));
    t.Open();
    const int sum = t.FieldIndex(QStringLiteral("SUM_")), qty = t.FieldIndex(QStringLiteral("QTY_")), rate = t.FieldIndex(QStringLiteral("RATE_"));
    ASSERT_GE(rate, 0);
    struct TRow { bool SumNull; double Sum; bool QtyNull; double Qty; };
    const TRow expected[] = {{false, 10.25, false, 3}, {true, 0, true, 0}, {false, 0, false, 0}};
    uint32_t n = 0;
    // Records are matched with the expected rows by position, so the copy has to keep their order.
    // Returning false after the third record ends the scan before the array is overrun, and the
    // count checked afterwards catches a file with fewer rows.
    t.Scan([&](const dbase::TDbfRecord& r) {
        const TRow& e = expected[n++];
        SCOPED_TRACE(n);
        EXPECT_EQ(r.IsNull(sum), e.SumNull);
        EXPECT_EQ(r.IsNull(qty), e.QtyNull);
        if (!e.SumNull)
            EXPECT_DOUBLE_EQ(r.Number(sum), e.Sum);
        if (!e.QtyNull)
            EXPECT_DOUBLE_EQ(r.Number(qty), e.Qty);
        EXPECT_DOUBLE_EQ(r.Number(rate), 7.5);   // the new column's default
        return n < 3;
    });
    EXPECT_EQ(n, 3u);
}

}  // namespace tst_restructure_nulls
