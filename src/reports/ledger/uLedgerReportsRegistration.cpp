/*
 * Makes the ledger report forms known to the form factory, pairing each class with the text name
 * it is registered under.
 */
#include "reports/ledger/uLedgerReportsRegistration.h"

#include "reports/ledger/uR2001RepForm.h"
#include "reports/ledger/uR2002RepForm.h"
#include "reports/ledger/uR2003RepForm.h"
#include "reports/ledger/uR2004RepForm.h"
#include "reports/ledger/uR2005RepForm.h"
#include "reports/ledger/uR2006RepForm.h"
#include "reports/ledger/uR2011RepForm.h"
#include "reports/ledger/uR2012RepForm.h"
#include "reports/ledger/uR2013RepForm.h"
#include "reports/ledger/uR2014RepForm.h"
#include "reports/ledger/uR2015RepForm.h"
#include "reports/ledger/uR2016RepForm.h"
#include "reports/ledger/uR2017RepForm.h"
#include "reports/ledger/uR2018RepForm.h"
#include "reports/ledger/uR2019RepForm.h"
#include "reports/ledger/uR2020RepForm.h"
#include "reports/ledger/uR2021RepForm.h"
#include "reports/ledger/uR2040RepForm.h"
#include "reports/workbook/uFormReportFactory.h"

// Nothing here registers itself at program start: the pairs exist only once this function has been
// called.
void RegisterLedgerReports()
{
    // The text repeats the class name, but the compiler does not compare the two, so a renamed
    // class needs both changed. The numbering has gaps, from 2006 to 2011 and from 2021 to 2040,
    // so a new form is not picked up by its number: it needs its own include above and its own
    // line here.
    RegisterReportFormClass<TR2001RepForm>("TR2001RepForm");
    RegisterReportFormClass<TR2002RepForm>("TR2002RepForm");
    RegisterReportFormClass<TR2003RepForm>("TR2003RepForm");
    RegisterReportFormClass<TR2004RepForm>("TR2004RepForm");
    RegisterReportFormClass<TR2005RepForm>("TR2005RepForm");
    RegisterReportFormClass<TR2006RepForm>("TR2006RepForm");
    RegisterReportFormClass<TR2011RepForm>("TR2011RepForm");
    RegisterReportFormClass<TR2012RepForm>("TR2012RepForm");
    RegisterReportFormClass<TR2013RepForm>("TR2013RepForm");
    RegisterReportFormClass<TR2014RepForm>("TR2014RepForm");
    RegisterReportFormClass<TR2015RepForm>("TR2015RepForm");
    RegisterReportFormClass<TR2016RepForm>("TR2016RepForm");
    RegisterReportFormClass<TR2017RepForm>("TR2017RepForm");
    RegisterReportFormClass<TR2018RepForm>("TR2018RepForm");
    RegisterReportFormClass<TR2019RepForm>("TR2019RepForm");
    RegisterReportFormClass<TR2020RepForm>("TR2020RepForm");
    RegisterReportFormClass<TR2021RepForm>("TR2021RepForm");
    RegisterReportFormClass<TR2040RepForm>("TR2040RepForm");
}
