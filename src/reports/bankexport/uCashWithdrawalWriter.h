#pragma once

// Requests for cash by cheque ("Заявка в ОФК") in the Treasury exchange formats of 2009 to 2013
// and the two regional variants: the file header once, then per document a "ZS" record, one
// "ZSCH1" per cash-plan symbol and one "ZSCH2" per row.

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

// The format code of the "FK" record, empty for a format this writer does not serve.
QString CashWithdrawalFormatCode(const QString& format);
bool IsCashWithdrawalFormat(const QString& format);

// The pieces, for the writer and its tests.
QStringList CashWithdrawalHeader(const QString& format, const TExportPayer& payer);
QString CashWithdrawalRecord(const TExportRun& run, const TExportPayer& payer, const TExportCashRequest& request);
// "ZSCH1": the rows' sums by cash-plan symbol, in the order the symbols first appear.
QStringList ChequeLineRecords(const TExportCashRequest& request);
// "ZSCH2": one per row; gap is set when a row names no КБК or КОСГУ that exists.
QStringList CashWithdrawalLineRecords(const TExportCashRequest& request, bool& gap);

void WriteCashWithdrawalRequest(TExportRun& run, const TExportPayer& payer, const TExportCashRequest& request,
                                TExportFile& file);

}  // namespace BankExport
