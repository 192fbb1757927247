// Rebuilding the stored bookkeeping totals of a year from its posted entries (every stage in one
// transaction) on embedded Firebird and on a dBASE folder, against `hledger balance` by month over
// the same entries and against isql-fb summing them per account, analytics and month in one
// statement. DN_BENCH_REBUILD_ENTRIES sets the number of entries (20,000 by default; 200,000 for
// the figure of record). The entries are written in one sending, not timed; the register starts
// empty, so the rebuild writes every row of the year.

#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/util/uMessageBox.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "service/processing/uCheckBTotals.h"
#include "uBenchProcessingHost.h"

#include "uBenchIsql.h"
#include "uBenchRatios.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bCheckBTotals {

int Entries()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_REBUILD_ENTRIES");
    return n > 0 ? n : 20000;
}

// Element accounts of the chart; the first two carry an analytic (a counterparty id) on their side.
const char* const kCodes[] = {"60.01", "62.01", "10.01", "41.01", "10.02", "60.02", "62.02", "50.01", "71.01", "76.05",
                              "68.02", "19.03", "44.01", "20.01", "08.04", "01.01"};

struct TEntry
{
    QDate Date;
    int Debit = 0, Credit = 0, DebitAnl = 0, CreditAnl = 0;
    qint64 Kopecks = 0;
};

struct TBookDb
{
    QTemporaryDir Dir;
    QString Location;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    std::vector<TEntry> Entries;
};

// The entries of the last book made, for the engines that read no database.
std::vector<TEntry>& LastEntries()
{
    static std::vector<TEntry> entries;
    return entries;
}

// The year's posted entries written to the journal of entries in one sending, not timed.
std::unique_ptr<TBookDb> PostedYear(benchmark::State& state, const QString& kind)
{
    state.PauseTiming();
    auto db = std::make_unique<TBookDb>();
    db->Location = BenchLocation(db->Dir.path(), kind, QStringLiteral("t.gdb"));
    db->Host = OpenBenchHost(kind, db->Location);
    if (!db->Host) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    const int entity = db->Host->AddLegalEntity(QStringLiteral("И-"), QString());
    std::vector<int> accounts;
    for (const char* code : kCodes)
        if (const int id = AccountIdByCode(QLatin1Char(' ') + QString::fromLatin1(code)); id > 0)
            accounts.push_back(id);
    if (accounts.size() < 4) {
        state.SkipWithError("chart of accounts without the bench's accounts");
        return nullptr;
    }
    const int n = int(accounts.size());
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    entries.AddCondition(SqlText::Nothing(), true);
    entries.Open();
    db->Entries.reserve(Entries());
    for (int i = 0; i < Entries(); ++i) {
        TEntry e;
        e.Date = QDate(2024, 1 + i % 12, 1 + (i / 12) % 28);
        e.Debit = accounts[i % n];
        e.Credit = accounts[(i * 7 + 1 + i / n) % n];
        if (e.Credit == e.Debit)
            e.Credit = accounts[(i + 1) % n];
        e.DebitAnl = e.Debit == accounts[0] || e.Debit == accounts[1] ? 1 + i % 50 : 0;
        e.CreditAnl = e.Credit == accounts[0] || e.Credit == accounts[1] ? 1 + i % 50 : 0;
        e.Kopecks = 100 + (i * 7919) % 1000000;
        db->Entries.push_back(e);
        entries.Insert();
        entries.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(e.Date));
        entries.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QStringLiteral("П-%1").arg(i + 1)));
        entries.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
        entries.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(e.Debit));
        entries.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(e.Credit));
        entries.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(e.DebitAnl));
        entries.SetFieldValue(QStringLiteral("_IDANL1CT_"), cds::Value(e.CreditAnl));
        entries.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(double(e.Kopecks) / 100));
        entries.SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("1")));
        entries.SetFieldValue(QStringLiteral("_ISHAND_"), cds::Value(QStringLiteral("1")));
    }
    if (!entries.ApplyUpdates(false)) {
        state.SkipWithError("entries not written");
        return nullptr;
    }
    SetBenchTotalsYear(*db->Host, 2024);
    LastEntries() = db->Entries;
    return db;
}

// The debit turnovers of the year's amount rows against the entries' total, in kopecks: a rebuild
// that lost or doubled an entry does not count as a figure.
QString TurnoversAgainstEntries(const std::vector<TEntry>& entries)
{
    qint64 expected = 0;
    for (const TEntry& e : entries)
        expected += e.Kopecks;
    TDnDataSet rows(nullptr, QStringLiteral("РЕГИСТР.БУХИТОГИ"));
    if (!rows.Open())
        return QStringLiteral("the register does not open");
    cds::ClientDataSet* c = rows.ctClientDataSet1;
    TRegisterFields f;
    if (!f.Bind(c))
        return QStringLiteral("the register's columns are missing");
    qint64 debit = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        if (f.Type->AsValue().toString().trimmed() != QStringLiteral("С"))
            continue;
        for (int m = 0; m < 12; ++m)
            debit += qRound64(f.ObDt[m]->AsValue().toDouble() * 100);
    }
    return debit == expected ? QString() : QStringLiteral("debit turnovers %1, entries %2").arg(debit).arg(expected);
}

void Rebuild(benchmark::State& state, const QString& kind)
{
    SetMessagesSuppressed(true);
    for (auto _ : state) {
        auto db = PostedYear(state, kind);
        if (!db)
            return;
        TCheckBTotals rebuild;
        rebuild.Begin = QDate(2024, 1, 1);
        rebuild.End = QDate(2024, 12, 31);
        rebuild.CheckRedundancy = true;
        state.ResumeTiming();
        const bool ok = rebuild.Rebuild();
        state.PauseTiming();
        if (!ok || rebuild.Modified == 0) {
            state.SkipWithError(QStringLiteral("rebuild failed: %1").arg(rebuild.Error).toStdString().c_str());
            return;
        }
        if (const QString wrong = TurnoversAgainstEntries(db->Entries); !wrong.isEmpty()) {
            state.SkipWithError((wrong + QStringLiteral("; ") + rebuild.Messages.mid(0, 3).join(QStringLiteral("; "))).toStdString().c_str());
            return;
        }
        state.counters["entries_per_s"] = benchmark::Counter(Entries(), benchmark::Counter::kIsRate);
        state.counters["rows"] = rebuild.Modified;
        state.ResumeTiming();
    }
}

void BM_Rebuild_Firebird(benchmark::State& s) { Rebuild(s, QStringLiteral("INTERBASE")); }
void BM_Rebuild_Dbf(benchmark::State& s) { Rebuild(s, QStringLiteral("DBF")); }

// hledger's monthly balance of every account over a journal of the same entries (accounts named by
// id and analytic, so that its rows are those of the register).
void BM_HledgerByMonth(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The same entries as the databases get.
        if (LastEntries().empty() && !PostedYear(state, QStringLiteral("INTERBASE")))
            return;
        const std::vector<TEntry>& list = LastEntries();
        QTemporaryDir dir;
        QFile journal(dir.path() + QStringLiteral("/e.journal"));
        journal.open(QIODevice::WriteOnly);
        auto name = [](int acc, int anl) { return QStringLiteral("A%1:N%2").arg(acc).arg(anl).toUtf8(); };
        for (const TEntry& e : list) {
            const QByteArray amount = QByteArray::number(e.Kopecks / 100) + '.' +
                                      QByteArray::number(e.Kopecks % 100).rightJustified(2, '0');
            journal.write(e.Date.toString(Qt::ISODate).toUtf8() + " e\n    " + name(e.Debit, e.DebitAnl) + "  " + amount + "\n    " +
                          name(e.Credit, e.CreditAnl) + "  -" + amount + "\n\n");
        }
        journal.close();
        QProcess p;
        state.ResumeTiming();
        p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), journal.fileName(), QStringLiteral("balance"), QStringLiteral("-M"),
                                            QStringLiteral("--flat"), QStringLiteral("-b"), QStringLiteral("2024-01-01"),
                                            QStringLiteral("-e"), QStringLiteral("2025-01-01"), QStringLiteral("-O"), QStringLiteral("csv")});
        const bool done = p.waitForFinished(-1);
        state.PauseTiming();
        if (!done || p.exitCode() != 0) {
            state.SkipWithError(("hledger: " + p.readAllStandardError().left(300)).constData());
            return;
        }
        state.ResumeTiming();
    }
}

// isql-fb summing the posted entries of the year per account, analytic and month, both sides, in
// one statement.
void BM_IsqlByAccountAnalyticMonth_Firebird(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = PostedYear(state, QStringLiteral("INTERBASE"));
        if (!db)
            return;
        const QString table = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).TableName;
        const QString script =
            QStringLiteral("SET HEADING OFF;\nSET COUNT ON;\nSELECT ACC, ANL, M, SUM(DT), SUM(CT) FROM ("
                           "SELECT IDACCDT_ ACC, IDANL1DT_ ANL, EXTRACT(MONTH FROM DOCDATE_) M, SUM_ DT, 0 CT FROM %1 "
                           "WHERE ISPOST_ = '1' AND DOCDATE_ BETWEEN '2024-01-01' AND '2024-12-31' UNION ALL "
                           "SELECT IDACCCT_, IDANL1CT_, EXTRACT(MONTH FROM DOCDATE_), 0, SUM_ FROM %1 "
                           "WHERE ISPOST_ = '1' AND DOCDATE_ BETWEEN '2024-01-01' AND '2024-12-31') "
                           "GROUP BY ACC, ANL, M;\nQUIT;\n")
                .arg(table);
        const QString error = RunIsqlTimed(state, *db->Host, db->Location, script);
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Rebuild_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Rebuild_Dbf)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HledgerByMonth)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IsqlByAccountAnalyticMonth_Firebird)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bCheckBTotals

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_Rebuild_Firebird", "BM_HledgerByMonth", "hledger balance by month over the same entries");
    reporter.PrintRatio("BM_Rebuild_Firebird", "BM_IsqlByAccountAnalyticMonth_Firebird", "isql-fb summing the same entries");
    reporter.PrintRatio("BM_Rebuild_Dbf", "BM_HledgerByMonth", "hledger balance by month over the same entries");
    benchmark::Shutdown();
    return 0;
}
