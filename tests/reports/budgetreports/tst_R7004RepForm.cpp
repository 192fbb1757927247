// The registers of reporting data on both storages, opened by their menu commands over the third
// quarter of the second legal entity: the depreciation of fixed assets from the history (the first
// change counted from the value before the quarter, an unknown method shown as "?"), the empty
// depreciation bonus, the financial result of the sale of a written-off object, the other expenses
// by expense-kind group (each entry once, an unknown cost item named in the messages), the
// transport balances month by month equal to hledger's, the non-operating expenses and the income;
// the built sheets read back with xlrd; and the rules of the registers without a screen.

#include "tTaxQuarterFixture.h"

#include "reports/budgetreports/uR7002RepForm.h"
#include "reports/budgetreports/uR7003RepForm.h"
#include "reports/budgetreports/uR7004RepForm.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QCheckBox>

using namespace tTaxForms;

namespace {

// Suite for the 501 to 507 registers, instantiated once for each storage type through B. Members
// of the base are reached through this-> because the base class depends on the template parameter
// and plain names would not be looked up in it.
template <typename B>
class R7004RepForm : public TQuarterSuite<B::value>
{
protected:
    // Opens the form over the quarter and triggers the report at once, so the returned form
    // already holds its rows. Returns null when the command opened no form, which is why callers
    // assert on the pointer before using it.
    TR7004RepForm* Run(int command)
    {
        TR7004RepForm* form = this->template OpenQuarter<TR7004RepForm>(command);
        if (form)
            form->cmdGetReport->trigger();
        return form;
    }

    // hledger's balances of the entity's postings on the accounts in [begin, end), in kopecks.
    qint64 Hledger(const QString& journal, const QStringList& codes, const QDate& begin, const QDate& end)
    {
        // Begin is inclusive and End exclusive, so adjoining months share no postings. Callers
        // pass an invalid Begin to get the balance accumulated before End. The entity tag keeps
        // the postings of other legal entities out of the sum.
        tJournalBalances::TQuery q;
        q.Begin = begin;
        q.End = end;
        q.Tag = QStringLiteral("entity");
        q.Value = QString::number(this->Quarter().Entity);
        QString error;
        qint64 sum = 0;
        // A code takes in the account itself and its subaccounts after a dot: Н41 matches Н41 and
        // Н41.01 but not Н410. The amount is added once for each matching code, so the list must
        // not hold both an account and its own subaccount, or the latter would be counted twice.
        for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &error))
            for (const QString& code : codes)
                if (account == code || account.startsWith(code + QLatin1Char('.')))
                    sum += kopecks;
        // An expectation rather than an assertion, because the fatal googletest macros can only be
        // used in functions returning void. After an error the caller still gets the sum gathered
        // so far.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }
};
TYPED_TEST_SUITE(R7004RepForm, Storages);

// Each amount lies in one of _SUM1_, _SUM2_ and _SUM3_ and is repeated in _SUM6_: the press has
// 100 in the first for July and 150 in the second for September, the crane 30 in the third. _COL_
// falls by one with each calendar month, from 53 in July to 51 in September, even where August has
// no row.
TYPED_TEST(R7004RepForm, DepreciationOfFixedAssetsFromTheirHistory)
{
    TR7004RepForm* form = this->Run(501);
    ASSERT_NE(form, nullptr);
    // isVisibleTo tells whether the panel would show if the form were shown, so the check holds
    // even when the form itself is not on screen.
    EXPECT_TRUE(form->ctPanelAmGroup->isVisibleTo(form));
    EXPECT_EQ(form->ctDBCheckBoxGroupOS->text(), QStringLiteral("Группировать по ОС"));
    // The identifiers come from the fixture's objects and end each expected row as _FORMVALUE_, so
    // a row attached to the wrong card fails even if its amounts are right.
    const QString a = QString::number(this->Q("card_a")), b = QString::number(this->Q("card_b")), c = QString::number(this->Q("card_c"));
    // The press: 600 before the quarter, 700 in July (100 on " 20"), unchanged in August, 850 in
    // September (150 on " 26"); the crane's unknown method; the van's first depreciation 3900.
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DESCR_"), QStringLiteral("_DATE_"), QStringLiteral("_REASON_"), QStringLiteral("_SUM_"),
                                        QStringLiteral("_SUM4_"), QStringLiteral("_COL_"), QStringLiteral("_SUM1_"), QStringLiteral("_SUM2_"),
                                        QStringLiteral("_SUM3_"), QStringLiteral("_SUM6_"), QStringLiteral("_FORMPARAM_"), QStringLiteral("_FORMVALUE_")}),
              (QStringList{
                  QStringLiteral("ОС-1 Пресс|31.07.2025|Линейный способ|6000.00|2.00|53.000|100.00|0.00|0.00|100.00|IDREG=РЕГИСТР.ОС|") + a,
                  QStringLiteral("ОС-1 Пресс|30.09.2025|Линейный способ|6000.00|2.00|51.000|0.00|150.00|0.00|150.00|IDREG=РЕГИСТР.ОС|") + a,
                  QStringLiteral("ОС-2 Кран|31.07.2025|?|3000.00|0.00|53.000|0.00|0.00|30.00|30.00|IDREG=РЕГИСТР.ОС|") + b,
                  QStringLiteral("ОС-3 Фургон|31.08.2025|Линейный способ|10000.00|0.00|52.000|3900.00|0.00|0.00|3900.00|IDREG=РЕГИСТР.ОС|") + c,
                  QStringLiteral("ОС-3 Фургон|15.09.2025|Линейный способ|10000.00|0.00|51.000|100.00|0.00|0.00|100.00|IDREG=РЕГИСТР.ОС|") + c,
              }));
    const QStringList sheet = BuiltSheet(form, 11);
    // The total covers all five rows: 100 + 150 + 30 + 3900 + 100 = 4280.
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Итого"), QStringLiteral("4280")})) << sheet.join(QLatin1Char('\n')).toStdString();
    // The box is kept with the parameter row.
    form->ctDBCheckBoxGroupOS->setChecked(true);
    // The value is read straight after the box is ticked, with no new run of the report: the tick
    // itself has to reach the parameter row.
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_PARAMS_")).toString().trimmed(), QStringLiteral("1"));
}

TYPED_TEST(R7004RepForm, TheAmortisationGroupSelectsByTheYearsOfUsefulLife)
{
    // Every history row has a useful life of 60 months: in the group of 4 to 5 years, not in the one
    // of 1 to 2 years.
    const QString groups = QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ");
    // The test body is instantiated separately for each storage, so each instantiation has its own
    // statics. Zero means the two elements have not been created yet; a repeated run in the same
    // process reuses the stored identifiers instead of adding the elements again.
    static int inGroup = 0, outGroup = 0;   // one pair per storage
    if (inGroup == 0) {
        inGroup = this->Element("am_in", groups, {{QStringLiteral("DESCR_"), QStringLiteral("Четвертая группа")}, {QStringLiteral("BYEAR_"), 4},
                                                  {QStringLiteral("EYEAR_"), 5}});
        outGroup = this->Element("am_out", groups, {{QStringLiteral("DESCR_"), QStringLiteral("Вторая группа")}, {QStringLiteral("BYEAR_"), 1},
                                                    {QStringLiteral("EYEAR_"), 2}});
    }
    // Sixty months are exactly 5 years, so the first group also checks that its upper bound is
    // inclusive: all five rows of the unfiltered register remain. The second group ends at 2
    // years, or 24 months, and leaves none.
    for (const auto& [group, rows] : {std::pair{inGroup, 5}, std::pair{outGroup, 0}}) {
        TR7004RepForm* form = this->template OpenQuarter<TR7004RepForm>(501);
        ASSERT_NE(form, nullptr);
        form->ctEnumChoiceFrameAmGroup->TakeFoundElement(group);
        form->cmdGetReport->trigger();
        EXPECT_EQ(form->ReportTable->RecordCount(), rows) << group;
        // Takes the group off again and reruns the register, so each pass ends with an unfiltered
        // form.
        form->ctEnumChoiceFrameAmGroup->TakeFoundElement(0);
        form->cmdGetReport->trigger();
    }
}

// A register without rows is still a valid result here: the sheet is built and carries its title.
// The amortisation group panel, visible for command 501, must be hidden for this one.
TYPED_TEST(R7004RepForm, TheDepreciationBonusIsBuiltEmpty)
{
    TR7004RepForm* form = this->Run(502);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelAmGroup->isVisibleTo(form));
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    const QStringList sheet = BuiltSheet(form, 5);
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Регистр-расчет амортизационной премии")})) << sheet.join(QLatin1Char('\n')).toStdString();
}

// The 4000 of depreciation equals the van's two rows in the depreciation register, 3900 + 100. It
// leaves 10000 - 4000 = 6000 of value, and with the 3500 the expenses in _SUM3_ are 9500. The
// loss, 9500 - 9000, stands in _SUM4_ as a positive 500.
TYPED_TEST(R7004RepForm, FinancialResultOfTheSaleOfAWrittenOffObject)
{
    TR7004RepForm* form = this->Run(506);
    ASSERT_NE(form, nullptr);
    // Proceeds 9000, expenses 6000 + 3500: a loss of 500.
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"), QStringLiteral("_SUM_"), QStringLiteral("_SUM1_"),
                                        QStringLiteral("_SUM2_"), QStringLiteral("_SUM3_"), QStringLiteral("_SUM4_")}),
              (QStringList{QStringLiteral("15.09.2025|Фургон|9000.00|10000.00|4000.00|9500.00|500.00")}));
    const QStringList sheet = BuiltSheet(form, 8);
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Фургон"), QStringLiteral("9000"), QStringLiteral("9500"), QStringLiteral("500")}))
        << sheet.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(R7004RepForm, OtherExpensesEachEntryOnceByItsExpenseGroup)
{
    QStringList monitor;
    // The hook holds a reference to the local list, so it must not outlive this test.
    this->Host().MonitorHook = [&monitor](const QString& line) { monitor << line; };
    TR7004RepForm* form = this->Run(503);
    // Cleared before the first assertion, since a failed ASSERT returns from the test at once and
    // would leave the host with a hook into a destroyed list.
    this->Host().MonitorHook = nullptr;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"), QStringLiteral("_REASON_"), QStringLiteral("_SUM_")}),
              (QStringList{
                  QStringLiteral("25.07.2025|Оплата труда|Зарплата конторы|900.00"),
                  QStringLiteral("31.07.2025|Представительские расходы|Закрытие 26|80.00"),
                  QStringLiteral("31.07.2025|Прочие|Списание лицензии|100.00"),
                  QStringLiteral("05.08.2025|Убыток от реализации амортизируемого имущества|Убыток от продажи|400.00"),
                  QStringLiteral("06.08.2025|Налоги и сборы|Налог на имущество|70.00"),
                  QStringLiteral("31.08.2025|Прочие|Списание аренды|50.00"),
                  QStringLiteral("31.08.2025|Прочие|Списание лицензии|100.00"),
              }));
    // The entry of 07.08.2025 has no row in the table above; it shows up only as a message with
    // its date and the unknown identifier. Exactly one such line is expected, so reporting the
    // same entry twice fails as well.
    const QStringList missing = monitor.filter(QStringLiteral("не найдена"));
    ASSERT_EQ(missing.size(), 1) << monitor.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(missing[0].contains(QStringLiteral("(ID 999999)")) && missing[0].contains(QStringLiteral("07.08.2025"))) << missing[0].toStdString();
    const QStringList sheet = BuiltSheet(form, 5);
    // 900 + 80 + 100 + 400 + 70 + 50 + 100 = 1700; the entry with the unknown cost item is not in
    // the total.
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Итого"), QStringLiteral("1700")})) << sheet.join(QLatin1Char('\n')).toStdString();
}

// Each month opens with the previous opening balance plus the previous change. Transport goes 300
// + 170 = 470, then 470 - 250 = 220; goods go 2000 + 1005 = 3005 and stay there after a zero
// August.
TYPED_TEST(R7004RepForm, TransportBalancesMonthByMonthAsHledgerHasThem)
{
    TR7004RepForm* form = this->Run(504);
    ASSERT_NE(form, nullptr);
    const QStringList columns = {QStringLiteral("_DATE_"), QStringLiteral("_SUM_"), QStringLiteral("_SUM1_"), QStringLiteral("_SUM2_"), QStringLiteral("_SUM3_")};
    EXPECT_EQ(Rows(*form->ReportTable, columns), (QStringList{
                                                     QStringLiteral("01.07.2025|300.00|170.00|2000.00|1005.00"),
                                                     QStringLiteral("01.08.2025|470.00|-250.00|3005.00|0.00"),
                                                     QStringLiteral("01.09.2025|220.00|0.00|3005.00|-500.00"),
                                                 }));
    // The comparison with hledger runs only where the program is installed; the fixed figures
    // above are checked in either case.
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QTemporaryDir out;
        const QString journal = ExportJournal(out.path());
        ASSERT_FALSE(journal.isEmpty());
        // The opening goods balance is compared with Н41 alone, while the monthly changes are
        // compared with the sum over all three accounts. hledger gives credit balances a minus
        // sign, so a plain sum is enough.
        const QStringList transport = {QStringLiteral("Н44.01")}, goods = {QStringLiteral("Н41"), QStringLiteral("Н45.01"), QStringLiteral("Н42")};
        auto& t = *form->ReportTable;
        t.First();
        // The table holds roubles as doubles and hledger's sums are in kopecks. Rounding after
        // multiplying by 100 makes the comparison exact, without the noise of binary fractions:
        // 300.00 becomes 30000.
        EXPECT_EQ(qRound64(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble() * 100), this->Hledger(journal, transport, QDate(), QDate(2025, 7, 1)));
        EXPECT_EQ(qRound64(t.GetFieldValue(QStringLiteral("_SUM2_")).toDouble() * 100),
                  this->Hledger(journal, {QStringLiteral("Н41")}, QDate(), QDate(2025, 7, 1)));
        // The table cursor and the month advance together, so this relies on First() above and on
        // the rows being in the order July, August, September.
        for (int m = 7; m <= 9; ++m, t.Next()) {
            const QDate begin(2025, m, 1), end = begin.addMonths(1);
            EXPECT_EQ(qRound64(t.GetFieldValue(QStringLiteral("_SUM1_")).toDouble() * 100), this->Hledger(journal, transport, begin, end)) << m;
            EXPECT_EQ(qRound64(t.GetFieldValue(QStringLiteral("_SUM3_")).toDouble() * 100), this->Hledger(journal, goods, begin, end)) << m;
        }
    }
    const QStringList sheet = BuiltSheet(form, 6);
    // The sheet writes the month in words, while the table row holds the date 01.07.2025.
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("июля 2025")})) << sheet.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(R7004RepForm, NonOperatingExpensesAndIncome)
{
    TR7004RepForm* form = this->Run(505);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"), QStringLiteral("_REASON_"), QStringLiteral("_SUM_")}),
              (QStringList{
                  QStringLiteral("01.09.2025|Резерв|Формирование резервов по сомнительным долгам|300.00"),
                  QStringLiteral("02.09.2025|Курсовая|Курсовые разницы|40.00"),
                  QStringLiteral("03.09.2025|Пени|Прочие внереализационные расходы|15.00"),
              }));
    // The income register is opened while the expenses form still exists, so the two must not
    // share their tables.
    TR7004RepForm* income = this->Run(507);
    ASSERT_NE(income, nullptr);
    EXPECT_EQ(Rows(*income->ReportTable, {QStringLiteral("_DATE_"), QStringLiteral("_DESCR_"), QStringLiteral("_REASON_"), QStringLiteral("_SUM_")}),
              (QStringList{
                  QStringLiteral("08.07.2025|Выручка от реализации товаров (работ, услуг) собственного производства|Чайник|500.00"),
                  QStringLiteral("08.08.2025|Выручка от уступки права до наступления срока платежа|ООО Покупатель|120.00"),
                  QStringLiteral("09.08.2025|Внереализационные доходы||60.00"),
              }));
    const QStringList sheet = BuiltSheet(income, 5);
    // 500 + 120 + 60 = 680. The third row counts in full although its _REASON_ is empty.
    EXPECT_TRUE(AnyLineHas(sheet, {QStringLiteral("Итого"), QStringLiteral("680")})) << sheet.join(QLatin1Char('\n')).toStdString();
}

// Having nothing to show is not an error: in a quarter without entries each of the seven commands
// still builds its sheet and puts out no message.
TYPED_TEST(R7004RepForm, AnEmptyPeriodBuildsEveryRegisterEmpty)
{
    for (int command = 501; command <= 507; ++command) {
        SCOPED_TRACE(command);
        TR7004RepForm* form = this->template OpenQuarter<TR7004RepForm>(command, QStringLiteral("01.01.2024"), QStringLiteral("31.03.2024"));
        ASSERT_NE(form, nullptr);
        form->cmdGetReport->trigger();
        // The transport register writes its months (all zero) only when there are totals or entries.
        EXPECT_EQ(form->ReportTable->RecordCount(), 0);
        EXPECT_FALSE(form->Report->LastEditor.isNull());
    }
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

TYPED_TEST(R7004RepForm, CtrlCStopsEveryRegisterAndBuildsNothing)
{
    // Command 502 is not in the list; its register has no rows even over the full quarter.
    for (int command : {501, 503, 504, 505, 506, 507})
        this->template ExpectBrokenRun<TR7004RepForm>(command);
}

// In budget mode the commands must open no form and do so silently, as the empty message list at
// the end checks.
TYPED_TEST(R7004RepForm, NoRegisterOfTaxAccountingInBudgetMode)
{
    auto& host = this->Host();
    // The host's mode outlives this block, so it is saved here and put back below. The checks in
    // between are expectations, not assertions, so a failure cannot skip the restoring line.
    const bool saved = host.BudgetModeOn;
    host.BudgetModeOn = true;
    for (int command : {403, 404, 405, 406})
        EXPECT_EQ(OpenedForm<TR7003RepForm>([command] { RunTaxRegisterByNumber(nullptr, command, QStringLiteral("Регистр")); }), nullptr) << command;
    for (int command = 501; command <= 507; ++command)
        EXPECT_EQ(OpenedForm<TR7004RepForm>([command] { RunTaxRegisterByNumber(nullptr, command, QStringLiteral("Регистр")); }), nullptr) << command;
    host.BudgetModeOn = saved;
    EXPECT_EQ(this->TakeMessages(), QStringList());
}

// ---- without a screen ----

TEST(ReportingDataRows, TransportMonthsCarryTheBalancesOn)
{
    // Stands in for the database totals. Kind 1 supplies the opening balances, kind 7 the turnover
    // of a month, growing for transport from 10 in month 1 to 20 in month 2. The margin of 30 is
    // returned only for a kind other than these two, so it reaches the result only if it is asked
    // for under its own kind.
    auto value = [](TTransportList list, int kind, int month) -> qint64 {
        if (kind == 1)
            return list == TTransportList::Transport ? 1000 : 5000;
        if (kind == 7)
            return list == TTransportList::Transport ? month * 10 : list == TTransportList::GoodsAndShipped ? 100 : 0;
        return list == TTransportList::Margin ? 30 : 0;
    };
    const auto months = TransportMonths(QDate(2025, 1, 15), QDate(2025, 3, 1), value);
    // A period ending on the first day of a month gives no row for it.
    ASSERT_EQ(months.size(), 2u);
    // A period that begins on 15 January still gives a row dated the first of that month.
    EXPECT_EQ(months[0].Month, QDate(2025, 1, 1));
    EXPECT_EQ(months[0].TransportStart, 1000);
    EXPECT_EQ(months[0].TransportChange, 10);
    // The goods change is the goods and shipped turnover less the margin: 100 - 30 = 70.
    EXPECT_EQ(months[0].GoodsChange, 70);
    // The second month's openings are carried on from the first: 1000 + 10 = 1010 for transport
    // and 5000 + 70 = 5070 for goods.
    EXPECT_EQ(months[1].TransportStart, 1010);
    EXPECT_EQ(months[1].GoodsStart, 5070);
    EXPECT_EQ(months[1].TransportChange, 20);
    // With an invalid start date there is no month to begin from, and the result is an empty list.
    EXPECT_TRUE(TransportMonths(QDate(), QDate(2025, 3, 1), value).empty());
}

TEST(ReportingDataRows, MethodNamesAndExpenseGroupPositions)
{
    EXPECT_EQ(TaxDepreciationMethodName(QStringLiteral("1")), QStringLiteral("Линейный способ"));
    EXPECT_EQ(TaxDepreciationMethodName(QStringLiteral("3")), QStringLiteral("Включить в состав расходов"));
    // A code past the last method, an empty one, one that is not a number and a negative one all
    // give the question mark that the crane's row shows in the depreciation register.
    for (const char* bad : {"4", "", "x", "-1"})
        EXPECT_EQ(TaxDepreciationMethodName(QString::fromUtf8(bad)), QStringLiteral("?")) << bad;
    // There is one text more than there are kinds: positions 0 to 15 belong to the kinds, and 16,
    // returned when no group matches, still has a text of its own.
    EXPECT_EQ(OtherExpenseGroupKinds().size(), 16);
    EXPECT_EQ(OtherExpenseGroupTexts().size(), 17);
    const QList<int> ids = {0, 5, 7};
    // The position is the index in the list, so 7 gives 2. The fallback is the fixed 16 and not
    // the length of the list, as the three-element list shows for 9.
    EXPECT_EQ(OtherExpensePosition(ids, 7), 2);
    EXPECT_EQ(OtherExpensePosition(ids, 0), 16);   // a missing group never matches the book's gaps
    EXPECT_EQ(OtherExpensePosition(ids, 9), 16);
}

}  // namespace
