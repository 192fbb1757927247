// The cash-order journal and the payment-order register on embedded Firebird, side by side in one run:
// - over DN_BENCH_CASH_ORDERS (20,000) posted receipt and expense cash orders of 2025, the form's
//   whole run up to the report table (no sheet is built) against isql-fb selecting the same posted
//   orders with their headers, ordered by date and number, through one prepared statement;
// - over as many payment orders of three lines each on two КОСГУ codes, the register with
//   "Выводить данные по КЭК" against isql-fb grouping the lines by order and code.

#include "bench/reports/budgetreports/bBudgetBench.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "reports/budgetreports/uR2041RepForm.h"
#include "reports/budgetreports/uR2042RepForm.h"
#include "reports/stockreports/uJournalRecords.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace bCashOrders {

// Builds one database of posted cash orders and payment orders, then times two report forms over
// it, each next to a plain SQL statement that isql-fb runs over the same rows. The constructor of
// TWorld writes the cash orders, calls WritePayments for the payment orders and finishes by
// registering the reports, so the forms can be opened by command number. The benchmarks reach that
// world through World() and take from it the ids and table names which their filters need. Each
// form and its SQL partner must keep the same period, entity and other conditions, or the ratios
// printed by main compare different work.
int Orders()
{
    // Receipts and expenses together make up this number, 10,000 of each by default; the payment
    // orders are written in the same number again.
    return BenchSize("DN_BENCH_CASH_ORDERS", 20000);
}

// Holds the catalogue ids and physical table names that the inserts and the isql statements are
// both built from. An id of 0 means that the entry was not found.
struct TWorld : TBenchHostWorld
{
    // Journal is the catalogue id of the cash journal, not a path; the path of the exported
    // entries goes to Ledger.
    int Entity = 0, Journal = 0, Receipt = 0, Expense = 0;
    QString JournalTable, ReceiptTable, ExpenseTable;
    QString Ledger;
    int Account = 0, PaymentJournal = 0, Payment = 0, Code1 = 0, Code2 = 0;
    QString PaymentTable, PaymentLines;

    // Needs Entity and JournalTable to be set already, since its rows refer to both. A failure is
    // reported through Error only.
    void WritePayments(TDnStorage& storage, int n);

    TWorld()
    {
        if (!OpenHost(QStringLiteral("cash.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("КО-"), QString());
        Journal = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QStringLiteral("ЖУРНАЛ.КАССА"));
        Receipt = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        Expense = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР"));
        // Checked before the first insert, because these ids go into each journal record and later
        // into the WHERE conditions.
        if (!Entity || !Journal || !Receipt || !Expense) {
            Error = QStringLiteral("the catalogues are not there");
            return;
        }
        JournalTable = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName();
        ReceiptTable = TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.ПРИХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).PhysicalTableName();
        ExpenseTable = TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.РАСХОДНЫЙ_КАССОВЫЙ_ОРДЕР")).PhysicalTableName();
        TDnStorage* storage = DnDataContext()->Storage();
        // CONNECT_ holds the journal's id in this table, but the record's own id in the header
        // tables. The joins of the isql statements rest on that difference.
        const QString record = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, IDCODE_, DOCDATE_, DOCTIME_, DOCNUM_, DOCSUM_, DOCNDS_, "
                                              "ISVTCNDS_, ISPOST_, DEL_) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, '1', '1', '0')")
                                   .arg(JournalTable);
        // The table name stays open here, as receipts and expenses keep their headers in different
        // tables; arg() returns a new string, so the template can be filled again for each order.
        const QString header = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, OTKOGO_) VALUES (?, ?, ?)");
        const int n = Orders();
        for (int i = 0; i < n; ++i) {
            // Even numbers are receipts and odd ones expenses, and each pair shares its date and
            // document number: i = 0 and 1 are both number 1 on 1 January, i = 730 and 731 both
            // number 366 on 1 January again. The remainder by 365 keeps the dates inside 2025.
            const bool receipt = i % 2 == 0;
            // Payment orders go into the same journal table with ids from 8000000, so the two
            // ranges stay apart only up to 1,000,000 orders.
            const int id = 7000000 + i;
            const QDate date = QDate(2025, 1, 1).addDays((i / 2) % 365);
            storage->ExecSQLParams(record, {QVariant(id), QVariant(Journal), QVariant(Entity), QVariant(receipt ? Receipt : Expense),
                                            QVariant(date), QVariant(QStringLiteral("10:00:00")), QVariant(QString::number(i / 2 + 1)),
                                            QVariant(100.0 + i % 997)});
            storage->ExecSQLParams(header.arg(receipt ? ReceiptTable : ExpenseTable),
                                   {QVariant(id), QVariant(id), QVariant(QStringLiteral("Подотчетное лицо %1").arg(i % 50))});
            // Commits in batches keep a single transaction from growing with the whole load. With
            // 12,000 orders this fires after 5,000 and 10,000, and the commit after the loop takes
            // the last 2,000.
            if (i % 5000 == 4999 && storage->InTransaction())
                storage->Commit();
        }
        if (storage->InTransaction())
            storage->Commit();
        WritePayments(*storage, n);
        // Needed even though no hledger run is made here: it also registers the report forms and
        // sets the template hook.
        FinishBudgetBenchWorld(*this, Ledger);
    }
};

// Each order gets one journal record, one header and three lines. The header and the lines point
// to the journal record through CONNECT_.
void TWorld::WritePayments(TDnStorage& storage, int n)
{
    Account = Host->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), {{QStringLiteral("DESCR_"), QStringLiteral("Лицевой счет")},
                                                                          {QStringLiteral("OWNER_"), Entity}});
    Code1 = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QStringLiteral("225")}});
    Code2 = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QStringLiteral("226")}});
    PaymentJournal = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛЫ"), QStringLiteral("ЖУРНАЛ.ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ"));
    Payment = CatalogueIdByKind(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    if (!Account || !Code1 || !Code2 || !PaymentJournal || !Payment) {
        Error = QStringLiteral("the payment books are not there");
        return;
    }
    PaymentTable = TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")).PhysicalTableName();
    PaymentLines = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ")).PhysicalTableName();
    const QString record = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, IDCODE_, DOCDATE_, DOCTIME_, DOCNUM_, DOCSUM_, ISPOST_, DEL_) "
                                          "VALUES (?, ?, ?, ?, ?, '10:00:00', ?, ?, '1', '0')")
                               .arg(JournalTable);
    // IDLS_ ties the order to the account created above, which both the form and the isql
    // statement filter by.
    const QString header = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDLS_, NAZNPL01_) VALUES (?, ?, ?, ?)").arg(PaymentTable);
    const QString line = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, NPP_, SUM_, IDACCDS_, IDANL2BS_) VALUES (?, ?, ?, ?, 0, ?)").arg(PaymentLines);
    for (int i = 0; i < n; ++i) {
        const int id = 8000000 + i;
        storage.ExecSQLParams(record, {QVariant(id), QVariant(PaymentJournal), QVariant(Entity), QVariant(Payment),
                                       QVariant(QDate(2025, 1, 1).addDays(i % 365)), QVariant(QString::number(i + 1)), QVariant(600.0)});
        storage.ExecSQLParams(header, {QVariant(id), QVariant(id), QVariant(Account), QVariant(QStringLiteral("Оплата по счету"))});
        // Three lines of 200 add up to the 600 of the journal record. The first two carry Code1
        // and the third Code2, so grouping an order by code gives 400 and 200. Line ids step by
        // three per order: order 1 takes 9000003 to 9000005.
        for (int k = 0; k < 3; ++k)
            storage.ExecSQLParams(line, {QVariant(9000000 + 3 * i + k), QVariant(id), QVariant(k + 1), QVariant(200.0),
                                         QVariant(k == 2 ? Code2 : Code1)});
        if (i % 5000 == 4999 && storage.InTransaction())
            storage.Commit();
    }
    if (storage.InTransaction())
        storage.Commit();
}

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
            // No account is picked, and the isql statement has no account condition either.
            form.ctRefChoiceFrameAcc->TakeFoundElement(0);
            form.ctDBCheckBoxIsNoTime->setChecked(true);
        },
        BenchReportRows<TR2041RepForm>);
}

void BM_Isql_PostedOrdersWithHeaders(benchmark::State& state)
{
    TWorld& w = World();
    // Must come before the statement is built: after a failed load the ids and table names may
    // still be zero or empty.
    if (BenchWorldFailed(state, w.Error))
        return;
    // Builds the SELECT for one kind of order. It leaves out the closing semicolon, so that two
    // parts can be joined into one statement.
    auto part = [&w](const QString& headers, int kind) {
        return QStringLiteral("SELECT j.ID_, j.DOCDATE_, j.DOCNUM_, j.DOCSUM_, j.DOCNDS_, j.ISVTCNDS_, h.OTKOGO_ FROM %1 j JOIN %2 h "
                              "ON h.CONNECT_ = j.ID_ WHERE j.CONNECT_ = %3 AND j.IDCODE_ = %4 AND j.IDURL_ = %5 AND j.ISPOST_ = '1' "
                              "AND j.DEL_ <> '1' AND j.DOCDATE_ >= '2025-01-01' AND j.DOCDATE_ <= '2025-12-31'")
            .arg(w.JournalTable, headers)
            .arg(w.Journal)
            .arg(kind)
            .arg(w.Entity);
    };
    // UNION ALL skips the search for duplicates, which can't occur as each order has its own id.
    // ORDER BY 2, 3 sorts the joined result by column position, date and then number.
    RunIsqlOver(state, *w.Host, w.Error,
                part(w.ReceiptTable, w.Receipt) + QStringLiteral(" UNION ALL ") + part(w.ExpenseTable, w.Expense) + QStringLiteral(" ORDER BY 2, 3;"));
}

void BM_PaymentOrderRegisterByCode(benchmark::State& state)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR2042RepForm>(
        state, w.Error, [] { RunReportByNumber(nullptr, 1409, 0, false); }, "rows",
        [&w](TR2042RepForm& form) {
            form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
            // The same account as the IDLS_ condition of the isql statement.
            form.ctRefChoiceFrameLS->TakeFoundElement(w.Account);
            form.ctDBCheckBoxIsKek->setChecked(true);
            form.IdleStep();
        },
        BenchReportRows<TR2042RepForm>);
}

void BM_Isql_LinesByOrderAndCode(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    // Returns two rows per order, one for each code, so 20,000 orders give 40,000 rows out of
    // 60,000 lines.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT j.ID_, l.IDANL2BS_, SUM(l.SUM_) FROM %1 j JOIN %2 h ON h.CONNECT_ = j.ID_ JOIN %3 l ON l.CONNECT_ = j.ID_ "
                               "WHERE j.CONNECT_ = %4 AND j.IDCODE_ = %5 AND j.IDURL_ = %6 AND h.IDLS_ = %7 AND j.ISPOST_ = '1' AND j.DEL_ <> '1' "
                               "AND j.DOCDATE_ >= '2025-01-01' AND j.DOCDATE_ <= '2025-12-31' GROUP BY j.ID_, l.IDANL2BS_;")
                    .arg(w.JournalTable, w.PaymentTable, w.PaymentLines)
                    .arg(w.PaymentJournal)
                    .arg(w.Payment)
                    .arg(w.Entity)
                    .arg(w.Account));
}

// A fixed count of one stops the library from choosing its own number of repeats, so each time is
// that of a single whole run.
BENCHMARK(BM_CashOrderJournal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_PostedOrdersWithHeaders)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaymentOrderRegisterByCode)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_LinesByOrderAndCode)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bCashOrders

int main(int argc, char** argv)
{
    // The strings repeat the names of the benchmark functions, so renaming a function means
    // changing its string here too.
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_CashOrderJournal", "BM_Isql_PostedOrdersWithHeaders", "isql-fb selecting the same posted orders with their headers");
        r.PrintRatio("BM_PaymentOrderRegisterByCode", "BM_Isql_LinesByOrderAndCode", "isql-fb grouping the lines by order and КОСГУ");
    });
}
