// Statements and sendings that find records by key read the records of that key through the
// index (and, inside the folder's transaction, the records it holds of that key), not every
// record: the same rows as a full read, with the work in step with the rows of the key.
#include "DbfTestUtil.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfProvider.h"
#include "platform/dbase/uDbfKeySearch.h"

using namespace dbase;

namespace {

constexpr int kRecords = 2000;
constexpr int kCodes = 100;  // every code is held by kRecords / kCodes records

quint64 Examined() { return DbfRecordsExamined(); }

struct TKeyCase
{
    const char* Condition;
    int MostExamined;  // records of the key's range at most; -1: a full read (no tag serves)
};

// A book of documents: the identifier (unique), a code, a date, a sum; tags by identifier, by
// code, by date and code, and one by an expression (no use for equalities).
class DbfKeySearchTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    std::unique_ptr<TDbfDatabase> Db;

    static QString Code(int i) { return i % kCodes == 7 ? QStringLiteral("АБВ") : QStringLiteral("K%1").arg(i % kCodes); }
    static QDate Day(int i) { return QDate(2024, 1, 1).addDays(i % 30); }

    void SetUp() override
    {
        Db = std::make_unique<TDbfDatabase>(Dir.path());
        Db->CreateTable(QStringLiteral("DOCS"), {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Char("CODE_", 6),
                                                 TDbfFieldDef::Date("DOCDATE_"), TDbfFieldDef::Numeric("SUM_", 15, 2),
                                                 TDbfFieldDef::Char("NAME_", 20)});
        TDbfTable& t = Db->Table(QStringLiteral("DOCS"));
        t.AddIndex(QStringLiteral("ID"), QStringLiteral("ID_"), false, true);
        t.AddIndex(QStringLiteral("CODE"), QStringLiteral("CODE_"), false, false);
        t.AddIndex(QStringLiteral("DATECODE"), QStringLiteral("DOCDATE_;CODE_"), false, false);
        t.AddIndex(QStringLiteral("NAME"), QStringLiteral("UPPER(NAME_)"), true, false);
        TDbfTransaction tr(t);
        for (int i = 1; i <= kRecords; ++i) {
            // a code padded with zero bytes, as other programs leave it, reads as the same code
            const QVariant code = i == 55 ? QVariant(QStringLiteral("K55") + QString(3, QChar(u'\0'))) : QVariant(Code(i));
            const uint32_t r = tr.Append({{0, i}, {1, i % 250 == 0 ? QVariant(QString()) : code}, {2, Day(i)},
                                          {3, i % 3 == 0 ? 100.5 : double(i % 10)}, {4, QStringLiteral("Документ %1").arg(i)}});
            if (i % 13 == 0)
                tr.SetDeleted(r, true);
        }
        tr.Commit();
    }

    // Each condition gives the rows a full read gives (NOT NOT: the same rows, unknown stays
    // unknown, with no equality at the top) and looks at no more records than its case allows;
    // a condition no tag serves looks at every record, `all`.
    void ExpectRowsOfAFullRead(const std::vector<TKeyCase>& cases, quint64 all)
    {
        for (const TKeyCase& c : cases) {
            const QString condition = QString::fromUtf8(c.Condition);
            SCOPED_TRACE(c.Condition);
            const std::vector<qint64> full = Ids(QStringLiteral("NOT (NOT (%1))").arg(condition));
            const quint64 before = Examined();
            const std::vector<qint64> got = Ids(condition);
            const quint64 examined = Examined() - before;
            EXPECT_EQ(got, full);
            if (c.MostExamined >= 0)
                EXPECT_LE(examined, quint64(c.MostExamined));
            else
                EXPECT_EQ(examined, all);
        }
    }

    std::vector<qint64> Ids(const QString& condition)
    {
        std::vector<qint64> out;
        Db->Select(QStringLiteral("SELECT ID_ FROM DOCS WHERE ") + condition)->Fetch(-1, [&](std::vector<cds::Value>& row) {
            out.push_back(row[0].toInt());
        });
        return out;
    }
};

// Texts with trailing blanks and zero bytes, Cyrillic, case, quotes, lengths beyond the field,
// numbers as whole and decimal numbers and as texts, dates with and without a time, keys of two
// fields, brackets, further terms beside the equalities, and conditions no tag serves.
const std::vector<TKeyCase> KeyCases = {
    {"CODE_ = 'K5'", 20},
    {"(('K5' = CODE_))", 20},
    {"CODE_ = \"K5\"", 20},
    {"CODE_ = 'K''5'", 0},
    {"(CODE_ = 'K55   ')", 20},
    {"CODE_ = 'АБВ'", 20},
    {"CODE_ = 'абв'", 0},
    {"CODE_ = ''", 8},
    {"CODE_ = 'K5555555'", 0},
    {"CODE_ = 5", -1},
    {"ID_ = 77", 1},
    {"ID_ = '80'", 1},
    {"ID_ = 79.0", 1},
    {"ID_ = 79.4", 1},
    {"79 = ID_", 1},
    {"ID_ = 26", 1},
    {"SUM_ = 100.5", -1},
    {"DOCDATE_ = '05.01.2024'", 67},
    {"DOCDATE_ = '2024-01-05'", 67},
    {"DOCDATE_ = '05.01.2024 10:30'", 0},
    {"(DOCDATE_ = '05.01.2024') AND (CODE_ = 'K4')", 7},
    {"CODE_ = 'K4' AND DOCDATE_ = '05.01.2024' AND SUM_ > 3", 7},
    {"(CODE_ = 'K4') AND ((ID_ = 4) OR (ID_ = 104))", 20},
    {"(CODE_ = 'K4') OR (CODE_ = 'K5')", -1},
    {"NOT (CODE_ <> 'K4')", -1},
    {"NOT CODE_ = 'K5' AND ID_ = 77", 1},
};

} // namespace

TEST_F(DbfKeySearchTest, ASelectByKeyGivesTheRowsOfAFullReadAndReadsOnlyTheRecordsOfItsKey)
{
    ExpectRowsOfAFullRead(KeyCases, kRecords);
    // the rows themselves, for the cases whose answer the table's making shows
    EXPECT_EQ(Ids(QStringLiteral("ID_ = 77")), std::vector<qint64>{77});
    EXPECT_EQ(Ids(QStringLiteral("ID_ = 26")), std::vector<qint64>{});  // deleted
    EXPECT_EQ(Ids(QStringLiteral("CODE_ = 'K55'")).size(), size_t(kRecords / kCodes - 2));
    EXPECT_EQ(Ids(QStringLiteral("CODE_ = 'K55'")).front(), 55);
}

TEST_F(DbfKeySearchTest, InsideTheFolderTransactionASelectByKeySeesItsChangesAndReadsOnlyThoseOfItsKey)
{
    ASSERT_TRUE(Db->StartTransaction());
    TDbfTable& t = Db->Table(QStringLiteral("DOCS"));
    TDbfTransaction& tr = Db->BeginTableTransaction(t);
    // a save as large as the table: new records of every code, a record moved from K4 to K5,
    // one of K4 deleted, a deleted one brought back
    for (int i = kRecords + 1; i <= 2 * kRecords; ++i)
        tr.Append({{0, i}, {1, Code(i)}, {2, Day(i)}, {3, 1.0}});
    tr.Update(4, {{1, QStringLiteral("K5")}});
    tr.SetDeleted(104, true);
    tr.SetDeleted(1404, false);  // 1404 % 13 == 0
    ExpectRowsOfAFullRead({{"CODE_ = 'K4'", 3 * kRecords / kCodes},
                           {"CODE_ = 'K5'", 3 * kRecords / kCodes},
                           {"(DOCDATE_ = '05.01.2024') AND (CODE_ = 'K4')", 3 * kRecords / kCodes},
                           {"ID_ = 4", 2},
                           {"ID_ = 2004", 1},
                           {"SUM_ = 1", -1}},
                          2 * kRecords);
    const std::vector<qint64> k4 = Ids(QStringLiteral("CODE_ = 'K4'"));
    EXPECT_EQ(std::count(k4.begin(), k4.end(), 4), 0);
    EXPECT_EQ(std::count(k4.begin(), k4.end(), 104), 0);
    EXPECT_EQ(std::count(k4.begin(), k4.end(), 1404), 1);
    EXPECT_EQ(std::count(k4.begin(), k4.end(), 2004), 1);
    const std::vector<qint64> k5 = Ids(QStringLiteral("CODE_ = 'K5'"));
    EXPECT_EQ(std::count(k5.begin(), k5.end(), 4), 1);
    // a deletion by key takes the same records, and the save keeps them apart from the others
    const quint64 before = Examined();
    EXPECT_EQ(Db->ExecSQL(QStringLiteral("DELETE FROM DOCS WHERE CODE_ = 'K4'")), int(k4.size()));
    EXPECT_LE(Examined() - before, quint64(3 * kRecords / kCodes));
    EXPECT_TRUE(Ids(QStringLiteral("CODE_ = 'K4'")).empty());
    Db->Commit();
    EXPECT_TRUE(Ids(QStringLiteral("NOT (NOT (CODE_ = 'K4'))")).empty());
    EXPECT_EQ(Ids(QStringLiteral("CODE_ = 'K5'")), Ids(QStringLiteral("NOT (NOT (CODE_ = 'K5'))")));
}

TEST_F(DbfKeySearchTest, ASendingInsideALargeSaveFindsItsRecordsByKey)
{
    ASSERT_TRUE(Db->StartTransaction());
    TDbfTransaction& tr = Db->BeginTableTransaction(Db->Table(QStringLiteral("DOCS")));
    for (int i = kRecords + 1; i <= 2 * kRecords; ++i)
        tr.Append({{0, i}, {1, Code(i)}, {2, Day(i)}, {3, 1.0}});
    TDbfProvider provider(*Db);
    cds::ClientDataSet set;
    set.SetProvider(&provider);
    set.SetCommandText(QStringLiteral("SELECT * FROM DOCS WHERE (CODE_ = 'K9')"));
    set.Open();
    const int live = int(Ids(QStringLiteral("NOT (NOT (CODE_ = 'K9'))")).size());
    ASSERT_EQ(set.RecordCount(), live);
    for (set.First(); !set.Eof(); set.Next()) {
        set.Edit();
        set.FieldByName(QStringLiteral("SUM_"))->SetValue(cds::Value(set.FieldByName(QStringLiteral("ID_"))->AsValue().toInt() + 0.25));
        set.Post();
    }
    const quint64 before = Examined();
    const cds::ApplyResult r = set.ApplyUpdates();
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.applied, live);
    // each record found by its identifier and its unique identifier checked: a few looks each,
    // not one per record the save holds
    EXPECT_LE(Examined() - before, quint64(3 * r.applied));
    Db->Commit();
    std::vector<std::vector<cds::Value>> rows;
    Db->Select(QStringLiteral("SELECT ID_, SUM_ FROM DOCS WHERE CODE_ = 'K9'"))->Fetch(-1, [&](std::vector<cds::Value>& row) {
        rows.push_back(row);
    });
    ASSERT_EQ(rows.size(), size_t(r.applied));
    for (const auto& row : rows)
        EXPECT_EQ(row[1].toDouble(), row[0].toInt() + 0.25) << row[0].toInt();
}
