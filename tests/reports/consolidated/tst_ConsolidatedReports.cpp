// The consolidated reports over the documents of subordinate institutions on both storages, their
// forms opened through the report form factory and driven offscreen: the estimate's views worked
// out by hand (the later estimate of an institution alone, КОСГУ subtotals up the tree with the
// additional codes first, the special rows by КОСГУ and by section and target item) and "Все
// данные" against the python3 script's sums; the debts by supplier with their totals and the
// institutions handed over; the utility limits by kind with folding, the second consolidated view
// with its placeholder rows, months and messages; the limit reports; the break, the date range
// and the workplace of an institution. Built books are read back through python3-xlrd.

#include "tConsolidatedFixture.h"

#include "reports/consolidated/uR9004RepForm.h"
#include "reports/consolidated/uR9005RepForm.h"
#include "reports/consolidated/uR9006RepForm.h"
#include "reports/consolidated/uR9007RepForm.h"
#include "reports/consolidated/uR9062RepForm.h"
#include "reports/consolidated/uR9063RepForm.h"
#include "reports/consolidated/uR9064RepForm.h"
#include "reports/consolidated/uR9065RepForm.h"
#include "reports/consolidated/uR9072RepForm.h"
#include "reports/consolidated/uR9073RepForm.h"
#include "windows/references/uRefChoiceFrame.h"
#include "core/util/uFileUtils.h"
#include "engine/interchange/uLoadDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uJournalDocForm.h"
#include <QMenu>
#include "shell/console/uAppConsole.h"
#include "tScreenshots.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTimer>

using namespace tConsolidated;

namespace {

// Shared helpers for typed tests that follow one path: open a report form over prepared documents,
// set its choices, trigger cmdGetReport, then compare ReportTable and often the built book with
// hand-worked rows. Rows are compared as text with cells joined by a bar, and document,
// institution and supplier ids are looked up by name in World() at run time. The base class
// depends on the template parameter, so its members are reached through this-> or this->template.
// Choices must be set before the trigger, because the table is read straight after it returns.
template <typename B>
class ConsolidatedReports : public TConsolidatedSuite<B::value>
{
protected:
    // Chooses the item of a radio group by its value.
    static void Choose(QGroupBox* group, const char* value) { TImportedReportForm::SetGroupValue(group, QString::fromLatin1(value)); }
    // The sums of a table's rows grouped by a column (ids), summed over the given columns.
    static QStringList SumsBy(TDnDataSet& t, const QString& group, const QStringList& sums)
    {
        // The ordered map makes the result ascend by numeric id. Callers compare it without
        // sorting, so an unordered container, or sorting the joined text where "10" precedes "9",
        // could break them.
        std::map<int, std::vector<double>> totals;
        // Walks the table with its own cursor, which is left at the end; a caller that needs the
        // current row must position it again.
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            auto& acc = totals[RefIdOf(t.GetFieldValue(group))];
            // A group met for the first time has an empty vector; resize gives it one zero per
            // summed column, and on later rows of the group it changes nothing. Without it the
            // indexing below would run past the end.
            acc.resize(size_t(sums.size()));
            for (int i = 0; i < sums.size(); ++i)
                acc[size_t(i)] += t.GetFieldValue(sums.at(i)).toDouble();
        }
        QStringList out;
        // One line per group: the id, then the sums with two decimals, for example id 7 with 250
        // and 12 gives "7|250.00|12.00". The fixed format has to agree with what ScriptSums
        // returns and also hides the rounding residue of adding doubles.
        for (const auto& [id, acc] : totals) {
            QStringList cells{QString::number(id)};
            for (double v : acc)
                cells << QString::number(v, 'f', 2);
            out << cells.join(u'|');
        }
        return out;
    }
    // Gives the id as text, ready to be joined into an expected row. An expectation is therefore
    // tied to a named object, not to a number the storage happened to assign.
    QString Id(const char* name) { return QString::number(this->World()[name]); }
};
// Instantiates the tests below once for each type in Storages, so an expectation has to hold on
// both storages without a branch. GoogleTest requires this line before the first TYPED_TEST of the
// suite.
TYPED_TEST_SUITE(ConsolidatedReports, Storages);

// The order here is the order of the cells in the expected rows of the first test: five codes,
// type, group and two sums. In "223|.01|0701|4219900|001|2|9|50.00|5.00" the type is 2 and the
// group 9. Moving a column means rewriting those rows.
const QStringList kEstimateColumns = {QStringLiteral("_CODEEKR_"), QStringLiteral("_CODEDEKR_"), QStringLiteral("_CODEFKR_"),
                                      QStringLiteral("_CODEKCSR_"), QStringLiteral("_CODEKVR_"), QStringLiteral("_TYPE_"),
                                      QStringLiteral("_GROUP_"),   QStringLiteral("_SUMBT_"),   QStringLiteral("_SUMVB_")};

// Runs views "0" and "1" over the same documents, so the two expected tables are two arrangements
// of the same money. Both must lead to 175.00 and 11.00 of expenses, which is checked on the sheet
// itself.
TYPED_TEST(ConsolidatedReports, EstimateViewsTakeTheLatestEstimateOfEachInstitution)
{
    // The subtotals can be followed by hand. Under 0701 the rows 50.00 with .01 and 30.00 without
    // make 223 = 80.00; with 225 = 75.00 that gives 155.00 for 220 and again for 200. In view "1"
    // the 20.00 of section 0104 stands on its own row of type 3 and stays out of the tree, so 225
    // shows 75.00 and not 95.00.
    const struct
    {
        const char* View;
        QStringList Expected;
    } cases[] = {
        {"0",
         {"||0104|0020400|001|2|2|20.00|2.00", "||0701|4219900|001|2|2|155.00|9.00", "151|||||4|9|40.00|4.00", "180|||||5|9|60.00|0.00",
          "200||0104|0020400|001|2|3|20.00|2.00", "200||0701|4219900|001|2|3|155.00|9.00", "220||0104|0020400|001|2|3|20.00|2.00",
          "220||0701|4219900|001|2|3|155.00|9.00", "223|.01|0701|4219900|001|2|9|50.00|5.00", "223||0701|4219900|001|2|3|80.00|8.00",
          "223||0701|4219900|001|2|9|30.00|3.00", "225||0104|0020400|001|2|9|20.00|2.00", "225||0701|4219900|001|2|9|75.00|1.00"}},
        {"1",
         {"||0104|0020400||3|9|20.00|2.00", "||0701|4219900|001|1|9|155.00|9.00", "||0701|||1|1|155.00|9.00", "151|||||4|9|40.00|4.00",
          "180|||||5|9|60.00|0.00",
          "200|||||2|3|155.00|9.00", "220|||||2|3|155.00|9.00", "223|.01||||2|9|50.00|5.00", "223|||||2|3|80.00|8.00",
          "223|||||2|9|30.00|3.00", "225|||||2|9|75.00|1.00"}},
    };
    // Each pass opens a new form and closes the report windows at its end, so no choice or table
    // carries over from one view to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.View);
        auto* form = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        // The view has to be chosen before the action runs; the report is computed for the value
        // the group holds at that moment.
        this->Choose(form->ctDBRadioGroupRepKind, c.View);
        form->cmdGetReport->trigger();
        EXPECT_TRUE(form->LastError.isEmpty()) << form->LastError.toStdString();
        // Both sides are sorted, so the order of rows is not tested here. The lists are still
        // compared whole: an extra, missing or doubled row fails.
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, kEstimateColumns)), Sorted(c.Expected));
        // Rows of type 1 occur in view "1" alone; the expected rows of view "0" have types 2, 4
        // and 5.
        if (QLatin1String(c.View) == QLatin1String("1")) {
            // the budget classification element indented by its level, its ancestor above it
            QStringList names;
            // The type is put first so that the prefix "1|" selects by the whole cell; the bar
            // keeps a type such as 10 from matching.
            for (const QString& row : Rows(*form->ReportTable, {QStringLiteral("_TYPE_"), QStringLiteral("_DESCR_")}))
                if (row.startsWith(QStringLiteral("1|")))
                    names << row;
            EXPECT_EQ(Sorted(names), (QStringList{QStringLiteral("1|Образование"), QStringLiteral("1|Школы")}));
        }
        // The flag form->Built says that the run produced a report, while this->Built(form) below
        // fetches the book it filled. The flag is asserted first because there is nothing to read
        // without a report.
        ASSERT_TRUE(form->Built);
        TF1Book61* book = this->Built(form);
        ASSERT_NE(book, nullptr);
        // the estimate's total of expenses, as the sheet shows it and as xlrd reads the .xls back
        QTemporaryDir out;
        // The book is written into the temporary folder and read back by xlrd, so this checks the
        // saved file and not the table in memory. The row sought has eight cells: the caption,
        // five empty ones, then 175.00 = 155.00 + 20.00 and 11.00 = 9.00 + 2.00.
        const QStringList xls = tReports::XlrdShownRows(*book, out.path(), 8);
        EXPECT_TRUE(xls.contains(QStringLiteral("Всего расходов||||||175.00|11.00"))) << xls.join(u'\n').toStdString();
        tReports::CloseReportWindows();
    }
}

// Compares view "2" with two references: sums taken from the documents by the independent script,
// and figures worked out by hand.
TYPED_TEST(ConsolidatedReports, AllDataByInstitutionEqualTheScriptsSumsOfTheLatestEstimates)
{
    auto* form = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
    ASSERT_NE(form, nullptr);
    this->Choose(form->ctDBRadioGroupRepKind, "2");
    form->cmdGetReport->trigger();
    ASSERT_TRUE(form->Built) << form->LastError.toStdString();
    // The flag true makes the script take the latest document of each institution, and "@" groups
    // its sums by institution, which gives lines of the same shape as SumsBy.
    const QStringList script = this->ScriptSums("ДИ_ФР_СМЕТА", QDate(2025, 1, 1), QDate(2025, 2, 28), true, {QStringLiteral("@")},
                                                {QStringLiteral("SUM_"), QStringLiteral("SUMVB_")});
    const QStringList byInstitution = this->SumsBy(*form->ReportTable, QStringLiteral("_IDKAG_"), {QStringLiteral("_SUMBT_"), QStringLiteral("_SUMVB_")});
    EXPECT_EQ(byInstitution, script);
    // The literal figures guard against the report and the script being wrong, or empty, in the
    // same way. They also tie in with the views above: 250.00 + 25.00 = 275.00 is the 175.00 of
    // expenses plus the 40.00 and 60.00 of rows 151 and 180.
    EXPECT_EQ(byInstitution, (QStringList{this->Id("A") + QStringLiteral("|250.00|12.00"), this->Id("B") + QStringLiteral("|25.00|3.00")}));
}

// The fourth cell tells the rows apart: 0 is a supplier, 1 the total of an additional code, 2 the
// total of an article, marked 999 in the second cell, and 3 the grand total. The fifth is the
// institution, which is 0 unless the view splits by institution.
const QStringList kDebtColumns = {QStringLiteral("_CODEEKR_"), QStringLiteral("_CODEDEKR_"), QStringLiteral("_DESCR_"), QStringLiteral("_TYPE_"),
                                  QStringLiteral("_IDKAG_"),   QStringLiteral("_SUMJANPST_"), QStringLiteral("_SUMJANDEC_"), QStringLiteral("_SUMJAN1_"),
                                  QStringLiteral("_SUMP1_"),   QStringLiteral("_SUMO1_"),   QStringLiteral("_SUMSPIS_"),  QStringLiteral("_SUMITOG_")};

// Goes through the views and the filter by kind of institution over one set of debts. The split
// results must add up to the undivided one: 144.00 for kind "1" and 12.00 for kind "2" make the
// 156.00 of kind "0".
TYPED_TEST(ConsolidatedReports, DebtsBySupplierWithTheirTotalsAndTheInstitutionsHandedOver)
{
    const QString a = this->Id("A"), b = this->Id("B");
    // The closing amount in the last cell can be followed on a row without opening amounts: 223
    // Теплосеть has 40.00 - 20.00 - 1.00 = 19.00. With 125.00 for 223.01 that is 144.00 for
    // article 223, and 225 adds 17.00 - 5.00 = 12.00. Views "0" and "3" leave this column at zero.
    // View "2" repeats the closing amounts by institution and leaves the movement columns at zero.
    const struct
    {
        const char* View;
        const char* Kind;
        QStringList Expected;
        const char* Template;
    } cases[] = {
        // month by month: January's movements in month 1, February's elsewhere
        {"0", "0",
         {"223|.01|Теплосеть|0|0|100.00|10.00|5.00|50.00|30.00|0.00|0.00",
          "223|.01|Итого по статье 223.01|1|0|100.00|10.00|5.00|50.00|30.00|0.00|0.00",
          "223|999|ИТОГО ПО СТАТЬЕ 223|2|0|100.00|10.00|5.00|50.00|30.00|1.00|0.00", "223||Теплосеть|0|0|0.00|0.00|0.00|0.00|0.00|1.00|0.00",
          "225|999|ИТОГО ПО СТАТЬЕ 225|2|0|0.00|0.00|0.00|0.00|0.00|0.00|0.00", "225||Водоканал|0|0|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
          "225||Прочий поставщик|0|0|0.00|0.00|0.00|0.00|0.00|0.00|0.00", "||ВСЕГО|3|0|100.00|10.00|5.00|50.00|30.00|1.00|0.00"},
         "ДИ_ЗАДОЛЖЕННОСТЬ"},
        {"1", "0",
         {"223|.01|Теплосеть|0|0|100.00|10.00|5.00|50.00|30.00|0.00|125.00",
          "223|.01|Итого по статье 223.01|1|0|100.00|10.00|5.00|50.00|30.00|0.00|125.00",
          "223|999|ИТОГО ПО СТАТЬЕ 223|2|0|100.00|10.00|5.00|90.00|50.00|1.00|144.00",
          "223||Теплосеть|0|0|0.00|0.00|0.00|40.00|20.00|1.00|19.00", "225|999|ИТОГО ПО СТАТЬЕ 225|2|0|0.00|0.00|0.00|17.00|5.00|0.00|12.00",
          "225||Водоканал|0|0|0.00|0.00|0.00|10.00|5.00|0.00|5.00", "225||Прочий поставщик|0|0|0.00|0.00|0.00|7.00|0.00|0.00|7.00",
          "||ВСЕГО|3|0|100.00|10.00|5.00|107.00|55.00|1.00|156.00"},
         "ДИ_ЗАДОЛЖЕННОСТЬ"},
        // the autonomous institutions alone, then every other one
        {"1", "1",
         {"223|.01|Теплосеть|0|0|100.00|10.00|5.00|50.00|30.00|0.00|125.00",
          "223|.01|Итого по статье 223.01|1|0|100.00|10.00|5.00|50.00|30.00|0.00|125.00",
          "223|999|ИТОГО ПО СТАТЬЕ 223|2|0|100.00|10.00|5.00|90.00|50.00|1.00|144.00",
          "223||Теплосеть|0|0|0.00|0.00|0.00|40.00|20.00|1.00|19.00", "||ВСЕГО|3|0|100.00|10.00|5.00|90.00|50.00|1.00|144.00"},
         "ДИ_ЗАДОЛЖЕННОСТЬ"},
        {"1", "2",
         {"225|999|ИТОГО ПО СТАТЬЕ 225|2|0|0.00|0.00|0.00|17.00|5.00|0.00|12.00", "225||Водоканал|0|0|0.00|0.00|0.00|10.00|5.00|0.00|5.00",
          "225||Прочий поставщик|0|0|0.00|0.00|0.00|7.00|0.00|0.00|7.00", "||ВСЕГО|3|0|0.00|0.00|0.00|17.00|5.00|0.00|12.00"},
         "ДИ_ЗАДОЛЖЕННОСТЬ"},
        {"2", "0",
         {"223|.01|Теплосеть|0|" + a + "|0.00|0.00|0.00|0.00|0.00|0.00|125.00",
          "223|.01|Итого по статье 223.01|1|" + a + "|0.00|0.00|0.00|0.00|0.00|0.00|125.00",
          "223|999|ИТОГО ПО СТАТЬЕ 223|2|" + a + "|0.00|0.00|0.00|0.00|0.00|0.00|144.00",
          "223||Теплосеть|0|" + a + "|0.00|0.00|0.00|0.00|0.00|0.00|19.00",
          "225|999|ИТОГО ПО СТАТЬЕ 225|2|" + b + "|0.00|0.00|0.00|0.00|0.00|0.00|12.00",
          "225||Водоканал|0|" + b + "|0.00|0.00|0.00|0.00|0.00|0.00|5.00",
          "225||Прочий поставщик|0|" + b + "|0.00|0.00|0.00|0.00|0.00|0.00|7.00",
          "||ВСЕГО|3|" + a + "|0.00|0.00|0.00|0.00|0.00|0.00|144.00", "||ВСЕГО|3|" + b + "|0.00|0.00|0.00|0.00|0.00|0.00|12.00"},
         "ДИ_ЗАДОЛЖЕННОСТЬ"},
        // whole years, month by month: the opening amounts in SUMJANPST_, no total rows
        {"3", "0",
         {"223|.01|Теплосеть|0|0|110.00|0.00|5.00|50.00|30.00|0.00|0.00", "223||Теплосеть|0|0|0.00|0.00|0.00|0.00|0.00|1.00|0.00",
          "225||Водоканал|0|0|0.00|0.00|0.00|0.00|0.00|0.00|0.00", "225||Прочий поставщик|0|0|0.00|0.00|0.00|0.00|0.00|0.00|0.00"},
         "ДИ_ЗАДОЛЖ_ФИНУПР"},
    };
    for (const auto& c : cases) {
        // The view alone would not identify a case, since "1" is run with three kinds of
        // institution, so the trace carries both values.
        SCOPED_TRACE(std::string(c.View) + "/" + c.Kind);
        auto* form = this->template Open<TR9005RepForm>("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        // The choice of the kind of institution is offered here, at the default workplace; the
        // test of an institution's workplace below expects the same group hidden.
        EXPECT_TRUE(form->ctDBRadioGroupPodvType->isVisibleTo(form));
        this->Choose(form->ctDBRadioGroupRepKind, c.View);
        this->Choose(form->ctDBRadioGroupPodvType, c.Kind);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, kDebtColumns)), Sorted(c.Expected));
        // View "2" alone hands institutions over, as "id=code name" entries in the order A, B. In
        // the other views the list must be empty, which also shows that nothing is left there from
        // another run.
        const QStringList handedOver = QString::fromLatin1(c.View) == QLatin1String("2")
                                           ? QStringList{a + QStringLiteral("=A01 Школа А"), b + QStringLiteral("=B01 Школа Б")}
                                           : QStringList();
        // Compared unsorted, so the order in which the institutions are handed over is part of the
        // check.
        EXPECT_EQ(form->Report->ExtraNumberList, handedOver);
        ASSERT_NE(this->Built(form), nullptr);
        // The template name is Cyrillic and has to be decoded as UTF-8; the view and kind values
        // are plain digits, so Latin-1 is enough for them.
        EXPECT_EQ(form->Report->UsedTemplateName, QString::fromUtf8(c.Template));
        tReports::CloseReportWindows();
    }
    // the grand total of "Свод" as the script works it out: the movements of every document of the
    // period and the opening amounts of the January documents
    const QStringList moves = this->ScriptSums("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", QDate(2025, 1, 1), QDate(2025, 2, 28), false, {},
                                               {QStringLiteral("SUMMESPRE_"), QStringLiteral("SUMMESOPL_"), QStringLiteral("SUMSPIS_")});
    // The range ends on 31 January, unlike that of the movements, and the flag false adds up all
    // documents of the range instead of the latest ones.
    const QStringList opening = this->ScriptSums("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", QDate(2025, 1, 1), QDate(2025, 1, 31), false, {},
                                                 {QStringLiteral("SUMJANPST_"), QStringLiteral("SUMJANDEC_"), QStringLiteral("SUMJAN1_")});
    // With no grouping column the script gives one line without an id. Its 107.00, 55.00 and 1.00
    // are the movements in the "ВСЕГО" row of view "1" with kind "0", and the 100.00, 10.00 and
    // 5.00 below are that row's opening amounts.
    EXPECT_EQ(moves, QStringList{QStringLiteral("107.00|55.00|1.00")});
    EXPECT_EQ(opening, QStringList{QStringLiteral("100.00|10.00|5.00")});
}

// Shared by the two tests that run report types "0" and "1" of this form. The first five cells are
// the key of a row (kind, supplier, institution, source, type) and ten sums follow, so both tests
// depend on this order.
const QStringList kUtilityColumns = {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_IDKAG_"),   QStringLiteral("_IDPODVUCH_"), QStringLiteral("_IFIN_"),
                                     QStringLiteral("_TYPE_"),      QStringLiteral("_SUMFRUB_"), QStringLiteral("_SUMFNAT_"),   QStringLiteral("_SUMFRUBY_"),
                                     QStringLiteral("_SUMFNATY_"),  QStringLiteral("_SUMJAN_"),  QStringLiteral("_SUMZCUR_"),   QStringLiteral("_SUMLIMR_"),
                                     QStringLiteral("_SUMLIMN_"),   QStringLiteral("_SUMLIMRYA_"), QStringLiteral("_SUMASG_")};

// Runs report type "0" with and without folding and checks which bad rows are reported and which
// of them still count.
TYPED_TEST(ConsolidatedReports, UtilityLimitsByKindFoldSewageAndTransportAndNameTheBadRows)
{
    const QString heat = this->Id("heat"), water = this->Id("water"), sewage = this->Id("sewage"), transport = this->Id("transport");
    const QString grand = QStringLiteral("999999999|0|0||4|");
    // Folding moves roubles and drops units. Water becomes 100.00 + 700.00 = 800.00 but keeps
    // 10.00 units; heat for the year becomes 46000.00 + 500.00 = 46500.00 and keeps 30.00. The
    // grand total therefore keeps 31210.00 roubles while its units fall from 138.00 to 131.00 by
    // the 7.00 of sewage, and the year's from 153.00 to 141.00 by 7.00 and the 5.00 of transport.
    const struct
    {
        bool Fold;
        QStringList Expected;   // rows that must be in the table
    } cases[] = {
        {false,
         {grand + "31210.00|138.00|47710.00|153.00|2.00|12.00|290.00|16.00|3480.00|5700.00",
          heat + "|0|0||0|30000.00|20.00|46000.00|30.00|2.00|3.00|230.00|5.00|2760.00|5000.00",
          heat + "|" + this->Id("heatco") + "|0|БТ|1|30000.00|20.00|46000.00|30.00|2.00|3.00|200.00|2.00|2400.00|0.00",
          heat + "|" + this->Id("otherco") + "|0|ВБ|3|0.00|0.00|0.00|0.00|0.00|0.00|30.00|3.00|360.00|0.00",
          // an institution outside any group counts in this view
          water + "|0|0||0|100.00|10.00|100.00|10.00|0.00|0.00|0.00|0.00|0.00|700.00",
          sewage + "|0|0||0|700.00|7.00|700.00|7.00|0.00|0.00|0.00|0.00|0.00|0.00",
          transport + "|0|0||0|0.00|0.00|500.00|5.00|0.00|0.00|10.00|1.00|120.00|0.00"}},
        // folded: the roubles of sewage and heat transport go to water and heat, their units do not
        {true,
         {grand + "31210.00|131.00|47710.00|141.00|2.00|12.00|290.00|15.00|3480.00|5700.00",
          heat + "|0|0||0|30000.00|20.00|46500.00|30.00|2.00|3.00|240.00|5.00|2880.00|5000.00",
          heat + "|" + this->Id("otherco") + "|0|БТ|3|0.00|0.00|500.00|0.00|0.00|0.00|10.00|0.00|120.00|0.00",
          water + "|0|0||0|800.00|10.00|800.00|10.00|0.00|0.00|0.00|0.00|0.00|700.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fold);
        auto* form = this->template Open<TR9007RepForm>("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        this->Choose(form->ctDBRadioGroupRepType, "0");
        // Brings the check boxes into line with the chosen report type before their visibility is
        // read. isVisibleTo(form) asks whether a widget would show if the form did, so it works
        // for forms driven offscreen.
        form->UpdateCheckBoxes();
        EXPECT_TRUE(form->ctCheckBoxItogType->isVisibleTo(form));
        EXPECT_FALSE(form->ctCheckBoxGroupType->isVisibleTo(form));
        EXPECT_EQ(form->ctCheckBoxItogType->text(), QStringLiteral("Сворачивать стоки и транспортировку"));
        // Set after UpdateCheckBoxes and before the run, so that the value under test is the one
        // the report reads.
        form->ctCheckBoxItogType->setChecked(c.Fold);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        // The listed rows are looked for and the rest of the table is not compared. The other
        // kinds are still covered through the grand total: the limit of 290.00 is heat 230.00,
        // transport 10.00 and another 50.00 from electricity.
        const QStringList rows = Rows(*form->ReportTable, kUtilityColumns);
        for (const QString& row : c.Expected)
            EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join(u'\n').toStdString();
        // Both messages are expected in this order and nothing else. The unknown supplier 999999
        // only gives a warning here, while the appropriation without a kind is left out of the
        // sums. Folding must not change the messages.
        EXPECT_EQ(form->RunMessages,
                  (QStringList{QStringLiteral("Не найден контрагент ID = 999999 по документу №1 от 15.02.2025 (ID = ") + this->Id("useB1")
                                   + QStringLiteral("), данные отчета могут быть недостоверными"),
                               QStringLiteral("Не выбран вид лимита по документу №1 от 10.02.2025 (ID документа = ") + this->Id("asg")
                                   + QStringLiteral("), данные отчета могут быть недостоверными. Сумма исключена из расчета.")}));
        EXPECT_EQ(form->Report->UsedTemplateName, QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"));
        tReports::CloseReportWindows();
    }
    // the year's limits and the appropriations of the latest documents as the script works them out
    QStringList months;
    // Builds the twelve field names from SUMJAN_ to SUMDEC_ for the script.
    for (const char* m : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"})
        months << QStringLiteral("SUM%1_").arg(QString::fromLatin1(m));
    double limits = 0;
    // value(0) gives an empty string when the script returns no line; that converts to 0, so the
    // comparison below fails cleanly instead of the access going out of range.
    for (const QString& v : this->ScriptSums("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", QDate(2025, 1, 1), QDate(2025, 2, 28), true, {}, months).value(0).split(u'|'))
        limits += v.toDouble();
    // Comparing doubles exactly is sound here because whole roubles have an exact binary form. The
    // figure is the year's limit in the grand total: 2760.00 of heat, 120.00 of transport and
    // 600.00 of electricity.
    EXPECT_EQ(limits, 3480.0);
    // The script also shows the 1.00 without a kind, under id 0. The report's grand total has
    // 5000.00 + 700.00 = 5700.00 and not 5701.00, which confirms that the row named in the message
    // was excluded.
    EXPECT_EQ(this->ScriptSums("ДИ_АССИГНОВАНИЯ", QDate(2025, 2, 1), QDate(2025, 2, 28), true, {QStringLiteral("IDLIMKIND_")}, {QStringLiteral("SUM_")}),
              (QStringList{QStringLiteral("0|1.00"), heat + QStringLiteral("|5000.00"), water + QStringLiteral("|700.00")}));
}

// Runs report type "2", which has two periods: February as the period of fact, given on opening,
// and January as the second one, typed into its own fields.
TYPED_TEST(ConsolidatedReports, SecondConsolidatedViewByTargetCodeGroupInstitutionAndMonth)
{
    auto* form = this->template Open<TR9007RepForm>("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
    ASSERT_NE(form, nullptr);
    this->Choose(form->ctDBRadioGroupRepType, "2");
    form->UpdateCheckBoxes();
    EXPECT_FALSE(form->ctCheckBoxItogType->isVisibleTo(form));
    // The second period is set through the edits, found by object name. It is deliberately
    // different from the main one, so that a mix-up of the two shows in the month lists below.
    form->template findChild<QLineEdit*>(QStringLiteral("ctDBEditBDateP"))->setText(QStringLiteral("01.01.2025"));
    form->template findChild<QLineEdit*>(QStringLiteral("ctDBEditEDateP"))->setText(QStringLiteral("31.01.2025"));
    form->cmdGetReport->trigger();
    ASSERT_TRUE(form->Built) << form->LastError.toStdString() << form->Report->LastFailure.toStdString()
                             << this->TakeMessages().join(u'\n').toStdString();
    EXPECT_EQ(form->Report->UsedTemplateName, QStringLiteral("ДИ_КХ_ПОТРЕБЛЕНИЕ"));
    // Turns the first day of a month into the serial day number counted from 30.12.1899, as Excel
    // and Delphi dates are. For 2025 January gives 45658 and February 45689.
    const auto day = [](int month) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(2025, month, 1))); };
    // The month of fact travels in ExtraNumberList and the forecast month in ExtraObjectList; each
    // period covers one month, so each list holds one entry.
    EXPECT_EQ(form->Report->ExtraNumberList, QStringList{day(2)});
    EXPECT_EQ(form->Report->ExtraObjectList, QStringList{day(1)});
    // The type is the seventh cell, index 6 when counted from zero, and the month is the eighth.
    // The filter of the placeholder rows below relies on that position.
    const QStringList columns = {QStringLiteral("_KCSR_"),    QStringLiteral("_IDPODVUCH_"), QStringLiteral("_IDLIMGRP_"), QStringLiteral("_IDLIMKIND_"),
                                 QStringLiteral("_IDKAG_"),   QStringLiteral("_IFIN_"),      QStringLiteral("_TYPE_"),     QStringLiteral("_MONTH_"),
                                 QStringLiteral("_SUMFRUB_"), QStringLiteral("_SUMFNAT_"),   QStringLiteral("_SUMFRUBI_"), QStringLiteral("_SUMFNATI_"),
                                 QStringLiteral("_SUMFNATIP_"), QStringLiteral("_SUMJAN_"),  QStringLiteral("_SUMZCUR_"),  QStringLiteral("_SUMLIMR_"),
                                 QStringLiteral("_SUMLIMN_"), QStringLiteral("_SUMLIMRY_"),  QStringLiteral("_SUMLIMNY_"), QStringLiteral("_SUMASG_"),
                                 QStringLiteral("_SUMCHASG_")};
    const QStringList rows = Rows(*form->ReportTable, columns);
    const QString a = this->Id("A"), water = this->Id("water");
    // The month cell is 0 on totals and holds the serial day, 45689 for February, on a month row.
    // Types 18 and 19 have the same key otherwise, so these two cells tell the yearly detail from
    // its month.
    for (const QString& row : {
             // the grand total of every source
             QStringLiteral("9999009999|0|0|0|0|Сум|21|0|31180.00|128.00|31180.00|128.00|10.00|2.00|12.00|290.00|16.00|2900.00|160.00|5700.00|100.00"),
             // sewage: its roubles in the water group, its units on the rows by kind alone
             QStringLiteral("0702001|") + a + u'|' + water + QStringLiteral("|0|0|Сум|12|0|700.00|0.00|700.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
             QStringLiteral("0702001|") + a + u'|' + water + u'|' + this->Id("sewage") + u'|' + this->Id("waterco")
                 + QStringLiteral("|ВБ|18|0|700.00|7.00|700.00|7.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
             // the month row of February
             QStringLiteral("0702001|") + a + u'|' + water + u'|' + this->Id("sewage") + u'|' + this->Id("waterco") + QStringLiteral("|ВБ|19|")
                 + day(2) + QStringLiteral("|700.00|7.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
         })
        EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join(u'\n').toStdString();
    // a target code met only in appropriations has every placeholder row
    int placeholders = 0;
    // Counts rows of the target code with institution 0 and a type of 3, 6 or 9. section(u'|', 6,
    // 6) takes out the type cell as a whole, so a type such as 16 does not count.
    for (const QString& row : rows)
        if (row.startsWith(QStringLiteral("0701002|0|")) && QStringList{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("9")}.contains(row.section(u'|', 6, 6)))
            ++placeholders;
    EXPECT_EQ(placeholders, 15);
    const QString b1 = this->Id("useB1");
    // Each message has to be present, while their order and any further ones are left open. Unlike
    // in type "0", the unknown supplier's sum is excluded here. The texts are compared to the
    // letter, and the supplier message ends without a full stop where the last two have one.
    for (const QString& message :
         {QStringLiteral("Не найдено подведомственное учреждение ID = ") + this->Id("top")
              + QStringLiteral(" по документу №1 от 20.02.2025, данные отчета могут быть недостоверными"),
          QStringLiteral("Не найден контрагент ID = 999999 по документу №1 от 15.02.2025 (ID = ") + b1
              + QStringLiteral("), данные отчета могут быть недостоверными. Сумма исключена из расчета"),
          QStringLiteral("Не выбран источник финансирования по документу №1 от 15.02.2025 (ID документа = ") + b1
              + QStringLiteral("), данные отчета могут быть недостоверными. Сумма исключена из расчета."),
          QStringLiteral("Не выбран вид лимита по документу №1 от 10.02.2025 (ID документа = ") + this->Id("asg")
              + QStringLiteral("), данные отчета могут быть недостоверными. Сумма исключена из расчета.")})
        EXPECT_TRUE(form->RunMessages.contains(message)) << message.toStdString() << "\n" << form->RunMessages.join(u'\n').toStdString();
    // the filled sheet: a month column of fact and one of the forecast
    TF1Book61* book = this->Built(form);
    ASSERT_NE(book, nullptr);
    QTemporaryDir out;
    // The rows of the sheet become one text, so the checks below find a caption wherever the
    // template places it.
    const QString sheet = tReports::XlrdShownRows(*book, out.path(), 40).join(u'\n');
    // Accepts the month name in either case, because its spelling can depend on where the name is
    // taken from.
    EXPECT_TRUE(sheet.contains(QStringLiteral("Февраль 2025")) || sheet.contains(QStringLiteral("февраль 2025"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("Прогноз потребления на 1 месяц прогнозируемого периода"))) << sheet.toStdString();
    // the institutions' rows carry their names
    EXPECT_TRUE(sheet.contains(QStringLiteral("0702001|Школа А|"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("0701002|Сад В|"))) << sheet.toStdString();
    // pictures of the form and of the filled sheet where a folder is named for them
    if (!ScreenshotFolder().isEmpty()) {
        // The sizes matter for the pictures alone; no check follows them.
        form->resize(420, 560);
        SaveScreenshot(form, QStringLiteral("utility-limits-form.png"));
        // The editor window is tested for null, so if it is absent the picture of the form is
        // still saved and the test goes on.
        if (QWidget* editor = form->Report->LastEditor.data()) {
            editor->resize(1400, 700);
            SaveScreenshot(editor, QStringLiteral("utility-limits-sheet.png"));
        }
    }
}

// Runs the report over several proposals of one institution, first reduced to the latest one and
// then with corrections and the base period shown.
TYPED_TEST(ConsolidatedReports, ProposedLimitsWithCorrectionsAndTheBasePeriod)
{
    const QString heat = this->Id("heat"), power = this->Id("power"), transport = this->Id("transport");
    const QString heatco = this->Id("heatco"), otherco = this->Id("otherco"), powerco = this->Id("powerco");
    // The serial day of 20.02.2025, 45708, which is how the report hands over the date of a
    // correction; the table shows the same date as text.
    const QString feb20 = QString::number(QDate(1899, 12, 30).daysTo(QDate(2025, 2, 20)));
    // The heat of the usual supplier shows the difference. Without corrections the latest proposal
    // counts, 200.00 a month. With them the earliest, 100.00, is the main line of type 1 and the
    // later one becomes a row of type 2 with its year: 12 * 200.00 = 2400.00 and 12 * 2.00 =
    // 24.00. Rows of type 0 with source ХЗ appear when the base period is on.
    const struct
    {
        bool Corrections, Base;
        QStringList Expected;
        QStringList Dates;
        int Years;
    } cases[] = {
        // the latest proposal of each institution
        {false, false,
         {heat + "|" + heatco + "|0|БТ||1|200.00|2.00|200.00", heat + "|" + otherco + "|0|ВБ||1|30.00|3.00|30.00",
          power + "|" + powerco + "|0|БТ||1|50.00|10.00|50.00", transport + "|" + otherco + "|0|БТ||1|10.00|1.00|10.00"},
         {}, 0},
        // the earliest is the main line, a later one a correction dated by its document (its year totals);
        // a line with no main line becomes one; the base period spans 2023 and 2024
        {true, true,
         {heat + "|" + heatco + "|0|БТ||1|100.00|1.00|100.00", heat + "|" + heatco + "|0|БТ|20.02.2025|2|2400.00|24.00|0.00",
          heat + "|" + otherco + "|0|ВБ||1|30.00|3.00|30.00", power + "|" + powerco + "|0|БТ||1|50.00|10.00|50.00",
          transport + "|" + otherco + "|0|БТ||1|10.00|1.00|10.00", heat + "|" + heatco + "|0|ХЗ||0|90.00|0.50|90.00",
          heat + "|" + otherco + "|0|ХЗ||0|10.00|0.25|10.00"},
         {feb20}, 1},
    };
    for (const auto& c : cases) {
        // One flag is enough to name the case, since both flags have the same value within a case.
        SCOPED_TRACE(c.Corrections);
        auto* form = this->template Open<TR9006RepForm>("ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->ctPanelDateBP->isVisibleTo(form));
        form->ctDBCheckBoxPrintKorr->setChecked(c.Corrections);
        form->ctDBCheckBoxPrintBP->setChecked(c.Base);
        // The base period is filled in for both cases. In the first the box is off, and the
        // expected table without ХЗ rows and the year figure 0 show that the dates alone have no
        // effect.
        form->template findChild<QLineEdit*>(QStringLiteral("ctDBEditBDateBP"))->setText(QStringLiteral("01.01.2023"));
        form->template findChild<QLineEdit*>(QStringLiteral("ctDBEditEDateBP"))->setText(QStringLiteral("31.12.2024"));
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_IDKAG_"), QStringLiteral("_IDDOG_"),
                                                   QStringLiteral("_IFIN_"), QStringLiteral("_DATEKORR_"), QStringLiteral("_TYPE_"),
                                                   QStringLiteral("_SUM1_"), QStringLiteral("_SUMN1_"), QStringLiteral("_SUM12_")})),
                  Sorted(c.Expected));
        // Holds the dates of the corrections, so it is empty without them and has one entry for
        // the single correction of 20 February.
        EXPECT_EQ(form->Report->ExtraObjectList, c.Dates);
        EXPECT_EQ(form->Report->ExtraNumber, c.Years);
        tReports::CloseReportWindows();
    }
}

// Three reports over the same proposals, each in its own block. Their figures have one source,
// monthly limits of the latest proposals, so a quarter is three times a month: 200.00 for the
// usual heat supplier gives 600.00.
TYPED_TEST(ConsolidatedReports, LimitsByQuarterSupplierAndItem)
{
    const QString heat = this->Id("heat"), power = this->Id("power"), transport = this->Id("transport");
    const QString heatco = this->Id("heatco"), otherco = this->Id("otherco"), powerco = this->Id("powerco");
    const QString a = this->Id("A"), b = this->Id("B");
    const QString begin = QStringLiteral("01.01.2025"), end = QStringLiteral("28.02.2025");
    {
        // Heat, row type 0, is the sum of its parts: 600.00 of the usual supplier and 90.00 of
        // others make 690.00, and the units 6.00 and 9.00 make 15.00. Row type 2 repeats part of
        // that supplier's amount and must not be added again.
        auto* form = this->template Open<TR9062RepForm>("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ", begin, end);
        ASSERT_NE(form, nullptr);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        // the usual supplier's heat at a tariff over the limit goes to line 2
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_IDKAG_"), QStringLiteral("_TYPE_"),
                                                   QStringLiteral("_DESCR_"), QStringLiteral("_SUMRUBQ1_"), QStringLiteral("_SUMNATQ1_"),
                                                   QStringLiteral("_SUMRUBQ4_"), QStringLiteral("_SUMTAX_")})),
                  Sorted({heat + "|0|0|heat|690.00|15.00|690.00|2600.00", heat + "|" + heatco + "|1|Теплосеть|600.00|6.00|600.00|1600.00",
                          heat + "|" + heatco + "|2|Теплосеть|600.00|6.00|600.00|1600.00", heat + "|0|4|heat|90.00|9.00|90.00|1000.00",
                          transport + "|0|5|transport|30.00|3.00|30.00|0.00", power + "|0|6|power|150.00|30.00|150.00|5.00",
                          power + "|" + powerco + "|7|Энергосбыт|150.00|30.00|150.00|5.00"}));
        EXPECT_EQ(form->Report->UsedTemplateName, QStringLiteral("ДИ_КХ_ЛИМИТЫ_ЭЭ_ТЭ"));
        // the first quarter of every row of a kind as the script sums the latest proposals
        const QStringList script = this->ScriptSums("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", QDate(2025, 1, 1), QDate(2025, 2, 28), true, {QStringLiteral("IDLIMKIND_")},
                                                    {QStringLiteral("SUMJAN_"), QStringLiteral("SUMFEB_"), QStringLiteral("SUMMAR_")});
        // The script returns three month sums per kind; they are added and formatted as in the
        // table, so that "kind|690.00" can be compared as text.
        QStringList quarters;
        for (const QString& line : script)
            quarters << line.section(u'|', 0, 0) + u'|'
                            + QString::number(line.section(u'|', 1, 1).toDouble() + line.section(u'|', 2, 2).toDouble() + line.section(u'|', 3, 3).toDouble(), 'f', 2);
        QStringList byKind;
        // Types 0, 5 and 6 are the heading rows of heat, transport and electricity. The remaining
        // types break these down, so taking them as well would list a kind more than once.
        for (const QString& row : Rows(*form->ReportTable, {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_TYPE_"), QStringLiteral("_SUMRUBQ1_")}))
            if (QStringList{QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("6")}.contains(row.section(u'|', 1, 1)))
                byKind << row.section(u'|', 0, 0) + u'|' + row.section(u'|', 2, 2);
        EXPECT_EQ(Sorted(byKind), Sorted(quarters));
    }
    {
        auto* form = this->template Open<TR9063RepForm>("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ", begin, end);
        ASSERT_NE(form, nullptr);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_IDKAG_"), QStringLiteral("_IDPODVUCH_"), QStringLiteral("_TYPE_"),
                                                   QStringLiteral("_DESCR_"), QStringLiteral("_SUMRUBQ1_")})),
                  Sorted({heatco + "|0|0|Теплосеть|600.00", heatco + "|" + a + "|1|Школа А|600.00", powerco + "|0|0|Энергосбыт|150.00",
                          powerco + "|" + a + "|1|Школа А|150.00", otherco + "|0|0|Прочий поставщик|120.00",
                          otherco + "|" + b + "|1|Школа Б|120.00", "999999999|999999999|2|Итого|870.00"}));
        const QStringList total = this->ScriptSums("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", QDate(2025, 1, 1), QDate(2025, 2, 28), true, {},
                                                   {QStringLiteral("SUMJAN_"), QStringLiteral("SUMFEB_"), QStringLiteral("SUMMAR_")});
        // Adds the three months of the single ungrouped line; as whole numbers they can be
        // compared exactly with the 870.00 of the total row.
        double quarter = 0;
        for (const QString& v : total.value(0).split(u'|'))
            quarter += v.toDouble();
        EXPECT_EQ(quarter, 870.0);
        // no proposal in the period: no report
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2026"));
        form->ctDBEditEDate->setText(QStringLiteral("31.01.2026"));
        // The same form is run again on purpose: its table held seven rows from the first run, so
        // a count of 0 shows that a run without proposals also clears the old result and the Built
        // flag.
        form->cmdGetReport->trigger();
        EXPECT_FALSE(form->Built);
        EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    }
    {
        // The period is February, so one month of the limits counts and not the quarter: Школа А
        // has 200.00 + 50.00 = 250.00 and Школа Б 30.00 + 10.00 = 40.00, together 290.00 on the
        // row of type 2. The proposals themselves may date from January, which is why the script
        // is asked from 1 January.
        auto* form = this->template Open<TR9065RepForm>("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ", QStringLiteral("01.02.2025"), end);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ctRefChoiceFrameKAG->BaseFilter, QStringLiteral("ELEMENT_ = '0'"));
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        // February alone, by the group of each institution; the institution outside any group left out
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_IDKAG_"), QStringLiteral("_CODEST_"), QStringLiteral("_TYPE_"),
                                                   QStringLiteral("_SUMLIMR_"), QStringLiteral("_SUMLIMN_")})),
                  Sorted({a + "|0702001|1|250.00|12.00", b + "|0702001|1|40.00|4.00", "0|0702001|2|290.00|16.00"}));
        // February's limits of each institution's latest proposal as the script sums them
        EXPECT_EQ(this->ScriptSums("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", QDate(2025, 1, 1), QDate(2025, 2, 28), true, {QStringLiteral("@")},
                                   {QStringLiteral("SUMFEB_"), QStringLiteral("SUMNFEB_")}),
                  (QStringList{a + QStringLiteral("|250.00|12.00"), b + QStringLiteral("|40.00|4.00")}));
    }
}

// Covers three reports that set consumption, debts and limits side by side over the February
// documents.
TYPED_TEST(ConsolidatedReports, LimitUseDebtsAndTheCalculationSheet)
{
    const QString heat = this->Id("heat"), power = this->Id("power"), transport = this->Id("transport"), water = this->Id("water");
    const QString heatco = this->Id("heatco"), powerco = this->Id("powerco"), waterco = this->Id("waterco"), sewage = this->Id("sewage");
    {
        auto* form = this->template Open<TR9064RepForm>("ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        // lines 5 to 7 carry the usual supplier of heat, whose rows they collect, and its name
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_IDKAG_"), QStringLiteral("_TYPE_"),
                                                   QStringLiteral("_DESCR_"), QStringLiteral("_SUMFACTR_"), QStringLiteral("_SUMFACTN_"),
                                                   QStringLiteral("_SUMFACTRY_"), QStringLiteral("_SUMFACTNY_"), QStringLiteral("_SUMLIMR_"),
                                                   QStringLiteral("_SUMLIMN_"), QStringLiteral("_SUMLIMRY_"), QStringLiteral("_SUMLIMNY_")})),
                  Sorted({power + "|0|0||0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                          power + "|" + powerco + "|1|Энергосбыт|400.00|100.00|400.00|100.00|50.00|10.00|100.00|20.00",
                          power + "|0|2||10.00|1.00|10.00|1.00|0.00|0.00|0.00|0.00",
                          power + "|0|3||410.00|101.00|410.00|101.00|50.00|10.00|100.00|20.00",
                          heat + "|0|4||0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                          heat + "|" + heatco + "|5|Теплосеть|30000.00|20.00|46000.00|30.00|200.00|2.00|400.00|4.00",
                          heat + "|" + heatco + "|6|Теплосеть|30000.00|20.00|46000.00|30.00|200.00|2.00|400.00|4.00",
                          heat + "|" + heatco + "|7|Теплосеть|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                          heat + "|0|8||0.00|0.00|0.00|0.00|30.00|3.00|60.00|6.00",
                          transport + "|0|9|transport|0.00|0.00|500.00|5.00|10.00|1.00|20.00|2.00",
                          heat + "|0|10||30000.00|20.00|46500.00|35.00|240.00|6.00|480.00|12.00"}));
    }
    {
        auto* form = this->template Open<TR9072RepForm>("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        // Selected rows are checked, with the grand total tying them together: the current debt of
        // 12.00 is 3.00 of heat and 9.00 of electricity.
        const QStringList rows = Rows(*form->ReportTable, {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_IDKAG_"), QStringLiteral("_TYPE_"),
                                                           QStringLiteral("_DESCRKAG_"), QStringLiteral("_SUMJAN_"), QStringLiteral("_SUMZCUR_")});
        for (const QString& row : {QStringLiteral("999999999|0|0||2.00|12.00"), heat + "|0|1||2.00|3.00", heat + "|" + heatco + "|2|Теплосеть|2.00|3.00",
                                   power + "|0|1||0.00|9.00", power + "|" + powerco + "|2|Энергосбыт|0.00|9.00", power + "|0|3||0.00|0.00",
                                   sewage + "|" + waterco + "|2|Водоканал|0.00|0.00"})
            EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join(u'\n').toStdString();
    }
    // Mode "0" is heat and electricity, mode "1" water supply. In the first the row of type 5
    // totals the sheet: 2400 + 360 = 2760 roubles and 24 + 36 = 60 units of heat, beside 600 and
    // 120 of electricity. In the second the 10 and 7 are the units of water and sewage placed next
    // to each other on one line.
    const struct
    {
        const char* Mode;
        QStringList Expected;
    } sheets[] = {
        // (the rows show columns without "SUM" in their names as whole numbers)
        // the previous year from 1 January: A's December consumption, not C's of 2023
        {"0",
         {heat + "|" + heatco + "|1|40|0|0|0|2400|24|0|0", heat + "|" + heatco + "|2|40|0|0|0|2400|24|0|0",
          heat + "|" + heatco + "|3|0|0|0|0|0|0|0|0", power + "|" + powerco + "|1|0|0|0|0|0|0|600|120",
          "999999999|0|4|0|0|0|0|360|36|0|0", "999999999|0|5|40|0|0|0|2760|60|600|120"}},
        // water supply: sewage on the water line in the second columns
        {"1",
         {water + "|" + waterco + "|1|0|0|10|7|0|0|0|0", "999999999|0|4|0|0|0|0|0|0|0|0",
          "999999999|0|5|0|0|10|7|0|0|0|0"}},
    };
    // The two modes are run on separate forms, with the windows closed in between.
    for (const auto& c : sheets) {
        SCOPED_TRACE(c.Mode);
        auto* form = this->template Open<TR9073RepForm>("ОТЧЕТ.ДИ_КХ_РАСЧЕТ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        this->Choose(form->ctDBRadioGroupRepKind, c.Mode);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_IDKAG_"), QStringLiteral("_TYPE_"),
                                                   QStringLiteral("_S1FPRIOR_"), QStringLiteral("_S2FPRIOR_"), QStringLiteral("_S1FCUR6_"),
                                                   QStringLiteral("_S2FCUR6_"), QStringLiteral("_S1LCURR_"), QStringLiteral("_S1LCURN_"),
                                                   QStringLiteral("_S2LCURR_"), QStringLiteral("_S2LCURN_")})),
                  Sorted(c.Expected));
        tReports::CloseReportWindows();
    }
}

// Collects the runs that end without an ordinary report and the forms' behaviour at another
// workplace. The blocks depend on order: the workplace option is switched for the last one and put
// back afterwards.
TYPED_TEST(ConsolidatedReports, BreakDateRangeAndTheWorkplaceOfAnInstitution)
{
    {
        // Ctrl+C during the run: the message, no report
        auto* form = this->template Open<TR9007RepForm>("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        // The break has to be queued before the run, because trigger() does not return until the
        // report ends. The timer of 0 ms fires when the run processes events, and the form as
        // context cancels it should the form be destroyed first.
        QTimer::singleShot(0, form, [form] { form->cmdIsBreak->trigger(); });
        form->cmdGetReport->trigger();
        EXPECT_FALSE(form->Built);
        // Broken tells an interrupted run from one that simply found nothing; Built is false in
        // both.
        EXPECT_TRUE(form->Report->Broken);
        // Taking the messages also empties the list. The check of the date range below relies on
        // this, as it expects its own message alone.
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
        // the begin after the end
        form->ctDBEditBDate->setText(QStringLiteral("01.03.2025"));
        // The form is used again with its end still at 28.02.2025, so a begin of 01.03.2025 makes
        // the range invalid.
        form->cmdGetReport->trigger();
        EXPECT_FALSE(form->Built);
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    }
    {
        // an empty group selects nothing: an empty report
        const int empty = this->World()["empty"];
        // The last argument of Open changes the parameter record before the form is used, here to
        // choose the group without members.
        auto* form = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"),
                                                        [empty](TDnDataSet& p) { p.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(empty), true); });
        ASSERT_NE(form, nullptr);
        form->cmdGetReport->trigger();
        // Having no rows is not a failure for this report: Built stays true with an empty table,
        // while the report by suppliers above gives Built false when no proposal is found.
        EXPECT_TRUE(form->Built);
        EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    }
    {
        // an empty period is proposed as the current month
        auto* form = OpenedForm<TR9062RepForm>([] {
            // The report is created directly because both dates have to be cleared before the form
            // opens. It is deleted here only if Execute returns false; after success it must stay
            // alive for the form.
            auto* report = new TDNReport(nullptr, QStringLiteral("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ"), QString(), 0, false);
            TDnDataSet& p = *report->DataSet2;
            // The record has to be in edit state for the dates to be set, and Post stores them
            // before Execute reads the parameters.
            p.Edit();
            p.SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(), true);
            p.SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(), true);
            p.Post();
            if (!report->Execute(QStringLiteral("REPORT_EMPTY_PERIOD"), false))
                delete report;
        });
        ASSERT_NE(form, nullptr);
        // The expected bounds are worked out from the current date, since the proposal follows the
        // calendar: in February 2025 they would be 01.02.2025 and 28.02.2025.
        const QDate today = QDate::currentDate();
        EXPECT_EQ(form->ctDBEditBDate->text(), QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")));
        EXPECT_EQ(form->ctDBEditEDate->text(), QDate(today.year(), today.month(), today.daysInMonth()).toString(QStringLiteral("dd.MM.yyyy")));
    }
    tReports::CloseReportWindows();
    // From here the program acts as the workplace of an institution. The windows are closed before
    // this, so the forms checked next are opened under the new value.
    this->SetOption("_ORGTYPE_", cds::Value(QStringLiteral("1")));
    {
        // at an institution: no institution choice, no extra views; a stored view is still computed
        auto* form = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"),
                                                        [](TDnDataSet& p) {
                                                            // View "2" is put into the parameters directly
                                                            // because the form no longer offers it: two radio
                                                            // buttons are left. The sums by institution below
                                                            // match those of view "2" at the superior workplace,
                                                            // so hiding a choice does not change the
                                                            // computation.
                                                            p.SetFieldValue(QStringLiteral("_REPKIND_"), Txt("2"), true);
                                                            p.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(0), true);
                                                        });
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->ctPanelKAG->isVisibleTo(form));
        EXPECT_EQ(form->ctDBRadioGroupRepKind->template findChildren<QRadioButton*>().size(), 2);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built);
        EXPECT_EQ(this->SumsBy(*form->ReportTable, QStringLiteral("_IDKAG_"), {QStringLiteral("_SUMBT_")}),
                  (QStringList{this->Id("A") + QStringLiteral("|250.00"), this->Id("B") + QStringLiteral("|25.00")}));
        auto* utility = this->template Open<TR9007RepForm>("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(utility, nullptr);
        utility->UpdateCheckBoxes();
        // The list type is written out because the widgets are of different classes, from which no
        // common element type could be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{utility->ctPanelKAG, utility->ctDBRadioGroupRepType, utility->ctPanelPodvType,
                                                          utility->ctPanelPeriodP, utility->ctCheckBoxItogType, utility->ctCheckBoxGroupType})
            EXPECT_FALSE(w->isVisibleTo(utility)) << w->objectName().toStdString();
        auto* debts = this->template Open<TR9005RepForm>("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(debts, nullptr);
        EXPECT_FALSE(debts->ctDBRadioGroupPodvType->isVisibleTo(debts));
    }
    // Puts back the value "0", so that later forms are again opened as at a superior institution.
    this->SetOption("_ORGTYPE_", cds::Value(QStringLiteral("0")));
}

// Follows a document from a file to a report: write the file, load it, post the document, run the
// report. The steps depend on each other, since the loader's document id is needed for posting.
TYPED_TEST(ConsolidatedReports, AnEstimateLoadedFromAnExchangeFileIsTheLatestOfItsInstitution)
{
    // the exchange file of institution C for 31 March, written from the format
    TAppConsole* console = AppConsole();
    // The file states the version of the running program: the console's if it has a non-blank one,
    // otherwise the general version text. A fixed number in the file would go stale with the next
    // version.
    const QString version = console && !console->ProgramVersion.trimmed().isEmpty() ? console->ProgramVersion.trimmed() : ProgramVersionText();
    TDnDataSet* kinds = DocumentKinds();
    // The search positions the table on the kind, and the form code on the next line is read from
    // that row. Testing the pointer first keeps a missing table from being dereferenced.
    ASSERT_TRUE(kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), Txt("ДИ_ФР_СМЕТА"), false, cds::LocateDefault));
    const QString form = kinds->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FR250331.C01"));
    {
        // The block closes the file when it ends, so its content is fully written before the
        // loader opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name of the file and its header agree: 250331 with ОтчДата 31.03.2025, and C01 with
        // КодУчр. The article 225 and the sums 11.50 and 1 are what the report row at the end has
        // to show.
        const QStringList lines = {QStringLiteral("ТипФорм=Дебетон+"), QStringLiteral("Версия=") + version, QStringLiteral("ВерсФорм=1.00"),
                                   QStringLiteral("ДатаИнф=02.04.2025"), QStringLiteral("ОтчДата=31.03.2025"), QStringLiteral("Пользователь=Петрова"),
                                   QStringLiteral("КодУчр=C01"), QStringLiteral("&&&"), QStringLiteral("ИДФОРМЫ=") + form,
                                   QStringLiteral("КОСГУ=225"), QStringLiteral("ИФ=БТ"), QStringLiteral("###"), QStringLiteral("СУММА=11.50"),
                                   QStringLiteral("SUMVB=1"), QStringLiteral("@@@"), QStringLiteral("$$$")};
        // The text is encoded as windows-1251 with CRLF line ends, the last line included. Written
        // as UTF-8, its Cyrillic keys would be different bytes.
        QStringEncoder encoder("windows-1251");
        f.write(encoder(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    Interchange::TLoadDocument loader;
    ASSERT_TRUE(loader.LoadFromFile(nullptr, file, QStringLiteral("ДИ_ФР_СМЕТА"))) << loader.LastError.toStdString();
    // An id above 0 confirms that a document was stored; the same id opens it for posting.
    ASSERT_GT(loader.LoadedDocumentId, 0);
    {
        // the loaded document posted, as the journal's batch posting does
        TDocument doc(nullptr, QString(), loader.LoadedDocumentId);
        // The posted mark has to be set on the journal record before ApplyDocument, which then
        // saves the document in that state. The block ends the document's life before the report
        // is opened.
        tDocumentFixture::SetValue(doc.JournalRecord, "_ISPOST_", Txt("1"));
        ASSERT_TRUE(doc.ApplyDocument(false));
    }
    auto* report = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.03.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(report, nullptr);
    this->Choose(report->ctDBRadioGroupRepKind, "2");
    report->cmdGetReport->trigger();
    ASSERT_TRUE(report->Built) << report->LastError.toStdString();
    // C's estimate of 1 March gives way to the loaded one of 31 March
    EXPECT_EQ(Rows(*report->ReportTable, {QStringLiteral("_IDKAG_"), QStringLiteral("_CODEKAG_"), QStringLiteral("_CODEEKR_"),
                                          QStringLiteral("_SUMBT_"), QStringLiteral("_SUMVB_")}),
              QStringList{this->Id("C") + QStringLiteral("|C01|225|11.50|1.00")});
    // The report holds one row for institution C, so its sum must equal what the script makes of
    // the stored documents. This shows that loading and posting left the same data the report
    // reads.
    EXPECT_EQ(this->SumsBy(*report->ReportTable, QStringLiteral("_IDKAG_"), {QStringLiteral("_SUMBT_"), QStringLiteral("_SUMVB_")}),
              this->ScriptSums("ДИ_ФР_СМЕТА", QDate(2025, 3, 1), QDate(2025, 3, 31), true, {QStringLiteral("@")},
                               {QStringLiteral("SUM_"), QStringLiteral("SUMVB_")}));
}

// Checks the way from the journal to a report: the current document decides which forms are
// offered and with what institution and dates they open.
TYPED_TEST(ConsolidatedReports, TheJournalOfImportedDocumentsOpensTheFormsWithTheDocumentsInstitutionAndDates)
{
    TJournalDocForm::Register();
    auto* journal = new TJournalDoc(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ_ИМПОРТА"), true, false);
    ASSERT_TRUE(journal->ShowForm(false, -1, QString()));
    // A guarded pointer, which becomes null if the window is destroyed; the deletion at the end of
    // the test relies on that.
    QPointer<TJournalDocForm> list;
    // ShowForm tells only whether it worked, so the window is looked up among the application's
    // widgets by the journal it belongs to. Another open journal form would not match.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TJournalDocForm*>(w); f && f->Journal == journal)
            list = f;
    ASSERT_TRUE(list);
    // Makes a named document the current row. The report actions work on the current row, so this
    // has to succeed before each of them; the result is returned for the assertion.
    const auto at = [&](const char* document) {
        return list->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(this->World()[document]));
    };
    // "Отчет" on an estimate: the estimate's form for its institution, from 1 January to its date
    ASSERT_TRUE(at("estA2"));
    // The form is opened by the action itself, and the wrapper returns the one that appears. Its
    // parameters therefore come from the journal and not from the test.
    auto* estimate = OpenedForm<TR9004RepForm>([&] { list->cmdGetReportDI->trigger(); });
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(RefIdOf(estimate->ParamRecord->GetFieldValue(QStringLiteral("_IDKAG_"))), this->World()["A"]);
    EXPECT_EQ(estimate->ctDBEditBDate->text(), QStringLiteral("01.01.2025"));
    EXPECT_EQ(estimate->ctDBEditEDate->text(), QStringLiteral("20.02.2025"));
    this->Choose(estimate->ctDBRadioGroupRepKind, "2");
    estimate->cmdGetReport->trigger();
    ASSERT_TRUE(estimate->Built) << estimate->LastError.toStdString();
    // Institution B has an estimate in this period too, but it must be missing here, because the
    // form was opened for A alone.
    EXPECT_EQ(this->SumsBy(*estimate->ReportTable, QStringLiteral("_IDKAG_"), {QStringLiteral("_SUMBT_")}),
              QStringList{this->Id("A") + QStringLiteral("|250.00")});
    // the menu of a consumption document: its utility reports, each once
    ASSERT_TRUE(at("useA2"));
    // The action fills the popup menu for the current document, so its entries are read after this
    // call.
    list->cmdReportKind->trigger();
    QStringList offered;
    QAction* usage = nullptr;
    // Hidden entries belong to other kinds of document and are skipped. The report is recognised
    // by its name in the status tip and not by its caption.
    for (QAction* a : list->ctPopupMenuReportKind->actions())
        if (a->isVisible()) {
            offered << a->text();
            if (a->statusTip() == QStringLiteral("ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ"))
                usage = a;
        }
    offered.sort();
    // Compared as a whole list after sorting, so a report offered twice would fail as well as one
    // too many.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Задолженность и потребление коммунальных услуг"),
                                    QStringLiteral("Задолженность учреждений по коммунальным услугам"),
                                    QStringLiteral("Использование лимитов потребления"),
                                    QStringLiteral("Расчет потребности в коммунальных услугах")}));
    ASSERT_NE(usage, nullptr);
    auto* use = OpenedForm<TR9064RepForm>([&] { usage->trigger(); });
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(RefIdOf(use->ParamRecord->GetFieldValue(QStringLiteral("_IDKAG_"))), this->World()["A"]);
    EXPECT_EQ(use->ctDBEditEDate->text(), QStringLiteral("28.02.2025"));
    tReports::CloseReportWindows();
    // The report windows are closed first and the journal form last. Deleting through the guarded
    // pointer does no harm if the form is already gone, since deleting null has no effect.
    delete list.data();
}

// View "3" puts the estimate's sums next to the amounts of two accounting forms, whose documents
// are named by id in the parameters.
TYPED_TEST(ConsolidatedReports, AnalysisSetsTheEstimateAgainstFormsOneHundredTwentySevenAndOneHundredSixtyNine)
{
    // Read into locals so that the parameter callback can capture the plain numbers by value.
    const int f127 = this->World()["form127"], f169 = this->World()["form169"];
    auto* form = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"),
                                                    [f127, f169](TDnDataSet& p) {
                                                        p.SetFieldValue(QStringLiteral("_IDFORM127_"), cds::Value(f127), true);
                                                        p.SetFieldValue(QStringLiteral("_IDFORM169_"), cds::Value(f169), true);
                                                    });
    ASSERT_NE(form, nullptr);
    // The panel is hidden before the view is chosen and shown right after it, with no update call
    // in between, so the form itself has to react to the choice.
    EXPECT_FALSE(form->ctPanelForm127->isVisibleTo(form));
    this->Choose(form->ctDBRadioGroupRepKind, "3");
    EXPECT_TRUE(form->ctPanelForm127->isVisibleTo(form));
    EXPECT_TRUE(form->ctPanelForm169->isVisibleTo(form));
    form->cmdGetReport->trigger();
    // The estimate's column can be checked against the first test: 75.00, 80.00, 20.00, 40.00 and
    // 60.00 make 275.00. Article 223 is one row here, 50.00 + 30.00, since the additional codes
    // are not kept apart. The forms' amounts fall on article 225 of section 0701, and the other
    // rows have zeros.
    ASSERT_TRUE(form->Built) << form->LastError.toStdString();
    // the start date's form 169, the end date's two documents (both of the latest date) of 127 and 169;
    // the extra-budgetary row of 169 left out
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_CODEFKR_"), QStringLiteral("_CODEKCSR_"), QStringLiteral("_CODEKVR_"),
                                               QStringLiteral("_CODEEKR_"), QStringLiteral("_SUMBT_"), QStringLiteral("_SUMBDZ_"),
                                               QStringLiteral("_SUMBDZP_"), QStringLiteral("_SUMBKZ_"), QStringLiteral("_SUMEKZP_"),
                                               QStringLiteral("_SUMUBN_"), QStringLiteral("_SUMLBO_"), QStringLiteral("_SUMKR_")})),
              Sorted({"0701|4219900|001|225|75.00|0.00|10.00|20.00|7.00|100.00|50.00|30.00",
                      "0701|4219900|001|223|80.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                      "0104|0020400|001|225|20.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                      "|||151|40.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00", "|||180|60.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"}));
    // A debt of an unknown type is reported with its sum of 5.00 and the document's id, and this
    // must be the one message of the run.
    EXPECT_EQ(form->RunMessages, QStringList{QStringLiteral("Неверный тип задолженности \"ПРОЧАЯ\" сумма 5.00 исключена из расчета. По документу ID = ")
                                             + this->Id("vnoB1")});
    EXPECT_EQ(form->Report->UsedTemplateName, QStringLiteral("ДИ_СМЕТА"));
}

// Runs report type "1" with suppliers shown and hidden. Hiding them merges rows but must keep the
// amounts.
TYPED_TEST(ConsolidatedReports, ConsolidationOneBreaksTheKindsDownByInstitution)
{
    const QString heat = this->Id("heat"), water = this->Id("water"), a = this->Id("A"), b = this->Id("B"), c = this->Id("C");
    // For institution A the heat takes two rows when suppliers are shown: consumption under the
    // supplier and 5000.00 of appropriations under supplier 0. Hidden, both fall on the key with
    // supplier 0 and become one row. The heat of B changes from type 3 to type 1, because without
    // a supplier there is no usual and other one to tell apart.
    const struct
    {
        bool Hidden;
        QStringList Expected;
    } cases[] = {
        // each institution under its supplier; the appropriations on the institution's row of the kind
        {false,
         {heat + "|" + this->Id("heatco") + "|" + a + "|БТ|1|30000.00|20.00|46000.00|30.00|2.00|3.00|200.00|2.00|2400.00|0.00",
          heat + "|0|" + a + "|БТ|1|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|5000.00",
          heat + "|" + this->Id("otherco") + "|" + b + "|ВБ|3|0.00|0.00|0.00|0.00|0.00|0.00|30.00|3.00|360.00|0.00",
          water + "|0|" + c + "|ВБ|1|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|700.00"}},
        // "Не показывать поставщиков": every row of a kind on its institution's row
        {true,
         {heat + "|0|" + a + "|БТ|1|30000.00|20.00|46000.00|30.00|2.00|3.00|200.00|2.00|2400.00|5000.00",
          heat + "|0|" + b + "|ВБ|1|0.00|0.00|0.00|0.00|0.00|0.00|30.00|3.00|360.00|0.00",
          water + "|0|" + c + "|ВБ|1|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|700.00"}},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.Hidden);
        auto* form = this->template Open<TR9007RepForm>("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        this->Choose(form->ctDBRadioGroupRepType, "1");
        // Called after the choice of type, since the box that hides suppliers belongs to this
        // type; in type "0" the same box is expected hidden.
        form->UpdateCheckBoxes();
        EXPECT_TRUE(form->ctCheckBoxGroupType->isVisibleTo(form));
        form->ctCheckBoxGroupType->setChecked(cs.Hidden);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        const QStringList rows = Rows(*form->ReportTable, kUtilityColumns);
        for (const QString& row : cs.Expected)
            EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join(u'\n').toStdString();
        // an institution's row is named by the institution
        QStringList names;
        // The bar after the id keeps one id from matching a longer one, such as 12 and 120.
        for (const QString& row : Rows(*form->ReportTable, {QStringLiteral("_IDPODVUCH_"), QStringLiteral("_DESCRKAG_")}))
            if (row.startsWith(a + u'|'))
                names << row;
        // The institution has a row for each of several kinds and sources. After the duplicates
        // are removed a single name must remain, so a row that carried a supplier's name would
        // show up as a second entry.
        names.removeDuplicates();
        EXPECT_EQ(names, QStringList{a + QStringLiteral("|Школа А")});
        tReports::CloseReportWindows();
    }
}

}  // namespace
