#pragma once
// The calculation of one filled reporting form: the totals of the journal row's
// period, the turnovers of its posted entries, the variables (one value or
// detail rows per key), the algorithms, once per destination account. Nothing
// here shows a window: the caller hands each pass to the workbook output
// through OnPass.

#include "reports/vno/uVNOBooks.h"
#include "reports/vno/uVNOFormData.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// A detail row of a sectioned variable: section, variable and the twelve detail
// dimensions (account, analytics 1-5, correspondent account, its analytics 1-5;
// 0 = not detailed).
struct TVNODetailRow
{
    int NumSect = 0, IdVar = 0;
    std::array<int, 12> Dim{};
    std::array<QString, 12> Codes; // account, analytics, correspondent account, its analytics
    std::array<QString, 10> Descr; // analytics 1-5, correspondent analytics 1-5
    TMoney Sum = 0;
    bool Hidden = false;
    // "[code][code]…" of the twelve codes: rows of different variables with equal
    // texts make one output line.
    QString KeyText() const;
};

// One posted entry as the turnover pass reads it.
struct TVNOEntry
{
    QDate Date;
    std::array<int, 2> Acc{}; // 0 debit, 1 credit
    std::array<std::array<int, 5>, 2> Anl{};
    TMoney Sum = 0, SumCur = 0;
    int Url = 0, Ua = 0, Kosgu = 0;
};

class TVNOCalculation
{
public:
    TVNOCalculation();
    ~TVNOCalculation();

    // ---- what a run computes ----
    TVNOFormRow Form;
    TVNOJournalRow Journal;
    QList<TVNOVariable> Variables;   // by code
    QList<TVNOAlgorithm> Algorithms; // by order, then code
    bool BudgetMode = false;
    // The form kind: characters 7 to 9 of the code ("R" added for a hand-filled
    // form) unless the caller set one.
    QString FormKind;

    // ---- state of a run ----
    bool Cancelled = false;
    QString Error;           // why the run stopped ("Процесс прерван пользователем!" when
                             // cancelled)
    QStringList Messages;    // lines for the message list (skipped destination codes …)
    QString ExcludedSources; // ";"-terminated sources a composite source leaves out
    QString DestCode, DestDescr;
    int DestId = 0;
    bool MoreAccounts = false;
    std::map<std::array<int, 14>, TVNODetailRow> Details;
    QStringList DetailSections;
    std::array<QString, 4> KbkClassLists; // ids of the budget classification by class
    bool KbkClassListsLoaded = false;

    // Called after the values of a pass are computed (ordinal 0 for a single
    // pass, 1, 2, … for the destination accounts from the last); false stops the
    // run.
    std::function<bool(int ordinal)> OnPass;
    // Progress texts ("Расчет переменных - 40%"); the caller lets window messages
    // through here.
    std::function<void(const QString&)> OnStatus;
    // Messages of the evaluator and of invalid settings (the caller shows them).
    std::function<void(const QString&)> OnMessage;

    // Reads the journal row and its form; false with Error ("Ошибка доступа к
    // отчету!") when the row is gone.
    bool Load(int journalRowId);
    // Computes every pass; false when the run stopped (Error says why).
    bool Run();

    // ---- pieces of a run (reached by the algorithms and the output) ----
    TBookkeepingTotals& Totals() { return *FTotals; }
    TVNOBooks& Books() { return FBooks; }
    TVNOVariable* VariableByCode(const QString& code);
    TVNOAlgorithm* AlgorithmByCode(const QString& code);
    QString SectionName(int number) const;
    int SubstituteTemplateAccount(int accountId) const;
    // The value of a variable from the totals (0 for a sectioned one, whose rows
    // go to Details).
    TMoney CalculateBalanceVariable(const TVNOVariable& v);
    // The element accounts a totals variable takes.
    QList<int> CollectVariableAccounts(const TVNOVariable& v);
    bool IsFinanceSourceAllowed(const QString& code, const TVNOVariable& v) const;
    QString MergeFinanceExclusions(const QString& own) const;
    bool MatchesCodeList(int kosguId, const QString& list, bool exclude);
    bool IsKbkClassAllowed(int elementId, const QString& classText);
    void RegisterDetailSection(int number);
    void AddDetailRow(int section, const TVNOVariable& v, int accountId, const std::array<int, 12>& dim, TMoney amount);
    // The turnovers of the entry variables over the shifted periods.
    bool CalculatePeriodTurnovers();
    // Entries of one period with the variables of one shift.
    void CalculateEntryTurnovers(const std::vector<const TVNOEntry*>& entries, int shift);
    // The source filter of the totals and entries (empty for composite and
    // non-budget books).
    QString SourceFilter() const;

private:
    struct TTotalsRow
    {
        int Acc = 0;
        std::array<int, 5> Anl{};
        int Url = 0, Ua = 0;
        std::array<TMoney, 6> Money{}; // opening dt, ct, closing dt, ct, turnover dt, ct
    };
    // The conditions of one side of an entry, built once per variable and side.
    struct TSideFilter
    {
        bool Counted = false;
        QSet<int> Own; // own-side accounts
        bool OwnExclude = false;
        std::array<QSet<int>, 5> OwnAnl;
        std::array<bool, 5> OwnAnlSet{}, OwnAnlExclude{};
        bool CorrSet = false, CorrExclude = false;
        QSet<int> Corr;
        std::array<QSet<int>, 5> CorrAnl;
        std::array<bool, 5> CorrAnlSet{};
        bool NoCorr = false;
        QSet<int> KbkExcluded;
        bool KbkOnCorr = false;
        int Url = 0, Ua = 0, Kosgu = 0;
    };

    std::unique_ptr<TBookkeepingTotals> FTotals;
    TVNOBooks FBooks;
    std::vector<TTotalsRow> FTotalsRows;
    QHash<int, QList<int>> FTotalsByAcc;
    std::vector<TVNOEntry> FEntries;
    QDate FStart, FEnd;
    bool FInvalid = false;

    bool Status(const QString& caption, int counter, int total);
    bool PrepareTotals(bool needTotals);
    bool ReadEntries();
    bool CalculateFormValues(int ordinal);
    void ResetPass();
    void LoadKbkClassLists();
    QString AccountCode(int id) const;
    QString AccountFinance(int id) const;
    // The set for a list of account or KOSGU codes (groups expanded), or one
    // account expanded.
    bool AccountListSet(const QString& bookKey, int accountId, bool additional, bool exclude, const QString& codes,
                        const TVNOVariable& v, QSet<int>& ids, bool& excludeResult);
    bool BudgetFinanceAllows(int accountId, const TVNOVariable& v, bool additional) const;
    // Analytic filter "+COLUMN_ in(1,2)" / "-COLUMN_ in(…)" of level n of an
    // account; false for an invalid text (the run stops).
    bool DopAnlSet(const TVNOVariable& v, int accountId, int n, QSet<int>& ids, bool& exclude, bool& set);
    TSideFilter BuildSideFilter(const TVNOVariable& v, bool additional);
    bool Matches(const TSideFilter& f, const TVNOEntry& e, int side) const;
    const TVNOBook* AnalyticBook(int accountId, int n);
};

// Codes of a ";"-terminated list (fields without their blanks, empty ones
// dropped).
QStringList VNOCodeList(const QString& list);
