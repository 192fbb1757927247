#pragma once
// What the budget report forms share over the chart and the classification books: the accounts a
// list of codes stands for (each code with every account below it; codes with a leading blank or a
// Cyrillic "А" as the chart writes them), the codes missing from the chart named in the main
// window's message list, the id of a document kind, the printed code of a budget classification
// code and its class, and the analytic level of an account kept once per run.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TCustomReportForm;
class TDnDataSet;

struct TBudgetAccountList
{
    QSet<int> Ids;
    QStringList Missing;   // the codes the chart lacks
    bool Contains(int id) const { return id != 0 && Ids.contains(id); }
};

// The accounts of the codes.
TBudgetAccountList BudgetAccountList(const QStringList& codes);
// Names every missing code of the lists in the main window's message list, under the report's
// title; true when none is missing.
bool SayMissingAccounts(const QString& title, const QList<const TBudgetAccountList*>& lists);
// "(IDACC_ in (<ids>))" over the lists joined; a condition that selects nothing when all are empty.
QString AccountsCondition(const QList<const TBudgetAccountList*>& lists);
// The id of a document kind in the catalogue of document kinds; 0 when there is none.
int DocumentKindIdOf(const QString& kind);
// The rows of the classification books a run reads, each book read once: codes and classes by id.
class TBookCodes
{
public:
    // The code of a row of the book ("СПРАВОЧНИК.КОСГУ", ...); empty when not found.
    QString Code(const QString& book, int id);
    // The id of the row of the book with the code; 0 when none.
    int IdByCode(const QString& book, const QString& code);
    // The code of a budget classification code as printed: every blank and ";" as ", "; empty
    // when the code is not in the book.
    QString PrintedKbkCode(int kbkId);
    // The class of a budget classification code (0 expenses, 1 incomes, 2 and 3 sources of
    // financing the deficit); -1 when the code is not in the book.
    int KbkClass(int kbkId);
    // The row is in the book.
    bool Contains(const QString& book, int id) { return id != 0 && Book(book).Codes.contains(id); }
    // The parts of a budget classification code: its chief manager ("СПРАВОЧНИК.ППП"), section
    // ("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"), target article ("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ") and kind of expenses
    // ("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), and its additional code.
    struct TKbkParts
    {
        int Ppp = 0, Section = 0, Article = 0, ExpenseKind = 0;
        QString ExtraCode;
    };
    TKbkParts KbkParts(int kbkId) { return Book(QStringLiteral("СПРАВОЧНИК.КБК")).Parts.value(kbkId); }

private:
    struct TBook
    {
        QHash<int, QString> Codes;
        QHash<QString, int> Ids;
        QHash<int, int> Classes;
        QHash<int, TKbkParts> Parts;
    };
    QHash<QString, TBook> FBooks;
    const TBook& Book(const QString& key);
};

// Adds an amount to a column of the estimate's row (type, code, КОСГУ) of a table indexed by
// them, the row inserted with its amount columns at 0 when missing; kept to kopecks.
void AddToEstimateRow(TDnDataSet& t, int type, int kbk, int kosgu, const QString& column, double amount, const QStringList& amountColumns);

// The analytic level (1..5) of an account whose analytic is a book, asked once per pair.
class TAnalyticLevels
{
public:
    explicit TAnalyticLevels(TCustomReportForm& form) : FForm(form) {}
    int Of(int accountId, int bookId);

private:
    TCustomReportForm& FForm;
    QHash<qint64, int> FLevels;
};

namespace cds {
class ClientDataSet;
}
// A column of the current row of a set of entries or totals rows: an id (0 when the set has no
// such column), an amount in roubles.
int EntryIdOf(const cds::ClientDataSet* entries, const QString& column);
double EntryAmountOf(const cds::ClientDataSet* entries, const QString& column);
// An amount kept to kopecks.
double KopeckRounded(double value);
class TTotalsChart;
// The analytic level (1..5) of an account of the chart whose analytic is the book of that catalogue
// id; 0 when it has none, the id is 0 or the account is not in the chart.
int ChartAnalyticLevel(TTotalsChart& chart, int accountId, int bookId);

// A column of the current row of a set read by a form's run, by its field key ("_IDKAG_"): an id
// (0 when empty), a trimmed text, an amount; and the whole percent of `done` of `total` (100 when
// there is nothing to do).
namespace BudgetRow {
int IntOf(TDnDataSet& set, const char* key);
QString TextOf(TDnDataSet& set, const char* key);
double AmountOf(TDnDataSet& set, const char* key);
int Percent(int done, int total);
}  // namespace BudgetRow
