/*
 * Builds a small bookkeeping configuration in a Firebird database or a dBASE folder and fills it
 * with entries and documents for the tests. The constructor opens the host, writes the options,
 * stores the chart and then the reference books, reloading the host after the chart and again
 * after the books. A failed step leaves its text in Failure. Rows go in through data sets opened
 * empty, while clearing is plain SQL on the tables. Post and Repost keep the journal of entries
 * and the totals in step by handing each journal record to TBookkeepingTotals.
 */
#include "tSettlementsFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "programs/pDnTotals/uTotalsBook.h"

#include <QFile>

namespace tSettlements {

namespace {

// The order of the rows matters: an account's id is its place in this list, from 51 as 1 to
// 304.05.1 as 10, and the Acc constants repeat these numbers, so a new account goes at the end.
// The kind columns hold the catalogue ids of the books behind analytics 1 to 5: 62 keeps
// counterparties (501) and contracts (502) at 1 and 2, 205.21 keeps them at 3 and 4.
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

// The bool exists so that the lambda runs during static initialisation, before the tests start.
// From then on a failure reported by the scripted message boxes becomes a non-fatal failure of the
// running test.
const bool kReporter = [] {
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return true;
}();

cds::Value S(const char* text)
{
    return cds::Value(QString::fromUtf8(text));
}

}  // namespace

TSettlementsDb::~TSettlementsDb()
{
    // The cache is emptied while the host still lives. Host is declared after Dir, so it is
    // destroyed first and the temporary folder is removed after it.
    Host->Cached.clear();
}

// An empty Failure is the sign that the configuration is ready, so it has to be looked at before
// the other methods are used. A given location wins over the temporary folder.
TSettlementsDb::TSettlementsDb(const QString& kind, const QString& at, bool create) : Kind(kind)
{
    const QString location =
        !at.isEmpty() ? at : Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/s.fdb"));
    Host = std::make_unique<TSettlementsHost>(kind, location, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    Host->CurrentUserName = QStringLiteral("ТЕСТ");
    Host->ExtraTableKeys = {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                            QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ"),
                            QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                            QStringLiteral("ДОКУМЕНТ.ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ"),
                            QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА"),
                            QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ"),
                            QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_КОНТРАГЕНТЫ_СВЕРКА"),
                            // the legal entities a print-out looks up
                            QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                            // the commission and the act's signers
                            QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
                            // the documents of the standard operation and their posting
                            QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"),
                            QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"),
                            QStringLiteral("ТАБЛИЦА.БЛОКИРОВКА_ПРОВЕДЕНИЯ")};
    // The books the journal record's columns refer to (a document opens their lookups).
    for (const char* book : {"РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА", "МАТЕРИАЛЫ", "ВИДЫ_НОМЕНКЛАТУРЫ", "КБК",
                             "ВАЛЮТА", "ВИДЫ_ЛИМИТОВ", "ДЕТАЛИЗАЦИЯ_КОСГУ", "ЖУРНАЛЫ", "КОСГУ", "МОЛ_НА_СКЛАДАХ",
                             "РАСЧЕТНЫЕ_СЧЕТА", "СКЛАДЫ", "ПОЛЬЗОВАТЕЛИ"})
        Host->ExtraTableKeys << QStringLiteral("СПРАВОЧНИК.") + QString::fromUtf8(book);
    // An existing configuration is only opened: its chart, books and rows stay as they were found.
    if (!create) {
        if (!Host->Open(false))
            Failure = Host->Error;
        return;
    }
    if (!Host->Open(true) || !Host->WriteOptions(1, QDate(2024, 12, 31))) {
        Failure = Host->Error.isEmpty() ? QStringLiteral("options not written") : Host->Error;
        return;
    }
    // ReadChart takes a file name, so the chart goes through a file, closed first so that
    // everything is written out before it is read.
    const QString chart = Dir.path() + QStringLiteral("/chart.csv");
    QFile f(chart);
    f.open(QIODevice::WriteOnly);
    f.write(kChart);
    f.close();
    TTotalsBook book;
    if (!book.ReadChart(chart) || !book.StoreChart() || !Host->Reload()) {
        Failure = QStringLiteral("chart: ") + book.Error + Host->Error;
        return;
    }
    bool ok = true;
    const QString catalogue = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
    // The ids 501, 502 and 610 are the kind numbers of the chart and must agree with it, since
    // they tie an account's analytics to their books. No account uses 611.
    const std::pair<int, const char*> kinds[] = {
        {KindKag, "СПРАВОЧНИК.КОНТРАГЕНТЫ"}, {KindDog, "СПРАВОЧНИК.ДОГОВОРЫ"}, {KindTax, "СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"},
        {KindEmployee, "СПРАВОЧНИК.СОТРУДНИКИ"}};
    for (const auto& [id, key] : kinds)
        ok = ok && InsertRow(catalogue, {{"_ID_", cds::Value(id)}, {"_CODE_", cds::Value(QString::number(id))},
                                         {"_KIND_", S(key)}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    const QString kag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), dog = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    ok = ok && InsertRow(kag, {{"_ID_", cds::Value(KagGroup)}, {"_CODE_", S("ГР")}, {"_DESCR_", S("Группа")},
                               {"_ELEMENT_", S("0")}, {"_DEL_", S("0")}, {"_PARENT_", cds::Value(0)}});
    ok = ok && InsertRow(dog, {{"_ID_", cds::Value(DogGroup)}, {"_CODE_", S("ГД")}, {"_DESCR_", S("Договоры 1")},
                               {"_ELEMENT_", S("0")}, {"_DEL_", S("0")}, {"_PARENT_", cds::Value(0)}, {"_OWNER_", cds::Value(1)}});
    // For k = 2 this gives counterparty 2 in group 100 and contract 12, owned by counterparty 2
    // and in no group. Only counterparties 1 to 3 and contract 11 lie in groups.
    for (int k = 1; k <= 6; ++k) {
        ok = ok && InsertRow(kag, {{"_ID_", cds::Value(k)}, {"_CODE_", cds::Value(QStringLiteral("K%1").arg(k))},
                                   {"_DESCR_", cds::Value(QStringLiteral("Контрагент %1").arg(k))}, {"_ELEMENT_", S("1")},
                                   {"_DEL_", S("0")}, {"_PARENT_", cds::Value(k <= 3 ? KagGroup : 0)}});
        ok = ok && InsertRow(dog, {{"_ID_", cds::Value(10 + k)}, {"_CODE_", cds::Value(QStringLiteral("D%1").arg(k))},
                                   {"_DESCR_", cds::Value(QStringLiteral("Договор %1").arg(k))}, {"_ELEMENT_", S("1")},
                                   {"_DEL_", S("0")}, {"_PARENT_", cds::Value(k == 1 ? DogGroup : 0)}, {"_OWNER_", cds::Value(k)}});
    }
    const QString tax = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
    // _IDACCNN_ is the tax's own account. Account 68 keeps taxes in its analytic and 69 keeps
    // none, so the two taxes lead to different acts.
    ok = ok && InsertRow(tax, {{"_ID_", cds::Value(Tax21)}, {"_CODE_", S("НДС")}, {"_DESCR_", S("НДС")}, {"_ELEMENT_", S("1")},
                               {"_DEL_", S("0")}, {"_OWNER_", cds::Value(1)}, {"_IDACCNN_", cds::Value(Acc68)}});
    ok = ok && InsertRow(tax, {{"_ID_", cds::Value(Tax22)}, {"_CODE_", S("ВЗН")}, {"_DESCR_", S("Взносы")}, {"_ELEMENT_", S("1")},
                               {"_DEL_", S("0")}, {"_OWNER_", cds::Value(1)}, {"_IDACCNN_", cds::Value(Acc69)}});
    const std::tuple<int, const char*, int> employees[] = {
        {Emp31, "Иванов И.И.", 1}, {Emp32, "Сидоров С.С.", 1}, {Emp33, "Кузнецов К.К.", 2}};
    for (const auto& [id, name, url] : employees)
        ok = ok && InsertRow(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"),
                             {{"_ID_", cds::Value(id)}, {"_CODE_", cds::Value(QString::number(id))}, {"_DESCR_", S(name)},
                              {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}, {"_OWNER_", cds::Value(url)}});
    const QString accounts = QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ");
    const std::tuple<int, const char*, int> settlement[] = {{1, "62", Acc62}, {2, "60.01", Acc6001}, {3, "68", Acc68}};
    for (const auto& [id, code, acc] : settlement)
        ok = ok && InsertRow(accounts, {{"_ID_", cds::Value(id)}, {"_DEBST_", S(code)}, {"_DESCR_", S("Счет")},
                                        {"_IDDEBET_", cds::Value(acc)}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    const QString kindsBook = QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ");
    // _DESCR_ is the text the act puts in brackets, as in "Док.№ 4 от 05.03.2024 (Поступление
    // товаров)", so changing it here changes the texts the tests expect.
    const std::tuple<int, const char*, const char*> docKinds[] = {{KindReceipt, "ПОСТУПЛЕНИЕ_ТОВАРОВ", "Поступление товаров"},
                                                                   {KindBank, "БАНКОВСКАЯ_ВЫПИСКА", "Банковская выписка"},
                                                                   {KindSale, "РЕАЛИЗАЦИЯ_УСЛУГ", "Реализация услуг"},
                                                                   {KindOperation, "ТИПОВАЯ_ОПЕРАЦИЯ", "Типовая операция"}};
    for (const auto& [id, k, d] : docKinds)
        ok = ok && InsertRow(kindsBook, {{"_ID_", cds::Value(id)}, {"_CODE_", S(k)}, {"_KIND_", S(k)}, {"_DESCR_", S(d)},
                                         {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    if (!ok)
        Failure = QStringLiteral("books not written");
    // The catalogue now knows the books of the analytics, the employees and the document kinds.
    if (ok && !Host->Reload())
        Failure = Host->Error;
    // Drops what was cached while the books were still being filled, so the tests read them
    // afresh.
    Host->Cached.clear();
}

void TSettlementsDb::ClearDocuments()
{
    TDnStorage* storage = DnDataContext()->Storage();
    for (const char* key : {"ЖУРНАЛ.ДОКУМЕНТЫ", "ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ", "ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ", "СПРАВОЧНИК.ОПЕРАЦИИ",
                            "СПРАВОЧНИК.ПРОВОДКИ"}) {
        // The data set is made just to turn the key into the name of the table; it is never
        // opened.
        TDnDataSet set(nullptr, QString::fromUtf8(key));
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(set.TableName));
    }
    if (storage->InTransaction())
        storage->Commit();
}

// Writes the operation first, because its template names it in _OWNER_. Returns 0 on failure; an
// operation whose template could not be written stays in its book.
int TSettlementsDb::AddRowOperation()
{
    int id = 0;
    {
        TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
        // The condition matches no record, so the set opens empty and only serves to add one.
        set.AddCondition(SqlText::Nothing(), true);
        if (!set.Open() || !set.Insert())
            return 0;
        set.SetFieldValue(QStringLiteral("_DESCR_"), S("Операция"));
        set.SetFieldValue(QStringLiteral("_ELEMENT_"), S("1"));
        set.SetFieldValue(QStringLiteral("_DEL_"), S("0"));
        set.SetFieldValue(QStringLiteral("_ISSTORNO_"), S("0"));
        set.Post();
        id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        if (!set.ApplyUpdates(false))
            return 0;
    }
    const bool ok = InsertRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"),
                              {{"_OWNER_", cds::Value(id)}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}, {"_DESCR_", S("Проводка")},
                               {"_ISLOCAL_", S("1")}, {"_ALGORITM_", S("ДОК.СУМ.")}, {"_SHACCDT_", S("СчТЧ")},
                               {"_SHACCCT_", S("КСчТЧ")}});
    return ok ? id : 0;
}

// Writes the journal record first, since the document's own row and the numbered table rows hold
// its id in _CONNECT_. The total is the sum of the rows, 0 for a document without rows. On failure
// 0 comes back, and what was already written stays.
int TSettlementsDb::AddDocument(int operationId, const QDate& date, const QString& number, int url,
                                const std::vector<TDocumentRow>& rows)
{
    double total = 0;
    for (const TDocumentRow& r : rows)
        total += r.Sum;
    int id = 0;
    {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        journal.AddCondition(SqlText::Nothing(), true);
        if (!journal.Open() || !journal.Insert())
            return 0;
        const std::pair<const char*, cds::Value> values[] = {
            {"_IDCODE_", cds::Value(int(KindOperation))}, {"_DOCDATE_", cds::Value(date)}, {"_DOCTIME_", S("10:00:00")},
            {"_DOCNUM_", cds::Value(number)}, {"_IDHOPER_", cds::Value(operationId)}, {"_ISPOST_", S("0")},
            {"_DEL_", S("0")}, {"_IDURL_", cds::Value(url)}, {"_IDCUR_", cds::Value(1)}, {"_DOCSUMRUR_", cds::Value(total)},
            {"_DOCSUM_", cds::Value(total)}};
        for (const auto& [key, value] : values)
            journal.SetFieldValue(QString::fromLatin1(key), value);
        journal.Post();
        id = RefIdOf(journal.GetFieldValue(QStringLiteral("_ID_")));
        if (!journal.ApplyUpdates(false))
            return 0;
    }
    bool ok = InsertRow(QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"), {{"_CONNECT_", cds::Value(id)}});
    int npp = 0;
    for (const TDocumentRow& r : rows) {
        std::map<QString, cds::Value> row{{QStringLiteral("_CONNECT_"), cds::Value(id)}, {QStringLiteral("_NPP_"), cds::Value(++npp)},
                                          {QStringLiteral("_SUM_"), cds::Value(r.Sum)},
                                          {QStringLiteral("_IDACCBS_"), cds::Value(r.Debit)},
                                          {QStringLiteral("_IDACCKS_"), cds::Value(r.Credit)},
                                          {QStringLiteral("_IDURL_"), cds::Value(url)}};
        // BS columns take the debit side and KS the credit side; k runs from 0 and the columns
        // from 1, so DtAnl[2] goes to _IDANL3BS_.
        for (int k = 0; k < 5; ++k) {
            row[QStringLiteral("_IDANL%1BS_").arg(k + 1)] = cds::Value(r.DtAnl[size_t(k)]);
            row[QStringLiteral("_IDANL%1KS_").arg(k + 1)] = cds::Value(r.CtAnl[size_t(k)]);
        }
        ok = ok && InsertRow(QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"), row);
    }
    return ok ? id : 0;
}

// Each row gets a data set of its own and is saved at once, so earlier rows stay if a later one
// fails.
bool TSettlementsDb::InsertRow(const QString& tableKey, const std::map<QString, cds::Value>& values)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady)
        return false;
    set.AddCondition(SqlText::Nothing(), true);
    if (!set.Open() || !set.Insert())
        return false;
    // std::map hands the columns over sorted by name, not in the order the caller wrote them.
    for (const auto& [key, value] : values)
        set.SetFieldValue(key, value);
    return set.Post() && set.ApplyUpdates(false);
}

// -1 tells a table that cannot be read from an empty one, which gives 0.
int TSettlementsDb::CountRows(const QString& tableKey)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady || !set.Open())
        return -1;
    return set.RecordCount();
}

// Chart, books and documents stay, so tests can share one configuration and start from an empty
// journal and empty totals.
void TSettlementsDb::Clear()
{
    TDnStorage* storage = DnDataContext()->Storage();
    for (const char* table : {"REG0001", "JURN0002", "WORK0013", "WORK0014"})
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(QString::fromLatin1(table)));
    if (storage->InTransaction())
        storage->Commit();
    Host->StatusTexts.clear();
}

// Works in two passes: all entries are written and saved, then the same set is walked again and
// each record is added to the totals. The set was opened with a condition that matches nothing, so
// the second pass meets just the entries of this call and does not count older ones twice.
bool TSettlementsDb::Post(const std::vector<TEntry>& entries)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddCondition(SqlText::Nothing(), true);
    if (!set.Open())
        return false;
    for (const TEntry& e : entries) {
        set.Insert();
        set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(e.Date));
        set.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(e.Time));
        set.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(e.Debit));
        set.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(e.Credit));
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
        // Without a number the document's id serves, which is how document 5 comes to be
        // "Б.выписка 5" in the act.
        set.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(e.Number.isEmpty() ? QString::number(e.Doc) : e.Number));
        set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(e.Descr));
        set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        set.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
        if (!set.Post())
            return false;
    }
    if (!set.ApplyUpdates(false))
        return false;
    TBookkeepingTotals totals;
    totals.Quiet = true;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        if (!totals.PostEntryRecord(&set, true))
            return false;
    return true;
}

// Takes the document's entries out of the totals or adds them back. The present mark is not looked
// at, so the caller must unpost only what is posted and post only what is not. A document without
// entries changes nothing.
bool TSettlementsDb::Repost(int document, bool post)
{
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.AddCondition(QStringLiteral("CONNECT_ = %1").arg(document), true);
    if (!set.Open())
        return false;
    TBookkeepingTotals totals;
    totals.Quiet = true;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // The totals come before the mark, so an entry is marked only once the totals have taken
        // it; the marks are saved together after the loop.
        if (!totals.PostEntryRecord(&set, post))
            return false;
        set.Edit();
        set.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(post ? QStringLiteral("1") : QStringLiteral("0")));
        if (!set.Post())
            return false;
    }
    return set.ApplyUpdates(false);
}

}  // namespace tSettlements
