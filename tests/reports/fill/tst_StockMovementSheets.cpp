// The movement sheet of materials on both storages, over the program's templates: the date level, the
// account groups (closed also from an account without a parent), the analytic levels of corresponding
// account and counterparty, rows below the top of the item tree printed but never totalled (left out
// with "groups only"), the columns the choice removes, and a template without the optional sections;
// group and grand totals equal the sums of the top-level rows they cover.

#include "tStockSheets.h"

#include "reports/fill/uStockMovementSheets.h"

using namespace tReports;

namespace {

// Fixture for the movement sheets. B carries the storage as B::value, so each test body runs once
// per type in LedgerStorages and one set of expected rows must hold for them all.
template <typename B>
class StockMovementSheets : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Sheet(const QString& key, const QString& code, const TFields& params)
    {
        // The base class depends on B, so Keyed can be found only through this->.
        return this->Keyed(key, code, params, RegisterStockMovementSheets);
    }
};
TYPED_TEST_SUITE(StockMovementSheets, LedgerStorages);

// A movement row: account, path in the item tree, code (the item number) and name, quantity k (amount 10 k, at warehouse
// prices 8 k).
TFields Move(const char* account, int accountId, const char* path, const char* code, const char* name, double k,
             const TFields& more = {})
{
    // The three amounts all come from k, so values swapped between columns show up: k = 3 gives
    // quantity 3, amount 30 and 24 at warehouse prices.
    return With({{QStringLiteral("_CODEACC_"), S(account)}, {QStringLiteral("_IDACC_"), cds::Value(accountId)},
                 {QStringLiteral("_FULLNOMER_"), S(path)},  {QStringLiteral("_NOMNOMER_"), S(code)},
                 {QStringLiteral("_CODENOM_"), S(name)},    {QStringLiteral("_GROUP_"), S("Группа")},
                 {QStringLiteral("_COL_"), cds::Value(k)},  {QStringLiteral("_SUM_"), cds::Value(10 * k)},
                 {QStringLiteral("_SUMSC_"), cds::Value(8 * k)}},
                more);
}

// The amounts of k as the sheet shows them.
QString Amounts(double k)
{
    return Q(k) + QLatin1Char('|') + M(10 * k) + QLatin1Char('|') + M(8 * k);
}

}  // namespace

// On 15.01.2024 account 10111 gives 2 and 20.01.01 gives 1, since x with its 5 lies below G1, so
// the day closes at 3. On 16.01.2024 the only row gives 3, and the sheet ends at 6, not at the
// plain sum of 11. The change of date also closes the account, so 20.01.01 opens again with a new
// heading on the second day.
TYPED_TEST(StockMovementSheets, ByDayEachDateClosesItsAccountsFirst)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ"), QStringLiteral("ДВИЖЕНИЕ_ТМЦ_ДАТЫ"),
                              {{QStringLiteral("_OPTIONS_"), S("В разрезе дней")}, {QStringLiteral("_ISNUM_"), S("0")},
                               {QStringLiteral("_ISGTD_"), S("0")}});
    const TFields day1 = {{QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1, 15))}};
    const TFields day2 = {{QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1, 16))}};
    // The later date goes in first and the nested row x before its parent G1, so the expected
    // order can't come from the order of insertion.
    AddRows(*report, {Move("20.01.01", Acc200101, "G2", "G2", "Клей", 3, day2), Move("20.01.01", Acc200101, "G1\\x", "x", "Молоток", 5, day1),
                      Move("10111", Acc10111, "C", "C", "Гвозди", 2, day1), Move("20.01.01", Acc200101, "G1", "G1", "Краска", 1, day1)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList expected = {
        QStringLiteral("Код|Наименование|Количество|Сумма|Сумма в учетных ценах"),   // batch and customs columns removed
        QStringLiteral("1|2|5|6|7"),
        QStringLiteral("Счет 10111"),
        QStringLiteral("C|Гвозди|") + Amounts(2),
        QStringLiteral("Итого по счету 10111||") + Amounts(2),   // closed although the next account has a parent
        QStringLiteral("Счет 20.01.01|20.01"),
        QStringLiteral("G1|Краска|") + Amounts(1),
        QStringLiteral("x|  Молоток|") + Amounts(5),              // below the top level: not totalled
        QStringLiteral("Итого по счету 20.01.01||") + Amounts(1),
        QStringLiteral("Итого по счету 20.01||") + Amounts(1),
        QStringLiteral("Итого за 15.01.2024||") + Amounts(3),
        QStringLiteral("Счет 20.01.01|20.01"),
        QStringLiteral("G2|Клей|") + Amounts(3),
        QStringLiteral("Итого по счету 20.01.01||") + Amounts(3),
        QStringLiteral("Итого по счету 20.01||") + Amounts(3),
        QStringLiteral("Итого за 16.01.2024||") + Amounts(3),
        QStringLiteral("Итого||") + Amounts(6),
    };
    const QStringList shown = BookRows(*report->Book, 7);
    EXPECT_EQ(RowsFrom(shown, expected.first(), expected.size()), expected);
    // The same rows are compared again after a round trip through the written file, so a value
    // that is right in the book but lost in writing fails here.
    EXPECT_EQ(RowsFrom(XlrdShownRows(*report->Book, this->Forms.path(), 7), expected.first(), expected.size()), expected);
}

// T2 and T3 follow each other with the same counterparty Б, but under accounts 60 and 62. The
// change of corresponding account must therefore close the counterparty group as well: Б totals 2
// and then 4, not 6. Account 60 closes at 1 + 2 = 3, account 62 at 4 and the sheet at 7.
TYPED_TEST(StockMovementSheets, AnalyticGroupsOnlyClosesCounterpartiesAndCorrespondents)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ"), QStringLiteral("ДВИЖЕНИЕ_ТМЦ_АН"),
                              {{QStringLiteral("_OPTIONS_"), S("Аналитическая")}, {QStringLiteral("_ISONLYGR_"), S("1")},
                               {QStringLiteral("_ISNUM_"), S("0")}, {QStringLiteral("_ISGTD_"), S("1")}});
    auto at = [](const char* corr, const char* kag) {
        return TFields{{QStringLiteral("_CODEACCKS_"), S(corr)}, {QStringLiteral("_KAG_"), S(kag)}, {QStringLiteral("_GTD_"), S("")}};
    };
    // The rows go in as T3, n, T2, T1, while the sheet is expected by corresponding account, then
    // counterparty, then path.
    AddRows(*report, {Move("20.01.01", Acc200101, "T3", "T3", "Пила", 4, at("62", "Б")),
                      Move("20.01.01", Acc200101, "T1\\n", "n", "Гайка", 9, at("60", "А")),
                      Move("20.01.01", Acc200101, "T2", "T2", "Ключ", 2, at("60", "Б")),
                      Move("20.01.01", Acc200101, "T1", "T1", "Тиски", 1, at("60", "А"))});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList expected = {
        QStringLiteral("Счет 20.01.01|20.01"),
        QStringLiteral("T1|Тиски||") + Amounts(1),
        QStringLiteral("Итого по контрагенту А|||") + Amounts(1),
        QStringLiteral("T2|Ключ||") + Amounts(2),
        QStringLiteral("Итого по контрагенту Б|||") + Amounts(2),
        QStringLiteral("Итого по счету 60|||") + Amounts(3),
        QStringLiteral("T3|Пила||") + Amounts(4),
        QStringLiteral("Итого по контрагенту Б|||") + Amounts(4),
        QStringLiteral("Итого по счету 62|||") + Amounts(4),
        QStringLiteral("Итого по счету 20.01.01|||") + Amounts(7),
        QStringLiteral("Итого по счету 20.01|||") + Amounts(7),
        QStringLiteral("Итого|||") + Amounts(7),
    };
    const QStringList shown = BookRows(*report->Book, 7);
    EXPECT_EQ(RowsFrom(shown, expected.first(), expected.size()), expected);
    // Looks through all the rows read, not just the compared stretch. The 9 of this nested row is
    // absent from the totals too, or the sheet would end at 16.
    EXPECT_FALSE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("Гайка")));   // groups only
    EXPECT_TRUE(report->Book->GetPageSetup().Landscape);                               // customs columns kept: landscape
}

// Builds the sheet from a template of five sections, with none for closing an account. The nested
// row b is the only item printed, through Таблица; A and C leave no line of their own, yet the
// total is their 2 + 4 = 6 and leaves out the 3 of b.
TYPED_TEST(StockMovementSheets, ATemplateWithoutOptionalSectionsStillTotalsTheTopRows)
{
    // This test doesn't go through Sheet, so it does the registration itself, ahead of
    // BuildReport.
    RegisterStockMovementSheets();
    this->WriteTemplate(QStringLiteral("ДВИЖ_ТЕСТ"), {{QStringLiteral("Заголовок"), {{QStringLiteral("&Фильтр&")}}},
                                                      {QStringLiteral("Шапка"), {{QStringLiteral("Код"), QStringLiteral("Кол")}}},
                                                      {QStringLiteral("Объект3"), {{QStringLiteral("&Объект3&")}}},
                                                      {QStringLiteral("Таблица"), {{QStringLiteral("<_NOMNOMER_>"), QStringLiteral("<_COL_>")}}},
                                                      {QStringLiteral("Итог"), {{QStringLiteral("Итого"), QStringLiteral("&ИтогКол&")}}}});
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ"), QStringLiteral("ДВИЖ_ТЕСТ"));
    auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ"), QStringLiteral("Отчет"), 0, false);
    // The parameters are set between Edit and Post, so they are posted in DataSet2 before the
    // build starts.
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_OPTIONS_"), S("По номенклатуре"));
    report->DataSet2->SetFieldValue(QStringLiteral("_ISNUM_"), S("1"));
    report->DataSet2->Post();
    AddRows(*report, {Move("10111", Acc10111, "A", "A", "А", 2, {{QStringLiteral("_GROUP_"), S("")}}), Move("10111", Acc10111, "A\\b", "b", "Б", 3),
                      Move("10111", Acc10111, "C", "C", "В", 4)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());   // missing optional sections say nothing
    // All rows are compared here, so a stray line for an absent section would fail. The first row
    // is blank because no filter text was set, and 10111 comes through Объект3.
    EXPECT_EQ(BookRows(*report->Book, 2), (QStringList{QString(), QStringLiteral("Код|Кол"), QStringLiteral("10111"), QStringLiteral("b|3"),
                                                       QStringLiteral("Итого|6")}));
}
