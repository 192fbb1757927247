// The restructuring of the three books whose layout was mended: the payroll-tax columns moved from
// the deferred income to the deferred expenses, the groups filter of the allocation rules widened
// from a mark to a text of ids. Rows written under the old layout keep their values on both
// storages, and the filter of an existing rule names no group.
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

const QString kIncome = QStringLiteral("СПРАВОЧНИК.ДОХОДЫ_БУД_ПЕРИОДОВ");
const QString kExpense = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
const QString kRules = QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ");

const QStringList kPayroll = [] {
    QStringList names{QStringLiteral("IDACCESN_"), QStringLiteral("IDACCNAL_"), QStringLiteral("IDNUVNACH_")};
    for (int n = 1; n <= 5; ++n)
        names << QStringLiteral("IDANL%1ESN_").arg(n) << QStringLiteral("IDANL%1NAL_").arg(n);
    for (const char* r : {"ESNFB", "ESNFSS", "ESNTFM", "ESNFFM", "PFNC", "PFSC", "NSPZ"})
        names << QStringLiteral("PRC%1_").arg(QLatin1String(r)) << QStringLiteral("SUM%1_").arg(QLatin1String(r));
    return names;
}();

// The three tables as they are shipped now, or as the earlier layout had them.
std::vector<TTab> Tables(bool earlier)
{
    std::vector<TCol> income = ShippedColumns(kIncome), expense = ShippedColumns(kExpense), rules = ShippedColumns(kRules);
    if (earlier) {
        std::vector<TCol> moved;
        for (const TCol& c : expense)
            if (kPayroll.contains(QString::fromUtf8(c.Name)))
                moved.push_back({c.Name, "C", 50, 0, "''"});   // the rates were texts there
        std::erase_if(expense, [](const TCol& c) {
            const QString n = QString::fromUtf8(c.Name);
            return kPayroll.contains(n) || n == QLatin1String("IDVR_") || n == QLatin1String("PRIZNDATE_") || n.startsWith(QLatin1String("IDANL4"))
                   || n.startsWith(QLatin1String("IDANL5"));
        });
        for (TCol& c : moved)
            if (QString::fromUtf8(c.Name).startsWith(QLatin1String("ID")) || QString::fromUtf8(c.Name).startsWith(QLatin1String("SUM")))
                c = {c.Name, "N", QString::fromUtf8(c.Name).startsWith(QLatin1String("SUM")) ? 15 : 9,
                     QString::fromUtf8(c.Name).startsWith(QLatin1String("SUM")) ? 2 : 0, "0"};
        income.insert(income.end(), moved.begin(), moved.end());
        for (TCol& c : rules)
            if (QLatin1String(c.Name) == QLatin1String("FLTRGVR_"))
                c = {c.Name, "L", 1, 0, "0"};
    }
    return {{51, "SET0051", Keep(kIncome), income, {{"ID", "ID_"}}},
            {117, "SET0117", Keep(kExpense), expense, {{"ID", "ID_"}}},
            {115, "SET0115", Keep(kRules), rules, {{"ID", "ID_"}}}};
}

class RestructureTaxBooks : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

TEST_P(RestructureTaxBooks, RowsOfTheEarlierLayoutKeepTheirValues)
{
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString section = QString::fromLatin1(GetParam());
    TProgramFolder folder(false);
    const std::vector<TTab> earlier = Tables(true);
    ASSERT_NE(ColumnIndex(earlier[0], "SUMESNFB_"), -1);
    ASSERT_EQ(ColumnIndex(earlier[1], "SUMESNFB_"), -1);
    folder.WriteDictionary(earlier);
    ASSERT_EQ(RestructureOnce(folder, section), 1);
    if (dbf) {
        auto append = [&](const TTab& t, const std::vector<std::pair<const char*, QVariant>>& values) {
            dbase::TDbfTable table(folder.DbfFolder() + QLatin1String(t.Code) + QStringLiteral(".DBF"));
            table.Open({true, true});
            dbase::TDbfTransaction tr(table);
            std::vector<std::pair<int, QVariant>> row;
            for (const auto& v : values)
                row.push_back({ColumnIndex(t, v.first), v.second});
            tr.Append(row);
            tr.Commit();
        };
        append(earlier[0], {{"ID_", 1}, {"CODE_", QStringLiteral("Д1")}, {"DESCR_", QStringLiteral("Аренда")}, {"SUMRASH_", 500.0}, {"SUMESNFB_", 26.0}});
        append(earlier[1], {{"ID_", 2}, {"CODE_", QStringLiteral("Р1")}, {"NSR_", QStringLiteral("1")}, {"SUMRASH_", 700.0}});
        append(earlier[2], {{"ID_", 3}, {"CODE_", QStringLiteral("П1")}, {"FLTRGVR_", false}, {"EXCLGVR_", true}});
    } else {
        FbExec(folder.DbName(), {QStringLiteral("insert into SET0051 (ID_, CODE_, DESCR_, SUMRASH_, SUMESNFB_) values (1, 'Д1', 'Аренда', 500, 26)"),
                                 QStringLiteral("insert into SET0117 (ID_, CODE_, NSR_, SUMRASH_) values (2, 'Р1', '1', 700)"),
                                 QStringLiteral("insert into SET0115 (ID_, CODE_, FLTRGVR_, EXCLGVR_) values (3, 'П1', '0', '1')")});
    }
    folder.WriteDictionary(Tables(false));
    auto console = folder.Connect(section);
    {
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    // Rows matching a condition, and the text of the rule's filter, on either storage.
    auto count = [&](const QString& table, const QString& where) { return CountRows(folder, *console, dbf, table, where); };
    EXPECT_EQ(count(QStringLiteral("SET0051"), QStringLiteral("ID_ = 1 AND CODE_ = 'Д1' AND DESCR_ = 'Аренда' AND SUMRASH_ = 500")), 1);
    EXPECT_EQ(count(QStringLiteral("SET0117"),
                    QStringLiteral("ID_ = 2 AND NSR_ = '1' AND SUMRASH_ = 700 AND SUMESNFB_ = 0 AND PRCESNFB_ = 0 AND IDACCESN_ = 0")),
              1);
    EXPECT_EQ(count(QStringLiteral("SET0115"), QStringLiteral("ID_ = 3 AND CODE_ = 'П1'")), 1);
    // A column of the rule, as text.
    auto value = [&](const QString& column) {
        QString text;
        const QString select = QStringLiteral("SELECT %1 FROM SET0115 WHERE ID_ = 3").arg(column);
        if (!dbf)
            return FbRows(folder.DbName(), select)[0][0].toString().trimmed();
        console->DtbsCommon->Select(select)->Fetch(-1, [&text](std::vector<cds::Value>& row) { text = row.at(0).toString().trimmed(); });
        return text;
    };
    // The mark kept (a character "1" in the database, a logical field in the folder).
    EXPECT_TRUE((QStringList{QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("true")}).contains(value(QStringLiteral("EXCLGVR_")).toLower()))
        << value(QStringLiteral("EXCLGVR_")).toStdString();
    // The filter of the existing rule names no group: no id above 0 in it.
    const QString filter = value(QStringLiteral("FLTRGVR_"));
    for (const QString& id : filter.split(QLatin1Char(','), Qt::SkipEmptyParts))
        EXPECT_LE(id.trimmed().toInt(), 0) << filter.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestructureTaxBooks, ::testing::Values("IB", "DBF"));
