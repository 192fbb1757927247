// The stock forms in budget accounting on the accounts of a budget chart with КБК and КОСГУ
// analytics: the write-off act's debit and credit accounts with the classification and the financing
// digit, the requisition's account numbers, and the issue sheet's credit account whose empty КОСГУ
// part ".000" prints as ".410"; in ordinary accounting the same documents print the plain codes.
#include "tPrintFixture.h"

#include "core/data/uDnDataSet.h"

#include <array>

using namespace tPrintFixture;
using namespace tDocumentFixture;
using cds::Value;

// Each test prints one stored document in ordinary and in budget accounting and looks for the
// account numbers each mode must show. SetUp adds the classification codes and chart accounts and
// keeps their ids. A test body puts those ids into a document's header and rows, writes the
// document and sets Choice to the form it wants. PrintBoth then prints the same id twice and
// returns the two texts, ordinary at index 0 and budget at index 1. The flag Dbf goes straight to
// TPrintSuite, and the two aliases below run the same tests for both of its values.
template <bool Dbf>
class BudgetStockForms : public TPrintSuite<Dbf>
{
protected:
    // The base class is set up first because everything after it adds rows through Host(). The
    // accounts are given the names of the reference books and not the ids of single codes, so
    // which code applies is decided by the document that uses the account.
    void SetUp() override
    {
        TPrintSuite<Dbf>::SetUp();
        // The lambda captures this, and Host() is called through it, because the base class
        // depends on the template parameter and its members are not found by a bare name.
        auto code = [this](const char* book, const char* text) {
            return this->Host().AddRow(QString::fromUtf8(book), {{QStringLiteral("CODE_"), QString::fromUtf8(text)},
                                                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        };
        // Twenty digits, and the tests rely on how they are cut: beside the debit account the code
        // is expected whole, while in front of an account number only the first 17 digits are
        // expected, 07507020000000000, without the closing 111.
        Kbk = code("СПРАВОЧНИК.КБК", "07507020000000000111");
        // Goes into the rows as the analytics of the credited account: 105.34 with 340 is expected
        // as 1.10534.340 in the write-off acts. In the issue sheet the same code must not appear.
        Kosgu340 = code("СПРАВОЧНИК.КОСГУ", "340");
        // Goes with the expense account: 401.20 with 272 is expected as 1.40120.272 on the debit
        // side.
        Kosgu272 = code("СПРАВОЧНИК.КОСГУ", "272");
        // Stock and fixed assets financed from the budget, the expenses of the budget year.
        const QString kbk = QStringLiteral("СПРАВОЧНИК.КБК"), kosgu = QStringLiteral("СПРАВОЧНИК.КОСГУ");
        // Not a group and without a parent, so the flag is false and the parent id 0. The source
        // "БТ" goes with the leading digit 1 in the expected budget numbers; another source here
        // would call for other expected strings.
        Stock = this->ChartAccount(QStringLiteral("105.34"), false, 0, QStringLiteral("БТ"), kbk, kosgu);
        // The row of the issue sheet credits this account with КОСГУ 340, yet the budget sheet is
        // expected to print 1.10134.410.
        Assets = this->ChartAccount(QStringLiteral("101.34"), false, 0, QStringLiteral("БТ"), kbk, kosgu);
        Expenses = this->ChartAccount(QStringLiteral("401.20"), false, 0, QStringLiteral("БТ"), kbk, kosgu);
    }
    void TearDown() override
    {
        // The assignment needs Host(), so it stays ahead of the base class's TearDown.
        this->Host().BudgetModeOn = false;   // a budget test's mode ends with it, failed or not
        TPrintSuite<Dbf>::TearDown();
    }
    // The document printed in ordinary and in budget accounting: the two sheets' texts (sheet `sheet`).
    std::array<QString, 2> PrintBoth(int id, const QString& kind, int sheet = 1)
    {
        // A print that is not shown leaves its text empty, so a later search for an expected
        // number fails as well. A check that something is absent would pass on an empty text and
        // needs a positive check on the same text beside it.
        std::array<QString, 2> texts;
        // The loop variable is both the mode and the index of the result, so false fills texts[0]
        // and true fills texts[1].
        for (bool budget : {false, true}) {
            this->Host().BudgetModeOn = budget;
            TPrinted printed = this->Print(id, kind);
            // Switched off right after the print, before any expectation, so the mode is on during
            // Print alone and the second pass leaves it off for the rest of the test.
            this->Host().BudgetModeOn = false;
            // Taken once per pass and kept in a variable, because both expectations below use the
            // messages as their failure text.
            const QStringList m = this->TakeMessages();
            // EXPECT and not ASSERT: gtest's fatal assertions return without a value and cannot
            // stand in a function that returns one.
            EXPECT_TRUE(printed.Shown) << m.join('\n').toStdString();
            EXPECT_TRUE(m.isEmpty()) << m.join('\n').toStdString();
            // The expectation above does not stop the function, so a print that was not shown is
            // left out here before its Book is used.
            if (!printed.Shown)
                continue;
            // The sheet is chosen before Text() is called, so that the text is the one of the
            // sheet asked for.
            printed.Book->SetSheet(sheet);
            texts[budget] = printed.Text();
        }
        return texts;
    }
    // Row ids, 0 until SetUp has filled them. The tests store them in document fields as
    // Value(id), so a test that needs another code or account has to add it before writing its
    // document.
    int Kbk = 0, Kosgu340 = 0, Kosgu272 = 0, Stock = 0, Assets = 0, Expenses = 0;
};

using BudgetStockFormsFb = BudgetStockForms<false>;
using BudgetStockFormsDbf = BudgetStockForms<true>;

#define BUDGET_STOCK_FORM_TESTS(Suite)                                                                                 \
    TEST_F(Suite, WriteOffActAndRequisitionPrintBudgetAccountNumbersWithTheClassification)                             \
    {                                                                                                                  \
        const int item = Host().AddRow(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Бумага")}, \
                                                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        auto doc = NewDocument(QStringLiteral("ВЫБЫТИЕ_МПЗ"), QDate(2024, 9, 2), QStringLiteral("91"), EntityId);      \
        SetValue(doc->Header, "_IDACCKS_", Value(Expenses));                                                           \
        SetValue(doc->Header, "_IDANL1KS_", Value(Kbk));                                                               \
        SetValue(doc->Header, "_IDANL2KS_", Value(Kosgu272));                                                          \
        Row(*doc, 1, {{"_IDNOM_", Value(item)}, {"_NOMNAME_", Value(QStringLiteral("Бумага"))}, {"_COL_", Value(4.0)}, \
                      {"_SUMED_", Value(250.0)}, {"_SUM_", Value(1000.0)}, {"_SUMSEB_", Value(1000.0)},               \
                      {"_IDACCBS_", Value(Stock)}, {"_IDANL1BS_", Value(Kbk)}, {"_IDANL2BS_", Value(Kosgu340)}});       \
        const int id = Write(*doc);                                                                                    \
        struct TCase { const char* Form; const char* Row; const char* Ordinary; const char* Budget; };                 \
        const TCase cases[] = {                                                                                        \
            /* the debit of the header: the account with its КОСГУ, the КБК beside it */                              \
            {"АКТ_СПИСАНИЯ", "Дебет", "Дебет||401.20|КБК 07507020000000000111",                                        \
             "Дебет||1.40120.272|КБК 07507020000000000111"},                                                           \
            /* the credit of the row: the account with its КОСГУ, and with the КБК in front */                         \
            {"АКТ_СПИСАНИЯ", "Бумага", "1|105.34|105.34|Бумага|4|1000.00",                                              \
             "1|1.10534.340|07507020000000000.1.10534.340|Бумага|4|1000.00"},                                         \
            {"АКТ_СПИСАНИЯ_СЕБ", "Бумага", "1|105.34|105.34|Бумага|4|1000.00",                                          \
             "1|1.10534.340|07507020000000000.1.10534.340|Бумага|4|1000.00"},                                         \
            /* the requisition: the account and the financing digit */                                                \
            {"ТРЕБОВАНИЕ_НАКЛАДНАЯ", "Бумага", "105.34|Бумага", "1.10534|Бумага"},                                      \
        };                                                                                                             \
        for (const TCase& c : cases) {                                                                                 \
            SCOPED_TRACE(c.Form);                                                                                      \
            Choice = QString::fromUtf8(c.Form);                                                                        \
            const std::array<QString, 2> texts = PrintBoth(id, QStringLiteral("ВЫБЫТИЕ_МПЗ"));                        \
            for (bool budget : {false, true}) {                                                                        \
                const QString expected = QString::fromUtf8(budget ? c.Budget : c.Ordinary);                            \
                bool found = false;                                                                                    \
                for (const QString& line : texts[budget].split('\n'))                                                  \
                    if (line.contains(QString::fromUtf8(c.Row)) && line.contains(expected))                            \
                        found = true;                                                                                  \
                EXPECT_TRUE(found) << (budget ? "budget: " : "ordinary: ") << expected.toStdString() << "\n"           \
                                   << texts[budget].toStdString();                                                     \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    TEST_F(Suite, IssueSheetCreditsTheAssetAccountWithTheKosguOfIssue)                                                 \
    {                                                                                                                  \
        const int asset = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("DESCR_"), QStringLiteral("Стул")}, \
                                                                         {QStringLiteral("AMSPOSOB_"), QStringLiteral("3")}, \
                                                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}}); \
        auto doc = NewDocument(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), QDate(2024, 9, 3), QStringLiteral("92"), EntityId); \
        Row(*doc, 1, {{"_NOMNAME_", Value(QStringLiteral("Стул"))}, {"_IDNOM_", Value(asset)},                         \
                      {"_ISINEXPL_", Value(QStringLiteral("1"))}, {"_COL_", Value(1.0)}, {"_SUMED_", Value(700.0)},    \
                      {"_SUM_", Value(700.0)}, {"_IDACCBS_", Value(Assets)}, {"_IDANL1BS_", Value(Kbk)},               \
                      {"_IDANL2BS_", Value(Kosgu340)}, {"_IDACCZT_", Value(Expenses)}, {"_IDANL1ZT_", Value(Kbk)},      \
                      {"_IDANL2ZT_", Value(Kosgu272)}});                                                                \
        const int id = Write(*doc);                                                                                    \
        Choice = QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ");                                                                   \
        const std::array<QString, 2> texts = PrintBoth(id, QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"));              \
        /* ordinary: the plain codes; budget: the debit with its КОСГУ, the credit with ".410" */                     \
        EXPECT_TRUE(texts[0].contains(QStringLiteral("401.20|101.34|"))) << texts[0].toStdString();                    \
        EXPECT_TRUE(texts[1].contains(QStringLiteral("07507020000000000.1.40120.272|07507020000000000.1.10134.410|"))) \
            << texts[1].toStdString();                                                                                 \
        EXPECT_FALSE(texts[1].contains(QStringLiteral(".340|"))) << "the row's own КОСГУ is not the credit's";         \
    }

// The test names are the same in both expansions and only the suite name tells them apart, so a
// test added to the macro runs for both suites.
BUDGET_STOCK_FORM_TESTS(BudgetStockFormsFb)
BUDGET_STOCK_FORM_TESTS(BudgetStockFormsDbf)
