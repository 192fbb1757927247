// A client data set filled from a dBASE table and saving its change log back to it.
#include "DbfTestUtil.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfProvider.h"

using namespace dbase;

namespace {

// Runs a client data set against a real dBASE table in a temporary folder. Each test gets a table
// of two records, opens a set on a query through a provider, and then either changes records or
// only reads them. Changes collect in the set's log until ApplyUpdates hands them to the provider,
// so the tests check the result outside the set, with a fresh query or the bytes of the file. The
// last two tests build tables of their own in the same folder and compare what the set reads with
// the query's values or with the texts written.
class DbfClientDataSetTest : public ::testing::Test
{
protected:
    // Declared before Db so that it is destroyed after it: the database is gone before the folder
    // is removed.
    QTemporaryDir Dir;
    std::unique_ptr<TDbfDatabase> Db;
    void SetUp() override
    {
        Db = std::make_unique<TDbfDatabase>(Dir.path());
        Db->SetLevel(4);
        Db->ExecSQL(QStringLiteral("CREATE TABLE 'SET0003' (ID_ DECIMAL(10,0), CODE_ CHAR(4), DESCR_ CHAR(64), DEL_ CHAR(1), NOTE_ BLOB)"));
        // The table definition names no key, so this index is what makes a second record with ID_
        // 2 a refused one in the test of the refused save.
        Db->Table(QStringLiteral("SET0003")).AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
        TDbfTransaction tr(Db->Table(QStringLiteral("SET0003")));
        // Each pair is a field's position and its value. NOTE_, position 4, is left out, so both
        // records start without a memo.
        tr.Append({{0, 1}, {1, QStringLiteral("0001")}, {2, QStringLiteral("Администратор")}, {3, QStringLiteral("0")}});
        tr.Append({{0, 2}, {1, QStringLiteral("0002")}, {2, QStringLiteral("Бухгалтер")}, {3, QStringLiteral("0")}});
        tr.Commit();
    }
    // The set is given the provider's address, so the provider has to outlive it; the tests
    // declare the provider first for that reason.
    static void OpenSet(cds::ClientDataSet& set, TDbfProvider& provider, const QString& statement)
    {
        set.SetProvider(&provider);
        set.SetCommandText(statement);
        set.Open();
    }
    // Reads through a new query and not through the set, so it shows what the table holds and not
    // what the set has in its buffers.
    QStringList Descr()
    {
        QStringList out;
        auto q = Db->Select(QStringLiteral("SELECT DESCR_ FROM SET0003 ORDER BY ID_"));
        q->Fetch(-1, [&](std::vector<cds::Value>& r) { out << r[0].toString(); });
        return out;
    }
};

} // namespace

TEST_F(DbfClientDataSetTest, EditsInsertsAndDeletesReachTheTable)
{
    TDbfProvider provider(*Db);
    cds::ClientDataSet set;
    OpenSet(set, provider, QStringLiteral("SELECT * FROM SET0003 WHERE (DEL_ <> '1')"));
    ASSERT_EQ(set.RecordCount(), 2);
    set.First();
    EXPECT_EQ(set.FieldByName(QStringLiteral("DESCR_"))->AsString(), QStringLiteral("Администратор"));
    set.Edit();
    set.FieldByName(QStringLiteral("DESCR_"))->SetValue(QStringLiteral("Главный администратор"));
    set.FieldByName(QStringLiteral("NOTE_"))->SetValue(QStringLiteral("Примечание к записи"));
    set.Post();
    set.Append();
    set.FieldByName(QStringLiteral("ID_"))->SetValue(3);
    set.FieldByName(QStringLiteral("DESCR_"))->SetValue(QStringLiteral("Кассир"));
    set.Post();
    // Append left the cursor on the new record, so the one to delete has to be found first.
    set.Locate(QStringLiteral("ID_"), {cds::Value(2)});
    set.Delete();
    const cds::ApplyResult r = set.ApplyUpdates();
    EXPECT_EQ(r.errors, 0);
    // Counted by record, not by field: one edit (two fields of record 1), one insert and one
    // delete make 3.
    EXPECT_EQ(r.applied, 3);
    EXPECT_EQ(Descr(), (QStringList{QStringLiteral("Главный администратор"), QStringLiteral("Кассир")}));
    // Reads the rows from the table again, so the memo checked below has been through the file and
    // is not the value typed in above.
    set.Refresh();
    set.First();
    EXPECT_EQ(set.FieldByName(QStringLiteral("NOTE_"))->AsString(), QStringLiteral("Примечание к записи"));
}

TEST_F(DbfClientDataSetTest, RefusedSaveInTheFolderTransactionLeavesTheTableAsItWas)
{
    TDbfProvider provider(*Db);
    cds::ClientDataSet set;
    OpenSet(set, provider, QStringLiteral("SELECT * FROM SET0003"));
    set.First();
    set.Edit();
    set.FieldByName(QStringLiteral("DESCR_"))->SetValue(QStringLiteral("не сохранится"));
    set.Post();
    set.Append();
    set.FieldByName(QStringLiteral("ID_"))->SetValue(2);  // the key is taken
    set.Post();
    std::vector<int> codes;
    // Skip leaves the refused record behind and lets the saving go on, so the refusal comes back
    // as a count in the result.
    set.OnReconcileError = [&](const cds::DeltaRecord&, const cds::UpdateError& e) {
        codes.push_back(e.code());
        return cds::ReconcileAction::Skip;
    };
    const QByteArray before = dbftest::ReadAll(Db->TablePath(QStringLiteral("SET0003")));
    // The edit of record 1 is valid and only the insert is refused. With the folder's transaction
    // open around both, the rollback can take back the edit too.
    ASSERT_TRUE(Db->StartTransaction());
    const cds::ApplyResult r = set.ApplyUpdates();
    EXPECT_EQ(r.errors, 1);
    EXPECT_EQ(codes, std::vector<int>{9729});
    Db->Rollback();  // what the saving does when a record was refused
    EXPECT_EQ(dbftest::ReadAll(Db->TablePath(QStringLiteral("SET0003"))), before);
    EXPECT_EQ(Descr(), (QStringList{QStringLiteral("Администратор"), QStringLiteral("Бухгалтер")}));
}

TEST_F(DbfClientDataSetTest, RowsReadCellByCellEqualTheValuesOfTheQuery)
{
    // every field type, with blanks, nulls, Cyrillic of the table's code page and a
    // one-character field; read by the data set (cells straight into its columns) and by
    // the query's values, in packets and at once
    const QString path = Dir.filePath(QStringLiteral("KINDS.DBF"));
    TDbfTable::Create(path,
                      {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Char("NAME_", 20), TDbfFieldDef::Numeric("SUM_", 12, 2),
                       TDbfFieldDef::Date("D_"), TDbfFieldDef::Logical("ON_"), TDbfFieldDef::Char("F_", 1),
                       TDbfFieldDef::Memo("NOTE_"), TDbfFieldDef::Numeric("BIG_", 18, 0)},
                      TDbfLevel::dBase4);
    {
        TDbfTable t(path);
        t.Open();
        TDbfTransaction tr(t);
        tr.Append({{0, 1}, {1, QStringLiteral("Ёлка «№1»")}, {2, 12.5}, {3, QDate(2024, 2, 29)}, {4, true}, {5, QStringLiteral("1")},
                   {6, QStringLiteral("примечание")}, {7, qint64(9000000000000)}});
        // Fields 2, 3, 4, 6 and 7 are not given, while field 5 is given as an empty text, so both
        // kinds of blank are read back.
        tr.Append({{0, 2}, {1, QStringLiteral("  с пробелами  ")}, {5, QStringLiteral("")}});
        tr.Append({{0, -3}, {1, QStringLiteral("")}, {2, -0.01}, {3, QDate(1900, 1, 1)}, {4, false}, {5, QStringLiteral("ё")},
                   {7, qint64(-5)}});
        tr.Commit();
    }
    const QString statement = QStringLiteral("SELECT * FROM KINDS WHERE ID_ <> 0");
    std::vector<std::vector<cds::Value>> expected;
    // The expected values are what the query returns, not the literals written above: the test is
    // about the two ways of reading agreeing.
    Db->Select(statement)->Fetch(-1, [&](std::vector<cds::Value>& r) { expected.push_back(r); });
    ASSERT_EQ(expected.size(), 3u);
    // -1 asks for all rows at once; with 2, the three rows do not fit in one packet and the set
    // has to join them.
    for (const int packet : {-1, 2}) {
        SCOPED_TRACE(packet);
        TDbfProvider provider(*Db);
        cds::ClientDataSet set;
        set.SetPacketRecords(packet);
        OpenSet(set, provider, statement);
        ASSERT_EQ(set.RecordCount(), 3);
        set.First();
        for (const auto& row : expected) {
            ASSERT_FALSE(set.Eof());
            for (int c = 0; c < int(row.size()); ++c) {
                const cds::Value got = set.GetValue(c);
                // Nulls are compared separately, so a blank read as null on one side only is
                // reported as such.
                EXPECT_EQ(got.isNull(), row[size_t(c)].isNull()) << c;
                EXPECT_EQ(got, row[size_t(c)]) << c << " " << got.toString().toStdString();
            }
            set.Next();
        }
    }
}

TEST_F(DbfClientDataSetTest, ALargeTableReadCellByCellKeepsEveryTextOfItsCodePage)
{
    // beyond the sample the set sizes its texts by; late rows bring characters of the table's
    // code page that windows-1251 lacks (box drawing), so the column turns to UTF-16 midway
    const QString path = Dir.filePath(QStringLiteral("LARGE.DBF"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Char("NAME_", 30)}, TDbfLevel::dBase4);
    const int rows = 5000;
    {
        TDbfTable t(path);
        t.Open();
        TDbfTransaction tr(t);
        // The longest text is 7 characters of the word and its space, 4 digits and 19 letters, as
        // for row 4999. That is exactly the 30 of the field, so nothing is cut.
        for (int i = 0; i < rows; ++i)
            tr.Append({{0, i}, {1, i == 4000 ? QStringLiteral("╔═╗ рамка %1").arg(i) : QStringLiteral("Запись %1%2").arg(i).arg(QString(i % 20, u'ё'))}});
        tr.Commit();
    }
    TDbfProvider provider(*Db);
    cds::ClientDataSet set;
    OpenSet(set, provider, QStringLiteral("SELECT * FROM LARGE"));
    ASSERT_EQ(set.RecordCount(), rows);
    int i = 0;
    for (set.First(); !set.Eof(); set.Next(), ++i) {
        // The statement has no ORDER BY, so the rows are expected in the order they were appended,
        // with ID_ counting from 0.
        ASSERT_EQ(set.GetValue(0), cds::Value(i));
        const QString want = i == 4000 ? QStringLiteral("╔═╗ рамка %1").arg(i) : QStringLiteral("Запись %1%2").arg(i).arg(QString(i % 20, u'ё'));
        ASSERT_EQ(set.GetValue(1), cds::Value(want.left(30))) << i;
    }
    EXPECT_EQ(i, rows);
}
