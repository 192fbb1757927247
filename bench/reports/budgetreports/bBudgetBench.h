#pragma once
// What the budget-report benchmarks share: the end of a world's making, its entries exported as the
// journal hledger reads, the report forms registered and no sheet built by the runs.

#include "bench/uBenchReportForm.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "reports/budgetreports/uBudgetReportsRegistration.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"

// The world's entries written as "entries.journal" of its folder (named in `journal`; Error set when
// not written), the report forms registered; the runs end with the report table.
inline void FinishBudgetBenchWorld(TBenchHostWorld& world, QString& journal)
{
    TLedgerJournalExport exporter;
    journal = world.Dir.filePath(QStringLiteral("entries.journal"));
    if (!exporter.WriteFile(journal))
        world.Error = exporter.Error;
    RegisterReports();
    RegisterBudgetReports();
    TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code.clear(); };
}
