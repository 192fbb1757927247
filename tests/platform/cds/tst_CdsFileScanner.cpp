// The .cds reader's direct row scanner and the writer's number and date forms: damaged
// rows refused with their line, other spellings still read, dates and numbers exact.
#include "CdsTestUtil.h"

#include "platform/cds/uCdsFile.h"
#include "platform/cds/uCdsStorage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace cdstest;

namespace {

// The position of a column here is the number the tests pass to GetValue: 1 is NAME_, 4 is D_, 6
// is F_. The list must agree with the FIELD lines of kScannerHead in order, type and width, as the
// first test compares the two whole.
FieldDefs ScannerDefs() {
    return {{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 20}, {"N_", FieldType::Float},
            {"ON_", FieldType::Boolean}, {"D_", FieldType::Date},         {"T_", FieldType::DateTime},
            {"F_", FieldType::String, 1}};
}

// Three rows as this program writes them; the second one is on line 17.
const char kScannerHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<DATAPACKET Version=\"2.0\">\n"
    "<METADATA>\n"
    "<FIELDS>\n"
    "  <FIELD attrname=\"ID_\" fieldtype=\"i8\"/>\n"
    "  <FIELD attrname=\"NAME_\" fieldtype=\"string.uni\" WIDTH=\"20\"/>\n"
    "  <FIELD attrname=\"N_\" fieldtype=\"r8\"/>\n"
    "  <FIELD attrname=\"ON_\" fieldtype=\"boolean\"/>\n"
    "  <FIELD attrname=\"D_\" fieldtype=\"date\"/>\n"
    "  <FIELD attrname=\"T_\" fieldtype=\"dateTime\"/>\n"
    "  <FIELD attrname=\"F_\" fieldtype=\"string.uni\" WIDTH=\"1\"/>\n"
    "</FIELDS>\n"
    "<PARAMS/>\n"
    "</METADATA>\n"
    "<ROWDATA>\n";
// T_ and F_ have no value in this row, so their attributes are left out. The byte-for-byte test
// needs the writer to do the same.
const char kScannerFirst[] = "  <ROW ID_=\"1\" NAME_=\"один\" N_=\"1.5\" ON_=\"TRUE\" D_=\"20080131\"/>\n";
// All seven columns have a value. The damage table finds its places by searching this text, so a
// changed value here needs the same change in the `from` texts there. In T_ the milliseconds
// follow the seconds with nothing between: 09120 is 9 seconds and 120 ms.
const char kScannerSecond[] =
    "  <ROW ID_=\"2\" NAME_=\"two\" N_=\"-2.25\" ON_=\"FALSE\" D_=\"20240229\" T_=\"20080131T13:05:09120\" F_=\"1\"/>\n";
const char kScannerThird[] = "  <ROW ID_=\"3\"/>\n";
const char kScannerTail[] = "</ROWDATA>\n</DATAPACKET>\n";
// The head takes 15 lines and the first row one, so the second row starts on 15 + 1 + 1 = 17. A
// line added to the head moves this number, and the 15 in the large-file test too.
constexpr int kSecondRowLine = 17;

// `second` goes in as it stands and must bring its own line break. It may hold several rows or
// broken ones; the good rows around it show whether reading goes on properly past it.
QByteArray ScannerFile(const QByteArray &second) {
    return QByteArray(kScannerHead) + kScannerFirst + second + kScannerThird + kScannerTail;
}

// The reason of the FileError that loading `bytes` raises (empty when it loads).
QString ScannerRefusal(const QString &path, const QByteArray &bytes) {
    WriteBytes(path, bytes);
    // A new set for each file, so that the check for a closed set below can't be upset by an
    // earlier load.
    ClientDataSet set;
    try {
        set.LoadFromFile(path);
    } catch (const FileError &e) {
        // A refusal has to name the file and leave the set closed, with no rows of the half-read
        // file showing.
        EXPECT_EQ(e.fileName(), path);
        EXPECT_FALSE(set.Active());
        return e.reason();
    }
    // Empty stands for "loaded", which is why callers assert that the reason is not empty before
    // they look into it.
    return {};
}

}  // namespace

TEST(CdsFileScanner, TheWrittenLayoutReadsBackByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.cds"), again = dir.filePath("s2.cds");
    const QByteArray bytes = ScannerFile(kScannerSecond);
    WriteBytes(path, bytes);
    ClientDataSet set;
    set.LoadFromFile(path);
    ASSERT_EQ(set.GetFieldDefs(), ScannerDefs());
    ASSERT_EQ(set.RecordCount(), 3);
    // Record numbers count from 1, so this is the row in the middle, the one with every column
    // filled.
    set.SetRecNo(2);
    EXPECT_EQ(set.GetValue(1).toString(), "two");
    EXPECT_EQ(set.GetValue(2).toDouble(), -2.25);
    EXPECT_EQ(set.GetValue(3), Value(false));
    EXPECT_EQ(set.GetValue(4).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(set.GetValue(5).toDateTime(), QDateTime(QDate(2008, 1, 31), QTime(13, 5, 9, 120)));
    EXPECT_EQ(set.GetValue(6).toString(), "1");
    // Nothing was edited, so saving must give the same bytes: attribute order, left-out nulls,
    // number and date forms and line breaks all count.
    set.SaveToFile(again);
    EXPECT_EQ(ReadBytes(again), bytes);
}

TEST(CdsFileScanner, DamagedRowsAreRefusedNamingTheLine) {
    struct Case {
        const char *what;
        const char *from;
        const char *to;
    };
    // Each case spoils one place of the second row. The bytes EF BC 92 are the full-width digit
    // two (U+FF12), a digit to Unicode but not to an integer column; C3 opens a two-byte character
    // whose second byte never comes, as the closing quote follows it.
    const Case cases[] = {
        {"< inside a value", "NAME_=\"two\"", "NAME_=\"t<wo\""},
        {"unknown column", "ID_=\"2\"", "ID_=\"2\" X_=\"1\""},
        {"column twice", "ID_=\"2\"", "ID_=\"2\" ID_=\"4\""},
        {"letters in an integer", "ID_=\"2\"", "ID_=\"2x\""},
        {"empty integer", "ID_=\"2\"", "ID_=\"\""},
        {"sign only", "ID_=\"2\"", "ID_=\"-\""},
        {"wide digit", "ID_=\"2\"", "ID_=\"\xEF\xBC\x92\""},
        {"comma in a number", "N_=\"-2.25\"", "N_=\"-2,25\""},
        {"word for a number", "N_=\"-2.25\"", "N_=\"abc\""},
        {"boolean yes", "ON_=\"FALSE\"", "ON_=\"yes\""},
        {"30 February", "D_=\"20240229\"", "D_=\"20240230\""},
        {"year 0", "D_=\"20240229\"", "D_=\"00000101\""},
        {"seven digits", "D_=\"20240229\"", "D_=\"2024022\""},
        {"dashes", "D_=\"20240229\"", "D_=\"2024-02-29\""},
        {"hour 25", "T_=\"20080131T13:05:09120\"", "T_=\"20080131T25:05:09120\""},
        {"cut UTF-8", "NAME_=\"two\"", "NAME_=\"\xC3\""},
        {"unknown entity", "NAME_=\"two\"", "NAME_=\"&two;\""},
        {"no end of the row", "F_=\"1\"/>", "F_=\"1\""},
        {"value without quotes", "ID_=\"2\"", "ID_=2"},
        {"attributes run together", "ID_=\"2\" NAME_", "ID_=\"2\"NAME_"},
        {"nested row", "F_=\"1\"/>", "F_=\"1\">"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.cds");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray second(kScannerSecond);
        // If `from` were not found, replace would change nothing and the intact file would load,
        // which would look like a fault of the reader rather than of the table.
        ASSERT_TRUE(second.contains(c.from));
        second.replace(c.from, c.to);
        const QString reason = ScannerRefusal(path, ScannerFile(second));
        ASSERT_FALSE(reason.isEmpty()) << "loaded";
        if (std::strcmp(c.what, "no end of the row") != 0)  // that one is noticed on the next line
            EXPECT_TRUE(reason.contains(QStringLiteral("(строка %1)").arg(kSecondRowLine))) << reason.toStdString();
    }
    // cut inside a value of the last row, and before the end of the rows
    const QByteArray whole = ScannerFile(kScannerSecond);
    // The + 2 keeps the opening quote and the 3 but not the closing quote, so the file ends within
    // the value. "3" in quotes occurs in the third row only.
    EXPECT_FALSE(ScannerRefusal(path, whole.left(whole.indexOf("\"3\"") + 2)).isEmpty());
    // Here all three rows are complete and just the closing tags are gone; a file cut between rows
    // must not pass for a shorter one.
    EXPECT_FALSE(ScannerRefusal(path, whole.left(whole.indexOf("</ROWDATA>"))).isEmpty());
}

TEST(CdsFileScanner, OtherSpellingsOfARowStillRead) {
    // `second` is the whole row put in the middle, `column` the one it is about, and `expected`
    // the value that column must give.
    struct Case {
        const char *what;
        const char *second;
        int column;
        Value expected;
    };
    // &#50; is the digit 2 and &#46; the point, so "1&#46;5" reads as 1.5: entities are resolved
    // before a number is parsed. After a point the digits are a fraction of a second, so .12 is
    // 120 ms. RowState is no field of the file, yet it must not be refused as an unknown column,
    // wherever it stands in the row.
    const Case cases[] = {
        {"single quotes", "  <ROW ID_='2' NAME_='a\"b'/>\n", 1, Value("a\"b")},
        {"blanks around =", "  <ROW ID_ = \"2\" NAME_= \"x\"/>\n", 1, Value("x")},
        {"other order", "  <ROW NAME_=\"x\" ID_=\"2\" N_=\"4\"/>\n", 2, Value(4.0)},
        {"tabs and line breaks", "  <ROW\tID_=\"2\"\r\n NAME_=\"y\"/>\n", 1, Value("y")},
        {"entity in a number", "  <ROW ID_=\"&#50;\" N_=\"1&#46;5\"/>\n", 2, Value(1.5)},
        {"integer written as a float", "  <ROW ID_=\"2.0\"/>\n", 0, Value(2)},
        {"boolean in small letters", "  <ROW ID_=\"2\" ON_=\"true\"/>\n", 3, Value(true)},
        {"boolean as a digit", "  <ROW ID_=\"2\" ON_=\"0\"/>\n", 3, Value(false)},
        {"milliseconds after a point", "  <ROW ID_=\"2\" T_=\"20080131T13:05:09.12\"/>\n", 5,
         Value(QDateTime(QDate(2008, 1, 31), QTime(13, 5, 9, 120)))},
        {"date with time of day", "  <ROW ID_=\"2\" D_=\"20080131T00:00:00000\"/>\n", 4, Value(QDate(2008, 1, 31))},
        {"texts with entities and letters", "  <ROW ID_=\"2\" NAME_=\"&lt;Ёж&gt; &#x41;&amp;\"/>\n", 1,
         Value("<Ёж> A&")},
        {"longer flag", "  <ROW ID_=\"2\" F_=\"да\"/>\n", 6, Value("да")},
        {"flag entity", "  <ROW ID_=\"2\" F_=\"&amp;\"/>\n", 6, Value("&")},
        {"empty flag", "  <ROW ID_=\"2\" F_=\"\"/>\n", 6, Value("")},
        {"row state of a changed row", "  <ROW RowState=\"4\" ID_=\"2\" NAME_=\"z\"/>\n", 1, Value("z")},
        {"row state last", "  <ROW ID_=\"2\" NAME_=\"z\" RowState=\"8\"/>\n", 1, Value("z")},
        {"longer flag before a row state", "  <ROW ID_=\"2\" F_=\"да\" ON_=\"TRUE\" RowState=\"4\"/>\n", 6,
         Value("да")},
        {"a comment between rows", "  <!-- x --><ROW ID_=\"2\" NAME_=\"c\"/>\n", 1, Value("c")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("other.cds");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, ScannerFile(c.second));
        ClientDataSet set;
        try {
            set.LoadFromFile(path);
        } catch (const FileError &e) {
            ADD_FAILURE() << e.message().toStdString();
            // ADD_FAILURE does not end the test, so the other spellings are still tried after one
            // is refused.
            continue;
        }
        ASSERT_EQ(set.RecordCount(), 3);
        set.SetRecNo(2);
        EXPECT_EQ(set.GetValue(0).toInt(), 2);
        EXPECT_EQ(set.GetValue(c.column), c.expected);
        for (int col = 1; col < 7; ++col)
            if (col != c.column && !QByteArray(c.second).contains(set.GetFieldDefs()[col].name.toUtf8()))
                EXPECT_TRUE(set.GetValue(col).isNull()) << col;
    }
    // original versions and deleted rows of a change log are left out
    WriteBytes(path, ScannerFile("  <ROW RowState=\"1\" ID_=\"7\"/>\n  <ROW ID_=\"8\" RowState=\"2\"/>\n"));
    ClientDataSet set;
    set.LoadFromFile(path);
    // One of the two rows has its state before ID_ and the other after it, so a row must be
    // dropped even when its values were read before the state was met.
    EXPECT_EQ(Column(set, "ID_"), (QStringList{"1", "3"}));
}

TEST(CdsFileScanner, DamagedRowsFarIntoALargeFileAreRefused) {
    // large enough to be read in pieces side by side
    QTemporaryDir dir;
    const QString path = dir.filePath("big.cds");
    QByteArray rows;
    const int count = 200000;
    for (int i = 1; i <= count; ++i)
        rows += "  <ROW ID_=\"" + QByteArray::number(i) + "\" NAME_=\"строка " + QByteArray::number(i) +
                "\" N_=\"" + QByteArray::number(i / 4.0) + "\" D_=\"20080131\"/>\n";
    const QByteArray good = QByteArray(kScannerHead) + rows + kScannerTail;
    // 12 << 20 is 12582912 bytes. The check keeps a later change of the row text or the count from
    // making the file too small for what this test is about.
    ASSERT_GT(good.size(), 12 << 20);
    WriteBytes(path, good);
    {
        ClientDataSet set;
        set.LoadFromFile(path);
        EXPECT_EQ(set.RecordCount(), count);
        set.Last();
        EXPECT_EQ(set.GetValue(1).toString(), QStringLiteral("строка %1").arg(count));
        // Only the last row's number is compared: 200000 / 4 = 50000, which QByteArray::number
        // writes exactly in its default six digits.
        EXPECT_EQ(set.GetValue(2).toDouble(), count / 4.0);
    }
    const int bad = 170001;
    const int line = bad + 15;
    // With the tag in front and the closing quote behind, this text occurs once in the file, so
    // the replace below damages a single row.
    const QByteArray row = "<ROW ID_=\"" + QByteArray::number(bad) + "\"";
    // None of the damages adds or removes a line break, so the expected line holds for all four.
    const QByteArray damages[] = {
        row + " X_=\"1\"",                     // unknown column
        "<ROW ID_=\"" + QByteArray::number(bad) + "<\"",  // < inside a value
        row + " ID_=\"1\"",                    // twice
        "</ROWDATA>" + row,                    // an end of the rows too early
    };
    for (const QByteArray &damage : damages) {
        SCOPED_TRACE(damage.toStdString());
        QByteArray bytes = good;
        bytes.replace(row, damage);
        const QString reason = ScannerRefusal(path, bytes);
        ASSERT_FALSE(reason.isEmpty()) << "loaded";
        EXPECT_TRUE(reason.contains(QStringLiteral("(строка %1)").arg(line))) << reason.toStdString();
    }
}

TEST(CdsFileScanner, DatesByArithmeticAgreeWithQDate) {
    const qint64 first = QDate(1, 1, 1).toJulianDay(), last = QDate(9999, 12, 31).toJulianDay();
    // The 800 days on either side go past the ends by more than two years, through year 0 into the
    // years before it and up to 10002, so the leap day of year 0 and the change of sign are
    // covered.
    for (qint64 jd = first - 800; jd <= last + 800; ++jd) {
        qint64 y;
        int m, d;
        detail::CivilFromJulianDay(jd, y, m, d);
        int qy, qm, qd;
        QDate::fromJulianDay(jd).getDate(&qy, &qm, &qd);
        // QDate has no year 0: the year before 1 is -1
        ASSERT_EQ(y >= 1 ? y : y - 1, qy) << jd;
        ASSERT_EQ(m, qm) << jd;
        ASSERT_EQ(d, qd) << jd;
        // The way back is checked for years 1 to 9999 only, the four-digit years a file's date can
        // hold.
        if (y >= 1 && y <= 9999) ASSERT_EQ(detail::JulianDayFromCivil(int(y), m, d), jd) << jd;
    }
    // Each range goes one step beyond what a calendar has: month 0 and 13, day 0 and 32. Year 0 is
    // invalid to QDate while 10000 is valid, and ValidCivil has to agree on both.
    for (int y = 0; y <= 10000; ++y)
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 32; ++d)
                ASSERT_EQ(detail::ValidCivil(y, m, d), QDate(y, m, d).isValid()) << y << "-" << m << "-" << d;
}

TEST(CdsFileScanner, NumbersKeepEveryBitInTheShortestText) {
    std::mt19937_64 rng(20240229);
    // Among these are the smallest subnormal and the smallest normal number, the largest one of
    // either sign, and 2^53 + 1, which no double holds: it becomes 9007199254740992 before
    // anything is written.
    std::vector<double> values = {0.1,     -0.1,     12.5,    1e21,   1e22,    123456789012345678.0,
                                  5e-324,  2.2250738585072014e-308,  1.7976931348623157e308,
                                  -1.7976931348623157e308, 0.30000000000000004, 9007199254740993.0,
                                  100,     1e-7,     -0.0,    0.0};
    for (int i = 0; i < 20000; ++i) {
        double v;
        // Four kinds in turn: any bit pattern, amounts in hundredths, 53-bit whole numbers scaled
        // by a power of two from -120 to 119, and fractions between -1 and 1.
        switch (i % 4) {
        case 0: {
            const std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            // Random bits can form an infinity or a NaN, for which the expected text below has no
            // form, so the index takes its place.
            if (!std::isfinite(v)) v = double(i);
            break;
        }
        case 1: v = std::round(std::uniform_real_distribution<double>(-1e9, 1e9)(rng) * 100) / 100; break;
        case 2: v = std::ldexp(double(rng() >> 11), int(rng() % 240) - 120); break;
        default: v = std::uniform_real_distribution<double>(-1, 1)(rng); break;
        }
        values.push_back(v);
    }
    DataPacket p;
    p.fields = {{"ID_", FieldType::Integer}, {"F_", FieldType::Float}};
    for (std::size_t i = 0; i < values.size(); ++i) p.rows.push_back({Value(qint64(i)), Value(values[i])});
    QTemporaryDir dir;
    const QString path = dir.filePath("n.cds");
    WriteDataPacket(path, p);
    const QString text = QString::fromUtf8(ReadBytes(path));
    const QRegularExpression number(QStringLiteral(" F_=\"([^\"]*)\""));
    std::size_t i = 0;
    // The matches come in the order of the rows, so `i` pairs each text with the value it was
    // written from. The count after the loop shows that no row, not even one of zero, left its
    // number out.
    for (auto it = number.globalMatch(text); it.hasNext(); ++i) {
        const QString written = it.next().captured(1);
        ASSERT_LT(i, values.size());
        // the shortest digits that read back as the number; whole numbers from 2^53 on (where
        // every double is whole) in all their digits
        const double v = values[i];
        QString expected;
        // -0.0 equals 0 too, so both zeros are written "0" and the sign is lost.
        if (v == 0) {
            expected = QStringLiteral("0");
        } else if (std::fabs(v) >= 9007199254740992.0) {
            // The largest double has 309 digits before the point; with a sign and the closing zero
            // byte that is 311 characters.
            char digits[400];
            std::snprintf(digits, sizeof digits, "%.0f", v);
            expected = QString::fromLatin1(digits);
        } else {
            // The 'f' form has no exponent, so 1e-7 is expected as 0.0000001.
            expected = QString::number(v, 'f', QLocale::FloatingPointShortest);
        }
        ASSERT_EQ(written.toStdString(), expected.toStdString()) << i;
    }
    EXPECT_EQ(i, values.size());
    const DataPacket back = ReadDataPacket(path);
    ASSERT_EQ(back.rows.size(), values.size());
    for (std::size_t r = 0; r < values.size(); ++r) {
        // Since -0.0 was written as "0", it must come back as plain 0.0; every other value keeps
        // its own bits.
        const double v = back.rows[r][1].toDouble(), expected = values[r] == 0 ? 0.0 : values[r];
        // Compared as bytes because == would take -0.0 for 0.0.
        ASSERT_EQ(std::memcmp(&v, &expected, sizeof v), 0) << r;
    }
}

TEST(CdsFileScanner, TextsOfEveryCharacterReadBack) {
    // runs of two-byte characters of every length and offset, between other characters
    QString all;
    // 0x80 to 0x7FF are the characters that take two bytes in UTF-8, 1920 of them in one run. The
    // texts below shift that run by one and by two characters.
    for (char16_t c = 0x80; c < 0x800; ++c) all.append(QChar(c));
    std::vector<QString> texts = {all, QStringLiteral("а") + all, QStringLiteral("ab") + all + QStringLiteral("я")};
    // For n = 20 the text has 20 letters ж, " x", 20 % 9 = 2 letters Ё, one three-byte character,
    // 20 % 17 = 3 letters ß, and then characters that need escaping within an attribute. The run
    // lengths change at different rates, so the borders between them fall at many offsets.
    for (int n = 0; n < 40; ++n)
        texts.push_back(QString(n, QChar(u'ж')) + QStringLiteral(" x") + QString(n % 9, QChar(u'Ё')) + QChar(0x4E2D) +
                        QString(n % 17, QChar(u'ß')) + QStringLiteral("&<>\"\t"));
    QString bmp;
    // Three-byte characters, every seventh one, ending before 0xD800, where the surrogates start:
    // a lone surrogate is not a character and has no UTF-8 form.
    for (char16_t c = 0x800; c < 0xD800; c += 7) bmp.append(QChar(c));
    texts.push_back(bmp);
    DataPacket p;
    p.fields = {{"T_", FieldType::Memo}};
    for (const QString &t : texts) p.rows.push_back({Value(t)});
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cds"), again = dir.filePath("t2.cds");
    WriteDataPacket(path, p);
    const DataPacket back = ReadDataPacket(path);
    ASSERT_EQ(back.rows.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(back.rows[i][0].toString(), texts[i]) << i;
    // Writing what was read must give the same file, so a text altered alike by writer and reader
    // can't slip through as a changed spelling on the second pass.
    WriteDataPacket(again, back);
    EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}
