/*
 * Reads accounting options and whole reference books, and holds the small conversions that go with
 * them. Load fills the option flags and catalogue ids, while Book reads a table on first use and
 * keeps both its rows by id and a parent-to-children index. Item, IsGroup and ElementsUnder answer
 * from that cache, so later changes in the tables are not seen by the same object. The free
 * functions below turn ids, exceptions and amounts into the forms the settlement code uses.
 */
#include "engine/settlements/uSettlementBooks.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"

namespace {

QString Text(cds::ClientDataSet* c, const char* name)
{
    cds::Field* f = c->FindField(QString::fromLatin1(name));
    return f ? f->AsValue().toString().trimmed() : QString();
}

int Id(cds::ClientDataSet* c, const char* name)
{
    cds::Field* f = c->FindField(QString::fromLatin1(name));
    return f ? RefIdOf(f->AsValue()) : 0;
}

}  // namespace

int FieldId(const cds::Field* field)
{
    return field ? RefIdOf(field->AsValue()) : 0;
}

QString ExceptionText(std::exception_ptr error)
{
    // The pointer must hold an exception, since rethrowing a null one is undefined. The data
    // layer's error is caught first so that its own message is used, and anything not derived from
    // std::exception gets a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const cds::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

QString BracketList(const QList<int>& ids)
{
    QString text;
    for (int id : ids)
        text += QLatin1Char('[') + QString::number(id) + QLatin1Char(']');
    return text;
}

void TSettlementBooks::Load()
{
    TDnDataContext* ctx = DnDataContext();
    // Without a data context each option reads as empty, which leaves the flags false and the
    // default currency 0.
    auto option = [ctx](const char* key) { return ctx ? ctx->GeneralOption(QString::fromLatin1(key)).trimmed() : QString(); };
    BudgetMode = option("_ISBUDJET_") == QLatin1String("1");
    DefaultCurrency = option("_IDCUR_").toInt();
    SectorsOn = option("_ISUA_") == QLatin1String("1");
    CurrenciesOn = option("_ISCUR_") == QLatin1String("1");
    CounterpartyKind = CatalogueId(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    TaxKind = CatalogueId(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"));
    ContractKind = CatalogueId(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
}

int TSettlementBooks::CatalogueId(const QString& tableKey)
{
    TDnDataSet catalogue(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
    if (!catalogue.IsReady)
        return 0;
    catalogue.AddCondition(QStringLiteral("KIND_ = ") + SqlText::Quote(tableKey), true);
    if (!catalogue.Open() || catalogue.RecordCount() == 0)
        return 0;
    catalogue.First();
    return RefIdOf(catalogue.GetFieldValue(QStringLiteral("_ID_")));
}

const QHash<int, TSettlementBookItem>& TSettlementBooks::Book(const QString& tableKey)
{
    auto it = FBooks.find(tableKey);
    if (it != FBooks.end())
        return *it;
    // The entry is created before the table is opened, so a book that fails to open stays cached
    // as empty and is not tried again.
    QHash<int, TSettlementBookItem>& rows = FBooks[tableKey];
    QHash<int, QList<int>>& children = FChildren[tableKey];
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady || !set.Open())
        return rows;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        // Deleted rows enter neither the rows nor the children index, so a walk from a higher
        // group does not reach what lies under a deleted group.
        if (Text(c, "DEL_") == QLatin1String("1"))
            continue;
        TSettlementBookItem item;
        item.Id = Id(c, "ID_");
        item.Parent = Id(c, "PARENT_");
        item.Owner = Id(c, "OWNER_");
        // Only "0" marks a group; an empty or missing column counts as an element.
        item.Element = Text(c, "ELEMENT_") != QLatin1String("0");
        // The presence of the column decides, not its content: an empty DEBST_ does not fall back
        // to CODE_. The account below is chosen the same way.
        item.Code = c->FindField(QStringLiteral("DEBST_")) ? Text(c, "DEBST_") : Text(c, "CODE_");
        item.Descr = Text(c, "DESCR_");
        item.Kind = Text(c, "KIND_");
        item.Account = c->FindField(QStringLiteral("IDACCNN_")) ? Id(c, "IDACCNN_") : Id(c, "IDDEBET_");
        rows.insert(item.Id, item);
        children[item.Parent].append(item.Id);
    }
    return rows;
}

const TSettlementBookItem* TSettlementBooks::Item(const QString& tableKey, int id)
{
    const QHash<int, TSettlementBookItem>& rows = Book(tableKey);
    auto it = rows.constFind(id);
    return it == rows.constEnd() ? nullptr : &*it;
}

bool TSettlementBooks::IsGroup(const QString& tableKey, int id)
{
    const TSettlementBookItem* item = Item(tableKey, id);
    return item && !item->Element;
}

QList<int> TSettlementBooks::ElementsUnder(const QString& tableKey, int id)
{
    QList<int> result;
    const TSettlementBookItem* item = Item(tableKey, id);
    // An id absent from the book is returned as itself too, so the result is not empty for it; a
    // group without elements does give an empty list.
    if (!item || item->Element) {
        result << id;
        return result;
    }
    const QHash<int, QList<int>>& children = FChildren[tableKey];
    QList<int> pending{id};
    QHash<int, bool> seen;
    while (!pending.isEmpty()) {
        const int next = pending.takeFirst();
        // Groups already visited are skipped, so the walk ends even if the parent links form a
        // loop.
        if (seen.contains(next))
            continue;
        seen.insert(next, true);
        for (int child : children.value(next)) {
            const TSettlementBookItem* c = Item(tableKey, child);
            if (!c)
                continue;
            if (c->Element)
                result << child;
            else
                pending << child;
        }
    }
    return result;
}

qint64 RoundToKopecks(qint64 v)
{
    // Integer division drops the remainder, so the half is added to the absolute value and the
    // sign restored afterwards: 12350 becomes 12400, 12349 becomes 12300, and -12350 becomes
    // -12400.
    const qint64 sign = v < 0 ? -1 : 1;
    const qint64 a = v < 0 ? -v : v;
    return sign * (((a + 50) / 100) * 100);
}

QString GroupedAmountText(qint64 tenThousandths)
{
    // Dividing the rounded ten-thousandths by 100 is exact and gives kopecks: 12350 rounds to
    // 12400 and is passed on as 124.
    return GroupedKopecksText(RoundToKopecks(tenThousandths) / 100);
}
