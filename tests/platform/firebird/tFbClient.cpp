// The Firebird layer against temporary embedded databases.
#include "platform/firebird/uFbClient.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tFbClient {

// Runs the Firebird client layer against real database files: SQL text and parameters go in, and
// row values, row counts, generator values and errors come out. The fixture gives each of its
// tests a new database in a temporary folder and one open attachment, db, on which the test starts
// its own transactions. Tables and generators are committed before they are used, because Firebird
// makes new objects usable only after the commit. The plain TEST cases stand outside the fixture:
// one checks names and quoting alone, the other creates and drops its own database.
class FbClientTest : public ::testing::Test
{
protected:
    // Declared before db, so it is destroyed after it: the attachment goes first, then the folder
    // with the database file.
    QTemporaryDir dir;
    QString dbName;
    TFbDatabase db;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        dbName = dir.filePath(QStringLiteral("test.gdb"));
        TFbCreateParams cp;
        cp.DatabaseName = dbName;
        cp.User = QStringLiteral("DNUSER01");
        cp.Password = QStringLiteral("h58vt2ry");
        TFbDatabase::Create(cp);
        TFbConnectParams p;
        p.DatabaseName = dbName;
        p.User = cp.User;
        p.Password = cp.Password;
        db.Attach(p);
    }
};

TEST_F(FbClientTest, Dialect1TextsRoundTripInWin1251Columns)
{
    TFbTransaction tr(db);
    tr.Start();
    FbExecute(tr, QStringLiteral("CREATE TABLE T (ID_ INTEGER NOT NULL, CODE_ CHAR(4) CHARACTER SET WIN1251 COLLATE PXW_CYRL, "
                                 "DOCDATE_ DATE, SUM_ NUMERIC(15,2), NOTE_ BLOB SUB_TYPE 1 CHARACTER SET WIN1251, DEL_ CHAR(1))"));
    // Makes the new table usable and keeps tr active, so the INSERT needs no second Start.
    tr.CommitRetaining();
    EXPECT_EQ(FbExecute(tr, QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)"),
                        {1, QStringLiteral("Абвг"), QDate(2008, 2, 1), 12.34, QStringLiteral("Примечание"), QStringLiteral("0")}),
              1);
    // Double quotes delimit texts only in SQL dialect 1; dialect 3 would take them for
    // identifiers. SUM_ and NOTE_ are left out here so that they are null for the checks below.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("INSERT INTO T (ID_, CODE_, DOCDATE_, DEL_) VALUES (2, 'ж', \"31.12.2007\", \"1\")")), 1);
    tr.CommitRetaining();
    // Row 2 is dated 31.12.2007 and has DEL_ "1", so it fails both conditions and row 1 alone is
    // left.
    auto rows = FbQueryRows(tr, QStringLiteral("SELECT ID_, CODE_, DOCDATE_, SUM_, NOTE_ FROM T WHERE (DOCDATE_ >= \"01.01.2008\") AND DEL_=\"0\""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Абвг"));
    // A dialect 1 DATE holds a time as well, so the plain date that was bound comes back as
    // midnight of that day.
    EXPECT_EQ(rows[0][2].toDateTime(), QDateTime(QDate(2008, 2, 1), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 12.34);
    EXPECT_EQ(rows[0][4].toString(), QStringLiteral("Примечание"));
    // The collation orders Cyrillic letters; the CHAR padding is not part of the value.
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT CODE_ FROM T WHERE ID_ = 2")).toString(), QStringLiteral("ж"));
    EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM T WHERE CODE_ = ?"), {QStringLiteral("Абвг")}).toInt(), 1);
    // Nulls come back as null values of the column's type.
    const QVariant sum = FbQueryValue(tr, QStringLiteral("SELECT SUM_ FROM T WHERE ID_ = 2"));
    EXPECT_TRUE(sum.isNull());
    EXPECT_EQ(sum.typeId(), QMetaType::Double);
    // The count is of rows matched, not of values that differ: row 2 already had "1" and is still
    // counted.
    EXPECT_EQ(FbExecute(tr, QStringLiteral("UPDATE T SET DEL_ = \"1\"")), 2);
    EXPECT_EQ(FbExecute(tr, QStringLiteral("DELETE FROM T WHERE ID_ > ?"), {5}), 0);
    tr.Commit();
}

TEST_F(FbClientTest, ErrorsCarryFirebirdsText)
{
    TFbTransaction tr(db);
    tr.Start();
    try {
        FbQueryRows(tr, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
        FAIL() << "no error";
    } catch (const EFirebirdError& e) {
        EXPECT_TRUE(e.Text().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.what();
        EXPECT_EQ(e.SqlCode(), -204);
    }
}

TEST_F(FbClientTest, GeneratorsAdvanceAndRead)
{
    TFbTransaction tr(db);
    tr.Start();
    FbExecute(tr, QStringLiteral("CREATE GENERATOR DN_TABLEID_12"));
    tr.Commit();
    tr.Start();
    // A step of 0 reads the generator without moving it: the four calls give 0, then 1, then 2,
    // and 2 again.
    EXPECT_EQ(FbGeneratorValue(tr, QStringLiteral("DN_TABLEID_12"), 0), 0);
    EXPECT_EQ(FbGeneratorValue(tr, QStringLiteral("DN_TABLEID_12"), 1), 1);
    EXPECT_EQ(FbGeneratorValue(tr, QStringLiteral("DN_TABLEID_12"), 1), 2);
    EXPECT_EQ(FbGeneratorValue(tr, QStringLiteral("DN_TABLEID_12"), 0), 2);
    EXPECT_THROW(FbGeneratorValue(tr, QStringLiteral("X; DROP"), 1), EFirebirdError);
    // Dialect 1 would cut the value to 32 bits; all 64 are read.
    FbExecute(tr, QStringLiteral("SET GENERATOR DN_TABLEID_12 TO 2147483647"));
    // 2147483647 is the largest signed 32-bit value, so one step more has to arrive as 2147483648
    // and not wrap to a negative number.
    EXPECT_EQ(FbGeneratorValue(tr, QStringLiteral("DN_TABLEID_12"), 1), Q_INT64_C(2147483648));
    tr.Commit();
}

TEST_F(FbClientTest, NowaitTableReservationRefusesASecondHolder)
{
    {
        TFbTransaction tr(db);
        tr.Start();
        FbExecute(tr, QStringLiteral("CREATE TABLE LOCKBASE (USERNAME_ CHAR(32))"));
        tr.Commit();
    }
    TFbDatabase db2;
    TFbConnectParams p = db.Params();
    db2.Attach(p);
    // Constructing a transaction reserves nothing yet; the table is claimed at Start, so both
    // objects can exist before either holds it.
    TFbTransaction first(db, TFbTransactionParams::ExclusiveTableLock(QStringLiteral("LOCKBASE")));
    TFbTransaction second(db2, TFbTransactionParams::ExclusiveTableLock(QStringLiteral("LOCKBASE")));
    first.Start();
    try {
        // The conflict must be raised at once. A waiting Start would hang here, since the same
        // thread commits first only further down.
        second.Start();
        FAIL() << "second reservation granted";
    } catch (const EFirebirdError& e) {
        EXPECT_TRUE(e.IsLockConflict()) << e.what();
    }
    first.Commit();
    // The commit of first frees the table, and the object whose Start failed can be started again.
    EXPECT_NO_THROW(second.Start());
    second.Commit();
}

TEST(FbClientNames, RemoteNamesAndQuoting)
{
    struct Case { const char* name; bool remote; };
    // A colon alone does not decide it: "C:\Data\x.gdb" begins with a drive letter and
    // "./rel:x.gdb" is a relative path, while "server/3051:" is a host with its port.
    const Case cases[] = {
        {"/var/db/CDebeton.gdb", false}, {"server:/var/db/x.gdb", true}, {"server/3051:/var/db/x.gdb", true},
        {"server:C:\\Data\\CDebeton.gdb", true}, {"C:\\Data\\x.gdb", false}, {"./rel:x.gdb", false},
        {"127.0.0.1:/tmp/x.gdb", true}, {"x.gdb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FbIsRemoteDatabaseName(QString::fromUtf8(c.name)), c.remote) << c.name;
    EXPECT_EQ(FbQuoteString(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
}

TEST(FbClientCreate, QuoteInDatabaseNameStaysInTheName)
{
    QTemporaryDir dir;
    TFbCreateParams cp;
    cp.DatabaseName = dir.filePath(QStringLiteral("it's.gdb"));
    cp.User = QStringLiteral("DNUSER01");
    const QString sql = TFbDatabase::CreateStatement(cp);
    // The quote in the file name is doubled inside the SQL literal, yet the file created below
    // carries the single quote.
    EXPECT_TRUE(sql.startsWith(QStringLiteral("CREATE DATABASE '") + dir.path() + QStringLiteral("/it''s.gdb' "))) << sql.toStdString();
    TFbDatabase::Create(cp);
    EXPECT_TRUE(QFile::exists(cp.DatabaseName));
    TFbDatabase db;
    db.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("UTF8"), 1});
    db.Drop();
    EXPECT_FALSE(QFile::exists(cp.DatabaseName));
}

// Forced writes switched off by the only attachment of a new database stay off for the attachments
// after it, and switched back on by a lone attachment stay on; the attachments that work in the
// meantime, and after it, read and write every row.
TEST_F(FbClientTest, ForcedWritesSwitchedByALoneAttachmentHoldForTheLaterOnes)
{
    EXPECT_TRUE(db.ForcedWrites());
    {
        TFbTransaction tr(db);
        tr.Start();
        FbExecute(tr, QStringLiteral("CREATE TABLE T (ID_ INTEGER NOT NULL)"));
        tr.Commit();
    }
    TFbConnectParams p = db.Params();
    // Detached so that the first attachment of the loop is really alone.
    db.Detach();
    // 0 switches forced writes off and 1 on; -1 leaves the database's setting as it is.
    const auto attach = [&p](TFbDatabase& d, int forcedWrites) {
        TFbConnectParams q = p;
        q.ForcedWrites = forcedWrites;
        d.Attach(q);
    };
    const auto insert = [](TFbDatabase& d, int id) {
        TFbTransaction tr(d);
        tr.Start();
        FbExecute(tr, QStringLiteral("INSERT INTO T VALUES (?)"), {id});
        tr.Commit();
    };
    int next = 1;
    // The database starts with forced writes on, so each pass changes the setting, twice in each
    // direction.
    for (const int mode : {0, 1, 0, 1}) {
        {
            TFbDatabase lone;
            attach(lone, mode);
            EXPECT_EQ(lone.ForcedWrites(), mode == 1);
        }
        // Two later attachments of the same process, working side by side.
        TFbDatabase first, second;
        attach(first, -1);
        attach(second, -1);
        EXPECT_EQ(first.ForcedWrites(), mode == 1);
        EXPECT_EQ(second.ForcedWrites(), mode == 1);
        insert(first, next++);
        insert(second, next++);
        first.Detach();
        second.Detach();
        TFbDatabase reader;
        attach(reader, -1);
        TFbTransaction tr(reader);
        tr.Start();
        EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), next - 1);
        // The IDs run from 1 to next - 1. After the first pass next is 3, so 2 rows with the sum 2
        // * 3 / 2 = 3; after the last it is 9, so 8 rows with the sum 36.
        EXPECT_EQ(FbQueryValue(tr, QStringLiteral("SELECT SUM(ID_) FROM T")).toInt(), (next - 1) * next / 2);
        tr.Commit();
    }
}

}  // namespace tFbClient
