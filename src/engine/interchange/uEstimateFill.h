#pragma once
// The estimate ("ДИ_ФР_СМЕТА") filled from the bookkeeping totals: the closing debit balances of
// the expense account 401.20 from 1 January of the document's year to the end of its month, one
// document row per six classification values (ППП, ФКР, КЦСР, КВР from the row's budget code;
// КОСГУ; the КОСГУ detail), the extra-budgetary accounts ("ВБ") into SUMVB_, the others into SUM_.
// Codes of the income and financing classifications and КОСГУ of the income group "100" add
// nothing. Sums are added in fixed point; the rows are changed in memory, the caller writes.

#include <QString>
#include <QHash>
#include <QStringList>

#include <functional>

class QDate;
class QObject;
class TDocument;

namespace Interchange {

struct TEstimateFillResult
{
    bool Ok = false;
    QString Error;
    // Totals rows left out because their budget code is empty or not in the book.
    QStringList Skipped;
    int RowsAdded = 0, RowsChanged = 0;
};

// The columns of a whole book, by element id (values as trimmed text).
QHash<int, QHash<QString, QString>> ReadBookColumns(const QString& tableKey, const QStringList& columns);

// The first element (by id) whose column has the value, 0 when none; `count` the number of such.
int FirstIdWith(const QHash<int, QHash<QString, QString>>& book, const QString& column, const QString& value, int* count = nullptr);

// The date of a document to be filled from the books; the refusal, empty when the date is there.
QString FillDateOf(TDocument* document, QDate& date);

// Fills the rows of the estimate; progress(done, count) after each totals row.
TEstimateFillResult FillEstimateFromTotals(TDocument* document, QObject* owner,
                                           const std::function<void(int done, int count)>& progress = {});

}  // namespace Interchange
