#pragma once

// Requests for cash by cheque to the Treasury office in the early formats of 2005 and 2007.

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

bool IsEarlyCashRequestFormat(const QString& format);

// Writes one request (and the file header before the first one).
void WriteEarlyCashRequest(TExportRun& run, const TExportPayer& payer, const TExportCashRequest& request,
                           TExportFile& file);

// The "PP" record's 48 fields of a request.
QStringList EarlyCashRequestFields(const TExportPayer& payer, const TExportCashRequest& request);

}  // namespace BankExport
