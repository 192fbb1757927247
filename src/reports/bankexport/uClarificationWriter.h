#pragma once

// Notices that clarify the details of an earlier payment ("Уведомление об уточнении платежа") in
// the Treasury exchange formats of 2009 to 2012: the file header once, then per document a "UF"
// record, one "UFPP" per initial line and one "UFPP_N" per corrected line.

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

inline const QString KindClarification = QStringLiteral("Уведомление об уточнении платежа");

// The format code of the "FK" record, empty for a format this writer does not serve.
QString ClarificationFormatCode(const QString& format);
bool IsClarificationFormat(const QString& format);

// The records of a document; gap is set when a line names no КБК or КОСГУ that exists.
QStringList ClarificationRecords(const TExportRun& run, const TExportPayer& payer, const TExportClarification& notice,
                                 bool& gap);

void WritePaymentClarification(TExportRun& run, const TExportPayer& payer, const TExportClarification& notice,
                               TExportFile& file);

}  // namespace BankExport
