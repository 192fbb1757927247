/*
 * Reads rows of open data sets by plain column name, turns a set of ids into a condition text, and
 * keeps a whole book at hand for lookups by id. The column readers act on whatever row the set
 * stands on, so the caller positions the cursor first. TCostBook opens its set once and remembers
 * a record id per element; each later lookup moves that set's cursor instead of querying again.
 */
#include "engine/closing/uCostTables.h"

#include "core/data/uDataLayerCommon.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "shell/console/uNumericInput.h"

#include <algorithm>

namespace CostTables {

namespace {

QString Key(const QString& column)
{
    return QLatin1Char('_') + column + QLatin1Char('_');
}

}  // namespace

int IdIn(TDnDataSet* set, const QString& column)
{
    return RefIdOf(set->GetFieldValue(Key(column)));
}

double NumIn(TDnDataSet* set, const QString& column)
{
    const cds::Value v = set->GetFieldValue(Key(column));
    return v.isNumber() ? v.toDouble() : v.toString().trimmed().toDouble();
}

QString TextIn(TDnDataSet* set, const QString& column)
{
    return DataLayer::ValueText(set->GetFieldValue(Key(column))).trimmed();
}

double Round2(double value)
{
    return RoundByFactor(100, value);
}

QString AmountText(double value)
{
    return FormatNumberWithSeparators(value, 2, QLatin1Char('.'), QLatin1Char(' '));
}

QString IdsCondition(const QString& column, const QSet<int>& ids)
{
    if (ids.isEmpty())
        return QStringLiteral("(%1 = -1)").arg(column);
    // QSet has no fixed order; sorting makes equal sets give the same text.
    QList<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList lists, list;
    for (int id : sorted) {
        list << QString::number(id);
        // 2500 ids become three lists of 1000, 1000 and 500; the last, shorter one is added after
        // the loop.
        if (list.size() == 1000) {
            lists << QStringLiteral("(%1 in (%2))").arg(column, list.join(QLatin1Char(',')));
            list.clear();
        }
    }
    if (!list.isEmpty())
        lists << QStringLiteral("(%1 in (%2))").arg(column, list.join(QLatin1Char(',')));
    return QLatin1Char('(') + lists.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

void EmptyTable(TDnDataSet* s)
{
    cds::ClientDataSet* c = s->ctClientDataSet1;
    c->SetFiltered(false);
    c->First();
    // Delete brings the next row under the cursor, so the loop has no Next.
    while (!c->Eof())
        c->Delete();
}

void ShowProgress(const std::function<void(const QString&)>& progress, const QString& caption, int number, int count)
{
    // The division is done in double, as int would give 0 until the last row; the percent is cut,
    // so 2 of 3 shows 66%.
    if (progress && count > 0)
        progress(caption + QString::number(int(double(number) / count * 100)) + QLatin1Char('%'));
}

int IndirectSibling(const TAccount& account, TTotalsChart& chart, int accountId, int& readAccount)
{
    readAccount = accountId;
    if (!chart.Loaded())
        chart.Load();
    const TTotalsChartAccount* k = chart.Find(accountId);
    if (!k || !account.IsTaxAccounting || !account.Description.toUpper().contains(QStringLiteral("ПРЯМЫЕ")))
        return 0;
    TDnDataSet accounts(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"));
    accounts.AddCondition(accounts.IdTerm(QStringLiteral("PARENT_"), k->ParentId), true);
    if (!accounts.Open())
        return 0;
    for (accounts.First(); !accounts.ctClientDataSet1->Eof(); accounts.Next())
        if (TextIn(&accounts, QStringLiteral("DESCR")).toLower().startsWith(QStringLiteral("косвенные"))
            && IdIn(&accounts, QStringLiteral("ID")) != accountId) {
            // The first matching row wins. The parent is given out only here; the other returns
            // leave readAccount equal to accountId.
            readAccount = k->ParentId;
            return IdIn(&accounts, QStringLiteral("ID"));
        }
    return 0;
}

}  // namespace CostTables

TCostBook::TCostBook(const QString& key, const QString& condition) : FSet(nullptr, key)
{
    if (!condition.isEmpty())
        FSet.AddCondition(condition, true);
    if (!FSet.Open())
        return;
    cds::ClientDataSet* c = FSet.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        FRows.insert(CostTables::IdIn(&FSet, QStringLiteral("ID")), c->CurrentRecordId());
}

cds::Value TCostBook::Value(int id, const char* column)
{
    const auto f = FRows.constFind(id);
    if (f == FRows.constEnd())
        return cds::Value();
    // Moves the cursor of the set that Set() gives out, so a loop over that set loses its place.
    // The column name brings its own trailing underscore, as only the leading one is added.
    FSet.ctClientDataSet1->GotoBookmark(cds::Bookmark{f.value()});
    return FSet.GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column));
}
