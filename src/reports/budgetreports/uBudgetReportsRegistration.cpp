/*
 * Binds each form's class name, as text, to its C++ type in the report form factory. It holds no
 * state of its own and consists of a single pass of registrations.
 */
#include "reports/budgetreports/uBudgetReportsRegistration.h"

#include "reports/budgetreports/uR2041RepForm.h"
#include "reports/budgetreports/uR2042RepForm.h"
#include "reports/budgetreports/uR2050RepForm.h"
#include "reports/budgetreports/uR2051RepForm.h"
#include "reports/budgetreports/uR2052RepForm.h"
#include "reports/budgetreports/uR2070RepForm.h"
#include "reports/budgetreports/uR9000RepForm.h"
#include "reports/budgetreports/uR2053RepForm.h"
#include "reports/budgetreports/uR2054RepForm.h"
#include "reports/budgetreports/uR2055RepForm.h"
#include "reports/budgetreports/uR2071RepForm.h"
#include "reports/budgetreports/uR2080RepForm.h"
#include "reports/budgetreports/uR2081RepForm.h"
#include "reports/budgetreports/uR7001RepForm.h"
#include "reports/budgetreports/uR7002RepForm.h"
#include "reports/budgetreports/uR7003RepForm.h"
#include "reports/budgetreports/uR7004RepForm.h"
#include "reports/budgetreports/uR8000RepForm.h"
#include "reports/budgetreports/uR9999RepForm.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uFormReportFactory.h"

// A new form needs two edits here: its header among the includes, since the template is given the
// type itself, and a line in this list. The compiler does not compare the string with the template
// argument, so a misspelt name still builds and the form is then registered under the wrong key.
// In each line below the text repeats the class name exactly; keep both in step when a class is
// renamed.
void RegisterBudgetReports()
{
    RegisterReportFormClass<TR2041RepForm>("TR2041RepForm");
    RegisterReportFormClass<TR2042RepForm>("TR2042RepForm");
    RegisterReportFormClass<TR2050RepForm>("TR2050RepForm");
    RegisterReportFormClass<TR2051RepForm>("TR2051RepForm");
    RegisterReportFormClass<TR2052RepForm>("TR2052RepForm");
    RegisterReportFormClass<TR2070RepForm>("TR2070RepForm");
    RegisterReportFormClass<TR9000RepForm>("TR9000RepForm");
    RegisterReportFormClass<TR2053RepForm>("TR2053RepForm");
    RegisterReportFormClass<TR2054RepForm>("TR2054RepForm");
    RegisterReportFormClass<TR2055RepForm>("TR2055RepForm");
    RegisterReportFormClass<TR2071RepForm>("TR2071RepForm");
    RegisterReportFormClass<TR2080RepForm>("TR2080RepForm");
    RegisterReportFormClass<TR2081RepForm>("TR2081RepForm");
    RegisterReportFormClass<TR7001RepForm>("TR7001RepForm");
    RegisterReportFormClass<TR7002RepForm>("TR7002RepForm");
    RegisterReportFormClass<TR8000RepForm>("TR8000RepForm");
    RegisterReportFormClass<TR7003RepForm>("TR7003RepForm");
    RegisterReportFormClass<TR7004RepForm>("TR7004RepForm");
    RegisterReportFormClass<TR9999RepForm>("TR9999RepForm");
}
