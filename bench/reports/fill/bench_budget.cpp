// The book of income and expenses over 100,000 operations of one year (25,000 in each quarter, every
// fourth with VAT, every tenth partly under the imputed tax), printed for the fourth quarter: the walk
// covers the whole year for the year totals and prints the quarter's operations through the program's
// template (one sheet holds at most 65,536 rows). Side by side with the raw workbook fill of the same
// cells and with LibreOffice headless building the same sheet from an equivalent CSV file.
// The consolidated debts with as many institutions in columns as the sheet's 256 columns hold (126
// pairs of debit and credit columns and the total pair) by 1,000 items, against the same two
// references; and the consumption by months with its sum formulas written per cell, filled and
// recalculated, against the raw fill of the same numbers and formulas and their recalculation.

#include "bench/reports/fill/BenchSheetCells.h"
#include "bench/uBenchMain.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "reports/fill/tReportFixture.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uImportedReports.h"
#include "reports/fill/uImportedUtilityReports.h"
#include "reports/fill/uIncomeExpenseBook.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchSheetCells;

namespace {

// Keep this divisible by four: the fill makes kOperations / 4 in each quarter by whole division,
// while the counters report the full number. The quarter printed also has to fit into one sheet
// together with the rows of the template.
constexpr int kOperations = 100000;

// The base copies the listed templates into the forms folder and sets up the shell and the
// environment before the reports are registered. A benchmark with another template needs its code
// in this list, or the file will not be in that folder.
struct TWorld : TTemplateWorld
{
    TWorld()
        : TTemplateWorld({QStringLiteral("КУДИР_2013"), QStringLiteral("ДИ_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("ДИ_КХ_ПОТРЕБЛЕНИЕ")})
    {
        RegisterIncomeExpenseBook();
        RegisterImportedReports();
        RegisterImportedUtilityReports();
    }
};

TWorld& World()
{
    // Built at the first call and kept until the program ends, so the forms folder and the
    // environment stay in force for all the fills.
    static TWorld world;
    return world;
}

// Carries the sheet from the report fill to its two references. The fill must run first, which the
// order of registration provides; if a filter leaves it out, the references find no cells.
TCells BookCells;

void BM_IncomeExpenseBookFill(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        // Preparing the report and its 100,000 rows is kept out of the measured time.
        state.PauseTiming();
        // The hook is static and stays set after this benchmark, so each report fill sets its own
        // code before it builds.
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("КУДИР_2013"); };
        auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.КУДИР_2013"), QStringLiteral("Книга"), 0, false);
        report->DataSet2->Edit();
        // Field names are passed to SetFieldValue with one more underscore in front than in the
        // field definitions: KVARTAL_ is defined, _KVARTAL_ is set.
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 10, 1)));
        report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 12, 31)));
        report->DataSet2->Post();
        report->ReportText2 = QStringLiteral("01000");
        auto* set = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.КУДИР"), -1);
        // The five amounts added in the loop below are strings of up to 50 characters, while NDS_
        // is a number. That is why the amounts go through the text function and the VAT does not.
        cds::FieldDefs defs = {{QStringLiteral("KVARTAL_"), cds::FieldType::Integer}, {QStringLiteral("ITOG_"), cds::FieldType::Integer},
                               {QStringLiteral("IDGRID_"), cds::FieldType::Integer},  {QStringLiteral("DOCDATE_"), cds::FieldType::Date},
                               {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20}, {QStringLiteral("DOCDESCR_"), cds::FieldType::String, 150},
                               {QStringLiteral("DOCDESCR1_"), cds::FieldType::String, 150}, {QStringLiteral("NDS_"), cds::FieldType::Float}};
        for (const char* amount : {"DOHOD_", "DOHODNU_", "DOHODENVD_", "RASHOD_", "RASHODNU_"})
            defs.push_back({QString::fromLatin1(amount), cds::FieldType::String, 50});
        // The order matters: the fields are described first, the structure is loaded from them,
        // and only then is the empty table created and given to the report.
        set->ctClientDataSet1->SetFieldDefs(defs);
        set->LoadStructureFromFieldDefs();
        set->ctClientDataSet1->CreateDataSet();
        report->MainDataSet = set;
        // Formats with two decimals and a point, so 27.5 is stored as "27.50".
        const auto text = [](double v) { return cds::Value(QString::number(v, 'f', 2)); };
        for (int q = 1; q <= 4; ++q) {
            double income = 0, expenses = 0;
            const int perQuarter = kOperations / 4;
            // Even numbers are sales and odd ones payments, with amounts from 100 to 1,099.
            // Operation 10 is a sale of 110 with 27.50 of it in DOHODENVD_; operation 5 is a
            // payment of 105 with VAT of 17.5. Only odd numbers can leave a remainder of 1 by
            // four, so every second payment has VAT.
            for (int i = 0; i < perQuarter; ++i) {
                const bool sale = i % 2 == 0;
                const double amount = 100 + i % 1000;
                set->Insert();
                set->SetFieldValue(QStringLiteral("_KVARTAL_"), cds::Value(q));
                set->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(0));
                set->SetFieldValue(QStringLiteral("_IDGRID_"), cds::Value(i));
                // The month 3 * q - 2 is the first of the quarter. At most 89 days are added, so
                // the fourth quarter runs from 1 October to 29 December and no operation slips
                // into the next quarter. The dates start over every 90 operations, so the rows are
                // not in order of date.
                set->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2024, 3 * q - 2, 1).addDays(i % 90)));
                set->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::number(i)));
                set->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(sale ? QStringLiteral("Выручка от реализации") : QStringLiteral("Оплата поставщику")));
                set->SetFieldValue(QStringLiteral("_DOHOD_"), text(sale ? amount : 0));
                set->SetFieldValue(QStringLiteral("_DOHODNU_"), text(sale ? amount : 0));
                set->SetFieldValue(QStringLiteral("_DOHODENVD_"), text(sale && i % 10 == 0 ? amount / 4 : 0));
                set->SetFieldValue(QStringLiteral("_RASHOD_"), text(sale ? 0 : amount));
                set->SetFieldValue(QStringLiteral("_RASHODNU_"), text(sale ? 0 : amount));
                set->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(!sale && i % 4 == 1 ? amount / 6 : 0.0));
                set->Post();
                (sale ? income : expenses) += amount;
            }
            // Each quarter ends with a total row marked by _ITOG_ 1, where the operations have 0.
            // It has no date, number or description. At 25,000 operations the income is 7,487,500
            // and the expenses are 7,500,000.
            set->Insert();
            set->SetFieldValue(QStringLiteral("_KVARTAL_"), cds::Value(q));
            set->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(1));
            // The same total goes into both fields of a pair, as the operations above also give
            // them equal amounts.
            for (const auto& [field, v] : {std::pair{"_DOHOD_", income}, {"_DOHODNU_", income}, {"_RASHOD_", expenses}, {"_RASHODNU_", expenses}})
                set->SetFieldValue(QString::fromLatin1(field), text(v));
            set->Post();
        }
        state.ResumeTiming();
        report->BuildReport(false);
        // Reading the cells back serves the references, so the timer is stopped before it.
        state.PauseTiming();
        // Five columns are captured; both references rebuild only what is taken here.
        BookCells = Capture(*report->Book, 5);
        state.counters["sheet rows"] = report->Book->LastRow();
        // The timer must be running again when the iteration ends, since the library stops it
        // itself after the last one.
        state.ResumeTiming();
    }
    state.counters["operations"] = kOperations;
    // With kIsRate the library divides the number by the measured time, which gives operations per
    // second.
    state.counters["operations/s"] = benchmark::Counter(kOperations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IncomeExpenseBookFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IncomeExpenseBookRawFill(benchmark::State& state)
{
    // Each iteration makes a new book and writes the captured cells with no template. Text that
    // reads as a number with a decimal comma, such as "110,00", was captured as the number 110 and
    // is written as one.
    for (auto _ : state)
        RawFill(BookCells);
    state.counters["cells"] = double(BookCells.Cells.size());
}
BENCHMARK(BM_IncomeExpenseBookRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IncomeExpenseBookLibreOffice(benchmark::State& state)
{
    // The CSV file is prepared before the timed loop, so the time is that of the conversion.
    // Without soffice the benchmark is skipped with an error.
    LibreOfficeFromCells(BookCells, state);
}
BENCHMARK(BM_IncomeExpenseBookLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the consolidated reports over imported documents ----

constexpr int kInstitutions = 126;   // (256 - 4) / 2 pairs of columns
// Every item has a row for each institution, so the report reads 126,000 rows.
constexpr int kItems = 1000;

// A report of the key on an in-memory report table of the given columns.
std::unique_ptr<TDNReport> ImportedReport(const char* key, const char* code, const char* table, const cds::FieldDefs& defs,
                                          const char* kind)
{
    // Captured by value in the hook below, because the hook is static and is called after this
    // function has returned.
    const QString templateCode = QString::fromUtf8(code);
    TDNReportCustom::ChooseTemplateHook = [templateCode](const QString&, QString& chosen) { chosen = templateCode; };
    auto report = std::make_unique<TDNReport>(nullptr, QString::fromUtf8(key), QStringLiteral("Свод"), 0, false);
    report->DataSet2->Edit();
    report->DataSet2->SetFieldValue(QStringLiteral("_REPKIND_"), cds::Value(QString::fromLatin1(kind)));
    report->DataSet2->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 12, 31)));
    report->DataSet2->Post();
    // The data set is created under the report and is never deleted here. It is handed over empty,
    // and the caller adds its rows before BuildReport.
    auto* set = new TDnDataSet(report.get(), QString::fromUtf8(table), -1);
    set->ctClientDataSet1->SetFieldDefs(defs);
    set->LoadStructureFromFieldDefs();
    set->ctClientDataSet1->CreateDataSet();
    report->MainDataSet = set;
    return report;
}

// Filled by the debts benchmark below and read by its two references, which therefore have to run
// after it.
TCells DebtCells;

void BM_ImportedDebtsByInstitutionFill(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        state.PauseTiming();
        auto report = ImportedReport("ОТЧЕТ.ДИ_ДК_ЗАДОЛЖЕННОСТЬ", "ДИ_ЗАДОЛЖЕННОСТЬ", "ОТЧ.ТАБЛИЦА.ДИ_ДК_ЗАДОЛЖЕННОСТЬ",
                                     {{QStringLiteral("CODEEKR_"), cds::FieldType::String, 50},
                                      {QStringLiteral("CODEDEKR_"), cds::FieldType::String, 50},
                                      {QStringLiteral("DESCR_"), cds::FieldType::String, 150},
                                      {QStringLiteral("TYPE_"), cds::FieldType::String, 1},
                                      {QStringLiteral("IDKAG_"), cds::FieldType::Integer},
                                      {QStringLiteral("CODEKAG_"), cds::FieldType::String, 50},
                                      {QStringLiteral("SUMITOG_"), cds::FieldType::Float}},
                                     "2");
        // Each entry pairs an id with a name, such as "1=Учреждение 001". The ids are the _IDKAG_
        // values of the rows below, so both must count from 1 to kInstitutions. The padding to
        // three digits makes the names sort in the order of their numbers.
        for (int i = 0; i < kInstitutions; ++i)
            report->ExtraNumberList << QStringLiteral("%1=Учреждение %2").arg(i + 1).arg(i + 1, 3, 10, QLatin1Char('0'));
        TDnDataSet& set = *report->MainDataSet;
        // Rows come item by item, with all institutions inside an item. Item 0 has code 0200, and
        // every tenth item has _TYPE_ "1".
        for (int item = 0; item < kItems; ++item)
            for (int i = 1; i <= kInstitutions; ++i) {
                set.Insert();
                set.SetFieldValue(QStringLiteral("_CODEEKR_"), cds::Value(QStringLiteral("%1").arg(200 + item, 4, 10, QLatin1Char('0'))));
                set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Статья %1").arg(item)));
                set.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(item % 10 == 0 ? QStringLiteral("1") : QStringLiteral("0")));
                set.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(i));
                // Gives both signs and some zeros: item 1 has -25 for institution 2 and 7.25 for
                // institution 3, while item 0 has zero wherever the institution's number is not a
                // multiple of three.
                set.SetFieldValue(QStringLiteral("_SUMITOG_"), cds::Value((i + item) % 3 == 0 ? -12.5 * i : 7.25 * item));
                set.Post();
            }
        state.ResumeTiming();
        report->BuildReport(false);
        state.PauseTiming();
        // Two columns per institution and four more: 2 * 126 + 4 = 256, the full width of the
        // sheet.
        DebtCells = Capture(*report->Book, 2 * kInstitutions + 4);
        state.counters["sheet rows"] = report->Book->LastRow();
        state.counters["sheet columns"] = report->Book->LastCol();
        state.ResumeTiming();
    }
    state.counters["report rows"] = kInstitutions * kItems;
}
BENCHMARK(BM_ImportedDebtsByInstitutionFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportedDebtsRawFill(benchmark::State& state)
{
    // The book is as wide as the sheet allows here, so this measures the writing of wide rows,
    // where the book of income and expenses has many narrow ones.
    for (auto _ : state)
        RawFill(DebtCells);
    state.counters["cells"] = double(DebtCells.Cells.size());
}
BENCHMARK(BM_ImportedDebtsRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportedDebtsLibreOffice(benchmark::State& state)
{
    LibreOfficeFromCells(DebtCells, state);
}
BENCHMARK(BM_ImportedDebtsLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);

// The consumption by months: 12 actual and 12 planned months, 2,000 institutions of three lines each.
constexpr int kConsumers = 2000;
// Numbers and formulas are kept apart so that the raw fill can write all the numbers before the
// first formula. Texts are not collected.
struct TFormulaCells
{
    std::vector<std::tuple<int, int, double>> Numbers;
    std::vector<std::tuple<int, int, QString>> Formulas;
} ConsumptionCells;

void BM_ImportedConsumptionFillAndRecalc(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        state.PauseTiming();
        // The table gets every column listed here, but the rows below fill only two of the sums,
        // SUMFNAT_ and SUMFRUB_; the other sums and DESCRKAG_ stay unset.
        cds::FieldDefs defs = {{QStringLiteral("KCSR_"), cds::FieldType::String, 20}, {QStringLiteral("IFIN_"), cds::FieldType::String, 2},
                               {QStringLiteral("DESCRPRNT_"), cds::FieldType::String, 150}, {QStringLiteral("DESCRKAG_"), cds::FieldType::String, 150}};
        for (const char* f : {"IDPODVUCH_", "IDLIMGRP_", "IDLIMKIND_", "IDKAG_", "TYPE_", "MONTH_"})
            defs.push_back({QString::fromLatin1(f), cds::FieldType::Integer});
        for (const char* f : {"SUMFNAT_", "SUMFRUB_", "SUMLIMN_", "SUMLIMR_", "SUMLIMNY_", "SUMLIMRY_", "SUMZPAST_", "SUMOCUR_", "SUMP_",
                              "SUMZCUR_", "SUMFNATY_", "SUMFRUBY_", "SUMLIMRYA_"})
            defs.push_back({QString::fromLatin1(f), cds::FieldType::Float});
        auto report = ImportedReport("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", "ДИ_КХ_ПОТРЕБЛЕНИЕ", "ОТЧ.ТАБЛИЦА.ДИ_КХ_ЗАДОЛЖЕННОСТЬ", defs, "2");
        // the group of limits reads as its name, as the dictionary's column does
        if (auto* group = report->MainDataSet->Columns.FindByName(QStringLiteral("IDLIMGRP_")))
            group->KIND = QStringLiteral("ГРУППАВИДЛИМИТА");
        report->MainDataSet->SetFieldReference(QStringLiteral("IDLIMGRP_"), QStringLiteral("СПРАВОЧНИК.ВИДЫ_ЛИМИТОВ"));
        // Adds the start of the planned year to the parameters. ImportedReport has already set the
        // end date to 31 December 2024, so the actual year ends where the planned one begins.
        report->DataSet2->Edit();
        report->DataSet2->SetFieldValue(QStringLiteral("_BDATEP_"), cds::Value(QDate(2025, 1, 1)));
        report->DataSet2->Post();
        // Months are passed as the text of a day count from DnZeroDate, the actual ones of 2024 in
        // one list and the planned ones of 2025 in the other. The rows store _MONTH_ by the same
        // count of the first day of the month, and a different day would not match.
        for (int m = 1; m <= 12; ++m) {
            report->ExtraNumberList << QString::number(DnZeroDate.daysTo(QDate(2024, m, 1)));
            report->ExtraObjectList << QString::number(DnZeroDate.daysTo(QDate(2025, m, 1)));
        }
        TDnDataSet& set = *report->MainDataSet;
        // Adds one row of one month. The second sum is always three times the first, and the limit
        // group is 0 in all rows.
        const auto add = [&set](int institution, int kind, int kindOfLimit, const QDate& month, double v) {
            set.Insert();
            set.SetFieldValue(QStringLiteral("_KCSR_"), cds::Value(QStringLiteral("0701")));
            set.SetFieldValue(QStringLiteral("_IFIN_"), cds::Value(QStringLiteral("01")));
            set.SetFieldValue(QStringLiteral("_DESCRPRNT_"), cds::Value(QStringLiteral("Учреждение %1").arg(institution)));
            set.SetFieldValue(QStringLiteral("_IDPODVUCH_"), cds::Value(institution));
            set.SetFieldValue(QStringLiteral("_IDLIMGRP_"), cds::Value(0));
            set.SetFieldValue(QStringLiteral("_IDLIMKIND_"), cds::Value(kindOfLimit));
            set.SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(1));
            set.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(kind));
            set.SetFieldValue(QStringLiteral("_MONTH_"), cds::Value(int(DnZeroDate.daysTo(month))));
            set.SetFieldValue(QStringLiteral("_SUMFNAT_"), cds::Value(v));
            set.SetFieldValue(QStringLiteral("_SUMFRUB_"), cds::Value(v * 3));
            set.Post();
        };
        for (int institution = 1; institution <= kConsumers; ++institution)
            for (int line = 1; line <= 3; ++line)
                for (int m = 1; m <= 12; ++m) {
                    add(institution, 1, line, QDate(2024, m, 1), institution + m);
                    add(institution, 2, line, QDate(2025, m, 1), line * m);
                }
        state.ResumeTiming();
        report->BuildReport(false);
        // The recalculation belongs to the timed part, as the raw side recalculates its formulas
        // too.
        report->Book->Recalc();
        state.PauseTiming();
        // Emptied first, so a repeated iteration does not add the same cells twice.
        ConsumptionCells = {};
        const DnF1Book& book = *report->Book;
        for (int r = 1; r <= book.LastRow(); ++r)
            for (int c = 14; c <= book.LastCol(); ++c) {
                // The formula is asked for first because a formula cell also has a value. Testing
                // for a number first could store its result as a plain number, and the raw side
                // would then have fewer formulas to recalculate. Columns before 14 are left out.
                if (const QString f = book.FormulaRC(r, c); !f.isEmpty())
                    ConsumptionCells.Formulas.emplace_back(r, c, f);
                else if (book.TypeRC(r, c) == F1::ValueKind::Number)
                    ConsumptionCells.Numbers.emplace_back(r, c, book.NumberRC(r, c));
            }
        state.counters["sheet rows"] = book.LastRow();
        state.counters["formulas"] = double(ConsumptionCells.Formulas.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportedConsumptionFillAndRecalc)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ImportedConsumptionRawFillAndRecalc(benchmark::State& state)
{
    for (auto _ : state) {
        TF1Book61 book;
        // Switched off so that the writes below do not set off recalculations on the way; the
        // single Recalc after them does the work once, over the finished sheet.
        book.SetAutoRecalc(false);
        for (const auto& [r, c, v] : ConsumptionCells.Numbers)
            book.SetNumberRC(r, c, v);
        for (const auto& [r, c, f] : ConsumptionCells.Formulas)
            book.SetFormulaRC(r, c, f);
        book.Recalc();
        // Reading the result through DoNotOptimize keeps the compiler from dropping the work as
        // unused.
        benchmark::DoNotOptimize(book.LastRow());
    }
    // Should equal the counter of the same name in the report fill, which shows that both sides
    // recalculated the same number of formulas.
    state.counters["formulas"] = double(ConsumptionCells.Formulas.size());
}
BENCHMARK(BM_ImportedConsumptionRawFillAndRecalc)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Each report fill is named first and its reference second, and the names must match the
    // registered functions. The first two fills have two references each, the consumption only the
    // raw one.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_IncomeExpenseBookFill", "BM_IncomeExpenseBookRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_IncomeExpenseBookFill", "BM_IncomeExpenseBookLibreOffice", "LibreOffice building the sheet from CSV (.xls)");
        reporter.PrintRatio("BM_ImportedDebtsByInstitutionFill", "BM_ImportedDebtsRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_ImportedDebtsByInstitutionFill", "BM_ImportedDebtsLibreOffice", "LibreOffice building the sheet from CSV (.xls)");
        reporter.PrintRatio("BM_ImportedConsumptionFillAndRecalc", "BM_ImportedConsumptionRawFillAndRecalc",
                            "the raw fill and recalculation of the same numbers and formulas");
    });
}
