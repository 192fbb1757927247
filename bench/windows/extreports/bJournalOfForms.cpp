// The journal of reporting forms side by side with its references, in one run.
//
// 20,000 journal rows (DN_BENCH_ROWS) of three legal entities and three sectors.
// - The window opened on them in date, time and number order, then sorted by the number's title,
//   against isql-fb running the same two SELECT … ORDER BY.
// - A legal-entity filter and a quick filter on the number over those rows, against a plain loop
//   over the same rows in memory (the raw limit).

#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/extreports/uJournalForm.h"
#include "windows/extreports/uJournalFormForm.h"
#include "windows/extreports/tGridColumn.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace bJournalOfForms {

const QString kJournal = QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ");

// A row as the plain loop sees it.
struct TRow
{
    // The legal entity runs from 1 to 3 and the sector from 0 to 2, both following the row's index
    // modulo 3, so each entity goes with one sector.
    int LegalEntity, Sector;
    QString Number;
};

// The constructor builds the database and fills Rows with the same values in memory, so the
// window, isql-fb and the plain loop all work on one set of data.
struct TJournalBook : TBenchPostedBook
{
    // Stays false unless every step of the constructor succeeds. Each benchmark tests it first and
    // skips itself when it is false.
    bool Ok = false;
    int Count = 0;
    std::vector<TRow> Rows;

    // Row 1000 gives entity 2, sector 1 and number "3" (1000 % 997). As 997 and 3 share no factor,
    // an entity and number pair comes back every 2,991 rows, so with 20,000 rows a quick filter on
    // the number keeps 6 or 7 rows of an entity.
    static TRow RowOf(int i) { return TRow{1 + i % 3, i % 3, QString::number(i % 997)}; }

    // The catalogue rows of the books and enumerations the journal's columns look up.
    static bool WriteCatalogue()
    {
        TDnDataSet books(nullptr, QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"));
        books.AddCondition(SqlText::Nothing(), true);
        if (!books.IsReady || !books.Open())
            return false;
        const std::pair<const char*, const char*> kinds[] = {{"СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ", ""},
                                                             {"ПЕРЕЧИСЛЕНИЕ.ВНО_ПРП", "СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"},
                                                             {"ПЕРЕЧИСЛЕНИЕ.ВНО_КВФ", "СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"},
                                                             {"ПЕРЕЧИСЛЕНИЕ.ВНО_ТПО", "СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"}};
        int id = 70;
        for (const auto& [kind, storedIn] : kinds) {
            books.Insert();
            books.SetFieldValue(QStringLiteral("_ID_"), cds::Value(id));
            // The code is the same number as the id, and the increment here moves both on for the
            // next kind: 70 to 73.
            books.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QString::number(id++)));
            books.SetFieldValue(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kind)));
            // The first kind leaves _SKIND_ unset; the three enumerations name the book that holds
            // them.
            if (storedIn[0])
                books.SetFieldValue(QStringLiteral("_SKIND_"), cds::Value(QString::fromUtf8(storedIn)));
            books.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
            books.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            books.Post();
        }
        return books.ApplyUpdates();
    }

    // Writes the catalogue before the journal rows and gives up at the first failure. Count must
    // already be set, since it bounds the loop.
    bool WriteRows()
    {
        if (!WriteCatalogue())
            return false;
        TDnDataSet rows(nullptr, kJournal);
        rows.AddCondition(SqlText::Nothing(), true);
        if (!rows.IsReady || !rows.Open())
            return false;
        for (int i = 0; i < Count; ++i) {
            const TRow r = RowOf(i);
            rows.Insert();
            rows.SetFieldValue(QStringLiteral("_ID_"), cds::Value(1000 + i));
            rows.SetFieldValue(QStringLiteral("_IDFORM_"), cds::Value(10));
            rows.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(r.LegalEntity));
            rows.SetFieldValue(QStringLiteral("_IDUA_"), cds::Value(r.Sector));
            // The dates repeat after 1,500 rows, so the default 20,000 rows put 13 or 14 on each
            // date and the later sort keys matter. Rows 0 and 4500 share both date and time
            // (10:00:00), and only their numbers, 0 and 512, tell them apart.
            rows.SetFieldValue(QStringLiteral("_FORMDATE_"), cds::Value(QDate(2020, 1, 1).addDays(i % 1500)));
            // The hours run from 10 to 18, always two digits, so ordering the times as text also
            // orders them by hour.
            rows.SetFieldValue(QStringLiteral("_FORMTIME_"), cds::Value(QStringLiteral("%1:00:00").arg(10 + i % 9)));
            rows.SetFieldValue(QStringLiteral("_FORMNUM_"), cds::Value(r.Number));
            rows.SetFieldValue(QStringLiteral("_FILENAME_"), cds::Value(QStringLiteral("0503_F121_%1").arg(1000 + i)));
            rows.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            rows.Post();
            // Kept in step with the insert above. If ApplyUpdates fails later, Ok stays false and
            // no benchmark reads Rows.
            Rows.push_back(r);
        }
        return rows.ApplyUpdates();
    }

    TJournalBook()
    {
        Count = BenchCount("DN_BENCH_ROWS", 20000);
        const QByteArray chart = "201.11,Лицевые счета,,0,1,0,0,0,0,0,0,0,0,\n"
                                 "401.20,Расходы,,0,2,0,0,0,0,0,0,0,0,\n";
        // A failed Begin returns with Ok still false. BM_Isql_SelectOrdered opens the database by
        // this same file name, so the two must change together.
        if (!Begin(QStringLiteral("j.fdb"), {kJournal, QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                                            QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                            QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")}, chart))
            return;
        Add(QDate(2024, 1, 10), QStringLiteral("401.20"), 0, 0, QStringLiteral("201.11"), 0, 0, 100,
            QStringLiteral("401.20"), QStringLiteral("201.11"));
        // Reload runs only after Post has succeeded, and both results go into Ok.
        Ok = Post([this] { return WriteRows(); }) && Host->Reload();
    }
};

TJournalBook& Book()
{
    // Built on the first call, which is the Ok test ahead of the timed loop, so filling the
    // database is not measured. Later benchmarks in the run share this book.
    static TJournalBook book;
    return book;
}

// The window over every row, as the runner opens it.
TJournalFormForm* OpenWindow()
{
    // The caller deletes the returned window.
    auto* journal = new TJournalForm(nullptr, true, false);
    return new TJournalFormForm(journal, journal->Title, 0, journal->Code, journal->Code);
}

// Every pass makes a new window, so the sort always starts from the opening order. The time covers
// opening, sorting and deleting the window.
void BM_Journal_OpenAndSort(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("rows not written");
        return;
    }
    for (auto _ : state) {
        TJournalFormForm* w = OpenWindow();
        state.PauseTiming();
        // Finding the column is bench work with no counterpart in the isql-fb script, so the clock
        // is stopped for it.
        const int number = SelectGridColumn(w->ctDBGrid, QStringLiteral("FORMNUM_"));
        state.ResumeTiming();
        w->SortByColumn(number);
        state.counters["rows"] = w->GridDataSet->RecordCount();
        delete w;
    }
}

void BM_Isql_SelectOrdered(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("rows not written");
        return;
    }
    // Never opened: it only turns the journal's name into the physical table name for the script.
    TDnDataSet probe(nullptr, kJournal);
    const QString table = probe.PhysicalTableName();
    // The first SELECT stands for opening the window, the second for sorting by the number. A
    // single arg call fills both, because it replaces every %1.
    const QString script = QStringLiteral("SET HEADING OFF;\nSELECT * FROM %1 ORDER BY FORMDATE_, FORMTIME_, FORMNUM_, ID_;\n"
                                          "SELECT * FROM %1 ORDER BY FORMNUM_;\nQUIT;\n")
                               .arg(table);
    // The host gives up its connection while isql-fb works on the same file, and takes it back
    // after the loop.
    Book().Host->CloseDatabase();
    for (auto _ : state) {
        QString out;
        const QString err = RunIsql(Book().Dir.filePath(QStringLiteral("j.fdb")), script, &out);
        if (!err.isEmpty()) {
            state.SkipWithError(err.left(300).toUtf8().constData());
            // Leaving by break and not by return still reaches OpenDatabase below, which
            // BM_Journal_Filters needs as it runs next on the same book.
            break;
        }
        state.counters["bytes"] = double(out.size());
    }
    Book().Host->OpenDatabase();
}

// The window is opened once, outside the timed loop, so only the filtering is measured. Each pass
// goes through the three entities and counts the rows twice for each: under the entity filter
// alone, then with the quick filter added.
void BM_Journal_Filters(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("rows not written");
        return;
    }
    TJournalFormForm* w = OpenWindow();
    const int number = SelectGridColumn(w->ctDBGrid, QStringLiteral("FORMNUM_"));
    qint64 shown = 0;
    for (auto _ : state) {
        for (int entity = 1; entity <= 3; ++entity) {
            w->Journal->LegalEntityFilter = entity;
            // Comes after the new entity is set and before the count. Without it the quick filter
            // of the previous entity would still narrow the rows.
            w->cmdClearFilterExecute();
            shown += w->GridDataSet->RecordCount();
            // The quick filter on the number of the row the window stands on.
            w->ctDBGrid->SetSelectedIndex(number);
            w->cmdFilterQuickExecute();
            shown += w->GridDataSet->RecordCount();
        }
    }
    // Divided by the passes, so that this benchmark's 3 iterations compare with the loop's 20.
    state.counters["shown"] = double(shown) / double(state.iterations());
    delete w;
}

void BM_Loop_Filters(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("rows not written");
        return;
    }
    const std::vector<TRow>& rows = Book().Rows;
    qint64 shown = 0;
    for (auto _ : state) {
        for (int entity = 1; entity <= 3; ++entity) {
            // Points into Rows, which does not change after the book is built. It ends on the
            // entity's last row, whose number serves as the quick filter's value.
            const QString* last = nullptr;
            for (const TRow& r : rows)
                if (r.LegalEntity == entity) {
                    ++shown;
                    last = &r.Number;
                }
            // An entity has no rows when DN_BENCH_ROWS is below 3: with one row, only entity 1 is
            // present.
            if (!last)
                continue;
            for (const TRow& r : rows)
                if (r.LegalEntity == entity && r.Number == *last)
                    ++shown;
        }
        // Keeps the compiler from dropping the counting as unused work.
        benchmark::DoNotOptimize(shown);
    }
    // With 20,000 rows a pass counts 20,000 under the entity filters, plus 7 for each entity's
    // last number, which makes 20,021.
    state.counters["shown"] = double(shown) / double(state.iterations());
}

BENCHMARK(BM_Journal_OpenAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_SelectOrdered)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Journal_Filters)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Loop_Filters)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace bJournalOfForms

int main(int argc, char** argv)
{
    // A message box would wait for a hand: each one ends the run with its text.
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { qFatal("%s", qPrintable(text)); });
    // The ratio names repeat the benchmark function names as text, so renaming a function means
    // changing them here too. The static in the last lambda keeps the message box object alive
    // after the lambda returns.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Journal_OpenAndSort", "BM_Isql_SelectOrdered", "isql-fb running the same SELECT … ORDER BY");
        r.PrintRatio("BM_Journal_Filters", "BM_Loop_Filters", "a plain loop over the same rows in memory");
    }, [] { static TScriptedMessageBoxes boxes; Q_UNUSED(boxes); });
}
