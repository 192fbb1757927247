#pragma once
// The DOS data set of the transfer tests: the analytics of connect "0102" and two account files
// ("BS#92##1.DBF" with balances of two dates per analytics, turnovers of three dates, a
// correspondent without a mapping row, rows of signs 1 and 2 and a row before the period;
// "BS#93##5.DBF" with one turnover), the two mapping rows over it, its copy rule, and the
// documents a transfer made as text.

#include "tMigrationFixture.h"

namespace tMigration {

// A row of an old account file: the date as "2006, 1, 31", the sign, the document number, the
// amounts, the analytics code, the correspondent account, subaccount and analytics, the text.
QString OldEntryRow(const char* date, int sign, const char* numb, double debet, double credit, const char* code, const char* bal,
                    const char* sub, const char* anl, const char* text);
// Writes an old account file of such rows; the python error when it failed.
QString WriteEntryFile(const QString& path, const QStringList& rows);
// Writes the analytics book "DBBS0020.DBF" of the set (counterparties 12 and 7 of connect "0102").
QString WriteDosAnalytics(const QString& folder);

// The folder of the set ("" with a failure, in DosEntriesFailure).
QString DosEntriesFolder();
QString DosEntriesFailure();
// Prepares the run over the set: DOS format, the folder, the dates 01.01.2006-31.03.2006, the
// legal entity, the mapping rows 92/1 (counterparties of connect 0102 at position 1) and 93/5
// (no analytics) filtered as the chart tab filters them.
bool PrepareDosRun(TUpgrade& up, const TAccounts& accounts, int legalEntity);
bool SaveDosRule(TUpgrade& up);
// Forgets every kept id of copied old rows (a transfer test leaves the others none), or only
// those of one old file.
bool ClearIdMap(TUpgrade& up, const QString& oldFile = QString());
// The documents the transfer made, by id: "date|number|sum|description|posted|le" (le: the
// legal entity given, "?" another) and their rows "  npp|debit|anl1|credit|anl1|sum|text|kinds"
// (with analytics 1..n of each side when more are asked for).
QStringList TransferredDocuments(int legalEntity, int analytics = 1);

// The documents of a whole transfer of the set (the same text as TransferredDocuments): the
// accounts 92.1 and 93.5, the counterparties of old codes 12 and 7, the code of 92.1 as shown and
// the account of the opening balances.
QStringList ExpectedDosDocuments(int a921, int a935, int p12, int p7, const QString& newCode, int opening);
// The auxiliary account "000" of the opening balances, as a new configuration has it; its id.
int OpeningAccount();

}  // namespace tMigration
