// Hostile and damaged tables: descriptors that do not fit their types, numbers and memo
// references out of range, memo files whose header points past their end, index keys nested
// beyond any real one, memos shared by many records. Each is refused with the file (and the
// field or record) named, or read in step with its size; nothing is written beyond what the
// files say.
#include "DbfTestUtil.h"
#include "fuzz/hostile/HostileDbf.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"
#include "platform/limits/uNestingDepth.h"
#include "platform/limits/uWorkCount.h"
#include <QFileInfo>

using namespace dbase;
using dbftest::ReadAll;

namespace {

class DbfHostileTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString PathOf(const QString& name) const { return Dir.path() + QLatin1Char('/') + name; }
    // A table of a code and a memo with one record; returns its path.
    QString MemoTable(const QString& name, const QString& memo) const
    {
        const QString path = PathOf(name);
        TDbfTable::Create(path, {TDbfFieldDef::Char("CODE_", 5), TDbfFieldDef::Memo("NOTE_")}, TDbfLevel::dBase4);
        TDbfTable t(path);
        t.Open({true});
        TDbfTransaction tr(t);
        tr.Append({{0, QStringLiteral("a")}, {1, memo}});
        tr.Commit();
        return path;
    }
};

// Offset of the length byte of field `i` in a header of the level.
int LengthAt(TDbfLevel level, int i) { return level == TDbfLevel::dBase7 ? 68 + 48 * i + 33 : 32 + 32 * i + 16; }

// Sets one field's length byte and the record length to match, so only the descriptor is wrong.
QByteArray WithFieldLength(QByteArray b, TDbfLevel level, int field, int oldLen, int newLen)
{
    b[LengthAt(level, field)] = char(newLen);
    const int rec = (uchar(b[10]) | uchar(b[11]) << 8) - oldLen + newLen;
    b[10] = char(rec & 0xFF);
    b[11] = char(rec >> 8);
    return b;
}

} // namespace

TEST_F(DbfHostileTest, DescriptorsThatDoNotFitTheirTypeAreRefusedNamingTableAndField)
{
    struct TCase
    {
        TDbfLevel Level;
        TDbfFieldDef Field;
        int BadLength;
    };
    const std::vector<TCase> cases = {
        {TDbfLevel::dBase4, TDbfFieldDef::Date("DOCDATE_"), 1},
        {TDbfLevel::dBase4, TDbfFieldDef::Logical("FLAG_"), 2},
        {TDbfLevel::dBase7, {QStringLiteral("ID_"), 'I', 4, 0, 0}, 1},
        {TDbfLevel::dBase7, {QStringLiteral("AUTO_"), '+', 4, 0, 0}, 3},
        {TDbfLevel::dBase7, {QStringLiteral("RATE_"), 'O', 8, 0, 0}, 2},
        {TDbfLevel::dBase7, {QStringLiteral("STAMP_"), '@', 8, 0, 0}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field.Name.toStdString());
        const QString path = PathOf(QStringLiteral("T.DBF"));
        TDbfTable::Create(path, {TDbfFieldDef::Char("CODE_", 5), c.Field}, c.Level);
        const QByteArray bad = WithFieldLength(ReadAll(path), c.Level, 1, c.Field.Length, c.BadLength);
        dbftest::WriteAll(path, bad);
        TDbfTable t(path);
        try {
            t.Open({true});
            // Reaching here would let an append write past the record buffer.
            TDbfTransaction tr(t);
            tr.Append({{0, QStringLiteral("x")}});
            tr.Commit();
            ADD_FAILURE() << "opened";
        } catch (const EDbfError& e) {
            EXPECT_EQ(e.Code(), dbeCorrupt);
            EXPECT_EQ(e.FileName(), path);
            const QString what = QString::fromUtf8(e.what());
            EXPECT_TRUE(what.contains(c.Field.Name)) << what.toStdString();
            EXPECT_TRUE(what.contains(path)) << what.toStdString();
        }
        EXPECT_EQ(ReadAll(path), bad);
    }
}

TEST_F(DbfHostileTest, NumbersAndMemoReferencesOutOfRangeAreAnErrorOfTheirRecord)
{
    const QString path = PathOf(QStringLiteral("N.DBF"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("ID_", 9, 0), TDbfFieldDef::Numeric("BIG_", 20, 0), TDbfFieldDef::Memo("NOTE_")},
                      TDbfLevel::dBase4);
    {
        TDbfTable t(path);
        t.Open({true});
        TDbfTransaction tr(t);
        tr.Append({{0, 1}, {1, 2}, {2, QStringLiteral("примечание")}});
        tr.Append({{0, 2}});
        tr.Commit();
    }
    const QByteArray good = ReadAll(path);
    const int header = 32 + 3 * 32 + 1;
    const int rec = 1 + 9 + 20 + 10;
    // Field texts written straight into record 2 (right-aligned, as stored).
    auto with = [&](int offset, int len, const QByteArray& text) {
        QByteArray b = good;
        const QByteArray field = QByteArray(len - text.size(), ' ') + text;
        b.replace(header + rec + offset, len, field);
        return b;
    };
    struct TCase
    {
        const char* Name;
        QByteArray Data;
        int Field;
    };
    const std::vector<TCase> cases = {
        {"1e308 in an integer field", with(1, 9, "1e308"), 0},
        {"-3e9 in an integer field", with(1, 9, "-3e9"), 0},
        {"memo block 1e10", with(30, 10, "1e10"), 2},
        {"memo block 9999999999", with(30, 10, "9999999999"), 2},
        {"memo block 1.5", with(30, 10, "1.5"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        dbftest::WriteAll(path, c.Data);
        TDbfTable t(path);
        t.Open();
        std::vector<uint32_t> read;
        try {
            t.Scan([&](const TDbfRecord& r) {
                for (int f = 0; f < 3; ++f)
                    r.Value(f);
                read.push_back(r.RecNo());
                return true;
            });
            ADD_FAILURE() << "read";
        } catch (const EDbfError& e) {
            EXPECT_EQ(e.Code(), dbeCorrupt);
            EXPECT_EQ(e.FileName(), path);
            const QString what = QString::fromUtf8(e.what());
            EXPECT_TRUE(what.contains(QStringLiteral("запись 2"))) << what.toStdString();
            EXPECT_TRUE(what.contains(t.Fields()[size_t(c.Field)].Name)) << what.toStdString();
        }
        EXPECT_EQ(read, std::vector<uint32_t>{1});
    }
    // More digits than 64 bits hold parse as the number they are, without overflowing on the way.
    dbftest::WriteAll(path, with(10, 20, "12345678901234567890"));
    TDbfTable t(path);
    t.Open();
    t.ReadRecords({2}, [&](const TDbfRecord& r) {
        EXPECT_DOUBLE_EQ(r.Value(1).toDouble(), 12345678901234567890.0);
        return true;
    });
}

TEST_F(DbfHostileTest, MemoFileWhoseNextFreeBlockLiesPastItsEndIsRefusedAndNotWritten)
{
    const QString path = MemoTable(QStringLiteral("M.DBF"), QStringLiteral("первое"));
    const QString memo = PathOf(QStringLiteral("M.DBT"));
    const QByteArray good = ReadAll(memo);
    ASSERT_EQ(good.size(), 1024);
    for (const uint32_t next : {0u, 3u, 0xFFFFFF00u}) {
        SCOPED_TRACE(next);
        QByteArray m = good;
        m[0] = char(next & 0xFF);
        m[1] = char(next >> 8 & 0xFF);
        m[2] = char(next >> 16 & 0xFF);
        m[3] = char(next >> 24);
        dbftest::WriteAll(memo, m);
        TDbfTable t(path);
        try {
            t.Open({true});
            TDbfTransaction tr(t);
            tr.Append({{0, QStringLiteral("b")}, {1, QStringLiteral("второе")}});
            tr.Commit();
            ADD_FAILURE() << "saved";
        } catch (const EDbfError& e) {
            EXPECT_EQ(e.Code(), dbeCorrupt);
            EXPECT_EQ(e.FileName(), memo);
        }
        EXPECT_EQ(QFileInfo(memo).size(), good.size());
        EXPECT_EQ(ReadAll(memo), m);
    }
}

TEST_F(DbfHostileTest, OldStyleMemoWithoutTerminatorIsReadNoFurtherThanTheLimit)
{
    const QString path = MemoTable(QStringLiteral("O.DBF"), QStringLiteral("x"));
    // Block 1 now holds old-style text without its 0x1A, followed by a hole longer than any memo.
    const QString memo = PathOf(QStringLiteral("O.DBT"));
    QByteArray m = ReadAll(memo);
    m.replace(512, 8, "textnoEO");
    dbftest::WriteAll(memo, m);
    const qint64 holeEnd = qint64(TDbfMemoFile::MaxOldMemoBytes) + (1 << 20);
    {
        QFile f(memo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(holeEnd));
        // The header's next free block at the end, so the file itself is consistent.
        f.seek(0);
        const uint32_t next = uint32_t(holeEnd / 512);
        const char b[4] = {char(next & 0xFF), char(next >> 8 & 0xFF), char(next >> 16 & 0xFF), char(next >> 24)};
        f.write(b, 4);
    }
    TDbfTable t(path);
    t.Open();
    try {
        t.Scan([&](const TDbfRecord& r) { r.Value(1); return true; });
        ADD_FAILURE() << "read";
    } catch (const EDbfError& e) {
        EXPECT_EQ(e.Code(), dbeCorrupt);
        EXPECT_EQ(e.FileName(), memo);
    }
}

// An index whose key nests brackets or calls far deeper than any real key is refused when the
// table's index is used, naming the table, and the table still reads; a long chain of terms
// (no nesting at all) is an index like any other. Each once overflowed the stack.
TEST_F(DbfHostileTest, IndexKeysNestedBeyondTheLimitAreRefusedAndLongChainsWork)
{
    struct TCase
    {
        const char* Name;
        QString Expression;
        bool Accepted;
    };
    const std::vector<TCase> cases = {
        {"30,000 brackets", hostile::NestedBrackets(30000), false},
        {"30,000 calls", hostile::NestedCalls(30000), false},
        {"brackets just below the limit", hostile::NestedBrackets(limits::TNestingDepth::MaxLevels - 1), true},
        {"30,000 terms", hostile::ChainedTerms(30000), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        hostile::WriteDbfWithIndexExpression(dir.path(), c.Expression);
        const QString path = dir.filePath(QStringLiteral("T.DBF"));
        TDbfTable t(path);
        t.Open({true});
        QStringList ordered;
        try {
            TDbfIndexSet* set = t.Indexes();
            ASSERT_NE(set, nullptr);
            t.ReadRecords(set->Order(0), [&](const TDbfRecord& r) {
                ordered << r.Value(0).toString();
                return true;
            });
            EXPECT_TRUE(c.Accepted) << "opened";
            EXPECT_EQ(ordered, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        } catch (const EDbfError& e) {
            EXPECT_FALSE(c.Accepted) << e.what();
            EXPECT_EQ(e.FileName(), path);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("слишком глубоко вложено"))) << e.what();
        }
        int records = 0;
        t.Scan([&](const TDbfRecord&) { return ++records > 0; });
        EXPECT_EQ(records, 3);
    }
}

// A memo that every record names is read from the memo file once per read of the table, not
// once per record (100,000 records naming one memo of a megabyte took minutes).
TEST_F(DbfHostileTest, MemoSharedByManyRecordsIsReadOncePerRead)
{
    hostile::WriteDbfSharingOneMemo(Dir.path(), 2000, 64 * 1024);
    TDbfDatabase db(Dir.path());
    const quint64 before = limits::WorkDone(limits::TWork::MemoReads);
    int rows = 0;
    auto q = db.Select(QStringLiteral("SELECT CODE_, NOTE_ FROM S"));
    q->Fetch(-1, [&](std::vector<cds::Value>& row) {
        ++rows;
        EXPECT_EQ(row[1].toString().size(), 64 * 1024);
    });
    EXPECT_EQ(rows, 2000);
    EXPECT_EQ(limits::WorkDone(limits::TWork::MemoReads) - before, 1u);
}
