// A database or folder built before the goods receipts had their table of advances to offset: the
// restructuring adds the table with its columns and unique row numbering, the rows of the goods
// document stay, and the new table takes records.
#include "service/maintenance/tRestructFixture.h"

#include "service/maintenance/uInitDataBase.h"

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "shell/console/uDataBaseOperations.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace tRestructFixture;

const QString kGoodsRows = QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_ТОВАРОВ");
const QString kAdvances = QStringLiteral("ДОК.ДОП.ПОСТУПЛЕНИЕ_ТОВАРОВ");

// Builds the dictionary for both stages of the test. The goods rows table sits at index 0 in
// either case; the advances table exists at index 1 only when withAdvances is true, so indexing
// [1] on the shorter list would run past its end.
std::vector<TTab> AdvanceTables(bool withAdvances)
{
    std::vector<TTab> tables = {{281, "DOCT0501", Keep(kGoodsRows), ShippedColumns(kGoodsRows), {{"ID", "ID_"}}}};
    if (withAdvances)
        tables.push_back({282, "DOCO0501", Keep(kAdvances), ShippedColumns(kAdvances), {{"ID", "ID_"}, {"CONNPP", "CONNECT_;NPP_"}}});
    return tables;
}

class RestructureGoodsAdvances : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

TEST_P(RestructureGoodsAdvances, AnExistingDatabaseGainsTheAdvancesTable)
{
    // GetParam() yields a const char*, so both sides are wrapped to compare the text; a bare ==
    // would compare pointers.
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString section = QString::fromLatin1(GetParam());
    TProgramFolder folder(false);
    const std::vector<TTab> earlier = AdvanceTables(false);
    // Checked before anything is built, because the DBF branch below uses ColumnIndex results
    // directly as field positions and a missing column would give it no valid one.
    ASSERT_GT(ColumnIndex(AdvanceTables(true)[1], "SUMAV_"), -1) << "the shipped dictionary has the table";
    folder.WriteDictionary(earlier);
    // The first run works from the one-table dictionary, giving the state that the later run has
    // to upgrade.
    ASSERT_EQ(RestructureOnce(folder, section), 1);
    if (dbf) {
        // Table and transaction are local to this branch, so both are destroyed before the second
        // restructuring starts.
        dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("DOCT0501.DBF"));
        table.Open({true, true});
        dbase::TDbfTransaction tr(table);
        tr.Append({{ColumnIndex(earlier[0], "ID_"), 1}, {ColumnIndex(earlier[0], "CONNECT_"), 7}, {ColumnIndex(earlier[0], "NPP_"), 1},
                   {ColumnIndex(earlier[0], "SUM_"), 1000.0}});
        tr.Commit();
    } else {
        FbExec(folder.DbName(), {QStringLiteral("insert into DOCT0501 (ID_, CONNECT_, NPP_, SUM_) values (1, 7, 1, 1000)")});
    }
    // The dictionary grows only after the goods row is stored, so the second run meets a table
    // that already holds data.
    folder.WriteDictionary(AdvanceTables(true));
    auto console = folder.Connect(section);
    {
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    // One condition text serves both storage kinds, which keeps the expectations identical for
    // them.
    auto count = [&](const QString& table, const QString& where) { return CountRows(folder, *console, dbf, table, where); };
    EXPECT_EQ(count(QStringLiteral("DOCT0501"), QStringLiteral("ID_ = 1 AND CONNECT_ = 7 AND SUM_ = 1000")), 1);
    if (dbf) {
        const TTab advances = AdvanceTables(true)[1];
        dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("DOCO0501.DBF"));
        // Asserted ahead of Open, so a table that was not created is reported as a failed check on
        // the file itself.
        ASSERT_TRUE(QFile::exists(folder.DbfFolder() + QStringLiteral("DOCO0501.DBF")));
        table.Open({true, true});
        dbase::TDbfTransaction tr(table);
        tr.Append({{ColumnIndex(advances, "ID_"), 2}, {ColumnIndex(advances, "CONNECT_"), 7}, {ColumnIndex(advances, "NPP_"), 1},
                   {ColumnIndex(advances, "IDDOG_"), 5}, {ColumnIndex(advances, "SUMAV_"), 600.0}, {ColumnIndex(advances, "SUM_"), 400.0}});
        tr.Commit();
    } else {
        FbExec(folder.DbName(), {QStringLiteral("insert into DOCO0501 (ID_, CONNECT_, NPP_, IDDOG_, SUMAV_, SUM_, IDACCBS_, IDANL5BS_) "
                                                "values (2, 7, 1, 5, 600, 400, 3, 4)")});
    }
    // The condition names just columns filled by both branches: the SQL insert also sets IDACCBS_
    // and IDANL5BS_, the DBF append does not.
    EXPECT_EQ(count(QStringLiteral("DOCO0501"), QStringLiteral("CONNECT_ = 7 AND IDDOG_ = 5 AND SUMAV_ = 600 AND SUM_ = 400")), 1);
}

// Each string is both the section name and the branch selector; a value other than "DBF" takes the
// SQL path.
INSTANTIATE_TEST_SUITE_P(Kinds, RestructureGoodsAdvances, ::testing::Values("IB", "DBF"));
