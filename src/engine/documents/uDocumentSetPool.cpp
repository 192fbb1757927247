#include "engine/documents/uDocumentSetPool.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "shell/console/uAppConsole.h"

#include <QPointer>
#include <QVariant>

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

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

// What a set was like when it was prepared, value by value: its texts (kept as shared copies,
// so that an unchanged text compares by its data at once) and its numbers, flags and addresses.
struct TNotedState
{
    std::vector<QString> Texts;
    std::vector<qulonglong> Numbers;
};

// Walks what a set is like: notes it, or compares it with what was noted, remembering the first
// difference it meets (no text is built or hashed: a set is compared every time a document gives
// it back; an unchanged text is the same data and compares at once).
class TStateWalk
{
public:
    // Notes into state (compare false) or compares with it.
    TStateWalk(TNotedState& state, bool compare) : FState(state), FCompare(compare) {}

    template <typename... T> TStateWalk& Add(const T&... values)
    {
        (One(values), ...);
        return *this;
    }
    // A handler by the type it holds (the address of its type's description: a type seen
    // through another description only compares as changed).
    template <typename F> TStateWalk& AddHandler(const F& handler)
    {
        return Add(handler ? quintptr(&handler.target_type()) : quintptr(0));
    }
    // Compared: whether everything was as noted (and nothing more nor less).
    bool Same() const
    {
        return FSame && FText == FState.Texts.size() && FNumber == FState.Numbers.size();
    }

private:
    // A text noted is most often the very same data (a shared copy): that compares without a
    // look at its characters.
    static bool SameText(const QString& a, const QString& b)
    {
        return a.size() == b.size() && (a.constData() == b.constData() || a == b);
    }
    void One(const QString& text)
    {
        if (!FCompare) {
            FState.Texts.push_back(text);
            return;
        }
        if (FSame && (FText >= FState.Texts.size() || !SameText(FState.Texts[FText], text)))
            FSame = false;
        ++FText;
    }
    template <typename T> std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>> One(T number)
    {
        if (!FCompare) {
            FState.Numbers.push_back(qulonglong(number));
            return;
        }
        if (FSame && (FNumber >= FState.Numbers.size() || FState.Numbers[FNumber] != qulonglong(number)))
            FSame = false;
        ++FNumber;
    }

    TNotedState& FState;
    const bool FCompare;
    bool FSame = true;
    size_t FText = 0;
    size_t FNumber = 0;
};

// What a caller may have changed on a set beyond its rows and its condition: the reading
// switches, the filters and indexes, the field objects and their handlers, the columns'
// references and the lookup sets; noted into state, or compared with it (whether it is the same).
bool WalkState(TDnDataSet* set, TNotedState& state, bool compare)
{
    cds::ClientDataSet* c = set->ctClientDataSet1;
    TStateWalk h(state, compare);
    h.Add(set->TableKey, set->StorageKind, set->FieldList, set->OrderColumns, set->AggregateCondition, set->Filter,
          set->IndexFields)
        .Add(int(set->GridLookups) | int(set->AllLookups) << 1 | int(set->PrivateLookups) << 2 | int(set->FileMode) << 3
             | int(set->ChartSnapshot) << 4 | int(set->UseTableIds) << 5)
        .Add(c->Filter(), c->Filtered(), c->IndexFieldNames(), c->IndexName(), c->IndexDefs().size(), c->PacketRecords())
        .AddHandler(c->AfterInsert)
        .AddHandler(c->BeforePost)
        .AddHandler(c->AfterPost)
        .AddHandler(c->AfterScroll)
        .AddHandler(c->OnCalcFields)
        .AddHandler(c->OnFilterRecord)
        .AddHandler(c->OnReconcileError)
        .Add(c->FieldCount());
    for (int i = 0; i < c->FieldCount(); ++i) {
        const cds::Field* f = c->Fields(i);
        h.Add(f->FieldName(), int(f->Kind()), f->displayLabel, f->displayFormat, f->editFormat, f->validChars,
              f->editMask, int(f->alignment))
            .Add(int(f->visible) | int(f->readOnly) << 1 | int(f->required) << 2 | int(f->lookupCache) << 3,
                 f->displayWidth, f->precision, f->keyFields, f->lookupKeyFields, f->lookupResultField,
                 quintptr(f->lookupDataSet))
            .AddHandler(f->OnGetText)
            .AddHandler(f->OnSetText);
    }
    h.Add(set->Columns.size());
    for (const auto& column : set->Columns)
        h.Add(column.Field_Name, column.TypeTXT, column.IsColumn);
    if (set->LookupDataSets)
        for (const auto& item : *set->LookupDataSets) {
            TDnDataSet* lookup = item.DataSet.data();
            h.Add(item.Name, quintptr(lookup));
            // Its condition and rows are made anew for the next document (ForgetLookupRows).
            if (lookup)
                h.Add(lookup->Filter, lookup->FieldList, lookup->ctClientDataSet1->Filter(),
                      lookup->ctClientDataSet1->Filtered());
        }
    return h.Same();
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
    const auto noted = prepared.value<std::shared_ptr<TNotedState>>();
    return noted && WalkState(set, *noted, true);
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
    // A set from the pool came back as it was prepared and has been prepared the same way for
    // this document: what was noted holds (should it not, the set only goes with its document).
    if (set && !set->property(kPrepared).isValid() && Instance()) {
        auto noted = std::make_shared<TNotedState>();
        WalkState(set, *noted, false);
        set->setProperty(kPrepared, QVariant::fromValue(noted));
    }
}

void TDocumentSetPool::Give(TDnDataSet* set)
{
    if (!set)
        return;
    TDocumentSetPool* pool = Instance();
    // A walk over its rows just before has no views left to keep still.
    set->EndWalk();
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
