// Columns that became wider texts: the invoice's correction number was a flag and is now a text of
// 20 characters, the import path of the goods documents grew from 50 characters to 254, and the
// amount kind of a reporting-form variable (the text of its item, "Сальдо на начало") from one
// character to 20. Rows written under the earlier layout keep their values through the
// restructuring on both storages (a set flag reads "1", not a word of the storage), and the new
// layout keeps what a user types or chooses.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace tRestructFixture;

const QString kInvoice = QStringLiteral("ДОКУМЕНТ.СФ_ВЫДАННЫЙ");
const QString kSale = QStringLiteral("ДОКУМЕНТ.ВЫБЫТИЕ_ТОВАРОВ");
const QString kVariables = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ");

// The two headers and the variables' book as they are shipped now, or with the earlier correction
// number, path and amount kind.
std::vector<TTab> Headers(bool earlier)
{
    // The column lists are local copies, so the narrowing below changes only what this call
    // returns.
    std::vector<TCol> invoice = ShippedColumns(kInvoice);
    std::vector<TCol> sale = ShippedColumns(kSale);
    std::vector<TCol> variables = ShippedColumns(kVariables);
    if (earlier) {
        // A match is overwritten in place, so the column keeps its name and its position in the
        // list and only type, width and default differ between the two layouts.
        for (TCol& c : variables)
            if (QLatin1String(c.Name) == QLatin1String("TYPE_"))
                c = {c.Name, "C", 1, 0, "''"};
        for (TCol& c : invoice)
            if (QLatin1String(c.Name) == QLatin1String("ISPRAVNUM_"))
                c = {c.Name, "L", 1, 0, "0"};
        for (TCol& c : sale)
            if (QLatin1String(c.Name) == QLatin1String("PTHIMPORT_"))
                c = {c.Name, "C", 50, 0, "''"};
    }
    // The test picks the tables out by position: 0 is the invoice, 1 the sale, 2 the variables. A
    // new table has to go at the end, or those indexes must change too.
    return {{1, "DOCH1501", Keep(kInvoice), invoice, {{"ID", "ID_"}}},
            {2, "DOCH0502", Keep(kSale), sale, {{"ID", "ID_"}}},
            {3, "SET0022", Keep(kVariables), variables, {{"ID", "ID_"}}}};
}

// Gives a path of exactly the asked number of characters, so it can fill a column to its last
// place. The start is 26 characters long; for 50 it grows by ten "/к" to 46, and ".txt" makes 50.
// For an odd length the last pair is cut in half. The length must be at least 4, the size of the
// ending.
QString PathOf(int length)
{
    QString path = QStringLiteral("/home/бухгалтерия/выгрузки");
    while (path.size() < length - 4)
        path += QStringLiteral("/к");
    path = path.left(length - 4) + QStringLiteral(".txt");
    return path;
}

// The parameter is the name of the connection section, and it also decides how the test writes and
// reads its rows.
class RestructureWidenedColumns : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

// Runs the restructuring twice over one folder: first with the earlier dictionary, to get tables
// of the old layout, then with the shipped one, after rows were written past the program. The
// values are then read back, and longer ones are added to the changed tables.
TEST_P(RestructureWidenedColumns, StoredFlagsPathsAndKindsAreKeptAndTheWiderValuesStored)
{
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString section = QString::fromLatin1(GetParam());
    TProgramFolder folder(false);
    const std::vector<TTab> earlier = Headers(true);
    folder.WriteDictionary(earlier);
    {
        // The console lives only in this block, so its connection is gone before the rows are
        // written directly to the storage.
        auto console = folder.Connect(section);
        TScriptedMessageBoxes quiet;
        // The tables filled below come from this run, so a failure here has to end the test.
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    const TTab& invoice = earlier[0];
    const TTab& sale = earlier[1];
    const TTab& variables = earlier[2];
    const QString path50 = PathOf(50);
    // A shorter path would leave the end of the old column unused, and a loss of its last
    // characters would go unseen.
    ASSERT_EQ(path50.size(), 50);
    // Invoices with the flag set, cleared and never written; a sale with a path of the old width.
    if (dbf) {
        {
            // Each table has a block of its own; the transaction is declared after the table and
            // so is destroyed before it.
            dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("DOCH1501.DBF"));
            table.Open({true, true});
            dbase::TDbfTransaction tr(table);
            tr.Append({{ColumnIndex(invoice, "ID_"), 1}, {ColumnIndex(invoice, "ISPRAVNUM_"), true}});
            tr.Append({{ColumnIndex(invoice, "ID_"), 2}, {ColumnIndex(invoice, "ISPRAVNUM_"), false}});
            // The flag is left out here, which gives the never written value; it is expected back
            // as an empty text.
            tr.Append({{ColumnIndex(invoice, "ID_"), 3}});
            tr.Commit();
        }
        {
            dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("DOCH0502.DBF"));
            table.Open({true, true});
            dbase::TDbfTransaction tr(table);
            tr.Append({{ColumnIndex(sale, "ID_"), 1}, {ColumnIndex(sale, "PTHIMPORT_"), path50}});
            tr.Commit();
        }
        dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("SET0022.DBF"));
        table.Open({true, true});
        dbase::TDbfTransaction tr(table);
        tr.Append({{ColumnIndex(variables, "ID_"), 1}, {ColumnIndex(variables, "TYPE_"), QStringLiteral("О")}});
        tr.Append({{ColumnIndex(variables, "ID_"), 2}, {ColumnIndex(variables, "TYPE_"), QStringLiteral("1")}});
        tr.Append({{ColumnIndex(variables, "ID_"), 3}});
        tr.Commit();
    } else {
        // The same rows as in the dBASE branch, with the flag given as the text '1' or '0' and the
        // unwritten values as explicit nulls.
        FbExec(folder.DbName(), {QStringLiteral("insert into DOCH1501 (ID_, ISPRAVNUM_) values (1, '1')"),
                                 QStringLiteral("insert into DOCH1501 (ID_, ISPRAVNUM_) values (2, '0')"),
                                 QStringLiteral("insert into DOCH1501 (ID_, ISPRAVNUM_) values (3, null)"),
                                 QStringLiteral("insert into DOCH0502 (ID_, PTHIMPORT_) values (1, '%1')").arg(path50),
                                 QStringLiteral("insert into SET0022 (ID_, TYPE_) values (1, 'О')"),
                                 QStringLiteral("insert into SET0022 (ID_, TYPE_) values (2, '1')"),
                                 QStringLiteral("insert into SET0022 (ID_, TYPE_) values (3, null)")});
    }
    // The dictionary is replaced before the new connection is made, so the second run works from
    // the wider columns.
    folder.WriteDictionary(Headers(false));
    // Unlike the first console, this one stays until the end, because the dBASE rows are read
    // through it.
    auto console = folder.Connect(section);
    {
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
        // Widening must not ask the user anything. The text of the first question is taken only
        // when the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(quiet.Asked().empty()) << quiet.Asked().front().Text.toStdString();
    }
    // Returns the first column of each row, trimmed, so padding does not count in the comparison.
    // A null becomes an empty text on both storages, and QString compares null and empty as equal,
    // so the checks can't tell these two apart.
    auto rows = [&](const QString& select) {
        std::vector<QString> result;
        if (!dbf) {
            for (const auto& r : FbRows(folder.DbName(), select))
                result.push_back(r.at(0).toString().trimmed());
            return result;
        }
        console->DtbsCommon->Select(select)->Fetch(-1, [&result](std::vector<cds::Value>& row) {
            result.push_back(row.at(0).isNull() ? QString() : row.at(0).toString().trimmed());
        });
        return result;
    };
    // Ordered by id, the set, cleared and unwritten flags must read "1", "0" and empty.
    EXPECT_EQ(rows(QStringLiteral("SELECT ISPRAVNUM_ FROM DOCH1501 ORDER BY ID_")),
              (std::vector<QString>{QStringLiteral("1"), QStringLiteral("0"), QString()}));
    EXPECT_EQ(rows(QStringLiteral("SELECT PTHIMPORT_ FROM DOCH0502 ORDER BY ID_")), std::vector<QString>{path50});
    EXPECT_EQ(rows(QStringLiteral("SELECT TYPE_ FROM SET0022 ORDER BY ID_")),
              (std::vector<QString>{QStringLiteral("О"), QStringLiteral("1"), QString()}));

    // The new layout keeps a typed number and a path of 120 characters whole.
    const QString path120 = PathOf(120);
    if (dbf) {
        // The selects above went through the console, so its tables are closed before the same
        // files are opened directly.
        console->DtbsCommon->CloseTables();
        // Column positions are now taken from the shipped layout, the one the files have after the
        // second run.
        const std::vector<TTab> shipped = Headers(false);
        {
            dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("DOCH1501.DBF"));
            table.Open({true, true});
            dbase::TDbfTransaction tr(table);
            // Four characters, where the old column held a single flag.
            tr.Append({{ColumnIndex(shipped[0], "ID_"), 4}, {ColumnIndex(shipped[0], "ISPRAVNUM_"), QStringLiteral("12-А")}});
            tr.Commit();
        }
        {
            dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("DOCH0502.DBF"));
            table.Open({true, true});
            dbase::TDbfTransaction tr(table);
            tr.Append({{ColumnIndex(shipped[1], "ID_"), 2}, {ColumnIndex(shipped[1], "PTHIMPORT_"), path120}});
            tr.Commit();
        }
        dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("SET0022.DBF"));
        table.Open({true, true});
        dbase::TDbfTransaction tr(table);
        // This text has 16 characters: too long for the old width of 1, within the new one of 20.
        tr.Append({{ColumnIndex(shipped[2], "ID_"), 4}, {ColumnIndex(shipped[2], "TYPE_"), QStringLiteral("Сальдо на начало")}});
        tr.Commit();
    } else {
        FbExec(folder.DbName(), {QStringLiteral("insert into DOCH1501 (ID_, ISPRAVNUM_) values (4, '12-А')"),
                                 QStringLiteral("insert into DOCH0502 (ID_, PTHIMPORT_) values (2, '%1')").arg(path120),
                                 QStringLiteral("insert into SET0022 (ID_, TYPE_) values (4, 'Сальдо на начало')")});
    }
    // Selecting by the new id leaves out the rows kept from the old layout, so each list must hold
    // exactly one value.
    EXPECT_EQ(rows(QStringLiteral("SELECT ISPRAVNUM_ FROM DOCH1501 WHERE ID_ = 4")), std::vector<QString>{QStringLiteral("12-А")});
    EXPECT_EQ(rows(QStringLiteral("SELECT PTHIMPORT_ FROM DOCH0502 WHERE ID_ = 2")), std::vector<QString>{path120});
    EXPECT_EQ(rows(QStringLiteral("SELECT TYPE_ FROM SET0022 WHERE ID_ = 4")), std::vector<QString>{QStringLiteral("Сальдо на начало")});
}

// The two values are used as section names as they stand, so the whole test runs once for each
// storage.
INSTANTIATE_TEST_SUITE_P(Kinds, RestructureWidenedColumns, ::testing::Values("IB", "DBF"));
