// The SQL subset of a dBASE folder and the client data set provider over it.
#include "DbfTestUtil.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfProvider.h"
#include <QDir>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbase;

namespace {

// One row of the DOCS table, with members in the order of its columns. The texts are UTF-8 and are
// decoded when the row is appended. `Del` is an ordinary text column and has nothing to do with
// the dBASE deletion mark.
struct TDoc
{
    int Id;
    int Connect;
    QDate Date;
    const char* Code;
    const char* Descr;
    double Sum;
    const char* Del;
};

// The rows sit on the edges the conditions test: the last day of 2007, the first and last days of
// 2008, a missing date, a code shared by rows 2 and 3, and "счёт" in lower case. They are appended
// in this order, so record number and Id agree, which later tests rely on when they update by
// record number.
const std::vector<TDoc> Docs = {
    {1, 0, QDate(2007, 12, 31), "А-1", "Счёт на оплату", 100.5, "0"},
    {2, 0, QDate(2008, 1, 1), "Б-1", "Накладная", 20, "0"},
    {3, 5, QDate(2008, 6, 15), "Б-1", "Счёт-фактура", -3.25, "1"},
    {4, 0, QDate(2009, 2, 1), "В-7", "Акт сверки", 0, "0"},
    {5, 5, QDate(), "Г-2", "Без даты", 7, "0"},
    {6, 0, QDate(2008, 12, 31), "А-2", "счёт строчными", 1e6, "0"},
};

class DbfSqlTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    std::unique_ptr<TDbfDatabase> Db;

    // Builds a fresh folder for each test. The file ends up with seven records, six of them live,
    // and has no index, so tests that need one add it themselves.
    void SetUp() override
    {
        Db = std::make_unique<TDbfDatabase>(Dir.path());
        Db->CreateTable(QStringLiteral("DOCS"),
                        {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Numeric("CONNECT_", 10, 0), TDbfFieldDef::Date("DOCDATE_"),
                         TDbfFieldDef::Char("CODE_", 10), TDbfFieldDef::Char("DESCR_", 40), TDbfFieldDef::Numeric("SUM_", 15, 2),
                         TDbfFieldDef::Char("DEL_", 1)});
        TDbfTable& t = Db->Table(QStringLiteral("DOCS"));
        TDbfTransaction tr(t);
        for (const auto& d : Docs)
            tr.Append({{0, d.Id}, {1, d.Connect}, {2, d.Date}, {3, QString::fromUtf8(d.Code)}, {4, QString::fromUtf8(d.Descr)},
                       {5, d.Sum}, {6, QString::fromUtf8(d.Del)}});
        // one more row, physically marked deleted: never seen by a statement
        const uint32_t gone = tr.Append({{0, 99}, {1, 0}, {2, QDate(2008, 5, 5)}, {3, QStringLiteral("Б-1")}});
        // The row has a 2008 date and the code "Б-1", so it would show up in several conditions
        // below if the deletion mark were ignored.
        tr.SetDeleted(gone, true);
        tr.Commit();
    }

    // Runs the statement and returns one column as integers in the order of the rows, so a
    // comparison checks the sorting as well as the selection. Fetch(-1) reads all the rows in one
    // call.
    std::vector<qint64> Ids(const QString& statement, int column = 0)
    {
        std::vector<qint64> out;
        auto q = Db->Select(statement);
        q->Fetch(-1, [&](std::vector<cds::Value>& row) { out.push_back(row[size_t(column)].toInt()); });
        return out;
    }
};

} // namespace

TEST_F(DbfSqlTest, SelectGoldenResults)
{
    struct TCase
    {
        const char* Statement;
        std::vector<qint64> Ids;
    };
    // Some expectations carry rules. A text literal containing "where order by" isn't taken for
    // clauses. LIKE tells letter cases apart, so 'Счёт%' finds 1 and 3 but not 6. A missing date
    // fails both bounds of a range, and comes last when dates are sorted descending: 4, 6, 2, 1,
    // 5. Equal codes are ordered by the next key, so "Б-1" gives 3 before 2 under ID_ DESC.
    const std::vector<TCase> cases = {
        {"SELECT * FROM DOCS", {1, 2, 3, 4, 5, 6}},
        {"select * from docs", {1, 2, 3, 4, 5, 6}},
        {"SELECT *\r\nFROM DOCS\r\nWHERE (CODE_ = 'Б-1')\r\nORDER BY ID_ DESC;", {3, 2}},
        {"SELECT * FROM DOCS WHERE (DESCR_ = 'Накладная where order by')", {}},
        {"SELECT * FROM DOCS WHERE (docdate_ >= \"01.01.2008\")", {2, 3, 4, 6}},
        {"SELECT * FROM DOCS WHERE ((docdate_ >= \"01.01.2008\")) and (docdate_ <= \"31.12.2008\")", {2, 3, 6}},
        {"SELECT * FROM DOCS WHERE ((connect_ = 0) and  ((docdate_ >= \"01.01.2008\")  and (docdate_ <= \"31.12.2008\")))", {2, 6}},
        {"SELECT * FROM DOCS WHERE (connect_ = 5) ORDER BY ID_ DESC", {5, 3}},
        {"SELECT * FROM DOCS WHERE (CODE_ = 'Б-1')", {2, 3}},
        {"SELECT * FROM DOCS WHERE (DEL_ <> '1') ORDER BY DOCDATE_ DESC, ID_", {4, 6, 2, 1, 5}},
        {"SELECT * FROM DOCS ORDER BY CODE_, ID_ DESC", {1, 6, 3, 2, 4, 5}},
        {"SELECT * FROM DOCS WHERE (DESCR_ LIKE 'Счёт%')", {1, 3}},
        {"SELECT * FROM DOCS WHERE (ID_ IN (1, 3, 5)) OR (SUM_ > 500)", {1, 3, 5, 6}},
        {"SELECT * FROM DOCS WHERE (docdate_ IS NULL)", {5}},
        {"SELECT * FROM DOCS WHERE NOT (SUM_ >= 0)", {3}},
        {"SELECT * FROM DOCS WHERE (ID_ = 99)", {}},
        {"SELECT ID_,CODE_ FROM DOCS WHERE (CODE_ STARTING WITH 'А') ORDER BY ID_ ASC", {1, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Statement);
        EXPECT_EQ(Ids(QString::fromUtf8(c.Statement)), c.Ids);
    }
}

TEST_F(DbfSqlTest, FieldListMaxAndColumnTypes)
{
    // The columns come back in the order of the list, not of the table, and with their types taken
    // from the table's fields: the number with two decimals is a Float, the text keeps its size of
    // 10.
    auto q = Db->Select(QStringLiteral("SELECT CODE_,  SUM_, docdate_ FROM DOCS WHERE (ID_ = 1)"));
    ASSERT_EQ(q->Fields().size(), 3u);
    EXPECT_EQ(q->Fields()[0].name, QStringLiteral("CODE_"));
    EXPECT_EQ(q->Fields()[0].type, cds::FieldType::String);
    EXPECT_EQ(q->Fields()[0].size, 10);
    EXPECT_EQ(q->Fields()[1].type, cds::FieldType::Float);
    EXPECT_EQ(q->Fields()[2].type, cds::FieldType::Date);
    std::vector<cds::Value> row;
    q->Fetch(-1, [&](std::vector<cds::Value>& r) { row = r; });
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].toString(), QStringLiteral("А-1"));
    EXPECT_DOUBLE_EQ(row[1].toDouble(), 100.5);
    EXPECT_EQ(row[2].toDate(), QDate(2007, 12, 31));

    // The answer is 6 and not 99, because the record marked deleted takes no part in the maximum.
    EXPECT_EQ(Ids(QStringLiteral("SELECT MAX(ID_) FROM DOCS")), std::vector<qint64>{6});
    EXPECT_EQ(Ids(QStringLiteral("SELECT max( ID_ ) FROM DOCS WHERE (connect_ = 5)")), std::vector<qint64>{5});
    // A maximum over no rows still gives exactly one row, holding null. A caller therefore has to
    // test the value and can't take the arrival of a row as proof that something matched.
    auto empty = Db->Select(QStringLiteral("SELECT MAX(ID_) FROM DOCS WHERE (connect_ = 77)"));
    int rows = 0;
    empty->Fetch(-1, [&](std::vector<cds::Value>& r) { ++rows; EXPECT_TRUE(r[0].isNull()); });
    EXPECT_EQ(rows, 1);
}

TEST_F(DbfSqlTest, FetchInPacketsGivesEveryRowOnce)
{
    auto q = Db->Select(QStringLiteral("SELECT ID_ FROM DOCS ORDER BY ID_ DESC"));
    std::vector<qint64> got;
    int calls = 0;
    // Fetch returns true while rows remain. With six rows in packets of four, the first call
    // delivers four and returns true, the second delivers two and returns false, so the body runs
    // once although both packets were delivered.
    while (q->Fetch(4, [&](std::vector<cds::Value>& r) { got.push_back(r[0].toInt()); }))
        ++calls;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, (std::vector<qint64>{6, 5, 4, 3, 2, 1}));
}

TEST_F(DbfSqlTest, BadStatementsAreRefusedWithTheReason)
{
    // `Contains` is a piece the message must hold; an empty one matches whatever the message says,
    // so only the code is checked in those cases.
    struct TCase { const char* Statement; int Code; const char* Contains; };
    const std::vector<TCase> cases = {
        {"SELECT * FROM NOSUCH", dbeNotFound, "NOSUCH"},
        {"SELECT NOSUCH_ FROM DOCS", dbeField, "not found"},
        {"SELECT * FROM DOCS WHERE (NOSUCH_ = 1)", dbeField, "NOSUCH_"},
        {"SELECT * FROM DOCS WHERE (ID_ = ", dbeSyntax, ""},
        {"SELECT * DOCS", dbeSyntax, "FROM"},
        {"UPDATE DOCS SET ID_ = 1", dbeSyntax, ""},
        {"SELECT * FROM DOCS WHERE ", dbeSyntax, "WHERE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Statement);
        try {
            // The refusal has to come from Select itself, before a row is fetched: an unknown
            // table, an unknown field and a broken statement are all found while the statement is
            // prepared.
            Db->Select(QString::fromUtf8(c.Statement));
            ADD_FAILURE() << "accepted";
        } catch (const EDbfError& e) {
            EXPECT_EQ(e.Code(), c.Code);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.Contains))) << e.what();
        }
    }
}

TEST_F(DbfSqlTest, DeleteAndInsertSelectReportTheirRowCounts)
{
    Db->CreateTable(QStringLiteral("ARCH"), Db->Table(QStringLiteral("DOCS")).Fields());
    // Rows 1, 2, 3 and 6 are copied. Row 5 has no date and so fails the comparison, and the
    // deleted record of May 2008 isn't counted.
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("INSERT INTO arch SELECT * FROM docs WHERE (docdate_ <= \"31.12.2008\")")), 4);
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM ARCH")), (std::vector<qint64>{1, 2, 3, 6}));
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("DELETE FROM docs WHERE (docdate_ <= \"31.12.2008\")")), 4);
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM DOCS")), (std::vector<qint64>{4, 5}));
    // The same deletion finds nothing the second time, since records already marked deleted are
    // passed over.
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("DELETE FROM docs WHERE (docdate_ <= \"31.12.2008\")")), 0);
    // A selection without a condition deletes nothing: the statement is refused.
    for (const char* statement : {"DELETE FROM docs WHERE ", "DELETE FROM docs", "delete from DOCS;", "DELETE FROM 'docs.dbf'"}) {
        SCOPED_TRACE(statement);
        try {
            Db->ExecSQL(QString::fromUtf8(statement));
            ADD_FAILURE() << "accepted";
        } catch (const EDbfError& e) {
            EXPECT_EQ(e.Code(), dbeSyntax);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("WHERE"))) << e.what();
        }
    }
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM DOCS")), (std::vector<qint64>{4, 5}));
    // The two lists are matched by position, not by name, so DESCR_ is written into CODE_. The
    // columns that aren't listed, such as SUM_, stay null.
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("INSERT INTO ARCH (ID_, CODE_) SELECT ID_, DESCR_ FROM DOCS WHERE (ID_ = 4)")), 1);
    auto q = Db->Select(QStringLiteral("SELECT CODE_, SUM_ FROM ARCH WHERE (ID_ = 4)"));
    q->Fetch(-1, [&](std::vector<cds::Value>& r) {
        EXPECT_EQ(r[0].toString(), QStringLiteral("Акт сверки"));  // cut to the field's 10 characters
        EXPECT_TRUE(r[1].isNull());
    });
    // The records stay in the file, marked deleted, until the table is packed.
    EXPECT_EQ(Db->Table(QStringLiteral("DOCS")).RecordCount(), 7u);
    // Packing removes the five records marked deleted, four by the statement and one by the setup,
    // and leaves 4 and 5.
    Db->PackTable(QStringLiteral("DOCS"));
    EXPECT_EQ(Db->Table(QStringLiteral("DOCS")).RecordCount(), 2u);
}

TEST_F(DbfSqlTest, StatementsInsideTheTransactionWaitForCommit)
{
    ASSERT_TRUE(Db->StartTransaction());
    // Transactions don't nest: a second start returns false and the first one goes on.
    EXPECT_FALSE(Db->StartTransaction());
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("DELETE FROM DOCS WHERE (connect_ = 5)")), 2);
    // The two deletions are dropped with the transaction, so all six rows are there again and the
    // next round starts from the same state.
    Db->Rollback();
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM DOCS")).size(), 6u);
    ASSERT_TRUE(Db->StartTransaction());
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("DELETE FROM DOCS WHERE (connect_ = 5)")), 2);
    // The index is added while deletions are still pending. The sorted and MAX statements below
    // must nevertheless give what the transaction holds.
    Db->Table(QStringLiteral("DOCS")).AddIndex(QStringLiteral("X"), QStringLiteral("ID_"), false, false);
    // The deletion above has already opened the table's transaction inside the folder's, so it can
    // be taken up here for direct changes to records.
    TDbfTransaction* tr = Db->ActiveTransaction(Db->Table(QStringLiteral("DOCS")));
    ASSERT_NE(tr, nullptr);
    // Record numbers start at 1, so this changes the first record's ID_ from 1 to 10. In an
    // unsorted selection it stays in first place, which is why 10 stands before 2 below.
    tr->Update(1, {{0, 10}});
    tr->Append({{0, 8}, {1, 5}});
    // This program sees what its transaction holds; the file does not have it yet.
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM DOCS")), (std::vector<qint64>{10, 2, 4, 6, 8}));
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM DOCS ORDER BY ID_")), (std::vector<qint64>{2, 4, 6, 8, 10}));
    // Records 3 and 5 have connect_ 5 but were deleted in this transaction, so the appended row 8
    // is the only one left to take the maximum from.
    EXPECT_EQ(Ids(QStringLiteral("SELECT MAX(ID_) FROM DOCS WHERE (connect_ = 5)")), std::vector<qint64>{8});
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("DELETE FROM DOCS WHERE (ID_ >= 8)")), 2);
    {
        // Another program reads what was committed; it may not start a save of its own.
        TDbfTable other(Db->TablePath(QStringLiteral("DOCS")));
        other.Open();
        // Seven is the count before the transaction: six live records and the deleted one from the
        // setup. The appended record isn't in the file yet, and the pending deletions don't show
        // either.
        EXPECT_EQ(other.RecordCount(), 7u);
        int live = 0;
        other.Scan([&](const TDbfRecord& r) { live += r.Deleted() ? 0 : 1; return true; });
        EXPECT_EQ(live, 6);
        // Shortened so that the refused writer gives up after about 100 ms instead of waiting the
        // full ten seconds set again below.
        SetDbfLockTimeoutMs(100);
        EXPECT_THROW(TDbfTransaction{other}, EDbfError);
        SetDbfLockTimeoutMs(10000);
    }
    Db->Commit();
    // The deletion by ID_ >= 8 took the renumbered record 10 and the appended 8, and the one by
    // connect_ took 3 and 5. What remains is 2, 4 and 6.
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM DOCS")), (std::vector<qint64>{2, 4, 6}));
}

namespace {

// Rows as texts, one column after another, from values or from a data set's cells.
QString RowText(const std::vector<cds::Value>& row)
{
    // Null is written as the word "null" so that it differs from an empty text. Rows fetched as
    // values and rows fetched as cells both go through here, which makes them comparable with one
    // list of expected strings.
    QStringList cells;
    for (const cds::Value& v : row)
        cells << (v.isNull() ? QStringLiteral("null") : v.toString());
    return cells.join(QLatin1Char('|'));
}

// Collects cells one at a time through a call per type and turns them back into values. EndRow
// makes the row's text and empties `Row`; without the clearing, each row would also carry the
// cells of the rows before it.
struct TCellTexts : cds::ColumnSink
{
    QStringList Rows;
    std::vector<cds::Value> Row;
    void PutNull() override { Row.emplace_back(); }
    void PutInt(qint64 v) override { Row.emplace_back(static_cast<long long>(v)); }
    void PutFloat(double v) override { Row.emplace_back(v); }
    void PutJulianDay(qint64 jd) override { Row.push_back(cds::Value::fromJulianDay(jd)); }
    void PutCodedText(const char* bytes, qsizetype n, const char16_t* table) override
    {
        QString t;
        // The table maps a byte to its UTF-16 character. The cast is needed because char may be
        // signed: a Cyrillic byte such as 0xC0 would otherwise give a negative index.
        for (qsizetype i = 0; i < n; ++i)
            t += QChar(table[static_cast<unsigned char>(bytes[i])]);
        Row.emplace_back(t);
    }
    void PutValue(const cds::Value& v) override { Row.push_back(v); }
    void EndRow() override
    {
        Rows << RowText(Row);
        Row.clear();
    }
};

} // namespace

// Inside the folder's transaction a statement's rows are those the save held when it ran, however
// the save goes on before they are read: row by row and cell by cell, with a memo column and
// without one (whose memo the save held and took back).
TEST_F(DbfSqlTest, InsideTheTransactionAStatementKeepsTheRowsItFound)
{
    Db->CreateTable(QStringLiteral("LINES"), {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Memo("NOTE_")});
    ASSERT_TRUE(Db->StartTransaction());
    TDbfTransaction& docs = Db->BeginTableTransaction(Db->Table(QStringLiteral("DOCS")));
    // Record 2 is changed and a new record added before the statement runs, so the expected rows
    // mix what the file holds with what only the save holds. The new record gets number 8, after
    // the six live ones and the deleted one.
    docs.Update(2, {{4, QStringLiteral("Накладная исправленная")}, {5, 21.5}});
    docs.Append({{0, 8}, {1, 0}, {2, QDate(2010, 3, 4)}, {3, QStringLiteral("Д-8")}, {4, QStringLiteral("Новая")}, {5, 8.25}});
    TDbfTransaction& lines = Db->BeginTableTransaction(Db->Table(QStringLiteral("LINES")));
    lines.Append({{0, 1}, {1, QStringLiteral("Примечание к строке")}});
    const QString statement = QStringLiteral("SELECT ID_, DOCDATE_, DESCR_, SUM_ FROM DOCS WHERE (connect_ = 0) ORDER BY SUM_ DESC");
    // Sorted by SUM_ descending, with the pending values: 1e6, 100.5, 21.5, 8.25, 0. Record 2
    // stands third with its changed sum of 21.5; the 20 in the file would have put it in the same
    // place, but its cells would differ.
    const QStringList expected = {
        RowText({6, QDate(2008, 12, 31), QStringLiteral("счёт строчными"), 1e6}),
        RowText({1, QDate(2007, 12, 31), QStringLiteral("Счёт на оплату"), 100.5}),
        RowText({2, QDate(2008, 1, 1), QStringLiteral("Накладная исправленная"), 21.5}),
        RowText({8, QDate(2010, 3, 4), QStringLiteral("Новая"), 8.25}),
        RowText({4, QDate(2009, 2, 1), QStringLiteral("Акт сверки"), 0.0}),
    };
    // Touches records that are still to be read in every way that could spoil the result: new text
    // and sum for 2, a sum for 8 that would move it ahead of record 1, and the deletion mark of 4,
    // set in odd rounds and removed in even ones.
    auto changeTheSave = [&](int round) {
        docs.Update(2, {{4, QStringLiteral("Изменено в %1").arg(round)}, {5, 1.0 + round}});
        docs.Update(8, {{5, 500.0 + round}});
        docs.SetDeleted(4, round % 2 == 1);
    };
    {
        auto q = Db->Select(statement);
        QStringList got;
        auto take = [&](std::vector<cds::Value>& row) { got << RowText(row); };
        // The first two rows are 6 and 1, which the changes leave alone. The three still unread,
        // 2, 8 and 4, are exactly those changed before the second fetch.
        EXPECT_TRUE(q->Fetch(2, take));
        changeTheSave(1);
        EXPECT_FALSE(q->Fetch(-1, take));
        EXPECT_EQ(got, expected);
    }
    // Round 2 is even, so it brings record 4 back. The two updates after it restore records 2 and
    // 8, so that the second statement has the same expected rows as the first.
    changeTheSave(2);
    docs.Update(2, {{4, QStringLiteral("Накладная исправленная")}, {5, 21.5}});
    docs.Update(8, {{5, 8.25}});
    {
        auto q = Db->Select(statement);
        TCellTexts cells;
        // The same check over the cell-by-cell path, which has to keep the rows it found just as
        // the path by values does. One row is taken before the change and four after it.
        EXPECT_TRUE(q->FetchCells(1, cells));
        changeTheSave(3);
        EXPECT_FALSE(q->FetchCells(-1, cells));
        EXPECT_EQ(cells.Rows, expected);
    }
    // The memo text exists only in the uncommitted save. The statement is made before the rollback
    // and read after it, so it must have kept both the row and the memo text by itself.
    auto memo = Db->Select(QStringLiteral("SELECT ID_, NOTE_ FROM LINES"));
    Db->Rollback();
    TCellTexts cells;
    EXPECT_FALSE(memo->FetchCells(-1, cells));
    EXPECT_EQ(cells.Rows, QStringList{QStringLiteral("1|Примечание к строке")});
    // A new statement finds nothing, which proves that the row read above came from the earlier
    // statement and not from a table that still had it.
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM LINES")).size(), 0u);
}

TEST_F(DbfSqlTest, CreateTableStatementMakesATableOfTheCurrentLevel)
{
    Db->SetLevel(4);
    Db->ExecSQL(QStringLiteral("CREATE TABLE 'NEWT' (ID_ DECIMAL(10,0), NAME_ CHAR(30), D_ DATE, B_ BOOLEAN, M_ BLOB, S_ DECIMAL(15,2));"));
    // The table is created as NEWT and looked up as "newt": names are matched without regard to
    // letter case.
    TDbfTable& t = Db->Table(QStringLiteral("newt"));
    EXPECT_EQ(t.Level(), TDbfLevel::dBase4);
    // The version byte depends on the level and the columns: this level 4 table with a memo column
    // gets 0x8B, while the level 7 table without one below gets 0x04.
    EXPECT_EQ(t.Version(), 0x8B);
    QStringList desc;
    for (const auto& f : t.Fields())
        desc << QStringLiteral("%1 %2 %3 %4").arg(f.Name).arg(QChar::fromLatin1(f.Type)).arg(f.Length).arg(f.Decimals);
    // Types without a length in the statement get fixed ones: a date takes 8 characters, a logical
    // value 1 and a memo reference 10. DECIMAL(15,2) keeps both its numbers.
    EXPECT_EQ(desc, (QStringList{"ID_ N 10 0", "NAME_ C 30 0", "D_ D 8 0", "B_ L 1 0", "M_ M 10 0", "S_ N 15 2"}));
    Db->SetLevel(7);
    Db->ExecSQL(QStringLiteral("CREATE TABLE NEWT7 (ID_ DECIMAL(10,0))"));
    EXPECT_EQ(Db->Table(QStringLiteral("NEWT7")).Version(), 0x04);
}

TEST_F(DbfSqlTest, ANameLongerThanLevel4HoldsMakesALevel7TableAndNoNameIsCutShort)
{
    Db->SetLevel(4);
    Db->ExecSQL(QStringLiteral("CREATE TABLE LONGN (ID_ DECIMAL(10,0), CODERAZDEL_ CHAR(20))"));
    TDbfTable& t = Db->Table(QStringLiteral("LONGN"));
    // "CODERAZDEL_" has 11 characters, one more than level 4 allows, so this table alone is made
    // at level 7. The folder's level stays at 4, as the next table shows.
    EXPECT_EQ(t.Level(), TDbfLevel::dBase7);
    ASSERT_EQ(t.Fields().size(), 2u);
    EXPECT_EQ(t.Fields()[1].Name, QStringLiteral("CODERAZDEL_"));
    // A table of ten-character names stays at the folder's level.
    Db->ExecSQL(QStringLiteral("CREATE TABLE SHORTN (CODERAZDEL CHAR(20))"));
    EXPECT_EQ(Db->Table(QStringLiteral("SHORTN")).Level(), TDbfLevel::dBase4);
    // Longer than level 7 holds: refused, naming the field, and no file is left.
    const QString name32 = QStringLiteral("A").repeated(32);
    try {
        Db->ExecSQL(QStringLiteral("CREATE TABLE TOOLONG (%1 CHAR(5))").arg(name32));
        ADD_FAILURE() << "a 32-character name was accepted";
    } catch (const EDbfError& e) {
        // The message must name the field in full and state the limit of 31, so that the user can
        // tell which name to shorten.
        EXPECT_TRUE(e.Message().contains(name32) && e.Message().contains(QStringLiteral("длиннее 31"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(Db->TableExists(QStringLiteral("TOOLONG")));
    // Level 4 refuses a long name when asked for it directly.
    EXPECT_THROW(TDbfTable::Create(Db->TablePath(QStringLiteral("L4")), {TDbfFieldDef::Char(QStringLiteral("CODERAZDEL_"), 5)},
                                   TDbfLevel::dBase4),
                 EDbfError);
}

// ---------------------------------------------------------------- the provider

namespace {

// Gathers fetched rows across several Fetch calls. The values are copied out of the span, which
// only refers to them and doesn't own them.
struct TCollect : cds::RowSink
{
    std::vector<std::vector<cds::Value>> Rows;
    void AddRow(std::span<const cds::Value> values) override { Rows.emplace_back(values.begin(), values.end()); }
};

// Builds a change of one column: the full old row, the same row with the new value, and a changed
// flag on that column alone. The old row says which record is meant. `column` must be a valid
// index of `oldRow`, as it isn't checked here.
cds::DeltaRecord Modified(const std::vector<cds::Value>& oldRow, int column, const cds::Value& v)
{
    cds::DeltaRecord r;
    r.kind = cds::UpdateKind::Modified;
    r.oldValues = oldRow;
    r.newValues = oldRow;
    r.newValues[size_t(column)] = v;
    r.changed.assign(oldRow.size(), false);
    r.changed[size_t(column)] = true;
    return r;
}

} // namespace

TEST_F(DbfSqlTest, ProviderFillsAndWritesBackTheChangeLog)
{
    // No index here: the records are found by a scan of their keys.
    TDbfProvider p(*Db);
    cds::Delta delta;
    // The change log takes its fields from the opened statement, so its columns have the same
    // order as the fetched rows and one index serves both.
    delta.fields = p.OpenStatement(QStringLiteral("SELECT * FROM DOCS WHERE (connect_ = 0) ORDER BY ID_"));
    TCollect rows;
    // The condition selects rows 1, 2, 4 and 6. The first call takes two and reports more, the
    // second takes the rest and reports the end.
    EXPECT_TRUE(p.Fetch(2, rows));
    EXPECT_FALSE(p.Fetch(-1, rows));
    p.CloseStatement();
    ASSERT_EQ(rows.Rows.size(), 4u);
    const int id = delta.FieldIndex(u"ID_");
    const int descr = delta.FieldIndex(u"DESCR_");
    // The identifier counts as the key even though the table has no index on it. The provider
    // relies on it to find the records to change.
    EXPECT_TRUE(delta.fields[size_t(id)].inKey);

    cds::DeltaRecord ins;
    ins.kind = cds::UpdateKind::Inserted;
    ins.newValues.assign(delta.fields.size(), cds::Value());
    ins.newValues[size_t(id)] = 7;
    ins.newValues[size_t(descr)] = QStringLiteral("Новая запись");
    // Each column of a new record is flagged as changed, also those left null here.
    ins.changed.assign(delta.fields.size(), true);
    cds::DeltaRecord del;
    del.kind = cds::UpdateKind::Deleted;
    // A deletion needs only the old values, since they identify the record; there are no new ones.
    del.oldValues = rows.Rows[3];  // ID_ 6
    delta.records = {Modified(rows.Rows[0], descr, QStringLiteral("Изменено")), ins, del};

    // The order is fixed: BeginApply, then ApplyRecord for each record, then EndApply with the
    // counts. No folder transaction is open, so the changes can be read from the table right after
    // EndApply.
    p.BeginApply(delta);
    for (const auto& r : delta.records)
        p.ApplyRecord(delta, r);
    p.EndApply({3, 0, false});
    EXPECT_EQ(Ids(QStringLiteral("SELECT * FROM DOCS")), (std::vector<qint64>{1, 2, 3, 4, 5, 7}));
    auto q = Db->Select(QStringLiteral("SELECT DESCR_ FROM DOCS WHERE (ID_ = 1) OR (ID_ = 7)"));
    QStringList texts;
    q->Fetch(-1, [&](std::vector<cds::Value>& r) { texts << r[0].toString(); });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Изменено"), QStringLiteral("Новая запись")}));
}

TEST_F(DbfSqlTest, ProviderRefusesRecordsWithTheEngineCodes)
{
    // The index is unique, and it is what makes the second ID_ 2 below a key violation.
    Db->Table(QStringLiteral("DOCS")).AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
    TDbfProvider p(*Db);
    cds::Delta delta;
    delta.fields = p.OpenStatement(QStringLiteral("SELECT * FROM DOCS"));
    TCollect rows;
    p.Fetch(-1, rows);
    const int id = delta.FieldIndex(u"ID_");
    const int sum = delta.FieldIndex(u"SUM_");

    cds::DeltaRecord dup;
    dup.kind = cds::UpdateKind::Inserted;
    dup.newValues.assign(delta.fields.size(), cds::Value());
    dup.newValues[size_t(id)] = 2;
    std::vector<cds::Value> ghost = rows.Rows[0];
    ghost[size_t(id)] = 555;  // no such record any more
    // Each case breaks one rule: ID_ 2 is already taken, no record has ID_ 555, and 1e20 needs 21
    // digits where SUM_ has 15 places. The codes must differ so that the caller can tell the
    // reasons apart.
    const std::vector<std::pair<cds::DeltaRecord, int>> cases = {
        {dup, 9729},
        {Modified(ghost, sum, 1.0), dbeRecordChanged},
        {Modified(rows.Rows[1], sum, 1e20), dbeValue},
    };
    // With the folder's transaction open, EndApply doesn't decide about the save; the caller does,
    // here with Rollback.
    ASSERT_TRUE(Db->StartTransaction());
    p.BeginApply(delta);
    // One good change goes in first, so that the rollback has something to undo.
    p.ApplyRecord(delta, Modified(rows.Rows[0], sum, 42.0));
    for (const auto& [rec, code] : cases) {
        SCOPED_TRACE(code);
        try {
            p.ApplyRecord(delta, rec);
            ADD_FAILURE() << "accepted";
        } catch (const cds::UpdateError& e) {
            EXPECT_EQ(e.code(), code);
            if (code == 9729)
                EXPECT_EQ(e.message(), QStringLiteral("Key violation."));
        }
    }
    p.EndApply({1, 3, false});
    // A refused save is rolled back as a whole: not even the accepted record is written.
    const QByteArray before = dbftest::ReadAll(Db->TablePath(QStringLiteral("DOCS")));
    Db->Rollback();
    EXPECT_EQ(dbftest::ReadAll(Db->TablePath(QStringLiteral("DOCS"))), before);
    auto q = Db->Select(QStringLiteral("SELECT SUM_ FROM DOCS WHERE (ID_ = 1)"));
    q->Fetch(-1, [&](std::vector<cds::Value>& r) { EXPECT_DOUBLE_EQ(r[0].toDouble(), 100.5); });
}

TEST_F(DbfSqlTest, MissingIndexReachesTheCallerUntilReindexingIsAllowedToWait)
{
    Db->Table(QStringLiteral("DOCS")).AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
    // The tables have to be closed before the index file is removed, so that the next statement
    // opens the table anew and notices that the file is gone.
    Db->CloseTables();
    QFile::remove(Dir.path() + QStringLiteral("/DOCS.MDX"));
    TDbfProvider p(*Db);
    try {
        p.OpenStatement(QStringLiteral("SELECT * FROM DOCS"));
        FAIL() << "opened";
    } catch (const cds::Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Index does not exist.")));
    }
    // Now the same provider opens the table without its index and still gives all seven columns
    // and the six live rows.
    Db->SetIgnoreMissingIndexes(true);
    EXPECT_EQ(p.OpenStatement(QStringLiteral("SELECT * FROM DOCS")).size(), 7u);
    TCollect rows;
    p.Fetch(-1, rows);
    EXPECT_EQ(rows.Rows.size(), 6u);
}

TEST_F(DbfSqlTest, RenameCarriesMemoAndIndexAndDropRemovesEverything)
{
    Db->ExecSQL(QStringLiteral("CREATE TABLE 'SET0009' (ID_ DECIMAL(10,0), NOTE_ BLOB)"));
    TDbfTable& t = Db->Table(QStringLiteral("SET0009"));
    {
        TDbfTransaction tr(t);
        // The text goes into the memo file, so reading it back after the rename proves that this
        // file moved along with the table.
        tr.Append({{0, 1}, {1, QStringLiteral("примечание, которое должно переехать")}});
        tr.Commit();
    }
    t.AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
    Db->CreateTable(QStringLiteral("tempbase"), {TDbfFieldDef::Char("OLD_", 5)});  // replaced by the rename
    Db->RenameTable(QStringLiteral("SET0009"), QStringLiteral("tempbase"));
    EXPECT_FALSE(Db->TableExists(QStringLiteral("SET0009")));
    EXPECT_FALSE(QFile::exists(Dir.path() + QStringLiteral("/SET0009.DBT")));
    auto q = Db->Select(QStringLiteral("SELECT NOTE_ FROM tempbase WHERE (ID_ = 1)"));
    QString note;
    q->Fetch(-1, [&](std::vector<cds::Value>& r) { note = r[0].toString(); });
    EXPECT_EQ(note, QStringLiteral("примечание, которое должно переехать"));
    // The index was found under the new name, so its file was carried over too.
    EXPECT_NE(Db->Table(QStringLiteral("tempbase")).Indexes(), nullptr);
    // Ends the statement over the table before the table is dropped.
    q.reset();
    // Renaming a table that doesn't exist passes without an error.
    Db->RenameTable(QStringLiteral("NOSUCH"), QStringLiteral("OTHER"));  // nothing to move
    Db->DropTable(QStringLiteral("tempbase"));
    // The patterns cover every extension, so a memo or index file left behind would be listed too.
    EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("tempbase.*"), QStringLiteral("TEMPBASE.*")}, QDir::Files), QStringList());
}

TEST_F(DbfSqlTest, TransactionOverTwoTablesSurvivesACrashWhole)
{
    Db->CreateTable(QStringLiteral("LINES"), {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Memo("NOTE_")});
    const QString docs = Db->TablePath(QStringLiteral("DOCS"));
    const QString lines = Db->TablePath(QStringLiteral("LINES"));
    // Closes the fixture's tables before their bytes are copied and before the fork, so that the
    // files are complete and the child doesn't work beside open tables of the parent.
    Db->CloseTables();
    const QByteArray docsBefore = dbftest::ReadAll(docs);
    const QByteArray linesBefore = dbftest::ReadAll(lines);
    // 1, 3: inside the first table's save; 5: both written, before the commit point;
    // 6: after it.
    for (const int point : {1, 3, 5, 6}) {
        SCOPED_TRACE(point);
        // Each round starts from the same bytes. The round for point 6 does change both tables,
        // and an earlier one may have left half-written files if recovery failed.
        dbftest::WriteAll(docs, docsBefore);
        dbftest::WriteAll(lines, linesBefore);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TDbfDatabase db(Dir.path());
            db.StartTransaction();
            db.ExecSQL(QStringLiteral("DELETE FROM DOCS WHERE (ID_ = 1)"));
            db.ExecSQL(QStringLiteral("INSERT INTO LINES (ID_) SELECT ID_ FROM DOCS WHERE (connect_ = 5)"));
            // Set only now, just before Commit, so that the crash falls into the save and not into
            // the statements above.
            DbfSetCrashPointForTests(point);
            // A return from Commit means the crash point wasn't reached: the child then ends with
            // 0 and the check for 86 fails. It uses _exit so as not to return into the test, where
            // the copied fixture would delete the temporary folder the parent still needs.
            db.Commit();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 86);
        // Recovery happens when a new database object opens the tables; nothing else is called for
        // it.
        TDbfDatabase db(Dir.path());
        std::vector<qint64> docIds, lineIds;
        db.Select(QStringLiteral("SELECT ID_ FROM DOCS"))->Fetch(-1, [&](std::vector<cds::Value>& r) { docIds.push_back(r[0].toInt()); });
        db.Select(QStringLiteral("SELECT ID_ FROM LINES"))->Fetch(-1, [&](std::vector<cds::Value>& r) { lineIds.push_back(r[0].toInt()); });
        // The commit point divides the outcomes: after it both tables have their changes, before
        // it neither has. A mix, such as row 1 gone from DOCS but no rows in LINES, is what the
        // journal must prevent.
        if (point == 6) {
            EXPECT_EQ(docIds, (std::vector<qint64>{2, 3, 4, 5, 6}));
            EXPECT_EQ(lineIds, (std::vector<qint64>{3, 5}));
        } else {
            EXPECT_EQ(docIds, (std::vector<qint64>{1, 2, 3, 4, 5, 6}));
            EXPECT_TRUE(lineIds.empty());
            // Closed before the comparison, which goes byte by byte: an undone save has to leave
            // the files exactly as they were, not merely with the same rows.
            db.CloseTables();
            EXPECT_EQ(dbftest::ReadAll(docs), docsBefore);
            EXPECT_EQ(dbftest::ReadAll(lines), linesBefore);
        }
        // Whichever way the recovery went, it has to remove the journal afterwards.
        EXPECT_EQ(QDir(Dir.path()).entryList({QStringLiteral("*.JNL"), QStringLiteral("*.jnl")}, QDir::Files), QStringList());
    }
}

// A table's file is found whatever the letter case of its name on the disk, as the sorted listing
// of the folder's files gives it first; a folder, a hidden file or a file of another name is no
// table's file, and a table without a file gets the upper-cased name it will be made under.
TEST(DbfTablePath, FindsTheFileInAnyLetterCase)
{
    struct TCase
    {
        QStringList Made;   // files ("/" at the end: a folder) made before the lookup
        const char* Table;
        const char* Expected;   // the file name returned
    };
    // When two names differ only in case, the first in sorted order wins: "Spr0101.dbf" comes
    // before "spr0101.dbf" because capitals sort first. Quotes around a table name are dropped, so
    // 'new' gives NEW.DBF, and a name given with its extension finds the same file as one without.
    const TCase cases[] = {
        {{QStringLiteral("SPR0101.DBF")}, "SPR0101", "SPR0101.DBF"},
        {{QStringLiteral("spr0101.dbf")}, "SPR0101", "spr0101.dbf"},
        {{QStringLiteral("Spr0101.Dbf")}, "spr0101.dbf", "Spr0101.Dbf"},
        {{QStringLiteral("spr0101.dbf"), QStringLiteral("Spr0101.dbf")}, "SPR0101", "Spr0101.dbf"},
        {{QStringLiteral("spr0101.dbf/")}, "SPR0101", "SPR0101.DBF"},
        {{QStringLiteral(".spr0101.dbf"), QStringLiteral("spr01010.dbf")}, "spr0101", "SPR0101.DBF"},
        {{QStringLiteral("справка.dbf")}, "СПРАВКА", "справка.dbf"},
        {{}, "'new'", "NEW.DBF"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& made : c.Made) {
            if (made.endsWith(QLatin1Char('/')))
                ASSERT_TRUE(QDir(dir.path()).mkdir(made.chopped(1)));
            else
                dbftest::WriteAll(QDir(dir.path()).filePath(made), QByteArray("x"));
        }
        TDbfDatabase db(dir.path());
        // The files made above hold a single byte and are no real tables, yet they are found: the
        // lookup goes by the name and the kind of entry without reading the contents.
        EXPECT_EQ(db.TablePath(QString::fromUtf8(c.Table)), dir.path() + QLatin1Char('/') + QString::fromUtf8(c.Expected));
    }
}
