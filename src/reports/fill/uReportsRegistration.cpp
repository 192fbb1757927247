/*
 * Wires the reports into the program: it registers their fill routines, describes the report
 * object to the object runner and supplies a fallback parameter form. When a report's key has no
 * fill routine, the fallback replaces it with a concrete key, taken from a parameter field or
 * picked by the user from a list. A second way in is a console link, whose name=value pairs are
 * written into the parameters of a batch run. RegisterReportEngine sets all this up and has to run
 * before the console is created, or links get no handler.
 */
#include "reports/fill/uReportsRegistration.h"

#include "reports/fill/uAccountAnalyses.h"
#include "reports/fill/uAccountCards.h"
#include "reports/fill/uOperationsJournals.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uChessboardSheets.h"
#include "reports/fill/uCounterpartyRegisters.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uGeneralLedgers.h"
#include "reports/fill/uJournalOrders.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/startup/uProgramHooks.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uFormReportFactory.h"
#include "core/data/uDnDataSet.h"
#include "shell/console/uAppConsole.h"
#include "reports/fill/uTurnoverBalanceSheets.h"
#include "reports/fill/uVatBooks.h"
#include "reports/fill/uBudgetRegisters.h"
#include "reports/fill/uStockMovementSheets.h"
#include "reports/fill/uStockSheets.h"
#include "reports/fill/uCashStocktaking.h"
#include "reports/fill/uStockCards.h"
#include "reports/fill/uRevaluationReports.h"
#include "reports/fill/uInventoryCards.h"
#include "reports/fill/uStockAnalyses.h"
#include "reports/fill/uStrictFormsBook.h"
#include "reports/fill/uFixedAssetStatements.h"
#include "reports/fill/uStocktakingLists.h"
#include "reports/fill/uIncomeExpenseBook.h"
#include "reports/fill/uTaxRegisters.h"
#include "reports/fill/uBudgetObligations.h"
#include "reports/fill/uPaymentAnalysis.h"
#include "reports/fill/uInstitutionSheets.h"
#include "reports/fill/uImportedReports.h"
#include "reports/fill/uImportedUtilityReports.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"

#include <vector>

namespace {

// The reports whose menu command opens a parameter set that serves several fill keys: the key is
// the parameter form's choice. Until those forms exist the parameter form base opens with the key
// the parameter record names, or the one the user picks from the list (title, key).
struct TFormChoice
{
    const char* Key;
    // The title shown to the user, then the fill key. Titles must differ within one entry, because
    // the pick comes back as text and is matched to the first equal title.
    std::vector<std::pair<const char*, const char*>> Options;
};

const std::vector<TFormChoice>& FormChoices()
{
    // Built on the first call and kept afterwards, so references into it stay valid. One fill key
    // may stand under several commands: ОТЧЕТ.КНИГА_ПОКУПОК serves both the purchase book and the
    // register of received invoices.
    static const std::vector<TFormChoice> table = {
        {"ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ",
         {{"Книга покупок", "ОТЧЕТ.КНИГА_ПОКУПОК"}, {"Книга продаж", "ОТЧЕТ.КНИГА_ПРОДАЖ"}, {"Журнал учета счетов-фактур", "ОТЧЕТ.ЖУРНАЛ_СФ"}}},
        {"ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР",
         {{"Реестр полученных счетов-фактур", "ОТЧЕТ.КНИГА_ПОКУПОК"}, {"Реестр выставленных счетов-фактур", "ОТЧЕТ.КНИГА_ПРОДАЖ"}}},
        {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ",
         {{"Журнал операций (ф. 0511802)", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"}, {"Журнал операций (ф. 0504072)", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"}}},
        {"ОТЧЕТ.ЖУРНАЛ_ПРОЧИЕ",
         {{"Журнал по прочим операциям", "ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"},
          {"Журнал по прочим операциям (валюта)", "ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА"}}},
        {"ОТЧЕТ.ГЛАВНАЯ_КНИГА",
         {{"Главная книга (ф. 0504072)", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072"}, {"Главная книга (ф. 0511811)", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811"}}},
        {"ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ",
         {{"Развернутая ведомость", "ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"}, {"Количественная ведомость", "ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"},
          {"Сводно по складам, МОЛ", "ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"}}},
        {"ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ",
         {{"По номенклатуре", "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ"}, {"В разрезе дней", "ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ"},
          {"Аналитическая", "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ"}, {"Анализ прибыли", "ОТЧЕТ.АНАЛИЗ_ПРИБЫЛИ"}}},
        {"ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ",
         {{"Инвентаризационная опись основных средств (ИНВ-1)", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС"},
          {"Инвентаризационная опись ТМЦ (ИНВ-3)", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС"},
          {"Инвентаризационная опись нематериальных активов (ИНВ-1а)", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_НМА"},
          {"Инвентаризационная опись (ф. 0511834)", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0511834"},
          {"Инвентаризационная опись (ф. 0504087)", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087"},
          {"Сличительная ведомость (ИНВ-19)", "ОТЧЕТ.ИНВ_19"}}},
        {"ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА",
         {{"Инвентарная карточка (ф. 0504031)", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031"},
          {"Инвентарная карточка группового учета (ф. 0504032)", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032"},
          {"Инвентарная карточка (ф. 0511106)", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0511106"}}},
    };
    return table;
}

// The fill key of a report opened by such a command: the journal-order's from its detail, the
// others chosen by the user; empty when the user cancels or the key is not one of them.
QString ChosenFillKey(TDNReportCustom& report, bool& known)
{
    // The flag separates two kinds of empty result: true with an empty key means that nothing was
    // picked, false means that this report key offers no choice at all. The fallback creator
    // answers them differently.
    known = true;
    if (report.ReportKey == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР")) {
        // A report without a parameter set gives an empty detail and so ends at the by-account
        // variant, as does a detail not named below.
        const QString detail = report.DataSet2 ? report.DataSet2->GetFieldValue(QStringLiteral("_DETAIL_")).toString().trimmed() : QString();
        if (detail == QStringLiteral("Дата") || detail == QStringLiteral("Месяц"))
            return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ");
        if (detail == QStringLiteral("Документ") || detail == QStringLiteral("Проводка"))
            return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ");
        if (detail == QStringLiteral("Аналитика"))
            return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ");
        return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ");
    }
    // the execution of limits: the form type of the parameter record ("0" the general form)
    if (report.ReportKey == QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО")) {
        const QString type = report.DataSet2 ? report.DataSet2->GetFieldValue(QStringLiteral("_TYPEFORM_")).toString().trimmed() : QString();
        // A type such as "1" selects the special form, while a missing parameter set counts as the
        // general one.
        return type.isEmpty() || type == QStringLiteral("0") ? QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ")
                                                             : QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ");
    }
    for (const TFormChoice& choice : FormChoices()) {
        if (report.ReportKey != QString::fromUtf8(choice.Key))
            continue;
        QStringList titles;
        for (const auto& option : choice.Options)
            titles << QString::fromUtf8(option.first);
        // The list returns a title, not a position. Picking "Книга продаж" for the purchase and
        // sales books gives index 1 and the key ОТЧЕТ.КНИГА_ПРОДАЖ; a text outside the list gives
        // -1 and an empty key.
        const QString picked = ShellServices()->ChooseValueFromList(titles, report.Title);
        const int at = int(titles.indexOf(picked));
        return at < 0 ? QString() : QString::fromUtf8(choice.Options[size_t(at)].second);
    }
    known = false;
    return {};
}

}  // namespace

// The link handler needs a console to attach to, so it is queued for the moment one is created
// instead of being installed here.
void RegisterReportEngine(TProgramHooks& hooks)
{
    RegisterReports();
    hooks.ConsoleCreated.push_back([](TAppConsole& console) { InstallReportLinks(console); });
}

// A new group of reports needs its call in this list: the fallback creator below looks for a
// registered fill routine when a report is opened, and offers no form if neither the report's key
// nor the chosen one has it.
void RegisterReports()
{
    RegisterTurnoverBalanceSheets();
    RegisterAccountAnalyses();
    RegisterAccountCards();
    RegisterOperationsJournals();
    RegisterCashJournals();
    RegisterChessboardSheets();
    RegisterGeneralLedgers();
    RegisterJournalOrders();
    RegisterCounterpartyRegisters();
    RegisterVatBooks();
    RegisterBudgetRegisters();
    RegisterStockSheets();
    RegisterStockMovementSheets();
    RegisterStocktakingLists();
    RegisterFixedAssetStatements();
    RegisterCashStocktaking();
    RegisterStockCards();
    RegisterRevaluationReports();
    RegisterInventoryCards();
    RegisterStockAnalyses();
    RegisterStrictFormsBook();
    RegisterIncomeExpenseBook();
    RegisterTaxRegisters();
    RegisterBudgetObligations();
    RegisterPaymentAnalysis();
    RegisterInstitutionSheets();
    RegisterImportedReports();
    RegisterImportedUtilityReports();
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& r) -> QObject* {
        auto* report = new TDNReport(r.Owner, r.Key, r.Title, r.ConnectId, false);
        // Only a positive id is passed on as text; otherwise ObjectIdText keeps the value the
        // constructor gave it.
        if (r.Id > 0)
            report->ObjectIdText = QString::number(r.Id);
        return report;
    };
    // The runner works with plain QObject pointers, so the callbacks cast back to the report. An
    // object of another type casts to null and counts as not ready.
    kind.IsReady = [](QObject* o) {
        auto* report = qobject_cast<TDNReport*>(o);
        return report && report->Ready;
    };
    kind.WindowName = [](QObject*) { return QString(); };   // the report's Execute looks for its own window
    kind.SetImageIndex = [](QObject* o, int index) {
        if (auto* report = qobject_cast<TDNReport*>(o))
            report->ImageIndex = index;
    };
    // A report whose Execute created no form is freed by the runner.
    kind.Show = [](QObject* o, const TOpenRequest&) {
        auto* report = qobject_cast<TDNReport*>(o);
        return report && report->Execute(QString(), false);
    };
    RegisterObjectKind(QStringLiteral("TDNReport"), kind);
    // A report whose fill routine is installed but whose own parameter form is not opens in the
    // parameter form base: period, legal entity and source, built over its report table.
    FormReportFactory().FallbackCreator = [](TDNReportCustom* report) -> TMDIFormCreator {
        // A key with its own fill routine skips the choice. Otherwise ChosenFillKey may put a list
        // before the user, so asking for a creator can wait for an answer.
        if (!TDNReport::IsFillRoutineRegistered(TDNReport::FillRoutineOf(report->ReportKey))) {
            bool known = false;
            const QString key = ChosenFillKey(*report, known);
            // An empty creator tells the factory that the base form cannot serve this report. A
            // cancelled choice, known but with an empty key, passes this test and is handled next.
            if (!known || (!key.isEmpty() && !TDNReport::IsFillRoutineRegistered(TDNReport::FillRoutineOf(key))))
                return {};
            if (key.isEmpty())   // the choice was cancelled: no form
                return [](const TMDIFormParams&) -> QWidget* { return nullptr; };
            // From here on the report goes by the concrete key, which the edition check below
            // already compares.
            report->ReportKey = key;
        }
        // the book of income and expenses: the edition of the period's year (from 2013 the newer one)
        if (report->ReportKey == QStringLiteral("ОТЧЕТ.КУДИР") && report->DataSet2
            && report->DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate().year() > 2012)
            report->ReportKey = QStringLiteral("ОТЧЕТ.КУДИР_2013");
        // Nothing is captured: the form is built from the parameters handed over at creation, so
        // the creator does not depend on the report pointer staying valid.
        return [](const TMDIFormParams& p) -> QWidget* {
            auto* form = new TCustomReportForm(p);
            TCustomReportForm::ShowForm(form);
            return form;
        };
    };
}

bool OpenReportByLink(const QString& reportKey, const QStringList& pairs)
{
    // The pairs are captured by reference, so the callback has to run before this function
    // returns. It changes only the parameters that the link names.
    return TDNReport::RunBatch(reportKey, reportKey, 0, [&pairs](TDnDataSet& params) {
        // Columns are looked up without the leading underscore but written with it: BDATE_ is
        // checked, _BDATE_ is set. The check lets one link format serve reports with different
        // parameter sets, as a name without a column is passed over.
        auto has = [&params](const QString& column) { return params.ctClientDataSet1->FindField(column) != nullptr; };
        for (const QString& pair : pairs) {
            // The name ends at the first equals sign and is compared in upper case; the value
            // keeps any further ones, so idacc_=5=6 gives IDACC_ and 5=6. A pair without the sign
            // has an empty value.
            const QString name = pair.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
            const QString value = pair.section(QLatin1Char('='), 1);
            if (name.startsWith(QStringLiteral("FORM")))
                continue;
            // Dates are read as day, month and four-digit year: 01.02.2024 is the first of
            // February.
            if (name == QStringLiteral("BDATE_") || name == QStringLiteral("EDATE_")) {
                if (has(name))
                    params.SetFieldValue(QLatin1Char('_') + name, cds::Value(QDate::fromString(value.trimmed(), QStringLiteral("dd.MM.yyyy"))));
            } else if (name == QStringLiteral("IDJOURNAL_")) {
                // The link and the parameter set name the journal differently, so the value of
                // IDJOURNAL_ goes into the IDJE_ column.
                if (has(QStringLiteral("IDJE_")))
                    params.SetFieldValue(QStringLiteral("_IDJE_"), cds::Value(value));
            } else if (name.startsWith(QStringLiteral("IDANL")) && name.size() == 7 && name.at(5) >= u'1' && name.at(5) <= u'5') {
                // The condition above admits names of seven characters with a digit from 1 to 5 at
                // index 5, such as IDANL3_.
                if (!has(name))
                    continue;
                params.SetFieldValue(QLatin1Char('_') + name, cds::Value(value));
                // The digit ties the value to its filter flag: IDANL3_=17 sets _IDANL3_ to 17 and,
                // if the column exists, _ISFILTER3_ to 1. A value of 0 is stored too but leaves
                // the flag as it was.
                const QString filter = QStringLiteral("ISFILTER") + name.at(5) + QLatin1Char('_');
                if (value.trimmed() != QStringLiteral("0") && has(filter))
                    params.SetFieldValue(QLatin1Char('_') + filter, cds::Value(QStringLiteral("1")));
            } else if (QStringList{QStringLiteral("IDURL_"), QStringLiteral("IDUA_"), QStringLiteral("IFIN_"),
                                   QStringLiteral("IDACC_")}
                           .contains(name)) {
                // These names are written with their text unchanged. A name that fits no branch is
                // ignored, so an unfamiliar pair does not stop the report.
                if (has(name))
                    params.SetFieldValue(QLatin1Char('_') + name, cds::Value(value));
            }
        }
    }, true);
}

void InstallReportLinks(TAppConsole& console)
{
    // The success flag of OpenReportByLink is dropped here, so the console learns nothing of the
    // outcome from this hook. The lambda captures nothing and can be kept as long as the console
    // lives.
    console.OpenReportByLinkHook = [](const QString& reportKey, const QStringList& pairs) {
        OpenReportByLink(reportKey, pairs);
    };
}
