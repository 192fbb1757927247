#pragma once

// A small set of payers, payment orders and cash requests that shows every branch of the formats:
// an ordinary order through a correspondent bank, a tax payment before and after 2014, an order
// with classification rows, a number with leading zeros, long purposes with line breaks.

#include "reports/bankexport/uExportDocuments.h"

#include <vector>

namespace ExportSamples {

BankExport::TExportPayer CommercialPayer();
BankExport::TExportPayer TreasuryPayer();
std::vector<BankExport::TExportPaymentOrder> PaymentOrders();
std::vector<BankExport::TExportCashRequest> CashRequests();
std::vector<BankExport::TExportCancellation> Cancellations();

}  // namespace ExportSamples
