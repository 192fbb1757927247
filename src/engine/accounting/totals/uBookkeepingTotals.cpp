/*
 * Turns stored bookkeeping totals into exact amounts, account lookups and row keys, and prepares
 * the object that carries the query parameters. Amounts are held as integers in ten-thousandths,
 * so sums do not drift, and go back to double only on output. The chart of accounts is copied from
 * its reference book into maps; one shared snapshot, guarded by a mutex, spares repeated walks
 * while the book is unchanged. TBookkeepingTotals loads its chart on first use and checks accounts
 * against it. The register's columns must be bound to a data set before a row's balance can be
 * read.
 */
#include "engine/accounting/totals/uBookkeepingTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uSqlText.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"

#include <QMutex>

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Fixed-point amounts

TMoney MoneyOf(double value)
{
    // llround has no defined result for NaN or infinity, so these count as zero.
    if (!std::isfinite(value))
        return 0;
    // Rounding rather than truncating absorbs binary noise: 0.1 + 0.2 is slightly above 0.3 and
    // still gives 3000.
    return static_cast<TMoney>(std::llround(value * 10000.0));
}

namespace TotalsFields {

TMoney Money(const cds::Field* f)
{
    return f ? MoneyOf(f->AsValue()) : 0;
}

int Int(const cds::Field* f)
{
    return f ? RefIdOf(f->AsValue()) : 0;
}

QString Text(const cds::Field* f)
{
    return f ? f->AsValue().toString().trimmed() : QString();
}

void SetMoney(cds::Field* f, TMoney value)
{
    if (f)
        f->SetValue(cds::Value(MoneyToDouble(value)));
}

}  // namespace TotalsFields

// Whole numbers are scaled as integers and never pass through double. Kinds without a case of
// their own, such as text, are converted to a number first; what does not convert counts as zero,
// with no error raised.
TMoney MoneyOf(const cds::Value& value)
{
    switch (value.kind()) {
    case cds::Value::Kind::Int:
        return value.rawInt() * 10000;
    case cds::Value::Kind::Float:
        return MoneyOf(value.rawFloat());
    case cds::Value::Kind::Null:
        return 0;
    default: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? MoneyOf(v) : 0;
    }
    }
}

double MoneyToDouble(TMoney value)
{
    return static_cast<double>(value) / 10000.0;
}

QString MoneyText(TMoney value, int decimals)
{
    const bool negative = value < 0;
    // Adding 1 before negating keeps the smallest 64-bit value representable, since its plain
    // negation would overflow. For -5 this is -(-4) + 1 = 5.
    const quint64 abs = negative ? quint64(-(value + 1)) + 1 : quint64(value);
    QString text = QString::number(abs / 10000);
    QString frac = QStringLiteral("%1").arg(abs % 10000, 4, 10, QLatin1Char('0'));
    // Decimals is the least number of places kept, not a rounding: only trailing zeros go. With
    // decimals 2, 123400 gives "12.34" while 123456 stays "12.3456"; with decimals 0, 120000 gives
    // "12" and no point.
    while (frac.size() > decimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        text += QLatin1Char('.') + frac;
    return negative && abs != 0 ? QLatin1Char('-') + text : text;
}

namespace uBookkeepingTotals {

const QString kRegisterKey = QStringLiteral("РЕГИСТР.БУХИТОГИ");
const QString kEntriesKey = QStringLiteral("ЖУРНАЛ.ПРОВОДКИ");
const QString kAmount = QStringLiteral("С");
const QString kQuantity = QStringLiteral("К");
const QString kCurrency = QStringLiteral("В");

// The result may be null when the set lacks the column; the readers below turn a null field into
// zero, an empty text or a null date, and SetMoney ignores it.
cds::Field* F(cds::ClientDataSet* set, const QString& name)
{
    return set->FindField(name);
}

int IntOf(const cds::Field* f)
{
    return f ? RefIdOf(f->AsValue()) : 0;
}

QString TextOf(const cds::Field* f)
{
    return f ? f->AsValue().toString().trimmed() : QString();
}

QDate DateOf(const cds::Field* f)
{
    return f ? f->AsValue().toDate() : QDate();
}

TMoney MoneyOfField(const cds::Field* f)
{
    return f ? MoneyOf(f->AsValue()) : 0;
}

void SetMoney(cds::Field* f, TMoney value)
{
    if (f)
        f->SetValue(cds::Value(MoneyToDouble(value)));
}

QDate YearStart(const QDate& date)
{
    return QDate(date.year(), 1, 1);
}

// A date can be valid to Qt and still be the stored "no date" value, so both tests are needed.
bool IsSet(const QDate& date)
{
    return date.isValid() && !IsZeroDate(date);
}

QString DateLiteral(const QDate& date)
{
    return SqlText::Quote(FormatShortDate(date));
}

QString Bracketed(int id)
{
    return QLatin1Char('[') + QString::number(id) + QLatin1Char(']');
}

}  // namespace uBookkeepingTotals

using namespace uBookkeepingTotals;

// ---------------------------------------------------------------------------------------------
// Chart snapshot

namespace uBookkeepingTotals {

// The snapshot last taken of the chart book's set, kept while the set stays as it was: every
// posting reads the chart, and the book changes seldom.
struct TChartSnapshot
{
    // Guards Set, Stamp and Chart together; a chart must not be read with the stamp of another.
    QMutex Lock;
    // Only compared as an address to tell which set the snapshot came from; never read through.
    const cds::ClientDataSet* Set = nullptr;
    std::uint64_t Stamp = 0;
    TTotalsChart Chart;
};

TChartSnapshot& LastChartSnapshot()
{
    // Created on the first call and shared by all charts of the process.
    static TChartSnapshot snapshot;
    return snapshot;
}

}  // namespace uBookkeepingTotals

void TTotalsChart::Load()
{
    FAccounts.clear();
    FByCode.clear();
    FByTrimmedCode.clear();
    FChildren.clear();
    FOrder.clear();
    // Set before the book is looked up, so a missing or closed book leaves a chart that is loaded
    // and empty, in which no account is found.
    FLoaded = true;
    TReference* book = ReferenceServices()->ChartOfAccounts();
    if (!book || !book->MainDataSet || !book->MainDataSet->ctClientDataSet1->Active())
        return;
    cds::ClientDataSet* set = book->MainDataSet->ctClientDataSet1;
    // A record being edited is read as it stands, and not kept.
    const bool steady = set->State() == cds::DataSetState::Browse;
    TChartSnapshot& last = LastChartSnapshot();
    if (steady) {
        QMutexLocker lock(&last.Lock);
        // Both must match: the stamp tells whether the data changed, but says nothing about which
        // set it belongs to.
        if (last.Set == set && last.Stamp == set->ChangeStamp()) {
            *this = last.Chart;
            return;
        }
    }
    // The walk runs outside the lock, which is held only to compare or copy the snapshot.
    LoadFrom(set);
    if (steady) {
        QMutexLocker lock(&last.Lock);
        last.Set = set;
        last.Stamp = set->ChangeStamp();
        last.Chart = *this;
    }
}

void TTotalsChart::LoadFrom(cds::ClientDataSet* set)
{
    // The walk moves the cursor of the book's own set, which others may be using, so its place is
    // remembered here and restored at the end.
    const cds::Bookmark mark = set->GetBookmark();
    cds::Field* id = F(set, QStringLiteral("ID_"));
    cds::Field* parent = F(set, QStringLiteral("PARENT_"));
    cds::Field* connect = F(set, QStringLiteral("CONNECT_"));
    cds::Field* code = F(set, QStringLiteral("CODE_"));
    cds::Field* element = F(set, QStringLiteral("ELEMENT_"));
    cds::Field* quantity = F(set, QStringLiteral("QUANTITY_"));
    cds::Field* currency = F(set, QStringLiteral("VALUTA_"));
    cds::Field* activity = F(set, QStringLiteral("ACTIVITY_"));
    cds::Field* ifin = F(set, QStringLiteral("IFIN_"));
    std::array<cds::Field*, 5> kinds{}, turnover{};
    for (int i = 0; i < 5; ++i) {
        kinds[i] = F(set, QStringLiteral("IDSC%1_").arg(i + 1));
        turnover[i] = F(set, QStringLiteral("SC%1O_").arg(i + 1));
    }
    for (set->First(); !set->Eof(); set->Next()) {
        TTotalsChartAccount a;
        a.Id = IntOf(id);
        // Zero stands for "no account" in the lookups and ends the climb through parents, so such
        // a record cannot be kept.
        if (a.Id == 0)
            continue;
        a.ParentId = IntOf(parent);
        a.ConnectId = IntOf(connect);
        a.Code = code ? code->AsValue().toString() : QString();
        // Without the column each account counts as an element, that is, one that can be listed as
        // a result; the other flags default to false.
        a.Element = element ? RefFlagOf(element->AsValue()) : true;
        a.Quantity = quantity && RefFlagOf(quantity->AsValue());
        a.Currency = currency && RefFlagOf(currency->AsValue());
        a.Activity = IntOf(activity);
        a.IFin = TextOf(ifin);
        for (int i = 0; i < 5; ++i) {
            a.Kinds[i] = IntOf(kinds[i]);
            a.TurnoverOnly[i] = turnover[i] && RefFlagOf(turnover[i]->AsValue());
        }
        FAccounts.insert(a.Id, a);
        FOrder << a.Id;
        // When a code repeats, the first account in the set's order wins, here and for the trimmed
        // codes.
        if (!FByCode.contains(a.Code))
            FByCode.insert(a.Code, a.Id);
        if (!FByTrimmedCode.contains(a.Code.trimmed()))
            FByTrimmedCode.insert(a.Code.trimmed(), a.Id);
        // Children keep the set's order; accounts with no parent gather under 0.
        FChildren[a.ParentId] << a.Id;
    }
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
}

// The pointer leads into the chart's own map and holds only until the chart is loaded again.
const TTotalsChartAccount* TTotalsChart::Find(int id) const
{
    const auto it = FAccounts.constFind(id);
    return it == FAccounts.constEnd() ? nullptr : &it.value();
}

int TTotalsChart::IdByCode(const QString& code) const
{
    // The chart keeps codes padded on the left ("  01"); callers write them either way.
    const int id = FByCode.value(code, 0);
    // The exact code goes first, so padding decides between codes that differ only in blanks. "01"
    // misses an account stored as "  01" in the first map and is found in the trimmed one. An
    // unknown code gives 0.
    return id != 0 ? id : FByTrimmedCode.value(code.trimmed(), 0);
}

// An element yields just itself, an unknown id an empty list, and a group the elements at any
// depth below it.
QList<int> TTotalsChart::ElementsUnder(int id) const
{
    QList<int> result;
    const TTotalsChartAccount* a = Find(id);
    if (!a)
        return result;
    if (a->Element) {
        result << id;
        return result;
    }
    // Depth first in chart order, guarded against a parent loop.
    QList<int> stack{id};
    QSet<int> seen{id};
    while (!stack.isEmpty()) {
        const int current = stack.takeFirst();
        QList<int> next;
        for (int child : FChildren.value(current)) {
            if (seen.contains(child))
                continue;
            seen.insert(child);
            // Never null: LoadFrom enters an account in FAccounts before listing it as a child.
            const TTotalsChartAccount* c = Find(child);
            if (c->Element)
                result << child;
            else
                next << child;
        }
        // Subgroups go in front of the waiting groups, so a branch is finished before its
        // neighbour. A group's direct elements still precede those of its subgroups: with children
        // 2 (a group holding 4) and 3 (an element), the result is 3, 4.
        stack = next + stack;
    }
    return result;
}

// An account counts as under itself. An ancestor of 0 is never matched, since the climb stops on
// reaching 0.
bool TTotalsChart::IsUnder(int id, int ancestor) const
{
    int current = id;
    // The limit of 64 steps ends the climb if parents form a loop.
    for (int guard = 0; guard < 64 && current != 0; ++guard) {
        if (current == ancestor)
            return true;
        const TTotalsChartAccount* a = Find(current);
        if (!a)
            return false;
        current = a->ParentId;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Row columns

bool TRegisterFields::Bind(cds::ClientDataSet* set)
{
    // The pointers belong to this set; binding again replaces them all, with null where a column
    // is absent.
    Id = F(set, QStringLiteral("ID_"));
    IdUrl = F(set, QStringLiteral("IDURL_"));
    IdUa = F(set, QStringLiteral("IDUA_"));
    VidUch = F(set, QStringLiteral("VIDUCH_"));
    Period = F(set, QStringLiteral("PERIOD_"));
    Type = F(set, QStringLiteral("TYPE_"));
    IdCur = F(set, QStringLiteral("IDCUR_"));
    IdAcc = F(set, QStringLiteral("IDACC_"));
    Connect = F(set, QStringLiteral("CONNECT_"));
    MdxKey = F(set, QStringLiteral("MDXKEY_"));
    KeyNoOban = F(set, QStringLiteral("KEYNOOBAN_"));
    IsOborot = F(set, QStringLiteral("ISOBOROT_"));
    SaldoB = F(set, QStringLiteral("SALDOB_"));
    for (int i = 0; i < 5; ++i) {
        IdSc[i] = F(set, QStringLiteral("IDSC%1_").arg(i + 1));
        IdAnl[i] = F(set, QStringLiteral("IDANL%1_").arg(i + 1));
    }
    for (int m = 0; m < 12; ++m) {
        ObDt[m] = F(set, QStringLiteral("OBDT%1_").arg(m + 1));
        ObCt[m] = F(set, QStringLiteral("OBCT%1_").arg(m + 1));
    }
    RSaldoBDt = F(set, QStringLiteral("RSALDOBDT_"));
    RSaldoBCt = F(set, QStringLiteral("RSALDOBCT_"));
    RSaldoEDt = F(set, QStringLiteral("RSALDOEDT_"));
    RSaldoECt = F(set, QStringLiteral("RSALDOECT_"));
    ROborotDt = F(set, QStringLiteral("ROBOROTDT_"));
    ROborotCt = F(set, QStringLiteral("ROBOROTCT_"));
    // Only the columns listed here are required. Of the monthly turnovers the twelfth is tested;
    // the rest of the fields may be null after a successful bind.
    return Id && IdAcc && Period && Type && IdCur && MdxKey && SaldoB && ObDt[11] && ObCt[11];
}

// ---------------------------------------------------------------------------------------------
// Keys

QString MakeTotalsKey(int accountId, int a1, int a2, int a3, int a4, int a5, int legalEntity, int sector,
                      const QString& kind, bool keepAll, const TTotalsChart* chart)
{
    std::array<int, 5> a{a1, a2, a3, a4, a5};
    // Analytics that the account keeps for turnover only are zeroed, so rows differing just in
    // them share one key. The values stay as given with keepAll, without a chart or for an unknown
    // account.
    if (!keepAll && chart)
        if (const TTotalsChartAccount* acc = chart->Find(accountId))
            for (int i = 0; i < 5; ++i)
                if (acc->TurnoverOnly[i])
                    a[i] = 0;
    // Account 41 with analytics 3 and 7, the second turnover-only, entity 1, sector 0 and kind БУ
    // gives "_41_3_0_0_0_0_1_0_БУ_". ParseTotalsKey relies on this order and on the closing
    // underscore of each part.
    QString key = QStringLiteral("_") + QString::number(accountId) + QLatin1Char('_');
    for (int v : a)
        key += QString::number(v) + QLatin1Char('_');
    key += QString::number(legalEntity) + QLatin1Char('_') + QString::number(sector) + QLatin1Char('_') + kind
           + QLatin1Char('_');
    return key;
}

void ParseTotalsKey(const QString& key, int& accountId, std::array<int, 5>& analytics)
{
    // An empty key leaves the caller's values untouched, unlike a short one, whose absent parts
    // become 0.
    if (key.isEmpty())
        return;
    accountId = 0;
    analytics.fill(0);
    QString rest = key.mid(1);
    // Six parts are read, the account and five analytics; entity, sector and kind are ignored. A
    // part counts only when an underscore closes it, so "_41" gives account 0.
    for (int part = 0; part < 6; ++part) {
        const int pos = rest.indexOf(QLatin1Char('_'));
        if (pos < 0)
            break;
        const QString text = rest.left(pos);
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok)
            throw EDnError(QStringLiteral("Неверный ключ итогов \"%1\": часть %2 (\"%3\") не является числом")
                               .arg(key)
                               .arg(part + 1)
                               .arg(text));
        if (part == 0)
            accountId = value;
        else
            analytics[part - 1] = value;
        rest.remove(0, pos + 1);
    }
}

double TotalsBalanceAtMonth(TBookkeepingTotals* totals, TDnDataSet* rows, int n)
{
    TDnDataSet* set = rows ? rows : (totals ? totals->MainDataSet : nullptr);
    if (!set)
        return 0;
    TRegisterFields f;
    if (!f.Bind(set->ctClientDataSet1))
        return 0;
    TMoney v = MoneyOfField(f.SaldoB);
    // Debit adds and credit subtracts. An opening balance of 100 with first-month turnovers of 50
    // debit and 20 credit gives 130 for n = 1. Zero gives the opening balance, and 12 or more the
    // balance after all twelve months.
    for (int m = 0; m < n && m < 12; ++m)
        v += MoneyOfField(f.ObDt[m]) - MoneyOfField(f.ObCt[m]);
    return MoneyToDouble(v);
}

// ---------------------------------------------------------------------------------------------
// Creation and parameters

TBookkeepingTotals::TBookkeepingTotals(QObject* owner, bool gridLookups, bool allLookups)
    : TCustomAggregate(owner)
{
    TableKey = kRegisterKey;
    WindowName = QStringLiteral("BOOKKEEPINGTOTALS_0");
    GridLookups = gridLookups;
    AllLookups = allLookups;
    TDnDataContext* ctx = DnDataContext();
    if (ctx)
        for (const TDictTableRow& t : ctx->Dictionary().Tables())
            if (t.CODE_.trimmed().compare(QLatin1String("REG0001"), Qt::CaseInsensitive) == 0) {
                RegisterTableId = t.ID_;
                break;
            }
    if (RegisterTableId == 0)
        Abort();
    DefaultCurrencyId = ctx ? ctx->GeneralOption(QStringLiteral("_IDCUR_")).toInt() : 0;
    MainDataSet = new TDnDataSet(this, kRegisterKey, -1, gridLookups, allLookups);
    // ClearParams resets the account too, so the account is made first. If the set is not ready,
    // Account is not created here and Loaded is not raised.
    if (MainDataSet->IsReady) {
        FAccountHolder = std::make_unique<TAccount>();
        Account = FAccountHolder.get();
        ClearParams();
        Loaded = true;
    }
}

TBookkeepingTotals::~TBookkeepingTotals()
{
    // A shared roll-up result belongs to someone else and is left alone.
    if (!RollUpShared)
        delete RollUpResult;
    // Both pointers may name one object; the comparison prevents a second deletion and also spares
    // a shared roll-up.
    if (CurrentResult && CurrentResult != RollUpResult)
        delete CurrentResult;
    RollUpResult = nullptr;
    CurrentResult = nullptr;
}

TTotalsChart& TBookkeepingTotals::Chart()
{
    // Loaded once per object; later calls return the same copy without checking the book for
    // changes.
    if (!FChart.Loaded())
        FChart.Load();
    return FChart;
}

void TBookkeepingTotals::ClearParams()
{
    TDnDataContext* ctx = DnDataContext();
    // The account object may not exist yet, hence the test.
    if (Account)
        Account->SetAccountId(0);
    IFinFilter.clear();
    LegalEntityId = ctx ? ctx->DefaultLegalEntity() : 0;
    SectorId = 0;
    AccountingKind.clear();
    TotalsType = kAmount;
    CurrencyId = ctx ? ctx->GeneralOption(QStringLiteral("_IDCUR_")).toInt() : 0;
    PeriodStart = QDate();
    PeriodEnd = QDate::currentDate();
    StartTime.clear();
    EndTime.clear();
    ExtraCondition.clear();
    for (QString& l : AnalyticsIdLists)
        l.clear();
    KeptEntryColumns.clear();
    KeptEntrySums = false;
    SumSaldoBDt = SumSaldoBCt = SumSaldoEDt = SumSaldoECt = SumTurnDt = SumTurnCt = 0;
    CurSaldoBDt = CurSaldoBCt = CurSaldoEDt = CurSaldoECt = CurTurnDt = CurTurnCt = 0;
    QtySaldoBDt = QtySaldoBCt = QtySaldoEDt = QtySaldoECt = QtyTurnDt = QtyTurnCt = 0;
}

// An id absent from the chart clears the account, and the return value of 0 tells the caller so.
// Account must already exist.
int TBookkeepingTotals::SetAccountById(int accountId)
{
    Account->SetAccountId(Chart().Find(accountId) ? accountId : 0);
    return Account->AccountId;
}

int TBookkeepingTotals::SetAccountByCode(const QString& code)
{
    // An unknown code arrives as 0, which the chart never holds, so the account is cleared.
    return SetAccountById(Chart().IdByCode(code));
}

void TBookkeepingTotals::SetAnalytics(int id1, int id2, int id3, int id4, int id5)
{
    Account->SetSubcontoValues(id1, id2, id3, id4, id5);
}

void TBookkeepingTotals::SetIFinFilter(const QString& code)
{
    TDnDataContext* ctx = DnDataContext();
    if (ctx && ctx->BudgetMode()) {
        // In budget mode these two codes mean no filter, and AccountingKind keeps its value.
        // Outside it the code selects the accounting kind instead.
        IFinFilter = (code == QStringLiteral("УС") || code == QStringLiteral("ЦС")) ? QString() : code;
    } else {
        AccountingKind = code;
        IFinFilter.clear();
    }
}

QDate TBookkeepingTotals::TotalsYearStart() const
{
    TDnDataContext* ctx = DnDataContext();
    const QString text = ctx ? ctx->GeneralOption(QStringLiteral("_EDATEITOG_")) : QString();
    const QDate end = cds::Value(text).toDate();
    // An option of 31 March 2024 gives 1 January 2024; when it is empty or not a date, the current
    // year is used.
    return YearStart(IsSet(end) ? end : QDate::currentDate());
}

void TBookkeepingTotals::ShowStatus(const QString& text)
{
    if (Quiet)
        return;
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

void TBookkeepingTotals::ShowProgress(const QString& prefix, int number, int total, int& shown)
{
    // The 64-bit product matters from about 21.5 million rows, where number * 100 no longer fits
    // an int.
    const int percent = total > 0 ? int(qint64(number) * 100 / total) : 0;
    // The caller keeps shown between calls, so the status is rewritten only when the whole percent
    // changes: of 300 rows, the third is the first to show 1%.
    if (Quiet || percent == shown)
        return;
    shown = percent;
    ShowStatus(prefix + QString::number(percent) + QLatin1Char('%'));
}

void TBookkeepingTotals::ClearStatus()
{
    ShowStatus(QString());
}

// Returns null when the set could not be prepared, so callers must test the result; otherwise it
// is not yet opened here.
TDnDataSet* TBookkeepingTotals::NewRegisterSet()
{
    auto* set = new TDnDataSet(this, kRegisterKey, -1);
    if (!set->IsReady) {
        delete set;
        return nullptr;
    }
    return set;
}

void TBookkeepingTotals::EmptyResultSet(TDnDataSet* set, const QString& indexColumns)
{
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    if (cds->Active()) {
        // The filter goes first, since rows it hides would otherwise survive the deletion. Change
        // logging is turned off so that the deletions are not recorded as changes.
        cds->SetFiltered(false);
        cds->SetFilter(QString());
        cds->SetLogChanges(false);
        cds->SetIndexFieldNames(QString());
        cds->First();
        // Delete makes the following record current, so the loop needs no Next.
        while (!cds->Eof())
            cds->Delete();
    } else {
        set->Filter.clear();
        // A set that is still closed is opened with a condition meant to match nothing, which
        // brings the columns without rows.
        set->AddCondition(SqlText::Nothing(), true);
        set->Open();
        cds->SetLogChanges(false);
    }
    // The index is set last in both cases, when there are no rows to reorder.
    cds->SetIndexFieldNames(indexColumns);
}
