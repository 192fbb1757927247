// The integrity check on both storages over the documents configuration damaged in planned ways:
// duplicated and zero ids in a dBASE table, counters behind and ahead of the largest id, an analytic
// filled on a level the account lacks and one missing on a level it has, an entry and a document row
// of a deleted journal row, two equal fixed-asset register rows, references to a deleted element and
// to an enumeration value. The check gives exactly the findings worked out by hand; with the repair
// options the repairs, read back by isql-fb and python3-dbfread.

#include "tDataTools.h"
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "platform/dbase/uDbfDatabase.h"
#include "service/datatools/uIntegrityCheck.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tDocumentFixture;
using namespace tDataTools;


namespace tIntegrityCheck {


template <typename T>
class IntegrityCheck : public TDocumentsSuite<T::value>
{
public:
    QStringList Run(const TIntegrityOptions& options, bool* optimise = nullptr)
    {
        TIntegrityCheck check(this->Host(), options);
        check.OnTable = [this](const QString&) { ++Tables; };
        EXPECT_TRUE(check.Run()) << check.Error.toStdString();
        if (optimise)
            *optimise = check.OptimiseNeeded;
        QStringList found = check.Findings;
        found.sort();
        return found;
    }
    int Tables = 0;
    static TIntegrityOptions All()
    {
        TIntegrityOptions o;
        o.CheckAnalit = o.AnalitInDocument = o.AnalitValid = true;
        o.Connect = o.CheckReferences = true;
        return o;
    }
    // The largest id of a table.
    qint64 Largest(const QString& key)
    {
        TDnDataSet set(nullptr, key);
        EXPECT_TRUE(set.Open());
        qint64 m = 0;
        for (set.ctClientDataSet1->First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
            m = std::max(m, set.ctClientDataSet1->FieldByName(QStringLiteral("ID_"))->AsInteger());
        return m;
    }
    // The rows of a stored table by the independent reader, those beginning with `where`.
    QStringList Stored(const QString& key, const QStringList& columns, const QString& where = QString())
    {
        QStringList rows;
        for (const QString& r : StoredRows(this->Host(), key, columns))
            if (r.startsWith(where))
                rows << r;
        return rows;
    }
};

using Storages = ::testing::Types<std::true_type, std::false_type>;
TYPED_TEST_SUITE(IntegrityCheck, Storages);

TYPED_TEST(IntegrityCheck, PristineConfigurationGivesNoFinding)
{
    const QStringList found = this->Run(this->All());
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    // the files, then every table of the dictionary in each of the five steps
    EXPECT_GT(this->Tables, 5 * 200) << this->Tables;
}

TYPED_TEST(IntegrityCheck, PlannedDamageGivesTheFindingsAndTheRepairs)
{
    const bool dbf = TypeParam::value;
    auto& host = this->Host();
    const QString entries = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
    const QString kind = QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ");
    const QString docRows = QStringLiteral("ДОК.ТАБЛИЦА.") + kind;
    const QString assets = QStringLiteral("РЕГИСТР.ОС");
    const QString materials = QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ");
    const QString stores = QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
    const QString currencies = QStringLiteral("СПРАВОЧНИК.ВАЛЮТА");
    const QString defaults = QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ");

    // An account keeping a book on its first level and nothing on the others, and an element of it.
    TDnDataSet* chart = host.ChartOfAccountsBook->MainDataSet;
    int account = 0;
    QString code;
    for (chart->ctClientDataSet1->First(); !chart->ctClientDataSet1->Eof() && !account; chart->ctClientDataSet1->Next()) {
        auto v = [&](const char* c) { return chart->ctClientDataSet1->FieldByName(QString::fromLatin1(c))->AsInteger(); };
        if (v("IDSC1_") != 0 && v("IDSC2_") == 0 && v("IDSC3_") == 0 && v("IDSC4_") == 0 && v("IDSC5_") == 0
            && chart->ctClientDataSet1->FieldByName(QStringLiteral("ELEMENT_"))->AsString() == QLatin1String("1")
            && !TDnDataSet::AnalyticsBookKey(int(v("ID_")), 1).isEmpty()) {
            account = int(v("ID_"));
            code = chart->ctClientDataSet1->FieldByName(QStringLiteral("CODE_"))->AsString().trimmed();
        }
    }
    ASSERT_NE(account, 0);
    const QString book = TDnDataSet::AnalyticsBookKey(account, 1);
    const int element = host.AddRow(book, {{QStringLiteral("CODE_"), QStringLiteral("9901")}, {QStringLiteral("DESCR_"), QStringLiteral("Для проверки")},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    ASSERT_NE(element, 0);
    const int defaultsRow = host.AddRow(defaults, {{QStringLiteral("IDACC_"), account}, {QStringLiteral("IDANL1_"), element}});
    ASSERT_NE(defaultsRow, 0);

    // A journal row with an entry whose analytics are wrong; an entry and a document row of a journal
    // row that is gone.
    const int journal = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDCODE_"), host.KindId(kind)},
                                                                       {QStringLiteral("DOCDATE_"), QDate(2025, 3, 3)},
                                                                       {QStringLiteral("DOCNUM_"), QStringLiteral("Ц-1")}});
    const int wrong = host.AddRow(entries, {{QStringLiteral("CONNECT_"), journal}, {QStringLiteral("DOCDATE_"), QDate(2025, 3, 3)},
                                            {QStringLiteral("IDACCDT_"), account}, {QStringLiteral("IDANL3DT_"), element},
                                            {QStringLiteral("SUM_"), 10.0}});
    const int orphanEntry = host.AddRow(entries, {{QStringLiteral("CONNECT_"), 987654}, {QStringLiteral("DOCDATE_"), QDate(2025, 3, 3)},
                                                  {QStringLiteral("SUM_"), 5.0}});
    const int orphanRow = host.AddRow(docRows, {{QStringLiteral("CONNECT_"), 987654}, {QStringLiteral("NPP_"), 1}});
    ASSERT_TRUE(journal && wrong && orphanEntry && orphanRow);

    // Two equal fixed-asset register rows.
    const QVariantMap asset = {{QStringLiteral("IDNOM_"), 71}, {QStringLiteral("IDURL_"), 1}, {QStringLiteral("IDSCLAD_"), 2},
                               {QStringLiteral("ISPARTIAL_"), QStringLiteral("0")}};
    const int asset1 = host.AddRow(assets, asset);
    const int asset2 = host.AddRow(assets, asset);
    ASSERT_TRUE(asset1 && asset2);

    // A material naming a store that was deleted and a unit that is no value of its enumeration;
    // another naming a unit that is one.
    const int store = host.AddRow(stores, {{QStringLiteral("CODE_"), QStringLiteral("77")}, {QStringLiteral("DESCR_"), QStringLiteral("Снесен")},
                                           {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(TableOf(stores)).arg(store));
    TDnDataSet enumerations(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
    ASSERT_TRUE(enumerations.Open());
    ASSERT_GT(enumerations.RecordCount(), 0);
    const qint64 unit = enumerations.ctClientDataSet1->FieldByName(QStringLiteral("ID_"))->AsInteger();
    const int badMaterial = host.AddRow(materials, {{QStringLiteral("CODE_"), QStringLiteral("М-1")}, {QStringLiteral("DESCR_"), QStringLiteral("Гвозди")},
                                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("IDSCLAD_"), store},
                                                    {QStringLiteral("IDEIZM_"), 777777}});
    const int goodMaterial = host.AddRow(materials, {{QStringLiteral("CODE_"), QStringLiteral("М-2")}, {QStringLiteral("DESCR_"), QStringLiteral("Шурупы")},
                                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("IDEIZM_"), unit}});
    ASSERT_TRUE(badMaterial && goodMaterial);

    // Counters: the stores' behind their largest id, the currencies' ahead of theirs.
    const QString storesTable = TableOf(stores);
    const QString currenciesTable = TableOf(currencies);
    const int storesNumber = host.Dictionary().FindTable(stores)->ID_;
    const int currenciesNumber = host.Dictionary().FindTable(currencies)->ID_;
    for (const char* storeCode : {"78", "79"})
        host.AddRow(stores, {{QStringLiteral("CODE_"), QString::fromLatin1(storeCode)}, {QStringLiteral("DESCR_"), QStringLiteral("Склад")},
                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    const qint64 storesLargest = this->Largest(stores);
    host.SetTableIdCounter(storesNumber, storesLargest - 1);
    const qint64 currencyAhead = this->Largest(currencies) + 50;
    host.SetTableIdCounter(currenciesNumber, currencyAhead);

    // dBASE: a copy of a store, a store under the id of another with a name of its own, a store without id.
    qint64 copied = 0, shared = 0;
    if (dbf) {
        dbase::TDbfTable& table = host.DtbsCommon->Table(storesTable);
        std::vector<std::vector<std::pair<int, QVariant>>> rows;
        table.Scan([&](const dbase::TDbfRecord& rec) {
            if (rec.Deleted())
                return true;
            std::vector<std::pair<int, QVariant>> values;
            for (int f = 0; f < int(table.Fields().size()); ++f)
                values.emplace_back(f, rec.Value(f));
            rows.push_back(values);
            return true;
        });
        ASSERT_GE(rows.size(), 2u);
        const int id = table.FieldIndex(QStringLiteral("ID_")), descr = table.FieldIndex(QStringLiteral("DESCR_"));
        auto other = rows[1];
        copied = rows[0][size_t(id)].second.toLongLong();
        shared = other[size_t(id)].second.toLongLong();
        if (copied > shared)
            std::swap(copied, shared), std::swap(rows[0], other);
        other[size_t(descr)].second = QStringLiteral("Другой склад");
        auto zero = rows[0];
        zero[size_t(id)].second = 0;
        zero[size_t(descr)].second = QStringLiteral("Без номера");
        // Written past the layer, as another program writing the file would: the layer's own saves
        // refuse a second row of an id.
        std::vector<QByteArray> images;
        for (const auto* values : {&rows[0], &other, &zero}) {
            QByteArray record = table.BlankRecord();
            for (const auto& [f, v] : *values)
                table.EncodeField(record.data(), f, v);
            images.push_back(record);
        }
        const QString path = table.Path();
        const qint64 at = table.HeaderLength() + qint64(table.RecordCount()) * table.RecordLength();
        const uint32_t count = table.RecordCount() + uint32_t(images.size());
        host.DtbsCommon->CloseTables();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(at);
        for (const QByteArray& record : images)
            file.write(record);
        file.write("\x1a", 1);
        file.seek(4);
        const char le[4] = {char(count & 0xFF), char((count >> 8) & 0xFF), char((count >> 16) & 0xFF), char(count >> 24)};
        file.write(le, 4);
        file.close();
    }

    const QString entriesTable = TableOf(entries);
    const QString docRowsTable = TableOf(docRows);
    const QString assetsTable = TableOf(assets);
    auto analytics = [&](const QString& text, int level) {
        return QStringLiteral("Таблица [%1] %2; %3%4 ан-ка по сч. %5; ID_= %6; Имя поля = IDACCDT_")
            .arg(entriesTable, entries, text)
            .arg(level)
            .arg(code)
            .arg(wrong);
    };
    const QString badStore = QStringLiteral("[%1, %2, \"М-1\", \"Гвозди\"]  неверная ссылка (%3) на %4(_IDSCLAD_)").arg(materials).arg(badMaterial).arg(store).arg(stores);
    const QString badUnit = QStringLiteral("[%1, %2, \"М-1\", \"Гвозди\"]  неверная ссылка (777777) на ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ(_IDEIZM_)").arg(materials).arg(badMaterial);
    const QString duplicate = QStringLiteral("Таблица [%1] %2; Дублирование записи в регистре ОС!; ID_= %3").arg(assetsTable, assets).arg(asset2);

    // Found, not repaired (the rows without a parent go all the same).
    QStringList expected = {
        analytics(QStringLiteral("Не заполнена "), 1),
        analytics(QStringLiteral("Ошибочно заполнена (уровень в счете не задан) "), 3),
        QStringLiteral("Таблица [%1] %2; Нет родительского документа в журнале!; ID_= %3").arg(entriesTable, entries).arg(orphanEntry),
        QStringLiteral("Таблица [%1] %2; Нет родительского документа в журнале!; ID_= %3").arg(docRowsTable, docRows).arg(orphanRow),
        duplicate, badStore, badUnit,
        QStringLiteral("Таблица %1. Счетчик идентификаторов %2 меньше наибольшего идентификатора %3: установлен %3")
            .arg(storesTable)
            .arg(storesLargest - 1)
            .arg(storesLargest),
    };
    if (dbf)
        expected << QStringLiteral("Таблица %1. Обнаружено 1 нулевых значений идентификатора").arg(storesTable)
                 << QStringLiteral("Таблица %1. Обнаружено дублирование идентификаторов \"%2,%3\"").arg(storesTable).arg(copied).arg(shared);
    expected.sort();
    bool optimise = false;
    EXPECT_EQ(this->Run(this->All(), &optimise), expected);
    EXPECT_EQ(optimise, dbf);   // only a dBASE counter behind its table asks for the optimisation
    EXPECT_EQ(host.NextTableId(storesNumber, false), storesLargest);
    EXPECT_EQ(host.NextTableId(currenciesNumber, false), currencyAhead);   // never lowered
    EXPECT_EQ(this->Stored(entries, {QStringLiteral("CONNECT_")}, QStringLiteral("987654")), QStringList());
    EXPECT_EQ(this->Stored(docRows, {QStringLiteral("CONNECT_")}, QStringLiteral("987654")), QStringList());

    // Repaired: exact copies go down to one, the other rows get new ids, the analytic of the first
    // level is filled from the defaults, the third cleared, the broken references set to 0.
    TIntegrityOptions repair = this->All();
    repair.DelError = true;
    repair.CheckDefAnalit = true;
    repair.NullRefIfNotFound = true;
    const qint64 next = storesLargest + 1;
    expected = {analytics(QStringLiteral("Заполнена "), 1), analytics(QStringLiteral("Убрана ошибочно заполненая аналитика "), 3),
                duplicate, badStore, badUnit};
    if (dbf)
        expected << QStringLiteral("Таблица %1. Обнаружено 1 нулевых значений идентификатора").arg(storesTable)
                 << QStringLiteral("Таблица %1. Обнаружено дублирование идентификаторов \"%2,%3\"").arg(storesTable).arg(copied).arg(shared)
                 << QStringLiteral("Таблица %1. Удалено 1 двойных значений идентификатора").arg(storesTable)
                 << QStringLiteral("Таблица %1. Записям с одинаковым идентификатором присвоены новые: %2 -> %3").arg(storesTable).arg(shared).arg(next)
                 << QStringLiteral("Таблица %1. Записям без идентификатора присвоены новые: %2").arg(storesTable).arg(next + 1);
    expected.sort();
    EXPECT_EQ(this->Run(repair), expected);
    EXPECT_EQ(this->Stored(entries, {QStringLiteral("ID_"), QStringLiteral("IDANL1DT_"), QStringLiteral("IDANL3DT_")}, QString::number(wrong) + QLatin1Char('|')),
              QStringList{QStringLiteral("%1|%2|0").arg(wrong).arg(element)});
    EXPECT_EQ(this->Stored(materials, {QStringLiteral("ID_"), QStringLiteral("IDSCLAD_"), QStringLiteral("IDEIZM_")}, QString::number(badMaterial) + QLatin1Char('|')),
              QStringList{QStringLiteral("%1|0|0").arg(badMaterial)});
    EXPECT_EQ(this->Stored(materials, {QStringLiteral("ID_"), QStringLiteral("IDEIZM_")}, QString::number(goodMaterial) + QLatin1Char('|')),
              QStringList{QStringLiteral("%1|%2").arg(goodMaterial).arg(unit)});
    if (dbf) {
        const QStringList ids = this->Stored(stores, {QStringLiteral("ID_"), QStringLiteral("DESCR_")});
        QStringList seen;
        for (const QString& r : ids)
            seen << r.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(seen.removeDuplicates(), 0) << ids.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(ids.contains(QStringLiteral("%1|Другой склад").arg(next))) << ids.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(ids.contains(QStringLiteral("%1|Без номера").arg(next + 1))) << ids.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(seen.contains(QStringLiteral("0")));
    }

    // Afterwards only the equal register rows are left, which the check reports and never changes.
    EXPECT_EQ(this->Run(repair), QStringList{duplicate});
    host.Exec(QStringLiteral("DELETE FROM %1 WHERE ID_ = %2").arg(assetsTable).arg(asset2));
    EXPECT_EQ(this->Run(this->All()), QStringList());
}

}  // namespace tIntegrityCheck
