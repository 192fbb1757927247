/*
 * Ties each report key to the parameter table it reads, the record it opens there and the fill
 * routine that prints it. Constructing a report resolves its parameter set and, unless preset,
 * opens the parameter record and the main data set. FillReport then puts the common values into
 * the workbook, calls the routine registered for the key and adds the executor's section. Fill
 * routines are looked up by name in a process-wide table, so they must be registered before a
 * report is filled or its template names are requested. The remaining methods are helpers that put
 * account codes, currency, bank and signature texts into named values of the same workbook.
 */
#include "reports/fill/uDNReport.h"

#include "core/data/uDataContext.h"
#include "core/data/uSqlText.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <map>
#include <memory>

namespace uDNReport {

// One row of the two tables below: Name is what a lookup returns, Keys are the report keys that
// lead to it.
struct TKeyList
{
    // A parameter set key in ParamSets, a fill routine name in Dispatch.
    const char* Name;
    // Plain pointers to string literals, which live as long as the program. They are decoded as
    // UTF-8 on each use, so the source must stay in that encoding for the Cyrillic keys to match.
    std::vector<const char*> Keys;
};

// Report keys that share one parameter set.
const std::vector<TKeyList>& ParamSets()
{
    // A report whose parameter set has its own key needs no row, because ParamSetOf returns an
    // unlisted key unchanged. So РЕГИСТР.ФОРМА_ИНВ_17 leads to РЕГИСТР.КОНТРАГЕНТЫ, while
    // РЕГИСТР.КОНТРАГЕНТЫ, found in no key list, leads to itself.
    static const std::vector<TKeyList> table = {
        {"ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ", {"ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ", "ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР", "ОТЧЕТ.ЖУРНАЛ_СФ", "ОТЧЕТ.КНИГА_ПОКУПОК", "ОТЧЕТ.КНИГА_ПРОДАЖ"}},
        {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ", {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ", "ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ", "ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ", "ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ", "ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"}},
        {"ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ", {"ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ", "ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ", "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ", "ОТЧЕТ.АНАЛИЗ_ПРИБЫЛИ"}},
        {"ОТЧЕТ.ЖУРНАЛ_ОРДЕР", {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ", "ОТЧЕТ.ЖУРНАЛ_ПРОЧИЕ", "ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ", "ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"}},
        {"ОТЧЕТ.ГЛАВНАЯ_КНИГА", {"ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072"}},
        {"ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО", {"ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ", "ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ"}},
        {"ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ", {"ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_НМА", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087", "ОТЧЕТ.АКТ_0504835", "ОТЧЕТ.ИНВ_19", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0511834"}},
        {"ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА", {"ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0511106", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032"}},
        {"ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ", {"ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ", "ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"}},
        {"ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС", {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС"}},
        {"ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС", {"ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС", "ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_СЧЕТА", "ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС", "ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО"}},
        {"РЕГИСТР.КОНТРАГЕНТЫ", {"РЕГИСТР.ФОРМА_511838", "РЕГИСТР.ФОРМА_ИНВ_17", "РЕГИСТР.ФОРМА_0504089"}},
        {"РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА", {"РЕГИСТР.АКТ_СВЕРКИ"}},
        {"ОТЧЕТ.НР_ХОЗОПЕРАЦИИ", {"ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА", "ОТЧЕТ.НР_ВЫБЫТИЕ_ИМУЩЕСТВА", "ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ДС", "ОТЧЕТ.НР_ВЫБЫТИЕ_ДС", "ОТЧЕТ.НР_ОПЛАТА_ТРУДА", "ОТЧЕТ.НР_ПРЯМЫЕ_РАСХОДЫ_ПРОИЗВОДСТВА"}},
        {"ОТЧЕТ.НР_ПРОМЕЖУТОЧНЫЕ_РАСЧЕТЫ", {"ОТЧЕТ.НР_АМОРТИЗАЦИЯ_НМА", "ОТЧЕТ.НР_ДОГОВОРЫ_ДОБР_СТРАХ", "ОТЧЕТ.НР_РАСХОДЫ_ДОБР_СТРАХ", "ОТЧЕТ.НР_РАСХОДЫ_СТРАХ_РАБ", "ОТЧЕТ.НР_ОСТАТКИ_НЗП"}},
        {"ОТЧЕТ.НР_СОСТОЯНИЕ_ЕД_НУ", {"ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС", "ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА", "ОТЧЕТ.НР_ДВИЖЕНИЕ_МПЗ", "ОТЧЕТ.НР_СПИСАННЫЕ_МПЗ", "ОТЧЕТ.НР_РБП", "ОТЧЕТ.НР_ДЕБ_КРЕД_ЗАДОЛЖЕННОСТЬ"}},
        {"ОТЧЕТ.НР_ОТЧЕТНЫХ_ДАННЫХ", {"ОТЧЕТ.НР_АМОРТИЗАЦИЯ_ОС", "ОТЧЕТ.НР_АМОРТИЗАЦИОННАЯ_ПРЕМИЯ", "ОТЧЕТ.НР_ПРОЧИЕ_РАСХОДЫ", "ОТЧЕТ.НР_ТРАСПОРТНЫЕ_РАСХОДЫ", "ОТЧЕТ.НР_ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ", "ОТЧЕТ.НР_ФИНРЕЗ_ОТ_РЕАЛИЗ_АМ_ИМУЩЕСТВА", "ОТЧЕТ.НР_ДОХОДЫ"}},
        {"ОТЧЕТ.РЕЕСТР_ЗАКУПОК", {"ОТЧЕТ.РЕЕСТР_ЗАКУПОК", "ОТЧЕТ.РЕЕСТР_ЗАКУПОК_ТАРЕН"}},
        {"ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК", {"ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА"}},
        {"ОТЧЕТ.КУДИР", {"ОТЧЕТ.КУДИР_2013"}},
    };
    return table;
}

// Report key -> fill routine.
const std::vector<TKeyList>& Dispatch()
{
    // Routines are named by text, not by pointer, so this table does not depend on the units that
    // implement them. A name here must equal the one given to RegisterFillRoutine; with no such
    // registration FillReport still puts the common values but calls no routine.
    static const std::vector<TKeyList> table = {
        {"FillTurnoverBalanceSheet", {"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"}},
        {"FillAccountTurnoverBalanceSheet", {"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"}},
        {"FillSummaryEntries", {"ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"}},
        {"FillAccountAnalysis", {"ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ", "ОТЧЕТ.АНАЛИЗ_СЧЕТА"}},
        {"FillAccountAnalysisByDates", {"ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ"}},
        {"FillCashOperationsJournal", {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ"}},
        {"FillOtherOperationsJournal", {"ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ", "ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ_ВАЛЮТА"}},
        {"FillJournalOrder", {"ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_СЧЕТУ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДАТЕ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_ДОКУМЕНТУ", "ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ"}},
        {"FillOperationsJournalForm", {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802", "ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"}},
        {"FillCounterpartyOperationsJournal", {"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"}},
        {"FillChessboardSheet", {"ОТЧЕТ.ШАХМАТКА"}},
        {"FillAccountTurnovers", {"ОТЧЕТ.ОБОРОТЫ_СЧЕТА"}},
        {"FillSettlementFunds", {"ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"}},
        {"FillAccountCard", {"ОТЧЕТ.КАРТОЧКА_СЧЕТА"}},
        {"FillCard0512026", {"ОТЧЕТ.КАРТОЧКА_0512026"}},
        {"FillCard0504054", {"ОТЧЕТ.КАРТОЧКА_0504054"}},
        {"FillPurchaseSalesBook", {"ОТЧЕТ.КНИГА_ПОКУПОК", "ОТЧЕТ.КНИГА_ПРОДАЖ"}},
        {"FillInvoiceJournal", {"ОТЧЕТ.ЖУРНАЛ_СФ"}},
        {"FillUnifiedChartTurnoverSheet", {"ОТЧЕТ.ОСВ_ПО_ЕПС"}},
        {"FillStockBalanceSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"}},
        {"FillStockTurnoverSheet", {"ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ", "ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"}},
        {"FillStockSummarySheet", {"ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"}},
        {"FillStockCard", {"ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА"}},
        {"FillPriceList", {"ОТЧЕТ.ПРАЙС_ЛИСТ"}},
        {"FillStoresIssueSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"}},
        {"FillStockMovementSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ", "ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ", "ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ", "ОТЧЕТ.АНАЛИЗ_ПРИБЫЛИ"}},
        {"FillStrictFormsBook", {"ОТЧЕТ.КНИГА_УЧЕТА_БСО"}},
        {"FillRegisterEntriesReconciliation", {"ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК"}},
        {"FillWriteOffAnalysis", {"ОТЧЕТ.АНАЛИЗ_СПИСАНИЯ"}},
        {"FillGeneralLedger", {"ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ"}},
        {"FillGeneralLedgerForm", {"ОТЧЕТ.ГЛАВНАЯ_КНИГА_0511811", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_АНАЛИТИЧЕСКИМ_СЧЕТАМ", "ОТЧЕТ.ГЛАВНАЯ_КНИГА_0504072"}},
        {"FillCashOrderJournal", {"ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ"}},
        {"FillPaymentOrderRegister", {"ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ"}},
        {"FillCounterpartyRegister", {"РЕГИСТР.КОНТРАГЕНТЫ"}},
        {"FillSettlementsInventory", {"РЕГИСТР.ФОРМА_511838", "РЕГИСТР.ФОРМА_0504089", "РЕГИСТР.ФОРМА_ИНВ_17"}},
        {"FillReconciliationAct", {"РЕГИСТР.АКТ_СВЕРКИ"}},
        {"FillObligationLimitExecution", {"ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_СПЕЦИАЛЬНАЯ", "ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО_ОБЩАЯ"}},
        {"FillObligationRegistrationJournal", {"ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"}},
        {"FillObligationLimitCard", {"ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО"}},
        {"FillObligationControlSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО"}},
        {"FillEstimate", {"ОТЧЕТ.СМЕТА"}},
        {"FillEstimateExecution", {"ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ"}},
        {"FillInventoryCardList", {"ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК", "ОТЧЕТ.ИНВЕНТАРНЫЙ_СПИСОК_НФА"}},
        {"FillFixedAssetMovementSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС"}},
        {"FillFixedAssetBalanceSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС", "ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС"}},
        {"FillDepreciationSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС"}},
        {"FillStocktakingList", {"ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ОС", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ТМС", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_НМА", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087", "ОТЧЕТ.АКТ_0504835", "ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0511834"}},
        {"FillCollationSheet", {"ОТЧЕТ.ИНВ_19"}},
        {"FillInventoryCard", {"ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0511106", "ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504031"}},
        {"FillGroupInventoryCard", {"ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА_0504032"}},
        {"FillRevaluationSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"}},
        {"FillRevaluationAct", {"ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ"}},
        {"FillRevaluationSummary", {"ОТЧЕТ.СВОДНАЯ_ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"}},
        {"FillCashStocktakingAct", {"ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС"}},
        {"FillCashStocktakingList", {"ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_ДС"}},
        {"FillStrictFormsStocktakingList", {"ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_БСО"}},
        {"FillAccountStocktakingList", {"ОТЧЕТ.ИНВЕНТАРИЗАЦИОННАЯ_ОПИСЬ_СЧЕТА"}},
        {"FillContractExecution", {"ОТЧЕТ.ИСПОЛНЕНИЕ_ДОГОВОРОВ"}},
        {"FillPurchaseRegister", {"ОТЧЕТ.РЕЕСТР_ЗАКУПОК", "ОТЧЕТ.РЕЕСТР_ЗАКУПОК_ТАРЕН"}},
        {"FillChildAttendanceSheet", {"ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ"}},
        {"FillChildSettlementSheet", {"ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ"}},
        {"FillTaxRegister", {"ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ИМУЩЕСТВА", "ОТЧЕТ.НР_ВЫБЫТИЕ_ИМУЩЕСТВА", "ОТЧЕТ.НР_ПОСТУПЛЕНИЕ_ДС", "ОТЧЕТ.НР_ВЫБЫТИЕ_ДС", "ОТЧЕТ.НР_ОПЛАТА_ТРУДА", "ОТЧЕТ.НР_ПРЯМЫЕ_РАСХОДЫ_ПРОИЗВОДСТВА", "ОТЧЕТ.НР_АМОРТИЗАЦИЯ_НМА", "ОТЧЕТ.НР_ДОГОВОРЫ_ДОБР_СТРАХ", "ОТЧЕТ.НР_РАСХОДЫ_ДОБР_СТРАХ", "ОТЧЕТ.НР_РАСХОДЫ_СТРАХ_РАБ", "ОТЧЕТ.НР_ОСТАТКИ_НЗП", "ОТЧЕТ.НР_СПИСАННЫЕ_МПЗ", "ОТЧЕТ.НР_РБП", "ОТЧЕТ.НР_ДЕБ_КРЕД_ЗАДОЛЖЕННОСТЬ", "ОТЧЕТ.НР_АМОРТИЗАЦИЯ_ОС", "ОТЧЕТ.НР_ПРОЧИЕ_РАСХОДЫ", "ОТЧЕТ.НР_АМОРТИЗАЦИОННАЯ_ПРЕМИЯ", "ОТЧЕТ.НР_ТРАСПОРТНЫЕ_РАСХОДЫ", "ОТЧЕТ.НР_ВНЕРЕАЛИЗАЦИОННЫЕ_РАСХОДЫ", "ОТЧЕТ.НР_ФИНРЕЗ_ОТ_РЕАЛИЗ_АМ_ИМУЩЕСТВА", "ОТЧЕТ.НР_ДОХОДЫ"}},
        {"FillTaxAssetInformation", {"ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС", "ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА"}},
        {"FillTaxStoresMovement", {"ОТЧЕТ.НР_ДВИЖЕНИЕ_МПЗ"}},
        {"FillImportedPaymentDocuments", {"ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ", "ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"}},
        {"FillImportedEstimate", {"ОТЧЕТ.ДИ_ФР_СМЕТА"}},
        {"FillImportedDebts", {"ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"}},
        {"FillImportedLimitDraft", {"ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"}},
        {"FillImportedEnergyLimits", {"ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ"}},
        {"FillImportedLimitsBySupplier", {"ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ"}},
        {"FillImportedLimitsByItem", {"ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ"}},
        {"FillImportedLimitUsage", {"ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ"}},
        {"FillImportedUtilityDebts", {"ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ"}},
        {"FillImportedInstitutionDebts", {"ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО"}},
        {"FillImportedUtilityCalculation", {"ОТЧЕТ.ДИ_КХ_РАСЧЕТ"}},
        {"FillIncomeExpenseBook", {"ОТЧЕТ.КУДИР", "ОТЧЕТ.КУДИР_2013"}},
        {"FillPaymentAnalysis", {"ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ"}},
    };
    return table;
}

// Dispatch turned round for direct lookup by report key.
const QHash<QString, QString>& KeyToRoutine()
{
    // Built once, at the first call, from a table that does not change afterwards.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // Should a key stand in two rows, the later row would win here, whereas ParamSetOf takes
        // the first match in its own table.
        for (const TKeyList& row : Dispatch())
            for (const char* key : row.Keys)
                m.insert(QString::fromUtf8(key), QString::fromUtf8(row.Name));
        return m;
    }();
    return map;
}

// What one registration supplies: the code to run and the names it expects to find in its
// template.
struct TRoutine
{
    // Not empty in a stored entry, since RegisterFillRoutine removes the entry when given an empty
    // routine.
    TDNReport::TFillRoutine Fill;
    // Template sections the routine outputs; TemplateSectionsOf adds the executor's section to
    // them.
    QStringList Sections;
    // Named values the routine sets, beyond the common ones that TemplateValuesOf lists for each
    // report.
    QStringList Values;
};

// Registered routines by routine name, not by report key, so several keys can share one entry.
QHash<QString, TRoutine>& Routines()
{
    // A local static is created at the first call, so registration works even when it runs during
    // the start-up of another unit.
    static QHash<QString, TRoutine> routines;
    return routines;
}

// Print value names by exact report key. There is no fallback to the parameter set, so each key
// that needs a list must have its own entry.
QHash<QString, QStringList>& ValueLists()
{
    // The built-in lists go in before a caller gets the reference, so a later RegisterPrintValues
    // for the same key replaces them and is not overwritten by them.
    static QHash<QString, QStringList> lists = [] {
        QHash<QString, QStringList> l;
        l.insert(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"),
                 {QStringLiteral("Счет"), QStringLiteral("Период"), QStringLiteral("Источник"),
                  QStringLiteral("СальдоНачалоДебет"), QStringLiteral("СальдоНачалоКредит"),
                  QStringLiteral("ОборотДебет"), QStringLiteral("ОборотКредит"), QStringLiteral("СальдоКонецДебет"),
                  QStringLiteral("СальдоКонецКредит")});
        l.insert(QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_ДС"),
                 {QStringLiteral("СтоимостьФакт"), QStringLiteral("Излишек"), QStringLiteral("Недостача")});
        return l;
    }();
    return lists;
}

// The parameter sets selected by connect id.
bool SelectedByConnect(const QString& paramSetKey)
{
    // These are parameter set keys, not report keys: ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОС qualifies because
    // ParamSetOf first turns it into ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС.
    return paramSetKey == QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ")
           || paramSetKey == QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС")
           || paramSetKey == QStringLiteral("ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК");
}

// The parameter sets whose table keeps a separate record for each report key. RecordCondition uses
// this to select the record and OpenParameterRecord to stamp a new one, so both stay in step.
bool SelectedByKind(const QString& paramSetKey)
{
    return paramSetKey == QStringLiteral("ОТЧЕТ.НР_ХОЗОПЕРАЦИИ") || paramSetKey == QStringLiteral("ОТЧЕТ.НР_ПРОМЕЖУТОЧНЫЕ_РАСЧЕТЫ")
           || paramSetKey == QStringLiteral("ОТЧЕТ.НР_СОСТОЯНИЕ_ЕД_НУ")
           || paramSetKey == QStringLiteral("ОТЧЕТ.НР_ОТЧЕТНЫХ_ДАННЫХ");
}

// Trimmed text of a field. Flags and codes are compared as text in this unit, and padding around a
// stored "1" would otherwise make the comparison fail.
QString Text(const cds::Value& v)
{
    return v.toString().trimmed();
}

} // namespace uDNReport

using namespace uDNReport;

// The steps depend on each other: the record condition needs ParamSetKey, and DataSet2 is tested
// only after DataModuleCreate has run.
TDNReport::TDNReport(QObject* owner, const QString& reportKey, const QString& title, int connectId, bool preset)
    : TDNReportCustom(owner, reportKey, title, connectId, preset)
{
    ParamSetKey = ParamSetOf(reportKey);
    DataModuleCreate();
    // With Preset on, neither the parameter record nor the main data set is opened here, and no
    // default period is written.
    if (DataSet2 && !Preset)
        OpenParameterRecord();
}

// Runs a report without its parameter form: builds it, lets the caller fill the parameter record,
// then executes it. Returns false when the report is not ready or Execute fails, and in both cases
// the report is destroyed here.
bool TDNReport::RunBatch(const QString& reportKey, const QString& title, int connectId,
                         const std::function<void(TDnDataSet&)>& setParams, bool newRecord)
{
    // Preset is false, so the constructor has already opened the parameter record, with its
    // defaults, before setParams sees it.
    auto report = std::make_unique<TDNReport>(nullptr, reportKey, title, connectId, false);
    if (!report->Ready)
        return false;
    // Without a setParams callback the parameter record is used as the constructor left it.
    if (report->DataSet2 && setParams) {
        // A new record is inserted on request; otherwise the current one is changed. Edit is
        // called only from the browse state, so a record already being inserted or edited is
        // carried on with.
        if (newRecord)
            report->DataSet2->Insert();
        else if (report->DataSet2->ctClientDataSet1->State() == cds::DataSetState::Browse)
            report->DataSet2->Edit();
        // The callback only sets fields. The data set is already in an editing state and is posted
        // right after, before Execute reads the parameters.
        setParams(*report->DataSet2);
        report->DataSet2->Post();
    }
    // Counts calls for the whole run of the program. Two reports started within the same
    // millisecond get the same time part, and only this number keeps their window names apart, as
    // in osva1700000000000_1 and osva1700000000000_2.
    static int serial = 0;
    const QString window = QStringLiteral("osva") + QString::number(QDateTime::currentMSecsSinceEpoch())
                           + QLatin1Char('_') + QString::number(++serial);
    if (!report->Execute(window, true))
        return false;
    // Released only after Execute succeeded; letting the pointer go earlier would leak the report
    // on failure, and keeping it would delete the report under its open form.
    report.release();   // the form owns it
    return true;
}

// Finds the parameter set by walking the table; the first row that holds the key decides.
QString TDNReport::ParamSetOf(const QString& reportKey)
{
    for (const TKeyList& row : ParamSets())
        for (const char* key : row.Keys)
            if (reportKey == QString::fromUtf8(key))
                return QString::fromUtf8(row.Name);
    // An unlisted key is its own parameter set.
    return reportKey;
}

// Builds the filter that picks the parameter record. The tests run from the particular to the
// general: single report keys first, then whole parameter sets, and an empty text when the table
// needs no selection.
QString TDNReport::RecordCondition(const QString& reportKey, const QString& paramSetKey, int connectId)
{
    // Tested by report key, because these three have no row in ParamSets and share only the
    // condition, not a parameter set.
    if (reportKey == QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ")
        || reportKey == QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА") || reportKey == QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"))
        return QStringLiteral("IDACC_ = 0");
    // Every key of the journal-order family opens the record of no journal and no account first.
    if (paramSetKey == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР"))
        return QStringLiteral("(IDJE_ = 0) and (IDACC_ = 0)");
    // For connect id 7 the condition is "CONNECT_ = 7", so each connect id has a parameter record
    // of its own.
    if (SelectedByConnect(paramSetKey))
        return QStringLiteral("CONNECT_ = ") + QString::number(connectId);
    // The report key is a value of the condition: quoted by the data layer's helper.
    if (SelectedByKind(paramSetKey))
        return QStringLiteral("REPKIND_ = ") + SqlText::Quote(reportKey);
    return {};
}

// Gives an empty text for a key that has no routine; FillReport tests for that before it calls
// anything.
QString TDNReport::FillRoutineOf(const QString& reportKey)
{
    return KeyToRoutine().value(reportKey);
}

// Keys in table order, including those whose routine has not been registered.
QStringList TDNReport::DispatchKeys()
{
    QStringList keys;
    for (const TKeyList& row : Dispatch())
        for (const char* key : row.Keys)
            keys << QString::fromUtf8(key);
    return keys;
}

// Registering a name again replaces its routine, sections and values together; an empty routine
// withdraws the name.
void TDNReport::RegisterFillRoutine(const QString& routineName, TFillRoutine routine, const QStringList& sections,
                                    const QStringList& values)
{
    if (routine)
        Routines().insert(routineName, TRoutine{std::move(routine), sections, values});
    else
        Routines().remove(routineName);
}

// Lets a template without a routine of its own borrow the sections and values of the report that
// fills it. FillReport does not use this mapping, it goes by ReportKey alone.
QString TDNReport::HostReportKey(const QString& templateKey)
{
    // The summary book of the counterparty journal.
    if (templateKey == QStringLiteral("ОТЧЕТ.СВОД_ОПЕРАЦИЙ_ПО_РАСЧЕТУ_С_КОНТРАГЕНТАМИ"))
        return QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ");
    return templateKey;
}

// Section names that a template of this key may use.
QStringList TDNReport::TemplateSectionsOf(const QString& reportKey)
{
    // A missing routine yields a default entry with no sections, so the result then holds the
    // executor's section alone.
    QStringList sections = Routines().value(FillRoutineOf(HostReportKey(reportKey))).Sections;
    sections << QStringLiteral("ДокИсполнитель");
    return sections;
}

// Value names that a template of this key may use: the common ones, the print values of the key
// and those of its routine.
QStringList TDNReport::TemplateValuesOf(const QString& reportKey)
{
    // Matches what FillReport may put for any report. Repeats are not removed: the built-in list
    // of ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ has nine names, Источник and Период among them, so
    // those two appear twice among the first fourteen.
    QStringList values = {QStringLiteral("ДокИсполнитель"), QStringLiteral("Исполнитель"),
                          QStringLiteral("ИсполнительДолжность"), QStringLiteral("Источник"), QStringLiteral("Период")};
    // Print values are looked up by the template's own key, but the routine's values by the host
    // key, so a borrowed template can still have its own print values.
    values << PrintValueNames(reportKey) << Routines().value(FillRoutineOf(HostReportKey(reportKey))).Values;
    return values;
}

bool TDNReport::IsFillRoutineRegistered(const QString& routineName)
{
    return Routines().contains(routineName);
}

// Gives all the keys the same list, replacing any list they had.
void TDNReport::RegisterPrintValues(const QStringList& reportKeys, const QStringList& names)
{
    for (const QString& key : reportKeys)
        ValueLists().insert(key, names);
}

// The optional flag tells a key listed with no names from a key not listed at all; the returned
// list is empty in both cases.
QStringList TDNReport::PrintValueNames(const QString& reportKey, bool* listed)
{
    const auto it = ValueLists().constFind(reportKey);
    if (listed)
        *listed = it != ValueLists().constEnd();
    return it == ValueLists().constEnd() ? QStringList() : *it;
}

// Opens the parameter record of the report, creates it with defaults when there is none, fills in
// a missing period and then opens the main data set. If the parameter table does not open, all
// later steps are skipped.
void TDNReport::OpenParameterRecord()
{
    const QString condition = RecordCondition(ReportKey, ParamSetKey, ConnectId);
    // Must precede Open, which would otherwise bring in records belonging to other reports or
    // connect ids.
    DataSet2->AddCondition(condition, true);
    if (!DataSet2->Open())
        return;
    // Only an empty result gets the defaults; an existing record keeps the user's last choices.
    if (DataSet2->RecordCount() == 0) {
        DataSet2->Insert();
        // The current accounting period of the options and the console's legal entity.
        TDnDataSet options(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"), -1);
        // If the options cannot be read the two dates are left unset here, and ProposeCurrentMonth
        // deals with zero dates afterwards.
        if (options.IsReady && options.Open() && options.RecordCount() > 0) {
            options.First();
            DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), options.GetFieldValue(QStringLiteral("_BDATEITOG_")));
            DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), options.GetFieldValue(QStringLiteral("_EDATEITOG_")));
        }
        if (TDnDataContext* context = DnDataContext())
            DataSet2->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(context->DefaultLegalEntity()));
        // The new record must carry the value that RecordCondition filters by. Without it the next
        // opening would not find the record and would insert another.
        if (SelectedByConnect(ParamSetKey))
            DataSet2->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(ConnectId));
        // The same holds for the sets selected by kind: the stored report key is what the
        // condition compares with.
        if (SelectedByKind(ParamSetKey))
            DataSet2->SetFieldValue(QStringLiteral("_REPKIND_"), cds::Value(ReportKey));
        DataSet2->Post();
    }
    // Should several records match, the first one is the parameter record.
    DataSet2->First();
    ProposeCurrentMonth();
    // The main data set is opened ahead of filling for all reports but these two cash and personal
    // account journals.
    if (ReportKey != QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА")
        && ReportKey != QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ") && MainDataSet) {
        // With the change log off, rows altered while the report is prepared are not collected as
        // pending changes to the stored table.
        if (MainDataSet->Open() && MainDataSet->ctClientDataSet1)
            MainDataSet->ctClientDataSet1->SetLogChanges(false);
    }
}

void TDNReport::ProposeCurrentMonth()
{
    // Options whose period was never set hold the zero date, and so does a record made from them:
    // the report proposes the current month, as the parameter forms do for a record without a period.
    if (!DataSet2 || !DataSet2->ctClientDataSet1 || !DataSet2->ctClientDataSet1->FindField(QStringLiteral("BDATE_"))
        || !DataSet2->ctClientDataSet1->FindField(QStringLiteral("EDATE_")) || DataSet2->RecordCount() == 0)
        return;
    // Each end is judged on its own, so a period with only one date set keeps that date.
    const bool begin = IsZeroDate(DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate());
    const bool end = IsZeroDate(DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate());
    // Leaves before Edit when nothing is missing, so a complete record is not posted again.
    if (!begin && !end)
        return;
    // Read once for both ends, so they fall in the same month even at midnight. On 14.02.2024 a
    // record without dates gets 01.02.2024 and 29.02.2024.
    const QDate today = QDate::currentDate();
    DataSet2->Edit();
    if (begin)
        DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(FirstDayOfMonth(today)));
    if (end)
        DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(LastDayOfMonth(today)));
    DataSet2->Post();
}

// The names depend on the report key only, not on the print form. A key listed with an empty list
// still reaches CreatePrintValues; an unlisted key does not.
void TDNReport::DefinePrintValues(const QString& printFormKey)
{
    Q_UNUSED(printFormKey);
    bool listed = false;
    const QStringList names = PrintValueNames(ReportKey, &listed);
    if (listed)
        CreatePrintValues(names);
}

// Sets a named value of the workbook and does nothing when there is no workbook, so the helpers
// below need not check for one. SetSignatures passes "+" as the mode to append to a value.
void TDNReport::Put(const QString& name, const QString& value, const QString& mode)
{
    if (Book)
        Book->SetValue(name, cds::Value(value), mode);
}

// Reads one field of one reference record through a data set opened just for this call. Several
// fields of the same record therefore mean several openings, which matters if it is called per
// row.
cds::Value TDNReport::ReferenceField(const QString& tableKey, int id, const QString& fieldKey)
{
    auto set = std::make_unique<TDnDataSet>(nullptr, tableKey, -1);
    if (!set->IsReady)
        return {};
    // The id is a number, so it can go into the condition without quoting.
    set->AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
    if (!set->Open() || set->RecordCount() == 0)
        return set->GetFieldValue(fieldKey, true);
    set->First();
    return set->GetFieldValue(fieldKey);
}

// Fills the workbook in a fixed order. Common values come before the routine, which may rely on
// PeriodText and UseBudgetAccountCodes, and the executor's section comes after it so that it ends
// the sheet.
void TDNReport::FillReport()
{
    // Cleared first, so that afterwards an empty LastRoutine means no routine was called in this
    // run.
    LastRoutine.clear();
    if (!Book)
        return;
    TDnDataContext* context = DnDataContext();
    const bool budget = ShellServices()->BudgetMode();
    // 1. source of finance
    if (Book->ValueExists(QStringLiteral("Источник")) && DataSet2
        && !DataSet2->FieldNameByKey(QStringLiteral("_IFIN_")).isEmpty()
        && DataSet2->ctClientDataSet1->FindField(QStringLiteral("IFIN_")))
        SetSourceName(Text(DataSet2->GetFieldValue(QStringLiteral("_IFIN_"))));
    // 2. budget account codes
    if (budget)
        UseBudgetAccountCodes = ShellServices()->UserOption(QStringLiteral("_ISKSBU_")).trimmed() == QStringLiteral("1");
    // 3. executor line
    bool executor = false;
    // The executor line is printed only if the legal entity of the parameters has its _ISPINDOC_
    // flag set to "1". The result is kept for the last step, which outputs the section under the
    // same condition.
    if (DataSet2 && DataSet2->ctClientDataSet1 && DataSet2->ctClientDataSet1->FindField(QStringLiteral("IDURL_"))) {
        const int url = DataSet2->GetFieldValue(QStringLiteral("_IDURL_")).toInt();
        // Id 0 means no legal entity is chosen and skips the reference lookup.
        executor = url != 0
                   && Text(ReferenceField(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), url, QStringLiteral("_ISPINDOC_")))
                          == QStringLiteral("1");
        if (executor) {
            // The cast gives null when there is no context or it is not a console; the line is
            // then printed without a name.
            TAppConsoleCustom* console = dynamic_cast<TAppConsoleCustom*>(context);
            Put(QStringLiteral("ДокИсполнитель"), QStringLiteral("Исполнитель  ______________________  ")
                                                     + (console ? console->CurrentUserName : QString()));
        }
    }
    // 4. period
    if (DataSet2 && DataSet2->ctClientDataSet1 && DataSet2->ctClientDataSet1->FindField(QStringLiteral("BDATE_"))) {
        // Kept in the member even if the template has no Период value, so a fill routine can place
        // the text itself.
        PeriodText = QStringLiteral("за ")
                     + FormatPeriodText(DataSet2->GetFieldValue(QStringLiteral("_BDATE_")).toDate(),
                                        DataSet2->GetFieldValue(QStringLiteral("_EDATE_")).toDate());
        if (Book->ValueExists(QStringLiteral("Период")))
            Put(QStringLiteral("Период"), PeriodText);
    }
    // 5. the routine of the key
    const QString routine = FillRoutineOf(ReportKey);
    // The entry is used in place, not copied, so a fill routine must not register or remove
    // routines while it runs.
    const auto it = Routines().constFind(routine);
    if (!routine.isEmpty() && it != Routines().constEnd() && it->Fill) {
        // Set before the call, so the name is known even if the routine stops half-way.
        LastRoutine = routine;
        it->Fill(*this);
    }
    // 6. the executor's section, last
    if (executor && !Broken && Book->SectionExists(QStringLiteral("ДокИсполнитель")))
        Book->OutputSection(QStringLiteral("ДокИсполнитель"), false, false, false, true);
}

// ---------------------------------------------------------------------------------------------
// Shared fill routines

void TDNReport::SetCellText(const QString& name, const QString& code, bool indent)
{
    QString text;
    AccountCodeText(code, text);
    // One leading space per dot shows the depth of the account: 60.01.1 is moved by two. The dots
    // are counted in the original code, because the budget form places them differently.
    if (indent)
        text = QString(code.count(QLatin1Char('.')), QLatin1Char(' ')) + text;
    Put(name, text);
}

// The stored code goes out unchanged unless FillReport has found the user option for budget codes
// switched on.
void TDNReport::AccountCodeText(const QString& code, QString& text)
{
    text = code;
    if (UseBudgetAccountCodes)
        FormatBudgetAccountCode(code, text);
}

// Rewrites an account code so that its sixth character leads, followed by a dot, the first five
// characters and the rest. The code stays as it is outside budget mode and for chart accounts
// whose _NOBALANCE_ is not "0".
void TDNReport::FormatBudgetAccountCode(const QString& code, QString& text)
{
    text = code;
    if (!ShellServices()->BudgetMode())
        return;
    if (TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr) {
        // The code found is compared again with the one asked for, so the flag is taken only from
        // an exact match. An account missing from the chart goes on to be rewritten.
        if (chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, 0)
            && Text(chart->GetFieldValue(QStringLiteral("_CODE_"))) == code
            && Text(chart->GetFieldValue(QStringLiteral("_NOBALANCE_"))) != QStringLiteral("0"))
            return;
    }
    QString s = code;
    s.remove(QLatin1Char('.'));
    // Short codes are filled with zeros on the right so that a sixth character exists: 201.11
    // becomes 20111, then 201110.
    if (s.size() < 6)
        s = s.trimmed().leftJustified(6, QLatin1Char('0'));
    // With 201110 the result is 0.20111; 20111.2.510 loses its dots to become 201112510 and gives
    // 2.20111510.
    text = s.mid(5, 1) + QLatin1Char('.') + s.left(5) + s.mid(6, 100);
}

// Returns the code of the account one level up. It stays empty for id 0, an unknown account, an
// account without a parent, or no chart of accounts.
void TDNReport::ParentAccountCode(int accountId, QString& code)
{
    code.clear();
    if (accountId == 0)
        return;
    TReference* chart = ReferenceServices() ? ReferenceServices()->ChartOfAccounts() : nullptr;
    if (!chart || !chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, 0))
        return;
    // The parent id is taken before the second search, which moves the chart to another record.
    // The chart is left on the last account found, so callers must not count on its earlier
    // position.
    const int parent = chart->GetFieldValue(QStringLiteral("_PARENT_")).toInt();
    if (parent != 0 && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(parent), true, 0))
        code = Text(chart->GetFieldValue(QStringLiteral("_CODE_")));
}

// Turns the source code into its printed name. Outside budget mode the value is blanked, so no
// text from the template is left standing there.
void TDNReport::SetSourceName(const QString& code)
{
    if (!ShellServices()->BudgetMode()) {
        Put(QStringLiteral("Источник"), QString());
        return;
    }
    // The empty code has an entry too and stands for all sources. A code not listed gives an empty
    // name, so an unknown source prints as blank.
    static const QHash<QString, QString> names = {
        {QString(), QStringLiteral("По всем источникам")},
        {QStringLiteral("БТ"), QStringLiteral("Бюджет")},
        {QStringLiteral("ВР"), QStringLiteral("Временное распоряжение")},
        {QStringLiteral("ПД"), QStringLiteral("Приносящая доход деятельность")},
        {QStringLiteral("ЦС"), QStringLiteral("Целевые средства и безвозмездные поступления")},
        {QStringLiteral("НО"), QStringLiteral("Деятельность некоммерческих организаций сектора государственного "
                                              "управления, не являющихся участниками бюджетного процесса")},
        {QStringLiteral("СГ"), QStringLiteral("Субсидии на выполнение государственного (муниципального) задания")},
        {QStringLiteral("СИ"), QStringLiteral("Субсидии на иные цели")},
        {QStringLiteral("БИ"), QStringLiteral("Бюджетные инвестиции")},
        {QStringLiteral("МС"), QStringLiteral("Средства по обязательному медицинскому страхованию")},
    };
    QString name;
    // Kept out of the table because its name depends on a general option, which is read at each
    // call and may change between reports.
    if (code == QStringLiteral("ВБ"))
        name = ShellServices()->GeneralOption(QStringLiteral("_ISIFIN05_")).trimmed() == QStringLiteral("1")
                   ? QStringLiteral("Внебюджет")
                   : QStringLiteral("Приносящая доход деятельность");
    else
        name = names.value(code);
    Put(QStringLiteral("Источник"), name);
}

// Describes a bank or treasury account for printing. The field key is extended with bracketed
// steps that lead through the references, so it must name a field that points to an account.
void TDNReport::AccountLineText(const QString& fieldKey, QString& line)
{
    // Cleared first, so the caller gets an empty line, not an old one, when there is no parameter
    // data set.
    line.clear();
    if (!DataSet2)
        return;
    const int treasury = DataSet2->GetDisplayValue(fieldKey + QStringLiteral("[КАЗНАЧЕЙСТВО]"), false, true).toInt();
    const QString number = DataSet2->GetDisplayValue(fieldKey + QStringLiteral("[ЛИЦЕВОЙСЧЕТ]")).toString();
    // A treasury link decides the wording: with one the line starts "л/с №" and names the
    // treasury, without one it starts "р/с №" and gives the bank's name and location.
    if (treasury != 0)
        line = QStringLiteral("л/с № ") + number + QStringLiteral(" в ")
               + DataSet2->GetDisplayValue(fieldKey + QStringLiteral("[КАЗНАЧЕЙСТВО][НАИМЕНОВАНИЕДЛЯПЕЧАТИ]")).toString();
    else
        line = QStringLiteral("р/с № ") + number + QStringLiteral(" в ")
               + DataSet2->GetDisplayValue(fieldKey + QStringLiteral("[БАНК][НАИМЕНОВАНИЕ]")).toString() + QLatin1Char(' ')
               + DataSet2->GetDisplayValue(fieldKey + QStringLiteral("[БАНК][МЕСТОНАХОЖДЕНИЕ]")).toString();
}

// Puts the currency symbol, name, classifier and code. Id 0 asks for the default currency of the
// general options.
void TDNReport::SetCurrencyValues(int currencyId)
{
    int id = currencyId;
    if (id == 0)
        id = ShellServices()->GeneralOption(QStringLiteral("_IDCUR_")).toInt();
    const QString key = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    const QString code = Text(ReferenceField(key, id, QStringLiteral("_CODE_")));
    // The special rouble heading needs both id 0 and the code РУБ in any letter case. A rouble id
    // passed explicitly takes the general branch and prints its symbol.
    if (currencyId == 0 && code.toUpper() == QStringLiteral("РУБ")) {
        Put(QStringLiteral("СимволВалюты"), QString());
        Put(QStringLiteral("Валюта"), code);
        Put(QStringLiteral("КлассификаторВалют"), QStringLiteral("по ОКЕИ"));
        Put(QStringLiteral("КодВалюты"), QStringLiteral("383"));
        return;
    }
    Put(QStringLiteral("СимволВалюты"), code);
    Put(QStringLiteral("Валюта"), Text(ReferenceField(key, id, QStringLiteral("_DESCR_"))));
    Put(QStringLiteral("КлассификаторВалют"), QStringLiteral("по ОКВ"));
    Put(QStringLiteral("КодВалюты"), Text(ReferenceField(key, id, QStringLiteral("_CODEOKEI_"))));
}

// Follows the legal entity's _IDPPP_ to that reference and prints its code and full name. With id
// 0 the two values are not touched, so whatever they held remains.
void TDNReport::SetAdministratorValues(int legalEntityId)
{
    if (legalEntityId == 0)
        return;
    const int ppp = ReferenceField(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), legalEntityId, QStringLiteral("_IDPPP_")).toInt();
    Put(QStringLiteral("АдминистраторКод"), Text(ReferenceField(QStringLiteral("СПРАВОЧНИК.ППП"), ppp, QStringLiteral("_CODE_"))));
    Put(QStringLiteral("АдминистраторНаименование"),
        Text(ReferenceField(QStringLiteral("СПРАВОЧНИК.ППП"), ppp, QStringLiteral("_FULLDESCR_"))));
}

// Prints either the entrepreneur's name and details or the director and the accountant, depending
// on the length of the tax number.
void TDNReport::SetSignatures(int legalEntityId)
{
    // All four are blanked first because each branch below sets only two of them; the other pair
    // would otherwise keep earlier text.
    for (const char* name : {"ИП", "Реквизит", "Директор", "Бухгалтер"})
        Put(QString::fromUtf8(name), QString());
    const QString key = QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА");
    const QString inn = Text(ReferenceField(key, legalEntityId, QStringLiteral("_INN_")));
    // In Russia a tax number has 12 digits for a person and 10 for an organisation. An empty or
    // unknown number takes the organisation branch.
    if (inn.size() == 12) {
        Put(QStringLiteral("ИП"), Text(ReferenceField(key, legalEntityId, QStringLiteral("_FIODIR_"))));
        Put(QStringLiteral("Реквизит"), Text(ReferenceField(key, legalEntityId, QStringLiteral("_SVID01_"))));
        const QDate issued = ReferenceField(key, legalEntityId, QStringLiteral("_SVID02_")).toDate();
        // The date is appended to the text just put into Реквизит, so this must follow that line.
        // A date of 5 March 2010 adds " от 05.03.2010"; a missing or zero date adds nothing.
        if (issued.isValid() && !IsZeroDate(issued))
            Put(QStringLiteral("Реквизит"), QStringLiteral(" от ") + issued.toString(QStringLiteral("dd.MM.yyyy")),
                QStringLiteral("+"));
    } else {
        Put(QStringLiteral("Директор"), Text(ReferenceField(key, legalEntityId, QStringLiteral("_FIODIR_"))));
        Put(QStringLiteral("Бухгалтер"), Text(ReferenceField(key, legalEntityId, QStringLiteral("_FIOBUH_"))));
    }
}
