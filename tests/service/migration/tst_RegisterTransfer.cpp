// The tab "Регистры" without a screen: the stock books and balances of materials and of
// nomenclature, the fixed-asset cards, register and state history, each worked out by hand from
// the old files; the sums of the register against python3-dbfread's sums of the old files (read
// back by isql-fb and python3-dbfread); a repeated run that writes nothing; and the runs that stop
// before anything is written.

#include "tDosEntries.h"
#include "tRegisterSets.h"

#include "core/references/uAccount.h"
#include "platform/cds/uClientDataSet.h"
#include "service/migration/uAssetTransfer.h"
#include "service/migration/uStockTransfer.h"

#include <gtest/gtest.h>

using namespace tMigration;

namespace {

// The text form on which the expected rows rest. Integers, ids among them, also get two decimals,
// which is why the expectations write an id as "%1.00". A null gives an empty cell and so stays
// distinct from a stored zero, "0.00".
QString Cell(const cds::Value& v)
{
    if (v.isNull())
        return {};
    switch (v.kind()) {
    case cds::Value::Kind::Int:
    case cds::Value::Kind::Float:
        return QString::number(v.toDouble(), 'f', 2);
    case cds::Value::Kind::Date:
    case cds::Value::Kind::DateTime:
        // The empty date reads as the zero date.
        return v.toDate() == QDate(1899, 12, 30) ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return v.toString().trimmed();
    }
}

// The rows of a table with those ids through the data layer: the columns joined by "|", sorted.
QStringList Rows(const QString& tableKey, const QList<int>& ids, const QStringList& columns, const QString& idColumn = QStringLiteral("ID_"))
{
    QStringList out;
    // The whole table is read and filtered here by id. A table that cannot be opened gives one row
    // with its name, so the comparison fails with the reason in its output.
    TDnDataSet set(nullptr, tableKey);
    if (!set.Open())
        return {QStringLiteral("cannot open ") + tableKey};
    set.First();
    while (set.Fetch()) {
        // An id without a row just gives fewer rows, and an id listed twice still gives its row
        // once. For the history the column is CONNECT_, which holds the id of the register row.
        if (!ids.contains(MigrationInt(&set, QLatin1Char('_') + idColumn)))
            continue;
        QStringList cells;
        for (const QString& c : columns)
            cells << Cell(set.GetFieldValue(QLatin1Char('_') + c + QLatin1Char('_')));
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// Expected rows contain ids known only at run time, so their order as text cannot be written down
// beforehand. Sorting them the same way as Rows does makes the two lists comparable.
QStringList Sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

// The new ids kept for one old file. The key is the prefix of the register kind and the file name,
// as in "МАТ:DBMN0010.DBF".
QList<int> Ids(TUpgrade& up, const QString& key)
{
    QList<int> ids;
    for (const auto& v : up.CopiedIds(key))
        ids << v.first;
    return ids;
}

// The id of a living unit of measure with exactly this code, letter case included, or 0 if there
// is none.
int UnitId(const QString& code)
{
    TDnDataSet units(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"));
    // The table is shared by enumerations, so the rows are limited to those of the units;
    // otherwise the same code in another enumeration could be found.
    units.AddCondition(units.IdTerm(QStringLiteral("CONNECT_"), CatalogueIdOfKey(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ"))), true);
    if (!units.Open())
        return 0;
    units.First();
    while (units.Fetch())
        if (MigrationText(&units, QStringLiteral("_CODE_")) == code && MigrationText(&units, QStringLiteral("_DEL_")) != QLatin1String("1"))
            return MigrationInt(&units, QStringLiteral("_ID_"));
    return 0;
}

}  // namespace

// Each test runs once per storage type. SetUp records the state of the old files and TearDown
// compares it and removes what was transferred, so the tests can run in sequence on one storage.
template <class T>
class RegisterTransfer : public TMigrationSuite<T::value>
{
protected:
    void SetUp() override
    {
        TMigrationSuite<T::value>::SetUp();
        ASSERT_TRUE(RegisterSetsFailure().isEmpty()) << RegisterSetsFailure().toStdString();
        A = AddRegisterAccounts(this->Host(), T::value);
        // Static, so the legal entity is made by the first test on a storage and reused by the
        // later ones instead of being added again for each.
        static int entity[2];
        int& le = entity[T::value ? 1 : 0];
        if (!le)
            le = this->Host().AddLegalEntity(QStringLiteral("Р-"), QString());
        Le = le;
        // Taken before a transfer can run. TearDown compares them again, so a test also fails if a
        // run changes, adds or removes something in the old folders that the checksums cover.
        StockSums = Checksums(StockFolder());
        AssetSums = Checksums(AssetFolder());
        this->Upgrade->OnMessage = [this](const QString& m) { Messages << m; };
    }
    void TearDown() override
    {
        EXPECT_EQ(Checksums(StockFolder()), StockSums);
        EXPECT_EQ(Checksums(AssetFolder()), AssetSums);
        // The rows and ids of this test must go before the next one starts: a kept id would make
        // the next run skip its record, and the test of the stopped runs expects an empty id map.
        EXPECT_TRUE(ForgetTransferred(*this->Upgrade));
        TMigrationSuite<T::value>::TearDown();
    }
    // Prepares and runs one transfer with the chosen parts. Without choices it takes the full set
    // from RegisterChoices. If the preparation fails it returns false and leaves error and written
    // as the caller set them.
    bool Run(int kind, QString* error = nullptr, bool books = true, bool reg = true, int* written = nullptr,
             const TRegisterChoices* choices = nullptr)
    {
        // Kinds 0 and 1, materials and nomenclature, read the same stock folder; kind 2 reads the
        // asset folder.
        if (!PrepareRegisterRun(*this->Upgrade, A, kind == 2 ? AssetFolder() : StockFolder(), Le))
            return false;
        TRegisterOptions o;
        o.Kind = kind;
        o.CopyBooks = books;
        o.CopyRegister = reg;
        // The transfer needs a string to write to even when the caller passed no pointer for the
        // error.
        QString e;
        const bool ok = RunRegisterTransfer(*this->Upgrade, o, choices ? *choices : RegisterChoices(A), e, written);
        if (error)
            *error = e;
        return ok;
    }
    TRegisterAccounts A;
    int Le = 0;
    // Messages add up over all runs of one test, so a check with contains does not tell which run
    // gave the message.
    QStringList Messages;
    QHash<QString, QByteArray> StockSums, AssetSums;
};
TYPED_TEST_SUITE(RegisterTransfer, Storages);

TYPED_TEST(RegisterTransfer, StockBooksAndBalancesComeOverOnceAsWorkedOutByHand)
{
    TUpgrade& up = *this->Upgrade;
    const auto& a = this->A;
    QString error;
    int written = 0;
    ASSERT_TRUE(this->Run(0, &error, true, true, &written)) << error.toStdString();
    // Finds the new id by old file and record number. The zero check below must come before the
    // ids are put into expected rows, or a record not transferred would show up as a confusing row
    // difference.
    auto id = [&](const char* file, uint32_t rec) { return up.CopiedId(QStringLiteral("МАТ:") + QString::fromLatin1(file), rec); };
    const int w1 = id("DBSP0110.DBF", 1), w2 = id("DBSP0110.DBF", 2), p1 = id("DBSP0120.DBF", 1), p2 = id("DBSP0120.DBF", 2);
    const int g1 = id("DBSP0100.DBF", 1), g2 = id("DBSP0100.DBF", 2), g3 = id("DBSP0100.DBF", 3);
    const int i1 = id("DBSP0130.DBF", 1), i2 = id("DBSP0130.DBF", 2), i3 = id("DBSP0130.DBF", 3), i4 = id("DBSP0130.DBF", 4);
    for (int v : {w1, w2, p1, p2, g1, g2, g3, i1, i2, i3, i4})
        ASSERT_NE(v, 0);
    // A shorthand for turning a literal into a QString: the first arg replaces "%1" by the whole
    // pattern, and the next ones fill the placeholders inside that pattern. With wg = 7, "01|Склад
    // основной|0|1|%1.00" becomes "01|Склад основной|0|1|7.00".
    const QString n = QStringLiteral("%1");

    // Warehouses under the group "0001", the pseudo-graphic character kept as "?".
    const QString warehouses = QStringLiteral("СПРАВОЧНИК.СКЛАДЫ");
    // The group is looked up by its code because it has no record in the old files and so no kept
    // id.
    TDnDataSet groups(nullptr, warehouses);
    ASSERT_TRUE(groups.Open());
    ASSERT_TRUE(groups.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("0001")), true));
    const int wg = MigrationInt(&groups, QStringLiteral("_ID_"));
    EXPECT_EQ(MigrationText(&groups, QStringLiteral("_DESCR_")), QStringLiteral("Склады материалов"));
    EXPECT_EQ(Rows(warehouses, {w1, w2}, {"CODE", "DESCR", "ISVNUSRED", "ELEMENT", "PARENT"}),
              (QStringList{n.arg("01|Склад основной|0|1|%1.00").arg(wg), n.arg("02|Склад ? цех|1|1|%1.00").arg(wg)}));
    // OWNER ties each person to the warehouse of their own, the first to w1 and the second to w2.
    EXPECT_EQ(Rows(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), {p1, p2}, {"CODE", "DESCR", "OWNER"}),
              (QStringList{n.arg("1|Петров П.П.|%1.00").arg(w1), n.arg("2|Сидоров С.С.|%1.00").arg(w2)}));

    // Groups with VAT and account; items with units: "Шт" finds "шт.", an empty one the chosen
    // unit, "КГ" and "литр" are made; the item of the group without an account takes that of its
    // first balance.
    const int pcs = UnitId(QStringLiteral("шт")) ? UnitId(QStringLiteral("шт")) : UnitId(QStringLiteral("шт."));
    // Looked up after the run, because the run itself makes these units. UnitId compares the case
    // too, so the unit made from "КГ" must be stored as "кг".
    const int kg = UnitId(QStringLiteral("кг")), litre = UnitId(QStringLiteral("литр"));
    ASSERT_NE(kg, 0);
    ASSERT_NE(litre, 0);
    // The code 001 occurs in three groups, so a code alone does not identify an item; PARENT in
    // the expected rows shows that each one landed in its own group.
    EXPECT_EQ(Rows(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {g1, g2, g3, i1, i2, i3, i4},
                   {"CODE", "DESCR", "ELEMENT", "PARENT", "STNDS", "IDACCNOM", "IDEIZM"}),
              Sorted({n.arg("001|Доска|1|%1.00|20.00|%2.00|%3.00").arg(g1).arg(a.A101).arg(pcs),
                           n.arg("001|Краска|1|%1.00|10.00|%2.00|%3.00").arg(g3).arg(a.A101).arg(litre),
                           n.arg("001|Халат|1|%1.00|18.00|%2.00|%3.00").arg(g2).arg(a.A10111).arg(kg),
                           n.arg("002|Гвозди|1|%1.00|20.00|%2.00|%3.00").arg(g1).arg(a.A101).arg(a.Unit),
                           n.arg("01|Сырье|0|0.00|20.00|%1.00|0.00").arg(a.A101),
                           n.arg("02|Спецодежда|0|0.00|18.00|%1.00|0.00").arg(a.A10111),
                           QStringLiteral("03|Прочее|0|0.00|10.00|0.00|0.00")}));

    // Balances: the zero quantity, the unmapped account and the damaged quantity are left out;
    // the null cost gives 0; the unknown item has none; the unknown warehouse none and no person;
    // material in use on 10.11.1 carries its dates, 2200.00 of depreciation and the cost account.
    const QList<int> balances = Ids(up, QStringLiteral("МАТ:DBMN0010.DBF"));
    // The size is checked first, so that a wrong number of balances stops the test here instead of
    // giving a long difference of rows.
    ASSERT_EQ(balances.size(), 6);
    // BSUMEDSEB is the cost of one piece, 55.00 / 10 = 5.50 in the first row. The columns with E
    // repeat those with B, as a balance just brought over has had no movement.
    const QStringList columns{"IDNOM", "IDSCLAD", "IDMOL", "IDACC", "VIDUCH", "BCOL", "BSUMSEB", "BSUMEDSEB", "BSUMAM",
                              "ECOL", "ESUMSEB", "ESUMAM", "IDACCZT", "IDANL1ZT", "IDKAGIN", "IDDOGIN", "POSTDATE", "DEXPIN",
                              "DEXPMONTH", "SHOTCODE", "IDURL"};
    // The counterparty and contract chosen for the receipt are the same in every balance. The
    // string is filled in beforehand and appended after the other arg calls, so its placeholders
    // do not mix with theirs.
    const QString tail = n.arg("|%1.00|%2.00|").arg(a.Counterparty).arg(a.Contract);
    const QString le = n.arg("%1.00").arg(this->Le);
    // The 2200.00 comes from 2400.00 over 24 months, 100.00 a month, for the 22 months from
    // 01.03.2005 to 01.01.2007. Rows not in use have no date of use, 0 months and no cost account.
    EXPECT_EQ(Rows(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), balances, columns),
              Sorted({
                  n.arg("%1.00|%2.00|%3.00|%4.00|ПН|10.00|55.00|5.50|0.00|10.00|55.00|0.00|0.00|0.00").arg(i1).arg(w1).arg(p1).arg(a.A101) + tail + "01.05.2006||0.00|001|" + le,
                  n.arg("%1.00|%2.00|%3.00|%4.00|ПН|2.00|200.00|100.00|0.00|2.00|200.00|0.00|0.00|0.00").arg(i4).arg(w1).arg(p1).arg(a.A101) + tail + "01.07.2006||0.00|001|" + le,
                  n.arg("%1.00|%2.00|%3.00|%4.00|ПН|3.00|0.00|0.00|0.00|3.00|0.00|0.00|0.00|0.00").arg(i2).arg(w1).arg(p1).arg(a.A101) + tail + "01.06.2006||0.00|002|" + le,
                  n.arg("%1.00|%2.00|%3.00|%4.00|ПН|1.00|2400.00|2400.00|2200.00|1.00|2400.00|2200.00|%5.00|%6.00").arg(i3).arg(w2).arg(p2).arg(a.A10111).arg(a.A268).arg(a.Counterparty) + tail + "01.03.2005|15.03.2005|24.00|001|" + le,
                  n.arg("%1.00|0.00|0.00|%2.00|ПН|1.00|1.00|1.00|0.00|1.00|1.00|0.00|0.00|0.00").arg(i1).arg(a.A101) + tail + "01.07.2006||0.00|001|" + le,
                  n.arg("0.00|%1.00|0.00|%2.00|ПН|2.00|6.00|3.00|0.00|2.00|6.00|0.00|0.00|0.00").arg(w1).arg(a.A101) + tail + "01.06.2006||0.00||" + le,
              }));
    // A record left out or altered must also be reported, with its file and record number where
    // the trouble lies in that record.
    for (const QString& m : {QStringLiteral("Не найден материал код \"999\""),
                             QStringLiteral("Файл DBMN0010.DBF, запись 5: счет 76.3 не сопоставлен - остаток не перенесен"),
                             QStringLiteral("Файл DBMN0010.DBF, запись 8: не читается поле MCOL_ALL - строка пропущена"),
                             QStringLiteral("Файл DBSP0110.DBF, запись 2: символы, которых нет в кодировке windows-1251, заменены на \"?\"")})
        EXPECT_TRUE(this->Messages.contains(m)) << m.toStdString() << "\n" << this->Messages.join(QLatin1Char('\n')).toStdString();
    // Warehouses, persons, groups, items and balances, 17 in all. The warehouse group "0001" and
    // the new units are made on the way and are not in this figure.
    EXPECT_EQ(written, 2 + 2 + 3 + 4 + 6);

    // The sums per item and warehouse, read back by isql-fb / python3-dbfread, equal the old
    // quantities and costs read from the old file by python3-dbfread.
    QHash<int, QString> oldItem{{i1, "001/01"}, {i2, "002/01"}, {i3, "001/02"}, {i4, "001/03"}};
    // The new ids are turned back into old codes, so that the sums can be compared with the old
    // file. An id not found here stands for the unknown item "999/01" or the unknown warehouse
    // "07", the codes the old balances carry.
    QHash<int, QString> oldWarehouse{{w1, "01"}, {w2, "02"}};
    QMap<QString, QPair<double, double>> sums;
    // StoredRows gives the whole table, so rows that are not from this run are passed over.
    for (const QString& r : StoredRows(*this, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {"ID_", "IDNOM_", "IDSCLAD_", "BCOL_", "BSUMSEB_"})) {
        const QStringList c = r.split(QLatin1Char('|'));
        if (!balances.contains(c[0].toInt()))
            continue;
        const QString item = oldItem.value(c[1].toInt(), QStringLiteral("999/01"));
        const QString key = item + QLatin1Char('/') + oldWarehouse.value(c[2].toInt(), QStringLiteral("07"));
        // Balances of the same item and warehouse are added together, since the old sums are also
        // taken per such pair.
        sums[key].first += c[3].toDouble();
        sums[key].second += c[4].toDouble();
    }
    QStringList stored;
    for (auto it = sums.begin(); it != sums.end(); ++it)
        stored << n.arg("%1|%2|%3").arg(it.key()).arg(it->first, 0, 'g').arg(it->second, 0, 'f', 2);
    stored.sort();
    // Limited to the two mapped accounts, because the balance on 76.3 was left out of the
    // transfer.
    EXPECT_EQ(stored, OldStockSums({QStringLiteral("10/1"), QStringLiteral("10/11")}));

    // Again: nothing new.
    int again = -1;
    // The count starts at -1, so the zero expected below has to come from the run itself.
    ASSERT_TRUE(this->Run(0, &error, true, true, &again)) << error.toStdString();
    EXPECT_EQ(again, 0);
    EXPECT_EQ(Ids(up, QStringLiteral("МАТ:DBMN0010.DBF")).size(), 6);
}

TYPED_TEST(RegisterTransfer, NomenclatureMakesItsOwnGroupWithKindsAndNoDepreciation)
{
    TUpgrade& up = *this->Upgrade;
    QString error;
    ASSERT_TRUE(this->Run(1, &error)) << error.toStdString();
    // The prefix keeps these ids apart from those of the materials, though both kinds read the
    // same files: a record brought over as a material can still come over as nomenclature.
    auto id = [&](const char* file, uint32_t rec) { return up.CopiedId(QStringLiteral("НОМ:") + QString::fromLatin1(file), rec); };
    TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"));
    ASSERT_TRUE(groups.Open());
    ASSERT_TRUE(groups.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("0002")), true));
    EXPECT_EQ(MigrationText(&groups, QStringLiteral("_DESCR_")), QStringLiteral("Склады номенклатуры"));
    EXPECT_EQ(Rows(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {id("DBSP0130.DBF", 1)}, {"CODE", "KIND"}), QStringList{"001|1"});
    // The same six balances as for the materials. "001|1.00|0.00|0.00" is expected twice because
    // two of them look alike in these columns, and one of the two is the balance that had 2200.00
    // of depreciation as a material.
    const QList<int> balances = Ids(up, QStringLiteral("НОМ:DBMN0010.DBF"));
    // The kind of item comes over; nomenclature in use carries no depreciation.
    EXPECT_EQ(Rows(QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), balances, {"SHOTCODE", "BCOL", "IDVIDNOM", "BSUMAM"}),
              Sorted({"001|10.00|2.00|0.00", "002|3.00|0.00|0.00", "001|1.00|0.00|0.00", "|2.00|0.00|0.00", "001|2.00|0.00|0.00",
                      "001|1.00|0.00|0.00"}));
    EXPECT_TRUE(this->Messages.contains(QStringLiteral("Не найдена номенклатура код \"999\"")));
}

TYPED_TEST(RegisterTransfer, FixedAssetsBecomeCardsRegisterRowsAndTheirHistoryOnce)
{
    TUpgrade& up = *this->Upgrade;
    const auto& a = this->A;
    // A card there before, of the same inventory number in another case.
    const int existing = this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("CODE_"), QStringLiteral("EX-1")},
                                                                             {QStringLiteral("DESCR_"), QStringLiteral("Карточка до переноса")},
                                                                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                             {QStringLiteral("COLPS_"), 1},
                                                                             {QStringLiteral("SUMPS_"), 10},
                                                                             {QStringLiteral("DEL_"), QStringLiteral("0")}});
    QString error;
    int written = 0;
    // The result is kept and asserted after drop is built. ASSERT_TRUE leaves the function at
    // once, and drop must already exist for its destructor to mark the card as deleted on that
    // path too.
    const bool ran = this->Run(2, &error, true, true, &written);
    // The card made by the test goes with the test.
    struct TDrop
    {
        int Id;
        ~TDrop()
        {
            // A new data set is opened, because the destructor runs at the end of the test,
            // whichever way it is left. The card is marked as deleted and not erased.
            TDnDataSet s(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
            if (s.Open() && s.LocateRecord(QStringLiteral("_ID_"), cds::Value(Id), true) && s.MarkDeleted(QStringLiteral("1"), true))
                s.ApplyUpdates(false);
        }
    } drop{existing};
    ASSERT_TRUE(ran) << error.toStdString();
    // Record numbers start anew in each old file, so the file name is part of the key, along with
    // the prefix of the assets.
    auto id = [&](const char* file, uint32_t rec) { return up.CopiedId(QStringLiteral("ОС:") + QString::fromLatin1(file), rec); };
    const int s1 = id("DBSP0110.DBF", 1), s2 = id("DBSP0110.DBF", 2);
    const int g1 = id("DBSP0100.DBF", 1), g2 = id("DBSP0100.DBF", 2);
    ASSERT_NE(s1, 0);
    ASSERT_NE(g1, 0);
    ASSERT_NE(g2, 0);
    // Subdivisions belong to the legal entity of the run, unlike warehouses, which hang under a
    // group.
    EXPECT_EQ(Rows(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {s1, s2}, {"CODE", "DESCR", "OWNER"}),
              (QStringList{QStringLiteral("1|Цех 1|%1.00").arg(this->Le), QStringLiteral("2|Заводоуправление|%1.00").arg(this->Le)}));

    // Register rows: the main table's four known rows and the archive's row of state 6.
    const QList<int> main = Ids(up, QStringLiteral("ОС:DBMN0010.DBF")), archive = Ids(up, QStringLiteral("ОС:DBAR0010.DBF"));
    ASSERT_EQ(main.size(), 4);
    ASSERT_EQ(archive.size(), 1);
    EXPECT_TRUE(this->Messages.contains(QStringLiteral("Файл DBMN0010.DBF, запись 4: подразделение \"9\" или МОЛ \"1\" не найдены - строка пропущена")));
    // Both sources together make the five rows by which the register and its history are filtered
    // below.
    const QList<int> rows = main + archive;
    const QStringList columns{"SHOTCODE", "IDSCLAD", "IDACC", "VIDUCH", "CONDITION", "IDACCZT", "IDANL1ZT", "SROKPI", "NSROKPI",
                              "ISNONAMOR", "ECOL", "SUMBS", "SUMSE", "SUMAM", "SUMNUAM", "SUMOS", "SUMNUVS", "SUMVS",
                              "DOCDATE1", "DOCCODE1", "DOCDATE2", "DOCDATE5", "DOCCODE5", "DOCDATE7", "DOCCODE7", "IDGROUP"};
    const QString cost = QStringLiteral("%1.00|0.00").arg(a.A269);
    // Only row 101 carries the cost account and analytics chosen on the tab; the other four have
    // the account A269 and no analytics.
    const QString chosen = QStringLiteral("%1.00|%2.00").arg(a.A268).arg(a.Counterparty);
    const int a0101 = TRegisterTransfer::AccountByCode(QStringLiteral("01.01"));
    // SUMOS is cost less depreciation, 1200.00 - 300.00 = 900.00 in row 100, and SUMSE is the cost
    // of one piece, 500.00 / 2 = 250.00 in row 101. The document's date and number stand in the
    // columns numbered like the condition: condition 5 fills DOCDATE5 and DOCCODE5, and condition
    // 0 fills none.
    EXPECT_EQ(Rows(QStringLiteral("РЕГИСТР.ОС"), rows, columns),
              Sorted({
                  QStringLiteral("100|%1.00|%2.00|НП|1|%3|60.00|0.00|0|1.00|1200.00|1200.00|300.00|250.00|900.00|0.00|0.00|01.02.2004|В-1||||||%4.00").arg(s1).arg(a.A019).arg(cost).arg(g1),
                  QStringLiteral("101|%1.00|%2.00|НП|5|%3|0.00|67.00|1|2.00|500.00|250.00|500.00|500.00|0.00|10.00|600.00||||01.10.2006|С-5|||0.00").arg(s2).arg(a.A019).arg(chosen),
                  QStringLiteral("102|%1.00|%2.00|НП|2|%3|240.00|0.00|0|1.00|900.00|900.00|90.00|90.00|810.00|0.00|0.00|||01.01.2006|||||%4.00").arg(s2).arg(a.A019).arg(cost).arg(g2),
                  QStringLiteral("200|%1.00|%2.00|НП|7|%3|120.00|0.00|0|1.00|300.00|300.00|300.00|300.00|0.00|0.00|0.00||||||30.06.2006|А-1|%4.00").arg(s1).arg(a.A019).arg(cost).arg(g1),
                  QStringLiteral("EX-1|%1.00|%2.00|ПН|0|%3|40.00|0.00|0|1.00|80.00|80.00|8.00|8.00|72.00|0.00|0.00||||||||0.00").arg(s1).arg(a0101).arg(cost),
              }));

    // Cards: new ones with group, kind, classifier and method; the one there before keeps its
    // attributes and gets the mark and the receipt totals.
    QList<int> cardIds{existing};
    // New cards are found through the register rows that point to them by IDNOM_, as the cards
    // have no old file of their own to look them up by.
    TDnDataSet regs(nullptr, QStringLiteral("РЕГИСТР.ОС"));
    ASSERT_TRUE(regs.Open());
    regs.First();
    while (regs.Fetch())
        if (rows.contains(MigrationInt(&regs, QStringLiteral("_ID_"))))
            cardIds << MigrationInt(&regs, QStringLiteral("_IDNOM_"));
    // Six ids but five cards: the card there before is put in at the start and comes again from
    // its register row. Had the transfer made a second card for EX-1, the rows compared below
    // would be six.
    EXPECT_EQ(cardIds.size(), 6) << QStringList([&] { QStringList l; for (int i : cardIds) l << QString::number(i); return l; }()).join(',').toStdString();
    // A lambda called on the spot, so the data set is closed again before the cards are read. A
    // missing code gives 0, which the assertion after it catches.
    const int okof = [] {
        TDnDataSet o(nullptr, QStringLiteral("СПРАВОЧНИК.ОКОФ"));
        return o.Open() && o.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("12_34_56")), true)
                   ? MigrationInt(&o, QStringLiteral("_ID_"))
                   : 0;
    }();
    ASSERT_NE(okof, 0);
    // The totals of EX-1 are 1 + 1 = 2 pieces and 10.00 + 80.00 = 90.00, so 45.00 for one; its
    // description stays and the columns it lacked stay empty.
    EXPECT_EQ(Rows(QStringLiteral("СПРАВОЧНИК.ОС"), cardIds,
                   {"CODE", "DESCR", "PARENT", "IDVIDNOM", "IDOKOF", "AMSPOSOB", "NAMSPOSOB", "NSPECKF", "IDACCNOM", "SROKPI",
                    "COLPS", "SUMPS", "SUMEDPS", "ISCOLUT", "FACTNUM", "FACTDATE"}),
              (QStringList{
                  QStringLiteral("100|Станок|%1.00|3.00|%2.00|1|1|2|%3.00|60.00|1.00|1200.00|1200.00|0|З-77|01.12.2003").arg(g1).arg(okof).arg(a.A019),
                  QStringLiteral("101|Компьютер|0.00|0.00|0.00|2|||%1.00|0.00|2.00|500.00|250.00|0||").arg(a.A019),
                  QStringLiteral("102|Пресс|%1.00|5.00|0.00|1|1|0|%2.00|240.00|1.00|900.00|900.00|0||").arg(g2).arg(a.A019),
                  QStringLiteral("200|Забор|%1.00|3.00|0.00|1|1|0|%2.00|120.00|1.00|300.00|300.00|0||").arg(g1).arg(a.A019),
                  QStringLiteral("EX-1|Карточка до переноса|0.00|0.00|0.00||||0.00|0.00|2.00|90.00|45.00|1||"),
              }));

    // The kit: once per old kit row, the archive's of state 6 only.
    EXPECT_EQ(Rows(QStringLiteral("СПРАВОЧНИК.КОМПЛЕКТАЦИЯ_ОС"), Ids(up, QStringLiteral("ОС:DBMN0180.DBF")) + Ids(up, QStringLiteral("ОС:DBAR0180.DBF")),
                   {"DESCR", "BDATE", "SUM"}),
              (QStringList{"Кабель||10.00", "Калитка||7.00", "Пульт|10.01.2004|50.00", "Чехол|01.01.2006|5.00"}));

    // One history row per register row, the day before the start, with the state's text.
    EXPECT_EQ(Rows(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), rows, {"DOCDATE", "CONDITION", "CONDDESCR", "SUMBS", "SUMAM", "DOCDATE7"},
                   QStringLiteral("CONNECT_")),
              (QStringList{"30.12.2006|0|В ЗАПАСЕ|80.00|8.00|", "30.12.2006|1|В ЭКСПЛУАТАЦИИ|1200.00|300.00|",
                           "30.12.2006|2|В КОНСЕРВАЦИИ|900.00|90.00|", "30.12.2006|5|ВЫБЫЛО|500.00|500.00|",
                           "30.12.2006|7|ЗА БАЛАНСОМ|300.00|300.00|"}));

    // Cost and depreciation per card, read back by isql-fb / python3-dbfread, equal the old ones.
    QMap<QString, QPair<double, double>> sums;
    // Read past the data layer, so that a mistake made alike in writing and reading through it
    // would still show.
    for (const QString& r : StoredRows(*this, QStringLiteral("РЕГИСТР.ОС"), {"ID_", "SHOTCODE_", "SUMBS_", "SUMAM_"})) {
        const QStringList c = r.split(QLatin1Char('|'));
        if (rows.contains(c[0].toInt())) {
            // Inventory numbers are put in upper case, since the old files may write the number of
            // the same card in another case.
            sums[c[1].toUpper()].first += c[2].toDouble();
            sums[c[1].toUpper()].second += c[3].toDouble();
        }
    }
    QStringList stored;
    for (auto it = sums.begin(); it != sums.end(); ++it)
        stored << QStringLiteral("%1|%2|%3").arg(it.key()).arg(it->first, 0, 'f', 2).arg(it->second, 0, 'f', 2);
    stored.sort();
    EXPECT_EQ(stored, OldAssetSums());

    // Again: nothing new, the card totals stay.
    int again = -1;
    ASSERT_TRUE(this->Run(2, &error, true, true, &again)) << error.toStdString();
    EXPECT_EQ(again, 0);
    // A second run that added the receipt again would give 3.00 and 170.00.
    EXPECT_EQ(Rows(QStringLiteral("СПРАВОЧНИК.ОС"), {existing}, {"COLPS", "SUMPS"}), QStringList{"2.00|90.00"});
    EXPECT_EQ(Rows(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), rows, {"CONDITION"}, QStringLiteral("CONNECT_")).size(), 5);
}

TYPED_TEST(RegisterTransfer, WhatIsMissingStopsTheRunBeforeAnythingIsWritten)
{
    TUpgrade& up = *this->Upgrade;
    // This folder exists but holds no files, which gives another error than a folder that does not
    // exist.
    QTemporaryDir empty;
    const TRegisterChoices all = RegisterChoices(this->A);
    struct TCase
    {
        int Kind;
        QString Folder;
        bool Books;
        // Spoils one thing in a full set of choices. Left empty, it changes nothing, and the error
        // then comes from the folder or from the books not copied.
        std::function<void(TRegisterChoices&)> Change;
        QString Error;
    };
    // The last two cases copy no books. The transfer then relies on ids kept from an earlier run,
    // and as there are none it stops at the first record of the first book.
    const QList<TCase> cases{
        {0, QStringLiteral("/nonexistent/registers"), true, {}, QStringLiteral("Не найдена папка регистров: \"/nonexistent/registers\".")},
        {2, empty.path(), true, {}, QStringLiteral("В папке регистров \"%1\" нет файла DBMN0010.DBF.").arg(empty.path())},
        {0, StockFolder(), true, [](TRegisterChoices& c) { c.Contract = 0; }, QStringLiteral("Не выбран договор поступления остатков.")},
        {0, StockFolder(), true, [](TRegisterChoices& c) { c.Unit = 0; }, QStringLiteral("Не выбрана единица измерения для материалов без единицы измерения.")},
        {0, StockFolder(), true, [](TRegisterChoices& c) { c.CostAnalytics[0] = 0; }, QStringLiteral("Не выбрана аналитика 1 счета затрат.")},
        {2, AssetFolder(), true, [](TRegisterChoices& c) { c.CostAccount = 0; }, QStringLiteral("Не выбран счет затрат.")},
        {0, StockFolder(), false, {}, QStringLiteral("Справочник \"Склады\" не перенесен (файл DBSP0110.DBF, запись 1). Отметьте \"Копировать справочники\".")},
        {2, AssetFolder(), false, {}, QStringLiteral("Справочник \"Подразделения НФА\" не перенесен (файл DBSP0110.DBF, запись 1). Отметьте \"Копировать справочники\".")},
    };
    for (const TCase& c : cases) {
        // A new copy for each case, so that a choice cleared by one does not stay cleared for the
        // next.
        TRegisterChoices choices = all;
        if (c.Change)
            c.Change(choices);
        // The preparation succeeds even for the missing folder: finding that out is left to the
        // transfer, whose error text is compared.
        ASSERT_TRUE(PrepareRegisterRun(up, this->A, c.Folder, this->Le));
        TRegisterOptions o;
        o.Kind = c.Kind;
        o.CopyBooks = c.Books;
        QString error;
        // Starts at -1 to show that a stopped run also sets the count, and sets it to 0.
        int written = -1;
        EXPECT_FALSE(RunRegisterTransfer(up, o, choices, error, &written));
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(written, 0) << c.Error.toStdString();
    }
    // Checked once after all cases: an id written by one of them would still be here. This relies
    // on earlier tests having removed theirs in TearDown.
    TDnDataSet map(nullptr, TUpgrade::IdMapKey);
    ASSERT_TRUE(map.Open());
    EXPECT_EQ(map.RecordCount(), 0);
}

// These functions are static and work on plain values, so the test needs no storage.
TEST(RegisterRules, DepreciationUsefulLifeAndStates)
{
    // Months by days from the first of the month of use to the first of the month after the start.
    struct TCase { double Cost; QDate Use; int Months; QDate Start; double Expected; };
    // 24 months from March 2005 give 22 full ones by 01.01.2007, 22 * 100 = 2200, while with 12
    // months the result stops at the cost, 2400. The 28 days of February 2006 do not make a month
    // and give 0; the 31 days of January give one, 1200 / 12 = 100. Use after the start, a life of
    // 0 months and an invalid date all give 0.
    for (const TCase& c : {TCase{2400, QDate(2005, 3, 15), 24, QDate(2006, 12, 31), 2200},
                           TCase{2400, QDate(2005, 3, 15), 12, QDate(2006, 12, 31), 2400},
                           TCase{1200, QDate(2006, 2, 10), 12, QDate(2006, 2, 28), 0},
                           TCase{1200, QDate(2006, 1, 10), 12, QDate(2006, 1, 31), 100},
                           TCase{1200, QDate(2007, 1, 10), 12, QDate(2006, 12, 31), 0},
                           TCase{1200, QDate(2005, 1, 10), 0, QDate(2006, 12, 31), 0},
                           TCase{1200, QDate(), 12, QDate(2006, 12, 31), 0}})
        EXPECT_DOUBLE_EQ(TStockTransfer::Depreciation(c.Cost, c.Use, c.Months, c.Start), c.Expected) << c.Use.toString().toStdString();
    // Years become months, 10 * 12 = 120, and a second argument of 2 halves them to 60. A second
    // argument of 0 leaves them undivided.
    EXPECT_EQ(TAssetTransfer::UsefulLife(10, 0), 120);
    EXPECT_EQ(TAssetTransfer::UsefulLife(10, 2), 60);
    EXPECT_EQ(TAssetTransfer::UsefulLife(0, 2), 0);
    // Pairs of old state and new condition. The old states 3 and 4 fall together into 0, the old 6
    // becomes 7, and a state outside 1 to 6 gives -1, which has to stay distinct from the valid
    // condition 0.
    const int states[][2] = {{1, 1}, {2, 2}, {3, 0}, {4, 0}, {5, 5}, {6, 7}, {0, -1}, {7, -1}};
    for (const auto& s : states)
        EXPECT_EQ(TAssetTransfer::ConditionOf(s[0]), s[1]) << s[0];
    // The argument is the new condition, so 7 here is what the old state 6 turns into. An unknown
    // condition gives an empty text.
    EXPECT_EQ(TAssetTransfer::ConditionText(7), QStringLiteral("ЗА БАЛАНСОМ"));
    EXPECT_EQ(TAssetTransfer::ConditionText(8), QString());
    // One flag serves both calls on purpose: it is still true when the second begins, so that call
    // has to reset it. "╬" has no place in windows-1251 and becomes "?", while "№" has one and
    // stays.
    bool changed = false;
    EXPECT_EQ(TRegisterTransfer::StorableText(QStringLiteral("Цех ╬ 1"), &changed), QStringLiteral("Цех ? 1"));
    EXPECT_TRUE(changed);
    EXPECT_EQ(TRegisterTransfer::StorableText(QStringLiteral("Цех №1"), &changed), QStringLiteral("Цех №1"));
    EXPECT_FALSE(changed);
}
