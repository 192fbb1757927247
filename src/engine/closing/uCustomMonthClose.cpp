// The month-close engine: steps, runs, entries into the document and the working totals, the
// share of a spread expense, the "undefined" element and the imputed-income revenue share.

#include "engine/closing/uCustomMonthClose.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uExceptions.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"

#include <QSet>
#include <algorithm>

namespace uCustomMonthClose {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

// Analytics per side of an entry. RowKey writes its five elements out one by one, so a change here
// means changing RowKey too.
constexpr int kAnalytics = 5;

bool IsSet(const QDate& date)
{
    return date.isValid() && !IsZeroDate(date);
}

// Sets a column of the current record where the set has it.
void SetIfPresent(cds::ClientDataSet* set, const QString& column, const cds::Value& value)
{
    if (cds::Field* f = set->FindField(column))
        f->SetValue(value);
}

// The key of a totals row of one side: account, five analytics (missing ones 0), legal entity,
// department, accounting kind.
QString RowKey(int account, const std::array<int, kAnalytics>& a, int url, int ua, const QString& kind)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(account)
        .arg(a[0])
        .arg(a[1])
        .arg(a[2])
        .arg(a[3])
        .arg(a[4])
        .arg(url)
        .arg(ua)
        .arg(kind.trimmed());
}

// A side is a list of the account followed by its analytics. {20, 5, 7} gives {5, 7, 0, 0, 0};
// elements past the fifth analytic are dropped.
std::array<int, kAnalytics> AnalyticsOf(const QList<int>& side)
{
    std::array<int, kAnalytics> a{};
    for (int i = 1; i < side.size() && i <= kAnalytics; ++i)
        a[size_t(i - 1)] = side.at(i);
    return a;
}

}  // namespace uCustomMonthClose

using namespace uCustomMonthClose;

// Takes the filter off for the lifetime of the object and remembers the filter and the current
// row, so a scan or an append sees all rows while a caller's own loop over the same set gets its
// place back.
TAllRowsShown::TAllRowsShown(cds::ClientDataSet* rows)
    : FRows(rows), FFilter(rows->Filter()), FFiltered(rows->Filtered()), FMark(rows->GetBookmark())
{
    if (FFiltered)
        FRows->SetFiltered(false);
}

TAllRowsShown::~TAllRowsShown()
{
    // An exception leaving a destructor would end the program, hence the catch-all.
    try {
        if (FFiltered) {
            FRows->SetFilter(FFilter);
            FRows->SetFiltered(true);
        }
        // Checked after the filter is back, because the remembered row may have been deleted or no
        // longer pass the filter.
        if (FRows->BookmarkValid(FMark))
            FRows->GotoBookmark(FMark);
    } catch (...) {
        // the rows stay where they are
    }
}

TCustomMonthClose::TCustomMonthClose(QObject* owner, const QString& kindKey, const QString& name, const QString& caption)
    : QObject(owner), KindKey(kindKey), Caption(caption)
{
    setObjectName(name);
    ctActionList = new QObject(this);
    ctActionList->setObjectName(QStringLiteral("ctActionList"));
    Totals = new TBookkeepingTotals(this);
    Totals->setParent(this);
    Totals->Quiet = true;
}

TCustomMonthClose::~TCustomMonthClose() = default;

// The position in FSteps is the step's index for StepChoosable and RunSteps, so the order of the
// AddStep calls is also the order of execution. A step without a handler keeps its place in the
// list but is disabled.
QAction* TCustomMonthClose::AddStep(const QString& caption, const std::function<void()>& handler)
{
    auto* action = new QAction(caption, ctActionList);
    action->setObjectName(QStringLiteral("cmdAction%1").arg(FSteps.size() + 1));
    action->setToolTip(caption);
    action->setEnabled(bool(handler));
    if (handler)
        FHandlers[action] = handler;
    FSteps << action;
    return action;
}

void TCustomMonthClose::LookUpAccounts(QHash<QString, int>& ids, std::initializer_list<const char*> codes)
{
    for (const char* c : codes) {
        const QString code = QString::fromUtf8(c);
        ids.insert(code, AccountIdByCode(code));
    }
}

// Reads the whole book into a hash keyed by element id. A missing date column gives an invalid
// QDate, for which MonthShare returns 0.
QHash<int, TCustomMonthClose::TDeferredExpense> TCustomMonthClose::DeferredExpenses()
{
    QHash<int, TDeferredExpense> result;
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ"));
    if (!book.IsReady || !book.Open())
        throw EDnError(QStringLiteral("Справочник расходов будущих периодов не открывается."));
    cds::ClientDataSet* c = book.ctClientDataSet1;
    auto field = [c](const QString& name) { return c->FindField(name); };
    auto date = [&field](const char* name) {
        cds::Field* f = field(QString::fromLatin1(name));
        return f ? f->AsValue().toDate() : QDate();
    };
    for (c->First(); !c->Eof(); c->Next()) {
        TDeferredExpense e;
        e.Kind = Text(field(QStringLiteral("SPR_"))).toInt();
        e.From = date("SPISBDATE_");
        e.To = date("SPISEDATE_");
        e.Sum = MoneyToDouble(Money(field(QStringLiteral("SUMRASH_"))));
        e.Account = Int(field(QStringLiteral("IDACCBU_")));
        for (int i = 1; i <= kAnalytics; ++i)
            e.Analytics << Int(field(QStringLiteral("IDANL%1BU_").arg(i)));
        e.TaxAccount = Int(field(QStringLiteral("IDACCNU_")));
        for (int i = 1; i <= kAnalytics; ++i)
            e.TaxAnalytics << Int(field(QStringLiteral("IDANL%1NU_").arg(i)));
        // Only trailing zeros are cut: {5, 0, 7, 0, 0} becomes {5, 0, 7}. The inner zero stays,
        // since the place in the list tells which analytic a value belongs to.
        for (QList<int>* list : {&e.Analytics, &e.TaxAnalytics})
            while (!list->isEmpty() && list->last() == 0)
                list->removeLast();
        e.Name = Text(field(QStringLiteral("DESCR_")));
        result.insert(Int(field(QStringLiteral("ID_"))), e);
    }
    return result;
}

bool TCustomMonthClose::StepChoosable(int index) const
{
    if (index < 0 || index >= FSteps.size())
        return false;
    QAction* action = FSteps.at(index);
    return action->isEnabled() && FHandlers.count(action) > 0;
}

// Document is cleared first and set only at the very end, so after any failure RunSteps and
// AddEntry refuse to work. The row index is dropped as well, because its record ids belong to the
// totals of the previous calculation.
bool TCustomMonthClose::Prepare(TDocument* document, QString* error)
{
    Document = nullptr;
    FRowIndex.clear();
    FRowIndexReady = false;
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!document || !document->JournalRecord)
        return fail(QStringLiteral("Документ закрытия месяца не открыт."));
    const int entity = RefIdOf(document->JournalValue(QStringLiteral("_IDURL_")));
    if (entity == 0)
        return fail(QStringLiteral("В документе не указано юридическое лицо: закрывать месяц не для кого."));
    const QDate date = document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    if (!IsSet(date))
        return fail(QStringLiteral("В документе не указана дата: месяц закрытия не определен."));
    // Runs before the legal entity, the option flags and the totals are set for this document, so
    // LoadAccounts can't rely on them.
    LoadAccounts();
    LegalEntityId = entity;
    TAppConsole* console = AppConsole();
    // An option counts as on only when its trimmed text is exactly "1"; without a console it is
    // off.
    auto option = [console, entity](const char* key) {
        return console && DataLayer::ValueText(console->LegalEntityOptionByKey(entity, QString::fromLatin1(key))).trimmed()
                              == QLatin1String("1");
    };
    IsPbu18 = option("_ISPBU18_");
    IsEnvd = option("_ISRNOENVD_");
    Totals->ClearParams();
    Totals->Quiet = true;
    // Any day of the month will do as the document date: 17 March gives a period from 1 to 31
    // March.
    Totals->PeriodStart = FirstDayOfMonth(date);
    Totals->PeriodEnd = LastDayOfMonth(date);
    Totals->LegalEntityId = entity;
    Totals->CalculateTotals(false, false);
    if (!Totals->MainDataSet || !Totals->MainDataSet->ctClientDataSet1->Active())
        return fail(QStringLiteral("Не удалось рассчитать бухгалтерские итоги месяца."));
    Document = document;
    return true;
}

// Runs the chosen steps as one unit: either every choosable one succeeds, or the rows added by all
// of them are removed. Without a successful Prepare it returns false and leaves error untouched.
bool TCustomMonthClose::RunSteps(const QList<int>& chosen, QString* error, const TProgress& progress)
{
    if (!Document || !Document->Rows)
        return false;
    cds::ClientDataSet* rows = Document->Rows->ctClientDataSet1;
    // The rows the document had before this run: whatever else is there afterwards is this run's.
    QSet<qint64> before;
    {
        // The filter must be off here: a row hidden from this scan would be taken for a new one
        // and deleted if a step fails. The block ends before the steps start, which gives the
        // document its filter and position back.
        TAllRowsShown keep(rows);
        for (rows->First(); !rows->Eof(); rows->Next())
            before.insert(rows->CurrentRecordId());
    }
    // {3, 1, 3} becomes {1, 3}. Steps run in list order whatever the order of choice, since a
    // later one may read totals changed by an earlier one, and a repeated index would add its
    // entries twice.
    QList<int> order = chosen;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    TakeStepOptions(order);
    int number = 0;
    for (int index : order) {
        // Counted before the check, so a skipped step still moves the progress on and the number
        // matches the size of the whole list.
        ++number;
        if (!StepChoosable(index))
            continue;
        QAction* step = FSteps.at(index);
        FCurrentStep = step->text();
        if (progress)
            progress(FCurrentStep, number, int(order.size()));
        QString failure;
        try {
            FHandlers.at(step)();
        } catch (const EDnError& e) {
            // EDnError is caught first because its text comes from Message(), not from what().
            failure = e.Message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (failure.isEmpty())
            continue;
        // The run is undone: the rows it added go, the working totals are made anew by the next run.
        if (rows->State() != cds::DataSetState::Browse)
            rows->Cancel();
        // Rows added by the run may be hidden by a filter and have to go too.
        rows->SetFiltered(false);
        for (rows->First(); !rows->Eof();) {
            // Only a kept row needs Next; after Delete the cursor already stands on the following
            // row.
            if (before.contains(rows->CurrentRecordId()))
                rows->Next();
            else
                rows->Delete();
        }
        rows->First();
        if (error)
            *error = QStringLiteral("Шаг \"%1\" не выполнен: %2\nСтроки, добавленные заполнением, удалены.")
                         .arg(FCurrentStep, failure);
        FCurrentStep.clear();
        // The working totals still hold the entries of the failed run. Clearing Document forces a
        // new Prepare, which calculates them again, before anything else can be added.
        Document = nullptr;
        return false;
    }
    FCurrentStep.clear();
    return true;
}

// Without a console the line is dropped silently.
void TCustomMonthClose::Report(const QString& line)
{
    if (TAppConsole* console = AppConsole())
        console->AddMonitorMessage(line);
}

// The step name comes from FCurrentStep, which is filled only while RunSteps is executing a step.
void TCustomMonthClose::ReportMissingAccount(const QString& code)
{
    Report(QStringLiteral("%1, шаг \"%2\": в плане счетов нет счета %3, проводка по нему не сформирована.")
               .arg(Caption, FCurrentStep, code.trimmed()));
}

// Writes one entry to the document and, with applyToTotals, repeats it in the month's entries and
// the totals rows, so that later steps calculate with it. The result is true only when the totals
// were updated; false may also mean that the row was written to the document alone.
bool TCustomMonthClose::AddEntry(const QList<int>& debit, const QList<int>& credit, double sum, const QString& descr,
                                 bool applyToTotals, int idDocPrnt, int idUA, int idGrid, const QString& vidUchBS,
                                 const QString& vidUchKS)
{
    if (!Document || !Document->Rows || !Document->JournalRecord)
        return false;
    // An empty list or a zero account means the side is absent, and the entry is written with the
    // other side only.
    const bool hasDebit = !debit.isEmpty() && debit.first() != 0;
    const bool hasCredit = !credit.isEmpty() && credit.first() != 0;
    // Rounded once, before use, so the document row, the working entry and the totals all carry
    // the same amount.
    const double amount = RoundByFactor(100, sum);
    const int documentId = RefIdOf(Document->JournalValue(QStringLiteral("_ID_")));

    TDnDataSet* rowsSet = Document->Rows;
    cds::ClientDataSet* rows = rowsSet->ctClientDataSet1;
    // Thrown before anything is inserted. Inside a step, RunSteps catches it and turns it into the
    // text of the failure.
    if (rows->ReadOnly())
        throw EDnError(QStringLiteral("Документ проведен или заблокирован: строки в него не добавляются."));
    // Taken before Insert, while the new row is not yet counted: a document with 4 rows gives the
    // number 5.
    const int npp = rowsSet->RecordCount() + 1;
    rowsSet->Insert();
    SetIfPresent(rows, QStringLiteral("CONNECT_"), cds::Value(documentId));
    SetIfPresent(rows, QStringLiteral("DESCR_"), cds::Value(descr));
    auto writeSide = [rows](const QList<int>& side, const QString& suffix) {
        SetIfPresent(rows, QStringLiteral("IDACC") + suffix, cds::Value(side.first()));
        // Element 0 is the account, so element i goes straight to the column numbered i:
        // side.at(1) to IDANL1BS_ for the debit.
        for (int i = 1; i < side.size() && i <= kAnalytics; ++i)
            SetIfPresent(rows, QStringLiteral("IDANL%1").arg(i) + suffix, cds::Value(side.at(i)));
    };
    if (hasDebit)
        writeSide(debit, QStringLiteral("BS_"));
    if (hasCredit)
        writeSide(credit, QStringLiteral("KS_"));
    SetIfPresent(rows, QStringLiteral("IDDOCPRNT_"), cds::Value(idDocPrnt));
    SetIfPresent(rows, QStringLiteral("SUM_"), cds::Value(amount));
    SetIfPresent(rows, QStringLiteral("NPP_"), cds::Value(npp));
    SetIfPresent(rows, QStringLiteral("IDUA_"), cds::Value(idUA));
    SetIfPresent(rows, QStringLiteral("IDGRID_"), cds::Value(idGrid));
    SetIfPresent(rows, QStringLiteral("VIDUCHBS_"), cds::Value(vidUchBS));
    SetIfPresent(rows, QStringLiteral("VIDUCHKS_"), cds::Value(vidUchKS));
    rowsSet->Post();
    // The row is already posted to the document at this point; only the working totals are left
    // alone, so later steps won't see this amount there.
    if (!applyToTotals)
        return false;

    // The working copy of the month's entries.
    if (TDnDataSet* entriesSet = Totals->PeriodEntries()) {
        cds::ClientDataSet* entries = entriesSet->ctClientDataSet1;
        // Steps may be looping over these entries under a filter of their own; their filter and
        // place come back when this block ends.
        TAllRowsShown keep(entries);
        entries->Append();
        SetIfPresent(entries, QStringLiteral("DOCDATE_"), cds::Value(Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate()));
        SetIfPresent(entries, QStringLiteral("CONNECT_"), cds::Value(documentId));
        SetIfPresent(entries, QStringLiteral("DESCR_"), cds::Value(descr));
        // The same layout as in the document row, but here the sides end in DT_ and CT_ instead of
        // BS_ and KS_.
        auto writeSide = [entries](const QList<int>& side, const QString& suffix) {
            SetIfPresent(entries, QStringLiteral("IDACC") + suffix, cds::Value(side.first()));
            for (int i = 1; i < side.size() && i <= kAnalytics; ++i)
                SetIfPresent(entries, QStringLiteral("IDANL%1").arg(i) + suffix, cds::Value(side.at(i)));
        };
        if (hasDebit)
            writeSide(debit, QStringLiteral("DT_"));
        if (hasCredit)
            writeSide(credit, QStringLiteral("CT_"));
        SetIfPresent(entries, QStringLiteral("SUM_"), cds::Value(amount));
        SetIfPresent(entries, QStringLiteral("IDUA_"), cds::Value(idUA));
        SetIfPresent(entries, QStringLiteral("IDURL_"), cds::Value(LegalEntityId));
        SetIfPresent(entries, QStringLiteral("VIDUCHDT_"), cds::Value(vidUchBS));
        SetIfPresent(entries, QStringLiteral("VIDUCHCT_"), cds::Value(vidUchKS));
        SetIfPresent(entries, QStringLiteral("ISPOST_"), cds::Value(QStringLiteral("1")));
        entries->Post();
    }

    // The working totals rows.
    cds::ClientDataSet* totals = Totals->MainDataSet->ctClientDataSet1;
    // ApplySide jumps to rows by bookmark and IndexTotalsRows scans the set, so both need the
    // filter off. It has to stay off until both sides are applied.
    TAllRowsShown keep(totals);
    if (hasDebit)
        ApplySide(debit, amount, idUA, vidUchBS, true);
    if (hasCredit)
        ApplySide(credit, amount, idUA, vidUchKS, false);
    return true;
}

// Maps the key of each totals row to its record id, so that ApplySide finds a row without
// scanning. Built on the first entry after Prepare and then kept up to date by ApplySide. The
// caller must have taken the filter off: a hidden row would be missing from the index and would be
// appended a second time.
void TCustomMonthClose::IndexTotalsRows()
{
    FRowIndex.clear();
    cds::ClientDataSet* rows = Totals->MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(rows))
        throw EDnError(QStringLiteral("В бухгалтерских итогах нет нужных колонок."));
    FNextRowId = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // Taken over all rows, including the types skipped below, so that an id given to a new row
        // can't repeat an existing one.
        FNextRowId = std::max<qint64>(FNextRowId, Int(f.Id));
        if (Text(f.Type) != QStringLiteral("С"))
            continue;
        std::array<int, kAnalytics> a{};
        for (int i = 0; i < kAnalytics; ++i)
            a[size_t(i)] = Int(f.IdAnl[size_t(i)]);
        const QString key = RowKey(Int(f.IdAcc), a, Int(f.IdUrl), Int(f.IdUa), Text(f.VidUch));
        // When several rows share a key, the first one receives the amounts.
        if (!FRowIndex.contains(key))
            FRowIndex.insert(key, rows->CurrentRecordId());
    }
    FRowIndexReady = true;
}

// Adds the amount to the turnover and closing balance of one side, in the row with the same
// account, analytics, legal entity, department and kind, or in a new row when there is none. The
// opening balance is not changed. The side must hold an account, which AddEntry checks.
void TCustomMonthClose::ApplySide(const QList<int>& side, double amount, int idUA, const QString& kind, bool debit)
{
    if (!FRowIndexReady)
        IndexTotalsRows();
    cds::ClientDataSet* rows = Totals->MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    f.Bind(rows);
    const int account = side.first();
    const std::array<int, kAnalytics> a = AnalyticsOf(side);
    const QString key = RowKey(account, a, LegalEntityId, idUA, kind);
    const auto found = FRowIndex.constFind(key);
    if (found != FRowIndex.constEnd()) {
        rows->GotoBookmark(cds::Bookmark{found.value()});
        rows->Edit();
    } else {
        rows->Append();
        // FNextRowId holds the highest id in use, so it is raised before it is given out.
        f.Id->SetValue(cds::Value(++FNextRowId));
        f.Type->SetValue(cds::Value(QStringLiteral("С")));
        f.IdUrl->SetValue(cds::Value(LegalEntityId));
        f.IdUa->SetValue(cds::Value(idUA));
        f.VidUch->SetValue(cds::Value(kind));
        f.IdCur->SetValue(cds::Value(Totals->DefaultCurrencyId));
        f.IdAcc->SetValue(cds::Value(account));
        // The period of a new row is 1 January of the closing year, not the first day of the
        // month.
        f.Period->SetValue(cds::Value(QDate(Totals->PeriodEnd.year(), 1, 1)));
        for (int i = 0; i < kAnalytics; ++i)
            f.IdAnl[size_t(i)]->SetValue(cds::Value(a[size_t(i)]));
        // The additions below read these fields back, so a new row starts from zeros.
        for (cds::Field* z : {f.RSaldoBDt, f.RSaldoBCt, f.RSaldoEDt, f.RSaldoECt, f.ROborotDt, f.ROborotCt})
            z->SetValue(cds::Value(0.0));
    }
    const TMoney value = MoneyOf(amount);
    cds::Field* turnover = debit ? f.ROborotDt : f.ROborotCt;
    cds::Field* closing = debit ? f.RSaldoEDt : f.RSaldoECt;
    turnover->SetValue(cds::Value(MoneyToDouble(Money(turnover) + value)));
    closing->SetValue(cds::Value(MoneyToDouble(Money(closing) + value)));
    // The closing balance is folded by the account's activity.
    if (const TTotalsChartAccount* acc = Totals->Chart().Find(account)) {
        TMoney dt = Money(f.RSaldoEDt), ct = Money(f.RSaldoECt);
        // Activity 1 keeps the whole balance on the debit, even below zero: debit 100 and credit
        // 130 become debit -30 and credit 0. Activity 2 mirrors this on the credit.
        if (acc->Activity == 1) {
            if (ct != 0) {
                dt -= ct;
                ct = 0;
            }
        } else if (acc->Activity == 2) {
            if (dt != 0) {
                ct -= dt;
                dt = 0;
            }
        } else if (dt != 0 && ct != 0) {
            if (dt < ct) {
                ct -= dt;
                dt = 0;
            } else {
                dt -= ct;
                ct = 0;
            }
        }
        f.RSaldoEDt->SetValue(cds::Value(MoneyToDouble(dt)));
        f.RSaldoECt->SetValue(cds::Value(MoneyToDouble(ct)));
    }
    rows->Post();
    // The record id is taken after Post. From now on an entry with the same key edits this row
    // instead of appending another.
    if (found == FRowIndex.constEnd())
        FRowIndex.insert(key, rows->CurrentRecordId());
}

// Gives the part of sum that falls on the month of Totals: kind 1 spreads it by days, kind 2 gives
// 0, and other kinds spread it by months. A negative sum, a missing date, reversed dates or a
// range that misses the month also give 0.
double TCustomMonthClose::MonthShare(int kind, const QDate& bDate, const QDate& eDate, double sum) const
{
    const QDate S = Totals->PeriodStart, E = Totals->PeriodEnd;
    if (sum < 0 || !IsSet(bDate) || !IsSet(eDate) || bDate > E || eDate < S || eDate < bDate)
        return 0;
    const TMoney total = MoneyOf(RoundByFactor(100, sum));
    TMoney share = 0;
    if (kind == 2)
        return 0;
    if (kind == 1) {
        // By days: each month takes its days' part, rounded to kopecks; the month of the last
        // day takes what the earlier months left.
        const qint64 days = bDate.daysTo(eDate) + 1;
        auto part = [&](const QDate& from, const QDate& to) {
            return MoneyOf(RoundByFactor(100, MoneyToDouble(total) * double(from.daysTo(to) + 1) / double(days)));
        };
        // With 100.00 over those 55 days January takes 30.91 and February 50.91. March is not
        // calculated by its days but gets 100.00 - 81.82 = 18.18, so the months add up to the sum
        // exactly.
        if (FirstDayOfMonth(E) == FirstDayOfMonth(eDate)) {
            TMoney earlier = 0;
            for (QDate m = FirstDayOfMonth(bDate); m < FirstDayOfMonth(eDate); m = m.addMonths(1))
                earlier += part(std::max(m, bDate), LastDayOfMonth(m));
            share = total - earlier;
        } else {
            share = part(std::max(S, bDate), std::min(E, eDate));
        }
    } else {
        // By months: the part-months at both ends by their days, the full months alike; the
        // last month takes the rounding remainder.
        if (bDate >= FirstDayOfMonth(eDate))
            return MoneyToDouble(total);
        // F is the first day of the first full month and L the last day of the last one. From 15
        // January to 10 March they are 1 and 28 February, so n is 1. From 15 January to 10
        // February L falls before F and n is 0.
        const QDate F = bDate.day() == 1 ? bDate : FirstDayOfMonth(bDate).addMonths(1);
        const QDate L = eDate == LastDayOfMonth(eDate) ? eDate : FirstDayOfMonth(eDate).addDays(-1);
        const int n = L < F ? 0 : (L.year() - F.year()) * 12 + L.month() - F.month() + 1;
        const double D = double(bDate.daysTo(eDate) + 1);
        const double sumValue = MoneyToDouble(total);
        // Zero when the range starts on the first of a month, since F is then bDate itself; tail
        // is likewise zero when the range ends on the last day of a month.
        const TMoney head = MoneyOf(RoundByFactor(100, double(bDate.daysTo(F)) * sumValue / D));
        TMoney tail = MoneyOf(RoundByFactor(100, double(L.daysTo(eDate)) * sumValue / D));
        const TMoney monthly = n > 0 ? MoneyOf(RoundByFactor(100, MoneyToDouble(total - head - tail) / n)) : 0;
        // The tail is worked out again as what is left, which moves the rounding difference into
        // it. 100.00 from 1 January to 31 March gives 33.33 a month and a tail of 0.01, so March
        // takes 33.34.
        tail = total - head - n * monthly;
        // The month lies before the first full one, so it is the opening part-month; the next
        // branch is the closing part-month. The third is a last month that is itself full, and
        // takes the remainder on top of its monthly part.
        if (E < F)
            share = head;
        else if (S > L)
            share = tail;
        else if (LastDayOfMonth(eDate) == E)
            share = monthly + tail;
        else
            share = monthly;
    }
    // With small sums a monthly part rounded up can push the remainder below zero; the result is
    // held between 0 and the sum.
    share = std::clamp<TMoney>(share, 0, total);
    return MoneyToDouble(share);
}

// Finds the element by its name, then by a code of zeros, and creates it if neither exists. A new
// element is saved to the book at once, so the undoing in RunSteps, which deletes document rows
// only, leaves it in place.
int TCustomMonthClose::UndefinedElementId(const QString& tableKey, int codeLen)
{
    static const QString kUndefined = QStringLiteral("Не определено");
    TDnDataSet book(nullptr, tableKey);
    if (!book.IsReady || !book.Open())
        throw EDnError(QStringLiteral("Справочник %1 не открывается.").arg(tableKey));
    if (book.LocateRecord(QStringLiteral("_DESCR_"), cds::Value(kUndefined), false, cds::LocateDefault))
        return RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
    QString zeros;
    if (book.RecordCount() > 0) {
        int length = 0;
        if (TAppConsole* console = AppConsole())
            if (TDnDataSet* books = console->DataSetByName(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ")))
                if (books->LocateRecord(QStringLiteral("_KIND_"), cds::Value(tableKey), false, cds::LocateDefault))
                    length = books->GetFieldValue(QStringLiteral("_LENCODE_")).toInt();
        // Tries "0", "00" and so on up to the code length registered for this book. If the length
        // can't be found it stays 0 and the loop is skipped. A row found this way is accepted
        // whatever its name.
        for (int i = 1; i <= length; ++i)
            if (book.LocateRecord(QStringLiteral("_CODE_"), cds::Value(QString(i, QLatin1Char('0'))), false,
                                  cds::LocateDefault))
                return RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
        book.First();
        // The new code copies the length of the first row's code: "00123" gives "00000". An empty
        // book or a blank code falls back to codeLen, with at least one zero.
        zeros = QString(DataLayer::ValueText(book.GetFieldValue(QStringLiteral("_CODE_"))).trimmed().size(), QLatin1Char('0'));
    }
    if (zeros.isEmpty())
        zeros = QString(std::max(codeLen, 1), QLatin1Char('0'));
    book.Insert();
    book.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(zeros));
    book.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(kUndefined));
    // Not every book has these two columns, so each is looked for before it is set.
    if (book.Columns.FindByName(QStringLiteral("ELEMENT_")))
        book.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    if (book.Columns.FindByName(QStringLiteral("LVL_")))
        book.SetFieldValue(QStringLiteral("_LVL_"), cds::Value(1));
    book.Post();
    // Read while the cursor is on the posted row. If saving then fails, the exception keeps the id
    // of an unsaved element from reaching the caller.
    const int id = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
    if (!book.ApplyUpdates())
        throw EDnError(QStringLiteral("Элемент \"%1\" справочника %2 не записан.").arg(kUndefined, tableKey));
    return id;
}

// Returns r2 / (r1 + r2) to six places, where r1 is the turnover of 90.01.1 less that of 90.03,
// 90.04 and 90.05, and r2 that of 90.01.2. With r1 = 300 and r2 = 100 it is 0.25. A zero idAnl1
// means no restriction by analytic.
double TCustomMonthClose::CalcEnvdFactor(TBookkeepingTotals* totals, int idAnl1)
{
    if (!totals)
        return 0;
    const QList<int> analytics = idAnl1 != 0 ? QList<int>{idAnl1} : QList<int>{};
    auto value = [&](const QString& indicator, const QStringList& codes) {
        return totals->ValueByIndicator(indicator, codes, analytics, false, 0, QString());
    };
    const double r1 = value(QStringLiteral("ОБКТ"), {QStringLiteral(" 90.01.1")})
                      - value(QStringLiteral("ОБДТ"), {QStringLiteral(" 90.03"), QStringLiteral(" 90.04"), QStringLiteral(" 90.05")});
    const double r2 = value(QStringLiteral("ОБКТ"), {QStringLiteral(" 90.01.2")});
    // This test comes first, so when both amounts are zero the factor is 1, not 0.
    if (RoundByFactor(100, r1) == 0)
        return 1;
    if (RoundByFactor(100, r2) == 0)
        return 0;
    // Deductions larger than the revenue make r1 negative: -20 and 100 would give 1.25, which is
    // cut to 1.
    return std::clamp(RoundByFactor(1000000, r2 / (r1 + r2)), 0.0, 1.0);
}
