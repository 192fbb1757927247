/*
 * Builds a scratch database and writes each bookkeeping entry twice, as a CSV row for the totals
 * book and as an hledger transaction, so that both sides work from equal postings. The calls go in
 * one order: Begin opens the host and both output files, Add appends to them, and Post closes
 * them, loads the chart and the CSV, and posts. The files stay open between calls, and the paths
 * set by Begin are what Post reads.
 */
#include "bench/uBenchPostedBook.h"

#include "core/data/uDnDataSet.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "programs/pDnTotals/uTotalsBook.h"

int BenchCount(const char* name, int fallback)
{
    // The fallback serves only an unset or empty variable; text that is not a number gives 0.
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

bool TBenchPostedBook::Begin(const QString& databaseName, const QStringList& extraTables, const QByteArray& chartRows)
{
    Host = std::make_unique<TTotalsHost>(QStringLiteral("INTERBASE"), Dir.filePath(databaseName),
                                         QStringLiteral(DN_SOURCE_DIR "/data/dictionary"));
    Host->ExtraTableKeys = extraTables;
    if (!Host->Open(true) || !Host->WriteOptions(1, QDate(2024, 12, 31)))
        return false;
    FChart = Dir.filePath(QStringLiteral("chart.csv"));
    QFile c(FChart);
    if (!c.open(QIODevice::WriteOnly))
        return false;
    c.write("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n");
    c.write(chartRows);
    c.close();
    FEntries = Dir.filePath(QStringLiteral("entries.csv"));
    FCsv.setFileName(FEntries);
    Journal = Dir.filePath(QStringLiteral("book.journal"));
    FLedger.setFileName(Journal);
    if (!FCsv.open(QIODevice::WriteOnly) || !FLedger.open(QIODevice::WriteOnly))
        return false;
    FCsv.write("date,time,debit,dt_a1,dt_a2,dt_a3,dt_a4,dt_a5,dt_kind,credit,ct_a1,ct_a2,ct_a3,ct_a4,ct_a5,ct_kind,"
               "amount,amount_cur,quantity,currency,legal_entity,sector,posted\n");
    return true;
}

void TBenchPostedBook::Add(const QDate& date, const QString& debit, int dtA1, int dtA2, const QString& credit, int ctA1, int ctA2,
                           qint64 kopecks, const QString& debitName, const QString& creditName)
{
    // Whole units and a remainder padded to two digits: 123405 gives "1234.05" and 7 gives "0.07".
    // This holds for amounts of zero or more.
    const QString amount = QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
    // Account, two analytics and three zeros for dt_a3 to dt_a5; the trailing comma leaves the
    // kind column empty.
    const QString side = QStringLiteral("%1,%2,%3,0,0,0,");
    FCsv.write((date.toString(Qt::ISODate) + QStringLiteral(",10:00:00,") + side.arg(debit).arg(dtA1).arg(dtA2) + QLatin1Char(',') +
                side.arg(credit).arg(ctA1).arg(ctA2) + QLatin1Char(',') + amount + QStringLiteral(",0,0,1,1,0,1\n"))
                   .toUtf8());
    // The second amount is the first negated, so the transaction balances to zero. hledger needs
    // at least two spaces between an account name and its amount.
    FLedger.write((date.toString(Qt::ISODate) + QStringLiteral(" e\n    ") + debitName + QStringLiteral("    ") + amount +
                   QStringLiteral("\n    ") + creditName + QStringLiteral("    -") + amount + QStringLiteral("\n\n"))
                      .toUtf8());
}

bool TBenchPostedBook::Post(const std::function<bool()>& books)
{
    // Closing flushes the buffered rows, which ReadEntries then reads by file name.
    FCsv.close();
    FLedger.close();
    TTotalsBook book;
    if (!book.ReadChart(FChart) || !book.StoreChart() || !Host->Reload() || !book.ReadEntries(FEntries))
        return false;
    // Further tables are filled after the entries are read but before anything is posted; an empty
    // function is skipped.
    if (books && !books())
        return false;
    TBookkeepingTotals totals;
    totals.Quiet = true;
    return book.StoreAndPost(totals, QStringLiteral("bulk"));
}

bool TBenchPostedBook::Insert(TDnDataSet& set, const std::map<QString, cds::Value>& values)
{
    if (!set.Insert())
        return false;
    for (const auto& [k, v] : values)
        set.SetFieldValue(k, v);
    return set.Post();
}
