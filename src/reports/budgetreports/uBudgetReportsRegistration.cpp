#include "reports/budgetreports/uBudgetReportsRegistration.h"

#include "reports/budgetreports/uR7001RepForm.h"
#include "reports/workbook/uFormReportFactory.h"

void RegisterBudgetReports()
{
    RegisterReportFormClass<TR7001RepForm>("TR7001RepForm");
}
