/*
 * Gathers stock movements into the item and group rows of the movement reports. Add is called for
 * each movement: ItemRow finds or creates its row, GroupRow does the same for the item's parent
 * group, and both rows receive the quantity and sums. Rows are found again through FFound, by a
 * text key made of the fields that must agree in the chosen detail. AveragePass belongs after the
 * last Add, because it derives unit prices from the finished totals.
 */
#include "reports/stockreports/uStockMovementRows.h"

#include "reports/stockreports/uStockBooks.h"

namespace {

// The control character between the parts keeps neighbours apart: "1" and "23" do not give the
// same key as "12" and "3".
QString Key(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QChar(0x1f));
}

QString N(int v)
{
    return QString::number(v);
}

// A fixed six decimals makes prices that differ only by floating-point noise fall into the same
// row.
QString D(double v)
{
    return QString::number(v, 'f', 6);
}

QString Day(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

}  // namespace

// The order is binding: MovementDetailOf casts a text's index here straight to TMovementDetail, so
// the two must be changed together.
const QStringList& MovementDetailTexts()
{
    static const QStringList texts = {QStringLiteral("По номенклатуре"), QStringLiteral("В разрезе дней"),
                                      QStringLiteral("Аналитическая"),   QStringLiteral("В разрезе корр. счетов"),
                                      QStringLiteral("Сводная"),         QStringLiteral("Анализ прибыли")};
    return texts;
}

TMovementDetail MovementDetailOf(const QString& text)
{
    const int i = MovementDetailTexts().indexOf(text);
    return i < 0 ? TMovementDetail::None : static_cast<TMovementDetail>(i);
}

QString MovementReportKey(TMovementDetail detail)
{
    switch (detail) {
    case TMovementDetail::ByItem:
        return QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_НОМЕНКЛАТУРЕ");
    case TMovementDetail::ByDay:
        // The template's key is spelt with a full stop.
        return QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ.ДВИЖЕНИЯ_ПО_ДАТАМ");
    case TMovementDetail::Profit:
        return QStringLiteral("ОТЧЕТ.АНАЛИЗ_ПРИБЫЛИ");
    default:
        return QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ДВИЖЕНИЯ_ПО_АНАЛИТИКЕ");
    }
}

TStockMovementRows::TStockMovementRows(const TMovementOptions& options, const TStockBooks& books) : O(options), B(books) {}

// The reference points into the hash and may be invalidated by the next insertion; SetItemTexts
// copies the texts out at once.
const TStockMovementRows::TItemTexts& TStockMovementRows::ItemTexts(int item)
{
    auto it = FItems.find(item);
    if (it != FItems.end())
        return *it;
    TItemTexts t;
    t.Name = B.LookupText(item, QStringLiteral("NOM"), QStringLiteral("DESCR_"));
    t.Number = B.ItemNumber(item);
    t.FullNumber = B.FullItemNumber(item);
    if (const TStockBooks::TElement* e = B.Item(item))
        t.Unit = e->Unit;
    return *FItems.insert(item, t);
}

void TStockMovementRows::SetItemTexts(TMovementRow& row, int item)
{
    const TItemTexts& texts = ItemTexts(item);
    row.Name = texts.Name;
    row.Number = texts.Number;
    row.FullNumber = texts.FullNumber;
    row.Unit = texts.Unit;
}

// The key is the id alone, so each kind needs its own cache; an account and a warehouse with the
// same id would otherwise share a text. Accounts show their code, other kinds their name.
QString TStockMovementRows::Cached(QHash<int, QString>& cache, int id, const QString& kind)
{
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.insert(id, B.LookupText(id, kind, kind == QStringLiteral("ACCOUNT") ? QStringLiteral("CODE_") : QStringLiteral("DESCR_")));
    return *it;
}

void TStockMovementRows::Add(const TMovementFacts& m)
{
    const int item = ItemRow(m);
    // A copy, because GroupRow may append to FRows and move its elements. For the same reason rows
    // are passed around by index.
    const TMovementRow row = FRows[item];
    const int group = GroupRow(row);
    for (int i : {item, group}) {
        if (i < 0)
            continue;
        FRows[i].Quantity += m.Quantity;
        FRows[i].Sum += m.Sum;
        FRows[i].SumSc += m.SumSc;
    }
}

// A price or cost that is to be averaged is set to 0 before the key is built, so movements
// differing only in it share a row. In Summary with SamePrice, 2 pieces for 20 and 3 for 36 meet
// in one row of 5 and 56, which AveragePass prices at 11.2.
int TStockMovementRows::ItemRow(const TMovementFacts& m)
{
    double price = m.Price, cost = m.Cost;
    if (O.Detail != TMovementDetail::Profit)
        cost = 0;
    if (O.Detail == TMovementDetail::Profit && O.SameCost)
        cost = 0;
    if (O.Detail == TMovementDetail::Profit && O.SameSalePrice)
        price = 0;
    if (O.Detail == TMovementDetail::Summary && O.SamePrice)
        price = 0;
    const bool detailed = Detailed();
    const int doc = detailed ? m.Doc : 0;
    const int accKs = detailed ? m.AccKs : 0;
    const QString kag = detailed ? m.Kag : QString();
    // In the detailed modes a row carries its movement's date and so is never found again.
    const QString key = Key({N(m.Warehouse), N(m.Person), N(m.Item), N(m.Account), N(m.Kbk), m.Batch, N(doc), N(accKs), kag,
                             D(price), D(cost), m.Gtd, QString()});
    if (!detailed) {
        if (const auto it = FFound.constFind(key); it != FFound.constEnd())
            return *it;
    }
    TMovementRow r;
    r.Warehouse = m.Warehouse;
    r.Person = m.Person;
    r.Item = m.Item;
    r.Account = m.Account;
    r.Kbk = m.Kbk;
    r.CodeAccount = Cached(FAccounts, m.Account, QStringLiteral("ACCOUNT"));
    r.GroupName = Cached(FGroups, m.ItemGroup, QStringLiteral("NOM"));
    SetItemTexts(r, m.Item);
    r.CodeWarehouse = Cached(FWarehouses, m.Warehouse, QStringLiteral("SCLAD"));
    r.CodePerson = Cached(FPersons, m.Person, QStringLiteral("MOL"));
    r.Batch = m.Batch;
    r.Price = price;
    r.Cost = cost;
    r.Gtd = m.Gtd;
    r.Country = m.Country;
    if (detailed) {
        r.Doc = m.Doc;
        r.DocDate = m.DocDate;
        r.DocNum = m.DocNum;
        r.AccKs = m.AccKs;
        r.CodeAccKs = Cached(FAccounts, m.AccKs, QStringLiteral("ACCOUNT"));
        r.KagId = m.KagId;
        r.Kag = m.Kag;
    }
    FRows.push_back(r);
    if (!detailed || !r.DocDate.isValid())
        FFound.insert(key, int(FRows.size()) - 1);
    return int(FRows.size()) - 1;
}

// Only the immediate parent gets a row; an item without one returns -1, which Add skips. Batch,
// document, price and cost stay out of the key, so one group row sums over them. By day the date
// joins the key, giving a group row per day.
int TStockMovementRows::GroupRow(const TMovementRow& item)
{
    const int group = B.ItemParent(item.Item);
    if (group == 0)
        return -1;
    const bool analytic = Analytic();
    const bool byDay = O.Detail == TMovementDetail::ByDay;
    const int accKs = analytic ? item.AccKs : 0;
    const QString kag = analytic ? item.Kag : QString();
    const QDate date = byDay ? item.DocDate : QDate();
    const QString key = Key({N(item.Warehouse), N(item.Person), N(group), N(item.Account), N(item.Kbk), QString(), N(0), N(accKs), kag,
                             D(0), D(0), QString(), Day(date)});
    if (const auto it = FFound.constFind(key); it != FFound.constEnd())
        return *it;
    TMovementRow r;
    r.Group = true;
    r.Warehouse = item.Warehouse;
    r.CodeWarehouse = item.CodeWarehouse;
    r.Person = item.Person;
    r.CodePerson = item.CodePerson;
    r.Item = group;
    SetItemTexts(r, group);
    r.Account = item.Account;
    r.CodeAccount = item.CodeAccount;
    r.Kbk = item.Kbk;
    r.DocDate = date;
    if (analytic) {
        r.AccKs = item.AccKs;
        r.CodeAccKs = item.CodeAccKs;
        r.Kag = item.Kag;
    }
    FRows.push_back(r);
    FFound.insert(key, int(FRows.size()) - 1);
    return int(FRows.size()) - 1;
}

// Group rows are averaged along with item rows. When progress returns false, the rows already
// passed keep their averages and the rest stay at 0, so the result is incomplete.
bool TStockMovementRows::AveragePass(const std::function<bool(int, int)>& progress)
{
    const bool summary = O.Detail == TMovementDetail::Summary && O.SamePrice;
    const bool profit = O.Detail == TMovementDetail::Profit && (O.SameCost || O.SameSalePrice);
    if (!summary && !profit)
        return true;
    const int count = int(FRows.size());
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i + 1, count))
            return false;
        TMovementRow& r = FRows[i];
        // A row whose quantities cancel out has no unit price; skipping it avoids a division by
        // zero and leaves the averaged field at 0.
        if (r.Quantity == 0)
            continue;
        if (summary || (profit && O.SameSalePrice))
            r.Price = r.Sum / r.Quantity;
        if (profit && O.SameCost)
            r.Cost = r.SumSc / r.Quantity;
    }
    return true;
}
