// The turnover-balance sheets and the summary of entries on both storages: the program's own
// templates filled from report tables that reach every kind of row, read back from the book and,
// written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include <array>

using namespace tReports;

namespace {

// An account row: code, id, level, currency, kind, the six amounts.
TFields Acc(const QString& code, int id, int level, int currency, const char* kind, std::array<double, 6> a)
{
    // Currency and kind together choose the printed row. Currency 0 with kind "0" is the plain
    // amount; a currency with kind "0" prints as "в валюте (руб.)" and with kind "1" as "в
    // валюте"; kind "2" is a quantity. The amounts run in pairs of debit and credit: opening
    // balance, turnover, closing balance.
    return {{QStringLiteral("_CODEACC_"), cds::Value(code)},     {QStringLiteral("_IDACC_"), cds::Value(id)},
            {QStringLiteral("_LVL_"), cds::Value(level)},        {QStringLiteral("_IDCUR_"), cds::Value(currency)},
            {QStringLiteral("_ISCUR_"), cds::Value(QString::fromUtf8(kind))},
            {QStringLiteral("_BSALDODT_"), cds::Value(a[0])},    {QStringLiteral("_BSALDOCT_"), cds::Value(a[1])},
            {QStringLiteral("_OBOROTDT_"), cds::Value(a[2])},    {QStringLiteral("_OBOROTCT_"), cds::Value(a[3])},
            {QStringLiteral("_ESALDODT_"), cds::Value(a[4])},    {QStringLiteral("_ESALDOCT_"), cds::Value(a[5])}};
}

// Fills the first count analytics levels with distinct ids, 11 for level 1 up to 15 for level 5,
// and leaves the others unset. Whether the fifth is set decides in the chart sheet between an
// analytics row and an account row.
TFields Levels(int count)
{
    TFields f;
    for (int n = 1; n <= count; ++n)
        f.push_back({QStringLiteral("_IDANL") + QString::number(n) + QStringLiteral("_"), cds::Value(10 + n)});
    return f;
}

// Binds the suite to one storage, given as the constant in B, so each test below runs once per
// storage. The base depends on the parameter, which is why the tests reach its members through
// this->.
template <typename B>
class TurnoverSheets : public TLedgerSuite<B::value>
{
};
TYPED_TEST_SUITE(TurnoverSheets, LedgerStorages);

}  // namespace

// The rows are added out of order and expected sorted by account code as text: 01, 10111, 20,
// 20.01, 20.01.01, 51. Within an account the plain row comes first, then the currency amount in
// roubles, then the currency amount itself. The sheet is built in a commercial and in a budget
// configuration, which differ by one line of the head.
TYPED_TEST(TurnoverSheets, TheChartSheetPrintsEveryKindOfRowNamesItsAccountsAndAddsOnlyTopLevelBalanceAccounts)
{
    const QString key = QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ");
    for (const bool budget : {false, true}) {
        SCOPED_TRACE(budget ? "budget" : "commercial");
        // Both passes use one database, so the rows of the first have to go before the second
        // fills the table.
        this->Db->Clear();
        this->Shell.Budget = budget;
        auto report = this->Report(key, QStringLiteral("ОСВ"));
        // The row with all five levels prints as "    в валюте", indented as analytics, while the
        // one with four levels prints as "20.01.01 Участок". Account 10111 carries level 2 and
        // still counts in the total.
        AddRows(*report, {
            Acc(QStringLiteral("51"), Acc51, 1, 0, "0", {10, 0, 5, 3, 12, 0}),
            Acc(QStringLiteral("20"), Acc20, 1, 0, "0", {100, 0, 50, 30, 120, 0}),
            Acc(QStringLiteral("20"), Acc20, 1, 1, "1", {7, 0, 0, 0, 7, 0}),
            Acc(QStringLiteral("20"), Acc20, 1, 1, "0", {70, 0, 0, 0, 70, 0}),
            Acc(QStringLiteral("20.01"), Acc2001, 2, 0, "0", {60, 0, 20, 0, 80, 0}),
            Acc(QStringLiteral("20.01"), Acc2001, 2, 1, "0", {6, 0, 0, 0, 6, 0}),
            // analytics: by its code, by all five levels (in currency); four levels make an account row
            With(Acc(QStringLiteral("20.01.01"), Acc200101, 3, 0, "0", {1, 0, 0, 0, 1, 0}),
                 {{QStringLiteral("_CODEANL_"), cds::Value(QStringLiteral("У1"))},
                  {QStringLiteral("_CODEANL1_"), cds::Value(QStringLiteral("У1"))}}),
            With(Acc(QStringLiteral("20.01.01"), Acc200101, 3, 1, "1", {2, 0, 0, 0, 2, 0}),
                 With(Levels(5), {{QStringLiteral("_CODEANL1_"), cds::Value(QStringLiteral("У2"))}})),
            With(Acc(QStringLiteral("20.01.01"), Acc200101, 3, 0, "0", {3, 0, 0, 0, 3, 0}), Levels(4)),
            // a top-level account adds up whatever its level says; an off-balance one never does
            Acc(QStringLiteral("10111"), Acc10111, 2, 0, "0", {0, 40, 0, 4, 0, 44}),
            Acc(QStringLiteral("01"), Acc01, 1, 0, "0", {500, 0, 0, 0, 500, 0}),
        });
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        // Confirms that the key led to the intended fill routine before its output is judged.
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillTurnoverBalanceSheet"));
        QStringList expected = {QStringLiteral("Оборотно-сальдовая ведомость за I Квартал 2024 г.")};
        // The financing source line belongs to the budget head and stands between the title and
        // the column heads, hence the expected list is put together in steps.
        if (budget)
            expected << QStringLiteral("Источник финансирования: По всем источникам");
        expected << QStringLiteral("Счет|Сальдо на начало периода||Обороты за период||Сальдо на конец периода")
                 << QStringLiteral("|Дебет|Кредит|Дебет|Кредит|Дебет|Кредит")
                 << QStringLiteral("01 Имущество в пользовании|500.00|0.00|0.00|0.00|500.00|0.00")
                 << QStringLiteral("10111 Жилые помещения|0.00|40.00|0.00|4.00|0.00|44.00")
                 << QStringLiteral("20 Основное производство|100.00|0.00|50.00|30.00|120.00|0.00")
                 << QStringLiteral("  в валюте (руб.)|70.00|0.00|0.00|0.00|70.00|0.00")
                 << QStringLiteral("  в валюте|7.00|0.00|0.00|0.00|7.00|0.00")
                 << QStringLiteral("20.01 Цех|60.00|0.00|20.00|0.00|80.00|0.00")
                 << QStringLiteral("    в валюте (руб.)|6.00|0.00|0.00|0.00|6.00|0.00")
                 << QStringLiteral("20.01.01 Участок|3.00|0.00|0.00|0.00|3.00|0.00")
                 << QStringLiteral("  У1|1.00|0.00|0.00|0.00|1.00|0.00")
                 << QStringLiteral("    в валюте|2.00|0.00|0.00|0.00|2.00|0.00")
                 << QStringLiteral("51 Расчетный счет|10.00|0.00|5.00|3.00|12.00|0.00")
                 << QStringLiteral("Итого|110.00|40.00|55.00|37.00|132.00|44.00");
        // The same list is expected twice: from the book in memory, and from the .xls written into
        // the forms folder and read by xlrd. A difference in the second alone points at the
        // writing of the file.
        EXPECT_EQ(BookRows(*report->Book), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path()), expected);
        // The total is made of accounts 20, 51 and 10111. Opening debit is 100 + 10 = 110,
        // turnover debit 50 + 5 = 55, turnover credit 30 + 3 + 4 = 37, closing debit 120 + 12 =
        // 132. The 500 of account 01 and the amounts of subaccounts, analytics and currency rows
        // stay out.
        const std::pair<const char*, double> totals[] = {{"СальдоНачалоДебет", 110}, {"СальдоНачалоКредит", 40},
                                                         {"ОборотДебет", 55},         {"ОборотКредит", 37},
                                                         {"СальдоКонецДебет", 132},   {"СальдоКонецКредит", 44}};
        for (const auto& [name, sum] : totals)
            EXPECT_DOUBLE_EQ(report->Book->GetValue(QString::fromUtf8(name)).toDouble(), sum) << name;
        // Progress counts the table rows handled, all 11 of them, including those that add nothing
        // to the total.
        EXPECT_EQ(report->ProgressCount, 11);
    }
}

// One table is printed with and without quantities. With them a row of kind "2" is labelled
// "количество" and has whole numbers; without them it prints like an amount row, under the account
// or analytics code and with two decimals. The closing "Итого количество" row is the same in both
// passes.
TYPED_TEST(TurnoverSheets, TheAccountSheetShowsQuantitiesOnlyWhenAskedAndTotalsFromItsTotalRows)
{
    const QString key = QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ");
    // Added to an account row, these fields make it an analytics row, printed as "У1" below the
    // account's own rows.
    const TFields analytic = {{QStringLiteral("_CODEANL_"), cds::Value(QStringLiteral("У1"))},
                              {QStringLiteral("_CODEANL1_"), cds::Value(QStringLiteral("У1"))}};
    // Marks a row as a ready total. The sheet takes its totals from such rows and does not add up
    // the account rows.
    const TFields total = {{QStringLiteral("_ISITOG_"), cds::Value(QStringLiteral("1"))}};
    for (const bool quantities : {true, false}) {
        SCOPED_TRACE(quantities ? "with quantities" : "amounts only");
        this->Db->Clear();
        auto report = this->Report(key, QStringLiteral("ОСВ_СЧЕТ"));
        // The parameter record has to be in edit mode before its fields are set, and posted before
        // the report is built, so that the fill reads the new values.
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(int(Acc20)));
        report->DataSet2->SetFieldValue(QStringLiteral("_ISSUMVIS_"), cds::Value(QString(quantities ? "1" : "0")));
        report->DataSet2->Post();
        // The first text is printed as the line below the title. The second is the account in the
        // title and comes back as the named value "СчетФильтр".
        report->ReportText1 = QStringLiteral("По субконто: Участки");
        report->ReportText2 = QStringLiteral("20");
        // The rows go in roughly backwards, totals first, while the sheet has to give account,
        // analytics, totals. The currency total of 900 is there to be left out: it is neither
        // printed nor added, and a mistake with it would show at once in the sums.
        AddRows(*report, {
            With(Acc(QStringLiteral("Итого"), 0, 0, 1, "0", {900, 0, 0, 0, 900, 0}), total),
            With(Acc(QStringLiteral("Итого"), 0, 0, 0, "2", {5, 0, 1, 0, 6, 0}), total),
            With(Acc(QStringLiteral("Итого"), 0, 0, 0, "0", {100, 0, 50, 30, 120, 0}), total),
            With(Acc(QStringLiteral("20"), Acc20, 1, 1, "1", {8, 0, 0, 0, 8, 0}), analytic),
            With(Acc(QStringLiteral("20"), Acc20, 1, 0, "2", {5, 0, 1, 0, 6, 0}), analytic),
            With(Acc(QStringLiteral("20"), Acc20, 1, 0, "0", {100, 0, 50, 30, 120, 0}), analytic),
            Acc(QStringLiteral("20"), Acc20, 1, 1, "1", {8, 0, 0, 0, 8, 0}),
            Acc(QStringLiteral("20"), Acc20, 1, 1, "0", {80, 0, 0, 0, 80, 0}),
            Acc(QStringLiteral("20"), Acc20, 1, 0, "2", {5, 0, 1, 0, 6, 0}),
            Acc(QStringLiteral("20"), Acc20, 1, 0, "0", {100, 0, 50, 30, 120, 0}),
        });
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        // The same quantity row in its two spellings, as an amount and as a quantity; the flag of
        // the pass picks one of them in the expected list.
        const QString amountsOf5 = QStringLiteral("|5.00|0.00|1.00|0.00|6.00|0.00");
        const QString quantityOf5 = QStringLiteral("|5|0|1|0|6|0");
        QStringList expected = {QStringLiteral("Оборотно-сальдовая ведомость по счету 20 за I Квартал 2024 г."),
                                QStringLiteral("По субконто: Участки"),
                                QStringLiteral("Счет / аналитика|Сальдо на начало периода||Обороты за период||Сальдо на конец периода"),
                                QStringLiteral("|Дебет|Кредит|Дебет|Кредит|Дебет|Кредит"),
                                QStringLiteral("20|100.00|0.00|50.00|30.00|120.00|0.00"),
                                quantities ? QStringLiteral("  количество") + quantityOf5 : QStringLiteral("20") + amountsOf5,
                                QStringLiteral("  в валюте (руб.)|80.00|0.00|0.00|0.00|80.00|0.00"),
                                QStringLiteral("  в валюте|8.00|0.00|0.00|0.00|8.00|0.00"),
                                QStringLiteral("  У1|100.00|0.00|50.00|30.00|120.00|0.00"),
                                quantities ? QStringLiteral("    количество") + quantityOf5 : QStringLiteral("  У1") + amountsOf5,
                                QStringLiteral("    в валюте|8.00|0.00|0.00|0.00|8.00|0.00"),
                                QStringLiteral("Итого|100.00|0.00|50.00|30.00|120.00|0.00"),
                                QStringLiteral("Итого количество") + quantityOf5};
        EXPECT_EQ(BookRows(*report->Book), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path()), expected);
        // The totals add up the total rows in the accounting currency and the quantities.
        EXPECT_DOUBLE_EQ(report->Book->GetValue(QStringLiteral("СальдоНачалоДебет")).toDouble(), 105);
        // Closing debit is 120 from the amount total plus 6 from the quantity total, just as the
        // opening 105 is 100 + 5.
        EXPECT_DOUBLE_EQ(report->Book->GetValue(QStringLiteral("СальдоКонецДебет")).toDouble(), 126);
        EXPECT_EQ(report->Book->GetValue(QStringLiteral("СчетФильтр")).toString(), QStringLiteral("20"));
        // All ten rows are counted, the unprinted currency total among them.
        EXPECT_EQ(report->ProgressCount, 10);
    }
}

// A pair with a currency prints its currency amount in both cases. For a pair with currency 0 the
// report's currency decides: with none the fourth cell stays empty, with "USD" it holds a dash.
TYPED_TEST(TurnoverSheets, TheSummaryOfEntriesChoosesItsSectionByCurrency)
{
    const QString key = QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ");
    auto pair = [](const char* dt, const char* ct, int currency, double sum, double sumCur) {
        return TFields{{QStringLiteral("_CODEACCDT_"), cds::Value(QString::fromUtf8(dt))},
                       {QStringLiteral("_CODEACCCT_"), cds::Value(QString::fromUtf8(ct))},
                       {QStringLiteral("_IDCUR_"), cds::Value(currency)},
                       {QStringLiteral("_SUM_"), cds::Value(sum)},
                       {QStringLiteral("_SUMCUR_"), cds::Value(sumCur)}};
    };
    // The middle row is identical in both cases, because its section depends on the row's own
    // currency id 2 and not on the currency of the report.
    const struct
    {
        QString Currency;
        QStringList Rows;
    } cases[] = {
        {QString(), {QStringLiteral("20|51|100.00"), QStringLiteral("51|20.01|30.00|12.00"), QStringLiteral("10111|01|7.50")}},
        {QStringLiteral("USD"), {QStringLiteral("20|51|100.00|—"), QStringLiteral("51|20.01|30.00|12.00"), QStringLiteral("10111|01|7.50|—")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Currency.toStdString());
        this->Db->Clear();
        auto report = this->Report(key, QStringLiteral("СВОДНЫЕ_ПРОВОДКИ"));
        // This text ends the last column head: "Сумма в валюте USD". When it is empty the head
        // keeps its trailing space, which the expected list reproduces by appending the text.
        report->ReportText2 = c.Currency;
        // The order the parameter form left is kept.
        AddRows(*report, {pair("20", "51", 0, 100, 0), pair("51", "20.01", 2, 30, 12), pair("10111", "01", 0, 7.5, 0)});
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        const QStringList expected = QStringList{QStringLiteral("Сводные проводки за I Квартал 2024 г."),
                                                 QStringLiteral("Дебет|Кредит|Сумма|Сумма в валюте ") + c.Currency}
                                     + c.Rows;
        EXPECT_EQ(BookRows(*report->Book, 4), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 4), expected);
    }
}

// With no rows the chart sheet still prints a total of zeros, while the account sheet, whose
// totals come from total rows, ends with its column heads, and so does the summary. The row counts
// follow: title, two head rows and total make 4 for the chart sheet, title and one head row make 2
// for the summary.
TYPED_TEST(TurnoverSheets, AnEmptyTableGivesTheHeadAndOnlyTheChartSheetItsZeroTotal)
{
    const struct
    {
        QString Key, Code;
        QString Last;   // the last row of the sheet
        int Rows;
    } cases[] = {
        {QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"),
         QStringLiteral("Итого|0.00|0.00|0.00|0.00|0.00|0.00"), 4},
        {QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("ОСВ_СЧЕТ"),
         QStringLiteral("|Дебет|Кредит|Дебет|Кредит|Дебет|Кредит"), 4},
        {QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"), QStringLiteral("СВОДНЫЕ_ПРОВОДКИ"),
         QStringLiteral("Дебет|Кредит|Сумма|Сумма в валюте"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key.toStdString());
        this->Db->Clear();
        auto report = this->Report(c.Key, c.Code);
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        const QStringList rows = BookRows(*report->Book);
        ASSERT_EQ(rows.size(), c.Rows) << rows.join(QLatin1Char('\n')).toStdString();
        // Trimmed because the summary's last head ends with a space when no currency is given.
        EXPECT_EQ(rows.last().trimmed(), c.Last);
        // An empty report table is an ordinary result: the book is built and the user gets no
        // message about it.
        EXPECT_TRUE(this->TakeMessages().isEmpty());
    }
}

// A wrapper registered under the routine's own name raises the Broken flag and then calls the real
// routine. With the flag up from the start, the fill stops before it has counted a row, and the
// sheet has its head but no total.
TYPED_TEST(TurnoverSheets, ABrokenRunStopsBeforeTheTotal)
{
    auto report = this->Report(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОСВ"));
    AddRows(*report, {Acc(QStringLiteral("20"), Acc20, 1, 0, "0", {100, 0, 0, 0, 100, 0}),
                      Acc(QStringLiteral("51"), Acc51, 1, 0, "0", {10, 0, 0, 0, 10, 0})});
    QStringList seen;
    // Starts at -1 so that the expected 0 proves the wrapper ran; a value left untouched would not
    // pass for a run that handled no rows.
    int handled = -1;
    // Ctrl+C arrives while the first row is shown: the status line pumps the events.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), [&](TDNReport& r) {
        r.Broken = true;
        FillTurnoverBalanceSheet(r);
        // The rows and the counter are taken inside the routine, directly after the fill, so the
        // checks do not depend on what BuildReport does with a broken run afterwards.
        seen = BookRows(*r.Book);
        handled = r.ProgressCount;
    });
    report->BuildReport(false);
    // Puts the program's routine back under its name. The wrapper refers to local variables of
    // this test and must not outlive it, and the other tests need the real routine. It stands
    // before the assertions because a failed ASSERT leaves the test at once.
    RegisterTurnoverBalanceSheets();
    EXPECT_EQ(handled, 0);
    // The next checks look for absent text and would pass on an empty sheet, so some rows have to
    // be there first.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("Итого")));
    EXPECT_FALSE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("51|")));
}
