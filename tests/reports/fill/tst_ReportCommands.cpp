// The report commands of the main menu whose parameter set serves several fill keys open the
// parameter form base with the key the user picks (or, for the journal-order, the key its detail
// names); a cancelled choice opens nothing and says nothing; the registers' commands open their
// own keys.

#include "tReportFixture.h"

#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uFormReportFactory.h"

#include <QApplication>

using namespace tReports;

namespace {

// The storage type's bool becomes the argument of TReportSuite, so each test body below runs
// twice, once with false and once with true.
template <typename B>
class ReportCommands : public TReportSuite<B::value>
{
};
using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(ReportCommands, Storages);

}  // namespace

TYPED_TEST(ReportCommands, EachCommandOpensTheKeyItsChoiceNames)
{
    RegisterReports();
    const struct
    {
        int Command;
        // Put into the shell as the answer to the choice; an empty text stands for a cancelled
        // one, or for a command that needs no answer, such as 701 and 401.
        const char* Choice;
        const char* Key;        // empty: no form
        // The expected ObjectKey, which stays the key the command created the report under while
        // ReportKey moves on to the chosen one. For command 501 with "Книга продаж" they are
        // ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ and ОТЧЕТ.КНИГА_ПРОДАЖ.
        const char* CreatedAs;
        // The lines the user must have been offered, in this order. An empty list means the row
        // does not check them, not that nothing was offered.
        QStringList Offered;
    } cases[] = {
        {501, "Книга продаж", "ОТЧЕТ.КНИГА_ПРОДАЖ", "ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ",
         {QStringLiteral("Книга покупок"), QStringLiteral("Книга продаж"), QStringLiteral("Журнал учета счетов-фактур")}},
        {501, "Журнал учета счетов-фактур", "ОТЧЕТ.ЖУРНАЛ_СФ", "ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ", {}},
        {501, "", "", "", {}},
        {502, "Реестр полученных счетов-фактур", "ОТЧЕТ.КНИГА_ПОКУПОК", "ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР",
         {QStringLiteral("Реестр полученных счетов-фактур"), QStringLiteral("Реестр выставленных счетов-фактур")}},
        {802, "Журнал операций (ф. 0504072)", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ",
         {QStringLiteral("Журнал операций (ф. 0511802)"), QStringLiteral("Журнал операций (ф. 0504072)")}},
        {903, "Журнал по прочим операциям", "ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ", "ОТЧЕТ.ЖУРНАЛ_ПРОЧИЕ", {}},
        {801, "Главная книга (ф. 0511811)", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811", "ОТЧЕТ.ГЛАВНАЯ_КНИГА", {}},
        {701, "", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР", {}},
        {401, "", "ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ", "ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ", {}},
        {904, "", "ОТЧЕТ.ОСВ_ПО_ЕПС", "ОТЧЕТ.ОСВ_ПО_ЕПС", {}},
        {1409, "", "ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ", "ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ", {}},
        // the stock and fixed-asset reports whose computing forms choose among several keys
        {601, "Количественная ведомость", "ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ", "ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ",
         {QStringLiteral("Развернутая ведомость"), QStringLiteral("Количественная ведомость"), QStringLiteral("Сводно по складам, МОЛ")}},
        {603, "В разрезе дней", "ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ", "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ",
         {QStringLiteral("По номенклатуре"), QStringLiteral("В разрезе дней"), QStringLiteral("Аналитическая"), QStringLiteral("Анализ прибыли")}},
        {1406, "Сличительная ведомость (ИНВ-19)", "ОТЧЕТ.ИНВ_19", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ", {}},
        {1406, "Инвентаризационная опись (ф. 0504087)", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ", {}},
        {1407, "Инвентарная карточка (ф. 0504031)", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА",
         {QStringLiteral("Инвентарная карточка (ф. 0504031)"), QStringLiteral("Инвентарная карточка группового учета (ф. 0504032)"),
          QStringLiteral("Инвентарная карточка (ф. 0511106)")}},
        {1407, "Инвентарная карточка (ф. 0511106)", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0511106", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА", {}},
        {1407, "", "", "", {}},
    };
    // The rows share one shell and one application, so each pass sets its own answer and removes
    // its own form before the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Command) + c.Choice);
        this->Shell.Choice = QString::fromUtf8(c.Choice);
        // Lines left by an earlier command would otherwise be compared with this row's list.
        this->Shell.ChoiceLines.clear();
        RunReportByNumber(nullptr, c.Command, 0, false);
        // Holds for the cancelled rows too: giving up a choice is not an error and must leave no
        // message.
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        if (!c.Offered.isEmpty())
            EXPECT_EQ(this->Shell.ChoiceLines, c.Offered);
        TCustomReportForm* form = OpenReportForm();
        // A cancelled row ends here, before the form is used; for the other rows a null form stops
        // the test at the assertion below.
        if (QString::fromUtf8(c.Key).isEmpty()) {
            EXPECT_EQ(form, nullptr);
            continue;
        }
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Report->ReportKey, QString::fromUtf8(c.Key));
        EXPECT_EQ(form->Report->ObjectKey, QString::fromUtf8(c.CreatedAs));
        // Cancelled rows follow rows that opened a form and expect null, so the form has to be
        // gone by then.
        delete form;
    }
    // The journal-order's detail names its key.
    this->Db->Clear();
    // In the table above 701 ran without such a record and opened the key by account; a stored
    // detail "Документ" turns the same command to the key by document, with no choice made.
    this->Db->AddRow(QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР"), {{QStringLiteral("_DETAIL_"), cds::Value(QStringLiteral("Документ"))}});
    RunReportByNumber(nullptr, 701, 0, false);
    TCustomReportForm* form = OpenReportForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ"));
    delete form;
    // The fallback creator and the object kind are global and outlive the test, so both are
    // emptied here to keep later tests from finding them installed.
    FormReportFactory().FallbackCreator = nullptr;
    RegisterObjectKind(QStringLiteral("TDNReport"), {});
}
