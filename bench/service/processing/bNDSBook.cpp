// Building the purchase book of a month from its received invoices (two rows each, at 18 % and 20 %)
// on embedded Firebird and on a dBASE folder, one unit per invoice, against isql-fb grouping the same invoice rows by
// rate in one statement. DN_BENCH_NDS_INVOICES sets the number of invoices (2,000 by default;
// 20,000 for the figure of record).

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uMessageBox.h"
#include "service/processing/uNDSBookBuild.h"
#include "uBenchProcessingHost.h"

#include "uBenchIsql.h"
#include "uBenchRatios.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bNDSBook {

// Times the purchase book processing against one grouping query over the same kind of data.
// InvoiceMonth() makes a fresh database in a temporary folder with the benchmark's timer paused;
// BuildPurchaseBook() then runs the processing for March 2024 on either storage, while
// BM_IsqlRowsByRate_Firebird() hands a script to isql-fb. The timer is passed between them in a
// fixed state: running when a pass begins, paused by the preparation, running again when the pass
// ends. The invoice count is read from the environment wherever it is needed, so it must not
// change during a run.
int Invoices()
{
    // qEnvironmentVariableIntValue gives 0 for a variable that is unset or not a number, so those
    // cases fall back to 2000 along with zero and negative values.
    const int n = qEnvironmentVariableIntValue("DN_BENCH_NDS_INVOICES");
    return n > 0 ? n : 2000;
}

// Owns the database of one pass. Members are destroyed in reverse order, so the host goes before
// the temporary folder that holds its files; Dir has to stay declared first.
struct TInvoiceDb
{
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0;
};

// The month's posted invoices written in one sending per table, not timed.
std::unique_ptr<TInvoiceDb> InvoiceMonth(benchmark::State& state, const QString& kind = QStringLiteral("INTERBASE"))
{
    // Stays paused on return; the caller resumes it once its own set-up is done.
    state.PauseTiming();
    auto db = std::make_unique<TInvoiceDb>();
    db->File = BenchLocation(db->Dir.path(), kind, QStringLiteral("n.gdb"));
    db->Host = OpenBenchHost(kind, db->File);
    if (!db->Host) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    db->Entity = db->Host->AddLegalEntity(QStringLiteral("Н-"), QString());
    const QString invoiceKind = QStringLiteral("СФ_ПОЛУЧЕННЫЙ");
    const auto open = OpenForAppending;
    auto journal = open(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")), headers = open(QStringLiteral("ДОКУМЕНТ.") + invoiceKind),
         rows = open(QStringLiteral("ДОК.ТАБЛИЦА.") + invoiceKind);
    const int kindId = db->Host->KindId(invoiceKind);
    for (int d = 0; d < Invoices(); ++d) {
        // Amounts and days follow from d alone, so runs are repeatable. Invoice d = 100 gets 103
        // at 18 %, 59 at 20 % and the date 17 March; d % 28 keeps the day within 1 to 28, inside
        // the month that is built.
        const double net18 = 100 + d % 97, net20 = 50 + d % 13;
        const QDate date(2024, 3, 1 + d % 28);
        journal->Insert();
        journal->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(kindId));
        journal->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(db->Entity));
        journal->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("С-%1").arg(d + 1)));
        journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
        journal->SetFieldValue(QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("С-%1").arg(d + 1)));
        journal->SetFieldValue(QStringLiteral("_SFDATE_"), cds::Value(date));
        journal->SetFieldValue(QStringLiteral("_DOCSUM_"), cds::Value(net18 + net20));
        // Tax is reckoned on top of the net sums: for d = 0 it is 100 * 0.18 + 50 * 0.2 = 28,
        // equal to the _NDS_ values of its two rows together.
        journal->SetFieldValue(QStringLiteral("_DOCNDS_"), cds::Value(net18 * 0.18 + net20 * 0.2));
        journal->SetFieldValue(QStringLiteral("_ISNDS_"), cds::Value(QStringLiteral("1")));
        // The id ties the rows to their document through _CONNECT_, so the document has to be
        // posted to its sets before its rows are made.
        const int id = PostAppendedDocument(*journal, *headers);
        int npp = 0;
        for (const auto& [rate, net] : {std::pair{18.0, net18}, std::pair{20.0, net20}}) {
            rows->Insert();
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
            rows->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(rate));
            rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(net));
            rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(net * rate / 100));
            rows->Post();
        }
    }
    // Stops at the first table that cannot be written, as a partly written month would make the
    // timing meaningless.
    for (auto* set : {journal.get(), headers.get(), rows.get()})
        if (!set->ApplyUpdates(false)) {
            state.SkipWithError("invoices not written");
            return nullptr;
        }
    SetBenchTotalsYear(*db->Host, 2024);
    return db;
}

void BuildPurchaseBook(benchmark::State& state, const QString& kind)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        auto db = InvoiceMonth(state, kind);
        if (!db)
            return;
        TNDSBookBuild build;
        build.LegalEntityId = db->Entity;
        build.FBeginDate = QDate(2024, 3, 1);
        build.FEndDate = QDate(2024, 3, 31);
        state.ResumeTiming();
        const TProcessingOutcome outcome = build.Run();
        state.PauseTiming();
        // A run counts only when it wrote every invoice; one that skipped some would look faster
        // than it is.
        if (outcome != TProcessingOutcome::Done || build.FModifiedCount != Invoices()) {
            state.SkipWithError(QStringLiteral("build failed: %1 of %2 written").arg(build.FModifiedCount).arg(Invoices()).toStdString().c_str());
            return;
        }
        // kIsRate divides the number by the measured time: 2000 invoices in 4 s give 500. The
        // value is assigned, not summed over passes, which fits the single iteration set at
        // registration.
        state.counters["invoices_per_s"] = benchmark::Counter(Invoices(), benchmark::Counter::kIsRate);
        state.ResumeTiming();
    }
}

void BM_BuildPurchaseBook_Firebird(benchmark::State& s) { BuildPurchaseBook(s, QStringLiteral("INTERBASE")); }
void BM_BuildPurchaseBook_Dbf(benchmark::State& s) { BuildPurchaseBook(s, QStringLiteral("DBF")); }

// isql-fb summing the same invoice rows of the month by rate, in one statement.
void BM_IsqlRowsByRate_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = InvoiceMonth(state);
        if (!db)
            return;
        // These data sets are made only to turn dictionary names into the table names that SQL
        // needs.
        const QString journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).TableName;
        const QString rows = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.СФ_ПОЛУЧЕННЫЙ")).TableName;
        const QString script = QStringLiteral("SET HEADING OFF;\nSELECT R.STNDS_, SUM(R.SUM_), SUM(R.NDS_) FROM %1 R JOIN %2 J ON "
                                              "J.ID_ = R.CONNECT_ WHERE J.SFDATE_ BETWEEN '2024-03-01' AND '2024-03-31' AND "
                                              "J.ISPOST_ = '1' AND J.DEL_ = '0' GROUP BY R.STNDS_;\nQUIT;\n")
                                   .arg(rows, journal);
        const QString error = RunIsqlTimed(state, *db->Host, db->File, script);
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
        // The pass has to end with the timer running, since InvoiceMonth() pauses it at the start
        // of the next one.
        state.ResumeTiming();
    }
}

// The iteration count is fixed because each pass makes a whole database; otherwise the library
// would choose the number of repeats itself.
BENCHMARK(BM_BuildPurchaseBook_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildPurchaseBook_Dbf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlRowsByRate_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bNDSBook

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_BuildPurchaseBook_Firebird", "BM_IsqlRowsByRate_Firebird", "isql-fb grouping the same rows by rate");
    // The dBASE build is set against the same Firebird query, so this ratio also holds the
    // difference between the two storages.
    reporter.PrintRatio("BM_BuildPurchaseBook_Dbf", "BM_IsqlRowsByRate_Firebird", "isql-fb grouping the same rows by rate");
    benchmark::Shutdown();
    return 0;
}
