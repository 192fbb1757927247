// An index save killed before its new file ("<table>.MDX.new") was moved into place: the next open
// finishes the move when the file is whole and made for the table as it stands, drops it
// otherwise, and leaves it to a save that is still running; no record and no key is lost.
#include "DbfTestUtil.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"

#include <QFileInfo>

using namespace dbase;

namespace {

void Append(TDbfTable& t, const QString& name)
{
    TDbfTransaction tr(t);
    tr.Append({{0, name}});
    tr.Commit();
}

// A table of one text column with an index on it.
void MakeTable(const QString& path)
{
    TDbfTable::Create(path, {TDbfFieldDef::Char(QStringLiteral("NAME_"), 20)}, TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    t.AddIndex(QStringLiteral("NAME_"), QStringLiteral("NAME_"), false, false);
}

// The records in the order of the NAME_ tag, read through the index.
QStringList ByIndex(TDbfTable& t)
{
    QStringList names;
    TDbfIndexSet* set = t.Indexes();
    if (!set)
        return {QStringLiteral("no index")};
    t.ReadRecords(set->Order(set->FindTag(QStringLiteral("NAME_"))), [&](const TDbfRecord& r) {
        names << r.Text(0);
        return true;
    });
    return names;
}

} // namespace

TEST(DbfIndexSave, AKilledSavesNewFileIsFinishedWhenWholeAndCurrentAndDroppedOtherwise)
{
    const QStringList all = {QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Вега"), QStringLiteral("Гамма")};
    struct TCase
    {
        const char* Name;
        bool Whole, Current, StaleInPlace, AfterInPlace;
    } cases[] = {
        // The index in place is the one of the save before; the new file is whole and current.
        {"killed after writing, before the move", true, true, true, true},
        // The new file is cut short: it goes, the index in place is rebuilt when read.
        {"killed while writing", false, true, true, false},
        // A new file of a save the table no longer matches goes.
        {"of a save the table no longer matches", true, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("T.DBF"));
        MakeTable(path);
        TDbfTable t(path);
        t.Open();
        for (int i = 0; i < 3; ++i)
            Append(t, all[3 - i]);
        const QString mdx = t.CompanionPath("MDX");
        const QByteArray before = dbftest::ReadAll(mdx);
        Append(t, all[0]);
        const QByteArray after = dbftest::ReadAll(mdx);
        ASSERT_NE(before, after);
        t.Close();
        // What the killed save left: the new file beside the index in place.
        const QByteArray made = c.Current ? after : before;
        dbftest::WriteAll(mdx + QStringLiteral(".new"), c.Whole ? made : made.left(made.size() / 2));
        if (c.StaleInPlace)
            dbftest::WriteAll(mdx, before);

        TDbfTable reopened(path);
        reopened.Open();
        EXPECT_FALSE(QFileInfo::exists(mdx + QStringLiteral(".new")));
        EXPECT_EQ(dbftest::ReadAll(mdx), c.AfterInPlace ? after : before);
        EXPECT_EQ(reopened.RecordCount(), 4u);
        EXPECT_EQ(ByIndex(reopened), all);
    }
}

TEST(DbfIndexSave, TheNewFileOfASaveStillRunningIsLeftToIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    MakeTable(path);
    TDbfTable writer(path);
    writer.Open();
    Append(writer, QStringLiteral("Альфа"));
    const QString mdx = writer.CompanionPath("MDX");
    const QByteArray current = dbftest::ReadAll(mdx);
    {
        // A writer is saving (it holds the writer's lock) and its new file is on its way.
        TDbfTransaction running(writer);
        dbftest::WriteAll(mdx + QStringLiteral(".new"), current.left(10));
        TDbfTable reader(path);
        reader.Open();
        EXPECT_TRUE(QFileInfo::exists(mdx + QStringLiteral(".new")));
        EXPECT_EQ(ByIndex(reader), QStringList{QStringLiteral("Альфа")});
        running.Rollback();
    }
    // Once nobody saves, the next open drops what is left.
    TDbfTable later(path);
    later.Open();
    EXPECT_FALSE(QFileInfo::exists(mdx + QStringLiteral(".new")));
    EXPECT_EQ(dbftest::ReadAll(mdx), current);
}
