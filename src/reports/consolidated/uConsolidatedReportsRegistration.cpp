/*
 * Pairs form classes with the strings that name them in the report form factory. Nothing here runs
 * at static initialisation, so the pairs exist only once the function has been called.
 */
#include "reports/consolidated/uConsolidatedReportsRegistration.h"

#include "reports/consolidated/uR9004RepForm.h"
#include "reports/consolidated/uR9005RepForm.h"
#include "reports/consolidated/uR9006RepForm.h"
#include "reports/consolidated/uR9007RepForm.h"
#include "reports/consolidated/uR9062RepForm.h"
#include "reports/consolidated/uR9063RepForm.h"
#include "reports/consolidated/uR9064RepForm.h"
#include "reports/consolidated/uR9065RepForm.h"
#include "reports/consolidated/uR9072RepForm.h"
#include "reports/consolidated/uR9073RepForm.h"
#include "reports/workbook/uFormReportFactory.h"

void RegisterConsolidatedReports()
{
    // The compiler checks the template argument but not the string, so a misspelt name would still
    // build. A new form needs its header above and a line here.
    RegisterReportFormClass<TR9004RepForm>("TR9004RepForm");
    RegisterReportFormClass<TR9005RepForm>("TR9005RepForm");
    RegisterReportFormClass<TR9006RepForm>("TR9006RepForm");
    RegisterReportFormClass<TR9007RepForm>("TR9007RepForm");
    RegisterReportFormClass<TR9062RepForm>("TR9062RepForm");
    RegisterReportFormClass<TR9063RepForm>("TR9063RepForm");
    RegisterReportFormClass<TR9064RepForm>("TR9064RepForm");
    RegisterReportFormClass<TR9065RepForm>("TR9065RepForm");
    RegisterReportFormClass<TR9072RepForm>("TR9072RepForm");
    RegisterReportFormClass<TR9073RepForm>("TR9073RepForm");
}
