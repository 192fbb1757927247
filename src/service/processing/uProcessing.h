#pragma once
// The run of a batch processing, without a screen: up to five stages run in a fixed order
// (prepare; per stage open and run; finish on every way out), a stage being by default a loop over
// one selection that hands every record to the record operation and writes the selection's
// changes in batches. The processing windows show it through a view (progress, counters, lines)
// and add their controls; the business work lives in the descendants' operations.
//
// One unit of work is one transaction: a descendant's record operation commits or rolls back what
// it changed before it returns, so a break or a failure between two records leaves every unit
// either as it was or fully processed.

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDnDataSet;

// What a run shows while it goes; the window implements it, a run without a screen keeps none.
class TProcessingView
{
public:
    virtual ~TProcessingView() = default;
    virtual void ShowOperation(const QString& text) = 0;
    virtual void ShowState(const QString& text) = 0;
    virtual void ShowModifiedCounter(int n) = 0;
    virtual void ShowNotModifiedCounter(int n) = 0;
    virtual void ShowRecordCounter(int n) = 0;
    virtual void SetGaugeMaximum(int n) = 0;
    virtual void SetGaugePosition(int n) = 0;
    // Ticks (or unticks) the item of a stage.
    virtual void TickStage(int stage, bool ticked) = 0;
    // Lets the application handle what waits (repaint, the break button).
    virtual void ProcessEvents() = 0;
    // A run begins (true) or has ended (false): the commands that depend on it follow.
    virtual void RunStateChanged(bool running) = 0;
};

enum class TProcessingOutcome { Done, Broken, Failed };

class TProcessing : public QObject
{
    Q_OBJECT
public:
    explicit TProcessing(QObject* owner = nullptr);
    ~TProcessing() override;

    // The stage names, one item of the window's check list each (at most five).
    QStringList Stages;
    TProcessingView* View = nullptr;

    // ---- state of the run ----
    int FStage = 0;
    QDate FBeginDate;   // null: not given
    QDate FEndDate;
    TDnDataSet* FSelection = nullptr;   // not owned
    int FRecordNo = 0;
    bool FRunning = false;
    int FModifiedCount = 0;
    int FNotModifiedCount = 0;
    bool FBreak = false;
    TProcessingOutcome LastOutcome = TProcessingOutcome::Done;

    // The whole run in its fixed order; the ending message ("Обработка выполнена!", "Процесс
    // прерван пользователем!" or "Ошибка в ходе обработки!", captioned "Обработка") is shown
    // before Finish. An exception of a stage ends the run as failed (or broken) and then goes on
    // to the caller. A call during a run returns at once (Failed, nothing done).
    TProcessingOutcome Run();
    // The break request: the current unit is finished, then the run stops.
    void RequestBreak() { FBreak = true; }
    static QString OutcomeText(TProcessingOutcome outcome);
    // The message that ends a run, and its caption (the frame's by default).
    virtual QString EndingText(TProcessingOutcome outcome) const { return OutcomeText(outcome); }
    virtual QString EndingCaption() const { return QStringLiteral("Обработка"); }

    // ---- services for the descendants ----
    void ShowState(const QString& text);
    void ShowOperation(const QString& text);
    void ShowModifiedCounter(int n);
    void ShowNotModifiedCounter(int n);
    void ShowRecordCounter(int n);
    // The condition of the period on DOCDATE_ (dates in the short date format), empty without dates.
    QString PeriodCondition() const;
    static QString PeriodCondition(const QDate& begin, const QDate& end);
    // Both dates of the period inside the range of the bookkeeping totals (a date not given counts
    // as outside); otherwise the range message, titled "Контроль", and false.
    bool CheckPeriodInTotalsRange();
    void ResetProgress();
    void AdvanceProgress();
    // Writes the selection's changes when more than 30 wait; false when the writing failed.
    bool FlushChanges();
    // The number of pending changes above which FlushChanges writes.
    static constexpr int kPendingChangesLimit = 30;

    // ---- virtual operations ----
    virtual bool Prepare();
    virtual bool Finish();
    virtual bool OpenStage(int stage);
    virtual bool OpenStage0() { return true; }
    virtual bool OpenStage1() { return true; }
    virtual bool OpenStage2() { return true; }
    virtual bool OpenStage3() { return true; }
    virtual bool OpenStage4() { return true; }
    virtual bool RunStage(int stage);
    virtual bool RunStage0() { return ProcessSelection(0); }
    virtual bool RunStage1() { return ProcessSelection(1); }
    virtual bool RunStage2() { return ProcessSelection(2); }
    virtual bool RunStage3() { return ProcessSelection(3); }
    virtual bool RunStage4() { return ProcessSelection(4); }
    // The record loop over the selection.
    virtual bool ProcessSelection(int stage);
    // The record operation: the result is the stay flag (true after the current record was
    // deleted physically, the cursor already on the next one); stop ends the loop with failure.
    virtual bool ProcessRecord(int stage, bool& stop);
    virtual bool ProcessRecord0(bool& stop);
    virtual bool ProcessRecord1(bool& stop);
    virtual bool ProcessRecord2(bool& stop);
    virtual bool ProcessRecord3(bool& stop);
    virtual bool ProcessRecord4(bool& stop);
    virtual bool BeforeLoop(int stage);
    virtual bool BeforeLoop0() { return true; }
    virtual bool BeforeLoop1() { return true; }
    virtual bool BeforeLoop2() { return true; }
    virtual bool BeforeLoop3() { return true; }
    virtual bool BeforeLoop4() { return true; }
    virtual bool AfterLoop(int stage);
    virtual bool AfterLoop0() { return true; }
    virtual bool AfterLoop1() { return true; }
    virtual bool AfterLoop2() { return true; }
    virtual bool AfterLoop3() { return true; }
    virtual bool AfterLoop4() { return true; }

private:
    bool RunStages();
    void ShowBothCounters();
};

// Runs `work` as one unit in one transaction of the console: the savings and postings made inside
// join it (the documents' postings with their nested flag), it is committed when `work` gives true
// and rolled back quietly otherwise or when `work` throws (the exception then goes on). False when
// the transaction could not be started, `work` failed or the commit was refused. Under the posting
// lock, the lock is taken with the transaction and given back at its end (refused, after the
// lock's message, when another user's posting holds it); the postings inside then take it no more.
bool RunInOneTransaction(const std::function<bool()>& work, bool underPostingLock = false);

// Whether the catalogue of document kinds knows the kind (a document of an unknown kind cannot be
// opened; the processings then say so themselves, without the engine's message about it).
bool DocumentKindKnown(int kindId);
