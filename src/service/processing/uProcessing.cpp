/*
 * Drives a batch run from start to ending message. Run refuses a second start, resets the state,
 * passes through the stages and closes with one ending that reports the outcome, calls Finish and
 * lowers the running flag. Stages are picked by number, 0 to 4, through virtual dispatchers; by
 * default each walks FSelection, gives every record to the stage's operation and writes changes in
 * batches. The text and counter calls let the view handle waiting events, so clicks arrive in the
 * middle of the loop and meet FRunning and FBreak. RunInOneTransaction is the separate wrapper for
 * one unit of work.
 */
#include "service/processing/uProcessing.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "shell/console/uAppConsole.h"

#include <QScopeGuard>

TProcessing::TProcessing(QObject* owner) : QObject(owner) {}

TProcessing::~TProcessing() = default;

QString TProcessing::OutcomeText(TProcessingOutcome outcome)
{
    switch (outcome) {
    case TProcessingOutcome::Done:
        return QStringLiteral("Обработка выполнена!");
    case TProcessingOutcome::Broken:
        return QStringLiteral("Процесс прерван пользователем!");
    case TProcessingOutcome::Failed:
        break;
    }
    return QStringLiteral("Ошибка в ходе обработки!");
}

// ---- the run --------------------------------------------------------------------------------

bool TProcessing::RunStages()
{
    if (!Prepare())
        return false;
    // Prepare may still add stages.
    const int count = int(Stages.size());
    for (int i = 0; i < count; ++i) {
        FStage = i;
        if (View)
            View->TickStage(i, true);
        if (!OpenStage(i) || !RunStage(i))
            return false;
    }
    return true;
}

TProcessingOutcome TProcessing::Run()
{
    // Events handled during a run can bring a second call; it leaves before it could reset the
    // counters or FBreak of the run in progress.
    if (FRunning)
        return TProcessingOutcome::Failed;
    FRunning = true;
    FBreak = false;
    if (View)
        View->RunStateChanged(true);
    if (View)
        for (int i = 0; i < int(Stages.size()); ++i)
            View->TickStage(i, false);
    FModifiedCount = 0;
    FNotModifiedCount = 0;
    FRecordNo = 0;
    ShowBothCounters();
    ShowRecordCounter(0);
    ShowState(QString());
    bool success = false;
    // The ending runs on every way out, an exception included, which then goes on.
    auto ending = [this, &success] {
        // A break request counts only when the run did not succeed: with FBreak set and all stages
        // completed the outcome is still Done. LastOutcome is set first because the message text
        // is chosen from it.
        LastOutcome = success ? TProcessingOutcome::Done : (FBreak ? TProcessingOutcome::Broken : TProcessingOutcome::Failed);
        ShowMessageBox(EndingText(LastOutcome), EndingCaption(), success ? MB_ICONINFORMATION : MB_ICONERROR);
        ShowOperation(QString());
        ShowState(QString());
        ShowRecordCounter(0);
        Finish();
        // The flag falls before the view is told, since the window reads FRunning to enable its
        // commands. Until here, message box and Finish included, another Run is refused.
        FRunning = false;
        if (View)
            View->RunStateChanged(false);
    };
    try {
        success = RunStages();
    } catch (...) {
        success = false;
        ending();
        throw;
    }
    ending();
    return LastOutcome;
}

// ---- stage dispatch -------------------------------------------------------------------------

bool TProcessing::Prepare()
{
    ShowOperation(QStringLiteral("[Идет настройка выборок]"));
    return true;
}

bool TProcessing::Finish()
{
    return true;
}

bool TProcessing::OpenStage(int stage)
{
    // Set anew for each stage, because the record loop clears the line when it ends.
    ShowOperation(QStringLiteral("[Идет настройка выборок]"));
    switch (stage) {
    case 0: return OpenStage0();
    case 1: return OpenStage1();
    case 2: return OpenStage2();
    case 3: return OpenStage3();
    case 4: return OpenStage4();
    // A sixth stage, number 5, lands here and fails the run.
    default: return false;
    }
}

bool TProcessing::RunStage(int stage)
{
    switch (stage) {
    case 0: return RunStage0();
    case 1: return RunStage1();
    case 2: return RunStage2();
    case 3: return RunStage3();
    case 4: return RunStage4();
    default: return false;
    }
}

bool TProcessing::ProcessRecord(int stage, bool& stop)
{
    switch (stage) {
    case 0: return ProcessRecord0(stop);
    case 1: return ProcessRecord1(stop);
    case 2: return ProcessRecord2(stop);
    case 3: return ProcessRecord3(stop);
    case 4: return ProcessRecord4(stop);
    // An unknown stage has to raise stop, since the returned false alone only lets the cursor move
    // on.
    default: stop = true; return false;
    }
}

bool TProcessing::ProcessRecord0(bool& stop) { stop = false; return false; }
bool TProcessing::ProcessRecord1(bool& stop) { stop = false; return false; }
bool TProcessing::ProcessRecord2(bool& stop) { stop = false; return false; }
bool TProcessing::ProcessRecord3(bool& stop) { stop = false; return false; }
bool TProcessing::ProcessRecord4(bool& stop) { stop = false; return false; }

bool TProcessing::BeforeLoop(int stage)
{
    switch (stage) {
    case 0: return BeforeLoop0();
    case 1: return BeforeLoop1();
    case 2: return BeforeLoop2();
    case 3: return BeforeLoop3();
    case 4: return BeforeLoop4();
    default: return false;
    }
}

bool TProcessing::AfterLoop(int stage)
{
    switch (stage) {
    case 0: return AfterLoop0();
    case 1: return AfterLoop1();
    case 2: return AfterLoop2();
    case 3: return AfterLoop3();
    case 4: return AfterLoop4();
    default: return false;
    }
}

// ---- the record loop ------------------------------------------------------------------------

bool TProcessing::ProcessSelection(int stage)
{
    ResetProgress();
    // Prepare or the stage's opening must have set the selection by now; without one the stage
    // fails.
    if (!FSelection)
        return false;
    // Clears both lines on every way out of the loop, early returns and exceptions included.
    const auto clearLines = qScopeGuard([this] {
        ShowOperation(QString());
        ShowState(QString());
    });
    bool stay = false, stop = false;
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    FSelection->First();
    BeforeLoop(stage);
    // The answer for the last record steers this step: after a physical deletion the cursor
    // already stands on the next record, and an ordinary move would skip it.
    while (FSelection->Fetch(stay)) {
        // A full batch is written before the fetched record is worked on, so a failed write ends
        // the loop with that record untouched.
        if (!FlushChanges())
            return false;
        AdvanceProgress();
        stay = ProcessRecord(stage, stop);
        ShowBothCounters();
        if (stop)
            return false;
    }
    AfterLoop(stage);
    ShowBothCounters();
    // Writes what stayed within the batch limit. With one change per record and 70 records,
    // FlushChanges writes 31 and 31, and the last 8 go out here.
    return FSelection->ApplyUpdates(false);
}

bool TProcessing::FlushChanges()
{
    if (!FSelection)
        return false;
    if (FSelection->ChangeCount() <= kPendingChangesLimit)
        return true;
    ShowOperation(QStringLiteral("[Изменения записываются на диск...]"));
    if (!FSelection->ApplyUpdates(false))
        return false;
    ShowOperation(QStringLiteral("[Обрабатываются записи выборки]"));
    return true;
}

void TProcessing::ResetProgress()
{
    if (!FSelection)
        return;
    // The count is taken once, before the loop. Records deleted on the way still advance the
    // position, so the gauge keeps its scale.
    if (View)
        View->SetGaugeMaximum(FSelection->RecordCount());
    FRecordNo = 0;
    if (View)
        View->SetGaugePosition(0);
    ShowRecordCounter(0);
}

void TProcessing::AdvanceProgress()
{
    ++FRecordNo;
    if (View)
        View->SetGaugePosition(FRecordNo);
    ShowRecordCounter(FRecordNo);
}

// ---- lines and counters ---------------------------------------------------------------------

void TProcessing::ShowState(const QString& text)
{
    // Handling events after each shown text repaints the window and lets a break click in while
    // the loop holds the thread.
    if (View) {
        View->ShowState(text);
        View->ProcessEvents();
    }
}

void TProcessing::ShowOperation(const QString& text)
{
    if (View) {
        View->ShowOperation(text);
        View->ProcessEvents();
    }
}

void TProcessing::ShowModifiedCounter(int n)
{
    if (View) {
        View->ShowModifiedCounter(n);
        View->ProcessEvents();
    }
}

void TProcessing::ShowNotModifiedCounter(int n)
{
    if (View) {
        View->ShowNotModifiedCounter(n);
        View->ProcessEvents();
    }
}

void TProcessing::ShowRecordCounter(int n)
{
    if (View) {
        View->ShowRecordCounter(n);
        View->ProcessEvents();
    }
}

void TProcessing::ShowBothCounters()
{
    ShowModifiedCounter(FModifiedCount);
    ShowNotModifiedCounter(FNotModifiedCount);
}

QString TProcessing::PeriodCondition() const
{
    return PeriodCondition(FBeginDate, FEndDate);
}

QString TProcessing::PeriodCondition(const QDate& begin, const QDate& end)
{
    const bool hasBegin = begin.isValid() && !IsZeroDate(begin);
    const bool hasEnd = end.isValid() && !IsZeroDate(end);
    // Dates are quoted by the condition language's one helper.
    auto quoted = [](const QDate& d) { return SqlText::Quote(FormatShortDate(d)); };
    if (hasBegin && hasEnd)
        return QStringLiteral("(DOCDATE_ >= %1) and (DOCDATE_ <= %2)").arg(quoted(begin), quoted(end));
    if (hasBegin)
        return QStringLiteral("(DOCDATE_ >= %1)").arg(quoted(begin));
    // Only this form also admits rows without a date. It has an "or" at its outer level, so a
    // caller joining it to another condition must put it in brackets.
    if (hasEnd)
        return QStringLiteral("(DOCDATE_ is null) or (DOCDATE_ <= %1)").arg(quoted(end));
    return QString();
}

bool TProcessing::CheckPeriodInTotalsRange()
{
    TAppConsole* console = AppConsole();
    if (!console)
        return false;
    auto inside = [console](const QDate& date) {
        return date.isValid() && !IsZeroDate(date) && console->CheckDateInPeriod(false, false, date, false);
    };
    if (inside(FBeginDate) && inside(FEndDate))
        return true;
    console->CheckDateInPeriod(true, true, FBeginDate.isValid() ? FBeginDate : DnZeroDate, false);
    return false;
}

// ---- one unit, one transaction ----------------------------------------------------------------

bool RunInOneTransaction(const std::function<bool()>& work, bool underPostingLock)
{
    auto* console = dynamic_cast<TAppConsoleCustom*>(DnDataContext());
    if (!console)
        return false;
    bool started = false;
    try {
        started = console->StartTransaction();
    } catch (const std::exception&) {
        return false;
    }
    if (!started)
        return false;
    // Marking the failure first makes FinishTransaction undo the work instead of committing it.
    // The suppressor lives to the end of the lambda, so it covers the finish.
    auto rollBack = [console] {
        console->MarkTransactionFailed();
        TMessagesSuppressor quiet;
        console->FinishTransaction();
    };
    // Under the posting lock the lock is taken once for the unit and held to its end (the
    // transaction's finish gives it back): the postings inside are covered by it instead of each
    // taking it anew. Held by another user's posting, the unit is refused with the lock's message.
    if (underPostingLock && !console->AcquirePostingLockForTransaction()) {
        // The transaction is already open here, so a refused lock has to close it as well.
        rollBack();
        return false;
    }
    // The earlier value is put back on every path, before the transaction finishes, so a caller
    // that had already set the flag finds it unchanged.
    const bool previous = std::exchange(console->BatchTransaction, true);
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        console->BatchTransaction = previous;
        rollBack();
        throw;
    }
    console->BatchTransaction = previous;
    if (!ok) {
        rollBack();
        return false;
    }
    return console->FinishTransaction();
}

bool DocumentKindKnown(int kindId)
{
    TDnDataSet* kinds = DocumentKinds();
    // Without the catalogue every kind counts as unknown.
    return kinds && kinds->LocateRecord(QStringLiteral("_ID_"), cds::Value(kindId), false, cds::LocateDefault);
}
