/*
 * Carries one user's settlement selection between a calling document, the stored filter record and
 * a bookkeeping totals query. The selection lives in Filter, which is loaded and saved under the
 * current register type and user. SelectTotals turns it into query parameters and needs Books
 * loaded beforehand, because the budget mode and the default currency decide which analytic and
 * row type are asked for.
 */
#include "engine/settlements/uSettlementAggregate.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"

TSettlementAggregate::TSettlementAggregate(QObject* owner, const QString& tableKey, const QString& windowName,
                                           const QString& filterTable)
    : TCustomAggregate(nullptr), FFilterTable(filterTable)
{
    TableKey = tableKey;
    WindowName = windowName;
    ConnectId = -1;
    if (owner && owner->isWidgetType())
        CallerWindow = owner;
    if (TDnDataContext* ctx = DnDataContext())
        UserId = ctx->CurrentUserId();
    Valid = DnDataContext() != nullptr;
}

bool TSettlementAggregate::LoadFilter()
{
    // The type goes in first because the record is looked up by it together with the user.
    Filter.FltrType = FltrType;
    return Filter.Load(FFilterTable, UserId);
}

bool TSettlementAggregate::SaveFilter()
{
    Filter.FltrType = FltrType;
    return Filter.Save(FFilterTable, UserId);
}

void TSettlementAggregate::TakeCallerParameters()
{
    Filter.IdUrl = IdUrl;
    Filter.IdUa = IdUa;
    Filter.IdKbk = IdKbk;
    Filter.IFin = IFin;
    Filter.IdKag = IdKag;
    Filter.IdDog = IdDog;
    Filter.IdCur = IdCur;
    Filter.IdAcc = IdAcc;
    // A caller that names an account switches the selection to that single account; zero leaves
    // the checked accounts in force.
    Filter.IsFltrAcc = IdAcc != 0;
    Filter.BDate = BDate;
    Filter.EDate = EDate;
}

void TSettlementAggregate::ResetFilter()
{
    // The account choice is not touched here, so it is saved again as it stands.
    Filter.IdUrl = Filter.IdKbk = Filter.IdKag = Filter.IdDog = 0;
    Filter.IdUa = Filter.IdCur = 0;
    Filter.IFin.clear();
    Filter.BDate = QDate();
    Filter.EDate = QDate::currentDate();
    SaveFilter();
}

void TSettlementAggregate::SelectTotals(TBookkeepingTotals& totals, const QStringList& accountIds, const QString& subjectList,
                                        const QString& contractList) const
{
    totals.ClearParams();
    if (!accountIds.isEmpty())
        totals.ExtraCondition = QStringLiteral(" and(IDACC_ in (") + accountIds.join(QLatin1Char(',')) + QStringLiteral("))");
    // The analytics are selected by the id lists (a single element is a list of one).
    if (Books.BudgetMode) {
        // The lists count from zero, so index 0 is the first analytic; in budget mode the subject
        // and contracts move to indexes 2 and 3.
        if (Filter.IdKbk != 0)
            totals.AnalyticsIdLists[0] = BracketList({Filter.IdKbk});
        totals.AnalyticsIdLists[2] = subjectList;
        totals.AnalyticsIdLists[3] = contractList;
    } else {
        totals.AnalyticsIdLists[0] = subjectList;
        totals.AnalyticsIdLists[1] = contractList;
    }
    totals.SetIFinFilter(Filter.IFin);
    totals.LegalEntityId = Filter.IdUrl;
    totals.SectorId = Filter.IdUa;
    totals.CurrencyId = Filter.IdCur != 0 ? Filter.IdCur : Books.DefaultCurrency;
    // No currency gives "С" in the default currency, a foreign one gives "В", and the default
    // currency chosen explicitly gives an empty type.
    totals.TotalsType = Filter.IdCur == 0 ? QStringLiteral("С")
                        : Filter.IdCur != Books.DefaultCurrency ? QStringLiteral("В") : QString();
    totals.StartTime.clear();
    totals.PeriodStart = Filter.BDate;
    totals.PeriodEnd = Filter.EDate;
}
