// The average cost of a month over the materials register on embedded Firebird: items of method
// "5" with five cards each and ten movements a card, computed and written back item by item (one
// transaction an item), against the plain in-memory computation of the same baskets from the same
// rows (the raw limit) and against isql-fb computing the weighted average of every basket in one
// statement; and the rebuild of the same register against isql-fb summing the movements per card.
// DN_BENCH_COST_ITEMS sets the number of items (200 by default; 2,000 — 10,000 cards and 100,000
// movements — for the figure of record).

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "engine/registers/uRegister.h"
#include "service/processing/uAverageCost.h"
#include "service/processing/uAverageCostCalc.h"
#include "service/processing/uCheckSCardRegister.h"
#include "tDocumentsHost.h"

#include "uBenchIsql.h"
#include "uBenchRatios.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bStockCost {

int Items()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_COST_ITEMS");
    return n > 0 ? n : 200;
}

constexpr int kCards = 5, kMoves = 10;

class TBenchServices : public TRegisterServices
{
public:
    QString GeneralOption(const QString& key) override
    {
        if (key == QLatin1String("_BDATEITOG_"))
            return QStringLiteral("01.01.2024");
        if (key == QLatin1String("_EDATEITOG_"))
            return QStringLiteral("31.03.2024");
        return {};
    }
    QString WriteOffMethod(int, int, bool) override { return QStringLiteral("5"); }
    cds::Value BookValue(const QString&, int, const QString&) override { return {}; }
};

// The register's rows as the computation takes them, and the database holding them.
struct TCostDb
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    std::vector<std::vector<TCostCard>> Cards;        // per item
    std::vector<std::vector<TCostMovement>> Moves;    // per item
};

std::unique_ptr<TCostDb> Fill(benchmark::State& state)
{
    auto db = std::make_unique<TCostDb>();
    db->Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), db->Dir.path() + QStringLiteral("/c.gdb"));
    if (!db->Host->Open(true)) {
        state.SkipWithError("database not made");
        return nullptr;
    }
    // The movements' document, of an operation that posts to the materials register.
    const int operation = db->Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("REGSCLAD_"), QStringLiteral("Материалы")}});
    const int document = db->Host->AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), {{QStringLiteral("IDHOPER_"), operation}});
    TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
    cards.AddCondition(QStringLiteral("ID_ = 0"), true);
    TDnDataSet moves(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"));
    moves.AddCondition(QStringLiteral("ID_ = 0"), true);
    if (!cards.Open() || !moves.Open()) {
        state.SkipWithError("register not opened");
        return nullptr;
    }
    const int items = Items();
    db->Cards.resize(items);
    db->Moves.resize(items);
    for (int item = 0; item < items; ++item) {
        for (int k = 0; k < kCards; ++k) {
            TCostCard c;
            c.ItemId = item + 1;
            c.LegalEntity = 1;
            c.Account = 10;
            c.BeginQty = 10 + k;
            c.BeginSum = c.BeginTaxSum = (10 + k) * (9.5 + k * 0.25);
            cards.Insert();
            cards.SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(c.ItemId));
            cards.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(1));
            cards.SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(10));
            // Each card in a warehouse of its own: no card repeats another.
            cards.SetFieldValue(QStringLiteral("_IDSCLAD_"), cds::Value(k + 1));
            cards.SetFieldValue(QStringLiteral("_BCOL_"), cds::Value(c.BeginQty));
            cards.SetFieldValue(QStringLiteral("_BSUMSEB_"), cds::Value(c.BeginSum));
            cards.SetFieldValue(QStringLiteral("_BSNUSEB_"), cds::Value(c.BeginTaxSum));
            cards.Post();
            c.Id = int(cards.GetFieldValue(QStringLiteral("_ID_")).toInt());
            db->Cards[item].push_back(c);
            for (int n = 0; n < kMoves; ++n) {
                TCostMovement m;
                m.CardId = c.Id;
                m.Date = QDate(2024, 3, 1 + n * 2);
                m.Time = QStringLiteral("10:00:00");
                m.Credit = n % 2 == 1;
                (m.Credit ? m.CredQty : m.DebQty) = 1 + n % 3;
                m.Sum = m.TaxSum = m.Credit ? 0 : (1 + n % 3) * (10.0 + n * 0.1);
                moves.Insert();
                moves.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(m.CardId));
                moves.SetFieldValue(QStringLiteral("_IDDOC_"), cds::Value(document));
                moves.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(m.Date));
                moves.SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(m.Time));
                moves.SetFieldValue(QStringLiteral("_ISCREDIT_"), cds::Value(QString::fromLatin1(m.Credit ? "1" : "0")));
                moves.SetFieldValue(m.Credit ? QStringLiteral("_CREDCOL_") : QStringLiteral("_DEBCOL_"), cds::Value(m.Credit ? m.CredQty : m.DebQty));
                moves.SetFieldValue(QStringLiteral("_SUMSEB_"), cds::Value(m.Sum));
                moves.SetFieldValue(QStringLiteral("_SNUSEB_"), cds::Value(m.TaxSum));
                moves.Post();
                m.Id = int(moves.GetFieldValue(QStringLiteral("_ID_")).toInt());
                db->Moves[item].push_back(m);
            }
        }
    }
    if (!cards.ApplyUpdates(false) || !moves.ApplyUpdates(false)) {
        state.SkipWithError("rows not written");
        return nullptr;
    }
    return db;
}

// Times one run of a register processing over a freshly filled register; only Run() is timed.
// `check` looks at the finished run and returns an error text, or nullptr when it is sound.
template <typename TRun, typename TSetUp, typename TCheck>
void TimeRegisterRun(benchmark::State& state, TSetUp setUp, TCheck check)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = Fill(state);
        if (!db)
            return;
        TBenchServices services;
        TRun run;
        run.Services = &services;
        setUp(run);
        TScriptedMessageBoxes boxes({IDOK});
        state.ResumeTiming();
        run.Run();
        state.PauseTiming();
        boxes.DiscardPending();
        if (const char* error = check(run))
            state.SkipWithError(error);
        state.ResumeTiming();
    }
}

void BM_AverageCost_Firebird(benchmark::State& state)
{
    TimeRegisterRun<TAverageCost>(
        state,
        [](TAverageCost& run) {
            run.Month = 3;
            run.Year = 2024;
        },
        [&state](const TAverageCost& run) -> const char* {
            state.counters["items"] = Items();
            return run.FModifiedCount != Items() ? "not every item was written" : nullptr;
        });
}

// The rebuild of the same register (redundancy check, lost movements, balances of every card).
void BM_Rebuild_Firebird(benchmark::State& state)
{
    TimeRegisterRun<TCheckSCardRegister>(
        state, [](TCheckSCardRegister& run) { run.CheckRedundancy = true; },
        [](const TCheckSCardRegister&) -> const char* { return nullptr; });
}

void BM_RawAverageCost_Memory(benchmark::State& state)
{
    // The rows are made before the timed loop.
    auto db = Fill(state);
    if (!db)
        return;
    TCostRules rules;
    rules.Method = [](int, int) { return QStringLiteral("5"); };
    for (auto _ : state) {
        for (size_t item = 0; item < db->Cards.size(); ++item) {
            TAverageCostCalc calc(rules, QDate(2024, 3, 1), QDate(2024, 3, 31), false);
            calc.Cards = db->Cards[item];
            calc.Movements = db->Moves[item];
            calc.Compute();
            benchmark::DoNotOptimize(calc.Cards.front().EndSum);
        }
    }
}

// isql-fb over the same database: one statement, the run timed with isql-fb's start.
void RunIsqlReference(benchmark::State& state, const QString& statement)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = Fill(state);
        if (!db)
            return;
        const QString cards = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")).TableName;
        const QString moves = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ")).TableName;
        const QString script = QStringLiteral("SET HEADING OFF;\nOUTPUT /dev/null;\n") + statement.arg(cards, moves)
                               + QStringLiteral(";\nOUTPUT;\nQUIT;\n");
        const QString error = RunIsqlTimed(state, *db->Host, db->Host->Location, script);
        state.ResumeTiming();
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
    }
}

// The weighted average of every basket (item, legal entity and account, as the baskets of these
// rows are): the cards' begin balances and the month's receipts, each receipt joined to its card by
// the card's key.
void BM_AverageCost_Isql(benchmark::State& state)
{
    RunIsqlReference(state, QStringLiteral(
        "SELECT IDNOM_, IDURL_, IDACC_, SUM(S) / NULLIF(SUM(Q), 0) FROM ("
        "SELECT IDNOM_, IDURL_, IDACC_, BCOL_ Q, BSUMSEB_ S FROM %1 "
        "UNION ALL SELECT c.IDNOM_, c.IDURL_, c.IDACC_, m.DEBCOL_, m.SUMSEB_ FROM %2 m JOIN %1 c ON c.ID_ = m.CONNECT_ "
        "WHERE COALESCE(m.ISCREDIT_, '0') <> '1' AND COALESCE(m.ISCORR_, '0') <> '1' "
        "AND m.DOCDATE_ BETWEEN '2024-03-01' AND '2024-03-31') "
        "GROUP BY IDNOM_, IDURL_, IDACC_"));
}

// Every card's end balance: its begin plus its movements summed (issues taken away, correcting
// records adding their sums).
void BM_Rebuild_Isql(benchmark::State& state)
{
    RunIsqlReference(state, QStringLiteral(
        "SELECT c.ID_, c.BCOL_ + SUM(CASE WHEN m.ISCREDIT_ = '1' AND COALESCE(m.ISCORR_, '0') <> '1' THEN -m.CREDCOL_ "
        "WHEN COALESCE(m.ISCORR_, '0') = '1' THEN 0 ELSE COALESCE(m.DEBCOL_, 0) END), "
        "c.BSUMSEB_ + SUM(CASE WHEN m.ISCREDIT_ = '1' AND COALESCE(m.ISCORR_, '0') <> '1' THEN -m.SUMSEB_ "
        "ELSE COALESCE(m.SUMSEB_, 0) END) "
        "FROM %1 c LEFT JOIN %2 m ON m.CONNECT_ = c.ID_ GROUP BY c.ID_, c.BCOL_, c.BSUMSEB_"));
}

BENCHMARK(BM_AverageCost_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Rebuild_Firebird)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawAverageCost_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AverageCost_Isql)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Rebuild_Isql)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bStockCost

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_AverageCost_Firebird", "BM_RawAverageCost_Memory", "the in-memory computation of the same baskets");
    reporter.PrintRatio("BM_AverageCost_Firebird", "BM_AverageCost_Isql", "isql-fb computing the baskets' weighted averages");
    reporter.PrintRatio("BM_Rebuild_Firebird", "BM_Rebuild_Isql", "isql-fb summing the movements per card");
    benchmark::Shutdown();
    return 0;
}
