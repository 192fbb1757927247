// The settings' editors, each side by side with its raw limit in the same run:
// - saving one edited column descriptor, which rewrites the shipped "Sys0002.cds" beside the
//   program, against `cp` copying a file of the same size;
// - the numbering of the help topics of a rights template of 5,010 rows (10 top-level groups, 100
//   groups under them, 4,900 objects) on embedded Firebird, from topics all 0: the form's command
//   without its questions (read, number, write in one transaction) against isql-fb running the
//   same updates as one script (the reset statement and one update per row) on a database of the
//   same table, rows and forced-writes setting.
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "windows/elementforms/uR0027RefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console_services/tServicesFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace bench_settings {

constexpr int kGroups = 10;
constexpr int kSubgroups = 10;     // under each group
constexpr int kObjects = 49;       // under each subgroup

struct TContext
{
    std::unique_ptr<tServicesFixture::TConfiguration> Config;
    QTemporaryDir IsqlDir;
    QString IsqlDb;
    QString Script;   // the updates of one numbering
    QString Error;
};

// The template's rows as INSERT statements: "id, parent, code, element, topic".
QStringList TemplateRows()
{
    QStringList rows;
    int id = 100000;
    for (int g = 0; g < kGroups; ++g) {
        const int group = ++id;
        rows << QStringLiteral("%1, 0, '%2', '0', %3").arg(group).arg(g + 1, 2, 10, QLatin1Char('0')).arg(1000000 + g * 100000);
        for (int s = 0; s < kSubgroups; ++s) {
            const int subgroup = ++id;
            rows << QStringLiteral("%1, %2, '%3', '0', 0").arg(subgroup).arg(group).arg(s + 1);
            for (int o = 0; o < kObjects; ++o)
                rows << QStringLiteral("%1, %2, '%3', '1', 0").arg(++id).arg(subgroup).arg(s * 100 + o + 1);
        }
    }
    return rows;
}

TContext& Context()
{
    static TContext ctx;
    if (ctx.Config)
        return ctx;
    TScriptedMessageBoxes quiet;
    ctx.Config = std::make_unique<tServicesFixture::TConfiguration>();
    if (!ctx.Config->Failure.isEmpty() || !ctx.Config->Start()) {
        ctx.Error = QStringLiteral("no configuration: ") + ctx.Config->Failure;
        return ctx;
    }
    const QStringList rows = TemplateRows();
    QStringList inserts{// The key index that the restructuring gives every table.
                        QStringLiteral("CREATE UNIQUE INDEX DN_SET0105_ID ON SET0105 (ID_)")};
    for (const QString& row : rows)
        inserts << QStringLiteral("INSERT INTO SET0105 (ID_, PARENT_, CODE_, ELEMENT_, HELPCONT_) VALUES (%1)").arg(row);
    ctx.Config->Exec(inserts);
    // One numbering gives the updates of the reference script.
    if (TR0027RefForm::NumberHelpTopics(&ctx.Error) < 0)
        return ctx;
    ctx.Script = QStringLiteral("UPDATE SET0105 SET HELPCONT_ = 0 WHERE (PARENT_ <> 0)and(HELPCONT_ > 0);\n");
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН"), 0);
    set.SetFetchAll(true);
    set.SetOrderBy(QStringLiteral("_ID_"));
    set.Open();
    for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
        if (set.GetFieldValue(QStringLiteral("_PARENT_")).toInt() != 0)
            ctx.Script += QStringLiteral("UPDATE SET0105 SET HELPCONT_ = %1 WHERE ID_ = %2;\n")
                              .arg(set.GetFieldValue(QStringLiteral("_HELPCONT_")).toInt())
                              .arg(set.GetFieldValue(QStringLiteral("_ID_")).toInt());
    ctx.Script += QStringLiteral("COMMIT;\nQUIT;\n");
    // The reference database: the same table and rows, the same forced writes.
    ctx.IsqlDb = ctx.IsqlDir.path() + QStringLiteral("/h.fdb");
    ctx.Error = CreateIsqlDatabase(ctx.IsqlDb, ctx.Config->Console->FIBDatabase.ForcedWrites());
    if (!ctx.Error.isEmpty())
        return ctx;
    QString fill = QStringLiteral("CREATE TABLE SET0105 (ID_ INTEGER, PARENT_ INTEGER, CODE_ CHAR(20), ELEMENT_ CHAR(1), HELPCONT_ INTEGER);\n"
                                  "CREATE UNIQUE INDEX DN_SET0105_ID ON SET0105 (ID_);\nCOMMIT;\n");
    for (const QString& row : rows)
        fill += QStringLiteral("INSERT INTO SET0105 (ID_, PARENT_, CODE_, ELEMENT_, HELPCONT_) VALUES (%1);\n").arg(row);
    fill += QStringLiteral("COMMIT;\nQUIT;\n");
    ctx.Error = RunIsql(ctx.IsqlDb, fill);
    return ctx;
}

void BM_HelpTopicNumbering(benchmark::State& state)
{
    TContext& ctx = Context();
    if (!ctx.Error.isEmpty()) {
        state.SkipWithError(ctx.Error.left(300).toUtf8().constData());
        return;
    }
    int numbered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ctx.Config->Exec({QStringLiteral("UPDATE SET0105 SET HELPCONT_ = 0 WHERE PARENT_ <> 0")});
        state.ResumeTiming();
        QString error;
        numbered = TR0027RefForm::NumberHelpTopics(&error);
        if (numbered < 0)
            state.SkipWithError(error.left(300).toUtf8().constData());
    }
    state.counters["rows"] = numbered;
}

void BM_Isql_HelpTopicUpdates(benchmark::State& state)
{
    TContext& ctx = Context();
    if (!ctx.Error.isEmpty()) {
        state.SkipWithError(ctx.Error.left(300).toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        const QString error = RunIsql(ctx.IsqlDb, ctx.Script);
        if (!error.isEmpty())
            state.SkipWithError(error.left(300).toUtf8().constData());
    }
    state.counters["rows"] = kGroups * kSubgroups * (kObjects + 1);
}

// ---- one column descriptor saved ----

struct TDictionaryContext
{
    std::unique_ptr<tServicesFixture::TConfiguration> Config;
    QString File;    // the program's "Sys0002.cds"
    QString Error;
};

TDictionaryContext& Dictionary()
{
    static TDictionaryContext ctx;
    if (ctx.Config)
        return ctx;
    TScriptedMessageBoxes quiet;
    ctx.Config = std::make_unique<tServicesFixture::TConfiguration>(QStringLiteral("INTERBASE"), false, true);
    if (!ctx.Config->Failure.isEmpty())
        ctx.Error = ctx.Config->Failure;
    ctx.File = ctx.Config->Dir.path() + QStringLiteral("/Sys0002.cds");
    return ctx;
}

void BM_ColumnDescriptorSaved(benchmark::State& state)
{
    TDictionaryContext& ctx = Dictionary();
    if (!ctx.Error.isEmpty()) {
        state.SkipWithError(ctx.Error.left(300).toUtf8().constData());
        return;
    }
    SetDnDataContext(ctx.Config->Console.get());
    int round = 0, rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TDnDataSet columns(nullptr, QStringLiteral("СТРУКТУРА.ТАБЛИЦЫ"), 0);
        columns.SetFetchAll(true);
        if (!columns.Open()) {
            state.SkipWithError("the column descriptors are not read");
            return;
        }
        rows = columns.RecordCount();
        columns.First();
        state.ResumeTiming();
        columns.Edit();
        columns.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Описание %1").arg(++round)));
        columns.Post();
        if (!columns.ApplyUpdates())
            state.SkipWithError("not saved");
    }
    state.counters["rows"] = rows;
    state.counters["bytes"] = double(QFileInfo(ctx.File).size());
}

void BM_Cp_SameSizeFile(benchmark::State& state)
{
    TDictionaryContext& ctx = Dictionary();
    if (!ctx.Error.isEmpty()) {
        state.SkipWithError(ctx.Error.left(300).toUtf8().constData());
        return;
    }
    const QString copy = ctx.Config->Dir.path() + QStringLiteral("/copy.cds");
    for (auto _ : state) {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {ctx.File, copy});
        if (!cp.waitForFinished(-1) || cp.exitCode() != 0)
            state.SkipWithError("cp failed");
    }
    state.counters["bytes"] = double(QFileInfo(copy).size());
}

BENCHMARK(BM_ColumnDescriptorSaved)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Cp_SameSizeFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HelpTopicNumbering)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_HelpTopicUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bench_settings

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_ColumnDescriptorSaved", "BM_Cp_SameSizeFile", "cp of a file of the same size");
        reporter.PrintRatio("BM_HelpTopicNumbering", "BM_Isql_HelpTopicUpdates", "isql-fb running the same updates");
    });
}
