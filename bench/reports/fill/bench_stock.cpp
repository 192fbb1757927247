// Stock reports: the detailed stock turnover sheet grouped on three levels (responsible person, parent
// account, stock account) and the stocktaking list with its page geometry, each filled through the
// program's template side by side with the raw workbook fill of the same cells and with LibreOffice
// headless building the same sheet from an equivalent CSV file. One sheet holds at most 65,536 rows,
// so the sheets hold as many item rows as fit with their headings and totals. The stores issue sheet
// with 200 materials over 5,000 recipients: the column reshaping and fill against the raw fill of the
// same matrix. Each raw fill is also measured into the report's own template, read from its file as
// the report reads it.

#include "bench/BenchLibreOffice.h"
#include "bench/reports/fill/BenchSheetCells.h"
#include "bench/reports/fill/BenchWarmUp.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/fill/tReportFixture.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uStockCards.h"
#include "reports/fill/uStockSheets.h"
#include "reports/fill/uStocktakingLists.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <benchmark/benchmark.h>

namespace {

// The 60,000 item rows leave 5,536 of the sheet's 65,536 rows for headings and totals. Raising the
// count, or the number of persons or accounts in the fill below, eats into that reserve.
constexpr int kTurnoverRows = 60000;
// A smaller count than the turnover sheet's: 55,000 items leave 10,536 rows for everything on the
// sheet that is not an item.
constexpr int kListRows = 55000;

// The base gets the codes of the three templates before the body registers the three report
// families. A new report in this file needs both its template code in the list and its
// registration here.
struct TWorld : BenchSheetCells::TTemplateWorld
{
    TWorld()
        : BenchSheetCells::TTemplateWorld({QStringLiteral("ОБОРОТЫ_ТМЦ"), QStringLiteral("ИНВ_ОПИСЬ_0504087"), QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ")})
    {
        RegisterStockSheets();
        RegisterStocktakingLists();
        RegisterStockCards();
    }
};

// Built at the first call, not during static initialisation, and kept for the rest of the process.
// The fill benchmarks call it ahead of their timing loop, so the set-up stays out of the measured
// time; the raw fills do without it.
TWorld& World()
{
    static TWorld world;
    return world;
}

// An in-memory report table of the given columns, the report's main data set.
TDnDataSet* MemoryTable(TDNReport& report, const QString& key, const cds::FieldDefs& defs)
{
    // Rows are not added here: the caller gets an empty open table and fills it. The field
    // definitions must be set first, because the two steps after that take no arguments and work
    // from what the set already holds.
    auto* set = new TDnDataSet(&report, key, -1);
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    report.MainDataSet = set;
    return set;
}

using namespace BenchSheetCells;
using namespace BenchWarmUp;

// Shared between the benchmarks: each fill captures its finished sheet here, and the raw and
// LibreOffice runs of the same report read it afterwards. The fill must therefore run earlier in
// the same process, which the order of the BENCHMARK registrations gives. Keep a fill registered
// ahead of its comparisons.
TCells TurnoverCells, ListCells, IssueCells;

// The raw fill into the report's own workbook: the template read from its file, as the report reads
// it, and the same cells written plainly into the sheet the report fills.
void RawFillIntoTemplate(const TCells& cells, const QString& code, int sheet)
{
    // A new book for each call, so no cells of an earlier iteration are left in it and the reading
    // of the template is paid for each time.
    TF1Book61 book;
    int type = 0;
    book.ReadEx(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + code + QStringLiteral(".vts"), type);
    // Limits the sheet number from above: sheet 2 asked of a template with a single sheet becomes
    // sheet 1.
    book.SetSheet(std::min(sheet, book.NumSheets()));
    WriteCells(book, cells);
}

// A raw fill timed with the page faults it cost: into a fresh book, or with a template's code into
// that template's sheet.
void RawFillTimed(benchmark::State& state, const TCells& cells, const QString& code = QString(), int sheet = 0)
{
    // An empty code selects the fresh book, in which case the sheet number is not used. With a
    // code, the template's reading falls inside the timed and counted part along with the writing
    // of the cells.
    for (auto _ : state)
        CountFaults(state, [&] {
            if (code.isEmpty())
                RawFill(cells);
            else
                RawFillIntoTemplate(cells, code, sheet);
        });
    // The number of cells captured from the report's sheet, so it is zero when the fill that
    // captures them has not run.
    state.counters["cells"] = double(cells.Cells.size());
}

// ---- the stock turnover sheet ----

void BM_StockTurnoverFill(benchmark::State& state)
{
    // Called before the loop, so that building the world is not measured.
    World();
    // Pairs of account code and account id; the id is kept as text and turned into a number when
    // the row is written.
    const char* const accounts[][2] = {{"20.01", "2"}, {"20.01.01", "3"}, {"10111", "4"}};
    for (auto _ : state) {
        // The clock stands still from here to ResumeTiming below, except where BuildAfterWarmUp,
        // which receives the state, starts it itself. Filling the table inside make never touches
        // the clock.
        state.PauseTiming();
        // Makes a complete new report with its own table at each call, so it can serve for a
        // warm-up report as well as for the measured one.
        auto make = [&] {
            // The hook is a static member shared by all reports, so each make sets it again to its
            // own template code before constructing the report; otherwise the choice of the
            // benchmark run before would still stand.
            TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ОБОРОТЫ_ТМЦ"); };
            auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"),
                                                      QStringLiteral("Оборотная ведомость"), 0, false);
            report->DataSet2->Edit();
            report->DataSet2->SetFieldValue(QStringLiteral("_IDMOL1_"), cds::Value(1));
            report->DataSet2->SetFieldValue(QStringLiteral("_ISNUM_"), cds::Value(QStringLiteral("1")));
            report->DataSet2->SetFieldValue(QStringLiteral("_ISDATE_"), cds::Value(QStringLiteral("1")));
            report->DataSet2->Post();
            // Names are declared without the leading underscore that the row code uses: CODEMOL_
            // here is addressed as _CODEMOL_ below. Half of these sixteen columns, such as
            // CODEKBK_, NPP_ and DOCNUM_, exist in the table but get no value in the rows.
            cds::FieldDefs defs = {{QStringLiteral("CODEMOL_"), cds::FieldType::String, 30},  {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                                   {QStringLiteral("IDACC_"), cds::FieldType::Integer},        {QStringLiteral("CODEKBK_"), cds::FieldType::String, 30},
                                   {QStringLiteral("IDKBK_"), cds::FieldType::Integer},        {QStringLiteral("FULLNOMER_"), cds::FieldType::String, 250},
                                   {QStringLiteral("SUMSEB_"), cds::FieldType::Float},         {QStringLiteral("NPP_"), cds::FieldType::Integer},
                                   {QStringLiteral("DETEIL_"), cds::FieldType::Integer},       {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20},
                                   {QStringLiteral("CODEACCKS_"), cds::FieldType::String, 20}, {QStringLiteral("POSTDATE_"), cds::FieldType::Date},
                                   {QStringLiteral("ISKBK_"), cds::FieldType::String, 1},      {QStringLiteral("NOMNOMER_"), cds::FieldType::String, 30},
                                   {QStringLiteral("CODENOM_"), cds::FieldType::String, 150},  {QStringLiteral("POSTNUM_"), cds::FieldType::String, 20}};
            for (const char* amount : {"BCOL_", "BSUMSEB_", "DEBCOL_", "DEBSUM_", "CREDCOL_", "CREDSUM_", "ECOL_", "ESUMSEB_"})
                defs.push_back({QString::fromLatin1(amount), cds::FieldType::Float});
            TDnDataSet* set = MemoryTable(*report, QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ОСТАТКОВ_ОБОРОТОВ"), defs);
            for (int i = 0; i < kTurnoverRows; ++i) {
                // The account goes by i % 3 and the person by i % 4, so twelve consecutive rows
                // meet each of the 12 pairs once. Row 13 is person 1 with account 20.01.01.
                // Neighbouring rows thus belong to different groups, and the rows of one group lie
                // scattered over the whole table.
                const auto& account = accounts[i % 3];
                set->Insert();
                set->SetFieldValue(QStringLiteral("_CODEMOL_"), cds::Value(QStringLiteral("МОЛ %1").arg(i % 4)));
                set->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(QString::fromLatin1(account[0])));
                set->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(QString::fromLatin1(account[1]).toInt()));
                // One code per block of twelve rows, so each code occurs once for each pair of
                // person and account: rows 12 to 23 carry 000001, and 60,000 rows give 5,000
                // codes.
                const QString code = QStringLiteral("%1").arg(i / 12, 6, 10, QLatin1Char('0'));
                // Each tenth row has a prefix in its full number while _NOMNOMER_ stays plain.
                // Rows 12 to 23 share the code 000001, yet row 20 alone among them has the
                // prefixed form.
                set->SetFieldValue(QStringLiteral("_FULLNOMER_"), cds::Value(i % 10 == 0 ? QStringLiteral("Г\\") + code : code));
                set->SetFieldValue(QStringLiteral("_NOMNOMER_"), cds::Value(code));
                set->SetFieldValue(QStringLiteral("_CODENOM_"), cds::Value(QStringLiteral("Материал ") + code));
                set->SetFieldValue(QStringLiteral("_POSTNUM_"), cds::Value(QString::number(i % 97)));
                // The dates run over 90 days, from 1 January to 30 March 2024.
                set->SetFieldValue(QStringLiteral("_POSTDATE_"), cds::Value(QDate(2024, 1, 1).addDays(i % 90)));
                // All amounts derive from q, 1 to 13, so that opening plus debit less credit
                // equals closing. Row 3 has q = 4: quantities 4 + 2 - 1 = 5 and sums 50 + 25 -
                // 12.5 = 62.5, at a price of 12.5 throughout. Change one factor and the closing
                // factors 1.25 and 15.625 must follow.
                const double q = 1 + i % 13;
                // The first element alone spells out std::pair and so fixes the list's type as
                // name and double; the braced ones after it convert to that type.
                for (const auto& [field, value] : {std::pair{"_BCOL_", q}, {"_BSUMSEB_", 12.5 * q}, {"_DEBCOL_", q / 2}, {"_DEBSUM_", 6.25 * q},
                                                   {"_CREDCOL_", q / 4}, {"_CREDSUM_", 3.125 * q}, {"_ECOL_", 1.25 * q}, {"_ESUMSEB_", 15.625 * q}})
                    set->SetFieldValue(QString::fromLatin1(field), cds::Value(value));
                set->Post();
            }
            return report;
        };
        // ResumeTiming below expects a stopped clock, so this call has to come back with the
        // timing paused.
        auto report = BuildAfterWarmUp(state, make);
        // Kept for the comparison benchmarks, which write these same cells; taken before the clock
        // is resumed.
        TurnoverCells = Capture(*report->Book, 12);
        state.counters["sheet rows"] = report->Book->LastRow();
        state.ResumeTiming();
    }
    state.counters["items"] = kTurnoverRows;
    // The rate divides the count by the measured time of the whole run, so 60,000 items in 3
    // seconds show as 20,000 per second. The count is that of one iteration and fits the
    // Iterations(1) below; with more iterations it would have to be multiplied.
    state.counters["items/s"] = benchmark::Counter(kTurnoverRows, benchmark::Counter::kIsRate);
}
// Fixed at one iteration, since the library would otherwise repeat the long fill as often as it
// needs for its minimum time.
BENCHMARK(BM_StockTurnoverFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StockTurnoverRawFill(benchmark::State& state) { RawFillTimed(state, TurnoverCells); }
BENCHMARK(BM_StockTurnoverRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StockTurnoverRawFillIntoTemplate(benchmark::State& state) { RawFillTimed(state, TurnoverCells, QStringLiteral("ОБОРОТЫ_ТМЦ"), 1); }
BENCHMARK(BM_StockTurnoverRawFillIntoTemplate)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StockTurnoverLibreOffice(benchmark::State& state)
{
    // The timing loop is left to the helper, which gets the state along with the captured cells.
    LibreOfficeFromCells(TurnoverCells, state);
    state.counters["cells"] = double(TurnoverCells.Cells.size());
}
BENCHMARK(BM_StockTurnoverLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the stocktaking list ----

void BM_StocktakingListFill(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        state.PauseTiming();
        auto make = [&] {
            TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ИНВ_ОПИСЬ_0504087"); };
            auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ИНВЕНТАРИЗАЦИЯ_0504087"), QStringLiteral("Опись"), 0, false);
            report->DataSet2->Edit();
            report->DataSet2->SetFieldValue(QStringLiteral("_VIDNFA_"), cds::Value(QStringLiteral("Материалы")));
            // The same account id that the item rows below carry.
            report->DataSet2->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(4));
            report->DataSet2->Post();
            cds::FieldDefs defs = {{QStringLiteral("CODENOM_"), cds::FieldType::String, 30}, {QStringLiteral("NUMNOM_"), cds::FieldType::String, 20},
                                   {QStringLiteral("DESCR_"), cds::FieldType::String, 150},  {QStringLiteral("EDIZM_"), cds::FieldType::String, 50},
                                   {QStringLiteral("IDACC_"), cds::FieldType::Integer},       {QStringLiteral("IDNOM_"), cds::FieldType::Integer},
                                   {QStringLiteral("CODEKBK_"), cds::FieldType::String, 30}};
            for (const char* amount : {"ECOL_", "SUM_", "FCOL_", "FSUM_", "ESUMEDSEB_"})
                defs.push_back({QString::fromLatin1(amount), cds::FieldType::Float});
            TDnDataSet* set = MemoryTable(*report, QStringLiteral("ОТЧ.ТАБЛИЦА.ИНВЕНТАРИЗАЦИЯ"), defs);
            for (int i = 0; i < kListRows; ++i) {
                set->Insert();
                // Unlike in the turnover table, each row is an item of its own: row 42 has the
                // code 000042.
                const QString code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
                set->SetFieldValue(QStringLiteral("_CODENOM_"), cds::Value(code));
                set->SetFieldValue(QStringLiteral("_NUMNOM_"), cds::Value(code));
                set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Материал ") + code));
                set->SetFieldValue(QStringLiteral("_EDIZM_"), cds::Value(QStringLiteral("шт")));
                set->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(4));
                const double q = 1 + i % 11;
                // Each fiftieth row is found one piece short of the book quantity, 1,100 rows of
                // 55,000, at a price of 10. Row 50 has q = 7: 7 pieces for 70 on the books, 6 for
                // 60 found. As q is at least 1, the found quantity can reach zero, as in row 0,
                // but never goes below it.
                for (const auto& [field, value] : {std::pair{"_ECOL_", q}, {"_SUM_", 10 * q}, {"_FCOL_", i % 50 ? q : q - 1},
                                                   {"_FSUM_", i % 50 ? 10 * q : 10 * q - 10}, {"_ESUMEDSEB_", 10.0}})
                    set->SetFieldValue(QString::fromLatin1(field), cds::Value(value));
                set->Post();
            }
            return report;
        };
        auto report = BuildAfterWarmUp(state, make);
        ListCells = Capture(*report->Book, 10);
        state.counters["sheet rows"] = report->Book->LastRow();
        state.ResumeTiming();
    }
    state.counters["rows"] = kListRows;
    state.counters["rows/s"] = benchmark::Counter(kListRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StocktakingListFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StocktakingListRawFill(benchmark::State& state) { RawFillTimed(state, ListCells); }
BENCHMARK(BM_StocktakingListRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StocktakingListRawFillIntoTemplate(benchmark::State& state) { RawFillTimed(state, ListCells, QStringLiteral("ИНВ_ОПИСЬ_0504087"), 1); }
BENCHMARK(BM_StocktakingListRawFillIntoTemplate)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StocktakingListLibreOffice(benchmark::State& state)
{
    LibreOfficeFromCells(ListCells, state);
    state.counters["cells"] = double(ListCells.Cells.size());
}
BENCHMARK(BM_StocktakingListLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the stores issue sheet ----

constexpr int kMaterials = 200;
// With 200 materials the matrix has 1,000,000 crossings of recipient and material.
constexpr int kRecipients = 5000;

void BM_StoresIssueSheetFill(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        state.PauseTiming();
        // The lists are declared outside make because the reports hold plain pointers to them:
        // they have to outlive each report built in the iteration.
        QStringList materials, pairs = {QStringLiteral("20.01=10111")};
        cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer}, {QStringLiteral("NAMELK_"), cds::FieldType::String, 150}};
        // The number after the equals sign is also that of the material's column, so the first
        // list entry, "Материал 1=1", goes with field F1. The list and the columns must be
        // extended together, which is why one loop makes both.
        for (int m = 0; m < kMaterials; ++m) {
            materials << QStringLiteral("Материал %1=%2").arg(m + 1).arg(m + 1);
            defs.push_back({QStringLiteral("F%1").arg(m + 1), cds::FieldType::Float});
        }
        auto make = [&] {
            TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"); };
            auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), QStringLiteral("Ведомость выдачи"), 0, false);
            report->ReportList1 = &materials;
            report->ReportList2 = &pairs;
            // Does not go through MemoryTable, which would make the set the report's main one;
            // this report receives its table as DataSet3.
            auto* set = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), -1);
            set->ctClientDataSet1->SetFieldDefs(defs);
            set->LoadStructureFromFieldDefs();
            set->ctClientDataSet1->CreateDataSet();
            for (int i = 0; i < kRecipients; ++i) {
                set->Insert();
                set->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(0));
                set->SetFieldValue(QStringLiteral("_NAMELK_"), cds::Value(QStringLiteral("Получатель %1").arg(i + 1)));
                // A recipient gets about a third of the materials, in amounts of 1 to 7; the other
                // fields are left without a value, not set to zero. Recipient 1 (i = 0) has F1 =
                // 1, F4 = 4 and F7 = 7, and for the next one the pattern shifts by one column.
                for (int m = 0; m < kMaterials; ++m)
                    if ((i + m) % 3 == 0)
                        set->SetFieldValue(QStringLiteral("_F%1").arg(m + 1), cds::Value(double(1 + (i + m) % 7)));
                set->Post();
            }
            report->DataSet3 = set;
            return report;
        };
        // The warm-up report is released from the lists too, so that its teardown finds no
        // pointers to these local variables, which the measured report still uses.
        auto report = BuildAfterWarmUp(state, make, [](auto& warm) {
            warm.ReportList1 = nullptr;
            warm.ReportList2 = nullptr;
        });
        // The sheet captured must be the one the raw fill into the template writes to, which is
        // also asked for as 2.
        report->Book->SetSheet(2);
        // The limit follows the number of materials: 203 for 200 of them.
        IssueCells = Capture(*report->Book, kMaterials + 3);
        state.counters["sheet rows"] = report->Book->LastRow();
        // Cleared before the report is destroyed at the end of the iteration, because the lists
        // are locals of the loop and not the report's own.
        report->ReportList1 = nullptr;
        report->ReportList2 = nullptr;
        state.ResumeTiming();
    }
    // The size of the whole matrix, blank crossings included, whereas the raw fills of this sheet
    // report the number of captured cells under the same counter name.
    state.counters["cells"] = double(kMaterials) * kRecipients;
    state.counters["recipients/s"] = benchmark::Counter(kRecipients, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoresIssueSheetFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoresIssueSheetRawFill(benchmark::State& state) { RawFillTimed(state, IssueCells); }
BENCHMARK(BM_StoresIssueSheetRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StoresIssueSheetRawFillIntoTemplate(benchmark::State& state) { RawFillTimed(state, IssueCells, QStringLiteral("ВЕДОМОСТЬ_ВЫДАЧИ_МПЗ"), 2); }
BENCHMARK(BM_StoresIssueSheetRawFillIntoTemplate)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The ratios name the benchmarks by plain strings that the compiler does not check, so a
    // renamed benchmark function must be renamed here as well. In each pair the report's fill
    // comes first and what it is measured against second; the issue sheet has no LibreOffice run
    // and so no such line.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_StockTurnoverFill", "BM_StockTurnoverRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_StockTurnoverFill", "BM_StockTurnoverRawFillIntoTemplate",
                            "the raw fill of the same cells into the report's template");
        reporter.PrintRatio("BM_StockTurnoverFill", "BM_StockTurnoverLibreOffice", "LibreOffice building the sheet from CSV (.xls)");
        reporter.PrintRatio("BM_StocktakingListFill", "BM_StocktakingListRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_StocktakingListFill", "BM_StocktakingListRawFillIntoTemplate",
                            "the raw fill of the same cells into the report's template");
        reporter.PrintRatio("BM_StocktakingListFill", "BM_StocktakingListLibreOffice", "LibreOffice building the sheet from CSV (.xls)");
        reporter.PrintRatio("BM_StoresIssueSheetFill", "BM_StoresIssueSheetRawFill", "the raw fill of the same matrix");
        reporter.PrintRatio("BM_StoresIssueSheetFill", "BM_StoresIssueSheetRawFillIntoTemplate",
                            "the raw fill of the same matrix into the report's template");
    });
}
