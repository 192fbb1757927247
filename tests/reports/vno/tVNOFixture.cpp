/*
 * Builds a small set of budget books in a temporary folder and gives the tests helpers to write
 * forms into it and read results back. The TVNODb constructor prepares everything in a fixed
 * order: host and chart, then the reference rows, then a reload, then the posted entries, and it
 * records the first failed stage in Failure. After that InsertRow carries the writes of forms,
 * variables, algorithms and journal rows, while Rows and Cells turn tables and saved workbooks
 * into plain text for comparison. HledgerBalance computes a balance by a second route, from an
 * export of the same books. The ids in the header, the chart's row order and the analytics in the
 * entries refer to one another by number, so they have to change together.
 */
#include "tVNOFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uTemplateLayout.h"
#include "reports/workbook/uDnF1Book.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace tVNO {

namespace {

// Accounts are known to the tests by their position here: the fourth data row is 201.34 and
// Acc20134 is 4. A new account therefore goes at the end, with a new constant in the header;
// inserting one higher up would shift every later id. The 70 and 71 under kind1 and kind2 are
// KindKbk and KindKosgu.
const char* const kChart = "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,"
                           "kind3,kind4,kind5,turnover_only\n"
                           "000,Счет для ввода остатков,,0,3,0,0,0,0,0,0,0,0,\n"
                           "201,Денежные средства учреждения,,1,1,0,0,0,0,0,0,0,0,\n"
                           "201.11,Денежные средства на лицевых счетах,201,0,1,0,0,0,0,0,0,0,0,\n"
                           "201.34,Касса,201,0,1,0,0,0,0,0,0,0,0,\n"
                           "302,Расчеты по принятым обязательствам,,1,2,0,0,0,0,0,0,0,0,\n"
                           "302.11,Расчеты по заработной плате,302,0,2,0,0,0,70,71,0,0,0,\n"
                           "302.21,Расчеты по услугам связи,302,0,2,0,0,0,70,71,0,0,0,\n"
                           "401,Финансовый результат,,1,3,0,0,0,0,0,0,0,0,\n"
                           "401.20,Расходы текущего финансового года,401,0,3,0,0,0,70,71,0,0,0,\n"
                           "201.27,Денежные средства в иностранной валюте,201,0,1,0,1,0,0,0,0,0,0,\n"
                           "304.04,Внутриведомственные расчеты,,0,2,0,0,0,70,71,0,0,0,\n"
                           "401.03,Финансовый результат прошлых отчетных периодов,401,0,3,0,0,0,0,0,0,0,0,\n"
                           "304.05,Расчеты по платежам из бюджета с финансовым органом,,0,2,0,0,0,70,71,0,0,0,\n";

using tTotalsFixture::Entry;

// A quarter of a budget institution's entries (and one of December).
QStringList Book()
{
    // The entries are not in date order: the one of May stands before those of April. Entries with
    // posted=0 are there to be left out of totals. For example, up to the end of March 302.11 has
    // credits of 300.00 and 20.00 and a posted debit of 250.00, so its debit less credit is
    // -70.00; counting the unposted 9.00 would give -61.00. The da and ca numbers are ids of the
    // КБК and КОСГУ rows that the constructor writes, so an altered amount or id moves the
    // expected values of tests.
    return {
        Entry("2023-12-20", "10:00:00", "201.11", "000", "1000.00"),
        Entry("2024-01-15", "10:00:00", "401.20", "302.11", "300.00", "da1=501 da2=211 ca1=501 ca2=211"),
        Entry("2024-01-25", "10:00:00", "302.11", "201.11", "250.00", "da1=501 da2=211"),
        Entry("2024-02-10", "10:00:00", "401.20", "302.21", "80.00", "da1=502 da2=221 ca1=502 ca2=221"),
        Entry("2024-02-20", "10:00:00", "302.21", "201.11", "80.00", "da1=502 da2=221"),
        Entry("2024-02-28", "10:00:00", "201.34", "", "15.00"),
        Entry("2024-03-05", "10:00:00", "201.34", "201.11", "40.00"),
        Entry("2024-03-10", "10:00:00", "201.27", "000", "500.00", "cur=3 sumcur=6"),
        Entry("2024-03-20", "10:00:00", "401.20", "302.11", "20.00", "da1=501 da2=290 ca1=501 ca2=290"),
        Entry("2024-03-25", "10:00:00", "302.11", "201.11", "9.00", "da1=501 da2=211 posted=0"),
        // April: the internal settlements of 304.04 (and one of May).
        Entry("2024-05-02", "10:00:00", "304.04", "201.11", "1000.00", "da1=501 da2=211"),
        Entry("2024-04-02", "10:00:00", "304.04", "201.11", "100.00", "da1=501 da2=211"),
        Entry("2024-04-03", "10:00:00", "401.20", "304.04", "40.00", "da1=501 da2=211 ca1=501 ca2=211"),
        Entry("2024-04-04", "10:00:00", "304.04", "401.03", "70.00", "da1=501 da2=211"),
        Entry("2024-04-05", "10:00:00", "304.04", "304.04", "25.00", "da1=502 da2=221 ca1=501 ca2=211"),
        Entry("2024-04-08", "10:00:00", "304.05", "304.04", "10.00", "ca1=501 ca2=211"),
        Entry("2024-04-09", "10:00:00", "304.04", "201.11", "5.00", "da1=501 da2=211"),
        Entry("2024-04-10", "10:00:00", "304.04", "201.11", "6.00", "da1=503 da2=211"),
        Entry("2024-04-11", "10:00:00", "304.04", "201.34", "7.00"),
        Entry("2024-04-12", "10:00:00", "201.11", "304.04", "3.00", "ca1=504"),
        Entry("2024-04-15", "10:00:00", "304.04", "201.11", "9.00", "da1=501 da2=211 posted=0"),
    };
}

}  // namespace

cds::Value S(const char* text)
{
    // The literals are UTF-8, so Cyrillic codes and table keys must be decoded as such.
    return cds::Value(QString::fromUtf8(text));
}

double Value(TVNOCalculation& calc, const char* code)
{
    const TVNOVariable* v = calc.VariableByCode(QString::fromUtf8(code));
    // An absent variable gets a value of its own instead of 0, so that a mistyped code cannot
    // satisfy a test that expects zero.
    return v ? MoneyToDouble(v->Itog) : -999999;
}

TValues Var(const char* code, const char* type, const char* side, int account, const TValues& more)
{
    // The account goes in as its id in the chart (Acc30211, say), not as its code.
    TValues v = {{"_CODE_", S(code)}, {"_TYPE_", S(type)}, {"_PARAMETR_", S(side)}, {"_IDACCBS_", cds::Value(account)}};
    // Further columns are laid over the defaults, so a test may also replace one of the four set
    // above.
    for (const auto& [k, x] : more)
        v[k] = x;
    return v;
}

TValues Alg(const char* code, const char* index, const char* text, const TValues& more)
{
    // The order is passed and stored as text, unlike the numeric account of a variable.
    TValues v = {{"_CODE_", S(code)}, {"_INDEX_", S(index)}, {"_ALGORITM_", S(text)}};
    for (const auto& [k, x] : more)
        v[k] = x;
    return v;
}

// A constructor cannot return a result, so each stage that fails leaves a text in Failure and the
// later stages are not run. An empty Failure means that the books are complete; the suite's SetUp
// checks it before each test.
TVNODb::TVNODb(const QString& kind) : Kind(kind)
{
    // A dBASE store is a folder and a Firebird store a single file. Both lie inside Dir, so they
    // go when the object does. A kind other than "DBF" takes the database path.
    const QString location =
        Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/v.fdb"));
    Host = std::make_unique<TTotalsHost>(kind, location, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    // The list is filled before OpenWithChart opens the host. A test that writes or reads a
    // further table by its key may need that key added here.
    Host->ExtraTableKeys = {QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                            QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"),
                            QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"),
                            QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"),
                            QStringLiteral("ТАБЛИЦА.ВНО_ДАННЫЕ_ФОРМ"),
                            QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                            QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                            QStringLiteral("СПРАВОЧНИК.КОСГУ"),
                            QStringLiteral("СПРАВОЧНИК.КБК"),
                            // The books behind the data rows' classification columns.
                            QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"),
                            QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"),
                            QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"),
                            QStringLiteral("СПРАВОЧНИК.ППП"),
                            // The income classification the consolidated report's window chooses from.
                            QStringLiteral("СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"),
                            // The enumerations of the journal row's ПРП, КВФ and ТПО.
                            QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                            // The values of a form on their way to an export.
                            QStringLiteral("РАБОЧАЯ.ВЫГРУЗКА")};
    const QString chart = Dir.path() + QStringLiteral("/chart.csv");
    // The answer is the error text itself: empty means that the host is open with the chart
    // loaded.
    Failure = tTotalsFixture::OpenWithChart(*Host, chart, kChart);
    if (!Failure.isEmpty())
        return;
    // The ids of this row and the next must equal the kind1 and kind2 numbers of the chart: 302.11
    // names 70 and 71, which makes its first analytic a КБК and its second a КОСГУ. From here on
    // ok short-circuits, so after one refused row no further insert is tried.
    bool ok = InsertRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), {{"_ID_", cds::Value(KindKbk)},
                                                                   {"_CODE_", S("70")},
                                                                   {"_KIND_", S("СПРАВОЧНИК.КБК")},
                                                                   {"_ELEMENT_", S("1")},
                                                                   {"_DEL_", S("0")}});
    ok = ok && InsertRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), {{"_ID_", cds::Value(KindKosgu)},
                                                                    {"_CODE_", S("71")},
                                                                    {"_KIND_", S("СПРАВОЧНИК.КОСГУ")},
                                                                    {"_ELEMENT_", S("1")},
                                                                    {"_DEL_", S("0")}});
    // The books the windows choose from.
    const std::pair<int, const char*> books[] = {{KindUrl, "СПРАВОЧНИК.ЮРЛИЦА"},
                                                 {KindForms, "СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"},
                                                 {KindKag, "СПРАВОЧНИК.КОНТРАГЕНТЫ"},
                                                 {KindPpp, "СПРАВОЧНИК.ППП"},
                                                 {KindFkr, "СПРАВОЧНИК.ПОДРАЗДЕЛЫ"},
                                                 {KindKcsr, "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"},
                                                 {KindKd, "СПРАВОЧНИК.КЛАССИФИКАЦИЯ_ДОХОДОВ"},
                                                 {KindKvr, "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"}};
    // The code of each book is its id as text, 72 giving "72", which keeps the codes distinct
    // without another column in the table above.
    for (const auto& [id, key] : books)
        ok = ok && InsertRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), {{"_ID_", cds::Value(id)},
                                                                        {"_CODE_", cds::Value(QString::number(id))},
                                                                        {"_KIND_", S(key)},
                                                                        {"_ELEMENT_", S("1")},
                                                                        {"_DEL_", S("0")}});
    // Each enumeration has its own key in _KIND_, while _SKIND_ names the one table that holds the
    // elements of all three.
    const std::tuple<int, const char*, const char*> enums[] = {{KindPrp, "ПЕРЕЧИСЛЕНИЕ.ВНО_ПРП", "ПРП регламентной отчетности"},
                                                               {KindKvf, "ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ", "КВФ регламентной отчетности"},
                                                               {KindTpo, "ПЕРЕЧИСЛЕНИЕ.ВНО_ТПО", "ТПО регламентной отчетности"}};
    for (const auto& [id, key, descr] : enums)
        ok = ok && InsertRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), {{"_ID_", cds::Value(id)},
                                                                        {"_CODE_", cds::Value(QString::number(id))},
                                                                        {"_DESCR_", S(descr)},
                                                                        {"_KIND_", S(key)},
                                                                        {"_SKIND_", S("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ")},
                                                                        {"_ELEMENT_", S("1")},
                                                                        {"_DEL_", S("0")}});
    // The second number is the id of the enumeration that owns the element and ends up in
    // _CONNECT_: element 801 belongs to enumeration 75. The key is repeated in _KIND_ and _SKIND_
    // of the element, so it has to agree with that owner.
    const std::tuple<int, int, const char*, const char*, const char*> elements[] = {
        {Prp01, KindPrp, "ПЕРЕЧИСЛЕНИЕ.ВНО_ПРП", "01", "Первый признак"},
        {Prp02, KindPrp, "ПЕРЕЧИСЛЕНИЕ.ВНО_ПРП", "02", "Второй признак"},
        {KvfBudget, KindKvf, "ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ", "БЮДЖЕТ", "Бюджетная деятельность"},
        {KvfOutside, KindKvf, "ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ", "ВНЕБЮДЖЕТ", "Внебюджетная деятельность"},
        {Tpo01, KindTpo, "ПЕРЕЧИСЛЕНИЕ.ВНО_ТПО", "1", "Получатель средств"}};
    for (const auto& [id, owner, key, code, descr] : elements)
        ok = ok && InsertRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{"_ID_", cds::Value(id)},
                                                                         {"_CONNECT_", cds::Value(owner)},
                                                                         {"_CODE_", S(code)},
                                                                         {"_DESCR_", S(descr)},
                                                                         {"_KIND_", S(key)},
                                                                         {"_SKIND_", S(key)},
                                                                         {"_ELEMENT_", S("1")},
                                                                         {"_DEL_", S("0")}});
    // The last column is the class written to _VIDKLASS_. The four rows have four different
    // classes, so a choice by class finds exactly one of them: class 1 gives 501 and class 0 gives
    // 502.
    const std::tuple<int, const char*, const char*, const char*> kbk[] = {
        {Kbk501, "07020000000000000211", "Оплата труда", "1"}, {Kbk502, "07090000000000000221", "Связь", "0"},
        {Kbk503, "07090000000000000000", "Класс 2", "2"}, {Kbk504, "07090000000000000510", "Источники", "3"}};
    for (const auto& [id, code, descr, klass] : kbk)
        ok = ok && InsertRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{"_ID_", cds::Value(id)},
                                                                {"_CODE_", S(code)},
                                                                {"_DESCR_", S(descr)},
                                                                {"_VIDKLASS_", S(klass)},
                                                                {"_ELEMENT_", S("1")},
                                                                {"_DEL_", S("0")}});
    // The last column is _ELEMENT_: "0" marks the group 200 and "1" the codes that entries use.
    // 211 and 221 hang under the group and 290 stands at the top level with parent 0, so a
    // selection by group must take the first two and leave out 290.
    const std::tuple<int, int, const char*, const char*, const char*> kosgu[] = {
        {KosguGroup, 0, "200", "Расходы", "0"},
        {Kosgu211, KosguGroup, "211", "Заработная плата", "1"},
        {Kosgu221, KosguGroup, "221", "Услуги связи", "1"},
        {Kosgu290, 0, "290", "Прочие расходы", "1"}};
    for (const auto& [id, parent, code, descr, element] : kosgu)
        ok = ok && InsertRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{"_ID_", cds::Value(id)},
                                                                  {"_PARENT_", cds::Value(parent)},
                                                                  {"_CODE_", S(code)},
                                                                  {"_DESCR_", S(descr)},
                                                                  {"_ELEMENT_", S(element)},
                                                                  {"_DEL_", S("0")}});
    // The reload comes after the last reference row and before the entries are posted, so that the
    // host works with the books just written. When a row was refused the reload is skipped;
    // InsertRow has by then reported a refusal at posting in detail.
    if (!ok || !Host->Reload()) {
        Failure = QStringLiteral("books not written");
        return;
    }
    TBookkeepingTotals totals;
    const QString entries = Dir.path() + QStringLiteral("/entries.csv");
    QFile e(entries);
    e.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The header has to name the columns in the order of the fields in the lines that Entry makes.
    e.write("date,time,debit,dt_a1,dt_a2,dt_a3,dt_a4,dt_a5,dt_kind,credit,ct_a1,"
            "ct_a2,ct_a3,ct_a4,ct_a5,ct_kind,"
            "amount,amount_cur,quantity,currency,legal_entity,sector,posted\n");
    e.write(Book().join(QLatin1Char('\n')).toUtf8() + '\n');
    // Closing flushes the buffered text; the poster opens the same path by name just below and
    // must find all of it.
    e.close();
    TTotalsBook poster;
    // The chart is read before the entries and both before posting, and the chain stops at the
    // first step that fails, so poster.Error belongs to that step. The posting mode follows the
    // storage: "standalone" for dBASE, "statements" for Firebird.
    if (!poster.ReadChart(chart) || !poster.ReadEntries(entries) ||
        !poster.StoreAndPost(totals, kind == QLatin1String("DBF") ? QStringLiteral("standalone")
                                                                  : QStringLiteral("statements")))
        Failure = QStringLiteral("entries: ") + poster.Error;
}

// Writes one row through the program's own data set, so the values take the same path as in the
// program. Keys are column names between underscores, such as _CODE_; columns not named in the map
// are not set here. Answers false when the table cannot be opened or the row is refused.
bool TVNODb::InsertRow(const QString& tableKey, const TValues& values)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return false;
    // The condition must be in place before Open; the set is opened only to take a new row, so the
    // rows already in the table are not wanted.
    set.AddCondition(SqlText::Nothing(), true);
    if (!set.Open() || !set.Insert())
        return false;
    for (const auto& [key, value] : values)
        set.SetFieldValue(key, value);
    const bool ok = set.Post() && set.ApplyUpdates(false);
    // A refusal is reported here with the table's key and the refused records, because callers
    // pass on a bare false that would not tell which of many rows was at fault.
    if (!ok)
        ADD_FAILURE() << tableKey.toStdString() << ": " << set.RefusedRecords.join(QLatin1Char('\n')).toStdString();
    return ok;
}

bool TVNODb::DeleteRows(const QString& tableKey)
{
    // The data set is not opened; it only turns the key into the name of the table in the storage.
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return false;
    TDnStorage* storage = DnDataContext()->Storage();
    // The two halves of the condition together match each row whose ID_ has a value, whatever its
    // sign. A row with a null ID_ would match neither half and stay.
    storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(set.TableName));
    // The delete is committed at once if it left a transaction open, so that the data sets a test
    // opens next start from the emptied table.
    if (storage->InTransaction())
        storage->Commit();
    return true;
}

bool TVNODb::WriteForm(const TValues& form, const QList<TValues>& variables, const QList<TValues>& algorithms)
{
    // Defaults come first and the caller's columns overwrite them, so a test can write a form
    // marked as deleted by giving _DEL_ itself.
    TValues f = {{"_DEL_", S("0")}, {"_ELEMENT_", S("1")}};
    for (const auto& [k, x] : form)
        f[k] = x;
    if (!InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"), f))
        return false;
    // The form must carry _ID_: at() throws if it is missing, because without it the variables and
    // algorithms would have no owner.
    const cds::Value owner = f.at("_ID_");
    // Taken by value, since the owner and the mark are added to the map and the caller's list is
    // constant.
    for (TValues v : variables) {
        // The owner is set unconditionally, whereas _DEL_ below is only filled in when absent. A
        // test can thus add a deleted variable but cannot attach one to another form by this
        // route.
        v["_OWNER_"] = owner;
        if (!v.count("_DEL_"))
            v["_DEL_"] = S("0");
        if (!InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"), v))
            return false;
    }
    // Algorithms follow the same rule as variables. A refused row ends the call with the earlier
    // rows still in the tables; the suite's SetUp clears them before the next test.
    for (TValues a : algorithms) {
        a["_OWNER_"] = owner;
        if (!a.count("_DEL_"))
            a["_DEL_"] = S("0");
        if (!InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"), a))
            return false;
    }
    return true;
}

bool TVNODb::WriteJournalRow(int id, int formId, const TValues& more)
{
    // The file name is derived from the id, so row 100 gets "F_100" and two rows do not share a
    // name unless a test asks for it. Form, period and legal entity are defaults too and can be
    // replaced through the further columns.
    TValues r = {{"_ID_", cds::Value(id)},
                 {"_IDFORM_", cds::Value(formId)},
                 {"_IDURL_", cds::Value(1)},
                 {"_BDATE_", cds::Value(QDate(2024, 1, 1))},
                 {"_EDATE_", cds::Value(QDate(2024, 3, 31))},
                 {"_DEL_", S("0")},
                 {"_FILENAME_", cds::Value(QStringLiteral("F_%1").arg(id))}};
    for (const auto& [k, x] : more)
        r[k] = x;
    return InsertRow(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), r);
}

std::map<QString, QStringList> Cells(const QString& file)
{
    std::map<QString, QStringList> result;
    TF1Book61 book;
    book.Read(file);
    for (int s = 1; s <= book.NumSheets(); ++s) {
        // LastRow, LastCol and EntryRC work on the current sheet, so it has to be selected before
        // the cells are walked.
        book.SetSheet(s);
        // Indexing the map creates the entry, so a sheet without any text still appears, with an
        // empty list, and tests can count sheets.
        QStringList& cells = result[book.SheetName(s)];
        // Rows and columns count from 1 and are walked row by row, so the texts of one row come
        // out from left to right. A cell in row 9, column 2 holding 211 becomes "9:2=211".
        for (int r = 1; r <= book.LastRow(); ++r)
            for (int c = 1; c <= book.LastCol(); ++c)
                if (!book.EntryRC(r, c).isEmpty())
                    cells << QStringLiteral("%1:%2=%3").arg(r).arg(c).arg(book.EntryRC(r, c));
    }
    return result;
}

bool TVNOFolders::Install(QString& error)
{
    TTemplateLayout layout;
    // The template is written before the environment is touched, so a failure leaves the
    // workbooks' folders as they were.
    if (!layout.WriteTemplate(QStringLiteral(DN_SOURCE_DIR "/tests/reports/vno/F121.layout"),
                              Forms.filePath(QStringLiteral("F121.vts")))) {
        error = layout.Error;
        return false;
    }
    // The functions capture this and ask for the path at each call, so the object must stay where
    // it is while the scope lives. The forms folder is given with a closing slash, the hand-over
    // folder without one.
    FEnvironment.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
    FEnvironment.HandOverDir = [this] { return Forms.path(); };
    // Created last, once both functions are set. As the last member it is also destroyed first, so
    // the environment's scope ends while the folders it points to still exist.
    FScope = std::make_unique<TDnF1BookEnvironmentScope>(FEnvironment);
    return true;
}

QStringList TVNODb::Rows(const QString& tableKey, const QStringList& columns)
{
    QStringList out;
    TDnDataSet set(nullptr, tableKey);
    // A text that no row can produce, so an unreadable table is not mistaken for an empty one.
    if (!set.IsReady || !set.Open())
        return {QStringLiteral("<unreadable>")};
    // Without an index the order would depend on the storage, and the same expected list has to
    // hold for both.
    set.ctClientDataSet1->SetIndexFieldNames(QStringLiteral("ID_"));
    for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next()) {
        QStringList row;
        for (const QString& c : columns) {
            // Callers give bare names: "BDATE" is looked up as _BDATE_ and printed as
            // "BDATE=2024-01-01".
            const cds::Value v = set.GetFieldValue(QLatin1Char('_') + c + QLatin1Char('_'));
            // Dates are printed in ISO form and lose any time of day, so the text does not depend
            // on the locale or on which of the two kinds a storage returns. Other values are
            // trimmed, since dBASE pads character fields to their full width.
            row << c + QLatin1Char('=') +
                       (v.kind() == cds::Value::Kind::Date || v.kind() == cds::Value::Kind::DateTime ? v.toDate().toString(Qt::ISODate) : v.toString().trimmed());
        }
        out << row.join(QLatin1Char(' '));
    }
    return out;
}

// Runs the external hledger over an export of the books and adds up the rows it prints. An empty
// answer means that no balance could be obtained (program absent, export failed, time run out) and
// differs from "0.00", which is a balance of zero.
QString TVNODb::HledgerBalance(const QString& account, const QDate& from, const QDate& to, const QString& extra)
{
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    if (hledger.isEmpty())
        return QString();
    const QString file = Dir.path() + QStringLiteral("/entries.journal");
    // The journal is exported once per TVNODb and reused by later calls. Entries added to the
    // books after the first call are not in it.
    if (!QFile::exists(file)) {
        TLedgerJournalExport exporter;
        exporter.AnalyticsAsAccounts = true;
        if (!exporter.WriteFile(file))
            return QString();
    }
    // The -N switch drops the total line, which would otherwise be added to the rows it sums. The
    // account is a pattern anchored at its start, so "201" also takes in 201.11 and 201.34. Only
    // amounts in roubles are selected.
    QStringList args = {QStringLiteral("-f"),
                        file,
                        QStringLiteral("balance"),
                        QStringLiteral("-N"),
                        QStringLiteral("-O"),
                        QStringLiteral("csv"),
                        QStringLiteral("--flat"),
                        QStringLiteral("cur:RUB"),
                        QStringLiteral("acct:^") + account};
    // An invalid start date leaves the period open, so the balance counts from the first entry.
    if (from.isValid())
        args << QStringLiteral("-b") << from.toString(Qt::ISODate);
    // hledger's end date is exclusive, so the day after is passed to keep the last day in:
    // 2024-03-31 becomes 2024-04-01.
    args << QStringLiteral("-e") << to.addDays(1).toString(Qt::ISODate);
    // Each word becomes an argument of its own, so one query term cannot contain a space.
    if (!extra.isEmpty())
        args << extra.split(QLatin1Char(' '));
    QProcess p;
    // hledger reads the journal in the locale's encoding; under LANG=C it refuses the Cyrillic names.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(hledger, args);
    // Waits at most 20 seconds, so that a hanging program does not stop the whole run.
    if (!p.waitForFinished(20000))
        return QString();
    // "account","balance" rows: their sum in kopecks.
    qint64 kopecks = 0;
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splitting at the quote, comma, quote between columns keeps commas inside an amount
        // intact. The outer quotes stay on the first and last pieces, which is why the heading is
        // recognised with its opening quote and the amount loses its closing one below.
        const QStringList cols = line.split(QStringLiteral("\",\""));
        if (cols.size() < 2 || line.startsWith(QStringLiteral("\"account\"")))
            continue;
        QString amount = cols.last();
        amount.remove(QLatin1Char('"')).remove(QStringLiteral("RUB")).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
        // Each row is rounded to whole kopecks before it is added, -1234.50 giving -123450, so
        // binary fractions do not pile up over many rows.
        kopecks += qRound64(amount.toDouble() * 100);
    }
    // Two decimals in any case: -7000 kopecks give "-70.00", and no matching rows give "0.00".
    return QString::number(kopecks / 100.0, 'f', 2);
}

} // namespace tVNO
