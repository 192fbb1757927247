#pragma once
// The registers configuration of the register tests with the work tables of the register windows'
// filter rows, and helpers that make item books, cards and movements.

#include "tRegisterFixture.h"

#include "core/util/uMessageBox.h"

#include <QList>
#include <QMap>

namespace tRegForms {

using tRegisterFixture::TValues;

inline const QString kMaterials = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ");
inline const QString kGoods = QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
inline const QString kAssets = QStringLiteral("РЕГИСТР.ОС");

template <bool Dbf>
class TRegFormsSuite : public tRegisterFixture::TRegisterSuite<Dbf>
{
protected:
    using Base = tRegisterFixture::TRegisterSuite<Dbf>;
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        if (Base::Db->Failure.isEmpty() && !Base::Db->Host->CreateDictionaryTables(WorkTables() + LookupBooks()))
            Base::Db->Failure = Base::Db->Host->Error;
    }
    void SetUp() override
    {
        Base::SetUp();
        ClearWorkTables();
        // A message nobody expects is a failure, never a box waiting for a click.
        Boxes = std::make_unique<TScriptedMessageBoxes>();
    }
    void TearDown() override { Boxes.reset(); }
    std::unique_ptr<TScriptedMessageBoxes> Boxes;
    static QStringList WorkTables()
    {
        return {QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_МАТЕРИАЛЫ"), QStringLiteral("РАБОЧАЯ.ФИЛЬТР_РЕГИСТР_ОС"),
                QStringLiteral("ЖУРНАЛ.ПРОТОКОЛ_ДЕЙСТВИЙ")};
    }
    // The books behind the lookup columns of the stock registers.
    static QStringList LookupBooks()
    {
        return {QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("СПРАВОЧНИК.КБК"),
                QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"),
                QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ")};
    }
    static void ClearWorkTables();

public:
    tRegisterFixture::TRegisterDb* Db() const { return Base::Db; }
    // An element or group of an item book; its id.
    int Item(const QString& book, bool group, int parent, const QString& name)
    {
        return Base::Db->Insert(book, {{QStringLiteral("ELEMENT"), cds::Value(group ? QStringLiteral("0") : QStringLiteral("1"))},
                                       {QStringLiteral("PARENT"), cds::Value(parent)},
                                       {QStringLiteral("DESCR"), cds::Value(name)},
                                       {QStringLiteral("CODE"), cds::Value(name)}});
    }
    // A card of a register with its columns; its id.
    int Card(const QString& reg, const TValues& values) { return Base::Db->Insert(reg, values); }
    // A materials movement: adding or taking a quantity at a date.
    void Move(const QString& reg, int card, const QDate& date, bool credit, double qty, double cost)
    {
        Base::Db->Insert(reg + QStringLiteral("_ОБОРОТЫ"),
                         {{QStringLiteral("CONNECT"), cds::Value(card)},
                          {QStringLiteral("DOCDATE"), cds::Value(date)},
                          {QStringLiteral("ISCREDIT"), cds::Value(credit ? QStringLiteral("1") : QStringLiteral("0"))},
                          {QStringLiteral("ISCORR"), cds::Value(QStringLiteral("0"))},
                          {credit ? QStringLiteral("CREDCOL") : QStringLiteral("DEBCOL"), cds::Value(qty)},
                          {QStringLiteral("SUMSEB"), cds::Value(cost)},
                          {QStringLiteral("SNUSEB"), cds::Value(cost)}});
    }
};

void ClearTables(const QStringList& keys);
// Deletes the rows of a table with those ids.
void DeleteRows(const QString& tableKey, const QList<int>& ids);

template <bool Dbf>
void TRegFormsSuite<Dbf>::ClearWorkTables()
{
    ClearTables(WorkTables());
}

// Books the configuration's catalogue knows for one test (their frames then open them): rows of
// "СПРАВОЧНИК.СПРАВОЧНИКИ", removed again at the end.
class TCatalogueBooks
{
public:
    TCatalogueBooks(tRegisterFixture::TRegisterDb* db, const QStringList& kinds);
    ~TCatalogueBooks();
    int Id(const QString& kind) const { return FIds.value(kind); }

private:
    tRegisterFixture::TRegisterDb* FDb;
    QMap<QString, int> FIds;
};

// Lets posted events and short timers run.
void Settle();

// The ids of the rows a data set shows, in its order.
QList<int> ShownIds(TDnDataSet* set);

using Suites = ::testing::Types<TRegFormsSuite<false>, TRegFormsSuite<true>>;

}  // namespace tRegForms
