/*
 * Builds a small accounting database in a temporary folder, on either storage, and moves journal
 * entries through it for the settlement tests. The constructor opens the host, loads a chart of
 * accounts and fills the reference books; it reports trouble only through Failure, so that has to
 * be checked before anything else is called. Post then writes entries to the journal and passes
 * them to the totals, Repost takes a document's entries off the totals or puts them back, and
 * Clear empties the working tables between cases. The methods reach the data through data sets and
 * the shared data context, so they depend on the host staying open.
 */
#include "tSettlementsFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "totals/uTotalsBook.h"

#include <QFile>

namespace tSettlements {

namespace {

// Kinds 501 and 502 stand in the first two places for 60.01 and 62, but in places 3 and 4 for
// 205.21 and 304.05.1, so code that expects them in fixed places fails on the latter. Accounts 62,
// 60.01, 68 and 69 are referred to by the constructor's rows and must stay in the chart.
const char* const kChart =
    "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
    "51,Расчетный счет,,0,1,0,0,0,0,0,0,0,0,\n"
    "60,Поставщики,,1,3,0,0,0,0,0,0,0,0,\n"
    "60.01,Расчеты с поставщиками,60,0,3,0,0,0,501,502,0,0,0,\n"
    "62,Покупатели,,0,3,0,0,0,501,502,0,0,0,\n"
    "68,Налоги,,0,3,0,0,0,610,0,0,0,0,\n"
    "90,Продажи,,0,3,0,0,0,0,0,0,0,0,\n"
    "76,Прочие,,0,3,0,0,0,0,0,0,0,0,\n"
    "69,Страховые взносы,,0,3,0,0,0,0,0,0,0,0,\n"
    "205.21,Расчеты по доходам от оказания услуг,,0,3,0,0,0,0,0,501,502,0,\n"
    "304.05.1,Расчеты по платежам из бюджета,,0,3,0,0,0,0,0,501,502,0,\n";

// The initializer runs once at program start, before the tests, and the variable exists only for
// that. From then on a failure reported by the scripted message boxes counts against the running
// test.
const bool kReporter = [] {
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return true;
}();

// The literals hold Cyrillic text in UTF-8, so they must be decoded as such before they go into a
// field.
cds::Value S(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

}  // namespace

// Works in stages, and a failed stage sets Failure and returns, leaving the later ones undone. An
// empty Failure means that the database is complete.
TSettlementsDb::TSettlementsDb(const QString& kind) : Kind(kind)
{
    // DBF gets a folder, as each table is a file of its own; any other kind gets a single database
    // file.
    const QString location = Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/s.fdb"));
    Host = std::make_unique<TTotalsHost>(kind, location, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    // Has to be set before Open. These come on top of the host's own tables: the journal of
    // entries and the catalogue of reference books are used below but not listed here.
    Host->ExtraTableKeys = {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                            QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ"),
                            QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                            QStringLiteral("ДОКУМЕНТ.ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"),
                            QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"),
                            QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ"),
                            QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА"),
                            // the legal entities a print-out looks up
                            QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")};
    // Options are written only if the opening succeeded. The spare text matters when the host
    // gives no error, since an empty Failure would pass for success.
    if (!Host->Open(true) || !Host->WriteOptions(1, QDate(2024, 12, 31))) {
        Failure = Host->Error.isEmpty() ? QStringLiteral("options not written") : Host->Error;
        return;
    }
    const QString chart = Dir.path() + QStringLiteral("/chart.csv");
    QFile f(chart);
    f.open(QIODevice::WriteOnly);
    f.write(kChart);
    // Closing flushes the buffered text; ReadChart opens the file by name and could otherwise find
    // it incomplete.
    f.close();
    TTotalsBook book;
    // The order matters: the chart is read from the file, stored in the database, and only then
    // reloaded by the host. Either object may hold the error, so both texts are joined.
    if (!book.ReadChart(chart) || !book.StoreChart() || !Host->Reload()) {
        Failure = QStringLiteral("chart: ") + book.Error + Host->Error;
        return;
    }
    // Once one insert fails, ok stays false and the && skips all later inserts.
    bool ok = true;
    const QString catalogue = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
    const std::pair<int, const char*> kinds[] = {
        {KindKag, "СПРАВОЧНИК.КОНТРАГЕНТЫ"}, {KindDog, "СПРАВОЧНИК.ДОГОВОРЫ"}, {KindTax, "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"}};
    // Links each analytic kind number to the key of the reference book that its values come from.
    for (const auto& [id, key] : kinds)
        ok = ok && InsertRow(catalogue, {{"_ID_", cds::Value(id)}, {"_CODE_", cds::Value(QString::number(id))},
                                         {"_KIND_", S(key)}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    const QString kag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), dog = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    // Groups are marked by _ELEMENT_ "0" and items by "1". The two groups go in ahead of the items
    // that name them as parent.
    ok = ok && InsertRow(kag, {{"_ID_", cds::Value(KagGroup)}, {"_CODE_", S("ГР")}, {"_DESCR_", S("Группа")},
                               {"_ELEMENT_", S("0")}, {"_DEL_", S("0")}, {"_PARENT_", cds::Value(0)}});
    ok = ok && InsertRow(dog, {{"_ID_", cds::Value(DogGroup)}, {"_CODE_", S("ГД")}, {"_DESCR_", S("Договоры 1")},
                               {"_ELEMENT_", S("0")}, {"_DEL_", S("0")}, {"_PARENT_", cds::Value(0)}, {"_OWNER_", cds::Value(1)}});
    // Counterparty k owns contract 10 + k, so number 3 has contract 13 with the code D3.
    // Counterparties 1 to 3 lie in the group and 4 to 6 at the top level; only contract 11 is in
    // the contract group, which has the same owner, 1.
    for (int k = 1; k <= 6; ++k) {
        ok = ok && InsertRow(kag, {{"_ID_", cds::Value(k)}, {"_CODE_", cds::Value(QStringLiteral("K%1").arg(k))},
                                   {"_DESCR_", cds::Value(QStringLiteral("Контрагент %1").arg(k))}, {"_ELEMENT_", S("1")},
                                   {"_DEL_", S("0")}, {"_PARENT_", cds::Value(k <= 3 ? KagGroup : 0)}});
        ok = ok && InsertRow(dog, {{"_ID_", cds::Value(10 + k)}, {"_CODE_", cds::Value(QStringLiteral("D%1").arg(k))},
                                   {"_DESCR_", cds::Value(QStringLiteral("Договор %1").arg(k))}, {"_ELEMENT_", S("1")},
                                   {"_DEL_", S("0")}, {"_PARENT_", cds::Value(k == 1 ? DogGroup : 0)}, {"_OWNER_", cds::Value(k)}});
    }
    const QString tax = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
    // The two taxes share an owner but differ in account, 68 and 69, so a mix-up between them
    // shows in the account.
    ok = ok && InsertRow(tax, {{"_ID_", cds::Value(Tax21)}, {"_CODE_", S("НДС")}, {"_DESCR_", S("НДС")}, {"_ELEMENT_", S("1")},
                               {"_DEL_", S("0")}, {"_OWNER_", cds::Value(1)}, {"_IDACCNN_", cds::Value(Acc68)}});
    ok = ok && InsertRow(tax, {{"_ID_", cds::Value(Tax22)}, {"_CODE_", S("ВЗН")}, {"_DESCR_", S("Взносы")}, {"_ELEMENT_", S("1")},
                               {"_DEL_", S("0")}, {"_OWNER_", cds::Value(1)}, {"_IDACCNN_", cds::Value(Acc69)}});
    const QString accounts = QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ");
    // The code text and the account id in a row must name the same account, as both are stored.
    const std::tuple<int, const char*, int> settlement[] = {{1, "62", Acc62}, {2, "60.01", Acc6001}, {3, "68", Acc68}};
    for (const auto& [id, code, acc] : settlement)
        ok = ok && InsertRow(accounts, {{"_ID_", cds::Value(id)}, {"_DEBST_", S(code)}, {"_DESCR_", S("Счет")},
                                        {"_IDDEBET_", cds::Value(acc)}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    const QString kindsBook = QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ");
    const std::tuple<int, const char*, const char*> docKinds[] = {{KindReceipt, "ПОСТУПЛЕНИЕ_ТОВАРОВ", "Поступление товаров"},
                                                                   {KindBank, "БАНКОВСКАЯ_ВЫПИСКА", "Банковская выписка"},
                                                                   {KindSale, "РЕАЛИЗАЦИЯ_УСЛУГ", "Реализация услуг"}};
    for (const auto& [id, k, d] : docKinds)
        ok = ok && InsertRow(kindsBook, {{"_ID_", cds::Value(id)}, {"_CODE_", S(k)}, {"_KIND_", S(k)}, {"_DESCR_", S(d)},
                                         {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    // The text doesn't tell which insert failed, as they all share one flag.
    if (!ok)
        Failure = QStringLiteral("books not written");
}

// Adds one row through a data set of its own, opened on a condition meant to load no rows. Keys
// are field keys with the leading underscore, such as _ID_. False means that some step failed.
bool TSettlementsDb::InsertRow(const QString& tableKey, const std::map<QString, cds::Value>& values)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return false;
    set.AddCondition(SqlText::Nothing(), true);
    if (!set.Open() || !set.Insert())
        return false;
    for (const auto& [key, value] : values)
        set.SetFieldValue(key, value);
    // Post completes the row within the data set; ApplyUpdates is what sends it to the table.
    return set.Post() && set.ApplyUpdates(false);
}

// Gives -1 if the table can't be opened, so that a failure isn't taken for an empty table, which
// gives 0.
int TSettlementsDb::CountRows(const QString& tableKey)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady || !set.Open())
        return -1;
    return set.RecordCount();
}

void TSettlementsDb::Clear()
{
    TDnStorage* storage = DnDataContext()->Storage();
    // The condition is true for every ID_ that is not NULL, so the tables are emptied whatever the
    // sign of their ids.
    for (const char* table : {"REG0001", "JURN0002", "WORK0013", "WORK0014"})
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(QString::fromLatin1(table)));
    // Commits only when the deletions have left a transaction open.
    if (storage->InTransaction())
        storage->Commit();
    Host->StatusTexts.clear();
}

bool TSettlementsDb::Post(const std::vector<TEntry>& entries)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    // The set must hold nothing but the new entries, because the loop at the end passes each of
    // its records to the totals; old rows would be counted a second time.
    set.AddCondition(SqlText::Nothing(), true);
    if (!set.Open())
        return false;
    for (const TEntry& e : entries) {
        set.Insert();
        set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(e.Date));
        set.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(e.Time));
        set.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(e.Debit));
        set.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(e.Credit));
        // The arrays count from 0 and the fields from 1: DtAnl[2] goes to _IDANL3DT_.
        for (int k = 0; k < 5; ++k) {
            set.SetFieldValue(QStringLiteral("_IDANL%1DT_").arg(k + 1), cds::Value(e.DtAnl[k]));
            set.SetFieldValue(QStringLiteral("_IDANL%1CT_").arg(k + 1), cds::Value(e.CtAnl[k]));
        }
        set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(e.Sum));
        set.SetFieldValue(QStringLiteral("_IDCUR_"), cds::Value(1));
        set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(e.Url));
        set.SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(0));
        set.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(e.Doc));
        set.SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(e.Kind));
        // An entry without a number takes its document code, so document 7 gets the number "7".
        set.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(e.Number.isEmpty() ? QString::number(e.Doc) : e.Number));
        set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(e.Descr));
        set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        set.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
        if (!set.Post())
            return false;
    }
    // The journal is written in one go before the totals are touched, so a false from the loop
    // below leaves the entries in the journal.
    if (!set.ApplyUpdates(false))
        return false;
    TBookkeepingTotals totals;
    totals.Quiet = true;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // PostEntryRecord is given the set and not a record, so it works on the current one. First()
    // is needed because the cursor is still at the last insert.
    for (c->First(); !c->Eof(); c->Next())
        if (!totals.PostEntryRecord(&set, true))
            return false;
    return true;
}

// The document is the value that Post stored in _CONNECT_ from Doc. The present _ISPOST_ is not
// looked at here, so the caller must alternate: false after Post, then true. A document without
// entries changes nothing.
bool TSettlementsDb::Repost(int document, bool post)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    // The condition is SQL and takes the column name, without the leading underscore of the field
    // key.
    set.AddCondition(QStringLiteral("CONNECT_ = %1").arg(document), true);
    if (!set.Open())
        return false;
    TBookkeepingTotals totals;
    totals.Quiet = true;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (!totals.PostEntryRecord(&set, post))
            return false;
        // The flag follows the totals, so it changes only for an entry whose totals went through.
        // The changes stay in the set until ApplyUpdates after the loop.
        set.Edit();
        set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(post ? QStringLiteral("1") : QStringLiteral("0")));
        if (!set.Post())
            return false;
    }
    return set.ApplyUpdates(false);
}

}  // namespace tSettlements
