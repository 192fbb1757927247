#pragma once

// What the writers read of a run and of a document: the payer's details, the recipient's, the
// classification lines and the documents themselves, resolved from the books beforehand.

#include "reports/bankexport/uBankExportValues.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace BankExport {

// The payer: the chosen legal entity and settlement account.
struct TExportPayer {
    QString Inn, Kpp;
    bool KppInPayment = false;     // the account's `_KPPINPP_` is 1
    QString Rpbs;                  // budget-recipient code (Treasury accounts)
    QString SenderRpbs;            // the code that names the sender of a Treasury file
    bool PppFound = false;         // the account names a ППП element that exists
    QString PppCode, PppName;
    QString FinanceBody;           // the account's `_NAMEFO_`
    QString DljDir, DljBuh;        // positions of the head and the chief accountant, as stored
    QString Name;                  // payer name
    QString PrintedName;           // the account's `_MEMOKAG_`
    QString PersonalAccount;       // Treasury accounts: `_STHET_`
    QString TreasuryCode, TreasuryInn, TreasuryName;
    QString Account, CorrAccount, Bik, BankNameTown, Branch;
    QString Budget;                // the account's `_BUDGET_`
    TKbkRules Kbk;                 // `_ISNOKBK_`, `_FULLKBK_`
    QString FinUpr;                // the account's `_ISFINUPR_`
    QStringList BankDetails;       // name=value lines for the client-bank file
    QString FioDir, FioBuh;        // head and chief accountant of the legal entity
    QString BudgetLevel;           // the account's `_BUDGLEVEL_`
    QString EntityFullName;        // the legal entity's `_DESCRFULL_`
    QString EntityInn, EntityKpp;  // the legal entity's own, whatever the account names
    QString FinanceBodyOkpo;       // the account's `_OKPOFO_`
    QString EntityAddress;         // the legal entity's `_ADR10_`
    QString EntityRpbs;            // the legal entity's own `_CODERPBS_`
};

// The recipient of a payment order: its counterparty and its account there.
struct TExportRecipient {
    QString Inn, Kpp;              // account first, then counterparty
    QString AccountPrintedName;    // the account's `_MEMOKAG_`
    bool HasTreasury = false;      // the account's `_IDKAZN_` is not 0
    QString TreasuryInn, TreasuryName, PersonalAccount;
    QString Branch;                // `_FILIAL_` and `_FILIALV_`
    QString Account, CorrAccount, Bik, BankNameTown;
    QString CounterpartyKpp, CounterpartyFullName;
    QStringList BankDetails;
};

// One classification line: a table row or the header.
struct TExportClassLine {
    QString KbkCode;
    int ClassificationKind = 0;    // `_VIDKLASS_` of the code
    QString KosguCode;
    bool ZeroTail = false;         // the КОСГУ came from the debit-side analytics
    QString Detail;                // detail code of the line ("000" and unknown left empty)
    double Amount = 0;
    QString PayerTarget, RecipientTarget;  // subsidy or subvention target codes of the line
    bool KbkFound = false;         // the line names a КБК element that exists
    bool KosguFound = false;       // the same for its КОСГУ element
    // The recipient's classification (`_IDKBKRCP_`, `_IDKOSGURC_`), the row's purpose and note.
    bool RecipientKbkFound = false;
    int RecipientClassificationKind = 0;
    QString RecipientKbkCode, RecipientKosguCode;
    QString Purpose, Note;
    // Cheque request rows: the cash-plan symbol `_CHECKKAS_`, the source of funds `_KODIST_`, the
    // target code `_ADDKLASS_`, the description `_DESCR_` and the sum without VAT.
    QString CashSymbol, SourceCode, Target, Description;
    double SumWithoutVat = 0;
};

// The contract a payment names (`_IDDOG_`).
struct TExportContract {
    bool Found = false;
    QString RegistryNumber, Code, Comment;
    QDate Date;
};

struct TExportPaymentOrder {
    QString Name;                  // how messages name the document
    QString Number;                // `_DOCNUM_` as stored
    QDate Date;
    double Amount = 0;             // with VAT added when it is not included
    QString FinanceSource;         // `_IFIN_`
    bool Tax = false;              // `_ISNALOG_` is 1
    QString PayerInn, PayerKpp;    // with the tax's own values for a tax payment
    QString VidPl, VidOpl, OterPl;
    QString Purpose;               // the three parts joined
    QString Status, Kbk, Okato, Oktmo, Osnovan, TaxPeriod, DeclNum, TypePl;
    QDate DeclDate;
    QString ObligationCode;        // budget obligation code, empty without one
    int ObligationMonth = 0;
    QString Detail;                // the header's detail code
    QString SourceOfFunds;         // `_KODISTKBK_`
    TExportRecipient Recipient;
    std::vector<TExportClassLine> Lines;   // the table rows, or one line from the header
    bool LinesFromRows = false;

    // Read for the cash-expense requests only.
    QString RequestType;           // `_TYPEZR_`: "1" full, "2" short
    QDate ExecutionDate;           // `_DATEISP_`
    QString BasisKind, BasisNumber, BasisText, Uin;   // `_VIDOSN_`, `_NOMOSN_`, `_OSN_`, `_UIN_`
    QDate BasisDate;
    TExportContract Contract;
    bool Advance = false;          // the correspondent account `_IDACCKS_` is one of 206
    double Vat = 0;                // the journal's `_DOCNDS_`
};

struct TExportCashRequest {
    QString Name;
    QString Number;
    QDate Date;
    double Amount = 0;
    QString FinanceSource;
    QString ChequeSeries, ChequeNumber;
    QDate ReceiptDate;             // `_POLDATE_`
    QString Position, Employee, IdentityKind, IdentitySeries, IdentityNumber, IdentityIssuer;
    QDate IdentityDate;
    QString SpecUk;
    std::vector<TExportClassLine> Lines;
    bool LinesFromRows = false;
    QDate ValidUntil;              // the cheque's `_DATELIM_`
    QDate LimitDate;               // the execution limit `_DATEPRED_`
    QString ObligationCode;        // budget obligation code, empty without one
};

// A request to cancel an earlier request to the Treasury office.
struct TExportCancellation {
    QString Name;
    QString Number;
    QDate Date;
    QString RequestCode;           // `_TIPZAV_`: "ZR", "ZS", "ZV"
    QString RequestNumber;         // `_NUMDOCOSN_`
    QDate RegistrationDate;        // `_DATEREG_`
    QString Note;
};

// A request to refund a payment through the Treasury office.
struct TExportRefund {
    QString Name;
    QString Number;
    QDate Date;
    double Amount = 0;
    TExportClassLine Line;         // the header's `_IDKBK_` and `_IDKOSGU_`
    QString Target;                // `_ADDKLASS_`, where the header has it
    QString SourceOfFunds;         // `_KODISTKBK_`
    QString Okato, OterPl, VidPl, Purpose;
    QString BasisKind, BasisNumber;
    QDate BasisDate;
    TExportRecipient Recipient;
};

// A line of a payment clarification: an initial line ("ИСХ") or a corrected one.
struct TExportClarificationLine {
    QString Npp, NppOld;           // `_NPP_`; `_NPPOLD_`: "ИСХ" or the number of the line it replaces
    QString Okato, Target, Purpose, Note;
    double Amount = 0;
    TExportClassLine Class;        // the row's `_IDKBK_` and `_IDKOSGU_`
};

// A notice that clarifies the details of an earlier payment.
struct TExportClarification {
    QString Name;
    QString Number;
    QDate Date;
    bool Receipt = false;          // `_ISDEBET_` is "1": the corrected payment was a receipt
    QString DocumentType, DocumentNumber;   // `_TYPEKDOC_`, `_NUMKDOC_`
    QDate DocumentDate;
    QString RequestNumber;         // `_NUMZF_`
    QDate RequestDate;             // `_DATEZF_`
    // The details being changed, of the counterparty and of the legal entity.
    QString NamKag, InnKag, KppKag, LsKag, NamKul, InnUl, KppUl, LsUl;
    TExportRecipient Counterparty;
    QString CounterpartyIdentity;  // the identity document of the counterparty's person
    std::vector<TExportClarificationLine> Initial;     // in `_NPP_` order
    std::vector<TExportClarificationLine> Corrected;   // in the order of the lines they replace
};

// A financing record of a state contract: a year (`_CODE_`), a classification, a source, a sum.
struct TExportFinancing {
    QString Code;
    int KbkId = 0, KosguId = 0;
    TExportClassLine Class;
    QString Source;                // `_IFIN_`: "БТ" for the budget
    double Sum = 0;
};

// A subject line of a state contract.
struct TExportSubjectLine {
    QString Name, ProductCode, Unit;
    double Price = 0, Quantity = 0, Sum = 0;
};

// A state-contract document: the information about a contract or about its execution.
struct TExportStateContract {
    QString Name;
    QString Number;
    QDate Date;
    int Type = 0;                  // `_TYPE_`: registration 0 primary, 1 changed; execution 0, termination 1
    int BudgetKind = 0, OffBudgetKind = 0;   // `_VIDBT_`, `_VIDVB_`
    QString ChangeKind, ChangeBasis;         // `_IZMTYPE_`, `_IZMOSN_`
    // The contract.
    QString PlacingWay;            // `_SPOSOBRAZ_`
    QDate AuctionDate, BasisDate, ContractDate, Term;   // `_AUKDATE_`, `_GKDATE_`, `_DOGDATE_`, `_DODATE_`
    QString ContractNumber, ContractText, ContractCode, NoticeNumber, RegistryNumber;
    double ContractSum = 0;
    std::vector<TExportFinancing> Financing;   // in `_CODE_` order
    std::vector<TExportSubjectLine> Subject;   // in `_CODE_` order
    // The supplier.
    QString SupplierName, SupplierAddress, SupplierInn, SupplierKpp;
    // Execution or termination.
    QDate ExecutionDate, ConfirmationDate;
    double Paid = 0;
    QString ConfirmationNumber, ConfirmationText, Reason;
};

// The run's settings and state that the writers share.
struct TExportRun {
    QString Format;
    QString CodePage = CodePageWindows;
    QString Kind = KindPaymentOrder;
    QString ReceivingProgram;      // `POLUCH_`
    QDate BeginDate, EndDate;
    QDateTime Created;             // the moment the client-bank header names
    bool HeaderWritten = false;
    int Written = 0;               // documents written so far, this one included while writing
    int Counted = 0;               // documents accepted by the first pass
    double Total = 0;              // and their amounts
    bool Autonomous = false;       // the general option `_ISAU_` is "1"
    bool Kazennoe = false;         // the general option `_ISBT_` is "1"
};

}  // namespace BankExport
