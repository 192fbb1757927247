// The client data set's provider over a temporary embedded database.
#include "platform/firebird/uFbProvider.h"
#include "platform/firebird/uFbStatementCache.h"

#include "platform/cds/uClientDataSet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace tFbProvider {

// Drives the client data set's Firebird provider over a table of 25 known rows, first directly and
// then through a ClientDataSet. A statement opened on the provider yields field definitions, Fetch
// pushes its rows into a sink, and changes return as delta records applied between BeginApply and
// EndApply. The provider and the direct queries that check it share the fixture's one transaction,
// so written rows are seen without a commit. The last tests let a set read only the columns it has
// used, and compare what it later fetches with a set that read everything.
class CollectRows : public cds::RowSink
{
public:
    std::vector<std::vector<cds::Value>> rows;
    // The span is only a view of the caller's values, so the row is copied. Rows are appended, so
    // one sink adds up the packets of several Fetch calls.
    void AddRow(std::span<const cds::Value> values) override { rows.emplace_back(values.begin(), values.end()); }
};

class FbProviderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TFbDatabase db;
    // Made in SetUp once db is attached, and declared after db so that it is destroyed before it.
    std::unique_ptr<TFbTransaction> tr;

    void SetUp() override
    {
        TFbCreateParams cp;
        cp.DatabaseName = dir.filePath(QStringLiteral("p.gdb"));
        cp.User = QStringLiteral("DNUSER01");
        TFbDatabase::Create(cp);
        db.Attach({cp.DatabaseName, cp.User, {}, {}, QStringLiteral("UTF8"), 1});
        tr = std::make_unique<TFbTransaction>(db);
        tr->Start();
        FbExecute(*tr, QStringLiteral("CREATE TABLE SPR (ID_ INTEGER NOT NULL, CODE_ CHAR(10) CHARACTER SET WIN1251 COLLATE PXW_CYRL, "
                                      "DESCR_ VARCHAR(64) CHARACTER SET WIN1251, DATE_ DATE, SUM_ NUMERIC(15,2), DEL_ CHAR(1))"));
        tr->Commit();
        // Commit ended the transaction, so the inserts need a new Start; CommitRetaining below
        // leaves tr active for the test body.
        tr->Start();
        // The tests count on these values: row 4, for example, has the code " 4" with a leading
        // blank, the text "Элемент 4", the date 4 January 2008 and the sum 6.0.
        for (int i = 1; i <= 25; ++i)
            FbExecute(*tr, QStringLiteral("INSERT INTO SPR VALUES (?, ?, ?, ?, ?, '0')"),
                      {i, QStringLiteral(" %1").arg(i), QStringLiteral("Элемент %1").arg(i), QDate(2008, 1, i), i * 1.5});
        tr->CommitRetaining();
    }
};

// Dates and times go in and come out as the wall clock they are, whatever the local time zone
// says about it: a moment that the zone's clock change skips included. Texts of every row
// stay their own while the reader reuses its buffers.
TEST_F(FbProviderTest, DatesAndTimesKeepTheirWallClockInAZoneWithClockChanges)
{
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the changed TZ; setting the variable alone need not affect local
    // time conversions.
    tzset();
    const qint64 day = QDate(2008, 3, 30).toJulianDay();  // 02:00-03:00 does not exist there
    // The moment is 02:30:15.250, which is 9015250 ms after midnight and lies inside the skipped
    // hour. A conversion through local time would move it.
    const qint64 gapMs = day * 86400000 + ((2 * 60 + 30) * 60 + 15) * 1000 + 250;
    FbExecute(*tr, QStringLiteral("INSERT INTO SPR (ID_, DESCR_, DATE_) VALUES (?, ?, ?)"),
              {100, QStringLiteral("ёлка   "), TFbProvider::ToParam(cds::Value::fromDateTimeMs(gapMs))});
    FbExecute(*tr, QStringLiteral("INSERT INTO SPR (ID_, CODE_, DATE_) VALUES (?, ?, ?)"),
              {101, QStringLiteral("Ж"), QDate(2008, 3, 30)});
    TFbProvider p(*tr);
    // The lower bound keeps the fixture's 25 rows out, so just the two rows inserted here are
    // read.
    p.OpenStatement(QStringLiteral("SELECT ID_, CODE_, DESCR_, DATE_, SUM_ FROM SPR WHERE ID_ >= 99 ORDER BY ID_"));
    CollectRows sink;
    p.Fetch(-1, sink);
    // The zone is put back before the first ASSERT, which could leave the function early and let
    // later tests run in the Berlin zone.
    qputenv("TZ", savedTz);
    // A null array means that TZ was not set at all. Writing it back gives an empty variable,
    // which is not the same as none, so it is removed.
    if (savedTz.isNull())
        qunsetenv("TZ");
    tzset();
    ASSERT_EQ(sink.rows.size(), 2u);
    // Compared as raw milliseconds, so that no date conversion in the test itself can hide a
    // shift.
    EXPECT_EQ(sink.rows[0][3].rawDateTime(), gapMs);
    EXPECT_EQ(sink.rows[1][3].rawDateTime(), day * 86400000);
    EXPECT_EQ(sink.rows[0][2].toString(), QStringLiteral("ёлка   "));   // VARCHAR keeps its blanks
    EXPECT_TRUE(sink.rows[0][1].isNull());
    EXPECT_EQ(sink.rows[1][1].toString(), QStringLiteral("Ж"));         // CHAR loses its padding
    EXPECT_TRUE(sink.rows[1][2].isNull());
    EXPECT_TRUE(sink.rows[1][4].isNull());
}

TEST_F(FbProviderTest, DefinitionsAndPackets)
{
    TFbProvider p(*tr);
    const cds::FieldDefs defs = p.OpenStatement(QStringLiteral("SELECT * FROM SPR ORDER BY ID_"));
    ASSERT_EQ(defs.size(), 6u);
    EXPECT_EQ(defs[0].name, QStringLiteral("ID_"));
    EXPECT_EQ(defs[0].type, cds::FieldType::Integer);
    // SPR declares no primary key, yet ID_ is reported as the key; the change log test below finds
    // its rows by it without naming a key.
    EXPECT_TRUE(defs[0].inKey);
    EXPECT_TRUE(defs[0].required);
    EXPECT_EQ(defs[1].type, cds::FieldType::String);
    // Sizes count characters, not bytes: CHAR(10) stays 10 although the connection's character set
    // is UTF8, where a character may take several bytes.
    EXPECT_EQ(defs[1].size, 10);
    EXPECT_FALSE(defs[1].inKey);
    EXPECT_EQ(defs[2].size, 64);
    EXPECT_EQ(defs[3].type, cds::FieldType::DateTime);   // dialect 1: DATE holds a time too
    EXPECT_EQ(defs[4].type, cds::FieldType::Float);
    // Packets of 10: 10, 10, 5, then the end.
    CollectRows sink;
    // True means that rows may still follow. The third call brings the last 5 of the 25 rows and
    // returns false at once, so no empty packet is needed to learn of the end.
    EXPECT_TRUE(p.Fetch(10, sink));
    EXPECT_EQ(sink.rows.size(), 10u);
    EXPECT_TRUE(p.Fetch(10, sink));
    EXPECT_FALSE(p.Fetch(10, sink));
    ASSERT_EQ(sink.rows.size(), 25u);
    // Fetching past the end is allowed and just says false again.
    EXPECT_FALSE(p.Fetch(10, sink));
    EXPECT_EQ(sink.rows[24][0].toInt(), 25);
    EXPECT_EQ(sink.rows[0][1].toString(), QStringLiteral(" 1"));   // the leading blank stays
    EXPECT_EQ(sink.rows[2][2].toString(), QStringLiteral("Элемент 3"));
    EXPECT_EQ(sink.rows[2][3].toDate(), QDate(2008, 1, 3));
    EXPECT_DOUBLE_EQ(sink.rows[2][4].toDouble(), 4.5);
    p.CloseStatement();
    // Closing a statement that is already closed must do no harm.
    p.CloseStatement();
    // Fetch all at once.
    p.OpenStatement(QStringLiteral("SELECT ID_ FROM SPR WHERE DATE_ >= \"20.01.2008\""));
    CollectRows all;
    EXPECT_FALSE(p.Fetch(-1, all));
    // The rows of 20 to 25 January, six in all.
    EXPECT_EQ(all.rows.size(), 6u);
    // The provider reports a refused statement as the data set's own error type, not as
    // EFirebirdError, and does so at the opening, before any Fetch.
    EXPECT_THROW(p.OpenStatement(QStringLiteral("SELECT NOPE FROM SPR")), cds::Error);
}

TEST_F(FbProviderTest, ChangeLogIsWrittenByKey)
{
    TFbProvider p(*tr);
    p.SetUpdateTable(QStringLiteral("SPR"));
    cds::Delta delta;
    // Opened for its field definitions alone. CALC_ is an expression and no column of SPR, so
    // writing the log must leave it out although every record carries a value for it.
    delta.fields = p.OpenStatement(QStringLiteral("SELECT S.*, 'x' AS CALC_ FROM SPR S WHERE ID_ IN (1, 2)"));
    p.CloseStatement();
    const int n = static_cast<int>(delta.fields.size());
    // Fills a record by column position; DATE_ and SUM_, at 3 and 4, stay null.
    auto row = [&](int id, const QString& code) {
        std::vector<cds::Value> v(n);
        v[0] = id;
        v[1] = code;
        v[2] = QStringLiteral("Новый");
        v[5] = QStringLiteral("0");
        v[6] = QStringLiteral("x");
        return v;
    };
    // An insert has no old values and a delete has no new ones, so those lists stay empty in the
    // records below.
    cds::DeltaRecord ins{cds::UpdateKind::Inserted, {}, row(100, QStringLiteral("Ж100")), std::vector<bool>(n, true), 1};
    // The old DESCR_ given here, "Новый", is not the stored "Элемент 1", and the update must
    // succeed all the same: the row is found by its key, not by all old values.
    cds::DeltaRecord mod{cds::UpdateKind::Modified, row(1, QStringLiteral(" 1")), row(1, QStringLiteral("изм")), std::vector<bool>(n, false), 2};
    // Only CODE_ is marked as changed, so DESCR_ must keep its stored text even though the
    // record's new values hold another; the query for row 1 below checks it.
    mod.changed[1] = true;
    cds::DeltaRecord del{cds::UpdateKind::Deleted, row(2, QString()), {}, {}, 3};
    cds::DeltaRecord missing{cds::UpdateKind::Deleted, row(999, QString()), {}, {}, 4};
    p.BeginApply(delta);
    p.ApplyRecord(delta, ins);
    p.ApplyRecord(delta, mod);
    p.ApplyRecord(delta, del);
    try {
        // Firebird itself does not treat a DELETE that matches no row as an error, so the provider
        // has to notice the zero count and raise one.
        p.ApplyRecord(delta, missing);
        FAIL() << "a missing record was reported as written";
    } catch (const cds::UpdateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Запись не найдена или изменена другим пользователем"));
    }
    // A refused write carries Firebird's text.
    cds::DeltaRecord bad = ins;
    // A null ID_ breaks the column's NOT NULL, so this refusal comes from the database and not
    // from a missing row.
    bad.newValues[0] = cds::Value();
    EXPECT_THROW(p.ApplyRecord(delta, bad), cds::UpdateError);
    // Three records were written and two refused. The queries below show that the refusals did not
    // undo the writes before them.
    p.EndApply({3, 2, false});
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT CODE_ FROM SPR WHERE ID_ = 100")).toString(), QStringLiteral("Ж100"));
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT CODE_ FROM SPR WHERE ID_ = 1")).toString(), QStringLiteral("изм"));
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT DESCR_ FROM SPR WHERE ID_ = 1")).toString(), QStringLiteral("Элемент 1"));
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT COUNT(*) FROM SPR WHERE ID_ = 2")).toInt(), 0);
    TFbProvider readOnly(*tr);
    // Without an update table the provider cannot write, and says so before the first record.
    EXPECT_THROW(readOnly.BeginApply(delta), cds::Error);
    // A table name that is more than a plain identifier is refused when it is set.
    EXPECT_THROW(readOnly.SetUpdateTable(QStringLiteral("SPR; DROP")), cds::Error);
}

// One provider sends change logs of different columns and keys in turn: each is written by its own
// columns and key.
TEST_F(FbProviderTest, ChangeLogsOfOtherColumnsAndKeysAreWrittenByTheirOwn)
{
    TFbProvider p(*tr);
    p.SetUpdateTable(QStringLiteral("SPR"));
    // Makes a whole round for one record: the fields come from the statement, then the record is
    // applied. All rounds use the same p, so anything it keeps from one log must not leak into the
    // next.
    auto send = [&](const QString& statement, const cds::DeltaRecord& record) {
        cds::Delta delta;
        delta.fields = p.OpenStatement(statement);
        p.CloseStatement();
        p.BeginApply(delta);
        p.ApplyRecord(delta, record);
        p.EndApply({1, 0, false});
    };
    send(QStringLiteral("SELECT ID_, CODE_ FROM SPR"),
         {cds::UpdateKind::Modified, {3, QStringLiteral(" 3")}, {3, QStringLiteral("код")}, {false, true}, 1});
    // The key column stands last here, where it stood first in the log before; a provider that
    // went by the earlier positions would look for the wrong row.
    send(QStringLiteral("SELECT DESCR_, SUM_, ID_ FROM SPR"),
         {cds::UpdateKind::Modified, {QStringLiteral("Элемент 4"), 6.0, 4}, {QStringLiteral("Другой"), 7.5, 4}, {true, true, false}, 2});
    p.SetKeyFields({QStringLiteral("CODE_")});
    // No row has ID_ 999, so the delete can succeed only by the new key: CODE_ " 5" finds row 5.
    send(QStringLiteral("SELECT ID_, CODE_ FROM SPR"), {cds::UpdateKind::Deleted, {999, QStringLiteral(" 5")}, {}, {}, 3});
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT CODE_ FROM SPR WHERE ID_ = 3")).toString(), QStringLiteral("код"));
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT DESCR_ FROM SPR WHERE ID_ = 4")).toString(), QStringLiteral("Другой"));
    EXPECT_DOUBLE_EQ(FbQueryValue(*tr, QStringLiteral("SELECT SUM_ FROM SPR WHERE ID_ = 4")).toDouble(), 7.5);
    // CODE_ was not among the columns of the log for row 4, so it must still be the " 4" of the
    // fixture.
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT CODE_ FROM SPR WHERE ID_ = 4")).toString().trimmed(), QStringLiteral("4"));
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT COUNT(*) FROM SPR WHERE ID_ = 5")).toInt(), 0);
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT COUNT(*) FROM SPR")).toInt(), 24);
}

// Values given for a statement's markers are bound whenever that statement is opened, and only then.
TEST_F(FbProviderTest, BoundValuesGoWithTheirStatement)
{
    TFbProvider p(*tr);
    const QString byId = QStringLiteral("SELECT CODE_ FROM SPR WHERE (ID_=?)");
    // Opens and closes the statement each time, so each call shows what is bound at that opening.
    auto read = [&](const QString& statement) {
        p.OpenStatement(statement);
        CollectRows rows;
        p.Fetch(-1, rows);
        p.CloseStatement();
        return rows.rows;
    };
    ASSERT_TRUE(p.BindParams(byId, {cds::Value(7)}));
    // The second pass binds nothing anew: the value 7 must outlast the closing of its statement.
    for (int pass = 0; pass < 2; ++pass) {
        const auto rows = read(byId);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString().trimmed(), QStringLiteral("7"));
    }
    // A statement without markers, opened in between, must get none of the values and give rows 1
    // and 2.
    EXPECT_EQ(read(QStringLiteral("SELECT CODE_ FROM SPR WHERE ID_ < 3")).size(), 2u);
    // Binding the same text again replaces the 7 with 12.
    ASSERT_TRUE(p.BindParams(byId, {cds::Value(12)}));
    const auto rows = read(byId);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString().trimmed(), QStringLiteral("12"));
}

TEST_F(FbProviderTest, ClientDataSetReadsInPacketsAndSendsItsChanges)
{
    TFbProvider p(*tr);
    p.SetUpdateTable(QStringLiteral("SPR"));
    cds::ClientDataSet set;
    // The set works through a pointer to p, so p is declared first and outlives it.
    set.SetProvider(&p);
    set.SetCommandText(QStringLiteral("SELECT * FROM SPR ORDER BY ID_"));
    set.SetPacketRecords(10);
    set.Open();
    // Opening took one packet of 10 out of 25 rows, so the rest is still to come.
    EXPECT_FALSE(set.AllFetched());
    EXPECT_EQ(set.RecordCount(), 25);   // reads the remaining packets
    EXPECT_TRUE(set.AllFetched());
    set.First();
    set.Edit();
    set.FieldByName(u"DESCR_")->SetValue(QStringLiteral("Изменено"));
    set.Post();
    set.Append();
    set.FieldByName(u"ID_")->SetValue(26);
    set.FieldByName(u"CODE_")->SetValue(QStringLiteral(" 26"));
    set.Post();
    const cds::ApplyResult r = set.ApplyUpdates();
    // One modified and one inserted record. Only changed records are sent, not the 24 rows that
    // were merely read.
    EXPECT_EQ(r.applied, 2);
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT DESCR_ FROM SPR WHERE ID_ = 1")).toString(), QStringLiteral("Изменено"));
    EXPECT_EQ(FbQueryValue(*tr, QStringLiteral("SELECT COUNT(*) FROM SPR")).toInt(), 26);
}

// The provider reading the columns asked for alone: every column's definition as the whole
// statement gives it, the values of those asked for, nulls in the others.
TEST_F(FbProviderTest, ColumnsAskedForAloneKeepTheWholeDefinitions)
{
    const QString whole = QStringLiteral("SELECT * FROM SPR WHERE ID_ <= 3 ORDER BY ID_");
    TFbProvider p(*tr);
    const cds::FieldDefs all = p.OpenStatement(whole);
    CollectRows full;
    p.Fetch(-1, full);
    cds::FieldDefs defs;
    // One flag for each column in the statement's order: here ID_ and DESCR_ are wanted.
    const std::vector<bool> wanted{true, false, true, false, false, false};
    ASSERT_TRUE(p.OpenStatementColumns(whole, wanted, defs));
    EXPECT_EQ(defs, all);
    CollectRows some;
    p.Fetch(-1, some);
    ASSERT_EQ(some.rows.size(), 3u);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < wanted.size(); ++c)
            EXPECT_EQ(some.rows[r][c], wanted[c] ? full.rows[r][c] : cds::Value()) << r << ' ' << c;
    // Not a statement of whole rows, or not as many columns: nothing opened, read it whole.
    EXPECT_FALSE(p.OpenStatementColumns(QStringLiteral("SELECT ID_, CODE_ FROM SPR"), {true, false}, defs));
    // Two flags for the six columns of SPR do not match.
    EXPECT_FALSE(p.OpenStatementColumns(whole, {true, false}, defs));
    CollectRows none;
    EXPECT_FALSE(p.Fetch(-1, none));
}

// The same statement by the same columns again after the table changed its structure: the
// columns are those of the table now, not those worked out before.
TEST_F(FbProviderTest, ColumnsAskedForAloneFollowAChangeOfTheTable)
{
    const QString whole = QStringLiteral("SELECT * FROM SPR WHERE ID_ = 2");
    const std::vector<bool> wanted{true, false, true, false, false, false};
    auto cache = TFbStatementCache::Create();
    TFbProvider p(*tr, nullptr, cache);
    cds::FieldDefs defs;
    // Opened twice with the same text and columns, so that the second opening can use whatever was
    // kept from the first; only then is there something that could go stale.
    ASSERT_TRUE(p.OpenStatementColumns(whole, wanted, defs));
    p.CloseStatement();
    ASSERT_TRUE(p.OpenStatementColumns(whole, wanted, defs));
    p.CloseStatement();
    tr->Commit();
    // Statements kept prepared can hold the table in use and block the ALTER, so the cache is
    // emptied while no transaction is active.
    cache->Clear();
    tr->Start();
    // One column goes and one comes, so there are still six. The count alone would not betray old
    // definitions; the name of the last column does.
    FbExecute(*tr, QStringLiteral("ALTER TABLE SPR DROP DEL_, ADD NOTE_ VARCHAR(20)"));
    tr->Commit();
    tr->Start();
    FbExecute(*tr, QStringLiteral("UPDATE SPR SET NOTE_ = 'примечание' WHERE ID_ = 2"));
    cache->Clear();
    ASSERT_TRUE(p.OpenStatementColumns(whole, wanted, defs));
    ASSERT_EQ(defs.size(), 6u);
    EXPECT_EQ(defs[5].name, QStringLiteral("NOTE_"));
    p.CloseStatement();
    ASSERT_TRUE(p.OpenStatementColumns(whole, {true, false, false, false, false, true}, defs));
    CollectRows rows;
    p.Fetch(-1, rows);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][5].toString(), QStringLiteral("примечание"));
    // Row 2 has a DESCR_, but it was not asked for this time, so it comes as null.
    EXPECT_TRUE(rows.rows[0][2].isNull());
}

// A provider that tells how the set read: the statements read by some columns, and those read whole.
class CountingProvider : public cds::Provider
{
public:
    explicit CountingProvider(TFbProvider& inner) : Inner(inner) {}
    // A reference, not a copy: the wrapped provider must outlive this one.
    TFbProvider& Inner;
    int Narrowed = 0, Whole = 0;
    cds::FieldDefs OpenStatement(const QString& statement) override
    {
        ++Whole;
        return Inner.OpenStatement(statement);
    }
    bool OpenStatementColumns(const QString& statement, const std::vector<bool>& wanted, cds::FieldDefs& defs) override
    {
        const bool done = Inner.OpenStatementColumns(statement, wanted, defs);
        // Adds 1 for a narrowed opening and 0 for a refused one, which opened nothing.
        Narrowed += done;
        return done;
    }
    bool Fetch(int maxRows, cds::RowSink& sink) override { return Inner.Fetch(maxRows, sink); }
    void CloseStatement() override { Inner.CloseStatement(); }
    void ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record) override { Inner.ApplyRecord(delta, record); }
};

QString RowText(cds::ClientDataSet& set)
{
    // Reads every field of the current record, so on a narrowed set it also forces the columns
    // left out at the opening.
    QString text;
    for (int i = 0; i < set.FieldCount(); ++i)
        text += set.Fields(i)->AsValue().toString() + QLatin1Char('|');
    return text;
}

// Opens the set reading the columns used, asks it for CODE_ and opens it again: the second
// opening reads the key and CODE_ alone.
void OpenAgainAfterCode(cds::ClientDataSet& set, cds::Provider& p, const QString& statement)
{
    set.SetProvider(&p);
    set.SetCommandText(statement);
    set.SetReadUsedColumns(true);
    set.Open();
    // The value is thrown away; asking for it is what marks the column as used for the next
    // opening.
    set.FieldByName(QStringLiteral("CODE_"))->AsValue();
    set.Close();
    set.Open();
}

// A set opened again by the columns it was asked for: every column it did not read at the
// opening comes back as stored through every road that reaches it, the same as from a set that
// read every column.
TEST_F(FbProviderTest, ColumnsNotReadAtTheOpeningComeBackAsStoredThroughEveryRoad)
{
    const QString statement = QStringLiteral("SELECT * FROM SPR WHERE ID_ <= 6 ORDER BY ID_");
    // Name labels a failure; Read walks one way to the data and returns what it found as text, so
    // that two sets can be compared.
    struct TRoad
    {
        const char* Name;
        std::function<QString(cds::ClientDataSet&)> Read;
    };
    const std::vector<TRoad> roads = {
        {"value by name", [](cds::ClientDataSet& s) {
             s.Next();
             s.Next();
             return s.FieldByName(QStringLiteral("DESCR_"))->AsString();
         }},
        {"value by place", [](cds::ClientDataSet& s) {
             s.Last();
             return s.GetValue(s.FieldByName(QStringLiteral("DATE_"))->Index()).toString();
         }},
        {"text read in place", [](cds::ClientDataSet& s) {
             QStringView text;
             bool isNull = true;
             QVarLengthArray<char16_t, 128> buffer;
             s.Next();
             // The view may point into the local buffer, so its text is copied before the function
             // returns. The dash stands for a null or a refused read.
             return s.FieldByName(QStringLiteral("DESCR_"))->ReadText(text, isNull, buffer) && !isNull
                        ? text.toString() : QStringLiteral("-");
         }},
        {"value of another record", [](cds::ClientDataSet& s) {
             // Reads a record by its id while the cursor stays on the first one.
             return s.FieldByName(QStringLiteral("SUM_"))->ValueOfRecord(s.RecordIdAt(4)).toString();
         }},
        {"edit buffer", [](cds::ClientDataSet& s) {
             s.Next();
             s.Edit();
             const QString text = s.FieldByName(QStringLiteral("SUM_"))->AsString();
             s.Cancel();
             return text;
         }},
        {"post of an edit and its change log", [](cds::ClientDataSet& s) {
             s.Edit();
             s.FieldByName(QStringLiteral("CODE_"))->SetValue(cds::Value(QStringLiteral("Новый")));
             s.Post();
             const cds::Delta delta = s.GetDelta();
             // DESCR_ was neither read nor edited, yet the change log must carry its stored text
             // among both the old and the new values.
             const int descr = delta.FieldIndex(u"DESCR_");
             return RowText(s) + delta.records.at(0).oldValues.at(size_t(descr)).toString()
                    + delta.records.at(0).newValues.at(size_t(descr)).toString();
         }},
        {"copy of the record", [this](cds::ClientDataSet& s) {
             const QString path = dir.filePath(QStringLiteral("copy.cds"));
             s.SaveToFile(path);
             // The copy has no provider to ask later, so saving must first bring in the columns
             // not yet read.
             cds::ClientDataSet copy;
             copy.LoadFromFile(path);
             copy.Last();
             return RowText(copy);
         }},
        {"new record beside", [](cds::ClientDataSet& s) {
             // The appended record has no row in the table; its presence must not disturb reading
             // the stored ones.
             s.Append();
             s.FieldByName(QStringLiteral("ID_"))->SetValue(cds::Value(77));
             s.Post();
             s.First();
             return RowText(s);
         }},
        {"bookmark return", [](cds::ClientDataSet& s) {
             s.Next();
             const cds::Bookmark mark = s.GetBookmark();
             s.Last();
             s.GotoBookmark(mark);
             return s.FieldByName(QStringLiteral("DATE_"))->AsString();
         }},
        {"refresh", [](cds::ClientDataSet& s) {
             s.Refresh();
             s.Next();
             return RowText(s);
         }},
        {"filter", [](cds::ClientDataSet& s) {
             // Filters by a column that was not read at the opening: sums are ID_ * 1.5, so rows 3
             // to 6, with 4.5 to 9.0, pass and the count is 4.
             s.SetFilter(QStringLiteral("SUM_ > 4"));
             s.SetFiltered(true);
             return QString::number(s.RecordCount()) + RowText(s);
         }},
        {"order", [](cds::ClientDataSet& s) {
             s.SetIndexFieldNames(QStringLiteral("DESCR_"));
             s.Last();
             return RowText(s);
         }},
        {"search", [](cds::ClientDataSet& s) {
             // Searches by an unread column; the date belongs to row 4.
             return s.Locate(QStringLiteral("DATE_"), {cds::Value(QDate(2008, 1, 4))}) ? RowText(s) : QString();
         }},
        {"looked up", [](cds::ClientDataSet& s) {
             return s.Lookup(QStringLiteral("ID_"), {cds::Value(5)}, QStringLiteral("DESCR_")).toString();
         }},
    };
    for (const TRoad& road : roads) {
        SCOPED_TRACE(road.Name);
        // Both sets are new for each road, so columns used on one road do not count as used on the
        // next.
        TFbProvider whole(*tr);
        cds::ClientDataSet expected;
        expected.SetProvider(&whole);
        expected.SetCommandText(statement);
        expected.Open();
        const QString want = road.Read(expected);
        // Drops the edits that the road left unsent, so the table is unchanged when the narrowed
        // set takes the same road.
        expected.CancelUpdates();
        expected.Close();

        TFbProvider inner(*tr);
        CountingProvider p(inner);
        cds::ClientDataSet set;
        OpenAgainAfterCode(set, p, statement);
        // The first opening knew of no used columns and read the whole statement; the second read
        // only some.
        ASSERT_EQ(p.Narrowed, 1);
        ASSERT_EQ(p.Whole, 1);
        EXPECT_EQ(set.FieldByName(QStringLiteral("CODE_"))->AsString(), QStringLiteral(" 1"));
        EXPECT_EQ(p.Whole, 1);  // a column read at the opening needs no other reading
        EXPECT_EQ(road.Read(set), want);
        // The road must have caused at least one more whole reading; otherwise it would not have
        // tested the later fetch at all.
        EXPECT_GE(p.Whole, 2);
        set.CancelUpdates();
    }
}

// Rows stored or deleted between the opening and the reading of the other columns: a record
// takes the cells of its own row; a record whose row is gone is not given another's cells.
TEST_F(FbProviderTest, ColumnsReadLaterFollowEachRecordsKey)
{
    const QString statement = QStringLiteral("SELECT * FROM SPR WHERE ID_ <= 4 ORDER BY ID_");
    TFbProvider p(*tr);
    cds::ClientDataSet set;
    OpenAgainAfterCode(set, p, statement);
    // The new row sorts first and moves the others by one place. Matching by position would give
    // the fourth record the text "Элемент 3" in place of "Элемент 4".
    FbExecute(*tr, QStringLiteral("INSERT INTO SPR (ID_, DESCR_) VALUES (0, 'Первый')"));
    set.Last();
    EXPECT_EQ(set.FieldByName(QStringLiteral("DESCR_"))->AsString(), QStringLiteral("Элемент 4"));
    set.First();
    EXPECT_EQ(set.FieldByName(QStringLiteral("DESCR_"))->AsString(), QStringLiteral("Элемент 1"));
    // Reading the missing columns fills the records already held and does not add the new row.
    EXPECT_EQ(set.RecordCount(), 4);

    set.Close();
    // DESCR_ has been asked for by now, so this opening reads it too, along with the row with ID_
    // 0; DATE_ is still left out.
    set.Open();
    FbExecute(*tr, QStringLiteral("DELETE FROM SPR WHERE ID_ = 2"));
    EXPECT_EQ(set.FieldByName(QStringLiteral("DESCR_"))->AsString(), QStringLiteral("Первый"));  // read at the opening now
    // The current record still has its row, but the one with ID_ 2 does not, and the reading fails
    // as a whole instead of leaving a gap unannounced.
    EXPECT_THROW(set.FieldByName(QStringLiteral("DATE_"))->AsValue(), cds::Error);
    // The failed reading leaves the set open on the same record, with the values it already had.
    EXPECT_EQ(set.FieldByName(QStringLiteral("ID_"))->AsInteger(), 0);
}

}  // namespace tFbProvider
