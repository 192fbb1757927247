#pragma once

// Requests to refund a payment ("Заявка на возврат") in the Treasury exchange formats of 2009 to
// 2013: the file header once, then per document "ZV", "ZVDOC", "ZVDOCOSN" and "ZVDOCPOL".

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

inline const QString KindRefund = QStringLiteral("Заявка на возврат");

// The format code of the "FK" record, empty for a format this writer does not serve.
QString RefundFormatCode(const QString& format);
bool IsRefundFormat(const QString& format);

// The four records of a document; gap is set when its КБК or КОСГУ does not exist.
QStringList RefundRecords(const TExportRun& run, const TExportPayer& payer, const TExportRefund& request, bool& gap);

void WriteRefundRequest(TExportRun& run, const TExportPayer& payer, const TExportRefund& request, TExportFile& file);

}  // namespace BankExport
