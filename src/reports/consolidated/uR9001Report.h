#pragma once
// The consolidated report of subordinate units ("REP9001"): the workbook of one reporting form
// made of the rows of the "ДИ_ВНО" documents the units sent. For every unit the posted documents
// of its latest date in the period are taken (all of them when several share that date); their
// rows are restricted to the form, the source and the chosen budget classification, the form's
// summing algorithms are computed from them, and the rows are laid out on the form's template:
// form 125 one sheet per account and КОСГУ in four parts, form 169 four sheets of debts, every
// other form section by section, as a whole or unit by unit. Nothing is written to the database.
//
// Every value of a selection reaches the database bound or as a whole number written by us; the
// classification is applied to the rows in memory.

#include "reports/consolidated/uImportedSelection.h"
#include "reports/vno/uVNOFormData.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class DnF1Book;
class TDnDataSet;

namespace Consolidated {

// The parameters of a build: the journal row of the report as it stands.
struct TReport9001Params
{
    int Form = 0, Unit = 0;
    QDate From, To;
    QString Ifin;
    bool ByUnit = false;   // "В разрезе учреждений"
    int Fkr = 0, Kcsr = 0, Kvr = 0, KosguExpense = 0, Kd = 0, KosguIncome = 0, Account = 0;
    // From the columns of a journal row ("BDATE_", "IDKOSGUR_", "ISPODR_" …).
    static TReport9001Params FromRecord(const QVariantMap& record);
};

// The form key of a form code: the four characters from its first "F" ("F125"), empty without one.
QString Report9001FormKey(const QString& code);

class TReport9001
{
public:
    explicit TReport9001(const TReport9001Params& params);
    ~TReport9001();

    TReport9001Params Params;
    QString FormKey;
    TVNOFormRow Form;
    QList<TVNOAlgorithm> Algorithms;
    std::vector<TImportedDocument> Documents;   // the documents taken, ordered by unit, date, time, number
    TImportedRows Rows;                         // their rows of the form, restricted
    std::unique_ptr<DnF1Book> Book;
    QString Executor;                           // "Исполнитель"
    QString Title;                              // the form's name and the unit's print name
    QString Error;                              // why nothing was built (empty: nothing to tell)
    QStringList Messages;                       // lines for the message list
    std::function<void(const QString&)> OnStatus;

    // Selects (or takes the given document's journal record and rows), computes and lays out;
    // false when no workbook was made.
    bool Run(TDnDataSet* docJournal = nullptr, TDnDataSet* docRows = nullptr);

    // ---- the steps, reached by tests ----
    bool LoadForm();
    bool SelectData(TDnDataSet* docJournal, TDnDataSet* docRows);
    // Whether a row stays under the classification of the parameters.
    bool RowKept(int row) const;
    void ComputeVariables();
    double AlgorithmValue(const QString& code) const;

private:
    struct TState;
    std::unique_ptr<TState> S;
    QHash<int, QString> FPrintNames;
    double F169Total = 0, F169Overdue = 0;   // "20" and "СуммаПросрЗад" of the sheet
    // Per section of form 125: its value names that are kinds of the rows' columns, with them.
    QHash<QString, QList<QPair<QString, QString>>> FMappedNames;
    QHash<QString, QString> FColumnBooks;
    mutable QSet<int> FAccounts;             // the chosen account with its sub-accounts
    mutable bool FAccountsRead = false;
    void Status(const QString& text) const;
    QString PrintName(int unit) const;
    int UnitOfDocument(int document) const;
    bool TakeGivenSets(TDnDataSet* docJournal, TDnDataSet* docRows);
    // The rows by unit (the documents of a unit together), the units in the order of their ids.
    std::vector<std::pair<int, std::vector<int>>> RowsByUnit(const std::vector<int>& rows) const;
    // Layouts.
    void BuildSectionedBook();
    void BuildF125Book();
    void BuildF169Book();
    void OutputF125Sheet(int account, int kosgu, const std::vector<int>& rows);
    void OutputF125Part(const std::vector<int>& rows, const QStringList& keys, bool withUnit, const QString& section,
                        const QStringList& debit, const QStringList& credit);
    void OutputF125GroupRow(int row, const QString& section);
    void OutputF169DebtKind(const QString& ifin, const QString& kvz);
    void OutputF169Rows(const std::vector<int>& rows, int unit);
    void OutputParamKeyGroups(const std::vector<int>& rows, const QString& section, const QStringList& valueNames);
    void OutputLine(int row, const QString& section, const QStringList& valueNames);
    // The rows ordered by the columns (stable), and the key of a row over them.
    std::vector<int> Ordered(std::vector<int> rows, const QStringList& columns) const;
    QString RowKey(int row, const QStringList& columns, bool withUnit) const;
    QString Code(const QString& bookKey, int id) const;
    QString Descr(const QString& bookKey, int id) const;
    QString AccountNumber(int account, int kosgu) const;
};

}  // namespace Consolidated
