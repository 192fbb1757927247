#pragma once
// The placement of the bookkeeping totals' rows in the tables of the ledger report forms: the walk
// over the rows folded by the analytics a report counts, with its progress in the status line, the
// accounts a row is placed on (its own account and its parents, as far as the report asks), the
// report row of a sheet's key found or inserted, and the amounts of a folded row added to it.

#include "platform/cds/uCdsTypes.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

class TAccount;
class TBookkeepingTotals;
class TCustomReportForm;
class TDnDataSet;
struct TRegisterFields;
namespace cds {
class ClientDataSet;
}

// The report table opened afresh (never written to the database), without its change log, indexed
// by the field keys; false when it cannot be opened.
bool OpenReportTableAfresh(TDnDataSet& table, const QString& index);
// The table defined anew in memory with the columns given (detached from its storage: never read
// from nor written to the database), opened empty without its change log, its column descriptions
// rebuilt so that field keys work on it, and ordered by the column names given; false when it
// cannot be made.
bool RebuildTableInMemory(TDnDataSet& table, const cds::FieldDefs& defs, const QString& indexFieldNames);
// The totals' parameters cleared, then the legal entity, source, sector and period taken from the
// parameter record.
void SetTotalsFromParams(TBookkeepingTotals& totals, TDnDataSet& record);

// "<prefix>N%" in the status line before record `number` (from 1) of `count`, and the pending window
// messages run, at the first record and whenever the percent changes; false when the run was broken.
bool ShowWalkProgress(TCustomReportForm& form, const QString& prefix, int number, int count);

// The row's six amounts (opening, turnover and closing, each side) are all 0.
bool FoldedRowIsEmpty(const TRegisterFields& f);

// Walks the folded rows of the totals (none: nothing to walk), passing over the rows whose six
// amounts are all 0; `place` gets each other row. False when the run was broken.
bool WalkFoldedRows(TCustomReportForm& form, TDnDataSet* folded, const QString& prefix,
                    const std::function<void(const TRegisterFields&)>& place);

// Walks the entries the totals kept (none: nothing to walk) in the order of date and entry, with the
// progress "<prefix>N%"; `visit` gets the kept set at each entry. False when the run was broken.
bool WalkKeptEntries(TCustomReportForm& form, TBookkeepingTotals& totals, const QString& prefix,
                     const std::function<void(cds::ClientDataSet*)>& visit);

// The accounts a row of `accountId` is placed on, the account itself first: with sub-accounts the
// account and each parent up to `last` (0: up to the top of the chart); without them only the
// top-level account, or `last` when given. A parent missing from the chart ends the climb (without
// sub-accounts the row then has no top to go to). None when the chart has no such account.
// `account` is left set to the last account looked at.
QList<int> PlacementAccounts(TAccount& account, int accountId, bool bySubAccounts, int last = 0);

// The sheet's key of a report row: account, five analytic values, currency and kind ("0" amounts,
// "1" currency amounts, "2" quantities). The table is indexed by it.
extern const QString kSheetRowKey;

// Makes the report row of the key current for editing: the one found, or a new one that `insert`
// fills after the table's Insert.
void EditSheetRow(TDnDataSet& table, int account, const std::array<int, 5>& anl, int currency, const QString& kind,
                  const std::function<void()>& insert);

// Adds the folded row's turnovers and, unless turnover-only, its balances to the current report
// row, summed unrounded (quantities keep their four places); with `net` each balance is netted onto one
// side and moved to the side of the activity.
void AddFoldedAmounts(TDnDataSet& table, const TRegisterFields& row, int activity, bool turnoverOnly, bool net);

// A text written into a string column of a report table, cut to the column's width (a long name
// is shown as far as the column goes).
void WriteClippedText(TDnDataSet& table, const QString& key, const QString& text);

// A balance in ten-thousandths netted by the account's kind (TAccount::CollapseBalance).
void CollapseMoney(const TAccount& account, qint64& debit, qint64& credit);
