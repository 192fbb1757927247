#pragma once
// The filter and search texts of the reference-book window's list commands: the quick filter on a
// cell, the conditions of the employees and reporting-forms panels, the filter a printout keeps,
// the type-ahead match of the quick find and the widths of fitted columns. Every value that
// enters a condition goes through the data layer's quoting (SqlText).

#include "platform/cds/uCdsTypes.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QList>
#include <QString>

namespace RefListFilters {

// The column a quick filter on a grid column filters by: a lookup column ("IDCODE_<id column>",
// "IDDESCR_<id column>") filters by its id column.
QString QuickFilterColumn(const QString& gridFieldName);

// "(<column>=<value>)": texts quoted with inner quotes doubled, numbers and dates as the
// condition language reads them; a null cell gives "(<column> is null)".
QString QuickFilterText(const QString& column, const cds::Value& value);

// The employees panel: "(IDOTD_=5)and (IDBRIG_=7)and (ISNOTWORK_<>'1')" for the section and the
// brigade that are set (not 0), then the dismissed-only flag.
QString StaffFilterText(int sectionId, int brigadeId, bool dismissedOnly);

// The reporting-forms panel: the last day of the chosen month (index 1..12; 0 with a year
// means December) of the chosen year (0: none); an invalid date when there is none.
QDate ReportFormFilterDate(int monthIndex, int year);
// The forms valid on the date, and every folder; empty without a date.
QString ReportFormFilterText(const QDate& date);

// The selection conditions a panel's filter row puts on its book's list (each added with "and"),
// from the row's values by column name ("IDURL_", "ISARCHIVE_" ...; ids as numbers, 0 = any).
// Books without a filter row give none. The contract register's "valid only" choice is no
// condition of the statement: its period is kept in texts, which the list compares as dates
// (ValidContractsPeriod, ContractValidIn).
QStringList PanelSelection(const QString& tableKey, const QHash<QString, cds::Value>& row, const QDate& today);

// The contract register's "valid only" choice: the contracts valid at some day of the month from
// the period date of the row (else today) to that month's last day. False when the row does not
// ask for valid contracts only.
struct TContractPeriod
{
    QDate From, To;
};
bool ValidContractsPeriod(const QString& tableKey, const QHash<QString, cds::Value>& row, const QDate& today,
                          TContractPeriod* period);
// A contract whose period texts (`BPERDOG_`, `EPERDOG_`, typed as dates) begin on or before the
// period's end and end on or after its start. An empty text leaves its side open; a text that is
// not a date makes the contract not valid (its period is unknown).
bool ContractValidIn(const QString& begins, const QString& ends, const TContractPeriod& period);

// The filter a printout of the list keeps: the list's filter without the clause that lets every
// folder through in group mode.
QString PrintFilterText(const QString& listFilter);

// The quick find's match: the typed text (trimmed, in capitals) begins the value (trimmed, in
// capitals), or begins it with every blank removed.
QString QuickFindText(const QString& typed);
bool QuickFindMatches(const QString& typedText, const QString& value);

// Fitted column widths: the sum is at least the minimum (the last column widened by the
// difference); when the columns do not fit into the room, the last one is narrowed to what is
// left for it, if anything is.
QList<int> FittedColumnWidths(QList<int> widths, int minimumSum, int room);

}  // namespace RefListFilters
