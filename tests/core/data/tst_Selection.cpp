// Statement and filter texts of a data set's selection, pinned byte for byte.
#include "core/data/uSelection.h"

#include <gtest/gtest.h>

namespace {

// One row of the table below: the inputs of a single Prepare call and the exact text it must give.
// RunCase copies the fields into a TSelectionState and a TSelectionEnv; whatever has no field
// here, such as the field list, the order or the user, keeps its default.
struct SelectionCase
{
    const char* name;
    const char* tableKey;
    const char* storage;
    // -1 means no connection term at all, while 0 is a real value and gives "(connect_ = 0)".
    int connectId;
    const char* condition;
    const char* aggregate;
    // When false, the mode flag and the period are left out even if the row sets them, but the
    // connection term and the aggregate condition still go in, as the "no restrictions" row shows.
    bool restrictions;
    bool budget;
    // A default QDate is null and gives no term for its side, so a period may be open at either
    // end.
    QDate begin, end;
    const char* expected;  // the statement, or the client filter of "CDS"
};

// Runs Prepare on a fresh state, so no row sees the conditions another row has gathered. Prepare
// writes into the state it is given; out hands back that changed state, not the inputs.
TSelectionResult RunCase(const SelectionCase& c, TSelectionState* out = nullptr)
{
    TSelectionState s;
    // The keys are Cyrillic literals and must be read as UTF-8. Latin-1 would turn each byte into
    // a character of its own, and no key would match.
    s.TableKey = QString::fromUtf8(c.tableKey);
    s.TableName = QStringLiteral("T0001");
    s.StorageKind = QString::fromLatin1(c.storage);
    s.ConnectId = c.connectId;
    s.Condition = QString::fromUtf8(c.condition);
    s.AggregateCondition = QString::fromUtf8(c.aggregate);
    TSelectionEnv e;
    e.Restrictions = c.restrictions;
    e.BudgetMode = c.budget;
    e.BeginDate = c.begin;
    e.EndDate = c.end;
    auto r = Selection::Prepare(s, e);
    if (out)
        *out = s;
    return r;
}

const QDate kJan(2024, 1, 1), kDec(2024, 12, 31);

// Spacing and brackets are part of the expected text, including the double space before some "and"
// and the trailing space where the connection term stands in front. That term follows a condition
// on ID_ but precedes one on CODE_. A condition on ID_ also keeps the mode flag out, and one that
// already names the document date, in mixed case too, keeps the period out. The start date
// 30.12.1899 counts as no date: with kDec as the end, only the "<=" term appears.
const SelectionCase kCases[] = {
    {"plain", "СПРАВОЧНИК.БАНКИ", "INTERBASE", -1, "", "", true, false, {}, {},
     "SELECT * FROM T0001"},
    {"connect zero", "СПРАВОЧНИК.БАНКИ", "INTERBASE", 0, "", "", true, false, {}, {},
     "SELECT * FROM T0001 WHERE (connect_ = 0)"},
    {"connect after id", "СПРАВОЧНИК.БАНКИ", "DBF", 7, "(ID_=5)", "", true, false, {}, {},
     "SELECT * FROM T0001 WHERE ((ID_=5))  and (connect_ = 7)"},
    {"connect in front", "ДОК.ТАБЛИЦА.ПЛАТЕЖКА", "DBF", 7, "(CODE_='1')", "", true, false, {}, {},
     "SELECT * FROM T0001 WHERE (connect_ = 7) and ((CODE_='1')) "},
    {"register with connect", "РЕГИСТР.ПЛАТЕЖИ_НДФЛ", "INTERBASE", 2, "", "", true, false, {}, {},
     "SELECT * FROM T0001 WHERE (connect_ = 2)"},
    {"other register ignores connect", "РЕГИСТР.ТОВАРЫ", "INTERBASE", 2, "", "", true, false, {}, {},
     "SELECT * FROM T0001"},
    {"operations budget", "СПРАВОЧНИК.ОПЕРАЦИИ", "INTERBASE", -1, "", "", true, true, {}, {},
     "SELECT * FROM T0001 WHERE (ISBUDJET_='1')"},
    {"operations with connect", "СПРАВОЧНИК.ОПЕРАЦИИ", "INTERBASE", 0, "", "", true, false, {}, {},
     "SELECT * FROM T0001 WHERE ((connect_ = 0)) and (ISBUDJET_='0')"},
    {"entry books opposite flag", "СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ", "DBF", -1, "(A=1)", "", true, false, {}, {},
     "SELECT * FROM T0001 WHERE ((A=1)) and (ISBUDJET_='1')"},
    {"operations by id", "СПРАВОЧНИК.ОПЕРАЦИИ", "INTERBASE", -1, "(ID_=3)", "", true, true, {}, {},
     "SELECT * FROM T0001 WHERE (ID_=3)"},
    {"journal both dates", "ЖУРНАЛ.ДОКУМЕНТЫ", "INTERBASE", -1, "", "", true, false, kJan, kDec,
     "SELECT * FROM T0001 WHERE ((docdate_ >= \"01.01.2024\"))  and (docdate_ <= \"31.12.2024\")"},
    {"journal end date only", "ЖУРНАЛ.ДОКУМЕНТЫ", "INTERBASE", -1, "", "", true, false, {}, kDec,
     "SELECT * FROM T0001 WHERE (docdate_ <= \"31.12.2024\")"},
    {"journal zero start date", "ЖУРНАЛ.ДОКУМЕНТЫ", "DBF", -1, "(A=1)", "", true, false,
     QDate(1899, 12, 30), kDec,
     "SELECT * FROM T0001 WHERE ((A=1))  and (docdate_ <= \"31.12.2024\")"},
    {"journal with date condition", "ЖУРНАЛ.ДОКУМЕНТЫ", "DBF", -1, "(DocDate_>'1')", "", true, false, kJan, kDec,
     "SELECT * FROM T0001 WHERE (DocDate_>'1')"},
    {"entries of a header get no period", "ЖУРНАЛ.ПРОВОДКИ", "INTERBASE", 3, "", "", true, false, kJan, kDec,
     "SELECT * FROM T0001 WHERE (connect_ = 3)"},
    {"entries journal gets the period", "ЖУРНАЛ.ПРОВОДКИ", "INTERBASE", -1, "", "", true, false, kJan, {},
     "SELECT * FROM T0001 WHERE (docdate_ >= \"01.01.2024\")"},
    {"no restrictions", "ЖУРНАЛ.ДОКУМЕНТЫ", "INTERBASE", 5, "", "(OWNER_ = 3)", false, true, kJan, kDec,
     "SELECT * FROM T0001 WHERE ((connect_ = 5))  and (OWNER_ = 3)"},
    {"aggregate alone", "РЕГИСТР.ТОВАРЫ", "DBF", -1, "", "(OWNER_ = 3)", true, false, {}, {},
     "SELECT * FROM T0001 WHERE (OWNER_ = 3)"},
    {"cds snapshot", "СПРАВОЧНИК.ПЛАН_СЧЕТОВ", "CDS", -1, "", "", true, false, {}, {},
     "(NOUSE_='0')"},
    {"cds condition", "СИСТЕМНАЯ.ПОЛЬЗОВАТЕЛИ", "CDS", -1, "(CODE_='1')", "", true, false, {}, {},
     "(CODE_='1')"},
};

class SelectionTexts : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionTexts, GivesTheTextOfTheState)
{
    const auto& c = GetParam();
    const auto r = RunCase(c);
    // A "CDS" state gets its selection as a client filter, the other kinds as a statement, so the
    // storage kind decides which result is compared.
    const QString text = QString::fromLatin1(c.storage) == QLatin1String("CDS") ? r.ClientFilter : r.Statement;
    // The row's name goes into the failure message because the generated test name carries only an
    // index.
    EXPECT_EQ(text.toStdString(), std::string(c.expected)) << c.name;
}

// The row names contain spaces, which test names may not, so the index is used instead: the first
// row is "case0". Inserting a row in the middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Golden, SelectionTexts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The mode flag of a book: operations hold 1 in budget mode, entry books the other way round,
// and any other book (also one whose key only begins like a restricted one) is not restricted.
TEST(SelectionModeFlag, OperationsAndEntryBooksTakeOppositeFlagsOfTheMode)
{
    // An empty string stands for "no flag", and the checks below rely on it.
    struct TCase { const char* key; const char* ordinary; const char* budget; };
    const TCase cases[] = {
        {"СПРАВОЧНИК.ОПЕРАЦИИ", "0", "1"},
        {"СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ", "0", "1"},
        {"СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА", "0", "1"},
        {"СПРАВОЧНИК.ДОКУМЕНТЫ_ОСНОВАНИЯ", "1", "0"},
        {"СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ", "1", "0"},
        {"СПРАВОЧНИК.КОРРЕКТНЫЕ_ПРОВОДКИ", "1", "0"},
        {"СПРАВОЧНИК.ПРОВОДКИ_АВАНСОВ", "1", "0"},
        {"СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ", "1", "0"},
        {"СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ", "1", "0"},
        {"СПРАВОЧНИК.ОПЕРАЦИИ_ПРОЧИЕ", "", ""},
        {"СПРАВОЧНИК.БАНКИ", "", ""},
        {"", "", ""},
    };
    for (const TCase& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(Selection::ModeFlag(key, false).toStdString(), std::string(c.ordinary)) << c.key;
        EXPECT_EQ(Selection::ModeFlag(key, true).toStdString(), std::string(c.budget)) << c.key;
        // Prepare restricts exactly the books that have a flag, with that flag.
        TSelectionState s;
        s.TableKey = key;
        s.TableName = QStringLiteral("T0001");
        s.StorageKind = QStringLiteral("INTERBASE");
        TSelectionEnv e;
        // Prepare runs in budget mode only, so its statement is compared with the budget column
        // and not with the ordinary one.
        e.BudgetMode = true;
        const QString statement = Selection::Prepare(s, e).Statement;
        // The first character of the budget text serves as the test for a flag: an empty string
        // starts with the terminating zero and gives false. For such a book the pattern becomes
        // "ISBUDJET_=''", which must not occur.
        EXPECT_EQ(statement.contains(QStringLiteral("ISBUDJET_='%1'").arg(QString::fromUtf8(c.budget))), *c.budget != 0)
            << statement.toStdString();
        // Looks for the bare column name, so a book without a flag fails here even if a term with
        // some other value slips in.
        EXPECT_EQ(statement.contains(QLatin1String("ISBUDJET_")), *c.budget != 0) << statement.toStdString();
    }
}

TEST(Selection, ChartSnapshotInBudgetModeAddsTheKindTermAndTheStoredFilter)
{
    TSelectionState s;
    s.TableKey = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ");
    s.StorageKind = QStringLiteral("CDS");
    s.Filter = QStringLiteral("(ACC_ = 1)");
    TSelectionEnv e;
    e.BudgetMode = true;
    e.IsBU = QStringLiteral("1");
    e.IsAU = QStringLiteral("1");
    // The filter grows from the inside out: first (NOUSE_='0'), then the kind term (ISNOBU_='0'),
    // and last the stored Filter, with each side of the final "and" in its own brackets.
    auto r = Selection::Prepare(s, e);
    EXPECT_EQ(r.ClientFilter, QStringLiteral("(((NOUSE_='0')) and (ISNOBU_='0')) and ((ACC_ = 1))"));
    EXPECT_TRUE(r.Filtered);
    EXPECT_TRUE(r.Statement.isEmpty());

    // The copy is taken after Prepare has worked on s, so Condition is cleared to start the second
    // run without earlier terms, and Filter is cleared to leave the kind term last.
    TSelectionState bt = s;
    bt.Condition.clear();
    bt.Filter.clear();
    // IsBU and IsAU are still "1" here; with IsBT set as well, the term on ISNOBT_ takes the place
    // of the one on ISNOBU_.
    e.IsBT = QStringLiteral("1");
    EXPECT_EQ(Selection::Prepare(bt, e).ClientFilter, QStringLiteral("((NOUSE_='0')) and (ISNOBT_='0')"));
}

TEST(Selection, CdsWithoutConditionIsUnfiltered)
{
    TSelectionState s;
    s.TableKey = QStringLiteral("СИСТЕМНАЯ.ПОЛЬЗОВАТЕЛИ");
    s.StorageKind = QStringLiteral("CDS");
    // This key adds no term of its own, so with an empty condition and filter nothing is left to
    // filter by, and Filtered must say so.
    auto r = Selection::Prepare(s, {});
    EXPECT_FALSE(r.Filtered);
    EXPECT_TRUE(r.ClientFilter.isEmpty());
}

TEST(Selection, PerUserRowsOnlyForAKnownUser)
{
    TSelectionState s;
    s.TableKey = QStringLiteral("ПОЛЬЗОВАТЕЛИ.НАСТРОЙКИ");
    s.TableName = QStringLiteral("USR0001");
    s.StorageKind = QStringLiteral("INTERBASE");
    s.PerUser = true;
    s.Condition = QStringLiteral("(A=1)");
    TSelectionEnv e;
    e.UserId = 9;
    // Each call gets its own copy, because Prepare leaves its terms in the state's Condition and a
    // shared state would carry them into the next check.
    TSelectionState first = s;
    // The user term is joined by "and" without spaces, unlike the connection term, and the
    // existing condition gets another pair of brackets.
    EXPECT_EQ(Selection::Prepare(first, e).Statement,
              QStringLiteral("SELECT * FROM USR0001 WHERE ((A=1))and(IDUSER_ = 9)"));
    s.Condition.clear();
    TSelectionState empty = s;
    EXPECT_EQ(Selection::Prepare(empty, e).Statement,
              QStringLiteral("SELECT * FROM USR0001 WHERE (IDUSER_ = 9)"));
    // User 0 counts as unknown: no IDUSER_ term is added, although PerUser is still set.
    e.UserId = 0;
    TSelectionState none = s;
    EXPECT_EQ(Selection::Prepare(none, e).Statement, QStringLiteral("SELECT * FROM USR0001"));
}

TEST(Selection, FieldListAndOrder)
{
    TSelectionState s;
    s.TableKey = QStringLiteral("РЕГИСТР.ТОВАРЫ");
    s.TableName = QStringLiteral("REG0001");
    s.StorageKind = QStringLiteral("DBF");
    // A field list replaces the "*" that an empty one gives.
    s.FieldList = QStringLiteral("MAX(ID_)");
    s.OrderColumns = QStringLiteral("CODE_");
    EXPECT_EQ(Selection::Prepare(s, {}).Statement, QStringLiteral("SELECT MAX(ID_) FROM REG0001 ORDER BY CODE_"));
}

// A grouped selection: the groups after the condition, the order after the groups, as the
// database wants them.
TEST(Selection, GroupsStandBetweenTheConditionAndTheOrder)
{
    TSelectionState s;
    s.TableKey = QStringLiteral("РЕГИСТР.ТОВАРЫ");
    s.TableName = QStringLiteral("REG0001");
    s.StorageKind = QStringLiteral("INTERBASE");
    s.FieldList = QStringLiteral("IDACC_,SUM(SUM_) AS SUM_");
    // With no term added to it, the condition follows WHERE as it stands, without extra brackets.
    s.Condition = QStringLiteral("(IDACC_ = 5)");
    s.GroupColumns = QStringLiteral("IDACC_,SIGN(SUM_)");
    s.OrderColumns = QStringLiteral("IDACC_");
    EXPECT_EQ(Selection::Prepare(s, {}).Statement,
              QStringLiteral("SELECT IDACC_,SUM(SUM_) AS SUM_ FROM REG0001 WHERE (IDACC_ = 5) GROUP BY IDACC_,SIGN(SUM_) ORDER BY IDACC_"));
}

TEST(Selection, TheRestrictionsStayInTheConditionAndRepeatOnTheNextOpening)
{
    TSelectionState s;
    s.TableKey = QStringLiteral("СПРАВОЧНИК.БАНКИ");
    s.TableName = QStringLiteral("SET0001");
    s.StorageKind = QStringLiteral("INTERBASE");
    s.ConnectId = 4;
    // Called only for its effect on s; the result is dropped.
    Selection::Prepare(s, {});
    EXPECT_EQ(s.Condition, QStringLiteral("(connect_ = 4)"));
    // The second run does not notice that its term is already there. It puts "(connect_ = 4)" in
    // front and wraps the stored condition in brackets, so the text grows with each opening of the
    // same state while the rows selected stay the same.
    EXPECT_EQ(Selection::Prepare(s, {}).Statement,
              QStringLiteral("SELECT * FROM SET0001 WHERE (connect_ = 4) and ((connect_ = 4)) "));
}

TEST(Selection, ClientFilterOfSetFilter)
{
    TSelectionState s;
    s.StorageKind = QStringLiteral("CDS");
    s.Condition = QStringLiteral("(A=1)");
    s.Filter = QStringLiteral("(B=2)");
    // For "CDS" the condition belongs to the client filter and comes first, unbracketed; the
    // stored filter follows in added brackets, joined by the given word without spaces.
    EXPECT_EQ(Selection::ClientFilter(s, QStringLiteral("and")), QStringLiteral("(A=1)and((B=2))"));
    s.StorageKind = QStringLiteral("DBF");
    // With another storage kind the condition is part of the statement, so only the stored filter
    // remains.
    EXPECT_EQ(Selection::ClientFilter(s, QStringLiteral("and")), QStringLiteral("(B=2)"));
}

TEST(Selection, AppendCondition)
{
    // Only the new part is bracketed, and the joining word appears only when both parts have text.
    // An empty addition returns the old condition unchanged.
    EXPECT_EQ(Selection::AppendCondition({}, QStringLiteral("A=1"), QStringLiteral("and")), QStringLiteral("(A=1)"));
    EXPECT_EQ(Selection::AppendCondition(QStringLiteral("(A=1)"), QStringLiteral("B=2"), QStringLiteral("or")),
              QStringLiteral("(A=1) or (B=2)"));
    EXPECT_EQ(Selection::AppendCondition(QStringLiteral("(A=1)"), {}, QStringLiteral("or")), QStringLiteral("(A=1)"));
}

} // namespace

namespace tSelectionBind {

// The terms of a condition a database storage reads with their values bound.
struct BindCase
{
    const char* name;
    const char* statement;
    const char* expected;          // the statement with markers; the statement itself when no term occurs
    std::vector<qint64> params;    // the values of the markers, in order
};

// BindTerms swaps literal terms for their marked form and collects the values in the order the
// markers appear in the statement, since positional markers are filled by order alone.
TEST(SelectionBindTerms, ReplacesEachOccurrenceOutsideQuotesInOrder)
{
    // Each term holds the text to look for, its replacement with a marker, and the value. The
    // brackets are part of the text looked for: the closing one keeps (ID_=5) from matching
    // (ID_=55), the opening one keeps (CONNECT_=12) from matching (XCONNECT_=12).
    const std::vector<TBoundTerm> terms{{QStringLiteral("(ID_=5)"), QStringLiteral("(ID_=?)"), cds::Value(5)},
                                        {QStringLiteral("(CONNECT_=12)"), QStringLiteral("(CONNECT_=?)"), cds::Value(12)}};
    // Quoted text must come through untouched, whichever quote opened it. The doubled quote in
    // 'O''Brien (ID_=5)' does not end the text, and the single quote in "O'Brien" does not start
    // one, so the term after it is still bound.
    const BindCase cases[] = {
        {"one term", "SELECT * FROM T WHERE ((ID_=5))", "SELECT * FROM T WHERE ((ID_=?))", {5}},
        {"by position, not by term order", "SELECT * FROM T WHERE ((CONNECT_=12)) and ((ID_=5))",
         "SELECT * FROM T WHERE ((CONNECT_=?)) and ((ID_=?))", {12, 5}},
        {"a term twice", "SELECT * FROM T WHERE (ID_=5) or (ID_=5)", "SELECT * FROM T WHERE (ID_=?) or (ID_=?)", {5, 5}},
        {"a longer number is another value", "SELECT * FROM T WHERE ((ID_=55))", "SELECT * FROM T WHERE ((ID_=55))", {}},
        {"a longer column is another column", "SELECT * FROM T WHERE ((XCONNECT_=12))", "SELECT * FROM T WHERE ((XCONNECT_=12))", {}},
        {"inside a quoted text", "SELECT * FROM T WHERE (DESCR_='a (ID_=5) b') and (ID_=5)",
         "SELECT * FROM T WHERE (DESCR_='a (ID_=5) b') and (ID_=?)", {5}},
        {"after a doubled quote", "SELECT * FROM T WHERE (DESCR_='O''Brien (ID_=5)') and (CONNECT_=12)",
         "SELECT * FROM T WHERE (DESCR_='O''Brien (ID_=5)') and (CONNECT_=?)", {12}},
        {"inside a text of dialect 1", "SELECT * FROM T WHERE (DESCR_=\"(ID_=5)\") and (ID_=5)",
         "SELECT * FROM T WHERE (DESCR_=\"(ID_=5)\") and (ID_=?)", {5}},
        {"a single quote inside a text of dialect 1", "SELECT * FROM T WHERE (DESCR_=\"O'Brien\") and (ID_=5)",
         "SELECT * FROM T WHERE (DESCR_=\"O'Brien\") and (ID_=?)", {5}},
        {"no term", "SELECT * FROM T", "SELECT * FROM T", {}},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cds::Value> params;
        std::vector<TBoundTerm> used;
        const QString out = Selection::BindTerms(QString::fromUtf8(c.statement), terms, &params, &used);
        EXPECT_EQ(out, QString::fromUtf8(c.expected));
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same i.
        ASSERT_EQ(params.size(), c.params.size());
        for (size_t i = 0; i < params.size(); ++i)
            EXPECT_EQ(params[i].toInt(), c.params[i]);
        // The terms that occur are kept, the others forgotten.
        size_t occurring = 0;
        // Counts terms, not occurrences: (ID_=5) found twice gives two params but one used term.
        // Searching for the marked form also leaves out a term that stands only inside quotes,
        // since that text keeps its literal number.
        for (const TBoundTerm& t : terms)
            occurring += out.contains(t.Bound) ? 1 : 0;
        EXPECT_EQ(used.size(), occurring);
    }
}

}  // namespace tSelectionBind
