// The budget institutions' registers on both storages: the unified-chart turnover sheet with the
// columns the user leaves out removed before any output, rows without amounts skipped and total rows
// kept; the cash-order journal with its title sheet printed or deleted and the kind of orders; the
// payment-order register with documents, breakdown rows, totals and the purpose joined without its
// markers, and a break. Read back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uBudgetRegisters.h"

#include <array>

using namespace tReports;

namespace {

template <typename B>
class BudgetRegisters : public TLedgerSuite<B::value>
{
protected:
    // Creates the report from its key and template code, then writes the user's choices into the
    // parameter row held by DataSet2. The tests call it before the build because the fill routine
    // reads those choices while it runs.
    std::unique_ptr<TDNReport> Register(const QString& key, const QString& code, const TFields& params = {})
    {
        RegisterBudgetRegisters();
        auto report = this->Report(key, code);
        // Field values are set between Edit and Post, so all the parameters go into the existing
        // row as one change.
        report->DataSet2->Edit();
        for (const auto& [field, value] : params)
            report->DataSet2->SetFieldValue(field, value);
        report->DataSet2->Post();
        return report;
    }
};
TYPED_TEST_SUITE(BudgetRegisters, LedgerStorages);

cds::Value T(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

// Keeps the columns of a row whose numbers (1-based) are listed.
QString Columns(const QStringList& cells, const std::vector<int>& keep)
{
    // Builds the expectation for a narrowed sheet out of a line written for the full one. Keeping
    // 1, 2 and 4 of "a|b|c|d" gives "a|b|d"; a number past the end of the line yields an empty
    // cell.
    QStringList row;
    for (int c : keep)
        row << cells.value(c - 1);
    // Blank cells at the end are dropped because the rows read back from the book carry none.
    // Without this, a heading line that ends in an empty cell could not match.
    while (!row.isEmpty() && row.last().isEmpty())
        row.removeLast();
    return row.join(QLatin1Char('|'));
}

}  // namespace

TYPED_TEST(BudgetRegisters, TheUnifiedChartSheetLeavesOutTheChosenColumnsAndTheEmptyAccounts)
{
    // Each flag takes away one code column of the template: _ISNOKBK_ the third, _ISNOIFIN_ the
    // fourth, _ISNOSS_ the fifth and _ISNOKOSGU_ the sixth. The account, its code and the six
    // amounts remain in every case.
    const struct
    {
        std::vector<const char*> Off;   // the flags set
        std::vector<int> Kept;          // the template's columns left
    } cases[] = {
        {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {{"_ISNOKOSGU_"}, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}},
        {{"_ISNOKBK_", "_ISNOSS_"}, {1, 2, 4, 6, 7, 8, 9, 10, 11, 12}},
        {{"_ISNOKOSGU_", "_ISNOSS_", "_ISNOIFIN_", "_ISNOKBK_"}, {1, 2, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        // The number of flags differs in each case (0, 1, 2 and 4), so it is enough to tell which
        // one failed.
        SCOPED_TRACE(c.Off.size());
        this->Db->Clear();
        TFields params;
        for (const char* flag : c.Off)
            params.push_back({QString::fromLatin1(flag), T("1")});
        auto report = this->Register(QStringLiteral("ОТЧЕТ.ОСВ_ПО_ЕПС"), QStringLiteral("ОСВ_ЕПС"), params);
        report->ReportText2 = QStringLiteral("ГБУ Школа № 1");
        // The six amounts come in pairs of debit and credit: opening balance, turnover, closing
        // balance. The other codes are the same in every row, which makes a wrongly removed column
        // show up on each line.
        const auto row = [](const char* type, const char* account, const char* code, std::array<double, 6> a) {
            return TFields{{QStringLiteral("_TYPE_"), T(type)},           {QStringLiteral("_CODEACC_"), T(account)},
                           {QStringLiteral("_CODE_"), T(code)},           {QStringLiteral("_CODEKBK_"), T("07020000000000000")},
                           {QStringLiteral("_CODEIFIN_"), T("4")},         {QStringLiteral("_CODEACCSS_"), T("34")},
                           {QStringLiteral("_CODEKOSGU_"), T("340")},      {QStringLiteral("_BSALDODT_"), cds::Value(a[0])},
                           {QStringLiteral("_BSALDOCT_"), cds::Value(a[1])}, {QStringLiteral("_OBOROTDT_"), cds::Value(a[2])},
                           {QStringLiteral("_OBOROTCT_"), cds::Value(a[3])}, {QStringLiteral("_ESALDODT_"), cds::Value(a[4])},
                           {QStringLiteral("_ESALDOCT_"), cds::Value(a[5])}};
        };
        // The second account has no amounts and must be skipped, while the third stays on the
        // strength of a single 0.01 in its closing credit. The row of type "1" is the total: it is
        // printed although all its amounts are zero.
        AddRows(*report, {row("0", "105.34", "0702 105 34 340", {100, 0, 50, 30, 120, 0}),
                          row("0", "105.36", "0702 105 36 340", {0, 0, 0, 0, 0, 0}),
                          row("0", "201.11", "0702 201 11 510", {0, 0, 0, 0, 0, 0.01}),
                          row("1", "", "", {0, 0, 0, 0, 0, 0})});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillUnifiedChartTurnoverSheet"));
        // The whole sheet before any column is left out. The total shows 0.00 although account
        // 105.34 has an opening balance of 100.00, because its amounts come from its own stored
        // row and are not added up from the accounts above.
        const QStringList full = {
            QStringLiteral("Счет|Код|КБК|ИФ|Субсчет|КОСГУ|Остаток на начало периода||Обороты за период||Остаток на конец периода|"),
            QStringLiteral("||||||дебет|кредит|дебет|кредит|дебет|кредит"),
            QStringLiteral("105.34|0702 105 34 340|07020000000000000|4|34|340|100.00|0.00|50.00|30.00|120.00|0.00"),
            QStringLiteral("201.11|0702 201 11 510|07020000000000000|4|34|340|0.00|0.00|0.00|0.00|0.00|0.01"),
            QStringLiteral("|ВСЕГО|||||0.00|0.00|0.00|0.00|0.00|0.00")};
        QStringList expected = {QStringLiteral("ОБОРОТНАЯ ВЕДОМОСТЬ ПО СЧЕТАМ ЕДИНОГО ПЛАНА СЧЕТОВ"),
                                QStringLiteral("за I Квартал 2024 г.")};
        // One full text serves all the cases: every line, headings included, is cut down to the
        // columns kept, so a heading that no longer stands over its data would fail here.
        for (const QString& line : full)
            expected << Columns(line.split(QLatin1Char('|')), c.Kept);
        EXPECT_EQ(BookRows(*report->Book, 12), expected);
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 12), expected);
        EXPECT_EQ(report->Book->GetPageSetup().Header,
                  QStringLiteral("&R ГБУ Школа № 1 Оборотная ведомость по счетам ЕПС лист &P, листов &N"));
    }
}

TYPED_TEST(BudgetRegisters, TheCashOrderJournalPrintsOrDeletesItsTitleSheet)
{
    // The first value asks for the title sheet, the second for the kind of orders. Kind "1" adds
    // "фондовые ордера" to the titles; kind "0" adds nothing, but the space before it remains, so
    // the expected title ends in a space.
    const struct
    {
        const char* Title;
        const char* Kind;
        const char* Orders;
    } cases[] = {{"1", "1", "фондовые ордера"}, {"0", "0", ""}, {"1", "0", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Title) + c.Kind);
        this->Db->Clear();
        auto report = this->Register(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ"), QStringLiteral("ЖУРНАЛ_КО"),
                                     {{QStringLiteral("_PRINTTIT_"), T(c.Title)}, {QStringLiteral("_VID_"), T(c.Kind)}});
        // every row in the table's order
        AddRows(*report, {{{QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1, 15))}, {QStringLiteral("_DOCNUM_"), T("2")},
                           {QStringLiteral("_OTKOGO_"), T("Иванов И.И.")}, {QStringLiteral("_RD_"), T("РКО 2")},
                           {QStringLiteral("_CODEKEK_"), T("212")}},
                          {{QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1, 10))}, {QStringLiteral("_DOCNUM_"), T("1")},
                           {QStringLiteral("_OTKOGO_"), T("Банк")}, {QStringLiteral("_PD_"), T("ПКО 1")}}});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillCashOrderJournal"));
        const bool title = QString::fromLatin1(c.Title) == QStringLiteral("1");
        DnF1Book& book = *report->Book;
        // Stops the case at once when the number of sheets is wrong, since the code below selects
        // sheets by number.
        ASSERT_EQ(book.NumSheets(), title ? 2 : 1);
        const QString orders = QString::fromUtf8(c.Orders);
        if (title) {
            book.SetSheet(1);
            const QStringList sheet = BookRows(book, 3);
            // The rows are indexed directly up to 9, so a shorter title sheet has to stop the test
            // here.
            ASSERT_GE(sheet.size(), 10);
            EXPECT_EQ(sheet[3], QStringLiteral("|Форма по ОКУД|0310003"));
            EXPECT_EQ(sheet[7], QStringLiteral("ЖУРНАЛ"));
            EXPECT_EQ(sheet[8], QStringLiteral("регистрации приходных и расходных кассовых документов ") + orders);
            EXPECT_EQ(sheet[9], QStringLiteral("за I Квартал 2024 г."));
            // Makes the journal current again for the checks shared by both branches. When the
            // title sheet was deleted, the journal is the only sheet left and no switch is needed.
            book.SetSheet(2);
        }
        EXPECT_EQ(book.SheetName(book.Sheet()), QStringLiteral("Журнал"));
        // The row of 15 January stays ahead of that of 10 January, as they were added; the journal
        // does not sort by date. An order fills either the receipt or the expense column, and the
        // second row ends after its receipt because the cells behind it are empty.
        const QStringList expected = {
            QStringLiteral("ЖУРНАЛ РЕГИСТРАЦИИ ПРИХОДНЫХ И РАСХОДНЫХ КАССОВЫХ ОРДЕРОВ ") + orders,
            QStringLiteral("за I Квартал 2024 г."),
            QStringLiteral("Документ||От кого получено / кому выдано|Приход|Расход|КЭК"),
            QStringLiteral("дата|номер"),
            QStringLiteral("1|2|3|4|5|6"),
            QStringLiteral("15.01.2024|2|Иванов И.И.||РКО 2|212"),
            QStringLiteral("10.01.2024|1|Банк|ПКО 1"),
        };
        EXPECT_EQ(BookRows(book, 6), expected);
    }
}

TYPED_TEST(BudgetRegisters, ThePaymentOrderRegisterListsDocumentsTheirBreakdownAndTotals)
{
    // The same data is run twice, once through to the end and once with the break set before the
    // routine begins.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        this->Db->Clear();
        // The bank is added first because the account stores its id. The report is given only the
        // account's id and has to follow it to the bank's name and town for the payer line.
        const int bank = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.БАНКИ"),
                                          {{QStringLiteral("_DESCR_"), T("ПАО Сбербанк")}, {QStringLiteral("_TOWN_"), T("г. Москва")}});
        const int account = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                             {{QStringLiteral("_STHET_"), T("40702810900000000001")}, {QStringLiteral("_IDBANK_"), cds::Value(bank)}});
        auto report = this->Register(QStringLiteral("ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ"), QStringLiteral("РЕЕСТР_ПП"),
                                     {{QStringLiteral("_IDLS_"), cds::Value(account)}});
        report->ReportText2 = QStringLiteral("Платежные поручения");
        // What a row is follows from its fields: an empty КЭК marks a document and a filled one a
        // line of its breakdown. The number "ИТОГ" marks a total, over everything without a КЭК
        // and for one code with it. The totals are dated the 31st, later than both documents.
        const auto row = [](int day, const char* number, const char* kek, double sum, const char* p1 = "", const char* p2 = "",
                            const char* p3 = "") {
            return TFields{{QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 1, day))}, {QStringLiteral("_DOCNUM_"), T(number)},
                           {QStringLiteral("_CODEKEK_"), T(kek)},                        {QStringLiteral("_SUM_"), cds::Value(sum)},
                           {QStringLiteral("_NAZNPL1_"), T(p1)},                         {QStringLiteral("_NAZNPL2_"), T(p2)},
                           {QStringLiteral("_NAZNPL3_"), T(p3)}};
        };
        // written out of order: two documents, their breakdown, the totals by code and in all
        AddRows(*report, {row(12, "5", "", 300, "Оплата по счету$ № 7\r", "$ от 05.01.2024", "\r, НДС не облагается$"),
                          row(10, "3", "226", 150), row(31, "ИТОГ", "", 450), row(10, "3", "", 150, "Услуги связи"),
                          row(12, "5", "225", 300), row(31, "ИТОГ", "226", 150), row(31, "ИТОГ", "225", 300)});
        // what the book holds when the routine is through (a broken run shows no book)
        QStringList shown, read;
        // The book is read inside the routine, both directly and through the .xls file, while it
        // still exists. Broken is set before the fill, so the broken pass shows which rows are
        // written ahead of the first record.
        TDNReport::RegisterFillRoutine(QStringLiteral("FillPaymentOrderRegister"), [&](TDNReport& r) {
            r.Broken = broken;
            FillPaymentOrderRegister(r);
            shown = BookRows(*r.Book, 6);
            read = XlrdRows(*r.Book, this->Forms.path(), 6);
        });
        report->BuildReport(false);
        // Puts the real routine back, since the wrapper refers to locals of this loop pass and the
        // registry outlives them.
        RegisterBudgetRegisters();
        // Five rows are due even in the broken run: title, subtitle, period, payer and column
        // headings. The check also makes the index 3 below valid.
        ASSERT_GE(shown.size(), 5);
        // The payer line is checked by its beginning and its end only, leaving the account number
        // between them open. It is then replaced by a fixed text so that the whole list can be
        // compared.
        EXPECT_TRUE(shown[3].startsWith(QStringLiteral("Плательщик:|р/с № ")) && shown[3].endsWith(QStringLiteral(" в ПАО Сбербанк г. Москва")))
            << shown[3].toStdString();
        shown[3] = QStringLiteral("Плательщик:");
        QStringList expected = {QStringLiteral("РЕЕСТР ПЛАТЕЖНЫХ ПОРУЧЕНИЙ"), QStringLiteral("Платежные поручения"),
                                QStringLiteral("за I Квартал 2024 г."), QStringLiteral("Плательщик:"),
                                QStringLiteral("Дата|Номер|Получатель|КЭК|Сумма|Назначение платежа")};
        // After a break only the head is expected. A full run lists each document before its
        // breakdown, then the grand total of 450.00 before the totals for 225 and 226. The purpose
        // is joined from its three parts with no separator, and the "$" signs and carriage returns
        // drop out: "№ 7\r" and "$ от 05.01.2024" become "№ 7 от 05.01.2024".
        if (!broken)
            expected << QStringLiteral("10.01.2024|3|||150.00|Услуги связи") << QStringLiteral("|||226|150.00")
                     << QStringLiteral("12.01.2024|5|||300.00|Оплата по счету № 7 от 05.01.2024, НДС не облагается")
                     << QStringLiteral("|||225|300.00") << QStringLiteral("||Итого по реестру||450.00")
                     << QStringLiteral("||Итого по КЭК|225|300.00") << QStringLiteral("||Итого по КЭК|226|150.00") << QString()
                     << QStringLiteral("Руководитель||______________||Главный бухгалтер|______________");
        EXPECT_EQ(shown, expected);
        // The rows read from the .xls have not had their length checked, hence the guard before
        // the payer line is replaced there as well.
        if (read.size() > 3)
            read[3] = QStringLiteral("Плательщик:");
        EXPECT_EQ(read, expected);
    }
}

TYPED_TEST(BudgetRegisters, ATemplateWithoutTheColumnSectionsStillPrintsTheSheet)
{
    RegisterBudgetRegisters();
    // a sheet of the rows only: no column sections to leave out
    this->WriteTemplate(QStringLiteral("ОСВ_ЕПС_ПРОСТАЯ"), {
        {QStringLiteral("Заголовок"), {{QStringLiteral("Ведомость")}}},
        {QStringLiteral("Шапка"), {{QStringLiteral("Счет"), QStringLiteral("Код по плану")}}},
        {QStringLiteral("Таблица"), {{QStringLiteral("<_CODEACC_>"), QStringLiteral("<_CODE_>")}}},
        {QStringLiteral("Итог"), {{QString(), QStringLiteral("Итого")}}},
    });
    // Ties the report's key to the small template just written. The report is then constructed
    // directly, because the Register helper would bring in a template code of its own choosing.
    this->AddTemplateRow(QStringLiteral("ОТЧЕТ.ОСВ_ПО_ЕПС"), QStringLiteral("ОСВ_ЕПС_ПРОСТАЯ"));
    auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ОСВ_ПО_ЕПС"), QStringLiteral("Отчет"), 0, false);
    report->DataSet2->Edit();
    // All four flags are set on purpose: each asks to remove a column whose section this template
    // does not have, and the routine must pass over it without a message.
    for (const char* flag : {"_ISNOKOSGU_", "_ISNOSS_", "_ISNOIFIN_", "_ISNOKBK_"})
        report->DataSet2->SetFieldValue(QString::fromLatin1(flag), T("1"));
    report->DataSet2->Post();
    // The account is kept because of its turnover of 5.00, although the template has no column in
    // which to show it. The second row is the total, recognised by its type alone.
    AddRows(*report, {{{QStringLiteral("_TYPE_"), T("0")}, {QStringLiteral("_CODEACC_"), T("105.34")}, {QStringLiteral("_CODE_"), T("34")},
                       {QStringLiteral("_OBOROTDT_"), cds::Value(5.0)}},
                      {{QStringLiteral("_TYPE_"), T("1")}}});
    ASSERT_TRUE(report->BuildReport(false));
    ASSERT_NE(report->Book, nullptr);
    // The title comes from the template, but the captions do not: it says "Код по плану" and
    // "Итого", while the sheet must show "Код" and "ВСЕГО".
    EXPECT_EQ(BookRows(*report->Book, 3),
              (QStringList{QStringLiteral("Ведомость"), QStringLiteral("Счет|Код"), QStringLiteral("105.34|34"), QStringLiteral("|ВСЕГО")}));
    const QStringList messages = this->TakeMessages();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}
