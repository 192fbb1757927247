// The simplified-tax month close side by side with its references, in one run, on an embedded
// Firebird database made from the program's own dictionary and seed rows.
//
// Recognition of materials and goods costs (step 4) over a month of DN_BENCH_USN_ENTRIES entries
// (50,000 by default) on the memo accounts У07.01 and У07.03 for DN_BENCH_USN_PARTIES
// counterparties (2,000 by default), each with a contract and the balances of the month before:
// ours, a month-close document prepared and filled by the step; the reference, `hledger balance`
// of the same memo-account balances by counterparty and contract at the month's end, over the
// journal the totals tool exports (analytics as levels of the account).
//
// Recognition of fixed and intangible assets (step 7) at the end of June over DN_BENCH_USN_ASSETS
// cards (5,000 by default), each paid in two instalments on У07.02, one in ten acquired before the
// transition: ours, the step; the reference, a plain loop over the same cards and payments held in
// memory doing the same quarterly arithmetic (the raw limit).

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/closing/uMonthCloseUSN.h"
#include "engine/documents/uDocument.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "tDocumentsHost.h"
#include "uCloseBench.h"

#include "uBenchMain.h"
#include "uBenchRatios.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace bMonthCloseUSN {

using uCloseBench::EnvCount;

const QDate kTransition(2023, 1, 1);

// An asset as the plain loop holds it: its service date, the yearly percentage's inputs and its
// payments (date, amount).
struct TRawAsset
{
    QDate Service;
    bool BeforeTransition = false;
    double TaxCost = 0, Residual = 0;
    int Life = 0;
    std::vector<std::pair<QDate, double>> Payments;
};

// The configuration with both books posted, made once for the run.
struct TPrepared
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Memo = 0, Assets = 0;   // the two legal entities
    QString Journal;
    QString Error;
    std::vector<TRawAsset> Raw;

    TPrepared()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("usn.fdb")));
        Host->SetSuppressMessages(true);
        if (!Host->Open(true)) {
            Error = Host->Error;
            return;
        }
        auto entity = [&](const char* code) {
            return Host->AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                                {{QStringLiteral("CODE_"), QString::fromLatin1(code)}, {QStringLiteral("DESCR_"), QString::fromLatin1(code)},
                                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("ISRNOUSN_"), QStringLiteral("1")},
                                 {QStringLiteral("USNTYPE_"), QStringLiteral("1")}, {QStringLiteral("USNDATEP_"), kTransition}});
        };
        Memo = entity("USN-M");
        Assets = entity("USN-A");
        const int parties = EnvCount("DN_BENCH_USN_PARTIES", 2000), entries = EnvCount("DN_BENCH_USN_ENTRIES", 50000),
                  assets = EnvCount("DN_BENCH_USN_ASSETS", 5000);
        QList<QVariantMap> partyRows, contractRows, itemRows;
        for (int i = 0; i < parties; ++i) {
            partyRows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("К-%1").arg(i)}, {QStringLiteral("DESCR_"), QStringLiteral("Поставщик %1").arg(i)},
                                     {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
            contractRows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("Д-%1").arg(i)}, {QStringLiteral("DESCR_"), QStringLiteral("Договор %1").arg(i)},
                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}};
        }
        for (int a = 0; a < assets; ++a)
            itemRows << QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("ОС-%1").arg(a)}, {QStringLiteral("DESCR_"), QStringLiteral("Объект %1").arg(a)},
                                    {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("NAMSPOSOB_"), QStringLiteral("1")},
                                    {QStringLiteral("SROKPI_"), 60}};
        const QList<int> k = Host->AddRows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), partyRows);
        const QList<int> d = Host->AddRows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), contractRows);
        const QList<int> items = Host->AddRows(QStringLiteral("СПРАВОЧНИК.ОС"), itemRows);
        if (k.size() != parties || d.size() != parties || items.size() != assets) {
            Error = QStringLiteral("the reference books were not written");
            return;
        }
        TTotalsBook book;
        Error = uCloseBench::ChartIntoBook(book);
        if (!Error.isEmpty())
            return;
        // A one-sided entry on a memo account: debit (receipts, asset payments) or credit
        // (payments, expenses of a kind).
        auto add = [&](int entity, const QDate& date, bool debit, const QString& code, std::array<int, 5> analytics, double amount,
                       const QString& kind = QString()) {
            TBookEntry e;
            e.Date = date;
            (debit ? e.Debit : e.Credit) = code;
            (debit ? e.DtAnl : e.CtAnl) = analytics;
            (debit ? e.DtKind : e.CtKind) = kind;
            e.Amount = MoneyOf(amount);
            e.LegalEntity = entity;
            book.Entries.push_back(e);
        };
        const QString paid = QStringLiteral("У07.01"), received = QStringLiteral("У07.03");
        // February: each counterparty received from and paid part of it.
        for (int i = 0; i < parties; ++i) {
            add(Memo, {2024, 2, 10}, true, received, {k[i], d[i]}, 5000 + i % 97);
            add(Memo, {2024, 2, 12}, false, paid, {k[i], d[i]}, 2000 + i % 53);
        }
        // March: payments, receipts and expenses (accepted, common, not accepted) in turn.
        for (int i = 0; i < entries; ++i) {
            const int p = (i * 7) % parties;
            const QDate date(2024, 3, 1 + i % 31);
            const double amount = 100 + (i * 37) % 900 + (i % 100) / 100.0;
            switch (i % 5) {
            case 0: add(Memo, date, false, paid, {k[p], d[p]}, amount); break;
            case 1: add(Memo, date, true, received, {k[p], d[p]}, amount); break;
            case 2: add(Memo, date, false, received, {k[p], d[p]}, amount, QStringLiteral("ПН")); break;
            case 3: add(Memo, date, false, received, {k[p], d[p]}, amount, QStringLiteral("РП")); break;
            default: add(Memo, date, false, received, {k[p], d[p]}, amount, QStringLiteral("НП"));
            }
        }
        // The assets' payments: two instalments each, before the service date and in the quarter.
        const int fixed = AccountIdByCode(QStringLiteral(" 01.01")), intangible = AccountIdByCode(QStringLiteral(" 04.01"));
        QList<QVariantMap> cards;
        Raw.resize(size_t(assets));
        for (int a = 0; a < assets; ++a) {
            TRawAsset& r = Raw[size_t(a)];
            r.BeforeTransition = a % 10 == 0;
            r.Service = r.BeforeTransition ? QDate(2022, 5, 1) : QDate(2024, 1 + a % 5, 1 + a % 28);
            r.TaxCost = 120000 + a;
            r.Residual = r.BeforeTransition ? 60000 + a : 0;
            r.Life = 60;
            r.Payments = {{r.BeforeTransition ? QDate(2022, 4, 20) : r.Service.addDays(-10), 60000 + a / 2.0},
                          {QDate(2024, 4 + a % 3, 5 + a % 20), 60000 + a / 2.0}};
            const int party = a % parties;
            for (const auto& [date, amount] : r.Payments)
                add(Assets, date, true, QStringLiteral("У07.02"), {k[party], d[party], items[a]}, amount);
            cards << QVariantMap{{QStringLiteral("IDURL_"), Assets},
                                 {QStringLiteral("IDNOM_"), items[a]},
                                 {QStringLiteral("IDACC_"), a % 4 == 3 ? intangible : fixed},
                                 {QStringLiteral("SROKPI_"), 60},
                                 {QStringLiteral("DOCDATE0_"), r.Service},
                                 {QStringLiteral("DOCDATE1_"), r.Service},
                                 {QStringLiteral("DOCDATE_"), r.Service},
                                 {QStringLiteral("SUMNUBS_"), r.TaxCost},
                                 {QStringLiteral("SUMNUOS_"), r.Residual},
                                 {QStringLiteral("IDKAGIN_"), k[party]},
                                 {QStringLiteral("IDDOGIN_"), d[party]}};
        }
        const QList<int> cardIds = Host->AddRows(QStringLiteral("РЕГИСТР.ОС"), cards);
        if (cardIds.size() != assets) {
            Error = QStringLiteral("the fixed-asset cards were not written");
            return;
        }
        // The state each card took when it was put into service.
        for (int a = 0; a < assets; ++a)
            cards[a].insert(QStringLiteral("CONNECT_"), cardIds[a]);
        if (Host->AddRows(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), cards).size() != assets) {
            Error = QStringLiteral("the fixed-asset history was not written");
            return;
        }
        TBookkeepingTotals totals;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Error = book.Error;
            return;
        }
        // The posted entries as the totals tool exports them.
        TLedgerJournalExport exporter;
        exporter.AnalyticsAsAccounts = true;
        Journal = Dir.filePath(QStringLiteral("usn.journal"));
        if (!exporter.WriteFile(Journal))
            Error = exporter.Error;
    }
};

std::unique_ptr<TPrepared>& Holder()
{
    static std::unique_ptr<TPrepared> prepared;
    return prepared;
}

TPrepared& Prepared()
{
    if (!Holder())
        Holder() = std::make_unique<TPrepared>();
    return *Holder();
}

// Runs one step of the close of the legal entity for the month ending on `end`; the rows written
// and their sum.
int RunStep(benchmark::State& state, int entity, const QDate& end, int step, double* sum = nullptr)
{
    TDocument doc(nullptr, QStringLiteral("ЗАКРЫТИЕ_ПЕРИОДА"), 0);
    uCloseBench::StartClose(doc, entity, end);
    TMonthCloseUSN engine;
    engine.EnvdFactor = 0.2;
    QString error;
    if (!engine.Prepare(&doc, &error) || !engine.RunSteps({step}, &error)) {
        state.SkipWithError(error.toUtf8().constData());
        return 0;
    }
    if (sum) {
        *sum = 0;
        cds::ClientDataSet* rows = doc.Rows->ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next())
            *sum += doc.Rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    }
    return doc.Rows->RecordCount();
}

void BM_RecognitionStep4_Firebird(benchmark::State& state)
{
    TPrepared& p = Prepared();
    if (!p.Error.isEmpty()) {
        state.SkipWithError(p.Error.toUtf8().constData());
        return;
    }
    int rows = 0;
    for (auto _ : state)
        rows = RunStep(state, p.Memo, {2024, 3, 31}, 3);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RecognitionStep4_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HledgerMemoBalances(benchmark::State& state)
{
    TPrepared& p = Prepared();
    const QString hledger = QStandardPaths::findExecutable(QStringLiteral("hledger"));
    if (!p.Error.isEmpty() || hledger.isEmpty()) {
        state.SkipWithError(hledger.isEmpty() ? "hledger is not installed" : p.Error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        QProcess run;
        run.start(hledger, {QStringLiteral("-f"), p.Journal, QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("-e"),
                            QStringLiteral("2024-04-01"), QStringLiteral("tag:entity=^%1$").arg(p.Memo), QStringLiteral("^У07")});
        if (!run.waitForFinished(-1) || run.exitCode() != 0) {
            state.SkipWithError("hledger failed");
            return;
        }
    }
}
BENCHMARK(BM_HledgerMemoBalances)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssetsStep7_Firebird(benchmark::State& state)
{
    TPrepared& p = Prepared();
    if (!p.Error.isEmpty()) {
        state.SkipWithError(p.Error.toUtf8().constData());
        return;
    }
    int rows = 0;
    double sum = 0;
    for (auto _ : state)
        rows = RunStep(state, p.Assets, {2024, 6, 30}, 6, &sum);
    state.counters["rows"] = rows;
    // The same as the plain loop's.
    state.counters["sum"] = sum;
}
BENCHMARK(BM_AssetsStep7_Firebird)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same quarterly arithmetic over the cards and payments in memory: each payment of an asset in
// service after the transition spread over the quarters left; the paid share of the residual
// value of one acquired before it by the yearly percentage.
void BM_AssetsRawLoop(benchmark::State& state)
{
    TPrepared& p = Prepared();
    if (!p.Error.isEmpty()) {
        state.SkipWithError(p.Error.toUtf8().constData());
        return;
    }
    const QDate end(2024, 6, 30), yearStart(2024, 1, 1);
    double total = 0;
    for (auto _ : state) {
        total = 0;
        for (const TRawAsset& a : p.Raw) {
            if (!a.BeforeTransition) {
                for (const auto& [date, amount] : a.Payments) {
                    if ((a.Service >= yearStart || date >= yearStart) && date <= end) {
                        const int n = TMonthCloseUSN::QuarterCount(true, std::max(a.Service, date), end);
                        if (n > 0)
                            total += std::round(amount / n * 100) / 100;
                    }
                }
                continue;
            }
            const int percent = TMonthCloseUSN::YearPercent(a.Life, end.year(), kTransition.year());
            double paid = 0, attributed = 0;
            for (const auto& [date, amount] : a.Payments) {
                paid += amount;
                const double share = std::min(paid / a.TaxCost * a.Residual, a.Residual) - attributed;
                attributed += share;
                const QDate from = std::max(a.Service, date);
                const int n = TMonthCloseUSN::QuarterCount(true, from, end);
                if (n > 0)
                    total += std::max(TMonthCloseUSN::QuarterCount(false, from, end) * share * (double(percent) / n) / 100, 0.0);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["sum"] = total;
}
BENCHMARK(BM_AssetsRawLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bMonthCloseUSN

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_RecognitionStep4_Firebird", "BM_HledgerMemoBalances",
                            "hledger balance of the memo accounts by counterparty and contract over the exported journal");
        reporter.PrintRatio("BM_AssetsStep7_Firebird", "BM_AssetsRawLoop", "a plain in-memory loop of the same quarterly arithmetic");
        bMonthCloseUSN::Holder().reset();
    });
}
