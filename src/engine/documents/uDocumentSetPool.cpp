#include "engine/documents/uDocumentSetPool.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "shell/console/uAppConsole.h"

#include <QPointer>
#include <QVariant>

#include <typeinfo>

namespace uDocumentSetPool {

// The property that holds what a set was like when it was prepared for a document.
const char* const kPrepared = "dnPreparedState";

// A document seldom has more than a few others of its kind open beside it (a basis, a source);
// idle sets beyond these are not worth their memory.
constexpr int kIdlePerTable = 4;

QString PoolKey(const QString& tableKey, bool gridLookups, bool allLookups)
{
    return tableKey + QLatin1Char('|') + QLatin1Char(gridLookups ? '1' : '0') + QLatin1Char(allLookups ? '1' : '0');
}

QString HandlerName(const auto& handler)
{
    return handler ? QString::fromLatin1(handler.target_type().name()) : QString();
}

// What a caller may have changed on a set beyond its rows and its condition: the reading
// switches, the filters and indexes, the field objects and their handlers, the columns'
// references and the lookup sets.
QString PreparedState(TDnDataSet* set)
{
    const QChar sep(0x1F);
    cds::ClientDataSet* c = set->ctClientDataSet1;
    QStringList parts;
    parts << set->TableKey << set->StorageKind << set->FieldList << set->OrderColumns << set->AggregateCondition
          << set->Filter << set->IndexFields
          << QString::number(int(set->GridLookups) | int(set->AllLookups) << 1 | int(set->PrivateLookups) << 2
                             | int(set->FileMode) << 3 | int(set->ChartSnapshot) << 4 | int(set->UseTableIds) << 5)
          << c->Filter() << QString::number(int(c->Filtered())) << c->IndexFieldNames() << c->IndexName()
          << QString::number(c->IndexDefs().size()) << QString::number(c->PacketRecords())
          << HandlerName(c->AfterInsert) << HandlerName(c->BeforePost) << HandlerName(c->AfterPost)
          << HandlerName(c->AfterScroll) << HandlerName(c->OnCalcFields) << HandlerName(c->OnFilterRecord)
          << HandlerName(c->OnReconcileError);
    for (int i = 0; i < c->FieldCount(); ++i) {
        const cds::Field* f = c->Fields(i);
        parts << f->FieldName() << QString::number(int(f->Kind())) << f->displayLabel << f->displayFormat
              << f->editFormat << f->validChars << f->editMask << QString::number(int(f->alignment))
              << QString::number(int(f->visible) | int(f->readOnly) << 1 | int(f->required) << 2
                                 | int(f->lookupCache) << 3)
              << QString::number(f->displayWidth) << QString::number(f->precision) << f->keyFields
              << f->lookupKeyFields << f->lookupResultField
              << QString::number(quintptr(f->lookupDataSet), 16) << HandlerName(f->OnGetText)
              << HandlerName(f->OnSetText);
    }
    for (const auto& column : set->Columns)
        parts << column.Field_Name << column.TypeTXT << column.IsColumn;
    if (set->LookupDataSets)
        for (const auto& item : *set->LookupDataSets) {
            TDnDataSet* lookup = item.DataSet.data();
            parts << item.Name << QString::number(quintptr(lookup), 16);
            // Its condition and rows are made anew for the next document (ForgetLookupRows).
            if (lookup)
                parts << lookup->Filter << lookup->FieldList
                      << lookup->ctClientDataSet1->Filter() << QString::number(int(lookup->ctClientDataSet1->Filtered()));
        }
    return parts.join(sep);
}

// A set the next document may take as it is: its changes saved, not being edited, its database
// the one connected, nothing listening to it and all else as it was prepared.
bool Reusable(TDnDataSet* set)
{
    const QVariant prepared = set->property(kPrepared);
    if (!prepared.isValid() || !set->IsReady || !set->StorageAttached() || !set->LookupsCurrent())
        return false;
    cds::ClientDataSet* c = set->ctClientDataSet1;
    if (!c->Active() || c->State() != cds::DataSetState::Browse || set->HasChanges() || c->ControlsDisabled()
        || !c->LogChanges())
        return false;
    if (c->HasListeners())
        return false;
    return prepared.toString() == PreparedState(set);
}

}  // namespace uDocumentSetPool

using namespace uDocumentSetPool;

TDocumentSetPool::TDocumentSetPool(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DocumentSetPool"));
}

TDocumentSetPool* TDocumentSetPool::Instance()
{
    TAppConsole* console = AppConsole();
    if (!console || console->ExitingProgram)
        return nullptr;
    static QPointer<TDocumentSetPool> pool;
    if (!pool || pool->parent() != console)
        pool = new TDocumentSetPool(console);
    return pool;
}

TDnDataSet* TDocumentSetPool::Take(const QString& tableKey, bool gridLookups, bool allLookups, QObject* owner)
{
    // The key as the set resolves it (a budget configuration reads some tables under others).
    TDnDataContext* ctx = DnDataContext();
    const QString key = DataDictionary::SubstituteTableKey(tableKey, ctx && ctx->BudgetMode());
    auto it = FIdle.find(PoolKey(key, gridLookups, allLookups));
    while (it != FIdle.end() && !it->isEmpty()) {
        TDnDataSet* set = it->takeLast();
        // A set of a database since closed or replaced is of no use, nor one whose lookup fields
        // read shared sets the console has since made anew (the chart of accounts, its copies of
        // the books): they would read freed rows.
        if (!set->StorageAttached() || !set->LookupsCurrent()) {
            delete set;
            continue;
        }
        set->setParent(owner);
        set->Condition.clear();
        set->ForgetLookupRows();
        return set;
    }
    return nullptr;
}

void TDocumentSetPool::NotePrepared(TDnDataSet* set)
{
    if (set && Instance())
        set->setProperty(kPrepared, PreparedState(set));
}

void TDocumentSetPool::Give(TDnDataSet* set)
{
    if (!set)
        return;
    TDocumentSetPool* pool = Instance();
    if (!pool || !Reusable(set)) {
        delete set;
        return;
    }
    QList<TDnDataSet*>& idle = pool->FIdle[PoolKey(set->TableKey, set->GridLookups, set->AllLookups)];
    if (idle.size() >= kIdlePerTable) {
        delete set;
        return;
    }
    // Its rows are of no use to the next document.
    set->ctClientDataSet1->Close();
    set->setParent(pool);
    idle.append(set);
}
