// The ledger report forms over a book of 100,000 posted entries (a year, embedded Firebird; DN_BENCH_LEDGER_ENTRIES
// gives another count, 1000000 for the book of a year of a large organisation) on 80 sub-accounts of 40 accounts
// and a suppliers' account kept by 2,000 counterparties, each form's whole "Отчет" run (the totals calculated,
// folded and placed, the sheet built from the program's template and shown) against a reference over the same
// entries, side by side in one run:
// - the turnover-balance sheet by sub-accounts against hledger's and ledger's balance of a journal of the
//   entries for the same period, and against the totals tool's own road to the same sums (the totals
//   calculated and rolled up by account, no form and no sheet);
// - the sheet by account of the suppliers' account against hledger's balance of that account by the
//   counterparty tag over the journal the totals tool exports;
// - the summary of entries against isql-fb summing the same entries by debit and credit account.

#include "bench/uBenchIsql.h"
#include "bench/uBenchTotals.h"
#include "bench/reports/ledger/bReportBenchWorld.h"
#include "bench/uBenchMain.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2001RepForm.h"
#include "reports/ledger/uR2002RepForm.h"
#include "reports/ledger/uR2003RepForm.h"
#include "reports/fill/tReportFixture.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "windows/references/uAnalitFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <tuple>

#include <benchmark/benchmark.h>

namespace {

// The entries of the book: DN_BENCH_LEDGER_ENTRIES, 100,000 when not set.
int Entries()
{
    const int n = qEnvironmentVariableIntValue("DN_BENCH_LEDGER_ENTRIES");
    return n > 0 ? n : 100000;
}
struct TWorld : TReportBenchWorld
{
    QString Journal;

    TWorld()
    {
        if (!Failure.isEmpty())
            return;
        for (const auto& [key, code] : {std::pair{"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ", "ОСВ"},
                                        std::pair{"ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ_ПО_СЧЕТУ", "ОСВ_СЧЕТ"},
                                        std::pair{"ОТЧЕТ.СВОДНЫЕ_ПРОВОДКИ", "СВОДНЫЕ_ПРОВОДКИ"}})
            AddTemplate(QString::fromUtf8(key), QString::fromUtf8(code), QString::fromUtf8(code));
        // The suppliers' book: the books of counterparties and currencies, the chart.
        TSuppliersBook suppliers;
        TTotalsBook book;
        if (!suppliers.Make(*this, book))
            return;
        // A seeded year of entries, written as a journal for hledger too.
        QRandomGenerator random(100000);
        QTextStream out(&Journal);
        auto name = [](const QString& code) { return QString(code).replace(QLatin1Char('.'), QLatin1Char(':')); };
        const int entries = Entries();
        for (int i = 0; i < entries; ++i) {
            qint64 cents = 0;
            const TBookEntry e = suppliers.Entry(random, 2024, i, cents);
            const QString money = QString::number(double(cents) / 100, 'f', 2);
            out << e.Date.toString(Qt::ISODate) << " e" << i << "\n    " << name(e.Debit) << "  " << money << " RUB\n    "
                << name(e.Credit) << "  -" << money << " RUB\n\n";
            book.Entries.push_back(e);
        }
        out.flush();
        QFile j(Forms.filePath(QStringLiteral("book.journal")));
        j.open(QIODevice::WriteOnly);
        j.write(Journal.toUtf8());
        j.close();
        TBookkeepingTotals totals;
        totals.Quiet = true;
        if (!book.StoreAndPost(totals, QStringLiteral("bulk"))) {
            Failure = book.Error;
            return;
        }
        // The entries as the totals tool exports them, the analytics as tags.
        TLedgerJournalExport exporter;
        if (!exporter.WriteFile(Forms.filePath(QStringLiteral("export.journal"))))
            Failure = exporter.Error;
        RegisterReports();
        RegisterLedgerReports();
    }
};

TWorld& World()
{
    static TWorld world;
    return world;
}

// The whole "Отчет" run of a form opened by its menu command, the period of the runs typed and the
// form's own settings made by `settings`; the rows of its report table.
template <typename Form>
void RunFormBench(benchmark::State& state, int command, const std::function<void(Form&)>& settings)
{
    RunFormBenchmark<Form>(state, World(), command, QStringLiteral("01.04.2024"), QStringLiteral("30.09.2024"), settings);
}

// hledger's (or ledger's) balance of a journal of the world's folder for the period of the runs.
void RunHledgerBench(benchmark::State& state, const QString& journal, const QStringList& query,
                     const QString& engine = QStringLiteral("hledger"))
{
    RunEngineBenchmark(state, engine,
                       QStringList{QStringLiteral("-f"), World().Forms.filePath(journal), QStringLiteral("balance"), QStringLiteral("-b"),
                                   QStringLiteral("2024-04-01"), QStringLiteral("-e"), QStringLiteral("2024-10-01")}
                           + query);
}

void BM_TurnoverSheetForm(benchmark::State& state)
{
    RunFormBench<TR2001RepForm>(state, 101, [](TR2001RepForm& form) { form.ctDBCheckBoxSubSh->setChecked(true); });
}
BENCHMARK(BM_TurnoverSheetForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerBalance(benchmark::State& state)
{
    RunHledgerBench(state, QStringLiteral("book.journal"), {QStringLiteral("--flat")});
}
BENCHMARK(BM_HledgerBalance)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LedgerBalance(benchmark::State& state)
{
    RunHledgerBench(state, QStringLiteral("book.journal"), {QStringLiteral("--flat")}, QStringLiteral("ledger"));
}
BENCHMARK(BM_LedgerBalance)->Iterations(3)->Unit(benchmark::kMillisecond);

// The totals tool's road to the sheet's sums: the totals of the period calculated and rolled up by
// account, as pDnTotals answers them.
void BM_TotalsToolBalance(benchmark::State& state)
{
    TWorld& world = World();
    if (!world.Failure.isEmpty()) {
        state.SkipWithError(world.Failure.toStdString().c_str());
        return;
    }
    TBookkeepingTotals totals;
    totals.Quiet = true;
    int rows = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rows = TotalsToolBalance(totals, QDate(2024, 4, 1), QDate(2024, 9, 30)));
    state.counters["rows"] = rows;
}
BENCHMARK(BM_TotalsToolBalance)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SheetByAccountForm(benchmark::State& state)
{
    RunFormBench<TR2002RepForm>(state, 204, [](TR2002RepForm& form) {
        form.ctAnalitFrame->TypeAccountCode(QStringLiteral("60.01"));
        form.ApplicationEvents1Idle();
        form.ctDBCheckBoxSum->setChecked(true);
    });
}
BENCHMARK(BM_SheetByAccountForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerBalanceByCounterpartyTag(benchmark::State& state)
{
    RunHledgerBench(state, QStringLiteral("export.journal"), {QStringLiteral("^60\\.01$"), QStringLiteral("--pivot"), QStringLiteral("a1")});
}
BENCHMARK(BM_HledgerBalanceByCounterpartyTag)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SummaryOfEntriesForm(benchmark::State& state)
{
    RunFormBench<TR2003RepForm>(state, 1203, [](TR2003RepForm& form) { form.ctDBCheckBoxSubSh->setChecked(true); });
}
BENCHMARK(BM_SummaryOfEntriesForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_IsqlGroupByAccounts(benchmark::State& state)
{
    TWorld& world = World();
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty()) {
        state.SkipWithError("isql-fb is not installed");
        return;
    }
    const QString table = TDnDataSet(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1).TableName;
    const QString script = QStringLiteral("SET HEADING OFF;\nSELECT IDACCDT_, IDACCCT_, SUM(SUM_) FROM ") + table
                           + QStringLiteral(" WHERE ISPOST_ = '1' AND DOCDATE_ BETWEEN '01.04.2024' AND '30.09.2024' "
                                            "GROUP BY IDACCDT_, IDACCCT_;\nQUIT;\n");
    for (auto _ : state) {
        state.PauseTiming();
        const QString error = RunIsqlTimed(state, *world.Db.Host, world.Db.Dir.filePath(QStringLiteral("t.fdb")), script);
        if (!error.isEmpty()) {
            state.SkipWithError(error.left(300).toUtf8().constData());
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IsqlGroupByAccounts)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_TurnoverSheetForm", "BM_HledgerBalance", "hledger balance of the same entries and period");
        reporter.PrintRatio("BM_TurnoverSheetForm", "BM_LedgerBalance", "ledger balance of the same entries and period");
        reporter.PrintRatio("BM_TurnoverSheetForm", "BM_TotalsToolBalance", "the totals tool's road to the same sums");
        reporter.PrintRatio("BM_SheetByAccountForm", "BM_HledgerBalanceByCounterpartyTag",
                            "hledger balance of the account by counterparty tag, same period");
        reporter.PrintRatio("BM_SummaryOfEntriesForm", "BM_IsqlGroupByAccounts",
                            "isql-fb GROUP BY debit and credit account, same period");
    });
}
