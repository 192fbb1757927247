// Building the demo quarter (its books written, every document written and posted through the
// document engine) into a fresh embedded Firebird database and a fresh dBASE folder, against the
// raw limit: the very rows that build leaves in the Firebird database (books, journal records,
// headers, rows, entries, totals, registers) written with plain prepared INSERTs through the
// Firebird layer, one statement per table, all in one transaction. The ratio is the overhead of
// the document engine and posting. Figure: milliseconds per build.

#include "programs/demo/uDemoBook.h"
#include "platform/firebird/uFbClient.h"
#include "tDocumentsHost.h"

#include "uBenchRatios.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace bDemoBook {

using tDocumentsHost::TDocumentsHost;

const QString kSources = QStringLiteral(DN_SOURCE_DIR "/data/demo");

struct TFresh
{
    QTemporaryDir Dir;
    std::unique_ptr<TDocumentsHost> Host;
};

// A fresh configuration of the kind, every table of the dictionary made; null when it failed.
std::unique_ptr<TFresh> MakeFresh(const QString& kind)
{
    auto f = std::make_unique<TFresh>();
    f->Host = std::make_unique<TDocumentsHost>(kind, f->Dir.filePath(kind == QLatin1String("DBF") ? QStringLiteral("dbf")
                                                                                                  : QStringLiteral("demo.fdb")));
    if (!f->Host->Open(true))
        return nullptr;
    return f;
}

// A table and the rows the build added to it.
struct TTableRows
{
    QString Table;
    QStringList Columns;
    std::vector<TFbRow> Rows;
};

// The highest id of every table that has ids.
std::map<QString, qint64> MaxIds(TFbDatabase& fb)
{
    std::map<QString, qint64> result;
    TFbTransaction tr(fb);
    tr.Start();
    for (const TFbRow& r : FbQueryRows(tr, QStringLiteral("select trim(r.rdb$relation_name) from rdb$relations "
                                                          "r where r.rdb$system_flag = 0 and r.rdb$view_blr is null and exists (select 1 "
                                                          "from rdb$relation_fields f where f.rdb$relation_name = "
                                                          "r.rdb$relation_name and trim(f.rdb$field_name) = 'ID_')"))) {
        const QString table = r[0].toString();
        if (!FbIsPlainIdentifier(table))
            continue;
        result[table] = FbQueryValue(tr, QStringLiteral("select coalesce(max(ID_), 0) from %1").arg(table)).toLongLong();
    }
    tr.Commit();
    return result;
}

// The rows the demo build adds to a fresh Firebird database, read back from one build.
const std::vector<TTableRows>& BuiltRows()
{
    static std::vector<TTableRows> rows;
    static bool read = false;
    if (read)
        return rows;
    read = true;
    auto fresh = MakeFresh(QStringLiteral("INTERBASE"));
    if (!fresh)
        return rows;
    TFbDatabase& fb = fresh->Host->FIBDatabase;
    const std::map<QString, qint64> before = MaxIds(fb);
    TDemoBook book(kSources);
    if (!book.Build())
        return rows;
    TFbTransaction tr(fb);
    tr.Start();
    for (const auto& [table, maxId] : before) {
        TFbStatement s(fb, tr);
        s.Prepare(QStringLiteral("select * from %1 where ID_ > %2").arg(table).arg(maxId));
        s.Execute();
        TTableRows t;
        t.Table = table;
        for (int i = 0; i < s.ColumnCount(); ++i)
            t.Columns << s.Column(i).Name;
        while (s.Fetch())
            t.Rows.push_back(s.Row());
        if (!t.Rows.empty())
            rows.push_back(std::move(t));
    }
    tr.Commit();
    return rows;
}

void BM_DemoQuarter(benchmark::State& state, const QString& kind)
{
    int documents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = MakeFresh(kind);
        if (!fresh) {
            state.SkipWithError("database not made");
            return;
        }
        state.ResumeTiming();
        TDemoBook book(kSources);
        if (!book.Build()) {
            state.SkipWithError(book.Error.toStdString().c_str());
            return;
        }
        documents = book.Documents;
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = documents;
}

void BM_DemoQuarter_Firebird(benchmark::State& state)
{
    BM_DemoQuarter(state, QStringLiteral("INTERBASE"));
}
void BM_DemoQuarter_Dbf(benchmark::State& state)
{
    BM_DemoQuarter(state, QStringLiteral("DBF"));
}

// The same rows with a prepared INSERT per table, in one transaction.
void BM_RawInsertRows_Firebird(benchmark::State& state)
{
    const std::vector<TTableRows>& built = BuiltRows();
    if (built.empty()) {
        state.SkipWithError("the demo was not built");
        return;
    }
    std::size_t count = 0;
    for (const TTableRows& t : built)
        count += t.Rows.size();
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = MakeFresh(QStringLiteral("INTERBASE"));
        if (!fresh) {
            state.SkipWithError("database not made");
            return;
        }
        TFbDatabase& fb = fresh->Host->FIBDatabase;
        state.ResumeTiming();
        TFbTransaction tr(fb);
        tr.Start();
        for (const TTableRows& t : built) {
            TFbStatement insert(fb, tr);
            insert.Prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(t.Table, t.Columns.join(QLatin1Char(',')),
                                    QStringList(t.Columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
            for (const TFbRow& r : t.Rows) {
                insert.SetParams(QVariantList(r.begin(), r.end()));
                insert.Execute();
            }
        }
        tr.Commit();
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(count);
}

}  // namespace bDemoBook

BENCHMARK(bDemoBook::BM_DemoQuarter_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bDemoBook::BM_DemoQuarter_Dbf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bDemoBook::BM_RawInsertRows_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("bDemoBook::BM_DemoQuarter_Firebird", "bDemoBook::BM_RawInsertRows_Firebird",
                        "prepared INSERTs of the same rows");
    reporter.PrintRatio("bDemoBook::BM_DemoQuarter_Dbf", "bDemoBook::BM_RawInsertRows_Firebird", "prepared INSERTs of the same rows");
    benchmark::Shutdown();
    return 0;
}
