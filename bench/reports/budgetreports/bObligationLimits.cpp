// The execution of obligation limits and the consolidated imported payment documents on embedded
// Firebird; side by side in one run:
// - the execution of limits over a budget year (2025) of DN_BENCH_LIMIT_ENTRIES (100,000) entries of
//   one spending unit's Treasury personal account (limits brought, obligations, payments,
//   financing) over 20 codes and 10 КОСГУ, posted into the totals: the form's whole run up to its
//   report table, against hledger's balance of the same accounts with their classification in
//   the exported journal, and against a plain pass in memory over the same entries (the floor);
// - the consolidated report over DN_BENCH_IMPORTED_ROWS (100,000) imported payment rows of 2,000
//   documents: the form's run, against isql-fb grouping the same rows by the classification
//   columns and payee with one prepared statement.

#include "bench/reports/budgetreports/bBudgetBench.h"
#include "bench/uBenchTotals.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uWindowNames.h"
#include "reports/budgetreports/uR2050RepForm.h"
#include "reports/budgetreports/uR9000RepForm.h"
#include "reports/fill/uDNReport.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QHash>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace bObligationLimits {

int Entries()
{
    return BenchSize("DN_BENCH_LIMIT_ENTRIES", 100000);
}

int ImportedRows()
{
    return BenchSize("DN_BENCH_IMPORTED_ROWS", 100000);
}

// An entry as the plain pass reads it: its pair of steps, classification and amount.
struct TEntry
{
    // Doubles as the index into the debit and credit account arrays and into the four sums of the
    // in-memory pass, so it must stay within 0 to 3.
    int Step = 0;   // 0 limits, 1 obligations, 2 payments, 3 financing
    // These are the ids of the rows in the books, not the printed codes.
    int Kbk = 0, Kosgu = 0;
    double Sum = 0;
};

// Holds two independent data sets for one legal entity: the entries of the limit accounts and the
// imported payment documents. They share the code books, which are therefore seeded first.
struct TWorld : TBudgetBenchWorld
{
    int Entity = 0, PersonalAccount = 0, Institution = 0;
    QString Journal;
    // A copy of the inserted entries, filled by the same generator, so that the in-memory pass
    // sums exactly what the database holds.
    std::vector<TEntry> Kept;

    // Adds rows whose codes are consecutive numbers counted from first; for КОСГУ, with first 221,
    // index 3 gives 224. It returns the ids of the rows, which is what the entries and documents
    // refer to.
    QList<int> Codes(const char* book, int count, int first)
    {
        return Rows(QString::fromUtf8(book), count, [first](int i) { return QVariantMap{{QStringLiteral("CODE_"), QString::number(first + i)}}; });
    }

    TWorld()
    {
        if (!OpenHost(QStringLiteral("limits.fdb")))
            return;
        Entity = Host->AddLegalEntity(QStringLiteral("ЛБО-"), QString());
        const QList<int> ppp = Codes("СПРАВОЧНИК.ППП", 5, 70), fkr = Codes("СПРАВОЧНИК.ПОДРАЗДЕЛЫ", 10, 700);
        const QList<int> kcsr = Codes("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", 20, 4200100), kvr = Codes("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", 5, 1);
        const QList<int> kosgu = Codes("СПРАВОЧНИК.КОСГУ", 10, 221);
        const QList<int> payees = Codes("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ", 50, 1);
        // Each budget code is linked to its parts by remainder: code 7 takes the third ППП (7 % 5
        // = 2) and the eighth subsection (7 % 10 = 7), counting from 1. The rows of the imported
        // documents are combined by the same remainders. QList::value() gives 0 for an index out
        // of range, so an incomplete book does not break the seeding at this point.
        const QList<int> kbk = Rows(QStringLiteral("СПРАВОЧНИК.КБК"), 20, [&](int i) {
            return QVariantMap{{QStringLiteral("CODE_"), QStringLiteral("075 0701 42001%1 001").arg(i, 2, 10, QLatin1Char('0'))},
                               {QStringLiteral("VIDKLASS_"), QStringLiteral("0")}, {QStringLiteral("IDPPP_"), ppp.value(i % 5)},
                               {QStringLiteral("IDRAZDEL_"), fkr.value(i % 10)}, {QStringLiteral("IDCELST_"), kcsr.value(i)},
                               {QStringLiteral("IDVIDR_"), kvr.value(i % 5)}};
        });
        const int kinds = ShellServices()->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_Л_СЧ_КАЗНАЧЕЙСТВА"));
        // The kind of personal account is a row of its own under the enumeration found above, and
        // the account refers to it through IDVIDLS_.
        const int unit = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"),
                                      {{QStringLiteral("CONNECT_"), kinds}, {QStringLiteral("DESCR_"), QStringLiteral("Счет распорядителя")},
                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        PersonalAccount = Host->AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                       {{QStringLiteral("OWNER_"), Entity}, {QStringLiteral("DESCR_"), QStringLiteral("03751000010")},
                                        {QStringLiteral("IDKAZN_"), Entity}, {QStringLiteral("IDVIDLS_"), unit},
                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        Institution = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Школа")},
                                                                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
        // The exact sizes matter because the generator takes elements by fixed remainders. The
        // enumeration id is tested here as well, after the rows that use it, so on failure the
        // world is given up as a whole.
        if (kbk.size() != 20 || kosgu.size() != 10 || payees.size() != 50 || PersonalAccount == 0 || kinds <= 0) {
            Error = QStringLiteral("the books are not there");
            return;
        }
        // The position of a book is the number of its analytic: code first, КОСГУ second, personal
        // account third, as in the IDANL columns of the insert.
        const QStringList books = {QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ")};
        const QString budget = QStringLiteral("БТ");
        const int received = ChartAccount(QStringLiteral("501.15.1"), books, budget), limits = ChartAccount(QStringLiteral("501.13.1"), books, budget);
        const int obligations = ChartAccount(QStringLiteral("502"), books, budget), payments = ChartAccount(QStringLiteral("304.05"), books, budget);
        const int financing = ChartAccount(QStringLiteral("СОФ.ОФ"), books, budget);

        TDnStorage* storage = DnDataContext()->Storage();
        // Fifteen values are bound per row: five for the heading, two accounts, three analytics
        // for each side, the amount and the description. The generator must keep to this order.
        const QString insert = QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, DOCDATE_, DOCTIME_, DOCNUM_, IDACCDT_, IDACCCT_, "
                                              "IDANL1DT_, IDANL2DT_, IDANL3DT_, IDANL1CT_, IDANL2CT_, IDANL3CT_, "
                                              "SUM_, COL_, VIDUCHDT_, VIDUCHCT_, ISPOST_, DESCR_) "
                                              "VALUES (?, ?, ?, ?, '10:00:00', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 'БУ', 'БУ', '1', ?)")
                                   .arg(TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ")).PhysicalTableName());
        const int n = Entries();
        Kept.reserve(size_t(n));
        // Read in pairs by step: limits debit 501.15.1 and credit 501.13.1, obligations debit
        // 501.13.1 and credit 502, payments debit 502 and credit 304.05, financing debits СОФ.ОФ
        // and credits 501.13.1. Entry 6 has step 6 % 4 = 2 and is a payment. Both arrays must
        // change together.
        const int debit[] = {received, limits, obligations, financing}, credit[] = {limits, obligations, payments, limits};
        Error = WriteRowsAndPostEntries(insert, n, [&](int i) {
            const QDate date = QDate(2025, 1, 1).addDays(i % 365);
            TEntry e;
            e.Step = i % 4;
            e.Kbk = kbk[i % 20];
            // КОСГУ moves on after a full round of the 20 codes, so 200 consecutive entries go
            // through all 200 pairs of code and КОСГУ once.
            e.Kosgu = kosgu[(i / 20) % 10];
            e.Sum = double(100 + i % 997);
            const QVariantList side{QVariant(e.Kbk), QVariant(e.Kosgu), QVariant(PersonalAccount)};
            QVariantList v{QVariant(i + 1), QVariant(8000000 + i), QVariant(Entity), QVariant(date), QVariant(QStringLiteral("Л-%1").arg(i)),
                           QVariant(debit[e.Step]), QVariant(credit[e.Step])};
            // Both sides get the same classification and personal account, which makes an entry
            // countable from either side.
            v << side << side << QVariant(e.Sum) << QVariant(QStringLiteral("Проводка"));
            // The generator has this side effect, so Kept matches the table as long as it is
            // called once for each row.
            Kept.push_back(e);
            return v;
        }, Entity);
        if (!Error.isEmpty())
            return;

        // The imported payment documents: the journal records, their headers and rows.
        const QString journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName();
        const QString headers = TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ")).PhysicalTableName();
        const QString rows = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ")).PhysicalTableName();
        // 100,000 rows over 2,000 documents make 50 per document. The division drops a remainder,
        // so 101,999 still gives 100,000 rows, and below 2,000 the lower bound of 1 leaves 2,000
        // rows in all.
        const int documents = 2000, perDocument = std::max(1, ImportedRows() / documents);
        for (int d = 0; d < documents; ++d) {
            // The one number that holds a document together: the id of its journal record, and
            // CONNECT_ in both the header and the rows.
            const int record = 9000000 + d;
            // Documents go round the months, so document 13 starts on February 1. The header
            // closes the period on the last day of the same month, which keeps all periods within
            // 2025 and so within the dates of both measurements.
            const QDate from(2025, 1 + d % 12, 1);
            storage->ExecSQLParams(QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, IDURL_, IDKAG_, DOCDATE_, DOCNUM_, KIND_, DEL_) "
                                                  "VALUES (?, 0, ?, ?, ?, ?, 'ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ', '0')").arg(journal),
                                   {QVariant(record), QVariant(Entity), QVariant(Institution), QVariant(from), QVariant(QStringLiteral("И-%1").arg(d))});
            storage->ExecSQLParams(QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, BDATE_, EDATE_, LS_) VALUES (?, ?, ?, ?, '03751000012')").arg(headers),
                                   {QVariant(record), QVariant(record), QVariant(from), QVariant(QDate(from.year(), from.month(), from.daysInMonth()))});
            for (int r = 0; r < perDocument; ++r) {
                // A running number over all documents, not just within one: row 10 of document 3
                // is 3 * 50 + 10 = 160. It makes ID_ unique and lets the classification go on from
                // one document to the next.
                const int i = d * perDocument + r;
                const int k = i % 20;
                // The classification, КОСГУ and payee all repeat after 200 rows, so 100,000 rows
                // fall into 200 groups of 500. The payment day uses r % 28, which stays inside the
                // month even in February: row 49 is paid on the 22nd.
                storage->ExecSQLParams(
                    QStringLiteral("INSERT INTO %1 (ID_, CONNECT_, NPP_, LS_, IDPPP_, IDFKR_, IDKCSR_, IDKVR_, IDEKR_, IDPOLUCH_, PDATE_, PNUM_, SUM_) "
                                   "VALUES (?, ?, ?, '03751000012', ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(rows),
                    {QVariant(i + 1), QVariant(record), QVariant(r + 1), QVariant(ppp[k % 5]), QVariant(fkr[k % 10]), QVariant(kcsr[k]),
                     QVariant(kvr[k % 5]), QVariant(kosgu[(i / 20) % 10]), QVariant(payees[i % 50]), QVariant(from.addDays(r % 28)),
                     QVariant(QString::number(r + 1)), QVariant(double(10 + i % 991))});
            }
            // With 50 rows to a document, 100 documents are 5,200 inserts per transaction.
            if (d % 100 == 99 && storage->InTransaction())
                storage->Commit();
        }
        if (storage->InTransaction())
            storage->Commit();
        // Runs last, when the entries and the documents are both in the database, and receives the
        // Journal that the hledger run later reads.
        FinishBudgetBenchWorld(*this, Journal);
    }
};

TWorld& World()
{
    return BenchWorld<TWorld>();
}

void BM_LimitExecution(benchmark::State& state)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR2050RepForm>(
        state, w.Error, [] { RunReportByNumber(nullptr, 907, 0, false); }, "rows",
        [&w](TR2050RepForm& form) {
            form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
            // The form's idle handler is called by hand between the two choices and not left to
            // the event loop, so it runs with the entity chosen and the personal account still to
            // come.
            form.ApplicationEvents1Idle();
            form.ctRefChoiceFrameLS->TakeFoundElement(w.PersonalAccount);
        },
        BenchReportRows<TR2050RepForm>);
}

void BM_Hledger_LimitAccounts(benchmark::State& state)
{
    TWorld& w = World();
    // The end date is exclusive for hledger, so January 1, 2026 takes in the whole of December.
    // The accounts are given as patterns matched within the names, which also brings in the
    // subaccounts with the classification.
    RunHledgerOver(state, w.Error,
                   {QStringLiteral("-f"), w.Journal, QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("-b"),
                    QStringLiteral("2025-01-01"), QStringLiteral("-e"), QStringLiteral("2026-01-01"), QStringLiteral("501.15.1"),
                    QStringLiteral("501.13.1"), QStringLiteral("502"), QStringLiteral("304.05"), QStringLiteral("СОФ.ОФ")});
}

void BM_InMemory_LimitPass(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    for (auto _ : state) {
        // One row per code and КОСГУ with four sums, one per step. A new key starts from an array
        // of zeros, so the amounts can be added at once.
        QHash<qint64, std::array<double, 4>> rows;
        // The code goes into the upper 32 bits and КОСГУ into the lower; the cast to quint32 keeps
        // the lower half from being sign-extended over the code.
        for (const TEntry& e : w.Kept)
            rows[(qint64(e.Kbk) << 32) | quint32(e.Kosgu)][size_t(e.Step)] += e.Sum;
        // Marks the result as used, otherwise the compiler might remove the pass that is being
        // timed.
        benchmark::DoNotOptimize(rows);
    }
    state.counters["entries"] = double(w.Kept.size());
}

void BM_ImportedPayments(benchmark::State& state)
{
    TWorld& w = World();
    RunOpenedBenchForm<TR9000RepForm>(
        state, w.Error,
        [] {
            // This report is opened by its key through the report object, and not by a number as
            // the limits report is; the window name is built from the same key.
            auto* report = new TDNReport(nullptr, TR9000RepForm::PaymentsKey, QString(), 0, false);
            report->Execute(MakeWindowName(QStringLiteral("REPORT"), TR9000RepForm::PaymentsKey), false);
        },
        "rows",
        [&w](TR9000RepForm& form) {
            form.ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
            form.ctDBEditEDate->setText(QStringLiteral("31.12.2025"));
            form.ctRefChoiceFrameURL->TakeFoundElement(w.Entity);
        },
        BenchReportRows<TR9000RepForm>);
}

void BM_Isql_ImportedGrouping(benchmark::State& state)
{
    TWorld& w = World();
    if (BenchWorldFailed(state, w.Error))
        return;
    const QString journal = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ")).PhysicalTableName();
    const QString headers = TDnDataSet(nullptr, QStringLiteral("ДОКУМЕНТ.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ")).PhysicalTableName();
    const QString rows = TDnDataSet(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ")).PhysicalTableName();
    // The rows are joined to the header by CONNECT_ and to the journal record by ID_. Each
    // document has one header and one journal record, so the joins do not multiply the amounts in
    // SUM. The three-argument arg() fills %1 to %3 with rows, headers and journal in that order.
    RunIsqlOver(state, *w.Host, w.Error,
                QStringLiteral("SELECT r.IDPPP_, r.IDFKR_, r.IDKCSR_, r.IDKVR_, r.IDEKR_, r.IDPOLUCH_, SUM(r.SUM_) FROM %1 r "
                               "JOIN %2 h ON h.CONNECT_ = r.CONNECT_ JOIN %3 j ON j.ID_ = r.CONNECT_ "
                               "WHERE j.DEL_ <> '1' AND j.IDURL_ = %4 AND h.BDATE_ >= '2025-01-01' AND h.EDATE_ <= '2025-12-31' "
                               "GROUP BY r.IDPPP_, r.IDFKR_, r.IDKCSR_, r.IDKVR_, r.IDEKR_, r.IDPOLUCH_;")
                    .arg(rows, headers, journal)
                    .arg(w.Entity));
}

// The runs over the database and through hledger are limited to one iteration each, and the
// in-memory pass takes three; without a fixed count the library would choose the number itself.
BENCHMARK(BM_LimitExecution)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Hledger_LimitAccounts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_InMemory_LimitPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportedPayments)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_ImportedGrouping)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace bObligationLimits

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        // Each form is set against its own rivals by name: two for the limits, one for the
        // imported payments. The strings must follow the function names if those change.
        r.PrintRatio("BM_LimitExecution", "BM_Hledger_LimitAccounts", "hledger balance of the same accounts with their classification");
        r.PrintRatio("BM_LimitExecution", "BM_InMemory_LimitPass", "a plain pass over the same entries in memory");
        r.PrintRatio("BM_ImportedPayments", "BM_Isql_ImportedGrouping", "isql-fb grouping the same rows by classification and payee");
    });
}
