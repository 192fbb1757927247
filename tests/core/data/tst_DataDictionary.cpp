// The dictionary model: storage of logical keys, column descriptions and field keys.
#include "core/data/uDataDictionary.h"
#include "core/data/uSqlText.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Builds one column row from UTF-8 literals so that Cyrillic kinds can stand inline in the tests.
// A column is listed under a table when `owner` equals that table's identifier; `code` sets its
// place among the descriptions. Length and default are the same for every row, so a test that
// needs others must set them on the returned row.
TDictColumnRow DictCol(int id, int owner, const char* code, const char* name, const char* type,
                   const char* kind, const char* typeTxt = "")
{
    TDictColumnRow r;
    r.ID_ = id;
    r.OWNER_ = owner;
    r.CODE_ = QString::fromUtf8(code);
    r.Field_Name = QString::fromUtf8(name);
    r.Field_Type = QString::fromUtf8(type);
    r.KIND_ = QString::fromUtf8(kind);
    r.TypeTXT_ = QString::fromUtf8(typeTxt);
    r.Field_Len_ = 10;
    // The default is the two-character text '' (two apostrophes), not an empty string; the
    // descriptions are expected to give it back unchanged.
    r.DefValue_ = QStringLiteral("''");
    return r;
}

// The second argument picks the chart: false turns the budget key into the plain one, true turns
// the plain key into the budget one. A key that is neither of the two comes back as it was given.
TEST(DataDictionary, ChartKeysNameTheChartOfTheMode)
{
    using DataDictionary::SubstituteTableKey;
    const QString chart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    const QString budget = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
    // This key begins with the plain chart's key, so a substitution that matched by prefix instead
    // of by the whole key would change it and fail the test.
    const QString newBt = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ");
    EXPECT_EQ(SubstituteTableKey(budget, false), chart);
    EXPECT_EQ(SubstituteTableKey(chart, true), budget);
    EXPECT_EQ(SubstituteTableKey(newBt, true), newBt);
    EXPECT_EQ(SubstituteTableKey(newBt, false), newBt);
    EXPECT_EQ(SubstituteTableKey(QStringLiteral("СПРАВОЧНИК.БАНКИ"), true), QStringLiteral("СПРАВОЧНИК.БАНКИ"));
}

// One set of switches is altered from block to block, so each expectation depends on the switches
// left by the blocks above it; moving a block changes what it tests.
TEST(DataDictionary, StorageRules)
{
    TStorageSwitches sw;
    sw.DatabaseKind = QStringLiteral("INTERBASE");
    sw.ProgramFolder = QStringLiteral("/opt/dn/");
    sw.UserFolder = QStringLiteral("/home/u/");
    // This row differs from the two below in its last member, 1 against 0, and is the one expected
    // in a file although the database kind is INTERBASE.
    const TDictTableRow sys{QStringLiteral("СИСТЕМНАЯ.ПОЛЬЗОВАТЕЛИ"), QStringLiteral("SYS0010"), 10, 1};
    const TDictTableRow chart{QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("SET0003"), 3, 0};
    const TDictTableRow newBt{QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ"), QStringLiteral("SET0090"), 90, 0};

    // The file name is plain joining: "/opt/dn/" + "SYS0010" + ".CDS". The folders in the switches
    // therefore have to end with their own slash.
    auto s = DataDictionary::ResolveStorage(sys.KIND_, sys, sw);
    EXPECT_EQ(s.StorageKind, QStringLiteral("CDS"));
    EXPECT_EQ(s.Connection, QStringLiteral("SYS"));
    EXPECT_EQ(s.FileName, QStringLiteral("/opt/dn/SYS0010.CDS"));

    s = DataDictionary::ResolveStorage(chart.KIND_, chart, sw);
    EXPECT_EQ(s.StorageKind, QStringLiteral("INTERBASE"));
    EXPECT_EQ(s.Connection, QStringLiteral("COMMON"));

    // The snapshot moves the plain chart alone from the database to a file, and to the user's
    // folder instead of the program's. The chart with the longer key stays in the database under
    // the same switches.
    sw.ChartSnapshotOn = true;
    s = DataDictionary::ResolveStorage(chart.KIND_, chart, sw);
    EXPECT_EQ(s.StorageKind, QStringLiteral("CDS"));
    EXPECT_EQ(s.FileName, QStringLiteral("/home/u/SET0003.CDS"));
    s = DataDictionary::ResolveStorage(newBt.KIND_, newBt, sw);
    EXPECT_EQ(s.StorageKind, QStringLiteral("INTERBASE"));

    sw.DatabaseKind = QStringLiteral("DBF");
    // Switched off again so that the file storage found below can come only from the file mode,
    // not from the snapshot.
    sw.ChartSnapshotOn = false;
    sw.FileMode = true;
    s = DataDictionary::ResolveStorage(newBt.KIND_, newBt, sw);
    EXPECT_EQ(s.StorageKind, QStringLiteral("CDS"));
    EXPECT_EQ(s.Connection, QStringLiteral("SYS"));
    EXPECT_TRUE(s.FileMode);
}

// Table 7 has five columns, table 8 has none, and one column belongs to an owner 9 that was never
// added as a table. Googletest builds a new fixture for each test, so a test may add to the
// dictionary or clear it without disturbing the others.
class DictionaryColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dict.AddTable({QStringLiteral("СПРАВОЧНИК.БАНКИ"), QStringLiteral("SET0007"), 7, 0});
        dict.AddTable({QStringLiteral("СПРАВОЧНИК.ПУСТОЙ"), QStringLiteral("SET0008"), 8, 0});
        // Added out of code order: descriptions follow CODE_.
        dict.AddColumn(DictCol(103, 7, "0003", "descr_", "c", "наименование банка"));
        dict.AddColumn(DictCol(101, 7, "0001", "ID_", "N", "ИДЕНТИФИКАТОР"));
        // INDEX is a reserved word in SQL; this column shows how such a name is rewritten on
        // request.
        dict.AddColumn(DictCol(102, 7, "0002", "index", "C", "ИНДЕКС"));
        // Its kind equals that of DESCR_ once both are in upper case, which gives the field key
        // test a duplicate to choose from.
        dict.AddColumn(DictCol(104, 7, "0004", "NAME2_", "C", "НАИМЕНОВАНИЕ БАНКА"));
        dict.AddColumn(DictCol(105, 7, "0005", "IDCITY_", "N", "ГОРОД", "справочник.города"));
        // Must not turn up among the columns of table 7. Its identifier 900 is the highest and the
        // last one added, and ColumnsTag is expected to hold it even though no table 9 exists.
        dict.AddColumn(DictCol(900, 9, "0001", "X_", "C", "X"));
    }
    TDataDictionary dict;
};

TEST_F(DictionaryColumns, DescriptionsInCodeOrderUpperCased)
{
    // With true the column named index comes out as INDX, with false as INDEX. Names, types, kinds
    // and reference texts are put in upper case, so "c" becomes "C" and "справочник.города"
    // becomes "СПРАВОЧНИК.ГОРОДА".
    const auto cols = dict.BuildDescriptions(7, true);
    ASSERT_EQ(cols.size(), 5);
    EXPECT_EQ(cols[0].Field_Name, QStringLiteral("ID_"));
    EXPECT_EQ(cols[1].Field_Name, QStringLiteral("INDX"));
    EXPECT_EQ(cols[2].Field_Name, QStringLiteral("DESCR_"));
    EXPECT_EQ(cols[2].Field_Type, QStringLiteral("C"));
    EXPECT_EQ(cols[2].KIND, QStringLiteral("НАИМЕНОВАНИЕ БАНКА"));
    EXPECT_EQ(cols[2].DefValue, QStringLiteral("''"));
    EXPECT_EQ(cols[4].TypeTXT, QStringLiteral("СПРАВОЧНИК.ГОРОДА"));
    EXPECT_EQ(dict.BuildDescriptions(7, false)[1].Field_Name, QStringLiteral("INDEX"));
    EXPECT_TRUE(dict.BuildDescriptions(8, true).isEmpty());
    EXPECT_EQ(dict.ColumnsTag, 900);
    EXPECT_EQ(dict.TablesTag, 8);
    ASSERT_NE(dict.FindTable(QStringLiteral("СПРАВОЧНИК.БАНКИ")), nullptr);
    // Table keys are compared with regard to case: only descriptions are put in upper case, not
    // the key that is asked for.
    EXPECT_EQ(dict.FindTable(QStringLiteral("справочник.банки")), nullptr);
}

// What is worked out from a dictionary may be kept by its revision: every change gives a number
// no contents had before (two dictionaries filled alike included), a copy holds its original's.
TEST_F(DictionaryColumns, EveryChangeGivesANewRevisionACopyKeepsIt)
{
    // Starts with the revisions of an empty and of the filled dictionary and grows by two each
    // round, so the three rounds compare each new number with 2, 4 and then 6 earlier ones.
    std::vector<quint64> seen = {TDataDictionary().Revision(), dict.Revision()};
    TDataDictionary copy = dict;
    EXPECT_EQ(copy.Revision(), dict.Revision());
    const std::function<void(TDataDictionary&)> changes[] = {
        [](TDataDictionary& d) { d.AddTable({QStringLiteral("СПРАВОЧНИК.ГОРОДА"), QStringLiteral("SET0009"), 9, 0}); },
        [](TDataDictionary& d) { d.AddColumn(DictCol(106, 7, "0006", "IDREGION_", "N", "РЕГИОН", "справочник.регионы")); },
        [](TDataDictionary& d) { d.Clear(); },
    };
    // The twin goes through the same changes as the dictionary and always has equal contents, yet
    // its numbers must differ. A revision made by hashing the contents, or by a counter each
    // object keeps for itself, would fail here.
    TDataDictionary twin = dict;
    for (const auto& change : changes) {
        change(dict);
        change(twin);
        for (const quint64 before : seen) {
            EXPECT_NE(dict.Revision(), before);
            EXPECT_NE(twin.Revision(), before);
        }
        EXPECT_NE(dict.Revision(), twin.Revision());
        seen.push_back(dict.Revision());
        seen.push_back(twin.Revision());
    }
    // The copy was taken before the changes, so it keeps its revision and its five columns even
    // though the last change cleared the original.
    EXPECT_NE(copy.Revision(), dict.Revision());
    EXPECT_EQ(copy.BuildDescriptions(7, true).size(), 5);
}

// Descriptions asked for again show the dictionary as it is then: a column added or the whole
// cleared after the first asking, each of a dictionary and its copy by its own contents, and
// nothing of what a holder changed in the descriptions given before.
TEST_F(DictionaryColumns, DescriptionsAskedAgainShowEveryChange)
{
    // Joining the names into one text lets a single comparison check the number of columns, their
    // order and the INDX renaming.
    auto names = [](const TDataDictionary& d) {
        QStringList list;
        for (const auto& c : d.BuildDescriptions(7, true))
            list << c.Field_Name;
        return list.join(QLatin1Char(','));
    };
    const QString first = QStringLiteral("ID_,INDX,DESCR_,NAME2_,IDCITY_");
    EXPECT_EQ(names(dict), first);
    // The caller alters the collection it was given. The next asking must still return the
    // dictionary's own values, so a result kept for reuse may not share changeable data with a
    // holder.
    TStructureTableCollection held = dict.BuildDescriptions(7, true);
    held[0].Field_Name = QStringLiteral("CHANGED_");
    held[4].TypeTXT.clear();
    EXPECT_EQ(names(dict), first);
    EXPECT_EQ(dict.BuildDescriptions(7, true)[4].TypeTXT, QStringLiteral("СПРАВОЧНИК.ГОРОДА"));

    TDataDictionary copy = dict;
    EXPECT_EQ(names(copy), first);
    // Added to the original after the copy was made. The original is asked, then the copy, then
    // the original again, so that an answer kept for one cannot be handed out for the other.
    dict.AddColumn(DictCol(106, 7, "0006", "IDREGION_", "N", "РЕГИОН"));
    EXPECT_EQ(names(dict), first + QStringLiteral(",IDREGION_"));
    EXPECT_EQ(names(copy), first);
    EXPECT_EQ(names(dict), first + QStringLiteral(",IDREGION_"));
    // Asked with false right after several askings with true: the two forms of the same table must
    // not be mixed up if answers are kept.
    EXPECT_EQ(dict.BuildDescriptions(7, false)[1].Field_Name, QStringLiteral("INDEX"));
    copy.Clear();
    EXPECT_EQ(names(copy), QString());
    EXPECT_EQ(names(dict), first + QStringLiteral(",IDREGION_"));
}

TEST_F(DictionaryColumns, FieldKeys)
{
    const auto cols = dict.BuildDescriptions(7, true);
    struct KeyCase { const char* key; const char* column; bool unresolved; };
    // A key with a leading underscore is a column name: one underscore is dropped and the rest is
    // returned without looking into the columns, which is why "_IDACC_" resolves although table 7
    // has no such column. Other keys are matched against the kinds.
    const KeyCase cases[] = {
        {"_IDACC_", "IDACC_", false},
        {"_CONNECT_;ID_", "CONNECT_;ID_", false},
        {"_X", "X", false},
        {"НАИМЕНОВАНИЕ БАНКА", "DESCR_", false},   // the earlier column wins
        {"НАИМЕНОВАНИЕБАНКА", "DESCR_", false},    // written without blanks
        {"ГОРОД", "IDCITY_", false},
        {"наименование банка", "", true},          // kinds are upper case
        {"_", "", true},
        {"НЕТ ТАКОГО", "", true},
        {"", "", false},
        {"   ", "", false},
    };
    for (const auto& c : cases) {
        // Set anew for every case so that a true left by the case before cannot pass for this one.
        // Blank keys give an empty name but do not count as unresolved, unlike a lone underscore.
        bool unresolved = false;
        EXPECT_EQ(DataDictionary::ResolveFieldKey(cols, QString::fromUtf8(c.key), &unresolved),
                  QString::fromUtf8(c.column)) << c.key;
        EXPECT_EQ(unresolved, c.unresolved) << c.key;
    }
    bool unresolved = false;
    // Without any columns a kind cannot be resolved, while a key with an underscore still can.
    EXPECT_TRUE(DataDictionary::ResolveFieldKey({}, QStringLiteral("ГОРОД"), &unresolved).isEmpty());
    EXPECT_TRUE(unresolved);
    EXPECT_EQ(DataDictionary::ResolveFieldKey({}, QStringLiteral("_CODE_"), &unresolved), QStringLiteral("CODE_"));
    // A column that travels in exchange files keeps answering to its bare kind.
    TStructureTableCollection exchange;
    for (const auto& [name, kind] : {std::pair{"SUMVB_", "[SUMVB]"}, std::pair{"SUM_", "[СУММА]"}, std::pair{"IDKOSGU_", "<КОСГУ>"},
                                     std::pair{"TOTAL_", "СУММА"}}) {
        TStructureTableCollectionItem item;
        item.Field_Name = QString::fromLatin1(name);
        item.KIND = QString::fromUtf8(kind);
        exchange << item;
    }
    // The kinds of these columns are wrapped in square or angle brackets, and the key without them
    // finds the column.
    EXPECT_EQ(DataDictionary::ResolveFieldKey(exchange, QStringLiteral("КОСГУ"), &unresolved), QStringLiteral("IDKOSGU_"));
    EXPECT_EQ(DataDictionary::ResolveFieldKey(exchange, QStringLiteral("SUMVB"), &unresolved), QStringLiteral("SUMVB_"));
    // SUM_ with "[СУММА]" stands earlier in the list, but the exact kind of TOTAL_ wins over a
    // match without brackets.
    EXPECT_EQ(DataDictionary::ResolveFieldKey(exchange, QStringLiteral("СУММА"), &unresolved), QStringLiteral("TOTAL_"))
        << "a column of the kind itself comes first";
    // Only a whole kind matches; the beginning of "[СУММА]" finds nothing.
    EXPECT_TRUE(DataDictionary::ResolveFieldKey(exchange, QStringLiteral("[СУММ"), &unresolved).isEmpty());
    EXPECT_TRUE(unresolved);
}

TEST(SqlText, QuotesAndNumbers)
{
    // Each apostrophe inside the text is doubled and one is put at either end, so O'Brien')--
    // holds two inner apostrophes and ends up with four, plus the outer pair.
    EXPECT_EQ(SqlText::Quote(QStringLiteral("O'Brien')--")), QStringLiteral("'O''Brien'')--'"));
    EXPECT_EQ(SqlText::Number(12.5), QStringLiteral("12.5"));
    // Whole numbers are written without a decimal part, and fractions in their short form with a
    // point, so 0.1 does not turn into a long binary approximation.
    EXPECT_EQ(SqlText::Number(-3.0), QStringLiteral("-3"));
    EXPECT_EQ(SqlText::Number(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(SqlText::Value(cds::Value(qint64(42))), QStringLiteral("42"));
    EXPECT_EQ(SqlText::Value(cds::Value(2.75)), QStringLiteral("2.75"));
    // A boolean is written as a quoted digit, and a date as quoted day, month and year.
    EXPECT_EQ(SqlText::Value(cds::Value(true)), QStringLiteral("'1'"));
    EXPECT_EQ(SqlText::Value(cds::Value(QDate(2024, 3, 5))), QStringLiteral("'05.03.2024'"));
    EXPECT_EQ(SqlText::Value(cds::Value(QStringLiteral("a'b"))), QStringLiteral("'a''b'"));
    bool isNull = false;
    // A null has no literal here: the text is empty and the flag tells the caller to treat it
    // separately.
    EXPECT_TRUE(SqlText::Value(cds::Value(), &isNull).isEmpty());
    EXPECT_TRUE(isNull);
}

TEST(SqlText, InLists)
{
    EXPECT_EQ(SqlText::InList(QStringLiteral("ID_"), {cds::Value(1), cds::Value(2)}), QStringLiteral("(ID_ in (1,2))"));
    EXPECT_EQ(SqlText::InList(QStringLiteral("CODE_"), {cds::Value(QStringLiteral("x'); drop"))}),
              QStringLiteral("(CODE_ in ('x''); drop'))"));
    // SQL has no empty "in ()" list, so an empty selection becomes the condition that
    // SqlText::Nothing gives.
    EXPECT_EQ(SqlText::InList(QStringLiteral("ID_"), {}), SqlText::Nothing());
}

} // namespace
