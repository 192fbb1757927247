// A unique key the dictionary gives a table that has none yet (the totals register's row identity
// MDXKEY_, PERIOD_, TYPE_, IDCUR_): the restructuring first merges the rows that repeat it into the
// row of the lowest ID_ (amounts summed, flags the largest), tells the user, and makes the key, on
// both storages; a second run finds nothing to do.
#include "service/maintenance/tRestructFixture.h"

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfTable.h"
#include "service/maintenance/uInitDataBase.h"
#include "shell/console/uDataBaseOperations.h"

#include <QDate>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace tRestructFixture;

// The table is first made without the unique key so that five rows, three of them with one
// identity, can be stored directly. The dictionary then gains the key and a restructuring has to
// merge those three, report it once and build the index. Stored reads either storage into the same
// map of short texts, which is compared as a whole after that run and again after a repeated one.
// Finally an insert that repeats a surviving key must be refused, which shows that the key is
// really enforced.
const QString kTotals = QStringLiteral("РЕГИСТР.БУХИТОГИ");

TTab Register(bool unique)
{
    TTab t{1, "REG0001", Keep(kTotals),
           {{"ID_", "N", 9, 0, nullptr}, {"MDXKEY_", "C", 120, 0, "''"}, {"PERIOD_", "D", 8, 0, nullptr},
            {"TYPE_", "C", 1, 0, "''"}, {"IDCUR_", "N", 9, 0, "0"}, {"ISOBOROT_", "L", 1, 0, "0"},
            {"SALDOB_", "N", 15, 4, "0"}, {"OBDT3_", "N", 15, 4, "0"}},
           {{"ID", "ID_"}}};
    if (unique) {
        // The index is described in one list and marked unique by its name in the other, so both
        // entries must use the same name.
        t.Indexes.emplace_back("ROWKEY", "MDXKEY_;PERIOD_;TYPE_;IDCUR_");
        t.UniqueIndexes = {"ROWKEY"};
    }
    return t;
}

// TYPE_ and IDCUR_ are not listed because the test writes the same values, "С" and 1, for every
// row. The year is stored as 1 January, so rows of one key and year share the whole identity.
struct TRow
{
    int Id;
    const char* Key;
    int Year;
    const char* Flag;
    double Saldo, Debit;
};

// Three rows of one identity, one of another year, one of another key.
const TRow kRows[] = {{1, "_A_", 2024, "0", 1, 10}, {2, "_A_", 2024, "1", 2, 5}, {3, "_A_", 2024, "0", 0, 0.25},
                      {4, "_A_", 2023, "0", 0, 7},   {5, "_B_", 2024, "0", 0, 3}};

// id -> "key year flag saldo debit" as stored.
std::map<int, QString> Stored(TProgramFolder& folder, bool dbf)
{
    std::map<int, QString> rows;
    auto add = [&](int id, const QString& key, const QDate& period, const QString& flag, double saldo, double debit) {
        // Numbers are printed in their shortest form, so a balance of 3 gives "3" and not
        // "3.0000"; the expected texts rely on that.
        rows[id] = QStringLiteral("%1 %2 %3 %4 %5").arg(key.trimmed()).arg(period.year()).arg(flag.trimmed()).arg(saldo).arg(debit);
    };
    if (dbf) {
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REG0001.DBF"));
        t.Open({false, true});
        // Positions follow the column order in Register. A deleted dBASE record stays in the file
        // with a mark, so rows removed by the merge must be skipped here to compare equal with
        // Firebird.
        t.Scan([&](const dbase::TDbfRecord& r) {
            if (!r.Deleted())
                add(int(r.Number(0)), r.Text(1), r.Date(2), r.Text(5), r.Number(6), r.Number(7));
            return true;
        });
        return rows;
    }
    // The order of the selected columns must match the r[0] to r[5] used below.
    for (const auto& r : FbRows(folder.DbName(), QStringLiteral("select ID_, MDXKEY_, PERIOD_, ISOBOROT_, SALDOB_, OBDT3_ from REG0001")))
        add(r[0].toInt(), r[1].toString(), r[2].toDate(), r[3].toString(), r[4].toDouble(), r[5].toDouble());
    return rows;
}

class RestructureUniqueKeys : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

TEST_P(RestructureUniqueKeys, RowsRepeatingTheKeyAreMergedAndReportedBeforeTheKeyIsMade)
{
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString section = QString::fromLatin1(GetParam());
    TProgramFolder folder(false);
    const TTab before = Register(false);
    folder.WriteDictionary({before});
    {
        auto console = folder.Connect(section);
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    // Rows written by two programs that posted at once without the posting lock.
    if (dbf) {
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REG0001.DBF"));
        t.Open({true, true});
        dbase::TDbfTransaction tr(t);
        for (const TRow& r : kRows)
            tr.Append({{0, r.Id}, {1, QString::fromLatin1(r.Key)}, {2, QDate(r.Year, 1, 1)}, {3, QStringLiteral("С")}, {4, 1},
                       {5, QString::fromLatin1(r.Flag)}, {6, r.Saldo}, {7, r.Debit}});
        tr.Commit();
    } else {
        QStringList inserts;
        // Day and month are both 01, so the date literal reads the same in either order.
        for (const TRow& r : kRows)
            inserts << QStringLiteral("insert into REG0001 (ID_, MDXKEY_, PERIOD_, TYPE_, IDCUR_, ISOBOROT_, SALDOB_, OBDT3_) "
                                      "values (%1, '%2', '01.01.%3', 'С', 1, '%4', %5, %6)")
                           .arg(r.Id)
                           .arg(QString::fromLatin1(r.Key))
                           .arg(r.Year)
                           .arg(QString::fromLatin1(r.Flag))
                           .arg(r.Saldo)
                           .arg(r.Debit);
        FbExec(folder.DbName(), inserts);
    }
    // All five rows must be there, repeats included, or the merge below would have nothing to
    // prove.
    ASSERT_EQ(Stored(folder, dbf).size(), 5u);

    folder.WriteDictionary({Register(true)});
    {
        auto console = folder.Connect(section);
        // One answer is scripted, for the single message about the merge.
        TScriptedMessageBoxes boxes({IDOK});
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
        QStringList told;
        // Boxes with other captions are passed over; exactly one with this caption is required.
        for (const auto& asked : boxes.Asked())
            if (asked.Caption == QStringLiteral("Реструктуризация"))
                told << asked.Text;
        ASSERT_EQ(told.size(), 1) << boxes.Asked().size();
        // One key was repeated, and of its three rows two were removed, hence the counts 1 and 2.
        EXPECT_EQ(told[0], QStringLiteral("Таблица REG0001 (Таблица REG0001): строки с одинаковым ключом MDXKEY_;PERIOD_;TYPE_;IDCUR_ "
                                          "объединены в одну, ключей: 1, удалено повторяющихся строк: 2"));
    }
    // Rows 1, 2 and 3 become row 1: the flag is the largest of 0, 1 and 0, the balance 1 + 2 + 0 =
    // 3, the debit 10 + 5 + 0.25 = 15.25. Row 4 differs by its year and row 5 by its key, so both
    // stay as they were.
    const std::map<int, QString> expected = {{1, QStringLiteral("_A_ 2024 1 3 15.25")}, {4, QStringLiteral("_A_ 2023 0 0 7")},
                                             {5, QStringLiteral("_B_ 2024 0 0 3")}};
    EXPECT_EQ(Stored(folder, dbf), expected);

    // The key holds now; a second run has nothing to merge.
    {
        auto console = folder.Connect(section);
        TScriptedMessageBoxes boxes;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
        for (const auto& asked : boxes.Asked())
            EXPECT_NE(asked.Caption, QStringLiteral("Реструктуризация")) << asked.Text.toStdString();
    }
    // Summing again would change the amounts, so equal content shows that the repeated run left
    // the rows alone.
    EXPECT_EQ(Stored(folder, dbf), expected);
    if (dbf) {
        dbase::TDbfTable t(folder.DbfFolder() + QStringLiteral("REG0001.DBF"));
        t.Open({true, false});
        dbase::TDbfTransaction tr(t);
        // ID_ 9 is unused, so what this row repeats is the identity of the merged row 1: "_A_", 1
        // January 2024, "С" and currency 1.
        EXPECT_THROW(tr.Append({{0, 9}, {1, QStringLiteral("_A_")}, {2, QDate(2024, 1, 1)}, {3, QStringLiteral("С")}, {4, 1}}),
                     dbase::EDbfError);
    } else {
        EXPECT_ANY_THROW(FbExec(folder.DbName(), {QStringLiteral("insert into REG0001 (ID_, MDXKEY_, PERIOD_, TYPE_, IDCUR_) "
                                                                 "values (9, '_A_', '01.01.2024', 'С', 1)")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, RestructureUniqueKeys, ::testing::Values("IB", "DBF"));
