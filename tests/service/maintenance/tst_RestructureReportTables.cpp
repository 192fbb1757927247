// Report tables as they were shipped earlier: the contracts' execution without the counterparty and
// budget-code grouping columns, the children's attendance sheet without the group and deletion marks,
// the imported debts with the amounts of the first month only. An existing database or folder gets
// the new columns through the restructuring and the stored rows keep their values.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace tRestructFixture;

// Describes one report table for a scenario that runs for each entry of Cases on both storages.
// Layout removes the new columns from the shipped ones to get the earlier table; the test creates
// that table, stores one row with ID_ 7, restructures to the full layout and looks for the row
// with a single select. That select joins the kept value with the condition on the added columns,
// so one matching row proves both at once. The strings are plain pointers that the struct does not
// own.
struct TReportTable
{
    const char* Key;
    const char* Code;
    std::vector<const char*> NewColumns;
    const char* Kept;     // a stored column and its value text
    const char* Value;
    const char* Added;    // the condition the new columns meet on the stored row
};

std::vector<TReportTable> Cases()
{
    std::vector<const char*> months;
    // The month names are built at run time, and the cases keep only pointers to their characters.
    // Static storage keeps those pointers valid after the function returns, and the emptiness
    // check fills the list once. Two sides times months 2 to 12 give 22 names, from SUMP2_ to
    // SUMO12_.
    static std::vector<QByteArray> names;
    if (names.empty())
        for (const char* side : {"P", "O"})
            for (int n = 2; n <= 12; ++n)
                names.push_back(QStringLiteral("SUM%1%2_").arg(QLatin1String(side)).arg(n).toLatin1());
    for (const QByteArray& name : names)
        months.push_back(name.constData());
    // The text column of the first case may come back empty or null, so its condition accepts
    // both. The other two expect numbers: ELEMENT_ becomes 1 and the amounts 0.
    return {
        {"ОТЧ.ТАБЛИЦА.ИСПОЛНЕНИЕ_ДОГОВОРОВ", "REPT0070", {"NAME1_", "NAME4_", "NAME5_"}, "NAME2_", "Д-1",
         "NAME1_ = '' OR NAME1_ IS NULL"},
        {"ОТЧ.ТАБЛИЦА.ТАБЕЛЬ_УЧЕТА_ДЕТИ", "REPT0080", {"ELEMENT_", "DEL_", "CODE_"}, "DESCR_", "Петров Петя", "ELEMENT_ = 1 AND DEL_ = 0"},
        {"ОТЧ.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "REPT9005", months, "DESCR_", "Заработная плата", "SUMP12_ = 0 AND SUMO2_ = 0"},
    };
}

// Removing columns shifts the positions of those after them, so field indexes are valid only for
// the layout they were taken from.
TTab Layout(const TReportTable& t, bool earlier)
{
    std::vector<TCol> cols = ShippedColumns(QString::fromUtf8(t.Key));
    if (earlier)
        std::erase_if(cols, [&t](const TCol& c) {
            return std::any_of(t.NewColumns.begin(), t.NewColumns.end(), [&c](const char* n) { return QLatin1String(n) == QLatin1String(c.Name); });
        });
    return {9, t.Code, Keep(QString::fromUtf8(t.Key)), cols, {{"ID", "ID_"}}};
}

class RestructureReportTables : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

TEST_P(RestructureReportTables, StoredRowsKeepTheirValuesBesideTheNewColumns)
{
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString section = QString::fromLatin1(GetParam());
    // Each table gets its own program folder, so no case sees another's dictionary or data. A
    // failed ASSERT leaves the whole test, and the trace tells which table it was.
    for (const TReportTable& t : Cases()) {
        SCOPED_TRACE(t.Key);
        const TTab now = Layout(t, false);
        // Layout drops nothing for a name the shipped columns lack, which would leave the earlier
        // layout unchanged for that column; the check makes such a name visible.
        for (const char* name : t.NewColumns)
            EXPECT_TRUE(std::any_of(now.Cols.begin(), now.Cols.end(), [&](const TCol& c) { return QLatin1String(c.Name) == QLatin1String(name); }))
                << name;
        TProgramFolder folder(false);
        const TTab earlier = Layout(t, true);
        folder.WriteDictionary({earlier});
        {
            auto console = folder.Connect(section);
            TScriptedMessageBoxes quiet;
            ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
        }
        const QString table = QString::fromLatin1(t.Code);
        if (dbf) {
            dbase::TDbfTable file(folder.DbfFolder() + table + QStringLiteral(".DBF"));
            file.Open({true, true});
            dbase::TDbfTransaction tr(file);
            std::vector<std::pair<int, QVariant>> row;
            // Only ID_ and the kept column are set, at their positions in the earlier layout.
            for (size_t i = 0; i < earlier.Cols.size(); ++i) {
                if (QLatin1String(earlier.Cols[i].Name) == QLatin1String("ID_"))
                    row.push_back({int(i), 7});
                if (QLatin1String(earlier.Cols[i].Name) == QLatin1String(t.Kept))
                    row.push_back({int(i), QString::fromUtf8(t.Value)});
            }
            tr.Append(row);
            tr.Commit();
        } else {
            FbExec(folder.DbName(), {QStringLiteral("insert into %1 (ID_, %2) values (7, '%3')")
                                         .arg(table, QString::fromLatin1(t.Kept), QString::fromUtf8(t.Value))});
        }
        folder.WriteDictionary({now});
        {
            auto console = folder.Connect(section);
            TScriptedMessageBoxes quiet;
            ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
        }
        auto console = folder.Connect(section);
        // The parentheses keep the OR of the first case from escaping the ID_ and value
        // conditions. For the second case the text ends in "WHERE ID_ = 7 AND DESCR_ = 'Петров
        // Петя' AND (ELEMENT_ = 1 AND DEL_ = 0)".
        const QString select = QStringLiteral("SELECT * FROM %1 WHERE ID_ = 7 AND %2 = '%3' AND (%4)")
                                   .arg(table, QString::fromLatin1(t.Kept), QString::fromUtf8(t.Value), QString::fromLatin1(t.Added));
        const int rows = dbf ? int(console->DtbsCommon->Select(select)->RowCount()) : int(FbRows(folder.DbName(), select).size());
        EXPECT_EQ(rows, 1) << select.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestructureReportTables, ::testing::Values("IB", "DBF"));
