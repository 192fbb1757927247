// The journal of documents' invoice direction became a one-letter text ("П" received, "Р" issued)
// where it had been a number. Rows written under the earlier layout keep their values through the
// restructuring on both storages, and the new layout stores the letters.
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

// The parameter, "IB" or "DBF", is passed to Connect as the section and picks the storage on which
// the whole scenario runs. A first restructuring under the numeric layout prepares the table, two
// rows are written straight into the storage, and a second restructuring under the shipped layout
// converts them. A shared reader then returns rows as text from either storage, and two further
// rows check the letters. The order matters: rows written after the dictionary is swapped would
// never pass through the conversion.
const QString kJournal = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ");

// The journal as it is shipped now, or with the invoice direction as a number.
TTab Journal(bool earlier)
{
    // The earlier layout is derived from the shipped one by replacing a single column in place, so
    // both layouts have the same columns in the same order.
    std::vector<TCol> cols = ShippedColumns(kJournal);
    if (earlier)
        for (TCol& c : cols)
            if (QLatin1String(c.Name) == QLatin1String("SFTYPE_"))
                c = {c.Name, "N", 9, 0, "0"};
    return {1, "JURN0001", Keep(kJournal), cols, {{"ID", "ID_"}}};
}

class RestructureJournalInvoiceType : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

TEST_P(RestructureJournalInvoiceType, RowsOfTheNumericLayoutKeepTheirValuesAndTheLettersAreStored)
{
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString section = QString::fromLatin1(GetParam());
    TProgramFolder folder(false);
    const TTab earlier = Journal(true);
    // Journal(true) changes nothing if the shipped columns have no SFTYPE_, and the index is used
    // below as a field position, so a missing column has to stop the test here.
    ASSERT_NE(ColumnIndex(earlier, "SFTYPE_"), -1);
    folder.WriteDictionary({earlier});
    {
        // The inner block destroys the console before the rows are written to the storage
        // directly.
        auto console = folder.Connect(section);
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    // Two documents of the earlier layout: one with no direction, one with a number there.
    struct TStored
    {
        int Id;
        const char* Number;
        double Sum;
        const char* InvoiceNumber;
        int Direction;
    };
    // The rows stand in ascending Id order because the result of ORDER BY ID_ is compared with
    // them by position. The first has an empty invoice number and direction 0, the second fills
    // both.
    const TStored stored[] = {{1, "ВН-1", 1205.5, "", 0}, {2, "РС-7", 482, "СФ-7", 1}};
    if (dbf) {
        dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("JURN0001.DBF"));
        table.Open({true, true});
        dbase::TDbfTransaction tr(table);
        // Fields are addressed by position, so the indexes must come from the layout the table has
        // at this moment, the earlier one.
        for (const TStored& s : stored)
            tr.Append({{ColumnIndex(earlier, "ID_"), s.Id},
                       {ColumnIndex(earlier, "DOCNUM_"), QString::fromUtf8(s.Number)},
                       {ColumnIndex(earlier, "DOCSUM_"), s.Sum},
                       {ColumnIndex(earlier, "SFNUM_"), QString::fromUtf8(s.InvoiceNumber)},
                       {ColumnIndex(earlier, "SFTYPE_"), s.Direction}});
        tr.Commit();
    } else {
        QStringList inserts;
        // Chained arg calls fill the lowest marker still left, so the values follow the marker
        // order and must contain no % signs. The second row ends in "values (2, 'РС-7', 482,
        // 'СФ-7', 1)".
        for (const TStored& s : stored)
            inserts << QStringLiteral("insert into JURN0001 (ID_, DOCNUM_, DOCSUM_, SFNUM_, SFTYPE_) values (%1, '%2', %3, '%4', %5)")
                           .arg(s.Id)
                           .arg(QString::fromUtf8(s.Number))
                           .arg(s.Sum)
                           .arg(QString::fromUtf8(s.InvoiceNumber))
                           .arg(s.Direction);
        FbExec(folder.DbName(), inserts);
    }
    folder.WriteDictionary({Journal(false)});
    // This console outlives the restructuring because the reader below uses it for the dBASE
    // selects.
    auto console = folder.Connect(section);
    {
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    // Every value is returned as trimmed text, so padding of character columns does not count. A
    // null becomes an empty string, which lets the empty invoice number of the first row match
    // however the storage holds it.
    auto rows = [&](const QString& select) {
        std::vector<std::vector<QString>> result;
        if (!dbf) {
            for (const auto& r : FbRows(folder.DbName(), select)) {
                result.emplace_back();
                for (const QVariant& v : r)
                    result.back().push_back(v.toString().trimmed());
            }
            return result;
        }
        console->DtbsCommon->Select(select)->Fetch(-1, [&result](std::vector<cds::Value>& row) {
            result.emplace_back();
            for (const cds::Value& v : row)
                result.back().push_back(v.isNull() ? QString() : v.toString().trimmed());
        });
        return result;
    };
    const auto kept = rows(QStringLiteral("SELECT ID_, DOCNUM_, DOCSUM_, SFNUM_, SFTYPE_ FROM JURN0001 ORDER BY ID_"));
    ASSERT_EQ(kept.size(), 2u);
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(stored[i].Number);
        EXPECT_EQ(kept[i][0].toInt(), stored[i].Id);
        EXPECT_EQ(kept[i][1], QString::fromUtf8(stored[i].Number));
        EXPECT_DOUBLE_EQ(kept[i][2].toDouble(), stored[i].Sum);
        EXPECT_EQ(kept[i][3], QString::fromUtf8(stored[i].InvoiceNumber));
        // The number is kept as its digit (no reader gave it a meaning).
        EXPECT_EQ(kept[i][4], QString::number(stored[i].Direction));
    }
    // The letters of the new layout are stored and read back.
    if (dbf) {
        // The table has been restructured, so positions are now taken from the shipped layout.
        const TTab shipped = Journal(false);
        dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("JURN0001.DBF"));
        table.Open({true, true});
        dbase::TDbfTransaction tr(table);
        tr.Append({{ColumnIndex(shipped, "ID_"), 3}, {ColumnIndex(shipped, "SFTYPE_"), QStringLiteral("П")}});
        tr.Append({{ColumnIndex(shipped, "ID_"), 4}, {ColumnIndex(shipped, "SFTYPE_"), QStringLiteral("Р")}});
        tr.Commit();
    } else {
        FbExec(folder.DbName(), {QStringLiteral("insert into JURN0001 (ID_, SFTYPE_) values (3, 'П')"),
                                 QStringLiteral("insert into JURN0001 (ID_, SFTYPE_) values (4, 'Р')")});
    }
    // ID_ > 2 leaves out the two converted rows, which hold digits; the order by ID_ puts row 3
    // with "П" first and row 4 with "Р" second.
    const auto letters = rows(QStringLiteral("SELECT SFTYPE_ FROM JURN0001 WHERE ID_ > 2 ORDER BY ID_"));
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0][0], QStringLiteral("П"));
    EXPECT_EQ(letters[1][0], QStringLiteral("Р"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestructureJournalInvoiceType, ::testing::Values("IB", "DBF"));
