#pragma once
// The analysis of an indirect-cost allocation document ("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ"): what is
// to be allocated (the month's turnover of the rule's indirect-cost account, kept apart by the
// rule's dimensions) into the amounts table "ДОК.ДОПДОП." + kind, and over what (the turnover or
// natural lines of the rule's base) into the base table "ДОК.ДОП." + kind; the link between an
// amounts row and its base rows; the transport-cost factor of the month.
//
// The analysis works on the document's in-memory extra tables; they are stored with the document
// by its own writing. The tables, the link and the totals of the analysis serve every cost
// document that shows them (the work-in-progress document reuses the page and its grids).

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/cds/uCdsTypes.h"

class TAccount;
class TBookkeepingTotals;
class TDnDataSet;
class TDocument;

// An element of the allocation rules' book ("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ"), read as it is stored.
class TAllocationRule
{
public:
    bool Load(int ruleId);
    int Id = 0;
    QString Description;
    bool Flag(const char* key) const;   // "1" is set
    int IdOf(const char* key) const;
    QString Text(const char* key) const;
    // The expense-kind groups of the rule's filter as whole numbers; false with the offending text
    // in `bad` when the list holds anything else.
    bool ExpenseGroups(QList<int>& ids, QString& bad) const;

private:
    QHash<QString, cds::Value> FValues;
};

// One row of the amounts table.
struct TCostSumRow
{
    int Kbk = 0, Podr = 0, Kosgu = 0, Spz = 0, Gvr = 0;
    QString VidUch, SpzDescr;
    double SumKz = 0;
    bool HasSum = true;   // false: an empty row of the linking completion
};

// One row of the base table.
struct TCostBaseRow
{
    int Kbk = 0, Podr = 0, VNom = 0, Nom = 0, Sz = 0, PodrDop = 0, AccDt = 0;
    double SumBaza = 0, SumEnvd = 0, Koeff = 0, SumKz = 0, SumKzEnvd = 0;
};

// The totals the form shows for "Сумма по выборке" and "Итоги анализа".
struct TCostAnalysisTotals
{
    double ToAllocate = 0, Base = 0, BaseEnvd = 0, Coefficients = 0, Distributed = 0, DistributedEnvd = 0;
    // The eight lines of the totals dialog.
    QStringList Lines() const;
};

class TIndirectCostAnalysis : public QObject
{
    Q_OBJECT
public:
    explicit TIndirectCostAnalysis(TDocument* document, QObject* owner = nullptr);
    ~TIndirectCostAnalysis() override;

    TDocument* Document = nullptr;
    TAllocationRule Rule;
    // The status line's progress ("<caption>N%"), when set.
    std::function<void(const QString&)> Progress;

    // The base table ("ДОК.ДОП.") and the amounts table ("ДОК.ДОПДОП.") of the document.
    TDnDataSet* BaseTable() const;
    TDnDataSet* SumTable() const;

    // Reads the rule of the header and the indirect-cost positions. False with the reason in
    // `error`: no rule, a rule without indirect-cost account, a document without legal entity or
    // date, a filter of expense-kind groups that is not a list of numbers.
    bool PrepareAnalysis(QString* error);
    // The whole analysis (after PrepareAnalysis): amounts, base, the transport-cost factor into the
    // header when the rule asks for it.
    bool Run(QString* error);
    void CollectCostsToAllocate();
    void CollectAllocationBase();
    double TransportCostFactor();
    // Filters the base table to the rows linked to the current amounts row (showAll: clears it).
    void FilterBaseBySumRow(bool showAll);
    // The filter text that links an amounts row to its base rows (empty: all rows).
    QString LinkFilter(const TCostSumRow& row) const;
    bool Linked(const TCostSumRow& sum, const TCostBaseRow& base) const;
    // What links an amounts row to its base rows besides the КБК (an amounts row without КБК takes
    // the rows of every КБК): nothing (every row linked), the cost item, the department, or the КБК
    // alone; and the value of a row that must be equal on both sides (0 when the КБК alone links).
    enum class TLinkBy { All, CostItem, Department, Kbk };
    TLinkBy LinkBy() const;
    static int LinkKey(TLinkBy by, const TCostSumRow& sum);
    static int LinkKey(TLinkBy by, const TCostBaseRow& base);

    // The cost-item position of an account and its book: the first of the cost-item books the
    // account has; 0 and empty when none.
    static int CostItemSubcontoIndex(const TAccount& account, QString& bookKey);

    // The tables as rows (all rows, whatever the filter) and written back in place of their rows.
    QList<TCostSumRow> SumRows() const;
    QList<TCostBaseRow> BaseRows() const;
    void WriteSumRows(const QList<TCostSumRow>& rows);
    void WriteBaseRows(const QList<TCostBaseRow>& rows);
    static TCostSumRow SumRowOf(TDnDataSet* set);
    static TCostBaseRow BaseRowOf(TDnDataSet* set);

    // "Сумма по выборке" (the current amounts row and the base rows shown) or "Итоги анализа"
    // (every row of both tables).
    TCostAnalysisTotals CountTotals(bool all);

    // Positions on the indirect-cost account (0: the account has no such analytic).
    int PosKbk = 0, PosKosgu = 0, PosPodr = 0, PosVNom = 0, PosSpz = 0, PosGvr = 0;
    QString SpzBook;
    int LegalEntity = 0, DocumentId = 0;
    QDate DocDate;
    QString IFin;
    bool Budget = false;

    // The period's working totals (created on first use).
    TBookkeepingTotals* Totals();
    // The posted entries of the month of the document (legal entity and source of finance).
    TDnDataSet* MonthEntries();

private:
    std::unique_ptr<TAccount> FAccount;
    TBookkeepingTotals* FTotals = nullptr;
    QList<int> FExpenseGroups;
    void SetProgress(const QString& caption, int number, int count);
    void SpreadBaseByDepartments(QList<TCostBaseRow>& base);
};

// The element ids of a book that a chosen value stands for: the element itself, or every element
// under a group (none when the group is empty).
QSet<int> ElementsOfChoice(const QString& bookKey, int id);
