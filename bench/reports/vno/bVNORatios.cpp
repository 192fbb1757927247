// The control ratios between reporting forms, side by side in one run:
// - the tags of a four-sheet workbook of 20,000 tagged cells (merged cells and range tags among
//   them) read by the cell-tag reader, against a plain loop over the same cell texts and tags in
//   memory (the raw limit of a pass over the cells);
// - the check in document mode with DN_BENCH_RATIOS ratios (300) over DN_BENCH_RATIO_DOCS posted
//   "ДИ_ВНО" documents (2,000) of 40 rows each on embedded Firebird, against isql-fb computing the
//   same sums by name and form with one GROUP BY query.
// The documents are written as stored rows once, before the first benchmark.

#include "bench/uBenchIsql.h"
#include "bench/uBenchWorld.h"

#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "reports/vno/uVNOCellTags.h"
#include "reports/vno/bTagLoop.h"
#include "reports/vno/uVNORatioCheck.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QDate>
#include <QVariantMap>
#include <benchmark/benchmark.h>

namespace bVNORatios {

int Ratios() { return BenchSize("DN_BENCH_RATIOS", 300); }
int Documents() { return BenchSize("DN_BENCH_RATIO_DOCS", 2000); }
// Two halves of 20 rows, one for each form, so a document holds each of the 20 value names once
// per form.
constexpr int kRowsPerDoc = 40;
// Four number cells and one text or range tag make the five per row: 4 sheets of 1,000 rows give
// the 20,000 tags.
constexpr int kSheets = 4, kRowsPerSheet = 1000, kTaggedPerRow = 5;

// ---- the workbook of tagged cells ----

struct TTagBook
{
    TF1Book61 Book;
    // What a pass over the cells sees: each cell's tag and displayed text.
    std::vector<std::pair<QString, QString>> Cells;
    int Tagged = 0;

    // The fill comes first and the copy into Cells after it, so the plain loop sees the finished
    // texts and tags.
    TTagBook()
    {
        Book.InitializeControl();
        Book.SetSeparators(TF1Separators::Russian());
        Book.SetNumSheets(kSheets);
        for (int s = 1; s <= kSheets; ++s) {
            Book.SetSheet(s);
            Book.SetSheetName(s, QStringLiteral("Раздел%1").arg(s));
            for (int r = 1; r <= kRowsPerSheet; ++r) {
                // The numbers take columns 2 to 5 and column 1 stays empty. For r = 3 and k = 2
                // the cell is column 4, its value 33.5 and its tag [Стр3_2].
                for (int k = 0; k < kTaggedPerRow - 1; ++k) {
                    const int c = 2 + k;
                    Book.SetNumberRC(r, c, r * 10.5 + k);
                    // Format and tag are applied to the selection, so it has to move to the cell
                    // first.
                    Book.SetSelection(r, c, r, c);
                    Book.SetNumberFormat(QStringLiteral("#,##0.00"));
                    Book.SetValidation(QString(), QStringLiteral("[Стр%1_%2]").arg(r).arg(k));
                }
                // Every tenth row, 100 a sheet, carries the range tag in column 7, pointing at
                // columns H to J, which are 8 to 10. The other rows merge columns 7 and 8. The two
                // layouts share column 8, so a row can have only one of them.
                if (r % 10 == 0) {
                    // A range tag over the digits of a code.
                    for (int c = 8; c <= 10; ++c)
                        Book.SetTextRC(r, c, QString::number(c));
                    Book.SetSelection(r, 7, r, 7);
                    Book.SetValidation(QString(), QStringLiteral("[x]<Код%1, H:J, >").arg(r));
                } else {
                    // A merged cell of two columns.
                    Book.SetTextRC(r, 7, QStringLiteral("текст %1").arg(r));
                    // Both columns must be selected before the merge. The text was put into the
                    // left one, column 7, which is the cell a merged area shows.
                    Book.SetSelection(r, 7, r, 8);
                    TF1CellFormat merge;
                    merge.SetMergeCells(true);
                    Book.SetCellFormat(merge);
                    Book.SetValidation(QString(), QStringLiteral("[Текст%1]").arg(r));
                }
            }
        }
        // The bounds come from the sheet and not from the constants, so the copy also takes in
        // untagged and empty cells, as a pass over the whole used area would.
        for (int s = 1; s <= kSheets; ++s) {
            const TF1Sheet& sheet = Book.SheetData(s);
            for (int r = 1; r <= sheet.LastRow(); ++r)
                for (int c = 1; c <= sheet.LastCol(); ++c)
                    Cells.emplace_back(Book.CellFormat(s, r, c).ValidationText, Book.DisplayText(s, r, c));
        }
        Tagged = int(ReadTaggedCellValues(Book, u',').size());
    }
};

TTagBook& TagBook() { return BenchWorld<TTagBook>(); }

void BM_VNO_ReadCellTags(benchmark::State& state)
{
    TTagBook& b = TagBook();
    int values = 0;
    for (auto _ : state) {
        // The list lives inside the loop, so freeing it is part of the measured time.
        const QList<TVNOCellValue> read = ReadTaggedCellValues(b.Book, u',');
        values = int(read.size());
        benchmark::DoNotOptimize(values);
    }
    state.counters["values"] = values;
}

void BM_PlainLoopOverCellTexts(benchmark::State& state)
{
    TTagBook& b = TagBook();
    int values = 0;
    for (auto _ : state)
        values = PlainLoopOverTaggedCells(b.Cells);
    state.counters["values"] = values;
}

BENCHMARK(BM_VNO_ReadCellTags)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoopOverCellTexts)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- document mode over embedded Firebird ----

struct TWorld : TBenchHostWorld
{
    // Zero stands for a record that was not written or not found, and the constructor stops on it.
    int FormA = 0, FormB = 0, Kind = 0;
    QString GroupBy;
    TDnF1BookEnvironment Environment;
    // Created in the constructor body, once the callbacks are set. Being declared after
    // Environment, it is destroyed before it.
    std::unique_ptr<TDnF1BookEnvironmentScope> Scope;

    // Order matters: the environment comes first, then the host, the forms and ratios, the
    // documents, and last the query text. A failed step returns at once, leaving the later members
    // unset.
    TWorld()
    {
        Environment.FormsDir = [] { return QStringLiteral(DN_SOURCE_DIR "/data/templates/"); };
        Environment.DecimalSeparator = [] { return QChar(u'.'); };
        // Captures this, so the object must stay at its address while the callback can be called.
        Environment.HandOverDir = [this] { return Dir.path() + QLatin1Char('/'); };
        Scope = std::make_unique<TDnF1BookEnvironmentScope>(Environment);
        if (!OpenHost(QStringLiteral("ratios.fdb")))
            return;
        const QString forms = QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ");
        FormA = Host->AddRow(forms, {{"CODE_", "A"}, {"DESCR_", "Баланс"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
        FormB = Host->AddRow(forms, {{"CODE_", "B"}, {"DESCR_", "Отчет"}, {"ELEMENT_", "1"}, {"DEL_", "0"}});
        Kind = Host->KindId(QStringLiteral("ДИ_ВНО"));
        QList<QVariantMap> ratios;
        for (int i = 1; i <= Ratios(); ++i) {
            // Both numbers stay within 1 to 20, the range of the names in the documents. For i = 1
            // they are 2 and 8, so the formulas are [Стр002]+[Стр008] and [Стр002]. When i is a
            // multiple of 10 they are equal, and the first formula adds the same name twice.
            const int a = i % 20 + 1, b = (i * 7) % 20 + 1;
            ratios << QVariantMap{{"CODE_", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))},
                                  {"DESCR_", QStringLiteral("Соотношение %1").arg(i)},
                                  {"IDFORM1_", FormA},
                                  {"IDFORM2_", FormB},
                                  {"FORMULA1_", QStringLiteral("[Стр%1]+[Стр%2]").arg(a, 3, 10, QLatin1Char('0')).arg(b, 3, 10, QLatin1Char('0'))},
                                  {"FORMULA2_", QStringLiteral("[Стр%1]").arg(a, 3, 10, QLatin1Char('0'))},
                                  {"ELEMENT_", "1"},
                                  {"DEL_", "0"},
                                  {"PARENT_", 0}};
        }
        // Comparing the number of ids returned with the number of rows given also catches a batch
        // written only in part.
        if (!FormA || !FormB || !Kind || Host->AddRows(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_КОНТР_СООТН"), ratios).size() != ratios.size()) {
            Error = QStringLiteral("the books were not written");
            return;
        }
        // The documents and their rows as stored rows.
        QList<QVariantMap> journal, rows;
        // The ids are set here and not taken from the database, because the rows need them for
        // CONNECT_ before the journal is written.
        const int first = 1000000;
        // With the default count this collects 80,000 rows in memory before anything is stored.
        // The dates run over 1 to 28 March 2024.
        for (int d = 0; d < Documents(); ++d) {
            const int id = first + d;
            journal << QVariantMap{{"ID_", id},
                                   {"IDCODE_", Kind},
                                   {"ISPOST_", "1"},
                                   {"DOCDATE_", QDate(2024, 3, 1).addDays(d % 28)},
                                   {"DOCNUM_", QString::number(d + 1)},
                                   {"IDKAG_", 0}};
            // For d = 1 and n = 23 the row belongs to FormB, its name is Стр004 and its sum (37 +
            // 253) / 100 = 2.90.
            for (int n = 0; n < kRowsPerDoc; ++n)
                rows << QVariantMap{{"CONNECT_", id},
                                    {"NPP_", n + 1},
                                    {"IDFORM_", n < kRowsPerDoc / 2 ? FormA : FormB},
                                    {"PARAMNAME_", QStringLiteral("Стр%1").arg(n % 20 + 1, 3, 10, QLatin1Char('0'))},
                                    {"SUM_", double((d * 37 + n * 11) % 100000) / 100.0},
                                    {"IFIN_", "БТ"}};
        }
        // The journal goes in first, and the rows are not tried if it fails.
        if (Host->AddRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), journal).size() != journal.size()
            || Host->AddRows(QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ВНО"), rows).size() != rows.size()) {
            Error = QStringLiteral("the documents were not written");
            return;
        }
        // Built last because it needs the kind's id and the physical table names. The names repeat
        // in every document, so the query returns 40 groups, 20 names for each of 2 forms.
        GroupBy = QStringLiteral("SET HEADING OFF;\nSELECT t.PARAMNAME_, t.IDFORM_, SUM(t.SUM_) FROM %1 t JOIN %2 j ON j.ID_ = t.CONNECT_ "
                                 "WHERE j.IDCODE_ = %3 AND j.ISPOST_ = '1' GROUP BY t.PARAMNAME_, t.IDFORM_;\nQUIT;\n")
                      .arg(TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ВНО")).PhysicalTableName(),
                           TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName())
                      .arg(Kind);
    }
};

TWorld& World() { return BenchWorld<TWorld>(); }

void BM_VNO_DocumentModeCheck(benchmark::State& state)
{
    TWorld& w = World();
    // Must come before any use of the world, whose ids, host or query may be unset after a failed
    // build.
    if (BenchWorldFailed(state, w.Error))
        return;
    int ratios = 0;
    for (auto _ : state) {
        // A new check for each pass, so no result of the pass before is carried over.
        TVNORatioCheck check;
        // An empty callback keeps event handling out of the measured time.
        check.ProcessEvents = [] {};
        TVNORatioCheckParams p;
        p.IDForm1 = w.FormA;
        p.IDForm2 = w.FormB;
        // SkipWithError does not leave the function by itself, hence the return.
        if (!check.Run(p)) {
            state.SkipWithError(check.Error.toUtf8().constData());
            return;
        }
        ratios = check.Evaluated;
    }
    state.counters["ratios"] = ratios;
}

void BM_Isql_GroupByNameAndForm(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    // The path comes from the host's own settings, so isql-fb reads the very database the check
    // used.
    RunIsqlIterations(state, *w.Host, w.Host->Config()->DBName, w.GroupBy);
}

BENCHMARK(BM_VNO_DocumentModeCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_GroupByNameAndForm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bVNORatios

int main(int argc, char** argv)
{
    // The two pairs are independent of each other: the first compares work in memory, the second
    // work on the database.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_VNO_ReadCellTags", "BM_PlainLoopOverCellTexts", "a plain loop over the same cell texts in memory");
        r.PrintRatio("BM_VNO_DocumentModeCheck", "BM_Isql_GroupByNameAndForm",
                     "isql-fb summing the same rows by name and form with one GROUP BY");
    });
}
