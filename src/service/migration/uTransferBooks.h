#pragma once
// The run of the chart tab before the entries and documents: the check of the mapping with its
// five errors, the copy of the analytics books the mapped accounts need (each old book once per
// run), the copy of an old account into the new chart (Windows format) and the copy of one old
// record into a new table with its accounts and analytics translated.

#include <QString>

class TDnDataSet;
class TOldTable;
class TUpgrade;

namespace TransferBooks {

// The first error of the check: its code (0 when the mapping is sound, 1..5 otherwise), the new
// analytics position (0 for a group account), the old code of the position under examination and
// the copy rule the user may set for error 2.
struct TCheckResult
{
    int Code = 0;
    int Position = 0;
    QString OldCode;
    QString RuleFile, RuleConnect, RuleBook;
    QString Text;   // the message as the box shows it
};

// Checks the rows of the filtered chart mapping table (ISCOPYACC_ rows are not checked).
TCheckResult CheckChartMapping(TUpgrade& upgrade);
// The message of an error for the current chart mapping row.
QString MappingErrorText(TUpgrade& upgrade, int code, int position, const QString& oldCode);

// Copies the analytics books of the filtered rows by their copy rules, each old book once, and
// the old accounts of the ISCOPYACC_ rows. False when a copy failed (its reason in the message
// list).
bool CopyAnalyticsBooks(TUpgrade& upgrade);
// Copies the old account (Windows format) into the chart with its analytics books and their
// values, once: a mapping row that has its new account already is left alone. The new account
// id, 0 when nothing was copied.
int CopyOldAccount(TUpgrade& upgrade, int oldAccountId);

// Inserts the current row of the old table into the target and posts it (the caller writes):
// fields by name as far as the smaller of the two field counts, accounts and their analytics
// translated, CONNECT_ the connect value (unless -1), the kinds of accounting when the target
// has them. False when the row could not be posted.
bool CopyOldRecord(TUpgrade& upgrade, TDnDataSet* target, const TOldTable& source, int connect,
                   const QString& kind, const QString& creditKind);

}  // namespace TransferBooks
