// TDnDataSet: descriptions, file mode, copying records, the console's transaction, the table
// lock of dBASE configurations and the refreshes after an aggregate's saving.
// The number of analytic levels the forms read from the general options.
#include "DataFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnCustomAggregate.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uCdsFile.h"
#include "platform/dbase/uDbfOfdLock.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace DataFixture;
using cds::Value;

namespace tDnDataSetMore {

// Exercises TDnDataSet and the aggregates built on it against a test context that holds the
// dictionary, the database rows, the options and the console's cached sets. The context also
// records what was asked of it: statements, sendings, messages, status texts and refreshes, and
// many checks read those records instead of the data. Tests change context fields such as Kind,
// Files, Snapshot or InTr to select a mode, in several cases before the data set is built.
// Refusals are arranged per record identifier through Db.Refuse.
const QString kEntries = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");

class DnDataSetMore : public ::testing::Test
{
protected:
    // Describes two tables and fills them: the entries under number 20 and the chart of accounts,
    // which IDACCBS_ refers to, under number 3. The same numbers are the keys of ctx.Generators.
    void SetUp() override
    {
        boxes = NewMessageBoxes();
        ctx.AddTable(kEntries, QStringLiteral("JURN0002"), 20);
        auto acc = Col("IDACCBS_", "N", 10, 0, "СЧЕТ", QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
        auto sum = Col("SUM_", "N", 15, 2, "СУММА");
        // This default and the two below are checked by DefaultsOfNewRecordsAndOnDemand; the
        // quoted empty text must give an empty value that is not null.
        sum.DefValue_ = QStringLiteral("5");
        auto descr = Col("DESCR_", "C", 40, 0, "СОДЕРЖАНИЕ");
        descr.DefValue_ = QStringLiteral("''");
        auto date = Col("DATE_", "D", 8, 0, "ДАТА");
        date.DefValue_ = QStringLiteral("01.02.2024");
        // The order matters, because CreateDbTable below gives its row values by position. The
        // first entry reads as ID_ 1, CONNECT_ 7, IDACCBS_ 101, IDANL1BS_ 5, IDACCKS_ 102, SUM_ 10
        // and its DESCR_; the last three columns are given no value.
        ctx.AddColumns(20, {Col("ID_", "N", 10, 0, "ИД"), Col("CONNECT_", "N", 10, 0, "ДОКУМЕНТ"), acc,
                            Col("IDANL1BS_", "N", 10, 0, "АНАЛИТИКА"), Col("IDACCKS_", "N", 10, 0, "КОРСЧЕТ"),
                            sum, descr, Col("IDURL_", "N", 10, 0, "ЮРЛИЦО"), Col("IDUSER_", "N", 10, 0, "ПОЛЬЗОВАТЕЛЬ"), date});
        ctx.AddTable(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), QStringLiteral("SET0003"), 3);
        ctx.AddColumns(3, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 10, 0, "КОД"),
                           Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ"),
                           Col("NOUSE_", "L", 1, 0, "НЕ ИСПОЛЬЗУЕТСЯ"), Col("IDSC1_", "N", 10, 0, "СУБКОНТО1")});
        // The final 60 is IDSC1_, the kind of analytics of account 101.
        // JournalInformationNamesTheAnalyticsOfTheAccount follows it to a catalogue row with that
        // identifier.
        ctx.CreateDbTable(QStringLiteral("SET0003"), 3, {{101, " 01", "Основные средства", 0, "0", 60}});
        // The second entry uses account 103, which the chart does not contain; the journal
        // information test relies on that.
        ctx.CreateDbTable(QStringLiteral("JURN0002"), 20,
                          {{1, 7, 101, 5, 102, 10.0, "Первая"}, {2, 7, 103, 6, 104, 20.0, "Вторая"}});
    }
    void TearDown() override
    {
        boxes->DiscardPending();
        boxes.reset();
    }

    // Owner -1 reads entries of all documents. Both stored entries belong to document 7, so
    // Entries(7) starts with the same two records.
    std::unique_ptr<TDnDataSet> Entries(int connectId = -1)
    {
        auto set = std::make_unique<TDnDataSet>(nullptr, kEntries, connectId);
        EXPECT_TRUE(set->Open());
        return set;
    }

    TTestContext ctx;
    // Declared after ctx so that it is destroyed first, while the context it refers to still
    // exists.
    TContextScope scope{&ctx};
    std::unique_ptr<TScriptedMessageBoxes> boxes;
};

// Properties are asked for by the dictionary's name and the column's name. An unknown property or
// column gives an empty text, not an error.
TEST_F(DnDataSetMore, DescriptionsAndTheirProperties)
{
    TDnDataSet set(nullptr, kEntries);
    EXPECT_EQ(set.GetFieldProperty(QStringLiteral("KIND"), QStringLiteral("SUM_")), QStringLiteral("СУММА"));
    EXPECT_EQ(set.GetFieldProperty(QStringLiteral("FIELD_DEC"), QStringLiteral("SUM_")), QStringLiteral("2"));
    EXPECT_EQ(set.GetFieldProperty(QStringLiteral("TYPETXT"), QStringLiteral("IDACCBS_")), QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    EXPECT_EQ(set.GetFieldProperty(QStringLiteral("NOTHING"), QStringLiteral("SUM_")), QString());
    EXPECT_EQ(set.GetFieldProperty(QStringLiteral("KIND"), QStringLiteral("NOPE_")), QString());
    EXPECT_TRUE(set.SetFieldReference(QStringLiteral("IDANL1BS_"), QStringLiteral("СПРАВОЧНИК.БАНКИ")));
    EXPECT_EQ(set.GetFieldProperty(QStringLiteral("TYPETXT"), QStringLiteral("IDANL1BS_")), QStringLiteral("СПРАВОЧНИК.БАНКИ"));
    // An empty reference is accepted for a known column and leaves its IsColumn at "0"; an unknown
    // column makes the call return false.
    EXPECT_TRUE(set.SetFieldReference(QStringLiteral("IDACCBS_"), QString()));
    EXPECT_EQ(set.Columns.FindByName(QStringLiteral("IDACCBS_"))->IsColumn, QStringLiteral("0"));
    EXPECT_FALSE(set.SetFieldReference(QStringLiteral("NOPE_"), QString()));
}

// For a table the dictionary does not describe, the descriptions are derived from the client data
// set's fields: names go to upper case and an integer field becomes type "N" with the default "0".
TEST_F(DnDataSetMore, WorkTableDescriptionsFromItsFields)
{
    TDnDataSet set(nullptr, kEntries);
    set.ctClientDataSet1->SetFieldDefs({{QStringLiteral("name"), cds::FieldType::String, 12},
                                        {QStringLiteral("N_"), cds::FieldType::Integer},
                                        {QStringLiteral("S_"), cds::FieldType::Float},
                                        {QStringLiteral("D_"), cds::FieldType::Date}});
    set.LoadStructureFromFieldDefs();
    ASSERT_EQ(set.Columns.size(), 4);
    EXPECT_EQ(set.Columns[0].Field_Name, QStringLiteral("NAME"));
    EXPECT_EQ(set.Columns[0].Field_Len, 12);
    EXPECT_EQ(set.Columns[1].Field_Type, QStringLiteral("N"));
    EXPECT_EQ(set.Columns[1].DefValue, QStringLiteral("0"));
    EXPECT_EQ(set.Columns[2].Field_Dec, 2);
    // The two decimals assumed for a Float field are also written back into the field definitions,
    // so the descriptions and the fields agree.
    EXPECT_EQ(set.ctClientDataSet1->GetFieldDefs()[2].precision, 2);
    EXPECT_EQ(set.Columns[3].Field_Type, QStringLiteral("D"));
    EXPECT_EQ(set.FieldNameByKey(QStringLiteral("_S_")), QStringLiteral("S_"));
}

TEST_F(DnDataSetMore, FileModeReadsTheFolderAndListsMissingLookupFiles)
{
    // Set before the data set is built, since FileMode and StorageKind are checked right after
    // construction.
    ctx.Files = true;
    TDnDataSet set(nullptr, kEntries, -1, false, true);
    EXPECT_TRUE(set.FileMode);
    EXPECT_EQ(set.StorageKind, QStringLiteral("CDS"));
    ASSERT_TRUE(set.LookupDataSets);
    cds::DataPacket packet;
    // The fields follow the order of the dictionary's columns, and the row below gives its values
    // in the same order.
    packet.fields = {{QStringLiteral("ID_"), cds::FieldType::Integer}, {QStringLiteral("CONNECT_"), cds::FieldType::Integer},
                     {QStringLiteral("IDACCBS_"), cds::FieldType::Integer}, {QStringLiteral("IDANL1BS_"), cds::FieldType::Integer},
                     {QStringLiteral("IDACCKS_"), cds::FieldType::Integer}, {QStringLiteral("SUM_"), cds::FieldType::Float},
                     {QStringLiteral("DESCR_"), cds::FieldType::String, 40}, {QStringLiteral("IDURL_"), cds::FieldType::Integer},
                     {QStringLiteral("IDUSER_"), cds::FieldType::Integer}, {QStringLiteral("DATE_"), cds::FieldType::Date}};
    packet.rows = {{Value(5), Value(1), Value(0), Value(0), Value(0), Value(1.5), Value(QStringLiteral("Из файла")), Value(),
                    Value(), Value()}};
    // The file name is in lower case while the table's code is in upper case, so finding it must
    // not depend on the case of letters.
    cds::WriteDataPacket(ctx.Folder.filePath(QStringLiteral("jurn0002.cds")), packet);
    // Choosing the folder also looks for the files of the lookup tables. IDACCBS_ refers to the
    // chart, whose SET0003.CDS is absent, hence the message; the set itself still opens.
    set.SetCdsFolder(ctx.Folder.path() + QLatin1Char('/'));
    EXPECT_TRUE(ctx.Messages.contains(QStringLiteral("[ЖУРНАЛ.ПРОВОДКИ] Не существует файла для коллекции SET0003.CDS")))
        << ctx.Messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(set.Open());
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.GetFieldValue(QStringLiteral("СОДЕРЖАНИЕ")).toString(), QStringLiteral("Из файла"));
    // Everything came from the file, so no statement may have reached the database.
    EXPECT_TRUE(ctx.Db.Statements.isEmpty());
}

TEST_F(DnDataSetMore, CopyMergeAndLocateOrAppend)
{
    auto source = Entries();
    auto target = Entries();
    // The index on the identifier is what lets the next copy notice that record 2 is already in
    // the target.
    target->SetIndexFields(QStringLiteral("_ID_"));
    source->LocateRecord(QStringLiteral("_ID_"), Value(2));
    // Copying with the identifier into a set indexed by it that holds it already copies nothing.
    EXPECT_TRUE(target->CopyRecordFrom(source.get(), false, true));
    EXPECT_EQ(target->ChangeCount(), 0);
    // Only the account groups asked for.
    target->LocateRecord(QStringLiteral("_ID_"), Value(1));
    // Writes into the current record 1 instead of adding one. Its account and analytics turn from
    // 101 and 5 into the source's 103 and 6, while the corresponding account 102 and the
    // description stay.
    EXPECT_TRUE(target->CopyRecordFrom(source.get(), false, false, true, true, false, false, false, true));
    EXPECT_EQ(target->GetFieldValue(QStringLiteral("_IDACCBS_")).toInt(), 103);
    EXPECT_EQ(target->GetFieldValue(QStringLiteral("_IDANL1BS_")).toInt(), 6);
    EXPECT_EQ(target->GetFieldValue(QStringLiteral("_IDACCKS_")).toInt(), 102);
    EXPECT_EQ(target->GetFieldValue(QStringLiteral("_DESCR_")).toString(), QStringLiteral("Первая"));
    // A new record without the source's identifier gets one of its own.
    EXPECT_TRUE(target->CopyRecordFrom(source.get()));
    // The sequence of table 20 was not set in this test, so its first number is 1; the source's
    // identifier is 2.
    EXPECT_EQ(target->GetFieldValue(QStringLiteral("_ID_")).toInt(), 1);
    EXPECT_EQ(target->GetFieldValue(QStringLiteral("_DESCR_")).toString(), QStringLiteral("Вторая"));

    source->Edit();
    source->SetFieldValue(QStringLiteral("_SUM_"), Value(99.0));
    source->Post();
    // The target stands on the record just copied, so the merge has to find the record to change
    // by the source's identifier: the new sum 99 is expected in record 2.
    EXPECT_TRUE(target->MergeRecordFrom(source.get()));
    ASSERT_TRUE(target->LocateRecord(QStringLiteral("_ID_"), Value(2)));
    EXPECT_DOUBLE_EQ(target->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 99.0);

    // False means that a matching record was found and nothing was added. The text matches
    // although it differs in the case of its first letter.
    EXPECT_FALSE(target->LocateOrAppend(QStringLiteral("DESCR_"), {Value(QStringLiteral("вторая"))}));
    const int before = target->RecordCount();
    // Several fields are separated by semicolons and take their values in the same order. No
    // record matches both, so one is appended with those values already filled in, and the result
    // is true.
    EXPECT_TRUE(target->LocateOrAppend(QStringLiteral("DESCR_;SUM_"), {Value(QStringLiteral("Третья")), Value(3.0)}));
    EXPECT_EQ(target->RecordCount(), before + 1);
    EXPECT_DOUBLE_EQ(target->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 3.0);
}

// The name of an analytic value is reached through several tables. Entry 1 has account 101, whose
// IDSC1_ is 60; catalogue row 60 names the table of counterparties, and row 5 there holds the name
// for IDANL1BS_ 5.
TEST_F(DnDataSetMore, JournalInformationNamesTheAnalyticsOfTheAccount)
{
    ctx.AddTable(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), QStringLiteral("SET0001"), 1);
    ctx.AddColumns(1, {Col("ID_", "N", 10, 0, "ИД"), Col("KIND_", "C", 60, 0, "ВИД"), Col("SKIND_", "C", 60, 0, "ОБЩАЯ"),
                       Col("PRESENT_", "L", 1, 0, "ПРЕДСТАВЛЕНИЕ"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});
    ctx.CreateDbTable(QStringLiteral("SET0001"), 1, {{60, "СПРАВОЧНИК.КОНТРАГЕНТЫ", QString(), "1", 0}});
    ctx.AddTable(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("SET0010"), 10);
    ctx.AddColumns(10, {Col("ID_", "N", 10, 0, "ИД"), Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ")});
    ctx.CreateDbTable(QStringLiteral("SET0010"), 10, {{5, "ООО Ромашка"}});
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), -1);
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1);
    ASSERT_TRUE(catalogue.Open());
    ASSERT_TRUE(chart.Open());
    // The chart and the catalogue are taken from the console's cached sets, so both must be open
    // and registered before the text is requested.
    ctx.Cached.insert(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), &catalogue);
    ctx.Cached.insert(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), &chart);

    TDnDataSet entries(nullptr, kEntries, -1);
    // The marks are set in a different order from the one expected in the text: the parts follow
    // the order of the columns, which puts the sum before the description.
    for (const char* column : {"IDANL1BS_", "DESCR_", "SUM_"})
        entries.Columns.FindByName(QString::fromLatin1(column))->IsJInfo = QStringLiteral("1");
    ASSERT_TRUE(entries.Open());
    ASSERT_TRUE(entries.LocateRecord(QStringLiteral("_ID_"), Value(1)));
    EXPECT_EQ(entries.JournalInfoText().toStdString(), "ООО Ромашка; 10; Первая");
    // An analytic value that the account does not know is shown as it is.
    ASSERT_TRUE(entries.LocateRecord(QStringLiteral("_ID_"), Value(2)));
    EXPECT_EQ(entries.JournalInfoText().toStdString(), "6; 20; Вторая");
    // The map holds plain pointers to the two local sets, so it is emptied before they go out of
    // scope.
    ctx.Cached.clear();
}

// Follows one new record through insertion, defaults on demand, posting, saving to a file and
// cancelling. IDURL_ is filled from the context's legal entity, not from a dictionary default.
TEST_F(DnDataSetMore, DefaultsOfNewRecordsAndOnDemand)
{
    ctx.LegalEntity = 8;
    ctx.UserId = 3;
    auto set = Entries();
    EXPECT_FALSE(set->HasChanges());
    ASSERT_TRUE(set->Insert());
    EXPECT_TRUE(set->HasChanges());
    // With true, only posted changes count: the inserted record is still being edited here, and
    // the same call returns true after Post below.
    EXPECT_FALSE(set->HasChanges(true));
    EXPECT_DOUBLE_EQ(set->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 5.0);
    EXPECT_FALSE(set->ctClientDataSet1->FieldByName(u"DESCR_")->IsNull());
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_IDURL_")).toInt(), 8);
    EXPECT_TRUE(set->ctClientDataSet1->FieldByName(u"IDUSER_")->IsNull());  // users not loaded
    EXPECT_EQ(set->GetFieldValue(QStringLiteral("_DATE_")).toDate(), QDate(2024, 2, 1));
    set->SetFieldValue(QStringLiteral("_SUM_"), Value(9.0));
    // With true, the other defaults are applied again, so the sum returns from 9 to 5, but the
    // date field is emptied instead of taking its default.
    set->ApplyDefaultValues(true);
    EXPECT_DOUBLE_EQ(set->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 5.0);
    EXPECT_TRUE(set->ctClientDataSet1->FieldByName(u"DATE_")->IsNull());
    ASSERT_TRUE(set->Post());
    EXPECT_TRUE(set->HasChanges(true));
    set->SaveToCdsFile();
    // The file holds the records as they stand in the set: the two loaded ones and the new one,
    // which has not been sent to the database.
    EXPECT_EQ(cds::ReadDataPacket(ctx.UserFolder() + QStringLiteral("JURN0002.cds")).rows.size(), 3u);
    set->Edit();
    set->SetFieldValue(QStringLiteral("_SUM_"), Value(1.0));
    // Drops the open edit and the posted insertion together, which leaves the two loaded records.
    set->CancelUpdates();
    EXPECT_FALSE(set->HasChanges());
    EXPECT_EQ(set->RecordCount(), 2);
}

// Covers GetCurrentItem before and after the main data set is closed. A closed set normally raises
// EAbort and leaves a line in the message log; with true the caller gets the last known
// identifier, 1, instead.
TEST_F(DnDataSetMore, CurrentItemOfAClosedSetStopsTheCallerSilently)
{
    class TItemAggregate : public TCustomAggregate
    {
    public:
        using TCustomAggregate::TCustomAggregate;
        void DefinePrintValues(const QString&) override {}
    } agg;
    agg.MainDataSet = TDnDataSet::CreateForTable(&agg, kEntries);
    ASSERT_TRUE(agg.Open());
    EXPECT_EQ(agg.GetCurrentItem(), 1);
    agg.MainDataSet->ctClientDataSet1->Close();
    EXPECT_THROW(agg.GetCurrentItem(), EAbort);
    EXPECT_TRUE(ctx.Messages.contains(QStringLiteral("Abort on CurrentItem!")));
    EXPECT_EQ(agg.GetCurrentItem(true), 1);
}

// The log is flushed once it holds more than 30 changes. The loop calls FlushChanges with 0 to 30
// changes waiting and nothing is sent; the call after it finds 31 and writes them all.
// FlushChanges returns true in both situations.
TEST_F(DnDataSetMore, FlushWritesOnlyLongChangeLogs)
{
    // New identifiers start at 101 and so cannot meet those of the stored entries 1 and 2.
    ctx.Generators[20] = 100;
    auto set = Entries(7);
    for (int i = 0; i < 31; ++i) {
        EXPECT_TRUE(set->FlushChanges());
        set->Insert();
        set->SetFieldValue(QStringLiteral("_CONNECT_"), Value(7));
        set->Post();
    }
    EXPECT_EQ(set->ChangeCount(), 31);
    EXPECT_EQ(ctx.Db.Sendings, 0);
    EXPECT_TRUE(set->FlushChanges());
    EXPECT_EQ(set->ChangeCount(), 0);
    // The status line shows the text during the writing and is cleared afterwards; the calls that
    // sent nothing left no trace here.
    EXPECT_EQ(ctx.Status, (QStringList{QStringLiteral("[Изменения записываются на диск...]"), QString()}));
}

// When the console has a transaction open, the refusal is reported to the context as a failed
// transaction and no message box appears, since the outcome is the console's to handle.
TEST_F(DnDataSetMore, InsideTheConsolesTransactionARefusalFailsItSilently)
{
    ctx.InTr = true;
    auto set = Entries();
    set->LocateRecord(QStringLiteral("_ID_"), Value(1));
    set->Edit();
    set->SetFieldValue(QStringLiteral("_SUM_"), Value(5.0));
    set->Post();
    // The key is the identifier of the record to refuse, followed by the error's code and text.
    ctx.Db.Refuse.insert(1, {3, QStringLiteral("no")});
    EXPECT_FALSE(set->ApplyUpdates());
    EXPECT_EQ(ctx.TransactionFailures, 1);
    EXPECT_TRUE(boxes->Asked().empty());
    ctx.Db.Refuse.clear();
    // The refused change stayed in the log, so a second call sends it again once the refusal is
    // lifted.
    EXPECT_TRUE(set->ApplyUpdates());
    EXPECT_EQ(set->ChangeCount(), 0);
}

TEST_F(DnDataSetMore, DirectStatementsAndIndexes)
{
    auto indexed = Entries();
    // The first list gives the fields of each index, the second those sorted in descending order.
    // Index 1 therefore puts the sum 20 before 10, and First lands on record 2.
    indexed->DefineIndexes({QStringLiteral("DESCR_"), QStringLiteral("SUM_")}, {QString(), QStringLiteral("SUM_")});
    indexed->SelectIndex(1);
    indexed->First();
    indexed->Fetch();
    EXPECT_EQ(indexed->CurrentId, 2);
    // A number beyond the defined indexes is ignored and the selected index stays in force.
    indexed->SelectIndex(5);
    EXPECT_EQ(indexed->ctClientDataSet1->IndexName(), QStringLiteral("Index1"));
    EXPECT_TRUE(indexed->LocateRecord(QStringLiteral("_SUM_"), Value(10.0)));
    EXPECT_EQ(indexed->CurrentId, 1);
    indexed->SelectIndex(-1);
    // FindKey below searches by the fields of the current index, so the index has to be on DESCR_
    // before a description is looked up.
    indexed->SetIndexFields(QStringLiteral("_DESCR_"));
    EXPECT_TRUE(indexed->FindKey({Value(QStringLiteral("Вторая"))}));
    EXPECT_FALSE(indexed->FindKey({Value(QStringLiteral(""))}, true));

    auto set = Entries();
    EXPECT_TRUE(set->ExecSQL(QStringLiteral("DELETE FROM JURN0002 WHERE ID_ = 1")));
    EXPECT_EQ(set->RecordCount(), 1);  // refreshed: the statement names the table
    // A statement the database rejects is reported by the result, not by an exception.
    EXPECT_FALSE(set->ExecSQL(QStringLiteral("NOT A STATEMENT")));
    // A SELECT replaces the contents of the set, including its fields: two are left of the ten
    // described.
    EXPECT_TRUE(set->ExecSQL(QStringLiteral("SELECT ID_,DESCR_ FROM JURN0002")));
    EXPECT_EQ(set->ctClientDataSet1->FieldCount(), 2);
}

TEST_F(DnDataSetMore, TheTableLockOfDbaseConfigurationsExcludesOtherHolders)
{
    // Set before the two sets are built, as the path of the lock file is checked straight after.
    ctx.Kind = QStringLiteral("DBF");
    // Keeps the test quick, because the refused attempt below may wait until the time runs out.
    dbase::SetDbfLockTimeoutMs(50);
    TDnDataSet first(nullptr, kEntries);
    TDnDataSet second(nullptr, kEntries);
    EXPECT_EQ(first.LockFile, ctx.DataFolder() + QStringLiteral("JURN0002.LCK"));
    EXPECT_TRUE(first.LockTable());
    // Two data sets of the same process exclude each other as well, and the lock is free again as
    // soon as the first one lets it go.
    EXPECT_FALSE(second.LockTable());
    first.UnlockTable();
    EXPECT_TRUE(second.LockTable());
    second.UnlockTable();
    // The kind is read at each call: the same objects now both succeed, since this configuration
    // does not use the lock file to exclude others.
    ctx.Kind = QStringLiteral("INTERBASE");
    EXPECT_TRUE(first.LockTable());
    EXPECT_TRUE(second.LockTable());
}

// Needs no main data set: RefreshCachedDataSets works here from TableKey and the context alone.
class TRefreshAggregate : public TCustomAggregate
{
public:
    using TCustomAggregate::TCustomAggregate;
    void DefinePrintValues(const QString&) override {}
};

TEST_F(DnDataSetMore, SavingAnAggregateRefreshesTheConsolesCopies)
{
    // The field refreshed lists the expected refreshes joined by a vertical bar, in order. With
    // tax accounting on, one saving can cause two: the expense kinds refresh the tax data and then
    // their analytics. The counterparties cause none, although the banks do.
    struct Case { const char* key; bool tax; const char* refreshed; };
    const Case cases[] = {
        {"СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ", false, "chart"},
        {"СПРАВОЧНИК.ДОКУМЕНТЫ", false, "documents"},
        {"СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ", false, "prices"},
        {"СПРАВОЧНИК.БАНКИ", false, ""},
        {"СПРАВОЧНИК.БАНКИ", true, "analytics СПРАВОЧНИК.БАНКИ"},
        {"СПРАВОЧНИК.КОНТРАГЕНТЫ", true, ""},
        {"СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ", true, "tax|analytics СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"},
    };
    for (const auto& c : cases) {
        // The record of refreshes accumulates in the shared context, so it is emptied for each
        // case.
        ctx.Refreshed.clear();
        ctx.Tax = c.tax;
        TRefreshAggregate agg;
        agg.TableKey = QString::fromUtf8(c.key);
        agg.RefreshCachedDataSets();
        EXPECT_EQ(ctx.Refreshed.join(QLatin1Char('|')), QString::fromUtf8(c.refreshed)) << c.key;
    }
    // A cached set of the saved table is refreshed; the currencies twice.
    auto cached = Entries();
    // The set reads the journal entries but is registered under the currencies' key; it is found
    // by that key, and its two refreshes show up as two more statements.
    ctx.Cached.insert(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), cached.get());
    const auto before = ctx.Db.Statements.size();
    TRefreshAggregate currencies;
    currencies.TableKey = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    currencies.RefreshCachedDataSets();
    EXPECT_EQ(ctx.Db.Statements.size(), before + 2);
}

// While the console reads the chart from its copy in the user's folder, an account written through
// a data set of the chart goes into the chart's table with an identifier of its sequence, and the
// copy takes it; a refused saving leaves both as they were.
TEST_F(DnDataSetMore, TheChartReadFromItsCopyIsSavedIntoTheDatabase)
{
    const QString chartKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ");
    // The user's folder has to exist before the copy is written into it.
    ASSERT_TRUE(QDir().mkpath(ctx.UserFolder()));
    {
        // Built while Snapshot is still off, so it reads the database and can write the first
        // copy. The block ends it before the mode changes.
        TDnDataSet live(nullptr, chartKey);
        ASSERT_TRUE(live.Open());
        live.SaveToCdsFile();
    }
    ctx.Snapshot = true;
    // The next account takes 501, and the one after it, which is refused below, takes 502.
    ctx.Generators[3] = 500;
    // Opens a new set on each call, so the answer comes from the copy as saved and not from a set
    // that a test step still holds. Gives code and description joined by a bar, or an empty text
    // if the account is absent.
    auto copyHolds = [&](int id) {
        TDnDataSet copy(nullptr, chartKey);
        EXPECT_TRUE(copy.Open());
        return copy.LocateRecord(QStringLiteral("_ID_"), Value(id), true)
                   ? copy.GetFieldValue(QStringLiteral("_CODE_")).toString() + QLatin1Char('|') +
                         copy.GetFieldValue(QStringLiteral("_DESCR_")).toString()
                   : QString();
    };
    // Reads the database rows directly, past TDnDataSet, and gives the same form as copyHolds so
    // that both sides can be compared with one expected text.
    auto stored = [&](int id) {
        const auto rows = ctx.Db.Select(QStringLiteral("SET0003"), QStringLiteral("ID_ = %1").arg(id));
        const TTable& t = ctx.Db.Tables[QStringLiteral("SET0003")];
        return rows.empty() ? QString()
                            : rows[0][t.Column(QStringLiteral("CODE_"))].toString() + QLatin1Char('|') +
                                  rows[0][t.Column(QStringLiteral("DESCR_"))].toString();
    };
    // Makes sure that the copy was written and can be read before the changes are tested.
    ASSERT_EQ(copyHolds(101), QStringLiteral(" 01|Основные средства"));

    // A new account, selected by "ID_ = 0" as a new element is.
    {
        TDnDataSet set(nullptr, chartKey);
        EXPECT_TRUE(set.ChartSnapshot);
        EXPECT_EQ(set.StorageKind, QStringLiteral("CDS"));
        // No account has the identifier 0, so the set opens empty. The saving must then add the
        // account to the whole copy and not replace the copy with the few records selected here.
        set.AddCondition(QStringLiteral("ID_ = 0"), true);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.Insert());
        set.SetFieldValue(QStringLiteral("_CODE_"), Value(QStringLiteral(" 02")));
        set.SetFieldValue(QStringLiteral("_DESCR_"), Value(QStringLiteral("Амортизация")));
        set.SetFieldValue(QStringLiteral("_NOUSE_"), Value(QStringLiteral("0")));   // the dictionary's default
        ASSERT_TRUE(set.Post());
        ASSERT_TRUE(set.ApplyUpdates(false));
        EXPECT_EQ(set.GetFieldValue(QStringLiteral("_ID_")).toInt(), 501);
    }
    EXPECT_EQ(stored(501), QStringLiteral(" 02|Амортизация"));
    EXPECT_EQ(copyHolds(501), QStringLiteral(" 02|Амортизация"));
    EXPECT_EQ(stored(0), QString()) << "no account without an identifier";

    // A change of an account there is.
    {
        TDnDataSet set(nullptr, chartKey);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.LocateRecord(QStringLiteral("_ID_"), Value(101), true));
        // There is no Post after this edit; ApplyUpdates has to post the open record before it
        // sends the change.
        set.Edit();
        set.SetFieldValue(QStringLiteral("_DESCR_"), Value(QStringLiteral("ОС")));
        ASSERT_TRUE(set.ApplyUpdates(false));
    }
    EXPECT_EQ(stored(101), QStringLiteral(" 01|ОС"));
    EXPECT_EQ(copyHolds(101), QStringLiteral(" 01|ОС"));

    // Refused by the database: the error is told, nothing is written anywhere, the change is kept.
    ctx.Db.Refuse.insert(502, {17, QStringLiteral("refused")});
    {
        TDnDataSet set(nullptr, chartKey);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.Insert());
        set.SetFieldValue(QStringLiteral("_CODE_"), Value(QStringLiteral(" 03")));
        ASSERT_TRUE(set.Post());
        // The answer must be waiting before the saving, because the message box appears inside
        // ApplyUpdates.
        boxes->Queue(IDOK);
        EXPECT_FALSE(set.ApplyUpdates(false));
        ASSERT_EQ(boxes->Asked().size(), 1u);
        EXPECT_EQ(boxes->Asked()[0].Caption, QStringLiteral("Изменения не сохранены"));
        // The refused insertion stays in the log, so the user could correct it and save again; it
        // is then discarded by CancelUpdates.
        EXPECT_EQ(set.ChangeCount(), 1);
        set.CancelUpdates();
    }
    // Neither side may hold the account: the copy takes a change only when the database has
    // accepted it.
    EXPECT_EQ(stored(502), QString());
    EXPECT_EQ(copyHolds(502), QString());
}

// The number of analytic levels in use, as every form with analytics reads it: the option as a
// whole number from 1 to 5; not set (a stored option reads 0 then), not a number or no context at
// all means all five levels, a negative number none.
TEST(AnalyticLevels, ReadTheOptionWithinZeroToFive)
{
    struct TCase { const char* Option; int Levels; };
    // A number above the range is cut to 5, so "7" gives 5, and one below zero gives 0. "2.5" is
    // not a whole number and gives all five levels instead of being rounded, while blanks around
    // "3" do no harm.
    const TCase cases[] = {{"", 5},  {"   ", 5}, {"0", 5}, {"1", 1}, {"3", 3}, {" 3 ", 3}, {"5", 5},
                           {"7", 5}, {"-1", 0},  {"abc", 5}, {"2.5", 5}};
    TTestContext ctx;
    for (const TCase& c : cases) {
        ctx.Options[QStringLiteral("_MAXLEVEL_")] = QString::fromLatin1(c.Option);
        EXPECT_EQ(DataLayer::AnalyticLevels(&ctx), c.Levels) << '"' << c.Option << '"';
    }
    // An option that is missing altogether is a separate case from the empty text tested first,
    // and it gives the same five levels.
    ctx.Options.remove(QStringLiteral("_MAXLEVEL_"));
    EXPECT_EQ(DataLayer::AnalyticLevels(&ctx), 5);
    EXPECT_EQ(DataLayer::AnalyticLevels(nullptr), 5);
}

} // namespace tDnDataSetMore
