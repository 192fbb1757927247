/*
 * Serves a client data set the rows of one table from the latest date backwards, building its own
 * SELECT for each range of dates. OpenStatement finds the first and the last date with DateFrom
 * and opens the range of the last one; Fetch passes rows on and, when a range runs out, closes it
 * and has OpenEarlierWindow open the one before. FWindowFrom carries the progress between calls:
 * it is the exclusive upper bound of the next range, and null once the open range reaches back to
 * the beginning.
 */
#include "core/data/uLastRowsReader.h"

namespace {

// Counts the rows it passes on (row by row: the reader's provider gives whole rows).
class TCountingSink final : public cds::RowSink
{
public:
    explicit TCountingSink(cds::RowSink& sink) : FSink(sink) {}
    void AddRow(std::span<const cds::Value> values) override
    {
        FSink.AddRow(values);
        ++Rows;
    }
    int Rows = 0;

private:
    cds::RowSink& FSink;
};

// Keeps the first value of the first row.
class TFirstValueSink final : public cds::RowSink
{
public:
    void AddRow(std::span<const cds::Value> values) override
    {
        if (!Got && !values.empty()) {
            Value = values[0];
            Got = true;
        }
    }
    cds::Value Value;
    bool Got = false;
};

}  // namespace

TLastRowsReader::TLastRowsReader(cds::Provider& table, QString tableName, QString fields, QString condition,
                                 QString dateColumn, QString descendingOrder)
    : FTable(table)
    , FTableName(std::move(tableName))
    , FFields(std::move(fields))
    , FCondition(std::move(condition))
    , FDateColumn(std::move(dateColumn))
    , FOrder(std::move(descendingOrder))
{
}

// The selection's condition is left out of the probe, so a date found may belong to a row the list
// does not show. A window can therefore turn out empty, and Fetch goes on past it.
QDate TLastRowsReader::DateFrom(const QDate& from)
{
    const QString text = QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %1 >= ? ORDER BY %1").arg(FDateColumn, FTableName);
    if (!FTable.BindParams(text, {cds::Value(from)}))
        throw cds::Error(QStringLiteral("Хранилище не принимает параметров запроса"));
    FTable.OpenStatement(text);
    TFirstValueSink first;
    try {
        FTable.Fetch(1, first);
    } catch (...) {
        FTable.CloseStatement();
        throw;
    }
    FTable.CloseStatement();
    return first.Got && !first.Value.isNull() ? first.Value.toDate() : QDate();
}

cds::FieldDefs TLastRowsReader::OpenWindow(const QDate& from, const QDate& to, bool ordered)
{
    // The parentheses keep an OR inside the condition from escaping the date bounds joined to it
    // with AND.
    QString where = FCondition.trimmed().isEmpty() ? QString() : QLatin1Char('(') + FCondition + QLatin1Char(')');
    auto add = [&where](const QString& term) {
        where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + term;
    };
    std::vector<cds::Value> params;
    if (from.isValid()) {
        add(QLatin1Char('(') + FDateColumn + QStringLiteral(" >= ?)"));
        params.emplace_back(from);
    }
    if (to.isValid()) {
        // the earliest window takes the rows without a date too
        add(from.isValid() ? QLatin1Char('(') + FDateColumn + QStringLiteral(" < ?)")
                           : QLatin1Char('(') + FDateColumn + QStringLiteral(" < ? OR ") + FDateColumn + QStringLiteral(" IS NULL)"));
        params.emplace_back(to);
    }
    QString text = QStringLiteral("SELECT ") + FFields + QStringLiteral(" FROM ") + FTableName;
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where;
    if (ordered)
        text += QStringLiteral(" ORDER BY ") + FOrder;
    if (!FTable.BindParams(text, params) && !params.empty())
        throw cds::Error(QStringLiteral("Хранилище не принимает параметров запроса"));
    cds::FieldDefs defs = FTable.OpenStatement(text);
    FOpen = true;
    return defs;
}

cds::FieldDefs TLastRowsReader::OpenStatement(const QString& statement)
{
    Q_UNUSED(statement);
    CloseStatement();
    FDone = false;
    FSpanDays = 1;
    FFirstDate = DateFrom(QDate(1, 1, 1));
    if (!FFirstDate.isValid()) {
        // no row has a date: one window of every row
        FWindowFrom = QDate();
        return OpenWindow(QDate(), QDate(), true);
    }
    // The last date: probes through the index, each one the first date on or after a date.
    QDate last = FFirstDate, beyond = QDate(9999, 12, 31);
    while (last < beyond) {
        // Halving keeps two facts: some row has the date `last`, and no row was found after
        // `beyond`. Rounding up makes middle later than last, so each probe narrows the range:
        // between the 1st and the 10th of a month, (9 + 1) / 2 = 5 days on gives the 6th, and with
        // one day left middle is beyond itself.
        const QDate middle = last.addDays((last.daysTo(beyond) + 1) / 2);
        const QDate found = DateFrom(middle);
        if (found.isValid())
            last = found;
        else
            beyond = middle.addDays(-1);
    }
    // The first window: the last date and any later one written meanwhile.
    FWindowFrom = last;
    // The dated rows share a single date, so one window without bounds takes them and the rows
    // without a date.
    if (last <= FFirstDate) {
        FWindowFrom = QDate();
        return OpenWindow(QDate(), QDate(), true);
    }
    return OpenWindow(last, QDate(), true);
}

bool TLastRowsReader::OpenEarlierWindow(bool rest)
{
    if (!FWindowFrom.isValid())
        return false;
    const QDate to = FWindowFrom;
    // With the last date on the 31st, the next windows cover the 29th to 30th and then the 25th to
    // 28th; `to` is exclusive, so no date is read twice.
    FSpanDays *= 2;
    const QDate from = to.addDays(-FSpanDays);
    if (rest || from <= FFirstDate) {
        FWindowFrom = QDate();
        OpenWindow(QDate(), to, !rest);
    } else {
        FWindowFrom = from;
        OpenWindow(from, to, true);
    }
    return true;
}

bool TLastRowsReader::Fetch(int maxRows, cds::RowSink& sink)
{
    TCountingSink counted(sink);
    for (;;) {
        if (!FOpen)
            return false;
        // One counter spans the windows of a call: when 50 rows are asked for and the first window
        // gives 12, the next is asked for 38.
        const int wanted = maxRows < 0 ? -1 : maxRows - counted.Rows;
        const bool more = FTable.Fetch(wanted, counted);
        if (maxRows >= 0 && counted.Rows >= maxRows && more)
            return true;
        // the window is used up
        FTable.CloseStatement();
        FOpen = false;
        if (!OpenEarlierWindow(maxRows < 0)) {
            FDone = true;
            return false;
        }
        if (maxRows >= 0 && counted.Rows >= maxRows)
            return true;
    }
}

void TLastRowsReader::CloseStatement()
{
    if (FOpen)
        FTable.CloseStatement();
    FOpen = false;
    FDone = true;
    FWindowFrom = QDate();
}
