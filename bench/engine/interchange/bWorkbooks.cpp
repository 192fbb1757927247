// The workbook readers of the interchange loader on embedded Firebird, side by side in one run
// with python3-xlrd reading the same cells (the interpreter's start included):
// - a personal-account statement ".xls" of DN_BENCH_WORKBOOK_ROWS data rows (20,000), read by our
//   Excel reader and walked into the rows of a statement document held in memory;
// - an appropriations workbook of as many rows, read and summed into the rows of an
//   appropriations document held in memory (the institution search off, every account known).
// Both workbooks are written once by python3-xlwt before the first benchmark.

#include "bench/uBenchWorld.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uLoadDocument.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace bWorkbooks {

int Rows()
{
    return BenchSize("DN_BENCH_WORKBOOK_ROWS", 20000);
}

QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

struct TWorld : TBenchHostWorld
{

    TWorld()
    {
        if (!OpenHost(QStringLiteral("workbooks.fdb")))
            return;
        auto add = [this](const char* book, const QVariantMap& values) { return Host->AddRow(QString::fromUtf8(book), values); };
        const int school = add("СПРАВОЧНИК.КОНТРАГЕНТЫ", {{"CODE_", "Б01"}, {"DESCR_", "Школа № 5"}, {"ELEMENT_", "1"}});
        add("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА", {{"OWNER_", school}, {"CODE_", "001"}, {"STHET_", "03245000012"},
                                          {"DESCR_", "Бюджетный счет"}, {"ELEMENT_", "1"}});
        for (const char* kind : {"ТЕПЛОЭНЕРГИЯ", "ЭЛЕКТРОЭНЕРГИЯ", "ВОДА"})
            add("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ", {{"CODE_", QString::fromUtf8(kind).left(3)}, {"DESCR_", QString::fromUtf8(kind)},
                                           {"KIND_", QString::fromUtf8(kind)}, {"ELEMENT_", "1"}});
        for (const auto& [book, code] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"СПРАВОЧНИК.ППП", "975"}, {"СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "0709"}, {"СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "4529901"},
                 {"СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "011"}, {"СПРАВОЧНИК.КОСГУ", "298"}})
            add(book, {{"CODE_", QString::fromUtf8(code)}, {"DESCR_", QString::fromUtf8(code)}, {"ELEMENT_", "1"}});
        QProcess p;
        p.start(Python(), {QStringLiteral(DN_SOURCE_DIR "/tests/engine/interchange/make_workbook_files.py"), Dir.path(),
                           QStringLiteral("--bench"), QString::number(Rows())});
        if (!p.waitForFinished(300000) || p.exitCode() != 0)
            Error = QStringLiteral("the workbooks were not written: ") + QString::fromUtf8(p.readAllStandardError());
    }
    QString File(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// One load into a document held in memory per iteration; the rows it got as a counter.
void RunLoad(benchmark::State& state, const char* file, const QString& kind, int expected)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Interchange::TLoadDocument maker;
        TDocument* doc = maker.CreateInterchangeDocument(kind, QString(), QDate(), 0);
        TScriptedMessageBoxes answers({IDNO});
        state.ResumeTiming();
        Interchange::TLoadDocument loader;
        if (!doc || !loader.LoadFromFile(doc, w.File(file), QString())) {
            state.SkipWithError(loader.LastError.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        rows = doc->Rows->RecordCount();
        answers.DiscardPending();
        state.ResumeTiming();
    }
    if (rows != expected)
        state.SkipWithError(QStringLiteral("%1 rows, %2 expected").arg(rows).arg(expected).toUtf8().constData());
    state.counters["rows"] = rows;
}

// python3-xlrd opening the workbook (with its merged areas) and reading every cell of the sheet.
void RunXlrd(benchmark::State& state, const char* file)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    static const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "n = 0\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        s.cell_value(r, c)\n"
        "        n += 1\n"
        "print(n, len(s.merged_cells))\n");
    for (auto _ : state) {
        QProcess p;
        p.start(Python(), {QStringLiteral("-c"), script, w.File(file)});
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            state.SkipWithError(QString::fromUtf8(p.readAllStandardError()).left(300).toUtf8().constData());
            return;
        }
    }
}

void BM_LoadStatementXls(benchmark::State& state)
{
    RunLoad(state, "statement_bench.xls", QStringLiteral("ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"), Rows());
}

void BM_Xlrd_ReadStatementCells(benchmark::State& state)
{
    RunXlrd(state, "statement_bench.xls");
}

void BM_LoadAppropriationsXls(benchmark::State& state)
{
    RunLoad(state, "appropriations_bench.xls", QStringLiteral("ДИ_АССИГНОВАНИЯ"), 3);
}

void BM_Xlrd_ReadAppropriationsCells(benchmark::State& state)
{
    RunXlrd(state, "appropriations_bench.xls");
}

BENCHMARK(BM_LoadStatementXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Xlrd_ReadStatementCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAppropriationsXls)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Xlrd_ReadAppropriationsCells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bWorkbooks

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_LoadStatementXls", "BM_Xlrd_ReadStatementCells", "python3-xlrd reading the same cells");
        r.PrintRatio("BM_LoadAppropriationsXls", "BM_Xlrd_ReadAppropriationsCells", "python3-xlrd reading the same cells");
    });
}
