// The business operations' book as it was shipped earlier: no default accounts of the additional,
// VAT and tax-accounting sides with their analytics, and a two-character operation type that
// could not hold "САЛЬДО_ВД". An existing database or folder gets the new columns through the
// restructuring, its rows keep their values, and the type takes the longer names.
#include "service/maintenance/tRestructFixture.h"

#include "service/maintenance/uInitDataBase.h"

#include "core/util/uMessageBox.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfTable.h"
#include "shell/console/uDataBaseOperations.h"

#include <gtest/gtest.h>

namespace {

using namespace tRestructFixture;

const QString kOperations = QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ");

const QStringList kNewColumns = [] {
    QStringList names;
    for (const char* side : {"DS", "XS", "NS"}) {
        names << QStringLiteral("IDACC%1_").arg(QLatin1String(side));
        for (int n = 1; n <= 5; ++n)
            names << QStringLiteral("IDANL%1%2_").arg(n).arg(QLatin1String(side));
    }
    return names;
}();

TTab Operations(bool earlier)
{
    std::vector<TCol> cols = ShippedColumns(kOperations);
    if (earlier) {
        std::erase_if(cols, [](const TCol& c) { return kNewColumns.contains(QString::fromUtf8(c.Name)); });
        for (TCol& c : cols)
            if (QLatin1String(c.Name) == QLatin1String("TYPEOPER_"))
                c.Len = 2;
    }
    return {9, "SET0009", Keep(kOperations), cols, {{"ID", "ID_"}}};
}

class RestructureOperations : public ::testing::TestWithParam<const char*>
{
};

}  // namespace

TEST_P(RestructureOperations, EarlierRowsGetTheSidesColumnsAndTheLongType)
{
    const bool dbf = QLatin1String(GetParam()) == QLatin1String("DBF");
    const QString section = QString::fromLatin1(GetParam());
    const TTab now = Operations(false);
    // Every new column is in the shipped dictionary, and the type holds the settings' names.
    for (const QString& name : kNewColumns)
        EXPECT_TRUE(std::any_of(now.Cols.begin(), now.Cols.end(), [&](const TCol& c) { return QString::fromUtf8(c.Name) == name; }))
            << name.toStdString();
    for (const TCol& c : now.Cols)
        if (QLatin1String(c.Name) == QLatin1String("TYPEOPER_"))
            EXPECT_GE(c.Len, QStringLiteral("СТОРНО_ВД").size());

    TProgramFolder folder(false);
    const TTab earlier = Operations(true);
    folder.WriteDictionary({earlier});
    {
        auto console = folder.Connect(section);
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    // A row of the table as it is laid out, on either storage.
    auto insert = [&](const TTab& layout, const std::vector<std::pair<const char*, QVariant>>& values) {
        if (dbf) {
            dbase::TDbfTable table(folder.DbfFolder() + QStringLiteral("SET0009.DBF"));
            table.Open({true, true});
            dbase::TDbfTransaction tr(table);
            std::vector<std::pair<int, QVariant>> row;
            for (const auto& [name, value] : values)
                for (size_t i = 0; i < layout.Cols.size(); ++i)
                    if (QLatin1String(layout.Cols[i].Name) == QLatin1String(name))
                        row.push_back({int(i), value});
            tr.Append(row);
            tr.Commit();
            return;
        }
        QStringList names, texts;
        for (const auto& [name, value] : values) {
            names << QString::fromLatin1(name);
            texts << (value.typeId() == QMetaType::QString ? QStringLiteral("'%1'").arg(value.toString()) : value.toString());
        }
        FbExec(folder.DbName(), {QStringLiteral("insert into SET0009 (%1) values (%2)").arg(names.join(QLatin1Char(',')), texts.join(QLatin1Char(',')))});
    };
    insert(earlier, {{"ID_", 7}, {"CODE_", QStringLiteral("010")}, {"DESCR_", QStringLiteral("Поступление")}, {"TYPEOPER_", QStringLiteral("1")},
                     {"IDACCBS_", 41}, {"IDANL2KS_", 5}});
    folder.WriteDictionary({now});
    {
        auto console = folder.Connect(section);
        TScriptedMessageBoxes quiet;
        ASSERT_EQ(RunDataBaseOperation(*console, DataBaseOperations::ModeRestructure), 1);
    }
    // The type now holds the names of the balance and reversal operations whole, beside the sides.
    insert(now, {{"ID_", 8}, {"CODE_", QStringLiteral("020")}, {"TYPEOPER_", QStringLiteral("СТОРНО_ВД")}, {"IDACCNS_", 68}, {"IDANL5XS_", 3}});
    auto console = folder.Connect(section);
    auto count = [&](const QString& where) {
        const QString select = QStringLiteral("SELECT * FROM SET0009 WHERE ") + where;
        if (!dbf)
            return int(FbRows(folder.DbName(), select).size());
        return int(console->DtbsCommon->Select(select)->RowCount());
    };
    // The row kept its values; the new columns take their default.
    QString kept = QStringLiteral("ID_ = 7 AND CODE_ = '010' AND DESCR_ = 'Поступление' AND TYPEOPER_ = '1' AND IDACCBS_ = 41 AND IDANL2KS_ = 5");
    for (const QString& name : kNewColumns)
        kept += QStringLiteral(" AND %1 = 0").arg(name);
    EXPECT_EQ(count(kept), 1);
    EXPECT_EQ(count(QStringLiteral("ID_ = 8 AND TYPEOPER_ = 'СТОРНО_ВД' AND IDACCNS_ = 68 AND IDANL5XS_ = 3")), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RestructureOperations, ::testing::Values("IB", "DBF"));
