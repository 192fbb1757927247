// TDnDataSet over a dBASE folder: the statements it prepares run on the folder's SQL subset,
// savings run under the table's lock file inside the folder's transaction.
#include "StorageFixture.h"

#include "core/data/uDataLayerCommon.h"

#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfProvider.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace DataFixture;
using cds::Value;

namespace tDnDataSetDbf {

// Each test gets a new folder table with three rows and a context that maps the Russian table and
// column names onto it. The tests work through TDnDataSet and then check either the set itself or,
// through StoredIds, what the folder really holds. Rows 1 and 2 have CONNECT_ 0 and row 3 has
// CONNECT_ 4; the expected counts below rest on that split.
class DnDataSetDbf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boxes = NewMessageBoxes();
        ctx.Kind = QStringLiteral("DBF");
        db = std::make_unique<dbase::TDbfDatabase>(ctx.DataFolder());
        db->CreateTable(QStringLiteral("SET0007"),
                        {dbase::TDbfFieldDef::Numeric("ID_", 10, 0), dbase::TDbfFieldDef::Char("CODE_", 5),
                         dbase::TDbfFieldDef::Char("DESCR_", 40), dbase::TDbfFieldDef::Numeric("CONNECT_", 10, 0),
                         dbase::TDbfFieldDef::Numeric("SUM_", 15, 2), dbase::TDbfFieldDef::Char("DEL_", 1)});
        {
            // The inner block ends the transaction object before the storage is built over the
            // same database. The first number of each pair is the field's position in the
            // CreateTable list, so reordering the fields means renumbering these rows.
            dbase::TDbfTransaction tr(db->Table(QStringLiteral("SET0007")));
            tr.Append({{0, 1}, {1, QStringLiteral("   01")}, {2, QStringLiteral("O'Brien")}, {3, 0}, {4, 10.25}, {5, QStringLiteral("0")}});
            tr.Append({{0, 2}, {1, QStringLiteral("   02")}, {2, QStringLiteral("Второй")}, {3, 0}, {4, 20.0}, {5, QStringLiteral("0")}});
            tr.Append({{0, 3}, {1, QStringLiteral("   03")}, {2, QStringLiteral("Третий")}, {3, 4}, {4, 30.0}, {5, QStringLiteral("0")}});
            tr.Commit();
        }
        ctx.DbfStorage = std::make_unique<TDbfTestStorage>(*db);
        ctx.AddTable(QStringLiteral("СПРАВОЧНИК.БАНКИ"), QStringLiteral("SET0007"), 7);
        ctx.AddColumns(7, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"),
                           Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ"),
                           Col("SUM_", "N", 15, 2, "СУММА"), Col("DEL_", "L", 1, 0, "ПОМЕТКА")});
        // The key is the table number given to AddTable. Starting at 50 keeps new ids clear of the
        // stored 1 to 3, and the first inserted row gets 51.
        ctx.Generators[7] = 50;
    }

    void TearDown() override
    {
        boxes->DiscardPending();
        boxes.reset();
        // The storage was built on a reference to the database, so it has to go before db does.
        ctx.DbfStorage.reset();
        db.reset();
    }

    // Reads the database directly, past the data set, so a test sees stored rows and not the set's
    // own copy. The condition is pasted after WHERE and so cannot be empty; row[0] is the id
    // because ID_ is the table's first field.
    std::vector<qint64> StoredIds(const QString& condition)
    {
        std::vector<qint64> out;
        auto q = db->Select(QStringLiteral("SELECT * FROM SET0007 WHERE ") + condition);
        q->Fetch(-1, [&](std::vector<cds::Value>& row) { out.push_back(row[0].toInt()); });
        return out;
    }

    TDbfContext ctx;
    // Declared after ctx because members are destroyed in reverse order: the scope, which holds a
    // pointer to ctx, ends first.
    TContextScope scope{&ctx};
    std::unique_ptr<TScriptedMessageBoxes> boxes;
    std::unique_ptr<dbase::TDbfDatabase> db;
};

TEST_F(DnDataSetDbf, StatementsRunOnTheFolder)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), 0);
    ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("O'Brien")),
                                      QStringLiteral("="), QStringLiteral("and"), true));
    // The owner 0 passed to the constructor becomes the connect_ term, and the quote inside
    // O'Brien is doubled in the literal.
    EXPECT_EQ(set.SelectText(), QStringLiteral("SELECT * FROM SET0007 WHERE (connect_ = 0) and ((DESCR_='O''Brien')) "));
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.GetFieldValue(QStringLiteral("КОД")).toString(), QStringLiteral("   01"));
    EXPECT_EQ(set.ctClientDataSet1->FieldByName(u"ID_")->DataType(), cds::FieldType::Float);  // 10 positions in dBASE

    // An empty condition with true drops the name condition. Were it kept, the next count would be
    // 0, since O'Brien has the sum 10.25. Row 3 has 30.0 but belongs to owner 4, so only row 2 is
    // left.
    set.AddCondition(QString(), true);
    ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("СУММА"), Value(20.0), QStringLiteral(">="), QStringLiteral("and"), true));
    EXPECT_EQ(set.RecordCount(), 1);
}

// A dBASE folder binds no values: id terms are read with their numbers written in.
TEST_F(DnDataSetDbf, IdTermsSelectTheirRows)
{
    // No owner is passed here, so the statement holds nothing but the term added in the loop.
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"));
    const struct
    {
        qint64 owner;
        int rows;
    } cases[] = {{0, 2}, {4, 1}, {7, 0}};
    for (const auto& c : cases) {
        // The true replaces the term of the previous pass; the command text expected below has a
        // single term each time.
        set.AddCondition(set.IdTerm(QStringLiteral("CONNECT_"), c.owner), true);
        ASSERT_TRUE(set.Open());
        EXPECT_EQ(set.RecordCount(), c.rows) << c.owner;
        EXPECT_EQ(set.ctClientDataSet1->CommandText(), QStringLiteral("SELECT * FROM SET0007 WHERE ((CONNECT_=%1))").arg(c.owner));
    }
    set.AddCondition(QString(), true);
    ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("ИД"), Value(2), QStringLiteral(">"), QStringLiteral("and"), true));
    EXPECT_EQ(set.RecordCount(), 1);
}

// Text terms too: the text written in, its quotes doubled.
TEST_F(DnDataSetDbf, TextTermsSelectTheirRows)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"));
    const struct
    {
        const char* column;
        const char* text;
        // With its quotes left single, the second text would turn into a condition true for all
        // three rows, so 0 shows that it stayed one literal. The third needs its leading spaces,
        // which are part of the stored code.
        int rows;
    } cases[] = {{"DESCR_", "O'Brien", 1}, {"DESCR_", "x' or '1'='1", 0}, {"CODE_", "   02", 1}};
    for (const auto& c : cases) {
        set.AddCondition(set.TextTerm(QString::fromLatin1(c.column), QString::fromUtf8(c.text)), true);
        ASSERT_TRUE(set.Open());
        EXPECT_EQ(set.RecordCount(), c.rows) << c.text;
        EXPECT_EQ(set.ctClientDataSet1->CommandText(), set.SelectText());
    }
}

TEST_F(DnDataSetDbf, SavingUnderTheLockAndItsTransaction)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), 0);
    ASSERT_TRUE(set.Open());
    ASSERT_TRUE(set.Insert());
    set.SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Новый")));
    set.SetFieldValue(QStringLiteral("ВЛАДЕЛЕЦ"), Value(0));
    ASSERT_TRUE(set.Post());
    ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), Value(2)));
    // Row 2 is edited but not posted before ApplyUpdates, and its new sum must still reach the
    // table.
    set.Edit();
    set.SetFieldValue(QStringLiteral("СУММА"), Value(2.5));
    ASSERT_TRUE(set.ApplyUpdates());
    // The inserted row and the changed one are saved together, in a single commit.
    EXPECT_EQ(ctx.DbfStorage->Commits, 1);
    EXPECT_EQ(ctx.DbfStorage->Reconnects, 1);
    EXPECT_EQ(StoredIds(QStringLiteral("ID_ = 51")), std::vector<qint64>{51});
    EXPECT_EQ(StoredIds(QStringLiteral("SUM_ = 2.5")), std::vector<qint64>{2});

    // While another workstation holds the table's lock file, opening waits for it and then
    // goes on without it.
    dbase::SetDbfLockTimeoutMs(50);
    dbase::TDbfFile other;
    ASSERT_TRUE(other.Open(set.LockFile, dbase::TDbfFile::omReadWriteCreate));
    // TryLock gives 0 when the lock is taken. It must be held through this second handle before
    // LockTable is tried, or the refusal below would not be tested.
    ASSERT_EQ(other.TryLock(0, 0, true), 0);
    EXPECT_FALSE(set.LockTable());
    EXPECT_TRUE(set.Open());
    other.Unlock(0, 0);
}

TEST_F(DnDataSetDbf, AMissingIndexFileIsReportedOnceAndTheTableOpensWithoutIt)
{
    db->Table(QStringLiteral("SET0007")).AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
    // The tables are closed first, because an index file still held open may not be removable, as
    // on Windows.
    db->CloseTables();
    QFile::remove(db->TablePath(QStringLiteral("SET0007")).replace(QStringLiteral(".DBF"), QStringLiteral(".MDX"), Qt::CaseInsensitive));
    // This flag lives outside the fixture, so it is cleared here in case an earlier test has
    // already set it.
    DataLayer::SetReindexMessageShown(false);
    QFile dbf(db->TablePath(QStringLiteral("SET0007")));
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
    const QByteArray headerBefore = dbf.read(32);
    dbf.close();
    // Byte 28 of a dBASE header flags a production index. If it were zero, the table would not
    // expect the deleted file and the test would prove nothing.
    ASSERT_NE(headerBefore.at(28), char(0));
    // The answer is queued ahead of Open, which is when the message is asked.
    boxes->Queue(IDOK);
    // With -1 the rows of every owner are read, hence three records, row 3 of owner 4 among them.
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), -1);
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.RecordCount(), 3);
    ASSERT_EQ(boxes->Asked().size(), 1u);
    EXPECT_EQ(boxes->Asked()[0].Text, QStringLiteral("Требуется переиндексация системы!"));
    EXPECT_EQ(boxes->Asked()[0].Caption, QStringLiteral("Внимание!"));
    // The table's header is left as it was: it still names its production index, which a
    // reindex will build again.
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
    EXPECT_EQ(dbf.read(32), headerBefore);
    EXPECT_TRUE(db->IgnoreMissingIndexes());
    EXPECT_TRUE(DataLayer::ReindexMessageShown());
}

TEST_F(DnDataSetDbf, MassDeletionByTheSelection)
{
    // Owner 4 selects row 3 alone, so the deletion must leave both rows of owner 0 in the table.
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), 4);
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_TRUE(set.DeleteSelection());
    EXPECT_TRUE(StoredIds(QStringLiteral("CONNECT_ = 4")).empty());
    EXPECT_EQ(StoredIds(QStringLiteral("CONNECT_ = 0")).size(), 2u);
    EXPECT_EQ(set.RecordCount(), 0);
}

} // namespace tDnDataSetDbf
