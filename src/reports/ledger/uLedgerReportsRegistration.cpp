#include "reports/ledger/uLedgerReportsRegistration.h"

#include "reports/ledger/uR2001RepForm.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "reports/workbook/uFormReportFactory.h"

void RegisterLedgerReports()
{
    FormReportFactory().Register(QStringLiteral("TR2001RepForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TR2001RepForm(p);
        TCustomReportForm::ShowForm(form);
        return form;
    });
}
