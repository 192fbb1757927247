// The calculation of balances and turnovers of a period from the yearly rows.

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace uBookkeepingTotalsCalc {

using TotalsFields::Money;
using TotalsFields::Int;
using TotalsFields::Text;

using TotalsFields::SetMoney;

bool IsSet(const QDate& d)
{
    return d.isValid() && !IsZeroDate(d);
}

// The most accounts a scan names in its selection; beyond them it reads every entry of its days.
constexpr qsizetype kMostScannedAccounts = 200;

// The columns of the entries a scan reads for itself: what finds an entry's register rows and the
// amounts it adds to them; the time of day only when the period is cut inside a day, the quantity
// only when quantity rows are calculated.
QString ScanColumns(bool times, bool quantities)
{
    QString columns = QStringLiteral("ID_,DOCDATE_,ISPOST_,IDURL_,IDUA_,IDCUR_,SUM_,SUMCUR_,"
                                     "IDACCDT_,IDANL1DT_,IDANL2DT_,IDANL3DT_,IDANL4DT_,IDANL5DT_,VIDUCHDT_,"
                                     "IDACCCT_,IDANL1CT_,IDANL2CT_,IDANL3CT_,IDANL4CT_,IDANL5CT_,VIDUCHCT_");
    if (times)
        columns += QStringLiteral(",DOCTIME_");
    if (quantities)
        columns += QStringLiteral(",COL_");
    return columns;
}

// The column list `base` with the columns of `extra` it lacks appended ("*" stays every column).
QString WithColumns(const QString& base, const QString& extra)
{
    if (base == QLatin1String("*"))
        return base;
    QStringList columns = base.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& c : extra.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!columns.contains(c.trimmed(), Qt::CaseInsensitive))
            columns << c.trimmed();
    return columns.join(QLatin1Char(','));
}

// Opens `set` on the entries of the days from `from` to `to`; with `accounts`, only those with
// the account of a side named by `accountColumns` among them; with `postedOnly`, only the posted
// ones. The days and the accounts travel as bound values.
bool OpenEntriesOfDays(TDnDataSet& set, const QDate& from, const QDate& to, const QList<int>& accounts,
                       const QStringList& accountColumns, bool postedOnly, bool quiet)
{
    set.AddCondition(QString(), true);
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(from), QStringLiteral(">="));
    set.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(to), QStringLiteral("<="));
    if (postedOnly)
        set.AddFieldCondition(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
    if (!accounts.isEmpty()) {
        QStringList sides;
        for (const QString& column : accountColumns)
            for (int id : accounts)
                sides << set.IdTerm(column, id);
        set.AddCondition(QLatin1Char('(') + sides.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    }
    TDnDataContext* ctx = DnDataContext();
    if (ctx && !quiet)
        ctx->SetStatusText(QStringLiteral("Обрабатывается запрос к БД."));
    const bool opened = set.Open();
    if (ctx && !quiet)
        ctx->SetStatusText(QString());
    return opened;
}

// One entry of a scan set, by side.
struct TScanEntry
{
    qint64 RecordId = -1;
    int Id = 0;
    QDate Date;
    QString Time;
    bool Posted = false;
    int Url = 0, Ua = 0, Currency = 0;
    QString Kind;
    TMoney Sum = 0, SumCur = 0, Quantity = 0;
};

// A set of entries of some days, looked up by side, account and analytics.
struct TScanSet
{
    std::unique_ptr<TDnDataSet> Set;
    // The key of a side: its account and its five analytics.
    using TKey = std::array<int, 6>;
    struct TKeyHash
    {
        size_t operator()(const TKey& k) const noexcept { return size_t(qHashRange(k.begin(), k.end())); }
    };
    std::unordered_map<TKey, QList<TScanEntry>, TKeyHash> Sides[2];
    // The data fields of the set and the fields of the kept entries they are copied into, paired
    // when the first entry is kept.
    std::vector<std::pair<const cds::Field*, cds::Field*>> KeptFields;
    // Every data field of the kept entries has its pair: the defaults a new row takes are all
    // written over.
    bool AllKeptFieldsPaired = false;
    // The entries are sums of the sides alike (RowsTakeEveryEntry): they add to the rows' amounts
    // but are not kept themselves.
    bool Summed = false;

    // Appends the entry of the record to the kept entries.
    void Keep(qint64 record, cds::ClientDataSet* kept)
    {
        cds::ClientDataSet* source = Set->ctClientDataSet1;
        if (KeptFields.empty()) {
            for (int i = 0; i < source->FieldCount(); ++i) {
                const cds::Field* from = source->Fields(i);
                if (from->Kind() != cds::FieldKind::Data)
                    continue;
                if (cds::Field* to = kept->FindField(from->FieldName()))
                    KeptFields.emplace_back(from, to);
            }
            int dataFields = 0;
            for (int i = 0; i < kept->FieldCount(); ++i)
                dataFields += kept->Fields(i)->Kind() == cds::FieldKind::Data ? 1 : 0;
            AllKeptFieldsPaired = dataFields == int(KeptFields.size());
        }
        source->GotoBookmark(cds::Bookmark{record});
        {
            // The copy writes every field, so the new row does without its defaults.
            std::function<void(cds::ClientDataSet&)> held;
            if (AllKeptFieldsPaired)
                held = std::exchange(kept->AfterInsert, nullptr);
            const auto restore = qScopeGuard([&] {
                if (AllKeptFieldsPaired)
                    kept->AfterInsert = std::move(held);
            });
            kept->Append();
        }
        for (const auto& [from, to] : KeptFields)
            to->SetValue(from->AsValue());
        kept->Post();
    }

    static TKey Key(int account, const std::array<int, 5>& a) { return {account, a[0], a[1], a[2], a[3], a[4]}; }

    // The entries of the days from `from` to `to`, with the columns given (a list that holds
    // ScanColumns, or "*"); with `accounts`, only those with a side on one of them (the rows looked
    // up are of these accounts alone).
    bool Load(QObject* owner, const QDate& from, const QDate& to, bool quiet, const QList<int>& accounts,
              const QString& columns)
    {
        Set.reset(new TDnDataSet(owner, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1));
        if (!Set->IsReady)
            return false;
        Set->FieldList = columns;
        if (!OpenEntriesOfDays(*Set, from, to, accounts, {QStringLiteral("IDACCDT_"), QStringLiteral("IDACCCT_")}, false,
                               quiet))
            return false;
        Set->DefineIndexes({QStringLiteral("IDACCDT_;IDANL1DT_;IDANL2DT_;IDANL3DT_;IDANL4DT_;IDANL5DT_"),
                            QStringLiteral("IDACCCT_;IDANL1CT_;IDANL2CT_;IDANL3CT_;IDANL4CT_;IDANL5CT_")});
        cds::ClientDataSet* c = Set->ctClientDataSet1;
        cds::Field* id = c->FindField(QStringLiteral("ID_"));
        cds::Field* date = c->FindField(QStringLiteral("DOCDATE_"));
        cds::Field* time = c->FindField(QStringLiteral("DOCTIME_"));
        cds::Field* posted = c->FindField(QStringLiteral("ISPOST_"));
        cds::Field* url = c->FindField(QStringLiteral("IDURL_"));
        cds::Field* ua = c->FindField(QStringLiteral("IDUA_"));
        cds::Field* cur = c->FindField(QStringLiteral("IDCUR_"));
        cds::Field* sum = c->FindField(QStringLiteral("SUM_"));
        cds::Field* sumCur = c->FindField(QStringLiteral("SUMCUR_"));
        cds::Field* qty = c->FindField(QStringLiteral("COL_"));
        // The fields of each side, looked up once.
        struct TSideFields
        {
            cds::Field* Account = nullptr;
            cds::Field* Kind = nullptr;
            std::array<cds::Field*, 5> Anl{};
        } sides[2];
        for (int s = 0; s < 2; ++s) {
            const QString side = s == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
            sides[s].Account = c->FindField(QStringLiteral("IDACC") + side);
            sides[s].Kind = c->FindField(QStringLiteral("VIDUCH") + side);
            for (int i = 0; i < 5; ++i)
                sides[s].Anl[size_t(i)] = c->FindField(QStringLiteral("IDANL%1").arg(i + 1) + side);
        }
        for (c->First(); !c->Eof(); c->Next()) {
            TScanEntry e;
            e.RecordId = c->CurrentRecordId();
            e.Id = Int(id);
            e.Date = date ? date->AsValue().toDate() : QDate();
            e.Time = Text(time);
            e.Posted = Text(posted) == QLatin1String("1");
            e.Url = Int(url);
            e.Ua = Int(ua);
            e.Currency = Int(cur);
            e.Sum = Money(sum);
            e.SumCur = Money(sumCur);
            e.Quantity = Money(qty);
            for (int s = 0; s < 2; ++s) {
                std::array<int, 5> a{};
                for (int i = 0; i < 5; ++i)
                    a[size_t(i)] = Int(sides[s].Anl[size_t(i)]);
                const int account = Int(sides[s].Account);
                if (account == 0)
                    continue;
                TScanEntry copy = e;
                copy.Kind = Text(sides[s].Kind);
                Sides[s][Key(account, a)] << copy;
            }
        }
        return true;
    }
};

// The register rows a posted entry's side may be added to, by the account and analytics of the
// side: each row's legal entity, sector, kind of accounting and currency.
struct TRowMark
{
    int Url = 0, Ua = 0, Currency = 0;
    QString Kind;
};
using TRowMarks = std::unordered_map<TScanSet::TKey, std::vector<TRowMark>, TScanSet::TKeyHash>;

// True when every posted entry of the days from `from` to `to` with a side on one of `accounts`
// has a side that one of the rows takes (as the scans match them: the same account, analytics,
// legal entity, sector and kind; the row's currency, or no currency on a row of the accounting
// currency `defaultCurrency`). Asked of the database by the sums of the distinct sides of those
// entries; the sums of the sides of the days from `lastFrom` on are put in `last` (Summed), for
// the scans of the last month.
bool RowsTakeEveryEntry(QObject* owner, const QDate& from, const QDate& lastFrom, const QDate& to,
                        const QList<int>& accounts, const TRowMarks& rows, int defaultCurrency, bool quiet,
                        TScanSet& last)
{
    last.Summed = true;
    for (int s = 0; s < 2; ++s) {
        const QString side = s == 0 ? QStringLiteral("DT_") : QStringLiteral("CT_");
        QStringList columns = {QStringLiteral("IDACC") + side};
        for (int i = 1; i <= 5; ++i)
            columns << QStringLiteral("IDANL%1").arg(i) + side;
        columns << QStringLiteral("VIDUCH") + side << QStringLiteral("IDURL_") << QStringLiteral("IDUA_")
                << QStringLiteral("IDCUR_");
        const QString groups = columns.join(QLatin1Char(','));
        // The months before the last, then the last.
        for (const auto& [first, until] : {std::pair{from, lastFrom.addDays(-1)}, std::pair{lastFrom, to}}) {
            if (first > until)
                continue;
            const bool inLast = first == lastFrom;
            TDnDataSet sides(owner, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
            if (!sides.IsReady || sides.StorageKind != QLatin1String("INTERBASE"))
                return false;
            // The months before the last want the distinct sides alone, which the database finds
            // sooner than it groups them with sums.
            const QStringList amounts =
                inLast ? QStringList{QStringLiteral("SUM_"), QStringLiteral("SUMCUR_"), QStringLiteral("COL_")} : QStringList();
            if (inLast) {
                sides.FieldList = groups + QStringLiteral(",SUM(SUM_) AS SUM_,SUM(SUMCUR_) AS SUMCUR_,SUM(COL_) AS COL_");
                sides.GroupColumns = groups;
            } else {
                sides.FieldList = QStringLiteral("DISTINCT ") + groups;
            }
            if (!OpenEntriesOfDays(sides, first, until, accounts, {columns.first()}, true, quiet))
                return false;
            cds::ClientDataSet* c = sides.ctClientDataSet1;
            std::vector<const cds::Field*> f;
            for (const QString& column : columns + amounts) {
                f.push_back(c->FindField(column));
                if (!f.back())
                    return false;
            }
            for (c->First(); !c->Eof(); c->Next()) {
                const TScanSet::TKey key = {Int(f[0]), Int(f[1]), Int(f[2]), Int(f[3]), Int(f[4]), Int(f[5])};
                TScanEntry e;
                e.Posted = true;
                e.Kind = Text(f[6]);
                e.Url = Int(f[7]);
                e.Ua = Int(f[8]);
                e.Currency = Int(f[9]);
                const auto found = rows.find(key);
                if (found == rows.end())
                    return false;
                const bool taken = std::any_of(found->second.begin(), found->second.end(), [&e, defaultCurrency](const TRowMark& r) {
                    return r.Url == e.Url && r.Ua == e.Ua && r.Kind == e.Kind
                           && (r.Currency == e.Currency || (e.Currency == 0 && r.Currency == defaultCurrency));
                });
                if (!taken)
                    return false;
                if (inLast && key[0] != 0) {
                    e.Sum = Money(f[10]);
                    e.SumCur = Money(f[11]);
                    e.Quantity = Money(f[12]);
                    last.Sides[s][key] << e;
                }
            }
        }
    }
    return true;
}

// The posted entries of the days from `from` to `to` with a side on one of `accounts`, read as
// one row per group alike in the columns `kept` and in the signs of their amounts: ID_ the least
// of the group's, SUM_, SUMCUR_ and COL_ summed (KeptEntrySums).
bool LoadEntrySums(TScanSet& set, QObject* owner, const QDate& from, const QDate& to, const QList<int>& accounts,
                   const QString& kept, bool quiet)
{
    set.Set.reset(new TDnDataSet(owner, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1));
    if (!set.Set->IsReady)
        return false;
    const QStringList amounts = {QStringLiteral("SUM_"), QStringLiteral("SUMCUR_"), QStringLiteral("COL_")};
    QStringList columns = {QStringLiteral("MIN(ID_) AS ID_")}, groups, seen = {QStringLiteral("ID_")};
    for (const QString& part : kept.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString column = part.trimmed().toUpper();
        if (seen.contains(column))
            continue;
        seen << column;
        if (amounts.contains(column)) {
            columns << QStringLiteral("SUM(%1) AS %1").arg(column);
        } else {
            columns << column;
            groups << column;
        }
    }
    for (const QString& amount : amounts)
        groups << QStringLiteral("SIGN(%1)").arg(amount);
    set.Set->FieldList = columns.join(QLatin1Char(','));
    set.Set->GroupColumns = groups.join(QLatin1Char(','));
    return OpenEntriesOfDays(*set.Set, from, to, accounts, {QStringLiteral("IDACCDT_"), QStringLiteral("IDACCCT_")}, true,
                             quiet);
}

}  // namespace uBookkeepingTotalsCalc

using namespace uBookkeepingTotalsCalc;

void TBookkeepingTotals::CalculateTotals(bool summarize, bool collectEntries)
{
    if (!IsSet(PeriodEnd))
        return;
    const QDate E = PeriodEnd;
    const bool startGiven = IsSet(PeriodStart);
    const QDate B = startGiven ? PeriodStart : QDate(E.year(), 1, 1);
    const QString startTime = startGiven ? StartTime : QString();
    TDnDataContext* ctx = DnDataContext();

    if (collectEntries) {
        if (!CollectedEntries) {
            CollectedEntries = new TDnDataSet(this, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
        }
        if (CollectedEntries->IsReady) {
            CollectedEntries->FieldList = KeptEntryColumns.isEmpty() ? QStringLiteral("*")
                                                                     : WithColumns(QStringLiteral("ID_"), KeptEntryColumns);
            // Opened empty, for its columns. The key's term lets the database answer through the
            // key's index, where the condition that is never true alone has it read the whole
            // journal to find nothing.
            CollectedEntries->AddCondition(SqlText::Nothing(), true);
            CollectedEntries->AddCondition(CollectedEntries->IdTerm(QStringLiteral("ID_"), 0));
            CollectedEntries->Open();
            CollectedEntries->ctClientDataSet1->SetLogChanges(false);
            CollectedEntries->ctClientDataSet1->SetIndexFieldNames(QString());
        }
    }
    // The kept entries are ordered by ID_ once they are all in, not one by one as each comes.
    struct TOrderKeptEntries
    {
        TDnDataSet* Kept;
        ~TOrderKeptEntries()
        {
            if (Kept && Kept->IsReady && Kept->ctClientDataSet1->Active())
                Kept->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("ID_"));
        }
    } orderKept{collectEntries ? CollectedEntries : nullptr};

    // ---- the selection of the rows ----
    QStringList parts;
    const int accountId = Account ? Account->AccountId : 0;
    bool noElements = false;
    // The element accounts of the rows selected by account, whose entries alone the scans look up
    // (none when the rows are not selected by account or there are too many to name).
    QList<int> scannedAccounts;
    if (accountId != 0) {
        const TTotalsChartAccount* acc = Chart().Find(accountId);
        auto financed = [this](const TTotalsChartAccount* a) { return IFinFilter.isEmpty() || IFinFilter.contains(a->IFin); };
        if (acc && acc->Element) {
            parts << (financed(acc) ? QStringLiteral("(IDACC_=%1)").arg(accountId) : QStringLiteral("(IDACC_=0)"));
            scannedAccounts = {accountId};
        } else {
            QStringList ids;
            for (int id : Chart().ElementsUnder(accountId))
                if (financed(Chart().Find(id))) {
                    ids << QStringLiteral("(IDACC_=%1)").arg(id);
                    scannedAccounts << id;
                }
            if (ids.isEmpty())
                noElements = true;
            else
                parts << QLatin1Char('(') + ids.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
        for (int k = 0; k < 5; ++k)
            if (Account->SubcontoValues[k] != 0)
                parts << QStringLiteral("(IDANL%1_=%2)").arg(k + 1).arg(Account->SubcontoValues[k]);
    }
    if (LegalEntityId != 0)
        parts << QStringLiteral("(IDURL_=%1)").arg(LegalEntityId);
    if (SectorId != 0)
        parts << QStringLiteral("(IDUA_=%1)").arg(SectorId);
    if (AccountingKind == QLatin1String("--"))
        parts << QStringLiteral("((VIDUCH_='НУ')or(VIDUCH_='ПР')or(VIDUCH_='ВР'))");
    else if (!AccountingKind.isEmpty())
        parts << QStringLiteral("(VIDUCH_=%1)").arg(SqlText::Quote(AccountingKind));
    if (TotalsType == QStringLiteral("К") || TotalsType == QStringLiteral("С"))
        parts << QStringLiteral("(TYPE_=%1)").arg(SqlText::Quote(TotalsType));
    else if (CurrencyId != 0)
        parts << QStringLiteral("(IDCUR_=%1)").arg(CurrencyId);
    if (accountId == 0 && Account)
        for (int k = 0; k < 5; ++k)
            if (Account->SubcontoKinds[k] != 0)
                parts << QStringLiteral("(IDSC%1_=%2)").arg(k + 1).arg(Account->SubcontoKinds[k]);
    // A group without element accounts selects nothing (not the rows of the previous query). The
    // years of the rows travel as typed values, not as text in the condition.
    MainDataSet->AddCondition(QString(), true);
    if (noElements) {
        MainDataSet->Condition = SqlText::Nothing();
    } else {
        const QString period = QStringLiteral("_PERIOD_");
        if (startGiven && B.year() != E.year()) {
            MainDataSet->AddFieldCondition(period, cds::Value(QDate(B.year(), 1, 1)), QStringLiteral(">="));
            MainDataSet->AddFieldCondition(period, cds::Value(E), QStringLiteral("<="));
        } else {
            MainDataSet->AddFieldCondition(period, cds::Value(QDate(E.year(), 1, 1)));
        }
        if (!parts.isEmpty())
            MainDataSet->AddCondition(parts.join(QStringLiteral(" and ")));
        MainDataSet->Condition += ExtraCondition;
    }
    MainDataSet->Filter.clear();
    ShowStatus(QStringLiteral("Обрабатывается запрос к БД."));
    const bool opened = MainDataSet->Open();
    ClearStatus();
    if (!opened || noElements)
        return;
    cds::ClientDataSet* rows = MainDataSet->ctClientDataSet1;
    rows->SetLogChanges(false);
    rows->SetIndexFieldNames(QStringLiteral("PERIOD_"));
    TRegisterFields f;
    if (!f.Bind(rows))
        return;

    // ---- the entries of partial months ----
    const QDate bMonth = FirstDayOfMonth(B), eMonth = FirstDayOfMonth(E);
    const bool startsInside = B.day() != 1 || !startTime.isEmpty();
    const bool endsInside = E != LastDayOfMonth(E) || !EndTime.isEmpty() || collectEntries;
    TScanSet startSet, endSet, collectSet;
    bool hasStart = false, hasEnd = false, hasCollect = false;
    if (scannedAccounts.size() > kMostScannedAccounts)
        scannedAccounts.clear();
    // The scans read their own columns, and those of the kept entries when entries are kept.
    const QString ownColumns =
        ScanColumns(!startTime.isEmpty() || !EndTime.isEmpty(), TotalsType != QStringLiteral("С"));
    const QString scanColumns =
        !collectEntries ? ownColumns
                        : (KeptEntryColumns.isEmpty() ? QStringLiteral("*") : WithColumns(ownColumns, KeptEntryColumns));
    cds::ClientDataSet* collected =
        CollectedEntries && CollectedEntries->IsReady && CollectedEntries->ctClientDataSet1->Active()
            ? CollectedEntries->ctClientDataSet1 : nullptr;
    // A row the lists of analytics values leave out is dropped by the walk below.
    auto outOfLists = [this, &f] {
        for (int k = 0; k < 5; ++k)
            if (!AnalyticsIdLists[k].isEmpty()
                && !AnalyticsIdLists[k].contains(QLatin1Char('[') + QString::number(Int(f.IdAnl[k])) + QLatin1Char(']')))
                return true;
        return false;
    };
    // The entries of a period of whole days within a year kept as sums (KeptEntrySums) where the
    // rows take every one of them: the last month's scans add the sums of the sides alike, the
    // kept entries come summed by the database. Else the scans read them one by one.
    TScanSet summedSet;
    bool hasSummed = false;
    if (collectEntries && collected && KeptEntrySums && !KeptEntryColumns.isEmpty() && B.year() == E.year() && !startsInside
        && EndTime.isEmpty() && TotalsType == QStringLiteral("С") && !scannedAccounts.isEmpty()) {
        TRowMarks marks;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (outOfLists())
                continue;
            std::array<int, 5> a{};
            for (int i = 0; i < 5; ++i)
                a[size_t(i)] = Int(f.IdAnl[size_t(i)]);
            marks[TScanSet::Key(Int(f.IdAcc), a)].push_back({Int(f.IdUrl), Int(f.IdUa), Int(f.IdCur), Text(f.VidUch)});
        }
        hasSummed = RowsTakeEveryEntry(this, B, eMonth, E, scannedAccounts, marks, DefaultCurrencyId, Quiet, endSet)
                    && LoadEntrySums(summedSet, this, B, E, scannedAccounts, KeptEntryColumns, Quiet);
        hasEnd = hasSummed;
        if (!hasSummed) {
            endSet.Sides[0].clear();
            endSet.Sides[1].clear();
            endSet.Summed = false;
        }
    }
    if (!hasSummed) {
        if (startsInside)
            hasStart = startSet.Load(this, bMonth, B, Quiet, scannedAccounts, scanColumns);
        if (endsInside && !(hasStart && B == E))
            hasEnd = endSet.Load(this, eMonth, E, Quiet, scannedAccounts, scanColumns);
        if (collectEntries && bMonth != eMonth)
            hasCollect = collectSet.Load(this, B, eMonth.addDays(-1), Quiet, scannedAccounts, scanColumns);
    }
    QSet<int> collectedIds;
    if (collected) {
        cds::Field* id = collected->FindField(QStringLiteral("ID_"));
        for (collected->First(); !collected->Eof(); collected->Next())
            collectedIds.insert(Int(id));
    }

    // The entries to keep, by set and record, copied once every row is done in the order they
    // were read.
    std::vector<std::pair<TScanSet*, qint64>> toKeep;
    // Scans: 0 start, 1 end, 2 collect.
    auto scan = [&](int which, TMoney& d, TMoney& c) {
        TScanSet* set = which == 0 ? (hasStart ? &startSet : nullptr)
                        : which == 1 ? (hasEnd ? &endSet : (hasStart ? &startSet : nullptr))
                                     : (hasCollect ? &collectSet : nullptr);
        if (!set)
            return;
        std::array<int, 5> a{};
        for (int i = 0; i < 5; ++i)
            a[i] = Int(f.IdAnl[i]);
        const TScanSet::TKey key = TScanSet::Key(Int(f.IdAcc), a);
        const QString type = Text(f.Type);
        const int rowCur = Int(f.IdCur), url = Int(f.IdUrl), ua = Int(f.IdUa);
        const QString kind = Text(f.VidUch);
        for (int side = 0; side < 2; ++side) {
            const auto found = set->Sides[side].find(key);
            if (found == set->Sides[side].end())
                continue;
            for (const TScanEntry& e : found->second) {
                if (!e.Posted || e.Url != url || e.Ua != ua || e.Kind != kind)
                    continue;
                // Quantity rows collect every currency, as posting writes them under currency 0.
                if (type != QStringLiteral("К")) {
                    if (rowCur == DefaultCurrencyId) {
                        if (e.Currency != rowCur && e.Currency != 0)
                            continue;
                    } else if (e.Currency != rowCur) {
                        continue;
                    }
                }
                if (which != 2) {
                    bool skip = false;
                    if (which == 0 && e.Date == B && (startTime.isEmpty() || e.Time > startTime))
                        skip = true;
                    if (which == 1 && e.Date == E && !EndTime.isEmpty() && e.Time > EndTime)
                        skip = true;
                    if (!skip) {
                        const TMoney v = type == QStringLiteral("К") ? e.Quantity
                                         : type == QStringLiteral("В") ? e.SumCur : e.Sum;
                        (side == 0 ? d : c) += v;
                    }
                }
                if (which != 0 && collected && !set->Summed && !collectedIds.contains(e.Id)) {
                    const bool before = e.Date < B || (e.Date == B && !startTime.isEmpty() && e.Time < startTime);
                    const bool after = e.Date > E || (e.Date == E && !EndTime.isEmpty() && e.Time > EndTime);
                    const QString wanted = TotalsType.isEmpty() ? QStringLiteral("С") : TotalsType;
                    if (!before && !after && type == wanted) {
                        toKeep.push_back({set, e.RecordId});
                        collectedIds.insert(e.Id);
                    }
                }
            }
        }
    };

    // ---- every row ----
    const int total = rows->RecordCount();
    int number = 0, shown = -1;
    rows->First();
    while (!rows->Eof()) {
        if (Cancelled)
            return;
        ++number;
        const int before = shown;
        ShowProgress(QStringLiteral("Расчет итогов - "), number, total, shown);
        if (shown != before) {
            // Pending window messages run, so that a break command can set Cancelled.
            QCoreApplication::processEvents();
            if (Cancelled)
                return;
        }
        const int rowAccount = Int(f.IdAcc);
        const TTotalsChartAccount* acc = Chart().Find(rowAccount);
        if (accountId == 0 && !IFinFilter.isEmpty() && acc && !IFinFilter.contains(acc->IFin)) {
            rows->Delete();
            continue;
        }
        if (outOfLists()) {
            rows->Delete();
            continue;
        }
        const int year = f.Period->AsValue().toDate().year();
        TMoney turnDt = 0, turnCt = 0;
        bool hasOpening = false, hasClosing = false;
        TMoney opening = 0, closing = 0;
        auto balanceAfter = [&f](int n) {
            TMoney v = Money(f.SaldoB);
            for (int m = 0; m < n; ++m)
                v += Money(f.ObDt[m]) - Money(f.ObCt[m]);
            return v;
        };
        for (int p = 1; p <= 12; ++p) {
            const QDate t(year, p, 1);
            if (t < bMonth || t > eMonth)
                continue;
            const TMoney obDt = Money(f.ObDt[p - 1]), obCt = Money(f.ObCt[p - 1]);
            const bool isStart = t == bMonth, isEnd = t == eMonth;
            if (!isStart && !isEnd) {
                if (collectEntries && B.year() != E.year() && year < E.year() && p == 12) {
                    TMoney d = 0, c = 0;
                    scan(2, d, c);
                }
                turnDt += obDt;
                turnCt += obCt;
            }
            if (isEnd && collectEntries) {
                TMoney d = 0, c = 0;
                scan(2, d, c);
            }
            if (isStart) {
                TMoney d = 0, c = 0;
                if (startsInside)
                    scan(0, d, c);
                opening = balanceAfter(p - 1) + d - c;
                hasOpening = true;
                turnDt += obDt - d;
                turnCt += obCt - c;
            }
            if (isEnd) {
                TMoney d = 0, c = 0;
                if (endsInside)
                    scan(1, d, c);
                closing = endsInside ? balanceAfter(p - 1) + d - c : balanceAfter(p);
                hasClosing = true;
                if (bMonth == eMonth) {
                    if (endsInside) {
                        d -= obDt;
                        c -= obCt;
                    } else {
                        d = c = 0;
                    }
                } else if (!endsInside) {
                    d = obDt;
                    c = obCt;
                }
                turnDt += d;
                turnCt += c;
            }
        }
        rows->Edit();
        TMoney bDt = hasOpening && opening >= 0 ? opening : 0, bCt = hasOpening && opening < 0 ? -opening : 0;
        TMoney eDt = hasClosing && closing >= 0 ? closing : 0, eCt = hasClosing && closing < 0 ? -closing : 0;
        if (acc) {
            MoveBySideOfAccount(acc->Activity, bDt, bCt);
            MoveBySideOfAccount(acc->Activity, eDt, eCt);
        }
        SetMoney(f.RSaldoBDt, bDt);
        SetMoney(f.RSaldoBCt, bCt);
        SetMoney(f.RSaldoEDt, eDt);
        SetMoney(f.RSaldoECt, eCt);
        SetMoney(f.ROborotDt, turnDt);
        SetMoney(f.ROborotCt, turnCt);
        rows->Post();
        rows->Next();
    }
    std::sort(toKeep.begin(), toKeep.end());
    for (const auto& [set, record] : toKeep)
        set->Keep(record, collected);
    if (hasSummed) {
        cds::ClientDataSet* sums = summedSet.Set->ctClientDataSet1;
        std::vector<qint64> records;
        for (sums->First(); !sums->Eof(); sums->Next())
            records.push_back(sums->CurrentRecordId());
        for (qint64 record : records)
            summedSet.Keep(record, collected);
    }
    ClearStatus();
    Q_UNUSED(ctx);

    if (summarize) {
        std::array<std::array<TMoney, 6>, 3> sums{};
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString type = Text(f.Type);
            const int t = type == QStringLiteral("С") ? 0 : type == QStringLiteral("В") ? 1 : type == QStringLiteral("К") ? 2 : -1;
            if (t < 0)
                continue;
            const cds::Field* cols[6] = {f.RSaldoBDt, f.RSaldoBCt, f.RSaldoEDt, f.RSaldoECt, f.ROborotDt, f.ROborotCt};
            for (int i = 0; i < 6; ++i)
                sums[t][i] += Money(cols[i]);
        }
        double* targets[3][6] = {{&SumSaldoBDt, &SumSaldoBCt, &SumSaldoEDt, &SumSaldoECt, &SumTurnDt, &SumTurnCt},
                                 {&CurSaldoBDt, &CurSaldoBCt, &CurSaldoEDt, &CurSaldoECt, &CurTurnDt, &CurTurnCt},
                                 {&QtySaldoBDt, &QtySaldoBCt, &QtySaldoEDt, &QtySaldoECt, &QtyTurnDt, &QtyTurnCt}};
        for (int t = 0; t < 3; ++t)
            for (int i = 0; i < 6; ++i)
                *targets[t][i] = MoneyToDouble(sums[t][i]);
        rows->First();
    }
}

void MoveBySideOfAccount(int activity, TMoney& debit, TMoney& credit)
{
    if (activity == 1) {
        debit -= credit;
        credit = 0;
    } else if (activity == 2) {
        credit -= debit;
        debit = 0;
    }
}
