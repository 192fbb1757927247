// Roll-ups of the calculated rows, the expanded balance and the report queries by account codes.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"

#include <QCoreApplication>
#include <QSet>

namespace uBookkeepingTotalsQueries {

using TotalsFields::Money;
using TotalsFields::Int;
using TotalsFields::Text;

// The sum is formed in TMoney and turned into a double just for storing. A null field is skipped,
// so a set without the column simply does not collect that total.
void AddMoney(cds::Field* f, TMoney value)
{
    if (f)
        f->SetValue(cds::Value(MoneyToDouble(Money(f) + value)));
}

// The null check lets the start steps below list the columns they want without testing which of
// them the target set really has.
void Copy(cds::Field* to, const cds::Value& value)
{
    if (to)
        to->SetValue(value);
}

// Rows of the main data set visible through its client filter, as record ids.
QList<qint64> VisibleRows(cds::ClientDataSet* set)
{
    // Ids are collected up front so that the later walk does not depend on the cursor, which the
    // work on a row may move. The pass itself leaves the cursor at the end of the set. A closed
    // set gives an empty list.
    QList<qint64> ids;
    if (!set->Active())
        return ids;
    for (set->First(); !set->Eof(); set->Next())
        ids << set->CurrentRecordId();
    return ids;
}

// A client filter on a row set for the life of the object; the filter it had before comes back
// when the object goes, an exception included.
class TFilterScope
{
public:
    // The old filter and its on/off state are read in the initializer list, before the body
    // overwrites them. The set is held by plain pointer and must outlive the scope.
    TFilterScope(cds::ClientDataSet* rows, const QString& filter)
        : FRows(rows), FOldFilter(rows->Filter()), FOldFiltered(rows->Filtered())
    {
        rows->SetFilter(filter);
        rows->SetFiltered(true);
    }
    ~TFilterScope()
    {
        FRows->SetFilter(FOldFilter);
        FRows->SetFiltered(FOldFiltered);
    }
    // A copy would restore the old filter a second time, possibly over a filter set in between.
    TFilterScope(const TFilterScope&) = delete;
    TFilterScope& operator=(const TFilterScope&) = delete;

private:
    cds::ClientDataSet* FRows;
    QString FOldFilter;
    bool FOldFiltered;
};

}  // namespace uBookkeepingTotalsQueries

using namespace uBookkeepingTotalsQueries;

// ---------------------------------------------------------------------------------------------
// Walks over the calculated rows

bool TBookkeepingTotals::WalkVisibleRows(cds::ClientDataSet* rows, TRegisterFields& fields, const QString& progress,
                                         const std::function<void()>& step)
{
    // False means that the walk did not finish: the set is closed, its fields could not be bound,
    // or the user cancelled. Callers must not treat what they have gathered by then as a complete
    // result.
    if (!rows->Active() || !fields.Bind(rows))
        return false;
    const QList<qint64> ids = VisibleRows(rows);
    int number = 0, shown = -1;
    for (qint64 rid : ids) {
        // An empty progress text turns off the cancel check as well as the display, so such a walk
        // goes through to the last row.
        if (!progress.isEmpty()) {
            if (Cancelled)
                return false;
            ShowProgress(progress, number++, int(ids.size()), shown);
        }
        // The fields bound above read the current record, so the cursor has to stand on the row
        // before the step runs.
        rows->GotoBookmark(cds::Bookmark{rid});
        step();
    }
    return true;
}

// Clears the roll-up set and binds the target fields to it. RollUpResult must exist and must not
// be the shared main data set, or the source rows would be cleared before they are read; RollUp
// and OwnRollUpResult see to that beforehand.
cds::ClientDataSet* TBookkeepingTotals::StartFold(const QString& indexColumns, TRegisterFields& d)
{
    EmptyResultSet(RollUpResult, indexColumns);
    cds::ClientDataSet* dst = RollUpResult->ctClientDataSet1;
    return d.Bind(dst) ? dst : nullptr;
}

// Folds in one pass, going back to the group's target row for each source row. It suits an add
// step that needs the running values of that row, as the netting in RollUp does. The order group,
// start, add matters: group leaves its values in variables captured by the caller's lambdas, and
// the other two read them.
void TBookkeepingTotals::FoldRows(const QString& indexColumns, const std::function<QString(const TRegisterFields&)>& group,
                                  const TFoldStep& start, const TFoldStep& add)
{
    TRegisterFields s, d;
    cds::ClientDataSet* dst = StartFold(indexColumns, d);
    if (!dst)
        return;
    cds::ClientDataSet* src = MainDataSet->ctClientDataSet1;
    // Group key to the record id of its target row.
    QHash<QString, qint64> groups;
    const bool walked = WalkVisibleRows(src, s, QStringLiteral("Свертка итогов - "), [&] {
        const QString key = group(s);
        const auto it = groups.constFind(key);
        // A known group continues in its existing row. The start step runs for a new group only,
        // so it may set the sums to zero without losing anything.
        if (it != groups.constEnd()) {
            dst->GotoBookmark(cds::Bookmark{it.value()});
            dst->Edit();
        } else {
            dst->Append();
            start(s, d);
        }
        add(s, d);
        dst->Post();
        // The id is read once the row is posted. For a group already known this stores its entry
        // again.
        groups.insert(key, dst->CurrentRecordId());
    });
    if (!walked)
        return;
    ClearStatus();
    dst->First();
}

// Folds in two phases: the sums gather in memory, then one target row is written per group. Unlike
// FoldRows it does not reopen target rows, but the summed columns must be plain additions, since
// no step sees the running totals. The start step has to set those columns to zero, because the
// sums are added to what it leaves there.
void TBookkeepingTotals::FoldRowSums(const QString& indexColumns, const std::function<QString(const TRegisterFields&)>& group,
                                     const TFoldStep& start, const std::vector<TRowColumn>& summed)
{
    TRegisterFields s, d;
    cds::ClientDataSet* dst = StartFold(indexColumns, d);
    if (!dst)
        return;
    cds::ClientDataSet* src = MainDataSet->ctClientDataSet1;
    struct TGroup
    {
        qint64 First = 0;
        std::vector<TMoney> Sums;
    };
    // The vector keeps the groups in the order they were first met; the hash gives the position of
    // a key in it.
    std::vector<TGroup> groups;
    QHash<QString, size_t> found;
    qint64 last = -1;
    const bool walked = WalkVisibleRows(src, s, QStringLiteral("Свертка итогов - "), [&] {
        last = src->CurrentRecordId();
        const QString key = group(s);
        auto it = found.constFind(key);
        if (it == found.constEnd()) {
            // The position is taken before the push, when the size still equals the index the new
            // group is about to get.
            it = found.insert(key, groups.size());
            groups.push_back({last, std::vector<TMoney>(summed.size(), 0)});
        }
        std::vector<TMoney>& sums = groups[it.value()].Sums;
        for (size_t i = 0; i < summed.size(); ++i)
            sums[i] += Money(s.*summed[i]);
    });
    if (!walked)
        return;
    for (const TGroup& g : groups) {
        // The first row of the group supplies the columns that are copied and not summed.
        src->GotoBookmark(cds::Bookmark{g.First});
        // Called for its side effect, the returned key being dropped: it sets the captured
        // variables to this group again. Without it start would write the values of the last row
        // walked into every group.
        group(s);
        dst->Append();
        start(s, d);
        for (size_t i = 0; i < summed.size(); ++i)
            AddMoney(d.*summed[i], g.Sums[i]);
        dst->Post();
    }
    // The rows' cursor where the walk left it.
    if (last >= 0)
        src->GotoBookmark(cds::Bookmark{last});
    ClearStatus();
    dst->First();
}

// Makes sure that RollUpResult is a set of its own before a fold empties it. After a RollUp that
// keeps everything it points at the main data set, which must not be cleared.
bool TBookkeepingTotals::OwnRollUpResult()
{
    if (RollUpShared || !RollUpResult) {
        // The shared pointer is dropped without a delete, as the object is still in use as
        // MainDataSet. CurrentResult lets go of it too, so that it does not pass for a roll-up any
        // longer.
        if (RollUpShared && CurrentResult == RollUpResult)
            CurrentResult = nullptr;
        RollUpShared = false;
        RollUpResult = NewRegisterSet();
    }
    return RollUpResult != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Roll-ups

TDnDataSet* TBookkeepingTotals::ClosingBalances(const QDate& date, const std::array<bool, 5>& apart, const QString& endTime)
{
    // An empty start date leaves the period open at the beginning. The period and end time are
    // members and keep these values after the call, so later calculations on this object see them
    // as well.
    PeriodStart = QDate();
    PeriodEnd = date;
    EndTime = endTime;
    // The period must be in place before this call, and the rows must be calculated before RollUp
    // folds them.
    CalculateTotals(false, false);
    RollUp(true, apart[0], apart[1], apart[2], apart[3], apart[4], false);
    // The set stays with this object, so the caller must not delete it. With all five flags on it
    // is the main data set itself.
    return RollUpResult && RollUpResult->ctClientDataSet1->Active() ? RollUpResult : nullptr;
}

// Debit minus credit, so a credit balance comes out negative: debit 100 and credit 30 give 70,
// debit 0 and credit 250 give -250.
double TBookkeepingTotals::ClosingBalance(TDnDataSet& row)
{
    return row.GetFieldValue(QStringLiteral("_RSALDOEDT_")).toDouble() - row.GetFieldValue(QStringLiteral("_RSALDOECT_")).toDouble();
}

// Folds the visible calculated rows by the chosen account and analytics columns. A column left out
// becomes 0 in the key and in the result, so rows that differ only there fall together. Legal
// entity, currency and type separate the groups in any case; sector and accounting kind do so
// unless collapse is on.
void TBookkeepingTotals::RollUp(bool byAccount, bool byAnl1, bool byAnl2, bool byAnl3, bool byAnl4, bool byAnl5,
                                bool collapse)
{
    if (Cancelled)
        return;
    // A result shared by an earlier call is released here without a delete, since it is the main
    // data set.
    if (RollUpShared) {
        if (CurrentResult == RollUpResult)
            CurrentResult = nullptr;
        RollUpResult = nullptr;
        RollUpShared = false;
    }
    // With everything kept there is nothing to fold, so the main data set itself serves as the
    // result and collapse has no effect. CurrentResult is cleared before the delete so that it is
    // not left pointing at a destroyed set.
    if (byAccount && byAnl1 && byAnl2 && byAnl3 && byAnl4 && byAnl5) {
        if (CurrentResult == RollUpResult)
            CurrentResult = nullptr;
        delete RollUpResult;
        RollUpResult = MainDataSet;
        RollUpShared = true;
        return;
    }
    if (!RollUpResult)
        RollUpResult = NewRegisterSet();
    if (!RollUpResult)
        return;
    const std::array<bool, 5> keep{byAnl1, byAnl2, byAnl3, byAnl4, byAnl5};
    // The group of the current row, read by the key and used by the steps after it.
    int account = 0, sector = 0;
    std::array<int, 5> a{};
    QString kind;
    // Besides returning the key, this fills account, sector, kind and a, which start and add rely
    // on for the same row.
    const auto group = [&](const TRegisterFields& s) {
        account = byAccount ? Int(s.IdAcc) : 0;
        for (int i = 0; i < 5; ++i)
            a[i] = keep[i] ? Int(s.IdAnl[i]) : 0;
        sector = collapse ? 0 : Int(s.IdUa);
        kind = collapse ? QStringLiteral("  ") : Text(s.VidUch);
        // Entity 1, sector 2, kind A, currency 3, type С, account 40 and first analytic 7, with
        // the other analytics left out, give "1|2|A|3|С|40|7_0_0_0_0".
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7_%8_%9_")
                   .arg(Int(s.IdUrl))
                   .arg(sector)
                   .arg(kind)
                   .arg(Int(s.IdCur))
                   .arg(Text(s.Type))
                   .arg(account)
                   .arg(a[0])
                   .arg(a[1])
                   .arg(a[2])
               + QStringLiteral("%1_%2").arg(a[3]).arg(a[4]);
    };
    // Grouping columns take the values computed for the key, so a column left out shows 0. Id and
    // period come from the first row of the group and do not describe the rest of it.
    const auto start = [&](const TRegisterFields& s, const TRegisterFields& d) {
        Copy(d.Id, s.Id->AsValue());
        Copy(d.IdUrl, s.IdUrl->AsValue());
        Copy(d.IdUa, cds::Value(sector));
        Copy(d.VidUch, cds::Value(kind));
        Copy(d.IdCur, s.IdCur->AsValue());
        Copy(d.Type, s.Type->AsValue());
        Copy(d.Period, s.Period->AsValue());
        Copy(d.IdAcc, cds::Value(account));
        for (int i = 0; i < 5; ++i)
            Copy(d.IdAnl[i], cds::Value(a[i]));
        // The add step reads these columns back as running totals, so they have to start from
        // zero.
        for (cds::Field* z : {d.SaldoB, d.RSaldoBDt, d.RSaldoBCt, d.RSaldoEDt, d.RSaldoECt, d.ROborotDt, d.ROborotCt})
            Copy(z, cds::Value(0.0));
    };
    const auto add = [&](const TRegisterFields& s, const TRegisterFields& d) {
        AddMoney(d.SaldoB, Money(s.SaldoB));
        // First index: opening or closing balance. Second index: source row or target row. Each
        // pair holds debit and credit.
        const std::pair<cds::Field*, cds::Field*> pairs[2][2] = {{{s.RSaldoBDt, s.RSaldoBCt}, {d.RSaldoBDt, d.RSaldoBCt}},
                                                                  {{s.RSaldoEDt, s.RSaldoECt}, {d.RSaldoEDt, d.RSaldoECt}}};
        for (const auto& p : pairs) {
            TMoney dt = Money(p[1].first) + Money(p[0].first);
            TMoney ct = Money(p[1].second) + Money(p[0].second);
            // Netting after each row gives the same end result as netting once, because debit
            // minus credit is unchanged by it. Running debit 100 and a row with credit 130 leave
            // credit 30; a further debit 50 leaves debit 20, which is 150 - 130.
            if (collapse) {
                // Netting needs a known account. When accounts are folded together the account is
                // 0, no chart entry is looked up, and both sides stay as added.
                const TTotalsChartAccount* acc = account ? Chart().Find(account) : nullptr;
                const int activity = acc ? acc->Activity : 0;
                if (activity == 1 || activity == 2) {
                    MoveBySideOfAccount(activity, dt, ct);
                } else if (account != 0 && acc) {
                    // Others go on the larger side.
                    if (dt >= ct) {
                        dt -= ct;
                        ct = 0;
                    } else {
                        ct -= dt;
                        dt = 0;
                    }
                }
            }
            Copy(p[1].first, cds::Value(MoneyToDouble(dt)));
            Copy(p[1].second, cds::Value(MoneyToDouble(ct)));
        }
        // Turnovers are added as they are, with collapse too: only balances are netted.
        AddMoney(d.ROborotDt, Money(s.ROborotDt));
        AddMoney(d.ROborotCt, Money(s.ROborotCt));
    };
    FoldRows(QStringLiteral("IDURL_;IDUA_;VIDUCH_;IDCUR_;TYPE_;IDACC_;IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_;ID_"), group,
             start, add);
}

// Folds to totals by currency, type and totals key, keeping just the SaldoB sum. The key is built
// by MakeTotalsKey with the chart passed in, and all rows that get the same key become one.
void TBookkeepingTotals::RollUpTotalsNoAnalytics()
{
    if (Cancelled || !OwnRollUpResult())
        return;
    // Written by the group step and read by the start step, which stores it without the currency
    // and type that the grouping puts in front.
    QString key;
    FoldRowSums(
        QStringLiteral("IDCUR_;TYPE_;KEYNOOBAN_;ID_"),
        [&](const TRegisterFields& s) {
            key = MakeTotalsKey(Int(s.IdAcc), Int(s.IdAnl[0]), Int(s.IdAnl[1]), Int(s.IdAnl[2]), Int(s.IdAnl[3]),
                                Int(s.IdAnl[4]), Int(s.IdUrl), Int(s.IdUa), Text(s.VidUch), false, &Chart());
            return QStringLiteral("%1|%2|").arg(Int(s.IdCur)).arg(Text(s.Type)) + key;
        },
        [&](const TRegisterFields& s, const TRegisterFields& d) {
            Copy(d.Id, s.Id->AsValue());
            Copy(d.IdCur, s.IdCur->AsValue());
            Copy(d.Type, s.Type->AsValue());
            Copy(d.KeyNoOban, cds::Value(key));
            Copy(d.SaldoB, cds::Value(0.0));
        },
        {&TRegisterFields::SaldoB});
}

// Folds the rows while keeping, for each account, the analytics that the settings switch on; the
// rest become 0. The account stays in the key throughout. Without usable settings no analytic is
// kept.
void TBookkeepingTotals::RollUpShownAnalytics(TReference* settings, bool useSettings)
{
    if (Cancelled)
        return;
    if (!OwnRollUpResult())
        return;
    // The display settings by account.
    QHash<int, std::array<bool, 5>> shown;
    if (useSettings && settings && settings->MainDataSet && settings->MainDataSet->ctClientDataSet1->Active()) {
        cds::ClientDataSet* st = settings->MainDataSet->ctClientDataSet1;
        // The settings set belongs to the caller, so its cursor is put back after the pass.
        const cds::Bookmark mark = st->GetBookmark();
        cds::Field* acc = st->FindField(QStringLiteral("IDACC_"));
        cds::Field* applies = st->FindField(QStringLiteral("ISSHOWANL_"));
        std::array<cds::Field*, 5> flags{};
        for (int i = 0; i < 5; ++i)
            flags[i] = st->FindField(QStringLiteral("ISSHOWAN%1_").arg(i + 1));
        for (st->First(); !st->Eof(); st->Next()) {
            // A row takes no part only when this column reads "0"; other texts let it count.
            if (Text(applies) == QLatin1String("0"))
                continue;
            // Several rows for one account add up: one that shows the first analytic and another
            // that shows the third give both. A new entry starts with all five flags off.
            std::array<bool, 5>& s = shown[Int(acc)];
            for (int i = 0; i < 5; ++i)
                s[i] = s[i] || Text(flags[i]) == QLatin1String("1");
        }
        if (st->BookmarkValid(mark))
            st->GotoBookmark(mark);
    }
    // The analytics after the settings were applied, shared by the group and start steps like the
    // key.
    std::array<int, 5> v{};
    QString key;
    FoldRowSums(
        QStringLiteral("IDCUR_;TYPE_;MDXKEY_;ID_"),
        [&](const TRegisterFields& s) {
            std::array<bool, 5> on{};
            // The row's account gathers its own flags and those of its parents up the chart. If
            // the parent shows analytic 1 and the account itself shows analytic 3, both are kept
            // and v becomes {first, 0, third, 0, 0}.
            if (!shown.isEmpty()) {
                int account = Int(s.IdAcc);
                // The bound of 64 steps ends the climb even if the parent links form a loop.
                for (int guard = 0; guard < 64 && account != 0; ++guard) {
                    const TTotalsChartAccount* a = Chart().Find(account);
                    // The climb ends at an account that the chart does not know, so settings
                    // stored for such an account have no effect.
                    if (!a)
                        break;
                    const auto it = shown.constFind(account);
                    if (it != shown.constEnd())
                        for (int i = 0; i < 5; ++i)
                            on[i] = on[i] || it.value()[i];
                    account = a->ParentId;
                }
            }
            for (int i = 0; i < 5; ++i)
                v[i] = on[i] ? Int(s.IdAnl[i]) : 0;
            key = MakeTotalsKey(Int(s.IdAcc), v[0], v[1], v[2], v[3], v[4], Int(s.IdUrl), Int(s.IdUa), Text(s.VidUch), true);
            return QStringLiteral("%1|%2|").arg(Int(s.IdCur)).arg(Text(s.Type)) + key;
        },
        [&](const TRegisterFields& s, const TRegisterFields& d) {
            Copy(d.Id, s.Id->AsValue());
            Copy(d.IdUrl, s.IdUrl->AsValue());
            Copy(d.IdUa, s.IdUa->AsValue());
            Copy(d.VidUch, s.VidUch->AsValue());
            Copy(d.IdCur, s.IdCur->AsValue());
            Copy(d.Type, s.Type->AsValue());
            Copy(d.Period, s.Period->AsValue());
            Copy(d.MdxKey, cds::Value(key));
            Copy(d.IdAcc, s.IdAcc->AsValue());
            for (int i = 0; i < 5; ++i)
                Copy(d.IdAnl[i], cds::Value(v[i]));
            for (cds::Field* z : {d.SaldoB, d.RSaldoBDt, d.RSaldoBCt, d.RSaldoEDt, d.RSaldoECt, d.ROborotDt, d.ROborotCt})
                Copy(z, cds::Value(0.0));
        },
        {&TRegisterFields::SaldoB, &TRegisterFields::RSaldoBDt, &TRegisterFields::RSaldoBCt, &TRegisterFields::RSaldoEDt,
         &TRegisterFields::RSaldoECt, &TRegisterFields::ROborotDt, &TRegisterFields::ROborotCt});
}

// Sums the opening and closing balances with debit and credit kept apart. Rows are first netted
// within a group, then each group's net goes to the side of its sign, so groups with opposite
// balances do not cancel each other. The flags decide how fine the groups are, and so how much is
// netted.
void TBookkeepingTotals::ExpandedBalance(int accountId, int currencyId, const QString& type, bool byAccount,
                                         bool byAnl1, bool byAnl2, bool byAnl3, bool byAnl4, bool byAnl5,
                                         double& openingDebit, double& openingCredit, double& closingDebit,
                                         double& closingCredit)
{
    // Set first, so an early return hands back zeros.
    openingDebit = openingCredit = closingDebit = closingCredit = 0;
    if (!BalanceWorkSet)
        BalanceWorkSet = NewRegisterSet();
    if (BalanceWorkSet)
        EmptyResultSet(BalanceWorkSet, QStringLiteral("IDACC_;IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_"));
    // An empty type stands for "С" and currency 0 for the default currency; rows of other types
    // and currencies are passed over.
    const QString t = type.isEmpty() ? QStringLiteral("С") : type;
    const int currency = currencyId == 0 ? DefaultCurrencyId : currencyId;
    const std::array<bool, 5> keep{byAnl1, byAnl2, byAnl3, byAnl4, byAnl5};
    // The groups, summed in fixed point: opening and closing nets.
    QHash<QString, std::pair<TMoney, TMoney>> groups;
    QStringList order;
    TRegisterFields s;
    const bool walked = WalkVisibleRows(MainDataSet->ctClientDataSet1, s, QString(), [&] {
        if (Text(s.Type) != t || Int(s.IdCur) != currency)
            return;
        const int account = Int(s.IdAcc);
        // Rows of an account missing from the chart are left out, as are those outside the branch
        // of accountId.
        if (!Chart().Find(account) || !Chart().IsUnder(account, accountId))
            return;
        QString key = QString::number(byAccount ? account : 0);
        for (int i = 0; i < 5; ++i)
            key += QLatin1Char('_') + QString::number(keep[i] ? Int(s.IdAnl[i]) : 0);
        if (!groups.contains(key))
            order << key;
        auto& g = groups[key];
        // Net of debit and credit, so a positive value is a debit balance and a negative one a
        // credit balance.
        g.first += Money(s.RSaldoBDt) - Money(s.RSaldoBCt);
        g.second += Money(s.RSaldoEDt) - Money(s.RSaldoECt);
    });
    if (!walked)
        return;
    TMoney od = 0, oc = 0, cd = 0, cc = 0;
    // Nets of 100 and -30 give debit 100 and credit 30. Had the flags put the same rows in one
    // group, the result would be debit 70 and credit 0. Opening and closing are placed separately,
    // so a group may open on one side and close on the other.
    for (const QString& key : order) {
        const auto& g = groups[key];
        (g.first >= 0 ? od : oc) += g.first >= 0 ? g.first : -g.first;
        (g.second >= 0 ? cd : cc) += g.second >= 0 ? g.second : -g.second;
    }
    openingDebit = MoneyToDouble(od);
    openingCredit = MoneyToDouble(oc);
    closingDebit = MoneyToDouble(cd);
    closingCredit = MoneyToDouble(cc);
}

// ---------------------------------------------------------------------------------------------
// Report queries

void TBookkeepingTotals::AccountCodesToIds(const QStringList& codes, QString& idList)
{
    QStringList ids;
    for (const QString& code : codes) {
        // An unknown code is skipped without an error, so a list of unknown codes alone ends as an
        // empty text. Callers test for that before they put the list into a filter.
        const int id = Chart().IdByCode(code);
        if (id == 0)
            continue;
        // Each code stands for the elements the chart lists under it. Codes whose branches overlap
        // can repeat an id, which changes nothing in an "in" condition or a set.
        for (int element : Chart().ElementsUnder(id))
            ids << QString::number(element);
    }
    idList = ids.join(QLatin1Char(','));
}

// Turns report codes and level names into a filtered RollUp, makes its result the current one and
// returns the number of its rows.
int TBookkeepingTotals::GroupTotals(const QStringList& codes, const QStringList& levels)
{
    if (codes.isEmpty())
        return 0;
    bool keepAccount = false;
    std::array<bool, 5> keep{};
    // Levels are matched by their beginning, in any letter case, so suffixes do not matter. The
    // sixth character picks the analytic: "IDANL3_" gives k = 3 and sets keep[2]. Names that fit
    // neither form are ignored.
    for (const QString& level : levels) {
        const QString upper = level.toUpper();
        if (upper.startsWith(QLatin1String("IDACC")))
            keepAccount = true;
        else if (upper.startsWith(QLatin1String("IDANL")) && upper.size() > 5) {
            const int k = upper.mid(5, 1).toInt();
            if (k >= 1 && k <= 5)
                keep[k - 1] = true;
        }
    }
    QString list;
    AccountCodesToIds(codes, list);
    {
        // No known code leaves no row (not every account).
        const TFilterScope only(MainDataSet->ctClientDataSet1, list.isEmpty() ? QStringLiteral("(ID_ = -1)")
                                                                              : QStringLiteral("(IDACC_ in (") + list + QStringLiteral("))"));
        // RollUp walks the rows visible through the filter, so the filter above is what limits it
        // to the accounts. The old filter returns at the end of this block.
        RollUp(keepAccount, keep[0], keep[1], keep[2], keep[3], keep[4], false);
    }
    // Only a separate set, such as the one TurnoverByRule creates, is deleted here; the roll-up
    // and the main data set are still in use.
    if (CurrentResult && CurrentResult != RollUpResult && CurrentResult != MainDataSet)
        delete CurrentResult;
    CurrentResult = RollUpResult;
    if (!CurrentResult || !CurrentResult->ctClientDataSet1->Active())
        return 0;
    // A shared result is the main data set: its rows outside the codes are not part of it.
    if (RollUpShared && !list.isEmpty()) {
        // This filter is set directly and not through a scope, so it stays on the main data set
        // after the return for whoever reads the result.
        CurrentResult->ctClientDataSet1->SetFilter(QStringLiteral("(IDACC_ in (") + list + QStringLiteral("))"));
        CurrentResult->ctClientDataSet1->SetFiltered(true);
    }
    return CurrentResult->ctClientDataSet1->RecordCount();
}

// Translates an indicator text into a column, or a difference of two, and sums it over the main
// rows that match the accounts, type, analytics, sector and kind. Text that names no column gives
// 0. The sum is taken in TMoney and rounded at the end.
double TBookkeepingTotals::ValueByIndicator(const QString& indicator, const QStringList& codes,
                                            const QList<int>& analyticsIds, bool ignoreAnalytics, int sectorId,
                                            const QString& accountingKind)
{
    QString list;
    AccountCodesToIds(codes.isEmpty() ? QStringList{Account ? Chart().Find(Account->AccountId)
                                                                   ? Chart().Find(Account->AccountId)->Code
                                                                   : QString()
                                                             : QString()}
                                      : codes,
                      list);
    if (list.isEmpty())
        return 0;
    // Only Latin letters change case.
    QString code;
    // Cyrillic letters keep their case, so the comparisons below accept them in capitals only.
    for (QChar ch : indicator)
        code += ch.unicode() < 128 ? ch.toUpper() : ch;
    QString column, minus;
    // The second letter picks opening or closing, the third debit or credit: "СНД" reads
    // RSALDOBDT_ and "СКК" reads RSALDOECT_.
    if (code.startsWith(QStringLiteral("С")) && code.size() >= 3) {
        const QChar when = code.at(1), side = code.at(2);
        if ((when == QChar(u'Н') || when == QChar(u'К')) && (side == QChar(u'Д') || side == QChar(u'К')))
            column = QStringLiteral("RSALDO%1%2_")
                         .arg(when == QChar(u'Н') ? QLatin1Char('B') : QLatin1Char('E'))
                         .arg(side == QChar(u'Д') ? QStringLiteral("DT") : QStringLiteral("CT"));
    } else if (code.startsWith(QStringLiteral("ОБ")) && code.size() >= 4) {
        // "ОБДТ" reads ROBOROTDT_. "ОБДТ-ОБКТ" also subtracts ROBOROTCT_. What follows "-ОБ" is
        // not looked at: the subtracted column is the opposite side in any case.
        const QString side = code.mid(2, 2);
        if (side == QStringLiteral("ДТ") || side == QStringLiteral("КТ")) {
            const bool debit = side == QStringLiteral("ДТ");
            column = debit ? QStringLiteral("ROBOROTDT_") : QStringLiteral("ROBOROTCT_");
            if (code.mid(4, 3) == QStringLiteral("-ОБ"))
                minus = debit ? QStringLiteral("ROBOROTCT_") : QStringLiteral("ROBOROTDT_");
        }
    }
    if (column.isEmpty())
        return 0;
    QString type = QStringLiteral("С");
    // One character after the @ replaces the default type: "СНД@К" takes the rows of type К.
    const int at = code.indexOf(QLatin1Char('@'));
    if (at >= 0 && at + 1 < code.size())
        type = code.at(at + 1);
    QString condition = QStringLiteral("(IDACC_ in(") + list + QStringLiteral("))") + QStringLiteral("and (TYPE_ = ")
                        + SqlText::Quote(type) + QLatin1Char(')');
    // The position of an id selects its column: 0 to 4 are the five analytics, 5 is the account, 6
    // to 10 the five analytics again. A zero sets no condition, so {12, 0, 7} asks for IDANL1_=12
    // and IDANL3_=7. Conditions are joined by "and", so different ids in positions 0 and 6 match
    // no row.
    if (!ignoreAnalytics) {
        static const char* const names[] = {"IDANL1_", "IDANL2_", "IDANL3_", "IDANL4_", "IDANL5_", "IDACC_",
                                            "IDANL1_", "IDANL2_", "IDANL3_", "IDANL4_", "IDANL5_"};
        for (int i = 0; i < analyticsIds.size(); ++i) {
            if (analyticsIds.at(i) == 0)
                continue;
            // Checked after the zero test, so extra zeros past the eleventh position are accepted
            // and just a real value there raises the error.
            if (i >= 11)
                throw EDnError(QStringLiteral("Слишком много значений аналитики в показателе \"%1\"").arg(indicator));
            condition += QStringLiteral(" and (%1=%2)").arg(QString::fromLatin1(names[i])).arg(analyticsIds.at(i));
        }
    }
    if (sectorId != 0)
        condition += QStringLiteral("and (IDUA_=%1)").arg(sectorId);
    // "--" asks for rows with an empty accounting kind, whereas an empty argument sets no
    // condition on the kind.
    if (accountingKind == QLatin1String("--"))
        condition += QStringLiteral("and (VIDUCH_ ='')");
    else if (!accountingKind.isEmpty())
        condition += QStringLiteral("and (VIDUCH_ =") + SqlText::Quote(accountingKind) + QLatin1Char(')');
    cds::ClientDataSet* rows = MainDataSet->ctClientDataSet1;
    if (!rows->Active())
        return 0;
    TMoney sum = 0;
    {
        // The scope puts the earlier filter back when the block ends, also when reading a row
        // throws.
        const TFilterScope only(rows, condition);
        cds::Field* a = rows->FindField(column);
        cds::Field* b = minus.isEmpty() ? nullptr : rows->FindField(minus);
        for (rows->First(); !rows->Eof(); rows->Next())
            sum += Money(a) - (b ? Money(b) : 0);
    }
    return RoundByFactor(100, MoneyToDouble(sum));
}

// Adds up one side of the current result, which TurnoverByRule marks row by row in ISCT_: 0 for
// the debit pass, 1 for the credit pass. Kinds other than these two give 0.
double TBookkeepingTotals::SumByKind(const QString& kind)
{
    int wanted = -1;
    if (kind == QStringLiteral("ДО"))
        wanted = 0;
    else if (kind == QStringLiteral("КО"))
        wanted = 1;
    if (wanted < 0 || !CurrentResult || !CurrentResult->ctClientDataSet1->Active())
        return 0;
    cds::ClientDataSet* set = CurrentResult->ctClientDataSet1;
    // The cursor goes back to its row after the sum, so a caller in the middle of reading the
    // result keeps its place.
    const cds::Bookmark mark = set->GetBookmark();
    cds::Field* isct = set->FindField(QStringLiteral("ISCT_"));
    cds::Field* sum = set->FindField(QStringLiteral("SUM_"));
    TMoney total = 0;
    for (set->First(); !set->Eof(); set->Next())
        if (Int(isct) == wanted)
            total += Money(sum);
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    return MoneyToDouble(total);
}

TDnDataSet* TBookkeepingTotals::PeriodEntries()
{
    // Read again when the period parameters changed.
    const QString signature = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                  .arg(FormatShortDate(PeriodStart), FormatShortDate(PeriodEnd), StartTime, EndTime)
                                  .arg(LegalEntityId)
                                  .arg(IFinFilter);
    // The parameters of the last reading are stored on the set itself. While they match and the
    // set is open, it is returned as it was read, without another query. The times are part of the
    // signature although they form no condition of the query.
    if (TurnoverEntries && TurnoverEntries->property("dnSignature").toString() == signature
        && TurnoverEntries->ctClientDataSet1->Active())
        return TurnoverEntries;
    delete TurnoverEntries;
    TurnoverEntries = new TDnDataSet(this, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
    // A set left here has no signature yet, so the next call does not take it for a finished one
    // and builds it again.
    if (!TurnoverEntries->IsReady)
        return nullptr;
    // The dates and the legal entity go to the database as typed values, never as a date text.
    TurnoverEntries->AddCondition(QString(), true);
    // A missing or zero date leaves that end of the period open. Both limits include the day
    // itself.
    if (PeriodStart.isValid() && !IsZeroDate(PeriodStart))
        TurnoverEntries->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(PeriodStart), QStringLiteral(">="));
    if (PeriodEnd.isValid() && !IsZeroDate(PeriodEnd))
        TurnoverEntries->AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(PeriodEnd), QStringLiteral("<="));
    if (LegalEntityId != 0)
        TurnoverEntries->AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(LegalEntityId));
    if (!IFinFilter.isEmpty())
        TurnoverEntries->AddFieldCondition(QStringLiteral("_IFIN_"), cds::Value(IFinFilter));
    // Set for every reading, so entries with another _ISPOST_ value do not enter the turnovers.
    TurnoverEntries->AddFieldCondition(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    // Stored before opening. If the opening fails the set is not active, and the test at the top
    // rejects it on the next call despite the matching signature.
    TurnoverEntries->setProperty("dnSignature", signature);
    if (!TurnoverEntries->Open())
        return nullptr;
    TurnoverEntries->ctClientDataSet1->SetLogChanges(false);
    return TurnoverEntries;
}

// Selects the period entries whose own side is in codes and whose other side is in corrCodes, and
// writes them to CurrentResult, one row per entry or per group. Up to two passes run, one for the
// debit side as own and one for the credit side. A given kind returns the sum from SumByKind, an
// empty one the number of rows.
double TBookkeepingTotals::TurnoverByRule(const QStringList& codes, const QStringList& corrCodes,
                                          const QStringList& ownLevels, const QStringList& corrLevels,
                                          const QString& kind, bool aggregate, const QString& accountingKind)
{
    if (codes.isEmpty())
        return 0;
    if (!PeriodEntries())
        return 0;
    // An earlier turnover set is reused. The roll-up is excluded explicitly, because the rows of
    // the reused set are deleted below.
    if (!CurrentResult || CurrentResult == RollUpResult || CurrentResult->TableKey != QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")) {
        CurrentResult = new TDnDataSet(this, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
        CurrentResult->UseTableIds = false;
        // The condition is there to open the set with its columns and no rows; the passes fill it.
        CurrentResult->AddCondition(QStringLiteral("ID_ = -1"), true);
        CurrentResult->Open();
        CurrentResult->ctClientDataSet1->SetLogChanges(false);
    }
    cds::ClientDataSet* result = CurrentResult->ctClientDataSet1;
    // Filter and index go first, so that the deletion below reaches hidden rows too and the passes
    // append without a sort order in force.
    result->SetFiltered(false);
    result->SetFilter(QString());
    result->SetIndexFieldNames(QString());
    // No Next in this loop: deleting a row brings the following one under the cursor.
    for (result->First(); !result->Eof();)
        result->Delete();

    AccountCodesToIds(codes, AccountIds);
    // Without corresponding codes both lists are equal, which turns off the check of the other
    // side further down.
    if (corrCodes.isEmpty())
        CorrAccountIds = AccountIds;
    else
        AccountCodesToIds(corrCodes, CorrAccountIds);
    // No known account on one side means no turnover. The result has been emptied by now, so rows
    // of an earlier call do not remain.
    if (AccountIds.isEmpty() || CorrAccountIds.isEmpty()) {
        AccountIds.clear();
        CorrAccountIds.clear();
        return 0;
    }
    // Name stems that are completed with a suffix: DT_ or CT_ in the entries, BS_ for the own side
    // and KS_ for the other side in the result.
    static const QStringList stems = {QStringLiteral("IDACC"), QStringLiteral("IDANL1"), QStringLiteral("IDANL2"),
                                      QStringLiteral("IDANL3"), QStringLiteral("IDANL4"), QStringLiteral("IDANL5")};
    // Giving levels for one side drops the default for both: own levels alone leave the result
    // without any columns of the other side.
    const bool levelsGiven = !ownLevels.isEmpty() || !corrLevels.isEmpty();
    const QStringList own = levelsGiven ? ownLevels : stems;
    const QStringList corr = levelsGiven ? corrLevels : stems;
    QStringList index;
    for (const QString& s : own)
        index << s + QStringLiteral("BS_");
    for (const QString& s : corr)
        index << s + QStringLiteral("KS_");
    index << QStringLiteral("ISCT_");

    QSet<int> ids, corrIds;
    for (const QString& id : AccountIds.split(QLatin1Char(',')))
        ids.insert(id.toInt());
    for (const QString& id : CorrAccountIds.split(QLatin1Char(',')))
        corrIds.insert(id.toInt());
    // Equal lists mean no restriction on the other side, also when the caller named the same codes
    // twice.
    const bool differ = AccountIds != CorrAccountIds;
    cds::ClientDataSet* entries = TurnoverEntries->ctClientDataSet1;
    cds::Field* accDt = entries->FindField(QStringLiteral("IDACCDT_"));
    cds::Field* accCt = entries->FindField(QStringLiteral("IDACCCT_"));
    cds::Field* kindCt = entries->FindField(QStringLiteral("VIDUCHCT_"));
    cds::Field* date = entries->FindField(QStringLiteral("DOCDATE_"));
    cds::Field* time = entries->FindField(QStringLiteral("DOCTIME_"));
    cds::Field* sum = entries->FindField(QStringLiteral("SUM_"));
    cds::Field* qty = entries->FindField(QStringLiteral("COL_"));
    cds::Field* rSum = result->FindField(QStringLiteral("SUM_"));
    cds::Field* rQty = result->FindField(QStringLiteral("COL_"));
    cds::Field* rIsct = result->FindField(QStringLiteral("ISCT_"));
    QHash<QString, qint64> rows;
    // The two lists run in parallel: from.at(i) in the entry fills to.at(i) in the result. In the
    // debit pass the stem IDANL1 of the own side goes from IDANL1DT_ to IDANL1BS_, in the credit
    // pass from IDANL1CT_ to the same column.
    auto pass = [&](int isct) {
        const QString ownSide = isct == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
        const QString corrSide = isct == 0 ? QStringLiteral("CT_") : QStringLiteral("DT_");
        QList<cds::Field*> from, to;
        for (const QString& s : own) {
            from << entries->FindField(s + ownSide);
            to << result->FindField(s + QStringLiteral("BS_"));
        }
        for (const QString& s : corr) {
            from << entries->FindField(s + corrSide);
            to << result->FindField(s + QStringLiteral("KS_"));
        }
        for (entries->First(); !entries->Eof(); entries->Next()) {
            const int dt = Int(accDt), ct = Int(accCt);
            if (isct == 0) {
                if (!ids.contains(dt) || (differ && !corrIds.contains(ct)))
                    continue;
            } else {
                // An entry with the same account on both sides is left to the debit pass, so two
                // passes do not count it twice. An entry between two different own accounts does
                // appear in both, once for each side.
                if (!ids.contains(ct) || ct == dt || (differ && !corrIds.contains(dt)))
                    continue;
            }
            if (!accountingKind.isEmpty() && Text(kindCt) != accountingKind)
                continue;
            // The times limit the first and the last day of the period only.
            const QDate d = date ? date->AsValue().toDate() : QDate();
            // Times are compared as texts, so they need the same width: "09:30" sorts before
            // "10:00", but "9:30" sorts after it. An entry exactly at a limit is kept.
            if (!StartTime.isEmpty() && d == PeriodStart && Text(time) < StartTime)
                continue;
            if (!EndTime.isEmpty() && d == PeriodEnd && Text(time) > EndTime)
                continue;
            // Own account 7, other account 9 and the debit pass give "7|9|0" when accounts are the
            // only levels. The pass number at the end keeps debit and credit rows of the same
            // accounts apart.
            QString key;
            for (cds::Field* fl : from)
                key += QString::number(Int(fl)) + QLatin1Char('|');
            key += QString::number(isct);
            // Without aggregation the lookup is skipped and each entry gets a row of its own.
            const auto it = aggregate ? rows.constFind(key) : rows.constEnd();
            if (aggregate && it != rows.constEnd()) {
                result->GotoBookmark(cds::Bookmark{it.value()});
                result->Edit();
            } else {
                result->Append();
                for (int i = 0; i < from.size(); ++i)
                    if (to.at(i))
                        to.at(i)->SetValue(cds::Value(Int(from.at(i))));
                if (rIsct)
                    rIsct->SetValue(cds::Value(isct));
                // Sum and quantity start from zero, because both are added to the row below,
                // whether it is new or found.
                if (rSum)
                    rSum->SetValue(cds::Value(0.0));
                if (rQty)
                    rQty->SetValue(cds::Value(0.0));
            }
            AddMoney(rSum, Money(sum));
            AddMoney(rQty, Money(qty));
            result->Post();
            if (aggregate)
                rows.insert(key, result->CurrentRecordId());
        }
    };
    const bool debitPass = kind.isEmpty() || kind == QStringLiteral("ДО") || kind == QStringLiteral("ДО-КО")
                           || kind == QStringLiteral("КО-ДО");
    const bool creditPass = kind.isEmpty() || kind == QStringLiteral("КО") || kind == QStringLiteral("ДО-КО")
                            || kind == QStringLiteral("КО-ДО");
    if (debitPass)
        pass(0);
    if (creditPass)
        pass(1);
    // Sorted once both passes are done: own columns, then those of the other side, then the pass,
    // for example "IDACCBS_;IDACCKS_;ISCT_".
    result->SetIndexFieldNames(index.join(QLatin1Char(';')));
    result->First();
    if (!kind.isEmpty())
        return SumByKind(kind);
    return result->RecordCount();
}
