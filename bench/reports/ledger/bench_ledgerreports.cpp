// The turnover-balance sheet over a book of 100,000 posted entries on 80 sub-accounts of 40 accounts
// (a year, embedded Firebird): the form's whole "Отчет" run by sub-accounts (the totals of the period
// calculated, folded, placed under each account and its parent, the sheet built from the program's
// template and shown), against hledger's balance of the same entries written as a journal, for the
// same period by sub-accounts, in one run.

#include "bench/uBenchMain.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataStorage.h"
#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/ledger/uLedgerReportsRegistration.h"
#include "reports/ledger/uR2001RepForm.h"
#include "reports/fill/tReportFixture.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uReportsRegistration.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "programs/pDnTotals/uTotalsBook.h"
#include "reports/workbook/uDnF1BookEnvironment.h"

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

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 100000;

struct TWorld
{
    tReports::TReportDb Db{QStringLiteral("INTERBASE")};
    tReports::TTestShell Shell;
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    QString Journal;
    QString Failure;

    TWorld()
    {
        SetShellServices(&Shell);
        SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
            Failure += r.Caption + QStringLiteral(": ") + r.Text + QLatin1Char('\n');
            return int(IDOK);
        });
        TDnF1BookEnvironment e;
        e.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
        e.DecimalSeparator = [] { return QChar(u'.'); };
        e.HandOverDir = [this] { return Forms.path(); };
        e.ApplicationTitle = [] { return QStringLiteral("Тест"); };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        if (!Db.Failure.isEmpty()) {
            Failure = Db.Failure;
            return;
        }
        QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/ОСВ.vts"), Forms.filePath(QStringLiteral("ОСВ.vts")));
        Db.AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"), {{QStringLiteral("_KIND_"), cds::Value(QStringLiteral("ОТЧЕТ.ОБОРОТНО_САЛЬДОВАЯ_ВЕДОМОСТЬ"))},
                                                             {QStringLiteral("_CODE_"), cds::Value(QStringLiteral("ОСВ"))},
                                                             {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("ОСВ"))},
                                                             {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))},
                                                             {QStringLiteral("_ISTURNOFF_"), cds::Value(QStringLiteral("0"))}});
        // The chart: accounts 10..49, each a group of two sub-accounts, active, passive or both.
        QString chart = QStringLiteral("code,name,parent,group,activity,quantity,currency,offbalance,kind1,kind2,kind3,kind4,kind5,turnover_only\n");
        QStringList elements;
        for (int a = 10; a < 50; ++a) {
            const QString code = QString::number(a);
            chart += QStringLiteral("%1,Счет %1,,1,%2,0,0,0,0,0,0,0,0,\n").arg(code).arg(1 + a % 3);
            for (int s = 1; s <= 2; ++s) {
                const QString sub = code + QStringLiteral(".0") + QString::number(s);
                chart += QStringLiteral("%1,Субсчет %1,%2,0,%3,0,0,0,0,0,0,0,0,\n").arg(sub, code).arg(1 + a % 3);
                elements << sub;
            }
        }
        const QString chartFile = Forms.filePath(QStringLiteral("chart.csv"));
        QFile f(chartFile);
        f.open(QIODevice::WriteOnly);
        f.write(chart.toUtf8());
        f.close();
        if (!Db.ReplaceChart(chartFile)) {
            Failure = Db.Failure;
            return;
        }
        TTotalsBook book;
        book.ReadChart(chartFile);
        // A seeded year of entries, written as a journal for hledger too.
        QRandomGenerator random(100000);
        QTextStream out(&Journal);
        auto name = [](const QString& code) { return QString(code).replace(QLatin1Char('.'), QLatin1Char(':')); };
        for (int i = 0; i < kEntries; ++i) {
            TBookEntry e;
            e.Date = QDate(2024, 1, 1).addDays(random.bounded(366));
            const int d = random.bounded(elements.size());
            e.Debit = elements[d];
            e.Credit = elements[(d + 1 + random.bounded(elements.size() - 1)) % elements.size()];
            const qint64 cents = 1 + random.bounded(10000000);
            e.Amount = MoneyOf(double(cents) / 100);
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
        if (!book.StoreAndPost(totals, QStringLiteral("bulk")))
            Failure = book.Error;
        RegisterReports();
        RegisterLedgerReports();
    }
};

TWorld& World()
{
    static TWorld world;
    return world;
}

void BM_TurnoverSheetForm(benchmark::State& state)
{
    TWorld& world = World();
    if (!world.Failure.isEmpty()) {
        state.SkipWithError(world.Failure.toStdString().c_str());
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunReportByNumber(nullptr, 101, 0, false);
        TR2001RepForm* form = qobject_cast<TR2001RepForm*>(tReports::OpenReportForm());
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        form->ctDBEditBDate->setText(QStringLiteral("01.04.2024"));
        form->ctDBEditEDate->setText(QStringLiteral("30.09.2024"));
        form->ctDBCheckBoxSubSh->setChecked(true);
        state.ResumeTiming();
        form->cmdGetReport->trigger();
        state.PauseTiming();
        rows = form->ReportTable->RecordCount();
        tReports::CloseReportWindows();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    if (!world.Failure.isEmpty())
        state.SkipWithError(world.Failure.toStdString().c_str());
}
BENCHMARK(BM_TurnoverSheetForm)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HledgerBalance(benchmark::State& state)
{
    TWorld& world = World();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty()) {
        state.SkipWithError("hledger is not installed");
        return;
    }
    int lines = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("hledger"), {QStringLiteral("-f"), world.Forms.filePath(QStringLiteral("book.journal")),
                                            QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("-b"),
                                            QStringLiteral("2024-04-01"), QStringLiteral("-e"), QStringLiteral("2024-10-01")});
        p.waitForFinished(-1);
        lines = int(p.readAllStandardOutput().count('\n'));
    }
    state.counters["rows"] = lines;
}
BENCHMARK(BM_HledgerBalance)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& reporter) {
        reporter.PrintRatio("BM_TurnoverSheetForm", "BM_HledgerBalance", "hledger balance of the same entries and period");
    });
}
