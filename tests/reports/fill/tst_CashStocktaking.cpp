// The stocktaking of cash and strict-reporting forms on both storages, over the program's templates: the
// act's rouble and kopeck texts, its surplus or shortage against the books, the cash list's running
// totals, and the strict-forms list's page per document with its own totals after the title sheet.

#include "tStockSheets.h"

#include "reports/fill/uCashStocktaking.h"

using namespace tReports;

namespace {

// Each test passes parameters and rows to a stocktaking report, builds it and checks the book,
// either by named cells through Value or by whole rows through BookRows. Keyed supplies the
// registration of these reports, so the tests name only the report, its template and its
// parameters. The text functions for roubles and kopecks are tested by themselves first, since the
// test of the act then uses them to form an expected row.
template <typename B>
class CashStocktaking : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Keyed(const QString& key, const QString& code, const TFields& params)
    {
        return TStockSuite<B::value>::Keyed(key, code, params, RegisterCashStocktaking);
    }
};
TYPED_TEST_SUITE(CashStocktaking, LedgerStorages);

// The text of a named cell; the tests take an empty string to mean that the report left the cell
// blank.
QString Value(TDNReport& report, const char* name)
{
    return report.Book->GetValue(QString::fromUtf8(name)).toString();
}

}  // namespace

TEST(CashStocktakingTexts, RoublesAndKopecksOfAnAmount)
{
    // Kopecks have no leading zero (12.05 gives 5), but a whole amount gives 00, and zero leaves
    // both texts empty. The sign stays with the roubles: -3.5 is -3 and 50. Both functions have to
    // round the same way before splitting, as 1500.999 shows: 1501 and 00.
    const struct
    {
        double Amount;
        const char* Roubles;
        const char* Kopecks;
    } cases[] = {{1500.25, "1500", "25"}, {12.05, "12", "5"}, {7, "7", "00"}, {0, "", ""},
                 {0.25, "0", "25"},       {1500.999, "1501", "00"},   // never 100 kopecks
                 {-3.5, "-3", "50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Amount);
        EXPECT_EQ(RoublesText(c.Amount), QString::fromLatin1(c.Roubles));
        EXPECT_EQ(KopecksText(c.Amount), QString::fromLatin1(c.Kopecks));
    }
}

TYPED_TEST(CashStocktaking, TheActComparesTheCountWithTheBooks)
{
    // The count is 1000 + 500 = 1500 in every case and only the books change. Books of 1500.25
    // give a shortage of 0.25, shown as 0 and 25; equal books leave all four cells empty; books of
    // 1400.50 give a surplus of 99.50.
    const struct
    {
        double Books;
        const char* Numbers;
        const char* ShortageR;
        const char* ShortageK;
        const char* SurplusR;
        const char* SurplusK;
    } cases[] = {{1500.25, "0", "0", "25", "", ""}, {1500, "1", "", "", "", ""}, {1400.5, "0", "", "", "99", "50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Books);
        this->Db->Clear();
        // Only the first two kinds of valuables have a sum, so the third kind's cell is expected
        // to be empty, not 0. Likewise only the fifth kind has a name of its own.
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС"), QStringLiteral("АКТ_ИНВ_ДС"),
                                  {{QStringLiteral("_SUMVID1_"), cds::Value(1000.0)}, {QStringLiteral("_SUMVID2_"), cds::Value(500.0)},
                                   {QStringLiteral("_ISDD_"), S(c.Numbers)}, {QStringLiteral("_NUMPKO_"), S("12")},
                                   {QStringLiteral("_NUMRKO_"), S("7")}, {QStringLiteral("_NUMFPKO_"), S("3")},
                                   {QStringLiteral("_VID5_"), S("марок госпошлины")}});
        // The amount by the books comes from the report's row, while the counted sums come from
        // its parameters.
        AddRows(*report, {{{QStringLiteral("_SUM_"), cds::Value(c.Books)}}});
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr);
        EXPECT_EQ(Value(*report, "ИтогСуммаЦенностейР"), QStringLiteral("1500"));
        EXPECT_EQ(Value(*report, "ИтогСуммаЦенностейК"), QStringLiteral("00"));
        EXPECT_EQ(Value(*report, "СуммаЦенностейР2"), QStringLiteral("500"));
        EXPECT_EQ(Value(*report, "СуммаЦенностейР3"), QString());
        EXPECT_EQ(Value(*report, "НедостачаР"), QString::fromLatin1(c.ShortageR));
        EXPECT_EQ(Value(*report, "НедостачаК"), QString::fromLatin1(c.ShortageK));
        EXPECT_EQ(Value(*report, "ИзлишекР"), QString::fromLatin1(c.SurplusR));
        EXPECT_EQ(Value(*report, "ИзлишекК"), QString::fromLatin1(c.SurplusK));
        // The fund order numbers appear only when _ISDD_ is 1; the ordinary order numbers appear
        // in every case. No fund number is given for the expense order, so its phrase ends right
        // after the number sign.
        const bool numbers = QString::fromLatin1(c.Numbers) == QStringLiteral("1");
        EXPECT_EQ(Value(*report, "Номер_ПКО"), QStringLiteral("12"));
        EXPECT_EQ(Value(*report, "Номер_РКО"), QStringLiteral("7"));
        EXPECT_EQ(Value(*report, "Номер_Ф_ПКО"), numbers ? QStringLiteral(", приходного фонд. № 3") : QString());
        EXPECT_EQ(Value(*report, "Номер_Ф_РКО"), numbers ? QStringLiteral(", расходного фонд. № ") : QString());
        // The names of the valuables: the user's, the official ones where none is given.
        EXPECT_EQ(Value(*report, "Ценность5"), QStringLiteral("5. марок госпошлины"));
        EXPECT_EQ(Value(*report, "Ценность2"), QStringLiteral("2. почтовых марок"));
        // The books' amount is looked for in the printed rows, split by the same two functions:
        // 1400.5 has to appear as 1400 and 50.
        const QStringList shown = BookRows(*report->Book, 4);
        EXPECT_TRUE(shown.contains(QStringLiteral("По учетным данным|") + RoublesText(c.Books) + QLatin1Char('|') + KopecksText(c.Books)))
            << shown.join(QLatin1Char('\n')).toStdString();
    }
}

// The inner block ends the cash list's report before the storage is cleared for the strict-forms
// list.
TYPED_TEST(CashStocktaking, CashListRunningTotalsAndStrictFormsPagePerDocument)
{
    {
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС"), QStringLiteral("ОПИСЬ_ДС"), {});
        // The total row adds up each amount separately: 100.50 + 900.00 = 1000.50 and 0.00 + 10.00
        // = 10.00.
        AddRows(*report, {{{QStringLiteral("_NPP_"), cds::Value(1)}, {QStringLiteral("_CODE_"), S("50.01")}, {QStringLiteral("_SUM_"), cds::Value(100.5)},
                           {QStringLiteral("_SUMCUR_"), cds::Value(0.0)}},
                          {{QStringLiteral("_NPP_"), cds::Value(2)}, {QStringLiteral("_CODE_"), S("52")}, {QStringLiteral("_SUM_"), cds::Value(900.0)},
                           {QStringLiteral("_SUMCUR_"), cds::Value(10.0)}}});
        ASSERT_TRUE(report->BuildReport(false));
        const QStringList shown = BookRows(*report->Book, 6);
        EXPECT_TRUE(shown.contains(QStringLiteral("1|50.01|||100.50|0.00"))) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("||Итого||1000.50|10.00")));
    }
    this->Db->Clear();
    // The document type given here decides the wording of the title sheet, which must name the
    // strict-reporting forms and not the cash documents.
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО"), QStringLiteral("ОПИСЬ_БСО"),
                              {{QStringLiteral("_DOCTYPE_"), S("Бланки строгой отчетности")}});
    auto row = [](int npp, int doc, const char* code, double count, double sum) {
        return TFields{{QStringLiteral("_NPP_"), cds::Value(npp)},      {QStringLiteral("_IDDOC_"), cds::Value(doc)},
                       {QStringLiteral("_IDDOCBSO_"), cds::Value(-1)},  {QStringLiteral("_CODE_"), S(code)},
                       {QStringLiteral("_DOCTYPE_"), S("Бланк")},       {QStringLiteral("_KOL_"), cds::Value(count)},
                       {QStringLiteral("_SUM_"), cds::Value(sum)}};
    };
    // Row 2 has document -1 but the code of row 1, and stays on its page: going from 7 to -1 with
    // the same code opens no new one. Row 3 changes both and starts the next page.
    AddRows(*report, {row(1, 7, "Д-1", 2, 20), row(2, -1, "Д-1", 3, 30), row(3, 8, "Д-2", 5, 50)});
    ASSERT_TRUE(report->BuildReport(false));
    DnF1Book& book = *report->Book;
    // The title is sheet 1 and counts as page 1. Both document pages lie one below the other on
    // sheet 2, numbered from 2.
    ASSERT_EQ(book.NumSheets(), 2);
    book.SetSheet(1);
    const QString title = BookRows(book, 1).join(QLatin1Char('\n'));
    EXPECT_TRUE(title.contains(QStringLiteral("бланков строгой отчетности")));
    EXPECT_FALSE(title.contains(QStringLiteral("денежных документов")));
    book.SetSheet(2);
    // Totals start afresh on each page: 2 + 3 = 5 and 20 + 30 = 50 on the first, then again 5 and
    // 50 from row 3 alone; carried over they would be 10 and 100. The row numbers do run on, so
    // the second page begins with 3.
    const QStringList expected = {QStringLiteral("|||Страница 2"), QStringLiteral("Бланк: Д-1"), QStringLiteral("№ п/п|Код|Наименование|Количество|Сумма"),
                                  QStringLiteral("1|Д-1|Бланк|2|20.00"), QStringLiteral("2|Д-1|Бланк|3|30.00"), QStringLiteral("||Итого|5|50.00"),
                                  QStringLiteral("|||Страница 3"), QStringLiteral("Бланк: Д-2"), QStringLiteral("№ п/п|Код|Наименование|Количество|Сумма"),
                                  QStringLiteral("3|Д-2|Бланк|5|50.00"), QStringLiteral("||Итого|5|50.00")};
    // Only the leading rows are compared; what follows the last total is not checked here.
    EXPECT_EQ(BookRows(book, 5).mid(0, expected.size()), expected);
}
