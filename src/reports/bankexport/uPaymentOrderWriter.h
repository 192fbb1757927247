#pragma once

// Payment orders in the client-bank exchange file, the fixed-width bank line "CLIENT.EDO", the
// plain text file and the early Treasury formats of 2005 to 2007; the Treasury formats of 2012
// and 2013 are handed on to their own writer.

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

// True for the formats this writer serves.
bool IsPaymentOrderFormat(const QString& format);

// Writes one payment order (and the file header before the first one).
void WritePaymentOrder(TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order, TExportFile& file);

// What follows the last document: "КонецФайла" for the client-bank file, nothing for the others.
void FinishPaymentOrderFile(const TExportRun& run, TExportFile& file);

// Fields 8 to 19 of the early Treasury "PP" records: the payer, its Treasury and its bank.
QStringList TreasuryPayerFields(const TExportPayer& payer);

// The recipient's KPP is written: a tax payment, or the account always names it.
bool KppWanted(const TExportPayer& payer, const TExportPaymentOrder& order);
// The declaration date of a tax payment, "0" when it has none.
QString DeclarationDate(const TExportPaymentOrder& order);
// The tax block of the Treasury records: status, КБК, ОКАТО, basis, period, declaration number and
// date (tax payments only), payment type.
QStringList TreasuryTaxFields(const TExportPaymentOrder& order);
// The payment kind as the Treasury reads it: "0" (electronic) and "3" (not defined) exchanged.
QString TreasuryPaymentKind(const QString& stored);

// The pieces of the formats, for the writers and their tests.
QString SberbankLine(const TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order);
QStringList ClientBankSection(const TExportPayer& payer, const TExportPaymentOrder& order);
QStringList ClientBankHeader(const TExportRun& run, const TExportPayer& payer);
QString PlainTextRecord(const TExportPayer& payer, const TExportPaymentOrder& order);
// The purpose in at most six lines of at most 50 characters.
QStringList PurposeLines(const QString& purpose);
// The two purpose parts of the plain text record.
void PlainTextPurposeParts(const TExportPaymentOrder& order, QString& part1, QString& part2);

}  // namespace BankExport
