// The menu commands of the budget, tax and analysis reports open the parameter form base with their
// report: the execution of limits with the form type its record names, the book of income and
// expenses in the edition of its period's year, the tax registers by their keys.

#include "tReportFixture.h"

#include "core/data/uDnDataSet.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uFormReportFactory.h"

#include <QApplication>

using namespace tReports;

namespace {

template <typename B>
class BudgetReportCommands : public TReportSuite<B::value>
{
};
using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(BudgetReportCommands, Storages);

}  // namespace

TYPED_TEST(BudgetReportCommands, EachCommandOpensItsReport)
{
    RegisterReports();
    const struct
    {
        int Command;
        const char* TypeForm;   // the execution of limits' form type in its record
        const char* Key;
    } cases[] = {
        {907, "0", "ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ"},  {907, "1", "ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ"},
        {909, "", "ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО"},   {910, "", "ОТЧЕТ.СМЕТА"},
        {911, "", "ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ"},        {803, "", "ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО"},
        {1410, "", "ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"},  {9999, "", "ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ"},
        {1422, "", "ОТЧЕТ.РЕЕСТР_ЗАКУПОК"},         {1421, "", "ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ"},
        {1204, "", "ОТЧЕТ.ИСПОЛНЕНИЕ_ДОГОВОРОВ"},   {1420, "", "ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        this->Db->Clear();
        if (*c.TypeForm)
            this->Db->AddRow(QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО"), {{QStringLiteral("_TYPEFORM_"), cds::Value(QString::fromUtf8(c.TypeForm))}});
        RunReportByNumber(nullptr, c.Command, 0, false);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        TCustomReportForm* form = OpenReportForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Report->ReportKey, QString::fromUtf8(c.Key));
        delete form;
    }
    // the book: the edition of the year its record's period begins in
    for (const auto& [year, key] : {std::pair{2012, "ОТЧЕТ.КУДИР"}, std::pair{2013, "ОТЧЕТ.КУДИР_2013"}}) {
        SCOPED_TRACE(year);
        this->Db->Clear();
        this->Db->AddRow(QStringLiteral("ОТЧЕТ.КУДИР"), {{QStringLiteral("_BDATE_"), cds::Value(QDate(year, 1, 1))},
                                                          {QStringLiteral("_EDATE_"), cds::Value(QDate(year, 3, 31))}});
        RunReportByNumber(nullptr, 1416, 0, false);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        TCustomReportForm* form = OpenReportForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Report->ReportKey, QString::fromUtf8(key));
        delete form;
    }
    // a tax register by its number
    this->Db->Clear();
    RunTaxRegisterByNumber(nullptr, 401, QStringLiteral("Информационный регистр ОС"));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    TCustomReportForm* form = OpenReportForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС"));
    delete form;
    FormReportFactory().FallbackCreator = nullptr;
    RegisterObjectKind(QStringLiteral("TDNReport"), {});
}
