#pragma once
// Reading a list from its end by date windows. A list ordered by a date column and what follows
// it (a journal by date, time, number) opens on its last rows. A database sorts every selected row
// before it gives the first one in descending order, unless an index serves that order; the
// tables have ascending indexes on their date columns. So the rows are read in windows of dates,
// from the last date back: each window selects its dates through the ascending index and sorts
// only its own rows, and the next window is opened when the rows of the one before are used up.
// A window spans twice the days of the one before, so that a sparse list needs few of them; the
// last date is found by probes through the same index. Reading everything that remains runs one
// statement without an order (the set orders what it has read).
//
// The reader is the provider of the client data set: it reads through the provider over the
// table and passes the sendings of changes to it.

#include "platform/cds/uCdsProvider.h"

#include <QDate>
#include <QString>

class TLastRowsReader final : public cds::Provider
{
public:
    // `fields`: the selected columns; `condition`: the selection's condition (may be empty);
    // `descendingOrder`: the order of the rows from the end ("DOCDATE_ DESC, ..."), whose first
    // column is `dateColumn`.
    TLastRowsReader(cds::Provider& table, QString tableName, QString fields, QString condition, QString dateColumn,
                    QString descendingOrder);

    cds::FieldDefs OpenStatement(const QString& statement) override;
    bool Fetch(int maxRows, cds::RowSink& sink) override;
    void CloseStatement() override;
    void BeginApply(const cds::Delta& delta) override { FTable.BeginApply(delta); }
    void ApplyRecord(const cds::Delta& delta, const cds::DeltaRecord& record) override
    {
        FTable.ApplyRecord(delta, record);
    }
    void EndApply(const cds::ApplyResult& result) override { FTable.EndApply(result); }

private:
    // The first date on or after `from` of any row of the table (null: none).
    QDate DateFrom(const QDate& from);
    // Opens the statement of the dates from `from` (null: no lower bound; rows without a date
    // too) up to before `to` (null: no upper bound), ordered from the end or not at all.
    cds::FieldDefs OpenWindow(const QDate& from, const QDate& to, bool ordered);
    // Opens the window before the one read; false when none remains.
    bool OpenEarlierWindow(bool rest);

    cds::Provider& FTable;
    QString FTableName, FFields, FCondition, FDateColumn, FOrder;
    QDate FFirstDate;        // the first date of the table's rows
    QDate FWindowFrom;       // the first date of the window open (null: the last window was opened)
    qint64 FSpanDays = 1;    // the days of the window open
    bool FOpen = false;      // a window's statement is open
    bool FDone = true;       // every window was read
};
