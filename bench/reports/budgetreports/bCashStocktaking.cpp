// The stocktaking of cash on embedded Firebird over a year (2025) of DN_BENCH_CASH_ENTRIES (100,000)
// entries of one cash account kept in currencies too (every fourth entry in dollars), posted into the
// totals; side by side in one run:
// - the cash act on 31.12.2025 and the list of cash per currency at that date, each the form's whole
//   run up to its report table (no sheet is built);
// - `hledger balance` of the same account at the same date over the exported journal.

#include "bench/reports/budgetreports/bBudgetBench.h"

#include "core/data/uDnDataSet.h"
#include "reports/stockreports/uR2068RepForm.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace bCashStocktaking {

int Entries()
{
    return BenchSize("DN_BENCH_CASH_ENTRIES", 100000);
}

const QString kCash = QStringLiteral("50.9");

struct TWorld : TBudgetBenchWorld
{
    int Entity = 0, Cash = 0, Dollar = 0;
    QString Ledger;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("cashstock.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("КС-"), QString());
        Dollar = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), {{QStringLiteral("DESCR_"), QStringLiteral("Доллар США")},
                                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        Cash = ChartAccount(kCash, {});
        const int other = ChartAccount(QStringLiteral("71.9"), {});
        if (!Entity || !Dollar || !Cash || !other) {
            Error = QStringLiteral("the books are not there");
            return;
        }
        // The cash account keeps currency amounts as well.
        TDnDataSet* chart = Host->ChartOfAccounts()->MainDataSet;
        if (!chart->LocateRecord(QStringLiteral("_ID_"), cds::Value(Cash), false, cds::LocateDefault)) {
            Error = QStringLiteral("the cash account is not in the chart");
            return;
        }
        chart->Edit();
        chart->SetFieldValue(QStringLiteral("_VALUTA_"), cds::Value(QStringLiteral("1")));
        chart->Post();
        chart->ApplyUpdates(false);
        Host->RefreshChartOfAccounts();

        const QString insert = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCTIME_, DOCNUM_, IDACCDT_, IDACCCT_, "
                                              "SUM_, COL_, IDCUR_, SUMCUR_, VIDUCHDT_, VIDUCHCT_, ISPOST_, DESCR_) "
                                              "VALUES (?, ?, ?, ?, '10:00:00', ?, ?, ?, ?, 0, ?, ?, 'БУ', 'БУ', '1', ?)")
                                   .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName());
        Error = WriteRowsAndPostEntries(insert, Entries(), [this, other](int i) {
            const QDate date = QDate(2025, 1, 1).addDays(i % 365);
            // Two receipts for every issue, so that the balance grows through the year.
            const bool in = i % 3 != 2;
            const bool dollars = i % 4 == 0;
            const double sum = 100 + i % 997;
            return QVariantList{QVariant(i + 1), QVariant(8000000 + i), QVariant(Entity), QVariant(date), QVariant(QStringLiteral("КС-%1").arg(i)),
                                QVariant(in ? Cash : other), QVariant(in ? other : Cash), QVariant(sum), QVariant(dollars ? Dollar : 0),
                                QVariant(dollars ? sum / 80 : 0.0), QVariant(QStringLiteral("Касса"))};
        }, Entity);
        if (!Error.isEmpty())
            return;
        FinishBudgetBenchWorld(*this, Ledger);
        RegisterStockReports();
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// The form of a stocktaking command on 31.12.2025 over the cash account.
void Stocktaking(benchmark::State& state, int command)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR2068RepForm>(
        state, w.Error, [command] { RunReportByNumber(nullptr, command, 0, false); }, "rows",
        [&w](TR2068RepForm& form) {
            form.ctDBEditBDate->setText(QStringLiteral("31.12.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
            form.ctRefChoiceFrameAcc->TakeFoundElement(w.Cash);
            form.IdleStep();
        },
        BenchReportRows<TR2068RepForm>);
}

void BM_CashAct(benchmark::State& state)
{
    Stocktaking(state, 1414);
}

void BM_CashByCurrency(benchmark::State& state)
{
    Stocktaking(state, 1417);
}

void BM_Hledger_CashBalance(benchmark::State& state)
{
    TWorld& w = World();
    RunHledgerOver(state, w.Error,
                   {QStringLiteral("-f"), w.Ledger, QStringLiteral("balance"), QStringLiteral("^") + kCash + QStringLiteral("$"),
                    QStringLiteral("-e"), QStringLiteral("2026-01-01")});
}

BENCHMARK(BM_CashAct)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CashByCurrency)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Hledger_CashBalance)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bCashStocktaking

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_CashAct", "BM_Hledger_CashBalance", "hledger balance of the cash account at the date");
        r.PrintRatio("BM_CashByCurrency", "BM_Hledger_CashBalance", "hledger balance of the cash account at the date");
    });
}
