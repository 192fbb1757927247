/*
 * Ties the name of each stock report form to its C++ class in the report form factory, all in one
 * explicit call, so none of these names is registered from here until that call is made.
 */
#include "reports/stockreports/uStockReportsRegistration.h"

#include "reports/stockreports/uR2030RepForm.h"
#include "reports/stockreports/uR2031RepForm.h"
#include "reports/stockreports/uR2032RepForm.h"
#include "reports/stockreports/uR2033RepForm.h"
#include "reports/stockreports/uR2035RepForm.h"
#include "reports/stockreports/uR2036RepForm.h"
#include "reports/stockreports/uR2037RepForm.h"
#include "reports/stockreports/uR2038RepForm.h"
#include "reports/stockreports/uR2060RepForm.h"
#include "reports/stockreports/uR2061RepForm.h"
#include "reports/stockreports/uR2062RepForm.h"
#include "reports/stockreports/uR2063RepForm.h"
#include "reports/stockreports/uR2068RepForm.h"
#include "reports/stockreports/uR2064RepForm.h"
#include "reports/stockreports/uR2065RepForm.h"
#include "reports/stockreports/uR2066RepForm.h"
#include "reports/stockreports/uR2067RepForm.h"
#include "reports/workbook/uFormReportFactory.h"

void RegisterStockReports()
{
    // The class is given twice, as the template argument and as a string, and the compiler does
    // not compare the two. A misspelt string still builds but registers the form under the wrong
    // name, so change both when a form is renamed. A new form needs its header included above as
    // well, since the template argument must be a declared class.
    RegisterReportFormClass<TR2030RepForm>("TR2030RepForm");
    RegisterReportFormClass<TR2031RepForm>("TR2031RepForm");
    RegisterReportFormClass<TR2032RepForm>("TR2032RepForm");
    RegisterReportFormClass<TR2033RepForm>("TR2033RepForm");
    RegisterReportFormClass<TR2035RepForm>("TR2035RepForm");
    RegisterReportFormClass<TR2036RepForm>("TR2036RepForm");
    RegisterReportFormClass<TR2037RepForm>("TR2037RepForm");
    RegisterReportFormClass<TR2038RepForm>("TR2038RepForm");
    RegisterReportFormClass<TR2060RepForm>("TR2060RepForm");
    RegisterReportFormClass<TR2061RepForm>("TR2061RepForm");
    RegisterReportFormClass<TR2062RepForm>("TR2062RepForm");
    RegisterReportFormClass<TR2063RepForm>("TR2063RepForm");
    RegisterReportFormClass<TR2068RepForm>("TR2068RepForm");
    RegisterReportFormClass<TR2064RepForm>("TR2064RepForm");
    RegisterReportFormClass<TR2065RepForm>("TR2065RepForm");
    RegisterReportFormClass<TR2066RepForm>("TR2066RepForm");
    RegisterReportFormClass<TR2067RepForm>("TR2067RepForm");
}
