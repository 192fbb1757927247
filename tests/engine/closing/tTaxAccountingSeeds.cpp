// A new configuration on embedded Firebird and on a dBASE folder has what the tax-accounting steps
// of the month close look up, with nothing set up by hand: the accounts of tax accounting (codes
// beginning with the Cyrillic "Н", marked as tax accounts), the profit-tax sub-accounts, the groups
// of expense kinds and the enumerations of tax-settlement kinds and of deferred-tax kinds.

#include "tMonthCloseFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include <gtest/gtest.h>

using tDocumentFixture::TDocumentsSuite;

namespace {

template <typename T>
class TaxAccountingSeeds : public T
{
protected:
    // The codes of an enumeration's elements, in their order.
    static QStringList EnumerationCodes(const QString& kind)
    {
        QStringList codes;
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
        EXPECT_TRUE(set.Open());
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            if (set.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed() == kind)
                codes << set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        return codes;
    }
};

using Suites = ::testing::Types<TDocumentsSuite<false>, TDocumentsSuite<true>>;
TYPED_TEST_SUITE(TaxAccountingSeeds, Suites);

}  // namespace

TYPED_TEST(TaxAccountingSeeds, EveryAccountTheCloseNamesIsInTheChartTaxOnesMarked)
{
    struct TCase
    {
        const char* Code;
        bool Tax;
    };
    const TCase cases[] = {
        {" 09", false},     {" 77", false},     {" 68.04.1", false}, {" 68.04.2", false}, {" 99.02.1", false},
        {" 99.02.2", false}, {" 99.02.3", false}, {"Н01.МЦ", true},    {"Н10.МЦ", true},    {"Н20.01", true},
        {"Н20.02", true},   {"Н23.01", true},   {"Н23.02", true},    {"Н25.01", true},    {"Н25.02", true},
        {"Н26.01", true},   {"Н26.02", true},   {"Н28.02", true},    {"Н29.02", true},    {"Н44.01", true},
        {"Н44.02", true},   {"Н70", true},      {"Н90.01.1", true},  {"Н90.01.2", true},  {"Н90.07", true},
        {"Н90.08", true},   {"Н90.09", true},   {"Н91.01.1", true},  {"Н91.01.6", true},  {"Н91.09", true},
        {"Н97.21", true},   {"Н99.01", true},   {"НЕН", true},       {"Н58.01.2", true},  {"Н96", true},
    };
    for (const TCase& c : cases) {
        const QString code = QString::fromUtf8(c.Code);
        const int id = AccountIdByCode(code);
        EXPECT_NE(id, 0) << c.Code;
        EXPECT_EQ(IsTaxAccountingAccount(id), c.Tax) << c.Code;
        // A tax code begins with the Cyrillic letter, never with a Latin look-alike.
        if (c.Tax)
            EXPECT_EQ(code.at(0).unicode(), 0x041D) << c.Code;
    }
    // What documents post to stays an account that takes entries; the parents of the new
    // sub-accounts that nothing posts to become groups.
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    ASSERT_TRUE(chart.Open());
    for (const auto& [code, element] : {std::pair{" 68.04", true}, std::pair{" 99.02", true}, std::pair{"Н20", false},
                                        std::pair{"Н97", false}}) {
        ASSERT_TRUE(chart.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QString::fromUtf8(code)), false, cds::LocateDefault))
            << code;
        EXPECT_EQ(RefFlagOf(chart.GetFieldValue(QStringLiteral("_ELEMENT_"))), element) << code;
    }
    // The profit tax of the close carries the kind of tax settlement; deferred tax its kind of asset.
    EXPECT_EQ(AccountSubcontoKind(AccountIdByCode(QStringLiteral(" 68.04.2")), 1),
              CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ")));
    for (const char* code : {" 09", " 77"})
        EXPECT_EQ(AccountSubcontoKind(AccountIdByCode(QString::fromUtf8(code)), 1),
                  CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ")))
            << code;
}

TYPED_TEST(TaxAccountingSeeds, ExpenseGroupsAndEnumerationsTheStepsLookUp)
{
    QStringList kinds;
    TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
    ASSERT_TRUE(groups.Open());
    for (groups.ctClientDataSet1->First(); !groups.ctClientDataSet1->Eof(); groups.ctClientDataSet1->Next())
        kinds << groups.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    for (const char* kind : {"ОПЛАТА_ТРУДА", "НЕ_ПРИНИМАЕМЫЕ", "РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ",
                             "ДОБР_СТРАХ_ПО_ДОГ_ДОЛГОСТОЧ_СТРАХ_ЖИЗНИ_РАБОТНИКОВ", "ДОБР_ЛИЧ_СТРАХ_ПРЕД_ОПЛ_МЕД_РАСХ",
                             "ДОБР_ЛИЧ_СТРАХ_НА_СЛ_СМЕРТИ_ИЛИ_УТР_ТРУД", "ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ", "ТРАНСПОРТНЫЕ_РАСХОДЫ"})
        EXPECT_EQ(kinds.count(QString::fromUtf8(kind)), 1) << kind;

    EXPECT_TRUE(this->EnumerationCodes(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_РАСЧЕТОВ_ПО_НАЛОГАМ")).contains(QStringLiteral("01")));
    const QStringList assetKinds = this->EnumerationCodes(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_АКТИВОВ_И_ОБЯЗАТЕЛЬСТВ"));
    for (const char* code : {"01", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "15", "17", "20"})
        EXPECT_EQ(assetKinds.count(QString::fromLatin1(code)), 1) << code;

    // The items of the result whose accounting profit bears the conditional profit tax.
    QStringList resultKinds;
    TDnDataSet items(nullptr, QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"));
    ASSERT_TRUE(items.Open());
    for (items.ctClientDataSet1->First(); !items.ctClientDataSet1->Eof(); items.ctClientDataSet1->Next())
        resultKinds << items.GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    for (const char* kind : {"ПРИБЫЛЬ_УБЫТОК_ОТ_ПРОДАЖ", "САЛЬДО_ПД_И_ПР", "ЧРЕЗВЫЧАЙНЫЕ_ДОХОДЫ_И_РАСХОДЫ"})
        EXPECT_EQ(resultKinds.count(QString::fromUtf8(kind)), 1) << kind;
}

// The production accounts of both charts keep the department, the cost item and the kind of
// nomenclature that the cost of output keys its amounts by; a tax sub-account is read with its
// parent and its sibling of the other half, so all three keep them at the same levels, and the
// register of work in progress reads the department at level 2 and the kind at level 3.
TYPED_TEST(TaxAccountingSeeds, TheProductionAccountsKeepWhatTheCostOfOutputIsSharedBy)
{
    struct TCase
    {
        const char* Code;
        const char* CostItems;   // the book of the account's cost items
        int Department, Kind;    // their levels
    };
    const TCase cases[] = {
        {" 20", "СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО", 1, 3},        {" 23", "СПРАВОЧНИК.СЗ_ВСПОМОГАТ_ПРОИЗВОДСТВ", 1, 3},
        {"Н20", "СПРАВОЧНИК.СЗ_ОБЩИЙ", 2, 3},               {"Н20.01", "СПРАВОЧНИК.СЗ_ОБЩИЙ", 2, 3},
        {"Н20.02", "СПРАВОЧНИК.СЗ_ОБЩИЙ", 2, 3},            {"Н23", "СПРАВОЧНИК.СЗ_ОБЩИЙ", 2, 3},
        {"Н23.01", "СПРАВОЧНИК.СЗ_ОБЩИЙ", 2, 3},            {"Н23.02", "СПРАВОЧНИК.СЗ_ОБЩИЙ", 2, 3},
    };
    for (const TCase& c : cases) {
        TAccount account;
        account.SetAccountId(AccountIdByCode(QString::fromUtf8(c.Code)));
        EXPECT_NE(account.SubcontoIndexByKey(QString::fromUtf8(c.CostItems)), 0) << c.Code;
        EXPECT_EQ(account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ")), c.Department) << c.Code;
        EXPECT_EQ(account.SubcontoIndexByKey(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ")), c.Kind) << c.Code;
    }
}
