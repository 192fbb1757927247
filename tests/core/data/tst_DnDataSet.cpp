// TDnDataSet over a small configuration: opening, field access, walking, editing, saving,
// lookups and field objects.
#include "DataFixture.h"

#include "core/data/uDnCustomAggregate.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uCdsFile.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace DataFixture;
using cds::Value;

namespace {

// The keys form a chain the lookup tests follow: a bank refers to a city and a city to a country.
// The catalogue has a row for each of these three, which tells how its values are shown.
const QString kBanks = QStringLiteral("СПРАВОЧНИК.БАНКИ");
const QString kCities = QStringLiteral("СПРАВОЧНИК.ГОРОДА");
const QString kCountries = QStringLiteral("СПРАВОЧНИК.СТРАНЫ");
const QString kCatalogue = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");

// Each test gets its own small configuration: dictionary entries, database rows and an opened
// catalogue. `ctx.Db` also records the statements it receives and can be told to refuse records,
// so tests check both what a set shows and what reached the storage.
class DnDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boxes = NewMessageBoxes();

        ctx.AddTable(kCatalogue, QStringLiteral("SET0001"), 1);
        // The rows of this table are given by position further down, so the order of the columns
        // here must agree with them.
        ctx.AddColumns(1, {Col("ID_", "N", 10, 0, "ИД"), Col("KIND_", "C", 60, 0, "ВИД"),
                           Col("SKIND_", "C", 60, 0, "ОБЩАЯ"), Col("PRESENT_", "L", 1, 0, "ПРЕДСТАВЛЕНИЕ"),
                           Col("LENCODE_", "N", 3, 0, "ДЛИНА КОДА"), Col("TYPECODE_", "N", 1, 0, "ТИП КОДА")});
        ctx.AddTable(kBanks, QStringLiteral("SET0007"), 7);
        auto code = Col("CODE_", "C", 5, 0, "КОД");
        // Makes the code padded on the left with blanks to its length of 5: " 7 " typed into it is
        // stored as four blanks and a 7.
        code.IsPADL_ = QStringLiteral("1");
        auto descr = Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ");
        // IsDefCol_ puts a column into DefaultColumnsText and IsJInfo_ into JournalInfoText; the
        // grid lookup test checks both texts against the marks set here.
        descr.IsDefCol_ = QStringLiteral("1");
        // The last argument names the referenced table; this is what lets a display value go from
        // the number in IDCITY_ to the city's name.
        auto city = Col("IDCITY_", "N", 10, 0, "ГОРОД", kCities);
        city.IsDefCol_ = QStringLiteral("1");
        city.IsJInfo_ = QStringLiteral("1");
        auto date = Col("DATE_", "D", 8, 0, "ДАТА");
        date.IsJInfo_ = QStringLiteral("1");
        descr.IsJInfo_ = QStringLiteral("1");
        // Bank rows are filled by position in this order. IDUNIT_ is the thirteenth column, so the
        // thirteenth value of a row, 501 in the first, is its unit. New columns are best added at
        // the end.
        ctx.AddColumns(7, {Col("ID_", "N", 10, 0, "ИДЕНТИФИКАТОР"), code, descr,
                           Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ"), city, Col("DEL_", "L", 1, 0, "ПОМЕТКА"),
                           Col("SUM_", "N", 15, 2, "СУММА"), date, Col("ISB_", "B", 1, 0, "ФЛАГ"),
                           Col("NOTE_", "M", 10, 0, "ПРИМЕЧАНИЕ"), Col("UPRLVL_", "C", 1, 0, "УРОВЕНЬ"),
                           Col("QTY_", "N", 9, 0, "КОЛИЧЕСТВО"),
                           Col("IDUNIT_", "N", 10, 0, "ЕДИНИЦА", QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ")),
                           Col("ZAPERIOD_", "D", 8, 0, "ЗА ПЕРИОД"), Col("STRNOM_", "C", 14, 0, "СНИЛС"),
                           Col("DOCTIME_", "C", 8, 0, "ВРЕМЯ")});
        // Enumerations are kept in one shared table, each under the catalogue row's identifier.
        ctx.AddTable(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("SET0020"), 20);
        ctx.AddColumns(20, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"),
                            Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ"),
                            Col("OWNER_", "N", 10, 0, "ГРУППА")});
        // The fourth value is the owner. Units 500 and 501 have 4, the identifier of the
        // enumeration's row in the catalogue; 502 has 9 and must therefore not be found as a unit,
        // although a bank refers to it.
        ctx.CreateDbTable(QStringLiteral("SET0020"), 20,
                          {{500, "шт", "Штука", 4}, {501, "кг", "Килограмм", 4}, {502, "x", "Чужая", 9}});
        ctx.AddTable(kCities, QStringLiteral("SET0008"), 8);
        ctx.AddColumns(8, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"),
                           Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"),
                           Col("IDCOUNTRY_", "N", 10, 0, "СТРАНА", kCountries), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});
        ctx.AddTable(kCountries, QStringLiteral("SET0009"), 9);
        ctx.AddColumns(9, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"),
                           Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});

        // The third value of row 4 names the table the enumeration really lives in, and its
        // identifier 4 is the owner to read there. The fourth value steers what a lookup shows:
        // banks have "0" and are shown by their code.
        ctx.CreateDbTable(QStringLiteral("SET0001"), 1,
                          {{1, kBanks, QString(), "0", 0, 1}, {2, kCities, QString(), "2", 0, 1},
                           {3, kCountries, QString(), "1", 0, 1},
                           {4, "ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ", "СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ", "1", 0, 1}});
        // Banks 1 and 2 have CONNECT_ 0 and bank 3 has 5. The name of the first ends in blanks to
        // test trimming, the second is marked as deleted, and the third stops after DEL_, so its
        // remaining columns have no value.
        ctx.CreateDbTable(QStringLiteral("SET0007"), 7,
                          {{1, "   01", "Сбербанк  ", 0, 10, "0", 12.5, QDate(2024, 3, 5), true, {}, {}, {}, 501},
                           {2, "   02", "ВТБ", 0, 11, "1", 7.0, {}, {}, {}, {}, {}, 502},
                           {3, "   03", "Чужой", 5, 0, "0"}});
        ctx.CreateDbTable(QStringLiteral("SET0008"), 8, {{10, "001", "Москва", 100, 0}, {11, "002", "Казань", 100, 0}});
        ctx.CreateDbTable(QStringLiteral("SET0009"), 9, {{100, "RU", "Россия", 0}});

        // Opened only now because its dictionary entry and its rows must exist first. It goes into
        // the cache afterwards, so that what the tests open later can find it there.
        catalogue = new TDnDataSet(nullptr, kCatalogue);
        ASSERT_TRUE(catalogue->Open());
        ctx.Cached.insert(kCatalogue, catalogue);
    }

    void TearDown() override
    {
        // The fixture owns the catalogue and frees it by hand; the pointer in the context's cache
        // must not be used after this.
        delete catalogue;
        boxes->DiscardPending();
        boxes.reset();
    }

    // Opens the banks by owner: 0 gives two records, 5 gives one, and -1 drops the restriction and
    // gives all three. EXPECT is used rather than ASSERT because a fatal googletest assertion
    // returns without a value and does not compile in a function that returns one.
    std::unique_ptr<TDnDataSet> OpenBanks(int connectId = 0, bool gridLookups = false)
    {
        auto set = std::make_unique<TDnDataSet>(nullptr, kBanks, connectId, gridLookups);
        EXPECT_TRUE(set->IsReady);
        EXPECT_TRUE(set->Open());
        return set;
    }

    TTestContext ctx;
    // Declared after `ctx`, whose address it holds. Members are destroyed in reverse order, so the
    // scope ends while the context still exists.
    TContextScope scope{&ctx};
    std::unique_ptr<TScriptedMessageBoxes> boxes;
    TDnDataSet* catalogue = nullptr;
};

// ---- creation and opening ----

TEST_F(DnDataSetTest, UnknownTableKeyLeavesTheSetInvalid)
{
    // One answer for each box: the constructor reports the unknown key, and opening the invalid
    // set reports again.
    boxes->Queue(IDOK);
    boxes->Queue(IDOK);
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.НЕТ_ТАКОГО"));
    EXPECT_FALSE(set.IsReady);
    EXPECT_FALSE(set.Open());
    ASSERT_EQ(boxes->Asked().size(), 2u);
    EXPECT_EQ(boxes->Asked()[0].Text, QStringLiteral("СПРАВОЧНИК.НЕТ_ТАКОГО"));
    EXPECT_EQ(boxes->Asked()[0].Caption, QStringLiteral("Неверный идентификатор БД!"));
    EXPECT_EQ(boxes->Asked()[1].Caption, QStringLiteral("Невозможно открыть выборку!"));
}

// The owner restriction is part of the statement itself, so records of other owners are never read
// into the set.
TEST_F(DnDataSetTest, OpeningRestrictsToTheConnectIdAndTrimsTexts)
{
    auto set = OpenBanks(0);
    EXPECT_EQ(ctx.Db.Statements.last(), QStringLiteral("SELECT * FROM SET0007 WHERE (connect_ = 0)"));
    EXPECT_EQ(set->RecordCount(), 2);
    EXPECT_EQ(set->StorageKind, QStringLiteral("INTERBASE"));
    set->First();
    ASSERT_TRUE(set->Fetch());
    // Trimming takes blanks from the end only. The leading blanks of a padded code belong to its
    // value and have to stay.
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("КОД")).toString(), QStringLiteral("   01"));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ")).toString(), QStringLiteral("Сбербанк"));
    // The stored value is a boolean true, but the set gives it as the text "1".
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISB_")).toString(), QStringLiteral("1"));

    auto all = OpenBanks(-1);
    EXPECT_EQ(ctx.Db.Statements.last(), QStringLiteral("SELECT * FROM SET0007"));
    EXPECT_EQ(all->RecordCount(), 3);
}

TEST_F(DnDataSetTest, AMissingColumnAsksForRestructuring)
{
    // The last field is taken off the table and the last value off every row, so the database has
    // one column less than the dictionary describes. Opening must then fail with a request to
    // restructure instead of giving a set that lacks a field.
    ctx.Db.Tables[QStringLiteral("SET0007")].Fields.pop_back();  // IDUNIT_
    for (auto& r : ctx.Db.Tables[QStringLiteral("SET0007")].Rows)
        r.pop_back();
    boxes->Queue(IDOK);
    TDnDataSet set(nullptr, kBanks, -1);
    EXPECT_FALSE(set.Open());
    ASSERT_EQ(boxes->Asked().size(), 1u);
    EXPECT_EQ(boxes->Asked()[0].Text, QStringLiteral("Произведите реструктуризацию баз данных!\r\n(СПРАВОЧНИК.БАНКИ)"));
}

TEST_F(DnDataSetTest, TypeDefaultsForColumnsWithoutValue)
{
    // Owner 5 has only bank 3, whose row has no values after DEL_.
    auto set = OpenBanks(5);
    ASSERT_EQ(set->RecordCount(), 1);
    struct Case { const char* key; Value expected; };
    // The default depends on the column's type and, for some, on the column itself: UPRLVL_ is a
    // text yet gives "0". Decimals decide between 0.0 for SUM_ and 0 for QTY_, and an empty date
    // reads as 30.12.1899, day zero of Delphi's date count. ГОРОД is a stored 0, which reads the
    // same as a default.
    const Case cases[] = {
        {"_NOTE_", Value(QString())},
        {"_UPRLVL_", Value(QStringLiteral("0"))},
        {"_SUM_", Value(0.0)},
        {"_QTY_", Value(0)},
        {"_DATE_", Value(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))},
        {"_ISB_", Value(QStringLiteral("0"))},
        {"ГОРОД", Value(0)},
    };
    for (const auto& c : cases) {
        const Value v = set->GetFieldValue(QString::fromUtf8(c.key));
        EXPECT_TRUE(v == c.expected) << c.key << " gave " << v.toString().toStdString();
    }
    // Only the type default, whatever the value.
    EXPECT_TRUE(set->GetFieldValue(QStringLiteral("_DESCR_"), true) == Value(QString()));
}

TEST_F(DnDataSetTest, UnresolvedFieldKeyShowsItsMessage)
{
    auto set = OpenBanks();
    boxes->Queue(IDOK);
    // An unresolved key costs one message box and gives null, not a type default. An empty key,
    // tried at the end, gives an empty name without a box, so the count stays at one.
    EXPECT_TRUE(set->GetFieldValue(QStringLiteral("НЕТ ТАКОГО")).isNull());
    ASSERT_EQ(boxes->Asked().size(), 1u);
    EXPECT_EQ(boxes->Asked()[0].Text, QStringLiteral("НЕТ ТАКОГО [СПРАВОЧНИК.БАНКИ]"));
    EXPECT_EQ(boxes->Asked()[0].Caption, QStringLiteral("Идентификатор не определен!"));
    EXPECT_TRUE(set->FieldNameByKey(QString()).isEmpty());
    EXPECT_EQ(boxes->Asked().size(), 1u);
}

TEST_F(DnDataSetTest, WritesChangeOnlyWhatDiffers)
{
    auto set = OpenBanks(5);
    ASSERT_TRUE(set->Edit());
    // Values are rounded to the column's two decimals, halves away from zero: 100.125 can be held
    // exactly in binary and still becomes 100.13, not 100.12.
    EXPECT_TRUE(set->SetFieldValue(QStringLiteral("СУММА"), Value(100.125)));
    EXPECT_DOUBLE_EQ(set->GetFieldValue(QStringLiteral("СУММА")).toDouble(), 100.13);
    EXPECT_TRUE(set->SetFieldValue(QStringLiteral("_DATE_"), Value(QDate(2024, 1, 2))));
    ASSERT_TRUE(set->Post());
    // Changes are counted by record, not by field: two fields were written and there is one
    // change.
    EXPECT_EQ(set->ChangeCount(), 1);
    ASSERT_TRUE(set->ApplyUpdates());
    EXPECT_EQ(set->ChangeCount(), 0);

    ASSERT_TRUE(set->Edit());
    // Neither write differs from what the record shows: 100.13 is already stored, and a null note
    // reads as an empty text. The record must stay unmodified, or saving would send rows nobody
    // changed.
    set->SetFieldValue(QStringLiteral("СУММА"), Value(100.13));
    set->SetFieldValue(QStringLiteral("_NOTE_"), Value(QString()));
    EXPECT_FALSE(set->ctClientDataSet1->Modified());
    EXPECT_TRUE(set->ctClientDataSet1->FieldByName(u"NOTE_")->IsNull());
    // The third argument forces the write, so the null is replaced by a stored empty text.
    set->SetFieldValue(QStringLiteral("_NOTE_"), Value(QString()), true);
    EXPECT_FALSE(set->ctClientDataSet1->FieldByName(u"NOTE_")->IsNull());
    // Zero stands for no date and clears the field instead of storing 30.12.1899.
    set->SetFieldValue(QStringLiteral("_DATE_"), Value(0));
    EXPECT_TRUE(set->ctClientDataSet1->FieldByName(u"DATE_")->IsNull());
    set->SetFieldValue(QStringLiteral("_ISB_"), Value(QStringLiteral("1")));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ISB_")).toString(), QStringLiteral("1"));
    // A text that is not a number is taken as 0 in a numeric column; the earlier 100.13 is not
    // kept.
    set->SetFieldValue(QStringLiteral("_SUM_"), Value(QStringLiteral("не число")));
    EXPECT_DOUBLE_EQ(set->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0.0);
    // An empty key writes nothing and gives false. No answer is queued, as no message is expected.
    EXPECT_FALSE(set->SetFieldValue(QStringLiteral(""), Value(1)));
}

TEST_F(DnDataSetTest, WalkVisitsEveryRecordOnce)
{
    auto set = OpenBanks(-1);
    QStringList seen;
    // First only prepares the walk: CurrentId is -1 until the first Fetch, which stops on the
    // first record rather than the second. The loop must therefore be First followed by `while
    // (Fetch())`.
    set->First();
    EXPECT_EQ(set->CurrentId, -1);
    while (set->Fetch())
        seen << QString::number(set->CurrentId);
    EXPECT_EQ(seen.join(QLatin1Char(',')), QStringLiteral("1,2,3"));

    // No bank has this identifier, so after opening again the very first Fetch ends the walk.
    set->AddCondition(QStringLiteral("ID_ = 99"), true);
    ASSERT_TRUE(set->Open());
    set->First();
    EXPECT_FALSE(set->Fetch());
}

// A walk reads each record's identifier from the field it found on the first row; the set
// opened anew on other fields (the identifier at another place, under a name in other letters'
// case, or not there at all) has each record read by its own identifier field, not the one
// found before.
TEST_F(DnDataSetTest, WalkReadsTheIdentifierOfTheFieldsTheSetHoldsNow)
{
    // One set object is used for all the layouts on purpose: whatever it remembers about the
    // identifier field from one round is out of date in the next.
    TDnDataSet set(nullptr, kBanks, -1);
    struct TLayout {
        const char* what;
        cds::FieldDefs defs;
        const char* expected;
    };
    // The order of the layouts matters. The first field holds 70 and 140, the second 7 and 8, so
    // the result tells which place was read. "another field first" follows a layout with the
    // identifier in first place, so a remembered place would give 70,140 instead of 0,0.
    const std::vector<TLayout> layouts = {
        {"the identifier first", {{QStringLiteral("ID_"), cds::FieldType::Integer}, {QStringLiteral("NAME_"), cds::FieldType::Integer}}, "70,140"},
        {"the identifier second", {{QStringLiteral("NAME_"), cds::FieldType::Integer}, {QStringLiteral("ID_"), cds::FieldType::Integer}}, "7,8"},
        {"the identifier first again", {{QStringLiteral("ID_"), cds::FieldType::Integer}, {QStringLiteral("NAME_"), cds::FieldType::Integer}}, "70,140"},
        {"another field first", {{QStringLiteral("NAME_"), cds::FieldType::Integer}, {QStringLiteral("X_"), cds::FieldType::Integer}}, "0,0"},
        {"an identifier in small letters", {{QStringLiteral("id_"), cds::FieldType::Integer}, {QStringLiteral("NAME_"), cds::FieldType::Integer}}, "70,140"},
        {"no identifier", {{QStringLiteral("NAME_"), cds::FieldType::Integer}, {QStringLiteral("X_"), cds::FieldType::Integer}}, "0,0"},
    };
    cds::ClientDataSet& data = *set.ctClientDataSet1;
    for (const TLayout& layout : layouts) {
        // The set is closed before its fields are replaced, and the structure is loaded from the
        // new definitions before the data set is created from them.
        data.Close();
        data.SetFieldDefs(layout.defs);
        set.LoadStructureFromFieldDefs();
        data.CreateDataSet();
        for (int i = 1; i <= 2; ++i) {
            data.Append();
            data.Fields(0)->SetValue(Value(70 * i));
            data.Fields(1)->SetValue(Value(6 + i));
            data.Post();
        }
        QStringList seen;
        set.First();
        while (set.Fetch())
            seen << QString::number(set.CurrentId);
        EXPECT_EQ(seen.join(QLatin1Char(',')), QString::fromLatin1(layout.expected)) << layout.what;
    }
}

TEST_F(DnDataSetTest, WalkDoesNotLoopOnARecordWithIdMinusOne)
{
    // -1 is also what CurrentId holds before the first Fetch, so a walk that recognised its start
    // by that number would begin again at this record.
    ctx.Db.Tables[QStringLiteral("SET0007")].Rows[1][0] = Value(-1);
    auto set = OpenBanks(-1);
    int steps = 0;
    set->First();
    // The limit of ten turns an endless walk into a failed count instead of a test that hangs.
    while (set->Fetch() && steps < 10)
        ++steps;
    EXPECT_EQ(steps, 3);
}

TEST_F(DnDataSetTest, LocateChecksTheCurrentRecordAndRestoresThePositionWhenNotFound)
{
    auto set = OpenBanks(-1);
    ASSERT_TRUE(set->LocateRecord(QStringLiteral("_ID_"), Value(2)));
    EXPECT_EQ(set->CurrentId, 2);
    // 77 belongs to no record. It survives the next search because the current record already
    // matches and nothing is read again.
    set->CurrentId = 77;  // not re-read when the current record already holds the value
    EXPECT_TRUE(set->LocateRecord(QStringLiteral("_ID_"), Value(2)));
    EXPECT_EQ(set->CurrentId, 77);
    // A search that fails goes back to the record it started from. GetCurrentId then reads the 2
    // from that record rather than the 77 put in by hand.
    EXPECT_FALSE(set->LocateRecord(QStringLiteral("_ID_"), Value(42)));
    EXPECT_EQ(set->GetCurrentId(), 2);
    // Texts are found regardless of case: "втб" finds "ВТБ".
    EXPECT_TRUE(set->LocateRecord(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("втб"))));
    // The search for a code is repeated with the set ordered by that column, since an index may
    // lead it along another path than a plain scan.
    set->SetIndexFields(QStringLiteral("_CODE_"));
    EXPECT_TRUE(set->LocateRecord(QStringLiteral("КОД"), Value(QStringLiteral("   03"))));
    EXPECT_EQ(set->CurrentId, 3);
    EXPECT_EQ(set->LookupFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("_ID_"), Value(1)).toString(),
              QStringLiteral("Сбербанк"));
    // When no record is found the result is the default of the wanted column's type, an empty text
    // or 0.0, so callers do not get a null.
    EXPECT_TRUE(set->LookupFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("_ID_"), Value(9)) == Value(QString()));
    EXPECT_TRUE(set->LookupFieldValue(QStringLiteral("_SUM_"), QStringLiteral("_ID_"), Value(9)) == Value(0.0));
}

TEST_F(DnDataSetTest, ValueListInCodeOrderWithoutDeleted)
{
    auto set = OpenBanks(-1);
    // Bank 2 is marked as deleted and is left out; the other two come in the order of their codes,
    // 01 and 03.
    EXPECT_EQ(set->GetValueList(QStringLiteral("_DESCR_")).join(QLatin1Char('|')), QStringLiteral("Сбербанк|Чужой"));
    // The condition leaves only bank 1. The second key is added after an equals sign, and its 12.5
    // is written rounded, as 13. The filter needed for the list must be gone afterwards.
    EXPECT_EQ(set->GetValueList(QStringLiteral("_CODE_"), QStringLiteral("CONNECT_ = 0"), QStringLiteral("_SUM_")).join(QLatin1Char('|')),
              QStringLiteral("   01=13"));
    EXPECT_FALSE(set->ctClientDataSet1->Filtered());
}

// ---- conditions built from values ----

TEST_F(DnDataSetTest, FieldConditionsQuoteTextsAndKeepDecimals)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, kBanks, -1);
    // The apostrophes in the value are doubled, so the whole of it is compared with the name as
    // one text. No bank has such a name and the set is empty; unquoted, the "or" would have let
    // every bank through.
    EXPECT_TRUE(set->AddFieldCondition(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("x') or ('1'='1")),
                                       QStringLiteral("="), QStringLiteral("and"), true));
    EXPECT_EQ(set->RecordCount(), 0);
    EXPECT_EQ(set->Condition, QStringLiteral("(DESCR_='x'') or (''1''=''1')"));

    // Empties the condition; otherwise the next one would be joined to the condition on the name
    // and still find nothing.
    set->AddCondition(QString(), true);
    EXPECT_TRUE(set->AddFieldCondition(QStringLiteral("СУММА"), Value(12.5), QStringLiteral("="), QStringLiteral("and"), true));
    EXPECT_EQ(set->Condition, QStringLiteral("(SUM_=12.5)"));
    EXPECT_EQ(set->RecordCount(), 1);

    boxes->Queue(IDOK);
    // A null cannot be written as a comparison, so the call reports it and gives false. The
    // condition already in place must stay as it was.
    EXPECT_FALSE(set->AddFieldCondition(QStringLiteral("СУММА"), Value()));
    EXPECT_EQ(boxes->Asked().back().Text, QStringLiteral("Тип variant = null!"));
    EXPECT_EQ(boxes->Asked().back().Caption, QStringLiteral("Выборка не сформирована"));
    EXPECT_EQ(set->Condition, QStringLiteral("(SUM_=12.5)"));
}

TEST_F(DnDataSetTest, SelectionByIdGetsTheConnectTermAfterIt)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, kBanks, 0);
    set->AddFieldCondition(QStringLiteral("_ID_"), Value(2), QStringLiteral("="), QStringLiteral("and"), true);
    // The set's own condition is put in brackets before the owner term is joined with "and", so a
    // condition that contains an "or" cannot get around the owner.
    EXPECT_EQ(ctx.Db.Statements.last(), QStringLiteral("SELECT * FROM SET0007 WHERE ((ID_=2))  and (connect_ = 0)"));
    EXPECT_EQ(set->RecordCount(), 1);
}

// ---- editing, identifiers and saving ----

TEST_F(DnDataSetTest, NewRecordsTakeIdentifiersAndDefaults)
{
    // The last number given out for table 7 is 40, so the first new record gets 41. The number is
    // taken when the record is posted, not when it is inserted.
    ctx.Generators[7] = 40;
    ctx.Users = true;
    ctx.UserId = 3;
    auto set = OpenBanks(0);
    ASSERT_TRUE(set->Insert());
    set->SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Новый")));
    ASSERT_TRUE(set->Post());
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ID_")).toInt(), 41);
    ASSERT_TRUE(set->Insert());
    // An identifier set before the post is kept and not replaced by the next number.
    set->SetFieldValue(QStringLiteral("_ID_"), Value(57));
    ASSERT_TRUE(set->Post());
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_ID_")).toInt(), 57);
    ASSERT_TRUE(set->ApplyUpdates());
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("ID_ in (41, 57)")).size(), 2u);

    // When no identifier can be had, the post fails and the new record is dropped: the set is back
    // in browse state with no change waiting, so a later saving cannot send a record without a
    // number.
    ctx.FailIds = true;
    ASSERT_TRUE(set->Insert());
    EXPECT_FALSE(set->Post());
    EXPECT_EQ(set->ctClientDataSet1->State(), cds::DataSetState::Browse);
    EXPECT_EQ(set->ChangeCount(), 0);
}

TEST_F(DnDataSetTest, CountersOfSystemTables)
{
    ctx.AddTable(QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"), QStringLiteral("SYS0002"), 502, 1);
    ctx.AddTable(QStringLiteral("СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ"), QStringLiteral("SYS0030"), 530, 1);
    ctx.AddColumns(502, {Col("ID_", "N", 10, 0, "ИД"), Col("NAME_", "C", 10, 0, "ИМЯ")});
    ctx.AddColumns(530, {Col("ID_", "N", 10, 0, "ИД"), Col("NAME_", "C", 10, 0, "ИМЯ")});
    // Records of the first table are numbered on from the dictionary's highest column identifier.
    // The value is noted before inserting, since the expected numbers are this one plus 1 and plus
    // 2.
    const int loaded = ctx.Dict.ColumnsTag;

    TDnDataSet columns(nullptr, QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"));
    columns.ctClientDataSet1->SetFileName(QString());  // an in-memory copy
    ASSERT_TRUE(columns.Open());
    for (int n = 1; n <= 2; ++n) {
        ASSERT_TRUE(columns.Insert());
        ASSERT_TRUE(columns.Post());
        EXPECT_EQ(columns.GetFieldValue(QStringLiteral("_ID_")).toInt(), loaded + n);
    }

    TDnDataSet accounts(nullptr, QStringLiteral("СИСТЕМНАЯ.ОПИСАНИЕ_СЧЕТОВ"));
    accounts.ctClientDataSet1->SetFileName(QString());
    accounts.UseTableIds = false;
    ASSERT_TRUE(accounts.Open());
    ASSERT_TRUE(accounts.Insert());
    ASSERT_TRUE(accounts.Post());
    ASSERT_TRUE(accounts.Insert());
    ASSERT_TRUE(accounts.Post());
    EXPECT_EQ(accounts.GetFieldValue(QStringLiteral("_ID_")).toInt(), 4);
    // Saving an in-memory set keeps its rows.
    EXPECT_TRUE(accounts.ApplyUpdates());
    EXPECT_EQ(accounts.RecordCount(), 2);
    EXPECT_EQ(accounts.ChangeCount(), 0);
}

// A walk switches the bound controls off on its own and they come back only when the event loop
// runs. Several walks in a row therefore do not make the views redraw in between.
TEST_F(DnDataSetTest, AWalkKeepsBoundViewsStillUntilTheEventLoopRuns)
{
    auto set = OpenBanks(-1);
    set->First();
    while (set->Fetch())
        EXPECT_TRUE(set->ctClientDataSet1->ControlsDisabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(set->ctClientDataSet1->ControlsDisabled());
    // Switched off by hand, the controls come back at once when switched on by hand, even though a
    // walk took place in between. The event loop that runs later must not upset that state.
    set->SetControlsEnabled(false);
    set->First();
    set->Fetch();
    set->SetControlsEnabled(true);
    EXPECT_FALSE(set->ctClientDataSet1->ControlsDisabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(set->ctClientDataSet1->ControlsDisabled());
}

TEST_F(DnDataSetTest, ARefusedSavingKeepsEveryChangeAndNamesTheRecords)
{
    auto set = OpenBanks(-1);
    set->LocateRecord(QStringLiteral("_ID_"), Value(1));
    set->Edit();
    set->SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Первый")));
    // Record 1 is still being edited here and no Post was called: moving to another record posts
    // it. That is why two changes are counted below.
    set->LocateRecord(QStringLiteral("_ID_"), Value(2));
    set->Edit();
    set->SetFieldValue(QStringLiteral("НАИМЕНОВАНИЕ"), Value(QStringLiteral("Второй")));
    set->Post();
    // The refusal is keyed by the record's identifier, so record 1 would be accepted and only
    // record 2 fails.
    ctx.Db.Refuse.insert(2, {17, QStringLiteral("violation of FOREIGN KEY")});

    boxes->Queue(IDOK);
    EXPECT_FALSE(set->ApplyUpdates());
    ASSERT_EQ(boxes->Asked().size(), 1u);
    EXPECT_EQ(boxes->Asked()[0].Caption, QStringLiteral("Изменения не сохранены"));
    EXPECT_TRUE(boxes->Asked()[0].Text.startsWith(QStringLiteral("Не удалось записать информацию!")));
    EXPECT_TRUE(boxes->Asked()[0].Text.contains(QStringLiteral("ID_=2: violation of FOREIGN KEY")));
    EXPECT_EQ(set->ChangeCount(), 2);
    // A plain saving is all or nothing: the name of record 1 was acceptable but is rolled back
    // with the other, and both changes stay in the set.
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("DESCR_ = 'Первый'")).size(), 0u);
    EXPECT_EQ(ctx.Db.Rollbacks, 1);

    // With the cause gone, saving again sends the same two changes without the user entering
    // anything anew.
    ctx.Db.Refuse.clear();
    EXPECT_TRUE(set->ApplyUpdates());
    EXPECT_EQ(set->ChangeCount(), 0);
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("DESCR_ in ('Первый', 'Второй')")).size(), 2u);
}

TEST_F(DnDataSetTest, ForcedSavingWritesWhatIsAccepted)
{
    auto set = OpenBanks(-1);
    for (int id : {1, 2}) {
        set->LocateRecord(QStringLiteral("_ID_"), Value(id));
        set->Edit();
        set->SetFieldValue(QStringLiteral("_SUM_"), Value(99.0));
        set->Post();
    }
    ctx.Db.Refuse.insert(1, {17, QStringLiteral("refused")});
    // The argument forces the saving: record 2 is written, record 1 stays in the set as a change,
    // and no message is shown. The result is true even so, so a caller that must know whether
    // everything was written has to look at ChangeCount.
    EXPECT_TRUE(set->ApplyUpdates(true));
    EXPECT_TRUE(boxes->Asked().empty());
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("SUM_ = 99")).size(), 1u);
    EXPECT_EQ(set->ChangeCount(), 1);
}

TEST_F(DnDataSetTest, KeyViolationIsReportedOncePerRecordAndLogged)
{
    auto set = OpenBanks(-1);
    set->Insert();
    // The set was opened without an owner restriction, yet the number 3 of an existing bank is
    // accepted locally. Only the storage finds the duplicate, when the changes are sent.
    set->SetFieldValue(QStringLiteral("_ID_"), Value(3));
    set->Post();
    boxes->Queue(IDOK);
    boxes->Queue(IDOK);
    EXPECT_FALSE(set->ApplyUpdates());
    ASSERT_EQ(boxes->Asked().size(), 2u);
    EXPECT_EQ(boxes->Asked()[0].Text,
              QStringLiteral("Обнаружено дублирование ключевого поля таблицы \"SET0007\". \r\n"
                             "Необходимо выполнить проверку целостности системы.\r\n(Сервис -> Проверка целостности системы)"));
    EXPECT_EQ(boxes->Asked()[0].Flags, 64);
    EXPECT_TRUE(ctx.ErrorLog.contains(QStringLiteral("[9729; Key violation.]")));
}

TEST_F(DnDataSetTest, LoadErrorsAreRetriedAndIdMinusOneIsNeverSent)
{
    auto set = OpenBanks(-1);
    set->First();
    set->Fetch();
    set->Edit();
    set->SetFieldValue(QStringLiteral("_SUM_"), Value(1.0));
    set->Post();
    // The first sending fails with a load error and the set sends again by itself, so two sendings
    // are counted and no message box is needed.
    ctx.Db.LoadErrors = 1;
    EXPECT_TRUE(set->ApplyUpdates());
    EXPECT_EQ(ctx.Db.Sendings, 2);
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("SUM_ = 1")).size(), 1u);

    // A forced sending keeps what it wrote before the load error and sends the rest again.
    for (int id : {1, 2}) {
        set->LocateRecord(QStringLiteral("_ID_"), Value(id));
        set->Edit();
        set->SetFieldValue(QStringLiteral("_SUM_"), Value(3.0));
        set->Post();
    }
    ctx.Db.LoadErrors = 1;
    // Now the error comes after one record has gone through. Both banks must end up with 3 and no
    // change may remain: the one already written is kept and only the rest is sent again.
    ctx.Db.LoadErrorAfter = 1;
    EXPECT_TRUE(set->ApplyUpdates(true));
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("SUM_ = 3")).size(), 2u);
    EXPECT_EQ(set->ChangeCount(), 0);
    // Noted so that the next saving can be shown not to reach the storage at all.
    const int sent = ctx.Db.Sendings;

    set->Edit();
    // A record with the identifier -1 makes the saving fail before anything is sent, so the count
    // of sendings stays the same.
    set->SetFieldValue(QStringLiteral("_ID_"), Value(-1));
    set->Post();
    EXPECT_FALSE(set->ApplyUpdates());
    EXPECT_EQ(ctx.Db.Sendings, sent);
}

TEST_F(DnDataSetTest, MarkingAndDeletion)
{
    auto set = OpenBanks(-1);
    set->LocateRecord(QStringLiteral("_ID_"), Value(2));
    // "0" takes the deletion mark off and leaves the record in the set.
    EXPECT_TRUE(set->MarkDeleted(QStringLiteral("0")));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_DEL_")).toString(), QStringLiteral("0"));
    // With the second argument the record is removed instead of only marked: the set goes from
    // three records to two at once, and the database follows when the changes are saved.
    EXPECT_TRUE(set->MarkDeleted(QStringLiteral("1"), true));
    EXPECT_EQ(set->RecordCount(), 2);
    EXPECT_TRUE(set->ApplyUpdates());
    EXPECT_EQ(ctx.Db.Tables[QStringLiteral("SET0007")].Rows.size(), 2u);

    auto local = OpenBanks(0);
    // For owner 0 the selection is emptied in the set only. No change is left to be saved and the
    // database still has its two rows.
    EXPECT_TRUE(local->DeleteSelection());
    EXPECT_EQ(local->RecordCount(), 0);
    EXPECT_EQ(local->ChangeCount(), 0);
    EXPECT_EQ(ctx.Db.Tables[QStringLiteral("SET0007")].Rows.size(), 2u);

    auto other = OpenBanks(5);
    // For another owner the deletion goes straight to the database as one statement limited to
    // that owner, without ApplyUpdates. Bank 3 goes, and of the three rows at the start only bank
    // 1 is left.
    EXPECT_TRUE(other->DeleteSelection());
    EXPECT_TRUE(ctx.Db.Statements.contains(QStringLiteral("DELETE FROM SET0007 WHERE (connect_ = 5)")));
    EXPECT_EQ(ctx.Db.Tables[QStringLiteral("SET0007")].Rows.size(), 1u);
}

// ---- lookups and display values ----

TEST_F(DnDataSetTest, DisplayValuesFollowReferencePaths)
{
    auto set = OpenBanks(-1);
    set->LocateRecord(QStringLiteral("_ID_"), Value(1));
    // Each bracket goes one reference further: bank 1 has city 10, "Москва", whose country 100 is
    // "Россия". A path that ends in a reference shows the name of the record it points to.
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД")).toString(), QStringLiteral("Москва"));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД[СТРАНА]")).toString(), QStringLiteral("Россия"));
    // The third argument gives the identifier at the end of the path, 100, instead of the text
    // shown for it.
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД[СТРАНА]"), false, true).toInt(), 100);
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД[КОД]")).toString(), QStringLiteral("001"));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД[СТРАНА][КОД]")).toString(), QStringLiteral("RU"));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД[СТРАНА][НАИМЕНОВАНИЕ]")).toString(), QStringLiteral("Россия"));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД[СТРАНА][НАИМЕНОВАНИЕ]"), true).toString(), QStringLiteral("Россия"));
    // The name is not a reference, so the bracket after it has nothing to follow and the column's
    // own value is given.
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("НАИМЕНОВАНИЕ[ЧТО-ТО]")).toString(), QStringLiteral("Сбербанк"));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД[СТРАНА]"), true).toString(), QStringLiteral("Россия"));

    // The per-column lookup opened for one city reads the other one when asked for it.
    set->LocateRecord(QStringLiteral("_ID_"), Value(2));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД")).toString(), QStringLiteral("Казань"));
    // Bank 3 has 0 for its city: the display value is an empty text, not the city of the bank
    // shown before.
    set->LocateRecord(QStringLiteral("_ID_"), Value(3));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД")).toString(), QString());
    // The catalogue's PRESENT_ is "0" for the banks, which selects the code. A key the catalogue
    // does not have falls back to the name.
    EXPECT_EQ(LookupResultColumn(kBanks), QStringLiteral("CODE_"));
    EXPECT_EQ(LookupResultColumn(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")), QStringLiteral("DESCR_"));
}

TEST_F(DnDataSetTest, EnumerationsAreReadFromTheSharedTableOfTheirBook)
{
    auto set = OpenBanks(-1);
    set->LocateRecord(QStringLiteral("_ID_"), Value(1));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ЕДИНИЦА")).toString(), QStringLiteral("Килограмм"));
    // The key of the enumeration has been turned into the shared table SET0020 and the owner 4,
    // both taken from its catalogue row.
    EXPECT_TRUE(ctx.Db.Statements.contains(QStringLiteral("SELECT * FROM SET0020 WHERE ((ID_=501))  and (connect_ = 4)")));
    set->LocateRecord(QStringLiteral("_ID_"), Value(2));
    // Unit 502 exists in the shared table but belongs to owner 9, so the display value is empty
    // instead of the name of another book's entry.
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ЕДИНИЦА")).toString(), QString());
    // A whole-table lookup reads the book once and serves every row; an owner filter stays on it.
    QString key = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ");
    // The key goes in by pointer because the lookup may change it, so it is given anew before the
    // next call. The set read here stays under the name in the first argument and is looked up by
    // it below.
    EXPECT_EQ(set->LookupReferenceValue(QStringLiteral("_ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ"), QStringLiteral("_CODE_"), 500, true, &key).toString(),
              QStringLiteral("шт"));
    TDnDataSet* whole = set->FindLookupDataSet(QStringLiteral("_ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ"));
    ASSERT_NE(whole, nullptr);
    // The whole book is units 500 and 501; the foreign 502 is left out by the owner here as well.
    EXPECT_EQ(whole->RecordCount(), 2);
    set->FreeLookupDataSets();
    EXPECT_EQ(set->FindLookupDataSet(QStringLiteral("_IDUNIT_"), QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ")), nullptr);
    key = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ");
    // The last argument filters by the group column, which has no 77 in any row. Nothing found
    // gives null here, and the key is emptied.
    EXPECT_TRUE(set->LookupReferenceValue(QStringLiteral("_ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ"), QStringLiteral("_CODE_"), 500, true, &key, true, 77).isNull());
    EXPECT_TRUE(key.isEmpty());
}

TEST_F(DnDataSetTest, AFieldListOtherThanAllGivesTheStatementsFields)
{
    // Grid lookups are asked for, yet the set ends up with just the two fields of its list: code
    // and name fields are not added to a limited selection.
    TDnDataSet set(nullptr, kBanks, -1, true);
    set.FieldList = QStringLiteral("ID_,DESCR_");
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(ctx.Db.Statements.last(), QStringLiteral("SELECT ID_,DESCR_ FROM SET0007"));
    EXPECT_EQ(set.ctClientDataSet1->FieldCount(), 2);
    // The fields come from the statement and not from the dictionary, so they have no display
    // label.
    EXPECT_TRUE(set.ctClientDataSet1->FieldByName(u"DESCR_")->displayLabel.isEmpty());
    // Last and Prior update CurrentId without a walk. From record 3 one step back gives 2, and
    // from there two further steps cannot both succeed, as only record 1 is left.
    set.Last();
    EXPECT_EQ(set.CurrentId, 3);
    EXPECT_TRUE(set.Prior());
    EXPECT_EQ(set.CurrentId, 2);
    EXPECT_FALSE(set.Prior() && set.Prior());
}

TEST_F(DnDataSetTest, GridLookupsGiveCodeAndNameFields)
{
    auto set = OpenBanks(-1, true);
    // Each of the added fields is named by a prefix and the reference column, so IDCITY_ gets one
    // for the city's code and one for its name.
    ASSERT_NE(set->ctClientDataSet1->FindField(u"IDCODE_IDCITY_"), nullptr);
    ASSERT_NE(set->ctClientDataSet1->FindField(u"IDDESCR_IDCITY_"), nullptr);
    EXPECT_EQ(set->ctClientDataSet1->FindField(u"IDCODE_IDCITY_")->displayLabel, QStringLiteral("Код"));
    set->LocateRecord(QStringLiteral("_ID_"), Value(2));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_IDDESCR_IDCITY_")).toString(), QStringLiteral("Казань"));
    EXPECT_EQ(set->GetDisplayValue(QStringLiteral("ГОРОД")).toString(), QStringLiteral("Казань"));
    // IDCITY_ is marked as a default column, but with grid lookups its code and name fields take
    // its place.
    EXPECT_EQ(set->DefaultColumnsText(), QStringLiteral("[DESCR_=0][IDCODE_IDCITY_=0][IDDESCR_IDCITY_=0]"));
    set->LocateRecord(QStringLiteral("_ID_"), Value(1));
    // The marked columns follow in dictionary order, with the city as its name and the date as
    // day, month and year.
    EXPECT_EQ(set->JournalInfoText().toStdString(), "Сбербанк; Москва; 05.03.2024");
    set->LocateRecord(QStringLiteral("_ID_"), Value(2));
    // Bank 2 has no date. An empty column is left out together with its separator, so the text
    // does not end in a semicolon.
    EXPECT_EQ(set->JournalInfoText(), QStringLiteral("ВТБ; Казань"));
}

// ---- field objects ----

TEST_F(DnDataSetTest, FieldObjectsFromTheDictionary)
{
    auto set = OpenBanks(-1);
    cds::ClientDataSet* c = set->ctClientDataSet1;
    cds::Field* sum = c->FieldByName(u"SUM_");
    EXPECT_EQ(sum->DataType(), cds::FieldType::Float);
    EXPECT_EQ(sum->displayFormat, QStringLiteral("###,###,###,##0.00"));
    EXPECT_EQ(sum->editFormat, QStringLiteral("###,###,###,###.00"));
    // The limits follow from the column's width of 15: two decimals and the point leave 12 digits,
    // so the maximum is twelve nines. The minus sign takes one more place, so the minimum has
    // eleven.
    EXPECT_TRUE(sum->maxValue == Value(qint64(999999999999)));
    EXPECT_TRUE(sum->minValue == Value(qint64(-99999999999)));
    EXPECT_EQ(sum->displayLabel, QStringLiteral("СУММА"));
    EXPECT_EQ(c->FieldByName(u"QTY_")->DataType(), cds::FieldType::Integer);  // 9 positions, InterBase
    EXPECT_EQ(c->FieldByName(u"DATE_")->DataType(), cds::FieldType::DateTime);
    EXPECT_EQ(c->FieldByName(u"DATE_")->editMask, QStringLiteral("!99/99/9999;1; "));
    EXPECT_EQ(c->FieldByName(u"QTY_")->validChars, QStringLiteral("-0123456789"));

    set->LocateRecord(QStringLiteral("_ID_"), Value(2));
    // What is shown and what is stored differ: the mark is displayed as "[ x ]", while its value
    // and, further down, its edit text are "1".
    EXPECT_EQ(c->FieldByName(u"DEL_")->DisplayText(), QStringLiteral("[ x ]"));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_DEL_")).toString(), QStringLiteral("1"));
    set->Edit();
    // SetText goes through the rules for typed input: the blanks around the 7 are removed and the
    // code is padded to five places.
    c->FieldByName(u"CODE_")->SetText(QStringLiteral(" 7 "));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_CODE_")).toString(), QStringLiteral("    7"));
    // The blank between the digit groups is dropped, so a number typed with separators is still
    // read as 1234.
    c->FieldByName(u"QTY_")->SetText(QStringLiteral("1 234"));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_QTY_")).toInt(), 1234);
    c->FieldByName(u"UPRLVL_")->SetValue(Value(QStringLiteral("2")));
    EXPECT_EQ(c->FieldByName(u"UPRLVL_")->DisplayText(), QStringLiteral("Участок"));
    // This is the date mask with nothing typed in. It clears the field without a message, unlike
    // the impossible 31 February below.
    c->FieldByName(u"DATE_")->SetText(QStringLiteral("  .  .    "));
    EXPECT_TRUE(c->FieldByName(u"DATE_")->IsNull());
    boxes->Queue(IDOK);
    c->FieldByName(u"DATE_")->SetText(QStringLiteral("31.02.2024"));
    ASSERT_EQ(boxes->Asked().size(), 1u);
    EXPECT_EQ(boxes->Asked()[0].Text, QStringLiteral("Не верно задана дата!"));
    EXPECT_EQ(set->PadValue(QStringLiteral("КОД"), QStringLiteral("12")), QStringLiteral("   12"));
    // SetValue stores the text as it is, without padding; PadFieldValue brings the stored "42" to
    // five places afterwards.
    c->FieldByName(u"CODE_")->SetValue(Value(QStringLiteral("42")));
    set->PadFieldValue(QStringLiteral("КОД"));
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("КОД")).toString(), QStringLiteral("   42"));
    c->FieldByName(u"ZAPERIOD_")->SetValue(Value(QDate(2024, 7, 15)));
    // This column stands for a period, so the day is kept in the value but not shown. Once cleared
    // it shows an empty text, not a month of 1899.
    EXPECT_EQ(c->FieldByName(u"ZAPERIOD_")->DisplayText(), QStringLiteral("07.2024"));
    c->FieldByName(u"ZAPERIOD_")->Clear();
    EXPECT_EQ(c->FieldByName(u"ZAPERIOD_")->DisplayText(), QString());
    EXPECT_EQ(c->FieldByName(u"STRNOM_")->editMask, QStringLiteral("!ccc-ccc-ccc cc;1; "));
    EXPECT_EQ(c->FieldByName(u"DOCTIME_")->editMask, QStringLiteral("!99:99:99;1; "));
    EXPECT_EQ(c->FieldByName(u"DEL_")->EditText(), QStringLiteral("1"));
    // The name is not marked for padding, so the value comes back unchanged.
    EXPECT_EQ(set->PadValue(QStringLiteral("НАИМЕНОВАНИЕ"), QStringLiteral("12")), QStringLiteral("12"));
    // The record has been in edit state since the texts were set; the values put in are dropped
    // here and not posted.
    set->ctClientDataSet1->Cancel();
}

TEST_F(DnDataSetTest, NumericFieldsOfADbaseConfiguration)
{
    // The storage kind has to be set before the data set is built, because it affects which field
    // types the set creates.
    ctx.Kind = QStringLiteral("DBF");
    ctx.AddTable(QStringLiteral("РЕГИСТР.ЧИСЛА"), QStringLiteral("REG0001"), 40);
    auto big = Col("TXT_", "C", 987, 0, "ТЕКСТ");
    // Widths next to each other on purpose: with dBASE a whole number of 4 positions becomes an
    // integer field and one of 5 a float, whereas nine positions still gave an integer with
    // InterBase.
    ctx.AddColumns(40, {Col("ID_", "N", 4, 0, "ИД"), Col("N5_", "N", 5, 0, "ПЯТЬ"), Col("N42_", "N", 4, 2, "ДРОБЬ"), big});
    ctx.CreateDbTable(QStringLiteral("REG0001"), 40, {{1, 2.0, 1.5, QString()}});
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.ЧИСЛА"));
    ASSERT_TRUE(set.Open());
    cds::Field* id = set.ctClientDataSet1->FieldByName(u"ID_");
    EXPECT_EQ(id->DataType(), cds::FieldType::Integer);
    // Four positions hold 9999 at most, and -999 at least because the sign takes one of them.
    EXPECT_TRUE(id->maxValue == Value(9999));
    EXPECT_TRUE(id->minValue == Value(-999));
    EXPECT_EQ(set.ctClientDataSet1->FieldByName(u"N5_")->DataType(), cds::FieldType::Float);
    EXPECT_EQ(set.ctClientDataSet1->FieldByName(u"TXT_")->Size(), 4096);
    // Four positions less two decimals and the point leave one digit and no room for a sign, so no
    // minimum is set.
    EXPECT_TRUE(set.ctClientDataSet1->FieldByName(u"N42_")->minValue.isNull());
}

// ---- client-data-set files ----

TEST_F(DnDataSetTest, FileTablesFilterByTheirCondition)
{
    ctx.AddTable(QStringLiteral("СИСТЕМНАЯ.ПОЛЬЗОВАТЕЛИ"), QStringLiteral("SYS0010"), 510, 1);
    ctx.AddColumns(510, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 10, 0, "КОД")});
    cds::DataPacket packet;
    packet.fields = {{QStringLiteral("ID_"), cds::FieldType::Integer}, {QStringLiteral("CODE_"), cds::FieldType::String, 10}};
    packet.rows = {{Value(1), Value(QStringLiteral("a"))}, {Value(2), Value(QStringLiteral("b"))}, {Value(3), Value(QStringLiteral("b"))}};
    // The file must be in place before the set is opened, since it takes the part the database
    // table has in the other tests.
    cds::WriteDataPacket(ctx.ProgramFolder() + QStringLiteral("SYS0010.CDS"), packet);

    TDnDataSet set(nullptr, QStringLiteral("СИСТЕМНАЯ.ПОЛЬЗОВАТЕЛИ"));
    EXPECT_EQ(set.StorageKind, QStringLiteral("CDS"));
    EXPECT_EQ(set.Connection, QStringLiteral("SYS"));
    // There is no statement to carry a condition for a file, so on opening it becomes the filter
    // of the client data set: two of the three rows have the code "b".
    set.AddCondition(QStringLiteral("CODE_ = 'b'"));
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.RecordCount(), 2);
    set.SetFilter(QStringLiteral("ID_ = 3"));
    // A filter set later is joined to the set's condition and does not replace it, so both must
    // hold and only row 3 is left.
    EXPECT_EQ(set.ctClientDataSet1->Filter(), QStringLiteral("(CODE_ = 'b')and((ID_ = 3))"));
    EXPECT_EQ(set.RecordCount(), 1);
    boxes->Queue(IDOK);
    // A filter that cannot be parsed is reported and leaves the set without any filtering, so
    // callers cannot count on the earlier filter still being there.
    set.SetFilter(QStringLiteral("ID_ = = 3"));
    EXPECT_TRUE(boxes->Asked().back().Text.startsWith(QStringLiteral("Неверно заданы условия фильтрации ")));
    EXPECT_FALSE(set.ctClientDataSet1->Filtered());

    // Saving writes the file.
    set.SetFilter(QString());
    set.LocateRecord(QStringLiteral("_ID_"), Value(2));
    // There is no Post after this edit: saving posts the open record first, and the new code is
    // found in the file.
    set.Edit();
    set.SetFieldValue(QStringLiteral("КОД"), Value(QStringLiteral("c")));
    EXPECT_TRUE(set.ApplyUpdates());
    const auto written = cds::ReadDataPacket(ctx.ProgramFolder() + QStringLiteral("SYS0010.CDS"));
    EXPECT_EQ(written.rows.at(1).at(1).toString(), QStringLiteral("c"));
}

// A new record of a file-kept set is edited where it was posted, whatever the set's filter: the
// selection of an element form ("ID_ = 0") and a list of another owner both keep it as the
// current record until the set is opened again, so that the edit after the post changes that
// record instead of adding a blank one, and the record keeps its owner.
TEST_F(DnDataSetTest, ANewRecordOfAFileSetStaysTheOneEditedUntilTheSetIsOpenedAgain)
{
    ctx.AddTable(QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"), QStringLiteral("SYS0002"), 502, 1);
    ctx.AddColumns(502, {Col("ID_", "N", 10, 0, "ИД"), Col("OWNER_", "N", 10, 0, "ТАБЛИЦА"),
                         Col("CODE_", "C", 10, 0, "КОД")});
    const QString file = ctx.ProgramFolder() + QStringLiteral("SYS0002.CDS");
    // ShownBefore is how many of the three file rows the selection passes: none has the identifier
    // 0, two have owner 5. PassesSelection tells whether the new record, with its owner, will
    // still be shown once the set is opened again.
    const struct
    {
        const char* Selection;
        int Owner;
        int ShownBefore;
        bool PassesSelection;
    } cases[] = {
        {"ID_ = 0", 5, 0, false},
        {"OWNER_ = 5", 9, 2, false},
        {"OWNER_ = 5", 5, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Selection) + " / owner " + std::to_string(c.Owner));
        // The file is written anew in each round because the round before saved a fourth row into
        // it.
        cds::DataPacket packet;
        packet.fields = {{QStringLiteral("ID_"), cds::FieldType::Integer},
                         {QStringLiteral("OWNER_"), cds::FieldType::Integer},
                         {QStringLiteral("CODE_"), cds::FieldType::String, 10}};
        packet.rows = {{Value(1), Value(5), Value(QStringLiteral("001"))},
                       {Value(2), Value(5), Value(QStringLiteral("002"))},
                       {Value(3), Value(9), Value(QStringLiteral("001"))}};
        cds::WriteDataPacket(file, packet);
        // New records of this table are numbered on from this counter, so the inserted one gets
        // 101 in every round.
        ctx.Dict.ColumnsTag = 100;

        TDnDataSet set(nullptr, QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"));
        ASSERT_EQ(set.StorageKind, QStringLiteral("CDS"));
        set.AddCondition(QString::fromUtf8(c.Selection));
        ASSERT_TRUE(set.Open());
        ASSERT_EQ(set.RecordCount(), c.ShownBefore);
        // Kept for comparison, because while the new record is held in the set the filter may
        // differ from the selection.
        const QString selection = set.ctClientDataSet1->Filter();

        // Inserted with its owner and numbered by the post.
        ASSERT_TRUE(set.Insert());
        set.SetFieldValue(QStringLiteral("_OWNER_"), Value(c.Owner));
        set.SetFieldValue(QStringLiteral("_CODE_"), Value(QStringLiteral("new")));
        ASSERT_TRUE(set.Post());
        // The count grows by one even when the record does not pass the selection; without that,
        // the post would make it vanish from the set.
        EXPECT_EQ(set.RecordCount(), c.ShownBefore + 1);
        EXPECT_EQ(set.GetFieldValue(QStringLiteral("_ID_")).toInt(), 101);

        // The edit that follows changes that record.
        ASSERT_TRUE(set.Edit());
        // Edit on an empty client data set starts a new record instead. With the selection "ID_ =
        // 0" that would happen if the posted record had been filtered away, so the state must be
        // Edit and not Insert.
        EXPECT_EQ(set.ctClientDataSet1->State(), cds::DataSetState::Edit);
        set.SetFieldValue(QStringLiteral("_CODE_"), Value(QStringLiteral("typed")));
        ASSERT_TRUE(set.Post());
        // Inserting a record and then editing it is still one change, the insertion with its
        // latest values.
        EXPECT_EQ(set.ChangeCount(), 1);
        EXPECT_EQ(set.RecordCount(), c.ShownBefore + 1);
        EXPECT_EQ(set.GetFieldValue(QStringLiteral("_ID_")).toInt(), 101);

        // Saved: the file holds the old rows and this one; the record stays in the set.
        ASSERT_TRUE(set.ApplyUpdates());
        EXPECT_EQ(set.RecordCount(), c.ShownBefore + 1);
        ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), Value(101)));
        EXPECT_EQ(set.GetFieldValue(QStringLiteral("_CODE_")).toString(), QStringLiteral("typed"));
        const auto written = cds::ReadDataPacket(file);
        // Three old rows and the new one. A fifth row would mean that the edit had added a record
        // instead of changing the posted one.
        ASSERT_EQ(written.rows.size(), 4u);
        EXPECT_EQ(written.rows.at(3).at(0).toInt(), 101);
        EXPECT_EQ(written.rows.at(3).at(1).toInt(), c.Owner);
        EXPECT_EQ(written.rows.at(3).at(2).toString(), QStringLiteral("typed"));
        if (c.PassesSelection)
            EXPECT_EQ(set.ctClientDataSet1->Filter(), selection);

        // Opened again, the set shows what its selection passes.
        ASSERT_TRUE(set.Open());
        // Opening again ends the exception made for the new record: only the case that passes the
        // selection still counts it, and the filter is the selection's own again.
        EXPECT_EQ(set.RecordCount(), c.ShownBefore + (c.PassesSelection ? 1 : 0));
        EXPECT_EQ(set.ctClientDataSet1->Filter(), selection);
    }
}

// ---- the aggregate base ----

class TTestAggregate : public TCustomAggregate
{
public:
    using TCustomAggregate::TCustomAggregate;
    // Gives a single name; the set of print values also contains "ДокИсполнитель", which
    // CreatePrintValues adds itself.
    void DefinePrintValues(const QString&) override { CreatePrintValues({QStringLiteral("Сумма")}); }
};

TEST_F(DnDataSetTest, AggregateForwardsAndKeepsItsCondition)
{
    TTestAggregate agg;
    agg.TableKey = kBanks;
    // No data set exists yet, and one made later does not take this condition over. It has to be
    // set again after MainDataSet is assigned, or opening would read the banks of every owner.
    agg.SetCondition(QStringLiteral("(CONNECT_ = 0)"));
    agg.MainDataSet = TDnDataSet::CreateForTable(&agg, kBanks, -1);
    EXPECT_TRUE(agg.MainDataSet->AggregateCondition.isEmpty());  // made after SetCondition
    agg.SetCondition(QStringLiteral("(CONNECT_ = 0)"));
    ASSERT_TRUE(agg.Open());
    EXPECT_EQ(agg.MainDataSet->RecordCount(), 2);
    EXPECT_EQ(agg.GetCurrentItem(), 1);
    EXPECT_TRUE(agg.HasCurrentItem());
    ASSERT_TRUE(agg.LocateRecord(QStringLiteral("_ID_"), Value(2)));
    EXPECT_TRUE(agg.Undelete());
    EXPECT_EQ(agg.GetFieldValue(QStringLiteral("_DEL_")).toString(), QStringLiteral("0"));
    agg.Edit();
    // The note is null and an empty text is written. The set by itself would skip this as no
    // difference, but a write through the aggregate is stored all the same.
    EXPECT_TRUE(agg.SetFieldValue(QStringLiteral("_NOTE_"), Value(QString())));
    EXPECT_FALSE(agg.MainDataSet->ctClientDataSet1->FieldByName(u"NOTE_")->IsNull());
    agg.Post();

    ctx.Cached.insert(kBanks, catalogue);  // any cached set stands for the console's copy
    EXPECT_TRUE(agg.Save());
    EXPECT_EQ(ctx.Db.Select(QStringLiteral("SET0007"), QStringLiteral("ID_ = 2 and DEL_ = '0'")).size(), 1u);

    // The key alone is switched to the chart of accounts while the data stays that of the banks,
    // because Save decides by the key whether the chart has to be refreshed.
    agg.TableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    agg.Edit();
    agg.SetFieldValue(QStringLiteral("_SUM_"), Value(5.0));
    // While the program is closing, saving still succeeds but the chart is not refreshed. The same
    // saving with the flag off leaves exactly one refresh in the list.
    ctx.Exit = true;
    EXPECT_TRUE(agg.Save());
    EXPECT_TRUE(ctx.Refreshed.isEmpty());
    ctx.Exit = false;
    agg.Edit();
    agg.SetFieldValue(QStringLiteral("_SUM_"), Value(6.0));
    EXPECT_TRUE(agg.Save());
    EXPECT_EQ(ctx.Refreshed, QStringList{QStringLiteral("chart")});
}

TEST_F(DnDataSetTest, NamedValuesAreMadeOnce)
{
    TTestAggregate agg;
    agg.DefinePrintValues(QString());
    // The values exist already, so this second call must add nothing: "Другое" does not appear in
    // the list below.
    agg.CreatePrintValues({QStringLiteral("Другое")});
    ASSERT_NE(agg.PrintValues, nullptr);
    QStringList kinds;
    for (agg.PrintValues->First(); !agg.PrintValues->Eof(); agg.PrintValues->Next())
        kinds << agg.PrintValues->FieldByName(u"KIND")->AsString();
    // The order comes from the index on KIND and not from the order of creation.
    EXPECT_EQ(kinds.join(QLatin1Char('|')), QStringLiteral("ДокИсполнитель|Сумма"));
    EXPECT_EQ(agg.PrintValues->FieldByName(u"KIND")->Size(), 30);
    EXPECT_EQ(agg.PrintValues->FieldByName(u"VALUE")->Size(), 1000);
    EXPECT_EQ(agg.PrintValues->IndexFieldNames(), QStringLiteral("KIND"));
    agg.PrintValues->Locate(QStringLiteral("KIND"), {Value(QStringLiteral("Сумма"))});
    // A created value has its name but no content until something fills it in.
    EXPECT_TRUE(agg.PrintValues->FieldByName(u"VALUE")->IsNull());
}

TEST_F(DnDataSetTest, CopyRecordToAnotherSet)
{
    TTestAggregate agg;
    auto source = OpenBanks(-1);
    auto target = OpenBanks(0);
    source->LocateRecord(QStringLiteral("_ID_"), Value(3));
    // The copied bank belongs to owner 5 and does not pass this filter, so the copy has to work
    // although the new record is out of sight at once.
    target->SetFilter(QStringLiteral("CONNECT_ = 0"));
    EXPECT_TRUE(agg.CopyRecordTo(source.get(), target.get(), true));
    // The filter is still on after copying and hides the record: one change is waiting while the
    // count remains two. Only after the filter is taken off can the copy be found under its old
    // identifier 3.
    EXPECT_TRUE(target->ctClientDataSet1->Filtered());
    EXPECT_EQ(target->ChangeCount(), 1);
    EXPECT_EQ(target->RecordCount(), 2);  // the copy does not pass the filter
    target->SetFilter(QString());
    ASSERT_TRUE(target->LocateRecord(QStringLiteral("_ID_"), Value(3)));
    EXPECT_EQ(target->GetFieldValue(QStringLiteral("_DESCR_")).toString(), QStringLiteral("Чужой"));
}

} // namespace
