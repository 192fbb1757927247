// The accounting close of a month on embedded Firebird and on a dBASE folder: the step list, the
// four accounting steps over a December of posted documents (rows worked out by hand), a month
// without movement, a step that fails and an account code the chart lacks.

#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <gtest/gtest.h>

using namespace tMonthCloseFixture;
using tDocumentFixture::TDocumentsSuite;

namespace {

// The typed fixture of the accounting tests. The parameter is the documents suite it derives from,
// so one test body and one set of expected rows serve both storages. The base depends on the
// parameter, which is why Host is named in a using declaration and the tests reach the members
// through this->.
template <typename T>
class AccountingClose : public T
{
protected:
    using T::Host;
    // The last day of the month being closed. The rows that spread deferred expenses name the
    // whole of December, so the close covers the month up to this date.
    const QDate Closing{2024, 12, 31};

    // The month of the hand-worked figures: deferred expenses of every spreading kind on 97.21
    // since November, and December's sales of both activities, other income and expenses of each
    // type and a balance on 99.02.
    void Fill(TMonth& m)
    {
        // Elements are registered in m under short labels, and the entries and expected rows below
        // name them by these labels. An element therefore has to be created before an entry or
        // m.Id refers to it.
        const QString goods = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), other = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ");
        const QString deferred = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"), results = QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ");
        m.Element(QStringLiteral("G"), goods, {{QStringLiteral("CODE_"), QStringLiteral("ЗМ-Т")}});
        // The type decides which activity an item's turnover goes to in step 3: 0 outside the
        // imputed-income tax, 1 under it, 2 common and split by the factor. Oe has no type and is
        // counted with type 0, so its 300 is part of the result outside the tax.
        m.Element(QStringLiteral("O0"), other, {{QStringLiteral("ENVDTYPE_"), QStringLiteral("0")}});
        m.Element(QStringLiteral("O1"), other, {{QStringLiteral("ENVDTYPE_"), QStringLiteral("1")}});
        m.Element(QStringLiteral("O2"), other, {{QStringLiteral("ENVDTYPE_"), QStringLiteral("2")}});
        m.Element(QStringLiteral("Oe"), other, {});
        m.Element(QStringLiteral("Ptax"), results, {{QStringLiteral("CODE_"), QStringLiteral("77")}});
        // Account codes are looked up with a leading space here, while the sides of the entries
        // name them without it.
        const int o0 = m.Id(QStringLiteral("O0")), o1 = m.Id(QStringLiteral("O1")), expense = AccountIdByCode(QStringLiteral(" 91.02"));
        // Creates one deferred expense. Its write-off goes to 91.02 with the given item as the
        // analytic, so the item's type later decides which activity bears the expense in step 3.
        auto spread = [&](const char* label, const char* kind, QDate from, QDate to, double sum, int item) {
            m.Element(QString::fromLatin1(label), deferred,
                      {{QStringLiteral("SPR_"), QString::fromLatin1(kind)}, {QStringLiteral("SPISBDATE_"), from},
                       {QStringLiteral("SPISEDATE_"), to}, {QStringLiteral("SUMRASH_"), sum},
                       {QStringLiteral("IDACCBU_"), expense}, {QStringLiteral("IDANL1BU_"), item}});
        };
        // November, December and January have 30 + 31 + 31 = 92 days, of which December takes 31:
        // 9200 * 31 / 92 = 3100.
        spread("R1", "1", {2024, 11, 1}, {2025, 1, 31}, 9200, o0);    // by days
        // The partial months go by days and the whole ones share the rest equally. November has 16
        // of the 92 days (1043.48) and February 14 (913.04), which leaves 4043.48 for December and
        // January, 2021.74 each.
        spread("R2", "0", {2024, 11, 15}, {2025, 2, 14}, 6000, o0);   // by months
        spread("R3", "2", {2024, 12, 1}, {2024, 12, 31}, 1000, o0);   // not spread
        spread("R4", "3", {2024, 12, 1}, {2024, 12, 31}, 5000, o1);   // more than its balance
        // All 11 days lie in December, so the full 1100 is written off although 2000 is on 97.21.
        // The limit is the expense's own sum here, and the account balance for R4.
        spread("R5", "1", {2024, 12, 10}, {2024, 12, 20}, 1100, o0);  // by days inside the month
        // The other side of every hand-made entry. It lies outside 97, 90, 91 and 99, so it adds
        // nothing to the accounts that the four steps close.
        const TSide source{QStringLiteral("83.09"), {}};
        auto on = [](const char* code, const char* label) {
            return TSide{QString::fromLatin1(code), label ? QStringList{QString::fromLatin1(label)} : QStringList{}};
        };
        // Posted in November, so December opens with these balances on 97.21. A failed ASSERT
        // leaves only this method, not the test that called it.
        ASSERT_TRUE(m.Post({2024, 11, 5}, {{on("97.21", "R1"), source, 9200}, {on("97.21", "R2"), source, 6000},
                                           {on("97.21", "R3"), source, 1000}, {on("97.21", "R4"), source, 1200},
                                           {on("97.21", "R5"), source, 2000}}));
        // The two entries of 700 on 90.04 cancel in the balance but not in the turnovers. Step 4
        // must write no row for them, while the revenue share still deducts the debit turnover as
        // excise.
        ASSERT_TRUE(m.Post({2024, 12, 10},
                           {{source, on("90.01.1", "G"), 100000}, {on("90.02.1", "G"), source, 60000},
                            {on("90.03", "G"), source, 10000},    {on("90.07.1", "G"), source, 5000},
                            {on("90.08.1", "G"), source, 3000},   {source, on("90.01.2", "G"), 20000},
                            {on("90.02.2", "G"), source, 25000},  {on("90.04", "G"), source, 700},
                            {source, on("90.04", "G"), 700},      {source, on("91.01", "O0"), 7000},
                            {on("91.02", "O1"), source, 500},     {source, on("91.01", "O2"), 1000},
                            {on("91.02", "O2"), source, 200},     {on("91.02", "Oe"), source, 300},
                            {on("99.02", "Ptax"), source, 2000}}));
    }
    // The profit and loss items of the new configuration, by their kinds.
    void RememberItems(TMonth& m)
    {
        // Gives the items that the close writes on 99.01 the labels P, L and U, so that the rows
        // read from the document can be compared with expected lines that use these labels. The
        // tests call it after the run and before reading the rows.
        m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
        m.RememberItemOfKind(QStringLiteral("L"), QStringLiteral("САЛЬДО_ПД_И_ПР"));
        TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"));
        ASSERT_TRUE(items.Open());
        // This item is found by its description, not by a kind. Step 4 uses it when it closes
        // 99.02 to 99.01.1.
        for (items.ctClientDataSet1->First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
            if (items.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == QStringLiteral("Не определено"))
                m.Remember(QStringLiteral("U"), QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"),
                           RefIdOf(items.GetFieldValue(QStringLiteral("_ID_"))));
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
// Each typed test runs once for every suite in the list, so an expected row has to hold for both
// of them.
TYPED_TEST_SUITE(AccountingClose, Suites);

// Builds an expected row through TMonth::Line, so its text has the same form as what TMonth::Rows
// returns. A null analytic stands for a side without analytics, such as 90.09 or 84.01.
QString Line(const char* dt, const char* dtAnl, const char* ct, const char* ctAnl, double sum, const QString& text)
{
    auto side = [](const char* code, const char* anl) {
        return TSide{QString::fromLatin1(code), anl ? QStringList{QString::fromLatin1(anl)} : QStringList{}};
    };
    return TMonth::Line(side(dt, dtAnl), side(ct, ctAnl), sum, text);
}

}  // namespace

// Not typed: the test reads the step list and the defaults of a new engine, and no posted data, so
// one suite is enough.
class MonthCloseSteps : public TDocumentsSuite<false>
{
};

TEST_F(MonthCloseSteps, SeventeenStepsInOrderTheWorkingOnesChoosable)
{
    // The list and the defaults are there right after construction. Prepare is needed only before
    // the steps are run.
    TMonthCloseHRBU engine;
    const QList<QAction*> steps = engine.Steps();
    // An ASSERT, because the loop below indexes both lists up to 16.
    ASSERT_EQ(steps.size(), 17);
    // The order is part of the contract. The other tests choose steps by their zero-based place in
    // this list, so {1, 2} means the closes of 90 and 91.
    const QStringList expected = {
        "БУ Закрытие счета 97", "БУ Закрытие счета 90", "БУ Закрытие счета 91", "БУ Реформация баланса",
        "НУ Закрытие счета Н97", "НУ Распределение расходов по видам деятельности (не ЕНВД/ЕНВД)",
        "НУ Нормирование расходов на рекламу", "НУ Нормирование расходов на добровольное страхование",
        "НУ Нормирование представительских расходов", "НУ Закрытие счетов косвенных расходов", "НУ Закрытие счета Н90",
        "НУ Закрытие счета Н91", "НУ Списание убытков прошлых лет", "НУ Реформация баланса",
        "ПБУ 18/02 Постоянные налоговые активы и обязательства", "ПБУ 18/02 Отложенные налоговые активы и обязательства",
        "ПБУ 18/02 Расчет налога на прибыль"};
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(steps.at(i)->text(), expected.at(i));
        // Object names count from 1 while the indexes of StepChoosable and RunSteps count from 0:
        // index 12 is cmdAction13.
        EXPECT_EQ(steps.at(i)->objectName(), QStringLiteral("cmdAction%1").arg(i + 1));
        // Steps 13 and 14 are listed only.
        EXPECT_EQ(engine.StepChoosable(i), i < 12 || i > 13) << i;
        EXPECT_TRUE(steps.at(i)->isVisible()) << i;
    }
    EXPECT_EQ(engine.objectName(), QStringLiteral("MCHRBU"));
    // The marker for a factor that was not given. It lies outside the range 0 to 1, so it can't be
    // taken for a real share.
    EXPECT_EQ(engine.EnvdFactor, -1.0);
}

TYPED_TEST(AccountingClose, FourStepsCloseADecemberAsWorkedOutByHand)
{
    TMonth m(this->Host(), true);
    this->Fill(m);
    // The engine receives this document as a plain pointer. Declared before the engine, the
    // document is destroyed after it.
    auto doc = m.CloseDocument(this->Closing);
    TMonthCloseHRBU engine;
    engine.EnvdFactor = 0.25;   // as the document's header gives it
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    TMessages messages(this->Host());
    QStringList shown;
    // The steps are passed out of order on purpose: the run has to follow the order of the list.
    // Step 3 needs the expenses that step 1 puts on 91.02, and step 4 needs the results of steps 2
    // and 3. The callback gets the caption, the number among the chosen steps and their count.
    ASSERT_TRUE(engine.RunSteps({3, 0, 2, 1}, &error, [&](const QString& caption, int n, int count) {
        shown << QStringLiteral("%1 (%2 из %3)").arg(caption).arg(n).arg(count);
    })) << error.toStdString();
    EXPECT_EQ(shown, (QStringList{"БУ Закрытие счета 97 (1 из 4)", "БУ Закрытие счета 90 (2 из 4)",
                                  "БУ Закрытие счета 91 (3 из 4)", "БУ Реформация баланса (4 из 4)"}));
    EXPECT_TRUE(messages.Lines.isEmpty()) << messages.Lines.join('\n').toStdString();
    this->RememberItems(m);
    const QStringList rows = m.Rows(*doc);
    // 4 rows of step 1, 2 each of steps 2 and 3, and 19 of step 4. The ASSERT stops the test
    // before rows are compared by position.
    ASSERT_EQ(rows.size(), 27) << rows.join('\n').toStdString();

    // Step 1: the December share of each deferred expense, never more than its balance; the one
    // not spread stays. Step 3 sees these expenses on 91.02.
    const QString rpb = QStringLiteral("РПБ с 01.12.2024 по 31.12.2024");
    // Steps 2 and 3: the result of each activity; the common 800.00 of step 3 splits 200.00 / 600.00
    // by the factor 0.25: 7000 - 6221.74 - 300 + 600 = 1078.26 and -500 - 1200 + 200 = -1500.
    const QString profit = QStringLiteral("Прибыль(деят., не обл. ЕНВД)"), loss = QStringLiteral("Убыток(деят., обл. ЕНВД)");
    const QStringList steps1to3 = {
        Line("91.02", "O0", "97.21", "R1", 3100.00, rpb),    // 9200 * 31 / 92 days
        Line("91.02", "O0", "97.21", "R2", 2021.74, rpb),    // (6000 - 1043.48 - 913.04) / 2 months
        Line("91.02", "O1", "97.21", "R4", 1200.00, rpb),    // 5000 in the month, 1200 on 97.21
        Line("91.02", "O0", "97.21", "R5", 1100.00, rpb),    // the days of 10.12..20.12 only
        Line("90.09", nullptr, "99.01.1", "P", 22000.00, profit),   // 100000 - 60000 - 10000 - 5000 - 3000
        Line("99.01.2", "P", "90.09", nullptr, 5000.00, loss),       // 20000 - 25000
        Line("91.09", nullptr, "99.01.1", "L", 1078.26, profit),
        Line("99.01.2", "L", "91.09", nullptr, 1500.00, loss),
    };
    // Compared in the order written, which also proves the order of the steps. R3 has no row here
    // because it is not spread.
    EXPECT_EQ(rows.mid(0, 8).join('\n').toStdString(), steps1to3.join('\n').toStdString());

    // Step 4: 90 and 91 closed to their balance accounts (no row of 0.00 for 90.04, whose
    // turnovers cancel), 99.02 to 99.01.1, and each activity's net result to 84.
    const QString r90 = QStringLiteral("Реформация баланса (Сч. 90)"), r91 = QStringLiteral("Реформация баланса (Сч. 91)");
    // Step 4 works on turnovers that include the earlier rows. 91.02 closes O0 with 3100 + 2021.74
    // + 1100 = 6221.74 and O1 with 500 + 1200 = 1700. The 2000 moved from 99.02 to item U then
    // goes on to 84.02 as a loss.
    QStringList reformation = {
        Line("90.01.1", "G", "90.09", nullptr, 100000, r90), Line("90.01.2", "G", "90.09", nullptr, 20000, r90),
        Line("90.09", nullptr, "90.02.1", "G", 60000, r90),  Line("90.09", nullptr, "90.03", "G", 10000, r90),
        Line("90.09", nullptr, "90.07.1", "G", 5000, r90),   Line("90.09", nullptr, "90.08.1", "G", 3000, r90),
        Line("90.09", nullptr, "90.02.2", "G", 25000, r90),
        Line("91.01", "O0", "91.09", nullptr, 7000, r91),    Line("91.01", "O2", "91.09", nullptr, 1000, r91),
        Line("91.09", nullptr, "91.02", "O1", 1700, r91),    Line("91.09", nullptr, "91.02", "O2", 200, r91),
        Line("91.09", nullptr, "91.02", "Oe", 300, r91),     Line("91.09", nullptr, "91.02", "O0", 6221.74, r91),
        Line("99.01.1", "U", "99.02", "Ptax", 2000, QStringLiteral("Реформация баланса (Сч. 99)")),
        Line("99.01.1", "P", "84.01", nullptr, 22000, QStringLiteral("Чистая прибыль(деят., не обл. ЕНВД)")),
        Line("99.01.1", "L", "84.01", nullptr, 1078.26, QStringLiteral("Чистая прибыль(деят., не обл. ЕНВД)")),
        Line("84.02", nullptr, "99.01.1", "U", 2000, QStringLiteral("Чистый убыток(деят., не обл. ЕНВД)")),
        Line("84.02", nullptr, "99.01.2", "P", 5000, QStringLiteral("Чистый убыток(деят., обл. ЕНВД)")),
        Line("84.02", nullptr, "99.01.2", "L", 1500, QStringLiteral("Чистый убыток(деят., обл. ЕНВД)")),
    };
    // The order of rows within step 4 is not checked. Sorting both lists still catches a missing,
    // extra or doubled row.
    QStringList written = rows.mid(8);
    written.sort();
    reformation.sort();
    EXPECT_EQ(written.join('\n').toStdString(), reformation.join('\n').toStdString());

    // The working copy of the month's entries holds the applied entries of the run, and was
    // selected with the dates bound as values, not written into the statement.
    TDnDataSet* entries = engine.Totals->PeriodEntries();
    ASSERT_NE(entries, nullptr);
    // Step 1 wrote four rows with this description, for R1, R2, R4 and R5. Finding exactly four in
    // the working copy shows that the run's own entries reached it, and that none came in twice.
    int written97 = 0;
    for (entries->ctClientDataSet1->First(); !entries->ctClientDataSet1->Eof(); entries->ctClientDataSet1->Next())
        if (entries->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == rpb)
            ++written97;
    EXPECT_EQ(written97, 4);
    // The statement text is checked on this storage only. A date written into the text would show
    // the year 2024, while a bound one leaves a question mark.
    if (this->Db->Kind == QStringLiteral("INTERBASE")) {
        const QString statement = entries->ctClientDataSet1->CommandText();
        EXPECT_FALSE(statement.contains(QStringLiteral("2024"))) << statement.toStdString();
        EXPECT_TRUE(statement.contains(QStringLiteral("DOCDATE_>=?"))) << statement.toStdString();
    }
}

// The sub-accounts of 90 and 91 gather the year's movements until the reformation: the close of
// February takes February's result only, whether January was closed or not.
TYPED_TEST(AccountingClose, SecondMonthClosesOnlyItsOwnResult)
{
    // January stays unclosed, so its turnovers are still on the sub-accounts in February. Taking
    // year-to-date balances would give 130000 - 80000 - 6000 = 44000 for 90 and 900 - 700 = 200
    // for 91, instead of 24000 and 600.
    TMonth m(this->Host(), false);
    m.Element(QStringLiteral("G"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("CODE_"), QStringLiteral("ЗМ-Ф")}});
    m.Element(QStringLiteral("O0"), QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), {{QStringLiteral("ENVDTYPE_"), QStringLiteral("0")}});
    const TSide source{QStringLiteral("83.09"), {}};
    auto on = [](const char* code, const char* label) { return TSide{QString::fromLatin1(code), {QString::fromLatin1(label)}}; };
    ASSERT_TRUE(m.Post({2025, 1, 20}, {{source, on("90.01.1", "G"), 50000}, {on("90.02.1", "G"), source, 30000},
                                       {on("91.02", "O0"), source, 400}}));
    ASSERT_TRUE(m.Post({2025, 2, 12}, {{source, on("90.01.1", "G"), 80000}, {on("90.02.1", "G"), source, 50000},
                                       {on("90.07.1", "G"), source, 6000}, {source, on("91.01", "O0"), 900},
                                       {on("91.02", "O0"), source, 300}}));
    auto doc = m.CloseDocument({2025, 2, 28});
    TMonthCloseHRBU engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    ASSERT_TRUE(engine.RunSteps({1, 2}, &error)) << error.toStdString();
    this->RememberItems(m);
    const QString profit = QStringLiteral("Прибыль(деят., не обл. ЕНВД)");
    EXPECT_EQ(m.Rows(*doc).join('\n').toStdString(),
              (QStringList{Line("90.09", nullptr, "99.01.1", "P", 24000, profit),   // 80000 - 50000 - 6000
                           Line("91.09", nullptr, "99.01.1", "L", 600, profit)})    // 900 - 300
                  .join('\n')
                  .toStdString());
}

TYPED_TEST(AccountingClose, MonthWithoutMovementGivesNoRows)
{
    TMonth m(this->Host(), false);
    auto doc = m.CloseDocument(this->Closing);
    TMonthCloseHRBU engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    TMessages messages(this->Host());
    // With nothing to close the steps must succeed without a row or a message; an empty month is
    // not an error.
    ASSERT_TRUE(engine.RunSteps({0, 1, 2, 3}, &error)) << error.toStdString();
    EXPECT_EQ(doc->Rows->RecordCount(), 0);
    // With no revenue the share would be 0 / 0, so this case has a fixed result.
    EXPECT_EQ(TCustomMonthClose::CalcEnvdFactor(engine.Totals, 0), 1.0);   // no revenue at all
    EXPECT_TRUE(messages.Lines.isEmpty()) << messages.Lines.join('\n').toStdString();
}

TYPED_TEST(AccountingClose, FailingStepTakesTheFillsRowsOutAndNamesTheStep)
{
    TMonth m(this->Host(), true);
    this->Fill(m);
    auto doc = m.CloseDocument(this->Closing);
    TDnDataSet* rows = doc->Rows;
    // A row typed in by the user before the fill. It has no accounts, so it prints with dashes on
    // both sides.
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(10.0));
    rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Строка пользователя")));
    rows->Post();
    const QStringList before = m.Rows(*doc);
    TMonthCloseHRBU engine;
    engine.EnvdFactor = 1.5;   // typed into the header, not a share
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    // Step 2 writes its rows, step 3 cannot split the common items by the factor.
    EXPECT_FALSE(engine.RunSteps({1, 2}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Шаг \"БУ Закрытие счета 91\" не выполнен"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("от 0 до 1"))) << error.toStdString();
    // The rows that step 2 had already written are gone as well, and the user's row is still
    // there.
    EXPECT_EQ(m.Rows(*doc), before);
    // Checks the snapshot itself. Without this, two empty lists would also pass the comparison
    // above.
    EXPECT_EQ(before, QStringList{QStringLiteral("Dt - Kt - 10.00 Строка пользователя")});
}

TYPED_TEST(AccountingClose, MissingAccountCodeWritesNoRowAndNamesCodeAndStep)
{
    TMonth m(this->Host(), true);
    this->Fill(m);
    auto doc = m.CloseDocument(this->Closing);
    // The chart is changed after the documents are posted and before Prepare, so the engine meets
    // a chart without 90.09. None of the posted entries uses that account.
    TAccountCodeForAWhile renamed(QStringLiteral(" 90.09"), QStringLiteral(" 90.99"));
    ASSERT_TRUE(renamed.Ok);
    TMonthCloseHRBU engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    TMessages messages(this->Host());
    // A missing account does not fail the run. The step leaves out the rows it can't write and
    // reports them through messages.
    ASSERT_TRUE(engine.RunSteps({1}, &error)) << error.toStdString();
    EXPECT_EQ(m.Rows(*doc), QStringList{});
    // One message for each row that step 2 would have written: the profit of 22000 and the loss of
    // 5000 both need 90.09.
    ASSERT_EQ(messages.Lines.size(), 2) << messages.Lines.join('\n').toStdString();
    for (const QString& line : messages.Lines) {
        EXPECT_TRUE(line.contains(QStringLiteral("90.09"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("\"БУ Закрытие счета 90\""))) << line.toStdString();
    }
}

TYPED_TEST(AccountingClose, FactorNotGivenIsTheMonthsRevenueShare)
{
    TMonth m(this->Host(), true);
    this->Fill(m);
    auto doc = m.CloseDocument(this->Closing);
    TMonthCloseHRBU engine;   // no factor in the header: the marker stays until step 3 needs one
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    // Revenue outside the imputed-income tax 100000 less VAT 10000 and excise 700 (its debit
    // turnover), under it 20000: 20000 / 109300.
    EXPECT_DOUBLE_EQ(TCustomMonthClose::CalcEnvdFactor(engine.Totals, 0), 0.182983);
    // Step 2 is left out. Step 3 gets the share from the turnovers on 90 and does not need that
    // account closed first.
    ASSERT_TRUE(engine.RunSteps({0, 2}, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(engine.EnvdFactor, 0.182983);
    this->RememberItems(m);
    const QStringList rows = m.Rows(*doc);
    // Four rows of step 1 come first, so the two of step 3 start at index 4.
    ASSERT_EQ(rows.size(), 6) << rows.join('\n').toStdString();
    // The common 800.00: 146.39 under the tax, 653.61 outside it.
    EXPECT_EQ(rows.mid(4).join('\n').toStdString(),
              (QStringList{Line("91.09", nullptr, "99.01.1", "L", 1131.87, QStringLiteral("Прибыль(деят., не обл. ЕНВД)")),
                           Line("99.01.2", "L", "91.09", nullptr, 1553.61, QStringLiteral("Убыток(деят., обл. ЕНВД)"))})
                  .join('\n')
                  .toStdString());
}
