#pragma once

// Payment orders sent to the Treasury office as cash-expense requests ("Заявка на кассовый
// расход") in the Treasury exchange formats of 2009 to 2015: the file header once, then per
// document a "ZR" record, up to two "ZROSN" records of its basis and its "ZRST" classification
// records.

#include "reports/bankexport/uExportDocuments.h"
#include "reports/bankexport/uExportFile.h"

namespace BankExport {

// The format code of the "FK" record, empty for a format this writer does not serve.
QString CashExpenseFormatCode(const QString& format);
bool IsCashExpenseFormat(const QString& format);

// The pieces, for the writer and its tests.
QString CashExpenseRecord(const TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order);
QStringList CashExpenseBasisRecords(const TExportRun& run, const TExportPaymentOrder& order);
// The "ZRST" records; gap is set when a line names no КБК or КОСГУ that exists.
QStringList CashExpenseLineRecords(const TExportRun& run, const TExportPaymentOrder& order, bool& gap);

void WriteCashExpenseRequest(TExportRun& run, const TExportPayer& payer, const TExportPaymentOrder& order,
                             TExportFile& file);

}  // namespace BankExport
