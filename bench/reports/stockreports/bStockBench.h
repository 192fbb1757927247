#pragma once
// What the stock and fixed-asset report benchmarks share besides the report-form runs: a form opened
// by its menu command of the reports, and the end of a world's making.

#include "bench/uBenchReportForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QString>

#include <functional>

#include <benchmark/benchmark.h>

// The form a menu command opens; null when none.
template <typename TForm>
TForm* OpenBenchForm(int command)
{
    RunReportByNumber(nullptr, command, 0, false);
    return FindBenchForm<TForm>();
}

// The end of a world's making: what is left written, the report forms registered, and no sheet built
// by the runs (they end with the report table).
inline void FinishStockBenchWorld()
{
    TDnStorage* storage = DnDataContext()->Storage();
    if (storage->InTransaction())
        storage->Commit();
    RegisterReports();
    RegisterStockReports();
    TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code.clear(); };
}

// Times "Отчет" of the form of a menu command, its fields set by `prepare` beforehand; the rows of
// its report table as the counter.
template <typename TForm>
void RunBenchForm(benchmark::State& state, const QString& worldError, int command, const char* counter, const std::function<void(TForm&)>& prepare)
{
    RunOpenedBenchForm<TForm>(
        state, worldError, [command] { RunReportByNumber(nullptr, command, 0, false); }, counter, prepare, BenchReportRows<TForm>);
}
