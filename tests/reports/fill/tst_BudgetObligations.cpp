// Budget obligations and estimates on both storages with the program's templates: the execution of
// limits in both forms (nested subtotals, totals per run of codes, an empty table), the journal of
// obligations with its payment notes, divisions and page header, the card of limits, the control
// sheet's numbering, the estimate by parts and the report on its execution over the sheets of the
// parts printed. Read back from the book and, written as .xls, by xlrd.

#include "tLedgerSheets.h"

#include "reports/fill/uBudgetObligations.h"

using namespace tReports;

namespace {

// Literals in the source are UTF-8, so Cyrillic and plain digits take the same path into a text
// field. Codes such as "0702" stay text, which keeps their leading zero.
cds::Value ObText(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

// The suite is instantiated once per storage type. Because the base class depends on B, its
// members are reached through this-> in the helper and in the tests.
template <typename B>
class BudgetObligations : public TLedgerSuite<B::value>
{
protected:
    // Builds a report whose template code is derived from its key: the six characters of "ОТЧЕТ."
    // are cut off, so "ОТЧЕТ.СМЕТА" gives "СМЕТА". The three keys listed would still be too long
    // after that cut ("ЖУРНАЛ_РЕГИСТРАЦИИ_БО" has 21 characters), so they take a shorter code from
    // the table.
    std::unique_ptr<TDNReport> Sheet(const QString& key, const TFields& params = {})
    {
        // Each call registers the real fill routines again. A test that replaces one must
        // therefore do so after calling Sheet, or its replacement is overwritten.
        RegisterBudgetObligations();
        // the templates' codes (at most 20 characters)
        static const QHash<QString, QString> codes = {{QStringLiteral("ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"), QStringLiteral("ЖУРНАЛ_БО")},
                                                      {QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО"), QStringLiteral("КОНТРОЛЬ_БО")},
                                                      {QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ"), QStringLiteral("ИСПОЛНЕНИЕ_ЛБО_СПЕЦ")}};
        return this->ReportWith(key, codes.value(key, key.mid(QStringLiteral("ОТЧЕТ.").size())), params);
    }
};
// Runs the tests below once for each type in LedgerStorages, so their expectations have to hold on
// every storage alike.
TYPED_TEST_SUITE(BudgetObligations, LedgerStorages);

// One row of limits whose amounts are all multiples of base, in the proportions ObAmounts prints.
// Only the КВР and the КОСГУ detail vary between rows. The detail is joined to the code 241 on the
// sheet: "01" prints as 241.01, an empty one as 241.
TFields ObLimit(const char* kvr, const char* kosgu, double base)
{
    return {{QStringLiteral("_CODEPPP_"), ObText("075")},     {QStringLiteral("_CODEFKR_"), ObText("0702")},
            {QStringLiteral("_CODECS_"), ObText("4219900")},  {QStringLiteral("_CODEKVR_"), ObText(kvr)},
            {QStringLiteral("_CODEEKR_"), ObText("241")},     {QStringLiteral("_CODEDKOSG_"), ObText(kosgu)},
            {QStringLiteral("_CODEDKBK_"), ObText("01")},     {QStringLiteral("_SUMLBOG_"), cds::Value(100 * base)},
            {QStringLiteral("_SUMLBOM_"), cds::Value(50 * base)}, {QStringLiteral("_SUMFINDT_"), cds::Value(10 * base)},
            {QStringLiteral("_SUMFINCT_"), cds::Value(0.0)},      {QStringLiteral("_SUMCRCT_"), cds::Value(5 * base)},
            {QStringLiteral("_SUMCRDT_"), cds::Value(0.0)},       {QStringLiteral("_SUMBO_"), cds::Value(20 * base)},
            {QStringLiteral("_SALDOFIN_"), cds::Value(base)}};
}

// The eight amount cells expected for a row of ObLimit, in column order: base 2 gives 200.00,
// 100.00, 20.00, 0.00, 10.00, 0.00, 40.00 and 2.00. Since the amounts are linear in base, rows of
// base 1 and 2 together must equal ObAmounts(3). A factor changed here has to change in ObLimit
// too.
QString ObAmounts(double base)
{
    QStringList cells;
    for (double k : {100, 50, 10, 0, 5, 0, 20, 1})
        cells << QString::number(k * base, 'f', 2);
    return cells.join(QLatin1Char('|'));
}

}  // namespace

// One ППП, ФКР and КЦСР with two КВР codes: the special form totals each КВР group and the whole;
// the general form one line per run of codes and the whole; an empty table only the closing totals.
TYPED_TEST(BudgetObligations, TheExecutionOfLimitsTotalsItsGroupsByForm)
{
    const QString head = QStringLiteral("075|0702|4219900");
    // Each expected line has five code cells and eight amounts. The special form names the КВР in
    // the label and leaves the other four code cells blank, while the general form repeats the
    // codes of the run beside "Итого". With no rows the general form still prints one such line
    // with blank codes and zeros before "Всего".
    const struct
    {
        const char* Key;
        bool Rows;
        QStringList Expected;   // after the six head rows
    } cases[] = {
        {"ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ", true,
         {head + QStringLiteral("|611|241|") + ObAmounts(1), QStringLiteral("Итого по КВР 611|||||") + ObAmounts(1),
          head + QStringLiteral("|612|241.01|") + ObAmounts(2), QStringLiteral("Итого по КВР 612|||||") + ObAmounts(2),
          QStringLiteral("Всего|||||") + ObAmounts(3)}},
        {"ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ", true,
         {head + QStringLiteral("|611|241|") + ObAmounts(1), QStringLiteral("Итого|075|0702|4219900|611|") + ObAmounts(1),
          head + QStringLiteral("|612|241.01|") + ObAmounts(2), QStringLiteral("Итого|075|0702|4219900|612|") + ObAmounts(2),
          QStringLiteral("Всего|||||") + ObAmounts(3)}},
        {"ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ", false, {QStringLiteral("Всего|||||") + ObAmounts(0)}},
        {"ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ", false, {QStringLiteral("Итого|||||") + ObAmounts(0), QStringLiteral("Всего|||||") + ObAmounts(0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + (c.Rows ? " rows" : " empty"));
        // The cases share one database within the test, so rows left by the case before would be
        // added to this one's totals.
        this->Db->Clear();
        auto report = this->Sheet(QString::fromUtf8(c.Key));
        // These texts are set by hand because no parameter form runs here. With them the third row
        // names the treasury; the last report of this test leaves them out and gets the bank's
        // wording instead.
        report->ReportText1 = QStringLiteral("Казначейство");
        report->ReportText2 = QStringLiteral("Казначейство");
        if (c.Rows)
            AddRows(*report, {ObLimit("611", "", 1), ObLimit("612", "01", 2)});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        // Both keys lead to the same routine, so the two forms differ inside it and not by
        // registration.
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillObligationLimitExecution"));
        const QStringList rows = BookRows(*report->Book, 13);
        // Guards the direct index below. The shortest sheet has six head rows, one total, a blank
        // row and the signature row, which makes nine.
        ASSERT_GT(rows.size(), 8);
        EXPECT_EQ(rows[2], QStringLiteral("по лицевому счету в органе Федерального казначейства"));
        // the detail of the budget code is shown only when asked for
        EXPECT_EQ(rows.mid(6, c.Expected.size()), c.Expected) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 13).mid(6, c.Expected.size()), c.Expected);
        // One blank row separates the last total from the signature, hence the extra 1. Only the
        // first cell is compared, as the rest of the signature row is not under test.
        EXPECT_EQ(rows.value(6 + int(c.Expected.size()) + 1).section(QLatin1Char('|'), 0, 0), QStringLiteral("Исполнитель"));
    }
    // with the detail of the budget code asked for, it follows the КЦСР
    this->Db->Clear();
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ"), {{QStringLiteral("_ISDETKBK_"), ObText("1")}});
    AddRows(*report, {ObLimit("611", "", 1)});
    ASSERT_TRUE(report->BuildReport(false));
    // without its parameter form the report prints the bank's sections
    EXPECT_EQ(BookRows(*report->Book, 13).value(2), QStringLiteral("по расчетному счету в кредитной организации"));
    // The КЦСР 4219900 and the detail 01 are printed as one code without a separator, 421990001,
    // whereas the КОСГУ detail is set off by a dot.
    EXPECT_EQ(BookRows(*report->Book, 13).value(6), QStringLiteral("075|0702|421990001|611|241|") + ObAmounts(1));
}

TYPED_TEST(BudgetObligations, TheJournalNotesThePaymentsAndTheRestOfEachObligation)
{
    // With this general setting on, the title and the page header speak of budget obligations. The
    // next test leaves it unset and expects the title without that word.
    this->Shell.General[QStringLiteral("_ISBT_")] = QStringLiteral("1");
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"), {{QStringLiteral("_ISRAZV_"), ObText("1")}});
    report->ReportText2 = QStringLiteral("ГБУ Школа № 1");
    // One registered obligation. The date in _EDATE_ is filled for every row but reaches the sheet
    // only when the obligation is paid in full: 1000 of 1000 prints 03.02.2024, while 400 of 1000
    // leaves the cell blank. The chunk loop always writes all fifteen note fields, and those past
    // the end of the text get an empty string.
    const auto obligation = [](int division, int day, const char* number, double sum, double paid, const QString& notes) {
        TFields row = {{QStringLiteral("_IDPODR_"), cds::Value(division)}, {QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 1, day))},
                       {QStringLiteral("_DOCNUM_"), ObText(number)},            {QStringLiteral("_IDACC_"), cds::Value(int(Acc51))},
                       {QStringLiteral("_CODEKBK_"), ObText("07020000000000000")}, {QStringLiteral("_SUM_"), cds::Value(sum)},
                       {QStringLiteral("_SUMISP_"), cds::Value(paid)},     {QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 2, day))}};
        // the notes text cut into chunks of 250 characters
        for (int n = 1; n <= 15; ++n)
            row.push_back({QStringLiteral("_PRIM") + QString::number(n) + QLatin1Char('_'), cds::Value(notes.mid((n - 1) * 250, 250))});
        return row;
    };
    // as the parameter form writes them: a line feed, then a line per payment
    QString many;
    // The day is i % 28 + 1, which stays a valid January day: i = 27 gives 28, i = 28 starts again
    // at 01 and i = 45 gives 18. Each line takes 14 characters, so the 630 in all fill two chunks
    // and part of a third. The cuts fall inside lines, and the notes come out whole only if the
    // chunks are joined before they are split into lines.
    for (int i = 1; i <= 45; ++i)
        many += QStringLiteral("\n%1.01.24-1.00").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    // The rows are added out of order, yet the journal must print division 1 before division 2
    // and, within a division, the earlier date first. The four cover the note forms: nothing paid,
    // paid in full, paid in part, and too many payments for one row.
    AddRows(*report, {obligation(2, 5, "4", 500, 0, QString()),
                      obligation(1, 3, "2", 1000, 1000, QStringLiteral("\n03.01.24-1000.00")),
                      obligation(1, 2, "1", 1000, 400, QStringLiteral("\n10.01.24-150.00\n15.01.24-250.00")),
                      obligation(2, 6, "5", 45, 45, many)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // The codes are those of an Excel header: &R puts the text on the right, &8 sets the font
    // size, &P and &N are the page number and the page count.
    EXPECT_EQ(report->Book->GetPageSetup().Header,
              QStringLiteral("&R&8ГБУ Школа № 1, Журнал регистрации бюджетных обязательств, лист &P листов &N"));
    const QStringList rows = BookRows(*report->Book, 8);
    QStringList table;
    // Keeps the rows that matter and drops headings and division lines. An obligation is
    // recognised by the leading zero of its date, so the days used above must stay below 10. The
    // signature row is cut to its first word because its other cells are not compared.
    for (const QString& row : rows)
        if (row.startsWith(QStringLiteral("0")) || row.startsWith(QStringLiteral("ЖУРНАЛ")))
            table << row;
        else if (row.startsWith(QStringLiteral("Исполнитель")))
            table << QStringLiteral("Исполнитель");
    // The first block of the long notes. The line saying how much was paid counts as one of the
    // 45, so only 44 payments fit and the loop stops there; the 45th goes to the next row.
    QString fortyFive = QStringLiteral("\nОплачено 45.00 руб., в т.ч.\n");
    for (int i = 1; i <= 44; ++i)
        fortyFive += QStringLiteral("%1.01.24-1.00\n").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
    // An obligation paid in part shows the payments and then the rest, 1000 - 400 = 600. One paid
    // in full has no line for the rest, and an unpaid one has nothing but that line.
    const QStringList expected = {
        QStringLiteral("ЖУРНАЛ РЕГИСТРАЦИИ БЮДЖЕТНЫХ ОБЯЗАТЕЛЬСТВ"),
        QStringLiteral("02.01.2024|1|07020000000000000|51|1000.00|400.00||\nОплачено 400.00 руб., в т.ч.\n10.01.24-150.00\n"
                       "15.01.24-250.00\nОстаток 600.00 руб.\n"),
        QStringLiteral("03.01.2024|2|07020000000000000|51|1000.00|1000.00|03.02.2024|\nОплачено 1000.00 руб., в т.ч.\n03.01.24-1000.00\n"),
        QStringLiteral("Исполнитель"),
        QStringLiteral("05.01.2024|4|07020000000000000|51|500.00|0.00||\nОстаток 500.00 руб.\n"),
        // 46 lines of notes: a block of 45 on its row, the last line on the next
        QStringLiteral("06.01.2024|5|07020000000000000|51|45.00|45.00|06.02.2024|") + fortyFive,
        QStringLiteral("Исполнитель"),
    };
    // The table holds one row more than the expected list, the continuation of the long notes at
    // index 6. The rows before it are compared index by index, and the closing signature at index
    // 7 matches entry 6 of the list.
    EXPECT_EQ(table.mid(0, 4), expected.mid(0, 4)) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(table.value(4), expected[4]);
    EXPECT_EQ(table.value(5), expected[5]);
    // The continuation row repeats the date and number of its obligation. Its two line feeds
    // enclose a single payment, the 45th.
    EXPECT_TRUE(table.value(6).startsWith(QStringLiteral("06.01.2024|5|"))) << table.value(6).toStdString();
    EXPECT_EQ(table.value(6).count(QLatin1Char('\n')), 2);
    EXPECT_EQ(table.value(7), expected[6]);
    // the second division begins on a page of its own
    EXPECT_GT(report->Book->NextRowPageBreak(0), 0);
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8), rows);
}

TYPED_TEST(BudgetObligations, TheJournalOfAnOrganisationAndABreak)
{
    // The report must be created first: Sheet registers the real routine, and the wrapper below
    // then takes its place.
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"));
    AddRows(*report, {{{QStringLiteral("_IDPODR_"), cds::Value(1)}, {QStringLiteral("_SUM_"), cds::Value(5.0)}}});
    QStringList seen;
    // The wrapper lets the test look at the book from within the build. It fills the journal
    // normally and records it, then sets Broken, moves back to row 0 and runs the same routine
    // again, so a fill that meets the break from its first row is exercised too. What is asserted
    // later comes from the first pass.
    TDNReport::RegisterFillRoutine(QStringLiteral("FillObligationRegistrationJournal"), [&](TDNReport& r) {
        FillObligationRegistrationJournal(r);
        seen = BookRows(*r.Book, 8);
        r.Broken = true;
        r.Book->CurrentRow = 0;
        FillObligationRegistrationJournal(r);
    });
    report->BuildReport(false);
    // The registry is static and outlives the test, while the wrapper refers to the local variable
    // seen. Registering again puts the real routine back before that variable goes out of scope.
    RegisterBudgetObligations();
    ASSERT_GE(seen.size(), 4);
    EXPECT_EQ(seen.first(), QStringLiteral("ЖУРНАЛ РЕГИСТРАЦИИ ОБЯЗАТЕЛЬСТВ"));
    EXPECT_EQ(seen.last().section(QLatin1Char('|'), 0, 0), QStringLiteral("Исполнитель"));
    // The row has no paid amount at all, so the whole sum of 5.00 is reported as the rest.
    EXPECT_TRUE(seen.join(QLatin1Char('\n')).contains(QStringLiteral("\nОстаток 5.00 руб.\n")));
}

TYPED_TEST(BudgetObligations, TheCardOfLimitsAndTheControlSheet)
{
    auto card = this->Sheet(QStringLiteral("ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО"));
    const auto limit = [](const char* kbk, const char* account, const char* kosgu, double year, double month) {
        return TFields{{QStringLiteral("_CODEKBK_"), ObText(kbk)},     {QStringLiteral("_CODEACC_"), ObText(account)},
                       {QStringLiteral("_CODEKOSGU_"), ObText(kosgu)}, {QStringLiteral("_SUMG_"), cds::Value(year)},
                       {QStringLiteral("_SUMM_"), cds::Value(month)}};
    };
    // Entered with КОСГУ 226 before 225; the card must list them by code. The totals are 1200 +
    // 2400 = 3600 for the year and 100 + 200 = 300 for the month.
    AddRows(*card, {limit("07020000000000000", "501.13", "226", 1200, 100), limit("07020000000000000", "501.13", "225", 2400, 200)});
    ASSERT_TRUE(card->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    QStringList rows = BookRows(*card->Book, 4);
    const QStringList expected = {QStringLiteral("07020000000000000.501.13.225|2400.00|200.00"),
                                  QStringLiteral("07020000000000000.501.13.226|1200.00|100.00"), QStringLiteral("Итого|3600.00|300.00")};
    // Finding the first expected line avoids depending on the height of the heading. A missing
    // line gives -1, and the check for more than 0 catches that as well as a table without any
    // heading above it.
    const int at = int(rows.indexOf(expected[0]));
    ASSERT_GT(at, 0) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows.mid(at, 3), expected);
    EXPECT_EQ(XlrdRows(*card->Book, this->Forms.path(), 4).mid(at, 3), expected);

    this->Db->Clear();
    auto sheet = this->Sheet(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО"));
    const auto control = [](const char* kosgu, const char* type, const char* detail, const char* number, double bo) {
        return TFields{{QStringLiteral("_CODEKBK_"), ObText("0702")},     {QStringLiteral("_CODEKOSGU_"), ObText(kosgu)},
                       {QStringLiteral("_TYPE_"), ObText(type)},          {QStringLiteral("_CODDKOSGU_"), ObText(detail)},
                       {QStringLiteral("_NUMBO_"), ObText(number)},       {QStringLiteral("_SUMBO_"), cds::Value(bo)}};
    };
    // The type decides what becomes of a row: "1" is a numbered line, "2" the total of its КОСГУ,
    // "0" is not printed. The total of 225 is 10 + 20 = 30, so the hidden 99 must not enter it.
    AddRows(*sheet, {control("225", "2", "", "", 30), control("225", "1", "02", "Б-2", 20), control("225", "1", "01", "Б-1", 10),
                     control("225", "0", "00", "скрыта", 99), control("226", "1", "01", "Б-3", 5), control("226", "2", "", "", 5)});
    ASSERT_TRUE(sheet->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    rows = BookRows(*sheet->Book, 8);
    // The numbering restarts with each КОСГУ: 1 and 2 under 225, then 1 again under 226. A total
    // carries "Итого" in place of a number.
    const QStringList controlRows = {QStringLiteral("1|0702|225|01|Б-1|0.00|10.00|0.00"), QStringLiteral("2|0702|225|02|Б-2|0.00|20.00|0.00"),
                                     QStringLiteral("Итого|0702|225|||0.00|30.00|0.00"), QStringLiteral("1|0702|226|01|Б-3|0.00|5.00|0.00"),
                                     QStringLiteral("Итого|0702|226|||0.00|5.00|0.00")};
    EXPECT_EQ(rows.mid(rows.size() - 5), controlRows);
    EXPECT_FALSE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("скрыта")));
}

TYPED_TEST(BudgetObligations, TheEstimatePrintsItsPartsWithTheirTotals)
{
    // The year in the heading comes from this end date: 31.12.2024 prints as "на 2024 год".
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.СМЕТА"), {{QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 12, 31))}});
    const auto row = [](const char* type, double sum) { return TFields{{QStringLiteral("_TYPE_"), ObText(type)}, {QStringLiteral("_SUM_"), cds::Value(sum)}}; };
    // The row of type 0 stands above the first part with neither heading nor total of its own.
    // Part 1 adds up to 100 + 50 = 150 and part 2 to its only row, 30.
    AddRows(*report, {row("0", 7), row("1", 100), row("1", 50), row("2", 30)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 4);
    EXPECT_TRUE(rows.contains(QStringLiteral("на 2024 год")));
    const int at = int(rows.indexOf(QStringLiteral("|||7.00")));
    ASSERT_GT(at, 0) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows.mid(at, 8), (QStringList{QStringLiteral("|||7.00"), QStringLiteral("Раздел 1. Доходы"), QStringLiteral("|||100.00"),
                                            QStringLiteral("|||50.00"), QStringLiteral("Итого по разделу 1|||150.00"),
                                            QStringLiteral("Раздел 2. Поступления источников финансирования дефицита бюджета"), QStringLiteral("|||30.00"),
                                            QStringLiteral("Итого по разделу 2|||30.00")}));
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 4), rows);
}

TYPED_TEST(BudgetObligations, TheExecutionOfTheEstimateKeepsTheSheetsOfThePartsPrinted)
{
    const struct
    {
        // The flags set to "1" in the parameters, one for each part to be printed; parts not named
        // here must leave no sheet behind.
        std::vector<const char*> Flags;
        QStringList Sheets;
    } cases[] = {
        {{"_ISRASHOD_"}, {QStringLiteral("Расходы")}},
        {{"_ISDOHOD_", "_ISRASHOD_", "_ISPIF_", "_ISVIF_"},
         {QStringLiteral("Доходы"), QStringLiteral("Расходы"), QStringLiteral("Поступление ИФ ДБ"), QStringLiteral("Выбытие ИФ ДБ")}},
        {{"_ISDOHOD_", "_ISVIF_"}, {QStringLiteral("Доходы"), QStringLiteral("Выбытие ИФ ДБ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sheets.join(QLatin1Char(',')).toStdString());
        this->Db->Clear();
        TFields params;
        for (const char* flag : c.Flags)
            params.push_back({QString::fromLatin1(flag), ObText("1")});
        auto report = this->Sheet(QStringLiteral("ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ"), params);
        std::vector<TFields> rows;
        // Rows of all four types are written in every case, so an unwanted sheet has to go even
        // though it has data. The amounts carry the type in their leading digits: type 2 gets
        // estimates 201 and 202 and cash 21 and 22. Both are stored as text, yet must still be
        // summed as numbers.
        for (int type = 1; type <= 4; ++type)
            for (int i = 1; i <= 2; ++i)
                rows.push_back({{QStringLiteral("_TYPE_"), cds::Value(QString::number(type))},
                                {QStringLiteral("_SMETA_"), cds::Value(QString::number(100 * type + i))},
                                {QStringLiteral("_KASSA_"), cds::Value(QString::number(10 * type + i))},
                                {QStringLiteral("_DEBETOR_"), cds::Value(double(i))}});
        AddRows(*report, rows);
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        DnF1Book& book = *report->Book;
        QStringList names;
        for (int s = 1; s <= book.NumSheets(); ++s)
            names << book.SheetName(s);
        EXPECT_EQ(names, c.Sheets);
        // each sheet ends with its part's totals: the sums of its two rows
        for (int s = 1; s <= book.NumSheets(); ++s) {
            // The type is found from the sheet's name, not its position, since removed sheets
            // shift the others. With only income and the last part printed, sheet 2 is type 4, and
            // its totals are 803.00 and 83.00.
            const int type = int(QStringList{QStringLiteral("Доходы"), QStringLiteral("Расходы"), QStringLiteral("Поступление ИФ ДБ"),
                                             QStringLiteral("Выбытие ИФ ДБ")}
                                     .indexOf(names[s - 1])) + 1;
            // BookRows has no sheet argument, so the sheet is chosen on the book first. The sheets
            // of the book count from 1, those passed to XlrdRows from 0, hence s - 1 below.
            book.SetSheet(s);
            // Two rows give 2 * 100 * type + (1 + 2) for the estimate and 2 * 10 * type + 3 for
            // the cash: 403.00 and 43.00 for type 2. The 3.00 is the sum of _DEBETOR_, 1 + 2.
            const QString total = QStringLiteral("Итого по разделу||%1|%2|0.00|3.00|0.00|0.00|0.00")
                                      .arg(QString::number(200 * type + 3, 'f', 2), QString::number(20 * type + 3, 'f', 2));
            EXPECT_EQ(BookRows(book, 9).last(), total);
            EXPECT_EQ(XlrdRows(book, this->Forms.path(), 9, s - 1).last(), total);
        }
    }
}
