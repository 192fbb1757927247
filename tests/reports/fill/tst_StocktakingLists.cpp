// Stocktaking lists on both storages, over the program's templates: the list paginated by the book's
// printable height (a title sheet, sheets of rows each ending with its totals and footer, the grand
// total, the closing sheet), checked in the book and on paper (the PDF the program prints, page by page);
// the variant without actual figures, the account text in budget mode, the characteristic of an asset
// (empty for an asset missing from the book), the act's head, and the collation sheet's surplus and
// shortage with their totals.

#include "tStockSheets.h"

#include "core/references/uAccount.h"
#include "reports/fill/uStocktakingLists.h"

#include <QStandardPaths>

using namespace tReports;

namespace {

// The base suite depends on the template parameter, so its members (Forms, Db, Shell,
// TakeMessages) are reached in the test bodies only through this->. Each TYPED_TEST below runs
// once for each type in LedgerStorages and has to hold on all of them with the same expected text.
template <typename B>
class StocktakingLists : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> List(const QString& key, const QString& code, const TFields& params)
    {
        return this->Keyed(key, code, params, RegisterStocktakingLists);
    }
};
TYPED_TEST_SUITE(StocktakingLists, LedgerStorages);

// An item of the list: number, name, book quantity and amount, actual quantity and amount.
TFields ListItem(int n, double col, double sum, double fcol, double fsum, const TFields& more = {})
{
    // The number is padded to five digits, so codes compared as text keep the numeric order: 2
    // gives "00002" and 10 gives "00010". The cost _ESUMEDSEB_ stays 10.0 whatever the quantity
    // and amount, which is why expected rows carry a fixed "10.00". Fields passed in more are
    // joined to these; one test passes _IDACC_ again that way to give each row its own account.
    return With({{QStringLiteral("_NUMNOM_"), S(QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')))},
                 {QStringLiteral("_CODENOM_"), S(QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')))},
                 {QStringLiteral("_DESCR_"), S(QStringLiteral("Предмет %1").arg(n))},
                 {QStringLiteral("_IDACC_"), cds::Value(int(Acc10111))}, {QStringLiteral("_NPP_"), cds::Value(n)},
                 {QStringLiteral("_ESUMEDSEB_"), cds::Value(10.0)},
                 {QStringLiteral("_ECOL_"), cds::Value(col)}, {QStringLiteral("_SUM_"), cds::Value(sum)},
                 {QStringLiteral("_FCOL_"), cds::Value(fcol)}, {QStringLiteral("_FSUM_"), cds::Value(fsum)}},
                more);
}

// The rows a sheet of the list holds, by the same page geometry the list keeps.
int RowsPerSheet(DnF1Book& book, const QString& s = QString())
{
    // The printable area has to be calculated before PrintableHeight is read on the next line.
    book.CalcPrintableArea();
    // The grand total's height is taken off every sheet, not just the last one, so whichever sheet
    // turns out to be last still has room for it. The suffix s picks the sections of a variant,
    // for example "_1"; the header "Шапка" has no suffix and is shared.
    const int room = book.PrintableHeight - book.SectionHeight(QStringLiteral("Шапка")) - book.SectionHeight(QStringLiteral("Итог_Лист") + s)
                     - book.SectionHeight(QStringLiteral("Итог") + s) - book.SectionHeight(QStringLiteral("Подвал_Лист") + s);
    // Integer division drops the part of a row that does not fit: a room of 100 with rows of 15
    // gives 6 rows. One section height stands for all rows, so the count holds only while the rows
    // are equally high.
    return room / book.SectionHeight(QStringLiteral("Таблица") + s);
}

// The non-empty lines of a page's text, simplified.
QStringList Lines(const QString& text)
{
    // simplified() turns each run of blanks into a single one, so the column spacing of the page
    // text does not matter to the comparisons. Lines of white space alone are dropped, which lets
    // the tests count from the end of the page.
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    return lines;
}

}  // namespace

// Follows one long list through the book line by line, with the position "at" moving from sheet to
// sheet, then looks for the same sheets on the printed pages. The expected figures are computed
// from the row formulas and from the measured k, so a change of the template's heights moves the
// sheet borders without breaking the test.
TYPED_TEST(StocktakingLists, SheetsOfRowsEndWithTheirTotalsAndFooterOnTheirPage)
{
    auto report = this->List(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087"), QStringLiteral("ИНВ_ОПИСЬ_0504087"),
                             {{QStringLiteral("_VIDNFA_"), S(QStringLiteral("Материалы"))}, {QStringLiteral("_IDACC_"), cds::Value(int(Acc10111))},
                              {QStringLiteral("_FORMTYP_"), cds::Value(1)}});
    // The geometry of the program's template: room for k rows on a sheet.
    int k = 0;
    {
        // The probe is opened inside the environment scope, since that is where it gets the
        // directory of the templates. The braces end the probe first and the scope after it,
        // before the report is built, so only the number k leaves the block.
        TDnF1BookEnvironment e;
        e.FormsDir = [this] { return this->Forms.path() + QLatin1Char('/'); };
        TDnF1BookEnvironmentScope scope(e);
        DnF1Book probe(nullptr, QStringLiteral("ИНВ_ОПИСЬ_0504087"), nullptr, false, false);
        ASSERT_TRUE(probe.Created);
        k = RowsPerSheet(probe);
    }
    // The sheet borders below need a last sheet that is not full, and its three rows must fit.
    // With k of at least 6 there are at least 15 rows, so rows 7 and 14, where the actual quantity
    // differs, are in the list.
    ASSERT_GT(k, 5);
    const int n = 2 * k + 3;   // three sheets of rows: k, k and 3
    // Row i has the quantity i and the amount 10 * i. In every seventh row the actual quantity is
    // one less: row 7 has 7 in the book and 6 in fact, with 70 as both amounts. The two quantity
    // totals therefore differ, and swapped columns would be noticed.
    std::vector<TFields> rows;
    for (int i = n; i >= 1; --i)   // written backwards: the list sorts by the item code
        rows.push_back(ListItem(i, i, 10.0 * i, i % 7 == 0 ? i - 1 : i, 10.0 * i));
    AddRows(*report, rows);
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // Each line is the cells of a row joined by "|", with the empty cells at the end left out: the
    // sheet footer expected below stops at its eighth cell although ten columns are read.
    const QStringList shown = BookRows(*report->Book, 10);
    // Every row numbered through the list; the sheet totals and footers where the sheets end.
    auto sum = [](int from, int to, auto f) {
        double s = 0;
        for (int i = from; i <= to; ++i)
            s += f(i);
        return s;
    };
    // Repeats the rule by which the rows were written above; the two must change together.
    auto actual = [](int i) { return double(i % 7 == 0 ? i - 1 : i); };
    auto book = [](int i) { return double(i); };
    auto sheetTotal = [&](int from, int to) {
        // The columns run actual quantity, actual amount, book quantity, book amount, the reverse
        // of ListItem's arguments. Both amounts use the book sum because the rows were given the
        // same amount twice. For rows 7 to 12 this gives 56 and 570 actual, 57 and 570 in the
        // book.
        return QStringLiteral("|Итого по странице||||") + Q(sum(from, to, actual)) + QLatin1Char('|') + M(10 * sum(from, to, book))
               + QLatin1Char('|') + Q(sum(from, to, book)) + QLatin1Char('|') + M(10 * sum(from, to, book));
    };
    // First and last row of each sheet, both included. With k = 6 these are 1 to 6, 7 to 12 and 13
    // to 15.
    const int sheets[3][2] = {{1, k}, {k + 1, 2 * k}, {2 * k + 1, n}};
    // The line of column numbers closes the header of a sheet, so it serves as the anchor: the
    // rows follow right after it, and "at" stands on it at the start of each pass.
    int at = shown.indexOf(QStringLiteral("1|2|3|4|5|6|7|8|9|10"));
    ASSERT_GE(at, 0);
    for (int sheet = 0; sheet < 3; ++sheet) {
        SCOPED_TRACE(sheet);
        EXPECT_EQ(shown.at(at), QStringLiteral("1|2|3|4|5|6|7|8|9|10"));
        for (int i = sheets[sheet][0]; i <= sheets[sheet][1]; ++i)
            EXPECT_TRUE(shown.at(at + i - sheets[sheet][0] + 1).startsWith(QString::number(i) + QStringLiteral("|Предмет ") + QString::number(i)))
                << shown.at(at + i - sheets[sheet][0] + 1).toStdString();
        // Steps over the column numbers and all rows of the sheet to its total. For rows 1 to 6
        // the step is 6 - 1 + 2 = 7: the anchor and six rows.
        at += sheets[sheet][1] - sheets[sheet][0] + 2;
        EXPECT_EQ(shown.at(at), sheetTotal(sheets[sheet][0], sheets[sheet][1]));
        // Only the last sheet has the grand total, and it stands between the sheet's own total and
        // the footer, so "at" moves one line further here than on the other sheets.
        if (sheet == 2)
            EXPECT_EQ(shown.at(++at), QStringLiteral("|Итого по описи||||") + Q(sum(1, n, actual)) + QLatin1Char('|') + M(10 * sum(1, n, book))
                                          + QLatin1Char('|') + Q(sum(1, n, book)) + QLatin1Char('|') + M(10 * sum(1, n, book)));
        // The footer counts the rows of its own sheet, not of the list. Its sheet number is sheet
        // + 2, because the index starts at zero and the title takes sheet 1.
        const int count = sheets[sheet][1] - sheets[sheet][0] + 1;
        EXPECT_EQ(shown.at(++at), QStringLiteral("Число порядковых номеров на листе: %1|||||||Лист %2").arg(count).arg(sheet + 2));
        if (sheet < 2) {
            // The lines of the header above the column numbers are not compared, only passed over
            // until the next anchor.
            at += 1;   // the next sheet's header
            while (at < shown.size() && shown.at(at) != QStringLiteral("1|2|3|4|5|6|7|8|9|10"))
                ++at;
        }
    }
    // After the last pass "at" still stands on that sheet's footer, since the search for a next
    // header is skipped there. The next line is thus the first one of the closing part.
    EXPECT_EQ(shown.at(++at), QStringLiteral("Итого по описи: число порядковых номеров %1").arg(n));
    EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("|||||||Лист 5")));

    // On paper: the title, three sheets of rows, the closing sheet.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    // GTEST_SKIP returns from the test, so this point is reached only when pdftotext is found. The
    // checks of the book have already run by then and do not depend on it.
    const QString pdf = RenderPdf(*report->Book, this->Forms.path());
    ASSERT_FALSE(pdf.isEmpty());
    // The lambda is called only when the comparison fails, and lists the first and last line of
    // every page. value() gives an empty string for an index outside the list, so an empty page
    // does not stop the message. Both texts go into one arg() call, so a percent sign in the first
    // is not taken for a placeholder.
    EXPECT_EQ(PdfPages(pdf), 5) << [&] {
        QString all;
        for (int page = 1; page <= PdfPages(pdf); ++page) {
            const QStringList lines = Lines(PdfPage(pdf, page));
            all += QStringLiteral("--- page %1: %2 lines, first: %3, last: %4\n")
                       .arg(page).arg(lines.size()).arg(lines.value(0), lines.value(lines.size() - 1));
        }
        return all.toStdString();
    }();
    EXPECT_TRUE(PdfPage(pdf, 1).contains(QStringLiteral("ИНВЕНТАРИЗАЦИОННАЯ ОПИСЬ")));
    EXPECT_TRUE(PdfPage(pdf, 1).contains(QStringLiteral("РАСПИСКА")));
    for (int sheet = 0; sheet < 3; ++sheet) {
        SCOPED_TRACE(sheet);
        const QStringList lines = Lines(PdfPage(pdf, sheet + 2));
        // Up to three lines are read from the end of the page, two below the last one on the final
        // sheet; the check keeps those indexes inside the list.
        ASSERT_GE(lines.size(), 4);
        // its own rows, first and last, then its totals and footer at the end of the page
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Предмет %1 ").arg(sheets[sheet][0])));
        // The blank after the number keeps "Предмет 1 " from matching "Предмет 12 ". The check
        // after this one shows that the next sheet's first row did not slip onto this page; for
        // the last sheet no such row exists and it holds by itself.
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Предмет %1 ").arg(sheets[sheet][1])));
        EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Предмет %1 ").arg(sheets[sheet][1] + 1)));
        // The page is read upwards from its end, so nothing may be printed below the sheet footer.
        int last = lines.size() - 1;
        EXPECT_TRUE(lines.at(last).startsWith(QStringLiteral("Число порядковых номеров на листе: %1").arg(sheets[sheet][1] - sheets[sheet][0] + 1)))
            << lines.at(last).toStdString();
        EXPECT_TRUE(lines.at(last).endsWith(QStringLiteral("Лист %1").arg(sheet + 2))) << lines.at(last).toStdString();
        // On the last page the grand total stands between the footer and the sheet total. Moving
        // "last" up by one here lets the next check use last - 1 for all three sheets.
        if (sheet == 2)
            EXPECT_TRUE(lines.at(--last).startsWith(QStringLiteral("Итого по описи"))) << lines.at(last).toStdString();
        EXPECT_TRUE(lines.at(last - 1).startsWith(QStringLiteral("Итого по странице"))) << lines.at(last - 1).toStdString();
    }
    EXPECT_TRUE(PdfPage(pdf, 5).contains(QStringLiteral("Председатель комиссии")));
}

// The border case of the pagination: the rows fill one sheet exactly, so a page break made too
// early would show as a second header and a second, empty sheet total.
TYPED_TEST(StocktakingLists, ExactlyOneSheetOfRowsAndTheVariantWithoutActualFigures)
{
    auto report = this->List(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС"), QStringLiteral("ИНВ_ОПИСЬ_ТМЦ"),
                             {{QStringLiteral("_VIDNFA_"), S(QStringLiteral("Готовая продукция"))},
                              {QStringLiteral("_NOPRINTF_"), S(QStringLiteral("1"))}});
    int k = 0;
    {
        TDnF1BookEnvironment e;
        e.FormsDir = [this] { return this->Forms.path() + QLatin1Char('/'); };
        TDnF1BookEnvironmentScope scope(e);
        DnF1Book probe(nullptr, QStringLiteral("ИНВ_ОПИСЬ_ТМЦ"), nullptr, false, false);
        // The variant without actual figures is measured by its own sections, those with the
        // suffix "_1"; the heights of the ordinary sections could give another number of rows.
        k = RowsPerSheet(probe, QStringLiteral("_1"));
    }
    ASSERT_GT(k, 5);
    // All rows have a book quantity of 2 and an amount of 20, so both totals are simply 2 * k and
    // 20 * k. As there is one sheet of rows, the sheet total and the grand total are equal.
    std::vector<TFields> rows;
    for (int i = 1; i <= k; ++i)
        rows.push_back(ListItem(i, 2, 20, 0, 0));
    AddRows(*report, rows);
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 10);
    const QString text = shown.join(QLatin1Char('\n'));
    EXPECT_EQ(text.count(QStringLiteral("Итого по странице")), 1);   // no empty second sheet
    EXPECT_EQ(text.count(QStringLiteral("1|2|3|4|5|6|7|8|9|10")), 1);
    // without actual figures: the rows and totals leave those columns empty
    EXPECT_TRUE(shown.contains(QStringLiteral("1|Предмет 1 |00001||10.00|||") + Q(2) + QLatin1Char('|') + M(20) + QStringLiteral("|10111")))
        << text.toStdString();
    // Six separators after the caption put the quantity into column 8; the full list has four
    // there and starts with the actual quantity in column 6. Columns 6 and 7 stay empty, not zero.
    EXPECT_TRUE(shown.contains(QStringLiteral("|Итого по странице||||||") + Q(2.0 * k) + QLatin1Char('|') + M(20.0 * k)));
    EXPECT_TRUE(shown.contains(QStringLiteral("|Итого по описи||||||") + Q(2.0 * k) + QLatin1Char('|') + M(20.0 * k)));
    EXPECT_TRUE(shown.contains(QStringLiteral("Число порядковых номеров на листе: %1|||||||Лист 2").arg(k)));
    EXPECT_TRUE(shown.contains(QStringLiteral("|||||||Лист 3")));
    EXPECT_FALSE(text.contains(QStringLiteral("фактически")));
    // The grand total is looked for once more in the rows read by xlrd, so the empty columns must
    // survive there as well.
    const QStringList read = XlrdShownRows(*report->Book, this->Forms.path(), 10);
    EXPECT_TRUE(read.contains(QStringLiteral("|Итого по описи||||||") + Q(2.0 * k) + QLatin1Char('|') + M(20.0 * k))) << read.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(StocktakingLists, AccountTextAndCharacteristicOfEachRow)
{
    // The code is put before the account only when budget mode is on and the code is not empty; if
    // either condition fails, the plain account number is shown.
    const struct
    {
        bool Budget;
        const char* Kbk;
        const char* Account;
    } cases[] = {
        {true, "01 02 03", "010203.10111.000"},   // the code without blanks, the account, ".000"
        {true, "", "10111"},
        {false, "01 02 03", "10111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kbk);
        // Assets and rows of the previous case must go, otherwise the list would hold more than
        // the three rows expected.
        this->Db->Clear();
        // Two assets in the book, one with a characteristic; the third row's asset is missing from it.
        const int withText = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("_CODE_"), S(QStringLiteral("ОС1"))},
                                                                               {QStringLiteral("_CHARACT_"), S(QStringLiteral("серый, 2 т"))}});
        const int without = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("_CODE_"), S(QStringLiteral("ОС2"))}});
        this->Shell.Budget = c.Budget;
        auto report = this->List(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС"), QStringLiteral("ИНВ_ОПИСЬ_ОС"),
                                 {{QStringLiteral("_VIDNFA_"), S(QStringLiteral("Основные средства"))}});
        const TFields kbk = {{QStringLiteral("_CODEKBK_"), S(QString::fromUtf8(c.Kbk))}};
        // The row with the missing asset stands between the other two and right after the one with
        // a characteristic. If the text of the previous row were carried over, row 2 would show
        // "серый, 2 т".
        AddRows(*report, {ListItem(1, 1, 100, 1, 100, With(kbk, {{QStringLiteral("_IDNOM_"), cds::Value(withText)}})),
                          ListItem(2, 1, 200, 1, 200, With(kbk, {{QStringLiteral("_IDNOM_"), cds::Value(999999)}})),
                          ListItem(3, 1, 300, 1, 300, With(kbk, {{QStringLiteral("_IDNOM_"), cds::Value(without)}}))});
        ASSERT_TRUE(report->BuildReport(false));
        ASSERT_NE(report->Book, nullptr) << this->TakeMessages().join(QLatin1Char('\n')).toStdString();
        const QStringList shown = BookRows(*report->Book, 10);
        const QString account = QString::fromUtf8(c.Account);
        // The name ends with a blank even when there is no characteristic, as the characteristic
        // is added after it: "Предмет 2 " against "Предмет 1 серый, 2 т". The expected texts keep
        // that blank on purpose.
        auto row = [&](int n, const QString& name, double sum) {
            return QStringLiteral("%1|%2|%3||10.00|").arg(n).arg(name, QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'))) + Q(1)
                   + QLatin1Char('|') + M(sum) + QLatin1Char('|') + Q(1) + QLatin1Char('|') + M(sum) + QLatin1Char('|') + account;
        };
        const QStringList expected = {row(1, QStringLiteral("Предмет 1 серый, 2 т"), 100),
                                      row(2, QStringLiteral("Предмет 2 "), 200),   // missing asset: no characteristic
                                      row(3, QStringLiteral("Предмет 3 "), 300)};
        EXPECT_EQ(RowsFrom(shown, expected.first(), 3), expected);
    }
    this->Shell.Budget = false;
}

// The order of the rows matters. The same pair comes twice, then the code goes away, then the
// account changes and comes back, then another code appears. An account text kept from the row
// before, or renewed on a change of only one of the two values, would give a wrong row.
TYPED_TEST(StocktakingLists, EachRowShowsItsOwnAccountWhereAccountsAndCodesChange)
{
    // (account, budget classification code) of each row, and the text the row shows in budget mode
    const struct
    {
        int Account;
        const char* Kbk;
        const char* Shown;
    } rows[] = {
        {Acc10111, "01 02 03", "010203.10111.000"}, {Acc10111, "01 02 03", "010203.10111.000"}, {Acc10111, "", "10111"},
        {Acc2001, "", "%1"},                        {Acc10111, "", "10111"},                    {Acc10111, "04", "04.10111.000"},
    };
    this->Db->Clear();
    this->Shell.Budget = true;
    auto report = this->List(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС"), QStringLiteral("ИНВ_ОПИСЬ_ОС"),
                             {{QStringLiteral("_VIDNFA_"), S(QStringLiteral("Основные средства"))}});
    // The account passed here stands in for the Acc10111 that ListItem gives by default. Amounts
    // are 100 * n, so each row can be told from its neighbours.
    std::vector<TFields> items;
    for (int n = 1; n <= int(std::size(rows)); ++n)
        items.push_back(ListItem(n, 1, 100 * n, 1, 100 * n,
                                 {{QStringLiteral("_IDACC_"), cds::Value(rows[n - 1].Account)},
                                  {QStringLiteral("_CODEKBK_"), S(QString::fromUtf8(rows[n - 1].Kbk))}}));
    AddRows(*report, items);
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr) << this->TakeMessages().join(QLatin1Char('\n')).toStdString();
    // The number of Acc2001 is asked from TAccount instead of being written into the table above,
    // where "%1" marks its place. The check that it is not empty keeps an empty cell from passing
    // as a match.
    this->Shell.Budget = false;
    QString other;
    TAccount().GetBudgetAccountNumber(Acc2001, 0, 0, false, other);
    ASSERT_FALSE(other.isEmpty());
    // The last arg() fills only the fourth row's "%1"; the other account texts have no placeholder
    // and stay as they are.
    QStringList expected;
    for (int n = 1; n <= int(std::size(rows)); ++n)
        expected << QStringLiteral("%1|Предмет %1 |%2||10.00|").arg(n).arg(n, 5, 10, QLatin1Char('0')) + Q(1) + QLatin1Char('|')
                        + M(100 * n) + QLatin1Char('|') + Q(1) + QLatin1Char('|') + M(100 * n) + QLatin1Char('|')
                        + QString::fromUtf8(rows[n - 1].Shown).arg(other);
    EXPECT_EQ(RowsFrom(BookRows(*report->Book, 10), expected.first(), int(expected.size())), expected);
}

TYPED_TEST(StocktakingLists, TheActPrintsItsHeadOnly)
{
    auto report = this->List(QStringLiteral("ОТЧЕТ.АКТ_0504835"), QStringLiteral("АКТ_0504835"),
                             {{QStringLiteral("_VIDNFA_"), S(QStringLiteral("Материалы"))}});
    // One item is given so that the last check has a meaning: the act must leave it out although
    // the table is not empty.
    AddRows(*report, {ListItem(1, 1, 10, 1, 10)});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 3);
    const QString text = shown.join(QLatin1Char('\n'));
    EXPECT_EQ(shown.first(), QStringLiteral("АКТ О РЕЗУЛЬТАТАХ ИНВЕНТАРИЗАЦИИ"));
    EXPECT_TRUE(text.contains(QStringLiteral("инвентаризация материальных запасов")));   // the stock block
    EXPECT_FALSE(text.contains(QStringLiteral("основных средств")));
    EXPECT_TRUE(text.contains(QStringLiteral("Результат инвентаризации|Сумма, руб.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Председатель комиссии")));
    EXPECT_FALSE(text.contains(QStringLiteral("Предмет")));
}

// Runs the same four items for stock and for fixed assets: the wording of the title and of the
// closing part changes with the kind, the figures do not.
TYPED_TEST(StocktakingLists, CollationSheetShowsOnlyDifferencesWithSurplusAndShortage)
{
    for (const char* kind : {"Готовая продукция", "Основные средства"}) {
        SCOPED_TRACE(kind);
        this->Db->Clear();
        auto report = this->List(QStringLiteral("ОТЧЕТ.ИНВ_19"), QStringLiteral("ИНВ_19"), {{QStringLiteral("_VIDNFA_"), S(QString::fromUtf8(kind))}});
        // book quantity, actual quantity, book amount, actual amount
        AddRows(*report, {ListItem(1, 5, 50, 3, 50), ListItem(2, 4, 40, 4, 40), ListItem(3, 2, 20, 2, 26.5), ListItem(4, 1, 10, 2, 9.25)});
        ASSERT_TRUE(report->BuildReport(false));
        DnF1Book& book = *report->Book;
        // The title and the table are separate sheets of the workbook. BookRows reads the sheet
        // chosen by SetSheet, which counts from 1, so the sheet is switched before each reading.
        ASSERT_EQ(book.NumSheets(), 2);
        book.SetSheet(1);
        const QString title = BookRows(book, 3).join(QLatin1Char('\n'));
        const bool stock = QString::fromUtf8(kind) == QStringLiteral("Готовая продукция");
        // Comparing contains() with the flag checks both directions: the right wording is there
        // and the wording of the other kind is not.
        EXPECT_EQ(title.contains(QStringLiteral("товарно-материальных ценностей")), stock) << title.toStdString();
        EXPECT_EQ(title.contains(QStringLiteral("основных средств")), !stock);
        book.SetSheet(2);
        const QStringList shown = BookRows(book, 8);
        auto row = [](int n, double sq, double ss, double dq, double ds) {
            return QStringLiteral("%1|Предмет %1|%2|").arg(n).arg(n, 5, 10, QLatin1Char('0')) + Q(sq) + QLatin1Char('|') + M(ss)
                   + QLatin1Char('|') + Q(dq) + QLatin1Char('|') + M(ds);
        };
        // Quantity and amount are compared separately, so one row may have a surplus in one and a
        // shortage in the other. Item 4 has 2 in fact against 1 in the book, a surplus of 1, while
        // its amount of 9.25 against 10 is a shortage of 0.75. Item 2 agrees in both and has no
        // row.
        const QStringList expected = {row(1, 0, 0, 2, 0),   // shortage of 2 in quantity, surplus 0 in amount
                                      row(3, 0, 6.5, 0, 0),   // equal quantities, a surplus of the amount
                                      row(4, 1, 0, 0, 0.75),
                                      QStringLiteral("|Итого||") + Q(1) + QLatin1Char('|') + M(6.5) + QLatin1Char('|') + Q(2) + QLatin1Char('|') + M(0.75)};
        // The rows start after three header lines. The four lines are compared as one block, so an
        // item without differences, had it been printed, would shift them and fail the check.
        EXPECT_EQ(shown.mid(3, expected.size()), expected);
        EXPECT_EQ(shown.at(3 + expected.size() + 1).contains(QStringLiteral("товарно-материальных ценностей")), stock);
    }
}

// Breaks the walk in the middle of the list: the rows done so far remain, but neither the sheet
// total nor the signatures may follow, as they would close a list that is not complete.
TYPED_TEST(StocktakingLists, ABreakOutputsNoClosingSections)
{
    auto report = this->List(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087"), QStringLiteral("ИНВ_ОПИСЬ_0504087"),
                             {{QStringLiteral("_VIDNFA_"), S(QStringLiteral("Материалы"))}});
    AddRows(*report, {ListItem(1, 1, 10, 1, 10), ListItem(2, 1, 10, 1, 10), ListItem(3, 1, 10, 1, 10)});
    TDNReport* r = report.get();
    // The break is set from the status callback once two rows are counted, so the second row is
    // still printed and the third is not.
    this->Db->Host->OnStatusText = [r](const QString&) {
        if (r->ProgressCount >= 2)
            r->Broken = true;
    };
    QStringList seen;
    // The routine registered under this name is replaced by one that calls the real one and then
    // reads the rows while the book is at hand. This must come after List, which is given the
    // function registering the original.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStocktakingList"), [&](TDNReport& rep) {
        FillStocktakingList(rep);
        seen = BookRows(*rep.Book, 10);
    });
    report->BuildReport(false);
    // The callback holds a bare pointer to the report, and the host belongs to the suite, not to
    // this test body. It is cleared before the report goes out of scope.
    this->Db->Host->OnStatusText = nullptr;
    // Puts the original routine back, since the replacement refers to the local "seen".
    RegisterStocktakingLists();
    const QString text = seen.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Предмет 2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Предмет 3")));
    EXPECT_FALSE(text.contains(QStringLiteral("Итого по странице")));
    EXPECT_FALSE(text.contains(QStringLiteral("Председатель комиссии")));
}
