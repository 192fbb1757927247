// The statements of fixed assets on both storages, over the program's templates: the list of inventory
// cards with a page per responsible person (each numbered from 1 in the order printed) and the inventory
// list without, the movement sheet's headings,
// the balance sheet's totals on the level chosen and its account filter, the depreciation sheet's value
// texts, wear degree (also for a book value of 0) and headings per account.

#include "tStockSheets.h"

#include "reports/fill/uFixedAssetStatements.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uFormReportFactory.h"

#include <QApplication>

using namespace tReports;

namespace {

// Typed fixture: each test below runs once per storage in LedgerStorages, with B::value choosing
// the storage of the base suite. Because the base depends on B, its members are reached through
// this->; an unqualified name would not be looked up there.
template <typename B>
class FixedAssetStatements : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Statement(const QString& key, const QString& code, const TFields& params)
    {
        return this->Keyed(key, code, params, RegisterFixedAssetStatements);
    }
};
TYPED_TEST_SUITE(FixedAssetStatements, LedgerStorages);

// True when the rows hold the expected ones in this order (others may stand between them).
::testing::AssertionResult InOrder(const QStringList& rows, const QStringList& expected)
{
    // Index of the first row that may still match; it moves only forward, which is what makes the
    // check one of order and not just of presence.
    int at = 0;
    for (const QString& e : expected) {
        // Compares whole rows, not substrings, so an expected row must give all its cells as the
        // book shows them.
        const int i = rows.indexOf(e, at);
        if (i < 0)
            return ::testing::AssertionFailure() << "missing after row " << at << ": " << e.toStdString() << "\nrows:\n"
                                                 << rows.join(QLatin1Char('\n')).toStdString();
        // Going on behind the match keeps one row from serving two expectations: a title expected
        // twice needs two title rows in the book.
        at = i + 1;
    }
    return ::testing::AssertionSuccess();
}

// Builds one inventory card. The code goes into both _CODE_ and _CODEDOP_, which is why a printed
// row such as "1|И-2|Верстак||||И-2" shows it in the second and in the seventh column.
TFields Card(int person, const char* personName, int npp, const char* code, const char* name)
{
    return {{QStringLiteral("_IDMOL_"), cds::Value(person)}, {QStringLiteral("_CODEMOL_"), S(personName)},
            {QStringLiteral("_NPP_"), cds::Value(npp)},     {QStringLiteral("_CODE_"), S(code)},
            {QStringLiteral("_DESCR_"), S(name)},           {QStringLiteral("_CODEDOP_"), S(code)}};
}

const QString kCardTitle = QStringLiteral("ОПИСЬ ИНВЕНТАРНЫХ КАРТОЧЕК ПО УЧЕТУ НЕФИНАНСОВЫХ АКТИВОВ");

}  // namespace

TYPED_TEST(FixedAssetStatements, CardListStartsAPagePerPerson)
{
    // The person in _IDMOL1_ is 5 while the cards belong to persons 1 and 2, and all four cards
    // are still expected: the value does not filter the rows added here. _SORT_ asks for order by
    // name within a person.
    auto report = this->Statement(QStringLiteral("ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"), QStringLiteral("ОПИСЬ_КАРТОЧЕК"),
                                  {{QStringLiteral("_IDMOL1_"), cds::Value(5)}, {QStringLiteral("_SORT_"), S("Наименованию")}});
    // The cards are added out of order, and _NPP_ follows the order of adding. Иванов's Верстак
    // has _NPP_ 3 but must print as 1, since it comes before Шкаф by name; a number taken from the
    // field would fail.
    AddRows(*report, {Card(2, "Петров", 1, "И-3", "Стул"), Card(1, "Иванов", 2, "И-1", "Шкаф"), Card(1, "Иванов", 3, "И-2", "Верстак"),
                      Card(2, "Петров", 4, "И-4", "Лампа")});
    // An assertion and not an expectation, because the lines below dereference the book that a
    // successful build leaves.
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // Seven columns reach as far as the cell that shows _CODEDOP_.
    const QStringList shown = BookRows(*report->Book, 7);
    const QString person = QStringLiteral("Материально ответственное лицо: ");
    // The title stands in the list before each person, so the second one has to be found after
    // Иванов's last card. Numbers start again at 1 for Петров.
    EXPECT_TRUE(InOrder(shown, {kCardTitle, person + QStringLiteral("Иванов"), QStringLiteral("1|И-2|Верстак||||И-2"),
                                QStringLiteral("2|И-1|Шкаф||||И-1"), kCardTitle, person + QStringLiteral("Петров"),
                                QStringLiteral("1|И-4|Лампа||||И-4"), QStringLiteral("2|И-3|Стул||||И-3")}));
    // InOrder lets other rows stand in between, so a third page would pass it; the exact count
    // rules that out.
    EXPECT_EQ(shown.count(kCardTitle), 2);
    int footers = 0;
    for (const QString& row : shown)
        footers += row.startsWith(QStringLiteral("Ответственный исполнитель")) ? 1 : 0;
    EXPECT_EQ(footers, 2);   // each page ends with its footer
}

TYPED_TEST(FixedAssetStatements, CardListOfPersonZeroFirstAndTheAssetList)
{
    {
        // Without pages per person a change of person still starts a page; the first page has no person line
        // when its person is 0.
        auto report = this->Statement(QStringLiteral("ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"), QStringLiteral("ОПИСЬ_КАРТОЧЕК"),
                                      {{QStringLiteral("_SORT_"), S("Инвентарному номеру")}});
        // The first card has person 0 and an empty name, the second person 3. The change from 0 to
        // 3 alone has to start the second page.
        AddRows(*report, {Card(0, "", 1, "И-1", "Шкаф"), Card(3, "Сидоров", 2, "И-2", "Стол")});
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList shown = BookRows(*report->Book, 7);
        // И-2 was added with _NPP_ 2 but is expected as 1, so numbering restarts on the page begun
        // by the change of person as well.
        EXPECT_TRUE(InOrder(shown, {kCardTitle, QStringLiteral("1|И-1|Шкаф||||И-1"), kCardTitle,
                                    QStringLiteral("Материально ответственное лицо: Сидоров"), QStringLiteral("1|И-2|Стол||||И-2")}));
        // The person's line has to be within the four rows below the last title, that is, in the
        // heading of the second page and not further down among its cards.
        EXPECT_LT(shown.indexOf(QStringLiteral("Материально ответственное лицо: Сидоров")), shown.lastIndexOf(kCardTitle) + 5);
        // The filter matches part of a row, so a person line with an empty name on the first page
        // would be counted too and make this 2.
        EXPECT_EQ(shown.filter(QStringLiteral("Материально ответственное лицо")).size(), 1);
    }
    // The first report was destroyed at the end of the block above, so it no longer exists when
    // the database is cleared for the second one.
    this->Db->Clear();
    auto report = this->Statement(QStringLiteral("ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА"), QStringLiteral("ИНВ_СПИСОК_НФА"),
                                  {{QStringLiteral("_IDMOL1_"), cds::Value(5)}});
    // The same kind of rows and the same _IDMOL1_ as in the card list, but for a statement without
    // pages per person: numbers run on from Иванов's Шкаф (1) to Петров's Стул (2).
    AddRows(*report, {Card(2, "Петров", 1, "И-3", "Стул"), Card(1, "Иванов", 2, "И-1", "Шкаф")});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 7);
    EXPECT_TRUE(InOrder(shown, {QStringLiteral("ИНВЕНТАРНЫЙ СПИСОК НЕФИНАНСОВЫХ АКТИВОВ"), QStringLiteral("1|И-1|Шкаф||||И-1"),
                                QStringLiteral("2|И-3|Стул||||И-3")}));
    EXPECT_EQ(shown.count(QStringLiteral("ИНВЕНТАРНЫЙ СПИСОК НЕФИНАНСОВЫХ АКТИВОВ")), 1);
    // Part of a row is enough to match, so neither a person line nor a department line may appear,
    // whatever text follows the label.
    EXPECT_TRUE(shown.filter(QStringLiteral("Материально ответственное лицо")).isEmpty());
    EXPECT_TRUE(shown.filter(QStringLiteral("Структурное подразделение")).isEmpty());
}

TYPED_TEST(FixedAssetStatements, MovementSheetPrintsEachHeadingOnceAndAssetsAfterThem)
{
    // Runs the same rows under both sort orders. The report of one pass is destroyed at the end of
    // the loop body, before the next pass clears the database.
    for (const char* sort : {"0", "1"}) {
        SCOPED_TRACE(sort);
        this->Db->Clear();
        // _VID_ "0" is the kind whose title reads "(Приход)", checked at the end of the loop.
        // _SORT_ is stored as an integer, although the loop holds it as text.
        auto report = this->Statement(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС"), QStringLiteral("ДВИЖЕНИЕ_ОС"),
                                      {{QStringLiteral("_VID_"), S("0")}, {QStringLiteral("_SORT_"), cds::Value(QString::fromLatin1(sort).toInt())}});
        // Asset 0 makes a heading row, and the levels left empty tell which heading it is. The sum
        // is 100 times the asset number, so a printed 200.00 can only come from asset 2.
        auto row = [](const char* kbk, const char* store, const char* person, int asset, const char* code, const char* name) {
            return TFields{{QStringLiteral("_CODEACC_"), S("01")},     {QStringLiteral("_CODEKBK_"), S(kbk)},
                           {QStringLiteral("_CODESCLAD_"), S(store)},  {QStringLiteral("_CODEMOL_"), S(person)},
                           {QStringLiteral("_IDNOM_"), cds::Value(asset)}, {QStringLiteral("_CODENOM_"), S(code)},
                           {QStringLiteral("_DESCRNOM_"), S(name)},    {QStringLiteral("_DOCNUM_"), S("7")},
                           {QStringLiteral("_INVNOM_"), S(code)},      {QStringLiteral("_COL_"), cds::Value(1.0)},
                           {QStringLiteral("_SUM_"), cds::Value(100.0 * asset)}, {QStringLiteral("_SUMAM_"), cds::Value(0.0)}};
        };
        // One asset row stands before its own headings and the other after them. Both must print
        // below the four headings, so printing the rows as stored would fail.
        AddRows(*report, {row("К1", "С1", "М1", 2, "001", "Шкаф"), row("", "", "", 0, "", ""), row("К1", "", "", 0, "", ""),
                          row("К1", "С1", "", 0, "", ""), row("К1", "С1", "М1", 0, "", ""), row("К1", "С1", "М1", 1, "002", "Верстак")});
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList shown = BookRows(*report->Book, 8);
        // Codes and names run against each other: 001 is Шкаф, 002 is Верстак. Sort "1" gives code
        // order, 001 first; sort "0" gives Верстак first, which is the order by name.
        const QString first = QString::fromLatin1(sort) == QStringLiteral("0") ? QStringLiteral("|7|002|Верстак|002|1|100.00|0.00")
                                                                               : QStringLiteral("|7|001|Шкаф|001|1|200.00|0.00");
        const QString second = QString::fromLatin1(sort) == QStringLiteral("0") ? QStringLiteral("|7|001|Шкаф|001|1|200.00|0.00")
                                                                                : QStringLiteral("|7|002|Верстак|002|1|100.00|0.00");
        // Each level is indented by two more spaces than the one above it: none for the account,
        // six for the person.
        const QStringList expected = {QStringLiteral("Счет 01"), QStringLiteral("  КБК К1"), QStringLiteral("    Склад С1"),
                                      QStringLiteral("      МОЛ М1"), first, second};
        // Whole lists are compared here, unlike with InOrder, so a heading repeated between the
        // two assets would fail.
        EXPECT_EQ(RowsFrom(shown, expected.first(), expected.size()), expected);
        EXPECT_EQ(shown.first(), QStringLiteral("Ведомость движения основных средств (Приход) за I Квартал 2024 г."));
    }
}

TYPED_TEST(FixedAssetStatements, BalanceSheetTotalsOnTheLevelChosen)
{
    // Heading rows carry their group's amounts; the persons' headings are set apart from their assets on
    // purpose, so the totals show which rows they came from.
    auto row = [](const char* person, int asset, const char* inv, double value) {
        TFields f = {{QStringLiteral("_CODEACC_"), S("01")},    {QStringLiteral("_CODEKBK_"), S("К1")},
                     {QStringLiteral("_CODEOKOF_"), S("О1")},   {QStringLiteral("_CODESCLAD_"), S("С1")},
                     {QStringLiteral("_CODEMOL_"), S(person)},  {QStringLiteral("_IDNOM_"), cds::Value(asset)},
                     {QStringLiteral("_INVNOM_"), S(inv)},      {QStringLiteral("_CODENOM_"), S(inv)}};
        // The four sums get the same value, so the closing balance, the depreciation and the last
        // column of a line are equal. The turnover fields are not set and print as 0 and 0.00.
        for (const char* amount : {"_BSALDOS_", "_ESALDOS_", "_SUMAM_", "_SUMOS_"})
            f.push_back({QString::fromLatin1(amount), cds::Value(value)});
        // Quantity is 1 for an asset and 0 for a heading row, where the asset number is 0; the
        // printed heading lines therefore show 0 beside their sums.
        for (const char* quantity : {"_BSALDOK_", "_ESALDOK_"})
            f.push_back({QString::fromLatin1(quantity), cds::Value(asset ? 1.0 : 0.0)});
        return f;
    };
    const struct
    {
        // Value of _ISNOOS_. With "0" the total is summed from the asset rows, 100 + 200 + 50 =
        // 350; with "1" from the persons' heading rows, 1000 + 70 = 1070.
        const char* NoAssets;
        double Total;
    } cases[] = {{"0", 100 + 200 + 50}, {"1", 1000 + 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NoAssets);
        this->Db->Clear();
        // The flags of the other levels stay "0", so the person remains the lowest heading level
        // and is the one the total falls back to when assets are left out.
        auto report = this->Statement(QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС"), QStringLiteral("ОБОРОТЫ_ОС"),
                                      {{QStringLiteral("_ISNOOS_"), S(c.NoAssets)}, {QStringLiteral("_ISNOMOL_"), S("0")},
                                       {QStringLiteral("_ISNOSCLAD_"), S("0")}, {QStringLiteral("_ISNOOKOF_"), S("0")},
                                       {QStringLiteral("_ISNOKBK_"), S("0")}, {QStringLiteral("_ISNOACC_"), S("0")}});
        // М1's heading says 1000 while its assets add up to 300, and М2's says 70 against 50. If
        // headings and assets agreed, a total taken from the wrong rows, or from both, could go
        // unnoticed.
        AddRows(*report, {row("М1", 1, "И-1", 100), row("М1", 0, "", 1000), row("М1", 2, "И-2", 200), row("М2", 0, "", 70),
                          row("М2", 3, "И-3", 50)});
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList shown = BookRows(*report->Book, 13);
        const QString money = M(c.Total);
        // every heading shows the row it starts at (here the first person's heading row)
        QStringList heads;
        // Keeps the number, code and name cells and drops the amounts, since the upper headings
        // repeat the amounts of the row they start at and only their text and order matter here.
        for (const QString& line : shown)
            heads << line.section(QLatin1Char('|'), 0, 2);
        EXPECT_TRUE(InOrder(heads, {QStringLiteral("||Счет 01"), QStringLiteral("|| КБК К1"), QStringLiteral("||  ОКОФ О1"),
                                    QStringLiteral("||   Склад С1"), QStringLiteral("||    МОЛ М1")}));
        // Both cases expect these rows, assets included: the flag changes which rows are summed,
        // not which are printed. Asset numbers run on from М1 to М2.
        EXPECT_TRUE(InOrder(shown, {QStringLiteral("||    МОЛ М1|0|1000.00|0|0.00|0|0.00|0|1000.00|1000.00|1000.00"),
                                    QStringLiteral("1|И-1|И-1|1|100.00|0|0.00|0|0.00|1|100.00|100.00|100.00"),
                                    QStringLiteral("2|И-2|И-2|1|200.00|0|0.00|0|0.00|1|200.00|200.00|200.00"),
                                    QStringLiteral("||    МОЛ М2|0|70.00|0|0.00|0|0.00|0|70.00|70.00|70.00"),
                                    QStringLiteral("3|И-3|И-3|1|50.00|0|0.00|0|0.00|1|50.00|50.00|50.00")}));
        // value(0) gives an empty string when there is no total line, so the check below fails
        // with a message instead of reading past the end of the list.
        const QString total = shown.filter(QStringLiteral("||Итого|")).value(0);
        // Only the last three cells are compared; each shows the same total because all sums of a
        // row were given one value.
        EXPECT_TRUE(total.endsWith(money + QLatin1Char('|') + money + QLatin1Char('|') + money)) << total.toStdString();
    }
}

TYPED_TEST(FixedAssetStatements, BalanceSheetAccountFilterOnALeafAndOnAParent)
{
    // Each pair holds the account filtered by and the number of account headings expected: none
    // for the leaf 20.01.01, where the filter line already names the account, and one for its
    // parent 20.01.
    for (const auto& [account, headings] : {std::pair{int(Acc200101), 0}, std::pair{int(Acc2001), 1}}) {
        SCOPED_TRACE(account);
        this->Db->Clear();
        // _ISNOACC_ is "0" in both passes, so account headings are not switched off by the
        // parameters; for the leaf they disappear because of the filter alone.
        auto report = this->Statement(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС"), QStringLiteral("ОСТАТКИ_ОС"),
                                      {{QStringLiteral("_ISFLTRACC_"), S("1")}, {QStringLiteral("_ISNOACC_"), S("0")},
                                       {QStringLiteral("_IDACC_"), cds::Value(account)}, {QStringLiteral("_ISNOOS_"), S("0")}});
        // The row is the same in both passes and always lies on 20.01.01, so any difference in the
        // sheet comes from _IDACC_.
        AddRows(*report, {{{QStringLiteral("_CODEACC_"), S("20.01.01")}, {QStringLiteral("_IDNOM_"), cds::Value(1)},
                           {QStringLiteral("_INVNOM_"), S("И-1")}, {QStringLiteral("_CODENOM_"), S("Станок")},
                           {QStringLiteral("_ESALDOS_"), cds::Value(10.0)}}});
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList shown = BookRows(*report->Book, 7);
        // The filter line names the account chosen, not that of the row: with the parent it reads
        // 20.01 although the only asset is on 20.01.01.
        const QString filter = account == Acc200101 ? QStringLiteral("Отбор: счет 20.01.01") : QStringLiteral("Отбор: счет 20.01");
        EXPECT_EQ(shown.count(filter), 1) << shown.join(QLatin1Char('\n')).toStdString();
        int shownHeadings = 0;
        // Compared by its start, because a heading line may carry amounts behind its text.
        for (const QString& line : shown)
            shownHeadings += line.startsWith(QStringLiteral("||Счет 20.01.01")) ? 1 : 0;
        EXPECT_EQ(shownHeadings, headings);
    }
}

TYPED_TEST(FixedAssetStatements, DepreciationSheetValuesWearAndHeadingsPerAccount)
{
    // _ISFULL_ "1" is what puts the words "полная (с движением объектов)" on the sheet, checked
    // near the end.
    auto report = this->Statement(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС"), QStringLiteral("АМОРТИЗАЦИЯ_ОС"),
                                  {{QStringLiteral("_ISFULL_"), S("1")}});
    // Builds a heading row when asset is 0, otherwise an asset with its book value, second value
    // and wear. The remaining value is worked out here as value - wear, for example 200 - 50 =
    // 150.
    auto row = [](const char* account, int accountId, int okof, int asset, double value, double second, double wear) {
        return TFields{{QStringLiteral("_CODEACC_"), S(account)},  {QStringLiteral("_IDACC_"), cds::Value(accountId)},
                       {QStringLiteral("_CODEOKOF_"), S(okof ? "О7" : "")}, {QStringLiteral("_IDOKOF_"), cds::Value(okof)},
                       {QStringLiteral("_IDNOM_"), cds::Value(asset)}, {QStringLiteral("_CODENOM_"), cds::Value(QStringLiteral("Объект %1").arg(asset))},
                       {QStringLiteral("_INVNOM_"), cds::Value(QStringLiteral("И-%1").arg(asset))},
                       {QStringLiteral("_SUMBS_"), cds::Value(value)}, {QStringLiteral("_SUMVS_"), cds::Value(second)},
                       {QStringLiteral("_SUMAMM_"), cds::Value(0.0)}, {QStringLiteral("_SUMAMP_"), cds::Value(wear)},
                       {QStringLiteral("_SUMOS_"), cds::Value(value - wear)}};
    };
    // Assets stand before their headings, and group 7 occurs under both accounts. A routine that
    // remembered only the last group, and not the account change, would leave out the second ОКОФ
    // О7 heading.
    AddRows(*report, {row("01", Acc01, 7, 2, 200, 300, 50), row("01", Acc01, 0, 0, 0, 0, 0), row("01", Acc01, 7, 0, 0, 0, 0),
                      row("01", Acc01, 7, 1, 1234.5, 0, 0), row("01", Acc01, 7, 3, 0, 0, 0), row("10111", Acc10111, 0, 0, 0, 0, 0),
                      row("10111", Acc10111, 7, 0, 0, 0, 0), row("10111", Acc10111, 7, 4, 100, 0, 10)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList shown = BookRows(*report->Book, 8);
    // Wear degree is wear to book value in percent: 50 of 200 gives 25.00, 10 of 100 gives 10.00.
    // The total adds up book values 1234.5 + 200 + 0 + 100 = 1534.50 without the bracketed 300,
    // wear 50 + 10 = 60, and has no degree.
    const QStringList expected = {
        QStringLiteral("||Счет 01"),
        QStringLiteral("||  ОКОФ О7"),
        QStringLiteral("1|И-1|Объект 1|1 234.50|0.00|0.00|1234.50|0.00"),
        QStringLiteral("2|И-2|Объект 2|200.00\n(300.00)|0.00|50.00|150.00|25.00"),   // the second value in brackets
        QStringLiteral("3|И-3|Объект 3|0.00|0.00|0.00|0.00"),                         // book value 0: no wear degree
        QStringLiteral("||Счет 10111"),
        QStringLiteral("||  ОКОФ О7"),   // the same group again under the next account
        QStringLiteral("4|И-4|Объект 4|100.00|0.00|10.00|90.00|10.00"),
        QStringLiteral("||Итого|1534.50|0.00|60.00|1474.50"),
    };
    EXPECT_EQ(RowsFrom(shown, expected.first(), expected.size()), expected);
    EXPECT_TRUE(shown.contains(QStringLiteral("полная (с движением объектов)")));
    // Rounded to two decimals and grouped in threes, with the sign in front and the separator
    // passed in.
    EXPECT_EQ(GroupedAmountText(-1234567.891, u','), QStringLiteral("-1 234 567,89"));
    // Rounding has to come before grouping: 999.999 becomes 1000.00 and only then needs a group
    // separator.
    EXPECT_EQ(GroupedAmountText(999.999, u'.'), QStringLiteral("1 000.00"));
}

// The menu's commands of the fixed-asset statements and of the stocktaking acts and lists open their reports
// in the parameter form base.
TYPED_TEST(FixedAssetStatements, TheMenuCommandsOpenTheStatements)
{
    // Each pair is a menu command number and the key of the report it must open. A command added
    // to the menu for these statements needs its pair here, or it stays unchecked.
    this->ExpectMenuCommandsOpen({{1401, "ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС"},       {1402, "ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС"}, {1403, "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС"},
        {1404, "ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"}, {1405, "ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС"}, {1413, "ОТЧЕТ.АКТ_0504835"},
        {1423, "ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА"},      {1414, "ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС"},  {1417, "ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС"},
        {1418, "ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО"}, {1419, "ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_СЧЕТА"}});
}
