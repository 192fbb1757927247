#include "tMenuWalkRegistration.h"

#include "shell/startup/uProgramBlock.h"

#include "service/maintenance/uInitDataBase.h"
#include "workbook/uTableEditorForm.h"
#include "workbook/uTextEditorForm.h"
#include "documents/uJournalDoc.h"
#include "documents/uJournalEntries.h"
#include "docforms/uFormDocumentFactory.h"
#include "journals/uJournalDocForm.h"
#include "journals/uJournalsRegistration.h"
#include "forms/uFormsRegistration.h"
#include "cashforms/uCashFormsRegistration.h"
#include "assetforms/uAssetFormsRegistration.h"
#include "settleforms/uSettleFormsRegistration.h"
#include "treasuryforms/uTreasuryFormsRegistration.h"
#include "bankforms/uBankFormsRegistration.h"
#include "invoiceforms/uInvoiceFormsRegistration.h"
#include "matforms/uMatFormsRegistration.h"
#include "references/uRefElementFactory.h"
#include "references/uReferenceForm.h"
#include "refprint/uReferencePrint.h"
#include "elementforms/uElementForms.h"
#include "templateforms/uTemplateForms.h"
#include "reports/uReportsRegistration.h"
#include "ledgerreports/uLedgerReportsRegistration.h"
#include "printforms/uPrintFormsRegistration.h"
#include "registers/uNUchet.h"
#include "settlements/uSettlementsRegistration.h"
#include "regforms/uRegFormsRegistration.h"


void InstallMenuWalkSubsystems()
{
    uProgramBlock::InstallProgramServices();
    InstallDataBaseOperations();
    TTableEditorForm::Register();
    TTextEditorForm::Register();
    TJournalDoc::Register();
    // The journal commands of the menu open the journal of documents window.
    TJournalDocForm::Register();
    // Documents open in their forms through the document form factory.
    RegisterDocumentForms();
    // The journal of entries and the bookkeeping totals open in their windows.
    RegisterJournalWindows();
    // Manual entries, operations and typical operations in their forms.
    RegisterEntryForms();
    // Cash orders and the cash book sheet in their forms.
    RegisterCashForms();
    // VAT book lines, offsets of advances and the parents' fee in their forms.
    RegisterSettleForms();
    // Budget obligations, personal-account lines, Treasury requests, state contracts and
    // clarifications in their forms.
    RegisterTreasuryForms();
    // The fixed-asset operations in their form.
    RegisterAssetForms();
    // Payment orders, payment requests and acceptances in their forms.
    RegisterBankForms();
    // VAT invoices received and issued in their form.
    RegisterInvoiceForms();
    // Menu requisitions, amortization of materials and movements of strict-reporting forms in their forms.
    RegisterMatForms();
    // Every book of the menu opens in the reference-book window; element forms by their kind.
    TReferenceForm::Register();
    TRefElementFactory::Install();
    // A book prints through its template, a list window's grid to a workbook.
    ReferencePrint::Register();
    // The element forms of the books, by the kinds of the factory.
    RegisterElementForms();
    // Print templates, report visibility and the external reporting books, over the common kinds.
    RegisterTemplateForms();
    RegisterReports();
    // The ledger reports' own parameter forms in place of the generic one.
    RegisterLedgerReports();
    // The register commands open the card lists; their cards' movements open from there.
    RegisterRegisterWindows();
    // Documents print through their templates into the spreadsheet editor.
    InstallDocumentPrinting();
    // The register of settlements and the reconciliation act from the main menu and the documents.
    RegisterSettlementWindows();

}

void MenuWalkConsoleCreated(TAppConsole& console)
{
    InstallJournalEntries(console);
    InstallReportLinks(console);
    // The tax-accounting module: opened at the start, refreshed after its books are saved.
    InstallTaxAccounting(console);
    (void)console;
}
