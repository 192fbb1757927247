// The book of income and expenses over 100,000 operations of one year (25,000 in each quarter, every
// fourth with VAT, every tenth partly under the imputed tax), printed for the fourth quarter: the walk
// covers the whole year for the year totals and prints the quarter's operations through the program's
// template (one sheet holds at most 65,536 rows). Side by side with the raw workbook fill of the same
// cells and with LibreOffice headless building the same sheet from an equivalent CSV file.

#include "bench/reports/BenchSheetCells.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/tReportFixture.h"
#include "reports/uDNReport.h"
#include "reports/uIncomeExpenseBook.h"
#include "workbook/uDnF1Book.h"
#include "workbook/uDnF1BookEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchSheetCells;

namespace {

// The first benchmark builds a data set of this many operations, times the report made from it and
// leaves the resulting cells in BookCells, which the two comparison benchmarks then reproduce. The
// number should stay divisible by 4, because each quarter receives a quarter of it by integer
// division.
constexpr int kOperations = 100000;

// The base class receives the template name first; the book is registered once that part is
// constructed.
struct TWorld : TTemplateWorld
{
    TWorld()
        : TTemplateWorld({QStringLiteral("КУДИР_2013")})
    {
        RegisterIncomeExpenseBook();
    }
};

// The world is built on the first call and kept until the process ends. The benchmark calls this
// before its loop, so the setup is not timed.
TWorld& World()
{
    static TWorld world;
    return world;
}

// Written by the book benchmark and read by the other two. Benchmarks run in the order they are
// registered, so the book has to stay registered first.
TCells BookCells;

void BM_IncomeExpenseBookFill(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        state.PauseTiming();
        // The hook supplies the template code for the report. It is a static member, so it stays
        // set after this benchmark.
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("КУДИР_2013"); };
        auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.КУДИР_2013"), QStringLiteral("Книга"), 0, false);
        report->DataSet2->Edit();
        // The period selects the fourth quarter, while the data below covers all four.
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 10, 1)));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 12, 31)));
        report->DataSet2->Post();
        report->ReportText2 = QStringLiteral("01000");
        auto* set = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.КУДИР"), -1);
        cds::FieldDefs defs = {{QStringLiteral("KVARTAL_"), cds::FieldType::Integer}, {QStringLiteral("ITOG_"), cds::FieldType::Integer},
                               {QStringLiteral("IDGRID_"), cds::FieldType::Integer},  {QStringLiteral("DOCDATE_"), cds::FieldType::Date},
                               {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20}, {QStringLiteral("DOCDESCR_"), cds::FieldType::String, 150},
                               {QStringLiteral("DOCDESCR1_"), cds::FieldType::String, 150}, {QStringLiteral("NDS_"), cds::FieldType::Float}};
        // These amounts are text fields, unlike NDS_, which is a float; the text helper below
        // formats them accordingly.
        for (const char* amount : {"DOHOD_", "DOHODNU_", "DOHODENVD_", "RASHOD_", "RASHODNU_"})
            defs.push_back({QString::fromLatin1(amount), cds::FieldType::String, 50});
        // The definitions go into the client data set first, the structure is then loaded from
        // them, and the data set is created before the first Insert.
        set->ctClientDataSet1->SetFieldDefs(defs);
        set->LoadStructureFromFieldDefs();
        set->ctClientDataSet1->CreateDataSet();
        report->MainDataSet = set;
        const auto text = [](double v) { return cds::Value(QString::number(v, 'f', 2)); };
        for (int q = 1; q <= 4; ++q) {
            double income = 0, expenses = 0;
            const int perQuarter = kOperations / 4;
            for (int i = 0; i < perQuarter; ++i) {
                // Even numbers are sales and odd ones are payments, so each quarter has 12,500 of
                // both. Amounts cycle from 100 to 1099: operation 1234 gets 334.
                const bool sale = i % 2 == 0;
                const double amount = 100 + i % 1000;
                set->Insert();
                set->SetFieldValue(QStringLiteral("_KVARTAL_"), cds::Value(q));
                set->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(0));
                set->SetFieldValue(QStringLiteral("_IDGRID_"), cds::Value(i));
                // The quarter's first month is 3 * q - 2, so 10 for q = 4. The offset is at most
                // 89 days and the shortest quarter has 91, so dates stay inside their quarter; the
                // fourth ends on December 29.
                set->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3 * q - 2, 1).addDays(i % 90)));
                set->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::number(i)));
                set->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(sale ? QStringLiteral("Выручка от реализации") : QStringLiteral("Оплата поставщику")));
                set->SetFieldValue(QStringLiteral("_DOHOD_"), text(sale ? amount : 0));
                set->SetFieldValue(QStringLiteral("_DOHODNU_"), text(sale ? amount : 0));
                // Operation 10 has the amount 110, of which 27.50 goes here.
                set->SetFieldValue(QStringLiteral("_DOHODENVD_"), text(sale && i % 10 == 0 ? amount / 4 : 0));
                set->SetFieldValue(QStringLiteral("_RASHOD_"), text(sale ? 0 : amount));
                set->SetFieldValue(QStringLiteral("_RASHODNU_"), text(sale ? 0 : amount));
                // Operation 5 has the amount 105 and gets a VAT of 17.5. The test i % 4 == 1 picks
                // every second payment, which is every fourth operation.
                set->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(!sale && i % 4 == 1 ? amount / 6 : 0.0));
                set->Post();
                (sale ? income : expenses) += amount;
            }
            // Each quarter is followed by one totals row, marked by _ITOG_ = 1, which makes
            // 100,004 rows in all. Income comes to 7487500.00 and expenses to 7500000.00 per
            // quarter.
            set->Insert();
            set->SetFieldValue(QStringLiteral("_KVARTAL_"), cds::Value(q));
            set->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(1));
            for (const auto& [field, v] : {std::pair{"_DOHOD_", income}, {"_DOHODNU_", income}, {"_RASHOD_", expenses}, {"_RASHODNU_", expenses}})
                set->SetFieldValue(QString::fromLatin1(field), text(v));
            set->Post();
        }
        state.ResumeTiming();
        // This call alone is timed; the data set is filled before it and the cells are captured
        // after it, with the clock paused.
        report->BuildReport(false);
        state.PauseTiming();
        // The cells are taken while the report still exists, since the book is reached through it
        // and the report is destroyed at the end of the iteration.
        BookCells = Capture(*report->Book, 5);
        state.counters["sheet rows"] = report->Book->LastRow();
        state.ResumeTiming();
    }
    state.counters["operations"] = kOperations;
    // The rate counts the whole year's operations, although only 25,000 of them are printed,
    // because the year totals need all of them. A plain total is right for one iteration; more
    // iterations would need it multiplied.
    state.counters["operations/s"] = benchmark::Counter(kOperations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IncomeExpenseBookFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IncomeExpenseBookRawFill(benchmark::State& state)
{
    for (auto _ : state)
        RawFill(BookCells);
    state.counters["cells"] = double(BookCells.Cells.size());
}
BENCHMARK(BM_IncomeExpenseBookRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IncomeExpenseBookLibreOffice(benchmark::State& state)
{
    // The state is passed on, as the helper does the measuring itself.
    LibreOfficeFromCells(BookCells, state);
}
BENCHMARK(BM_IncomeExpenseBookLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        // The book fill is the measured side in both ratios; only the baseline changes.
        reporter.PrintRatio("BM_IncomeExpenseBookFill", "BM_IncomeExpenseBookRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_IncomeExpenseBookFill", "BM_IncomeExpenseBookLibreOffice", "LibreOffice building the sheet from CSV (.xls)");
    });
}
