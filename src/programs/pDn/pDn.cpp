// pDn: the main program. The program block: the application, the console and its creation
// sequence, the splash, the main window and the message loop; every unhandled exception ends in
// the application's one handler (TDnApplication::HandleException). SIGTERM and SIGINT end the
// program in order, as the closing of the main window does.
#include "core/util/uExceptions.h"
#include "shell/startup/uDnApplication.h"
#include "shell/startup/uProgramBlock.h"
#include "shell/startup/uStartup.h"

#ifdef DN_WITH_SERVICE
#include "service/maintenance/uInitDataBase.h"
#endif
#ifdef DN_WITH_WORKBOOK
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTextEditorForm.h"
#endif
#ifdef DN_WITH_DOCUMENTS
#include "engine/documents/uJournalDoc.h"
#include "engine/documents/uJournalEntries.h"
#endif
#ifdef DN_WITH_DOCFORMS
#include "docforms/base/uFormDocumentFactory.h"
#endif
#ifdef DN_WITH_JOURNALS
#include "windows/journals/uJournalDocForm.h"
#include "windows/journals/uJournalsRegistration.h"
#endif
#ifdef DN_WITH_FORMS
#include "docforms/entries/uFormsRegistration.h"
#endif
#ifdef DN_WITH_CASHFORMS
#include "docforms/cash/uCashFormsRegistration.h"
#endif
#ifdef DN_WITH_ASSETFORMS
#include "docforms/assets/uAssetFormsRegistration.h"
#endif
#ifdef DN_WITH_SETTLEFORMS
#include "docforms/settlements/uSettleFormsRegistration.h"
#endif
#ifdef DN_WITH_TREASURYFORMS
#include "docforms/treasury/uTreasuryFormsRegistration.h"
#endif
#ifdef DN_WITH_BANKFORMS
#include "docforms/bank/uBankFormsRegistration.h"
#endif
#ifdef DN_WITH_INVOICEFORMS
#include "docforms/invoices/uInvoiceFormsRegistration.h"
#endif
#ifdef DN_WITH_MATFORMS
#include "docforms/materials/uMatFormsRegistration.h"
#endif
#ifdef DN_WITH_REFERENCES
#include "windows/references/uRefElementFactory.h"
#include "windows/references/uReferenceForm.h"
#endif
#ifdef DN_WITH_REFPRINT
#include "windows/refprint/uReferencePrint.h"
#endif
#ifdef DN_WITH_ELEMENTFORMS
#include "windows/elementforms/uElementForms.h"
#endif
#ifdef DN_WITH_TEMPLATEFORMS
#include "windows/templateforms/uTemplateForms.h"
#endif
#ifdef DN_WITH_REPORTS
#include "reports/fill/uReportsRegistration.h"
#endif
#ifdef DN_WITH_LEDGERREPORTS
#include "reports/ledger/uLedgerReportsRegistration.h"
#endif
#ifdef DN_WITH_PRINTFORMS
#include "reports/printforms/uPrintFormsRegistration.h"
#endif
#ifdef DN_WITH_REGISTERS
#include "engine/registers/uNUchet.h"
#endif
#ifdef DN_WITH_SETTLEMENTS
#include "windows/settlements/uSettlementsRegistration.h"
#endif
#ifdef DN_WITH_REGFORMS
#include "windows/registers/uRegFormsRegistration.h"
#endif
#ifdef DN_WITH_DEMO
#include "programs/demo/uDemoBook.h"
#endif

namespace pDn {

int Run(int argc, char** argv)
{
    // Taken before anything else runs, so that no program started from here inherits the mark.
    const bool startedByUpdater = uStartup::TakeUpdatedMark();
    TDnApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("pDn"));
    app.setApplicationDisplayName(QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"));
    TTerminationSignals terminationSignals(&app);
    uProgramBlock::InstallProgramServices();
#ifdef DN_WITH_SERVICE
    InstallDataBaseOperations();
#endif
#ifdef DN_WITH_WORKBOOK
    TTableEditorForm::Register();
    TTextEditorForm::Register();
#endif
#ifdef DN_WITH_DOCUMENTS
    TJournalDoc::Register();
#endif
#ifdef DN_WITH_JOURNALS
    // The journal commands of the menu open the journal of documents window.
    TJournalDocForm::Register();
#endif
#ifdef DN_WITH_DOCFORMS
    // Documents open in their forms through the document form factory.
    RegisterDocumentForms();
#endif
#ifdef DN_WITH_JOURNALS
    // The journal of entries and the bookkeeping totals open in their windows.
    RegisterJournalWindows();
#endif
#ifdef DN_WITH_FORMS
    // Manual entries, operations and typical operations in their forms.
    RegisterEntryForms();
#endif
#ifdef DN_WITH_CASHFORMS
    // Cash orders and the cash book sheet in their forms.
    RegisterCashForms();
#endif
#ifdef DN_WITH_SETTLEFORMS
    // VAT book lines, offsets of advances and the parents' fee in their forms.
    RegisterSettleForms();
#endif
#ifdef DN_WITH_TREASURYFORMS
    // Budget obligations, personal-account lines, Treasury requests, state contracts and
    // clarifications in their forms.
    RegisterTreasuryForms();
#endif
#ifdef DN_WITH_ASSETFORMS
    // The fixed-asset operations in their form.
    RegisterAssetForms();
#endif
#ifdef DN_WITH_BANKFORMS
    // Payment orders, payment requests and acceptances in their forms.
    RegisterBankForms();
#endif
#ifdef DN_WITH_INVOICEFORMS
    // VAT invoices received and issued in their form.
    RegisterInvoiceForms();
#endif
#ifdef DN_WITH_MATFORMS
    // Menu requisitions, amortization of materials and movements of strict-reporting forms in their forms.
    RegisterMatForms();
#endif
#ifdef DN_WITH_REFERENCES
    // Every book of the menu opens in the reference-book window; element forms by their kind.
    TReferenceForm::Register();
    TRefElementFactory::Install();
#endif
#ifdef DN_WITH_REFPRINT
    // A book prints through its template, a list window's grid to a workbook.
    ReferencePrint::Register();
#endif
#ifdef DN_WITH_ELEMENTFORMS
    // The element forms of the books, by the kinds of the factory.
    RegisterElementForms();
#endif
#ifdef DN_WITH_TEMPLATEFORMS
    // Print templates, report visibility and the external reporting books, over the common kinds.
    RegisterTemplateForms();
#endif
#ifdef DN_WITH_REPORTS
    RegisterReports();
#endif
#ifdef DN_WITH_LEDGERREPORTS
    // The ledger reports' own parameter forms in place of the generic one.
    RegisterLedgerReports();
#endif
#ifdef DN_WITH_REGFORMS
    // The register commands open the card lists; their cards' movements open from there.
    RegisterRegisterWindows();
#endif
#ifdef DN_WITH_PRINTFORMS
    // Documents print through their templates into the spreadsheet editor.
    InstallDocumentPrinting();
#endif
#ifdef DN_WITH_SETTLEMENTS
    // The register of settlements and the reconciliation act from the main menu and the documents.
    RegisterSettlementWindows();
#endif

    uProgramBlock::TProgramRun run;
    run.StartedByUpdater = startedByUpdater;
    // The subsystems that answer the console's hooks (the journal of entries, report links).
    run.ConsoleCreated = [](TAppConsole& console) {
#ifdef DN_WITH_DOCUMENTS
        InstallJournalEntries(console);
#endif
#ifdef DN_WITH_REPORTS
        InstallReportLinks(console);
#endif
#ifdef DN_WITH_REGISTERS
        // The tax-accounting module: opened at the start, refreshed after its books are saved.
        InstallTaxAccounting(console);
#endif
        (void)console;
    };
#ifdef DN_WITH_DEMO
    // The demo configuration that holds nothing yet gets the demo organisation and its quarter.
    run.MainWindowShown = [](TAppConsoleForm&, TStartup& startup) { FillFreshDemo(startup.Console()); };
#endif
    return uProgramBlock::RunProgram(terminationSignals, run);
}

}  // namespace pDn

int main(int argc, char** argv)
{
    try {
        return pDn::Run(argc, argv);
    } catch (...) {
        TDnApplication::HandleException(std::current_exception());
        return 1;
    }
}
