// Template workbook benchmarks, side by side in one run:
//  * 100,000 rows of a 10-column row section (field placeholders, a formatted money value and a
//    named value) filled from a 100,000-row client data set, against the raw engine fill of the
//    same cells (block copies and typed entries) and against LibreOffice's headless converter
//    building the same sheet from an equivalent CSV file. A sheet holds at most 65,536 rows, so
//    the rows go onto two sheets of 50,000.
//  * 10,000 wrapped texts measured with MeasureTextHeight against the engine's own row
//    measurement of the same texts (the raw limit).
#include "bench/BenchLibreOffice.h"
#include "core/data/DataFixture.h"
#include "core/data/uDnCustomAggregate.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 10;
// Two sheets of this size hold exactly kRows. Both fills switch sheets once, so raising kRows
// alone would push more rows onto the second sheet, up to the engine's limit of 65,536.
constexpr int kRowsPerSheet = 50000;
constexpr int kPlaceholders = 10;   // one per cell of the row section
constexpr int kTexts = 10000;

class TOwner : public TCustomAggregate
{
public:
    void DefinePrintValues(const QString&) override {}
};

// The configuration: a client table of 100,000 rows and a template with the row section.
struct TWorld
{
    DataFixture::TTestContext Ctx;
    // Takes the address of Ctx and so is declared after it. Members are destroyed in reverse
    // order, which ends the scope, the owner and the environment before the context goes.
    DataFixture::TContextScope Scope{&Ctx};
    TOwner Owner;
    // Held by the world so that the folder and separator settings stay in force for the books the
    // benchmarks create later.
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    QStringList Texts;   // the filled texts of every cell, row by row (for the raw fill)

    TWorld()
    {
        using DataFixture::Col;
        Ctx.AddTable(QStringLiteral("ОТЧ.ТАБЛИЦА.КЛИЕНТЫ"), QStringLiteral("REP0001"), 1);
        // The last argument is the name a placeholder such as <ИНН> uses; <_TOWN_> instead
        // addresses the column TOWN_ by its physical name with an underscore in front. The
        // template below mixes both forms.
        Ctx.AddColumns(1, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 10, 0, "КОД"), Col("DESCR_", "C", 60, 0, "НАИМЕНОВАНИЕ"),
                           Col("INN_", "C", 12, 0, "ИНН"), Col("TOWN_", "C", 30, 0, "ГОРОД"), Col("DATE_", "D", 8, 0, "ДАТА"),
                           Col("QTY_", "N", 12, 3, "КОЛИЧЕСТВО"), Col("SUM_", "N", 15, 2, "СУММА")});
        std::vector<std::vector<cds::Value>> rows;
        rows.reserve(kRows);
        // Values follow from the row number, so runs are repeatable. Row 5 gets the code К5, the
        // INN 770000000005 (77 and ten padded digits, filling the 12 characters of the column),
        // the quantity 1.25 and the sum 6.25.
        for (int i = 1; i <= kRows; ++i)
            rows.push_back({i, QStringLiteral("К%1").arg(i), QStringLiteral("Клиент номер %1").arg(i),
                            QStringLiteral("77%1").arg(i, 10, 10, QLatin1Char('0')), QStringLiteral("Город %1").arg(i % 97),
                            QDate(2024, 1, 1).addDays(i % 366), double(i % 1000) / 4, double(i) * 1.25});
        Ctx.CreateDbTable(QStringLiteral("REP0001"), 1, rows);
        Owner.MainDataSet = new TDnDataSet(&Owner, QStringLiteral("ОТЧ.ТАБЛИЦА.КЛИЕНТЫ"));
        Owner.MainDataSet->Open();
        Owner.CreatePrintValues({QStringLiteral("Организация")});

        TDnF1BookEnvironment e;
        const QString forms = Ctx.Folder.path();
        // The callbacks capture the path by value because they outlive this constructor. The
        // folder is the one the template is written to below, where DnF1Book looks it up by its
        // name КЛИЕНТЫ.
        e.FormsDir = [forms] { return forms + u'/'; };
        e.DecimalSeparator = [] { return QChar(u','); };
        e.HandOverDir = [forms] { return forms; };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);

        TF1Book61 t;
        t.InitializeControl();
        // The second sheet is needed by BM_TemplateFill, which moves to it after 50,000 rows.
        t.SetNumSheets(2);
        // Eight cells take fields of the data set, the ninth the sum again through a money format,
        // and the tenth a named value that BM_TemplateFill sets on the book. The order must match
        // the order of Texts.
        const QStringList cells = {QStringLiteral("<_ID_>"), QStringLiteral("<_CODE_>"), QStringLiteral("<НАИМЕНОВАНИЕ>"),
                                   QStringLiteral("<ИНН>"), QStringLiteral("<_TOWN_>"), QStringLiteral("<ДАТА>"),
                                   QStringLiteral("<_QTY_>"), QStringLiteral("<_SUM_>"),
                                   QStringLiteral("{<_SUM_>,ДЕНЬГИ,0.00}"), QStringLiteral("&Организация&")};
        for (int c = 1; c <= kCols; ++c)
            t.SetTextRC(1, c, cells[c - 1]);
        // Columns 7 and 8 are the quantity and the sum. BM_RawEngineFill puts the same format on
        // its own template row, so both fills copy equally formatted cells.
        t.SetSelection(1, 7, 1, 8);
        t.SetNumberFormat(QStringLiteral("#,##0.00"));
        // The name covers the whole of row 1 and is the one passed to OutputSection; renaming it
        // here means renaming it there.
        t.SetDefinedName(QStringLiteral("Строка"), QStringLiteral("Лист1!$1:$1"));
        t.WriteEx(QDir(forms).filePath(QStringLiteral("КЛИЕНТЫ.vts")), F1::FileVTS);

        Texts.reserve(kRows * kCols);
        // Ten texts are appended per record, so the text of zero-based row r and column c is at r
        // * kCols + c. Decimal points become commas to agree with the separators of both fills:
        // the sum of row 5 is stored as 6,25.
        for (const auto& r : rows) {
            Texts << r[0].toString() << r[1].toString() << r[2].toString() << r[3].toString() << r[4].toString()
                  << r[5].toString() << QString(cds::FormatFloat(r[6].toDouble())).replace(u'.', u',')
                  << QString(cds::FormatFloat(r[7].toDouble())).replace(u'.', u',')
                  << cds::FormatNumber(r[7].toDouble(), QStringLiteral("0.00")) << QStringLiteral("ООО Ромашка");
        }
    }
};

TWorld& World()
{
    static TWorld world;
    return world;
}

void BM_TemplateFill(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) {
        DnF1Book book(nullptr, QStringLiteral("КЛИЕНТЫ"), &w.Owner, true, false);
        // Recalculation is off here and in the raw fill, so neither time includes it.
        book.SetAutoRecalc(false);
        book.SetValue(QStringLiteral("Организация"), cds::Value(QStringLiteral("ООО Ромашка")));
        TDnDataSet* set = w.Owner.MainDataSet;
        // The data set is shared through the world, so it is rewound before fetching.
        set->First();
        int done = 0;
        while (set->Fetch()) {
            // Tested before the output: the 50,001st record is the first on sheet 2, and the
            // zeroed CurrentRow makes the section start at the top there. Since done keeps
            // growing, the switch happens once per pass.
            if (done == kRowsPerSheet) {
                book.SetSheet(2);
                book.CurrentRow = 0;
            }
            book.OutputSection(QStringLiteral("Строка"));
            ++done;
        }
        benchmark::DoNotOptimize(book.LastRow());
    }
    state.counters["rows"] = kRows;
    // One million placeholders per pass, inverted to seconds for one: a pass of 5 s reports 5
    // microseconds.
    state.counters["s_per_placeholder"] = benchmark::Counter(double(kRows) * kPlaceholders,
                                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TemplateFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RawEngineFill(benchmark::State& state)
{
    TWorld& w = World();
    // A stand-alone template row that carries formats but no placeholders, made before the timed
    // loop.
    TF1Book61 tpl;
    tpl.InitializeControl();
    tpl.SetSelection(1, 7, 1, 8);
    tpl.SetNumberFormat(QStringLiteral("#,##0.00"));
    for (auto _ : state) {
        TF1Book61 out;
        out.SetAutoRecalc(false);
        // The prepared texts use a decimal comma, so the book needs matching separators to take an
        // entry such as 6,25 as a number.
        out.SetSeparators(TF1Separators::Russian());
        out.SetNumSheets(2);
        int i = 0;
        for (int row = 0; row < kRows; ++row) {
            // Zero-based row 49,999 lands on sheet 1, row 50,000; row 50,000 lands on sheet 2, row
            // 1.
            const int sheet = row < kRowsPerSheet ? 1 : 2;
            const int r = row < kRowsPerSheet ? row + 1 : row - kRowsPerSheet + 1;
            out.SetSheet(sheet);
            // The row is copied before its cells are entered, up to the last column as for a
            // whole-row section. In the other order the copy would overwrite the entries.
            out.CopyRange(r, 1, r, F1::MaxCol, tpl.SS(), 1, 1, 1, F1::MaxCol);
            for (int c = 1; c <= kCols; ++c)
                out.SetEntryRC(r, c, w.Texts[i++]);
        }
        benchmark::DoNotOptimize(out.LastRow());
    }
    state.counters["s_per_cell"] = benchmark::Counter(double(kRows) * kCols,
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawEngineFill)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LibreOfficeCsvFill(benchmark::State& state)
{
    const QString soffice = BenchLibreOffice::Soffice();
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not installed");
        return;
    }
    TWorld& w = World();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("clients.csv"));
    // All 100,000 rows go into one file, as a LibreOffice sheet has room for over a million.
    // Writing happens before the loop and is not timed.
    const bool written = BenchLibreOffice::WriteCsv(csv, kRows, [&](int r, QByteArray& chunk) {
        for (int c = 0; c < kCols; ++c) {
            QString t = w.Texts[r * kCols + c];
            // Turns the decimal commas of Texts back into points, so 6,25 is written as 6.25.
            t.replace(u',', u'.');
            chunk += '"' + t.toUtf8() + '"';
            chunk += c + 1 < kCols ? "," : "\n";
        }
    });
    if (!written) {
        state.SkipWithError("cannot write the CSV file");
        return;
    }
    for (auto _ : state)
        if (!BenchLibreOffice::Convert(soffice, csv, dir.path())) {
            state.SkipWithError("soffice failed");
            return;
        }
}
BENCHMARK(BM_LibreOfficeCsvFill)->Iterations(1)->Unit(benchmark::kMillisecond);

// The phrase is repeated 1 to 7 times in turn (i = 6 gives 7, i = 7 gives 1 again), so the texts
// wrap to differing numbers of lines. Both height benchmarks use this list.
QStringList WrappedTexts()
{
    QStringList texts;
    for (int i = 0; i < kTexts; ++i)
        texts << QStringLiteral("Статья расходов номер %1: %2").arg(i).arg(QString(QStringLiteral("оплата услуг связи ")).repeated(1 + i % 7));
    return texts;
}

void BM_MeasureTextHeight(benchmark::State& state)
{
    // Called for its side effect: the world sets up the environment scope before the book below is
    // constructed.
    World();
    const QStringList texts = WrappedTexts();
    DnF1Book book(nullptr, QString(), nullptr, false, false);
    // Width and wrapping must equal those in BM_EngineRowMeasure, otherwise the two would break
    // the texts into different lines.
    book.SetColWidthTwips(1, 1, 3000);
    book.SetSelection(1, 1, 1, 1);
    book.SetWordWrap(true);
    for (auto _ : state) {
        int total = 0;
        for (const QString& t : texts)
            total += book.MeasureTextHeight(1, 1, t, 1, QString());
        benchmark::DoNotOptimize(total);
    }
    state.counters["s_per_text"] = benchmark::Counter(double(kTexts),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MeasureTextHeight)->Unit(benchmark::kMillisecond);

void BM_EngineRowMeasure(benchmark::State& state)
{
    const QStringList texts = WrappedTexts();
    TF1Book61 book;
    book.SetColWidthTwips(1, 1, 3000);
    // Each text has its own row here, so wrapping is set on all 10,000 rows. Filling them is done
    // before the timed loop, which leaves only the measurement in the result.
    book.SetSelection(1, 1, kTexts, 1);
    book.SetWordWrap(true);
    for (int i = 0; i < kTexts; ++i)
        book.SetTextRC(i + 1, 1, QStringLiteral("  ") + texts[i]);
    for (auto _ : state) {
        int total = 0;
        for (int i = 1; i <= kTexts; ++i)
            total += book.MeasureRowHeight(i);
        benchmark::DoNotOptimize(total);
    }
    state.counters["s_per_text"] = benchmark::Counter(double(kTexts),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineRowMeasure)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede QApplication, which picks its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
