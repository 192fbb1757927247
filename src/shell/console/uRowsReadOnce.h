#pragma once
// The rows of books read by id (as texts by column name) and the time of one printed form, in
// which each row is read once.

#include <QString>

#include <map>

// The row of a book by id, as texts by column name ("CODE_"); empty when the id names no row.
// While a TRowsReadOnce lives, each row is read from the database once and given again after.
std::map<QString, QString> ReferenceRowById(const QString& tableKey, int id);

// The time of one printed form: a form names the same rows of books over and over (the currency
// of every amount in words, a bank or a counterparty on every line) and writes none of them, so
// ReferenceRowById reads each row once while one of these lives; the rows are forgotten when the
// outermost one ends, and the next form reads them afresh.
class TRowsReadOnce
{
public:
    TRowsReadOnce();
    ~TRowsReadOnce();
    TRowsReadOnce(const TRowsReadOnce&) = delete;
    TRowsReadOnce& operator=(const TRowsReadOnce&) = delete;
};
