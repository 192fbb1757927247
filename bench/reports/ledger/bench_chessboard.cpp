// The chessboard sheet of 150 debit by 150 credit accounts over a year of 100,000 posted entries
// (embedded Firebird): the form's whole "Отчет" run (the totals with the period's entries, the pair
// table, the matrix and the sheet built from the program's template), against hledger summing the
// same entries by pair of accounts (a pivot on the pair tag of the journal written alongside); and
// the synthetic general ledger of 200 accounts over 100,000 entries in budget mode against hledger's
// balance of the same accounts, in one run.

#include "bench/reports/ledger/bReportBenchWorld.h"
#include "bench/uBenchMain.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2012RepForm.h"
#include "reports/ledger/uR2040RepForm.h"
#include "reports/fill/tReportFixture.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 100000;

// A world of `debit` accounts paying `credit` accounts (or, with `credit` 0, of `debit` accounts
// paying each other), its entries posted and written as a journal with a pair tag on each debit.
struct TPairWorld : TReportBenchWorld
{
    TPairWorld(int debitCount, int creditCount, const QString& key, const QString& code, quint32 seed)
    {
        if (!Failure.isEmpty())
            return;
        AddTemplate(key, code, QStringLiteral("Отчет"));
        QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n");
        QStringList debits, credits;
        for (int a = 0; a < debitCount; ++a) {
            debits << QString::number(1000 + a);
            chart += QStringLiteral("%1,Счет %1,,0,3,0,0,0,0,0,0,0,0,\n").arg(debits.last());
        }
        for (int a = 0; a < creditCount; ++a) {
            credits << QString::number(2000 + a);
            chart += QStringLiteral("%1,Счет %1,,0,3,0,0,0,0,0,0,0,0,\n").arg(credits.last());
        }
        if (credits.isEmpty())
            credits = debits;
        TTotalsBook book;
        if (!UseChart(chart, book))
            return;
        QString journal;
        QTextStream out(&journal);
        QRandomGenerator random(seed);
        for (int i = 0; i < kEntries; ++i) {
            TBookEntry e;
            e.Date = QDate(2024, 1, 1).addDays(random.bounded(366));
            e.Debit = debits[random.bounded(debits.size())];
            e.Credit = credits[random.bounded(credits.size())];
            const qint64 cents = 1 + random.bounded(10000000);
            e.Amount = MoneyOf(double(cents) / 100);
            const QString money = QString::number(double(cents) / 100, 'f', 2);
            out << e.Date.toString(Qt::ISODate) << " e" << i << "\n    " << e.Debit << "  " << money << " RUB  ; pair: " << e.Debit
                << '-' << e.Credit << "\n    " << e.Credit << "  -" << money << " RUB\n\n";
            book.Entries.push_back(e);
        }
        out.flush();
        WriteJournalAndPost(journal, book);
    }
};

TPairWorld& Chessboard()
{
    static TPairWorld world(150, 150, QStringLiteral("ОТЧЕТ.ШАХМАТКА"), QStringLiteral("ШАХМАТКА"), 100012);
    return world;
}

TPairWorld& Ledger()
{
    static TPairWorld world(200, 0, QStringLiteral("ОТЧЕТ.ГЛАВНАЯ_КНИГА_ПО_СИНТЕТИЧЕСКИМ_СЧЕТАМ"), QStringLiteral("ГЛАВНАЯ_КНИГА"), 100040);
    return world;
}

void BM_ChessboardForm(benchmark::State& state)
{
    RunFormBenchmark<TR2012RepForm>(state, Chessboard(), 103, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"),
                                    [](TR2012RepForm& form) { form.ctDBCheckBoxSSVisible->setChecked(false); }, "pairs");
}
BENCHMARK(BM_ChessboardForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerPairSums(benchmark::State& state)
{
    RunHledgerBenchmark(state, {QStringLiteral("-f"), Chessboard().Forms.filePath(QStringLiteral("book.journal")), QStringLiteral("balance"),
                                QStringLiteral("amt:>0"), QStringLiteral("--pivot"), QStringLiteral("pair"), QStringLiteral("-b"),
                                QStringLiteral("2024-01-01"), QStringLiteral("-e"), QStringLiteral("2025-01-01")});
}
BENCHMARK(BM_HledgerPairSums)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SyntheticLedgerForm(benchmark::State& state)
{
    TPairWorld& world = Ledger();
    world.Shell.Budget = true;
    RunFormBenchmark<TR2040RepForm>(state, world, 905, QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"),
                                    [](TR2040RepForm& form) {
                                        form.ctDBCheckBoxIsSS->setChecked(true);
                                        form.ctDBCheckBoxIsDate->setChecked(false);
                                    });
    world.Shell.Budget = false;
}
BENCHMARK(BM_SyntheticLedgerForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerBalance(benchmark::State& state)
{
    RunHledgerBenchmark(state, {QStringLiteral("-f"), Ledger().Forms.filePath(QStringLiteral("book.journal")), QStringLiteral("balance"),
                                QStringLiteral("-b"), QStringLiteral("2024-01-01"), QStringLiteral("-e"), QStringLiteral("2025-01-01")});
}
BENCHMARK(BM_HledgerBalance)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_ChessboardForm", "BM_HledgerPairSums", "hledger's sums of the same entries by pair of accounts");
        reporter.PrintRatio("BM_SyntheticLedgerForm", "BM_HledgerBalance", "hledger's balance of the same accounts and entries");
    });
}
