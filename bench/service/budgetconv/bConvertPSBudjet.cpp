// "Конвертация счетов" on embedded Firebird against isql-fb running the very statements the stage
// ran, in one transaction, on a copy of the database taken before the stage. The budget chart of
// the document tests with a correspondence that renames a group (ids kept, nothing to move) and
// maps two groups to one (the accounts of the second moved), and DN_BENCH_BUDGETCONV_ENTRIES
// entries on them (20,000 by default; 200,000 for the figure of record).

#include "core/util/uMessageBox.h"
#include "service/budgetconv/uConvertPSBudjet.h"
#include "uBenchProcessingHost.h"

#include "uBenchIsql.h"
#include "uBenchMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bConvertPSBudjet {

// An unset or non-numeric variable reads as 0, so it falls back to 20,000 just as zero and
// negative numbers do.
int Entries()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_BUDGETCONV_ENTRIES");
    return n > 0 ? n : 20000;
}

// A failed setup step is recorded in Error, which the conversion benchmark checks before it
// starts. Statements begins empty and is filled by that benchmark for the isql one.
struct TWorld
{
    QTemporaryDir Dir;
    QString File, Copy, Error;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    QStringList Statements;

    TWorld()
    {
        SetMessagesSuppressed(true);
        File = BenchLocation(Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("conv.gdb"));
        Copy = Dir.path() + QStringLiteral("/copy.gdb");
        Host = OpenBenchHost(QStringLiteral("INTERBASE"), File);
        if (!Host || !Host->SetBudgetMode(true)) {
            Error = QStringLiteral("configuration not made");
            return;
        }
        auto& host = *Host;
        const QString newChart = QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_НОВЫЙ_БТ");
        QHash<QString, int> fresh;
        // Parents must stand before their children, since the parent's id is looked up among the
        // rows already added. For 105.46.1 the parent is 105.46; 105 has no dot, so its lookup of
        // an empty code yields 0. A non-empty second value marks an element and becomes its IFIN_.
        for (const auto& [code, source] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"105", ""}, {"105.46", ""}, {"105.46.1", "БТ"}, {"105.46.2", "ВБ"}, {"302", ""}, {"302.30", ""}, {"302.30.1", "БТ"}, {"302.30.2", "ВБ"}}) {
            const QString c = QString::fromUtf8(code);
            const QString parent = c.contains(QLatin1Char('.')) ? c.section(QLatin1Char('.'), 0, -2) : QString();
            fresh.insert(c, host.AddRow(newChart, {{"CODE_", c}, {"DESCR_", c}, {"PARENT_", fresh.value(parent)},
                                                   {"ELEMENT_", *source ? "1" : "0"}, {"DEL_", "0"}, {"IFIN_", QString::fromUtf8(source)}}));
        }
        // 105.36 alone goes to 105.46, while 302.31 and 302.34 both go to 302.30, which is where
        // accounts of two groups meet.
        for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{{"105.36", "105.46"}, {"302.31", "302.30"}, {"302.34", "302.30"}})
            host.AddRow(QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ"),
                        {{"CODE_", from}, {"ACCSR_", from}, {"IDACCSR_", host.BudgetAccount(QString::fromUtf8(from))}, {"ACCDT_", to},
                         {"IDACCDT_", fresh.value(QString::fromUtf8(to))}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
        // The loop takes these pairs in turn, so a third of the entries credit an account of
        // 302.31 and the rest one of 302.34. All debits are on 105.36.
        const std::pair<const char*, const char*> pairs[] = {{"105.36.1", "302.34.1"}, {"105.36.2", "302.34.2"}, {"105.36.2", "302.31.2"}};
        auto entries = OpenForAppending(QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
        for (int i = 0; i < Entries(); ++i) {
            const auto& [dt, ct] = pairs[i % 3];
            entries->Insert();
            // Dates run from 1 October to 29 December 2010, before the DocumentsDate of the
            // conversion.
            entries->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2010, 10, 1).addDays(i % 90)));
            entries->SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(host.BudgetAccount(QString::fromUtf8(dt))));
            entries->SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(host.BudgetAccount(QString::fromUtf8(ct))));
            entries->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(double(i % 1000) + 0.5));
            entries->Post();
            // Entries are applied in batches of 5,000 to limit the pending changes. The check
            // after the loop writes the remainder, such as the last 2,000 of 12,000.
            if (entries->ChangeCount() >= 5000 && !entries->ApplyUpdates(false))
                break;
        }
        if (entries->ChangeCount() > 0 && !entries->ApplyUpdates(false)) {
            Error = QStringLiteral("entries not written");
            return;
        }
        // The database is closed so that the file is copied while this host does not have it open,
        // then reopened for the conversion. The copy keeps the state before the stage, on which
        // the isql run depends.
        host.CloseDatabase();
        if (!QFile::copy(File, Copy))
            Error = QStringLiteral("copy not made");
        host.OpenDatabase();
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

void BM_ConvertAccounts_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!w.Error.isEmpty())
        return state.SkipWithError(w.Error.toUtf8().constData());
    // the stage's question answered by a script, not by the suppression of the world's messages
    SetMessagesSuppressed(false);
    for (auto _ : state) {
        // Supplies the answer Yes to the question of the stage, so the run does not wait for a
        // user.
        TScriptedMessageBoxes boxes({IDYES});
        TConvertPSBudjet run;
        run.DocumentsDate = QDate(2011, 1, 13);
        run.Chosen[0] = true;
        // Collects the statements as the conversion runs them. One iteration is registered because
        // a second would work on converted data and append its statements to the same list.
        run.Replacement.OnStatement = [&w](const QString& s) { w.Statements << s; };
        if (!run.RunChosen() || run.Results[0] != TConvertPSBudjet::TStageResult::Done)
            return state.SkipWithError(("conversion failed: " + run.Error).toUtf8().constData());
        state.counters["statements"] = run.Replacement.StatementsRun;
        state.counters["rows"] = double(run.Replacement.RowsChanged);
    }
    SetMessagesSuppressed(true);
}

// Depends on BM_ConvertAccounts_Firebird having run earlier in the same process; selected alone by
// a filter, it is skipped with an error.
void BM_IsqlSameStatements_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (w.Statements.isEmpty())
        return state.SkipWithError("no statements of the conversion to run");
    // The single COMMIT at the end puts the statements into one transaction, and QUIT ends isql.
    const QString script = w.Statements.join(QStringLiteral(";\n")) + QStringLiteral(";\nCOMMIT;\nQUIT;\n");
    for (auto _ : state) {
        const QString error = RunIsql(w.Copy, script);
        if (!error.isEmpty())
            return state.SkipWithError(error.left(300).toUtf8().constData());
    }
}

// Wall time is used because the database work of the reference run happens in another process,
// whose CPU time is not counted here. The registration order also matters: this one produces the
// statements for the next.
BENCHMARK(BM_ConvertAccounts_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlSameStatements_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bConvertPSBudjet

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // The names must match the registered benchmark functions, as they are plain strings that
        // the compiler cannot check.
        reporter.PrintRatio("BM_ConvertAccounts_Firebird", "BM_IsqlSameStatements_Firebird",
                            "isql-fb running the same update statements in one transaction");
    });
}
