#pragma once

// Requests to cancel an earlier request to the Treasury office ("Запрос на аннулирование заявки")
// in the Treasury exchange formats of 2009 to 2012: the file header once, one "ZA" per document.

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

inline const QString KindCancellation = QStringLiteral("Запрос на аннулирование заявки");

// The format code of the "FK" record, empty for a format this writer does not serve.
QString CancellationFormatCode(const QString& format);
bool IsCancellationFormat(const QString& format);

QString CancellationRecord(const TExportRun& run, const TExportPayer& payer, const TExportCancellation& request);

void WriteCancellationRequest(TExportRun& run, const TExportPayer& payer, const TExportCancellation& request,
                              TExportFile& file);

}  // namespace BankExport
