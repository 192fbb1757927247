#pragma once
// What the report-form benchmarks share: a form opened by its menu command and "Отчет" timed up to
// its report table, and the reference runs of isql-fb and hledger over the same world.

#include "bench/uBenchIsql.h"
#include "bench/uBenchWorld.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

#include <benchmark/benchmark.h>

// The form of that class last opened; null when none is open.
template <typename TForm>
TForm* FindBenchForm()
{
    TForm* form = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TForm*>(w))
            form = f;
    return form;
}

// Times "Отчет" of the form `open` opens, its fields set by `prepare` beforehand; what `count` reads
// of the finished form as the counter.
template <typename TForm>
void RunOpenedBenchForm(benchmark::State& state, const QString& worldError, const std::function<void()>& open, const char* counter,
                        const std::function<void(TForm&)>& prepare, const std::function<double(TForm&)>& count)
{
    if (BenchWorldFailed(state, worldError))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        open();
        QPointer<TForm> form = FindBenchForm<TForm>();
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        prepare(*form);
        state.ResumeTiming();
        form->cmdGetReport->trigger();
        state.PauseTiming();
        state.counters[counter] = count(*form);
        delete form.data();
        state.ResumeTiming();
    }
}

// The rows of the form's report table.
template <typename TForm>
double BenchReportRows(TForm& form)
{
    return form.ReportTable->RecordCount();
}

// Times isql-fb running the query over the host's database (closed meanwhile), its output thrown away.
inline void RunIsqlOver(benchmark::State& state, tDocumentsHost::TDocumentsHost& host, const QString& worldError, const QString& query)
{
    if (BenchWorldFailed(state, worldError))
        return;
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

// Times hledger run with these arguments, its output thrown away.
inline void RunHledgerOver(benchmark::State& state, const QString& worldError, const QStringList& arguments)
{
    if (BenchWorldFailed(state, worldError))
        return;
    for (auto _ : state) {
        QProcess hledger;
        hledger.start(QStringLiteral("hledger"), arguments);
        if (!hledger.waitForStarted(10000)) {
            state.SkipWithError("hledger is missing");
            return;
        }
        hledger.waitForFinished(600000);
        benchmark::DoNotOptimize(hledger.readAllStandardOutput().size());
    }
}
