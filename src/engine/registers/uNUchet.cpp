/*
 * Maps a bookkeeping account with its analytics to a tax account by rules kept in reference books,
 * and writes tax entries beside a document's accounting ones. Open reads the books and copies the
 * rules into memory; the mapping methods then walk the rules of the source account and its parents
 * in load order until one decides. They share two work objects: SourceAccount, and TaxAccount,
 * which is also the returned result, so a caller must read it before the next mapping.
 * MakeTaxEntries maps both sides of each entry this way, while GetNprAccount works from account
 * codes without the rules. InstallTaxAccounting ties the module to the console's hooks.
 */
#include "engine/registers/uNUchet.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "shell/console/uAppConsole.h"

#include <algorithm>

namespace uNUchet {

const QString kExpenseKinds = QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ");
const QString kGroups = QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ");
const QString kDirect = QStringLiteral("СПРАВОЧНИК.НУ_ОП_ПРЯМЫЕ_РАСХОДЫ");
const QString kRules = QStringLiteral("СПРАВОЧНИК.НУ_АНАЛИЗ_СЧЕТОВ_БУ");
const QString kConditions = QStringLiteral("СПРАВОЧНИК.НУ_УСЛОВИЯ_ПОСТ_И_ВЫБЫТИЯ");
const QString kDefaults = QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ");
// Must stay in capitals: GetNprAccount compares it directly with kinds that were turned to upper
// case.
const QString kNonDeductible = QStringLiteral("НЕ_ПРИНИМАЕМЫЕ");

// The QPointer turns null by itself when the module is destroyed, for example together with its
// owner, so Current gives null then and not a dangling pointer.
QPointer<TNUchet>& CurrentModule()
{
    static QPointer<TNUchet> module;
    return module;
}

// Null while there are no services, no chart or the chart is closed. LocateAccount turns that into
// "not found", so account lookups fail quietly before the chart is open.
TDnDataSet* ChartSet()
{
    TReferenceServices* services = ReferenceServices();
    TReference* chart = services ? services->ChartOfAccounts() : nullptr;
    if (!chart || !chart->MainDataSet || !chart->MainDataSet->ctClientDataSet1->Active())
        return nullptr;
    return chart->MainDataSet;
}

// Moves the cursor of the shared chart, and ParentOfAccount reads the row it lands on. Identifier
// 0 means "no account" and is refused without a search.
bool LocateAccount(int id)
{
    TDnDataSet* chart = ChartSet();
    return chart && id != 0 && chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), false, cds::LocateDefault);
}

// Builds a field key from its parts: "IDACC" with "DT" gives "_IDACCDT_", and with an empty suffix
// "_IDACC_".
QString Column(const QString& part, const QString& suffix)
{
    return QLatin1Char('_') + part + suffix + QLatin1Char('_');
}

// A null set reads as 0, the value used throughout for "no element". Flag below has no such test
// and needs a set.
int IdValue(TDnDataSet* set, const QString& key)
{
    return set ? RefIdOf(set->GetFieldValue(key)) : 0;
}

bool Flag(TDnDataSet* set, const QString& key)
{
    return RefFlagOf(set->GetFieldValue(key));
}

// Such a date means "no bound" in the validity periods, so IsDirectExpense skips the comparison on
// that side.
bool IsOpenDate(const QDate& date)
{
    return !date.isValid() || IsZeroDate(date) || date <= DnZeroDate;
}

// An element of a book read alone (restricted to its identifier); the column's value, null when
// the element or the column is missing.
cds::Value ElementField(const QString& tableKey, int id, const QString& fieldKey)
{
    if (id <= 0)
        return {};
    // A set of its own, so the cursors of the books kept open are not moved by this read.
    TDnDataSet set(nullptr, tableKey, -1);
    if (!set.IsReady || set.FieldNameByKey(fieldKey).isEmpty())
        return {};
    set.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
    if (!set.Open() || set.RecordCount() == 0)
        return {};
    return set.GetFieldValue(fieldKey);
}

}  // namespace uNUchet

using namespace uNUchet;

// One mapping call at a time: the work objects hold the result the caller still reads.
class TNUchetCall
{
public:
    // When this throws, the object was never built, so its destructor does not run and the flag of
    // the outer call stays set until that call ends.
    explicit TNUchetCall(TNUchet& module) : FModule(module)
    {
        if (FModule.FBusy)
            throw EDnError(QStringLiteral("Налоговый учет: счет НУ уже определяется, повторный вызов отклонен!"));
        FModule.FBusy = true;
    }
    // Runs on every way out of a mapping, exceptions included; otherwise one failed mapping would
    // make all later ones refuse.
    ~TNUchetCall() { FModule.FBusy = false; }
    // A copy would clear the flag at its own end, while the first holder was still mapping.
    TNUchetCall(const TNUchetCall&) = delete;
    TNUchetCall& operator=(const TNUchetCall&) = delete;

private:
    TNUchet& FModule;
};

TNUchet::TNUchet(QObject* owner) : QObject(owner)
{
    // The result object exists from the start, so callers may read "no account" while disabled.
    TaxAccount = new TAccount(this);
}

// The current pointer is cleared only when it names this module, as SetCurrent may already have
// put another in its place.
TNUchet::~TNUchet()
{
    DataModuleDestroy();
    if (CurrentModule() == this)
        CurrentModule() = nullptr;
}

TNUchet* TNUchet::Current()
{
    return CurrentModule().data();
}

void TNUchet::SetCurrent(TNUchet* module)
{
    CurrentModule() = module;
}

// Works on the addresses of the members so that each becomes null after its deletion. That makes
// the call repeatable: Open, a failing OpenBook and the destructor all use it. TaxAccount is kept
// on purpose, because callers may still hold it as the result.
void TNUchet::DataModuleDestroy()
{
    for (TDnDataSet** set : {&ExpenseKinds, &DirectExpenseRules, &AccountRules, &ReceiptDisposalConditions,
                             &ExpenseKindGroups, &DefaultAnalyticsSet}) {
        delete *set;
        *set = nullptr;
    }
    delete SourceAccount;
    SourceAccount = nullptr;
    FRules.clear();
    FRulesByAccount.clear();
}

// The books are opened all or none: one that fails takes down those opened before it. Abort must
// not return here, since the set is already deleted and the lines below would use it.
TDnDataSet* TNUchet::OpenBook(const QString& tableKey, const QString& indexKey)
{
    auto* set = new TDnDataSet(this, tableKey, -1);
    if (!set->IsReady || !set->Open()) {
        delete set;
        DataModuleDestroy();
        Abort();
    }
    if (!indexKey.isEmpty())
        set->SetIndexFields(indexKey);
    return set;
}

// An option other than "1" is a normal state and not a failure, hence true with nothing opened.
// With the option on, old sets are dropped first, so Open may be called again. A book that cannot
// be opened leaves through Abort, not through a false result.
bool TNUchet::Open()
{
    TDnDataContext* ctx = DnDataContext();
    if (!ctx || ctx->GeneralOption(QStringLiteral("_ISNU_")).trimmed() != QLatin1String("1"))
        return true;
    DataModuleDestroy();
    if (!TaxAccount)
        TaxAccount = new TAccount(this);
    SourceAccount = new TAccount(this);
    ExpenseKinds = OpenBook(kExpenseKinds, QStringLiteral("_ID_"));
    DirectExpenseRules = OpenBook(kDirect, QStringLiteral("_CODE_"));
    AccountRules = OpenBook(kRules, QStringLiteral("_CODE_"));
    ReceiptDisposalConditions = OpenBook(kConditions, QStringLiteral("_KIND_"));
    ExpenseKindGroups = OpenBook(kGroups, QStringLiteral("_ID_"));
    // Needs the group book opened just above, as LoadRules needs the rule book.
    NonDeductibleGroupId = GroupIdByKind(kNonDeductible);
    LoadRules();
    return true;
}

// The group identifier and the rules in memory are copies taken from the books, so both are
// rebuilt after the books are read again. The default analytics are opened on first use and may
// not be there yet.
void TNUchet::Refresh()
{
    if (IsDisabled())
        return;
    for (TDnDataSet* set : {ExpenseKinds, DirectExpenseRules, AccountRules, ReceiptDisposalConditions, ExpenseKindGroups})
        set->Refresh();
    if (DefaultAnalyticsSet)
        DefaultAnalyticsSet->Refresh();
    NonDeductibleGroupId = GroupIdByKind(kNonDeductible);
    LoadRules();
}

// Closes the data but keeps the set objects and the rules in memory. Lookups in the books test for
// an active set and find nothing until Activate reopens them.
void TNUchet::Deactivate()
{
    if (IsDisabled())
        return;
    for (TDnDataSet* set : {ExpenseKinds, DirectExpenseRules, AccountRules, ReceiptDisposalConditions, ExpenseKindGroups})
        set->ctClientDataSet1->Close();
    if (DefaultAnalyticsSet)
        DefaultAnalyticsSet->ctClientDataSet1->Close();
}

void TNUchet::Activate()
{
    if (IsDisabled())
        return;
    // The index keys here repeat those Open passes to OpenBook; a change in one place has to be
    // made in the other.
    const std::pair<TDnDataSet*, const char*> sets[] = {{ExpenseKinds, "_ID_"},
                                                        {DirectExpenseRules, "_CODE_"},
                                                        {AccountRules, "_CODE_"},
                                                        {ReceiptDisposalConditions, "_KIND_"},
                                                        {ExpenseKindGroups, "_ID_"}};
    for (const auto& [set, index] : sets) {
        set->Open();
        set->SetIndexFields(QString::fromLatin1(index));
    }
    if (DefaultAnalyticsSet)
        DefaultAnalyticsSet->Open();
    // Reading the rules comes last, because LoadRules leaves the list empty when the rule book is
    // not active.
    LoadRules();
}

namespace {

// False covers a missing context, column or entity as well as a flag that is off, so the result
// cannot tell "no" from "unknown".
bool LegalEntityFlag(int legalEntityId, const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* entities = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")) : nullptr;
    if (!entities || entities->FieldNameByKey(key).isEmpty()
        || !entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(legalEntityId), false, cds::LocateDefault))
        return false;
    return RefFlagOf(entities->GetFieldValue(key));
}

// The legal entity's column as text; empty when the entity or the column is missing.
QString LegalEntityText(int legalEntityId, const QString& key)
{
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* entities = ctx ? ctx->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")) : nullptr;
    if (!entities || entities->FieldNameByKey(key).isEmpty()
        || !entities->LocateRecord(QStringLiteral("_ID_"), cds::Value(legalEntityId), false, cds::LocateDefault))
        return {};
    return entities->GetFieldValue(key).toString().trimmed();
}

}  // namespace

bool TNUchet::IsGeneralRegime(int legalEntityId)
{
    return LegalEntityFlag(legalEntityId, QStringLiteral("_ISRNOOB_"));
}

bool TNUchet::IsSimplifiedRegime(int legalEntityId)
{
    return LegalEntityFlag(legalEntityId, QStringLiteral("_ISRNOUSN_"));
}

// The text comes back in capitals, ready to be compared with kNonDeductible; empty for group 0 and
// for a group that is not in the book.
QString TNUchet::GroupKindById(int groupId)
{
    if (!ExpenseKindGroups || groupId == 0 || !LocateBookRow(ExpenseKindGroups, QStringLiteral("_ID_"), cds::Value(groupId)))
        return {};
    return ExpenseKindGroups->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed().toUpper();
}

// Returns the first group of that kind and leaves the cursor on it; 0 when there is none. A 0
// stored in NonDeductibleGroupId switches off the cost item test in GetVidUch.
int TNUchet::GroupIdByKind(const QString& kind)
{
    if (!ExpenseKindGroups)
        return 0;
    // Compared without regard to case, Cyrillic letters included: the books are small.
    const QString wanted = kind.trimmed().toUpper();
    cds::ClientDataSet* c = ExpenseKindGroups->ctClientDataSet1;
    if (!c->Active())
        return 0;
    for (c->First(); !c->Eof(); c->Next())
        if (ExpenseKindGroups->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed().toUpper() == wanted)
            return IdValue(ExpenseKindGroups, QStringLiteral("_ID_"));
    return 0;
}

// Opened on first demand and then kept. A failure is not remembered, so the next call tries again,
// and unlike OpenBook it does not bring the module down: callers go on without defaults.
TDnDataSet* TNUchet::DefaultAnalytics()
{
    if (!DefaultAnalyticsSet) {
        auto* set = new TDnDataSet(this, kDefaults, -1);
        if (!set->IsReady || !set->Open()) {
            delete set;
            return nullptr;
        }
        DefaultAnalyticsSet = set;
    }
    return DefaultAnalyticsSet;
}

// A null or closed set counts as "not found". On success the cursor stands on the row, and callers
// read its fields straight afterwards, so no other search in the same set may come between.
bool TNUchet::LocateBookRow(TDnDataSet* set, const QString& key, const cds::Value& value)
{
    return set && set->ctClientDataSet1->Active() && set->LocateRecord(key, value, false, cds::LocateDefault);
}

// ---------------------------------------------------------------------------------------------
// The rules in memory: read once per opening or refresh, in the order of their codes.

int TNUchet::TRule::Level(int highest) const
{
    // The lowest ticked level wins: with levels 2 and 3 ticked, Level(5) gives 2 and Level(1)
    // gives 0. The result counts from 1, the array from 0, so highest may not exceed 5.
    for (int n = 1; n <= highest; ++n)
        if (Levels[n - 1])
            return n;
    return 0;
}

// FRulesByAccount holds positions in FRules, so the two are cleared and filled together. A closed
// rule book leaves both empty, and then no account is found by rules.
void TNUchet::LoadRules()
{
    FRules.clear();
    FRulesByAccount.clear();
    if (!AccountRules || !AccountRules->ctClientDataSet1->Active())
        return;
    TDnDataSet* s = AccountRules;
    cds::ClientDataSet* c = s->ctClientDataSet1;
    auto id = [s](const QString& column) { return IdValue(s, Column(column, QString())); };
    auto flag = [s](const QString& column) { return Flag(s, Column(column, QString())); };
    for (c->First(); !c->Eof(); c->Next()) {
        // Skipped before the order number is taken, so Order stays equal to the position in
        // FRules: of three rows with the second deleted, the others get 0 and 1.
        if (s->GetFieldValue(QStringLiteral("_DEL_")).toString().trimmed() == QLatin1String("1"))
            continue;
        TRule r;
        r.Order = int(FRules.size());
        r.AccountBu = id(QStringLiteral("IDACCBU"));
        r.CorrAccountBu = id(QStringLiteral("IDACCBUKS"));
        r.AccountNu = id(QStringLiteral("IDACCNU"));
        for (int n = 1; n <= 5; ++n) {
            const QString k = QString::number(n);
            r.AnalyticsBu[n - 1] = id(QStringLiteral("IDANL") + k + QStringLiteral("BU"));
            r.AnalyticsNu[n - 1] = id(QStringLiteral("IDANL") + k + QStringLiteral("NU"));
            r.Levels[n - 1] = flag(QStringLiteral("ISANL") + k);
        }
        r.IsAnl = flag(QStringLiteral("ISANL"));
        r.IsNuAcc = flag(QStringLiteral("ISNUACC"));
        r.IsTypeNom = flag(QStringLiteral("ISTYPENOM"));
        r.TypeNom = s->GetFieldValue(QStringLiteral("_TYPENOM_")).toString().trimmed();
        r.IsGvr = flag(QStringLiteral("ISGVR"));
        r.GroupId = id(QStringLiteral("IDGVR"));
        r.IsVpdr = flag(QStringLiteral("ISVPDR"));
        r.OtherKindId = id(QStringLiteral("IDVPDR"));
        r.IsPrRash = flag(QStringLiteral("ISPRRASH"));
        r.IsPlEnvd = flag(QStringLiteral("ISPLENVD"));
        r.IsRuor = flag(QStringLiteral("ISRUOR"));
        // A rule without an accounting account lands under key 0, which RulesOfAccount never asks
        // for, as its climb ends at 0.
        FRulesByAccount[r.AccountBu].push_back(r.Order);
        FRules.push_back(r);
    }
    c->First();
}

// 0 both for an account not in the chart and for one at the top, so climbs up the chart end on
// either. The chart's cursor is left on the account asked for.
int TNUchet::ParentOfAccount(int accountId)
{
    if (!LocateAccount(accountId))
        return 0;
    return RefIdOf(ChartSet()->GetFieldValue(QStringLiteral("_PARENT_")));
}

// Climbs from the account to its parents; an account is within itself. If 7 has parent 5 and 5 has
// parent 2, then 7 is within 2 after the steps 7, 5, 2, but 2 is not within 7. The guard ends the
// climb should the parents form a ring.
bool TNUchet::IsAccountWithin(int accountId, int groupOrAccountId)
{
    if (accountId == 0 || groupOrAccountId == 0)
        return false;
    int current = accountId;
    for (int guard = 0; current != 0 && guard < 1000; ++guard) {
        if (current == groupOrAccountId)
            return true;
        current = ParentOfAccount(current);
    }
    return false;
}

// Gathers the account's own rules and those of every parent, then sorts them by load order. The
// order of the rule codes decides, not nearness: own rules 4 and 9 with a parent's rule 2 are
// tried as 2, 4, 9.
std::vector<int> TNUchet::RulesOfAccount(int accountId)
{
    std::vector<int> result;
    int current = accountId;
    for (int guard = 0; current != 0 && guard < 1000; ++guard) {
        const auto it = FRulesByAccount.constFind(current);
        if (it != FRulesByAccount.constEnd())
            result.insert(result.end(), it->begin(), it->end());
        current = ParentOfAccount(current);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Reads a field of an analytic's element through SourceAccount, which must already be set to the
// source account. A level outside 1..5 or element 0 gives a null value, which the rule tests take
// as "no match".
cds::Value TNUchet::SourceElementField(int level, int elementId, const QString& fieldKey)
{
    cds::Value value;
    if (level < 1 || level > 5 || elementId == 0)
        return value;
    SourceAccount->CreateSubcontoReferences(-1);
    SourceAccount->GetSubcontoField(level, elementId, fieldKey, false, value);
    return value;
}

// Acts only when the first analytic of the tax account comes from the conditions book. A given
// kind replaces the value already there, while an empty one only fills an empty place, with
// "НЕ_ОПРЕДЕЛЕНО". A kind that is not in the book leaves the value as it was.
void TNUchet::ApplyReceiptCondition(const QString& conditionKind)
{
    const int kind = TaxAccount->SubcontoKinds[0];
    if (kind == 0 || kind != CatalogueIdOfKey(kConditions))
        return;
    if (TaxAccount->SubcontoValues[0] != 0 && conditionKind.isEmpty())
        return;
    const QString wanted = conditionKind.isEmpty() ? QStringLiteral("НЕ_ОПРЕДЕЛЕНО") : conditionKind;
    if (LocateBookRow(ReceiptDisposalConditions, QStringLiteral("_KIND_"), cds::Value(wanted)))
        TaxAccount->SubcontoValues[0] = IdValue(ReceiptDisposalConditions, QStringLiteral("_ID_"));
}

// Writes the group into every analytic of that kind, over values a rule or the source has put
// there. The test for kind 0 matters because unused analytics have kind 0 too, and would all
// match.
void TNUchet::SetGroupAnalytics(int groupId)
{
    const int kind = CatalogueIdOfKey(kGroups);
    if (kind == 0)
        return;
    for (int n = 0; n < 5; ++n)
        if (TaxAccount->SubcontoKinds[n] == kind)
            TaxAccount->SubcontoValues[n] = groupId;
}

void TNUchet::WriteTarget(TDnDataSet* dstSet, const QString& dstSuffix)
{
    if (!dstSet)
        return;
    dstSet->Edit();
    const int account = TaxAccount->AccountId;
    // Read before the account is overwritten. With the account unchanged, zeros are not written,
    // so analytics already in the record survive; with a new account all five are, so none of the
    // old account's remain. A record with analytics 3 and 8 mapped to 3 and 0 keeps the 8 under
    // the same account and loses it under another.
    const bool same = IdValue(dstSet, Column(QStringLiteral("IDACC"), dstSuffix)) == account;
    dstSet->SetFieldValue(Column(QStringLiteral("IDACC"), dstSuffix), cds::Value(account));
    for (int n = 1; n <= 5; ++n) {
        const int value = account == 0 ? 0 : TaxAccount->SubcontoValues[n - 1];
        if (!same || value != 0)
            dstSet->SetFieldValue(Column(QStringLiteral("IDANL") + QString::number(n), dstSuffix), cds::Value(value));
    }
    dstSet->Post();
}

// ---------------------------------------------------------------------------------------------
// Tax account of a record by the rules

TAccount* TNUchet::SetTaxAccount(const QString& conditionKind, const QString& srcSuffix, TDnDataSet* srcSet,
                                 const QString& corrSuffix, TDnDataSet* corrSet, const QString& dstSuffix,
                                 TDnDataSet* dstSet, int legalEntityId, const QDate& date)
{
    // The steps are: read the source record, find the first rule that decides, fill the analytics
    // the rule left empty, apply the receipt condition and the expense group, write the target.
    // When the module is disabled or there is no source, the target record is not touched.
    if (IsDisabled() || !srcSet)
        return TaxAccount;
    TNUchetCall call(*this);
    TaxAccount->SetAccountId(0);
    const int source = IdValue(srcSet, Column(QStringLiteral("IDACC"), srcSuffix));
    SourceAccount->SetAccountId(source);
    // Any failure below leaves the target record as it was: nothing is written before the walk ends.
    if (source != 0 && LocateAccount(source)) {
        std::array<int, 5> values{};
        for (int n = 1; n <= 5; ++n)
            values[n - 1] = IdValue(srcSet, Column(QStringLiteral("IDANL") + QString::number(n), srcSuffix));
        // Two correspondents that are not interchangeable: the one in the source record is tested
        // against the rule's corresponding account, the one in corrSet against the accounts of the
        // direct expense rules. Each is 0 when not given.
        const int corrAccount = corrSuffix.isEmpty() ? 0 : IdValue(srcSet, Column(QStringLiteral("IDACC"), corrSuffix));
        const int corrOfCorrSet = corrSet && !corrSuffix.isEmpty() ? IdValue(corrSet, Column(QStringLiteral("IDACC"), corrSuffix)) : 0;
        const TRule* stopped = nullptr;
        int stoppedLevel = 0;
        bool matched = false;
        // The tests of a rule are alternatives, not joint conditions: the first that holds settles
        // the rule, and the first settled rule ends the walk.
        for (const int index : RulesOfAccount(source)) {
            const TRule& r = FRules[std::size_t(index)];
            // The value belongs to the lowest ticked level of the rule. With no level ticked it is
            // 0, and the tests that need an analytic are passed over.
            const int level = r.Level(5);
            const int value = level > 0 ? values[level - 1] : 0;
            auto field = [&](const char* key) { return SourceElementField(level, value, QString::fromLatin1(key)); };
            bool stop = false;
            // A rule with no level, or with the group flag but no group, takes every record,
            // unless it carries a condition of its own: a corresponding account or one of the
            // three flags. Rules that come after such a general one are not reached.
            if (level == 0 || (r.IsGvr && r.GroupId == 0)) {
                if (!r.IsPrRash && !r.IsPlEnvd && !r.IsRuor && r.CorrAccountBu == 0)
                    matched = true;
            }
            if (!matched && r.CorrAccountBu != 0)
                matched = IsAccountWithin(corrAccount, r.CorrAccountBu);
            if (!matched && r.IsAnl && level > 0)
                matched = value == r.AnalyticsBu[level - 1];
            // The element itself names the tax account here, so the rule's account and analytics
            // must not be copied over it: that is why the walk is ended by stop and not by
            // matched. An element that names none lets the remaining tests of the same rule go on.
            if (!matched && r.IsNuAcc && level > 0) {
                const cds::Value nu = field("_IDACCNU_");
                if (!nu.isNull() && RefIdOf(nu) != 0) {
                    TaxAccount->SetAccountId(RefIdOf(nu));
                    stop = true;
                }
            }
            if (!matched && !stop && r.IsTypeNom && level > 0) {
                const cds::Value kind = field("_KIND_");
                matched = !kind.isNull() && kind.toString().trimmed() == r.TypeNom;
            }
            if (!matched && !stop && r.IsGvr && r.GroupId != 0 && level > 0) {
                const cds::Value group = field("_IDVIDRASH_");
                matched = !group.isNull() && RefIdOf(group) == r.GroupId;
            }
            if (!matched && !stop && r.IsVpdr && level > 0) {
                const cds::Value kind = field("_IDVPDR_");
                matched = !kind.isNull() && RefIdOf(kind) == r.OtherKindId;
            }
            if (!matched && !stop && r.IsPrRash && level > 0) {
                const cds::Value group = field("_IDVIDRASH_");
                if (!group.isNull())
                    matched = IsDirectExpense(value, RefIdOf(group), date, corrOfCorrSet);
            }
            // This test and the next ask about the legal entity, so they run even for a rule
            // without a level. They read their columns differently: here only "1" counts, below
            // any text other than empty or "0".
            if (!matched && !stop && r.IsPlEnvd)
                matched = LegalEntityText(legalEntityId, QStringLiteral("_ISRNOENVD_")) == QLatin1String("1");
            if (!matched && !stop && r.IsRuor) {
                const QString apart = LegalEntityText(legalEntityId, QStringLiteral("_ISRUOR_"));
                matched = !apart.isEmpty() && apart != QLatin1String("0");
            }
            if (matched) {
                TaxAccount->SetAccountId(r.AccountNu);
                for (int n = 0; n < 5; ++n)
                    TaxAccount->SubcontoValues[n] = r.AnalyticsNu[n];
            }
            if (matched || stop) {
                stopped = &r;
                stoppedLevel = level;
                break;
            }
        }
        if (TaxAccount->AccountId != 0 && !LocateAccount(TaxAccount->AccountId))
            TaxAccount->SetAccountId(0);   // a rule naming an account that is gone gives none
        if (TaxAccount->AccountId != 0) {
            SourceAccount->SetAccountId(source);
            // Only gaps are filled, so analytics named by the rule win over those of the source.
            // If the tax account's first analytic matches the source's third, the third value of
            // the record goes into the first place.
            for (int n = 1; n <= 5; ++n) {
                if (TaxAccount->SubcontoValues[n - 1] != 0)
                    continue;
                const int m = TaxAccount->MatchingSubcontoIndex(n, SourceAccount);
                if (m > 0)
                    TaxAccount->SubcontoValues[n - 1] = values[m - 1];
            }
            // Comes after the filling, because with an empty condition kind it looks at whether
            // the first analytic already has a value.
            ApplyReceiptCondition(conditionKind);
            // Only for a rule with the group flag: the group comes from the source's element and
            // replaces what the rule or the matching put in the group analytics.
            if (stopped && stopped->IsGvr && stoppedLevel > 0) {
                const cds::Value group = SourceElementField(stoppedLevel, values[stoppedLevel - 1], QStringLiteral("_IDVIDRASH_"));
                if (!group.isNull() && RefIdOf(group) != 0)
                    SetGroupAnalytics(RefIdOf(group));
            }
        }
    }
    // Reached without a tax account as well; the target's account is then set to 0 and the
    // analytics of a former account are cleared with it.
    WriteTarget(dstSet, dstSuffix);
    return TaxAccount;
}

// The mapping from plain numbers: element 0 of the list is the account and element n its analytic
// n, so a level is used as an index without subtracting 1. It looks at three levels, tests fewer
// conditions than SetTaxAccount and writes no record; the answer stays in TaxAccount.
TAccount* TNUchet::MapToTaxAccount(const QList<int>& acc, const QList<int>& corr, int unused)
{
    Q_UNUSED(unused);
    if (IsDisabled())
        return TaxAccount;
    TNUchetCall call(*this);
    TaxAccount->SetAccountId(0);
    const int source = acc.isEmpty() ? 0 : acc.first();
    if (source == 0 || !LocateAccount(source))
        return TaxAccount;
    SourceAccount->SetAccountId(source);
    const int corrAccount = corr.isEmpty() ? 0 : corr.first();
    for (const int index : RulesOfAccount(source)) {
        const TRule& r = FRules[std::size_t(index)];
        // A list of four elements reaches levels 1 to 3. With only two given, level 2 lies outside
        // the list and becomes 0, which switches off the tests on analytics.
        int level = r.Level(3);
        if (level >= acc.size())
            level = 0;   // beyond the analytics given: absent for the analytic tests
        const int value = level > 0 ? acc.at(level) : 0;
        bool matched = false;
        // Asks the rule for its level again and does not use the shortened one; otherwise a rule
        // whose analytic was merely not supplied would pass as a general rule and match
        // everything.
        if (r.Level(3) == 0 || (r.IsGvr && r.GroupId == 0))
            matched = !r.IsPrRash && !r.IsPlEnvd && !r.IsRuor && r.CorrAccountBu == 0;
        if (!matched && r.CorrAccountBu != 0 && corrAccount != 0)
            matched = LocateAccount(corrAccount) && IsAccountWithin(corrAccount, r.CorrAccountBu);
        if (!matched && r.IsAnl && level > 0)
            matched = value == r.AnalyticsBu[level - 1];
        if (!matched && r.IsGvr && r.GroupId != 0 && level > 0) {
            const cds::Value group = SourceElementField(level, value, QStringLiteral("_IDVIDRASH_"));
            matched = !group.isNull() && RefIdOf(group) == r.GroupId;
        }
        if (!matched && r.IsVpdr && level > 0) {
            const cds::Value kind = SourceElementField(level, value, QStringLiteral("_IDVPDR_"));
            matched = !kind.isNull() && RefIdOf(kind) == r.OtherKindId;
        }
        if (matched) {
            // A rule whose account is no longer in the chart gives "no account", and the walk
            // still ends here: later rules are not tried.
            TaxAccount->SetAccountId(LocateAccount(r.AccountNu) ? r.AccountNu : 0);
            for (int n = 0; n < 3 && TaxAccount->AccountId != 0; ++n)
                TaxAccount->SubcontoValues[n] = r.AnalyticsNu[n];
            break;
        }
    }
    if (TaxAccount->AccountId != 0) {
        for (int n = 1; n <= 3; ++n) {
            if (TaxAccount->SubcontoValues[n - 1] != 0)
                continue;
            const int m = TaxAccount->MatchingSubcontoIndex(n, SourceAccount);
            // The match may point at an analytic of the source account beyond those the caller
            // gave, so the position is checked against the list.
            if (m > 0 && m < acc.size())
                TaxAccount->SubcontoValues[n - 1] = acc.at(m);
        }
    }
    return TaxAccount;
}

// A correspondent whose account is 0 is passed on as an empty list, its analytics ignored. The
// answer is read from TaxAccount.
void TNUchet::MapToTaxAccount(const std::array<int, 6>& accountAndAnalytics, int legalEntityId,
                              const std::array<int, 6>& correspondent)
{
    const QList<int> acc(accountAndAnalytics.begin(), accountAndAnalytics.end());
    QList<int> corr;
    if (correspondent[0] != 0)
        corr = QList<int>(correspondent.begin(), correspondent.end());
    MapToTaxAccount(acc, corr, legalEntityId);
}

// No rules are walked: the expense kind names the tax account itself. The source record only
// supplies analytics, matched by kind, and the expense group of its cost item. The target is
// written in every case, with account 0 when the kind or its account is not found.
TAccount* TNUchet::SetTaxAccountByExpenseKind(int expenseKindId, const QString& conditionKind, const QString& srcSuffix,
                                              TDnDataSet* srcSet, const QString& dstSuffix, TDnDataSet* dstSet)
{
    if (IsDisabled())
        return TaxAccount;
    TNUchetCall call(*this);
    TaxAccount->SetAccountId(0);
    if (expenseKindId != 0 && LocateBookRow(ExpenseKinds, QStringLiteral("_ID_"), cds::Value(expenseKindId))) {
        const int account = IdValue(ExpenseKinds, QStringLiteral("_IDACCNU_"));
        TaxAccount->SetAccountId(LocateAccount(account) ? account : 0);
        const int source = srcSet ? IdValue(srcSet, Column(QStringLiteral("IDACC"), srcSuffix)) : 0;
        if (TaxAccount->AccountId != 0 && source != 0 && LocateAccount(source)) {
            SourceAccount->SetAccountId(source);
            std::array<int, 5> values{};
            for (int n = 1; n <= 5; ++n)
                values[n - 1] = IdValue(srcSet, Column(QStringLiteral("IDANL") + QString::number(n), srcSuffix));
            for (int n = 1; n <= 5; ++n) {
                const int m = TaxAccount->MatchingSubcontoIndex(n, SourceAccount);
                if (m > 0)
                    TaxAccount->SubcontoValues[n - 1] = values[m - 1];
            }
            // The group of expense kinds of the first cost item among the source's analytics.
            for (int n = 1; n <= 5; ++n) {
                const int kind = SourceAccount->SubcontoKinds[n - 1];
                if (kind == 0)
                    continue;
                SourceAccount->CreateSubcontoReferences(-1);
                TReference* book = SourceAccount->GetSubcontoReference(n);
                if (!book || !book->RightsKey.startsWith(QStringLiteral("СПРАВОЧНИК.СЗ_")))
                    continue;
                const cds::Value group = SourceElementField(n, values[n - 1], QStringLiteral("_IDVIDRASH_"));
                if (!group.isNull() && RefIdOf(group) != 0)
                    SetGroupAnalytics(RefIdOf(group));
                // The search ends at the first cost item even when that item has no group; later
                // analytics are not tried.
                break;
            }
        }
        if (TaxAccount->AccountId != 0)
            ApplyReceiptCondition(conditionKind);
    }
    WriteTarget(dstSet, dstSuffix);
    return TaxAccount;
}

// True as soon as one row fits. The dates are inclusive, and a row's item, group or account left
// at 0 stands for "any": a row with only group 12 filled in and open dates takes every item of
// that group on any date.
bool TNUchet::IsDirectExpense(int costItemId, int groupId, const QDate& date, int accountId)
{
    if (!DirectExpenseRules || !DirectExpenseRules->ctClientDataSet1->Active())
        return false;
    TDnDataSet* s = DirectExpenseRules;
    cds::ClientDataSet* c = s->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        const QDate begin = s->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
        const QDate end = s->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
        if (!IsOpenDate(begin) && date < begin)
            continue;
        if (!IsOpenDate(end) && date > end)
            continue;
        const int item = IdValue(s, QStringLiteral("_IDSZ_"));
        if (item != 0 && item != costItemId)
            continue;
        const int group = IdValue(s, QStringLiteral("_IDGVR_"));
        if (group != 0 && group != groupId)
            continue;
        const int account = IdValue(s, QStringLiteral("_IDACC_"));
        // The row's account may be a group, as the given one is looked for anywhere below it. With
        // accountId 0 only rows that name no account can fit.
        if (account == 0 || IsAccountWithin(accountId, account))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Tax entries

QString TNUchet::EntrySideColumn(bool debit, const QString& part)
{
    // The journal of entries and the totals read the sides of every entry from the debit and
    // credit columns; tax entries are written into the same ones.
    const QString side = debit ? QStringLiteral("DT") : QStringLiteral("CT");
    if (part == QLatin1String("ACC"))
        return QStringLiteral("_IDACC") + side + QLatin1Char('_');
    // This column has no "ID" in its name: credit gives "_VIDUCHCT_", while "ANL2" for debit falls
    // through to "_IDANL2DT_".
    if (part == QLatin1String("VIDUCH"))
        return QStringLiteral("_VIDUCH") + side + QLatin1Char('_');
    return QStringLiteral("_ID") + part + side + QLatin1Char('_');
}

// The first value is the account, the rest its analytics by position. TaxAccount serves as a work
// object and is left at 0, so a mapping result still needed must be copied out before this call.
// The answer is empty, "НУ" for a tax account, or "ПР", which replaces either.
QString TNUchet::GetVidUch(const QList<int>& values)
{
    QString result;
    if (values.size() < 2 || !TaxAccount)
        return result;
    TaxAccount->SetAccountId(values.first());
    if (TaxAccount->AccountId == 0 || !LocateAccount(TaxAccount->AccountId)) {
        TaxAccount->SetAccountId(0);
        return result;
    }
    if (TaxAccount->IsTaxAccounting)
        result = QStringLiteral("НУ");
    const QString costItems = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
    const QString other = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ");
    // The cost item decides when the account has one; the book of other income and expenses is
    // looked at only without it.
    int position = TaxAccount->SubcontoIndexByKey(costItems);
    const bool isCostItem = position > 0;
    if (!isCostItem)
        position = TaxAccount->SubcontoIndexByKey(other);
    if (position > 0 && position < values.size()) {
        const int element = values.at(position);
        if (isCostItem) {
            // Only a group that exists can mark an expense as not accepted.
            const cds::Value group = ElementField(costItems, element, QStringLiteral("_IDVIDRASH_"));
            if (NonDeductibleGroupId != 0 && !group.isNull() && RefIdOf(group) == NonDeductibleGroupId)
                result = QStringLiteral("ПР");
        } else {
            // The two books treat a missing answer in opposite ways: a cost item without a group
            // keeps the kind found so far, but an item here without an explicit "1", or no item at
            // all, gives "ПР".
            const cds::Value accepted = ElementField(other, element, QStringLiteral("_ISPRINNU_"));
            if (accepted.isNull() || accepted.toString().trimmed() != QLatin1String("1"))
                result = QStringLiteral("ПР");
        }
    }
    TaxAccount->SetAccountId(0);
    return result;
}

void TNUchet::GetVidUch(const std::array<int, 6>& accountAndAnalytics, QString& kind)
{
    kind = GetVidUch(QList<int>(accountAndAnalytics.begin(), accountAndAnalytics.end()));
}

// Works in two passes: all entries of the document are read into memory, then each is mapped and
// its tax entry is added to a separate set that is sent as a whole. False also means that there
// was nothing to map, not only that a write was refused.
bool TNUchet::MakeTaxEntries(TDnDataSet* entries, int unused, int documentId)
{
    Q_UNUSED(unused);
    if (IsDisabled() || !entries || !entries->ctClientDataSet1->Active())
        return false;
    // The journal of entries names the sides debit/credit (DT/CT); the rows of a document whose
    // rows are entries name them BS/KS and are numbered. Tax entries go where the accounting ones are.
    const bool documentRows = entries->Columns.FindByName(QStringLiteral("IDACCDT_")) == nullptr
                              && entries->Columns.FindByName(QStringLiteral("IDACCBS_")) != nullptr;
    const bool numbered = documentRows && entries->Columns.FindByName(QStringLiteral("NPP_")) != nullptr;
    auto sideColumn = [documentRows](bool debit, const QString& part) {
        QString column = EntrySideColumn(debit, part);
        // The side is the two letters before the closing underscore: in "_IDACCDT_" they start at
        // 9 - 3 = 6, and the name becomes "_IDACCBS_".
        if (documentRows)
            column.replace(column.size() - 3, 2, debit ? QStringLiteral("BS") : QStringLiteral("KS"));
        return column;
    };
    int lastNpp = 0;
    // The accounting entries of the document, read before anything is written.
    struct TSource
    {
        int Debit[4]{}, Credit[4]{};
        cds::Value Sum, Quantity, Vat, Text;
        // Where the entry stands: its date, document and legal entity, so that the journal and the
        // totals find the tax entry in the same period and books as the accounting one.
        std::vector<std::pair<QString, cds::Value>> Place;
    };
    static const QStringList placeColumns = {QStringLiteral("_DOCDATE_"), QStringLiteral("_DOCTIME_"),
                                             QStringLiteral("_DOCNUM_"), QStringLiteral("_IDURL_"),
                                             QStringLiteral("_IDUA_"), QStringLiteral("_IDCODE_"),
                                             QStringLiteral("_ISPOST_")};
    std::vector<TSource> sources;
    cds::ClientDataSet* c = entries->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        if (IdValue(entries, QStringLiteral("_CONNECT_")) != documentId)
            continue;
        // The highest number among the document's rows, so that new rows continue from it: after 7
        // comes 8.
        if (numbered)
            lastNpp = std::max(lastNpp, IdValue(entries, QStringLiteral("_NPP_")));
        TSource s;
        s.Debit[0] = IdValue(entries, sideColumn(true, QStringLiteral("ACC")));
        s.Credit[0] = IdValue(entries, sideColumn(false, QStringLiteral("ACC")));
        for (int n = 1; n <= 3; ++n) {
            s.Debit[n] = IdValue(entries, sideColumn(true, QStringLiteral("ANL") + QString::number(n)));
            s.Credit[n] = IdValue(entries, sideColumn(false, QStringLiteral("ANL") + QString::number(n)));
        }
        s.Sum = entries->GetFieldValue(QStringLiteral("_SUM_"));
        s.Quantity = entries->GetFieldValue(QStringLiteral("_COL_"));
        s.Vat = entries->GetFieldValue(QStringLiteral("_NDS_"));
        s.Text = entries->GetFieldValue(QStringLiteral("_DESCR_"));
        for (const QString& column : placeColumns)
            if (entries->Columns.FindByName(column.mid(1)))
                s.Place.emplace_back(column, entries->GetFieldValue(column));
        sources.push_back(s);
    }
    c->First();
    if (sources.empty())
        return false;
    // Unsent changes of the accounting entries go first; if they are refused, no tax entries are
    // made.
    if (entries->HasChanges() && !entries->ApplyUpdates(false))
        return false;

    TDnDataSet work(nullptr, entries->TableKey, -1);
    // Opens the same table with no rows, so the sending at the end holds nothing but the new tax
    // entries, and the caller's set keeps its own cursor and changes.
    work.AddCondition(SqlText::Nothing(), true);
    if (!work.IsReady || !work.Open())
        return false;
    TDnDataContext* ctx = DnDataContext();
    TDnDataSet* defaults = DefaultAnalytics();
    // A mapped side's analytic n: 0 where the tax account has none, the mapped value, else the
    // default analytic of the tax account.
    auto taxAnalytic = [&](int n) {
        if (TaxAccount->SubcontoKinds[n - 1] == 0)
            return 0;
        if (TaxAccount->SubcontoValues[n - 1] != 0)
            return TaxAccount->SubcontoValues[n - 1];
        if (defaults && LocateBookRow(defaults, QStringLiteral("_IDACC_"), cds::Value(TaxAccount->AccountId)))
            return IdValue(defaults, QStringLiteral("_IDANL") + QString::number(n) + QLatin1Char('_'));
        return 0;
    };
    int made = 0;
    int shownPercent = -1;
    try {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const TSource& s = sources[i];
            const int percent = int(double(i) / double(sources.size()) * 100.0);
            if (ctx && percent != shownPercent) {
                shownPercent = percent;
                ctx->SetStatusText(QString::asprintf("Проводки НУ - %2.0f %%", double(i) / double(sources.size()) * 100.0));
            }
            // Both accounts must be in the chart and neither may be a tax account already. Tax
            // entries standing among the document's rows are thus not mapped a second time.
            auto mappable = [](int account) { return LocateAccount(account) && !IsTaxAccountingAccount(account); };
            if (!mappable(s.Debit[0]) || !mappable(s.Credit[0]))
                continue;
            bool inserted = false;
            // Each side is mapped with the other as its correspondent. A side that gets no tax
            // account is skipped and its columns stay unset, so an entry may carry only one side.
            for (const bool debit : {true, false}) {
                const int* side = debit ? s.Debit : s.Credit;
                const int* other = debit ? s.Credit : s.Debit;
                MapToTaxAccount(QList<int>(side, side + 4), QList<int>(other, other + 4));
                const int account = TaxAccount->AccountId;
                if (account == 0)
                    continue;
                // Copied out now, because GetVidUch below resets TaxAccount, and taxAnalytic reads
                // both its analytics and its account.
                std::array<int, 3> analytics{};
                for (int n = 1; n <= 3; ++n)
                    analytics[n - 1] = taxAnalytic(n);
                const QString kind = GetVidUch({account, analytics[0], analytics[1], analytics[2]});
                // The row is made by the first side that finds an account; the other side then
                // edits the same row, so one accounting entry gives at most one tax entry. An
                // entry with neither side mapped adds no row and uses up no number.
                if (!inserted) {
                    work.Insert();
                    work.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(documentId));
                    if (numbered)
                        work.SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++lastNpp));
                    work.SetFieldValue(QStringLiteral("_SUM_"), s.Sum);
                    work.SetFieldValue(QStringLiteral("_COL_"), s.Quantity);
                    work.SetFieldValue(QStringLiteral("_NDS_"), s.Vat);
                    work.SetFieldValue(QStringLiteral("_DESCR_"), s.Text);
                    for (const auto& [column, value] : s.Place)
                        work.SetFieldValue(column, value);
                    inserted = true;
                    ++made;
                } else {
                    work.Edit();
                }
                work.SetFieldValue(sideColumn(debit, QStringLiteral("ACC")), cds::Value(account));
                for (int n = 1; n <= 3; ++n)
                    work.SetFieldValue(sideColumn(debit, QStringLiteral("ANL") + QString::number(n)), cds::Value(analytics[n - 1]));
                work.SetFieldValue(sideColumn(debit, QStringLiteral("VIDUCH")), cds::Value(kind));
                work.Post();
            }
        }
    } catch (...) {
        // Nothing of the document's tax entries is written when the walk fails.
        work.CancelUpdates();
        throw;
    }
    if (ctx)
        ctx->SetStatusText(QString());
    if (made == 0)
        return false;
    // All of the document's tax entries in one sending: inside the caller's transaction its end
    // decides; alone, a refused sending writes none of them.
    if (!work.ApplyUpdates(false)) {
        work.CancelUpdates();
        return false;
    }
    // The tax entries went in through another set, so the caller's set has to be read again to
    // show them.
    entries->Refresh();
    return true;
}

// ---------------------------------------------------------------------------------------------
// НПР accounts

QString NormalizeAccountCode(const QString& code)
{
    // The zero is removed first because its position counts the leading space: " 10.01" becomes "
    // 10.1" and then "10.1". Of two leading spaces the second turns into a zero: "  1.05" becomes
    // "  1.5", " 1.5" and finally "01.5". A code such as " 10.10" only loses its space.
    QString c = code;
    if (c.size() >= 5 && c.at(4) == QLatin1Char('0'))
        c.remove(4, 1);
    if (!c.isEmpty() && c.at(0) == QLatin1Char(' '))
        c.remove(0, 1);
    if (!c.isEmpty() && c.at(0) == QLatin1Char(' '))
        c[0] = QLatin1Char('0');
    return c;
}

// First finds a general answer, the НПР account of the same code or of the nearest parent that has
// one, and then lets certain groups of codes override it. 0 means that no such account applies.
int TNUchet::GetNprAccount(const QString& code, int analytic1, int analytic3)
{
    const QString npr = QStringLiteral("НПР.");
    const int accountId = AccountIdByCode(code);
    if (accountId == 0)
        return 0;
    int general = AccountIdByCode(npr + NormalizeAccountCode(AccountCodeById(accountId)));
    for (int parent = ParentOfAccount(accountId), guard = 0; general == 0 && parent != 0 && guard < 1000; ++guard) {
        QString candidate = npr + NormalizeAccountCode(AccountCodeById(parent));
        // The prefix "НПР." takes four places, so position 7 is the first character after the dot
        // of a two-digit code: "НПР.10.01" becomes "НПР.10.1".
        if (candidate.size() >= 8 && candidate.at(7) == QLatin1Char('0'))
            candidate.remove(7, 1);
        general = AccountIdByCode(candidate);
        parent = ParentOfAccount(parent);
    }
    // The cases below look at the code as the caller gave it, normalized, not at the code read
    // from the chart. They are tried from top to bottom, and each one that applies returns at
    // once.
    const QString c = NormalizeAccountCode(code);
    const QString kinds = QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ");
    // A missing element gives an empty text, which equals none of the kinds tested below, so it
    // never suppresses the account.
    auto kindOf = [](const QString& book, int id) { return ElementField(book, id, QStringLiteral("_KIND_")).toString().trimmed(); };
    auto account99 = [&] { return AccountIdByCode(npr + QStringLiteral("99")); };
    if (c.startsWith(QLatin1String("10")))
        return AccountIdByCode(npr + (c == QLatin1String("10.11.1") || c == QLatin1String("10.11.2") ? QStringLiteral("10.2") : QStringLiteral("10.1")));
    // The kind is taken from the third analytic here, but from the first for the 90 codes below.
    // Without an analytic the exception does not apply.
    if (c.startsWith(QLatin1String("20")))
        return analytic3 > 0 && kindOf(kinds, analytic3) == QLatin1String("5") ? 0 : general;
    if (c == QLatin1String("58.1.2"))
        return AccountIdByCode(npr + QStringLiteral("58.2"));
    if (c == QLatin1String("90.2.1") || c == QLatin1String("90.7.1") || c == QLatin1String("90.8.1"))
        return analytic1 > 0 && kindOf(kinds, analytic1) == QLatin1String("5") ? 0 : account99();
    if (c.startsWith(QLatin1String("91"))) {
        // An item of other income and expenses whose group of expense kinds is "not accepted in
        // tax accounting" is outside the tax base: no НПР account.
        if (analytic1 > 0) {
            const cds::Value group = ElementField(QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), analytic1, QStringLiteral("_IDVIDRASH_"));
            if (!group.isNull() && RefIdOf(group) != 0 && GroupKindById(RefIdOf(group)) == kNonDeductible)
                return 0;
        }
        return account99();
    }
    if (c.startsWith(QLatin1String("99.1"))) {
        if (analytic1 > 0) {
            // Put into capitals because both kinds it is compared with are written so. An item of
            // either kind gets no НПР account; any other goes to the account with code 99.
            const QString kind = kindOf(QStringLiteral("СПРАВОЧНИК.ПРИБЫЛИ_И_УБЫТКИ"), analytic1).toUpper();
            if (kind == kNonDeductible || kind == QStringLiteral("НАЛОГОВЫЕ_САНКЦИИ"))
                return 0;
        }
        return account99();
    }
    // Every code not treated above, those under 99 outside 99.1 included, takes the general
    // answer, which may be 0.
    return general;
}

// ---------------------------------------------------------------------------------------------
// The console's module

void InstallTaxAccounting(TAppConsole& console)
{
    // The console is the module's owner. The module becomes the current one before Open runs, so
    // it is registered even when the option is off and nothing is opened.
    console.OpenTaxModuleHook = [](TAppConsole& c) {
        auto* module = new TNUchet(&c);
        TNUchet::SetCurrent(module);
        return module->Open();
    };
    console.ReloadTaxModuleHook = [] {
        // The module is looked up at each call and not captured, so the hook does nothing while
        // there is none and follows a later replacement.
        if (TNUchet* module = TNUchet::Current())
            module->Refresh();
    };
    // An earlier hook is kept by value and called first, so the sets it switches still follow the
    // console. It has to be taken before the assignment below overwrites it.
    auto previous = console.CachedSetsSwitchHook;
    console.CachedSetsSwitchHook = [previous](bool open) {
        if (previous)
            previous(open);
        if (TNUchet* module = TNUchet::Current())
            open ? module->Activate() : module->Deactivate();
    };
}
