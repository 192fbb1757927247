// The offset of advances side by side with hledger, in one run.
//
// A generated book (DN_BENCH_ENTRIES entries over 2024, 200,000 by default; DN_BENCH_KAGS
// counterparty-and-contract pairs, 5,000 by default) of advances issued (60.02 from 51), receipts
// from suppliers (41 to 60.01) and payments (60.01 from 51), posted into an embedded Firebird
// database by the bulk road and written as an hledger journal with the same postings (accounts
// "<code>:k<counterparty>:d<contract>").
//
// Offset: what "Заполнить" of an offset of advances issued does before it writes its rows — the
// closing balances of 60.02 and 60.01 by counterparty and contract at the year end, and their
// pairing — against `hledger balance` of both accounts by counterparty and contract.

#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "docforms/settlements/uAdvanceOffsets.h"

#include <QProcess>
#include <QRandomGenerator>

#include <memory>

namespace bSettleForms {

struct TOffsetBook : TBenchPostedBook
{
    int Advance = 0, Settlement = 0;
    bool Ok = false;

    TOffsetBook()
    {
        const int entries = BenchCount("DN_BENCH_ENTRIES", 200000);
        const int pairs = BenchCount("DN_BENCH_KAGS", 5000);
        if (!Begin(QStringLiteral("o.fdb"), {},
                   "51,Bank,,0,1,0,0,0,0,0,0,0,0,\n"
                   "60.01,Suppliers,,0,3,0,0,0,501,502,0,0,0,\n"
                   "60.02,Advances issued,,0,3,0,0,0,501,502,0,0,0,\n"
                   "41,Goods,,0,1,0,0,0,0,0,0,0,0,\n"))
            return;
        const char* codes[] = {"51", "60.01", "60.02", "41"};
        QRandomGenerator rnd(11);
        for (int i = 0; i < entries; ++i) {
            const QDate date = QDate(2024, 1, 1).addDays(int(rnd.bounded(366)));
            const int pair = 1 + int(rnd.bounded(pairs));
            const qint64 kop = 1 + rnd.bounded(1000000);
            int dt = 2, ct = 0;
            switch (rnd.bounded(3)) {
            case 0: dt = 2, ct = 0; break;   // an advance issued
            case 1: dt = 3, ct = 1; break;   // goods received
            default: dt = 1, ct = 0; break;  // a payment after receipt
            }
            auto analytic = [pair](int acc) { return acc == 1 || acc == 2 ? pair : 0; };
            auto ledger = [&](int acc) {
                return analytic(acc) ? QStringLiteral("%1:k%2:d%2").arg(QString::fromLatin1(codes[acc])).arg(pair)
                                     : QString::fromLatin1(codes[acc]);
            };
            Add(date, QString::fromLatin1(codes[dt]), analytic(dt), analytic(dt), QString::fromLatin1(codes[ct]), analytic(ct),
                analytic(ct), kop, ledger(dt), ledger(ct));
        }
        if (!Post())
            return;
        TBookkeepingTotals totals;
        for (const QString& prefix : {QString(), QStringLiteral(" ")}) {
            if (Settlement == 0)
                Settlement = totals.Chart().IdByCode(prefix + QStringLiteral("60.01"));
            if (Advance == 0)
                Advance = totals.Chart().IdByCode(prefix + QStringLiteral("60.02"));
        }
        Ok = Advance != 0 && Settlement != 0;
    }
};

TOffsetBook& Book()
{
    static TOffsetBook book;
    return book;
}

void BM_Offset_Fill(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    AdvanceOffsets::TBalanceQuery query;
    query.LegalEntity = 1;
    query.Date = QDate(2024, 12, 31);
    for (auto _ : state) {
        auto advances = AdvanceOffsets::ClosingBalances(Book().Advance, query);
        auto settlements = AdvanceOffsets::ClosingBalances(Book().Settlement, query);
        const auto offsets = AdvanceOffsets::Pair(advances, settlements, Book().Settlement, true, false,
                                                  [](int contract) { return contract % 10 == 0; });
        state.counters["balances"] = double(advances.size() + settlements.size());
        state.counters["offsets"] = double(offsets.size());
    }
}

void BM_Hledger_Balance(benchmark::State& state)
{
    if (!Book().Ok) {
        state.SkipWithError("book not posted");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), Book().Journal, QStringLiteral("balance"), QStringLiteral("--flat"),
                                            QStringLiteral("-e"), QStringLiteral("2025-01-01"), QStringLiteral("-O"), QStringLiteral("csv"),
                                            QStringLiteral("acct:^60\\.0[12]:")});
        if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("hledger failed or missing");
            return;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}

BENCHMARK(BM_Offset_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Hledger_Balance)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bSettleForms

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Offset_Fill", "BM_Hledger_Balance", "hledger balance of 60.01 and 60.02 by counterparty and contract");
    });
}
