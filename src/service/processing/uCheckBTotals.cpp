/*
 * Rebuilds one year's monthly bookkeeping totals from the entry journal inside a single
 * transaction. Rebuild resets the counters and calls RunStages, which clears the chosen months,
 * posts the journal's entries into them again, carries last year's balances if asked, writes the
 * register and then folds and deletes rows in it. Rows are reached through a TRegisterFields bound
 * to the dataset, so a field means the row the cursor stands on. FImages, filled before a row is
 * changed, later tells which rows differ. The stages expect a period within one calendar year,
 * which CheckBeforeRun tests.
 */
#include "service/processing/uCheckBTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uDates.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "service/processing/uProcessing.h"
#include "shell/console/uAppConsole.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

// Shared by every instance and empty by default; Step calls it between stages, inside the
// rebuild's transaction.
std::function<void(int step)> TCheckBTotals::StepHook;

namespace {

const QString kRegisterKey = QStringLiteral("РЕГИСТР.БУХИТОГИ");
const QString kStage0Order =
    QStringLiteral("IDURL_;IDUA_;VIDUCH_;TYPE_;IDCUR_;IDACC_;IDANL1_;IDANL2_;IDANL3_;IDANL4_;IDANL5_;ID_");

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

using TotalsFields::SetMoney;

// Everything of a row that the rebuild may change, to tell a changed row from one left as it was.
QString RowImage(const TRegisterFields& f)
{
    // The separator keeps neighbouring values apart, so 1 and 23 do not read the same as 12 and 3.
    // A column that the rebuild starts to change has to be added here, or CountModified will miss
    // it.
    QStringList parts{Text(f.MdxKey), Text(f.KeyNoOban), Text(f.IsOborot), MoneyText(Money(f.SaldoB))};
    for (int i = 0; i < 5; ++i)
        parts << QString::number(Int(f.IdAnl[i]));
    for (int m = 0; m < 12; ++m)
        parts << MoneyText(Money(f.ObDt[m])) << MoneyText(Money(f.ObCt[m]));
    return parts.join(QLatin1Char('|'));
}

// Debit and credit are tested separately: a month with 100 on both sides nets to nothing but is
// still a turnover, so the row is not empty.
bool Zero(const TRegisterFields& f)
{
    if (Money(f.SaldoB) != 0)
        return false;
    for (int m = 0; m < 12; ++m)
        if (Money(f.ObDt[m]) != 0 || Money(f.ObCt[m]) != 0)
            return false;
    return true;
}

}  // namespace

QString TCheckBTotals::CheckBeforeRun(QString& caption, int& untick) const
{
    // The order of the tests matters: the dates are known to be valid before their years are
    // compared. The first objection is returned, and an empty text means go ahead. untick names
    // the option to switch off, 1 for CarrySaldo and 2 for CheckRedundancy, with 0 for none.
    caption = QStringLiteral("Управление итогами");
    untick = 0;
    TAppConsole* console = AppConsole();
    if (!console)
        return QStringLiteral("Нет соединения с базой данных");
    auto inside = [console](const QDate& d) {
        return d.isValid() && !IsZeroDate(d) && console->CheckDateInPeriod(false, false, d, false);
    };
    if (!inside(Begin) || !inside(End)) {
        const QDate shown = !inside(Begin) ? Begin : End;
        return QStringLiteral("Дата %1 лежит вне диапазона бухгалтерских итогов (%2 - %3)!")
            .arg(shown.isValid() ? FormatShortDate(shown) : QStringLiteral("(не задана)"),
                 console->OptionByKey(QStringLiteral("_BDATEITOG_")).toString().trimmed(),
                 console->OptionByKey(QStringLiteral("_EDATEITOG_")).toString().trimmed());
    }
    if (Begin.year() != End.year() || End < Begin)
        return QStringLiteral("Диапазон пересчета должен лежать\rв пределах одного календарного года!");
    if (console->OptionByKey(QStringLiteral("_IDCUR_")).toInt() == 0) {
        caption = QStringLiteral("Контроль данных");
        return QStringLiteral("В системе не задана валюта по умолчанию!");
    }
    const bool january1 = Begin.month() == 1 && Begin.day() == 1;
    if (!january1 && CarrySaldo) {
        untick = 1;
        return QStringLiteral("Для переноса сальдо прошлого года пересчет бух.итогов\rдолжен быть произведен с 1-го "
                              "января расчетного года!");
    }
    if (!january1 && CheckRedundancy) {
        untick = 2;
        return QStringLiteral("Для проверки избыточности пересчет бух.итогов\rдолжен быть произведен с 1-го января "
                              "расчетного года!");
    }
    // A first year of 0 means that the option is not set, and the test is skipped.
    const int firstYear = console->OptionByKey(QStringLiteral("_BYEAR_")).toInt();
    if (firstYear != 0 && firstYear == Begin.year() && january1 && CarrySaldo) {
        untick = 1;
        return QStringLiteral("Перенос сальдо с прошлого года невозможен, т.к.\rгод начала работы с системой равен "
                              "году указанного диапазона!");
    }
    return QString();
}

bool TCheckBTotals::WidenToWholeMonths()
{
    // The 10th of March to the 5th of April becomes the 1st of March to the 30th of April. Both
    // dates must be valid; the result tells whether the period changed.
    const QDate b(Begin.year(), Begin.month(), 1);
    const QDate e(End.year(), End.month(), End.daysInMonth());
    const bool widened = b != Begin || e != End;
    Begin = b;
    End = e;
    return widened;
}

QString TCheckBTotals::WidenedText(const QDate& begin, const QDate& end)
{
    return QStringLiteral("Бухгалтерские итоги хранятся помесячно: пересчет будет произведен за целые месяцы, "
                          "с %1 по %2.")
        .arg(FormatShortDate(begin), FormatShortDate(end));
}

void TCheckBTotals::Tick(int stage)
{
    // Noted without a view as well, so the last stage reached can be read after a run with no
    // window.
    LastStage = stage;
    if (View)
        View->TickStage(stage, true);
}

void TCheckBTotals::Advance(int position, int maximum)
{
    if (!View)
        return;
    // Callers count from 0, so the gauge's maximum is set at the first row of each pass.
    if (position == 0) {
        FGaugeMaximum = maximum;
        View->SetGaugeMaximum(maximum);
    }
    View->SetGaugePosition(position);
    // The counter and the event queue are served once in 200 rows, since doing so for each row
    // would slow the pass.
    if (position % 200 == 0 || position == maximum) {
        View->ShowRecordCounter(position);
        View->ProcessEvents();
    }
}

bool TCheckBTotals::Broken()
{
    // Events are processed first so that a click on the break button is seen by the test below. An
    // error text already set is kept. Callers come here between rows, not with a row in edit.
    if (View)
        View->ProcessEvents();
    if (FBreak && Error.isEmpty())
        Error = TProcessing::OutcomeText(TProcessingOutcome::Broken);
    return FBreak;
}

void TCheckBTotals::Step(int step)
{
    if (StepHook)
        StepHook(step);
}

TCheckBTotals::TCheckBTotals(QObject* owner) : TProcessing(owner)
{
    Stages = {QStringLiteral("Проверка сальдо на начало периода"), QStringLiteral("Формирование оборотов"),
              QStringLiteral("Синхронизация выборок"), QStringLiteral("Проверка избыточности"),
              QStringLiteral("Удаление пустых строк")};
}

bool TCheckBTotals::RunStage(int stage)
{
    // The five stages share one transaction, so stage 0 performs the whole rebuild and the others
    // have nothing left to do.
    if (stage != 0)
        return true;
    Begin = FBeginDate;
    End = FEndDate;
    const bool ok = Rebuild();
    if (TAppConsole* console = AppConsole()) {
        if (!ok && !Error.isEmpty() && !FBreak)
            Messages << QStringLiteral("Пересчет бухгалтерских итогов: ") + Error;
        if (!Messages.isEmpty()) {
            console->ShowMonitor();
            for (const QString& m : Messages)
                console->AddMonitorMessage(m);
        }
    }
    return ok;
}

QString TCheckBTotals::EndingText(TProcessingOutcome outcome) const
{
    switch (outcome) {
    case TProcessingOutcome::Done:
        return QStringLiteral("Пересчет бухгалтерских итогов произведен!");
    case TProcessingOutcome::Broken:
        return OutcomeText(outcome);
    case TProcessingOutcome::Failed:
        break;
    }
    return QStringLiteral("Ошибка при пересчете бухгалтерских итогов!");
}

bool TCheckBTotals::Rebuild()
{
    Modified = Redundant = Deleted = 0;
    Messages.clear();
    Error.clear();
    LastStage = -1;
    if (View)
        for (int s = 0; s < 5; ++s)
            View->TickStage(s, false);
    bool ok = false;
    try {
        // A standard exception from the stages ends here as an error text, so the caller sees just
        // a failed run.
        ok = RunInOneTransaction([this] { return RunStages(); });
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
        ok = false;
    }
    if (!ok && Error.isEmpty())
        Error = QStringLiteral("Изменения бухгалтерских итогов не записаны");
    // Nothing was kept, so counts gathered before the failure must not be shown.
    if (!ok)
        Modified = Redundant = Deleted = 0;
    FModifiedCount = Modified;
    ShowModifiedCounter(Modified);
    if (View)
        View->SetGaugePosition(std::max(FGaugeMaximum, 0));
    return ok;
}

int TCheckBTotals::CountModified(TBookkeepingTotals& totals) const
{
    cds::ClientDataSet* rows = totals.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(rows))
        return 0;
    const QDate yearStart(Begin.year(), 1, 1);
    int n = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (f.Period->AsValue().toDate() != yearStart)
            continue;
        // A row with Id 0 or without an image is new and counts as changed; an old one counts when
        // its image differs. Images are keyed by id and taken before analytics are filled, so rows
        // given new keys are still matched after the register is read again.
        const auto it = FImages.constFind(Int(f.Id));
        if (Int(f.Id) == 0 || it == FImages.constEnd() || it.value() != RowImage(f))
            ++n;
    }
    return n;
}

bool TCheckBTotals::ReadDefaults()
{
    FDefaults.clear();
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.АНАЛИТИКА_УМОЛЧАНИЯ"));
    if (!book.Open()) {
        Error = QStringLiteral("Справочник аналитик по умолчанию не открывается");
        return false;
    }
    cds::ClientDataSet* c = book.ctClientDataSet1;
    cds::Field* account = c->FindField(QStringLiteral("IDACC_"));
    std::array<cds::Field*, 5> values{};
    for (int i = 0; i < 5; ++i)
        values[i] = c->FindField(QStringLiteral("IDANL%1_").arg(i + 1));
    for (c->First(); !c->Eof(); c->Next()) {
        const int id = Int(account);
        // The first row of an account wins; later ones and rows without an account are passed
        // over.
        if (id == 0 || FDefaults.contains(id))
            continue;
        std::array<int, 5> a{};
        for (int i = 0; i < 5; ++i)
            a[i] = Int(values[i]);
        FDefaults.insert(id, a);
    }
    return true;
}

bool TCheckBTotals::FillDefaults(const TBookkeepingTotals& totals, int accountId, std::array<int, 5>& analytics)
{
    const TTotalsChartAccount* acc = const_cast<TBookkeepingTotals&>(totals).Chart().Find(accountId);
    if (!acc)
        return false;
    // The account's own defaults come first, then those of its parent; with neither, nothing is
    // filled or noted as missing.
    auto it = FDefaults.constFind(accountId);
    if (it == FDefaults.constEnd())
        it = FDefaults.constFind(acc->ParentId);
    if (it == FDefaults.constEnd())
        return false;
    bool changed = false;
    for (int n = 0; n < 5; ++n) {
        // A slot is filled when the account uses it and it is still 0. With analytics {7,0,0,0,0},
        // kinds in slots 1 to 3 and defaults {9,4,0,0,0}, slot 1 stays 7, slot 2 becomes 4 and
        // slot 3 is noted as missing, once per account and slot.
        if (acc->Kinds[n] == 0 || analytics[n] != 0)
            continue;
        if (it.value()[n] != 0) {
            analytics[n] = it.value()[n];
            changed = true;
        } else {
            const QString item = QStringLiteral("%1 [%2]").arg(acc->Code.trimmed()).arg(n + 1);
            if (!FMissing.contains(item))
                FMissing << item;
        }
    }
    return changed;
}

void TCheckBTotals::ReportMissing(const QString& prefix)
{
    // The list is emptied at the end so that the opening balances and the entries each report
    // their own gaps under their own prefix.
    FMissing.sort();
    for (const QString& item : std::as_const(FMissing))
        Messages << prefix + item;
    FMissing.clear();
}

bool TCheckBTotals::RunStages()
{
    FMissing.clear();
    if (FillDefaultAnalytics && !ReadDefaults())
        return false;
    const QDate yearStart(Begin.year(), 1, 1);
    TBookkeepingTotals totals;
    totals.Quiet = true;
    totals.DefaultCurrencyId = AppConsole()->OptionByKey(QStringLiteral("_IDCUR_")).toInt();
    // The year before is read too when its balances are carried.
    if (!totals.BeginBulkPosting(CarrySaldo ? yearStart.addYears(-1) : yearStart, yearStart)) {
        Error = totals.LastError.isEmpty() ? QStringLiteral("Регистр бухгалтерских итогов не открывается")
                                           : totals.LastError;
        return false;
    }
    bool ok = false;
    // Once bulk posting has begun it has to be ended on each path: with true to write, with false
    // to give the changes up, also when an exception passes through.
    try {
        Tick(0);
        FRowsRekeyed = false;
        ok = OpeningBalances(totals);
        // Rows given other analytics are found by their new keys only once read again.
        if (ok && FRowsRekeyed)
            ok = totals.EndBulkPosting(true)
                 && totals.BeginBulkPosting(CarrySaldo ? yearStart.addYears(-1) : yearStart, yearStart);
        if (ok) {
            Tick(1);
            ok = Turnovers(totals);
        }
        // OpeningBalances zeroed the opening balances for this; the carry waits until the
        // turnovers are posted.
        if (ok && CarrySaldo)
            ok = totals.CarryBulkBalances(Begin.year(), Begin.year());
    } catch (...) {
        totals.EndBulkPosting(false);
        throw;
    }
    if (ok) {
        Tick(2);
        // Counted on the rows in memory, before EndBulkPosting writes them.
        Modified = CountModified(totals);
        if (View)
            View->ShowOperation(QStringLiteral("Изменено: [%1]").arg(Modified));
        ok = totals.EndBulkPosting(true);
        if (!ok && Error.isEmpty())
            Error = totals.LastError.isEmpty() ? QStringLiteral("Строки бухгалтерских итогов не записаны")
                                               : totals.LastError;
    } else {
        if (Error.isEmpty())
            Error = totals.LastError;
        totals.EndBulkPosting(false);
    }
    Step(2);
    // A break at this point skips the folding, and the second test below turns the result to
    // false, so the rows already written are rolled back with the transaction.
    if (ok && !Broken()) {
        Tick(3);
        ok = FoldAndDelete();
    }
    Step(4);
    if (ok && Broken())
        ok = false;
    return ok;
}

bool TCheckBTotals::OpeningBalances(TBookkeepingTotals& totals)
{
    const QDate yearStart(Begin.year(), 1, 1);
    const bool january1 = Begin == yearStart;
    cds::ClientDataSet* rows = totals.MainDataSet->ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(rows)) {
        Error = QStringLiteral("Регистр бухгалтерских итогов: нет нужных колонок");
        return false;
    }
    FImages.clear();
    const int count = rows->RecordCount();
    int n = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        Advance(n++, count);
        if (f.Period->AsValue().toDate() != yearStart)
            continue;
        FImages.insert(Int(f.Id), RowImage(f));
        rows->Edit();
        // Just the months of the period are cleared, since just their entries are posted again:
        // March to April empties indexes 2 and 3 and leaves the other ten.
        for (int m = Begin.month(); m <= End.month(); ++m) {
            if (Money(f.ObDt[m - 1]) != 0)
                SetMoney(f.ObDt[m - 1], 0);
            if (Money(f.ObCt[m - 1]) != 0)
                SetMoney(f.ObCt[m - 1], 0);
        }
        if (CarrySaldo)
            SetMoney(f.SaldoB, 0);
        const int account = Int(f.IdAcc);
        std::array<int, 5> a{};
        for (int i = 0; i < 5; ++i)
            a[i] = Int(f.IdAnl[i]);
        if (FillDefaultAnalytics && !CarrySaldo && FillDefaults(totals, account, a)) {
            for (int i = 0; i < 5; ++i)
                f.IdAnl[i]->SetValue(cds::Value(a[i]));
            FRowsRekeyed = true;
        }
        const int url = Int(f.IdUrl), ua = Int(f.IdUa);
        const QString kind = Text(f.VidUch);
        // Built from the analytics as they stand after the filling, so a key that does not fit its
        // row is replaced even when nothing was filled. The second key, made with the chart, is
        // the one FoldAndDelete groups by when it collapses turnover analytics.
        const QString full = MakeTotalsKey(account, a[0], a[1], a[2], a[3], a[4], url, ua, kind, true);
        const QString group = MakeTotalsKey(account, a[0], a[1], a[2], a[3], a[4], url, ua, kind, false, &totals.Chart());
        if (Text(f.MdxKey) != full)
            f.MdxKey->SetValue(cds::Value(full));
        if (f.KeyNoOban && Text(f.KeyNoOban) != group)
            f.KeyNoOban->SetValue(cds::Value(group));
        // A rebuild from January starts the flag afresh; FoldAndDelete keeps a row without amounts
        // while the flag is "1".
        if (january1 && f.IsOborot && Text(f.IsOborot) != QLatin1String("0"))
            f.IsOborot->SetValue(cds::Value(QStringLiteral("0")));
        rows->Post();
        if (Broken())
            return false;
    }
    ReportMissing(QStringLiteral("Сальдовые записи; Не заполнена аналитика в БИ по счету "));
    Step(0);
    return true;
}

bool TCheckBTotals::Turnovers(TBookkeepingTotals& totals)
{
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entries.Condition = QStringLiteral("(DOCDATE_ >= %1) and (DOCDATE_ <= %2)")
                            .arg(SqlText::Quote(FormatShortDate(Begin)), SqlText::Quote(FormatShortDate(End)));
    if (!entries.Open()) {
        Error = QStringLiteral("Журнал проводок не открывается");
        return false;
    }
    cds::ClientDataSet* c = entries.ctClientDataSet1;
    cds::Field* posted = c->FindField(QStringLiteral("ISPOST_"));
    cds::Field* debit = c->FindField(QStringLiteral("IDACCDT_"));
    cds::Field* credit = c->FindField(QStringLiteral("IDACCCT_"));
    cds::Field* connect = c->FindField(QStringLiteral("CONNECT_"));
    cds::Field* number = c->FindField(QStringLiteral("DOCNUM_"));
    cds::Field* date = c->FindField(QStringLiteral("DOCDATE_"));
    // The change log holds the corrected entries until ApplyUpdates writes them after the loop.
    c->SetLogChanges(true);
    const int count = c->RecordCount();
    int n = 0;
    int corrected = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        Advance(n++, count);
        // An entry on a group account does not reach the totals: it is named, and left as it is.
        bool group = false;
        QString groupCode;
        // One group side is enough to leave the entry out. When both are groups, the credit
        // account is the one named, as it is looked at last.
        for (cds::Field* side : {debit, credit}) {
            const TTotalsChartAccount* acc = totals.Chart().Find(Int(side));
            if (acc && !acc->Element) {
                group = true;
                groupCode = acc->Code;
            }
        }
        if (group) {
            if (Text(posted) != QLatin1String("1"))
                continue;
            Messages << QStringLiteral("Проводки; Проводка документа № %1 от %2 (код документа %3) по групповому "
                                       "счету %4 не учтена в итогах")
                            .arg(Text(number), FormatShortDate(date ? date->AsValue().toDate() : QDate()))
                            .arg(Int(connect))
                            .arg(groupCode);
            continue;
        }
        // Corrected before posting, so the totals receive the new analytics; unposted entries are
        // corrected too.
        if (CorrectEntry(totals, c))
            ++corrected;
        if (Text(posted) != QLatin1String("1"))
            continue;
        if (!totals.PostEntryRecord(&entries, true)) {
            Error = totals.LastError.isEmpty() ? QStringLiteral("Проводка документа № %1 не проведена в итоги")
                                                     .arg(Text(number))
                                               : totals.LastError;
            return false;
        }
        // The break test is thinned out to hundredth rows; the one at the end catches a break made
        // after the last of them.
        if (n % 100 == 0 && Broken())
            return false;
    }
    ReportMissing(QStringLiteral("Проводки; Не заполнена аналитика по счету "));
    // The corrected entries are written with the rest of the run.
    if (corrected > 0 && !entries.ApplyUpdates(false)) {
        Error = QStringLiteral("Исправленные проводки не записаны: ") + entries.RefusedRecords.join(QStringLiteral("; "));
        return false;
    }
    Step(1);
    return !Broken();
}

bool TCheckBTotals::CorrectEntry(TBookkeepingTotals& totals, cds::ClientDataSet* c)
{
    if (!FillDefaultAnalytics && !CheckKOSGU)
        return false;
    TAppConsole* console = AppConsole();
    bool changed = false;
    for (bool debit : {true, false}) {
        const QString side = debit ? QStringLiteral("DT_") : QStringLiteral("CT_");
        const int account = Int(c->FindField(QStringLiteral("IDACC") + side));
        if (account == 0)
            continue;
        std::array<cds::Field*, 5> fields{};
        std::array<int, 5> a{};
        for (int i = 0; i < 5; ++i) {
            fields[i] = c->FindField(QStringLiteral("IDANL%1").arg(i + 1) + side);
            a[i] = Int(fields[i]);
        }
        const std::array<int, 5> before = a;
        if (CheckKOSGU && console) {
            // The value is taken for the second slot alone and replaces what stands there, whereas
            // the defaults after it fill empty slots. Run the other way round, a default could be
            // reported missing for a slot that this step fills.
            int slot = 0, kosgu = 0;
            console->DefaultKOSGUForAccount(account, debit, slot, kosgu);
            if (slot == 2 && kosgu != 0)
                a[1] = kosgu;
        }
        if (FillDefaultAnalytics)
            FillDefaults(totals, account, a);
        if (a == before)
            continue;
        // One Edit and one Post serve both sides, so an entry corrected on both is still one
        // change and an untouched entry is not put in edit.
        if (!changed)
            c->Edit();
        changed = true;
        for (int i = 0; i < 5; ++i)
            if (a[i] != before[i] && fields[i])
                fields[i]->SetValue(cds::Value(a[i]));
    }
    if (changed)
        c->Post();
    return changed;
}

bool TCheckBTotals::FoldAndDelete()
{
    const QDate yearStart(Begin.year(), 1, 1);
    const bool january1 = Begin == yearStart;
    // The register is read afresh, because EndBulkPosting has just written it and this pass works
    // on its own dataset. Changes made here stay in memory until ApplyUpdates at the end.
    TDnDataSet stored(nullptr, kRegisterKey);
    stored.Condition = QStringLiteral("(PERIOD_ = %1)").arg(SqlText::Quote(FormatShortDate(yearStart)));
    if (!stored.Open()) {
        Error = QStringLiteral("Регистр бухгалтерских итогов не открывается");
        return false;
    }
    cds::ClientDataSet* rows = stored.ctClientDataSet1;
    rows->SetLogChanges(true);
    // ID_ comes last, so among rows alike in the other columns the smallest id is met first and
    // becomes the one that the rest are folded into.
    rows->SetIndexFieldNames(kStage0Order);
    TRegisterFields f;
    if (!f.Bind(rows)) {
        Error = QStringLiteral("Регистр бухгалтерских итогов: нет нужных колонок");
        return false;
    }
    TTotalsChart chart;
    chart.Load();
    // Redundant rows: the same key, type and currency as an earlier row.
    if (january1 && CheckRedundancy) {
        QHash<QString, qint64> first;
        // The pairs are gathered first and edited afterwards, so moving the cursor does not
        // disturb the scan. A third row with the same key also folds into the first.
        QList<std::pair<qint64, qint64>> folds;   // (redundant, distinct)
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString key = Text(f.MdxKey) + QLatin1Char('|') + Text(f.Type) + QLatin1Char('|')
                                + QString::number(Int(f.IdCur));
            const auto it = first.constFind(key);
            if (it == first.constEnd())
                first.insert(key, rows->CurrentRecordId());
            else
                folds << std::make_pair(rows->CurrentRecordId(), it.value());
        }
        for (const auto& [redundant, distinct] : folds) {
            rows->GotoBookmark(cds::Bookmark{redundant});
            // The fields follow the cursor, so the amounts are copied out before the row is zeroed
            // and the cursor moves. Balances of 100 and 40 become 140 on the kept row and 0 on the
            // other, which the deletion below then removes.
            const TMoney saldo = Money(f.SaldoB);
            std::array<TMoney, 12> dt{}, ct{};
            for (int m = 0; m < 12; ++m) {
                dt[m] = Money(f.ObDt[m]);
                ct[m] = Money(f.ObCt[m]);
            }
            const bool turnover = Text(f.IsOborot) == QLatin1String("1");
            rows->Edit();
            SetMoney(f.SaldoB, 0);
            for (int m = 0; m < 12; ++m) {
                SetMoney(f.ObDt[m], 0);
                SetMoney(f.ObCt[m], 0);
            }
            // Left at "1", the flag would keep the emptied row from being deleted; it passes to
            // the kept row below.
            if (f.IsOborot)
                f.IsOborot->SetValue(cds::Value(QStringLiteral("0")));
            rows->Post();
            rows->GotoBookmark(cds::Bookmark{distinct});
            rows->Edit();
            SetMoney(f.SaldoB, Money(f.SaldoB) + saldo);
            for (int m = 0; m < 12; ++m) {
                SetMoney(f.ObDt[m], Money(f.ObDt[m]) + dt[m]);
                SetMoney(f.ObCt[m], Money(f.ObCt[m]) + ct[m]);
            }
            if (turnover && f.IsOborot)
                f.IsOborot->SetValue(cds::Value(QStringLiteral("1")));
            rows->Post();
            ++Redundant;
            if (View)
                View->ShowOperation(QStringLiteral("Избыточных: [%1]").arg(Redundant));
        }
    }
    // Rows that differ only in the analytics kept for turnovers: their opening balances are
    // cleared when they cancel out.
    if (CollapseTurnoverAnalytics) {
        QMap<QString, QList<qint64>> groups;
        QHash<QString, TMoney> sums;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const QString key = Text(f.Type) + QLatin1Char('|') + QString::number(Int(f.IdCur)) + QLatin1Char('|')
                                + Text(f.KeyNoOban);
            groups[key] << rows->CurrentRecordId();
            sums[key] += Money(f.SaldoB);
        }
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
            // Balances of 50 and -50 add up to 0 and both are cleared; 50 and -30 leave both rows
            // as they are. The clearing does not change the group's total.
            if (sums.value(it.key()) != 0)
                continue;
            for (qint64 record : it.value()) {
                rows->GotoBookmark(cds::Bookmark{record});
                if (Money(f.SaldoB) != 0) {
                    rows->Edit();
                    SetMoney(f.SaldoB, 0);
                    rows->Post();
                }
            }
        }
    }
    // This pass has written nothing yet, so a break drops its changes.
    if (Broken())
        return false;
    Step(3);
    // Empty rows, and with the redundancy check the quantity and currency rows of accounts that
    // keep none.
    if (january1) {
        Tick(4);
        rows->First();
        while (!rows->Eof()) {
            bool drop = Text(f.IsOborot) != QLatin1String("1") && Zero(f);
            if (!drop && CheckRedundancy) {
                // An account not found in the chart keeps its rows unless they are empty.
                const TTotalsChartAccount* acc = chart.Find(Int(f.IdAcc));
                const QString type = Text(f.Type);
                drop = acc
                       && ((type == QStringLiteral("К") && !acc->Quantity) || (type == QStringLiteral("В") && !acc->Currency));
            }
            if (drop) {
                // Delete leaves the cursor on the following row, so Next is called only when the
                // row stays; calling it in both cases would skip rows.
                rows->Delete();
                ++Deleted;
                if (View)
                    View->ShowOperation(QStringLiteral("Удалено: [%1]").arg(Deleted));
            } else {
                rows->Next();
            }
        }
    }
    if (View && january1)
        View->ShowOperation(QStringLiteral("Удалено: [%1]").arg(Deleted));
    // Folds, cleared balances and deletions go out together; a refused row makes the result false
    // and undoes the whole rebuild.
    if (!stored.ApplyUpdates(false)) {
        Error = QStringLiteral("Строки бухгалтерских итогов не записаны: ") + stored.RefusedRecords.join(QStringLiteral("; "));
        return false;
    }
    return true;
}
