// Lists of budget institutions on both storages with the program's templates: the contracts' execution
// by the chosen grouping levels (running balances, gross and netted totals), the children's attendance
// sheet (groups and children marked deleted left out), the purchase register in
// both layouts (counterparty and source lines only when chosen, numbering, totals = sums of the rows),
// the children's settlement sheet with and without its rows, and the imported payment documents and
// account statements (institution and account lines by the heading, totals). Book and xlrd read-back.

#include "tLedgerSheets.h"

#include "reports/fill/uInstitutionSheets.h"

#include <QRegularExpression>

using namespace tReports;

namespace {

// Decodes the literal as UTF-8, so the tables of cases can hold Cyrillic text as plain char
// pointers and turn it into field values here.
cds::Value InstText(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

// Typed by storage: the suite runs once for each type in LedgerStorages and hands its value to
// TLedgerSuite. The base depends on the template parameter, so inherited members are reached
// through this->.
template <typename B>
class InstitutionSheets : public TLedgerSuite<B::value>
{
protected:
    // Registers the fill routines before the report is created, so a test needs no set-up of its
    // own. The key, the template's code and the parameter fields go unchanged to ReportWith.
    std::unique_ptr<TDNReport> Sheet(const QString& key, const QString& code, const TFields& params = {})
    {
        RegisterInstitutionSheets();
        return this->ReportWith(key, code, params);
    }
};
TYPED_TEST_SUITE(InstitutionSheets, LedgerStorages);

}  // namespace

// Builds both layouts from the same two rows. What differs is the key, the template and whether a
// counterparty and a source of finance are passed, so the heading lines and the last column are
// checked both present and absent.
TYPED_TEST(InstitutionSheets, ThePurchaseRegisterNumbersItsRowsAndTotalsThem)
{
    const struct
    {
        const char* Key;
        const char* Code;
        bool Chosen;   // a counterparty and a source of finance in the parameters
    } cases[] = {{"ОТЧЕТ.РЕЕСТР_ЗАКУПОК", "РЕЕСТР_ЗАКУПОК", false}, {"ОТЧЕТ.РЕЕСТР_ЗАКУПОК_ТАРЕН", "РЕЕСТР_ЗАКУПОК_ТАРЕН", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // Both cases run inside one test on one database, so rows left by the first would mix into
        // the second.
        this->Db->Clear();
        // The report rows carry only the id returned here. The name expected in their seventh cell
        // must therefore be looked up in the counterparties' book.
        const int supplier = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("_DESCR_"), InstText("ООО Поставщик")}});
        TFields params;
        if (c.Chosen)
            params = {{QStringLiteral("_IDKAG_"), cds::Value(supplier)}, {QStringLiteral("_IFIN_"), InstText("ВБ")}};
        auto report = this->Sheet(QString::fromUtf8(c.Key), QString::fromUtf8(c.Code), params);
        // The amount is derived from quantity and price: 10 × 250 = 2500 and 2 × 1800 = 3600,
        // which gives the 6100.00 of the total line. The paid sum is passed separately, so the two
        // totals can differ (6100.00 against 2500.00).
        const auto row = [supplier](int day, const char* what, double count, double price, double paid) {
            return TFields{{QStringLiteral("_DATEZ_"), cds::Value(QDate(2024, 2, day))}, {QStringLiteral("_NOMDESCR_"), InstText(what)},
                           {QStringLiteral("_COL_"), cds::Value(count)},                   {QStringLiteral("_SUMED_"), cds::Value(price)},
                           {QStringLiteral("_SUM_"), cds::Value(count * price)},          {QStringLiteral("_SUMOPL_"), cds::Value(paid)},
                           {QStringLiteral("_IDKAG_"), cds::Value(supplier)},             {QStringLiteral("_DOCNUM_"), InstText("17")},
                           {QStringLiteral("_DOGDATE_"), cds::Value(QDate(2024, 1, 20))}};
        };
        AddRows(*report, {row(3, "Бумага", 10, 250, 2500), row(5, "Картридж", 2, 1800, 0)});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList rows = BookRows(*report->Book, 9);
        const QString text = rows.join(QLatin1Char('\n'));
        EXPECT_EQ(text.contains(QStringLiteral("Поставщик||ООО Поставщик")), c.Chosen) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Источник финансирования")), c.Chosen);
        // The contract's number and date are in the rows of both cases, but only the second layout
        // has a column for them. It is put together from _DOCNUM_ and _DOGDATE_.
        const QString last = c.Chosen ? QStringLiteral("17 от 20.01.2024") : QString();
        QStringList expected = {QStringLiteral("1|03.02.2024|Бумага|10.000|250.00|2500.00|ООО Поставщик|2500.00"),
                                QStringLiteral("2|05.02.2024|Картридж|2.000|1800.00|3600.00|ООО Поставщик|0.00"),
                                QStringLiteral("Итого|||||6100.00||2500.00")};
        // Only the two purchase lines get the contract cell; the total line ends with the paid sum
        // in both layouts.
        if (!last.isEmpty())
            for (int i = 0; i < 2; ++i)
                expected[i] += u'|' + last;
        // indexOf gives -1 when the first line differs in any cell. The assertion then stops the
        // test with the whole sheet printed, before the index is used to cut out rows.
        const int at = int(rows.indexOf(expected[0]));
        ASSERT_GT(at, 0) << text.toStdString();
        EXPECT_EQ(rows.mid(at, 3), expected);
        // xlrd shows every number with two decimals
        QStringList shown = expected;
        // Only the quantities have three decimals, and the patterns are fitted to these two:
        // "10.000|" ends in "0.000|" and becomes "10.00|", "2.000|" becomes "2.00|". A new row
        // whose quantity ends in another digit needs its own replacement.
        shown.replaceInStrings(QStringLiteral("0.000|"), QStringLiteral("0.00|")).replaceInStrings(QStringLiteral("2.000|"), QStringLiteral("2.00|"));
        // Uses the index found in the book, so it also checks that both readers place the lines at
        // the same row.
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 9).mid(at, 3), shown);
        EXPECT_EQ(rows.last().section(QLatin1Char('|'), 0, 0), QStringLiteral("Исполнитель"));
        EXPECT_EQ(report->Book->GetValue(QStringLiteral("Исполнитель")).toString(), QStringLiteral("Иванов"));
    }
}

// Runs the same two children with and without their rows. The total line must be identical in both
// runs, which shows that hiding the rows does not take their amounts out of the sums.
TYPED_TEST(InstitutionSheets, TheSettlementSheetTotalsEveryChildWithOrWithoutItsRow)
{
    for (const bool detail : {true, false}) {
        SCOPED_TRACE(detail);
        this->Db->Clear();
        auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ"), QStringLiteral("РАСЧЕТЫ_ДЕТИ"),
                                  {{QStringLiteral("_ISDETY_"), InstText(detail ? "1" : "0")}});
        report->ReportText1 = QStringLiteral("07020000000000130");
        report->ReportText2 = QStringLiteral("205.31");
        // Every amount follows from the base and the balances agree: opening debit + debit
        // turnover - credit turnover = closing debit. For base 100 that is 100 + 300 - 200 = 200.
        const auto child = [](const char* code, const char* name, double base) {
            return TFields{{QStringLiteral("_CODEKAG_"), InstText(code)},        {QStringLiteral("_DESCR_"), InstText(name)},
                           {QStringLiteral("_BSALDODT_"), cds::Value(base)},     {QStringLiteral("_BSALDOCT_"), cds::Value(0.0)},
                           {QStringLiteral("_OBOROTDT_"), cds::Value(3 * base)}, {QStringLiteral("_OBOROTCT_"), cds::Value(2 * base)},
                           {QStringLiteral("_ESALDODT_"), cds::Value(2 * base)}, {QStringLiteral("_ESALDOCT_"), cds::Value(0.0)}};
        };
        AddRows(*report, {child("001", "Петров Петя", 100), child("002", "Сидорова Маша", 50)});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList rows = BookRows(*report->Book, 9);
        EXPECT_TRUE(rows.contains(QStringLiteral("КБК||07020000000000130")));
        EXPECT_TRUE(rows.contains(QStringLiteral("Счет||205.31")));
        // Sums over bases 100 and 50: opening 150, turnovers 450 and 300, closing 300; both credit
        // balances stay zero.
        const QString total = QStringLiteral("Итого|||150.00|0.00|450.00|300.00|300.00|0.00");
        const int at = int(rows.indexOf(total));
        ASSERT_GT(at, 0) << rows.join(QLatin1Char('\n')).toStdString();
        // The total's position depends on the flag, so the check looks upwards from it: the two
        // numbered children directly above, or else the last row of the table's head with nothing
        // in between.
        if (detail)
            EXPECT_EQ(rows.mid(at - 2, 2), (QStringList{QStringLiteral("1|001|Петров Петя|100.00|0.00|300.00|200.00|200.00|0.00"),
                                                        QStringLiteral("2|002|Сидорова Маша|50.00|0.00|150.00|100.00|100.00|0.00")}));
        else
            EXPECT_EQ(rows.value(at - 1), QStringLiteral("|||дебет|кредит|||дебет|кредит"));
        // value() returns an empty string past the end, so a shorter sheet fails the comparison
        // instead of breaking the run.
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 9).value(at), total);
    }
}

TYPED_TEST(InstitutionSheets, TheImportedDocumentsNameTheInstitutionAndTotalTheirRows)
{
    const struct
    {
        const char* Key;
        const char* Code;
        // Both the input and the expected first row. The first two cases differ in this text
        // alone, so it is the account in brackets that decides whether the account line appears.
        const char* Heading;
        bool Institution, Account;
        const char* Total;
    } cases[] = {
        {"ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ", "ДИ_ПЛАТЕЖИ", "Платежные документы: Школа № 5 (03123456789)", true, true, "Итого|||||300.00"},
        {"ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ", "ДИ_ПЛАТЕЖИ", "Платежные документы: Школа № 5", true, false, "Итого|||||300.00"},
        {"ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", "ДИ_СПРАВКА_ЛС", "Сводный отчет (все учреждения)", false, false, "Итого|||30.00|20.00|15.00|3.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Heading);
        this->Db->Clear();
        // The account parameter is the same in all the cases, including those that expect no
        // account line; the parameter alone must not bring it out.
        auto report = this->Sheet(QString::fromUtf8(c.Key), QString::fromUtf8(c.Code), {{QStringLiteral("_LS_"), InstText("03123456789")}});
        report->ReportText1 = QString::fromUtf8(c.Heading);
        // Each row fills the fields of both templates, so one loop serves all cases. Over i = 1
        // and 2 the payments give 100 + 200 = 300, and the statement's columns 30, 20 (6.67 +
        // 13.33), 15 and 3.
        for (int i = 1; i <= 2; ++i)
            AddRows(*report, {{{QStringLiteral("_NPP_"), cds::Value(i)}, {QStringLiteral("_PSUM_"), cds::Value(100.0 * i)},
                               {QStringLiteral("_SUMPLAN_"), cds::Value(10.0 * i)}, {QStringLiteral("_SUMFIN_"), cds::Value(20.0 * i / 3)},
                               {QStringLiteral("_SUMKR_"), cds::Value(5.0 * i)}, {QStringLiteral("_SUMKRVOST_"), cds::Value(1.0 * i)},
                               {QStringLiteral("_PDATE_"), cds::Value(QDate(2024, 3, i))}, {QStringLiteral("_PNUM_"), cds::Value(QString::number(i))}}});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList rows = BookRows(*report->Book, 7);
        EXPECT_EQ(rows.first(), QString::fromUtf8(c.Heading));
        const QString text = rows.join(QLatin1Char('\n'));
        // Contains on the list compares whole rows, so the word inside a heading does not count.
        // The account line below is searched in the joined text instead, where the leading line
        // break ties it to the start of a row.
        EXPECT_EQ(rows.contains(QStringLiteral("Учреждение")), c.Institution) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("\nЛицевой счет||03123456789")), c.Account);
        EXPECT_TRUE(rows.contains(QString::fromUtf8(c.Total))) << text.toStdString();
        EXPECT_TRUE(XlrdRows(*report->Book, this->Forms.path(), 7).contains(QString::fromUtf8(c.Total)));
    }
}

TYPED_TEST(InstitutionSheets, TheContractExecutionGroupsByTheChosenLevels)
{
    // Opening balances are zero, so a line's balance comes from done and paid alone: 300 - 200
    // puts 100 in the last column, while 0 - 50 puts 50 in the column before it.
    const auto row = [](const char* party, const char* contract, const char* period, double plan, double done, double paid) {
        return TFields{{QStringLiteral("_NAME1_"), InstText(party)},     {QStringLiteral("_NAME2_"), InstText(contract)},
                       {QStringLiteral("_NAME3_"), InstText(period)},    {QStringLiteral("_SUMPLAN_"), cds::Value(plan)},
                       {QStringLiteral("_BSUMOBJZ_"), cds::Value(0.0)},  {QStringLiteral("_SUMOBJZ_"), cds::Value(done)},
                       {QStringLiteral("_BSUMKASS_"), cds::Value(0.0)},  {QStringLiteral("_SUMKASS_"), cds::Value(paid)}};
    };
    const struct
    {
        const char *Party, *Contract, *Period;   // the level flags ("0": shown)
        // Second-level lines are indented by two spaces. The total of 130 is made of the party
        // lines, 100 + 30; the 50 of the second row stands only on its own line. With all levels
        // hidden there are no such lines and the totals are zero.
        std::vector<const char*> Expected;        // the first cell and the two balances of every row after the head
    } cases[] = {
        {"0", "1", "0",
         {"ООО Альфа|0.00|100.00", "  январь|0.00|100.00", "  февраль|50.00|0.00", "ООО Бета|0.00|30.00", "  март|0.00|30.00",
          "Итого|0.00|130.00", "Сальдо расчетов|0.00|130.00"}},
        {"0", "0", "1",
         {"ООО Альфа|0.00|100.00", "  Д-1|0.00|100.00", "  Д-2|50.00|0.00", "ООО Бета|0.00|30.00", "  Д-3|0.00|30.00",
          "Итого|0.00|130.00", "Сальдо расчетов|0.00|130.00"}},
        {"1", "1", "1", {"Итого|0.00|0.00", "Сальдо расчетов|0.00|0.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Party) + c.Contract + c.Period);
        this->Db->Clear();
        RegisterInstitutionSheets();
        auto report = this->ReportWith(QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ДОГОВОРОВ"), QStringLiteral("ИСПОЛНЕНИЕ_ДОГОВОРОВ"),
                                       {{QStringLiteral("_KAGVIS_"), InstText(c.Party)}, {QStringLiteral("_DOGVIS_"), InstText(c.Contract)},
                                        {QStringLiteral("_ISPERIOD_"), InstText(c.Period)}});
        report->ReportText2 = QStringLiteral("Договоры на поставку");
        AddRows(*report, {row("ООО Альфа", "Д-1", "январь", 500, 300, 200), row("ООО Альфа", "Д-2", "февраль", 100, 0, 50),
                          row("ООО Бета", "Д-3", "март", 40, 30, 0)});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList rows = BookRows(*report->Book, 8);
        EXPECT_TRUE(rows.contains(QStringLiteral("Договоры на поставку")));
        // A regular expression given to a string list's indexOf must match the whole row, hence
        // the trailing ".*" that takes in the other column captions.
        int head = int(rows.indexOf(QRegularExpression(QStringLiteral("Контрагент, договор, период.*"))));
        ASSERT_GE(head, 0) << rows.join(u'\n').toStdString();
        QStringList shown;
        // The table ends at its first empty row, so the signatures below it stay out of the
        // comparison.
        for (int i = head + 1; i < rows.size() && !rows.at(i).isEmpty(); ++i) {
            const QStringList cells = rows.at(i).split(u'|');
            shown << cells.value(0) + u'|' + cells.value(6) + u'|' + cells.value(7);
        }
        QStringList expected;
        for (const char* e : c.Expected)
            expected << QString::fromUtf8(e);
        EXPECT_EQ(shown, expected) << rows.join(u'\n').toStdString();
        // The case with no levels has zero totals, already compared above. With parties shown, the
        // plan is 500 + 40 = 540, done 300 + 30 = 330, paid 200 + 0 = 200, and the balance 330 -
        // 200 = 130.
        if (QString::fromUtf8(c.Party) == QStringLiteral("0")) {
            // the totals take the first level's rows once each
            const int total = int(rows.indexOf(QRegularExpression(QStringLiteral("Итого\\|.*"))));
            ASSERT_GT(total, 0);
            EXPECT_EQ(rows.at(total), QStringLiteral("Итого|540.00|0.00|330.00|0.00|200.00|0.00|130.00"));
            EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8).value(total), rows.at(total));
        }
    }
}

TYPED_TEST(InstitutionSheets, TheAttendanceSheetNumbersTheChildrenItShows)
{
    RegisterInstitutionSheets();
    auto report = this->Sheet(QStringLiteral("ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ"), QStringLiteral("ТАБЕЛЬ_ДЕТИ"));
    // The sheet is filled from the book of children, which the parameter form hands to the report.
    TDnDataSet children(nullptr, QStringLiteral("СПРАВОЧНИК.ДЕТИ"));
    ASSERT_TRUE(children.Open());
    // Writes one record into the book of children; _ELEMENT_ is false for a group and true for a
    // child.
    const auto child = [&children](const char* code, const char* name, bool element, bool deleted) {
        children.Insert();
        children.SetFieldValue(QStringLiteral("_CODE_"), InstText(code));
        children.SetFieldValue(QStringLiteral("_DESCR_"), InstText(name));
        children.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(element));
        children.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(deleted));
        children.Post();
    };
    child("Г1", "Группа «Солнышко»", false, false);
    child("001", "Петров Петя", true, false);
    // The deleted child sits between two shown ones by code, so a number taken before the check of
    // the mark would give 003 the number 3 instead of 2.
    child("002", "Выбывший ребенок", true, true);
    child("003", "Сидорова Маша", true, false);
    children.SetIndexFields(QStringLiteral("_CODE_"));
    // The report's own data set is kept and put back right after the build. The local one is
    // declared after the report and so is destroyed before it; the report must not be left
    // pointing at it.
    TDnDataSet* own = report->MainDataSet;
    report->MainDataSet = &children;
    // The result is kept and asserted only after the data set is restored, because a failed ASSERT
    // leaves the test at once and would skip the restoring.
    const bool built = report->BuildReport(false);
    report->MainDataSet = own;
    ASSERT_TRUE(built);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 3);
    const int head = int(rows.indexOf(QStringLiteral("№ п/п|Код|Фамилия, имя ребенка")));
    ASSERT_GE(head, 0) << rows.join(u'\n').toStdString();
    // The empty third row shows that nothing follows the two children, neither the group nor the
    // deleted child.
    EXPECT_EQ(rows.mid(head + 1, 3), (QStringList{QStringLiteral("1|001|Петров Петя"), QStringLiteral("2|003|Сидорова Маша"), QString()}));
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 3).mid(head + 1, 2),
              (QStringList{QStringLiteral("1|001|Петров Петя"), QStringLiteral("2|003|Сидорова Маша")}));
}
