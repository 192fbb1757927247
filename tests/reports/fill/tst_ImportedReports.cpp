// The consolidated reports over documents imported from subordinate institutions, on both storages
// with the program's templates: the estimate of every kind (parts, institutions with their totals,
// the analysis), the debts (the institutions in columns ordered by name, the debit and credit
// sheets with their months, the group balances), the projected limits with a column per correction
// date, the utility reports' sections by row kind, the consumption by months (month columns, sum
// formulas, alternate shading) and the limits by item. Book and xlrd read-back; Ctrl+C stops them.

#include "tLedgerSheets.h"

#include "core/util/uDates.h"
#include "reports/fill/uImportedReports.h"
#include "reports/fill/uImportedUtilityReports.h"

using namespace tReports;

namespace {

// The case tables keep their Russian text as plain char literals, so it has to be decoded as UTF-8
// before it becomes a field value. U does the same where a QString is wanted.
cds::Value Txt(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

template <typename B>
class ImportedReports : public TLedgerSuite<B::value>
{
protected:
    // Both sets of fill routines are registered before the report is created, and this is repeated
    // on every call. A routine replaced under the same name is therefore overwritten by the next
    // call, so a test that substitutes its own must do so after calling Imported.
    std::unique_ptr<TDNReport> Imported(const char* key, const char* code, const TFields& params = {})
    {
        RegisterImportedReports();
        RegisterImportedUtilityReports();
        return this->ReportWith(U(key), U(code), params);
    }
    // Returns the id the storage gave the new row. The tests put that id into _IDKAG_ or compute
    // an absent one from it, so it must be fetched again after the database is cleared.
    int Institution(const char* code, const char* name, const char* printName)
    {
        return this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                {{QStringLiteral("_CODE_"), Txt(code)}, {QStringLiteral("_DESCR_"), Txt(name)},
                                 {QStringLiteral("_DESCRPRNT_"), Txt(printName)}});
    }
    // The filled rows between the first row starting with `from` and the end.
    static QStringList From(const QStringList& rows, const QString& from)
    {
        // With no matching row the result is an empty list, so the comparison in the test fails
        // and prints the sheet instead of reading out of range. The match is by prefix, and the
        // first row that has it wins.
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).startsWith(from))
                return rows.mid(i);
        return {};
    }
};
// Each test below is instantiated once per type in LedgerStorages, and the storage itself comes
// from B::value. A member of the base suite has to be reached through this-> because the base
// depends on the template parameter.
TYPED_TEST_SUITE(ImportedReports, LedgerStorages);

// One detail row of the estimate. The part travels as text in _TYPE_, the level in _GROUP_, and
// the two amounts in _SUMBT_ and _SUMVB_. _CODEKAG_ is the id padded to six digits, so id 7 gives
// "000007". It differs from the short codes given to the counterparty book, which lets a test see
// which of the two was printed.
TFields EstimateRow(int part, int group, int institution, const char* code, const char* name, double budget, double extra)
{
    // _TYPE_ must stay the first field: the estimate test picks out the rows of a part by looking
    // at row.front() alone.
    return {{QStringLiteral("_TYPE_"), cds::Value(QString::number(part))}, {QStringLiteral("_GROUP_"), cds::Value(QString::number(group))},
            {QStringLiteral("_IDKAG_"), cds::Value(institution)},          {QStringLiteral("_CODEKAG_"), cds::Value(QStringLiteral("%1").arg(institution, 6, 10, QLatin1Char('0')))},
            {QStringLiteral("_CODEEKR_"), Txt(code)},                      {QStringLiteral("_DESCR_"), Txt(name)},
            {QStringLiteral("_SUMBT_"), cds::Value(budget)},               {QStringLiteral("_SUMVB_"), cds::Value(extra)}};
}

}  // namespace

// The same ten rows are printed as kind 0 and kind 1, and kind 1 once more without part 3. Kind 0
// starts at the expense table and its grand total is the payments alone, 260 and 26. Kind 1 adds
// the receipts before them and the other payments after, so its total becomes 260 + 5 = 265 and 26
// + 1 = 27.
TYPED_TEST(ImportedReports, TheEstimateOfEveryKindPrintsItsPartsAndTotals)
{
    const int school = this->Institution("01", "Школа", "Школа № 1");
    // Ids are computed from the row just added, because their values depend on the storage. The
    // row of this absent institution is still expected in the table: payments are 200 + 60 = 260.
    const int missing = school + 100;   // not in the counterparty book
    this->Db->Clear();
    // The rows of groups 1, 2 and 3 are headings with zero amounts and are expected to print as
    // 0.00, while the rows of group 9 carry the money. In part 3 only code 290 is expected on the
    // sheet, and 291 is neither printed nor added to the total.
    const std::vector<TFields> full = {
        EstimateRow(1, 1, school, "130", "Доходы от услуг", 0, 0),      EstimateRow(1, 9, school, "131", "Платные услуги", 100, 10),
        EstimateRow(2, 2, school, "210", "Оплата труда", 0, 0),         EstimateRow(2, 3, school, "211", "Заработная плата", 0, 0),
        EstimateRow(2, 9, school, "211", "Заработная плата", 200, 20),  EstimateRow(2, 9, missing, "213", "Начисления", 60, 6),
        EstimateRow(3, 9, school, "290", "Прочие расходы", 5, 1),       EstimateRow(3, 9, school, "291", "Налоги", 9, 9),
        EstimateRow(4, 9, school, "180", "Прочие доходы", 300, 30),     EstimateRow(5, 9, school, "510", "Остатки", 7, 0)};
    // Without part 3 its caption is still expected, directly followed by the grand total, which
    // falls back to 260 and 26.
    std::vector<TFields> withoutPart3;
    for (const TFields& row : full)
        if (row.front().second.toString() != QStringLiteral("3"))
            withoutPart3.push_back(row);
    // The cases only point at the row vectors, so both vectors have to outlive the loop and must
    // not be changed by it.
    const struct
    {
        const char* Kind;
        const std::vector<TFields>* Rows;
        std::vector<const char*> Expected;   // rows of the sheet from "Шапка_расходы" on, in order
    } cases[] = {
        {"0", &full,
         {"ФКР|КЦСР|КВР|ЭКР|Детализация|Наименование|Бюджет|Внебюджетные средства", "|||210||Оплата труда|0.00|0.00",
          "|||211||Заработная плата|0.00|0.00", "|||211||Заработная плата|200.00|20.00", "|||213||Начисления|60.00|6.00",
          "Итого выплат||||||260.00|26.00", "Всего расходов||||||260.00|26.00", "II. ДОХОДЫ", "|||180||Прочие доходы|300.00|30.00",
          "|||510||Остатки|7.00|0.00"}},
        {"1", &full,
         {"ФКР|КЦСР|КВР|ЭКР|Детализация|Наименование|Бюджет|Внебюджетные средства", "Поступления", "|||130||Доходы от услуг|0.00|0.00",
          "|||131||Платные услуги|100.00|10.00", "Итого поступлений||||||100.00|10.00", "Выплаты", "|||210||Оплата труда|0.00|0.00",
          "|||211||Заработная плата|0.00|0.00", "|||211||Заработная плата|200.00|20.00", "|||213||Начисления|60.00|6.00",
          "Итого выплат||||||260.00|26.00", "Прочие выплаты", "|||290||Прочие расходы|5.00|1.00", "Всего расходов||||||265.00|27.00",
          "II. ДОХОДЫ", "|||180||Прочие доходы|300.00|30.00", "|||510||Остатки|7.00|0.00"}},
        {"1", &withoutPart3,
         {"ФКР|КЦСР|КВР|ЭКР|Детализация|Наименование|Бюджет|Внебюджетные средства", "Поступления", "|||130||Доходы от услуг|0.00|0.00",
          "|||131||Платные услуги|100.00|10.00", "Итого поступлений||||||100.00|10.00", "Выплаты", "|||210||Оплата труда|0.00|0.00",
          "|||211||Заработная плата|0.00|0.00", "|||211||Заработная плата|200.00|20.00", "|||213||Начисления|60.00|6.00",
          "Итого выплат||||||260.00|26.00", "Прочие выплаты", "Всего расходов||||||260.00|26.00", "II. ДОХОДЫ",
          "|||180||Прочие доходы|300.00|30.00", "|||510||Остатки|7.00|0.00"}},
    };
    for (const auto& c : cases) {
        // Kind 1 occurs twice, so the row count is added to the trace to tell the cases apart: 10
        // rows for the full set, 8 without part 3.
        SCOPED_TRACE(std::string(c.Kind) + " rows " + std::to_string(c.Rows->size()));
        this->Db->Clear();
        const int id = this->Institution("01", "Школа", "Школа № 1");
        auto report = this->Imported("ОТЧЕТ.ДИ_ФР_СМЕТА", "ДИ_СМЕТА",
                                     {{QStringLiteral("_REPKIND_"), Txt(c.Kind)}, {QStringLiteral("_IDKAG_"), cds::Value(id)}});
        // The row is copied because its institution is rewritten below, and the shared vectors
        // serve the later cases too.
        for (TFields row : *c.Rows) {
            // The database was cleared since the rows were built, so the school may now have
            // another id. Only the old school id is replaced; the id of the absent institution
            // stays as it is.
            for (auto& [key, value] : row)
                if (key == QStringLiteral("_IDKAG_") && value.toInt() == school)
                    value = cds::Value(id);
            AddRows(*report, {row});
        }
        // A fatal check, since the lines after it dereference the book that the build produces.
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        // Eight columns are read, their cells joined by a bar. Empty cells at the end of a row are
        // dropped, which is why a caption standing alone in its row is expected without any bars.
        const QStringList rows = BookRows(*report->Book, 8);
        EXPECT_EQ(rows.value(2), QStringLiteral("Подведомственное учреждение: Школа № 1"));
        QStringList expected;
        for (const char* e : c.Expected)
            expected << U(e);
        // Only as many rows as expected are compared, from the table header on. The footer below
        // them is left out here, but an extra or missing row inside the table shifts the rest and
        // fails the check.
        QStringList body = this->From(rows, expected.first());
        body = body.mid(0, expected.size());
        EXPECT_EQ(body, expected) << rows.join(u'\n').toStdString();
        // The saved workbook is compared over its whole length, header and footer included, so the
        // part cut off above must at least agree between the book and the file.
        EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 8), rows);
    }
}

// Each institution gets its caption, its rows and its own total: 100 + 30 = 130 and 10 + 3 = 13.
// Two institutions make 260 and 26. An id that the book does not hold is captioned with a fixed
// text and no code, and its amounts still count in the grand total.
TYPED_TEST(ImportedReports, TheEstimateByInstitutionTotalsEachAndAll)
{
    // 0 and 1 the two institutions of the book, 2 one missing from it
    const struct
    {
        std::vector<int> Institutions;
        std::vector<const char*> Expected;
    } cases[] = {
        {{0, 1},
         {"01 Школа № 1", "|||211||Заработная плата|100.00|10.00", "|||213||Начисления|30.00|3.00", "Итого по учреждению||||||130.00|13.00",
          "02 Детский сад № 7", "|||211||Заработная плата|100.00|10.00", "|||213||Начисления|30.00|3.00",
          "Итого по учреждению||||||130.00|13.00", "Всего расходов||||||260.00|26.00"}},
        {{0, 2},
         {"01 Школа № 1", "|||211||Заработная плата|100.00|10.00", "|||213||Начисления|30.00|3.00", "Итого по учреждению||||||130.00|13.00",
          "Не определено", "|||211||Заработная плата|100.00|10.00", "|||213||Начисления|30.00|3.00",
          "Итого по учреждению||||||130.00|13.00", "Всего расходов||||||260.00|26.00"}},
    };
    for (const auto& c : cases) {
        this->Db->Clear();
        const int school = this->Institution("01", "Школа", "Школа № 1");
        const int kindergarten = this->Institution("02", "Детский сад", "Детский сад № 7");
        // The indexes in the cases select from this array. The third id lies 100 past the last row
        // added, so no row of the freshly cleared book has it.
        const int ids[] = {school, kindergarten, kindergarten + 100};
        auto report = this->Imported("ОТЧЕТ.ДИ_ФР_СМЕТА", "ДИ_СМЕТА", {{QStringLiteral("_REPKIND_"), Txt("2")}});
        // Code 213 is added before 211 on purpose, while the expected sheets show 211 first. The
        // order on paper thus cannot come from the order in which the rows were added.
        for (int index : c.Institutions)
            for (const int id = ids[index]; const TFields& row :
                 {EstimateRow(2, 9, id, "213", "Начисления", 30, 3), EstimateRow(2, 9, id, "211", "Заработная плата", 100, 10)})
                AddRows(*report, {row});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList rows = BookRows(*report->Book, 8);
        QStringList expected;
        for (const char* e : c.Expected)
            expected << U(e);
        EXPECT_EQ(this->From(rows, expected.first()).mid(0, expected.size()), expected) << rows.join(u'\n').toStdString();
    }
}

// Row n holds n * (i + 1) in column i, so the total of a column is (1 + 2) * (i + 1), running from
// 3.00 to 36.00. All twelve totals differ, which makes two swapped columns visible.
TYPED_TEST(ImportedReports, TheEstimateAnalysisAddsUpItsTwelveColumns)
{
    auto report = this->Imported("ОТЧЕТ.ДИ_ФР_СМЕТА", "ДИ_СМЕТА", {{QStringLiteral("_REPKIND_"), Txt("3")}});
    const QStringList columns = {"_SUMUBN_", "_SUMLBO_", "_SUMKR_", "_SUMBT_", "_SUMBDZ_", "_SUMBDZP_",
                                 "_SUMBKZ_", "_SUMBKZP_", "_SUMEDZ_", "_SUMEDZP_", "_SUMEKZ_", "_SUMEKZP_"};
    for (int n = 1; n <= 2; ++n) {
        TFields row = {{QStringLiteral("_CODEEKR_"), cds::Value(QStringLiteral("22%1").arg(n))}};
        for (int i = 0; i < columns.size(); ++i)
            row.emplace_back(columns.at(i), cds::Value(double(n * (i + 1))));
        AddRows(*report, {row});
    }
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    // Four leading cells, the caption and three blanks, come before the twelve sums. That makes
    // the width of 16 with which both sheets are read below.
    QStringList total = {QStringLiteral("Итого"), QString(), QString(), QString()};
    for (int i = 0; i < columns.size(); ++i)
        total << QString::number(3.0 * (i + 1), 'f', 2);
    const QStringList rows = BookRows(*report->Book, 16);
    EXPECT_TRUE(rows.contains(total.join(u'|'))) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(XlrdRows(*report->Book, this->Forms.path(), 16).contains(total.join(u'|')));
}

// An amount goes to one of two columns by its sign: a negative one stands under the debit heading
// and a positive one under the credit heading, with the sign kept. For code 211 the 100 of one
// institution and the -40 of the other give a net 60, shown on the credit side of the total.
TYPED_TEST(ImportedReports, TheDebtsLayTheInstitutionsOutInColumnsByName)
{
    const auto row = [](const char* code, const char* name, int institution, double amount) {
        return TFields{{QStringLiteral("_CODEEKR_"), Txt(code)},       {QStringLiteral("_DESCR_"), Txt(name)},
                       {QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("0"))}, {QStringLiteral("_IDKAG_"), cds::Value(institution)},
                       {QStringLiteral("_SUMITOG_"), cds::Value(amount)}};
    };
    auto report = this->Imported("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "ДИ_ЗАДОЛЖЕННОСТЬ", {{QStringLiteral("_REPKIND_"), Txt("2")}});
    // The list pairs an id with a name as "id=name", and it is given here against the order of
    // names. The columns are expected by name, so institution 3 comes before institution 5.
    report->ExtraNumberList = {U("5=Б школа"), U("3=А школа")};
    // Institution 7 is not in the list and so has no column. Its 999 must not reach the total
    // either: the row of code 223 still ends with -10.00.
    AddRows(*report, {row("211", "Заработная плата", 3, 100), row("211", "Заработная плата", 5, -40), row("223", "Коммунальные услуги", 3, -10),
                      row("223", "Коммунальные услуги", 7, 999)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 8);
    const QStringList expected = {U("КОСГУ|Наименование|А школа||Б школа||Итого"), U("||дебет|кредит|дебет|кредит|дебет|кредит"),
                                  U("211|Заработная плата||100.00|-40.00|||60.00"), U("223|Коммунальные услуги|-10.00||||-10.00")};
    // Nothing is cut off after the expected rows, so the check also proves that the sheet ends
    // with the last row of the table.
    EXPECT_EQ(this->From(rows, expected.first()), expected) << rows.join(u'\n').toStdString();
    EXPECT_EQ(this->From(XlrdRows(*report->Book, this->Forms.path(), 8), expected.first()), expected);
}

// A code may land on the debit sheet, the credit sheet or both, depending on its opening balances
// and on what was presented and paid. The opening debit is fed as a positive number and printed
// negative, so 20 becomes -20.00.
TYPED_TEST(ImportedReports, TheDebitAndCreditSheetsTakeTheirRowsAndMonths)
{
    auto report = this->Imported("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "ДИ_ЗАДОЛЖ_ФИНУПР", {{QStringLiteral("_REPKIND_"), Txt("3")}});
    // Fields are added only for the months a case names. The remaining months are absent from the
    // row, not zero, so the fill has to cope with both.
    const auto row = [](const char* code, double j, double s, std::vector<std::pair<int, double>> presented,
                        std::vector<std::pair<int, double>> paid) {
        TFields f = {{QStringLiteral("_CODEEKR_"), Txt(code)}, {QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("0"))},
                     {QStringLiteral("_SUMJAN1_"), cds::Value(j)}, {QStringLiteral("_SUMJANPST_"), cds::Value(s)}};
        for (const auto& [m, v] : presented)
            f.emplace_back(QStringLiteral("_SUMP%1_").arg(m), cds::Value(v));
        for (const auto& [m, v] : paid)
            f.emplace_back(QStringLiteral("_SUMO%1_").arg(m), cds::Value(v));
        return f;
    };
    // The last column differs by sheet: the debit sheet lists the months in which something was
    // presented, the credit sheet those in which something was paid. Code 225 shows both, with 7
    // on the first sheet and 8 on the second. Two months are joined by a comma, as in "2,5".
    AddRows(*report, {row("211", 0, 0, {{2, 60}, {5, 40}}, {{6, 150}}),      // paid beyond: debit -50, no credit
                      row("221", 0, 30, {{3, 10}}, {{4, 5}}),                // credit only: 30 + 10 - 5
                      row("223", 20, 0, {{1, 5}}, {}),                       // debit only: -20 + 5
                      row("225", 10, 40, {{7, 15}}, {{8, 20}}),              // both: 40 - 10 + 15 - 20 = 25, nothing owed on the debit side
                      row("226", 0, 0, {{9, 70}}, {{9, 20}})});              // presented beyond: credit 50
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 7);
    // Both sheets come back in one list, one after the other. The totals add the columns of the
    // rows above them: on the debit sheet the openings are 0 - 20 - 10 = -30 and the closings -50
    // - 15 + 0 = -65.
    const QStringList expected = {
        U("ДЕБИТОРСКАЯ ЗАДОЛЖЕННОСТЬ"), QString(), U("КОСГУ|Наименование|На начало|Предъявлено|Оплачено|На конец|Месяцы"),
        U("211||0.00|100.00|150.00|-50.00|2,5"), U("223||-20.00|5.00|0.00|-15.00|1"), U("225||-10.00|0.00|10.00|0.00|7"),
        U("Итого||-30.00|105.00|160.00|-65.00"), QString(), U("Исполнитель||Иванов"),
        U("КРЕДИТОРСКАЯ ЗАДОЛЖЕННОСТЬ"), QString(), U("КОСГУ|Наименование|На начало|Предъявлено|Оплачено|На конец|Месяцы"),
        U("221||30.00|10.00|5.00|35.00|4"), U("225||40.00|-25.00|20.00|25.00|8"), U("226||0.00|70.00|20.00|50.00|9"),
        U("Итого||70.00|55.00|45.00|110.00"), QString(), U("Исполнитель||Иванов")};
    EXPECT_EQ(rows, expected) << rows.join(u'\n').toStdString();
    EXPECT_EQ(XlrdRows(*report->Book, this->Forms.path(), 7), expected);
}

// The total rows of type 1 are fed with zeros, so the balances printed in them must be gathered
// from the detail rows of the group. For 211 these are 20 on the debit side, printed as -20.00,
// and 50 on the credit side. The two sides are not netted, and the last row adds them over the
// groups: -20 and 50 + 5 = 55.
TYPED_TEST(ImportedReports, TheDebtsConsolidationBalancesItsGroups)
{
    auto report = this->Imported("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "ДИ_ЗАДОЛЖЕННОСТЬ", {{QStringLiteral("_REPKIND_"), Txt("1")}});
    const auto row = [](const char* code, const char* type, const char* name, double j, double s) {
        return TFields{{QStringLiteral("_CODEEKR_"), Txt(code)}, {QStringLiteral("_TYPE_"), Txt(type)}, {QStringLiteral("_DESCR_"), Txt(name)},
                       {QStringLiteral("_SUMJAN1_"), cds::Value(j)}, {QStringLiteral("_SUMJANPST_"), cds::Value(s)}};
    };
    // The school is added before the kindergarten, but within the group the rows are expected by
    // name. The row of type 3 must leave no line between the total of 221 and the grand total.
    AddRows(*report, {row("211", "0", "Школа", 0, 50), row("211", "0", "Сад", 20, 0), row("211", "1", "Итого 211", 0, 0),
                      row("221", "0", "Школа", 0, 5), row("221", "1", "Итого 221", 0, 0), row("221", "3", "Скрытая", 0, 0)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const QStringList rows = BookRows(*report->Book, 10);
    const QStringList expected = {U("211|Сад|20.00|0.00|0.00|0.00|0.00|0.00"), U("211|Школа|0.00|50.00|0.00|0.00|0.00|0.00"),
                                  U("211|Итого 211|||||||-20.00|50.00"), U("221|Школа|0.00|5.00|0.00|0.00|0.00|0.00"),
                                  U("221|Итого 221|||||||0.00|5.00"), U("Итого||||||||-20.00|55.00")};
    EXPECT_EQ(this->From(rows, expected.first()).mid(0, expected.size()), expected) << rows.join(u'\n').toStdString();
}

// The projected figure stands in column 20, and a correction column holds that figure less the
// correction of its date. The subtraction always starts from the projected figure, not from the
// previous column: 1000 - 100 = 900, then 1000 - 300 = 700.
TYPED_TEST(ImportedReports, TheProjectedLimitsGetAColumnPerCorrection)
{
    const int supplier = this->Institution("77", "Теплосеть", "АО Теплосеть");
    auto report = this->Imported("ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", "ДИ_ПРОЕКТ_ЛИМИТОВ",
                                 {{QStringLiteral("_ISPRNTBP_"), Txt("1")}, {QStringLiteral("_BDATEBP_"), cds::Value(QDate(2023, 1, 1))},
                                  {QStringLiteral("_EDATEBP_"), cds::Value(QDate(2023, 12, 31))}});
    const QDate first(2024, 3, 1), second(2024, 6, 1);
    report->ExtraNumber = 3;
    // The dates are given latest first, while the columns are expected in the order of the
    // calendar: March in column 22, June in column 23.
    report->ExtraObjectList = {DayNumberText(second), DayNumberText(first)};
    const auto row = [supplier](int type, double quantity, double amount, const QDate& date = QDate()) {
        TFields f = {{QStringLiteral("_IDLIMKIND_"), cds::Value(0)}, {QStringLiteral("_IDKAG_"), cds::Value(supplier)},
                     {QStringLiteral("_TYPE_"), cds::Value(QString::number(type))}, {QStringLiteral("_SUMN1_"), cds::Value(quantity)},
                     {QStringLiteral("_SUM1_"), cds::Value(amount)}};
        // The correction date is left out altogether for the rows of types 0 and 1, so that they
        // do not carry an invalid date.
        if (date.isValid())
            f.emplace_back(QStringLiteral("_DATEKORR_"), cds::Value(date));
        return f;
    };
    // The first row has the same quantity, 900, as the first correction column. The amounts tell
    // them apart: 40000 here against the expected 50000 - 5000 = 45000.
    AddRows(*report, {row(0, 900, 40000), row(1, 1000, 50000), row(2, 100, 5000, first), row(2, 300, 20000, second),
                      row(2, 1, 1, QDate(2024, 9, 1))});   // a date without a column: nothing written
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const DnF1Book& book = *report->Book;
    // The header row is found by its caption in column 19 because its position depends on the
    // template. Sheet rows count from 1, so 0 safely means that it was not found.
    int header = 0;
    for (int r = 1; r <= book.LastRow() && header == 0; ++r)
        if (book.TextRC(r, 19) == QStringLiteral("Показатель"))
            header = r;
    ASSERT_GT(header, 0);
    EXPECT_EQ(book.TextRC(header, 22), QStringLiteral("Корректировка № 22 от 01.03.2024"));
    EXPECT_EQ(book.TextRC(header, 23), QStringLiteral("Корректировка № 23 от 01.06.2024"));
    EXPECT_EQ(book.TextRC(header, 24), QString());
    EXPECT_EQ(book.TextRC(3, 1), QStringLiteral("Лет в расчете: 3"));
    EXPECT_EQ(book.TextRC(header + 1, 1), QStringLiteral("Базовый период: ") + FormatPeriodText(QDate(2023, 1, 1), QDate(2023, 12, 31)));
    // The supplier takes two rows, quantity above amount, right after the line with the base
    // period. Its name is the short one of the book, not the printed one.
    const int quantity = header + 2, amount = header + 3;
    EXPECT_EQ(book.TextRC(quantity, 1), QStringLiteral("Теплосеть"));
    const struct
    {
        int Row, Col;
        double Value;
    } cells[] = {{quantity, 20, 1000}, {amount, 20, 50000}, {quantity, 22, 900}, {amount, 22, 45000}, {quantity, 23, 700}, {amount, 23, 30000}};
    for (const auto& c : cells)
        EXPECT_DOUBLE_EQ(book.NumberRC(c.Row, c.Col), c.Value) << c.Row << ',' << c.Col;
    // Column 24 would be the place of a third correction; it stays empty because the September
    // date was not in the list.
    EXPECT_EQ(book.TextRC(quantity, 24), QString());
    // The list counts from 0 and the sheet rows from 1, hence the minus one. The empty cell
    // between the amounts is column 21.
    const QStringList xls = XlrdRows(book, this->Forms.path(), 23);
    EXPECT_TRUE(xls.value(amount - 1).endsWith(QStringLiteral("|50000.00||45000.00|30000.00"))) << xls.join(u'\n').toStdString();
}

// Every case feeds one row per kind and names the rows that may appear. Kinds missing from the
// expected list must print nothing, such as -1 and 11 in the first case. Some kinds replace or
// extend the name: 5 prints a fixed grand total caption, and 2 may get the words for an
// institution total after it.
TYPED_TEST(ImportedReports, TheUtilityReportsPrintASectionPerRowKind)
{
    const struct
    {
        const char* Key;
        const char* Code;
        const char* Kind;                 // _REPKIND_ (none when empty)
        const char* NameField;            // the report table's name column
        std::vector<int> Kinds;           // the rows' kinds, in the report's order
        std::vector<const char*> Shown;   // the first cell of each row printed
    } cases[] = {
        {"ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ", "ДИ_КХ_ИСПОЛЬЗОВАНИЕ", "", "_DESCR_", {-1, 2, 6, 7, 10, 11}, {"к2", "к6", "к7", "к10"}},
        {"ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО", "ДИ_КХ_ЗАДОЛЖ_УО", "", "_DESCR_", {2, 3, 4}, {"к2", "к3"}},
        {"ОТЧЕТ.ДИ_КХ_РАСЧЕТ", "ДИ_КХ_РАСЧЕТ", "0", "_DESCR_", {2, 3, 5}, {"к2", "к3", "Всего"}},
        {"ОТЧЕТ.ДИ_КХ_РАСЧЕТ", "ДИ_КХ_РАСЧЕТ", "1", "_DESCR_", {2, 3, 5}, {"Всего"}},
        {"ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ", "ДИ_КХ_ПОСТАВЩИКИ", "", "_DESCR_", {1, 2}, {"к1", "Итого по поставщику"}},
        {"ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ", "ДИ_КХ_ЛИМИТЫ_ЭЭ_ТЭ", "", "_DESCR_", {1, 2, 4, 9}, {"к1", "к2, итого по учреждению", "в том числе по тарифу: "}},
        {"ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "0", "_DESCRPRNT_", {1, 3, 4, 5}, {"Школа", "Школа", "Итого"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " " + c.Kind);
        this->Db->Clear();
        TFields params;
        // An empty kind means that the parameter is not passed at all, which is not the same as
        // passing an empty text.
        if (*c.Kind)
            params = {{QStringLiteral("_REPKIND_"), Txt(c.Kind)}};
        auto report = this->Imported(c.Key, c.Code, params);
        // Where the name column is _DESCR_, the name contains the kind, so a printed row says
        // which kind it came from. The debts case uses _DESCRPRNT_ and the same name in all its
        // rows, so there only their number and the total caption can be checked.
        const bool named = QString::fromLatin1(c.NameField) == QStringLiteral("_DESCR_");
        for (int kind : c.Kinds)
            AddRows(*report, {{{QStringLiteral("_TYPE_"), cds::Value(QString::number(kind))},
                               {QString::fromLatin1(c.NameField), named ? cds::Value(QStringLiteral("к%1").arg(kind)) : Txt("Школа")}}});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList rows = BookRows(*report->Book, 1);
        // The table starts under either of two captions, depending on the report. If neither is
        // found the index runs to the end of the list, the slice below is empty and the comparison
        // fails.
        int header = 0;
        while (header < rows.size() && !rows.at(header).startsWith(QStringLiteral("Наименование"))
               && !rows.at(header).startsWith(QStringLiteral("Поставщик")))
            ++header;
        QStringList shown;
        for (const char* s : c.Shown)
            shown << U(s);
        // The blank row and the signature line are part of the expectation, so a hidden kind that
        // printed after the last shown row would be caught as well.
        const QStringList expected = shown + QStringList{QString(), QStringLiteral("Исполнитель")};
        EXPECT_EQ(rows.mid(header + 1, expected.size()), expected)
            << rows.join(u'\n').toStdString();
    }
}

// The row with institution id 0 is the consolidation's own and must be bold; the one with id 4
// must not be. The id is written into the name, so the last character of the cell is enough to
// know which is expected.
TYPED_TEST(ImportedReports, TheConsolidationShowsItsOwnRowsBold)
{
    auto report = this->Imported("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "ДИ_КХ_ЗАДОЛЖЕННОСТЬ", {{QStringLiteral("_REPKIND_"), Txt("1")}});
    for (int institution : {0, 4})
        AddRows(*report, {{{QStringLiteral("_TYPE_"), cds::Value(1)}, {QStringLiteral("_IDPODVUCH_"), cds::Value(institution)},
                           {QStringLiteral("_DESCRPRNT_"), cds::Value(QStringLiteral("Учреждение %1").arg(institution))}}});
    ASSERT_TRUE(report->BuildReport(false));
    const DnF1Book& book = *report->Book;
    for (int r = 1; r <= book.LastRow(); ++r)
        if (book.TextRC(r, 1).startsWith(QStringLiteral("Учреждение "))) {
            SCOPED_TRACE(book.TextRC(r, 1).toStdString());
            EXPECT_EQ(book.CellFormat(book.Sheet(), r, 1).Font.Bold, book.TextRC(r, 1).endsWith(u'0'));
        }
}

// A line of the sheet gathers several input rows that agree in article, institution, kind of
// limit, supplier and source. Their months decide the columns, and their kind decides between the
// actual months, kind 1, and the planned ones, kind 2.
TYPED_TEST(ImportedReports, TheConsumptionLaysOutMonthsFormulasAndShading)
{
    auto report = this->Imported("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "ДИ_КХ_ПОТРЕБЛЕНИЕ",
                                 {{QStringLiteral("_REPKIND_"), Txt("2")}, {QStringLiteral("_BDATEP_"), cds::Value(QDate(2024, 3, 1))}});
    // The planned months are given in reverse, yet April must become the second one. The actual
    // months are in the other list.
    report->ExtraObjectList = {DayNumberText(QDate(2024, 4, 1)), DayNumberText(QDate(2024, 3, 1))};
    report->ExtraNumberList = {DayNumberText(QDate(2024, 1, 1)), DayNumberText(QDate(2024, 2, 1))};
    const auto row = [](int institution, int kind, const QDate& month, double quantity, double amount, const char* ifin = "01",
                        int kindOfLimit = 1, const char* article = "0701") {
        // The month is passed as the number of days from DnZeroDate to its first day, not as a
        // date.
        return TFields{{QStringLiteral("_KCSR_"), Txt(article)},     {QStringLiteral("_IDPODVUCH_"), cds::Value(institution)},
                       {QStringLiteral("_IDLIMKIND_"), cds::Value(kindOfLimit)}, {QStringLiteral("_IDKAG_"), cds::Value(9)},
                       {QStringLiteral("_IFIN_"), Txt(ifin)},          {QStringLiteral("_TYPE_"), cds::Value(kind)},
                       {QStringLiteral("_MONTH_"), cds::Value(int(DnZeroDate.daysTo(month)))},
                       {QStringLiteral("_SUMFNAT_"), cds::Value(quantity)}, {QStringLiteral("_SUMFRUB_"), cds::Value(amount)},
                       {QStringLiteral("_DESCRPRNT_"), cds::Value(QStringLiteral("Учреждение %1").arg(institution))}};
    };
    const QDate jan(2024, 1, 1), feb(2024, 2, 1), mar(2024, 3, 1), apr(2024, 4, 1), may(2024, 5, 1);
    // The amounts for January grow with the institution, so a line in the wrong place is noticed.
    // May is in neither list and therefore has no column to go to.
    for (int institution : {1, 2, 3})
        AddRows(*report, {row(institution, 0, jan, 0, 0), row(institution, 1, jan, 10 * institution, 100.5 * institution),
                          row(institution, 1, feb, 20, 200), row(institution, 2, apr, 7, 70), row(institution, 1, may, 99, 99)});
    // the consolidated lines (no institution): a source total, a group total of its source and one of another
    AddRows(*report, {row(0, 21, jan, 0, 0, "01", 1, "9999"), row(0, 27, jan, 0, 0, "01", 2, "9999"), row(0, 28, feb, 0, 0, "02", 3, "9999"),
                      row(3, 40, jan, 5, 5)});
    ASSERT_TRUE(report->BuildReport(false));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    const DnF1Book& book = *report->Book;
    const int header = 4;
    // A month takes two columns, quantity and then amount, and its caption stands over the first.
    // January is thus in 14 and 15, February in 16 and 17.
    const struct
    {
        int Col;
        const char* Text;
    } heads[] = {{14, "Январь 2024"}, {16, "Февраль 2024"}, {18, "Факт за год, количество"},
                 {21, "Прогноз потребления на 1 месяц прогнозируемого периода"},
                 {23, "Прогноз потребления на 2 месяц прогнозируемого периода"}, {25, "Прогноз, всего"}};
    for (const auto& h : heads)
        EXPECT_EQ(book.TextRC(header, h.Col), U(h.Text)) << h.Col;
    // one line per institution (the rows of one key), then the total lines
    std::vector<int> lines;
    for (int r = header + 2; r <= book.LastRow(); ++r)
        lines.push_back(r);
    // Three institutions and three total lines. The check is fatal because the lines are addressed
    // by index from here on.
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        const int r = lines[size_t(i)];
        SCOPED_TRACE(r);
        EXPECT_EQ(book.TextRC(r, 2), QStringLiteral("Учреждение %1").arg(i + 1));
        EXPECT_DOUBLE_EQ(book.NumberRC(r, 14), 10.0 * (i + 1));
        EXPECT_DOUBLE_EQ(book.NumberRC(r, 15), 100.5 * (i + 1));
        EXPECT_DOUBLE_EQ(book.NumberRC(r, 16), 20);
        EXPECT_DOUBLE_EQ(book.NumberRC(r, 23), 7);   // April, the second planned month
        EXPECT_EQ(book.FormulaRC(r, 24), QStringLiteral("X%1+X%2+X%3").arg(r + 4).arg(r + 8).arg(r + 12));
        EXPECT_EQ(book.FormulaRC(r, 26), QStringLiteral("Z%1+Z%2+Z%3").arg(r + 4).arg(r + 8).arg(r + 12));
    }
    // the source total adds the group totals of its own source
    EXPECT_EQ(book.FormulaRC(lines[3], 22), QStringLiteral("V%1").arg(lines[4]));
    EXPECT_EQ(book.FormulaRC(lines[3], 26), QStringLiteral("Z%1").arg(lines[4]));
    // the institutions are shaded alternately with the two template shadings
    const uint32_t first = book.CellFormat(book.Sheet(), lines[0], 1).PatternFG;
    const uint32_t second = book.CellFormat(book.Sheet(), lines[1], 1).PatternFG;
    EXPECT_EQ(first, 0xe2efdau);
    EXPECT_EQ(second, 0xfff2ccu);
    // The third institution returns to the first shading. Column 5 is read here instead of column
    // 1, so the shading has to reach beyond the first cell. The total line after it must not
    // continue the pattern's first colour.
    EXPECT_EQ(book.CellFormat(book.Sheet(), lines[2], 5).PatternFG, first);
    EXPECT_NE(book.CellFormat(book.Sheet(), lines[3], 5).PatternFG, first);
    EXPECT_FALSE(book.TextRC(book.LastRow(), 1).startsWith(QStringLiteral("Строки учреждений")));
    // Reading stops at column 17, the amount for February, so the row has to end with the two
    // actual months of the first institution.
    const QStringList xls = XlrdRows(book, this->Forms.path(), 17);
    EXPECT_TRUE(xls.value(lines[0] - 1).endsWith(QStringLiteral("|10.00|100.50|20.00|200.00"))) << xls.join(u'\n').toStdString();
}

// Each item takes a pair of columns, quantity and amount, and the last pair adds the row up: 10 +
// 5 = 15 and 100 + 50 = 150. A supplier without an item gets 0.00 in its columns, not blanks.
TYPED_TEST(ImportedReports, TheLimitsByItemPutTheItemsInColumns)
{
    const auto row = [](int type, int supplier, const char* item, double quantity, double amount) {
        return TFields{{QStringLiteral("_TYPE_"), cds::Value(QString::number(type))}, {QStringLiteral("_IDKAG_"), cds::Value(supplier)},
                       {QStringLiteral("_CODEST_"), Txt(item)},                        {QStringLiteral("_SUMLIMN_"), cds::Value(quantity)},
                       {QStringLiteral("_SUMLIMR_"), cds::Value(amount)}};
    };
    // Without closing rows in the input no total line may appear. The list is compared to the end
    // of the sheet, so a total printed anyway would fail the second case.
    const struct
    {
        bool Closing;   // the table ends with the closing rows
        std::vector<const char*> Expected;
    } cases[] = {
        {true,
         {"Водоканал|10.00|100.00|5.00|50.00|15.00|150.00", "Теплосеть|1.00|10.00|0.00|0.00|1.00|10.00",
          "Итого|11.00|110.00|5.00|50.00|32.00|320.00"}},
        {false, {"Водоканал|10.00|100.00|5.00|50.00|15.00|150.00", "Теплосеть|1.00|10.00|0.00|0.00|1.00|10.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Closing);
        this->Db->Clear();
        const int a = this->Institution("1", "Водоканал", "Водоканал");
        const int b = this->Institution("2", "Теплосеть", "Теплосеть");
        auto report = this->Imported("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ", "ДИ_КХ_СТАТЬИ");
        // Item 2 is added first, but the columns are expected in the order of the item codes.
        AddRows(*report, {row(1, a, "2", 5, 50), row(1, a, "1", 10, 100), row(1, b, "1", 1, 10)});
        if (c.Closing)
            AddRows(*report, {row(2, 0, "1", 11, 110), row(2, 0, "2", 5, 50)});
        ASSERT_TRUE(report->BuildReport(false));
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        const QStringList rows = BookRows(*report->Book, 7);
        EXPECT_TRUE(rows.contains(QStringLiteral("Поставщик|Статья 1||Статья 2||Итого"))) << rows.join(u'\n').toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("1|2||4")));
        EXPECT_TRUE(rows.contains(QStringLiteral("Единица измерения: ")));
        QStringList expected;
        for (const char* e : c.Expected)
            expected << U(e);
        EXPECT_EQ(this->From(rows, expected.first()), expected) << rows.join(u'\n').toStdString();
        EXPECT_EQ(this->From(XlrdRows(*report->Book, this->Forms.path(), 7), expected.first()), expected);
    }
}

// The stop flag is raised before the routine starts, so the routine has to notice it by itself and
// leave out both the totals and the signature line.
TYPED_TEST(ImportedReports, CtrlCStopsEveryRoutineBeforeItsFooter)
{
    const struct
    {
        const char* Key;
        const char* Code;
        const char* Routine;
        std::function<void(TDNReport&)> Fill;
    } cases[] = {
        {"ОТЧЕТ.ДИ_ФР_СМЕТА", "ДИ_СМЕТА", "FillImportedEstimate", FillImportedEstimate},
        {"ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "ДИ_ЗАДОЛЖЕННОСТЬ", "FillImportedDebts", FillImportedDebts},
        {"ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", "ДИ_ПРОЕКТ_ЛИМИТОВ", "FillImportedLimitDraft", FillImportedLimitDraft},
        {"ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО", "ДИ_КХ_ЗАДОЛЖ_УО", "FillImportedInstitutionDebts", FillImportedInstitutionDebts},
        {"ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ", "ДИ_КХ_СТАТЬИ", "FillImportedLimitsByItem", FillImportedLimitsByItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        this->Db->Clear();
        auto report = this->Imported(c.Key, c.Code);
        // One row with nothing but its type gives the routine something to go through; all other
        // fields are absent.
        AddRows(*report, {{{QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("2"))}}});
        QStringList seen;
        // The wrapper takes the routine's own name, so BuildReport calls it in the usual place.
        // The sheet is copied as soon as the routine returns, which keeps whatever the build does
        // afterwards out of the check.
        TDNReport::RegisterFillRoutine(U(c.Routine), [&](TDNReport& r) {
            r.Broken = true;
            c.Fill(r);
            seen = BookRows(*r.Book, 3);
        });
        report->BuildReport(false);
        // Registration outlives the report, and the wrapper holds references to locals of this
        // loop pass. The real routines have to be put back before the pass ends, or a later report
        // would call it with dangling references.
        RegisterImportedReports();
        RegisterImportedUtilityReports();
        EXPECT_FALSE(seen.join(u'\n').contains(QStringLiteral("Исполнитель"))) << seen.join(u'\n').toStdString();
        EXPECT_FALSE(seen.join(u'\n').contains(QStringLiteral("Итог")));
    }
}
