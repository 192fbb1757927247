#pragma once
// The rows of a computed report table as the report form tests compare them, and the entries of
// the configuration exported as a journal for hledger.

#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "platform/cds/uClientDataSet.h"

#include <QDir>
#include <QStringList>

namespace tReports {

// The rows of a report table, each the given columns joined by "|" (quantities with 3 decimals,
// amounts, and the columns named in `amounts`, with 2, dates dd.MM.yyyy), in the table's order.
inline QStringList Rows(TDnDataSet& t, const QStringList& keys, const QStringList& amounts = {})
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        QStringList cells;
        for (const QString& key : keys) {
            const cds::Value v = t.GetFieldValue(key);
            if (key.contains(QStringLiteral("COL")))
                cells << QString::number(v.toDouble(), 'f', 3);
            else if (key.contains(QStringLiteral("SUM")) || amounts.contains(key))
                cells << QString::number(v.toDouble(), 'f', 2);
            else if (key.contains(QStringLiteral("DATE")))
                cells << (IsZeroDate(v.toDate()) ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy")));
            else if (v.isNumber())
                cells << QString::number(v.toInt());
            else
                cells << v.toString().trimmed();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The rows sorted.
inline QStringList Sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

// The entries of the configuration exported as a journal for hledger; empty with a failure.
inline QString ExportJournal(const QString& folder)
{
    TLedgerJournalExport exporter;
    const QString file = QDir(folder).filePath(QStringLiteral("entries.journal"));
    return exporter.WriteFile(file) ? file : QString();
}

}  // namespace tReports
