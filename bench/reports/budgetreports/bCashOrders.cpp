// The cash-order journal on embedded Firebird over DN_BENCH_CASH_ORDERS (20,000) posted receipt and
// expense cash orders of 2025, side by side in one run: the form's whole run up to the report table
// (no sheet is built) against isql-fb selecting the same posted orders with their headers, ordered by
// date and number, through one prepared statement.

#include "bench/reports/budgetreports/bBudgetBench.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "reports/budgetreports/uR2041RepForm.h"
#include "reports/stockreports/uJournalRecords.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace bCashOrders {

int Orders()
{
    return BenchSize("DN_BENCH_CASH_ORDERS", 20000);
}

struct TWorld : TBenchHostWorld
{
    int Entity = 0, Journal = 0, Receipt = 0, Expense = 0;
    QString JournalTable, ReceiptTable, ExpenseTable;
    QString Ledger;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("cash.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("КО-"), QString());
        Journal = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QStringLiteral("ЖУРНАЛ.КАССА"));
        Receipt = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        Expense = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        if (!Entity || !Journal || !Receipt || !Expense) {
            Error = QStringLiteral("the catalogues are not there");
            return;
        }
        JournalTable = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName();
        ReceiptTable = TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).PhysicalTableName();
        ExpenseTable = TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).PhysicalTableName();
        TDnStorage* storage = DnDataContext()->Storage();
        const QString record = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, IDCODE_, DOCDATE_, DOCTIME_, DOCNUM_, DOCSUM_, DOCNDS_, "
                                              "ISVTCNDS_, ISPOST_, DEL_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, '1', '1', '0')")
                                   .arg(JournalTable);
        const QString header = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, OTKOGO_) VALUES (?, ?, ?)");
        const int n = Orders();
        for (int i = 0; i < n; ++i) {
            const bool receipt = i % 2 == 0;
            const int id = 7000000 + i;
            const QDate date = QDate(2025, 1, 1).addDays((i / 2) % 365);
            storage->ExecSQLParams(record, {QVariant(id), QVariant(Journal), QVariant(Entity), QVariant(receipt ? Receipt : Expense),
                                            QVariant(date), QVariant(QStringLiteral("10:00:00")), QVariant(QString::number(i / 2 + 1)),
                                            QVariant(100.0 + i % 997)});
            storage->ExecSQLParams(header.arg(receipt ? ReceiptTable : ExpenseTable),
                                   {QVariant(id), QVariant(id), QVariant(QStringLiteral("Подотчетное лицо %1").arg(i % 50))});
            if (i % 5000 == 4999 && storage->InTransaction())
                storage->Commit();
        }
        if (storage->InTransaction())
            storage->Commit();
        FinishBudgetBenchWorld(*this, Ledger);
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

void BM_CashOrderJournal(benchmark::State& state)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR2041RepForm>(
        state, w.Error, [] { RunReportByNumber(nullptr, 401, 0, false); }, "rows",
        [&w](TR2041RepForm& form) {
            form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
            form.ctRefChoiceFrameAcc->TakeFoundElement(0);
            form.ctDBCheckBoxIsNoTime->setChecked(true);
        },
        BenchReportRows<TR2041RepForm>);
}

void BM_Isql_PostedOrdersWithHeaders(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    auto part = [&w](const QString& headers, int kind) {
        return QStringLiteral("SELECT j.ID_, j.DOCDATE_, j.DOCNUM_, j.DOCSUM_, j.DOCNDS_, j.ISVTCNDS_, h.OTKOGO_ FROM %1 j JOIN %2 h "
                              "ON h.CONNECT_ = j.ID_ WHERE j.CONNECT_ = %3 AND j.IDCODE_ = %4 AND j.IDURL_ = %5 AND j.ISPOST_ = '1' "
                              "AND j.DEL_ <> '1' AND j.DOCDATE_ >= '2025-01-01' AND j.DOCDATE_ <= '2025-12-31'")
            .arg(w.JournalTable, headers)
            .arg(w.Journal)
            .arg(kind)
            .arg(w.Entity);
    };
    RunIsqlOver(state, *w.Host, w.Error,
                part(w.ReceiptTable, w.Receipt) + QStringLiteral(" UNION ALL ") + part(w.ExpenseTable, w.Expense) + QStringLiteral(" ORDER BY 2, 3;"));
}

BENCHMARK(BM_CashOrderJournal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_PostedOrdersWithHeaders)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bCashOrders

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_CashOrderJournal", "BM_Isql_PostedOrdersWithHeaders", "isql-fb selecting the same posted orders with their headers");
    });
}
