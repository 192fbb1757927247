// A new record takes the dictionary defaults of its columns in every form the dictionary writes
// them, and the record with those values is accepted by a Firebird database and a dBASE folder.
#include "StorageFixture.h"

#include "core/data/uDataLayerCommon.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace DataFixture;
using cds::Value;

namespace tDnDataSetDefaults {

// Runs one table of cases, kCases, through two storages. Each case describes a dictionary column,
// the matching column of the stored table and the value a new record should hold there. SetUp
// creates the table in the storage chosen by the test parameter, which also installs that
// storage's context, and then registers the dictionary in it. The parameterized tests open
// TDnDataSet on the table key, and ExpectDefaults compares a record with the cases.
// DefaultValueText is tested apart, without storage.
const QString kTable = QStringLiteral("СПРАВОЧНИК.УМОЛЧАНИЯ");
const QString kCode = QStringLiteral("SET0077");

struct TDefaultCase
{
    // Serves as the column's name in the dictionary, its description and its name in the stored
    // table, so it must be valid in all three places.
    const char* Name;
    const char* Type;  // the dictionary's type letter
    // For "N" columns in Firebird a nonzero Dec gives NUMERIC(15,Dec) and zero gives INTEGER, with
    // Len unused; dBASE uses both numbers.
    int Len, Dec;
    // Written as the dictionary holds it, outer blanks and quotes included. The default 'o''k' is
    // expected as O'K in the record: the doubled quote becomes one and the letters are upper case.
    const char* Default;
    // Its type also picks the comparison in ExpectDefaults. A null QString still has the string
    // type, so EMPTY_ is compared as text, while an invalid QVariant asks for an empty field.
    QVariant Expected;  // null: the field stays empty
};

// Quoted texts (the literal '' among them), numbers, flags, dates, unquoted texts, none.
const TDefaultCase kCases[] = {
    {"FLAG_", "C", 1, 0, "'0'", QStringLiteral("0")},
    {"WORD_", "C", 6, 0, "'o''k'", QStringLiteral("O'K")},
    {"SPACED_", "C", 8, 0, " ' a b ' ", QStringLiteral(" A B")},
    {"EMPTY_", "C", 10, 0, "''", QString()},
    {"TYPE_", "C", 1, 0, "C", QStringLiteral("C")},
    {"SUM_", "N", 15, 2, "2", 2.0},
    {"COUNT_", "N", 9, 0, "0", 0},
    {"MARK_", "L", 1, 0, "1", QStringLiteral("1")},
    {"DATE_", "D", 8, 0, "01.02.2024", QDate(2024, 2, 1)},
    {"NONE_", "C", 5, 0, "", QVariant()},
    {"BLANK_", "C", 5, 0, "  ", QVariant()},
};

// A pair of outer quotes is removed, blanks around it are dropped and a doubled quote inside
// becomes one, so '''' gives a single quote. Text without a closing quote, such as 'A or a lone
// quote, comes back unchanged.
TEST(DefaultValueText, TheFormsOfTheDictionary)
{
    const std::pair<QString, QString> forms[] = {
        {QStringLiteral("''"), QString()},       {QStringLiteral("'0'"), QStringLiteral("0")},
        {QStringLiteral("'O''K'"), QStringLiteral("O'K")}, {QStringLiteral("''''"), QStringLiteral("'")},
        {QStringLiteral(" '1' "), QStringLiteral("1")},   {QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("12.50"), QStringLiteral("12.50")}, {QStringLiteral("01.02.2024"), QStringLiteral("01.02.2024")},
        {QStringLiteral("C"), QStringLiteral("C")},       {QStringLiteral("'"), QStringLiteral("'")},
        {QStringLiteral("'A"), QStringLiteral("'A")},     {QString(), QString()}};
    for (const auto& [form, text] : forms)
        EXPECT_EQ(DataLayer::DefaultValueText(form), text) << form.toStdString();
}

enum class TKind { Firebird, Dbase };

class DnDataSetDefaults : public ::testing::TestWithParam<TKind>
{
protected:
    // The storage is created first because active stays null until Install sets it, and the
    // dictionary is then written through that pointer.
    void SetUp() override
    {
        boxes = NewMessageBoxes();
        // These two columns are not cases, so they are described here by hand; CreateFirebird and
        // CreateDbase add the same two to the stored table.
        std::vector<TDictColumnRow> columns{Col("ID_", "N", 10, 0, "ИД"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")};
        for (const TDefaultCase& c : kCases) {
            auto col = Col(QString::fromLatin1(c.Name), QString::fromLatin1(c.Type), c.Len, c.Dec,
                           QString::fromLatin1(c.Name));
            col.DefValue_ = QString::fromLatin1(c.Default);
            columns.push_back(col);
        }
        if (GetParam() == TKind::Firebird)
            CreateFirebird();
        else
            CreateDbase();
        // The number 77 ties the table entry to its columns and to its identifier sequence.
        active->AddTable(kTable, kCode, 77);
        active->AddColumns(77, columns);
        active->Generators[77] = 10;
    }

    // Releases things in reverse order of dependence: the storages are built over the transaction
    // or the dBASE database, and the transaction must be gone before the Firebird database is
    // detached. In a dBASE run tr is null and fdb was never set up, hence the two checks.
    void TearDown() override
    {
        boxes->DiscardPending();
        boxes.reset();
        fb.FbStorage.reset();
        dbf.DbfStorage.reset();
        if (tr && tr->Active())
            tr->Rollback();
        tr.reset();
        if (GetParam() == TKind::Firebird)
            fdb.Detach();
        ddb.reset();
    }

    void CreateFirebird()
    {
        CreateTestDatabase(fdb, fb);
        tr = std::make_unique<TFbTransaction>(fdb);
        tr->Start();
        QString ddl = QStringLiteral("CREATE TABLE ") + kCode + QStringLiteral(" (ID_ INTEGER NOT NULL PRIMARY KEY, CONNECT_ INTEGER");
        for (const TDefaultCase& c : kCases) {
            const QChar type = QLatin1Char(c.Type[0]);
            QString sqlType;
            // SUM_ becomes NUMERIC(15,2) and COUNT_ becomes INTEGER. Flags of type "L" fall
            // through to the last branch and become CHAR(1).
            if (type == QLatin1Char('N'))
                sqlType = c.Dec ? QStringLiteral("NUMERIC(15,%1)").arg(c.Dec) : QStringLiteral("INTEGER");
            else if (type == QLatin1Char('D'))
                sqlType = QStringLiteral("DATE");
            else
                sqlType = QStringLiteral("CHAR(%1) CHARACTER SET WIN1251").arg(c.Len);
            ddl += QStringLiteral(", ") + QString::fromLatin1(c.Name) + QLatin1Char(' ') + sqlType;
        }
        FbExecute(*tr, ddl + QLatin1Char(')'));
        FbExecute(*tr, QStringLiteral("CREATE GENERATOR DN_TABLEID_"));
        // Firebird lets a new table be used for data only after the transaction that created it
        // commits. The second Start gives the storage an active transaction to work in.
        tr->Commit();
        tr->Start();
        fb.Tr = tr.get();
        fb.FbStorage = std::make_unique<TFbTestStorage>(*tr);
        Install(fb);
    }

    void CreateDbase()
    {
        dbf.Kind = QStringLiteral("DBF");
        ddb = std::make_unique<dbase::TDbfDatabase>(dbf.DataFolder());
        std::vector<dbase::TDbfFieldDef> fields{dbase::TDbfFieldDef::Numeric("ID_", 10, 0),
                                                dbase::TDbfFieldDef::Numeric("CONNECT_", 10, 0)};
        for (const TDefaultCase& c : kCases) {
            const QString name = QString::fromLatin1(c.Name);
            const QChar type = QLatin1Char(c.Type[0]);
            // The last branch takes "L" as well as "C", so MARK_ is stored as a one-character text
            // field and can be compared as text.
            if (type == QLatin1Char('N'))
                fields.push_back(dbase::TDbfFieldDef::Numeric(name, c.Len, c.Dec));
            else if (type == QLatin1Char('D'))
                fields.push_back(dbase::TDbfFieldDef::Date(name));
            else
                fields.push_back(dbase::TDbfFieldDef::Char(name, c.Len));
        }
        ddb->CreateTable(kCode, fields);
        dbf.DbfStorage = std::make_unique<TDbfTestStorage>(*ddb);
        Install(dbf);
    }

    // The tests pass no context to TDnDataSet, so the scope has to be in place before a set is
    // built.
    void Install(TTestContext& c)
    {
        active = &c;
        scope = std::make_unique<TContextScope>(&c);
    }

    // Every case's column of the current record holds its expected value.
    static void ExpectDefaults(TDnDataSet& set, const char* where)
    {
        for (const TDefaultCase& c : kCases) {
            // The leading underscore addresses a field by its column name instead of its
            // description: _FLAG_ means the column FLAG_.
            const Value v = set.GetFieldValue(QLatin1Char('_') + QString::fromLatin1(c.Name));
            const std::string what = std::string(where) + " " + c.Name + " from [" + c.Default + "]";
            switch (c.Expected.typeId()) {
            // A text column without a default may come back as null or as blanks, and both count
            // as empty.
            case QMetaType::UnknownType:
                EXPECT_TRUE(v.isNull() || v.toString().trimmed().isEmpty()) << what;
                break;
            case QMetaType::QDate:
                EXPECT_EQ(v.toDate(), c.Expected.toDate()) << what;
                break;
            // Integers and fractions are compared as doubles, so the numeric type in which a
            // storage returns the value does not matter.
            case QMetaType::Double:
            case QMetaType::Int:
                EXPECT_DOUBLE_EQ(v.toDouble(), c.Expected.toDouble()) << what;
                break;
            // Only blanks on the right are removed, so the leading blank of " A B" is still
            // checked.
            default:
                // Fixed-length text columns come back padded with spaces on the right.
                EXPECT_EQ(v.toString().remove(QRegularExpression(QStringLiteral(" +$"))), c.Expected.toString()) << what;
            }
        }
    }

    TFbContext fb;
    TDbfContext dbf;
    // Points to fb or dbf and owns nothing.
    TTestContext* active = nullptr;
    // Declared after both contexts, so it is destroyed before the one it refers to.
    std::unique_ptr<TContextScope> scope;
    std::unique_ptr<TScriptedMessageBoxes> boxes;
    TFbDatabase fdb;
    std::unique_ptr<TFbTransaction> tr;
    std::unique_ptr<dbase::TDbfDatabase> ddb;
};

// The inner block ends the first set before the second opens, so the last check sees values read
// back from the storage. Owner -1 sets no limit on CONNECT_, and the table was created empty, so
// exactly one record is expected.
TEST_P(DnDataSetDefaults, ANewRecordTakesTheDefaultsAndIsStored)
{
    {
        TDnDataSet set(nullptr, kTable, 0);
        ASSERT_TRUE(set.Open());
        ASSERT_TRUE(set.Insert());
        ExpectDefaults(set, "inserted");
        ASSERT_TRUE(set.Post());
        ASSERT_TRUE(set.ApplyUpdates());
    }
    TDnDataSet stored(nullptr, kTable, -1);
    ASSERT_TRUE(stored.Open());
    ASSERT_EQ(stored.RecordCount(), 1);
    ExpectDefaults(stored, "stored");
}

// The three values set here differ from their defaults, so a column that ApplyDefaultValues
// skipped would fail the check. Called without an argument it keeps the date default too.
TEST_P(DnDataSetDefaults, DefaultsOnDemandOverwriteTheValues)
{
    TDnDataSet set(nullptr, kTable, 0);
    ASSERT_TRUE(set.Open());
    ASSERT_TRUE(set.Insert());
    set.SetFieldValue(QStringLiteral("_FLAG_"), Value(QStringLiteral("1")));
    set.SetFieldValue(QStringLiteral("_WORD_"), Value(QStringLiteral("другое")));
    set.SetFieldValue(QStringLiteral("_SUM_"), Value(7.5));
    set.ApplyDefaultValues();
    ExpectDefaults(set, "reset");
    ASSERT_TRUE(set.Post());
    EXPECT_TRUE(set.ApplyUpdates());
}

// Runs each TEST_P once per storage; the lambda supplies readable suffixes in place of parameter
// numbers.
INSTANTIATE_TEST_SUITE_P(Storages, DnDataSetDefaults, ::testing::Values(TKind::Firebird, TKind::Dbase),
                         [](const auto& info) { return info.param == TKind::Firebird ? "Firebird" : "Dbase"; });

} // namespace tDnDataSetDefaults
