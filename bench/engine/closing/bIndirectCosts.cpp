// The allocation of indirect costs side by side with its raw limits, in one run.
//
// A month on an embedded Firebird database made from the program's own dictionary and seed rows:
// general production costs on 25 of DN_BENCH_KZ_DEPARTMENTS departments (2,000 by default) and
// DN_BENCH_KZ_ITEMS cost items each (10 by default), so that the month's totals calculate 20,000
// rows of 25, and the output of the main production on 20, one row per department: 2,000 base rows.
// The rule keeps the department and the cost item and links the amounts to the base by department,
// so that each amounts row goes to its department's base row: 20,000 document rows.
//
// Ours: "Анализировать" (the totals calculated, the amounts and base tables filled), "Распределить"
// (the split and the rows written in one saving), and the writing of those rows alone. The
// references: a plain in-memory loop doing the same proportional split with the remainder on the
// last row (the raw limit of the split), and isql-fb inserting the same rows in one transaction.

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uIndirectCostAnalysis.h"
#include "engine/closing/uIndirectCostDistribution.h"
#include "engine/documents/uDocument.h"
#include "platform/firebird/uFbClient.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "tDocumentsHost.h"
#include "uCloseBench.h"

#include "uBenchIsql.h"
#include "uBenchMain.h"
#include "uBenchRatios.h"

#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace bIndirectCosts {

using uCloseBench::EnvCount;

const QString kKind = QStringLiteral("РАСПРЕДЕЛЕНИЕ_КОСВЕННЫХ_ЗАТРАТ");
const QDate kDate(2024, 12, 31);

// The configuration with the month posted and the allocation rule, made once for the run.
struct TWorld
{
    QTemporaryDir Dir;
    QString Db;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int LegalEntity = 0, Rule = 0;
    QString Error;
    // The rows of the last distribution as the rows table keeps them, for the writing benchmarks.
    QString RowsTable;
    QStringList Columns;
    std::vector<TFbRow> Rows;

    TWorld()
    {
        Db = Dir.filePath(QStringLiteral("costs.fdb"));
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Db);
        Host->SetSuppressMessages(true);
        if (!Host->Open(true)) {
            Error = Host->Error;
            return;
        }
        LegalEntity = Host->AddLegalEntity(QStringLiteral("КЗ-"), QString());
        const int departments = EnvCount("DN_BENCH_KZ_DEPARTMENTS", 2000), itemsPer = EnvCount("DN_BENCH_KZ_ITEMS", 10);
        auto elements = [this](const QString& book, const QString& label, int count) {
            QList<QVariantMap> rows;
            for (int i = 0; i < count; ++i)
                rows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("%1%2").arg(label).arg(i)},
                                    {QStringLiteral("DESCR_"), QStringLiteral("%1 %2").arg(label).arg(i)},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                    {QStringLiteral("DEL_"), QStringLiteral("0")}};
            return Host->AddRows(book, rows);
        };
        const QList<int> podr = elements(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), QStringLiteral("П"), departments);
        const QList<int> items = elements(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩЕПРОИЗВОДСТВ"), QStringLiteral("С"), itemsPer);
        const QList<int> output = elements(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), QStringLiteral("З"), 1);
        if (podr.size() != departments || items.size() != itemsPer || output.size() != 1) {
            Error = QStringLiteral("the reference books were not written");
            return;
        }
        TTotalsBook book;
        Error = uCloseBench::ChartIntoBook(book);
        if (!Error.isEmpty())
            return;
        auto add = [&](const QString& debit, int anl1, int anl2, TMoney amount) {
            TBookEntry e;
            e.Date = QDate(2024, 12, 10);
            e.Debit = debit;
            e.Credit = QStringLiteral("83.09");
            e.DtAnl[0] = anl1;
            e.DtAnl[1] = anl2;
            e.Amount = amount;
            e.LegalEntity = LegalEntity;
            book.Entries.push_back(e);
        };
        for (int p = 0; p < departments; ++p) {
            for (int s = 0; s < itemsPer; ++s)
                add(QStringLiteral("25"), podr.at(p), items.at(s), MoneyOf(100.0 + (p * 37 + s * 11) % 5000 + (p % 100) / 100.0));
            add(QStringLiteral("20"), podr.at(p), output.at(0), MoneyOf(1000.0 + (p * 53) % 9000));
        }
        TBookkeepingTotals totals;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Error = book.Error;
            return;
        }
        // The rule: 25 to 20, kept and linked by department, the cost item kept; the base is the
        // debit turnover of 20.
        auto account = [](const char* code) { return AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(code)); };
        Rule = Host->AddRow(QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ"),
                            {{QStringLiteral("DESCR_"), QStringLiteral("Общепроизводственные по подразделениям")},
                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                             {QStringLiteral("DEL_"), QStringLiteral("0")},
                             {QStringLiteral("IDACCKZ_"), account("25")},
                             {QStringLiteral("IDACCDT_"), account("20")},
                             {QStringLiteral("ISKZPODR_"), QStringLiteral("1")},
                             {QStringLiteral("ISKZSZ_"), QStringLiteral("1")},
                             {QStringLiteral("ISBRPODR_"), QStringLiteral("1")},
                             {QStringLiteral("ISBRSZ_"), QStringLiteral("1")}});
        const int line = Host->AddRow(QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА"),
                                      {{QStringLiteral("OWNER_"), Rule},
                                       {QStringLiteral("DESCR_"), QStringLiteral("Выпуск")},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                       {QStringLiteral("DEL_"), QStringLiteral("0")},
                                       {QStringLiteral("IDACCBS_"), account("20")},
                                       {QStringLiteral("TYPEOB_"), QStringLiteral("0")}});
        if (Rule == 0 || line == 0)
            Error = QStringLiteral("the allocation rule was not written");
    }

    // A new allocation document of the month under the rule, nothing written yet.
    std::unique_ptr<TDocument> NewDocument()
    {
        auto doc = std::make_unique<TDocument>(nullptr, kKind, 0, false, false);
        if (!doc->Loaded)
            return doc;
        uCloseBench::StartClose(*doc, LegalEntity, kDate);
        uCloseBench::StartHeader(*doc, {{QStringLiteral("_IDRKZ_"), cds::Value(Rule)}});
        return doc;
    }

    // Removes the rows a distribution wrote for the document.
    void DropRows(int document)
    {
        TFbTransaction tr(Host->FIBDatabase);
        tr.Start();
        FbExecute(tr, QStringLiteral("DELETE FROM %1 WHERE CONNECT_ = ?").arg(RowsTable), {document});
        tr.Commit();
    }
};

// Made on first use, gone before the application is.
std::unique_ptr<TWorld>& WorldHolder()
{
    static std::unique_ptr<TWorld> world;
    return world;
}

TWorld& World()
{
    if (!WorldHolder()) {
        WorldHolder() = std::make_unique<TWorld>();
        ReleaseBeforeTheApplicationEnds([] { WorldHolder().reset(); });
    }
    return *WorldHolder();
}

bool Ready(benchmark::State& state, TWorld& w)
{
    if (w.Error.isEmpty())
        return true;
    state.SkipWithError(w.Error.toUtf8().constData());
    return false;
}

void BM_Analyse_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!Ready(state, w))
        return;
    int sums = 0, base = 0;
    uCloseBench::TimeAnalysisRuns<TIndirectCostAnalysis>(state, w, [&](TIndirectCostAnalysis& a) {
        sums = a.SumTable()->RecordCount();
        base = a.BaseTable()->RecordCount();
    });
    state.counters["amounts_rows"] = sums;
    state.counters["base_rows"] = base;
}
BENCHMARK(BM_Analyse_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// The analysed amounts and base of a document, as the distribution reads them.
struct TAnalysed
{
    QList<TCostSumRow> Sums;
    QList<TCostBaseRow> Base;
};

TAnalysed& Analysed()
{
    static TAnalysed analysed;
    return analysed;
}

void BM_Distribute_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!Ready(state, w))
        return;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TDocument> doc = w.NewDocument();
        TIndirectCostAnalysis a(doc.get());
        QString error;
        if (!a.Run(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        Analysed() = {a.SumRows(), a.BaseRows()};
        TIndirectCostDistribution d(a);
        d.PrepareDistribution();
        state.ResumeTiming();
        if (!d.DistributeCosts(&error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        state.PauseTiming();
        rows = doc->Rows->RecordCount();
        // The rows as written, for the writing benchmarks; then taken out.
        w.RowsTable = doc->Rows->TableName;
        TFbTransaction tr(w.Host->FIBDatabase);
        tr.Start();
        TFbStatement select(w.Host->FIBDatabase, tr);
        select.Prepare(QStringLiteral("SELECT * FROM %1 WHERE CONNECT_ = ?").arg(w.RowsTable));
        select.SetParams({doc->ConnectId});
        select.Execute();
        w.Columns.clear();
        w.Rows.clear();
        for (int c = 0; c < select.ColumnCount(); ++c)
            w.Columns << select.Column(c).Name;
        while (select.Fetch())
            w.Rows.push_back(select.Row());
        tr.Commit();
        w.DropRows(doc->ConnectId);
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Distribute_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// The raw limit of the split: each amounts row over the base rows of its department, by the base,
// rounded to kopecks with the remainder on the last row, the base rows noting what they got.
void BM_SplitInMemory(benchmark::State& state)
{
    const TAnalysed& analysed = Analysed();
    if (analysed.Sums.isEmpty()) {
        state.SkipWithError("nothing analysed (run BM_Distribute_Firebird first)");
        return;
    }
    auto round2 = [](double v) { return std::round(v * 100) / 100; };
    std::size_t rows = 0;
    for (auto _ : state) {
        QList<TCostBaseRow> base = analysed.Base;
        QHash<int, QList<int>> byDepartment;
        for (int i = 0; i < base.size(); ++i)
            byDepartment[base.at(i).Podr] << i;
        std::vector<double> out;
        out.reserve(std::size_t(analysed.Sums.size()));
        for (const TCostSumRow& s : analysed.Sums) {
            const QList<int> linked = byDepartment.value(s.Podr);
            double h = 0;
            for (int i : linked)
                h += base.at(i).SumBaza;
            double written = 0;
            for (int i : linked) {
                const double share = h == 0 ? 0 : round2(s.SumKz / h * base.at(i).SumBaza);
                out.push_back(share);
                written += share;
                base[i].SumKz = round2(base[i].SumKz + share);
            }
            if (!linked.isEmpty())
                out.back() = round2(out.back() + s.SumKz - written);
        }
        rows = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SplitInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writing the rows made: the document's rows in memory saved in one go.
void BM_WriteRows_Firebird(benchmark::State& state)
{
    TWorld& w = World();
    if (!Ready(state, w))
        return;
    if (w.Rows.empty()) {
        state.SkipWithError("no rows to write (run BM_Distribute_Firebird first)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TDocument> doc = w.NewDocument();
        TDnDataSet* rows = doc->Rows;
        rows->SetControlsEnabled(false);
        for (const TFbRow& row : w.Rows) {
            rows->Insert();
            for (int c = 0; c < w.Columns.size(); ++c) {
                const QString& column = w.Columns.at(c);
                if (column == QLatin1String("ID_") || row.at(c).isNull())
                    continue;
                rows->SetFieldValue(QLatin1Char('_') + column,
                                    column == QLatin1String("CONNECT_") ? cds::Value(doc->ConnectId) : cds::Value::fromVariant(row.at(c)));
            }
            rows->Post();
        }
        rows->SetControlsEnabled(true);
        state.ResumeTiming();
        if (!rows->ApplyUpdates()) {
            state.SkipWithError("the rows were not written");
            return;
        }
        state.PauseTiming();
        w.DropRows(doc->ConnectId);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(w.Rows.size());
}
BENCHMARK(BM_WriteRows_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// A value as an SQL literal of isql-fb's script.
QString Literal(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'f', 6);
    case QMetaType::QDate:
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('\'');
    default:
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
}

// isql-fb inserting the same rows in one transaction (ids and the document far above the
// configuration's, taken out after each run).
void BM_IsqlInsertRows(benchmark::State& state)
{
    TWorld& w = World();
    if (!Ready(state, w))
        return;
    if (w.Rows.empty()) {
        state.SkipWithError("no rows to insert (run BM_Distribute_Firebird first)");
        return;
    }
    const int document = 800000000;
    QString script = QStringLiteral("SET AUTODDL OFF;\n");
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(w.RowsTable, w.Columns.join(QLatin1Char(',')));
    qint64 id = 900000000;
    for (const TFbRow& row : w.Rows) {
        QStringList values;
        for (int c = 0; c < w.Columns.size(); ++c)
            values << (w.Columns.at(c) == QLatin1String("ID_")         ? QString::number(++id)
                       : w.Columns.at(c) == QLatin1String("CONNECT_") ? QString::number(document)
                                                                       : Literal(row.at(c)));
        script += head + values.join(QLatin1Char(',')) + QStringLiteral(");\n");
    }
    script += QStringLiteral("COMMIT;\nQUIT;\n");
    RunIsqlIterations(state, *w.Host, w.Db, script, [&w, document] { w.DropRows(document); });
    state.counters["rows"] = double(w.Rows.size());
}
BENCHMARK(BM_IsqlInsertRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bIndirectCosts

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Analyse_Firebird", "BM_SplitInMemory", "the analysis against the plain split in memory");
        r.PrintRatio("BM_Distribute_Firebird", "BM_SplitInMemory", "the distribution against the plain split in memory");
        r.PrintRatio("BM_WriteRows_Firebird", "BM_IsqlInsertRows", "writing the rows against isql-fb");
    });
}
