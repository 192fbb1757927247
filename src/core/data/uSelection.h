#pragma once
// Preparing the selection of a data set: the automatic restrictions added to its condition and
// the statement (database storage) or client filter ("CDS" storage) made from it.

#include <QDate>
#include <QString>

#include <vector>

#include "platform/cds/uCdsTypes.h"

struct TSelectionState
{
    QString TableKey;
    QString TableName;       // physical name
    QString StorageKind;     // "DBF", "INTERBASE" or "CDS"
    QString FieldList = QStringLiteral("*");
    QString OrderColumns;
    QString GroupColumns;    // database storage: the statement's GROUP BY
    QString Condition;       // the stored selection condition; prepared in place
    QString AggregateCondition;
    QString Filter;          // the stored client filter
    int ConnectId = -1;
    bool PerUser = false;
};

struct TSelectionEnv
{
    bool Restrictions = true;   // the console's no-restrictions switch is off
    bool BudgetMode = false;
    QString IsBT, IsBU, IsAU;   // general options "_ISBT_", "_ISBU_", "_ISAU_"
    QDate BeginDate, EndDate;   // the user's journal period; a null or zero date is unset
    int UserId = 0;
};

// A term of a condition whose value a database storage may bind: Literal ("(ID_=5)") and Bound
// ("(ID_=?)") select the same rows.
struct TBoundTerm
{
    QString Literal;
    QString Bound;
    cds::Value Value;
};

struct TSelectionResult
{
    QString Statement;     // database storage
    QString ClientFilter;  // "CDS" storage
    bool Filtered = false;
    // The owner's term the preparation added ("(connect_ = 5)"), so that the rows of one owner and
    // of another are read by one statement with the owner bound; its literal empty when none.
    TBoundTerm ConnectTerm;
};

namespace Selection {
// The ISBUDJET_ value of the rows a book of the key shows in the accounting mode given (budget
// or ordinary): operations carry 1 in budget mode, entry books the other way round; empty for a
// book whose rows are not restricted by the mode.
QString ModeFlag(const QString& key, bool budgetMode);
// Adds the restrictions to state.Condition and builds the statement or the filter.
TSelectionResult Prepare(TSelectionState& state, const TSelectionEnv& env);
// The client filter of SetFilter: the stored filter itself for database storage; the condition
// joined with the stored filter for "CDS" storage.
QString ClientFilter(const TSelectionState& state, const QString& joiner);
// The statement with every occurrence of a term's literal outside quoted texts ('…' or "…")
// replaced by the term's bound form, and in *params the terms' values in the order of their
// markers. The statement unchanged (and *params empty) when no term occurs; *used (when given)
// keeps the terms that occur.
QString BindTerms(const QString& statement, const std::vector<TBoundTerm>& terms, std::vector<cds::Value>* params,
                  std::vector<TBoundTerm>* used = nullptr);
// "(<text>)" appended to a condition with " <joiner> " when the condition is not blank.
QString AppendCondition(const QString& condition, const QString& text, const QString& joiner);
}
