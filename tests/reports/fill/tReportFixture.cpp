/*
 * Builds the database and the surroundings in which report tests run. The TReportDb constructor
 * opens a storage of the given kind, creates the dictionary tables and loads a small chart of
 * accounts. It notes what went wrong in Failure, which SetUp asserts before each test. SetUp then
 * empties the listed tables and puts the suite's own shell, message presenter and workbook
 * environment in place, and TearDown puts the former shell and presenter back. For a template a
 * test needs both the file in the forms folder and the row of print forms that names it by the
 * same code. The free functions at the end find and destroy the report windows a test left open.
 */
#include "tReportFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uCustomReportForm.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>

namespace tReports {

namespace {

// A commercial chart with a budget balance account and an off-balance one.
const char* const kChart =
    "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
    "20,Основное производство,,1,1,0,0,0,0,0,0,0,0,\n"
    "20.01,Цех,20,1,1,0,0,0,0,0,0,0,0,\n"
    "20.01.01,Участок,20.01,0,1,0,0,0,5,9,0,0,0,\n"
    "10111,Жилые помещения,,0,1,0,0,0,0,0,0,0,0,\n"
    "01,Имущество в пользовании,,0,1,0,0,1,0,0,0,0,0,\n"
    "51,Расчетный счет,,0,1,0,0,0,9,0,5,0,0,\n";

// The value matters only as a hook: its initializer runs the lambda during the static
// initialization of this file, so no test has to call the setup itself.
const bool kReporter = [] {
    // ADD_FAILURE is not fatal: the test is marked as failed and runs on, so later failures of the
    // same test are still reported.
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    TTableEditorForm::Register();
    return true;
}();

}  // namespace

// Serves two callers: the constructor creates these tables and Clear empties them, so a table a
// test writes to has to be listed here or its rows last into the next test. The chart of accounts
// and the catalogue СПРАВОЧНИК.СПРАВОЧНИКИ are not in the list, which is why both survive Clear. A
// report takes two keys, such as ОТЧЕТ.КУДИР and ОТЧ.ТАБЛИЦА.КУДИР.
QStringList TReportDb::TableKeys()
{
    return {QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ"),
            QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"),
            QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"),
            QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ"), QStringLiteral("ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ"),
            QStringLiteral("ОТЧ.ТАБЛИЦА.СВОДНЫЕ_ПРОВОДКИ"),
            QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА"), QStringLiteral("ОТЧ.ТАБЛИЦА.АНАЛИЗ_СЧЕТА"),
            QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"), QStringLiteral("ОТЧ.ТАБЛИЦА.АНАЛИЗ_СЧЕТА_ПО_АНАЛИТИКЕ"),
            QStringLiteral("ОТЧЕТ.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ"), QStringLiteral("ОТЧ.ТАБЛИЦА.АНАЛИЗ_СЧЕТА_ПО_ДАТАМ"),
            QStringLiteral("ОТЧЕТ.НР_ХОЗОПЕРАЦИИ"), QStringLiteral("ОТЧ.ТАБЛИЦА.НР_ХОЗОПЕРАЦИИ"),
            QStringLiteral("ОТЧЕТ.КУДИР"), QStringLiteral("ОТЧ.ТАБЛИЦА.КУДИР"), QStringLiteral("ОТЧЕТ.РЛ"),
            QStringLiteral("ОТЧ.ТАБЛИЦА.РЛ"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
            QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"),
            QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"), QStringLiteral("ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"),
            QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_ЛИЦЕВЫМ_СЧЕТАМ"),
            QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ"),
            QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ"),
            QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_СЧЕТА"),
            QStringLiteral("ОТЧЕТ.КАРТОЧКА_0512026"), QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0512026"),
            QStringLiteral("ОТЧЕТ.КАРТОЧКА_0504054"), QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0504054"),
            QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"),
            QStringLiteral("ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОПЕРАЦИЙ_РАСЧЕТОВ_С_КОНТРАГЕНТАМИ"),
            QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("ОТЧ.ТАБЛИЦА.ШАХМАТКА"), QStringLiteral("ОТЧЕТ.ОБОРОТЫ_СЧЕТА"),
            QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТЫ_СЧЕТА"),
            QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР"), QStringLiteral("ОТЧ.ТАБЛИЦА.ЖУРНАЛ_ОРДЕР"),
            QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА"), QStringLiteral("ОТЧ.ТАБЛИЦА.ГЛАВНАЯ_КНИГА"),
            QStringLiteral("ОТЧЕТ.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"), QStringLiteral("ОТЧ.ТАБЛИЦА.УЧЕТ_СРЕДСТВ_РАСЧЕТОВ"),
            QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("СПРАВОЧНИК.БАНКИ"),
            // what the legal entities' list looks up
            QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("СПРАВОЧНИК.ППП"),
            QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), QStringLiteral("СПРАВОЧНИК.КБК"),
            // the register of settlements, its filter records and the books its rows name
            QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"), QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"),
            QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА"),
            QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
            QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"),
            // the VAT books and the budget registers
            QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ"), QStringLiteral("ОТЧ.ТАБЛИЦА.КНИГА_ПОКУПОК_ПРОДАЖ"),
            QStringLiteral("ОТЧЕТ.ОСВ_ПО_ЕПС"), QStringLiteral("ОТЧ.ТАБЛИЦА.ОСВ_ПО_ЕПС"),
            QStringLiteral("ОТЧЕТ.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ЖУРНАЛ_КАССОВЫХ_ОРДЕРОВ"),
            QStringLiteral("ОТЧЕТ.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ"), QStringLiteral("ОТЧ.ТАБЛИЦА.РЕЕСТР_ПЛАТЕЖНЫХ_ПОРУЧЕНИЙ"),
            // stock and stocktaking reports
            QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ДВИЖЕНИЯ"),
            QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ИНВЕНТАРИЗАЦИЯ"), QStringLiteral("СПРАВОЧНИК.ОС"),
            QStringLiteral("ОТЧЕТ.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"), QStringLiteral("ОТЧ.ТАБЛИЦА.ОПИСЬ_ИНВЕНТАРНЫХ_КАРТОЧЕК"),
            QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ОС"),
            QStringLiteral("ОТЧЕТ.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС"), QStringLiteral("ОТЧ.ТАБЛИЦА.ОБОРОТНАЯ_ВЕДОМОСТЬ_ОС"),
            QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_АМОРТИЗАЦИИ_ОС"),
            QStringLiteral("ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС"), QStringLiteral("ОТЧ.ТАБЛИЦА.АКТ_ИНВЕНТАРИЗАЦИИ_ДС"),
            // stock cards, the price list and the issue sheet with the books it looks up
            QStringLiteral("ОТЧЕТ.СКЛАДСКАЯ_КАРТОЧКА"), QStringLiteral("ОТЧ.ТАБЛИЦА.СКЛАДСКАЯ_КАРТОЧКА"),
            QStringLiteral("ОТЧЕТ.ПРАЙС_ЛИСТ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ПРАЙС_ЛИСТ"),
            QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"),
            QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
            // the revaluation reports
            QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"),
            QStringLiteral("ОТЧЕТ.АКТ_ПЕРЕОЦЕНКИ"), QStringLiteral("ОТЧ.ТАБЛИЦА.АКТ_ПЕРЕОЦЕНКИ"),
            // the inventory cards, the registers they read and the codes they show
            QStringLiteral("ОТЧЕТ.ИНВЕНТАРНАЯ_КАРТОЧКА"), QStringLiteral("ОТЧ.ТАБЛИЦА.ИНВЕНТАРНАЯ_КАРТОЧКА"), QStringLiteral("РЕГИСТР.ОС"),
            QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"),
            QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"),
            // the checks of the stock accounts
            QStringLiteral("ОТЧЕТ.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК"), QStringLiteral("ОТЧ.ТАБЛИЦА.СВЕРКА_ОБ_РЕГ_И_ПРОВОДОК"),
            QStringLiteral("ОТЧЕТ.АНАЛИЗ_СПИСАНИЯ"), QStringLiteral("ОТЧ.ТАБЛИЦА.АНАЛИЗ_СПИСАНИЯ"),
            QStringLiteral("ОТЧЕТ.КНИГА_УЧЕТА_БСО"), QStringLiteral("ОТЧ.ТАБЛИЦА.КНИГА_УЧЕТА_БСО"),
            // the tax registers of the other three parameter sets
            QStringLiteral("ОТЧЕТ.НР_ПРОМЕЖУТОЧНЫЕ_РАСЧЕТЫ"), QStringLiteral("ОТЧ.ТАБЛИЦА.НР_ПРОМЕЖУТОЧНЫЕ_РАСЧЕТЫ"),
            QStringLiteral("ОТЧЕТ.НР_СОСТОЯНИЕ_ЕД_НУ"), QStringLiteral("ОТЧ.ТАБЛИЦА.НР_СОСТОЯНИЕ_ЕД_НУ"),
            QStringLiteral("ОТЧЕТ.НР_ОТЧЕТНЫХ_ДАННЫХ"), QStringLiteral("ОТЧ.ТАБЛИЦА.НР_ОТЧЕТНЫХ_ДАННЫХ"),
            // budget obligations and estimates, the economic classification they show
            QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ЛБО"), QStringLiteral("ОТЧ.ТАБЛИЦА.ИСПОЛНЕНИЕ_ЛБО"),
            QStringLiteral("ОТЧЕТ.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"), QStringLiteral("ОТЧ.ТАБЛИЦА.ЖУРНАЛ_РЕГИСТРАЦИИ_БО"),
            QStringLiteral("ОТЧЕТ.КАРТОЧКА_УЧЕТА_ЛБО"), QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_УЧЕТА_ЛБО"),
            QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_КОНТРОЛЯ_БО"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_КОНТРОЛЯ_БО"),
            QStringLiteral("ОТЧЕТ.СМЕТА"), QStringLiteral("ОТЧ.ТАБЛИЦА.СМЕТА"), QStringLiteral("ОТЧЕТ.СМЕТА_ИСПОЛНЕНИЕ"),
            QStringLiteral("ОТЧ.ТАБЛИЦА.СМЕТА_ИСПОЛНЕНИЕ"), QStringLiteral("СПРАВОЧНИК.КОСГУ"),
            // the payment analysis and the sectors it names
            QStringLiteral("ОТЧЕТ.АНАЛИЗ_ОПЛАТЫ"), QStringLiteral("ОТЧ.ТАБЛИЦА.АНАЛИЗ_ОПЛАТЫ"), QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"),
            // purchases, children's settlements and imported payment documents
            QStringLiteral("ОТЧЕТ.РЕЕСТР_ЗАКУПОК"), QStringLiteral("ОТЧ.ТАБЛИЦА.РЕЕСТР_ЗАКУПОК"),
            QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_РАСЧЕТОВ_ДЕТИ"),
            QStringLiteral("ОТЧЕТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"),
            QStringLiteral("ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"),
            // the consolidated reports over imported documents and the kinds of limits they show
            QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"),
            QStringLiteral("ОТЧЕТ.ИСПОЛНЕНИЕ_ДОГОВОРОВ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ИСПОЛНЕНИЕ_ДОГОВОРОВ"),
            QStringLiteral("ОТЧЕТ.ТАБЕЛЬ_УЧЕТА_ДЕТИ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ТАБЕЛЬ_УЧЕТА_ДЕТИ"), QStringLiteral("СПРАВОЧНИК.ДЕТИ"),
            QStringLiteral("ОТЧЕТ.ДИ_ФР_СМЕТА"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_ФР_СМЕТА"),
            QStringLiteral("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПОТРЕБЛЕНИЯ_ЭЭ_ТЭ"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПО_ПОСТАВЩИКАМ"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_ИСПОЛЬЗОВАНИЕ_ЛИМИТОВ"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_ЛИМИТЫ_ПО_СТАТЬЯМ"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ_УО"),
            QStringLiteral("ОТЧЕТ.ДИ_КХ_РАСЧЕТ"), QStringLiteral("ОТЧ.ТАБЛИЦА.ДИ_КХ_РАСЧЕТ")};
}

// A constructor has no result to return, so each failing step leaves its text in Failure and the
// steps after it are skipped. The steps depend on one another: the host must be open before tables
// are created, and the chart goes in last.
TReportDb::TReportDb(const QString& kind) : Kind(kind)
{
    // A message while the configuration is made is a failure of the suite, never a dialog.
    struct TRestore
    {
        // Holds the presenter that SetMessageBoxPresenter returned when it was replaced. The
        // destructor puts it back on the early returns as well as at the end, so the lambda, which
        // captures this, is not left installed after construction.
        TMessageBoxPresenter Previous;
        ~TRestore() { SetMessageBoxPresenter(Previous); }
    } restore{SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
        // Even a message that stops nothing makes Failure non-empty, and SetUp then refuses to run
        // the tests on this database.
        Failure += r.Caption + QStringLiteral(": ") + r.Text + QLatin1Char('\n');
        // Answers OK at once, so the code that asked goes on without waiting for a user.
        return int(IDOK);
    })};
    // The kind "DBF" gets the path of a folder, "/dbf"; any other kind gets the path of a single
    // database file, "/t.fdb". Both lie under Dir, so they go wherever that directory goes.
    const QString location = Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/t.fdb"));
    Host = std::make_unique<TTotalsHost>(kind, location, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    // The options are written only when Open succeeded. An empty Host->Error therefore gets a text
    // of its own: without it Failure would stay empty and the suite would take the database for a
    // good one.
    if (!Host->Open(true) || !Host->WriteOptions(1, QDate(2024, 12, 31))) {
        Failure = Host->Error.isEmpty() ? QStringLiteral("options not written") : Host->Error;
        return;
    }
    Host->CurrentUserName = QStringLiteral("Иванов");
    if (!Host->CreateDictionaryTables(TableKeys())) {
        Failure = Host->Error;
        return;
    }
    // ReadChart takes a file name, so the built-in chart goes through a real file, the same way
    // ReplaceChart reads a chart given by a test.
    const QString chart = Dir.path() + QStringLiteral("/chart.csv");
    QFile f(chart);
    f.open(QIODevice::WriteOnly);
    f.write(kChart);
    // QFile buffers what is written; closing it here puts the rows on disk before ReadChart opens
    // the file by its name.
    f.close();
    // The catalogue rows of the legal entities and of the visibility settings, through which
    // their books open.
    for (const auto& [key, code, descr] : std::vector<std::tuple<QString, QString, QString>>{
             {QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), QStringLiteral("153"), QStringLiteral("Юридические лица")},
             {QStringLiteral("СПРАВОЧНИК.ВИДИМОСТЬ_В_ОТЧЕТАХ"), QStringLiteral("32"), QStringLiteral("Видимость в отчетах")}})
        AddRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), {{QStringLiteral("_ID_"), cds::Value(code.toInt())},
                                                       {QStringLiteral("_KIND_"), cds::Value(key)},
                                                       {QStringLiteral("_CODE_"), cds::Value(code)},
                                                       {QStringLiteral("_DESCR_"), cds::Value(descr)},
                                                       {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                                       {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))},
                                                       {QStringLiteral("_LEVEL_"), cds::Value(9)}});
    // The three steps run in order and stop at the first failure: the rows are read, stored, and
    // only then does the host reload. Either object may hold the reason, so the texts of both are
    // joined after "chart: ".
    TTotalsBook book;
    if (!book.ReadChart(chart) || !book.StoreChart() || !Host->Reload())
        Failure = QStringLiteral("chart: ") + book.Error + Host->Error;
}

// Swaps the whole chart of accounts for the one in the file. The new chart stays after the test,
// because Clear does not touch this table; a test that needs another chart has to replace it
// again.
bool TReportDb::ReplaceChart(const QString& fileName)
{
    TDnStorage* storage = DnDataContext()->Storage();
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1);
    // The condition holds for every row with a number in ID_: of the ids -3, 0 and 7 the first two
    // meet the second half and the last meets the first half.
    storage->ExecSQL(QStringLiteral("DELETE FROM ") + chart.TableName + QStringLiteral(" WHERE ID_ > 0 OR ID_ <= 0"));
    // The deletion is committed before the new file is read, so when reading fails the old chart
    // is already gone and not rolled back.
    if (storage->InTransaction())
        storage->Commit();
    TTotalsBook book;
    if (book.ReadChart(fileName) && book.StoreChart() && Host->Reload())
        return true;
    // Failure is not reset anywhere in this file, so besides the false result here, a later SetUp
    // on the same database stops at its assertion.
    Failure = QStringLiteral("chart: ") + book.Error + Host->Error;
    return false;
}

// Empties the tables of TableKeys but keeps their structure, so SetUp can call it before each test
// without building the database again. Catalogue rows and the chart remain as they were.
void TReportDb::Clear()
{
    TDnStorage* storage = DnDataContext()->Storage();
    for (const QString& key : TableKeys()) {
        TDnDataSet set(nullptr, key, -1);
        // A set that is not ready is passed over without an error, and its table keeps whatever it
        // holds.
        if (set.IsReady)
            storage->ExecSQL(QStringLiteral("DELETE FROM ") + set.TableName + QStringLiteral(" WHERE ID_ > 0 OR ID_ <= 0"));
    }
    // One commit after the loop covers all the deletions; it is left out when the storage has no
    // transaction open.
    if (storage->InTransaction())
        storage->Commit();
    // Status texts are kept in the host, not in a table, so they need clearing separately or a
    // test would see those of the one before.
    Host->StatusTexts.clear();
}

// Writes the same kind of catalogue row that the constructor writes for its two books. The id is
// used twice: 153 becomes the number 153 in _ID_ and the text "153" in _CODE_. The row outlives
// Clear, so it is still there for later tests on this database.
void TReportDb::AddCatalogueBook(int id, const QString& tableKey, const QString& name)
{
    AddRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), {{QStringLiteral("_ID_"), cds::Value(id)},
                                                    {QStringLiteral("_KIND_"), cds::Value(tableKey)},
                                                    {QStringLiteral("_CODE_"), cds::Value(QString::number(id))},
                                                    {QStringLiteral("_DESCR_"), cds::Value(name)},
                                                    {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                                    {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))},
                                                    {QStringLiteral("_LEVEL_"), cds::Value(9)}});
}

// Adds one record through the data set, so the fields are given by their dictionary keys, such as
// _CODE_, and not by column names. Returns the record's id, or 0 when the table cannot be opened;
// the callers in this file ignore the result.
int TReportDb::AddRow(const QString& tableKey, const std::vector<std::pair<QString, cds::Value>>& values)
{
    TDnDataSet set(nullptr, tableKey, -1);
    // Set before Open so that the existing rows are not fetched: the set is needed only to insert
    // into, and a table with many rows would otherwise be read for each row added.
    set.AddCondition(QStringLiteral("ID_ = -1"), true);
    if (!set.IsReady || !set.Open())
        return 0;
    set.Insert();
    for (const auto& [key, value] : values)
        set.SetFieldValue(key, value);
    set.Post();
    // Read after Post and while the set still stands on the new record, before ApplyUpdates sends
    // the change on to the storage.
    const int id = set.GetFieldValue(QStringLiteral("_ID_")).toInt();
    set.ApplyUpdates(false);
    return id;
}

// Counts the rows that meet an SQL condition, or all rows when the condition is empty. The result
// -1 means that the table could not be opened, which keeps it apart from 0 for a table without
// matching rows.
int TReportDb::RowCount(const QString& tableKey, const QString& condition)
{
    TDnDataSet set(nullptr, tableKey, -1);
    if (!condition.isEmpty())
        set.AddCondition(condition, true);
    if (!set.IsReady || !set.Open())
        return -1;
    return set.RecordCount();
}

// Runs before each test. What it installs refers to this suite object through captured pointers,
// so TearDown has to take it out again before the object is destroyed.
template <bool Dbf>
void TReportSuite<Dbf>::SetUp()
{
    // A fatal assertion leaves SetUp at once, and GoogleTest then skips the test body, so a broken
    // database shows its own reason in place of a string of unrelated failures.
    ASSERT_TRUE(Db->Failure.isEmpty()) << Db->Failure.toStdString();
    Db->Clear();
    // Every test starts from the engine alone: the fill routines of the report families are
    // installed by the tests that use them.
    for (const char* routine : {"FillTurnoverBalanceSheet", "FillAccountTurnoverBalanceSheet", "FillSummaryEntries",
                                "FillAccountAnalysis", "FillAccountAnalysisByDates", "FillSettlementFunds", "FillAccountCard", "FillOtherOperationsJournal",
                                "FillOperationsJournalForm", "FillCashOperationsJournal", "FillCard0512026"})
        TDNReport::RegisterFillRoutine(QString::fromUtf8(routine), {});
    PreviousShell = SetShellServices(&Shell);
    // Messages are collected as "caption: text" and answered with OK, so a test never blocks on a
    // dialog. The test reads them through TakeMessages.
    PreviousPresenter = SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
        Messages << r.Caption + QStringLiteral(": ") + r.Text;
        return int(IDOK);
    });
    TDnF1BookEnvironment e;
    // The folder ends with a slash here, unlike HandOverDir below. It is the same folder
    // WriteTemplate writes to, so templates made by a test lie where the workbook code is told to
    // look.
    e.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
    // Fixed to a point, so the amounts that tests compare as text do not change with the locale of
    // the machine.
    e.DecimalSeparator = [] { return QChar(u'.'); };
    e.HandOverDir = [this] { return HandOver.path(); };
    e.ApplicationTitle = [] { return QStringLiteral("Тест"); };
    Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
    // This belongs to the host of Db and TearDown does not undo it, so every SetUp sets it again
    // for the current forms folder. The "out" folder is only named here, not created.
    Db->Host->Config()->FormsOutDir = Forms.path() + QStringLiteral("/out/");
}

// Undoes SetUp in the reverse order: first the environment, whose functions capture this, then the
// presenter, then the shell.
template <bool Dbf>
void TReportSuite<Dbf>::TearDown()
{
    Environment.reset();
    SetMessageBoxPresenter(PreviousPresenter);
    SetShellServices(PreviousShell);
}

// Turns the sections into the text that TTemplateLayout reads and saves the built book as code +
// ".vts" in the forms folder. A section HEAD with one row of the cells A and B becomes the lines
// "sheet Лист1", "section HEAD" and "row", A, B parted by tabs. Nothing is escaped, so a cell must
// not contain a tab or a line break.
template <bool Dbf>
void TReportSuite<Dbf>::WriteTemplate(const QString& code, const std::vector<std::pair<QString, std::vector<QStringList>>>& sections)
{
    QString source = QStringLiteral("sheet Лист1\n");
    for (const auto& [name, rows] : sections) {
        source += QStringLiteral("section ") + name + QLatin1Char('\n');
        for (const QStringList& cells : rows)
            source += QStringLiteral("row\t") + cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    TF1Book61 book;
    TTemplateLayout layout;
    // On an error this leaves only WriteTemplate and no file is written; the calling test is
    // marked as failed but continues with its next statement.
    ASSERT_TRUE(layout.Build(source, book)) << layout.Error.toStdString();
    book.WriteEx(QDir(Forms.path()).filePath(code + QStringLiteral(".vts")), F1::FileVTS);
}

// Registers a template for a report; the code has to be the one the file was saved under. An empty
// description is replaced by the code. The table is listed in TableKeys, so the row is gone at the
// next SetUp and each test adds its own.
template <bool Dbf>
void TReportSuite<Dbf>::AddTemplateRow(const QString& reportKey, const QString& code, const QString& descr)
{
    Db->AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"),
               {{QStringLiteral("_KIND_"), cds::Value(reportKey)},
                {QStringLiteral("_CODE_"), cds::Value(code)},
                {QStringLiteral("_DESCR_"), cds::Value(descr.isEmpty() ? code : descr)},
                {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))},
                {QStringLiteral("_ISTURNOFF_"), cds::Value(QStringLiteral("0"))}});
}

// Hands over the messages collected so far and empties the list, so a second call returns only
// what was shown after the first. This lets a test check each step separately.
template <bool Dbf>
QStringList TReportSuite<Dbf>::TakeMessages()
{
    QStringList m = Messages;
    Messages.clear();
    return m;
}

// The member templates are defined in this file and not in the header, so both variants have to be
// instantiated here; without these lines the test files that use them would not link.
template class TReportSuite<false>;
template class TReportSuite<true>;

// Returns null when no form holds a report. With several such forms the last one in allWidgets()
// wins, and that order is not the order of creation, so windows of earlier steps should be closed
// first with CloseReportWindows.
TCustomReportForm* OpenReportForm()
{
    TCustomReportForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TCustomReportForm*>(w); f && f->Report)
            form = f;
    return form;
}

// Deletes the windows directly and does not call close(), so they are gone on return and no close
// handler can ask a question or refuse.
void CloseReportWindows()
{
    // The windows are gathered first and deleted afterwards. Deleting one may destroy another that
    // it owns; the QPointer of that one then turns null and deleting null does nothing, where a
    // plain pointer would be deleted twice.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("TTableEditorForm") || w->inherits("TCustomReportForm"))
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

}  // namespace tReports
