// The account card of the bank account over a year of 100,000 posted entries, every one of them
// touching it (embedded Firebird), for the half-year April to September (about 50,000 lines: a
// sheet holds 65,536 rows, so the card of the whole year cannot be shown): the form's whole "Отчет"
// run (the totals of the period with its entries, a line per entry with both sides' codes, the
// running balance, the card built from the program's template and shown), against hledger's
// register of the same account, period and entries written as a journal, in one run.

#include "bench/reports/ledger/bReportBenchWorld.h"
#include "bench/uBenchMain.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2017RepForm.h"
#include "reports/fill/tReportFixture.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "windows/references/uAnalitFrame.h"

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

struct TCardWorld : TReportBenchWorld
{
    TCardWorld()
    {
        if (!Failure.isEmpty())
            return;
        AddTemplate(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("КАРТОЧКА_СЧЕТА"), QStringLiteral("Карточка"));
        // The bank account and twenty accounts it pays and is paid by.
        QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n"
                                       "51,Расчетные счета,,0,1,0,0,0,0,0,0,0,0,\n");
        QStringList others;
        for (int a = 60; a < 80; ++a) {
            chart += QStringLiteral("%1,Счет %1,,0,3,0,0,0,0,0,0,0,0,\n").arg(a);
            others << QString::number(a);
        }
        TTotalsBook book;
        if (!UseChart(chart, book))
            return;
        QString journal;
        QTextStream out(&journal);
        QRandomGenerator random(100017);
        for (int i = 0; i < kEntries; ++i) {
            TBookEntry e;
            e.Date = QDate(2024, 1, 1).addDays(random.bounded(366));
            const QString other = others[random.bounded(others.size())];
            const bool in = random.bounded(2) == 0;
            e.Debit = in ? QStringLiteral("51") : other;
            e.Credit = in ? other : QStringLiteral("51");
            const qint64 cents = 1 + random.bounded(10000000);
            e.Amount = MoneyOf(double(cents) / 100);
            const QString money = QString::number(double(cents) / 100, 'f', 2);
            out << e.Date.toString(Qt::ISODate) << " e" << i << "\n    " << e.Debit << "  " << money << " RUB\n    " << e.Credit
                << "  -" << money << " RUB\n\n";
            book.Entries.push_back(e);
        }
        out.flush();
        WriteJournalAndPost(journal, book);
    }
};

TCardWorld& World()
{
    static TCardWorld world;
    return world;
}

void BM_AccountCardForm(benchmark::State& state)
{
    RunFormBenchmark<TR2017RepForm>(state, World(), 205, QStringLiteral("01.04.2024"), QStringLiteral("30.09.2024"),
                                    TypedAccount<TR2017RepForm>(QStringLiteral("51")), "lines");
}
BENCHMARK(BM_AccountCardForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerRegister(benchmark::State& state)
{
    TCardWorld& world = World();
    RunHledgerBenchmark(state, {QStringLiteral("-f"), world.Forms.filePath(QStringLiteral("book.journal")), QStringLiteral("register"), QStringLiteral("^51$"), QStringLiteral("-H"),
                               QStringLiteral("-b"), QStringLiteral("2024-04-01"), QStringLiteral("-e"), QStringLiteral("2024-10-01")});
}
BENCHMARK(BM_HledgerRegister)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_AccountCardForm", "BM_HledgerRegister", "hledger register of the same account and entries");
    });
}
