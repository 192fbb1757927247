#include "programs/subsystems/uSubsystems.h"

#include "docforms/assets/uAssetFormsRegistration.h"
#include "docforms/bank/uBankFormsRegistration.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "docforms/cash/uCashFormsRegistration.h"
#include "docforms/closing/uClosingFormsRegistration.h"
#include "docforms/entries/uFormsRegistration.h"
#include "docforms/goods/uGoodsRegistration.h"
#include "docforms/invoices/uInvoiceFormsRegistration.h"
#include "docforms/materials/uMatFormsRegistration.h"
#include "docforms/settlements/uSettleFormsRegistration.h"
#include "docforms/treasury/uTreasuryFormsRegistration.h"
#include "docforms/interchange/uInterchangeFormsRegistration.h"
#include "docforms/reconciliation/uReconciliationFormsRegistration.h"
#include "engine/documents/uDocumentsRegistration.h"
#include "engine/registers/uRegistersRegistration.h"
#include "programs/demo/uDemoBook.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/printforms/uPrintFormsRegistration.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/budgetreports/uBudgetReportsRegistration.h"
#include "reports/consolidated/uConsolidatedReportsRegistration.h"
#include "reports/workbook/uWorkbookRegistration.h"
#include "service/budgetconv/uConvertPSBudjetForm.h"
#include "service/datatools/uDataToolsRegistration.h"
#include "service/maintenance/uInitDataBase.h"
#include "service/migration/uUpgradeForm.h"
#include "service/processing/uProcessingRegistration.h"
#include "service/processing/uStockCostRegistration.h"
#include "service/refcheck/uRefCheckRegistration.h"
#include "service/settings/uSettingsRegistration.h"
#include "windows/bankexport/uExportInBank.h"
#include "windows/elementforms/uElementForms.h"
#include "windows/extreports/uExtReportsRegistration.h"
#include "windows/interchange/uInterchangeRegistration.h"
#include "windows/journals/uJournalsRegistration.h"
#include "windows/references/uReferencesRegistration.h"
#include "windows/refprint/uReferencePrint.h"
#include "windows/registers/uRegFormsRegistration.h"
#include "windows/settlements/uSettlementsRegistration.h"
#include "windows/templateforms/uTemplateForms.h"
#include "windows/vnocheck/uVNOCheckRegistration.h"
#include "windows/vnoupload/uVNOUpload.h"

namespace {

// A registration function that hooks nothing into the run.
std::function<void(TProgramHooks&)> Plain(void (*registration)())
{
    return [registration](TProgramHooks&) { registration(); };
}

}  // namespace

const std::vector<TSubsystem>& Subsystems()
{
    static const std::vector<TSubsystem> table{
        // Restructuring, reindexing and the other operations on the database.
        {QStringLiteral("service_maintenance"), Plain(InstallDataBaseOperations)},
        // The spreadsheet and rich-text editors.
        {QStringLiteral("reports_workbook"), Plain(RegisterWorkbookWindows)},
        // The journal of documents as a list; the journal of entries hooked into the console.
        {QStringLiteral("engine_documents"), RegisterDocuments},
        // The journal windows of the menu: documents, entries, bookkeeping totals.
        {QStringLiteral("windows_journals"), Plain(RegisterJournals)},
        // Documents open in their forms through the document form factory.
        {QStringLiteral("docforms_base"), Plain(RegisterDocumentForms)},
        // Manual entries, operations and typical operations.
        {QStringLiteral("docforms_entries"), Plain(RegisterEntryForms)},
        // Receipts, disposals and bills of goods, materials and fixed assets.
        {QStringLiteral("docforms_goods"), Plain(RegisterGoodsForms)},
        // Cash orders, the cash book sheet and the documents of accountable persons.
        {QStringLiteral("docforms_cash"), Plain(RegisterCashForms)},
        // VAT book lines, offsets of advances and the parents' fee.
        {QStringLiteral("docforms_settlements"), Plain(RegisterSettleForms)},
        // Budget obligations, personal-account lines, Treasury requests, state contracts and
        // clarifications.
        {QStringLiteral("docforms_treasury"), Plain(RegisterTreasuryForms)},
        // The fixed-asset operations.
        {QStringLiteral("docforms_assets"), Plain(RegisterAssetForms)},
        // Payment orders, payment requests, acceptances and bank statements.
        {QStringLiteral("docforms_bank"), Plain(RegisterBankForms)},
        // VAT invoices received and issued.
        {QStringLiteral("docforms_invoices"), Plain(RegisterInvoiceForms)},
        // Menu requisitions, amortization of materials and movements of strict-reporting forms.
        {QStringLiteral("docforms_materials"), Plain(RegisterMatForms)},
        // The month-close document with the steps of the close.
        {QStringLiteral("docforms_closing"), Plain(RegisterClosingForms)},
        // The reconciliation of the registers with the bookkeeping totals and the balance reformation.
        {QStringLiteral("docforms_reconciliation"), Plain(RegisterReconciliationForms)},
        // Every book of the menu in the reference-book window; element forms by their kind.
        {QStringLiteral("windows_references"), Plain(RegisterReferenceWindows)},
        // A book printed through its template, a list window's grid to a workbook.
        {QStringLiteral("windows_refprint"), Plain(ReferencePrint::Register)},
        // The element forms of the books, by the kinds of the factory.
        {QStringLiteral("windows_elementforms"), Plain(RegisterElementForms)},
        // Print templates, report visibility and the external reporting books.
        {QStringLiteral("windows_templateforms"), Plain(RegisterTemplateForms)},
        // The report engine behind the report commands; drill-down between reports.
        {QStringLiteral("reports_fill"), RegisterReportEngine},
        // The ledger reports' own parameter forms in place of the generic one.
        {QStringLiteral("reports_ledger"), Plain(RegisterLedgerReports)},
        // The stock reports' own parameter forms in place of the generic one.
        {QStringLiteral("reports_stockreports"), Plain(RegisterStockReports)},
        // The tax-register and budget reports' own parameter forms in place of the generic one.
        {QStringLiteral("reports_budgetreports"), Plain(RegisterBudgetReports)},
        // The consolidated reports over the documents imported from subordinate institutions.
        {QStringLiteral("reports_consolidated"), Plain(RegisterConsolidatedReports)},
        // The register commands open the card lists; their cards' movements open from there.
        {QStringLiteral("windows_registers"), Plain(RegisterRegisterWindows)},
        // Documents print through their templates into the spreadsheet editor.
        {QStringLiteral("reports_printforms"), Plain(InstallDocumentPrinting)},
        // The register of settlements and the reconciliation act.
        {QStringLiteral("windows_settlements"), Plain(RegisterSettlementWindows)},
        // The batch processings: posting documents in a batch, rebuilding the bookkeeping totals, deleting
        // the objects marked for deletion.
        {QStringLiteral("service_processing"), Plain(RegisterProcessingForms)},
        // The stock processings: the average cost of materials and goods for a month.
        {QStringLiteral("service_processing"), Plain(RegisterStockCostForms)},
        // The general and user options, the about windows and the calendar, the support letter, the
        // update check and the quick-start page.
        {QStringLiteral("service_settings"), Plain(RegisterSettingsWindows)},
        // The integrity check of the database.
        {QStringLiteral("service_datatools"), Plain(RegisterDataToolsForms)},
        {QStringLiteral("service_budgetconv"), Plain(TConvertPSBudjetForm::Register)},
        // Reference-book template sets: their export and the check of the books against a set.
        {QStringLiteral("service_refcheck"), Plain(RegisterRefCheckWindows)},
        // Tax accounting: its module opened at the start, refreshed after its books are saved.
        {QStringLiteral("engine_registers"), RegisterTaxAccounting},
        // The export of payment documents to bank-client programs and to the Treasury.
        {QStringLiteral("windows_bankexport"), Plain(TExportInBank::Register)},
        // Interchange files loaded into interchange documents from the journal's "Загрузить".
        {QStringLiteral("windows_interchange"), Plain(RegisterInterchangeLoader)},
        // The forms of the interchange documents: the estimate filled from the books and uploaded.
        {QStringLiteral("docforms_interchange"), Plain(RegisterInterchangeForms)},
        // The journal of reporting forms: their calculation into workbooks and the rows' copies.
        {QStringLiteral("windows_extreports"), Plain(RegisterExternalReporting)},
        // Moving from the older file-based program: the window "Переход на конфигурацию".
        {QStringLiteral("service_migration"), Plain(TUpgradeForm::Register)},
        // The control ratios between reporting forms: their window and the check behind the journals.
        {QStringLiteral("windows_vnocheck"), Plain(RegisterVNOCheck)},
        // The export of the reporting forms marked in their journal ("Выгрузка").
        {QStringLiteral("windows_vnoupload"), Plain(TVNOUploadForm::Register)},
        // The demo configuration that holds nothing yet gets the demo organisation and its quarter.
        {QStringLiteral("programs_demo"), RegisterDemo},
    };
    return table;
}

TProgramHooks RegisterSubsystems(const QStringList& leftOut)
{
    TProgramHooks hooks;
    for (const TSubsystem& subsystem : Subsystems())
        if (!leftOut.contains(subsystem.Library))
            subsystem.Register(hooks);
    return hooks;
}
