/*
 * Checks saving and loading of ClientDataSet as DATAPACKET XML, mostly by writing a set into a
 * temporary folder, loading it into a second set and comparing values, nulls or raw bytes. One
 * sample of three rows and its exact expected text serve several tests: the text is compared with
 * a real save, then damaged in many small ways to see that loading refuses it. Other tests cover
 * writing on close and on destruction, failed saves that must leave the old file alone, and sets
 * of 150,000 rows and more. The last ones go below the set, to the functions that read and write a
 * DataPacket directly. Each test makes its own QTemporaryDir, so none depends on the files of
 * another.
 */
#include "CdsTestUtil.h"

#include "platform/cds/uCdsFile.h"
#include "fuzz/hostile/HostileText.h"
#include "platform/limits/uWorkCount.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace cdstest;

namespace {

// The order matters: FillAllTypes and the round trip address these fields by position, 0 for ID_
// up to 6 for T_, and kExpectedFile lists them in the same order. A new or moved field must be
// changed in all of these places.
FieldDefs AllTypes() {
    FieldDef id("ID_", FieldType::Integer);
    id.required = true;
    return {id,
            {"NAME_", FieldType::String, 30},
            {"NOTE_", FieldType::Memo},
            {"SUM_", FieldType::Float, 0, 2},
            {"ON_", FieldType::Boolean},
            {"D_", FieldType::Date},
            {"T_", FieldType::DateTime}};
}

// Leaves three posted rows: one with every field set, one with nothing but its key, and one mixing
// an empty text, negative numbers and nulls. Between them they give the writer both the present
// and the absent form of each field except the required ID_.
void FillAllTypes(ClientDataSet &set) {
    set.SetFieldDefs(AllTypes());
    set.CreateDataSet();
    set.Append();
    set.SetValue(0, 1);
    set.SetValue(1, "Ёлка \"зелёная\" & <ель>");
    // Line breaks and tabs have to be written as &#13;, &#10; and &#9;, because an XML parser
    // turns raw ones inside an attribute into spaces.
    set.SetValue(2, "строка1\r\nстрока2\tтаб");
    set.SetValue(3, 12.5);
    set.SetValue(4, true);
    set.SetValue(5, QDate(2008, 1, 31));
    // The milliseconds are not zero so that they show in the file: 13:05:09.120 becomes
    // 13:05:09120, with no separator before the last three digits.
    set.SetValue(6, QDateTime(QDate(2008, 1, 31), QTime(13, 5, 9, 120)));
    set.Post();
    set.Append();
    set.SetValue(0, 2);  // everything else null
    set.Post();
    set.Append();
    set.SetValue(0, -3);
    set.SetValue(1, "");  // an empty text is not null
    set.SetValue(3, -0.1);
    set.SetValue(4, false);
    set.Post();
}

// The exact bytes of a saved sample. A null field has no attribute at all, while an empty text is
// written as NAME_="", which is how the two stay apart after loading. DECIMALS does not pad
// numbers: 12.5 stays "12.5" although SUM_ has two decimals. The damaged cases search this text
// for fragments such as ID_="2", so an edit here can leave a case with nothing to replace.
const char kExpectedFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<DATAPACKET Version=\"2.0\">\n"
    "<METADATA>\n"
    "<FIELDS>\n"
    "  <FIELD attrname=\"ID_\" fieldtype=\"i8\" required=\"true\"/>\n"
    "  <FIELD attrname=\"NAME_\" fieldtype=\"string.uni\" WIDTH=\"30\"/>\n"
    "  <FIELD attrname=\"NOTE_\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>\n"
    "  <FIELD attrname=\"SUM_\" fieldtype=\"r8\" DECIMALS=\"2\"/>\n"
    "  <FIELD attrname=\"ON_\" fieldtype=\"boolean\"/>\n"
    "  <FIELD attrname=\"D_\" fieldtype=\"date\"/>\n"
    "  <FIELD attrname=\"T_\" fieldtype=\"dateTime\"/>\n"
    "</FIELDS>\n"
    "<PARAMS/>\n"
    "</METADATA>\n"
    "<ROWDATA>\n"
    "  <ROW ID_=\"1\" NAME_=\"Ёлка &quot;зелёная&quot; &amp; &lt;ель&gt;\" "
    "NOTE_=\"строка1&#13;&#10;строка2&#9;таб\" SUM_=\"12.5\" ON_=\"TRUE\" D_=\"20080131\" "
    "T_=\"20080131T13:05:09120\"/>\n"
    "  <ROW ID_=\"2\"/>\n"
    "  <ROW ID_=\"-3\" NAME_=\"\" SUM_=\"-0.1\" ON_=\"FALSE\"/>\n"
    "</ROWDATA>\n"
    "</DATAPACKET>\n";

}  // namespace

TEST(CdsFile, LayoutIsOneLinePerFieldAndRow) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Sys9999.cds");
    ClientDataSet set;
    FillAllTypes(set);
    set.SaveToFile(path);
    EXPECT_EQ(QString::fromUtf8(ReadBytes(path)), QString::fromUtf8(kExpectedFile));
}

TEST(CdsFile, RoundTripKeepsValuesNullsAndBytes) {
    QTemporaryDir dir;
    const QString first = dir.filePath("a.cds"), second = dir.filePath("b.cds");
    ClientDataSet set;
    FillAllTypes(set);
    set.SaveToFile(first);

    ClientDataSet loaded;
    loaded.LoadFromFile(first);
    // These two are ASSERTs because the checks below read by column index and step through exactly
    // three rows.
    ASSERT_EQ(loaded.GetFieldDefs(), AllTypes());
    ASSERT_EQ(loaded.RecordCount(), 3);
    loaded.First();
    EXPECT_EQ(loaded.GetValue(1).toString(), "Ёлка \"зелёная\" & <ель>");
    EXPECT_EQ(loaded.GetValue(2).toString(), "строка1\r\nстрока2\tтаб");
    EXPECT_EQ(loaded.GetValue(3).toDouble(), 12.5);
    EXPECT_EQ(loaded.GetValue(6).toDateTime(), QDateTime(QDate(2008, 1, 31), QTime(13, 5, 9, 120)));
    loaded.Next();
    // Starts at 1 because column 0 holds the key 2; the other six must come back null.
    for (int i = 1; i < 7; ++i) EXPECT_TRUE(loaded.GetValue(i).isNull()) << i;
    loaded.Next();
    EXPECT_FALSE(loaded.GetValue(1).isNull());
    EXPECT_EQ(loaded.GetValue(1).toString(), "");
    EXPECT_EQ(loaded.GetValue(3).toDouble(), -0.1);
    loaded.SaveToFile(second);
    // Saving what was loaded must give the first file again byte for byte, which also covers the
    // fields not compared above, such as ON_ and D_.
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
}

TEST(CdsFile, SavesTheDataAsShownWithoutFilterAndWithChangesMerged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cds");
    auto set = MakeSet({{1, "a", "один"}, {2, "b", "два"}, {3, "c", "три"}});
    // With the filter on, the set shows just row 1, yet the file must hold all three rows.
    set->SetFilter("ID_ = 1");
    set->SetFiltered(true);
    set->SetIndexFieldNames("CODE_");
    set->Edit();
    set->FieldByName(u"DESCR_")->SetValue("первый");
    set->Post();
    // The save writes the edited value as plain data: the loaded set shows "первый" with a change
    // count of 0, while this set still counts its one change and can go on using its log.
    set->SaveToFile(path);
    EXPECT_EQ(set->ChangeCount(), 1);  // the set's own log stays
    ClientDataSet loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(Column(loaded, "DESCR_"), (QStringList{"первый", "два", "три"}));
    EXPECT_EQ(loaded.ChangeCount(), 0);
}

TEST(CdsFile, CloseWritesTheFileOnlyWhenTheDataChanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Sys0001.cds");
    {
        auto set = MakeSet({{1, "a", "один"}});
        set->SaveToFile(path);
    }
    ClientDataSet set;
    set.SetFileName(path);
    set.Open();
    const QByteArray before = ReadBytes(path);
    // Removing the file makes a write visible: had Close saved anything, the file would exist
    // again.
    QFile::remove(path);  // an unchanged set does not write on close
    set.Close();
    EXPECT_FALSE(QFile::exists(path));
    // The file is put back because the second Open has to load the row that is edited next.
    WriteBytes(path, before);
    set.Open();
    set.Edit();
    set.FieldByName(u"DESCR_")->SetValue("изменён");
    set.Post();
    set.Close();
    ClientDataSet again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.FieldByName(u"DESCR_")->AsString(), "изменён");
}

TEST(CdsFile, VeryLongTextsSurviveEditsAndFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("memo.cds");
    // 70,005 characters, more than a 16-bit length can count. The long text sits in the middle
    // row, so damage to either neighbour can be noticed.
    const QString longText = QString(70000, QChar(u'ж')) + "конец";
    ClientDataSet set;
    set.SetFieldDefs({{"ID_", FieldType::Integer}, {"NOTE_", FieldType::Memo}});
    set.CreateDataSet();
    for (int i = 0; i < 3; ++i) {
        set.Append();
        set.SetValue(0, i);
        set.SetValue(1, i == 1 ? longText : QStringLiteral("коротко"));
        set.Post();
    }
    // Record numbers start at 1, so 2 is the row made with i == 1.
    set.SetRecNo(2);
    EXPECT_EQ(set.GetValue(1).toString(), longText);
    set.SaveToFile(path);
    ClientDataSet loaded;
    loaded.LoadFromFile(path);
    loaded.SetRecNo(2);
    EXPECT_EQ(loaded.GetValue(1).toString(), longText);
    loaded.Edit();
    loaded.SetValue(1, "теперь короткий");  // shorter: rewritten in place
    loaded.Post();
    EXPECT_EQ(loaded.GetValue(1).toString(), "теперь короткий");
    // Undoing the edit must bring back all 70,005 characters, so the shorter text may not destroy
    // the old one while the change is still in the log.
    loaded.CancelUpdates();
    EXPECT_EQ(loaded.GetValue(1).toString(), longText);
    loaded.SetRecNo(3);
    loaded.Edit();
    // Now a short text grows to 140,010 characters in the last row; the first row is read
    // afterwards to see that it kept its own text.
    loaded.SetValue(1, longText + longText);
    loaded.Post();
    EXPECT_EQ(loaded.GetValue(1).toString().size(), 2 * longText.size());
    loaded.SetRecNo(1);
    EXPECT_EQ(loaded.GetValue(1).toString(), "коротко");
}

TEST(CdsFile, ADestroyedSetWritesItsChanges) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Sys0002.cds");
    {
        ClientDataSet set;
        set.SetFieldDefs({{"ID_", FieldType::Integer}});
        set.SetFileName(path);
        set.CreateDataSet();
        set.Append();
        // No Post, Close or SaveToFile follows. The end of the block destroys the set, and that
        // alone must post the row and write the file, since the check below loads it from disk.
        set.SetValue(0, 7);  // left in insert state: posted on the way out
    }
    ClientDataSet loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(Column(loaded, "ID_"), QStringList{"7"});
}

TEST(CdsFile, DamagedFilesAreRefusedNamingTheFile) {
    const QByteArray good = QByteArray(kExpectedFile);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Each case breaks one thing in a copy of the good text, as replace changes the array it is
    // called on. It also changes every match: "other root" renames both the opening and the
    // closing tag, so the XML stays well formed and just the name is wrong.
    const Case cases[] = {
        {"empty", ""},
        {"not xml", "PK\x03\x04 binary"},
        {"cut in the middle", good.left(good.size() / 2)},
        {"cut before the end tag", good.left(good.indexOf("</DATAPACKET>"))},
        {"other root", QByteArray(good).replace("DATAPACKET", "PACKET")},
        {"unknown field type", QByteArray(good).replace("\"i8\"", "\"i9\"")},
        {"bad number", QByteArray(good).replace("ID_=\"2\"", "ID_=\"два\"")},
        {"integer beyond 64 bits", QByteArray(good).replace("ID_=\"2\"", "ID_=\"4.4e65\"")},
        {"integer just beyond 64 bits", QByteArray(good).replace("ID_=\"2\"", "ID_=\"9223372036854775808.0\"")},
        {"integer not a number", QByteArray(good).replace("ID_=\"2\"", "ID_=\"nan\"")},
        {"integer with a fraction", QByteArray(good).replace("ID_=\"2\"", "ID_=\"2.5\"")},
        {"bad date", QByteArray(good).replace("20080131\"", "20081331\"")},
        {"bad boolean", QByteArray(good).replace("\"TRUE\"", "\"YES\"")},
        {"unknown column", QByteArray(good).replace("<ROW ID_=\"2\"", "<ROW ID_=\"2\" X_=\"1\"")},
        {"twice", QByteArray(good).replace("<ROW ID_=\"2\"", "<ROW ID_=\"2\" ID_=\"3\"")},
        {"unclosed quote", QByteArray(good).replace("ID_=\"2\"/>", "ID_=\"2/>")},
        {"bad entity", QByteArray(good).replace("&amp;", "&bad;")},
        {"bad utf-8", QByteArray(good).replace("Ёлка", "\xD0\x28")},
        {"trailing garbage", good + "<ROW/>"},
        {"attributes run together", QByteArray(good).replace("ID_=\"-3\" NAME_", "ID_=\"-3\"NAME_")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("broken.cds");
        WriteBytes(path, c.bytes);
        ClientDataSet set;
        try {
            set.LoadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const FileError &e) {
            EXPECT_EQ(e.fileName(), path);
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        // A refused file must leave the set closed, not open with the rows read before the damage.
        EXPECT_FALSE(set.Active());
    }
    ClientDataSet set;
    EXPECT_THROW(set.LoadFromFile(dir.filePath("missing.cds")), FileError);
}

// A packet of 40,000 fields whose row gives the values in the opposite order is read with each
// name compared a bounded number of times (a search through every field for each field and
// for each value once took 12 s); a field described twice (in another case) is refused,
// naming the file and the field.
TEST(CdsFile, ManyFieldsAreReadInStepWithTheirNumber) {
    constexpr int n = 40000;
    QTemporaryDir dir;
    const QString path = dir.filePath("fields.cds");
    WriteBytes(path, hostile::CdsManyFields(n));
    ClientDataSet set;
    // The counter keeps running across loads, so the difference is what belongs to this one. The
    // limit is 8 * 40,000 = 320,000 comparisons, while comparing every name with every other would
    // take about 1.6 billion.
    const quint64 before = limits::WorkDone(limits::TWork::NameComparisons);
    set.LoadFromFile(path);
    EXPECT_LE(limits::WorkDone(limits::TWork::NameComparisons) - before, quint64(8 * n));
    ASSERT_EQ(set.FieldCount(), n);
    EXPECT_EQ(set.FieldByName(QStringLiteral("F0"))->AsInteger(), 0);
    // The lower-case name checks that fields are found regardless of case, the same rule by which
    // the second packet counts as having a field twice.
    EXPECT_EQ(set.FieldByName(QStringLiteral("f12345"))->AsInteger(), 12345);
    EXPECT_EQ(set.FieldByName(QStringLiteral("F39999"))->AsInteger(), 39999);

    WriteBytes(path, hostile::CdsManyFields(n, true));
    ClientDataSet twice;
    try {
        twice.LoadFromFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const FileError &e) {
        EXPECT_EQ(e.fileName(), path);
        EXPECT_TRUE(e.message().contains(QStringLiteral("поле f0 описано дважды"))) << e.message().toStdString();
    }
    EXPECT_FALSE(twice.Active());
}

TEST(CdsFile, FailedSaveLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.cds");
    auto set = MakeSet({{1, "a", "один"}});
    set->SaveToFile(path);
    const QByteArray before = ReadBytes(path);
    ClientDataSet bad;
    bad.SetFieldDefs({{"D_", FieldType::Date}});
    bad.CreateDataSet();
    bad.Append();
    // The year has five digits and yyyy has room for four, so the save fails on the data and not
    // on the disk.
    bad.SetValue(0, QDate(12000, 1, 1));  // cannot be written as yyyyMMdd
    bad.Post();
    EXPECT_THROW(bad.SaveToFile(path), FileError);
    EXPECT_EQ(ReadBytes(path), before);
    // Nothing but the old file may remain: a failed save must also clean up any temporary file it
    // made in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.cds"});
    EXPECT_THROW(set->SaveToFile(dir.filePath("no/such/folder/x.cds")), FileError);

    // a large set is written by several workers: one failing piece fails the whole save
    ClientDataSet big;
    big.SetFieldDefs({{"ID_", FieldType::Integer}, {"D_", FieldType::Date}});
    big.CreateDataSet();
    big.DisableControls();
    for (int i = 0; i < 300000; ++i) {
        big.Append();
        big.SetValue(0, i);
        // The bad date is at row 250,000 of 300,000, far from the start, so an error met late in
        // the work must still reach the caller with the file name and the offending year.
        big.SetValue(1, i == 250000 ? QDate(12000, 1, 1) : QDate(2000, 1, 1));
        big.Post();
    }
    try {
        big.SaveToFile(path);
        ADD_FAILURE() << "saved";
    } catch (const FileError &e) {
        EXPECT_EQ(e.fileName(), path);
        EXPECT_TRUE(e.reason().contains("12000")) << e.message().toStdString();
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.cds"});
}

TEST(CdsFile, LargeFilesReadInPiecesGiveTheSameSet) {
    // big enough to be read by several threads; one-character values turn long in one place
    QTemporaryDir dir;
    const QString first = dir.filePath("big.cds"), second = dir.filePath("big2.cds");
    ClientDataSet set;
    set.SetFieldDefs({{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 40},
                      {"F_", FieldType::String, 1}, {"D_", FieldType::Date}, {"S_", FieldType::Float}});
    set.CreateDataSet();
    set.DisableControls();
    const int rows = 150000;
    for (int i = 0; i < rows; ++i) {
        set.Append();
        set.SetValue(0, i);
        // The remainders spread nulls unevenly over the columns. The flag in column 2 takes three
        // forms: null at i = 10, empty at i = 12 and "1" at i = 11, so null and empty keep
        // alternating through every part of the file.
        if (i % 7) set.SetValue(1, QStringLiteral("Запись «%1» & <ещё>").arg(i));
        if (i % 5) set.SetValue(2, i % 2 ? "1" : "");
        if (i % 3) set.SetValue(3, QDate(2000, 1, 1).addDays(i % 5000));
        set.SetValue(4, i / 8.0);
        set.Post();
    }
    set.SaveToFile(first);
    QByteArray bytes = ReadBytes(first);
    ASSERT_GT(bytes.size(), 12 << 20);
    // a longer flag near the end: that piece leaves the one-character layout
    const QByteArray row = "<ROW ID_=\"149991\"";
    // Row 149991 suits the edit because it has a flag: 149991 % 5 is 1 and the number is odd, so
    // F_ is "1".
    const qsizetype at = bytes.indexOf(row);
    ASSERT_GT(at, 0);
    const qsizetype flagAt = bytes.indexOf(" F_=\"1\"", at);
    ASSERT_GT(flagAt, at);
    bytes.replace(flagAt, 7, " F_=\"да\"");
    // and a name beyond the one-byte code and a number beyond 32 bits there: those pieces
    // take the wider layouts, the others are joined to them
    const QByteArray wideRow = "<ROW ID_=\"149995\" NAME_=\"";
    // Searched after the flag was replaced, since "да" takes four bytes in place of one and moves
    // everything behind it by three.
    const qsizetype nameAt = bytes.indexOf(wideRow);
    ASSERT_GT(nameAt, flagAt);
    bytes.replace(nameAt, wideRow.size(), "<ROW ID_=\"5000000000\" NAME_=\"日本 ");
    WriteBytes(first, bytes);

    ClientDataSet loaded;
    loaded.LoadFromFile(first);
    ASSERT_EQ(loaded.RecordCount(), rows);
    int checked = 0;
    set.First();
    // Both cursors must move together. The original set never saw the edits made in the file's
    // bytes, so the expected value is patched for the two edited rows.
    for (loaded.First(); !loaded.Eof(); loaded.Next(), set.Next()) {
        for (int c = 0; c < 5; ++c) {
            Value expected = set.GetValue(c);
            if (c == 2 && loaded.GetValue(0).toInt() == 149991) expected = Value("да");
            // This row is recognised by the key in the original set, because the loaded key is now
            // 5000000000 and no longer fits an int.
            if (c == 0 && set.GetValue(0).toInt() == 149995) expected = Value(qint64(5000000000));
            if (c == 1 && set.GetValue(0).toInt() == 149995)
                expected = Value(QStringLiteral("日本 ") + set.GetValue(1).toString());
            // Null is compared on its own so that a null flag that came back as an empty text, or
            // the reverse, is reported as such.
            ASSERT_EQ(loaded.GetValue(c).isNull(), expected.isNull()) << loaded.RecNo() << " " << c;
            ASSERT_EQ(loaded.GetValue(c), expected) << loaded.RecNo() << " " << c;
        }
        ++checked;
    }
    EXPECT_EQ(checked, rows);
    loaded.SaveToFile(second);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two files of more than 12 MB.
    EXPECT_TRUE(ReadBytes(second) == bytes);

    // a damaged row far into the file names its line
    const qsizetype bad = bytes.indexOf("<ROW ID_=\"120000\"");
    bytes.replace(bad, 18, "<ROW ID_=\"12x000\"");
    WriteBytes(first, bytes);
    try {
        loaded.LoadFromFile(first);
        FAIL() << "loaded";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.reason().contains(QStringLiteral("строка %1").arg(120000 + 14))) << e.message().toStdString();
    }
}

TEST(CdsFile, AcceptsOlderFieldTypesAndOtherLayouts) {
    // one line, other attribute order, entities for numbers, RowState, older types
    const QByteArray text =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD fieldtype=\"string\" WIDTH=\"5\" attrname=\"KIND_\"></FIELD>"
        "<FIELD attrname=\"N_\" fieldtype=\"i4\"/><FIELD attrname=\"F_\" fieldtype=\"fixed\" DECIMALS=\"2\"/>"
        "</FIELDS><PARAMS CHANGE_LOG=\"\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" N_=\"&#49;2\" KIND_='abc'/><ROW KIND_=\"x\" F_=\"1.25\"/>"
        "<ROW RowState=\"1\" KIND_=\"old\"/><ROW RowState=\"8\" KIND_=\"new\"/><ROW RowState=\"2\" KIND_=\"gone\"/>"
        "</ROWDATA></DATAPACKET>";
    QTemporaryDir dir;
    const QString path = dir.filePath("old.cds");
    WriteBytes(path, text);
    const DataPacket p = ReadDataPacket(path);
    ASSERT_EQ(p.fields.size(), 3u);
    EXPECT_EQ(p.fields[0], FieldDef("KIND_", FieldType::String, 5));
    EXPECT_EQ(p.fields[1].type, FieldType::Integer);
    EXPECT_EQ(p.fields[2].type, FieldType::Float);
    // Five rows are in the text and three remain: those with RowState 1 and 2 are dropped, those
    // with 4, 8 or no state are kept, so "new" ends up at index 2.
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[2][0].toString(), "new");
    EXPECT_EQ(p.rows[0][0].toString(), "abc");
    // &#49; is the character "1", so "&#49;2" must be decoded before it is read as the number 12.
    EXPECT_EQ(p.rows[0][1].toInt(), 12);
    EXPECT_TRUE(p.rows[0][2].isNull());
    EXPECT_EQ(p.rows[1][2].toDouble(), 1.25);
}

TEST(CdsFile, PacketFunctionsWriteWhatTheDataSetReads) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.cds");
    DataPacket p;
    p.fields = {{"ID_", FieldType::Integer}, {"NAME_", FieldType::String, 10}};
    // The second key is given as text for an integer field and must still be written so that it
    // loads as 2.
    p.rows = {{Value(1), Value("Один")}, {Value("2"), Value()}};
    WriteDataPacket(path, p);
    ClientDataSet set;
    set.LoadFromFile(path);
    EXPECT_EQ(Column(set, "ID_"), (QStringList{"1", "2"}));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int rows = 0;
    // This form reads from an open device and hands over the field list and the rows through
    // callbacks instead of returning a packet. Counting before the comparison ties each row to its
    // key, so the order is checked too: first 1, then 2.
    ReadDataPacket(f, path, {[&](const FieldDefs &defs) { EXPECT_EQ(defs.size(), 2u); },
                             [&](std::vector<Value> &row) {
                                 ++rows;
                                 EXPECT_EQ(row[0].toInt(), rows);
                             }});
    EXPECT_EQ(rows, 2);
    // One value for two fields: a row whose length differs from the field list is refused, not
    // filled up with nulls.
    p.rows.push_back({Value(3)});
    EXPECT_THROW(WriteDataPacket(path, p), FileError);
}
