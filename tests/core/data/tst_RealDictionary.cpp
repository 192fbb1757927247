// The dictionary shipped with the program, read through the data layer.
#include "DataFixture.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDataLayerCommon.h"
#include "platform/cds/uCdsFile.h"
#include "platform/cds/uClientDataSet.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

class ShippedDictionary : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dict = new TDataDictionary;
        QString error;
        loaded = dict->LoadFromFolder(QStringLiteral(DN_SOURCE_DIR "/data/dictionary/"), &error);
        loadError = error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dict;
        dict = nullptr;
    }
    static TDataDictionary* dict;
    static bool loaded;
    static std::string loadError;
};

// A context over the shipped dictionary for the data sets made of it.
struct TShippedContext
{
    explicit TShippedContext(const TDataDictionary& dict) { Ctx.Dict = dict; }
    DataFixture::TTestContext Ctx;
    DataFixture::TContextScope Scope{&Ctx};
    std::unique_ptr<TScriptedMessageBoxes> Boxes = DataFixture::NewMessageBoxes();
};

TDataDictionary* ShippedDictionary::dict = nullptr;
bool ShippedDictionary::loaded = false;
std::string ShippedDictionary::loadError;

TEST_F(ShippedDictionary, LoadsWithItsCounters)
{
    ASSERT_TRUE(loaded) << loadError;
    EXPECT_GT(dict->Tables().size(), 100);
    EXPECT_GT(dict->TablesTag, 0);
    EXPECT_GT(dict->ColumnsTag, 0);
    EXPECT_GT(dict->IndexesTag, 0);
}

TEST_F(ShippedDictionary, EveryKeyResolvesToAStorageAndEveryReferenceToATable)
{
    ASSERT_TRUE(loaded) << loadError;
    TStorageSwitches sw;
    sw.DatabaseKind = QStringLiteral("INTERBASE");
    sw.ProgramFolder = QStringLiteral("/p/");
    QStringList unknownReferences;
    for (const auto& t : dict->Tables()) {
        const QString key = DataDictionary::SubstituteTableKey(t.KIND_, false);
        const TDictTableRow* row = dict->FindTable(key);
        ASSERT_NE(row, nullptr) << t.KIND_.toStdString();
        const auto storage = DataDictionary::ResolveStorage(key, *row, sw);
        EXPECT_TRUE(storage.StorageKind == QLatin1String("CDS") || storage.StorageKind == QLatin1String("INTERBASE"));
        for (const auto& col : dict->BuildDescriptions(row->ID_, true)) {
            bool unresolved = false;
            if (!col.KIND.trimmed().isEmpty())
                EXPECT_FALSE(DataDictionary::ResolveFieldKey(dict->BuildDescriptions(row->ID_, true), col.KIND, &unresolved).isEmpty());
            // Enumerations live in a shared table that the reference-book catalogue names.
            if (!col.TypeTXT.trimmed().isEmpty() && !col.TypeTXT.startsWith(QStringLiteral("ПЕРЕЧИСЛЕНИЕ."))
                && !dict->FindTable(DataDictionary::SubstituteTableKey(col.TypeTXT.trimmed(), false)))
                unknownReferences << t.KIND_ + QLatin1Char('.') + col.Field_Name + QStringLiteral(" -> ") + col.TypeTXT;
        }
    }
    EXPECT_TRUE(unknownReferences.isEmpty()) << unknownReferences.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShippedDictionary, EveryTableMakesADataSetWithItsFieldObjects)
{
    ASSERT_TRUE(loaded) << loadError;
    TShippedContext shipped(*dict);
    QStringList failures;
    for (const auto& t : dict->Tables()) {
        TDnDataSet set(nullptr, t.KIND_, -1, false, false);
        if (!set.IsReady) {
            failures << t.KIND_ + QStringLiteral(": not ready");
            continue;
        }
        try {
            set.CreateFields();
        } catch (const cds::Error& e) {
            failures << t.KIND_ + QStringLiteral(": ") + e.message();
            continue;
        }
        int dataFields = 0;
        for (const auto& col : set.Columns)
            if (!col.Field_Name.startsWith(QStringLiteral("CALC_")) && set.ctClientDataSet1->FindField(col.Field_Name))
                ++dataFields;
        if (dataFields == 0 && !set.Columns.isEmpty())
            failures << t.KIND_ + QStringLiteral(": no field objects");
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// A new record of every database table takes the defaults its columns are given, whatever form
// the default is written in.
TEST_F(ShippedDictionary, EveryDatabaseTableTakesANewRecordWithItsDefaults)
{
    ASSERT_TRUE(loaded) << loadError;
    TShippedContext shipped(*dict);
    DataFixture::TTestContext& ctx = shipped.Ctx;
    QStringList failures;
    int checked = 0;
    for (const auto& t : dict->Tables()) {
        if (t.TABLETYPE_ == 1 || t.CODE_.trimmed().isEmpty() || t.KIND_ != DataDictionary::SubstituteTableKey(t.KIND_, false))
            continue;
        ctx.CreateDbTable(t.CODE_.toUpper(), t.ID_);
        TDnDataSet set(nullptr, t.KIND_, -1, false, false);
        if (!set.IsReady || !set.Open() || !set.Insert()) {
            failures << t.KIND_ + QStringLiteral(": no new record");
            continue;
        }
        ++checked;
        for (const auto& col : set.Columns) {
            const cds::Field* f = set.ctClientDataSet1->FindField(col.Field_Name);
            const QString def = DataLayer::DefaultValueText(col.DefValue);
            if (!f || DataLayer::IsBlank(col.DefValue) || col.Field_Name == QLatin1String("ID_"))
                continue;
            if (col.Field_Type == QLatin1String("N") ? f->AsFloat() != def.toDouble() : f->AsString() != def)
                failures << t.KIND_ + QLatin1Char('.') + col.Field_Name + QStringLiteral(" from ") + col.DefValue;
        }
        set.ctClientDataSet1->Cancel();
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Everything a dictionary answers, as one text: its tables in order, each table's columns in
// their description order, and the counters.
// One table row of a dictionary with its columns in description order, both kinds of database.
void AddTableText(const TDataDictionary& d, const TDictTableRow& t, QStringList& lines)
{
    const TDictTableRow* found = d.FindTable(t.KIND_);
    lines << QStringLiteral("T %1|%2|%3|%4|found %5").arg(t.KIND_, t.CODE_).arg(t.ID_).arg(t.TABLETYPE_).arg(found ? found->ID_ : -1);
    for (const bool interbase : {true, false})
        for (const TStructureTableCollectionItem& c : d.BuildDescriptions(t.ID_, interbase))
            lines << QStringList{c.Field_Name, c.Field_Type, QString::number(c.Field_Len), QString::number(c.Field_Dec),
                                 c.DefValue, c.IsJInfo, c.TypeTXT, c.KIND, c.Column, c.IsColumn, c.IsPADL, c.IsDefCol,
                                 c.IsFilter}.join(QLatin1Char('|'));
}

QString DictionaryText(const TDataDictionary& d)
{
    QStringList lines;
    for (const TDictTableRow& t : d.Tables())
        AddTableText(d, t, lines);
    lines << QStringLiteral("tags %1 %2 %3").arg(d.TablesTag).arg(d.ColumnsTag).arg(d.IndexesTag);
    return lines.join(QLatin1Char('\n'));
}

// What a dictionary answers about one key: the row a search finds and its columns.
QString TableText(const TDataDictionary& d, const QString& key)
{
    QStringList lines;
    if (const TDictTableRow* t = d.FindTable(key))
        AddTableText(d, *t, lines);
    return lines.join(QLatin1Char('\n'));
}

// A table read ahead of the rest (the log-in's users before the whole dictionary) answers as the
// whole load answers for it, for every table shipped; nothing else is in it.
TEST_F(ShippedDictionary, OneTableReadAheadAnswersAsTheWholeLoad)
{
    ASSERT_TRUE(loaded) << loadError;
    const QString folder = QStringLiteral(DN_SOURCE_DIR "/data/dictionary/");
    cds::ClientDataSet tables, columns;
    tables.LoadFromFile(folder + QStringLiteral("Sys0001.cds"));
    columns.LoadFromFile(folder + QStringLiteral("Sys0002.cds"));
    QSet<QString> keys;
    for (const TDictTableRow& t : dict->Tables())
        if (!t.KIND_.isEmpty())
            keys.insert(t.KIND_);
    for (const QString& key : keys) {
        TDataDictionary one;
        one.LoadTableFromDataSets(key, tables, columns);
        ASSERT_EQ(one.Tables().size(), 1) << key.toStdString();
        EXPECT_TRUE(TableText(one, key) == TableText(*dict, key)) << key.toStdString();
    }
    for (const QString& key : {QStringLiteral("СПРАВОЧНИК.НЕТ_ТАКОГО"), QString()}) {
        TDataDictionary none;
        none.LoadTableFromDataSets(key, tables, columns);
        EXPECT_TRUE(none.Tables().isEmpty());
        EXPECT_TRUE(none.BuildDescriptions(0, true).isEmpty());
    }
}

// The dictionary read from the files, read from the same files opened as data sets (as the start
// reads it, once), and built row by row in the files' order give the same answers; columns of one
// table that share a code keep the files' order on every road.
TEST_F(ShippedDictionary, EveryRoadOfLoadingGivesTheSameDictionary)
{
    ASSERT_TRUE(loaded) << loadError;
    const QString folder = QStringLiteral(DN_SOURCE_DIR "/data/dictionary/");
    const QString expected = DictionaryText(*dict);

    cds::ClientDataSet tables, columns, indexes;
    tables.LoadFromFile(folder + QStringLiteral("Sys0001.cds"));
    columns.LoadFromFile(folder + QStringLiteral("Sys0002.cds"));
    indexes.LoadFromFile(folder + QStringLiteral("Sys0003.cds"));
    TDataDictionary fromSets;
    fromSets.LoadFromDataSets(tables, columns, indexes);
    EXPECT_TRUE(DictionaryText(fromSets) == expected);
    EXPECT_EQ(columns.RecNo(), 1);

    // Row by row, each column inserted into its table's list as it comes.
    const cds::DataPacket t = cds::ReadDataPacket(folder + QStringLiteral("Sys0001.cds"));
    const cds::DataPacket c = cds::ReadDataPacket(folder + QStringLiteral("Sys0002.cds"));
    const cds::DataPacket x = cds::ReadDataPacket(folder + QStringLiteral("Sys0003.cds"));
    const auto at = [](const cds::DataPacket& p, const char* name) { return cds::FindFieldDef(p.fields, QString::fromLatin1(name)); };
    TDataDictionary byRows;
    for (const auto& r : t.rows)
        byRows.AddTable({r[at(t, "KIND_")].toString(), r[at(t, "CODE_")].toString(), int(r[at(t, "ID_")].toInt()),
                         int(r[at(t, "TABLETYPE_")].toInt())});
    for (const auto& r : c.rows) {
        TDictColumnRow row;
        row.ID_ = int(r[at(c, "ID_")].toInt());
        row.OWNER_ = int(r[at(c, "OWNER_")].toInt());
        row.CODE_ = r[at(c, "CODE_")].toString();
        row.Field_Name = r[at(c, "FIELD_NAME")].toString();
        row.Field_Type = r[at(c, "FIELD_TYPE")].toString();
        row.Field_Len_ = int(r[at(c, "FIELD_LEN_")].toInt());
        row.Field_Dec_ = int(r[at(c, "FIELD_DEC_")].toInt());
        row.DefValue_ = r[at(c, "DEFVALUE_")].toString();
        row.IsJInfo_ = r[at(c, "ISJINFO_")].toString();
        row.TypeTXT_ = r[at(c, "TYPETXT_")].toString();
        row.KIND_ = r[at(c, "KIND_")].toString();
        row.Column_ = r[at(c, "COLUMN_")].toString();
        row.IsColumn_ = r[at(c, "ISCOLUMN_")].toString();
        row.IsPADL_ = r[at(c, "ISPADL_")].toString();
        row.IsDefCol_ = r[at(c, "ISDEFCOL_")].toString();
        row.IsFilter_ = r[at(c, "ISFILTER_")].toString();
        byRows.AddColumn(row);
    }
    for (const auto& r : x.rows)
        byRows.AddIndexId(int(r[at(x, "ID_")].toInt()));
    EXPECT_TRUE(DictionaryText(byRows) == expected);
}

// The three dictionary sets made in memory, with the columns the tests fill.
struct TDictSets
{
    struct TRow { int Id; int Owner; const char* Code; const char* Name; };
    cds::ClientDataSet Tables, Columns, Indexes;
    TDictSets()
    {
        MakeSet(Tables, {QStringLiteral("ID_"), QStringLiteral("KIND_"), QStringLiteral("CODE_")});
        MakeSet(Columns, {QStringLiteral("ID_"), QStringLiteral("OWNER_"), QStringLiteral("CODE_"), QStringLiteral("FIELD_NAME")});
        MakeSet(Indexes, {QStringLiteral("ID_")});
    }
    static void MakeSet(cds::ClientDataSet& set, const QStringList& names)
    {
        cds::FieldDefs defs;
        for (const QString& n : names) {
            const bool number = n.endsWith(QLatin1String("ID_")) || n == QLatin1String("OWNER_");
            defs.push_back({n, number ? cds::FieldType::Integer : cds::FieldType::String, number ? 0 : 40});
        }
        set.SetFieldDefs(defs);
        set.CreateDataSet();
    }
    void AddTable(int id, const char* kind, const QString& code)
    {
        Tables.Append();
        Tables.FieldByName(QStringLiteral("ID_"))->SetValue(id);
        Tables.FieldByName(QStringLiteral("KIND_"))->SetValue(QString::fromLatin1(kind));
        Tables.FieldByName(QStringLiteral("CODE_"))->SetValue(code);
        Tables.Post();
    }
    void AddColumn(const TRow& r)
    {
        Columns.Append();
        Columns.FieldByName(QStringLiteral("ID_"))->SetValue(r.Id);
        Columns.FieldByName(QStringLiteral("OWNER_"))->SetValue(r.Owner);
        Columns.FieldByName(QStringLiteral("CODE_"))->SetValue(QString::fromLatin1(r.Code));
        Columns.FieldByName(QStringLiteral("FIELD_NAME"))->SetValue(QString::fromLatin1(r.Name));
        Columns.Post();
    }
};

// Columns of one table that share a code keep the order of the file, read from data sets as row
// by row; the counters are the highest ID_ of each set whatever the order of its rows.
TEST(DictionaryFromDataSets, ColumnsOfEqualCodeKeepTheFilesOrder)
{
    TDictSets sets;
    cds::ClientDataSet &tables = sets.Tables, &columns = sets.Columns, &indexes = sets.Indexes;
    for (const auto& [id, kind] : std::vector<std::pair<int, const char*>>{{7, "B.KEY"}, {3, "A.KEY"}})
        sets.AddTable(id, kind, QStringLiteral("T%1").arg(id));
    for (const TDictSets::TRow& r : {TDictSets::TRow{40, 7, "20", "FOURTH"}, TDictSets::TRow{12, 7, "10", "FIRST"},
                                     TDictSets::TRow{55, 3, "10", "OTHER"}, TDictSets::TRow{13, 7, "10", "SECOND"},
                                     TDictSets::TRow{9, 7, "05", "ZERO"}, TDictSets::TRow{14, 7, "10", "THIRD"}})
        sets.AddColumn(r);
    for (const int id : {5, 2}) {
        indexes.Append();
        indexes.FieldByName(QStringLiteral("ID_"))->SetValue(id);
        indexes.Post();
    }
    TDataDictionary dict;
    dict.LoadFromDataSets(tables, columns, indexes);
    QStringList names;
    for (const TStructureTableCollectionItem& c : dict.BuildDescriptions(7, false))
        names << c.Field_Name;
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("ZERO,FIRST,SECOND,THIRD,FOURTH"));
    EXPECT_EQ(dict.BuildDescriptions(3, false).size(), 1);
    ASSERT_NE(dict.FindTable(QStringLiteral("B.KEY")), nullptr);
    EXPECT_EQ(dict.FindTable(QStringLiteral("B.KEY"))->CODE_, QStringLiteral("T7"));
    EXPECT_EQ(dict.TablesTag, 7);
    EXPECT_EQ(dict.ColumnsTag, 55);
    EXPECT_EQ(dict.IndexesTag, 5);
    // The sets are left on their first record, in the order they had.
    EXPECT_EQ(columns.RecNo(), 1);
    EXPECT_EQ(columns.FieldByName(QStringLiteral("ID_"))->AsInteger(), 40);
}

// One table of the sets alone: its row (the first of its key) and its columns in the same order,
// nothing of another table; a key the sets lack gives an empty dictionary.
TEST(DictionaryFromDataSets, OneTableAlone)
{
    TDictSets sets;
    struct TTable { int Id; const char* Kind; const char* Code; };
    for (const TTable& t : {TTable{7, "B.KEY", "T7"}, TTable{3, "A.KEY", "T3"}, TTable{9, "B.KEY", "T9"}})
        sets.AddTable(t.Id, t.Kind, QString::fromLatin1(t.Code));
    for (const TDictSets::TRow& r : {TDictSets::TRow{40, 7, "20", "FOURTH"}, TDictSets::TRow{12, 7, "10", "FIRST"},
                                     TDictSets::TRow{55, 3, "10", "OTHER"}, TDictSets::TRow{56, 9, "01", "NINE"},
                                     TDictSets::TRow{13, 7, "10", "SECOND"}})
        sets.AddColumn(r);
    struct TCase { const char* Key; const char* Code; int Id; const char* Names; };
    const TCase cases[] = {
        {"B.KEY", "T7", 7, "FIRST,SECOND,FOURTH"},   // the first row of a repeated key
        {"A.KEY", "T3", 3, "OTHER"},
        {"C.KEY", "", 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        TDataDictionary dict;
        dict.LoadTableFromDataSets(QString::fromLatin1(c.Key), sets.Tables, sets.Columns);
        const TDictTableRow* row = dict.FindTable(QString::fromLatin1(c.Key));
        EXPECT_EQ(dict.Tables().size(), row ? 1 : 0);
        EXPECT_EQ(row ? row->CODE_ : QString(), QString::fromLatin1(c.Code));
        QStringList names;
        for (const int id : {3, 7, 9})
            for (const TStructureTableCollectionItem& col : dict.BuildDescriptions(id, false))
                names << col.Field_Name;
        EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromLatin1(c.Names));
        EXPECT_EQ(dict.TablesTag, c.Id);
    }
}

} // namespace
