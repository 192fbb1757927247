#pragma once

// Payment orders in the Treasury exchange formats of 2012 and 2013: the file header ("FK",
// "FROM", "TO" and the "PP" summary) once per run, then per document a "PPT" record and its
// "PPST" classification records.

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

inline const QString FormatTreasury201208 = QStringLiteral("УФК (2012.8.0)");
inline const QString FormatTreasury201209 = QStringLiteral("УФК (2012.9.0)");
inline const QString FormatTreasury201311 = QStringLiteral("УФК (2013.11.0)");

// The format code of the "FK" record, empty for a format this writer does not serve.
QString TreasuryOrderFormatCode(const QString& format);
bool IsTreasuryOrderFormat(const QString& format);

// Writes one payment order (and the file header before the first one).
void WriteTreasuryPaymentOrder(TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order,
                               TExportFile& file);

// "FK" with the format code, "FROM" (with extraFromFields empty fields more) and "TO": the block
// every Treasury exchange file of 2008 to 2015 starts with.
QStringList TreasuryFileHeader(const QString& formatCode, const TExportPayer& payer, int extraFromFields = 0);

// The pieces, for the writer and its tests.
QStringList TreasuryOrderHeader(const TExportRun& run, const TExportPayer& payer, const QDate& today);
QString TreasuryOrderRecord(const TExportPayer& payer, const TExportPaymentOrder& order);
// The classification code and its kind code of a line; both empty when the line names no КБК or
// no КОСГУ that exists (the account's rules may do without the КБК).
bool TreasuryClassification(const TExportPayer& payer, const TExportClassLine& line, QString& code, QString& kind);

// Writes one document of a Treasury exchange file: the file header first when the run has not yet
// written it, then the document's records; a gap names the document in the messages.
void WriteTreasuryDocument(TExportRun& run, const QStringList& fileHeader, const QString& document,
                           const QStringList& records, bool gap, TExportFile& file);

// The message that names a document whose classification code could not be written.
QString ClassificationGapMessage(const QString& document);

}  // namespace BankExport
