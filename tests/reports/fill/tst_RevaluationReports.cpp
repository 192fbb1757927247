// The revaluation reports on both storages, over the program's templates: the sheet's headings by account,
// budget classification code and group (each switched off on its own), its sort and totals; the act's
// section per account, the section between rows of the same account and its closing sections by the
// number of copies; the summary's totals; Ctrl+C.

#include "tStockSheets.h"

#include "reports/fill/uRevaluationReports.h"

using namespace tReports;

namespace {

// Typed fixture over a storage tag: B::value picks the storage for TStockSuite. Because that base
// depends on B, the tests must reach its members through this->, or the names are not looked up
// there.
template <typename B>
class RevaluationReports : public TStockSuite<B::value>
{
protected:
    std::unique_ptr<TDNReport> Keyed(const QString& key, const QString& code, const TFields& params)
    {
        // The qualified call is required: this three-argument Keyed hides the four-argument one of
        // the base. It adds RegisterRevaluationReports, so each test names just the key, the code
        // and the parameters.
        return TStockSuite<B::value>::Keyed(key, code, params, RegisterRevaluationReports);
    }
};
// Every TYPED_TEST below runs once for each type in LedgerStorages, so an expectation has to hold
// on all of them.
TYPED_TEST_SUITE(RevaluationReports, LedgerStorages);

// A heading row (no name) or an asset row of the sheet: account, code, group, then the asset.
TFields SheetRow(int account, const char* code, const char* group, const char* name = nullptr, const char* number = "",
                 double bs = 0, double am = 0, double bsvs = 0, double amvs = 0)
{
    // The code id is the same for every row and the group id depends on the group alone, never on
    // the account. Rows of accounts 1 and 2 therefore share ids 10 and 100, which the case without
    // account headings relies on. A group other than Г1 gets 101.
    const int kbk = 10, groupId = QString::fromUtf8(group) == QStringLiteral("Г1") ? 100 : 101;
    // A null name makes a heading row: _ELEMENT_ becomes "0", the name is empty and the sums stay
    // at their zero defaults. Any asset row has "1" here.
    return {{QStringLiteral("_ELEMENT_"), S(name ? "1" : "0")},
            {QStringLiteral("_IDACC_"), cds::Value(account)},
            {QStringLiteral("_CODEACC_"), S(code)},
            {QStringLiteral("_IDKBK_"), cds::Value(kbk)},
            {QStringLiteral("_CODEKBK_"), S("К1")},
            {QStringLiteral("_IDGROUP_"), cds::Value(groupId)},
            {QStringLiteral("_GROUP_"), S(group)},
            {QStringLiteral("_NAME_"), S(name ? name : "")},
            {QStringLiteral("_INVNOM_"), S(number)},
            {QStringLiteral("_SUMBS_"), cds::Value(bs)},
            {QStringLiteral("_SUMAM_"), cds::Value(am)},
            {QStringLiteral("_SUMBSVS_"), cds::Value(bsvs)},
            {QStringLiteral("_SUMAMVS_"), cds::Value(amvs)}};
}

std::vector<TFields> SheetRows()
{
    // In the first group the names run backwards (Б, А) while the inventory numbers run forwards
    // (001, 002), so the two sort orders give different sheets. Each change of account or group is
    // preceded by its own heading row, as in the move from Г1 to Г2.
    return {SheetRow(1, "101.12", "Г1"),
            SheetRow(1, "101.12", "Г1", "Б", "001", 100, 10, 150, 15),
            SheetRow(1, "101.12", "Г1", "А", "002", 200, 20, 300, 30),
            SheetRow(1, "101.12", "Г2"),
            SheetRow(1, "101.12", "Г2", "В", "003", 50, 5, 60, 6),
            SheetRow(2, "101.13", "Г1"),
            SheetRow(2, "101.13", "Г1", "Г", "004", 10, 1, 12, 1.2)};
}

// The rows between the table head's numbering row and the footer.
QStringList Body(const QStringList& rows)
{
    // Without the numbering row indexOf gives -1; the from >= 0 test then ends the loop at once
    // and the result is empty. Otherwise reading starts one row below it and stops at the first
    // blank row or at the end of the book.
    const int from = int(rows.indexOf(QStringLiteral("1|2|3|4|5|6|7")));
    QStringList out;
    for (int i = from + 1; from >= 0 && i < rows.size() && !rows[i].isEmpty(); ++i)
        out << rows[i];
    return out;
}

}  // namespace

TEST(RevaluationActSections, AccountSectionsAreNamedAfterTheCodeWithoutPoints)
{
    // The prefix follows the account: 104 gives АМ and 101 gives БС, with the points dropped from
    // the rest. The last check passes a code that has no points and still gets the АМ prefix.
    EXPECT_EQ(RevaluationActSection(QStringLiteral("104.21")), QStringLiteral("АМ10421"));
    EXPECT_EQ(RevaluationActSection(QStringLiteral("101.12")), QStringLiteral("БС10112"));
    EXPECT_EQ(RevaluationActSection(QStringLiteral("10412")), QStringLiteral("АМ10412"));
}

TYPED_TEST(RevaluationReports, SheetHeadingsSortAndTotals)
{
    // Sorting and hidden headings must not change the sums, so the cases share one total: 100 +
    // 200 + 50 + 10 = 360 and 15 + 30 + 6 + 1.2 = 52.2 in the last column.
    const QString total = QStringLiteral("||Итого|360.00|36.00|522.00|52.20");
    const struct
    {
        const char* Index;
        // The three flags go in as text, "1" dropping that heading level and "0" keeping it.
        const char* NoAccount;
        const char* NoCode;
        const char* NoGroup;
        // Expected body rows in order. The running number in the first column carries on across
        // groups and accounts, so the only asset of account 101.13 is number 4. With the account
        // heading off, Группа Г1 comes back after Группа Г2 because the group id changes from 101
        // to 100, while КБК К1 is not repeated.
        QStringList Rows;
    } cases[] = {
        {"Наименование", "0", "0", "0",
         {QStringLiteral("Счет 101.12"), QStringLiteral("КБК К1"), QStringLiteral("Группа Г1"), QStringLiteral("1|002|А|200.00|20.00|300.00|30.00"),
          QStringLiteral("2|001|Б|100.00|10.00|150.00|15.00"), QStringLiteral("Группа Г2"), QStringLiteral("3|003|В|50.00|5.00|60.00|6.00"),
          QStringLiteral("Счет 101.13"), QStringLiteral("КБК К1"), QStringLiteral("Группа Г1"), QStringLiteral("4|004|Г|10.00|1.00|12.00|1.20"), total}},
        // the code and the group stay, the account is no heading: the same code is no change
        {"Инв. номер", "1", "0", "0",
         {QStringLiteral("КБК К1"), QStringLiteral("Группа Г1"), QStringLiteral("1|001|Б|100.00|10.00|150.00|15.00"),
          QStringLiteral("2|002|А|200.00|20.00|300.00|30.00"), QStringLiteral("Группа Г2"), QStringLiteral("3|003|В|50.00|5.00|60.00|6.00"),
          QStringLiteral("Группа Г1"), QStringLiteral("4|004|Г|10.00|1.00|12.00|1.20"), total}},
        {"Инв. номер", "1", "1", "1",
         {QStringLiteral("1|001|Б|100.00|10.00|150.00|15.00"), QStringLiteral("2|002|А|200.00|20.00|300.00|30.00"),
          QStringLiteral("3|003|В|50.00|5.00|60.00|6.00"), QStringLiteral("4|004|Г|10.00|1.00|12.00|1.20"), total}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        SCOPED_TRACE(c.NoAccount);
        // Db belongs to the fixture and outlives one pass of the loop, so it is cleared before the
        // next report is set up under the same key.
        this->Db->Clear();
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"), QStringLiteral("ПЕРЕОЦЕНКА_НФА"),
                                  {{QStringLiteral("_INDEX_"), S(c.Index)},
                                   {QStringLiteral("_ISNOACC_"), S(c.NoAccount)},
                                   {QStringLiteral("_ISNOKBK_"), S(c.NoCode)},
                                   {QStringLiteral("_ISNOGROUP_"), S(c.NoGroup)}});
        AddRows(*report, SheetRows());
        // A fatal check, since the lines after it dereference the report's Book.
        ASSERT_TRUE(report->BuildReport(false));
        // Shows that the key led to the sheet's own fill routine.
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillRevaluationSheet"));
        const QStringList rows = BookRows(*report->Book, 7);
        // Only the body is compared, but a failure prints the whole sheet, which also shows a lost
        // numbering row.
        EXPECT_EQ(Body(rows), c.Rows) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(this->TakeMessages().isEmpty());
    }
}

TYPED_TEST(RevaluationReports, SheetFilterSourceAndBreak)
{
    // Budget is set before the report is created and stays on through the build; the financing
    // source row is expected under this setting.
    this->Shell.Budget = true;
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"), QStringLiteral("ПЕРЕОЦЕНКА_НФА"), {});
    report->ReportText1 = QStringLiteral("Счет: 101.12");
    AddRows(*report, SheetRows());
    ASSERT_TRUE(report->BuildReport(false));
    this->Shell.Budget = false;
    const QStringList rows = BookRows(*report->Book, 7);
    // contains on a string list needs a whole row equal to the text, so the filter text must stand
    // alone in its row. The next check uses filter, which accepts the words anywhere within a row.
    EXPECT_TRUE(rows.contains(QStringLiteral("Счет: 101.12"))) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(rows.filter(QStringLiteral("Источник финансирования")).isEmpty());
    // xlrd reads the totals back
    const QStringList xls = XlrdShownRows(*report->Book, this->Forms.path(), 7);
    EXPECT_TRUE(xls.contains(QStringLiteral("||Итого|360.00|36.00|522.00|52.20"))) << xls.join(QLatin1Char('\n')).toStdString();

    // Ctrl+C: no footer
    this->Db->Clear();
    auto broken = this->Keyed(QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"), QStringLiteral("ПЕРЕОЦЕНКА_НФА"), {});
    AddRows(*broken, SheetRows());
    const QStringList seen =
        this->BrokenRows(*broken, QStringLiteral("FillRevaluationSheet"), FillRevaluationSheet, RegisterRevaluationReports, 2, 7);
    // The break has to come before the heading of account 101.13, the sixth of the seven source
    // rows, so neither that heading nor the total may appear.
    EXPECT_TRUE(seen.filter(QStringLiteral("Итого")).isEmpty()) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(seen.filter(QStringLiteral("Счет 101.13")).isEmpty());
}

TYPED_TEST(RevaluationReports, ActSectionsPerAccountAndClosingSectionsByCopies)
{
    const QString head = QStringLiteral("Счет|Показатель|Бюджетная деятельность|Внебюджетная деятельность");
    const QString closing = QStringLiteral("Результаты переоценки отражены в бухгалтерском учете.");
    const struct
    {
        double Copies, OwnCopies;
        // A nonzero count of either kind brings in the copies heading and its own addressee line;
        // with both at zero just the closing statement remains.
        QStringList Closing;
    } cases[] = {
        {5, 0, {closing, QStringLiteral("Акт составлен в экземплярах:"), QStringLiteral("для вышестоящей организации")}},
        {0, 2, {closing, QStringLiteral("Акт составлен в экземплярах:"), QStringLiteral("для учреждения")}},
        {0, 0, {closing}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Copies);
        this->Db->Clear();
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ"), QStringLiteral("АКТ_ПЕРЕОЦЕНКИ"),
                                  {{QStringLiteral("_COLV_"), cds::Value(c.Copies)}, {QStringLiteral("_COLSV_"), cds::Value(c.OwnCopies)}});
        // Builds one act row; the two sums fixed at 0.0 are what fills the last column with 0.00.
        auto row = [](const char* kind, const char* code, double bs, double am) {
            return TFields{{QStringLiteral("_VIDNFA_"), S(kind)}, {QStringLiteral("_CODEACC_"), S(code)}, {QStringLiteral("_SUMBS_"), cds::Value(bs)},
                           {QStringLiteral("_SUMBSV_"), cds::Value(0.0)}, {QStringLiteral("_SUMAM_"), cds::Value(am)},
                           {QStringLiteral("_SUMAMV_"), cds::Value(0.0)}};
        };
        // the total rows take their sections whatever their account; the same account twice is parted
        AddRows(*report, {row("0", "104.12", 300, 0), row("2", "101.12", 0, 40), row("1", "101.12", 100, 0), row("1", "101.12", 200, 0),
                          row("1", "104.12", 0, 40)});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        // Kind "0" prints its 300 and kind "2" its 40 as totals without an account. For kind "1"
        // the account decides: 101.12 shows the first sum, 104.12 the second. The parting row
        // stands only between the two kind "1" rows of 101.12; the kind "2" row before them has
        // the same code but does not cause one.
        QStringList expected = {head,
                                QStringLiteral("|Балансовая стоимость объектов, всего|300.00|0.00"),
                                QStringLiteral("|Амортизация объектов, всего|40.00|0.00"),
                                QStringLiteral("101.12|Балансовая стоимость по счету 101.12|100.00|0.00"),
                                QStringLiteral("|в том числе:"),
                                QStringLiteral("101.12|Балансовая стоимость по счету 101.12|200.00|0.00"),
                                QStringLiteral("104.12|Амортизация по счету 104.12|40.00|0.00"),
                                QString()};
        expected << c.Closing << QString() << QStringLiteral("Председатель комиссии|________________|________________");
        const QStringList rows = BookRows(*report->Book, 4);
        // As many rows as expected are taken from the table head on, so an extra or missing
        // section shifts the rest and fails the comparison.
        EXPECT_EQ(RowsFrom(rows, head, int(expected.size())), expected) << rows.join(QLatin1Char('\n')).toStdString();
    }
    // an account without its section: said, and the rest of the act is output
    this->Db->Clear();
    auto report = this->Keyed(QStringLiteral("ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ"), QStringLiteral("АКТ_ПЕРЕОЦЕНКИ"), {});
    AddRows(*report, {{{QStringLiteral("_VIDNFA_"), S("1")}, {QStringLiteral("_CODEACC_"), S("101.99")}},
                      {{QStringLiteral("_VIDNFA_"), S("1")}, {QStringLiteral("_CODEACC_"), S("101.11")}}});
    // The build still returns true when a section is not found; the problem is reported through
    // the messages alone.
    ASSERT_TRUE(report->BuildReport(false));
    // The message must carry the section name built from the code, here 101.99 turned into
    // БС10199.
    EXPECT_TRUE(this->TakeMessages().join(QLatin1Char('\n')).contains(QStringLiteral("БС10199")));
    const QStringList rows = BookRows(*report->Book, 4);
    EXPECT_FALSE(rows.filter(QStringLiteral("по счету 101.11")).isEmpty()) << rows.join(QLatin1Char('\n')).toStdString();
    // The chairman's row comes last, so its presence shows that the act was carried through to its
    // end.
    EXPECT_TRUE(rows.contains(QStringLiteral("Председатель комиссии|________________|________________")));
}

TYPED_TEST(RevaluationReports, SummaryTotalsEqualTheSumsOfItsRows)
{
    const struct
    {
        // The four numbers are _SUMBS_, _SUMBSV_, _SUMAM_ and _SUMAMV_, in the order of the
        // printed columns.
        std::vector<std::array<double, 4>> Rows;
        // With no rows the total is still printed, as zeros. With two, 100 + 50.5 gives 150.50 and
        // 20 + 5.25 gives 25.25.
        const char* Total;
    } cases[] = {{{}, "|Итого|0.00|0.00|0.00|0.00"},
                 {{{100, 10, 20, 2}, {50.5, 0, 5.25, 0}}, "|Итого|150.50|10.00|25.25|2.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Total);
        this->Db->Clear();
        auto report = this->Keyed(QStringLiteral("ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"), QStringLiteral("СВОД_ПЕРЕОЦЕНКИ"), {});
        // Numbers the accounts within a case, giving 101.11 and 101.12, so no two rows share a
        // code.
        int n = 0;
        for (const auto& v : c.Rows)
            AddRows(*report, {{{QStringLiteral("_CODEACC_"), S(QStringLiteral("101.1%1").arg(++n))}, {QStringLiteral("_NAME_"), S("Счет")},
                               {QStringLiteral("_SUMBS_"), cds::Value(v[0])}, {QStringLiteral("_SUMBSV_"), cds::Value(v[1])},
                               {QStringLiteral("_SUMAM_"), cds::Value(v[2])}, {QStringLiteral("_SUMAMV_"), cds::Value(v[3])}}});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_EQ(report->LastRoutine, QStringLiteral("FillRevaluationSummary"));
        const QStringList rows = BookRows(*report->Book, 6);
        EXPECT_TRUE(rows.contains(QString::fromUtf8(c.Total))) << rows.join(QLatin1Char('\n')).toStdString();
        // The separators on both sides match the word only as a complete cell, so longer texts
        // containing it are not counted.
        EXPECT_EQ(rows.filter(QStringLiteral("|Счет|")).size(), int(c.Rows.size()));
        const QStringList xls = XlrdShownRows(*report->Book, this->Forms.path(), 6);
        EXPECT_TRUE(xls.contains(QString::fromUtf8(c.Total))) << xls.join(QLatin1Char('\n')).toStdString();
    }
}

TYPED_TEST(RevaluationReports, TheMenuCommandsOpenTheReports)
{
    // Pairs each command number with the report key it must open, the same three keys the tests
    // above build directly.
    this->ExpectMenuCommandsOpen({{1411, "ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"}, {1412, "ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ"},
                                  {1415, "ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"}});
}
