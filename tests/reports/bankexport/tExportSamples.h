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
// Payment orders sent as cash-expense requests: a full request with rows, a contract and a VAT
// amount; a short tax request without rows, by its payment identifier; a short request with rows
// and no basis.
std::vector<BankExport::TExportPaymentOrder> CashExpenseRequests();
// Cheque requests of 2009 on: rows with the cash-plan symbols A, B, A, target codes and notes; a
// request without rows.
std::vector<BankExport::TExportCashRequest> CashWithdrawalRequests();
// Refund requests: a tax refund to an office at the Treasury with a basis and a target code; a
// refund to a supplier without INN and KPP, without a basis date.
std::vector<BankExport::TExportRefund> RefundRequests();
// Payment clarifications: of a payment with two initial lines and one corrected line changing the
// recipient's INN; of a receipt with only a corrected line of zero amount.
std::vector<BankExport::TExportClarification> Clarifications();
// State contracts: changed information of a contract financed over three years from the budget
// (two КОСГУ codes under one КБК, a source of deficit financing) and from other funds, with two
// subject lines; its execution; its termination.
std::vector<BankExport::TExportStateContract> StateContracts();

}  // namespace ExportSamples
