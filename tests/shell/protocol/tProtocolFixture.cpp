/*
 * Builds one small protocol configuration from a single set of column lists, both as dictionary
 * rows in memory and as tables of a newly created Firebird database. The context constructor does
 * both, then opens the long-lived transaction and the storage that tests reach through the data
 * context; a Firebird error is kept as text instead of leaving the constructor. The SQL helpers
 * work in short transactions of their own, apart from the long-lived one. The test fixture
 * installs the context and an archiver factory as global hooks and takes them out again before the
 * context dies.
 */
#include "shell/protocol/tProtocolFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uFbStorage.h"
#include "shell/protocol/uJournalProtocol.h"

namespace tProtocolFixture {

namespace {

// Feeds both the dictionary row and the CREATE TABLE text, so the two descriptions of a table
// cannot drift apart. Caption is read as UTF-8, the other strings as Latin-1.
struct TCol
{
    const char* Name;
    const char* Type;
    int Len;
    int Dec;
    const char* Caption;
    const char* Filter;
};

// Shared by JURN0004 and JURN0005: a column added here appears in the protocol and its archive
// alike.
const std::vector<TCol> kProtocolColumns = {
    {"ID_", "N", 9, 0, "Ид", "0"},          {"BDATE_", "D", 8, 0, "Дата", "1"},      {"BTIME_", "C", 8, 0, "Начало", "0"},
    {"ETIME_", "C", 8, 0, "Конец", "0"},    {"IDUSER_", "N", 9, 0, "Пользователь", "0"},
    {"IDOBJ_", "N", 9, 0, "Объект", "0"},   {"OBJKIND_", "C", 80, 0, "Тип объекта", "0"},
    {"OBJTYPE_", "C", 40, 0, "Объект", "1"}, {"EVENT_", "C", 40, 0, "Действие", "1"},
    {"DESCR_", "C", 1000, 0, "Описание", "0"}, {"IDHOPER_", "N", 9, 0, "Операция", "0"},
    {"DOCNUM_", "C", 20, 0, "Номер", "0"},  {"DOCDATE_", "D", 8, 0, "Дата документа", "0"},
    {"DOCTIME_", "C", 8, 0, "Время", "0"},  {"DOCSUM_", "N", 15, 2, "Сумма", "0"},
    {"DOCNDS_", "N", 15, 2, "НДС", "0"},    {"IDKAG_", "N", 9, 0, "Контрагент", "0"},
    {"CARDDATE_", "D", 8, 0, "Дата карточки", "0"}};

const std::vector<TCol> kBookColumns = {
    {"ID_", "N", 9, 0, "Ид", "0"},          {"CODE_", "C", 10, 0, "Код", "1"},        {"DESCR_", "C", 100, 0, "Описание", "1"},
    {"DEL_", "C", 1, 0, "Удален", "0"},     {"NOTE_", "C", 50, 0, "Примечание", "0"}, {"ISOUT_", "C", 1, 0, "Отметка", "0"},
    {"AMOUNT_", "N", 15, 2, "Сумма", "1"},  {"DDATE_", "D", 8, 0, "Дата", "1"}};

const std::vector<TCol> kFilterColumns = {
    {"ID_", "N", 9, 0, "Ид", "0"},           {"code_", "C", 31, 0, "Код", "0"},      {"column_", "C", 60, 0, "Параметр", "0"},
    {"field_type", "C", 1, 0, "Тип", "0"},   {"field_dec_", "N", 2, 0, "Дес", "0"},  {"typetext_", "C", 60, 0, "Ключ", "0"},
    {"DESCR1_", "C", 100, 0, "с", "0"},      {"DESCR2_", "C", 100, 0, "по", "0"},    {"ID1_", "N", 9, 0, "с", "0"},
    {"ID2_", "N", 9, 0, "по", "0"}};

// "N" becomes INTEGER when Dec is 0, whatever Len says, and NUMERIC(15,2) when Dec is 2. A type
// other than "N" and "D" falls through to VARCHAR, so "C" with Len 80 gives VARCHAR(80).
QString SqlType(const TCol& c)
{
    const QString type = QString::fromLatin1(c.Type);
    if (type == QLatin1String("N"))
        return c.Dec > 0 ? QStringLiteral("NUMERIC(15,%1)").arg(c.Dec) : QStringLiteral("INTEGER");
    if (type == QLatin1String("D"))
        return QStringLiteral("DATE");
    return QStringLiteral("VARCHAR(%1) CHARACTER SET WIN1251").arg(c.Len);
}

} // namespace

TProtocolContext::TProtocolContext()
{
    struct TTable { const char* Key; const char* Code; int Id; const std::vector<TCol>* Columns; };
    const std::vector<TTable> tables = {{"ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ", "JURN0004", 101, &kProtocolColumns},
                                        {"ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ_АРХИВ", "JURN0005", 102, &kProtocolColumns},
                                        {"РАБОЧАЯ.ФИЛЬТР", "WORK0001", 103, &kFilterColumns},
                                        {"СПРАВОЧНИК.ТЕСТ", "SPR0101", 104, &kBookColumns}};
    // Runs on across the tables, so a column id is unique in the whole dictionary: the 18 protocol
    // columns get 1001 to 1018 and the archive starts at 1019.
    int columnId = 1000;
    QStringList ddl;
    for (const TTable& t : tables) {
        Dict.AddTable({QString::fromUtf8(t.Key), QString::fromLatin1(t.Code), t.Id, 2});
        int n = 0;
        QStringList cols;
        for (const TCol& c : *t.Columns) {
            TDictColumnRow r = DataDictionary::MakeColumnRow(QString::fromLatin1(c.Name), QString::fromLatin1(c.Type), c.Len, c.Dec,
                                                             QString::fromUtf8(c.Caption));
            r.ID_ = ++columnId;
            r.OWNER_ = t.Id;
            // The position restarts at 1 in each table and is padded to three digits: 1 gives
            // "001", 18 gives "018".
            r.CODE_ = QStringLiteral("%1").arg(++n, 3, 10, QLatin1Char('0'));
            r.IsFilter_ = QString::fromLatin1(c.Filter);
            r.IsDefCol_ = QStringLiteral("1");
            Dict.AddColumn(r);
            cols << QString::fromLatin1(c.Name) + QLatin1Char(' ') + SqlType(c);
        }
        ddl << QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(t.Code), cols.join(QStringLiteral(", ")));
    }
    // The order matters: the tables are committed through Exec before the long-lived transaction
    // and the storage exist. An error leaves Tr or Store null and its text in Failure, which SetUp
    // asserts on.
    try {
        TFbCreateParams cp;
        cp.DatabaseName = Dir.filePath(QStringLiteral("protocol.gdb"));
        cp.User = QStringLiteral("DNUSER01");
        cp.Password = QStringLiteral("h58vt2ry");
        TFbDatabase::Create(cp);
        Params = {cp.DatabaseName, cp.User, cp.Password, {}, QStringLiteral("UTF8"), 1};
        Db.Attach(Params);
        Exec(ddl);
        Tr = std::make_unique<TFbTransaction>(Db);
        Store = std::make_unique<TFbDnStorage>(*Tr);
    } catch (const EFirebirdError& e) {
        Failure = e.Text();
    }
}

// Releases in reverse order of dependence: the storage uses the transaction, the transaction uses
// the connection. Tr is null when the constructor failed early. Dir is removed after this body,
// when the database is already detached.
TProtocolContext::~TProtocolContext()
{
    Store.reset();
    if (Tr && Tr->Active())
        Tr->RollbackQuietly();
    Tr.reset();
    Db.Detach();
}

// Hands out ids from memory, without looking at rows in the database. An unseen table starts from
// 0 in the hash, is lifted to 1000 and returns 1001, then 1002.
int TProtocolContext::NextTableId(int tableNumber, bool* ok)
{
    if (ok)
        *ok = true;
    int& id = Ids[tableNumber];
    if (id == 0)
        id = 1000;
    return ++id;
}

// Each statement commits alone, so a failure keeps the earlier ones. The same params go to each
// statement of the list.
void TProtocolContext::Exec(const QStringList& statements, const QVariantList& params)
{
    for (const QString& sql : statements) {
        TFbTransaction tr(Db);
        tr.Start();
        FbExecute(tr, sql, params);
        tr.Commit();
    }
}

// Changes not yet committed in Tr are invisible here, as Firebird has no dirty reads.
QVariant TProtocolContext::Query(const QString& sql)
{
    TFbTransaction tr(Db);
    tr.Start();
    const QVariant v = FbQueryValue(tr, sql);
    tr.Commit();
    return v;
}

// The condition is pasted in as SQL text; an empty one counts the whole table.
int TProtocolContext::Count(const QString& table, const QString& condition)
{
    return Query(QStringLiteral("SELECT COUNT(*) FROM ") + table + (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition))
        .toInt();
}

TTestBook::TTestBook(QObject* owner) : TCustomAggregate(owner)
{
    TableKey = QStringLiteral("СПРАВОЧНИК.ТЕСТ");
    MainDataSet = new TDnDataSet(this, TableKey, -1, false, false);
    // Open is not tried on a data set that did not become ready.
    Valid = MainDataSet->IsReady && MainDataSet->Open();
}

// A failed assertion leaves before the global hooks are set; TearDown still runs and copes with
// that.
void TProtocolTest::SetUp()
{
    Ctx = std::make_unique<TProtocolContext>();
    ASSERT_TRUE(Ctx->Failure.isEmpty()) << Ctx->Failure.toStdString();
    SetDnDataContext(Ctx.get());
    TProtocolContext* ctx = Ctx.get();
    // The factory keeps a bare pointer to the context and reads Params only when an archiver is
    // made, so it must not outlive Ctx.
    SetProtocolArchiverFactory([ctx](const TProtocolTables& tables) { return CreateFbProtocolArchiver(ctx->Params, tables); });
}

// The hooks go first because both point into the context destroyed last.
void TProtocolTest::TearDown()
{
    SetProtocolArchiverFactory({});
    SetDnDataContext(nullptr);
    Ctx.reset();
}

} // namespace tProtocolFixture
