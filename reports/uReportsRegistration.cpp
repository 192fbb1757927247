#include "reports/uReportsRegistration.h"

#include "reports/uAccountAnalyses.h"
#include "reports/uDNReport.h"
#include "reports/uTurnoverBalanceSheets.h"
#include "shell/mainwindow/uObjectRunner.h"

void RegisterReports()
{
    RegisterTurnoverBalanceSheets();
    RegisterAccountAnalyses();
    TObjectKind kind;
    kind.Create = [](const TOpenRequest& r) -> QObject* {
        return new TDNReport(r.Owner, r.Key, r.Title, r.ConnectId, false);
    };
    kind.IsReady = [](QObject* o) {
        auto* report = qobject_cast<TDNReport*>(o);
        return report && report->Ready;
    };
    kind.WindowName = [](QObject*) { return QString(); };   // the report's Execute looks for its own window
    kind.SetImageIndex = [](QObject* o, int index) {
        if (auto* report = qobject_cast<TDNReport*>(o))
            report->ImageIndex = index;
    };
    // A report whose Execute created no form is freed by the runner.
    kind.Show = [](QObject* o, const TOpenRequest&) {
        auto* report = qobject_cast<TDNReport*>(o);
        return report && report->Execute(QString(), false);
    };
    RegisterObjectKind(QStringLiteral("TDNReport"), kind);
}
