// The budget obligations control statement on embedded Firebird over a budget year (2025) of
// DN_BENCH_OBLIGATION_ENTRIES (100,000) entries of one Treasury personal account, posted into the
// totals: obligations credited to 502.10, payments credited to 304.05 and refunds debited to it,
// limits debited to 501.15.1, over 20 codes, 10 КОСГУ, 50 contracts and 5 details; side by side in
// one run:
// - the form's whole run up to its report table (no sheet is built);
// - isql-fb summing the same entries by code, КОСГУ and contract in SQL (the obligations, the
//   payments and the limits, three grouped selections in one script).

#include "bench/reports/budgetreports/bBudgetBench.h"
#include "bench/uBenchTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "reports/budgetreports/uR2053RepForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace bObligationControl {

int Entries()
{
    return BenchSize("DN_BENCH_OBLIGATION_ENTRIES", 100000);
}

// Seeds the books, the accounts and the entries in that order, since each step binds ids returned
// by the one before. A failure leaves its text in Error and ends the constructor early.
struct TWorld : TBudgetBenchWorld
{
    int Entity = 0, PersonalAccount = 0;

    TWorld()
    {
        if (!OpenHost(QStringLiteral("obligations.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("БО-"), QString());
        const QList<int> kbk = Rows(QStringLiteral("СПРАВОЧНИК.КБК"), 20, [](int i) {
            // The index is padded to two digits to keep the codes equally long: 7 gives 075 0701
            // 4200107 001.
            return QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("075 0701 42001%1 001").arg(i, 2, 10, QLatin1Char('0'))}, {QStringLiteral("VIDKLASS_"), QStringLiteral("0")}};
        });
        const QList<int> kosgu = Rows(QStringLiteral("СПРАВОЧНИК.КОСГУ"), 10, [](int i) {
            return QVariantMap{{QStringLiteral("CODE_"), QString::number(221 + i)}};
        });
        const QList<int> contracts = Rows(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), 50, [](int i) {
            return QVariantMap{{QStringLiteral("DESCR_"), QStringLiteral("Контракт %1").arg(i)}};
        });
        const QList<int> details = Rows(QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), 5, [](int i) {
            return QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'))}};
        });
        // The account belongs to the legal entity through OWNER_, and IDKAZN_ points at the same
        // entity, so no second organisation is needed.
        PersonalAccount = Host->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                       {{QStringLiteral("OWNER_"), Entity}, {QStringLiteral("DESCR_"), QStringLiteral("03751000010")},
                                        {QStringLiteral("IDKAZN_"), Entity}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The generator below indexes these lists with fixed remainders (20, 10, 50 and 5), so a
        // shorter list would be read out of range. The sizes are therefore compared exactly.
        if (kbk.size() != 20 || kosgu.size() != 10 || contracts.size() != 50 || details.size() != 5 || PersonalAccount == 0) {
            Error = QStringLiteral("the books are not there");
            return;
        }
        // The order of the books is the order of the analytics: code, КОСГУ, personal account,
        // contract, detail. It must match the IDANL1 to IDANL5 columns filled below.
        const QStringList full = {QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                  QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ")};
        const int obligations = ChartAccount(QStringLiteral("502.10"), full);
        const int payments = ChartAccount(QStringLiteral("304.05"), full);
        // The first three books are kept, so the limits and the offsetting account have no
        // contract or detail, and their entries carry 0 in those two analytics.
        const int limits = ChartAccount(QStringLiteral("501.15.1"), full.mid(0, 3));
        const int other = ChartAccount(QStringLiteral("501.13"), full.mid(0, 3));

        // Nineteen values are bound per row, the rest are constants in the text. The generator
        // must return exactly that many in this order: five for the heading, two accounts, five
        // analytics for each side, the amount and the description.
        const QString insert = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCTIME_, DOCNUM_, IDACCDT_, IDACCCT_, "
                                              "IDANL1DT_, IDANL2DT_, IDANL3DT_, IDANL4DT_, IDANL5DT_, IDANL1CT_, IDANL2CT_, IDANL3CT_, IDANL4CT_, IDANL5CT_, "
                                              "SUM_, COL_, VIDUCHDT_, VIDUCHCT_, ISPOST_, DESCR_) "
                                              "VALUES (?, ?, ?, ?, '10:00:00', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'БУ', 'БУ', '1', ?)")
                                   .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName());
        // The entries, then posted into the totals in bulk.
        Error = WriteRowsAndPostEntries(insert, Entries(), [&](int i) {
            const QDate date = QDate(2025, 1, 1).addDays(i % 365);
            // Each book advances at its own pace: the code changes with every entry, КОСГУ after
            // 20 entries, the contract after 7. Entry 47 thus takes code 7, КОСГУ 2, contract 6
            // and detail 2, counting from 0.
            const int b = kbk[i % 20], k = kosgu[(i / 20) % 10], c = contracts[(i / 7) % 50], d = details[i % 5];
            const QVariant ls(PersonalAccount);
            // 0, 1: an obligation; 2: a payment; 3: a refund; 4: a limit.
            QVariantList v{QVariant(i + 1), QVariant(8000000 + i), QVariant(Entity), QVariant(date), QVariant(QStringLiteral("БО-%1").arg(i))};
            // The unused analytics are bound as 0 and not left out, because the statement has a
            // fixed number of places.
            const QVariantList sideOther{QVariant(b), QVariant(k), ls, QVariant(0), QVariant(0)};
            const QVariantList sideFull{QVariant(b), QVariant(k), ls, QVariant(c), QVariant(d)};
            // Of every five entries two are obligations and one each a payment, a refund and a
            // limit; 100,000 entries give 40,000 obligations and 20,000 of each other kind.
            switch (i % 5) {
            case 0:
            case 1:
                v << QVariant(other) << QVariant(obligations) << sideOther << sideFull;
                break;
            case 2:
                // A payment debits 502.10 and credits 304.05, so both sides carry the contract and
                // the detail.
                v << QVariant(obligations) << QVariant(payments) << sideFull << sideFull;
                break;
            case 3:
                // A refund has 304.05 on the debit side, so the sides change places and the full
                // analytics move to the debit.
                v << QVariant(payments) << QVariant(other) << sideFull << sideOther;
                break;
            default:
                v << QVariant(limits) << QVariant(other) << sideOther << sideOther;
                break;
            }
            v << QVariant(double(100 + i % 997)) << QVariant(QStringLiteral("Проводка"));
            return v;
        }, Entity);
        if (!Error.isEmpty())
            return;
        // The finishing step wants somewhere to put the journal; no benchmark here reads it, so a
        // local variable is enough.
        QString journal;
        FinishBudgetBenchWorld(*this, journal);
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

void BM_ObligationControl(benchmark::State& state)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR2053RepForm>(
        state, w.Error, [] { RunReportByNumber(nullptr, 909, 0, false); }, "rows",
        [&w](TR2053RepForm& form) {
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            // The entity is chosen before the personal account that belongs to it.
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
            form.ctRefChoiceFrameLS->TakeFoundElement(w.PersonalAccount);
        },
        BenchReportRows<TR2053RepForm>);
}

void BM_Isql_ObligationSums(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    const QString table = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName();
    // Both dates are inclusive. The entity is filled in here, so the finished condition has no
    // markers left when it is inserted into the script.
    const QString where = QStringLiteral("DOCDATE_ >= '2025-01-01' AND DOCDATE_ <= '2025-12-31' AND IDURL_ = %1 AND ISPOST_ = '1'").arg(w.Entity);
    // The two-argument arg() fills %1 and %2 in one go, and the single calls then take %3 to %6 in
    // ascending order; %6, the personal account, occurs in all three selections. The limits are
    // read from the debit columns and grouped without a contract, since they are debited and have
    // none.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT IDANL1CT_, IDANL2CT_, IDANL4CT_, SUM(SUM_) FROM %1 WHERE %2 AND IDACCCT_ = %3 AND IDANL3CT_ = %6 "
                               "GROUP BY IDANL1CT_, IDANL2CT_, IDANL4CT_;\n"
                               "SELECT IDANL1CT_, IDANL2CT_, IDANL4CT_, SUM(SUM_) FROM %1 WHERE %2 AND IDACCCT_ = %4 AND IDANL3CT_ = %6 "
                               "GROUP BY IDANL1CT_, IDANL2CT_, IDANL4CT_;\n"
                               "SELECT IDANL1DT_, IDANL2DT_, SUM(SUM_) FROM %1 WHERE %2 AND IDACCDT_ = %5 AND IDANL3DT_ = %6 "
                               "GROUP BY IDANL1DT_, IDANL2DT_;")
                    .arg(table, where)
                    .arg(w.Accounts.value(QStringLiteral("502.10")))
                    .arg(w.Accounts.value(QStringLiteral("304.05")))
                    .arg(w.Accounts.value(QStringLiteral("501.15.1")))
                    .arg(w.PersonalAccount));
}

BENCHMARK(BM_ObligationControl)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_ObligationSums)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bObligationControl

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // The ratio is looked up by these strings, which must stay equal to the names of the
        // registered functions.
        r.PrintRatio("BM_ObligationControl", "BM_Isql_ObligationSums", "isql-fb summing the same entries by code, КОСГУ and contract");
    });
}
