#pragma once
// The month-close engine: the ordered steps of one kind of closing and what all steps share. A run
// is prepared for the legal entity and the month of a month-close document: the working
// bookkeeping totals of that month are calculated, and every entry a step makes becomes a row of
// the document (posted later like any document) and, as a rule, is applied at once to the working
// totals and to the working copy of the month's entries, so that later steps see earlier ones.
// Nothing the engine computes is written to the database; only the document's rows change, and
// they are saved by the document's own "Записать" or "Провести".

#include "platform/cds/uClientDataSet.h"

#include <QAction>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>

class TBookkeepingTotals;
class TDocument;
class TDnDataSet;

// Keeps the filter and the current record of a row set and gives them back at the end (an
// exception included); meanwhile the set shows every row.
class TAllRowsShown
{
public:
    explicit TAllRowsShown(cds::ClientDataSet* rows);
    ~TAllRowsShown();
    TAllRowsShown(const TAllRowsShown&) = delete;
    TAllRowsShown& operator=(const TAllRowsShown&) = delete;

private:
    cds::ClientDataSet* FRows;
    QString FFilter;
    bool FFiltered;
    cds::Bookmark FMark;
};

class TCustomMonthClose : public QObject
{
    Q_OBJECT
public:
    // kindKey: the kind of closing ("ЗАКРЫТИЕ_МЕСЯЦА_ХР_БУ"); name: the object name ("MCHRBU").
    TCustomMonthClose(QObject* owner, const QString& kindKey, const QString& name, const QString& caption);
    ~TCustomMonthClose() override;

    QString KindKey;
    QString Caption;
    // The steps in their order: QActions named "cmdAction<n>", the caption the step's name. A step
    // whose action is disabled is listed but cannot be chosen.
    QObject* ctActionList = nullptr;
    QList<QAction*> Steps() const { return FSteps; }
    bool StepChoosable(int index) const;
    // The step that cannot run together with a step (both do the same by different rules); -1
    // when there is none.
    virtual int ExclusiveStep(int index) const
    {
        Q_UNUSED(index);
        return -1;
    }

    TBookkeepingTotals* Totals = nullptr;
    int LegalEntityId = 0;
    TDocument* Document = nullptr;
    bool IsPbu18 = false;
    // The legal entity has activity under the imputed-income tax (its option _ISRNOENVD_).
    bool IsEnvd = false;
    // The share of common expenses that falls on activity under the imputed-income tax, between
    // 0 and 1; below 0: not known yet (the step that needs it computes it).
    double EnvdFactor = 0;

    // The ids of the accounts the kind's steps use; called at the start of every run.
    virtual void LoadAccounts() {}
    // Prepares a run for the document: the accounts, the legal entity and its options, the
    // working totals of the month of the document date. False with the reason in `error` (a
    // document without legal entity or date).
    bool Prepare(TDocument* document, QString* error);
    // What a kind takes from the list of chosen steps before they run (indexes counted from 0).
    virtual void TakeStepOptions(const QList<int>& chosen) { Q_UNUSED(chosen); }
    // Runs the chosen steps that can be chosen, in list order; `progress` hears the caption of each
    // with its place among the chosen items. A step that fails takes out every row this run has
    // added and the run stops: false with a message that names the step.
    using TProgress = std::function<void(const QString& caption, int number, int count)>;
    bool RunSteps(const QList<int>& chosen, QString* error, const TProgress& progress = {});
    // The caption of the step running now (empty between runs).
    QString CurrentStep() const { return FCurrentStep; }

    // Appends a row to the document: debit and credit are the account id followed by up to five
    // analytics (empty or account 0: that side stays empty); the amount is rounded to kopecks.
    // With applyToTotals the rounded amount also goes into the working totals (folded by the
    // account's activity) and the working copy of the month's entries. True only when applied.
    bool AddEntry(const QList<int>& debit, const QList<int>& credit, double sum, const QString& descr,
                  bool applyToTotals, int idDocPrnt = 0, int idUA = 0, int idGrid = 0,
                  const QString& vidUchBS = QString(), const QString& vidUchKS = QString());
    // The part of an amount spread over bDate..eDate that falls into the closing month (the
    // totals' period), in kopecks: kind 1 by days, 2 not spread (0), any other by months. The
    // shares of all months of the spreading add up to the amount exactly; none is more than it.
    double MonthShare(int kind, const QDate& bDate, const QDate& eDate, double sum) const;
    // The id of the element "Не определено" of a reference book, made (with a code of zeros) when
    // the book has none.
    int UndefinedElementId(const QString& tableKey, int codeLen);
    // The share of revenue from activity under the imputed-income tax in the totals' period: 1
    // when there is no other revenue, 0 when there is none of it. idAnl1 0: any first analytic.
    static double CalcEnvdFactor(TBookkeepingTotals* totals, int idAnl1);

    // An element of the deferred-expenses book as the write-off steps read it: the kind of
    // spreading, its period and amount, the write-off account and its analytics (up to the last
    // one given).
    struct TDeferredExpense
    {
        int Kind = 0;
        QDate From, To;
        double Sum = 0;
        int Account = 0;
        QList<int> Analytics;
        // The expense account and analytics in tax accounting.
        int TaxAccount = 0;
        QList<int> TaxAnalytics;
        QString Name;
    };
    // The elements of "СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ" by id; fails when the book does not open.
    static QHash<int, TDeferredExpense> DeferredExpenses();

protected:
    // Looks the codes up in the chart as it stores them (" 90.09", "У07.01") into `ids`: a code
    // the chart lacks gets 0.
    static void LookUpAccounts(QHash<QString, int>& ids, std::initializer_list<const char*> codes);
    // Adds a step; a step without handler is listed but cannot be chosen.
    QAction* AddStep(const QString& caption, const std::function<void()>& handler);
    // Tells the message list that an entry of the running step was not made because the chart
    // has no account of the code.
    void ReportMissingAccount(const QString& code);
    // A line in the main window's message list.
    void Report(const QString& line);

private:
    QList<QAction*> FSteps;
    std::map<QAction*, std::function<void()>> FHandlers;
    QString FCurrentStep;
    // The working totals rows by account, analytics, legal entity, department and kind.
    QHash<QString, qint64> FRowIndex;
    bool FRowIndexReady = false;
    qint64 FNextRowId = 0;
    void ApplySide(const QList<int>& side, double amount, int idUA, const QString& kind, bool debit);
    void IndexTotalsRows();
};
