// A new configuration on embedded Firebird and on a dBASE folder has what the month close under the
// simplified tax system looks up, with nothing set up by hand: the memo and recognition accounts
// (codes beginning with the Cyrillic "У", off the balance) and the input VAT account "НДС", the
// ordinary accounts its steps write off (97.31, 10.12, 44.03, 45.01), each with the analytics the
// steps pass, and the items of other income and expenses with their activity type.

#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using tDocumentFixture::TDocumentsSuite;

namespace {

template <typename T>
class SimplifiedTaxSeeds : public T
{
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(SimplifiedTaxSeeds, Suites);

}  // namespace

TYPED_TEST(SimplifiedTaxSeeds, EveryAccountTheStepsNameIsInTheChartWithItsAnalytics)
{
    struct TCase
    {
        const char* Code;
        bool KeepsKinds;       // its entries keep the kinds of accounting of the simplified system
        const char* Books[3];  // the books of analytics 1..3
    };
    const char* kag = "СПРАВОЧНИК.КОНТРАГЕНТЫ";
    const char* dog = "СПРАВОЧНИК.ДОГОВОРЫ";
    const TCase cases[] = {
        {"У07.01", true, {kag, dog, nullptr}},
        {"У07.02", true, {kag, dog, "СПРАВОЧНИК.ОС"}},
        {"У07.03", true, {kag, dog, nullptr}},
        {"У02.01", true, {"СПРАВОЧНИК.ОС", nullptr, nullptr}},
        {"У02.02", true, {nullptr, nullptr, nullptr}},
        {"У02.03", true, {nullptr, nullptr, nullptr}},
        {"У02.04", true, {"СПРАВОЧНИК.ОС", nullptr, nullptr}},
        {"У01", true, {nullptr, nullptr, nullptr}},
        {"У03", true, {nullptr, nullptr, nullptr}},
        {"У05", true, {nullptr, nullptr, nullptr}},
        {"НДС", true, {kag, dog, nullptr}},
        {" 97.31", true, {"СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ", kag, dog}},
        {" 10.12", true, {"СПРАВОЧНИК.МАТЕРИАЛЫ", kag, dog}},
        {" 44.03", true, {"СПРАВОЧНИК.СЗ_РАСХ_НА_ПРОДАЖУ", kag, dog}},
        {" 45.01", true, {kag, "СПРАВОЧНИК.НОМЕНКЛАТУРА", nullptr}},
    };
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ASSERT_TRUE(chart.Open());
    for (const TCase& c : cases) {
        const QString code = QString::fromUtf8(c.Code);
        const int id = AccountIdByCode(code);
        ASSERT_NE(id, 0) << c.Code;
        EXPECT_EQ(IsTaxAccountingAccount(id), c.KeepsKinds) << c.Code;
        if (!code.startsWith(QLatin1Char(' ')))
            EXPECT_TRUE(code.at(0).unicode() == 0x0423 || code.at(0).unicode() == 0x041D) << c.Code;   // Cyrillic У, Н
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(AccountSubcontoKind(id, i + 1), c.Books[i] ? CatalogueIdOfKey(QString::fromUtf8(c.Books[i])) : 0)
                << c.Code << " analytic " << i + 1;
        // A payment sits on a memo account as a negative debit balance: every one is active.
        ASSERT_TRUE(chart.LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), false, cds::LocateDefault)) << c.Code;
        if (code != QStringLiteral("У01"))
            EXPECT_EQ(chart.GetFieldValue(QStringLiteral("_ACTIVITY_")).toString().trimmed(), QStringLiteral("1")) << c.Code;
        EXPECT_TRUE(RefFlagOf(chart.GetFieldValue(QStringLiteral("_ELEMENT_")))) << c.Code;
        // The memo accounts take one-sided entries: they are off the balance.
        EXPECT_EQ(RefFlagOf(chart.GetFieldValue(QStringLiteral("_NOBALANCE_"))), !code.startsWith(QLatin1Char(' '))) << c.Code;
    }
    // The goods shipped are still posted to 45 as before; 45.01 is counted in quantity like it.
    for (const char* code : {" 45", " 45.01"}) {
        ASSERT_TRUE(chart.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QString::fromUtf8(code)), false, cds::LocateDefault));
        EXPECT_TRUE(RefFlagOf(chart.GetFieldValue(QStringLiteral("_ELEMENT_")))) << code;
        EXPECT_TRUE(RefFlagOf(chart.GetFieldValue(QStringLiteral("_QUANTITY_")))) << code;
    }
}

TYPED_TEST(SimplifiedTaxSeeds, OtherIncomeAndExpenseItemsCarryTheirActivityType)
{
    TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"));
    ASSERT_TRUE(items.Open());
    QMap<QString, int> byType;
    // The seeded items, coded "01", "02" ...: the suites of the program add items of their own, and
    // the tax accounting its "00" "Не определено" when it first looks for it.
    const QRegularExpression seeded(QStringLiteral("^(0[1-9]|[1-9]\\d)$"));
    for (items.ctClientDataSet1->First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
        if (seeded.match(items.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed()).hasMatch())
            ++byType[items.GetFieldValue(QStringLiteral("_ENVDTYPE_")).toString().trimmed()];
    // Each activity type has an item: outside the imputed-income tax, under it, common to both.
    for (const char* type : {"0", "1", "2"})
        EXPECT_GE(byType.value(QString::fromLatin1(type)), 1) << type;
    EXPECT_EQ(byType.keys(), (QStringList{"0", "1", "2"}));
}
