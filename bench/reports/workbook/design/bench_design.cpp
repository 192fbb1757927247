// Template design and drill-down in the spreadsheet editor.
//
// The pointer over linked cells: a link table of 100,000 rows (two sheets of 50,000 rows, one
// link per row in column 1, as a report writes them), and the decision the window makes on every
// mouse move over a cell of column 5 (its own code is missing, the row's is found), beside a bare
// seek of the row's code in the same table (the raw limit).
//
// The header books: a template of 1,000 row sections of two rows each; one more section marked,
// then both header books cleared and read again from the book's defined names, beside the
// engine's own walk over the same names (each definition parsed to its rows).
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "platform/workbook/uF1Reference.h"
#include "reports/workbook/uCellDrillDown.h"
#include "reports/workbook/uTemplateSections.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kLinkRows = 100000;
constexpr int kSheetRows = 50000;
constexpr int kSections = 1000;

struct TLinks {
    TF1Book61 Book;
    cds::ClientDataSet Table;
    std::vector<int> Rows;
    TLinks()
    {
        Book.InitializeControl();
        Book.SetNumSheets(2);
        Table.SetFieldDefs({{QStringLiteral("CODE"), cds::FieldType::String, 100}, {QStringLiteral("VALUE"), cds::FieldType::String, 1000}});
        Table.CreateDataSet();
        Table.SetIndexFieldNames(QStringLiteral("CODE"));
        Table.SetLogChanges(false);
        for (int i = 0; i < kLinkRows; ++i) {
            const int sheet = 1 + i / kSheetRows, row = 1 + i % kSheetRows;
            Table.Append();
            Table.FieldByName(QStringLiteral("CODE"))->SetValue(cds::Value(TCellDrillDown::CellCode(Book.SheetName(sheet), row, 1)));
            Table.FieldByName(QStringLiteral("VALUE"))->SetValue(cds::Value(QStringLiteral("IDDOC_=%1|FORM=ДОКУМЕНТ").arg(i + 1)));
            Table.Post();
        }
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(1, kSheetRows);
        for (int i = 0; i < 4096; ++i)
            Rows.push_back(pick(random));
    }
};

TLinks& Links()
{
    static TLinks links;
    return links;
}

void BM_PointerDecision(benchmark::State& state)
{
    TLinks& l = Links();
    TCellDrillDown drill(l.Book);
    drill.LinkTable = &l.Table;
    size_t i = 0, linked = 0;
    for (auto _ : state) {
        linked += drill.IsLinked(l.Rows[i++ & 4095], 5) ? 1 : 0;
    }
    if (linked != i)
        state.SkipWithError("a linked row was not found");
    state.counters["per_move"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PointerDecision);

void BM_RawLinkSeek(benchmark::State& state)
{
    TLinks& l = Links();
    std::vector<cds::Value> codes;
    for (int r : l.Rows)
        codes.emplace_back(TCellDrillDown::CellCode(l.Book.SheetName(1), r, 1));
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += l.Table.Lookup(QStringLiteral("CODE"), {codes[i++ & 4095]}, QStringLiteral("VALUE")).isNull() ? 0 : 1;
    }
    if (found != i)
        state.SkipWithError("a code was not found");
    state.counters["per_seek"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawLinkSeek);

struct TTemplate {
    TF1Book61 Book, Col, Row;
    TTemplate()
    {
        for (TF1Book61* b : {&Book, &Col, &Row})
            b->InitializeControl();
        for (int i = 0; i < kSections; ++i)
            Book.SetDefinedName(QStringLiteral("Секция_%1").arg(i + 1),
                                F1Ref::NameSheetPrefix(Book.SheetName(1)) + F1Ref::RangeText(TF1Range(2 * i + 1, 1, 2 * i + 2, F1::MaxCol)));
    }
};

void BM_RebuildHeaderBooksAfterMarking(benchmark::State& state)
{
    TMessagesSuppressor quiet;
    TTemplate t;
    TTemplateSections sections(t.Book, t.Col, t.Row);
    sections.ReadSections();
    int marked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One more section below the others (named directly: the prompt is no part of the cost).
        const int first = 2 * kSections + 2 + 2 * marked++;
        state.ResumeTiming();
        sections.SectionRowMode = true;
        t.Book.SetSelection(first, 1, first, F1::MaxCol);
        sections.DefineSection(first, first, QStringLiteral("Новая_%1").arg(marked));
        sections.ClearHeaderBooks();
        sections.ReadSections();
        state.PauseTiming();
        sections.RemoveSection(QStringLiteral("Новая_%1").arg(marked));
        --marked;
        state.ResumeTiming();
    }
    if (sections.Spans(true).size() != size_t(kSections))
        state.SkipWithError("the spans do not match the sections");
    state.counters["sections"] = kSections + 1;
}
BENCHMARK(BM_RebuildHeaderBooksAfterMarking)->Unit(benchmark::kMillisecond);

void BM_EngineNameWalk(benchmark::State& state)
{
    TTemplate t;
    size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (int i = 1; i <= t.Book.DefinedNameCount(); ++i) {
            std::vector<TF1Area> areas;
            if (F1Ref::ParseAreas(t.Book.DefinedName(t.Book.DefinedNameByIndex(i)), areas) && !areas.empty())
                rows += size_t(areas.front().Range.Row2 - areas.front().Range.Row1 + 1);
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["sections"] = kSections;
}
BENCHMARK(BM_EngineNameWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
