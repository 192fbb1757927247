// The journal-order on both storages: the column groups shaped to the user's choice (correspondent
// groups widened to their lists, switched-off and empty groups deleted), groups on two analytic levels
// with their totals, rows that add nothing, the balances of the date mode taken from a group's first
// and last rows; read back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uJournalOrders.h"

using namespace tReports;

namespace {

// Fixture run once per storage type in LedgerStorages. The order of calls in a test is fixed:
// Order creates the report, then the test attaches the lists and the result table, and only then
// calls BuildReport, after which Book can be read.
template <typename B>
class JournalOrders : public TLedgerSuite<B::value>
{
public:
    // Overlays the given parameters on what Report has prepared, in a single Edit/Post. Parameters
    // that a test leaves out are not touched, and the expected sheets show that a column group
    // whose switch is not passed is dropped. The caller owns the report and must still assign
    // DataSet3.
    std::unique_ptr<TDNReport> Order(const TFields& params)
    {
        RegisterJournalOrders();
        auto report = this->Report(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ"), QStringLiteral("ЖУРНАЛ_ОРДЕР"));
        report->DataSet2->Edit();
        for (const auto& [key, value] : params)
            report->DataSet2->SetFieldValue(key, value);
        report->DataSet2->Post();
        return report;
    }
};
TYPED_TEST_SUITE(JournalOrders, LedgerStorages);

// The position in this array is the contract of the tests: a row's amount number k is its Base + k
// + 1, and the column lists below are positions here. With Base 10, DITOG_ (k = 4) holds 15 and
// ESALDOD_ (k = 7) holds 18. Inserting or reordering names shifts every expected amount.
const char* const kAmounts[] = {"BSALDOD_", "BSALDOC_", "D01", "D02", "DITOG_", "C03", "CITOG_", "ESALDOD_", "ESALDOC_"};

// The result table: analytics, account, the row's kind and its amounts base + 1 .. base + 9 in the
// order of the sheet's columns.
struct TRow
{
    // The two upper grouping levels. An empty Anl2 gives no second-level heading or total, as the
    // rows of group B show.
    const char* Anl1;
    const char* Anl2;
    // Written to both CODEACC_ and CODEANL_, so the same text serves as the row's caption whether
    // the detail is by account or by analytics.
    const char* Account;
    int Id;
    // "1" keeps the row on the sheet but out of the group's total and the grand total.
    const char* NoSum;
    double Base;
    // Left invalid, the date is not written at all and DATE_ stays unset in that record.
    QDate Date = {};
    // "1" marks the table's own total row, which is not listed as a detail row but supplies the
    // amounts of the total.
    const char* Total = "0";
    // "1" marks a row in currency; such rows are totalled apart from the rouble ones when _INCUR_
    // is on.
    const char* Currency = "0";
};

// Builds the data set a test assigns to DataSet3, with the records in exactly the order given, so
// a test can pass them unsorted and check that the report orders them. It is constructed on the
// report passed in, which therefore has to exist first, and no test deletes it.
TDnDataSet* ResultTable(TDNReport& report, const std::vector<TRow>& rows)
{
    auto* set = new TDnDataSet(&report, QStringLiteral("ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОРДЕР"), -1);
    // Fields are defined under their bare names but written below with a leading underscore:
    // CODEACC_ here is _CODEACC_ in SetFieldValue. CODEANL3_ to CODEANL5_ are part of the
    // structure and stay unset, so groups go no deeper than two levels.
    cds::FieldDefs defs = {{QStringLiteral("CODEANL1_"), cds::FieldType::String, 20}, {QStringLiteral("CODEANL2_"), cds::FieldType::String, 20},
                           {QStringLiteral("CODEANL3_"), cds::FieldType::String, 20}, {QStringLiteral("CODEANL4_"), cds::FieldType::String, 20},
                           {QStringLiteral("CODEANL5_"), cds::FieldType::String, 20}, {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                           {QStringLiteral("IDACC_"), cds::FieldType::Integer},      {QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("ISCUR_"), cds::FieldType::String, 1},    {QStringLiteral("ISNOSUM_"), cds::FieldType::String, 1},
                           {QStringLiteral("CODEANL_"), cds::FieldType::String, 20}, {QStringLiteral("ISITOG_"), cds::FieldType::String, 1}};
    // The amount fields have to join the definitions before these are handed over below, because
    // the table is created from them.
    for (const char* a : kAmounts)
        defs.push_back({QString::fromLatin1(a), cds::FieldType::Float});
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    for (const TRow& r : rows) {
        set->Insert();
        // Codes may be Cyrillic and need UTF-8 decoding; the flags further down are plain "0" or
        // "1", so Latin-1 is enough for them.
        set->SetFieldValue(QStringLiteral("_CODEANL1_"), cds::Value(QString::fromUtf8(r.Anl1)));
        set->SetFieldValue(QStringLiteral("_CODEANL2_"), cds::Value(QString::fromUtf8(r.Anl2)));
        set->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(QString::fromUtf8(r.Account)));
        set->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(r.Id));
        if (r.Date.isValid())
            set->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(r.Date));
        set->SetFieldValue(QStringLiteral("_ISCUR_"), cds::Value(QString::fromLatin1(r.Currency)));
        set->SetFieldValue(QStringLiteral("_ISNOSUM_"), cds::Value(QString::fromLatin1(r.NoSum)));
        set->SetFieldValue(QStringLiteral("_CODEANL_"), cds::Value(QString::fromUtf8(r.Account)));
        set->SetFieldValue(QStringLiteral("_ISITOG_"), cds::Value(QString::fromLatin1(r.Total)));
        // The bound is the length of kAmounts and has to change together with it. Base 20 gives 21
        // in BSALDOD_ up to 29 in ESALDOC_, so each amount in a row is distinct and a swapped
        // column shows up.
        for (int k = 0; k < 9; ++k)
            set->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(kAmounts[k]), cds::Value(r.Base + k + 1));
        set->Post();
    }
    return set;
}

// A row of the sheet: its first cell, then base + 1 .. base + 9 at the given steps (k + 1) * step.
QString Line(const QString& head, double base, const std::vector<int>& columns, double step = 1)
{
    // The caption takes three cells of the sheet, the last two empty, which is why amounts start
    // after three separators.
    QStringList cells = {head, QString(), QString()};
    // The step is the number of rows summed. Rows with bases 10 and 20 add up to base 30 and step
    // 2: for k = 0 that is 11 + 21 = 32 = 30 + 1 * 2.
    for (int k : columns)
        cells << QString::number(base + (k + 1) * step, 'f', 2);
    return cells.join(QLatin1Char('|'));
}

// One line per account, the account 51 for the heading, and every column group switched on. It is
// shared by the tests, so one that needs more parameters works on a copy.
const TFields kAllColumns = {
    {QStringLiteral("_DETAIL_"), cds::Value(QStringLiteral("Счет"))}, {QStringLiteral("_IDACC_"), cds::Value(int(Acc51))},
    {QStringLiteral("_ISBSALDOD_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_ISBSALDOC_"), cds::Value(QStringLiteral("1"))},
    {QStringLiteral("_ISACOBORD_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_ISACOBORC_"), cds::Value(QStringLiteral("1"))},
    {QStringLiteral("_ISOBOROTD_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_ISOBOROTC_"), cds::Value(QStringLiteral("1"))},
    {QStringLiteral("_ISESALDOD_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_ISESALDOC_"), cds::Value(QStringLiteral("1"))},
};

}  // namespace

TYPED_TEST(JournalOrders, GroupsOnTwoLevelsWithEveryColumnGroup)
{
    auto report = this->Order(kAllColumns);
    // A list item is the account code padded to 20 characters, then "=" and the number of the
    // amount field: "=01" leads to D01, "=02" to D02. The header shows the code without its
    // padding.
    QStringList debit = {QStringLiteral("60").leftJustified(20) + QStringLiteral("=01"),
                         QStringLiteral("62").leftJustified(20) + QStringLiteral("=02")};
    QStringList credit = {QStringLiteral("70").leftJustified(20) + QStringLiteral("=03")};
    report->ReportList1 = &debit;
    report->ReportList2 = &credit;
    report->ReportText1 = QStringLiteral("Отбор: КОСГУ 211");
    // written out of order; the third row is shown but adds nothing
    report->DataSet3 = ResultTable(*report, {{"B", "", "51.3", 2, "0", 30}, {"B", "", "51.2", 1, "1", 1000},
                                             {"A", "y", "51.1", 1, "0", 20}, {"A", "x", "51", 1, "0", 10}});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillJournalOrder"));
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Two debit correspondents widen their group to two columns, hence the empty cell after its
    // caption. In the totals, A is 10 + 20 with step 2, B is 30 alone because the row of 1000 adds
    // nothing, and the grand total is 60 with step 3, its first amount being 11 + 21 + 31 = 63.
    const QStringList expected = {
        QStringLiteral("Журнал-ордер по субсчету № 51 Расчетный счет"),
        QStringLiteral("за I Квартал 2024 г."),
        QStringLiteral("Отбор: КОСГУ 211"),
        QStringLiteral("Счет, дата, документ|||Сальдо на начало|Сальдо на начало|Дебет с кредита счетов||Итого по дебету|"
                       "Кредит в дебет счетов|Итого по кредиту|Сальдо на конец|Сальдо на конец"),
        QStringLiteral("|||дебет|кредит|60|62||70||дебет|кредит"),
        QStringLiteral("A"),
        QStringLiteral(" x"),
        Line(QStringLiteral("51"), 10, all),
        Line(QStringLiteral(" Итого по x"), 10, all),
        QStringLiteral(" y"),
        Line(QStringLiteral("51.1"), 20, all),
        Line(QStringLiteral(" Итого по y"), 20, all),
        Line(QStringLiteral("Итого по A"), 30, all, 2),
        QStringLiteral("B"),
        Line(QStringLiteral("51.2"), 1000, all),
        Line(QStringLiteral("51.3"), 30, all),
        Line(QStringLiteral("Итого по B"), 30, all),
        Line(QStringLiteral("Итого"), 60, all, 3),
    };
    // Twelve columns are the three caption cells plus all nine amounts, the widest form of the
    // sheet.
    const QStringList shown = BookRows(*report->Book, 12);
    EXPECT_EQ(shown.mid(0, expected.size()), expected);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 12).mid(0, expected.size()), expected);
    // Calling last() on an empty list is not allowed, so the test has to stop here if nothing was
    // read.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Исполнитель"))) << shown.last().toStdString();
    // The lists are declared after the report and are destroyed before it, so the report must not
    // keep pointers to them.
    report->ReportList1 = report->ReportList2 = nullptr;
}

TYPED_TEST(JournalOrders, ByDateAGroupsBalancesAreItsFirstOpeningAndLastClosing)
{
    // Only the debit balances and turnover; the correspondent groups are asked for but their lists
    // are empty, so they go like the switched-off ones.
    auto report = this->Order({{QStringLiteral("_DETAIL_"), cds::Value(QStringLiteral("Дата"))},
                               {QStringLiteral("_ISBSALDOD_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_ISACOBORD_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_ISACOBORC_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_ISOBOROTD_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_ISESALDOD_"), cds::Value(QStringLiteral("1"))}});
    const QDate d1(2024, 1, 15), d2(2024, 1, 20);
    // Group A's later date is written first, so its opening and closing balances come out right
    // only if the rows are put in date order before the first and last are picked.
    report->DataSet3 = ResultTable(*report, {{"B", "", "", 0, "0", 100, d1}, {"A", "", "", 0, "0", 20, d2}, {"A", "", "", 0, "0", 10, d1}});
    ASSERT_TRUE(report->BuildReport(false));
    // columns: opening debit (base + 1), debit turnover (base + 5), closing debit (base + 8)
    const std::vector<int> cols = {0, 4, 7};
    // Totals by date do not follow the base and step pattern of Line, since balances and turnovers
    // are formed differently, so each amount is passed on its own.
    auto line = [](const QString& head, double open, double turnover, double close) {
        return head + QStringLiteral("|||") + QString::number(open, 'f', 2) + QLatin1Char('|') + QString::number(turnover, 'f', 2)
               + QLatin1Char('|') + QString::number(close, 'f', 2);
    };
    // The first and third lines are empty because neither an account nor a selection text is
    // given. The grand total adds the groups' balances: opening 11 + 101 = 112, closing 28 + 108 =
    // 136, while the turnover is 15 + 25 + 105 = 145.
    const QStringList expected = {
        QString(), QStringLiteral("за I Квартал 2024 г."), QString(),
        QStringLiteral("Счет, дата, документ|||Сальдо на начало|Итого по дебету|Сальдо на конец"),
        QStringLiteral("|||дебет||дебет"),
        QStringLiteral("A"),
        Line(QStringLiteral("15.01.2024"), 10, cols),
        Line(QStringLiteral("20.01.2024"), 20, cols),
        line(QStringLiteral("Итого по A"), 11, 15 + 25, 28),   // the first row's opening, the last row's closing
        QStringLiteral("B"),
        Line(QStringLiteral("15.01.2024"), 100, cols),
        line(QStringLiteral("Итого по B"), 101, 105, 108),
        line(QStringLiteral("Итого"), 11 + 101, 15 + 25 + 105, 28 + 108),
    };
    EXPECT_EQ(BookRows(*report->Book, 12).mid(0, expected.size()), expected);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 12).mid(0, expected.size()), expected);
}

TYPED_TEST(JournalOrders, AnEmptyTableGivesTheHeadingAndZeroTotals)
{
    auto report = this->Order({{QStringLiteral("_DETAIL_"), cds::Value(QStringLiteral("Счет"))},
                               {QStringLiteral("_ISOBOROTD_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_IDACC_"), cds::Value(999)}});
    // The table has its full structure but no records, so the report still finds all its fields.
    report->DataSet3 = ResultTable(*report, {});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 12);
    // Protects the indexing below, which reaches up to shown[5], the total line right after three
    // heading lines and two header lines.
    ASSERT_GE(shown.size(), 6);
    EXPECT_EQ(shown[0], QString());   // an account outside the chart leaves the heading empty
    EXPECT_EQ(shown[3], QStringLiteral("Счет, дата, документ|||Итого по дебету"));
    EXPECT_EQ(shown[5], QStringLiteral("Итого|||0.00"));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Исполнитель")));
}

TYPED_TEST(JournalOrders, ByAnalyticsTheTablesTotalRowDecidesTheTotals)
{
    // Detail rows are output by their analytic code; the total row is not output and its amounts
    // replace what the detail rows added (here it differs from their sum on purpose).
    auto report = this->Order({{QStringLiteral("_DETAIL_"), cds::Value(QStringLiteral("Аналитика"))},
                               {QStringLiteral("_ISOBOROTD_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_ISESALDOD_"), cds::Value(QStringLiteral("1"))}});
    // The total row comes first in the table, so its effect must not depend on being read last.
    // The detail turnovers would give 15 + 25 = 40, but 505 is expected, and the closing balance
    // is 508.
    report->DataSet3 = ResultTable(*report, {{"", "", "Итого", 0, "0", 500, {}, "1"},
                                             {"", "", "К2", 0, "0", 20},
                                             {"", "", "К1", 0, "0", 10}});
    ASSERT_TRUE(report->BuildReport(false));
    const std::vector<int> cols = {4, 7};   // debit turnover, closing debit
    const QStringList expected = {QStringLiteral("Счет, дата, документ|||Итого по дебету|Сальдо на конец"), QStringLiteral("||||дебет"),
                                  Line(QStringLiteral("К1"), 10, cols), Line(QStringLiteral("К2"), 20, cols),
                                  Line(QStringLiteral("Итого"), 500, cols)};
    // Starts at the column header, past the three heading lines.
    EXPECT_EQ(BookRows(*report->Book, 12).mid(3, expected.size()), expected);
}

// By analytics, in currency: a total row of one currency replaces what that currency's rows added;
// the rows of the other currency, which has no total row, add up their turnovers (balances are not
// added by analytics). The rows: К1 in roubles, К1 in the currency that has no total row, К2 in
// currency.
template <typename TSuite>
void ExpectTotalRowOfOneCurrency(TSuite& suite, bool roubles, const QString& totals, const QString& currencyTotals)
{
    auto report = suite.Order({{QStringLiteral("_DETAIL_"), cds::Value(QStringLiteral("Аналитика"))},
                               {QStringLiteral("_INCUR_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_ISOBOROTD_"), cds::Value(QStringLiteral("1"))},
                               {QStringLiteral("_ISESALDOD_"), cds::Value(QStringLiteral("1"))}});
    // With roubles true, the currency rows have bases 100 and 20 and their turnovers add up to 105
    // + 25 = 130. With it false, the second row turns into a rouble one, and the rouble turnovers
    // are 35 + 15 = 50. The closing balance on the side without a total row stays 0.00.
    report->DataSet3 = ResultTable(*report, {{"", "", "Итого", 0, "0", 500, {}, "1", roubles ? "0" : "1"},
                                             {"", "", "К1", 0, "0", roubles ? 10.0 : 30.0, {}, "0", "0"},
                                             {"", "", "К1", 0, "0", roubles ? 100.0 : 10.0, {}, "0", roubles ? "1" : "0"},
                                             {"", "", "К2", 0, "0", 20, {}, "0", "1"}});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList rows = BookRows(*report->Book, 12);
    // Only the two total lines matter here, so they are looked for anywhere on the sheet, and all
    // rows are printed on failure.
    EXPECT_TRUE(rows.contains(totals)) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(rows.contains(currencyTotals)) << rows.join(u'\n').toStdString();
}

TYPED_TEST(JournalOrders, ByAnalyticsATotalRowInRoublesLeavesTheCurrencyRowsAddingUp)
{
    ExpectTotalRowOfOneCurrency(*this, true, Line(QStringLiteral("Итого"), 500, {4, 7}), QStringLiteral("Итого в валюте|||130.00|0.00"));
}

TYPED_TEST(JournalOrders, ByAnalyticsATotalRowInCurrencyLeavesTheRoubleRowsAddingUp)
{
    ExpectTotalRowOfOneCurrency(*this, false, QStringLiteral("Итого|||50.00|0.00"), Line(QStringLiteral("Итого в валюте"), 500, {4, 7}));
}

TYPED_TEST(JournalOrders, InCurrencyTheCurrencyRowsHaveTheirOwnTotals)
{
    TFields params = kAllColumns;
    params.push_back({QStringLiteral("_INCUR_"), cds::Value(QStringLiteral("1"))});
    auto report = this->Order(params);
    QStringList debit = {QStringLiteral("60").leftJustified(20) + QStringLiteral("=01"),
                         QStringLiteral("62").leftJustified(20) + QStringLiteral("=02")};
    QStringList credit = {QStringLiteral("70").leftJustified(20) + QStringLiteral("=03")};
    report->ReportList1 = &debit;
    report->ReportList2 = &credit;
    // two groups, each account in roubles and in currency; written out of order
    report->DataSet3 = ResultTable(*report, {{"B", "", "51.1", 2, "0", 200, {}, "0", "1"}, {"A", "", "51", 1, "0", 10, {}, "0", "0"},
                                             {"B", "", "51.1", 2, "0", 20, {}, "0", "0"}, {"A", "", "51", 1, "0", 100, {}, "0", "1"}});
    ASSERT_TRUE(report->BuildReport(false));
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Each currency row follows the rouble row of the same account, and the two kinds are never
    // mixed in a total. The grand totals start with 11 + 21 = 32 in roubles and 101 + 201 = 302 in
    // currency.
    const QStringList expected = {
        QStringLiteral("A"),
        Line(QStringLiteral("51"), 10, all),
        Line(QStringLiteral("  в валюте"), 100, all),
        Line(QStringLiteral("Итого по A"), 10, all),
        Line(QStringLiteral("  в валюте"), 100, all),
        QStringLiteral("B"),
        Line(QStringLiteral("51.1"), 20, all),
        Line(QStringLiteral("  в валюте"), 200, all),
        Line(QStringLiteral("Итого по B"), 20, all),
        Line(QStringLiteral("  в валюте"), 200, all),
        Line(QStringLiteral("Итого"), 30, all, 2),
        Line(QStringLiteral("Итого в валюте"), 300, all, 2),
    };
    // The comparison skips five lines, the three of the heading and the two of the column header.
    EXPECT_EQ(BookRows(*report->Book, 12).mid(5, expected.size()), expected);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 12).mid(5, expected.size()), expected);
    report->ReportList1 = report->ReportList2 = nullptr;
}
