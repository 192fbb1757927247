// UPDATE of the SQL subset of a dBASE folder, checked against an embedded Firebird database that
// runs the very same statements on the same rows: the rows each statement changes and every
// record afterwards must agree.
#include "DbfTestUtil.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/firebird/uFbClient.h"

#include <QDate>
#include <QDir>

using namespace dbase;

namespace {

// One record in plain C++ values, from which SetUp fills both databases, so the two engines start
// from equal data. IFin is UTF-8 text, and an invalid Period stands for a null date.
struct TRow
{
    int Id;
    int Acc;
    int Anl2;
    int Anl4;
    int Anl5;
    const char* IFin;
    QDate Period;
    double Saldo;
};

// The tests' expected counts and IDs rest on these values: accounts 10 and 12 are each held by two
// rows, row 4 has a blank IFin and row 5 a null date. Changing a row means tracing the statements
// again.
const std::vector<TRow> Rows = {
    {1, 10, 0, 7, 0, "БТ", QDate(2010, 1, 1), 100.5},
    {2, 11, 3, 8, 0, "СГ", QDate(2010, 12, 1), -20},
    {3, 12, 3, 0, 9, "БТ", QDate(2011, 1, 1), 0},
    {4, 10, 4, 5, 0, "", QDate(2011, 2, 1), 7.25},
    {5, 13, 0, 0, 0, "ВБ", QDate(), 1e6},
    {6, 12, 5, 6, 1, "БТ", QDate(2011, 3, 1), 3},
};

class DbfUpdateTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the transaction goes before its connection, and
    // the folder is removed after both databases are gone.
    QTemporaryDir Dir;
    std::unique_ptr<TDbfDatabase> Db;
    TFbDatabase Fb;
    std::unique_ptr<TFbTransaction> Tr;

    void SetUp() override
    {
        Db = std::make_unique<TDbfDatabase>(Dir.filePath(QStringLiteral("dbf")));
        // The folder has to exist before CreateTable writes the table into it.
        QDir().mkpath(Dir.filePath(QStringLiteral("dbf")));
        Db->CreateTable(QStringLiteral("REG0001"),
                        {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Numeric("IDACC_", 10, 0), TDbfFieldDef::Numeric("IDANL2_", 10, 0),
                         TDbfFieldDef::Numeric("IDANL4_", 10, 0), TDbfFieldDef::Numeric("IDANL5_", 10, 0), TDbfFieldDef::Char("IFIN_", 2),
                         TDbfFieldDef::Date("PERIOD_"), TDbfFieldDef::Numeric("SALDOB_", 15, 2)});
        {
            TDbfTransaction tr(Db->Table(QStringLiteral("REG0001")));
            for (const TRow& r : Rows)
                tr.Append({{0, r.Id}, {1, r.Acc}, {2, r.Anl2}, {3, r.Anl4}, {4, r.Anl5}, {5, QString::fromUtf8(r.IFin)},
                           {6, r.Period.isValid() ? QVariant(r.Period) : QVariant()}, {7, r.Saldo}});
            tr.Commit();
        }
        TFbCreateParams cp;
        cp.DatabaseName = Dir.filePath(QStringLiteral("u.gdb"));
        cp.User = QStringLiteral("DNUSER01");
        TFbDatabase::Create(cp);
        Fb.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("UTF8"), 1});
        Tr = std::make_unique<TFbTransaction>(Fb);
        Tr->Start();
        FbExecute(*Tr, QStringLiteral("CREATE TABLE REG0001 (ID_ INTEGER, IDACC_ INTEGER, IDANL2_ INTEGER, IDANL4_ INTEGER, IDANL5_ INTEGER, "
                                      "IFIN_ CHAR(2) CHARACTER SET WIN1251, PERIOD_ DATE, SALDOB_ NUMERIC(15,2))"));
        // Firebird lets a new table be used by statements once the transaction that created it is
        // committed, hence the commit and fresh start before the inserts.
        Tr->Commit();
        Tr->Start();
        // The text goes in as Unicode and is stored as WIN1251, where a Cyrillic letter takes one
        // byte, so two letters fit CHAR(2). A missing date is passed as a null that still carries
        // the date type.
        for (const TRow& r : Rows)
            FbExecute(*Tr, QStringLiteral("INSERT INTO REG0001 VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {r.Id, r.Acc, r.Anl2, r.Anl4, r.Anl5, QString::fromUtf8(r.IFin), r.Period.isValid() ? QVariant(r.Period) : QVariant(QMetaType(QMetaType::QDate)),
                       r.Saldo});
        // Keeps the transaction open after storing the rows, so the tests can go on using Tr
        // without another Start.
        Tr->CommitRetaining();
    }

    // Brings a value from either engine to one text form, so that differences of type or padding
    // don't count as differences of data.
    static QString Cell(const QVariant& v)
    {
        if (!v.isValid() || v.isNull())
            return QStringLiteral("null");
        // A date-time is cut to its day, since Firebird's DATE carries a time of day in SQL
        // dialect 1.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v.toDate().toString(Qt::ISODate);
        // CHAR values come back padded with blanks, so a blank IFIN_ has to compare equal to an
        // empty one.
        if (v.typeId() == QMetaType::QString)
            return v.toString().trimmed();
        // Integers and decimals print alike with two places: 20 becomes "20.00" whether it arrives
        // as an integer or a double.
        return QString::number(v.toDouble(), 'f', 2);
    }

    // Gives the table as one line per record, cells joined by a bar. No statement in these tests
    // changes ID_, so sorting by it keeps the lines aligned with those of FbRows and with earlier
    // snapshots.
    QString DbfRows()
    {
        QStringList out;
        auto q = Db->Select(QStringLiteral("SELECT * FROM REG0001 ORDER BY ID_"));
        q->Fetch(-1, [&](std::vector<cds::Value>& row) {
            QStringList cells;
            for (const cds::Value& v : row)
                cells << Cell(v.toVariant());
            out << cells.join(QLatin1Char('|'));
        });
        return out.join(QLatin1Char('\n'));
    }

    QString FbRows()
    {
        QStringList out;
        // Reads through the transaction that runs the updates, so their uncommitted changes are
        // seen.
        for (const TFbRow& row : FbQueryRows(*Tr, QStringLiteral("SELECT * FROM REG0001 ORDER BY ID_"))) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << Cell(v);
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n'));
    }
};

} // namespace

// The statements build on each other, so their order matters: the sixth picks accounts 20 and 21,
// which the first two set. It also swaps two columns, which works if right-hand sides read the old
// values: row 1 goes from (7, 0) to (0, 7), where assigning one after the other would give (0, 0).
TEST_F(DbfUpdateTest, TheSameStatementsChangeTheSameRowsAsFirebird)
{
    // The statements of the chart conversion and of its table stages, in the forms they take.
    const char* const statements[] = {
        "update REG0001 set IDACC_ = 20 WHERE (IDACC_ = 10)",
        "update REG0001 set IDACC_ = 21, IDANL5_ = IDANL4_ , IDANL4_ = 0 WHERE (IDACC_ = 11)",
        "update REG0001 set IDANL2_ = 99 WHERE IDACC_ in (12,13)",
        "update REG0001 set IFIN_ = \"СГ\" WHERE (IFIN_ = \"БТ\") and (IDACC_ = 12) and (IDANL4_ in (6, 7))",
        "UPDATE REG0001 SET SALDOB_ = 0 WHERE PERIOD_ >= '01.01.2011'",
        "update REG0001 set IDANL4_ = IDANL5_, IDANL5_ = IDANL4_ WHERE (IDACC_ in (20, 21)) and not (IDANL2_ in (4))",
        "update REG0001 set IFIN_ = 'В''', SALDOB_ = -1.5 WHERE IFIN_ = ''",
        "update REG0001 set PERIOD_ = '2011-01-01' WHERE PERIOD_ is null",
        "update REG0001 set IDACC_ = 30 WHERE (IDACC_ = 777)",
        "UPDATE REG0001 SET SALDOB_ = 2",
    };
    for (const char* s : statements) {
        const QString statement = QString::fromUtf8(s);
        const qint64 fbCount = FbExecute(*Tr, statement);
        const int dbfCount = Db->ExecSQL(statement);
        EXPECT_EQ(dbfCount, fbCount) << s;
        EXPECT_EQ(DbfRows().toStdString(), FbRows().toStdString()) << s;
    }
    // A fixed result for row 1, so that two engines or two readers failing alike, say with empty
    // output, can't pass.
    EXPECT_TRUE(DbfRows().startsWith(QStringLiteral("1.00|20.00|0.00|0.00|7.00|БТ|2010-01-01|2.00\n"))) << DbfRows().toStdString();
}

TEST_F(DbfUpdateTest, AStatementInsideTheFolderTransactionIsWrittenWithItOrNotAtAll)
{
    const QString before = DbfRows();
    ASSERT_TRUE(Db->StartTransaction());
    // Accounts 10 and 12 belong to rows 1, 4 and 3, 6, hence four. No stored row has account 40,
    // so the next statement would count 0 if it missed these pending changes.
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("update REG0001 set IDACC_ = 40 WHERE IDACC_ in (10, 12)")), 4);
    // the statement that follows sees the first one's changes
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("update REG0001 set IDANL2_ = 1 WHERE IDACC_ = 40")), 4);
    Db->Rollback();
    EXPECT_EQ(DbfRows(), before);

    ASSERT_TRUE(Db->StartTransaction());
    Db->ExecSQL(QStringLiteral("update REG0001 set IDACC_ = 40 WHERE IDACC_ in (10, 12)"));
    Db->ExecSQL(QStringLiteral("DELETE FROM REG0001 WHERE IDACC_ = 13"));
    Db->Commit();
    // A second database object on the same folder shows what Commit wrote to the files, not what
    // Db may hold in memory.
    TDbfDatabase other(Db->Folder());
    auto q = other.Select(QStringLiteral("SELECT ID_ FROM REG0001 WHERE IDACC_ = 40 ORDER BY ID_"));
    std::vector<qint64> ids;
    q->Fetch(-1, [&](std::vector<cds::Value>& row) { ids.push_back(row[0].toInt()); });
    EXPECT_EQ(ids, (std::vector<qint64>{1, 3, 4, 6}));
}

// The snapshot is compared after each refusal, so every case starts from the original rows. Some
// errors depend on values: 99999999999 has 11 digits, while IDACC_ holds 10.
TEST_F(DbfUpdateTest, BadUpdatesAreRefusedAndChangeNothing)
{
    const QString before = DbfRows();
    const char* const bad[] = {
        "update REG0001 IDACC_ = 1",                          // no SET
        "update REG0001 set WHERE IDACC_ = 1",                // empty list
        "update REG0001 set NOPE_ = 1",                       // unknown column
        "update REG0001 set IDACC_ = NOPE_",                  // unknown source column
        "update REG0001 set IDACC_ = 1, IDACC_ = 2",          // the same column twice
        "update REG0001 set IDACC_ = 'x' WHERE IDACC_ = 10",  // not a number
        "update REG0001 set PERIOD_ = '31.02.2011'",          // not a date
        "update REG0001 set IDACC_ = 1 WHERE",                // empty condition
        "update REG0001 set IDACC_ = 1 WHERE (IDACC_ = ",     // broken condition
        "update REG0001 set IDACC_ = 99999999999",            // does not fit: no row changed
    };
    for (const char* s : bad) {
        EXPECT_THROW(Db->ExecSQL(QString::fromUtf8(s)), EDbfError) << s;
        EXPECT_EQ(DbfRows(), before) << s;
    }
}
