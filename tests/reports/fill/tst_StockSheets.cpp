// The stock sheets on both storages, over the program's templates: grouping by the stock account and
// its parent (every change of account closes the previous group, also from an account without a parent
// to one with a parent), rows below the top of the item tree printed but not totalled, budget lines,
// the batch and receipt-date columns, the grouping by responsible person, the turnover sheet's detail
// rows and the summary by warehouse and person; group and grand totals equal the sums of the rows they
// cover; read back from the book and, written as .xls, by xlrd.

#include "tStockSheets.h"

#include "core/util/uDates.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/fill/uStockSheets.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uFormReportFactory.h"

#include <QApplication>

#include <algorithm>

using namespace tReports;

namespace {

// Fixture for the balance, turnover and summary sheets. The storage comes in as B::value, so a
// difference between storages shows as a failure of one typed instance while the other passes.
template <typename B>
class StockSheets : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Sheet(const QString& key, const QString& code, const TFields& params)
    {
        // RegisterStockSheets is handed to Keyed with the report key, the template code and the
        // parameters, so a test states only what differs between sheets.
        return this->Keyed(key, code, params, RegisterStockSheets);
    }
};
TYPED_TEST_SUITE(StockSheets, LedgerStorages);

// An item row of the stock balance: account, item code (the item number) and name, path in the item
// tree, closing quantity and cost.
TFields Item(const char* account, int accountId, const char* code, const char* name, const char* path, double col,
             double sum, const TFields& more = {})
{
    // Only the closing quantity and cost are filled. A sheet that also shows opening or turnover
    // amounts gets no values for them from this row, unless they come in through more.
    return With({{QStringLiteral("_CODEACC_"), S(account)}, {QStringLiteral("_IDACC_"), cds::Value(accountId)},
                 {QStringLiteral("_NOMNOMER_"), S(code)}, {QStringLiteral("_CODENOM_"), S(name)},
                 {QStringLiteral("_FULLNOMER_"), S(path)}, {QStringLiteral("_ECOL_"), cds::Value(col)},
                 {QStringLiteral("_ESUMSEB_"), cds::Value(sum)}},
                more);
}

// Shared by all rows of account 20.01.01 in BalanceRows, the budget line included, so that they
// belong to one budget code.
const TFields kKbk = {{QStringLiteral("_CODEKBK_"), S("К1")}};

// Five accounts in the order of the sheet: 10111 and 20 without a parent, 20.01 under 20, 20.01.01
// under 20.01 with a budget line, a folder, an item inside it and another item.
std::vector<TFields> BalanceRows(const char* person = "")
{
    const TFields p = {{QStringLiteral("_CODEMOL_"), S(person)}};
    // The rows are deliberately out of sheet order: G stands first, the nested F1 before its
    // folder F, and 10111 in the middle. The budget line carries 9 and 90, the same as F and G
    // together (4 + 5, 40 + 50), so counting it as an item would double the account to 18 and 180.
    return {Item("20.01.01", Acc200101, "G", "Ветошь", "G", 5, 50, With(kKbk, p)),
            Item("20", Acc20, "D1", "Доски", "D1", 2, 20, p),
            Item("20.01.01", Acc200101, "F1", "Молоток", "F\\F1", 4, 40, With(kKbk, p)),
            Item("10111", Acc10111, "C1", "Гвозди", "C1", 1, 10,
                 With({{QStringLiteral("_POSTNUM_"), S("П-7")}}, p)),
            Item("20.01.01", Acc200101, "", "", "", 9, 90,
                 With(With(kKbk, p), {{QStringLiteral("_ISKBK_"), S("1")}})),
            Item("20.01", Acc2001, "E1", "Краска", "E1", 3, 30, p),
            Item("20.01.01", Acc200101, "F", "Инструмент", "F", 4, 40, With(kKbk, p))};
}

// The sheet's rows from the account headings on, batch column kept and receipt-date column removed:
// code | name | batch | quantity | cost.
QStringList BalanceBody()
{
    // The empty third cell is the batch. C1 is the one row with a batch number, so its line is
    // written out by hand below.
    auto row = [](const char* first, const char* name, double col, double sum) {
        return QString::fromUtf8(first) + QLatin1Char('|') + QString::fromUtf8(name) + QStringLiteral("||") + Q(col)
               + QLatin1Char('|') + M(sum);
    };
    // Name and batch are both empty here. The budget line has the same layout, so it is built with
    // this helper too, although it is not a total.
    auto total = [](const char* text, double col, double sum) {
        return QString::fromUtf8(text) + QStringLiteral("|||") + Q(col) + QLatin1Char('|') + M(sum);
    };
    // "Итого по счету 20" stands here twice with different meanings. The first closes account 20
    // itself, with the 2 of D1; the second closes the parent group over 20.01, with the 3 of E1.
    // Account 20.01.01 then opens a group under 20.01, and its 9 is F 4 plus G 5, without F1.
    return {QStringLiteral("Счет 10111"),
            QStringLiteral("C1|Гвозди|П-7|") + Q(1) + QLatin1Char('|') + M(10),
            total("Итого по счету 10111", 1, 10),
            QStringLiteral("Счет 20"),
            row("D1", "Доски", 2, 20),
            total("Итого по счету 20", 2, 20),   // closed also when the next account has a parent
            QStringLiteral("Счет 20.01|20"),
            row("E1", "Краска", 3, 30),
            total("Итого по счету 20.01", 3, 30),
            total("Итого по счету 20", 3, 30),   // the parent's group holds only 20.01
            QStringLiteral("Счет 20.01.01|20.01"),
            total("КБК К1", 9, 90),              // the budget line adds nothing
            row("F", "Инструмент", 4, 40),
            row("F1", "Молоток", 4, 40),         // below the top level: printed, not totalled
            row("G", "Ветошь", 5, 50),
            total("Итого по счету 20.01.01", 9, 90),
            total("Итого по счету 20.01", 9, 90)};
}

}  // namespace

// No person is given in the parameters, so the sheet is one run of accounts. Its total is 1 + 2 +
// 3 + 9 = 15 in quantity and 150 in cost, while the plain sum of all seven rows would be 28 and
// 280.
TYPED_TEST(StockSheets, BalanceSheetGroupsByAccountAndParentWithTheirTotals)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"), QStringLiteral("ОСТАТКИ_ТМЦ"),
                              {{QStringLiteral("_ISNUM_"), S("1")}, {QStringLiteral("_ISDATE_"), S("0")}});
    // Both texts are set before the build, and they appear in reverse order in the head:
    // ReportText2 on the second row, ReportText1 on the third.
    report->ReportText1 = QStringLiteral("Склад: Основной;");
    report->ReportText2 = QStringLiteral("Остатки на 31.03.2024");
    AddRows(*report, BalanceRows());
    ASSERT_TRUE(report->BuildReport(false));
    // Shows that the report key led to this routine by its registered name, the same name the
    // break test below registers anew.
    EXPECT_EQ(report->LastRoutine, QStringLiteral("FillStockBalanceSheet"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList shown = BookRows(*report->Book, 7);
    const QStringList head = {QStringLiteral("Ведомость остатков материальных ценностей"),
                              QStringLiteral("Остатки на 31.03.2024"), QStringLiteral("Склад: Основной;"),
                              QStringLiteral("Код|Наименование|Партия|Количество|Сумма"),
                              QStringLiteral("1|2|3|5|6")};
    EXPECT_EQ(shown.mid(0, head.size()), head);
    QStringList expected = BalanceBody();
    // The first line totals the page, the second the whole sheet. With a single page they are
    // equal; the test by person below tells them apart.
    expected << QStringLiteral("Итого|||") + Q(15) + QLatin1Char('|') + M(150)
             << QStringLiteral("Всего по ведомости|||") + Q(15) + QLatin1Char('|') + M(150);
    // Compared by position right after the head, so an additional or missing head row shifts
    // everything and fails.
    EXPECT_EQ(shown.mid(head.size(), expected.size()), expected);
    EXPECT_EQ(XlrdShownRows(*report->Book, this->Forms.path(), 7).mid(head.size(), expected.size()), expected);
    // Nothing may follow the total of the whole sheet.
    EXPECT_EQ(shown.last(), expected.last());
}

// Иванов's page holds 1 and Петров's 2 + 3 = 5. "Итого" starts afresh on each page, while "Всего
// по ведомости" keeps running: it shows 1 after the first page and 6 after the second. The title,
// filter line and column heads are repeated for the second person.
TYPED_TEST(StockSheets, BalanceSheetByPersonStartsAPagePerPersonAndKeepsTheWholeSheetTotal)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"), QStringLiteral("ОСТАТКИ_ТМЦ"),
                              {{QStringLiteral("_IDMOL1_"), cds::Value(7)}, {QStringLiteral("_ISNUM_"), S("0")},
                               {QStringLiteral("_ISDATE_"), S("1")}});
    // The person is appended to this text on each page, giving "Отбор: МОЛ: Иванов;". ReportText2
    // is left unset, hence the empty second row of each head.
    report->ReportText1 = QStringLiteral("Отбор:");
    // Петров's rows are added around the one of Иванов, so the pages come out right only if the
    // rows are brought together by person. D1 alone has a receipt date; the date cell of the
    // others must stay empty.
    AddRows(*report, {Item("20", Acc20, "D1", "Доски", "D1", 2, 20, {{QStringLiteral("_CODEMOL_"), S("Петров")},
                                                                   {QStringLiteral("_POSTDATE_"), cds::Value(QDate(2024, 2, 3))}}),
                      Item("10111", Acc10111, "C1", "Гвозди", "C1", 1, 10, {{QStringLiteral("_CODEMOL_"), S("Иванов")}}),
                      Item("20", Acc20, "D2", "Брус", "D2", 3, 30, {{QStringLiteral("_CODEMOL_"), S("Петров")}})});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 7);
    // batch column removed, receipt date kept: code | name | date | quantity | cost
    const QStringList expected = {
        QStringLiteral("Ведомость остатков материальных ценностей"),
        QString(),
        QStringLiteral("Отбор: МОЛ: Иванов;"),
        QStringLiteral("Код|Наименование|Дата поступления|Количество|Сумма"),
        QStringLiteral("1|2|4|5|6"),
        QStringLiteral("Счет 10111"),
        QStringLiteral("C1|Гвозди||") + Q(1) + QLatin1Char('|') + M(10),
        QStringLiteral("Итого по счету 10111|||") + Q(1) + QLatin1Char('|') + M(10),
        QStringLiteral("Итого|||") + Q(1) + QLatin1Char('|') + M(10),
        QStringLiteral("Всего по ведомости|||") + Q(1) + QLatin1Char('|') + M(10),
        QStringLiteral("Ведомость остатков материальных ценностей"),
        QString(),
        QStringLiteral("Отбор: МОЛ: Петров;"),
        QStringLiteral("Код|Наименование|Дата поступления|Количество|Сумма"),
        QStringLiteral("1|2|4|5|6"),
        QStringLiteral("Счет 20"),
        QStringLiteral("D1|Доски|03.02.2024|") + Q(2) + QLatin1Char('|') + M(20),
        QStringLiteral("D2|Брус||") + Q(3) + QLatin1Char('|') + M(30),
        QStringLiteral("Итого по счету 20|||") + Q(5) + QLatin1Char('|') + M(50),
        QStringLiteral("Итого|||") + Q(5) + QLatin1Char('|') + M(50),   // the person's own total
        QStringLiteral("Всего по ведомости|||") + Q(6) + QLatin1Char('|') + M(60),
    };
    EXPECT_EQ(shown.mid(0, expected.size()), expected);
    // The total is also read by its name in the book, as a number. It must be the 6 of the whole
    // sheet, not the 5 of the last page.
    EXPECT_EQ(report->Book->GetValue(QStringLiteral("ИтогКол3")).toDouble(), 6.0);
}

// Account 20.01.01 closes with the amounts of A alone, 1, 4 and 2. The two detail rows break down
// the 4 received by A, so adding them would give 12, and A1 lies below A. With B the sheet totals
// 3, 4 and 3, which leaves 3 + 4 - 3 = 4 at the end.
TYPED_TEST(StockSheets, TurnoverSheetDetailRowsAndTotalsOfEveryAmount)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОБОРОТЫ_ТМЦ"),
                              {{QStringLiteral("_ISNUM_"), S("0")}, {QStringLiteral("_ISDATE_"), S("0")}});
    // opening, received, issued, closing: quantity k, cost 10 k
    auto amounts = [](double b, double d, double c) {
        // The closing amounts are worked out from the other three, so each row balances: 1, 4 and
        // 2 close at 3, with a cost of 30.
        return TFields{{QStringLiteral("_BCOL_"), cds::Value(b)},      {QStringLiteral("_BSUMSEB_"), cds::Value(10 * b)},
                       {QStringLiteral("_DEBCOL_"), cds::Value(d)},    {QStringLiteral("_DEBSUM_"), cds::Value(10 * d)},
                       {QStringLiteral("_CREDCOL_"), cds::Value(c)},   {QStringLiteral("_CREDSUM_"), cds::Value(10 * c)},
                       {QStringLiteral("_ECOL_"), cds::Value(b + d - c)}, {QStringLiteral("_ESUMSEB_"), cds::Value(10 * (b + d - c))}};
    };
    // A detail row has no item number or name. It belongs to its item by account and path, and
    // _NPP_ gives its place after it. Kind 1 prints the corresponding account and kind 2 the
    // document, though both rows carry a document number and date.
    auto detail = [&](int kind, int npp, const char* corr, double d) {
        return With(amounts(0, d, 0), {{QStringLiteral("_CODEACC_"), S("20.01.01")}, {QStringLiteral("_IDACC_"), cds::Value(int(Acc200101))},
                                       {QStringLiteral("_FULLNOMER_"), S("A")}, {QStringLiteral("_NPP_"), cds::Value(npp)},
                                       {QStringLiteral("_DETEIL_"), cds::Value(kind)}, {QStringLiteral("_CODEACCKS_"), S(corr)},
                                       {QStringLiteral("_DOCNUM_"), S("15")}, {QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 2, 1))}});
    };
    auto item = [&](const char* account, int id, const char* code, const char* path, double b, double d, double c) {
        return With(amounts(b, d, c), {{QStringLiteral("_CODEACC_"), S(account)}, {QStringLiteral("_IDACC_"), cds::Value(id)},
                                       {QStringLiteral("_NOMNOMER_"), S(code)},
                                       {QStringLiteral("_CODENOM_"), cds::Value(QStringLiteral("Имя ") + QString::fromUtf8(code))},
                                       {QStringLiteral("_FULLNOMER_"), S(path)}});
    };
    // The document detail comes before its item and the detail of the corresponding account after
    // it, so the lines under A must be put in order by their fields.
    AddRows(*report, {detail(2, 2, "", 4), item("20.01.01", Acc200101, "A", "A", 1, 4, 2), detail(1, 1, "60", 4),
                      item("20.01.01", Acc200101, "A1", "A\\A1", 7, 7, 7), item("20.01", Acc2001, "B", "B", 2, 0, 1)});
    ASSERT_TRUE(report->BuildReport(false));
    // Gives the head, one empty cell and then four pairs of quantity and cost. With an empty head
    // the text starts with two separators, which the callers cut off with mid where they supply
    // the first cells themselves.
    auto line = [](const QString& head, double b, double d, double c) {
        QStringList cells = {head, QString()};
        for (double q : {b, d, c, b + d - c})
            cells << Q(q) << M(10 * q);
        return cells.join(QLatin1Char('|'));
    };
    // the item number under "Код", the name under "Наименование"
    auto named = [&](const QString& code, double b, double d, double c) {
        // mid(1) drops one of the two leading separators; the one left divides the name from the
        // opening quantity.
        return code + QStringLiteral("|Имя ") + code + line(QString(), b, d, c).mid(1);
    };
    const QStringList expected = {
        QStringLiteral("Счет 20.01|20"),
        named(QStringLiteral("B"), 2, 0, 1),
        QStringLiteral("Итого по счету 20.01||") + line(QString(), 2, 0, 1).mid(2),
        QStringLiteral("Итого по счету 20||") + line(QString(), 2, 0, 1).mid(2),
        QStringLiteral("Счет 20.01.01|20.01"),
        named(QStringLiteral("A"), 1, 4, 2),
        QStringLiteral("|  корр. счет 60|") + line(QString(), 0, 4, 0).mid(2),
        QStringLiteral("|  документ 15 от 01.02.2024|") + line(QString(), 0, 4, 0).mid(2),
        named(QStringLiteral("A1"), 7, 7, 7),
        QStringLiteral("Итого по счету 20.01.01||") + line(QString(), 1, 4, 2).mid(2),
        QStringLiteral("Итого по счету 20.01||") + line(QString(), 1, 4, 2).mid(2),
        QStringLiteral("Итого||") + line(QString(), 3, 4, 3).mid(2),
    };
    // Twelve columns take in code, name, batch, receipt date and four pairs of amounts. With batch
    // and date removed an item fills ten, and the empty cells at the end of a row don't appear in
    // its text.
    const QStringList shown = BookRows(*report->Book, 12);
    EXPECT_EQ(RowsFrom(shown, expected.first(), expected.size()), expected);
    EXPECT_EQ(RowsFrom(XlrdShownRows(*report->Book, this->Forms.path(), 12), expected.first(), expected.size()), expected);
    // batch and receipt-date columns removed
    EXPECT_TRUE(shown.contains(QStringLiteral("Код|Наименование|Остаток на начало||Поступление||Расход||Остаток на конец")));
}

// Rows of one account and one receipt date on the pages of two persons: each page opens the
// account's group again with its heading and total, and every row shows its own date (the same
// date again after another person's row, none where the row has none).
TYPED_TEST(StockSheets, TurnoverSheetByPersonOpensTheSameAccountOnEveryPageAndShowsEachRowsDate)
{
    // The batch column is removed and the receipt date kept, so the number row on each page runs
    // 1, 2, 4 and on to 12.
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОБОРОТЫ_ТМЦ"),
                              {{QStringLiteral("_IDMOL1_"), cds::Value(7)}, {QStringLiteral("_ISNUM_"), S("0")},
                               {QStringLiteral("_ISDATE_"), S("1")}});
    const QDate day(2024, 2, 3);
    // Opening and closing quantity are both q and nothing is received or issued. No costs are set,
    // and the sheet must show them as 0.00.
    auto item = [&](const char* person, const char* code, double q, const QDate& date) {
        TFields fields = {{QStringLiteral("_CODEMOL_"), S(person)}, {QStringLiteral("_CODEACC_"), S("20")},
                          {QStringLiteral("_IDACC_"), cds::Value(int(Acc20))}, {QStringLiteral("_NOMNOMER_"), S(code)},
                          {QStringLiteral("_CODENOM_"), cds::Value(QStringLiteral("Имя ") + QString::fromUtf8(code))},
                          {QStringLiteral("_FULLNOMER_"), S(code)}, {QStringLiteral("_BCOL_"), cds::Value(q)},
                          {QStringLiteral("_ECOL_"), cds::Value(q)}};
        // Without a valid date the field is not set at all. Row C uses this to check that the date
        // of B before it isn't carried over.
        if (date.isValid())
            fields.push_back({QStringLiteral("_POSTDATE_"), cds::Value(date)});
        return fields;
    };
    // A and B share account and date and differ only in the person. A group check on the account
    // alone would run them together; instead Иванов's page must close at 1 and Петров's at 2 + 3 +
    // 4 = 9.
    AddRows(*report, {item("Иванов", "A", 1, day), item("Петров", "B", 2, day), item("Петров", "C", 3, QDate()),
                      item("Петров", "D", 4, day)});
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 12);
    auto line = [](const QString& head, double q) {
        // arg replaces both places marked %1, so one value fills the opening and the closing
        // quantity.
        return head + QStringLiteral("|%1|0.00|0.000|0.00|0.000|0.00|%1|0.00").arg(Q(q));
    };
    const QStringList first = {QStringLiteral("Счет 20"), line(QStringLiteral("A|Имя A|03.02.2024"), 1),
                               line(QStringLiteral("Итого по счету 20||"), 1), line(QStringLiteral("Итого||"), 1)};
    // The filter line starts with a space because ReportText1 is empty and only the person is
    // appended. The two caption rows after it are taken from the shown sheet itself, so their
    // wording isn't part of this test; the number row after them is.
    const QStringList second = {QStringLiteral(" МОЛ: Петров;"),
                                shown.value(shown.indexOf(QStringLiteral(" МОЛ: Петров;")) + 1),
                                shown.value(shown.indexOf(QStringLiteral(" МОЛ: Петров;")) + 2),
                                QStringLiteral("1|2|4|5|6|7|8|9|10|11|12"),
                                QStringLiteral("Счет 20"),
                                line(QStringLiteral("B|Имя B|03.02.2024"), 2),
                                line(QStringLiteral("C|Имя C|"), 3),
                                line(QStringLiteral("D|Имя D|03.02.2024"), 4),
                                line(QStringLiteral("Итого по счету 20||"), 9),
                                line(QStringLiteral("Итого||"), 9)};
    EXPECT_EQ(RowsFrom(shown, first.first(), first.size()), first);
    EXPECT_EQ(RowsFrom(shown, second.first(), second.size()), second);
    // One heading for each of the two pages. A third would mean that the group was opened again
    // within a page, for example at the change of date.
    EXPECT_EQ(shown.count(QStringLiteral("Счет 20")), 2);
}

// Rows whose receipt dates change from row to row: two days of one month taking turns, a day
// again right after itself, a row without a date and one of the zero date (both shown empty)
// between them, and a day of another year with the same day and month. Every row shows its own
// date, in the balance sheet and in the turnover sheet alike.
TYPED_TEST(StockSheets, SheetsShowEachRowsReceiptDateWhereTheDatesChangeFromRowToRow)
{
    // Each neighbour sets a trap for a date kept from an earlier row. The third and fourth dates
    // are equal, the fifth is missing, the zero date stands between two equal days, and 04.02.2025
    // follows 04.02.2024, so a comparison of day and month alone would show the wrong year.
    const std::vector<QDate> dates = {QDate(2024, 2, 3), QDate(2024, 2, 4), QDate(2024, 2, 3), QDate(2024, 2, 3), QDate(),
                                      QDate(2024, 2, 4), DnZeroDate,       QDate(2024, 2, 4), QDate(2025, 2, 4), QDate(2024, 2, 3)};
    // The expected text is worked out from the date alone, without regard to the row before, which
    // is just the rule the sheets must keep.
    const auto shownDate = [](const QDate& d) { return d.isValid() && d != DnZeroDate ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); };
    struct TSheet {
        const char* key;
        const char* code;
    };
    for (const TSheet& sheet : {TSheet{"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ", "ОСТАТКИ_ТМЦ"}, TSheet{"ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ", "ОБОРОТЫ_ТМЦ"}}) {
        // Both sheets run through the same checks, so the key is added to failure messages to tell
        // which one failed.
        SCOPED_TRACE(sheet.key);
        auto report = this->Sheet(QString::fromUtf8(sheet.key), QString::fromUtf8(sheet.code),
                                  {{QStringLiteral("_ISNUM_"), S("0")}, {QStringLiteral("_ISDATE_"), S("1")}});
        std::vector<TFields> rows;
        for (size_t i = 0; i < dates.size(); ++i) {
            // Ten dates give the codes A to J. The code also serves as name and path, so the rows
            // have distinct paths in the order of the list and the dates change in the sheet just
            // as they do above.
            const QByteArray code = QByteArray(1, char('A' + i));
            TFields fields = Item("20", Acc20, code.constData(), code.constData(), code.constData(), double(i + 1), 10.0 * (i + 1));
            // Only an invalid date leaves the field out. A missing date and the zero date thus
            // stay two different inputs, although both must be shown as an empty cell.
            if (dates[i].isValid())
                fields.push_back({QStringLiteral("_POSTDATE_"), cds::Value(dates[i])});
            rows.push_back(fields);
        }
        AddRows(*report, rows);
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList shown = BookRows(*report->Book, 12);
        for (size_t i = 0; i < dates.size(); ++i) {
            const QString code(QChar(u'A' + int(i)));
            // Code and name are the same letter, so a row begins with "A|A|", for example. Neither
            // the headings nor the totals start like that, which makes the search find the item
            // row.
            const QString head = code + u'|' + code + u'|';
            const auto at = std::find_if(shown.begin(), shown.end(), [&head](const QString& row) { return row.startsWith(head); });
            // Ends the test before the iterator is read if the row is missing, since end() must
            // not be dereferenced.
            ASSERT_NE(at, shown.end()) << i;
            // Sections count from 0, so 2 is the third cell. That is the receipt date, because the
            // batch column before it is removed.
            EXPECT_EQ(at->section(u'|', 2, 2), shownDate(dates[i])) << i << ' ' << at->toStdString();
        }
    }
}

// No rows are added, so there is no person to start a page with. The sheet must still print one
// head, with an empty name after "МОЛ:", and a total of zeros. Both optional columns are kept, so
// four cells stand before the first quantity.
TYPED_TEST(StockSheets, TurnoverSheetEmptyByPersonShowsItsHeadAndZeroTotal)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОБОРОТЫ_ТМЦ_КОЛ"),
                              {{QStringLiteral("_IDMOL1_"), cds::Value(3)}, {QStringLiteral("_ISNUM_"), S("1")},
                               {QStringLiteral("_ISDATE_"), S("1")}});
    report->ReportText1 = QStringLiteral("Отбор:");
    ASSERT_TRUE(report->BuildReport(false));
    const QStringList shown = BookRows(*report->Book, 9);
    // The checks below index up to row 5, so a shorter sheet has to stop the test here.
    ASSERT_GE(shown.size(), 6);
    EXPECT_EQ(shown[2], QStringLiteral("Отбор: МОЛ: ;"));
    EXPECT_EQ(shown[3], QStringLiteral("Код|Наименование|Партия|Дата поступления|Остаток на начало|Поступление|Расход|Остаток на конец"));
    EXPECT_EQ(shown[5], QStringLiteral("Итого||||0.000|0.000|0.000|0.000"));
}

// The sheet prints one line per person, not per item: Петров's items 2 and 4 give 2 + 3 = 5. With
// Иванов's 1, Склад 1 closes at 6. The grand total is 6 + 4 + 5 = 15; the 100 and 50 of the budget
// lines are shown but not added.
TYPED_TEST(StockSheets, SummarySheetByWarehouseAndPersonWithBudgetLines)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"), QStringLiteral("СВОД_ОБОРОТЫ_ТМЦ"), {});
    // kbkLine marks the row of a budget code, which has no warehouse, person or item. Opening and
    // closing are both q, and receipts and issues are explicit zeros.
    auto row = [](const char* kbk, int kbkLine, const char* store, const char* person, int item, double q) {
        return TFields{{QStringLiteral("_CODEKBK_"), S(kbk)},     {QStringLiteral("_ISKBK_"), S(kbkLine ? "1" : "0")},
                       {QStringLiteral("_CODESCLAD_"), S(store)}, {QStringLiteral("_CODEMOL_"), S(person)},
                       {QStringLiteral("_IDNOM_"), cds::Value(item)}, {QStringLiteral("_BCOL_"), cds::Value(q)},
                       {QStringLiteral("_BSUMSEB_"), cds::Value(10 * q)}, {QStringLiteral("_ECOL_"), cds::Value(q)},
                       {QStringLiteral("_ESUMSEB_"), cds::Value(10 * q)}, {QStringLiteral("_DEBCOL_"), cds::Value(0.0)},
                       {QStringLiteral("_DEBSUM_"), cds::Value(0.0)}, {QStringLiteral("_CREDCOL_"), cds::Value(0.0)},
                       {QStringLiteral("_CREDSUM_"), cds::Value(0.0)}};
    };
    // The rows of Петров are apart, and the budget line of К1 comes third, yet it must head its
    // code. Склад 1 with Иванов occurs under both codes and has to be totalled separately in each,
    // 1 and 5.
    AddRows(*report, {row("К1", 0, "Склад 2", "Сидоров", 3, 4), row("К1", 0, "Склад 1", "Петров", 2, 2),
                      row("К1", 1, "", "", 0, 100), row("К1", 0, "Склад 1", "Иванов", 1, 1), row("К1", 0, "Склад 1", "Петров", 4, 3),
                      row("К2", 1, "", "", 0, 50), row("К2", 0, "Склад 1", "Иванов", 5, 5)});
    ASSERT_TRUE(report->BuildReport(false));
    auto line = [](const QString& head, double q) {
        return head + QLatin1Char('|') + Q(q) + QLatin1Char('|') + M(10 * q) + QStringLiteral("|0.000|0.00|0.000|0.00|") + Q(q)
               + QLatin1Char('|') + M(10 * q);
    };
    const auto& kbk = line;   // the line of a budget code shows its own row
    const QStringList expected = {
        kbk(QStringLiteral("КБК К1"), 100),
        line(QStringLiteral("  МОЛ Иванов"), 1),
        line(QStringLiteral("  МОЛ Петров"), 5),
        line(QStringLiteral("Склад Склад 1"), 6),
        line(QStringLiteral("  МОЛ Сидоров"), 4),
        line(QStringLiteral("Склад Склад 2"), 4),
        kbk(QStringLiteral("КБК К2"), 50),   // closes the person and the warehouse first
        line(QStringLiteral("  МОЛ Иванов"), 5),
        line(QStringLiteral("Склад Склад 1"), 5),
        line(QStringLiteral("Итого"), 15),
    };
    const QStringList shown = BookRows(*report->Book, 9);
    EXPECT_EQ(RowsFrom(shown, expected.first(), expected.size()), expected);
    EXPECT_EQ(RowsFrom(XlrdShownRows(*report->Book, this->Forms.path(), 9), expected.first(), expected.size()), expected);
}

// Breaks the build while the second row is being handled and checks what the sheet holds then.
// Groups already closed keep their totals, but those still open must get none, as a total over
// part of the rows would look like a finished one.
TYPED_TEST(StockSheets, ABreakLeavesTheOpenGroupsWithoutTotals)
{
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"), QStringLiteral("ОСТАТКИ_ТМЦ"), {});
    AddRows(*report, BalanceRows());
    TDNReport* r = report.get();
    // The break is raised from the status text callback, so it comes in the middle of the fill.
    // The condition is >= 2, not ==, so a step that doesn't report exactly 2 can't be missed.
    this->Db->Host->OnStatusText = [r](const QString&) {
        if (r->ProgressCount >= 2)
            r->Broken = true;
    };
    QStringList seen;
    // Registers a wrapper under the routine's own name, so that BuildReport calls it instead. It
    // reads the rows straight after the fill returns, which makes the test independent of what
    // BuildReport does with the book after a break.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillStockBalanceSheet"), [&](TDNReport& rep) {
        FillStockBalanceSheet(rep);
        seen = BookRows(*rep.Book, 7);
    });
    report->BuildReport(false);
    // The callback holds a plain pointer to the report, which is destroyed when the test ends, so
    // it must not stay set on the host.
    this->Db->Host->OnStatusText = nullptr;
    // Puts the regular routine back under its name. The wrapper refers to the local variable seen
    // and must not be called after this test.
    RegisterStockSheets();
    // Shows that the wrapper ran and read rows. Without this, the checks for absent totals would
    // also pass on an empty text.
    ASSERT_FALSE(seen.isEmpty());
    // The second row was the last: the first account's group closed before it, nothing after it.
    const QString text = seen.join(QLatin1Char('\n'));
    EXPECT_TRUE(seen.contains(QStringLiteral("Счет 20"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Итого по счету 10111")));
    // Searches for part of a row, so the totals of 20.01 and 20.01.01 are ruled out as well.
    EXPECT_FALSE(text.contains(QStringLiteral("Итого по счету 20"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Всего по ведомости")));
}

// The menu's balance-sheet command opens the report in the parameter form base.
TYPED_TEST(StockSheets, TheMenuCommandOpensTheBalanceSheet)
{
    RegisterReports();
    // The test takes nothing back from this call, so it has to look for the opened form among the
    // application's widgets.
    RunReportByNumber(nullptr, 602, 0, false);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    TCustomReportForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TCustomReportForm*>(w); f && f->Report && f->Report->ReportKey == QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"))
            form = f;
    ASSERT_NE(form, nullptr);
    // The test deletes the form itself, so that it isn't left among the application's widgets for
    // a later search to find.
    delete form;
    // The factory's fallback and the object kind outlive this test, so both are emptied here to
    // keep later tests from opening reports through them.
    FormReportFactory().FallbackCreator = nullptr;
    RegisterObjectKind(QStringLiteral("TDNReport"), {});
}
