#pragma once
// The turnover-balance sheets and the summary of entries: the fill routines that walk the report
// table their parameter forms wrote and output the template's sections row by row. The amounts
// reach the sheet through the template's field placeholders; the routines set the account codes
// and the six totals.

#include "platform/cds/uCdsTypes.h"

#include <QString>

class TDNReport;
class TDnDataSet;
namespace cds { class Field; }

// The walk every ledger report shares.
// A field's value as trimmed text.
QString LedgerText(const cds::Value& value);
// Page header (the period, with the report's text in front when asked) and footer (when and who).
void SetLedgerPageFrame(TDNReport& report, bool withReportText);
// The text appended to the template's page header; the footer of when and who.
void SetLedgerPageHeader(TDNReport& report, const QString& text);
void SetLedgerPageFooter(TDNReport& report);
// Sorts the report table by the field-key list (none: as it stands), stands before its first row
// and sets the progress total.
void StartLedgerWalk(TDNReport& report, const QString& index);
// The next row unless the run was broken; the progress moves on.
bool NextLedgerRow(TDNReport& report);
// The same over another data set of the report.
bool NextLedgerRowOf(TDNReport& report, TDnDataSet& set);

void FillTurnoverBalanceSheet(TDNReport& report);
void FillAccountTurnoverBalanceSheet(TDNReport& report);
void FillSummaryEntries(TDNReport& report);

// Registers the three routines with the report engine, with their sections and values.
void RegisterTurnoverBalanceSheets();
