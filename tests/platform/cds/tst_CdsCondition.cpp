/*
 * Checks the condition language of the data sets: texts are parsed into a Condition, evaluated
 * against one row of plain values, and the result or the error is compared with a table of cases.
 * A small row class answers the column lookups that evaluation makes, so no data set is needed.
 * Most tests go from Parse straight to Evaluate; the binding test calls Bind itself to separate
 * errors of syntax from errors that depend on the row's columns. Other tests inspect a parsed
 * condition without a row, for its column names and its top-level equalities.
 */
#include "platform/cds/uCdsCondition.h"

#include <gtest/gtest.h>

using namespace cds;

namespace {

// One row over plain values: the way a back end evaluates conditions on its own records.
class VectorRow : public RowAccessor {
public:
    VectorRow(FieldDefs defs, std::vector<Value> values)
        : m_defs(std::move(defs)), m_values(std::move(values)) {}
    int ColumnIndex(QStringView name) const override { return FindFieldDef(m_defs, name); }
    FieldType ColumnType(int c) const override { return m_defs[c].type; }
    // The index is not range-checked, so it must come from a successful ColumnIndex, and the row
    // needs a value at that position.
    Value ColumnValue(int c) const override { return m_values[c]; }

private:
    FieldDefs m_defs;
    // Parallel to m_defs: the value at position i belongs to the column at position i, and a
    // default Value stands for null.
    std::vector<Value> m_values;
};

// The column order is shared with SampleRow, and two tests below use the count of ten directly. A
// column added here needs a value there and a new count in those tests.
FieldDefs CondDefs() {
    return {{"ID_", FieldType::Integer},       {"CODE_", FieldType::String, 10},
            {"DESCR_", FieldType::String, 60}, {"DOCDATE_", FieldType::Date},
            {"SUM_", FieldType::Float},        {"DEL_", FieldType::String, 1},
            {"CONNECT_", FieldType::Integer},  {"ACTIVE_", FieldType::Boolean},
            {"STAMP_", FieldType::DateTime},   {"NOTE_", FieldType::Memo}};
}

// The values are picked for the edge cases: CODE_ has two leading blanks, DESCR_ mixes letter case
// and contains "ё", STAMP_ has a time after midnight, and NOTE_ is null. Changing one alters
// expected results in several tests.
VectorRow SampleRow() {
    return VectorRow(CondDefs(), {Value(5), Value("  01"), Value("Ёлка зелёная"),
                                  Value(QDate(2008, 3, 15)), Value(1234.5), Value("0"),
                                  Value(0), Value(true),
                                  Value(QDateTime(QDate(2008, 3, 15), QTime(10, 30))),
                                  Value()});
}

struct CondCase {
    const char *text;
    bool expected;
};

}  // namespace

// Dates arrive as quoted text and must be compared as dates: DOCDATE_ is 15.03.2008, so a lower
// bound of 01.01.2008 accepts the row and an upper bound of 14.03.2008 refuses it. Double and
// single quotes both delimit literals.
TEST(CdsCondition, EvaluatesTextsTheDataLayerBuilds) {
    const CondCase cases[] = {
        // exact texts of selections and filters
        {"(docdate_ >= \"01.01.2008\")", true},
        {"(docdate_ >= \"01.01.2009\")", false},
        {"((docdate_ >= \"01.01.2008\")) and (docdate_ <= \"31.03.2008\")", true},
        {"(docdate_ <= \"14.03.2008\")", false},
        {"DEL_=\"0\"", true},
        {"DEL_='1'", false},
        {"((ID_ = 5)  and  (DEL_ = \"0\"))", true},
        {"(connect_ = 0) and (ID_=5)", true},
        {"(ID_=5) and (connect_ = 0)", true},
    };
    VectorRow row = SampleRow();
    for (const CondCase &c : cases) {
        SCOPED_TRACE(c.text);
        Condition cond = Condition::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(cond.Evaluate(row), c.expected);
    }
}

// The type of the column decides how a literal is read. A day without a time counts as its
// midnight, so STAMP_ at 10:30 is later than '15.03.2008'. LIKE must cover the whole text: 'Ёлка'
// alone fails, while the underscore in 'Ёлка_зелёная' matches the single blank.
TEST(CdsCondition, Operators) {
    const CondCase cases[] = {
        {"id_ = 5", true},
        {"ID_ <> 5", false},
        {"ID_ != 4", true},
        {"ID_ < 6 and ID_ > 4", true},
        {"ID_ <= 5 and ID_ >= 5", true},
        {"ID_ = 5.5", false},
        {"ID_ < 5.5", true},
        {"ID_ = '5'", true},
        {"SUM_ = 1234.5", true},
        {"SUM_ > 1234", true},
        {"SUM_ < -1", false},
        {"-1 < SUM_", true},
        {"CODE_ = '  01'", true},
        {"CODE_ = '  01   '", true},  // trailing blanks do not count
        {"CODE_ = '01'", false},       // leading blanks do
        {"CODE_ = 1", true},           // text against a number compares numerically
        {"DESCR_ = 'ёлка зелёная'", false},  // case matters
        {"DESCR_ starting with 'Ёлка'", true},
        {"DESCR_ STARTING 'Ёл'", true},
        {"DESCR_ starting with 'ёлка'", false},
        {"DESCR_ not starting with 'Ель'", true},
        {"DESCR_ like '%зел%'", true},
        {"DESCR_ like 'Ёлка_зелёная'", true},
        {"DESCR_ like 'Ёлка'", false},
        {"DESCR_ like '%ная'", true},
        {"DESCR_ not like 'Ё%'", false},
        {"ID_ in (1, 2, 5)", true},
        {"ID_ in (1,2)", false},
        {"ID_ not in (1,2)", true},
        {"CODE_ in ('  01', '  02')", true},
        {"DEL_ in (\"1\")", false},
        {"NOTE_ is null", true},
        {"NOTE_ is not null", false},
        {"ID_ is not null", true},
        {"not ID_ = 5", false},
        {"not (ID_ = 4) and not (ID_ = 6)", true},
        {"ID_ = 4 or ID_ = 5", true},
        {"ID_ = 4 or ID_ = 6 and DEL_ = '0'", false},  // and binds tighter
        {"(ID_ = 4 or ID_ = 5) and DEL_ = '0'", true},
        {"ACTIVE_ = 1", true},
        {"ACTIVE_ = '0'", false},
        {"STAMP_ > '15.03.2008'", true},
        {"STAMP_ < '15.03.2008 10:31'", true},
        {"DOCDATE_ = '2008-03-15'", true},
        {"DOCDATE_ = '15.03.08'", true},
        {"DOCDATE_ = '15.3.2008'", true},
        {"лат_или_кир is null", true},  // Cyrillic column names, any case
    };
    FieldDefs defs = CondDefs();
    // Stored in upper case while the condition spells it in lower case, so the lookup has to fold
    // Cyrillic letters as well as Latin ones.
    defs.push_back({"ЛАТ_ИЛИ_КИР", FieldType::String, 5});
    std::vector<Value> values;
    VectorRow base = SampleRow();
    for (int i = 0; i < 10; ++i) values.push_back(base.ColumnValue(i));
    // The eleventh value, for the added column; being null, it makes the "is null" case true.
    values.push_back(Value());
    VectorRow row(defs, values);
    for (const CondCase &c : cases) {
        SCOPED_TRACE(c.text);
        Condition cond = Condition::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(cond.Evaluate(row), c.expected);
    }
}

TEST(CdsCondition, NullsAreUnknown) {
    // every comparison with null is unknown, and so is its negation
    VectorRow row(CondDefs(), std::vector<Value>(10));
    const char *texts[] = {"ID_ = 5",       "ID_ <> 5",         "not (ID_ = 5)",
                           "ID_ in (1, 5)", "ID_ not in (1, 5)", "CODE_ like '%'",
                           "CODE_ = null",  "DOCDATE_ < '01.01.2100'"};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        // Evaluate returns a plain bool, so unknown comes out as false. That is why "ID_ = 5" and
        // "not (ID_ = 5)" both refuse the same row.
        EXPECT_FALSE(Condition::Parse(QString::fromUtf8(t)).Evaluate(row));
    }
    // True or unknown is true, so the null test decides although the comparison beside it is
    // unknown.
    EXPECT_TRUE(Condition::Parse("ID_ is null or ID_ = 5").Evaluate(row));
    // A null test yields a definite true or false even on a null, so its negation works normally.
    EXPECT_TRUE(Condition::Parse("not (ID_ is not null)").Evaluate(row));
}

// Blanks alone count as empty, and a default-constructed Condition behaves like one parsed from an
// empty text.
TEST(CdsCondition, EmptyConditionAcceptsEverything) {
    VectorRow row = SampleRow();
    EXPECT_TRUE(Condition::Parse("").Evaluate(row));
    EXPECT_TRUE(Condition::Parse("   ").IsEmpty());
    EXPECT_TRUE(Condition().Evaluate(row));
}

// Positions count from 0 and point at the offending token. When something is missing at the end,
// the position is the text's length: "(ID_ = 5" gives 8. An unclosed literal is reported at its
// opening quote, so "ID_ = 'abc" gives 6.
TEST(CdsCondition, RefusesBadTextsWithPosition) {
    struct Bad {
        const char *text;
        int position;
    };
    const Bad cases[] = {
        {"ID_ = ", 6},
        {"(ID_ = 5", 8},
        {"ID_ = 5)", 7},
        {"ID_ 5", 4},
        {"ID_ = 'abc", 6},
        {"ID_ = 5 and", 11},
        {"ID_ in 1, 2", 7},
        {"ID_ is 5", 7},
        {"ID_ = 5 # 2", 8},
        {"and ID_ = 5", 0},
        {"ID_ = 5 ID_ = 6", 8},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Condition::Parse(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const ConditionError &e) {
            EXPECT_EQ(e.position(), c.position) << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
        }
    }
}

TEST(CdsCondition, BindingRefusesUnknownColumnsAndBadLiterals) {
    VectorRow row = SampleRow();
    const char *texts[] = {"NOSUCH_ = 1", "DOCDATE_ >= '32.01.2008'", "ID_ = 'пять'",
                           "ACTIVE_ = 'может быть'"};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        // Parse stays outside EXPECT_THROW because these texts are valid syntax; only Bind, which
        // sees the row's columns and types, can refuse them.
        Condition c = Condition::Parse(QString::fromUtf8(t));
        EXPECT_THROW(c.Bind(row), ConditionError);
    }
}

// Names differing only in case merge into one, listed in order of first appearance: id_ and Id_
// give a single "ID_" ahead of "DOCDATE_".
TEST(CdsCondition, ColumnNamesUpperCasedOnce) {
    Condition c = Condition::Parse("(id_ = 1) or (Id_ = 2) and docdate_ is null");
    EXPECT_EQ(c.ColumnNames(), (QStringList{"ID_", "DOCDATE_"}));
}

TEST(CdsCondition, NestingIsLimitedAndTooDeepATextIsASyntaxErrorWithPosition) {
    VectorRow row = SampleRow();
    // As deep as the limit: parsed, bound and evaluated as usual.
    const QString deepest = QString(256, u'(') + QStringLiteral("ID_ = 5") + QString(256, u')');
    Condition ok = Condition::Parse(deepest);
    EXPECT_TRUE(ok.Evaluate(row));
    // An odd number of negations turns the true ID_ = 5 into false; 255 of them still fit within
    // the limit.
    EXPECT_FALSE(Condition::Parse(QStringLiteral("NOT ").repeated(255) + QStringLiteral("ID_ = 5")).Evaluate(row));

    struct Deep {
        QString text;
        int position;  // where the first level beyond the limit begins
    };
    // The limit is 256 levels, and a parenthesis and a NOT each take one. With parentheses the
    // 257th is at index 256; with "NOT ", four characters each, it is at 1024. In the last case
    // "not (" takes two levels in five characters, so 128 repeats fill the limit and the next
    // begins at 11 + 640 = 651, after the 11-character prefix.
    const Deep cases[] = {
        {QString(257, u'(') + QStringLiteral("ID_ = 5") + QString(257, u')'), 256},
        {QString(11500, u'(') + QStringLiteral("ID_ = 5") + QString(11500, u')'), 256},
        {QStringLiteral("NOT ").repeated(50000) + QStringLiteral("ID_ = 5"), 256 * 4},
        {QStringLiteral("ID_ = 1 or ") + QStringLiteral("not (").repeated(200) + QStringLiteral("ID_ = 5"), 11 + 128 * 5},
    };
    for (const Deep &c : cases) {
        // Only the first 40 characters are traced, since the longest text exceeds 200000.
        SCOPED_TRACE(c.text.left(40).toStdString());
        try {
            Condition::Parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ConditionError &e) {
            EXPECT_EQ(e.position(), c.position);
            EXPECT_TRUE(e.message().contains(QStringLiteral("слишком глубоко вложено"))) << e.message().toStdString();
            // The message counts positions from 1 while position() counts from 0, so index 256
            // reads as 257.
            EXPECT_TRUE(e.message().contains(QStringLiteral("позиция %1").arg(c.position + 1))) << e.message().toStdString();
        }
    }
}

TEST(CdsCondition, LiteralsBeyondEveryIntegerCompareAsNumbers) {
    VectorRow row = SampleRow();
    // 10 to the power 300: far beyond 64-bit integers but still within the range of a double.
    const QString huge = QStringLiteral("1") + QString(300, u'0');
    EXPECT_TRUE(Condition::Parse(QStringLiteral("ID_ < ") + huge).Evaluate(row));
    EXPECT_TRUE(Condition::Parse(QStringLiteral("ID_ > -") + huge).Evaluate(row));
    EXPECT_FALSE(Condition::Parse("ID_ = 99999999999999999999999").Evaluate(row));
    EXPECT_TRUE(Condition::Parse("ID_ = '5'").Evaluate(row));
}

// The equalities a key search may use: those every accepted row satisfies, as "column = literal".
TEST(CdsCondition, EqualitiesOfTheTopLevelAnd) {
    struct Case {
        const char *text;
        const char *equalities;  // "COLUMN=literal;..."
    };
    // Only equalities joined by the top-level AND qualify, through redundant parentheses and with
    // either side first. Parts under OR or NOT, ranges, IN lists, comparisons with NULL and column
    // against column add nothing, yet do not spoil their neighbours: "NOT CODE_ = 'K5' AND ID_ =
    // -77" still gives ID_=-77. A doubled quote inside a literal becomes one.
    const Case cases[] = {
        {"", ""},
        {"code_ = 'K5'", "CODE_=K5"},
        {"(('K5' = code_))", "CODE_=K5"},
        {"(ID_ = 7)and((DOCDATE_ = '05.01.2024') and SUM_ = 1.5)", "ID_=7;DOCDATE_=05.01.2024;SUM_=1.5"},
        {"CODE_ = \"K\"\"5\" AND SUM_ > 3 AND ID_ IN (1, 2)", "CODE_=K\"5"},
        {"(CODE_ = 'K4') AND ((ID_ = 4) OR (ID_ = 104))", "CODE_=K4"},
        {"(CODE_ = 'K4') OR (CODE_ = 'K5')", ""},
        {"NOT CODE_ = 'K5' AND ID_ = -77", "ID_=-77"},
        {"ID_ = NULL AND CODE_ = ID_", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList got;
        for (const Condition::Equality &e : Condition::Parse(QString::fromUtf8(c.text)).Equalities())
            got << e.Column + QLatin1Char('=') + e.Literal.toString();
        // The joined text also pins the order of the equalities, which follows the condition. No
        // row is bound here, so a date literal keeps its written form.
        EXPECT_EQ(got.join(QLatin1Char(';')), QString::fromUtf8(c.equalities));
    }
}
