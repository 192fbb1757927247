/*
 * Loads a register's cards and movements for one report run and keeps the two linked while it
 * lasts. The constructor throws if either table is not valid, the two open calls then load and
 * index the data, and the destructor cuts the link. The history lookup at the end works on a data
 * set supplied by its caller.
 */
#include "reports/stockreports/uStockRegisterRun.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uExceptions.h"

namespace {

void Opening(TDnDataSet& set, const QString& key)
{
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QStringLiteral("Открывается ") + set.TableKey);
    if (!set.Open())
        throw EDnError(QStringLiteral("Регистр ") + key + QStringLiteral(" не открывается."));
    set.ctClientDataSet1->SetLogChanges(false);
}

}  // namespace

TStockRegisterRun::TStockRegisterRun(const QString& registerKey)
    : Key(registerKey), Moves(nullptr, false, false, -1, registerKey), Reg(nullptr, false, false, registerKey)
{
    if (!Moves.MainDataSet || !Moves.MainDataSet->IsValid() || !Reg.MainDataSet || !Reg.MainDataSet->IsValid())
        throw EDnError(QStringLiteral("Регистр ") + Key + QStringLiteral(" не открывается."));
    Reg.MainDataSet->AddCondition(QString(), true);
}

TStockRegisterRun::~TStockRegisterRun()
{
    // Reg only borrows the data set that belongs to Moves. Members are destroyed after this body,
    // Reg before Moves, so the pointer is cleared while both still exist.
    Reg.Movements = nullptr;
}

void TStockRegisterRun::OpenCards()
{
    Opening(*Reg.MainDataSet, Key);
    Reg.MainDataSet->SetIndexFields(QStringLiteral("_ID_"));
}

void TStockRegisterRun::OpenMovements(const QString& order)
{
    Opening(*Moves.MainDataSet, Key);
    Moves.MainDataSet->SetIndexFields(order);
    Reg.Movements = Moves.MainDataSet;
}

TStatusLineReset::~TStatusLineReset()
{
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QString());
}

bool FindCardHistory(TDnDataSet& history, int card)
{
    cds::ClientDataSet* c = history.ctClientDataSet1;
    // The order is compared first so that repeated lookups, card after card, do not set the same
    // index again.
    static const QString kOrder = QStringLiteral("CONNECT_;DOCDATE_;DOCTIME_;ID_");
    if (c->IndexFieldNames().compare(kOrder, Qt::CaseInsensitive) != 0)
        c->SetIndexFieldNames(kOrder);
    // One value against the four-field index searches by CONNECT_ alone; the field is then
    // compared with the card, so a record of another card is not accepted.
    return c->FindKey({cds::Value(card)}) && history.GetFieldValue(QStringLiteral("_CONNECT_")).toInt() == card;
}
