// Tables, memo files and cp866 texts: round trips, an independent reader, damaged files,
// indexes, packing.
#include "DbfTestUtil.h"
#include "platform/dbase/uDbfDatabase.h"
#include "platform/dbase/uDbfError.h"
#include "platform/dbase/uDbfIndex.h"
#include "platform/dbase/uDbfTable.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbase;
using dbftest::ReadAll;

namespace {

// One record to store. The members stand in the order of CommonFields, because AppendRows ties
// them to field numbers 0 to 5; an invalid QVariant stands for null.
struct TFixtureRow
{
    QVariant Code, Count, Amount, Date, Flag, Note;
};

// Field types that both table levels can hold, so the round trip can run on either. Tests address
// the fields by position (0 is the code, 5 the memo): a new field belongs at the end, with
// AppendRows, TFixtureRow and the loops over six fields extended to match. The memo field is what
// gives these tables a DBT companion.
std::vector<TDbfFieldDef> CommonFields()
{
    return {TDbfFieldDef::Char("CODE_", 20), TDbfFieldDef::Numeric("CNT_", 10, 0), TDbfFieldDef::Numeric("SUM_", 15, 2),
            TDbfFieldDef::Date("DOCDATE_"), TDbfFieldDef::Logical("FLAG_"), TDbfFieldDef::Memo("NOTE_")};
}

// 58 characters times 20 make 1160, one byte each in cp866, so the text is longer than a 512-byte
// memo block. It ends in a blank, so comparing it whole also shows that memo texts are not
// trimmed.
const QString LongCyrillic = QString(QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. ")).repeated(20);

// The rows cover the edges: a negative amount under one, a 14-character amount in the 15-wide
// field, a leap day, a zero that must not turn into null, a third record that is null except for
// its code, and in the fourth a memo letter that cp866 lacks. Several tests rely on there being
// four rows in this order.
std::vector<TFixtureRow> CommonRows()
{
    return {
        {QStringLiteral("Ёлка-Привет"), 12345, 1234.56, QDate(2008, 1, 1), true, LongCyrillic},
        {QStringLiteral("Ж/д накладная №5"), -7, -0.01, QDate(1999, 12, 31), false, QStringLiteral("коротко")},
        {QStringLiteral("latin only"), QVariant(), QVariant(), QVariant(), QVariant(), QString()},
        {QStringLiteral("ЭЮЯ эюя ёЁ"), 0, 99999999999.99, QDate(2024, 2, 29), true, QStringLiteral("Ω не в cp866")},
    };
}

// Stores the rows in a single save. On an empty table they become records 1 to 4, the numbers that
// tests later pass to Update and SetDeleted.
void AppendRows(TDbfTable& t, const std::vector<TFixtureRow>& rows)
{
    TDbfTransaction tr(t);
    for (const auto& r : rows)
        tr.Append({{0, r.Code}, {1, r.Count}, {2, r.Amount}, {3, r.Date}, {4, r.Flag}, {5, r.Note}});
    tr.Commit();
}

// googletest builds a new fixture object for each test, so each gets its own temporary directory,
// removed with it; tests can't meet each other's files.
class DbfTableTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString PathOf(const QString& name) const { return Dir.path() + QLatin1Char('/') + name; }
    // Overwrites the fields of records 1, 2, ... of a table, from their first field on, with
    // raw bytes as another program could have left them.
    static void WriteRawFields(const QString& path, const std::vector<QByteArray>& records)
    {
        // Both lengths are asked of the table itself, so the helper works for any field list and
        // level.
        int header = 0, length = 0;
        {
            // The handle lives in its own block so that it is closed before the file is changed
            // beneath it.
            TDbfTable t(path);
            t.Open();
            header = t.HeaderLength();
            length = t.RecordLength();
        }
        // ReadWrite keeps the existing contents, where WriteOnly alone would empty the file. A
        // failed ASSERT leaves just this helper; the calling test runs on.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (size_t i = 0; i < records.size(); ++i) {
            // The 1 skips the deletion mark that opens each record. With fields of 20 and 6 bytes
            // a record takes 27, so the second one (i = 1) is written from header + 28. Bytes past
            // the given text stay as they were.
            f.seek(header + qint64(i) * length + 1);
            f.write(records[i]);
        }
    }
};

} // namespace

// The parameter is the table level; the test body runs once for each level listed in the
// instantiation below.
class DbfRoundTrip : public DbfTableTest, public ::testing::WithParamInterface<TDbfLevel>
{
};

// Writes through one handle, closes it and reads through a second one, so the values compared come
// from the files and not from anything the writer still holds.
TEST_P(DbfRoundTrip, EveryCommonFieldTypeKeepsItsValue)
{
    const QString path = PathOf(QStringLiteral("T1.DBF"));
    TDbfTable::Create(path, CommonFields(), GetParam());
    TDbfTable t(path);
    t.Open();
    AppendRows(t, CommonRows());
    t.Close();

    TDbfTable r(path);
    r.Open();
    EXPECT_EQ(r.Level(), GetParam());
    EXPECT_EQ(r.LanguageDriver(), 0x26);
    ASSERT_EQ(r.RecordCount(), 4u);
    std::vector<std::vector<QVariant>> got;
    r.Scan([&](const TDbfRecord& rec) {
        std::vector<QVariant> v;
        for (int f = 0; f < 6; ++f)
            v.push_back(rec.Value(f));
        got.push_back(v);
        return true;
    });
    const auto rows = CommonRows();
    // Stops here on a wrong count, since the loop indexes both lists with the same i.
    ASSERT_EQ(got.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i][0].toString(), rows[i].Code.toString());
        // Validity is compared apart from the value because null and 0 both convert to 0: the
        // third row must be null, the fourth a real zero.
        EXPECT_EQ(got[i][1].isValid(), rows[i].Count.isValid());
        if (rows[i].Count.isValid())
            EXPECT_EQ(got[i][1].toInt(), rows[i].Count.toInt());
        if (rows[i].Amount.isValid())
            EXPECT_DOUBLE_EQ(got[i][2].toDouble(), rows[i].Amount.toDouble());
        else
            EXPECT_FALSE(got[i][2].isValid());
        // A null date needs no branch: an invalid variant converts to an invalid QDate, and two of
        // those are equal.
        EXPECT_EQ(got[i][3].toDate(), rows[i].Date.toDate());
        // toBool gives false for null as well, so this line is the one that tells "no value" from
        // "false".
        EXPECT_EQ(got[i][4].isValid(), rows[i].Flag.isValid());
        EXPECT_EQ(got[i][4].toBool(), rows[i].Flag.toBool());
    }
    EXPECT_EQ(got[0][5].toString(), LongCyrillic);
    EXPECT_EQ(got[1][5].toString(), QStringLiteral("коротко"));
    // A memo that was given no text reads back as an empty string.
    EXPECT_EQ(got[2][5].toString(), QString());
    // A character the code page lacks becomes "?", the rest stays.
    EXPECT_EQ(got[3][5].toString(), QStringLiteral("? не в cp866"));
}

INSTANTIATE_TEST_SUITE_P(Levels, DbfRoundTrip, ::testing::Values(TDbfLevel::dBase4, TDbfLevel::dBase7));

// Numeric fields as other programs leave them: every form reads as the nearest double of
// the decimal written (the value a general decimal parser gives), blanks and a comma
// tolerated, anything without a digit as null; texts read into reused values stay their own.
TEST_F(DbfTableTest, NumericFieldsReadInEveryWrittenForm)
{
    // CODE_ comes second so that raw bytes written over the 20-byte SUM_ leave it alone. It then
    // shows whether each record is read with its own text.
    const QString path = PathOf(QStringLiteral("NUM.DBF"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("SUM_", 20, 4), TDbfFieldDef::Char("CODE_", 6)}, TDbfLevel::dBase4);
    // Each text is exactly 20 bytes, the width of SUM_; a longer one would run into CODE_. The
    // texts with zero bytes give their length outright, as a plain literal would end at the first
    // zero. In the first of them eight pairs of zero and blank plus "1.5" make 19 bytes, and the
    // twentieth is the literal's own closing zero.
    const std::vector<std::pair<QByteArray, QVariant>> cases = {
        {"               12.50", 12.5},       {"              -0.25", -0.25},
        {"          1234567.89", 1234567.89}, {"                  ,5", 0.5},
        {"                  -3", -3.0},       {"              +7.125", 7.125},
        {"0.1                 ", 0.1},        {"      99999999999.99", 99999999999.99},
        {"   0.000000000000001", 1e-15},      {"   12345678901234567", 12345678901234567.0},
        {"                 1e5", 100000.0},   {"                  **", QVariant()},
        {"                 1 2", 12.0},       {"                   -", QVariant()},
        {"                    ", QVariant()}, {"   -0.30000000000000", -0.3},
        // zero bytes count as blanks, also among them
        {QByteArray("\0 \0 \0 \0 \0 \0 \0 \0 1.5", 20), 1.5}, {QByteArray("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20), QVariant()}};
    {
        // The records are first stored with nothing but CODE_, so the table has a proper header
        // and count before SUM_ is overwritten.
        TDbfTable t(path);
        t.Open();
        TDbfTransaction tr(t);
        for (size_t i = 0; i < cases.size(); ++i)
            tr.Append({{1, QStringLiteral("К%1").arg(i)}});
        tr.Commit();
    }
    std::vector<QByteArray> raw;
    for (const auto& c : cases)
        raw.push_back(c.first);
    WriteRawFields(path, raw);
    TDbfTable t(path);
    t.Open();
    // The same two values serve the whole scan. A reader that left a value untouched on a blank
    // field would show the previous record's number: "**" comes right after 1e5 and must give
    // null, not 100000.
    std::vector<cds::Value> row(2);
    size_t n = 0;
    t.Scan([&](const TDbfRecord& r) {
        DbfReadValue(r, 0, row[0]);
        DbfReadValue(r, 1, row[1]);
        const QVariant& want = cases[n].second;
        EXPECT_EQ(row[0].isNull(), !want.isValid()) << cases[n].first.constData();
        if (want.isValid())
            EXPECT_EQ(row[0].toDouble(), want.toDouble()) << cases[n].first.constData();
        EXPECT_EQ(row[1].toString(), QStringLiteral("К%1").arg(n));
        ++n;
        return true;
    });
    // Catches a scan that ends early, which the checks inside the callback could not notice.
    EXPECT_EQ(n, cases.size());
}

// Whole-number fields and dates as other programs leave them, read into reused values: a
// whole number keeps every digit, anything unusual reads as before, an impossible date is
// null (as QDate has it: no year 0, no 29 February outside leap years, no 31 April).
TEST_F(DbfTableTest, WholeNumbersAndDatesReadInEveryWrittenForm)
{
    // Without decimals the number field is read as a whole number; 18 bytes of it and 8 of the
    // date fill the record after its deletion mark.
    const QString path = PathOf(QStringLiteral("INTDATE.DBF"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("N_", 18, 0), TDbfFieldDef::Date("D_")}, TDbfLevel::dBase4);
    // The bytes to put into the two fields and what must be read from them.
    struct Case {
        QByteArray number, date;
        QVariant whole;  // invalid: null
        QDate day;       // invalid: null
    };
    // Some less obvious pairs: "12.6" is rounded to 13, not cut to 12, and "1 2" gives 12 because
    // blanks inside are skipped. 29 February fails in 1900, a century year not divisible by 400,
    // but stands in 2000. "2023 101" is null although its blank could pass for a zero.
    const std::vector<Case> cases = {
        {"               123", "20240229", qint64(123), QDate(2024, 2, 29)},
        {"-45               ", "20230229", qint64(-45), QDate()},
        {"                +7", "19000229", qint64(7), QDate()},
        {"               -0 ", "20000229", qint64(0), QDate(2000, 2, 29)},
        {"   123456789012345", "00000000", qint64(123456789012345), QDate()},
        {"  1234567890123456", "00010101", qint64(1234567890123456), QDate(1, 1, 1)},
        {"               12.", "99991231", qint64(12), QDate(9999, 12, 31)},
        {"              12.6", "20230431", qint64(13), QDate()},
        {"               1 2", "20231301", qint64(12), QDate()},
        {"                **", "20230100", QVariant(), QDate()},
        {"                 -", "2023 101", QVariant(), QDate()},
        {"                  ", "        ", QVariant(), QDate()},
        {"                 0", "17520914", qint64(0), QDate(1752, 9, 14)},
        {"-999999999999999  ", "15821015", qint64(-999999999999999), QDate(1582, 10, 15)},
        {QByteArray("\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0-8", 18), "20240101", qint64(-8), QDate(2024, 1, 1)},
    };
    {
        TDbfTable t(path);
        t.Open();
        TDbfTransaction tr(t);
        // Empty records will do, since both fields are overwritten below; they are needed for the
        // record count and the deletion marks.
        for (size_t i = 0; i < cases.size(); ++i)
            tr.Append({});
        tr.Commit();
    }
    std::vector<QByteArray> raw;
    for (const Case& c : cases)
        raw.push_back(c.number + c.date);
    WriteRawFields(path, raw);
    TDbfTable t(path);
    t.Open();
    std::vector<cds::Value> row(2);
    size_t n = 0;
    t.Scan([&](const TDbfRecord& r) {
        const Case& c = cases[n++];
        DbfReadValue(r, 0, row[0]);
        DbfReadValue(r, 1, row[1]);
        EXPECT_EQ(row[0].isNull(), !c.whole.isValid()) << c.number.constData();
        if (c.whole.isValid()) {
            // The kind is checked along with the value, so a text such as "12." or "12.6" must
            // also come out as an integer and not as a double.
            EXPECT_EQ(row[0].kind(), cds::Value::Kind::Int) << c.number.constData();
            EXPECT_EQ(row[0].toInt(), c.whole.toLongLong()) << c.number.constData();
        }
        EXPECT_EQ(row[1].isNull(), !c.day.isValid()) << c.date.constData();
        EXPECT_EQ(row[1].toDate(), c.day) << c.date.constData();
        // The record's own date accessor has to agree with DbfReadValue, on impossible dates too.
        EXPECT_EQ(r.Date(1), c.day) << c.date.constData();
        return true;
    });
    EXPECT_EQ(n, cases.size());
}

TEST_F(DbfTableTest, Level7OnlyTypesKeepTheirValues)
{
    const QString path = PathOf(QStringLiteral("T7.DBF"));
    // These fields are described member by member: name, type letter and length first. The numbers
    // in them are stored in binary, so null can't be shown by blanks as in a text field.
    TDbfTable::Create(path, {{QStringLiteral("ID_"), 'I', 4, 0, 0}, {QStringLiteral("AMOUNT_"), 'O', 8, 0, 0},
                             {QStringLiteral("STAMP_"), '@', 8, 0, 0}, {QStringLiteral("AUTO_"), '+', 4, 0, 0}},
                      TDbfLevel::dBase7);
    TDbfTable t(path);
    t.Open();
    // The 250 milliseconds show that the part below a second survives storage.
    const QDateTime stamp(QDate(2026, 12, 14), QTime(13, 45, 7, 250));
    // The outermost integers are plus and minus 2147483647. The last pair is null in both fields
    // and must not come back as 0, which the second pair stores as a value.
    const std::vector<std::pair<QVariant, QVariant>> cases = {
        {-2147483647, -1.5e10}, {0, 0.0}, {2147483647, 3.25}, {QVariant(), QVariant()}};
    {
        TDbfTransaction tr(t);
        for (const auto& [i, d] : cases)
            tr.Append({{0, i}, {1, d}, {2, stamp}, {3, 1}});
        tr.Commit();
    }
    size_t n = 0;
    t.Scan([&](const TDbfRecord& r) {
        EXPECT_EQ(r.Value(0), cases[n].first) << n;
        EXPECT_EQ(r.Value(1).isValid(), cases[n].second.isValid()) << n;
        if (cases[n].second.isValid())
            EXPECT_DOUBLE_EQ(r.Value(1).toDouble(), cases[n].second.toDouble());
        EXPECT_EQ(r.Value(2).toDateTime(), stamp);
        ++n;
        return true;
    });
    EXPECT_EQ(n, cases.size());
}

TEST_F(DbfTableTest, FieldsAreFoundByNameInAnyCaseAndTheFirstOfTwoOfOneName)
{
    const QString path = PathOf(QStringLiteral("N.DBF"));
    // The first two names differ in their fourth letter alone, so that one changed byte further
    // down makes them equal. The Cyrillic name shows that ignoring case is not limited to Latin
    // letters.
    TDbfTable::Create(path, {TDbfFieldDef::Char("CODE_", 4), TDbfFieldDef::Char("CODF_", 4), TDbfFieldDef::Char("ИМЯ", 4)},
                      TDbfLevel::dBase4);
    {
        TDbfTable t(path);
        t.Open();
        // Case is ignored but length is not: "CODE", an empty name and "CODE_ " with a blank
        // behind it all give -1.
        const std::vector<std::pair<QString, int>> cases = {{"CODE_", 0}, {"code_", 0}, {"Codf_", 1}, {"имя", 2},
                                                            {"ИМЯ", 2},   {"CODE", -1}, {"", -1},     {"CODE_ ", -1}};
        for (const auto& [name, field] : cases)
            EXPECT_EQ(t.FieldIndex(name), field) << name.toStdString();
    }
    // another program left two descriptors of one name: the first answers to it
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Byte 67: the 32-byte header, the first 32-byte descriptor, then three letters into the
    // second name. Writing "E" there turns CODF_ into CODE_.
    f.seek(32 + 32 + 3);
    f.write("E", 1);
    f.close();
    // The table must still open with two equal names. The second field can't be reached by name
    // any more, and the name it had before is gone.
    TDbfTable t(path);
    t.Open();
    EXPECT_EQ(t.FieldIndex(QStringLiteral("code_")), 0);
    EXPECT_EQ(t.FieldIndex(QStringLiteral("codf_")), -1);
}

// Reads the table with a separate implementation, so a mistake made alike in this library's writer
// and reader can't hide. The handle stays open meanwhile: a committed save has to be in the files
// without waiting for Close.
TEST_F(DbfTableTest, Level4TableReadsInPythonDbfreadWithCyrillicIntact)
{
    const QString path = PathOf(QStringLiteral("PYREAD.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    AppendRows(t, CommonRows());
    {
        TDbfTransaction tr(t);
        tr.SetDeleted(3, true);  // "latin only" is deleted and must not be read
        tr.Commit();
    }
    // load=True fills the lists of live and deleted records at once. ensure_ascii=False prints the
    // Cyrillic letters as they are, and the test reads the output as UTF-8.
    const QString script = QStringLiteral(
        "import sys, json, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], load=True)\n"
        "rows = [[r['CODE_'], r['CNT_'], r['SUM_'], str(r['DOCDATE_']), r['FLAG_'], r['NOTE_']] for r in t.records]\n"
        "print(json.dumps({'version': t.header.dbversion, 'encoding': t.encoding, 'rows': rows, 'deleted': len(t.deleted)}, ensure_ascii=False))\n");
    const QString out = dbftest::RunPython(script, {path});
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("version")).toInt(), 0x8B);
    // No encoding is passed to dbfread; it picks one from the language driver byte in the header,
    // so this checks that byte along with the texts.
    EXPECT_EQ(o.value(QStringLiteral("encoding")).toString(), QStringLiteral("cp866"));
    EXPECT_EQ(o.value(QStringLiteral("deleted")).toInt(), 1);
    const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("Ёлка-Привет"));
    EXPECT_EQ(rows[0].toArray()[1].toInt(), 12345);
    EXPECT_DOUBLE_EQ(rows[0].toArray()[2].toDouble(), 1234.56);
    EXPECT_EQ(rows[0].toArray()[3].toString(), QStringLiteral("2008-01-01"));
    EXPECT_TRUE(rows[0].toArray()[4].toBool());
    EXPECT_EQ(rows[0].toArray()[5].toString(), LongCyrillic);
    EXPECT_EQ(rows[1].toArray()[0].toString(), QStringLiteral("Ж/д накладная №5"));
    EXPECT_EQ(rows[1].toArray()[5].toString(), QStringLiteral("коротко"));
    // The deleted third record is left out, so index 2 here is the table's fourth record.
    EXPECT_EQ(rows[2].toArray()[0].toString(), QStringLiteral("ЭЮЯ эюя ёЁ"));
    EXPECT_EQ(rows[2].toArray()[3].toString(), QStringLiteral("2024-02-29"));
}

TEST_F(DbfTableTest, DamagedFilesAreRefusedNamingTheFileAndLeftUntouched)
{
    const QString good = PathOf(QStringLiteral("GOOD.DBF"));
    TDbfTable::Create(good, {TDbfFieldDef::Char("CODE_", 10), TDbfFieldDef::Numeric("ID_", 10, 0)}, TDbfLevel::dBase4);
    {
        TDbfTable t(good);
        t.Open();
        TDbfTransaction tr(t);
        for (int i = 1; i <= 5; ++i)
            tr.Append({{0, QStringLiteral("К%1").arg(i)}, {1, i}});
        tr.Commit();
    }
    const QByteArray bytes = ReadAll(good);
    // A 32-byte header, two 32-byte descriptors and the terminator make 97 bytes. A record takes 1
    // + 10 + 10 = 21.
    const int headerLen = 32 + 2 * 32 + 1;
    struct TCase
    {
        const char* Name;
        QByteArray Data;
    };
    // Works on a fresh copy each time, so every case differs from the good file in one byte only.
    auto patched = [&](int at, char v) { QByteArray b = bytes; b[at] = v; return b; };
    // The truncated file keeps two records of the five its header counts. Bytes 8 and 9 hold the
    // header length, low byte first: 0x7F in byte 9 turns 97 into 32609, far past the end. Byte 10
    // is the low byte of the record length and makes 40 of 21. Byte 43 is the first field's type
    // letter, byte 96 the terminator.
    const std::vector<TCase> cases = {
        {"empty file", QByteArray()},
        {"shorter than the header", bytes.left(20)},
        {"truncated records", bytes.left(headerLen + 2 * 21)},
        {"unknown version", patched(0, char(0x7F))},
        {"header length past the end", patched(9, char(0x7F))},
        {"record length not the fields' sum", patched(10, char(40))},
        {"unknown field type", patched(32 + 11, 'Z')},
        {"no descriptor terminator", patched(headerLen - 1, 'X')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = PathOf(QStringLiteral("BAD.DBF"));
        dbftest::WriteAll(path, c.Data);
        TDbfTable t(path);
        try {
            t.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDbfError& e) {
            EXPECT_EQ(e.Code(), dbeCorrupt);
            EXPECT_EQ(e.FileName(), path);
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path));
        }
        // Refusing must not alter a byte or leave a journal: a damaged table is reported, not
        // repaired on opening.
        EXPECT_EQ(ReadAll(path), c.Data);
        EXPECT_FALSE(QFile::exists(t.CompanionPath("JNL")));
    }
}

TEST_F(DbfTableTest, DamagedMemoAndIndexFilesAreNamedAndLeftUntouched)
{
    const QString path = PathOf(QStringLiteral("DM.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    AppendRows(t, CommonRows());
    t.AddIndex(QStringLiteral("CODE_"), QStringLiteral("CODE_"), false, false);
    t.Close();
    const QString memo = t.CompanionPath("DBT");
    const QString index = t.CompanionPath("MDX");
    QByteArray m = ReadAll(memo);
    // The length takes four bytes from 516 on, low byte first, so this sets its top byte: the memo
    // now claims at least 0x10000000, about 268 million bytes.
    m[516 + 3] = char(0x10);  // the first memo's length runs past the end now
    dbftest::WriteAll(memo, m);
    QByteArray x = ReadAll(index);
    // XOR with a nonzero value changes the byte whatever it was, so the test needs no knowledge of
    // what lies in the middle of the file.
    x[x.size() / 2] = char(x[x.size() / 2] ^ 0x55);
    dbftest::WriteAll(index, x);
    // Opening must still succeed, as it stands outside any try. The damage is reported later, at
    // the first use of the memo or the index, and names that file rather than the table.
    t.Open();
    try {
        t.Scan([&](const TDbfRecord& r) { r.Value(5); return true; });
        ADD_FAILURE() << "read";
    } catch (const EDbfError& e) {
        EXPECT_EQ(e.Code(), dbeCorrupt);
        EXPECT_EQ(e.FileName(), memo);
    }
    try {
        t.Indexes();
        ADD_FAILURE() << "loaded";
    } catch (const EDbfError& e) {
        EXPECT_EQ(e.Code(), dbeCorrupt);
        EXPECT_EQ(e.FileName(), index);
    }
    // With an index that can't be loaded, an append has to fail too; otherwise the new record
    // would have no key in it.
    EXPECT_THROW(TDbfTransaction(t).Append({{0, QStringLiteral("x")}}), EDbfError);
    // Closed before the comparison, because closing may write the index file and must not do so
    // here.
    t.Close();
    EXPECT_EQ(ReadAll(memo), m);
    EXPECT_EQ(ReadAll(index), x);
}

TEST_F(DbfTableTest, MissingMemoFileIsNamed)
{
    const QString path = PathOf(QStringLiteral("MEMO.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable t(path);
    // The handle has not been opened yet; it serves here to give the companion's path.
    QFile::remove(t.CompanionPath("DBT"));
    try {
        t.Open();
        FAIL() << "opened";
    } catch (const EDbfError& e) {
        // The error must name the memo file: the table itself is there, so naming it would
        // mislead.
        EXPECT_EQ(e.Code(), dbeNotFound);
        EXPECT_EQ(e.FileName(), t.CompanionPath("DBT"));
    }
}

TEST_F(DbfTableTest, FailedValueLeavesTheSaveUnwrittenAndTheTableAsItWas)
{
    const QString path = PathOf(QStringLiteral("TX.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    AppendRows(t, CommonRows());
    const QByteArray before = ReadAll(path);
    const QByteArray memoBefore = ReadAll(t.CompanionPath("DBT"));
    {
        TDbfTransaction tr(t);
        // This change and the append after it are accepted. They must vanish together with the
        // failing one, including the new memo text.
        tr.Update(1, {{0, QStringLiteral("изменено")}, {5, QStringLiteral("новое примечание")}});
        tr.Append({{0, QStringLiteral("новая")}});
        // 12345678901 has eleven digits and the field holds ten. The value is refused when it is
        // handed over, not at Commit.
        EXPECT_THROW(tr.Append({{1, 12345678901.0}}), EDbfError);  // does not fit N(10,0)
        // the caller gives up: nothing is committed
    }
    // Whole files are compared, so a change to the header or a memo block left at the end would
    // show as well.
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(ReadAll(t.CompanionPath("DBT")), memoBefore);
    EXPECT_FALSE(QFile::exists(t.CompanionPath("JNL")));
}

// A child process makes the save and dies inside it, which leaves the files as a crash would: no
// destructor runs to tidy up. The parent then opens the table as the next user and must find the
// state from before the save.
TEST_F(DbfTableTest, SaveInterruptedAtEveryStepIsRolledBackByTheNextOpener)
{
    const QString path = PathOf(QStringLiteral("JR.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    {
        TDbfTable t(path);
        t.Open();
        AppendRows(t, CommonRows());
        t.AddIndex(QStringLiteral("CODE_"), QStringLiteral("CODE_"), false, false);
    }
    // Not opened at all, just a source of companion paths: opening it would itself roll back the
    // unfinished save.
    TDbfTable probe(path);
    const QByteArray before = ReadAll(path);
    const QByteArray memoBefore = ReadAll(probe.CompanionPath("DBT"));
    for (int point = 1; point <= 4; ++point) {
        SCOPED_TRACE(point);
        // The parent has no table open at this moment, so the child inherits no handle or lock
        // from it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The writer: dies at the given step of its save.
            TDbfTable t(path);
            t.Open();
            TDbfTransaction tr(t);
            tr.Update(2, {{0, QStringLiteral("половина")}, {5, LongCyrillic}});
            tr.Append({{0, QStringLiteral("хвост")}, {5, LongCyrillic}});
            // Set in the child alone, whose memory is separate, so the parent's own handles run
            // undisturbed. It comes right before Commit, the step under test.
            DbfSetCrashPointForTests(point);
            // Should Commit return, the child leaves with 0 through _exit, without running the
            // rest of the test as a second copy, and the parent's check for 86 reports it.
            tr.Commit();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 86) << "the writer did not stop where it was told";
        EXPECT_TRUE(QFile::exists(probe.CompanionPath("JNL")));
        TDbfTable r(path);
        // The rollback happens inside Open: afterwards the journal is gone and the appended record
        // is no longer counted.
        r.Open();
        EXPECT_EQ(r.RecordCount(), 4u);
        EXPECT_FALSE(QFile::exists(r.CompanionPath("JNL")));
        ASSERT_NE(r.Indexes(), nullptr);
        // Four keys for four records: the index must not keep the key of the appended "хвост".
        EXPECT_EQ(r.Indexes()->Order(0).size(), 4u);
        r.Close();
        // Also what lets the loop go on: each round starts from the files the previous rollback
        // restored, so one copy of the old bytes serves all four points.
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(ReadAll(probe.CompanionPath("DBT")), memoBefore);
    }
}

TEST_F(DbfTableTest, IncompleteJournalMeansTheTableWasNotTouched)
{
    const QString path = PathOf(QStringLiteral("JI.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    AppendRows(t, CommonRows());
    t.Close();
    const QByteArray before = ReadAll(path);
    // A journal cut short after its 8-byte mark and three more bytes. The length is given because
    // the text contains zero bytes. The rule behind the test: a save touches the table after its
    // journal is complete, so a partial journal leaves nothing to undo and is simply removed.
    dbftest::WriteAll(t.CompanionPath("JNL"), QByteArray("DNJRNL01\x10\x00\x00", 11));
    TDbfTable r(path);
    r.Open();
    EXPECT_EQ(r.RecordCount(), 4u);
    EXPECT_FALSE(QFile::exists(r.CompanionPath("JNL")));
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(DbfTableTest, MissingIndexFailsOrOpensWithoutItAndLeavesTheHeaderAlone)
{
    const QString path = PathOf(QStringLiteral("IX.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    AppendRows(t, CommonRows());
    t.AddIndex(QStringLiteral("CODE_"), QStringLiteral("CODE_"), false, false);
    EXPECT_TRUE(t.ProductionIndexFlag());
    t.Close();
    QFile::remove(t.CompanionPath("MDX"));
    const QByteArray before = ReadAll(path);
    // Byte 28 of the header announces the index file. It stays set when that file is deleted, and
    // so the next opener can tell that something is missing.
    ASSERT_EQ(before[28], char(1));
    try {
        t.Open();
        FAIL() << "opened";
    } catch (const EDbfError& e) {
        EXPECT_EQ(e.Code(), dbeIndexMissing);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("Index does not exist.")));
    }
    // The caller must ask for this: by default a table with its index gone is refused, since saves
    // would then be made without updating it.
    TDbfOpenOptions o;
    o.IgnoreMissingIndex = true;
    t.Open(o);
    EXPECT_TRUE(t.IndexMissing());
    EXPECT_EQ(t.Indexes(), nullptr);
    {
        TDbfTransaction tr(t);
        // Saving works without the index, and the new record will have no key until the tags are
        // built again.
        tr.Append({{0, QStringLiteral("без индекса")}});
        tr.Commit();
    }
    EXPECT_EQ(t.RecordCount(), 5u);
    EXPECT_EQ(ReadAll(path)[28], char(1));  // the header still announces its index
    // Reindexing (drop, then add the tags) brings it back.
    t.DropIndexes();
    t.AddIndex(QStringLiteral("CODE_"), QStringLiteral("CODE_"), false, false);
    t.Close();
    // Opened with default options, which would throw if the index file had not been created anew.
    t.Open();
    ASSERT_NE(t.Indexes(), nullptr);
    EXPECT_EQ(t.Indexes()->Order(0).size(), 5u);
}

TEST_F(DbfTableTest, IndexesOrderByExpressionsAndDescendingKeys)
{
    const QString path = PathOf(QStringLiteral("ORD.DBF"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Char("CODE_", 6), TDbfFieldDef::Date("DOCDATE_"),
                             TDbfFieldDef::Numeric("SUM_", 12, 2)},
                      TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    struct TRow { int Id; const char* Code; QDate Date; double Sum; };
    // Records 1 and 3 share a date and records 1 and 5 a code, so the cases below also show how
    // equal keys are ordered.
    const std::vector<TRow> rows = {{1, "Б", QDate(2008, 3, 1), 10},   {2, "а", QDate(2007, 1, 5), -5},
                                    {3, "В", QDate(2008, 3, 1), 2.5},  {4, "Аб", QDate(2009, 1, 1), 100},
                                    {5, "Б", QDate(2006, 6, 6), 0}};
    {
        TDbfTransaction tr(t);
        for (const auto& r : rows)
            tr.Append({{0, r.Id}, {1, QString::fromUtf8(r.Code)}, {2, r.Date}, {3, r.Sum}});
        tr.Commit();
    }
    struct TCase { const char* Tag; const char* Expr; bool Desc; std::vector<uint32_t> Order; };
    // In DATEDESC the equal dates of records 1 and 3 stay in record order although the tag is
    // descending. STR(ID_,10) brings numbers to one width, so comparing them as text gives their
    // numeric order. In UPCODE record 2 becomes "А" padded with blanks and so comes before "АБ" of
    // record 4, while in CODEID its small letter puts it last.
    const std::vector<TCase> cases = {
        {"ID_", "ID_", true, {5, 4, 3, 2, 1}},
        {"SUM_", "SUM_", false, {2, 5, 3, 1, 4}},
        {"DATEID", "DTOS(DOCDATE_)+STR(ID_,10)", false, {5, 2, 1, 3, 4}},
        {"DATEDESC", "DOCDATE_", true, {4, 1, 3, 2, 5}},
        {"CODEID", "CODE_;ID_", false, {4, 1, 5, 3, 2}},  // cp866 order: capitals before small letters
        {"UPCODE", "UPPER(CODE_)+STR(ID_,10)", false, {2, 4, 1, 5, 3}},
    };
    // The records already exist, so each call has to build its tag from the stored data.
    for (const auto& c : cases)
        t.AddIndex(QString::fromLatin1(c.Tag), QString::fromLatin1(c.Expr), c.Desc, false);
    t.Close();
    t.Open();
    // Used again after the save below, so a commit has to bring this same set up to date and not
    // replace it.
    TDbfIndexSet* set = t.Indexes();
    ASSERT_NE(set, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        EXPECT_EQ(set->Order(set->FindTag(QString::fromLatin1(c.Tag))), c.Order);
    }
    // A save keeps every tag in step.
    {
        TDbfTransaction tr(t);
        tr.Update(2, {{3, 1000.0}});
        tr.SetDeleted(4, true);
        tr.Append({{0, 6}, {1, QStringLiteral("А")}, {2, QDate(2005, 1, 1)}, {3, -100.0}});
        tr.Commit();
    }
    // The sums are now -100, 0, 2.5, 10, 100 and 1000. Record 4 is deleted and still has its
    // place: marking a record as deleted does not take its key out of the index.
    EXPECT_EQ(set->Order(set->FindTag(QStringLiteral("SUM_"))), (std::vector<uint32_t>{6, 5, 3, 1, 4, 2}));
    // The index file written by the save is the one the next opener reads.
    TDbfTable other(path);
    other.Open();
    EXPECT_EQ(other.Indexes()->Order(other.Indexes()->FindTag(QStringLiteral("ID_"))), (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
    // Saves through two handles, each holding the index it read: neither loses the other's keys.
    {
        TDbfTransaction tr(other);
        tr.Append({{0, 7}, {3, 5.0}});
        tr.Commit();
    }
    {
        // The index t holds was read before record 7 was added, so t must take up that key before
        // adding its own.
        TDbfTransaction tr(t);
        tr.Append({{0, 8}, {3, 6.0}});
        tr.Commit();
    }
    TDbfTable third(path);
    third.Open();
    EXPECT_EQ(third.Indexes()->Order(third.Indexes()->FindTag(QStringLiteral("ID_"))),
              (std::vector<uint32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // Both expressions are refused when the tag is added: the first names a field the table lacks,
    // the second has no closing bracket.
    EXPECT_THROW(t.AddIndex(QStringLiteral("BAD"), QStringLiteral("NOSUCH_+CODE_"), false, false), EDbfError);
    EXPECT_THROW(t.AddIndex(QStringLiteral("BAD"), QStringLiteral("DTOS(DOCDATE_"), false, false), EDbfError);
}

TEST_F(DbfTableTest, UniqueIndexRefusesADuplicateWithKeyViolation)
{
    const QString path = PathOf(QStringLiteral("UQ.DBF"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Char("CODE_", 6)}, TDbfLevel::dBase7);
    TDbfTable t(path);
    t.Open();
    // The last argument makes the tag unique, the one before it descending.
    t.AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
    {
        TDbfTransaction tr(t);
        tr.Append({{0, 1}});
        tr.Append({{0, 2}});
        // The clash is with a record of this same transaction, not yet stored, and is found at
        // Append, not at Commit. The refused record is dropped but the transaction stays usable:
        // the Commit below stores records 1 and 2.
        try {
            tr.Append({{0, 1}});
            FAIL() << "duplicate accepted";
        } catch (const EDbfError& e) {
            EXPECT_EQ(e.Code(), 9729);
            EXPECT_EQ(e.Message(), QStringLiteral("Key violation."));
        }
        tr.Commit();
    }
    TDbfTransaction tr(t);
    EXPECT_THROW(tr.Append({{0, 2}}), EDbfError);
    EXPECT_THROW(tr.Update(1, {{0, 2}}), EDbfError);
    tr.SetDeleted(2, true);          // a deleted record no longer holds its key
    EXPECT_NO_THROW(tr.Update(1, {{0, 2}}));
    // Record 1 has taken key 2 meanwhile, so bringing record 2 back would make a duplicate;
    // restoring a record is checked like an append.
    EXPECT_THROW(tr.SetDeleted(2, false), EDbfError);
    tr.Commit();
}

TEST_F(DbfTableTest, PackRemovesDeletedRecordsCompactsMemosAndRebuildsTheIndex)
{
    const QString path = PathOf(QStringLiteral("PK.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable t(path);
    t.Open();
    AppendRows(t, CommonRows());
    // The tag is descending, which the expected order after packing depends on.
    t.AddIndex(QStringLiteral("CODE_"), QStringLiteral("CODE_"), true, false);
    for (int i = 0; i < 5; ++i) {  // every change of a memo leaves old blocks behind
        TDbfTransaction tr(t);
        tr.Update(1, {{5, LongCyrillic + QString::number(i)}});
        tr.Commit();
    }
    {
        TDbfTransaction tr(t);
        tr.SetDeleted(2, true);
        tr.Commit();
    }
    // Six versions of the long text, about 1160 bytes each, have been written by now and one is in
    // use. That is why the file must shrink to less than half.
    const qint64 memoBefore = QFileInfo(t.CompanionPath("DBT")).size();
    t.Pack();
    EXPECT_EQ(t.RecordCount(), 3u);
    EXPECT_LT(QFileInfo(t.CompanionPath("DBT")).size(), memoBefore / 2);
    EXPECT_FALSE(QFile::exists(t.CompanionPath("PKJ")));
    QStringList codes;
    t.Scan([&](const TDbfRecord& r) {
        codes << r.Text(0);
        // The suffix 4 comes from the last of the five updates: the record must point to its
        // newest text at its new place, not to an older version.
        if (r.RecNo() == 1)
            EXPECT_EQ(r.Value(5).toString(), LongCyrillic + QStringLiteral("4"));
        return true;
    });
    // Packing renumbers: with record 2 gone, the former records 3 and 4 become 2 and 3.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("Ёлка-Привет"), QStringLiteral("latin only"), QStringLiteral("ЭЮЯ эюя ёЁ")}));
    // The first bytes are F0 for Ё, 9D for Э and 6C for the Latin l, so the descending order is 1,
    // 3, 2 in the new numbers.
    EXPECT_EQ(t.Indexes()->Order(0), (std::vector<uint32_t>{1, 3, 2}));  // cp866: Ё > Э > Latin
    // python sees the packed table too
    const QString out = dbftest::RunPython(QStringLiteral("import sys, dbfread\nprint(len(list(dbfread.DBF(sys.argv[1]))))"), {path});
    EXPECT_EQ(out.trimmed(), QStringLiteral("3"));
}

TEST_F(DbfTableTest, AnotherHandleFollowsATablePackedUnderIt)
{
    const QString path = PathOf(QStringLiteral("FW.DBF"));
    TDbfTable::Create(path, CommonFields(), TDbfLevel::dBase4);
    TDbfTable a(path);
    a.Open();
    AppendRows(a, CommonRows());
    TDbfTable b(path);
    b.Open();
    {
        TDbfTransaction tr(a);
        tr.SetDeleted(1, true);
        tr.Commit();
    }
    a.Pack();
    int n = 0;
    // This handle was opened when the table had four records. It must notice the packing by
    // itself; going by what it read at opening would give four.
    b.Scan([&](const TDbfRecord&) { ++n; return true; });
    EXPECT_EQ(n, 3);
    TDbfTransaction tr(b);
    tr.Append({{0, QStringLiteral("после сжатия")}});
    tr.Commit();
    // Now the other way round: the handle that packed has to see the record appended through b,
    // which took number 4 after the three left.
    a.Scan([&](const TDbfRecord& r) { if (r.RecNo() == 4) EXPECT_EQ(r.Text(0), QStringLiteral("после сжатия")); return true; });
    EXPECT_EQ(a.RecordCount(), 4u);
}

namespace {

// The count and change stamp an index file was written for (after its 8-byte mark).
std::pair<uint32_t, uint32_t> IndexFileStamp(const QString& mdx)
{
    const QByteArray b = ReadAll(mdx);
    // For a file too short to hold a stamp, returns a pair that is not expected of any real table,
    // so comparisons fail instead of reading past the end.
    if (b.size() < 16)
        return {0xFFFFFFFF, 0xFFFFFFFF};
    // Builds the number low byte first. The cast to uchar matters: a plain char of 0x80 or more
    // may be negative, and widening it would fill the upper bits with ones.
    auto u32 = [&](int at) { return uint32_t(uchar(b[at])) | uint32_t(uchar(b[at + 1])) << 8 | uint32_t(uchar(b[at + 2])) << 16 | uint32_t(uchar(b[at + 3])) << 24; };
    return {u32(8), u32(12)};
}

// The expected order when ID_ equals the record number: 1, 2, ... n.
std::vector<uint32_t> Ascending(uint32_t n)
{
    std::vector<uint32_t> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = i + 1;
    return v;
}

}  // namespace

TEST_F(DbfTableTest, SmallSavesToALargeTableKeepTheIndexInMemoryAndEveryReaderCorrect)
{
    const QString path = PathOf(QStringLiteral("BIG.DBF"));
    const QString mdx = PathOf(QStringLiteral("BIG.MDX"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Char("CODE_", 12)}, TDbfLevel::dBase7);
    TDbfTable a(path);
    a.Open();
    // Large enough that twenty single saves stay well below an eighth of the keys, which is 150 at
    // the start.
    constexpr uint32_t kRows = 1200;
    {
        TDbfTransaction tr(a);
        for (uint32_t i = 1; i <= kRows; ++i)
            tr.Append({{0, int(i)}, {1, QStringLiteral("К%1").arg(i)}});
        tr.Commit();
    }
    a.AddIndex(QStringLiteral("ID_"), QStringLiteral("ID_"), false, true);
    const auto written = IndexFileStamp(mdx);
    // This equality is how an index file is known to be current: it carries the record count and
    // change stamp of the table it was written for.
    ASSERT_EQ(written, std::make_pair(a.RecordCount(), a.ChangeStamp()));
    TDbfTable reader(path);   // a second workstation, open the whole time
    reader.Open();
    // Asking for the index also loads it, so the reader holds 1200 keys in memory while the other
    // handle moves on. The checks further down depend on that.
    ASSERT_EQ(reader.Indexes()->Order(0).size(), size_t(kRows));

    // One record per save: the table's header moves, the index file stays where it was until
    // the saves reach an eighth of its keys, and both handles order every record.
    uint32_t rows = kRows;
    int fileWrites = 0;
    // The stamp last seen in the file; a difference after a save means that the index was written
    // again.
    auto file = written;
    for (int save = 0; save < 20; ++save) {
        TDbfTransaction tr(a);
        ++rows;
        tr.Append({{0, int(rows)}, {1, QStringLiteral("новая")}});
        tr.Commit();
    }
    EXPECT_EQ(IndexFileStamp(mdx), written) << "a small save does not write the whole index";
    // The saves s reach an eighth of the keys when 8s is at least 1200 + s, which first holds at s
    // = 172. The next writing would take another 196 or so, and 28 saves remain, so exactly one is
    // expected.
    for (int save = 20; save < 200; ++save) {   // due at about the 172nd
        TDbfTransaction tr(a);
        ++rows;
        tr.Append({{0, int(rows)}, {1, QStringLiteral("новая")}});
        tr.Commit();
        if (IndexFileStamp(mdx) != file) {
            file = IndexFileStamp(mdx);
            ++fileWrites;
            // When the file is written it must match the table right after that save, with no lag
            // of one record.
            EXPECT_EQ(file, std::make_pair(a.RecordCount(), a.ChangeStamp()));
        }
    }
    EXPECT_EQ(fileWrites, 1) << "written once the saves reached an eighth of the keys";
    // Ten more: the file is behind again.
    for (int save = 0; save < 10; ++save) {
        TDbfTransaction tr(a);
        tr.Append({{0, int(++rows)}});
        tr.Commit();
    }
    // The stamp is compared rather than the order, because a reader would hide the lag by
    // rebuilding the index.
    EXPECT_NE(IndexFileStamp(mdx).second, a.ChangeStamp());
    EXPECT_EQ(a.Indexes()->Order(0), Ascending(rows));
    {
        TDbfTransaction tr(reader);   // reads the header under the writer's lock
        EXPECT_EQ(reader.Indexes()->Order(0), Ascending(rows)) << "the file behind is rebuilt, not trusted";
        // The unique key sees the keys the other handle added without writing the file.
        EXPECT_THROW(tr.Append({{0, int(rows)}}), EDbfError);
    }
    // A fresh opener the same.
    {
        TDbfTable fresh(path);
        // Opened while the file is behind, so this handle can't simply load what it finds on disk.
        fresh.Open();
        TDbfTransaction tr(fresh);
        EXPECT_EQ(fresh.Indexes()->Order(0), Ascending(rows));
    }

    // Closing writes the file it is ahead of: the next opener loads it as it is.
    a.Close();
    EXPECT_EQ(IndexFileStamp(mdx), std::make_pair(rows, a.ChangeStamp()));
    a.Open();

    // Saves of another handle in between: the first handle's index, now behind the table,
    // is not written over the file at its close, and nobody loses a key.
    {
        TDbfTransaction tr(a);
        tr.Append({{0, int(++rows)}});
        tr.Commit();
    }
    {
        TDbfTransaction tr(reader);
        tr.Append({{0, int(++rows)}});
        tr.Commit();
    }
    // The first handle saved before the reader did, so its index lacks the reader's key. Writing
    // it at Close would put an incomplete index on disk.
    const auto beforeClose = IndexFileStamp(mdx);
    a.Close();
    EXPECT_EQ(IndexFileStamp(mdx), beforeClose);
    reader.Close();
    TDbfTable last(path);
    last.Open();
    // Starting a transaction brings the handle up to date with the header, so count and order are
    // checked against the table's latest state.
    TDbfTransaction tr(last);
    EXPECT_EQ(last.RecordCount(), rows);
    EXPECT_EQ(last.Indexes()->Order(0), Ascending(rows));
}

// A save of a few records and one of many (each tag's keys then moved in one pass) leave the index
// in memory as a rebuild from the records makes it: keys changed, kept, of records deleted and
// brought back, and of appended records between and around the stored ones.
TEST_F(DbfTableTest, ASavesKeysLandWhereARebuildPutsThem)
{
    const QString path = PathOf(QStringLiteral("MOVES.DBF"));
    TDbfTable::Create(path, {TDbfFieldDef::Numeric("ID_", 10, 0), TDbfFieldDef::Char("CODE_", 12),
                             TDbfFieldDef::Numeric("SUM_", 15, 2)},
                      TDbfLevel::dBase7);
    TDbfTable t(path);
    t.Open();
    {
        TDbfTransaction tr(t);
        // i % 37 gives 37 codes for 300 records, about eight of each, so the place of a key often
        // depends on the record number as well.
        for (int i = 1; i <= 300; ++i)
            tr.Append({{0, i}, {1, QStringLiteral("К%1").arg(i % 37)}, {2, i * 1.5}});
        tr.Commit();
    }
    // Four kinds of tag: a unique number, a text with many equal keys, a descending pair of fields
    // and a computed expression.
    t.AddIndex(QStringLiteral("ID"), QStringLiteral("ID_"), false, true);
    t.AddIndex(QStringLiteral("CODE"), QStringLiteral("CODE_"), false, false);
    t.AddIndex(QStringLiteral("CODEID"), QStringLiteral("CODE_;ID_"), true, false);
    t.AddIndex(QStringLiteral("NAME"), QStringLiteral("UPPER(CODE_)+STR(SUM_,12,2)"), false, false);
    // Lists each tag's key bytes with their record numbers in index order, so the comparison
    // covers both the keys and their sequence.
    auto keys = [](const TDbfIndexSet& set) {
        std::vector<std::vector<std::pair<QByteArray, uint32_t>>> out;
        for (const TDbfIndexTag& tag : set.Tags()) {
            out.emplace_back();
            for (const TDbfIndexEntry& e : tag.Entries)
                out.back().emplace_back(tag.KeyOf(e).toByteArray(), e.RecNo);
        }
        return out;
    };
    // Appended numbers start at 1001, clear of the stored 1 to 300, so the unique tag accepts
    // them.
    int next = 1000;
    // The changes add up: each round works on the table the one before has left, and the index is
    // compared after each.
    for (const int records : {3, 40, 250}) {
        SCOPED_TRACE(records);
        {
            TDbfTransaction tr(t);
            for (int k = 0; k < records; ++k) {
                // 7 and 300 have no common factor, so within a save of up to 250 steps no stored
                // record is picked twice. Different rounds do meet: 2 * 7 + 250 and 32 * 7 + 40
                // are both 264, so record 265, deleted in the round of 40, is brought back in the
                // round of 250.
                const uint32_t r = uint32_t(1 + (k * 7 + records) % 300);
                switch (k % 5) {
                case 0: tr.Update(r, {{1, QStringLiteral("Ж%1").arg(k)}}); break;        // key moves
                case 1: tr.Update(r, {{2, 0.25 * k}}); break;                             // only the expression's
                case 2: tr.SetDeleted(r, !tr.Record(r).Deleted()); break;                 // keys stay
                // Repeats a code from the stored range, so the new key lands among equal or
                // neighbouring ones; the "А" of the next case sorts before them.
                case 3: tr.Append({{0, ++next}, {1, QStringLiteral("К%1").arg(k % 37)}}); break;
                default: tr.Append({{0, ++next}, {1, QStringLiteral("А")}, {2, -1.0 * k}}); break;
                }
            }
            tr.Commit();
        }
        // A separate set with the same tag definitions, filled from the records alone. It owes
        // nothing to the index kept during the saves, and that makes it a fair measure.
        TDbfIndexSet rebuilt;
        for (const TDbfIndexTag& tag : t.Indexes()->Tags())
            rebuilt.AddTag(t, tag.Name, tag.Expression, tag.Descending, tag.Unique);
        rebuilt.Rebuild(t);
        EXPECT_EQ(keys(*t.Indexes()), keys(rebuilt));
    }
}
