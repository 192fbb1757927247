#pragma once
// The DOS data set of the transfer tests: the analytics of connect "0102" and two account files
// ("BS#92##1.DBF" with balances of two dates per analytics, turnovers of three dates, a
// correspondent without a mapping row, rows of signs 1 and 2 and a row before the period;
// "BS#93##5.DBF" with one turnover), the two mapping rows over it, its copy rule, and the
// documents a transfer made as text.

#include "tMigrationFixture.h"

namespace tMigration {

// The folder of the set ("" with a failure, in DosEntriesFailure).
QString DosEntriesFolder();
QString DosEntriesFailure();
// Prepares the run over the set: DOS format, the folder, the dates 01.01.2006-31.03.2006, the
// legal entity, the mapping rows 92/1 (counterparties of connect 0102 at position 1) and 93/5
// (no analytics) filtered as the chart tab filters them.
bool PrepareDosRun(TUpgrade& up, const TAccounts& accounts, int legalEntity);
bool SaveDosRule(TUpgrade& up);
// Forgets every kept id of copied old rows (a transfer test leaves the others none).
bool ClearIdMap(TUpgrade& up);
// The documents the transfer made, by id: "date|number|sum|description|posted|le" (le: the
// legal entity given, "?" another) and their rows "  npp|debit|anl1|credit|anl1|sum|text|kinds".
QStringList TransferredDocuments(int legalEntity);

// The documents of a whole transfer of the set (the same text as TransferredDocuments): the
// accounts 92.1 and 93.5, the counterparties of old codes 12 and 7, the code of 92.1 as shown and
// the account of the opening balances.
QStringList ExpectedDosDocuments(int a921, int a935, int p12, int p7, const QString& newCode, int opening);
// The auxiliary account "000" of the opening balances; its id.
int AddOpeningAccount(tDocumentsHost::TDocumentsHost& host);

}  // namespace tMigration
