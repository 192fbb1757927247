// A book of posted entries for the benchmarks of what reads the bookkeeping totals: an embedded
// Firebird database with a chart of its own, the entries written as the totals tool's CSV and as an
// hledger journal with the same postings, then posted by the bulk road.
#pragma once

#include "platform/cds/uCdsTypes.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

// A count from the environment (DN_BENCH_ENTRIES ...), else the fallback.
int BenchCount(const char* name, int fallback);

class TDnDataSet;

class TBenchPostedBook
{
public:
    QTemporaryDir Dir;
    std::unique_ptr<TTotalsHost> Host;
    QString Journal;

    // The database (with the further tables named) and the chart's CSV rows after its header line;
    // false when the database cannot be made.
    bool Begin(const QString& databaseName, const QStringList& extraTables, const QByteArray& chartRows);
    // One entry: each side an account code with two analytics (0 for none) and its name in the journal.
    void Add(const QDate& date, const QString& debit, int dtA1, int dtA2, const QString& credit, int ctA1, int ctA2, qint64 kopecks,
             const QString& debitName, const QString& creditName);
    // The chart and the entries stored; `books` fills the further tables; everything posted.
    bool Post(const std::function<bool()>& books = {});
    // One row appended to an open data set (kept until its updates are applied).
    static bool Insert(TDnDataSet& set, const std::map<QString, cds::Value>& values);

private:
    QString FChart, FEntries;
    QFile FCsv, FLedger;
};
