#pragma once
// What the stock and fixed-asset report benchmarks share: their world made once and released before
// the application ends, a report form opened by its menu command, and isql-fb timed over the world's
// database.

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "tDocumentsHost.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "shell/mainwindow/uObjectRunner.h"

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>

#include <benchmark/benchmark.h>

// The world of a benchmark program, made on first use.
template <typename TWorld>
TWorld& BenchWorld()
{
    static TWorld* world = [] {
        auto* w = new TWorld;
        ReleaseBeforeTheApplicationEnds([w] { delete w; });
        return w;
    }();
    return *world;
}

// The form a menu command opens; null when none.
template <typename TForm>
TForm* OpenBenchForm(int command)
{
    RunReportByNumber(nullptr, command, 0, false);
    TForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TForm*>(w))
            form = f;
    return form;
}

// Times isql-fb running the query over the host's database (closed meanwhile), its output thrown away.
inline void RunIsqlOver(benchmark::State& state, tDocumentsHost::TDocumentsHost& host, const QString& worldError, const QString& query)
{
    if (!worldError.isEmpty()) {
        state.SkipWithError(worldError.toUtf8().constData());
        return;
    }
    const QString db = host.Config()->DBName;
    host.CloseDatabase();
    const QString script = QStringLiteral("SET HEADING OFF;\nOUTPUT /dev/null;\n") + query + QStringLiteral("\nOUTPUT;\nQUIT;\n");
    for (auto _ : state) {
        const QString error = RunIsql(db, script);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toUtf8().constData());
            break;
        }
    }
    host.OpenDatabase();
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
    if (!worldError.isEmpty()) {
        state.SkipWithError(worldError.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TForm> form = OpenBenchForm<TForm>(command);
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        prepare(*form);
        state.ResumeTiming();
        form->cmdGetReport->trigger();
        state.PauseTiming();
        state.counters[counter] = form->ReportTable->RecordCount();
        delete form.data();
        state.ResumeTiming();
    }
}
