// The check of the printed forms against their reference copies: "Список форм" over two folders of
// 500 forms (copies of the program's templates, fifty of them changed and ten only re-dated)
// against diff -rq of the same folders; "Сравнить формы" of two workbooks of 20,000 cells (one in
// a hundred different) against a plain loop over the same cells in memory (the raw limit).

#include "bench/uBenchRatios.h"

#include "platform/workbook/uF1Book.h"
#include "service/datatools/uFormCompare.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bFormCheck {

// Divided into subfolders of one hundred, so 500 forms fill d0 to d4.
constexpr int kForms = 500;
// 200 rows by 100 columns make the 20,000 cells. The rule for the changed cells also depends on
// there being 100 columns.
constexpr int kRows = 200, kCols = 100;

// Cur holds the current forms and Pat the reference copies, under the same relative names.
struct TFolders
{
    QTemporaryDir Dir;
    QString Cur, Pat;
};

// The folders are built on the first call and shared afterwards, so the list of forms and diff
// read the very same files.
TFolders& Folders()
{
    static TFolders* folders = [] {
        auto* f = new TFolders;
        f->Cur = f->Dir.filePath(QStringLiteral("cur"));
        f->Pat = f->Dir.filePath(QStringLiteral("pat"));
        // At least one template must be present, because the number of templates is a divisor when
        // the source of a form is chosen.
        const QStringList templates = QDir(QStringLiteral(DN_SOURCE_DIR "/data/templates")).entryList({QStringLiteral("*.vts")});
        for (int i = 0; i < kForms; ++i) {
            // Form 250 becomes /d2/f250.vts in both folders.
            const QString sub = QStringLiteral("/d%1/").arg(i / 100);
            QDir().mkpath(f->Cur + sub);
            QDir().mkpath(f->Pat + sub);
            const QString source = QStringLiteral(DN_SOURCE_DIR "/data/templates/") + templates[i % templates.size()];
            const QString name = sub + QStringLiteral("f%1.vts").arg(i);
            QFile::copy(source, f->Pat + name);
            QFile::copy(source, f->Cur + name);
            // The files are opened because Qt can set a file's time only on an open file.
            QFile a(f->Pat + name), b(f->Cur + name);
            a.open(QIODevice::ReadWrite);
            b.open(QIODevice::ReadWrite);
            const QDateTime when(QDate(2024, 1, 1), QTime(10, 0));
            a.setFileTime(when, QFileDevice::FileModificationTime);
            // Forms 0, 10, 20 and so on get one extra space at the end of the current copy, which
            // makes fifty files of a different size and content.
            if (i % 10 == 0) {
                b.seek(b.size());
                b.write(" ");
            }
            // Forms 1, 51, 101 up to 451 are dated a day later with unchanged content. None of
            // them is a multiple of ten, so the ten re-dated forms never overlap the fifty changed
            // ones.
            b.setFileTime(i % 50 == 1 ? when.addDays(1) : when, QFileDevice::FileModificationTime);
        }
        return f;
    }();
    return *folders;
}

void BM_FormList(benchmark::State& state)
{
    TFolders& f = Folders();
    QList<TFormListRow> rows;
    QString error;
    for (auto _ : state) {
        if (!MakeFormList(f.Cur, f.Pat, rows, error))
            return state.SkipWithError(error.toStdString().c_str());
    }
    // Shows the number of rows left in the list after the last iteration.
    state.counters["listed"] = double(rows.size());
}

void BM_DiffRq(benchmark::State& state)
{
    TFolders& f = Folders();
    for (auto _ : state) {
        QProcess diff;
        // diff compares contents, so the forms that differ in date alone are not reported. It
        // exits with 1 when files differ, as they do here, so the exit code does not tell success
        // from failure.
        diff.start(QStringLiteral("diff"), {QStringLiteral("-rq"), f.Cur, f.Pat});
        diff.waitForFinished(60000);
        benchmark::DoNotOptimize(diff.readAllStandardOutput());
    }
}

// Rows and columns count from 1. As kCols is 100, the test for a changed cell is true just for
// column 100: row 1 gives 1 * 100 + 100 = 200. That is one cell per row, 200 in all.
void Fill(TF1Book61& book, bool changed)
{
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
            book.SetTextSRC(1, r, c, changed && (r * kCols + c) % 100 == 0 ? QStringLiteral("другое") : QStringLiteral("ячейка %1.%2").arg(r).arg(c));
}

void BM_CompareBooks(benchmark::State& state)
{
    TF1Book61 pattern;
    // The reference book is filled once, before the loop, and stays the same for all iterations.
    Fill(pattern, false);
    int lines = 0;
    for (auto _ : state) {
        // The changed book is built again for each iteration with the timer stopped, so filling
        // 20,000 cells does not weigh on the comparison.
        state.PauseTiming();
        TF1Book61 current;
        Fill(current, true);
        state.ResumeTiming();
        lines = int(CompareBooks(current, pattern).size());
    }
    state.counters["differences"] = lines;
}

// Repeats the texts of Fill in two plain vectors, a as the changed book and b as the reference.
// The formula for the changed cells must stay the same as in Fill, or the two benchmarks would
// compare different data.
void BM_PlainLoop(benchmark::State& state)
{
    std::vector<QString> a, b;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            a.push_back((r * kCols + c) % 100 == 0 ? QStringLiteral("другое") : QStringLiteral("ячейка %1.%2").arg(r).arg(c));
            b.push_back(QStringLiteral("ячейка %1.%2").arg(r).arg(c));
        }
    for (auto _ : state) {
        QStringList lines;
        // The cells lie row by row, so an index turns back into a position: 99 becomes row 99 /
        // 100 + 1 = 1 and column 99 % 100 + 1 = 100.
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                lines << QStringLiteral("[1,%1,%2] - отличается текст").arg(i / kCols + 1).arg(i % kCols + 1);
        benchmark::DoNotOptimize(lines);
    }
}

// Real time is needed for diff, which works in a child process. The number of iterations is left
// to the library.
BENCHMARK(BM_FormList)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffRq)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareBooks)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace bFormCheck

// The pairs are printed after the run, from the results the reporter has gathered.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_FormList", "BM_DiffRq", "diff -rq of the same folders");
    reporter.PrintRatio("BM_CompareBooks", "BM_PlainLoop", "a plain loop over the same cells in memory");
    benchmark::Shutdown();
    return 0;
}
