/*
 * Sets up a temporary tax accounting database for tests and resets it between cases. The TTaxDb
 * constructor opens the host, writes the options and stores one catalogue row per analytics book;
 * a failure there ends up in Failure, which the suite checks before each test. A test then calls
 * Clear, adds rows through Insert or AddAccount, and calls Reload last, because Clear drops the
 * module and only Reload creates it again. Rows are committed as they are inserted.
 */
#include "tTaxFixture.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"

namespace tTaxFixture {

// These keys are handed to the host before it opens and are also the tables Clear empties. The
// catalogue is not among them, so its rows outlive Clear.
const QStringList kTaxTables{
    QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"),          QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"),
    QStringLiteral("СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ"),      QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ"),
    QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ"), QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"),
    QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),                    QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"),
    QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"),   QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"),
    QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"),          QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"),
    QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ")};

// The order matters: a book's position sets the ID its catalogue row asks for, from 100 for the
// first to 108 for the ninth.
const QStringList kAnalyticsBooks{
    QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"),          QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"),
    QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"), QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ"),
    QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"),
    QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"), QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"),
    QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ")};

namespace {

void Commit()
{
    TDnStorage* storage = DnDataContext()->Storage();
    // Without an open transaction there is nothing to commit, so callers may call this at any
    // point.
    if (storage->InTransaction())
        storage->Commit();
}

}  // namespace

TTaxHost::~TTaxHost()
{
    // The host owns this data set; it goes before the base class destructor runs.
    delete LegalEntities;
}

TDnDataSet* TTaxHost::CachedDataSet(const QString& name)
{
    // Both names lead to one data set, opened on first request and kept until the fixture drops
    // it.
    if (name == QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА") || name == QStringLiteral("URLDataSet")) {
        if (!LegalEntities) {
            LegalEntities = new TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
            LegalEntities->Open();
        }
        return LegalEntities;
    }
    return TTotalsHost::CachedDataSet(name);
}

bool TTaxHost::TaxAccounting() const
{
    return GeneralOption(QStringLiteral("_ISNU_")) == QLatin1String("1");
}

void TTaxHost::ReloadTaxAccountingReferences()
{
    // Counted even when no module is current, so a test can check that the refresh was requested.
    ++Reloads;
    if (TNUchet* module = TNUchet::Current())
        module->Refresh();
}

TTaxDb::TTaxDb(const QString& kind) : Kind(kind)
{
    const QString where = Dir.path() + (kind == QLatin1String("DBF") ? QStringLiteral("/dbf") : QStringLiteral("/t.fdb"));
    Host = std::make_unique<TTaxHost>(kind, where, QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    Host->CurrentUserName = QStringLiteral("ТЕСТ");
    Host->ExtraTableKeys = kTaxTables;
    if (!Host->Open(true)) {
        Failure = Host->Error;
        return;
    }
    if (!Host->WriteOptions(1, QDate(2024, 12, 31))) {
        Failure = QStringLiteral("options not written");
        return;
    }
    for (const QString& book : kAnalyticsBooks) {
        // The right side is evaluated before the subscript adds the key, so the first book sees
        // size 0 and asks for ID 100. The prefix with its dot is 11 characters; CODE keeps at most
        // 20 of the rest, so НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ becomes НУ_ГРУППЫ_ВИДОВ_РАСХ.
        CatalogueIds[book] = Insert(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"),
                                    {{QStringLiteral("ID"), cds::Value(100 + int(CatalogueIds.size()))},
                                     {QStringLiteral("KIND"), cds::Value(book)},
                                     {QStringLiteral("CODE"), cds::Value(book.mid(11, 20))},
                                     {QStringLiteral("DESCR"), cds::Value(book.mid(11))},
                                     {QStringLiteral("ELEMENT"), cds::Value(QStringLiteral("1"))},
                                     {QStringLiteral("DEL"), cds::Value(QStringLiteral("0"))},
                                     {QStringLiteral("LEVEL"), cds::Value(9)}});
    }
    Host->Reload();
}

TTaxDb::~TTaxDb()
{
    // The module goes before the host it works over; Dir is destroyed after both, as a member.
    Module.reset();
    Host.reset();
}

void TTaxDb::Clear(bool taxAccounting, bool budget)
{
    Module.reset();
    Commit();
    QStringList keys = kTaxTables;
    keys << QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ") << QStringLiteral("ЖУРНАЛ.ПРОВОДКИ") << QStringLiteral("РЕГИСТР.БУХИТОГИ");
    for (const QString& key : keys) {
        TDnDataSet set(nullptr, key);
        // The two conditions together match every row whose ID_ is not null. The data set is never
        // opened here; it only supplies the table name.
        DnDataContext()->Storage()->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE ID_ > 0 OR ID_ <= 0").arg(set.TableName));
    }
    Commit();
    TDnDataSet options(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
    options.Open();
    options.Edit();
    options.SetFieldValue(QStringLiteral("_ISNU_"), cds::Value(taxAccounting ? QStringLiteral("1") : QStringLiteral("0")));
    options.SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(budget ? QStringLiteral("1") : QStringLiteral("0")));
    options.Post();
    EXPECT_TRUE(options.ApplyUpdates(false));
    Commit();
    delete Host->LegalEntities;
    // CachedDataSet tests this pointer, so it must be null for the next request to open a fresh
    // set.
    Host->LegalEntities = nullptr;
    Host->Reload();
}

int TTaxDb::Insert(const QString& tableKey, const TValues& values)
{
    TDnDataSet set(nullptr, tableKey);
    set.AddCondition(SqlText::Nothing(), true);
    const bool opened = set.Open();
    if (!opened || !set.Insert()) {
        ADD_FAILURE() << "cannot insert into " << tableKey.toStdString();
        return 0;
    }
    // Defaults come first so that the caller's values can override them: AddAccount with element
    // false turns this "1" into "0".
    set.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")), true);
    set.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")), true);
    for (const auto& [key, value] : values)
        set.SetFieldValue(QLatin1Char('_') + key + QLatin1Char('_'), value, true);
    set.Post();
    const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    EXPECT_TRUE(set.ApplyUpdates(false)) << tableKey.toStdString() << " " << set.RefusedRecords.join(QLatin1Char('\n')).toStdString();
    Commit();
    return id;
}

int TTaxDb::AddAccount(const QString& code, int parent, bool element, const QStringList& books, bool tax)
{
    TValues v{{QStringLiteral("CODE"), cds::Value(code)},
              {QStringLiteral("DESCR"), cds::Value(QStringLiteral("Счет ") + code.trimmed())},
              {QStringLiteral("PARENT"), cds::Value(parent)},
              {QStringLiteral("ELEMENT"), cds::Value(element ? QStringLiteral("1") : QStringLiteral("0"))},
              {QStringLiteral("NBNU"), cds::Value(tax ? QStringLiteral("1") : QStringLiteral("0"))}};
    for (int i = 0; i < books.size(); ++i)
        v.append({QStringLiteral("IDSC") + QString::number(i + 1), cds::Value(Catalogue(books.at(i)))});
    return Insert(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), v);
}

void TTaxDb::Reload()
{
    Module.reset();
    delete Host->LegalEntities;
    Host->LegalEntities = nullptr;
    Host->Reload();
    Module = std::make_unique<TNUchet>();
    // The module is made current before it opens; the fixture keeps ownership, and the host's
    // refresh reaches it through Current.
    TNUchet::SetCurrent(Module.get());
    Module->Open();
}

}  // namespace tTaxFixture
