/*
 * Loads the reference books of a stock report into hashes keyed by id and answers lookups from
 * them. The constructor does the loading through Read, so later lookups go to the hashes and not
 * to the tables; only account codes come from AccountCodeById. Items form a tree through their
 * parent ids, which the path and selection methods climb from the item upwards. Id 0 stands for no
 * reference throughout.
 */
#include "reports/stockreports/uStockBooks.h"

#include "reports/stockreports/uStockFormControls.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include <algorithm>

TStockBooks::TStockBooks(bool goods)
    : TStockBooks(goods ? QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА") : QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"))
{
}

TStockBooks::TStockBooks(const QString& itemBook)
{
    Read(itemBook, FItems);
    Read(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), FWarehouses);
    Read(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), FPersons, &FPersonOwner);
    Read(QStringLiteral("СПРАВОЧНИК.КБК"), FKbk);
}

// A table that is invalid or does not open leaves its hash empty, so later lookups in it find
// nothing. If an id occurs twice, the later row replaces the earlier one.
void TStockBooks::Read(const QString& tableKey, QHash<int, TElement>& into, QHash<int, int>* owners)
{
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsValid())
        return;
    // Every column is read: the books are small and a column list would depend on the storage.
    if (!set.Open())
        return;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    // Not every book has these columns, so their presence is tested once before the loop; where
    // one is absent the element keeps 0.
    const bool hasUnit = c->FindField(QStringLiteral("IDEIZM_")) != nullptr;
    const bool hasOffBalance = c->FindField(QStringLiteral("IDACCZB_")) != nullptr;
    const bool hasWarehouse = owners && c->FindField(QStringLiteral("IDSCLAD_")) != nullptr;
    for (c->First(); !c->Eof(); c->Next()) {
        TElement e;
        e.Code = StockText(set, "_CODE_");
        e.Descr = StockText(set, "_DESCR_");
        e.Parent = RefIdOf(set.GetFieldValue(QStringLiteral("_PARENT_")));
        e.Group = StockText(set, "_ELEMENT_") == QStringLiteral("0");
        if (hasUnit)
            e.Unit = RefIdOf(set.GetFieldValue(QStringLiteral("_IDEIZM_")));
        if (hasOffBalance)
            e.OffBalanceAccount = RefIdOf(set.GetFieldValue(QStringLiteral("_IDACCZB_")));
        const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
        into.insert(id, e);
        if (owners) {
            // A person belongs to the warehouse that owns it, or to the one it names.
            int owner = RefIdOf(set.GetFieldValue(QStringLiteral("_OWNER_")));
            // The named warehouse counts only when the row has no owner: owner 5 with warehouse 8
            // gives 5, owner 0 with warehouse 8 gives 8.
            if (owner == 0 && hasWarehouse)
                owner = RefIdOf(set.GetFieldValue(QStringLiteral("_IDSCLAD_")));
            owners->insert(id, owner);
        }
    }
}

// The pointer leads into FItems, which is filled only during construction, so it holds for as long
// as this object lives.
const TStockBooks::TElement* TStockBooks::Item(int id) const
{
    const auto it = FItems.constFind(id);
    return id == 0 || it == FItems.constEnd() ? nullptr : &*it;
}

int TStockBooks::ItemParent(int id) const
{
    const TElement* e = Item(id);
    return e ? e->Parent : 0;
}

QString TStockBooks::FullItemNumber(int id) const
{
    const TElement* e = Item(id);
    if (!e)
        return QString();
    // The path grows at the front while the walk climbs: item 07 in group 02 in group 01 goes from
    // 07 to 02\07 to 01\02\07.
    QString path = e->Code;
    QList<int> seen{id};
    for (const TElement* p = Item(e->Parent); p; p = Item(p->Parent)) {
        path = p->Code + QLatin1Char('\\') + path;
        // A book whose tree loops ends the walk where it started again.
        if (seen.contains(p->Parent))
            break;
        seen.append(p->Parent);
    }
    return path;
}

bool TStockBooks::IsItemInSelection(int id, int chosen) const
{
    if (chosen == 0)
        return true;
    // The step limit ends the climb if parents form a loop. The id is compared before it is looked
    // up, so a chosen id matches itself even if the book lacks it.
    int steps = 0;
    for (int current = id; current != 0 && steps < 256; ++steps) {
        if (current == chosen)
            return true;
        const TElement* e = Item(current);
        if (!e)
            return false;
        current = e->Parent;
    }
    return false;
}

QString TStockBooks::ItemNumber(int id) const
{
    const TElement* e = Item(id);
    if (!e)
        return QString();
    return e->Group ? QStringLiteral("Группа ") + e->Code : e->Code;
}

QString TStockBooks::LookupText(int id, const QString& kind, const QString& column) const
{
    if (id == 0)
        return QString();
    const QString k = kind.toUpper();
    if (k == QStringLiteral("ACCOUNT"))
        return column == QStringLiteral("CODE_") ? AccountCodeById(id) : QString();
    // Item codes must branch off before the general lookup below, which would return a group's
    // code without its prefix.
    if (k == QStringLiteral("NOM") && column == QStringLiteral("CODE_"))
        return ItemNumber(id);
    const QHash<int, TElement>* book = k == QStringLiteral("NOM")     ? &FItems
                                       : k == QStringLiteral("SCLAD") ? &FWarehouses
                                       : k == QStringLiteral("MOL")   ? &FPersons
                                       : k == QStringLiteral("KBK")   ? &FKbk
                                                                      : nullptr;
    if (!book)
        return QString();
    const auto it = book->constFind(id);
    if (it == book->constEnd())
        return QString();
    // Any column other than CODE_ yields the description. The column is compared case-sensitively,
    // unlike the kind.
    return column == QStringLiteral("CODE_") ? it->Code : it->Descr;
}

QList<int> TStockBooks::PersonsInRange(int warehouse, const QString& first, const QString& last) const
{
    // Pairs sort by code and then by id, which fixes the order of persons with equal codes. As
    // codes compare as text, 10 lies between 1 and 9.
    QList<std::pair<QString, int>> persons;
    for (auto it = FPersons.constBegin(); it != FPersons.constEnd(); ++it)
        if (FPersonOwner.value(it.key()) == warehouse && it->Code >= first && it->Code <= last)
            persons.append({it->Code, it.key()});
    std::sort(persons.begin(), persons.end());
    QList<int> ids;
    for (const auto& p : persons)
        ids.append(p.second);
    return ids;
}
