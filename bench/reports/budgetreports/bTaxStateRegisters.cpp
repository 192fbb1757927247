// The registers of the state of tax-accounting units on embedded Firebird, side by side in one run:
// - the debt register over a year (2025) of DN_BENCH_DEBT_ENTRIES (100,000) settlement entries of
//   DN_BENCH_DEBT_PAIRS (2,000) counterparty and contract pairs, posted into the totals: the form's
//   whole run up to the report table (no sheet is built), against `hledger register` of the same
//   settlement accounts over the exported journal of the same entries, and against a plain pass in
//   memory computing the running balance of every pair (the raw limit);
// - the inventory movement register over DN_BENCH_STOCK_TURNOVERS (200,000) turnovers of
//   DN_BENCH_STOCK_ITEMS (5,000) materials, for the second half of the year: the form's whole run
//   against isql-fb computing the same opening balances and movement rows with prepared statements.

#include "bench/reports/budgetreports/bBudgetBench.h"
#include "bench/uBenchBulkEntries.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/budgetreports/uR7003RepForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace bTaxStateRegisters {

int DebtEntries()
{
    return BenchSize("DN_BENCH_DEBT_ENTRIES", 100000);
}
// Read both when the entries are made and when the plain loop sizes its balances; the two must
// agree, since TDebtMove::Pair is an index into that vector. It is also a divisor and must be at
// least 1.
int DebtPairs()
{
    return BenchSize("DN_BENCH_DEBT_PAIRS", 2000);
}
int StockTurnovers()
{
    return BenchSize("DN_BENCH_STOCK_TURNOVERS", 200000);
}
int StockItems()
{
    return BenchSize("DN_BENCH_STOCK_ITEMS", 5000);
}

// A settlement entry as the plain pass reads it: its pair and its signed amount in kopecks.
struct TDebtMove
{
    int Pair = 0;
    // Positive when the settlement account is debited, negative when it is credited. Whole kopecks
    // keep the running sums exact.
    qint64 Kopecks = 0;
};

// Holds both data sets, debts and stock, in one database under one legal entity, together with
// what the comparison runs need: the journal path for hledger, the moves for the plain loop, and
// the table names and account ids for isql.
struct TWorld : TBenchHostWorld
{
    int Entity = 0;
    QString Journal;
    // Filled by the callback that makes the entries, in the order of their numbers.
    std::vector<TDebtMove> Moves;
    // Kept from WriteStock so that the isql script queries the very tables that were filled.
    QString CardsTable, MovesTable;
    int Stock = 0, Shipment = 0;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("taxstate.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("НР-"), QString());
        // The stock is written only if the debts were posted; either failure leaves the world
        // unfinished.
        if (!PostDebts() || !WriteStock())
            return;
        // Comes last, when both data sets are complete, and fills Journal, which the hledger
        // benchmark passes to its -f option.
        FinishBudgetBenchWorld(*this, Journal);
    }

    // Sales to buyers (62.01), their payments, deliveries of suppliers (60.01) and payments to them,
    // spread over the pairs and the year, posted into the totals in bulk.
    bool PostDebts()
    {
        TDnStorage* storage = DnDataContext()->Storage();
        const QString kag = TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")).PhysicalTableName();
        const QString dog = TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")).PhysicalTableName();
        const int pairs = DebtPairs();
        // Counterparty p gets the id 8000000 + p and its only contract 9000000 + p, with OWNER_
        // pointing back. The entries below compute these ids from the pair number and need no
        // lookup.
        for (int p = 0; p < pairs; ++p) {
            storage->ExecSQLParams(QStringLiteral("INSERT INTO %1 (ID_, CODE_, DESCR_, ELEMENT_, DEL_) VALUES (?, ?, ?, '1', '0')").arg(kag),
                                   {QVariant(8000000 + p), QVariant(QString::number(p)), QVariant(QStringLiteral("Контрагент ") + QString::number(p))});
            storage->ExecSQLParams(QStringLiteral("INSERT INTO %1 (ID_, OWNER_, CODE_, DESCR_, ELEMENT_, DEL_) VALUES (?, ?, ?, ?, '1', '0')").arg(dog),
                                   {QVariant(9000000 + p), QVariant(8000000 + p), QVariant(QString::number(p)),
                                    QVariant(QStringLiteral("Договор ") + QString::number(p))});
        }
        // Closes the transaction of the references before the bulk posting starts.
        if (storage->InTransaction())
            storage->Commit();
        // The codes carry a leading space, as they are stored in the chart; without it they would
        // be different strings.
        auto acc = [](const char* code) { return AccountIdByCode(QString::fromUtf8(code)); };
        const int buyers = acc(" 62.01"), suppliers = acc(" 60.01"), sales = acc(" 90.01.1"), bank = acc(" 51"), stock = acc(" 10.01");
        // An id of 0 means that the account was not found. Stopping here keeps entries with an
        // empty side out of the totals.
        if (!buyers || !suppliers || !sales || !bank || !stock) {
            Error = QStringLiteral("the chart lacks the settlement accounts");
            return false;
        }
        // The callback fills the fields of entry number i and records the same entry in Moves, so
        // the database and the plain loop hold equal amounts.
        return PostBenchEntries(DebtEntries(), [&](TDnDataSet& set, int i) {
            const int pair = i % pairs;
            const int k = 8000000 + pair, d = 9000000 + pair;
            // Even pairs are buyers and odd ones suppliers. The entries go round all the pairs,
            // and every third round settles: with 2,000 pairs, entry 4001 is pair 1 in round 2, a
            // payment to a supplier.
            const bool buyer = pair % 2 == 0, settle = (i / pairs) % 3 == 2;
            // Together with the credit line this gives four cases: a sale debits 62.01 and credits
            // 90.01.1, a buyer's payment debits 51 and credits 62.01, a delivery debits 10.01 and
            // credits 60.01, a payment to a supplier debits 60.01 and credits 51. Exactly one side
            // is a settlement account each time.
            const int debit = buyer ? (settle ? bank : buyers) : (settle ? suppliers : stock);
            const int credit = buyer ? (settle ? buyers : sales) : (settle ? bank : suppliers);
            // Roubles run from 100 to 1096, and the kopecks are the last two digits of the entry
            // number: entry 1234 gives 337.34.
            const double sum = double(100 + i % 997) + double(i % 100) / 100;
            set.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(QDate(2025, 1, 1).addDays(i % 365)));
            set.SetFieldValue(QStringLiteral("_IDACCDT_"), cds::Value(debit));
            set.SetFieldValue(QStringLiteral("_IDACCCT_"), cds::Value(credit));
            // Counterparty and contract are set only on the side of the settlement account; the
            // bank, sales and stock sides stay without them.
            if (debit == buyers || debit == suppliers) {
                set.SetFieldValue(QStringLiteral("_IDANL1DT_"), cds::Value(k));
                set.SetFieldValue(QStringLiteral("_IDANL2DT_"), cds::Value(d));
            }
            if (credit == buyers || credit == suppliers) {
                set.SetFieldValue(QStringLiteral("_IDANL1CT_"), cds::Value(k));
                set.SetFieldValue(QStringLiteral("_IDANL2CT_"), cds::Value(d));
            }
            set.SetFieldValue(QStringLiteral("_VIDUCHDT_"), cds::Value(QStringLiteral("БУ")));
            set.SetFieldValue(QStringLiteral("_VIDUCHCT_"), cds::Value(QStringLiteral("БУ")));
            set.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(sum));
            set.SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(QString::number(i)));
            set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Расчеты")));
            set.SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(Entity));
            // Rounding is needed because a product such as 337.34 * 100 may come out just below
            // the whole number, and a plain cast would then lose a kopeck.
            const qint64 kopecks = qRound64(sum * 100);
            Moves.push_back({pair, debit == buyers || debit == suppliers ? kopecks : -kopecks});
        }, Error);
    }

    // The materials, one card each on " 10.01", and their turnovers over the year: receipts,
    // disposals, internal moves and receipts from a principal.
    bool WriteStock()
    {
        TDnStorage* storage = DnDataContext()->Storage();
        const QString items = TDnDataSet(nullptr, QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ")).PhysicalTableName();
        CardsTable = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ")).PhysicalTableName();
        MovesTable = TDnDataSet(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ")).PhysicalTableName();
        Stock = AccountIdByCode(QStringLiteral(" 10.01"));
        Shipment = AccountIdByCode(QStringLiteral(" 10.07"));
        const int principal = AccountIdByCode(QStringLiteral(" 76.02")), production = AccountIdByCode(QStringLiteral(" 20"));
        const int n = StockItems(), count = StockTurnovers();
        for (int i = 0; i < n; ++i) {
            storage->ExecSQLParams(QStringLiteral("INSERT INTO %1 (ID_, CODE_, DESCR_, ELEMENT_, DEL_) VALUES (?, ?, ?, '1', '0')").arg(items),
                                   {QVariant(7000000 + i), QVariant(QString::number(i)), QVariant(QStringLiteral("Материал ") + QString::number(i))});
            // The card holds the balance before any turnover: a quantity from 10 to 16 and a cost
            // from 100 to 149. Its id, 7500000 + i, is what the turnovers point to in CONNECT_.
            storage->ExecSQLParams(QStringLiteral("INSERT INTO %1 (ID_, IDNOM_, IDACC_, IDURL_, BCOL_, BSNUSEB_) VALUES (?, ?, ?, ?, ?, ?)").arg(CardsTable),
                                   {QVariant(7500000 + i), QVariant(7000000 + i), QVariant(Stock), QVariant(Entity), QVariant(10 + i % 7),
                                    QVariant(100.0 + i % 50)});
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, DOCDATE_, DEBCOL_, CREDCOL_, SNUSEB_, SNUEDSEB_, ISCREDIT_, ISVNPER_, "
                                              "IDACCKS_, DOCNUM_, IDDOC_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(MovesTable);
        for (int i = 0; i < count; ++i) {
            // The kind cycles with the turnover number and the card with the item count. As the
            // default 5,000 items are a multiple of 4, a material then keeps one kind throughout:
            // item 1 has only disposals, item 2 only internal moves.
            const int kind = i % 4;   // receipt, disposal, internal move out, receipt from a principal
            const bool credit = kind == 1 || kind == 2;
            // The cost is always 10 a unit: turnover 7 has quantity 3 and cost 30.
            const double col = 1 + i % 5, cost = col * 10;
            // The date grows with the round i / n. By default there are 40 rounds: round 1 falls
            // on 10 January, round 20 on 2 July, round 39 on 22 December, so half of the turnovers
            // lie in the second half-year. The 64-bit product avoids overflow, std::max avoids a
            // zero divisor when there are fewer turnovers than items, and the remainder keeps
            // extra rounds inside the year. The quantity goes to the debit or credit column, while
            // the cost is positive either way and takes its direction from ISCREDIT_.
            storage->ExecSQLParams(insert, {QVariant(7600000 + i), QVariant(7500000 + i % n), QVariant(QDate(2025, 1, 1).addDays(int(qint64(i / n) * 365 / std::max(1, count / n)) % 365)),
                                            QVariant(credit ? 0.0 : col), QVariant(credit ? col : 0.0), QVariant(cost), QVariant(10.0),
                                            QVariant(QString::fromLatin1(credit ? "1" : "0")), QVariant(QString::fromLatin1(kind == 2 ? "1" : "0")),
                                            QVariant(kind == 0 ? production : kind == 2 ? Shipment : kind == 3 ? principal : production),
                                            QVariant(QString::number(i)), QVariant(6000000 + i)});
            // Commits in portions of 5,000 turnovers to bound the transaction; the rest is
            // committed after the loop.
            if (i % 5000 == 4999 && storage->InTransaction())
                storage->Commit();
        }
        if (storage->InTransaction())
            storage->Commit();
        return true;
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// The common run of both registers: command selects the register, begin the start of the period,
// and setup makes the settings peculiar to one register.
template <typename TSetup>
void RunRegister(benchmark::State& state, int command, const QString& begin, TSetup setup)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR7003RepForm>(
        state, w.Error, [command] { RunTaxRegisterByNumber(nullptr, command, QStringLiteral("Регистр")); }, "rows",
        [&w, begin, setup](TR7003RepForm& form) {
            form.ctDBEditBDate->setText(begin);
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
            // Runs after the period and the entity are set, so a register's own settings come last
            // and can override them.
            setup(form);
        },
        BenchReportRows<TR7003RepForm>);
}

void BM_DebtRegister(benchmark::State& state)
{
    // This register needs no more than the period and the entity, so its setup is empty.
    RunRegister(state, 406, QStringLiteral("01.01.2025"), [](TR7003RepForm&) {});
}

void BM_Hledger_RegisterOfSettlements(benchmark::State& state)
{
    TWorld& w = World();
    // The end date of hledger is exclusive, so 2026-01-01 still takes in 31 December. The account
    // patterns are regular expressions joined by "or", and the caret ties each to the start of the
    // account name.
    RunHledgerOver(state, w.Error,
                   {QStringLiteral("-f"), w.Journal, QStringLiteral("register"), QStringLiteral("-b"), QStringLiteral("2025-01-01"), QStringLiteral("-e"),
                    QStringLiteral("2026-01-01"), QStringLiteral("^60"), QStringLiteral("^62"), QStringLiteral("^66"), QStringLiteral("^67"),
                    QStringLiteral("^76")});
}

void BM_PlainLoop_RunningBalances(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) {
        // Allocated anew in each iteration, so every run starts from zero balances and the
        // allocation is part of the measured time.
        std::vector<qint64> balances(size_t(DebtPairs()), 0);
        qint64 positive = 0;
        for (const TDebtMove& m : w.Moves) {
            qint64& b = balances[size_t(m.Pair)];
            b += m.Kopecks;
            // Counting the positive balances makes the result depend on every intermediate value.
            // Pair 0 with 2,000 pairs starts with +10000, +10600 and -11200 kopecks, so its
            // balance goes 10000, 20600, 9400 and adds 3 to the count.
            positive += b > 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(positive);
    }
    state.counters["rows"] = double(w.Moves.size());
}

void BM_StockMovementRegister(benchmark::State& state)
{
    // The start date must stay equal to the 2025-07-01 written into the isql script below, or the
    // two would split opening balances and movements differently.
    RunRegister(state, 403, QStringLiteral("01.07.2025"), [](TR7003RepForm& form) {
        form.ctComboBoxMPZType->setCurrentIndex(0);
        form.ctComboBoxRepType->setCurrentIndex(0);
    });
}

void BM_Isql_StockMovement(benchmark::State& state)
{
    TWorld& w = World();
    // The opening balance per item (the cards' start values and the turnovers before the period that
    // count) and the movement rows of the period, in item and date order.
    const QString cards = QStringLiteral("FROM %1 c JOIN %2 t ON t.CONNECT_ = c.ID_ WHERE c.IDACC_ = %3 AND c.IDURL_ = %4 ")
                              .arg(w.CardsTable, w.MovesTable)
                              .arg(w.Stock)
                              .arg(w.Entity);
    // The cards' start values are summed in a statement of their own: joined to the turnovers, a
    // card with 20 of them would count 20 times. The second statement adds the turnovers before
    // July, negating the cost of credits, and takes internal moves only against the Shipment
    // account. The third lists the movements of the period.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT c.IDNOM_, SUM(c.BCOL_), SUM(c.BSNUSEB_) FROM %1 c WHERE c.IDACC_ = %2 AND c.IDURL_ = %3 GROUP BY c.IDNOM_;\n")
                        .arg(w.CardsTable)
                        .arg(w.Stock)
                        .arg(w.Entity)
                    + QStringLiteral("SELECT c.IDNOM_, SUM(t.DEBCOL_ - t.CREDCOL_), SUM(CASE WHEN t.ISCREDIT_ = '1' THEN -t.SNUSEB_ ELSE t.SNUSEB_ END) ")
                    + cards + QStringLiteral("AND t.DOCDATE_ < '2025-07-01' AND (t.ISVNPER_ <> '1' OR t.IDACCKS_ = %1) GROUP BY c.IDNOM_;\n").arg(w.Shipment)
                    + QStringLiteral("SELECT c.IDNOM_, t.DOCDATE_, t.DEBCOL_, t.CREDCOL_, t.SNUSEB_, t.SNUEDSEB_, t.ISCREDIT_, t.ISVNPER_, t.IDACCKS_, t.DOCNUM_, t.IDDOC_ ")
                    + cards + QStringLiteral("AND t.DOCDATE_ >= '2025-07-01' AND t.DOCDATE_ <= '2025-12-31' ORDER BY c.IDNOM_, t.DOCDATE_;"));
}

BENCHMARK(BM_DebtRegister)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Hledger_RegisterOfSettlements)->Unit(benchmark::kMillisecond)->Iterations(1);
// Three iterations, against one for the others, since a pass over the moves in memory is short and
// a single timing would be noisy.
BENCHMARK(BM_PlainLoop_RunningBalances)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockMovementRegister)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_StockMovement)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bTaxStateRegisters

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The debt register is set against two baselines, the stock register against one. The
        // strings must match the names of the benchmark functions above.
        r.PrintRatio("BM_DebtRegister", "BM_Hledger_RegisterOfSettlements", "hledger register of the settlement accounts");
        r.PrintRatio("BM_DebtRegister", "BM_PlainLoop_RunningBalances", "a plain pass computing the running balances in memory");
        r.PrintRatio("BM_StockMovementRegister", "BM_Isql_StockMovement", "isql-fb computing the opening balances and movement rows");
    });
}
