/*
 * Answers whether a legal entity is under the simplified regime from a cached reference table,
 * while the account mappings give fixed empty results whatever their arguments. The mapping result
 * is left in the shared Account object, so a caller reads it there after the call.
 */
#include "registers/uNUchet.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"

#include <QDate>

TNUchet::TNUchet(QObject* owner) : QObject(owner)
{
    Account = new TAccount(this);
}

// False also covers a missing data context, table, column or entity, so it doesn't prove that the
// entity was found.
bool TNUchet::IsSimplifiedRegime(int legalEntityId)
{
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* entities = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")) : nullptr;
    if (!entities || !entities->Columns.FindByName(QStringLiteral("ISRNOUSN_"))
        || !entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(legalEntityId), false, cds::LocateDefault))
        return false;
    return RefFlagOf(entities->GetFieldValue(QStringLiteral("_ISRNOUSN_")));
}

int TNUchet::GetNprAccount(const QString& accountCode, int analytic1, int analytic2, int analytic3)
{
    Q_UNUSED(accountCode);
    Q_UNUSED(analytic1);
    Q_UNUSED(analytic2);
    Q_UNUSED(analytic3);
    return 0;
}

void TNUchet::GetVidUch(const std::array<int, 6>& accountAndAnalytics, QString& kind)
{
    Q_UNUSED(accountAndAnalytics);
    // Clearing matters because the caller's string may still hold an earlier kind.
    kind.clear();
}

void TNUchet::MapToTaxAccount(const std::array<int, 6>& accountAndAnalytics, int legalEntityId,
                              const std::array<int, 6>& correspondent)
{
    Q_UNUSED(accountAndAnalytics);
    Q_UNUSED(legalEntityId);
    Q_UNUSED(correspondent);
    // Resets the account, so a result from earlier use of the object can't be taken for this one.
    Account->SetAccountId(0);
}

void TNUchet::SetTaxAccount(const QString& ruleKind, const QString& sourceSide, const QDate& date, int legalEntityId,
                            TDnDataSet* target, const QString& targetSide)
{
    Q_UNUSED(ruleKind);
    Q_UNUSED(sourceSide);
    Q_UNUSED(date);
    Q_UNUSED(legalEntityId);
    Q_UNUSED(target);
    Q_UNUSED(targetSide);
}
