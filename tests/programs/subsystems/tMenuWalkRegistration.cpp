#include "tMenuWalkRegistration.h"

#include "shell/startup/uProgramBlock.h"

#include "service/maintenance/uInitDataBase.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTextEditorForm.h"
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/cash/uCashFormsRegistration.h"
#include "docforms/assets/uAssetFormsRegistration.h"
#include "docforms/settlements/uSettleFormsRegistration.h"
#include "docforms/treasury/uTreasuryFormsRegistration.h"
#include "docforms/bank/uBankFormsRegistration.h"
#include "docforms/invoices/uInvoiceFormsRegistration.h"
#include "docforms/materials/uMatFormsRegistration.h"
#include "windows/references/uRefElementFactory.h"
#include "windows/references/uReferenceForm.h"
#include "windows/refprint/uReferencePrint.h"
#include "windows/elementforms/uElementForms.h"
#include "windows/templateforms/uTemplateForms.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "engine/registers/uNUchet.h"
#include "windows/settlements/uSettlementsRegistration.h"
#include "windows/registers/uRegFormsRegistration.h"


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
