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

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

using namespace tConsolidated;

namespace {

template <typename B>
class ConsolidatedReports : public TConsolidatedSuite<B::value>
{
protected:
    // Chooses the item of a radio group by its value.
    static void Choose(QGroupBox* group, const char* value) { TImportedReportForm::SetGroupValue(group, QString::fromLatin1(value)); }
    // The sums of a table's rows grouped by a column (ids), summed over the given columns.
    static QStringList SumsBy(TDnDataSet& t, const QString& group, const QStringList& sums)
    {
        std::map<int, std::vector<double>> totals;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            auto& acc = totals[RefIdOf(t.GetFieldValue(group))];
            acc.resize(size_t(sums.size()));
            for (int i = 0; i < sums.size(); ++i)
                acc[size_t(i)] += t.GetFieldValue(sums.at(i)).toDouble();
        }
        QStringList out;
        for (const auto& [id, acc] : totals) {
            QStringList cells{QString::number(id)};
            for (double v : acc)
                cells << QString::number(v, 'f', 2);
            out << cells.join(u'|');
        }
        return out;
    }
    QString Id(const char* name) { return QString::number(this->World()[name]); }
};
TYPED_TEST_SUITE(ConsolidatedReports, Storages);

const QStringList kEstimateColumns = {QStringLiteral("_CODEEKR_"), QStringLiteral("_CODEDEKR_"), QStringLiteral("_CODEFKR_"),
                                      QStringLiteral("_CODEKCSR_"), QStringLiteral("_CODEKVR_"), QStringLiteral("_TYPE_"),
                                      QStringLiteral("_GROUP_"),   QStringLiteral("_SUMBT_"),   QStringLiteral("_SUMVB_")};

TYPED_TEST(ConsolidatedReports, EstimateViewsTakeTheLatestEstimateOfEachInstitution)
{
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
         {"||0104|0020400||3|9|20.00|2.00", "||0701|4219900|001|1|9|155.00|9.00", "151|||||4|9|40.00|4.00", "180|||||5|9|60.00|0.00",
          "200|||||2|3|155.00|9.00", "220|||||2|3|155.00|9.00", "223|.01||||2|9|50.00|5.00", "223|||||2|3|80.00|8.00",
          "223|||||2|9|30.00|3.00", "225|||||2|9|75.00|1.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.View);
        auto* form = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        this->Choose(form->ctDBRadioGroupRepKind, c.View);
        form->cmdGetReport->trigger();
        EXPECT_TRUE(form->LastError.isEmpty()) << form->LastError.toStdString();
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, kEstimateColumns)), Sorted(c.Expected));
        ASSERT_TRUE(form->Built);
        TF1Book61* book = this->Built(form);
        ASSERT_NE(book, nullptr);
        // the estimate's total of expenses, as the sheet shows it and as xlrd reads the .xls back
        QTemporaryDir out;
        const QStringList xls = tReports::XlrdShownRows(*book, out.path(), 8);
        EXPECT_TRUE(xls.contains(QStringLiteral("Всего расходов||||||175.00|11.00"))) << xls.join(u'\n').toStdString();
        tReports::CloseReportWindows();
    }
}

TYPED_TEST(ConsolidatedReports, AllDataByInstitutionEqualTheScriptsSumsOfTheLatestEstimates)
{
    auto* form = this->template Open<TR9004RepForm>("ОТЧЕТ.ДИ_ФР_СМЕТА", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
    ASSERT_NE(form, nullptr);
    this->Choose(form->ctDBRadioGroupRepKind, "2");
    form->cmdGetReport->trigger();
    ASSERT_TRUE(form->Built) << form->LastError.toStdString();
    const QStringList script = this->ScriptSums("ДИ_ФР_СМЕТА", QDate(2025, 1, 1), QDate(2025, 2, 28), true, {QStringLiteral("@")},
                                                {QStringLiteral("SUM_"), QStringLiteral("SUMVB_")});
    const QStringList byInstitution = this->SumsBy(*form->ReportTable, QStringLiteral("_IDKAG_"), {QStringLiteral("_SUMBT_"), QStringLiteral("_SUMVB_")});
    EXPECT_EQ(byInstitution, script);
    EXPECT_EQ(byInstitution, (QStringList{this->Id("A") + QStringLiteral("|250.00|12.00"), this->Id("B") + QStringLiteral("|25.00|3.00")}));
}

const QStringList kDebtColumns = {QStringLiteral("_CODEEKR_"), QStringLiteral("_CODEDEKR_"), QStringLiteral("_DESCR_"), QStringLiteral("_TYPE_"),
                                  QStringLiteral("_IDKAG_"),   QStringLiteral("_SUMJANPST_"), QStringLiteral("_SUMJANDEC_"), QStringLiteral("_SUMJAN1_"),
                                  QStringLiteral("_SUMP1_"),   QStringLiteral("_SUMO1_"),   QStringLiteral("_SUMSPIS_"),  QStringLiteral("_SUMITOG_")};

TYPED_TEST(ConsolidatedReports, DebtsBySupplierWithTheirTotalsAndTheInstitutionsHandedOver)
{
    const QString a = this->Id("A"), b = this->Id("B");
    const struct
    {
        const char* View;
        const char* Kind;
        QStringList Expected;
        const char* Template;
    } cases[] = {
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
        SCOPED_TRACE(std::string(c.View) + "/" + c.Kind);
        auto* form = this->template Open<TR9005RepForm>("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.01.2025"), QStringLiteral("28.02.2025"));
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->ctDBRadioGroupPodvType->isVisibleTo(form));
        this->Choose(form->ctDBRadioGroupRepKind, c.View);
        this->Choose(form->ctDBRadioGroupPodvType, c.Kind);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, kDebtColumns)), Sorted(c.Expected));
        const QStringList handedOver = QString::fromLatin1(c.View) == QLatin1String("2")
                                           ? QStringList{a + QStringLiteral("=A01 Школа А"), b + QStringLiteral("=B01 Школа Б")}
                                           : QStringList();
        EXPECT_EQ(form->Report->ExtraNumberList, handedOver);
        ASSERT_NE(this->Built(form), nullptr);
        EXPECT_EQ(form->Report->UsedTemplateName, QString::fromUtf8(c.Template));
        tReports::CloseReportWindows();
    }
    // the grand total of "Свод" as the script works it out: the movements of every document of the
    // period and the opening amounts of the January documents
    const QStringList moves = this->ScriptSums("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", QDate(2025, 1, 1), QDate(2025, 2, 28), false, {},
                                               {QStringLiteral("SUMMESPRE_"), QStringLiteral("SUMMESOPL_"), QStringLiteral("SUMSPIS_")});
    const QStringList opening = this->ScriptSums("ДИ_ДК_ЗАДОЛЖЕННОСТЬ", QDate(2025, 1, 1), QDate(2025, 1, 31), false, {},
                                                 {QStringLiteral("SUMJANPST_"), QStringLiteral("SUMJANDEC_"), QStringLiteral("SUMJAN1_")});
    EXPECT_EQ(moves, QStringList{QStringLiteral("107.00|55.00|1.00")});
    EXPECT_EQ(opening, QStringList{QStringLiteral("100.00|10.00|5.00")});
}

const QStringList kUtilityColumns = {QStringLiteral("_IDLIMKIND_"), QStringLiteral("_IDKAG_"),   QStringLiteral("_IDPODVUCH_"), QStringLiteral("_IFIN_"),
                                     QStringLiteral("_TYPE_"),      QStringLiteral("_SUMFRUB_"), QStringLiteral("_SUMFNAT_"),   QStringLiteral("_SUMFRUBY_"),
                                     QStringLiteral("_SUMFNATY_"),  QStringLiteral("_SUMJAN_"),  QStringLiteral("_SUMZCUR_"),   QStringLiteral("_SUMLIMR_"),
                                     QStringLiteral("_SUMLIMN_"),   QStringLiteral("_SUMLIMRYA_"), QStringLiteral("_SUMASG_")};

TYPED_TEST(ConsolidatedReports, UtilityLimitsByKindFoldSewageAndTransportAndNameTheBadRows)
{
    const QString heat = this->Id("heat"), water = this->Id("water"), sewage = this->Id("sewage"), transport = this->Id("transport");
    const QString grand = QStringLiteral("999999999|0|0||4|");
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
        form->UpdateCheckBoxes();
        EXPECT_TRUE(form->ctCheckBoxItogType->isVisibleTo(form));
        EXPECT_FALSE(form->ctCheckBoxGroupType->isVisibleTo(form));
        EXPECT_EQ(form->ctCheckBoxItogType->text(), QStringLiteral("Сворачивать стоки и транспортировку"));
        form->ctCheckBoxItogType->setChecked(c.Fold);
        form->cmdGetReport->trigger();
        ASSERT_TRUE(form->Built) << form->LastError.toStdString();
        const QStringList rows = Rows(*form->ReportTable, kUtilityColumns);
        for (const QString& row : c.Expected)
            EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join(u'\n').toStdString();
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
    for (const char* m : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"})
        months << QStringLiteral("SUM%1_").arg(QString::fromLatin1(m));
    double limits = 0;
    for (const QString& v : this->ScriptSums("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ", QDate(2025, 1, 1), QDate(2025, 2, 28), true, {}, months).value(0).split(u'|'))
        limits += v.toDouble();
    EXPECT_EQ(limits, 3480.0);
    EXPECT_EQ(this->ScriptSums("ДИ_АССИГНОВАНИЯ", QDate(2025, 2, 1), QDate(2025, 2, 28), true, {QStringLiteral("IDLIMKIND_")}, {QStringLiteral("SUM_")}),
              (QStringList{QStringLiteral("0|1.00"), heat + QStringLiteral("|5000.00"), water + QStringLiteral("|700.00")}));
}

TYPED_TEST(ConsolidatedReports, SecondConsolidatedViewByTargetCodeGroupInstitutionAndMonth)
{
    auto* form = this->template Open<TR9007RepForm>("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", QStringLiteral("01.02.2025"), QStringLiteral("28.02.2025"));
    ASSERT_NE(form, nullptr);
    this->Choose(form->ctDBRadioGroupRepType, "2");
    form->UpdateCheckBoxes();
    EXPECT_FALSE(form->ctCheckBoxItogType->isVisibleTo(form));
    form->template findChild<QLineEdit*>(QStringLiteral("ctDBEditBDateP"))->setText(QStringLiteral("01.01.2025"));
    form->template findChild<QLineEdit*>(QStringLiteral("ctDBEditEDateP"))->setText(QStringLiteral("31.01.2025"));
    form->cmdGetReport->trigger();
    ASSERT_TRUE(form->Built) << form->LastError.toStdString() << form->Report->LastFailure.toStdString()
                             << this->TakeMessages().join(u'\n').toStdString();
    EXPECT_EQ(form->Report->UsedTemplateName, QStringLiteral("ДИ_КХ_ПОТРЕБЛЕНИЕ"));
    const auto day = [](int month) { return QString::number(QDate(1899, 12, 30).daysTo(QDate(2025, month, 1))); };
    EXPECT_EQ(form->Report->ExtraNumberList, QStringList{day(2)});
    EXPECT_EQ(form->Report->ExtraObjectList, QStringList{day(1)});
    const QStringList columns = {QStringLiteral("_KCSR_"),    QStringLiteral("_IDPODVUCH_"), QStringLiteral("_IDLIMGRP_"), QStringLiteral("_IDLIMKIND_"),
                                 QStringLiteral("_IDKAG_"),   QStringLiteral("_IFIN_"),      QStringLiteral("_TYPE_"),     QStringLiteral("_MONTH_"),
                                 QStringLiteral("_SUMFRUB_"), QStringLiteral("_SUMFNAT_"),   QStringLiteral("_SUMFRUBI_"), QStringLiteral("_SUMFNATI_"),
                                 QStringLiteral("_SUMFNATIP_"), QStringLiteral("_SUMJAN_"),  QStringLiteral("_SUMZCUR_"),  QStringLiteral("_SUMLIMR_"),
                                 QStringLiteral("_SUMLIMN_"), QStringLiteral("_SUMLIMRY_"),  QStringLiteral("_SUMLIMNY_"), QStringLiteral("_SUMASG_"),
                                 QStringLiteral("_SUMCHASG_")};
    const QStringList rows = Rows(*form->ReportTable, columns);
    const QString a = this->Id("A"), water = this->Id("water");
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
    for (const QString& row : rows)
        if (row.startsWith(QStringLiteral("0701002|0|")) && QStringList{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("9")}.contains(row.section(u'|', 6, 6)))
            ++placeholders;
    EXPECT_EQ(placeholders, 15);
    const QString b1 = this->Id("useB1");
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
    const QString sheet = tReports::XlrdShownRows(*book, out.path(), 40).join(u'\n');
    EXPECT_TRUE(sheet.contains(QStringLiteral("Февраль 2025")) || sheet.contains(QStringLiteral("февраль 2025"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("Прогноз потребления на 1 месяц прогнозируемого периода"))) << sheet.toStdString();
}

}  // namespace
