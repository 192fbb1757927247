// The tax-register forms on embedded Firebird over a year (2025) of DN_BENCH_TAX_ENTRIES (100,000)
// bookkeeping entries of the cash accounts and as many tax entries of wages and costs, side by side in
// one run:
// - the cash-receipt register of the year, the form's whole run up to the report table (no sheet is
//   built), against isql-fb selecting the same entries with the same conditions (its statement
//   prepared once), and against a plain loop classifying the same rows in memory (the raw limit);
// - the employee-insurance calculation of the year, the form's whole run up to the report table,
//   against hledger's monthly balances (balance -M) of the same accounts and accounting kind over the
//   exported journal of the same entries.

#include "bench/reports/budgetreports/bBudgetBench.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "reports/budgetreports/uR7001RepForm.h"
#include "reports/budgetreports/uR7002RepForm.h"
#include "reports/budgetreports/uTaxClassification.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

#include <benchmark/benchmark.h>

namespace bBudgetReports {

int Entries()
{
    return BenchSize("DN_BENCH_TAX_ENTRIES", 100000);
}

// A cash entry as the plain loop reads it: the correspondent account, its kind of other income
// (0 none) and whether it keeps a counterparty.
struct TCashRow
{
    int Corr = 0, Kind = 0;
    bool Counterparty = false;
    double Sum = 0;
};

struct TWorld : TBenchHostWorld
{
    int Entity = 0;
    std::vector<TCashRow> Cash;
    QList<int> CashAccounts;
    TVRDDSTable Table;
    QString Journal;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("tax.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("НР-"), QString());
        const int kag = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Покупатель")}});
        const int dog = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Договор")}, {QStringLiteral("OWNER_"), kag}});
        const int emp = Host->AddRow(QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Работник")}});
        const int kind = Host->AddRow(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ"), {{QStringLiteral("KIND_"), QStringLiteral("ДИР_ОТ_ВЫБЫТИЯ_ОС")},
                                                                                          {QStringLiteral("DESCR_"), QStringLiteral("Выбытие ОС")}});
        const int other = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Продажа ОС")},
                                                                                            {QStringLiteral("IDVPDR_"), kind}});
        int wages = 0;
        {
            TDnDataSet groups(nullptr, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"));
            if (groups.Open() && groups.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ОПЛАТА_ТРУДА")), true, cds::LocateDefault))
                wages = RefIdOf(groups.GetFieldValue(QStringLiteral("_ID_")));
        }
        const int wageItem = Host->AddRow(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"), {{QStringLiteral("DESCR_"), QStringLiteral("Зарплата")},
                                                                             {QStringLiteral("IDVIDRASH_"), wages}});
        const int otherItem = Host->AddRow(QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ"), {{QStringLiteral("DESCR_"), QStringLiteral("Прочее")}});
        auto acc = [](const char* code) { return AccountIdByCode(QString::fromUtf8(code)); };
        const int cash = acc(" 50.01"), bank = acc(" 51"), buyers = acc(" 62.01"), income = acc(" 91.01"), people = acc(" 71.01"),
                  others = acc(" 76.05"), production = acc("Н20.01"), overhead = acc("Н26.02"), wage = acc("Н70"), result = acc("Н99.01"),
                  stock = acc("Н10.01");
        if (!kag || !dog || !emp || !wages || !cash || !bank || !buyers || !income || !people || !others || !production || !overhead || !wage
            || !result || !stock) {
            Error = QStringLiteral("the books or the chart are not there");
            return;
        }
        TDnStorage* storage = DnDataContext()->Storage();
        const QString entries = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCNUM_, IDACCDT_, IDACCCT_, IDANL1DT_, IDANL1CT_, "
                                               "IDANL2CT_, SUM_, COL_, VIDUCHDT_, VIDUCHCT_, ISPOST_, DESCR_) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, '1', ?)")
                                    .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName());
        const int n = Entries();
        const QString bu = QStringLiteral("БУ"), nu = QStringLiteral("НУ");
        for (int i = 0; i < n; ++i) {
            const QDate date = QDate(2025, 1, 1).addDays(i % 365);
            // cash: a payment, a transfer from the bank, other income, a return of an advance, other settlements
            struct TSide
            {
                int Debit, Credit, A1, A2;
            };
            const TSide cashSides[] = {{cash, buyers, kag, dog}, {cash, bank, 0, 0}, {bank, income, other, 0}, {cash, people, emp, 0},
                                       {bank, others, kag, dog}};
            const TSide& c = cashSides[i % 5];
            const double sum = 100 + i % 997;
            storage->ExecSQLParams(entries, {QVariant(2 * i + 1), QVariant(5000000 + i), QVariant(Entity), QVariant(date), QVariant(QString::number(i)),
                                             QVariant(c.Debit), QVariant(c.Credit), QVariant(0), QVariant(c.A1), QVariant(c.A2), QVariant(sum),
                                             QVariant(bu), QVariant(bu), QVariant(QStringLiteral("Поступление"))});
            Cash.push_back({c.Credit, c.Credit == income ? kind : 0, c.Credit == buyers || c.Credit == others, sum});
            // tax: wages into production and overheads, costs credited back, materials into production
            const TSide taxSides[] = {{production, wage, wageItem, emp}, {overhead, wage, otherItem, emp}, {result, overhead, 0, otherItem},
                                      {production, stock, otherItem, 0}};
            const TSide& t = taxSides[i % 4];
            storage->ExecSQLParams(entries, {QVariant(2 * i + 2), QVariant(6000000 + i), QVariant(Entity), QVariant(date), QVariant(QString::number(i)),
                                             QVariant(t.Debit), QVariant(t.Credit), QVariant(t.A1), QVariant(t.Debit == result ? t.A2 : t.Credit == wage ? t.A2 : 0),
                                             QVariant(0), QVariant(sum), QVariant(nu), QVariant(nu), QVariant(QStringLiteral("Начисление"))});
            if (i % 5000 == 4999 && storage->InTransaction())
                storage->Commit();
        }
        if (storage->InTransaction())
            storage->Commit();
        CashAccounts = {cash, bank};
        auto ids = [](const QStringList& codes) {
            QList<int> list;
            for (const QString& code : codes)
                if (const int id = AccountIdByCode(code))
                    list << id;
            return list;
        };
        Table = CashReceiptTable(CashAccounts, ids, [kind](const QString& k) { return k == QStringLiteral("ДИР_ОТ_ВЫБЫТИЯ_ОС") ? kind : 0; });
        FinishBudgetBenchWorld(*this, Journal);
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

// Times "Отчет" of the tax-register form of a menu command over the year; the rows of its report
// table as the counter.
template <typename TForm>
void RunForm(benchmark::State& state, int command)
{
    TWorld& w = World();
    RunOpenedBenchForm<TForm>(
        state, w.Error, [command] { RunTaxRegisterByNumber(nullptr, command, QStringLiteral("Регистр")); }, "rows",
        [&w](TForm& form) {
            form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
        },
        BenchReportRows<TForm>);
}

void BM_CashReceiptRegister(benchmark::State& state)
{
    RunForm<TR7001RepForm>(state, 203);
}

void BM_Isql_CashReceiptEntries(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    const QString table = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName();
    QStringList cash;
    for (int id : w.CashAccounts)
        cash << QString::number(id);
    // The same period, entity and accounts, the statement prepared by isql-fb once and run.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT ID_, CONNECT_, DOCDATE_, DOCNUM_, IDACCCT_, IDANL1CT_, IDANL2CT_, SUM_, SUMCUR_, DESCR_, IDCODE_ "
                               "FROM %1 WHERE DOCDATE_ >= '2025-01-01' AND DOCDATE_ <= '2025-12-31' AND IDURL_ = %2 "
                               "AND (IDACCDT_ IN (%3));")
                    .arg(table)
                    .arg(w.Entity)
                    .arg(cash.join(QLatin1Char(','))));
}

void BM_PlainLoop_CashClassification(benchmark::State& state)
{
    TWorld& w = World();
    for (auto _ : state) {
        std::array<double, 13> sums{};
        for (const TCashRow& r : w.Cash) {
            const int row = FindCashFlowRow(w.Table, r.Corr, r.Kind, r.Counterparty);
            sums[size_t(std::max(0, row))] += r.Sum;
        }
        benchmark::DoNotOptimize(sums);
    }
    state.counters["rows"] = double(w.Cash.size());
}

void BM_EmployeeInsurance(benchmark::State& state)
{
    RunForm<TR7002RepForm>(state, 304);
}

void BM_Hledger_MonthlyBalances(benchmark::State& state)
{
    TWorld& w = World();
    RunHledgerOver(state, w.Error,
                   {QStringLiteral("-f"), w.Journal, QStringLiteral("balance"), QStringLiteral("-M"), QStringLiteral("-b"),
                    QStringLiteral("2025-01-01"), QStringLiteral("-e"), QStringLiteral("2026-01-01"), QStringLiteral("tag:kind=НУ"),
                    QStringLiteral("Н20"), QStringLiteral("Н23"), QStringLiteral("Н25"), QStringLiteral("Н26"), QStringLiteral("Н44"),
                    QStringLiteral("Н70"), QStringLiteral("Н97")});
}

BENCHMARK(BM_CashReceiptRegister)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_CashReceiptEntries)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop_CashClassification)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EmployeeInsurance)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Hledger_MonthlyBalances)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bBudgetReports

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_CashReceiptRegister", "BM_Isql_CashReceiptEntries", "isql-fb selecting the same entries");
        r.PrintRatio("BM_CashReceiptRegister", "BM_PlainLoop_CashClassification", "a plain classifying loop over the rows in memory");
        r.PrintRatio("BM_EmployeeInsurance", "BM_Hledger_MonthlyBalances", "hledger balance -M over the exported journal");
    });
}
