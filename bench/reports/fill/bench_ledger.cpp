// Ledger report benchmarks, side by side in one run:
//  * The account card over 60,000 entry rows (a sheet holds at most 65,536 rows): the fill routine
//    through the program's template, against the raw workbook fill of the same cells and against
//    LibreOffice headless building the same sheet from an equivalent CSV file (converted to .xls).
//  * The .xls export of the filled card against LibreOffice converting that CSV to .xls (the same
//    run as above, timed alone).
//  * The cash journal with 100 correspondent accounts over 10,000 documents: the reshaping of the
//    template (widening, codes, placeholders) against the plain fill of the same number of cells,
//    into a bare book and into the template read as the reshaping reads it.
//  * The chessboard of 150 debit by 150 credit accounts: the template shaped page by page and filled
//    through the fill routine, against the raw fill of the same matrix, into a bare book and into
//    the book of the template.
//  * The synthetic general ledger over a book of 100,000 entries on 200 accounts (a line per day and
//    journal, 41 pages of the accounts' columns): the fill routine through the program's template,
//    against the raw workbook fill of the same cells and LibreOffice building the same sheet from CSV.
//  * The journal-order by analytics over a book of 100,000 entries of one account with 60
//    correspondent accounts (30 on each side) and 10,000 analytic values: the column groups shaped and
//    the rows filled through the routine, against the raw fill of the same cells and LibreOffice; and
//    the same fill with the running totals also kept in the book's named values row by row (the way
//    the routine kept them before), to show what keeping them in the routine saves.
//  * The journal of other operations over 55,000 entry rows (its sheet, summary included, within the
//    65,536 rows a sheet holds) on
//    three levels of analytic objects, with its summary of entries: the fill routine through the
//    program's template, against the raw workbook fill of the same cells and LibreOffice.
// Every report fill is timed after a warm-up fill of its own (BenchWarmUp.h), as the raw fill after it
// reuses the memory the report freed; both count the page faults of their timed part.
#include "bench/BenchLibreOffice.h"
#include "bench/reports/fill/BenchWarmUp.h"
#include "bench/uBenchMain.h"
#include "core/data/DataFixture.h"
#include "platform/xls/uXlsBinding.h"
#include "reports/fill/uAccountCards.h"
#include "reports/fill/uCashJournals.h"
#include "reports/fill/uChessboardSheets.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uGeneralLedgers.h"
#include "reports/fill/uJournalOrders.h"
#include "reports/fill/uOperationsJournals.h"
#include "core/util/uMessageBox.h"
#include <cstdio>
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>

#include <benchmark/benchmark.h>

namespace {

using BenchWarmUp::BuildAfterWarmUp;
using BenchWarmUp::CountFaults;

// The same count sizes the database table, the CSV file and the rate counters. The raw fill starts
// at sheet row 6, so 60,000 rows end at row 60,005; a larger count has to leave room for those
// heading rows below the sheet's limit.
constexpr int kRows = 60000;
// Accounts per side of the cash journal. The reshaping writes three cells per account and side, so
// 100 accounts give 2 x 100 x 3 = 600 cells, and WritePlainCells has to keep to the same count for
// the ratios to mean anything.
constexpr int kAccounts = 100;
constexpr int kDocuments = 10000;

// The surroundings shared by the benchmarks: the test database with the card's table, a folder
// with the report templates, and the registered fill routines. Member order matters: Scope takes
// the address of Ctx, so Ctx has to be built first, and destruction runs backwards, so Holder goes
// while Environment, Scope and Ctx still exist.
struct TWorld
{
    DataFixture::TTestContext Ctx;
    DataFixture::TContextScope Scope{&Ctx};
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    TDnDataSet* Card = nullptr;
    QObject Holder;
    QString Forms;

    TWorld()
    {
        using DataFixture::Col;
        // Table 1 is described here, given its columns below and then its rows by CreateDbTable.
        // The later benchmarks open data sets under this same table name too, but give each of
        // them its own field definitions and fill it in memory.
        Ctx.AddTable(QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ_КАРТОЧКА"), QStringLiteral("REPT0901"), 1);
        // The order of these columns is the order of the values in each generated row, which
        // carries no names. Ten columns here and twenty analytic ones below make 30; the row loop
        // has to push exactly as many, in the same sequence.
        std::vector<TDictColumnRow> cols = {Col("ID_", "N", 10, 0, "ИД"), Col("TYP_", "N", 9, 0, "ТИП"),
                                            Col("DOCDATE_", "D", 8, 0, "ДАТА"), Col("DOCNUM_", "C", 20, 0, "НОМЕР"),
                                            Col("DESCR_", "C", 150, 0, "СОДЕРЖАНИЕ"), Col("CODEACCDT_", "C", 50, 0, "ДТ"),
                                            Col("CODEACCCT_", "C", 50, 0, "КТ"), Col("SUMDT_", "N", 15, 2, "СУММАДТ"),
                                            Col("SUMCT_", "N", 15, 2, "СУММАКТ"), Col("SALDO_", "N", 15, 2, "САЛЬДО")};
        // Adds an id and a code column for five analytics on each side, the debit ones first:
        // IDANL1DT_, CODANL1DT_ and so on to IDANL5CT_, CODANL5CT_. Readers ask for them with one
        // more underscore in front, as in _CODANL1DT_.
        for (const char* side : {"DT_", "CT_"})
            for (int n = 1; n <= 5; ++n) {
                cols.push_back(Col(QStringLiteral("IDANL%1%2").arg(n).arg(QString::fromLatin1(side)), "N", 9, 0, QString()));
                cols.push_back(Col(QStringLiteral("CODANL%1%2").arg(n).arg(QString::fromLatin1(side)), "C", 50, 0, QString()));
            }
        Ctx.AddColumns(1, cols);
        std::vector<std::vector<cds::Value>> rows;
        rows.reserve(kRows);
        double saldo = 0;
        for (int i = 1; i <= kRows; ++i) {
            // Whole numbers plus 0.25 are exact in binary, so the running balance gathers no
            // rounding error over the rows. Odd rows are debits and even rows credits: the balance
            // starts 1.25, -1.00, 2.25, -2.00, which exercises both the debit and the credit
            // letter of the card.
            const double amount = double(i % 997) + 0.25;
            saldo += i % 2 ? amount : -amount;
            // The first ten values, in column order. Dates repeat every 360 rows, so they are not
            // ascending over the table: row 1 is 02.01.2024 and row 360 is 01.01.2024 again. An
            // amount stands on one side only, with zero on the other.
            std::vector<cds::Value> row = {i, 1, QDate(2024, 1, 1).addDays(i % 360), QString::number(i),
                                           QStringLiteral("Операция %1").arg(i), QStringLiteral("51"),
                                           QStringLiteral("60.%1").arg(i % 9), i % 2 ? amount : 0.0, i % 2 ? 0.0 : amount, saldo};
            // Ten id and code pairs follow, matching the analytic columns. The first pair, the
            // first debit analytic, carries data (row 73 gets id 23 and code К23); the other nine
            // hold zero and an empty string.
            for (int k = 0; k < 10; ++k) {
                row.push_back(k == 0 ? i % 50 : 0);
                row.push_back(k == 0 ? QStringLiteral("К%1").arg(i % 50) : QString());
            }
            rows.push_back(row);
        }
        Ctx.CreateDbTable(QStringLiteral("REPT0901"), 1, rows);
        // One opened data set serves the report fill, the raw fill and the CSV writer. Its read
        // position is therefore shared, and a reader that walks it itself has to rewind it with
        // First before fetching.
        Card = new TDnDataSet(&Holder, QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ_КАРТОЧКА"));
        Card->Open();

        // The fixture's own folder takes the copied templates and, later, the CSV files as well.
        Forms = Ctx.Folder.path();
        TDnF1BookEnvironment e;
        // The callbacks below capture this local copy by value, so they stay valid whatever
        // happens to the TWorld object or its Forms member.
        const QString forms = Forms;
        // FormsDir is given with a closing slash, HandOverDir without one.
        e.FormsDir = [forms] { return forms + u'/'; };
        e.DecimalSeparator = [] { return QChar(u','); };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        // The list has to hold the code of every template that a benchmark names, whether through
        // ChooseTemplateHook or directly in a DnF1Book constructor, because FormsDir points the
        // books at this folder and not at the source tree. A new report benchmark needs its
        // template added here and its registration below.
        for (const char* code : {"КАРТОЧКА_СЧЕТА", "ЖУРНАЛ_КАССА", "ШАХМАТКА", "ГЛАВНАЯ_КНИГА", "ЖУРНАЛ_ОРДЕР", "ЖУРНАЛ_ПРОЧИЕ"})
            QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + QString::fromUtf8(code) + QStringLiteral(".vts"),
                        QDir(forms).filePath(QString::fromUtf8(code) + QStringLiteral(".vts")));
        RegisterAccountCards();
        RegisterCashJournals();
        RegisterChessboardSheets();
        RegisterGeneralLedgers();
        RegisterJournalOrders();
        RegisterOperationsJournals();
        // A message would wait for an answer nobody gives: it is printed and the run goes on.
        SetMessageBoxPresenter([](const TMessageBoxRequest& m) {
            std::fprintf(stderr, "%s\n", qPrintable(m.Text));
            return int(IDOK);
        });
    }
};

// Built on the first call and kept until the process exits. The first caller pays for generating
// the table and copying the templates, so the benchmarks that need the world call this before
// their timing loop starts.
TWorld& World()
{
    static TWorld world;
    return world;
}

// Makes a card report ready to be filled, without filling it. It is passed as a function to
// BuildAfterWarmUp, which can thus make a separate report for the warm-up and for the timed fill.
std::unique_ptr<TDNReport> CardReport()
{
    // The hook is a static member and stays set until somebody replaces it. For that reason each
    // benchmark that builds a report sets it anew while making that report, and does not depend on
    // which benchmark ran before.
    TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("КАРТОЧКА_СЧЕТА"); };
    auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("Карточка"), 0, true);
    report->MainDataSet = World().Card;
    report->ReportText2 = QStringLiteral("51");
    return report;
}

// It has to outlive the benchmark that fills it, hence the namespace scope. It also has to be
// released by hand at the end of main, because it would otherwise be destroyed after the world
// whose table it refers to.
std::unique_ptr<TDNReport> Built;   // the card filled by the first benchmark, exported by the third

// Fills the card from the world's table and leaves the filled report in Built. The loop keeps its
// own housekeeping between PauseTiming and ResumeTiming; BuildAfterWarmUp is handed the state so
// that it can time the one fill that counts.
void BM_AccountCardFill(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        state.PauseTiming();
        // the card's table is the world's: a report let go of leaves it
        const auto keepTable = [](TDNReport& report) { report.MainDataSet = nullptr; };
        // On a repeated run the assignment below destroys the previous report, so that report is
        // parted from the shared table first. The same function goes to BuildAfterWarmUp for the
        // report of the warm-up.
        if (Built)
            keepTable(*Built);
        Built = BuildAfterWarmUp(state, CardReport, keepTable);
        benchmark::DoNotOptimize(Built->Book);
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    // A rate counter is divided by the measured time when it is reported: 60,000 rows in 2 seconds
    // show as 30,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsRate);
}
// Benchmarks run in the order they are registered, so this one has to stay ahead of the export,
// which writes the card filled here. One iteration is fixed because a single fill of this size is
// long enough to measure.
BENCHMARK(BM_AccountCardFill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The lower bound for the card: the same table read by field name and written cell by cell, with
// no template and no report. The book is created and destroyed inside the function given to
// CountFaults, so both belong to the measured work.
void BM_RawFillSameCells(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) CountFaults(state, [&w] {
        TF1Book61 book;
        TDnDataSet& set = *w.Card;
        // The data set is shared and may have been left at its end by an earlier benchmark.
        // Without the rewind the loop below could find nothing to fetch.
        set.First();
        // The counter is raised before each row is written, so the first entry lands on row 6 and
        // rows 1 to 5 stay free, as for a heading.
        int r = 5;
        const QString format = QStringLiteral("dd.MM.yyyy");
        while (set.Fetch()) {
            ++r;
            const double saldo = set.GetFieldValue(QStringLiteral("_SALDO_")).toDouble();
            book.SetEntryRC(r, 1, set.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(format));
            book.SetTextRC(r, 2, set.GetFieldValue(QStringLiteral("_DOCNUM_")).toString());
            // The description and the first debit analytic's code share one cell, separated by a
            // line break.
            book.SetTextRC(r, 3, set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char('\n')
                                     + set.GetFieldValue(QStringLiteral("_CODANL1DT_")).toString());
            book.SetTextRC(r, 4, set.GetFieldValue(QStringLiteral("_CODEACCDT_")).toString());
            book.SetTextRC(r, 5, set.GetFieldValue(QStringLiteral("_CODEACCCT_")).toString());
            book.SetNumberRC(r, 6, set.GetFieldValue(QStringLiteral("_SUMDT_")).toDouble());
            book.SetNumberRC(r, 7, set.GetFieldValue(QStringLiteral("_SUMCT_")).toDouble());
            // The balance is split into a side letter and an amount without sign: -1.00 gives К
            // and 1.00, 2.25 gives Д and 2.25, and zero gives an empty letter with 0.
            book.SetTextRC(r, 8, saldo > 0 ? QStringLiteral("Д") : saldo < 0 ? QStringLiteral("К") : QString());
            book.SetNumberRC(r, 9, saldo < 0 ? -saldo : saldo);
        }
        benchmark::DoNotOptimize(book.LastRow());
    });
    state.counters["rows"] = kRows;
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawFillSameCells)->Iterations(1)->Unit(benchmark::kMillisecond);

// Times only the writing of an already filled book to disk. It depends on BM_AccountCardFill
// having run in the same process and reports an error when a filter left that benchmark out.
void BM_AccountCardXlsExport(benchmark::State& state)
{
    QTemporaryDir out;
    for (auto _ : state) {
        // After SkipWithError the loop has to be left at once, both because the library expects it
        // and because the line below would dereference a missing report or book.
        if (!Built || !Built->Book) {
            state.SkipWithError("the card was not filled");
            break;
        }
        uXlsBinding::WriteBookFile(*Built->Book, QDir(out.path()).filePath(QStringLiteral("card.xls")), F1::FileExcel97);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_AccountCardXlsExport)->Iterations(1)->Unit(benchmark::kMillisecond);

// Writes the card's rows as a CSV file on the first call and returns the remembered path on later
// ones, so the file is produced once per process.
QString CardCsv()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    TWorld& w = World();
    path = QDir(w.Forms).filePath(QStringLiteral("card.csv"));
    TDnDataSet& set = *w.Card;
    set.First();
    // The callback ignores the row index and takes whatever Fetch brings next, so it relies on
    // being called once per row, in order, after the rewind above.
    BenchLibreOffice::WriteCsv(path, kRows, [&set](int, QByteArray& chunk) {
        set.Fetch();
        const double saldo = set.GetFieldValue(QStringLiteral("_SALDO_")).toDouble();
        // Nine columns in the order of the raw fill. Row 1 becomes 02.01.2024,1,"Операция
        // 1",51,60.1,1.25,0.00,Д,1.25. The description is quoted and stays on one line, without
        // the analytic code that the raw fill puts after a line break. Numbers go through
        // QByteArray::number, which writes a point whatever the locale, so they cannot be split by
        // the comma separator.
        chunk += set.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy")).toUtf8() + ','
                 + set.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().toUtf8() + ",\""
                 + set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed().toUtf8() + "\","
                 + set.GetFieldValue(QStringLiteral("_CODEACCDT_")).toString().toUtf8() + ','
                 + set.GetFieldValue(QStringLiteral("_CODEACCCT_")).toString().toUtf8() + ','
                 + QByteArray::number(set.GetFieldValue(QStringLiteral("_SUMDT_")).toDouble(), 'f', 2) + ','
                 + QByteArray::number(set.GetFieldValue(QStringLiteral("_SUMCT_")).toDouble(), 'f', 2) + ','
                 + (saldo > 0 ? "Д" : saldo < 0 ? "К" : "") + ',' + QByteArray::number(std::abs(saldo), 'f', 2) + '\n';
    });
    return path;
}

// Finds LibreOffice and prepares the CSV before the loop, so that the measured part is the whole
// Convert call and nothing of the data's preparation. This one result serves two ratios: against
// the card's fill and against its .xls export.
void BM_LibreOfficeCsvToXls(benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    const QString csv = CardCsv();
    QTemporaryDir out;
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, csv, out.path(), QStringLiteral("xls")))
            state.SkipWithError("the conversion failed");
    state.counters["rows"] = kRows;
    state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibreOfficeCsvToXls)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cash journal's template reshaped for 100 accounts on each side, against writing the same
// number of template cells plainly.
void BM_CashJournalReshape(benchmark::State& state)
{
    World();
    QStringList debit, credit;
    for (int i = 1; i <= kAccounts; ++i) {
        // Builds the report's list lines: the account code padded on the right to 20 characters,
        // an equals sign, and an id. Debit ids run from 1 to 100 and credit ids from 1001 to 1100,
        // so the placeholders made from them cannot collide between the sides.
        debit << QStringLiteral("%1=%2").arg(QStringLiteral("60.%1").arg(i), -20).arg(i);
        credit << QStringLiteral("%1=%2").arg(QStringLiteral("62.%1").arg(i), -20).arg(1000 + i);
    }
    for (auto _ : state) {
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ЖУРНАЛ_КАССА"); };
        TDNReport report(nullptr, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_ПО_СЧЕТУ_КАССА"), QStringLiteral("Касса"), 0, true);
        // The report gets the addresses of this function's own lists. They are filled once before
        // the loop and only lent to each report, which is why they are taken back at the end of
        // the iteration.
        report.ReportList1 = &debit;
        report.ReportList2 = &credit;
        DnF1Book book(nullptr, QStringLiteral("ЖУРНАЛ_КАССА"), &report, true, false);
        report.Book = &book;
        // Each side names four template rows. All four are widened together; texts then go to the
        // last three: the account code into the second heading row, the field placeholder into the
        // account row and the total's placeholder into the total row.
        for (const auto& [rows, list] : {std::pair{QStringList{"Шапка_1", "Шапка_2", "Дебет", "ДИтог"}, &debit},
                                         std::pair{QStringList{"Шапка_3", "Шапка_4", "Кредит", "КИтог"}, &credit}}) {
            // The section has to be widened to all the accounts before the loop below writes,
            // since that loop addresses columns 1 to 100 inside it.
            report.WidenColumnSection(rows, QStringLiteral("Секция_1"), kAccounts);
            int k = 0;
            for (const auto& [code, id] : CorrespondentLines(*list)) {
                ++k;
                book.SetTemplateCellText(1, k, code, rows[1], QStringLiteral("Секция_1"));
                // The id ties a column to its data: debit id 7 gives <_D7> here and &I7& in the
                // total row, credit id 1007 gives <_D1007> and &I1007&.
                book.SetTemplateCellText(1, k, QStringLiteral("<_D") + id + u'>', rows[2], QStringLiteral("Секция_1"));
                book.SetTemplateCellText(1, k, QStringLiteral("&I") + id + u'&', rows[3], QStringLiteral("Секция_1"));
            }
        }
        // The book is declared after the report and so is destroyed before it. Clearing the
        // pointer keeps the report's destructor from meeting a book that is already gone.
        report.Book = nullptr;
        report.ReportList1 = report.ReportList2 = nullptr;
    }
    state.counters["accounts"] = kAccounts;
}
BENCHMARK(BM_CashJournalReshape)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reshaping's count of cells written plainly into the book: a placeholder per account, three
// rows on each side.
void WritePlainCells(TF1Book61& book)
{
    // The two sides go to rows 1 to 3 and 11 to 13, the accounts to columns 3 to 102, which makes
    // the 600 writes of the reshaping.
    for (int side = 0; side < 2; ++side)
        for (int k = 1; k <= kAccounts; ++k)
            for (int row = 1; row <= 3; ++row)
                book.SetTextRC(side * 10 + row, 2 + k, QStringLiteral("<_D%1>").arg(k));
    benchmark::DoNotOptimize(book.LastRow());
}

// The cheapest comparison for the reshaping: the writes go into a new empty book, and creating and
// destroying that book is part of the time.
void BM_PlainCellsOfTheSameCount(benchmark::State& state)
{
    for (auto _ : state) {
        TF1Book61 book;
        WritePlainCells(book);
    }
    state.counters["accounts"] = kAccounts;
}
BENCHMARK(BM_PlainCellsOfTheSameCount)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same count of cells written plainly into the template of the cash journal, read as the
// reshaping reads it: what the reshaping costs beyond reading its template.
void BM_PlainCellsIntoTheTemplate(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        // The book is opened with the same template code and flags as in the reshaping but without
        // a report. It is opened inside the loop, so reading the template is measured here just as
        // it is there.
        DnF1Book book(nullptr, QStringLiteral("ЖУРНАЛ_КАССА"), nullptr, true, false);
        TF1Book61& layout = *book.Template();
        WritePlainCells(layout);
    }
    state.counters["accounts"] = kAccounts;
}
BENCHMARK(BM_PlainCellsIntoTheTemplate)->Iterations(1)->Unit(benchmark::kMillisecond);

// Used for both sides of the matrix. With the extra turnover row there are 151 rows of 150
// amounts, or 22,650 cells, which is what the cells counter shows.
constexpr int kChessAccounts = 150;

// The chessboard's matrix: 150 debit rows, the credit-turnover row, 150 credit columns.
void BM_ChessboardFill(benchmark::State& state)
{
    World();
    QStringList credit;
    // The credit codes are 1001 to 1150 and the debit codes further down 1 to 150, so the two
    // sides never share a code.
    for (int i = 1; i <= kChessAccounts; ++i)
        credit << QStringLiteral("%1").arg(1000 + i);
    // Builds a complete report with its own matrix at each call, so the warm-up and the timed fill
    // do not share a data set. It holds the credit list by reference and lends its address to the
    // report, so it must not be used after this function returns.
    const auto make = [&credit] {
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ШАХМАТКА"); };
        auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("Шахматка"), 0, true);
        auto* matrix = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ_КАРТОЧКА"), -1);
        cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                               {QStringLiteral("CODEACC_"), cds::FieldType::String, 20},
                               {QStringLiteral("BCODEACC_"), cds::FieldType::String, 20},
                               {QStringLiteral("ITOG_"), cds::FieldType::Float}};
        // One amount field per credit account. The name comes from ChessboardFieldName here and
        // again when the values are set, where an underscore is put in front; both places have to
        // use the same function or the values would miss their fields.
        for (const QString& code : credit)
            defs.push_back({ChessboardFieldName(code), cds::FieldType::Float});
        // The order matters: the definitions are set first, the structure is then loaded from
        // them, and the data set is created before the first Insert.
        matrix->ctClientDataSet1->SetFieldDefs(defs);
        matrix->LoadStructureFromFieldDefs();
        matrix->ctClientDataSet1->CreateDataSet();
        // Runs one step past the accounts. The pass with d equal to 150 is the turnover row,
        // marked by type 1 and an empty code.
        for (int d = 0; d <= kChessAccounts; ++d) {
            matrix->Insert();
            matrix->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(d == kChessAccounts ? 1 : 0));
            matrix->SetFieldValue(QStringLiteral("_CODEACC_"), cds::Value(d == kChessAccounts ? QString() : QString::number(d + 1)));
            // The amounts are computed, not drawn, so that WriteChessboardCells can produce the
            // same ones from the same formula: row 30 and column 40 give 1200 % 997 + 0.5 = 203.5.
            // The turnover row follows the formula as well and is not a sum of the rows above it.
            // A change here has to be repeated there.
            for (int c = 0; c < kChessAccounts; ++c)
                matrix->SetFieldValue(QLatin1Char('_') + ChessboardFieldName(credit[c]), cds::Value(double(d * c % 997) + 0.5));
            matrix->Post();
        }
        report->DataSet3 = matrix;
        report->ReportList1 = &credit;
        return report;
    };
    for (auto _ : state) {
        state.PauseTiming();
        // The report of the warm-up also holds the address of the local credit list, so the last
        // argument takes that pointer back before the report is let go.
        auto report = BuildAfterWarmUp(state, make, [](TDNReport& warm) { warm.ReportList1 = nullptr; });
        state.counters["sheet rows"] = report->Book ? report->Book->LastRow() : 0;
        // The timed report is treated like the warm-up's: the borrowed list is detached, then the
        // report is freed before ResumeTiming, so that its teardown is not charged to the fill.
        report->ReportList1 = nullptr;
        report.reset();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(kChessAccounts + 1) * kChessAccounts;
}
BENCHMARK(BM_ChessboardFill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The chessboard's cells written raw: the same pages, ten columns each, the debit code in front,
// every row of the matrix per page.
void WriteChessboardCells(TF1Book61& book)
{
    int row = 0;
    // The bound is inclusive, so there are 16 passes: fifteen with ten credit columns each and a
    // last one, from 150, that writes the row codes alone. With three free rows and 151 matrix
    // rows per page the sheet ends at row 16 x 154 = 2,464.
    for (int first = 0; first <= kChessAccounts; first += 10) {
        row += 3;
        for (int d = 0; d <= kChessAccounts; ++d) {
            ++row;
            book.SetTextRC(row, 1, QString::number(d + 1));
            // Columns start again at 2 on each page: on the page from 20, account 20 goes to
            // column 2 and account 29 to column 11. The minimum stops the loop at the last
            // account.
            for (int c = first; c < std::min(first + 10, kChessAccounts); ++c)
                book.SetNumberRC(row, 2 + c - first, double(d * c % 997) + 0.5);
        }
    }
}

void BM_ChessboardRawFill(benchmark::State& state)
{
    for (auto _ : state) CountFaults(state, [] {
        TF1Book61 book;
        WriteChessboardCells(book);
        benchmark::DoNotOptimize(book.LastRow());
    });
    state.counters["cells"] = double(kChessAccounts + 1) * kChessAccounts;
}
BENCHMARK(BM_ChessboardRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same raw fill into the book of the chessboard's template, read as the report reads it.
void BM_ChessboardRawFillIntoTheTemplate(benchmark::State& state)
{
    World();
    for (auto _ : state) CountFaults(state, [] {
        // Opening the book with its template happens inside the measured function, so the
        // difference from the benchmark above includes the reading of the template as well as
        // writing into a book that already has contents.
        DnF1Book book(nullptr, QStringLiteral("ШАХМАТКА"), nullptr, true, false);
        WriteChessboardCells(book);
        benchmark::DoNotOptimize(book.LastRow());
    });
    state.counters["cells"] = double(kChessAccounts + 1) * kChessAccounts;
}
BENCHMARK(BM_ChessboardRawFillIntoTheTemplate)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the synthetic general ledger over 100,000 entries on 200 accounts -------------------------

constexpr int kLedgerEntries = 100000;
constexpr int kLedgerAccounts = 200;
constexpr int kLedgerJournals = 3;

// The ledger's lines: opening balances, a line per day and journal with the day's total line, the
// period's turnovers and the closing balances; amounts per account (debit, credit) in cents.
struct TLedgerLines
{
    // One line of the ledger. Type is 0 for the opening balances, 1 for a day's line, 2 for the
    // period's turnovers and 3 for the closing balances; Typer 1 marks the day's total among the
    // lines of type 1. Both amount vectors are created with a zero for each account, so they can
    // be added to by index at once.
    struct TLine
    {
        int Type = 0, Typer = 0;
        QDate Date;
        QString Journal;
        std::vector<qint64> Debit = std::vector<qint64>(kLedgerAccounts), Credit = std::vector<qint64>(kLedgerAccounts);
        qint64 Total = 0;
    };
    std::vector<TLine> Lines;
    // Three-digit account numbers, 001 to 200. They name the fields of the data set (D001, C001)
    // and stand in the headings of the raw sheet.
    QStringList Suffixes;

    TLedgerLines()
    {
        for (int a = 0; a < kLedgerAccounts; ++a)
            Suffixes << QStringLiteral("%1").arg(a + 1, 3, 10, QLatin1Char('0'));
        const QDate first(2024, 1, 1);
        // The difference in days leaves out one end, so one is added: 365 + 1 = 366 days for the
        // leap year 2024.
        const int days = first.daysTo(QDate(2024, 12, 31)) + 1;
        TLine opening, turnover, closing;
        turnover.Type = 2;
        closing.Type = 3;
        // Even indexes open with a debit balance and odd ones with a credit: index 0 has 1000.00
        // on the debit side, index 1 has 1000.01 on the credit side.
        for (int a = 0; a < kLedgerAccounts; ++a)
            (a % 2 ? opening.Credit : opening.Debit)[size_t(a)] = 100000 + a;
        // One flat block of four lines per day: slots 0 to 2 for the journals and slot 3 for the
        // day's total, which has no journal code. Line j of day d is at d * 4 + j, and the loops
        // below rely on this. All 366 x 4 = 1,464 lines exist even if no entry falls on them.
        std::vector<TLine> byDay(size_t(days * (kLedgerJournals + 1)));
        for (int d = 0; d < days; ++d)
            for (int j = 0; j <= kLedgerJournals; ++j) {
                TLine& l = byDay[size_t(d * (kLedgerJournals + 1) + j)];
                l.Type = 1;
                l.Date = first.addDays(d);
                l.Typer = j == kLedgerJournals ? 1 : 0;
                l.Journal = j == kLedgerJournals ? QString() : QString::number(j + 1);
            }
        // A fixed seed and 32-bit unsigned arithmetic, which wraps by definition, give the same
        // entries on every run and platform. The order of the draws below is part of the data:
        // adding or moving a call changes every later entry.
        quint32 seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int e = 0; e < kLedgerEntries; ++e) {
            const int d = int(next() % quint32(days)), j = int(next() % kLedgerJournals);
            // The credit account is the debit one moved on by 1 to 199 places around the circle of
            // 200, so an entry never has the same account on both sides: from 199, an offset of 1
            // gives 0 and an offset of 199 gives 198.
            const int dt = int(next() % kLedgerAccounts), ct = (dt + 1 + int(next() % (kLedgerAccounts - 1))) % kLedgerAccounts;
            const qint64 cents = 1 + qint64(next() % 1000000);
            // Each entry is added to three lines: its journal's line, its day's total and the
            // period's turnovers. The totals therefore agree with their details by construction,
            // and whole cents keep them exact.
            for (TLine* l : {&byDay[size_t(d * (kLedgerJournals + 1) + j)], &byDay[size_t(d * (kLedgerJournals + 1) + kLedgerJournals)],
                             &turnover}) {
                l->Debit[size_t(dt)] += cents;
                l->Credit[size_t(ct)] += cents;
                l->Total += cents;
            }
        }
        // The net balance goes to one side without a sign. An opening credit of 100001 with
        // turnovers of 500000 debit and 300000 credit nets to 99999, a debit of 999.99. A net of
        // zero leaves zero on both sides.
        for (int a = 0; a < kLedgerAccounts; ++a) {
            const qint64 net = opening.Debit[size_t(a)] - opening.Credit[size_t(a)] + turnover.Debit[size_t(a)] - turnover.Credit[size_t(a)];
            (net > 0 ? closing.Debit : closing.Credit)[size_t(a)] = net > 0 ? net : -net;
        }
        // The sequence of the lines is the sequence of the table and of the raw sheet: opening,
        // the days in order, turnovers, closing; 1,467 lines in all.
        Lines.push_back(opening);
        Lines.insert(Lines.end(), byDay.begin(), byDay.end());
        Lines.push_back(turnover);
        Lines.push_back(closing);
    }

    // The pages' accounts: four on the first, five on each further one.
    static std::vector<std::pair<int, int>> Pages()
    {
        // Half-open ranges of account indexes: 0 to 4, 4 to 9 and so on. The last one, 199 to 200,
        // holds a single account, which makes 41 pages for 200 accounts.
        std::vector<std::pair<int, int>> pages = {{0, 4}};
        for (int from = 4; from < kLedgerAccounts; from += 5)
            pages.push_back({from, std::min(from + 5, kLedgerAccounts)});
        return pages;
    }
};

// The lines are generated once, on the first call, and shared by the report, the raw fill and
// LibreOffice, so that all three work on identical amounts.
const TLedgerLines& LedgerLines()
{
    static const TLedgerLines lines;
    return lines;
}

void BM_GeneralLedgerFill(benchmark::State& state)
{
    World();
    const TLedgerLines& data = LedgerLines();
    QStringList list;
    // The same fixed layout as the cash journal's list: the letter and 19 padded characters make a
    // code of 20, then the equals sign and the suffix that names the account's fields.
    for (const QString& s : data.Suffixes)
        list << QStringLiteral("A") + s.leftJustified(19) + u'=' + s;
    // Each call builds the report and loads the whole ledger into a new in-memory table: five
    // leading fields and a debit and a credit field for each account, 405 in all. The load is
    // preparation and is not meant to be part of the measured fill.
    const auto make = [&data, &list] {
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ГЛАВНАЯ_КНИГА"); };
        auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ"),
                                                  QStringLiteral("Главная книга"), 0, true);
        auto* table = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ_КАРТОЧКА"), -1);
        cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                               {QStringLiteral("DATE_"), cds::FieldType::Date},
                               {QStringLiteral("TYPER_"), cds::FieldType::Integer},
                               {QStringLiteral("CODEJE_"), cds::FieldType::String, 10},
                               {QStringLiteral("ITOG_"), cds::FieldType::Float}};
        for (const QString& s : data.Suffixes) {
            defs.push_back({QStringLiteral("D") + s, cds::FieldType::Float});
            defs.push_back({QStringLiteral("C") + s, cds::FieldType::Float});
        }
        table->ctClientDataSet1->SetFieldDefs(defs);
        table->LoadStructureFromFieldDefs();
        table->ctClientDataSet1->CreateDataSet();
        for (const auto& l : data.Lines) {
            table->Insert();
            table->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(l.Type));
            // The opening, turnover and closing lines have no date; their field is left unset
            // instead of being given an invalid one.
            if (l.Date.isValid())
                table->SetFieldValue(QStringLiteral("_DATE_"), cds::Value(l.Date));
            table->SetFieldValue(QStringLiteral("_TYPER_"), cds::Value(l.Typer));
            table->SetFieldValue(QStringLiteral("_CODEJE_"), cds::Value(l.Journal));
            // Cents turn into a fractional amount only here, at the hand-over, after all the
            // adding has been done in whole numbers.
            table->SetFieldValue(QStringLiteral("_ITOG_"), cds::Value(double(l.Total) / 100));
            for (int a = 0; a < kLedgerAccounts; ++a) {
                table->SetFieldValue(QStringLiteral("_D") + data.Suffixes[a], cds::Value(double(l.Debit[size_t(a)]) / 100));
                table->SetFieldValue(QStringLiteral("_C") + data.Suffixes[a], cds::Value(double(l.Credit[size_t(a)]) / 100));
            }
            table->Post();
        }
        report->DataSet3 = table;
        report->ReportList1 = &list;
        return report;
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto report = BuildAfterWarmUp(state, make, [](TDNReport& warm) { warm.ReportList1 = nullptr; });
        state.counters["sheet rows"] = report->Book ? report->Book->LastRow() : 0;
        report->ReportList1 = nullptr;
        report.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = kLedgerEntries;
    state.counters["pages"] = double(TLedgerLines::Pages().size());
}
BENCHMARK(BM_GeneralLedgerFill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same sheet row by row: per page the heading and every line with its date, journal, total and
// the page's accounts; each cell through the callback.
// What a sheet's walk hands over per cell: a text, or a number when text is null.
using TCellSink = std::function<void(int row, int col, const QString* text, double number)>;
using TSheetWalk = void (*)(const TCellSink& cell);

// The raw workbook fill of the cells a walk gives.
void RawFillOf(benchmark::State& state, TSheetWalk walk, int entries)
{
    // The walk runs inside the measured function, so producing the cells, formatting the dates and
    // calling through std::function count towards the raw fill along with the book's own work.
    for (auto _ : state) CountFaults(state, [walk] {
        TF1Book61 book;
        walk([&book](int row, int col, const QString* text, double number) {
            if (text)
                book.SetTextRC(row, col, *text);
            else
                book.SetNumberRC(row, col, number);
        });
        benchmark::DoNotOptimize(book.LastRow());
    });
    state.counters["entries"] = entries;
}

// LibreOffice headless building the same sheet (.xls) from the cells a walk gives, as CSV lines
// (one line per sheet row).
void LibreOfficeOf(benchmark::State& state, TSheetWalk walk, const QString& csvName, int entries)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    // The cells are gathered by sheet row first, since a walk may leave rows out. The map keeps
    // the rows sorted, which gives the last row directly from its end.
    std::map<int, QStringList> rows;
    walk([&rows](int row, int col, const QString* text, double number) {
        QStringList& cells = rows[row];
        // The row is padded up to the wanted column: a first cell in column 4 creates three empty
        // fields in front of it. Columns count from 1, and a walk may write the cells of a row in
        // any order.
        while (cells.size() < col)
            cells << QString();
        cells[col - 1] = text ? *text : QString::number(number, 'f', 2);
    });
    const QString csv = QDir(World().Forms).filePath(csvName);
    std::vector<QByteArray> lines;
    const int last = rows.empty() ? 0 : rows.rbegin()->first;
    // Rows without cells become empty lines, so that each CSV line keeps its sheet row: a walk
    // that starts at row 7 gives six empty lines first. Fields are joined by bare commas with no
    // quoting, so the texts a walk hands over must not contain commas, quotes or line breaks.
    for (int r = 1; r <= last; ++r)
        lines.push_back(rows.count(r) ? rows[r].join(QLatin1Char(',')).toUtf8() : QByteArray());
    rows.clear();
    BenchLibreOffice::WriteCsv(csv, int(lines.size()), [&lines](int r, QByteArray& chunk) { chunk += lines[size_t(r)] + '\n'; });
    QTemporaryDir out;
    // The file is complete by now, so only the conversion is timed. The raw fill differs in this
    // respect, as it also pays for the walk.
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, csv, out.path(), QStringLiteral("xls")))
            state.SkipWithError("the conversion failed");
    state.counters["entries"] = entries;
}

// Lays out the ledger page by page, repeating all the lines for each page's accounts. A page takes
// five rows for its heading area and 1,467 lines, so 41 pages end at row 41 x 1,472 = 60,352,
// still within the limit of a sheet; more journals, days or accounts would have to be checked
// against it.
void WalkLedgerSheet(const TCellSink& cell)
{
    const TLedgerLines& data = LedgerLines();
    int row = 0;
    for (const auto& [from, to] : TLedgerLines::Pages()) {
        row += 2;
        ++row;
        // Each account takes two columns, debit then credit, from column 4 on. The heading stands
        // over the debit column, and a page of five accounts reaches column 13.
        for (int a = from; a < to; ++a)
            cell(row, 4 + 2 * (a - from), &data.Suffixes[a], 0);
        row += 2;
        for (const auto& l : data.Lines) {
            ++row;
            const QString date = l.Date.isValid() ? l.Date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
            // The pointer refers to a local string and is good only during the call; a sink that
            // keeps the text has to copy it. A line without a date still hands over an empty text,
            // not a missing cell.
            cell(row, 1, &date, 0);
            cell(row, 2, &l.Journal, 0);
            cell(row, 3, nullptr, double(l.Total) / 100);
            for (int a = from; a < to; ++a) {
                cell(row, 4 + 2 * (a - from), nullptr, double(l.Debit[size_t(a)]) / 100);
                cell(row, 5 + 2 * (a - from), nullptr, double(l.Credit[size_t(a)]) / 100);
            }
        }
    }
}

void BM_GeneralLedgerRawFill(benchmark::State& state)
{
    // Generates the lines ahead of the timing. Without this call a run of this benchmark alone
    // would charge their generation to the raw fill.
    LedgerLines();
    RawFillOf(state, WalkLedgerSheet, kLedgerEntries);
}
BENCHMARK(BM_GeneralLedgerRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GeneralLedgerLibreOffice(benchmark::State& state)
{
    LibreOfficeOf(state, WalkLedgerSheet, QStringLiteral("ledger.csv"), kLedgerEntries);
}
BENCHMARK(BM_GeneralLedgerLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);


// ---- the journal-order by analytics over 100,000 entries -----------------------------------------

constexpr int kOrderEntries = 100000;
constexpr int kOrderAnalytics = 10000;
constexpr int kOrderCorrespondents = 30;   // on each side

// A row per analytic value (and the table's total row): turnovers with each correspondent on both
// sides, their totals, opening and closing balances; in cents.
struct TOrderRows
{
    // A row is created with zero amounts for all 30 correspondents of each side. The totals are
    // kept along with the details, so no reader has to add them up.
    struct TRow
    {
        QString Code;
        std::vector<qint64> Debit = std::vector<qint64>(kOrderCorrespondents), Credit = std::vector<qint64>(kOrderCorrespondents);
        qint64 DTotal = 0, CTotal = 0, Opening = 0;
    };
    // One row more than there are analytic values; the last is the table's total. The vector is
    // never resized afterwards, which keeps the reference to the total row valid while the entries
    // are added.
    std::vector<TRow> Rows = std::vector<TRow>(kOrderAnalytics + 1);

    TOrderRows()
    {
        quint32 seed = 777;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int a = 0; a < kOrderAnalytics; ++a) {
            Rows[size_t(a)].Code = QStringLiteral("К%1").arg(a, 5, 10, QLatin1Char('0'));
            Rows[size_t(a)].Opening = qint64(next() % 100000);
        }
        TRow& total = Rows.back();
        total.Code = QStringLiteral("Итого");
        for (int e = 0; e < kOrderEntries; ++e) {
            // The remainder runs from 0 to 9,999 and so never picks the total row. Whatever is
            // added to the chosen row is added to the total row in the same step.
            TRow& r = Rows[size_t(next() % kOrderAnalytics)];
            const int k = int(next() % kOrderCorrespondents);
            const qint64 cents = 1 + qint64(next() % 1000000);
            if (next() % 2) {
                r.Debit[size_t(k)] += cents, r.DTotal += cents;
                total.Debit[size_t(k)] += cents, total.DTotal += cents;
            } else {
                r.Credit[size_t(k)] += cents, r.CTotal += cents;
                total.Credit[size_t(k)] += cents, total.CTotal += cents;
            }
        }
        // The opening balances were drawn before the entries and are summed here. With the
        // turnovers already in place, Closing then gives the right figure for the total row too.
        for (int a = 0; a < kOrderAnalytics; ++a)
            total.Opening += Rows[size_t(a)].Opening;
    }
    // A signed balance in cents: 50000 opening, 12000 debit and 7000 credit give 55000. It can be
    // negative and is not split into two sides.
    static qint64 Closing(const TRow& r) { return r.Opening + r.DTotal - r.CTotal; }
};

const TOrderRows& OrderRows()
{
    static const TOrderRows rows;
    return rows;
}

// Gives a correspondent's field suffix, with a leading digit for the side: index 0 is 101 for
// debit and 201 for credit, index 29 is 130 and 230. The lists, the field names and the names of
// the totals all take it from here, so they stay in step.
QString OrderSuffix(bool debit, int k)
{
    return QStringLiteral("%1%2").arg(debit ? 1 : 2).arg(k + 1, 2, 10, QLatin1Char('0'));
}

// The journal-order's fill; with totalsInBookValues every row's amounts are also added into the
// book's named values of the grand total and the five levels (six values per amount, as the routine
// kept its totals before it kept them itself and wrote them only before a total section): the
// former cost, timed in the same run.
void JournalOrderFill(benchmark::State& state, bool totalsInBookValues)
{
    World();
    const TOrderRows& data = OrderRows();
    QStringList debit, credit;
    for (int k = 0; k < kOrderCorrespondents; ++k) {
        debit << QStringLiteral("60.%1").arg(k + 1, 2, 10, QLatin1Char('0')).leftJustified(20) + u'=' + OrderSuffix(true, k);
        credit << QStringLiteral("62.%1").arg(k + 1, 2, 10, QLatin1Char('0')).leftJustified(20) + u'=' + OrderSuffix(false, k);
    }
    // Builds a report with two data sets: a single row of settings in DataSet2 and the table of
    // analytic rows in DataSet3. The lists are lent by address, so the function may be used only
    // while they exist.
    const auto make = [&data, &debit, &credit] {
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ЖУРНАЛ_ОРДЕР"); };
        auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОРДЕР_ПО_АНАЛИТИКЕ"), QStringLiteral("Журнал-ордер"), 0, true);
        auto* params = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ_КАРТОЧКА"), -1);
        cds::FieldDefs paramDefs = {{QStringLiteral("DETAIL_"), cds::FieldType::String, 50},
                                    {QStringLiteral("IDACC_"), cds::FieldType::Integer},
                                    {QStringLiteral("INCUR_"), cds::FieldType::String, 50}};
        const QStringList flags = {QStringLiteral("ISBSALDOD_"), QStringLiteral("ISACOBORD_"), QStringLiteral("ISACOBORC_"),
                                   QStringLiteral("ISOBOROTD_"), QStringLiteral("ISOBOROTC_"), QStringLiteral("ISESALDOD_")};
        // The structure has all eight column flags but only the six of the list are set to 1. The
        // debit opening and closing columns are thus switched on and the two credit balance flags
        // left unset, in line with the single signed balance the rows carry.
        for (const QString& f : flags + QStringList{QStringLiteral("ISBSALDOC_"), QStringLiteral("ISESALDOC_")})
            paramDefs.push_back({f, cds::FieldType::String, 1});
        params->ctClientDataSet1->SetFieldDefs(paramDefs);
        params->LoadStructureFromFieldDefs();
        params->ctClientDataSet1->CreateDataSet();
        params->Insert();
        params->SetFieldValue(QStringLiteral("_DETAIL_"), cds::Value(QStringLiteral("Аналитика")));
        for (const QString& f : flags)
            params->SetFieldValue(QLatin1Char('_') + f, cds::Value(QStringLiteral("1")));
        params->Post();
        auto* table = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ_КАРТОЧКА"), -1);
        cds::FieldDefs defs = {{QStringLiteral("CODEANL_"), cds::FieldType::String, 20}, {QStringLiteral("ISITOG_"), cds::FieldType::String, 1},
                               {QStringLiteral("ISCUR_"), cds::FieldType::String, 1},    {QStringLiteral("ISNOSUM_"), cds::FieldType::String, 1},
                               {QStringLiteral("BSALDOD_"), cds::FieldType::Float},      {QStringLiteral("DITOG_"), cds::FieldType::Float},
                               {QStringLiteral("CITOG_"), cds::FieldType::Float},        {QStringLiteral("ESALDOD_"), cds::FieldType::Float}};
        for (int n = 1; n <= 5; ++n)
            defs.push_back({QStringLiteral("CODEANL%1_").arg(n), cds::FieldType::String, 20});
        for (int k = 0; k < kOrderCorrespondents; ++k) {
            defs.push_back({QStringLiteral("D") + OrderSuffix(true, k), cds::FieldType::Float});
            defs.push_back({QStringLiteral("C") + OrderSuffix(false, k), cds::FieldType::Float});
        }
        table->ctClientDataSet1->SetFieldDefs(defs);
        table->LoadStructureFromFieldDefs();
        table->ctClientDataSet1->CreateDataSet();
        for (size_t i = 0; i < data.Rows.size(); ++i) {
            const auto& r = data.Rows[i];
            table->Insert();
            table->SetFieldValue(QStringLiteral("_CODEANL_"), cds::Value(r.Code));
            // The last row is the table's total and is marked as such; the rest are marked 0.
            table->SetFieldValue(QStringLiteral("_ISITOG_"), cds::Value(i + 1 == data.Rows.size() ? QStringLiteral("1") : QStringLiteral("0")));
            table->SetFieldValue(QStringLiteral("_ISCUR_"), cds::Value(QStringLiteral("0")));
            table->SetFieldValue(QStringLiteral("_ISNOSUM_"), cds::Value(QStringLiteral("0")));
            table->SetFieldValue(QStringLiteral("_BSALDOD_"), cds::Value(double(r.Opening) / 100));
            table->SetFieldValue(QStringLiteral("_DITOG_"), cds::Value(double(r.DTotal) / 100));
            table->SetFieldValue(QStringLiteral("_CITOG_"), cds::Value(double(r.CTotal) / 100));
            table->SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(double(TOrderRows::Closing(r)) / 100));
            for (int k = 0; k < kOrderCorrespondents; ++k) {
                table->SetFieldValue(QStringLiteral("_D") + OrderSuffix(true, k), cds::Value(double(r.Debit[size_t(k)]) / 100));
                table->SetFieldValue(QStringLiteral("_C") + OrderSuffix(false, k), cds::Value(double(r.Credit[size_t(k)]) / 100));
            }
            table->Post();
        }
        report->DataSet2 = params;
        report->DataSet3 = table;
        report->ReportList1 = &debit;
        report->ReportList2 = &credit;
        return report;
    };
    // Takes both borrowed lists back from the report of the warm-up. The timed report gets the
    // same treatment by hand further down.
    const auto release = [](TDNReport& warm) { warm.ReportList1 = warm.ReportList2 = nullptr; };
    for (auto _ : state) {
        state.PauseTiming();
        // Puts a wrapper in the place of the registered routine, before any report is built, so
        // that the extra work is part of the fill being timed. The wrapper is installed for both
        // variants; without the flag it returns right after the real routine.
        TDNReport::RegisterFillRoutine(QStringLiteral("FillJournalOrder"), [&data, totalsInBookValues](TDNReport& r) {
            FillJournalOrder(r);
            if (!totalsInBookValues || !r.Book)
                return;
            QStringList names;
            // Sixty-four names: four totals, then a debit and a credit name for each
            // correspondent. The amounts below are matched to them by position, so both lists have
            // to be built in the same order.
            names << QStringLiteral("BSALDOD") << QStringLiteral("DITOG") << QStringLiteral("CITOG") << QStringLiteral("ESALDOD");
            for (int k = 0; k < kOrderCorrespondents; ++k)
                names << QStringLiteral("D") + OrderSuffix(true, k) << QStringLiteral("C") + OrderSuffix(false, k);
            const QString plus = QStringLiteral("+");
            // Stops before the last row, which already is the sum of the others and would double
            // the totals. The loop makes 10,000 rows x 64 amounts x 6 values = 3,840,000 calls of
            // SetValue.
            for (size_t i = 0; i + 1 < data.Rows.size(); ++i) {
                const auto& row = data.Rows[i];
                std::vector<double> amounts = {double(row.Opening) / 100, double(row.DTotal) / 100, double(row.CTotal) / 100,
                                               double(TOrderRows::Closing(row)) / 100};
                for (int k = 0; k < kOrderCorrespondents; ++k) {
                    amounts.push_back(double(row.Debit[size_t(k)]) / 100);
                    amounts.push_back(double(row.Credit[size_t(k)]) / 100);
                }
                for (int a = 0; a < names.size(); ++a) {
                    r.Book->SetValue(QStringLiteral("I") + names[a], cds::Value(amounts[size_t(a)]), plus);
                    for (int n = 1; n <= 5; ++n)
                        r.Book->SetValue(QStringLiteral("I%1").arg(n) + names[a], cds::Value(amounts[size_t(a)]), plus);
                }
            }
        });
        auto report = BuildAfterWarmUp(state, make, release);
        state.counters["sheet rows"] = report->Book ? report->Book->LastRow() : 0;
        report->ReportList1 = report->ReportList2 = nullptr;
        report.reset();
        state.ResumeTiming();
    }
    // Runs the program's own registration again, so that the wrapper does not stay behind for
    // whatever fills a journal-order next.
    RegisterJournalOrders();
    state.counters["entries"] = kOrderEntries;
    state.counters["rows"] = kOrderAnalytics;
}

void BM_JournalOrderFill(benchmark::State& state)
{
    JournalOrderFill(state, false);
}
BENCHMARK(BM_JournalOrderFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JournalOrderFillTotalsInBookValues(benchmark::State& state)
{
    JournalOrderFill(state, true);
}
BENCHMARK(BM_JournalOrderFillTotalsInBookValues)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same cells: per analytic row its code, opening balance, 30 debit turnovers, their total,
// 30 credit turnovers, their total and the closing balance; the total row.
void WalkOrderSheet(const TCellSink& cell)
{
    const TOrderRows& data = OrderRows();
    // The first row written is 7 and the total row is 10,007.
    int row = 6;
    for (const auto& r : data.Rows) {
        ++row;
        int col = 1;
        cell(row, col, &r.Code, 0);
        // Columns 2 and 3 stay empty. The opening balance is in column 4, the debit turnovers in 5
        // to 34 and their total in 35, the credit turnovers in 36 to 65 and their total in 66, the
        // closing balance in 67.
        col = 4;
        cell(row, col++, nullptr, double(r.Opening) / 100);
        for (qint64 v : r.Debit)
            cell(row, col++, nullptr, double(v) / 100);
        cell(row, col++, nullptr, double(r.DTotal) / 100);
        for (qint64 v : r.Credit)
            cell(row, col++, nullptr, double(v) / 100);
        cell(row, col++, nullptr, double(r.CTotal) / 100);
        cell(row, col, nullptr, double(TOrderRows::Closing(r)) / 100);
    }
}

void BM_JournalOrderRawFill(benchmark::State& state)
{
    // Builds the rows before the timing starts; the walk would otherwise do it on its first call,
    // inside the measured part.
    OrderRows();
    RawFillOf(state, WalkOrderSheet, kOrderEntries);
}
BENCHMARK(BM_JournalOrderRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JournalOrderLibreOffice(benchmark::State& state)
{
    LibreOfficeOf(state, WalkOrderSheet, QStringLiteral("order.csv"), kOrderEntries);
}
BENCHMARK(BM_JournalOrderLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the journal of other operations over 55,000 entry rows ------------------------------------

constexpr int kOtherRows = 55000;

// An entry row of the journal: its three analytic objects (20, 5 and 4 values), the document and
// the two sides; the rows come in the journal's own order.
struct TOtherRow
{
    // The ids count from 1. The walk over the sheet depends on it, as it uses 0 for no object yet.
    int Anl3 = 0, Anl4 = 0, Anl5 = 0;
    QString Code3, Code4, Code5, Num, Dt, DtAnl, Ct, CtAnl;
    QDate Date;
    double Sum = 0;
};

const std::vector<TOtherRow>& OtherRows()
{
    static const std::vector<TOtherRow> rows = [] {
        std::vector<TOtherRow> r;
        r.reserve(kOtherRows);
        for (int i = 0; i < kOtherRows; ++i) {
            TOtherRow o;
            // The levels change every 2,750, 550 and 137 rows, all by whole-number division. As 4
            // x 137 = 548 and not 550, the third level does not change together with the second:
            // row 548 starts third-level object 1 again, and at row 550 the second level moves on
            // while the third stays at 1.
            o.Anl3 = 1 + i / (kOtherRows / 20);
            o.Anl4 = 1 + (i / (kOtherRows / 100)) % 5;
            o.Anl5 = 1 + (i / (kOtherRows / 400)) % 4;
            o.Code3 = QStringLiteral("Объект %1").arg(o.Anl3);
            o.Code4 = QStringLiteral("Договор %1").arg(o.Anl4);
            o.Code5 = QStringLiteral("Статья %1").arg(o.Anl5);
            o.Date = QDate(2024, 1, 1).addDays(i % 360);
            o.Num = QString::number(i + 1);
            o.Dt = QStringLiteral("20.%1").arg(i % 7 + 1);
            o.DtAnl = QStringLiteral("Затраты %1").arg(i % 13);
            o.Ct = QStringLiteral("60.%1").arg(i % 3 + 1);
            o.CtAnl = QStringLiteral("Поставщик %1").arg(i % 5);
            o.Sum = double(i % 997) + 0.25;
            r.push_back(std::move(o));
        }
        return r;
    }();
    return rows;
}

void BM_OtherOperationsJournalFill(benchmark::State& state)
{
    World();
    const std::vector<TOtherRow>& rows = OtherRows();
    // The table is filled anew at each call and handed over as the report's main data set. Fields
    // such as CODANLDT2_, CODECUR_ and SUMCUR_ are defined but get no value, as the rows have one
    // analytic per side and no currency.
    const auto make = [&rows] {
        TDNReportCustom::ChooseTemplateHook = [](const QString&, QString& code) { code = QStringLiteral("ЖУРНАЛ_ПРОЧИЕ"); };
        auto report = std::make_unique<TDNReport>(nullptr, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"),
                                                  QStringLiteral("Журнал по прочим операциям"), 0, true);
        auto* table = new TDnDataSet(report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.БЕНЧ_КАРТОЧКА"), -1);
        cds::FieldDefs defs;
        for (const char* name : {"IDANL3_", "IDANL4_", "IDANL5_", "IDDOC_", "IDACCDT_"})
            defs.push_back({QString::fromLatin1(name), cds::FieldType::Integer});
        for (const char* name : {"CODEANL3_", "CODEANL4_", "CODEANL5_", "DOCNUM_", "CODEACCDT_", "CODANLDT1_", "CODANLDT2_",
                                 "CODEACCCT_", "CODANLCT1_", "CODANLCT2_", "CODECUR_"})
            defs.push_back({QString::fromLatin1(name), cds::FieldType::String, 50});
        defs.push_back({QStringLiteral("FORJE_"), cds::FieldType::String, 1});
        defs.push_back({QStringLiteral("TYPE_"), cds::FieldType::String, 1});
        defs.push_back({QStringLiteral("DOCDATE_"), cds::FieldType::Date});
        defs.push_back({QStringLiteral("SUM_"), cds::FieldType::Float});
        defs.push_back({QStringLiteral("SUMCUR_"), cds::FieldType::Float});
        table->ctClientDataSet1->SetFieldDefs(defs);
        table->LoadStructureFromFieldDefs();
        table->ctClientDataSet1->CreateDataSet();
        int id = 0;
        for (const TOtherRow& o : rows) {
            table->Insert();
            table->SetFieldValue(QStringLiteral("_IDANL3_"), cds::Value(o.Anl3));
            table->SetFieldValue(QStringLiteral("_IDANL4_"), cds::Value(o.Anl4));
            table->SetFieldValue(QStringLiteral("_IDANL5_"), cds::Value(o.Anl5));
            // Every row gets a document id of its own, from 1 to 55,000.
            table->SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(++id));
            table->SetFieldValue(QStringLiteral("_CODEANL3_"), cds::Value(o.Code3));
            table->SetFieldValue(QStringLiteral("_CODEANL4_"), cds::Value(o.Code4));
            table->SetFieldValue(QStringLiteral("_CODEANL5_"), cds::Value(o.Code5));
            table->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(o.Num));
            table->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(o.Date));
            table->SetFieldValue(QStringLiteral("_CODEACCDT_"), cds::Value(o.Dt));
            table->SetFieldValue(QStringLiteral("_CODANLDT1_"), cds::Value(o.DtAnl));
            table->SetFieldValue(QStringLiteral("_CODEACCCT_"), cds::Value(o.Ct));
            table->SetFieldValue(QStringLiteral("_CODANLCT1_"), cds::Value(o.CtAnl));
            table->SetFieldValue(QStringLiteral("_FORJE_"), cds::Value(QStringLiteral("1")));
            table->SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(QStringLiteral("1")));
            table->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(o.Sum));
            table->Post();
        }
        report->MainDataSet = table;
        return report;
    };
    for (auto _ : state) {
        state.PauseTiming();
        // No release function is passed, unlike in the other report benchmarks: this report
        // borrows neither a list of this function nor the world's table, so there is nothing to
        // take back.
        auto report = BuildAfterWarmUp(state, make);
        state.counters["sheet rows"] = report->Book ? report->Book->LastRow() : 0;
        report.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kOtherRows;
}
BENCHMARK(BM_OtherOperationsJournalFill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The journal's cells: a heading per object of each level, every entry row (date, number, the two
// sides with their analytics, the amount), the objects' totals as each closes.
void WalkOtherSheet(const TCellSink& cell)
{
    const std::vector<TOtherRow>& rows = OtherRows();
    int row = 4;
    // Zero means that no object is open yet, which holds because real ids start at 1. It keeps the
    // first row from writing totals for groups that never existed.
    int last3 = 0, last4 = 0, last5 = 0;
    double total3 = 0, total4 = 0, total5 = 0;
    for (const TOtherRow& o : rows) {
        // All three levels are compared, since a higher one can change while the lower id stays
        // the same, as at row 550. Checking the third level alone would run two groups together.
        if (o.Anl5 != last5 || o.Anl4 != last4 || o.Anl3 != last3) {
            // Totals close from the innermost level outwards and headings open from the outermost
            // inwards. The comma puts the reset under the same condition as the write, so a sum is
            // cleared exactly when it has been written and the outer sums go on.
            if (last5)
                cell(++row, 9, nullptr, total5), total5 = 0;
            if ((o.Anl4 != last4 || o.Anl3 != last3) && last4)
                cell(++row, 9, nullptr, total4), total4 = 0;
            if (o.Anl3 != last3 && last3)
                cell(++row, 9, nullptr, total3), total3 = 0;
            if (o.Anl3 != last3)
                cell(++row, 1, &o.Code3, 0);
            if (o.Anl4 != last4 || o.Anl3 != last3)
                cell(++row, 1, &o.Code4, 0);
            // The lowest heading is written at each change, whichever level caused it, because a
            // new object above always opens a new group below.
            cell(++row, 1, &o.Code5, 0);
            last3 = o.Anl3, last4 = o.Anl4, last5 = o.Anl5;
        }
        ++row;
        const QString date = o.Date.toString(QStringLiteral("dd.MM.yyyy"));
        cell(row, 1, &date, 0);
        cell(row, 2, &o.Num, 0);
        cell(row, 3, &o.Dt, 0);
        cell(row, 4, &o.DtAnl, 0);
        cell(row, 6, &o.Ct, 0);
        cell(row, 7, &o.CtAnl, 0);
        cell(row, 9, nullptr, o.Sum);
        total3 += o.Sum, total4 += o.Sum, total5 += o.Sum;
    }
    // The loop writes totals only when a next object begins, so the last open object of each level
    // is closed here. The final total lands on row 56,246: 4 free rows, 55,000 entries, and a
    // heading and a total for each of 501, 100 and 20 groups.
    cell(++row, 9, nullptr, total5);
    cell(++row, 9, nullptr, total4);
    cell(++row, 9, nullptr, total3);
}

void BM_OtherOperationsJournalRawFill(benchmark::State& state)
{
    // Has the rows generated before the timing, as the walk would otherwise build them on its
    // first call.
    OtherRows();
    RawFillOf(state, WalkOtherSheet, kOtherRows);
}
BENCHMARK(BM_OtherOperationsJournalRawFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OtherOperationsJournalLibreOffice(benchmark::State& state)
{
    LibreOfficeOf(state, WalkOtherSheet, QStringLiteral("other.csv"), kOtherRows);
}
BENCHMARK(BM_OtherOperationsJournalLibreOffice)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The function given here prints how the timings compare: each line sets a report's benchmark
    // against a baseline named by its BM_ function, so renaming a benchmark means changing its
    // name here as well.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_AccountCardFill", "BM_RawFillSameCells", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_AccountCardFill", "BM_LibreOfficeCsvToXls", "LibreOffice building the sheet from CSV (.xls)");
        reporter.PrintRatio("BM_AccountCardXlsExport", "BM_LibreOfficeCsvToXls", "LibreOffice converting the CSV to .xls");
        reporter.PrintRatio("BM_CashJournalReshape", "BM_PlainCellsOfTheSameCount", "the plain fill of the same cells");
        reporter.PrintRatio("BM_CashJournalReshape", "BM_PlainCellsIntoTheTemplate", "the same cells written plainly into its template");
        reporter.PrintRatio("BM_ChessboardFill", "BM_ChessboardRawFill", "the raw fill of the same matrix");
        reporter.PrintRatio("BM_ChessboardFill", "BM_ChessboardRawFillIntoTheTemplate", "the raw fill of the same matrix into its template's book");
        reporter.PrintRatio("BM_GeneralLedgerFill", "BM_GeneralLedgerRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_GeneralLedgerFill", "BM_GeneralLedgerLibreOffice", "LibreOffice building the sheet from CSV (.xls)");
        reporter.PrintRatio("BM_JournalOrderFill", "BM_JournalOrderRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_JournalOrderFill", "BM_JournalOrderLibreOffice", "LibreOffice building the sheet from CSV (.xls)");
        reporter.PrintRatio("BM_OtherOperationsJournalFill", "BM_OtherOperationsJournalRawFill", "the raw workbook fill of the same cells");
        reporter.PrintRatio("BM_OtherOperationsJournalFill", "BM_OtherOperationsJournalLibreOffice",
                            "LibreOffice building the sheet from CSV (.xls)");
        // Releases the exported card while the world still exists. Built is initialised before
        // main and the world only during the run, so at process exit the world would be destroyed
        // first and the report would be left with a table that is gone.
        Built.reset();
    });
}
