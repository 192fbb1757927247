// The month close under the simplified tax system on embedded Firebird and on a dBASE folder: the
// thirteen steps in their order, and a December of an organisation on "income less expenses" closed
// by the steps that work (deferred expenses of 97.31, the results of 90 and 91, the distribution
// of expenses, the reformation, the memo balances), the rows worked out by hand; the object of
// taxation "income" recognises nothing; a distribution without factor writes nothing and says so.

#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/closing/uMonthCloseUSN.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace tMonthCloseFixture;
using tDocumentFixture::TDocumentsSuite;

namespace {

QString L(const char* dt, const QStringList& dtAnl, const char* ct, const QStringList& ctAnl, double sum, const QString& text)
{
    auto side = [](const char* code) { return QString::fromUtf8(code); };
    return TMonth::Line({side(dt), dtAnl}, {side(ct), ctAnl}, sum, text);
}

template <typename T>
class MonthCloseUSN : public T
{
protected:
    const QDate Closing{2024, 12, 31};

    // A legal entity on the simplified system (and under the imputed-income tax) with the object of
    // taxation given.
    std::unique_ptr<TMonth> Entity(const char* usnType)
    {
        return SimplifiedTaxEntity(this->Host(), usnType, QDate(2023, 1, 1));
    }
    // Counterparties K1..Kn with their contracts D1..Dn, codes beginning with the prefix; the
    // analytics (Ki, Di) of each.
    QList<QStringList> Contracts(TMonth& m, int n, const QString& prefix)
    {
        QList<QStringList> result;
        for (int i = 1; i <= n; ++i) {
            const QString k = QStringLiteral("K%1").arg(i), d = QStringLiteral("D%1").arg(i);
            m.Element(k, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), prefix + QLatin1Char('-') + k}});
            m.Element(d, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), prefix + QLatin1Char('-') + d}});
            result << QStringList{k, d};
        }
        return result;
    }
    // The month of the hand-worked figures. Deferred expenses on 97.31 for a supplier's contract:
    // R1 1200.00 spread by months over the year ("ПН"), R2 2400.00 of December with 40.00 left on
    // the account ("НП"). December's sales of both activities, other income and expenses of each
    // activity type, expenses to be distributed on У02.03, a payment on У07.01, a receipt and an
    // expense accepted on У07.03.
    void Fill(TMonth& m)
    {
        const QString other = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ");
        const QString deferred = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
        m.Element(QStringLiteral("G"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("CODE_"), QStringLiteral("УС-Т")}});
        m.Element(QStringLiteral("K"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("УС-К")}});
        m.Element(QStringLiteral("D"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), QStringLiteral("УС-Д")}});
        m.Element(QStringLiteral("O0"), other, {{QStringLiteral("ENVDTYPE_"), QStringLiteral("0")}});
        m.Element(QStringLiteral("O1"), other, {{QStringLiteral("ENVDTYPE_"), QStringLiteral("1")}});
        m.Element(QStringLiteral("O2"), other, {{QStringLiteral("ENVDTYPE_"), QStringLiteral("2")}});
        const int expense = AccountIdByCode(QStringLiteral(" 91.02")), o0 = m.Id(QStringLiteral("O0"));
        auto spread = [&](const char* label, QDate from, QDate to, double sum) {
            m.Element(QString::fromLatin1(label), deferred,
                      {{QStringLiteral("SPR_"), QStringLiteral("3")}, {QStringLiteral("SPISBDATE_"), from},
                       {QStringLiteral("SPISEDATE_"), to}, {QStringLiteral("SUMRASH_"), sum},
                       {QStringLiteral("IDACCBU_"), expense}, {QStringLiteral("IDANL1BU_"), o0}});
        };
        spread("R1", {2024, 1, 1}, {2024, 12, 31}, 1200);
        spread("R2", {2024, 12, 1}, {2024, 12, 31}, 2400);
        auto on = [](const char* code, const QStringList& analytics = {}) { return TSide{QString::fromUtf8(code), analytics}; };
        const TSide source = on("83.09"), none;
        const QStringList kd = {QStringLiteral("K"), QStringLiteral("D")};
        ASSERT_TRUE(m.Post({2024, 1, 10}, {{on("97.31", {"R1", "K", "D"}), on("60.01", kd), 1200, "ПН"},
                                           {on("97.31", {"R2", "K", "D"}), on("60.01", kd), 40, "НП"}}));
        ASSERT_TRUE(m.Post({2024, 12, 10},
                           {{source, on("90.01.1", {"G"}), 100000}, {on("90.02.1", {"G"}), source, 60000},
                            {source, on("90.01.2", {"G"}), 20000},  {on("90.02.2", {"G"}), source, 25000},
                            {source, on("91.01", {"O0"}), 7000},    {on("91.02", {"O1"}), source, 500},
                            {source, on("91.01", {"O2"}), 1000},    {on("91.02", {"O2"}), source, 200}}));
        ASSERT_TRUE(m.Post({2024, 12, 15},
                           {{on("У02.03"), none, 100},
                            {on("У02.03"), none, 30},
                            {none, on("У07.01", kd), 300},
                            {on("У07.03", kd), none, 500},
                            {none, on("У07.03", kd), 200, {}, "ПН"}}));
        m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
        m.RememberItemOfKind(QStringLiteral("L"), QStringLiteral("САЛЬДО_ПД_И_ПР"));
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(MonthCloseUSN, Suites);

}  // namespace

class MonthCloseUSNSteps : public TDocumentsSuite<false>
{
};

TEST_F(MonthCloseUSNSteps, ThirteenStepsInTheirOrderAccount44Third)
{
    TMonthCloseUSN engine;
    const QList<QAction*> steps = engine.Steps();
    ASSERT_EQ(steps.size(), 13);
    struct TCase
    {
        const char* Action;
        const char* Caption;
        bool Works;
    };
    const TCase cases[] = {
        {"cmdAction1", "Списание ТЗР на приобретение материалов", true},
        {"cmdAction2", "Списание расходов будущих периодов", true},
        {"cmdAction8", "Закрытие счета 44", true},
        {"cmdAction3", "Признание затрат по материалам и товарам", true},
        {"cmdAction4", "Формирование финансовых результатов (сч. 90) ", true},
        {"cmdAction5", "Формирование финансовых результатов (сч. 91) ", true},
        {"cmdAction6", "Признание расходов на приобретение ОС и НМА", true},
        {"cmdAction9", "Распределение расходов", true},
        {"cmdAction7", "Реформация баланса", true},
        {"cmdAction10", "Признание затрат по материалам и товарам (старый алгоритм)", true},
        {"cmdAction11", "Закрытие сальдо по счетам У07.01 и У07.03 (на конец периода)", true},
        {"cmdAction12", "Формирование сальдо по счетам У07.01 и У07.03 (на начало периода)", true},
        {"cmdAction13", "Формирование сальдо по счету У07.02", true},
    };
    for (int i = 0; i < 13; ++i) {
        const TCase& c = cases[i];
        EXPECT_EQ(steps.at(i)->objectName(), QString::fromLatin1(c.Action)) << i;
        EXPECT_EQ(steps.at(i)->text(), QString::fromUtf8(c.Caption)) << i;
        EXPECT_EQ(engine.StepChoosable(i), c.Works) << i;
    }
    EXPECT_EQ(TMonthCloseUSN::StepCaptions().size(), 13);
    EXPECT_EQ(engine.objectName(), QStringLiteral("MCUSN"));
    EXPECT_EQ(engine.KindKey, QStringLiteral("ЗАКРЫТИЕ_МЕСЯЦА_УСН"));
    EXPECT_EQ(engine.Caption, QStringLiteral("Закрытие месяца УСН"));
    EXPECT_LT(engine.EnvdFactor, 0) << "no factor is known before the header or the month's revenue gives one";
    // The two rules of recognising materials and goods exclude each other.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(engine.ExclusiveStep(i), i == 3 ? 9 : i == 9 ? 3 : -1) << i;
}

// The factor typed in the header stands; without one, step 6 takes the month's revenue share
// 20000 / (100000 + 20000) and keeps it for the distribution.
TYPED_TEST(MonthCloseUSN, ADecemberClosedAsWorkedOutByHand)
{
    struct TCase
    {
        double Typed;       // as the header gives it; -1 none
        double Factor;      // after the run
        QStringList Rows91; // step 6
        QStringList Distributed;
    };
    const TCase cases[] = {
        {0.25, 0.25,
         // common 1000 - 200 = 800: 200.00 under ENVD, 600.00 outside; outside 7000 - 100 - 40 + 600.
         {L("91.09", {}, "99.01.1", {"L"}, 7460, "Прибыль(деят., не обл. ЕНВД)"),
          L("99.01.2", {"L"}, "91.09", {}, 300, "Убыток(деят., обл. ЕНВД)")},
         {L("У02.02", {}, "У02.03", {}, 75, "Расходы по результатам распределения"), L("-", {}, "У02.03", {}, 25, "Расходы ЕНВД"),
          L("У02.02", {}, "У02.03", {}, 22.5, "Расходы по результатам распределения"),
          L("-", {}, "У02.03", {}, 7.5, "Расходы ЕНВД")}},
        {-1, 0.166667,
         // 800 × 0.166667 = 133.33 under ENVD, 666.67 outside.
         {L("91.09", {}, "99.01.1", {"L"}, 7526.67, "Прибыль(деят., не обл. ЕНВД)"),
          L("99.01.2", {"L"}, "91.09", {}, 366.67, "Убыток(деят., обл. ЕНВД)")},
         {L("У02.02", {}, "У02.03", {}, 83.33, "Расходы по результатам распределения"),
          L("-", {}, "У02.03", {}, 16.67, "Расходы ЕНВД"),
          L("У02.02", {}, "У02.03", {}, 25, "Расходы по результатам распределения"), L("-", {}, "У02.03", {}, 5, "Расходы ЕНВД")}},
    };
    for (const TCase& c : cases) {
        auto m = this->Entity("1");
        this->Fill(*m);
        auto doc = m->CloseDocument(this->Closing);
        TMonthCloseUSN engine;
        engine.EnvdFactor = c.Typed;
        QString error;
        ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
        TMessages messages(this->Host());
        // Chosen by list position: deferred expenses, results of 90 and 91, distribution,
        // reformation, memo balances.
        ASSERT_TRUE(engine.RunSteps({10, 8, 7, 5, 4, 1}, &error)) << error.toStdString();
        EXPECT_TRUE(messages.Lines.isEmpty()) << messages.Lines.join('\n').toStdString();
        EXPECT_NEAR(engine.EnvdFactor, c.Factor, 1e-9);

        const QString rpb = QStringLiteral("РПБ с 01.12.2024 по 31.12.2024");
        QStringList expected = {
            // Step 2: R1's month 100.00 of its 1200.00, recognised against the receipts on У07.03;
            // R2's whole 2400.00 falls into December but only 40.00 is left; not accepted.
            L("91.02", {"O0"}, "97.31", {"R1", "K", "D"}, 100, rpb),
            L("-", {}, "У07.03", {"K", "D"}, 100, rpb),
            L("91.02", {"O0"}, "97.31", {"R2", "K", "D"}, 40, rpb),
            // Step 5, by department, kind and account.
            L("90.09", {}, "99.01.1", {"P"}, 100000, "Прибыль (деят., не обл. ЕНВД)"),
            L("90.09", {}, "99.01.2", {"P"}, 20000, "Прибыль(деят., обл. ЕНВД)"),
            L("99.01.1", {"P"}, "90.09", {}, 60000, "Убыток(деят., не обл. ЕНВД)"),
            L("99.01.2", {"P"}, "90.09", {}, 25000, "Убыток(деят., обл. ЕНВД)"),
        };
        expected += c.Rows91;
        expected += c.Distributed;
        const double n = c.Typed > 0 ? 7460 : 7526.67, u = c.Typed > 0 ? 300 : 366.67;
        expected += QStringList{
            // Step 9 in December, nothing of it applied: 90 and 91 to their balance sub-accounts...
            L("90.01.1", {"G"}, "90.09", {}, 100000, "Реформация баланса (сч. 90)"),
            L("90.01.2", {"G"}, "90.09", {}, 20000, "Реформация баланса (сч. 90)"),
            L("90.09", {}, "90.02.1", {"G"}, 60000, "Реформация баланса (сч. 90)"),
            L("90.09", {}, "90.02.2", {"G"}, 25000, "Реформация баланса (сч. 90)"),
            L("91.01", {"O0"}, "91.09", {}, 7000, "Реформация баланса (сч. 91)"),
            L("91.01", {"O2"}, "91.09", {}, 1000, "Реформация баланса (сч. 91)"),
            L("91.09", {}, "91.02", {"O0"}, 140, "Реформация баланса (сч. 91)"),
            L("91.09", {}, "91.02", {"O1"}, 500, "Реформация баланса (сч. 91)"),
            L("91.09", {}, "91.02", {"O2"}, 200, "Реформация баланса (сч. 91)"),
            // ... and 99 as steps 5 and 6 left it: 100000 - 60000 and 20000 - 25000 from sales.
            L("99.01.1", {"P"}, "84.01", {}, 40000, "Чистая прибыль"),
            L("99.01.1", {"L"}, "84.01", {}, n, "Чистая прибыль"),
            L("84.02", {}, "99.01.2", {"P"}, 5000, "Чистый убыток"),
            L("84.02", {}, "99.01.2", {"L"}, u, "Чистый убыток"),
            // Step 11: the payment of 300.00 left on У07.01; on У07.03 the receipt of 500.00 and
            // the accepted expenses 200.00 + 100.00 of step 2.
            L("У07.01", {"K", "D"}, "-", {}, 300, "Закрытие счета У07.01"),
            L("-", {}, "У07.03", {"K", "D"}, 500, "Закрытие счета У07.03"),
            L("У07.03", {"K", "D"}, "-", {}, 300, "Закрытие счета У07.03"),
        };
        EXPECT_EQ(WithoutKinds(m->Rows(*doc)).join('\n').toStdString(), expected.join('\n').toStdString()) << "typed " << c.Typed;
    }
}

// The object of taxation "income" (_USNTYPE_ "0") recognises nothing: deferred expenses are written
// off without the recognition on У07.03.
TYPED_TEST(MonthCloseUSN, IncomeOnlyWritesNoRecognition)
{
    auto m = this->Entity("0");
    this->Fill(*m);
    auto doc = m->CloseDocument(this->Closing);
    TMonthCloseUSN engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    ASSERT_TRUE(engine.RunSteps({1}, &error)) << error.toStdString();
    const QString rpb = QStringLiteral("РПБ с 01.12.2024 по 31.12.2024");
    EXPECT_EQ(WithoutKinds(m->Rows(*doc)), (QStringList{L("91.02", {"O0"}, "97.31", {"R1", "K", "D"}, 100, rpb),
                                         L("91.02", {"O0"}, "97.31", {"R2", "K", "D"}, 40, rpb)}));
}

// Expenses on У02.03 and no factor (none in the header, no common item to compute it from): the
// monitor says why and nothing is written. Without expenses there is nothing to say.
TYPED_TEST(MonthCloseUSN, DistributionWithoutFactorWritesNothingAndSaysWhy)
{
    auto m = this->Entity("1");
    this->Fill(*m);
    for (const bool expenses : {true, false}) {
        auto doc = m->CloseDocument(expenses ? this->Closing : QDate(2024, 11, 30));
        TMonthCloseUSN engine;
        QString error;
        ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
        TMessages messages(this->Host());
        ASSERT_TRUE(engine.RunSteps({7}, &error)) << error.toStdString();
        EXPECT_TRUE(WithoutKinds(m->Rows(*doc)).isEmpty()) << WithoutKinds(m->Rows(*doc)).join('\n').toStdString();
        EXPECT_EQ(messages.Lines,
                  expenses ? QStringList{QStringLiteral(
                                 "Невозможно распределить расходы т.к. не задан коэффициент распределения между ЕНВД и УСН")}
                           : QStringList{});
    }
}

// Step 3: 44.03 holds 400.00 of accepted and 40.00 of not accepted selling costs of goods; the
// month sold 600.00 of goods outside the imputed-income tax and 300.00 under it, and 300.00 are
// left in stock. Each balance keeps 300 / (900 + 300) of itself for the goods left and writes the
// rest off to the goods sold by their sums: 400 → 200.00 and 100.00, 40 → 20.00 and 10.00; the
// accepted ones also leave the receipts waiting on У07.03.
TYPED_TEST(MonthCloseUSN, Account44ClosedToTheGoodsSoldTheGoodsLeftKeepTheirPart)
{
    auto m = this->Entity("1");
    m->Element(QStringLiteral("G"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("CODE_"), QStringLiteral("У44-Т")}});
    m->Element(QStringLiteral("K"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("CODE_"), QStringLiteral("У44-К")}});
    m->Element(QStringLiteral("D"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), QStringLiteral("У44-Д")}});
    m->Element(QStringLiteral("C"), QStringLiteral("СПРАВОЧНИК.СЗ_РАСХ_НА_ПРОДАЖУ"), {{QStringLiteral("CODE_"), QStringLiteral("У44-С")}});
    auto on = [](const char* code, const QStringList& analytics) { return TSide{QString::fromUtf8(code), analytics}; };
    const QStringList kd = {QStringLiteral("K"), QStringLiteral("D")}, ckd = {QStringLiteral("C"), QStringLiteral("K"), QStringLiteral("D")};
    ASSERT_TRUE(m->Post({2024, 12, 2}, {{on("41.01", {"G"}), on("60.01", kd), 1200},
                                        {on("44.03", ckd), on("60.01", kd), 400, "ПН"},
                                        {on("44.03", ckd), on("60.01", kd), 40, "НП"}}));
    ASSERT_TRUE(m->Post({2024, 12, 20}, {{on("90.02.1", {"G"}), on("41.01", {"G"}), 600}, {on("90.02.2", {"G"}), on("41.01", {"G"}), 300}}));
    auto doc = m->CloseDocument(this->Closing);
    TMonthCloseUSN engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    TMessages messages(this->Host());
    ASSERT_TRUE(engine.RunSteps({2}, &error)) << error.toStdString();
    EXPECT_TRUE(messages.Lines.isEmpty()) << messages.Lines.join('\n').toStdString();
    const QString text = QStringLiteral("Закрытие счетов товарных расходов");
    const QStringList expected = {
        L("90.02.1", {"G"}, "44.03", ckd, 20, text),  L("90.02.2", {"G"}, "44.03", ckd, 10, text),
        L("90.02.1", {"G"}, "44.03", ckd, 200, text), L("-", {}, "У07.03", kd, 200, text),
        L("90.02.2", {"G"}, "44.03", ckd, 100, text), L("-", {}, "У07.03", kd, 100, text),
    };
    EXPECT_EQ(WithoutKinds(m->Rows(*doc)).join('\n').toStdString(), expected.join('\n').toStdString());
    // Applied: what is left on 44.03 is the goods' part, 100.00 + 10.00.
    EXPECT_NEAR(engine.Totals->ValueByIndicator(QStringLiteral("СКД"), {QStringLiteral(" 44.03")}, {}, false, 0, QString()), 110, 0.001);
}

// Step 4 over four contracts of a December, the factor of the imputed-income activity 0.3:
// K1 received 150.00 with an accepted expense of 150.00, then paid 100.00: the expense alone
// matches nothing (nothing paid), the payment matches 100.00; K2 paid 200.00 first and received
// 120.00 with 20.00 VAT, then a common expense of 60.00: 60.00 leaves the memo accounts, 42.00 is
// recognised and 10.00 of VAT goes; K3 the same with an expense not accepted: the memo accounts
// and the VAT close, nothing is recognised; K4 has an expense without kind: the monitor says so.
// The journal record sums up what is recognised. For the object "income" nothing is written.
TYPED_TEST(MonthCloseUSN, MaterialsAndGoodsRecognisedWhenReceivedAndPaid)
{
    for (const char* usnType : {"1", "0"}) {
        auto m = this->Entity(usnType);
        const QList<QStringList> kd = this->Contracts(*m, 4, QStringLiteral("У4-%1").arg(usnType));
        auto side = [&](const char* code, int contract) { return TSide{QString::fromUtf8(code), kd.at(contract - 1)}; };
        const TSide none;
        ASSERT_TRUE(m->Post({2024, 12, 1}, {{none, side("У07.01", 2), 200}}));
        ASSERT_TRUE(m->Post({2024, 12, 2}, {{none, side("У07.01", 3), 60}}));
        ASSERT_TRUE(m->Post({2024, 12, 3}, {{side("У07.03", 1), none, 150}, {none, side("У07.03", 1), 150, {}, "ПН"}}));
        ASSERT_TRUE(m->Post({2024, 12, 4}, {{side("У07.03", 2), none, 120}, {side("НДС", 2), none, 20},
                                            {side("У07.03", 3), none, 120}, {side("НДС", 3), none, 20}}));
        ASSERT_TRUE(m->Post({2024, 12, 5}, {{none, side("У07.03", 2), 60, {}, "РП"}}));
        ASSERT_TRUE(m->Post({2024, 12, 6}, {{none, side("У07.03", 3), 60, {}, "НП"}}));
        ASSERT_TRUE(m->Post({2024, 12, 7}, {{none, side("У07.03", 4), 70}}));
        ASSERT_TRUE(m->Post({2024, 12, 10}, {{none, side("У07.01", 1), 100}}));
        auto doc = m->CloseDocument(this->Closing);
        TMonthCloseUSN engine;
        engine.EnvdFactor = 0.3;
        QString error;
        ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
        TMessages messages(this->Host());
        ASSERT_TRUE(engine.RunSteps({3}, &error)) << error.toStdString();
        if (QLatin1String(usnType) == QLatin1String("0")) {
            EXPECT_TRUE(WithoutKinds(m->Rows(*doc)).isEmpty()) << WithoutKinds(m->Rows(*doc)).join('\n').toStdString();
            EXPECT_TRUE(messages.Lines.isEmpty());
            continue;
        }
        const QString off = QStringLiteral("Закрыто сальдо по списанию"), paidOff = QStringLiteral("Закрыто сальдо по оплате"),
                      goods = QStringLiteral("Признан расход по МПЗ (Номенклатуре)");
        const QStringList expected = {
            L("У07.03", kd[1], "У07.03", kd[1], 60, off),
            L("У07.01", kd[1], "-", {}, 60, paidOff),
            L("У02.02", {}, "-", {}, 42, goods),
            L("-", {}, "НДС", kd[1], 10, goods + QStringLiteral(" НДС")),
            L("У07.03", kd[2], "У07.03", kd[2], 60, off),
            L("У07.01", kd[2], "-", {}, 60, paidOff),
            L("-", {}, "НДС", kd[2], 10, QStringLiteral("Закрыто сальдо по НДС неприн. расх.")),
            L("У07.03", kd[0], "У07.03", kd[0], 100, off),
            L("У07.01", kd[0], "-", {}, 100, paidOff),
            L("У02.02", {}, "-", {}, 100, goods),
        };
        EXPECT_EQ(WithoutKinds(m->Rows(*doc)).join('\n').toStdString(), expected.join('\n').toStdString());
        ASSERT_EQ(messages.Lines.size(), 1);
        EXPECT_TRUE(messages.Lines[0].startsWith(QStringLiteral("Невозможно определить сумму расходов (70.00 руб) по документу №")))
            << messages.Lines[0].toStdString();
        EXPECT_TRUE(messages.Lines[0].endsWith(QStringLiteral(" от 07.12.2024 т.к. не выбран вид учета. "))) << messages.Lines[0].toStdString();
        EXPECT_EQ(doc->JournalValue(QStringLiteral("_DOCDESCR_")).toString().trimmed(), QStringLiteral("Принимаемых расходов - 142.00"));
    }
}

// Step 10 by its running balances per counterparty and contract. K1 came into December with 300.00
// received and 100.00 on the debit of У07.01: an expense of 100.00 is recognised (receipts ahead
// of payments by 200.00), a payment of 100.00 then matches nothing, and a reversed expense of
// 50.00 with nothing paid ahead is reversed. K2 paid 200.00 ahead in November and received 150.00
// with 30.00 VAT in December: an expense of 120.00 is recognised with 120 / 150 of the VAT.
TYPED_TEST(MonthCloseUSN, MaterialsAndGoodsByTheOlderRuleWithRunningBalances)
{
    auto m = this->Entity("1");
    const QList<QStringList> kd = this->Contracts(*m, 2, QStringLiteral("У10"));
    auto side = [&](const char* code, int contract) { return TSide{QString::fromUtf8(code), kd.at(contract - 1)}; };
    const TSide none;
    ASSERT_TRUE(m->Post({2024, 11, 20}, {{side("У07.03", 1), none, 300}, {side("У07.01", 1), none, 100}, {none, side("У07.01", 2), 200}}));
    ASSERT_TRUE(m->Post({2024, 12, 2}, {{side("У07.03", 2), none, 150}, {side("НДС", 2), none, 30}}));
    ASSERT_TRUE(m->Post({2024, 12, 3}, {{none, side("У07.03", 1), 100, {}, "ПН"}}));
    ASSERT_TRUE(m->Post({2024, 12, 5}, {{none, side("У07.01", 1), 100}}));
    ASSERT_TRUE(m->Post({2024, 12, 6}, {{none, side("У07.03", 2), 120, {}, "ПН"}}));
    ASSERT_TRUE(m->Post({2024, 12, 8}, {{none, side("У07.03", 1), -50, {}, "ПН"}}));
    auto doc = m->CloseDocument(this->Closing);
    TMonthCloseUSN engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    ASSERT_TRUE(engine.RunSteps({9}, &error)) << error.toStdString();
    const QStringList expected = {
        L("У02.02", {}, "-", {}, 100, QStringLiteral("Признан расход по МПЗ")),
        L("У02.02", {}, "-", {}, 120, QStringLiteral("Признан расход по МПЗ")),
        L("-", {}, "НДС", kd[1], 24, QStringLiteral("Учтен входной НДС")),
        L("У02.02", {}, "-", {}, -50, QStringLiteral("Сторнирован расход")),
    };
    EXPECT_EQ(WithoutKinds(m->Rows(*doc)).join('\n').toStdString(), expected.join('\n').toStdString());
}

// Step 12 at the start of December: K1 is owed 1000.00 and K2 was paid 400.00 ahead (60.01), and
// two cards of K1's contract hold 150.00 and 250.00 of materials at cost (a card of another legal
// entity adds nothing). Without 60.01 in the chart only the supplier part is left out, and the
// monitor says so.
TYPED_TEST(MonthCloseUSN, MemoBalancesFormedFromSuppliersAndMaterialsInStock)
{
    auto m = this->Entity("1");
    auto other = this->Entity("1");
    const QList<QStringList> kd = this->Contracts(*m, 2, QStringLiteral("У12"));
    m->Element(QStringLiteral("G"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("CODE_"), QStringLiteral("У12-Т")}});
    const TSide source{QStringLiteral("83.09"), {}};
    ASSERT_TRUE(m->Post({2024, 11, 20}, {{{QStringLiteral("41.01"), {QStringLiteral("G")}}, {QStringLiteral("60.01"), kd[0]}, 1000},
                                         {{QStringLiteral("60.01"), kd[1]}, source, 400}}));
    auto card = [&](int entity, double cost) {
        EXPECT_GT(this->Host().AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"),
                                      {{QStringLiteral("IDURL_"), entity}, {QStringLiteral("IDKAGIN_"), m->Id(QStringLiteral("K1"))},
                                       {QStringLiteral("IDDOGIN_"), m->Id(QStringLiteral("D1"))}, {QStringLiteral("BCOL_"), 10.0},
                                       {QStringLiteral("BSUMSEB_"), cost}, {QStringLiteral("BSNUSEB_"), cost}}),
                  0);
    };
    card(m->LegalEntity, 150);
    card(m->LegalEntity, 250);
    card(other->LegalEntity, 999);
    const QStringList materials = {L("У07.03", kd[0], "-", {}, 400, QStringLiteral("Непринятый приход (материалы)")),
                                   L("-", {}, "У07.01", kd[0], 400, QStringLiteral("Непринятая оплата (материалы)"))};
    const QStringList suppliers = {L("У07.03", kd[0], "-", {}, 1000, QStringLiteral("Непринятый приход (сч. 60)")),
                                   L("-", {}, "У07.03", kd[0], 1000, QStringLiteral("Непринятый расход (сч. 60)")),
                                   L("-", {}, "У07.01", kd[1], 400, QStringLiteral("Непринятая оплата (сч. 60)"))};
    for (const bool chartHas60 : {true, false}) {
        std::unique_ptr<TAccountCodeForAWhile> renamed;
        if (!chartHas60) {
            renamed = std::make_unique<TAccountCodeForAWhile>(QStringLiteral(" 60.01"), QStringLiteral(" 60.99"));
            ASSERT_TRUE(renamed->Ok);
        }
        auto doc = m->CloseDocument(this->Closing);
        TMonthCloseUSN engine;
        QString error;
        ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
        TMessages messages(this->Host());
        ASSERT_TRUE(engine.RunSteps({11}, &error)) << error.toStdString();
        EXPECT_EQ(WithoutKinds(m->Rows(*doc)).join('\n').toStdString(), ((chartHas60 ? suppliers : QStringList{}) + materials).join('\n').toStdString());
        QStringList said = {QStringLiteral("Итого материалов на сумму - 400.00")};
        if (!chartHas60)
            said.prepend(QStringLiteral("Закрытие месяца УСН, шаг \"Формирование сальдо по счетам У07.01 и У07.03 (на начало периода)\": в плане "
                                        "счетов нет счета 60.01, сальдо по расчетам с поставщиками не сформировано."));
        EXPECT_EQ(messages.Lines.join('\n').toStdString(), said.join('\n').toStdString());
    }
}

// Step 13 at the start of December 2024 (transition 1 January 2023): the cards as their states
// stood then. A1 in service since March 2024 for 120000.00 gives its payment; A2 was put into
// service before the transition, A3 lives two years only, A4 belongs to another legal entity; A5
// has no supplier: the monitor names it. A legal entity without a transition date gets a line
// and nothing else.
TYPED_TEST(MonthCloseUSN, FixedAssetPaymentsFormedFromTheCards)
{
    auto m = this->Entity("1");
    auto other = this->Entity("1");
    const QList<QStringList> kd = this->Contracts(*m, 1, QStringLiteral("У13"));
    const QString assets = QStringLiteral("СПРАВОЧНИК.ОС");
    for (const char* label : {"A1", "A2", "A3", "A4", "A5"})
        m->Element(QString::fromLatin1(label), assets, {{QStringLiteral("CODE_"), QStringLiteral("У13-") + QString::fromLatin1(label)}});
    auto card = [&](const char* label, int entity, int life, QDate start, bool supplier) {
        const int id = this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС"), {{QStringLiteral("IDURL_"), entity},
                                                                          {QStringLiteral("IDNOM_"), m->Id(QString::fromLatin1(label))},
                                                                          {QStringLiteral("SROKPI_"), life},
                                                                          {QStringLiteral("SHOTDESCR_"), QString::fromLatin1(label)}});
        ASSERT_GT(id, 0);
        // The state the card took when it was put into service.
        EXPECT_GT(this->Host().AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"),
                                      {{QStringLiteral("CONNECT_"), id}, {QStringLiteral("DOCDATE_"), start},
                                       {QStringLiteral("DOCDATE1_"), start}, {QStringLiteral("SUMBS_"), 120000.0},
                                       {QStringLiteral("SROKPI_"), life}, {QStringLiteral("IDNOM_"), m->Id(QString::fromLatin1(label))},
                                       {QStringLiteral("IDURL_"), entity},
                                       {QStringLiteral("IDKAGIN_"), supplier ? m->Id(QStringLiteral("K1")) : 0},
                                       {QStringLiteral("IDDOGIN_"), supplier ? m->Id(QStringLiteral("D1")) : 0}}),
                  0);
    };
    card("A1", m->LegalEntity, 60, {2024, 3, 1}, true);
    card("A2", m->LegalEntity, 60, {2022, 6, 1}, true);
    card("A3", m->LegalEntity, 24, {2024, 3, 1}, true);
    card("A4", other->LegalEntity, 60, {2024, 3, 1}, true);
    card("A5", m->LegalEntity, 60, {2024, 5, 1}, false);
    auto doc = m->CloseDocument(this->Closing);
    TMonthCloseUSN engine;
    QString error;
    ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
    TMessages messages(this->Host());
    ASSERT_TRUE(engine.RunSteps({12}, &error)) << error.toStdString();
    EXPECT_EQ(WithoutKinds(m->Rows(*doc)).join('\n').toStdString(),
              L("У07.02", {"K1", "D1", "A1"}, "-", {}, 120000, QStringLiteral("Оплата ОС")).toStdString());
    EXPECT_EQ(messages.Lines.join('\n').toStdString(),
              "Закрытие месяца УСН, шаг \"Формирование сальдо по счету У07.02\": в карточке основного средства \"A5\" не указан "
              "поставщик или договор, оплата по ней не сформирована.");

    TMonth noDate(this->Host(), false, {{QStringLiteral("ISRNOUSN_"), QStringLiteral("1")}, {QStringLiteral("USNTYPE_"), QStringLiteral("1")}});
    auto again = noDate.CloseDocument(this->Closing);
    TMonthCloseUSN second;
    ASSERT_TRUE(second.Prepare(again.get(), &error)) << error.toStdString();
    messages.Lines.clear();
    ASSERT_TRUE(second.RunSteps({12}, &error)) << error.toStdString();
    EXPECT_TRUE(noDate.Rows(*again).isEmpty());
    EXPECT_EQ(messages.Lines.join('\n').toStdString(),
              "Закрытие месяца УСН, шаг \"Формирование сальдо по счету У07.02\": у юридического лица не указана дата перехода на УСН, "
              "сальдо по счету У07.02 не сформировано.");
}
