// Report engine benchmarks, side by side in one run:
//  * BuildReport of a 100,000-row report table through a test template, end to end: the template
//    lookup, the named values, the fill routine (one row section per record, the status line),
//    the hand-over file and the spreadsheet editor's load; against the raw workbook fill of the same
//    rows plus a .vts save and load of the same book. The ratio is the report frame's overhead.
//  * The same fill with the status line updated per row and without it (only counted).
// A sheet holds at most 65,536 rows, so the rows go onto two sheets of 50,000.
#include "bench/uBenchMain.h"
#include "core/data/DataFixture.h"
#include "reports/fill/uDNReport.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTemplateLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// The row count is exactly two sheets' worth. Both fill loops change sheet once, when the count
// equals kRowsPerSheet, so a kRows above twice that value would pile all the extra rows onto sheet
// 2.
constexpr int kRows = 100000;
constexpr int kRowsPerSheet = 50000;

// Fixture shared by all the benchmarks. Member order matters: Scope takes the address of Ctx, so
// Ctx is declared first and destroyed last, while Holder, passed to the data set as its owner, is
// destroyed first.
struct TWorld
{
    DataFixture::TTestContext Ctx;
    DataFixture::TContextScope Scope{&Ctx};
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    TDnDataSet* Table = nullptr;
    QObject Holder;

    TWorld()
    {
        using DataFixture::Col;
        Ctx.AddTable(QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ"), QStringLiteral("REPT0900"), 1);
        Ctx.AddColumns(1, {Col("ID_", "N", 10, 0, "ИД"), Col("CODEACC_", "C", 20, 0, "СЧЕТ"), Col("DESCR_", "C", 60, 0, "НАИМЕНОВАНИЕ"),
                           Col("BSALDODT_", "N", 15, 2, "САЛЬДО"), Col("OBOROTDT_", "N", 15, 2, "ОБОРОТ")});
        std::vector<std::vector<cds::Value>> rows;
        rows.reserve(kRows);
        // Values derive from the row number, so every run sees the same data. Row 1 gets account
        // 11.1, balance 1.25 and turnover 0.25; row 100,000 gets 20.5, 125000 and 0, as 100000 %
        // 1000 is 0.
        for (int i = 1; i <= kRows; ++i)
            rows.push_back({i, QStringLiteral("%1.%2").arg(10 + i % 90).arg(i % 7), QStringLiteral("Статья %1").arg(i),
                            double(i) * 1.25, double(i % 1000) / 4});
        Ctx.CreateDbTable(QStringLiteral("REPT0900"), 1, rows);
        Table = new TDnDataSet(&Holder, QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ"));
        Table->Open();

        TDnF1BookEnvironment e;
        const QString forms = Ctx.Folder.path();
        // The trailing slash is added here but not for HandOverDir below, although both return the
        // same folder.
        e.FormsDir = [forms] { return forms + u'/'; };
        e.DecimalSeparator = [] { return QChar(u','); };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        TF1Book61 t;
        TTemplateLayout layout;
        layout.Build(QStringLiteral("sheet Лист1\nsection Заголовок\nrow\tВедомость &Период&\n"
                                    "section Строка\nrow\t<_CODEACC_>\t<_DESCR_>\t{<_BSALDODT_>,ДЕНЬГИ,0}\t{<_OBOROTDT_>,ДЕНЬГИ,0}\n"
                                    "section Итог\nrow\tИтого\t\t{&Сумма&,ДЕНЬГИ,0}\n"),
                     t);
        // The second sheet has to exist in the template because the fill moves to it halfway.
        t.SetNumSheets(2);
        t.WriteEx(QDir(forms).filePath(QStringLiteral("БЕНЧ.vts")), F1::FileVTS);
        // Answers the template choice with the code of the file just written, so the run needs no
        // user. The code must match that file's base name.
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("БЕНЧ"); };
        TDNReport::RegisterFillRoutine(QStringLiteral("FillTurnoverBalanceSheet"), [](TDNReport& r) {
            r.Book->OutputSection(QStringLiteral("Заголовок"));
            // Starts the total at zero, before the loop adds each balance to it with "+".
            r.Book->SetValue(QStringLiteral("Сумма"), cds::Value(0));
            TDnDataSet* set = r.MainDataSet;
            // ExtraNumber is the switch between the two progress variants. StepProgress is called
            // for each row in both; only the total differs.
            if (r.ExtraNumber != 0)
                r.ProgressTotal = set->RecordCount();
            int done = 0;
            set->First();
            // Fetch runs before Broken is tested, so an interrupted fill drops the record just
            // fetched, yet still writes the total section with the sum so far.
            while (set->Fetch() && !r.Broken) {
                // Tested before the row is written, so record 50,001 is the first on sheet 2.
                // Sheet 1 holds the heading plus 50,000 rows, and sheet 2 holds 50,000 rows plus
                // the total, which covers both sheets.
                if (done == kRowsPerSheet) {
                    r.Book->SetSheet(2);
                    r.Book->CurrentRow = 0;
                }
                r.Book->SetValue(QStringLiteral("Сумма"), set->GetFieldValue(QStringLiteral("_BSALDODT_")), QStringLiteral("+"));
                r.Book->OutputSection(QStringLiteral("Строка"));
                r.StepProgress();
                ++done;
            }
            r.Book->OutputSection(QStringLiteral("Итог"));
        });
        TTableEditorForm::Register();
    }
};

TWorld& World()
{
    // Built on the first call and kept until the program exits. The benchmarks call World() ahead
    // of their timed loops so that creating the table and template is not measured.
    static TWorld world;
    return world;
}

// A report over the table, as the print commands plug their data in.
std::unique_ptr<TDNReport> NewReport(bool progress)
{
    auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"),
                                              QStringLiteral("Ведомость"), 0, true);
    report->MainDataSet = World().Table;
    report->ExtraNumber = progress ? 1 : 0;
    return report;
}

// Detaches the shared table before the report is destroyed, since the next report plugs in the
// same data set.
void Release(TDNReport& report)
{
    report.MainDataSet = nullptr;   // the table is the world's
}

void BM_BuildReportEndToEnd(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        auto report = NewReport(true);
        report->BuildReport(true);
        benchmark::DoNotOptimize(report->LastEditor.data());
        // The editor is deleted inside the timed loop, so its teardown counts towards the result,
        // and it goes before the report that opened it.
        delete report->LastEditor.data();
        Release(*report);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_BuildReportEndToEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline repeats the loop of the registered fill routine by hand, without StepProgress or
// the Broken test. A change to the sections, the sum or the sheet switch in one has to be made in
// the other, or the ratio compares different work.
void BM_RawFillSaveLoad(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) {
        auto owner = NewReport(false);
        // The report serves only as the book's owner here and BuildReport is never called. The
        // book is declared after it and so is destroyed first.
        DnF1Book book(nullptr, QStringLiteral("БЕНЧ"), owner.get(), true, false);
        book.OutputSection(QStringLiteral("Заголовок"));
        book.SetValue(QStringLiteral("Сумма"), cds::Value(0));
        int done = 0;
        w.Table->First();
        while (w.Table->Fetch()) {
            if (done == kRowsPerSheet) {
                book.SetSheet(2);
                book.CurrentRow = 0;
            }
            book.SetValue(QStringLiteral("Сумма"), w.Table->GetFieldValue(QStringLiteral("_BSALDODT_")), QStringLiteral("+"));
            book.OutputSection(QStringLiteral("Строка"));
            ++done;
        }
        book.OutputSection(QStringLiteral("Итог"));
        book.SaveToFile();
        TF1Book61 loaded;
        int type = 0;
        loaded.ReadEx(book.SavedFile(), type);
        // Removes the saved file within the iteration, after the load has read it, so the deletion
        // is timed too.
        QFile::remove(book.SavedFile());
        benchmark::DoNotOptimize(loaded.LastRow());
        Release(*owner);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RawFillSaveLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// Shared body of the two progress benchmarks, which differ only in the flag handed to NewReport.
// BuildReport gets false here, unlike the end-to-end case, and there is no editor to delete.
void Fill(benchmark::State& state, bool progress)
{
    World();
    for (auto _ : state) {
        auto report = NewReport(progress);
        report->BuildReport(false);
        benchmark::DoNotOptimize(report->Book);
        Release(*report);
    }
    state.counters["rows"] = kRows;
}

void BM_FillWithProgress(benchmark::State& state)
{
    Fill(state, true);
}
BENCHMARK(BM_FillWithProgress)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillWithoutProgress(benchmark::State& state)
{
    Fill(state, false);
}
BENCHMARK(BM_FillWithoutProgress)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The ratios find their results by benchmark name, given as plain strings, so renaming a
    // benchmark function means changing its string here as well; the compiler will not notice a
    // mismatch.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_BuildReportEndToEnd", "BM_RawFillSaveLoad", "the raw fill with a .vts save and load");
        reporter.PrintRatio("BM_FillWithProgress", "BM_FillWithoutProgress", "the same fill without the status line");
    });
}
