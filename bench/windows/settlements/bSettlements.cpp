// The register of settlements and the reconciliation act side by side with hledger, in one run.
//
// A generated book (DN_BENCH_ENTRIES entries over 2024, 200,000 by default; DN_BENCH_KAGS
// counterparties, 5,000 by default, each with a contract) of sales, payments and purchases on the
// settlement accounts 62 and 60.01 (counterparty and contract in their analytics), posted into an
// embedded Firebird database by the bulk road and written as an hledger journal with the same
// postings (accounts "u<legal entity>-<code>-k<counterparty>-d<contract>").
//
// Register: the fill of the register at the year end against `hledger balance` of every account
// (and `ledger balance`, which still fits in memory at a million entries).
// Act: the act of one counterparty over the year against `hledger register` of its accounts.
// The figures are for 1,000,000 entries (register) and 200,000 (act): run with
// DN_BENCH_ENTRIES=1000000 for the first.

#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "engine/settlements/uRegisterKAG.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "programs/pDnTotals/uTotalsHost.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace bSettlements {

struct TBook : TBenchPostedBook
{
    bool Ok = false;

    bool Insert(const QString& key, const std::function<void(TDnDataSet&, int)>& fill, int count)
    {
        TDnDataSet set(nullptr, key);
        set.AddCondition(SqlText::Nothing(), true);
        if (!set.Open())
            return false;
        for (int i = 0; i < count; ++i) {
            set.Insert();
            fill(set, i);
            set.Post();
        }
        return set.ApplyUpdates(false);
    }

    TBook()
    {
        const int entries = BenchCount("DN_BENCH_ENTRIES", 200000);
        const int kags = BenchCount("DN_BENCH_KAGS", 5000);
        if (!Begin(QStringLiteral("b.fdb"),
                   {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                    QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"), QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ"),
                    QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")},
                   "51,Bank,,0,1,0,0,0,0,0,0,0,0,\n"
                   "60.01,Suppliers,,0,3,0,0,0,501,502,0,0,0,\n"
                   "62,Customers,,0,3,0,0,0,501,502,0,0,0,\n"
                   "90,Sales,,0,3,0,0,0,0,0,0,0,0,\n"))
            return;
        const char* codes[] = {"51", "60.01", "62", "90"};
        QRandomGenerator rnd(7);
        auto name = [&codes](int acc, int kag) {
            return acc == 1 || acc == 2 ? QStringLiteral("u1-%1-k%2-d%3").arg(QString::fromLatin1(codes[acc])).arg(kag).arg(kag)
                                        : QStringLiteral("u1-%1").arg(QString::fromLatin1(codes[acc]));
        };
        for (int i = 0; i < entries; ++i) {
            const QDate date = QDate(2024, 1, 1).addDays(int(rnd.bounded(366)));
            const int kag = 1 + int(rnd.bounded(kags));
            const qint64 kop = 1 + rnd.bounded(1000000);
            int dt = 2, ct = 3;
            switch (rnd.bounded(4)) {
            case 0: dt = 2, ct = 3; break;   // sale
            case 1: dt = 0, ct = 2; break;   // payment received
            case 2: dt = 3, ct = 1; break;   // purchase
            default: dt = 1, ct = 0; break;  // payment to a supplier
            }
            const bool dtKag = dt == 1 || dt == 2, ctKag = ct == 1 || ct == 2;
            Add(date, QString::fromLatin1(codes[dt]), dtKag ? kag : 0, dtKag ? kag : 0, QString::fromLatin1(codes[ct]),
                ctKag ? kag : 0, ctKag ? kag : 0, kop, name(dt, kag), name(ct, kag));
        }
        auto text = [](const char* t) { return cds::Value(QString::fromUtf8(t)); };
        Ok = Post([&] {
            return Insert(QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"), [&](TDnDataSet& s, int i) {
                s.SetFieldValue(QStringLiteral("_ID_"), cds::Value(501 + i));
                s.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QString::number(501 + i)));
                s.SetFieldValue(QStringLiteral("_KIND_"), i == 0 ? text("СПРАВОЧНИК.КОНТРАГЕНТЫ") : text("СПРАВОЧНИК.ДОГОВОРЫ"));
                s.SetFieldValue(QStringLiteral("_ELEMENT_"), text("1"));
            }, 2)
            && Insert(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), [&](TDnDataSet& s, int i) {
                   s.SetFieldValue(QStringLiteral("_ID_"), cds::Value(i + 1));
                   s.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("K%1").arg(i + 1)));
                   s.SetFieldValue(QStringLiteral("_ELEMENT_"), text("1"));
                   s.SetFieldValue(QStringLiteral("_DEL_"), text("0"));
               }, kags)
            && Insert(QStringLiteral("СПРАВОЧНИК.СЧЕТА_РАСЧЕТОВ"), [&](TDnDataSet& s, int i) {
                   s.SetFieldValue(QStringLiteral("_ID_"), cds::Value(i + 1));
                   s.SetFieldValue(QStringLiteral("_DEBST_"), cds::Value(QString::fromLatin1(codes[i + 1])));
                   s.SetFieldValue(QStringLiteral("_IDDEBET_"), cds::Value(i + 2));
                   s.SetFieldValue(QStringLiteral("_ELEMENT_"), text("1"));
                   s.SetFieldValue(QStringLiteral("_DEL_"), text("0"));
               }, 2);
        });
    }
};

TBook& Book()
{
    static TBook book;
    return book;
}

void BM_Register_Fill(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        TRegisterKAG reg;
        reg.Filter.BDate = QDate(2024, 1, 1);
        reg.Filter.EDate = QDate(2024, 12, 31);
        reg.Filter.StrAcc = TSettlementFilter::CheckedText({2, 3});
        if (!reg.Fill()) {
            state.SkipWithError("fill failed");
            return;
        }
        state.counters["rows"] = double(reg.Rows.size());
    }
}

void BM_Act_Build(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        TRegisterKAGSverka act;
        act.Filter.BDate = QDate(2024, 1, 1);
        act.Filter.EDate = QDate(2024, 12, 31);
        act.Filter.IdKag = 7;
        act.Filter.StrAcc = TSettlementFilter::CheckedText({2, 3});
        if (!act.BuildAct()) {
            state.SkipWithError("build failed");
            return;
        }
        state.counters["lines"] = double(act.Lines.size());
    }
}

// Runs the tool over the book's journal once per iteration.
void RunTool(benchmark::State& state, const QString& tool, const QStringList& args)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(tool, QStringList{QStringLiteral("-f"), Book().Journal} + args);
        if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError(tool == QStringLiteral("ledger") ? "ledger failed or missing" : "hledger failed or missing");
            return;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}

void BM_Hledger_Balance(benchmark::State& s)
{
    RunTool(s, QStringLiteral("hledger"), {QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("-e"), QStringLiteral("2025-01-01"),
                QStringLiteral("-O"), QStringLiteral("csv")});
}

// ledger (C++) on the same journal: at a million entries hledger needs more memory than a shared
// machine should give it, ledger computes the same balances in a fraction of it.
void BM_Ledger_Balance(benchmark::State& s)
{
    RunTool(s, QStringLiteral("ledger"), {QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("--no-total"),
                                          QStringLiteral("-e"), QStringLiteral("2025-01-01")});
}

void BM_Hledger_Register(benchmark::State& s)
{
    RunTool(s, QStringLiteral("hledger"), {QStringLiteral("register"), QStringLiteral("acct:-k7-"), QStringLiteral("-b"), QStringLiteral("2024-01-01"),
                QStringLiteral("-e"), QStringLiteral("2025-01-01"), QStringLiteral("-O"), QStringLiteral("csv")});
}

BENCHMARK(BM_Register_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hledger_Balance)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ledger_Balance)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Act_Build)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hledger_Register)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bSettlements

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Register_Fill", "BM_Hledger_Balance", "hledger balance by counterparty and contract");
        r.PrintRatio("BM_Register_Fill", "BM_Ledger_Balance", "ledger balance by counterparty and contract");
        r.PrintRatio("BM_Act_Build", "BM_Hledger_Register", "hledger register of one counterparty");
    });
}
