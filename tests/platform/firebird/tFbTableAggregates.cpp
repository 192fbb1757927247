// One aggregate of many tables, read in batches, against a temporary embedded database.
#include "platform/firebird/uFbTableAggregates.h"

#include <QTemporaryDir>

#include <map>
#include <vector>
#include <gtest/gtest.h>

namespace tFbTableAggregates {

class FbTableAggregatesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TFbDatabase db;
    QStringList tables;

    // The values handed over, by table index; a table handed over twice fails the test.
    static std::map<qsizetype, QVariant> Collect(TFbTransaction& tr, const QString& aggregate, const QStringList& names)
    {
        std::map<qsizetype, QVariant> values;
        FbAggregatePerTable(tr, aggregate, names, [&](qsizetype i, const QVariant& v) {
            EXPECT_TRUE(values.emplace(i, v).second) << i;
            EXPECT_EQ(qsizetype(values.size()) - 1, i);   // in the order of the tables
        });
        return values;
    }

    // Tables T0..T(n-1); table i holds i % 4 rows with keys 10*i+1..; every fifth table keys by a
    // NUMERIC(15,0) column (a double in dialect 1), the others by INTEGER.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TFbCreateParams cp;
        cp.DatabaseName = dir.filePath(QStringLiteral("agg.gdb"));
        cp.User = QStringLiteral("DNUSER01");
        TFbDatabase::Create(cp);
        db.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("UTF8"), 1});
        TFbTransaction ddl(db);
        ddl.Start();
        for (int i = 0; i < 70; ++i) {
            tables << QStringLiteral("T%1").arg(i);
            FbExecute(ddl, QStringLiteral("CREATE TABLE T%1 (ID_ %2)").arg(i).arg(i % 5 == 0 ? QStringLiteral("NUMERIC(15,0)")
                                                                                            : QStringLiteral("INTEGER")));
        }
        ddl.Commit();
        TFbTransaction fill(db);
        fill.Start();
        for (int i = 0; i < 70; ++i)
            for (int r = 1; r <= i % 4; ++r)
                FbExecute(fill, QStringLiteral("INSERT INTO T%1 (ID_) VALUES (?)").arg(i), {10 * i + r});
        fill.Commit();
    }
};

TEST_F(FbTableAggregatesTest, EveryTableGetsItsOwnValueAcrossBatches)
{
    TFbTransaction tr(db);
    tr.Start();
    auto counts = Collect(tr, QStringLiteral("count(*)"), tables);
    auto highest = Collect(tr, QStringLiteral("max(ID_)"), tables);
    ASSERT_EQ(counts.size(), size_t(tables.size()));
    ASSERT_EQ(highest.size(), size_t(tables.size()));
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(counts[i].toLongLong(), i % 4) << i;
        // An empty table has no highest key: a null value.
        if (i % 4 == 0)
            EXPECT_TRUE(highest[i].isNull()) << i;
        else
            EXPECT_EQ(highest[i].toLongLong(), 10 * i + i % 4) << i;
    }
    tr.Commit();
}

TEST_F(FbTableAggregatesTest, AMissingTableFailsWithItsOwnName)
{
    TFbTransaction tr(db);
    tr.Start();
    QStringList withMissing = tables;
    withMissing.insert(66, QStringLiteral("NO_SUCH_TABLE"));
    std::vector<qsizetype> handed;
    try {
        FbAggregatePerTable(tr, QStringLiteral("count(*)"), withMissing, [&](qsizetype i, const QVariant& v) {
            EXPECT_EQ(v.toLongLong(), i % 4) << i;
            handed.push_back(i);
        });
        FAIL() << "no error";
    } catch (const EFirebirdError& e) {
        EXPECT_TRUE(e.Text().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.what();
        EXPECT_EQ(e.SqlCode(), -204);
    }
    // Every table before the missing one (a whole batch, then the failing batch table by table),
    // none after it.
    ASSERT_EQ(handed.size(), 66u);
    EXPECT_EQ(handed.back(), 65);
    // A name that is not a plain identifier never reaches the engine.
    EXPECT_THROW(Collect(tr, QStringLiteral("count(*)"), {QStringLiteral("T1; DROP TABLE T2")}), EFirebirdError);
    EXPECT_EQ(Collect(tr, QStringLiteral("count(*)"), {QStringLiteral("T2")})[0].toLongLong(), 2);
    EXPECT_TRUE(Collect(tr, QStringLiteral("count(*)"), {}).empty());
    tr.Commit();
}

}  // namespace tFbTableAggregates
