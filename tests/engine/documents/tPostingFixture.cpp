/*
 * Builds a small accounting database for posting tests, fills it with operations, documents and
 * ledger entries, and reads the outcome back in forms that are easy to compare. The constructor
 * opens the host and, for a new database, writes options, a chart of accounts and the document
 * kinds; the Add methods rely on those kinds when they create journal records. Nearly all rows go
 * through InsertRow, which commits each one, so the code under test finds them in storage. Setup
 * errors end up in Failure, to be checked before anything else is called. Results come back as
 * sorted texts or as net amounts per account, and the latter can be set against balances that
 * hledger computes from the same posted entries.
 */
#include "tPostingFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "programs/pDnTotals/uTotalsBook.h"

#include <QFile>
#include <QProcess>

namespace tPostingFixture {

namespace {

// Kinds of the documents that move the registers in a month (besides ПОСТУПЛЕНИЕ_МПЗ).
const char* const kRegisterKinds[] = {"ВЫБЫТИЕ_МПЗ", "ПОСТУПЛЕНИЕ_ТОВАРОВ", "ВЫБЫТИЕ_ТОВАРОВ", "ПРИНЯТИЕ_К_УЧЕТУ_ОС",
                                      "СПИСАНИЕ_ОС", "ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", "ПЕРЕОЦЕНКА_ОС"};

// Each row fills the fourteen columns of the header line, the trailing comma leaving turnover_only
// empty. The rows differ where the tests need variety: 10 has quantity set, 60 is a group with
// 60.01 naming it as parent, and 001 is off balance.
const char* const kChart =
    "code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
    "10,Материалы,,0,1,1,0,0,0,0,0,0,0,\n"
    "50,Касса,,0,1,0,0,0,0,0,0,0,0,\n"
    "60,Поставщики,,1,2,0,0,0,0,0,0,0,0,\n"
    "60.01,Поставщики расчеты,60,0,2,0,0,0,0,0,0,0,0,\n"
    "90,Продажи,,0,3,0,0,0,0,0,0,0,0,\n"
    "001,Арендованные,,0,1,0,0,1,0,0,0,0,0,\n"
    "41,Товары,,0,1,0,0,0,0,0,0,0,0,\n"
    "01,Основные средства,,0,1,0,0,0,0,0,0,0,0,\n";

// The constant exists for its initializer, which runs while this translation unit's statics are
// set up. From then on, texts handed to the failure reporter become non-fatal test failures and
// the test goes on running.
const bool kReporter = [] {
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    return true;
}();

// Commits only when a transaction is open, so callers can use it without knowing whether the
// preceding write left one pending.
void Commit()
{
    TDnStorage* storage = DnDataContext()->Storage();
    if (storage->InTransaction())
        storage->Commit();
}

using TValues = TPostingDb::TValues;

// Inserts one row; its ID_.
int InsertRow(const QString& tableKey, const QList<std::pair<QString, cds::Value>>& values)
{
    TDnDataSet set(nullptr, tableKey);
    // The set serves only as a target for one new record, so it is opened under the Nothing()
    // condition rather than for the table's contents. The condition has to be added before Open.
    set.AddCondition(SqlText::Nothing(), true);
    // The failure is recorded but does not stop the test. The caller gets 0 and, without a check
    // of its own, passes it on as a reference, for example as CONNECT in document rows.
    if (!set.Open() || !set.Insert()) {
        ADD_FAILURE() << "cannot insert into " << tableKey.toStdString();
        return 0;
    }
    // Callers give bare names: KIND is set as _KIND_. The readers further down address the client
    // dataset with another form, such as IDACC_ with a trailing underscore only.
    for (const auto& [key, value] : values)
        set.SetFieldValue(QLatin1Char('_') + key + QLatin1Char('_'), value);
    set.Post();
    // The ID is read from the posted record before the updates are applied. A failed ApplyUpdates
    // is reported as a test failure, yet this ID is still returned.
    const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    EXPECT_TRUE(set.ApplyUpdates(false)) << tableKey.toStdString();
    Commit();
    return id;
}

}  // namespace

// Errors are reported through Failure, not by an exception, and end the setup early. Host is
// assigned before the first possible return and must stay non-null, because the destructor uses it
// unconditionally.
TPostingDb::TPostingDb(const QString& kind, const QString& location, bool createAt) : Kind(kind)
{
    // With no location a database is created under Dir. With a location and createAt set it is
    // created there, and with a location alone an existing database is opened.
    const bool create = location.isEmpty() || createAt;
    const QString where = location.isEmpty() ? Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/p.fdb"))
                                 : location;
    // The table keys are collected in full before Open is called. They come on top of what the
    // host knows by itself: ЖУРНАЛ.ПРОВОДКИ, РЕГИСТР.БУХИТОГИ and СПРАВОЧНИК.СПРАВОЧНИКИ are used
    // here without being listed.
    Host = std::make_unique<TPostingHost>(kind, where, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    Host->CurrentUserName = QStringLiteral("ТЕСТ");
    Host->ExtraTableKeys = {QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"),
                            QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"),
                            QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"), QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"),
                            QStringLiteral("ТАБЛИЦА.БЛОКИРОВКА_ПРОВЕДЕНИЯ"),
                            QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"),
                            QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                            QStringLiteral("ДОКУМЕНТ.ПОСТУПЛЕНИЕ_МПЗ"), QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ"),
                            QStringLiteral("РЕГИСТР.ОС"), QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ")};
    // The documents of a month of the three registers.
    for (const char* kind : kRegisterKinds)
        Host->ExtraTableKeys << QStringLiteral("ДОКУМЕНТ.") + QString::fromUtf8(kind) << QStringLiteral("ДОК.ТАБЛИЦА.") + QString::fromUtf8(kind);
    // The advances to offset of the goods receipts and disposals.
    for (const char* kind : {"ПОСТУПЛЕНИЕ_МПЗ", "ВЫБЫТИЕ_МПЗ", "ПОСТУПЛЕНИЕ_ТОВАРОВ", "ВЫБЫТИЕ_ТОВАРОВ"})
        Host->ExtraTableKeys << QStringLiteral("ДОК.ДОП.") + QString::fromUtf8(kind);
    Host->ExtraTableKeys << QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ") << QStringLiteral("СПРАВОЧНИК.ОС") << QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")
                         << QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ") << QStringLiteral("СПРАВОЧНИК.ПОДР_НФА")
                         << QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА");
    // The books the journal record's columns refer to (the document opens their lookups).
    for (const char* book : {"РАСЧЕТНЫЕ_СЧЕТА_ЮЛ", "БЮДЖЕТНЫЕ_ОБЯЗАТЕЛЬСТВА", "МАТЕРИАЛЫ", "ВИДЫ_НОМЕНКЛАТУРЫ", "КБК",
                             "ВАЛЮТА", "ВИДЫ_ЛИМИТОВ", "ДЕТАЛИЗАЦИЯ_КОСГУ", "ДОГОВОРЫ", "ЖУРНАЛЫ", "КОНТРАГЕНТЫ", "КОСГУ",
                             "МОЛ_НА_СКЛАДАХ", "РАСЧЕТНЫЕ_СЧЕТА", "СКЛАДЫ", "ЮРЛИЦА", "ПОЛЬЗОВАТЕЛИ"})
        Host->ExtraTableKeys << QStringLiteral("СПРАВОЧНИК.") + QString::fromUtf8(book);
    if (!Host->Open(create)) {
        Failure = Host->Error;
        return;
    }
    // An existing database already has its contents, so seeding it again would add a second set of
    // catalogue rows.
    if (!create)
        return;
    if (!Host->WriteOptions(1, QDate(2024, 12, 31))) {
        Failure = QStringLiteral("options not written");
        return;
    }
    // ReadChart takes a path, so the literal goes through a file in Dir, even when the database
    // itself lives elsewhere. The file is closed first so that its buffered text is on disk when
    // it is read.
    const QString chart = Dir.path() + QStringLiteral("/chart.csv");
    QFile f(chart);
    f.open(QIODevice::WriteOnly);
    f.write(kChart);
    f.close();
    TTotalsBook book;
    // The steps stop at the first failure: read the file, store the accounts, then reload the host
    // so that it sees them. Both error texts are joined because the condition does not tell which
    // object failed.
    if (!book.ReadChart(chart) || !book.StoreChart() || !Host->Reload()) {
        Failure = QStringLiteral("chart: ") + book.Error + Host->Error;
        return;
    }
    // InsertJournalRecord looks a document kind up in this catalogue by KIND and stores the ID it
    // finds, so a kind needs its row here before a document of that kind can be added.
    InsertRow(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"),
              {{QStringLiteral("KIND"), cds::Value(QString::fromUtf8(kKind))},
               {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Типовая операция"))},
               {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
               {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))}});
    InsertRow(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), {{QStringLiteral("KIND"), cds::Value(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"))},
                                                      {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Единицы измерения"))},
                                                      {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))}});
    InsertRow(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"),
              {{QStringLiteral("KIND"), cds::Value(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"))},
               {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Поступление материалов"))},
               {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
               {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))}});
    // The same array also drives the table keys above and the clean-up in Clear, so a kind added
    // to it is covered in all three places. The ДОК.ДОП. tables have a separate list.
    for (const char* kind : kRegisterKinds)
        InsertRow(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), {{QStringLiteral("KIND"), cds::Value(QString::fromUtf8(kind))},
                                                        {QStringLiteral("DESCR"), cds::Value(QString::fromUtf8(kind))},
                                                        {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
                                                        {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))}});
    Host->Reload();   // the catalogue now knows the enumeration of units
    // Drops datasets cached during setup, so that later lookups open the catalogues with the rows
    // just inserted through separate datasets.
    Host->Cached.clear();
}

// Releases the cached datasets while the host is still alive, ahead of the destruction of the
// members.
TPostingDb::~TPostingDb()
{
    Host->Cached.clear();
}

// Lets several cases share one database by emptying documents, registers and some of the
// catalogues. Datasets cached in Host are left in place.
void TPostingDb::Clear()
{
    TDnStorage* storage = DnDataContext()->Storage();
    // These tables are given by physical name. The condition holds for every non-null ID_, whether
    // positive, zero or negative.
    for (const char* table : {"REG0001", "JURN0002", "JURN0001", "DOCH1901", "DOCT1901", "SET0009", "SET0010", "REG0004", "REGO0004",
                              "DOCH0401", "DOCT0401"})
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(QLatin1String(table)));
    QStringList keys{QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"), QStringLiteral("РЕГИСТР.ОС"),
                     QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"),
                     QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_МАТЕРИАЛОВ")};
    for (const char* kind : kRegisterKinds)
        keys << QStringLiteral("ДОКУМЕНТ.") + QString::fromUtf8(kind) << QStringLiteral("ДОК.ТАБЛИЦА.") + QString::fromUtf8(kind);
    for (const QString& key : keys) {
        // The dataset is never opened; it only translates the table key into the physical table
        // name for the DELETE.
        TDnDataSet set(nullptr, key);
        storage->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(set.TableName));
    }
    Commit();
    // Status texts from an earlier case would otherwise be mixed with those of the next one.
    Host->StatusTexts.clear();
}

// Each template lists, in order, the values for ALGORITM, SHACCDT, SHACCCT and ISLOCAL. Missing
// entries are allowed: the first three default to an empty string and ISLOCAL to 1, so a
// three-item template gives a local entry. The operation is inserted first because its templates
// point to it through OWNER.
int TPostingDb::AddOperation(const QList<QStringList>& templates, const QString& registerName, bool storno,
                             const QStringList& flags)
{
    TValues operation{{QStringLiteral("DESCR"), cds::Value(QStringLiteral("Операция"))},
                      {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
                      {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
                      {QStringLiteral("REGSCLAD"), cds::Value(registerName)},
                      {QStringLiteral("ISSTORNO"), cds::Value(storno ? QStringLiteral("1") : QStringLiteral("0"))}};
    // Flags are bare field names to be set to 1. They come last in the list and fields are written
    // in order, so a flag naming ISSTORNO overrides the value from the storno argument.
    for (const QString& flag : flags)
        operation.append({flag, cds::Value(QStringLiteral("1"))});
    const int id = InsertRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), operation);
    for (const QStringList& t : templates)
        InsertRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"),
                  {{QStringLiteral("OWNER"), cds::Value(id)},
                   {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
                   {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
                   {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Проводка"))},
                   {QStringLiteral("ISLOCAL"), cds::Value(t.value(3, QStringLiteral("1")))},
                   {QStringLiteral("ALGORITM"), cds::Value(t.value(0))},
                   {QStringLiteral("SHACCDT"), cds::Value(t.value(1))},
                   {QStringLiteral("SHACCCT"), cds::Value(t.value(2))}});
    return id;
}

// Each row is a sum, a debit account ID and a credit account ID. Rows of 100 and 50.5 give a
// journal total of 150.5 and are numbered 1 and 2. The journal record comes first, since its ID
// links the header and the rows through CONNECT.
int TPostingDb::AddDocument(int operationId, const QList<std::tuple<double, int, int>>& rows, const QDate& date)
{
    double total = 0;
    for (const auto& r : rows)
        total += std::get<0>(r);
    const int id = InsertJournalRecord(QString::fromUtf8(kKind), operationId, QStringLiteral("ТО-1"), date, total);
    InsertRow(QStringLiteral("ДОКУМЕНТ.ТИПОВАЯ_ОПЕРАЦИЯ"), {{QStringLiteral("CONNECT"), cds::Value(id)}});
    // The number is incremented inside the braced list below. Such lists are evaluated left to
    // right, so the description further on sees the new value, and the first row reads "Строка 1".
    // Moving DESCR ahead of NPP would shift the texts by one.
    int npp = 0;
    for (const auto& [sum, debit, credit] : rows)
        InsertRow(QStringLiteral("ДОК.ТАБЛИЦА.ТИПОВАЯ_ОПЕРАЦИЯ"),
                  {{QStringLiteral("CONNECT"), cds::Value(id)},
                   {QStringLiteral("NPP"), cds::Value(++npp)},
                   {QStringLiteral("SUM"), cds::Value(sum)},
                   {QStringLiteral("IDACCBS"), cds::Value(debit)},
                   {QStringLiteral("IDACCKS"), cds::Value(credit)},
                   {QStringLiteral("DESCR"), cds::Value(RowDescriptions ? QStringLiteral("Строка %1").arg(npp) : QString())}});
    return id;
}

// The kind must already be in the catalogue; the constructor seeds kKind, ПОСТУПЛЕНИЕ_МПЗ and
// those in kRegisterKinds. The record starts unposted, with ISPOST 0, and both sum columns receive
// the same total.
int TPostingDb::InsertJournalRecord(const QString& kind, int operationId, const QString& number, const QDate& date,
                                    double total)
{
    TDnDataSet* kinds = Host->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
    kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(kind));
    return InsertRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                     {{QStringLiteral("IDCODE"), cds::Value(RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_"))))},
                      {QStringLiteral("DOCDATE"), cds::Value(date)},
                      {QStringLiteral("DOCNUM"), cds::Value(number)},
                      {QStringLiteral("IDHOPER"), cds::Value(operationId)},
                      {QStringLiteral("ISPOST"), cds::Value(QStringLiteral("0"))},
                      {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
                      {QStringLiteral("IDURL"), cds::Value(1)},
                      {QStringLiteral("DOCSUMRUR"), cds::Value(total)},
                      {QStringLiteral("DOCSUM"), cds::Value(total)}});
}

// Gives tests access to the file-local InsertRow for tables without an Add method. Field names are
// bare here too.
int TPostingDb::Insert(const QString& tableKey, const TValues& values)
{
    return InsertRow(tableKey, values);
}

// Works for any seeded kind that has both a ДОКУМЕНТ. and a ДОК.ТАБЛИЦА. table, with the caller
// supplying the fields specific to it.
int TPostingDb::AddKindDocument(const QString& kind, int operationId, const QString& number, const QDate& date,
                                const QString& time, const TValues& header, const QList<TValues>& rows)
{
    // Only a field named exactly SUM counts. A row with SUM 100 and SUMSEB 90 adds 100, and a row
    // without SUM adds nothing.
    double total = 0;
    for (const TValues& row : rows)
        for (const auto& [key, value] : row)
            if (key == QLatin1String("SUM"))
                total += value.toDouble();
    const int id = InsertJournalRecord(kind, operationId, number, date, total);
    {
        // InsertJournalRecord takes no time, so the new record is reopened by its ID to set it.
        // The block ends the dataset's life before the header and rows are inserted.
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
        journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id), QStringLiteral("="), QStringLiteral("and"), true);
        journal.Open();
        journal.Edit();
        journal.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(time));
        journal.Post();
        EXPECT_TRUE(journal.ApplyUpdates(false));
        Commit();
    }
    // The caller's fields follow the generated ones and are written later, so a header containing
    // CONNECT, or a row containing NPP, replaces the generated value.
    TValues h{{QStringLiteral("CONNECT"), cds::Value(id)}};
    InsertRow(QStringLiteral("ДОКУМЕНТ.") + kind, h + header);
    int npp = 0;
    for (const TValues& row : rows) {
        TValues r{{QStringLiteral("CONNECT"), cds::Value(id)}, {QStringLiteral("NPP"), cds::Value(++npp)}};
        InsertRow(QStringLiteral("ДОК.ТАБЛИЦА.") + kind, r + row);
    }
    return id;
}

// Each row is an item ID, a quantity and a total cost. The unit cost is derived by division, so 10
// units costing 250 store 25 in SUMEDSEB, and the quantity must not be zero. Every row debits
// Acc10 and credits Acc6001, and uses the same IDSCLAD and IDMOL as the header.
int TPostingDb::AddStockReceipt(int operationId, const QList<std::tuple<int, double, double>>& rows)
{
    double total = 0;
    for (const auto& r : rows)
        total += std::get<2>(r);
    const int id = InsertJournalRecord(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), operationId, QStringLiteral("П-1"), QDate(2024, 3, 5), total);
    InsertRow(QStringLiteral("ДОКУМЕНТ.ПОСТУПЛЕНИЕ_МПЗ"), {{QStringLiteral("CONNECT"), cds::Value(id)},
                                                          {QStringLiteral("IDSCLAD"), cds::Value(1)},
                                                          {QStringLiteral("IDMOL"), cds::Value(1)}});
    int npp = 0;
    for (const auto& [item, qty, cost] : rows)
        InsertRow(QStringLiteral("ДОК.ТАБЛИЦА.ПОСТУПЛЕНИЕ_МПЗ"),
                  {{QStringLiteral("CONNECT"), cds::Value(id)}, {QStringLiteral("NPP"), cds::Value(++npp)},
                   {QStringLiteral("IDNOM"), cds::Value(item)}, {QStringLiteral("COL"), cds::Value(qty)},
                   {QStringLiteral("SUM"), cds::Value(cost)}, {QStringLiteral("SUMSEB"), cds::Value(cost)},
                   {QStringLiteral("SUMEDSEB"), cds::Value(cost / qty)}, {QStringLiteral("SUMFREE"), cds::Value(cost)},
                   {QStringLiteral("IDACCBS"), cds::Value(int(Acc10))}, {QStringLiteral("IDACCKS"), cds::Value(int(Acc6001))},
                   {QStringLiteral("IDSCLAD"), cds::Value(1)}, {QStringLiteral("IDMOL"), cds::Value(1)}});
    return id;
}

// Writes the ledger entry directly, without running any posting, and touches no register here.
// ISHAND 1 marks it as manual, which EntriesText shows as H. The date and number are fixed, the
// number being the one AddDocument uses.
int TPostingDb::AddManualEntry(int documentId, int debit, int credit, double sum, bool posted)
{
    return InsertRow(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"),
                     {{QStringLiteral("CONNECT"), cds::Value(documentId)},
                      {QStringLiteral("DOCDATE"), cds::Value(QDate(2024, 3, 5))},
                      {QStringLiteral("DOCNUM"), cds::Value(QStringLiteral("ТО-1"))},
                      {QStringLiteral("IDACCDT"), cds::Value(debit)},
                      {QStringLiteral("IDACCCT"), cds::Value(credit)},
                      {QStringLiteral("SUM"), cds::Value(sum)},
                      {QStringLiteral("IDURL"), cds::Value(1)},
                      {QStringLiteral("ISHAND"), cds::Value(QStringLiteral("1"))},
                      {QStringLiteral("ISAFTER"), cds::Value(QStringLiteral("0"))},
                      {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
                      {QStringLiteral("ISPOST"), cds::Value(posted ? QStringLiteral("1") : QStringLiteral("0"))}});
}

// Makes contents comparable regardless of column or row order by sorting the cells within a row
// and then the rows. If the table cannot be opened, the single line returned says so, which keeps
// that case distinct from an empty table.
QStringList TPostingDb::Dump(const QString& tableKey)
{
    QStringList rows;
    TDnDataSet set(nullptr, tableKey);
    if (!set.Open())
        return {QStringLiteral("cannot open ") + tableKey};
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        QStringList cells;
        for (int i = 0; i < c->FieldCount(); ++i) {
            const cds::Field* fl = c->Fields(i);
            const cds::Value v = fl->AsValue();
            // Numbers get four decimals, so 2.5 and 2.50 both read 2.5000. Strings are trimmed of
            // padding, and a null looks the same as an empty string.
            cells << fl->FieldName().toUpper() + QLatin1Char('=') +
                         (v.isNumber() ? QString::number(v.toDouble(), 'f', 4) : v.isNull() ? QString() : v.toString().trimmed());
        }
        cells.sort();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

std::map<int, qint64> TPostingDb::NetTurnovers(const QString& type)
{
    return RegisterNetTurnovers(type);
}

// Gives debit minus credit per account over the twelve months, adding up all rows of the given
// type. Amounts are summed as MoneyOf integers, so no rounding error builds up. Sign, unit and the
// omission of zeros match HledgerBalances, which makes the two maps directly comparable. An empty
// map is also what a table that cannot be opened yields.
std::map<int, qint64> RegisterNetTurnovers(const QString& type)
{
    std::map<int, qint64> result;
    TDnDataSet set(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    if (!set.Open())
        return result;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // The stored value may carry padding and is trimmed, so the argument must be given without
        // trailing spaces.
        if (c->FieldByName(QStringLiteral("TYPE_"))->AsValue().toString().trimmed() != type)
            continue;
        const int account = RefIdOf(c->FieldByName(QStringLiteral("IDACC_"))->AsValue());
        qint64 net = 0;
        for (int m = 1; m <= 12; ++m)
            net += MoneyOf(c->FieldByName(QStringLiteral("OBDT%1_").arg(m))->AsValue()) -
                   MoneyOf(c->FieldByName(QStringLiteral("OBCT%1_").arg(m))->AsValue());
        result[account] += net;
    }
    // Accounts whose debits and credits cancel out are removed. Since erase invalidates the
    // iterator, the loop continues from the one it returns.
    for (auto it = result.begin(); it != result.end();)
        it = it->second == 0 ? result.erase(it) : std::next(it);
    return result;
}

QString TPostingDb::Entries(int documentId)
{
    return EntriesText(documentId);
}

// Puts a document's entries on one line, separated by spaces. A posted manual entry from account
// ID 1 to 4 reads 1>4: followed by the sum and :PH, while an unposted automatic one ends in :-
// instead.
QString EntriesText(int documentId)
{
    QStringList rows;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), documentId);
    if (!set.Open())
        return QStringLiteral("cannot open");
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        rows << QStringLiteral("%1>%2:%3:%4%5")
                    .arg(RefIdOf(v("IDACCDT_")))
                    .arg(RefIdOf(v("IDACCCT_")))
                    .arg(MoneyText(MoneyOf(v("SUM_")), 2))
                    .arg(v("ISPOST_").toString().trimmed() == QLatin1String("1") ? QStringLiteral("P") : QStringLiteral("-"))
                    .arg(v("ISHAND_").toString().trimmed() == QLatin1String("1") ? QStringLiteral("H") : QString());
    }
    // The order is that of text, not of numbers, so an entry starting with 10> comes before one
    // starting with 2>.
    rows.sort();
    return rows.join(QLatin1Char(' '));
}

// Exports posted entries as an hledger journal and returns the file's path. Each entry becomes a
// transaction with a positive debit line and an equal negative credit line, so it balances by
// itself. Accounts are named A plus their ID, which HledgerBalances turns back into a number.
QString WritePostedJournal(const QString& folder)
{
    QString journal;
    TDnDataSet set(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    set.Open();
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
        if (v("ISPOST_").toString().trimmed() != QLatin1String("1"))
            continue;
        const QString sum = MoneyText(MoneyOf(v("SUM_")), 2);
        // The marker %4 occurs twice and a single arg(sum) fills both. The indentation marks the
        // account lines for hledger, and the blank line closes the transaction.
        journal += QStringLiteral("%1 entry %2\n    A%3    %4\n    A%5    -%4\n\n")
                       .arg(v("DOCDATE_").toDate().toString(Qt::ISODate))
                       .arg(v("ID_").toInt())
                       .arg(v("IDACCDT_").toInt())
                       .arg(sum)
                       .arg(v("IDACCCT_").toInt());
    }
    // An earlier posted.journal in the folder is overwritten. The file is closed before the path
    // is returned, so another process can read all of it.
    QFile f(folder + QStringLiteral("/posted.journal"));
    f.open(QIODevice::WriteOnly);
    f.write(journal.toUtf8());
    f.close();
    return f.fileName();
}

// Has an outside program compute the balances, as a check independent of the registers. hledger
// must be on the search path. The error pointer must not be null, since it is written on failure;
// on success it is left untouched.
std::map<int, qint64> HledgerBalances(const QString& folder, QString* error)
{
    const QString journal = WritePostedJournal(folder);
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal, QStringLiteral("balance"), QStringLiteral("--flat"),
                                             QStringLiteral("-O"), QStringLiteral("csv")});
    // Waiting returns false both when the program could not start and when a minute has passed.
    // Standard error may then be empty, so errorString is added.
    if (!hledger.waitForFinished(60000) || hledger.exitStatus() != QProcess::NormalExit || hledger.exitCode() != 0) {
        *error = QStringLiteral("hledger: ") + QString::fromUtf8(hledger.readAllStandardError()) + hledger.errorString();
        return {};
    }
    std::map<int, qint64> result;
    // "account","balance"
    for (const QByteArray& line : hledger.readAllStandardOutput().split('\n')) {
        // Only quoted names starting with a capital A pass, which leaves out the column headings,
        // the total line and the empty piece after the last line break.
        const QList<QByteArray> cells = line.split(',');
        if (cells.size() != 2 || !cells[0].startsWith("\"A"))
            continue;
        const QString account = QString::fromUtf8(cells[0]).remove(QLatin1Char('"'));
        // The balance goes through MoneyOf to reach the same integer unit as the register figures.
        // For the name A12, mid(1) leaves 12 as the key.
        const qint64 value = MoneyOf(QString::fromUtf8(cells[1]).remove(QLatin1Char('"')).toDouble());
        if (value != 0)
            result[account.mid(1).toInt()] += value;
    }
    return result;
}

}  // namespace tPostingFixture
