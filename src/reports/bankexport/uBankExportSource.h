#pragma once

// Reading what the writers need from the books and the documents: the payer of the chosen legal
// entity and account, the payment orders and the cash requests with their recipients and
// classification lines.

#include "reports/bankexport/uExportDocuments.h"

#include <QHash>
#include <QString>

#include <map>

class TDocument;

namespace BankExport {

// Rows of the books read once per run by their id; an id that names no row gives empty values.
class TExportBooks
{
public:
    using TRow = std::map<QString, QString>;
    const TRow& Row(const QString& tableKey, int id);
    QString Value(const QString& tableKey, int id, const QString& column);
    int IntValue(const QString& tableKey, int id, const QString& column);

private:
    std::map<std::pair<QString, int>, TRow> FRows;
};

struct TPayerChoice {
    int LegalEntityId = 0;
    int AccountId = 0;       // of the legal entity ("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ")
    int OfficeId = 0;        // a Treasury office, a counterparty
    bool BudgetMode = false;
    bool ClientBank = false; // the bank details as name=value lines are wanted
};

TExportPayer LoadPayer(TExportBooks& books, const TPayerChoice& choice);

// The account's budget-recipient code as the file name rules take it.
QString AccountRpbsCode(TExportBooks& books, const TPayerChoice& choice);

// debitSideRows: the rows take their КБК from the debit side too, as the header does.
TExportPaymentOrder ReadPaymentOrder(TExportBooks& books, const TExportPayer& payer, TDocument& document,
                                     bool clientBank, bool debitSideRows = false);
// A payment order sent as a cash-expense request: the order with its basis, contract and request type.
TExportPaymentOrder ReadCashExpenseRequest(TExportBooks& books, const TExportPayer& payer, TDocument& document);
TExportCashRequest ReadCashRequest(TExportBooks& books, TDocument& document);
TExportCancellation ReadCancellation(TDocument& document);
TExportRefund ReadRefund(TExportBooks& books, TDocument& document);
TExportClarification ReadClarification(TExportBooks& books, TDocument& document);
// A state-contract document of either kind, with its contract's financing and subject lines.
TExportStateContract ReadStateContract(TExportBooks& books, TDocument& document);

// The document amount: the sum, with VAT added when it is not included.
double DocumentAmount(TDocument& document);

}  // namespace BankExport
