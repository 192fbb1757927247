// TDnDataSet over an embedded Firebird database: the statements it prepares run on the server
// in dialect 1, identifiers come from the generator, and savings commit or roll back whole.
#include "StorageFixture.h"

#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "platform/firebird/uFbProvider.h"

#include <gtest/gtest.h>

#include <map>

using namespace DataFixture;
using cds::Value;

namespace tDnDataSetFirebird {

class DnDataSetFirebird : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boxes = NewMessageBoxes();
        CreateTestDatabase(db, ctx);
        tr = std::make_unique<TFbTransaction>(db);
        tr->Start();
        FbExecute(*tr, QStringLiteral("CREATE TABLE SET0007 (ID_ INTEGER NOT NULL PRIMARY KEY, CODE_ CHAR(5) CHARACTER SET WIN1251, "
                                      "DESCR_ VARCHAR(40) CHARACTER SET WIN1251 NOT NULL, CONNECT_ INTEGER, "
                                      "DOCDATE_ DATE, SUM_ NUMERIC(15,2), DEL_ CHAR(1))"));
        FbExecute(*tr, QStringLiteral("CREATE GENERATOR DN_TABLEID_"));
        tr->Commit();
        tr->Start();
        FbExecute(*tr, QStringLiteral("SET GENERATOR DN_TABLEID_ TO 100"));
        const QVariantList rows[] = {
            {1, QStringLiteral("   01"), QStringLiteral("O'Brien"), 0, QDate(2024, 1, 10), 10.25, QStringLiteral("0")},
            {2, QStringLiteral("   02"), QStringLiteral("Второй"), 0, QDate(2024, 6, 1), 20.0, QStringLiteral("0")},
            {3, QStringLiteral("   03"), QStringLiteral("Третий"), 4, QDate(2025, 1, 1), 30.0, QStringLiteral("0")}};
        for (const auto& r : rows)
            FbExecute(*tr, QStringLiteral("INSERT INTO SET0007 VALUES (?, ?, ?, ?, ?, ?, ?)"), r);
        tr->Commit();

        ctx.Tr = tr.get();
        ctx.FbStorage = std::make_unique<TFbTestStorage>(*tr);
        ctx.AddTable(QStringLiteral("СПРАВОЧНИК.БАНКИ"), QStringLiteral("SET0007"), 7);
        ctx.AddTable(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("SET0007"), 8);
        for (int owner : {7, 8})
            ctx.AddColumns(owner, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"),
                                   Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ"),
                                   Col("DOCDATE_", "D", 8, 0, "ДАТА"), Col("SUM_", "N", 15, 2, "СУММА"),
                                   Col("DEL_", "L", 1, 0, "ПОМЕТКА")});
    }

    void TearDown() override
    {
        boxes->DiscardPending();
        boxes.reset();
        ctx.FbStorage.reset();
        if (tr->Active())
            tr->Rollback();
        tr.reset();
        db.Detach();
    }

    int StoredCount(const QString& condition)
    {
        TFbTransaction read(db);
        read.Start();
        const int n = FbQueryValue(read, QStringLiteral("SELECT COUNT(*) FROM SET0007 WHERE ") + condition).toInt();
        read.Commit();
        return n;
    }

    TFbContext ctx;
    TContextScope scope{&ctx};
    std::unique_ptr<TScriptedMessageBoxes> boxes;
    TFbDatabase db;
    std::unique_ptr<TFbTransaction> tr;
};

TEST_F(DnDataSetFirebird, PreparedStatementsRunOnTheServer)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), 0);
    ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("O'Brien")),
                                      QStringLiteral("="), QStringLiteral("and"), true));
    EXPECT_EQ(set.SelectText(), QStringLiteral("SELECT * FROM SET0007 WHERE (connect_ = 0) and ((DESCR_='O''Brien')) "));
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.GetFieldValue(QStringLiteral("КОД")).toString(), QStringLiteral("   01"));

    // A value that tries to end the literal selects nothing and changes nothing.
    set.AddCondition(QString(), true);
    ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("x' or '1'='1")),
                                      QStringLiteral("="), QStringLiteral("and"), true));
    EXPECT_EQ(set.RecordCount(), 0);

    set.AddCondition(QString(), true);
    ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("СУММА"), Value(10.25), QStringLiteral("="), QStringLiteral("and"), true));
    EXPECT_EQ(set.RecordCount(), 1);

    // The journal period in the user's options.
    ctx.Dates.insert(QStringLiteral("_BDATEJUR_"), QDate(2024, 1, 1));
    ctx.Dates.insert(QStringLiteral("_EDATEJUR_"), QDate(2024, 12, 31));
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    ASSERT_TRUE(journal.Open());
    EXPECT_EQ(journal.SelectText(),
              QStringLiteral("SELECT * FROM SET0007 WHERE ((docdate_ >= \"01.01.2024\"))  and (docdate_ <= \"31.12.2024\")"));
    EXPECT_EQ(journal.RecordCount(), 2);
}

// Selections that differ only in the number of an id term read through one prepared statement,
// each with its own rows; the statement the set reports is the one with the number written in.
TEST_F(DnDataSetFirebird, IdTermsAreBoundSoThatOneStatementServesEveryNumber)
{
    auto cache = TFbStatementCache::Create();
    ctx.FbStorage = std::make_unique<TFbTestStorage>(*tr, cache);
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"));
    const struct
    {
        qint64 owner;
        int rows;
    } cases[] = {{0, 2}, {4, 1}, {7, 0}, {0, 2}};
    int preparations = -1;
    for (const auto& c : cases) {
        set.AddCondition(set.IdTerm(QStringLiteral("CONNECT_"), c.owner), true);
        ASSERT_TRUE(set.Open());
        EXPECT_EQ(set.RecordCount(), c.rows) << c.owner;
        EXPECT_EQ(set.SelectText(), QStringLiteral("SELECT * FROM SET0007 WHERE ((CONNECT_=%1))").arg(c.owner));
        EXPECT_EQ(set.ctClientDataSet1->CommandText(), QStringLiteral("SELECT * FROM SET0007 WHERE ((CONNECT_=?))"));
        if (preparations < 0)
            preparations = cache->Preparations();
        EXPECT_EQ(cache->Preparations(), preparations);
    }

    // Refreshing reads the same owner again.
    set.AddCondition(set.IdTerm(QStringLiteral("CONNECT_"), 4), true);
    ASSERT_TRUE(set.Open());
    FbExecute(*tr, QStringLiteral("INSERT INTO SET0007 (ID_, DESCR_, CONNECT_) VALUES (9, 'Девятый', 4)"));
    set.Refresh();
    EXPECT_EQ(set.RecordCount(), 2);

    // An integer compared with a number column by AddFieldCondition is bound as well.
    set.AddCondition(QString(), true);
    ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("ИД"), Value(2), QStringLiteral(">"), QStringLiteral("and"), true));
    EXPECT_EQ(set.ctClientDataSet1->CommandText(), QStringLiteral("SELECT * FROM SET0007 WHERE (ID_>?)"));
    EXPECT_EQ(set.RecordCount(), 2);

    // A date compared with a date column goes to the database as a date, not as a text in one
    // date format, and selects by the day.
    const struct
    {
        QDate from, to;
        int rows;
    } periods[] = {{{2024, 1, 1}, {2024, 12, 31}, 2}, {{2024, 6, 1}, {2025, 1, 1}, 2}, {{2024, 1, 11}, {2024, 5, 31}, 0}};
    for (const auto& p : periods) {
        set.AddCondition(QString(), true);
        set.AddFieldCondition(QStringLiteral("ДАТА"), Value(p.from), QStringLiteral(">="));
        ASSERT_TRUE(set.AddFieldCondition(QStringLiteral("ДАТА"), Value(p.to), QStringLiteral("<="), QStringLiteral("and"), true));
        EXPECT_EQ(set.ctClientDataSet1->CommandText(), QStringLiteral("SELECT * FROM SET0007 WHERE (DOCDATE_>=?) and (DOCDATE_<=?)"));
        EXPECT_EQ(set.RecordCount(), p.rows) << p.from.toString(Qt::ISODate).toStdString();
    }

    // A text column compares a written number otherwise than a bound one: it keeps the number.
    set.AddCondition(set.IdTerm(QStringLiteral("CODE_"), 3), true);
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.ctClientDataSet1->CommandText(), set.SelectText());
    EXPECT_EQ(set.RecordCount(), 1);
}

// A text term of a text column (a row key) is bound the same way: one statement serves every
// text, a quote in the text included, and a text that would end the literal selects nothing.
TEST_F(DnDataSetFirebird, TextTermsAreBoundSoThatOneStatementServesEveryText)
{
    auto cache = TFbStatementCache::Create();
    ctx.FbStorage = std::make_unique<TFbTestStorage>(*tr, cache);
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"));
    const struct
    {
        const char* name;
        int rows;
    } cases[] = {{"O'Brien", 1}, {"Второй", 1}, {"x' or '1'='1", 0}, {"Третий", 1}};
    int preparations = -1;
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        set.AddCondition(set.TextTerm(QStringLiteral("DESCR_"), name), true);
        ASSERT_TRUE(set.Open());
        EXPECT_EQ(set.RecordCount(), c.rows) << c.name;
        EXPECT_EQ(set.SelectText(), QStringLiteral("SELECT * FROM SET0007 WHERE ((DESCR_=%1))").arg(SqlText::Quote(name)));
        EXPECT_EQ(set.ctClientDataSet1->CommandText(), QStringLiteral("SELECT * FROM SET0007 WHERE ((DESCR_=?))"));
        if (preparations < 0)
            preparations = cache->Preparations();
        EXPECT_EQ(cache->Preparations(), preparations) << c.name;
    }
    // A fixed-width column finds its value as stored, leading blanks and all.
    set.AddCondition(set.TextTerm(QStringLiteral("CODE_"), QStringLiteral("   03")), true);
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.GetFieldValue(QStringLiteral("_ID_")).toInt(), 3);
}

TEST_F(DnDataSetFirebird, SavingTakesGeneratorIdsAndCommits)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), 0);
    ASSERT_TRUE(set.Open());
    ASSERT_TRUE(set.Insert());
    set.SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Новый")));
    ASSERT_TRUE(set.Post());
    EXPECT_EQ(set.GetFieldValue(QStringLiteral("_ID_")).toInt(), 101);
    ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), Value(2)));
    ASSERT_TRUE(set.Edit());
    set.SetFieldValue(QStringLiteral("СУММА"), Value(1.125));
    ASSERT_TRUE(set.ApplyUpdates());
    EXPECT_EQ(StoredCount(QStringLiteral("ID_ = 101 AND DESCR_ = 'Новый'")), 1);
    EXPECT_EQ(StoredCount(QStringLiteral("ID_ = 2 AND SUM_ = 1.13")), 1);
}

TEST_F(DnDataSetFirebird, ARefusedRecordRollsBackTheWholeSavingAndKeepsTheChanges)
{
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), -1);
    ASSERT_TRUE(set.Open());
    ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), Value(1)));
    set.Edit();
    set.SetFieldValue(QStringLiteral("СУММА"), Value(77.0));
    set.Post();
    ASSERT_TRUE(set.Insert());
    set.SetFieldValue(QStringLiteral("_ID_"), Value(2));  // the key of a stored record
    set.SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Дубль")));
    set.Post();
    boxes->Queue(IDOK);
    EXPECT_FALSE(set.ApplyUpdates());
    ASSERT_EQ(boxes->Asked().size(), 1u);
    EXPECT_TRUE(boxes->Asked()[0].Text.contains(QStringLiteral("ID_=2")));
    EXPECT_EQ(StoredCount(QStringLiteral("SUM_ = 77")), 0);
    EXPECT_EQ(set.ChangeCount(), 2);

    // The user corrects the record and saves again: everything is written.
    set.Edit();
    set.SetFieldValue(QStringLiteral("_ID_"), Value(0));
    set.Post();
    EXPECT_TRUE(set.ApplyUpdates());
    EXPECT_EQ(StoredCount(QStringLiteral("SUM_ = 77")), 1);
    EXPECT_EQ(StoredCount(QStringLiteral("DESCR_ = 'Дубль'")), 1);
}

// A saving hands back what it took out of the change log (as a caller whose own transaction is
// rolled back afterwards needs it to put the changes back), whether it commits by itself or is
// part of the console's transaction.
TEST_F(DnDataSetFirebird, SavingHandsBackWhatItTookOutOfTheLog)
{
    const struct
    {
        bool InTransaction;
        int Deleted;
        double OldSum, NewSum;
    } cases[] = {{false, 3, 10.25, 55.0}, {true, 2, 55.0, 66.0}};
    for (const auto& c : cases) {
        const bool inTransaction = c.InTransaction;
        SCOPED_TRACE(inTransaction ? "in the console's transaction" : "on its own");
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.БАНКИ"), -1);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), Value(1)));
        set.Edit();
        set.SetFieldValue(QStringLiteral("СУММА"), Value(c.NewSum));
        set.Post();
        ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), Value(c.Deleted)));
        set.ctClientDataSet1->Delete();
        ASSERT_TRUE(set.Insert());
        set.SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Новый")));
        set.Post();
        const int inserted = set.GetFieldValue(QStringLiteral("_ID_")).toInt();
        if (inTransaction) {
            if (!tr->Active())
                tr->Start();
            ctx.InTr = true;
        }
        cds::Delta sent;
        ASSERT_TRUE(set.ApplyUpdates(false, &sent));
        ctx.InTr = false;
        EXPECT_EQ(set.ChangeCount(), 0);
        ASSERT_EQ(sent.records.size(), 3u);
        const int id = sent.FieldIndex(u"ID_");
        const int sum = sent.FieldIndex(u"SUM_");
        ASSERT_GE(id, 0);
        ASSERT_GE(sum, 0);
        std::map<int, cds::UpdateKind> kinds;
        for (const cds::DeltaRecord& r : sent.records) {
            const int key = r.keyValue(id).toInt();
            kinds[key] = r.kind;
            if (key == 1) {
                EXPECT_DOUBLE_EQ(r.oldValues[size_t(sum)].toDouble(), c.OldSum);
                EXPECT_DOUBLE_EQ(r.newValues[size_t(sum)].toDouble(), c.NewSum);
            }
        }
        EXPECT_EQ(kinds, (std::map<int, cds::UpdateKind>{{1, cds::UpdateKind::Modified},
                                                          {c.Deleted, cds::UpdateKind::Deleted},
                                                          {inserted, cds::UpdateKind::Inserted}}));
        if (inTransaction)
            tr->Rollback();
        else
            EXPECT_EQ(StoredCount(QStringLiteral("ID_ = 3")), 0);
    }

}

} // namespace tDnDataSetFirebird
