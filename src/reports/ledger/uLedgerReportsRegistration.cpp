#include "reports/ledger/uLedgerReportsRegistration.h"

#include "reports/ledger/uR2001RepForm.h"
#include "reports/ledger/uR2002RepForm.h"
#include "reports/ledger/uR2003RepForm.h"
#include "reports/ledger/uR2004RepForm.h"
#include "reports/ledger/uR2012RepForm.h"
#include "reports/ledger/uR2013RepForm.h"
#include "reports/ledger/uR2014RepForm.h"
#include "reports/ledger/uR2015RepForm.h"
#include "reports/ledger/uR2017RepForm.h"
#include "reports/ledger/uR2021RepForm.h"
#include "reports/ledger/uR2040RepForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "reports/workbook/uFormReportFactory.h"

namespace {

template <typename TForm>
void RegisterForm(const char* className)
{
    FormReportFactory().Register(QString::fromLatin1(className), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TForm(p);
        TCustomReportForm::ShowForm(form);
        return form;
    });
}

}  // namespace

void RegisterLedgerReports()
{
    RegisterForm<TR2001RepForm>("TR2001RepForm");
    RegisterForm<TR2002RepForm>("TR2002RepForm");
    RegisterForm<TR2003RepForm>("TR2003RepForm");
    RegisterForm<TR2004RepForm>("TR2004RepForm");
    RegisterForm<TR2012RepForm>("TR2012RepForm");
    RegisterForm<TR2013RepForm>("TR2013RepForm");
    RegisterForm<TR2014RepForm>("TR2014RepForm");
    RegisterForm<TR2015RepForm>("TR2015RepForm");
    RegisterForm<TR2017RepForm>("TR2017RepForm");
    RegisterForm<TR2021RepForm>("TR2021RepForm");
    RegisterForm<TR2040RepForm>("TR2040RepForm");
}
