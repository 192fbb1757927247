#pragma once
// What a benchmark of the ledger report forms runs in: a report database, the shell services, a
// folder for the forms' templates and the workbook's environment over it; messages are gathered into
// Failure instead of being shown.

#include "core/util/uMessageBox.h"
#include "reports/fill/tReportFixture.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QTemporaryDir>

#include <memory>

struct TReportBenchWorld
{
    tReports::TReportDb Db{QStringLiteral("INTERBASE")};
    tReports::TTestShell Shell;
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    QString Failure;

    TReportBenchWorld()
    {
        SetShellServices(&Shell);
        SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
            Failure += r.Caption + QStringLiteral(": ") + r.Text + QLatin1Char('\n');
            return int(IDOK);
        });
        TDnF1BookEnvironment e;
        e.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
        e.DecimalSeparator = [] { return QChar(u'.'); };
        e.HandOverDir = [this] { return Forms.path(); };
        e.ApplicationTitle = [] { return QStringLiteral("Тест"); };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        if (!Db.Failure.isEmpty())
            Failure = Db.Failure;
    }
};
