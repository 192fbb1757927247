// The payment analysis of sales on embedded Firebird over DN_BENCH_PAYMENT_DOCUMENTS (20,000) sales
// documents of five rows each (100,000 rows) of 500 customers under 1,000 contracts in the sectors
// "Софт" and "1С8", half of them before the period (February 2025), and the entries of the
// customers' account " 62.01": a sale of each contract in January and a payment in February; side
// by side in one run:
// - the form's whole run up to its report table (every breakdown, every activity kind; no sheet);
// - a plain loop in memory spreading the same balances and payments over the same rows (the raw
//   limit: no storage, no totals).

#include "bench/reports/budgetreports/bBudgetBench.h"
#include "bench/uBenchTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "reports/budgetreports/uR9999RepForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QCheckBox>
#include <QLineEdit>

#include <map>
#include <tuple>

#include <benchmark/benchmark.h>

namespace bPaymentAnalysis {

int Documents()
{
    return BenchSize("DN_BENCH_PAYMENT_DOCUMENTS", 20000);
}

// The counts hang together: there are two contracts to a customer, so contracts 3 and 503 both
// belong to customer 3. kRows has to stay at 10 or below, because row ids are built as the
// document id times ten plus the row number.
constexpr int kRows = 5, kCustomers = 500, kContracts = 1000, kEmployees = 20, kItems = 60;

// The in-memory copy of one sales document. The constructor fills it from the same values it
// inserts into the database, so the plain loop and the form work on equal amounts.
struct TSale
{
    int Customer, Contract, Sector;
    double Total;
    bool Opening;   // an unposted sale before the period
    bool InPeriod;
    QList<std::tuple<int, int, double>> Rows;   // item, employee, sum
};

struct TWorld : TBudgetBenchWorld
{
    int Entity = 0;
    QList<TSale> Sales;
    // Keyed by the ids of customer and contract, the same pair a TSale carries, so that balances
    // and documents can be joined without the database.
    std::map<std::pair<int, int>, std::pair<double, double>> Balances;   // opening, payments
    QHash<int, int> Kinds;                                               // item -> activity kind

    // Builds the database and its mirror in memory in one pass: references first, since documents
    // need their ids, then accounts, documents, entries and finally the posting. A failed step
    // returns at once, and the benchmarks pass Error on to their checks.
    TWorld()
    {
        if (!OpenHost(QStringLiteral("payments.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("АО-"), QString());
        const QList<int> sectors = Rows(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), 2, [](int i) {
            return QVariantMap{{QStringLiteral("DESCR_"), i == 0 ? QStringLiteral("Софт") : QStringLiteral("1С8")}};
        });
        const QList<int> employees = Rows(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), kEmployees, [](int i) {
            return QVariantMap{{QStringLiteral("DESCR_"), QStringLiteral("Сотрудник %1").arg(i)}};
        });
        // The size of employees is checked only further down, so the lookup uses value(), which
        // gives 0 for a missing index where operator[] would go out of bounds.
        const QList<int> customers = Rows(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), kCustomers, [&employees](int i) {
            return QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("К%1").arg(i)}, {QStringLiteral("DESCR_"), QStringLiteral("Покупатель %1").arg(i)},
                               {QStringLiteral("IDOKAG_"), employees.value(i % kEmployees)}};
        });
        const QList<int> contracts = Rows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), kContracts, [](int i) {
            return QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("Д%1").arg(i)}, {QStringLiteral("DESCR_"), QStringLiteral("Договор %1").arg(i)}};
        });
        const QList<int> items = Rows(QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), kItems, [](int i) {
            return QVariantMap{{QStringLiteral("DESCR_"), QStringLiteral("Товар %1").arg(i)}, {QStringLiteral("VIDDEYAT_"), i % 6}};
        });
        // The loops below index these lists with remainders of the constants and do no bounds
        // checks of their own, so a short list has to stop the setup here.
        if (sectors.size() != 2 || employees.size() != kEmployees || customers.size() != kCustomers || contracts.size() != kContracts
            || items.size() != kItems) {
            Error = QStringLiteral("the books are not there");
            return;
        }
        for (int i = 0; i < kItems; ++i)
            Kinds.insert(items[i], i % 6);
        TDnDataSet* chart = Host->ChartOfAccounts()->MainDataSet;
        int account = 0;
        // An account already in the chart is reused. Otherwise ChartAccount is given the customer
        // and contract references, in the order in which the entries below fill the first and
        // second analytics.
        if (chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(TR9999RepForm::CustomerAccountCode), true, cds::LocateDefault))
            account = RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
        else
            account = ChartAccount(TR9999RepForm::CustomerAccountCode, {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ")});
        const int other = ChartAccount(QStringLiteral("90.97"), {});
        int kind = 0;
        // The null test has to come before LocateRecord. If the data set or the record is missing,
        // kind stays 0 and the check below ends the setup.
        if (TDnDataSet* kinds = DnDataContext()->CachedDataSet(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"));
            kinds && kinds->LocateRecord(QStringLiteral("_KIND_"), cds::Value(TR9999RepForm::SalesKind), true, cds::LocateDefault))
            kind = RefIdOf(kinds->GetFieldValue(QStringLiteral("_ID_")));
        if (account == 0 || other == 0 || kind == 0) {
            Error = QStringLiteral("the account or the kind is not there");
            return;
        }

        TDnStorage* storage = DnDataContext()->Storage();
        // The temporary data sets here serve only to turn logical names into physical table names.
        // The values are bound by position, so the column list and the parameter lists in the loop
        // must change together.
        const QString journal = QStringLiteral("INSERT INTO %1 (ID_, IDCODE_, DOCDATE_, DOCNUM_, ISPOST_, IDURL_, IDUA_, DOCSUM_, DEL_) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '0')")
                                    .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName());
        const QString header = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDKAG_, IDDOG_) VALUES (?, ?, ?, ?)")
                                   .arg(TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.") + TR9999RepForm::SalesKind).PhysicalTableName());
        const QString row = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDNOM_, IDLK_, SUM_) VALUES (?, ?, ?, ?, ?)")
                                .arg(TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + TR9999RepForm::SalesKind).PhysicalTableName());
        const int n = Documents();
        for (int i = 0; i < n; ++i) {
            // One id ties the three tables together: it is the journal's ID_, the header's ID_ and
            // CONNECT_, and the CONNECT_ of the rows. Row 4 of document 7000003 gets the id
            // 70000034.
            const int id = 7000000 + i;
            TSale s;
            // Document 1503 gets contract index 503, customer index 3 and sector index 1. The
            // customer is derived from the contract index, which gives the same pairs as the
            // entries below. As kContracts is a multiple of 4, the documents of one contract also
            // share their period and posting state.
            s.Contract = contracts[i % kContracts];
            s.Customer = customers[(i % kContracts) % kCustomers];
            s.Sector = sectors[(i % kContracts) % 2];
            s.InPeriod = i % 2 == 0;
            // The remainders keep the day inside its month, with 28 days for February 2025:
            // document 30 falls on 3 February and document 31 on 1 January.
            const QDate date = s.InPeriod ? QDate(2025, 2, 1 + i % 28) : QDate(2025, 1, 1 + i % 31);
            // Of every four documents, numbers 0 and 2 are posted sales of the period, 1 is an
            // unposted January sale and 3 a posted January sale. Only number 1 is marked Opening.
            const bool posted = s.InPeriod || i % 4 != 1;
            s.Opening = !s.InPeriod && !posted;
            s.Total = 0;
            for (int r = 0; r < kRows; ++r) {
                // Sums are whole numbers from 100 to 999, so a document's total is never zero and
                // can be divided by. Document 130, row 2: 910 + 26 = 936, remainder 36, sum 136.
                const double sum = 100 + (i * 7 + r * 13) % 900;
                // The first row of a document carries no employee (0), which gives the employee
                // breakdown an empty value to group as well.
                const int employee = r == 0 ? 0 : employees[(i + r) % kEmployees];
                s.Rows.append({items[(i + r) % kItems], employee, sum});
                s.Total += sum;
                storage->ExecSQLParams(row, {QVariant(id * 10 + r), QVariant(id), QVariant(items[(i + r) % kItems]), QVariant(employee), QVariant(sum)});
            }
            // The journal record is written after the rows because its DOCSUM_ is the total added
            // up in the row loop.
            storage->ExecSQLParams(journal, {QVariant(id), QVariant(kind), QVariant(date), QVariant(QStringLiteral("В-%1").arg(i)),
                                             QVariant(posted ? QStringLiteral("1") : QStringLiteral("0")), QVariant(Entity), QVariant(s.Sector),
                                             QVariant(s.Total)});
            storage->ExecSQLParams(header, {QVariant(id), QVariant(id), QVariant(s.Customer), QVariant(s.Contract)});
            Sales << s;
            // Committing after every 2,000 documents bounds the size of a transaction. The
            // remainder is committed together with the entries after the next loop.
            if (i % 2000 == 1999 && storage->InTransaction())
                storage->Commit();
        }
        // A sale of each contract in January and a payment of it in February.
        const QString entry = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, IDUA_, DOCDATE_, DOCTIME_, DOCNUM_, IDACCDT_, IDACCCT_, "
                                             "IDANL1DT_, IDANL2DT_, IDANL1CT_, IDANL2CT_, SUM_, COL_, VIDUCHDT_, VIDUCHCT_, ISPOST_, DESCR_) "
                                             "VALUES (?, ?, ?, ?, ?, '10:00:00', ?, ?, ?, ?, ?, ?, ?, ?, 0, 'БУ', 'БУ', '1', 'Проводка')")
                                  .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName());
        // Each contract takes two neighbouring ids, the even one for the sale and the odd one for
        // the payment: contract 3 gets 9000006 and 9000007.
        for (int c = 0; c < kContracts; ++c) {
            const int customer = customers[c % kCustomers], contract = contracts[c], sector = sectors[c % 2];
            // Sales run from 1000 to 1499 and payments from 300 to 499, so each contract still
            // owes something at the end of February. Contract 700 has a sale of 1200, a payment of
            // 400 and 800 left.
            const double sale = 1000 + c % 500, paid = 300 + c % 200;
            const QVariant none(0);
            // The sale debits the customers' account, so customer and contract go into the debit
            // analytics. The payment below credits it and fills the credit analytics instead.
            storage->ExecSQLParams(entry, {QVariant(9000000 + 2 * c), QVariant(9000000 + 2 * c), QVariant(Entity), QVariant(sector), QVariant(QDate(2025, 1, 20)),
                                           QVariant(QStringLiteral("Р")), QVariant(account), QVariant(other), QVariant(customer), QVariant(contract), none, none,
                                           QVariant(sale)});
            storage->ExecSQLParams(entry, {QVariant(9000001 + 2 * c), QVariant(9000001 + 2 * c), QVariant(Entity), QVariant(sector), QVariant(QDate(2025, 2, 10)),
                                           QVariant(QStringLiteral("О")), QVariant(other), QVariant(account), none, none, QVariant(customer), QVariant(contract),
                                           QVariant(paid)});
            // The plain loop reads its amounts from here, so a change to the booked sums must go
            // through the same two variables.
            Balances[{customer, contract}] = {sale, paid};
        }
        if (storage->InTransaction())
            storage->Commit();
        // The entries were inserted as bare rows, so they are posted for the entity afterwards,
        // once they are committed. An empty string means success.
        Error = PostEntriesInBulk(Entity);
        if (!Error.isEmpty())
            return;
        // The finishing call needs a place for the journal file's path; no benchmark here reads
        // it.
        QString journalFile;
        FinishBudgetBenchWorld(*this, journalFile);
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

void BM_PaymentAnalysis(benchmark::State& state)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR9999RepForm>(
        state, w.Error, [] { RunReportByNumber(nullptr, 9999, 0, false); }, "rows",
        [&w](TR9999RepForm& form) {
            // These dates must match the February dates that mark a sale as InPeriod in the
            // constructor, or the form and the plain loop would cover different sales.
            form.ctDBEditBDate->setText(QStringLiteral("01.02.2025"));
            form.ctDBEditEDate->setText(QStringLiteral("28.02.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
            for (QCheckBox* box : {form.ctDBCheckBoxIsNo, form.ctDBCheckBoxIsProd, form.ctDBCheckBoxIsITS, form.ctDBCheckBoxIsSopr,
                                   form.ctDBCheckBoxIsDC, form.ctDBCheckBoxIsVnedr, form.ctDBCheckBoxIsLK, form.ctDBCheckBoxIsKag,
                                   form.ctDBCheckBoxIsDog, form.ctDBCheckBoxIsNom})
                box->setChecked(true);
            // The idle handler is called directly, after the fields and boxes are set, so that the
            // form takes in the new state without waiting for the event loop.
            form.ApplicationEvents1Idle();
        },
        BenchReportRows<TR9999RepForm>);
}

// The same spreading over the same rows held in memory: each contract's opening balance and payment
// over its documents' rows by share, then the sales of the period and the unposted earlier sales.
void BM_PlainSpreadLoop(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    for (auto _ : state) {
        // The grouping by contract is rebuilt inside the timed loop, so its cost counts as part of
        // the calculation.
        std::map<std::pair<int, int>, QList<int>> byContract;
        for (int i = 0; i < w.Sales.size(); ++i)
            byContract[{w.Sales[i].Customer, w.Sales[i].Contract}] << i;
        std::map<std::tuple<int, int, int, int>, std::array<double, 4>> report;
        // Spreads the amounts over a document's rows by their share in total. A row of 250 in a
        // total of 1000 has the share 0.25: an opening of 1200 and a credit of 400 add 300, 0, 100
        // and a closing balance of 200. A new key starts from four zeros, because the map
        // value-initialises its array.
        const auto add = [&](const TSale& s, double opening, double debit, double credit, double total) {
            for (const auto& [item, employee, sum] : s.Rows) {
                auto& a = report[{s.Customer, s.Contract, employee, item}];
                const double share = sum / total;
                a[0] += opening * share;
                a[1] += debit * share;
                a[2] += credit * share;
                a[3] += (opening + debit - credit) * share;
            }
        };
        // The total covers all documents of the contract, so the shares of their rows add up to
        // one and the balance is spread exactly once. A contract without documents gets an empty
        // list, and add, which would divide by the zero total, is not called.
        for (const auto& [key, amounts] : w.Balances) {
            double total = 0;
            for (int i : byContract[key])
                total += w.Sales[i].Total;
            for (int i : byContract[key])
                add(w.Sales[i], amounts.first, 0, amounts.second, total);
        }
        // With the document's own total as both amount and divisor, each row receives its own sum:
        // as debit for a sale of the period, as opening for an unposted earlier one. Posted
        // January sales add nothing here.
        for (const TSale& s : w.Sales)
            if (s.InPeriod)
                add(s, 0, s.Total, 0, s.Total);
            else if (s.Opening)
                add(s, s.Total, 0, 0, s.Total);
        // Keeps the compiler from dropping the calculation, whose result is otherwise used only
        // for its size.
        benchmark::DoNotOptimize(report);
        state.counters["rows"] = double(report.size());
    }
}

BENCHMARK(BM_PaymentAnalysis)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainSpreadLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bPaymentAnalysis

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The names are plain strings, so renaming a benchmark function needs the same change
        // here.
        r.PrintRatio("BM_PaymentAnalysis", "BM_PlainSpreadLoop", "a plain in-memory loop spreading the same amounts over the same rows");
    });
}
