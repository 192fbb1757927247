// The reference-book check on embedded Firebird, side by side with the raw limit or the engine's
// own tool doing the same work: a template set of 20 books of 5,000 rows each (DN_BENCH_REFCHECK_ROWS
// sets the rows per book). Forming "01. Анализ справочников" over the set against a plain
// comparison of the same rows by code in memory; the export of the books against isql-fb fetching
// their rows; "Применить" of 10,000 changed rows against isql-fb running the same updates in one
// transaction.

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "service/refcheck/uRefBookRows.h"
#include "service/refcheck/uRefCheck.h"
#include "service/refcheck/uRefTemplateExport.h"
#include "uBenchProcessingHost.h"

#include "uBenchIsql.h"
#include "uBenchRatios.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bRefCheck {

// The key of the catalogue of reference books. PlainBooks reads the candidate books from it, and
// World marks its own row along with theirs.
const QString kCatalogue = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");

// An unset, non-numeric, zero or negative variable gives 5000, since qEnvironmentVariableIntValue
// returns 0 when it can't read a number. The value is read again at each call, so it must stay the
// same for the whole run.
int RowsPerBook()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_REFCHECK_ROWS");
    return n > 0 ? n : 5000;
}

// What the benchmarks share: the open configuration, the exported template set and the books in
// it. Members are destroyed in reverse order, so Host goes before Dir removes the folder its
// database lies in.
struct TWorld
{
    QTemporaryDir Dir, Templates;
    QString File;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    // Parallel lists: Tables[b] is the table of the book Keys[b]. Tables grows only as books are
    // written, so after a failed write it is the shorter one.
    QStringList Keys, Tables;
    // Empty when the set-up succeeded; each benchmark tests it before using the rest.
    QString Error;
};

// Cuts the message to 300 characters and ends the benchmark as failed. Callers must leave the
// timing loop straight after it, hence the "return Skip(...)" form.
void Skip(benchmark::State& state, const QString& error)
{
    state.SkipWithError(error.left(300).toUtf8().constData());
}

// Books of their own table that a template set can hold, as many as asked: plain books of the
// catalogue (not the charts, the enumerations, the analytics or the books with modes of their own).
QStringList PlainBooks(int count)
{
    // Books left out by exact key; whole families, such as the charts of accounts, are left out by
    // parts of the key in the loop below.
    static const QStringList left = {kCatalogue, QStringLiteral("СПРАВОЧНИК.ПОЛЬЗОВАТЕЛИ"), QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"),
                                     QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"),
                                     QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"), QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                                     QStringLiteral("СПРАВОЧНИК.СУБКОНТО"), QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"),
                                     QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ")};
    TDnDataSet catalogue(nullptr, kCatalogue, -1);
    QStringList keys;
    // A catalogue that doesn't open gives an empty list, not an error.
    if (!catalogue.Open())
        return keys;
    auto* s = catalogue.ctClientDataSet1;
    // Stops at the end of the catalogue or once enough books are found, so the result can be
    // shorter than count and callers go by its size.
    for (s->First(); !s->Eof() && keys.size() < count; s->Next()) {
        const QString key = s->FieldByName(QStringLiteral("KIND_"))->AsString().trimmed();
        if (!key.startsWith(QStringLiteral("СПРАВОЧНИК.")) || left.contains(key) || key.contains(QStringLiteral("ПЛАН_СЧЕТОВ"))
            || key.contains(QStringLiteral("ФОРМЫ_ВНЕШНЕЙ")) || !s->FieldByName(QStringLiteral("SKIND_"))->AsString().trimmed().isEmpty())
            continue;
        // The probe drops books that can't be opened and books that already hold rows. The books
        // taken are thus empty, and after World fills them their rows are just the generated ones,
        // which keeps the row counts known.
        TDnDataSet probe(nullptr, key, -1);
        if (!probe.IsReady || !probe.Open() || probe.ctClientDataSet1->RecordCount() > 0)
            continue;
        keys << key;
    }
    return keys;
}

// The configuration, its books filled and marked for the template set, and the set exported.
TWorld* World()
{
    // Made once, on the first call, and shared by the benchmarks of the run. A failed set-up is
    // kept too: later calls get the same object with its Error and don't try again.
    static std::unique_ptr<TWorld> world;
    if (world)
        return world.get();
    world = std::make_unique<TWorld>();
    // Set before the database is made, as a message box waiting for an answer would stall an
    // unattended run.
    SetMessagesSuppressed(true);
    world->File = BenchLocation(world->Dir.path(), QStringLiteral("INTERBASE"), QStringLiteral("t.gdb"));
    world->Host = OpenBenchHost(QStringLiteral("INTERBASE"), world->File);
    if (!world->Host) {
        world->Error = QStringLiteral("database not made");
        return world.get();
    }
    world->Keys = PlainBooks(20);
    for (const QString& key : world->Keys) {
        auto rows = OpenForAppending(key);
        for (int i = 0; i < RowsPerBook(); ++i) {
            rows->Insert();
            // The number is padded to five digits, so codes sort as text in the order of their
            // numbers: row 42 gets B00042. PrepareChanged selects rows with CODE_ < 'B05000' and
            // depends on this width.
            rows->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'))));
            rows->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Строка %1 книги").arg(i)));
            rows->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
            rows->Post();
        }
        // The rows of a book are gathered in the set and sent together here.
        if (!rows->ApplyUpdates(false)) {
            world->Error = QStringLiteral("rows not written: ") + key;
            return world.get();
        }
        world->Tables << rows->TableName;
    }
    TDnDataSet catalogue(nullptr, kCatalogue, -1);
    catalogue.Open();
    // The catalogue is marked as well, so with 20 books found 21 rows get the mark.
    const QStringList marked = QStringList(world->Keys) << kCatalogue;
    for (const QString& key : marked) {
        catalogue.LocateRecord(QStringLiteral("_KIND_"), cds::Value(key), false, 0);
        catalogue.Edit();
        catalogue.SetFieldValue(QStringLiteral("_ISSHABLON_"), cds::Value(QStringLiteral("1")));
        catalogue.Post();
    }
    catalogue.ApplyUpdates();
    // Exported after the books are filled and marked, so the templates start out holding the same
    // rows as the database. A failure lands in Error, which the callers test.
    if (!RefTemplates::ExportTemplates(world->Templates.path(), &world->Error))
        return world.get();
    return world.get();
}

// World is called before the loop, while the timer isn't running yet, so making the database stays
// out of the figure whichever benchmark comes first. The same holds for the other benchmarks here.
void BM_Export_Firebird(benchmark::State& state)
{
    TWorld* world = World();
    if (!world->Error.isEmpty())
        return Skip(state, world->Error);
    // A folder apart from World's Templates, so that the set the check benchmarks compare against
    // isn't rewritten.
    QTemporaryDir out;
    for (auto _ : state) {
        QString error;
        if (!RefTemplates::ExportTemplates(out.path(), &error))
            return Skip(state, error);
    }
    state.counters["books"] = double(world->Keys.size());
}

void BM_IsqlFetch_Firebird(benchmark::State& state)
{
    TWorld* world = World();
    if (!world->Error.isEmpty())
        return Skip(state, world->Error);
    // One SELECT per book table, all in a single script, so isql is started once for the whole
    // fetch.
    QString script = QStringLiteral("SET HEADING OFF;\n");
    for (const QString& table : world->Tables)
        script += QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE CONNECT_ = 0;\n");
    script += QStringLiteral("QUIT;\n");
    RunIsqlIterations(state, *world->Host, world->File, script);
}

void BM_FormBooks_Firebird(benchmark::State& state)
{
    TWorld* world = World();
    if (!world->Error.isEmpty())
        return Skip(state, world->Error);
    for (auto _ : state) {
        state.PauseTiming();
        // Drops what an earlier check on the same template folder left behind, so that Form does
        // its full work. This and building the new check stay outside the timing.
        TRefCheck(world->Templates.path()).Clear();
        TRefCheck check(world->Templates.path());
        state.ResumeTiming();
        if (!check.Form(1))
            return Skip(state, check.Messages.join(QLatin1Char(' ')));
    }
    // The rows on one side of the comparison: 20 books of 5,000 rows give 100,000.
    state.counters["rows"] = double(world->Keys.size() * RowsPerBook());
}

// The raw limit: the rows of both sides already in memory, matched by code through a hash and
// compared column by column as texts.
void BM_PlainCompare_Memory(benchmark::State& state)
{
    TWorld* world = World();
    if (!world->Error.isEmpty())
        return Skip(state, world->Error);
    // Both sides of each book are read before the loop, so the timed part touches neither files
    // nor the database.
    std::vector<std::pair<TRefBookRows, TRefBookRows>> books;
    for (const QString& key : world->Keys) {
        TRefBookRows tpl, db;
        QString error;
        // The template file of a book is named after its physical table, with the extension .CDS.
        const QString code = TDnDataSet(nullptr, key).PhysicalTableName();
        if (!RefBookRows::ReadTemplateFile(world->Templates.filePath(code + QStringLiteral(".CDS")), tpl, &error)
            || !RefBookRows::ReadDatabaseTable(key, 0, db))
            return Skip(state, error.isEmpty() ? key : error);
        books.emplace_back(std::move(tpl), std::move(db));
    }
    for (auto _ : state) {
        int differing = 0;
        for (const auto& [tpl, db] : books) {
            // Maps a code to its row index on the database side. Building it is part of the timed
            // work; if a code came twice, the later row would win.
            QHash<QString, int> byCode;
            const int dbCode = db.Column(QStringLiteral("CODE_")), tplCode = tpl.Column(QStringLiteral("CODE_"));
            for (int i = 0; i < int(db.Rows.size()); ++i)
                byCode.insert(db.Rows[size_t(i)][size_t(dbCode)].toString(), i);
            // Pairs of column positions, template first and database second, for the columns both
            // sides have. Matching by name lets the two sides order their columns differently.
            std::vector<std::pair<int, int>> columns;
            for (int c = 0; c < int(tpl.Columns.size()); ++c)
                if (db.Column(tpl.Columns[c]) >= 0)
                    columns.emplace_back(c, db.Column(tpl.Columns[c]));
            for (const auto& row : tpl.Rows) {
                auto it = byCode.find(row[size_t(tplCode)].toString());
                // A template row with no partner counts as one difference. Rows found only in the
                // database are not looked for.
                if (it == byCode.end()) {
                    ++differing;
                    continue;
                }
                const auto& other = db.Rows[size_t(*it)];
                for (const auto& [c, d] : columns)
                    if (row[size_t(c)].toString() != other[size_t(d)].toString()) {
                        // Counts rows, not columns: the first unequal column settles the row, and
                        // the rest are skipped.
                        ++differing;
                        break;
                    }
            }
        }
        // Keeps the compiler from dropping the comparison, whose result is used nowhere else.
        benchmark::DoNotOptimize(differing);
    }
}

// 10,000 rows of the first two books renamed in the database; the check formed and every row marked.
bool PrepareChanged(TWorld* world, benchmark::State& state, QString* updates)
{
    // Starts from an empty check, so that marks of an earlier run don't mix with the new ones.
    TRefCheck(world->Templates.path()).Clear();
    const int perBook = 10000 / 2;
    // With perBook 5000 the bound is 'B05000', which takes the codes B00000 to B04999: 5,000 rows
    // in each of two books. The templates keep the old names, and that is the difference the check
    // has to find.
    for (int b = 0; b < 2 && b < world->Tables.size(); ++b)
        world->Host->Exec(QStringLiteral("UPDATE ") + world->Tables[b] + QStringLiteral(" SET DESCR_ = 'Изменено ' || CODE_ WHERE CODE_ < 'B%1'")
                                                                            .arg(perBook, 5, 10, QLatin1Char('0')));
    TRefCheck check(world->Templates.path());
    if (!check.Form(1)) {
        Skip(state, check.Messages.join(QLatin1Char(' ')));
        return false;
    }
    // The count is demanded only when the books are large enough to give it. With 100 rows per
    // book just 200 rows change, and the run goes on with those.
    if (check.MarkAll(true) < 10000 && RowsPerBook() >= perBook) {
        Skip(state, QStringLiteral("not every changed row found"));
        return false;
    }
    // Only the isql benchmark passes a script to fill; the application's benchmark passes null and
    // skips this.
    if (updates) {
        // The same updates by id, as the application writes them.
        *updates = QString();
        for (int b = 0; b < 2 && b < world->Tables.size(); ++b) {
            TDnDataSet rows(nullptr, world->Keys[b], -1);
            rows.Open();
            auto* s = rows.ctClientDataSet1;
            // The changed rows are recognised by the prefix the UPDATE above gave them, and each
            // gets a statement of its own by ID_, about 10,000 in all, instead of one UPDATE over
            // a range.
            for (s->First(); !s->Eof(); s->Next())
                if (s->FieldByName(QStringLiteral("DESCR_"))->AsString().startsWith(QStringLiteral("Изменено")))
                    *updates += QStringLiteral("UPDATE ") + world->Tables[b] + QStringLiteral(" SET DESCR_ = 'Строка книги' WHERE ID_ = ")
                                + QString::number(s->FieldByName(QStringLiteral("ID_"))->AsInteger()) + QStringLiteral(";\n");
        }
    }
    return true;
}

void BM_Apply10000_Firebird(benchmark::State& state)
{
    TWorld* world = World();
    if (!world->Error.isEmpty())
        return Skip(state, world->Error);
    for (auto _ : state) {
        state.PauseTiming();
        if (!PrepareChanged(world, state, nullptr))
            return;
        // A new object on the same folder: the check formed and marked in PrepareChanged ended
        // with that call, so its marks are reached through the folder and not through the object.
        TRefCheck check(world->Templates.path());
        state.ResumeTiming();
        const int applied = check.ApplyMarked();
        state.PauseTiming();
        // The number ApplyMarked returned, shown beside the time so that a run that applied fewer
        // rows can be told apart.
        state.counters["applied"] = applied;
        TRefCheck(world->Templates.path()).Clear();
        state.ResumeTiming();
    }
}

void BM_IsqlUpdates10000_Firebird(benchmark::State& state)
{
    TWorld* world = World();
    if (!world->Error.isEmpty())
        return Skip(state, world->Error);
    for (auto _ : state) {
        state.PauseTiming();
        QString script;
        if (!PrepareChanged(world, state, &script))
            return;
        // The check formed by PrepareChanged is not applied here, so it is dropped before the
        // script runs.
        TRefCheck(world->Templates.path()).Clear();
        // A single COMMIT at the end keeps all the updates in one transaction.
        script += QStringLiteral("COMMIT;\nQUIT;\n");
        // Called with the timer paused and followed by ResumeTiming, so the timed stretch lies
        // inside RunIsqlTimed.
        if (const QString error = RunIsqlTimed(state, *world->Host, world->File, script); !error.isEmpty())
            return Skip(state, error);
        state.ResumeTiming();
    }
}

// Real time is measured because the CPU time of this process would miss the work isql does in its
// own. By default the benchmarks run in the order registered, so the two that change rows come
// after those that read them.
BENCHMARK(BM_Export_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlFetch_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FormBooks_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainCompare_Memory)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Apply10000_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlUpdates10000_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bRefCheck

// The application object is made first, as the benchmarks open data sets and the host. The ratios
// are printed after the run from what the reporter gathered; they find the benchmarks by name, so
// renaming a function means changing its text here too.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_Export_Firebird", "BM_IsqlFetch_Firebird", "isql-fb fetching the books' rows");
    reporter.PrintRatio("BM_FormBooks_Firebird", "BM_PlainCompare_Memory", "a plain comparison by code in memory");
    reporter.PrintRatio("BM_Apply10000_Firebird", "BM_IsqlUpdates10000_Firebird", "isql-fb running the same updates in one transaction");
    benchmark::Shutdown();
    return 0;
}
