#pragma once
// What the cost documents share when they read the books, the chart and their extra tables: a book
// read once and looked up by id, the columns of a row read by name, an extra table emptied, the
// indirect sibling of a tax-accounting account of direct costs, and the status-line progress.

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

#include "core/data/uDnDataSet.h"

class TAccount;
class TTotalsChart;

namespace CostTables {

// "_<column>_" of the current row as an id (0 for none), a number or trimmed text.
int IdIn(TDnDataSet* set, const QString& column);
double NumIn(TDnDataSet* set, const QString& column);
QString TextIn(TDnDataSet* set, const QString& column);

// "((<column> in (…)) or …)": the ids in lists of at most a thousand (none: a condition no row meets).
QString IdsCondition(const QString& column, const QSet<int>& ids);

// An amount rounded to kopecks; an amount as the messages write it ("1 234.50").
double Round2(double value);
QString AmountText(double value);

// Deletes every row of an extra table, whatever its filter.
void EmptyTable(TDnDataSet* set);

// "<caption>N%" of row `number` of `count` through `progress` (nothing when it is not set).
void ShowProgress(const std::function<void(const QString&)>& progress, const QString& caption, int number, int count);

// A tax-accounting account of direct costs (its name holds "ПРЯМЫЕ") is read together with its
// sibling whose name begins with "косвенные": the sibling's id (0: none) and, in `readAccount`,
// the account to read (their parent when the sibling is found, else the account itself).
int IndirectSibling(const TAccount& account, TTotalsChart& chart, int accountId, int& readAccount);

}  // namespace CostTables

// A book read once, by id: the flags and links the cost documents ask of its elements.
class TCostBook
{
public:
    explicit TCostBook(const QString& key, const QString& condition = QString());
    bool Has(int id) const { return FRows.contains(id); }
    cds::Value Value(int id, const char* column);
    TDnDataSet& Set() { return FSet; }

private:
    TDnDataSet FSet;
    QHash<int, qint64> FRows;
};
