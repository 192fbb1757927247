// The tax-accounting steps of the month close on embedded Firebird and on a dBASE folder: a
// December of tax-accounting entries closed by the steps 1, 5, 7, 8, 9, 11 and 12 with rows worked
// out by hand, the same month without tax accounting and without PBU 18/02, and the profit-tax
// rate by year.

#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseTaxSteps.h"

#include <gtest/gtest.h>

using namespace tMonthCloseFixture;
using tDocumentFixture::TDocumentsSuite;

namespace {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A side: code, analytics labels separated by ",", kind.
TSide S(const char* code, const char* analytics = nullptr, const char* kind = nullptr)
{
    return SideOf(code, analytics, kind);
}

template <typename T>
class TaxSteps : public T
{
protected:
    using T::Host;
    const QDate Closing{2024, 12, 31};

    static int GroupOfKind(const QString& kind) { return ExpenseGroupOfKind(kind); }
    // A new close of the month in `doc`, prepared and run with the chosen steps; the lines the
    // run told the message list.
    QStringList Run(TMonth& m, TMonthCloseHRBU& engine, std::unique_ptr<TDocument>& doc, const QList<int>& steps)
    {
        doc = m.CloseDocument(Closing);
        QString error;
        EXPECT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
        TMessages messages(Host());
        EXPECT_TRUE(engine.RunSteps(steps, &error)) << error.toStdString();
        return messages.Lines;
    }
    // The element "Не определено" of a book remembered under a label.
    static void RememberUndefined(TMonth& m, const QString& label, const QString& book)
    {
        TDnDataSet set(nullptr, book);
        ASSERT_TRUE(set.Open());
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == QStringLiteral("Не определено"))
                m.Remember(label, book, RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
    }

    // The kinds of deferred assets and liabilities as "A<code>" and the tax-settlement kind "01" as
    // "K01".
    static void RememberDeferredTaxKinds(TMonth& m)
    {
        const QString assetKinds = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"),
                      taxKinds = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ");
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
        ASSERT_TRUE(set.Open());
        const QString assetBook = TDnDataSet::AnalyticsBookKey(AccountIdByCode(QStringLiteral(" 09")), 1);
        const QString taxBook = TDnDataSet::AnalyticsBookKey(AccountIdByCode(QStringLiteral(" 68.04.2")), 1);
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
            const QString kind = set.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
            const QString code = set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
            const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
            if (kind == assetKinds)
                m.Remember(QStringLiteral("A") + code, assetBook, id);
            else if (kind == taxKinds && code == QStringLiteral("01"))
                m.Remember(QStringLiteral("K01"), taxBook, id);
        }
    }

    // December 2024 in tax accounting (see PostTaxDecember).
    void Fill(TMonth& m) { PostTaxDecember(m); }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(TaxSteps, Suites);

QString L(const TSide& debit, const TSide& credit, double sum, const char* text)
{
    return TMonth::Line(debit, credit, sum, U(text));
}

}  // namespace

TYPED_TEST(TaxSteps, DecemberClosesAsWorkedOutByHand)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}});
    this->Fill(m);
    TMonthCloseHRBU engine;
    std::unique_ptr<TDocument> doc;
    const QStringList messages = this->Run(m, engine, doc, {0, 4, 6, 7, 8, 10, 11});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
    m.RememberItemOfKind(QStringLiteral("L"), QStringLiteral("САЛЬДО_ПД_И_ПР"));
    this->RememberUndefined(m, QStringLiteral("UK"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    this->RememberUndefined(m, QStringLiteral("UO"), QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"));
    const QStringList rows = m.Rows(*doc);
    ASSERT_EQ(rows.size(), 17) << rows.join('\n').toStdString();

    // Step 1 with step 5: the accounting share and the tax shares, the debit kind by the rules of
    // tax accounting (an item of the group not accepted is a permanent difference), the credit
    // kind that of the Н97.21 balance.
    const char* rpb = "РПБ с 01.12.2024 по 31.12.2024";
    QStringList step1 = rows.mid(0, 3);
    step1.sort();
    QStringList expected1 = {L(S("91.02", "O1"), S("97.21", "B1"), 600, rpb),
                             L(S("Н26.02", "Rent", "НУ"), S("Н97.21", "T1", "НУ"), 1000, rpb),
                             L(S("Н26.02", "NonDed", "ПР"), S("Н97.21", "T2", "ВР"), 1000, rpb)};
    expected1.sort();
    EXPECT_EQ(step1.join('\n').toStdString(), expected1.join('\n').toStdString());

    // Step 7: allowance 2500 less the 400 closed earlier; Ad on Н26.02 (2000, with 300 of
    // permanent difference) fits, Ad on Н44.01 gets the last 100, its other 1400 is the excess.
    const char* ad = "Нормир. расх. (Расходы на рекламу)";
    const char* adPr = "ПР Нормир. расх. (Расходы на рекламу)";
    // Step 8: life insurance 15000 against 13200, medical 3000 within 6600.
    // Step 9: hospitality 6000 against 4 % of labour 110000 and insurance accepted 16200 = 5048.
    const QStringList rationed = {
        L(S("Н90.08", "UK", "НУ"), S("Н26.02", "Ad", "НУ"), 2000, ad),
        L(S("Н90.08", "UK", "ПР"), S("Н26.02", "Ad", "ПР"), 300, adPr),
        L(S("Н90.07", "UK", "НУ"), S("Н44.01", "Ad", "НУ"), 100, ad),
        L(S("Н90.07", "UK", "ПР"), S("Н44.01", "Ad", "ПР"), 1400, adPr),
        L(S("Н90.08", "UK", "НУ"), S("Н26.02", "Life", "НУ"), 13200, "Нормир. расх. (Страх. жизни)"),
        L(S("Н90.08", "UK", "ПР"), S("Н26.02", "Life", "ПР"), 1800, "ПР Нормир. расх. (Страх. жизни)"),
        L(S("Н90.08", "UK", "НУ"), S("Н20.02", "Med", "НУ"), 3000, "Нормир. расх. (Личн. страх.)"),
        L(S("Н90.08", "UK", "НУ"), S("Н26.02", "Host", "НУ"), 5048, "Нормир. расх. (Предст. расх)"),
        L(S("Н90.08", "UK", "ПР"), S("Н26.02", "Host", "ПР"), 952, "ПР Нормир. расх. (Предст. расх)"),
    };
    EXPECT_EQ(rows.mid(3, 9).join('\n').toStdString(), rationed.join('\n').toStdString());

    // Step 11: НУ 200000 - 120000 - 400 - (2000 + 100 + 13200 + 3000 + 5048) = 56252; ПР the
    // excess 300 + 1400 + 1800 + 952; ВР 900 - 900 gives no row.
    // Step 12: НУ 50000 - 8000, ПР 700 of expense, ВР 1200 of income.
    const QStringList closed = {
        L(S("Н90.09", nullptr, "НУ"), S("Н99.01", "P", "НУ"), 56252, "НУ Прибыль"),
        L(S("Н99.01", "P", "ПР"), S("Н90.09", nullptr, "ПР"), 4452, "ПР Убыток"),
        L(S("Н91.09", "UO", "НУ"), S("Н99.01", "L", "НУ"), 42000, "НУ Прибыль"),
        L(S("Н99.01", "L", "ПР"), S("Н91.09", "UO", "ПР"), 700, "ПР Убыток"),
        L(S("Н91.09", "UO", "ВР"), S("Н99.01", "L", "ВР"), 1200, "ВР Прибыль"),
    };
    EXPECT_EQ(rows.mid(12).join('\n').toStdString(), closed.join('\n').toStdString());
    // The working totals took the steps' entries: Н90 and Н91 are closed in every kind.
    for (const char* kind : {"НУ", "ПР", "ВР"})
        for (const char* code : {"Н90", "Н91"})
            EXPECT_EQ(engine.Totals->ValueByIndicator(QStringLiteral("ОБКТ-ОБ"), {U(code)}, {}, false, 0, U(kind)), 0.0)
                << code << " " << kind;

    // A second engine finds the element "Не определено" made by the first, and makes no other.
    TMonthCloseHRBU second;
    std::unique_ptr<TDocument> again;
    this->Run(m, second, again, {6});
    int undefined = 0;
    TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    ASSERT_TRUE(kinds.Open());
    for (kinds.ctClientDataSet1->First(); !kinds.ctClientDataSet1->Eof(); kinds.ctClientDataSet1->Next())
        undefined += kinds.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == QStringLiteral("Не определено");
    EXPECT_EQ(undefined, 1);
    EXPECT_EQ(m.Rows(*again).size(), 4) << m.Rows(*again).join('\n').toStdString();
}

// Without tax accounting the tax steps write nothing and each says why; step 1 still writes its
// accounting half.
TYPED_TEST(TaxSteps, WithoutTaxAccountingTheStepsWriteNothingAndSaySo)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}});
    this->Fill(m);
    TGeneralOptionForAWhile off(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("0"));
    ASSERT_TRUE(off.Ok);
    TMonthCloseHRBU engine;
    std::unique_ptr<TDocument> doc;
    const QStringList messages = this->Run(m, engine, doc, {0, 4, 5, 6, 7, 8, 10, 11});
    EXPECT_EQ(m.Rows(*doc), QStringList{L(S("91.02", "O1"), S("97.21", "B1"), 600, "РПБ с 01.12.2024 по 31.12.2024")});
    const QStringList steps = TMonthCloseHRBU::StepCaptions();
    ASSERT_EQ(messages.size(), 7) << messages.join('\n').toStdString();
    for (int i = 0; i < 7; ++i) {
        const int step = QList<int>{4, 5, 6, 7, 8, 10, 11}.at(i);
        EXPECT_TRUE(messages.at(i).contains(QLatin1Char('"') + steps.at(step) + QLatin1Char('"'))) << messages.at(i).toStdString();
        if (step != 5)
            EXPECT_TRUE(messages.at(i).contains(QStringLiteral("налоговый учет не ведется"))) << messages.at(i).toStdString();
    }
}

// A legal entity without PBU 18/02: the allowed part is closed, the excess stays and is named.
TYPED_TEST(TaxSteps, WithoutPbu18TheExcessStaysAndIsNamed)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("0")}});
    this->Fill(m);
    TMonthCloseHRBU engine;
    std::unique_ptr<TDocument> doc;
    const QStringList messages = this->Run(m, engine, doc, {6});
    this->RememberUndefined(m, QStringLiteral("UK"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
    const char* ad = "Нормир. расх. (Расходы на рекламу)";
    EXPECT_EQ(m.Rows(*doc).join('\n').toStdString(),
              (QStringList{L(S("Н90.08", "UK", "НУ"), S("Н26.02", "Ad", "НУ"), 2000, ad),
                           L(S("Н90.07", "UK", "НУ"), S("Н44.01", "Ad", "НУ"), 100, ad)})
                  .join('\n')
                  .toStdString());
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ (1700.00)"))) << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("ПБУ 18/02"))) << messages.at(0).toStdString();
}

// Step 10 over the indirect expenses of a December, with and without PBU 18/02 and general business
// expenses written off as direct costs: the red storno of the differences, then the closing of each
// kind, the advertising left to its rationing but for its temporary difference.
TYPED_TEST(TaxSteps, IndirectExpensesCloseByKind)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    struct TCase
    {
        bool Pbu18, DirectCost;
        QStringList Differences;
    };
    const char* text = "Разницы по косв. расходам";
    const QString production = L(S("Н90.08", "UK,UN", "ВР"), S("Н20.01", "Rent", "ВР"), -5000, text);
    const QString overhead = L(S("Н90.08", "UK,UN", "ПР"), S("Н25.01", "Rent", "ПР"), -100, text);
    const QString general = L(S("Н90.08", "UK,UN", "ВР"), S("Н26.01", "Rent", "ВР"), -2000, text);
    const TCase cases[] = {
        {true, true, {production, overhead}},
        {true, false, {production, overhead, general}},
        {false, false, {}},
    };
    const char* closing = "Закрытие счетов косв. расходов";
    QStringList closings = {L(S("Н90.08", "UK,UN", "НУ"), S("Н20.02", "Rent", "НУ"), 5000, closing),
                            L(S("Н90.08", "UK,UN", "ПР"), S("Н25.02", "Rent", "ПР"), 100, closing),
                            L(S("Н90.08", "UK,UN", "НУ"), S("Н26.02", "Rent", "НУ"), 2000, closing),
                            L(S("Н90.07", "UK,UN", "ВР"), S("Н44.01", "Ad", "ВР"), 50, closing),
                            L(S("Н90.07", "UK,UN", "НУ"), S("Н44.02", "Rent", "НУ"), 700, closing)};
    closings.sort();
    for (const TCase& c : cases) {
        TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), c.Pbu18 ? QStringLiteral("1") : QStringLiteral("0")},
                                           {QStringLiteral("ISDIRCOST_"), c.DirectCost ? QStringLiteral("1") : QStringLiteral("0")}});
        const QString items = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
        m.Element(QStringLiteral("Rent"), items, {{QStringLiteral("CODE_"), QStringLiteral("%1-К").arg(m.LegalEntity)}});
        m.Element(QStringLiteral("Ad"), items, {{QStringLiteral("CODE_"), QStringLiteral("%1-Р").arg(m.LegalEntity)},
                                                {QStringLiteral("IDVIDRASH_"), this->GroupOfKind(QStringLiteral("РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ"))}});
        const TSide goods = S("Н41", nullptr, "НУ"), goodsPr = S("Н41", nullptr, "ПР"), goodsVr = S("Н41", nullptr, "ВР");
        ASSERT_TRUE(m.Post({2024, 12, 4}, {{S("Н20.02", "Rent", "НУ"), goods, 5000},
                                           {S("Н25.02", "Rent", "ПР"), goodsPr, 100},
                                           {S("Н26.02", "Rent", "НУ"), goods, 2000},
                                           {S("Н44.02", "Rent", "НУ"), goods, 700},
                                           {S("Н44.01", "Ad", "НУ"), goods, 1500},
                                           {S("Н44.01", "Ad", "ВР"), goodsVr, 50}}));
        TMonthCloseHRBU engine;
        std::unique_ptr<TDocument> doc;
        const QStringList messages = this->Run(m, engine, doc, {9});
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        this->RememberUndefined(m, QStringLiteral("UK"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"));
        this->RememberUndefined(m, QStringLiteral("UN"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"));
        const QStringList rows = m.Rows(*doc);
        const qsizetype n = c.Differences.size();
        QStringList differences = rows.mid(0, n), closed = rows.mid(n), expected = c.Differences;
        differences.sort();
        expected.sort();
        closed.sort();
        EXPECT_EQ(differences.join('\n').toStdString(), expected.join('\n').toStdString()) << c.Pbu18 << c.DirectCost;
        EXPECT_EQ(closed.join('\n').toStdString(), closings.join('\n').toStdString()) << c.Pbu18 << c.DirectCost;
        // The storno went into the working totals as such: the direct half carries the difference.
        if (c.Pbu18)
            EXPECT_EQ(engine.Totals->ValueByIndicator(QStringLiteral("ОБДТ-ОБ"), {QStringLiteral("Н20.01")}, {}, false, 0,
                                                      QStringLiteral("ВР")),
                      5000.0);
    }
}

// Steps 15 and 17 over a month of permanent differences and an accounting result, at the rate of
// the closing month's year; without PBU 18/02 they write nothing and say so.
TYPED_TEST(TaxSteps, PermanentDifferencesAndConditionalProfitTaxAtTheYearsRate)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    struct TCase
    {
        QDate Closing;
        bool Pbu18;
        double SalesResult;   // the month's result of sales on 99.01.1: a profit above 0
        QStringList Rows;
    };
    const char* expense = "Усл. расход по налогу на прибыль";
    const TCase cases[] = {
        // Expense difference 1000, income difference 300, profit 10000 - 2500 - 1000 (an
        // extraordinary loss) at 20 %.
        {{2024, 12, 31}, true, 10000,
         {L(S("68.04.2", "K01"), S("99.02.3"), 60, "ПНА"), L(S("99.02.3"), S("68.04.2", "K01"), 200, "ПНО"),
          L(S("99.02.1"), S("68.04.2", "K01"), 1300, expense)}},
        // The same at 25 % from 2025, and a loss of 4000 + 2500 + 1000.
        {{2025, 1, 31}, true, -4000,
         {L(S("68.04.2", "K01"), S("99.02.3"), 75, "ПНА"), L(S("99.02.3"), S("68.04.2", "K01"), 250, "ПНО"),
          L(S("68.04.2", "K01"), S("99.02.2"), 1875, "Усл. доход по налогу на прибыль")}},
        {{2024, 12, 31}, false, 10000, {}},
    };
    for (const TCase& c : cases) {
        TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), c.Pbu18 ? QStringLiteral("1") : QStringLiteral("0")}});
        m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
        m.RememberItemOfKind(QStringLiteral("L"), QStringLiteral("САЛЬДО_ПД_И_ПР"));
        m.RememberItemOfKind(QStringLiteral("X"), QStringLiteral("ЧРЕЗВЫЧАЙНЫЕ_ДОХОДЫ_И_РАСХОДЫ"));
        ASSERT_NE(m.Id(QStringLiteral("X")), 0) << "the seeded item of extraordinary income and expenses";
        {
            TDnDataSet kinds(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
            ASSERT_TRUE(kinds.Open());
            for (kinds.ctClientDataSet1->First(); !kinds.ctClientDataSet1->Eof(); kinds.ctClientDataSet1->Next())
                if (kinds.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ")
                    && kinds.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == QStringLiteral("01"))
                    m.Remember(QStringLiteral("K01"), TDnDataSet::AnalyticsBookKey(AccountIdByCode(QStringLiteral(" 68.04.2")), 1),
                               RefIdOf(kinds.GetFieldValue(QStringLiteral("_ID_"))));
        }
        const TSide source = S("83.09");
        const TSide sales = c.SalesResult > 0 ? S("99.01.1", "P") : source, salesTo = c.SalesResult > 0 ? source : S("99.01.1", "P");
        const QDate day(c.Closing.year(), c.Closing.month(), 10);
        ASSERT_TRUE(m.Post(day, {{S("Н90.08", nullptr, "ПР"), S("Н41", nullptr, "ПР"), 1000},
                                 {S("Н41", nullptr, "ПР"), S("Н91.01.1", nullptr, "ПР"), 300},
                                 {S("Н99.01", "P", "ПР"), S("Н90.09", nullptr, "ПР"), 500},
                                 {salesTo, sales, std::abs(c.SalesResult)},
                                 {S("99.01.1", "L"), source, 2500},
                                 {S("99.01.1", "X"), source, 1000}}));
        TMonthCloseHRBU engine;
        std::unique_ptr<TDocument> doc;
        QStringList messages;
        {
            doc = m.CloseDocument(c.Closing);
            QString error;
            ASSERT_TRUE(engine.Prepare(doc.get(), &error)) << error.toStdString();
            TMessages told(this->Host());
            ASSERT_TRUE(engine.RunSteps({14, 16}, &error)) << error.toStdString();
            messages = told.Lines;
        }
        EXPECT_EQ(m.Rows(*doc).join('\n').toStdString(), c.Rows.join('\n').toStdString()) << c.Closing.year();
        EXPECT_EQ(messages.size(), c.Pbu18 ? 0 : 2) << messages.join('\n').toStdString();
        for (const QString& line : messages)
            EXPECT_TRUE(line.contains(QStringLiteral("не применяет ПБУ 18/02"))) << line.toStdString();
    }
}

// Step 16 over the temporary differences of December: each group classified once from its opening
// and closing balances and turnover, the low-value items' debit left out, at 20 %.
TYPED_TEST(TaxSteps, DeferredTaxByGroupOfAccounts)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}});
    this->RememberDeferredTaxKinds(m);
    const TSide other = S("Н70", nullptr, "ВР");
    // November: taxable differences of 1000 on the fixed assets and 300 on the finished goods.
    ASSERT_TRUE(m.Post({2024, 11, 12}, {{S("Н01.01", nullptr, "ВР"), other, 1000}, {S("Н43", nullptr, "ВР"), other, 300}}));
    // December: the fixed assets' difference turns deductible (1000 to -500), a low-value item is
    // put into use, equipment gets a deductible difference of 500, the goods' difference falls to 100.
    ASSERT_TRUE(m.Post({2024, 12, 12}, {{other, S("Н01.01", nullptr, "ВР"), 1500},
                                        {S("Н10.МЦ", nullptr, "ВР"), other, 300},
                                        {other, S("Н07", nullptr, "ВР"), 500},
                                        {other, S("Н43", nullptr, "ВР"), 200}}));
    TMonthCloseHRBU engine;
    std::unique_ptr<TDocument> doc;
    const QStringList messages = this->Run(m, engine, doc, {15});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(m.Rows(*doc).join('\n').toStdString(),
              (QStringList{L(S("09", "A01"), S("68.04.2", "K01"), 100, "Признание ОНА"),    // 500 deductible
                           L(S("77", "A01"), S("68.04.2", "K01"), 200, "Погашение ОНО"),    // 1000 taxable gone
                           L(S("09", "A04"), S("68.04.2", "K01"), 100, "Признание ОНА"),    // 500 on Н07
                           L(S("77", "A08"), S("68.04.2", "K01"), 40, "Погашение ОНО")})    // 300 to 100 on Н43
                  .join('\n')
                  .toStdString());
}

// Step 16 for a legal entity under the imputed-income tax: the temporary differences that went to
// the expenses of that activity (НЕН) make their share of the deferred tax go to 99.01.2 instead of
// the settlements with the budget, shared once among the group's movements.
TYPED_TEST(TaxSteps, DeferredTaxOfTheImputedIncomeActivityGoesToItsResult)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}, {QStringLiteral("ISRNOENVD_"), QStringLiteral("1")}});
    this->RememberDeferredTaxKinds(m);
    m.RememberItemOfKind(QStringLiteral("P"), QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"));
    const TSide other = S("Н70", nullptr, "ВР"), imputed = S("НЕН", nullptr, "ВР");
    // November: taxable differences of 1000 on the materials and 300 on the finished goods.
    ASSERT_TRUE(m.Post({2024, 11, 12}, {{S("Н10.01", nullptr, "ВР"), other, 1000}, {S("Н43", nullptr, "ВР"), other, 300}}));
    // December: of the materials' difference 600 goes to the imputed-income activity and 200 to
    // sales (1000 to 200, repaid 800: tax 160 of which 600 x 20 % = 120 that activity's); the goods'
    // 500 all to that activity (300 to -200: 60 repaid and 40 recognised, 100 in all, which is the
    // activity's share; counted once, not against each movement).
    ASSERT_TRUE(m.Post({2024, 12, 12}, {{imputed, S("Н10.01", nullptr, "ВР"), 600},
                                        {S("Н90.02", nullptr, "ВР"), S("Н10.01", nullptr, "ВР"), 200},
                                        {imputed, S("Н43", nullptr, "ВР"), 500}}));
    TMonthCloseHRBU engine;
    std::unique_ptr<TDocument> doc;
    const QStringList messages = this->Run(m, engine, doc, {15});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(m.Rows(*doc).join('\n').toStdString(),
              (QStringList{L(S("77", "A06"), S("68.04.2", "K01"), 40, "Погашение ОНО"),
                           L(S("77", "A06"), S("99.01.2", "P"), 120, "Погашение ОНО ЕНВД"),
                           L(S("09", "A08"), S("99.01.2", "P"), 40, "Признание ОНА ЕНВД"),
                           L(S("77", "A08"), S("99.01.2", "P"), 60, "Погашение ОНО ЕНВД")})
                  .join('\n')
                  .toStdString());
    // Without the item of the sales result the part stays with the settlements, and the step says so.
    {
        TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"));
        ASSERT_TRUE(items.Open());
        ASSERT_TRUE(items.LocateRecord(QStringLiteral("_ID_"), cds::Value(m.Id(QStringLiteral("P"))), false, cds::LocateDefault));
        auto kind = [&](const QString& value) {
            items.Edit();
            items.SetFieldValue(QStringLiteral("_KIND_"), cds::Value(value));
            items.Post();
            return items.ApplyUpdates();
        };
        ASSERT_TRUE(kind(QStringLiteral("ДРУГОЙ_ВИД")));
        TMonthCloseHRBU withoutItem;
        std::unique_ptr<TDocument> closed;
        const QStringList told = this->Run(m, withoutItem, closed, {15});
        ASSERT_TRUE(kind(QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ")));
        EXPECT_EQ(m.Rows(*closed).join('\n').toStdString(),
                  (QStringList{L(S("77", "A06"), S("68.04.2", "K01"), 160, "Погашение ОНО"),
                               L(S("09", "A08"), S("68.04.2", "K01"), 40, "Признание ОНА"),
                               L(S("77", "A08"), S("68.04.2", "K01"), 60, "Погашение ОНО")})
                      .join('\n')
                      .toStdString());
        ASSERT_EQ(told.size(), 3) << told.join('\n').toStdString();
        EXPECT_TRUE(told.at(0).contains(QStringLiteral("ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ"))) << told.at(0).toStdString();
        EXPECT_TRUE(told.at(1).contains(QStringLiteral("(счета Н10)"))) << told.at(1).toStdString();
        EXPECT_TRUE(told.at(2).contains(QStringLiteral("(счета Н43)"))) << told.at(2).toStdString();
    }
    // The same month of a legal entity outside that tax: all of it with the budget.
    TMonth outside(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}});
    this->RememberDeferredTaxKinds(outside);
    ASSERT_TRUE(outside.Post({2024, 11, 12}, {{S("Н10.01", nullptr, "ВР"), other, 1000}}));
    ASSERT_TRUE(outside.Post({2024, 12, 12}, {{imputed, S("Н10.01", nullptr, "ВР"), 600}, {S("Н90.02", nullptr, "ВР"), S("Н10.01", nullptr, "ВР"), 200}}));
    TMonthCloseHRBU second;
    std::unique_ptr<TDocument> again;
    this->Run(outside, second, again, {15});
    EXPECT_EQ(outside.Rows(*again), QStringList{L(S("77", "A06"), S("68.04.2", "K01"), 160, "Погашение ОНО")});
}

// Reference data a user may have broken: a group of expense kinds missing from its book, a tax
// account missing from the chart. The step leaves that part out, names what is missing and writes
// no one-sided row.
TYPED_TEST(TaxSteps, MissingGroupOrAccountIsNamedAndNothingOneSidedIsWritten)
{
    TGeneralOptionForAWhile taxAccounting(this->Host(), QStringLiteral("_ISNU_"), QStringLiteral("1"));
    ASSERT_TRUE(taxAccounting.Ok);
    TMonth m(this->Host(), QVariantMap{{QStringLiteral("ISPBU18_"), QStringLiteral("1")}});
    this->Fill(m);
    struct TCase
    {
        const char* Name;
        int Step;
        const char* Group;     // the group of expense kinds renamed away, or none
        const char* Account;   // the account code renamed away, or none
        int Rows;
        const char* Told;
    };
    const TCase cases[] = {
        {"hospitality group", 8, "ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ", nullptr, 0, "нет группы вида ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ"},
        {"selling expenses account", 6, nullptr, "Н90.07", 2, "нет счета Н90.07"},
        {"profit account", 10, nullptr, "Н99.01", 0, "нет счета Н99.01"},
    };
    for (const TCase& c : cases) {
        TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
        ASSERT_TRUE(groups.Open());
        if (c.Group) {
            ASSERT_TRUE(groups.LocateRecord(QStringLiteral("_KIND_"), cds::Value(U(c.Group)), false, cds::LocateDefault)) << c.Name;
            groups.Edit();
            groups.SetFieldValue(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ДРУГОЙ_ВИД")));
            groups.Post();
            ASSERT_TRUE(groups.ApplyUpdates()) << c.Name;
        }
        std::unique_ptr<TAccountCodeForAWhile> renamed;
        if (c.Account) {
            renamed = std::make_unique<TAccountCodeForAWhile>(U(c.Account), U(c.Account) + QStringLiteral("9"));
            ASSERT_TRUE(renamed->Ok) << c.Name;
        }
        TMonthCloseHRBU engine;
        std::unique_ptr<TDocument> doc;
        const QStringList messages = this->Run(m, engine, doc, {c.Step});
        if (c.Group) {
            groups.Edit();
            groups.SetFieldValue(QStringLiteral("_KIND_"), cds::Value(U(c.Group)));
            groups.Post();
            ASSERT_TRUE(groups.ApplyUpdates()) << c.Name;
        }
        const QStringList rows = m.Rows(*doc);
        EXPECT_EQ(rows.size(), c.Rows) << c.Name << "\n" << rows.join('\n').toStdString();
        for (const QString& row : rows)
            EXPECT_FALSE(row.contains(QStringLiteral("Dt -")) || row.contains(QStringLiteral("Kt -"))) << row.toStdString();
        ASSERT_FALSE(messages.isEmpty()) << c.Name;
        const QString step = QLatin1Char('"') + TMonthCloseHRBU::StepCaptions().at(c.Step) + QLatin1Char('"');
        for (const QString& line : messages)
            EXPECT_TRUE(line.contains(step)) << line.toStdString();
        EXPECT_TRUE(messages.first().contains(U(c.Told))) << c.Name << ": " << messages.join('\n').toStdString();
    }
}

TEST(ProfitTaxRate, ByTheYearOfTheClosingMonth)
{
    const std::pair<QDate, double> cases[] = {
        {{2009, 3, 31}, 0.20}, {{2024, 12, 31}, 0.20}, {{2025, 1, 31}, 0.25}, {{2026, 6, 30}, 0.25}};
    for (const auto& [date, rate] : cases)
        EXPECT_DOUBLE_EQ(ProfitTaxRate(date), rate) << date.toString(Qt::ISODate).toStdString();
}
