// A unique tag over two fields refuses a second live record of a key, whether the first is stored
// or written in the same save, and a key a save frees (changed or deleted) can be taken again;
// a save of many records checks each against the others by look-up, and a check looks at the
// records of its key only, however many the table and the save hold.
#include "DbfTestUtil.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfKeySearch.h"
#include "platform/dbase/uDbfTable.h"

using namespace dbase;

namespace {

// Records (K_, P_) with a unique tag on "K_;P_"; the stored ones are ("A", 1) and ("B", 1).
void MakeKeyedTable(const QString& path)
{
    TDbfTable::Create(path, {TDbfFieldDef::Char(QStringLiteral("K_"), 120), TDbfFieldDef::Numeric(QStringLiteral("P_"), 4, 0)},
                      TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    t.AddIndex(QStringLiteral("ROWKEY"), QStringLiteral("K_;P_"), false, true);
    TDbfTransaction tr(t);
    tr.Append({{0, QStringLiteral("A")}, {1, 1}});
    tr.Append({{0, QStringLiteral("B")}, {1, 1}});
    tr.Commit();
}

std::vector<std::pair<int, QVariant>> Key(const char* k, int p)
{
    return {{0, QString::fromLatin1(k)}, {1, p}};
}

} // namespace

TEST(DbfUnique, ASecondLiveRecordOfAKeyIsRefusedAndAFreedKeyTakenAgain)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TDbfTransaction&)> Steps;
        bool Refused;
    } cases[] = {
        {"a stored key appended again", [](TDbfTransaction& tr) { tr.Append(Key("A", 1)); }, true},
        {"the same key appended twice in one save", [](TDbfTransaction& tr) { tr.Append(Key("C", 1)); tr.Append(Key("C", 1)); }, true},
        {"a stored record changed to another's key", [](TDbfTransaction& tr) { tr.Update(2, Key("A", 1)); }, true},
        {"a stored record read in the save, its key appended", [](TDbfTransaction& tr) { tr.Record(1); tr.Append(Key("A", 1)); }, true},
        {"another part of the key", [](TDbfTransaction& tr) { tr.Append(Key("A", 2)); }, false},
        {"a key freed by a change", [](TDbfTransaction& tr) { tr.Update(1, Key("C", 1)); tr.Append(Key("A", 1)); }, false},
        {"a key freed by a deletion", [](TDbfTransaction& tr) { tr.SetDeleted(1, true); tr.Append(Key("A", 1)); }, false},
        {"a key appended, deleted and appended again",
         [](TDbfTransaction& tr) { tr.SetDeleted(tr.Append(Key("D", 1)), true); tr.Append(Key("D", 1)); }, false},
        {"a deleted record brought back over its key taken again",
         [](TDbfTransaction& tr) { tr.SetDeleted(1, true); tr.Append(Key("A", 1)); tr.SetDeleted(1, false); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("R.DBF"));
        MakeKeyedTable(path);
        TDbfTable t(path);
        t.Open();
        bool refused = false;
        {
            TDbfTransaction tr(t);
            try {
                c.Steps(tr);
                tr.Commit();
            } catch (const EDbfError& e) {
                refused = e.Code() == dbeKeyViolation;
            }
        }
        EXPECT_EQ(refused, c.Refused);
        // What was committed holds one live record per key.
        std::map<QString, int> live;
        t.Scan([&](const TDbfRecord& r) {
            if (!r.Deleted())
                ++live[r.Text(0) + QLatin1Char('|') + QString::number(int(r.Number(1)))];
            return true;
        });
        for (const auto& [key, n] : live)
            EXPECT_EQ(n, 1) << key.toStdString();
    }
}

TEST(DbfUnique, ASaveOfManyRecordsChecksEachAgainstTheOthers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R.DBF"));
    MakeKeyedTable(path);
    TDbfTable t(path);
    t.Open();
    TDbfTransaction tr(t);
    for (int i = 0; i < 5000; ++i)
        tr.Append(Key("M", 10 + i));
    EXPECT_THROW(tr.Append(Key("M", 10 + 4999)), EDbfError);
    for (int i = 0; i < 5000; i += 2)
        tr.Update(3 + uint32_t(i), Key("N", i));
    EXPECT_NO_THROW(tr.Append(Key("M", 10)));
    tr.Commit();
    EXPECT_EQ(t.RecordCount(), 2u + 5000u + 1u);
}

TEST(DbfUnique, ACheckLooksAtTheRecordsOfItsKeyOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R.DBF"));
    MakeKeyedTable(path);
    TDbfTable t(path);
    t.Open();
    constexpr int kStored = 5000;
    {
        TDbfTransaction tr(t);
        for (int i = 0; i < kStored; ++i)
            tr.Append(Key("S", i));
        tr.Commit();
    }
    // records 3.. hold ("S", 0..); a save as large as the table holds ("T", 0..) besides
    TDbfTransaction tr(t);
    for (int i = 0; i < kStored; ++i)
        tr.Append(Key("T", i));
    struct TCase
    {
        const char* Name;
        std::function<void()> Step;
        bool Refused;
        quint64 MostExamined;
    } cases[] = {
        {"a new key", [&] { tr.Append(Key("U", 1)); }, false, 0},
        {"a stored key", [&] { tr.Append(Key("S", 17)); }, true, 1},
        {"a key the save holds", [&] { tr.Append(Key("T", 17)); }, true, 1},
        {"a stored record changed to a new key", [&] { tr.Update(3 + 40, Key("U", 2)); }, false, 1},
        {"its old key taken again", [&] { tr.Append(Key("S", 40)); }, false, 1},
        {"a stored record changed to a key the save holds", [&] { tr.Update(3 + 41, Key("T", 18)); }, true, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const quint64 before = DbfRecordsExamined();
        bool refused = false;
        try {
            c.Step();
        } catch (const EDbfError& e) {
            refused = e.Code() == dbeKeyViolation;
        }
        EXPECT_EQ(refused, c.Refused);
        EXPECT_LE(DbfRecordsExamined() - before, c.MostExamined);
    }
    tr.Commit();
    EXPECT_EQ(t.RecordCount(), 2u + 2u * kStored + 2u);
}
